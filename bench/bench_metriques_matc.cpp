// The edge-based moments and indicators of SsfMaTC through the functional
// driver over the volume elements of the n^3 unit cube (6 n^3 tetrahedra,
// about 10^6 for the default n = 55): pass 1 (per-node sums of dx dx^T and
// du dx^T, two node fields combined by "+=") and pass 2 (edge indicators
// from a node gradient: two element fields and one node field). Prints, per
// pass, elements per second per process (best of the runs, wall and
// processor time of the main thread), the heap allocations per element
// inside the loop, and the time against the yardstick of the same run: the
// SsfVolume loop (one element field) through the same driver; the goal is
// within 5 times of it. Beside them, the driver alone on pass 1's fields (a
// pass that computes nothing): what the element loop costs before the
// functional computes anything. A check line gives the largest error of the nodal
// gradient A^-1 B of pass 1 for a linear field (exact: 0 up to rounding).
//
//   mpirun -np P bench_metriques_matc [N [runs]]

#include "CompteAllocations.h"
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "fonctionnels/SolveurFonctionnel.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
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

struct Mesure {
  double mur = 1e300, cpu = 1e300; // best of the runs, seconds, slowest process
  unsigned long long allocations = 0;
};

// A functional built from "{ F= <cles> }" in a file of the process's own
// folder.
std::unique_ptr<nuv::SimplexSolveurFonctionnel> fonctionnel(const std::string& dossier, const char* nom,
                                                            const std::string& cles)
{
  const std::string fichier = dossier + "/" + nom + ".kwd";
  std::ofstream(fichier) << "{ F= " << cles << " }\n";
  // No loading line among the figures.
  const int verbeux = modeVerbeuxDonnees;
  modeVerbeuxDonnees = 0;
  ManagerDeFichier donnees(fichier);
  modeVerbeuxDonnees = verbeux;
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("F")));
  std::unique_ptr<nuv::SimplexSolveurFonctionnel> f(
    nuv::SimplexSolveurFonctionnel::creeSimplexSolveurFonctionnel(bloc.get()));
  if (!f) arrete(std::string("fonctionnel ") + nom + " impossible a creer");
  return f;
}

// One functional's loop through the driver over the own volume elements.
struct Boucle {
  std::unique_ptr<nuv::SimplexSolveurFonctionnel> f;
  std::vector<Champ_Par*> parametres, solutions;
  std::unique_ptr<SolveurFonctionnel> driver;
  Mesure m;

  void prepare(Partitionnement& p)
  {
    driver = std::make_unique<SolveurFonctionnel>(f.get());
    driver->setPartitionnement(&p);
    driver->setBornes(0, static_cast<unsigned>(p.donneMaillage()->nbElementsLocaux()));
    driver->setTypeBoucle(SolveurFonctionnel::ElementsVolume);
    driver->setChampsParametre(static_cast<int>(parametres.size()), parametres.data());
    driver->setChampsSolution(static_cast<int>(solutions.size()), solutions.data());
  }
  void mesure()
  {
    MPI_Barrier(essai::communicateur());
    const unsigned long long avant = allocations;
    const double cpu0 = tempsProcesseur(), mur0 = MPI_Wtime();
    double temps = 0.0;
    driver->resoudre(temps);
    const double mur = reduit(MPI_Wtime() - mur0, MPI_MAX), cpu = reduit(tempsProcesseur() - cpu0, MPI_MAX);
    m.allocations = allocations - avant;
    m.mur = std::min(m.mur, mur);
    m.cpu = std::min(m.cpu, cpu);
  }
};

void lignes(const std::string& nom, const Mesure& m, const Mesure& reference, double elements)
{
  ligne((nom + "_elements_par_s_par_processus").c_str(), elements / m.mur, "elements/s");
  ligne((nom + "_elements_par_s_cpu").c_str(), elements / m.cpu, "elements/s");
  ligne((nom + "_rapport_a_ssfvolume").c_str(), m.mur / reference.mur, "");
  ligne((nom + "_rapport_a_ssfvolume_cpu").c_str(), m.cpu / reference.cpu, "");
  const double allocs = reduit(static_cast<double>(m.allocations), MPI_MAX);
  ligne((nom + "_allocations_par_boucle").c_str(), allocs, "");
  ligne((nom + "_allocations_par_element").c_str(), elements > 0 ? allocs / elements : 0.0, "");
}

// The largest |A^-1 B - grad u| over the own nodes whose A is invertible
// (3 x 3, by Cramer's rule).
double ecartGradient(const Champ_Par& A, const Champ_Par& B, const double* gradient)
{
  double ecart = 0.0;
  for (int i = A.getIndiceDebut(); i < A.getIndiceFin(); ++i) {
    const double* a = A.donneValeurs(i);
    const double* b = B.donneValeurs(i);
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    if (std::fabs(det) < 1e-30) continue;
    for (int k = 0; k < 3; ++k) {
      double c[9];
      std::copy(a, a + 9, c);
      for (int r = 0; r < 3; ++r) c[3 * r + k] = b[r];
      const double dk = c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6]) +
                        c[2] * (c[3] * c[7] - c[4] * c[6]);
      ecart = std::max(ecart, std::fabs(dk / det - gradient[k]));
    }
  }
  return reduit(ecart, MPI_MAX);
}

} // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
  return executeBench([&] {
    if (!tailleEtEssaisValides(n, runs)) return 1;
    const double debut = MPI_Wtime();
    std::string dossier;
    double ecriture = 0.0;
    const std::string chemin = fichierMaillage(n, "", "bench_metriques_matc", dossier, ecriture);
    TempsDistribution t;
    long long nbTetraedres = 0;
    std::unique_ptr<Partitionnement> p = distribue(chemin, t, nbTetraedres);
    const std::string blocs = dossierTemporaire("bench_metriques_matc_blocs");
    const auto champ = [&](const char* type, const char* nom, int c) {
      return std::unique_ptr<Champ_Par>(creeChamp_ParVide(p.get(), type, nom, c, 0));
    };
    // u linear, its exact gradient; G a node gradient that varies (so that
    // the edge jumps are not all at the floor).
    const double gradient[3] = {1.0, -2.0, 0.5};
    auto u = champ("P1_Scalaire_Par", "U", 1), G = champ("P1_Vecteur_Par", "G", 3);
    // Own nodes; the driver brings the ghost copies up to date.
    for (int i = u->getIndiceDebut(); i < u->getIndiceFin(); ++i) {
      const double* x = p->donneMaillage()->donneCoordonneesNoeud(i);
      u->donneValeurs(i)[0] = gradient[0] * x[0] + gradient[1] * x[1] + gradient[2] * x[2];
      double* g = G->donneValeurs(i);
      g[0] = 2 * x[0], g[1] = std::sin(3 * x[1]), g[2] = x[0] * x[2];
    }
    auto B = champ("P1_Vecteur_Par", "B", 3), A = champ("P1_Tenseur_Par", "A", 9);
    auto E = champ("P0_Scalaire_Par", "E", 1), I = champ("P1_Scalaire_Par", "I", 1), W = champ("P0_Scalaire_Par", "W", 1);
    auto V = champ("P0_Scalaire_Par", "V", 1), beta = champ("P0C_Scalaire_Par", "Beta", 1);
    if (!u || !G || !B || !A || !E || !I || !W || !V || !beta) arrete("champs impossibles a creer");
    *beta->getAdresseValeur(0, 0) = 0.01;

    const double elements = p->donneMaillage()->nbElementsLocaux();

    Boucle volume{fonctionnel(blocs, "volume", "{ Type= SsfVolume } { NbChampSolution= 1 }"), {}, {V.get()}};
    Boucle passe1{fonctionnel(blocs, "passe1",
                              "{ Type= SsfMaTC } { Passe= 1 } { NbChampSolution= 2 }\n"
                              "  { OperationsP1= { NbChampsP1= 2 } { Numero= 0 1 } { Operateur= += += } }"),
                  {u.get()}, {B.get(), A.get()}};
    Boucle passe2{fonctionnel(blocs, "passe2",
                              "{ Type= SsfMaTC } { Passe= 2 } { NbChampSolution= 3 }\n"
                              "  { OperationsP1= { NbChampsP1= 1 } { Numero= 1 } { Operateur= += } }"),
                  {G.get(), beta.get()}, {E.get(), I.get(), W.get()}};
    // The driver alone on pass 1's fields: a pass that computes nothing.
    Boucle vide{fonctionnel(blocs, "vide",
                            "{ Type= SsfMaTC } { Passe= 6 } { NbChampSolution= 2 }\n"
                            "  { OperationsP1= { NbChampsP1= 2 } { Numero= 0 1 } { Operateur= += += } }"),
                {u.get()}, {B.get(), A.get()}};
    ligne("tetraedres", static_cast<double>(nbTetraedres), "");
    ligne("processus", nbProcessus(), "");
    ligne("objectif_rapport_a_ssfvolume", 5, "");
    // The three loops in turn at every run, so that a change in the
    // machine's load reaches them alike; the best run of each counts.
    for (Boucle* b : {&volume, &vide, &passe1, &passe2}) b->prepare(*p);
    for (int r = 0; r < runs; ++r)
      for (Boucle* b : {&volume, &vide, &passe1, &passe2}) b->mesure();
    ligne("ssfvolume_elements_par_s_par_processus", elements / volume.m.mur, "elements/s");
    ligne("ssfvolume_elements_par_s_cpu", elements / volume.m.cpu, "elements/s");
    ligne("ssfvolume_allocations_par_boucle", reduit(static_cast<double>(volume.m.allocations), MPI_MAX), "");
    lignes("pilote_champs_passe1_sans_calcul", vide.m, volume.m, elements);
    lignes("matc_passe1", passe1.m, volume.m, elements);
    ligne("matc_passe1_ecart_gradient", ecartGradient(*A, *B, gradient), "");
    lignes("matc_passe2", passe2.m, volume.m, elements);
    std::filesystem::remove_all(blocs);
    termineMesure(debut, dossier);
    return 0;
  });
}
