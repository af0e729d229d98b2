#pragma once

// The eight random laws of the volume-element generators, registered under
// their word: "Uniforme", "Discrete", "Histogramme", "Normale",
// "MultiModale", "LogNormale", "Cauchy" and "Exponentielle".
//
// A law has d = "Data.Dimension" components (default 1), each bounded by
// "Data.Bornes" (the d lower bounds, then the d upper bounds). Parameter
// arrays with several entries per component hold entry k of component j at
// j + k d (component fastest).
//
// Every draw takes u = r / 32767 from the process's sequence (so 0 and 1
// are both possible); a "positive" u is drawn again while it is 0. A
// standard normal number is sqrt(-2 ln u1) cos(2 pi u2), u1 then u2 two
// positive numbers. Clamped values are brought back into [lower, upper];
// no draw is ever rejected. The weighted laws select entry k of a component
// when S_k < u <= S_k + w_k, S_k the weights before k; a u beyond the sum of
// the weights selects nothing and the value is 0.
//
// tireValeur is a draw of component 0 (whatever the dimension);
// tireDemiValeur is the same draw except for the two Gaussian laws, which
// draw around half the mean with sd / sqrt(2), clamped to half the bounds.
//
// Construction refuses a missing key, a list shorter than its count, a
// non-positive count, and weights whose sum per component is not within
// 1e-6 of 1 (status 1, message on the master or on every process as each
// message says).

#include "geometrie/ver/DistributionNewVERDefaut.h"

#include <vector>

class DistributionNewVERUniforme : public DistributionNewVERDefaut
{
public:
  explicit DistributionNewVERUniforme(Exemplaire e);
  DistributionNewVERUniforme() = default;
  explicit DistributionNewVERUniforme(ManagerDeFichier* bloc);
  const char* nomType() const override { return "Uniforme"; }
  double tireValeur() override { return composante(0); }
  double* tireValeurs(int nombre) override;
  double tireDemiValeur() override { return composante(0); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new DistributionNewVERUniforme(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new DistributionNewVERUniforme(); }

private:
  double composante(int j);
};

// m values per component, with their probabilities. u = 0 gives the first
// value.
class DistributionNewVERDiscrete : public DistributionNewVERDefaut
{
public:
  explicit DistributionNewVERDiscrete(Exemplaire e);
  DistributionNewVERDiscrete() = default;
  explicit DistributionNewVERDiscrete(ManagerDeFichier* bloc);
  const char* nomType() const override { return "Discrete"; }
  double tireValeur() override { return composante(0); }
  double* tireValeurs(int nombre) override;
  double tireDemiValeur() override { return composante(0); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new DistributionNewVERDiscrete(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new DistributionNewVERDiscrete(); }

  int nbValeurs = 0;
  std::vector<double> valeurs;
  std::vector<double> probabilites;

private:
  double composante(int j);
};

// m edges per component, m - 1 bins with their probabilities; a value is
// uniform within the selected bin. u = 0 gives the first edge.
class DistributionNewVERHistogramme : public DistributionNewVERDefaut
{
public:
  explicit DistributionNewVERHistogramme(Exemplaire e);
  DistributionNewVERHistogramme() = default;
  explicit DistributionNewVERHistogramme(ManagerDeFichier* bloc);
  const char* nomType() const override { return "Histogramme"; }
  double tireValeur() override { return composante(0); }
  double* tireValeurs(int nombre) override;
  double tireDemiValeur() override { return composante(0); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new DistributionNewVERHistogramme(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new DistributionNewVERHistogramme(); }

  int nbValeurs = 0;
  std::vector<double> aretes;
  std::vector<double> probabilites;  // bin k between edges k and k + 1

private:
  double composante(int j);
};

class DistributionNewVERNormale : public DistributionNewVERDefaut
{
public:
  explicit DistributionNewVERNormale(Exemplaire e);
  DistributionNewVERNormale() = default;
  explicit DistributionNewVERNormale(ManagerDeFichier* bloc);
  const char* nomType() const override { return "Normale"; }
  double tireValeur() override { return composante(0, 1.0); }
  double* tireValeurs(int nombre) override;
  double tireDemiValeur() override { return composante(0, 0.5); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new DistributionNewVERNormale(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new DistributionNewVERNormale(); }

  std::vector<double> moyennes;
  std::vector<double> ecartsTypes;

private:
  // f = 1: mean + sd z in [lo, hi]; f = 1/2: mean/2 + sd/sqrt(2) z in
  // [lo/2, hi/2].
  double composante(int j, double f);
};

// g Gaussian modes per component mixed with their coefficients.
class DistributionNewVERMultiModale : public DistributionNewVERDefaut
{
public:
  explicit DistributionNewVERMultiModale(Exemplaire e);
  DistributionNewVERMultiModale() = default;
  explicit DistributionNewVERMultiModale(ManagerDeFichier* bloc);
  const char* nomType() const override { return "MultiModale"; }
  double tireValeur() override { return composante(0, 1.0); }
  double* tireValeurs(int nombre) override;
  double tireDemiValeur() override { return composante(0, 0.5); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new DistributionNewVERMultiModale(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new DistributionNewVERMultiModale(); }

  std::vector<double> moyennes;
  std::vector<double> ecartsTypes;
  std::vector<double> coefficients;
  int nbModes = 0;

private:
  double composante(int j, double f);
};

// exp of a normal value (mean and sd of the logarithm), clamped.
class DistributionNewVERLogNormale : public DistributionNewVERDefaut
{
public:
  explicit DistributionNewVERLogNormale(Exemplaire e);
  DistributionNewVERLogNormale() = default;
  explicit DistributionNewVERLogNormale(ManagerDeFichier* bloc);
  const char* nomType() const override { return "LogNormale"; }
  double tireValeur() override { return composante(0); }
  double* tireValeurs(int nombre) override;
  double tireDemiValeur() override { return composante(0); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new DistributionNewVERLogNormale(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new DistributionNewVERLogNormale(); }

  std::vector<double> moyennes;
  std::vector<double> ecartsTypes;

private:
  double composante(int j);
};

// position + scale tan(pi (u - 1/2)) with u in (0, 1), clamped.
class DistributionNewVERCauchy : public DistributionNewVERDefaut
{
public:
  explicit DistributionNewVERCauchy(Exemplaire e);
  DistributionNewVERCauchy() = default;
  explicit DistributionNewVERCauchy(ManagerDeFichier* bloc);
  const char* nomType() const override { return "Cauchy"; }
  double tireValeur() override { return composante(0); }
  double* tireValeurs(int nombre) override;
  double tireDemiValeur() override { return composante(0); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new DistributionNewVERCauchy(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new DistributionNewVERCauchy(); }

  std::vector<double> positions;
  std::vector<double> echelles;

private:
  double composante(int j);
};

// -ln(u) / lambda with a positive u, clamped.
class DistributionNewVERExponentielle : public DistributionNewVERDefaut
{
public:
  explicit DistributionNewVERExponentielle(Exemplaire e);
  DistributionNewVERExponentielle() = default;
  explicit DistributionNewVERExponentielle(ManagerDeFichier* bloc);
  const char* nomType() const override { return "Exponentielle"; }
  double tireValeur() override { return composante(0); }
  double* tireValeurs(int nombre) override;
  double tireDemiValeur() override { return composante(0); }
  DistributionNewVERDefaut* nouveau(ManagerDeFichier* bloc) override { return new DistributionNewVERExponentielle(bloc); }
  DistributionNewVERDefaut* nouveauDefaut() override { return new DistributionNewVERExponentielle(); }

  std::vector<double> lambdas;

private:
  double composante(int j);
};

// The eight prototypes, in the order above.
void enregistreDistributionsNewVER();
