/*
 * Turns the fraction blocks of one phase into entries and answers fraction queries by structure
 * number. Queries look up their entry in the table that lieStructures fills, so before that call
 * the phase counts as absent from every structure. calculeFraction evaluates the entry's method at
 * T, while fraction and donneValeurs read what the method already holds. Factors set by normalise
 * stay in force until reinitialiseFacteurs.
 */
#include "materiaux/microsegregation/PhaseFraction.h"

#include "donnees/ManagerDeFichier.h"
#include "materiaux/microsegregation/MethodeFraction.h"
#include "materiaux/microsegregation/Structure.h"

#include <algorithm>

namespace Microsegregation {

PhaseFraction::PhaseFraction(ManagerDeFichier& fractions, const std::string& nomPhase) : nom(nomPhase)
{
  // Indices must be contiguous: with Fraction[0] and Fraction[2] alone, the loop stops at 1 and
  // the second block is not read.
  for (int i = 0; fractions.existeCle("Fraction[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> bloc(fractions.creeManagerCle("Fraction[%d]", i));
    if (!bloc->existeCle("Structure"))
      erreurDescription("Erreur: le mot-cle Structure pour la phase " + nom + ", fraction " + std::to_string(i) +
                        " n'existe pas");
    const std::vector<std::string> noms = lireListeNoms(*bloc, "Structure");
    std::string methode;
    lireCleObligatoire(*bloc, "Methode", methode, "(phase fraction)");
    int herite = 0;
    if (bloc->existeCle("HeriteComposition")) bloc->lireCleFormatee(herite, std::string("HeriteComposition"));
    for (const std::string& s : noms) {
      // Each structure gets its own method from the same block, so that parameters and last values
      // are kept apart.
      methodes.push_back(MethodeFraction::cree(methode, *bloc));
      methodes.back()->drapeau(0) = herite;
      nomsStructures.push_back(s);
    }
  }
  facteurs.assign(methodes.size(), 1.0);
}

PhaseFraction::~PhaseFraction() = default;

// Fills the table from structure number to entry. With structures 0, 1, 2 and a phase whose
// entries name structure 2, then structure 0, it becomes {1, -1, 0}.
void PhaseFraction::lieStructures(const ListeStructures& structures)
{
  int plusGrand = 0;
  for (const auto& s : structures) plusGrand = std::max(plusGrand, s->donneNumero());
  entreeDeStructure.assign(static_cast<std::size_t>(plusGrand) + 1, -1);
  numerosStructures.clear();
  for (std::size_t c = 0; c < methodes.size(); ++c) {
    Structure* trouvee = nullptr;
    for (const auto& s : structures)
      if (s->donneNom() == nomsStructures[c]) {
        trouvee = s.get();
        break;
      }
    if (!trouvee)
      erreurDescription("Erreur: la phase " + nom + " definit une fraction dans une structure " + nomsStructures[c] +
                        " inexistante");
    int& e = entreeDeStructure[static_cast<std::size_t>(trouvee->donneNumero())];
    if (e != -1)
      erreurDescription("Erreur: la fraction de phase " + nom + " dans la structure " + nomsStructures[c] +
                        " est definie plusieurs fois. Utilisez deux structures si necessaire.");
    e = static_cast<int>(c);
    numerosStructures.push_back(trouvee->donneNumero());
    // This count is incremented on each call, so bind a phase once per set of structures.
    trouvee->ajoutePhase();
    // One method of another type is enough to make the whole structure non-analytic.
    if (methodes[c]->donneType() != "Modele") trouvee->fixeAnalytique(false);
  }
}

void PhaseFraction::lieModeles(const ListeModeles& modeles)
{
  for (auto& m : methodes) m->lieModeles(modeles);
}

double PhaseFraction::calculeFraction(int s, double T)
{
  const int e = entree(s);
  if (e < 0) return 0.0;
  const double g = methodes[static_cast<std::size_t>(e)]->calcule(T) * facteurs[static_cast<std::size_t>(e)];
  return g < 0 ? 0.0 : g;
}

// The factor is replaced, not multiplied, so somme must be summed with factors at 1. Raw fractions
// 0.75 and 0.5 give somme 1.25 and factor 0.8, hence 0.6 and 0.4. A zero sum gives factor 0, which
// avoids the division.
void PhaseFraction::normalise(int s, double somme)
{
  const int e = entree(s);
  if (e >= 0) facteurs[static_cast<std::size_t>(e)] = somme == 0 ? 0.0 : 1.0 / somme;
}

void PhaseFraction::reinitialiseFacteurs() { std::fill(facteurs.begin(), facteurs.end(), 1.0); }

int PhaseFraction::nbParametres(int s) const
{
  const int e = entree(s);
  return e < 0 ? 0 : methodes[static_cast<std::size_t>(e)]->nbParametres();
}

const double* PhaseFraction::donneParametres(int s) const
{
  const int e = entree(s);
  return e < 0 ? nullptr : methodes[static_cast<std::size_t>(e)]->donneParametres();
}

double* PhaseFraction::modifieParametres(int s)
{
  const int e = entree(s);
  return e < 0 ? nullptr : methodes[static_cast<std::size_t>(e)]->modifieParametres();
}

// These are the method's raw values, without the factor that fraction applies.
const double* PhaseFraction::donneValeurs(int s) const
{
  const int e = entree(s);
  return e < 0 ? nullptr : methodes[static_cast<std::size_t>(e)]->donneValeurs();
}

double PhaseFraction::fraction(int s) const
{
  const int e = entree(s);
  if (e < 0) return 0.0;
  const double* v = methodes[static_cast<std::size_t>(e)]->donneValeurs();
  if (!v) return 0.0;
  const double g = v[0] * facteurs[static_cast<std::size_t>(e)];
  return g < 0 ? 0.0 : g;
}

int PhaseFraction::heriteComposition(int s) const
{
  const int e = entree(s);
  return e < 0 ? 0 : methodes[static_cast<std::size_t>(e)]->lireDrapeau(0);
}

int PhaseFraction::nbValeurs(int s) const
{
  const int e = entree(s);
  return e < 0 ? 0 : methodes[static_cast<std::size_t>(e)]->nbValeurs();
}

} // namespace Microsegregation
