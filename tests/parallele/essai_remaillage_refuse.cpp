// A remeshed record that the import cannot use as it stands, or a row of the
// node rows that names no element: every process must stop with "Erreur :"
// and status 1 before anything is sized or sent from it. A process that gets
// past says so, which fails the test.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "maillage/MaillageRemailleur.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace KvPartitionnement;

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const int r = contexte.donneRang(), P = contexte.donneNbProcesseurs();
    const std::string cas = argc > 1 ? argv[1] : "";
    const MaillageGenere carre = generateur::rectangleTriangles(4, 3, false);
    PartieEssai partie = partieDe(carre, tranches(carre.nbLignes(), P), r);
    MaillageTEssai& m = *partie.maillage;
    if (cas == "ligne") {
      std::vector<double> elements(m.donneNbNoeuds() + 1, -1.0);
      elements[1] = 0.5;
      m.construitLignesNoeuds(elements.data());
    } else {
      essai::construitTopologieComplete(m);
      MaillageRemailleur* rec = m.exporteRemaillageLocal(nullptr);
      if (cas == "interface") {
        // The first interface node comes back as an ordinary node.
        for (int k = 1; k <= rec->nbn; ++k)
          if (rec->etats[k] == -1) rec->etats[k] = 0;
      } else if (cas == "indice") {
        rec->connectivite[0] = rec->nbn + 1;
      } else if (cas == "compte") {
        rec->nbt = -1;
      }
      int* renumerotation = nullptr;
      m.importeRemaillageLocal(rec, &renumerotation);
      delete[] renumerotation;
    }
    MPI_Barrier(contexte.donneCommunicateur());
    std::printf("remaillage relu, termine sans erreur\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
