#pragma once

// What the thermal solver tests and their fatal-path program share: the
// tabulated and microsegregation items of the tests, the factories that make
// the solvers build them and the test law, and one implicit step of a heat
// problem with phase change on the unit square.
#include <petscsys.h>

#include "ProblemeP1Essai.h"

#include "commun/LoiEnthalpieEssai.h"
#include "solveurs/MateriauxEnthalpie.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace essai {

// Direct lookup: T = h/2 + x0 and a dT/dH far below any bound; coupled:
// T = h/4 + T0 + sum of coefficient x fraction over the phases.
class TabulationEssai : public nuv::MateriauTabulationScalaire {
public:
  int donneNbEntreesTabulees() const override { return 1; }
  int donneNbSorties() const override { return 4; }
  int donneNbPhases() const override { return 3; }
  int donneIndicePhasePrincipale() const override { return 1; }
  void calculeDirect(double h, const double* x, double* r) override
  {
    r[0] = 0.5 * h + x[0];
    r[1] = r[2] = 0.0;
    r[3] = 1e-6;
  }
  void calculeCouple(double h, const double*, double T0, const double* A, const double* F, double* r) override
  {
    r[0] = 0.25 * h + T0;
    for (int p = 0; p < 3; ++p) r[0] += A[p] * F[p];
  }
};

// Three inputs (H, T0, then parameter 13): T = H + T0 + input 2; above
// H = 1e9 it finds no temperature, as a description whose search fails.
class MicrosegregationEssai : public nuv::MateriauMicrosegregation {
public:
  int nbChampsParametresAttendus() const override { return 3; }
  void afficheAide() const override
  {
    if (estProcesseurMaitre()) std::printf(" **** Aide microsegregation ****\n");
  }
  void fixeNbSorties(int n) override { nbSorties = n; }
  int convertitH2T(const double* e, double* s) override
  {
    if (e[0] > 1e9) return 1;
    s[0] = e[0] + e[1] + e[2];
    return 0;
  }
  int nbSorties = 0;
};

// The solvers build the test law, these two items, or nothing for a law
// file without "Cp".
inline void installeMateriauxEssai()
{
  installeLoiEnthalpieEssai();
  nuv::fabriqueMateriau<nuv::MateriauTabulationScalaire>() = [](const std::string&) {
    return std::make_unique<TabulationEssai>();
  };
  nuv::fabriqueMateriau<nuv::MateriauMicrosegregation>() = [](const std::string&) {
    return std::make_unique<MicrosegregationEssai>();
  };
}

// The unit square, insulated, with H0 = -2 + 10 x + 2 y across the solid,
// mushy and liquid ranges of the test law; one implicit step of 0.01. The
// parameter fields are those of the layout (thirteen by default), Cp = 1.
struct Chaleur {
  std::unique_ptr<Probleme> probleme;
  std::vector<std::unique_ptr<Champ_Par>> champs;
  std::vector<Champ_Par*> Q;
  std::unique_ptr<Champ_Par> dH, H;
  LoiEnthalpieEssai loi{ParametresLoiEnthalpie{}};

  explicit Chaleur(int nbParametres = 13, int n = 8)
  {
    probleme = monte(2, n);
    for (int i = 0; i < nbParametres; ++i) {
      champs.push_back(probleme->champ("P1_Scalaire_Par", "Q"));
      Q.push_back(champs.back().get());
    }
    dH = probleme->champ("P1_Scalaire_Par", "dH");
    H = probleme->champ("P1_Scalaire_Par", "H");
    for (int k = H->getIndiceDebut(); k < H->getIndiceFin(); ++k) {
      const double* x = probleme->x(k);
      const double h0 = -2.0 + 10.0 * x[0] + 2.0 * x[1];
      double T = 0.0, dTdH = 0.0;
      loi.inverse(h0, T, dTdH);
      *H->getAdresseValeur(k, 0) = h0;
      const std::pair<int, double> valeurs[] = {{2, 1.0}, {5, h0}, {6, h0}, {7, T}, {8, T}, {9, dTdH}};
      for (const auto& [i, v] : valeurs) *Q[static_cast<std::size_t>(i)]->getAdresseValeur(k, 0) = v;
    }
    H->miseAJourRecouvrement();
    for (Champ_Par* q : Q) q->miseAJourRecouvrement();
  }
};

} // namespace essai
