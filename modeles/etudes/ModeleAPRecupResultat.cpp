/*
 * Reads the result file of each case back into that case's solution field. Resoudre resolves the
 * fields, lets recupereResultats go through the range, and releases the lists only afterwards. All
 * processes go through the same cases in the same order, because the agreement and the reading of
 * a field are collective.
 */
#include <petscsys.h>

#include "modeles/etudes/ModeleAPRecupResultat.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <chrono>
#include <cstdio>
#include <thread>

ModeleAPRecupResultat::ModeleAPRecupResultat(Exemplaire e) : ModeleEtude(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleAPRecupResultat::ModeleAPRecupResultat(ManagerDeFichier* b) : ModeleEtude(b, "Data.", true)
{
  dossier = lireMotRequis("Data.DossierSimu", "DossierSimu");
  fichierResultat = lireMotRequis("Data.FichierResultat", "FichierResultat");
}

void ModeleAPRecupResultat::recupereResultats()
{
  // The range must be known before the loop. The wait below happens once for all cases, and it
  // counts in the time that Resoudre reports.
  calculePlageCas();
  // A result file may appear before its writer is done with it.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (int i = premierCas; i <= dernierCas; ++i) {
    Champ_Par* champ = solution(static_cast<std::size_t>(i), "resultat du cas");
    const std::string fichier = fichierCas(i, fichierResultat);
    ManagerDeFichier resultat(fichier);
    // The field's reader is collective: every process must see the key, or
    // none reads.
    const bool vu = resultat.existeCle(std::string("Data"));
    // Two agreements tell three situations apart. Key seen by all: the field is read. Seen by
    // none: the second agreement holds and the case is skipped. Seen by one process out of two:
    // both fail and the run ends. All processes get the same first answer, so they all make the
    // second call or none does.
    if (!collectif::accordCommun(vu)) {
      if (collectif::accordCommun(!vu)) {
        if (estProcesseurMaitre())
          std::printf("Attention : le resultat du cas %d (%s, cle Data) est absent : le champ %s garde ses valeurs\n",
                      i, fichier.c_str(), champ->donneNom());
        continue;
      }
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le resultat %s n'est pas vu par tous les processus\n",
                           fichier.c_str());
    }
    Champ_Par** cible = &champ;
    lireChampCleFormatee(resultat, cible, "Data");
  }
}

void ModeleAPRecupResultat::Resoudre()
{
  const double debut = MPI_Wtime();
  Modele::Resoudre();
  resoutChamps();
  recupereResultats();
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
  libereListes();
}

void enregistreModeleAPRecupResultat() { new ModeleAPRecupResultat(exemplaire); }
