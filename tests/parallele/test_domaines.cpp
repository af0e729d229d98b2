// Domain files of one process: the exact text written, what the readers take
// back, and the files and mesher results they refuse.
#include "MaillageDistribueTest.h"
#include "commun/DossierTemporaire.h"
#include "parallele/KwdObj.h"
#include "parallele/ListeChainee.h"
#include "maillage/Maillage.h"
#include "maillage/MaillageRemailleur.h"
#include "parallele/MaillageT.h"
#include "parallele/Vois.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

const double S = DBL_MAX;

// Process 0 of a two-triangle mesh: three own nodes, the second triangle
// using node 4 of process 1.
class DomaineEssai : public MaillageTEssai
{
public:
  DomaineEssai() : MaillageTEssai(1, 0, 3, 2, 2, 3, 0, coordonnees0, connectivite0, nullptr, nullptr) {}

  // The listed (not appended) boundary faces, nbSommets - 1 pairs each.
  void fixeFacesListees(const std::vector<Paire>& faces)
  {
    nbFacesFrontiere = static_cast<int>(faces.size()) / (nbSommets - 1);
    facesFrontiere.reset(new Paire[faces.size() + 1]);
    std::copy(faces.begin(), faces.end(), facesFrontiere.get());
  }

  // The state of a part whose node 1 process 1 holds as a ghost and which
  // holds node 4 of process 1: export codes -1 (node 1) and -2 (the ghost).
  void fixePartage()
  {
    fixeRecouvrement({Paire(4, 1)}, {0.5, 0.5});
    const int un[] = {1};
    voisinsEnvoi = std::make_unique<Vois>(1, un, un);
    voisinsReception = std::make_unique<Vois>(1, un, un);
    procsNoeuds.assign(4, nullptr);
    ajouteEnTete(procsNoeuds[1], 1);
    // Sets and lists of the current ghost list, as the builders mark them.
    generationVoisNoeuds = nouvelleGeneration();
    recouvrementDesVoisNoeuds = generationRecouvrement;
    generationProcsNoeuds = nouvelleGeneration();
    voisNoeudsDesProcsNoeuds = generationVoisNoeuds;
  }

  static const double coordonnees0[];
  static const Paire connectivite0[];
};

const double DomaineEssai::coordonnees0[] = {S, S, 0, 0, 1, 0, 0, 1};
const Paire DomaineEssai::connectivite0[] = {Paire(1, 0), Paire(2, 0), Paire(3, 0),
                                             Paire(1, 0), Paire(3, 0), Paire(4, 1)};

std::string lis(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void ecris(const std::string& chemin, const std::string& contenu) { std::ofstream(chemin, std::ios::binary) << contenu; }

void verifieDeuxTriangles(const MaillageT& m)
{
  EXPECT_EQ(m.donneRang(), 0);
  EXPECT_EQ(m.donneNbNoeuds(), 3);
  EXPECT_EQ(m.donneDimension(), 2);
  EXPECT_EQ(m.donneNbEntites(ELEMENTS), 2);
  EXPECT_EQ(m.donneNbSommets(), 3);
  EXPECT_TRUE(std::equal(m.connectivite(), m.connectivite() + 6, DomaineEssai::connectivite0));
  EXPECT_EQ(std::memcmp(m.donneCoordonnees(), DomaineEssai::coordonnees0, sizeof DomaineEssai::coordonnees0), 0);
  for (int e = 0; e < 2; ++e) EXPECT_EQ(m.donneOrigineElements()[e], Paire(e, 0));
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(m.donnePoidN()[k], 1);
}

} // namespace

TEST(Domaines, DeuxTrianglesLignesExactes)
{
  DossierTemporaire dossier;
  DomaineEssai m;
  ASSERT_EQ(m.ecrireDomaine(dossier / "dom_0"), 1);
  EXPECT_EQ(lis(dossier / "dom_0.T"), "0\n3 2 2 3\n0 0 \n1 0 \n0 1 \n1 0 2 0 3 0 \n1 0 3 0 4 1 \n");
  EXPECT_EQ(lis(dossier / "dom_0.Kwd"), "s={ }\n{ Mpar: dom_0.T }\n");

  verifieDeuxTriangles(MaillageT(1, (dossier / "dom_0.T").c_str()));
  MaillageT parBase(dossier / "dom"); // "<base>_<rank>.T", rank 0 without a parallel context
  verifieDeuxTriangles(parBase);
  KwdObj archive("domaine", dossier / "dom_0.Kwd");
  verifieDeuxTriangles(MaillageT(archive));

  const double qualites[] = {0.5, 1.0};
  ASSERT_EQ(m.ecrireDomaine(dossier / "dom_0", qualites), 1);
  EXPECT_EQ(lis(dossier / "dom_0.Kwd"), "s={ }\n{ Mpar: dom_0.T }\n{ QualiteE= 2\n0.5\n1\n}\n");
}

// Listed boundary faces follow the elements, each closed by (0, rank); the
// reader takes them as element rows.
TEST(Domaines, FacesListees)
{
  DossierTemporaire dossier;
  DomaineEssai m;
  m.fixeFacesListees({Paire(1, 0), Paire(2, 0), Paire(2, 0), Paire(3, 0)});
  ASSERT_EQ(m.ecrireDomaine(dossier / "dom_0"), 1);
  EXPECT_EQ(lis(dossier / "dom_0.T"),
            "0\n3 2 4 3\n0 0 \n1 0 \n0 1 \n1 0 2 0 3 0 \n1 0 3 0 4 1 \n1 0 2 0 0 0\n2 0 3 0 0 0\n");
  MaillageT lu(1, (dossier / "dom_0.T").c_str());
  ASSERT_EQ(lu.donneNbEntites(ELEMENTS), 4);
  const Paire attendu[] = {Paire(1, 0), Paire(2, 0), Paire(0, 0), Paire(2, 0), Paire(3, 0), Paire(0, 0)};
  EXPECT_TRUE(std::equal(attendu, attendu + 6, lu.connectivite() + 6));
}

// Coordinates that six digits would round come back to the bit.
TEST(Domaines, CoordonneesExactes)
{
  DossierTemporaire dossier;
  DomaineEssai m;
  const double valeurs[] = {0.1, 1.0 / 3.0, -2.5e-300, 1.0e300, 0.123456789, -7.0 / 9.0};
  for (int i = 0; i < 6; ++i) m.donneCoordonneesNoeud(1 + i / 2)[i % 2] = valeurs[i];
  ASSERT_EQ(m.ecrireDomaine(dossier / "dom_0"), 1);
  MaillageT lu(1, (dossier / "dom_0.T").c_str());
  EXPECT_EQ(std::memcmp(lu.donneCoordonnees() + 2, valeurs, sizeof valeurs), 0);
}

// Numbers as formatted input reads them, whatever their spelling: signs,
// leading zeros, exponents, points at either end, digits past a double's
// precision, every blank, and a closing brace right after the last number
// (where a container's block ends). Each text is the two triangles of
// DomaineEssai.
TEST(Domaines, FormesDesNombres)
{
  const char* const textes[] = {
      "0\n3 2 2 3\n0 0\n1 0\n0 1\n1 0 2 0 3 0\n1 0 3 0 4 1\n",
      "+0\n3 2 2 3\n+0 0.\n1.0 .0\n0e5 10e-1\n+1 0 2 +0 3 0\n1 0 3 0 4 1\n",
      "0\n0003 2 2 3\n0.0E+0 -.0e-0\n0.999999999999999999999999999 0000\n0 1E0\n01 00 2 0 3 0\n1 0 3 0 4 01\n",
      "0\r\n3\t2 2 3\r\n0 0\v1 0\f0 1\r\n1 0 2 0 3 0\t1 0 3 0 4 1}\n",
      "0\n3 2 2 3\n0 0\n1 0\n0 1\n1 0 2 0 3 0\n1 0 3 0 4 1",
  };
  for (const char* texte : textes) {
    SCOPED_TRACE(texte);
    DossierTemporaire dossier;
    ecris(dossier / "dom_0.T", texte);
    MaillageT lu(1, (dossier / "dom_0.T").c_str());
    // -0 is kept as written.
    std::vector<double> x(lu.donneCoordonnees() + 2, lu.donneCoordonnees() + 8);
    for (double& v : x) v += 0.0;
    EXPECT_EQ(std::memcmp(x.data(), DomaineEssai::coordonnees0 + 2, 6 * sizeof(double)), 0);
    EXPECT_TRUE(std::equal(lu.connectivite(), lu.connectivite() + 6, DomaineEssai::connectivite0));
  }
}

TEST(Domaines, LireCommeNumeros)
{
  struct Cas { const char* nom; bool numeros; };
  const Cas cas[] = {{"dom_0.T", false}, {"dom_0.Kwd", false}, {"maillage.t", true}, {"sans_point", true},
                     {"fin.", true},     {"dossier.d/dom_0.T", false}, {"dossier.T/fichier", false},
                     {"a.1", true}};
  for (const Cas& c : cas) EXPECT_EQ(lireCommeNumeros(c.nom), c.numeros) << c.nom;
}

// Plain node numbers of the file's rank when the extension is not upper case.
TEST(Domaines, NumerosSimples)
{
  DossierTemporaire dossier;
  ecris(dossier / "dom.t", "2\n3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n");
  MaillageT m(1, (dossier / "dom.t").c_str());
  EXPECT_EQ(m.donneRang(), 2);
  const Paire attendu[] = {Paire(1, 2), Paire(2, 2), Paire(3, 2)};
  EXPECT_TRUE(std::equal(attendu, attendu + 3, m.connectivite()));
}

// The archive's node and element weights replace the 1s for the rows they give.
TEST(Domaines, ArchivePoids)
{
  DossierTemporaire dossier;
  DomaineEssai m;
  ASSERT_EQ(m.ecrireDomaine(dossier / "dom_0"), 1);
  ecris(dossier / "dom_0.Kwd", "s={ }\n{ Mpar: dom_0.T }\n{ PoidN= 2 7 8 }\n{ PoidE= 2 4 5 }\n");
  KwdObj archive("domaine", dossier / "dom_0.Kwd");
  MaillageT lu(archive);
  const int poidN[] = {1, 7, 8, 1};
  EXPECT_TRUE(std::equal(poidN, poidN + 4, lu.donnePoidN()));
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(lu.donneQualiteN()[k], 1);
  EXPECT_EQ(lu.donnePoidE()[0], 4);
  EXPECT_EQ(lu.donnePoidE()[1], 5);
}

TEST(Domaines, SansNom)
{
  testing::internal::CaptureStdout();
  MaillageT m(1, static_cast<const char*>(nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Problème de lecture sans definir COUT\n");
  EXPECT_EQ(m.donneNbNoeuds(), 0);
  EXPECT_EQ(m.donneNbEntites(ELEMENTS), 0);
}

// A save that fails at any file ends the run with the file and the system's
// reason, and leaves the previous domain whole: the text file is not
// replaced until the container is complete too. A folder in the way of a
// temporary or of a target makes that file fail; a folder that does not
// exist makes the first one fail.
TEST(DomainesDeathTest, EcritureImpossibleArreteEtLaisseLeDomainePrecedent)
{
  struct Cas
  {
    const char* nom;
    const char* obstacle; // a folder created under this name, or where the writer's temporary of it goes
    bool temporaire;
    const char* fichier;  // the file the messages name
    const char* raison;
  };
  const Cas cas[] = {
      {"fichier texte", "dom_0.T", true, "dom_0.T", "Is a directory"},
      {"conteneur", "dom_0.Kwd", true, "dom_0.Kwd", "Is a directory"},
      {"fichier texte remplace", "dom_0.T", false, "dom_0.T", "Is a directory"},
  };
  const std::string ancienT = "ancien texte\n", ancienKwd = "s={ }\n{ Mpar: dom_0.T }\n{ QualiteE= 0\n}\n";
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    if (c.temporaire) ecris(dossier / "dom_0.T", ancienT);
    ecris(dossier / "dom_0.Kwd", ancienKwd);
    if (!c.temporaire) std::filesystem::create_directory(dossier / c.obstacle);
    const std::string base = dossier / "dom_0", cible = dossier / c.fichier;
    EXPECT_EXIT(
        {
          dup2(2, 1);
          // The temporary is the writing process's own: this one's.
          if (c.temporaire) std::filesystem::create_directory(temporaireAtomique(dossier / c.obstacle));
          DomaineEssai m;
          m.ecrireDomaine(base);
        },
        testing::ExitedWithCode(1),
        "Erreur : ecrireDomaine : le fichier " + cible + " n'a pas pu etre (ecrit|remplace)\n" +
            "Erreur : impossible d'ecrire le fichier " + cible + " : " + c.raison);
    if (c.temporaire) { EXPECT_EQ(lis(dossier / "dom_0.T"), ancienT); }
    EXPECT_EQ(lis(dossier / "dom_0.Kwd"), ancienKwd);
    // Nothing left behind but the obstacle: the stop removed the temporaries.
    int entrees = 0;
    for (const auto& e : std::filesystem::directory_iterator(dossier.chemin)) {
      (void)e;
      ++entrees;
    }
    EXPECT_EQ(entrees, c.temporaire ? 3 : 2);
  }

  DossierTemporaire dossier;
  const std::string absent = dossier / "absent/dom_0";
  EXPECT_EXIT(
      {
        dup2(2, 1);
        DomaineEssai m;
        m.ecrireDomaine(absent);
      },
      testing::ExitedWithCode(1),
      "Erreur : impossible d'ecrire le fichier " + absent + ".T : No such file or directory");
}

TEST(DomainesDeathTest, FichiersRefuses)
{
  struct Cas { const char* nom; const char* fichier; const char* contenu; const char* message; };
  const Cas cas[] = {
      {"rang illisible", "d.T", "x\n", "Erreur : fichier de domaine .*rang illisible"},
      {"rang negatif", "d.T", "-1\n3 2 1 3\n", "Erreur : .*rang -1"},
      {"en-tete court", "d.T", "0\n3 2\n", "Erreur : .*en-tete illisible"},
      {"noeuds negatifs", "d.T", "0\n-3 2 1 3\n", "Erreur : .*nombre de noeuds -3"},
      {"dimension", "d.T", "0\n3 7 1 3\n", "Erreur : .*dimension 7"},
      {"sommets", "d.T", "0\n3 2 1 9\n", "Erreur : .*9 sommets"},
      {"tronque", "d.T", "0\n3 2 1000000 3\n0 0\n", "Erreur : .*tronque"},
      {"en-tete sans fin de ligne", "d.T", "0\n0 3 250000000 4", "Erreur : .*tronque"},
      {"coordonnee", "d.T", "0\n3 2 1 3\n0 0\n1 x\n0 1\n1 0 2 0 3 0\n", "Erreur : .*coordonnees du noeud 2"},
      {"noeud propre trop grand", "d.T", "0\n3 2 1 3\n0 0\n1 0\n0 1\n1 0 2 0 4 0\n", "Erreur : .*noeud <4 0>"},
      {"zero hors derniere colonne", "d.T", "0\n3 2 1 3\n0 0\n1 0\n0 1\n1 0 0 0 3 0\n", "Erreur : .*noeud <0 0>"},
      {"processus negatif", "d.T", "0\n3 2 1 3\n0 0\n1 0\n0 1\n1 0 2 -1 3 0\n", "Erreur : .*processus -1"},
      // Faults are named with the line of the file they are on, past rows
      // that are sound and numbers in every spelling.
      {"ligne de la faute", "d.T", "0\n3 2 3 3\n0 0\n+1 1e0\n.0 1.\n1 0 2 0 3 0\n\n1 0 2 0 3 0\n2 0 7 0 3 0\n",
       "Erreur : fichier de domaine .*d.T : ligne 9, noeud <7 0> impossible : le fichier a 3 noeud\\(s\\)"},
      {"mot apres une ligne saine", "d.T", "0\n3 2 2 3\n0 0\n1 0\n0 1\n1 0 2 0 3 0\n1 0 3 0 4 x\n",
       "Erreur : fichier de domaine .*d.T : ligne 7 illisible ou fichier tronque"},
      {"nombre colle a un mot", "d.T", "0\n3 2 1 3\n0 0\n1 0\n0 1.5e\n1 0 2 0 3 0\n",
       "Erreur : fichier de domaine .*d.T : ligne 5, coordonnees du noeud 3 illisibles"},
      // A header that announces fewer rows or nodes than follow: named with
      // both counts before any row is read (pairs read as single numbers
      // leave numbers over too).
      {"ligne de trop", "d.T", "0\n3 2 1 3\n0 0\n1 0\n0 1\n1 0 2 0 3 0\n1 0 2 0 0 0\n",
       "Erreur : fichier de domaine .*d.T : 3 noeuds et 1 lignes annonces par l'en-tete \\(ligne 2 : 3 2 1 3\\), "
       "soit 12 nombres, mais 18 nombres dans le fichier : des nombres suivent la derniere ligne annoncee"},
      {"noeud de trop", "d.T", "0\n2 2 1 3\n0 0\n1 0\n0 1\n1 0 2 0 3 0\n", "soit 10 nombres, mais 12 nombres"},
      {"paires lues comme numeros", "d.t", "0\n3 2 1 3\n0 0\n1 0\n0 1\n1 0 2 0 3 0\n", "soit 9 nombres, mais 12"},
      // Numbers are read whole: a last number glued to a word, a node
      // number that is not exactly an integer.
      {"dernier nombre colle", "d.T", "0\n3 2 1 3\n0 0\n1 0\n0 1\n1 0 2 0 3 0x\n", "ligne 6 illisible"},
      {"numero decimal", "d.T", "0\n3 2 1 3\n0 0\n1 0\n0 1\n1 0 2.5 0 3 0\n", "ligne 6 illisible"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    ecris(dossier / c.fichier, c.contenu);
    const std::string nom = dossier / c.fichier;
    EXPECT_EXIT(
        {
          dup2(2, 1);
          MaillageT m(1, nom.c_str());
        },
        testing::ExitedWithCode(1), c.message);
  }
  DossierTemporaire dossier;
  const std::string absent = dossier / "absent.T";
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MaillageT m(1, absent.c_str());
      },
      testing::ExitedWithCode(1), "Erreur : fichier de domaine .*absent.T : impossible de l'ouvrir");
}

TEST(DomainesDeathTest, ArchivesRefusees)
{
  struct Cas { const char* nom; const char* conteneur; const char* message; };
  const Cas cas[] = {
      {"sans Mpar", "s={ }\n{ PoidN= 0 }\n", "Erreur : archive de domaine .*Mpar est absent"},
      {"PoidN trop long", "s={ }\n{ Mpar: dom_0.T }\n{ PoidN= 4 1 1 1 1 }\n", "Erreur : .*PoidN, nombre de valeurs"},
      {"PoidE negatif", "s={ }\n{ Mpar: dom_0.T }\n{ PoidE= -1 }\n", "Erreur : .*PoidE, nombre de valeurs"},
      {"QualiteN tronque", "s={ }\n{ Mpar: dom_0.T }\n{ QualiteN= 2 4 }\n", "Erreur : .*QualiteN, valeur 1"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    DomaineEssai m;
    ASSERT_EQ(m.ecrireDomaine(dossier / "dom_0"), 1);
    ecris(dossier / "dom_0.Kwd", c.conteneur);
    const std::string nom = dossier / "dom_0.Kwd";
    EXPECT_EXIT(
        {
          dup2(2, 1);
          KwdObj archive("domaine", nom);
          MaillageT lu(archive);
        },
        testing::ExitedWithCode(1), c.message);
  }
}

// A mesher result is checked before the mesh is touched or anything is sent:
// every exported negative code back exactly once, no other negative code, node
// numbers in range, 0 only closing a face row.
TEST(RemailleurDeathTest, ResultatsRefuses)
{
  struct Cas
  {
    const char* nom;
    std::vector<int32_t> lignes; // triangles over nodes 1..4
    std::vector<int32_t> etats;  // slot 0 included
    const char* message;
  };
  const Cas cas[] = {
      {"code fantome absent", {1, 2, 3, 1, 3, 4}, {0, -1, 0, 0, 0}, "Erreur : importeDepuisRemailleur : le noeud de code -2"},
      {"code double", {1, 2, 3, 1, 3, 4}, {0, -1, -1, -2, 0}, "Erreur : .*le code -1 revient plusieurs fois"},
      {"code jamais exporte", {1, 2, 3, 1, 3, 4}, {0, -1, -2, -3, 0}, "Erreur : .*code -3, qui n'a pas ete exporte"},
      {"noeud hors du maillage", {1, 2, 3, 1, 3, 5}, {0, -1, 0, 0, -2}, "Erreur : .*noeud 5 hors de 0..4"},
      {"zero en premiere colonne", {1, 2, 3, 0, 3, 4}, {0, -1, 0, 0, -2}, "Erreur : .*noeud 0 hors de 1..4"},
      {"sans codes", {1, 2, 3, 1, 3, 4}, {}, "Erreur : .*codes absents"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<double> x(10, 0.25);
    std::vector<int32_t> lignes = c.lignes, etats = c.etats;
    MaillageRemailleur resultat{};
    resultat.d = 3;
    resultat.dim = 2;
    resultat.nbn = 4;
    resultat.nbt = 2;
    resultat.connectivite = lignes.data();
    resultat.coordonnees = x.data();
    resultat.etats = etats.empty() ? nullptr : etats.data();
    EXPECT_EXIT(
        {
          dup2(2, 1);
          DomaineEssai m;
          m.fixePartage();
          int* codes = nullptr;
          m.importeDepuisRemailleur(&resultat, &codes);
        },
        testing::ExitedWithCode(1), c.message);
  }
}

// The mesher's file pair read back without exchange: counts of the "B" and
// "QualiteN" blocks are checked against the bytes the block can hold and
// against the part's nodes before anything is sized.
TEST(DomainesDeathTest, PaireDuRemailleur)
{
  const std::string maillage = "{ M= 3 2 1 3\n0 0\n1 0\n0 1\n1 2 3\n}\n{ S= 3 0 0 0 }\n";
  {
    DossierTemporaire dossier;
    ecris(dossier / "b.kwd", "{ B= 0 }");
    ecris(dossier / "m.kwd", maillage + "{ QualiteN= 4 1 2 3 4 }\n");
    MaillageT m(0, 2, 3);
    m.lireFichiersRemailleur(dossier / "b.kwd", dossier / "m.kwd");
    ASSERT_EQ(m.donneNbNoeuds(), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(m.donneQualiteN()[k], k + 1) << k;
  }
  struct Cas {
    const char* interfaces;
    const char* qualites;
    const char* message;
  };
  const Cas cas[] = {
      {"{ B= 2000000000 }", "", "Erreur : lireFichiersRemailleur : le bloc B de .* n'a pas le nombre de valeurs annonce"},
      {"{ B= 0 }", "{ QualiteN= 2000000000 }",
       "Erreur : lireFichiersRemailleur : le bloc QualiteN de .* n'a pas une valeur par noeud \\(2000000000"},
      {"{ B= 0 }", "{ QualiteN= 3 1 1 1 }", "le bloc QualiteN de .* n'a pas une valeur par noeud \\(3 annoncees\\)"},
      {"{ B= 0 }", "{ QualiteN= 4 1 1 1 }", "le bloc QualiteN de .* n'a pas une valeur par noeud \\(4 annoncees\\)"},
  };
  for (const Cas& c : cas) {
    DossierTemporaire dossier;
    ecris(dossier / "b.kwd", c.interfaces);
    ecris(dossier / "m.kwd", maillage + c.qualites);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          MaillageT m(0, 2, 3);
          m.lireFichiersRemailleur(dossier / "b.kwd", dossier / "m.kwd");
        },
        testing::ExitedWithCode(1), c.message)
        << c.interfaces << ' ' << c.qualites;
  }
}

// Every reader of a mesh or domain file refuses a folder by its name,
// whichever way it is reached.
TEST(DomainesDeathTest, DossierAuLieuDUnFichier)
{
  DossierTemporaire dossier;
  std::filesystem::create_directory(dossier / "d.t");
  const std::string d = dossier / "d.t";
  ecris(dossier / "conteneur.kwd", "{ Mpar: d.t }\n");
  const std::string conteneur = dossier / "conteneur.kwd";
  const std::string message = "Erreur : .*d.t n'est pas un fichier ordinaire";
  EXPECT_EXIT({ dup2(2, 1); Maillage m(d, 0); }, testing::ExitedWithCode(1), message);
  EXPECT_EXIT({ dup2(2, 1); MaillageT m(1, 0, d.c_str()); }, testing::ExitedWithCode(1), message);
  EXPECT_EXIT({ dup2(2, 1); MaillageT m(1, d.c_str()); }, testing::ExitedWithCode(1), message);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        KwdObj archive("domaine", conteneur);
        MaillageT m(archive);
      },
      testing::ExitedWithCode(1), message);
  EXPECT_EXIT({ dup2(2, 1); KwdObj archive("domaine", d); }, testing::ExitedWithCode(1), message);
}

// An own triangle given clockwise is turned round whichever reader takes the
// file; the reader that keeps the count for the whole-mesh line says nothing,
// the others say the file's own line.
TEST(Domaines, TriangleInverseSignaleParFichier)
{
  DossierTemporaire dossier;
  const std::string nomT = dossier / "dom_0.T";
  ecris(nomT, "0\n3 2 1 3\n0 0\n1 0\n0 1\n1 0 3 0 2 0\n");
  ecris(dossier / "dom_0.Kwd", "s={ }\n{ Mpar: dom_0.T }\n");
  KwdObj archive("domaine", dossier / "dom_0.Kwd");
  auto ligne = [](const std::string& nom) {
    return "Attention : fichier de domaine " + nom + " : 1 element(s) aux sommets dans l'ordre inverse, reoriente(s)\n";
  };
  const Paire tourne[] = {Paire(3, 0), Paire(1, 0), Paire(2, 0)};
  struct Cas {
    const char* lecteur;
    std::function<MaillageT*()> lit;
    std::string attendu;
  };
  int compte = -1;
  const Cas cas[] = {
      {"archive", [&] { return new MaillageT(archive); }, ligne(archive.donneFichier() + " (Mpar)")},
      {"fichier", [&] { return new MaillageT(1, nomT.c_str()); }, ligne(nomT)},
      {"fichier compte", [&] { return new MaillageT(1, nomT.c_str(), &compte); }, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.lecteur);
    testing::internal::CaptureStdout();
    std::unique_ptr<MaillageT> m(c.lit());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.attendu);
    EXPECT_TRUE(std::equal(tourne, tourne + 3, m->connectivite()));
  }
  EXPECT_EQ(compte, 1);
}
