#include "modeles/FichierTables.h"

#include "donnees/Fonction.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>

ClesTable lireClesTable(ManagerDeFichier& bloc, const std::string& defaut)
{
  ClesTable cles;
  if (bloc.existeCle("Data.NomClePrimaire")) {
    bloc.lireCleFormatee(cles.primaire, "Data.NomClePrimaire");
  } else {
    cles.primaire = defaut;
    std::printf(" \nCle de recherche par defaut: %s\n", cles.primaire.c_str());
  }
  if (bloc.existeCle("Data.NomCleSecondaire")) bloc.lireCleFormatee(cles.secondaire, "Data.NomCleSecondaire");
  return cles;
}

std::unique_ptr<Fonction> lireFonctionTable(ManagerDeFichier& bloc, const char* type, const ClesTable& cles)
{
  std::string fichier;
  {
    std::unique_ptr<ManagerDeFichier> cle(bloc.creeManagerCle(std::string("Data.Fichier")));
    if (!cle) ErreurFatalePartagee(estProcesseurMaitre(), "%s: la cle Fichier n'existe pas!!!\n", type);
    // The table file is the one holding the key: the included file when the
    // value is an include, else the data file.
    fichier = cle->getNomFichier();
  }
  ManagerDeFichier tables(fichier);
  std::unique_ptr<ManagerDeFichier> blocTable(tables.creeManagerCle(cles.primaire));
  if (!blocTable) {
    std::fprintf(stderr, "La cle %sn'existe pas dans le fichier %s\n", cles.primaire.c_str(), fichier.c_str());
    std::fflush(stderr);
    // The line above is all the text gives; the user also needs to know
    // which block to add, on the output every other message goes to.
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : le fichier %s n'a pas de bloc %s : ajoutez { %s= ... }\n",
                         type, fichier.c_str(), cles.primaire.c_str(), cles.primaire.c_str());
  }
  return std::unique_ptr<Fonction>(creeFonctionTabulee(*blocTable, cles.secondaire));
}

std::string lireOperationTable(ManagerDeFichier& bloc)
{
  std::string operation = "Neant";
  if (bloc.existeCle("Data.Operation")) {
    bloc.lireCleFormatee(operation, "Data.Operation");
    if (operation != "Min" && operation != "Max" && operation != "StepMode")
      ErreurFatalePartagee(true, "Le type d'operation demande n'est pas reconnu !\nOperation disponible: Min Max StepMode\n");
  }
  return operation;
}
