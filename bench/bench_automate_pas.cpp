// The automaton model's micro steps at equal work per process (run it at 1
// to 4 processes and compare the rates): every process holds one unit
// square of the strip [0, P] x [0, 1] (two triangles) under about N2 cells;
// 16 fixed sites per square on a 4 x 4 lattice nucleate at once in a uniform
// undercooling and their grains grow at a constant velocity until they
// touch, half the square solid, in five macro steps of 0.025 / h micro steps
// (one cell edge each). Prints, for the steps after the first (nucleation), the
// live cells visited per second (cells attached to an element times micro
// steps, over the wall time of the steps) of the slowest process, the micro
// steps per second and the solid share reached.
//
//   bench_automate_pas [N2 [runs]]   defaults 1000000, 1
#include "OutilsBench.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/ModeleCellules.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageDistribueTest.h"
#include "modeles/Modele.h"
#include "utilitaires/Drapeaux.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace bench;

namespace {

std::string partage(std::string texte)
{
  int n = static_cast<int>(texte.size());
  MPI_Bcast(&n, 1, MPI_INT, 0, essai::communicateur());
  texte.resize(static_cast<std::size_t>(n));
  MPI_Bcast(texte.data(), n, MPI_CHAR, 0, essai::communicateur());
  return texte;
}

void microPas(double n2, int essais)
{
  const int P = nbProcessus();
  // A cell edge that divides the unit square: the sites sit on cell centres.
  const int parCote = static_cast<int>(std::lround(std::sqrt(n2)));
  const double h = 1.0 / parCote;
  const double v = 1.0;
  // Five macro steps bring the grains from their sites to a half-diagonal
  // of 0.125, where they touch: half the square solid.
  const double pas = 0.025 / v;
  const int nbPas = 5;
  double meilleur = 0.0, meilleurMicro = 0.0, solide = 0.0, moins = 0.0, plus = 0.0;
  for (int essai = 0; essai < essais; ++essai) {
    const std::string dossier = partage(rang() == 0 ? dossierTemporaire("bench_automate_pas") : std::string());
    const std::string maillage = dossier + "/bande", sites = dossier + "/sites.txt",
                      donnees = dossier + "/pas.kwd";
    // One square (two triangles) per process, in its own domain file.
    {
      const MaillageGenere bande = generateur::rectangleTriangles(P, 1, false);
      std::vector<int> proprietaires(static_cast<std::size_t>(2 * P));
      for (int e = 0; e < 2 * P; ++e) proprietaires[e] = e / 2;
      PartieEssai partie = partieDe(bande, proprietaires, rang());
      if (partie.maillage->ecrireDomaine(maillage + "_" + std::to_string(rang())) != 1) arrete("domaine");
    }
    MPI_Barrier(essai::communicateur());
    if (rang() == 0) {
      std::ofstream f(sites);
      f.precision(17);
      for (int p = 0; p < P; ++p)
        for (int i = 0; i < 4; ++i)
          for (int j = 0; j < 4; ++j)
            f << "1 " << p + (std::floor((i + 0.5) / 4 / h) + 0.5) * h << ' ' << (std::floor((j + 0.5) / 4 / h) + 0.5) * h
              << " 1 0\n";
      std::ofstream(donnees)
        << "{ Maillage= { Type= ModeleMaillage } { Mpar= " << maillage << " } }\n"
        << "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
        << "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= PasDeTemps } { Data= 1 1 " << pas << " } }\n"
        << "    { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 0 } }\n"
        << "    { Champ= { Type= P0_Scalaire_Par } { Nom= Zone } { Data= ValeurItem 1 1 } }\n"
        << "    { Champ= { Type= P1_Scalaire_Par } { Nom= T } { Data= ValeurItem 1 918 } }\n"
        << "    { Champ= { Type= P0C_Scalaire_Par } { Nom= A } { Data= 1 1 0 } }\n"
        << "    { Champ= { Type= P0C_Scalaire_Par } { Nom= W } { Data= 1 1 2 } } } }\n"
        << "{ Cellules= { Type= ModeleCellules }\n"
        << "  { Dependance= { Maillage= Maillage } { Champ= PasDeTemps , Temps , Zone , T , A , W } }\n"
        << "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= Poids } } { Champ= { Type= P1_Scalaire_Par } { Nom= Fraction } }\n"
        << "    { Champ= { Type= P0_Scalaire_Par } { Nom= Etat } } { Champ= { Type= P1_Scalaire_Par } { Nom= Fs } }\n"
        << "    { Champ= { Type= P1_Scalaire_Par } { Nom= FsH } } { Champ= { Type= P0_Scalaire_Par } { Nom= FsE } }\n"
        << "    { NbChampParametre= 6 } { ChampParametre= PasDeTemps Temps Zone Zone T T }\n"
        << "    { NbChampSolution= 3 } { ChampSolution= Poids Fraction Etat }\n"
        << "    { Resolution= { PasCellule= " << h << " } }\n"
        << "    { Materiau= { NbStructures= 1 } { Structure= { Type= Dendrite } { Nom= Alpha }\n"
        << "      { LoiCroissance= { Type= Puissance } { TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 }\n"
        << "        { NbTermes= 1 } { Coefficients= " << v << " } { Exposants= 0 } }\n"
        << "      { Germes: " << sites << " }\n"
        << "      { NbChampSolution= 3 } { ChampSolution= Fs FsH FsE } { NbChampParametre= 4 } { ChampParametre= T A A W } } }\n"
        << "    { Sortie= { Chemin= " << dossier << "/cellules } { MethodeSortie= 9 }\n"
        << "      { Log= { Germination= 0 } { Volume= 0 } { General= 0 } } } } }\n";
    }
    MPI_Barrier(essai::communicateur());
    const std::filesystem::path avant = std::filesystem::current_path();
    std::filesystem::current_path(dossier);
    {
      // The console lines of every micro step go nowhere while it runs.
      std::fflush(stdout);
      const int sortie = dup(1);
      if (!std::freopen("/dev/null", "w", stdout)) arrete("/dev/null");
      ManagerDeFichier fichier(donnees);
      creeModeles(&fichier);
      miseEnRelationDesModeles();
      activationDesModeles();
      auto* m = dynamic_cast<ModeleCellules*>(trouveModele("Cellules"));
      if (!m) arrete("pas de modele Cellules");
      double temps = 0.0, visites = 0.0, micro = 0.0;
      for (int k = 0; k < nbPas; ++k) {
        MPI_Barrier(essai::communicateur());
        const double t = chronometre([&] { m->Resoudre(); });
        if (k == 0) continue;
        temps += t;
        visites += static_cast<double>(m->nbCellulesDebutMicroPas) * m->nbMicroPasDernierPas;
        micro += m->nbMicroPasDernierPas;
      }
      double solides = 0.0, toutes = 0.0;
      GestionCellulesProfile& g = *m->gestionCellules;
      for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante()) {
        if (c->element < 0 || !c->donnees) continue;
        toutes += 1;
        if (c->donnees->donneType() != CodeCellule::liquide) solides += 1;
      }
      detruitModeles();
      std::fflush(stdout);
      dup2(sortie, 1);
      close(sortie);
      const double taux = reduit(visites / temps, MPI_MIN);
      if (taux > meilleur) {
        meilleur = taux;
        meilleurMicro = reduit(micro / temps, MPI_MIN);
        solide = reduit(solides, MPI_SUM) / std::max(1.0, reduit(toutes, MPI_SUM));
      }
      moins = reduit(toutes, MPI_MIN);
      plus = reduit(toutes, MPI_MAX);
    }
    std::filesystem::current_path(avant);
    MPI_Barrier(essai::communicateur());
    if (rang() == 0) std::filesystem::remove_all(dossier);
  }
  ligne("cellules_par_processus", static_cast<double>(parCote) * parCote, "");
  // The partition of the strip decides them: a process without its square
  // has no cell, and the slowest rate is then 0.
  ligne("cellules_vivantes_min", moins, "");
  ligne("cellules_vivantes_max", plus, "");
  ligne("micro_pas_2d_cellules_vivantes", meilleur, "cellules/s par processus (cible >= 2e6)");
  ligne("micro_pas_2d", meilleurMicro, "micro-pas/s");
  ligne("micro_pas_2d_part_solide", solide, "");
}

} // namespace

int main(int argc, char** argv)
{
  const double n2 = argc > 1 ? std::atof(argv[1]) : 1e6;
  const int essais = argc > 2 ? std::atoi(argv[2]) : 1;
  if (!(n2 >= 1e4 && n2 <= 1e9) || essais < 1) {
    std::fprintf(stderr, "Erreur : bench_automate_pas [N2 [essais]], N2 >= 10000, essais >= 1\n");
    return 1;
  }
  return executeBench([&] {
    ligne("processus", nbProcessus(), "");
    microPas(n2, essais);
    lignesPicMemoire("bench_automate_pas");
    return 0;
  });
}
