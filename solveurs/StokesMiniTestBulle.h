#pragma once

// The mini-element Stokes solver whose bubble integrals run over the n
// sub-simplices formed by the centroid and each face (the composite rules of
// IntegSimplex): the bubble viscosity and the force are sampled on each
// sub-simplex, so a viscosity that varies inside the element weights each
// part of the bubble with its own value. StokesMiniTestNavier adds a volume
// friction with an anisotropic tensor, which couples the bubble with the P1
// velocity (block Ab1).
//
// "LeDegreSecondMembre" g (default 2) is the degree of the load rules here
// (StokesMiniTest uses g + 1). The fields of the derived classes start after
// the bubble viscosity: at position 3 when "LaViscositeBulle" is 1, else 2.

#include "solveurs/StokesMiniTest.h"

class StokesMiniTestBulle : public StokesMiniTest {
public:
  static const std::string nomType;

  explicit StokesMiniTestBulle(Exemplaire e);
  StokesMiniTestBulle(Exemplaire e, const std::string& nom) : StokesMiniTest(e, nom) {}
  StokesMiniTestBulle() = default;
  explicit StokesMiniTestBulle(ManagerDeFichier* bloc) : StokesMiniTest(bloc) {}
  StokesMiniTestBulle(int d, int n, int m, int g);

  // "NbChampParametre" (required), "LeDegreSecondMembre" (2),
  // "LaViscositeBulle" (0), then initialise.
  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  // As StokesMiniTest, local bases left aside.
  int calcul_b_loc_neumann() override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void calcul_Abb() override;
  void calcul_Ab2() override;
  void calcul_Bb() override;

  // Adds eta_b at every point of every sub-simplex.
  void calculGeometrieElement() override;
  // Standard and sub-simplex load rules of degree g.
  void initialiseQuadratureSecondMembre(int g) override;

  void initialise(int d, int n, int m, int g);

protected:
  // "LeDegreSecondMembre" of the family: the degree of its load rules.
  static int lireDegre(ManagerDeFichier* bloc, int defaut = 2);
  // First parameter position of the derived classes' own fields.
  int premierChampPropre() const { return viscositeBulleChamp == 1 ? 3 : 2; }
  // Rules and tables of the sub-simplex integrals.
  void initialiseBulle();

  // One point per sub-simplex (its centroid): Abb, Ab2, Bb.
  std::unique_ptr<nuv::IntegSimplex> regleBulle, regleSousSimplexes;
  // P1 values at point q of sub-simplex s: [i * (n * points) + s * points + q].
  std::vector<double> phiBulle, phiSousSimplexes;
  std::vector<double> viscositesBulleSousSimplexes;  // eta_b, [s * points + q]
  std::vector<double> forceBulle;                    // f, d per bubble-rule point
};

// Friction -r T u on the velocity, T = q I + (s - q) t t^T, with five more
// fields from position premierChampPropre(): t (d components), r, q, s and a
// fifth scalar that no block reads.
class StokesMiniTestNavier : public StokesMiniTestBulle {
public:
  static const std::string nomType;

  explicit StokesMiniTestNavier(Exemplaire e);
  StokesMiniTestNavier() = default;
  explicit StokesMiniTestNavier(ManagerDeFichier* bloc) : StokesMiniTestBulle(bloc) {}
  StokesMiniTestNavier(int d, int n, int m, int g);

  int lireParametres(int d, int n, ManagerDeFichier* bloc) override;
  int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) override;
  const std::string& donneNom() const override;
  SolveurLocal* CloneMDF(ManagerDeFichier* bloc) override;
  SolveurLocal* Clone() override;

  void calcul_A11() override;
  void calcul_Ab1() override;
  void calcul_Abb() override;
  void calculGeometrieElement() override;

  void initialise(int d, int n, int m, int g);

protected:
  void marqueBlocs(int m) override;
  int nbChampsLus() const override { return premierChampPropre() + 5; }
  // T_kl at point p of the values evaluated on a rule.
  double tenseur(const std::vector<double>& t, const std::vector<double>& q, const std::vector<double>& s, int p,
                 int k, int l) const;

  SimplexChamp* direction = nullptr;           // t
  SimplexChamp* poidsFrottement = nullptr;     // r
  SimplexChamp* coefficientTravers = nullptr;  // q
  SimplexChamp* coefficientLong = nullptr;     // s
  SimplexChamp* cinquieme = nullptr;
  // t (d per point), r, q, s at the load-rule points...
  std::vector<double> t1, r1, q1, s1;
  // ... and at every point of every sub-simplex of the sub-simplex load rule.
  std::vector<double> t2, r2, q2, s2;
};

void enregistreStokesMiniTestBulle();
void enregistreStokesMiniTestNavier();
