#pragma once

// The shared part of the parameter-study models. A study runs one separate
// computation, a case, per set of parameter values, each in a folder D_i made
// from a template folder D: the preparation writes the case folders, the
// execution runs them, the collection reads their results, and the cost and
// best-case models turn the results into a choice.
//
// Every model of the family names its fields in two lists (parameter names
// and solution names). A name that is no field stands for its family N_0,
// N_1 ... up to the first missing member; the case count n is the member
// count of the last parameter name expanded as a family. With one parameter
// name the cases are 0 .. n-1; with three, the second and third parameter
// fields (the fields at positions n and n+1 of the parameter list) give the
// first and last case.

#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleEtude : public ModeleDeChamps {
public:
  ModeleEtude(Exemplaire e, const char* type) : ModeleDeChamps(e, type) {}
  // Reads "<prefixe>NbChampParametre", "<prefixe>NbChampSolution",
  // "<prefixe>ChampParametre" and "<prefixe>ChampSolution"; a missing key
  // draws a warning, and with `solutionRequise` a missing solution count
  // stops the run.
  ModeleEtude(ManagerDeFichier* bloc, const std::string& prefixe, bool solutionRequise);
  ModeleEtude() = default;

  int donneNbCas() const { return nbCas; }
  int donnePremierCas() const { return premierCas; }
  int donneDernierCas() const { return dernierCas; }

protected:
  // The first word of a required key; without it the master prints
  // "Attention : la cle <nom> n'existe pas!!!" and every process stops.
  std::string lireMotRequis(const std::string& cle, const char* nomCle);
  // Fills the two field lists (families expanded) and checks that every
  // field has the entity count of the first solution field, or one value.
  void resoutChamps();
  // The case range from the parameter-name count; a range that leaves the
  // family of cases stops the run.
  void calculePlageCas();
  void libereListes();
  // Parameter or solution field at position k of its list; a list too short
  // stops the run, naming `role`.
  Champ_Par* parametre(std::size_t k, const char* role) const;
  Champ_Par* solution(std::size_t k, const char* role) const;

  // D_i, and a file of that folder.
  std::string dossierCas(int i) const { return dossier + "_" + std::to_string(i); }
  std::string fichierCas(int i, const std::string& fichier) const { return dossierCas(i) + "/" + fichier; }

  ListesNomsChamps noms;
  std::string dossier;      // D, the template folder
  int nbCas = 0;
  int premierCas = 0;
  int dernierCas = -1;
  std::vector<Champ_Par*> parametres; // this solve's, families expanded
  std::vector<Champ_Par*> solutions;
};
