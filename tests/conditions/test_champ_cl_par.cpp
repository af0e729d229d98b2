// The parallel boundary-condition field at every process count: its table
// layout, the per-element tables, the master's conditions reaching the owners
// (distribue) and the owners' conditions reaching the ghosts (synchronise).
// Every check goes by global number against what the master's array holds,
// so the answer is the same at 1, 2, 3 and 4 processes.
#include <petscsys.h>

#include "ConditionsEssai.h"

#include "commun/ContexteEssai.h"
#include "conditions/CLDefault.h"
#include "conditions/CLDirichlet.h"
#include "conditions/CLThermique.h"
#include "conditions/CLVecteurDirichlet.h"
#include "conditions/CLvitesse.h"
#include "conditions/ChampCL_Par.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "utilitaires/Drapeaux.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

void enregistre()
{
  modeVerbeux = false;
  enregistreExemplaires();
  enregistreConditionsEssai();
}

// One test mesh: the partitioning (concatenated numbering, tables built) and
// the global number of every own and ghost node.
struct Partie
{
  std::unique_ptr<Partitionnement> partitionnement;
  std::vector<int> globalNoeud;     // own node k (1..n) -> global node
  std::vector<int> globalFantome;   // ghost g -> global node
  int nbNoeudsGlobal = 0;
  int nbElementsGlobal = 0;
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
};

std::unique_ptr<Partie> partie(const MaillageGenere& global, const std::vector<int>& procs)
{
  auto r = std::make_unique<Partie>();
  PartieEssai p = partieDe(global, procs, rangEssai());
  MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->partitionnement->setNumerotationConcatenee(1);
  EXPECT_EQ(r->partitionnement->metAJourTables(), 0);
  // Concatenated numbering: the own nodes of process 0 first, then 1...
  const int P = nbProcsEssai();
  std::vector<int> nombres(P);
  const int n = m->donneNbNoeuds();
  MPI_Allgather(&n, 1, MPI_INT, nombres.data(), 1, MPI_INT, communicateur());
  std::vector<int> avant(P + 1, 0);
  for (int q = 0; q < P; ++q) avant[q + 1] = avant[q] + nombres[q];
  r->nbNoeudsGlobal = avant[P];
  r->globalNoeud.assign(n + 1, 0);
  for (int k = 1; k <= n; ++k) r->globalNoeud[k] = m->donneOrigineNoeuds()[k].numero;
  for (int g = 0; g < m->nbNoeudsRecouvrement(); ++g) {
    const Paire x = m->noeudsRecouvrement()[g];
    r->globalFantome.push_back(avant[x.proc] + x.numero);
  }
  r->nbElementsGlobal = somme(m->donneNbEntites(ELEMENTS));
  return r;
}

struct Cas
{
  std::string nom;
  MaillageGenere global;
  std::vector<int> procs;
};

std::vector<Cas> cas()
{
  const int P = nbProcsEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
  const MaillageGenere cube = generateur::boiteTetraedres(2, 2, 2, false);
  std::vector<int> tourniquet(cube.nbLignes());
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 4) % P;
  // Every element on the last process: the others hold nothing.
  std::vector<int> dernier(carre.nbLignes(), P - 1);
  return {{"carre en tranches", carre, tranches(carre.nbLignes(), P)},
          {"cube en tourniquet", cube, tourniquet},
          {"carre sur le dernier processus", carre, dernier}};
}

// The master's condition of global entity g: three classes by g mod 3, the
// values telling the entity, a different packed size per class (and per g
// for CLEssai), a null entry standing for the free condition.
ConditionLimite* conditionGlobale(int g)
{
  switch (g % 3) {
  case 0: return new CLEssai(std::vector<double>(1 + g % 4, 10.0 * g + 0.5));
  case 1: return new CLEssaiCode(1000 + g);
  default: return nullptr;
  }
}

// What entity g must hold, as text.
std::string attendu(int g)
{
  std::unique_ptr<ConditionLimite> c(conditionGlobale(g));
  if (!c) c = std::make_unique<CLDefault>();
  std::ostringstream s;
  s << c->getType() << ' ';
  c->affiche(s);
  return s.str();
}

std::string texte(ConditionLimite* c)
{
  std::ostringstream s;
  s << c->getType() << ' ';
  c->affiche(s);
  return s.str();
}

// The master's array over global entities first .. first + n - 1.
std::vector<ConditionLimite*> tableauMaitre(int premier, int n)
{
  std::vector<ConditionLimite*> t(static_cast<std::size_t>(premier + n), nullptr);
  if (rangEssai() == contexteParallele->donneMaitre())
    for (int g = premier; g < premier + n; ++g) t[g] = conditionGlobale(g);
  return t;
}

void libere(std::vector<ConditionLimite*>& t)
{
  for (ConditionLimite* c : t) delete c;
}

} // namespace

TEST(ChampCL_Par, LayoutAndElementTables)
{
  enregistre();
  for (const Cas& c : cas()) {
    auto p = partie(c.global, c.procs);
    const MaillageT& m = p->maillage();
    ChampCL_Par noeuds(p->partitionnement.get(), 0);
    const int n = m.donneNbNoeuds(), g = m.nbNoeudsRecouvrement();
    EXPECT_EQ(noeuds.getNbTotal(), 1 + n + g) << c.nom;
    EXPECT_EQ(noeuds.getIndiceFin(), 1 + n) << c.nom;
    for (int i = 0; i < noeuds.getNbTotal(); ++i)
      EXPECT_STREQ((*noeuds.adresseCL(i))->getType(), "CLDefault") << c.nom << " entree " << i;

    // Each vertex's entry: its own number, or 1 + n + its ghost position.
    std::unique_ptr<TabCL> tab(noeuds.creeValeurCL());
    EXPECT_EQ(tab->donneNombre(), m.donneNbSommets());
    const int s = m.donneNbSommets();
    for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e) {
      EXPECT_EQ(noeuds.donneValeurCL(e, tab.get()), tab.get());
      for (int v = 0; v < s; ++v) {
        const Paire x = m.connectivite()[e * s + v];
        const int entree = x.proc == m.donneRang() ? x.numero : m.numeroLocalNoeud(x.numero, x.proc);
        EXPECT_EQ(*tab->donneCL(v), *noeuds.adresseCL(entree)) << c.nom << " element " << e << " sommet " << v;
      }
    }

    ChampCL_Par elements(p->partitionnement.get(), 1);
    EXPECT_EQ(elements.getNbTotal(), m.donneNbEntites(ELEMENTS) + m.donneNbElementsExternes()) << c.nom;
    std::unique_ptr<TabCL> un(elements.creeValeurCL());
    EXPECT_EQ(un->donneNombre(), 1);
    for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e) {
      elements.donneValeurCL(e, un.get());
      EXPECT_EQ(*un->donneCL(0), *elements.adresseCL(e)) << c.nom << " element " << e;
    }
    EXPECT_EQ(elements.synchronise(), 0);

    // A second alloue releases the old objects and starts again from the
    // free condition.
    delete *noeuds.adresseCL(1 < noeuds.getNbTotal() ? 1 : 0);
    *noeuds.adresseCL(1 < noeuds.getNbTotal() ? 1 : 0) = new CLEssaiCode(3);
    EXPECT_EQ(noeuds.alloue(), 1 + n + g);
    for (int i = 0; i < noeuds.getNbTotal(); ++i) EXPECT_STREQ((*noeuds.adresseCL(i))->getType(), "CLDefault");

    ChampCL_Par inconnu(p->partitionnement.get(), 5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(inconnu.creeValeurCL(), nullptr);
    EXPECT_EQ(inconnu.donneValeurCL(0, tab.get()), tab.get());
    EXPECT_EQ(inconnu.rassembler(static_cast<ConditionLimite**>(nullptr)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " e ou n \n e ou n \n a faire (fonction rassembler dans ChampCL_Par)\n");
  }
}

TEST(ChampCL_Par, NodeConditionsReachOwnersThenGhosts)
{
  enregistre();
  for (const Cas& c : cas()) {
    auto p = partie(c.global, c.procs);
    const MaillageT& m = p->maillage();
    ChampCL_Par champ(p->partitionnement.get(), 0);
    // Ghosts start with conditions of their own, which synchronise replaces.
    for (int g = 0; g < m.nbNoeudsRecouvrement(); ++g) {
      ConditionLimite** x = champ.adresseCL(champ.getIndiceFin() + g);
      delete *x;
      *x = new CLEssai({-1.0, -2.0, -3.0});
    }
    std::vector<ConditionLimite*> maitre = tableauMaitre(1, p->nbNoeudsGlobal);
    std::vector<std::string> avant;
    for (ConditionLimite* x : maitre)
      if (x) avant.push_back(texte(x));
    EXPECT_EQ(champ.distribue(maitre.data()), 0);
    std::vector<std::string> apres;
    for (ConditionLimite* x : maitre)
      if (x) apres.push_back(texte(x));
    EXPECT_EQ(avant, apres) << "the master's array is left as it was";
    EXPECT_EQ(champ.getIndiceDebut(), 1);

    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      ConditionLimite* x = *champ.adresseCL(k);
      EXPECT_EQ(texte(x), attendu(p->globalNoeud[k])) << c.nom << " noeud " << k;
      for (ConditionLimite* y : maitre) EXPECT_NE(x, y) << "a copy, not the master's object";
    }
    EXPECT_EQ(champ.synchronise(), 0);
    for (int g = 0; g < m.nbNoeudsRecouvrement(); ++g)
      EXPECT_EQ(texte(*champ.adresseCL(champ.getIndiceFin() + g)), attendu(p->globalFantome[g]))
          << c.nom << " fantome " << g;
    // A second synchronisation changes nothing.
    EXPECT_EQ(champ.synchronise(), 0);
    for (int g = 0; g < m.nbNoeudsRecouvrement(); ++g)
      EXPECT_EQ(texte(*champ.adresseCL(champ.getIndiceFin() + g)), attendu(p->globalFantome[g]));
    libere(maitre);
  }
}

TEST(ChampCL_Par, ElementConditionsReachTheirOwners)
{
  enregistre();
  for (const Cas& c : cas()) {
    auto p = partie(c.global, c.procs);
    const MaillageT& m = p->maillage();
    ChampCL_Par champ(p->partitionnement.get(), 1);
    std::vector<ConditionLimite*> maitre = tableauMaitre(0, p->nbElementsGlobal);
    EXPECT_EQ(champ.distribue(maitre.data()), 0);
    for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e)
      EXPECT_EQ(texte(*champ.adresseCL(e)), attendu(m.donneOrigineElements()[e].numero)) << c.nom << " " << e;
    // External elements keep the free condition.
    for (int x = champ.getIndiceFin(); x < champ.getNbTotal(); ++x)
      EXPECT_STREQ((*champ.adresseCL(x))->getType(), "CLDefault");
    libere(maitre);
  }
}

// The stamps a reader trusts in place of the entries: every operation that
// may change an entry gives the entry's part (own entries, or ghosts and
// external elements) a stamp it never had, reading moves none, and a new
// field never shares a stamp with an old one. remetLibre then leaves what a
// new field on the mesh holds.
TEST(ChampCL_Par, EveryWriteGivesItsPartANewStamp)
{
  enregistre();
  struct Ecriture {
    const char* nom;
    int support;
    std::function<void(ChampCL_Par&)> fait;
    bool propres, externes; // the parts that may have changed
  };
  std::vector<ConditionLimite*> maitreNoeuds, maitreElements;
  const auto ecrit = [](ChampCL_Par& champ, int i) {
    if (i < 0 || i >= champ.getNbTotal()) return;
    delete *champ.adresseCL(i);
    *champ.adresseCL(i) = new CLEssaiCode(7);
  };
  const Ecriture ecritures[] = {
      {"adresseCL propre", 0, [&](ChampCL_Par& c) { ecrit(c, c.getIndiceFin() - 1); }, true, false},
      {"adresseCL fantome", 0, [&](ChampCL_Par& c) { ecrit(c, c.getIndiceFin()); }, false, true},
      {"adresseCL element externe", 1, [&](ChampCL_Par& c) { ecrit(c, c.getIndiceFin()); }, false, true},
      {"distribue", 0, [&](ChampCL_Par& c) { c.distribue(maitreNoeuds.data()); }, true, false},
      {"distribue elements", 1, [&](ChampCL_Par& c) { c.distribue(maitreElements.data()); }, true, false},
      {"synchronise", 0, [](ChampCL_Par& c) { c.synchronise(); }, false, true},
      {"alloue", 0, [](ChampCL_Par& c) { c.alloue(); }, true, true},
      {"libereExternes", 0, [](ChampCL_Par& c) { c.libereExternes(); }, false, true},
  };
  for (const Cas& c : cas()) {
    auto p = partie(c.global, c.procs);
    libere(maitreNoeuds);
    libere(maitreElements);
    maitreNoeuds = tableauMaitre(1, p->nbNoeudsGlobal);
    maitreElements = tableauMaitre(0, p->nbElementsGlobal);
    for (const Ecriture& e : ecritures) {
      const std::string quoi = c.nom + ", " + e.nom;
      auto champ = std::make_unique<ChampCL_Par>(p->partitionnement.get(), e.support);
      // Owners' conditions on the ghosts, so that every write has something
      // to change.
      champ->distribue(e.support == 0 ? maitreNoeuds.data() : maitreElements.data());
      champ->synchronise();
      const std::uint64_t propres = champ->donneEtatPropres(), externes = champ->donneEtatExternes();
      for (int i = 0; i < champ->getNbTotal(); ++i) champ->donneCL(i)->getType();
      std::unique_ptr<TabCL> tab(champ->creeValeurCL());
      if (p->maillage().donneNbEntites(ELEMENTS) > 0) champ->donneValeurCL(0, tab.get());
      EXPECT_EQ(champ->donneEtatPropres(), propres) << quoi << ": lectures";
      EXPECT_EQ(champ->donneEtatExternes(), externes) << quoi << ": lectures";
      // Writes that find something to change on this process.
      const bool aFantomes = champ->getNbTotal() > champ->getIndiceFin();
      const bool aPropres = champ->getIndiceFin() > (e.support == 0 ? 1 : 0);
      e.fait(*champ);
      if (e.propres && aPropres) {
        EXPECT_NE(champ->donneEtatPropres(), propres) << quoi;
      }
      if (e.externes && aFantomes) {
        EXPECT_NE(champ->donneEtatExternes(), externes) << quoi;
      }
      // Back to what a new field holds, then a new field: new stamps.
      champ->remetLibre(p->partitionnement.get());
      ChampCL_Par neuf(p->partitionnement.get(), e.support);
      EXPECT_EQ(champ->getIndiceDebut(), neuf.getIndiceDebut()) << quoi;
      EXPECT_EQ(champ->getIndiceFin(), neuf.getIndiceFin()) << quoi;
      ASSERT_EQ(champ->getNbTotal(), neuf.getNbTotal()) << quoi;
      for (int i = 0; i < champ->getNbTotal(); ++i)
        EXPECT_STREQ(champ->donneCL(i)->getType(), "CLDefault") << quoi << " entree " << i;
      const std::uint64_t anciens[] = {champ->donneEtatPropres(), champ->donneEtatExternes(), propres, externes};
      champ.reset();
      ChampCL_Par suivant(p->partitionnement.get(), e.support);
      for (const std::uint64_t ancien : anciens) {
        EXPECT_NE(suivant.donneEtatPropres(), ancien) << quoi;
        EXPECT_NE(suivant.donneEtatExternes(), ancien) << quoi;
      }
    }
  }
  libere(maitreNoeuds);
  libere(maitreElements);
}

// No array on the master: every process keeps its conditions, the objects
// themselves included.
TEST(ChampCL_Par, NoMasterArrayKeepsEveryCondition)
{
  enregistre();
  const Cas c = cas()[0];
  auto p = partie(c.global, c.procs);
  ChampCL_Par champ(p->partitionnement.get(), 0);
  std::vector<ConditionLimite*> avant;
  for (int i = 0; i < champ.getNbTotal(); ++i) {
    ConditionLimite** x = champ.adresseCL(i);
    delete *x;
    *x = new CLEssaiCode(i);
    avant.push_back(*x);
  }
  // Other processes pass an array of their own: only the master's counts.
  std::vector<ConditionLimite*> local = tableauMaitre(1, 3);
  EXPECT_EQ(champ.distribue(rangEssai() == contexteParallele->donneMaitre() ? nullptr : local.data()), 0);
  for (int i = 0; i < champ.getNbTotal(); ++i) EXPECT_EQ(*champ.adresseCL(i), avant[i]) << i;
  libere(local);
}

// The keyword-block form: the support from its first letter; without "set"
// every entity holds the free condition.
TEST(ChampCL_Par, KeywordBlockWithoutSetGivesFreeConditions)
{
  enregistre();
  const Cas c = cas()[0];
  auto p = partie(c.global, c.procs);
  DossierTemporaire dossier;
  const std::string fichier = dossier / "cl.kwd";
  if (rangEssai() == contexteParallele->donneMaitre())
    std::ofstream(fichier) << "{ CL= { support= elements } }\n";
  std::unique_ptr<ManagerDeFichier> donnees, bloc;
  if (rangEssai() == contexteParallele->donneMaitre()) {
    donnees = std::make_unique<ManagerDeFichier>(fichier);
    bloc.reset(donnees->creeManagerCle("CL"));
  }
  ChampCL_Par champ(p->partitionnement.get(), bloc.get());
  EXPECT_EQ(champ.getSupport(), 1);
  EXPECT_EQ(champ.getIndiceFin(), p->maillage().donneIndiceFin(1));
  for (int i = 0; i < champ.getNbTotal(); ++i) EXPECT_STREQ((*champ.adresseCL(i))->getType(), "CLDefault") << i;
}

namespace {

// The master's condition of global entity g among the system's own classes
// (CLvitesseDDL aside: it has no packed form), with contents telling g.
ConditionLimite* conditionReelle(int g)
{
  switch (g % 7) {
  case 0: {
    const int d = 1 + g % 3;
    std::vector<int> drapeaux(d);
    std::vector<double> valeurs(d), base(static_cast<std::size_t>(d) * d);
    for (int c = 0; c < d; ++c) {
      drapeaux[c] = (g + c) % 3;
      valeurs[c] = 0.5 * g + c;
    }
    for (std::size_t i = 0; i < base.size(); ++i) base[i] = g + 0.25 * static_cast<double>(i);
    return new CLDirichlet(d, drapeaux.data(), valeurs.data(), base.data(), g % 2 == 1);
  }
  case 1: {
    const int drapeaux[2] = {1, g % 2};
    const double valeurs[2] = {1.0 * g, -1.0 * g};
    return new CLVecteurDirichlet(2, drapeaux, valeurs);
  }
  case 2: return new CLThermiqueDirichlet(1.5 * g);
  case 3: {
    auto* c = new CLThermiqueNeummann();
    *c->set_valeurs() = -1.0 * g;
    return c;
  }
  case 4: {
    Vecteur<double> v(static_cast<std::uint32_t>(1 + g % 3));
    for (std::uint32_t i = 0; i < v.taille(); ++i) *v.element(i) = g + 0.125 * i;
    return new CLvitesseImposee(v);
  }
  case 5: {
    const int drapeaux[3] = {g % 2, 1, 0};
    const double valeurs[3] = {2.0 * g, 3.0, 4.0};
    return new CLStokesMini(3, drapeaux, valeurs);
  }
  default: return nullptr;
  }
}

std::string texteReel(ConditionLimite* c)
{
  std::ostringstream s;
  s << c->getType() << ' ' << (c->getBase() == &baseAbsente ? "sans base " : "base ");
  c->affiche(s);
  return s.str();
}

// A null entry of the master's array is a free condition.
std::string attenduReel(int g)
{
  std::unique_ptr<ConditionLimite> c(conditionReelle(g));
  if (!c) c = std::make_unique<CLDefault>();
  return texteReel(c.get());
}

} // namespace

// The system's own classes through both exchanges: the master's conditions
// reach the owners, the owners' reach the ghosts, contents and local bases
// included.
TEST(ChampCL_Par, OwnClassesTravelToOwnersAndGhosts)
{
  enregistre();
  for (const Cas& c : cas()) {
    auto p = partie(c.global, c.procs);
    const MaillageT& m = p->maillage();
    ChampCL_Par champ(p->partitionnement.get(), 0);
    std::vector<ConditionLimite*> maitre(static_cast<std::size_t>(1 + p->nbNoeudsGlobal), nullptr);
    if (rangEssai() == contexteParallele->donneMaitre())
      for (int g = 1; g <= p->nbNoeudsGlobal; ++g) maitre[g] = conditionReelle(g);
    EXPECT_EQ(champ.distribue(maitre.data()), 0);
    EXPECT_EQ(champ.synchronise(), 0);
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      EXPECT_EQ(texteReel(*champ.adresseCL(k)), attenduReel(p->globalNoeud[k])) << c.nom << " noeud " << k;
    for (int g = 0; g < m.nbNoeudsRecouvrement(); ++g)
      EXPECT_EQ(texteReel(*champ.adresseCL(champ.getIndiceFin() + g)), attenduReel(p->globalFantome[g]))
          << c.nom << " fantome " << g;
    libere(maitre);

    ChampCL_Par elements(p->partitionnement.get(), 1);
    std::vector<ConditionLimite*> maitreE(static_cast<std::size_t>(p->nbElementsGlobal), nullptr);
    if (rangEssai() == contexteParallele->donneMaitre())
      for (int e = 0; e < p->nbElementsGlobal; ++e) maitreE[e] = conditionReelle(e);
    EXPECT_EQ(elements.distribue(maitreE.data()), 0);
    for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e)
      EXPECT_EQ(texteReel(*elements.adresseCL(e)), attenduReel(m.donneOrigineElements()[e].numero)) << c.nom << " " << e;
    libere(maitreE);
  }
}
