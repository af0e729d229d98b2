/*
 * Holds what the concrete linear systems share: the registry of prototypes, the solver settings,
 * the ownership of the assembler and fallbacks for optional operations. A prototype enters the
 * registry as it is constructed, and creation by name asks the prototypes in turn until one
 * returns a system. Element matrices and right-hand sides pass straight to the assembler, so one
 * must be installed before the first addition. Optional operations that a concrete system does not
 * override return zero, some after printing a message, and do not stop the run.
 */
#include "resolution/SystemeLineaire.h"

#include "resolution/AssembleurLocal.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cstdio>

namespace NuvSystemeLineaire {

namespace {

// The return type follows valeur, so callers pass 0 or 0.0 to match their own result.
template <class T>
T pasImplementee(const char* message, T valeur)
{
  std::printf("%s\n", message);
  std::fflush(stdout);
  return valeur;
}

} // namespace

// Built on the first call, so a prototype constructed during static initialisation in another
// source file finds the table ready whatever the initialisation order.
TableauPrototypes<SystemeLineaire>& SystemeLineaire::librairies()
{
  // Never destroyed: prototypes live as long as the process.
  static auto* tableau = new TableauPrototypes<SystemeLineaire>(5);
  return *tableau;
}

namespace {

// Holds plain addresses and frees none of them, so a registered copy must stay alive as long as
// the list is read.
std::vector<const SystemeLineaire*>& copiesSystemes()
{
  // Never destroyed, like the table of prototypes.
  static auto* copies = new std::vector<const SystemeLineaire*>();
  return *copies;
}

} // namespace

const std::vector<const SystemeLineaire*>& SystemeLineaire::copiesPrototypes() { return copiesSystemes(); }

// Copies the settings one by one; a setting added to the class must be added here too. assembleur
// is left out and keeps its null initialiser.
SystemeLineaire::SystemeLineaire(const SystemeLineaire& p, CopiePrototype)
    : nbIterMax(p.nbIterMax), toleranceRelative(p.toleranceRelative), toleranceAbsolue(p.toleranceAbsolue),
      toleranceRelativeDemandee(p.toleranceRelativeDemandee), facteurDivergence(p.facteurDivergence),
      assemblageBloc(p.assemblageBloc), redemarrage(p.redemarrage), periodeAffichage(p.periodeAffichage)
{
  copiesSystemes().push_back(this);
}

// The derived part does not exist yet at this point, so virtual calls through the registered
// pointer must wait until construction is complete.
SystemeLineaire::SystemeLineaire(Exemplaire)
{
  // The library's own constructor completes the line with its name.
  if (modeVerbeux) std::printf("Librairie de systeme lineaire : ");
  librairies().ajoute(this);
}

SystemeLineaire::~SystemeLineaire() { delete assembleur; }

// Also clears toleranceRelativeDemandee: after setToleranceRelative(1e-6), a call here returns to
// 1e-10 and to a relative tolerance nobody asked for. Settings chosen by the user must therefore
// come after it.
void SystemeLineaire::valeursParDefaut()
{
  nbIterMax = 5000;
  toleranceRelative = 1e-10;
  toleranceRelativeDemandee = false;
  toleranceAbsolue = 1e-8;
  facteurDivergence = 1e6;
  assemblageBloc = 1;
  redemarrage = 30;
  // A system made outside the global solver still prints at a sane period.
  periodeAffichage = 50;
}

// The first match wins. As a library answers any name that begins with its own, registration order
// decides between two libraries when one's name is a prefix of the other's.
SystemeLineaire* SystemeLineaire::creeSystemeLineaire(const char* nom)
{
  for (SystemeLineaire* prototype : librairies())
    if (SystemeLineaire* systeme = prototype->creeSiNom(nom)) return systeme;
  return nullptr;
}

void SystemeLineaire::changeAssembleur(const std::string& nom)
{
  delete assembleur;
  // Cleared before the creation, so the destructor cannot delete the old assembler a second time
  // if the creation throws.
  assembleur = nullptr;
  assembleur = creeAssembleurLocal(nom);
}

int SystemeLineaire::ajoute_a_loc(int nbLignes, int* lignes, int nbColonnes, int* colonnes, double* valeurs)
{
  // The call after this test dereferences assembleur, so it relies on ErreurFatale not returning.
  if (assembleur == nullptr)
    ErreurFatale("Erreur : le systeme lineaire n'a pas d'assembleur : la matrice elementaire ne peut etre "
                 "ajoutee\n");
  return assembleur->ajoute_a_loc(nbLignes, lignes, nbColonnes, colonnes, valeurs);
}

int SystemeLineaire::ajoute_b_loc(int n, int* noeuds, double* valeurs)
{
  if (assembleur == nullptr)
    ErreurFatale("Erreur : le systeme lineaire n'a pas d'assembleur : le second membre elementaire ne peut "
                 "etre ajoute\n");
  return assembleur->ajoute_b_loc(n, noeuds, valeurs);
}

// Unlike ajoute_b_loc, a missing assembler is accepted here and gives 0, so callers may bracket
// their additions without testing for one.
int SystemeLineaire::debutAjoutsSecondMembre() { return assembleur ? assembleur->debutAjoutsSecondMembre() : 0; }

int SystemeLineaire::finAjoutsSecondMembre() { return assembleur ? assembleur->finAjoutsSecondMembre() : 0; }

// The setters store the value unchecked; it is up to the caller to give a sensible one.
int SystemeLineaire::setNbIterMax(int n) { nbIterMax = n; return 0; }
int SystemeLineaire::setToleranceAbsolue(double tolerance) { toleranceAbsolue = tolerance; return 0; }
int SystemeLineaire::setToleranceRelative(double tolerance)
{
  toleranceRelative = tolerance;
  // Set whatever the value, so asking explicitly for the default 1e-10 still turns the relative
  // test on.
  toleranceRelativeDemandee = true;
  return 0;
}
int SystemeLineaire::setFacteurDivergence(double facteur) { facteurDivergence = facteur; return 0; }
int SystemeLineaire::setAssemblageBloc(int parBloc) { assemblageBloc = parBloc; return 0; }
int SystemeLineaire::setRedemarrage(int longueur) { redemarrage = longueur; return 0; }
void SystemeLineaire::setPeriodeAffichage(int periode) { periodeAffichage = periode; }

// Operations a concrete system may leave out: a message on every process and a
// neutral value, and the caller goes on.
int SystemeLineaire::initialiseReserveB() { return pasImplementee("Pas implemente", 0); }
int SystemeLineaire::initialiseMaitreDepuisFlux(int, Maillage*, MaillageT*, MaillageT*, int, std::istream&, int)
{
  return pasImplementee("Pas implementee", 0);
}
int SystemeLineaire::initialiseMultiMaillages(int, const std::list<MaillageT*>&, int)
{
  return pasImplementee("Pas implementee", 0);
}
// Silent, unlike most neighbours: a system without a choice of numbering can ignore the request.
int SystemeLineaire::activeNumerotationLocale() { return 0; }
int SystemeLineaire::activeNumerotationMaitre() { return 0; }
void SystemeLineaire::setOption(int, Chaine) { pasImplementee("Pas implementee", 0); }
int SystemeLineaire::get_second_membre(double*, int) { return pasImplementee("Pas implementee", 0); }
double SystemeLineaire::getNormeSecondMembre() { return pasImplementee("Pas implementee", 0.0); }
int SystemeLineaire::get_matrice(double*)
{
  return pasImplementee("NUVint get_matrice(NUVdouble* pHess) Pas implementee", 0);
}
// The 0 returned here looks like a real count of iterations; only the printed line tells them
// apart. The same holds for the residual norms and the convergence code below.
int SystemeLineaire::getNombreIterations()
{
  return pasImplementee("getNombreIterations pas implementee dans SystemeLineaire", 0);
}
double SystemeLineaire::getNormeDuResidu()
{
  return pasImplementee("getNormeDuResidu pas implementee dans SystemeLineaire", 0.0);
}
double SystemeLineaire::getNormeDuResiduInitial()
{
  return pasImplementee("getNormeDuResiduInitial pas implementee dans SystemeLineaire", 0.0);
}
int SystemeLineaire::getCodeDeConvergence()
{
  return pasImplementee("getCodeDeConvergence pas implementee dans SystemeLineaire", 0);
}
int SystemeLineaire::activeMoniteur() { return 0; }
// Returns 0.0 and leaves resultat as the caller passed it.
double SystemeLineaire::produitParVecteurBloc(int, int, int, int, double*, double*)
{
  return pasImplementee(" NON IMPLEMENTE 555", 0.0);
}

} // namespace NuvSystemeLineaire
