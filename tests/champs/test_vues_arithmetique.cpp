// Field entry views, the arithmetic of parallel fields and the sequential
// field base, on one process without MPI.
#include <petscsys.h>

#include "champs/ItemChamp.h"
#include "champs/parallele/ChampsPar.h"
#include "champs/sequentiel/Champ.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <unistd.h>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace nuv;

namespace {

struct Enregistre
{
  // Tests create views and fields by type name, so each test that does so builds an Enregistre
  // first. Several tests in one process repeat the call, while the registries are still expected
  // to hold 4 view types and 6 sequential field types, so repeated registration must not add
  // duplicates.
  Enregistre() { enregistreExemplaires(); }
};

// Builds a view through the factory, with the size of v as component count, then copies v into the
// view's own buffer. The result is used without a null check, so nom must be a registered name.
// The caller owns the view.
std::unique_ptr<ItemChamp> vue(const char* nom, std::vector<double> v)
{
  std::unique_ptr<ItemChamp> r(ItemChamp::creeItemChamp(nom, static_cast<unsigned int>(v.size())));
  std::copy(v.begin(), v.end(), r->getValeurs());
  return r;
}

} // namespace

TEST(Vues, RegistreEtCreation)
{
  Enregistre e;
  const char* noms[] = {"ItemChampScalaire", "ItemChampVecteur", "ItemChampTenseur", "ItemChampTenseurSym"};
  ASSERT_EQ(registreItemChamp().nombre(), 4);
  std::unique_ptr<ItemChamp> s(ItemChamp::creeItemChamp("ItemChampScalaire", 5));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getNbComposantes(), 1u);
  // Lookup is case-sensitive: a lower-case s in the name yields a null pointer, not an exception.
  EXPECT_EQ(ItemChamp::creeItemChamp("ItemChampscalaire", 5), nullptr);
  for (int i = 0; i < 4; ++i) {
    std::unique_ptr<ItemChamp> v(ItemChamp::creeItemChamp(noms[i], 4));
    ASSERT_NE(v, nullptr) << noms[i];
    // A scalar view ignores the requested count: asked for 4 components, it still holds 1.
    EXPECT_EQ(v->getNbComposantes(), i == 0 ? 1u : 4u) << noms[i];
  }
}

// One table of view operations, each with its expected number.
TEST(Vues, Operations)
{
  Enregistre e;
  // A symmetric 3 x 3 matrix, full and packed.
  const std::vector<double> plein = {1, 2, 3, 2, 5, 6, 3, 6, 9}, paquet = {1, 2, 3, 5, 6, 9};
  // The calculations run later, in the loop over the table, and capture the views by reference.
  // The views must therefore outlive the table, and a case sees changes made by the cases before
  // it.
  struct Cas
  {
    const char* quoi;
    std::function<double()> calcul;
    double attendu;
  };
  auto T = vue("ItemChampTenseur", plein);
  // The packed form holds the upper triangle row by row: (0,0), (0,1), (0,2), (1,1), (1,2), (2,2).
  // The diagonal thus sits at indices 0, 3 and 5.
  auto S = vue("ItemChampTenseurSym", paquet);
  auto V = vue("ItemChampVecteur", {3, -4});
  auto V0 = vue("ItemChampVecteur", {});
  auto x = vue("ItemChampScalaire", {-2.5});
  auto T2 = vue("ItemChampTenseur", {2, 1, 1, 2}); // eigenvalues 1 and 3
  // von Mises of the full matrix, computed from its definition.
  double s2 = 0.0;
  // With trace 15 the mean is 5, so the diagonal becomes -4, 0, 4. The squares sum to 32 on the
  // diagonal plus 2 * (4 + 9 + 36) = 98 off it, giving 130 and a von Mises value of sqrt(195).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double d = plein[i * 3 + j] - (i == j ? 15.0 / 3 : 0.0);
      s2 += d * d;
    }
  const double vonMises = std::sqrt(1.5 * s2);
  double n2 = 0.0;
  // The full matrix counts 2, 3 and 6 twice, which gives 205. The packed view has to weight its
  // off-diagonal entries by two to reach the same norm.
  for (double v : plein) n2 += v * v;
  // Row order matters for V: the default norm is checked before choixNorme(2) switches the view to
  // the maximum, and choixNorme(1) then switches it back. For (3, -4) the results are 5, 4 and 5.
  const std::vector<Cas> table = {
      {"trace tenseur", [&] { return T->trace(); }, 15.0},
      {"trace symetrique (valeurs 0, 3, 5)", [&] { return S->trace(); }, 15.0},
      {"norme symetrique = norme pleine", [&] { return S->normeEuclidienne(); }, std::sqrt(n2)},
      {"norme tenseur", [&] { return T->normeEuclidienne(); }, std::sqrt(n2)},
      {"von Mises tenseur", [&] { return T->vonMises(); }, vonMises},
      {"von Mises symetrique", [&] { return S->vonMises(); }, vonMises},
      {"Tresca 2x2", [&] { return T2->tresca(); }, 2.0},
      // Uniaxial tension along z, and principal values 6, 1 and 2: the
      // spread of the extreme ones.
      {"Tresca 3x3 uniaxial", [&] { return vue("ItemChampTenseur", {0, 0, 0, 0, 0, 0, 0, 0, 5})->tresca(); }, 5.0},
      {"Tresca 3x3", [&] { return vue("ItemChampTenseur", {6, 0, 0, 0, 1, 0, 0, 0, 2})->tresca(); }, 5.0},
      {"Tresca laisse les valeurs", [&] { T2->tresca(); return T2->getValeurs()[1]; }, 1.0},
      {"determinant 3x3", [&] { return T->determinant(); }, 1 * (45 - 36) - 2 * (18 - 18) + 3 * (12 - 15)},
      {"norme euclidienne par defaut", [&] { return V->norme(); }, 5.0},
      {"norme max (choix 2)", [&] { V->choixNorme(2); return V->norme(); }, 4.0},
      {"norme euclidienne (choix 1)", [&] { V->choixNorme(1); return V->norme(); }, 5.0},
      {"vecteur vide, norme", [&] { return V0->normeEuclidienne() + V0->normeMax(); }, 0.0},
      {"scalaire, norme", [&] { return x->norme(); }, 2.5},
      {"deviatorique tenseur : trace rendue", [&] { return T->PartieDeviatorique(nullptr); }, 15.0},
      {"deviatorique tenseur : trace nulle",
       [&] {
         auto r = vue("ItemChampTenseur", std::vector<double>(9, 0.0));
         T->PartieDeviatorique(r.get());
         // The diagonal -4, 0, 4 cancels, and the untouched off-diagonal 2 counts ten times, hence
         // 20. If the mean were not removed the sum would be 35.
         return r->getValeurs()[0] + r->getValeurs()[4] + r->getValeurs()[8] + 10 * r->getValeurs()[1];
       },
       20.0},
      {"deviatorique symetrique : diagonale",
       [&] {
         auto r = vue("ItemChampTenseurSym", std::vector<double>(6, 0.0));
         S->PartieDeviatorique(r.get());
         // Index 4 is the packed (1,2) entry, 6, which must pass through unchanged: 0 + 10 * 6 =
         // 60.
         return r->getValeurs()[0] + r->getValeurs()[3] + r->getValeurs()[5] + 10 * r->getValeurs()[4];
       },
       60.0},
      {"deviatorique scalaire",
       [&] {
         auto r = vue("ItemChampScalaire", {7.0});
         // Checks two results in one number: the scalar itself is returned as the trace, and the
         // 7.0 placed in r beforehand must be overwritten by 0.
         return x->PartieDeviatorique(r.get()) + 100 * r->getValeurs()[0];
       },
       -2.5},
      {"transposee (1, 0) <- (0, 1)",
       [&] {
         auto A = vue("ItemChampTenseur", {1, 2, 3, 4});
         auto r = vue("ItemChampTenseur", std::vector<double>(4, 0.0));
         A->transpose(r.get());
         // The transpose of {1, 2, 3, 4} is {1, 3, 2, 4}, so index 2 gives 20 and index 1 gives 3.
         // An untransposed copy would give 32.
         return r->getValeurs()[2] * 10 + r->getValeurs()[1];
       },
       23.0},
      {"extraitComposante (2, 1) d'un tenseur 3x3",
       [&] {
         auto r = vue("ItemChampScalaire", {0.0});
         T->extraitComposante(r.get(), 2, 1);
         return r->getValeurs()[0];
       },
       6.0},
      {"extraitComposante (2, 1) d'un symetrique",
       [&] {
         auto r = vue("ItemChampScalaire", {0.0});
         // Indices count from 0, and (2, 1) lies below the diagonal, where the packed form stores
         // nothing. The view must read it as (1, 2), at index 4.
         S->extraitComposante(r.get(), 2, 1);
         return r->getValeurs()[0];
       },
       6.0},
  };
  for (const Cas& c : table) EXPECT_DOUBLE_EQ(c.calcul(), c.attendu) << c.quoi;
  // Tresca of order 1: no second eigenvalue.
  EXPECT_EQ(vue("ItemChampTenseur", {4.0})->tresca(), 0.0);
}

// The count mismatch of PartieDeviatorique ends the process.
TEST(VuesDeathTest, DimensionIncompatible)
{
  Enregistre e;
  // Source and destination are both tensors, but of 4 and 9 components. The death test runs its
  // statement in a child process, so neither the redirection nor the exit affects the other tests.
  auto T = vue("ItemChampTenseur", {1, 0, 0, 1});
  auto r = vue("ItemChampTenseur", std::vector<double>(9, 0.0));
  // The message goes to standard output: sent to the checked stream.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        T->PartieDeviatorique(r.get());
      },
      testing::ExitedWithCode(1),
              "Incompatibilit.* de dimension dans PartieDeviatorique de ItemChampTenseur");
}

namespace {

// A P0 field on a small triangle mesh held by one process (no ghost).
struct Support
{
  std::unique_ptr<Partitionnement> p;
  Support()
  {
    const MaillageGenere carre = generateur::rectangleTriangles(3, 2, false);
    // One owner entry per mesh line, all zero, so process 0 receives everything.
    PartieEssai partie = partieDe(carre, std::vector<int>(carre.nbLignes(), 0), 0);
    // release() stops partie from deleting the mesh when this constructor ends, because the
    // Partitionnement still receives the raw pointer.
    MaillageT* m = partie.maillage.release();
    p = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  }
  // Creates an empty field on the shared partition and fills it from f(entity, component). Scalar
  // types are requested with c = 0 or 1, so the inner loop relies on the count the field reports.
  // Each field is named "x", a name the error message checked further down repeats.
  std::unique_ptr<Champ_Par> champ(const char* type, int c, std::function<double(int, int)> f)
  {
    std::unique_ptr<Champ_Par> r(creeChamp_ParVide(p.get(), type, "x", c, 0));
    // Starts at entity 0 and runs to the total count, so block 0 of a node field also gets a known
    // value.
    for (int i = 0; i < r->getNbTotal(); ++i)
      for (int j = 0; j < r->getNbComposantes(); ++j) *r->getAdresseValeur(i, j) = f(i, j);
    return r;
  }
};

} // namespace

// One table of arithmetic cases: the operation, the operand, and the new
// value of (entity i, component j) from the old one.
TEST(Arithmetique, Table)
{
  Enregistre e;
  Support s;
  // Start values are nonzero except at entity 4, which exercises a zero base and a false logical
  // operand. For example, (2, 1) holds 3.5.
  auto v = [](int i, int j) { return i == 4 ? 0.0 : 1.0 + i + 0.5 * j; };
  struct Cas
  {
    const char* quoi;
    const char* typeCible;
    int c;
    // A factory rather than a field, so each case gets a fresh operand.
    std::function<std::unique_ptr<Champ_Par>()> autre;
    std::function<void(Champ_Par&, const Champ_Par*)> operation;
    std::function<double(double, const Champ_Par&, int, int)> attendu;
  };
  // Zero at entities 0, 3, 6 and so on, which provides zero divisors, zero exponents and false
  // logical values. Entity 4 holds 8, opposite the zero in the target.
  auto scalaire = [&] { return s.champ("P0_Scalaire_Par", 0, [](int i, int) { return i % 3 == 0 ? 0.0 : 2.0 * i; }); };
  auto vecteur = [&] { return s.champ("P0_Vecteur_Par", 3, [](int i, int j) { return 10.0 * j + i; }); };
  auto constante = [&] { return s.champ("P0C_Scalaire_Par", 0, [](int, int) { return 0.5; }); };
  // A scalar operand applies its one value to each target component: at (1, 1), 2.5 + 2 = 4.5. The
  // 3-component vector added to a 9-component tensor likewise contributes component 0 alone: at
  // (2, 5), 5.5 + 2 = 7.5. With equal counts the operation goes component by component.
  const std::vector<Cas> table = {
      {"ajoute scalaire dans vecteur", "P0_Vecteur_Par", 3, scalaire, [](Champ_Par& c, const Champ_Par* o) { c.ajoute(o); },
       [](double x, const Champ_Par& o, int i, int) { return x + o.getValeur(i, 0); }},
      {"ajoute vecteur (3) dans tenseur (9) : composante 0", "P0_Tenseur_Par", 9, vecteur,
       [](Champ_Par& c, const Champ_Par* o) { c.ajoute(o); },
       [](double x, const Champ_Par& o, int i, int) { return x + o.getValeur(i, 0); }},
      {"ajoute une constante", "P0_Vecteur_Par", 2, constante, [](Champ_Par& c, const Champ_Par* o) { c.ajoute(o); },
       [](double x, const Champ_Par&, int, int) { return x + 0.5; }},
      {"ajouteFois", "P0_Vecteur_Par", 3, vecteur, [](Champ_Par& c, const Champ_Par* o) { c.ajouteFois(2.0, o); },
       [](double x, const Champ_Par& o, int i, int j) { return x + 2.0 * o.getValeur(i, j); }},
      {"multiplieEtAjoute", "P0_Vecteur_Par", 3, vecteur,
       [](Champ_Par& c, const Champ_Par* o) { c.multiplieEtAjoute(3.0, o); },
       [](double x, const Champ_Par& o, int i, int j) { return 3.0 * x + o.getValeur(i, j); }},
      {"multiplie", "P0_Scalaire_Par", 1, scalaire, [](Champ_Par& c, const Champ_Par* o) { c.multiplie(o); },
       [](double x, const Champ_Par& o, int i, int) { return x * o.getValeur(i, 0); }},
      {"multiplieScalaire", "P0_Vecteur_Par", 2, scalaire, [](Champ_Par& c, const Champ_Par*) { c.multiplieScalaire(-2.0); },
       [](double x, const Champ_Par&, int, int) { return -2.0 * x; }},
      {"divise : diviseur nul, valeur inchangee", "P0_Vecteur_Par", 2, scalaire,
       [](Champ_Par& c, const Champ_Par* o) { c.divise(o); },
       [](double x, const Champ_Par& o, int i, int) { return o.getValeur(i, 0) != 0.0 ? x / o.getValeur(i, 0) : x; }},
      {"affecte", "P0_Vecteur_Par", 3, vecteur, [](Champ_Par& c, const Champ_Par* o) { c.affecte(o); },
       [](double, const Champ_Par& o, int i, int j) { return o.getValeur(i, j); }},
      {"puissance : 0 reste 0, meme exposant 0", "P0_Scalaire_Par", 1, scalaire,
       [](Champ_Par& c, const Champ_Par* o) { c.puissance(o); },
       [](double x, const Champ_Par& o, int i, int) { return x != 0.0 ? std::pow(x, o.getValeur(i, 0)) : 0.0; }},
      {"exponentielle", "P0_Vecteur_Par", 2, scalaire, [](Champ_Par& c, const Champ_Par* o) { c.exponentielle(o); },
       [](double, const Champ_Par& o, int i, int) { return std::exp(o.getValeur(i, 0)); }},
      {"etLogique", "P0_Scalaire_Par", 1, scalaire, [](Champ_Par& c, const Champ_Par* o) { c.etLogique(o); },
       [](double x, const Champ_Par& o, int i, int) { return x != 0.0 && o.getValeur(i, 0) != 0.0 ? 1.0 : 0.0; }},
      {"ouLogique", "P0_Scalaire_Par", 1, scalaire, [](Champ_Par& c, const Champ_Par* o) { c.ouLogique(o); },
       [](double x, const Champ_Par& o, int i, int) { return x != 0.0 || o.getValeur(i, 0) != 0.0 ? 1.0 : 0.0; }},
  };
  for (const Cas& c : table) {
    auto cible = s.champ(c.typeCible, c.c, v);
    // The operation changes cible in place, so an identical second field keeps the old values for
    // the expected result.
    auto avant = s.champ(c.typeCible, c.c, v);
    auto autre = c.autre();
    c.operation(*cible, autre.get());
    for (int i = 0; i < cible->getNbTotal(); ++i)
      for (int j = 0; j < cible->getNbComposantes(); ++j) {
        const double x = avant->getValeur(i, j);
        // Entities from getIndiceFin() on must keep their old value. The loop still visits them,
        // to catch an operation that writes too far.
        const double attendu = i < cible->getIndiceFin() ? c.attendu(x, *autre, i, j) : x;
        ASSERT_DOUBLE_EQ(cible->getValeur(i, j), attendu) << c.quoi << " entite " << i << " composante " << j;
      }
  }
}

// An operand that holds fewer components than the operation reads (neither
// one nor the target's count) ends the process instead of being read past
// its end.
TEST(ArithmetiqueDeathTest, OperandeTropCourt)
{
  Enregistre e;
  Support s;
  auto cible = s.champ("P0_Vecteur_Par", 3, [](int, int) { return 2.0; });
  // Two components against three: neither the single value that can be spread nor a full match.
  // Both fields are called "x", so the expected message names x twice.
  auto autre = s.champ("P0_Vecteur_Par", 2, [](int, int) { return 1.0; });
  EXPECT_EXIT(
      {
        dup2(2, 1);
        cible->puissance(autre.get());
      },
      testing::ExitedWithCode(1), "Erreur : operation sur le champ x .* le champ x n'en a que");
}

// Block 0 of a node field stays as it was.
TEST(Arithmetique, BlocZeroDesNoeuds)
{
  Enregistre e;
  Support s;
  // Entity i holds 1 + i, so entity 1 goes from 2 to 20 while entity 0 keeps 1. In the element
  // fields of the table above, entity 0 does take part.
  auto n = s.champ("P1_Scalaire_Par", 0, [](int i, int) { return 1.0 + i; });
  n->multiplieScalaire(10.0);
  EXPECT_EQ(n->getValeur(0, 0), 1.0);
  EXPECT_EQ(n->getValeur(1, 0), 20.0);
}

TEST(ChampSequentiel, TexteLectureEtExtremes)
{
  Enregistre e;
  // The registry order is part of what is checked, not just the set of names.
  const char* ordre[] = {"P1_Scalaire", "P0_Vecteur", "P1_Vecteur", "P0_Tenseur", "P0_Scalaire", "P0_Tenseur_Sym"};
  ASSERT_EQ(registreChamp().nombre(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(registreChamp()[i]->getType(), ordre[i]);
  // The sequential registry rejects a parallel type name, and a name in the wrong case, with a
  // null pointer.
  EXPECT_EQ(creeChampVide(nullptr, "P0_Scalaire_Par", "x", false), nullptr);
  EXPECT_EQ(creeChampVide(nullptr, "p0_scalaire", "x", false), nullptr);

  // A node field of 2 nodes: "2 1", then each value and a blank, no final
  // line end.
  ChampDefaut n(2, 2, 1, 1, "T", 0, "P1_Scalaire_Par");
  // getType() returns the name passed to the constructor, even one the sequential registry does
  // not create.
  EXPECT_STREQ(n.getType(), "P1_Scalaire_Par");
  EXPECT_EQ(n.getMaillage(), nullptr);
  *n.getAdresseValeur(1) = 1.5;
  *n.getAdresseValeur(2) = 2.0;
  std::ostringstream texte;
  n.ecrire(texte);
  EXPECT_EQ(texte.str(), "2 1\n1.5 \n2 ");

  struct Cas
  {
    int premier;
    std::vector<double> attendu; // flat array after reading
  };
  // With first entity 1 and two components, the values read start at flat index 2. The two leading
  // zeros only pad the expected array, and the comparison skips them.
  for (const Cas& c : {Cas{0, {1, 2, 3, 4, 5, 6}}, Cas{1, {0, 0, 1, 2, 3, 4, 5, 6}}}) {
    ChampDefaut f(0, 3, 2, c.premier, "F", 1 - c.premier, "P0_Vecteur");
    std::istringstream entree("3 2 1 2 3 4 5 6");
    f.lire(entree);
    ASSERT_EQ(f.getNbEntites(), 3);
    for (std::size_t k = 2 * c.premier; k < c.attendu.size(); ++k) EXPECT_EQ(f.getValeur(k), c.attendu[k]) << k;
    // The extremes must come from the six values read, whichever entity number the field starts
    // at.
    EXPECT_EQ(f.getMin(), 1.0);
    EXPECT_EQ(f.getMax(), 6.0);
    int indice = -7;
    // The maximum with index compares entity norms, not single components. The pairs are (1, 2),
    // (3, 4) and (5, 6), so the last wins with sqrt(61), and its index is counted from the field's
    // first entity: 2 or 3.
    EXPECT_DOUBLE_EQ(f.getMaxAvecIndice(&indice), std::sqrt(25.0 + 36.0));
    EXPECT_EQ(indice, c.premier + 2);
  }

  ChampDefaut vide(0, 0, 1, 0, "V", 1, "P0_Scalaire");
  int indice = -7;
  // With no entity to examine, the minimum stays at its starting bound and the caller's index is
  // not written, so -7 survives.
  EXPECT_EQ(vide.getMinAvecIndice(&indice), DBL_MAX);
  EXPECT_EQ(indice, -7);
  ChampDefaut autre(3, 3, 1, 0, "A", 1, "P0_Scalaire");
  // Comparing three entities with an empty field yields -DBL_MAX, the result when no pair is
  // compared, rather than 0.
  EXPECT_EQ(autre.ecartMax(&vide), -DBL_MAX);

  // A second read replaces the array.
  std::istringstream deux("1 1 9.5");
  autre.lire(deux);
  // The count in the text wins over the one given at construction: the field shrinks from 3
  // entities to 1.
  EXPECT_EQ(autre.getNbEntites(), 1);
  EXPECT_EQ(autre.getValeur(0), 9.5);
}
