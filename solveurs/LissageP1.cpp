/*
 * Assembles a P1 mass matrix plus an optional diffusion term, with the weak gradient of a scalar
 * or the weak divergence of a vector on the right. The block size B selects the form: B == d means
 * gradient, otherwise divergence, and it also fixes the layout of parametre. lireParametres sets B
 * before initialise sizes the arrays from it; set_parametres then loads one element for
 * calcul_a_loc and calcul_b_loc. The element blocks are built in scratch buffers and added to the
 * local system.
 */
#include "solveurs/LissageP1.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string LissageP1::nomType = "LissageP1";

LissageP1::LissageP1(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

LissageP1::LissageP1(ManagerDeFichier* bloc) : SolveurMultiChamp(bloc) {}

LissageP1::LissageP1() = default;

// In a constructor the virtual call reaches this class's initialise, not an override in a derived
// class.
LissageP1::LissageP1(int dimension, int nbNoeuds, int nbParametres) { initialise(dimension, nbNoeuds, nbParametres); }

LissageP1::~LissageP1() = default;

int LissageP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  // The key is optional, so without this reset a second read on the same object could keep the
  // earlier size.
  B = 1;
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // s or h is read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 1, donneNom());
  if (b->existeCle("Dimension"))
    b->lireCleFormatee(B, std::string("Dimension"));
  else if (estProcesseurMaitre())
    std::printf("Attention : Par défaut, la taille des blocs est de 1\n");
  // Only these two sizes have a right-hand side for every unknown.
  if (B != 1 && B != dimension)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : la cle Dimension vaut %d, 1 ou %d est attendu\n",
                         donneNom().c_str(), B, dimension);
  return initialise(dimension, nbNoeuds, nbParametres);
}

int LissageP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  if (dimension < 1 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements de %d sommets en dimension %d, des simplexes attendus\n",
                         donneNom().c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  nbParametres_ = nbParametres;
  setChamps(1, &B);
  setSymetrique(0);
  setBlockSize(B);
  setTaille(n, n);
  setEntite(0);
  setResolution(4, -1);
  alloue_a_b_loc();
  const auto nB = static_cast<std::size_t>(n * B);
  blocElement.assign(nB * nB, 0.0);
  blocSecondMembre.assign(nB, 0.0);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  // The mass integrand N_i N_j has degree 2, hence the argument 1. The call needs n and d, set
  // above, and replaces a rule chosen earlier through setOrdreIntegration.
  setOrdreIntegration(1);
  regleVolume = TablesP1::regle(d, 1, donneNom());
  nv = regleVolume->donneNbPoints();
  // In 1D, B = 1 also equals d, so the gradient form and its scalar field apply there.
  parametre.assign(static_cast<std::size_t>(nv * (B == d ? 1 : d)), 0.0);
  coefficient.assign(static_cast<std::size_t>(nv), 0.0);
  gradReference.assign(static_cast<std::size_t>(n * d * nv), 0.0);
  TablesP1::gradientsReference(d, *regleVolume, gradReference.data());
  grad.assign(static_cast<std::size_t>(n * d), 0.0);
  initialise_a_b_loc();
  return 0;
}

void LissageP1::setOrdreIntegration(int a)
{
  regleMasse = TablesP1::regle(d, a + 1, donneNom());
  nm = regleMasse->donneNbPoints();
  phiMasse.assign(static_cast<std::size_t>(n * nm), 0.0);
  TablesP1::valeursBase(n, *regleMasse, phiMasse.data());
}

int LissageP1::set_parametres(Simplex* e, int nbChamps, SimplexChamp** v, TabCL*)
{
  // A boundary-face row without its opposite vertex asks for a face term only.
  surFace = TablesP1::verifieElement(e, d, n, regleVolume != nullptr, donneNom());
  initialise_a_b_loc();
  // The flag outlives the element: without this reset, one that comes without c would be smoothed
  // with values left from another.
  avecCoefficient = false;
  if (surFace) return 0;
  if (nbChamps < 1 || !v || !v[0])
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins 1\n",
                 donneNom().c_str(), nbChamps);
  mesure = TablesP1::geometrieElement(*e, 1, gradReference.data(), grad.data(), static_cast<int>(grad.size()),
                                      donneNom());
  TablesP1::valeursAuxPoints(*v[0], *regleVolume, nv, B == d ? 1 : d, donneNom(), B == d ? "s" : "h",
                             parametre.data());
  // Only the solver's own fields: the loop hands the face solvers' after them.
  if (std::min(nbChamps, nbParametres_) >= 2 && v[1]) {
    // With one declared field and nbChamps = 3 the smaller count is 1, so v[1], a face solver's
    // field, is not taken for c.
    TablesP1::valeursAuxPoints(*v[1], *regleVolume, nv, 1, donneNom(), "c", coefficient.data());
    avecCoefficient = true;
  }
  return 0;
}

void LissageP1::calculMasse(double* A) const
{
  const int nB = n * B;
  std::fill(A, A + nB * nB, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < nm; ++q)
        s += regleMasse->donnePoids(q) * phiMasse[static_cast<std::size_t>(i * nm + q)] *
             phiMasse[static_cast<std::size_t>(j * nm + q)];
      // Components do not couple: only equal k are linked. With n = 3 and B = 2, nodes i = 1, j =
      // 2 and k = 1 give row 3, column 5 of a 6 by 6 block, index 23.
      for (int k = 0; k < B; ++k) A[(i * B + k) * nB + j * B + k] = mesure * s;
    }
}

void LissageP1::calculRigidite(double* A) const
{
  const int nB = n * B;
  std::fill(A, A + nB * nB, 0.0);
  if (!avecCoefficient) return;
  double c = 0.0;
  // The gradients are constant over the element, so c can be summed over the points first and
  // taken out of the integral.
  for (int q = 0; q < nv; ++q) c += regleVolume->donnePoids(q) * coefficient[static_cast<std::size_t>(q)];
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double gg = 0.0;
      for (int m = 0; m < d; ++m) gg += gradient(i, m) * gradient(j, m);
      for (int k = 0; k < B; ++k) {
        A[(i * B + k) * nB + j * B + k] = mesure * c * gg;
        // For i == j this writes the same cell as the line above; assigning instead of adding
        // keeps the diagonal from counting twice.
        A[(j * B + k) * nB + i * B + k] = mesure * c * gg;
      }
    }
}

void LissageP1::secondMembreGradient(double* b) const
{
  double s = 0.0;
  for (int q = 0; q < nv; ++q) s += regleVolume->donnePoids(q) * parametre[static_cast<std::size_t>(q)];
  // Needs B == d, because j is both the component of the unknown and the gradient direction. The
  // minus sign comes from integration by parts.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < B; ++j) b[i * B + j] = -mesure * s * gradient(i, j);
}

void LissageP1::secondMembreDivergence(double* b) const
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < nv; ++q)
      for (int k = 0; k < d; ++k)
        s += regleVolume->donnePoids(q) * gradient(i, k) * parametre[static_cast<std::size_t>(q * d + k)];
    // One entry per node, which fills the whole vector only when B = 1.
    b[i] = -mesure * s;
  }
}

void LissageP1::calcul_a_loc()
{
  if (surFace) return;
  std::fill(a_loc, a_loc + tailleA(), 0.0);
  calculMasse(blocElement.data());
  // calculRigidite clears and refills the same buffer, so the mass has to be added before it runs.
  ajoute_bloc_a_loc(0, 0, blocElement.data(), 0, 0);
  calculRigidite(blocElement.data());
  ajoute_bloc_a_loc(0, 0, blocElement.data(), 0, 0);
}

void LissageP1::calcul_b_loc()
{
  if (surFace) return;
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  if (B == d)
    secondMembreGradient(blocSecondMembre.data());
  else
    secondMembreDivergence(blocSecondMembre.data());
  ajoute_bloc_b_loc(0, blocSecondMembre.data());
}

void enregistreLissageP1()
{
  // The static local builds the prototype on the first call; later calls do nothing.
  static LissageP1* prototype = new LissageP1(exemplaire);
  (void)prototype;
}
