/*
 * Gives the fraction of a phase at a temperature, either taken from an analytic model's results or
 * interpolated in a table. The factory picks the variant from a keyword, and each constructor
 * reads its own keys from the block. The model variant must be bound with lieModeles and computes
 * nothing itself, whereas the tabulated one works on parameters its caller writes beforehand into
 * its work space.
 */
#include "materiaux/microsegregation/MethodeFraction.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/ZoneTableMulti.h"

namespace Microsegregation {

MethodeFraction::~MethodeFraction() = default;

// The match is exact and case-sensitive: "tabule" ends in the error.
std::unique_ptr<MethodeFraction> MethodeFraction::cree(const std::string& methode, ManagerDeFichier& bloc)
{
  if (methode == "Tabule") return std::make_unique<MethodeFractionTabule>(bloc);
  if (methode == "Modele") return std::make_unique<MethodeFractionModele>(bloc);
  erreurDescription("Erreur: la methode de calcul de fraction " + methode + " n'existe pas.");
}

// Grows the list on demand, filling with 0: with two flags stored, asking for index 4 makes five.
// A later growth can invalidate a reference returned earlier.
int& MethodeFraction::drapeau(int i)
{
  if (static_cast<int>(drapeaux.size()) <= i) drapeaux.resize(static_cast<std::size_t>(i) + 1, 0);
  return drapeaux[static_cast<std::size_t>(i)];
}

int MethodeFraction::lireDrapeau(int i) const
{
  // Reading never grows the list; an index outside it reads as 0.
  return i >= 0 && i < static_cast<int>(drapeaux.size()) ? drapeaux[static_cast<std::size_t>(i)] : 0;
}

// --- From a model ------------------------------------------------------------

MethodeFractionModele::MethodeFractionModele(ManagerDeFichier& bloc)
{
  type = "Modele";
  lireCleObligatoire(bloc, "Modele", nomModele, "(fraction)");
  lireCleObligatoire(bloc, "PhaseNo", numeroPhase, "(fraction)");
}

void MethodeFractionModele::lieModeles(const ListeModeles& modeles)
{
  for (const auto& m : modeles)
    if (m->donneNom() == nomModele) {
      // The first model of that name wins. The pointer is non-owning, so the model must outlive
      // this object.
      modele = m.get();
      return;
    }
  erreurDescription("Erreur: le modele " + nomModele + " n'est pas defini.");
}

const double* MethodeFractionModele::donneValeurs() const
{
  // Null until a model is bound, which calcule turns into a fraction of 0.
  return modele ? modele->donnePhase(numeroPhase) : nullptr;
}

// The owner has run the models at T before it asks for fractions.
double MethodeFractionModele::calcule(double)
{
  const double* v = donneValeurs();
  return v ? v[0] : 0.0;
}

// --- Tabulated ---------------------------------------------------------------

MethodeFractionTabule::MethodeFractionTabule(ManagerDeFichier& bloc)
{
  type = "Tabule";
  if (!bloc.existeCle("Donnees")) erreurDescription("Erreur: Donnees non definies pour la phase tabulee");
  table = lireTabulation(bloc, "Donnees", "la fraction tabulee");
  travail = table->creeEspaceTravail();
}

MethodeFractionTabule::~MethodeFractionTabule() = default;

double MethodeFractionTabule::calcule(double T)
{
  // Only T is passed in here; the other coordinates come from the work space, so write them
  // through modifieParametres first.
  table->localise(*travail);
  table->interpole(T, *travail);
  return travail->resultats.empty() ? 0.0 : travail->resultats[0];
}

int MethodeFractionTabule::nbParametres() const { return table->nbParametres(); }
const double* MethodeFractionTabule::donneParametres() const { return travail->parametres.data(); }
double* MethodeFractionTabule::modifieParametres() { return travail->parametres.data(); }

const double* MethodeFractionTabule::donneValeurs() const
{
  // Points into the work space, so the next calcule may change the values.
  return travail->resultats.empty() ? nullptr : travail->resultats.data();
}

int MethodeFractionTabule::nbValeurs() const { return static_cast<int>(travail->resultats.size()); }

void MethodeFractionTabule::ajouteDescriptions(std::vector<std::string>& descriptions) const
{
  for (int i = 0; i < nbParametres(); ++i) descriptions.push_back("Colonne " + std::to_string(i) + " de la tabulation");
}

} // namespace Microsegregation
