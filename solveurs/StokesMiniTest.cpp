/*
 * Builds the local matrix and load blocks of a Stokes element on triangles and tetrahedra, with
 * linear velocity and pressure plus one vector bubble. Configuration fixes the dimensions, marks
 * and allocates the blocks, then tabulates the shape functions at the quadrature points. For an
 * element, set_parametres stores the fields and clears elementPrepare; the first of calcul_a_loc
 * or calcul_b_loc then computes the measure, gradients and viscosities that the block methods
 * read. Those methods must not run before this preparation. Virtual steps and shared evaluation
 * helpers let derived solvers replace a block or a rule.
 */
#include "solveurs/StokesMiniTest.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string StokesMiniTest::nomType = "StokesMiniTest";

namespace {

// Barycentric coordinates of the vertices of a triangle or a tetrahedron.
const double sommetsBarycentriques[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

}  // namespace

StokesMiniTest::StokesMiniTest(Exemplaire e) : Solveur2ChampsMixte(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMiniTest::StokesMiniTest(Exemplaire e, const std::string& nom) : Solveur2ChampsMixte(e, nom) {}

StokesMiniTest::StokesMiniTest(int dimension, int nbSommets, int m, int g)
{
  // While this constructor runs, virtual calls resolve to this class's versions, so the blocks
  // marked and the rules built are those of the plain element. A derived class has to run its own
  // initialise from its own constructor.
  initialise(dimension, nbSommets, m, g);
}

StokesMiniTest::~StokesMiniTest() = default;

const std::string& StokesMiniTest::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniTest::CloneMDF(ManagerDeFichier* b)
{
  // The new object is not configured yet: d stays 0 until initialise runs, and set_parametres
  // stops the job when d is 0.
  return new StokesMiniTest(b);
}

SolveurLocal* StokesMiniTest::Clone()
{
  return new StokesMiniTest();
}

int StokesMiniTest::lireChampsEtViscositeBulle(ManagerDeFichier* b)
{
  if (!b || !b->existeCle("NbChampParametre"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  int m = 0;
  b->lireCleFormatee(m, std::string("NbChampParametre"));
  TablesP1::verifieNbChampsParametresMax(m);
  // Cleared first so that a missing key means the viscosity itself, even if an earlier read had
  // set 1.
  viscositeBulleChamp = 0;
  if (b->existeCle("LaViscositeBulle")) b->lireCleFormatee(viscositeBulleChamp, std::string("LaViscositeBulle"));
  // Set before nbChampsLus, which depends on it in the friction variant.
  nbParametres = m;
  TablesP1::verifieNbChampsParametres(m, nbChampsLus());
  return m;
}

int StokesMiniTest::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  // The load rule has degree g + 1 here.
  int g = 1;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(g, std::string("LeDegreSecondMembre"));
  initialise(dimension, nbSommets, m, g);
  return 0;
}

void StokesMiniTest::initialiseSysteme(int dimension, int nbSommets, int m)
{
  // No face rule of dimension 0 exists, and the bubble tables assume n = d + 1.
  if ((dimension != 2 && dimension != 3) || nbSommets != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : triangles ou tetraedres seulement, pas %d sommets en dimension %d\n",
                         donneNom().c_str(), nbSommets, dimension);
  d = dimension;
  n = nbSommets;
  nbParametres = m;
  Solveur2ChampsMixte::initialise(d, 1, 1, nullptr);
  setSymetrique(1);
  setBlockSize(donneDecalage(2));
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(m, 0)), 0);
  setOptionsChamps(static_cast<int>(zeros.size()), zeros.data());
  // marqueBlocs is virtual, so a derived class adds its own blocks at this point. It has to stay
  // ahead of alloue_a_b_loc, which allocates the blocks marked so far.
  marqueBlocs(m);
  alloue_a_b_loc();
}

void StokesMiniTest::marqueBlocs(int m)
{
  utiliseA11(1);
  utiliseA12(1);
  utiliseA22(1);
  utiliseAbb(1);
  utiliseAb2(1);
  if (m > 1) {
    utiliseB1(1);
    utiliseB2(1);
    utiliseBb(1);
  }
}

// The caller owns the returned rule; the callers here hand it to a unique_ptr. The null test turns
// a degree from the data that has no rule into a message, instead of a null dereference at the
// first donneNbPoints.
nuv::IntegSimplex* StokesMiniTest::creeRegle(int dimension, int degre, int genre) const
{
  nuv::IntegSimplex* r = nuv::IntegSimplex::creeIntegSimplex(dimension, &degre, &genre);
  if (!r)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : pas de regle d'integration de dimension %d, degre %d et genre %d "
                         "(LeDegreSecondMembre)\n",
                         donneNom().c_str(), dimension, degre, genre);
  return r;
}

// Sizes the tables from the members d and n, so initialiseSysteme must have run. The element
// pointers, the measure and elementPrepare are reset too, so that nothing computed under a former
// configuration is reused. A face has n - 1 vertices, hence n - 1 functions in phiFace: two per
// edge of a triangle.
void StokesMiniTest::initialiseRegles(int dimension, int nbSommets, int)
{
  element = nullptr;
  conditions = nullptr;
  viscosite = viscositeBulle = force = nullptr;
  mesure = 0.0;
  elementPrepare = false;
  regleElement.reset(creeRegle(d, 1, nuv::genreStandard));
  regleFace.reset(creeRegle(d - 1, 2, nuv::genreStandard));
  const int pe = regleElement->donneNbPoints(), pf = regleFace->donneNbPoints();
  phiElement.assign(static_cast<std::size_t>(n) * pe, 0.0);
  gradientsReference.assign(static_cast<std::size_t>(n) * d * pe, 0.0);
  gradients.assign(gradientsReference.size(), 0.0);
  phiFace.assign(static_cast<std::size_t>(n - 1) * pf, 0.0);
  viscosites.assign(static_cast<std::size_t>(pe), 0.0);
  viscositesBulle.assign(static_cast<std::size_t>(pe), 0.0);
  TablesP1::valeursBase(n, *regleElement, phiElement.data());
  TablesP1::gradientsReference(d, *regleElement, gradientsReference.data());
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());
  // |reference simplex| = 1 / d!.
  const double mesureReference = dimension == 2 ? 0.5 : 1.0 / 6.0;
  Kref2 = mesureReference * mesureReference;
  (void)nbSommets;
}

void StokesMiniTest::initialise(int dimension, int nbSommets, int m, int g)
{
  initialiseSysteme(dimension, nbSommets, m);
  initialiseRegles(dimension, nbSommets, m);
  initialiseQuadratureSecondMembre(g);
}

// The rule and the tables that depend on its number of points change together, because the load
// integrals index phiSecondMembre as i * p + q with the current p. With g = 1 the rule has degree
// 2, which integrates a linear force times a linear shape function exactly.
void StokesMiniTest::initialiseQuadratureSecondMembre(int g)
{
  degre = g;
  regleSecondMembre.reset(creeRegle(d, g + 1, nuv::genreStandard));
  const int p = regleSecondMembre->donneNbPoints();
  phiSecondMembre.assign(static_cast<std::size_t>(n) * p, 0.0);
  TablesP1::valeursBase(n, *regleSecondMembre, phiSecondMembre.data());
  forcePoints.assign(static_cast<std::size_t>(p) * d, 0.0);
}

void StokesMiniTest::initialise_a_b_loc()
{
  Solveur2ChampsMixte::initialise_a_b_loc();
  condensationPrete = 0;
}

// The list and the element are checked before any member is set. The fields are kept as raw
// pointers and evaluated later, so they must stay alive until the element is assembled. Clearing
// elementPrepare forces new geometry; otherwise the next assembly would use the former element's
// gradients and viscosities.
int StokesMiniTest::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (d == 0) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", donneNom().c_str());
  // A short list is a configuration error, not a zero viscosity or force.
  const int lus = std::max(nbParametres, nbChampsLus());
  if (nbChamps < lus || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, %d attendus (NbChampParametre)\n",
                 donneNom().c_str(), nbChamps, lus);
  if (!simplex || simplex->getNbNoeuds() != n || simplex->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n",
                 donneNom().c_str(), n, d);
  Solveur2ChampsMixte::set_parametres(simplex, nbChamps, valeurs, tab);
  element = simplex;
  conditions = tab;
  elementPrepare = false;
  viscosite = valeurs[0];
  force = nbParametres > 1 ? valeurs[1] : nullptr;
  // With "LaViscositeBulle" at 1 but only two fields declared, this falls back to position 0, the
  // viscosity.
  viscositeBulle = valeurs[positionViscositeBulle()];
  if (!viscosite || !viscositeBulle || (nbParametres > 1 && !force))
    ErreurFatale("Erreur : %s : champ parametre absent a l'element\n", donneNom().c_str());
  if (force && force->getNbComposantes() < d)
    ErreurFatale("Erreur : %s : le champ de force (parametre 1) doit avoir %d composantes\n", donneNom().c_str(), d);
  initialise_a_b_loc();
  return 0;
}

// The work vector has room for all the components of the field although the first nb alone are
// kept, so a field may carry more than the caller needs. Values are stored point by point: with nb
// = 2, component 1 at point 3 goes to sortie[7]. The caller provides nbPoints * nb places.
void StokesMiniTest::evalue(const SimplexChamp& champ, const nuv::IntegSimplex& regle, int nbPoints, int nb,
                            double* sortie)
{
  travail.resize(static_cast<std::size_t>(std::max(champ.getNbComposantes(), nb)));
  for (int q = 0; q < nbPoints; ++q) {
    champ.combinaison(regle.donnePoint(q), travail.data());
    std::copy_n(travail.begin(), nb, sortie + static_cast<std::size_t>(q) * nb);
  }
}

void StokesMiniTest::verifieFini(const double* valeurs, int nb, const char* quoi) const
{
  for (int i = 0; i < nb; ++i)
    if (!std::isfinite(valeurs[i]))
      ErreurFatale("Erreur : %s : %s non finie (%g) sur l'element\n", donneNom().c_str(), quoi, valeurs[i]);
}

void StokesMiniTest::verifieViscosites(const double* valeurs, int nb, const char* quoi) const
{
  // The finiteness test comes first because a comparison of NaN with 0 is false, so the sign test
  // alone would let it through. A zero viscosity is accepted.
  verifieFini(valeurs, nb, quoi);
  for (int i = 0; i < nb; ++i)
    if (valeurs[i] < 0.0)
      ErreurFatale("Erreur : %s : %s negative (%g) sur l'element\n", donneNom().c_str(), quoi, valeurs[i]);
}

SimplexChamp* StokesMiniTest::champ(SimplexChamp** valeurs, int position, int composantes, const char* quoi) const
{
  SimplexChamp* c = valeurs[position];
  if (!c) ErreurFatale("Erreur : %s : champ parametre %d (%s) absent a l'element\n", donneNom().c_str(), position, quoi);
  if (c->getNbComposantes() < composantes)
    ErreurFatale("Erreur : %s : le champ parametre %d (%s) a %d composantes, %d attendues\n", donneNom().c_str(),
                 position, quoi, c->getNbComposantes(), composantes);
  return c;
}

void StokesMiniTest::valeurSommet(const SimplexChamp& c, int i, int nb, double* sortie)
{
  travail.resize(static_cast<std::size_t>(std::max(c.getNbComposantes(), nb)));
  c.combinaison(sommetsBarycentriques[i], travail.data());
  std::copy_n(travail.begin(), nb, sortie);
}

// The weights sum to 1, so the result lacks the factor |K|, which the caller must supply. On a
// triangle, with c null and a rule of degree 2 or more, it gives 1/6 for i = j and 1/12 otherwise.
double StokesMiniTest::integraleProduit(int i, int j, const double* c) const
{
  const int p = regleSecondMembre->donneNbPoints();
  double s = 0.0;
  for (int q = 0; q < p; ++q)
    s += regleSecondMembre->donnePoids(q) * (c ? c[q] : 1.0) * phiSecondMembre[i * p + q] * phiSecondMembre[j * p + q];
  return s;
}

double StokesMiniTest::integraleBase(int i, const double* c) const
{
  const int p = regleSecondMembre->donneNbPoints();
  double s = 0.0;
  for (int q = 0; q < p; ++q) s += regleSecondMembre->donnePoids(q) * c[q] * phiSecondMembre[i * p + q];
  return s;
}

// Gradients of linear functions are constant on the element, so one stored value serves at each
// point of the rule while the tensor varies. This adds to B1, whereas calcul_B1 assigns it: called
// before calcul_B1, the contribution would be lost.
void StokesMiniTest::ajouteChargeTenseurB1(const nuv::IntegSimplex& regle, const double* tenseur, double facteur)
{
  if (!B1.existe()) return;
  double* b = B1.donnees();
  const int p = regle.donneNbPoints(), dd = d * d;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < d; ++j) {
      double s = 0.0;
      for (int q = 0; q < p; ++q)
        for (int k = 0; k < d; ++k) s += regle.donnePoids(q) * gradient(i, k) * tenseur[q * dd + j * d + k];
      b[i * d + j] += facteur * mesure * s;
    }
}

// Has to follow calcul_A11, which overwrites the block. The added term does not change when (i, k)
// and (j, l) are swapped, so it keeps the matrix symmetric.
void StokesMiniTest::ajouteDivergenceA11(double coefficient)
{
  double* a = A11.donnees();
  const int nv = nbInconnuesVitesse(), pe = regleElement->donneNbPoints();
  double eta = 0.0;
  for (int m = 0; m < pe; ++m) eta += regleElement->donnePoids(m) * viscosites[m];
  const double facteur = coefficient * mesure * eta;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < d; ++l) a[(i * d + k) * nv + j * d + l] += facteur * gradient(i, k) * gradient(j, l);
}

void StokesMiniTest::calculGeometrieElement()
{
  elementPrepare = true;
  // The absolute value keeps |K| positive whatever sign calculMesure returns. The inverse Jacobian
  // is then computed before gradientsReels, which maps the reference gradients to the real
  // element.
  mesure = std::fabs(element->calculMesure(nullptr));
  element->calculJacobienInverse();
  const int pe = regleElement->donneNbPoints();
  TablesP1::gradientsReels(*element, pe, gradientsReference.data(), gradients.data());
  evalue(*viscosite, *regleElement, pe, 1, viscosites.data());
  verifieViscosites(viscosites.data(), pe, "viscosite");
  calculViscositeBulle();
}

void StokesMiniTest::calculViscositeBulle()
{
  const int pe = regleElement->donneNbPoints();
  evalue(*viscositeBulle, *regleElement, pe, 1, viscositesBulle.data());
  verifieViscosites(viscositesBulle.data(), pe, "viscosite de bulle");
  double s = 0.0;
  for (int q = 0; q < pe; ++q) s += regleElement->donnePoids(q) * viscositesBulle[q];
  // On a triangle with a constant bubble viscosity of 2, s is 2 and cb = 0.25 * 2 = 0.5.
  cb = Kref2 * s;
}

void StokesMiniTest::calcul_a_loc()
{
  // Matrix and load may be asked for in either order: the first call prepares the element and the
  // other reuses the result until the next set_parametres.
  if (!elementPrepare) calculGeometrieElement();
  Solveur2ChampsMixte::calcul_a_loc();
}

void StokesMiniTest::calcul_b_loc()
{
  if (!elementPrepare) calculGeometrieElement();
  Solveur2ChampsMixte::calcul_b_loc();
}

// 2 eta eps(u) : eps(v) at the centroid: |K| eta (dN_i/dx_l dN_j/dx_k +
// delta_kl grad N_i . grad N_j), the node pairs i <= j computed, the rest
// mirrored.
void StokesMiniTest::calcul_A11()
{
  double* a = A11.donnees();
  const int nv = nbInconnuesVitesse();
  // Reading entry 0 alone relies on the element rule having a single point; a richer rule would
  // need the weighted mean, as in ajouteDivergenceA11.
  const double facteur = mesure * viscosites[0];
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double produit = 0.0;
      for (int m = 0; m < d; ++m) produit += gradient(i, m) * gradient(j, m);
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          const double v = facteur * (gradient(i, l) * gradient(j, k) + (k == l ? produit : 0.0));
          a[(i * d + k) * nv + j * d + l] = v;
          a[(j * d + l) * nv + i * d + k] = v;
        }
    }
}

// -integral of N_j dN_i/dx_k over the element rule.
void StokesMiniTest::calcul_A12()
{
  double* a = A12.donnees();
  const int pe = regleElement->donneNbPoints();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int q = 0; q < pe; ++q) s += regleElement->donnePoids(q) * phiElement[j * pe + q];
        // At the centroid each N_j is 1 / n, so s is 1 / n. On a triangle of area 0.5 with
        // dN_i/dx_k = 1, the entry is -0.5 / 3 = -1/6.
        a[(i * d + k) * n + j] = -mesure * s * gradient(i, k);
      }
}

// The mini element has no pressure-pressure term of its own; the coupling comes from condensing
// the bubble.
void StokesMiniTest::calcul_A22() {}

// With a constant viscosity the viscous coupling of velocity and bubble vanishes: grad N_j is
// constant, and grad b integrates to zero because b is zero on the boundary. Hence marqueBlocs
// leaves Ab1 unmarked.
void StokesMiniTest::calcul_Ab1() {}

// Kref2 x integral of eta_b (delta_jk |grad b|^2 + db/dx_j db/dx_k): grad b
// is n grad N_m on the sub-simplex opposite node m, of measure |K| / n.
void StokesMiniTest::calcul_Abb()
{
  double* a = Abb.donnees();
  std::fill_n(a, d * d, 0.0);
  for (int m = 0; m < n; ++m) {
    double carre = 0.0;
    for (int j = 0; j < d; ++j) carre += gradient(m, j) * gradient(m, j);
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k) a[j * d + k] += gradient(m, j) * gradient(m, k) + (j == k ? carre : 0.0);
  }
  // The factor n is n^2 from the two bubble gradients times 1 / n from the sub-simplex measure. On
  // the unit right triangle with viscosity 1, cb = 0.25 and the factor is 0.25 * 0.5 * 3 = 0.375;
  // the sums are 6 on the diagonal and 1 off it, giving 2.25 and 0.375.
  const double facteur = cb * mesure * n;
  for (int r = 0; r < d * d; ++r) a[r] *= facteur;
}

// -integral of N_i db/dx_j: the mean of N_i over the sub-simplex opposite
// node k is 1/n^2 (k = i) or (1 + n)/n^2 (k != i).
void StokesMiniTest::calcul_Ab2()
{
  double* a = Ab2.donnees();
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      // The gradients sum to zero over the nodes, so s reduces to -dN_i/dx_j and the entry to +|K|
      // / n dN_i/dx_j. On the unit right triangle, for the node where dN_i/dx_0 = 1, s = 1/3 - 4/3
      // = -1 and the entry is 1/6.
      for (int k = 0; k < n; ++k) s += (k == i ? 1.0 / n : (1.0 + n) / n) * gradient(k, j);
      a[j * n + i] = -mesure / n * s;
    }
}

void StokesMiniTest::calcul_B1()
{
  if (!B1.existe() || !force) return;
  double* b = B1.donnees();
  const int p = regleSecondMembre->donneNbPoints();
  evalue(*force, *regleSecondMembre, p, d, forcePoints.data());
  verifieFini(forcePoints.data(), p * d, "force");
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int q = 0; q < p; ++q)
        s += regleSecondMembre->donnePoids(q) * phiSecondMembre[i * p + q] * forcePoints[q * d + k];
      b[i * d + k] = mesure * s;
    }
}

void StokesMiniTest::calcul_B2()
{
  // The divergence equation has no source here, so the pressure load is zero.
  if (B2.existe()) B2.metAZero();
}

void StokesMiniTest::calcul_Bb()
{
  if (Bb.existe() && force) integreChargeBulle(*force);
}

// (1/n) integral of f: the integral of f b for an f constant on the element.
void StokesMiniTest::integreChargeBulle(const SimplexChamp& charge)
{
  double* b = Bb.donnees();
  const int p = regleSecondMembre->donneNbPoints();
  // forcePoints serves as work space here, so the values calcul_B1 left in it are overwritten. Bb
  // must exist: the caller tests it.
  evalue(charge, *regleSecondMembre, p, d, forcePoints.data());
  for (int k = 0; k < d; ++k) {
    double s = 0.0;
    for (int q = 0; q < p; ++q) {
      double somme = 0.0;
      // The shape functions sum to 1 at each point, so s ends as the mean of the load component.
      // For a constant load of 6 on a triangle of area 0.5, b[k] = 0.5 / 3 * 6 = 1.
      for (int i = 0; i < n; ++i) somme += phiSecondMembre[i * p + q];
      s += regleSecondMembre->donnePoids(q) * forcePoints[q * d + k] * somme;
    }
    b[k] = mesure / n * s;
  }
}

int StokesMiniTest::calcul_b_loc_neumann()
{
  TermesFace::ajoutePressionImposee(*element, conditions, d, blockSize, *regleFace, phiFace.data(), true, b_loc);
  return 0;
}

void StokesMiniTest::calcul_b_loc_traction()
{
  TermesFace::ajouteTraction(*element, conditions, d, blockSize, *regleFace, phiFace.data(), b_loc);
}

void enregistreStokesMiniTest()
{
  // On the heap and never freed: the registry keeps the prototype.
  static StokesMiniTest* prototype = new StokesMiniTest(exemplaire);
  (void)prototype;
}
