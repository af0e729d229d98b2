// The parallel VTU pair at every process count: every process writes its
// piece of a distributed mesh and its fields, VTK opens the index and the
// pieces (own points cover the mesh once, ghosts name their owner), and
// EntreePvtu reads them back exactly. Pieces of three processes (data/pvtu,
// written by this writer) are read with one to four processes: the mesh, the
// numbering and every value come back, whatever process reads which piece.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "entreesortie/Entree.h"
#include "entreesortie/EntreePvtu.h"
#include "entreesortie/Sortie.h"
#include "entreesortie/VerificationVtk.h"
#include "maillage/Maillage.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Processus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

struct ChampEssai {
  const char* type;
  const char* nom;
  int composantes;
  bool ecrit;
};

// Every kind the pieces hold: vectors padded to 3, tensors to 9 (symmetric
// ones mirrored); a constant, and a tensor of a size with no 3 x 3 layout
// (with a warning), are left out.
const std::vector<ChampEssai> champsEssai = {
    {"P1_Scalaire_Par", "T", 1, true},        {"P1_Vecteur_Par", "U", 2, true},
    {"P1_Tenseur_Sym_Par", "E", 3, true},     {"P0_Scalaire_Par", "Pression", 1, true},
    {"P0_Tenseur_Par", "G", 4, true},         {"P0_Tenseur_Sym_Par", "Sigma", 3, true},
    {"P0C_Scalaire_Par", "Temps", 1, false},  {"P1_Tenseur_Par", "Mauvais", 5, false},
};
const char* const tableauxPoints = "PartitionN:1,NumeroN:1,T:1,U:3,E:9";
const char* const tableauxCellules = "PartitionE:1,NumeroE:1,Pression:1,G:9,Sigma:9";

const MaillageGenere& carre()
{
  static const MaillageGenere m = generateur::rectangleTriangles(4, 3, false);
  return m;
}

// Slices of five elements dealt round `parts` processes (the others get no
// element): every process holds elements of several parts of the mesh.
int partDe(int e, int parts) { return (e / 5) % parts; }

std::unique_ptr<Partitionnement> partitionnementDistribue(int parts)
{
  const MaillageGenere& g = carre();
  std::vector<int> procs(g.nbLignes());
  for (int e = 0; e < g.nbLignes(); ++e) procs[e] = partDe(e, parts);
  PartieEssai partie = partieDe(g, procs, rangEssai());
  MaillageTEssai* m = partie.maillage.release();
  construitTopologieComplete(*m);
  m->echangeCoordonneesExternes();
  auto p = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  p->setNumerotationConcatenee(1);
  EXPECT_EQ(p->metAJourTables(), 0);
  return p;
}

// Values no decimal fraction of 6 or 15 digits holds exactly, distinct per
// writing process, entity and component.
double valeur(int rang, int i, int j) { return 1000.0 * rang + i + (j + 1) / 7.0 + 1.0 / 3.0; }

bool surNoeuds(const Champ_Par& champ) { return champ.getSupport() == SupportP1; }

// The own entities: nodes from 1, true elements (not the appended faces).
int premierPropre(const Champ_Par& champ) { return surNoeuds(champ) ? champ.getIndiceDebut() : 0; }
int finPropre(const Champ_Par& champ)
{
  if (surNoeuds(champ)) return champ.getIndiceFin();
  return champ.estConstant() ? 1 : champ.getPartitionnement()->donneMaillage()->nbElementsLocaux();
}

// Entities of a gathered field that the pieces hold: the boundary faces
// appended after the elements are no cells.
int nbEntitesEcrites(const Champ_Par& parallele, const Champ& rassemble)
{
  return surNoeuds(parallele) ? rassemble.getNbEntites() : std::min(rassemble.getNbEntites(), carre().nbLignes());
}

std::vector<std::unique_ptr<Champ_Par>> champsVides(Partitionnement* p)
{
  std::vector<std::unique_ptr<Champ_Par>> champs;
  for (const ChampEssai& c : champsEssai) champs.emplace_back(creeChamp_ParVide(p, c.type, c.nom, c.composantes, 0));
  return champs;
}

// With a collection name, the output is listed in "<collection>.pvd" at
// `temps`, as the output model asks for it.
void ecrit(Partitionnement* p, const std::vector<std::unique_ptr<Champ_Par>>& champs, const std::string& base,
           const std::string& collection = {}, double temps = 0.0)
{
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortiePvtu"));
  ASSERT_NE(sortie, nullptr);
  sortie->ouvrir(base);
  sortie->ecrireEntete();
  if (!collection.empty()) sortie->ecrireCollection(collection, temps);
  sortie->ecrirePartition(p, 1, 1);
  for (auto& champ : champs) sortie->ecrireChampPar(champ.get());
  sortie->ecrireDonnees();
  sortie->fermer();
}

// The pieces of base: the mesh into a new partitioning (prepared as the mesh
// model does), then every field.
struct Relecture {
  std::unique_ptr<Partitionnement> partitionnement;
  std::vector<std::unique_ptr<Champ_Par>> champs;
  // "PartitionN", "NumeroN", "PartitionE", "NumeroE": the writer and the
  // number of every entity on it.
  std::vector<std::unique_ptr<Champ_Par>> identites;
  int pieces = 0;
};
Relecture relit(const std::string& base)
{
  Relecture r;
  std::unique_ptr<Entree> entree(Entree::creeEntree("EntreePvtu"));
  entree->setNomFichier(base);
  entree->Parse(1);
  r.pieces = static_cast<EntreePvtu&>(*entree).donneNbPieces();
  Partitionnement* lu = nullptr;
  EXPECT_EQ(entree->Lire(&lu), 1);
  r.partitionnement.reset(lu);
  r.partitionnement->effectue();
  r.champs = champsVides(lu);
  for (auto& champ : r.champs) champ->initialise(-1.0);
  for (const char* nom : {"PartitionN", "NumeroN"})
    r.identites.emplace_back(creeChamp_ParVide(lu, "P1_Scalaire_Par", nom, 1, 0));
  for (const char* nom : {"PartitionE", "NumeroE"})
    r.identites.emplace_back(creeChamp_ParVide(lu, "P0_Scalaire_Par", nom, 1, 0));
  for (auto& champ : r.champs) entree->Lire(static_cast<VChamp*>(champ.get()));
  for (auto& champ : r.identites) entree->Lire(static_cast<VChamp*>(champ.get()));
  return r;
}

Champ_Par& champ(const Relecture& r, const std::string& nom)
{
  for (auto& c : r.identites)
    if (nom == c->donneNom()) return *c;
  throw std::runtime_error("pas de champ " + nom);
}

// Both relectures hold the same mesh (gathered in the concatenated
// numbering) and the same values, bit for bit.
// Master: the same mesh, gathered in the concatenated numbering.
void compareMaillages(const Maillage& a, const Maillage& b)
{
  ASSERT_EQ(a.donneNbNoeuds(), b.donneNbNoeuds());
  ASSERT_EQ(a.donneNbElementsVolumiques(), b.donneNbElementsVolumiques());
  for (int k = 1; k <= a.donneNbNoeuds(); ++k)
    for (int j = 0; j < 2; ++j) ASSERT_EQ(a.donneX(k)[j], b.donneX(k)[j]) << "noeud " << k;
  for (int e = 0; e < a.donneNbElementsVolumiques(); ++e)
    for (int j = 0; j < 3; ++j) ASSERT_EQ(a.donneT(e)[j], b.donneT(e)[j]) << "element " << e;
}

// Master: the same values, bit for bit, on the entities the pieces hold.
void compareChamps(const Champ_Par& modele, const Champ& a, const Champ& b)
{
  ASSERT_EQ(a.getNbEntites(), b.getNbEntites());
  const int premier = surNoeuds(modele) ? 1 : 0;
  for (int e = premier; e < premier + nbEntitesEcrites(modele, a); ++e)
    for (int j = 0; j < a.getNbComposantes(); ++j)
      ASSERT_EQ(a.getValeursEntite(e)[j], b.getValeursEntite(e)[j]) << "entite " << e << ", composante " << j;
}

// Collective: both hold the same mesh and the same values. The checks run
// on the master after the gathers, so that a failed one stops no process
// short of a collective.
void compareRelectures(const Relecture& a, const Relecture& b)
{
  std::unique_ptr<Maillage> ma(a.partitionnement->rassembleMaillage()), mb(b.partitionnement->rassembleMaillage());
  if (estProcesseurMaitre()) compareMaillages(*ma, *mb);
  for (std::size_t i = 0; i < a.champs.size(); ++i) {
    if (!champsEssai[i].ecrit) continue;
    SCOPED_TRACE(a.champs[i]->donneNom());
    std::unique_ptr<Champ> ca(a.champs[i]->versChampSequentiel()), cb(b.champs[i]->versChampSequentiel());
    if (estProcesseurMaitre()) compareChamps(*a.champs[i], *ca, *cb);
  }
}

// This process's entities of `lu`, ghosts included, hold the values of
// `attendu`.
void compareLocalement(const Champ_Par& lu, const Champ_Par& attendu)
{
  const int fin = surNoeuds(lu) ? lu.getNbTotal() : finPropre(lu);
  for (int e = premierPropre(lu); e < fin; ++e)
    for (int j = 0; j < lu.getNbComposantes(); ++j)
      ASSERT_EQ(lu.getValeur(e, j), attendu.getValeur(e, j)) << "entite " << e << ", composante " << j;
}

TEST(SortiePvtu, ChaqueProcessusEcritSaPieceEtEntreePvtuLaRelitExactement)
{
  // Elements on every process, then none on the last one (its piece is still
  // listed, empty).
  const int P = nbProcsEssai();
  for (int parts : {P, std::max(P - 1, 1)}) {
    SCOPED_TRACE("parts " + std::to_string(parts));
    DossierPartage dossier;
    const std::string base = (dossier.chemin / "res_00003").string();
    std::unique_ptr<Partitionnement> p = partitionnementDistribue(parts);
    std::vector<std::unique_ptr<Champ_Par>> champs = champsVides(p.get());
    for (auto& c : champs)
      for (int i = premierPropre(*c); i < finPropre(*c); ++i)
        for (int j = 0; j < c->getNbComposantes(); ++j) *c->getAdresseValeur(i, j) = valeur(rangEssai(), i, j);
    testing::internal::CaptureStdout();
    ecrit(p.get(), champs, base);
    const std::string messages = testing::internal::GetCapturedStdout();
    EXPECT_EQ(messages.find("Attention : le champ Mauvais") != std::string::npos, estProcesseurMaitre()) << messages;
    if (estProcesseurMaitre())
      verifieAvecVtk(base + ".pvtu", {"--pieces", std::to_string(carre().nbNoeuds), "--cellules",
                                      std::to_string(carre().nbLignes()), "--types", "5", "--donnees-points",
                                      tableauxPoints, "--donnees-cellules", tableauxCellules});

    // Without the mesh, into the writer's partitioning: the own values come
    // back, and the ghosts hold their owners'.
    std::unique_ptr<Entree> entree(Entree::creeEntree("EntreePvtu"));
    entree->setNomFichier(base);
    entree->Parse(0);
    for (std::size_t i = 0; i < champs.size(); ++i) {
      if (!champsEssai[i].ecrit) continue;
      SCOPED_TRACE(champs[i]->donneNom());
      champs[i]->miseAJourRecouvrement();
      std::unique_ptr<Champ_Par> lu(
          creeChamp_ParVide(p.get(), champsEssai[i].type, champsEssai[i].nom, champsEssai[i].composantes, 0));
      lu->initialise(-1.0);
      EXPECT_EQ(entree->Lire(static_cast<VChamp*>(lu.get())), 1);
      compareLocalement(*lu, *champs[i]);
    }

    // With the mesh: the writer's nodes and elements in the same numbering,
    // and its values.
    Relecture ecrite;
    ecrite.partitionnement = std::move(p);
    ecrite.champs = std::move(champs);
    Relecture r = relit(base);
    EXPECT_EQ(r.pieces, P);
    compareRelectures(ecrite, r);
  }
}

// A folder where a run on one more process wrote the same output: its last
// piece is still there beside the pieces of this run. Read back with the
// mesh, the set is the one the index lists, not that piece's elements once
// more.
TEST(EntreePvtu, UnePieceLaisseeParUnCalculPlusLargeNEstPasRelue)
{
  const int P = nbProcsEssai();
  DossierPartage dossier;
  const std::string base = (dossier.chemin / "res_00004").string();
  Relecture ecrite;
  ecrite.partitionnement = partitionnementDistribue(P);
  ecrite.champs = champsVides(ecrite.partitionnement.get());
  for (auto& c : ecrite.champs)
    for (int i = premierPropre(*c); i < finPropre(*c); ++i)
      for (int j = 0; j < c->getNbComposantes(); ++j) *c->getAdresseValeur(i, j) = valeur(rangEssai(), i, j);
  testing::internal::CaptureStdout();
  ecrit(ecrite.partitionnement.get(), ecrite.champs, base);
  testing::internal::GetCapturedStdout();
  MPI_Barrier(communicateur());
  if (estProcesseurMaitre())
    std::filesystem::copy_file(base + "_0.vtu", base + "_" + std::to_string(P) + ".vtu");
  MPI_Barrier(communicateur());
  Relecture r = relit(base);
  EXPECT_EQ(r.pieces, P);
  compareRelectures(ecrite, r);
  MPI_Barrier(communicateur());
}

// Pieces whose cells list their points the other way (the first two
// swapped in every cell, as another writer may): read back with the mesh,
// every cell is turned round, one master line counts them over the pieces,
// and the mesh is the writer's.
TEST(EntreePvtu, CellulesAuxSommetsInversesRetournees)
{
  const int P = nbProcsEssai();
  DossierPartage dossier;
  const std::string base = (dossier.chemin / "res_00005").string();
  Relecture ecrite;
  ecrite.partitionnement = partitionnementDistribue(P);
  ecrite.champs = champsVides(ecrite.partitionnement.get());
  testing::internal::CaptureStdout();
  ecrit(ecrite.partitionnement.get(), ecrite.champs, base);
  testing::internal::GetCapturedStdout();
  MPI_Barrier(communicateur());
  {
    const std::string piece = base + "_" + std::to_string(rangEssai()) + ".vtu";
    std::ifstream entree(piece);
    std::ostringstream texte;
    bool cellules = false;
    for (std::string ligne; std::getline(entree, ligne);) {
      if (ligne.find("</DataArray>") != std::string::npos) cellules = false;
      if (cellules) {
        std::istringstream mots(ligne);
        int a = 0, b = 0;
        mots >> a >> b;
        ligne = std::to_string(b) + " " + std::to_string(a) + mots.str().substr(static_cast<std::size_t>(mots.tellg()));
      }
      if (ligne.find("Name=\"connectivity\"") != std::string::npos) cellules = true;
      texte << ligne << '\n';
    }
    entree.close();
    std::ofstream(piece) << texte.str();
  }
  MPI_Barrier(communicateur());
  testing::internal::CaptureStdout();
  Relecture r = relit(base);
  const std::string messages = testing::internal::GetCapturedStdout();
  const std::string ligne = "Attention : " + base + " : " + std::to_string(carre().nbLignes() - carre().nbFaces) +
                            " element(s) aux sommets dans l'ordre inverse, reoriente(s)\n";
  EXPECT_EQ(messages.find(ligne) != std::string::npos, estProcesseurMaitre()) << messages;
  compareRelectures(ecrite, r);
  MPI_Barrier(communicateur());
}

// The same output written again (no increment number in its name) when the
// last process cannot write its piece (a folder holds the name of its
// temporary): the other pieces and the index stay those of the first
// output, a whole set, instead of new pieces listed beside an old one.
TEST(SortiePvtu, UnePieceRefuseeLaisseLeJeuPrecedentEntier)
{
  const int P = nbProcsEssai();
  DossierPartage dossier;
  const std::string base = (dossier.chemin / "res").string();
  auto piece = [&base](int q) { return base + "_" + std::to_string(q) + ".vtu"; };
  auto lis = [](const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream texte;
    texte << f.rdbuf();
    return texte.str();
  };
  std::unique_ptr<Partitionnement> p = partitionnementDistribue(P);
  std::vector<std::unique_ptr<Champ_Par>> champs = champsVides(p.get());
  auto remplit = [&champs](double decalage) {
    for (auto& c : champs)
      for (int i = premierPropre(*c); i < finPropre(*c); ++i)
        for (int j = 0; j < c->getNbComposantes(); ++j)
          *c->getAdresseValeur(i, j) = valeur(rangEssai(), i, j) + decalage;
  };
  remplit(0.0);
  testing::internal::CaptureStdout();
  ecrit(p.get(), champs, base);
  testing::internal::GetCapturedStdout();
  MPI_Barrier(communicateur());
  std::vector<std::string> avant;
  for (int q = 0; q < P; ++q) avant.push_back(lis(piece(q)));
  const std::string index = lis(base + ".pvtu");
  MPI_Barrier(communicateur());
  // The last piece's writer cannot create its temporary.
  if (rangEssai() == P - 1) std::filesystem::create_directory(temporaireAtomique(piece(P - 1)));
  MPI_Barrier(communicateur());
  remplit(0.5);
  testing::internal::CaptureStdout();
  ecrit(p.get(), champs, base);
  const std::string messages = testing::internal::GetCapturedStdout();
  MPI_Barrier(communicateur());
  EXPECT_EQ(messages.find("Attention : impossible d'ecrire le fichier " + base + ".pvtu") != std::string::npos,
            estProcesseurMaitre())
      << messages;
  for (int q = 0; q < P; ++q) EXPECT_TRUE(lis(piece(q)) == avant[q]) << "piece " << q << " replaced";
  EXPECT_TRUE(lis(base + ".pvtu") == index) << "index replaced";
  for (const auto& f : std::filesystem::directory_iterator(dossier.chemin))
    EXPECT_FALSE(f.is_regular_file() && f.path().string().find(".tmp~") != std::string::npos) << f.path();
  MPI_Barrier(communicateur());
}

// An output that cannot be put in place (one piece, or the index, cannot be
// written: the run then ends with status 1) is not listed in the
// collection, which names only index files that are there, each with all
// its pieces.
TEST(SortiePvtu, UneSortieRefuseeNEstPasListee)
{
  const int P = nbProcsEssai();
  const struct {
    const char* cas;
    std::string cible;  // a folder stands in the way of this file
    int rang;           // the temporary of this process's write of it; -1: the file itself
  } table[] = {
      {"last piece refused", "res_00002_" + std::to_string(P - 1) + ".vtu", P - 1},
      {"index refused", "res_00002.pvtu", 0},
      {"index target is a folder", "res_00002.pvtu", -1},
  };
  std::unique_ptr<Partitionnement> p = partitionnementDistribue(P);
  std::vector<std::unique_ptr<Champ_Par>> champs = champsVides(p.get());
  for (const auto& c : table) {
    SCOPED_TRACE(c.cas);
    DossierPartage dossier;
    const std::string nom = (dossier.chemin / "res").string();
    testing::internal::CaptureStdout();
    ecrit(p.get(), champs, (dossier.chemin / "res_00001").string(), nom, 0.5);
    MPI_Barrier(communicateur());
    const std::string cible = (dossier.chemin / c.cible).string();
    if (c.rang == rangEssai()) std::filesystem::create_directory(temporaireAtomique(cible));
    if (c.rang < 0 && estProcesseurMaitre()) std::filesystem::create_directory(cible);
    MPI_Barrier(communicateur());
    ecrit(p.get(), champs, (dossier.chemin / "res_00002").string(), nom, 1.0);
    const std::string messages = testing::internal::GetCapturedStdout();
    MPI_Barrier(communicateur());
    EXPECT_EQ(messages.find("Attention : impossible d'ecrire le fichier " + (dossier.chemin / "res_00002").string() +
                            ".pvtu") != std::string::npos,
              estProcesseurMaitre())
        << messages;
    EXPECT_EQ(messages.find(".pvd"), std::string::npos) << messages;
    if (estProcesseurMaitre()) {
      std::ifstream pvd(nom + ".pvd");
      std::vector<std::string> listes;
      const std::string marque = "file=\"";
      for (std::string l; std::getline(pvd, l);)
        if (const auto debut = l.find(marque); debut != std::string::npos)
          listes.push_back(l.substr(debut + marque.size(), l.find('"', debut + marque.size()) - debut - marque.size()));
      EXPECT_EQ(listes, std::vector<std::string>{"res_00001.pvtu"});
      for (const std::string& f : listes) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dossier.chemin / f)) << f;
        const std::string base = f.substr(0, f.size() - 5);
        for (int q = 0; q < P; ++q)
          EXPECT_TRUE(std::filesystem::is_regular_file(dossier.chemin / (base + "_" + std::to_string(q) + ".vtu")))
              << base << " piece " << q;
      }
    }
    MPI_Barrier(communicateur());
  }
}

// Element `i` of the writing process `q` of the data set: the i-th element
// of the generated mesh dealt to q.
int elementGlobal(int q, int i, int parts)
{
  for (int e = 0, vus = 0; e < carre().nbLignes(); ++e)
    if (partDe(e, parts) == q && vus++ == i) return e;
  return -1;
}

TEST(EntreePvtu, TroisPiecesLuesParUnAQuatreProcessus)
{
  const int P = nbProcsEssai(), r = rangEssai();
  Relecture lu = relit("data/pvtu/carre_00007");
  EXPECT_EQ(lu.pieces, 3);
  const MaillageT& m = *lu.partitionnement->donneMaillage();
  EXPECT_EQ(somme(m.donneNbNoeuds()), carre().nbNoeuds);
  EXPECT_EQ(somme(m.nbElementsLocaux()), carre().nbLignes());
  if (r >= 3) {
    EXPECT_EQ(m.nbElementsLocaux(), 0);
  }

  // The checks of this process's entities stop at a lambda's end, never
  // short of the collectives that follow.
  // This process's own nodes and elements are those of its pieces r, r + P
  // ..., in piece order, each piece's in its writer's order: the numbering
  // the partition and numbering arrays name.
  for (const bool noeuds : {true, false}) [&] {
    const Champ_Par& partition = champ(lu, noeuds ? "PartitionN" : "PartitionE");
    const Champ_Par& numero = champ(lu, noeuds ? "NumeroN" : "NumeroE");
    int piece = r, suivant = noeuds ? 1 : 0;
    for (int k = premierPropre(partition); k < finPropre(partition); ++k) {
      const int q = static_cast<int>(partition.getValeur(k, 0)), n = static_cast<int>(numero.getValeur(k, 0));
      if (q != piece) {
        ASSERT_EQ(q, piece + P) << "entite " << k;
        piece = q;
        suivant = noeuds ? 1 : 0;
      }
      ASSERT_EQ(n, suivant++) << "entite " << k;
    }
  }();

  // Every value, ghosts included, is the one its writer gave that entity;
  // every element has its writer's vertices.
  const Champ_Par& partitionN = champ(lu, "PartitionN");
  const Champ_Par& numeroN = champ(lu, "NumeroN");
  const Champ_Par& partitionE = champ(lu, "PartitionE");
  const Champ_Par& numeroE = champ(lu, "NumeroE");
  for (std::size_t i = 0; i < champsEssai.size(); ++i) [&] {
    const Champ_Par& c = *lu.champs[i];
    if (!champsEssai[i].ecrit) return;
    SCOPED_TRACE(c.donneNom());
    const bool n = surNoeuds(c);
    const int fin = n ? c.getNbTotal() : finPropre(c);
    for (int k = premierPropre(c); k < fin; ++k) {
      const int q = static_cast<int>((n ? partitionN : partitionE).getValeur(k, 0));
      const int numero = static_cast<int>((n ? numeroN : numeroE).getValeur(k, 0));
      for (int j = 0; j < c.getNbComposantes(); ++j)
        ASSERT_EQ(c.getValeur(k, j), valeur(q, numero, j)) << "entite " << k << ", composante " << j;
    }
  }();
  const MaillageGenere& g = carre();
  for (int e = 0; e < m.nbElementsLocaux(); ++e) [&] {
    const int global = elementGlobal(static_cast<int>(partitionE.getValeur(e, 0)),
                                     static_cast<int>(numeroE.getValeur(e, 0)), 3);
    ASSERT_GE(global, 0) << "element " << e;
    for (int s = 0; s < 3; ++s) {
      const Paire sommet = m.connectivite()[3 * e + s];
      const int local = m.numeroLocalNoeud(sommet.numero, sommet.proc);
      ASSERT_GT(local, 0) << "element " << e;
      const double* x = local <= m.donneNbNoeuds()
                            ? m.donneCoordonneesNoeud(local)
                            : m.donneCoordonneesExternes() + 2 * (local - m.donneNbNoeuds() - 1);
      const int attendu = g.lignes[3 * global + s];
      for (int j = 0; j < 2; ++j) ASSERT_EQ(x[j], g.coordonnees[2 * (attendu - 1) + j]) << "element " << e;
    }
  }();

  // Written again by this run (a process without pieces writes an empty
  // one), opened by VTK, and read back: the same mesh and values.
  DossierPartage dossier;
  const std::string base = (dossier.chemin / "encore").string();
  ecrit(lu.partitionnement.get(), lu.champs, base);
  if (estProcesseurMaitre())
    verifieAvecVtk(base + ".pvtu",
                   {"--pieces", std::to_string(g.nbNoeuds), "--cellules", std::to_string(g.nbLignes()), "--types", "5"});
  Relecture encore = relit(base);
  EXPECT_EQ(encore.pieces, P);
  compareRelectures(lu, encore);
}

// Writes the data set data/pvtu/carre_00007 (run at three processes with
// NUV_ECRIT_PIECES naming the folder); the tests above read it.
TEST(EntreePvtu, DISABLED_EcritLeJeuDeTroisPieces)
{
  const char* dossier = std::getenv("NUV_ECRIT_PIECES");
  ASSERT_TRUE(dossier != nullptr && nbProcsEssai() == 3);
  std::unique_ptr<Partitionnement> p = partitionnementDistribue(3);
  std::vector<std::unique_ptr<Champ_Par>> champs = champsVides(p.get());
  for (auto& c : champs)
    for (int i = premierPropre(*c); i < finPropre(*c); ++i)
      for (int j = 0; j < c->getNbComposantes(); ++j) *c->getAdresseValeur(i, j) = valeur(rangEssai(), i, j);
  ecrit(p.get(), champs, std::string(dossier) + "/carre_00007");
}

}  // namespace
