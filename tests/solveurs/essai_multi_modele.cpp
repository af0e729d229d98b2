// Runs the composite and mixed local-solver bases as a finite-element model
// would, for the end-to-end harness's failure cases.
//   essai_multi_modele <data file> <block>
//       creates the composite of Data.<block>, reads its parameters for
//       triangles and prints its block size on the master;
//   essai_multi_modele <data file> mixte <block>
//       a mixed solver (d = 2, p = 1) with the 4 values of Data.<block>.Abb
//       as its bubble block (with "SansAbb" 1, Abb is never requested)
//       computes one element, then "element calcule" on the master.
#include <petscsys.h>

#include "MultiModeleEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "solveurs/Solveur2ChampsMixte.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class EssaiMixte : public Solveur2ChampsMixte {
public:
  EssaiMixte(const std::vector<double>& abb, bool avecAbb) : valeursAbb(abb)
  {
    initialise(2, 1, 1, nullptr);
    utiliseA11(1);
    utiliseA12(1);
    utiliseA22(1);
    utiliseAb2(1);
    if (avecAbb) utiliseAbb(1);
    alloue_a_b_loc();
  }
  const std::string& donneNom() const override
  {
    static const std::string nom = "EssaiMixte";
    return nom;
  }
  void calcul_A11() override {}
  void calcul_A12() override {}
  void calcul_A22() override {}
  void calcul_Ab1() override {}
  void calcul_Abb() override
  {
    if (Abb.existe()) std::copy(valeursAbb.begin(), valeursAbb.end(), Abb.donnees());
  }
  void calcul_Ab2() override {}
  void calcul_B1() override {}
  void calcul_B2() override {}
  void calcul_Bb() override {}

private:
  std::vector<double> valeursAbb;
};

}  // namespace

int main(int argc, char** argv)
{
  enregistreMultiModeleEssai();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    SousSolveurEssai::annonce = true;
    const bool maitre = contexte.donneRang() == contexte.donneMaitre();
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    const bool mixte = argc > 2 && std::string(argv[2]) == "mixte";
    const std::string nom = std::string("Data.") + (argc > 3 ? argv[3] : argc > 2 ? argv[2] : "local");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(nom));
    if (mixte) {
      std::vector<double> abb(4, 0.0);
      double* tableau = abb.data();
      bloc->lireTableauxCleFormatee(&tableau, 4, "Abb");
      int sansAbb = 0;
      bloc->lireCleFormatee(sansAbb, "SansAbb");
      EssaiMixte s(abb, sansAbb == 0);
      s.initialise_a_b_loc();
      s.calcul_a_loc();
      s.calcul_b_loc();
      if (maitre) std::printf("element calcule\n");
    } else {
      std::unique_ptr<SolveurLocal> s(SolveurLocal::creeSolveurLocal(bloc.get()));
      s->lireParametres(2, 3, bloc.get());
      if (maitre) std::printf("bs = %d\n", s->nbInconnuesLocales());
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
