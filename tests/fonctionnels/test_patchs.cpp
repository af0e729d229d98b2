// The patch models at every process count: barycentres and counts of node
// patches against the whole mesh's layers, functional sums, the exchange of
// ghost rows in sharing-list order, and the P0-to-P1 smoothing systems,
// whose solution reproduces a linear element field at the nodes.
#include <petscsys.h>

#include "FonctionnelsEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "fonctionnels/RecouvrementPatchs.h"
#include "maillage/Gauss.h"
#include "maillage/Simplex.h"
#include "modeles/Modele.h"
#include "parallele/ListeChainee.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

struct Silence {
  bool avant = modeVerbeux;
  Silence() { modeVerbeux = false; }
  ~Silence() { modeVerbeux = avant; }
};

void enregistre()
{
  static const bool fait = (Silence(), enregistreFonctionnelsEssai(), true);
  (void)fait;
}

const MaillageGenere& rectangleFaces()
{
  static const MaillageGenere m = generateur::rectangleTriangles(5, 4, true);
  return m;
}

const MaillageGenere& grandRectangle()
{
  static const MaillageGenere m = generateur::rectangleTriangles(10, 8, true);
  return m;
}

// The squares of the left half on process 0, of the right half below the
// middle row on process 1, above it on process 2 (fewer processes take the
// highest rank they have): the middle node is shared by three processes.
std::vector<int> troisQuartiers(const MaillageGenere& g, int nx, int ny)
{
  std::vector<int> procs;
  const int volumes = g.nbLignes() - g.nbFaces;
  for (int e = 0; e < volumes; ++e) {
    const int i = (e / 2) % nx, j = (e / 2) / nx;
    const int p = i < nx / 2 ? 0 : (j < ny / 2 ? 1 : 2);
    procs.push_back(std::min(p, nbProcsEssai() - 1));
  }
  return procs;
}

using Cle = std::array<long long, 3>;
Cle cle(const double* x, int d)
{
  Cle c{0, 0, 0};
  for (int k = 0; k < d; ++k) c[k] = std::llround(x[k] * 1e6);
  return c;
}

// The whole mesh's node layers: global node -> its neighbours, and the
// elements around each node.
struct Couches
{
  const MaillageGenere& g;
  std::vector<std::set<int>> voisins, elements;
  std::map<Cle, int> parCle;
  std::set<int> bord;

  explicit Couches(const MaillageGenere& m) : g(m), voisins(m.nbNoeuds + 1), elements(m.nbNoeuds + 1)
  {
    const int s = g.nbSommets, volumes = g.nbLignes() - g.nbFaces;
    for (int e = 0; e < volumes; ++e)
      for (int v = 0; v < s; ++v) {
        const int a = g.lignes[e * s + v];
        elements[a].insert(e);
        for (int w = 0; w < s; ++w)
          if (w != v) voisins[a].insert(g.lignes[e * s + w]);
      }
    for (int n = 1; n <= g.nbNoeuds; ++n) parCle[cle(&g.coordonnees[(n - 1) * g.dimension], g.dimension)] = n;
    for (int r = volumes; r < g.nbLignes(); ++r)
      for (int v = 0; v < s - 1; ++v) bord.insert(g.lignes[r * s + v]);
  }
  // Nodes 1..p layers away (the node itself excluded).
  std::set<int> boule(int n, int p) const
  {
    std::set<int> vus{n}, front{n};
    for (int i = 0; i < p; ++i) {
      std::set<int> suivant;
      for (int a : front)
        for (int b : voisins[a])
          if (!vus.count(b)) suivant.insert(b);
      vus.insert(suivant.begin(), suivant.end());
      front = suivant;
    }
    vus.erase(n);
    return vus;
  }
  const double* x(int n) const { return &g.coordonnees[(n - 1) * g.dimension]; }
};

// Own vertices of the appended boundary faces: the nodes the patch model
// takes for boundary nodes.
std::set<int> frontiereLocale(const MaillageT& m)
{
  const std::vector<int> v = KvPartitionnement::noeudsFrontierePatchs(m);
  return std::set<int>(v.begin(), v.end());
}

// True when node k's patch of depth p lies wholly in this process: every
// element around the nodes of layers 0 .. p - 1 is local, and no other
// process shares a node of layers 0 .. p.
bool patchLocal(const Couches& c, const std::vector<int>& procs, int n, int p)
{
  std::set<int> noeuds = c.boule(n, p);
  std::set<int> interieurs = c.boule(n, p - 1);
  interieurs.insert(n);
  noeuds.insert(n);
  for (int a : noeuds)
    for (int e : c.elements[a])
      if (procs[e] != rangEssai()) return false;
  (void)interieurs;
  return true;
}

std::string blocBarycentrage(const char* boucle, int profondeur, int sequentiel)
{
  return "{ Bary= { Type= ModeleOperationSurPatch } { Dependance= { Maillage= Maillage } { Champ= Coord } }\n"
         "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= S } { Data= ValeurItem 2 -5 -5 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Nb } { Data= ValeurItem 1 -5 } }\n"
         "          { OperationPatch= { Type= OSPBarycentrage } { NbChampParametre= 1 } { ChampParametre= Coord }\n"
         "                            { NbChampSolution= 2 } { ChampSolution= S Nb } { Boucle= " +
         std::string(boucle) + " } { Profondeur= " + std::to_string(profondeur) +
         " } { PatchSequentiel= " + std::to_string(sequentiel) + " } } } }\n";
}

// Number of lines of the captured text that hold `motif`.
int compte(const std::string& texte, const std::string& motif)
{
  int n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

} // namespace

// Sums and counts of the patch nodes, depth 1 and 2, for the three kinds of
// "Boucle". Every node whose patch lies on its process alone holds the whole
// mesh's values (at one process: every node, interior, edge and corner); a
// node that gets no patch holds its own coordinates and the count 1, also
// after the exchange skipped its incoming rows. The ghost copies hold their
// owners' values.
TEST(ModeleOperationSurPatch, BarycentresEtNombresDesPatchs)
{
  enregistre();
  Silence silence;
  const MaillageGenere& g = grandRectangle();
  const Couches couches(g);
  const std::vector<int> procs = troisQuartiers(g, 10, 8);
  struct Cas {
    const char* boucle;
    int profondeur;
  };
  const Cas cas[] = {{"Tout", 1}, {"Tout", 2}, {"Frontiere", 1}, {"Frontiere", 2}, {"tout", 1}, {"tout", 2}};
  DossierPartage dossier;
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.boucle) + " profondeur " + std::to_string(c.profondeur));
    lanceCas(dossier, blocMaillage(dossier, g, procs) + blocBarycentrage(c.boucle, c.profondeur, 0), [&] {
      if (rangEssai() == 0) testing::internal::CaptureStdout();
      trouveModele("Bary")->Resoudre();
      if (rangEssai() == 0) {
        const std::string sortie = testing::internal::GetCapturedStdout();
        EXPECT_EQ(compte(sortie, "Temps Cumule: Formation Patch= "), 2) << sortie;
        EXPECT_EQ(compte(sortie, "Pour le calcul parallele: "), 1) << sortie;
        EXPECT_EQ(compte(sortie, "Temps Transfert= "), 1) << sortie;
      }
      Champ_Par* S = champ("S");
      Champ_Par* Nb = champ("Nb");
      const MaillageT& m = *S->getPartitionnement()->donneMaillage();
      const std::set<int> bord = frontiereLocale(m);
      int verifies = 0, sansPatch = 0;
      for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
        const double* x = m.donneCoordonneesNoeud(k);
        const int n = couches.parCle.at(cle(x, 2));
        const bool frontiere = bord.count(k) > 0;
        const std::string boucle = c.boucle;
        const bool patch = boucle == "Tout" || (boucle == "Frontiere") == frontiere;
        if (!patch) {
          ++sansPatch;
          EXPECT_EQ(Nb->getValeur(k, 0), 1.0) << "node " << k;
          EXPECT_EQ(S->getValeur(k, 0), x[0]) << "node " << k;
          EXPECT_EQ(S->getValeur(k, 1), x[1]) << "node " << k;
          continue;
        }
        if (!patchLocal(couches, procs, n, c.profondeur)) continue;
        ++verifies;
        const std::set<int> b = couches.boule(n, c.profondeur);
        double sx = 0, sy = 0;
        for (int a : b) {
          sx += couches.x(a)[0];
          sy += couches.x(a)[1];
        }
        EXPECT_EQ(Nb->getValeur(k, 0), static_cast<double>(b.size())) << "node " << k << " (" << x[0] << ", " << x[1] << ")";
        EXPECT_NEAR(S->getValeur(k, 0), sx, 1e-12) << "node " << k;
        EXPECT_NEAR(S->getValeur(k, 1), sy, 1e-12) << "node " << k;
      }
      if (nbProcsEssai() == 1) {
        EXPECT_EQ(verifies + sansPatch, g.nbNoeuds);
        EXPECT_EQ(static_cast<int>(bord.size()), static_cast<int>(couches.bord.size()));
      }
      EXPECT_GT(somme(verifies), 0);
      // The ghost copies already hold the owners' values.
      std::vector<double> avant(S->getValeurs(), S->getValeurs() + 2 * S->getNbTotal());
      S->miseAJourRecouvrement();
      EXPECT_EQ(std::vector<double>(S->getValeurs(), S->getValeurs() + 2 * S->getNbTotal()), avant);
    });
  }
}

// At one process the structured rectangle gives the counts of its interior,
// edge and corner nodes: 6, 4 and 3 or 2 neighbours at depth 1.
TEST(ModeleOperationSurPatch, NombresAuxNoeudsInterieursBordsEtCoins)
{
  if (nbProcsEssai() != 1) GTEST_SKIP() << "the whole mesh on one process";
  enregistre();
  Silence silence;
  DossierPartage dossier;
  lanceCas(dossier, blocMaillage(dossier, rectangleFaces()) + blocBarycentrage("Tout", 1, 0), [&] {
    testing::internal::CaptureStdout();
    trouveModele("Bary")->Resoudre();
    testing::internal::GetCapturedStdout();
    const Champ_Par* Nb = champ("Nb");
    const Champ_Par* S = champ("S");
    const MaillageT& m = *Nb->getPartitionnement()->donneMaillage();
    std::map<std::pair<int, int>, std::pair<double, std::array<double, 2>>> voulu = {
      {{2, 2}, {6, {2 + 3 + 1 + 3 + 1 + 2, 1 + 2 + 2 + 3 + 1 + 3}}}, // interior
      {{2, 0}, {4, {1 + 3 + 2 + 3, 0 + 0 + 1 + 1}}},                 // bottom edge
      {{0, 0}, {3, {1 + 1 + 0, 0 + 1 + 1}}},                         // corner on the diagonal
      {{5, 0}, {2, {4 + 5, 0 + 1}}},                                 // corner off the diagonal
    };
    int vus = 0;
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      auto it = voulu.find({static_cast<int>(x[0]), static_cast<int>(x[1])});
      if (it == voulu.end()) continue;
      ++vus;
      EXPECT_EQ(Nb->getValeur(k, 0), it->second.first) << x[0] << " " << x[1];
      EXPECT_EQ(S->getValeur(k, 0), it->second.second[0]) << x[0] << " " << x[1];
      EXPECT_EQ(S->getValeur(k, 1), it->second.second[1]) << x[0] << " " << x[1];
    }
    EXPECT_EQ(vus, 4);
  });
}

// OSP_SSF adds the functional's element results over the patch to what the
// solution field held: run twice, it adds twice. Every element around a
// node is counted once whatever the partition: by the owner for its own
// elements, by each holder of a ghost copy for the others, whose rows carry
// no part of the starting value.
TEST(ModeleOperationSurPatch, FonctionnelAjouteAChaqueResolution)
{
  enregistre();
  Silence silence;
  const MaillageGenere& g = rectangleFaces();
  const Couches couches(g);
  const std::vector<int> procs = troisQuartiers(g, 5, 4);
  DossierPartage dossier;
  {
    const std::string modele =
      "{ Somme= { Type= ModeleOperationSurPatch } { Dependance= { Maillage= Maillage } { Champ= Coord } }\n"
      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= S } { Data= ValeurItem 1 7 } }\n"
      "          { Champ= { Type= P0_Scalaire_Par } { Nom= Mes } }\n"
      "          { OperationPatch= { Type= OSP_SSF } { NbChampParametre= 1 } { ChampParametre= Coord }\n"
      "                            { NbChampSolution= 1 } { ChampSolution= S }\n"
      "                            { SimplexSolveurFonctionnel= { Type= SsfEssaiMesure } { NbChampParametre= 0 }\n"
      "                                                         { NbChampSolution= 1 } { ChampSolution= Mes } } } } }\n";
    lanceCas(dossier, blocMaillage(dossier, g, procs) + modele, [&] {
      if (rangEssai() == 0) testing::internal::CaptureStdout();
      trouveModele("Somme")->Resoudre();
      trouveModele("Somme")->Resoudre();
      if (rangEssai() == 0) testing::internal::GetCapturedStdout();
      const Champ_Par* S = champ("S");
      const MaillageT& m = *S->getPartitionnement()->donneMaillage();
      // Each triangle has the area 1/2; two resolutions add it twice; the
      // ghost copies hold their owners' values.
      for (int k = 1; k < S->getNbTotal(); ++k) {
        const double* x = k <= m.donneNbNoeuds() ? m.donneCoordonneesNoeud(k)
                                                 : m.donneCoordonneesExternes() + 2 * (k - m.donneNbNoeuds() - 1);
        const int n = couches.parCle.at(cle(x, 2));
        EXPECT_DOUBLE_EQ(S->getValeur(k, 0), 7.0 + static_cast<double>(couches.elements[n].size())) << "node " << k;
      }
    });
  }
}

// OSPBarycentrageSurfacique sums, at the nodes both mark fields mark, the
// coordinates of the vertices of the patch elements that the first one
// marks, once per element holding them, the node itself left out; an
// unmarked node gets its coordinates and the count 1 on every copy, so that
// the mean of the sum is the node. Marks are truncated: 1.2 marks, 0.7 does
// not.
TEST(ModeleOperationSurPatch, BarycentresDesSommetsMarques)
{
  enregistre();
  Silence silence;
  const MaillageGenere& g = rectangleFaces();
  const Couches couches(g);
  const std::vector<int> procs = troisQuartiers(g, 5, 4);
  // Marks by global node: the bottom row and the column x = 3 (1.2), the
  // node (1, 1) with 0.7; the second field marks every node but (3, 0).
  auto marque0 = [](const double* x) { return x[1] == 0 || x[0] == 3 ? 1.2 : (x[0] == 1 && x[1] == 1 ? 0.7 : 0.0); };
  auto marque1 = [](const double* x) { return x[0] == 3 && x[1] == 0 ? 0.0 : 1.0; };
  const std::string modele =
    "{ Marques= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= M0 } } { Champ= { Type= P1_Scalaire_Par } { Nom= M1 } } } }\n"
    "{ Bary= { Type= ModeleOperationSurPatch } { Dependance= { Maillage= Maillage } { Champ= M0 , M1 } }\n"
    "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= S } { Data= ValeurItem 2 -5 -5 } }\n"
    "          { Champ= { Type= P1_Scalaire_Par } { Nom= Nb } { Data= ValeurItem 1 -5 } }\n"
    "          { OperationPatch= { Type= OSPBarycentrageSurfacique } { NbChampParametre= 2 } { ChampParametre= M0 M1 }\n"
    "                            { NbChampSolution= 2 } { ChampSolution= S Nb } } } }\n";
  DossierPartage dossier;
  lanceCas(dossier, blocMaillage(dossier, g, procs) + modele, [&] {
    remplitNoeuds("M0", marque0);
    remplitNoeuds("M1", marque1);
    if (rangEssai() == 0) testing::internal::CaptureStdout();
    trouveModele("Bary")->Resoudre();
    if (rangEssai() == 0) testing::internal::GetCapturedStdout();
    const Champ_Par* S = champ("S");
    const Champ_Par* Nb = champ("Nb");
    const MaillageT& m = *S->getPartitionnement()->donneMaillage();
    int marques = 0;
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      const int n = couches.parCle.at(cle(x, 2));
      double sx = x[0], sy = x[1], nombre = 1;
      if (static_cast<int>(marque0(x)) == 0 || marque1(x) == 0) {
        // Its coordinates and 1 on every copy: the copies' rows add up to
        // a sum whose mean is the node.
        const double c = Nb->getValeur(k, 0);
        EXPECT_GE(c, 1.0) << "node (" << x[0] << ", " << x[1] << ")";
        EXPECT_EQ(S->getValeur(k, 0), c * x[0]) << "node (" << x[0] << ", " << x[1] << ")";
        EXPECT_EQ(S->getValeur(k, 1), c * x[1]) << "node (" << x[0] << ", " << x[1] << ")";
        if (nbProcsEssai() == 1) {
          EXPECT_EQ(c, 1.0);
        }
        continue;
      }
      {
        if (!patchLocal(couches, procs, n, 1)) continue;
        ++marques;
        sx = sy = nombre = 0;
        for (int e : couches.elements[n])
          for (int v = 0; v < 3; ++v) {
            const int a = g.lignes[e * 3 + v];
            if (a == n || static_cast<int>(marque0(couches.x(a))) == 0) continue;
            sx += couches.x(a)[0];
            sy += couches.x(a)[1];
            ++nombre;
          }
      }
      EXPECT_EQ(Nb->getValeur(k, 0), nombre) << "node (" << x[0] << ", " << x[1] << ")";
      EXPECT_EQ(S->getValeur(k, 0), sx) << "node (" << x[0] << ", " << x[1] << ")";
      EXPECT_EQ(S->getValeur(k, 1), sy) << "node (" << x[0] << ", " << x[1] << ")";
    }
    EXPECT_GT(somme(marques), 0);
  });
}

// The exchange hands every own node the rows its holders formed, one per
// process of its sharing list, in the list's order, each row the one formed
// at the holder's copy of that node.
TEST(RecouvrementPatchs, LignesDansLOrdreDesListesDePartage)
{
  enregistre();
  Silence silence;
  const MaillageGenere& g = rectangleFaces();
  DossierPartage dossier;
  lanceCas(dossier, blocMaillage(dossier, g, troisQuartiers(g, 5, 4)), [&] {
    const MaillageT& m = *champ("Coord")->getPartitionnement()->donneMaillage();
    const int N = m.donneNbNoeuds();
    const double* externes = m.donneCoordonneesExternes();
    std::map<int, std::vector<std::array<double, 3>>> recus;
    KvPartitionnement::ajouteLignesRecouvrement(
      m, 3,
      [&](int k, double* ligne) {
        ligne[0] = rangEssai();
        ligne[1] = externes[2 * (k - N - 1)];
        ligne[2] = externes[2 * (k - N - 1) + 1];
      },
      [&](int k, const double* ligne) { recus[k].push_back({ligne[0], ligne[1], ligne[2]}); }, "essai");
    int partages = 0, troisFois = 0;
    for (int k = 1; k <= N; ++k) {
      const std::vector<int> attendus = liste(m.donneProcsNoeuds()[k]);
      const auto& lignes = recus[k];
      ASSERT_EQ(lignes.size(), attendus.size()) << "node " << k;
      partages += !attendus.empty();
      troisFois += attendus.size() == 2;
      for (std::size_t q = 0; q < lignes.size(); ++q) {
        EXPECT_EQ(lignes[q][0], attendus[q]) << "node " << k << ", row " << q;
        EXPECT_EQ(lignes[q][1], m.donneCoordonneesNoeud(k)[0]) << "node " << k;
        EXPECT_EQ(lignes[q][2], m.donneCoordonneesNoeud(k)[1]) << "node " << k;
      }
    }
    if (nbProcsEssai() >= 3) {
      EXPECT_EQ(somme(troisFois), 1); // the middle node
    }
    if (nbProcsEssai() >= 2) {
      EXPECT_GT(somme(partages), 0);
    }
  });
}

namespace {

// The element centres (C) and the field F = 1 + 2x - 3y (+ 0.5 z) at them,
// on the volume elements of this process.
void remplitCentresEtChamp(int d)
{
  Champ_Par* C = champ("C");
  Champ_Par* F = champ("F");
  const MaillageT& m = *C->getPartitionnement()->donneMaillage();
  std::unique_ptr<Simplex> s(m.creeSimplex());
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    m.remplitSimplex(e, s.get());
    double x[3] = {0, 0, 0};
    s->barycentre(x);
    for (int j = 0; j < d; ++j) *C->getAdresseValeur(e, j) = x[j];
    const double f = 1 + 2 * x[0] - 3 * x[1] + 0.5 * x[2];
    for (int c = 0; c < F->getNbComposantes(); ++c) *F->getAdresseValeur(e, c) = f * (c + 1);
  }
}

std::string zeros(int n)
{
  std::string texte = "ValeurItem " + std::to_string(n);
  for (int i = 0; i < n; ++i) texte += " 0";
  return texte;
}

// Element centres C (d components), an unread field, the smoothed field F
// of `ncomp` components, and the model writing A, B and E.
std::string blocLissage(const char* patch, int d, int ncomp, int sequentiel)
{
  return std::string("{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                     "  { Data= { Champ= { Type= P0_Vecteur_Par } { Nom= C } { Data= ") + zeros(d) + " } }\n"
                     "          { Champ= { Type= P0_Scalaire_Par } { Nom= Rien } }\n"
                     "          { Champ= { Type= " + (ncomp == 1 ? "P0_Scalaire_Par" : "P0_Tenseur_Sym_Par") +
         " } { Nom= F } { Data= " + zeros(ncomp) + " } } } }\n"
         "{ Lissage= { Type= ModeleLissageP0P1 } { Dependance= { Maillage= Maillage } { Champ= C , Rien , F } }\n"
         "  { Data= { Patch= { Type= " + patch + " } { NbChampParametre= 3 } { ChampParametre= C Rien F }\n"
         "                   { NbChampSolution= 3 } { ChampSolution= A B E } { PatchSequentiel= " +
         std::to_string(sequentiel) + " } } } }\n";
}

// E_c . a_c at own node k, a_c solving the c-th diagonal block of A a = B.
double valeurLissee(const Champ_Par& A, const Champ_Par& B, const Champ_Par& E, int k, int n, int ncomp, int c)
{
  const int t = n * ncomp;
  std::vector<double> matrice(static_cast<std::size_t>(n) * n), second(n), solution(n);
  for (int l = 0; l < n; ++l) {
    second[l] = B.getValeur(k, c * n + l);
    for (int j = 0; j < n; ++j) matrice[l * n + j] = A.getValeur(k, (c * n + l) * t + c * n + j);
  }
  Gauss gauss;
  gauss.associe(matrice.data(), second.data(), solution.data(), n);
  gauss.resout(1);
  double v = 0;
  for (int l = 0; l < n; ++l) v += E.getValeur(k, c * n + l) * solution[l];
  return v;
}

} // namespace

// The smoothing systems reproduce a linear element field at every own node
// once solved, whatever the process count: PatchSPR in 2D and 3D, PatchREP2
// (six components) in 3D. The evaluation vectors are (1, node coordinates).
TEST(ModeleLissageP0P1, ChampLineaireReproduitAuxNoeuds)
{
  enregistre();
  Silence silence;
  struct Cas {
    const MaillageGenere* g;
    const char* patch;
    int ncomp;
  };
  static const MaillageGenere boite = generateur::boiteTetraedres(3, 2, 2, true);
  const Cas cas[] = {
    {&rectangleFaces(), "PatchSPR", 1},
    {&boite, "PatchSPR", 1},
    {&boite, "PatchREP2", 6},
  };
  DossierPartage dossier;
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.patch) + " en dimension " + std::to_string(c.g->dimension));
    lanceCas(dossier, blocMaillage(dossier, *c.g) + blocLissage(c.patch, c.g->dimension, c.ncomp, 0), [&] {
      const int d = c.g->dimension, n = d + 1;
      remplitCentresEtChamp(d);
      if (rangEssai() == 0) testing::internal::CaptureStdout();
      trouveModele("Lissage")->Resoudre();
      if (rangEssai() == 0) {
        const std::string sortie = testing::internal::GetCapturedStdout();
        EXPECT_EQ(compte(sortie, "Temps Transfert= "), 1) << sortie;
      }
      const Champ_Par& A = *champ("A");
      const Champ_Par& B = *champ("B");
      const Champ_Par& E = *champ("E");
      ASSERT_EQ(A.getNbComposantes(), n * n * c.ncomp * c.ncomp);
      const MaillageT& m = *A.getPartitionnement()->donneMaillage();
      for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
        const double* x = m.donneCoordonneesNoeud(k);
        const double f = 1 + 2 * x[0] - 3 * x[1] + (d == 3 ? 0.5 * x[2] : 0.0);
        for (int comp = 0; comp < c.ncomp; ++comp) {
          EXPECT_EQ(E.getValeur(k, comp * n), 1.0);
          for (int j = 0; j < d; ++j) EXPECT_EQ(E.getValeur(k, comp * n + 1 + j), x[j]);
          EXPECT_NEAR(valeurLissee(A, B, E, k, n, c.ncomp, comp), f * (comp + 1), 1e-8)
            << "node " << k << " (" << x[0] << ", " << x[1] << "), component " << comp;
        }
      }
    });
  }
}

// "PatchSequentiel" 1: no ghost system is formed or sent, so the ghost
// entries of the result fields keep their start values.
TEST(ModeleLissageP0P1, PatchSequentielLaisseLesFantomes)
{
  enregistre();
  Silence silence;
  DossierPartage dossier;
  const MaillageGenere& g = rectangleFaces();
  lanceCas(dossier, blocMaillage(dossier, g) + blocLissage("PatchSPR", 2, 1, 1), [&] {
    remplitCentresEtChamp(2);
    Champ_Par* A = champ("A");
    for (long long i = 0; i < A->getNbValeursTotal(); ++i) A->getValeurs()[i] = -3.0;
    if (rangEssai() == 0) testing::internal::CaptureStdout();
    trouveModele("Lissage")->Resoudre();
    if (rangEssai() == 0) {
      const std::string sortie = testing::internal::GetCapturedStdout();
      EXPECT_EQ(compte(sortie, "Temps Transfert= 0\n"), 1) << sortie;
    }
    const int c = A->getNbComposantes();
    for (int k = A->getIndiceFin(); k < A->getNbEntitesTotal(); ++k)
      for (int j = 0; j < c; ++j) ASSERT_EQ(A->getValeur(k, j), -3.0) << "ghost " << k;
    for (int k = A->getIndiceDebut(); k < A->getIndiceFin(); ++k) ASSERT_NE(A->getValeur(k, 0), -3.0) << "node " << k;
  });
}

// PatchREP2 uses the second element layer only when the first holds fewer
// than twelve distinct nodes: changing the field on the second layer alone
// changes the right-hand side of a corner node (eight nodes in its layer 0)
// and leaves that of an interior node (fifteen) alone.
TEST(ModeleLissageP0P1, PatchREP2SecondeCoucheSousDouzeNoeuds)
{
  if (nbProcsEssai() != 1) GTEST_SKIP() << "the patches of the whole mesh";
  enregistre();
  Silence silence;
  DossierPartage dossier;
  static const MaillageGenere boite = generateur::boiteTetraedres(3, 3, 3, true);
  const Couches couches(boite);
  lanceCas(dossier, blocMaillage(dossier, boite) + blocLissage("PatchREP2", 3, 6, 0),
           [&] {
             remplitCentresEtChamp(3);
             testing::internal::CaptureStdout();
             trouveModele("Lissage")->Resoudre();
             const Champ_Par& B = *champ("B");
             const MaillageT& m = *B.getPartitionnement()->donneMaillage();
             auto noeud = [&](double x, double y, double z) {
               for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
                 const double* p = m.donneCoordonneesNoeud(k);
                 if (p[0] == x && p[1] == y && p[2] == z) return k;
               }
               return -1;
             };
             const int coin = noeud(0, 0, 0), centre = noeud(1, 1, 1);
             ASSERT_GT(coin, 0);
             ASSERT_GT(centre, 0);
             auto secondMembre = [&](int k) {
               std::vector<double> v;
               for (int j = 0; j < B.getNbComposantes(); ++j) v.push_back(B.getValeur(k, j));
               return v;
             };
             const std::vector<double> coinAvant = secondMembre(coin), centreAvant = secondMembre(centre);
             // The field moved on the elements of node k's layer 1 alone,
             // then the systems formed again.
             Champ_Par* F = champ("F");
             auto changeCouche1 = [&](int k) {
               remplitCentresEtChamp(3);
               const int n = couches.parCle.at(cle(m.donneCoordonneesNoeud(k), 3));
               const std::set<int>& couche0 = couches.elements[n];
               std::set<int> couche1;
               for (int a : couches.voisins[n])
                 for (int e : couches.elements[a])
                   if (!couche0.count(e)) couche1.insert(e);
               ASSERT_FALSE(couche1.empty());
               for (int e : couche1)
                 for (int j = 0; j < 6; ++j) *F->getAdresseValeur(e, j) += 100.0 * (j + 1);
               trouveModele("Lissage")->Resoudre();
             };
             changeCouche1(coin);
             EXPECT_NE(secondMembre(coin), coinAvant);
             changeCouche1(centre);
             testing::internal::GetCapturedStdout();
             EXPECT_EQ(secondMembre(centre), centreAvant);
           });
}

// A fan of 200 tetrahedra around one edge: more than 166 distinct nodes in
// one patch, whose equilibrium rows outgrow 4000 values.
TEST(ModeleLissageP0P1, PatchREP2GrandEventail)
{
  enregistre();
  Silence silence;
  MaillageGenere g;
  g.dimension = 3;
  g.nbSommets = 4;
  const int M = 200;
  g.coordonnees = {0, 0, 0, 0, 0, 1};
  for (int i = 0; i < M; ++i) {
    const double a = 2 * M_PI * i / M;
    g.coordonnees.insert(g.coordonnees.end(), {std::cos(a), std::sin(a), 0.0});
  }
  g.nbNoeuds = M + 2;
  for (int i = 0; i < M; ++i) g.lignes.insert(g.lignes.end(), {1, 3 + i, 3 + (i + 1) % M, 2});
  generateur::ajouteFacesFrontiere(g);
  DossierPartage dossier;
  lanceCas(dossier, blocMaillage(dossier, g) + blocLissage("PatchREP2", 3, 6, 0),
           [&] {
             remplitCentresEtChamp(3);
             if (rangEssai() == 0) testing::internal::CaptureStdout();
             trouveModele("Lissage")->Resoudre();
             if (rangEssai() == 0) testing::internal::GetCapturedStdout();
             const Champ_Par& A = *champ("A");
             const MaillageT& m = *A.getPartitionnement()->donneMaillage();
             int axe = 0;
             for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
               const double* p = m.donneCoordonneesNoeud(k);
               if (p[0] != 0 || p[1] != 0) continue;
               ++axe;
               double trace = 0;
               for (int j = 0; j < 24; ++j) {
                 ASSERT_TRUE(std::isfinite(A.getValeur(k, j * 25))) << "node " << k;
                 trace += A.getValeur(k, j * 25);
               }
               EXPECT_GT(trace, 0.0) << "node " << k;
             }
             EXPECT_EQ(somme(axe), 2);
           });
}
