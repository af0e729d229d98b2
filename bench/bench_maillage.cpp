// Reads a generated text mesh of tetrahedra and builds the element-neighbour
// table with each builder, at about 100 000 and about 1 000 000 elements.
// One line per figure: name, value, unit.
//
//   bench_maillage            both sizes, then the per-element time ratio
//   bench_maillage <n>        one box of n x n x n cubes (6 n^3 tetrahedra)

#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

double secondes(const std::function<void()>& f)
{
  const auto debut = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

long picMemoireMo()
{
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss / 1024; // kilobytes on Linux
}

struct Mesures
{
  int nbElements = 0;
  double hachage = 0;
};

// Best of a few runs: the figures are for the builders, not for the noise.
Mesures mesure(int n)
{
  const std::string chemin =
    (std::filesystem::temp_directory_path() / ("bench_maillage_" + std::to_string(n) + ".t")).string();
  {
    const MaillageGenere g = generateur::boiteTetraedres(n, n, n, false);
    if (!generateur::ecrisMaillageTexte(g, chemin)) {
      std::fprintf(stderr, "Erreur : impossible d'ecrire %s\n", chemin.c_str());
      std::exit(1);
    }
  }
  const std::string taille = std::to_string(n) + "^3";
  const int essais = 3;

  double lecture = 1e300;
  Maillage* m = nullptr;
  for (int i = 0; i < essais; ++i) {
    delete m;
    lecture = std::min(lecture, secondes([&] { m = new Maillage(chemin, 0); }));
  }
  Mesures r;
  r.nbElements = m->donneNbElementsVue();
  std::printf("tetraedres_%s %d\n", taille.c_str(), r.nbElements);
  std::printf("lecture_%s %.3f s\n", taille.c_str(), lecture);

  double hachage = 1e300, noeuds = 1e300;
  for (int i = 0; i < essais; ++i) hachage = std::min(hachage, secondes([&] { m->construireTdeT(); }));
  std::printf("construireTdeT_%s %.3f s\n", taille.c_str(), hachage);
  std::printf("construireTdeT_par_element_%s %.1f ns\n", taille.c_str(), 1e9 * hachage / r.nbElements);
  for (int i = 0; i < essais; ++i) noeuds = std::min(noeuds, secondes([&] { m->construireTdeTParNoeuds(); }));
  std::printf("construireTdeTParNoeuds_%s %.3f s\n", taille.c_str(), noeuds);
  std::printf("construireTdeTParNoeuds_par_element_%s %.1f ns\n", taille.c_str(), 1e9 * noeuds / r.nbElements);
  std::printf("pic_memoire_apres_%s %ld Mo\n", taille.c_str(), picMemoireMo());
  delete m;
  std::filesystem::remove(chemin);
  r.hachage = hachage;
  return r;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc > 1) {
    const int n = std::atoi(argv[1]);
    if (n < 1 || n > 200) {
      std::fprintf(stderr, "Erreur : taille de boite %s hors de 1..200\n", argv[1]);
      return 1;
    }
    mesure(n);
    return 0;
  }
  const Mesures petit = mesure(26);  // 105 456 tetrahedra
  const Mesures grand = mesure(55);  // 998 250 tetrahedra
  const double ratio = (grand.hachage / grand.nbElements) / (petit.hachage / petit.nbElements);
  std::printf("construireTdeT_rapport_par_element_1M_sur_100k %.2f\n", ratio);
  return 0;
}
