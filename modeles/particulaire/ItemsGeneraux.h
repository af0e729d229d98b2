#pragma once

// The general pointwise items: component extraction and tensor measures,
// extremum and sum folds, pointwise extremum and smooth functions. Input i
// and output i are the views of the driver's i-th parameter and solution
// fields at the current entry. A view too small for what the keys ask ends
// the job with "Erreur :" rather than reading or writing past its block.

#include "modeles/particulaire/ItemSolveur.h"

#include <string>

namespace nuv {

// Output 0 component 0 from input 0, the first case that applies:
// "Composante" c >= 0 (component c); "ComposanteChampP0C" 1 with
// "NbChampParametre" 2 (the component that input 1 holds, truncated);
// "Equivalent" "VonMises" or "Tresca"; "Demultiplexage" 1 (output i takes
// component i, for NbChampSolution outputs); "ChampMultiple" 1 (every input
// copied into the output of the same position). A component outside input 0
// ends the job.
class ISExtraire : public ItemSolveurEnregistre<ISExtraire>
{
public:
  static constexpr const char* nomClasse = "ISExtraire";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISExtraire() = default;
  explicit ISExtraire(ManagerDeFichier* bloc);
  void calcule() override;

private:
  void composante(int k) const;
  void copieChamps() const;

  // A default item extracts component 0; one built from a block only with
  // "Composante".
  int composanteExtraite = 0;
  int composanteChampP0C = 0;
  int nbChampParametre = 0;
  std::string equivalent;
  int demultiplexage = 0;
  int nbChampSolution = 0;
  int champMultiple = 0;
};

// Output 0 component 0: the smallest component of input 0.
class ISComposanteMin : public ItemSolveurEnregistre<ISComposanteMin>
{
public:
  static constexpr const char* nomClasse = "ISComposanteMin";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0 component 0: the Euclidean norm of input 0, or its largest
// absolute component with "TypeDeNorme" "NORME_MAX".
class ISNorme : public ItemSolveurEnregistre<ISNorme>
{
public:
  static constexpr const char* nomClasse = "ISNorme";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISNorme() = default;
  explicit ISNorme(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int typeNorme = 1;
};

// Output 0 component 0: the trace of input 0 (a scalar is its own trace).
class ISTrace : public ItemSolveurEnregistre<ISTrace>
{
public:
  static constexpr const char* nomClasse = "ISTrace";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0: the components of inputs 0 .. NbChampParametre - 1 in order; the
// output must have exactly their total count.
class ISConcatenation : public ItemSolveurEnregistre<ISConcatenation>
{
public:
  static constexpr const char* nomClasse = "ISConcatenation";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISConcatenation() = default;
  explicit ISConcatenation(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int nbChampParametre = 0;
};

// Output 0 (16 components, a 4 x 4 matrix row by row): an orthonormal frame
// whose first axis is the direction of input 0 (3 components; any other
// count writes nothing), the identity for a zero direction.
class ISConstructionRepere : public ItemSolveurEnregistre<ISConstructionRepere>
{
public:
  static constexpr const char* nomClasse = "ISConstructionRepere";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Folds of pairs (input i, output i), i < "NbChampParametre" (default 1),
// into the output's current value, then one all-reduction per output: the
// smallest, largest or summed value over the whole sweep on every process.
// The value an output holds when the sweep starts is the start of the fold
// (so a non-zero start of a sum counts once per process).
template <class D>
class ItemCumulant : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;
  ItemCumulant() = default;
  explicit ItemCumulant(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;
  void reduit() override;

private:
  int nbChampParametre = 1;
  // The value each output holds when the sweep starts, and where: a sum
  // counts it once, not once per process.
  std::vector<std::vector<double>> departs;
  std::vector<const double*> adressesDepart;
};

class ISMin : public ItemCumulant<ISMin>
{
public:
  static constexpr const char* nomClasse = "ISMin";
  static constexpr ItemSolveur::Reduction reduction = ItemSolveur::Reduction::Minimum;
  using ItemCumulant::ItemCumulant;
  static void cumule(double& s, double x) { if (s > x) s = x; }
};

class ISMax : public ItemCumulant<ISMax>
{
public:
  static constexpr const char* nomClasse = "ISMax";
  static constexpr ItemSolveur::Reduction reduction = ItemSolveur::Reduction::Maximum;
  using ItemCumulant::ItemCumulant;
  static void cumule(double& s, double x) { if (x > s) s = x; }
};

class ISSomme : public ItemCumulant<ISSomme>
{
public:
  static constexpr const char* nomClasse = "ISSomme";
  static constexpr ItemSolveur::Reduction reduction = ItemSolveur::Reduction::Somme;
  using ItemCumulant::ItemCumulant;
  static void cumule(double& s, double x) { s += x; }
};

// Output 0, per component: the smallest value among every input (the largest
// finite double without input). Each input needs the output's count.
class ISMinOf : public ItemSolveurEnregistre<ISMinOf>
{
public:
  static constexpr const char* nomClasse = "ISMinOf";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0, per component: the largest value among every input; with
// "ChampTemoin" non-zero, the first h of 2h inputs are values and the last h
// their witnesses, a value taking part where its witness is exactly 1.
// Without any value taking part: minus the largest finite double.
class ISMaxOf : public ItemSolveurEnregistre<ISMaxOf>
{
public:
  static constexpr const char* nomClasse = "ISMaxOf";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISMaxOf() = default;
  explicit ISMaxOf(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int champTemoin = 0;
};

// Output 0 = input 0 modulo input 1, per component, in [0, m); a value
// within 1e-10 below a multiple of m gives 0. A modulus not above 0 ends the
// job.
class ISModulo : public ItemSolveurEnregistre<ISModulo>
{
public:
  static constexpr const char* nomClasse = "ISModulo";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0 = 1 / (1 + exp(-a x)) per component (x input 0, a input 1), or
// exactly 0 below 1e-10.
class ISSigmoide : public ItemSolveurEnregistre<ISSigmoide>
{
public:
  static constexpr const char* nomClasse = "ISSigmoide";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0: a smooth step of input 0, 0 below -w, 1 above w, with zero slope
// at both ends (w the first component of input 1; a half-width not above 0
// ends the job).
class ISSinusoide : public ItemSolveurEnregistre<ISSinusoide>
{
public:
  static constexpr const char* nomClasse = "ISSinusoide";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Registers the general items, in their catalogue order, up to ISSinusoide;
// ISConcatenation comes after the metric items that follow in the catalogue.
void enregistreItemsGeneraux();
void enregistreISConcatenation();

} // namespace nuv
