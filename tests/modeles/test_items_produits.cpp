// The product, transpose, projection, copy and cylindrical items, the
// principal split and the change of basis, and the selection and blending
// items, on views of hand-made values: one table per item over its cases,
// and the refusals that end the run with status 1.
#include "commun/EnregistrementEssai.h"
#include "commun/ItemsEssai.h"
#include "modeles/particulaire/ItemsProduits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace essai;

namespace {

const double pi = 4.0 * std::atan(1.0);

std::vector<double> suite(int n, double debut, double pas)
{
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(debut + pas * i);
  return v;
}

// The row-major product of two q x q matrices.
std::vector<double> produitMatrices(const std::vector<double>& a, const std::vector<double>& b, int q)
{
  std::vector<double> r(q * q, 0.0);
  for (int i = 0; i < q; ++i)
    for (int j = 0; j < q; ++j)
      for (int k = 0; k < q; ++k) r[q * i + j] += a[q * i + k] * b[q * k + j];
  return r;
}

std::vector<double> transposee(const std::vector<double>& a, int q)
{
  std::vector<double> r(q * q);
  for (int i = 0; i < q; ++i)
    for (int j = 0; j < q; ++j) r[q * i + j] = a[q * j + i];
  return r;
}

const char* deux = "{ Type= ISProduit } { NbChampParametre= 2 }";

} // namespace

TEST(ItemsProduits, PlacesDansLeCatalogue)
{
  const char* noms[] = {"ISBrouillon",           "ISProjectionVecteur",
                        "ISGeometre",            "ISVariationParametre",
                        "ISVASelonDistribution", "ISAppartientInterval",
                        "ISDiracCos",            "ISCoordonneeCylindrique",
                        "ISConcatenationChampMultiple", "ISTransposeTenseur",
                        "ISChangementDeBase",    "ISMelangeCorpsSolides",
                        "ISIntersectionMetrique", "ISAdditiveSplitStress",
                        "ISDirac",               "ISDeplacerParticule",
                        "ISMaxFiltre",           "ISMinFiltre",
                        "ISProduit",             "ISFiltreGeometrique"};
  verifiePlaces(listingEnregistrement, {std::begin(noms), std::end(noms)});
}

TEST(ItemsProduits, CasDuProduit)
{
  // A 9-component pair that does not commute, an 81-component operator, and
  // their expected contractions.
  const std::vector<double> A = {1, 2, 0, 0, 1, 3, 4, 0, 1}, B = {2, 0, 1, 1, 3, 0, 0, 1, 5};
  const std::vector<double> C4 = suite(81, -40, 1);
  std::vector<double> contraction(9, 0.0), Av(3, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) contraction[3 * i + j] += C4[27 * i + 9 * j + 3 * k + l] * B[3 * k + l];
  const std::vector<double> v = {1, -2, 3};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Av[i] += A[3 * i + j] * v[j];
  std::vector<double> quatre;
  const std::vector<double> a2 = {1, 2};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l) quatre.push_back(a2[i] * a2[j] * a2[k] * a2[l]);

  verifieTable({
    // Cross products: 3D, 2D (one component), and other counts untouched.
    {"{ Type= ISProduit } { ProduitVectoriel= 1 }", {V({1, 0, 0}), V({0, 1, 0})}, {V({9, 9, 9})}, {0, 0, 1}},
    {"{ Type= ISProduit } { ProduitVectoriel= 1 }", {V({1, 2, 3}), V({4, 5, 6})}, {V({9, 9, 9})}, {-3, 6, -3}},
    {"{ Type= ISProduit } { ProduitVectoriel= 1 }", {V({1, 0}), V({0, 1})}, {S(9)}, {1}},
    {"{ Type= ISProduit } { ProduitVectoriel= 1 }", {V({2, 3}), V({5, 7})}, {S(9)}, {-1}},
    {"{ Type= ISProduit } { ProduitVectoriel= 1 }", {V({2, 3}), V({5, 7})}, {V({9, 9})}, {9, 9}},
    // Cross product first, then term by term; a value other than 1 is no
    // cross product.
    {"{ Type= ISProduit } { ProduitVectoriel= 1 } { TermeATerme= 1 } { NbChampParametre= 2 }",
     {V({1, 0, 0}), V({0, 1, 0})}, {V({9, 9, 9})}, {0, 0, 1}},
    {"{ Type= ISProduit } { ProduitVectoriel= 2 } { TermeATerme= 1 } { NbChampParametre= 2 }",
     {V({1, 2, 3}), V({4, 5, 6})}, {V({9, 9, 9})}, {4, 10, 18}},
    // Term by term; a short factor makes every factor act through its first
    // component.
    {"{ Type= ISProduit } { TermeATerme= 1 } { NbChampParametre= 3 }", {V({1, 2, 3}), V({2, 2, 2}), V({1, 0, 1})},
     {V({9, 9, 9})}, {2, 0, 6}},
    {"{ Type= ISProduit } { TermeATerme= 1 } { NbChampParametre= 3 }", {V({1, 2, 3}), V({2, 2, 2}), S(5)},
     {V({9, 9, 9})}, {10, 20, 30}},
    // Dyadic square and fourth power.
    {"{ Type= ISProduit }", {V({1, 2, 3})}, {T(std::vector<double>(9, 9.0))}, {1, 2, 3, 2, 4, 6, 3, 6, 9}},
    {"{ Type= ISProduit } { NbChampParametre= 1 }", {V(a2)}, {V(std::vector<double>(16, 9.0))}, quatre},
    // Two factors: the scalar product, AB (not BA), the double contraction
    // and the matrix-vector product, the larger factor first or second.
    {deux, {V({1, 2, 3}), V({4, 5, 6})}, {S(9)}, {32}},
    {deux, {T(A), T(B)}, {T(std::vector<double>(9, 9.0))}, produitMatrices(A, B, 3)},
    {deux, {T(B), T(A)}, {T(std::vector<double>(9, 9.0))}, produitMatrices(B, A, 3)},
    {deux, {V(C4), T(B)}, {T(std::vector<double>(9, 9.0))}, contraction},
    {deux, {T(B), V(C4)}, {T(std::vector<double>(9, 9.0))}, contraction},
    {deux, {T(A), V(v)}, {V({9, 9, 9})}, Av},
    {deux, {V(v), T(A)}, {V({9, 9, 9})}, Av},
  });
  // The output may be one of the factors: it is read whole before it is
  // written.
  std::unique_ptr<ItemSolveur> it = item(deux);
  std::vector<Vue> e = {T(A), T(B)};
  Vues vues(e);
  std::vector<ItemChamp*> parametres = vues.liste, solutions = {vues.liste[0]};
  it->setItemsParametre(&parametres);
  it->setItemsSolution(&solutions);
  it->calcule();
  EXPECT_EQ(e[0].v, produitMatrices(A, B, 3));
}

TEST(ItemsProduits, RefusDuProduit)
{
  verifieRefus({
    {deux, {V({1, 2, 3}), V({1, 2})}, {S(0)},
     " Probleme: produit scalaire: les 2 champs parametres n'ont pas le meme nombre de composante"},
    {"{ Type= ISProduit }", {V({1, 2})}, {V({0, 0, 0, 0, 0})}, " Probleme dans le produit tensoriel"},
    {"{ Type= ISProduit } { NbChampParametre= 3 }", {S(1), S(2), S(3)}, {S(0)},
     " Probleme:  l'operation demandee n'existe pas"},
    {"{ Type= ISProduit } { TermeATerme= 1 } { NbChampParametre= 2 }", {V({1, 2}), V({1, 2})}, {V({0, 0, 0})},
     "Le premier champ parametre n'a pas le même nombre de composants que la champ solution"},
    // The second view when the case needs it, square counts, and factors
    // large enough for the case.
    {"{ Type= ISProduit } { ProduitVectoriel= 1 }", {V({1, 2, 3})}, {V({0, 0, 0})},
     "Erreur : l'item ISProduit attend au moins 2 champs parametres, il en a 1"},
    {deux, {V(suite(8, 1, 1)), V(suite(8, 1, 1))}, {V(suite(8, 0, 0))},
     "Erreur : l'item ISProduit \\(produit de matrices\\) : le champ solution a 8 composantes, ce n'est pas un carre"},
    {deux, {V(suite(27, 1, 1)), T(suite(9, 1, 1))}, {T(suite(9, 0, 0))},
     "Erreur : l'item ISProduit : le champ parametre 0 a 27 composantes, il en faut 81"},
    {deux, {V({1, 2}), V({1, 2, 3})}, {V({0, 0, 0})},
     "Erreur : l'item ISProduit : le champ parametre 1 a 3 composantes, il en faut 9"},
  });
}

TEST(ItemsProduits, TransposeesProjectionsEtCopies)
{
  const std::vector<double> M = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  verifieTable({
    {"{ Type= ISTransposeTenseur }", {T({1, 2, 3, 4}), T(M)}, {T({0, 0, 0, 0}), T(suite(9, 0, 0))},
     [&] {
       std::vector<double> r = {1, 3, 2, 4};
       for (double x : transposee(M, 3)) r.push_back(x);
       return r;
     }()},
    {"{ Type= ISProjectionVecteur }", {V({1, 0, 0}), V({3, 4, 5})}, {V({9, 9, 9})}, {0, 4, 5}},
    {"{ Type= ISProjectionVecteur }", {V({0.6, 0.8}), V({1, 1})}, {V({9, 9})}, {1 - 1.4 * 0.6, 1 - 1.4 * 0.8}},
    // Not normalised: v - (e . v) e as it stands.
    {"{ Type= ISProjectionVecteur }", {V({2, 0}), V({1, 1})}, {V({9, 9})}, {-3, 1}},
    {"{ Type= ISConcatenationChampMultiple }", {V({1, 2}), V({3, 4, 5})}, {V({0, 0}), V({0, 0, 9})},
     {1, 2, 3, 4, 9}},
  });
  verifieRefus({
    {"{ Type= ISTransposeTenseur }", {T({1, 2, 3, 4}), T({1, 2, 3, 4})}, {T({0, 0, 0, 0})},
     "Number of Parameters != Number of Solutions"},
    {"{ Type= ISTransposeTenseur }", {T({1, 2, 3, 4})}, {T(suite(9, 0, 0))}, "Incompatibilit"},
    {"{ Type= ISConcatenationChampMultiple }", {V({1, 2}), V({1, 2})}, {V({0, 0})},
     "Probleme : le nombre de champ du champ resultat est : 1 au lieu de : 2"},
    {"{ Type= ISConcatenationChampMultiple }", {V({1, 2})}, {V({0, 0, 0})},
     "Probleme : le nombre de composantes du champ resultat est : 3 au lieu de : 2"},
    {"{ Type= ISConcatenationChampMultiple }", {V({1, 2}), S(1)}, {V({0, 0}), V({0, 0})},
     "Erreur : l'item ISConcatenationChampMultiple : la paire 1 a 2 et 1 composantes, il en faut 2"},
  });
}

TEST(ItemsProduits, CoordonneesCylindriques)
{
  const char* c = "{ Type= ISCoordonneeCylindrique }";
  verifieTable({
    {c, {V({1, 1})}, {S(9), S(9), S(9)}, {std::sqrt(2.0), pi / 4, 0}},
    {c, {V({-1, 0})}, {S(9), S(9), S(9)}, {1, pi, 0}},
    {c, {V({-1, -1})}, {S(9), S(9), S(9)}, {std::sqrt(2.0), -3 * pi / 4, 0}},
    {c, {V({0, -2, 5})}, {S(9), S(9), S(9)}, {2, -pi / 2, 5}},
    {c, {V({-3, 4, 1})}, {S(9), S(9), S(9)}, {5, pi - std::asin(0.8), 1}},
    // On the axis the angle is 0; a fourth component is no axial one.
    {c, {V({0, 0, 7})}, {S(9), S(9), S(9)}, {0, 0, 7}},
    {c, {V({0, 0, 7, 1})}, {S(9), S(9), S(9)}, {0, 0, 0}},
  });
}

TEST(ItemsBasesPropres, PartiesPositiveEtNegative)
{
  const char* split = "{ Type= ISAdditiveSplitStress }";
  const std::vector<double> z4(4, 9.0), z9(9, 9.0);
  verifieTable(
    {
      {split, {T({2, 0, 0, -3})}, {T(z4), T(z4), T(z4)}, {2, 0, 0, 0, 0, 0, 0, -3, 2, 0, 0, -3}},
      // Eigenvalues 2 and -3, directions (2, 1) and (-1, 2) over sqrt(5).
      {split, {T({1, 2, 2, -2})}, {T(z4), T(z4), T(z4)},
       {1.6, 0.8, 0.8, 0.4, -0.6, 1.2, 1.2, -2.4, 1, 2, 2, -2}},
      // Definite tensors go whole to one side; zero gives zeros.
      {split, {T({2, 1, 0, 1, 2, 0, 0, 0, 1})}, {T(z9), T(z9)},
       {2, 1, 0, 1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {split, {T({-2, -1, 0, -1, -2, 0, 0, 0, -1})}, {T(z9), T(z9)},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, -2, -1, 0, -1, -2, 0, 0, 0, -1}},
      {split, {T({0, 0, 0, 0})}, {T(z4), T(z4)}, {0, 0, 0, 0, 0, 0, 0, 0}},
      // A non-symmetric tensor is read from its diagonal and lower triangle.
      {split, {T({1, 5, 2, 1})}, {T(z4), T(z4), T(z4)}, {1.5, 1.5, 1.5, 1.5, -0.5, 0.5, 0.5, -0.5, 1, 2, 2, 1}},
      // One output: nothing is written.
      {split, {T({2, 0, 0, -3})}, {T(z4)}, {9, 9, 9, 9}},
    },
    1e-12);
  // A 3D tensor with three distinct eigenvalues: both parts add up to it,
  // and the positive part has no negative eigenvalue (s+ . x >= 0 for the
  // eigenvector of the negative one).
  const std::vector<double> s = {1, 2, -1, 2, -3, 0.5, -1, 0.5, 4};
  const std::vector<Vue> r = calcule(*item(split), {T(s)}, {T(z9), T(z9), T(z9)});
  for (int k = 0; k < 9; ++k) {
    EXPECT_NEAR(r[0].v[k] + r[1].v[k], s[k], 1e-12) << k;
    EXPECT_NEAR(r[2].v[k], s[k], 1e-12) << k;
    EXPECT_NEAR(r[0].v[k], r[0].v[(k % 3) * 3 + k / 3], 1e-12) << "symmetry " << k;
  }
  verifieRefus({
    {split, {S(1)}, {S(0), S(0)}, " d=2 ou d=3 : ISAdditiveSplitStress"},
    {split, {V(suite(16, 0, 0))}, {V(suite(16, 0, 0)), V(suite(16, 0, 0))}, " d=2 ou d=3 : ISAdditiveSplitStress"},
    {split, {V(suite(5, 0, 0))}, {V(suite(5, 0, 0)), V(suite(5, 0, 0))},
     "Erreur : l'item ISAdditiveSplitStress : le champ parametre 0 a 5 composantes, ce n'est pas un tenseur carre"},
    {split, {T({1, 0, 0, 1})}, {T(z4), V({0, 0})},
     "Erreur : l'item ISAdditiveSplitStress : le champ solution 1 a 2 composantes, il en faut 4"},
  });
}

TEST(ItemsBasesPropres, ChangementDeBase)
{
  const char* base = "{ Type= ISChangementDeBase }";
  const std::vector<double> z9(9, 9.0);
  const double a = 0.3;
  const std::vector<double> P = {std::cos(a), std::sin(a), -std::sin(a), std::cos(a)}, M = {1, 2, 3, 4};
  verifieTable(
    {
      {base, {V({1, 2, 3}), T({1, 0, 0, 0, 1, 0, 0, 0, 1})}, {T(z9)}, {1, 0, 0, 0, 2, 0, 0, 0, 3}},
      {base, {V({1, 2, 3}), T({0, 1, 0, 1, 0, 0, 0, 0, 1})}, {T(z9)}, {2, 0, 0, 0, 1, 0, 0, 0, 3}},
      // Left-handed: the third row is rebuilt as row 0 x row 1, so the entry
      // that couples the first and third directions keeps its sign.
      {base, {T({0, 0, 1, 0, 0, 0, 0, 0, 0}), T({1, 0, 0, 0, 1, 0, 0, 0, -1})}, {T(z9)}, {0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {base, {T({0, 0, 0, 0, 0, 0, 0, 0, 1}), T({1, 0, 0, 0, 0, 1, 0, -1, 0})}, {T(z9)}, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
      // Rows made orthonormal first: (2, 0, 0) and (1, 3, 0) are e_x, e_y.
      {base, {V({1, 2, 3}), T({2, 0, 0, 1, 3, 0, 5, 5, 5})}, {T(z9)}, {1, 0, 0, 0, 2, 0, 0, 0, 3}},
      // 2D: a full tensor and a rotation; P is used as given.
      {base, {T(M), T(P)}, {T({9, 9, 9, 9})}, produitMatrices(transposee(P, 2), produitMatrices(M, P, 2), 2)},
      {base, {V({1, 2}), T({2, 0, 0, 2})}, {T({9, 9, 9, 9})}, {4, 0, 0, 8}},
    },
    1e-12);
  verifieRefus({
    {base, {V({1, 2}), V({1, 0, 0, 1, 0})}, {T(z9)},
     "Erreur : l'item ISChangementDeBase : le champ parametre 1 a 5 composantes, ce n'est pas un tenseur carre"},
    {base, {V({1, 2}), T({1, 0, 0, 0, 1, 0, 0, 0, 1})}, {T(z9)},
     "Erreur : l'item ISChangementDeBase : le champ parametre 0 a 2 composantes, il en faut 9"},
    {base, {V({1, 2, 3}), T({1, 0, 0, 0, 1, 0, 0, 0, 1})}, {T({0, 0, 0, 0})},
     "Erreur : l'item ISChangementDeBase : le champ solution 0 a 4 composantes, il en faut 9"},
  });
}

TEST(ItemsSelection, ChoixDeplacementEtMelange)
{
  verifieTable({
    {"{ Type= ISVariationParametre }", {V({10, 11, 12}), S(2.9)}, {S(0)}, {12}},
    {"{ Type= ISVariationParametre }", {V({10, 11, 12}), S(-0.5)}, {S(0)}, {10}},
    {"{ Type= ISDeplacerParticule }", {S(0.5), V({2, 0, -2}), V({1, 1, 1})}, {V({9, 9, 9})}, {2, 1, 0}},
    // Inputs: fraction, then (body, base) per output, then the reference.
    {"{ Type= ISMelangeCorpsSolides }", {S(0.3), S(20), S(10), S(0.6)}, {S(0)}, {15}},
    {"{ Type= ISMelangeCorpsSolides }", {S(0.9), S(20), S(10), S(0.6)}, {S(0)}, {20}},
    {"{ Type= ISMelangeCorpsSolides }", {S(0.5), S(20), S(10), S(0)}, {S(0)}, {20}},
    {"{ Type= ISMelangeCorpsSolides }", {S(0.5), S(20), S(10), S(1e-5)}, {S(0)}, {20}},
    {"{ Type= ISMelangeCorpsSolides }", {S(0), S(20), S(10), S(0)}, {S(0)}, {10}},
    {"{ Type= ISMelangeCorpsSolides }", {S(-0.3), S(20), S(10), S(0.6)}, {S(0)}, {10}},
    {"{ Type= ISMelangeCorpsSolides }", {S(0.3), S(20), S(10), S(-0.6)}, {S(0)}, {10}},
    {"{ Type= ISMelangeCorpsSolides }", {S(0.15), S(20), S(10), V({1, 2}), V({3, 6}), S(0.6)}, {S(0), V({0, 0})},
     {12.5, 2.5, 5}},
    {"{ Type= ISBrouillon }", {S(1)}, {V({7, 8})}, {7, 8}},
  });
  verifieRefus({
    {"{ Type= ISVariationParametre }", {V({10, 11, 12}), S(3)}, {S(0)},
     "Erreur : l'item ISVariationParametre : l'indice 3 est hors du champ parametre 0 de 3 composantes"},
    {"{ Type= ISVariationParametre }", {V({10, 11, 12}), S(-1)}, {S(0)},
     "Erreur : l'item ISVariationParametre : l'indice -1 est hors"},
    {"{ Type= ISDeplacerParticule }", {S(0.5), V({2, 0}), V({1, 1, 1})}, {V({9, 9, 9})},
     "Erreur : l'item ISDeplacerParticule : le champ parametre 1 a 2 composantes, il en faut 3"},
    {"{ Type= ISMelangeCorpsSolides }", {S(0.3), S(20), S(10)}, {S(0)},
     "Erreur : l'item ISMelangeCorpsSolides attend au moins 4 champs parametres, il en a 3"},
  });
}
