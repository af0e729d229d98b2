// The ASCII VTU pair at every process count: a distributed mesh and fields of
// every kind (the component counts the writer pads, expands or keeps) are
// written, opened by VTK's own reader, then read back by EntreeVtu, mesh and
// every field exact. The partition and numbering fields read back name the
// owner and the local number of every entity.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "donnees/ManagerDeFichier.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "entreesortie/Entree.h"
#include "entreesortie/Sortie.h"
#include "maillage/Maillage.h"
#include "utilitaires/Processus.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "entreesortie/VerificationVtk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

struct ChampEssai {
  const char* type;
  const char* nom;
  int composantes;
  int composantesVtk;  // as VTK sees the array (vectors padded to 3, tensors 9)
};

struct CasVtu {
  std::string nom;
  MaillageGenere maillage;
  int typeCellule;
  std::vector<ChampEssai> champs;
};

std::vector<CasVtu> casVtu()
{
  return {
      {"carre",
       generateur::rectangleTriangles(4, 3, false),
       5,
       {{"P1_Scalaire_Par", "Temperature", 1, 1},
        {"P0_Scalaire_Par", "Pression", 1, 1},
        {"P1_Vecteur_Par", "Vitesse", 2, 3},
        {"P0_Vecteur_Par", "Flux", 2, 3},
        {"P0_Tenseur_Par", "Gradient", 4, 9},
        {"P0_Tenseur_Sym_Par", "Sigma", 3, 9},
        {"P1_Tenseur_Par", "GradientNoeuds", 4, 9},
        {"P1_Tenseur_Sym_Par", "Epsilon", 3, 9},
        {"P0C_Scalaire_Par", "Temps", 1, 0},
        {"P0C_Vecteur_Par", "Gravite", 2, 0}}},
      {"cube",
       generateur::boiteTetraedres(3, 2, 2, false),
       10,
       {{"P0_Tenseur_Sym_Par", "Sigma", 6, 9},
        {"P1_Vecteur_Par", "Vitesse", 3, 3},
        {"P0_Tenseur_Par", "Gradient", 9, 9},
        {"P1_Tenseur_Sym_Par", "Epsilon", 6, 9},
        {"P1_Tenseur_Par", "GradientNoeuds", 9, 9},
        {"P0C_Vecteur_Par", "Gravite", 3, 0},
        {"P0C_Scalaire_Par", "Temps", 1, 0}}},
  };
}

std::unique_ptr<Partitionnement> partitionnementDistribue(const CasVtu& c)
{
  const int P = nbProcsEssai();
  // Slices of a few elements dealt round the processes, so every process
  // holds elements of several parts of the mesh.
  std::vector<int> procs(c.maillage.nbLignes());
  for (int e = 0; e < c.maillage.nbLignes(); ++e) procs[e] = (e / 5) % P;
  PartieEssai partie = partieDe(c.maillage, procs, rangEssai());
  MaillageT* m = partie.maillage.release();
  construitTopologieComplete(*m);
  auto p = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  p->setNumerotationConcatenee(1);
  EXPECT_EQ(p->metAJourTables(), 0);
  return p;
}

// The own entities a file holds: true elements (not the appended faces),
// own nodes, the single block of a constant.
struct Entites {
  int premier;
  int fin;
};
Entites entitesPropres(const Champ_Par& champ)
{
  if (champ.estConstant()) return {0, 1};
  if (champ.getSupport() == SupportP1) return {champ.getIndiceDebut(), champ.getIndiceFin()};
  return {0, champ.getPartitionnement()->donneMaillage()->nbElementsLocaux()};
}

// Values no decimal fraction of 6 or 15 digits holds exactly, distinct per
// process, entity and component; a constant is the same everywhere.
double valeur(const Champ_Par& champ, int i, int j)
{
  const double base = champ.estConstant() ? 0.0 : 1000.0 * rangEssai() + i;
  return base + (j + 1) / 7.0 + 1.0 / 3.0;
}

std::unique_ptr<Champ_Par> champRempli(Partitionnement* p, const ChampEssai& c)
{
  std::unique_ptr<Champ_Par> champ(creeChamp_ParVide(p, c.type, c.nom, c.composantes, 0));
  const Entites e = entitesPropres(*champ);
  for (int i = e.premier; i < e.fin; ++i)
    for (int j = 0; j < c.composantes; ++j) *champ->getAdresseValeur(i, j) = valeur(*champ, i, j);
  return champ;
}

std::string liste(const std::vector<std::pair<std::string, int>>& tableaux)
{
  std::string texte;
  for (const auto& [nom, composantes] : tableaux)
    texte += (texte.empty() ? "" : ",") + nom + ":" + std::to_string(composantes);
  return texte;
}

// The mesh the reader rebuilt on the master, against the writer's gathered
// one: same nodes, coordinates and volume elements, in the same numbering.
void compareMaillages(const Maillage& ecrit, const MaillageT& lu)
{
  ASSERT_EQ(lu.donneNbNoeuds(), ecrit.donneNbNoeuds());
  ASSERT_EQ(lu.nbElementsLocaux(), ecrit.donneNbElementsVolumiques());
  ASSERT_EQ(lu.donneNbSommets(), ecrit.donneNbSommets());
  ASSERT_EQ(lu.donneDimension(), ecrit.donneDimension());
  const int d = ecrit.donneDimension(), v = ecrit.donneNbSommets();
  for (int k = 1; k <= ecrit.donneNbNoeuds(); ++k)
    for (int j = 0; j < d; ++j) ASSERT_EQ(lu.donneCoordonneesNoeud(k)[j], ecrit.donneX(k)[j]) << "noeud " << k;
  for (int e = 0; e < ecrit.donneNbElementsVolumiques(); ++e)
    for (int j = 0; j < v; ++j) ASSERT_EQ(lu.connectivite()[e * v + j].numero, ecrit.donneT(e)[j]) << "element " << e;
}

TEST(SortieVtu, VtkLitLeFichierEtEntreeVtuRelitToutExactement)
{
  for (const CasVtu& c : casVtu()) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    const std::string base = dossier / "res_00001";
    std::unique_ptr<Partitionnement> p = partitionnementDistribue(c);
    std::vector<std::unique_ptr<Champ_Par>> champs;
    for (const ChampEssai& ce : c.champs) champs.push_back(champRempli(p.get(), ce));

    std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieVtu"));
    ASSERT_NE(sortie, nullptr);
    sortie->ouvrir(base);
    sortie->ecrireEntete();
    sortie->ecrireCollection(dossier / "res", 0.25);
    sortie->ecrirePartition(p.get(), 1, 1);
    for (auto& champ : champs) sortie->ecrireChampPar(champ.get());
    sortie->ecrireGeometres({});
    sortie->ecrireDonnees();
    sortie->fermer();
    sortie.reset();

    // The arrays VTK must find, in this order: the partition and numbering
    // fields head their sections.
    std::vector<std::pair<std::string, int>> points = {{"PartitionN", 1}, {"NumeroN", 1}};
    std::vector<std::pair<std::string, int>> cellules = {{"PartitionE", 1}, {"NumeroE", 1}};
    for (const ChampEssai& ce : c.champs) {
      if (std::string(ce.type).rfind("P1_", 0) == 0) points.push_back({ce.nom, ce.composantesVtk});
      if (std::string(ce.type).rfind("P0_", 0) == 0) cellules.push_back({ce.nom, ce.composantesVtk});
    }
    const MaillageGenere& g = c.maillage;
    if (estProcesseurMaitre()) {
      verifieAvecVtk(base + ".vtu", {"--points", std::to_string(g.nbNoeuds), "--cellules",
                                     std::to_string(g.nbLignes()), "--types", std::to_string(c.typeCellule),
                                     "--donnees-points", liste(points), "--donnees-cellules", liste(cellules),
                                     "--plage", "PartitionE:0:" + std::to_string(nbProcsEssai() - 1)});
      verifieAvecVtk(dossier / "res.pvd", {"--entrees", "1"});
    }

    // Read back, on the same partitioning, into fresh fields.
    std::unique_ptr<Entree> entree(Entree::creeEntree("EntreeVtu"));
    ASSERT_NE(entree, nullptr);
    entree->setNomFichier(base);
    entree->Parse(1);
    for (const ChampEssai& ce : c.champs) {
      SCOPED_TRACE(ce.nom);
      std::unique_ptr<Champ_Par> lu(creeChamp_ParVide(p.get(), ce.type, ce.nom, ce.composantes, 0));
      EXPECT_EQ(entree->Lire(static_cast<VChamp*>(lu.get())), 1);
      const Entites e = entitesPropres(*lu);
      for (int i = e.premier; i < e.fin; ++i)
        for (int j = 0; j < ce.composantes; ++j)
          ASSERT_EQ(lu->getValeur(i, j), valeur(*lu, i, j)) << "entite " << i << ", composante " << j;
    }
    // Every entity of the gathered partition fields names its owner, the
    // numbering fields its local number.
    const struct {
      const char* type;
      const char* nom;
      bool rang;
    } partition[] = {{"P0_Scalaire_Par", "PartitionE", true},
                     {"P1_Scalaire_Par", "PartitionN", true},
                     {"P0_Scalaire_Par", "NumeroE", false},
                     {"P1_Scalaire_Par", "NumeroN", false}};
    for (const auto& f : partition) {
      SCOPED_TRACE(f.nom);
      std::unique_ptr<Champ_Par> lu(creeChamp_ParVide(p.get(), f.type, f.nom, 1, 0));
      lu->initialise(-1.0);
      entree->Lire(static_cast<VChamp*>(lu.get()));
      const Entites e = entitesPropres(*lu);
      for (int i = e.premier; i < e.fin; ++i) ASSERT_EQ(lu->getValeur(i, 0), f.rang ? rangEssai() : i) << i;
    }

    // The mesh, read into a new partitioning twice: the second read replaces
    // (and deletes) the first.
    std::unique_ptr<Maillage> ecrit(p->rassembleMaillage());
    Partitionnement* relu = nullptr;
    for (int fois = 0; fois < 2; ++fois) {
      EXPECT_EQ(entree->Lire(&relu), 1);
      ASSERT_NE(relu, nullptr);
      // The master holds the whole mesh until a repartitioning spreads it.
      if (estProcesseurMaitre()) compareMaillages(*ecrit, *relu->donneMaillage());
      else EXPECT_EQ(relu->donneMaillage()->donneNbNoeuds(), 0);
    }
    delete relu;
  }
}

TEST(SortieVtu, SortieSansChamp)
{
  // The three data sections are there, empty; no partition field was asked
  // (flags other than 1 write none).
  const CasVtu c = casVtu()[0];
  DossierTemporaire dossier;
  std::unique_ptr<Partitionnement> p = partitionnementDistribue(c);
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieVtu"));
  sortie->ouvrir(dossier / "vide");
  sortie->ecrireEntete();
  sortie->ecrirePartition(p.get(), 0, 2);
  sortie->ecrireDonnees();
  sortie->fermer();
  if (!estProcesseurMaitre()) return;
  std::ifstream f(dossier / "vide.vtu");
  std::stringstream texte;
  texte << f.rdbuf();
  EXPECT_NE(texte.str().find("    </Cells>\n<PointData>\n</PointData>\n<CellData>\n</CellData>\n<UserData>\n"
                             "</UserData>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n"),
            std::string::npos);
  verifieAvecVtk(dossier / "vide.vtu", {"--cellules", std::to_string(c.maillage.nbLignes()), "--donnees-points", "",
                                        "--donnees-cellules", ""});
}

TEST(SortieVtu, FichiersDeReferenceQuandChaqueProcessusTientToutLeMaillage)
{
  // Every process holds the whole mesh (its boundary face row included), so
  // the file is the same at every process count: the reference files are
  // the format's layout, written out by hand. The face row is no cell; a
  // vector of four components keeps three, the tensors fill the 3 x 3
  // tensor (smaller ones at its top left, symmetric ones mirrored, one
  // component alone in the corner), constants go to the user data, and a
  // tensor of five components is left out with a warning on the master.
  struct Reference {
    const char* nom;
    int points, cellules, type;
    std::vector<ChampEssai> champs;
    const char* tableauxPoints;
    const char* tableauxCellules;
  };
  const Reference references[] = {
      {"triangles", 4, 2, 5,
       {{"P1_Scalaire_Par", "T", 1, 1}, {"P1_Vecteur_Par", "U", 2, 3}, {"P0_Vecteur_Par", "V4", 4, 3},
        {"P0_Tenseur_Sym_Par", "Sigma", 3, 9}, {"P1_Tenseur_Sym_Par", "E", 3, 9}, {"P0_Tenseur_Par", "G", 4, 9},
        {"P1_Tenseur_Par", "Mauvais", 5, 0}, {"P0C_Scalaire_Par", "t", 1, 0}, {"P0C_Vecteur_Par", "g", 2, 0}},
       "PartitionN:1,NumeroN:1,T:1,U:3,E:9", "PartitionE:1,NumeroE:1,V4:3,Sigma:9,G:9"},
      {"tetraedre", 4, 1, 10,
       {{"P1_Vecteur_Par", "U", 3, 3}, {"P1_Tenseur_Sym_Par", "E", 6, 9}, {"P0_Tenseur_Sym_Par", "Sigma", 6, 9},
        {"P0_Tenseur_Par", "G", 9, 9}, {"P0_Tenseur_Par", "Un", 1, 9}, {"P1_Tenseur_Par", "Mauvais", 5, 0},
        {"P0C_Vecteur_Par", "g", 3, 0}},
       "PartitionN:1,NumeroN:1,U:3,E:9", "PartitionE:1,NumeroE:1,Sigma:9,G:9,Un:9"},
  };
  // Dyadic values, written exactly in few digits.
  auto valeurDe = [](int i, int j) { return i + (j + 1) * 0.125; };
  for (const Reference& r : references) {
    SCOPED_TRACE(r.nom);
    ManagerDeFichier donnees("data/" + std::string(r.nom) + ".kwd");
    Partitionnement p(donnees, 1);
    ASSERT_NE(p.donneMaillage(), nullptr);
    std::vector<std::unique_ptr<Champ_Par>> champs;
    for (const ChampEssai& c : r.champs) {
      champs.emplace_back(creeChamp_ParVide(&p, c.type, c.nom, c.composantes, 0));
      Champ_Par& champ = *champs.back();
      const int debut = champ.estConstant() ? 0 : champ.getIndiceDebut();
      const int fin = champ.estConstant() ? 1 : champ.getIndiceFin();
      for (int i = debut; i < fin; ++i)
        for (int j = 0; j < c.composantes; ++j) *champ.getAdresseValeur(i, j) = valeurDe(i, j);
    }
    DossierTemporaire dossier;
    const std::string base = dossier / r.nom;
    std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieVtu"));
    sortie->ouvrir(base);
    sortie->ecrireEntete();
    sortie->ecrirePartition(&p, 1, 1);
    for (auto& champ : champs) sortie->ecrireChampPar(champ.get());
    testing::internal::CaptureStdout();
    sortie->ecrireDonnees();
    const std::string messages = testing::internal::GetCapturedStdout();
    sortie->fermer();
    const bool avertit = messages.find("Attention : le champ Mauvais") != std::string::npos;
    EXPECT_EQ(avertit, estProcesseurMaitre()) << messages;

    if (estProcesseurMaitre()) {
      auto contenu = [](const std::string& chemin) {
        std::ifstream f(chemin, std::ios::binary);
        std::stringstream texte;
        texte << f.rdbuf();
        return texte.str();
      };
      const std::string reference = contenu("data/" + std::string(r.nom) + ".vtu");
      ASSERT_FALSE(reference.empty());
      EXPECT_EQ(contenu(base + ".vtu"), reference);
      verifieAvecVtk(base + ".vtu", {"--points", std::to_string(r.points), "--cellules", std::to_string(r.cellules),
                                     "--types", std::to_string(r.type), "--donnees-points", r.tableauxPoints,
                                     "--donnees-cellules", r.tableauxCellules});
    }

    std::unique_ptr<Entree> entree(Entree::creeEntree("EntreeVtu"));
    entree->setNomFichier(base);
    entree->Parse(0);
    for (const ChampEssai& c : r.champs) {
      if (std::string(c.nom) == "Mauvais") continue;
      SCOPED_TRACE(c.nom);
      std::unique_ptr<Champ_Par> lu(creeChamp_ParVide(&p, c.type, c.nom, c.composantes, 0));
      lu->initialise(-1.0);
      entree->Lire(static_cast<VChamp*>(lu.get()));
      // The elements the file holds (not the face row), the nodes, the
      // constant; the components the file holds (three of four).
      const bool constant = lu->estConstant(), noeuds = lu->getSupport() == SupportP1;
      const int debut = constant ? 0 : lu->getIndiceDebut();
      const int fin = constant ? 1 : noeuds ? lu->getIndiceFin() : r.cellules;
      for (int i = debut; i < fin; ++i)
        for (int j = 0; j < c.composantes; ++j)
          EXPECT_EQ(lu->getValeur(i, j), j < 3 || c.composantesVtk != 3 ? valeurDe(i, j) : -1.0) << i << " " << j;
      if (!constant && !noeuds) {
        EXPECT_EQ(lu->getValeur(r.cellules, 0), -1.0) << "la ligne de face n'est pas dans le fichier";
      }
    }
  }
}

// A writer of the base behaviour that records what reaches its typed slots
// (master only) and its mesh slot.
class SortieTemoin : public Sortie {
public:
  struct Appel {
    std::string slot, nom;
    int composantes, entites, symetrique;
    std::vector<double> valeurs;
  };
  Sortie* creeSiNom(const std::string&) const override { return nullptr; }
  const std::string& donneExtension() const override { return extension; }
  const std::string& donneType() const override { return extension; }
  int ecrireP0Scalaire(Champ* c) override { return retient("P0_Scalaire", c); }
  int ecrireP0Tenseur(Champ* c) override { return retient("P0_Tenseur", c); }
  int ecrireP1Scalaire(Champ* c) override { return retient("P1_Scalaire", c); }
  int ecrireMaillage(Maillage* m) override
  {
    appels.push_back({"maillage", "", 0, m->donneNbElementsVolumiques(), 0, {}});
    return 0;
  }
  std::vector<Appel> appels;
  std::string extension = ".temoin";

private:
  int retient(const char* slot, Champ* c)
  {
    appels.push_back({slot, c->getNom(), c->getNbComposantes(), c->getNbEntitesMaillage(), estTenseurSymetrique,
                      std::vector<double>(c->getTableauValeurs(), c->getTableauValeurs() + c->getTailleValeurs())});
    return 1;
  }
};

TEST(Sortie, RassemblementDesChampsEtDesChampsDePartition)
{
  const CasVtu c = casVtu()[1];
  std::unique_ptr<Partitionnement> p = partitionnementDistribue(c);
  const int elements = c.maillage.nbLignes();
  SortieTemoin sortie;
  // Flags other than 1 write nothing but the mesh; each flag brings its
  // element field then its node field.
  const struct {
    int partition, numerotation;
    std::vector<std::string> noms;
  } drapeaux[] = {{1, 0, {"PartitionE", "PartitionN"}}, {0, 1, {"NumeroE", "NumeroN"}}, {2, 2, {}}};
  for (const auto& d : drapeaux) {
    SCOPED_TRACE(std::to_string(d.partition) + " " + std::to_string(d.numerotation));
    sortie.appels.clear();
    sortie.ecrirePartition(p.get(), d.partition, d.numerotation);
    if (!estProcesseurMaitre()) {
      EXPECT_TRUE(sortie.appels.empty());
      continue;
    }
    ASSERT_EQ(sortie.appels.size(), d.noms.size() + 1);
    EXPECT_EQ(sortie.appels[0].slot, "maillage");
    EXPECT_EQ(sortie.appels[0].entites, elements);
    for (std::size_t i = 0; i < d.noms.size(); ++i) EXPECT_EQ(sortie.appels[i + 1].nom, d.noms[i]);
  }
  // The gathered owner of every element: the process the case gave it to,
  // in the gathered numbering (each process's elements in turn).
  sortie.appels.clear();
  sortie.ecrirePartition(p.get(), 1, 0);
  if (estProcesseurMaitre()) {
    const std::vector<double>& rangs = sortie.appels.at(1).valeurs;
    ASSERT_GE(rangs.size(), static_cast<std::size_t>(elements));
    std::vector<int> parRang(nbProcsEssai(), 0), attendus(nbProcsEssai(), 0);
    for (int e = 0; e < elements; ++e) ++attendus[(e / 5) % nbProcsEssai()];
    for (int e = 0; e < elements; ++e) {
      ASSERT_GE(rangs[e], 0);
      ASSERT_LT(rangs[e], nbProcsEssai());
      if (e > 0) {
        EXPECT_GE(rangs[e], rangs[e - 1]) << e;
      }
      ++parRang[static_cast<int>(rangs[e])];
    }
    EXPECT_EQ(parRang, attendus);
  }

  // A symmetric element tensor reaches the tensor slot as the full tensor
  // under its own name, flagged during that call only.
  std::unique_ptr<Champ_Par> sigma = champRempli(p.get(), {"P0_Tenseur_Sym_Par", "Sigma", 6, 9});
  std::unique_ptr<Champ_Par> pression = champRempli(p.get(), {"P0_Scalaire_Par", "Pression", 1, 1});
  sortie.appels.clear();
  EXPECT_EQ(sortie.ecrireChampPar(sigma.get()), 1);
  EXPECT_EQ(sortie.ecrireChampPar(pression.get()), 1);
  EXPECT_EQ(sortie.donneEstTenseurSymetrique(), 0);
  if (!estProcesseurMaitre()) return;
  ASSERT_EQ(sortie.appels.size(), 2u);
  const SortieTemoin::Appel& t = sortie.appels[0];
  EXPECT_EQ(t.slot, "P0_Tenseur");
  EXPECT_EQ(t.nom, "Sigma");
  EXPECT_EQ(t.composantes, 9);
  EXPECT_EQ(t.symetrique, 1);
  EXPECT_EQ(sortie.appels[1].slot, "P0_Scalaire");
  EXPECT_EQ(sortie.appels[1].symetrique, 0);
  // Row r, column s of the full tensor is the stored upper-triangle entry.
  const int place[9] = {0, 1, 2, 1, 3, 4, 2, 4, 5};
  for (int e = 0; e < elements; ++e)
    for (int k = 0; k < 9; ++k) {
      const double a = t.valeurs[e * 9 + k], b = t.valeurs[e * 9 + (k % 3) * 3 + k / 3];
      ASSERT_EQ(a, b) << "element " << e << ", composante " << k;
      // Within one element the six stored values differ by j / 7.
      ASSERT_NEAR(a - t.valeurs[e * 9], place[k] / 7.0, 1e-9) << e << " " << k;
    }
}

}  // namespace
