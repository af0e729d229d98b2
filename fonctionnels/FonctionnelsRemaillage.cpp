#include <petscsys.h>

#include "fonctionnels/FonctionnelsRemaillage.h"

#include "champs/simplex/SimplexChamp.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "utilitaires/Lapack.h"
#include "utilitaires/Messages.h"
#include "utilitaires/ValeursPropresPetites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

int lireEntierRemaillage(ManagerDeFichier& bloc, const char* cle, int defaut)
{
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(defaut, std::string(cle));
  return defaut;
}

std::string lireMotRemaillage(ManagerDeFichier& bloc, const char* cle, const char* defaut)
{
  std::string mot(defaut);
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(mot, std::string(cle));
  return mot;
}

// The derivative sets of one element dimension: the gradient of a nodal set
// of n components (n d values) and the work set of one axis (n values).
void prepareJeuxRemaillage(int d, int n, int& dimensionJeux, std::unique_ptr<SimplexChampDefaut>& gradient,
                 std::unique_ptr<SimplexChampDefaut>& derivee)
{
  if (dimensionJeux == d && gradient && derivee) return;
  gradient.reset(creeSimplexChamp(0, n * d, 1));
  derivee.reset(creeSimplexChamp(0, n, 1));
  if (!gradient || !derivee)
    ErreurFatale("Erreur : pas de jeu de valeurs de %d composantes pour les derivees en dimension %d\n", n * d, d);
  dimensionJeux = d;
}

// The element gradient of a nodal set of n components into `gradient`; a set
// that is not nodal, or that has another component count, ends the run.
const double* gradientNodalRemaillage(const SimplexChampDefaut& champ, int n, Simplex* simplex, SimplexChampDefaut& gradient,
                            SimplexChampDefaut& derivee, const char* classe, int position)
{
  if (champ.getDegre() != 1 || champ.donneTailleBloc() != n)
    ErreurFatale("Erreur : le fonctionnel %s derive le champ parametre %d, qui doit etre un champ aux noeuds a %d "
                 "composantes (il est de degre %d a %d composantes)\n",
                 classe, position, n, champ.getDegre(), champ.donneTailleBloc());
  if (champ.gradient(simplex, &gradient, &derivee) == nullptr)
    ErreurFatale("Erreur : le fonctionnel %s ne sait pas deriver le champ parametre %d sur cet element\n", classe,
                 position);
  return gradient.getValeursNoeud(0);
}

double valeurRemaillage(const SimplexChampDefaut& jeu) { return jeu.getValeursNoeud(0)[0]; }

// h kept within [1/4, 2] of the nearest of the box sides [b, a]: of b below
// it, of a above it, of h itself between them.
double corrigeTailleBoite(double h, double a, double b)
{
  const double r = h <= b ? b : (h >= a ? a : h);
  return r * std::min(std::max(h / r, 0.25), 2.0);
}

} // namespace

// ---------------------------------------------------------------------------
// Metric from the Hessian

SsfRemaillageHessien::SsfRemaillageHessien(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  metrique = lireEntierRemaillage(*bloc, "Metrique", 0);
  isotrope = lireEntierRemaillage(*bloc, "Isotrope", 0);
  correctionTaille = lireEntierRemaillage(*bloc, "CorrectionTaille", 0);
  typeAdimErreur = lireMotRemaillage(*bloc, "TypeAdimErreur", "");
  erreurUtilisee = lireMotRemaillage(*bloc, "ErreurUtilisee", "Relative");
  hessien = lireEntierRemaillage(*bloc, "Hessien", 0);
  // The words are compared once, exactly.
  valeurMax = typeAdimErreur == "ValeurMax";
  ecartMaxMin = typeAdimErreur == "EcartMaxMin";
  relatif = erreurUtilisee == "Relative";
}

SsfRemaillageHessien::~SsfRemaillageHessien() = default;

void SsfRemaillageHessien::calcule()
{
  switch (simplex->getDimension()) {
  case 1: calculeEnDimension<1>(); break;
  case 2: calculeEnDimension<2>(); break;
  case 3: calculeEnDimension<3>(); break;
  default:
    ErreurFatale("Erreur : le fonctionnel %s : un element de dimension %d n'a pas de metrique\n", nomClasse,
                 simplex->getDimension());
  }
}

template <int d>
void SsfRemaillageHessien::calculeEnDimension()
{
  constexpr int n = d + 1;
  const int nbParametres = parametres ? static_cast<int>(parametres->size()) : 0;

  // 1 and 2: the constant, the bounds of the metric and the target.
  constexpr double c = 0.5 * (static_cast<double>(d) / n) * (static_cast<double>(d) / n);
  const double hmax = valeurRemaillage(parametre(2)), hmin = valeurRemaillage(parametre(3));
  const double mlo = 1.0 / (hmax * hmax), mhi = 1.0 / (hmin * hmin);
  const double epsilon = valeurRemaillage(parametre(4));

  // 3: the range values.
  double vmax = 0.0, vmin = 0.0;
  if (valeurMax || ecartMaxMin) {
    if (nbParametres < 6) ErreurFatale("%s", " nb de champs prametres insuffisant : donner la valeur Max  \n");
    vmax = valeurRemaillage(parametre(5));
    if (ecartMaxMin) {
      if (nbParametres < 7)
        ErreurFatale("%s", " nb de champs prametres insuffisant : donner les valeurs Max et Min \n");
      vmin = valeurRemaillage(parametre(6));
    }
  }

  // 4: H, the symmetric part of the element gradient of the node gradient
  // (the derivatives of the linear interpolation, from the shape-function
  // gradients: entry a + c d of the gradient is component c along axis a).
  const SimplexChampDefaut& gradient = parametre(1);
  if (gradient.getDegre() != 1 || gradient.donneTailleBloc() != d || gradient.donneNbNoeudsStockes() < n)
    ErreurFatale("Erreur : le fonctionnel %s derive le champ parametre 1, qui doit etre un champ aux noeuds a %d "
                 "composantes (il est de degre %d a %d composantes)\n",
                 nomClasse, d, gradient.getDegre(), gradient.donneTailleBloc());
  simplex->calculJacobienInverse();
  double g[d * d];
  const double* v0 = gradient.getValeursNoeud(0);
  for (int i = 0; i < d * d; ++i) g[i] = 0.0;
  for (int k = 1; k < n; ++k) {
    const double* vk = gradient.getValeursNoeud(k);
    const double* ligne = simplex->getLigneGradient(k - 1);
    for (int composante = 0; composante < d; ++composante)
      for (int axe = 0; axe < d; ++axe) g[axe + composante * d] += (vk[composante] - v0[composante]) * ligne[axe];
  }
  double h[d * d];
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) h[i * d + j] = 0.5 * (g[j + i * d] + g[i + j * d]);

  // 5: the normalisation.
  double gn = 1.0;
  if (relatif && !ecartMaxMin) {
    const SimplexChampDefaut& u = parametre(0);
    double somme = 0.0;
    for (int v = 0; v < n; ++v) somme += u.getValeursNoeud(v)[0];
    gn = std::fabs(somme / n);
  }
  if (ecartMaxMin)
    gn = std::fabs(vmax - vmin);
  else if (valeurMax)
    gn = std::fabs(gn) > 0.001 * std::fabs(vmax) ? std::fabs(gn) : 0.001 * std::fabs(vmax);

  // 6: eigenvalues ascending, eigenvector j in h[j d .. j d + d - 1]. The
  // rotations first; LAPACK on what they cannot decompose (they leave h as
  // it was then).
  double lambda[d], travail[3 * 3];
  if (valeursPropresSymetriquesPetites(d, h, lambda) != 0 &&
      valeursPropresSymetriques(d, h, lambda, true, travail, 3 * 3) != 0) {
    std::fprintf(stderr, "Erreur dans le calcul des vecteurs propres: dans SsfRemaillageHessien \n");
    std::fflush(stderr);
    ErreurFatale("Erreur : SsfRemaillageHessien : la decomposition en elements propres n'a pas converge\n");
  }

  // 7 and 8: the sizes. Written with these comparisons, an undefined
  // product (an infinite scale times a zero curvature) gives mlo.
  // 9: the metric's eigenvalues, 1/h = sqrt(K) or 1/h^2 = K (the sizes
  // themselves only where the box corrects them).
  const double e = c / (epsilon * gn);
  double taille[d], mu[d];
  const double a = correctionTaille != 0 ? simplex->tailleBoiteMax() : 0.0;
  const double b = correctionTaille != 0 ? simplex->tailleBoiteMin() : 0.0;
  for (int j = 0; j < d; ++j) {
    const double produit = e * std::fabs(lambda[j]);
    double k = produit > mlo ? produit : mlo;
    if (k > mhi) k = mhi;
    const double inverse = std::sqrt(k);
    taille[j] = 1.0 / inverse;
    if (correctionTaille != 0) {
      taille[j] = corrigeTailleBoite(taille[j], a, b);
      mu[j] = metrique == 0 ? 1.0 / taille[j] : 1.0 / (taille[j] * taille[j]);
    } else {
      mu[j] = metrique == 0 ? inverse : k;
    }
  }

  // 10: the second output needs a second solution.
  const int nbSolutions = solutions ? static_cast<int>(solutions->size()) : 0;
  if (hessien != 0 && nbSolutions < 2) hessien = 0;

  // 11: the outputs.
  double* m = solution(0, d * d).getValeursNoeud(0);
  double* m2 = hessien != 0 ? solution(1, d * d).getValeursNoeud(0) : nullptr;
  for (int i = 0; i < d * d; ++i) m[i] = 0.0;
  if (m2)
    for (int i = 0; i < d * d; ++i) m2[i] = 0.0;
  if (isotrope != 0) {
    const double hPetite = *std::min_element(taille, taille + d);
    const double valeur = metrique == 0 ? 1.0 / hPetite : 1.0 / (hPetite * hPetite);
    for (int i = 0; i < d; ++i) m[i * d + i] = valeur;
    if (m2)
      for (int j = 0; j < d; ++j) m2[j * d + j] = mu[j] * mu[j];
    return;
  }
  for (int q = 0; q < d; ++q) {
    const double* v = h + q * d;
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) {
        m[i * d + j] += mu[q] * v[i] * v[j];
        if (m2) m2[i * d + j] += mu[q] * mu[q] * v[i] * v[j];
      }
  }
}

// ---------------------------------------------------------------------------
// Size from the gradient

SsfRemaillageGradient::~SsfRemaillageGradient() = default;

void SsfRemaillageGradient::calcule()
{
  const int d = simplex->getDimension();
  const SimplexChampDefaut& u = parametre(0);
  prepareJeuxRemaillage(d, 1, dimensionJeux, gradientU, derivee);
  const double* g = gradientNodalRemaillage(u, 1, simplex, *gradientU, *derivee, nomClasse, 0);
  double carre = 0.0;
  for (int a = 0; a < d; ++a) carre += g[a] * g[a];
  const double norme = std::sqrt(carre);

  const double a = valeurRemaillage(parametre(1));
  const double hmax = valeurRemaillage(parametre(2)), hmin = valeurRemaillage(parametre(3));
  double h = hmax;
  if (norme != 0.0) h = std::min(hmax, std::max(a / norme, hmin));
  if (parametres->size() == 5 && valeurRemaillage(parametre(4)) < u.getValeursNoeud(0)[0]) h = hmin;

  double* s = solution(0).getValeursNoeud(0);
  const double ancienne = s[0];
  double r = ancienne != 0.0 ? h / ancienne : 1.0;
  r = std::min(std::max(r, 0.25), 2.0);
  s[0] = r * ancienne;
}

void enregistreFonctionnelsRemaillage()
{
  enregistreFonctionnel<SsfRemaillageHessien>();
  enregistreFonctionnel<SsfRemaillageGradient>();
}

} // namespace nuv
