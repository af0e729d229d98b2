#pragma once

// Pointwise items that supply known functions and small matrix operations
// for adaptation studies. Pk is input view k of the entry (Pk[i] its
// component i), Sk output view k; x = P0[0], y = P0[1].
//
// ISfonctionTC: one of 23 closed-form test functions chosen by "Passe"
// (default 1): fronts and layers (1 to 4, 6, 7, 9, 20, 21, 23), a polynomial
// added to the value held (5), a moving circle (8), oscillations (10, 12, 15,
// 17), a rotating disc's velocity (11, two components), a radial field (16),
// pulses written into S0 and S1 (30, 31), weights applied to the values held
// (40, 41), and a copy of P0 into S0 from component trunc(P1[0]) on with its
// count into S1 (100). Any other number leaves every output alone.
//
// ISMaTC, by "Passe": 1 S0 := the blocks of P1 mapped by the inverse of the
// n x n matrix P0 (n = trunc(sqrt(count of P0))), S1[0] := 0; 2 S0 := the
// inverse of S0 scaled by n/P0[0] (and S1[0] /= P0[0] when "NbChampSolution"
// exceeds 1); 3 S0[0] := sqrt(l1/l2), the eigenvalue ratio of the 2 x 2 P0
// ("Dimension" other than 2: a message at each entry, nothing written). A
// singular matrix is reported by the inverse ("PROBLEME dans MatriceInverse")
// and left as it is.
//
// The field counts and component counts each case reads are checked in
// prepare, and a copy of case 100 that would write past S0 at its entry:
// "Erreur :" naming the item, status 1.

#include "modeles/particulaire/ItemSolveur.h"

#include <cstddef>
#include <initializer_list>

namespace nuv {

class ISfonctionTC : public ItemSolveurEnregistre<ISfonctionTC>
{
public:
  static constexpr const char* nomClasse = "ISfonctionTC";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISfonctionTC() = default;
  explicit ISfonctionTC(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  // The inputs a case reads (at least these components each) and the
  // components of S0 and S1 (0: the view is not used).
  void exige(std::initializer_list<unsigned> parametres, unsigned s0, unsigned s1) const;
  double valeur(std::size_t k, std::size_t i = 0) const;

  void cas1();
  void cas2();
  void cas3();
  void cas4();
  void cas5();
  void cas6();
  void cas7();
  void cas8();
  void cas9();
  void cas10();
  void cas11();
  void cas12();
  void cas15();
  void cas16();
  void cas17();
  void cas20();
  void cas21();
  void cas23();
  void cas30();
  void cas31();
  void cas40();
  void cas41();
  void cas100();

  int passe = 1;
};

class ISMaTC : public ItemSolveurEnregistre<ISMaTC>
{
public:
  static constexpr const char* nomClasse = "ISMaTC";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISMaTC() = default;
  explicit ISMaTC(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  void appliqueInverse();
  void rapportAnisotropie();
  void normaliseEtInverse();

  int passe = 1;
  int dimension = 2;
  int nbChampSolution = 1;
};

// Registration; each function is one registration of the catalogue.
void enregistreISfonctionTC();
void enregistreISMaTC();

} // namespace nuv
