/*
 * Reads the optimiser's keys and links it to its models and counter field, ahead of a solve that
 * ends the run. Names become pointers in two later steps, the models in MiseEnRelation and the
 * counter in Activation; until then the accessors return null.
 */
#include "modeles/etudes/ModeleOptGenetiqueKriging.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModeleTerminaison.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>

ModeleOptGenetiqueKriging::ModeleOptGenetiqueKriging(Exemplaire e) : ModeleEtude(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleOptGenetiqueKriging::ModeleOptGenetiqueKriging(ManagerDeFichier* b) : ModeleEtude(b, "Data.", true)
{
  // Both keys are optional: an absent one leaves the member's initial value.
  lireSiPresente(*bloc, "Data.NomCompteur", nomCompteur);
  lireSiPresente(*bloc, "Data.nbParam", nbParametresOptimises);
}

void ModeleOptGenetiqueKriging::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  std::string nomModele;
  if (lireSiPresente(*bloc, "Dependance.ModeleCalculExt", nomModele)) modeleCalcul = trouveModele(nomModele.c_str());
  // The cast gives null when the named model is not a ModeleTerminaison, and no message is printed
  // here.
  if (lireSiPresente(*bloc, "Dependance.ModeleTerminaison", nomModele))
    modeleTerminaison = dynamic_cast<ModeleTerminaison*>(trouveModele(nomModele.c_str()));
}

void ModeleOptGenetiqueKriging::Activation()
{
  ModeleDeChamps::Activation();
  compteur = donneChampLocal(nomCompteur.c_str());
  // A missing counter only draws a warning; the pointer stays null.
  if (compteur == nullptr && estProcesseurMaitre()) std::printf("Attention : le champ Compteur n'existe pas!!!\n");
}

void ModeleOptGenetiqueKriging::Resoudre()
{
  Modele::Resoudre();
  ErreurFatalePartagee(true, "Tenvix non present\nModele non valable sans libtenvix\n");
}

void enregistreModeleOptGenetiqueKriging() { new ModeleOptGenetiqueKriging(exemplaire); }
