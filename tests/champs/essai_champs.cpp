// Builds the partitioning of the keyword file given as argument, then creates
// the field of the block "Champ" on it: the end-to-end cases check the
// failures that end the job (an external field nobody registered, values
// whose count does not match the mesh, a derivative of a field whose
// component count does not fit the mesh).
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  if (argc < 2) {
    std::printf("usage : essai_champs fichier.kwd\n");
    PetscFinalize();
    return 1;
  }
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    {
      ManagerDeFichier donnees(argv[1]);
      Partitionnement partitionnement(donnees);
      partitionnement.metAJourTables();
      // A derivative reads ghost values: the node topology the exchanges use.
      const bool operation = donnees.existeCle(std::string("Operation"));
      if (operation) {
        KvPartitionnement::MaillageT& m = *partitionnement.donneMaillage();
        m.prepareMigration(0, nullptr);
        m.construitVoisNoeuds();
        m.reconstruitProcsNoeuds();
      }
      std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Champ"));
      // The road of the field models: from the block alone, then attached,
      // sized and read.
      std::unique_ptr<Champ_Par> champ(creeChamp_ParSeul(*bloc));
      if (champ) {
        champ->setPartitionnement(&partitionnement);
        champ->dimensionne();
        Champ_Par* c = champ.get();
        lireChampCleFormatee(donnees, &c, "Champ.Data");
        // A derived quantity asked by the case ("grad", "EpsilonBarre").
        if (operation) {
          std::string operation;
          donnees.lireCleFormatee(operation, std::string("Operation"));
          if (operation == "grad") delete champ->grad();
          if (operation == "EpsilonBarre") delete champ->EpsilonBarre();
        }
      }
      std::printf("Champ cree : %s\n", champ ? champ->donneNom() : "aucun");
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
