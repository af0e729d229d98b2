/*
 * Expands the field names of a model into families and runs one operation per family member. The
 * mode is read once from the model block, then lanceInstances checks family sizes, gathers the
 * fields of each member and hands them to the caller's function. The choice of members is agreed
 * across processes, because the launched operation may itself communicate.
 */
#include <petscsys.h>

#include "modeles/particulaire/ModeMultiple.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <string>

// Every refusal below depends on the data file or on values every process
// shares: all processes meet it.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

void resoutFamilles(const ModeleDeChamps& modele, const std::vector<std::string>& nomsParametres,
                    ModeleDeChamps::Familles& parametres, const std::vector<std::string>& nomsSolutions,
                    ModeleDeChamps::Familles& solutions)
{
  // The `absent` result is the index of a name that gave no field, negative when every name was
  // found; it must be tested before the families are used.
  parametres = modele.developpeFamilles(nomsParametres, true);
  if (parametres.absent >= 0)
    ARRET("Probleme : le champ parametre %s n'existe pas!!!\n", nomsParametres[parametres.absent].c_str());
  solutions = modele.developpeFamilles(nomsSolutions, false);
  if (solutions.absent >= 0)
    ARRET("Probleme : le champ variable %s n'existe pas!!!\n", nomsSolutions[solutions.absent].c_str());
}

void ModeMultiple::lit(ManagerDeFichier& bloc)
{
  // The presence of the key decides, not its value: "Data.CalculMultiple" 0 still excludes
  // "Data.ChoixMultiple", yet leaves the mode inactive.
  if (bloc.existeCle("Data.CalculMultiple")) {
    bloc.lireCleFormatee(calculMultiple, "Data.CalculMultiple");
    if (bloc.existeCle("Data.ChoixMultiple"))
      ErreurFatalePartagee(true, "Probleme : vous devez choisir entre l'option CalculMultiple et ChoixMultiple!!!\n");
  } else if (bloc.existeCle("Data.ChoixMultiple")) {
    bloc.lireCleFormatee(nomChoix, "Data.ChoixMultiple");
    choixMultiple = true;
  }
}

bool ModeMultiple::instanceActive(const ModeleDeChamps& modele, int r) const
{
  if (!choixMultiple) return true;
  // For the choice name C and r = 2 the switch is field C_2. A process without the field or
  // without values in it contributes 0 and still joins the reduction.
  const Champ_Par* choix = modele.donneChampParametre((nomChoix + "_" + std::to_string(r)).c_str());
  // Every process must run the same members: a member runs when its switch
  // is on at some process.
  int actif = choix && choix->getValeurs() && choix->getNbTotal() > 0 && choix->donneValeurs(0)[0] != 0.0;
  const MPI_Comm communicateur = communicateurProcessus();
  // The maximum acts as a logical or: local values 0, 0, 1 give 1 everywhere. Skipping this call
  // on one process would block the others.
  if (communicateur != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &actif, 1, MPI_INT, MPI_MAX, communicateur);
  return actif != 0;
}

void ModeMultiple::lanceInstances(const ModeleDeChamps& modele, const std::vector<std::string>& nomsParametres,
                                  const ModeleDeChamps::Familles& parametres,
                                  const std::vector<std::string>& nomsSolutions,
                                  const ModeleDeChamps::Familles& solutions, const Lancement& lance) const
{
  const char* nom = modele.donneNom();
  if (estProcesseurMaitre())
    std::printf(calculMultiple != 0 ? "\t\t\tCalculMultiple actif\n" : "\t\t\tChoixMultiple actif\n");
  const int J = parametres.nbInstances;
  // A family of one field serves every member, and one larger than J leaves its last fields
  // unused; only a size between 2 and J - 1 would index past the family.
  for (std::size_t p = 0; p < nomsParametres.size() && J > 0; ++p)
    if (parametres.tailles[p] > 1 && parametres.tailles[p] < J)
      ARRET("Erreur : la famille de champs parametres %s du modele %s a %d membres, %d attendus\n",
            nomsParametres[p].c_str(), nom, parametres.tailles[p], J);
  // The size must be exactly J here, since the fields of solution s are found at J * s below.
  for (std::size_t s = 0; s < nomsSolutions.size() && J > 0; ++s)
    if (solutions.tailles[s] != J)
      ARRET("Erreur : la famille de champs solutions %s du modele %s a %d membres, %d attendus\n",
            nomsSolutions[s].c_str(), nom, solutions.tailles[s], J);
  // Checked before the first launch, because instanceActive takes a missing switch for one that is
  // off.
  if (choixMultiple)
    for (int r = 0; r < J; ++r)
      if (!modele.donneChampParametre((nomChoix + "_" + std::to_string(r)).c_str()))
        ARRET("Erreur : le champ de choix %s_%d du modele %s n'est pas un de ses champs parametres\n",
              nomChoix.c_str(), r, nom);

  std::vector<Champ_Par*> parametresR(nomsParametres.size());
  std::vector<Champ_Par*> solutionsR(nomsSolutions.size());
  for (int r = 0; r < J; ++r) {
    if (!instanceActive(modele, r)) continue;
    if (estProcesseurMaitre()) std::printf("\tResolution %d sur %d\n", r + 1, J);
    int debut = 0;
    for (std::size_t p = 0; p < nomsParametres.size(); ++p) {
      // `debut` is where family p starts in the flat list. With sizes 3, 1, 3 and r = 2 the picks
      // are fields 2, 3 and 4 + 2 = 6.
      parametresR[p] = parametres.champs[debut + (parametres.tailles[p] > 1 ? r : 0)];
      debut += parametres.tailles[p];
    }
    // With J = 3, member r = 1 of solution s = 2 is field 1 + 3 * 2 = 7.
    for (std::size_t s = 0; s < nomsSolutions.size(); ++s) solutionsR[s] = solutions.champs[r + J * s];
    lance(parametresR, solutionsR);
  }
}
