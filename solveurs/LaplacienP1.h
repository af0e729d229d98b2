#pragma once

// P1 element of the scalar diffusion problem -div(k grad u) = f on segments,
// triangles and tetrahedra, one unknown per node (block size 1, a_loc the
// n x n matrix row by row):
//
//   A_ij = |K| k(centroid) grad phi_i . grad phi_j   (one-point rule),
//   b_i  = |K| sum_q w_q phi_i(x_q) f(x_q)          (degree-2 rule, exact for
//                                                    a P1 source).
//
// Parameter fields: 0 not read here (the derived elements use it), 1 k, 2 f,
// each P0 or P1 (read at the rule points). "NbChampParametre" is required and
// must count every field the element reads (3 here). |K| is the absolute
// measure: an element given in the other orientation has the same system. A
// boundary-face row (fewer nodes, or a last node without coordinates) gets a
// zero system, and calcul_b_loc_neumann adds nothing: the natural condition
// is zero flux.
//
// EndoNonLocalGradImplicitP1 adds the mass term of the implicit-gradient
// damage regularisation, e_bar - div(c grad e_bar) = e (1 c, 2 e): the mass
// matrix of the one-point rule, every entry |K| / (d + 1)^2, a rank-one
// matrix whose rows sum to |K| / (d + 1).

#include "solveurs/SolveurLocal.h"

#include <memory>
#include <string>
#include <vector>

namespace nuv {
class IntegSimplex;
}

class LaplacienP1 : public SolveurLocal {
public:
  static const std::string nomType;

  explicit LaplacienP1(Exemplaire e);
  // Hands a derived class's name on to the registry, printing nothing.
  LaplacienP1(Exemplaire e, const std::string& nom);
  explicit LaplacienP1(ManagerDeFichier* bloc);
  LaplacienP1();
  LaplacienP1(int dimension, int nbNoeuds, int nbParametres);
  ~LaplacienP1() override;

  // "NbChampParametre" (at least nbParametresMinimum()), then initialise.
  int lireParametres(int dimension, int nbNoeuds, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  void calcul_a_loc() override;
  void calcul_b_loc() override;
  int calcul_b_loc_neumann() override { return 0; }
  const std::string& donneNom() const override { return nomType; }
  // Neither this element nor those built on it write their value sets.
  bool litSeulementChampsParametres() const override { return true; }
  void setChampsFixes(const char* fixes, int nbChamps) override;
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new LaplacienP1(b); }
  SolveurLocal* Clone() override { return new LaplacienP1(); }

  // The source rule becomes the plain rule of degree k + 1, with the basis
  // values at its points.
  virtual void setDegreSecondMembre(int k);
  // Sizes the element system and builds the reference tables.
  virtual int initialise(int dimension, int nbNoeuds, int nbParametres);

  // Of the current element.
  double donneMesure() const { return mesure; }
  bool estSurFace() const { return surFace; }

protected:
  // The fields the element reads on every element.
  virtual int nbParametresMinimum() const { return 3; }
  // Zeroes the system and keeps the element; false on a boundary-face row,
  // whose system stays zero. Otherwise: measure, inverse Jacobian, real
  // gradients, and a refusal of fewer fields than the element reads. With
  // mesureSeule, b_loc zeroed and the measure alone (and its check): for a
  // right-hand side alone that reads no gradient.
  bool debutElement(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions);
  // |K| k grad phi_i . grad phi_j over the stiffness rule, written into A
  // (n x n, row by row).
  void calculeRaideur(double* A) const;
  // Value of a field at the first stiffness point (the centroid).
  double auCentre(SimplexChamp* champ, const char* quoi) const;
  // False for a set the assembly keeps unchanged and that an earlier element
  // of the loop read already (`dejaLus`: luFixes when the element began).
  bool aLire(int j, bool dejaLus) const
  {
    return !dejaLus || j >= static_cast<int>(fixes.size()) || !fixes[static_cast<std::size_t>(j)];
  }
  // First component of a value set at node j (its element value for P0).
  double auNoeud(SimplexChamp* champ, int j) const;
  // The same at the n nodes into sortie.
  void auxNoeuds(SimplexChamp* champ, double* sortie) const;

  int n = 0;
  int d = 0;
  Simplex* simplex = nullptr;
  double mesure = 0.0;
  TabCL* conditions = nullptr;
  SimplexChamp* champSource = nullptr;
  SimplexChamp* champCoefficient = nullptr;
  std::unique_ptr<nuv::IntegSimplex> regleSource;
  std::unique_ptr<nuv::IntegSimplex> regleRaideur;
  int Q = 0;                          // stiffness-rule points
  int Qs = 0;                         // source-rule points
  std::vector<double> phiRaideur;     // phi_i(x_q) at [i * Q + q]
  std::vector<double> phiSource;      // phi_i(x_q) at [i * Qs + q]
  std::vector<double> gradReference;  // [(i * d + k) * Q + q]
  std::vector<double> grad;           // the element's, same layout
  std::vector<double> coefficient;    // k(x_q), Q values
  std::vector<double> source;         // f(x_q), Qs values
  // sum_q w_q phi_i(x_q) f(x_q), n values, for the source last read: a
  // source the loop keeps unchanged gives every element the same sums.
  std::vector<double> sommesSource;
  bool sommesSourceAJour = false;
  bool mesureSeule = false;           // debutElement: no gradients, a_loc untouched
  // With mesureSeule, the element's measure as kept by the assembly (taken
  // in place of the one its vertices give), or null.
  const double* mesureGardee = nullptr;
  bool surFace = false;
  std::vector<char> fixes;            // the loop's unchanged sets (setChampsFixes)
  bool luFixes = false;               // read by an element since setChampsFixes
};

class EndoNonLocalGradImplicitP1 : public LaplacienP1 {
public:
  static const std::string nomType;

  explicit EndoNonLocalGradImplicitP1(Exemplaire e);
  explicit EndoNonLocalGradImplicitP1(ManagerDeFichier* bloc) : LaplacienP1(bloc) {}
  EndoNonLocalGradImplicitP1() = default;
  EndoNonLocalGradImplicitP1(int dimension, int nbNoeuds, int nbParametres);

  // Stiffness plus mass.
  void calcul_a_loc() override;
  const std::string& donneNom() const override { return nomType; }
  SolveurLocal* CloneMDF(ManagerDeFichier* b) override { return new EndoNonLocalGradImplicitP1(b); }
  SolveurLocal* Clone() override { return new EndoNonLocalGradImplicitP1(); }
  int initialise(int dimension, int nbNoeuds, int nbParametres) override;

  // The element mass matrix over the stiffness rule.
  virtual void calculMasse();
  const std::vector<double>& donneMasse() const { return masse; }

protected:
  std::vector<double> masse;  // n x n, row by row
};

void enregistreLaplacienP1();
void enregistreEndoNonLocalGradImplicitP1();
