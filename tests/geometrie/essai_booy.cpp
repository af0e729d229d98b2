// Asks one point of a twin-screw shape or zone, from the start-up
// registrations:
//   essai_booy <data file> forme <block> [rang K] x [y [z]]
//       the shape of Data.<block>: prints "distance <value>" on the master;
//   essai_booy <data file> zone <block> x y z
//       the ZoneBooy read from Data.<block> at time 0: prints "contient
//       <0|1>" and "distance <value>" on the master.
// With "rang K" only process K asks the point (the others wait at a
// barrier). Every process that gets to the end prints "termine".
#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/zones/Zone.h"
#include "parallele/ContexteParallele.h"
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
    if (argc < 5) {
      std::fprintf(stderr, "usage: essai_booy <donnees> forme|zone <bloc> [rang K] x [y [z]]\n");
      return 2;
    }
    const bool maitre = contexte.donneRang() == contexte.donneMaitre();
    const std::string quoi = argv[2];
    int premier = 4, rang = -1;
    if (std::string(argv[4]) == "rang" && argc > 6) {
      rang = std::atoi(argv[5]);
      premier = 6;
    }
    std::vector<double> x;
    for (int i = premier; i < argc; ++i) x.push_back(std::strtod(argv[i], nullptr));
    ManagerDeFichier donnees(argv[1]);
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.") + argv[3]));
    const bool demande = rang < 0 || rang == contexte.donneRang();
    if (quoi == "zone") {
      std::unique_ptr<Zone> zone(Zone::creeZone("ZoneBooy"));
      zone->setTemps(0.0);
      zone->Lire_MDF(bloc.get());
      const bool dedans = zone->Contiens_tu(x.data(), static_cast<unsigned>(x.size()));
      const double distance = zone->Distance(x.data(), static_cast<unsigned>(x.size()));
      if (maitre) std::printf("contient %d\ndistance %.17g\n", dedans ? 1 : 0, distance);
    } else {
      std::unique_ptr<FormeNewDefaut> forme(FormeNewDefaut::creeForme(bloc.get()));
      if (demande) {
        const double distance = forme->distanceSignee(x.data());
        if (maitre) std::printf("distance %.17g\n", distance);
      }
      if (rang >= 0) MPI_Barrier(contexte.donneCommunicateur());
    }
    std::printf("termine\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
