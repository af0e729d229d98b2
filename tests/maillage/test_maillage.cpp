#include "maillage/Maillage.h"
#include "maillage/LectureMaillageTexte.h"
#include "maillage/Simplex.h"
#include "GenerateurBoite.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const double grand = std::numeric_limits<double>::max();

std::vector<int> ligne(const Maillage& m, int e)
{
  return std::vector<int>(m.donneT(e), m.donneT(e) + m.donneNbSommets());
}

// Writes the text into a file of the test's own folder (CTest runs other
// programs at the same time) and returns its name.
std::string fichierTemporaire(const DossierTemporaire& dossier, const std::string& nom, const std::string& texte)
{
  const std::string chemin = dossier / nom;
  std::ofstream(chemin) << texte;
  return chemin;
}

} // namespace

TEST(Maillage, CarreLuAvecSesFaces)
{
  Maillage m("data/carre.t", 0);
  EXPECT_EQ(m.donneNom(), "data/carre.t");
  EXPECT_EQ(m.donneNbNoeuds(), 4);
  EXPECT_EQ(m.donneNbNoeudsTable(), 4);
  EXPECT_EQ(m.donneDimension(), 2);
  EXPECT_EQ(m.donneNbElements(), 6);
  EXPECT_EQ(m.donneNbElementsVue(), 6);
  EXPECT_EQ(m.donneNbSommets(), 3);
  EXPECT_EQ(m.donneNbColonnes(), 3);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 4);
  EXPECT_EQ(m.donneNbElementsVolumiques(), 2);
  EXPECT_EQ(m.donneNbNoeudsFrontiere(), 4);
  EXPECT_EQ(m.donneEtat(), 0);
  EXPECT_EQ(m.donneX(0)[0], grand);
  EXPECT_EQ(m.donneX(0)[1], grand);
  EXPECT_EQ(m.donneX(3)[0], 1.0);
  EXPECT_EQ(m.donneX(3)[1], 1.0);
  EXPECT_EQ(ligne(m, 1), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(ligne(m, 5), (std::vector<int>{4, 1, 0}));
}

TEST(Maillage, TetraedresSansFaces)
{
  Maillage m("data/deux_tetraedres.t", 0);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 0);
  EXPECT_EQ(m.donneNbNoeudsFrontiere(), 0);
  EXPECT_EQ(m.donneNbElementsVolumiques(), 2);
  EXPECT_EQ(m.donneEtat(), 1);
  for (int d = 0; d < 3; ++d) EXPECT_EQ(m.donneX(0)[d], grand);
  EXPECT_EQ(m.donneX(5)[2], 1.0);
}

TEST(Maillage, TetraedresAvecFaces)
{
  Maillage m("data/deux_tetraedres_faces.t", 0);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 6);
  EXPECT_EQ(m.donneNbElementsVolumiques(), 2);
  EXPECT_EQ(m.donneNbNoeudsFrontiere(), 5);
  EXPECT_EQ(m.donneEtat(), 0);
}

// Node count of the boundary rows counts distinct nodes, not entries.
TEST(Maillage, NoeudsFrontiereDistincts)
{
  const MaillageGenere g = generateur::boiteTetraedres(2, 2, 2, true);
  DossierTemporaire dossier;
  const std::string chemin = fichierTemporaire(dossier, "boite222.t", "");
  ASSERT_TRUE(generateur::ecrisMaillageTexte(g, chemin));
  Maillage m(chemin, 0);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 2 * 6 * 4);
  EXPECT_EQ(m.donneNbElementsVolumiques(), 48);
  EXPECT_EQ(m.donneNbNoeudsFrontiere(), 27 - 1);
}

TEST(Maillage, VuesEtTransitions)
{
  Maillage m("data/deux_tetraedres_faces.t", 0);
  ASSERT_EQ(m.donneEtat(), 0);

  m.changeEtat(1);
  EXPECT_EQ(m.donneEtat(), 1);
  EXPECT_EQ(m.donneNbElementsVue(), 2);
  EXPECT_EQ(m.donneNbSommets(), 4);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 6);
  EXPECT_TRUE(m.aTdeT());
  EXPECT_EQ(ligne(m, 1), (std::vector<int>{2, 3, 4, 5}));

  m.changeEtat(-1);
  EXPECT_EQ(m.donneEtat(), -1);
  EXPECT_EQ(m.donneNbElementsVue(), 6);
  EXPECT_EQ(m.donneNbSommets(), 3);
  EXPECT_EQ(m.donneNbColonnes(), 4);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 0);
  // Rows stay four entries apart; the triangle face table is in use.
  EXPECT_EQ(ligne(m, 0), (std::vector<int>{1, 4, 3}));
  EXPECT_EQ(m.donneT(1) - m.donneT(0), 4);
  ASSERT_NE(m.donneFacesLocales(), nullptr);
  EXPECT_EQ(std::vector<int>(m.donneFacesLocales(), m.donneFacesLocales() + 6),
            (std::vector<int>{2, 1, 0, 2, 1, 0}));
  EXPECT_TRUE(m.aTdeT());

  m.changeEtat(0);
  EXPECT_EQ(m.donneEtat(), 0);
  EXPECT_EQ(m.donneNbElementsVue(), 8);
  EXPECT_EQ(m.donneNbSommets(), 4);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 6);
  EXPECT_EQ(m.donneNbNoeudsFrontiere(), 5);
  ASSERT_TRUE(m.aTdeT());
  EXPECT_EQ(m.donneTdeT(0)[1], 2);

  // Straight from the boundary view to the volume view.
  m.changeEtat(-1);
  m.changeEtat(1);
  EXPECT_EQ(m.donneEtat(), 1);
  EXPECT_EQ(m.donneNbElementsVue(), 2);
  EXPECT_EQ(m.donneTdeT(0)[1], -1);

  // A repeated volume view does not hide the faces twice.
  m.vueVolumique(0);
  m.vueVolumique(0);
  EXPECT_EQ(m.donneNbElementsVue(), 2);
  EXPECT_FALSE(m.aTdeT());
  m.changeEtat(1);
  EXPECT_TRUE(m.aTdeT());
}

TEST(Maillage, EtatImpossibleNeChangeRien)
{
  Maillage m("data/carre.t", 0);
  m.changeEtat(1);
  ::testing::internal::CaptureStdout();
  m.changeEtat(2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERREUR : etat simplet impossible");
  EXPECT_EQ(m.donneEtat(), 1);
  EXPECT_EQ(m.donneNbElementsVue(), 2);
  EXPECT_TRUE(m.aTdeT());
}

TEST(Maillage, OublieEtRetablitLesFaces)
{
  Maillage m("data/carre.t", 0);
  m.construireTdeT();
  m.oublieFacesFrontiere();
  EXPECT_EQ(m.donneEtat(), 1);
  EXPECT_EQ(m.donneNbElementsVue(), 2);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 0);
  EXPECT_FALSE(m.aTdeT());
  EXPECT_FALSE(m.aTablesInverses());
  m.retablitTable();
  EXPECT_EQ(m.donneNbElementsVue(), 6);
  m.vueComplete(0);
  EXPECT_EQ(m.donneEtat(), 0);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 4);
}

TEST(Maillage, ConstructeurDeTailles)
{
  Maillage m(3, 2, 2, 3);
  EXPECT_EQ(m.donneNbNoeuds(), 3);
  EXPECT_EQ(m.donneNbElements(), 2);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 0);
  EXPECT_TRUE(m.donneNom().empty());
  for (int n = 0; n <= 3; ++n)
    for (int d = 0; d < 2; ++d) EXPECT_EQ(m.donneX(n)[d], grand);
  EXPECT_EQ(ligne(m, 1), (std::vector<int>{0, 0, 0}));
  // Rows of zeros all end in 0: counted before filling, they are faces.
  EXPECT_EQ(m.compteElementsDeReference(0), 2);
}

TEST(Maillage, ConstructeurDeTableaux)
{
  // Row 0 of the connectivity is skipped; the face count given is recounted.
  const int connectivite[] = {9, 9, 9, 1, 2, 3, 1, 3, 4, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 0};
  const double coordonnees[] = {0, 0, 1, 0, 1, 1, 0, 1};
  Maillage m(4, 2, 6, 3, 17, connectivite, coordonnees);
  EXPECT_EQ(m.donneNbFacesFrontiere(), 4);
  EXPECT_EQ(m.donneNbNoeudsFrontiere(), 4);
  EXPECT_EQ(ligne(m, 0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m.donneX(2)[0], 1.0);
  EXPECT_EQ(m.donneX(0)[0], grand);
  EXPECT_TRUE(m.donneNom().empty());
  EXPECT_EQ(m.donneEtat(), 0);
}

TEST(Maillage, RedimensionnementGardeLesPremieresValeurs)
{
  Maillage m("data/carre.t", 0);
  m.redimensionneNoeuds(2);
  EXPECT_EQ(m.donneNbNoeuds(), 2);
  EXPECT_EQ(m.donneX(2)[0], 1.0);
  m.redimensionneElements(1);
  EXPECT_EQ(m.donneNbElements(), 1);
  EXPECT_EQ(ligne(m, 0), (std::vector<int>{1, 2, 3}));
}

// Malformed mesh files end the run with status 1 and a message naming the
// file, before anything is read out of bounds. One test per case: each death
// test starts the program again, and the cases spread over the parts CTest
// runs at once.
namespace {

struct FichierRefuse
{
  std::string nom, texte, motif;
};

const std::vector<FichierRefuse> fichiersRefuses = {
    {"vide", "", "en-tete illisible"},
    {"entete_court", "4 2 6", "en-tete illisible"},
    {"entete_texte", "quatre 2 6 3", "en-tete illisible"},
    {"noeuds_negatifs", "-4 2 2 3\n", "nombre de noeuds -4 impossible"},
    {"dimension", "4 7 2 3\n0 0\n", "dimension 7 impossible"},
    {"lignes_negatives", "4 2 -2 3\n", "nombre de lignes -2 impossible"},
    {"colonnes", "4 2 2 9\n", "9 sommets par ligne impossible"},
    {"colonnes_nulles", "4 2 2 0\n", "0 sommets par ligne impossible"},
    {"enorme", "2000000000 3 2 4\n0 0 0\n", "tronque, 2000000000 noeuds"},
    {"trop_de_lignes", "3 2 1000000000 3\n0 0 1 0 0 1\n1 2 3\n", "trop grand|tronque"},
    // Fewer numbers than the header announces: the header and the counts are
    // named before any row is read.
    {"tronque_noeuds", "4 2 2 3\n0 0\n1 0\n1 1\n          \n                   \n",
     "tronque, 4 noeuds et 2 lignes annonces par l'en-tete \\(ligne 1 : 4 2 2 3\\), soit 14 nombres, mais "
     "seulement 6 nombres dans le fichier"},
    {"entete_trop_de_noeuds", "5 2 2 3\n0.0 0.0\n1.0 0.0\n1.0 1.0\n0.0 1.0\n1 2 3\n1 3 4\n",
     "5 noeuds et 2 lignes annonces par l'en-tete \\(ligne 1 : 5 2 2 3\\), soit 16 nombres, mais seulement 14"},
    {"coordonnee_illisible", "3 2 1 3\n0 0\n1 x\n0 1\n1 2 3\n", "coordonnees du noeud 2"},
    {"tronque_lignes", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3      \n", "soit 14 nombres, mais seulement 13"},
    {"ligne_illisible", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 x\n", "ligne 7 illisible"},
    {"noeud_trop_grand", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 5\n", "ligne 7, numero de noeud 5 hors de 0..4"},
    {"noeud_negatif", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 -2 3\n1 3 4\n", "ligne 6, numero de noeud -2 hors de 1..4"},
    // Node numbers past nine digits: read to their end and checked against
    // the range of an int, leading zeros or not.
    {"noeud_dix_chiffres", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 0000000005\n",
     "ligne 7, numero de noeud 5 hors de 0..4"},
    {"noeud_hors_des_int", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 2147483648\n", "ligne 7 illisible"},
    {"zero_hors_derniere", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n0 2 3\n1 3 4\n", "ligne 6, numero de noeud 0 hors de 1..4"},
    {"element_apres_face", "4 2 3 3\n0 0\n1 0\n1 1\n0 1\n1 2 0\n1 2 3\n1 3 4\n", "ligne 7 est un element apres"},
    {"noeud_repete", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 3\n", "ligne 7, le noeud 3 y figure deux fois"},
    {"face_noeud_repete", "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n2 2 0\n", "ligne 7, le noeud 2 y figure deux fois"},
    // Dimension and row length that no element has.
    {"dimension_1_sommets_3", "3 1 1 3\n0\n1\n2\n1 2 3\n", "3 sommets par ligne en dimension 1"},
    {"dimension_1_sommets_4", "4 1 1 4\n0\n1\n2\n3\n1 2 3 4\n", "4 sommets par ligne en dimension 1"},
    {"dimension_2_sommets_4", "4 2 1 4\n0 0\n1 0\n0 1\n1 1\n1 2 3 4\n", "4 sommets par ligne en dimension 2"},
    {"dimension_3_sommets_2", "2 3 1 2\n0 0 0\n1 0 0\n1 2\n", "2 sommets par ligne en dimension 3"},
    // A header that ends the input without a line end still meets the size
    // check.
    {"entete_sans_fin_de_ligne", "0 3 250000000 4", "tronque, 0 noeuds et 250000000 lignes"},
    {"entete_sans_fin_de_ligne_noeuds", "474836474 2 23 3", "tronque, 474836474 noeuds"},
    {"coordonnee_infinie", "3 2 1 3\n0 0\n1 1e999\n0 1\n1 2 3\n", "coordonnees du noeud 2"},
};

class FichierMaillageDeathTest : public ::testing::TestWithParam<FichierRefuse> {};

} // namespace

TEST_P(FichierMaillageDeathTest, Refuse)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FichierRefuse& c = GetParam();
  DossierTemporaire dossier;
  const std::string chemin = fichierTemporaire(dossier, "refuse_" + c.nom + ".t", c.texte);
  EXPECT_EXIT(
    {
      dup2(2, 1); // the message goes to standard output
      Maillage m(chemin, 0);
    },
    ::testing::ExitedWithCode(1), "Erreur : fichier de maillage .*refuse_" + c.nom + "\\.t : .*(" + c.motif + ")");
}

INSTANTIATE_TEST_SUITE_P(Cas, FichierMaillageDeathTest, ::testing::ValuesIn(fichiersRefuses),
                         [](const ::testing::TestParamInfo<FichierRefuse>& info) { return info.param.nom; });

// Every pair of dimension and row length that has an element geometry is
// read, and each gives its element; so does a header alone without a line
// end.
TEST(Maillage, EnTetesAcceptes)
{
  struct Cas
  {
    std::string nom, texte;
    int nbElements;
  };
  const std::vector<Cas> cas = {
    {"segments", "3 1 2 2\n0\n1\n2\n1 2\n2 3\n", 2},
    {"segments_plan", "3 2 2 2\n0 0\n1 0\n1 1\n1 2\n2 3\n", 2},
    {"triangles", "3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n", 1},
    {"surface", "3 3 1 3\n0 0 0\n1 0 0\n0 1 0\n1 2 3\n", 1},
    {"tetraedres", "4 3 1 4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n+1 2 3 4", 1},
    {"vide_sans_fin_de_ligne", "0 3 0 4", 0},
  };
  enregistreSimplex1D();
  enregistreSimplex1D2d();
  enregistreSimplex2D();
  enregistreSimplex2D3d();
  enregistreSimplex3D();
  DossierTemporaire dossier;
  for (const Cas& c : cas) {
    Maillage m(fichierTemporaire(dossier, "accepte_" + c.nom + ".t", c.texte), 0);
    EXPECT_EQ(m.donneNbElements(), c.nbElements) << c.nom;
    if (c.nbElements == 0) continue;
    const std::unique_ptr<Simplex> s(Simplex::creeSimplex(m.donneDimension(), m.donneNbSommets()));
    ASSERT_NE(s, nullptr) << c.nom;
    for (int i = 0; i < m.donneNbSommets(); ++i)
      std::copy(m.donneX(m.donneT(0)[i]), m.donneX(m.donneT(0)[i]) + m.donneDimension(), s->donneNoeud(i));
    EXPECT_GT(s->calculMesure(nullptr), 0.0) << c.nom;
  }
}

// The reader parses from memory; formatted stream input, which it replaces,
// is the oracle: every number form it accepts gives the same bits, blanks of
// every kind separate tokens and a sign may lead.
TEST(Maillage, NombresLusCommeParLaLectureFormatee)
{
  const std::string coordonnees = "0.1 -2.5E+2\t+0.125\r\n.5 3. 1e-310\n"
                                  "123456789.123456789 -0\v7e22 0.30000000000000004\f-1.7976931348623157e308 2\n";
  const std::string texte = "6 2 2 3\n" + coordonnees + "1 2 3\t\r\n+1 3 2\n";
  // The parser itself: nodes 4 to 6 belong to no element, which the mesh
  // readers refuse once every row is read.
  std::istringstream flux(texte);
  LectureMaillageTexte lecture(flux, "formes_de_nombres.t");
  lecture.litEnTete();
  std::vector<double> x(12);
  lecture.litCoordonnees(x.data());
  int lignes[2][3];
  for (int e = 0; e < 2; ++e) lecture.litLigne(e, lignes[e]);
  std::istringstream oracle(coordonnees);
  for (int n = 1; n <= 6; ++n)
    for (int d = 0; d < 2; ++d) {
      double attendu = 0;
      ASSERT_TRUE(oracle >> attendu) << n << " " << d;
      EXPECT_EQ(std::memcmp(&x[2 * (n - 1) + d], &attendu, sizeof attendu), 0) << n << " " << d << " " << attendu;
    }
  EXPECT_EQ(std::vector<int>(lignes[1], lignes[1] + 3), (std::vector<int>{1, 3, 2}));
}

TEST(MaillageDeathTest, FichierAbsent)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      dup2(2, 1);
      Maillage m("data/absent.t", 0);
    },
    ::testing::ExitedWithCode(1), "Erreur : impossible d'ouvrir le fichier de maillage data/absent.t");
}

// The mesh of a keyword block: a link to a mesh file, or the text itself as
// the value of "M".
TEST(Maillage, LuDepuisLaCleMDunBloc)
{
  ManagerDeFichier donnees("data/maillages.kwd");
  struct Cas
  {
    std::string bloc, nom;
  };
  for (const Cas& c : {Cas{"Lie", "data/carre.t"}, Cas{"EnLigne", "data/maillages.kwd"}}) {
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(c.bloc));
    ASSERT_NE(bloc, nullptr) << c.bloc;
    Maillage m(*bloc, 0);
    EXPECT_EQ(m.donneNom(), c.nom) << c.bloc;
    EXPECT_EQ(m.donneNbNoeuds(), 4) << c.bloc;
    EXPECT_EQ(m.donneNbFacesFrontiere(), 4) << c.bloc;
    EXPECT_EQ(m.donneNbNoeudsFrontiere(), 4) << c.bloc;
    EXPECT_EQ(m.donneEtat(), 0) << c.bloc;
    EXPECT_EQ(ligne(m, 5), (std::vector<int>{4, 1, 0})) << c.bloc;
    EXPECT_EQ(m.donneX(2)[0], 1.0) << c.bloc;
  }
}

TEST(Maillage, BlocSansCleM)
{
  ManagerDeFichier donnees("data/maillages.kwd");
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("SansM"));
  ASSERT_NE(bloc, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(Maillage(*bloc, 0), const char*);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Cle : (M) introuvable"), std::string::npos);
}

TEST(MaillageDeathTest, BlocsRefuses)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Cas
  {
    std::string bloc, motif;
  };
  const std::vector<Cas> cas = {
    // A mesh given inline ends at its closing brace: its numbers are counted
    // up to there.
    {"Tronque", "Erreur : fichier de maillage data/maillages.kwd : tronque, 4 noeuds et 6 lignes annonces par "
                "l'en-tete \\(ligne 5 : 4 2 6 3\\), soit 26 nombres, mais seulement 11 nombres dans le fichier"},
    // Numbers left before the closing brace, after the last announced row.
    {"EnTrop", "Erreur : fichier de maillage data/maillages.kwd : 4 noeuds et 5 lignes annonces par l'en-tete "
               "\\(ligne 6 : 4 2 5 3\\), soit 23 nombres, mais 26 nombres dans le fichier : des nombres suivent la "
               "derniere ligne annoncee"},
    {"Absent", "Erreur : impossible d'ouvrir le fichier de maillage data/absent.t"},
  };
  for (const Cas& c : cas) {
    EXPECT_EXIT(
      {
        dup2(2, 1);
        ManagerDeFichier donnees("data/maillages.kwd");
        std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(c.bloc));
        Maillage m(*bloc, 0);
      },
      ::testing::ExitedWithCode(1), c.motif)
      << c.bloc;
  }
}
