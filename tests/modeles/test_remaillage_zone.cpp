// Remeshing of a marked zone, at every process count: the involution that
// brings the marked entries to the tail, the in-place renumbering of a
// distributed mesh and of the fields on it, and the whole operation with the
// in-house mesher on the rectangle in slices (elements below the block kept,
// a linear field exact, the area kept), a process with no marked element
// included.
#include <petscsys.h>

#include "MaillageModeleEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

// The vertex coordinates of a row, sorted, so that two rows naming the same
// points in another order compare equal.
using Points = std::vector<std::array<double, 2>>;
Points pointsLigne(const MaillageT& m, int e)
{
  Points p;
  const PairOO<int, int>* t = m.donneSommetsElement(e);
  for (int i = 0; i < m.donneNbSommets(); ++i) {
    if (t[i].numero == 0 && t[i].proc == m.donneRang()) continue; // the face rows' closing vertex
    const double* x = sommetEssai(m, t[i]);
    p.push_back({x[0], x[1]});
  }
  std::sort(p.begin(), p.end());
  return p;
}

std::array<double, 2> centre(const MaillageT& m, int e)
{
  std::array<double, 2> c{0.0, 0.0};
  const Points p = pointsLigne(m, e);
  for (const auto& x : p) {
    c[0] += x[0] / static_cast<double>(p.size());
    c[1] += x[1] / static_cast<double>(p.size());
  }
  return c;
}

double aire(const MaillageT& m)
{
  double s = 0.0;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const PairOO<int, int>* t = m.donneSommetsElement(e);
    const double *a = sommetEssai(m, t[0]), *b = sommetEssai(m, t[1]), *c = sommetEssai(m, t[2]);
    s += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
  }
  double total = 0.0;
  MPI_Allreduce(&s, &total, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  return total;
}

double lineaireZone(const double* x) { return 1.5 + 2.0 * x[0] - 3.0 * x[1]; }

// The mesh with the zone settings, its marking field "Zone" (a parameter
// field), and an owner of the fields that follow.
std::string donneesZone(const DossierPartage& dossier, const std::string& adaptation = "")
{
  std::string texte = blocMaillage(dossier);
  texte.replace(texte.find("{ Data= "), 8,
                "{ Dependance= { Maillage= Maillage } { Champ= Zone } { Champ= Q } { Champ= T } }\n"
                "  { Data= { HOAdaptation= { PermutationElements= Zone } } { HAdaptation= { Qualite= Q } " +
                    adaptation + " } ");
  return texte + "{ Porteur= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                 "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= Zone } }\n"
                 "          { Champ= { Type= P0_Scalaire_Par } { Nom= Q } }\n"
                 "          { Champ= { Type= P1_Scalaire_Par } { Nom= Lin } }\n"
                 "          { Champ= { Type= P0_Scalaire_Par } { Nom= Cx } }\n"
                 "          { Champ= { Type= P1_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 0.5 } }\n"
                 "          { Champ= { Type= P0_Scalaire_Par } { Nom= Cst } { Data= ValeurItem 1 7 } } } }\n";
}

// The marks of the elements of this process by a rule on their centre.
void marque(const std::function<double(const std::array<double, 2>&, int)>& regle)
{
  const MaillageT& m = maillageEssai();
  Champ_Par* zone = champ("Zone");
  ASSERT_NE(zone, nullptr);
  for (int e = 0; e < m.nbElementsLocaux(); ++e) zone->donneValeurs(e)[0] = regle(centre(m, e), m.donneRang());
  zone->miseAJourRecouvrement();
}

} // namespace

// The involution over a small table of marks: the marked entries end in the
// tail block, a marked entry already there keeps its place, the i-th marked
// entry below the block takes the i-th free place of the block from the top.
TEST(RemaillageZone, PermutationVersFin)
{
  struct Cas {
    const char* nom;
    std::vector<char> marques;
    std::vector<int> attendue;
  };
  const std::vector<Cas> cas = {
      {"elements 1 and 4 of 6", {0, 1, 0, 0, 1, 0}, {0, 5, 2, 3, 4, 1}},
      {"no mark", {0, 0, 0, 0}, {0, 1, 2, 3}},
      {"every entry", {1, 1, 1}, {0, 1, 2}},
      {"already last", {0, 0, 1, 1}, {0, 1, 2, 3}},
      {"nodes: 0 unmarked, 2 and 5 marked, 5 already in the block", {0, 0, 1, 0, 0, 1}, {0, 1, 4, 3, 2, 5}},
      {"two below, in order", {1, 1, 0, 0, 0}, {4, 3, 2, 1, 0}},
      {"empty", {}, {}},
  };
  for (const Cas& c : cas) {
    const std::vector<int> perm = ModeleMaillage::permutationVersFin(c.marques);
    EXPECT_EQ(perm, c.attendue) << c.nom;
    const int n = static_cast<int>(perm.size());
    const int K = static_cast<int>(std::count(c.marques.begin(), c.marques.end(), 1));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(perm[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)])], i) << c.nom << ": entry " << i;
      if (c.marques[static_cast<std::size_t>(i)]) {
        EXPECT_GE(perm[static_cast<std::size_t>(i)], n - K) << c.nom;
      }
    }
  }
}

// The mesh renumbered in place and the fields with it: every element row
// names the same points under its new number, every own node keeps its
// coordinates under its new number, the chains name their node, the ghost
// keys are sorted and are the owners' new numbers (a fresh exchange of the
// coordinates gives the gathered ones), local neighbours follow, and a node
// field and an element field read the same at the same places, ghosts
// included.
TEST(RemaillageZone, NumerotationEtChampsPermutes)
{
  Bavard silence;
  DossierPartage dossier;
  lanceCas(dossier, donneesZone(dossier), [] {
    ModeleMaillage& mod = modeleMaillageEssai();
    MaillageT& m = maillageEssai();
    const int n = m.donneNbNoeuds(), E = m.nbElementsLocaux(), L = m.donneNbEntites(ELEMENTS), v = m.donneNbSommets();
    remplitNoeuds("Lin", lineaireZone);
    Champ_Par* cx = champ("Cx");
    for (int e = 0; e < L; ++e) cx->donneValeurs(e)[0] = centre(m, e)[0];
    cx->miseAJourRecouvrement();
    if (!m.aInverse()) m.prepareMigration(0, nullptr);
    if (!m.aVoisinsElements()) m.construireVoisinsElements(1, 0, 0, 0);

    // Marks on the right half: interface nodes among the marked ones.
    std::vector<char> elements(static_cast<std::size_t>(E), 0), noeuds(static_cast<std::size_t>(n) + 1, 0);
    for (int e = 0; e < E; ++e)
      if (centre(m, e)[0] > 2.5) {
        elements[static_cast<std::size_t>(e)] = 1;
        const PairOO<int, int>* t = m.donneSommetsElement(e);
        for (int i = 0; i < v; ++i)
          if (t[i].proc == m.donneRang()) noeuds[static_cast<std::size_t>(t[i].numero)] = 1;
      }
    std::vector<int> pn = ModeleMaillage::permutationVersFin(noeuds);
    std::vector<int> pe = ModeleMaillage::permutationVersFin(elements);
    for (int e = E; e < L; ++e) pe.push_back(e);

    std::vector<Points> lignes;
    std::vector<std::array<double, 2>> coordonnees;
    std::vector<std::vector<int>> voisins;
    for (int e = 0; e < L; ++e) {
      lignes.push_back(pointsLigne(m, e));
      voisins.emplace_back(m.donneVoisinsElement(e), m.donneVoisinsElement(e) + v);
    }
    for (int k = 0; k <= n; ++k) coordonnees.push_back({m.donneCoordonneesNoeud(k)[0], m.donneCoordonneesNoeud(k)[1]});

    m.permuteNumerotation(pn.data(), pe.data());
    m.construitVoisNoeuds();
    m.reconstruitProcsNoeuds();
    m.recollerInterfaces();
    m.construitVoisFaces();
    mod.permuteChamps(pn.data(), pe.data());

    for (int e = 0; e < L; ++e) {
      const int f = pe[static_cast<std::size_t>(e)];
      EXPECT_EQ(pointsLigne(m, f), lignes[static_cast<std::size_t>(e)]) << "element " << e << " -> " << f;
      for (int j = 0; j < v; ++j) {
        const int w = voisins[static_cast<std::size_t>(e)][static_cast<std::size_t>(j)];
        if (w >= 0) {
          EXPECT_EQ(m.donneVoisinsElement(f)[j], pe[static_cast<std::size_t>(w)]) << "element " << e;
        }
      }
    }
    for (int k = 1; k <= n; ++k) {
      const double* x = m.donneCoordonneesNoeud(pn[static_cast<std::size_t>(k)]);
      EXPECT_EQ(x[0], coordonnees[static_cast<std::size_t>(k)][0]) << "node " << k;
      EXPECT_EQ(x[1], coordonnees[static_cast<std::size_t>(k)][1]) << "node " << k;
      // The chain of the node's new number names it.
      int compte = 0;
      for (int x0 = m.donneTeteInverse()[k]; x0 >= 0; x0 = m.donneSuivantInverse()[x0], ++compte) {
        ASSERT_LT(x0, L * v);
        EXPECT_EQ(m.connectivite()[x0].numero, k) << "chain of node " << k;
        EXPECT_EQ(m.connectivite()[x0].proc, m.donneRang()) << "chain of node " << k;
      }
      EXPECT_EQ(compte, m.donneNbElementsParNoeud()[k]) << "node " << k;
    }
    const int G = m.nbNoeudsRecouvrement();
    const PairOO<int, int>* equi = m.noeudsRecouvrement();
    for (int j = 1; j < G; ++j) EXPECT_TRUE(equi[j - 1] < equi[j]) << "ghost " << j;
    for (int j = 0; j < G; ++j)
      for (int x0 = m.donneTeteInverseExterne()[j]; x0 >= 0; x0 = m.donneSuivantInverse()[x0])
        EXPECT_EQ(m.connectivite()[x0], equi[j]) << "chain of ghost " << j;
    const std::vector<double> rassemblees(m.donneCoordonneesExternes(), m.donneCoordonneesExternes() + 2 * G);
    m.echangeCoordonneesExternes();
    EXPECT_EQ(std::vector<double>(m.donneCoordonneesExternes(), m.donneCoordonneesExternes() + 2 * G), rassemblees);

    const Champ_Par* lin = champ("Lin");
    for (int k = 1; k < n + 1 + G; ++k) {
      const double* x = k <= n ? m.donneCoordonneesNoeud(k) : m.donneCoordonneesExternes() + 2 * (k - n - 1);
      EXPECT_NEAR(lin->getValeur(k, 0), lineaireZone(x), 1e-12) << "node entry " << k;
    }
    for (int e = 0; e < L; ++e) EXPECT_EQ(cx->getValeur(e, 0), centre(m, e)[0]) << "element " << e;
  });
}

// The whole operation with the in-house mesher, by marking rule: the
// elements below the block are the unmarked ones, unchanged; the linear
// field is exact at every node, own and ghost; an element field keeps its
// value on every row; the area is the rectangle's; nothing is found outside
// the old mesh; the block's elements have qualities. A mark of 0.5 does not
// count; a process may have no marked element at all.
TEST(RemaillageZone, RemailleurEtChamps)
{
  struct Cas {
    const char* nom;
    const char* adaptation;
    std::function<double(const std::array<double, 2>&, int)> regle;
  };
  auto droite = [](const std::array<double, 2>& c, int) { return c[0] > 3.0 ? 1.0 : (c[0] > 2.0 ? 0.5 : 0.0); };
  auto saufProcessus1 = [](const std::array<double, 2>& c, int r) { return r != 1 && c[1] < 2.5 ? 2.0 : 0.0; };
  const std::vector<Cas> cas = {
      {"right part, improvement", "", droite},
      {"right part, finer sizes", "{ Taille= T }", droite},
      {"none on process 1, finer sizes", "{ Taille= T }", saufProcessus1},
      {"none anywhere", "{ Taille= T }", [](const std::array<double, 2>&, int) { return 0.0; }},
  };
  Bavard silence;
  for (const Cas& c : cas) {
    DossierPartage dossier;
    lanceCas(dossier, donneesZone(dossier, c.adaptation), [&c] {
      ModeleMaillage& mod = modeleMaillageEssai();
      remplitNoeuds("Lin", lineaireZone);
      marque(c.regle);
      const MaillageT& avant = maillageEssai();
      std::vector<Points> gardes;
      for (int e = 0; e < avant.nbElementsLocaux(); ++e)
        if (std::trunc(champ("Zone")->getValeur(e, 0)) == 0.0) gardes.push_back(pointsLigne(avant, e));
      std::sort(gardes.begin(), gardes.end());

      double temps[2] = {0.0, 0.0};
      std::istringstream vide;
      std::fflush(stdout);
      testing::internal::CaptureStdout();
      mod.remailleEtPermute(temps, vide);
      std::fflush(stdout);
      const std::string sortie = testing::internal::GetCapturedStdout();
      EXPECT_EQ(sortie.find("Danger"), std::string::npos) << c.nom << "\n" << sortie;
      EXPECT_GE(temps[0], temps[1]) << c.nom;

      const MaillageT& m = maillageEssai();
      const int b = mod.donnePremierElementBloc();
      EXPECT_NE(sortie.find(std::to_string(mod.donnePremierNoeudBloc()) + " " + std::to_string(b) + "\n"),
                std::string::npos) << c.nom << "\n" << sortie;
      ASSERT_EQ(b, static_cast<int>(gardes.size())) << c.nom;
      std::vector<Points> dessous;
      for (int e = 0; e < b; ++e) dessous.push_back(pointsLigne(m, e));
      std::sort(dessous.begin(), dessous.end());
      EXPECT_EQ(dessous, gardes) << c.nom;
      EXPECT_NEAR(aire(m), 20.0, 1e-10) << c.nom;

      const Champ_Par* lin = champ("Lin");
      ASSERT_EQ(lin->getPartitionnement(), mod.donnePartitionnementPropre()) << c.nom;
      const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();
      for (int k = 1; k < n + 1 + G; ++k) {
        const double* x = k <= n ? m.donneCoordonneesNoeud(k) : m.donneCoordonneesExternes() + 2 * (k - n - 1);
        EXPECT_NEAR(lin->getValeur(k, 0), lineaireZone(x), 1e-10) << c.nom << ": node entry " << k;
      }
      const Champ_Par* cst = champ("Cst");
      ASSERT_EQ(cst->getIndiceFin(), m.donneNbEntites(ELEMENTS)) << c.nom;
      for (int e = 0; e < cst->getNbTotal(); ++e) EXPECT_EQ(cst->getValeur(e, 0), 7.0) << c.nom << ": element " << e;
      const Champ_Par* q = champ("Q");
      for (int e = b; e < m.nbElementsLocaux(); ++e) {
        EXPECT_GT(q->getValeur(e, 0), 0.0) << c.nom << ": element " << e;
        EXPECT_LE(q->getValeur(e, 0), 1.0) << c.nom << ": element " << e;
      }
    });
  }
}
