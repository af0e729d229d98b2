// Level-set swapping at every process count:
// - the graph operations on plain containers (the same on every process);
// - the direct neighbours over the rectangle of CasModeles.h (nodes x = 0..5,
//   y = 0..4) cut so that grains touch only inside elements owned by a
//   process that owns none of their other nodes, against the neighbours
//   found on the whole generated mesh;
// - the model built from data-file text: where a grain goes and with which
//   values, the coordination field and file, the size filter and the file
//   names.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/ModeleDeChamps.h"
#include "modeles/grains/ModeleSwappingLS.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

using Voisins = ModeleSwappingLS::Voisins;
using VoisinsLS = ModeleSwappingLS::VoisinsLS;
using Graphe = std::vector<Voisins>;
using Fonction = std::function<double(const double*)>;

// A symmetric graph from its edges.
Graphe graphe(int total, const std::vector<std::pair<int, int>>& aretes)
{
  Graphe g(static_cast<std::size_t>(total));
  for (const auto& [a, b] : aretes) {
    g[a].insert(b);
    g[b].insert(a);
  }
  return g;
}

std::vector<VoisinsLS> voisinsLS(const Graphe& eloignes, const std::vector<int>& lsDuGrain, int nbLS)
{
  std::vector<VoisinsLS> v(static_cast<std::size_t>(nbLS));
  ModeleSwappingLS::calculeVoisinsEloignesLS(eloignes, lsDuGrain, v);
  return v;
}

// The grains of an LS's far set, without their counts.
Voisins membres(const VoisinsLS& v)
{
  Voisins m;
  for (const auto& x : v) m.insert(x.first);
  return m;
}

} // namespace

TEST(GrapheGrains, VoisinsEloignes)
{
  struct Cas {
    const char* description;
    int total;
    std::vector<std::pair<int, int>> aretes;
    Graphe attendu;
  };
  const Cas cas[] = {
    {"chain", 4, {{0, 1}, {1, 2}, {2, 3}}, {{1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2}}},
    {"star: the leaves are far neighbours", 4, {{0, 1}, {0, 2}, {0, 3}}, {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}},
    {"triangle: never its own far neighbour", 3, {{0, 1}, {1, 2}, {0, 2}}, {{1, 2}, {0, 2}, {0, 1}}},
    {"isolated grains", 3, {{0, 2}}, {{2}, {}, {0}}},
    {"no grain", 0, {}, {}},
  };
  for (const Cas& c : cas) {
    Graphe eloignes;
    ModeleSwappingLS::calculeVoisinsEloignes(graphe(c.total, c.aretes), eloignes);
    EXPECT_EQ(eloignes, c.attendu) << c.description;
  }
}

// The far set of an LS gathers its grains' far neighbours, its own grains
// among them, each with the number of its grains near it.
TEST(GrapheGrains, VoisinsEloignesLS)
{
  const Graphe eloignes = {{1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2}};
  const std::vector<VoisinsLS> v = voisinsLS(eloignes, {0, 1, 0, 1}, 3);
  EXPECT_EQ(v[0], (VoisinsLS{{0, 1}, {1, 2}, {2, 1}, {3, 1}}));
  EXPECT_EQ(v[1], (VoisinsLS{{0, 1}, {1, 1}, {2, 2}, {3, 1}}));
  EXPECT_TRUE(v[2].empty());
}

TEST(GrapheGrains, LSAcceptante)
{
  struct Cas {
    const char* description;
    std::vector<int> lsDuGrain;
    std::vector<Voisins> eloignesLS;
    std::vector<int> vivant;
    int g;
    int attendu;
  };
  const Cas cas[] = {
    {"first living LS without the grain", {0, 1, 2}, {{1}, {0}, {}}, {1, 1, 1}, 0, 2},
    {"the grain's own LS is skipped", {0, 0}, {{}, {}}, {1, 1}, 0, 1},
    {"only free LSs remain", {0, 1, 0}, {{}, {0}, {}, {}}, {1, 1, 0, 0}, 0, -1},
    {"a free LS is never returned", {0}, {{}, {}}, {1, 0}, 0, -1},
    {"the lowest acceptable index", {2, 0, 1}, {{}, {}, {}}, {1, 1, 1}, 0, 0},
  };
  for (const Cas& c : cas) {
    std::vector<VoisinsLS> v;
    for (const Voisins& s : c.eloignesLS) {
      VoisinsLS l;
      for (int x : s) l[x] = 1;
      v.push_back(l);
    }
    EXPECT_EQ(ModeleSwappingLS::chercheLSAcceptante(c.g, c.lsDuGrain, v, c.vivant), c.attendu) << c.description;
  }
}

// Grains 0 and 1 of LS 0 both touch grain 2 (LS 1); grain 3 (LS 0) touches
// only grain 0. When grain 0 goes to LS 2, grain 2 stays in the far set of
// LS 0, which keeps grain 1 beside it: grain 2 cannot join grain 1 there.
// Grains 1 and 3, near each other through grain 0 only, leave it.
TEST(GrapheGrains, TransfereVoisinageGardeCeQueLaLSGarde)
{
  const Graphe directs = graphe(4, {{0, 2}, {1, 2}, {0, 3}});
  Graphe eloignes;
  ModeleSwappingLS::calculeVoisinsEloignes(directs, eloignes);
  std::vector<int> lsDuGrain = {0, 0, 1, 0};
  std::vector<VoisinsLS> v = voisinsLS(eloignes, lsDuGrain, 3);
  ModeleSwappingLS::transfereVoisinage(0, 2, eloignes, lsDuGrain, v);
  lsDuGrain[0] = 2;
  EXPECT_EQ(membres(v[2]), eloignes[0]);
  EXPECT_EQ(membres(v[0]), (Voisins{0, 2})) << "the far set of LS 0 from grains 1 and 3";
  EXPECT_NE(ModeleSwappingLS::chercheLSAcceptante(2, lsDuGrain, v, {1, 1, 1}), 0);
}

// After any sequence of moves the far sets are those recomputed from where
// the grains are.
TEST(GrapheGrains, TransfereVoisinageCommeUnRecalcul)
{
  std::mt19937 alea(12);
  for (int essai = 0; essai < 50; ++essai) {
    const int total = 12, nbLS = 4;
    std::vector<std::pair<int, int>> aretes;
    for (int a = 0; a < total; ++a)
      for (int b = a + 1; b < total; ++b)
        if (alea() % 5 == 0) aretes.emplace_back(a, b);
    Graphe eloignes;
    ModeleSwappingLS::calculeVoisinsEloignes(graphe(total, aretes), eloignes);
    std::vector<int> lsDuGrain(total);
    for (int& l : lsDuGrain) l = static_cast<int>(alea() % nbLS);
    std::vector<VoisinsLS> v = voisinsLS(eloignes, lsDuGrain, nbLS);
    for (int deplacement = 0; deplacement < 20; ++deplacement) {
      const int g = static_cast<int>(alea() % total);
      const int L = (lsDuGrain[g] + 1 + static_cast<int>(alea() % (nbLS - 1))) % nbLS;
      ModeleSwappingLS::transfereVoisinage(g, L, eloignes, lsDuGrain, v);
      lsDuGrain[g] = L;
      ASSERT_EQ(v, voisinsLS(eloignes, lsDuGrain, nbLS)) << "draw " << essai << ", move " << deplacement;
    }
  }
}

namespace {

int X(const double* p) { return static_cast<int>(std::lround(p[0])); }
int Y(const double* p) { return static_cast<int>(std::lround(p[1])); }

// The direct neighbours on the whole generated mesh.
Graphe voisinsAttendus(const MaillageGenere& g, const Fonction& grain, int total)
{
  Graphe v(static_cast<std::size_t>(total));
  const int V = g.nbSommets, d = g.dimension;
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e)
    for (int p = 0; p < V; ++p)
      for (int q = 0; q < V; ++q) {
        const double a = grain(&g.coordonnees[(g.lignes[e * V + p] - 1) * d]);
        const double b = grain(&g.coordonnees[(g.lignes[e * V + q] - 1) * d]);
        if (a >= 0 && b >= 0 && a != b) v[static_cast<int>(a)].insert(static_cast<int>(b));
      }
  return v;
}

// Element centres of the rectangle.
std::vector<int> parCentres(const MaillageGenere& g, const std::function<int(double, double)>& proc)
{
  std::vector<int> procs(static_cast<std::size_t>(g.nbLignes()), 0);
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e) {
    double c[2] = {0, 0};
    for (int v = 0; v < g.nbSommets; ++v)
      for (int j = 0; j < 2; ++j) c[j] += g.coordonnees[(g.lignes[e * g.nbSommets + v] - 1) * g.dimension + j];
    procs[e] = proc(c[0] / g.nbSommets, c[1] / g.nbSommets);
  }
  return procs;
}

// Elements dealt round robin by groups of three.
std::vector<int> tourniquet(const MaillageGenere& g)
{
  std::vector<int> procs(static_cast<std::size_t>(g.nbLignes()));
  for (int e = 0; e < g.nbLignes(); ++e) procs[e] = (e / 3) % nbProcsEssai();
  return procs;
}

} // namespace

// Grain 0 (x <= 2) and grain 1 (x >= 3, y <= 1) touch only in the elements
// between x = 2 and x = 3, which the last process owns while process 0
// holds grain 0's nodes and process 1 grain 1's; grain 2 (node (5, 4))
// touches nothing and grain 3 has no node: their empty sets still go round.
// Blocks of 2 x 2 nodes make 9 grains with many contacts, dealt round robin.
TEST(GrapheGrains, VoisinsDirectsEntreProcessus)
{
  const int P = nbProcsEssai();
  auto bande = [P](double x, double y) {
    if (x < 2) return 0;
    if (x < 3) return P - 1;
    return P <= 2 ? P - 1 : 1 + (P > 3 && y > 2);
  };
  struct Cas {
    const char* description;
    Fonction grain;
    int total;
    std::vector<int> procs;
  };
  const Cas cas[] = {
    {"contact in the last process's strip",
     [](const double* p) { return X(p) <= 2 ? 0.0 : X(p) >= 3 && Y(p) <= 1 ? 1.0 : X(p) == 5 && Y(p) == 4 ? 2.0 : -1.0; },
     4, parCentres(rectangle(), bande)},
    {"blocks round robin", [](const double* p) { return static_cast<double>(X(p) / 2 + 3 * (Y(p) / 2)); }, 9,
     tourniquet(rectangle())},
    {"blocks in slices", [](const double* p) { return static_cast<double>(X(p) / 2 + 3 * (Y(p) / 2)); }, 9, {}},
  };
  DossierPartage dossier;
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.description);
    const std::string texte = blocMaillage(dossier, c.procs) +
                              "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                              "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= G } } } }\n";
    lanceCas(dossier, texte, [&] {
      remplitNoeuds("G", c.grain);
      auto* modele = dynamic_cast<ModeleDeChamps*>(trouveModele("Champs"));
      ASSERT_TRUE(modele && modele->donnePartitionnement());
      Graphe directs;
      ModeleSwappingLS::calculeVoisinsDirects(c.total, *modele->donnePartitionnement()->donneMaillage(), *champ("G"),
                                              directs);
      EXPECT_EQ(directs, voisinsAttendus(rectangle(), c.grain, c.total)) << "rank " << rangEssai();
    });
  }
  modeVerbeux = verbeux;
}

namespace {

std::string lit(const std::filesystem::path& f)
{
  std::ifstream flux(f);
  std::ostringstream s;
  s << flux.rdbuf();
  return s.str();
}

// A swapping run on the rectangle (or `maillage`): LS i has the grain
// numbers grains[i](x), the level set C_i = niveaux[i](x), the count
// nbGrains[i] and the living flag vivant[i]. `cles` completes the model's
// Data block; the check runs in the shared folder, where the files land.
struct Course {
  std::vector<Fonction> grains;
  std::vector<Fonction> niveaux;
  std::vector<int> nbGrains;
  std::vector<int> vivant;
  std::string cles;
  std::string champs;       // more fields of the field model
  std::string dependances;  // more parameter fields of the model
  const MaillageGenere* maillage = nullptr;
  std::function<void()> prepare; // fills more fields before the run
};

void lanceSwapping(const DossierPartage& dossier, const Course& c, const std::function<void(const std::string&)>& verifie)
{
  std::string champs = c.champs, dependances = c.dependances;
  for (std::size_t i = 0; i < c.grains.size(); ++i) {
    const std::string s = "_" + std::to_string(i);
    champs += "{ Champ= { Type= P1_Scalaire_Par } { Nom= A" + s + " } } { Champ= { Type= P1_Scalaire_Par } { Nom= C" + s +
              " } } { Champ= { Type= P1_Scalaire_Par } { Nom= S" + s + " } { Data= ValeurItem 1 5 } }\n"
              "{ Champ= { Type= P0C_Scalaire_Par } { Nom= B" + s + " } { Data= ValeurItem 1 " +
              std::to_string(c.nbGrains[i]) + " } } { Champ= { Type= P0C_Scalaire_Par } { Nom= D" + s +
              " } { Data= ValeurItem 1 " + std::to_string(c.vivant[i]) + " } } { Champ= { Type= P0C_Scalaire_Par } { Nom= V" +
              s + " } { Data= ValeurItem 1 7 } }\n";
    dependances += " { Champ= A" + s + " } { Champ= B" + s + " } { Champ= C" + s + " } { Champ= D" + s + " }";
  }
  const std::string texte =
    (c.maillage ? blocMaillage(dossier, *c.maillage) : blocMaillage(dossier)) +
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " + champs +
    " { Champ= { Type= P1_Scalaire_Par } { Nom= G } } { Champ= { Type= P1_Scalaire_Par } { Nom= K } { Data= ValeurItem 1 7 } }"
    " { Champ= { Type= P0C_Scalaire_Par } { Nom= Swap } { Data= ValeurItem 1 1 } } } }\n"
    "{ Swapping= { Type= ModeleSwappingLS } { Dependance= { Maillage= Maillage } { Champ= Swap } " + dependances + " }\n"
    "  { DependanceModifiable= { Champ= G } { Champ= K } { Champ= S } { Champ= V } }\n"
    "  { Data= { NbChampParametre= 4 } { ChampParametre= A B C D } { NbChampSolution= 4 } { ChampSolution= G S V K }"
    " { EffectueSwapping= Swap } " + c.cles + " } }\n";
  // The output from the model's construction to the end of its run, with the
  // master's verbose lines.
  const bool verbeux = modeVerbeux;
  modeVerbeux = true;
  testing::internal::CaptureStdout();
  lanceCas(dossier, texte, [&] {
    for (std::size_t i = 0; i < c.grains.size(); ++i) {
      remplitNoeuds("A_" + std::to_string(i), c.grains[i]);
      remplitNoeuds("C_" + std::to_string(i), c.niveaux[i]);
    }
    if (c.prepare) c.prepare();
    const std::filesystem::path ici = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
    trouveModele("Swapping")->Resoudre();
    const std::string sortie = testing::internal::GetCapturedStdout();
    modeVerbeux = verbeux;
    std::filesystem::current_path(ici);
    MPI_Barrier(communicateur());
    verifie(sortie);
    MPI_Barrier(communicateur());
    if (rangEssai() == 0)
      for (const auto& f : std::filesystem::directory_iterator(dossier.chemin))
        if (f.path().extension() == ".txt") std::filesystem::remove(f.path());
  });
}

// Own and ghost node values of a field against f(x).
void verifieValeurs(const std::string& nom, const Fonction& f)
{
  const Champ_Par* c = champ(nom);
  const Champ_Par* coord = champ("Coord");
  for (int i = c->getIndiceDebut(); i < c->getNbTotal(); ++i) {
    const double* p = coord->getAdresseValeur(i, 0);
    EXPECT_EQ(c->getValeur(i, 0), f(p)) << nom << " at (" << p[0] << ", " << p[1] << "), rank " << rangEssai();
  }
}

// LS 0: grain 1 for x <= 1, grain 2 for x = 2 (touching), inside the level
// set 2.5 - x.
Fonction deuxGrains() { return [](const double* p) { return X(p) <= 1 ? 1.0 : X(p) == 2 ? 2.0 : 0.0; }; }
double niveau0(const double* p) { return 2.5 - p[0]; }
double niveau1(const double* p) { return p[0] - 4.5; }

std::string ligne(int grain, int depuis, int vers)
{
  return "               -> Swapping du grain " + std::to_string(grain) + " de la LS " + std::to_string(depuis) +
         " vers la LS " + std::to_string(vers) + " !\n";
}

} // namespace

// No living LS can take either grain: the grain of the outer loop (grain 0)
// goes to the lowest free LS, which is made from the old one: its values
// where the old LS is negative, -1e-6 inside the old LS's other grains.
TEST(ModeleSwappingLS, VersLaPremiereLSLibre)
{
  DossierPartage dossier;
  Course c;
  c.grains = {deuxGrains(), [](const double*) { return 0.0; }, [](const double*) { return 0.0; }};
  c.niveaux = {niveau0, niveau1, niveau1};
  c.nbGrains = {2, 0, 0};
  c.vivant = {1, 0, 0};
  lanceSwapping(dossier, c, [&](const std::string& sortie) {
    EXPECT_EQ(sortie.find(ligne(0, 0, 1)) != std::string::npos, rangEssai() == 0) << sortie;
    verifieValeurs("G", [](const double* p) { return X(p) <= 1 ? 0.0 : X(p) == 2 ? 1.0 : -1.0; });
    verifieValeurs("S_0", [](const double* p) { return X(p) <= 1 ? -1e-6 : niveau0(p); });
    verifieValeurs("S_1", [](const double* p) { return X(p) <= 1 || niveau0(p) < 0 ? niveau0(p) : -1e-6; });
    verifieValeurs("S_2", [](const double*) { return 5.0; });
    EXPECT_EQ(champ("V_0")->getValeur(0, 0), 1.0);
    EXPECT_EQ(champ("V_1")->getValeur(0, 0), 1.0);
    EXPECT_EQ(champ("V_2")->getValeur(0, 0), 0.0);
  });
}

// Into a living LS: the moved grain's values, the larger of both outside
// the old LS's grains, the new LS unchanged inside them. Every LS living and
// in conflict: the warning, nothing moves.
TEST(ModeleSwappingLS, VersUneLSVivante)
{
  DossierPartage dossier;
  Course c;
  c.grains = {deuxGrains(), [](const double* p) { return X(p) == 5 ? 1.0 : 0.0; }};
  c.niveaux = {niveau0, niveau1};
  c.nbGrains = {2, 1};
  c.vivant = {1, 1};
  lanceSwapping(dossier, c, [&](const std::string& sortie) {
    EXPECT_EQ(sortie.find("Swapping du grain") != std::string::npos, rangEssai() == 0) << sortie;
    if (rangEssai() == 0) {
      EXPECT_NE(sortie.find(ligne(1, 0, 1)), std::string::npos) << sortie;
    }
    verifieValeurs("S_0", [](const double* p) { return X(p) == 2 ? -1e-6 : niveau0(p); });
    verifieValeurs("S_1", [](const double* p) {
      if (X(p) == 2) return niveau0(p);
      return niveau0(p) < 0 ? std::max(niveau0(p), niveau1(p)) : niveau1(p);
    });
  });
  // Grain 2 (LS 1) touches grain 1 (LS 0), which touches grain 0 (LS 0):
  // LS 1 holds a neighbour of both, and no LS is free.
  c.grains[1] = [](const double* p) { return X(p) == 3 ? 1.0 : 0.0; };
  lanceSwapping(dossier, c, [&](const std::string& sortie) {
    const std::string attention =
      "               Attention !!! Il n'y a plus de fonctions libres, le grain n'a pas pu etre reassigne !\n";
    EXPECT_EQ(sortie.find(attention) != std::string::npos, rangEssai() == 0) << sortie;
    EXPECT_EQ(sortie.find("Swapping du grain"), std::string::npos) << sortie;
    verifieValeurs("S_0", niveau0);
    verifieValeurs("S_1", niveau1);
  });
}

// The coordination field and file: the grains that come within 1e-6 of the
// bounding box are left out of the file, not out of the field; without
// "SortieCoordinences" no file is written (and "EnleveGrainsBords" alone is
// not read); the counter names the files in the default number format.
TEST(ModeleSwappingLS, Coordinences)
{
  // The top row is lowered below the node (0, 4) that sets the box: by
  // 5e-7 at x = 1, 2 (grain 0 reaches the box), by 2e-6 from x = 3 on
  // (grain 1 does not). Grain 2, at (5, 0) and (5, 1), is on the box.
  static MaillageGenere m = [] {
    MaillageGenere g = rectangle();
    for (int n = 0; n < g.nbNoeuds; ++n) {
      double* p = &g.coordonnees[n * g.dimension];
      if (std::lround(p[1]) == 4 && std::lround(p[0]) > 0) p[1] -= std::lround(p[0]) <= 2 ? 5e-7 : 2e-6;
    }
    return g;
  }();
  const Fonction grains = [](const double* p) {
    const int x = X(p), y = Y(p);
    if (y >= 3 && (x == 1 || x == 2)) return 1.0;
    if (y >= 3 && (x == 3 || x == 4)) return 2.0;
    if (x == 5 && y <= 1) return 3.0;
    return 0.0;
  };
  struct Cas {
    const char* cles;
    const char* fichier; // empty: none
    const char* contenu;
  };
  const Cas cas[] = {
    {"{ CompteurTemps= T }", "", ""},
    {"{ CompteurTemps= T } { EnleveGrainsBords= 1 }", "", ""},
    {"{ CompteurTemps= T } { SortieCoordinences= 1 }", "CoordinenceGrains_12.txt", "1\n1\n0\n"},
    {"{ CompteurTemps= T } { SortieCoordinences= 1 } { EnleveGrainsBords= 1 }", "CoordinenceGrains_12.txt", "1\n"},
    {"{ SortieCoordinences= 1 }", "", ""},
  };
  DossierPartage dossier;
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.cles);
    Course c;
    c.maillage = &m;
    c.grains = {grains};
    c.niveaux = {niveau0};
    c.nbGrains = {3};
    c.vivant = {1};
    c.cles = k.cles;
    c.champs = "{ Champ= { Type= P0C_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 12 } }";
    c.dependances = "{ Champ= T }";
    lanceSwapping(dossier, c, [&](const std::string&) {
      verifieValeurs("K", [&](const double* p) { return grains(p) == 0 ? 7.0 : grains(p) == 3 ? 0.0 : 1.0; });
      std::vector<std::string> fichiers;
      for (const auto& f : std::filesystem::directory_iterator(dossier.chemin))
        if (f.path().extension() == ".txt") fichiers.push_back(f.path().filename().string());
      EXPECT_EQ(fichiers, std::string(k.fichier).empty() ? std::vector<std::string>{} : std::vector<std::string>{k.fichier});
      if (*k.fichier) {
        EXPECT_EQ(lit(dossier.chemin / k.fichier), k.contenu);
      }
    });
  }
}

// The five tables, named after a counter of 2.5, for two LSs of which the
// second is free: the far set of LS 0 after grain 0 has left it.
TEST(ModeleSwappingLS, Tableaux)
{
  DossierPartage dossier;
  Course c;
  c.grains = {deuxGrains(), [](const double*) { return 0.0; }};
  c.niveaux = {niveau0, niveau1};
  c.nbGrains = {2, 0};
  c.vivant = {1, 0};
  c.cles = "{ CompteurTemps= T } { SortieTableaux= 1 }";
  c.champs = "{ Champ= { Type= P0C_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 2.5 } }";
  c.dependances = "{ Champ= T }";
  lanceSwapping(dossier, c, [&](const std::string&) {
    const std::pair<const char*, const char*> attendus[] = {
      {"VoisinsDirectsGrains_2.5.txt",
       "Je suis le grain : 0 mon voisinage direct : 1\t\n\nJe suis le grain : 1 mon voisinage direct : 0\t\n\n"},
      {"VoisinsEloignesGrains_2.5.txt",
       "Je suis le grain : 0 mon voisinage eloigne : 1\t\n\nJe suis le grain : 1 mon voisinage eloigne : 0\t\n\n"},
      {"VoisinsEloignesLS_2.5.txt",
       "Je suis la LS : 0 mon voisinage eloigne : 0\t\n\nJe suis la LS : 1 mon voisinage eloigne : 1\t\n\n"},
      {"Vivant_2.5.txt", "Je suis la LS : 0 mon vivant= 1 \n\nJe suis la LS : 1 mon vivant= 1 \n\nje dispose de: 2 LS\n"},
      {"LSduGrain_2.5.txt",
       "Je suis le grain : 0 j appartiens a la LS= 1 \n\nJe suis le grain : 1 j appartiens a la LS= 0 \n\n"},
    };
    for (const auto& [fichier, contenu] : attendus) EXPECT_EQ(lit(dossier.chemin / fichier), contenu) << fichier;
  });
}

// The size filter drops the direct neighbours smaller than SeuilPourIgnorer
// times the mean, as the master's line says when the factor is missing.
TEST(ModeleSwappingLS, FiltreDesTailles)
{
  struct Cas {
    const char* description;
    double taille0, taille1;
    const char* seuil; // the key, or empty
    int deplace;       // the grain that moves, or -1
  };
  const Cas cas[] = {
    {"both above the mean", 3, 3, "", 1},
    {"grain 1 small: only grain 0 sees a conflict, and leaves", 3, 1, "", 0},
    {"both small", 1, 1, "", -1},
    {"a lower factor keeps them", 1, 1, "{ SeuilPourIgnorer= 0.4 }", 1},
  };
  DossierPartage dossier;
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.description);
    Course c;
    c.grains = {deuxGrains(), [](const double* p) { return X(p) == 5 ? 1.0 : 0.0; }};
    c.niveaux = {niveau0, niveau1};
    c.nbGrains = {2, 1};
    c.vivant = {1, 1};
    c.cles = std::string("{ Optimisation= { Taille= Taille } { TailleMoyenne= Moyenne } ") + k.seuil + " }";
    c.champs = "{ Champ= { Type= P1_Scalaire_Par } { Nom= Taille } } "
               "{ Champ= { Type= P0C_Scalaire_Par } { Nom= Moyenne } { Data= ValeurItem 1 2 } }";
    c.dependances = "{ Champ= Taille } { Champ= Moyenne }";
    c.prepare = [&] {
      remplitNoeuds("Taille", [&](const double* p) { return X(p) <= 1 ? k.taille0 : X(p) == 2 ? k.taille1 : 3.0; });
    };
    lanceSwapping(dossier, c, [&](const std::string& sortie) {
      const bool deplace = sortie.find("Swapping du grain") != std::string::npos;
      EXPECT_EQ(deplace, rangEssai() == 0 && k.deplace >= 0) << sortie;
      if (deplace) {
        EXPECT_NE(sortie.find(ligne(k.deplace, 0, 1)), std::string::npos) << sortie;
      }
      const bool information =
        sortie.find("Les voisins dont la taille est inferieure a la moyenne ne sont pas consideres\n") !=
        std::string::npos;
      EXPECT_EQ(information, rangEssai() == 0 && !*k.seuil) << sortie;
    });
  }
}
