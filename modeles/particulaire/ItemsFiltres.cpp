/*
 * Turns the input values of one entry into an indicator, a smoothed Dirac mass, a conditional copy
 * or a running extreme, written to output 0. The first four items work on a single entry, while
 * the extreme filter carries its state in the output from entry to entry and needs reduit after
 * the sweep to combine the processes.
 */
#include "modeles/particulaire/ItemsFiltres.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"

#include <cmath>
#include <string>

namespace nuv {

void ISAppartientInterval::calcule()
{
  const double a = std::fabs(entree(0).getValeurs()[0]);
  const double b = entree(1).getValeurs()[0];
  const double e = nbEntrees() >= 3 ? entree(2).getValeurs()[0] : 2.0 * b;
  double& s = sortie(0).getValeurs()[0];
  // Testing a >= e first and a <= b next leaves the ramp only b < a < e, so its divisor is not 0.
  // With two inputs and b = 1, e is 2 and a = 1.5 gives (1.5 - 2) / (1 - 2) = 0.5.
  if (a >= e)
    s = 0.0;
  else if (a <= b)
    s = 1.0;
  else
    s = (a - e) / (b - e);
}

int lireTypeDeNorme(ManagerDeFichier& bloc)
{
  std::string mot;
  if (bloc.existeCle(std::string("TypeDeNorme"))) bloc.lireCleFormatee(mot, std::string("TypeDeNorme"));
  return mot == "NORME_MAX" ? 2 : 1;
}

void ISDirac::calcule()
{
  ItemChamp& v = entree(0);
  v.choixNorme(typeDeNorme);
  const double seuil = entree(1).getValeurs()[0];
  // A value equal to the threshold gives 1.
  sortie(0).getValeurs()[0] = seuil > v.getValeurs()[0] ? 0.0 : 1.0;
}

void ISDiracCos::calcule()
{
  ItemChamp& s = sortie(0);
  const unsigned n = s.getNbComposantes();
  exigeComposantes(entree(0), n, "parametre", 0);
  const double* x = entree(0).getValeurs();
  const double eps = entree(1).getValeurs()[0];
  const double pi = 4.0 * std::atan(1.0);
  for (unsigned i = 0; i < n; ++i)
    s.getValeurs()[i] = x[i] < -eps || x[i] > eps ? 0.0 : (1.0 + std::cos(pi * x[i] / eps)) / (2.0 * eps);
}

void ISFiltreGeometrique::calcule()
{
  const double r = entree(1).getValeurs()[0];
  const double q = entree(2).getValeurs()[0];
  if (q > r) sortie(0).getValeurs()[0] = entree(0).getValeurs()[0];
}

template <class D>
void ItemFiltreExtremum<D>::calcule()
{
  const ItemChamp& valeurs = this->entree(0);
  const unsigned n = valeurs.getNbComposantes();
  this->exigeComposantes(this->entree(1), n, "parametre", 1);
  this->exigeComposantes(this->sortie(0), n, "solution", 0);
  const double* v = valeurs.getValeurs();
  const double* masque = this->entree(1).getValeurs();
  double* s = this->sortie(0).getValeurs();
  for (unsigned i = 0; i < n; ++i)
    if (masque[i] != 0.0 && D::garde(v[i], s[i])) s[i] = v[i];
}

// Every process reduces, those that swept no entry too: their view stays on
// the field's first own entry or on its single value (the driver places it
// there before the sweep).
template <class D>
void ItemFiltreExtremum<D>::reduit()
{
  this->reduitSorties(1, D::reduction);
}

// The member templates are defined in this source file, so a further filter class needs its own
// instantiation here to link.
template class ItemFiltreExtremum<ISMaxFiltre>;
template class ItemFiltreExtremum<ISMinFiltre>;

} // namespace nuv
