// The mesh model's whole-mesh remeshing at 4 processes on about 200,000
// tetrahedra per process (the unit cube in slabs), with the improvement
// script, carrying 1 then 10 P1 fields. One line per figure; the processes'
// largest times, wall and processor, and the load.
//
// Yardsticks measured in the same runs: the in-house mesher alone (its entry
// timed inside the remeshing), against which the remeshing without the
// transfer is compared per element (goal: within 1.5x), and the transfer of
// one field, against which each further field is compared (goal: at most
// 0.2x, the location being done once for all fields).
//
// With "zone", the remeshing of a marked zone instead: the elements whose
// centre lies in the last tenth of the cube along x (about 10 % of every
// process's part, the slabs being cut along z), against the whole-part
// remeshing of the same mesh with the same script and fields (goal: at most
// 0.3x its time).
//
//   mpirun -np 4 build/bench/bench/bench_remaillage [n [sans-amelioration|zone]]
// 6 n^3 tetrahedra, default 51. With "sans-amelioration" the mesher gets the
// script "f\n" (the shortest run) instead of the improvement script, so that
// the transfer figures come at a lower cost on a loaded machine.
#include "Mesures.h"
#include "OutilsBench.h"

#include "donnees/ManagerDeFichier.h"
#include "maillage/remailleur/Remailleur.h"
#include "modeles/Modele.h"
#include "modeles/ModeleMaillage.h"
#include "champs/parallele/Champ_Par.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/TablePartitionnements.h"

#include <time.h>

#include <sstream>

using bench::charge;
using bench::horloge;

namespace {

double maximum(double x)
{
  double m = 0.0;
  MPI_Allreduce(&x, &m, 1, MPI_DOUBLE, MPI_MAX, PETSC_COMM_WORLD);
  return m;
}

long long total(long long x)
{
  long long s = 0;
  MPI_Allreduce(&x, &s, 1, MPI_LONG_LONG, MPI_SUM, PETSC_COMM_WORLD);
  return s;
}

// The mesher's own time inside a remeshing.
double murRemailleur = 0.0, processeurRemailleur = 0.0;
MaillageRemailleur* remailleurChronometre(const MaillageRemailleur* m, const char* script, int64_t marge, int reoriente,
                                          double** qualites)
{
  const double mur = horloge(CLOCK_MONOTONIC), processeur = horloge(CLOCK_PROCESS_CPUTIME_ID);
  MaillageRemailleur* r = remailleurNormal(m, script, marge, reoriente, qualites);
  murRemailleur = horloge(CLOCK_MONOTONIC) - mur;
  processeurRemailleur = horloge(CLOCK_PROCESS_CPUTIME_ID) - processeur;
  return r;
}

struct Mesure
{
  long long elements = 0, elementsApres = 0, marques = 0;
  double mur = 0.0, transfert = 0.0, processeur = 0.0;
  double murSeul = 0.0, processeurSeul = 0.0;
  double remaillageSansTransfert = 0.0; // wall, largest over the processes
};

enum class Operation { Entier, ZoneEntier, Zone };

// One remeshing of the cube in slabs with `nbChamps` P1 fields on it. For the
// zone comparison both runs carry the marking field and use the built
// script; Zone remeshes the marked elements only.
Mesure remailleAvec(int n, int nbChamps, const std::string& dossier, bool sansAmelioration,
                    Operation operation = Operation::Entier)
{
  const bool marquage = operation != Operation::Entier;
  const MaillageGenere g = generateur::boiteTetraedres(n, n, n, false);
  PartieEssai partie = partieDe(g, tranches(g.nbLignes() - g.nbFaces, bench::nbProcessus()), bench::rang());
  enregistrePartitionnement(new Partitionnement(partie.maillage.release(), 0, true), 1);

  std::ostringstream texte;
  texte << "{ Maillage= { Type= ModeleMaillage } { Partition_Externe= 1 }\n";
  if (marquage) texte << "  { Dependance= { Maillage= Maillage } { Champ= Zone } }\n";
  texte << "  { Data= { HAdaptation= { Transport= { Methode= Logarithmique } "
           "{ Brique= Boite } } }\n";
  if (marquage) texte << "          { HOAdaptation= { PermutationElements= Zone } }\n";
  if (sansAmelioration) texte << "          { Partitionnement= { Scripts= { RemaillageKWD= script } } }\n";
  texte << "} }\n"
           "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=";
  for (int i = 0; i < nbChamps; ++i)
    texte << " { Champ= { Type= P1_Scalaire_Par } { Nom= F" << i << " } { Data= ValeurItem 1 " << i << " } }\n";
  if (marquage) texte << " { Champ= { Type= P0_Scalaire_Par } { Nom= Zone } }\n";
  texte << " } }\n";
  const std::string fichier =
      dossier + "/remaillage_" + std::to_string(nbChamps) + "_" + std::to_string(static_cast<int>(operation)) + ".kwd";
  if (bench::rang() == 0) std::ofstream(fichier) << texte.str();
  MPI_Barrier(PETSC_COMM_WORLD);

  Mesure m;
  {
    ManagerDeFichier donnees(fichier);
    creeModeles(&donnees);
    miseEnRelationDesModeles();
    activationDesModeles();
    auto* modele = dynamic_cast<ModeleMaillage*>(trouveModele("Maillage"));
    KvPartitionnement::MaillageT& maillage = *modele->donnePartitionnementPropre()->donneMaillage();
    m.elements = total(maillage.nbElementsLocaux());
    if (marquage) {
      // The last tenth along x: centre x > 0.9 n.
      Champ_Par* zone = *trouveChamp("Zone");
      long long marques = 0;
      for (int e = 0; e < maillage.nbElementsLocaux(); ++e) {
        double centre[3] = {0.0, 0.0, 0.0};
        maillage.donnePosition(e, KvPartitionnement::ELEMENTS, centre);
        const bool marque = centre[0] > 0.9 * n;
        zone->donneValeurs(e)[0] = marque ? 1.0 : 0.0;
        marques += marque ? 1 : 0;
      }
      zone->miseAJourRecouvrement();
      m.marques = total(marques);
    }
    ModeleMaillage::EntreesRemailleur avant = ModeleMaillage::entreesRemailleur();
    ModeleMaillage::entreesRemailleur().normal = remailleurChronometre;
    ModeleMaillage::entreesRemailleur().fixeNiveauAffichage = [](int) { remailleurFixeNiveauAffichage(0); };
    double temps[2] = {0.0, 0.0};
    std::istringstream script("f\n");
    MPI_Barrier(PETSC_COMM_WORLD);
    const double processeur = horloge(CLOCK_PROCESS_CPUTIME_ID);
    if (operation == Operation::Zone)
      modele->remailleEtPermute(temps, script);
    else
      modele->remaille(temps, script);
    m.processeur = maximum(horloge(CLOCK_PROCESS_CPUTIME_ID) - processeur);
    ModeleMaillage::entreesRemailleur() = avant;
    m.mur = maximum(temps[0]);
    m.transfert = maximum(temps[1]);
    m.remaillageSansTransfert = maximum(temps[0] - temps[1]);
    m.murSeul = maximum(murRemailleur);
    m.processeurSeul = maximum(processeurRemailleur);
    m.elementsApres = total(modele->donnePartitionnementPropre()->donneMaillage()->nbElementsLocaux());
    detruitModeles();
  }
  // The table keeps its entries for the next run.
  Partitionnement* dernier = donnePartitionnement(1);
  oubliePartitionnement(dernier);
  delete dernier;
  return m;
}

void imprime(int nbChamps, const Mesure& m, bool sansAmelioration)
{
  if (bench::rang() != 0) return;
  std::printf("bench_remaillage%s %d champ(s) P1 : %lld tetraedres (-> %lld) sur %d processus, remaillage mur %.3f s "
              "(processeur %.3f s), dont transfert %.3f s ; remailleur seul mur %.3f s (processeur %.3f s), charge %.2f\n",
              sansAmelioration ? " (sans amelioration)" : "", nbChamps, m.elements, m.elementsApres, bench::nbProcessus(), m.mur, m.processeur, m.transfert, m.murSeul,
              m.processeurSeul, charge());
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 51;
  const bool sansAmelioration = argc > 2 && std::string(argv[2]) == "sans-amelioration";
  const bool zone = argc > 2 && std::string(argv[2]) == "zone";
  return bench::executeBench([n, sansAmelioration, zone] {
    if (n < 2 || n > 120) {
      if (bench::rang() == 0) std::fprintf(stderr, "Erreur : bench_remaillage [n de 2 a 120]\n");
      return 1;
    }
    std::string dossier;
    if (bench::rang() == 0) {
      std::string modele = (std::filesystem::temp_directory_path() / "bench_remaillage_XXXXXX").string();
      dossier = mkdtemp(modele.data());
    }
    int taille = static_cast<int>(dossier.size());
    MPI_Bcast(&taille, 1, MPI_INT, 0, PETSC_COMM_WORLD);
    dossier.resize(static_cast<std::size_t>(taille));
    MPI_Bcast(dossier.data(), taille, MPI_CHAR, 0, PETSC_COMM_WORLD);

    if (zone) {
      const Mesure entier = remailleAvec(n, 1, dossier, false, Operation::ZoneEntier);
      const Mesure partiel = remailleAvec(n, 1, dossier, false, Operation::Zone);
      if (bench::rang() == 0) {
        std::printf("bench_remaillage zone : %lld tetraedres sur %d processus, remaillage entier mur %.3f s (processeur "
                    "%.3f s, transfert %.3f s, -> %lld), charge %.2f\n",
                    entier.elements, bench::nbProcessus(), entier.mur, entier.processeur, entier.transfert,
                    entier.elementsApres, charge());
        std::printf("bench_remaillage zone : %lld elements marques (%.1f %%), remaillage de la zone mur %.3f s "
                    "(processeur %.3f s, transfert %.3f s, -> %lld), charge %.2f\n",
                    partiel.marques, 100.0 * static_cast<double>(partiel.marques) / static_cast<double>(partiel.elements),
                    partiel.mur, partiel.processeur, partiel.transfert, partiel.elementsApres, charge());
        std::printf("bench_remaillage zone / entier (mur) : %.3f (objectif <= 0.3)\n", partiel.mur / entier.mur);
        std::filesystem::remove_all(dossier);
      }
      return 0;
    }
    const Mesure un = remailleAvec(n, 1, dossier, sansAmelioration);
    imprime(1, un, sansAmelioration);
    const Mesure dix = remailleAvec(n, 10, dossier, sansAmelioration);
    imprime(10, dix, sansAmelioration);
    if (bench::rang() == 0) {
      // The remeshing without the transfer against the mesher alone, per
      // element of the input (the same input both ways).
      std::printf("bench_remaillage remaillage sans transfert / remailleur seul (mur, par element) : %.2f et %.2f "
                  "(objectif <= 1.5)\n",
                  un.remaillageSansTransfert / un.murSeul, dix.remaillageSansTransfert / dix.murSeul);
      // Each field after the first against the whole transfer of one field.
      std::printf("bench_remaillage champ supplementaire / transfert d'un champ : %.3f (objectif <= 0.2 ; "
                  "transferts %.3f s et %.3f s)\n",
                  (dix.transfert - un.transfert) / 9.0 / un.transfert, un.transfert, dix.transfert);
      std::filesystem::remove_all(dossier);
    }
    return 0;
  });
}
