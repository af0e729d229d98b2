// The particle pair items over 10^6 pairs of spheres and fibres in a box of
// 20^3 (each B within about one diameter of its A), one process: ISInteractions
// (contact law with torque) without images and in sheared-periodic mode (45
// positions of A tried in three dimensions), and ISDistanceEntreParticules
// (gap, direction, row) without images and in sheared mode. Each entry is
// swept as the sweep driver does it: the views are pointed at the pair's
// values, then the item computes.
//
// Prints pairs per second (best of the runs) for each, each sheared
// figure's time over the same item without images, and, as the yardstick of
// the same run, a plain loop of the sphere contact law over the same arrays
// (no views, no shapes), with ISInteractions' time over it. Goals: 10^7 pairs/s at
// least for ISInteractions without images; the sheared modes within 50 times
// their run without images.
//
//   bench_particules [pairs [runs]]

#include "OutilsBench.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace bench;

namespace {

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

// One value block per entry and field: `tailles[k]` values of field k for
// each of n entries, the views re-pointed at every entry.
struct Champs {
  int n;
  std::vector<unsigned> tailles;
  std::vector<std::vector<double>> valeurs;
  std::vector<std::unique_ptr<nuv::ItemChamp>> vues;
  std::vector<nuv::ItemChamp*> liste;
  Champs(int n_, std::vector<unsigned> t) : n(n_), tailles(std::move(t))
  {
    for (unsigned c : tailles) {
      valeurs.emplace_back(static_cast<std::size_t>(n) * c, 0.0);
      vues.emplace_back(c == 1 ? static_cast<nuv::ItemChamp*>(new nuv::ItemChampScalaire(1))
                               : static_cast<nuv::ItemChamp*>(new nuv::ItemChampVecteur(c, 1)));
      liste.push_back(vues.back().get());
    }
    pointe(0);
  }
  double* v(std::size_t k, int e) { return valeurs[k].data() + static_cast<std::size_t>(e) * tailles[k]; }
  void pointe(int e)
  {
    for (std::size_t k = 0; k < liste.size(); ++k) liste[k]->setAdresse(v(k, e));
  }
};

double balaie(nuv::ItemSolveur& it, Champs& p, Champs& s, int runs)
{
  it.setItemsParametre(&p.liste);
  it.setItemsSolution(&s.liste);
  double meilleur = 1e300;
  for (int r = 0; r < runs; ++r) {
    const double t = chronometre([&] {
      it.prepare();
      for (int e = 0; e < p.n; ++e) {
        p.pointe(e);
        s.pointe(e);
        it.calcule();
      }
      it.termine();
    });
    meilleur = std::min(meilleur, t);
  }
  return meilleur;
}

// Pair data: centres, codes (about one fibre in three), radii, orientations.
struct Paires {
  std::vector<double> a, b, oa, ob, ra, rb;
  std::vector<int> ca, cb;
  explicit Paires(int n)
  {
    std::mt19937 g(12345);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int e = 0; e < n; ++e) {
      for (int i = 0; i < 3; ++i) {
        const double x = 20.0 * u(g);
        a.push_back(x);
        b.push_back(x + 1.2 * (u(g) - 0.5));
        oa.push_back(u(g) - 0.5);
        ob.push_back(u(g) - 0.5);
      }
      ca.push_back(u(g) < 0.33 ? 2 : 1);
      cb.push_back(u(g) < 0.33 ? 2 : 1);
      ra.push_back(0.2 + 0.1 * u(g));
      rb.push_back(0.2 + 0.1 * u(g));
    }
  }
};

} // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  return executeBench([&] {
    if (n < 1 || runs < 1) arrete("usage : bench_particules [paires >= 1 [essais >= 1]]");
    const std::string dossier = dossierTemporaire("bench_particules");
    const Paires paires(n);
    ligne("paires", n, "");
    ligne("objectif_interactions_sans_images_min", 1e7, "paires/s");
    ligne("objectif_cisaille_sur_sans_images_max", 50, "");

    // ISInteractions: 0 A, 1 B, then (k = 2) 2 periods, 3 offset, k + 2 ..
    // k + 7 codes, radii, orientations.
    const auto interactions = [&](int k) {
      std::vector<unsigned> t = {3, 3};
      if (k >= 1) t.push_back(3);
      if (k == 2) t.push_back(1);
      for (unsigned c : {1u, 1u, 1u, 1u, 3u, 3u}) t.push_back(c);
      Champs p(n, t);
      for (int e = 0; e < n; ++e) {
        for (int i = 0; i < 3; ++i) {
          p.v(0, e)[i] = paires.a[3 * e + i];
          p.v(1, e)[i] = paires.b[3 * e + i];
          p.v(k + 6, e)[i] = paires.oa[3 * e + i];
          p.v(k + 7, e)[i] = paires.ob[3 * e + i];
          if (k >= 1) p.v(2, e)[i] = 20.0;
        }
        if (k == 2) p.v(3, e)[0] = 27.0;
        p.v(k + 2, e)[0] = paires.ca[e];
        p.v(k + 3, e)[0] = paires.cb[e];
        p.v(k + 4, e)[0] = paires.ra[e];
        p.v(k + 5, e)[0] = paires.rb[e];
      }
      return p;
    };
    Champs forces(n, {3, 3});
    double temps[2];
    for (int k : {0, 2}) {
      Champs p = interactions(k);
      std::unique_ptr<nuv::ItemSolveur> it =
          item("{ Type= ISInteractions } { Dimension= 3 } { TypeInteraction= 1 } { ToleranceParticules= 0.1 } "
               "{ Couple= 1 } { Periodicite= " +
                   std::to_string(k) + " }",
               dossier, k == 0 ? "interactions" : "interactions_cisaille");
      temps[k / 2] = balaie(*it, p, forces, runs);
    }
    // The yardstick: the contact law between spheres, inline.
    std::vector<double> sortie(3 * static_cast<std::size_t>(n));
    double direct = 1e300;
    for (int r = 0; r < runs; ++r)
      direct = std::min(direct, chronometre([&] {
        for (int e = 0; e < n; ++e) {
          const double* a = &paires.a[3 * e];
          const double* b = &paires.b[3 * e];
          const double D[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
          const double c = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
          const double g = c - (paires.ra[e] + paires.rb[e]), t = 0.1;
          const double f = c > 1e-5 && g < t ? (g - t) * (g - t) / (t * t) / c : 0.0;
          for (int i = 0; i < 3; ++i) sortie[3 * e + i] = f * D[i];
        }
      }));
    double controle = 0.0;
    for (double x : sortie) controle += x;
    ligne("boucle_directe_somme_forces", controle, "");
    ligne("boucle_directe_paires_par_s", n / direct, "paires/s");
    ligne("interactions_sur_boucle_directe", temps[0] / direct, "");
    ligne("interactions_sans_images_paires_par_s", n / temps[0], "paires/s");
    ligne("interactions_cisaille_paires_par_s", n / temps[1], "paires/s");
    ligne("interactions_cisaille_sur_sans_images", temps[1] / temps[0], "");

    // ISDistanceEntreParticules: A (0-3), B (4-7), mode, periods, offset.
    Champs ecarts(n, {1, 3, 1});
    for (int mode : {0, 2}) {
      Champs p(n, {1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1});
      for (int e = 0; e < n; ++e) {
        for (int i = 0; i < 3; ++i) {
          p.v(1, e)[i] = paires.a[3 * e + i];
          p.v(3, e)[i] = paires.oa[3 * e + i];
          p.v(5, e)[i] = paires.b[3 * e + i];
          p.v(7, e)[i] = paires.ob[3 * e + i];
          p.v(9, e)[i] = 20.0;
        }
        p.v(0, e)[0] = paires.ca[e];
        p.v(2, e)[0] = paires.ra[e];
        p.v(4, e)[0] = paires.cb[e];
        p.v(6, e)[0] = paires.rb[e];
        p.v(8, e)[0] = mode;
        p.v(10, e)[0] = 27.0;
      }
      std::unique_ptr<nuv::ItemSolveur> it = item("{ Type= ISDistanceEntreParticules }", dossier,
                                                  mode == 0 ? "distance" : "distance_cisaille");
      temps[mode / 2] = balaie(*it, p, ecarts, runs);
    }
    ligne("distance_sans_images_paires_par_s", n / temps[0], "paires/s");
    ligne("distance_cisaille_paires_par_s", n / temps[1], "paires/s");
    ligne("distance_cisaille_sur_sans_images", temps[1] / temps[0], "");
    std::filesystem::remove_all(dossier);
    return 0;
  });
}
