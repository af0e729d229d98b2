/*
 * Computes, entry by entry, metrics that take one value across a nearby surface or layer and
 * return to a background value away from it. In each item prepare checks the number and component
 * counts of the views, and calcule then indexes the arrays without testing again, so prepare must
 * run first. The single-surface items work straight from their normal. The multi-surface ones fill
 * the shared selection, turn its normals into at most three mutually orthogonal directions and add
 * one term per direction to the background. The layer items finish by bounding the Frobenius norm.
 */
#include <petscsys.h>

#include "modeles/particulaire/ItemsMetriques.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nuv {

namespace {

// The views follow the data file: every process meets the same fault.
#define ARRET_PARTAGE(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

double valeurScalaire(const ItemChamp& vue) { return vue.getValeurs()[0]; }

// d: the component count of the first normal (input 0), 1 to 3.
int dimensionNormale(const ItemChamp& normale, const char* nom)
{
  const unsigned d = normale.getNbComposantes();
  if (d < 1 || d > 3)
    ARRET_PARTAGE("Erreur : l'item %s : la normale (champ parametre 0) a %u composantes, il en faut 1, 2 ou 3\n", nom,
                  d);
  return static_cast<int>(d);
}

// Every component of the entry scaled down so that its Frobenius norm is at
// most `borne`.
void borneNorme(ItemChamp& s, double borne)
{
  double* v = s.getValeurs();
  double somme = 0.0;
  for (unsigned k = 0; k < s.getNbComposantes(); ++k) somme += v[k] * v[k];
  const double norme = std::sqrt(somme);
  // One common factor keeps the eigen-directions and the ratios between eigenvalues: diag(3, 4)
  // has norm 5, so a bound of 2.5 halves it to diag(1.5, 2). With a bound of 0 or more, a zero
  // tensor fails the test and nothing is divided by 0.
  if (norme > borne)
    for (unsigned k = 0; k < s.getNbComposantes(); ++k) v[k] *= borne / norme;
}

} // namespace

// ---------------------------------------------------------------------------
// One surface

void ISMetriqueDistance::prepare()
{
  if (nbEntrees() != 7)
    ARRET_PARTAGE("Erreur : l'item %s attend 7 champs parametres, il en a %zu\n", nomClasse, nbEntrees());
  const int d = dimensionNormale(entree(0), nomClasse);
  for (std::size_t k = 1; k < 7; ++k) exigeComposantes(entree(k), 1, "parametre", k);
  // calcule writes d * d values through a raw pointer, so this check is what keeps it inside the
  // view.
  exigeComposantes(sortie(0), static_cast<unsigned>(d * d), "solution", 0);
}

// The blend weight t is 0 up to distance a and 1 from b on. For a unit normal the eigenvalue
// across the surface is (1 - t)/h_n + t/h_far, and along it (1 - t)/h_t + t/h_far.
void ISMetriqueDistance::calcule()
{
  const ItemChamp& normale = entree(0);
  const int d = static_cast<int>(normale.getNbComposantes());
  const double* n = normale.getValeurs();
  const double hn = valeurScalaire(entree(1)), ht = valeurScalaire(entree(2));
  const double delta = std::fabs(valeurScalaire(entree(3)));
  const double a = std::fabs(valeurScalaire(entree(4))), b = std::fabs(valeurScalaire(entree(5)));
  const double hLoin = valeurScalaire(entree(6));
  // The division is reached only when a < delta < b, so equal bounds give a plain step instead of
  // 0/0. With a = 1, b = 3 and delta = 1.5, t is 0.25.
  const double t = a < delta && delta < b ? (delta - a) / (b - a) : delta >= b ? 1.0 : 0.0;
  double* m = sortie(0).getValeurs();
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      double v = 0.0;
      // Each part is skipped when its weight is 0: a zero size there would otherwise give 0 times
      // infinity, a NaN, in an entry that doesn't use that size.
      if (t < 1.0) {
        v = (1.0 - t) * (1.0 / hn - 1.0 / ht) * n[i] * n[j];
        if (i == j) v += (1.0 - t) / ht;
      }
      if (t > 0.0 && i == j) v += t / hLoin;
      m[i * d + j] = v;
    }
}

// ---------------------------------------------------------------------------
// One layer

ISMetriqueMD_S::ISMetriqueMD_S(ManagerDeFichier* bloc) { isotrope = lireEntier(*bloc, "Isotrope", 0); }

void ISMetriqueMD_S::prepare()
{
  if (nbEntrees() != 6)
    ARRET_PARTAGE("Erreur : l'item %s attend 6 champs parametres, il en a %zu\n", nomClasse, nbEntrees());
  const int d = dimensionNormale(entree(0), nomClasse);
  for (std::size_t k = 1; k < 6; ++k) exigeComposantes(entree(k), 1, "parametre", k);
  exigeComposantes(sortie(0), static_cast<unsigned>(d * d), "solution", 0);
}

void ISMetriqueMD_S::calcule()
{
  const ItemChamp& normale = entree(0);
  const int d = static_cast<int>(normale.getNbComposantes());
  const double* n = normale.getValeurs();
  // The cell count is cut to a whole number: 4.7 counts as 4.
  const double cellules = std::trunc(valeurScalaire(entree(1)));
  const double m0 = valeurScalaire(entree(2)), borne = valeurScalaire(entree(3)), epaisseur = valeurScalaire(entree(4));
  const double g = cellules / epaisseur - m0;
  // The layer is centred on the surface, half its thickness on each side, and a distance of
  // exactly L/2 is already outside. With 4 cells, L = 0.5 and m0 = 2, g is 6, so adding g n n^T to
  // the background gives 8 = 4/0.5 along a unit normal.
  const double gamma = std::fabs(valeurScalaire(entree(5))) < epaisseur / 2.0 ? g : 0.0;
  ItemChamp& s = sortie(0);
  double* m = s.getValeurs();
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      double v;
      if (isotrope == 0) {
        v = gamma * n[i] * n[j] + (i == j ? m0 : 0.0);
        // Components below a thousandth of the background become exact zeros. This must come
        // before the norm bound, which rescales v but not m0.
        if (std::fabs(v / m0) < 0.001) v = 0.0;
      } else {
        v = i == j ? gamma + m0 : 0.0;
      }
      m[i * d + j] = v;
    }
  borneNorme(s, borne);
}

// ---------------------------------------------------------------------------
// Several surfaces

ItemMetriqueSurfaces::ItemMetriqueSurfaces(ManagerDeFichier* bloc)
{
  // Zero switches each option off and any other value switches it on. The last two keys also
  // change how many inputs prepare expects.
  isotrope = lireEntier(*bloc, "Isotrope", 0);
  avecCondition = lireEntier(*bloc, "ChampCondition", 0);
  avecIndicateurs = lireEntier(*bloc, "ChampsFlags", 0);
}

// For K = 2 with both options the inputs are normals 0-1, scalars 2-5, distances 6-7, indicators
// 8-9 and condition 10. The accessors and both calcule methods rely on this order.
void ItemMetriqueSurfaces::prepare()
{
  // K normals, 4 scalars, K distances, K indicators with "ChampsFlags" and a
  // condition with "ChampCondition".
  const std::size_t n = nbEntrees();
  const std::size_t parSurface = avecIndicateurs != 0 ? 3 : 2;
  const std::size_t fixes = avecCondition != 0 ? 5 : 4;
  // The guard keeps the unsigned subtraction from wrapping. The division rounds down, so the next
  // test multiplies back: with both options 11 inputs give K = 2, while 12 also give 2 but fail
  // because 3 * 2 + 5 is 11.
  const std::size_t k = n > fixes ? (n - fixes) / parSurface : 0;
  if (k < 1 || n != parSurface * k + fixes)
    ARRET_PARTAGE("Erreur : l'item %s attend %zuK + %zu champs parametres pour K >= 1 surfaces, il en a %zu\n",
                  donneNomClasse().c_str(), parSurface, fixes, n);
  nbSurfaces = static_cast<int>(k);
  dimension = dimensionNormale(entree(0), donneNomClasse().c_str());
  for (std::size_t j = 0; j < k; ++j) exigeComposantes(entree(j), static_cast<unsigned>(dimension), "parametre", j);
  for (std::size_t j = k; j < n; ++j) exigeComposantes(entree(j), 1, "parametre", j);
  exigeComposantes(sortie(0), static_cast<unsigned>(dimension * dimension), "solution", 0);
  // An entry selects each surface at most once, so push_back stays within this capacity and
  // calcule doesn't allocate for it.
  selection.reserve(k);
}

const double* ItemMetriqueSurfaces::normale(int j) const { return entree(static_cast<std::size_t>(j)).getValeurs(); }

double ItemMetriqueSurfaces::distance(int j) const
{
  return valeurScalaire(entree(static_cast<std::size_t>(nbSurfaces + 4 + j)));
}

// The selection is rebuilt from empty for each entry. The tests are written as negated comparisons
// so that a NaN condition, distance or normal is rejected too.
void ItemMetriqueSurfaces::selectionne(double portee, bool normaleNonNulle, bool trie)
{
  selection.clear();
  const double condition = avecCondition != 0 ? valeurScalaire(entree(nbEntrees() - 1)) : 1.0;
  if (!(condition > 0.0)) return;
  const int k = nbSurfaces, d = dimension;
  for (int j = 0; j < k; ++j) {
    if (avecIndicateurs != 0 && valeurScalaire(entree(static_cast<std::size_t>(2 * k + 4 + j))) != 1.0) continue;
    if (!(std::fabs(distance(j)) < portee)) continue;
    if (normaleNonNulle) {
      const double* n = normale(j);
      double carre = 0.0;
      for (int i = 0; i < d; ++i) carre += n[i] * n[i];
      if (!(carre > 0.001)) continue;
    }
    selection.push_back(j);
  }
  if (!trie) return;
  // Exchanges in this order: it decides the order of equal distances.
  const std::size_t ks = selection.size();
  // Distances 2, 2, 1 of surfaces A, B, C end as C, B, A, where a stable sort would give C, A, B.
  // The order matters because construitDirections starts from the first surface and merges the
  // others in turn.
  for (std::size_t r = 0; r + 1 < ks; ++r)
    for (std::size_t q = r; q < ks; ++q)
      if (std::fabs(distance(selection[q])) < std::fabs(distance(selection[r]))) std::swap(selection[q], selection[r]);
}

namespace {

double produitScalaire(const double* a, const double* b, int d)
{
  double s = 0.0;
  for (int i = 0; i < d; ++i) s += a[i] * b[i];
  return s;
}

void produitVectoriel(const double* a, const double* b, double* c)
{
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

// The selection must not be empty, since its first normal is read at once. The directions are
// orthogonal but not normalised; callers divide by sigma instead.
int ItemMetriqueSurfaces::construitDirections(double (*u)[3], double* sigma) const
{
  const int d = dimension;
  const int ks = static_cast<int>(selection.size());
  for (int m = 0; m < 3; ++m) u[m][0] = u[m][1] = u[m][2] = 0.0;
  for (int i = 0; i < d; ++i) u[0][i] = normale(selection[0])[i];
  sigma[0] = produitScalaire(u[0], u[0], d);
  int k = 1, l = 1;
  // Normals are merged into the first direction until one differs enough to open a second. In 1D
  // the loop doesn't run and the first normal stands alone.
  while (k < 2 && l < ks && k < d) {
    const double* w = normale(selection[l]);
    const double sigmaW = produitScalaire(w, w, d);
    // The norm of u1 x w (in 2D, of its only component).
    double s = 0.0;
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < i; ++j) {
        const double c = u[0][i] * w[j] - u[0][j] * w[i];
        s += c * c;
      }
    s = std::sqrt(s);
    const double p = produitScalaire(u[0], w, d);
    // For unit vectors s is the sine of the angle between them, so 0.34 means about 20 degrees.
    if (s > 0.34 * sigma[0] * sigmaW) {
      // A Gram-Schmidt step without division; the reversed sign vanishes in u u^T. With u1 = (1,
      // 0) and w = (0.6, 0.8), p is 0.6 and the result (0, -0.8) has squared length 0.64.
      for (int i = 0; i < d; ++i) u[1][i] = p * u[0][i] - sigma[0] * w[i];
      sigma[1] = produitScalaire(u[1], u[1], d);
      k = 2;
    } else {
      // Nearly parallel normals make one direction along their sum, or
      // their difference when they point against each other.
      for (int i = 0; i < d; ++i) u[0][i] += p > 0.0 ? w[i] : -w[i];
      sigma[0] = produitScalaire(u[0], u[0], d);
    }
    ++l;
  }
  // Runs only in 3D, and l carries on so that normals already used aren't read again. Those close
  // to the plane of the first two directions are skipped, not merged.
  while (k < 3 && l < ks && k < d) {
    double w[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < d; ++i) w[i] = normale(selection[l])[i];
    const double sigmaW = produitScalaire(w, w, 3);
    double c[3];
    produitVectoriel(u[0], u[1], c);
    if (std::fabs(produitScalaire(c, w, 3)) > 0.34 * sigma[0] * sigma[1] * sigmaW) {
      // The cross product is stored rather than w, which keeps the third direction orthogonal to
      // the other two.
      for (int i = 0; i < 3; ++i) u[2][i] = c[i];
      sigma[2] = produitScalaire(c, c, 3);
      k = 3;
    }
    ++l;
  }
  return k;
}

ISMetriqueMultiDistances::ISMetriqueMultiDistances(Exemplaire e) : ItemMetriqueSurfaces(e, nomClasse)
{
  imprimeNomItem(nomClasse);
}

const std::string& ISMetriqueMultiDistances::donneNomClasse() const
{
  // Static because the returned reference must outlive the call.
  static const std::string nom(nomClasse);
  return nom;
}

void ISMetriqueMultiDistances::calcule()
{
  const int k = nbSurfaces, d = dimension;
  const double hn = valeurScalaire(entree(static_cast<std::size_t>(k)));
  const double dMin = valeurScalaire(entree(static_cast<std::size_t>(k + 1)));
  const double dMax = valeurScalaire(entree(static_cast<std::size_t>(k + 2)));
  const double hLoin = valeurScalaire(entree(static_cast<std::size_t>(k + 3)));
  const double f = 1.0 / hn - 1.0 / hLoin;
  // Sorted nearest first, and without a test on the normal's length, so a null normal can reach
  // the sum below.
  selectionne(dMax, false, true);
  double* m = sortie(0).getValeurs();
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) m[i * d + j] = i == j ? 1.0 / hLoin : 0.0;
  // The background written above is then the result; construitDirections also needs a non-empty
  // selection.
  if (selection.empty()) return;
  if (isotrope != 0) {
    for (int i = 0; i < d; ++i) m[i * d + i] = f + 1.0 / hLoin;
    return;
  }
  // One selected surface gives one direction, its normal.
  double u[3][3], sigma[3];
  const int nbDirections = construitDirections(u, sigma);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      double v = i == j ? 1.0 / hLoin : 0.0;
      for (int q = 0; q < nbDirections; ++q) {
        const double dist = std::fabs(distance(selection[static_cast<std::size_t>(q)]));
        // Selected distances are below dMax, so the divisor is positive whenever dist exceeds
        // dMin. With h_n = 0.1, h_far = 1, dMin = 1, dMax = 3 and dist = 2, beta is 0.5 and the
        // eigenvalue is 1 + 0.5 * 9 = 5.5.
        const double beta = dist > dMin ? (dist - dMin) / (dMax - dMin) : 0.0;
        double terme = (1.0 - beta) * f * u[q][i] * u[q][j];
        // Dividing by the squared length makes u u^T a projector; a nearly null direction keeps
        // its tiny term instead of being blown up.
        if (sigma[q] > 0.001) terme /= sigma[q];
        v += terme;
      }
      m[i * d + j] = std::fabs(v) * hLoin < 0.001 ? 0.0 : v;
    }
}

ISMetriqueMultiMD_S::ISMetriqueMultiMD_S(Exemplaire e) : ItemMetriqueSurfaces(e, nomClasse)
{
  imprimeNomItem(nomClasse);
}

const std::string& ISMetriqueMultiMD_S::donneNomClasse() const
{
  static const std::string nom(nomClasse);
  return nom;
}

void ISMetriqueMultiMD_S::calcule()
{
  const int k = nbSurfaces, d = dimension;
  const double cellules = std::trunc(valeurScalaire(entree(static_cast<std::size_t>(k))));
  const double m0 = valeurScalaire(entree(static_cast<std::size_t>(k + 1)));
  const double borne = valeurScalaire(entree(static_cast<std::size_t>(k + 2)));
  const double epaisseur = valeurScalaire(entree(static_cast<std::size_t>(k + 3)));
  const double g = cellules / epaisseur - m0;
  // No sorting here: distances only decide which surfaces count and don't weight the terms, so
  // normals combine in input order.
  selectionne(epaisseur / 2.0, true, false);
  ItemChamp& s = sortie(0);
  double* m = s.getValeurs();
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) m[i * d + j] = i == j ? m0 : 0.0;
  if (!selection.empty() && isotrope != 0) {
    for (int i = 0; i < d; ++i) m[i * d + i] = g + m0;
  } else if (!selection.empty()) {
    double u[3][3], sigma[3];
    const int nbDirections = construitDirections(u, sigma);
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) {
        double v = i == j ? m0 : 0.0;
        for (int q = 0; q < nbDirections; ++q) {
          double terme = g * u[q][i] * u[q][j];
          if (sigma[q] > 0.001) terme /= sigma[q];
          v += terme;
        }
        m[i * d + j] = std::fabs(v / m0) < 0.001 ? 0.0 : v;
      }
  }
  // Applied on every path, so the plain background is bounded as well.
  borneNorme(s, borne);
}

void enregistreItemsTaillesEtDistances()
{
  enregistreItem<ISTailleDeMailleSelonDistance>();
  enregistreItem<ISTDMCourbure>();
  enregistreItem<ISTailleDeMailleParametre>();
  enregistreItem<ISMetriqueDistance>();
  enregistreItem<ISMetriqueMultiDistances>();
}

void enregistreItemsMetriquesCouches()
{
  enregistreItem<ISMetriqueMD_S>();
  enregistreItem<ISMetriqueMultiMD_S>();
}

} // namespace nuv
