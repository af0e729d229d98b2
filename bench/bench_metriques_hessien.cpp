// The Hessian remeshing functional through the element-loop driver over the
// n^3 unit cube (6 n^3 tetrahedra, about 10^6 for the default n = 55): u a
// quadratic field with its exact node gradient, a relative error, sizes
// within [0.01, 1], so that every element's metric is the square root of a
// multiple of A. Prints elements per second per process (best of the runs,
// wall and processor time of the main thread), the heap allocations per
// element inside the loop, and beside them the yardstick of the same run:
// the same driver loop with SsfVolume (the element's measure into one
// value), and the ratio of the two times against the goal of 4; then the
// same SsfVolume loop extracting the Hessian's five parameter lists, which
// tells the driver's share of the time from the functional's.
//
//   mpirun -np P bench_metriques_hessien [N [runs]]

#include "CompteAllocations.h"
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "fonctionnels/SolveurFonctionnel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace bench;

namespace {

struct MesureBoucle {
  double mur = 1e300, cpu = 1e300; // best of the runs, seconds, slowest process
  unsigned long long allocations = 0;
};

// The driver's loop over the own volume elements, `runs` times.
MesureBoucle boucle(nuv::SimplexSolveurFonctionnel& f, Partitionnement& p, const std::vector<Champ_Par*>& parametres,
                    Champ_Par& solution, int nbElements, int runs)
{
  SolveurFonctionnel driver(&f);
  driver.setPartitionnement(&p);
  driver.setBornes(0, static_cast<unsigned>(nbElements));
  driver.setTypeBoucle(SolveurFonctionnel::ElementsVolume);
  driver.setChampsParametre(static_cast<int>(parametres.size()), parametres.data());
  Champ_Par* solutions[] = {&solution};
  driver.setChampsSolution(1, solutions);
  MesureBoucle m;
  for (int r = 0; r < runs; ++r) {
    MPI_Barrier(essai::communicateur());
    const unsigned long long avant = allocations;
    const double cpu0 = tempsProcesseur(), mur0 = MPI_Wtime();
    double temps = 0.0;
    driver.resoudre(temps);
    const double mur = reduit(MPI_Wtime() - mur0, MPI_MAX), cpu = reduit(tempsProcesseur() - cpu0, MPI_MAX);
    m.allocations = allocations - avant;
    m.mur = std::min(m.mur, mur);
    m.cpu = std::min(m.cpu, cpu);
  }
  return m;
}

void lignesBoucle(const char* nom, const MesureBoucle& m, double elements, double elementsTotaux)
{
  ligne((std::string(nom) + "_elements_par_s_par_processus").c_str(), elements / m.mur, "elements/s");
  ligne((std::string(nom) + "_elements_par_s_cpu").c_str(), elements / m.cpu, "elements/s");
  const double allocs = reduit(static_cast<double>(m.allocations), MPI_MAX);
  ligne((std::string(nom) + "_allocations_par_boucle").c_str(), allocs, "");
  ligne((std::string(nom) + "_allocations_par_element").c_str(), allocs / (elementsTotaux / nbProcessus()), "");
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
    const std::string chemin = fichierMaillage(n, "", "bench_metriques_hessien", dossier, ecriture);
    TempsDistribution t;
    long long nbTetraedres = 0;
    std::unique_ptr<Partitionnement> p = distribue(chemin, t, nbTetraedres);
    MaillageT& m = *p->donneMaillage();
    const auto champ = [&](const char* type, const char* nom, int c) {
      std::unique_ptr<Champ_Par> f(creeChamp_ParVide(p.get(), type, nom, c, 0));
      if (!f || !f->getValeurs()) arrete(std::string("champ ") + nom + " impossible a creer");
      return f;
    };
    auto u = champ("P1_Scalaire_Par", "U", 1), g = champ("P1_Vecteur_Par", "G", 3);
    auto hmax = champ("P0C_Scalaire_Par", "Hmax", 1), hmin = champ("P0C_Scalaire_Par", "Hmin", 1);
    auto eps = champ("P0C_Scalaire_Par", "Eps", 1);
    auto metrique = champ("P0_Tenseur_Par", "M", 9), volume = champ("P0_Scalaire_Par", "V", 1);
    *hmax->getAdresseValeur(0, 0) = 1.0, *hmin->getAdresseValeur(0, 0) = 0.01, *eps->getAdresseValeur(0, 0) = 0.01;
    // u = x^T A x / 2 + 1 with A = (3 1 0, 1 2 0, 0 0 1.5): grad u = A x.
    const double A[9] = {3, 1, 0, 1, 2, 0, 0, 0, 1.5};
    for (int k = u->getIndiceDebut(); k < u->getIndiceFin(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      double* gk = g->donneValeurs(k);
      double valeur = 1.0;
      for (int i = 0; i < 3; ++i) {
        gk[i] = A[3 * i] * x[0] + A[3 * i + 1] * x[1] + A[3 * i + 2] * x[2];
        valeur += 0.5 * x[i] * gk[i];
      }
      u->donneValeurs(k)[0] = valeur;
    }

    const int nbElements = m.nbElementsLocaux();
    const double elements = nbElements;
    const double total = reduit(elements, MPI_SUM);
    ligne("elements", total, "");
    ligne("processus", nbProcessus(), "");
    ligne("objectif_rapport_au_volume", 4, "");

    auto fonctionnelPar = [](const char* nom) {
      nuv::SimplexSolveurFonctionnel* prototype = nuv::registreSimplexSolveursFonctionnels().trouve(nom);
      if (!prototype) arrete(std::string("fonctionnel ") + nom + " absent");
      return std::unique_ptr<nuv::SimplexSolveurFonctionnel>(prototype->Clone());
    };
    auto hessien = fonctionnelPar("SsfRemaillageHessien");
    auto mesure = fonctionnelPar("SsfVolume");
    // Default objects: for the Hessian a relative error (by the vertex mean
    // of u) and eigenvalues 1/h.
    const MesureBoucle mh =
      boucle(*hessien, *p, {u.get(), g.get(), hmax.get(), hmin.get(), eps.get()}, *metrique, nbElements, runs);
    const MesureBoucle mv = boucle(*mesure, *p, {}, *volume, nbElements, runs);
    // The same measure with the Hessian's five parameter lists, which the
    // driver extracts on every element: what the functional itself adds.
    const MesureBoucle mvp =
      boucle(*mesure, *p, {u.get(), g.get(), hmax.get(), hmin.get(), eps.get()}, *volume, nbElements, runs);
    lignesBoucle("ssf_remaillage_hessien", mh, elements, total);
    lignesBoucle("ssf_volume", mv, elements, total);
    lignesBoucle("ssf_volume_memes_parametres", mvp, elements, total);
    ligne("rapport_hessien_volume_mur", mh.mur / mv.mur, "");
    ligne("rapport_hessien_volume_cpu", mh.cpu / mv.cpu, "");
    ligne("rapport_hessien_volume_memes_parametres_cpu", mh.cpu / mvp.cpu, "");

    // The metric of element 0 squared is a multiple of A (the square root of
    // (c/(eps G_n)) A, G_n the vertex mean of u there): a check that the loop
    // computed what it should.
    double ecart = 0.0;
    if (nbElements > 0) {
      const double* x = metrique->getAdresseValeur(0, 0);
      double carre[9] = {};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) carre[3 * i + j] += x[3 * i + k] * x[3 * k + j];
      const double rapport = carre[0] / A[0];
      for (int i = 0; i < 9; ++i) ecart = std::max(ecart, std::fabs(carre[i] - rapport * A[i]) / rapport);
    }
    ligne("ecart_relatif_metrique_element_0", reduit(ecart, MPI_MAX), "");
    termineMesure(debut, dossier);
    return 0;
  });
}
