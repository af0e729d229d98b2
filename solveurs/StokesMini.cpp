#include "solveurs/StokesMini.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Gauss.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Matrice.h"
#include "maillage/Simplex.h"
#include "solveurs/ConditionLimite.h"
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

const int genreStandard = 1;

std::unique_ptr<nuv::IntegSimplex> regle(int dimension, int degre)
{
  std::unique_ptr<nuv::IntegSimplex> r(nuv::IntegSimplex::creeIntegSimplex(dimension, &degre, &genreStandard));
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

int StokesMini::lireParametres(int dimension, int nbSommets, ManagerDeFichier* donnees)
{
  if (!donnees || !donnees->existeCle("NbChampParametre"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  int nombre = -1;
  donnees->lireCleFormatee(nombre, std::string("NbChampParametre"));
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

  R1 = regle(d, 1);
  Rf = regle(d - 1, 2);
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
  R2 = regle(d, g + 1);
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

void StokesMini::verifieViscosite() const
{
  for (int q = 0; q < nbPointsR1; ++q)
    if (!std::isfinite(viscosites[q] + viscositeSupplementaire))
      ErreurFatale("Erreur : %s : viscosite non finie (%g) sur l'element %s\n", donneNom().c_str(), viscosites[q],
                   decritElement().c_str());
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

// The upper node blocks (j >= i) of calculA11 before the measure, from the
// gradients G ([(i * D + k) * nq + q]) and the weights times the viscosity
// at the nq points. D fixed lets the compiler unroll the component loops,
// which run for every element.
template <int D>
void blocsSuperieursA11(int n, int nq, const double* G, const double* poidsViscosites, double* produits,
                        double* A11)
{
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
            s += poidsViscosites[q] * terme;
          }
          A11[(i * D + k) * nd + j * D + l] = s;
        }
    }
}

}  // namespace

void StokesMini::calculA11(double* A11)
{
  const int nd = n * d;
  for (int q = 0; q < nbPointsR1; ++q) poidsViscositesR1[q] = poidsR1[q] * viscosites[q];
  if (d == 3)
    blocsSuperieursA11<3>(n, nbPointsR1, G.data(), poidsViscositesR1.data(), produitsR1.data(), A11);
  else
    blocsSuperieursA11<2>(n, nbPointsR1, G.data(), poidsViscositesR1.data(), produitsR1.data(), A11);
  // Only the upper node blocks were computed: scale them and mirror.
  for (int r = 0; r < nd; ++r)
    for (int c = r; c < nd; ++c) {
      A11[r * nd + c] *= mesure;
      A11[c * nd + r] = A11[r * nd + c];
    }
}

void StokesMini::calculA12(double* A12)
{
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int q = 0; q < nbPointsR1; ++q)
          s += poidsR1[q] * N1[static_cast<std::size_t>(j) * nbPointsR1 + q] * gradient(i, k, q);
        A12[(i * d + k) * n + j] = -mesure * s;
      }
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

void StokesMini::condensationBulle(double* A22_, double* L_, const double* B)
{
  // c_i[j] = integral of N_i db/dx_j: on the sub-simplex opposite node m the
  // bubble's gradient is n grad N_m and the sub-simplex mean of N_i is 1/n
  // (i = m) or (1 + n)/n^2 (i != m).
  // d <= 3 and n = d + 1: the work arrays stay on the stack.
  std::array<double, 12> c{};
  for (int q = 0; q < nbPointsR1; ++q)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < d; ++j) {
        double s = 0.0;
        for (int m = 0; m < n; ++m) s += (m == i ? 1.0 / n : (1.0 + n) / n) * gradient(m, j, q);
        c[static_cast<std::size_t>(i) * d + j] += mesure / n * s;
      }

  std::array<double, 9> a, Abb, inv;
  // The bubble matrix is formed once, at the first point of R1 (the centroid
  // for the degree-1 rule: the gradients are constant anyway).
  matriceBulle(d, n, [&](int m, int j) { return gradient(m, j, 0); }, a.data());
  const double facteur = viscositeBulle * mesure * n;
  double diagonale = 0.0;
  for (int j = 0; j < d; ++j) diagonale = std::max(diagonale, std::fabs(a[j * d + j] * facteur));
  for (int r = 0; r < d * d; ++r) Abb[r] = a[r] * facteur;
  // A_bb is at least (sum |grad N_m|^2) I, so its determinant is never small
  // against its diagonal unless the element or the viscosity is degenerate.
  const double det = calculeDeterminantMatrice(Abb.data(), d);
  if (!std::isfinite(det) || !(std::fabs(det) > 1e-12 * std::pow(diagonale, d)))
    ErreurFatale("Erreur : %s : bloc de bulle singulier (determinant %g, mesure %g, viscosite de bulle %g) sur "
                 "l'element %s\n",
                 donneNom().c_str(), det, mesure, viscositeBulle, decritElement().c_str());
  inverseBulle(Abb.data(), inv.data());

  // A22 = -c A_bb^-1 c^T, L = c A_bb^-1 B.
  std::array<double, 3> w;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int j = 0; j < d; ++j) s += c[static_cast<std::size_t>(i) * d + j] * inv[j * d + k];
      w[k] = s;
    }
    for (int l = 0; l < n; ++l) {
      double s = 0.0;
      for (int k = 0; k < d; ++k) s += w[k] * c[static_cast<std::size_t>(l) * d + k];
      A22_[i * n + l] = -s;
    }
    double s = 0.0;
    for (int k = 0; k < d; ++k) s += w[k] * B[k];
    L_[i] = s;
  }
}

void StokesMini::inverseBulle(const double* Abb, double* inv)
{
  // Column j of the inverse solves A x = e_j on one LU factorisation, as
  // MatriceInverse does, on arrays held by the solver.
  std::array<double, 9> lu;
  std::array<double, 3> secondMembre, solution, unite, colonne;
  std::copy(Abb, Abb + d * d, lu.begin());
  if (!gaussBulle) gaussBulle = std::make_unique<Gauss>();
  gaussBulle->associe(lu.data(), secondMembre.data(), solution.data(), d);
  for (int j = 0; j < d; ++j) {
    std::fill_n(unite.begin(), d, 0.0);
    unite[j] = 1.0;
    gaussBulle->resoutCopie(colonne.data(), unite.data(), j == 0 ? 0 : 1);
    for (int i = 0; i < d; ++i) inv[i * d + j] = colonne[i];
  }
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
  evalueForce(force);
  calculBulle(2);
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
