#pragma once

// The four rheology laws (see LoiRheologique.h). Each evaluates all its
// coefficients at the theta of every call; rate is the equivalent plastic
// strain rate, eps the equivalent plastic strain, dt the law's time step, and
// d sigma is the derivative with respect to the rate over one step, in which
// eps grows by dt times the rate.
//
//  LoiAdditive          K, m, H, n, sigma0, e0 ("Consistance_EVP",
//                       "Sensibilite_EVP", "H", "n", "SeuilPlasticite",
//                       "Eb0"): sigma = sigma0 + H (eps + 1e-10)^n
//                       + K (rate + e0)^m (a zero exponent drops its power).
//  LoiMultiplicative    K, e0, n, m, sigma_y, E, nu, Kvp, mvp, r0:
//                       sigma = sigma_y + (eps + e0)^n K (rate + r0)^m; a
//                       negative rate + r0 ends the job. Also the elastic
//                       constants from E and nu and the viscoplastic set.
//  LoiHanselSpittel     A1, m1 .. m4: read and printed; its stress leaves
//                       sigma and d sigma as the caller gave them.
//  LoiLineairePuissance K, n, a: sigma = sqrt(3) K (1 + a eps^n).
// Nothing else is guarded: a power of zero with a negative exponent gives an
// infinite derivative, kept as computed.

#include "materiaux/LoiRheologique.h"

class LoiAdditive : public LoiRheologique {
public:
  static const std::string nomType;
  explicit LoiAdditive(Exemplaire e);
  LoiAdditive();

  void contrainte(double theta, double vitesse, double deformation, double& sigma, double& dsigma) override;
  void evalueCoefficients(double theta) override;
  int afficheParametres() override;
  const std::string& donneNomClasse() const override { return nomType; }
  LoiRheologique* nouveau(ManagerDeFichier*) override { return new LoiAdditive(); }
  LoiRheologique* nouveauDefaut() override { return new LoiAdditive(); }

protected:
  const char* const* clesCoefficients() const override;

private:
  // Coefficient values at the last theta, 0 before the first evaluation.
  double sigma0 = 0.0, m = 0.0, n = 0.0, K = 0.0, H = 0.0, e0 = 0.0;
};

class LoiMultiplicative : public LoiRheologique {
public:
  static const std::string nomType;
  explicit LoiMultiplicative(Exemplaire e);
  LoiMultiplicative();

  void contrainte(double theta, double vitesse, double deformation, double& sigma, double& dsigma) override;
  void donneElasticiteCompressible(double theta, double& mu, double& lambda, double& E, double& nu,
                                   double& compressibilite) override;
  void donneElasticite(double theta, double& mu, double& lambda, double& E, double& nu) override;
  void donneParametresViscoplastiques(double theta, double& K, double& m, double& n, double& e0, double& Kvp,
                                      double& mvp, double& r0) override;
  void evalueCoefficients(double theta) override;
  int afficheParametres() override;
  const std::string& donneNomClasse() const override { return nomType; }
  LoiRheologique* nouveau(ManagerDeFichier*) override { return new LoiMultiplicative(); }
  LoiRheologique* nouveauDefaut() override { return new LoiMultiplicative(); }

protected:
  const char* const* clesCoefficients() const override;

private:
  double sigmaY = 0.0, m = 0.0, n = 0.0, K = 0.0, e0 = 0.0, E = 0.0, nu = 0.0, Kvp = 0.0, mvp = 0.0, r0 = 0.0;
};

class LoiHanselSpittel : public LoiRheologique {
public:
  static const std::string nomType;
  explicit LoiHanselSpittel(Exemplaire e);
  // From a block: the first five keys; by default all nine.
  explicit LoiHanselSpittel(int nbCoefficients);

  void evalueCoefficients(double theta) override;
  int afficheParametres() override;
  const std::string& donneNomClasse() const override { return nomType; }
  LoiRheologique* nouveau(ManagerDeFichier*) override { return new LoiHanselSpittel(5); }
  LoiRheologique* nouveauDefaut() override { return new LoiHanselSpittel(9); }

protected:
  const char* const* clesCoefficients() const override;

private:
  double m4 = 0.0, m3 = 0.0, m2 = 0.0, A1 = 0.0, m1 = 0.0;
};

class LoiLineairePuissance : public LoiRheologique {
public:
  static const std::string nomType;
  explicit LoiLineairePuissance(Exemplaire e);
  LoiLineairePuissance();

  void contrainte(double theta, double vitesse, double deformation, double& sigma, double& dsigma) override;
  void evalueCoefficients(double theta) override;
  int afficheParametres() override;
  const std::string& donneNomClasse() const override { return nomType; }
  LoiRheologique* nouveau(ManagerDeFichier*) override { return new LoiLineairePuissance(); }
  LoiRheologique* nouveauDefaut() override { return new LoiLineairePuissance(); }

protected:
  const char* const* clesCoefficients() const override;

private:
  double a = 0.0, n = 0.0, K = 0.0;
};

// One prototype each; the start-up sequence calls them in this order.
void enregistreLoiAdditive();
void enregistreLoiMultiplicative();
void enregistreLoiHanselSpittel();
void enregistreLoiLineairePuissance();
