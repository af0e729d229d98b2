#pragma once

// What the pointwise items of material laws share (equations of state,
// temperature functions, cure kinetics, reaction sources). Each reads the
// first value of its parameter views and writes the first value of its
// solution views, in the order of the model's lists; a model that gives
// fewer views than the item reads stops every process before the first entry.
//
// Temperature conventions of these items, set when an item is built from its
// block: the mere presence of "LoiGenerique" (its value is not read) means
// temperatures are used as given; without it 273.15 is added to every
// temperature read (degrees Celsius used in kelvin). The mere presence of
// "EnergieActivationGenerique" means activation energies are given already
// divided by the gas constant; without it they are divided by 8.314472.

#include "champs/ItemChamp.h"
#include "modeles/particulaire/ItemSolveur.h"

#include <cstddef>
#include <string>

class ManagerDeFichier;

namespace nuv {

constexpr double decalageCelsiusKelvin = 273.15;
// The gas constant of the cure-kinetics items, J/(mol K).
constexpr double constanteGazCinetique = 8.314472;

// 0 when the block has "LoiGenerique", 273.15 otherwise (and without block).
double decalageTemperatureDuBloc(ManagerDeFichier* bloc);
// 1 when the block has "EnergieActivationGenerique", 8.314472 otherwise.
double constanteGazDuBloc(ManagerDeFichier* bloc);

// Ends the job when the item `nom` was given fewer than the views it reads.
void verifieNombreVues(const std::string& nom, std::size_t nbParametres, std::size_t parametresRequis,
                       std::size_t nbSolutions, std::size_t solutionsRequises);

// D gives nbParametresRequis and nbSolutionsRequises, the views it reads
// and writes in every case.
template <class D>
class ItemMateriau : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;
  ItemMateriau() = default;

  void prepare() override
  {
    verifieNombreVues(this->donneNomClasse(), this->nbEntrees(), D::nbParametresRequis, this->nbSorties(),
                      D::nbSolutionsRequises);
  }

protected:
  // The first value of parameter view j; ecrit writes the first value of solution view k.
  double lit(std::size_t j) const { return this->entree(j).getValeurs()[0]; }
  void ecrit(std::size_t k, double valeur) const { this->sortie(k).getValeurs()[0] = valeur; }
};

} // namespace nuv
