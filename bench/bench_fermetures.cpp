// The orientation closures through the sweep driver, over the P1 fields of
// the n^3 unit cube ((n + 1)^3 nodes, about 10^6 for the default n = 99): a
// full orientation tensor that varies from node to node, closed into its 81
// components by the linear, quadratic, hybrid and orthotropic closures,
// against the yardstick of the same run, ISSomme over one field (the
// driver's least work per entry).
//
// Prints, per closure, entries per second per process (best of the runs,
// wall and processor time of the main thread; goal 10^6 for the linear,
// quadratic and hybrid ones), the orthotropic closure's time over the
// hybrid one's (goal: 20 at most), and the heap allocations per entry inside
// the sweep (goal: 0).
//
//   mpirun -np P bench_fermetures [N [runs]]

#include "BalayageItems.h"
#include "CompteAllocations.h"
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/SolveurParticulaire.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace bench;

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 99;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  return executeBench([&] {
    if (!tailleEtEssaisValides(n, runs)) return 1;
    const double debut = MPI_Wtime();
    std::string dossier;
    double ecriture = 0.0;
    const std::string chemin = fichierMaillage(n, "", "bench_fermetures", dossier, ecriture);
    TempsDistribution t;
    long long nbTetraedres = 0;
    std::unique_ptr<Partitionnement> p = distribue(chemin, t, nbTetraedres);

    std::unique_ptr<Champ_Par> a(creeChamp_ParVide(p.get(), "P1_Tenseur_Par", "A", 9, 0));
    std::unique_ptr<Champ_Par> A4(creeChamp_ParVide(p.get(), "P1_Vecteur_Par", "A4", 81, 0));
    std::unique_ptr<Champ_Par> somme(creeChamp_ParVide(p.get(), "P0C_Scalaire_Par", "Somme", 1, 0));
    std::unique_ptr<Champ_Par> trace(creeChamp_ParVide(p.get(), "P1_Scalaire_Par", "Trace", 1, 0));
    const int premier = a->getIndiceDebut(), fin = a->getIndiceFin();
    const double entrees = fin - premier;
    ligne("entrees", reduit(entrees, MPI_SUM), "");
    ligne("processus", nbProcessus(), "");
    ligne("objectif_entrees_par_s_min", 1e6, "entrees/s");
    ligne("objectif_orthotrope_sur_hybride_max", 20, "");
    // A rotated diag(l1, l2, l3) of unit trace whose principal values and
    // axes change from node to node.
    for (int k = premier; k < fin; ++k) {
      const double s = 0.5 + 0.5 * std::sin(0.001 * k), c = std::cos(0.0007 * k), d = std::sin(0.0007 * k);
      const double l1 = 0.4 + 0.5 * s, l2 = 0.6 * (1 - l1), l3 = 1 - l1 - l2;
      // Rotation about z by the angle (c, d).
      double* v = a->getAdresseValeur(k, 0);
      v[0] = c * c * l1 + d * d * l2;
      v[1] = v[3] = c * d * (l1 - l2);
      v[4] = d * d * l1 + c * c * l2;
      v[2] = v[5] = v[6] = v[7] = 0.0;
      v[8] = l3;
      *trace->getAdresseValeur(k, 0) = l1 + l2 + l3;
    }

    std::unique_ptr<nuv::ItemSolveur> sommeItem(nuv::ItemSolveur::creeItemSolveurParNom("ISSomme"));
    const Mesure mesureSomme = balaie(*sommeItem, {trace.get()}, {somme.get()}, fin - premier, runs, premier);
    ligne("issomme_entrees_par_s_par_processus", entrees / mesureSomme.mur, "entrees/s");

    Mesure hybride;
    for (const char* nom : {"ISFermetureLineaire", "ISFermetureQuadratique", "ISFermetureHybride", "ISFermetureOrthotrope"}) {
      std::unique_ptr<nuv::ItemSolveur> it(nuv::ItemSolveur::creeItemSolveurParNom(nom));
      if (!it) arrete(std::string("item ") + nom + " absent");
      const Mesure m = balaie(*it, {a.get()}, {A4.get()}, fin - premier, runs, premier);
      std::string ligneNom(nom + 2);
      for (char& x : ligneNom) x = static_cast<char>(std::tolower(static_cast<unsigned char>(x)));
      ligne((ligneNom + "_entrees_par_s_par_processus").c_str(), entrees / m.mur, "entrees/s");
      ligne((ligneNom + "_entrees_par_s_cpu").c_str(), entrees / m.cpu, "entrees/s");
      ligne((ligneNom + "_sur_issomme").c_str(), m.mur / mesureSomme.mur, "");
      const double allocs = reduit(static_cast<double>(m.allocations), MPI_MAX);
      ligne((ligneNom + "_allocations_par_entree").c_str(), allocs / entrees, "");
      if (std::string(nom) == "ISFermetureHybride") hybride = m;
      if (std::string(nom) == "ISFermetureOrthotrope") ligne("orthotrope_sur_hybride", m.mur / hybride.mur, "");
    }

    // What the last sweep computed, at the first node of the master.
    if (rang() == 0 && fin > premier)
      std::printf("controle A0000 %.6g A0011 %.6g\n", *A4->getAdresseValeur(premier, 0),
                  *A4->getAdresseValeur(premier, 4));
    termineMesure(debut, dossier);
    return 0;
  });
}
