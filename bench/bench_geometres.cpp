// Geometres over the own nodes of the n^3 unit cube ((n + 1)^3 nodes, about
// 10^6 for the default n = 99), each fill written into a P1 field as the
// boundary conditions on geometres ask for it:
//
// 1. a ball of radius 0.3 in a frame at (0.5, 0.5, 0.5) turned about z:
//    its membership fill (remplitIndicatrice, with a tolerance field) and
//    its distance fill (remplitDistance), against the shape's own loop over
//    the same nodes (the frame's versLocal, then the shape's estDedans or
//    distanceSignee, written into the same field). Goal: the geometre
//    within 1.5 times the shape's own loop.
// 2. the union of two such balls (GeometreConteneur), the same two fills.
//    Goal: at most 2.5 times one member's fill.
//
// Nodes per second per process (median of the runs, slowest process; wall
// and processor time of the main thread) and the ratios of both, one line
// each. The machine is shared: the processor-time ratios are the steadier.
//
//   mpirun -np P bench_geometres [N [runs]]

#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/GeometreAnalytique.h"
#include "geometrie/GeometreConteneur.h"
#include "modeles/RepereDefaut.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace bench;

namespace {

struct Temps
{
  double mur = 0, cpu = 0;
};

// The median wall and processor times of `runs` calls of each loop, each
// the slowest process's. The loops take turns within a run, so that a change
// of the machine's load falls on all of them alike.
std::vector<Temps> mesure(int runs, const std::vector<std::function<void()>>& boucles)
{
  std::vector<std::vector<double>> mur(boucles.size()), cpu(boucles.size());
  for (int k = 0; k < runs; ++k)
    for (std::size_t b = 0; b < boucles.size(); ++b) {
      MPI_Barrier(essai::communicateur());
      const double w0 = MPI_Wtime(), c0 = tempsProcesseur();
      boucles[b]();
      const double c1 = tempsProcesseur(), w1 = MPI_Wtime();
      mur[b].push_back(reduit(w1 - w0, MPI_MAX));
      cpu[b].push_back(reduit(c1 - c0, MPI_MAX));
    }
  std::vector<Temps> t;
  for (std::size_t b = 0; b < boucles.size(); ++b) t.push_back({mediane(mur[b]), mediane(cpu[b])});
  return t;
}

void rapporte(const std::string& nom, const Temps& t, double noeuds)
{
  ligne((nom + "_noeuds_par_s_par_processus").c_str(), noeuds / t.mur, "noeuds/s");
  ligne((nom + "_noeuds_par_s_cpu").c_str(), noeuds / t.cpu, "noeuds/s");
}

} // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 99;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  return executeBench([&] {
    if (!tailleEtEssaisValides(n, runs)) return 1;
    const double debut = MPI_Wtime();
    std::string dossier;
    double ecriture = 0.0;
    const std::string chemin = fichierMaillage(n, "", "bench_geometres", dossier, ecriture);
    TempsDistribution t;
    long long nbTetraedres = 0;
    std::unique_ptr<Partitionnement> p = distribue(chemin, t, nbTetraedres);
    MaillageT* maillage = p->donneMaillage();
    std::unique_ptr<Champ_Par> sortie(creeChamp_ParVide(p.get(), "P1_Scalaire_Par", "Sortie", 1, 0));
    std::unique_ptr<Champ_Par> tolerance(creeChamp_ParVide(p.get(), "P1_Scalaire_Par", "Tolerance", 1, 0));
    tolerance->initialise(1e-9);
    const int premier = maillage->donnePremierIndice(), nbNoeuds = maillage->donneNbNoeuds();
    const double noeuds = nbNoeuds;
    ligne("noeuds", reduit(noeuds, MPI_SUM), "");
    ligne("processus", nbProcessus(), "");
    ligne("objectif_geometre_sur_forme_max", 1.5, "");
    ligne("objectif_conteneur_sur_membre_max", 2.5, "");

    // The ball, read by the shape factory from a file in a folder of each
    // process's own.
    const std::string fichier = dossierTemporaire("bench_geometres_forme") + "/boule.kwd";
    std::ofstream(fichier) << "{ Boule= { Type= Boule } { Dimension= 3 } { Data= { Rayon= 0.3 } } }\n";
    ManagerDeFichier donnees(fichier);
    const auto boule = [&] {
      std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("Boule")));
      return std::unique_ptr<FormeNewDefaut>(FormeNewDefaut::creeForme(bloc.get()));
    };
    // Frames at (0.5, 0.5, 0.5) and (0.3, 0.6, 0.5), turned by 0.3 about z.
    const double c = std::cos(0.3), s = std::sin(0.3);
    const double axes[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    const double o1[3] = {0.5, 0.5, 0.5}, o2[3] = {0.3, 0.6, 0.5};
    std::unique_ptr<RepereDefaut> r1(RepereDefaut::creeRepereOrigineAxes(3, o1, axes));
    std::unique_ptr<RepereDefaut> r2(RepereDefaut::creeRepereOrigineAxes(3, o2, axes));
    GeometreAnalytique b1("B1", 3, boule()), b2("B2", 3, boule());
    b1.setRepere(r1.get());
    b2.setRepere(r2.get());
    Geometre* membres[2] = {&b1, &b2};
    GeometreConteneur u;
    u.geometres = {&membres[0], &membres[1]};

    // The shape's own loop: the frame, then the shape, into the same field.
    FormeNewDefaut& forme = *b1.donneForme();
    const auto propreIndicatrice = [&] {
      double local[3];
      for (int i = premier; i < premier + nbNoeuds; ++i) {
        r1->versLocal(maillage->donneCoordonneesNoeud(i), local);
        *sortie->getAdresseValeur(i, 0) = forme.estDedans(local, *tolerance->getAdresseValeur(i, 0)) ? 1.0 : 0.0;
      }
    };
    const auto propreDistance = [&] {
      double local[3];
      for (int i = premier; i < premier + nbNoeuds; ++i) {
        r1->versLocal(maillage->donneCoordonneesNoeud(i), local);
        *sortie->getAdresseValeur(i, 0) = forme.distanceSignee(local);
      }
    };
    const std::vector<Temps> temps = mesure(runs, {propreIndicatrice, propreDistance,
                                               [&] { b1.remplitIndicatrice(maillage, sortie.get(), tolerance.get()); },
                                               [&] { b1.remplitDistance(maillage, sortie.get()); },
                                               [&] { u.remplitIndicatrice(maillage, sortie.get(), tolerance.get()); },
                                               [&] { u.remplitDistance(maillage, sortie.get()); }});
    const Temps &formeI = temps[0], &formeD = temps[1], &bouleI = temps[2], &bouleD = temps[3];
    const Temps &unionI = temps[4], &unionD = temps[5];
    // What the fills find: the nodes inside one ball and inside the union.
    b1.remplitIndicatrice(maillage, sortie.get(), tolerance.get());
    double dedans = 0;
    for (int i = premier; i < premier + nbNoeuds; ++i) dedans += sortie->getValeur(i, 0);
    u.remplitIndicatrice(maillage, sortie.get(), tolerance.get());
    double dedansUnion = 0;
    for (int i = premier; i < premier + nbNoeuds; ++i) dedansUnion += sortie->getValeur(i, 0);

    rapporte("forme_indicatrice", formeI, noeuds);
    rapporte("boule_indicatrice", bouleI, noeuds);
    rapporte("forme_distance", formeD, noeuds);
    rapporte("boule_distance", bouleD, noeuds);
    rapporte("union_indicatrice", unionI, noeuds);
    rapporte("union_distance", unionD, noeuds);
    ligne("boule_sur_forme_indicatrice", bouleI.mur / formeI.mur, "");
    ligne("boule_sur_forme_distance", bouleD.mur / formeD.mur, "");
    ligne("union_sur_boule_indicatrice", unionI.mur / bouleI.mur, "");
    ligne("union_sur_boule_distance", unionD.mur / bouleD.mur, "");
    ligne("boule_sur_forme_indicatrice_cpu", bouleI.cpu / formeI.cpu, "");
    ligne("boule_sur_forme_distance_cpu", bouleD.cpu / formeD.cpu, "");
    ligne("union_sur_boule_indicatrice_cpu", unionI.cpu / bouleI.cpu, "");
    ligne("union_sur_boule_distance_cpu", unionD.cpu / bouleD.cpu, "");
    ligne("noeuds_dans_la_boule", reduit(dedans, MPI_SUM), "");
    ligne("noeuds_dans_l_union", reduit(dedansUnion, MPI_SUM), "");
    std::filesystem::remove_all(std::filesystem::path(fichier).parent_path());
    termineMesure(debut, dossier);
    return 0;
  });
}
