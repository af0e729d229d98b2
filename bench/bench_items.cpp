// Pointwise items of material laws through the sweep driver, over the
// element fields of the n^3 unit cube (6 n^3 tetrahedra, about 10^6 for the
// default n = 55): ISKamal (a cure rate, eight inputs), ISTait (a density
// with its two derivatives, seven inputs, three outputs) and, where the
// build registers it, ISCarreau (a viscosity and its rate derivative), against
// the yardstick of the same run, ISSomme over one field (the driver's least
// work per entry), and against ISSomme over as many fields as the item reads
// and writes (the driver's traffic of those fields without the item's work).
//
// Prints, per item, entries per second per process (best of the runs, wall
// and processor time of the main thread), its time over each yardstick
// (goal: 2 at most over ISSomme) and the heap allocations per entry inside
// the sweep (goal: 0; the sweep's own views are a fixed handful).
//
//   mpirun -np P bench_items [N [runs]]

#include "BalayageItems.h"
#include "CompteAllocations.h"
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/SolveurParticulaire.h"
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

// An item from the block "{ I= <cles> }" written in folder `dossier`, a
// folder of the calling process's own.
std::unique_ptr<nuv::ItemSolveur> item(const std::string& cles, const std::string& dossier, const char* nom)
{
  const std::string fichier = dossier + "/" + nom + ".kwd";
  std::ofstream(fichier) << "{ I= " << cles << " }\n";
  const int verbeux = modeVerbeuxDonnees;
  modeVerbeuxDonnees = 0;
  ManagerDeFichier donnees(fichier);
  modeVerbeuxDonnees = verbeux;
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("I")));
  std::unique_ptr<nuv::ItemSolveur> it(nuv::ItemSolveur::creeItemSolveur(bloc.get()));
  if (!it) arrete(std::string("item ") + nom + " impossible a creer");
  return it;
}

void lignes(const char* nom, const Mesure& m, const Mesure& somme, const Mesure& memesChamps,
            double entreesParProcessus)
{
  const std::string n(nom);
  ligne((n + "_entrees_par_s_par_processus").c_str(), entreesParProcessus / m.mur, "entrees/s");
  ligne((n + "_entrees_par_s_cpu").c_str(), entreesParProcessus / m.cpu, "entrees/s");
  ligne((n + "_sur_issomme").c_str(), m.mur / somme.mur, "");
  ligne((n + "_sur_issomme_cpu").c_str(), m.cpu / somme.cpu, "");
  ligne((n + "_sur_issomme_memes_champs").c_str(), m.mur / memesChamps.mur, "");
  const double allocs = reduit(static_cast<double>(m.allocations), MPI_MAX);
  ligne((n + "_allocations_par_balayage").c_str(), allocs, "");
  ligne((n + "_allocations_par_entree").c_str(), allocs / entreesParProcessus, "");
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
    const std::string chemin = fichierMaillage(n, "", "bench_items", dossier, ecriture);
    TempsDistribution t;
    long long nbTetraedres = 0;
    std::unique_ptr<Partitionnement> p = distribue(chemin, t, nbTetraedres);
    const int finE = p->donneMaillage()->nbElementsLocaux();
    const double entrees = finE;
    ligne("entrees", reduit(entrees, MPI_SUM), "");
    ligne("processus", nbProcessus(), "");
    ligne("objectif_sur_issomme_max", 2, "");

    std::vector<std::unique_ptr<Champ_Par>> champs;
    const auto element = [&](const char* nom) {
      champs.emplace_back(creeChamp_ParVide(p.get(), "P0_Scalaire_Par", nom, 1, 0));
      return champs.back().get();
    };
    const auto constant = [&](const char* nom, double valeur) {
      champs.emplace_back(creeChamp_ParVide(p.get(), "P0C_Scalaire_Par", nom, 1, 0));
      *champs.back()->getAdresseValeur(0, 0) = valeur;
      return champs.back().get();
    };
    // A temperature from 150 to 250 C and a degree of cure from 0 to 0.9
    // that vary from element to element, under 10 to 100 MPa.
    Champ_Par* temperature = element("T");
    Champ_Par* alpha = element("Alpha");
    Champ_Par* pression = element("Pression");
    for (int e = 0; e < finE; ++e) {
      const double s = 0.5 + 0.5 * std::sin(0.001 * e);
      *temperature->getAdresseValeur(e, 0) = 150 + 100 * s;
      *alpha->getAdresseValeur(e, 0) = 0.9 * (1 - s);
      *pression->getAdresseValeur(e, 0) = 1e7 + 9e7 * s;
    }
    const std::vector<Champ_Par*> entreesKamal = {temperature,         alpha, constant("K1", 1e5), constant("E1", 6e4),
                                                  constant("K2", 1e7), constant("E2", 7e4), constant("M", 0.8),
                                                  constant("N", 1.6)};
    const std::vector<Champ_Par*> entreesTait = {pression, temperature, constant("B1", 1e-3), constant("B2", 6e-7),
                                                 constant("B3", 2e8), constant("B4", 4e-3), constant("B5", 150)};
    const std::vector<Champ_Par*> vitesse = {element("Vitesse")};
    const std::vector<Champ_Par*> tait = {element("Densite"), element("MoinsDVsurDp"), element("DVsurDT")};
    // ISSomme folds input i into output i: constant outputs, one per input.
    const auto sommes = [&](std::size_t k) {
      std::vector<Champ_Par*> s;
      for (std::size_t i = 0; i < k; ++i) s.push_back(constant(("Somme" + std::to_string(i)).c_str(), 0.0));
      return s;
    };

    const std::string blocs = dossierTemporaire("bench_items_blocs");
    std::unique_ptr<nuv::ItemSolveur> somme1 = item("{ Type= ISSomme }", blocs, "somme1");
    std::unique_ptr<nuv::ItemSolveur> somme8 = item("{ Type= ISSomme } { NbChampParametre= 8 }", blocs, "somme8");
    std::unique_ptr<nuv::ItemSolveur> somme7 = item("{ Type= ISSomme } { NbChampParametre= 7 }", blocs, "somme7");
    std::unique_ptr<nuv::ItemSolveur> kamal = item("{ Type= ISKamal }", blocs, "kamal");
    std::unique_ptr<nuv::ItemSolveur> taitItem = item("{ Type= ISTait }", blocs, "tait");

    const Mesure mesureSomme = balaie(*somme1, {temperature}, sommes(1), finE, runs);
    ligne("issomme_entrees_par_s_par_processus", entrees / mesureSomme.mur, "entrees/s");
    ligne("issomme_allocations_par_balayage", reduit(static_cast<double>(mesureSomme.allocations), MPI_MAX), "");
    // ISSomme over the item's own inputs (one one-value output each): the
    // driver's re-pointing of those views without the item's work.
    const Mesure memesKamal = balaie(*somme8, entreesKamal, sommes(8), finE, runs);
    const Mesure memesTait = balaie(*somme7, entreesTait, sommes(7), finE, runs);
    lignes("iskamal", balaie(*kamal, entreesKamal, vitesse, finE, runs), mesureSomme, memesKamal, entrees);
    lignes("istait", balaie(*taitItem, entreesTait, tait, finE, runs), mesureSomme, memesTait, entrees);

    // The Carreau-Yasuda viscosity item with its rate derivative, where the
    // build has it (inputs eta0, n, the shear rate, tau*).
    std::unique_ptr<nuv::ItemSolveur> carreau(nuv::ItemSolveur::creeItemSolveurParNom("ISCarreau"));
    if (carreau) {
      Champ_Par* cisaillement = element("Cisaillement");
      for (int e = 0; e < finE; ++e) *cisaillement->getAdresseValeur(e, 0) = 0.01 + 100 * (1 + std::sin(0.001 * e));
      const std::vector<Champ_Par*> entreesCarreau = {constant("Eta0", 1000), constant("IndiceN", 0.4), cisaillement,
                                                      constant("TauEtoile", 1e4)};
      std::unique_ptr<nuv::ItemSolveur> somme4 = item("{ Type= ISSomme } { NbChampParametre= 4 }", blocs, "somme4");
      const Mesure memesCarreau = balaie(*somme4, entreesCarreau, sommes(4), finE, runs);
      lignes("iscarreau", balaie(*carreau, entreesCarreau, {element("Viscosite"), element("DViscosite")}, finE, runs),
             mesureSomme, memesCarreau, entrees);
    } else {
      ligne("iscarreau_absent", 1, "");
    }

    std::filesystem::remove_all(blocs);

    // What the sweeps computed, at the first element of the master.
    if (rang() == 0 && finE > 0)
      std::printf("controle densite %.6g vitesse %.6g\n", *tait[0]->getAdresseValeur(0, 0),
                  *vitesse[0]->getAdresseValeur(0, 0));
    termineMesure(debut, dossier);
    return 0;
  });
}
