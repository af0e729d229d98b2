// Partitioning runs at every process count. A mesh given whole on the master
// (the road of the key "M"), or as parts of which one is missing (the road of
// "Mpar" that repartitions), is migrated over the processes and its topology
// rebuilt; parts all given only get their topology (the preparing road). Each
// result is checked against the sequential mesh, whatever the process count.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "VerificationMaillage.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "maillage/Maillage.h"
#include "parallele/VoisinagePar.h"
#include "parallele/Vois.h"
#include "parallele/migration/MeshMigration.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

bool estMaitre() { return rangEssai() == contexteParallele->donneMaitre(); }

struct CasGlobal
{
  const char* nom;
  MaillageGenere global;
};

std::vector<CasGlobal> casGlobaux()
{
  return {{"carre de triangles", generateur::rectangleTriangles(6, 5, false)},
          {"cube de tetraedres", generateur::boiteTetraedres(3, 3, 3, false)},
          {"deux triangles", generateur::rectangleTriangles(1, 1, false)},
          {"un tetraedre par cube, deux cubes", generateur::boiteTetraedres(2, 1, 1, false)}};
}

MaillageGenere avecFaces(const MaillageGenere& g)
{
  MaillageGenere m = g;
  generateur::ajouteFacesFrontiere(m);
  return m;
}

// A row as the sorted global numbers of its vertices (a face's closing 0 left
// out): the same simplex whatever the vertex order.
using Cle = std::vector<int>;

Cle cle(const int* ligne, int v)
{
  Cle c;
  for (int j = 0; j < v; ++j)
    if (ligne[j] != 0) c.push_back(ligne[j]);
  std::sort(c.begin(), c.end());
  return c;
}

// Global number of every local node of the partitioned mesh (own k at k, ghost
// p at N + 1 + p), the ghosts' taken from their owners; `numeros` gives the
// global number of each own node.
std::vector<int> numerosLocaux(MaillageT& m, const std::vector<int>& numeros)
{
  std::vector<int> tous(static_cast<std::size_t>(m.donnePremierIndice()) + m.donneNbNoeuds() +
                            m.nbNoeudsRecouvrement() + 1,
                        0);
  std::copy(numeros.begin(), numeros.end(), tous.begin());
  m.ExporteVersMaillage(tous.data(), 1, MPI_INT);
  return tous;
}

// The properties every partition must have. `numeros[k]` is the global number
// (in g) of own node k of this process; `parNumeros` says that the gathered
// mesh is in g's numbering (else it is compared up to renumbering).
void verifiePartition(Partitionnement& p, const MaillageGenere& g, const std::vector<int>& numeros,
                      bool parNumeros, const std::string& quoi)
{
  SCOPED_TRACE(quoi);
  MaillageT& m = *p.donneMaillage();
  const MaillageGenere complet = avecFaces(g);
  const int d = g.dimension, v = g.nbSommets, volumes = g.nbLignes();

  // Counts: every node, element and boundary face once.
  EXPECT_EQ(somme(m.donneNbNoeuds()), g.nbNoeuds);
  EXPECT_EQ(somme(m.nbElementsLocaux()), volumes);
  EXPECT_EQ(somme(m.donneNbFacesFrontiere()), complet.nbFaces);
  EXPECT_EQ(p.donneNbEntitesLocales(NOEUDS), m.donneNbNoeuds());
  EXPECT_EQ(p.donneNbEntitesLocales(ELEMENTS), m.donneNbEntites(ELEMENTS));

  // Chains, ghost list, sharing lists, neighbours local and external (these
  // reciprocal).
  const std::string probleme = verification::verifieTout(m);
  EXPECT_EQ(probleme, "") << "processus " << rangEssai();

  // Own coordinates from the input; ghost coordinates equal their owners'.
  ASSERT_EQ(static_cast<int>(numeros.size()), m.donneNbNoeuds() + 1);
  for (int k = 1; k <= m.donneNbNoeuds(); ++k)
    for (int j = 0; j < d; ++j)
      ASSERT_EQ(m.donneCoordonneesNoeud(k)[j], g.coordonnees[(numeros[k] - 1) * d + j]) << "noeud " << k;
  const std::vector<int> tous = numerosLocaux(m, numeros);
  const int N = m.donneNbNoeuds();
  for (int q = 0; q < m.nbNoeudsRecouvrement(); ++q) {
    const int n = tous[N + 1 + q];
    ASSERT_GE(n, 1);
    for (int j = 0; j < d; ++j)
      ASSERT_EQ(m.donneCoordonneesExternes()[q * d + j], g.coordonnees[(n - 1) * d + j]) << "fantome " << q;
  }
  // Every row names the right simplex of the input.
  std::vector<Cle> attendues, locales;
  for (int e = 0; e < complet.nbLignes(); ++e) attendues.push_back(cle(&complet.lignes[e * v], v));
  std::sort(attendues.begin(), attendues.end());
  for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e) {
    std::vector<int> ligne(v);
    for (int j = 0; j < v; ++j) {
      const Paire s = m.connectivite()[e * v + j];
      ligne[j] = s.numero == 0 ? 0 : tous[m.numeroLocalNoeud(s.numero, s.proc)];
    }
    const Cle c = cle(ligne.data(), v);
    EXPECT_TRUE(std::binary_search(attendues.begin(), attendues.end(), c)) << "ligne " << e;
    EXPECT_EQ(ligne[v - 1] == 0, e >= m.nbElementsLocaux()) << "ligne " << e;
  }

  // The whole mesh gathered on the master is the input.
  std::unique_ptr<Maillage> rassemble(p.rassembleMaillage());
  ASSERT_EQ(rassemble != nullptr, estMaitre());
  if (rassemble) {
    ASSERT_EQ(rassemble->donneNbNoeuds(), g.nbNoeuds);
    ASSERT_EQ(rassemble->donneNbElements(), complet.nbLignes());
    std::vector<int> renumero(g.nbNoeuds + 1, 0); // gathered node -> input node
    if (parNumeros) {
      for (int n = 1; n <= g.nbNoeuds; ++n) renumero[n] = n;
    } else {
      // Coordinates are unique in these meshes.
      std::vector<std::pair<std::array<double, 3>, int>> x;
      for (int n = 1; n <= g.nbNoeuds; ++n) {
        std::array<double, 3> c{0, 0, 0};
        std::copy(g.coordonnees.data() + (n - 1) * d, g.coordonnees.data() + n * d, c.begin());
        x.emplace_back(c, n);
      }
      std::sort(x.begin(), x.end());
      for (int n = 1; n <= g.nbNoeuds; ++n) {
        std::array<double, 3> c{0, 0, 0};
        std::copy(rassemble->donneX(n), rassemble->donneX(n) + d, c.begin());
        auto it = std::lower_bound(x.begin(), x.end(), std::make_pair(c, 0));
        ASSERT_TRUE(it != x.end() && it->first == c) << "noeud rassemble " << n;
        renumero[n] = it->second;
      }
    }
    for (int n = 1; n <= g.nbNoeuds; ++n)
      for (int j = 0; j < d; ++j)
        ASSERT_EQ(rassemble->donneX(n)[j], g.coordonnees[(renumero[n] - 1) * d + j]) << "noeud " << n;
    std::vector<Cle> recues;
    for (int e = 0; e < rassemble->donneNbElements(); ++e) {
      std::vector<int> ligne(rassemble->donneT(e), rassemble->donneT(e) + v);
      for (int& x : ligne) x = x == 0 ? 0 : renumero[x];
      EXPECT_EQ(ligne[v - 1] == 0, e >= volumes) << "ligne rassemblee " << e;
      // In the input numbering the volume rows come back as they were read.
      for (int j = 0; parNumeros && e < volumes && j < v; ++j) ASSERT_EQ(ligne[j], g.lignes[e * v + j]) << "element " << e;
      recues.push_back(cle(ligne.data(), v));
    }
    std::sort(recues.begin(), recues.end());
    EXPECT_EQ(recues, attendues);
  }

  // A P1 field scattered from the master and gathered back is unchanged;
  // each own node receives the value of its global number.
  auto valeur = [](int n) { return 100.0 * n + 0.25; };
  const Paire* origines = m.donneOrigineNoeuds();
  std::unique_ptr<ChampDefaut> sequentiel;
  if (estMaitre()) {
    sequentiel = std::make_unique<ChampDefaut>(g.nbNoeuds, g.nbNoeuds, 1, 1, "T", 0, "P1_Scalaire");
    for (int n = 1; n <= g.nbNoeuds; ++n) sequentiel->getValeursEntite(n)[0] = valeur(n);
  }
  std::unique_ptr<Champ_Par> champ(p.distribueChamp(sequentiel.get(), nullptr));
  ASSERT_NE(champ, nullptr);
  ASSERT_STREQ(champ->getType(), "P1_Scalaire_Par");
  for (int k = 1; k <= N; ++k) ASSERT_EQ(champ->getValeur(k, 0), valeur(origines[k].numero)) << "noeud " << k;
  std::unique_ptr<ChampDefaut> retour(p.rassembleChamp(champ.get(), nullptr));
  ASSERT_EQ(retour != nullptr, estMaitre());
  for (int n = 1; retour && n <= g.nbNoeuds; ++n) ASSERT_EQ(retour->getValeursEntite(n)[0], valeur(n)) << "noeud " << n;
}

// Input number of each own node, found by its coordinates (unique in these
// meshes).
std::vector<int> numerosParCoordonnees(const MaillageT& m, const MaillageGenere& g)
{
  const int d = g.dimension;
  std::vector<std::pair<std::vector<double>, int>> x;
  for (int n = 1; n <= g.nbNoeuds; ++n)
    x.emplace_back(std::vector<double>(g.coordonnees.data() + (n - 1) * d, g.coordonnees.data() + n * d), n);
  std::sort(x.begin(), x.end());
  std::vector<int> numeros(m.donneNbNoeuds() + 1, 0);
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    const std::vector<double> c(m.donneCoordonneesNoeud(k), m.donneCoordonneesNoeud(k) + d);
    auto it = std::lower_bound(x.begin(), x.end(), std::make_pair(c, 0));
    if (it != x.end() && it->first == c) numeros[k] = it->second;
  }
  return numeros;
}

// The whole mesh on the master, empty meshes elsewhere: the road of "M".
std::unique_ptr<Partitionnement> depuisLeMaitre(const MaillageGenere& g)
{
  return std::make_unique<Partitionnement>(contexteParallele->donneMaitre(), g.nbNoeuds, g.dimension, g.nbLignes(),
                                           g.nbSommets, g.coordonnees.data(), g.lignes.data());
}

// The parts of the elements `procs` gives (domain files), concatenated
// numbering.
std::unique_ptr<Partitionnement> depuisLesParties(const MaillageGenere& g, const std::vector<int>& procs,
                                                  int aPartitionner)
{
  PartieEssai partie = partieDe(g, procs, rangEssai());
  MaillageT* m = partie.maillage.release();
  auto p = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  p->setNumerotationConcatenee(1);
  p->setAPartitionner(aPartitionner);
  return p;
}

// Everything a run reads from the partitioned mesh, as text: counts,
// connectivity, coordinates (own and ghost), origins, chains, ghost list,
// sharing lists, node and face sets, neighbour table, external elements,
// node adjacency, and the partitioning's count tables. Two meshes built
// alike give the same text, bit for bit.
std::string portrait(const Partitionnement& p)
{
  std::ostringstream o;
  o.precision(17);
  const MaillageT& m = *p.donneMaillage();
  const int f = m.donnePremierIndice(), N = m.donneNbNoeuds(), E = m.donneNbEntites(ELEMENTS);
  const int V = m.donneNbSommets(), d = m.donneDimension(), G = m.nbNoeudsRecouvrement();
  o << "comptes " << N << " " << E << " " << m.donneNbFacesFrontiere() << " " << G << " "
    << m.donneNbElementsExternes() << "\nlignes";
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(E) * V; ++i) o << " " << m.connectivite()[i];
  o << "\ncoordonnees";
  for (int k = f; k < f + N; ++k)
    for (int j = 0; j < d; ++j) o << " " << m.donneCoordonneesNoeud(k)[j];
  for (int i = 0; i < G * d; ++i) o << " " << m.donneCoordonneesExternes()[i];
  o << "\norigines";
  for (int k = 0; k < f + N; ++k) o << " " << m.donneOrigineNoeuds()[k];
  for (int e = 0; e < E; ++e) o << " " << m.donneOrigineElements()[e];
  o << "\nfantomes";
  for (int g = 0; g < G; ++g) o << " " << m.noeudsRecouvrement()[g];
  o << "\nexternes";
  for (int k = 0; k < m.donneNbElementsExternes(); ++k) o << " " << *m.donneElementExterne(k);
  o << "\npoids";
  for (int e = 0; m.donnePoidE() && e < E; ++e) o << " " << m.donnePoidE()[e];
  o << "\nautour";
  for (int k = f; k < f + N; ++k) o << " " << m.donneNbElementsNoeudsTotal()[k] << "/" << m.donneNbElementsVolumeNoeudsTotal()[k];
  o << "\n";
  m.afficheTampons(o);
  m.afficheInverse(o);
  for (NoeudListe** listes : {m.donneProcsNoeuds(), m.donneCorrespondances()}) {
    o << "listes";
    for (int k = f; listes && k < f + N; ++k)
      for (int v : verification::detail::valeurs(listes[k])) o << " " << k << ":" << v;
    o << "\n";
  }
  m.afficheExternes(o);
  m.afficheVoisinsElements(o);
  for (const Vois* v : {m.voisEnvoi(), m.voisReception(), m.voisFaces(), m.voisFacesReception()}) {
    o << "vois";
    for (int i = 0; v && i < v->donneNbVois(); ++i) o << " " << v->donneVoisin(i) << ":" << v->donneNombre(i);
    o << "\n";
  }
  if (m.donneVoisinagePar()) m.donneVoisinagePar()->affiche(o);
  o << "tables " << p.donneNbEntitesLocales(NOEUDS) << " " << p.donneNbEntitesLocales(ELEMENTS);
  for (int type : {NOEUDS, ELEMENTS})
    for (int q = 0; p.donneNbEntitesParProcessus(type) && q < nbProcsEssai(); ++q)
      o << " " << p.donneNbEntitesParProcessus(type)[q];
  // The initial mesh: its counts and origins, which the gathers and scatters
  // read.
  const MaillageT& i = *p.donneMaillageInitial();
  o << "\ninitial " << i.donneNbNoeuds() << " " << i.donneNbEntites(ELEMENTS) << " " << i.donneNbFacesFrontiere();
  for (int k = 0; i.donneOrigineNoeuds() && k < i.donnePremierIndice() + i.donneNbNoeuds(); ++k)
    o << " " << i.donneOrigineNoeuds()[k];
  for (int e = 0; i.donneOrigineElements() && e < i.donneNbEntites(ELEMENTS); ++e) o << " " << i.donneOrigineElements()[e];
  o << "\n";
  return o.str();
}

// The steps of effectue one by one as they run on several processes: the
// topology of both meshes before the migration, the automatic migration,
// the rebuild after it, with the initial mesh's own boundary faces.
void effectueParEtapes(Partitionnement& p)
{
  MaillageT& m = *p.donneMaillage();
  MaillageT& initial = *p.donneMaillageInitial();
  p.reconstruitTopologies();
  initial.libereConnectivite();
  m.retireFacesFrontiere(0);
  m.libereFacesFrontiere();
  MeshMigration(0.035 + 0.05 * std::log10(static_cast<double>(nbProcsEssai())), m, initial, 1, nullptr);
  m.recupereCoordonnees(initial);
  initial.libereCoordonnees();
  p.reconstruitApresMigration();
  p.metAJourTables();
  m.calculeNbElementsParNoeud();
}

// The lines of `sortie` after the first that is `debut`, up to the next that
// is `fin` (both left out; with `avecBornes`, both kept).
std::vector<std::string> lignesEntre(const std::string& sortie, const std::string& debut, const std::string& fin,
                                     bool avecBornes)
{
  std::vector<std::string> lignes;
  std::istringstream flux(sortie);
  bool dedans = false;
  for (std::string ligne; std::getline(flux, ligne);) {
    if (!dedans) {
      dedans = ligne == debut;
      if (dedans && avecBornes) lignes.push_back(ligne);
      continue;
    }
    if (ligne == fin) {
      if (avecBornes) lignes.push_back(ligne);
      return lignes;
    }
    lignes.push_back(ligne);
  }
  lignes.push_back("(pas de ligne \"" + fin + "\")");
  return lignes;
}

} // namespace

// With the verbose flag on, a partition at one process lists what the
// automatic migration lists there, line for line with its figures: the
// strategies of the steps its schedule runs there, the spread 0 and the
// target, 0.035 times the load of the 8 x 8 square (81 nodes and 128
// triangles), though its steps, which move nothing on one process, do not
// run. With the reports flag alone, it lists what the migration lists too.
TEST(PartitionnementEffectue, ListeDeLaMigrationAUnProcessus)
{
  if (nbProcsEssai() > 1) GTEST_SKIP() << "la partition sans etapes est celle d'un seul processus";
  const bool verbeux = modeVerbeux, rapports = modeRapports;
  const MaillageGenere carre = generateur::rectangleTriangles(8, 8, false);
  for (const bool bavard : {true, false}) {
    SCOPED_TRACE(bavard ? "verbeux" : "rapports");
    modeVerbeux = bavard;
    modeRapports = !bavard;
    auto rapide = depuisLeMaitre(carre);
    ::testing::internal::CaptureStdout();
    const int statut = rapide->effectue();
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    auto reference = depuisLeMaitre(carre);
    ::testing::internal::CaptureStdout();
    effectueParEtapes(*reference);
    const std::string sortieMigration = ::testing::internal::GetCapturedStdout();
    modeVerbeux = verbeux;
    modeRapports = rapports;
    ASSERT_EQ(statut, 0);

    const char* entree = "We are in MeshMigration ...";
    const char* sortieDriver = "we are leaving MeshMigration ...";
    EXPECT_EQ(lignesEntre(sortie, entree, sortieDriver, true), lignesEntre(sortieMigration, entree, sortieDriver, true))
        << sortie << "---\n" << sortieMigration;
    EXPECT_EQ(portrait(*rapide), portrait(*reference));
    if (!bavard) continue;
    const std::vector<std::string> attendue = {"We are in MeshMigration ...",
                                               "(1 2)(1 2)(13 13)(17 17)old-new ...",
                                               "recuperation coordonnes ...",
                                               "",
                                               "Partition finale :  max-min=0.000000 pour 7.315000",
                                               "we are leaving MeshMigration ..."};
    EXPECT_EQ(lignesEntre(sortie, "Debut du partitionnement", "Partitionnement effectue", false), attendue) << sortie;
  }
}

// effectue gives the mesh, numbering, faces and ghost tables of its steps run
// one by one with the whole topology of both meshes before the migration, at
// every process count (effectue builds neither; on one process it runs no
// migration step).
TEST(PartitionnementEffectue, CommeSesEtapes)
{
  std::vector<CasGlobal> cas = casGlobaux();
  cas.push_back({"cube de tetraedres, 4 x 3 x 2", generateur::boiteTetraedres(4, 3, 2, false)});
  for (const CasGlobal& c : cas) {
    SCOPED_TRACE(c.nom);
    auto rapide = depuisLeMaitre(c.global);
    ASSERT_EQ(rapide->effectue(), 0);
    auto reference = depuisLeMaitre(c.global);
    effectueParEtapes(*reference);
    EXPECT_EQ(portrait(*rapide), portrait(*reference)) << "processus " << rangEssai();
    EXPECT_EQ(rapide->donneMaillageInitial()->connectivite(), nullptr);
  }
}

// The table of the issue: each mesh at this process count, from the master.
TEST(PartitionnementEffectue, DepuisLeMaitre)
{
  for (const CasGlobal& c : casGlobaux()) {
    auto p = depuisLeMaitre(c.global);
    ASSERT_EQ(p->effectue(), 0);
    MaillageT& m = *p->donneMaillage();
    // The global numbering is the one read: own node k is input node
    // origin(k).
    std::vector<int> numeros(m.donneNbNoeuds() + 1, 0);
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      ASSERT_EQ(m.donneOrigineNoeuds()[k].proc, contexteParallele->donneMaitre());
      numeros[k] = m.donneOrigineNoeuds()[k].numero;
    }
    verifiePartition(*p, c.global, numeros, true, c.nom);
    // The initial mesh keeps neither connectivity nor coordinates.
    EXPECT_EQ(p->donneMaillageInitial()->connectivite(), nullptr);
    EXPECT_EQ(p->donneMaillageInitial()->donneCoordonnees(), nullptr);
  }
}

// Parts from domain files of which the last is missing: the mesh is
// partitioned again, in the concatenated numbering.
TEST(PartitionnementEffectue, PartieManquante)
{
  const int P = nbProcsEssai();
  for (const CasGlobal& c : casGlobaux()) {
    auto p = depuisLesParties(c.global, tranches(c.global.nbLignes(), std::max(1, P - 1)), 1);
    ASSERT_EQ(p->effectue(), 0);
    MaillageT& m = *p->donneMaillage();
    verifiePartition(*p, c.global, numerosParCoordonnees(m, c.global), false, c.nom);
  }
}

// Parts all given and nothing to partition: each process keeps its elements,
// and the numbering is the concatenation of the parts.
TEST(PartitionnementEffectue, SansPartitionner)
{
  const int P = nbProcsEssai();
  for (const CasGlobal& c : casGlobaux()) {
    const std::vector<int> procs = tranches(c.global.nbLignes(), P);
    const int mesElements = static_cast<int>(std::count(procs.begin(), procs.end(), rangEssai()));
    auto p = depuisLesParties(c.global, procs, 0);
    ASSERT_EQ(p->effectue(), 0);
    MaillageT& m = *p->donneMaillage();
    EXPECT_EQ(m.nbElementsLocaux(), mesElements);
    int avant = 0;
    const int n = m.donneNbNoeuds();
    MPI_Exscan(&n, &avant, 1, MPI_INT, MPI_SUM, communicateur());
    if (rangEssai() == 0) avant = 0;
    for (int k = 1; k <= n; ++k) ASSERT_EQ(m.donneOrigineNoeuds()[k], Paire(avant + k, contexteParallele->donneMaitre())) << c.nom << " " << k;
    verifiePartition(*p, c.global, numerosParCoordonnees(m, c.global), false, c.nom);
  }
}

// The constructor from a partitioned mesh: with 0 only the tables and the
// concatenated numbering, with 1 a partition at once.
TEST(PartitionnementEffectue, DepuisUnMaillage)
{
  const int P = nbProcsEssai();
  const MaillageGenere g = casGlobaux()[0].global;
  for (int aPartitionner : {0, 1}) {
    SCOPED_TRACE(aPartitionner);
    PartieEssai partie = partieDe(g, tranches(g.nbLignes(), std::max(1, P - 1)), rangEssai());
    const int n = partie.maillage->donneNbNoeuds();
    Partitionnement p(partie.maillage.release(), aPartitionner, true);
    EXPECT_EQ(p.donneNumerotationConcatenee(), 1);
    if (aPartitionner == 1) {
      verifiePartition(p, g, numerosParCoordonnees(*p.donneMaillage(), g), false, "partitionne");
      continue;
    }
    EXPECT_EQ(p.donneNbEntitesLocales(NOEUDS), n);
    int avant = 0;
    MPI_Exscan(&n, &avant, 1, MPI_INT, MPI_SUM, communicateur());
    if (rangEssai() == 0) avant = 0;
    for (int k = 1; k <= n; ++k) ASSERT_EQ(p.donneMaillage()->donneOrigineNoeuds()[k].numero, avant + k) << k;
  }
}
