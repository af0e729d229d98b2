/*
 * Keeps the condition field shared by the derived models: it is created on nodes or elements at
 * construction, attached to the partitioning and allocated in Activation, and made free again at
 * each Resoudre before a subclass fills it.
 */
#include "conditions/ModeleConditionsLimites.h"

#include "conditions/ChampCL_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <string>

ModeleConditionsLimites::ModeleConditionsLimites(Exemplaire e, const char* type)
    : ModeleDeChamps(e, type), champCL(std::make_unique<ChampCL_Par>(0))
{
}

ModeleConditionsLimites::ModeleConditionsLimites() : champCL(std::make_unique<ChampCL_Par>(0)) {}

ModeleConditionsLimites::ModeleConditionsLimites(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  if (bloc->existeCle("Data.Entite")) {
    std::string texte;
    bloc->lireCleFormatee(texte, "Data.Entite");
    // The comparison is exact, so "elements" in lower case selects nodes.
    entite = texte == "ELEMENTS" || texte == "1" ? 1 : 0;
  }
  if (bloc->existeCle("Data.Champ_Externe")) bloc->lireCleFormatee(champExterne, "Data.Champ_Externe");
  // Created after the keys are read, because the field takes its support from `entite` at
  // construction.
  champCL = std::make_unique<ChampCL_Par>(entite);
}

ModeleConditionsLimites::~ModeleConditionsLimites() = default;

void ModeleConditionsLimites::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  if (maillage == nullptr) {
    std::string nomMaillage;
    if (bloc && bloc->existeCle("Dependance.Maillage")) bloc->lireCleFormatee(nomMaillage, "Dependance.Maillage");
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le maillage %s n'existe pas!!!\n", nomMaillage.c_str());
  }
}

void ModeleConditionsLimites::Activation()
{
  // External fields skip only the base activation; the condition field below is still allocated.
  if (champExterne == 0) ModeleDeChamps::Activation();
  // The partitioning is set before alloue, which sizes the entries on it.
  champCL->setPartitionnement(donnePartitionnement());
  champCL->alloue();
}

void ModeleConditionsLimites::Resoudre()
{
  Modele::Resoudre();
  remetConditionsLibres();
}

void ModeleConditionsLimites::remetConditionsLibres()
{
  // Read through the mesh model's member: a partitioning it replaced since
  // the last run is the one used now.
  champCL->remetLibre(donnePartitionnement());
}
