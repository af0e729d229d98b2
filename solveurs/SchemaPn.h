#pragma once

// Pieces shared by the element-wise transport solvers (ConvectionPn,
// ConvectionVecteurPn, ConvectionTenseurPn and the kinetics built on them):
// one value per element (P0) in space, upwind fluxes through the faces, and a
// discontinuous Galerkin scheme of order n in time whose unknowns are the
// coefficients c_0 .. c_n of u(t_n + tau) = sum_j c_j tau^j over one step.
//
// Element system of these solvers: one row node (the element) and nf + 1
// column nodes, column node 0 the element and column node k + 1 the neighbour
// across face k (face k opposite vertex k). With c components per time
// coefficient the block size is (n + 1) c, row i c + k being the test
// function tau^i of component k and column j c + k coefficient j of the same
// component.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class Simplex;
class SimplexChamp;
class SimplexChampDefaut;
class SolveurLocal;

// Volume fluxes of a velocity field through the faces of one element, each
// taken at the centre of the face (a P1 field gives its value there, a P0
// field its element value): F_i = v(centre of face i) . n_i, n_i the outward
// normal of face i scaled by the face measure, so F_i < 0 where the flow
// enters.
class FluxFaces {
public:
  FluxFaces(Simplex* simplex, SimplexChamp* champ);
  // Fills a one-component set of one node per face (created when null) and
  // returns it. A velocity with fewer components than the space dimension
  // ends the run.
  SimplexChampDefaut* calcule(SimplexChampDefaut* flux);

private:
  int dimension;
  int nbSommets;
  Simplex* simplex;
  SimplexChamp* champ;
};

// Integrals over one step [0, dt] of the monomial basis of order n:
//   A[i][j] = int tau^i d(tau^j)/dtau (j >= 1), A[0][0] = 1 (the jump at the
//   start of the step), A[i][0] = 0 otherwise;
//   B[i][j] = int tau^i tau^j = dt^(i+j+1) / (i+j+1);
//   T[i]    = int tau^i       = dt^(i+1) / (i+1).
// They are rebuilt whenever the step changes, so a variable step is exact and
// a constant one costs nothing after the first element.
class MatricesTempsPn {
public:
  void initialise(int ordre);
  // Rebuilds the matrices when dt is not bit for bit the stored step.
  void prepare(double dt);

  int taille() const { return n1; }
  double pas() const { return dt; }
  double a(int i, int j) const { return A[static_cast<std::size_t>(i * n1 + j)]; }
  double b(int i, int j) const { return B[static_cast<std::size_t>(i * n1 + j)]; }
  double t(int i) const { return T[static_cast<std::size_t>(i)]; }

private:
  int n1 = 0;  // n + 1
  bool pret = false;
  double dt = 0.0;
  std::vector<double> A, B, T;  // row-major (n + 1) x (n + 1), and n + 1
};

// The transport part of one element: its measure, face fluxes and time
// matrices, and the blocks they give.
class TransportPn {
public:
  TransportPn();
  ~TransportPn();
  TransportPn(const TransportPn&) = delete;
  TransportPn& operator=(const TransportPn&) = delete;

  // Order n (0 to ordreMaximum) and faces nf; c components per time
  // coefficient.
  void initialise(int ordre, int nbFaces, int composantes);
  // Measure, outward face fluxes of `vitesse` and time matrices of step dt.
  // A simplex of another vertex count than the solver's ends the run. The
  // distributed mesh appends its boundary faces as rows after the elements
  // (last node a placeholder): they are element entities too, and the
  // neighbours of the elements along the boundary. Such a row gets no flux,
  // so its system keeps its start value, which its neighbour then sees as
  // the value entering through that face.
  void prepare(Simplex* element, SimplexChamp* vitesse, double dt, const std::string& nom);

  // Block 0 (the element, bs x bs at `bloc`): A on every component, and for
  // every inflow face (F_k < 0) -F_k B / V.
  void ajouteBlocElement(double* bloc) const;
  // Block k + 1 of a_loc (the neighbour across face k), for every inflow face:
  // F_k B / V on every component. Blocks of the other faces are left alone.
  void ajouteBlocsVoisins(double* a) const;
  // facteur B[i][j] on the diagonal entries (i c + k, j c + k) of a block.
  void ajouteMasse(double* bloc, double facteur) const;

  int ordre() const { return n1 - 1; }
  int nbFaces() const { return nf; }
  int composantes() const { return c; }
  int tailleBloc() const { return n1 * c; }
  double mesure() const { return V; }
  bool estFaceFrontiere() const { return faceFrontiere; }
  double flux(int k) const;
  const MatricesTempsPn& temps() const { return matrices; }
  Simplex* element() const { return simplex; }

  static constexpr int ordreMaximum = 30;

private:
  int n1 = 0;
  int nf = 0;
  int c = 1;
  double V = 0.0;
  bool faceFrontiere = false;
  Simplex* simplex = nullptr;
  MatricesTempsPn matrices;
  std::unique_ptr<SimplexChampDefaut> flux_;
};

namespace SchemaPn {

// "Ordre" of a solver block (default 0); outside [0, ordreMaximum] the master
// names the solver and every process ends with status 1.
int lireOrdre(ManagerDeFichier* bloc, const std::string& nom);

// Faces of a segment, triangle or tetrahedron: its vertex count, which comes
// from the data file's mesh (the same on every process); any other count: the
// master names the solver and every process ends with status 1.
void verifieSommets(int nbSommets, const std::string& nom);

// The first value of a parameter value set (a scalar given as a field).
double premiereValeur(SimplexChamp* champ);
// Node j of a value set (node 0 for element-constant sets).
const double* valeursNoeud(SimplexChamp* champ, int j);
// Fewer than `minimum` value sets, or a set with fewer than `composantes`
// components, end the run naming the solver.
void verifieChamps(int donnes, int minimum, const std::string& nom);
void verifieComposantes(SimplexChamp* champ, int composantes, const std::string& nom, const char* quoi);

// Declares `nombre` parameter fields, all extracted the ordinary way.
void declareOptions(SolveurLocal& solveur, int nombre);

// Text form of the element system of these solvers, one group per line: the
// face count, the b_loc values, the a_loc values (17 significant digits, so
// that a read-back gives the same doubles).
void affiche(std::ostream& flux, SolveurLocal& solveur, int nbFaces);
// Reads it back into newly allocated b_loc and a_loc of the solver's sizes.
// A face count other than `nbFaces`, an unsized solver, a short or
// unreadable stream end the run with "Erreur :" naming the solver.
void lire(std::istream& flux, SolveurLocal& solveur, int nbFaces);

}  // namespace SchemaPn
