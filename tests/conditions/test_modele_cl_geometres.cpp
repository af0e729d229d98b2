// Conditions on geometres and region fields at every process count, built
// from data files as a run builds them. Every expected condition follows from
// the node's or the element's coordinates, so the answer is the same at 1, 2,
// 3 and 4 processes.
#include "ModelesCLEssai.h"
#include "ModeleGeometresEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "conditions/CLDirichlet.h"
#include "conditions/ModeleCLSurGeometres.h"
#include "maillage/Simplex.h"
#include "solveurs/SolveurLocal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

// The rectangle [0, 5] x [0, 4] in unit squares of two triangles.
const MaillageGenere& rectangle()
{
  // Built on the first call and kept until the process ends, so the tests share one mesh and the
  // returned reference stays valid. It has 6 x 5 = 30 nodes, all at whole coordinates.
  static const MaillageGenere m = generateur::rectangleTriangles(5, 4, false);
  return m;
}

// A condition reduced to what the tests compare. Equality on the doubles is exact, which suits
// values that are whole numbers carried through without arithmetic.
struct Lu {
  std::string type;
  std::vector<int> drapeaux;
  std::vector<double> valeurs;
  bool operator==(const Lu& o) const { return type == o.type && drapeaux == o.drapeaux && valeurs == o.valeurs; }
};

// A CLDefault gives empty lists whatever it stores, so an expected {"CLDefault", {}, {}} matches
// it. Any other type yields one flag and one value per component.
Lu lis(ConditionLimite* c)
{
  Lu l{c->getType(), {}, {}};
  if (l.type == "CLDefault") return l;
  for (int k = 0; k < c->nbComp(); ++k) {
    l.drapeaux.push_back(c->get_est_cl(k));
    l.valeurs.push_back(c->get_valeurs()[k]);
  }
  return l;
}

// GoogleTest finds this operator through Lu's namespace and uses it to print both sides of a
// failed comparison; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& s, const Lu& l)
{
  s << l.type << " (";
  for (int f : l.drapeaux) s << f << ' ';
  s << ") (";
  for (double v : l.valeurs) s << v << ' ';
  return s << ')';
}

// Local node k: own, or ghost after the own ones.
const double* coordonnees(const MaillageT& m, int k)
{
  // Nodes count from 1 and ghosts follow the own nodes, while the external coordinates start at
  // offset 0. With 10 own nodes in 2D, ghost 11 reads at offset 0 and ghost 13 at offset 4.
  return k <= m.donneNbNoeuds() ? m.donneCoordonneesNoeud(k)
                                 : m.donneCoordonneesExternes() + (k - m.donneNbNoeuds() - 1) * m.donneDimension();
}

std::string boite(const char* nom, double x0, double y0, double x1, double y1)
{
  return std::string("{ Geometre= { Type= BoiteEssai } { Nom= ") + nom + " } { Data= { Dimension= 2 } { Min= " +
         std::to_string(x0) + " " + std::to_string(y0) + " 0 } { Max= " + std::to_string(x1) + " " +
         std::to_string(y1) + " 0 } } }\n";
}

// The bounds -1 and 9 lie outside the mesh, so only 1, 2, 2.5 and 3 cut it. "gauche" and "droite"
// share the line x = 2, where both hold a node; 2.5 falls between grid lines, so "coin" has no
// node on its inner edges.
const std::string geometres = "{ Geos= { Type= ModeleGeometresEssai } { Data=\n" + boite("gauche", -1, -1, 2, 9) +
                              boite("droite", 2, -1, 3, 9) + boite("bas", -1, -1, 9, 1) +
                              boite("tout", -1, -1, 9, 9) + boite("coin", -1, -1, 2.5, 2.5) + "} }\n";

// These values are only a start: the tests overwrite the fields they use before solving. Marque
// and MarqueE begin at 0, below the magnitude of 1 that puts an entity in a region.
const char* const champs =
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
    "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Precision } { Data= ValeurItem 1 1e-9 } }\n"
    "          { Champ= { Type= P1_Scalaire_Par } { Nom= Marque } { Data= ValeurItem 1 0 } }\n"
    "          { Champ= { Type= P0_Scalaire_Par } { Nom= MarqueE } { Data= ValeurItem 1 0 } }\n"
    "          { Champ= { Type= P1_Vecteur_Par } { Nom= V2 } { Data= ValeurItem 2 0 0 } }\n"
    "          { Champ= { Type= P1_Scalaire_Par } { Nom= V1 } { Data= ValeurItem 1 0 } }\n"
    "          { Champ= { Type= P1_Vecteur_Par } { Nom= D2 } { Data= ValeurItem 2 0 0 } }\n"
    "          { Champ= { Type= P1_Scalaire_Par } { Nom= D1 } { Data= ValeurItem 1 0 } }\n"
    "          { Champ= { Type= P1_Tenseur_Par } { Nom= B } { Data= ValeurItem 4 1 0 0 1 } } } }\n";

// Each name in `regions` becomes its own Appartient entry, and a name may be a geometre or a
// field. An empty list writes a block with no region at all.
std::string condition(const char* degres, const char* valeurs, int priorite, const std::vector<const char*>& regions,
                      const std::string& plus = "")
{
  std::string s = std::string("{ ConditionLimite= { Type= CLDirichlet } { Data= { Dimension= 2 } { Degres= ") + degres +
                  " } { Valeurs= " + valeurs + " } } { Priorite= " + std::to_string(priorite) + " }" + plus;
  for (const char* r : regions) s += std::string(" { Appartient= ") + r + " }";
  return s + " }\n";
}

std::string modele(const std::vector<std::string>& conditions, const char* entite = "")
{
  std::string s = "{ CL= { Type= ModeleCLSurGeometres } { Precision= Precision }\n  { Data= ";
  // With an empty `entite` the key is left out of the data, and the tests then read the conditions
  // by node. Only the element test passes "ELEMENTS".
  if (*entite) s += std::string("{ Entite= ") + entite + " } ";
  for (const std::string& c : conditions) s += c;
  return s + "  }\n  { Dependance= { Maillage= Maillage } { Champ= Precision } { Champ= Marque } { Champ= MarqueE } "
             "{ Champ= V2 } { Champ= V1 } { Champ= D2 } { Champ= D1 } { Champ= B } } }\n";
}

// One node, two unknowns: enough to apply a node condition to.
class SystemeNoeud : public SolveurLocal {
public:
  // The overrides below do nothing because the test writes the local matrix and right-hand side
  // itself through donneA_loc and donneB_loc.
  SystemeNoeud() : SolveurLocal(0, 0, 2, 1, 1) {}
  int set_parametres(Simplex*, int, SimplexChamp**, TabCL*) override { return 0; }
  void calcul_a_loc() override {}
  void calcul_b_loc() override {}
};

// Region field values by node position: 0.5 and 0.9 hold no node, 1.0 and
// -2.0 do.
double marque(const double* x) { return std::vector<double>{0.5, 1.0, -2.0, 0.9}[static_cast<int>(x[0] + x[1]) % 4]; }

// Highest priority wins; equal priorities merge; blocks in any order.
TEST(ModeleCLSurGeometres, PrioritesEtFusions)
{
  // The data names the type ModeleGeometresEssai, so it is registered before lanceCas builds the
  // models from that data.
  enregistreModeleGeometresEssai();
  // A and C have equal priority and fix different components, so on x = 2 they merge into flags 1
  // 1 with values 1 3. B, one level higher, replaces them instead of merging.
  const std::string A = condition("1 0", "1 0", 1, {"gauche"});
  const std::string C = condition("0 1", "0 3", 1, {"droite"});
  const std::string B = condition("0 1", "0 2", 2, {"bas"});
  const std::string D = condition("1 1", "7 -7", 0, {"Marque"});
  // Below -1: never applies, even where nothing else does.
  const std::string Z = condition("1 1", "9 9", -2, {"tout"});
  // Without any region: contributes nothing, whatever its priority.
  const std::string R = condition("1 1", "5 5", 5, {});
  // The same six blocks in three orders, with one set of expected conditions. Five of them name
  // one region each, which gives the five entries checked below; Z counts among them although it
  // never applies.
  const std::vector<std::vector<std::string>> ordres = {{A, C, B, D, Z, R}, {R, Z, D, B, C, A}, {B, A, Z, R, C, D}};
  DossierPartage dossier;
  const MaillageGenere& g = rectangle();
  const std::string maillage = blocMaillage(dossier, g, tourniquet(g.nbLignes(), nbProcsEssai()));
  for (std::size_t o = 0; o < ordres.size(); ++o)
    lanceCas(dossier, maillage + geometres + champs + modele(ordres[o]), [&] {
      ModeleConditionsLimites* cl = modeleCL("CL");
      ASSERT_NE(cl, nullptr);
      EXPECT_STREQ(cl->getType(), "ModeleCLSurGeometres");
      // One entry per (block, region) pair.
      EXPECT_EQ(static_cast<ModeleCLSurGeometres*>(cl)->donneNbEntrees(), 5);
      const MaillageT& m = maillageDe(cl);
      Champ_Par* M = *trouveChamp("Marque");
      // Index 0 stands for no node, so the loop starts at 1; it runs past the own nodes to give
      // the ghosts their values too. The fill must come before the solve, which reads the field to
      // decide which nodes are in the region.
      for (int k = 1; k < M->getNbTotal(); ++k) *M->getAdresseValeur(k, 0) = marque(coordonnees(m, k));
      cl->ResoudreSiActif();
      ChampCL_Par* champ = cl->donneChampCL();
      // Cases in order: bas, merged, a single geometre, the field, nothing.
      int parCas[5] = {0, 0, 0, 0, 0};
      for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
        const double* x = coordonnees(m, k);
        Lu attendu{"CLDefault", {}, {}};
        int cas = 4;
        // The tests run from highest priority to lowest. Node (2, 1) lies in gauche, droite and
        // bas, and expects flags 0 1 with values 0 2: nothing of A or C is left. Comparing x with
        // == is exact because the coordinates are whole.
        if (x[1] <= 1)
          attendu = {"CLDirichlet", {0, 1}, {0, 2}}, cas = 0;
        else if (x[0] == 2)
          attendu = {"CLDirichlet", {1, 1}, {1, 3}}, cas = 1;
        else if (x[0] < 2)
          attendu = {"CLDirichlet", {1, 0}, {1, 0}}, cas = 2;
        else if (x[0] == 3)
          attendu = {"CLDirichlet", {0, 1}, {0, 3}}, cas = 2;
        else if (std::fabs(marque(x)) >= 1)
          attendu = {"CLDirichlet", {1, 1}, {7, -7}}, cas = 3;
        ++parCas[cas];
        EXPECT_EQ(lis(*champ->adresseCL(k)), attendu) << "ordre " << o << " noeud (" << x[0] << ", " << x[1] << ")";
      }
      // Every branch is met: 12 in bas, 3 merged, 9 in one region, and of
      // the 6 right-hand nodes the field holds 2.
      for (int c = 0; c < 5; ++c) parCas[c] = somme(parCas[c]);
      // Only own nodes were counted, so the sums over the processes count each node once: 6 x 2 =
      // 12 with y <= 1, 3 on x = 2 above that, and 3 x 3 = 9 on x = 0, 1 and 3, leaving 6.
      EXPECT_EQ(parCas[0], 12);
      EXPECT_EQ(parCas[1], 3);
      EXPECT_EQ(parCas[2], 9);
      EXPECT_EQ(parCas[3] + parCas[4], 6);
      // The two are (4, 2), where 6 % 4 = 2 gives -2.0, and (5, 4), where 9 % 4 = 1 gives 1.0. The
      // other four have remainders 0 or 3, hence 0.5 or 0.9.
      EXPECT_EQ(parCas[3], 2);
    });
}

// One block may name several regions; "NbChamps" fields give the values and
// flags (rounded) node by node, 2 + 1 components making 3; "BaseCL" fields
// the local basis, row-major.
TEST(ModeleCLSurGeometres, ValeursDegresEtBaseDesChamps)
{
  enregistreModeleGeometresEssai();
  DossierPartage dossier;
  const MaillageGenere& g = rectangle();
  const std::string maillage = blocMaillage(dossier, g, tranches(g.nbLignes(), nbProcsEssai()));
  // The zeros in Degres and Valeurs are replaced by the fields. Components follow the order of the
  // names: 0 and 1 come from V2 and D2, 2 from V1 and D1.
  const std::string troisComposantes =
      "{ ConditionLimite= { Type= CLDirichlet } { Data= { Dimension= 3 } { Degres= 0 0 0 } { Valeurs= 0 0 0 } }"
      " { NbChamps= 2 } { Valeurs= V2 V1 } { Degres= D2 D1 } { Appartient= gauche } { Appartient= bas } }\n";
  lanceCas(dossier, maillage + geometres + champs + modele({troisComposantes}), [&] {
    ModeleConditionsLimites* cl = modeleCL("CL");
    ASSERT_NE(cl, nullptr);
    const MaillageT& m = maillageDe(cl);
    Champ_Par *V2 = *trouveChamp("V2"), *V1 = *trouveChamp("V1"), *D2 = *trouveChamp("D2"), *D1 = *trouveChamp("D1");
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      const double* x = coordonnees(m, k);
      *V2->getAdresseValeur(k, 0) = x[0];
      *V2->getAdresseValeur(k, 1) = -x[1];
      *V1->getAdresseValeur(k, 0) = x[0] + 10 * x[1];
      *D2->getAdresseValeur(k, 0) = 0.6;
      *D2->getAdresseValeur(k, 1) = x[0] > 1 ? 1.2 : 0.4;
      *D1->getAdresseValeur(k, 0) = x[1] > 2 ? 0.9 : 0.0;
    }
    cl->ResoudreSiActif();
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      const double* x = coordonnees(m, k);
      const bool dedans = x[0] <= 2 || x[1] <= 1;
      // The flags are the rounded fields: 0.6, 1.2 and 0.9 give 1, 0.4 gives 0. Node (2, 3) thus
      // expects flags 1 1 1 and values 2 -3 32, and node (5, 1), held by bas alone, flags 1 1 0
      // and values 5 -1 15.
      const Lu attendu = dedans ? Lu{"CLDirichlet", {1, x[0] > 1 ? 1 : 0, x[1] > 2 ? 1 : 0}, {x[0], -x[1], x[0] + 10 * x[1]}}
                                : Lu{"CLDefault", {}, {}};
      EXPECT_EQ(lis(*cl->donneChampCL()->adresseCL(k)), attendu) << "(" << x[0] << ", " << x[1] << ")";
    }
  });

  // The local basis: axis 0 along (cos t, sin t), imposed at 2.5 there.
  const double t = 0.3, c = std::cos(t), s = std::sin(t);
  const std::string base =
      "{ ConditionLimite= { Type= CLDirichlet } { Data= { Dimension= 2 } { Degres= 0 0 } { Valeurs= 0 0 } }"
      " { NbChamps= 1 } { Valeurs= V2 } { Degres= D2 } { BaseCL= B } { Appartient= coin } }\n";
  lanceCas(dossier, maillage + geometres + champs + modele({base}), [&] {
    ModeleConditionsLimites* cl = modeleCL("CL");
    ASSERT_NE(cl, nullptr);
    EXPECT_TRUE(static_cast<ModeleCLSurGeometres*>(cl)->donneAvecBase());
    const MaillageT& m = maillageDe(cl);
    Champ_Par *V2 = *trouveChamp("V2"), *D2 = *trouveChamp("D2"), *B = *trouveChamp("B");
    // Row r holds the global components of local axis r, so the four values go into B's components
    // 0 to 3 in this order.
    const double axes[4] = {c, s, -s, c};
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      *V2->getAdresseValeur(k, 0) = 2.5;
      *V2->getAdresseValeur(k, 1) = 0.0;
      *D2->getAdresseValeur(k, 0) = 1.0;
      *D2->getAdresseValeur(k, 1) = 0.0;
      for (int r = 0; r < 4; ++r) *B->getAdresseValeur(k, r) = axes[r];
    }
    cl->ResoudreSiActif();
    int dedans = 0;
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      const double* x = coordonnees(m, k);
      ConditionLimite* condition = *cl->donneChampCL()->adresseCL(k);
      if (x[0] > 2.5 || x[1] > 2.5) {
        EXPECT_STREQ(condition->getType(), "CLDefault");
        continue;
      }
      ++dedans;
      ASSERT_STREQ(condition->getType(), "CLDirichlet");
      const double* b = condition->getBase();
      // The address is compared, not the content: baseAbsente stands for a condition without a
      // basis. The assertion comes first because the next line reads four entries.
      ASSERT_NE(b, &baseAbsente);
      for (int r = 0; r < 4; ++r) EXPECT_DOUBLE_EQ(b[r], axes[r]);

      // Applied to a one-node system u = 0: the velocity along the local
      // axis 0 becomes 2.5, the other component stays 0.
      SystemeNoeud systeme;
      // These pointers are read again after applique, which changes the matrix and right-hand side
      // in place. The start is 4 times the identity with a zero right-hand side, so any nonzero
      // velocity comes from the condition.
      double* a = systeme.donneA_loc();
      double* f = systeme.donneB_loc();
      a[0] = a[3] = 4.0;
      a[1] = a[2] = 0.0;
      f[0] = f[1] = 0.0;
      condition->applique(&systeme, 0);
      const double det = a[0] * a[3] - a[1] * a[2];
      ASSERT_NE(det, 0.0);
      // Direct 2 x 2 inverse with a[1] as row 0, column 1. The order matters, since imposing a
      // value along a rotated axis can couple the two unknowns.
      const double u0 = (a[3] * f[0] - a[1] * f[1]) / det, u1 = (a[0] * f[1] - a[2] * f[0]) / det;
      // The system comes back in global components.
      const double gx = u0, gy = u1;
      // Projecting on the two axes undoes the rotation: the expected velocity is 2.5 (cos t, sin
      // t), about (2.388, 0.739), and its projection on axis 0 is 2.5 (c² + s²) = 2.5. The
      // tolerance absorbs rounding.
      EXPECT_NEAR(c * gx + s * gy, 2.5, 1e-12);
      EXPECT_NEAR(-s * gx + c * gy, 0.0, 1e-12);
    }
    // The nodes with x and y in 0, 1, 2. The total also shows that the checks in the loop were
    // really reached.
    EXPECT_EQ(somme(dedans), 9);
  });
}

// On elements: a geometre holds an element when all its vertices are inside,
// ghost vertices included; a nodal region field when every vertex value is
// at least 1 in magnitude; an element field by the element's own value. The
// boundary faces stored as elements count with their face's vertices.
TEST(ModeleCLSurGeometres, ElementsParSommets)
{
  enregistreModeleGeometresEssai();
  DossierPartage dossier;
  const MaillageGenere& g = rectangle();
  const std::string maillage = blocMaillage(dossier, g, tourniquet(g.nbLignes(), nbProcsEssai()));
  // "coin" has the higher priority, so it hides both fields; the two field blocks are equal and
  // merge where both hold.
  const std::string cas = modele({condition("1 0", "1 0", 1, {"coin"}), condition("0 1", "0 2", 0, {"Marque"}),
                                  condition("1 1", "3 3", 0, {"MarqueE"})},
                                 "ELEMENTS");
  lanceCas(dossier, maillage + geometres + champs + cas, [&] {
    ModeleConditionsLimites* cl = modeleCL("CL");
    ASSERT_NE(cl, nullptr);
    const MaillageT& m = maillageDe(cl);
    Champ_Par* M = *trouveChamp("Marque");
    Champ_Par* ME = *trouveChamp("MarqueE");
    // An own element may have a ghost vertex. Left at the data's 0, that vertex would wrongly keep
    // the element out of the region.
    for (int k = 1; k < M->getNbTotal(); ++k) *M->getAdresseValeur(k, 0) = marque(coordonnees(m, k));
    // Elements count from 0, unlike nodes: triangles fill 0 to L - 1 and boundary faces L to E -
    // 1.
    const int L = m.nbElementsLocaux(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS);
    std::vector<double> centre(2);
    for (int e = 0; e < E; ++e) {
      m.donnePosition(e, KvPartitionnement::ELEMENTS, centre.data());
      *ME->getAdresseValeur(e, 0) = centre[0] > 4 ? 1.0 : 0.5;
    }
    cl->ResoudreSiActif();
    ChampCL_Par* champ = cl->donneChampCL();
    std::unique_ptr<Simplex> s(const_cast<MaillageT&>(m).creeSimplex());
    int parCas[4] = {0, 0, 0, 0};
    for (int e = 0; e < E; ++e) {
      // Only the first two vertices of a face are read; the simplex is reused from one element to
      // the next.
      const int n = e < L ? 3 : 2;
      m.remplitSimplex(e, s.get());
      bool coin = true, marquee = true;
      for (int j = 0; j < n; ++j) {
        const double* x = s->donneNoeud(j);
        coin = coin && x[0] <= 2.5 && x[1] <= 2.5;
        marquee = marquee && std::fabs(marque(x)) >= 1;
      }
      m.donnePosition(e, KvPartitionnement::ELEMENTS, centre.data());
      Lu attendu{"CLDefault", {}, {}};
      int c = 3;
      // The right-hand face from (5, 0) to (5, 1) has remainders 1 and 2 and its centre at x = 5:
      // both fields hold it, and value 3 beats 2. The top face from (1, 4) to (2, 4) is marked
      // too, but its centre at x = 1.5 leaves only the nodal field's 0 2.
      if (coin)
        attendu = {"CLDirichlet", {1, 0}, {1, 0}}, c = 0;
      else if (marquee && centre[0] > 4)
        attendu = {"CLDirichlet", {1, 1}, {3, 3}}, c = 1;  // merged, the larger value wins
      else if (marquee)
        attendu = {"CLDirichlet", {0, 1}, {0, 2}}, c = 2;
      else if (centre[0] > 4)
        attendu = {"CLDirichlet", {1, 1}, {3, 3}}, c = 1;
      ++parCas[c];
      EXPECT_EQ(lis(*champ->adresseCL(e)), attendu) << "element " << e << " (" << centre[0] << ", " << centre[1] << ")";
    }
    // Each count is summed before the check because a single process may own no element of some
    // case.
    for (int c = 0; c < 4; ++c) EXPECT_GT(somme(parCas[c]), 0) << "cas " << c;
  });
}

}  // namespace
