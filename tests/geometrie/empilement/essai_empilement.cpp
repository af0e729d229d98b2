// Packs the disks (or spheres) of a data file's block Data.Empilement on
// every process:
//   essai_empilement <data file>
// with the generators' keys: Dimension (2 or 3), Algo ("DropRoll" or front
// filling), Optimisation ("MovEnl", "DropRoll" or none), NbSitesMax,
// Dimensions, DistributionVol or DistributionRay, and optionally
// DistributionDistSec (security law), Densite (density scaling), Graine (the
// master seeds its generator) and Exhaustive (1: searches scan every disk).
// Every process starts from the master's generator state. The master prints
// the count, the density, the smallest gap between two disks, the number of
// centres outside the box, the next draw of the generator, and whether every
// process got the same packing bit for bit.
#include <petscsys.h>

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/empilement/EmpilementSpheres.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Hashes the packing's exact bits: the sphere count, then the centres, radii and security
// distances. Packings that differ only by a last-digit rounding, or by 0.0 against -0.0, get
// different prints, which is what a bit-for-bit comparison between processes needs.
std::uint64_t empreinte(const EmpilementSpheres& e)
{
  std::uint64_t h = 1469598103934665603ULL;
  // Each byte is mixed in by xor, then a multiplication that wraps modulo 2^64, so the result
  // depends on the order of the bytes as well as their values.
  const auto ajoute = [&](const void* p, std::size_t n) {
    const auto* o = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ o[i]) * 1099511628211ULL;
  };
  // Only the slots of placed spheres are hashed; whatever the arrays hold past nbSpheres has no
  // say in the comparison.
  const auto n = static_cast<std::size_t>(e.nbSpheres);
  ajoute(&e.nbSpheres, sizeof e.nbSpheres);
  ajoute(e.centres.data(), n * e.dimension * sizeof(double));
  ajoute(e.rayons.data(), n * sizeof(double));
  ajoute(e.distancesSecurite.data(), n * sizeof(double));
  return h;
}

} // namespace

int main(int argc, char** argv)
{
  // Set before the registration, because prototype constructors may print their type name when
  // this flag is on.
  modeVerbeux = false;
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  {
    // The inner block destroys the context, the data blocks and the packing before PetscFinalize
    // shuts MPI down.
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeuxDonnees = 0;
    if (argc < 2) {
      std::fprintf(stderr, "usage: essai_empilement <donnees>\n");
      return 2;
    }
    const bool maitre = contexte.donneRang() == contexte.donneMaitre();
    const MPI_Comm comm = contexte.donneCommunicateur();
    ManagerDeFichier donnees(argv[1]);
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Data.Empilement")));
    if (!bloc) ErreurFatalePartagee(maitre, "Erreur : essai_empilement : pas de bloc Data.Empilement\n");
    // The initial values stand for absent keys: the dimension falls back to 2, while -1 lets the
    // test below catch a missing NbSitesMax.
    int dimension = 2, nbSitesMax = -1, exhaustive = 0;
    bloc->lireCleFormatee(dimension, "Dimension");
    bloc->lireCleFormatee(nbSitesMax, "NbSitesMax");
    bloc->lireCleFormatee(exhaustive, "Exhaustive");
    if (dimension != 2 && dimension != 3)
      ErreurFatalePartagee(maitre, "Erreur : essai_empilement : Dimension %d n'est ni 2 ni 3\n", dimension);
    if (nbSitesMax < 0) ErreurFatalePartagee(maitre, "Erreur : essai_empilement : NbSitesMax manque ou est negatif\n");
    std::string algo, optim;
    bloc->lireCleFormatee(algo, "Algo");
    bloc->lireCleFormatee(optim, "Optimisation");
    // Any text other than "DropRoll", an absent key included, selects front filling; likewise an
    // unknown Optimisation gives 0, none.
    const int algorithme = algo == "DropRoll" ? 2 : 1;
    const int optimisation = optim == "MovEnl" ? 1 : optim == "DropRoll" ? 2 : 0;
    std::vector<double> longueurs(static_cast<std::size_t>(dimension), -1.0);
    double* tableau = longueurs.data();
    bloc->lireTableauxCleFormatee(&tableau, dimension, "Dimensions");
    // DistributionVol wins when both size laws are present, and loiEnRayon is then 0.
    const bool enVolume = bloc->existeCle("DistributionVol");
    std::unique_ptr<ManagerDeFichier> taille(bloc->creeManagerCle(std::string(enVolume ? "DistributionVol" : "DistributionRay")));
    std::unique_ptr<ManagerDeFichier> securite(bloc->creeManagerCle(std::string("DistributionDistSec")));
    const int loiEnRayon = enVolume ? 0 : 1;

    if (bloc->existeCle("Graine")) {
      unsigned graine = 1;
      bloc->lireCleFormatee(graine, "Graine");
      graineAleatoire(graine);
    }
    // The master's state replaces every other process's, so a Graine read elsewhere has no lasting
    // effect. This must come before the packing is built and filled, or the processes would draw
    // different spheres.
    std::uint32_t etat = etatAleatoire();
    MPI_Bcast(&etat, 1, MPI_UINT32_T, contexte.donneMaitre(), comm);
    graineAleatoire(etat);

    std::unique_ptr<EmpilementSpheres> empilement;
    // A security law takes precedence: with DistributionDistSec present, Densite is not read.
    if (securite) {
      empilement = std::make_unique<EmpilementSpheres>(algorithme, dimension, nbSitesMax, longueurs.data(), taille.get(),
                                                       securite.get(), loiEnRayon, optimisation);
    } else if (bloc->existeCle("Densite")) {
      double densite = 0.0;
      bloc->lireCleFormatee(densite, "Densite");
      empilement = std::make_unique<EmpilementSpheres>(algorithme, dimension, nbSitesMax, longueurs.data(), taille.get(),
                                                       loiEnRayon, optimisation, densite);
    } else {
      empilement = std::make_unique<EmpilementSpheres>(algorithme, dimension, nbSitesMax, longueurs.data(), taille.get(),
                                                       loiEnRayon, optimisation);
    }
    // Set before remplir(), whose searches it governs; values other than 1 leave the exhaustive
    // scan off.
    empilement->rechercheExhaustive = exhaustive == 1;
    empilement->remplir();

    const EmpilementSpheres& e = *empilement;
    const int n = e.nbSpheres;
    // ecart keeps DBL_MAX when there are fewer than two spheres, hence the n > 1 tests when
    // printing.
    double volume = 0.0, boite = 1.0, ecart = DBL_MAX;
    int dehors = 0, traversantes = 0;
    for (int k = 0; k < dimension; ++k) boite *= longueurs[static_cast<std::size_t>(k)];
    for (int i = 0; i < n; ++i) {
      volume += e.volumeSphere(e.rayons[static_cast<std::size_t>(i)]);
      bool traverse = false;
      for (int k = 0; k < dimension; ++k) {
        const double c = e.centres[static_cast<std::size_t>(i) * dimension + k];
        const double r = e.rayons[static_cast<std::size_t>(i)];
        // Written as a negated range test so that a NaN coordinate, for which both comparisons are
        // false, counts as outside.
        if (!(c >= 0.0 && c <= longueurs[static_cast<std::size_t>(k)])) ++dehors;
        // The sides and the floor; nothing bounds the top of a settling.
        if (c - r < -e.tolerance || (k < dimension - 1 && c + r > longueurs[static_cast<std::size_t>(k)] + e.tolerance))
          traverse = true;
      }
      // Counted once per sphere, even one that crosses several walls.
      if (traverse) ++traversantes;
      // Visits each pair once. Centres 0.25 apart with radii 0.1 and 0.1 leave a gap of 0.05; a
      // negative gap is an overlap.
      for (int j = i + 1; j < n; ++j)
        ecart = std::fmin(ecart, e.distanceCentres(e.centres.data(), i, j) - e.rayons[static_cast<std::size_t>(i)] -
                                     e.rayons[static_cast<std::size_t>(j)]);
    }
    // Drawn after the filling, so its value shows whether two runs consumed the generator alike.
    const int suivant = tirageAleatoire();
    // Every process's fingerprint against the master's.
    std::uint64_t mien = empreinte(e), reference = mien;
    // The broadcast overwrites reference except on the master, which therefore contributes 0 to
    // the sum.
    MPI_Bcast(&reference, 1, MPI_UINT64_T, contexte.donneMaitre(), comm);
    int differents = mien != reference ? 1 : 0, total = 0;
    // A collective call: every process must reach it, so it stays outside the master's branch.
    MPI_Allreduce(&differents, &total, 1, MPI_INT, MPI_SUM, comm);
    if (maitre) {
      std::printf("spheres %d\n", n);
      std::printf("densite %.6f\n", volume / boite);
      if (n > 1) std::printf("ecart minimal %.9g\n", ecart);
      std::printf("ecart sous -tolerance %d\n", n > 1 && ecart < -e.tolerance ? 1 : 0);
      std::printf("centres hors boite %d\n", dehors);
      std::printf("spheres traversant une paroi %d\n", traversantes);
      std::printf("tirage suivant %d\n", suivant);
      std::printf("processus differents %d\n", total);
    }
    // The global points to a local object, so it is cleared before that object is destroyed.
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
