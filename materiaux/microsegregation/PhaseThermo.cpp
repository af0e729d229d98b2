/*
 * Creates enthalpy laws by type name and evaluates them per structure. enregistrePhasesThermo has
 * to run before creePhaseThermo, which looks up a prototype and lets its CloneMDF build the real
 * law from the block. prepare then sizes the entries; after it, callers write parameters through
 * modifieParametres, call enthalpie and read the value back with donneResultats. For a structure
 * without an entry, the enthalpy is 0 and the pointers are null.
 */
#include "materiaux/microsegregation/PhaseThermo.h"

#include "donnees/ManagerDeFichier.h"
#include "materiaux/microsegregation/Structure.h"
#include "utilitaires/ZoneTableMulti.h"

#include <algorithm>

namespace Microsegregation {

// The local static is built on first use, so a prototype can register whatever the initialisation
// order of other static objects.
RegistreParNom<PhaseThermo>& registrePhasesThermo()
{
  static RegistreParNom<PhaseThermo> registre;
  return registre;
}

// The registry is handed this object's own address, so a prototype must stay alive as long as
// types are looked up.
PhaseThermo::PhaseThermo(const char* type) { registrePhasesThermo().insere(type, this); }

// The range of nbFixes is checked in the derived constructors, since the parameter count is not
// known yet here.
PhaseThermo::PhaseThermo(ManagerDeFichier& bloc, const std::string& nomPhase) : nom(nomPhase)
{
  if (bloc.existeCle("NbParametresFixes")) bloc.lireCleFormatee(nbFixes, std::string("NbParametresFixes"));
}

PhaseThermo::~PhaseThermo() = default;

// Both laws answer CloneMDF with a new object, which the caller then owns.
PhaseThermo* PhaseThermo::creePhaseThermo(const std::string& type, ManagerDeFichier& bloc, const std::string& nomPhase)
{
  return prototypeDe(registrePhasesThermo(), type, "Erreur: le type de PhaseThermo '").CloneMDF(bloc, nomPhase);
}

// The position of a number in numerosStructures becomes its entry: {3, 1} with largest structure
// number 3 gives {-1, 1, -1, 0}. Each number listed must belong to one of the structures, because
// it indexes the table directly.
void PhaseThermo::prepare(const ListeStructures& structures, const std::vector<int>& numerosStructures)
{
  nbEntrees = static_cast<int>(numerosStructures.size());
  int plusGrand = 0;
  for (const auto& s : structures) plusGrand = std::max(plusGrand, s->donneNumero());
  entreeDeStructure.assign(static_cast<std::size_t>(plusGrand) + 1, -1);
  for (std::size_t i = 0; i < numerosStructures.size(); ++i)
    entreeDeStructure[static_cast<std::size_t>(numerosStructures[i])] = static_cast<int>(i);
}

// --- Tabulated ---------------------------------------------------------------

PhaseThermoTabule::PhaseThermoTabule(const char* type) : PhaseThermo(type) {}

PhaseThermoTabule::PhaseThermoTabule(ManagerDeFichier& bloc, const std::string& nomPhase) : PhaseThermo(bloc, nomPhase)
{
  if (!bloc.existeCle("Donnees")) erreurDescription("Erreur: Donnees non definies pour l'enthalpie de la phase " + nom);
  table = lireTabulation(bloc, "Donnees", "l'enthalpie de la phase " + nom);
  nbParametresEntree = table->nbParametres();
  if (nbFixes < 0 || nbFixes > nbParametresEntree)
    erreurDescription("Erreur : microsegregation : NbParametresFixes de la phase " + nom + " vaut " +
                      std::to_string(nbFixes) + " pour une loi de " + std::to_string(nbParametresEntree) +
                      " parametres");
}

PhaseThermoTabule::~PhaseThermoTabule() = default;

void PhaseThermoTabule::prepare(const ListeStructures& structures, const std::vector<int>& numerosStructures)
{
  // The base call comes first because it sets nbEntrees, which sizes the workspaces.
  PhaseThermo::prepare(structures, numerosStructures);
  espaces.clear();
  espaces.resize(static_cast<std::size_t>(nbEntrees));
  // The table is shared, but each entry has its own workspace, so structures do not disturb each
  // other's parameters. New entries start with aRelocaliser at 1, which makes the first enthalpie
  // locate them.
  for (Espace& e : espaces) e.travail = table->creeEspaceTravail();
}

const double* PhaseThermoTabule::donneParametres(int s) const
{
  const int e = entree(s);
  return e < 0 ? nullptr : espaces[static_cast<std::size_t>(e)].travail->parametres.data();
}

// The flag is raised when the pointer is handed out, not when it is written through. Ask for the
// pointer again before each new round of writes: values changed through an old pointer after
// enthalpie would be interpolated at the former location.
double* PhaseThermoTabule::modifieParametres(int s)
{
  const int e = entree(s);
  if (e < 0) return nullptr;
  Espace& esp = espaces[static_cast<std::size_t>(e)];
  esp.aRelocaliser = 1;
  return esp.travail->parametres.data();
}

double PhaseThermoTabule::enthalpie(int s, double T)
{
  const int e = entree(s);
  if (e < 0) return 0.0;
  Espace& esp = espaces[static_cast<std::size_t>(e)];
  // A change of T alone reuses the location found earlier; only the interpolation is redone.
  if (esp.aRelocaliser) {
    table->localise(*esp.travail);
    esp.aRelocaliser = 0;
  }
  table->interpole(T, *esp.travail);
  return esp.travail->resultats.empty() ? 0.0 : esp.travail->resultats[0];
}

// The pointer leads into the entry's workspace, which the next prepare destroys.
const double* PhaseThermoTabule::donneResultats(int s) const
{
  const int e = entree(s);
  return e < 0 ? nullptr : espaces[static_cast<std::size_t>(e)].travail->resultats.data();
}

// --- Linear ------------------------------------------------------------------

PhaseThermoCpL::PhaseThermoCpL(ManagerDeFichier& bloc, const std::string& nomPhase) : PhaseThermo(bloc, nomPhase)
{
  if (!bloc.existeCle("Cp") || !bloc.existeCle("L"))
    erreurDescription("Erreur: Donnees Cp et L non definies pour l'enthalpie de la phase " + nom);
  bloc.lireCleFormatee(Cp, std::string("Cp"));
  bloc.lireCleFormatee(L, std::string("L"));
  if (bloc.existeCle("SortieCompositions"))
    bloc.lireCleFormatee(sortieCompositions, std::string("SortieCompositions"));
  // This bound is checked before the value becomes the parameter count that sizes the storage in
  // prepare.
  if (sortieCompositions < 0 || sortieCompositions > 1000)
    erreurDescription("Erreur : microsegregation : SortieCompositions de la phase " + nom +
                      " doit etre entre 0 et 1000");
  nbParametresEntree = sortieCompositions;
  // Both ends are allowed: with SortieCompositions at 2, NbParametresFixes may be 0, 1 or 2.
  if (nbFixes < 0 || nbFixes > nbParametresEntree)
    erreurDescription("Erreur : microsegregation : NbParametresFixes de la phase " + nom + " vaut " +
                      std::to_string(nbFixes) + " pour une loi de " + std::to_string(nbParametresEntree) +
                      " parametres");
}

void PhaseThermoCpL::prepare(const ListeStructures& structures, const std::vector<int>& numerosStructures)
{
  PhaseThermo::prepare(structures, numerosStructures);
  // Zeroed: a composition that no conversion wrote reads 0, not garbage.
  enthalpies.assign(static_cast<std::size_t>(nbEntrees), 0.0);
  // One flat array serves all entries: 3 entries of 2 parameters take 6 values, and entry 1 starts
  // at index 2.
  parametres.assign(static_cast<std::size_t>(nbEntrees) * static_cast<std::size_t>(nbParametresEntree), 0.0);
}

const double* PhaseThermoCpL::donneParametres(int s) const
{
  const int e = entree(s);
  return e < 0 ? nullptr : parametres.data() + static_cast<std::size_t>(e) * nbParametresEntree;
}

double* PhaseThermoCpL::modifieParametres(int s)
{
  const int e = entree(s);
  return e < 0 ? nullptr : parametres.data() + static_cast<std::size_t>(e) * nbParametresEntree;
}

// The parameters play no part in the result. With Cp 2, L 10 and T 5 the enthalpy is 20, and it is
// stored for donneResultats.
double PhaseThermoCpL::enthalpie(int s, double T)
{
  const int e = entree(s);
  if (e < 0) return 0.0;
  const double h = Cp * T + L;
  enthalpies[static_cast<std::size_t>(e)] = h;
  return h;
}

const double* PhaseThermoCpL::donneResultats(int s) const
{
  const int e = entree(s);
  return e < 0 ? nullptr : &enthalpies[static_cast<std::size_t>(e)];
}

// Local statics make repeated calls harmless: each prototype is created and registered once.
void enregistrePhasesThermo()
{
  // Heap prototypes, never deleted.
  static PhaseThermo* const tabule = new PhaseThermoTabule("Tabule");
  static PhaseThermo* const cpl = new PhaseThermoCpL("CpL");
  (void)tabule;
  (void)cpl;
}

} // namespace Microsegregation
