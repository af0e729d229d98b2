// Migration steps on unbalanced splits: every (affinity, choice) pair the
// drivers use and every choice with its own affinity, several steps in a row,
// each followed by the consistency checks of a distributed mesh; at the end
// the old mesh learns where everything went, the moved nodes fetch their
// coordinates and the face neighbours are matched, and every vertex of every
// element must sit where the global mesh puts it.

#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "VerificationMaillage.h"
#include "commun/ContexteEssai.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/EtapeMigration.h"
#include "parallele/migration/ParametresAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

// Everything on process 0 (the master read the mesh), or 60 % on process 0 and
// the rest in slices over the others.
std::vector<int> toutSurZero(int E, int) { return std::vector<int>(E, 0); }
std::vector<int> desequilibre(int E, int P)
{
  std::vector<int> procs(E, 0);
  const int premier = (3 * E) / 5;
  for (int e = premier; e < E && P > 1; ++e)
    procs[e] = 1 + static_cast<int>(static_cast<long long>(e - premier) * (P - 1) / (E - premier));
  return procs;
}

// Weights and qualities that differ from entity to entity, so that one
// carried to the wrong entity shows.
PartieEssai prepare(const MaillageGenere& g, const std::vector<int>& procs)
{
  PartieEssai partie = partieDe(g, procs, rangEssai());
  MaillageTEssai& m = *partie.maillage;
  for (std::size_t e = 0; e < partie.elementsGlobaux.size(); ++e) m.donnePoidE()[e] = 1 + partie.elementsGlobaux[e] % 3;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    m.donnePoidN()[k] = 1 + partie.noeudsGlobaux[k] % 2;
    m.donneQualiteN()[k] = 1 + (partie.noeudsGlobaux[k] % 3 == 0 ? 1 : 0);
  }
  construitTopologieNoeuds(m);
  return partie;
}

double charge(const MaillageT& m) { return m.donneNbNoeuds() + m.donneNbEntites(ELEMENTS); }

// Largest minus smallest load (nodes plus rows), named apart from the
// migration's own measure, which the folder's shared unit also sees.
double ecartChargesEssai(const MaillageT& m)
{
  double x[2] = {charge(m), -charge(m)};
  MPI_Allreduce(MPI_IN_PLACE, x, 2, MPI_DOUBLE, MPI_MAX, communicateur());
  return x[0] + x[1];
}

// The end of a migration: the old mesh (the split as it was) learns where
// every entity went, the nodes fetch their coordinates from it, the ghosts
// theirs from their owners; then every vertex of every element must have the
// coordinates of the global mesh's node, the element being found through its
// origin. Collective.
std::string verifieCoordonnees(MaillageT& m, const MaillageGenere& g, const std::vector<int>& procs)
{
  PartieEssai ancienne = partieDe(g, procs, rangEssai());
  MaillageTEssai& ancien = *ancienne.maillage;
  construitTopologieNoeuds(ancien);
  ancien.calculeAncienNouveau(m);
  m.recupereCoordonnees(ancien);
  m.echangeCoordonneesExternes();

  const int P = nbProcsEssai(), V = m.donneNbSommets(), d = m.donneDimension();
  std::vector<std::vector<int>> elementsDe(P);
  for (int e = 0; e < static_cast<int>(procs.size()); ++e) elementsDe[procs[e]].push_back(e);
  std::ostringstream probleme;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const Paire o = m.donneOrigine(ELEMENTS)[e];
    if (o.proc < 0 || o.proc >= P || o.numero < 0 || o.numero >= static_cast<int>(elementsDe[o.proc].size())) {
      probleme << "element " << e << " : origine " << o << "\n";
      continue;
    }
    const int ge = elementsDe[o.proc][o.numero];
    for (int v = 0; v < V; ++v) {
      const Paire s = m.connectivite()[e * V + v];
      const double* x = nullptr;
      if (s.proc == m.donneRang()) {
        x = m.donneCoordonneesNoeud(s.numero);
      } else {
        const int k = rechercheDichotomiquePaire(s, m.nbNoeudsRecouvrement(), m.noeudsRecouvrement());
        if (k < 0) {
          probleme << "element " << e << " : sommet " << s << " sans fantome\n";
          continue;
        }
        x = m.donneCoordonneesExternes() + static_cast<std::size_t>(k) * d;
      }
      const int gn = g.lignes[ge * V + v];
      for (int j = 0; j < d; ++j)
        if (x[j] != g.coordonnees[(gn - 1) * d + j])
          probleme << "element " << e << " (global " << ge << ") sommet " << v << " : coordonnee " << j << " "
                   << x[j] << " au lieu de " << g.coordonnees[(gn - 1) * d + j] << "\n";
    }
  }
  return probleme.str();
}

// Face neighbours of the migrated mesh, matched across processes: local ones
// mutual, external ones reciprocal. Collective.
std::string verifieVoisins(MaillageT& m)
{
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  return verification::verifieVoisinsLocaux(m) + verification::verifieVoisinsExternes(m);
}

struct CasEtape
{
  int amitie, choix;
  double a, b;
  enum Parametres { aucun, profondeur, uneSeuleFois } parametres = aucun;
  bool equilibre = false; // from one full process, the spread must fall
};

// The first cases are the pairs the drivers use.
constexpr std::size_t nbPairesPilotes = 8;

std::unique_ptr<ParametresAction> parametresDe(const CasEtape& c)
{
  switch (c.parametres) {
  case CasEtape::profondeur: return std::make_unique<ParametresAction15>(15, 2);
  case CasEtape::uneSeuleFois: return std::make_unique<ParametresAction18>(18, nbProcsEssai());
  default: return nullptr;
  }
}

std::string nom(const CasEtape& c)
{
  std::ostringstream s;
  s << "(" << c.amitie << ", " << c.choix << ")"
    << (c.parametres == CasEtape::profondeur ? " profondeur 2" : c.parametres == CasEtape::uneSeuleFois ? " une fois" : "");
  return s.str();
}

// Pairs of the drivers, then each choice with its own affinity (0 for the
// choices whose number has no affinity).
const std::vector<CasEtape>& casEtapes()
{
  static const std::vector<CasEtape> cas = {
      {1, 2, 0.0, 1.0},
      {0, 5, 1.0, 0.001, CasEtape::aucun, true},
      {12, 12, 1.0, 0.001, CasEtape::aucun, true},
      {7, 7, 1.0, 1.0},
      {9, 9, 1.0, 1.0},
      {13, 13, 1.0, 1.0},
      {17, 17, 1.0, 1.0},
      {14, 14, 1.0, 1.0},
      {1, 1, 1.0, 0.5},
      {2, 2, 1.0, 0.5},
      {3, 3, 1.0, 0.5},
      {0, 4, 1.0, 0.5},
      {0, 5, 1.0, 0.5},
      {5, 5, 1.0, 0.5},
      {6, 6, 1.0, 0.5},
      {8, 8, 1.0, 0.5},
      {10, 10, 1.0, 0.5},
      {11, 11, 1.0, 0.5},
      {15, 15, 1.0, 0.5, CasEtape::profondeur},
      {0, 16, 1.0, 0.5},
      {18, 18, 1.0, 0.5, CasEtape::uneSeuleFois},
      {18, 18, 1.0, 0.5},
  };
  return cas;
}

std::vector<std::pair<std::string, MaillageGenere>> maillages()
{
  return {{"triangles", generateur::rectangleTriangles(6, 3, false)},
          {"tetraedres", generateur::boiteTetraedres(2, 2, 1, false)}};
}

using Decoupe = std::vector<int> (*)(int, int);

// Two steps of one pair from one split, the checks after each; then the
// end of the migration and its checks.
void lanceCas(const std::string& nomMaillage, const MaillageGenere& g, const char* nomDecoupe, Decoupe decoupe,
              const CasEtape& c)
{
  SCOPED_TRACE(nomMaillage + " / " + nomDecoupe + " / " + nom(c));
  const int P = nbProcsEssai();
  const std::vector<int> procs = decoupe(g.nbLignes(), P);
  PartieEssai partie = prepare(g, procs);
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  std::unique_ptr<ParametresAction> parametres = parametresDe(c);
  const double ecartInitial = ecartChargesEssai(m);
  for (int etape = 0; etape < 2; ++etape) {
    int precedent = -1;
    const int deplaces = etapeMigration(m, c.a, c.b, c.amitie, c.choix, precedent, 0, 0.2, parametres.get());
    EXPECT_GE(deplaces, 0) << "step " << etape;
    if (P == 1) {
      EXPECT_EQ(deplaces, 0);
    }
    ASSERT_EQ(verification::verifiePasse(m, reference), "") << "after step " << etape;
  }
  const double ecartFinal = ecartChargesEssai(m);
  if (c.equilibre && P > 1 && decoupe == toutSurZero) {
    EXPECT_LT(ecartFinal, ecartInitial);
  }
  EXPECT_EQ(verifieCoordonnees(m, g, procs), "");
  EXPECT_EQ(verifieVoisins(m), "");
}

} // namespace

class PaireEtape : public testing::TestWithParam<std::size_t>
{
};

TEST_P(PaireEtape, SurDecoupesDesequilibrees)
{
  const CasEtape& c = casEtapes()[GetParam()];
  // The drivers' pairs in two and three dimensions, the others in two.
  for (const auto& [nomMaillage, g] : maillages()) {
    if (GetParam() >= nbPairesPilotes && g.dimension == 3) continue;
    lanceCas(nomMaillage, g, "tout sur 0", toutSurZero, c);
    lanceCas(nomMaillage, g, "desequilibre", desequilibre, c);
  }
}

INSTANTIATE_TEST_SUITE_P(EtapeMigration, PaireEtape, testing::Range<std::size_t>(0, casEtapes().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           const CasEtape& c = casEtapes()[info.param];
                           return std::string(info.param < nbPairesPilotes ? "pilote" : info.param < 15 ? "choixA" : "choixB") + "_amitie" +
                                  std::to_string(c.amitie) + "_choix" + std::to_string(c.choix) + "_" +
                                  std::to_string(info.param);
                         });

// ----- Edge cases ---------------------------------------------------------------

namespace {

// A graph of segments (1-based global nodes) along x.
MaillageGenere segments(int nbNoeuds, const std::vector<int>& lignes)
{
  MaillageGenere g;
  g.dimension = 1;
  g.nbSommets = 2;
  g.nbNoeuds = nbNoeuds;
  g.lignes = lignes;
  for (int n = 1; n <= nbNoeuds; ++n) g.coordonnees.push_back(n);
  return g;
}

// Connectivity and counts, to compare a mesh before and after a step.
std::vector<int> etatBrut(const MaillageT& m)
{
  std::vector<int> v = {m.donneNbEntites(ELEMENTS), m.donneNbNoeuds(), m.nbNoeudsRecouvrement()};
  for (int k = 0; k < m.donneNbEntites(ELEMENTS) * m.donneNbSommets(); ++k)
    v.insert(v.end(), {m.connectivite()[k].numero, m.connectivite()[k].proc});
  return v;
}

int etape(MaillageT& m, int amitie, int choix, int& precedent, ParametresAction* parametres = nullptr,
          double a = 1.0, double b = 0.001)
{
  return etapeMigration(m, a, b, amitie, choix, precedent, 0, 0.2, parametres);
}

} // namespace

// One process: no neighbour, no partner, nothing moves, the result is 0.
TEST(EtapeMigrationBords, UnSeulProcessus)
{
  if (nbProcsEssai() != 1) GTEST_SKIP() << "one process";
  const MaillageGenere g = generateur::rectangleTriangles(4, 3, false);
  PartieEssai partie = prepare(g, toutSurZero(g.nbLignes(), 1));
  MaillageTEssai& m = *partie.maillage;
  const std::vector<int> avant = etatBrut(m);
  for (auto [amitie, choix] : std::vector<std::pair<int, int>>{{0, 5}, {1, 2}, {12, 12}, {17, 17}}) {
    int precedent = -1;
    EXPECT_EQ(etape(m, amitie, choix, precedent), 0);
    EXPECT_EQ(precedent, -2) << "no partner";
    EXPECT_EQ(etatBrut(m), avant);
  }
}

// An empty process is everyone's neighbour through VoisF: a (0, 5) step
// pairs it and fills it.
TEST(EtapeMigrationBords, ProcessusVideRempli)
{
  const int P = nbProcsEssai();
  if (P < 2) GTEST_SKIP() << "needs an empty process beside a full one";
  const MaillageGenere g = generateur::rectangleTriangles(6, 3, false);
  std::vector<int> procs = desequilibre(g.nbLignes(), P - 1); // the last process holds nothing
  PartieEssai partie = prepare(g, procs);
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  if (rangEssai() == P - 1) {
    ASSERT_EQ(charge(m), 0.0);
  }
  for (int i = 0; i < P; ++i) {
    int precedent = -1;
    etape(m, 0, 5, precedent);
    ASSERT_EQ(verification::verifiePasse(m, reference), "");
  }
  if (rangEssai() == P - 1) {
    EXPECT_GT(m.donneNbEntites(ELEMENTS), 0);
  }
}

// Equal loads: the higher rank decides. With the ring rule the deciding side
// gives exactly one entity (then the loads cross), so only rank 1 moves one.
//   rank 0: (1,2) (2,3), owns 1 2 3: load 5; rank 1: (3,4) (4,5) (3,5), owns 4 5:
//   load 5.
TEST(EtapeMigrationBords, ChargesEgalesLeRangLePlusHautDecide)
{
  if (nbProcsEssai() != 2) GTEST_SKIP() << "two processes";
  const MaillageGenere g = segments(5, {1, 2, 2, 3, 3, 4, 4, 5, 3, 5});
  PartieEssai partie = prepare(g, {0, 0, 1, 1, 1});
  MaillageTEssai& m = *partie.maillage;
  ASSERT_EQ(charge(m), 5.0);
  int precedent = -1;
  const int deplaces = etape(m, 14, 14, precedent);
  EXPECT_EQ(precedent, 1 - rangEssai());
  EXPECT_EQ(deplaces, rangEssai() == 1 ? 1 : 0);
  EXPECT_EQ(charge(m), rangEssai() == 1 ? 4.0 : 6.0);
}

// Choice 13: the lighter process decides. Rank 0 (load 3) has its one element
// in the zone whose vertices rank 1 all shares; deciding, it gives it away.
// Under the usual side rule it would hand it over and get it back.
//   rank 0: (1,2), owns 1 2; rank 1: (1,3) (2,3) (3,4), owns 3 4.
TEST(EtapeMigrationBords, Choix13InverseLesCotes)
{
  if (nbProcsEssai() != 2) GTEST_SKIP() << "two processes";
  const MaillageGenere g = segments(4, {1, 2, 1, 3, 2, 3, 3, 4});
  PartieEssai partie = prepare(g, {0, 1, 1, 1});
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  int precedent = -1;
  const int deplaces = etape(m, 13, 13, precedent, nullptr, 1.0, 1.0);
  EXPECT_EQ(verification::verifiePasse(m, reference), "");
  EXPECT_EQ(deplaces, rangEssai() == 0 ? 1 : 0);
  EXPECT_EQ(m.donneNbEntites(ELEMENTS), rangEssai() == 0 ? 0 : 4);
}

// Choice 16 moves nothing: the step skips both transfers and rebuilds no
// node set and no sharing list, unless a ghost list was rebuilt since the
// sets were made; then it rebuilds them once, and sends exactly that
// rebuild's messages more (PETSc's counts of sent messages). With no open
// process, such a step makes one blocking reduction at its start (refusals,
// stale sets, open processes), whatever the number of processes; each
// transfer then learns that nothing moves from one nonblocking reduction,
// which PETSc does not count.
TEST(EtapeMigrationBords, Choix16NeDeplaceRien)
{
  const MaillageGenere g = generateur::rectangleTriangles(6, 3, false);
  PartieEssai partie = prepare(g, desequilibre(g.nbLignes(), nbProcsEssai()));
  MaillageTEssai& m = *partie.maillage;
  const std::vector<int> avant = etatBrut(m);
  auto envois = [] { return static_cast<long long>(petsc_isend_ct + petsc_send_ct); };

  long long debut = envois();
  m.construitVoisNoeuds();
  m.reconstruitProcsNoeuds();
  const long long reconstruction = envois() - debut;
  const long long generation = m.donneGenerationVoisNoeuds();

  int precedent = -1;
  debut = envois();
  // PETSc counts reductions, broadcasts and all-to-alls together, gathers
  // apart, and neither on a communicator of one process.
  const PetscLogDouble reductions = petsc_allreduce_ct, rassemblements = petsc_gather_ct;
  EXPECT_EQ(etape(m, 0, 16, precedent), 0);
  const long long inactive = envois() - debut;
  EXPECT_EQ(petsc_allreduce_ct - reductions, nbProcsEssai() > 1 ? 1.0 : 0.0);
  EXPECT_EQ(petsc_gather_ct - rassemblements, 0.0);
  EXPECT_EQ(m.donneGenerationVoisNoeuds(), generation) << "node sets rebuilt by a step that moves nothing";
  EXPECT_EQ(etatBrut(m), avant);

  m.prepareMigration(0, nullptr); // the same ghost list, built anew
  precedent = -1;
  debut = envois();
  EXPECT_EQ(etape(m, 0, 16, precedent), 0);
  EXPECT_EQ(envois() - debut, inactive + reconstruction);
  EXPECT_NE(m.donneGenerationVoisNoeuds(), generation);
  EXPECT_TRUE(m.voisinsAJour());
  EXPECT_EQ(etatBrut(m), avant);
  EXPECT_EQ(verification::verifiePasse(m, verification::etatGlobal(m)), "");
}

// A process without a partner sends nothing in a step's transfers, even when
// its neighbours move: what it would tell them (its ghosts' counts, its nodes'
// numbers) did not change. From 3 processes some step leaves one out while
// others move, and the mesh stays consistent after every step.
TEST(EtapeMigrationBords, SansPartenaireRienEnvoye)
{
  const int P = nbProcsEssai();
  const MaillageGenere g = generateur::rectangleTriangles(12, 6, false);
  PartieEssai partie = prepare(g, desequilibre(g.nbLignes(), P));
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  journaliseEtapesMigration(true);
  int precedent = -1;
  for (int i = 0; i < 2 * P + 2; ++i) {
    if (i % 2 == 0)
      etape(m, 0, 5, precedent);
    else
      etape(m, 1, 2, precedent);
    ASSERT_EQ(verification::verifiePasse(m, reference), "") << "step " << i;
  }
  const std::vector<DureesEtape> journal = journalEtapesMigration();
  journaliseEtapesMigration(false);
  int seulsPendantMouvement = 0;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].apparie) continue;
    EXPECT_EQ(journal[i].envoisTransferts, 0) << "step " << i << " without a partner";
    if (journal[i].mouvement) ++seulsPendantMouvement;
  }
  MPI_Allreduce(MPI_IN_PLACE, &seulsPendantMouvement, 1, MPI_INT, MPI_SUM, communicateur());
  if (P >= 3) {
    EXPECT_GT(seulsPendantMouvement, 0) << "no step left a process out while others moved";
  }
}

// Strategy 18 once per partner: with every flag cleared nothing moves; after
// a step with fresh flags, each process has cleared its partner's flag only.
TEST(EtapeMigrationBords, Choix18UneSeuleFois)
{
  const int P = nbProcsEssai();
  const MaillageGenere g = generateur::rectangleTriangles(6, 3, false);
  {
    PartieEssai partie = prepare(g, desequilibre(g.nbLignes(), P));
    MaillageTEssai& m = *partie.maillage;
    ParametresAction18 interdits(18, P);
    for (int q = 0; q < P; ++q) interdits.interdit(q);
    const std::vector<int> avant = etatBrut(m);
    int precedent = -1;
    EXPECT_EQ(etape(m, 18, 18, precedent, &interdits, 1.0, 0.5), 0);
    EXPECT_EQ(etatBrut(m), avant);
  }
  PartieEssai partie = prepare(g, desequilibre(g.nbLignes(), P));
  MaillageTEssai& m = *partie.maillage;
  ParametresAction18 drapeaux(18, P);
  int precedent = -1;
  etape(m, 18, 18, precedent, &drapeaux, 1.0, 0.5);
  EXPECT_EQ(verification::verifiePasse(m, verification::etatGlobal(m)), "");
  for (int q = 0; q < P; ++q) EXPECT_EQ(drapeaux.autorise(q), q == precedent ? 0 : 1) << "process " << q;
  if (P == 2) {
    EXPECT_EQ(precedent, 1 - rangEssai()) << "two processes with a common interface pair";
  }
}

// The same partner twice running with the memory kept: the pair sits out,
// both return 0, nothing moves, and the memory keeps the partner.
TEST(EtapeMigrationBords, MemePartenaireDeuxFois)
{
  if (nbProcsEssai() != 2) GTEST_SKIP() << "two processes";
  const MaillageGenere g = generateur::rectangleTriangles(6, 3, false);
  PartieEssai partie = prepare(g, desequilibre(g.nbLignes(), 2));
  MaillageTEssai& m = *partie.maillage;
  int precedent = -1;
  etape(m, 0, 5, precedent);
  ASSERT_EQ(precedent, 1 - rangEssai());
  const std::vector<int> avant = etatBrut(m);
  EXPECT_EQ(etape(m, 0, 5, precedent), 0);
  EXPECT_EQ(precedent, 1 - rangEssai());
  EXPECT_EQ(etatBrut(m), avant);
}

// A negative affinity is reported by the process that computes it, and the
// step goes on (an affinity below -1 is never chosen: nothing moves).
TEST(EtapeMigrationBords, AmitieNegative)
{
  const int P = nbProcsEssai(), r = rangEssai();
  const MaillageGenere g = generateur::rectangleTriangles(6, 3, false);
  PartieEssai partie = prepare(g, desequilibre(g.nbLignes(), P));
  MaillageTEssai& m = *partie.maillage;
  // Every process's counts, to know each affinity: -(|dE| + |dN|).
  std::vector<int> E(P), N(P);
  const int e = m.donneNbEntites(ELEMENTS), n = m.donneNbNoeuds();
  MPI_Allgather(&e, 1, MPI_INT, E.data(), 1, MPI_INT, communicateur());
  MPI_Allgather(&n, 1, MPI_INT, N.data(), 1, MPI_INT, communicateur());
  const std::vector<int> avant = etatBrut(m);
  testing::internal::CaptureStdout();
  int precedent = -1;
  EXPECT_EQ(etape(m, 0, 16, precedent, nullptr, -1.0, 0.0), 0);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(etatBrut(m), avant);
  // Neighbours: the processes sharing a node with this one.
  std::vector<int> voisins;
  for (const Vois* v : {m.voisEnvoi(), m.voisReception()})
    for (int i = 0; i < v->donneNbVois(); ++i) voisins.push_back(v->donneVoisin(i));
  for (int q : voisins) {
    const int amitie = -(std::abs(E[r] - E[q]) + std::abs(N[r] - N[q]));
    char ligne[128];
    std::snprintf(ligne, sizeof ligne, "BIG BIG DANGER : amitiee negative : moi= %dtoi= %damitiee= %g\n", r, q,
                  static_cast<double>(amitie));
    if (amitie < 0) {
      EXPECT_NE(sortie.find(ligne), std::string::npos) << "missing: " << ligne << "in:\n" << sortie;
    } else {
      EXPECT_EQ(sortie.find("moi= " + std::to_string(r) + "toi= " + std::to_string(q) + "amitiee"),
                std::string::npos);
    }
  }
  if (P == 1) {
    EXPECT_EQ(sortie.find("BIG BIG DANGER"), std::string::npos);
  }
}
