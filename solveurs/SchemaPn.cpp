/*
 * Builds the element blocks of an upwind transport scheme that is constant per element in space
 * and polynomial in time. TransportPn is sized once by initialise, then prepare is called for each
 * element: it updates the time matrices, the measure and the face fluxes, the latter through
 * FluxFaces. The ajoute methods read that state and only add to the caller's blocks, so they must
 * follow prepare and need blocks that already hold valid values. The SchemaPn functions check the
 * input of the solvers and write or read back their systems.
 */
#include "solveurs/SchemaPn.h"

#include "champs/simplex/SimplexChamp.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "solveurs/SolveurLocal.h"
#include "solveurs/SystemeElementaire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

namespace {

// x^k for k >= 0 by repeated squaring.
double puissance(double x, int k)
{
  // Starting from 1 makes x^0 equal 1 even for x = 0. For k = 5, binary 101, the loop multiplies
  // in x and x^4 and skips x^2.
  double resultat = 1.0;
  while (k > 0) {
    if (k & 1) resultat *= x;
    x *= x;
    k >>= 1;
  }
  return resultat;
}

}  // namespace

// --- FluxFaces -----------------------------------------------------------------

FluxFaces::FluxFaces(Simplex* s, SimplexChamp* c)
    : dimension(s->getDimension()), nbSommets(s->getNbNoeuds()), simplex(s), champ(c)
{
}

SimplexChampDefaut* FluxFaces::calcule(SimplexChampDefaut* flux)
{
  // This also protects the code below: poids has room for four weights, and the division by
  // nbSommets - 1 needs at least two vertices.
  if (nbSommets < 2 || nbSommets > 4)
    ErreurFatale("Erreur : FluxFaces : element de %d sommets (segments, triangles, tetraedres)\n", nbSommets);
  if (flux == nullptr) flux = creeSimplexChamp(1, 1, nbSommets);
  if (flux == nullptr) ErreurFatale("Erreur : FluxFaces : pas d'ensemble de flux pour %d faces\n", nbSommets);
  const int nc = champ->getNbComposantes();
  if (nc < dimension)
    ErreurFatale("Erreur : FluxFaces : la vitesse a %d composantes en dimension %d\n", nc, dimension);
  simplex->calculNormales(nullptr);
  // Nothing is allocated per element but for a velocity of unusually many
  // components.
  double poids[4];
  std::fill_n(poids, nbSommets, 1.0 / (nbSommets - 1));
  // Sized by the component count and not by the dimension, since the whole velocity set is
  // combined even if it has extra components.
  double pile[16];
  std::vector<double> tas(nc > 16 ? static_cast<std::size_t>(nc) : 0);
  double* v = nc > 16 ? tas.data() : pile;
  for (int i = 0; i < nbSommets; ++i) {
    // With weight i at 0 the weights are the barycentric coordinates of the
    // centre of face i.
    poids[i] = 0.0;
    champ->combinaison(poids, v);
    // Restored at once, so that the next face again starts from equal weights.
    poids[i] = 1.0 / (nbSommets - 1);
    const double* n = simplex->getNormaleFace(i);
    // The simplex gives inward normals for clockwise triangles and
    // negatively oriented tetrahedra: orient each one away from its
    // opposite vertex.
    double sens = 0.0;
    const double* oppose = simplex->donneNoeud(i);
    for (int x = 0; x < dimension; ++x) {
      double centre = 0.0;
      for (int j = 0; j < nbSommets; ++j)
        if (j != i) centre += simplex->donneNoeud(j)[x];
      // Accumulates the dot product of the normal with the vector from the opposite vertex to the
      // face centre. For the triangle (0,0), (1,0), (0,1), face 0 has its centre at (0.5, 0.5); a
      // normal (-1,-1) gives sens = -1, so it points inward and the flux changes sign. A velocity
      // (1,0) then yields F = -1, stored as 1, an outflow.
      sens += n[x] * (centre / (nbSommets - 1) - oppose[x]);
    }
    double F = 0.0;
    for (int x = 0; x < dimension; ++x) F += v[x] * n[x];
    flux->getValeursNoeud(i)[0] = sens < 0.0 ? -F : F;
  }
  return flux;
}

// --- MatricesTempsPn -------------------------------------------------------------

void MatricesTempsPn::initialise(int ordre)
{
  n1 = ordre + 1;
  // Forces the next prepare to rebuild, even for an unchanged step, because the matrices are
  // zeroed here.
  pret = false;
  dt = 0.0;
  A.assign(static_cast<std::size_t>(n1 * n1), 0.0);
  B.assign(A.size(), 0.0);
  T.assign(static_cast<std::size_t>(n1), 0.0);
}

void MatricesTempsPn::prepare(double pas)
{
  // Compared bit for bit: a constant step never rebuilds, a NaN step always.
  if (pret && std::memcmp(&pas, &dt, sizeof pas) == 0) return;
  dt = pas;
  pret = true;
  for (int i = 0; i < n1; ++i) {
    T[static_cast<std::size_t>(i)] = puissance(dt, i + 1) / (i + 1);
    for (int j = 0; j < n1; ++j) {
      const double p = puissance(dt, i + j);
      // The case j = 0 is split off because i = j = 0 would divide 0 by 0. For order 1 and dt = 2
      // the rows of A end up as (1, 2) and (0, 2), those of B as (2, 2) and (2, 8/3).
      A[static_cast<std::size_t>(i * n1 + j)] = j == 0 ? 0.0 : j * p / (i + j);
      B[static_cast<std::size_t>(i * n1 + j)] = p * dt / (i + j + 1);
    }
  }
  // Must come after the loop, which has just written 0 into this entry.
  A[0] = 1.0;
}

// --- TransportPn -----------------------------------------------------------------

TransportPn::TransportPn() = default;
// Defined here because the header only forward-declares SimplexChampDefaut, and unique_ptr needs
// the complete type to delete it.
TransportPn::~TransportPn() = default;

void TransportPn::initialise(int ordre, int nbFaces, int composantes)
{
  n1 = ordre + 1;
  nf = nbFaces;
  c = composantes;
  V = 0.0;
  simplex = nullptr;
  matrices.initialise(ordre);
  // Allocated once and refilled by each prepare, so no flux set is created per element.
  flux_.reset(creeSimplexChamp(1, 1, nf));
  if (!flux_) ErreurFatale("Erreur : TransportPn : pas d'ensemble de flux pour %d faces\n", nf);
}

void TransportPn::prepare(Simplex* element, SimplexChamp* vitesse, double dt, const std::string& nom)
{
  if (element->getNbNoeuds() != nf)
    ErreurFatale("Erreur : %s : element de %d sommets pour un solveur dimensionne a %d faces\n", nom.c_str(),
                 element->getNbNoeuds(), nf);
  simplex = element;
  matrices.prepare(dt);
  // A boundary-face row of the mesh (its last node a placeholder whose first
  // coordinate is the largest finite double) has no flow of its own: its
  // value stays the start value, the inflow value its neighbour sees.
  faceFrontiere = element->donneNoeud(nf - 1)[0] == std::numeric_limits<double>::max();
  if (faceFrontiere) {
    V = 1.0;
    // Overwrites the fluxes of the element handled before. With no inflow, ajouteBlocElement adds
    // A alone and ajouteBlocsVoisins adds nothing.
    for (int k = 0; k < nf; ++k) flux_->getValeursNoeud(k)[0] = 0.0;
    return;
  }
  // The measure of a tetrahedron is signed by its orientation.
  V = std::fabs(element->calculMesure(nullptr));
  FluxFaces(element, vitesse).calcule(flux_.get());
}

double TransportPn::flux(int k) const
{
  return flux_->getValeursNoeud(k)[0];
}

void TransportPn::ajouteBlocElement(double* bloc) const
{
  const int bs = tailleBloc();
  double entrant = 0.0;  // sum of the inflow fluxes over V
  for (int k = 0; k < nf; ++k)
    if (flux(k) < 0.0) entrant += flux(k) / V;
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n1; ++j) {
      // entrant is negative or zero, so the subtraction strengthens the diagonal. With order 0, dt
      // = 0.1, V = 2 and fluxes 3, -1, -2, entrant is -1.5 and the term is 1 + 0.15 = 1.15. The
      // neighbour blocks receive -0.05 and -0.1, so the row sums to 1 and a uniform field is
      // preserved.
      const double terme = matrices.a(i, j) - entrant * matrices.b(i, j);
      for (int k = 0; k < c; ++k) bloc[(i * c + k) * bs + j * c + k] += terme;
    }
}

void TransportPn::ajouteBlocsVoisins(double* a) const
{
  const int bs = tailleBloc();
  for (int f = 0; f < nf; ++f) {
    if (!(flux(f) < 0.0)) continue;
    // Blocks lie one after the other, bs * bs values each, and block 0 is the element itself,
    // hence f + 1.
    double* bloc = a + static_cast<long>(f + 1) * bs * bs;
    ajouteMasse(bloc, flux(f) / V);
  }
}

void TransportPn::ajouteMasse(double* bloc, double facteur) const
{
  const int bs = tailleBloc();
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n1; ++j) {
      const double terme = facteur * matrices.b(i, j);
      // Both indices carry the same k, so components are never coupled. With c = 3, i = 1, j = 0
      // and k = 2 the entry is row 5, column 2.
      for (int k = 0; k < c; ++k) bloc[(i * c + k) * bs + j * c + k] += terme;
    }
}

// --- Shared helpers ----------------------------------------------------------------

namespace SchemaPn {

int lireOrdre(ManagerDeFichier* bloc, const std::string& nom)
{
  int ordre = 0;
  if (bloc && bloc->existeCle("Ordre")) bloc->lireCleFormatee(ordre, "Ordre");
  if (ordre < 0 || ordre > TransportPn::ordreMaximum)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : Ordre %d hors de [0, %d]\n", nom.c_str(), ordre,
                         TransportPn::ordreMaximum);
  return ordre;
}

void verifieSommets(int nbSommets, const std::string& nom)
{
  if (nbSommets < 2 || nbSommets > 4)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : elements de %d sommets non pris en charge\n",
                         nom.c_str(), nbSommets);
}

const double* valeursNoeud(SimplexChamp* champ, int j)
{
  // The cast is not checked at run time: the set passed in must really be a SimplexChampDefaut.
  return static_cast<SimplexChampDefaut*>(champ)->getValeursNoeud(j);
}

double premiereValeur(SimplexChamp* champ)
{
  return valeursNoeud(champ, 0)[0];
}

void verifieChamps(int donnes, int minimum, const std::string& nom)
{
  if (donnes < minimum)
    ErreurFatale("Erreur : %s : %d champs parametres donnes, %d au moins attendus\n", nom.c_str(), donnes, minimum);
}

void verifieComposantes(SimplexChamp* champ, int composantes, const std::string& nom, const char* quoi)
{
  if (champ->getNbComposantes() < composantes)
    ErreurFatale("Erreur : %s : %s a %d composantes, %d attendues\n", nom.c_str(), quoi, champ->getNbComposantes(),
                 composantes);
}

void declareOptions(SolveurLocal& solveur, int nombre)
{
  const std::vector<int> zeros(static_cast<std::size_t>(nombre), 0);
  solveur.setOptionsChamps(nombre, zeros.data());
}

void affiche(std::ostream& flux, SolveurLocal& solveur, int nbFaces)
{
  const std::streamsize precision = flux.precision(std::numeric_limits<double>::max_digits10);
  flux << nbFaces << "\n";
  const double* b = solveur.donneB_loc();
  for (long i = 0; i < solveur.tailleB(); ++i) flux << b[i] << " ";
  flux << "\n";
  const double* a = solveur.donneA_loc();
  for (long i = 0; i < solveur.tailleA(); ++i) flux << a[i] << " ";
  flux << "\n";
  // Gives the caller's stream its own precision back.
  flux.precision(precision);
}

void lire(std::istream& flux, SolveurLocal& solveur, int nbFaces)
{
  const std::string& nom = solveur.donneNom();
  const int lu = litCompteSysteme(flux, nom.c_str(), "nombre de faces");
  if (lu != nbFaces) ErreurFatale("Erreur : %s::lire : %d faces lues, %d attendues\n", nom.c_str(), lu, nbFaces);
  const long nbB = solveur.tailleB(), nbA = solveur.tailleA();
  if (nbFaces <= 0 || nbB <= 0) ErreurFatale("Erreur : %s::lire : solveur non dimensionne\n", nom.c_str());
  // Gathered as they arrive, then copied: a short stream leaves the solver's
  // system as it was.
  std::vector<double> valeurs;
  litValeursSysteme(flux, nbB, valeurs, nom.c_str(), "second membre");
  // Relies on the values being appended after the nbB already read, since the matrix is copied
  // from that offset below.
  litValeursSysteme(flux, nbA, valeurs, nom.c_str(), "matrice");
  solveur.alloue_a_b_loc();
  std::copy_n(valeurs.begin(), nbB, solveur.donneB_loc());
  std::copy_n(valeurs.begin() + nbB, nbA, solveur.donneA_loc());
}

}  // namespace SchemaPn
