#pragma once

// Pointwise items that blend material properties across the phases of a
// domain described by level sets (positive inside their phase). Input i and
// output i are the views of the driver's i-th parameter and solution fields
// at the current entry; a level set, a width or a scalar property is read
// as its view's first value.
//
// Smoothed Heavisides of phi over the half-width eps (the tests are strict:
// phi = -eps gives 0, phi = eps gives 1, eps = 0 a sharp step with H(0) = 0):
//   linear:     H = 0.5 + phi / (2 eps),
//   sinusoidal: H = 0.5 (1 + phi / eps + sin(pi phi / eps) / pi),
// between -eps and eps.

#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

double heavisideLineaire(double phi, double eps);
double heavisideSinusoidal(double phi, double eps);

// m phases and n outputs from N = m (n + 1) inputs: inputs 0 .. m-2 the level
// sets of phases 0 .. m-2, input (m-1) + i m + k the value of property i in
// phase k, the last input eps. Output i starts as the last phase's value and
// the phases are walked in order: phase j adds w (A - B) value by value, A
// its value and B the last phase's, w = H(phi_j) until the weights reach 1
// (the phase that passes 1 gets what remained, and the walk stops; a phase
// at or below -eps is skipped). Earlier phases win where level sets overlap.
// A property input must hold as many values as its output.
// Fewer than n + 1 inputs, or no output, ends the job with "Erreur :".
template <class D>
class ItemMultiphase : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;

protected:
  void melange(double (*heaviside)(double, double));
};

class ISRheologieContinue : public ItemMultiphase<ISRheologieContinue>
{
public:
  static constexpr const char* nomClasse = "ISRheologieContinue";
  using ItemMultiphase::ItemMultiphase;
  void calcule() override { melange(heavisideLineaire); }
};

// The same with the sinusoidal Heaviside.
class ISRheologieSinusoide : public ItemMultiphase<ISRheologieSinusoide>
{
public:
  static constexpr const char* nomClasse = "ISRheologieSinusoide";
  using ItemMultiphase::ItemMultiphase;
  void calcule() override { melange(heavisideSinusoidal); }
};

// Output 0 = f a + (1 - f) b, inputs f, a, b (first values).
class ISMelange2Champs : public ItemSolveurEnregistre<ISMelange2Champs>
{
public:
  static constexpr const char* nomClasse = "ISMelange2Champs";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override;
};

// Thermal properties of a two-phase mixture. Inputs: phi, rho1, rho2, c1,
// c2, k1, k2, q1, q2, eps, and for law 5 a length h; outputs rho, c, k, q,
// rho c. H is the sinusoidal Heaviside of phi over eps (phase 1 inside);
// rho = rho1 H + rho2 (1 - H) under every law, then by "LoiMelange" (1):
//   1: c, k, q weighted by mass, (x1 Y H + x2 (1 - H)) / (Y H + 1 - H) with
//      Y = rho1 / rho, rho c = rho c;
//   2: c = c1 X + c2 (1 - X) with X = rho1 / rho, k, q and rho c harmonic;
//   3: c, k, q arithmetic, rho c = rho c;
//   4: c, q arithmetic, k harmonic, rho c = c1 rho1 H + c2 rho2 (1 - H);
//   5: as 4, but inside the band 0.01 < H < 0.99 k = K = 2 eps / h unless
//      K exceeds max(k1, k2).
// Another law number writes nothing.
class ISMelangeProprieteThermique : public ItemSolveurEnregistre<ISMelangeProprieteThermique>
{
public:
  static constexpr const char* nomClasse = "ISMelangeProprieteThermique";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISMelangeProprieteThermique() = default;
  explicit ISMelangeProprieteThermique(ManagerDeFichier* bloc);
  void calcule() override;
  int donneLoiMelange() const { return loiMelange; }

private:
  int loiMelange = 1;
};

// Initial temperature of a two-phase mixture. Inputs: phi, T1, T2, a1, a2,
// b1, b2, eps; output T. By "LoiMelange" (1): 1 the weights H R and 1 - H,
// R = sqrt(a1 b1) / sqrt(a2 b2); 2 the weights a1 H and a2 (1 - H); 3 H and
// 1 - H. Another law number writes nothing.
class ISMelangeTemperatureInitiale : public ItemSolveurEnregistre<ISMelangeTemperatureInitiale>
{
public:
  static constexpr const char* nomClasse = "ISMelangeTemperatureInitiale";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISMelangeTemperatureInitiale() = default;
  explicit ISMelangeTemperatureInitiale(ManagerDeFichier* bloc);
  void calcule() override;
  int donneLoiMelange() const { return loiMelange; }

private:
  int loiMelange = 1;
};

// The prototypes, each at its place of the item catalogue.
void enregistreISRheologieContinue();
void enregistreISMelange2Champs();
void enregistreISRheologieSinusoide();
void enregistreISMelangeProprieteThermique();
void enregistreISMelangeTemperatureInitiale();

} // namespace nuv
