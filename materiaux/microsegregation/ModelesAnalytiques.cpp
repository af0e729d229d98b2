/*
 * Gives the fractions and concentrations of liquid, primary and secondary solid for a binary
 * eutectic alloy, by the lever rule or by Scheil's law. The lever rule needs just the temperature
 * and the mean concentration, while Scheil's law also builds on the previous solid and on a liquid
 * concentration that debutPas must set before calcule. Both share the eutectic split and the
 * result pairs of their base, and both need their diagram linked first. The registration at the
 * end also covers the Wang-Beckermann model.
 */
#include "materiaux/microsegregation/ModelesAnalytiques.h"

#include "donnees/ManagerDeFichier.h"
#include "materiaux/microsegregation/ModeleWangBeckermann.h"

#include <iostream>

namespace Microsegregation {

ModeleBinaireEutectique::ModeleBinaireEutectique(ManagerDeFichier& bloc, const char* messageNombres,
                                                 const std::string& contexte)
    : Modele(bloc)
{
  if (nbPhases != 3 || nbSolutes != 1) erreurDescription(messageNombres);
  lireCleObligatoire(bloc, "Teut", Teut, contexte);
}

void ModeleBinaireEutectique::afficheNumerosPhases() const
{
  std::cout << "   Les numeros des phases sont:" << std::endl;
  std::cout << "    0- Liquide" << std::endl;
  std::cout << "    1- Phase primaire" << std::endl;
  std::cout << "    2- Phase secondaire" << std::endl;
}

const double* ModeleBinaireEutectique::donnePhase(int numero) const
{
  // The pointer leads into the model's own results, so the next calcule changes what it shows.
  return numero >= 0 && numero < 3 ? phases[numero] : nullptr;
}

void ModeleBinaireEutectique::fixeLiquide(double w)
{
  fixe(liquide, 1, w);
  fixe(primaire, 0, 0);
  fixe(secondaire, 0, 0);
}

// Lever rule at Teut: wlE 0.30, wsE 0.10 and w 0.15 give 0.15 / 0.20 = 0.75 primary. Equal
// compositions give 1, all primary.
double ModeleBinaireEutectique::fractionPrimaireEutectique(double w) const
{
  const double wsE = diagramme->compositionSolide(Teut, 0);
  const double wlE = diagramme->compositionLiquide(Teut, 0);
  return quotientOuDefaut(wlE - w, wlE - wsE, 1.0);
}

// --- Lever rule ----------------------------------------------------------------

ModeleLeviers::ModeleLeviers(const char* type) : ModeleBinaireEutectique(type) {}

ModeleLeviers::ModeleLeviers(ManagerDeFichier& bloc)
    : ModeleBinaireEutectique(bloc, "Erreur: modele loi des leviers compatible seuleument pour 3 phases, 1 solute",
                              "(Modele leviers)")
{
  descriptions.push_back("Concentration moyenne <w>");
}

void ModeleLeviers::calcule(double T, double* variables)
{
  const double w = variables[0];
  // Tested before the eutectic, so a temperature at or above the liquidus gives liquid even when
  // it is not above Teut.
  if (T >= diagramme->temperatureLiquidus(&w)) {
    fixeLiquide(w);
  } else if (T <= Teut) {
    const double ws1 = diagramme->compositionSolide(Teut, 0);
    const double fs1 = fractionPrimaireEutectique(w);
    const double fs2 = 1 - fs1;
    fixe(liquide, 0, 0);
    fixe(primaire, fs1, ws1);
    // The secondary concentration closes the solute balance: w 0.15 with 0.75 primary at 0.10
    // leaves 0.075 for a fraction of 0.25, thus 0.30. A zero fraction gives 0.
    fixe(secondaire, fs2, quotientOuDefaut(w - fs1 * ws1, fs2, 0.0));
  } else {
    const double wsT = diagramme->compositionSolide(T, 0);
    const double wlT = diagramme->compositionLiquide(T, 0);
    // Equal solid and liquid compositions leave no lever to apply; the default 0 then makes
    // everything primary solid.
    const double fl = quotientOuDefaut(w - wsT, wlT - wsT, 0.0);
    fixe(liquide, fl, wlT);
    fixe(primaire, 1 - fl, wsT);
    fixe(secondaire, 0, 0);
  }
}

Modele* ModeleLeviers::CloneMDF(ManagerDeFichier& bloc) const { return new ModeleLeviers(bloc); }

// --- Scheil --------------------------------------------------------------------

ModeleScheil::ModeleScheil(const char* type) : ModeleBinaireEutectique(type) {}

ModeleScheil::ModeleScheil(ManagerDeFichier& bloc)
    : ModeleBinaireEutectique(bloc, "Erreur: modele loi des Scheil compatible seuleument pour 3 phases, 1 solute",
                              "(Modele Scheil)")
{
  descriptions.push_back("Concentration moyenne <w>");
  descriptions.push_back("Fraction precedante de phase primaire");
  descriptions.push_back("Concentration precedante de la phase primaire");
  descriptions.push_back("Fraction precedante de phase secondaire");
}

void ModeleScheil::debutPas(double T, double* variables)
{
  // Without primary solid the liquid still has the mean concentration; otherwise it lies on the
  // liquidus at the temperature given here. calcule measures the growth from this value, so
  // existing solid does not grow if both calls get the same T.
  wlDebut = variables[1] != 0 ? diagramme->compositionLiquide(T, 0) : variables[0];
}

void ModeleScheil::calcule(double T, double* variables)
{
  const double w = variables[0], fs1p = variables[1], ws1p = variables[2], fs2p = variables[3];
  if (T >= diagramme->temperatureLiquidus(&w)) {
    // The previous solid is dropped: at or above the liquidus everything has melted, whatever the
    // state variables say.
    fixeLiquide(w);
    return;
  }
  if (T <= Teut) {
    const double c = 1 - fs1p - fs2p;
    double fs1, ws1, fs2;
    // Once no liquid is left, the fractions are carried over unchanged, so repeated steps below
    // Teut do not shift the split.
    if (c <= 0) {
      fs1 = fs1p;
      ws1 = ws1p;
      fs2 = fs2p;
    } else {
      const double wsE = diagramme->compositionSolide(Teut, 0);
      fs1 = fs1p + c * fractionPrimaireEutectique(w);
      fs2 = 1 - fs1;
      // The old solid keeps its mean concentration and just the added part comes in at wsE, as
      // nothing diffuses in the solid.
      ws1 = quotientOuDefaut(fs1p * ws1p + (fs1 - fs1p) * wsE, fs1, 0.0);
    }
    fixe(liquide, 0, 0);
    fixe(primaire, fs1, ws1);
    fixe(secondaire, fs2, quotientOuDefaut(w - fs1 * ws1, fs2, 0.0));
    return;
  }
  double f = fs1p;
  if (fs2p != 0) {
    // Back above the eutectic: the primary solid that the eutectic step had
    // added is taken back.
    const double r = fractionPrimaireEutectique(w);
    // Inverts the eutectic split. With r 0.75, a primary of 0.6 had become 0.9 with 0.1 secondary;
    // 0.75 * 0.1 / 0.25 = 0.3 is removed and 0.6 is back.
    f = fs1p - quotientOuDefaut(r * fs2p, 1 - r, 0.0);
    if (f < 0) f = 0;
  }
  const double wsT = diagramme->compositionSolide(T, 0);
  const double wlT = diagramme->compositionLiquide(T, 0);
  // Solid forms out of the remaining liquid 1 - f: f 0.2, wlDebut 0.04, wlT 0.05 and wsT 0.01 give
  // 0.2 + 0.8 * 0.01 / 0.04 = 0.4.
  const double fs1 = f + (1 - f) * quotientOuDefaut(wlT - wlDebut, wlT - wsT, 1.0);
  fixe(liquide, 1 - fs1, wlT);
  fixe(primaire, fs1, quotientOuDefaut(f * ws1p + (fs1 - f) * wsT, fs1, 0.0));
  fixe(secondaire, 0, 0);
}

Modele* ModeleScheil::CloneMDF(ManagerDeFichier& bloc) const { return new ModeleScheil(bloc); }

// Must run before creeModele is asked for one of these types. The static locals are initialised
// once, so a second call registers nothing again.
void enregistreModelesAnalytiques()
{
  // Heap prototypes, never deleted.
  static Modele* const leviers = new ModeleLeviers("Leviers");
  static Modele* const scheil = new ModeleScheil("Scheil");
  static Modele* const wangBeckermann = new ModeleWangBeckermann("WangBeckermann");
  (void)leviers;
  (void)scheil;
  (void)wangBeckermann;
}

} // namespace Microsegregation
