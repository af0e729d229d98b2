#pragma once

// Pointwise items of closed formulas, local models and small dense solves:
// periodic positions, time derivatives, tensor parts, distance filters, a
// model run (or differentiated, or driven to a zero residual) at every entry,
// a dense system per entry, and the running maximum, clamping, component,
// rank and multiple-normal items. Input i and output i are the views of the
// driver's i-th parameter and solution fields at the current entry; a view
// too small for what an item reads or writes ends the job with "Erreur :"
// naming the item.

#include "maillage/Gauss.h"
#include "modeles/particulaire/ItemSolveur.h"

#include <string>
#include <vector>

class Modele;

namespace nuv {

// Output 0: input 0 (the position x, c components) brought back into the
// box of origin input 2 and periods input 3, by mode input 1 (truncated):
// 1 wraps the first (and, with c = 3, the third) coordinate; 2 also wraps
// the second one, shifting the first by input 4 (reduced to (0, L0]); any
// other mode copies x. A coordinate moves by one period at most; a relative
// coordinate exactly 0 or exactly the period stays.
class ISPeriodique : public ItemSolveurEnregistre<ISPeriodique>
{
public:
  static constexpr const char* nomClasse = "ISPeriodique";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0 (c components, c those of input 2): the slope that best fits the
// last two differences of the levels n, n - 1, n - 2 (inputs 2, 3, 4) over
// the steps t1 and t2 (inputs 0 and 1). "NbChampParametre" is required.
class ISTimeDerivative : public ItemSolveurEnregistre<ISTimeDerivative>
{
public:
  static constexpr const char* nomClasse = "ISTimeDerivative";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISTimeDerivative() = default;
  explicit ISTimeDerivative(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int nbChampParametre = 0;
};

// Output 0: the full d x d tensor (row by row) of the compact symmetric
// tensor of input 0 (upper triangle row by row). "Dimension" d is required;
// a default item has d = 0 and writes nothing.
class ISPartieSymetriqueTenseur : public ItemSolveurEnregistre<ISPartieSymetriqueTenseur>
{
public:
  static constexpr const char* nomClasse = "ISPartieSymetriqueTenseur";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISPartieSymetriqueTenseur() = default;
  explicit ISPartieSymetriqueTenseur(ManagerDeFichier* bloc);
  void calcule() override;

private:
  int d = 0;
  // Full entry k -> compact entry.
  std::vector<int> indices;
};

// Output 0: the deviatoric part of input 0 (same kind and size); output 1,
// when there is one: the trace.
class ISPartieDeviatorique : public ItemSolveurEnregistre<ISPartieDeviatorique>
{
public:
  static constexpr const char* nomClasse = "ISPartieDeviatorique";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0 component 0: D::filtre(a, b) of the signed distance a (input 0)
// and the width b (input 1).
template <class D>
class ItemFiltreDistance : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;
  void calcule() override;
};

// A smoothed distance: (2b / pi) sin(pi a / (2b)) inside |a| < b, +-2b / pi
// outside.
class ISFiltreDistanceEnSinus : public ItemFiltreDistance<ISFiltreDistanceEnSinus>
{
public:
  static constexpr const char* nomClasse = "ISFiltreDistanceEnSinus";
  using ItemFiltreDistance::ItemFiltreDistance;
  static double filtre(double a, double b);
};

// A smoothed Dirac mass of unit integral over [-b, b]: (pi / (4b)) cos(pi a /
// (2b)) inside, 0 outside.
class ISFiltreDistanceEnCosinus : public ItemFiltreDistance<ISFiltreDistanceEnCosinus>
{
public:
  static constexpr const char* nomClasse = "ISFiltreDistanceEnCosinus";
  using ItemFiltreDistance::ItemFiltreDistance;
  static double filtre(double a, double b);
};

// A smoothed distance tanh(b a) / b, b a sharpness.
class ISFiltreDistanceEnTanh : public ItemFiltreDistance<ISFiltreDistanceEnTanh>
{
public:
  static constexpr const char* nomClasse = "ISFiltreDistanceEnTanh";
  using ItemFiltreDistance::ItemFiltreDistance;
  static double filtre(double a, double b);
};

// Its derivative, a Dirac mass of unit integral: (1 - tanh(b a)^2) b / 2.
class ISFiltreDistanceEnDtanh : public ItemFiltreDistance<ISFiltreDistanceEnDtanh>
{
public:
  static constexpr const char* nomClasse = "ISFiltreDistanceEnDtanh";
  using ItemFiltreDistance::ItemFiltreDistance;
  static double filtre(double a, double b);
};

// What the model-running items share: the model named by "Modele"
// (required in a block; looked up before the first entry of the first
// sweep, an unknown name ending the run), run by ResoudreSiActif. The item
// and the model exchange values through the fields both use.
template <class D>
class ItemModele : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;
  ItemModele() = default;
  explicit ItemModele(ManagerDeFichier* bloc);
  void prepare() override;

protected:
  void lanceModele();

  Modele* modele = nullptr;
  // Real counts: pairs i < T are transmitted, pairs int(T) <= k < T + R
  // retrieved.
  double nbChampsTransmis = 1.0;
  double nbChampsRecuperes = 1.0;
  std::string nomModele;
};

// Copies inputs 0 .. T - 1 into outputs 0 .. T - 1 (the model's inputs),
// runs the model, then copies inputs T .. T + R - 1 (its results) into the
// outputs of the same positions, which must have their counts.
class ISModele : public ItemModele<ISModele>
{
public:
  static constexpr const char* nomClasse = "ISModele";
  using ItemModele::ItemModele;
  void calcule() override;
};

// The forward-difference Jacobian of the model's result (input 1, nf
// components) with respect to the variables (outputs 2 .. K - Rt - 1, each
// component perturbed by the step of input 0 in turn): output 0 the result
// at the unperturbed variables, output 1 the nf x nv Jacobian row by row.
// The last Rt ("NbChampsRetournes") outputs get back the values the model
// gave them in the unperturbed run.
class ISDeriveeNumeriqueLocale : public ItemModele<ISDeriveeNumeriqueLocale>
{
public:
  static constexpr const char* nomClasse = "ISDeriveeNumeriqueLocale";
  using ItemModele::ItemModele;
  ISDeriveeNumeriqueLocale() = default;
  explicit ISDeriveeNumeriqueLocale(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  int nbChampsRetournes = 0;
  std::vector<double> base, jacobien, sauvegarde;
};

// Newton-Raphson at the entry on the variables (the outputs, less the last
// two with "Debug"): the model computes the residual (input 1, n values)
// and its gradient (input 2, n x n row by row) from them; the tolerance e
// (input 0) bounds the residual's largest component, and with
// "ConvergenceRelative" also its reduction and the increments. At most
// "IterMax" iterations, one at least when the first residual is above e.
// With "Debug", the last two outputs get the last residual and the count.
class ISNewtonRaphsonLocal : public ItemModele<ISNewtonRaphsonLocal>
{
public:
  static constexpr const char* nomClasse = "ISNewtonRaphsonLocal";
  using ItemModele::ItemModele;
  ISNewtonRaphsonLocal() = default;
  explicit ISNewtonRaphsonLocal(ManagerDeFichier* bloc);
  void calcule() override;
  // The entries of a sweep that stopped at IterMax unconverged are counted;
  // termine (collective, as the sweep) sums them over the processes and the
  // master says so in one line. An entry whose residual is not a finite
  // number stops there and fails the sweep: termine ends the run.
  void prepare() override;
  void termine() override;

private:
  double normeResidu();

  long long arretsLimite = 0;  // entries of this sweep stopped at IterMax
  long long nonFinis = 0;      // entries whose residual is not a finite number
  double residuLimite = 0.0;   // largest last residual among them

  unsigned convergenceRelative = 0;
  unsigned iterMax = 25;
  unsigned debug = 0;
  Gauss solveur;
  std::vector<double> gradient, oppose, increment;
};

// A dense system per entry: A (input 0, b x b row by row) x = each of the m
// right-hand sides (input 1, m blocks of b), into output 0 (m blocks).
// Plain ("NbChampParametre" <= 2): one system, b = N. Guarded (>= 3): input
// 4 non-zero skips the entry; A is solved only when det A / |A|_F^4 > 1e-6,
// and component b i of each solution is tested against the bounds of inputs
// 8 + 6i and 9 + 6i (unless input 5 + 6i is non-zero): outputs 1 (overall
// flag), 2 + 2i (accepted value) and 3 + 2i (flag of system i). m is input
// 3 with "NbChampParametre" >= 4, else 1.
class ISResoutSL : public ItemSolveurEnregistre<ISResoutSL>
{
public:
  static constexpr const char* nomClasse = "ISResoutSL";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISResoutSL() = default;
  explicit ISResoutSL(ManagerDeFichier* bloc);
  void calcule() override;

private:
  void resoutGarde(int m, int b);

  Gauss solveur;
  int nbChampParametre = 0;
  std::vector<double> matrice, secondsMembres;
};

// The running maximum of input 0 into output 0, component by component; where
// a component rises strictly, inputs 1 .. N - 1 are copied into outputs 1 ..
// N - 1 (N "NbChampParametre"). After the sweep each of the N outputs takes,
// component by component, the maximum over the processes: on one-value
// outputs the maximum of the whole mesh and the largest companions.
class ISMaxDunChamp : public ItemSolveurEnregistre<ISMaxDunChamp>
{
public:
  static constexpr const char* nomClasse = "ISMaxDunChamp";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISMaxDunChamp() = default;
  explicit ISMaxDunChamp(ManagerDeFichier* bloc);
  void calcule() override;
  void reduit() override;

private:
  int nbVues() const;

  double nbChamps = 0.0;
};

// Output 0 clamped in place into [-a, a], a the first component of input 0.
class ISTronque : public ItemSolveurEnregistre<ISTronque>
{
public:
  static constexpr const char* nomClasse = "ISTronque";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Output 0: input 0 with every component smaller in magnitude than the
// threshold (input 1) replaced by 0.
class ISPourVtk : public ItemSolveurEnregistre<ISPourVtk>
{
public:
  static constexpr const char* nomClasse = "ISPourVtk";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Component "Composante"[i] of output 0 = first component of input i, for
// every input; without "Composante" nothing is written. "NbChampParametre"
// gives the number of indices.
class ISAffecteComposante : public ItemSolveurEnregistre<ISAffecteComposante>
{
public:
  static constexpr const char* nomClasse = "ISAffecteComposante";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISAffecteComposante() = default;
  explicit ISAffecteComposante(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

private:
  bool avecComposantes = false;
  std::vector<int> composantes;
};

// Output 0 component 0: the rank of the process.
class ISMoi : public ItemSolveurEnregistre<ISMoi>
{
public:
  static constexpr const char* nomClasse = "ISMoi";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void prepare() override;
  void calcule() override;

private:
  int rang = 0;
};

// Gathers the candidate normals of input 0 (count: input 2) into at most n
// directions (n the count of output 1): a candidate within pi / p (p input 3;
// 0 does nothing) of a direction is added to it, else it starts a new one.
// Output 0: the directions (n x n components), output 1: the norm sum of each
// direction's candidates, output 2: the direction count. The outputs are
// accumulated into: the model starts them.
class ISNormalesMultiples : public ItemSolveurEnregistre<ISNormalesMultiples>
{
public:
  static constexpr const char* nomClasse = "ISNormalesMultiples";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void prepare() override;
  void calcule() override;
};

// Output 0: each direction of input 0 divided by its norm (a zero one gives
// zeros): sqrt(N) blocks of sqrt(N) components when the count N is a square,
// else one block of N.
class ISNormaliseNormalesMultiples : public ItemSolveurEnregistre<ISNormaliseNormalesMultiples>
{
public:
  static constexpr const char* nomClasse = "ISNormaliseNormalesMultiples";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Registration, in catalogue order: the time derivative comes before the
// imposed values from fields (geometrie/ISDDL.h), the symmetric part after
// them, then the size and distance items (ItemsMetriques.h), then ISModele
// to ISMoi in three runs (the mechanical items of solveurs/mecanique/ take
// their places between them): ISModele to ISMaxDunChamp, the distance
// filters to ISPartieDeviatorique, ISDeriveeNumeriqueLocale to ISMoi.
void enregistreISTimeDerivative();
void enregistreISPartieSymetriqueTenseur();
void enregistreItemsPonctuels();
void enregistreItemsFiltresDistance();
void enregistreItemsResolutionsLocales();
// ISPourVtk to ISMoi (ISChampConstantParZone of materiaux/ before them).
void enregistreItemsApresISAffecteComposante();

} // namespace nuv
