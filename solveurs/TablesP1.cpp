#include "solveurs/TablesP1.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace TablesP1 {

namespace {

std::unique_ptr<SimplexChampDefaut> sonde(int nbSommets)
{
  std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(1, 1, nbSommets));
  if (!s) ErreurFatale("Erreur : pas de valeurs P1 scalaires sur %d sommets\n", nbSommets);
  return s;
}

// The probe equals 1 at vertex i and 0 elsewhere: it is phi_i.
void fixeSommet(SimplexChampDefaut& s, int nbSommets, int i)
{
  for (int j = 0; j < nbSommets; ++j) s.getValeursNoeud(j)[0] = j == i ? 1.0 : 0.0;
}

}  // namespace

void valeursBase(int nbSommets, const nuv::IntegSimplex& regle, double* phi)
{
  valeursBase(nbSommets, regle, regle.donneNbPoints(), phi);
}

void valeursBase(int nbSommets, const nuv::IntegSimplex& regle, int np, double* phi)
{
  auto s = sonde(nbSommets);
  for (int i = 0; i < nbSommets; ++i) {
    fixeSommet(*s, nbSommets, i);
    for (int m = 0; m < np; ++m) s->combinaison(regle.donnePoint(m), phi + i * np + m);
  }
}

void gradientsReference(int dimension, const nuv::IntegSimplex& regle, double* gradients)
{
  const int d = dimension, n = d + 1, np = regle.donneNbPoints();
  std::unique_ptr<Simplex> reference(Simplex::creeSimplex(d, n));
  if (!reference) ErreurFatale("Erreur : pas de simplexe de dimension %d a %d sommets\n", d, n);
  reference->simplexDeReference();
  reference->calculJacobienInverse();
  auto s = sonde(n);
  std::unique_ptr<SimplexChampDefaut> gradient;
  std::unique_ptr<double[]> valeur(new double[d]);
  for (int i = 0; i < n; ++i) {
    fixeSommet(*s, n, i);
    gradient.reset(s->gradient(reference.get(), gradient.release(), nullptr));
    if (!gradient) ErreurFatale("Erreur : gradient P1 impossible sur le simplexe de reference\n");
    for (int m = 0; m < np; ++m) {
      gradient->combinaison(regle.donnePoint(m), valeur.get());
      for (int k = 0; k < d; ++k) gradients[(i * d + k) * np + m] = valeur[k];
    }
  }
}

void gradientsReels(const Simplex& element, int np, const double* reference, double* reels)
{
  const int d = element.getDimension(), n = d + 1;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int m = 0; m < np; ++m) {
        double s = 0.0;
        for (int j = 0; j < d; ++j) s += reference[(i * d + j) * np + m] * element.getLigneGradient(j)[k];
        reels[(i * d + k) * np + m] = s;
      }
}

void verifieNonDegenere(const Simplex& element, double mesure, const double* gradients, int taille,
                        const std::string& nom)
{
  bool fini = std::isfinite(mesure);
  for (int k = 0; fini && k < taille; ++k) fini = std::isfinite(gradients[k]);
  if (fini && mesure > 0.0) return;
  std::ostringstream sommets;
  for (int i = 0; i < element.getNbNoeuds(); ++i) {
    sommets << (i ? " (" : "(");
    for (int k = 0; k < element.getDimension(); ++k) sommets << (k ? ", " : "") << element.donneNoeud(i)[k];
    sommets << ")";
  }
  ErreurFatale("Erreur : %s : element degenere (mesure %g) : %s\n", nom.c_str(), mesure, sommets.str().c_str());
}

int lireNbChampsParametres(ManagerDeFichier* bloc)
{
  if (!bloc || !bloc->existeCle("NbChampParametre"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  int nombre = 0;
  bloc->lireCleFormatee(nombre, std::string("NbChampParametre"));
  return nombre;
}

void verifieNbChampsParametres(int donne, int minimum)
{
  if (donne < minimum)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : Verifiez le nombre de champs parametres!!!\n");
}

void verifieNbChampsParametres(int donne, int minimum, const std::string& nom)
{
  if (donne < minimum)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : NbChampParametre vaut %d, il faut au moins %d champs parametres\n",
                         nom.c_str(), donne, minimum);
}

std::unique_ptr<nuv::IntegSimplex> regle(int dimension, int degre, const std::string& nom)
{
  const int genre = 1;
  std::unique_ptr<nuv::IntegSimplex> r(nuv::IntegSimplex::creeIntegSimplex(dimension, &degre, &genre));
  if (!r)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : pas de regle d'integration de degre %d en dimension %d "
                         "(LeDegreSecondMembre)\n",
                         nom.c_str(), degre, dimension);
  return r;
}

void valeursAuxPoints(const SimplexChamp& champ, const nuv::IntegSimplex& regle, int np, int nb,
                      const std::string& nom, const char* quoi, double* sortie)
{
  const int c = champ.getNbComposantes();
  if (c < nb) ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", nom.c_str(), quoi, c, nb);
  // Runs for every element: the usual fields (up to a 3D tensor) need no
  // allocation.
  std::array<double, 16> pile{};
  std::vector<double> tas(c > 16 ? static_cast<std::size_t>(c) : 0);
  double* valeur = c > 16 ? tas.data() : pile.data();
  for (int q = 0; q < np; ++q) {
    champ.combinaison(regle.donnePoint(q), valeur);
    std::copy_n(valeur, nb, sortie + static_cast<std::size_t>(q) * nb);
  }
}

void valeursSommets(const SimplexChamp& champ, int nbSommets, int nb, const std::string& nom, const char* quoi,
                    double* sortie)
{
  const int c = champ.getNbComposantes();
  if (c < nb) ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", nom.c_str(), quoi, c, nb);
  if (nbSommets < 1 || nbSommets > 4)
    ErreurFatale("Erreur : %s : valeurs du champ %s sur %d sommets\n", nom.c_str(), quoi, nbSommets);
  const int m = champ.getNbNoeuds();
  // Runs for every element: the P0 and P1 sets of the element loop hand
  // their values over in one copy.
  std::array<double, 64> pile{};
  const bool direct = champ.getFabrique() == FabriqueSimplexChamp::Connue && c * m <= 64 &&
                      ((champ.getDegre() == 0 && m == 1) || (champ.getDegre() == 1 && m == nbSommets));
  if (direct) {
    champ.copieValeurs(pile.data());
    for (int i = 0; i < nbSommets; ++i) std::copy_n(pile.data() + (m == 1 ? 0 : i * c), nb, sortie + i * nb);
    return;
  }
  std::array<double, 4> poids{};
  std::vector<double> tas(c > 64 ? static_cast<std::size_t>(c) : 0);
  double* valeur = c > 64 ? tas.data() : pile.data();
  for (int i = 0; i < nbSommets; ++i) {
    poids.fill(0.0);
    poids[static_cast<std::size_t>(i)] = 1.0;
    champ.combinaison(poids.data(), valeur);
    std::copy_n(valeur, nb, sortie + i * nb);
  }
}

void blocVisqueux(int d, const double* g, double eta, double* A)
{
  const int n = d + 1, nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double gg = 0.0;
      for (int k = 0; k < d; ++k) gg += g[i * d + k] * g[j * d + k];
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          const double v = eta * ((k == l ? gg : 0.0) + g[i * d + l] * g[j * d + k]);
          A[(i * d + k) * nd + j * d + l] = v;
          A[(j * d + l) * nd + i * d + k] = v;
        }
    }
}

void ajouteLaplacien(int d, const double* g, double facteur, double* A)
{
  const int n = d + 1;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double gg = 0.0;
      for (int k = 0; k < d; ++k) gg += g[i * d + k] * g[j * d + k];
      A[i * n + j] += facteur * gg;
    }
}

double inversePetite(int d, const double* a, double* inv)
{
  if (d == 2) {
    const double det = a[0] * a[3] - a[1] * a[2];
    inv[0] = a[3] / det;
    inv[1] = -a[1] / det;
    inv[2] = -a[2] / det;
    inv[3] = a[0] / det;
    return det;
  }
  const double c00 = a[4] * a[8] - a[5] * a[7], c01 = a[5] * a[6] - a[3] * a[8], c02 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  inv[0] = c00 / det;
  inv[1] = (a[2] * a[7] - a[1] * a[8]) / det;
  inv[2] = (a[1] * a[5] - a[2] * a[4]) / det;
  inv[3] = c01 / det;
  inv[4] = (a[0] * a[8] - a[2] * a[6]) / det;
  inv[5] = (a[2] * a[3] - a[0] * a[5]) / det;
  inv[6] = c02 / det;
  inv[7] = (a[1] * a[6] - a[0] * a[7]) / det;
  inv[8] = (a[0] * a[4] - a[1] * a[3]) / det;
  return det;
}

}  // namespace TablesP1
