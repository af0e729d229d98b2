// The in-house mesher's improvement run ("3\n0 1\nf\n", as the mesh model
// sends it) on perturbed 2D and 3D parts of about 10,000 and 100,000
// elements, one process. One line per figure: elements per second, the wall
// and processor times, and the time per element at 100,000 against that at
// 10,000 (the yardstick: the run must stay linear in the part's size).
#include "Mesures.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/remailleur/Remailleur.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using bench::charge;
using bench::horloge;

namespace {

struct Mesure
{
  int elements = 0, elementsApres = 0;
  double mur = 0.0, processeur = 0.0, qualiteAvant = 0.0, qualiteApres = 0.0;
};

// Interior nodes moved by up to `amplitude` (of the unit grid step) in each
// direction by a fixed pattern, little enough that no element turns over;
// the boundary stays.
void perturbe(MaillageGenere& g, double amplitude)
{
  std::vector<bool> bord(static_cast<std::size_t>(g.nbNoeuds) + 1, false);
  const int k = g.nbSommets;
  for (int e = g.nbLignes() - g.nbFaces; e < g.nbLignes(); ++e)
    for (int i = 0; i < k; ++i) bord[g.lignes[k * e + i]] = true;
  for (int n = 1; n <= g.nbNoeuds; ++n) {
    if (bord[n]) continue;
    for (int j = 0; j < g.dimension; ++j) {
      const double t = std::sin(12.9898 * n + 78.233 * (j + 1)) * 43758.5453;
      g.coordonnees[g.dimension * (n - 1) + j] += amplitude * (2.0 * (t - std::floor(t)) - 1.0);
    }
  }
}

double minimum(const double* q, int n)
{
  double m = 1.0;
  for (int i = 0; i < n; ++i) m = std::min(m, q[i]);
  return m;
}

Mesure lance(MaillageGenere g, double amplitude)
{
  perturbe(g, amplitude);
  std::vector<double> coordonnees(static_cast<std::size_t>(g.dimension), 0.0);
  coordonnees.insert(coordonnees.end(), g.coordonnees.begin(), g.coordonnees.end());
  std::vector<int32_t> lignes(g.lignes.begin(), g.lignes.end());
  MaillageRemailleur source{};
  source.d = g.nbSommets;
  source.dim = g.dimension;
  source.nbn = g.nbNoeuds;
  source.nbt = g.nbLignes();
  source.connectivite = lignes.data();
  source.coordonnees = coordonnees.data();
  source.nbFaces = g.nbFaces;
  source.marge = 5;

  std::FILE* rien = std::fopen("/dev/null", "w");
  if (!rien) {
    std::perror("/dev/null");
    std::exit(1);
  }
  Mesure m;
  m.elements = source.nbt - source.nbFaces;
  double* qualites = nullptr;
  {
    // The input's qualities, for the line's information only.
    ExecutionRemailleur run(rien);
    MaillageRemailleur* r = run.remaille(source, "0\n", 1, &qualites);
    m.qualiteAvant = minimum(qualites, r->nbt - r->nbFaces);
    remailleurLibere(r);
    std::free(r);
    std::free(qualites);
  }
  ExecutionRemailleur run(rien);
  const double mur = horloge(CLOCK_MONOTONIC), processeur = horloge(CLOCK_PROCESS_CPUTIME_ID);
  MaillageRemailleur* r = run.remaille(source, "3\n0 1\nf\n", 1, &qualites);
  m.mur = horloge(CLOCK_MONOTONIC) - mur;
  m.processeur = horloge(CLOCK_PROCESS_CPUTIME_ID) - processeur;
  m.elementsApres = r->nbt - r->nbFaces;
  m.qualiteApres = minimum(qualites, m.elementsApres);
  remailleurLibere(r);
  std::free(r);
  std::free(qualites);
  std::fclose(rien);
  return m;
}

void imprime(const char* nom, const Mesure& m)
{
  std::printf("bench_remailleur %s : %d elements (-> %d), %.0f elements/s, mur %.3f s, processeur %.3f s, "
              "qualite min %.3f -> %.3f, charge %.2f\n",
              nom, m.elements, m.elementsApres, m.elements / m.processeur, m.mur, m.processeur, m.qualiteAvant,
              m.qualiteApres, charge());
}

}  // namespace

int main()
{
  remailleurFixeNiveauAffichage(0);
  struct Cas
  {
    const char* nom;
    MaillageGenere petit, grand;
    double amplitude;
  };
  const Cas cas[] = {
      {"2D", generateur::rectangleTriangles(71, 71, true), generateur::rectangleTriangles(224, 224, true), 0.2},
      {"3D", generateur::boiteTetraedres(12, 12, 12, true), generateur::boiteTetraedres(26, 26, 26, true), 0.1},
  };
  for (const Cas& c : cas) {
    const Mesure petit = lance(c.petit, c.amplitude);
    imprime(c.nom, petit);
    std::fflush(stdout);
    const Mesure grand = lance(c.grand, c.amplitude);
    imprime(c.nom, grand);
    const double rapport = (grand.processeur / grand.elements) / (petit.processeur / petit.elements);
    std::printf("bench_remailleur %s : temps par element a %d / a %d = %.2f (objectif <= 1.5)\n", c.nom,
                grand.elements, petit.elements, rapport);
  }
  return 0;
}
