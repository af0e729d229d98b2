// Paths that end the job: an element system forwarded to a system that holds
// no assembler, and an assembler slot that ends the process. The argument
// names the path.

#include "SystemeEssai.h"

#include "resolution/AssembleurLocal.h"

#include <petscsys.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

char nomLibrairie[] = "SLEssai";
char nomAbsent[] = "ALEssaiAbsent";
using LibrairieSansAssembleur = essai::Librairie<nomLibrairie, 3, nomAbsent>;

class AssembleurMinimal : public NuvSystemeLineaire::AssembleurLocal {
public:
  int associe(NuvSystemeLineaire::SystemeLineaire&) override { return 0; }
  int ajoute_a_loc_bloc(int, int*, int*, double*) override { return 0; }
  int ajoute_b_loc(int, int*, double*) override { return 0; }
};

} // namespace

int main(int argc, char** argv)
{
  modeVerbeux = false;
  new LibrairieSansAssembleur(exemplaire);
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 2;
  const char* chemin = argc > 1 ? argv[1] : "";
  int noeuds[2] = {0, 1};
  double valeurs[4] = {1, 2, 3, 4};
  std::unique_ptr<NuvSystemeLineaire::SystemeLineaire> systeme(
      NuvSystemeLineaire::SystemeLineaire::creeSystemeLineaire("SLEssai"));
  if (!systeme) return 2;
  if (std::strcmp(chemin, "matrice") == 0) {
    systeme->ajoute_a_loc(2, noeuds, 2, noeuds, valeurs);
  } else if (std::strcmp(chemin, "vecteur") == 0) {
    systeme->ajoute_b_loc(2, noeuds, valeurs);
  } else if (std::strcmp(chemin, "valeur-second-membre") == 0) {
    AssembleurMinimal assembleur;
    assembleur.set_second_membre_value(1.0, 2, noeuds);
  }
  std::printf("Fin normale\n");
  PetscFinalize();
  return 0;
}
