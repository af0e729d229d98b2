/*
 * Multiplies pairs of simplex value sets, vertex by vertex or as a matrix over vertices, and
 * integrates these products by quadrature. Registered prototypes are asked in turn whether they
 * accept a pair, and the first match returns a new object holding its own quadrature rule. The
 * shared integre loop evaluates both sets at each point and hands the point values to the product
 * methods. The enregistre functions must therefore run before an operation is requested, or the
 * lookup finds no prototype.
 */
#include "champs/simplex/OperationsSimplexChamp.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// A function-local static is built on first use, so a prototype can register itself whatever the
// initialisation order of other globals.
TableauPrototypes<OperationsSimplexChamp>& registreOperationsSimplexChamp()
{
  static TableauPrototypes<OperationsSimplexChamp> tableau(10);
  return tableau;
}

namespace {

std::vector<const OperationsSimplexChamp*>& copiesOperations()
{
  static std::vector<const OperationsSimplexChamp*> copies;
  return copies;
}

} // namespace

const std::vector<const OperationsSimplexChamp*>& copiesPrototypesOperationsSimplexChamp()
{
  return copiesOperations();
}

// The copy goes to its own list and not to the registry, so the creation lookup never asks it. The
// list stores a bare pointer, so the object must outlive its use.
OperationsSimplexChamp::OperationsSimplexChamp(const OperationsSimplexChamp&, CopiePrototype)
{
  copiesOperations().push_back(this);
}

OperationsSimplexChamp::OperationsSimplexChamp(Exemplaire)
{
  TableauPrototypes<OperationsSimplexChamp>& tableau = registreOperationsSimplexChamp();
  tableau.ajoute(this);
  if (modeVerbeux) std::printf("OperationsSimplexChamp :%d\n", tableau.nombre());
}

OperationsSimplexChamp::~OperationsSimplexChamp() = default;

// The first prototype that accepts wins, so registration order matters if two accept the same
// pair. The caller owns the object; null means that none accepted.
OperationsSimplexChamp* creeOperationsSimplexChamp(int genre, const PaireSimplexChamp& paire)
{
  for (OperationsSimplexChamp* prototype : registreOperationsSimplexChamp())
    if (OperationsSimplexChamp* o = prototype->creeSiCle(genre, paire)) return o;
  return nullptr;
}

namespace {

bool paireComplete(const PaireSimplexChamp& paire)
{
  if (paire.premier != nullptr && paire.second != nullptr) return true;
  messageNonImplemente();
  return false;
}

// Kind 1 and 10 x degree of the first set + degree of the second.
bool accepte(int genre, const PaireSimplexChamp& paire, int cle)
{
  // Degrees 1 and 1 give 11, degrees 1 and 0 give 10. The null tests come first because the
  // degrees are read through the pointers.
  return genre == 1 && paire.premier != nullptr && paire.second != nullptr &&
         10 * paire.premier->getDegre() + paire.second->getDegre() == cle;
}

}  // namespace

// Both sets must be non-null, which callers check with paireComplete. The output holds m rows of n
// values, and false means that no complete product was written.
bool OperationsSimplexChamp::produitParNoeud(const PaireSimplexChamp& paire, double* sortie)
{
  const SimplexChampDefaut* u = paire.premier;
  const SimplexChampDefaut* v = paire.second;
  const int n = std::max(u->getNbComposantes(), v->getNbComposantes());
  const int m = std::max(u->getNbNoeuds(), v->getNbNoeuds());
  if (m == 1) {
    // Two element-constant sets (point values): no vertex set has one
    // vertex, so the product is taken on the values themselves.
    const int nu = u->getNbComposantes(), nv = v->getNbComposantes();
    // A single component is spread over all n, but a count strictly between 1 and n is refused.
    // With u = 2 and v = (1,4,5) the product is (2,8,10); 2 components against 3 stop here.
    if ((nu > 1 && nu < n) || (nv > 1 && nv < n)) {
      messageNonImplemente();
      return false;
    }
    for (int j = 0; j < n; ++j)
      sortie[j] = u->getValeursNoeud(0)[nu == 1 ? 0 : j] * v->getValeursNoeud(0)[nv == 1 ? 0 : j];
    return true;
  }
  // Both sets are brought to the same n components on m vertices, so one index pair addresses
  // both. The temporaries are freed on return.
  std::unique_ptr<SimplexChampDefaut> U(u->versP1(n, m)), V(v->versP1(n, m));
  if (U == nullptr || V == nullptr) return false;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) sortie[i * n + j] = U->getValeursNoeud(i)[j] * V->getValeursNoeud(i)[j];
  return true;
}

// Sums accumulate locally and are copied only at the end, so a failure returns 0.0 and leaves the
// output as it was. The return value alone cannot tell a failure from a zero integral. nbSortie
// must be at least 1, since the first entry is read back.
double OperationsSimplexChamp::integre(const PaireSimplexChamp& paire, Simplex* simplex, double* sortie,
                                       int nbSortie, bool nodal) const
{
  if (regle == nullptr || simplex == nullptr || !paireComplete(paire)) {
    if (regle == nullptr || simplex == nullptr) messageNonImplemente();
    return 0.0;
  }
  const double mesure = simplex->calculMesure(nullptr);
  std::vector<double> somme(nbSortie, 0.0), travail;
  for (int q = 0; q < regle->donneNbPoints(); ++q) {
    std::unique_ptr<SimplexChampDefaut> u(paire.premier->valeurAuPoint(simplex, regle->donnePoint(q)));
    std::unique_ptr<SimplexChampDefaut> v(paire.second->valeurAuPoint(simplex, regle->donnePoint(q)));
    if (u == nullptr || v == nullptr) return 0.0;
    const PaireSimplexChamp point{u.get(), v.get()};
    // The size comes from the point values, not from the original pair, and may differ from
    // nbSortie. The accumulation stops at the smaller of the two, and the remaining output entries
    // are 0.
    const int taille = nodal ? tailleNodal(point) : std::max(u->getNbComposantes(), v->getNbComposantes());
    if (taille < 0) {
      messageNonImplemente();
      return 0.0;
    }
    // Resizes the work array and clears what the previous point left in it.
    travail.assign(taille, 0.0);
    if (nodal) {
      produitNodal(point, travail.data());
    } else if (!produitParNoeud(point, travail.data())) {
      return 0.0;
    }
    // Rule weights are thus fractions of the simplex measure: weight 0.25 on a simplex of measure
    // 2 counts for 0.5.
    const double facteur = regle->donnePoids(q) * mesure;
    for (int e = 0; e < nbSortie && e < taille; ++e) somme[e] += travail[e] * facteur;
  }
  std::copy(somme.begin(), somme.end(), sortie);
  return sortie[0];
}

// The default constructor sets the rule, and it is the one creeSiCle calls; integre refuses to
// work without a rule.
OperationsSimplexChampP1P1::OperationsSimplexChampP1P1() { regle.reset(new nuv::IntegSimplex3DP2()); }

double OperationsSimplexChampP1P1::produit(const PaireSimplexChamp& paire, double* sortie) const
{
  return paireComplete(paire) && produitParNoeud(paire, sortie) ? sortie[0] : 0.0;
}

// The product is a square matrix of side n * m, so 2 components on 3 vertices need 36 values. A
// negative size signals a pair that does not fit, and callers must test it before allocating.
int OperationsSimplexChampP1P1::tailleNodal(const PaireSimplexChamp& paire) const
{
  const int n = paire.premier->getNbComposantes(), m = paire.premier->getNbNoeuds();
  if (paire.second->getNbComposantes() != n || paire.second->getNbNoeuds() < m) return -1;
  return n * m * n * m;
}

double OperationsSimplexChampP1P1::produitNodal(const PaireSimplexChamp& paire, double* sortie) const
{
  if (!paireComplete(paire)) return 0.0;
  const int taille = tailleNodal(paire);
  if (taille < 0) {
    messageNonImplemente();
    return 0.0;
  }
  const int n = paire.premier->getNbComposantes(), m = paire.premier->getNbNoeuds();
  const int ligne = n * m;
  // Only entries coupling a component with itself are written below, so the others need this zero.
  std::fill(sortie, sortie + taille, 0.0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      const double p = paire.premier->getValeursNoeud(i)[0] * paire.second->getValeursNoeud(j)[0];
      // Rows and columns are numbered vertex first, then component. With n = 2 and m = 3, i = 1, j
      // = 2, k = 1 gives row 3, column 5, index 3 * 6 + 5 = 23.
      for (int k = 0; k < n; ++k) sortie[(n * i + k) * ligne + n * j + k] = p;
    }
  return sortie[0];
}

double OperationsSimplexChampP1P1::integreProduit(int, const PaireSimplexChamp& paire, Simplex* simplex,
                                                  double* sortie) const
{
  // Checked here as well as in integre, because the output size is read from the first set before
  // that call.
  if (!paireComplete(paire)) return 0.0;
  return integre(paire, simplex, sortie, paire.premier->getNbComposantes() * paire.premier->getNbNoeuds(), false);
}

double OperationsSimplexChampP1P1::integreProduitNodal(int, const PaireSimplexChamp& paire, Simplex* simplex,
                                                       double* sortie) const
{
  if (!paireComplete(paire)) return 0.0;
  const int n = paire.premier->getNbComposantes() * paire.premier->getNbNoeuds();
  return integre(paire, simplex, sortie, n * n, true);
}

OperationsSimplexChamp* OperationsSimplexChampP1P1::creeSiCle(int genre, const PaireSimplexChamp& paire) const
{
  return accepte(genre, paire, cle) ? new OperationsSimplexChampP1P1() : nullptr;
}

OperationsSimplexChampP1P0::OperationsSimplexChampP1P0() { regle.reset(new nuv::IntegSimplex3DP1()); }

double OperationsSimplexChampP1P0::produit(const PaireSimplexChamp& paire, double* sortie) const
{
  return paireComplete(paire) && produitParNoeud(paire, sortie) ? sortie[0] : 0.0;
}

int OperationsSimplexChampP1P0::tailleNodal(const PaireSimplexChamp& paire) const
{
  return paire.premier->getNbNoeuds() * paire.premier->getNbComposantes() * paire.second->getNbComposantes();
}

// Each value of the first set multiplies the whole block of the second, which is read at node 0
// only. With a = 1 and b = 3, vertex 2 and k = 1 land at (2 * 1 + 0) * 3 + 1 = 7.
double OperationsSimplexChampP1P0::produitNodal(const PaireSimplexChamp& paire, double* sortie) const
{
  if (!paireComplete(paire)) return 0.0;
  const int p = paire.premier->getNbNoeuds(), a = paire.premier->getNbComposantes();
  const int b = paire.second->getNbComposantes();
  const double* v = paire.second->getValeursNoeud(0);
  for (int j = 0; j < p; ++j)
    for (int i = 0; i < a; ++i)
      for (int k = 0; k < b; ++k) sortie[(j * a + i) * b + k] = paire.premier->getValeursNoeud(j)[i] * v[k];
  return sortie[0];
}

double OperationsSimplexChampP1P0::integreProduit(int, const PaireSimplexChamp& paire, Simplex* simplex,
                                                  double* sortie) const
{
  if (!paireComplete(paire)) return 0.0;
  return integre(paire, simplex, sortie, paire.premier->getNbComposantes() * paire.premier->getNbNoeuds(), false);
}

double OperationsSimplexChampP1P0::integreProduitNodal(int, const PaireSimplexChamp& paire, Simplex* simplex,
                                                       double* sortie) const
{
  if (!paireComplete(paire)) return 0.0;
  const int n = paire.premier->getNbComposantes() * paire.premier->getNbNoeuds();
  return integre(paire, simplex, sortie, n * n, true);
}

OperationsSimplexChamp* OperationsSimplexChampP1P0::creeSiCle(int genre, const PaireSimplexChamp& paire) const
{
  return accepte(genre, paire, cle) ? new OperationsSimplexChampP1P0() : nullptr;
}

// Local statics make repeated calls harmless: only the first registers. They live until the
// program ends, which keeps the stored pointers valid, and the prototype comes first because the
// copy is built from it.
void enregistreOperationsSimplexChampP1P1()
{
  static OperationsSimplexChampP1P1 prototype{Exemplaire{}};
  static OperationsSimplexChampP1P1 copie{prototype, CopiePrototype{}};
}

void enregistreOperationsSimplexChampP1P0()
{
  static OperationsSimplexChampP1P0 prototype{Exemplaire{}};
  static OperationsSimplexChampP1P0 copie{prototype, CopiePrototype{}};
}
