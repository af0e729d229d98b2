#include "parallele/MaillageT.h"

#include "MaillageDistribueTest.h"
#include "commun/DossierTemporaire.h"
#include "maillage/Maillage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

using namespace KvPartitionnement;

namespace {

const double S = DBL_MAX; // sentinel value

// A file in a temporary folder of its own, removed with the object.
struct FichierTemporaire
{
  DossierTemporaire dossier;
  std::string chemin = dossier / "maillage.t";
  explicit FichierTemporaire(const std::string& contenu) { std::ofstream(chemin) << contenu; }
};

// Two triangles and one boundary-face row (ending in 0).
const char* carre = "4 2 3 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 4\n1 2 0\n";

struct Attendu
{
  int premierIndice, rang, nbNoeuds, dimension, nbElements, nbSommets, nbFaces;
  std::vector<double> coordonnees;  // every row, sentinel rows included
  std::vector<Paire> connectivite;
  bool origines;                    // (i, rang) / (e, rang), or zero when false
  std::vector<int> PoidN, QualiteN, PoidE; // empty: absent
};

void verifie(const MaillageTEssai& m, const Attendu& a)
{
  EXPECT_EQ(m.donnePremierIndice(), a.premierIndice);
  EXPECT_EQ(m.donneRang(), a.rang);
  EXPECT_EQ(m.donneNbEntites(NOEUDS), a.nbNoeuds);
  EXPECT_EQ(m.donneNbNoeuds(), a.nbNoeuds);
  EXPECT_EQ(m.donneDimension(), a.dimension);
  EXPECT_EQ(m.donneNbEntites(ELEMENTS), a.nbElements);
  EXPECT_EQ(m.donneNbSommets(), a.nbSommets);
  EXPECT_EQ(m.nbFaces(), a.nbFaces);
  EXPECT_EQ(m.nbElementsLocaux(), a.nbElements - a.nbFaces);
  EXPECT_EQ(m.nbNoeudsRecouvrement(), 0);
  EXPECT_EQ(m.noeudsRecouvrement(), nullptr);

  const double* x = m.coordonneesBrutes();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(std::vector<double>(x, x + a.coordonnees.size()), a.coordonnees);
  // Node k's coordinates wherever the first index puts them.
  for (int k = 1; k <= a.nbNoeuds; ++k)
    for (int j = 0; j < a.dimension; ++j) {
      const double attendu = a.coordonnees[(k + a.premierIndice - 1) * a.dimension + j];
      EXPECT_EQ(m.donneCoordonneesNoeud(k)[j], attendu) << "noeud " << k;
      EXPECT_EQ(m.donneCoordonnees()[k * a.dimension + j], attendu) << "noeud " << k;
    }

  if (a.connectivite.empty()) {
    EXPECT_TRUE(m.connectivite() == nullptr || a.nbElements == 0);
  } else {
    ASSERT_NE(m.connectivite(), nullptr);
    EXPECT_EQ(std::vector<Paire>(m.connectivite(), m.connectivite() + a.connectivite.size()), a.connectivite);
  }

  const Paire* on = m.donneOrigineNoeuds();
  const Paire* oe = m.donneOrigineElements();
  ASSERT_NE(on, nullptr);
  for (int i = 0; i < a.premierIndice + a.nbNoeuds; ++i)
    EXPECT_EQ(on[i], a.origines ? Paire(i, a.rang) : Paire(0, 0)) << "origine du noeud " << i;
  if (a.nbElements > 0) {
    ASSERT_NE(oe, nullptr);
  }
  for (int e = 0; e < a.nbElements; ++e)
    EXPECT_EQ(oe[e], a.origines ? Paire(e, a.rang) : Paire(0, 0)) << "origine de l'element " << e;

  auto tableau = [](const int* t, const std::vector<int>& attendu, const char* nom) {
    if (attendu.empty()) {
      EXPECT_EQ(t, nullptr) << nom;
      return;
    }
    ASSERT_NE(t, nullptr) << nom;
    EXPECT_EQ(std::vector<int>(t, t + attendu.size()), attendu) << nom;
  };
  tableau(m.donnePoidN(), a.PoidN, "PoidN");
  // Qualities are handed out by node number: back to the first slot.
  const int* qualites = m.donneQualiteN();
  tableau(qualites ? qualites - (m.donnePremierIndice() - 1) : nullptr, a.QualiteN, "QualiteN");
  if (a.nbElements > 0 || !a.PoidE.empty()) tableau(m.donnePoidE(), a.PoidE, "PoidE");
}

} // namespace

// Every constructor with a caller: sentinel rows, first index, origins,
// weights and the boundary-face rule of the element weights.
TEST(MaillageT, Constructeurs)
{
  FichierTemporaire fichier(carre);
  const std::vector<double> xCarre = {S, S, 0, 0, 1, 0, 1, 1, 0, 1};
  const std::vector<Paire> tCarre = {{1, 3}, {2, 3}, {3, 3}, {1, 3}, {3, 3}, {4, 3}, {1, 3}, {2, 3}, {0, 3}};

  // Arrays of the copy constructor: two triangles and two appended faces on
  // rank 1, own weights that are not 1.
  const std::vector<double> x3 = {S, S, 0, 0, 2, 0, 0, 2};
  const std::vector<Paire> t3 = {{1, 1}, {2, 1}, {3, 1}, {2, 1}, {4, 0}, {3, 1}, {1, 1}, {2, 1}, {0, 1},
                                 {3, 1}, {1, 1}, {0, 1}};
  const int poidN[] = {99, 5, 6, 7};
  const int poidE[] = {3, 4, 8, 8};

  const double xPropres[] = {0, 0, 1, 0, 0, 1};
  const int numeros[] = {1, 2, 3};

  const int tRecord[] = {1, 2, 3, 1, 2, 0};
  const double xRecord[] = {S, S, 0, 0, 1, 0, 0, 1};

  struct Cas
  {
    const char* nom;
    std::function<std::unique_ptr<MaillageTEssai>()> construit;
    Attendu attendu;
  };
  const Cas cas[] = {
      {"vide (rang, dimension, sommets)", [] { return std::make_unique<MaillageTEssai>(2, 3, 4); },
       {1, 2, 0, 3, 0, 4, 0, {S, S, S}, {}, true, {1}, {1}, {}}},
      {"fichier texte", [&] { return std::make_unique<MaillageTEssai>(1, 3, fichier.chemin.c_str()); },
       {1, 3, 4, 2, 3, 3, 0, xCarre, tCarre, true, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1}}},
      {"fichier texte, premier indice 2",
       [&] { return std::make_unique<MaillageTEssai>(2, 3, fichier.chemin.c_str()); },
       {2, 3, 4, 2, 3, 3, 0, {S, S, S, S, 0, 0, 1, 0, 1, 1, 0, 1}, tCarre, true, std::vector<int>(6, 1),
        std::vector<int>(6, 1), {1, 1, 1}}},
      {"tableaux avec poids et deux faces",
       [&] {
         return std::make_unique<MaillageTEssai>(1, 1, 3, 2, 4, 3, 2, x3.data(), t3.data(), poidN, poidE);
       },
       {1, 1, 3, 2, 4, 3, 2, x3, t3, true, {1, 5, 6, 7}, {1, 1, 1, 1}, {3, 4, 1, 1}}},
      {"tableaux sans coordonnees ni poids",
       [&] {
         return std::make_unique<MaillageTEssai>(1, 1, 3, 2, 4, 3, 0, nullptr, t3.data(), nullptr, nullptr);
       },
       {1, 1, 3, 2, 4, 3, 0, std::vector<double>(8, S), t3, true, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
      {"coordonnees propres et numeros",
       [&] { return std::make_unique<MaillageTEssai>(1, 0, 3, 2, 1, 3, xPropres, numeros); },
       {1, 0, 3, 2, 1, 3, 0, {S, S, 0, 0, 1, 0, 0, 1}, {{1, 0}, {2, 0}, {3, 0}}, true, {1, 1, 1, 1},
        {1, 1, 1, 1}, {1}}},
      {"liste de paires",
       [&] {
         return std::make_unique<MaillageTEssai>(1, 1, 3, 2, 4, 3, x3.data(), std::vector<Paire>(t3));
       },
       {1, 1, 3, 2, 4, 3, 0, x3, t3, false, {}, {}, {}}},
      {"description de maillage",
       [&] {
         DescriptionMaillage d;
         d.nbSommets = 3;
         d.dimension = 2;
         d.nbNoeuds = 3;
         d.nbElements = 2;
         d.connectivite = tRecord;
         d.coordonnees = xRecord;
         d.nbFaces = 1;
         return std::make_unique<MaillageTEssai>(d);
       },
       {1, 0, 3, 2, 1, 3, 0, {S, S, 0, 0, 1, 0, 0, 1}, {{1, 0}, {2, 0}, {3, 0}}, true, {1, 1, 1, 1},
        {1, 1, 1, 1}, {1}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<MaillageTEssai> m = c.construit();
    verifie(*m, c.attendu);
  }
}

TEST(MaillageT, SansConstructeurRienNestAlloue)
{
  MaillageTEssai m;
  EXPECT_EQ(m.donnePremierIndice(), -1);
  EXPECT_EQ(m.donneRang(), -1);
  EXPECT_EQ(m.donneDimension(), -1);
  EXPECT_EQ(m.donneNbSommets(), -1);
  EXPECT_EQ(m.donneNbNoeuds(), 0);
  EXPECT_EQ(m.coordonneesBrutes(), nullptr);
  EXPECT_EQ(m.connectivite(), nullptr);
  EXPECT_EQ(m.donnePoidN(), nullptr);
  EXPECT_EQ(m.donneOrigineNoeuds(), nullptr);
  EXPECT_FALSE(m.aInverse());
  EXPECT_FALSE(m.aProcsNoeuds());
  EXPECT_EQ(m.donneTeteInverse(), nullptr);
  EXPECT_EQ(m.donneProcsNoeuds(), nullptr);
  EXPECT_EQ(m.voisEnvoi(), nullptr);
}

TEST(MaillageT, GenreInconnu)
{
  MaillageTEssai m(0, 2, 3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(m.donneNbEntites(2), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "soit NOEUDS soit ELEMENTS\n");
}

TEST(MaillageT, BoitesEtSphereLocales)
{
  // Three own nodes and two ghosts on a 2D part.
  const std::vector<double> x = {S, S, 1, 2, 3, -1, 2, 0};
  const std::vector<Paire> t = {{1, 0}, {2, 0}, {3, 0}, {2, 0}, {5, 1}, {3, 0}, {3, 0}, {5, 1}, {4, 2}};
  MaillageTEssai m(1, 0, 3, 2, 3, 3, 0, x.data(), t.data(), nullptr, nullptr);
  double min[2] = {7, 7}, max[2] = {7, 7};

  m.calculeBoiteLocale(min, max);
  EXPECT_EQ(std::vector<double>(min, min + 2), (std::vector<double>{1, -1}));
  EXPECT_EQ(std::vector<double>(max, max + 2), (std::vector<double>{3, 2}));

  // Ghosts (5, 1) and (4, 2): sorted by process first.
  m.fixeRecouvrement({{5, 1}, {4, 2}}, {-4, 0, 2, 6});
  m.calculeBoiteLocale(min, max);
  EXPECT_EQ(std::vector<double>(min, min + 2), (std::vector<double>{-4, -1}));
  EXPECT_EQ(std::vector<double>(max, max + 2), (std::vector<double>{3, 6}));

  double rayon = -1, centre[2] = {0, 0};
  m.calculeSphereEnglobante(rayon, centre);
  EXPECT_DOUBLE_EQ(centre[0], -0.5);
  EXPECT_DOUBLE_EQ(centre[1], 2.5);
  EXPECT_DOUBLE_EQ(rayon, std::sqrt(2 * 3.5 * 3.5)); // largest side 7

  // Selection: flags by local number, own 1..3 then ghosts 4 and 5.
  struct Cas { std::vector<int> drapeaux; std::vector<double> min, max; };
  const Cas cas[] = {
      {{0, 0, 1, 0, 0, 0}, {3, -1}, {3, -1}},   // one own node: a point
      {{0, 1, 0, 1, 0, 0}, {1, 0}, {2, 2}},
      {{0, 0, 0, 0, 0, 1}, {2, 6}, {2, 6}},     // a ghost alone starts the box
      {{0, 0, 1, 0, 1, 1}, {-4, -1}, {3, 6}},
      {{0, 0, 0, 0, 0, 0}, {9, 9}, {9, 9}},     // nothing flagged: untouched
  };
  for (const Cas& c : cas) {
    double a[2] = {9, 9}, b[2] = {9, 9};
    m.calculeBoiteSelection(a, b, c.drapeaux.data());
    EXPECT_EQ(std::vector<double>(a, a + 2), c.min);
    EXPECT_EQ(std::vector<double>(b, b + 2), c.max);
  }

  // Local numbers: own nodes keep theirs, ghosts follow them in list order.
  EXPECT_EQ(m.numeroLocalNoeud(2, 0), 2);
  EXPECT_EQ(m.numeroLocalNoeud(5, 1), 4);
  EXPECT_EQ(m.numeroLocalNoeud(4, 2), 5);
  EXPECT_EQ(m.numeroLocalNoeud(4, 1), -1);
}

TEST(MaillageT, SphereDUnSeulNoeud)
{
  const double x[] = {S, S, S, 1.5, -2, 4};
  MaillageTEssai m(1, 0, 1, 3, 0, 4, 0, x, nullptr, nullptr, nullptr);
  double rayon = -1, centre[3];
  m.calculeSphereEnglobante(rayon, centre);
  EXPECT_EQ(rayon, 0.0);
  EXPECT_EQ(std::vector<double>(centre, centre + 3), (std::vector<double>{1.5, -2, 4}));
}

// Files and records are checked before anything is used.
TEST(MaillageTDeathTest, DonneesRefusees)
{
  struct Cas { const char* nom; const char* contenu; const char* message; };
  const Cas cas[] = {
      {"numero de noeud trop grand", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 4\n", "Erreur : fichier de maillage .*numero de noeud 4"},
      {"zero avant la derniere colonne", "3 2 1 3\n0 0\n1 0\n0 1\n1 0 3\n", "Erreur : .*numero de noeud 0"},
      {"nombre de noeuds negatif", "-3 2 1 3\n", "Erreur : .*nombre de noeuds -3"},
      {"dimension impossible", "3 7 1 3\n", "Erreur : .*dimension 7"},
      {"sommets impossibles", "3 2 1 9\n", "Erreur : .*9 sommets"},
      {"fichier tronque", "3 2 1000000 3\n0 0\n1 0\n", "Erreur : .*tronque"},
      {"coordonnee illisible", "3 2 1 3\n0 0\n1 x\n0 1\n1 2 3\n", "Erreur : .*coordonnees du noeud 2"},
      {"en-tete illisible", "trois\n", "Erreur : .*en-tete illisible"},
      {"noeud repete", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 1\n", "Erreur : .*ligne 5, le noeud 1 y figure deux fois"},
      {"sommets sans element", "3 2 1 4\n0 0\n1 0\n0 1\n1 2 3 1\n", "Erreur : .*4 sommets par ligne en dimension 2"},
      {"element apres les faces", "3 2 2 3\n0 0\n1 0\n0 1\n1 2 0\n1 2 3\n", "Erreur : .*ligne 6 est un element"},
      {"en-tete sans fin de ligne", "0 3 250000000 4", "Erreur : .*tronque"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    FichierTemporaire f(c.contenu);
    EXPECT_EXIT(
        {
          dup2(2, 1); // the message goes to standard output
          MaillageTEssai m(1, 0, f.chemin.c_str());
        },
        testing::ExitedWithCode(1), c.message);
  }
  DossierTemporaire vide;
  const std::string absent = vide / "absent.t";
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MaillageTEssai m(1, 0, absent.c_str());
      },
      testing::ExitedWithCode(1), "Probleme, le fichier de maillage : " + absent + " n'existe pas");

  const int t[] = {1, 2, 4};
  const double x[] = {S, S, 0, 0, 1, 0, 0, 1};
  DescriptionMaillage d;
  d.nbSommets = 3;
  d.dimension = 2;
  d.nbNoeuds = 3;
  d.nbElements = 1;
  d.connectivite = t;
  d.coordonnees = x;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MaillageTEssai m(d);
      },
      testing::ExitedWithCode(1), "Erreur : description de maillage .*noeud 4");
  const int valides[] = {1, 2, 3};
  d.connectivite = valides;
  d.nbFaces = 2;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MaillageTEssai m(d);
      },
      testing::ExitedWithCode(1), "Erreur : description de maillage .*faces");
}

// The sequential reader and the distributed one take the same file through
// the same checks: each bad file stops both with the same whole message, and
// a file of two nodes at one place is named by both alike.
TEST(MaillageTDeathTest, LesDeuxLecteursRefusentEtSignalentPareil)
{
  struct Cas { const char* nom; const char* contenu; const char* message; };
  const Cas cas[] = {
      {"noeud isole", "4 2 1 3\n0 0\n1 0\n0 1\n5 5\n1 2 3\n",
       "le noeud 4 n'appartient a aucun element \\(1 noeud\\(s\\) isole\\(s\\)\\) : retirez-le du fichier ou "
       "ajoutez ses elements\n"},
      {"noeud isole sous une face", "4 2 2 3\n0 0\n1 0\n0 1\n5 5\n1 2 3\n4 1 0\n",
       "le noeud 4 n'appartient a aucun element"},
      {"element plat", "3 2 1 3\n0 0\n1 0\n2 0\n1 2 3\n", "ligne 5, l'element 1 2 3 est de mesure nulle\n"},
      {"numero de noeud trop grand", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 4\n", "ligne 5, numero de noeud 4 hors de 0..3\n"},
      {"noeud repete", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 1\n", "ligne 5, le noeud 1 y figure deux fois\n"},
      {"tronque", "3 2 1000000 3\n0 0\n1 0\n", "tronque, 3 noeuds et 1000000 lignes annonces"},
      // A header that announces fewer rows or nodes than the file holds: the
      // rows after the last announced would be dropped, or rows read as
      // coordinates.
      {"ligne de trop", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n1 2 0\n",
       "3 noeuds et 1 lignes annonces par l'en-tete \\(ligne 1 : 3 2 1 3\\), soit 9 nombres, mais 12 nombres dans "
       "le fichier : des nombres suivent la derniere ligne annoncee\n"},
      {"noeud de trop", "3 2 1 3\n0 0\n1 0\n0 1\n5 5\n1 2 3\n",
       "3 noeuds et 1 lignes annonces par l'en-tete \\(ligne 1 : 3 2 1 3\\), soit 9 nombres, mais 11 nombres"},
      // A number is read whole: a node number that is not exactly an
      // integer, a coordinate glued to a word.
      {"numero decimal", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 3.5\n", "ligne 5, '3.5' : un entier est attendu\n"},
      {"numero colle", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 3x\n", "ligne 5, '3x' : un entier est attendu\n"},
      {"coordonnee collee", "3 2 1 3\n0 0\n1 0O\n0 1\n1 2 3\n", "ligne 3, '0O' : un nombre est attendu\n"},
  };
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> lecteurs = {
      {"sequentiel", [](const std::string& chemin) { Maillage m(chemin, 0); }},
      {"distribue", [](const std::string& chemin) { MaillageTEssai m(1, 0, chemin.c_str()); }},
  };
  for (const Cas& c : cas)
    for (const auto& [lecteur, lit] : lecteurs) {
      SCOPED_TRACE(std::string(c.nom) + ", lecteur " + lecteur);
      FichierTemporaire f(c.contenu);
      EXPECT_EXIT(
          {
            dup2(2, 1);
            lit(f.chemin);
          },
          testing::ExitedWithCode(1), "Erreur : fichier de maillage " + f.chemin + " : " + c.message);
    }

  // Nodes 4 and 5 at one place: the two triangles are not joined.
  FichierTemporaire doubles("5 2 2 3\n0 0\n1 0\n0 1\n1 1\n1 0\n2 4 3\n1 5 3\n");
  for (const auto& [lecteur, lit] : lecteurs) {
    SCOPED_TRACE(lecteur);
    testing::internal::CaptureStdout();
    lit(doubles.chemin);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Attention : fichier de maillage " + doubles.chemin + " : 1 noeud(s) aux coordonnees d'un autre (le "
              "premier : noeuds 2 et 5) : les elements qui les portent ne sont pas relies\n");
  }

  // A UTF-8 byte-order mark at the top of the file (an editor adds it) is
  // passed over: the header and the first coordinate are read whole.
  FichierTemporaire marque("\xEF\xBB\xBF" "3 2 1 3\n0.5 0\n1 0\n0 1\n1 2 3\n");
  Maillage sequentiel(marque.chemin, 0);
  EXPECT_EQ(sequentiel.donneNbNoeuds(), 3);
  EXPECT_EQ(sequentiel.donneX(1)[0], 0.5);
  MaillageTEssai distribue(1, 0, marque.chemin.c_str());
  EXPECT_EQ(distribue.donneNbNoeuds(), 3);
  EXPECT_EQ(distribue.donneCoordonneesNoeud(1)[0], 0.5);
}

// A mesh built from node numbers is held as a mesh file's rows are: a
// clockwise triangle turned round with one line, a flat one refused.
TEST(MaillageTDeathTest, ConstruitParNumerosOrienteOuRefuse)
{
  const double x[] = {0, 0, 1, 0, 0, 1, 2, 0};
  const int numeros[] = {1, 3, 2, 1, 2, 3};
  testing::internal::CaptureStdout();
  MaillageT m(1, 0, 4, 2, 2, 3, x, numeros);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Attention : maillage construit par numeros : 1 element(s) aux sommets dans l'ordre inverse, "
            "reoriente(s)\n");
  const Paire* t = m.connectivite();
  EXPECT_EQ((std::vector<int>{t[0].numero, t[1].numero, t[2].numero, t[3].numero, t[4].numero, t[5].numero}),
            (std::vector<int>{3, 1, 2, 1, 2, 3}));
  const int plat[] = {1, 2, 4};
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MaillageT p(1, 0, 4, 2, 1, 3, x, plat);
      },
      testing::ExitedWithCode(1), "Erreur : maillage construit par numeros : l'element 0 \\(1 2 4\\) est de mesure nulle");
}

namespace {

class LocalisationComptee : public lot::Localisation
{
public:
  explicit LocalisationComptee(int& detruites) : Localisation(nullptr, 0.0), detruites(detruites) {}
  ~LocalisationComptee() override { ++detruites; }
  int Contient(const double*) override { return 0; }
  int Localise(const double*, double*, double*, int) override { return -1; }
  int PlusProche(const double*, double*, double*) override { return -1; }

private:
  int& detruites;
};

} // namespace

// The mesh owns its locator and deletes it through the base.
TEST(MaillageT, DetruitSaLocalisation)
{
  int detruites = 0;
  {
    MaillageTEssai m(0, 2, 3);
    m.fixeLocalisation(new LocalisationComptee(detruites));
    m.fixeLocalisation(new LocalisationComptee(detruites));
    EXPECT_EQ(detruites, 1);
  }
  EXPECT_EQ(detruites, 2);
}

// The mesher file pair is named "<base>.t.r": any other name, a short one
// included, is refused before anything is read or written.
TEST(MaillageT, NomDesFichiersRemailleurRefuse)
{
  for (const char* nom : {"m.t", "", "t.r", ".t.r", "maillage.t.rr"}) {
    SCOPED_TRACE(nom);
    EXPECT_EXIT(
        {
          dup2(2, 1); // the message goes to standard output
          MaillageTEssai m(0, 2, 3);
          m.ecrireFichiersRemailleur(nom);
        },
        testing::ExitedWithCode(1), "Erreur : ecrireFichiersRemailleur : le nom de fichier");
  }
  // With the other naming rule: too short, or a mesh file that would replace
  // the container.
  for (const char* nom : {"t.r", "abt.r"}) {
    SCOPED_TRACE(nom);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          MaillageTEssai m(0, 2, 3);
          m.ecrireMaillageRemailleur(nom, 1);
        },
        testing::ExitedWithCode(1), "Erreur : ecrireMaillageRemailleur : ");
  }
}

// A mesher file that cannot be written ends the run with the file and the
// system's reason: its folder missing, or a folder in its place.
TEST(MaillageT, FichiersRemailleurImpossibles)
{
  struct Cas
  {
    const char* nom;
    const char* fichier;  // in the temporary folder
    const char* obstacle; // a folder made there first, or nullptr
    const char* raison;
  };
  const Cas cas[] = {
      {"dossier absent", "absent/m.t.r", nullptr, "No such file or directory"},
      {"dossier a sa place", "m.t.r", "m.t.r", "Is a directory"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    if (c.obstacle) std::filesystem::create_directory(dossier / c.obstacle);
    const std::string nom = dossier / c.fichier;
    EXPECT_EXIT(
        {
          dup2(2, 1);
          MaillageTEssai m(0, 2, 3);
          m.ajouteBlocCodes(nom, 0);
        },
        testing::ExitedWithCode(1),
        "Attention : ajouteBlocCodes : impossible d'ecrire le fichier " + nom +
            "\nErreur : impossible d'ecrire le fichier " + nom + " : " + c.raison);
  }
}
