/*
 * Runs the cases of the study from the master and polls them about once a second until none waits
 * or runs. Resoudre marks the cases of the range as waiting; in each round cycleMaitre then moves
 * the master's states on, the states are broadcast, and every process prints its job lines from
 * the difference with the states before the round. The states drive the loop on every process,
 * while the process tables and the count of running cases matter on the master alone.
 */
#include <petscsys.h>

#include "modeles/etudes/ModeleAPExecute.h"

#include "donnees/Collectif.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"
#include "utilitaires/ProcessusFils.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

// The case states as the master sends them: -1 marks a case that ended
// without its result during the cycle.
constexpr int SansResultat = -1;

}  // namespace

ModeleAPExecute::ModeleAPExecute(Exemplaire e) : ModeleEtude(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleAPExecute::ModeleAPExecute(ManagerDeFichier* b) : ModeleEtude(b, "Data.", false)
{
  dossier = lireMotRequis("Data.DossierSimu", "DossierSimu");
  fichierALancer = lireMotRequis("Data.FichierALancer", "FichierALancer");
  fichierDonnee = lireMotRequis("Data.FichierDonnee", "FichierDonnee");
  fichierResultat = lireMotRequis("Data.FichierResultat", "FichierResultat");
}

void ModeleAPExecute::lanceCas(int i)
{
  if (estProcesseurMaitre()) {
    const std::string commandes = fichierCas(i, fichierALancer);
    // The command file goes to the shell as a file to run, never as text,
    // and after "--": a folder name that starts with a dash is no option.
    const pid_t pid = lanceProcessus("/bin/sh", {"sh", "--", commandes}, false);
    // A failed start leaves no entry in processus, yet the state still becomes EnCours below.
    // cycleMaitre takes the missing entry as a case that has ended, and gives its slot back in the
    // same cycle.
    if (pid < 0)
      std::printf("Attention : L'excution du fichier %s ne s'est pas faite correctement\n", commandes.c_str());
    else
      processus[i] = pid;
  }
  etats[i] = EnCours;
}

int ModeleAPExecute::estCasFini(int i)
{
  // Being able to open the file is the whole test. Its content is not read, so the writer may
  // still be busy with it.
  std::ifstream resultat(fichierCas(i, fichierResultat));
  if (!resultat.is_open()) return 0;
  etats[i] = Inactif;
  return 1;
}

void ModeleAPExecute::cycleMaitre(int simultanes, int& enCours)
{
  // At most one case starts per cycle: with 3 free slots and 5 waiting cases, three successive
  // rounds are needed to fill them.
  if (enCours < simultanes)
    for (int i = 0; i < nbCas; ++i)
      if (etats[i] == EnAttente) {
        lanceCas(i);
        ++enCours;
        break;
      }
  for (std::size_t k = 0; k < detaches.size();) {
    int statut = 0;
    if (processusTermine(detaches[k], statut)) {
      // The last entry takes the place of the removed one, so k stays put and the moved entry is
      // tested next.
      detaches[k] = detaches.back();
      detaches.pop_back();
    } else {
      ++k;
    }
  }
  for (int i = 0; i < nbCas; ++i) {
    if (etats[i] != EnCours) continue;
    // The process is looked at before the file: a case that wrote its
    // result and then ended is seen with its result.
    const auto p = processus.find(i);
    int statut = -1;
    const bool termine = p == processus.end() || processusTermine(p->second, statut);
    if (estCasFini(i) == 1) {
      // The result is enough to free the slot. The process that still runs moves to detaches,
      // because its entry in processus is erased below and its end would otherwise go unnoticed.
      if (p != processus.end() && !termine) detaches.push_back(p->second);
    } else if (termine) {
      etats[i] = SansResultat;
      if (p == processus.end())
        std::printf("Attention : le cas %d n'a pas demarre et n'a pas ecrit %s : il n'est plus attendu\n", i,
                    fichierCas(i, fichierResultat).c_str());
      else
        std::printf("Attention : le cas %d s'est termine (statut %d) sans ecrire %s : il n'est plus attendu\n", i,
                    statut, fichierCas(i, fichierResultat).c_str());
    } else {
      continue;
    }
    // Reached only by cases that are over, with or without a result. The freed slot is used in the
    // next cycle at the earliest, since the start step has already passed.
    if (p != processus.end()) processus.erase(p);
    --enCours;
  }
}

void ModeleAPExecute::Resoudre()
{
  const double debut = MPI_Wtime();
  Modele::Resoudre();
  resoutChamps();
  int simultanes = 1;
  lireSiPresente(*bloc, "Data.NbCalculSimultane", simultanes);
  // With a limit below 1 no case would ever start, and the loop would wait for ever.
  if (simultanes < 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : Data.NbCalculSimultane du modele %s vaut %d, il faut au moins 1\n", nom.c_str(),
                         simultanes);
  calculePlageCas();

  // The states cover the whole family so that the case number is the index; cases outside the
  // range stay Inactif and are never launched.
  etats.assign(static_cast<std::size_t>(nbCas), Inactif);
  for (int i = premierCas; i <= dernierCas; ++i) etats[i] = EnAttente;
  processus.clear();
  int enCours = 0;
  std::vector<std::int64_t> diffuses(etats.size());
  for (bool reste = true; reste;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Copied before the master changes anything, since the job lines come from comparing both
    // states. A case that starts and finishes within one cycle gets both lines.
    const std::vector<int> avant = etats;
    if (estProcesseurMaitre()) cycleMaitre(simultanes, enCours);
    // Every process takes the master's states and reports the changes.
    for (std::size_t i = 0; i < etats.size(); ++i) diffuses[i] = etats[i];
    collectif::diffuseDuMaitre(diffuses);
    for (std::size_t i = 0; i < etats.size(); ++i)
      if (avant[i] == EnAttente && diffuses[i] != EnAttente) std::printf("Job %zu lance\n", i);
    reste = false;
    for (std::size_t i = 0; i < etats.size(); ++i) {
      if (diffuses[i] == Inactif && avant[i] != Inactif) std::printf("Job %zu Fini\n", i);
      // SansResultat lives for one broadcast only: it suppresses the "Fini" line, then becomes
      // Inactif so that the case no longer holds up the loop.
      etats[i] = diffuses[i] == SansResultat ? Inactif : static_cast<int>(diffuses[i]);
      reste = reste || etats[i] != Inactif;
    }
    std::fflush(stdout);
  }
  std::printf("***Tout les calculs sont finis***\n");

  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
  libereListes();
}

void enregistreModeleAPExecute() { new ModeleAPExecute(exemplaire); }
