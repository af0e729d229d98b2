// Runs one mini-element Stokes element as the element loop would, for the
// end-to-end harness's failure cases:
//   essai_stokes_mini <data file> <block> [degenere | viscosite-nan | permeabilite-nulle]
// reads the local solver of Data.<block> for triangles, hands it one element
// with one parameter field (the viscosity) and computes it, then prints an
// entry of the element matrix and "element calcule" on the master. "degenere" puts the three vertices on a
// line; "viscosite-nan" gives a viscosity that is not a number;
// "permeabilite-nulle" hands two more fields, a zero force and a zero
// permeability.
#include <petscsys.h>

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  modeVerbeux = false;
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.") + (argc > 2 ? argv[2] : "local")));
    const std::string variante = argc > 3 ? argv[3] : "";
    std::unique_ptr<SolveurLocal> solveur(SolveurLocal::creeSolveurLocal(bloc.get()));
    solveur->lireParametres(2, 3, bloc.get());

    std::unique_ptr<Simplex> element(Simplex::creeSimplex(2, 3));
    const double x[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
      element->donneNoeud(i)[0] = x[i][0];
      element->donneNoeud(i)[1] = variante == "degenere" ? x[i][0] : x[i][1];
    }
    std::unique_ptr<SimplexChampDefaut> mu(creeSimplexChamp(1, 1, 3));
    for (int i = 0; i < 3; ++i) mu->getValeursNoeud(i)[0] = variante == "viscosite-nan" && i == 1 ? std::nan("") : 1.0;
    std::unique_ptr<SimplexChampDefaut> zero(creeSimplexChamp(1, 2, 3));
    for (int i = 0; i < 3; ++i) zero->getValeursNoeud(i)[0] = zero->getValeursNoeud(i)[1] = 0.0;
    SimplexChamp* valeurs[] = {mu.get(), zero.get(), zero.get()};
    solveur->set_parametres(element.get(), variante == "permeabilite-nulle" ? 3 : 1, valeurs, nullptr);
    solveur->calcul_a_loc();
    solveur->calcul_b_loc();
    if (contexte.donneRang() == contexte.donneMaitre()) {
      // Pressure-pressure entry of vertex 0 (bubble stabilisation), -4/189 by
      // hand on this triangle with mu = 1.
      const int bs = solveur->nbInconnuesLocales();
      std::printf("pression (0, 0) : %.12f\n", solveur->donneA_loc()[2 * bs + 2]);
      std::printf("element calcule\n");
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
