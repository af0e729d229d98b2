#pragma once

// Keyword blocks for a test: each text is written as `{ <cle>= <texte> }` to
// a file of the test's own folder and handed back as the reader of that
// block; the files' readers live as long as the holder. A fixture derives
// from it to read its objects from blocks.

#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class BlocsEssai {
public:
  explicit BlocsEssai(std::string cle = "B") : cle(std::move(cle)) {}

  std::unique_ptr<ManagerDeFichier> bloc(const std::string& texte)
  {
    const std::string fichier = dossier / (cle + std::to_string(numero++) + ".kwd");
    std::ofstream(fichier) << "{ " << cle << "= " << texte << " }\n";
    racines.emplace_back(new ManagerDeFichier(fichier));
    return std::unique_ptr<ManagerDeFichier>(racines.back()->creeManagerCle(cle));
  }

  DossierTemporaire dossier;

private:
  std::string cle;
  std::vector<std::unique_ptr<ManagerDeFichier>> racines;
  int numero = 0;
};
