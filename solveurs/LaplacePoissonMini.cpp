/*
 * Builds the element matrix and load vector of a P1 Poisson problem, scalar or vector.
 * lireParametres settles m and calls initialise, which sizes the system and tabulates the basis at
 * two integration rules, one for the stiffness and one for the load. For each element
 * set_parametres must run first: it measures the element, maps the gradients and reads kappa, and
 * calcul_a_loc and calcul_b_loc then work from that stored state. Boundary-face rows are flagged
 * there, and both calculations skip them.
 */
#include "solveurs/LaplacePoissonMini.h"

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

const std::string LaplacePoissonMini::nomType = "LaplacePoissonMini";

LaplacePoissonMini::LaplacePoissonMini(Exemplaire e) : SolveurMultiChamp(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Defined here, where IntegSimplex is a complete type: the header only forward-declares it, and
// the unique_ptr members need its destructor.
LaplacePoissonMini::~LaplacePoissonMini() = default;

int LaplacePoissonMini::lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* b)
{
  const int nbParametres = TablesP1::lireNbChampsParametres(b);
  // kappa and f are read on every element.
  TablesP1::verifieNbChampsParametres(nbParametres, 3, donneNom());
  // The space dimension is the default; the key, when present, overwrites it before the test
  // below.
  m = dimension;
  if (b->existeCle("DimensionSolution"))
    b->lireCleFormatee(m, std::string("DimensionSolution"));
  else if (estProcesseurMaitre())
    std::printf("Attention Dimension de la Solution = Dimension de l'espace\n");
  // The vector block has d components: nothing else can be built.
  if (m != 1 && m != dimension)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : la cle DimensionSolution vaut %d, 1 ou %d (la dimension) attendu\n",
                         donneNom().c_str(), m, dimension);
  return initialise(dimension, nbNoeuds, nbParametres);
}

int LaplacePoissonMini::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  if (dimension < 1 || dimension > 3 || nbNoeuds != dimension + 1)
    ErreurFatale("Erreur : %s : elements de %d sommets en dimension %d, des simplexes de %d sommets attendus\n",
                 donneNom().c_str(), nbNoeuds, dimension, dimension + 1);
  d = dimension;
  n = nbNoeuds;
  // Without a value from lireParametres, m is still 0 and the vector problem is chosen; an m of 1
  // already read is kept.
  if (m < 1) m = d;
  mesure = 0.0;
  conditions = nullptr;
  champSource = champCoefficient = nullptr;
  setChamps(1, &m);
  setSymetrique(1);
  setBlockSize(m);
  setTaille(n, n);
  setEntite(0);
  setResolution(9, -1);
  alloue_a_b_loc();
  const std::vector<int> zeros(static_cast<std::size_t>(std::max(nbParametres, 0)), 0);
  setOptionsChamps(nbParametres, zeros.data());
  // Needs d, n and m, since it sizes its tables from them. The argument 1 gives degree 2, exact
  // for a P1 source times a P1 basis function.
  initialiseSecondMembre(1);
  // P1 gradients are constant on the element, so the integrand varies only through kappa, at most
  // linear: degree 1 is enough.
  regle = TablesP1::regle(d, 1, donneNom());
  q1 = regle->donneNbPoints();
  gradReference.assign(static_cast<std::size_t>(n * d * q1), 0.0);
  TablesP1::gradientsReference(d, *regle, gradReference.data());
  grad.assign(gradReference.size(), 0.0);
  kappa.assign(static_cast<std::size_t>(q1), 0.0);
  const auto mn = static_cast<std::size_t>(m * n);
  bloc.assign(mn * mn, 0.0);
  initialise_a_b_loc();
  return 0;
}

// May be called again after initialise: the tables are rebuilt together with q2, and calcul_b_loc
// reads the source at the new points on its next call.
void LaplacePoissonMini::initialiseSecondMembre(int k)
{
  regleSecondMembre = TablesP1::regle(d, k + 1, donneNom());
  q2 = regleSecondMembre->donneNbPoints();
  phiSecondMembre.assign(static_cast<std::size_t>(n * q2), 0.0);
  TablesP1::valeursBase(n, *regleSecondMembre, phiSecondMembre.data());
  source.assign(static_cast<std::size_t>(q2 * m), 0.0);
}

int LaplacePoissonMini::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  if (!regle) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", donneNom().c_str());
  // Comes before the face test so that a boundary-face row, which returns early, leaves no values
  // of the previous element.
  initialise_a_b_loc();
  simplex = element;
  conditions = tab;
  // The node count is tested first, so node n - 1 is only looked up on an element that has n
  // nodes. The largest finite double marks a node without coordinates.
  surFace = element->getNbNoeuds() != n || element->getDimension() != d ||
            element->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max();
  if (surFace) return 0;
  if (nbChamps < 3 || !valeurs)
    ErreurFatale("Erreur : %s : %d champs parametres donnes a l'element, il en faut au moins 3\n",
                 donneNom().c_str(), nbChamps);
  // The absolute value makes the result independent of the vertex numbering's orientation.
  mesure = std::fabs(element->calculMesure(nullptr));
  element->calculJacobienInverse();
  TablesP1::gradientsReels(*element, q1, gradReference.data(), grad.data());
  TablesP1::verifieNonDegenere(*element, mesure, grad.data(), static_cast<int>(grad.size()), donneNom());
  champCoefficient = valeurs[1];
  champSource = valeurs[2];
  TablesP1::valeursAuxPoints(*champCoefficient, *regle, q1, 1, donneNom(), "coefficient", kappa.data());
  return 0;
}

void LaplacePoissonMini::calcul_A11(double* A)
{
  // Derivative b of N_i at point q, in the layout of grad.
  auto g = [&](int i, int b, int q) { return grad[(i * d + b) * q1 + q]; };
  if (m == 1) {
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j) {
        double s = 0.0;
        for (int q = 0; q < q1; ++q) {
          double gg = 0.0;
          for (int b = 0; b < d; ++b) gg += g(i, b, q) * g(j, b, q);
          s += regle->donnePoids(q) * kappa[q] * gg;
        }
        A[i * n + j] = A[j * n + i] = mesure * s;
      }
    return;
  }
  const int nd = n * m;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j)
      for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b) {
          // The cross term swaps the components: with grad N_i = (1, 0), grad N_j = (0, 1) and
          // kappa = 1, only a = 1, b = 0 is non-zero, worth the measure of the element. The a == b
          // part alone would leave the components uncoupled.
          double s = 0.0;
          for (int q = 0; q < q1; ++q) {
            double gg = 0.0;
            for (int c = 0; c < d; ++c) gg += g(i, c, q) * g(j, c, q);
            s += regle->donnePoids(q) * kappa[q] * (g(i, b, q) * g(j, a, q) + (a == b ? gg : 0.0));
          }
          // Row (i, a), column (j, b), and its mirror: the operator is
          // symmetric.
          A[(i * m + a) * nd + j * m + b] = A[(j * m + b) * nd + i * m + a] = mesure * s;
        }
}

void LaplacePoissonMini::calcul_a_loc()
{
  // champCoefficient is null until a first volume element has been set; surFace covers the faces
  // after that, when the pointer still designates an earlier element's field.
  if (surFace || !champCoefficient) return;
  std::fill(bloc.begin(), bloc.end(), 0.0);
  calcul_A11(bloc.data());
  ajoute_bloc_a_loc(0, 0, bloc.data(), 0, 0);
}

void LaplacePoissonMini::calcul_b_loc()
{
  if (surFace || !champSource) return;
  TablesP1::valeursAuxPoints(*champSource, *regleSecondMembre, q2, m, donneNom(), "source", source.data());
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < m; ++a) {
      double s = 0.0;
      // For a constant f = 1 on a triangle of area 0.5, s is 1/3 and each node receives 1/6. The
      // entry is assigned, so a second call gives the same vector.
      for (int q = 0; q < q2; ++q) s += regleSecondMembre->donnePoids(q) * phiSecondMembre[i * q2 + q] * source[q * m + a];
      b_loc[i * m + a] = mesure * s;
    }
}

void enregistreLaplacePoissonMini()
{
  // The function-local static makes repeated calls build a single prototype, which is never
  // deleted.
  static LaplacePoissonMini* prototype = new LaplacePoissonMini(exemplaire);
  (void)prototype;
}
