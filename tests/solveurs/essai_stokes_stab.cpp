// Runs one stabilised equal-order element as the element loop would, for
// the end-to-end harness's failure cases:
//   essai_stokes_stab <data file> <block> <fields> [value [field=value ...] [degenere]]
// reads the local solver of Data.<block> for triangles, hands it one element
// with that many parameter fields, each of four components equal to `value`
// (1 by default) at every vertex but those given field by field, computes
// it and prints "element calcule" on the master. "degenere" puts the three
// vertices on a line.
#include <petscsys.h>

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
  modeVerbeux = false;
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeuxDonnees = 0;
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.") + (argc > 2 ? argv[2] : "stab")));
    const int nombre = argc > 3 ? std::atoi(argv[3]) : 2;
    const double valeur = argc > 4 ? std::atof(argv[4]) : 1.0;
    std::unique_ptr<SolveurLocal> solveur(SolveurLocal::creeSolveurLocal(bloc.get()));
    solveur->lireParametres(2, 3, bloc.get());

    bool degenere = false;
    for (int a = 5; a < argc; ++a) degenere = degenere || std::string(argv[a]) == "degenere";
    std::unique_ptr<Simplex> element(Simplex::creeSimplex(2, 3));
    const double x[3][2] = {{0, 0}, {1, 0}, {0, 1}}, plat[3][2] = {{0, 0}, {1, 0}, {2, 0}};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 2; ++k) element->donneNoeud(i)[k] = degenere ? plat[i][k] : x[i][k];
    std::vector<std::unique_ptr<SimplexChampDefaut>> champs;
    std::vector<SimplexChamp*> valeurs;
    std::vector<double> valeursChamps(static_cast<std::size_t>(nombre), valeur);
    for (int a = 5; a < argc; ++a) {
      const std::string t = argv[a];
      const std::size_t egal = t.find('=');
      const int c = std::atoi(t.substr(0, egal).c_str());
      if (egal != std::string::npos && c >= 0 && c < nombre) valeursChamps[c] = std::atof(t.c_str() + egal + 1);
    }
    for (int c = 0; c < nombre; ++c) {
      champs.emplace_back(creeSimplexChamp(1, 4, 3));
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) champs.back()->getValeursNoeud(i)[k] = valeursChamps[c];
      valeurs.push_back(champs.back().get());
    }
    solveur->set_parametres(element.get(), nombre, valeurs.data(), nullptr);
    solveur->calcul_a_loc();
    solveur->calcul_b_loc();
    if (contexte.donneRang() == contexte.donneMaitre()) std::printf("element calcule\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
