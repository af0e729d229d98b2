// Parallel fields at every process count: registry and factories, sizing and
// accessor rules, keyword text round trips, ghost updates and the reverse
// combination, element-local extraction and prolongation. Every exchange is
// checked by global number against values computed from the whole mesh, so
// the answer is the same at 1, 2, 3 and 4 processes.
#include <petscsys.h>

#include "champs/OperateurAffecteur.h"
#include "champs/parallele/ChampsPar.h"
#include "champs/sequentiel/Champ.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "conditions/ChampCL_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/ListeIndices.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/ConditionLimite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

// Built first in every test below, since fields are created by type name and those names must be
// registered before the first lookup.
struct Enregistre
{
  Enregistre() { enregistreExemplaires(); }
};

// One test mesh held here: the partitioning (concatenated numbering, tables
// built) and the global numbers of the local entities.
struct Partie
{
  // Keeps its own copy of the case, so a Partie stays usable after the temporary vector returned
  // by casMaillages() is gone, as in partie(casMaillages()[0], false).
  CasMaillage cas;
  std::unique_ptr<Partitionnement> partitionnement;
  // Read from index 1, because own nodes are numbered from 1 like the entities of a node field.
  std::vector<int> noeudsGlobaux;      // own node k -> global node
  // Counted from 0, unlike noeudsGlobaux: ghost q is entity getIndiceFin() + q of a node field.
  // With 10 own nodes, getIndiceFin() is 11 and ghost 2 is entity 13.
  std::vector<int> recouvrementGlobaux; // ghost position -> global node
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
};

// Tests pick cases by position: 0 is taken as a plane mesh and 2 as a solid one. Changing the
// order would silently change what those tests cover.
std::vector<CasMaillage> casMaillages()
{
  const int P = nbProcsEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, false);
  const MaillageGenere cube = generateur::boiteTetraedres(3, 3, 2, false);
  std::vector<int> tourniquet(cube.nbLignes());
  // Deals out blocks of five elements in turn, so a process holds several separate pieces. With P
  // = 3, elements 0 to 4 go to process 0, 5 to 9 to process 1, 10 to 14 to process 2, and 15 to 19
  // to process 0 again. With P = 1 everything falls on process 0.
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  std::vector<int> damier(carre.nbLignes());
  for (int e = 0; e < carre.nbLignes(); ++e) damier[e] = (e / 3) % P;
  return {{"carre en tranches", carre, tranches(carre.nbLignes(), P)},
          {"carre en damier", carre, damier},
          {"cube en tourniquet", cube, tourniquet}};
}

// Every process must call this together with the same case, as each one builds only the part that
// belongs to its rank. Ask for avecFaces when a test goes through face neighbours or external
// elements; the node topology is enough for exchanges of node values.
std::unique_ptr<Partie> partie(const CasMaillage& c, bool avecFaces)
{
  auto r = std::make_unique<Partie>();
  r->cas = c;
  PartieEssai p = partieDe(c.global, c.procs, rangEssai());
  r->noeudsGlobaux = p.noeudsGlobaux;
  r->recouvrementGlobaux = p.recouvrementGlobaux;
  // The unique_ptr gives the mesh up here because the Partitionnement built below receives the
  // bare pointer. The topology has to be complete before that, as the mesh is duplicated at the
  // same moment.
  MaillageT* m = p.maillage.release();
  if (avecFaces)
    construitTopologieComplete(*m);
  else
    construitTopologieNoeuds(*m);
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  // The numbering is chosen before metAJourTables(), which builds the tables the tests then use.
  r->partitionnement->setNumerotationConcatenee(1);
  EXPECT_EQ(r->partitionnement->metAJourTables(), 0);
  return r;
}

// A distinct value for each node and component as long as there are fewer than 100 components:
// node 12, component 1 gives 1201.25. The quarter is exact in binary, so the tests can compare
// with strict equality.
double valeurNoeud(int global, int j) { return 100.0 * global + j + 0.25; }

// Processes whose elements touch each global node.
std::vector<std::set<int>> processusDesNoeuds(const CasMaillage& c)
{
  // Works from the whole mesh and the element distribution alone, without any exchange, which
  // makes it an independent reference for the parallel results. The sets are ordered, so begin()
  // is the lowest rank touching a node and rbegin() the highest.
  const MaillageGenere& g = c.global;
  // One more set than there are nodes, because global nodes count from 1; set 0 stays empty.
  std::vector<std::set<int>> procs(g.nbNoeuds + 1);
  // The face rows come last in the table and are left out: only volume elements decide which
  // processes touch a node.
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e)
    for (int v = 0; v < g.nbSommets; ++v) procs[g.lignes[e * g.nbSommets + v]].insert(c.procs[e]);
  return procs;
}

// Returns the master's text on every process, whatever text the others pass. It is collective: a
// process that skipped the call would leave the rest waiting.
std::string texteDuMaitre(const std::string& texte)
{
  int n = static_cast<int>(texte.size());
  MPI_Bcast(&n, 1, MPI_INT, 0, communicateur());
  std::string r = texte;
  // The length travels first so that each receiver can give its string the right size; the second
  // broadcast writes straight into that storage.
  r.resize(n);
  MPI_Bcast(r.data(), n, MPI_CHAR, 0, communicateur());
  return r;
}

// A plain value set of M positions, for the extended extraction.
class JeuEssai : public SimplexChampDefaut
{
public:
  // Calls initialise directly instead of going through a factory, so a test can choose any number
  // of positions, such as one for the element plus one per face.
  JeuEssai(int c, int positions) { initialise(1, c, positions); }
  SimplexChampDefaut* creeSiCle(int, int, int) const override { return nullptr; }
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Etendu; }
  SimplexChampDefaut* valeurAuPoint(Simplex*, const double*) const override { return nullptr; }
};

} // namespace

TEST(ChampsPar, RegistreEtFabriques)
{
  Enregistre e;
  // The registration order is part of what is checked: entry i of the registry must be the i-th
  // name here.
  const char* ordre[] = {"P0_Scalaire_Par",    "P1_Scalaire_Par",    "P0C_Vecteur_Par",     "P0_Vecteur_Par",
                         "P1_Vecteur_Par",     "P0C_Tenseur_Par",    "P0_Tenseur_Par",      "P1_Tenseur_Par",
                         "P0C_Tenseur_Sym_Par", "P0_Tenseur_Sym_Par", "P1_Tenseur_Sym_Par", "P0C_Scalaire_Par"};
  const TableauPrototypes<VChamp>& table = registreChamp_Par();
  ASSERT_EQ(table.nombre(), 12);
  EXPECT_EQ(table.place(), 20); // the eleventh registration grew the table
  for (int i = 0; i < 12; ++i) EXPECT_STREQ(table[i]->getType(), ordre[i]) << i;

  auto p = partie(casMaillages()[0], false);
  // Type names must match exactly. The absent suffix, the lower case, the trailing blank and the
  // empty name must each give a null pointer, not the nearest class.
  for (const char* faux : {"P1_Scalaire", "p1_scalaire_par", "P1_Scalaire_Par ", ""})
    EXPECT_EQ(creeChamp_ParVide(p->partitionnement.get(), faux, "x", 0, 0), nullptr) << faux;
  std::unique_ptr<Champ_Par> norme(creeChamp_ParVide(p->partitionnement.get(), "P1_Scalaire_Par", "Norme", 0, 1));
  ASSERT_NE(norme, nullptr);
  EXPECT_STREQ(norme->getType(), "P1_Scalaire_Par");
  EXPECT_STREQ(norme->donneNom(), "Norme");
  EXPECT_EQ(norme->getSurfacique(), 1);
  // A scalar has one value per entity, so running to getNbTotal() covers own values, ghosts and
  // the unused slot 0: a new field is zero throughout.
  for (int k = 0; k < norme->getNbTotal(); ++k) EXPECT_EQ(norme->getValeurIndice(k), 0.0);
}

// Sizing of the twelve classes with a requested count of 0 and of 9, in two
// and three dimensions.
TEST(ChampsPar, DimensionnementDesDouzeClasses)
{
  Enregistre e;
  struct Cas
  {
    const char* type;
    int c2[2]; // components in 2D for requested 0 and 9
    int c3[2]; // in 3D
  };
  // The rules behind the numbers: scalars ignore the request; vectors and full tensors take it, or
  // d and d*d when it is 0; symmetric tensors on elements or nodes stay at d(d+1)/2, which is 3 in
  // 2D and 6 in 3D. Only the constant symmetric tensor accepts the 9.
  const Cas table[] = {{"P0_Scalaire_Par", {1, 1}, {1, 1}},     {"P1_Scalaire_Par", {1, 1}, {1, 1}},
                       {"P0C_Scalaire_Par", {1, 1}, {1, 1}},    {"P0_Vecteur_Par", {2, 9}, {3, 9}},
                       {"P1_Vecteur_Par", {2, 9}, {3, 9}},      {"P0C_Vecteur_Par", {2, 9}, {3, 9}},
                       {"P0_Tenseur_Par", {4, 9}, {9, 9}},      {"P1_Tenseur_Par", {4, 9}, {9, 9}},
                       {"P0C_Tenseur_Par", {4, 9}, {9, 9}},     {"P0_Tenseur_Sym_Par", {3, 3}, {6, 6}},
                       {"P1_Tenseur_Sym_Par", {3, 3}, {6, 6}},  {"P0C_Tenseur_Sym_Par", {3, 9}, {6, 9}}};
  const auto casM = casMaillages();
  // One plane and one solid mesh, enough to go through both columns of the table.
  for (const CasMaillage* c : {&casM[0], &casM[2]}) {
    auto p = partie(*c, true);
    const MaillageT& m = p->maillage();
    const int d = m.donneDimension();
    for (const Cas& k : table)
      for (int r = 0; r < 2; ++r) {
        std::unique_ptr<Champ_Par> f(creeChamp_ParVide(p->partitionnement.get(), k.type, "F", r ? 9 : 0, 0));
        ASSERT_NE(f, nullptr) << k.type;
        const std::string quoi = std::string(k.type) + " " + c->nom + " demande " + std::to_string(r ? 9 : 0);
        EXPECT_EQ(f->getNbComposantes(), d == 2 ? k.c2[r] : k.c3[r]) << quoi;
        // These starting values are those of a constant field: one entity, no ghost, numbering
        // from 0. The branches below replace them for element and node fields.
        int n = 1, g = 0, f0 = 0;
        if (f->getSupport() == SupportP0) {
          // Counts the appended face rows as well as the volume elements, which is why it can
          // exceed nbElementsLocaux().
          n = m.donneNbEntites(ELEMENTS);
          g = m.donneNbElementsExternes();
          EXPECT_EQ(f->getEntite(), 1);
        } else if (f->getSupport() == SupportP1) {
          n = m.donneNbNoeuds();
          g = m.nbNoeudsRecouvrement();
          // Node fields start at 1 and keep an unused slot 0, which adds one to the total. With 10
          // own nodes and 4 ghosts the range is 1 to 11 (end excluded), 14 entities with ghosts
          // and 15 in total.
          f0 = 1;
          EXPECT_EQ(f->getEntite(), 0);
        }
        EXPECT_EQ(f->getIndiceDebut(), f0) << quoi;
        EXPECT_EQ(f->getIndiceFin(), f0 + n) << quoi;
        EXPECT_EQ(f->getNbLocal(), n) << quoi;
        EXPECT_EQ(f->getNbAvecRecouvrement(), n + g) << quoi;
        EXPECT_EQ(f->getNbTotal(), n + g + f0) << quoi;
        // The returned count is the entities filled, own and ghost; slot 0 of a node field is not
        // among them.
        EXPECT_EQ(f->initialise(2.5), n + g) << quoi;
        // Runs over single values, not entities. The first f0 * components values belong to slot 0
        // and must still be 0 after the fill; everything behind them holds 2.5.
        for (long long x = 0; x < static_cast<long long>(f->getNbTotal()) * f->getNbComposantes(); ++x)
          ASSERT_EQ(f->getValeurIndice(x), x < f0 * f->getNbComposantes() ? 0.0 : 2.5) << quoi << " " << x;
      }
  }
}

TEST(ChampsPar, ReglesDesAccesseurs)
{
  Enregistre e;
  auto p = partie(casMaillages()[0], false);
  Partitionnement* pp = p->partitionnement.get();
  std::unique_ptr<Champ_Par> constant(creeChamp_ParVide(pp, "P0C_Vecteur_Par", "C", 3, 0));
  for (int j = 0; j < 3; ++j) *constant->getAdresseValeur(0, j) = 10.0 + j;
  // A constant field ignores the entity number: asking for entity 5 reads the single stored
  // entity, whose component 2 is 12.
  EXPECT_EQ(constant->getValeur(5, 2), 12.0);
  EXPECT_EQ(constant->donneValeurs(7), constant->getValeurs());

  std::unique_ptr<Champ_Par> scalaire(creeChamp_ParVide(pp, "P0_Scalaire_Par", "S", 3, 0));
  EXPECT_EQ(scalaire->getNbComposantes(), 1);
  for (int i = 0; i < scalaire->getNbLocal(); ++i) *scalaire->getAdresseValeur(i, 0) = i;
  // A process may hold too few elements for entity 5 to exist, so the check runs only where it
  // does.
  if (scalaire->getNbLocal() > 5) {
    // A scalar ignores the component number: component 2 of entity 5 is still the one value of
    // entity 5. Indexing by component would have run into the entities that follow.
    EXPECT_EQ(scalaire->getValeur(5, 2), 5.0);
  }

  // An element field with a single element is not a constant.
  std::unique_ptr<Champ_Par> vecteur(creeChamp_ParVide(pp, "P0_Vecteur_Par", "V", 2, 0));
  EXPECT_FALSE(vecteur->estConstant());
  // Components of one entity lie side by side: entity 1, component 1 of a two-component field is
  // at 1 * 2 + 1 = 3.
  EXPECT_EQ(vecteur->getAdresseValeur(1, 1) - vecteur->getValeurs(), 3);

  // Copies keep the own values; ghosts stay 0 until the next ghost update.
  std::unique_ptr<Champ_Par> noeuds(creeChamp_ParVide(pp, "P1_Scalaire_Par", "N", 0, 0));
  // This also sets the ghosts to 4, so a 0 found in the copy's ghosts shows that Copie() did not
  // take them over.
  noeuds->initialise(4.0);
  std::unique_ptr<Champ_Par> copie(noeuds->Copie());
  EXPECT_STREQ(copie->getType(), "P1_Scalaire_Par");
  EXPECT_STREQ(copie->donneNom(), "N");
  for (int k = 1; k < copie->getNbTotal(); ++k) EXPECT_EQ(copie->getValeur(k, 0), k < copie->getIndiceFin() ? 4.0 : 0.0);
}

// Owners' values reach every ghost copy, for node and element fields of one
// and several components.
TEST(ChampsPar, MiseAJourRecouvrement)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c, true);
    const MaillageT& m = p->maillage();
    const int r = rangEssai();
    for (const char* type : {"P1_Scalaire_Par", "P1_Vecteur_Par"}) {
      std::unique_ptr<Champ_Par> f(creeChamp_ParVide(p->partitionnement.get(), type, "T", 0, 0));
      const int nc = f->getNbComposantes();
      // Only own nodes are written. A correct ghost below can therefore come from the exchange
      // alone.
      for (int k = 1; k < f->getIndiceFin(); ++k)
        for (int j = 0; j < nc; ++j) *f->getAdresseValeur(k, j) = valeurNoeud(p->noeudsGlobaux[k], j);
      EXPECT_EQ(f->miseAJourRecouvrement(), 0);
      for (int q = 0; q < m.nbNoeudsRecouvrement(); ++q)
        for (int j = 0; j < nc; ++j)
          ASSERT_EQ(f->getValeur(f->getIndiceFin() + q, j), valeurNoeud(p->recouvrementGlobaux[q], j))
              << c.nom << " " << type << " rang " << r << " fantome " << q;
    }
    // Element fields: each owner writes (1000 * rank + local element); the
    // external copies are named by (element on the owner, owner).
    for (const char* type : {"P0_Scalaire_Par", "P0_Tenseur_Par"}) {
      std::unique_ptr<Champ_Par> f(creeChamp_ParVide(p->partitionnement.get(), type, "E", 0, 0));
      const int nc = f->getNbComposantes();
      // The local loop goes up to getIndiceFin(), so face rows get values too. Ranks stay apart as
      // long as a process has fewer than 1000 rows.
      for (int i = 0; i < f->getIndiceFin(); ++i)
        for (int j = 0; j < nc; ++j) *f->getAdresseValeur(i, j) = 1000.0 * r + i + 0.1 * j;
      f->miseAJourRecouvrement();
      for (int x = 0; x < m.donneNbElementsExternes(); ++x) {
        // Names the copy as its owner knows it, since local element numbers mean nothing on
        // another process. Element 7 of process 2, component 1, must arrive as 2007.1.
        const Paire o = *m.donneElementExterne(x);
        for (int j = 0; j < nc; ++j)
          ASSERT_EQ(f->getValeur(f->getIndiceFin() + x, j), 1000.0 * o.proc + o.numero + 0.1 * j)
              << c.nom << " " << type << " rang " << r << " externe " << x;
      }
    }
  }
}

// Ghost contributions summed onto the owners, and the max / min combination
// of updateMinMax, checked against the processes touching each global node.
TEST(ChampsPar, CombinaisonEtMinMax)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c, false);
    const auto touches = processusDesNoeuds(c);
    const int r = rangEssai();
    Partitionnement* pp = p->partitionnement.get();

    std::unique_ptr<Champ_Par> f(creeChamp_ParVide(pp, "P1_Vecteur_Par", "A", 2, 0));
    f->initialise(1.0); // every copy, own or ghost, contributes 1
    // Each ghost copy is added to its owner's value, so an own node ends with the number of
    // processes that hold it: touched by three processes, it gets 1 + 1 + 1 = 3.
    f->combineRecouvrement(nuv::Ajoute<double>());
    // The combination is checked on ghosts too, so the owners' sums are sent back out before the
    // comparison.
    f->miseAJourRecouvrement();
    for (int k = 1; k < f->getNbTotal(); ++k) {
      const int g = k < f->getIndiceFin() ? p->noeudsGlobaux[k] : p->recouvrementGlobaux[k - f->getIndiceFin()];
      for (int j = 0; j < 2; ++j)
        ASSERT_EQ(f->getValeur(k, j), static_cast<double>(touches[g].size())) << c.nom << " rang " << r << " " << k;
    }

    std::unique_ptr<Champ_Par> s(creeChamp_ParVide(pp, "P1_Scalaire_Par", "M", 0, 0));
    for (const char* op : {"max", "min"}) {
      // Each process writes its rank plus one, so the result tells which process won.
      s->initialise(r + 1.0);
      EXPECT_EQ(s->updateMinMax(op), 1);
      // No ghost update is called in between: updateMinMax must itself leave the ghosts equal to
      // their owners.
      for (int k = 1; k < s->getNbTotal(); ++k) {
        const int g = k < s->getIndiceFin() ? p->noeudsGlobaux[k] : p->recouvrementGlobaux[k - s->getIndiceFin()];
        // The second letter separates "max" from "min". For a node touched by processes 0 and 2
        // the expected values are 1 + 2 = 3 and 1 + 0 = 1.
        const double attendu = 1.0 + (op[1] == 'a' ? *touches[g].rbegin() : *touches[g].begin());
        ASSERT_EQ(s->getValeur(k, 0), attendu) << c.nom << " " << op << " rang " << r << " " << k;
      }
    }
    s->initialise(7.0);
    testing::internal::CaptureStdout();
    // An unknown operation, the capitalised "Max" included, returns 0 and prints one message per
    // call. Output is captured on every process, so each one must print both.
    EXPECT_EQ(s->updateMinMax(""), 0);
    EXPECT_EQ(s->updateMinMax("Max"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Erreur dans updateMinMax!!!\nErreur dans updateMinMax!!!\n");
  }
}

// Written on the master in the whole mesh's numbering, then read back by
// every process: the same values on every entity, for every class.
TEST(ChampsPar, TexteMotCleAllerRetour)
{
  Enregistre e;
  const auto casM = casMaillages();
  auto p = partie(casM[2], true);
  Partitionnement* pp = p->partitionnement.get();
  for (int i = 0; i < 12; ++i) {
    const char* type = registreChamp_Par()[i]->getType();
    std::unique_ptr<Champ_Par> f(creeChamp_ParVide(pp, type, "Champ", 0, 0));
    const int nc = f->getNbComposantes();
    // A constant field gets the same value on every process, as it has one entity shared by all.
    // The others get values that differ by entity, with thirds and sevenths that have no finite
    // decimal form and so put the text precision to the test.
    for (int k = f->getIndiceDebut(); k < f->getIndiceFin(); ++k)
      for (int j = 0; j < nc; ++j) {
        // Distinct by entity: global node number or (rank, element).
        const double x = f->getSupport() == SupportP1 ? valeurNoeud(p->noeudsGlobaux[k], j)
                                                      : 1000.0 * rangEssai() + k + 0.1 * j + 1.0 / 3.0;
        *f->getAdresseValeur(k, j) = f->estConstant() ? 1.0 / 7.0 + j : x;
      }
    std::ostringstream sortie;
    // Seventeen significant digits are enough for any double to come back unchanged from text;
    // fewer would break the strict comparison below.
    sortie.precision(17);
    // Every process must take part in the writing, though only the master's stream receives text.
    f->ecrireKwd(sortie);
    const std::string texte = texteDuMaitre(sortie.str());
    if (rangEssai() != 0) {
      EXPECT_EQ(sortie.str(), "") << type;
    }
    ASSERT_EQ(texte.rfind(std::string("{ Type= ") + type + " }\n{ Nom= Champ }\n{ Data= ", 0), 0u) << texte;

    std::unique_ptr<Champ_Par> g(creeChamp_ParVide(pp, type, "Champ", nc, 0));
    // The 6 is the length of "Data= ", so the stream starts at the first item of the data, after
    // the type and the name.
    std::istringstream entree(texte.substr(texte.find("Data= ") + 6));
    entree >> *g;
    for (int k = f->getIndiceDebut(); k < f->getIndiceFin(); ++k)
      for (int j = 0; j < nc; ++j) ASSERT_EQ(g->getValeur(k, j), f->getValeur(k, j)) << type << " " << k << " " << j;
    // The read ends with a ghost update.
    if (!f->estConstant()) {
      // f has had no ghost update yet, while g was refreshed by its reading. Updating f here gives
      // the reference for g's ghosts.
      f->miseAJourRecouvrement();
      for (int k = f->getIndiceFin(); k < f->getNbTotal(); ++k)
        for (int j = 0; j < nc; ++j) ASSERT_EQ(g->getValeur(k, j), f->getValeur(k, j)) << type << " fantome " << k;
    }
  }
}

// Fields created from keyword blocks: the three construction forms, the
// default name, the uniform form and the external storage.
TEST(ChampsPar, CreationDepuisBlocs)
{
  Enregistre e;
  DossierTemporaire dossier;
  const std::string fichier = dossier / "champs.kwd";
  {
    std::ofstream f(fichier);
    // The blocks vary on purpose: a name left out, a count of 0, a uniform value, external
    // storage, an unknown type, and a constant whose data give their own component count.
    f << "{ Vitesse= { Type= P1_Vecteur_Par } { Data= ValeurItem 2 1.5 -2 } }\n"
      << "{ Zero= { Type= P1_Vecteur_Par } { Nom= V0 } { Data= 0 0 } }\n"
      << "{ Temp= { Type= P0_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 20 } }\n"
      << "{ Ext= { Type= P0_Scalaire_Par } { Champ_Externe= 1 } { Champ_Surfacique= 1 } { Data= ValeurItem 1 9 } }\n"
      << "{ Faux= { Type= P1_Scalaire } }\n"
      << "{ K= { Type= P0C_Tenseur_Sym_Par } { Data= 1 2 4.5 6.5 } }\n";
  }
  // Every process reads its own copy of the text, like a data file.
  ManagerDeFichier donnees(fichier);
  auto p = partie(casMaillages()[2], true);
  Partitionnement* pp = p->partitionnement.get();
  const int d = p->maillage().donneDimension();

  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Vitesse"));
  // This form does everything in one call: it creates the field, attaches it to the partitioning,
  // sizes it and reads its data.
  std::unique_ptr<Champ_Par> v(creeChamp_Par(pp, *bloc));
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->donneNom(), "Vitesse");
  // The count comes from the data, 2, and not from the dimension of this solid mesh. Without a Nom
  // key the field takes the name of its block.
  EXPECT_EQ(v->getNbComposantes(), 2);
  for (int k = 1; k < v->getNbTotal(); ++k) {
    ASSERT_EQ(v->getValeur(k, 0), 1.5);
    ASSERT_EQ(v->getValeur(k, 1), -2.0);
  }

  bloc.reset(donnees.creeManagerCle("Zero"));
  // Created from the block alone, the field knows its type and name but has no mesh. It must be
  // attached before dimensionne(), which takes its sizes from the partitioning.
  std::unique_ptr<Champ_Par> v0(creeChamp_ParSeul(*bloc));
  EXPECT_STREQ(v0->donneNom(), "V0");
  v0->setPartitionnement(pp);
  v0->dimensionne();
  EXPECT_EQ(v0->getNbComposantes(), d); // a count of 0 means the dimension

  bloc.reset(donnees.creeManagerCle("Temp"));
  std::unique_ptr<Champ_Par> t(creeChamp_ParSeul(*bloc));
  ASSERT_NE(t, nullptr);
  // Before sizing there is no entity and no storage, so the values pointer is null.
  EXPECT_EQ(t->getNbTotal(), 0);
  EXPECT_EQ(t->getValeurs(), nullptr);
  t->setPartitionnement(pp);
  t->dimensionne();
  // The reader wants the address of a pointer; this bare one lends it the field while t remains
  // the owner.
  Champ_Par* brut = t.get();
  lireChampCleFormatee(donnees, &brut, "Temp.Data");
  for (int k = 0; k < t->getNbTotal(); ++k) ASSERT_EQ(t->getValeur(k, 0), 20.0);
  lireChampCleFormatee(donnees, &brut, "Temp.Absente[%d]", 3); // a missing key reads nothing

  // External storage: the registered array, never freed nor read into.
  std::vector<double> externe(1000, -1.0);
  // Registered in lower case for a block called Ext: the external registry compares names in upper
  // case.
  enregistreChampExterne("ext", externe.data());
  bloc.reset(donnees.creeManagerCle("Ext"));
  {
    // The field lives in an inner scope, so it is destroyed before the name is withdrawn and
    // before the vector that owns the values.
    std::unique_ptr<Champ_Par> x(creeChamp_ParSeul(*bloc));
    EXPECT_EQ(x->getModeStockage(), 2);
    EXPECT_EQ(x->getSurfacique(), 1);
    x->setPartitionnement(pp);
    x->dimensionne();
    EXPECT_EQ(x->getValeurs(), externe.data());
    Champ_Par* bx = x.get();
    // The block's data would put 9 everywhere. The array must keep its -1, because an external
    // field leaves its values to whoever registered them.
    lireChampCleFormatee(donnees, &bx, "Ext.Data");
    EXPECT_EQ(externe[0], -1.0);
  }
  retireChampExterne("EXT");

  bloc.reset(donnees.creeManagerCle("K"));
  std::unique_ptr<Champ_Par> k(creeChamp_Par(pp, *bloc));
  // The data state 1 entity of 2 components, and that count wins over the 6 a symmetric tensor
  // takes by default in 3D.
  EXPECT_EQ(k->getNbComposantes(), 2);
  EXPECT_EQ(k->getValeur(0, 0), 4.5);
  EXPECT_EQ(k->getValeur(0, 1), 6.5);

  bloc.reset(donnees.creeManagerCle("Faux"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(creeChamp_ParSeul(*bloc), nullptr);
  EXPECT_EQ(creeChamp_Par(pp, *bloc), nullptr);
  const std::string message = "\n\nErreur : le champ de type P1_Scalaire n'a pas pu etre cree!!!\n\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), message + message);
  // Holds every process here until all have arrived, before any of them destroys its
  // DossierTemporaire.
  MPI_Barrier(communicateur());
}

// Element-local values: the node form reads own and ghost vertices, the
// extended form the face neighbours (external ones after a ghost update, 0
// across the boundary), and the prolongation fills the appended faces.
TEST(ChampsPar, FormesElementairesEtProlongement)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c, true);
    const MaillageT& m = p->maillage();
    Partitionnement* pp = p->partitionnement.get();
    const int s = m.donneNbSommets(), r = rangEssai();

    std::unique_ptr<Champ_Par> n(creeChamp_ParVide(pp, "P1_Scalaire_Par", "N", 0, 0));
    for (int k = 1; k < n->getIndiceFin(); ++k) *n->getAdresseValeur(k, 0) = valeurNoeud(p->noeudsGlobaux[k], 0);
    // An element may have ghost vertices, which hold their owners' values only after this update.
    n->miseAJourRecouvrement();
    std::unique_ptr<SimplexChampDefaut> jeu;
    for (int el = 0; el < m.nbElementsLocaux(); ++el) {
      // The set is released before the call and taken back from the result. The first call passes
      // null and receives a new set; later ones reuse it. Without the release, getting the same
      // pointer back would make reset() delete the set still in use.
      jeu.reset(n->extraitSimplexChamp(el, jeu.release()));
      for (int k = 0; k < s; ++k) {
        const Paire v = m.connectivite()[el * s + k];
        const int local = m.numeroLocalNoeud(v.numero, v.proc);
        // Local numbers count own nodes first, then ghosts, both from 1. With 10 own nodes, local
        // 12 is ghost position 12 - 10 - 1 = 1.
        const int g = local <= m.donneNbNoeuds() ? p->noeudsGlobaux[local]
                                                  : p->recouvrementGlobaux[local - m.donneNbNoeuds() - 1];
        ASSERT_EQ(jeu->getValeursNoeud(k)[0], valeurNoeud(g, 0)) << c.nom << " element " << el;
      }
    }

    std::unique_ptr<Champ_Par> f(creeChamp_ParVide(pp, "P0_Scalaire_Par", "E", 0, 0));
    // The added 1 keeps every value away from 0, which stands below for a side without neighbour.
    for (int i = 0; i < m.nbElementsLocaux(); ++i) *f->getAdresseValeur(i, 0) = 1000.0 * r + i + 1;
    EXPECT_EQ(f->Prolonge(), m.donneNbEntites(ELEMENTS));
    // Comes after Prolonge() and before the extended extraction, which reads the external
    // neighbours from the ghosts.
    f->miseAJourRecouvrement();
    // Face rows follow the volume elements. Each must carry the value of the element its last
    // neighbour entry points to.
    for (int i = m.nbElementsLocaux(); i < m.donneNbEntites(ELEMENTS); ++i)
      ASSERT_EQ(f->getValeur(i, 0), f->getValeur(m.donneVoisin(i, s - 1), 0)) << c.nom << " face " << i;
    // Position 0 holds the element's own value and position k + 1 that of the neighbour across
    // face k, hence s + 1 positions.
    JeuEssai etendu(1, s + 1);
    std::unique_ptr<Champ_Par> constant(creeChamp_ParVide(pp, "P0C_Scalaire_Par", "C", 0, 0));
    *constant->getValeurs() = 3.5;
    JeuEssai etenduC(1, s + 1);
    for (int i = 0; i < m.nbElementsLocaux(); ++i) {
      f->extraitSimplexChampEtendu(i, &etendu);
      constant->extraitSimplexChampEtendu(i, &etenduC);
      ASSERT_EQ(etendu.getValeursNoeud(0)[0], 1000.0 * r + i + 1);
      for (int k = 0; k < s; ++k) {
        const PairOO<int, int> v = m.donneVoisinPaire(i, k);
        // Across the boundary: the appended face row (prolonged value) when
        // faces are appended, else nothing (0).
        const double attendu = v.numero < 0       ? 0.0
                               : v.proc == r      ? f->getValeur(v.numero, 0)
                                                  : 1000.0 * v.proc + v.numero + 1;
        ASSERT_EQ(etendu.getValeursNoeud(k + 1)[0], attendu) << c.nom << " element " << i << " face " << k;
        // Even a constant field gives 0 where there is no neighbour, although its value is the
        // same everywhere.
        ASSERT_EQ(etenduC.getValeursNoeud(k + 1)[0], v.numero < 0 ? 0.0 : 3.5);
      }
    }

    // add_SimplexChamp of a scalar: the value on the first m components.
    JeuEssai somme(3, s);
    // The call below adds to what the set holds, so the set has to start from zero.
    for (int k = 0; k < s; ++k)
      for (int j = 0; j < 3; ++j) somme.getValeursNoeud(k)[j] = 0.0;
    // Element 0 exists only on a process that received elements.
    if (m.nbElementsLocaux() > 0) {
      // With 2 components asked out of 3, the scalar goes into components 0 and 1 and component 2
      // keeps its 0. The set passed in is also the one returned.
      EXPECT_EQ(f->add_SimplexChamp(0, 2, &somme), &somme);
      for (int k = 0; k < s; ++k) {
        EXPECT_EQ(somme.getValeursNoeud(k)[0], 1000.0 * r + 1);
        EXPECT_EQ(somme.getValeursNoeud(k)[2], 0.0);
      }
    }
  }
}

// An element loop reads node fields, coordinates and conditions through the
// element's local vertex numbers (numerosLocaux's, taken from 0 as a
// system's rows are): the same values as the reads by element number, own
// vertices and ghosts alike; a number outside the tables leaves the set
// untouched and says so.
TEST(ChampsPar, LectureParNumerosLocaux)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c, false);
    MaillageT& m = p->maillage();
    Partitionnement* pp = p->partitionnement.get();
    const int s = m.donneNbSommets();

    std::unique_ptr<Champ_Par> scalaire(creeChamp_ParVide(pp, "P1_Scalaire_Par", "N", 0, 0));
    std::unique_ptr<Champ_Par> vecteur(creeChamp_ParVide(pp, "P1_Vecteur_Par", "V", 0, 0));
    for (Champ_Par* f : {scalaire.get(), vecteur.get()}) {
      for (int k = 1; k < f->getIndiceFin(); ++k)
        for (int j = 0; j < f->getNbComposantes(); ++j)
          *f->getAdresseValeur(k, j) = valeurNoeud(p->noeudsGlobaux[k], j);
      f->miseAJourRecouvrement();
    }
    std::unique_ptr<Champ_Par> elements(creeChamp_ParVide(pp, "P0_Scalaire_Par", "E", 0, 0));
    ChampCL_Par conditions(pp, 0);
    std::unique_ptr<TabCL> parElement(conditions.creeValeurCL()), parSommets(conditions.creeValeurCL());
    // Asked once before the element loop: it tells whether reading by vertex numbers suits this
    // mesh, and a null mesh is refused.
    ASSERT_TRUE(conditions.litParSommets(&m)) << c.nom;
    EXPECT_FALSE(conditions.litParSommets(nullptr));

    std::unique_ptr<ListeIndices> numeros(m.creeNumerosLocaux(NOEUDS));
    std::unique_ptr<Simplex> parNumero(m.creeSimplex()), parLocaux(m.creeSimplex());
    // Ghosts without coordinates: only the elements of own vertices are
    // filled; then the ghosts receive theirs.
    ASSERT_EQ(m.donneCoordonneesExternes(), nullptr);
    for (int el = 0; el < m.nbElementsLocaux(); ++el) {
      m.numerosLocaux(NOEUDS, el, numeros.get());
      bool propres = true;
      // Compared while the numbers still count from 1, where own nodes run up to and including
      // donneNbNoeuds(). After the shift on the next line this test would let the first ghost
      // through.
      for (int k = 0; k < s; ++k) propres = propres && (*numeros)[k] <= m.donneNbNoeuds();
      for (int k = 0; k < s; ++k) --(*numeros)[k];
      // The fill succeeds exactly when all vertices are own ones: a single ghost without
      // coordinates is enough for a refusal.
      ASSERT_EQ(m.remplitSimplexLocaux(numeros->donnees(), 1, parLocaux.get()), propres) << c.nom << " element " << el;
    }
    // Comes after the loop above on purpose, as that loop needs the ghosts still without
    // coordinates. From here on each element can be filled.
    m.echangeCoordonneesExternes();
    for (Champ_Par* f : {scalaire.get(), vecteur.get()}) {
      std::unique_ptr<SimplexChampDefaut> attendu(f->creeSimplexChampVide()), lu(f->creeSimplexChampVide());
      ASSERT_TRUE(f->litParSommets(&m, lu.get())) << c.nom << " " << f->donneNom();
      EXPECT_FALSE(f->litParSommets(&m, nullptr));
      // A set made for the other field has another component count, so the reading must be refused
      // before any value is written.
      std::unique_ptr<SimplexChampDefaut> autreForme(
          (f == scalaire.get() ? vecteur.get() : scalaire.get())->creeSimplexChampVide());
      EXPECT_FALSE(f->litParSommets(&m, autreForme.get())) << c.nom << " " << f->donneNom();
      for (int el = 0; el < m.nbElementsLocaux(); ++el) {
        // Fetched again for each element, because the shift to a count from 0 changes the list in
        // place.
        m.numerosLocaux(NOEUDS, el, numeros.get());
        for (int k = 0; k < s; ++k) --(*numeros)[k];
        f->extraitSimplexChamp(el, attendu.get());
        ASSERT_TRUE(f->litSommets(s, numeros->donnees(), 1, lu.get())) << c.nom << " element " << el;
        for (int k = 0; k < s; ++k)
          for (int j = 0; j < f->getNbComposantes(); ++j)
            ASSERT_EQ(lu->getValeursNoeud(k)[j], attendu->getValeursNoeud(k)[j]) << c.nom << " element " << el;
        m.remplitSimplex(el, parNumero.get());
        ASSERT_TRUE(m.remplitSimplexLocaux(numeros->donnees(), 1, parLocaux.get())) << c.nom << " element " << el;
        for (int k = 0; k < s; ++k)
          for (int d = 0; d < m.donneDimension(); ++d)
            ASSERT_EQ(parLocaux->donneNoeud(k)[d], parNumero->donneNoeud(k)[d]) << c.nom << " element " << el;
        conditions.donneValeurCL(el, parElement.get());
        ASSERT_TRUE(conditions.donneValeurCLSommets(s, numeros->donnees(), 1, parSommets.get()));
        for (int k = 0; k < s; ++k) ASSERT_EQ(*parSommets->donneCL(k), *parElement->donneCL(k)) << c.nom;
      }
      // A process without elements has no element 0 to try the wrong numbers on.
      if (m.nbElementsLocaux() == 0) continue;
      // A vertex no table holds: -2 from 0 (a ghost numerosLocaux did not
      // find), or one past the last ghost.
      m.numerosLocaux(NOEUDS, 0, numeros.get());
      for (int k = 0; k < s; ++k) --(*numeros)[k];
      // The three outputs first receive element 0's real values, so that a refused reading which
      // had written something would show in the comparison below.
      f->extraitSimplexChamp(0, lu.get());
      m.remplitSimplex(0, parLocaux.get());
      conditions.donneValeurCL(0, parSommets.get());
      // The second number is the first one past the end: with 10 own nodes and 4 ghosts the
      // field's total is 15, numbers from 0 run to 13, and 14 is refused.
      for (const int faux : {-2, f->getNbTotal() - 1}) {
        // Only the last vertex is made wrong. The vertices before it are valid, so a reader that
        // copied as it checked would be caught with a set partly rewritten.
        const int garde = (*numeros)[s - 1];
        (*numeros)[s - 1] = faux;
        EXPECT_FALSE(f->litSommets(s, numeros->donnees(), 1, lu.get())) << c.nom << " " << faux;
        // Coordinates have no unused slot 0, so their limit is own nodes plus ghosts, while the
        // conditions' limit below is tested with the number counted from 1 again.
        const int finCoordonnees = m.donneNbNoeuds() + m.nbNoeudsRecouvrement();
        if (faux < 0 || faux >= finCoordonnees) {
          EXPECT_FALSE(m.remplitSimplexLocaux(numeros->donnees(), 1, parLocaux.get())) << c.nom << " " << faux;
        }
        if (faux < 0 || faux + 1 >= conditions.getNbTotal()) {
          EXPECT_FALSE(conditions.donneValeurCLSommets(s, numeros->donnees(), 1, parSommets.get())) << c.nom;
        }
        (*numeros)[s - 1] = garde;
      }
      m.remplitSimplex(0, parNumero.get());
      f->extraitSimplexChamp(0, attendu.get());
      conditions.donneValeurCL(0, parElement.get());
      for (int k = 0; k < s; ++k) {
        for (int j = 0; j < f->getNbComposantes(); ++j)
          EXPECT_EQ(lu->getValeursNoeud(k)[j], attendu->getValeursNoeud(k)[j]) << c.nom << " unchanged values";
        for (int d = 0; d < m.donneDimension(); ++d)
          EXPECT_EQ(parLocaux->donneNoeud(k)[d], parNumero->donneNoeud(k)[d]) << c.nom << " unchanged coordinates";
        EXPECT_EQ(*parSommets->donneCL(k), *parElement->donneCL(k)) << c.nom << " unchanged conditions";
      }
    }
    // Element values have no meaning per vertex, so a field on elements refuses this reading even
    // with a set of its own making.
    std::unique_ptr<SimplexChampDefaut> jeuElement(elements->creeSimplexChampVide());
    EXPECT_FALSE(elements->litParSommets(&m, jeuElement.get())) << c.nom << ": an element field";
  }
}

// The master's field holding every entity, gathered into and scattered from.
TEST(ChampsPar, RassembleEtDistribueVersChamp)
{
  Enregistre e;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c, true);
    Partitionnement* pp = p->partitionnement.get();
    std::unique_ptr<Champ_Par> f(creeChamp_ParVide(pp, "P1_Vecteur_Par", "F", 2, 0));
    for (int k = 1; k < f->getIndiceFin(); ++k)
      for (int j = 0; j < 2; ++j) *f->getAdresseValeur(k, j) = valeurNoeud(p->noeudsGlobaux[k], j);
    // On the master a node field of every node (a mesh of nodes only).
    const int total = somme(f->getNbLocal());
    // The target field is full on the master and empty elsewhere, yet every process builds one
    // because the gathering is collective.
    const int n = rangEssai() == 0 ? total : 0;
    const int d = p->maillage().donneDimension();
    // The extra value keeps the vector from being empty where n is 0, so data() has storage behind
    // it.
    std::vector<double> x(static_cast<std::size_t>(n) * d + 1, 0.0);
    auto* tout = new MaillageT(1, rangEssai(), n, d, 0, p->maillage().donneNbSommets(), x.data(), nullptr);
    // Declared before the field g that refers to it, so it is destroyed after g.
    Partitionnement pg(tout->duplique(), tout, 0);
    std::unique_ptr<Champ_Par> g(creeChamp_ParVide(&pg, "P1_Vecteur_Par", "G", 2, 0));

    EXPECT_EQ(pp->rassembleChampVersChamp(f.get(), g.get()), n);
    if (rangEssai() == 0) {
      // The order on the master depends on how the mesh was distributed, so only the contents are
      // compared here, as multisets. The scattering below then shows that each value returns to
      // its own node.
      std::multiset<double> attendus, recus;
      for (int k = 1; k <= c.global.nbNoeuds; ++k)
        for (int j = 0; j < 2; ++j) attendus.insert(valeurNoeud(k, j));
      for (int k = 1; k <= n; ++k)
        for (int j = 0; j < 2; ++j) recus.insert(g->getValeur(k, j));
      EXPECT_EQ(recus, attendus) << c.nom;
    }
    std::unique_ptr<Champ_Par> retour(creeChamp_ParVide(pp, "P1_Vecteur_Par", "R", 2, 0));
    EXPECT_EQ(pp->distribueChampVersChamp(g.get(), retour.get()), 0);
    for (int k = 1; k < f->getIndiceFin(); ++k)
      for (int j = 0; j < 2; ++j) ASSERT_EQ(retour->getValeur(k, j), f->getValeur(k, j)) << c.nom << " " << k;
  }
}

// Gathered into a sequential field on the master and scattered back, in the
// three cases: partitioned, constant, and a sequential partitioning.
TEST(ChampsPar, ConversionsSequentielles)
{
  Enregistre e;
  const bool maitre = rangEssai() == 0;
  for (const CasMaillage& c : casMaillages()) {
    auto p = partie(c, true);
    Partitionnement* pp = p->partitionnement.get();
    std::unique_ptr<Champ_Par> f(creeChamp_ParVide(pp, "P1_Vecteur_Par", "F", 0, 0));
    const int nc = f->getNbComposantes(); // the dimension
    for (int k = 1; k < f->getIndiceFin(); ++k)
      for (int j = 0; j < nc; ++j) *f->getAdresseValeur(k, j) = valeurNoeud(p->noeudsGlobaux[k], j);
    std::unique_ptr<ChampDefaut> s(f->versChampSequentiel());
    // Only the master gets a field; the other processes take part and receive null.
    ASSERT_EQ(s != nullptr, maitre);
    if (maitre) {
      EXPECT_STREQ(s->getType(), "P1_Vecteur_Par");
      EXPECT_STREQ(s->getNom(), "F");
      EXPECT_EQ(s->getNbEntites(), c.global.nbNoeuds);
      EXPECT_EQ(s->getPremierIndice(), 1);
      std::multiset<double> attendus, recus;
      for (int k = 1; k <= c.global.nbNoeuds; ++k)
        for (int j = 0; j < nc; ++j) {
          attendus.insert(valeurNoeud(k, j));
          recus.insert(s->getValeursEntite(k)[j]);
        }
      EXPECT_EQ(recus, attendus) << c.nom;
    }
    // Scattered back into a new field of the parallel type: own values as
    // before, ghosts 0 until a ghost update.
    if (maitre) {
      // Here the type is given without "_Par", to check that the scattering finds the parallel
      // class by adding the suffix.
      ChampDefaut seq(s->getNbEntites(), s->getNbEntitesMaillage(), nc, 1, "F", 0, "P1_Vecteur");
      std::copy(s->getTableauValeurs(), s->getTableauValeurs() + s->getNbValeurs(), seq.getTableauValeurs());
      // Both branches make this collective call, with the field on the master and null elsewhere.
      // The others learn the type and the name from the master.
      std::unique_ptr<Champ_Par> g(pp->distribueChamp(&seq, nullptr));
      ASSERT_STREQ(g->getType(), "P1_Vecteur_Par");
      EXPECT_STREQ(g->donneNom(), "F");
      for (int k = 1; k < f->getIndiceFin(); ++k) ASSERT_EQ(g->getValeur(k, 1), f->getValeur(k, 1));
    } else {
      std::unique_ptr<Champ_Par> g(pp->distribueChamp(nullptr, nullptr));
      ASSERT_STREQ(g->getType(), "P1_Vecteur_Par");
      for (int k = 1; k < f->getIndiceFin(); ++k) ASSERT_EQ(g->getValeur(k, 1), f->getValeur(k, 1));
    }
    // The parallel type of a sequential type T is T_Par: the gathered copy
    // carries the parallel name, so no class answers a second "_Par".
    std::unique_ptr<Champ_Par> h(creeChamp_ParVide(pp, "P1_Vecteur_Par", "H", 0, 0));
    // The -1 marks what the conversion leaves alone: own values must be replaced, ghosts must
    // still be -1 until an update.
    h->initialise(-1.0);
    h->depuisChampSequentiel(s.get());
    for (int k = 1; k < f->getNbTotal(); ++k)
      for (int j = 0; j < nc; ++j)
        ASSERT_EQ(h->getValeur(k, j), k < f->getIndiceFin() ? f->getValeur(k, j) : -1.0) << c.nom << " " << k;
  }

  // Constant fields: one entity on the master; the master's value everywhere.
  auto p = partie(casMaillages()[0], false);
  std::unique_ptr<Champ_Par> k(creeChamp_ParVide(p->partitionnement.get(), "P0C_Vecteur_Par", "K", 3, 0));
  for (int j = 0; j < 3; ++j) *k->getAdresseValeur(0, j) = 1.0 + j;
  std::unique_ptr<ChampDefaut> ks(k->versChampSequentiel());
  ASSERT_EQ(ks != nullptr, maitre);
  if (maitre) {
    EXPECT_EQ(ks->getNbEntites(), 1);
    EXPECT_EQ(ks->getValeur(2), 3.0);
  }
  std::unique_ptr<Champ_Par> ps(creeChamp_ParVide(p->partitionnement.get(), "P0C_Scalaire_Par", "S", 0, 0));
  ChampDefaut sept(1, 1, 1, 0, "S", 1, "P0C_Scalaire_Par");
  *sept.getAdresseValeur(0) = 7.5;
  // Only the master passes a field, so the 7.5 found on the other processes can only have come
  // from it.
  ps->depuisChampSequentiel(maitre ? &sept : nullptr);
  EXPECT_EQ(ps->getValeur(0, 0), 7.5);
}

// Every process holds the whole mesh: the conversions exchange no values.
TEST(ChampsPar, ConversionsPartitionnementSequentiel)
{
  Enregistre e;
  DossierTemporaire dossier;
  {
    std::ofstream m(dossier / "carre.t");
    // The first line announces 4 nodes, 2 elements, dimension 2 and 3 vertices per element; then
    // come the coordinates and the triangles, whose nodes count from 1.
    m << "4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 4\n";
    std::ofstream d(dossier / "donnees.kwd");
    d << "{ M: " << (dossier / "carre.t") << " }\n";
  }
  ManagerDeFichier donnees(dossier / "donnees.kwd");
  Partitionnement p(donnees, 1);
  ASSERT_EQ(p.estSequentiel(), 1);
  std::unique_ptr<Champ_Par> f(creeChamp_ParVide(&p, "P1_Scalaire_Par", "T", 0, 0));
  // All 4 nodes are local on every process, with no ghosts to share out.
  ASSERT_EQ(f->getNbLocal(), 4);
  for (int k = 1; k <= 4; ++k) *f->getAdresseValeur(k, 0) = 10.0 * k;
  std::unique_ptr<ChampDefaut> s(f->versChampSequentiel());
  // Although each process has all the values, the sequential copy is still made on the master
  // only.
  ASSERT_EQ(s != nullptr, rangEssai() == 0);
  ChampDefaut source(4, 4, 1, 1, "T", 0, "P1_Scalaire_Par");
  // The other processes fill their source with 99, but the last check expects -k on all of them:
  // the master's field is the one that counts.
  for (int k = 1; k <= 4; ++k) *source.getAdresseValeur(k) = rangEssai() == 0 ? -k : 99.0;
  if (s) {
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(s->getValeur(k), 10.0 * k);
  }
  f->depuisChampSequentiel(&source);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(f->getValeur(k, 0), -k) << k;
}
