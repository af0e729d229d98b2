// The linear global solver at every process count: its settings from
// "Data.Solveur", the creation and release of its linear system, and the
// seven element loops checked call by call through a recording system,
// assembler, local solver and face solvers.
//
// The fixture: two triangles (0,0)(1,0)(1,1) and (0,0)(1,1)(0,1) with their
// four boundary faces appended, nine P0 parameter fields, two face solvers
// (kind 0 with two fields, kind 1 with three) after a local solver with four,
// and a fictitious mesh of one triangle. In the step-by-step tests both
// triangles live on process 0 and every other process holds nothing, so
// process 0 sees the same calls at every count while the others only take
// part in the exchanges and the final assembly.
#include <petscsys.h>

#include "EnregistreursEssai.h"
#include "conditions/ConditionsEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "conditions/CLDefault.h"
#include "conditions/ChampCL_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/ListeIndices.h"
#include "utilitaires/Drapeaux.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveursglobaux/SolveurLineaire.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

void enregistre()
{
  static bool fait = false;
  if (fait) return;
  fait = true;
  modeVerbeux = false;
  // Before the start-up sequence: the recording library answers first.
  enregistreSystemeEnregistreur();
  enregistreExemplaires();
  enregistreConditionsEssai();
  journalConditions = &journal;
}

MaillageGenere deuxTriangles()
{
  MaillageGenere g;
  g.nbNoeuds = 4;
  g.dimension = 2;
  g.nbSommets = 3;
  g.coordonnees = {0, 0, 1, 0, 1, 1, 0, 1};
  g.lignes = {1, 2, 3, 1, 3, 4};
  return g;
}

struct Montage
{
  std::unique_ptr<Partitionnement> partitionnement;
  std::unique_ptr<Partitionnement> partitionnementFictif;
  std::vector<std::unique_ptr<Champ_Par>> champs;  // C0 .. C8: 100 (j + 1) + global element
  std::vector<std::unique_ptr<Champ_Par>> fictifs; // C6_a (6000), C6_b (7000)
  std::unique_ptr<ChampCL_Par> conditionsNoeuds;   // CLEssai on global node 1
  std::unique_ptr<ChampCL_Par> conditionsElements; // CLEssai on global element 0
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
  MaillageT* fictif() const { return partitionnementFictif->donneMaillage(); }
  std::vector<Champ_Par*> pointeurs(int n) const
  {
    std::vector<Champ_Par*> v;
    for (int j = 0; j < n; ++j) v.push_back(champs[j].get());
    return v;
  }
};

// procs: the process of each triangle.
std::unique_ptr<Montage> monte(const std::vector<int>& procs)
{
  auto r = std::make_unique<Montage>();
  PartieEssai p = partieDe(deuxTriangles(), procs, rangEssai());
  MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  m->echangeCoordonneesExternes();
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->partitionnement->setNumerotationConcatenee(1);
  EXPECT_EQ(r->partitionnement->metAJourTables(), 0);

  for (int j = 0; j < 9; ++j) {
    r->champs.emplace_back(
        creeChamp_ParVide(r->partitionnement.get(), "P0_Scalaire_Par", ("C" + std::to_string(j)).c_str(), 0, 0));
    Champ_Par& c = *r->champs.back();
    for (int e = 0; e < c.getIndiceFin(); ++e) *c.getAdresseValeur(e, 0) = 100 * (j + 1) + m->donneOrigineElements()[e].numero;
  }

  // The fictitious triangle on process 0 only, on its own nodes 1 2 3.
  const double x[] = {0, 0, 1, 0, 0, 1};
  const int numeros[] = {1, 2, 3};
  MaillageT* f = rangEssai() == 0 ? new MaillageT(1, 0, 3, 2, 1, 3, x, numeros) : new MaillageT(rangEssai(), 2, 3);
  construitTopologieComplete(*f);
  r->partitionnementFictif = std::make_unique<Partitionnement>(f->duplique(), f, 0);
  r->partitionnementFictif->metAJourTables();
  const char* noms[] = {"C6_a", "C6_b"};
  for (int k = 0; k < 2; ++k) {
    r->fictifs.emplace_back(creeChamp_ParVide(r->partitionnementFictif.get(), "P0_Scalaire_Par", noms[k], 0, 0));
    for (int e = 0; e < r->fictifs.back()->getIndiceFin(); ++e) *r->fictifs.back()->getAdresseValeur(e, 0) = 6000 + 1000 * k;
  }

  // Conditions on their owners only: the loops synchronise the ghosts.
  r->conditionsNoeuds = std::make_unique<ChampCL_Par>(r->partitionnement.get(), 0);
  for (int k = 1; k <= m->donneNbNoeuds(); ++k)
    if (m->donneOrigineNoeuds()[k].numero == 1) {
      delete *r->conditionsNoeuds->adresseCL(k);
      *r->conditionsNoeuds->adresseCL(k) = new CLEssai({1.0});
    }
  r->conditionsElements = std::make_unique<ChampCL_Par>(r->partitionnement.get(), 1);
  for (int e = 0; e < m->donneNbEntites(ELEMENTS); ++e)
    if (m->donneOrigineElements()[e].numero == 0) {
      delete *r->conditionsElements->adresseCL(e);
      *r->conditionsElements->adresseCL(e) = new CLEssai({2.0});
    }
  return r;
}

// Row n of the local mesh as the system must see it: own node k as k - 1,
// the closing 0 of a boundary face as -1.
std::vector<int> lignesAttendues(const MaillageT& m, int n)
{
  std::vector<int> l;
  for (int v = 0; v < m.donneNbSommets(); ++v) {
    const Paire x = m.connectivite()[n * m.donneNbSommets() + v];
    l.push_back(m.numeroLocalNoeud(x.numero, x.proc) - 1);
  }
  return l;
}

std::string texte(const std::vector<int>& l) { return liste(static_cast<int>(l.size()), l.data()); }

std::string tabNoeuds(const std::vector<int>& l)
{
  // Own node 0 (global node 1) carries the CLEssai; -1 reads entry 0.
  std::string s = "tab=";
  for (std::size_t i = 0; i < l.size(); ++i) s += (i ? "," : "") + std::string(l[i] == 0 ? "CLEssai" : "CLDefault");
  return s;
}

// The solver of the fixture: local solver (4 fields, option 0), face solvers
// F0 (kind 0, 2 fields) and F1 (kind 1, 3 fields), fictitious mesh and fields.
struct Solveurs
{
  SolveurLocalEnregistreur local{0, 3, 3, 4};
  SolveurFaceEnregistreur f0{"F0", 0, 3, 3};
  SolveurFaceEnregistreur f1{"F1", 1, 3, 3};
  SolveurFrontiereLocal* faces[2] = {&f0, &f1};
  int parSolveur[3] = {4, 2, 3};
  SystemeEnregistreur systeme;
  SolveurLineaire solveur;

  explicit Solveurs(Montage& m)
  {
    const int options[4] = {0, 0, 0, 0};
    local.setOptionsChamps(4, options);
    solveur.setSolveurLocal(&local);
    solveur.setSolveursFrontiereLocaux(faces, 2);
    solveur.setNbChampsParSolveur(parSolveur);
    std::vector<Champ_Par*> c = m.pointeurs(9);
    solveur.setChampsParametres(9, c.data());
    solveur.setChampCL(m.conditionsNoeuds.get());
    solveur.setMaillageT(&m.maillage());
    solveur.setMaillageFictif(m.fictif());
    solveur.charge_ChampsFictifs({m.fictifs[0].get(), m.fictifs[1].get()});
    solveur.setSystemeLineaire(&systeme);
    journal.clear();
  }
};

// The same fixture without face solvers: the local solver takes the
// boundary faces.
struct SansSolveursFace
{
  SolveurLocalEnregistreur local{0, 3, 3, 2};
  SystemeEnregistreur systeme;
  SolveurLineaire solveur;
  std::vector<Champ_Par*> champs;

  explicit SansSolveursFace(Montage& m) : champs(m.pointeurs(4))
  {
    const int options[4] = {0, 0, 0, 0};
    local.setOptionsChamps(4, options);
    solveur.setSolveurLocal(&local);
    solveur.setChampsParametres(4, champs.data());
    solveur.setChampCL(m.conditionsNoeuds.get());
    solveur.setMaillageT(&m.maillage());
    solveur.setSystemeLineaire(&systeme);
  }
};

// The journal process 0 must hold after a nodal loop over the fixture.
std::vector<std::string> journalNoeuds(const Montage& m, bool matrice, bool faces, bool modele)
{
  const MaillageT& t = m.maillage();
  std::vector<std::string> a;
  for (int n = 0; n < 2; ++n) {
    const std::vector<int> l = lignesAttendues(t, n);
    if (modele) a.push_back("M");
    std::string v = "[";
    for (int j = 0; j < 4; ++j) v += (j ? " " : "") + std::to_string(100 * (j + 1) + n);
    a.push_back("L set 9 " + v + "] " + tabNoeuds(l));
    if (matrice) a.push_back("L a");
    a.push_back("L b");
    if (faces) a.push_back("CL CLEssai 0");
    if (matrice) a.push_back("A " + texte(l) + " " + texte(l) + " 10");
    a.push_back("B " + texte(l) + " 20");
  }
  if (!faces) {
    a.push_back("assembleSecondMembre");
    return a;
  }
  for (int n = 2; n < 6; ++n) {
    const std::vector<int> l = lignesAttendues(t, n);
    a.push_back("F0 set 2 [" + std::to_string(500 + n) + " " + std::to_string(600 + n) + "] " + tabNoeuds(l));
    a.push_back("F0 b");
    if (matrice) a.push_back("F0 a");
    a.push_back("B " + texte(l) + " 40");
    if (matrice) a.push_back("A " + texte(l) + " " + texte(l) + " 30");
  }
  a.push_back("F1 set 3 [6000 800 900] tab=CLDefault,CLDefault,CLDefault");
  a.push_back("F1 b");
  if (matrice) a.push_back("F1 a");
  a.push_back("B [0 1 2] 40");
  if (matrice) a.push_back("A [0 1 2] [0 1 2] 30");
  a.push_back(matrice ? "assemble 0" : "assembleSecondMembre");
  return a;
}

std::vector<std::string> attenduHorsMaitre(const std::string& finale) { return {finale}; }

} // namespace

TEST(SolveurLineaire, BoundaryFacesAreTheFourEdgesWithAMissingLastVertex)
{
  enregistre();
  auto m = monte({0, 0});
  if (rangEssai() != 0) return;
  const MaillageT& t = m->maillage();
  ASSERT_EQ(t.nbElementsLocaux(), 2);
  ASSERT_EQ(t.donneNbEntites(ELEMENTS), 6);
  std::set<std::set<int>> aretes;
  for (int n = 2; n < 6; ++n) {
    const std::vector<int> l = lignesAttendues(t, n);
    EXPECT_EQ(l[2], -1) << n;
    aretes.insert({l[0], l[1]});
  }
  EXPECT_EQ(aretes, (std::set<std::set<int>>{{0, 1}, {1, 2}, {2, 3}, {0, 3}}));
}

TEST(SolveurLineaire, FullNodalLoopStepByStep)
{
  enregistre();
  auto m = monte({0, 0});
  Solveurs s(*m);
  // Per-element model: field MP0 copied into MS0 before each run, MP1 into
  // MS1 after it.
  std::vector<std::unique_ptr<Champ_Par>> mod;
  for (const char* nom : {"MP0", "MP1", "MS0", "MS1"})
    mod.emplace_back(creeChamp_ParVide(m->partitionnement.get(), "P0_Scalaire_Par", nom, 0, 0));
  for (int e = 0; e < mod[0]->getIndiceFin(); ++e) {
    *mod[0]->getAdresseValeur(e, 0) = 50 + e;
    *mod[1]->getAdresseValeur(e, 0) = 60 + e;
  }
  Champ_Par* parametres[2] = {mod[0].get(), mod[1].get()};
  Champ_Par* solutions[2] = {mod[2].get(), mod[3].get()};
  ModeleEnregistreur modele;
  s.solveur.setChampsParametresModeleLocal(parametres);
  s.solveur.setChampsSolutionModeleLocal(solutions);
  s.solveur.setNbChampsModeleLocal(1, 1);
  s.solveur.setModeleLocal(&modele);

  EXPECT_EQ(s.solveur.assembleSysteme(), 0);
  if (rangEssai() == 0) {
    EXPECT_EQ(journal, journalNoeuds(*m, true, true, true));
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(mod[2]->getValeur(e, 0), 50 + e);
      EXPECT_EQ(mod[3]->getValeur(e, 0), 60 + e);
    }
    // Boundary faces are not model entries.
    EXPECT_EQ(mod[2]->getValeur(2, 0), 0.0);
  } else {
    EXPECT_EQ(journal, attenduHorsMaitre("assemble 0"));
  }
  // The cursor stays on the first face solver's entry.
  EXPECT_EQ(s.solveur.donneNbChampsSolveurLocal(), 4);
  EXPECT_EQ(s.solveur.donneCurseurChampsParSolveur(), s.parSolveur + 1);
  // A null field array empties the list and brings the cursor back.
  s.solveur.setChampsParametres(0, nullptr);
  EXPECT_EQ(s.solveur.donneCurseurChampsParSolveur(), s.parSolveur);
}

// The correction form: every element system that reaches the matrix adds
// its product with the states to its right-hand side, so that the system
// holds for state + correction. With a state of 1 at every node, b[0] of a
// row gains the sum of the row's first line of a over the columns kept:
// volume rows (a 10 + k, b 20 + k) 20 + 33, boundary faces (a 30 + k, b 40 +
// k, the closing vertex left out) 40 + 61, and the multi-body face, whose
// columns are nodes of the loop's mesh, 40 + 93.
TEST(SolveurLineaire, CorrectionFormShiftsEveryRightHandSide)
{
  enregistre();
  auto m = monte({0, 0});
  Solveurs s(*m);
  std::unique_ptr<Champ_Par> etat(creeChamp_ParVide(m->partitionnement.get(), "P1_Scalaire_Par", "Etat", 0, 0));
  for (int k = 0; k < etat->getNbTotal(); ++k) *etat->getAdresseValeur(k, 0) = 1.0;
  for (const bool matrice : {true, false}) {
    journal.clear();
    s.solveur.setEtatsCorrections({etat.get()});
    EXPECT_EQ(matrice ? s.solveur.assembleSysteme() : s.solveur.assembleSecondMembre(), 0);
    s.solveur.setEtatsCorrections({});
    if (rangEssai() != 0) continue;
    std::vector<std::string> seconds;
    for (const std::string& ligne : journal)
      if (ligne.rfind("B ", 0) == 0) seconds.push_back(ligne.substr(ligne.rfind(' ') + 1));
    EXPECT_EQ(seconds, (std::vector<std::string>{"53", "53", "101", "101", "101", "101", "133"})) << matrice;
  }
}

TEST(SolveurLineaire, RightHandSideNodalLoopStepByStep)
{
  enregistre();
  auto m = monte({0, 0});
  Solveurs s(*m);
  EXPECT_EQ(s.solveur.assembleSecondMembre(), 0);
  if (rangEssai() == 0)
    EXPECT_EQ(journal, journalNoeuds(*m, false, true, false));
  else
    EXPECT_EQ(journal, attenduHorsMaitre("assembleSecondMembre"));

  // The fictitious faces get free conditions in this pass too; the volume
  // right-hand side has neither conditions nor faces and leaves the cursor
  // on the first entry.
  journal.clear();
  EXPECT_EQ(s.solveur.assembleSecondMembreVolumique(), 0);
  if (rangEssai() == 0)
    EXPECT_EQ(journal, journalNoeuds(*m, false, false, false));
  else
    EXPECT_EQ(journal, attenduHorsMaitre("assembleSecondMembre"));
  EXPECT_EQ(s.solveur.donneCurseurChampsParSolveur(), s.parSolveur);
}

// Without face solvers the boundary faces go to the local solver's Neumann
// term, matrix and right-hand side; the loop's own fields-per-solver array
// is forgotten at its end.
TEST(SolveurLineaire, WithoutFaceSolversTheLocalSolverTakesTheFaces)
{
  enregistre();
  auto m = monte({0, 0});
  SansSolveursFace s(*m);
  SolveurLineaire& solveur = s.solveur;
  journal.clear();
  EXPECT_EQ(solveur.assembleSystemeNoeuds(), 0);
  std::vector<std::string> a;
  if (rangEssai() == 0) {
    const MaillageT& t = m->maillage();
    for (int n = 0; n < 6; ++n) {
      const std::vector<int> l = lignesAttendues(t, n);
      a.push_back("L set 4 [" + std::to_string(100 + n) + " " + std::to_string(200 + n) + "] " + tabNoeuds(l));
      if (n < 2) {
        a.push_back("L a");
        a.push_back("L b");
        a.push_back("CL CLEssai 0");
      } else {
        a.push_back("L neumann");
      }
      a.push_back("A " + texte(l) + " " + texte(l) + " 10");
      a.push_back("B " + texte(l) + " 20");
    }
  }
  a.push_back("assemble 0");
  EXPECT_EQ(journal, a);
  EXPECT_EQ(solveur.donneCurseurChampsParSolveur(), nullptr);
}

// Without face solvers, the correction form shifts the boundary faces
// right-hand sides by their matrix in a right-hand side alone as in a full
// assembly: with a state of 1, volume rows 20 + 33 and faces (a 10 + k over
// the two kept columns, b 20 + k) 20 + 21.
TEST(SolveurLineaire, CorrectionFormShiftsFacesWithoutFaceSolvers)
{
  enregistre();
  auto m = monte({0, 0});
  SansSolveursFace s(*m);
  SolveurLineaire& solveur = s.solveur;
  std::unique_ptr<Champ_Par> etat(creeChamp_ParVide(m->partitionnement.get(), "P1_Scalaire_Par", "Etat", 0, 0));
  for (int k = 0; k < etat->getNbTotal(); ++k) *etat->getAdresseValeur(k, 0) = 1.0;
  std::vector<std::vector<std::string>> parPasse;
  for (const bool matrice : {true, false}) {
    journal.clear();
    solveur.setEtatsCorrections({etat.get()});
    EXPECT_EQ(matrice ? solveur.assembleSystemeNoeuds() : solveur.assembleSecondMembre(), 0);
    solveur.setEtatsCorrections({});
    std::vector<std::string> seconds;
    for (const std::string& ligne : journal)
      if (ligne.rfind("B ", 0) == 0) seconds.push_back(ligne.substr(ligne.rfind(' ') + 1));
    parPasse.push_back(seconds);
  }
  if (rangEssai() == 0) {
    EXPECT_EQ(parPasse[0], (std::vector<std::string>{"53", "53", "41", "41", "41", "41"}));
  }
  EXPECT_EQ(parPasse[1], parPasse[0]);
}

// A recording local solver that may say it only reads its sets, and records
// what the loop says of the sets it keeps.
class SolveurLecteurEnregistreur : public SolveurLocalEnregistreur {
public:
  using SolveurLocalEnregistreur::SolveurLocalEnregistreur;
  bool litSeulementChampsParametres() const override { return lecteur; }
  void setChampsFixes(const char* fixes, int nbChamps) override
  {
    std::string s = "fixes";
    if (!fixes) s += " aucun";
    for (int j = 0; fixes && j < nbChamps; ++j) s += fixes[j] ? " 1" : " 0";
    journal.push_back(s);
  }
  bool lecteur = true;
};

// A constant field's set is filled once per assembly for an element that
// only reads its sets: every element still sees the field's value, the new
// one after a change between two assemblies, and the loop flags the set for
// its volume elements only. An element that may write its sets gets no flag.
TEST(SolveurLineaire, ConstantFieldsFilledOncePerLoopForReadingElements)
{
  enregistre();
  auto m = monte({0, 0});
  std::unique_ptr<Champ_Par> constant(creeChamp_ParVide(m->partitionnement.get(), "P0C_Scalaire_Par", "K", 0, 0));
  for (const bool lecteur : {true, false}) {
    SolveurLecteurEnregistreur local(0, 3, 3, 2);
    local.lecteur = lecteur;
    const int options[2] = {0, 0};
    local.setOptionsChamps(2, options);
    SystemeEnregistreur systeme;
    SolveurLineaire solveur;
    solveur.setSolveurLocal(&local);
    Champ_Par* c[2] = {m->champs[0].get(), constant.get()};
    solveur.setChampsParametres(2, c);
    solveur.setChampCL(m->conditionsNoeuds.get());
    solveur.setMaillageT(&m->maillage());
    solveur.setSystemeLineaire(&systeme);
    for (const double k : {7.0, 9.0}) {
      *constant->getAdresseValeur(0, 0) = k;
      journal.clear();
      EXPECT_EQ(solveur.assembleSystemeNoeuds(), 0);
      std::vector<std::string> vus;
      for (const std::string& l : journal)
        if (l.rfind("fixes", 0) == 0 || l.rfind("L set", 0) == 0) vus.push_back(l.substr(0, l.find(" tab=")));
      std::vector<std::string> a{rangEssai() == 0 && lecteur ? "fixes 0 1" : "fixes 0 0"};
      const std::string valeur = std::to_string(static_cast<int>(k));
      if (rangEssai() == 0)
        for (int n = 0; n < 2; ++n) a.push_back("L set 2 [" + std::to_string(100 + n) + " " + valeur + "]");
      a.push_back("fixes aucun");
      // The boundary faces read every set again.
      if (rangEssai() == 0)
        for (int n = 2; n < 6; ++n) a.push_back("L set 2 [" + std::to_string(100 + n) + " " + valeur + "]");
      EXPECT_EQ(vus, a) << (lecteur ? "lecteur" : "ecrivain") << ", K = " << k;
    }
  }
}

// Element unknowns: one row (the element), columns the element and its face
// neighbours; an option gives the field an extended holder; set_parametres
// sees no condition table, yet the element's condition is applied.
TEST(SolveurLineaire, ElementLoopsStepByStep)
{
  enregistre();
  auto m = monte({0, 0});
  for (bool matrice : {true, false}) {
    SolveurLocalEnregistreur local(1, 1, 4, 2);
    const int options[2] = {1, 0};
    local.setOptionsChamps(2, options);
    SystemeEnregistreur systeme;
    SolveurLineaire solveur;
    solveur.setSolveurLocal(&local);
    std::vector<Champ_Par*> c = m->pointeurs(2);
    solveur.setChampsParametres(2, c.data());
    solveur.setChampCL(m->conditionsElements.get());
    solveur.setMaillageT(&m->maillage());
    solveur.setSystemeLineaire(&systeme);
    journal.clear();
    EXPECT_EQ(matrice ? solveur.assembleSysteme() : solveur.assembleSecondMembre(), 0);
    const MaillageT& t = m->maillage();
    const int E = t.donneNbEntites(ELEMENTS);
    std::vector<std::string> a;
    for (int n = 0; n < E; ++n) {
      std::unique_ptr<ListeIndices> voisins(t.numerosLocaux(ELEMENTS, n, nullptr));
      std::vector<int> col(voisins->donnees(), voisins->donnees() + voisins->donneNombre());
      ASSERT_EQ(col[0], n);
      std::string etendu = "e(";
      for (std::size_t k = 0; k < col.size(); ++k)
        etendu += (k ? "," : "") + std::to_string(col[k] < 0 ? 0 : static_cast<int>(c[0]->getValeur(col[k], 0)));
      a.push_back("L set 2 [" + etendu + ") " + std::to_string(static_cast<int>(c[1]->getValeur(n, 0))) + "] tab=null");
      a.push_back("L a");
      a.push_back("L b");
      if (t.donneOrigineElements()[n].numero == 0) a.push_back("CL CLEssai 0");
      if (matrice) a.push_back("A [" + std::to_string(n) + "] " + texte(col) + " 10");
      a.push_back("B [" + std::to_string(n) + "] 20");
    }
    a.push_back("assemble 0");
    EXPECT_EQ(journal, a) << (matrice ? "systeme" : "second membre");
    EXPECT_EQ(solveur.donnePremierElement(), 0);
    EXPECT_EQ(solveur.donneFinElement(), E);
  }
}

// Across processes: the triangles on processes 0 and 1 (the last process
// holds nothing from three processes on). Node 1 belongs to process 0; the
// loop's synchronisation gives process 1's ghost copy its condition, and the
// ghost update gives the extended holders their neighbours' values.
TEST(SolveurLineaire, EveryProcessReachesTheExchangesAndTheFinalAssembly)
{
  enregistre();
  const int P = nbProcsEssai();
  auto m = monte({0, P > 1 ? 1 : 0});
  MaillageT& t = m->maillage();
  {
    SolveurLocalEnregistreur local(0, 3, 3, 1);
    const int options[1] = {0};
    local.setOptionsChamps(1, options);
    SystemeEnregistreur systeme;
    SolveurLineaire solveur;
    solveur.setSolveurLocal(&local);
    std::vector<Champ_Par*> c = m->pointeurs(1);
    solveur.setChampsParametres(1, c.data());
    solveur.setChampCL(m->conditionsNoeuds.get());
    solveur.setMaillageT(&t);
    solveur.setSystemeLineaire(&systeme);
    journal.clear();
    EXPECT_EQ(solveur.assembleSystemeNoeuds(), 0);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "assemble 0");
    int applique = 0;
    for (const std::string& l : journal) applique += l == "CL CLEssai 0";
    // Global node 1 is vertex 0 of both triangles, wherever they are.
    EXPECT_EQ(applique, t.nbElementsLocaux());
  }
  {
    SolveurLocalEnregistreur local(1, 1, 4, 2);
    const int options[2] = {1, 0};
    local.setOptionsChamps(2, options);
    SystemeEnregistreur systeme;
    SolveurLineaire solveur;
    solveur.setSolveurLocal(&local);
    std::vector<Champ_Par*> c = m->pointeurs(2);
    // Ghost blocks start at zero: only the loop's update fills them.
    for (int x = c[0]->getIndiceFin(); x < c[0]->getNbTotal(); ++x) *c[0]->getAdresseValeur(x, 0) = 0.0;
    solveur.setChampsParametres(2, c.data());
    solveur.setChampCL(m->conditionsElements.get());
    solveur.setMaillageT(&t);
    solveur.setSystemeLineaire(&systeme);
    journal.clear();
    EXPECT_EQ(solveur.assembleSystemeElements(), 0);
    EXPECT_EQ(journal.back(), "assemble 0");
    // The other triangle, across the process border, shows its owner's value
    // (global element 0 or 1: 100 or 101).
    if (P > 1 && t.nbElementsLocaux() == 1) {
      const int autre = 101 - (t.donneOrigineElements()[0].numero);
      bool vu = false;
      for (const std::string& l : journal) vu = vu || l.find("," + std::to_string(autre)) != std::string::npos;
      EXPECT_TRUE(vu) << "the neighbour's value " << autre << " reached the extended holder";
    }
    if (P > 2 && rangEssai() == P - 1) {
      EXPECT_EQ(journal, std::vector<std::string>{"assemble 0"});
    }
  }
}

TEST(SolveurLineaire, SettingsFromTheBlockAndSystemLifecycle)
{
  enregistre();
  auto m = monte({0, 0});
  struct Cas
  {
    std::string cles;
    int iterations, reinit, periode;
    double divergence;
    int bloc;
    std::string fichier, format;
  };
  const Cas table[] = {
      {"", 3000, 30, 50, 1e6, 1, "", "ascii"},
      {"{ NbIterMaxLineaire= 77 } { NbIterAvantReinit= 12 } { Verbosite= 9 } "
       "{ FacteurDeDivergenceLineaire= 1000 } { AssemblageBloc= 1.9 } { NomFichier= vidage } { Format= binaire }",
       77, 12, 9, 1e3, 1, "vidage", "binaire"},
      {"{ AssemblageBloc= 0.5 }", 3000, 30, 50, 1e6, 0, "", "ascii"},
  };
  for (const Cas& c : table) {
    DossierTemporaire dossier;
    const std::string fichier = dossier / "donnees.kwd";
    ASSERT_TRUE(ecritFichierAtomique(fichier, "{ Solveur= { Type= SolveurLineaire } " + c.cles + " }\n"));
    modeVerbeuxDonnees = 0;
    ManagerDeFichier racine(fichier);
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(std::string("Solveur")));
    ASSERT_NE(bloc, nullptr);
    std::unique_ptr<SolveurMatriciel> cree(SolveurMatriciel::creeSolveurMatriciel(bloc.get()));
    auto* s = dynamic_cast<SolveurLineaire*>(cree.get());
    ASSERT_NE(s, nullptr) << c.cles;
    EXPECT_EQ(s->donneNom(), "SolveurLineaire");
    EXPECT_EQ(s->donneNbIterMaxLineaire(), c.iterations) << c.cles;
    EXPECT_EQ(s->donneNbIterAvantReinit(), c.reinit) << c.cles;
    EXPECT_EQ(s->donnePeriodeAffichage(), c.periode) << c.cles;
    EXPECT_EQ(s->donneFacteurDivergence(), c.divergence) << c.cles;
    EXPECT_EQ(s->donneNomFichier(), c.fichier) << c.cles;
    EXPECT_EQ(s->donneFormat(), c.format) << c.cles;

    SolveurLocalEnregistreur local(0, 3, 3, 0);
    s->setSolveurLocal(&local);
    s->setMaillageT(&m->maillage());
    s->setMaillageFictif(m->fictif());
    journal.clear();
    EXPECT_EQ(s->initialiseSystemeLineaire(), 0);
    auto* systeme = dynamic_cast<SystemeEnregistreur*>(s->donneSystemeLineaire());
    ASSERT_NE(systeme, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"cree", "initialiseMultiMaillages 1 2 0", "activeNumerotationLocale",
                                                 "allocate_systeme 0", "annule 0", "setMethode 3",
                                                 "setPreconditionneur 5"}));
    EXPECT_EQ(systeme->maillages, (std::vector<MaillageT*>{&m->maillage(), m->fictif()}));
    EXPECT_EQ(systeme->lireNbIterMax(), c.iterations);
    EXPECT_EQ(systeme->lireRedemarrage(), c.reinit);
    EXPECT_EQ(systeme->lirePeriodeAffichage(), c.periode);
    EXPECT_EQ(systeme->lireFacteurDivergence(), c.divergence);
    EXPECT_EQ(systeme->lireAssemblageBloc(), c.bloc) << c.cles;
    // A second set-up keeps the system; a forwarded setting returns its result.
    journal.clear();
    EXPECT_EQ(s->initialiseSystemeLineaire(), 0);
    EXPECT_EQ(s->donneSystemeLineaire(), systeme);
    EXPECT_EQ(s->setTestConvergence(4), 17);
    EXPECT_EQ(s->reinitialiseSystemeLineaire(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"setTestConvergence 4", "allocate_systeme 0", "annule 0",
                                                 "setMethode 3", "setPreconditionneur 5"}));
    // The full assembly saves the system when a dump file is named.
    s->setChampCL(m->conditionsNoeuds.get());
    journal.clear();
    s->assembleSysteme();
    EXPECT_EQ(journal.back(), c.fichier.empty() ? "assemble 0" : "sauvegarde vidage binaire");
    // The solver created it: released, it is kept for the next set-up.
    journal.clear();
    EXPECT_EQ(s->libereSystemeLineaire(), 0);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(s->donneSystemeLineaire(), nullptr);
    EXPECT_EQ(s->donneSystemeGarde(), systeme);
    // The next set-up on the same meshes takes it back, zeroed, without a
    // new set-up.
    EXPECT_EQ(s->initialiseSystemeLineaire(), 0);
    EXPECT_EQ(s->donneSystemeLineaire(), systeme);
    EXPECT_EQ(journal, (std::vector<std::string>{"annule 0", "setMethode 3", "setPreconditionneur 5"}));
    // Without reuse, released means deleted.
    s->setReutilisationSysteme(false);
    journal.clear();
    EXPECT_EQ(s->libereSystemeLineaire(), 0);
    EXPECT_EQ(journal, std::vector<std::string>{"detruit"});
    EXPECT_EQ(s->donneSystemeLineaire(), nullptr);
    EXPECT_EQ(s->donneSystemeGarde(), nullptr);
  }

  // A caller's system is used as it is and forgotten, never deleted; the
  // master's numbering selects the master's set-up.
  SolveurLocalEnregistreur local(0, 3, 3, 0);
  SystemeEnregistreur systeme;
  SolveurLineaire s;
  s.setSolveurLocal(&local);
  s.setSystemeLineaire(&systeme);
  journal.clear();
  EXPECT_EQ(s.initialiseSystemeLineaire(), 0);
  EXPECT_EQ(s.libereSystemeLineaire(), 0);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(s.donneSystemeLineaire(), nullptr);
  s.setMaillageT(&m->maillage());
  s.setMaillage(nullptr);
  EXPECT_EQ(s.donneModeNumerotation(), 0);
  journal.clear();
  s.initialiseSystemeLineaire();
  EXPECT_EQ(journal[2], "activeNumerotationMaitre");
  s.libereSystemeLineaire();
  EXPECT_EQ(s.donneNbSolveurs(), 1);
}
