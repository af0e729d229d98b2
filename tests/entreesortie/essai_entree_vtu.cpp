// Reads a result file back the way the input models do, on every process:
// the partitioning of the keyword file's mesh "M", then the reader of type
// "TypeEntree" (default "EntreeVtu") on the base name "Fichier", its scan,
// the mesh when "LireMaillage" is 1 (2: the reader's sequential mesh read
// alone, without a scan), and the field of the block "Champ" (type, name,
// component count) when there is one, on the mesh read when
// "ChampSurMaillageLu" is 1. The end-to-end cases check the faults of the
// file, which end every process with status 1.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "entreesortie/Entree.h"
#include "maillage/Maillage.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  if (argc < 2) {
    std::printf("usage : essai_entree_vtu fichier.kwd\n");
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
      std::string fichier;
      int lireMaillage = 0;
      donnees.lireCleFormatee(fichier, std::string("Fichier"));
      donnees.lireCleFormatee(lireMaillage, std::string("LireMaillage"));
      std::string typeEntree = "EntreeVtu";
      if (donnees.existeCle(std::string("TypeEntree")))
        donnees.lireCleFormatee(typeEntree, std::string("TypeEntree"));
      int surMaillageLu = 0;
      if (donnees.existeCle(std::string("ChampSurMaillageLu")))
        donnees.lireCleFormatee(surMaillageLu, std::string("ChampSurMaillageLu"));
      std::unique_ptr<Entree> entree(Entree::creeEntree(typeEntree));
      entree->setNomFichier(fichier);
      if (lireMaillage == 2) {
        Maillage maillage(1, 2, 1, 3);
        entree->Lire(&maillage);
      }
      entree->Parse(lireMaillage);
      std::unique_ptr<Partitionnement> relu;
      if (lireMaillage == 1) {
        Partitionnement* lu = nullptr;
        entree->Lire(&lu);
        relu.reset(lu);
        if (relu->donneMaillage())
          std::printf("Maillage relu : %d noeuds\n", relu->donneMaillage()->donneNbNoeuds());
        if (surMaillageLu == 1) relu->effectue();
      }
      if (donnees.existeCle(std::string("Champ"))) {
        std::string type, nom;
        int composantes = 1;
        donnees.lireCleFormatee(type, std::string("Champ.Type"));
        donnees.lireCleFormatee(nom, std::string("Champ.Nom"));
        donnees.lireCleFormatee(composantes, std::string("Champ.Composantes"));
        std::unique_ptr<Champ_Par> champ(
            creeChamp_ParVide(relu && surMaillageLu == 1 ? relu.get() : &partitionnement, type.c_str(), nom.c_str(),
                              composantes, 0));
        entree->Lire(static_cast<VChamp*>(champ.get()));
        std::printf("Champ relu : %s\n", nom.c_str());
      }
      std::printf("termine sans erreur\n");
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
