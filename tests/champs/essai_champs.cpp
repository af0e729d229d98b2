// Builds the partitioning of the keyword file given as argument, then creates
// the field of the block "Champ" on it: the end-to-end cases check the
// failures that end the job (an external field nobody registered, values
// whose count does not match the mesh, a derivative of a field whose
// component count does not fit the mesh, element values asked into a value
// set of the wrong shape).
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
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
          // Element 0 into (or added to) the value set "Jeu= degree
          // components vertices".
          if (operation == "extrait" || operation == "ajoute") {
            double jeu[3] = {0, 0, 0};
            double* t = jeu;
            donnees.lireTableauxCleFormatee(&t, 3, std::string("Jeu"));
            std::unique_ptr<SimplexChampDefaut> v(
                creeSimplexChamp(static_cast<int>(jeu[0]), static_cast<int>(jeu[1]), static_cast<int>(jeu[2])));
            if (operation == "extrait")
              champ->extraitSimplexChamp(0, v.get());
            else
              champ->add_SimplexChamp(0, champ->getNbComposantes(), v.get());
          }
        }
      }
      std::printf("Champ cree : %s\n", champ ? champ->donneNom() : "aucun");
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
