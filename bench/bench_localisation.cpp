// Point location in boxes of tetrahedra of about 100 000 and 1 000 000
// elements: 100 000 random points located by the trees of boxes and of
// spheres, one by one and as one batch (LocaliseLot, which visits the points
// along a space-filling curve), and, as the yardstick, by the linear scan one
// by one (on fewer points: it tests every element for each one). One line per
// figure: name, value, unit; the batch figures carry "_lot".
//
//   bench_localisation              both sizes, then the ratios
//   bench_localisation <n> <points> one box of n x n x n cubes (6 n^3 tetrahedra)

#include "enregistrement/Enregistrement.h"
#include "maillage/Localisation.h"
#include "parallele/LocalisationEssai.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

namespace {

// Processor time of this thread: the machine running the figures is shared,
// and time spent waiting for a core is not the locator's.
double secondes(const std::function<void()>& f)
{
  const auto maintenant = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  const double debut = maintenant();
  f();
  return maintenant() - debut;
}

void ligne(const std::string& nom, double valeur, const char* unite)
{
  std::printf("%s %.6g %s\n", nom.c_str(), valeur, unite);
  std::fflush(stdout);
}

struct Genre
{
  const char* methode;
  const char* objet;
  int tailleMax;
  const char* nom;
};

// Seconds per located point of each kind, keyed like the output lines.
struct Resultats
{
  int nbElements = 0;
  std::vector<double> parPoint;     // one per kind of `genres`
  std::vector<double> parPointLot;  // the trees' batch figures, one per tree
};

// The trees at the settings' default leaf capacity (and the box tree at a
// smaller one); the linear scan last.
const Genre genres[] = {{"Logarithmique", "Boite", 256, "arbre_boites_256"},
                        {"Logarithmique", "Boite", 32, "arbre_boites_32"},
                        {"Logarithmique", "Sphere", 256, "arbre_spheres_256"},
                        {"Lineaire", "Boite", 0, "lineaire_boites"}};
const int nbArbres = 3;

Resultats mesure(int n, int nbPoints, int nbPointsLineaire)
{
  const MaillageGenere g = generateur::boiteTetraedres(n, n, n, false);
  auto m = essai::maillageLocal(g);
  Resultats r;
  r.nbElements = m->nbElementsLocaux();
  const std::string taille = "_" + std::to_string(r.nbElements);
  ligne("elements" + taille, r.nbElements, "");
  const std::vector<double> points = essai::pointsAleatoires(nbPoints, 3, 0.0, n, 2024);
  for (const Genre& genre : genres) {
    const bool lineaire = std::string(genre.methode) == "Lineaire";
    if (lineaire && nbPointsLineaire == 0) {
      r.parPoint.push_back(0.0);
      continue;
    }
    std::unique_ptr<lot::Localisation> l;
    const double construction =
        secondes([&] { l.reset(m->fabriqueLocalisation(genre.methode, genre.objet, "Volume", genre.tailleMax, 0.001)); });
    const int combien = lineaire ? nbPointsLineaire : nbPoints;
    int trouves = 0;
    const double recherche = secondes([&] {
      double critere, lambda[4];
      for (int i = 0; i < combien; ++i) trouves += l->Localise(&points[3 * i], &critere, lambda, 0) >= 0;
    });
    ligne(std::string(genre.nom) + "_construction" + taille, construction, "s");
    ligne(std::string(genre.nom) + "_par_point" + taille, recherche / combien * 1e6, "us");
    ligne(std::string(genre.nom) + "_trouves" + taille, static_cast<double>(trouves) / combien, "");
    r.parPoint.push_back(recherche / combien);
    if (lineaire) continue;
    std::vector<int> lignes(combien);
    std::vector<double> criteres(combien), coordonnees(4 * static_cast<std::size_t>(combien));
    const double lot = secondes(
        [&] { l->LocaliseLot(points.data(), combien, 3, 0, lignes.data(), criteres.data(), coordonnees.data(), 4); });
    const auto trouvesLot = std::count_if(lignes.begin(), lignes.end(), [](int k) { return k >= 0; });
    ligne(std::string(genre.nom) + "_lot_par_point" + taille, lot / combien * 1e6, "us");
    ligne(std::string(genre.nom) + "_lot_trouves" + taille, static_cast<double>(trouvesLot) / combien, "");
    r.parPointLot.push_back(lot / combien);
  }
  return r;
}

} // namespace

int main(int argc, char** argv)
{
  modeVerbeux = false;  // no registration listing
  enregistreExemplaires();
  if (argc == 3) {
    const int n = std::atoi(argv[1]), nbPoints = std::atoi(argv[2]);
    if (n < 1 || n > 120 || nbPoints < 1) {
      std::fprintf(stderr, "Erreur : bench_localisation <n de 1 a 120> <points >= 1>\n");
      return 1;
    }
    mesure(n, nbPoints, std::min(nbPoints, 1000));
    return 0;
  }
  // 6 n^3 tetrahedra: 105 456 and 1 053 696.
  const Resultats petit = mesure(26, 100000, 1000);
  const Resultats grand = mesure(56, 100000, 0);
  for (int k = 0; k < nbArbres; ++k) {
    ligne(std::string("rapport_") + genres[k].nom + "_1M_sur_100k", grand.parPoint[k] / petit.parPoint[k], "");
    ligne(std::string("rapport_lineaire_sur_") + genres[k].nom + "_100k", petit.parPoint[nbArbres] / petit.parPoint[k],
          "");
    ligne(std::string("rapport_") + genres[k].nom + "_lot_1M_sur_100k", grand.parPointLot[k] / petit.parPointLot[k], "");
    ligne(std::string("rapport_lineaire_sur_") + genres[k].nom + "_lot_100k",
          petit.parPoint[nbArbres] / petit.parPointLot[k], "");
  }
  return 0;
}
