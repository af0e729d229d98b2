/*
 * Builds the element stiffness and load vector of a scalar diffusion problem on P1 simplexes, and
 * a variant that adds the mass matrix to the stiffness. initialise prepares the rules and basis
 * tables; then, element by element, set_parametres has debutElement handle the geometry and reads
 * the coefficient and source at the integration points, before calcul_a_loc and calcul_b_loc
 * combine them. Work is saved between elements: fields declared fixed can keep their values, the
 * weighted source sums are reused, and a right-hand side alone needs only the measure. The flags
 * luFixes and sommesSourceAJour say which stored values still hold.
 */
#include "solveurs/LaplacienP1.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

const std::string LaplacienP1::nomType = "LaplacienP1";
const std::string EndoNonLocalGradImplicitP1::nomType = "EndoNonLocalGradImplicitP1";

// --- LaplacienP1 -----------------------------------------------------------------

LaplacienP1::LaplacienP1(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// For derived elements, which pass their own name; it prints nothing, so a derived prototype
// announces itself only once.
LaplacienP1::LaplacienP1(Exemplaire e, const std::string& nom) : SolveurLocal(e, nom) {}

LaplacienP1::LaplacienP1(ManagerDeFichier* b) : SolveurLocal(b) {}

LaplacienP1::LaplacienP1() = default;

LaplacienP1::LaplacienP1(int dimension, int nbNoeuds, int nbParametres)
{
  // Qualified because a constructor never dispatches to a derived override; a derived class has to
  // call its own initialise from its own constructor.
  LaplacienP1::initialise(dimension, nbNoeuds, nbParametres);
}

LaplacienP1::~LaplacienP1() = default;

int LaplacienP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nbParametres, nbParametresMinimum(), donneNom());
  // Through the virtual operation: a derived element sizes its own arrays.
  return initialise(dimension, nbNoeuds, nbParametres);
}

int LaplacienP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  if (dimension < 1 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des simplexes de %d sommets attendus\n",
                 donneNom().c_str(), nbNoeuds, dimension, dimension + 1);
  d = dimension;
  n = nbNoeuds;
  simplex = nullptr;
  conditions = nullptr;
  champSource = champCoefficient = nullptr;
  setSymetrique(1);
  setBlockSize(1);
  setTaille(n, n);
  setEntite(0);
  alloue_a_b_loc();
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());

  // Needs n and d from above. The argument 1 gives a degree 2 rule, exact for a P1 source times a
  // basis function.
  setDegreSecondMembre(1);
  regleRaideur = TablesP1::regle(d, 0, donneNom());
  Q = regleRaideur->donneNbPoints();
  const auto nq = static_cast<std::size_t>(n * Q);
  phiRaideur.assign(nq, 0.0);
  TablesP1::valeursBase(n, *regleRaideur, phiRaideur.data());
  gradReference.assign(nq * static_cast<std::size_t>(d), 0.0);
  TablesP1::gradientsReference(d, *regleRaideur, gradReference.data());
  // Same layout as gradReference: derivative k of N_i at point q sits at (i * d + k) * Q + q.
  grad.assign(gradReference.size(), 0.0);
  coefficient.assign(static_cast<std::size_t>(Q), 0.0);
  initialise_a_b_loc();
  return 0;
}

// To be called before set_parametres reads the source: the values are reset to zero for the new
// points, and the stored sums are marked out of date.
void LaplacienP1::setDegreSecondMembre(int k)
{
  regleSource = TablesP1::regle(d, k + 1, donneNom());
  Qs = regleSource->donneNbPoints();
  phiSource.assign(static_cast<std::size_t>(n * Qs), 0.0);
  TablesP1::valeursBase(n, *regleSource, phiSource.data());
  source.assign(static_cast<std::size_t>(Qs), 0.0);
  sommesSource.assign(static_cast<std::size_t>(n), 0.0);
  sommesSourceAJour = false;
}

// Returns false for a boundary-face row, whose fields are then not read, and true for a volume
// element with a checked measure. The gradients are computed only when mesureSeule is off, so in
// that mode grad does not belong to the current element and only the right-hand side can be
// formed.
bool LaplacienP1::debutElement(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!regleRaideur) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  // A right-hand side alone leaves a_loc as it stands: the assembly reads
  // none, or writes back the one it kept of this element.
  if (mesureSeule)
    std::fill_n(b_loc, tailleB(), 0.0);
  else
    initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  // A boundary-face row: another node count, or a last node without
  // coordinates (its first one the largest finite double).
  surFace = element->getNbNoeuds() != n || element->getDimension() != d ||
            element->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max();
  if (surFace) return false;
  if (nbChamps < nbParametresMinimum() || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins %d\n",
                 donneNom().c_str(), nbChamps, nbParametresMinimum());
  // Only the measure enters the right-hand side, so neither the Jacobian nor the gradients are
  // needed here.
  if (mesureSeule && mesureGardee) {
    // Measured and checked at the full assembly, from the same vertices.
    mesure = *mesureGardee;
    return true;
  }
  mesure = std::fabs(element->calculMesure(nullptr));
  if (mesureSeule) {
    // verifieNonDegenere's test on the measure, which it then reports.
    if (!(std::isfinite(mesure) && mesure > 0.0)) TablesP1::verifieNonDegenere(*element, mesure, nullptr, 0, donneNom());
    return true;
  }
  // The inverse Jacobian comes first because the reference gradients are then mapped to the
  // element; the check after them covers both measure and gradients.
  element->calculJacobienInverse();
  TablesP1::gradientsReels(*element, Q, gradReference.data(), grad.data());
  TablesP1::verifieNonDegenere(*element, mesure, grad.data(), static_cast<int>(grad.size()), donneNom());
  return true;
}

int LaplacienP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!debutElement(element, nbChamps, valeurs, tab)) return 0;
  champCoefficient = valeurs[1];
  champSource = valeurs[2];
  const std::string& nom = donneNom();
  // Tells aLire whether a volume element has been read since the last setChampsFixes. When aLire
  // answers no, coefficient or source keeps the values read on an earlier element.
  const bool dejaLus = luFixes;
  if (aLire(1, dejaLus)) {
    TablesP1::verifieScalaire(*champCoefficient, nom, "coefficient");
    TablesP1::valeursAuxPoints(*champCoefficient, *regleRaideur, Q, 1, nom, "coefficient", coefficient.data());
  }
  if (aLire(2, dejaLus)) {
    TablesP1::verifieScalaire(*champSource, nom, "source");
    TablesP1::valeursAuxPoints(*champSource, *regleSource, Qs, 1, nom, "source", source.data());
    // The sums in calcul_b_loc come from these values and would otherwise stay those of the
    // previous element.
    sommesSourceAJour = false;
  }
  // Set only after both reads; a boundary-face row returns earlier and does not count as a first
  // read.
  luFixes = true;
  return 0;
}

// The flags are copied, so the caller's array need not outlive the call; a null pointer or a count
// of at most 0 clears them. Resetting luFixes makes the next volume element count as a first read.
void LaplacienP1::setChampsFixes(const char* f, int nbChamps)
{
  if (f && nbChamps > 0)
    fixes.assign(f, f + nbChamps);
  else
    fixes.clear();
  luFixes = false;
}

namespace {

// The one-point stiffness with D fixed, in the general loop's order of
// operations (the same bits); built in a local array, which the stores of
// the loop cannot alias.
template <int D>
void raideurUnPoint(const double* g, double poidsCoefficient, double mesure, double* A)
{
  constexpr int n = D + 1;
  double r[n * n];
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double gg = 0.0;
      for (int k = 0; k < D; ++k) gg += g[i * D + k] * g[j * D + k];
      // Starting from 0.0 and adding is not idle: it turns a product of -0.0 into +0.0, just as
      // the general loop does.
      double s = 0.0;
      s += poidsCoefficient * gg;
      r[i * n + j] = r[j * n + i] = mesure * s;
    }
  std::copy(r, r + n * n, A);
}

}  // namespace

void LaplacienP1::calculeRaideur(double* A) const
{
  // With Q = 1 the index (i * d + k) * Q + q reduces to i * d + k, the layout raideurUnPoint
  // reads. Weight times coefficient is formed first, matching the left-to-right product of the
  // loop below. Dimension 1 takes that loop.
  if (Q == 1 && d == 3) return raideurUnPoint<3>(grad.data(), regleRaideur->donnePoids(0) * coefficient[0], mesure, A);
  if (Q == 1 && d == 2) return raideurUnPoint<2>(grad.data(), regleRaideur->donnePoids(0) * coefficient[0], mesure, A);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      // On the triangle (0,0), (1,0), (0,1) the gradients are (-1,-1), (1,0), (0,1) and the area
      // is 0.5; a unit coefficient gives the first row 1, -0.5, -0.5. Rows sum to zero because the
      // gradients do.
      double s = 0.0;
      for (int q = 0; q < Q; ++q) {
        double gg = 0.0;
        for (int k = 0; k < d; ++k) gg += grad[(i * d + k) * Q + q] * grad[(j * d + k) * Q + q];
        s += regleRaideur->donnePoids(q) * coefficient[q] * gg;
      }
      A[i * n + j] = A[j * n + i] = mesure * s;
    }
}

void LaplacienP1::calcul_a_loc()
{
  if (surFace) return;
  // Every entry of a_loc is overwritten, so nothing has to be cleared first and a second call
  // gives the same matrix.
  calculeRaideur(a_loc);
}

void LaplacienP1::calcul_b_loc()
{
  if (surFace) return;
  // The sums depend on the source's values only: computed again only when
  // set_parametres has read them again.
  if (!sommesSourceAJour) {
    // Each sum is the integral of N_i times the source per unit measure: a constant source of 1 on
    // a tetrahedron gives 1/4 for each node.
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int q = 0; q < Qs; ++q) s += regleSource->donnePoids(q) * phiSource[i * Qs + q] * source[q];
      sommesSource[i] = s;
    }
    sommesSourceAJour = true;
  }
  // The measure is the only factor that changes between elements sharing a source; with sums of
  // 1/4 and a measure of 0.6, each entry is 0.15.
  for (int i = 0; i < n; ++i) b_loc[i] = mesure * sommesSource[i];
}

double LaplacienP1::auCentre(SimplexChamp* champ, const char* quoi) const
{
  // Read for every element: a P0 set (a constant field's too) is its one
  // value, a P1 set is combined in place with the centroid's weights, in the
  // order valeursAuxPoints combines them.
  TablesP1::verifieScalaire(*champ, donneNom(), quoi);
  int m = 0, c = 0;
  // m receives the number of nodes of the set and c its components per node. A null pointer or no
  // component falls through to the general read below.
  if (const double* valeurs = TablesP1::valeursEnPlace(*champ, n, m, c); valeurs && c >= 1) {
    if (m == 1) return valeurs[0];
    const double* poids = regleRaideur->donnePoint(0);
    double s = 0.0;
    // The stride c picks the first component of each node. On a tetrahedron with weights 1/4,
    // nodal values 1, 2, 3, 6 give 3.
    for (int j = 0; j < m; ++j) s += poids[j] * valeurs[j * c];
    return s;
  }
  double v = 0.0;
  TablesP1::valeursAuxPoints(*champ, *regleRaideur, 1, 1, donneNom(), quoi, &v);
  return v;
}

double LaplacienP1::auNoeud(SimplexChamp* champ, int j) const
{
  return TablesP1::valeurNoeud(*champ, j, 0, donneNom());
}

void LaplacienP1::auxNoeuds(SimplexChamp* champ, double* sortie) const
{
  // valeurNoeud's test once for the n nodes, then its reads.
  const int m = champ->getNbNoeuds();
  // The kind is tested before the static_cast, which checks nothing itself. One-node sets qualify
  // too; a set with more than one node but fewer than n goes to the slow path.
  if (champ->getFabrique() == FabriqueSimplexChamp::Connue && (m == 1 || m >= n) && champ->getNbComposantes() >= 1) {
    const auto& valeurs = static_cast<const SimplexChampDefaut&>(*champ);
    for (int j = 0; j < n; ++j) sortie[j] = valeurs.getValeursNoeud(j)[0];
    return;
  }
  // Node by node, which names the first node it cannot read.
  for (int j = 0; j < n; ++j) sortie[j] = auNoeud(champ, j);
}

// --- EndoNonLocalGradImplicitP1 --------------------------------------------------

EndoNonLocalGradImplicitP1::EndoNonLocalGradImplicitP1(Exemplaire e) : LaplacienP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

EndoNonLocalGradImplicitP1::EndoNonLocalGradImplicitP1(int dimension, int nbNoeuds, int nbParametres)
{
  // The base part was default-constructed, so this call does the whole sizing, base arrays
  // included.
  EndoNonLocalGradImplicitP1::initialise(dimension, nbNoeuds, nbParametres);
}

int EndoNonLocalGradImplicitP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  // Runs first because it sets n, from which masse is sized. lireParametres reaches this override
  // through its virtual call.
  LaplacienP1::initialise(dimension, nbNoeuds, nbParametres);
  masse.assign(static_cast<std::size_t>(n * n), 0.0);
  return 0;
}

// Integrates N_i N_j with the stiffness rule and no coefficient. With a single centroid point on a
// triangle, every basis value is 1/3, so all nine entries equal a ninth of the area and together
// add up to the area.
void EndoNonLocalGradImplicitP1::calculMasse()
{
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < Q; ++q) s += regleRaideur->donnePoids(q) * phiRaideur[i * Q + q] * phiRaideur[j * Q + q];
      masse[i * n + j] = masse[j * n + i] = mesure * s;
    }
}

void EndoNonLocalGradImplicitP1::calcul_a_loc()
{
  if (surFace) return;
  calculMasse();
  // The base version overwrites a_loc, so the mass can only be added after it; added earlier it
  // would be lost. The qualified name keeps the call from coming back to this override.
  LaplacienP1::calcul_a_loc();
  for (int k = 0; k < n * n; ++k) a_loc[k] += masse[k];
}

void enregistreLaplacienP1()
{
  // Built on the first call only and kept until the program ends.
  static LaplacienP1* prototype = new LaplacienP1(exemplaire);
  (void)prototype;
}

void enregistreEndoNonLocalGradImplicitP1()
{
  static EndoNonLocalGradImplicitP1* prototype = new EndoNonLocalGradImplicitP1(exemplaire);
  (void)prototype;
}
