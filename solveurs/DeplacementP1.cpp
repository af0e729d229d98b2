/*
 * Computes the stiffness matrix and load vector of an elastic simplex with two independent
 * quadrature rules, one for each. initialise fixes the sizes, rules and reference tables;
 * set_parametres then brings the gradients, C and the force to the current element's points, and
 * calcul_a_loc and calcul_b_loc integrate what it stored. The strain pattern gives the nonzero
 * entries of B, so B itself is never formed.
 */
#include "solveurs/DeplacementP1.h"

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

const std::string DeplacementP1::nomType = "DeplacementP1";

DeplacementP1::DeplacementP1(Exemplaire e) : SolveurLocal(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Sizes and rules stay unset here: lireParametres or initialise must run before an element is
// handed over.
DeplacementP1::DeplacementP1(ManagerDeFichier* bloc) : SolveurLocal(bloc) {}

DeplacementP1::DeplacementP1() = default;

DeplacementP1::DeplacementP1(int dimension, int nbNoeuds, int nbParametres, int degreSecondMembre, int degreK)
{
  initialise(dimension, nbNoeuds, nbParametres, degreSecondMembre, degreK);
}

// Defined here because the header only declares IntegSimplex, and the unique_ptr members need its
// full type to delete it.
DeplacementP1::~DeplacementP1() = default;

int DeplacementP1::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // C is read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 1, donneNom());
  // These defaults hold when the keys are absent.
  int degreSecondMembre = 1, degreK = 0;
  if (b->existeCle("LeDegreSecondMembre")) b->lireCleFormatee(degreSecondMembre, std::string("LeDegreSecondMembre"));
  if (b->existeCle("LeDegreK")) b->lireCleFormatee(degreK, std::string("LeDegreK"));
  return initialise(dimension, nbNoeuds, nbParametres, degreSecondMembre, degreK);
}

int DeplacementP1::initialise(int dimension, int nbNoeuds, int nbParametres, int degreSecondMembre, int degreK)
{
  if (dimension < 1 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : elements de %d sommets en dimension %d, des simplexes attendus\n",
                         donneNom().c_str(), nbNoeuds, dimension);
  d = dimension;
  n = nbNoeuds;
  // 3 strain components in the plane, 6 in space.
  S = d * (d + 1) / 2;
  setSymetrique(1);
  setBlockSize(d);
  setTaille(n, n);
  setResolution(4, -1);
  setEntite(0);
  alloue_a_b_loc();
  // The constructor's path does not check the count; a negative one would become a huge size
  // without the max.
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  // Needs d and n, set above, to size the load tables.
  setOrdreIntegration(degreSecondMembre);
  regleRigidite = TablesP1::regle(d, degreK, donneNom());
  nk = regleRigidite->donneNbPoints();
  gradReference.assign(static_cast<std::size_t>(n * d * nk), 0.0);
  TablesP1::gradientsReference(d, *regleRigidite, gradReference.data());
  grad.assign(gradReference.size(), 0.0);
  const auto nd = static_cast<std::size_t>(n * d);
  C.assign(static_cast<std::size_t>(nk * S * S), 0.0);
  CB.assign(static_cast<std::size_t>(S) * nd, 0.0);
  valeurC.assign(static_cast<std::size_t>(S * S), 0.0);
  initialise_a_b_loc();
  return 0;
}

// The d terms of component l sit at [l * d + t]. In the plane, l = 1 takes entries 2 and 3: e11
// gets d_1 N_j, and e01 gets half of d_0 N_j. Both sides of B^T C B carry that half, so a diagonal
// shear entry of C enters the matrix with a factor 1/4.
const std::vector<DeplacementP1::Terme>& DeplacementP1::motifDeformation() const
{
  // Column (j, l) of B: strain row `ligne` gets facteur * d_axe N_j.
  static const std::vector<Terme> plan = {{0, 0, 1.0}, {2, 1, 0.5}, {1, 1, 1.0}, {2, 0, 0.5}};
  static const std::vector<Terme> espace = {{0, 0, 1.0}, {3, 1, 0.5}, {4, 2, 0.5}, {1, 1, 1.0}, {3, 0, 0.5},
                                            {5, 2, 0.5}, {2, 2, 1.0}, {4, 0, 0.5}, {5, 1, 0.5}};
  // One dimension: no strain row, a zero matrix.
  static const std::vector<Terme> droite = {{0, 0, 0.0}};
  // The zero factor of the one-dimensional pattern lets the assembly loops run unchanged.
  return d == 2 ? plan : d == 3 ? espace : droite;
}

void DeplacementP1::setOrdreIntegration(int a)
{
  // A force of degree a times a P1 basis function has degree a + 1. This also resets the force
  // values, so set_parametres must run again before the next load vector.
  regleCharge = TablesP1::regle(d, a + 1, donneNom());
  ns = regleCharge->donneNbPoints();
  phiCharge.assign(static_cast<std::size_t>(n * ns), 0.0);
  TablesP1::valeursBase(n, *regleCharge, phiCharge.data());
  force.assign(static_cast<std::size_t>(ns * d), 0.0);
}

int DeplacementP1::set_parametres(Simplex* e, int nbChamps, SimplexChamp** v, TabCL*)
{
  // A boundary-face row without its opposite vertex asks for a face term only.
  surFace = TablesP1::verifieElement(e, d, n, regleRigidite != nullptr, donneNom());
  initialise_a_b_loc();
  // Reset for each element, so that one without a force field does not reuse the previous
  // element's force.
  avecForce = false;
  // Leaves before the fields are looked at: a face needs none.
  if (surFace) return 0;
  if (nbChamps < 1 || !v || !v[0])
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins 1\n",
                 donneNom().c_str(), nbChamps);
  mesure = TablesP1::geometrieElement(*e, nk, gradReference.data(), grad.data(), static_cast<int>(grad.size()),
                                      donneNom());
  // C has more components than the small fields valeursAuxPoints holds on
  // its stack: evaluated through a buffer of this solver's, grown once.
  const int composantes = v[0]->getNbComposantes();
  // At least 9 components in the plane, 36 in space; a field may have more, and those past S * S
  // are dropped by the copy below.
  if (composantes < S * S)
    ErreurFatale("Erreur : %s : le champ matrice de comportement a %d composantes, %d attendues\n",
                 donneNom().c_str(), composantes, S * S);
  if (valeurC.size() < static_cast<std::size_t>(composantes)) valeurC.resize(static_cast<std::size_t>(composantes));
  for (int q = 0; q < nk; ++q) {
    v[0]->combinaison(regleRigidite->donnePoint(q), valeurC.data());
    std::copy_n(valeurC.data(), S * S, C.data() + static_cast<std::size_t>(q * S * S));
  }
  if (nbChamps >= 2 && v[1]) {
    TablesP1::valeursAuxPoints(*v[1], *regleCharge, ns, d, donneNom(), "force", force.data());
    avecForce = true;
  }
  return 0;
}

void DeplacementP1::calcul_a_loc()
{
  if (surFace) return;
  // The loops below add point by point, so the matrix must start from zero.
  std::fill(a_loc, a_loc + tailleA(), 0.0);
  const int nd = n * d;
  const auto& motif = motifDeformation();
  auto g = [&](int j, int m, int q) { return grad[static_cast<std::size_t>((j * d + m) * nk + q)]; };
  for (int q = 0; q < nk; ++q) {
    const double* Cq = C.data() + static_cast<std::size_t>(q * S * S);
    // (C B)[a][(j, l)] = sum_b C_ab B[b][j, l], B's column (j, l) holding d
    // entries: the unknown's side.
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < d; ++l)
        for (int a = 0; a < S; ++a) {
          // Only the d strain rows that component l reaches are summed; the other entries of B are
          // zero. CB is complete for this point before the test side reads it.
          double s = 0.0;
          for (int t = 0; t < d; ++t) {
            const Terme& b = motif[static_cast<std::size_t>(l * d + t)];
            s += Cq[a * S + b.ligne] * b.facteur * g(j, b.axe, q);
          }
          CB[static_cast<std::size_t>(a * nd + j * d + l)] = s;
        }
    const double w = mesure * regleRigidite->donnePoids(q);
    // Entry (i, k; j, l) = sum_a B[a][i, k] (C B)[a][(j, l)], at block (i, j),
    // row k, column l.
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < d; ++k)
        for (int t = 0; t < d; ++t) {
          const Terme& b = motif[static_cast<std::size_t>(k * d + t)];
          // The test function's side of B, with the weight included: each of its d terms adds a
          // multiple of one row of CB.
          const double facteur = w * b.facteur * g(i, b.axe, q);
          const double* ligne = CB.data() + static_cast<std::size_t>(b.ligne * nd);
          for (int j = 0; j < n; ++j) {
            // Blocks are d x d and contiguous, unlike the rows of CB. With d = 2, n = 3, block (1,
            // 2) is number 5 and starts at 20, so its row k = 1 starts at 22.
            double* bloc = a_loc + ((i * n + j) * d + k) * d;
            for (int l = 0; l < d; ++l) bloc[l] += facteur * ligne[j * d + l];
          }
        }
  }
}

void DeplacementP1::calcul_b_loc()
{
  if (surFace) return;
  // Cleared before the test on the force: without one, the load is zero rather than left over.
  std::fill(b_loc, b_loc + tailleB(), 0.0);
  if (!avecForce) return;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k) {
      double s = 0.0;
      for (int q = 0; q < ns; ++q)
        s += regleCharge->donnePoids(q) * phiCharge[static_cast<std::size_t>(i * ns + q)] *
             force[static_cast<std::size_t>(q * d + k)];
      // The components of a node are adjacent. A constant force f on a triangle gives each node a
      // third of the measure times f.
      b_loc[i * d + k] = mesure * s;
    }
}

void enregistreDeplacementP1()
{
  // Built on the first call only and never deleted; later calls do nothing.
  static DeplacementP1* prototype = new DeplacementP1(exemplaire);
  (void)prototype;
}
