/*
 * Turns uniform draws into values of a chosen probability law, by inverse formulas, a table of
 * cumulative sums or a cosine transform. The constructor does the checking: it resolves the law's
 * name to an index, reads the keys of that law alone and ends the job on a missing or inadmissible
 * one, so that calcule() can divide by and index with the parameters untested. The discrete law
 * gets its table from lireDiscrete(), the two normal laws share normaleReduite(). The number of
 * draws per entry depends on the law and on redrawn zeros, so adding or dropping a draw shifts the
 * values that follow in the sequence.
 */
#include <petscsys.h>

#include "modeles/particulaire/ItemsAleatoires.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModeleDeChamps.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <string>

namespace nuv {

namespace {

const double piAleatoire = 3.141592653589793;

// A refused key: the message on every process (each reads the same block),
// then the job ends with status 1.
[[noreturn]] void refuseLoi(const char* message) { ErreurFatalePartagee(true, "%s\n", message); }

// The key is looked up before it is read, so a missing parameter ends the job with the message of
// the law that needs it instead of leaving x at 0.
double reelObligatoire(ManagerDeFichier& bloc, const char* cle, const char* messageAbsent)
{
  if (!bloc.existeCle(std::string(cle))) refuseLoi(messageAbsent);
  double x = 0.0;
  bloc.lireCleFormatee(x, std::string(cle));
  return x;
}

} // namespace

ISVASelonDistribution::ISVASelonDistribution(ManagerDeFichier* bloc)
{
  // Every item built from a block restarts the sequence before any key is
  // read.
  graineAleatoire(graineHorlogePartagee());
  loi = Uniforme;
  if (!bloc->existeCle(std::string("Distribution")))
    refuseLoi("Probleme : Pas de mot cle Distribution dans ISVASelonDistribution !");
  const std::string nom = lireMot(*bloc, "Distribution", "");
  const char* noms[] = {"Uniforme", "Discrete", "Normale", "LogNormale", "Cauchy", "Exponentielle"};
  // -1 matches no case label, so a name outside the list falls to the default branch and is
  // refused. The position in noms is the value stored in loi: the array must stay in the order of
  // the Loi enumerators.
  loi = -1;
  for (int k = 0; k < 6; ++k)
    if (nom == noms[k]) loi = k;
  switch (loi) {
  case Uniforme:
    // No order is demanded between the bounds, since the draw only interpolates: ValMin 5 and
    // ValMax 2 with u = 0.5 give 0.5 * (2 - 5) + 5 = 3.5.
    valMin = reelObligatoire(*bloc, "ValMin",
                             "Probleme : Pas de mot cle ValMin dans ISVASelonDistribution pour loi uniforme !");
    valMax = reelObligatoire(*bloc, "ValMax",
                             "Probleme : Pas de mot cle ValMax dans ISVASelonDistribution pour loi uniforme !");
    break;
  case Discrete: lireDiscrete(*bloc); break;
  case Normale:
  case LogNormale: {
    const bool normale = loi == Normale;
    moyenne = reelObligatoire(*bloc, "Moyenne",
                              normale ? "Probleme : Pas de mot cle Moyenne dans ISVASelonDistribution pour loi normale !"
                                      : "Probleme : Pas de mot cle Moyenne dans ISVASelonDistribution pour loi "
                                        "lognormale !");
    ecartType = reelObligatoire(
      *bloc, "EcartType",
      normale ? "Probleme : Pas de mot cle EcartType dans ISVASelonDistribution pour loi normale !"
              : "Probleme : Pas de mot cle EcartType dans ISVASelonDistribution pour loi lognormale !");
    // Written as a negation so that a value that is not a number is refused along with zero and
    // negative ones.
    if (!(ecartType > 0.0))
      refuseLoi(normale ? "EcartType doit etre strictement positif dans ISVASelonDistribution pour loi normale !"
                        : "EcartType doit etre strictement positif dans ISVASelonDistribution pour loi lognormale !");
    break;
  }
  case Cauchy:
    position = reelObligatoire(*bloc, "Position",
                               "Probleme : Pas de mot cle Position dans ISVASelonDistribution pour loi de Cauchy !");
    echelle = reelObligatoire(*bloc, "Echelle",
                              "Probleme : Pas de mot cle Echelle dans ISVASelonDistribution pour loi de Cauchy !");
    if (!(echelle > 0.0)) refuseLoi("Echelle doit etre strictement positif dans ISVASelonDistribution pour loi de Cauchy !");
    break;
  case Exponentielle:
    lambda = reelObligatoire(*bloc, "Lambda",
                             "Probleme : Pas de mot cle Lambda dans ISVASelonDistribution pour loi exponentielle !");
    // Lambda divides the logarithm in calcule(), which does not test it again.
    if (!(lambda > 0.0)) refuseLoi("Lambda doit etre strictement positif dans ISVASelonDistribution pour loi exponentielle !");
    break;
  default: refuseLoi("Probleme : celle loi est absente dans ISVASelonDistribution !");
  }
}

// Fills valeurs and probabilites with nbValeurs entries each, index i of one going with index i of
// the other; calcule() relies on that pairing and on at least one entry.
void ISVASelonDistribution::lireDiscrete(ManagerDeFichier& bloc)
{
  if (!bloc.existeCle(std::string("NbValeurs")))
    refuseLoi("Probleme : Pas de mot cle NbValeurs dans ISVASelonDistribution pour loi discrete !");
  bloc.lireCleFormatee(nbValeurs, std::string("NbValeurs"));
  if (nbValeurs < 1)
    ErreurFatalePartagee(true,
                         "Erreur : ISVASelonDistribution : NbValeurs vaut %d, la loi discrete demande une valeur au "
                         "moins\n",
                         nbValeurs);
  // The count sizes nothing before a key has shown that it holds that many
  // values: the evenly spaced values are made once "Probs" has been read.
  const bool espacees = bloc.existeCle(std::string("ValMin")) && bloc.existeCle(std::string("ValMax"));
  // Both bounds must be present to ask for even spacing. With only one of them the explicit list
  // is required, and with both of them a "Valeurs" key is not read.
  if (!espacees) {
    if (!bloc.existeCle(std::string("Valeurs")))
      refuseLoi("Probleme : Pas de donnees sur les valeurs discretes dans ISVASelonDistribution pour loi discrete !");
    valeurs = lireValeursCle<double>(bloc, "Valeurs", nbValeurs, nomClasse);
  }
  if (!bloc.existeCle(std::string("Probs")))
    refuseLoi("Probleme : Pas de donnees sur les probabilites discretes dans ISVASelonDistribution pour loi discrete !");
  probabilites = lireValeursCle<double>(bloc, "Probs", nbValeurs, nomClasse);
  if (espacees) {
    bloc.lireCleFormatee(valMin, std::string("ValMin"));
    bloc.lireCleFormatee(valMax, std::string("ValMax"));
    // Index 0 is already right after the fill, so the loop starts at 1 and never divides by zero.
    // With ValMin 0, ValMax 10 and 5 values, index 3 gets 3 * 10 / 4 + 0 = 7.5 and index 4 gets
    // 10.
    valeurs.assign(static_cast<std::size_t>(nbValeurs), valMin);
    // A single value is ValMin (no spacing to divide).
    for (int i = 1; i < nbValeurs; ++i) valeurs[i] = (i * (valMax - valMin)) / (nbValeurs - 1) + valMin;
  }
  // Summed in index order, which matters for the exact test below: 0.5, 0.25 and 0.25 pass, while
  // ten times 0.1 adds up to slightly less than 1 in double precision and is refused.
  double somme = 0.0;
  for (double p : probabilites) somme += p;
  // Exact equality: the probabilities are data, and a sum that misses 1 by
  // any rounding is refused (a sum that is not a number too).
  if (!(somme == 1.0))
    refuseLoi("Probleme : la somme des probabilites discretes dans ISVASelonDistribution pour loi discrete est "
              "differente de 1!");
}

double ISVASelonDistribution::normaleReduite(double u)
{
  // The second draw is taken before a zero u is replaced; swapping these steps would change which
  // number of the sequence plays which part.
  double u2 = uniformeAleatoire();
  while (u == 0.0) u = uniformeAleatoire();
  while (u2 == 0.0) u2 = uniformeAleatoire();
  // The logarithm of 0 is infinite, hence the redraw above. For u = exp(-2) the radius is sqrt(4)
  // = 2, and u2 = 0.5 turns it into -2.
  const double g = std::sqrt(-2.0 * std::log(u));
  const double h = std::cos(2.0 * piAleatoire * u2);
  return g * h;
}

void ISVASelonDistribution::calcule()
{
  ItemChamp& s = sortie(0);
  exigeComposantes(s, 1, "solution", 0);
  // One draw is consumed here whatever the law; the normal laws hand it on as the first of their
  // pair.
  double u = uniformeAleatoire();
  double v = 0.0;
  switch (loi) {
  case Discrete: {
    // The intervals tested below are open on the left, so a draw of exactly 0 falls in none of
    // them and is given to the first value.
    if (u == 0.0) {
      v = valeurs[0];
      break;
    }
    // The cumulative sums in index order; rounding can leave u above the
    // last one, and the entry then keeps its value.
    double cumul = 0.0;
    for (std::size_t i = 0; i < probabilites.size(); ++i) {
      // With probabilities 0.2, 0.5 and 0.3, u = 0.6 fails the first interval (0, 0.2] and lands
      // in (0.2, 0.7], which selects valeurs[1]. An entry of probability 0 has an empty interval
      // and is passed over here.
      if (cumul < u && u <= cumul + probabilites[i]) {
        s.getValeurs()[0] = valeurs[i];
        return;
      }
      cumul += probabilites[i];
    }
    return;
  }
  case Normale: v = moyenne + ecartType * normaleReduite(u); break;
  case LogNormale: v = std::exp(moyenne + ecartType * normaleReduite(u)); break;
  case Cauchy:
    while (u == 0.0 || u == 1.0) u = uniformeAleatoire();
    // Inverse of the Cauchy distribution function: u = 0.5 gives position and u = 0.75 gives
    // position + echelle. The ends 0 and 1 are redrawn because they sit on the poles of the
    // tangent.
    v = echelle * std::tan(piAleatoire * (u - 0.5)) + position;
    break;
  case Exponentielle:
    while (u == 0.0) u = uniformeAleatoire();
    // Inverse of the exponential law, with u standing for 1 - u as both are uniform: u = 0.5 and
    // lambda = 2 give about 0.347.
    v = -std::log(u) / lambda;
    break;
  default: v = u * (valMax - valMin) + valMin; break;
  }
  s.getValeurs()[0] = v;
}

} // namespace nuv
