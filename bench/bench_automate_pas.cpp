// The automaton model's micro steps on fixed grids shared by the processes
// (strong scaling: run it at 1 to 8 processes and compare the rates per
// process): the unit square under about N2 cells, then the unit cube under
// N3^3 cells, cut into P slabs along x, one per process (two triangles or
// six tetrahedra each). 4^d fixed sites on a lattice of step 1/4 nucleate
// at once in a uniform undercooling and their grains grow at a constant
// velocity for five macro steps (a micro step crosses about one cell), until
// half the domain is solid (2-D: the squares touch at a half-diagonal of
// 1/8; 3-D: the octahedra reach 3/16, each filling half of its lattice
// cube). Prints, for the steps after the first (nucleation), the live cells
// visited per second (cells attached to an element times micro steps) per
// process (the visits of all processes over P times the wall time of the
// steps), the micro steps per second and the solid share reached.
//
// Where the time goes, from the model's own time stamps of the timed steps,
// in milliseconds per micro step: the compute before the stamps' barriers
// (the slowest process, then the mean: their gap is the load imbalance),
// the mean wait in those barriers, and the mean of the stretches that end
// after a barrier (the stages' collectives with the barriers after them).
// Then the fewest and most cells per process whose data is evolving and
// active at the end (the front). With P = 8 every slab boundary runs
// through a column of sites: the odd slabs hold the grains' centre columns
// and right halves, the even ones their left halves, and the envelopes
// leave more active cells on the right, so the front is not shared as
// evenly as the live cells.
//
//   bench_automate_pas [N2 [N3 [runs]]]   defaults 4000000, 160, 1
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

// One run in dimension d with `parCote` cells along each axis of the unit
// square or cube.
void microPas(int d, int parCote, int essais)
{
  const int P = nbProcessus();
  // A cell edge that divides the unit side: the sites sit on cell centres.
  const double h = 1.0 / parCote;
  const double v = 1.0;
  // Five macro steps bring the grains from their sites to the half-diagonal
  // where half the domain is solid; a micro step crosses about one cell.
  const double demiDiagonale = d == 2 ? 0.125 : 0.1875;
  const int nbPas = 5;
  const double pas = demiDiagonale / nbPas / v;
  const std::string nom = d == 2 ? "micro_pas_2d" : "micro_pas_3d";
  double meilleur = 0.0, meilleurMicro = 0.0, solide = 0.0, moins = 0.0, plus = 0.0, toutes = 0.0;
  double calculMax = 0.0, calculMoyen = 0.0, attente = 0.0, apres = 0.0, activesMin = 0.0, activesMax = 0.0;
  for (int essai = 0; essai < essais; ++essai) {
    const std::string dossier = partage(rang() == 0 ? dossierTemporaire("bench_automate_pas") : std::string());
    const std::string maillage = dossier + "/tranches", sites = dossier + "/sites.txt",
                      donnees = dossier + "/pas.kwd";
    // The unit square or cube in P slabs along x, each in its own domain file.
    {
      MaillageGenere tranches = d == 2 ? generateur::rectangleTriangles(P, 1, false)
                                       : generateur::boiteTetraedres(P, 1, 1, false);
      for (std::size_t i = 0; i < tranches.coordonnees.size(); i += static_cast<std::size_t>(d))
        tranches.coordonnees[i] /= P;
      const int parTranche = d == 2 ? 2 : 6;
      std::vector<int> proprietaires(static_cast<std::size_t>(parTranche * P));
      for (int e = 0; e < parTranche * P; ++e) proprietaires[e] = e / parTranche;
      PartieEssai partie = partieDe(tranches, proprietaires, rang());
      if (partie.maillage->ecrireDomaine(maillage + "_" + std::to_string(rang())) != 1) arrete("domaine");
    }
    MPI_Barrier(essai::communicateur());
    if (rang() == 0) {
      std::ofstream f(sites);
      f.precision(17);
      auto centre = [&](int i) { return (std::floor((i + 0.5) / 4 / h) + 0.5) * h; };
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          if (d == 2) {
            f << "1 " << centre(i) << ' ' << centre(j) << " 1 0\n";
            continue;
          }
          for (int k = 0; k < 4; ++k) f << "1 " << centre(i) << ' ' << centre(j) << ' ' << centre(k) << " 1 0 0 0\n";
        }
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
      // This process's compute before the barriers, wait in them and
      // stretches ending after one, over the timed steps.
      double calcul = 0.0, dansBarrieres = 0.0, apresBarrieres = 0.0;
      for (int k = 0; k < nbPas; ++k) {
        MPI_Barrier(essai::communicateur());
        const double t = chronometre([&] { m->Resoudre(); });
        if (k == 0) continue;
        // The trace of the step, read as ModeleCellules::bilanChronometre
        // reads it.
        for (int i = 1; i < m->nbPointages; ++i) {
          const double duree = m->tempsChrono[i] - m->tempsChrono[i - 1];
          if (m->marquesChrono[i] < 0) {
            apresBarrieres += duree;
            continue;
          }
          calcul += duree;
          if (++i < m->nbPointages) dansBarrieres += m->tempsChrono[i] - m->tempsChrono[i - 1];
        }
        temps += t;
        visites += static_cast<double>(m->nbCellulesDebutMicroPas) * m->nbMicroPasDernierPas;
        micro += m->nbMicroPasDernierPas;
      }
      double solides = 0.0, vivantes = 0.0, actives = 0.0;
      GestionCellulesProfile& g = *m->gestionCellules;
      for (EntreeCellule* c = g.premiere(); c != g.fin(); c = g.suivante()) {
        if (c->element < 0 || !c->donnees) continue;
        vivantes += 1;
        if (c->donnees->donneType() != CodeCellule::liquide) solides += 1;
        if (c->donnees->estEvolutif() && c->donnees->estActif()) actives += 1;
      }
      detruitModeles();
      std::fflush(stdout);
      dup2(sortie, 1);
      close(sortie);
      const double mur = reduit(temps, MPI_MAX);
      const double taux = reduit(visites, MPI_SUM) / P / mur;
      // In milliseconds per micro step.
      const double parMicro = 1e3 / std::max(1.0, micro);
      const double calculLent = reduit(calcul, MPI_MAX) * parMicro, calculMoy = reduit(calcul, MPI_SUM) / P * parMicro;
      const double attenteMoy = reduit(dansBarrieres, MPI_SUM) / P * parMicro;
      const double apresMoy = reduit(apresBarrieres, MPI_SUM) / P * parMicro;
      const double solidesTous = reduit(solides, MPI_SUM), vivantesToutes = reduit(vivantes, MPI_SUM);
      if (taux > meilleur) {
        meilleur = taux;
        meilleurMicro = micro / mur;
        solide = solidesTous / std::max(1.0, vivantesToutes);
        calculMax = calculLent;
        calculMoyen = calculMoy;
        attente = attenteMoy;
        apres = apresMoy;
      }
      activesMin = reduit(actives, MPI_MIN);
      activesMax = reduit(actives, MPI_MAX);
      moins = reduit(vivantes, MPI_MIN);
      plus = reduit(vivantes, MPI_MAX);
      toutes = reduit(vivantes, MPI_SUM);
    }
    std::filesystem::current_path(avant);
    MPI_Barrier(essai::communicateur());
    if (rang() == 0) std::filesystem::remove_all(dossier);
  }
  ligne((nom + "_cellules").c_str(), toutes, "");
  // The slabs hold the same number of cells when P divides the side.
  ligne((nom + "_cellules_vivantes_min").c_str(), moins, "");
  ligne((nom + "_cellules_vivantes_max").c_str(), plus, "");
  ligne((nom + "_cellules_vivantes").c_str(), meilleur,
        d == 2 ? "cellules/s par processus (cible >= 2e6)" : "cellules/s par processus (cible >= 5e5)");
  ligne(nom.c_str(), meilleurMicro, "micro-pas/s");
  ligne((nom + "_part_solide").c_str(), solide, "");
  ligne((nom + "_calcul_max").c_str(), calculMax, "ms/micro-pas (processus le plus lent)");
  ligne((nom + "_calcul_moyen").c_str(), calculMoyen, "ms/micro-pas");
  ligne((nom + "_attente_barrieres").c_str(), attente, "ms/micro-pas");
  ligne((nom + "_apres_barrieres").c_str(), apres, "ms/micro-pas (collectives des etapes et barrieres)");
  ligne((nom + "_cellules_actives_min").c_str(), activesMin, "");
  ligne((nom + "_cellules_actives_max").c_str(), activesMax, "");
}

} // namespace

int main(int argc, char** argv)
{
  const double n2 = argc > 1 ? std::atof(argv[1]) : 4e6;
  const int n3 = argc > 2 ? std::atoi(argv[2]) : 160;
  const int essais = argc > 3 ? std::atoi(argv[3]) : 1;
  if (!(n2 >= 1e4 && n2 <= 1e9) || n3 < 16 || n3 > 1000 || essais < 1) {
    std::fprintf(stderr, "Erreur : bench_automate_pas [N2 [N3 [essais]]], 1e4 <= N2 <= 1e9, 16 <= N3 <= 1000, essais >= 1\n");
    return 1;
  }
  return executeBench([&] {
    ligne("processus", nbProcessus(), "");
    microPas(2, static_cast<int>(std::lround(std::sqrt(n2))), essais);
    microPas(3, n3, essais);
    lignesPicMemoire("bench_automate_pas");
    return 0;
  });
}
