/*
 * Computes small tensor operations at one entry: products, transposes, removal of a component
 * along a direction, field copies and cylindrical coordinates. The product item picks its
 * operation from its flags first, then from the number of factors and the component counts of the
 * views, so changing a field's size can change the operation performed. Its helpers fill a shared
 * buffer, resultat, which calcule sizes beforehand and copies to the output at the end. Tensors
 * are stored row by row throughout the products.
 */
#include "modeles/particulaire/ItemsProduits.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Chaine.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace nuv {

namespace {

// n^p without wrapping: a count no field reaches stands for "no match".
unsigned long long puissanceProduit(unsigned n, int p)
{
  unsigned long long r = 1;
  for (int k = 0; k < p; ++k) r *= n;
  return r;
}

// Gives the largest q with q * q <= N, for example 3 for N = 10. The two loops correct a
// floating-point root that lands one off, and their products are formed in 64 bits so that they do
// not wrap.
unsigned racineEntiereProduit(unsigned N)
{
  auto q = static_cast<unsigned>(std::sqrt(static_cast<double>(N)));
  while (static_cast<unsigned long long>(q) * q > N) --q;
  while (static_cast<unsigned long long>(q + 1) * (q + 1) <= N) ++q;
  return q;
}

} // namespace

ISProduit::ISProduit(ManagerDeFichier* bloc)
{
  nbChampParametre = lireEntier(*bloc, "NbChampParametre", 1);
  termeATerme = lireEntier(*bloc, "TermeATerme", 0);
  produitVectoriel = lireEntier(*bloc, "ProduitVectoriel", 0);
}

// Returns the side of a square tensor from its component count, 3 for 9, and ends the run for a
// count such as 8. The text cas tells the user which operation asked.
unsigned ISProduit::racineExacte(unsigned N, const char* cas) const
{
  const unsigned q = racineEntiereProduit(N);
  if (q * q != N)
    ErreurFatale("Erreur : l'item ISProduit (%s) : le champ solution a %u composantes, ce n'est pas un carre\n", cas, N);
  return q;
}

// A flag counts only when it equals 1, and ProduitVectoriel wins over TermeATerme, which wins over
// the number of factors. The result is built apart, so a factor sharing storage with the output
// would still be read intact.
void ISProduit::calcule()
{
  ItemChamp& s = sortie(0);
  const unsigned N = s.getNbComposantes();
  resultat.assign(N, 0.0);
  if (produitVectoriel == 1) {
    // On false nothing is copied, and the output keeps the values it had.
    if (!produitVectorielCalcule(N)) return;
  } else if (termeATerme == 1)
    produitTermeATerme(N);
  else if (nbChampParametre == 1)
    produitDyadique(N);
  else if (nbChampParametre == 2)
    produitDeDeux(N);
  else
    ErreurFatale(" Probleme:  l'operation demandee n'existe pas\n");
  std::copy(resultat.begin(), resultat.end(), s.getValeurs());
}

bool ISProduit::produitVectorielCalcule(unsigned N)
{
  const ItemChamp& a = entree(0);
  const unsigned n = a.getNbComposantes();
  if (N == 3) {
    exigeComposantes(a, 3, "parametre", 0);
    exigeComposantes(entree(1), 3, "parametre", 1);
    const double* x = a.getValeurs();
    const double* y = entree(1).getValeurs();
    resultat[0] = x[1] * y[2] - x[2] * y[1];
    resultat[1] = x[2] * y[0] - x[0] * y[2];
    resultat[2] = x[0] * y[1] - x[1] * y[0];
    return true;
  }
  // In the plane only the component normal to it remains: (1, 2) and (3, 4) give 1 * 4 - 2 * 3 =
  // -2.
  if (N == 1 && n == 2) {
    exigeComposantes(entree(1), 2, "parametre", 1);
    const double* x = a.getValeurs();
    const double* y = entree(1).getValeurs();
    resultat[0] = x[0] * y[1] - x[1] * y[0];
    return true;
  }
  // Other size combinations are not an error: the caller leaves the output untouched.
  return false;
}

void ISProduit::produitTermeATerme(unsigned N)
{
  const ItemChamp& a = entree(0);
  if (a.getNbComposantes() != N)
    ErreurFatale("Le premier champ parametre n'a pas le même nombre de composants que la champ solution\n");
  std::copy(a.getValeurs(), a.getValeurs() + N, resultat.begin());
  // m is the smallest count among the output and the factors after the first. A longer factor
  // leaves m at N, and its extra components are ignored.
  unsigned m = N;
  for (int i = 1; i < nbChampParametre; ++i)
    m = std::min(m, entree(static_cast<std::size_t>(i)).getNbComposantes());
  // For instance (1, 2, 3) with factors (2, 5, 7) and (10) has m = 1, so the result is (20, 40,
  // 60): the 5 and the 7 play no part.
  for (int i = 1; i < nbChampParametre; ++i) {
    const double* f = entree(static_cast<std::size_t>(i)).getValeurs();
    // A factor shorter than the output makes every factor act through its
    // first component.
    for (unsigned j = 0; j < N; ++j) resultat[j] *= m == N ? f[j] : f[0];
  }
}

void ISProduit::produitDyadique(unsigned N)
{
  const ItemChamp& a = entree(0);
  const unsigned n = a.getNbComposantes();
  const double* x = a.getValeurs();
  // The output size selects the order of the product: for a vector of 3 components, 9 gives x_i
  // x_j and 81 gives the product of four. With n = 1 both sizes are 1 and the square is taken.
  if (N == puissanceProduit(n, 2)) {
    for (unsigned i = 0; i < n; ++i)
      for (unsigned j = 0; j < n; ++j) resultat[n * i + j] = x[i] * x[j];
  } else if (N == puissanceProduit(n, 4)) {
    for (unsigned i = 0; i < n; ++i)
      for (unsigned j = 0; j < n; ++j)
        for (unsigned k = 0; k < n; ++k)
          for (unsigned l = 0; l < n; ++l) resultat[((n * i + j) * n + k) * n + l] = x[i] * x[j] * x[k] * x[l];
  } else
    ErreurFatale(" Probleme dans le produit tensoriel\n");
}

// The order of the tests matters: a single output component means a scalar product, even for
// factors of one component, and equal counts everywhere mean a matrix product. What remains is an
// operator applied to a smaller tensor.
void ISProduit::produitDeDeux(unsigned N)
{
  const ItemChamp& a = entree(0);
  const ItemChamp& b = entree(1);
  const unsigned n = a.getNbComposantes(), c = b.getNbComposantes();
  if (N == 1) {
    if (n != c)
      ErreurFatale(" Probleme: produit scalaire: les 2 champs parametres n'ont pas le meme nombre de composante\n");
    double somme = 0.0;
    for (unsigned i = 0; i < n; ++i) somme += a.getValeurs()[i] * b.getValeurs()[i];
    resultat[0] = somme;
    return;
  }
  if (N == 0) return;
  // Three equal counts that are not a square, such as 3, end the run in racineExacte.
  if (n == c && c == N) {
    const unsigned q = racineExacte(N, "produit de matrices");
    const double* A = a.getValeurs();
    const double* B = b.getValeurs();
    for (unsigned i = 0; i < q; ++i)
      for (unsigned j = 0; j < q; ++j) {
        double somme = 0.0;
        for (unsigned k = 0; k < q; ++k) somme += A[q * i + k] * B[q * k + j];
        resultat[q * i + j] = somme;
      }
    return;
  }
  // The larger factor is the operator, whichever position it was given in.
  const bool bGrand = c > n;
  // The operator always acts from the left, so a vector given before its matrix still yields L v,
  // not the transposed product. pL and pS keep the positions as given, for the error messages.
  const ItemChamp& L = bGrand ? b : a;
  const ItemChamp& S = bGrand ? a : b;
  const std::size_t pL = bGrand ? 1 : 0, pS = bGrand ? 0 : 1;
  // Four components or more are read as a q x q tensor: an output of 9 needs 81 components in L
  // and 9 in S. Outputs of 2 or 3 fall through to the matrix-vector product below.
  if (N > 3) {
    const unsigned q = racineExacte(N, "double contraction");
    exigeComposantes(L, q * q * q * q, "parametre", pL);
    exigeComposantes(S, q * q, "parametre", pS);
    const double* l = L.getValeurs();
    const double* t = S.getValeurs();
    for (unsigned i = 0; i < q; ++i)
      for (unsigned j = 0; j < q; ++j) {
        double somme = 0.0;
        for (unsigned k = 0; k < q; ++k)
          for (unsigned m = 0; m < q; ++m) somme += l[((q * i + j) * q + k) * q + m] * t[q * k + m];
        resultat[q * i + j] = somme;
      }
    return;
  }
  exigeComposantes(L, N * N, "parametre", pL);
  exigeComposantes(S, N, "parametre", pS);
  const double* l = L.getValeurs();
  const double* v = S.getValeurs();
  for (unsigned i = 0; i < N; ++i) {
    double somme = 0.0;
    for (unsigned j = 0; j < N; ++j) somme += l[N * i + j] * v[j];
    resultat[i] = somme;
  }
}

void ISTransposeTenseur::calcule()
{
  if (nbEntrees() != nbSorties()) ErreurFatale("Number of Parameters != Number of Solutions");
  // Input i goes to output i, and the field class does the transposition itself.
  for (std::size_t i = 0; i < nbEntrees(); ++i) entree(i).transpose(&sortie(i));
}

void ISProjectionVecteur::calcule()
{
  const ItemChamp& e = entree(0);
  const unsigned n = e.getNbComposantes();
  exigeComposantes(entree(1), n, "parametre", 1);
  exigeComposantes(sortie(0), n, "solution", 0);
  const double* d = e.getValeurs();
  const double* v = entree(1).getValeurs();
  // The result is orthogonal to d only if d has unit length, as p is not divided by the squared
  // norm. With d = (0, 0, 1) and v = (1, 2, 3), p is 3 and the output (1, 2, 0).
  double p = 0.0;
  for (unsigned i = 0; i < n; ++i) p += d[i] * v[i];
  double* s = sortie(0).getValeurs();
  for (unsigned i = 0; i < n; ++i) s[i] = v[i] - p * d[i];
}

void ISConcatenationChampMultiple::verifieComptes(bool partagee) const
{
  // Printed by the master alone when every process checks at once, by the
  // process that meets it otherwise.
  auto arrete = [partagee](const std::string& message) {
    if (partagee) ErreurFatalePartagee(estProcesseurMaitre(), "%s", message.c_str());
    ErreurFatale("%s", message.c_str());
  };
  const unsigned N = sortie(0).getNbComposantes();
  const unsigned n = entree(0).getNbComposantes();
  // The first pair must match exactly because its count N sets the copy length for all the pairs.
  if (N != n)
    arrete(texteFormate("Probleme : le nombre de composantes du champ resultat est : %u au lieu de : %u\n", N, n));
  if (nbSorties() != nbEntrees())
    arrete(texteFormate("Probleme : le nombre de champ du champ resultat est : %zu au lieu de : %zu\n", nbSorties(),
                        nbEntrees()));
  // Every pair copies N components.
  for (std::size_t i = 1; i < nbSorties(); ++i) {
    // Later pairs may be larger than N: with N = 3, an output of 6 components receives the first 3
    // and keeps its other values.
    const unsigned cs = sortie(i).getNbComposantes(), ce = entree(i).getNbComposantes();
    if (cs < N || ce < N)
      arrete(texteFormate("Erreur : l'item ISConcatenationChampMultiple : la paire %zu a %u et %u composantes, il en "
                          "faut %u\n",
                          i, cs, ce, N));
  }
}

void ISConcatenationChampMultiple::prepare() { verifieComptes(true); }

void ISConcatenationChampMultiple::calcule()
{
  // The counts are checked again before each copy, this time with the error reported by the
  // process that meets it.
  verifieComptes(false);
  const unsigned N = sortie(0).getNbComposantes();
  for (std::size_t i = 0; i < nbSorties(); ++i) {
    const double* e = entree(i).getValeurs();
    std::copy(e, e + N, sortie(i).getValeurs());
  }
}

void ISCoordonneeCylindrique::calcule()
{
  const ItemChamp& position = entree(0);
  exigeComposantes(position, 2, "parametre", 0);
  const double* p = position.getValeurs();
  const double x = p[0], y = p[1];
  // Any count other than 3 is treated as a plane position, with z = 0.
  const double z = position.getNbComposantes() == 3 ? p[2] : 0.0;
  const double r = std::pow(x * x + y * y, 0.5);
  const double pi = 4.0 * std::atan2(1.0, 1.0);
  // On the axis the angle has no value: 0 is given.
  double theta = r > 0.0 ? std::asin(std::clamp(y / r, -1.0, 1.0)) : 0.0;
  // asin covers only the half-plane x >= 0, so the angle is mirrored for negative x. The point
  // (-1, 1) goes from pi / 4 to 3 pi / 4, and (-1, -1) from -pi / 4 to -3 pi / 4.
  if (x < 0.0 && y >= 0.0)
    theta = pi - theta;
  else if (x < 0.0 && y < 0.0)
    theta = -pi - theta;
  sortie(0).getValeurs()[0] = r;
  sortie(1).getValeurs()[0] = theta;
  sortie(2).getValeurs()[0] = z;
}

} // namespace nuv
