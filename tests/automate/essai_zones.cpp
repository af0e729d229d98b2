// The zone mode of essai_automate: a bar of triangles along x that a band
// of one growth structure's zone crosses at constant speed. At each step the
// elements the band reaches enter the zone (state 2), those it covered stay
// (1) and those it leaves behind leave (-1); the cell transfer seeds nuclei
// in the cells of the entering elements (automatic cell creation) and
// destroys those of the leaving ones. The run is made twice, the bar dealt
// in slices over the processes and then all on the master: the nuclei left
// waiting (cell, threshold, angle, kind), gathered and sorted, must be the
// same.
//
// Keys of the block "Automate" in this mode: "Barre" ("Longueur",
// "Largeur", "NbX", "NbY": the bar [0, Longueur] x [0, Largeur] cut in NbX
// by NbY squares of two triangles), "PasCellule", "Graine" (the seed of the
// nucleation draws), "Zones" ("Vitesse", "Largeur" of the band, "NbPas") and
// "Sites" (the structure's nucleation-site list).
#include "TransfertEssai.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <sstream>
#include <tuple>
#include <vector>

using namespace essai;

namespace {

using GermeZone = std::tuple<std::uint32_t, double, double, int>;

double reel(ManagerDeFichier& b, const char* cle)
{
  if (!b.existeCle(std::string(cle))) ErreurFatale("Erreur : essai_automate, la cle Automate.%s manque\n", cle);
  double x = 0.0;
  b.lireCleFormatee(x, std::string(cle));
  return x;
}

struct ParametresZones {
  MaillageGenere barre;
  double h = 0.0;
  std::uint32_t graine = 0;
  double vitesse = 0.0, largeur = 0.0;
  int nbPas = 0;
  std::vector<double> sites;
};

// The band covers [front - largeur, front) at step k, front = k vitesse.
double etatBande(const ParametresZones& p, double x, int k)
{
  auto dedans = [&](int pas) {
    const double front = pas * p.vitesse;
    return pas > 0 && x < front && x >= front - p.largeur;
  };
  const bool avant = dedans(k - 1), maintenant = dedans(k);
  if (maintenant) return avant ? 1.0 : 2.0;
  return avant ? -1.0 : 0.0;
}

// Every waiting nucleus of the run with the bar dealt by `procs`, gathered
// on every process and sorted.
std::vector<GermeZone> germesDeLaBande(const ParametresZones& p, const std::vector<int>& procs)
{
  const MaillageGenere& g = p.barre;
  std::vector<int> tous(g.nbLignes());
  for (int e = 0; e < g.nbLignes(); ++e) tous[e] = e;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int n = 0; n < g.nbNoeuds; ++n)
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], g.coordonnees[2 * n + k]);
      hi[k] = std::max(hi[k], g.coordonnees[2 * n + k]);
    }
  Transfert t(g, procs, true, p.h, {lo[0], lo[1], hi[0], hi[1]}, tous);
  std::vector<std::vector<double>> sites = {p.sites};
  std::ostringstream journal;
  testing::internal::CaptureStdout();
  t.grille.lireSitesGermination(sites, t.grains, journal, false, false);
  testing::internal::GetCapturedStdout();
  t.grille.graineGermination = p.graine;

  const int n = t.maillage().nbElementsLocaux();
  std::vector<double> centres(n);
  for (int i = 0; i < n; ++i) {
    const int e = t.elementsGlobaux[i];
    double x = 0.0;
    for (int v = 0; v < 3; ++v) x += g.coordonnees[2 * (g.lignes[3 * e + v] - 1)] / 3.0;
    centres[i] = x;
  }
  for (int k = 1; k <= p.nbPas; ++k) {
    for (int i = 0; i < n; ++i) *t.zones[0]->getAdresseValeur(i, 0) = etatBande(p, centres[i], k);
    const std::string sortie = t.transfere();
    if (!sortie.empty()) std::printf("%s", sortie.c_str());
  }

  std::vector<double> local;
  for (const auto& [c, G] : t.attente)
    for (const auto& [seuil, D] : G.germes) {
      const float* a = D->donneOrientation(0);
      local.insert(local.end(), {static_cast<double>(c), seuil, a ? a[0] : 0.0, static_cast<double>(D->donneType())});
    }
  const int P = nbProcsEssai();
  int taille = static_cast<int>(local.size());
  std::vector<int> tailles(P), debuts(P, 0);
  MPI_Allgather(&taille, 1, MPI_INT, tailles.data(), 1, MPI_INT, communicateur());
  for (int q = 1; q < P; ++q) debuts[q] = debuts[q - 1] + tailles[q - 1];
  std::vector<double> tout(debuts[P - 1] + tailles[P - 1]);
  MPI_Allgatherv(local.data(), taille, MPI_DOUBLE, tout.data(), tailles.data(), debuts.data(), MPI_DOUBLE,
                 communicateur());
  std::vector<GermeZone> r;
  for (std::size_t m = 0; m + 4 <= tout.size(); m += 4)
    r.emplace_back(static_cast<std::uint32_t>(tout[m]), tout[m + 1], tout[m + 2], static_cast<int>(tout[m + 3]));
  std::sort(r.begin(), r.end());
  return r;
}

} // namespace

int essaiZones(ManagerDeFichier& bloc)
{
  ParametresZones p;
  std::unique_ptr<ManagerDeFichier> barre(bloc.creeManagerCle("Barre"));
  std::unique_ptr<ManagerDeFichier> zones(bloc.creeManagerCle("Zones"));
  if (!barre || !zones) ErreurFatale("Erreur : essai_automate, les blocs Automate.Barre et Automate.Zones manquent\n");
  const double L = reel(*barre, "Longueur"), W = reel(*barre, "Largeur");
  const int nx = static_cast<int>(reel(*barre, "NbX")), ny = static_cast<int>(reel(*barre, "NbY"));
  if (!(L > 0.0) || !(W > 0.0) || nx < 1 || ny < 1 || nx > 10000 || ny > 10000)
    ErreurFatale("Erreur : essai_automate, barre invalide\n");
  p.barre = generateur::rectangleTriangles(nx, ny, false);
  for (int n = 0; n < p.barre.nbNoeuds; ++n) {
    p.barre.coordonnees[2 * n] *= L / nx;
    p.barre.coordonnees[2 * n + 1] *= W / ny;
  }
  p.h = reel(bloc, "PasCellule");
  p.graine = static_cast<std::uint32_t>(reel(bloc, "Graine"));
  p.vitesse = reel(*zones, "Vitesse");
  p.largeur = reel(*zones, "Largeur");
  p.nbPas = static_cast<int>(reel(*zones, "NbPas"));
  {
    std::istream* flux = bloc.ouvreFluxCle(std::string("Sites"));
    double v = 0.0;
    while (*flux >> v) p.sites.push_back(v);
    bloc.fermeFlux("Sites", flux);
  }

  const int nbElements = p.barre.nbLignes();
  const std::vector<GermeZone> reparti = germesDeLaBande(p, tranches(nbElements, nbProcsEssai()));
  const std::vector<GermeZone> seul = germesDeLaBande(p, std::vector<int>(nbElements, 0));
  const bool identiques = !reparti.empty() && reparti == seul;
  if (rangEssai() == 0) {
    std::printf("Germes en attente = %zu\n", reparti.size());
    std::printf("Germes identiques sur un processus : %s\n", identiques ? "oui" : "non");
  }
  return identiques ? 0 : 1;
}
