#include "solveurs/StokesMini.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Matrice.h"
#include "maillage/Simplex.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

const std::string StokesMini::nomType = "StokesMini";

namespace {

std::unique_ptr<nuv::IntegSimplex> regleMini(int dimension, int degre)
{
  std::unique_ptr<nuv::IntegSimplex> r(nuv::IntegSimplex::creeIntegSimplex(dimension, &degre, &nuv::genreStandard));
  if (!r)
    ErreurFatale("Erreur : StokesMini : pas de regle d'integration de dimension %d et de degre %d\n", dimension,
                 degre);
  return r;
}

}  // namespace

StokesMini::StokesMini(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMini::StokesMini(Exemplaire e, const std::string& nom) : SolveurMultiChamp(e, nom) {}

StokesMini::StokesMini() = default;

StokesMini::StokesMini(ManagerDeFichier* bloc_) : SolveurMultiChamp(bloc_) {}

StokesMini::StokesMini(int dimension, int nbSommets, int parametres)
{
  initialise(dimension, nbSommets, parametres);
}

StokesMini::~StokesMini() = default;

const std::string& StokesMini::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMini::CloneMDF(ManagerDeFichier* bloc_)
{
  return new StokesMini(bloc_);
}

SolveurLocal* StokesMini::Clone()
{
  return new StokesMini();
}

int StokesMini::lireNbChampParametre(ManagerDeFichier* donnees)
{
  return TablesP1::lireNbChampsParametres(donnees);
}

int StokesMini::lireParametres(int dimension, int nbSommets, ManagerDeFichier* donnees)
{
  const int nombre = lireNbChampParametre(donnees);
  // The viscosity is always read: without it no element can be formed.
  if (nombre < 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : NbChampParametre vaut %d, il faut au moins le champ de viscosite\n",
                         donneNom().c_str(), nombre);
  initialise(dimension, nbSommets, nombre);
  return 0;
}

void StokesMini::initialise(int dimension, int nbSommets, int parametres)
{
  // A face rule of dimension d - 1 is needed: no rule of dimension 0 exists.
  if (dimension != 2 && dimension != 3)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : dimension %d non traitee (triangles ou tetraedres seulement)\n",
                         donneNom().c_str(), dimension);
  if (nbSommets != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : %d sommets par element en dimension %d (%d attendus)\n",
                         donneNom().c_str(), nbSommets, dimension, dimension + 1);
  d = dimension;
  n = nbSommets;
  nbParametres = parametres;
  force = forceBulle = nullptr;
  conditions = nullptr;
  element = nullptr;
  viscositeSupplementaire = 0.0;

  const int composantes_[2] = {d, 1};
  setChamps(2, composantes_);
  setSymetrique(1);
  setBlockSize(donneDecalage(2));
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  alloue_a_b_loc();
  std::vector<int> zeros(static_cast<std::size_t>(std::max(parametres, 0)), 0);
  setOptionsChamps(parametres, zeros.data());

  A22.assign(static_cast<std::size_t>(n) * n, 0.0);
  L.assign(static_cast<std::size_t>(n), 0.0);
  tagCondensation = 0;
  initialiseQuadratureSecondMembre(1);

  R1 = regleMini(d, 1);
  Rf = regleMini(d - 1, 2);
  nbPointsR1 = R1->donneNbPoints();
  nbPointsRf = Rf->donneNbPoints();
  poidsR1.resize(static_cast<std::size_t>(nbPointsR1));
  produitsR1.resize(static_cast<std::size_t>(nbPointsR1));
  poidsViscositesR1.resize(static_cast<std::size_t>(nbPointsR1));
  for (int q = 0; q < nbPointsR1; ++q) poidsR1[q] = R1->donnePoids(q);
  N1.assign(static_cast<std::size_t>(n) * nbPointsR1, 0.0);
  Gref.assign(static_cast<std::size_t>(n) * d * nbPointsR1, 0.0);
  G.assign(Gref.size(), 0.0);
  Nf.assign(static_cast<std::size_t>(n - 1) * nbPointsRf, 0.0);
  viscosites.assign(static_cast<std::size_t>(nbPointsR1), 0.0);

  // P1 shape values are the barycentric coordinates of the points; on the
  // reference simplex (node 0 at the origin, node k at unit vector k)
  // dN_0/dxi_k = -1 and dN_i/dxi_k = delta(i - 1, k).
  for (int q = 0; q < nbPointsR1; ++q) {
    const double* lambda = R1->donnePoint(q);
    for (int i = 0; i < n; ++i) {
      N1[static_cast<std::size_t>(i) * nbPointsR1 + q] = lambda[i];
      for (int k = 0; k < d; ++k)
        Gref[(static_cast<std::size_t>(i) * d + k) * nbPointsR1 + q] = i == 0 ? -1.0 : (i - 1 == k ? 1.0 : 0.0);
    }
  }
  for (int q = 0; q < nbPointsRf; ++q) {
    const double* lambda = Rf->donnePoint(q);
    for (int i = 0; i < n - 1; ++i) Nf[static_cast<std::size_t>(i) * nbPointsRf + q] = lambda[i];
  }
  // |reference simplex| = 1 / d!.
  const double mesureReference = d == 2 ? 0.5 : 1.0 / 6.0;
  facteurReference = (1.0 / mesureReference) * (1.0 / mesureReference);
}

void StokesMini::initialiseQuadratureSecondMembre(int g)
{
  R2 = regleMini(d, g + 1);
  nbPointsR2 = R2->donneNbPoints();
  N2.assign(static_cast<std::size_t>(n) * nbPointsR2, 0.0);
  for (int q = 0; q < nbPointsR2; ++q) {
    const double* lambda = R2->donnePoint(q);
    for (int i = 0; i < n; ++i) N2[static_cast<std::size_t>(i) * nbPointsR2 + q] = lambda[i];
  }
  forcePoints.assign(static_cast<std::size_t>(nbPointsR2) * std::max(d, 1), 0.0);
  forceEvaluee = nullptr;
}

std::string StokesMini::decritElement() const
{
  std::ostringstream texte;
  if (!element) return "(aucun)";
  for (int i = 0; i < n; ++i) {
    texte << (i ? " (" : "(");
    for (int k = 0; k < d; ++k) texte << (k ? ", " : "") << element->donneNoeud(i)[k];
    texte << ")";
  }
  return texte.str();
}

int StokesMini::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (d == 0) ErreurFatale("Erreur : %s : element demande avant lireParametres\n", donneNom().c_str());
  // The positions this class reads must exist: a short list is a
  // configuration error, not a zero viscosity or a missing force.
  const int lus = std::max(nbParametres, 1);
  if (nbChamps < lus || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, %d attendus (NbChampParametre)\n",
                 donneNom().c_str(), nbChamps, lus);
  if (!simplex || simplex->getNbNoeuds() != n || simplex->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n",
                 donneNom().c_str(), n, d);
  initialise_a_b_loc();
  tagCondensation = 0;
  viscositeBulleFaite = false;
  forceEvaluee = nullptr;
  element = simplex;
  conditions = tab;
  // The measure of a reversed element is negative; the integrals take its size.
  mesure = std::fabs(simplex->calculMesure(nullptr));
  simplex->calculJacobienInverse();
  for (int q = 0; q < nbPointsR1; ++q)
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k) {
        double s = 0.0;
        for (int j = 0; j < d; ++j)
          s += Gref[(static_cast<std::size_t>(i) * d + j) * nbPointsR1 + q] * simplex->getLigneGradient(j)[k];
        gradient(i, k, q) = s;
      }

  SimplexChamp* viscosite = valeurs[0];
  if (!viscosite) ErreurFatale("Erreur : %s : pas de valeurs de viscosite a l'element\n", donneNom().c_str());
  travail.assign(static_cast<std::size_t>(std::max(viscosite->getNbComposantes(), 1)), 0.0);
  for (int q = 0; q < nbPointsR1; ++q) {
    viscosite->combinaison(R1->donnePoint(q), travail.data());
    viscosites[q] = travail[0];
  }

  force = nullptr;
  if (nbChamps > 1 && nbParametres > 1) {
    force = valeurs[1];
    if (!force || force->getNbComposantes() < d)
      ErreurFatale("Erreur : %s : le champ de force (parametre 1) doit avoir %d composantes\n", donneNom().c_str(),
                   d);
  }
  forceBulle = force;
  return 0;
}

void StokesMini::evalueEnPoint(const SimplexChamp* valeurs, const double* lambda, int nb, std::vector<double>& sortie)
{
  sortie.assign(static_cast<std::size_t>(std::max(valeurs->getNbComposantes(), nb)), 0.0);
  valeurs->combinaison(lambda, sortie.data());
}

void StokesMini::evalueAuNoeud(const SimplexChamp* valeurs, int i, int nb, std::vector<double>& sortie)
{
  poidsNoeud.assign(static_cast<std::size_t>(n), 0.0);
  poidsNoeud[static_cast<std::size_t>(i)] = 1.0;
  evalueEnPoint(valeurs, poidsNoeud.data(), nb, sortie);
}

void StokesMini::verifieViscosite() const
{
  for (int q = 0; q < nbPointsR1; ++q) {
    const double eta = viscosites[q] + viscositeSupplementaire;
    if (!std::isfinite(eta))
      ErreurFatale("Erreur : %s : viscosite non finie (%g) sur l'element %s\n", donneNom().c_str(), viscosites[q],
                   decritElement().c_str());
    // A negative viscosity feeds energy into the flow: no physical data give
    // one.
    if (eta < 0.0)
      ErreurFatale("Erreur : %s : viscosite negative (%g) sur l'element %s\n", donneNom().c_str(), eta,
                   decritElement().c_str());
  }
}

void StokesMini::calcul_a_loc()
{
  verifieViscosite();
  const std::size_t nd = static_cast<std::size_t>(n) * d;
  // One work block for the element's life, zeroed for the derived solvers
  // that add into it.
  blocElement.assign(nd * nd, 0.0);
  calculA11(blocElement.data());
  ajoute_bloc_a_loc(0, 0, blocElement.data(), 0, 0);
  std::fill_n(blocElement.begin(), nd * n, 0.0);
  calculA12(blocElement.data());
  ajoute_bloc_a_loc(0, 1, blocElement.data(), 1, 0);
  calculViscositeBulle();
  calculBulle(1);
  ajoute_bloc_a_loc(1, 1, A22.data(), 0, 0);
}

namespace {

// A11 from the gradients G ([(i * D + k) * nq + q]) and the weights times
// the viscosity and the measure at the nq points: the upper node blocks
// (j >= i) are computed and written to their mirror place as well. D fixed
// lets the compiler unroll the component loops, which run for every element;
// NQ > 0 fixes the point count as well (the one-point rule of P1 gradients),
// with the same operations in the same order.
template <int D, int NQ = 0>
void blocsA11(int nVariable, int nqVariable, const double* G, const double* poids, double* produits, double* A11)
{
  // A simplex: n = D + 1 nodes (the element refuses any other count).
  const int n = NQ > 0 ? D + 1 : nVariable;
  const int nq = NQ > 0 ? NQ : nqVariable;
  const int nd = n * D;
  const auto g = [&](int i, int k, int q) { return G[(static_cast<std::size_t>(i) * D + k) * nq + q]; };
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      // grad N_i . grad N_j at each point, once per node pair.
      for (int q = 0; q < nq; ++q) {
        double produit = 0.0;
        for (int m = 0; m < D; ++m) produit += g(i, m, q) * g(j, m, q);
        produits[q] = produit;
      }
      for (int k = 0; k < D; ++k)
        for (int l = 0; l < D; ++l) {
          double s = 0.0;
          for (int q = 0; q < nq; ++q) {
            const double terme = g(i, l, q) * g(j, k, q) + (k == l ? produits[q] : 0.0);
            s += poids[q] * terme;
          }
          A11[(i * D + k) * nd + j * D + l] = s;
          A11[(j * D + l) * nd + i * D + k] = s;
        }
    }
}

}  // namespace

void StokesMini::calculA11(double* A11)
{
  for (int q = 0; q < nbPointsR1; ++q) poidsViscositesR1[q] = poidsR1[q] * viscosites[q] * mesure;
  if (d == 3 && nbPointsR1 == 1)
    blocsA11<3, 1>(n, nbPointsR1, G.data(), poidsViscositesR1.data(), produitsR1.data(), A11);
  else if (d == 3)
    blocsA11<3>(n, nbPointsR1, G.data(), poidsViscositesR1.data(), produitsR1.data(), A11);
  else
    blocsA11<2>(n, nbPointsR1, G.data(), poidsViscositesR1.data(), produitsR1.data(), A11);
}

namespace {

// A12 ([(i * D + k) * n + j]) = -|K| times the integral of N_j dN_i/dx_k
// from the shape values N1 ([j * nq + q]), the gradients G and the weights
// at the nq points; D and NQ > 0 fixed as for blocsA11.
template <int D, int NQ = 0>
void blocsA12(int nVariable, int nqVariable, const double* G, const double* N1, const double* poids, double mesure,
              double* A12)
{
  const int n = NQ > 0 ? D + 1 : nVariable;
  const int nq = NQ > 0 ? NQ : nqVariable;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < D; ++k)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int q = 0; q < nq; ++q)
          s += poids[q] * N1[static_cast<std::size_t>(j) * nq + q] * G[(static_cast<std::size_t>(i) * D + k) * nq + q];
        A12[(i * D + k) * n + j] = -mesure * s;
      }
}

}  // namespace

void StokesMini::calculA12(double* A12)
{
  if (d == 3 && nbPointsR1 == 1)
    blocsA12<3, 1>(n, nbPointsR1, G.data(), N1.data(), poidsR1.data(), mesure, A12);
  else if (d == 3)
    blocsA12<3>(n, nbPointsR1, G.data(), N1.data(), poidsR1.data(), mesure, A12);
  else
    blocsA12<2>(n, nbPointsR1, G.data(), N1.data(), poidsR1.data(), mesure, A12);
}

void StokesMini::calculViscositeBulle()
{
  verifieViscosite();
  double s = 0.0;
  for (int q = 0; q < nbPointsR1; ++q) s += poidsR1[q] * (viscosites[q] + viscositeSupplementaire);
  viscositeBulle = s / facteurReference;
  viscositeBulleFaite = true;
}

void StokesMini::evalueForce(SimplexChamp* f)
{
  // The bubble load and the right-hand side read the same force at the same
  // points: once per element is enough.
  if (f == forceEvaluee) return;
  forceEvaluee = f;
  travail.assign(static_cast<std::size_t>(std::max(f->getNbComposantes(), d)), 0.0);
  for (int q = 0; q < nbPointsR2; ++q) {
    f->combinaison(R2->donnePoint(q), travail.data());
    for (int k = 0; k < d; ++k) forcePoints[static_cast<std::size_t>(q) * d + k] = travail[k];
  }
}

void StokesMini::calculBulle(int tag)
{
  if (tag == tagCondensation || tagCondensation == 0) {
    std::array<double, 3> B = {0.0, 0.0, 0.0};
    if (forceBulle) {
      evalueForce(forceBulle);
      for (int q = 0; q < nbPointsR2; ++q)
        for (int k = 0; k < d; ++k)
          B[k] += R2->donnePoids(q) * forcePoints[static_cast<std::size_t>(q) * d + k] * mesure / n;
    }
    if (!viscositeBulleFaite) calculViscositeBulle();
    condensationBulle(A22.data(), L.data(), B.data());
  }
  tagCondensation = tag;
}

namespace {

// A_bb (d x d): sum over the nodes m of |grad N_m|^2 delta_jk + dN_m/dx_j
// dN_m/dx_k, at the point of R1 given by `gradient`.
template <class Gradient>
void matriceBulle(int d, int n, Gradient gradient, double* Abb)
{
  std::fill_n(Abb, d * d, 0.0);
  for (int m = 0; m < n; ++m) {
    double carre = 0.0;
    for (int j = 0; j < d; ++j) carre += gradient(m, j) * gradient(m, j);
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k) Abb[j * d + k] += gradient(m, j) * gradient(m, k) + (j == k ? carre : 0.0);
  }
}

}  // namespace

namespace {

// Adjugate of the symmetric D x D matrix s (row-major) into adj, and its
// determinant: the inverse is adj / det. Closed form for D = 2 and 3, where
// a general elimination costs more than the whole product.
template <int D>
double adjointSymetrique(const double* s, double* adj);

template <>
double adjointSymetrique<2>(const double* s, double* adj)
{
  adj[0] = s[3];
  adj[1] = adj[2] = -s[1];
  adj[3] = s[0];
  return s[0] * s[3] - s[1] * s[1];
}

template <>
double adjointSymetrique<3>(const double* s, double* adj)
{
  const double a = s[0], b = s[1], c = s[2], e = s[4], f = s[5], g = s[8];
  adj[0] = e * g - f * f;
  adj[1] = adj[3] = c * f - b * g;
  adj[2] = adj[6] = b * f - c * e;
  adj[4] = a * g - c * c;
  adj[5] = adj[7] = b * c - a * f;
  adj[8] = a * e - b * b;
  return a * adj[0] + b * adj[1] + c * adj[2];
}

// A22 = -c A_bb^-1 c^T and L = c A_bb^-1 B with the bubble block A_bb =
// facteur (sum_m |g_m|^2 I + g_m g_m^T), g_m = grad N_m (constant on the
// element, [m * D + k]) and the couplings c (n x D). Returns false, with the
// determinant, when A_bb is singular against its diagonal.
template <int D>
bool elimineBulle(const double* g, const double* c, double facteur, const double* B, double* A22, double* L,
                  double& det)
{
  constexpr int n = D + 1;
  double Abb[D * D] = {};
  double carres = 0.0;
  for (int m = 0; m < n; ++m)
    for (int j = 0; j < D; ++j) {
      carres += g[m * D + j] * g[m * D + j];
      for (int k = j; k < D; ++k) Abb[j * D + k] += g[m * D + j] * g[m * D + k];
    }
  double diagonale = 0.0;
  for (int j = 0; j < D; ++j) {
    Abb[j * D + j] += carres;
    for (int k = j; k < D; ++k) Abb[k * D + j] = Abb[j * D + k] = Abb[j * D + k] * facteur;
    diagonale = std::max(diagonale, std::fabs(Abb[j * D + j]));
  }
  double adj[D * D];
  det = adjointSymetrique<D>(Abb, adj);
  // A_bb is at least (sum |grad N_m|^2) I, so its determinant is never small
  // against its diagonal unless the element or the viscosity is degenerate.
  double echelle = 1e-12;
  for (int j = 0; j < D; ++j) echelle *= diagonale;
  if (!std::isfinite(det) || !(std::fabs(det) > echelle)) return false;
  // w_i = A_bb^-1 c_i; A22 is symmetric.
  double w[n * D];
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < D; ++k) {
      double s = 0.0;
      for (int j = 0; j < D; ++j) s += adj[k * D + j] * c[i * D + j];
      w[i * D + k] = s / det;
    }
  for (int i = 0; i < n; ++i) {
    for (int l = i; l < n; ++l) {
      double s = 0.0;
      for (int k = 0; k < D; ++k) s += w[i * D + k] * c[l * D + k];
      A22[i * n + l] = A22[l * n + i] = -s;
    }
    double s = 0.0;
    for (int k = 0; k < D; ++k) s += w[i * D + k] * B[k];
    L[i] = s;
  }
  return true;
}

}  // namespace

void StokesMini::condensationBulle(double* A22_, double* L_, const double* B)
{
  // c_i[j] = integral of N_i db/dx_j: on the sub-simplex opposite node m the
  // bubble's gradient is n grad N_m and the sub-simplex mean of N_i is 1/n
  // (i = m) or (1 + n)/n^2 (i != m). As the gradients of the N_m sum to
  // zero, c_i = -(|K| / n) grad N_i.
  // d <= 3 and n = d + 1: the work arrays stay on the stack.
  std::array<double, 12> c{}, g;
  for (int q = 0; q < nbPointsR1; ++q)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < d; ++j) c[static_cast<std::size_t>(i) * d + j] -= mesure / n * gradient(i, j, q);
  // The bubble matrix is formed once, at the first point of R1 (the centroid
  // for the degree-1 rule: the gradients are constant anyway).
  for (int m = 0; m < n; ++m)
    for (int j = 0; j < d; ++j) g[static_cast<std::size_t>(m) * d + j] = gradient(m, j, 0);
  const double facteur = viscositeBulle * mesure * n;
  double det = 0.0;
  const bool inversible = d == 3 ? elimineBulle<3>(g.data(), c.data(), facteur, B, A22_, L_, det)
                                 : elimineBulle<2>(g.data(), c.data(), facteur, B, A22_, L_, det);
  if (!inversible)
    ErreurFatale("Erreur : %s : bloc de bulle singulier (determinant %g, mesure %g, viscosite de bulle %g) sur "
                 "l'element %s\n",
                 donneNom().c_str(), det, mesure, viscositeBulle, decritElement().c_str());
}

void StokesMini::condensationBulleMatrice()
{
  std::vector<double> c(static_cast<std::size_t>(n) * d, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < d; ++j) c[static_cast<std::size_t>(i) * d + j] = mesure / n * gradient(i, j, 0);
  std::vector<double> a(static_cast<std::size_t>(d) * d);
  matriceBulle(d, n, [&](int m, int j) { return gradient(m, j, 0); }, a.data());
  Matrice<double> Abb(static_cast<std::uint32_t>(d));
  const double facteur = viscositeBulle * mesure * n;
  for (int r = 0; r < d * d; ++r) *Abb.element(static_cast<std::size_t>(r)) = a[r] * facteur;
  Abb.calculeDeterminant();
  if (!std::isfinite(Abb.getDeterminant()) || Abb.getDeterminant() == 0.0)
    ErreurFatale("Erreur : %s : bloc de bulle singulier sur l'element %s\n", donneNom().c_str(),
                 decritElement().c_str());
  MatriceInverse(Abb);
  const double* inv = Abb.element(0);
  for (int i = 0; i < n; ++i)
    for (int l = 0; l < n; ++l) {
      double s = 0.0;
      for (int j = 0; j < d; ++j)
        for (int k = 0; k < d; ++k)
          s += c[static_cast<std::size_t>(i) * d + j] * inv[j * d + k] * c[static_cast<std::size_t>(l) * d + k];
      A22[static_cast<std::size_t>(i) * n + l] = -facteurReference * s;
    }
}

void StokesMini::calcul_b_loc()
{
  if (!force) return;
  // The bubble force may be another set (the derived solvers): the
  // condensation evaluates it first, then the force is evaluated for the
  // velocity rows.
  calculBulle(2);
  evalueForce(force);
  const int bs = blockSize;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int q = 0; q < nbPointsR2; ++q)
        s += R2->donnePoids(q) * N2[static_cast<std::size_t>(i) * nbPointsR2 + q] *
             forcePoints[static_cast<std::size_t>(q) * d + k];
      b_loc[i * bs + k] += s * mesure;
    }
  for (int i = 0; i < n; ++i) b_loc[i * bs + d] += L[i];
}

int StokesMini::calcul_b_loc_neumann()
{
  TermesFace::ajoutePressionImposee(*element, conditions, d, blockSize, *Rf, Nf.data(), false, b_loc);
  return 0;
}

void StokesMini::calcul_b_loc_traction()
{
  TermesFace::ajouteTraction(*element, conditions, d, blockSize, *Rf, Nf.data(), b_loc);
}

void enregistreStokesMini()
{
  // On the heap and never freed: the registry keeps the prototype.
  static StokesMini* prototype = new StokesMini(exemplaire);
  (void)prototype;
}
