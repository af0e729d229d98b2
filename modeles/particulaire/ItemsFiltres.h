#pragma once

// Indicator, Dirac and filter items: thresholds and intervals turned into
// 0/1 values, a cosine-smoothed Dirac mass, a copy where one quantity
// exceeds another, and the extreme of a field over masked entries combined
// over all processes. Input i and output i are the views of the driver's
// i-th parameter and solution fields at the current entry; a view too small
// for what an item reads or writes ends the job with "Erreur :" naming the
// item. The membership in a geometre is geometrie/ISGeometre.h.

#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

// Output 0 from a = |x| (input 0), the half-width b (input 1) and the outer
// bound e (input 2 when there are three inputs, else 2b): 0 from a >= e on,
// else 1 up to a <= b, else the ramp (a - e) / (b - e).
class ISAppartientInterval : public ItemSolveurEnregistre<ISAppartientInterval>
{
public:
  static constexpr const char* nomClasse = "ISAppartientInterval";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// "TypeDeNorme" "NORME_MAX" gives norm kind 2, any other word kind 1.
int lireTypeDeNorme(ManagerDeFichier& bloc);

// Output 0: 0 when the threshold s (input 1) exceeds v, the first component
// of input 0, else 1. The norm kind of "TypeDeNorme" is set on input 0 but
// the comparison reads its first component.
class ISDirac : public ItemSolveurEnregistre<ISDirac>
{
public:
  static constexpr const char* nomClasse = "ISDirac";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISDirac() = default;
  explicit ISDirac(ManagerDeFichier* bloc) : typeDeNorme(lireTypeDeNorme(*bloc)) {}
  void calcule() override;

private:
  int typeDeNorme = 1;
};

// Output 0, per component i of its n: (1 + cos(pi x_i / eps)) / (2 eps)
// where |x_i| <= eps (x input 0, eps the first component of input 1), else
// 0: a Dirac mass of unit integral over [-eps, eps].
class ISDiracCos : public ItemSolveurEnregistre<ISDiracCos>
{
public:
  static constexpr const char* nomClasse = "ISDiracCos";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0 = the first component of input 0 where q (input 2) > r (input
// 1); elsewhere it keeps its value. "TypeDeNorme" is read and plays no part.
class ISFiltreGeometrique : public ItemSolveurEnregistre<ISFiltreGeometrique>
{
public:
  static constexpr const char* nomClasse = "ISFiltreGeometrique";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISFiltreGeometrique() = default;
  explicit ISFiltreGeometrique(ManagerDeFichier* bloc) : typeDeNorme(lireTypeDeNorme(*bloc)) {}
  void calcule() override;

private:
  int typeDeNorme = 1;
};

// Output 0, per component i of input 0's n: the running extreme of value i
// over the entries whose mask component i (input 1) is not 0 (a mask that is
// not a number counts as set), from what the output holds when the sweep
// starts. After the sweep the output takes the extreme over every process:
// on a one-value output, the same value everywhere. D::garde(v, s) says
// whether v replaces s.
template <class D>
class ItemFiltreExtremum : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;
  void calcule() override;
  void reduit() override;
};

class ISMaxFiltre : public ItemFiltreExtremum<ISMaxFiltre>
{
public:
  static constexpr const char* nomClasse = "ISMaxFiltre";
  static constexpr ItemSolveur::Reduction reduction = ItemSolveur::Reduction::Maximum;
  using ItemFiltreExtremum::ItemFiltreExtremum;
  static bool garde(double v, double s) { return v > s; }
};

class ISMinFiltre : public ItemFiltreExtremum<ISMinFiltre>
{
public:
  static constexpr const char* nomClasse = "ISMinFiltre";
  static constexpr ItemSolveur::Reduction reduction = ItemSolveur::Reduction::Minimum;
  using ItemFiltreExtremum::ItemFiltreExtremum;
  static bool garde(double v, double s) { return v < s; }
};

} // namespace nuv
