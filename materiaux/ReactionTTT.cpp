/*
 * Models phase changes in two stages: calculeIncubation advances a sum towards its target and
 * reports the time used, and calculeCroissance moves fraction from the parent phase to the product
 * phase. The curve-driven kinds share both stages in ReactionTTTAvrami and differ in a hook
 * applied to the sum, while Martensitik depends on temperature alone. Objects come from prototypes
 * in one shared list, so enregistreReactionsTTT must run before either factory; with an empty list
 * both return null.
 */
#include "materiaux/ReactionTTT.h"

#include "donnees/Fonction.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

// ln(ln 0.1 / ln 0.9) and -ln 0.9: the Avrami law through 10 % and 90 %.
constexpr double logRapport = 3.0843997725604013;
constexpr double moinsLog09 = 0.10536051565782628;

// The first word of the key's value; empty when the key is missing.
std::string premierMot(ManagerDeFichier& bloc, const std::string& cle)
{
  std::string mot;
  bloc.lireCleFormatee(mot, cle);
  return mot;
}

}  // namespace

// --- ReactionTTT -------------------------------------------------------------

SequencePrototypes<ReactionTTT>& listeReactionsTTT()
{
  // The first prototype's constructor calls this function, so the list is complete before that
  // prototype is and is destroyed after it at exit.
  static SequencePrototypes<ReactionTTT> liste;
  return liste;
}

ReactionTTT::ReactionTTT(Exemplaire)
{
  // Only the base part exists at this point. The list must not call the object's virtual methods
  // until the derived constructor has finished.
  listeReactionsTTT().ajoute(this);
  if (modeVerbeux) std::printf("ReactionTTT : ");
}

ReactionTTT* ReactionTTT::creeReaction(ManagerDeFichier& bloc, const std::string& cleType)
{
  for (ReactionTTT* prototype : listeReactionsTTT())
    if (ReactionTTT* r = prototype->creeSiType(bloc, cleType)) return r;
  return nullptr;
}

ReactionTTT* ReactionTTT::creeReactionParNom(const std::string& nom)
{
  for (ReactionTTT* prototype : listeReactionsTTT())
    if (ReactionTTT* r = prototype->creeSiNom(nom)) return r;
  return nullptr;
}

std::ostream& operator<<(std::ostream& flux, const ReactionTTT& reaction)
{
  reaction.ecrire(flux);
  return flux;
}

// --- ReactionTTTNommee -------------------------------------------------------

bool ReactionTTTNommee::lireNoms(ManagerDeFichier& bloc, const std::string& cleType, const std::string& nomType)
{
  // creeSiType has already tested this word; the test here covers direct construction. On a
  // mismatch nothing is read, so the object keeps empty names and its default data.
  if (premierMot(bloc, cleType) != nomType) return false;
  bloc.lireCleFormatee(nom, std::string("nom"));
  bloc.lireCleFormatee(phaseMere, std::string("phase_mere"));
  bloc.lireCleFormatee(phaseProduit, std::string("phase_produit"));
  return true;
}

void ReactionTTTNommee::ecrireEntete(std::ostream& flux, const std::string& nomType) const
{
  flux << nomType << "\t:\t" << nom << " : " << phaseMere << "->" << phaseProduit << "\n";
}

// --- ReactionTTTAvrami -------------------------------------------------------

const char* const ReactionTTTAvrami::clesCourbes[nombreCourbes] = {"Tdeb", "T10", "T90", "Ymax"};

ReactionTTTAvrami::~ReactionTTTAvrami() = default;

void ReactionTTTAvrami::lireCourbes(ManagerDeFichier& bloc)
{
  for (int i = 0; i < nombreCourbes; ++i) courbes[i].reset(creeFonctionTabulee(bloc, clesCourbes[i]));
}

void ReactionTTTAvrami::ecrireCourbes(std::ostream& flux) const
{
  for (int i = 0; i < nombreCourbes; ++i) {
    flux << clesCourbes[i] << "\n";
    if (courbes[i]) courbes[i]->ecrire(flux);
  }
}

double ReactionTTTAvrami::valeurCourbe(int i, double T) const
{
  // A missing curve therefore reads as 0: without Ymax nothing grows, and without Tdeb an
  // incubation step with no shift stops the job.
  if (i < 0 || i >= nombreCourbes || !courbes[i]) return 0.0;
  return courbes[i]->evalue(T);
}

// The caller provides room for nombreCourbes doubles.
void ReactionTTTAvrami::valeursCourbes(double T, double* valeurs) const
{
  for (int i = 0; i < nombreCourbes; ++i) valeurs[i] = valeurCourbe(i, T);
}

void ReactionTTTAvrami::calculeParametresAvrami(double T, double& k, double& n, double& ymax) const
{
  double v[nombreCourbes];
  valeursCourbes(T, v);
  const double t0 = v[0], t10 = v[1], t90 = v[2];
  ymax = v[3];
  // Both logarithms and the exponent need t0 < t10 < t90.
  if (!(t10 > t0 && t90 > t10))
    ErreurFatale("Erreur : reaction TTT %s (type %s) : a T = %g il faut Tdeb < T10 < T90 (Tdeb = %g, T10 = %g, "
                 "T90 = %g)\n",
                 nom.c_str(), nomEnregistre().c_str(), T, t0, t10, t90);
  // At 10 % and 90 % the law gives k t^n = -ln 0.9 and -ln 0.1; dividing the two removes k and
  // leaves n. With Tdeb = 10, T10 = 20 and T90 = 110 the delays are 10 and 100, so n = 3.0844 / ln
  // 10 = 1.34, and k = 0.10536 * 10^-1.34 = 0.0048.
  n = logRapport / (std::log(t90 - t0) - std::log(t10 - t0));
  k = moinsLog09 * std::pow(t10 - t0, -n);
}

double ReactionTTTAvrami::tempsDebut(double T) const { return valeurCourbe(0, T); }

void ReactionTTTAvrami::calculeIncubation(double T, double dt, double cible, double decalage, double& somme,
                                          double& consomme) const
{
  double tau = tempsDebut(T);
  // The shift must stay strictly below the start time, since their difference divides dt below.
  // With a start time of 12 and a shift of 4, tau becomes 8 and a step of 2 adds 0.25.
  if (decalage >= tau) {
    std::cerr << "erreur: temps de decalage > temps de debut de reaction\n"
              << "verifier la routine de resolution TTT et la definition des diagrammes\n";
    std::cerr.flush();
    ErreurFatale("Erreur : reaction TTT %s (type %s) : temps de decalage %g >= temps de debut %g a T = %g\n",
                 nom.c_str(), nomEnregistre().c_str(), decalage, tau, T);
  }
  // A later reaction of an interval incubates over what its start time
  // exceeds the previous one's.
  if (decalage > 0) tau -= decalage;
  if (tau <= 0) {
    std::cerr << "erreur : temps de debut de reaction negatif ou nul dans la resolution TTT\n"
              << "verifier la definition de la reaction " << nom << " type: " << nomEnregistre() << "\n";
    std::cerr.flush();
    ErreurFatale("Erreur : reaction TTT %s (type %s) : temps de debut %g <= 0 a T = %g\n", nom.c_str(),
                 nomEnregistre().c_str(), tau, T);
  }
  // The hook acts once per call, before the increment, so a factor compounds over successive
  // steps.
  somme = sommeAvantPas(T, somme);
  // When the target falls inside the step, only the time needed to reach it is used. With somme =
  // 0.8, cible = 1, tau = 10 and dt = 5, consomme is 2 and 3 remain. Landing exactly on the target
  // takes the other branch and uses the whole step.
  if (somme + dt / tau > cible) {
    consomme = (cible - somme) * tau;
    somme = cible;
  } else {
    consomme = dt;
    somme += dt / tau;
  }
}

void ReactionTTTAvrami::calculeCroissance(double T, double temps, double& mere, double& produit) const
{
  // Nothing can form once the fraction is at its maximum: the law's
  // parameters are not needed then. Nor in a growth time that is not
  // positive (a step that went back would take the product down, or leave
  // the power of a negative time).
  if (valeurCourbe(3, T) <= produit || !(temps > 0)) return;
  double k, n, ymax;
  calculeParametresAvrami(T, k, n, ymax);
  // Inverts the law to find the time at which it gives the present fraction at this T. The early
  // return ensures produit < ymax, which keeps the logarithm finite. With k and n from delays 10
  // and 100, ymax = 0.8 and produit = 0.08, this time is 10; a further 90 reaches 100, where y =
  // 0.72.
  const double tEquivalent = produit > 0 ? std::pow(-std::log(1.0 - produit / ymax) / k, 1.0 / n) : 0.0;
  const double y = ymax * (1.0 - std::exp(-k * std::pow(tEquivalent + temps, n)));
  // The same amount is added to one phase and taken from the other, so their total is kept. If y
  // asks for 0.64 and the parent holds 0.5, only 0.5 moves.
  double increment = y - produit;
  if (increment > mere) increment = mere;
  produit += increment;
  mere -= increment;
  if (mere < 0) mere = 0;
}

// --- TTT0Bain ----------------------------------------------------------------

const std::string TTT0Bain::nomType = "TTT0Bain";

TTT0Bain::TTT0Bain(Exemplaire e) : ReactionTTTAvrami(e)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Uses the default base constructor, so a reaction read from data does not join the prototype
// list.
TTT0Bain::TTT0Bain(ManagerDeFichier& bloc, const std::string& cleType)
{
  if (!lireNoms(bloc, cleType, nomType)) return;
  bloc.lireCleFormatee(facteurIncubation, std::string("facteur_incubation"));
  bloc.lireCleFormatee(temperatureCritique, std::string("Tincub_critique"));
  lireCourbes(bloc);
}

ReactionTTT* TTT0Bain::creeSiNom(const std::string& n) const { return n == nomType ? new TTT0Bain : nullptr; }

ReactionTTT* TTT0Bain::creeSiType(ManagerDeFichier& bloc, const std::string& cleType) const
{
  return premierMot(bloc, cleType) == nomType ? new TTT0Bain(bloc, cleType) : nullptr;
}

void TTT0Bain::ecrire(std::ostream& flux) const
{
  ecrireEntete(flux, nomType);
  ecrireCourbes(flux);
}

double TTT0Bain::sommeAvantPas(double T, double somme) const
{
  // The comparison is strict: at the critical temperature itself the sum is unchanged. With a
  // factor of 0.5, a sum of 0.4 restarts from 0.2.
  return T > temperatureCritique ? somme * facteurIncubation : somme;
}

// --- TTT0Elem ----------------------------------------------------------------

const std::string TTT0Elem::nomType = "TTT0elem";

TTT0Elem::TTT0Elem(Exemplaire e) : ReactionTTTAvrami(e)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

TTT0Elem::TTT0Elem(ManagerDeFichier& bloc, const std::string& cleType)
{
  if (!lireNoms(bloc, cleType, nomType)) return;
  lireCourbes(bloc);
}

// The match is exact and the registered word has a small e: "TTT0Elem" in the data finds no
// reaction.
ReactionTTT* TTT0Elem::creeSiNom(const std::string& n) const { return n == nomType ? new TTT0Elem : nullptr; }

ReactionTTT* TTT0Elem::creeSiType(ManagerDeFichier& bloc, const std::string& cleType) const
{
  return premierMot(bloc, cleType) == nomType ? new TTT0Elem(bloc, cleType) : nullptr;
}

void TTT0Elem::ecrire(std::ostream& flux) const
{
  ecrireEntete(flux, nomType);
  ecrireCourbes(flux);
}

// --- Martensitik -------------------------------------------------------------

const std::string Martensitik::nomType = "TransfoMartensitique";

Martensitik::Martensitik(Exemplaire e) : ReactionTTTNommee(e)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

Martensitik::Martensitik(ManagerDeFichier& bloc, const std::string& cleType)
{
  if (!lireNoms(bloc, cleType, nomType)) return;
  bloc.lireCleFormatee(Ms, std::string("Ms"));
  bloc.lireCleFormatee(Am, std::string("Am"));
}

ReactionTTT* Martensitik::creeSiNom(const std::string& n) const { return n == nomType ? new Martensitik : nullptr; }

ReactionTTT* Martensitik::creeSiType(ManagerDeFichier& bloc, const std::string& cleType) const
{
  return premierMot(bloc, cleType) == nomType ? new Martensitik(bloc, cleType) : nullptr;
}

void Martensitik::ecrire(std::ostream& flux) const
{
  ecrireEntete(flux, nomType);
  flux << "Ms= " << Ms << "\n" << "Am= " << Am << "\n";
}

double Martensitik::tempsDebut(double T) const { return T > Ms ? 1e20 : 0.0; }

void Martensitik::calculeIncubation(double T, double dt, double cible, double decalage, double& somme,
                                    double& consomme) const
{
  // The exact comparison holds because tempsDebut returns the literal 0.0 or 1e20, not a computed
  // value.
  if (tempsDebut(T) == 0.0) {
    consomme = 0.0;
    somme = cible;
  } else {
    consomme = dt;
  }
}

void Martensitik::calculeCroissance(double T, double temps, double& mere, double& produit) const
{
  // The law applies to the total of both phases, not to what is left of the parent. With Ms = 400,
  // Am = 0.011, T = 300 and a total of 1, y = 1 - exp(-1.1) = 0.667. Reheating to 350 gives 0.423,
  // below the product already formed, so nothing changes: the transformation does not reverse.
  const double y = (mere + produit) * (1.0 - std::exp(-Am * (Ms - T)));
  if (y > produit) {
    mere -= y - produit;
    produit = y;
  }
}

// --- Registration ------------------------------------------------------------

void enregistreReactionsTTT()
{
  // Static prototypes, destroyed at exit; the list only points at them.
  static TTT0Bain bain(exemplaire);
  // Construction order sets the list order. As block statics they are built once, so a second call
  // adds nothing.
  static TTT0Elem elem(exemplaire);
  static Martensitik martensite(exemplaire);
}
