#pragma once

// Pointwise items of solid mechanics: at one point of a set of fields each
// computes its outputs from its inputs, in the order of the sweep model's
// "ChampParametre" and "ChampSolution" lists. Ik is input k and Ok output k;
// an input used as a scalar is its first component; a full tensor of order
// n holds n x n values row by row (entry (i, j) at i n + j), a fourth-order
// one n^4 values (entry (i, j, k, l) at ((i n + j) n + k) n + l).
//
// Stresses, energy and damage:
//   ISContraintesVonMises       I0 a full tensor (N = n x n values):
//       O0 = sqrt(1.5 s : s), s = I0 - (tr I0 / 3) I. The spherical part is
//       a third of the trace in 2D as well, so a 2D uniaxial stress gives
//       |sigma| sqrt(5/6), not |sigma|.
//   ISEnergieDeformation        I0 stress, I1 and I3 strains, I2 a weight:
//       O0 = 0.5 I2 sum_k I0[k] (I1[k] - I3[k]) over the components of I0.
//   ISEndommagementJohnsonCook  14 scalars D1..D5, Tr, Tm, rate0,
//       mean stress, equivalent stress, plastic rate, dt, T, D: O0 = D +
//       dt rate / eps_f (D unchanged below an equivalent stress of 0.001 or
//       a fracture strain of 1e-15).
//   ISEndommagementLemaitre     D, p, pD, pdot, P, nu, E, S, s, (unused), h,
//       sigma+ and sigma- (n x n): O0 the damage rate, O1 (with two
//       outputs) the energy release rate Y, O2 (with three) the triaxiality
//       -P / sigma_eq. A zero equivalent stress gives a triaxiality of 0,
//       and a radicand that rounding makes negative counts as 0.
// Elasto-plastic tangents (O0 of n x n values), O0 the stress after a
// radial return at the given plastic rate, O1 (with two outputs) the
// elastic tangent, O2 (with three) the consistent tangent:
//   ISMatTangenteElastoPlastique  s, mu, dt, pdot, edot (n x n), sigma0,
//       sigma_trial, c, H (the last three read only for O1 and O2).
//   ISMatTangEPEndo               s, mu, dt, pdot, edot, D, q, sigma0, H,
//       sigma_trial, c: the same for a material weakened by damage D.
// Uzawa contact multipliers (I0 the contact flag: exactly 0 leaves the
// outputs; I1 rho, I2 a, I3 y, I4 normal, I5 b, I6 x), O0 the multiplier,
// O1 the size of its update:
//   ISUzawaContactBiNodal   gap (x - y).normal, plus a / b when a > 0;
//       O0 += rho gap, which is not projected (it may become negative).
//   ISUzawaContactUniNodal  gap (x - y).normal + a / b; O0 the smooth
//       positive part of O0 + rho gap with regularisation I7.
//
// Inputs and outputs read by position must exist and hold the components an
// item reads or writes (those of the tensor it takes n from, whose count must
// be a square n x n); otherwise the run ends with "Erreur :" naming the item
// and the view.

#include "modeles/particulaire/ItemSolveur.h"

#include <cstddef>
#include <string>

namespace nuv {

// The order n of a full n x n tensor of `composantes` values; a count that
// is no square (a packed symmetric tensor, say) ends the run naming the item
// and the view (champ `genre` k).
int ordreTenseurVerifie(unsigned composantes, const std::string& item, const char* genre, std::size_t k);

// What the mechanical items share: values of input and output views by
// position, and the component checks that keep reads inside a view.
template <class D>
class ItemMecanique : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;
  ItemMecanique() = default;

protected:
  const double* in(std::size_t k) const { return this->entree(k).getValeurs(); }
  double* out(std::size_t k) const { return this->sortie(k).getValeurs(); }
  double scalaire(std::size_t k) const { return in(k)[0]; }
  unsigned composantes(std::size_t k) const { return this->entree(k).getNbComposantes(); }
  unsigned composantesSortie(std::size_t k) const { return this->sortie(k).getNbComposantes(); }
  // Input or output k holds at least n components.
  void exigeEntree(std::size_t k, unsigned n) const { this->exigeComposantes(this->entree(k), n, "parametre", k); }
  void exigeSortie(std::size_t k, unsigned n) const { this->exigeComposantes(this->sortie(k), n, "solution", k); }
  // The order of the full tensor that input or output k holds, checked.
  int ordreEntree(std::size_t k) const
  {
    return ordreTenseurVerifie(composantes(k), this->donneNomClasse(), "parametre", k);
  }
  int ordreSortie(std::size_t k) const
  {
    return ordreTenseurVerifie(composantesSortie(k), this->donneNomClasse(), "solution", k);
  }
};

class ISContraintesVonMises : public ItemMecanique<ISContraintesVonMises>
{
public:
  static constexpr const char* nomClasse = "ISContraintesVonMises";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISEnergieDeformation : public ItemMecanique<ISEnergieDeformation>
{
public:
  static constexpr const char* nomClasse = "ISEnergieDeformation";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISEndommagementJohnsonCook : public ItemMecanique<ISEndommagementJohnsonCook>
{
public:
  static constexpr const char* nomClasse = "ISEndommagementJohnsonCook";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISEndommagementLemaitre : public ItemMecanique<ISEndommagementLemaitre>
{
public:
  static constexpr const char* nomClasse = "ISEndommagementLemaitre";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISMatTangenteElastoPlastique : public ItemMecanique<ISMatTangenteElastoPlastique>
{
public:
  static constexpr const char* nomClasse = "ISMatTangenteElastoPlastique";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISMatTangEPEndo : public ItemMecanique<ISMatTangEPEndo>
{
public:
  static constexpr const char* nomClasse = "ISMatTangEPEndo";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISUzawaContactBiNodal : public ItemMecanique<ISUzawaContactBiNodal>
{
public:
  static constexpr const char* nomClasse = "ISUzawaContactBiNodal";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

class ISUzawaContactUniNodal : public ItemMecanique<ISUzawaContactUniNodal>
{
public:
  static constexpr const char* nomClasse = "ISUzawaContactUniNodal";
  using ItemMecanique::ItemMecanique;
  void calcule() override;
};

// The catalogue places these items in three runs: the equivalent stress,
// energy and Johnson-Cook damage first of all items; the two tangents after
// ISMaxDunChamp; the Lemaitre damage and the Uzawa items after
// ISPartieDeviatorique.
void enregistreItemsContraintesEndommagement();
void enregistreItemsTangentesElastoPlastiques();
void enregistreItemsLemaitreUzawa();

} // namespace nuv
