// The cell transfer on element cell files or centroids it must refuse, one
// scenario per run (first argument), on one process; each must end the job
// with its message and status 1. A run that gets past the refusal says so,
// which fails the test.
//
//   cellule_absente  a file of A's cells lacks one of them
//   taille           a file whose size is not a whole number of records
//   centre_haut      an element's centroid x beyond the 32-bit file names
//   centre_bas       an element's centroid y below them
#include <petscsys.h>

#include "TransfertEssai.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace essai;

int main(int argc, char** argv)
{
  modeVerbeux = false;
  if (PetscInitializeNoArguments() != 0) return 1;
  ContexteParallele contexte(0, PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  const std::string scenario = argc > 1 ? argv[1] : "";
  {
    MaillageGenere g = paireElements();
    if (scenario == "centre_haut") g.coordonnees[2 * 2] = 6443.0; // A's third vertex: centroid x ~ 2148
    if (scenario == "centre_bas") g.coordonnees[2 * 2 + 1] = -6443.0;
    Transfert t(g, procsPaire(contexte.donneNbProcesseurs()), false, 0.05, {0.0, 0.0, 1.0, 1.0}, {0, 1});
    t.capture = false;
    const char* fichier = "CalcFolder/433333_333333.bin";
    t.etat(0, 0, -1.0);
    t.transfere();
    if (scenario == "cellule_absente" || scenario == "taille") {
      std::ifstream f(fichier, std::ios::binary);
      std::vector<char> o{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
      f.close();
      if (scenario == "cellule_absente")
        o.erase(o.begin(), o.begin() + 12);
      else
        o.insert(o.end(), 5, '\0');
      std::ofstream(fichier, std::ios::binary).write(o.data(), static_cast<std::streamsize>(o.size()));
      t.etat(0, 0, 2.0);
      t.transfere();
    }
  }
  std::printf("termine sans erreur\n");
  PetscFinalize();
  return 0;
}
