// Direct level-set reinitialisation of a spherical contour (a circle in 2D,
// a sphere in 3D) on meshes of about a million elements cut in slabs over the
// processes, run as in a case (domain files, data file, models). One line per
// figure (master only): name, value, unit.
//
// Figures per dimension: own nodes reinitialised per second over all
// processes without cut-off (one run) and with a cut-off of three cells
// (median of the runs, slowest process), the four stage timers of the model, and, on the
// master over the whole contour, the bounded tree query against the scan of
// every piece on a sample of nodes (same answers, the time ratio, and the
// pieces the tree evaluates per query, which the load does not change).
//
//   mpirun -np 4 bench_reinit               707^2 squares in 2D, 55^3 cubes in 3D, 3 runs
//   mpirun -np 4 bench_reinit <n2> <n3> <runs>
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "modeles/levelset/ArbreContour.h"
#include "modeles/levelset/ModeleReinitLevelSetDRT.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace bench;

struct Sphere {
  double centre[3];
  double rayon;
  int dimension;
  double operator()(const double* x) const
  {
    double s = 0;
    for (int i = 0; i < dimension; ++i) s += (x[i] - centre[i]) * (x[i] - centre[i]);
    return std::sqrt(s) - rayon;
  }
};

// Piece distances evaluated by the tree, a figure the machine's load does
// not change.
long long evaluations = 0;
double segmentCompte(const double* p, const double* s)
{
  ++evaluations;
  return distancePointSegment2D(p, s);
}
double triangleCompte(const double* p, const double* t)
{
  ++evaluations;
  return distancePointTriangle3D(p, t);
}

double secondes(std::chrono::steady_clock::time_point debut)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// The tree query against the scan of every piece, on the master, over the
// pieces of the whole mesh and about 2 000 of its nodes, without bound and
// with a bound of three cells (as a cut-off gives).
void arbreContreBalayage(const std::string& prefixe, const MaillageGenere& g, const Sphere& phi)
{
  if (rang() != 0) return;
  const int d = g.dimension, s = g.nbSommets;
  std::vector<double> pieces;
  for (int e = 0; e < g.nbLignes(); ++e) {
    double X[12], valeurs[4], morceaux[18];
    for (int v = 0; v < s; ++v) {
      const double* x = &g.coordonnees[static_cast<std::size_t>(g.lignes[e * s + v] - 1) * d];
      std::copy(x, x + d, X + v * d);
      valeurs[v] = phi(x);
    }
    const int n = extraitContourElement(X, valeurs, s, d, morceaux);
    pieces.insert(pieces.end(), morceaux, morceaux + n * d * d);
  }
  const std::size_t nbPieces = pieces.size() / (d * d);
  std::vector<const double*> liste(nbPieces);
  for (std::size_t k = 0; k < nbPieces; ++k) liste[k] = pieces.data() + k * d * d;
  auto debut = std::chrono::steady_clock::now();
  const ArbreContour arbre(liste, 0, d);
  const double construction = secondes(debut);

  const DistancePiece f = d == 2 ? distancePointSegment2D : distancePointTriangle3D;
  const int pas = std::max(1, g.nbNoeuds / 2000);
  ligne((prefixe + "_pieces_contour").c_str(), double(nbPieces), "pieces");
  ligne((prefixe + "_construction_arbre").c_str(), construction, "s");
  // The scan of every piece (its answers bounded the same way).
  for (double borne : {DBL_MAX, 3.0}) {
    std::vector<double> parArbre, parBalayage;
    debut = std::chrono::steady_clock::now();
    for (int j = 0; j < g.nbNoeuds; j += pas)
      parArbre.push_back(arbre.distance(&g.coordonnees[std::size_t(j) * d], f, borne));
    const double tArbre = secondes(debut);
    debut = std::chrono::steady_clock::now();
    for (int j = 0; j < g.nbNoeuds; j += pas) {
      double meilleure = borne;
      for (std::size_t k = 0; k < nbPieces; ++k)
        meilleure = std::min(meilleure, f(&g.coordonnees[std::size_t(j) * d], pieces.data() + k * d * d));
      parBalayage.push_back(meilleure);
    }
    const double tBalayage = secondes(debut);
    int differences = 0;
    for (std::size_t k = 0; k < parArbre.size(); ++k) differences += parArbre[k] != parBalayage[k];
    evaluations = 0;
    for (int j = 0; j < g.nbNoeuds; j += pas)
      arbre.distance(&g.coordonnees[std::size_t(j) * d], d == 2 ? segmentCompte : triangleCompte, borne);
    const std::string nom = prefixe + (borne < DBL_MAX ? "_borne_3" : "_sans_borne");
    ligne((nom + "_pieces_evaluees_par_requete").c_str(), double(evaluations) / parArbre.size(), "pieces");
    ligne((nom + "_noeuds_echantillon").c_str(), double(parArbre.size()), "noeuds");
    ligne((nom + "_requetes_arbre").c_str(), parArbre.size() / tArbre, "noeuds/s");
    ligne((nom + "_requetes_balayage").c_str(), parBalayage.size() / tBalayage, "noeuds/s");
    ligne((nom + "_arbre_sur_balayage").c_str(), tBalayage / tArbre, "x");
    ligne((nom + "_reponses_differentes").c_str(), differences, "noeuds");
  }
}

// The mesh in slabs through domain files, the model run `essais` times with
// and without cut-off; the figures of the runs.
void mesureModele(const std::string& prefixe, const MaillageGenere& g, const Sphere& phi, double coupure, int essais,
                  const std::string& dossier)
{
  const std::string base = dossier + "/" + prefixe;
  {
    PartieEssai partie = partieDe(g, tranches(g.nbLignes() - g.nbFaces, nbProcessus()), rang());
    if (partie.maillage->ecrireDomaine(base + "_" + std::to_string(rang())) != 1) arrete("fichier de domaine");
  }
  const std::string fichier = base + ".kwd";
  if (rang() == 0) {
    std::ofstream(fichier)
      << "{ Maillage= { Type= ModeleMaillage } { Mpar= " << base << " } }\n"
      << "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      << "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Phi } { Data= ValeurItem 1 0 } }\n"
      << "          { Champ= { Type= P1_Scalaire_Par } { Nom= D } { Data= ValeurItem 1 0 } }\n"
      << "          { Champ= { Type= P0C_Scalaire_Par } { Nom= R } { Data= 1 1 0 } } } }\n"
      << "{ Reinit= { Type= ModeleReinitLevelSetDRT } { Dependance= { Maillage= Maillage } { Champ= Phi } { Champ= R } }\n"
      << "  { DependanceModifiable= { Champ= D } }\n"
      << "  { Data= { NbChampParametre= 2 } { ChampParametre= Phi R } { NbChampSolution= 1 } { ChampSolution= D } } }\n";
  }
  MPI_Barrier(essai::communicateur());
  ManagerDeFichier donnees(fichier);
  creeModeles(&donnees);
  miseEnRelationDesModeles();
  activationDesModeles();

  Champ_Par* levelSet = *trouveChamp("Phi");
  Champ_Par* r = *trouveChamp("R");
  const MaillageT& m = *levelSet->getPartitionnement()->donneMaillage();
  for (int j = 1; j <= m.donneNbNoeuds(); ++j) levelSet->donneValeurs(j)[0] = phi(m.donneCoordonneesNoeud(j));
  const double noeuds = reduit(m.donneNbNoeuds(), MPI_SUM);
  ligne((prefixe + "_noeuds").c_str(), noeuds, "noeuds");
  ligne((prefixe + "_elements").c_str(), reduit(m.nbElementsLocaux(), MPI_SUM), "elements");

  Modele* modele = trouveModele("Reinit");
  const auto* reinit = dynamic_cast<const ModeleReinitLevelSetDRT*>(modele);
  for (double c : {0.0, coupure}) {
    r->donneValeurs(0)[0] = c;
    const double avant[4] = {reinit->donneTempsContour(), reinit->donneTempsCommunication(),
                             reinit->donneTempsArbre(), reinit->donneTempsDistance()};
    // Without cut-off every node is searched, most of them far from the
    // contour: one run.
    const int n = c > 0 ? essais : 1;
    std::vector<double> temps;
    for (int k = 0; k < n; ++k) temps.push_back(chronometre([&] { modele->Resoudre(); }));
    const std::string nom = prefixe + (c > 0 ? "_coupure" : "_sans_coupure");
    ligne((nom + "_noeuds_par_seconde").c_str(), noeuds / mediane(temps), "noeuds/s");
    ligne((nom + "_temps_median").c_str(), mediane(temps), "s");
    const double apres[4] = {reinit->donneTempsContour(), reinit->donneTempsCommunication(),
                             reinit->donneTempsArbre(), reinit->donneTempsDistance()};
    const char* etapes[4] = {"_contour", "_communication", "_arbre", "_distance"};
    for (int i = 0; i < 4; ++i)
      ligne((nom + etapes[i]).c_str(), reduit((apres[i] - avant[i]) / n, MPI_MAX), "s");
  }
  detruitModeles();
}

} // namespace

int main(int argc, char** argv)
{
  const int n2 = argc > 1 ? std::atoi(argv[1]) : 707;
  const int n3 = argc > 2 ? std::atoi(argv[2]) : 55;
  const int essais = argc > 3 ? std::atoi(argv[3]) : 3;
  return executeBench([&] {
    if (n2 < 2 || n2 > 3000 || n3 < 2 || n3 > 150 || essais < 1 || essais > 100) {
      if (rang() == 0) std::fprintf(stderr, "Erreur : n2 dans 2..3000, n3 dans 2..150, essais dans 1..100\n");
      return 1;
    }
    const double debut = MPI_Wtime();
    std::string dossier;
    if (rang() == 0) dossier = dossierTemporaire("nuv_bench_reinit");
    int longueur = static_cast<int>(dossier.size());
    MPI_Bcast(&longueur, 1, MPI_INT, 0, essai::communicateur());
    dossier.resize(static_cast<std::size_t>(longueur));
    MPI_Bcast(dossier.data(), longueur, MPI_CHAR, 0, essai::communicateur());
    ligne("processus", nbProcessus(), "");
    {
      const MaillageGenere g = generateur::rectangleTriangles(n2, n2, false);
      const Sphere cercle{{0.5 * n2 + 0.3, 0.5 * n2 - 0.2, 0}, 0.35 * n2, 2};
      mesureModele("2d", g, cercle, 3.0, essais, dossier);
      arbreContreBalayage("2d", g, cercle);
    }
    {
      const MaillageGenere g = generateur::boiteTetraedres(n3, n3, n3, false);
      const Sphere sphere{{0.5 * n3 + 0.3, 0.5 * n3 - 0.2, 0.5 * n3 + 0.1}, 0.35 * n3, 3};
      mesureModele("3d", g, sphere, 3.0, essais, dossier);
      arbreContreBalayage("3d", g, sphere);
    }
    termineMesure(debut, dossier);
    return 0;
  });
}
