#pragma once

// The keys and the table file that the table lookup models share
// (ModeleZoneTableMulti, ModeleZoneTable). A model's block names:
//   "Data.Fichier"          the table file: the file holding this key (an
//                           included file, or the data file itself);
//   "Data.NomClePrimaire"   the block of that file (a default of the model's);
//   "Data.NomCleSecondaire" the key of that block holding the tabulated
//                           function ("Solide" by default);
//   "Data.Operation"        "Min", "Max" or "StepMode" ("Neant" when absent).
// Every process reads the same keys and the same file: each refusal here is
// met by all of them, and every one ends the job with status 1.

#include <memory>
#include <string>

class Fonction;
class ManagerDeFichier;

struct ClesTable {
  std::string primaire;
  std::string secondaire = "Solide";
};

// "Data.NomClePrimaire" and "Data.NomCleSecondaire" (first words). Without
// the primary key, `defaut` is taken and every process announces it:
// " \nCle de recherche par defaut: <defaut>".
ClesTable lireClesTable(ManagerDeFichier& bloc, const std::string& defaut);

// The function of the table file's key <primaire>.<secondaire>. Refusals:
// no "Data.Fichier" ("<type>: la cle Fichier n'existe pas!!!", the master);
// no block of the primary key ("La cle <primaire>n'existe pas dans le
// fichier <file>" on the error stream of every process); a secondary key
// that is missing or names no function, or a table the function refuses
// (creeFonctionTabulee's messages).
std::unique_ptr<Fonction> lireFonctionTable(ManagerDeFichier& bloc, const char* type, const ClesTable& cles);

// "Data.Operation", or "Neant" without it; any other text than "Min", "Max"
// and "StepMode" is refused with "Le type d'operation demande n'est pas
// reconnu !" and "Operation disponible: Min Max StepMode" on every process.
std::string lireOperationTable(ManagerDeFichier& bloc);
