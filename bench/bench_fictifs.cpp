// The fictitious layer between two bodies: two boxes of tetrahedra a small
// gap apart, of about 100 000 and 1 000 000 nodes together, cut in slabs of
// consecutive elements over the processes. Each figure is the time of one
// construction (face search of every node, exchanges, merge; the best of a
// few runs) per node; the last line is the ratio of the two sizes' times per
// node, 1 for a construction linear in the node count.
//
//   mpirun -np P bench_fictifs            both sizes, then the ratio
//   mpirun -np P bench_fictifs <n> <runs> one size: bodies of n x n x n/2 cubes

#include <petscsys.h>

#include "OutilsBench.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/ModeleElementsFictifs.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using KvPartitionnement::MaillageT;
using namespace bench;

namespace {

// Two bodies of n x n x n/2 cubes of side 1/n, the upper one a gap of a
// tenth of a cube above the lower one and moved sideways by 0.3 cube.
MaillageGenere deuxCorps(int n)
{
  const int nz = std::max(1, n / 2);
  MaillageGenere a = generateur::boiteTetraedres(n, n, nz, false);
  MaillageGenere b = a;
  const double h = 1.0 / n;
  for (double& x : a.coordonnees) x *= h;
  for (int k = 0; k < b.nbNoeuds; ++k) {
    b.coordonnees[3 * k] = (b.coordonnees[3 * k] - 0.3) * h;
    b.coordonnees[3 * k + 1] = (b.coordonnees[3 * k + 1] - 0.2) * h;
    b.coordonnees[3 * k + 2] = b.coordonnees[3 * k + 2] * h + nz * h + 0.1 * h;
  }
  MaillageGenere m = a;
  m.nbNoeuds = a.nbNoeuds + b.nbNoeuds;
  m.coordonnees.insert(m.coordonnees.end(), b.coordonnees.begin(), b.coordonnees.end());
  for (int v : b.lignes) m.lignes.push_back(v + a.nbNoeuds);
  return m;
}

// Seconds per node of one construction, and the node count.
std::pair<double, long long> mesure(int n, int tours)
{
  const MaillageGenere global = deuxCorps(n);
  const double milieu = (std::max(1, n / 2) + 0.05) / n;
  PartieEssai partie = partieDe(global, tranches(global.nbLignes(), nbProcessus()), rang());
  MaillageT& m = *partie.maillage;
  essai::construitTopologieComplete(m);
  m.echangeCoordonneesExternes();
  const int N = m.donneNbNoeuds();
  const int nbLocaux = m.donnePremierIndice() + N + m.nbNoeudsRecouvrement();
  auto position = [&](int local) {
    return local <= N ? m.donneCoordonneesNoeud(local)
                      : m.donneCoordonneesExternes() + 3 * (local - m.donnePremierIndice() - N);
  };
  std::vector<double> labels(static_cast<std::size_t>(nbLocaux), 0.0), marqueurs(labels.size(), 0.0);
  for (int k = 1; k < nbLocaux; ++k) labels[k] = position(k)[2] < milieu ? 1.0 : 2.0;
  std::vector<double> faces(static_cast<std::size_t>(m.donneNbEntites(KvPartitionnement::ELEMENTS)), 0.0);
  for (int e = m.nbElementsLocaux(); e < m.donneNbEntites(KvPartitionnement::ELEMENTS); ++e) {
    const auto* s = m.donneSommetsElement(e);
    faces[e] = labels[m.numeroLocalNoeud(s[0].numero, s[0].proc)];
  }
  EntreesCoucheFictive entrees;
  entrees.methode = "LogarithmiquePar";
  entrees.brique = "Boite";
  entrees.tailleMax = 256;
  entrees.labels = labels.data();
  entrees.labelsFaces = faces.data();
  entrees.marqueurs = marqueurs.data();
  entrees.rayon = 2.0 / n;
  entrees.tolerance = 0.5 / n;
  double meilleur = 1e300;
  long long crees = 0;
  for (int t = 0; t < tours; ++t) {
    CoucheFictive couche;
    meilleur = std::min(meilleur, chronometre([&] { couche = construitCoucheFictive(m, entrees); }));
    crees = static_cast<long long>(couche.elements.size() / 4);
  }
  long long total = static_cast<long long>(global.nbNoeuds);
  crees = static_cast<long long>(reduit(static_cast<double>(crees), MPI_SUM));
  const std::string nom = "couche_fictive_n" + std::to_string(n);
  ligne((nom + "_noeuds").c_str(), static_cast<double>(total), "noeuds");
  ligne((nom + "_elements").c_str(), static_cast<double>(crees), "elements");
  ligne((nom + "_par_noeud").c_str(), meilleur / static_cast<double>(total) * 1e6, "us");
  return {meilleur / static_cast<double>(total), total};
}

} // namespace

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    enregistreExemplaires();
    if (argc > 1) {
      mesure(std::max(2, std::atoi(argv[1])), argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
    } else {
      // 2 (n + 1)^2 (n/2 + 1) nodes: about 1e5 at n = 45, 1e6 at n = 99.
      const auto petit = mesure(45, 3);
      const auto grand = mesure(99, 2);
      ligne("couche_fictive_rapport_par_noeud", grand.first / petit.first, "x");
    }
  }
  PetscFinalize();
  return 0;
}
