/*
 * Parses a temperature interval and its reaction names, resolves them against a diagram, then
 * hands out or prints the result. Reading reports no error: it keeps the words and a completeness
 * flag, which initialise judges later. The numeric bounds and the indices are set only by
 * initialise, so it must run between lire and the calls that use them.
 */
#include "materiaux/ActionIntervalleTTT.h"

#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <iostream>

const std::string ActionIntervalleTTT::motCle = "ActionTTT";

namespace {

constexpr double infiniTTT = 1e32;

}  // namespace

void ActionIntervalleTTT::lire(std::istream& flux)
{
  // Nothing of an earlier reading survives a failed one.
  premierMot.clear();
  texteInferieur.clear();
  texteSuperieur.clear();
  nombre = 0;
  noms.clear();
  indices.clear();
  complet = false;
  flux >> premierMot;
  // The wrong word stays in premierMot, so that initialise can quote it.
  if (premierMot != motCle) return;
  flux >> texteInferieur >> texteSuperieur >> nombre;
  // A missing or non-numeric count ends here with complet still false.
  if (!flux) {
    nombre = 0;
    return;
  }
  // Names one at a time: the count sizes nothing before they are there.
  for (int k = 0; k < nombre; ++k) {
    std::string nom;
    // A key's stream runs on past its value: a brace ends the names.
    if (!(flux >> nom) || nom[0] == '}' || nom[0] == '{') break;
    noms.push_back(nom);
  }
  // A count of 0 is complete without names. A negative count skips the loop and is refused here.
  // With a count of 2 and the text "A }", one name is kept and complet is false.
  complet = nombre >= 0 && static_cast<int>(noms.size()) == nombre;
}

void ActionIntervalleTTT::initialise(const ReferencesTTT& diagramme)
{
  std::ostream& e = std::cerr;
  int erreurs = 0;
  if (premierMot != motCle) {
    e << "Erreur ActionTTT: le texte de l'action commence par \"" << premierMot << "\" et non par " << motCle
      << "\n";
    ++erreurs;
  } else if (!complet) {
    if (nombre < 0)
      e << "Erreur ActionTTT: nombre de reactions negatif (" << nombre << ")\n";
    else
      e << "Erreur ActionTTT: " << noms.size() << " noms de reactions lus, " << nombre << " annonces\n";
    ++erreurs;
  }
  // After a wrong first word no bounds were read, so none are looked up.
  bool bornesLues = premierMot == motCle;
  if (bornesLues) {
    // The match is exact; other words, even "500", are looked up as temperature names.
    if (texteInferieur == "-Inf") {
      valeurInferieure = -infiniTTT;
    } else if (texteInferieur == "Inf") {
      e << "Erreur ActionTTT: borne inferieure = +Infini";
      ++erreurs;
      bornesLues = false;
    } else {
      valeurInferieure = diagramme.donneTemperature(texteInferieur);
    }
    if (texteSuperieur == "Inf") {
      valeurSuperieure = infiniTTT;
    } else if (texteSuperieur == "-Inf") {
      e << "Erreur ActionTTT: borne superieure = -Infini";
      ++erreurs;
      bornesLues = false;
    } else {
      valeurSuperieure = diagramme.donneTemperature(texteSuperieur);
    }
  }
  indices.clear();
  // Unknown names keep their place as -1, so indices and noms stay parallel and the check below
  // can name the culprit.
  for (const std::string& nom : noms) indices.push_back(diagramme.donneIndiceReaction(nom));
  // A rejected bound has no value to compare.
  if (bornesLues && valeurInferieure > valeurSuperieure) {
    e << "Erreur ActionTTT: borne inferieure > borne superieure trouve dans la definition de l'intervalle\n";
    ++erreurs;
  }
  for (std::size_t k = 0; k < indices.size(); ++k)
    if (indices[k] == -1) {
      e << "Erreur ActionTTT: nom du diagramme " << k + 1 << " = " << noms[k] << " non defini dans le diagramme TTT\n";
      ++erreurs;
    }
  // Errors are tallied up to here so that one run shows them all.
  if (erreurs > 0) {
    e << "erreur trouvees: " << erreurs << "  ===>> Arret de l'execution\n";
    e.flush();
    // Every process reads the same diagram and meets the same errors.
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ActionTTT : %d erreurs dans la definition d'un intervalle\n",
                         erreurs);
  }
}

void ActionIntervalleTTT::indicesReactions(int& n, int* sortie) const
{
  n = nombre;
  if (nombre <= 0) {
    sortie[0] = -1;
    return;
  }
  // The caller's array needs a slot for each index; after a successful initialise there are nombre
  // of them.
  for (std::size_t k = 0; k < indices.size(); ++k) sortie[k] = indices[k];
}

void ActionIntervalleTTT::ecrire(std::ostream& flux) const
{
  flux << motCle << " " << texteInferieur << " " << texteSuperieur << " " << nombre;
  for (const std::string& nom : noms) flux << " " << nom;
  flux << "\n";
  flux << "                  = [ " << valeurInferieure << " ; " << valeurSuperieure << " ] ";
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (k > 0) flux << " then ";
    flux << " call diagram " << indices[k] + 1;
  }
  flux << "\n";
}
