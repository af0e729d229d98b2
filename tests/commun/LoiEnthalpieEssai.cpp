/*
 * A material law with piecewise linear enthalpy: slope Cp outside the interval Ts to Tl, and the
 * latent heat L spread evenly inside it. Both calculation entry points invert that curve to get
 * temperature and its derivative, then derive a fraction falling linearly from 1 at Ts to 0 at Tl.
 * Installing the law makes the material factory build it from a data file.
 */
#include "LoiEnthalpieEssai.h"

#include "donnees/ManagerDeFichier.h"

namespace essai {

LoiEnthalpieEssai::LoiEnthalpieEssai(const ParametresLoiEnthalpie& parametres) : p(parametres)
{
  const auto phases = static_cast<std::size_t>(donneNbPhases());
  etat.g.assign(phases, 0.0);
  etat.gm.assign(phases, 0.0);
  resultat.g.assign(phases, 0.0);
}

// Gives null when Cp is absent. Each other key is optional and leaves the parameter's default in
// place.
std::unique_ptr<nuv::MateriauEnthalpieTemperature> LoiEnthalpieEssai::depuisFichier(const std::string& nomFichier)
{
  ManagerDeFichier fichier(nomFichier);
  if (!fichier.existeCle("Cp")) return nullptr;
  ParametresLoiEnthalpie p;
  fichier.lireCleFormatee(p.Cp, "Cp");
  const struct {
    const char* cle;
    double* valeur;
  } reels[] = {{"Ts", &p.Ts}, {"Tl", &p.Tl}, {"L", &p.L}};
  for (const auto& r : reels)
    if (fichier.existeCle(r.cle)) fichier.lireCleFormatee(*r.valeur, r.cle);
  const struct {
    const char* cle;
    int* valeur;
  } entiers[] = {{"NbPhasesPrimaires", &p.primaires},
                 {"NbPhasesSecondaires", &p.secondaires},
                 {"PhaseLiquide", &p.liquide},
                 {"Modele", &p.modele}};
  for (const auto& e : entiers)
    if (fichier.existeCle(e.cle)) fichier.lireCleFormatee(*e.valeur, e.cle);
  return std::make_unique<LoiEnthalpieEssai>(p);
}

// With Cp=2, Ts=10, Tl=20 and L=100, T=15 gives 30+50=80. When Ts equals Tl the first two tests
// catch every temperature, so the division is not reached.
double LoiEnthalpieEssai::enthalpie(double T) const
{
  if (T <= p.Ts) return p.Cp * T;
  if (T >= p.Tl) return p.Cp * T + p.L;
  return p.Cp * T + p.L * (T - p.Ts) / (p.Tl - p.Ts);
}

void LoiEnthalpieEssai::inverse(double h, double& T, double& dTdH) const
{
  const double Hs = enthalpie(p.Ts), Hl = enthalpie(p.Tl);
  if (h <= Hs) {
    dTdH = 1.0 / p.Cp;
    T = h / p.Cp;
  } else if (h >= Hl) {
    dTdH = 1.0 / p.Cp;
    T = (h - p.L) / p.Cp;
  } else {
    // Inverse of the slope between Ts and Tl. With the same numbers Hs=20 and h=80, so dTdH=1/12
    // and T=10+60/12=15.
    dTdH = 1.0 / (p.Cp + p.L / (p.Tl - p.Ts));
    T = p.Ts + (h - Hs) * dTdH;
  }
}

void LoiEnthalpieEssai::calculeLevierTabule(double h, const double* fractions, double* T, double* fraction,
                                            double* dTdH)
{
  // The caller must supply 1 + p.secondaires fractions; they are kept but do not affect the
  // result.
  dernieresFractions.assign(fractions, fractions + 1 + p.secondaires);
  inverse(h, *T, *dTdH);
  *fraction = *T <= p.Ts ? 1.0 : *T >= p.Tl ? 0.0 : (p.Tl - *T) / (p.Tl - p.Ts);
}

void LoiEnthalpieEssai::calculeMicrosegregation(nuv::EtatEnthalpie* E, nuv::ResultatEnthalpie* R)
{
  double fraction = 0.0;
  inverse(E->H, R->T, R->dTdH);
  fraction = R->T <= p.Ts ? 1.0 : R->T >= p.Tl ? 0.0 : (p.Tl - R->T) / (p.Tl - p.Ts);
  R->gs = fraction;
  R->Wf = E->W0;
  R->Ws = E->WSmoins;
  R->Wd = E->W0moins;
  R->Wl = E->WLmoins;
  R->gsm = E->gmMoins;
  // The result's size sets the loop, so both input arrays need at least as many entries.
  for (std::size_t r = 0; r < R->g.size(); ++r) R->g[r] = E->g[r] + E->gm[r];
}

void installeLoiEnthalpieEssai()
{
  nuv::fabriqueMateriau<nuv::MateriauEnthalpieTemperature>() = &LoiEnthalpieEssai::depuisFichier;
}

} // namespace essai
