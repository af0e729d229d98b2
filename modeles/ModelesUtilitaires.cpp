/*
 * Gives small models their run-time behaviour: launching a program from the master, writing an
 * elapsed time into a field, printing a name. Constructors that take a block read their keys at
 * once, so an absent required key stops the run while models are still being built. Each Resoudre
 * goes through Modele::Resoudre before its own work. The console pause at the end stands apart
 * from the models and is a collective call.
 */
#include <petscsys.h>

#include "modeles/ModelesUtilitaires.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"
#include "utilitaires/ProcessusFils.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

// ---------------------------------------------------------------------------
// ModeleExecute

ModeleExecute::ModeleExecute(Exemplaire e) : Modele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleExecute::ModeleExecute(ManagerDeFichier* b) : Modele(b)
{
  // Every process makes this test and enters the shared stop; the first argument only selects
  // which one prints.
  if (!bloc->existeCle("Data.NomFichier"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Problème dans ModeleExecute : la clef NomFichier n'existe pas!!!\n");
  bloc->lireCleFormatee(programme, "Data.NomFichier");
}

void ModeleExecute::Resoudre()
{
  Modele::Resoudre();
  const double t0 = MPI_Wtime();
  if (estProcesseurMaitre()) {
    // The name is the program and its only argument; no shell reads it.
    const pid_t pid = lanceProcessus(programme, {programme}, true);
    // A negative pid means there is no child to wait for; the -1 put in its place lets the single
    // non-zero test below cover both a failed launch and a failed program.
    const int statut = pid < 0 ? -1 : attendProcessus(pid);
    if (statut != 0)
      std::printf("Attention : L'excution sous windows du fichier %s ne s'est pas faite correctement\n",
                  programme.c_str());
  }
  // Processes other than the master skip the block above, so their dt is close to zero and
  // tempsCumule differs between processes.
  const double dt = MPI_Wtime() - t0;
  const double avant = tempsCumule;
  tempsCumule += dt;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::cout << "Temps de Resolution= " << dt << " soit cumule=" << tempsCumule << " et cumulé avant : " << avant
              << std::endl;
}

// ---------------------------------------------------------------------------
// ModeleTempsCPU

ModeleTempsCPU::ModeleTempsCPU(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleTempsCPU::ModeleTempsCPU(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  if (!bloc->existeCle("NbChampSolution"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampSolution n'existe pas!!!\n");
  bloc->lireCleFormatee(nbChampSolution, "NbChampSolution");
  if (!bloc->existeCle("ChampSolution"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : la cle ChampSolution n'existe pas!!!\n");
  bloc->lireCleFormatee(champSolution, "ChampSolution");
  // MPI_Wtime counts from an arbitrary moment, so only differences mean anything: a start of 100.0
  // and a later reading of 112.5 store 12.5.
  debut = MPI_Wtime();
}

void ModeleTempsCPU::Resoudre()
{
  Modele::Resoudre();
  // Looked up by name at each run, so no field pointer is kept between runs; a field without
  // values stops the run before the write to entry (0, 0).
  Champ_Par* champ = donneChampLocal(champSolution.c_str());
  if (champ == nullptr || champ->getValeurs() == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le champ %s du modele %s (ChampSolution) n'existe pas\n",
                         champSolution.c_str(), nom.c_str());
  *champ->getAdresseValeur(0, 0) = MPI_Wtime() - debut;
}

// ---------------------------------------------------------------------------
// ModeleAfficheNom, ModeleBrouillon

ModeleAfficheNom::ModeleAfficheNom(Exemplaire e) : Modele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleAfficheNom::Resoudre()
{
  Modele::Resoudre();
  std::printf("%s\n", nom.c_str());
}

ModeleBrouillon::ModeleBrouillon(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// ---------------------------------------------------------------------------

std::string attendMotConsoleMaitre()
{
  std::string mot;
  if (estProcesseurMaitre() && isatty(STDIN_FILENO)) {
    // Text printed without a line end could otherwise stay in the buffer while the master waits
    // for input.
    std::fflush(stdout);
    std::cin >> mot;
  }
  // The others hold here until the master is done with its console.
  std::vector<std::int64_t> fait{1};
  // Must stay outside the master's branch, since a broadcast needs every process; the 1 it carries
  // is never read.
  collectif::diffuseDuMaitre(fait);
  return mot;
}

void enregistreModeleAfficheNom() { new ModeleAfficheNom(exemplaire); }
void enregistreModeleTempsCPU() { new ModeleTempsCPU(exemplaire); }
void enregistreModeleBrouillon() { new ModeleBrouillon(exemplaire); }
void enregistreModeleExecute() { new ModeleExecute(exemplaire); }
