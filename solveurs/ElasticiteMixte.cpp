#include "solveurs/ElasticiteMixte.h"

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
#include <limits>

const std::string ElasticiteMixte::nomType = "ElasticiteMixte";

ElasticiteMixte::ElasticiteMixte(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

ElasticiteMixte::ElasticiteMixte(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}

ElasticiteMixte::ElasticiteMixte() = default;

ElasticiteMixte::ElasticiteMixte(int dimension, int nbNoeuds, int nbParametres)
{
  initialise(dimension, nbNoeuds, nbParametres);
}

ElasticiteMixte::~ElasticiteMixte() = default;

int ElasticiteMixte::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  processus = "Isotherme";
  if (b->existeCle("Methode.Processus"))
    b->lireCleFormatee(processus, std::string("Methode.Processus"));
  else if (estProcesseurMaitre())
    std::printf(" Le processus est isotherme \n");
  adiabatique = processus == "adiabatique";
  // mu, f, kappa and lambda are read on every element, kappa_a too when
  // adiabatic.
  TablesP1::verifieNbChampsParametres(nbParametres, adiabatique ? 5 : 4, donneNom());
  return initialise(dimension, nbNoeuds, nbParametres);
}

int ElasticiteMixte::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  if (dimension < 2 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements de %d sommets en dimension %d, des triangles ou des tetraedres "
                         "attendus\n",
                         donneNom().c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  nbParametres_ = nbParametres;
  const int composantes[2] = {d, 1};
  setChamps(2, composantes);
  setSymetrique(1);
  setBlockSize(d + 1);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  alloue_a_b_loc();
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  Cchapeau.assign(static_cast<std::size_t>(n * n), 0.0);
  gchapeau.assign(static_cast<std::size_t>(n), 0.0);
  phase = 0;
  setOrdreIntegration(1);
  regleVolume = TablesP1::regle(d, 1, donneNom());
  regleFace = TablesP1::regle(d - 1, 2, donneNom());
  nv = regleVolume->donneNbPoints();
  phiVolume.assign(static_cast<std::size_t>(n * nv), 0.0);
  TablesP1::valeursBase(n, *regleVolume, phiVolume.data());
  gradReference.assign(static_cast<std::size_t>(n * d * nv), 0.0);
  TablesP1::gradientsReference(d, *regleVolume, gradReference.data());
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  phiFace.assign(static_cast<std::size_t>((n - 1) * regleFace->donneNbPoints()), 0.0);
  TablesP1::valeursBase(n - 1, *regleFace, phiFace.data());
  for (auto* v : {&mu, &kappa, &lambda, &kappaA}) v->assign(static_cast<std::size_t>(nv), 0.0);
  const auto nd = static_cast<std::size_t>(n * d);
  blocDeplacement.assign(nd * nd, 0.0);
  blocCouplage.assign(nd * static_cast<std::size_t>(n), 0.0);
  blocPression.assign(static_cast<std::size_t>(n * n), 0.0);
  initialise_a_b_loc();
  return 0;
}

void ElasticiteMixte::setOrdreIntegration(int a)
{
  regleCharge = TablesP1::regle(d, a + 1, donneNom());
  ns = regleCharge->donneNbPoints();
  phiCharge.assign(static_cast<std::size_t>(n * ns), 0.0);
  TablesP1::valeursBase(n, *regleCharge, phiCharge.data());
  force.assign(static_cast<std::size_t>(ns * d), 0.0);
  forceEvaluee = false;
}

int ElasticiteMixte::set_parametres(Simplex* e, int nbChamps, SimplexChamp** v, TabCL* tab)
{
  if (!regleVolume) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  if (!e || e->getNbNoeuds() != n || e->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n",
                 donneNom().c_str(), n, d);
  initialise_a_b_loc();
  phase = 0;
  forceEvaluee = false;
  element = e;
  conditions = tab;
  champForce = nullptr;
  // A boundary-face row whose last node has no coordinates: only the face
  // term is asked of it.
  surFace = e->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max();
  if (surFace) return 0;
  const int requis = adiabatique ? 5 : 4;
  if (nbChamps < requis || !v || !v[0] || !v[2] || !v[3] || (adiabatique && !v[4]))
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut %d\n", donneNom().c_str(),
                 nbChamps, requis);
  // A reversed element gives the same system.
  mesure = std::fabs(e->calculMesure(nullptr));
  e->calculJacobienInverse();
  TablesP1::gradientsReels(*e, 1, gradReference.data(), grad.data());
  TablesP1::verifieNonDegenere(*e, mesure, grad.data(), static_cast<int>(grad.size()), donneNom());
  TablesP1::valeursAuxPoints(*v[0], *regleVolume, nv, 1, donneNom(), "mu", mu.data());
  TablesP1::valeursAuxPoints(*v[2], *regleVolume, nv, 1, donneNom(), "kappa", kappa.data());
  TablesP1::valeursAuxPoints(*v[3], *regleVolume, nv, 1, donneNom(), "lambda", lambda.data());
  if (adiabatique) TablesP1::valeursAuxPoints(*v[4], *regleVolume, nv, 1, donneNom(), "kappa_a", kappaA.data());
  champForce = v[1];
  return 0;
}

void ElasticiteMixte::calculBlocCisaillement(double* A)
{
  // P1 gradients are constant: the rule only weighs mu.
  double eta = 0.0;
  for (int q = 0; q < nv; ++q) eta += regleVolume->donnePoids(q) * mu[static_cast<std::size_t>(q)];
  TablesP1::blocVisqueux(d, grad.data(), mesure * eta, A);
}

void ElasticiteMixte::calculBlocDivergence(double* A)
{
  double c = 0.0;
  for (int q = 0; q < nv; ++q) {
    const auto k = static_cast<std::size_t>(q);
    c += regleVolume->donnePoids(q) * (lambda[k] - kappa[k] + (adiabatique ? kappaA[k] : 0.0));
  }
  const int nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < d; ++l) A[(i * d + k) * nd + j * d + l] = mesure * c * gradient(i, k) * gradient(j, l);
}

void ElasticiteMixte::calculBlocCouplage(double* B)
{
  const int nd = n * d;
  for (int i = 0; i < n; ++i) {
    double moyenne = 0.0;
    for (int q = 0; q < nv; ++q) moyenne += regleVolume->donnePoids(q) * phiVolume[static_cast<std::size_t>(i * nv + q)];
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < d; ++l) B[i * nd + j * d + l] = -mesure * moyenne * gradient(j, l);
  }
}

void ElasticiteMixte::calculBlocPression(double* C)
{
  for (int q = 0; q < nv; ++q) {
    const double k = kappa[static_cast<std::size_t>(q)];
    if (!(k > 0.0) || !std::isfinite(k))
      ErreurFatale("Erreur : %s : kappa (champ parametre 2) vaut %g, une valeur positive finie est attendue\n",
                   donneNom().c_str(), k);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < nv; ++q)
        s += regleVolume->donnePoids(q) * phiVolume[static_cast<std::size_t>(i * nv + q)] *
             phiVolume[static_cast<std::size_t>(j * nv + q)] / kappa[static_cast<std::size_t>(q)];
      C[i * n + j] = -mesure * s;
    }
}

void ElasticiteMixte::condenseBulle(double* Cc, double* gc, const double* F)
{
  // Bubble-pressure coupling: the bubble (1 at the centroid) against N_i.
  double Bb[4][3] = {};
  for (int i = 0; i < n; ++i)
    for (int l = 0; l < d; ++l) {
      double s = 0.0;
      for (int j = 0; j < n; ++j) s += (j == i ? 1.0 / n : (n + 1.0) / n) * gradient(j, l);
      Bb[i][l] = mesure / n * s;
    }
  // Bubble stiffness: mu (delta_lm |g_k|^2 + g_kl g_km) + (lambda - kappa)
  // g_km g_kl summed over the vertices k, which turns with the element.
  double moyenneMu = 0.0, moyenneC = 0.0;
  for (int q = 0; q < nv; ++q) {
    const auto k = static_cast<std::size_t>(q);
    moyenneMu += regleVolume->donnePoids(q) * mu[k];
    moyenneC += regleVolume->donnePoids(q) * (lambda[k] - kappa[k]);
  }
  double M[9] = {};
  for (int l = 0; l < d; ++l)
    for (int m = 0; m < d; ++m) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) {
        double carre = 0.0;
        for (int j = 0; j < d; ++j) carre += gradient(k, j) * gradient(k, j);
        s += moyenneMu * ((l == m ? carre : 0.0) + gradient(k, l) * gradient(k, m)) +
             moyenneC * gradient(k, m) * gradient(k, l);
      }
      M[l * d + m] = n * mesure * s;
    }
  double inv[9];
  const double det = TablesP1::inversePetite(d, M, inv);
  if (!std::isfinite(det) || det == 0.0)
    ErreurFatale("Erreur : %s : matrice de bulle singuliere (determinant %g, mesure %g)\n", donneNom().c_str(), det,
                 mesure);
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < n; ++h) {
      double s = 0.0;
      for (int l = 0; l < d; ++l)
        for (int m = 0; m < d; ++m) s += Bb[i][l] * inv[l * d + m] * Bb[h][m];
      Cc[i * n + h] = -s;
    }
    double s = 0.0;
    for (int l = 0; l < d; ++l)
      for (int m = 0; m < d; ++m) s += Bb[i][l] * inv[l * d + m] * F[m];
    gc[i] = s;
  }
}

void ElasticiteMixte::evalueForce()
{
  if (forceEvaluee) return;
  TablesP1::valeursAuxPoints(*champForce, *regleCharge, ns, d, donneNom(), "force", force.data());
  forceEvaluee = true;
}

void ElasticiteMixte::prepareCondensation(int appelant)
{
  if (phase == 0 || phase == appelant) {
    double F[3] = {};
    if (champForce) {
      evalueForce();
      for (int q = 0; q < ns; ++q)
        for (int l = 0; l < d; ++l)
          F[l] += mesure / n * regleCharge->donnePoids(q) * force[static_cast<std::size_t>(q * d + l)];
    }
    condenseBulle(Cchapeau.data(), gchapeau.data(), F);
  }
  phase = appelant;
}

void ElasticiteMixte::calcul_a_loc()
{
  if (surFace || !element) return;
  std::fill(a_loc, a_loc + tailleA(), 0.0);
  calculBlocCisaillement(blocDeplacement.data());
  ajoute_bloc_a_loc(0, 0, blocDeplacement.data(), 0, 0);
  calculBlocDivergence(blocDeplacement.data());
  ajoute_bloc_a_loc(0, 0, blocDeplacement.data(), 0, 0);
  calculBlocCouplage(blocCouplage.data());
  ajoute_bloc_a_loc(1, 0, blocCouplage.data(), 1, 0);
  calculBlocPression(blocPression.data());
  ajoute_bloc_a_loc(1, 1, blocPression.data(), 0, 0);
  prepareCondensation(1);
  ajoute_bloc_a_loc(1, 1, Cchapeau.data(), 0, 0);
}

void ElasticiteMixte::calcul_b_loc()
{
  if (surFace || !element) return;
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  if (!champForce) return;
  evalueForce();
  prepareCondensation(2);
  const int bs = d + 1;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int q = 0; q < ns; ++q)
        s += regleCharge->donnePoids(q) * phiCharge[static_cast<std::size_t>(i * ns + q)] *
             force[static_cast<std::size_t>(q * d + k)];
      b_loc[i * bs + k] += mesure * s;
    }
    b_loc[i * bs + d] += gchapeau[static_cast<std::size_t>(i)];
  }
}

int ElasticiteMixte::calcul_b_loc_neumann()
{
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  if (surFace || !element) return 0;  // no opposite vertex: no outward side to tell
  TermesFace::ajoutePressionImposee(*element, conditions, d, d + 1, *regleFace, phiFace.data(), false, b_loc);
  return 0;
}

void ElasticiteMixte::chargeSurfacique()
{
  if (surFace || !element) return;
  TermesFace::ajouteTraction(*element, conditions, d, d + 1, *regleFace, phiFace.data(), b_loc);
}

void enregistreElasticiteMixte()
{
  static ElasticiteMixte* prototype = new ElasticiteMixte(exemplaire);
  (void)prototype;
}
