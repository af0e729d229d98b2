// The binary VTU pair at every process count: a mesh and fields of every kind
// written by SortieVtuB, then read back by EntreeVtuB and compared bit for
// bit with the gathered originals: a 2D mesh spread over the processes, one
// tetrahedron and a point cloud held by the master. What the writer leaves
// out (P1 symmetric tensors, P0C vectors) is absent from the file; no side
// file remains; a block shorter than its array is refused by name.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "VerificationVtk.h"
#include "entreesortie/Entree.h"
#include "entreesortie/Sortie.h"
#include "maillage/Maillage.h"
#include "modeles/Modele.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
namespace fs = std::filesystem;

namespace {

struct SorteChamp {
  const char* type;
  const char* nom;
  int composantes;  // 0: the class's own count
};

// Every kind the writer meets; the last two it leaves out.
const SorteChamp sortes[] = {
    {"P0_Scalaire_Par", "S0", 1},    {"P0_Vecteur_Par", "V0", 2},     {"P0_Tenseur_Par", "T4", 4},
    {"P0_Tenseur_Par", "T9", 9},     {"P0_Tenseur_Sym_Par", "Sym0", 0}, {"P1_Scalaire_Par", "S1", 1},
    {"P1_Vecteur_Par", "V1", 2},     {"P1_Tenseur_Par", "T1", 9},     {"P0C_Scalaire_Par", "C", 1},
    {"P1_Tenseur_Sym_Par", "Sym1", 0}, {"P0C_Vecteur_Par", "CV", 3},
};

// Values no decimal text would restore exactly, different on every process.
std::vector<std::unique_ptr<Champ_Par>> creeChamps(Partitionnement* p)
{
  std::vector<std::unique_ptr<Champ_Par>> champs;
  for (const SorteChamp& s : sortes) {
    champs.emplace_back(creeChamp_ParVide(p, s.type, s.nom, s.composantes, 0));
    Champ_Par& c = *champs.back();
    for (int i = c.getIndiceDebut(); i < c.getIndiceFin(); ++i)
      for (int j = 0; j < c.getNbComposantes(); ++j)
        *c.getAdresseValeur(i, j) = (i + 1) / 7.0 + j / 3.0 + rangEssai() * 1000.0;
  }
  return champs;
}

// Collective: the writer's whole sequence; returns the master's console.
std::string ecrit(Partitionnement* p, const std::vector<std::unique_ptr<Champ_Par>>& champs, const std::string& base,
                  const char* ecrivain = "SortieVtuB")
{
  ::testing::internal::CaptureStdout();
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie(ecrivain));
  EXPECT_TRUE(sortie);
  sortie->ouvrir(base);
  sortie->ecrireEntete();
  sortie->ecrirePartition(p, 1, 0);
  for (const auto& c : champs) sortie->ecrireChampPar(c.get());
  sortie->ecrireDonnees();
  sortie->fermer();
  return ::testing::internal::GetCapturedStdout();
}

bool memesBits(const double* a, const double* b, std::size_t n) { return std::memcmp(a, b, n * sizeof(double)) == 0; }

// Writes, reads back and compares; `partie` names the case in messages.
void allerRetour(Partitionnement* p, const DossierPartage& dossier, const std::string& partie)
{
  SCOPED_TRACE(partie);
  const std::string base = (dossier.chemin / partie).string();
  auto champs = creeChamps(p);
  const std::string console = ecrit(p, champs, base);
  MPI_Barrier(communicateur());

  // The gathered originals, every process taking part.
  std::unique_ptr<Maillage> maillage;
  if (!p->estSequentiel()) maillage.reset(p->rassembleMaillage());
  std::vector<std::unique_ptr<Champ>> originaux, relus;
  for (const auto& c : champs) {
    originaux.emplace_back(c->versChampSequentiel());
    relus.emplace_back(c->versChampSequentiel());
  }
  if (rangEssai() != 0) return;

  EXPECT_NE(console.find("ATT: L'ecriture du P1_Tenseur_Sym n'est pas implemente pour cette sortie"),
            std::string::npos);
  EXPECT_NE(console.find("ATT: L'ecriture du P0C_Vecteur n'est pas implemente pour cette sortie"), std::string::npos);
  std::vector<std::string> fichiers;
  for (const auto& f : fs::directory_iterator(dossier.chemin))
    if (f.path().filename().string().compare(0, partie.size(), partie) == 0)
      fichiers.push_back(f.path().filename().string());
  EXPECT_EQ(fichiers, std::vector<std::string>{partie + ".vtu"}) << "side files left";

  std::unique_ptr<Entree> entree(Entree::creeEntree("EntreeVtuB"));
  ASSERT_TRUE(entree);
  entree->setNomFichier(base);
  entree->Parse(1);
  ASSERT_EQ(entree->donneErreur(), "");
  // Point data, cell data, constants; the partition arrays head theirs.
  // A point cloud has no element values for its vertex cells: the element
  // fields are left out, with a warning.
  const bool nuage = partie == "nuage";
  const std::vector<std::string> tableaux =
      nuage ? std::vector<std::string>{"PartitionN", "S1", "V1", "T1", "C"}
            : std::vector<std::string>{"PartitionN", "S1", "V1", "T1", "PartitionE", "S0", "V0", "T4", "T9", "Sym0", "C"};
  EXPECT_EQ(entree->donneNomsTableaux(), tableaux);
  EXPECT_EQ(console.find("Attention : le champ S0 est omis de " + base + ".vtu : le maillage n'a pas d'element") !=
                std::string::npos,
            nuage);

  // Each partitioning here is gathered (none holds the whole mesh everywhere).
  const Maillage* attendu = maillage.get();
  ASSERT_TRUE(attendu);
  const int n = attendu->donneNbNoeuds(), e = attendu->donneNbElementsVolumiques();
  const int d = attendu->donneDimension();
  // Components as stored; the symmetric tensor expanded to d x d.
  const std::string tenseur = std::to_string(d * d);
  verifieAvecVtk(base + ".vtu",
                 {"--points", std::to_string(n), "--cellules", std::to_string(e > 0 ? e : n), "--types",
                  e > 0 ? std::to_string(d == 3 ? 10 : 5) : "1", "--donnees-points", "PartitionN:1,S1:1,V1:2,T1:9",
                  "--donnees-cellules", e > 0 ? "PartitionE:1,S0:1,V0:2,T4:4,T9:9,Sym0:" + tenseur : "", "--plage",
                  e > 0 ? "PartitionE:0:" + std::to_string(partie == "rectangle" ? nbProcsEssai() - 1 : 0)
                        : "PartitionN:0:0"});
  EXPECT_EQ(entree->donneNbNoeuds(), n);
  EXPECT_EQ(entree->donneNbElements(), e);
  Maillage lu(entree->donneNbNoeuds(), entree->donneDimension(), entree->donneNbElements(), entree->donneNbSommets());
  ASSERT_EQ(entree->Lire(&lu), 1) << entree->donneErreur();
  EXPECT_EQ(lu.donneDimension(), e > 0 ? d : 3) << "a point cloud keeps the three coordinates written";
  for (int k = 1; k <= n; ++k) {
    EXPECT_TRUE(memesBits(lu.donneX(k), attendu->donneX(k), d)) << "node " << k;
    for (int j = d; j < lu.donneDimension(); ++j) EXPECT_EQ(lu.donneX(k)[j], 0.0);
  }
  for (int i = 0; i < e; ++i)
    for (int j = 0; j < attendu->donneNbSommets(); ++j)
      EXPECT_EQ(lu.donneT(i)[j], attendu->donneT(i)[j]) << "element " << i;

  for (std::size_t i = 0; i < champs.size(); ++i) {
    const std::string nom = sortes[i].nom;
    const bool element = std::strncmp(sortes[i].type, "P0_", 3) == 0;
    if (nom == "Sym0" || nom == "Sym1" || nom == "CV" || (nuage && element)) continue;
    Champ& r = *relus[i];
    const Champ& o = *originaux[i];
    std::fill(r.getTableauValeurs(), r.getTableauValeurs() + r.getTailleValeurs(), -1.0);
    entree->Lire(&r);
    EXPECT_EQ(entree->donneErreur(), "") << nom;
    const bool noeuds = std::strncmp(sortes[i].type, "P1_", 3) == 0;
    const int premier = noeuds ? 1 : 0;
    const int nombre = nom == "C" ? 1 : noeuds ? o.getNbEntites() : o.getNbEntitesMaillage();
    EXPECT_TRUE(memesBits(r.getValeursEntite(premier), o.getValeursEntite(premier),
                          static_cast<std::size_t>(nombre) * o.getNbComposantes()))
        << nom;
  }
}

// A partitioning of the mesh held by the master, ready for gathers.
std::unique_ptr<Partitionnement> partitionnementMaitre(const Maillage* m)
{
  auto p = std::make_unique<Partitionnement>(m);
  p->setNumerotationConcatenee(1);
  EXPECT_EQ(p->metAJourTables(), 0);
  return p;
}

Maillage* maillageMaitre(int n, int d, int e, int m, const std::vector<double>& x, const std::vector<int>& t)
{
  if (rangEssai() != 0) return nullptr;
  auto* maillage = new Maillage(n, d, e, m);
  for (int k = 1; k <= n; ++k) std::copy(x.begin() + (k - 1) * d, x.begin() + k * d, maillage->donneX(k));
  for (int i = 0; i < e; ++i) std::copy(t.begin() + i * m, t.begin() + (i + 1) * m, maillage->donneT(i));
  return maillage;
}

TEST(VtuBinaire, RectangleSpreadOverTheProcesses)
{
  DossierPartage dossier;
  lanceCas(dossier, blocMaillage(dossier), [&dossier] {
    allerRetour(*trouveMaillage("Maillage", nullptr), dossier, "rectangle");
  });
}

// One tetrahedron: points L = 96 (count text "YAAAAA=="), connectivity 16,
// offsets 4 holding 4, types 1 holding 10; and a point cloud of 5 nodes.
TEST(VtuBinaire, OneTetrahedronAndAPointCloudOnTheMaster)
{
  DossierPartage dossier;
  {
    std::unique_ptr<Maillage> m(
        maillageMaitre(4, 3, 1, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.1, 0.2, 1.0 / 3}, {1, 2, 3, 4}));
    allerRetour(partitionnementMaitre(m.get()).get(), dossier, "tetraedre");
  }
  if (rangEssai() == 0) {
    std::ifstream f((dossier.chemin / "tetraedre.vtu").string());
    std::stringstream texte;
    texte << f.rdbuf();
    const std::string s = texte.str();
    for (const char* attendu : {"NumberOfPoints=\"4\" NumberOfCells=\"1\"", "YAAAAA==", "EAAAAA==", "BAAAAA==BAAAAA==",
                                "AQAAAA==Cg=="})
      EXPECT_NE(s.find(attendu), std::string::npos) << attendu;
  }
  {
    std::unique_ptr<Maillage> m(maillageMaitre(5, 2, 0, 3, {0, 0, 1, 0, 0, 1, 1, 1, 0.5, 0.25}, {}));
    allerRetour(partitionnementMaitre(m.get()).get(), dossier, "nuage");
  }
  if (rangEssai() == 0) {
    std::ifstream f((dossier.chemin / "nuage.vtu").string());
    std::stringstream texte;
    texte << f.rdbuf();
    EXPECT_NE(texte.str().find("NumberOfPoints=\"5\" NumberOfCells=\"5\""), std::string::npos);
  }
}

// The ASCII writer leaves a point cloud's element fields out as the binary
// one does: VTK refuses cell arrays shorter than the vertex cells.
TEST(VtuBinaire, AsciiPointCloudLeavesElementFieldsOut)
{
  DossierPartage dossier;
  std::unique_ptr<Maillage> m(maillageMaitre(5, 2, 0, 3, {0, 0, 1, 0, 0, 1, 1, 1, 0.5, 0.25}, {}));
  std::unique_ptr<Partitionnement> p = partitionnementMaitre(m.get());
  auto champs = creeChamps(p.get());
  const std::string base = (dossier.chemin / "nuage_ascii").string();
  const std::string console = ecrit(p.get(), champs, base, "SortieVtu");
  MPI_Barrier(communicateur());
  if (rangEssai() != 0) return;
  for (const char* nom : {"S0", "V0", "T4", "T9"})
    EXPECT_NE(console.find(std::string("Attention : le champ ") + nom + " est omis de " + base + ".vtu"),
              std::string::npos)
        << nom;
  verifieAvecVtk(base + ".vtu", {"--points", "5", "--cellules", "5", "--types", "1", "--donnees-cellules", ""});
}

// A field name from a data file may hold XML's special characters: both
// writers escape it, VTK opens the file and the readers give the name back.
TEST(VtuBinaire, FieldNamesAreEscapedAndReadBack)
{
  DossierPartage dossier;
  std::unique_ptr<Maillage> m(maillageMaitre(4, 3, 1, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 4}));
  std::unique_ptr<Partitionnement> p = partitionnementMaitre(m.get());
  const std::string nom = "a\"<b>&'c";
  std::vector<std::unique_ptr<Champ_Par>> champs;
  champs.emplace_back(creeChamp_ParVide(p.get(), "P1_Scalaire_Par", nom.c_str(), 1, 0));
  const struct {
    const char* ecrivain;
    const char* lecteur;
  } paires[] = {{"SortieVtu", "EntreeVtu"}, {"SortieVtuB", "EntreeVtuB"}};
  for (const auto& paire : paires) {
    SCOPED_TRACE(paire.ecrivain);
    const std::string base = (dossier.chemin / paire.ecrivain).string();
    ecrit(p.get(), champs, base, paire.ecrivain);
    MPI_Barrier(communicateur());
    if (rangEssai() != 0) continue;
    verifieAvecVtk(base + ".vtu", {"--points", "4"});
    std::unique_ptr<Entree> entree(Entree::creeEntree(paire.lecteur));
    ASSERT_TRUE(entree);
    entree->setNomFichier(base);
    entree->Parse(1);
    ASSERT_EQ(entree->donneErreur(), "");
    const std::vector<std::string> noms = entree->donneNomsTableaux();
    EXPECT_NE(std::find(noms.begin(), noms.end(), nom), noms.end());
  }
}

// A count that says fewer bytes than the array needs, and a name the file
// does not hold: the reader records the fault by name (shared, then fatal,
// at the next collective read).
TEST(VtuBinaire, ShortBlockAndMissingArrayAreFaults)
{
  DossierPartage dossier;
  std::unique_ptr<Maillage> m(maillageMaitre(4, 3, 1, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 4}));
  std::unique_ptr<Partitionnement> p = partitionnementMaitre(m.get());
  auto champs = creeChamps(p.get());
  const std::string base = (dossier.chemin / "court").string();
  ecrit(p.get(), champs, base);
  std::unique_ptr<Champ> s1(champs[5]->versChampSequentiel());
  std::unique_ptr<Champ_Par> absent(creeChamp_ParVide(p.get(), "P0_Scalaire_Par", "Absent", 1, 0));
  std::unique_ptr<Champ> s0(absent->versChampSequentiel());
  if (rangEssai() != 0) return;
  // The S1 block: 4 nodes, 32 bytes ("IAAAAA=="); say 24 ("GAAAAA==").
  std::string texte;
  {
    std::ifstream f(base + ".vtu");
    std::stringstream t;
    t << f.rdbuf();
    texte = t.str();
  }
  const std::size_t entete = texte.find("Name=\"S1\"");
  ASSERT_NE(entete, std::string::npos);
  const std::size_t bloc = texte.find('\n', entete) + 1;
  ASSERT_EQ(texte.substr(bloc, 8), "IAAAAA==");
  texte.replace(bloc, 8, "GAAAAA==");
  std::ofstream(base + ".vtu", std::ios::binary | std::ios::trunc) << texte;

  struct Cas { Champ* champ; const char* nom; std::string erreur; };
  const Cas cas[] = {
      {s1.get(), "S1", "Erreur : tableau S1 incomplet dans " + base + ".vtu\n"},
      {s0.get(), "Absent", "Le champ (Absent) n'existe pas dans le fichier " + base + "\n"},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<Entree> entree(Entree::creeEntree("EntreeVtuB"));
    entree->setNomFichier(base);
    entree->Parse(1);
    ASSERT_EQ(entree->donneErreur(), "") << c.nom;
    entree->Lire(c.champ);
    EXPECT_EQ(entree->donneErreur(), c.erreur) << c.nom;
  }
}

}  // namespace

namespace {

// A side file that cannot be made (a folder holds its name) costs its
// section only, with a warning; the file still opens in VTK and reads back.
TEST(VtuBinaire, SectionWhoseSideFileCannotBeMadeIsLeftOut)
{
  DossierPartage dossier;
  std::unique_ptr<Maillage> m(maillageMaitre(4, 3, 1, 4, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 4}));
  std::unique_ptr<Partitionnement> p = partitionnementMaitre(m.get());
  auto champs = creeChamps(p.get());
  const std::string base = (dossier.chemin / "sans_points").string();
  if (rangEssai() == 0) fs::create_directory(base + "P1.vtu");
  MPI_Barrier(communicateur());
  const std::string console = ecrit(p.get(), champs, base);
  if (rangEssai() != 0) return;
  EXPECT_NE(console.find("Attention : impossible de creer le fichier " + base + "P1.vtu : la section <PointData> est omise"),
            std::string::npos)
      << console;
  EXPECT_TRUE(fs::is_directory(base + "P1.vtu")) << "not ours to remove";
  EXPECT_FALSE(fs::exists(base + "P0.vtu"));
  EXPECT_FALSE(fs::exists(base + "P0C.vtu"));
  verifieAvecVtk(base + ".vtu", {"--points", "4", "--donnees-points", "", "--donnees-cellules",
                                 "PartitionE:1,S0:1,V0:2,T4:4,T9:9,Sym0:9"});
  std::unique_ptr<Entree> entree(Entree::creeEntree("EntreeVtuB"));
  entree->setNomFichier(base);
  entree->Parse(1);
  EXPECT_EQ(entree->donneErreur(), "");
  EXPECT_EQ(entree->donneNomsTableaux(),
            (std::vector<std::string>{"PartitionE", "S0", "V0", "T4", "T9", "Sym0", "C"}))
      << "names are read from the first data section on";
}

}  // namespace
