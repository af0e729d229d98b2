// Paths of the distributed PETSc system that end the job, on the partitioned
// fixture meshes. The argument names the path; a path that does not end the
// job prints "Fin normale".

#include <petscsys.h>

#include "SystemeParEssai.h"

#include "resolution/AssembleurLocalPetsc.h"
#include "resolution/NumerotationPar.h"
#include "resolution/SLNuvPetscPar.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace NuvSystemeLineaire;

// Runs one path on every process, then prints the closing line on rank 0 if the path returned. An
// absent or unknown argument matches no branch and so also ends normally. The meshes, the system
// and the context live in an inner block so that they are destroyed before PetscFinalize.
int main(int argc, char** argv)
{
  modeVerbeux = false;
  enregistreAssembleursPetsc();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 2;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    // Points at a local object, hence the reset to null before the block ends.
    contexteParallele = &contexte;
    const std::string chemin = argc > 1 ? argv[1] : "";
    const CasMaillage cas = essai::casSystemePar()[0];
    essai::PartieSysteme s = essai::prepareSysteme(cas);
    essai::MaillageEntier entier = essai::maillageEntier(s);
    const bool racine = rangEssai() == 0;
    // Every process builds the whole mesh, but only rank 0 hands it over; the others pass null.
    Maillage* M = racine ? entier.M.get() : nullptr;
    KvPartitionnement::MaillageT* P = racine ? entier.P.get() : nullptr;
    SLNuvPetscPar systeme;
    if (chemin == "elements-deux-maillages") {
      systeme.initialiseMultiMaillages(1, {&s.T(), &s.T()}, 1);
    } else if (chemin == "elements-un-maillage") {
      systeme.initialiseMultiMaillages(1, {&s.T()}, 1);
      // Every process owns the block rows of its own elements, as the
      // fixture's partition gives them.
      const int* parProcessus = systeme.donneNumerotation()->nbParProcessus.get();
      // Collects every mismatch instead of stopping at the first. With offsets 0, 5, 10, process 1
      // is expected to own 10 - 5 = 5 blocks.
      std::string ecarts;
      for (int q = 0; q < nbProcsEssai(); ++q) {
        const int attendu = s.offsetsElements[q + 1] - s.offsetsElements[q];
        if (parProcessus[q] != attendu)
          ecarts += " processus " + std::to_string(q) + " : " + std::to_string(parProcessus[q]) + " au lieu de " +
                    std::to_string(attendu);
      }
      if (racine) std::printf("blocs d'elements par processus :%s\n", ecarts.empty() ? " conformes" : ecarts.c_str());
    } else if (chemin == "entite") {
      // Entity 2 is neither nodes (0) nor elements (1).
      systeme.init_systeme(1, &s.T(), 2, 0, nullptr, nullptr, nullptr);
    } else if (chemin == "periode") {
      // Differs from the set-up of flux-capacite only in the sixth argument, 0 instead of 4.
      systeme.initialiseMaitre(1, M, P, &s.T(), 0, 0, nullptr, nullptr);
    } else if (chemin == "maitre-elements") {
      systeme.initialiseMaitre(1, M, P, &s.T(), 1, 4, nullptr, nullptr);
      systeme.allocate_systeme(0);
      // Sized for the whole mesh on every process: one unknown per element, plus one entry.
      std::vector<double> x(static_cast<std::size_t>(s.NE) + 1, 0.0);
      systeme.Resoudre(x.data());
    } else if (chemin == "mapping-noeuds") {
      // Shares the rank, dimension and vertex count of the real part but is given no nodes or
      // elements, so the second mesh brings nothing to number.
      KvPartitionnement::MaillageT vide(rangEssai(), s.T().donneDimension(), s.T().donneNbSommets());
      systeme.initialiseMultiMaillages(1, {&s.T(), &vide}, 0);
    } else if (chemin == "vitesse-quatre-noeuds") {
      systeme.init_systeme(4, &s.T(), 0, 0, nullptr, nullptr, nullptr);
      systeme.allocate_systeme(0);
      std::unique_ptr<AssembleurLocal> a(creeAssembleurLocal("ALPetscParV"));
      a->associe(systeme);
      int noeuds[4] = {0, 1, 2, 3};
      // Four nodes by four nodes make 16 blocks, each of 4 x 4 values for 4 unknowns, hence 256
      // values.
      std::vector<double> valeurs(16 * 16, 1.0);
      a->ajoute_a_loc_bloc(4, noeuds, noeuds, valeurs.data());
    } else if (chemin == "flux-capacite") {
      systeme.initialiseMaitre(1, M, P, &s.T(), 0, 4, nullptr, nullptr);
      systeme.allocate_systeme(0);
      std::unique_ptr<AssembleurLocal> a(creeAssembleurLocal("ALPetscParME"));
      a->associe(systeme);
      // The stream opens with 3, one more than the two entries of noeuds and the capacity of 2
      // passed below.
      std::istringstream flux("3 0 1 2 3 0 0 0 1 2 3 4 5 6 7 8 9");
      int n = 0, noeuds[2] = {};
      int* liste = noeuds;
      a->ajoute_a_loc_flux(n, liste, 2, flux);
    }
    if (rangEssai() == 0) std::printf("Fin normale\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
