// Choice 10 on a mesh whose ghosts' holder lists were never built: every
// process holding ghosts must stop with "Erreur :" and status 1 rather than
// read lists that are not there. CTest checks the message, the status and
// that no process gets past the refusal.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"

#include <cstdio>
#include <vector>

using namespace KvPartitionnement;

int main()
{
  if (PetscInitializeNoArguments() != 0) return 1;
  ContexteParallele contexte(0, PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();

  const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
  PartieEssai partie = partieDe(carre, tranches(carre.nbLignes(), P), r);
  MaillageT& m = *partie.maillage;
  essai::construitTopologieNoeuds(m, true);
  m.echangePoidsNoeudsExternes();

  const int p = r > 0 ? r - 1 : (P > 1 ? 1 : 0);
  std::vector<int> E(static_cast<std::size_t>(m.nbElementsLocaux()) + 1, -1);
  std::vector<int> N(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, -1);
  int nbE = 0, nbN = 0, sE = 0, sN = 0;
  m.choixParGainsProfondeur(p, nbE, nbN, E.data(), N.data(), sE, sN, 2);
  // A process without ghosts has nothing to refuse; it waits for the others.
  MPI_Barrier(contexte.donneCommunicateur());
  std::printf("choix termine sans erreur\n");
  contexteParallele = nullptr;
  PetscFinalize();
  return 0;
}
