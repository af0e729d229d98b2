// The automaton's cells back on the mesh: node weights of the cell centres,
// nodal fractions of the structures, element averages, "finished" flags and
// load weights, compared by global number with the same sums taken over the
// whole mesh, so that every process count must give the same fields.
#include <petscsys.h>

#include "CellulesBorduresEssai.h"
#include "automate/DCMultiple.h"
#include "automate/DonneesCellulaire.h"
#include "automate/LoisCroissance.h"
#include "automate/Structure.h"
#include "commun/BlocsEssai.h"
#include "maillage/GenerateurBoite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace essai_bordures;

namespace {

// Cell data with the answers a case asks for.
class CelluleEssai : public DonneesCellulaire {
public:
  // The answers are fixed at construction and ignore the index arguments below, so one cell stands
  // for exactly one structure; cells of two structures are built by multiple().
  CelluleEssai(int type, int structure, double fraction, bool evolutif, bool actif)
    : type(type), structure(structure), fraction(fraction), evolutif(evolutif), actif(actif)
  {
  }
  int donneType() const override { return type; }
  bool estEvolutif() const override { return evolutif; }
  bool estActif() const override { return actif; }
  double donneFraction(int) const override { return fraction; }
  int donneStructureId(int) const override { return structure; }
  // Every cell holds its own data, which its holder gives back.
  void libere() override { delete this; }
  double* donneesEnthalpie(int) override { return enthalpie; }
  const double* donneDonneesEnthalpie(int) const override { return enthalpie; }

  double enthalpie[3] = {-1, 0, 0};

private:
  int type, structure;
  double fraction;
  bool evolutif, actif;
};

// Value of a case at a cell: the cell data, or null for no cell.
using Regle = std::function<DonneesCellulaire*(std::uint32_t k, int E, const double* x)>;

// Structure s is also the index into zone, noeuds, elements and the oracle's pairs, and the id a
// cell returns; the constructor must push the structures in that order.
constexpr int S = 2;
// The two values differ, and are neither 0 nor 1, so that swapped structures or a zone value
// replaced by zero show up in the nodal fractions.
constexpr double zone[S] = {0.25, 0.5};
// Marks a value nobody wrote: it lies outside the fractions, the 0/1 flags and the loads, which
// are all zero or more, so an untouched entry can be told from a computed one.
constexpr double valeurInitiale = -7.0;

// Builds a model of two structures on a triangle mesh with its fields at valeurInitiale, and
// computes the expected results independently. A test first chooses the bindings with lieChamps,
// then fills the cells with remplitSelon, runs one pass of the model, and compares the fields with
// oracle() called on the same rule. The fields stay in champs; noeuds, elements and the model only
// point to them.
struct EtatProjection : ModeleEssai {
  EtatProjection() : ModeleEssai(rectangleDecale(7, 4), 0.25)
  {
    // The oracle repeats this 5 as a literal in its load sum, so the two must change together.
    modele.poidsCellulesActives = 5;
    // The load field is read back as champsSolutions[0], so it has to stay the first one pushed.
    modele.champsSolutions.push_back(nouveau("P0_Scalaire_Par", "Charge"));
    for (int s = 0; s < S; ++s) {
      auto* structure = structurePuissance(blocs, s);
      structure->donneChampZoneCellules()->initialise(zone[s]);
      const std::string n = "S" + std::to_string(s);
      noeuds[s][0] = nouveau("P1_Scalaire_Par", (n + "N0").c_str());
      noeuds[s][1] = nouveau("P1_Scalaire_Par", (n + "N1").c_str());
      elements[s][0] = nouveau("P0_Scalaire_Par", (n + "E0").c_str());
      elements[s][2] = nouveau("P0_Scalaire_Par", (n + "E2").c_str());
      modele.structures.push_back(structure);
    }
    modele.coeffsInterpolation = nouveau("P1_Scalaire_Par", "_InterpCoeffs_caM");
  }

  Champ_Par* nouveau(const char* type, const char* nom)
  {
    // champs keeps the field; the raw pointer returned stays valid when the vector grows, because
    // only the holders move.
    champs.emplace_back(creeChamp_ParVide(partitionnement.get(), type, nom, 1, 0));
    champs.back()->initialise(valeurInitiale);
    return champs.back().get();
  }
  // Structure fields for the nodal projection (N, N, E) or the element
  // average (E, -, E).
  void lieChamps(bool nodal)
  {
    // Slot 1 is the nodal field in both modes, since elements[s][1] is never created and stays
    // null. Only slot 0 switches between nodes and elements.
    for (int s = 0; s < S; ++s) {
      modele.structures[s]->setChampSolution(0, nodal ? noeuds[s][0] : elements[s][0]);
      modele.structures[s]->setChampSolution(1, noeuds[s][1]);
      modele.structures[s]->setChampSolution(2, elements[s][2]);
    }
  }
  // Gives the rule the cell's centre from the grid, as oracle() does, so that both evaluate it at
  // identical coordinates; a rule with a threshold such as x[0] < 3.5 then decides the same way in
  // both.
  void remplitSelon(const Regle& regle)
  {
    remplit([&](std::uint32_t k, int E) {
      double x[3];
      grille().centreCellule(k, x);
      return regle(k, E, x);
    });
  }

  // Global oracle: every cell centre of the global mesh through the rule.
  struct Oracle {
    // Node numbers start at 1, hence the N + 1 entries with slot 0 unused; elements are indexed
    // from 0.
    std::vector<double> lambda;                 // per global node
    // Sum of weight times fraction; divided by lambda it gives the expected nodal fraction.
    std::vector<std::array<double, S>> somme;   // per global node
    std::vector<int> nbCellules;                // per global element
    std::vector<double> charge;                 // per global element
    std::vector<std::array<double, S>> moyenne; // per global element
    std::vector<std::array<int, S>> fini;       // -1 structure not met
    std::vector<std::array<int, S>> present;    // per global element
  };
  // Walks the whole grid on each process without any communication, so its result does not depend
  // on the partition. The rule must be repeatable, as it is evaluated anew here, and each object
  // it returns is released at the end of the loop body.
  Oracle oracle(const Regle& regle)
  {
    Oracle o;
    const int N = global.nbNoeuds, E = global.nbLignes();
    o.lambda.assign(N + 1, 0.0);
    o.somme.assign(N + 1, {0, 0});
    o.nbCellules.assign(E, 0);
    o.charge.assign(E, 0.0);
    o.moyenne.assign(E, {0, 0});
    o.fini.assign(E, {-1, -1});
    o.present.assign(E, {0, 0});
    const std::uint32_t total = grille().donneDeplacements()[2];
    for (std::uint32_t k = 0; k < total; ++k) {
      const int el = elementGlobalDe(k);
      // A centre outside every element has no barycentric weights and counts nowhere.
      if (el < 0) continue;
      double x[3], l[3];
      grille().centreCellule(k, x);
      DonneesCellulaire* d = regle(k, el, x);
      // Null means no cell at all: it adds neither weight nor count. Liquid is different: it is a
      // cell, so it weighs on the nodes and counts in the element.
      if (!d) continue;
      barycentriques(global, el, x, l);
      double v[S];
      for (int s = 0; s < S; ++s) {
        // A structure the cell does not hold enters the nodal sum with its zone value, not zero.
        // With structure 0 at fraction 1 in every cell, the nodes therefore expect 1.0 for
        // structure 0 and 0.5 for structure 1.
        const int j = d->indiceStructure(s);
        v[s] = j >= 0 ? d->donneFraction(j) : zone[s];
      }
      for (int a = 0; a < 3; ++a) {
        const int n = global.lignes[static_cast<std::size_t>(el) * 3 + a];
        // The three weights of a centre sum to 1, so lambda summed over all nodes equals the
        // number of centres; the weight test relies on this.
        o.lambda[n] += l[a];
        for (int s = 0; s < S; ++s) o.somme[n][s] += l[a] * v[s];
      }
      // Counts every cell, liquid included, because the element average is taken over all cells
      // and not just those that hold the structure.
      ++o.nbCellules[el];
      // A cell loads its element with 10, or 15 when it is both evolving and active. An evolving
      // but inactive cell, as in element 10 of the third case, stays at 10.
      o.charge[el] += 10 + (d->estEvolutif() && d->estActif() ? 5 : 0);
      const int t = d->donneType();
      for (int j = 0; j < d->donneNombreStructures(); ++j) {
        const int s = d->donneStructureId(j);
        if (s < 0 || s >= S) continue;
        // Unlike the nodal sum, no zone value is added for an absent structure: it simply
        // contributes zero to the average.
        o.moyenne[el][s] += d->donneFraction(j);
        if (t > 0 || t == CodeCellule::air) {
          o.present[el][s] = 1;
          // The first cell met sets 1 and any evolving one sets 0. Since 1 is written only over
          // -1, a later finished cell cannot undo the 0, and the order of the cells does not
          // matter.
          if (o.fini[el][s] < 0) o.fini[el][s] = 1;
          if (d->estEvolutifStructure(j)) o.fini[el][s] = 0;
        }
      }
      d->libere();
    }
    return o;
  }

  // Global number of every node entry of this process (own, then ghosts).
  int globalDuNoeud(int i) const
  {
    // Own nodes run from 1 to n and index noeudsGlobaux directly; ghosts follow and index their
    // table from 0. With n = 10, entry 11 reads recouvrementGlobaux[0].
    const int n = maillage().donneNbNoeuds();
    return i <= n ? noeudsGlobaux[i] : recouvrementGlobaux[static_cast<std::size_t>(i - n - 1)];
  }
  int nbEntreesNoeuds() const { return maillage().donneNbNoeuds() + static_cast<int>(recouvrementGlobaux.size()); }

  BlocsEssai blocs;
  Champ_Par* noeuds[S][2] = {};
  Champ_Par* elements[S][3] = {};
};

struct CasProjection {
  const char* nom;
  Regle regle;
};

// A multiple cell of the two structures (freed by whoever holds it last).
DonneesCellulaire* multiple(double f0, double f1)
{
  // Only the first part is evolving, so one cell gives structure 0 the flag 0 while leaving
  // structure 1 finished.
  return new DCMultiple(new CelluleEssai(1, 0, f0, true, true), new CelluleEssai(1, 1, f1, false, true));
}

// Each call of a rule must return a new object or the shared liquid instance: the grid keeps what
// it receives and the oracle releases its own, so one CelluleEssai must not serve twice.
std::vector<CasProjection> casProjection()
{
  return {
    {"un grain", [](std::uint32_t, int, const double*) -> DonneesCellulaire* { return new CelluleEssai(2, 0, 1.0, false, true); }},
    {"deux structures",
     [](std::uint32_t k, int, const double* x) -> DonneesCellulaire* {
       // Tested before the position, so mixed cells are scattered through both halves and elements
       // contain cells of different kinds.
       if (k % 5 == 0) return multiple(0.3, 0.6);
       if (x[0] < 3.5) return new CelluleEssai(2, 0, 1.0, false, true);
       return new CelluleEssai(1, 1, 0.4, true, true);
     }},
    {"element a moitie plein",
     [](std::uint32_t, int E, const double* x) -> DonneesCellulaire* {
       // Elements outside 8 to 11 get no cells, which exercises the nodes and elements that
       // receive nothing. Elements 8 and 11 are all liquid: they have cells but no structure.
       if (E < 8 || E > 11) return nullptr;
       if (E == 9 && x[0] < 1.5) return new CelluleEssai(2, 0, 1.0, false, true);
       if (E == 10) return new CelluleEssai(1, 0, 0.5, true, false);
       return DCLiquide::instance();
     }},
  };
}

TEST(ModeleCellulesProjection, FractionsNodalesEtChargesParNumeroGlobal)
{
  for (const CasProjection& c : casProjection()) {
    SCOPED_TRACE(c.nom);
    EtatProjection etat;
    etat.lieChamps(true);
    etat.remplitSelon(c.regle);
    etat.modele.interpoleStructuresAuxNoeuds();
    const EtatProjection::Oracle o = etat.oracle(c.regle);

    for (int i = 1; i <= etat.nbEntreesNoeuds(); ++i) {
      const int n = etat.globalDuNoeud(i);
      for (int s = 0; s < S; ++s) {
        // A node that no centre weighs on is expected to keep its old value, which also avoids
        // dividing by zero.
        const double attendue = o.lambda[n] > 0 ? o.somme[n][s] / o.lambda[n] : valeurInitiale;
        EXPECT_NEAR(etat.noeuds[s][0]->getValeur(i, 0), attendue, 1e-12) << "noeud global " << n << ", structure " << s;
        // The second nodal field must be reset to exactly 0 wherever the node was computed, and
        // left alone elsewhere.
        EXPECT_EQ(etat.noeuds[s][1]->getValeur(i, 0), o.lambda[n] > 0 ? 0.0 : valeurInitiale) << "noeud " << n;
      }
    }
    const Champ_Par& charge = *etat.modele.champsSolutions[0];
    for (int e = 0; e < etat.maillage().nbElementsLocaux(); ++e) {
      const int E = etat.elementsGlobaux[e];
      // The comparison can be exact because loads are sums of small integers. An element without
      // cells is expected at 0, not at valeurInitiale: the pass has to clear the load even there.
      EXPECT_EQ(charge.getValeur(e, 0), o.charge[E]) << "element " << E;
      for (int s = 0; s < S; ++s)
        // Where no cell holds the structure, its zone value; elsewhere untouched.
        EXPECT_EQ(etat.elements[s][2]->getValeur(e, 0), o.present[E][s] ? valeurInitiale : zone[s])
          << "element " << E << ", structure " << s;
    }
  }
}

TEST(ModeleCellulesProjection, MoyennesParElement)
{
  for (const CasProjection& c : casProjection()) {
    SCOPED_TRACE(c.nom);
    EtatProjection etat;
    etat.lieChamps(false);
    etat.remplitSelon(c.regle);
    etat.modele.moyenneStructuresParElement();
    const EtatProjection::Oracle o = etat.oracle(c.regle);
    for (int e = 0; e < etat.maillage().nbElementsLocaux(); ++e) {
      const int E = etat.elementsGlobaux[e];
      EXPECT_EQ(etat.modele.champsSolutions[0]->getValeur(e, 0), o.charge[E]) << "element " << E;
      for (int s = 0; s < S; ++s) {
        // An element without cells keeps its fields.
        const double moyenne = o.nbCellules[E] > 0 ? o.moyenne[E][s] / o.nbCellules[E] : valeurInitiale;
        EXPECT_NEAR(etat.elements[s][0]->getValeur(e, 0), moyenne, 1e-14) << "element " << E << ", structure " << s;
        // This flag depends on meeting the structure, not on having cells: a liquid element has an
        // average of 0 but keeps valeurInitiale here.
        const double fini = o.fini[E][s] < 0 ? valeurInitiale : o.fini[E][s];
        EXPECT_EQ(etat.elements[s][2]->getValeur(e, 0), fini) << "element " << E << ", structure " << s;
      }
    }
  }
}

TEST(ModeleCellulesProjection, PoidsDesNoeudsEtIncrementsDGm)
{
  EtatProjection etat;
  etat.lieChamps(true);
  etat.remplitSelon([](std::uint32_t, int, const double*) { return new CelluleEssai(2, 0, 1.0, false, true); });
  etat.modele.calculePoidsNoeuds(nullptr);
  const Champ_Par& poids = *etat.modele.coeffsInterpolation;
  // lambda and nbCellules depend only on where the centres lie, so any rule that returns a cell
  // everywhere gives the same weights; liquid avoids building objects.
  const EtatProjection::Oracle o = etat.oracle([](std::uint32_t, int, const double*) { return DCLiquide::instance(); });
  double somme = 0.0;
  int centres = 0;
  for (int E = 0; E < etat.global.nbLignes(); ++E) centres += o.nbCellules[E];
  for (int i = 1; i <= etat.nbEntreesNoeuds(); ++i) {
    const int n = etat.globalDuNoeud(i);
    EXPECT_NEAR(poids.getValeur(i, 0), o.lambda[n], 1e-12) << "noeud global " << n;
    // Ghost entries repeat nodes owned by another process, so adding them would count those
    // weights twice in the reduced total.
    if (i <= etat.maillage().donneNbNoeuds()) somme += poids.getValeur(i, 0);
  }
  double total = 0.0;
  MPI_Allreduce(&somme, &total, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  EXPECT_NEAR(total, centres, 1e-9);

  // dGm: each node gains its increment over its weight; a node of zero
  // weight keeps its value.
  for (int s = 0; s < S; ++s) {
    etat.noeuds[s][0]->initialise(0.5);
    Champ_Par& increments = *etat.modele.structures[s]->donneChampDGm();
    // Clears the ghost entries too, as the loop below sets only own nodes.
    increments.initialise(0.0);
    for (int i = 1; i <= etat.maillage().donneNbNoeuds(); ++i) *increments.getAdresseValeur(i, 0) = 0.1 * (s + 1);
  }
  const int premier = etat.maillage().donneNbNoeuds() + 1;
  // Forces the zero-weight case on the first own node; the guard covers a process that owns none.
  if (premier > 1) *etat.modele.coeffsInterpolation->getAdresseValeur(1, 0) = 0.0;
  etat.modele.ajouteIncrementsDGm();
  for (int s = 0; s < S; ++s)
    for (int i = 1; i <= etat.maillage().donneNbNoeuds(); ++i) {
      const double w = etat.modele.coeffsInterpolation->getValeur(i, 0);
      // For example, structure 1 at weight 2 expects 0.5 + 0.2 / 2 = 0.6.
      const double attendue = w == 0.0 ? 0.5 : 0.5 + 0.1 * (s + 1) / w;
      EXPECT_NEAR(etat.noeuds[s][0]->getValeur(i, 0), attendue, 1e-12) << "noeud " << i << ", structure " << s;
    }
}

// Node weights of a 3-D mesh: tetrahedra of a box with every node moved a
// little (no cell centre on a face), against the plain walk of every centre
// of each global element's box.
TEST(ModeleCellulesProjection, PoidsDesNoeudsDeTetraedres)
{
  MaillageGenere g = generateur::boiteTetraedres(3, 2, 2, false);
  // The shift is at most 0.04 per coordinate and is computed from the index alone, so every
  // process builds the same mesh. A centre on a shared face would pass the inclusive test below in
  // both tetrahedra and be counted twice.
  for (std::size_t k = 0; k < g.coordonnees.size(); ++k) g.coordonnees[k] += 0.04 * std::sin(1.3 * k + 0.7);
  ModeleEssai etat(g, 0.1);
  etat.champs.emplace_back(creeChamp_ParVide(etat.partitionnement.get(), "P1_Scalaire_Par", "_InterpCoeffs_caM", 1, 0));
  etat.modele.coeffsInterpolation = etat.champs.back().get();
  etat.modele.calculePoidsNoeuds(nullptr);

  // Must equal the cell edge given to ModeleEssai above, or the walk visits other centres than the
  // grid's.
  const double h = 0.1;
  const double* o = etat.grille().donneBoite();
  std::vector<double> attendus(static_cast<std::size_t>(g.nbNoeuds) + 1, 0.0);
  auto X = [&](int noeud, int j) { return g.coordonnees[static_cast<std::size_t>(noeud - 1) * 3 + j]; };
  long long centres = 0;
  for (int E = 0; E < g.nbLignes(); ++E) {
    const int* s = &g.lignes[static_cast<std::size_t>(E) * 4];
    double a[3][3], debut[3], fin[3];
    for (int j = 0; j < 3; ++j) {
      // Column v is the edge from vertex 0 to vertex v + 1, the layout that the Cramer step needs.
      for (int v = 0; v < 3; ++v) a[j][v] = X(s[v + 1], j) - X(s[0], j);
      double mini = X(s[0], j), maxi = mini;
      for (int v = 1; v < 4; ++v) {
        mini = std::min(mini, X(s[v], j));
        maxi = std::max(maxi, X(s[v], j));
      }
      // Centres lie at (i + 0.5) h from the origin. For mini at 0.23 and h = 0.1, floor(2.8) = 2,
      // whose centre 0.25 is the first one inside. The same formula for maxi may reach one cell
      // too far, which the sign test on l discards.
      debut[j] = std::floor((mini - o[j] + 0.5 * h) / h);
      fin[j] = std::floor((maxi - o[j] + 0.5 * h) / h);
    }
    auto det = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    // D may be negative, depending on the vertex order; the ratios det(b) / D do not change with
    // orientation.
    const double D = det(a);
    for (double k = debut[2]; k <= fin[2]; ++k)
      for (double j = debut[1]; j <= fin[1]; ++j)
        for (double i = debut[0]; i <= fin[0]; ++i) {
          const double x[3] = {o[0] + (i + 0.5) * h, o[1] + (j + 0.5) * h, o[2] + (k + 0.5) * h};
          double l[4] = {1, 0, 0, 0};
          // Cramer: column v of a replaced by x - vertex 0.
          for (int v = 0; v < 3; ++v) {
            double b[3][3];
            for (int r = 0; r < 3; ++r)
              for (int c = 0; c < 3; ++c) b[r][c] = c == v ? x[r] - X(s[0], r) : a[r][c];
            l[v + 1] = det(b) / D;
            l[0] -= l[v + 1];
          }
          if (l[0] < 0 || l[1] < 0 || l[2] < 0 || l[3] < 0) continue;
          ++centres;
          for (int v = 0; v < 4; ++v) attendus[static_cast<std::size_t>(s[v])] += l[v];
        }
  }

  const Champ_Par& poids = *etat.modele.coeffsInterpolation;
  const int n = etat.maillage().donneNbNoeuds();
  double somme = 0.0;
  for (int i = 1; i <= n + static_cast<int>(etat.recouvrementGlobaux.size()); ++i) {
    // Same split between own and ghost entries as in globalDuNoeud, which belongs to
    // EtatProjection and is not available here.
    const int global = i <= n ? etat.noeudsGlobaux[i] : etat.recouvrementGlobaux[static_cast<std::size_t>(i - n - 1)];
    EXPECT_NEAR(poids.getValeur(i, 0), attendus[static_cast<std::size_t>(global)], 1e-11) << "noeud global " << global;
    if (i <= n) somme += poids.getValeur(i, 0);
  }
  double total = 0.0;
  // Only somme is reduced: centres already covers the whole mesh on each process.
  MPI_Allreduce(&somme, &total, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  // Makes sure the walk found a real population of centres, so the comparisons cannot succeed on
  // empty sums.
  EXPECT_GT(centres, 1000);
  EXPECT_NEAR(total, static_cast<double>(centres), 1e-8);
}

} // namespace
