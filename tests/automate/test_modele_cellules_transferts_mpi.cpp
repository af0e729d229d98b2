// The automaton's cells through a change of its mesh, compared by cell
// number over all processes at every process count: a remeshing onto the
// same mesh keeps every cell, grain and site (both variants), partial
// elements are completed with data of their own; a repartitioning moves
// cells, grains and sites with their elements and sends nothing when no
// element moves; a restart reads ASCII cell pieces written by three
// processes back on any count.
#include <petscsys.h>

#include "AutomateTransfertsEssai.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "automate/DCMultiple.h"
#include "automate/Domaine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace transferts;

namespace {

// Every element stays on its process, or every element goes to the next one.
std::vector<int> decale(const std::vector<int>& procs, int decalage)
{
  const int P = contexteParallele->donneNbProcesseurs();
  std::vector<int> r(procs);
  for (int& p : r) p = (p + decalage) % P;
  return r;
}

TEST(TransfertsCellules, RemaillageIdentiqueGardeCellulesEtSites)
{
  for (bool dgm : {false, true}) {
    Automate a(tranchesRectangle(contexteParallele->donneNbProcesseurs()), 1, 1.0);
    a.remplit();
    a.ajouteSites(pointsSites);
    const auto cellulesAvant = a.cellules();
    const auto sitesAvant = a.sites();
    ASSERT_EQ(sitesAvant.size(), pointsSites.size());

    testing::internal::CaptureStdout();
    a.modele.transfereCellulesRemaillage(a.maillage(), a.etat, dgm);
    const std::string sortie = testing::internal::GetCapturedStdout();

    EXPECT_EQ(a.cellules(), cellulesAvant) << "dGm " << dgm;
    EXPECT_EQ(a.sites(), sitesAvant) << "dGm " << dgm;
    for (int e = 0; e < a.maillage()->nbElementsLocaux(); ++e) {
      EXPECT_EQ(a.etat->getValeur(e, 0), 1.0) << "element " << e << " dGm " << dgm;
      EXPECT_EQ(a.modele.zoneComplete->getValeur(e, 0), 1.0) << "element " << e;
    }
    // Grains and liquid (structure -1) count for the first structure.
    const Champ_Par* zone = a.modele.structures[0]->donneChampZone();
    for (int e = 0; e < a.maillage()->nbElementsLocaux(); ++e)
      EXPECT_EQ(zone->getValeur(e, 0), 1.0) << "element " << e << " dGm " << dgm;
    if (dgm) {
      for (const char* ligne : {"reinit\n", "rech new no e\n", "realloc\n", "autres sites\n", "noeuds sens\n",
                                "maj zones\n", "free mem\n"})
        EXPECT_NE(sortie.find(ligne), std::string::npos) << ligne;
      if (a.maillage()->nbElementsLocaux() > 0) { EXPECT_NE(sortie.find("i=0\n pot=1\n"), std::string::npos) << sortie; }
      EXPECT_EQ(sortie.find("Elements partiels"), std::string::npos);
    } else {
      EXPECT_NE(sortie.find("Elements partiels : ("), std::string::npos) << sortie;
      EXPECT_EQ(sortie.find("Creation cellule manquante"), std::string::npos) << sortie;
    }
  }
}

// Onto a finer mesh of the same rectangle, partitioned otherwise: every cell
// keeps its data and takes the new element that holds its centre, and every
// site is placed with it.
TEST(TransfertsCellules, RemaillageSurUnMaillagePlusFin)
{
  const int P = contexteParallele->donneNbProcesseurs();
  Automate a(tranchesRectangle(P), 0);
  a.remplit();
  a.ajouteSites(pointsSites);
  auto sansElement = [](const std::vector<std::array<int, 4>>& v) {
    std::vector<std::array<int, 3>> r;
    for (const auto& l : v) r.push_back({l[0], l[1], l[2]});
    return r;
  };
  const auto cellulesAvant = sansElement(a.cellules());
  const auto sitesAvant = a.sites();

  MaillageGenere fin = generateur::rectangleTriangles(8, 4, false);
  for (std::size_t i = 0; i < fin.coordonnees.size(); i += 2) {
    fin.coordonnees[i] *= 0.125;
    fin.coordonnees[i + 1] *= 0.1;
  }
  // A remeshing keeps each process's region: every fine triangle lies in
  // one coarse triangle and goes to its process.
  const std::vector<int> grossiers = tranchesRectangle(P);
  std::vector<int> procs(64);
  for (int e = 0; e < 64; ++e) {
    double cx = 0, cy = 0;
    for (int v = 0; v < 3; ++v) {
      cx += fin.coordonnees[2 * (fin.lignes[3 * e + v] - 1)] / 3;
      cy += fin.coordonnees[2 * (fin.lignes[3 * e + v] - 1) + 1] / 3;
    }
    const int I = static_cast<int>(cx / 0.25), J = static_cast<int>(cy / 0.2);
    const double u = cx / 0.25 - I, v = cy / 0.2 - J;
    procs[e] = grossiers[2 * (I + 4 * J) + (v > u ? 1 : 0)];
  }
  a.apres = partie(fin, procs);
  Partitionnement* p = a.apres->partitionnement.get();
  Champ_Par* etat = creeChamp_ParVide(p, "P0_Scalaire_Par", "EtatFin", 1, 0);
  a.modele.ajouteChampVariable(etat);
  etat->initialise(1.0);
  a.modele.zoneComplete = creeChamp_ParVide(p, "P0_Scalaire_Par", "ZoneCompleteFin", 1, 0);
  a.modele.ajouteChampVariable(a.modele.zoneComplete);
  testing::internal::CaptureStdout();
  a.modele.transfereCellulesRemaillage(a.apres->maillage(), etat, false);
  testing::internal::GetCapturedStdout();
  a.globaux = &a.apres->elementsGlobaux;

  EXPECT_EQ(sansElement(a.cellules()), cellulesAvant);
  std::unique_ptr<Simplex> s(a.apres->maillage()->creeSimplex());
  double x[2], lambda[3];
  auto tient = [&](int e, std::uint32_t k) {
    a.apres->maillage()->remplitSimplex(e, s.get());
    a.grille().centreCellule(k, x);
    lot::coordonneesBarycentriques(*s, x, lambda);
    return lambda[0] >= 0 && lambda[1] >= 0 && lambda[2] >= 0;
  };
  for (EntreeCellule* e = a.grille().premiere(); e != a.grille().fin(); e = a.grille().suivante())
    if (e->element >= 0) { EXPECT_TRUE(tient(e->element, a.grille().numeroCourante())) << a.grille().numeroCourante(); }
  const auto sitesApres = a.sites();
  ASSERT_EQ(sitesApres.size(), sitesAvant.size());
  for (const auto& [k, site] : a.modele.sitesGermination) EXPECT_TRUE(tient(site.element, k)) << "site " << k;
  // A fine element without a cell centre leaves the automaton; one with a
  // centre inside stays (a centre on an edge may go to either side).
  for (int e = 0; e < a.apres->maillage()->nbElementsLocaux(); ++e) {
    a.apres->maillage()->remplitSimplex(e, s.get());
    bool dedans = false;
    for (std::uint32_t k : a.cellulesDe(*s)) {
      a.grille().centreCellule(k, x);
      lot::coordonneesBarycentriques(*s, x, lambda);
      dedans = dedans || (lambda[0] > 1e-9 && lambda[1] > 1e-9 && lambda[2] > 1e-9);
    }
    if (a.cellulesDe(*s).empty()) { EXPECT_EQ(etat->getValeur(e, 0), 0.0) << "element " << e; }
    if (dedans) { EXPECT_EQ(etat->getValeur(e, 0), 1.0) << "element " << e; }
  }
}

// The right half holds no cell while both structures' fractions are 0.5 at
// its nodes: its elements are completed, every created cell with a multiple
// cell of both reference grains of its own.
TEST(TransfertsCellules, ElementsPartielsDeDeuxStructures)
{
  Automate a(tranchesRectangle(contexteParallele->donneNbProcesseurs()), 2, 0.5);
  a.remplit([](int G) { return (G / 2) % 4 < 2; });
  const int avant = static_cast<int>(a.cellules().size());

  testing::internal::CaptureStdout();
  a.modele.transfereCellulesRemaillage(a.maillage(), a.etat, false);
  const std::string sortie = testing::internal::GetCapturedStdout();

  std::set<const DonneesCellulaire*> vues;
  int creees = 0;
  std::unique_ptr<Simplex> s(a.maillage()->creeSimplex());
  for (int e = 0; e < a.maillage()->nbElementsLocaux(); ++e) {
    EXPECT_EQ(a.etat->getValeur(e, 0), 1.0) << "element " << e;
    if ((a.morceau->elementsGlobaux[e] / 2) % 4 < 2) continue;
    a.maillage()->remplitSimplex(e, s.get());
    for (std::uint32_t k : a.cellulesDe(*s)) {
      EntreeCellule* c = a.grille().trouveCellule(k);
      ASSERT_NE(c, a.grille().fin()) << "cellule " << k;
      ASSERT_NE(c->donnees, nullptr);
      EXPECT_EQ(c->element, e);
      EXPECT_EQ(c->donnees->donneType(), CodeCellule::multiple);
      ASSERT_EQ(c->donnees->donneNombreStructures(), 2);
      const DCMultiple* m = static_cast<const DCMultiple*>(c->donnees);
      EXPECT_EQ(m->membre(0), a.modele.grainsReference[0]);
      EXPECT_EQ(m->membre(1), a.modele.grainsReference[1]);
      EXPECT_EQ(c->donnees->indiceStructure(0), 0);
      EXPECT_EQ(c->donnees->indiceStructure(1), 1);
      EXPECT_TRUE(vues.insert(c->donnees).second) << "cellule " << k << " partage ses donnees";
      EXPECT_NE(sortie.find(" Creation cellule manquante " + std::to_string(k) + " sur elem " + std::to_string(e) +
                            ", liquide=0\n"),
                std::string::npos);
      ++creees;
    }
  }
  EXPECT_EQ(static_cast<int>(a.cellules().size()), avant + essai::somme(creees));
  EXPECT_GT(essai::somme(creees), 0);
}

TEST(TransfertsCellules, RepartitionSuitLesElements)
{
  const int P = contexteParallele->donneNbProcesseurs();
  for (int decalage : {0, 1}) {
    const std::vector<int> procs = tranchesRectangle(P);
    const std::vector<int> nouveaux = decale(procs, decalage);
    Automate a(procs, 1);
    a.remplit();
    a.ajouteSites(pointsSites);
    const auto cellulesAvant = a.cellules();
    const auto sitesAvant = a.sites();
    ASSERT_EQ(sitesAvant.size(), pointsSites.size());

    const long long octets = a.migreVers(nouveaux);

    EXPECT_EQ(a.cellules(), cellulesAvant) << "decalage " << decalage;
    EXPECT_EQ(a.sites(), sitesAvant) << "decalage " << decalage;
    if (decalage == 0 || P == 1) { EXPECT_EQ(octets, 0); }
    if (decalage == 1 && P > 1) { EXPECT_GT(essai::somme(static_cast<int>(octets)), 0); }
    EXPECT_TRUE(a.modele.listesHaloAReconstruire);

    // One grain object per grain number on a process, the table's; every
    // envelope keeps the values it was made with.
    int enveloppes = 0;
    for (EntreeCellule* e = a.grille().premiere(); e != a.grille().fin(); e = a.grille().suivante()) {
      if (e->element < 0 || !e->donnees || e->donnees->donneType() == CodeCellule::liquide) continue;
      const std::uint32_t k = a.grille().numeroCourante();
      const int g = *e->donnees->donneNumeroGrain(0);
      ASSERT_TRUE(a.modele.grainsConnus.count(g)) << "grain " << g;
      EXPECT_EQ(e->donnees->donneGrain(0), a.modele.grainsConnus[g]) << "cellule " << k;
      if (e->donnees->donneType() != CodeCellule::octaedre) continue;
      ++enveloppes;
      double x[2];
      a.grille().centreCellule(k, x);
      const double attendues[10] = {0.01, 0.02, 0.03, 0.04, x[0], x[1], 0.5, 0.001, 0.002, 0.0};
      const double* v = e->donnees->donneDimensions(0);
      for (int j = 0; j < 10; ++j) EXPECT_EQ(v[j], attendues[j]) << "cellule " << k << ", valeur " << j;
      EXPECT_EQ(*e->donnees->donneOrientation(0), 20.0f) << "cellule " << k;
    }
    EXPECT_GT(essai::somme(enveloppes), 0);
  }
}

// The elements dealt out to every process, cells only on the even ones:
// each process receives from several others, some of them sites without
// cells, and reads each one's cells and sites where they are.
TEST(TransfertsCellules, RepartitionDistribueVersTousLesProcessus)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const std::vector<int> procs = tranchesRectangle(P);
  std::vector<int> nouveaux(procs.size());
  for (std::size_t G = 0; G < nouveaux.size(); ++G) nouveaux[G] = static_cast<int>((3 * G + 1) % P);
  Automate a(procs, 1);
  a.remplit();
  a.ajouteSites(pointsSites);
  for (EntreeCellule* e = a.grille().premiere(); e != a.grille().fin(); e = a.grille().suivante()) {
    if (e->element < 0 || a.morceau->elementsGlobaux[e->element] % 2 == 0) continue;
    if (e->donnees) e->donnees->libere();
    *e = {CodeEntree::videe, nullptr};
  }
  const auto cellulesAvant = a.cellules();
  const auto sitesAvant = a.sites();
  ASSERT_EQ(sitesAvant.size(), pointsSites.size());
  ASSERT_TRUE(std::any_of(sitesAvant.begin(), sitesAvant.end(), [](const auto& s) { return s[1] % 2 == 1; }))
      << "a site on an element without cells";

  const long long octets = a.migreVers(nouveaux);

  EXPECT_EQ(a.cellules(), cellulesAvant);
  EXPECT_EQ(a.sites(), sitesAvant);
  if (P > 1) { EXPECT_GT(essai::somme(static_cast<int>(octets)), 0); }
  for (EntreeCellule* e = a.grille().premiere(); e != a.grille().fin(); e = a.grille().suivante()) {
    if (e->element < 0 || !e->donnees || e->donnees->donneType() != CodeCellule::octaedre) continue;
    const std::uint32_t k = a.grille().numeroCourante();
    double x[2];
    a.grille().centreCellule(k, x);
    const double attendues[10] = {0.01, 0.02, 0.03, 0.04, x[0], x[1], 0.5, 0.001, 0.002, 0.0};
    const double* v = e->donnees->donneDimensions(0);
    for (int j = 0; j < 10; ++j) EXPECT_EQ(v[j], attendues[j]) << "cellule " << k << ", valeur " << j;
  }
}

// A germ that came with its site fires on its new process as a germ drawn
// there would: the table takes its grain as a shared one, so that a solid
// cell of that grain releasing its data leaves the grain to the others.
TEST(TransfertsCellules, GermeMigreDonneUnGrainPartage)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const std::vector<int> procs = tranchesRectangle(P);
  const std::vector<int> nouveaux = decale(procs, 1);
  Automate a(procs, 1);
  a.remplit();
  a.ajouteSites(pointsSites);
  a.migreVers(nouveaux);

  // The first germ of every site here fires, as the micro step does it
  // (numbering the grains is collective: no rank leaves before it).
  std::vector<DonneesCellulaire*> germes;
  for (auto& [k, site] : a.modele.sitesGermination) {
    EXPECT_FALSE(site.germes.empty()) << "site " << k;
    if (site.germes.empty()) continue;
    germes.push_back(site.germes.front().second);
    site.germes.pop_front();
  }
  EXPECT_EQ(essai::somme(static_cast<int>(germes.size())), static_cast<int>(pointsSites.size()));
  // Numbers past the fixture's grains 0 and 1.
  const int prochain = ModeleCellules::prochainNumeroGrain;
  ModeleCellules::prochainNumeroGrain = 10;
  a.modele.numeroteNouveauxGrains(static_cast<int>(germes.size()), germes);
  ModeleCellules::prochainNumeroGrain = prochain;
  for (DonneesCellulaire* germe : germes) {
    DonneesCellulaire* grain = germe->donneGrain(0);
    germe->setGrain(grain, 0);
    const int numero = *grain->donneNumeroGrain(0);
    ASSERT_EQ(a.modele.grainsConnus.at(numero), grain);
    auto* partage = dynamic_cast<DCGrain*>(grain);
    ASSERT_NE(partage, nullptr);
    EXPECT_FALSE(partage->estPrive()) << "grain " << numero;
    // A solid cell of the grain releases its data: the grain stays, for
    // the envelope and the table.
    grain->libere();
    EXPECT_EQ(*germe->donneNumeroGrain(0), numero);
    germe->detruit();
  }
}

// The hooks the mesh model calls find the model's fields again by name and
// run the transfers: an identity remeshing and repartitioning change nothing.
TEST(TransfertsCellules, CrochetsDuModeleDeMaillage)
{
  Automate a(tranchesRectangle(contexteParallele->donneNbProcesseurs()), 1, 1.0);
  a.remplit();
  a.ajouteSites(pointsSites);
  const auto cellulesAvant = a.cellules();
  const auto sitesAvant = a.sites();
  const int n = a.maillage()->nbElementsLocaux();

  testing::internal::CaptureStdout();
  a.modele.ApresRemaillage(a.maillage(), a.maillage());
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_NE(sortie.find("Transport cellules (remaillage)...\nOld = " + std::to_string(n) + "\nNew = " + std::to_string(n) + "\n"),
            std::string::npos)
      << sortie;
  EXPECT_EQ(a.cellules(), cellulesAvant);
  EXPECT_EQ(a.sites(), sitesAvant);

  // With dGm the hook hands over to its variant, which weighs the nodes of
  // the new mesh before the cells give their fractions to them.
  a.modele.dGm = true;
  Champ_Par& poids = *a.modele.coeffsInterpolation;
  poids.initialise(-1.0);
  testing::internal::CaptureStdout();
  a.modele.ApresRemaillage(a.maillage(), a.maillage());
  const std::string sortieDGm = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sortieDGm.find("Transport cellules"), std::string::npos) << sortieDGm;
  EXPECT_NE(sortieDGm.find("noeuds sens\n"), std::string::npos) << sortieDGm;
  EXPECT_EQ(a.cellules(), cellulesAvant);
  EXPECT_EQ(a.sites(), sitesAvant);
  const int nbNoeuds = a.maillage()->donneNbNoeuds();
  std::vector<double> poidsApres(static_cast<std::size_t>(nbNoeuds));
  for (int i = 1; i <= nbNoeuds; ++i) {
    poidsApres[i - 1] = poids.getValeur(i, 0);
    EXPECT_GT(poidsApres[i - 1], 0.0) << "noeud " << i;
  }
  a.modele.calculePoidsNoeuds(a.maillage());
  for (int i = 1; i <= nbNoeuds; ++i) EXPECT_DOUBLE_EQ(poids.getValeur(i, 0), poidsApres[i - 1]) << "noeud " << i;
  a.modele.dGm = false;

  KvPartitionnement::PairOO<int, int>* origine = a.maillage()->donneOrigineElements();
  for (int e = 0; e < n; ++e) origine[e].fixe(e, contexteParallele->donneRang());
  a.modele.ApresRepartitionnement(a.maillage(), a.maillage());
  EXPECT_EQ(a.cellules(), cellulesAvant);
  EXPECT_EQ(a.sites(), sitesAvant);
  EXPECT_TRUE(a.modele.listesHaloAReconstruire);

  // A model whose grid was never built leaves everything as it is.
  ModeleCellules vide;
  testing::internal::CaptureStdout();
  vide.ApresRemaillage(a.maillage(), a.maillage());
  vide.ApresRepartitionnement(a.maillage(), a.maillage());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("New = "), std::string::npos);
  EXPECT_FALSE(vide.listesHaloAReconstruire);
}

// --- Restart ---------------------------------------------------------------

struct CelluleEcrite {
  int N, type, grain, element;
  double x[2];
};

// The non-liquid cells of the filled fixture as a three-process run writes
// them: piece p holds the cells of the elements of process p.
std::vector<std::vector<CelluleEcrite>> cellulesDesPieces(Automate& a)
{
  std::vector<std::vector<CelluleEcrite>> pieces(3);
  const std::vector<int> procs = tranchesRectangle(3);
  const std::uint32_t total = a.grille().donneDeplacements()[2];
  for (std::uint32_t k = 0; k < total; ++k) {
    double x[2];
    a.grille().centreCellule(k, x);
    for (int G = 0; G < a.global.nbLignes(); ++G) {
      const int* s = &a.global.lignes[3 * G];
      auto X = [&](int v, int i) { return a.global.coordonnees[2 * (s[v] - 1) + i]; };
      const double det = (X(1, 0) - X(0, 0)) * (X(2, 1) - X(0, 1)) - (X(2, 0) - X(0, 0)) * (X(1, 1) - X(0, 1));
      const double l1 = ((x[0] - X(0, 0)) * (X(2, 1) - X(0, 1)) - (X(2, 0) - X(0, 0)) * (x[1] - X(0, 1))) / det;
      const double l2 = ((X(1, 0) - X(0, 0)) * (x[1] - X(0, 1)) - (x[0] - X(0, 0)) * (X(1, 1) - X(0, 1))) / det;
      if (l1 < 0 || l2 < 0 || l1 + l2 > 1) continue;
      const int type = x[0] < 0.25 ? 2 : (x[0] < 0.5 && x[1] < 0.2 ? 1 : 0);
      if (type == 0) break;
      int local = 0;
      for (int g = 0; g < G; ++g) local += procs[g] == procs[G];
      pieces[procs[G]].push_back({static_cast<int>(k), type, type == 2 ? 0 : 1, local, {x[0], x[1]}});
      break;
    }
  }
  return pieces;
}

struct Noms {
  const char* fraction = "FractionEnveloppe";
  const char* structure = "Structure";
};

// The text of an envelope's four half-diagonals and of its two measures.
struct TexteEnveloppe {
  std::function<std::string(const CelluleEcrite&)> rayons = [](const CelluleEcrite&) {
    return std::string("0.01 0.02 0.03 0.04 ");
  };
  std::function<std::string(const CelluleEcrite&)> aires = [](const CelluleEcrite&) {
    return std::string("0.001 0.002");
  };
};

void ecrisPiece(const std::string& nom, const std::vector<CelluleEcrite>& cellules, Noms noms,
                const TexteEnveloppe& enveloppe = {})
{
  std::ofstream f(nom);
  f << "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <UnstructuredGrid>\n"
    << "    <Piece NumberOfPoints=\"" << 4 * cellules.size() << "\" NumberOfCells=\"" << cellules.size() << "\">\n";
  if (cellules.empty()) {
    f << "    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
    return;
  }
  f << "      <Points>\n        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
    << "        </DataArray>\n      </Points>\n      <CellData Scalars=\"Grain\">\n";
  auto tableau = [&](const std::string& type, const std::string& nomTableau, auto valeur) {
    f << "        <DataArray type = \"" << type << "\" Name=\"" << nomTableau << "\" format=\"ascii\">\n";
    for (const CelluleEcrite& c : cellules) f << valeur(c) << "\n";
    f << "        </DataArray>\n";
  };
  tableau("Int32", "Etat", [](const CelluleEcrite&) { return "1"; });
  tableau("Int32", "Typeaa", [](const CelluleEcrite& c) { return std::to_string(c.type); });
  tableau("Int32", "Element", [](const CelluleEcrite& c) { return std::to_string(c.element); });
  tableau("Int32", "Numero", [](const CelluleEcrite& c) { return std::to_string(c.N); });
  tableau("Int32", "Grain", [](const CelluleEcrite& c) { return std::to_string(c.grain); });
  tableau("Float32", "Orientation", [](const CelluleEcrite& c) { return std::to_string(10 * (c.grain + 1)) + " "; });
  tableau("Float32", noms.fraction, [](const CelluleEcrite&) { return "1"; });
  tableau("Int32", noms.structure, [](const CelluleEcrite&) { return "0"; });
  tableau("Float32", "Centre", [](const CelluleEcrite& c) {
    std::ostringstream o;
    o << c.x[0] << " " << c.x[1] << " ";
    return o.str();
  });
  tableau("Float32", "Rayons", [&](const CelluleEcrite& c) { return c.type == 1 ? enveloppe.rayons(c) : "0 0 0 0 "; });
  tableau("Float32", "Aires", [&](const CelluleEcrite& c) { return c.type == 1 ? enveloppe.aires(c) : "0 0"; });
  f << "      </CellData>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
}

// The folder of the master, shared by every process.
std::string dossierCommun(const DossierTemporaire& dossier)
{
  std::string chemin = dossier.chemin.string();
  int n = static_cast<int>(chemin.size());
  MPI_Bcast(&n, 1, MPI_INT, 0, essai::communicateur());
  chemin.resize(static_cast<std::size_t>(n));
  MPI_Bcast(chemin.data(), n, MPI_CHAR, 0, essai::communicateur());
  return chemin;
}

TEST(TransfertsCellules, RepriseDePiecesDeTroisProcessus)
{
  struct Cas {
    const char* nom;
    Noms noms;
    bool pieceVide; // piece 1 holds no cell and no array
  };
  const Cas cas[] = {{"noms courants", {}, false},
                     {"FractionSolide et Phase", {"FractionSolide", "Phase"}, false},
                     {"piece vide", {}, true}};
  const int P = contexteParallele->donneNbProcesseurs();
  DossierTemporaire dossier;
  const std::string commun = dossierCommun(dossier);
  for (const Cas& c : cas) {
    std::vector<std::array<int, 3>> attendu;
    {
      Automate ecrit(tranchesRectangle(P), 1);
      auto pieces = cellulesDesPieces(ecrit);
      if (c.pieceVide) pieces[1].clear();
      if (contexteParallele->donneRang() == 0)
        for (int p = 0; p < 3; ++p)
          ecrisPiece(commun + "/cellules-" + std::to_string(p) + "_0_12.vtu", pieces[p], c.noms);
      // An intermediate piece is never read.
      if (contexteParallele->donneRang() == 0) ecrisPiece(commun + "/cellules-3_0_12_buffer.vtu", pieces[0], c.noms);
      for (const auto& piece : pieces)
        for (const CelluleEcrite& e : piece) attendu.push_back({e.N, e.type, e.grain});
      std::sort(attendu.begin(), attendu.end());
      ASSERT_GT(attendu.size(), 10u);
    }
    MPI_Barrier(essai::communicateur());

    Automate a(tranchesRectangle(P), 1);
    a.zone->initialise(1.0);
    a.modele.zoneLiquide->initialise(1.0);
    a.repriseDe(commun + "/cellules", "12");
    testing::internal::CaptureStdout();
    a.modele.lisEntreeReprise(0, a.etat);
    a.modele.termineReprise();
    testing::internal::GetCapturedStdout();

    std::vector<std::array<int, 3>> lues;
    for (const auto& l : a.cellules())
      if (l[1] != CodeCellule::liquide) lues.push_back({l[0], l[1], l[2]});
    EXPECT_EQ(lues, attendu) << c.nom;
    EXPECT_EQ(a.modele.numeroSortie, 13) << c.nom;
    EXPECT_EQ(a.modele.numeroIncrement, 13);
    EXPECT_EQ(a.modele.nbResolutions, 13);
    EXPECT_EQ(ModeleCellules::prochainNumeroGrain, 2) << c.nom;

    // Each grain is one object per process, counting its cells here.
    std::map<int, int> nbCellules;
    for (EntreeCellule* e = a.grille().premiere(); e != a.grille().fin(); e = a.grille().suivante()) {
      if (e->element < 0 || !e->donnees || e->donnees->donneType() == CodeCellule::liquide) continue;
      const int g = *e->donnees->donneNumeroGrain(0);
      ASSERT_TRUE(a.modele.grainsConnus.count(g));
      EXPECT_EQ(e->donnees->donneGrain(0), a.modele.grainsConnus[g]);
      ++nbCellules[g];
      EXPECT_EQ(a.etat->getValeur(e->element, 0), 2.0);
    }
    for (const auto& [g, n] : nbCellules) EXPECT_EQ(a.modele.grainsConnus[g]->donneNombreCellules(0), n) << "grain " << g;
    MPI_Barrier(essai::communicateur());
  }
}

// Envelope values spelled in every form the reader meets: short decimals
// and exponents, a leading '+', a negative zero, and forms past 19 digits or
// past 10^22, each read to the double strtod gives, bit for bit, on the
// process that reads the piece and on the one it sends the cell to.
TEST(TransfertsCellules, RepriseRelitLesValeursDesEnveloppes)
{
  const std::vector<std::string> ecritures = {"0.01",     "1e-2",    "+0.0125", "10E-3",
                                              "-0.0",     "0.0200000", "3.0000000000000004e-2",
                                              "0.012345678901234567890123", "1234567890123456789012e-23",
                                              "7.5e-23",  "5e+0",     "0.1e1"};
  const std::size_t nb = ecritures.size();
  auto texte = [&](const CelluleEcrite& c, int premier, int n) {
    std::string t;
    for (int j = premier; j < premier + n; ++j) t += ecritures[(static_cast<std::size_t>(c.N) + j) % nb] + " ";
    return t;
  };
  auto bits = [](double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  const int P = contexteParallele->donneNbProcesseurs();
  DossierTemporaire dossier;
  const std::string commun = dossierCommun(dossier);
  int attendues = 0;
  {
    Automate ecrit(tranchesRectangle(P), 1);
    const auto pieces = cellulesDesPieces(ecrit);
    TexteEnveloppe enveloppe;
    enveloppe.rayons = [&](const CelluleEcrite& c) { return texte(c, 0, 4); };
    enveloppe.aires = [&](const CelluleEcrite& c) { return texte(c, 4, 2); };
    if (contexteParallele->donneRang() == 0)
      for (int p = 0; p < 3; ++p) ecrisPiece(commun + "/valeurs-" + std::to_string(p) + "_0_3.vtu", pieces[p], {}, enveloppe);
    for (const auto& piece : pieces)
      for (const CelluleEcrite& c : piece) attendues += c.type == 1;
    ASSERT_GT(attendues, 3);
  }
  MPI_Barrier(essai::communicateur());

  Automate a(tranchesRectangle(P), 1);
  a.zone->initialise(1.0);
  a.modele.zoneLiquide->initialise(1.0);
  a.repriseDe(commun + "/valeurs", "3");
  testing::internal::CaptureStdout();
  a.modele.lisEntreeReprise(0, a.etat);
  testing::internal::GetCapturedStdout();
  int enveloppes = 0;
  for (EntreeCellule* e = a.grille().premiere(); e != a.grille().fin(); e = a.grille().suivante()) {
    if (e->element < 0 || !e->donnees || e->donnees->donneType() != CodeCellule::octaedre) continue;
    ++enveloppes;
    const std::uint32_t k = a.grille().numeroCourante();
    const double* v = e->donnees->donneDimensions(0);
    // The half-diagonals, then the measures after the centre and velocity.
    const int places[6] = {0, 1, 2, 3, 7, 8};
    for (int j = 0; j < 6; ++j) {
      const std::string& t = ecritures[(k + j) % nb];
      EXPECT_EQ(bits(v[places[j]]), bits(std::strtod(t.c_str(), nullptr))) << "cellule " << k << ", \"" << t << "\"";
    }
  }
  EXPECT_EQ(essai::somme(enveloppes), attendues);
  MPI_Barrier(essai::communicateur());
}

// Cells centred on the edge x = 0.25 between global elements 0 and 3, held
// by processes 0 and 1, in a piece that process 2 reads: both claim them,
// each is kept once.
TEST(TransfertsCellules, RepriseUneFoisParCellule)
{
  const int P = contexteParallele->donneNbProcesseurs();
  std::vector<int> procs(16, 2 % P);
  procs[0] = 0;
  procs[3] = 1 % P;
  DossierTemporaire dossier;
  const std::string commun = dossierCommun(dossier);
  Automate a(procs, 1, 0.0, 0.1);
  std::vector<CelluleEcrite> arete;
  for (const double y : {0.05, 0.15}) {
    const double x[2] = {0.25, y};
    arete.push_back({static_cast<int>(a.grille().numeroCellule(x)), 2, 0, -1, {x[0], x[1]}});
  }
  if (contexteParallele->donneRang() == 0)
    for (int p = 0; p < 3; ++p)
      ecrisPiece(commun + "/arete-" + std::to_string(p) + "_0_1.vtu", p == 2 ? arete : std::vector<CelluleEcrite>(), {});
  MPI_Barrier(essai::communicateur());
  a.zone->initialise(1.0);
  a.modele.zoneLiquide->initialise(1.0);
  a.repriseDe(commun + "/arete", "1");
  testing::internal::CaptureStdout();
  a.modele.lisEntreeReprise(0, a.etat);
  testing::internal::GetCapturedStdout();
  std::vector<std::array<int, 3>> lues;
  for (const auto& l : a.cellules())
    if (l[1] != CodeCellule::liquide) lues.push_back({l[0], l[1], l[2]});
  const std::vector<std::array<int, 3>> attendu = {{arete[0].N, 2, 0}, {arete[1].N, 2, 0}};
  EXPECT_EQ(lues, attendu);
  MPI_Barrier(essai::communicateur());
}

// The same edge cells in the piece of process 0 or of process 1, each of
// which holds one of the two elements: the reader keeps a cell only when its
// element holds it, else the other process does, and with its data; no
// process holds a second copy.
TEST(TransfertsCellules, RepriseDUneCelluleSurUneInterface)
{
  const int P = contexteParallele->donneNbProcesseurs();
  std::vector<int> procs(16, 2 % P);
  procs[0] = 0;
  procs[3] = 1 % P;
  DossierTemporaire dossier;
  const std::string commun = dossierCommun(dossier);
  for (int lecteur = 0; lecteur < 2; ++lecteur) {
    SCOPED_TRACE(lecteur);
    Automate a(procs, 1, 0.0, 0.1);
    std::vector<CelluleEcrite> arete;
    for (const double y : {0.05, 0.15}) {
      const double x[2] = {0.25, y};
      arete.push_back({static_cast<int>(a.grille().numeroCellule(x)), 2, 0, -1, {x[0], x[1]}});
    }
    const std::string nom = commun + "/interface" + std::to_string(lecteur);
    if (contexteParallele->donneRang() == 0)
      for (int p = 0; p < 3; ++p)
        ecrisPiece(nom + "-" + std::to_string(p) + "_0_1.vtu", p == lecteur ? arete : std::vector<CelluleEcrite>(), {});
    MPI_Barrier(essai::communicateur());
    a.zone->initialise(1.0);
    a.modele.zoneLiquide->initialise(1.0);
    a.repriseDe(nom, "1");
    testing::internal::CaptureStdout();
    a.modele.lisEntreeReprise(0, a.etat);
    testing::internal::GetCapturedStdout();
    std::vector<std::array<int, 3>> lues;
    std::map<int, int> copies;
    for (const auto& l : a.cellules()) {
      ++copies[l[0]];
      if (l[1] != CodeCellule::liquide) lues.push_back({l[0], l[1], l[2]});
    }
    const std::vector<std::array<int, 3>> attendu = {{arete[0].N, 2, 0}, {arete[1].N, 2, 0}};
    EXPECT_EQ(lues, attendu);
    for (const auto& [k, n] : copies) EXPECT_EQ(n, 1) << "cellule " << k;
    MPI_Barrier(essai::communicateur());
  }
}

// The model's own cell files, written at P processes, read back on another
// partition of the same count: the same grain and envelope cells.
TEST(TransfertsCellules, RepriseDesFichiersDuModele)
{
  const int P = contexteParallele->donneNbProcesseurs();
  DossierTemporaire dossier;
  const std::string commun = dossierCommun(dossier);
  std::vector<std::array<int, 3>> ecrites;
  {
    Automate a(tranchesRectangle(P), 1);
    a.remplit();
    a.modele.cheminSortie = commun + "/cellules";
    a.modele.nomSortie = "cellules";
    for (QuantiteCellule q : {QuantiteCellule::Typeaa, QuantiteCellule::Element, QuantiteCellule::Numero,
                              QuantiteCellule::Grain, QuantiteCellule::Orientation, QuantiteCellule::FractionEnveloppe,
                              QuantiteCellule::Structure, QuantiteCellule::Data})
      a.modele.champsAEcrire[static_cast<int>(q)] = true;
    a.modele.domainesSortie.push_back(
        std::make_unique<BoiteNew>(false, false, false, false, false, true, 0, 0, 0, 0, 0, 0, true, -1));
    testing::internal::CaptureStdout();
    a.modele.ecritCellulesParDomaine(5, 2, true);
    testing::internal::GetCapturedStdout();
    for (const auto& l : a.cellules())
      if (l[1] != CodeCellule::liquide) ecrites.push_back({l[0], l[1], l[2]});
    ASSERT_GT(ecrites.size(), 10u);
  }
  MPI_Barrier(essai::communicateur());

  Automate b(decale(tranchesRectangle(P), 1), 1);
  b.zone->initialise(1.0);
  b.modele.zoneLiquide->initialise(1.0);
  b.repriseDe(commun + "/cellules", "5");
  testing::internal::CaptureStdout();
  b.modele.lisEntreeReprise(0, b.etat);
  testing::internal::GetCapturedStdout();
  std::vector<std::array<int, 3>> lues;
  for (const auto& l : b.cellules())
    if (l[1] != CodeCellule::liquide) lues.push_back({l[0], l[1], l[2]});
  EXPECT_EQ(lues, ecrites);

  // The whole restart of action 3 on a linked model: work fields, zones of
  // a structure below its liquidus, a new grid, then the same cells.
  Automate c(decale(tranchesRectangle(P), 1), 1);
  c.lieReprise(commun + "/cellules", "5");
  {
    DossierDeTravailTemporaire ici;
    testing::internal::CaptureStdout();
    c.modele.repriseDepuisFichiers();
    const std::string sortie = testing::internal::GetCapturedStdout();
    const std::string r = std::to_string(contexteParallele->donneRang());
    EXPECT_NE(sortie.find(r + "> Allocation...\n"), std::string::npos) << sortie;
    EXPECT_NE(sortie.find(r + "> Lecture cellules...\n"), std::string::npos);
  }
  lues.clear();
  for (const auto& l : c.cellules())
    if (l[1] != CodeCellule::liquide) lues.push_back({l[0], l[1], l[2]});
  EXPECT_EQ(lues, ecrites);
  EXPECT_EQ(c.modele.numeroSortie, 6);

  // Without automatic creation nor allocation the restart first gives every
  // element the structure holds its cells, as a first step does: every cell
  // centred in the mesh has a record, and the cells read back (on the
  // writer's partition, each piece by its own process) find theirs.
  Automate d(tranchesRectangle(P), 1);
  d.modele.creationAuto = d.modele.allocationAuto = false;
  d.modele.gestionCellules = std::make_unique<GestionCellulesProfile>(false, false);
  d.lieReprise(commun + "/cellules", "5");
  {
    DossierDeTravailTemporaire ici;
    testing::internal::CaptureStdout();
    d.modele.repriseDepuisFichiers();
    testing::internal::GetCapturedStdout();
  }
  Automate plein(tranchesRectangle(P), 1);
  plein.remplit();
  std::set<int> attendues, presentes;
  for (const auto& l : plein.cellules()) attendues.insert(l[0]);
  lues.clear();
  for (const auto& l : d.cellules()) {
    presentes.insert(l[0]);
    if (l[1] != CodeCellule::liquide && l[1] != CodeCellule::grainRecreee) lues.push_back({l[0], l[1], l[2]});
  }
  EXPECT_EQ(presentes, attendues);
  EXPECT_EQ(lues, ecrites);
  MPI_Barrier(essai::communicateur());
}

// A site that fired before the output a run restarts from stays fired: the
// restart arms the sites of the elements below the liquidus again, but the
// piece names the germs that fired, which it takes back out. A site that
// never fired waits again, and so does one that an element entered again
// armed once more after its germ fired (it fires again when its turn
// comes, as in the run).
TEST(TransfertsCellules, RepriseNArmePasUnSiteQuiAGerme)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const std::vector<double> sites = {1, 0.3, 0.1, 1.0, 0, 1, 0.7, 0.3, 2.0, 0};
  struct Cas {
    const char* nom;
    std::vector<bool> evenements; // of the first site, in order: true fired, false armed again
    int attente;                  // the first site's waiting germs after the restart
  };
  const Cas table[] = {
      {"germe", {true}, 0},
      {"germe puis arme de nouveau", {true, false}, 1},
      {"germe, arme de nouveau, germe", {true, false, true}, 0},
  };
  for (const Cas& cas : table) {
    SCOPED_TRACE(cas.nom);
    DossierTemporaire dossier;
    const std::string commun = dossierCommun(dossier);
    {
      Automate a(tranchesRectangle(P), 1);
      a.modele.cheminSortie = commun + "/cellules";
      a.modele.nomSortie = "cellules";
      for (QuantiteCellule q : {QuantiteCellule::Typeaa, QuantiteCellule::Element, QuantiteCellule::Numero,
                                QuantiteCellule::Grain, QuantiteCellule::Orientation,
                                QuantiteCellule::FractionEnveloppe, QuantiteCellule::Structure, QuantiteCellule::Data})
        a.modele.champsAEcrire[static_cast<int>(q)] = true;
      a.modele.domainesSortie.push_back(
          std::make_unique<BoiteNew>(false, false, false, false, false, true, 0, 0, 0, 0, 0, 0, true, -1));
      // The first site's events on the master.
      if (contexteParallele->donneRang() == 0) {
        const double x[2] = {0.3, 0.1};
        for (const bool tire : cas.evenements)
          a.modele.germesTires.push_back({a.grille().numeroCellule(x), 0, 1.0, tire});
      }
      testing::internal::CaptureStdout();
      a.modele.ecritCellulesParDomaine(5, 2, true);
      testing::internal::GetCapturedStdout();
    }
    MPI_Barrier(essai::communicateur());

    Automate c(decale(tranchesRectangle(P), 1), 1);
    c.lieReprise(commun + "/cellules", "5", sites);
    {
      DossierDeTravailTemporaire ici;
      testing::internal::CaptureStdout();
      c.modele.repriseDepuisFichiers();
      testing::internal::GetCapturedStdout();
    }
    // Over all processes: the waiting germs of threshold 1 and 2, and the
    // fired germs each process now keeps for its own outputs.
    int compte[3] = {0, 0, static_cast<int>(c.modele.germesTires.size())};
    for (const auto& [k, cellule] : c.modele.sitesGermination)
      for (const auto& [seuil, germe] : cellule.germes) ++compte[seuil == 1.0 ? 0 : 1];
    MPI_Allreduce(MPI_IN_PLACE, compte, 3, MPI_INT, MPI_SUM, essai::communicateur());
    EXPECT_EQ(compte[0], cas.attente);
    EXPECT_EQ(compte[1], 1);
    EXPECT_EQ(compte[2], 1 - cas.attente);
    MPI_Barrier(essai::communicateur());
  }
}

// The events of a cell (a germ that fired there, the cell given back by its
// solid element) go with the cell's element at a repartitioning, the cell
// held or not: afterwards each lives on the one process that holds the
// element, so that its later events (the site armed again, the cell taken
// back) follow them there and the restart pieces tell the cell's last state.
TEST(TransfertsCellules, RepartitionEmporteLesEvenementsDesCellules)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const std::vector<int> procs = tranchesRectangle(P);
  const std::vector<int> nouveaux = decale(procs, 1);
  // Element 0's cells were given back: the grid holds none of them.
  const int G0 = 0;
  Automate a(procs, 1);
  a.remplit([&](int G) { return G != G0; });
  const double x[2] = {0.3, 0.1};
  const std::uint32_t tire = a.grille().numeroCellule(x);
  auto tient = [&](std::uint32_t c) {
    const EntreeCellule* e = a.grille().trouveEntree(c);
    return e != a.grille().fin() && e->element >= 0;
  };
  if (tient(tire)) a.modele.germesTires.push_back({tire, 0, 1.0, true});
  int rendue = -1;
  std::unique_ptr<Simplex> s(a.maillage()->creeSimplex());
  for (int e = 0; e < a.maillage()->nbElementsLocaux(); ++e)
    if ((*a.globaux)[e] == G0) {
      a.maillage()->remplitSimplex(e, s.get());
      rendue = static_cast<int>(a.cellulesDe(*s).at(0));
      GestionCellules::CelluleRendue r;
      r.cellule = static_cast<std::uint32_t>(rendue);
      r.grain = 0;
      r.structure = 0;
      r.element = e;
      a.grille().ajouteCelluleRendue(r);
    }
  MPI_Allreduce(MPI_IN_PLACE, &rendue, 1, MPI_INT, MPI_MAX, essai::communicateur());
  ASSERT_GE(rendue, 0);  // the same on every process

  a.migreVers(nouveaux);

  const int rang = contexteParallele->donneRang();
  const bool tientTire = tient(tire), tientRendue = nouveaux[G0] == rang;
  int detenteurs = tientTire;
  MPI_Allreduce(MPI_IN_PLACE, &detenteurs, 1, MPI_INT, MPI_SUM, essai::communicateur());
  EXPECT_EQ(detenteurs, 1);
  // Every process goes on to the collectives below, whatever it holds.
  EXPECT_EQ(a.modele.germesTires.size(), tientTire ? 1u : 0u);
  if (tientTire && a.modele.germesTires.size() == 1) {
    EXPECT_EQ(a.modele.germesTires[0].cellule, tire);
  }
  EXPECT_EQ(a.grille().cellulesRendues.size(), tientRendue ? 1u : 0u);
  if (tientRendue && a.grille().cellulesRendues.size() == 1) {
    EXPECT_EQ(a.grille().cellulesRendues[0].cellule, static_cast<std::uint32_t>(rendue));
    EXPECT_TRUE(a.grille().estRendueEnCours(0));
    // The element takes its cell back: the cell stands given back nowhere.
    a.grille().reprendCelluleRendue(static_cast<std::uint32_t>(rendue));
  }
  int enCours = 0;
  for (std::size_t i = 0; i < a.grille().cellulesRendues.size(); ++i) enCours += a.grille().estRendueEnCours(i);
  MPI_Allreduce(MPI_IN_PLACE, &enCours, 1, MPI_INT, MPI_SUM, essai::communicateur());
  EXPECT_EQ(enCours, 0);
  MPI_Barrier(essai::communicateur());
}

// A remeshing renumbers the elements: a given-back cell then names the
// element of the new mesh that holds its centre, whatever its number was.
TEST(TransfertsCellules, RemaillageRetrouveLElementDesCellulesRendues)
{
  const int G0 = 0;
  Automate a(tranchesRectangle(contexteParallele->donneNbProcesseurs()), 1);
  a.remplit([&](int G) { return G != G0; });
  const int n = a.maillage()->nbElementsLocaux();
  int element = -1;
  std::uint32_t rendue = 0;
  std::unique_ptr<Simplex> s(a.maillage()->creeSimplex());
  for (int e = 0; e < n; ++e)
    if ((*a.globaux)[e] == G0) {
      a.maillage()->remplitSimplex(e, s.get());
      element = e;
      rendue = a.cellulesDe(*s).at(0);
      GestionCellules::CelluleRendue r;
      r.cellule = rendue;
      r.grain = 0;
      r.structure = 0;
      r.element = (e + 1) % n;  // the number it had in the old mesh
      a.grille().ajouteCelluleRendue(r);
    }
  testing::internal::CaptureStdout();
  a.modele.transfereCellulesRemaillage(a.maillage(), a.etat, false);
  testing::internal::GetCapturedStdout();
  if (element >= 0) {
    EXPECT_EQ(a.grille().elementRendu(rendue), element);
  }
  MPI_Barrier(essai::communicateur());
}

// A restart piece with only field data: the given-back cells (cell,
// grain, structure, stored flag, angle) and the fired germs (cell,
// structure, threshold) of these lines.
void ecrisDonneesReprise(const std::string& nom, const std::vector<std::string>& rendues,
                         const std::vector<std::string>& tires)
{
  std::ofstream f(nom);
  f << "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <UnstructuredGrid>\n"
    << "    <FieldData>\n";
  auto tableau = [&](const char* nom, const std::vector<std::string>& lignes, int composantes) {
    if (lignes.empty()) return;
    f << "      <DataArray type=\"Float64\" Name=\"" << nom << "\" NumberOfTuples=\"" << lignes.size()
      << "\" NumberOfComponents=\"" << composantes << "\" format=\"ascii\">\n";
    for (const std::string& l : lignes) f << l << "\n";
    f << "      </DataArray>\n";
  };
  tableau("CellulesRendues", rendues, 5);
  tableau("GermesTires", tires, 3);
  f << "    </FieldData>\n    <Piece NumberOfPoints=\"0\" NumberOfCells=\"0\">\n    </Piece>\n"
    << "  </UnstructuredGrid>\n</VTKFile>\n";
}

// A fired germ of the restart pieces whose cell no element holds (the grid
// reaches past the rectangle) disarms no site: the restart goes on without
// it and the master says so once, with the count over every piece; the
// germs of cells in the mesh are kept, each by one process.
TEST(TransfertsCellules, RepriseSignaleLesGermesTiresHorsDuMaillage)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const int rang = contexteParallele->donneRang();
  DossierTemporaire dossier;
  const std::string commun = dossierCommun(dossier);
  Automate c(tranchesRectangle(P), 1);
  const double dedans[2] = {0.3, 0.1}, dehors[2] = {-0.03, 0.1};
  const std::string N = std::to_string(c.grille().numeroCellule(dedans));
  const std::string H = std::to_string(c.grille().numeroCellule(dehors));
  // One germ outside the mesh in each of P + 1 pieces, one inside in the first.
  if (rang == 0)
    for (int p = 0; p <= P; ++p)
      ecrisDonneesReprise(commun + "/cellules-" + std::to_string(p) + "_0_5.vtu", {},
                          p == 0 ? std::vector<std::string>{N + " 0 1", H + " 0 1"} : std::vector<std::string>{H + " 0 2"});
  MPI_Barrier(essai::communicateur());
  c.lieReprise(commun + "/cellules", "5");
  std::string sortie;
  {
    DossierDeTravailTemporaire ici;
    testing::internal::CaptureStdout();
    c.modele.repriseDepuisFichiers();
    sortie = testing::internal::GetCapturedStdout();
  }
  const std::string attendu = "Attention : ModeleCellules " + std::string(c.modele.donneNom()) + " : " + std::to_string(P + 1) +
                              " germe(s) tire(s) des pieces de reprise dans aucun element du maillage, ignore(s) : "
                              "aucun site n'y est arme\n";
  std::size_t lignes = 0;
  for (std::size_t i = sortie.find("Attention"); i != std::string::npos; i = sortie.find("Attention", i + 1)) ++lignes;
  EXPECT_EQ(lignes, rang == 0 ? 1u : 0u) << sortie;
  if (rang == 0) {
    EXPECT_NE(sortie.find(attendu), std::string::npos) << sortie;
  }
  int gardes = static_cast<int>(c.modele.germesTires.size());
  MPI_Allreduce(MPI_IN_PLACE, &gardes, 1, MPI_INT, MPI_SUM, essai::communicateur());
  EXPECT_EQ(gardes, 1);
  MPI_Barrier(essai::communicateur());
}

// Spherulite nuclei (their cell's own data, named by the table of known
// grains), one alone in a liquid cell and one added to an envelope cell,
// on elements that all move to the next process. The table follows its
// spherulites: the sender forgets them when its cells release them, the
// receiver names the objects its new cells hold. The model's destructor then
// frees every spherulite once, the member of a multiple too.
TEST(TransfertsCellules, SpherolitesSuiventLeursCellulesDansLaTable)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const int rang = contexteParallele->donneRang();
  const std::vector<int> procs = tranchesRectangle(P);
  const std::vector<int> nouveaux = decale(procs, 1);
  Automate a(procs, 2);
  a.remplit();
  int crees[2] = {-1, -1};
  for (EntreeCellule* e = a.grille().premiere(); e != a.grille().fin(); e = a.grille().suivante()) {
    if (e->element < 0 || !e->donnees) continue;
    const int type = e->donnees->donneType();
    const int k = type == CodeCellule::liquide ? 0 : type == CodeCellule::octaedre ? 1 : -1;
    if (k < 0 || crees[k] >= 0) continue;
    double x[2];
    a.grille().centreCellule(a.grille().numeroCourante(), x);
    const int numero = 1000 * (k + 1) + rang;
    auto* s = new DCSpherolite(numero, 0.01, 2, x, 1.0, false, false);
    e->donnees = k == 0 ? s : e->donnees->ajouteStructure(s);
    if (k == 1) {
      ASSERT_EQ(e->donnees->donneType(), CodeCellule::multiple);
    }
    a.modele.grainsConnus.emplace(numero, s);
    crees[k] = numero;
  }
  std::vector<int> tous(static_cast<std::size_t>(2 * P));
  MPI_Allgather(crees, 2, MPI_INT, tous.data(), 2, MPI_INT, essai::communicateur());

  a.migreVers(nouveaux);

  // The spherulites the cells of this process hold now, by number.
  std::map<int, DonneesCellulaire*> tenues;
  for (EntreeCellule* e = a.grille().premiere(); e != a.grille().fin(); e = a.grille().suivante()) {
    if (e->element < 0 || !e->donnees) continue;
    for (int l = 0; l < e->donnees->donneNombreStructures(); ++l)
      if (e->donnees->donneTypeStructure(l) == CodeCellule::spherolite)
        tenues[*e->donnees->donneNumeroGrain(l)] = e->donnees->donneGrain(l);
  }
  std::map<int, DonneesCellulaire*> nommees;
  for (const auto& [n, g] : a.modele.grainsConnus)
    if (n >= 1000) nommees[n] = g;
  EXPECT_EQ(nommees, tenues);
  // Those of the previous process came here (its own went to the next one).
  const int precedent = (rang + P - 1) % P;
  std::set<int> attendues, recues;
  for (int k = 0; k < 2; ++k)
    if (tous[2 * precedent + k] >= 0) attendues.insert(tous[2 * precedent + k]);
  for (const auto& [n, g] : tenues) recues.insert(n);
  EXPECT_EQ(recues, attendues);
  const int total = essai::somme(static_cast<int>(attendues.size()));
  EXPECT_GT(total, 0);
}

} // namespace
