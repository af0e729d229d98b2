// The TTT phase-transformation item through the sweep driver over the element
// fields of the n^3 unit cube (6 n^3 tetrahedra, about 10^6 for the default
// n = 55), on a three-reaction diagram (pearlite and bainite between Bs and
// A3, bainite between Ms and Bs, martensite below Ms, from Avrami curves of
// four points). The points cool from 200 to 800 C at 5 C a step, a quarter
// of them already past their first incubation, and heat above A3 one point
// in eight, so every branch of the step runs. Yardstick of the same run:
// ISSomme over the item's five inputs, the driver's re-pointing of those
// views without the item's work.
//
// Prints points per second per process (best of the runs, wall and
// processor time of the main thread; goal 2e6), the time over the yardstick
// and the heap allocations per point inside the sweep (goal: 0).
//
//   mpirun -np P bench_ttt [N [runs]]

#include "BalayageItems.h"
#include "CompteAllocations.h"
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Drapeaux.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace bench;

namespace {

// Tdeb, T10, T90 and Ymax of an Avrami reaction, each a curve of four points
// over 0 .. 1000 C.
std::string courbes(double tdeb)
{
  const auto courbe = [](double a, double b) {
    return "CourbeTabulee 4 0 " + std::to_string(a) + " 300 " + std::to_string(b) + " 600 " + std::to_string(a) +
           " 1000 " + std::to_string(b);
  };
  return "{ Tdeb= " + courbe(tdeb, 1.5 * tdeb) + " } { T10= " + courbe(tdeb + 4, 1.5 * tdeb + 6) +
         " } { T90= " + courbe(tdeb + 20, 1.5 * tdeb + 30) + " } { Ymax= " + courbe(0.8, 0.9) + " }";
}

const std::string diagramme =
  "{ diagrammeTTT0= { type= DiagrammeTTT } { alliage= Bench } { cinetique= Bench }\n"
  "  { espece_principale= Fe 0.98 } { composition= 1 C 0.45 }\n"
  "  { temperatures_caracteristiques= 4 A3 820 A1 720 Bs 550 Ms 300 }\n"
  "  { phases= 5 Austenite mere Ferrite produit Perlite produit Bainite produit Martensite produit }\n"
  "  { nbreactions= 3 }\n"
  "  { reaction1= { type= TTT0elem } { nom= P } { phase_mere= Austenite } { phase_produit= Perlite } " +
  courbes(1) +
  " }\n"
  "  { reaction2= { type= TTT0Bain } { nom= B } { phase_mere= Austenite } { phase_produit= Bainite }"
  " { facteur_incubation= 0.9 } { Tincub_critique= 500 } " +
  courbes(2) +
  " }\n"
  "  { reaction3= { type= TransfoMartensitique } { nom= M } { phase_mere= Austenite } { phase_produit= Martensite }"
  " { Ms= 300 } { Am= 0.011 } }\n"
  "  { schema_germination= 3 } { actionG1= ActionTTT Bs A3 1 P } { actionG2= ActionTTT Ms Bs 1 B }"
  " { actionG3= ActionTTT -Inf Ms 1 M }\n"
  "  { schema_croissance= 3 } { actionC1= ActionTTT Bs A3 2 P B } { actionC2= ActionTTT Ms Bs 1 B }"
  " { actionC3= ActionTTT -Inf Ms 1 M }\n"
  "  { parametre_Austenitisation= 10 } }\n";

std::unique_ptr<nuv::ItemSolveur> item(const std::string& cles, const std::string& dossier, const char* nom)
{
  const std::string fichier = dossier + "/" + nom + ".kwd";
  std::ofstream(fichier) << "{ I= " << cles << " }\n";
  const int verbeux = modeVerbeuxDonnees;
  modeVerbeuxDonnees = 0;
  ManagerDeFichier donnees(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("I")));
  std::unique_ptr<nuv::ItemSolveur> it(nuv::ItemSolveur::creeItemSolveur(bloc.get()));
  modeVerbeuxDonnees = verbeux;
  if (!it) arrete(std::string("item ") + nom + " impossible a creer");
  return it;
}

} // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  return executeBench([&] {
    if (!tailleEtEssaisValides(n, runs)) return 1;
    const double debut = MPI_Wtime();
    std::string dossier;
    double ecriture = 0.0;
    const std::string chemin = fichierMaillage(n, "", "bench_ttt", dossier, ecriture);
    TempsDistribution t;
    long long nbTetraedres = 0;
    std::unique_ptr<Partitionnement> p = distribue(chemin, t, nbTetraedres);
    const int finE = p->donneMaillage()->nbElementsLocaux();
    const double entrees = finE;
    ligne("points", reduit(entrees, MPI_SUM), "");
    ligne("processus", nbProcessus(), "");
    ligne("objectif_points_par_s", 2e6, "points/s");

    std::vector<std::unique_ptr<Champ_Par>> champs;
    const auto element = [&](const std::string& nom, double valeur) {
      champs.emplace_back(creeChamp_ParVide(p.get(), "P0_Scalaire_Par", nom.c_str(), 1, 0));
      for (int e = 0; e < finE; ++e) *champs.back()->getAdresseValeur(e, 0) = valeur;
      return champs.back().get();
    };
    const auto constant = [&](const char* nom, double valeur) {
      champs.emplace_back(creeChamp_ParVide(p.get(), "P0C_Scalaire_Par", nom, 1, 0));
      *champs.back()->getAdresseValeur(0, 0) = valeur;
      return champs.back().get();
    };
    Champ_Par* T = element("T", 0);
    Champ_Par* To = element("To", 0);
    std::vector<Champ_Par*> solutions;
    const char* noms[] = {"A", "F", "P", "B", "M"};
    for (int i = 0; i < 5; ++i) solutions.push_back(element(noms[i], i == 0 ? 1 : 0));
    for (int i = 0; i < 5; ++i) solutions.push_back(element(std::string("V") + noms[i], 0));
    Champ_Par* somme = element("S", 0);
    solutions.push_back(somme);
    for (int e = 0; e < finE; ++e) {
      const double s = 0.5 + 0.5 * std::sin(0.001 * e);
      const double tn = 200 + 600 * s;
      const bool chauffe = e % 8 == 0;
      *T->getAdresseValeur(e, 0) = chauffe ? 840 + 40 * s : tn;
      *To->getAdresseValeur(e, 0) = chauffe ? 830 + 40 * s : tn + 5;
      *somme->getAdresseValeur(e, 0) = e % 4 == 1 ? 1.5 : 0;
      if (chauffe) {
        *solutions[0]->getAdresseValeur(e, 0) = 0.4;
        *solutions[1]->getAdresseValeur(e, 0) = 0.3;
        *solutions[2]->getAdresseValeur(e, 0) = 0.3;
      }
    }
    const std::vector<Champ_Par*> parametres = {T, To, constant("Zero", 0), constant("Dt", 0.5), constant("Decalage", 0)};

    const std::string blocs = dossierTemporaire("bench_ttt_blocs");
    const std::string fichierDiagramme = blocs + "/ttt.kwd";
    std::ofstream(fichierDiagramme) << diagramme;
    std::unique_ptr<nuv::ItemSolveur> ttt = item("{ Type= ItemSolveurTTT } { Fichier: " + fichierDiagramme + " }",
                                                 blocs, "item_ttt");
    std::unique_ptr<nuv::ItemSolveur> somme5 = item("{ Type= ISSomme } { NbChampParametre= 5 }", blocs, "somme5");
    std::vector<Champ_Par*> sommes;
    for (int i = 0; i < 5; ++i) sommes.push_back(constant(("Somme" + std::to_string(i)).c_str(), 0.0));

    const Mesure memes = balaie(*somme5, parametres, sommes, finE, runs);
    const Mesure m = balaie(*ttt, parametres, solutions, finE, runs);
    ligne("itemsolveurttt_points_par_s_par_processus", entrees / m.mur, "points/s");
    ligne("itemsolveurttt_points_par_s_cpu", entrees / m.cpu, "points/s");
    ligne("issomme_memes_entrees_points_par_s_par_processus", entrees / memes.mur, "points/s");
    ligne("itemsolveurttt_sur_issomme_memes_entrees", m.mur / memes.mur, "");
    ligne("issomme_memes_entrees_allocations_par_balayage", reduit(static_cast<double>(memes.allocations), MPI_MAX), "");
    const double allocs = reduit(static_cast<double>(m.allocations), MPI_MAX);
    ligne("itemsolveurttt_allocations_par_balayage", allocs, "");
    ligne("itemsolveurttt_allocations_par_point", allocs / entrees, "");

    std::filesystem::remove_all(blocs);
    // What the sweeps computed, at the first points of the master.
    if (rang() == 0 && finE > 2)
      std::printf("controle A %.6g P %.6g M %.6g\n", *solutions[0]->getAdresseValeur(0, 0),
                  *solutions[2]->getAdresseValeur(1, 0), *solutions[4]->getAdresseValeur(2, 0));
    termineMesure(debut, dossier);
    return 0;
  });
}
