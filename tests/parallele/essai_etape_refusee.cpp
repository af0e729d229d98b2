// A migration step with an (affinity, choice, parameters) triple it does not
// support: every process must stop with "Erreur :" and status 1 before any
// message of the step. Arguments: affinity, choice, then "aucun", "p15" or
// "p18" for the parameter object. The end-to-end harness checks the output.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/EtapeMigration.h"
#include "parallele/migration/ParametresAction.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace KvPartitionnement;

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::printf("usage : essai_etape_refusee amitie choix aucun|p15|p18\n");
    return 2;
  }
  if (PetscInitializeNoArguments() != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();

    const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
    PartieEssai partie = partieDe(carre, tranches(carre.nbLignes(), P), r);
    MaillageT& m = *partie.maillage;
    essai::construitTopologieNoeuds(m);

    std::unique_ptr<ParametresAction> parametres;
    if (std::strcmp(argv[3], "p15") == 0) parametres = std::make_unique<ParametresAction15>(15, 2);
    if (std::strcmp(argv[3], "p18") == 0) parametres = std::make_unique<ParametresAction18>(18, P);
    int precedent = -1;
    etapeMigration(m, 1.0, 1.0, std::atoi(argv[1]), std::atoi(argv[2]), precedent, 0, 0.2, parametres.get());
    std::printf("etape terminee sans erreur\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
