/*
 * Builds the element systems of two local solvers on P1 simplices: a mass-matrix projection of a
 * field of C components, and a scalar smoothing that adds a diffusion term to the mass matrix.
 * Reading the keys, or the direct constructor, leads to initialise, which sizes the arrays and
 * tabulates the rules and shape values on the reference element. For an element, set_parametres
 * then clears the local system and stores the measure and field values, and calcul_a_loc and
 * calcul_b_loc work from those stored values. For a boundary-face row, surFace makes both return
 * at once, so the cleared system stays zero.
 */
#include "solveurs/P0toP1.h"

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
#include <limits>

const std::string P0toP1::nomType = "P0toP1";
const std::string LissageP0toP1::nomType = "LissageP0toP1";

namespace {

// A boundary-face row: another node count, or a last node without
// coordinates.
bool rangeeDeFaceProjection(const Simplex* element, int n, int d)
{
  // The node count is tested first, so node n - 1 is read only when the element has n nodes. With
  // n = 3, a two-node edge is a face by its count, and a three-node entry is one when its last
  // node's first coordinate is the largest double.
  return element->getNbNoeuds() != n || element->getDimension() != d ||
         element->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max();
}

void verifieSimplexeProjection(const std::string& nom, int d, int n)
{
  // Linear simplices only: d = 2 needs n = 3 and d = 3 needs n = 4, so a six-node triangle stops
  // here.
  if (d < 1 || d > 3 || n != d + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des simplexes de %d sommets attendus\n",
                 nom.c_str(), n, d, d + 1);
}

}  // namespace

// --- P0toP1 ----------------------------------------------------------------------

P0toP1::P0toP1(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

P0toP1::P0toP1(int dimension, int nbNoeuds, int nbParametres, int nbComposantes)
{
  initialise(dimension, nbNoeuds, nbParametres, nbComposantes);
}

// Defined here because the header only forward-declares IntegSimplex, and the unique_ptr members
// need the complete type to delete it.
P0toP1::~P0toP1() = default;

int P0toP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  TablesP1::verifieNbChampsParametres(nbParametres, 1, donneNom());
  // The key gives the number of components C of the field, not the space dimension: 3 on triangles
  // gives a 9 x 9 element matrix.
  if (!b->existeCle("Dimension"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle Dimension n'existe pas!!!\n");
  int composantes = 0;
  b->lireCleFormatee(composantes, std::string("Dimension"));
  // It sizes the element system.
  if (composantes < 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : la cle Dimension vaut %d, au moins 1 attendu\n",
                         donneNom().c_str(), composantes);
  return initialise(dimension, nbNoeuds, nbParametres, composantes);
}

int P0toP1::initialise(int dimension, int nbNoeuds, int nbParametres, int nbComposantes)
{
  verifieSimplexeProjection(donneNom(), dimension, nbNoeuds);
  d = dimension;
  n = nbNoeuds;
  C = nbComposantes;
  simplex = nullptr;
  conditions = nullptr;
  champ = nullptr;
  mesure = 0.0;
  setChamps(1, &C);
  setSymetrique(1);
  setBlockSize(C);
  setTaille(n, n);
  setEntite(0);
  alloue_a_b_loc();
  // The direct constructor does not check the count; without the max, a negative one would convert
  // to a huge vector size.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  setDegreSecondMembre(1);
  regleMasse = TablesP1::regle(d, 2, donneNom());
  Qm = regleMasse->donneNbPoints();
  phiMasse.assign(static_cast<std::size_t>(n * Qm), 0.0);
  TablesP1::valeursBase(n, *regleMasse, phiMasse.data());
  // On an affine simplex the mass matrix is the measure times a constant matrix, so the quadrature
  // is done once here. The weights sum to 1: on a triangle the diagonal is 1/6 and the other
  // entries 1/12, and a row sums to 1/3.
  masseReference.assign(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int q = 0; q < Qm; ++q)
        masseReference[i * n + j] += regleMasse->donnePoids(q) * phiMasse[i * Qm + q] * phiMasse[j * Qm + q];
  const auto nc = static_cast<std::size_t>(n * C);
  bloc.assign(nc * nc, 0.0);
  initialise_a_b_loc();
  return 0;
}

// Needs d, n and C already set, since it also sizes valeurs for the points of the new rule.
void P0toP1::setDegreSecondMembre(int)
{
  regleSecondMembre = TablesP1::regle(d, 1, donneNom());
  Qr = regleSecondMembre->donneNbPoints();
  phiSecondMembre.assign(static_cast<std::size_t>(n * Qr), 0.0);
  TablesP1::valeursBase(n, *regleSecondMembre, phiSecondMembre.data());
  valeurs.assign(static_cast<std::size_t>(Qr * C), 0.0);
}

int P0toP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** champs, TabCL* tab)
{
  // The mass rule is created by initialise alone, so a null pointer means that it has not run.
  if (!regleMasse) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  // Cleared before the face test, because the calcul methods write nothing for a face and add to
  // what is there otherwise.
  initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  surFace = rangeeDeFaceProjection(element, n, d);
  if (surFace) return 0;
  if (nbChamps < 1 || !champs || !champs[0])
    ErreurFatale("Erreur : %s : pas de champ a projeter (champ parametre 0)\n", donneNom().c_str());
  mesure = std::fabs(element->calculMesure(nullptr));
  // Written as a negated comparison so that a NaN measure is refused along with zero; isfinite
  // catches infinity.
  if (!(mesure > 0.0) || !std::isfinite(mesure))
    ErreurFatale("Erreur : %s : element degenere (mesure %g)\n", donneNom().c_str(), mesure);
  champ = champs[0];
  TablesP1::valeursAuxPoints(*champ, *regleSecondMembre, Qr, C, donneNom(), "a projeter", valeurs.data());
  return 0;
}

void P0toP1::calcul_a_loc()
{
  if (surFace) return;
  const int nc = n * C;
  std::fill(bloc.begin(), bloc.end(), 0.0);
  // Components do not couple, so only entries with equal k are filled. With n = 3 and C = 2, nodes
  // i = 1, j = 2 and k = 1 give row 3, column 5, at index 23.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < C; ++k) bloc[(i * C + k) * nc + j * C + k] = mesure * masseReference[i * n + j];
  ajoute_bloc_a_loc(0, 0, bloc.data(), 0, 0);
}

void P0toP1::calcul_b_loc()
{
  if (surFace) return;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < C; ++k) {
      double s = 0.0;
      for (int q = 0; q < Qr; ++q) s += regleSecondMembre->donnePoids(q) * phiSecondMembre[i * Qr + q] * valeurs[q * C + k];
      // Added to b_loc, so set_parametres must come before each call. On a triangle of measure 0.5
      // with f = 6, each node receives 0.5 * 1/3 * 6 = 1.
      b_loc[i * C + k] += mesure * s;
    }
}

// --- LissageP0toP1 -----------------------------------------------------------------

LissageP0toP1::LissageP0toP1(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

LissageP0toP1::LissageP0toP1(int dimension, int nbNoeuds, int nbParametres)
{
  // Virtual dispatch does not reach a derived class from a constructor; the qualified name makes
  // that explicit.
  LissageP0toP1::initialise(dimension, nbNoeuds, nbParametres);
}

LissageP0toP1::~LissageP0toP1() = default;

int LissageP0toP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // f and eps are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 2, donneNom());
  return initialise(dimension, nbNoeuds, nbParametres);
}

int LissageP0toP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  verifieSimplexeProjection(donneNom(), dimension, nbNoeuds);
  d = dimension;
  n = nbNoeuds;
  mesure = 0.0;
  conditions = nullptr;
  simplex = nullptr;
  champEpsilon = nullptr;
  const int un = 1;
  setChamps(1, &un);
  setSymetrique(1);
  setBlockSize(1);
  setTaille(n, n);
  setEntite(0);
  alloue_a_b_loc();
  matrice.assign(static_cast<std::size_t>(n * n), 0.0);
  vecteur.assign(static_cast<std::size_t>(n), 0.0);
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  // Gives a rule of degree 2, which the product of two P1 functions needs; n and d must be set
  // before it.
  setDegreMasse(1);
  regle = TablesP1::regle(d, 1, donneNom());
  Q = regle->donneNbPoints();
  phi.assign(static_cast<std::size_t>(n * Q), 0.0);
  TablesP1::valeursBase(n, *regle, phi.data());
  gradReference.assign(static_cast<std::size_t>(n * d * Q), 0.0);
  TablesP1::gradientsReference(d, *regle, gradReference.data());
  grad.assign(gradReference.size(), 0.0);
  epsilon.assign(static_cast<std::size_t>(Q), 0.0);
  f.assign(static_cast<std::size_t>(Q), 0.0);
  initialise_a_b_loc();
  return 0;
}

// Changes the mass integration alone; f, epsilon and the gradients stay on the main rule.
void LissageP0toP1::setDegreMasse(int k)
{
  regleMasse = TablesP1::regle(d, k + 1, donneNom());
  Qm = regleMasse->donneNbPoints();
  phiMasse.assign(static_cast<std::size_t>(n * Qm), 0.0);
  TablesP1::valeursBase(n, *regleMasse, phiMasse.data());
}

int LissageP0toP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** champs, TabCL* tab)
{
  if (!regle) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  surFace = rangeeDeFaceProjection(element, n, d);
  if (surFace) return 0;
  // Checked after the face return, so a face row may come without parameter fields.
  if (nbChamps < 2 || !champs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins 2\n",
                 donneNom().c_str(), nbChamps);
  mesure = std::fabs(element->calculMesure(nullptr));
  // Must come before gradientsReels, which maps the reference gradients to this element.
  element->calculJacobienInverse();
  TablesP1::gradientsReels(*element, Q, gradReference.data(), grad.data());
  TablesP1::verifieNonDegenere(*element, mesure, grad.data(), static_cast<int>(grad.size()), donneNom());
  const std::string& nom = donneNom();
  TablesP1::valeursAuxPoints(*champs[0], *regle, Q, 1, nom, "a lisser", f.data());
  // Kept as a borrowed pointer; calculRaideur also uses it to tell whether epsilon has been given.
  champEpsilon = champs[1];
  TablesP1::valeursAuxPoints(*champEpsilon, *regle, Q, 1, nom, "epsilon", epsilon.data());
  return 0;
}

void LissageP0toP1::calculMasse(double* M) const
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < Qm; ++q) s += regleMasse->donnePoids(q) * phiMasse[i * Qm + q] * phiMasse[j * Qm + q];
      M[i * n + j] = mesure * s;
    }
}

// Computes the upper triangle and mirrors it, so the result is exactly symmetric. On a segment of
// length 2 with epsilon 4, the gradients are -1/2 and 1/2, giving 2 on the diagonal and -2 off it.
// Without an epsilon field the matrix is zero.
void LissageP0toP1::calculRaideur(double* S) const
{
  std::fill_n(S, n * n, 0.0);
  if (!champEpsilon) return;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < Q; ++q) {
        double gg = 0.0;
        for (int k = 0; k < d; ++k) gg += grad[(i * d + k) * Q + q] * grad[(j * d + k) * Q + q];
        s += regle->donnePoids(q) * gg * epsilon[q];
      }
      S[i * n + j] = S[j * n + i] = mesure * s;
    }
}

// Overwrites b, unlike calcul_b_loc, which adds the result to the local system.
void LissageP0toP1::calculSecondMembre(double* b) const
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < Q; ++q) s += regle->donnePoids(q) * phi[i * Q + q] * f[q];
    b[i] = mesure * s;
  }
}

void LissageP0toP1::calcul_a_loc()
{
  if (surFace) return;
  // The same work matrix serves both terms, so the mass must be added to the system before
  // calculRaideur overwrites it.
  calculMasse(matrice.data());
  ajoute_bloc_a_loc(0, 0, matrice.data(), 0, 0);
  calculRaideur(matrice.data());
  ajoute_bloc_a_loc(0, 0, matrice.data(), 0, 0);
}

void LissageP0toP1::calcul_b_loc()
{
  if (surFace) return;
  calculSecondMembre(vecteur.data());
  ajoute_bloc_b_loc(0, vecteur.data());
}

void enregistreP0toP1()
{
  // The static local is built on the first call only, so calling again does not create a second
  // prototype.
  static P0toP1* prototype = new P0toP1(exemplaire);
  (void)prototype;
}

void enregistreLissageP0toP1()
{
  static LissageP0toP1* prototype = new LissageP0toP1(exemplaire);
  (void)prototype;
}
