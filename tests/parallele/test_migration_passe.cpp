// One pass of a migration step: elements, then nodes, move from each sending
// process to its partner, driven by hand-set marks; every process, paired or
// not, must end with consistent chains, ghost lists, sharing lists and
// numbering, and every element and node present once with its weights.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "VerificationMaillage.h"
#include "commun/ContexteEssai.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

enum class Role { aucun, envoi, reception };

struct Appariement
{
  int partenaire = -1;
  Role role = Role::aucun;
};

// Processes 2k and 2k + 1 pair up; the odd one sends unless `sensInverse`.
Appariement apparie(bool apparies, bool sensInverse)
{
  const int r = rangEssai(), q = r ^ 1;
  if (!apparies || q >= nbProcsEssai()) return {};
  const bool envoie = (r % 2 == 1) != sensInverse;
  return {q, envoie ? Role::envoi : Role::reception};
}

// The announcements of a migration step, between partners only.
int echangeAvec(int partenaire, int valeur)
{
  int recu = 0;
  if (partenaire >= 0)
    MPI_Sendrecv(&valeur, 1, MPI_INT, partenaire, 77, &recu, 1, MPI_INT, partenaire, 77, communicateur(),
                 MPI_STATUS_IGNORE);
  return recu;
}

using Regle = std::function<std::vector<int>(const MaillageT&, int)>;

bool partageAvec(const MaillageT& m, Paire s, int p)
{
  if (s.proc == p) return true;
  if (s.proc != m.donneRang()) return false;
  return positionDansListe(m.donneProcsNoeuds()[s.numero], p) != 0;
}

// Element marks (partner or -1, one per element).
const Regle elementsTous = [](const MaillageT& m, int p) {
  return std::vector<int>(m.donneNbEntites(ELEMENTS), p);
};
// The elements with a vertex shared with the partner.
const Regle elementsBande = [](const MaillageT& m, int p) {
  const int V = m.donneNbSommets();
  std::vector<int> marques(m.donneNbEntites(ELEMENTS), -1);
  for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e)
    for (int v = 0; v < V; ++v)
      if (partageAvec(m, m.connectivite()[e * V + v], p)) marques[e] = p;
  return marques;
};
const Regle elementsAucun = [](const MaillageT& m, int) { return std::vector<int>(m.donneNbEntites(ELEMENTS), -1); };

// Node marks (one per slot 0..N, slot 0 never marked).
Regle noeudsSi(std::function<bool(const MaillageT&, int, int)> choisi)
{
  return [choisi](const MaillageT& m, int p) {
    std::vector<int> marques(m.donneNbNoeuds() + 1, -1);
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      if (choisi(m, k, p)) marques[k] = p;
    return marques;
  };
}
const Regle noeudsTous = noeudsSi([](const MaillageT&, int, int) { return true; });
const Regle noeudsLibres = noeudsSi([](const MaillageT& m, int k, int) { return m.donneNbElementsParNoeud()[k] == 0; });
// Freed nodes and the nodes the partner now uses, still used here or not.
const Regle noeudsLibresEtPartages = noeudsSi([](const MaillageT& m, int k, int p) {
  return m.donneNbElementsParNoeud()[k] == 0 || positionDansListe(m.donneProcsNoeuds()[k], p);
});
const Regle noeudsAucun = noeudsSi([](const MaillageT&, int, int) { return false; });

struct Options
{
  bool parListes = false;
  // Called on the sending side after the renumbering is prepared.
  std::function<void(MaillageTEssai&, int b)> apresPreparation;
  // Called on every process after the node transfer, before the node sets are
  // rebuilt, with the ghost list as the sets were built from.
  std::function<void(MaillageTEssai&, const std::vector<Paire>& fantomes)> apresNumeros;
};

std::vector<Paire> fantomes(const MaillageT& m)
{
  const Paire* equi = m.noeudsRecouvrement();
  return equi ? std::vector<Paire>(equi, equi + m.nbNoeudsRecouvrement()) : std::vector<Paire>();
}

// Element transfer, node sets rebuilt, node transfer, node sets rebuilt: the
// calling order of a migration step.
void passe(MaillageTEssai& m, Appariement a, const Regle& elements, const Regle& noeuds, const Options& options = {})
{
  const int p = a.partenaire;
  const bool envoi = a.role == Role::envoi, reception = a.role == Role::reception;

  std::vector<int> marques = envoi ? elements(m, p) : std::vector<int>();
  int nEnvoyes = 0;
  for (int x : marques) nEnvoyes += x >= 0 ? 1 : 0;
  const int nRecus = echangeAvec(p, nEnvoyes);
  const Vois& V = *m.voisEnvoi();
  const Vois& R = *m.voisReception();
  RequetesEchange avisRecus = m.prepareEchangeElements(R);
  RequetesEchange recus, envoyes;
  if (reception) recus = m.posteReceptionElements(p, nRecus);
  if (envoi) {
    m.emballeElements(m.donneNbEntites(ELEMENTS), nEnvoyes, marques.data());
    envoyes = m.envoieElements(p, nEnvoyes);
    m.retireElementsEmballes(marques.data());
  }
  m.prepareAvisExternes(V);
  RequetesEchange avisEnvoyes = m.envoieAvisExternes();
  if (reception) {
    if (options.parListes)
      m.ajouteElementsRecus(nRecus, recus, MaillageT::ParListes{});
    else
      m.ajouteElementsRecus(nRecus, recus);
  }
  if (envoi) m.termineEnvoiElements(envoyes);
  m.appliqueAvisExternes(avisRecus, R);
  m.termineAvisExternes(avisEnvoyes);

  m.construitVoisNoeuds();
  const std::vector<Paire> fantomesDesEnsembles = fantomes(m);
  const Vois& Vp = *m.voisEnvoi();
  const Vois& Rp = *m.voisReception();
  std::vector<int> marquesNoeuds = envoi ? noeuds(m, p) : std::vector<int>();
  int r = 0;
  for (int x : marquesNoeuds) r += x >= 0 ? 1 : 0;
  // The sender announces its count, the receiver its own node count.
  const int annonce = echangeAvec(p, envoi ? r : m.donneNbNoeuds());
  const int b = envoi ? annonce : 0;
  const int S = m.donneNbNoeuds() + 1;
  RequetesEchange numeros = m.posteReceptionNumeros(Vp);
  RequetesEchange taille, noeudsRecus, noeudsEnvoyes, numerosEnvoyes;
  if (envoi) taille = m.envoieTailleNoeuds(S, marquesNoeuds.data(), p);
  if (reception) noeudsRecus = m.posteReceptionNoeuds(p, annonce);
  if (envoi) {
    attendreMessage(taille);
    m.prepareNumerosEnvoi(b, S, marquesNoeuds.data(), Rp);
    if (options.apresPreparation) options.apresPreparation(m, b);
    m.emballeNoeuds(b, S, marquesNoeuds.data());
    numerosEnvoyes = m.envoieNumeros();
    noeudsEnvoyes = m.envoieNoeuds(p);
  } else {
    m.prepareNumerosInchanges(Rp);
    numerosEnvoyes = m.envoieNumeros();
  }
  if (reception) m.ajouteNoeudsRecus(annonce, noeudsRecus);
  if (envoi) m.termineEnvoiNoeuds(noeudsEnvoyes);
  m.appliqueNumeros(numeros);
  m.termineEnvoiNumeros(numerosEnvoyes);
  if (options.apresNumeros) options.apresNumeros(m, fantomesDesEnsembles);
  m.construitVoisNoeuds();
}

// One process's part with its node topology and weights that differ from
// entity to entity, so that a weight carried to the wrong entity shows.
PartieEssai partiePreparee(const MaillageGenere& g, const std::vector<int>& procs)
{
  PartieEssai partie = partieDe(g, procs, rangEssai());
  MaillageTEssai& m = *partie.maillage;
  for (std::size_t e = 0; e < partie.elementsGlobaux.size(); ++e) m.donnePoidE()[e] = 1 + partie.elementsGlobaux[e] % 4;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
    m.donnePoidN()[k] = 2 + partie.noeudsGlobaux[k] % 3;
    m.donneQualiteN()[k] = 1 + partie.noeudsGlobaux[k] % 2;
  }
  construitTopologieNoeuds(m);
  return partie;
}

std::vector<std::pair<std::string, MaillageGenere>> maillagesGlobaux()
{
  return {{"triangles", generateur::rectangleTriangles(8, 3, false)},
          {"tetraedres", generateur::boiteTetraedres(4, 2, 1, false)}};
}

struct CasPasse
{
  std::string nom;
  bool apparies;
  bool sensInverse;
  Regle elements, noeuds;
};

const std::vector<CasPasse>& casPasses()
{
  static const std::vector<CasPasse> cas = {
      {"tout_au_partenaire", true, false, elementsTous, noeudsTous},
      {"bande_noeuds_libres", true, false, elementsBande, noeudsLibres},
      {"bande_noeuds_encore_utilises", true, false, elementsBande, noeudsLibresEtPartages},
      {"bande_sens_inverse", true, true, elementsBande, noeudsLibresEtPartages},
      {"bande_sans_noeuds", true, false, elementsBande, noeudsAucun},
      {"noeuds_sans_elements", true, false, elementsAucun, noeudsLibresEtPartages},
      {"sans_partenaire", false, false, elementsAucun, noeudsAucun},
  };
  return cas;
}

// The raw state a pass leaves, for comparing two runs.
std::vector<int> etatBrut(const MaillageT& m)
{
  const int V = m.donneNbSommets(), E = m.donneNbEntites(ELEMENTS), N = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();
  std::vector<int> v = {E, N, G};
  for (int k = 0; k < E * V; ++k)
    v.insert(v.end(), {m.connectivite()[k].numero, m.connectivite()[k].proc, m.donneSuivantInverse()[k],
                       m.donnePrecedentInverse()[k]});
  for (int n = 0; n <= N; ++n) {
    v.insert(v.end(), {m.donneTeteInverse()[n], m.donneQueueInverse()[n], m.donneNbElementsParNoeud()[n]});
    const std::vector<int> l = liste(m.donneProcsNoeuds()[n]);
    v.push_back(static_cast<int>(l.size()));
    v.insert(v.end(), l.begin(), l.end());
  }
  for (int g = 0; g < G; ++g)
    v.insert(v.end(), {m.noeudsRecouvrement()[g].numero, m.noeudsRecouvrement()[g].proc,
                       m.donneTeteInverseExterne()[g], m.donneQueueInverseExterne()[g],
                       m.donneNbElementsParNoeudExterne()[g]});
  return v;
}

// Seven triangles on a 3 x 3 grid of nodes: (1 2 3), then the edges (1 2),
// (2 3), (3 1) in turn joined to nodes 4 to 9.
MaillageGenere septTriangles()
{
  MaillageGenere g;
  g.dimension = 2;
  g.nbSommets = 3;
  g.nbNoeuds = 9;
  for (int k = 0; k < 9; ++k) g.coordonnees.insert(g.coordonnees.end(), {double(k % 3), double(k / 3)});
  g.lignes = {1, 2, 3, 1, 2, 4, 2, 3, 5, 3, 1, 6, 1, 2, 7, 2, 3, 8, 3, 1, 9};
  return g;
}

} // namespace

// One pass per case from a fresh partition, every check after it.
TEST(PasseMigration, TableDeCas)
{
  const int P = nbProcsEssai();
  for (const auto& [nomMaillage, g] : maillagesGlobaux())
    for (const CasPasse& c : casPasses()) {
      SCOPED_TRACE(nomMaillage + " / " + c.nom);
      PartieEssai partie = partiePreparee(g, tranches(g.nbLignes(), P));
      MaillageTEssai& m = *partie.maillage;
      const verification::EtatGlobal reference = verification::etatGlobal(m);
      ASSERT_EQ(verification::verifiePasse(m, reference), "");
      const Appariement a = apparie(c.apparies, c.sensInverse);
      Options options;
      // At two processes every sent node is unused and shared with the partner
      // at most: each record is its 4 values and the end mark.
      if (c.nom == "tout_au_partenaire" && P == 2)
        options.apresPreparation = [](MaillageTEssai& x, int) {
          EXPECT_EQ(x.longueurNoeudsEnvoyes(), 5 * x.donneNbNoeuds());
        };
      // The node sets built between the two transfers stay current exactly
      // when the node transfer left the ghost list as it was: stale sets taken
      // as current would size the next exchange wrongly, and current ones
      // taken as stale would cost a rebuild.
      options.apresNumeros = [](MaillageTEssai& x, const std::vector<Paire>& avant) {
        EXPECT_EQ(x.voisNoeudsAJour(), fantomes(x) == avant);
      };
      passe(m, a, c.elements, c.noeuds, options);
      EXPECT_TRUE(m.voisNoeudsAJour());
      EXPECT_EQ(verification::verifiePasse(m, reference), "");
      if (a.role == Role::envoi && c.nom == "tout_au_partenaire") {
        EXPECT_EQ(m.donneNbEntites(ELEMENTS), 0);
        EXPECT_EQ(m.donneNbNoeuds(), 0);
        EXPECT_EQ(m.nbNoeudsRecouvrement(), 0);
      }
    }
}

// Passes one after the other on the same mesh, in both directions.
TEST(PasseMigration, Sequence)
{
  const int P = nbProcsEssai();
  const MaillageGenere g = generateur::rectangleTriangles(8, 4, false);
  PartieEssai partie = partiePreparee(g, tranches(g.nbLignes(), P));
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  const std::vector<std::pair<bool, Regle>> etapes = {
      {false, noeudsLibresEtPartages}, {false, noeudsLibres}, {true, noeudsLibresEtPartages},
      {true, noeudsAucun},             {false, noeudsTous},    {true, noeudsLibresEtPartages}};
  int numero = 0;
  for (const auto& [sensInverse, noeuds] : etapes) {
    passe(m, apparie(true, sensInverse), elementsBande, noeuds);
    EXPECT_EQ(verification::verifiePasse(m, reference), "") << "after pass " << numero;
    ++numero;
  }
}

// Both forms of ajouteElementsRecus leave the same mesh, whether the new
// ghosts come from the partner only or from third processes too.
TEST(PasseMigration, DeuxFormesDAjoutIdentiques)
{
  const int P = nbProcsEssai();
  for (const auto& [nomMaillage, g] : maillagesGlobaux())
    for (const Regle* elements : {&elementsBande, &elementsTous}) {
      SCOPED_TRACE(nomMaillage + (elements == &elementsTous ? " / tout" : " / bande"));
      std::vector<std::vector<int>> etats;
      for (bool parListes : {false, true}) {
        PartieEssai partie = partiePreparee(g, tranches(g.nbLignes(), P));
        Options options;
        options.parListes = parListes;
        passe(*partie.maillage, apparie(true, false), *elements, noeudsLibresEtPartages, options);
        etats.push_back(etatBrut(*partie.maillage));
      }
      EXPECT_EQ(etats[0], etats[1]);
    }
}

// The sending side owns three nodes, every other process holds all three;
// slots 1 and 3 go: node 1 becomes (b + 1, partner), node 3 moves into slot 1
// and goes as (b + 2, partner), node 2 then moves into slot 1 and stays.
TEST(PasseMigration, CompactionDeTroisNoeuds)
{
  const int r = rangEssai(), P = nbProcsEssai();
  if (P < 2) GTEST_SKIP() << "needs a partner";
  const MaillageGenere g = septTriangles();
  const int troisieme = P >= 3 ? 2 : 1;
  const std::vector<int> procs = {0, 1, 1, 1, troisieme, troisieme, troisieme};
  PartieEssai partie = partiePreparee(g, procs);
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  if (r == 0) {
    ASSERT_EQ(m.donneNbNoeuds(), 3);
  }

  Appariement a;
  if (r == 0) a = {1, Role::envoi};
  if (r == 1) a = {0, Role::reception};
  const int bAttendu = P >= 3 ? 3 : 6; // own nodes of process 1
  Options options;
  options.apresPreparation = [&](MaillageTEssai& x, int b) {
    EXPECT_EQ(b, bAttendu);
    const std::vector<Paire> attendus = {{b + 1, 1}, {1, 0}, {b + 2, 1}};
    for (int j = 0; j < x.voisReception()->donneNbVois(); ++j)
      EXPECT_EQ(x.numerosPrepares(j), attendus) << "for process " << x.voisReception()->donneVoisin(j);
    // Both sent nodes are still used here and shared with every other
    // process but the partner.
    EXPECT_EQ(x.longueurNoeudsEnvoyes(), 2 * (5 + 1 + (P >= 3 ? 1 : 0)));
  };
  passe(m, a, elementsAucun, noeudsSi([](const MaillageT&, int k, int) { return k == 1 || k == 3; }), options);
  EXPECT_EQ(verification::verifiePasse(m, reference), "");
  if (r == 0) {
    EXPECT_EQ(m.donneNbNoeuds(), 1);
    EXPECT_EQ(std::vector<Paire>(m.noeudsRecouvrement(), m.noeudsRecouvrement() + m.nbNoeudsRecouvrement()),
              (std::vector<Paire>{{bAttendu + 1, 1}, {bAttendu + 2, 1}}));
  }
  if (r == 2) {
    EXPECT_EQ(std::vector<Paire>(m.noeudsRecouvrement(), m.noeudsRecouvrement() + m.nbNoeudsRecouvrement()),
              (std::vector<Paire>{{1, 0}, {bAttendu + 1, 1}, {bAttendu + 2, 1}}));
  }
}

// The sending side holds five elements; slots 1, 3 and 4 go: element 1 is
// packed first, then the last one (4), which would have taken its slot, then
// 3, and element 2 moves into slot 1. The records land in that order after the
// partner's own elements, with their origins and weights.
TEST(PasseMigration, CompactionDesElements)
{
  const int r = rangEssai(), P = nbProcsEssai();
  if (P < 2) GTEST_SKIP() << "needs a partner";
  const MaillageGenere g = septTriangles();
  const int troisieme = P >= 3 ? 2 : 1;
  const std::vector<int> procs = {0, 0, 0, 0, 0, 1, troisieme};
  PartieEssai partie = partiePreparee(g, procs);
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  const int avant = m.donneNbEntites(ELEMENTS);
  if (r == 0) {
    ASSERT_EQ(avant, 5);
  }

  Appariement a;
  if (r == 0) a = {1, Role::envoi};
  if (r == 1) a = {0, Role::reception};
  passe(m, a, [](const MaillageT& x, int p) {
    std::vector<int> marques(x.donneNbEntites(ELEMENTS), -1);
    for (int e : {1, 3, 4}) marques[e] = p;
    return marques;
  }, noeudsAucun);
  EXPECT_EQ(verification::verifiePasse(m, reference), "");
  // Element e of process 0 weighs 1 + e % 4.
  auto lignes = [&](int debut) {
    std::vector<std::pair<Paire, int>> v;
    for (int e = debut; e < m.donneNbEntites(ELEMENTS); ++e)
      v.emplace_back(m.donneOrigineElements()[e], m.donnePoidE()[e]);
    return v;
  };
  using Ligne = std::pair<Paire, int>;
  if (r == 0) {
    EXPECT_EQ(lignes(0), (std::vector<Ligne>{{{0, 0}, 1}, {{2, 0}, 3}}));
  }
  if (r == 1) {
    EXPECT_EQ(lignes(avant), (std::vector<Ligne>{{{1, 0}, 2}, {{4, 0}, 1}, {{3, 0}, 4}}));
  }
}

// A vertex naming a process beyond the communicator is reported by the
// renumbering, which goes on.
TEST(PasseMigration, DiagnosticDeProcessusHorsCommunicateur)
{
  const int r = rangEssai(), P = nbProcsEssai();
  const MaillageGenere g = generateur::rectangleTriangles(4, 2, false);
  PartieEssai partie = partiePreparee(g, tranches(g.nbLignes(), P));
  MaillageTEssai& m = *partie.maillage;
  const Paire garde = m.connectivite()[0];
  if (r == 0) m.connectivite()[0] = Paire(garde.numero, P);
  const Vois& Vp = *m.voisEnvoi();
  const Vois& Rp = *m.voisReception();
  RequetesEchange numeros = m.posteReceptionNumeros(Vp);
  m.prepareNumerosInchanges(Rp);
  RequetesEchange envoyes = m.envoieNumeros();
  testing::internal::CaptureStdout();
  m.appliqueNumeros(numeros);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), r == 0 ? "Problème d'affichage sans définir COUT\n" : "");
  m.termineEnvoiNumeros(envoyes);
  m.connectivite()[0] = garde;
  m.construitVoisNoeuds();
  EXPECT_EQ(verification::verifiePasse(m, verification::etatGlobal(m)), "");
}

// Element swaps (neighbours sharing nodes among them) and node swaps keep
// every check green, and a pass still runs after them.
TEST(PasseMigration, PermutationsEtRetrait)
{
  const int r = rangEssai(), P = nbProcsEssai();
  const MaillageGenere g = generateur::rectangleTriangles(8, 4, false);
  PartieEssai partie = partiePreparee(g, tranches(g.nbLignes(), P));
  MaillageTEssai& m = *partie.maillage;
  const verification::EtatGlobal reference = verification::etatGlobal(m);
  const int E = m.donneNbEntites(ELEMENTS);
  for (auto [i, j] : std::vector<std::pair<int, int>>{{0, 1}, {0, E - 1}, {2, 3}, {1, 2}, {3, 3}})
    if (i < E && j < E) m.permuteElements(i, j);
  // Two own nodes no other process holds.
  std::vector<int> libres;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k)
    if (!m.donneProcsNoeuds()[k]) libres.push_back(k);
  if (libres.size() >= 2) m.permuteNoeuds(libres.front(), libres.back());
  EXPECT_EQ(verification::verifiePasse(m, reference), "");
  passe(m, apparie(true, false), elementsBande, noeudsLibresEtPartages);
  EXPECT_EQ(verification::verifiePasse(m, reference), "");

  // An own node that no element uses leaves; the last node takes its slot.
  const std::vector<double> x(6 * 2, 0.5);
  const std::vector<Paire> t = {{1, r}, {3, r}, {5, r}, {3, r}, {4, r}, {5, r}};
  MaillageTEssai seul(1, r, 5, 2, 2, 3, 0, x.data(), t.data(), nullptr, nullptr);
  construitTopologieNoeuds(seul);
  verification::EtatGlobal sansNoeud2 = verification::etatGlobal(seul);
  for (int q = 0; q < P; ++q) sansNoeud2.noeuds.erase(Paire(2, q));
  EXPECT_EQ(seul.retireNoeud(2, Paire(0, r)), 4);
  EXPECT_EQ(seul.connectivite()[2], Paire(2, r));
  EXPECT_EQ(verification::verifiePasse(seul, sansNoeud2), "");
}
