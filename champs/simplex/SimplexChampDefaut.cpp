/*
 * Gives the value-set families their storage and a default answer for the operations they leave
 * out. A family's constructor calls initialise, which derives the node count, allocates the array
 * and records the shape that getValeursNoeud and the storage queries rely on. Prototypes skip that
 * step and keep zero counts and no array. A default body prints the message and returns a neutral
 * value without stopping the job, so callers have to test for null. Two small helpers serve the
 * families' kind words and reads.
 */
#include "champs/simplex/SimplexChampDefaut.h"

#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>

void messageNonImplemente() { std::printf("Cette fonction de SimplexChamp n'est pas implemente\n"); }

SimplexChampDefaut::SimplexChampDefaut(const SimplexChampDefaut& prototype, CopiePrototype c)
    : SimplexChamp(prototype, c), nbComposantes(prototype.nbComposantes), nbSommets(prototype.nbSommets),
      degre(prototype.degre), nbNoeuds(prototype.nbNoeuds)
{
  // A prototype made by the registering constructor has no array, so its copy stays empty too.
  if (!prototype.valeurs) return;
  const std::size_t n = static_cast<std::size_t>(nbComposantes) * nbNoeuds;
  valeurs.reset(new double[n]);
  std::copy(prototype.valeurs.get(), prototype.valeurs.get() + n, valeurs.get());
}

// The arguments are degree, components, vertices, in that order. A second call would free the
// array and invalidate pointers obtained from getValeursNoeud.
void SimplexChampDefaut::initialise(int k, int n, int m)
{
  // C(k + m - 1, m - 1) as a product over a factorial; exact in int for the
  // degrees (<= 2) and vertex counts (<= 5) in use.
  int p = 1;
  // Degree 2 on 4 vertices multiplies 3 x 4 x 5 = 60, and 60 / 3! gives 10 nodes. With degree 0
  // both products are equal, which gives one node for whatever m; with m = 1 neither loop runs.
  for (int i = k + 1; i <= k + m - 1; ++i) p *= i;
  int q = 1;
  for (int i = 1; i <= m - 1; ++i) q *= i;
  // Dividing once at the end leaves no remainder, since a product of m - 1 consecutive integers is
  // a multiple of (m - 1)!.
  nbNoeuds = p / q;
  // The entries are indeterminate until the family or the caller writes them, so they must not be
  // read before that.
  valeurs.reset(new double[static_cast<std::size_t>(n) * nbNoeuds]);
  nbComposantes = n;
  nbSommets = m;
  degre = k;
}

std::unique_ptr<char[]> SimplexChampDefaut::texteGenre(const char* mot)
{
  const std::size_t l = std::strlen(mot);
  std::unique_ptr<char[]> texte(new char[l + 1]);
  // The extra byte carries the terminating zero.
  std::memcpy(texte.get(), mot, l + 1);
  return texte;
}

void SimplexChampDefaut::verifieLecture(const std::istream& flux, const char* famille, int n, int m)
{
  // One test after a group of reads is enough: once an extraction fails the stream stays failed
  // and later ones do nothing. Reaching the end of the input right after the last number does not
  // count as a failure.
  if (flux.fail()) ErreurFatale("Erreur : lecture des valeurs de %s<%d,%d> impossible\n", famille, n, m);
}

int SimplexChampDefaut::getDegre() const
{
  messageNonImplemente();
  return 0;
}

// Gives 0 even when nbNoeuds is set; donneNbNoeudsStockes reads the fields directly and does not
// depend on a family's override.
int SimplexChampDefaut::getNbNoeuds() const
{
  messageNonImplemente();
  return 0;
}

int SimplexChampDefaut::getNbComposantes() const
{
  messageNonImplemente();
  return 0;
}

std::unique_ptr<char[]> SimplexChampDefaut::getGenre() const
{
  messageNonImplemente();
  return nullptr;
}

// The destination is neither written nor returned, so the result must be tested before it is used
// in place of the destination.
double* SimplexChampDefaut::copieValeurs(double*) const
{
  messageNonImplemente();
  return nullptr;
}

double* SimplexChampDefaut::copieValeursPlusUn(double*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::versP1(int, int) const
{
  messageNonImplemente();
  return nullptr;
}

// As in the other defaults that take a result set, the one passed is neither filled nor deleted.
// The caller has to keep its own pointer, because overwriting it with the null return would lose
// the set.
SimplexChampDefaut* SimplexChampDefaut::derivee(Simplex*, int, SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::gradient(Simplex*, SimplexChampDefaut*, SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::divergence(Simplex*, SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::operation(Simplex*, const char*) const
{
  messageNonImplemente();
  return nullptr;
}

const int* SimplexChampDefaut::getNbNoeudsParDimension() const
{
  messageNonImplemente();
  return nullptr;
}

const double* SimplexChampDefaut::getCoordonneesNoeuds() const
{
  messageNonImplemente();
  return nullptr;
}

double SimplexChampDefaut::fonctionBase(int, const double*) const
{
  messageNonImplemente();
  return 0.0;
}

double SimplexChampDefaut::deriveeFonctionBase(int, const double*, int) const
{
  messageNonImplemente();
  return 0.0;
}

double* SimplexChampDefaut::combinaison(const double*, double*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::produitMatriceVecteur(const SimplexChampDefaut*, SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::trace(SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::secondInvariant(SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

// A separate overload from the determinant without argument, whose default stays in SimplexChamp.
SimplexChampDefaut* SimplexChampDefaut::determinant(SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::transpose(SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::produitMatriciel(const SimplexChampDefaut*, SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::produitMatricielBis(const SimplexChampDefaut*, SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}

void SimplexChampDefaut::afficher(std::ostream&) const { messageNonImplemente(); }

// Nothing is taken from the stream, so the next read starts at the same place.
void SimplexChampDefaut::lire(std::istream&) { messageNonImplemente(); }

// This and the three methods after it are not declared in SimplexChamp, so they are reached
// through a SimplexChampDefaut pointer.
SimplexChampDefaut* SimplexChampDefaut::epsilonInconnue(Simplex*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::creeGradientInconnue(Simplex*) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::deriveeInconnue(Simplex*, int) const
{
  messageNonImplemente();
  return nullptr;
}

SimplexChampDefaut* SimplexChampDefaut::gradientInconnue(Simplex*, SimplexChampDefaut*) const
{
  messageNonImplemente();
  return nullptr;
}
