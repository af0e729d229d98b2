// A migration step with an (affinity, choice, parameters) triple it does not
// support: every process must stop with "Erreur :" and status 1 before any
// message of the step. Arguments: affinity, choice, then "aucun", "p15" or
// "p18" for the parameter object. With "bilan court -" or "bilan negatif -",
// process 1 sends process 0 a hand-over count message of 3 ints, or one
// announcing -4 elements, which process 0 must refuse. The end-to-end harness
// checks the output.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/migration/BilansMigration.h"
#include "parallele/migration/EtapeMigration.h"
#include "parallele/migration/ParametresAction.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace KvPartitionnement;

namespace {

void bilan(bool court)
{
  const int valeurs[4] = {-4, 2, 0, 0};
  const MPI_Comm comm = contexteParallele->donneCommunicateur();
  if (contexteParallele->donneRang() == 1) MPI_Send(valeurs, court ? 3 : 4, MPI_INT, 0, 66, comm);
  if (contexteParallele->donneRang() == 0) {
    int e, n, pe, pn;
    recoitBilanAller(1, e, n, pe, pn);
  }
  MPI_Barrier(comm);
  std::printf("bilan recu sans erreur\n");
}

void etape(int amitie, int choix, const char* objet)
{
  const int r = contexteParallele->donneRang(), P = contexteParallele->donneNbProcesseurs();
  const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
  PartieEssai partie = partieDe(carre, tranches(carre.nbLignes(), P), r);
  MaillageT& m = *partie.maillage;
  essai::construitTopologieNoeuds(m);

  std::unique_ptr<ParametresAction> parametres;
  if (std::strcmp(objet, "p15") == 0) parametres = std::make_unique<ParametresAction15>(15, 2);
  if (std::strcmp(objet, "p18") == 0) parametres = std::make_unique<ParametresAction18>(18, P);
  int precedent = -1;
  etapeMigration(m, 1.0, 1.0, amitie, choix, precedent, 0, 0.2, parametres.get());
  std::printf("etape terminee sans erreur\n");
}

} // namespace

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
    if (std::strcmp(argv[1], "bilan") == 0)
      bilan(std::strcmp(argv[2], "court") == 0);
    else
      etape(std::atoi(argv[1]), std::atoi(argv[2]), argv[3]);
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
