#include "entreesortie/ModeleReprise.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "entreesortie/ClesFichierModele.h"
#include "entreesortie/EcritureVtu.h"
#include "entreesortie/Entree.h"
#include "entreesortie/EntreePvtu.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/ListeFichiers.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

ModeleReprise::ModeleReprise(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleReprise::ModeleReprise() = default;

ModeleReprise::~ModeleReprise() = default;

ModeleReprise::ModeleReprise(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  ManagerDeFichier& b = *bloc;
  lireNomEtTypeFichier(b, nomFichier, typeFichier);
  lireSiPresente(b, "Data.Numero", numero);
  lireSiPresente(b, "Data.Actif", actif);
  lireSiPresente(b, "Data.AutoRestart", autoRestart);
  lireFormatNumIncr(b, formatNumero);
}

void ModeleReprise::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();

  entree.reset(Entree::creeEntree(typeFichier));
  if (!entree)
    ErreurFatalePartagee(estProcesseurMaitre(), "Le fichier de type %s n'a pu etre cree\n", typeFichier.c_str());

  if (autoRestart == 1) {
    // The parallel reader's index is renamed last, once its pieces are all
    // in place: it marks a complete output, and carries no piece number.
    const std::string extension = entree->donneType() == EntreePvtu::type ? ".pvtu" : entree->donneExtension();
    // The master's listing decides for everyone.
    std::vector<std::int64_t> trouve(1, estProcesseurMaitre() ? chercheDernierIncrement(nomFichier, extension) : -1);
    collectif::diffuseDuMaitre(trouve);
    incrementTrouve = static_cast<int>(trouve[0]);
    if (incrementTrouve != -1) {
      entree->setNomFichier(nomFichier + "_" + formatNumero.formatte(incrementTrouve));
      actif = 1;
    }
  } else {
    entree->setNomFichier(numero == -1 ? nomFichier : nomFichier + "_" + formatNumero.formatte(numero));
  }

  if (bloc->existeCle(std::string("Data.Champ[0]"))) {
    std::printf("%s\n", std::string(108, '*').c_str());
    std::printf("!!!!! WARNING !!!! Champ defini dans le bloc data de ModeleReprise -> PLANTAGE SI REPRISE DU "
                "MAILLAGE !!!!!\n(ordre d'activation a revoir)\n");
  }

  std::string nomMaillage;
  avecMaillage = bloc->existeCle(std::string("DependanceALire.Maillage"));
  if (avecMaillage) bloc->lireCleFormatee(nomMaillage, std::string("DependanceALire.Maillage"));

  // The outputs of this run go on the series of the run it restarts from.
  if (actif != 0) vtu::notesCalculRepris();
  if (actif == 0) {
    // Nothing to restart from: the fields named for a restart are still the
    // model's keys (not misspelt ones).
    for (int k = 0; bloc->existeCle("DependanceALire.Champ[%d]", k); ++k) {
    }
    return;
  }

  entree->Parse(avecMaillage ? 1 : 0);
  if (avecMaillage) {
    nomsALire.push_back("Maillage");
    // Not a user of that mesh: the model replaces it, it lives on no field.
    if (maillage == nullptr) maillage = trouveMaillage(nomMaillage.c_str(), nullptr);
    // The mesh replaced is the one this model lives on; when that is the
    // named mesh model's, the model takes it.
    auto* modele = dynamic_cast<ModeleMaillage*>(trouveModele(nomMaillage.c_str()));
    if (modele != nullptr && modele->donneMaillage(nomMaillage.c_str(), nullptr) == maillage)
      modeleMaillageALire = modele;
  }
  if (maillage == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : ModeleReprise ne contient pas de maillage!!!\n");

  for (int k = 0; bloc->existeCle("DependanceALire.Champ[%d]", k); ++k) {
    std::string nomChamp;
    bloc->lireCleFormatee(nomChamp, "DependanceALire.Champ[%d]", k);
    for (Champ_Par** champ : resoutFamille(nomChamp)) {
      if (std::find(champsParametres.begin(), champsParametres.end(), champ) == champsParametres.end())
        champsParametres.push_back(champ);
      nomsALire.push_back(*champ ? (*champ)->donneNom() : nomChamp);
    }
  }
}

void ModeleReprise::Activation()
{
  if (actif != 0 && avecMaillage) {
    Partitionnement* lu = nullptr;
    entree->Lire(&lu);
    // The mesh model owns what it is given; one built on an entry of the
    // table of partitionings leaves that entry to its caller.
    if (modeleMaillageALire != nullptr)
      modeleMaillageALire->remplacePartitionnement(lu, false);
    else {
      delete *maillage;
      *maillage = lu;
    }
  }
  ModeleDeChamps::Activation();
}

void ModeleReprise::Resoudre()
{
  if (actif == 0) return;
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  for (Champ_Par** slot : champsParametres) {
    Champ_Par* champ = *slot;
    if (champ && std::find(nomsALire.begin(), nomsALire.end(), champ->donneNom()) != nomsALire.end()) {
      entree->Lire(champ);
      // Whatever reader filled the own values, the ghosts follow them.
      champ->miseAJourRecouvrement();
    }
  }
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (estProcesseurMaitre() && modeVerbeux) {
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
    std::fflush(stdout);
  }
}

void enregistreModeleReprise() { new ModeleReprise(exemplaire); }
