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
//   mpirun -np 4 build/bench/bench/bench_remaillage [n [sans-amelioration]]
// 6 n^3 tetrahedra, default 51. With "sans-amelioration" the mesher gets the
// script "f\n" (the shortest run) instead of the improvement script, so that
// the transfer figures come at a lower cost on a loaded machine.
#include "Mesures.h"
#include "OutilsBench.h"

#include "donnees/ManagerDeFichier.h"
#include "maillage/remailleur/Remailleur.h"
#include "modeles/Modele.h"
#include "modeles/ModeleMaillage.h"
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
  long long elements = 0, elementsApres = 0;
  double mur = 0.0, transfert = 0.0, processeur = 0.0;
  double murSeul = 0.0, processeurSeul = 0.0;
  double remaillageSansTransfert = 0.0; // wall, largest over the processes
};

// One remeshing of the cube in slabs with `nbChamps` P1 fields on it.
Mesure remailleAvec(int n, int nbChamps, const std::string& dossier, bool sansAmelioration)
{
  const MaillageGenere g = generateur::boiteTetraedres(n, n, n, false);
  PartieEssai partie = partieDe(g, tranches(g.nbLignes() - g.nbFaces, bench::nbProcessus()), bench::rang());
  enregistrePartitionnement(new Partitionnement(partie.maillage.release(), 0, true), 1);

  std::ostringstream texte;
  texte << "{ Maillage= { Type= ModeleMaillage } { Partition_Externe= 1 }\n"
           "  { Data= { HAdaptation= { Transport= { Methode= Logarithmique } "
           "{ Brique= Boite } } } }\n";
  if (sansAmelioration) texte << "          { Partitionnement= { Scripts= { RemaillageKWD= script } } }\n";
  texte << "} }\n"
           "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=";
  for (int i = 0; i < nbChamps; ++i)
    texte << " { Champ= { Type= P1_Scalaire_Par } { Nom= F" << i << " } { Data= ValeurItem 1 " << i << " } }\n";
  texte << " } }\n";
  const std::string fichier = dossier + "/remaillage_" + std::to_string(nbChamps) + ".kwd";
  if (bench::rang() == 0) std::ofstream(fichier) << texte.str();
  MPI_Barrier(PETSC_COMM_WORLD);

  Mesure m;
  {
    ManagerDeFichier donnees(fichier);
    creeModeles(&donnees);
    miseEnRelationDesModeles();
    activationDesModeles();
    auto* modele = dynamic_cast<ModeleMaillage*>(trouveModele("Maillage"));
    m.elements = total(modele->donnePartitionnementPropre()->donneMaillage()->nbElementsLocaux());
    ModeleMaillage::EntreesRemailleur avant = ModeleMaillage::entreesRemailleur();
    ModeleMaillage::entreesRemailleur().normal = remailleurChronometre;
    ModeleMaillage::entreesRemailleur().fixeNiveauAffichage = [](int) { remailleurFixeNiveauAffichage(0); };
    double temps[2] = {0.0, 0.0};
    std::istringstream script("f\n");
    MPI_Barrier(PETSC_COMM_WORLD);
    const double processeur = horloge(CLOCK_PROCESS_CPUTIME_ID);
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
  return bench::executeBench([n, sansAmelioration] {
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
