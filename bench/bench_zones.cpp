// Inside tests of zones on 1 000 000 random points of [-0.5, 1.5]^3: a
// ZoneCube (the unit cube), a ZoneTube, and a ZoneOperateur of three zones
// (box or tube, minus a smaller box), each through the form taking a pointer
// and n, the box also through the vector form. The yardstick is the plain
// algorithm: the same six half-space tests written on raw arrays. The goal
// is at least 5e6 ZoneCube queries per second on one core, with no
// allocation in the pointer form (counted by a replaced operator new).
// A turning ZoneVis (two flights) and ZoneBiVisBiFilet (two lobes), whose
// frame is built when they are read, aim at 2e6 queries per second.
//
// One line per figure: name, value, unit. Processor time of the thread
// (the machine is shared), wall time beside it; the median of five runs.
//
//   bench_zones [points]

#include "CompteAllocations.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/zones/Zone.h"
#include "utilitaires/Drapeaux.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

using bench::allocations;

namespace {

double horloge(clockid_t c)
{
  timespec t{};
  clock_gettime(c, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Mesure {
  double cpu, mur;
  long long allocations;
  long long dedans;
};

// The median (by processor time) of five runs of the loop over the points.
Mesure mesure(const std::function<long long()>& boucle)
{
  std::vector<Mesure> m;
  for (int essai = 0; essai < 5; ++essai) {
    const long long a0 = allocations.load();
    const double c0 = horloge(CLOCK_THREAD_CPUTIME_ID), w0 = horloge(CLOCK_MONOTONIC);
    const long long dedans = boucle();
    const double c1 = horloge(CLOCK_THREAD_CPUTIME_ID), w1 = horloge(CLOCK_MONOTONIC);
    m.push_back({c1 - c0, w1 - w0, allocations.load() - a0, dedans});
  }
  std::sort(m.begin(), m.end(), [](const Mesure& a, const Mesure& b) { return a.cpu < b.cpu; });
  return m[2];
}

void ligne(const std::string& nom, double valeur, const char* unite)
{
  std::printf("%s %.6g %s\n", nom.c_str(), valeur, unite);
  std::fflush(stdout);
}

void rapporte(const std::string& nom, const Mesure& m, long long n)
{
  ligne(nom + "_requetes_par_seconde_cpu", static_cast<double>(n) / m.cpu, "1/s");
  ligne(nom + "_requetes_par_seconde_mur", static_cast<double>(n) / m.mur, "1/s");
  ligne(nom + "_allocations_par_requete", static_cast<double>(m.allocations) / static_cast<double>(n), "1");
  ligne(nom + "_points_dedans", static_cast<double>(m.dedans), "1");
}

std::string plan(const char* cle, double px, double py, double pz, double nx, double ny, double nz)
{
  char texte[256];
  std::snprintf(texte, sizeof texte, "{ %s= { dimension= 3 } { point= %g %g %g } { normale= %g %g %g } } ", cle, px,
                py, pz, nx, ny, nz);
  return texte;
}

// The six faces of the box [a, b]^3, normals out.
std::string boite(double a, double b)
{
  return plan("plan_1", a, a, a, -1, 0, 0) + plan("plan_2", b, a, a, 1, 0, 0) + plan("plan_3", a, a, a, 0, -1, 0) +
         plan("plan_4", a, b, a, 0, 1, 0) + plan("plan_5", a, a, a, 0, 0, -1) + plan("plan_6", a, a, b, 0, 0, 1);
}

const std::string tube = plan("plan", 0.5, 0.5, 1, 0, 0, 1) +
                         "{ hauteur= 1 } { rayon_interne= 0.2 } { rayon_externe= 0.5 } ";

// Screws along x through the middle of the box, at a time that turns them.
const std::string vis = plan("plan", -0.5, 0.5, 0.5, 1, 0, 0) +
                        "{ L0= 0.5 } { nb_pas= 4 } { rayon_interne= 0.3 } { rayon_externe= 0.7 } "
                        "{ largeur_filet= 0.1 } { nb_filet= 2 } { Rotation= { vitesse_rotation= 1 } } ";
const std::string biVis = plan("plan", -0.5, 0.5, 0.5, 1, 0, 0) +
                          "{ L0= 0.5 } { nb_pas= 4 } { rayon_interne= 0.3 } { rayon_externe= 0.7 } "
                          "{ largeur_filet= 0.2 } { rot_init= 0.2 } { Rotation= { vitesse_rotation= 1 } } ";

} // namespace

int main(int argc, char** argv)
{
  modeVerbeux = false; // no registration listing
  enregistreExemplaires();
  modeVerbeuxDonnees = 0;
  const long long n = argc > 1 ? std::atoll(argv[1]) : 1000000;
  if (n <= 0) {
    std::fprintf(stderr, "Erreur : bench_zones : nombre de points %s invalide\n", argv[1]);
    return 1;
  }

  // The zones' data file, in a folder of its own.
  std::string modele = (std::filesystem::temp_directory_path() / "bench_zones_XXXXXX").string();
  if (!mkdtemp(modele.data())) {
    std::perror("Erreur : bench_zones : mkdtemp");
    return 1;
  }
  const std::filesystem::path dossier = modele;
  const std::string fichier = (dossier / "zones.kwd").string();
  {
    std::ofstream f(fichier);
    f << "{ Cube= " << boite(0, 1) << "}\n";
    f << "{ Tube= " << tube << "}\n";
    f << "{ Operateur= { tabZone= A , B , C } { tabOPERATEUR= UNION , SOUSTRACTION }\n"
      << "  { A= { typeZone= ZoneCube } { ZoneCube= " << boite(0, 1) << "} }\n"
      << "  { B= { typeZone= ZoneTube } { ZoneTube= " << tube << "} }\n"
      << "  { C= { typeZone= ZoneCube } { ZoneCube= " << boite(0.25, 0.75) << "} } }\n";
    f << "{ Vis= " << vis << "}\n";
    f << "{ BiVis= " << biVis << "}\n";
  }
  ManagerDeFichier racine(fichier);
  const auto lit = [&](const char* type, const char* cle, double t = 0.0) {
    std::unique_ptr<Zone> z(Zone::creeZone(type));
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(cle));
    z->setTemps(t);
    z->Lire_MDF(bloc.get()); // the missing motion key is named on stderr
    return z;
  };
  const std::unique_ptr<Zone> cube = lit("ZoneCube", "Cube");
  const std::unique_ptr<Zone> tubeZone = lit("ZoneTube", "Tube");
  const std::unique_ptr<Zone> operateur = lit("ZoneOperateur", "Operateur");
  const std::unique_ptr<Zone> visZone = lit("ZoneVis", "Vis", 0.3);
  const std::unique_ptr<Zone> biVisZone = lit("ZoneBiVisBiFilet", "BiVis", 0.3);
  std::filesystem::remove_all(dossier);

  std::mt19937_64 alea(12345);
  std::uniform_real_distribution<double> u(-0.5, 1.5);
  std::vector<double> points(static_cast<std::size_t>(3 * n));
  for (double& x : points) x = u(alea);
  const double* p = points.data();

  // The plain algorithm: the unit cube's six half-space tests, (x - c) . n
  // < 0 on each face (the faces themselves are on the zone's planes only
  // under its tolerance; on random points they have measure 0).
  const double faces[6][6] = {{0, 0, 0, -1, 0, 0}, {1, 0, 0, 1, 0, 0}, {0, 0, 0, 0, -1, 0},
                              {0, 1, 0, 0, 1, 0},  {0, 0, 0, 0, 0, -1}, {0, 0, 1, 0, 0, 1}};
  const Mesure simple = mesure([&] {
    long long dedans = 0;
    for (long long i = 0; i < n; ++i) {
      const double* x = p + 3 * i;
      bool d = true;
      for (int f = 0; f < 6 && d; ++f)
        d = (x[0] - faces[f][0]) * faces[f][3] + (x[1] - faces[f][1]) * faces[f][4] +
                (x[2] - faces[f][2]) * faces[f][5] <=
            0.0;
      dedans += d;
    }
    return dedans;
  });
  const auto pointeur = [&](const Zone& z) {
    return mesure([&] {
      long long dedans = 0;
      for (long long i = 0; i < n; ++i) dedans += z.Contiens_tu(p + 3 * i, 3);
      return dedans;
    });
  };
  const Mesure cubePointeur = pointeur(*cube);
  const Mesure cubeVecteur = mesure([&] {
    long long dedans = 0;
    Vecteur<double> v(3);
    for (long long i = 0; i < n; ++i) {
      for (std::uint32_t k = 0; k < 3; ++k) *v.element(k) = p[3 * i + k];
      dedans += cube->Contiens_tu(v);
    }
    return dedans;
  });
  const Mesure tubePointeur = pointeur(*tubeZone);
  const Mesure operateurPointeur = pointeur(*operateur);
  const Mesure visPointeur = pointeur(*visZone);
  const Mesure biVisPointeur = pointeur(*biVisZone);

  ligne("points", static_cast<double>(n), "1");
  rapporte("algorithme_simple_cube", simple, n);
  rapporte("ZoneCube_pointeur", cubePointeur, n);
  rapporte("ZoneCube_vecteur", cubeVecteur, n);
  rapporte("ZoneTube_pointeur", tubePointeur, n);
  rapporte("ZoneOperateur_trois_zones_pointeur", operateurPointeur, n);
  ligne("objectif_ZoneCube_requetes_par_seconde", 5e6, "1/s");
  ligne("ZoneCube_pointeur_sur_objectif", static_cast<double>(n) / cubePointeur.cpu / 5e6, "1");
  ligne("ZoneCube_pointeur_sur_algorithme_simple", simple.cpu / cubePointeur.cpu, "1");
  rapporte("ZoneVis_pointeur", visPointeur, n);
  rapporte("ZoneBiVisBiFilet_pointeur", biVisPointeur, n);
  ligne("objectif_vis_requetes_par_seconde", 2e6, "1/s");
  ligne("ZoneVis_pointeur_sur_objectif", static_cast<double>(n) / visPointeur.cpu / 2e6, "1");
  ligne("ZoneBiVisBiFilet_pointeur_sur_objectif", static_cast<double>(n) / biVisPointeur.cpu / 2e6, "1");
  // Same points, same answers (the cube's faces hold no random point).
  if (cubePointeur.dedans != simple.dedans || cubeVecteur.dedans != simple.dedans) {
    std::fprintf(stderr, "Erreur : bench_zones : le cube et l'algorithme simple different (%lld, %lld, %lld)\n",
                 cubePointeur.dedans, cubeVecteur.dedans, simple.dedans);
    return 1;
  }
  return 0;
}
