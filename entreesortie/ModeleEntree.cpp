#include "entreesortie/ModeleEntree.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "entreesortie/ClesFichierModele.h"
#include "entreesortie/Entree.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ModeleEntree::ModeleEntree(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEntree::ModeleEntree() = default;

ModeleEntree::~ModeleEntree() = default;

ModeleEntree::ModeleEntree(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  ManagerDeFichier& b = *bloc;
  lireNomEtTypeFichier(b, nomFichier, typeFichier);
  lireSiPresente(b, "Data.Numero", numero);
  // A counter named here decides the number: a "Data.Numero" beside it is
  // dropped.
  if (b.existeCle(std::string("Data.NomCompteur"))) {
    b.lireCleFormatee(nomCompteur, std::string("Data.NomCompteur"));
    numero = -1;
  }
  lireSiPresente(b, "Data.Actif", actif);
  lireFormatNumIncr(b, formatNumero);
}

void ModeleEntree::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  avecMaillage = false;

  // Refused now rather than at the first run.
  if (!std::unique_ptr<Entree>(Entree::creeEntree(typeFichier)))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s : le type de fichier %s n'existe pas\n",
                         nom.c_str(), typeFichier.c_str());
  if (actif == 0) return;

  if (bloc->existeCle(std::string("DependanceALire.Maillage"))) {
    bloc->lireCleFormatee(nomModeleMaillage, std::string("DependanceALire.Maillage"));
    // Its fields are recreated at every read: it must be a mesh model.
    modeleMaillageALire = dynamic_cast<ModeleMaillage*>(trouveModele(nomModeleMaillage.c_str()));
    if (modeleMaillageALire == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le modele %s : DependanceALire.Maillage %s ne nomme pas un modele de maillage\n",
                           nom.c_str(), nomModeleMaillage.c_str());
    nomsALire.push_back("Maillage");
    avecMaillage = true;
    // Not a user of that mesh: the model replaces it, it lives on no field.
    // The mesh replaced is that model's, whatever "Dependance.Maillage" says.
    if (maillage == nullptr) maillage = trouveMaillage(nomModeleMaillage.c_str(), nullptr);
  }
  if (maillage == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : ModeleEntree ne contient pas de maillage!!!\n");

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

void ModeleEntree::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  if (actif != 0) {
    entree.reset(Entree::creeEntree(typeFichier));
    const Champ_Par* compteur = donneChampLocal(nomCompteur.c_str());
    if (compteur == nullptr) compteur = donneChampParametre(nomCompteur.c_str());
    if (compteur != nullptr && compteur->getValeurs() != nullptr) {
      const double v = std::trunc(compteur->getValeur(0, 0));
      if (!(std::fabs(v) < 2e9))
        ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s : le compteur %s vaut %g\n", nom.c_str(),
                             nomCompteur.c_str(), v);
      numero = static_cast<int>(v);
    }
    nomLu = numero == -1 ? nomFichier : nomFichier + "_" + formatNumero.formatte(numero);
    entree->setNomFichier(nomLu);
    entree->Parse(avecMaillage ? 1 : 0);
    // A file that cannot be read stops the run here, even when nothing is
    // read from it after.
    entree->partageErreur();
    if (avecMaillage) {
      Partitionnement* lu = nullptr;
      entree->Lire(&lu);
      // The master holds the mesh read: it is spread over the processes as
      // the mesh model spreads its own at activation.
      lu->effectue();
      modeleMaillageALire->remplacePartitionnement(lu, true);
    }
    for (Champ_Par** slot : champsParametres) {
      Champ_Par* champ = *slot;
      if (champ && std::find(nomsALire.begin(), nomsALire.end(), champ->donneNom()) != nomsALire.end()) {
        entree->Lire(champ);
        // Whatever reader filled the own values, the ghosts follow them.
        champ->miseAJourRecouvrement();
      }
    }
  }
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (estProcesseurMaitre() && modeVerbeux && affichage == 1) {
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
    std::fflush(stdout);
  }
}

void enregistreModeleEntree() { new ModeleEntree(exemplaire); }
