#include <petscsys.h>

#include "modeles/ModeleInteracteur.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModelesUtilitaires.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <vector>

ModeleInteracteur::ModeleInteracteur(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleInteracteur::ModeleInteracteur(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  lireSiPresente(*bloc, "IHM", fichierPilotage);
}

void ModeleInteracteur::Resoudre()
{
  appliqueCibles();
  pauseEventuelle();
}

void ModeleInteracteur::appliqueCibles()
{
  // Every process reads the file itself and fills its own entities.
  ManagerDeFichier pilotage(fichierPilotage);
  for (int k = 0;; ++k) {
    const std::string cle = cheminFormate("Target[%d]", k);
    if (!pilotage.existeCle(cle)) break;
    std::istream* flux = pilotage.ouvreFluxCle(cle);
    std::string nomChamp;
    *flux >> nomChamp;
    Champ_Par* champ = donneChampLocal(nomChamp.c_str());
    bool lu = true;
    if (champ != nullptr && champ->getValeurs() != nullptr) {
      const int c = champ->getNbComposantes();
      for (int i = champ->getIndiceDebut(); i < champ->getIndiceFin() && lu; ++i)
        for (int j = 0; j < c && lu; ++j) lu = static_cast<bool>(*flux >> *champ->getAdresseValeur(i, j));
    }
    // The numbers must all lie inside the entry's value: a read past its end
    // would take the words of the next entry.
    const int depassement = pilotage.fermeFlux(cle.c_str(), flux);
    if (!lu || depassement > 0)
      ErreurFatale("Erreur : l'entree %s du fichier de pilotage %s ne donne pas toutes les valeurs du champ %s "
                   "(modele %s)\n",
                   cle.c_str(), fichierPilotage.c_str(), nomChamp.c_str(), nom.c_str());
    // Every process reads the same entries: the ghost copies follow.
    if (champ != nullptr && champ->getValeurs() != nullptr) champ->miseAJourRecouvrement();
  }
}

bool ModeleInteracteur::doitPauser(double prompt, double prompteur, double compteurTemps)
{
  // Truncated toward zero, compared as doubles: no value can overflow an int.
  return std::trunc(prompt) != 0.0 || std::trunc(prompteur) == std::trunc(compteurTemps);
}

void ModeleInteracteur::pauseEventuelle()
{
  const Champ_Par* prompt = donneChampLocal("Prompt");
  if (prompt == nullptr) return;
  const Champ_Par* prompteur = donneChampLocal("Prompteur");
  const Champ_Par* compteur = donneChampLocal("CompteurTemps");
  if (prompteur == nullptr || compteur == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s a un champ Prompt mais pas de champ %s\n", nom.c_str(),
                         prompteur == nullptr ? "Prompteur" : "CompteurTemps");
  // The master's values decide, so that every process pauses together.
  std::vector<std::int64_t> pause{0};
  if (estProcesseurMaitre()) {
    pause[0] = doitPauser(prompt->getValeur(0, 0), prompteur->getValeur(0, 0), compteur->getValeur(0, 0));
  }
  collectif::diffuseDuMaitre(pause);
  if (pause[0] == 0) return;
  const bool console = estProcesseurMaitre() && isatty(STDIN_FILENO);
  if (console) std::printf("   Prompt >> ");
  const std::string mot = attendMotConsoleMaitre();
  if (console) std::printf(" la string %s\n", mot.c_str());
}

void enregistreModeleInteracteur() { new ModeleInteracteur(exemplaire); }
