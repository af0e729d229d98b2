/*
 * Links a list of models by name and runs them one after another. Linking gives the sub-models
 * that own fields the addresses of this container's field holders, not the fields themselves.
 * Solving then walks the list in the order of the keys.
 */
#include "modeles/ModeleDeModeles.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <string>

ModeleDeModeles::ModeleDeModeles(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleDeModeles::ajouteModele(Modele* modele)
{
  if (std::find(modeles.begin(), modeles.end(), modele) != modeles.end() && estProcesseurMaitre())
    Avertissement("Attention : le modele parametre %s existe deja!!!Saperlipopete\n", modele->donneNom());
  modeles.push_back(modele);
}

void ModeleDeModeles::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  // The first missing index ends the list: with keys 0, 1 and 3, model 3 is not read.
  for (int k = 0; bloc->existeCle("Dependance.Modele[%d]", k); ++k) {
    std::string nomModele;
    bloc->lireCleFormatee(nomModele, "Dependance.Modele[%d]", k);
    Modele* modele = trouveModele(nomModele.c_str());
    if (modele == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le modele %s n'existe pas!!!\n", nomModele.c_str());
    ajouteModele(modele);
  }
  // Own fields, then what this container inherited itself; parameter and
  // modifiable fields stay here.
  for (Modele* modele : modeles) {
    auto* sousModele = dynamic_cast<ModeleDeChamps*>(modele);
    // A container that lists itself already holds what it would hand down.
    if (sousModele == nullptr || sousModele == this) continue;
    for (Champ_Par*& champ : champsPropres) sousModele->ajouteChampHerite(&champ);
    // Holders are passed on as they are now; one inherited after this call does not reach the
    // sub-models, so an outer container has to link before an inner one.
    for (Champ_Par** champ : champsHerites) sousModele->ajouteChampHerite(champ);
  }
}

void ModeleDeModeles::Resoudre()
{
  Modele::Resoudre();
  for (Modele* modele : modeles) modele->ResoudreSiActif();
}

void enregistreModeleDeModeles() { new ModeleDeModeles(exemplaire); }
