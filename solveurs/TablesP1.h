#pragma once

// Reference tables of the P1 elements, built once per local solver by probing
// a P1 value set on the reference simplex (vertex 0 at the origin, vertex i at
// the i-th unit vector), and the check of a solver's parameter-field count.
//
// Layouts: basis values phi[i * np + m] (vertex i, rule point m); gradients
// g[(i * d + k) * np + m] (vertex i, axis k, point m), the same for the
// reference gradients and for the real ones of an element.

#include <memory>
#include <string>

namespace nuv {
class IntegSimplex;
}
class ManagerDeFichier;
class Simplex;
class SimplexChamp;

namespace TablesP1 {

// The nbSommets P1 basis functions at the points of the rule: nbSommets is
// d + 1 for an element, d for one of its faces (the rule's dimension is then
// d - 1). `phi` holds nbSommets x points values.
void valeursBase(int nbSommets, const nuv::IntegSimplex& regle, double* phi);
// The same at the first nbPoints points of the rule: all n x points of a
// composite rule, whose sub-simplices' points follow one another.
void valeursBase(int nbSommets, const nuv::IntegSimplex& regle, int nbPoints, double* phi);

// Gradients of the d + 1 basis functions on the reference simplex of
// dimension d at the points of the rule: (d + 1) x d x points values.
void gradientsReference(int dimension, const nuv::IntegSimplex& regle, double* gradients);

// Gradients on the element: d_k phi_i = sum_j G_ij J^-1_jk, J^-1 the inverse
// Jacobian that the caller computed on `element` (calculJacobienInverse).
void gradientsReels(const Simplex& element, int nbPoints, const double* reference, double* reels);
// A flat element (zero measure) or gradients that are not numbers end the
// run, naming the solver `nom` and the element's vertices: its blocks would
// hand the solve values that are not numbers.
void verifieNonDegenere(const Simplex& element, double mesure, const double* gradients, int taille,
                        const std::string& nom);

// The element handed to the P1 solver `nom` of dimension d and n vertices:
// one that is not such a simplex, or a solver never sized (`pret` false),
// ends the run ("Erreur :"). True for a boundary-face row whose last node
// has no coordinates (its first one the largest finite double): only a face
// term is asked of it.
bool verifieElement(const Simplex* element, int d, int n, bool pret, const std::string& nom);
// |K|, absolute (a reversed element gives the same system), and the real
// gradients at the first nbPoints points of the reference table (`taille`
// values), both checked by verifieNonDegenere.
double geometrieElement(Simplex& element, int nbPoints, const double* reference, double* reels, int taille,
                        const std::string& nom);

// A solver that reads `minimum` parameter fields was given `donne`: the
// master says so and every process ends with status 1 (the count comes from
// the data file, so every process meets the test at the same point).
// "NbChampParametre" of a solver's block, required: without it (or without a
// block) the master says so and every process ends with status 1. The count
// sizes the solver's per-field tables: one above nbChampsParametresMax is
// refused the same way (verifieNbChampsParametresMax).
int lireNbChampsParametres(ManagerDeFichier* bloc);
constexpr int nbChampsParametresMax = 65536;
void verifieNbChampsParametresMax(int donne);
void verifieNbChampsParametres(int donne, int minimum);
// The same for a solver that names itself: "Erreur : <nom> : ..." instead.
void verifieNbChampsParametres(int donne, int minimum, const std::string& nom);

// The plain rule (kind 1) of that dimension and degree; when there is none,
// the master names the solver `nom` and every process ends with status 1
// (the degree comes from the data file, the same on every process).
std::unique_ptr<nuv::IntegSimplex> regle(int dimension, int degre, const std::string& nom);

// The values of one of the element loop's P0 or P1 sets where they lie
// (component k of node j at [j * c + k], c its component count; a P0 set has
// one node), the values its own combinaison combines; null for any other set
// (another family, not P0 or P1 on nbSommets vertices, more than 64 values).
// m and c: the set's node and component counts.
const double* valeursEnPlace(const SimplexChamp& champ, int nbSommets, int& m, int& c);

// A field that must carry one value per node (a material value, a step, a
// weight): a field of more components (a vector given for a scalar) ends the
// run, naming the solver and the field, instead of being read as its first
// component.
void verifieScalaire(const SimplexChamp& champ, const std::string& nom, const char* quoi);

// The first `nb` components of `champ` at the first nbPoints points of the
// rule: sortie[q * nb + c]. A field with fewer components ends the run,
// naming the solver and the field.
void valeursAuxPoints(const SimplexChamp& champ, const nuv::IntegSimplex& regle, int nbPoints, int nb,
                      const std::string& nom, const char* quoi, double* sortie);

// The first `nb` components of `champ` at the nbSommets vertices of the
// element: sortie[i * nb + c] (a P0 set gives its value at every vertex).
// A field with fewer components ends the run, naming the solver and the
// field.
void valeursSommets(const SimplexChamp& champ, int nbSommets, int nb, const std::string& nom, const char* quoi,
                    double* sortie);

// A value set that a P1 element reads node by node: one node (a P0 or
// constant field, its value at every vertex) or the element's nbSommets, and
// at least nb components. Any other shape ends the run, naming the solver
// `nom` and the field: its nodes would be read past or stand for the wrong
// vertices.
void verifieNoeudsP0P1(const SimplexChamp& champ, int nbSommets, int nb, const std::string& nom, const char* quoi);

// Component c of a value set at node j (its element value for a P0 set),
// read straight from the set's values: a set that is not one of the element
// loop's P0 or P1 sets, that has neither one node nor more than j, or fewer
// than c + 1 components ends the run, naming the solver `nom`.
double valeurNoeud(const SimplexChamp& champ, int j, int c, const std::string& nom);

// One parameter set read once for an element: its first `nb` components at
// the nbSommets vertices (as valeursSommets), and, for each rule given (null:
// none), at the first np points of that rule (as valeursAuxPoints).
void valeursSommetsEtPoints(const SimplexChamp& champ, int nbSommets, int nb, const std::string& nom,
                            const char* quoi, double* sommets, const nuv::IntegSimplex* regleA, int npA,
                            double* sortieA, const nuv::IntegSimplex* regleB = nullptr, int npB = 0,
                            double* sortieB = nullptr);

// Blocks of the equal-order velocity-pressure elements from the constant P1
// gradients g[i * d + k] of the d + 1 vertices (vertex-major rows and
// columns, velocity row (i, k) at i * d + k):
// the viscous block eta (delta_kl grad phi_i . grad phi_j + d_l phi_i d_k phi_j),
// the weak form of 2 mu eps(u) : eps(v) for eta = integral of mu, written
// into A (nd x nd);
void blocVisqueux(int d, const double* g, double eta, double* A);
// and facteur x grad phi_i . grad phi_j added to A (n x n).
void ajouteLaplacien(int d, const double* g, double facteur, double* A);

// The inverse of the d x d matrix a (row-major, d = 2 or 3) by its
// adjugate into inv, without allocating; returns the determinant (inv is
// not to be used when it is zero or not finite).
double inversePetite(int d, const double* a, double* inv);

}  // namespace TablesP1
