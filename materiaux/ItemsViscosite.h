#pragma once

// Pointwise apparent viscosities of generalised Newtonian fluids from a
// strain-rate value s, entry by entry: output 0 the viscosity, output 1
// (when there are two outputs) its derivative with respect to the rate.
// Every coefficient is an input (first values), required ones first, then
// the optional ones, read only when the driver gives that many inputs:
//
//   ISCross                    eta0, b, s, tau*            | r, eta_inf, smin
//   ISCarreau                  eta0, n, s, tau*            | a (2), r, eta_inf, smin
//   ISCarreauSeuil             eta0, n, s, tau*, sigma0    | a (2), r, eta_inf, smin
//   ISPuissance                K, n, s                     | r, eta_a, smin
//   ISPapanastasiou            K, n, s, tau0, m            | r, eta_a, smin
//   ISBingham                  eta, tau0, s                | r, smin
//   ISCasson                   eta, tau0, s                | r, smin
//   ISHerschelBulkley          K, n, s, tau0               | r, eta_a, smin
//   ISLoiVisqueuseGeneralisee  eta0, n, c, s, tau*, tau0, m, D | a (2), r, eta_inf, smin
//
// (optional defaults 0 unless given). The regularised squared rate is
// E = max(s, smin)^2 + r^2 (s itself when s = smin), and the laws are written
// in s with the scalings that make them the textbook laws in the shear rate
// sqrt(2) s: stresses tau' = tau / sqrt(2), exponent m' = m sqrt(2),
// consistency K' = K 2^((n - 1) / 2). The Cross and Carreau terms take the
// rate s itself (the generalised law takes sqrt(E)); the derivatives take
// sqrt(E) where the differentiation brings down a power of the rate, and
// ISCross gives minus its derivative. Nothing is guarded: E = 0 in a yield
// term gives an infinite value, stored as computed.

#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

// What the nine items share: the optional inputs and the two outputs.
template <class D>
class ItemViscosite : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;

protected:
  // Input j's first value; a required one must be there.
  double requis(std::size_t j) const { return this->entree(j).getValeurs()[0]; }
  // Input j's first value, or the default when the driver gives no input j.
  double optionnel(std::size_t j, double defaut) const
  {
    return this->nbEntrees() > j ? this->entree(j).getValeurs()[0] : defaut;
  }
  // E from s, r and smin.
  static double tauxRegularise(double s, double r, double smin) { return (smin > s ? smin * smin : s * s) + r * r; }
  // Output 0, and output 1 when there is one.
  void ecrit(double viscosite, double derivee) const
  {
    this->sortie(0).getValeurs()[0] = viscosite;
    if (this->nbSorties() > 1) this->sortie(1).getValeurs()[0] = derivee;
  }
};

class ISCross : public ItemViscosite<ISCross>
{
public:
  static constexpr const char* nomClasse = "ISCross";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

class ISCarreau : public ItemViscosite<ISCarreau>
{
public:
  static constexpr const char* nomClasse = "ISCarreau";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

class ISCarreauSeuil : public ItemViscosite<ISCarreauSeuil>
{
public:
  static constexpr const char* nomClasse = "ISCarreauSeuil";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

class ISPuissance : public ItemViscosite<ISPuissance>
{
public:
  static constexpr const char* nomClasse = "ISPuissance";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

class ISPapanastasiou : public ItemViscosite<ISPapanastasiou>
{
public:
  static constexpr const char* nomClasse = "ISPapanastasiou";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

class ISBingham : public ItemViscosite<ISBingham>
{
public:
  static constexpr const char* nomClasse = "ISBingham";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

class ISCasson : public ItemViscosite<ISCasson>
{
public:
  static constexpr const char* nomClasse = "ISCasson";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

class ISHerschelBulkley : public ItemViscosite<ISHerschelBulkley>
{
public:
  static constexpr const char* nomClasse = "ISHerschelBulkley";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

class ISLoiVisqueuseGeneralisee : public ItemViscosite<ISLoiVisqueuseGeneralisee>
{
public:
  static constexpr const char* nomClasse = "ISLoiVisqueuseGeneralisee";
  using ItemViscosite::ItemViscosite;
  void calcule() override;
};

// The nine prototypes, in catalogue order.
void enregistreItemsViscosite();

} // namespace nuv
