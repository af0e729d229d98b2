// Geometric membership, intervals, Dirac functions and filters on views of
// hand-made values: the geometre item's modes and their precedence with the
// test box and a coloured box held by a model of the registry, the tables of
// the interval, Dirac and filter items, and the refusals (status 1).
#include "ModeleGeometresEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

using namespace essai;

namespace {

// The test box with colours: red, green and blue from the point, and a
// palette of five colours whose nearest is number floor(x) modulo 5.
class BoiteColoreeEssai : public Geometre
{
public:
  static constexpr const char* type = "BoiteColoreeEssai";
  explicit BoiteColoreeEssai(Exemplaire e) : Geometre(e, type)
  {
    if (modeVerbeux) std::printf("%s\n", type);
  }
  explicit BoiteColoreeEssai(ManagerDeFichier* bloc) : Geometre(bloc), boite(bloc) {}
  BoiteColoreeEssai() = default;
  const char* nomType() const override { return type; }
  bool estDedans(const double* x, double tolerance) override { return boite.estDedans(x, tolerance); }
  double distanceSigneeRelative(const double* x, const double* c, unsigned a) override
  {
    return boite.distanceSigneeRelative(x, c, a);
  }
  double distanceSignee(const double* x) override { return boite.distanceSignee(x); }
  double* couleur(const double* x) override { return new double[3]{x[0] / 10, x[1] / 10, 0.5}; }
  double* DistanceE(const double* x) override
  {
    double* p = new double[5]();
    p[static_cast<int>(std::floor(x[0])) % 5] = 1.0;
    return p;
  }
  Geometre* nouveau(ManagerDeFichier* bloc) override { return new BoiteColoreeEssai(bloc); }
  Geometre* nouveauDefaut() override { return new BoiteColoreeEssai(); }

private:
  BoiteEssai boite;
};

// The model "Geos" of the registry, with the box [0, 2] x [0, 1] "boite"
// and the coloured box "coloree", created once for the whole program.
void creeModeleGeos()
{
  static const bool cree = [] {
    enregistreModeleGeometresEssai();
    new BoiteColoreeEssai(exemplaire);
    creeModeleDeTexte(
      "Geos",
      "{ Geos= { Type= ModeleGeometresEssai } { Data=\n"
      "  { Geometre= { Type= BoiteEssai } { Nom= boite } { Data= { Dimension= 2 } { Min= 0 0 0 } { Max= 2 1 0 } } }\n"
      "  { Geometre= { Type= BoiteColoreeEssai } { Nom= coloree } { Data= { Dimension= 2 } { Min= 0 0 0 } "
      "{ Max= 10 10 0 } } }\n"
      "  { Geometre= { Type= BoiteEssai } { Nom= boite3 } { Data= { Dimension= 3 } { Min= 0 0 -1 } { Max= 2 1 1 } } } "
      "} }\n");
    return true;
  }();
  (void)cree;
}

const double nan = std::numeric_limits<double>::quiet_NaN();

} // namespace

// The box "boite": (1, 0.5) is inside at distance 0.5, (2.25, 0.5) outside
// at -0.25, (3, 0.5) outside at -1.
TEST(ItemGeometre, ModesEtPriorites)
{
  creeModeleGeos();
  const std::string b = "{ Type= ISGeometre } { Geometre= boite } ";
  const std::string c = "{ Type= ISGeometre } { Geometre= coloree } ";
  verifieTable({
    // Distance alone: into output 0, nothing else.
    {b + "{ Distance= 1 }", {V({1, 0.5}), S(0)}, {S(9), S(9)}, {0.5, 9}},
    {b + "{ Distance= 1 }", {V({3, 0.5}), S(0)}, {S(9)}, {-1}},
    // Distance and membership: the distance into output 1, 1 when D > -t
    // (at exactly -t the point is outside).
    {b + "{ Distance= 1 } { Appartient= 1 }", {V({2.25, 0.5}), S(0.25)}, {S(9), S(9)}, {0, -0.25}},
    {b + "{ Distance= 1 } { Appartient= 1 }", {V({2.25, 0.5}), S(0.3)}, {S(9), S(9)}, {1, -0.25}},
    // Membership alone: the geometre's own test at the tolerance.
    {b + "{ Appartient= 1 }", {V({2.25, 0.5}), S(0.3)}, {S(9)}, {1}},
    {b + "{ Appartient= 1 }", {V({2.25, 0.5}), S(0.2)}, {S(9)}, {0}},
    // No flag: nothing written.
    {b, {V({1, 0.5}), S(0)}, {S(9), S(9)}, {9, 9}},
    // Three inputs or more: the centre mode, whatever the flags.
    {b + "{ Distance= 0 } { Appartient= 0 }", {V({3, 0.5}), S(1.5), V({0, 0}), S(0)}, {S(9), S(9)}, {1, -1}},
    {b + "{ Distance= 1 }", {V({3, 0.5}), S(0.5), V({0, 0}), S(2.7)}, {S(9), S(9)}, {0, -1}},
    // A three-component output takes the colour before the centre mode; the
    // palette comes before the colour.
    {c, {V({3, 4}), S(0), V({0, 0}), S(0)}, {V({9, 9, 9}), S(9)}, {0.3, 0.4, 0.5, 9}},
    {c + "{ Palette= 1 }", {V({3.5, 4})}, {V({9, 9, 9, 9, 9})}, {0, 0, 0, 1, 0}},
    {c + "{ Palette= 1 } { Distance= 1 }", {V({7, 4}), S(0), V({0, 0}), S(0)}, {V({9, 9, 9, 9, 9}), S(9)},
     {0, 0, 1, 0, 0, 9}},
  });
  // Membership of the coloured box through its own test (one output).
  verifieTable({{c + "{ Appartient= 1 }", {V({11, 4}), S(0.5)}, {S(9)}, {0}}});
}

// A point of fewer components than the geometre reads (2D positions, a 3D
// box) lies in the plane z = 0: the geometre never reads past the view.
TEST(ItemGeometre, PointPlusCourtQueLeGeometre)
{
  creeModeleGeos();
  const std::string b3 = "{ Type= ISGeometre } { Geometre= boite3 } ";
  verifieTable({
    {b3 + "{ Distance= 1 }", {V({1, 0.5}), S(0)}, {S(9)}, {0.5}},
    {b3 + "{ Distance= 1 }", {V({1, 0.9}), S(0)}, {S(9)}, {0.1}},
    {b3 + "{ Appartient= 1 }", {S(1), S(0)}, {S(9)}, {1}},
    {b3, {V({1, 0.5}), S(1.5), V({0, 0}), S(0)}, {S(9), S(9)}, {1, 0.5}},
  });
}

TEST(ItemGeometre, Refus)
{
  creeModeleGeos();
  verifieRefus({
    {"{ Type= ISGeometre } { Geometre= nulle_part } { Distance= 1 }", {V({1, 0.5}), S(0)}, {S(9)},
     "Le geometre nulle_part n'existe pas"},
    // A geometre without colours in the colour and palette modes.
    {"{ Type= ISGeometre } { Geometre= boite } { Palette= 1 }", {V({1, 0.5})}, {V({9, 9, 9, 9, 9})},
     "Erreur : l'item ISGeometre : le geometre boite ne donne pas de palette"},
    {"{ Type= ISGeometre } { Geometre= boite }", {V({1, 0.5})}, {V({9, 9, 9})},
     "Erreur : l'item ISGeometre : le geometre boite ne donne pas de couleur"},
    // Five palette values need five components.
    {"{ Type= ISGeometre } { Geometre= coloree } { Palette= 1 }", {V({1, 0.5})}, {V({9, 9, 9})},
     "Erreur : l'item ISGeometre : le champ solution 0 a 3 composantes, il en faut 5"},
    // The centre mode reads a selector.
    {"{ Type= ISGeometre } { Geometre= boite }", {V({1, 0.5}), S(0), V({0, 0})}, {S(9), S(9)},
     "Erreur : l'item ISGeometre attend au moins 4 champs parametres, il en a 3"},
  });
}

TEST(ItemsFiltres, IntervallesDiracsEtFiltres)
{
  const double pi = 4.0 * std::atan(1.0);
  const char* intervalle = "{ Type= ISAppartientInterval }";
  const char* cosinus = "{ Type= ISDiracCos }";
  verifieTable({
    // Half-width 1, outer bound 2 by default.
    {intervalle, {S(0.5), S(1)}, {S(9)}, {1}},
    {intervalle, {S(-1.5), S(1)}, {S(9)}, {0.5}},
    {intervalle, {S(2), S(1)}, {S(9)}, {0}},
    {intervalle, {S(-1), S(1)}, {S(9)}, {1}},
    // An outer bound within the half-width: 0 from a = e on.
    {intervalle, {S(0.5), S(1), S(0.5)}, {S(9)}, {0}},
    {intervalle, {S(0.2), S(1), S(0.5)}, {S(9)}, {1}},
    {intervalle, {S(2), S(1), S(3)}, {S(9)}, {0.5}},
    // The threshold against the first component: v = s gives 1; the norm
    // kind does not enter the comparison.
    {"{ Type= ISDirac }", {S(2), S(2)}, {S(9)}, {1}},
    {"{ Type= ISDirac }", {S(1.9), S(2)}, {S(9)}, {0}},
    {"{ Type= ISDirac } { TypeDeNorme= NORME_MAX }", {V({3, -10}), S(5)}, {S(9)}, {0}},
    {cosinus, {V({0, 1, -3}), S(2)}, {V({9, 9, 9})}, {0.5, 0.25, 0}},
    {cosinus, {V({2, -2, 2.0000001}), S(2)}, {V({9, 9, 9})}, {0, 0, 0}},
    {cosinus, {V({0.5 * std::acos(0.5) * 2 / pi}), S(1)}, {S(9)}, {0.75}},
    // The copy where q > r only.
    {"{ Type= ISFiltreGeometrique } { TypeDeNorme= NORME_MAX }", {V({4, 5}), S(1), S(2)}, {S(9)}, {4}},
    {"{ Type= ISFiltreGeometrique }", {V({4, 5}), S(2), S(2)}, {S(9)}, {9}},
    {"{ Type= ISFiltreGeometrique }", {V({4, 5}), S(3), S(2)}, {S(9)}, {9}},
    // The running extremes where the mask is set (a NaN mask counts as set).
    {"{ Type= ISMaxFiltre }", {V({5, 5, 5}), V({1, 0, nan})}, {V({1, 1, 1})}, {5, 1, 5}},
    {"{ Type= ISMaxFiltre }", {V({5, 5, 5}), V({1, 1, 1})}, {V({6, 1, 7})}, {6, 5, 7}},
    {"{ Type= ISMinFiltre }", {V({5, 5, 5}), V({-2, 0, nan})}, {V({9, 9, 9, 9})}, {5, 9, 5, 9}},
  }, 1e-12);
  verifieRefus({
    {cosinus, {V({0, 1}), S(2)}, {V({9, 9, 9})},
     "Erreur : l'item ISDiracCos : le champ parametre 0 a 2 composantes, il en faut 3"},
    {"{ Type= ISMaxFiltre }", {V({5, 5, 5}), V({1, 1})}, {V({1, 1, 1})},
     "Erreur : l'item ISMaxFiltre : le champ parametre 1 a 2 composantes, il en faut 3"},
    {"{ Type= ISMinFiltre }", {V({5, 5, 5}), V({1, 1, 1})}, {V({1, 1})},
     "Erreur : l'item ISMinFiltre : le champ solution 0 a 2 composantes, il en faut 3"},
  });
}
