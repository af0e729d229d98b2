// One Uzawa iteration of the particle contact model ModeleContactUzawa on
// 1,000 particles (499,500 pairs), run as in a case (domain file, data file,
// models), against its yardstick: the five matrix products an iteration
// needs (B V, B' V, B^T L+, B'^T L- and M V0), on matrices of the same
// shape and pattern, alone. The goal is an iteration within 1.5 times the
// five products.
//
// The particles are the nodes of a grid of unit spacing with radius 0.45:
// every grid neighbour is 0.1 away and the random velocities close some of
// those gaps within the step, so that contacts are active and the others
// take part through the projection. The iteration time is the difference of
// a run of K iterations and a run of none, over K (the precision is
// negative, so that every run makes its K iterations); each figure is the
// median of the runs. One process. The model's trace (one line per
// iteration) is sent to /dev/null while it runs.
//
//   bench_uzawa [iterations [runs]]   default 200 iterations, 5 runs

#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "modeles/ModeleDeChamps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace bench;

const int nx = 40, ny = 25;  // 1,000 particles
const double rayon = 0.45, pasDeTemps = 0.2;

// Runs f with the standard output sent to /dev/null.
template <class F>
void silencieux(F&& f)
{
  std::fflush(stdout);
  const int sauve = dup(1), nul = open("/dev/null", O_WRONLY);
  if (sauve < 0 || nul < 0) arrete("/dev/null impossible a ouvrir");
  dup2(nul, 1);
  close(nul);
  f();
  std::fflush(stdout);
  dup2(sauve, 1);
  close(sauve);
}

// The pair fields (N or d N components per particle) a data file cannot
// declare, made here and owned by Donnees, the data ones handed to both
// contact models as parameters, the multipliers as modifiable fields; then
// the fields filled.
void remplitChamps(std::mt19937& hasard)
{
  auto* donnees = dynamic_cast<ModeleDeChamps*>(trouveModele("Donnees"));
  std::vector<ModeleDeChamps*> contacts;
  for (const char* nom : {"Contact", "Contact0"}) contacts.push_back(dynamic_cast<ModeleDeChamps*>(trouveModele(nom)));
  if (!donnees || !contacts[0] || !contacts[1]) arrete("modeles Donnees, Contact et Contact0 absents");
  Champ_Par* coord = *trouveChamp("Coord");
  const int N = coord->getPartitionnement()->donneMaillage()->donneNbNoeuds();
  for (const auto& [nom, largeur] :
       {std::pair<const char*, int>{"DistanceIJ", N}, {"GammaIJ", N}, {"Eij", 2 * N}, {"LambdaIJ", N}}) {
    Champ_Par* c = creeChamp_ParVide(donnees->donnePartitionnement(), "P1_Tenseur_Par", nom, largeur, 0);
    if (!c) arrete(std::string("champ ") + nom + " impossible a creer");
    c->dimensionne();
    donnees->ajouteChampVariable(c);
    for (Champ_Par** slot : donnees->donneSlotsChampsPropres())
      if (*slot == c)
        for (ModeleDeChamps* contact : contacts) {
          if (std::string(nom) == "LambdaIJ")
            contact->ajouteChampModifiable(slot);
          else
            contact->ajouteChampParametre(slot);
        }
  }
  Champ_Par* distance = *trouveChamp("DistanceIJ");
  Champ_Par* direction = *trouveChamp("Eij");
  Champ_Par* vitesse = *trouveChamp("VitesseParticules");
  std::uniform_real_distribution<double> tirage(-0.4, 0.4);
  for (int i = 1; i <= N; ++i) {
    const double* p = coord->getAdresseValeur(i, 0);
    for (int c = 0; c < 2; ++c) *vitesse->getAdresseValeur(i, c) = tirage(hasard);
    for (int j = i + 1; j <= N; ++j) {
      const double* q = coord->getAdresseValeur(j, 0);
      const double dx = q[0] - p[0], dy = q[1] - p[1], l = std::hypot(dx, dy);
      *distance->getAdresseValeur(i, j - 1) = l - 2.0 * rayon;
      *direction->getAdresseValeur(i, 2 * (j - 1)) = dx / l;
      *direction->getAdresseValeur(i, 2 * (j - 1) + 1) = dy / l;
    }
  }
}

// The yardstick: the five products of an iteration on matrices built as the
// model builds them (sequential AIJ, 2 d non-zeros per pair row, one per row
// of M), `iterations` times.
double cinqProduits(int N, int iterations, std::mt19937& hasard)
{
  const int d = 2, nd = N * d;
  const PetscInt P = static_cast<PetscInt>(N) * (N - 1) / 2;
  Mat M, B, Bp;
  Vec V, V0, W, Lp, Lm, g, gp;
  MatCreateSeqAIJ(PETSC_COMM_SELF, nd, nd, 1, nullptr, &M);
  MatCreateSeqAIJ(PETSC_COMM_SELF, P, nd, 2 * d, nullptr, &B);
  MatCreateSeqAIJ(PETSC_COMM_SELF, P, nd, 2 * d, nullptr, &Bp);
  std::uniform_real_distribution<double> tirage(0.5, 1.5);
  for (PetscInt r = 0; r < nd; ++r) {
    const double m = tirage(hasard);
    MatSetValues(M, 1, &r, 1, &r, &m, INSERT_VALUES);
  }
  PetscInt k = 0;
  for (int i = 0; i < N; ++i)
    for (int j = i + 1; j < N; ++j, ++k) {
      const PetscInt colonnes[4] = {i * d, i * d + 1, j * d, j * d + 1};
      const double a = tirage(hasard), b = tirage(hasard);
      const double ligneB[4] = {-a, -b, a, b}, ligneBp[4] = {a, b, -a, -b};
      MatSetValues(B, 1, &k, 4, colonnes, ligneB, INSERT_VALUES);
      MatSetValues(Bp, 1, &k, 4, colonnes, ligneBp, INSERT_VALUES);
    }
  for (Mat x : {M, B, Bp}) {
    MatAssemblyBegin(x, MAT_FINAL_ASSEMBLY);
    MatAssemblyEnd(x, MAT_FINAL_ASSEMBLY);
  }
  VecCreateSeq(PETSC_COMM_SELF, nd, &V);
  VecCreateSeq(PETSC_COMM_SELF, P, &Lp);
  for (Vec* x : {&V0, &W}) VecDuplicate(V, x);
  for (Vec* x : {&Lm, &g, &gp}) VecDuplicate(Lp, x);
  VecSet(V, 0.3);
  VecSet(V0, 0.2);
  VecSet(Lp, 0.01);
  VecSet(Lm, 0.0);
  const double temps = chronometre([&] {
    for (int n = 0; n < iterations; ++n) {
      MatMult(B, V, g);
      MatMult(Bp, V, gp);
      MatMult(M, V0, W);
      MatMultTransposeAdd(B, Lp, W, W);
      MatMultTransposeAdd(Bp, Lm, W, W);
    }
  });
  for (Mat* x : {&M, &B, &Bp}) MatDestroy(x);
  for (Vec* x : {&V, &V0, &W, &Lp, &Lm, &g, &gp}) VecDestroy(x);
  return temps / iterations;
}

}  // namespace

int main(int argc, char** argv)
{
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 200;
  const int essais = argc > 2 ? std::atoi(argv[2]) : 5;
  return executeBench([&] {
    if (iterations < 1 || iterations > 10000 || essais < 1 || essais > 100 || nbProcessus() != 1) {
      if (rang() == 0)
        std::fprintf(stderr, "Erreur : iterations dans 1..10000, essais dans 1..100, un seul processus\n");
      return 1;
    }
    const double debut = MPI_Wtime();
    const std::string dossier = dossierTemporaire("nuv_bench_uzawa");
    const std::string base = dossier + "/grille";
    const MaillageGenere g = generateur::rectangleTriangles(nx - 1, ny - 1, false);
    {
      PartieEssai partie = partieDe(g, tranches(g.nbLignes() - g.nbFaces, 1), 0);
      if (partie.maillage->ecrireDomaine(base + "_0") != 1) arrete("fichier de domaine");
    }
    const std::string fichier = base + ".kwd";
    auto contact = [&](const char* nom, int n) {
      return std::string("{ ") + nom + "= { Type= ModeleContactUzawa }\n" +
             "  { Dependance= { Maillage= Maillage } { Champ= PasDeTemps , Diagonale } }\n" +
             "  { DependanceModifiable= { Champ= VitesseParticules , Erreur , NbreIteration } }\n" +
             "  { Data= { Rho= 0.5 } { Precision= -1 } { NbIteration= " + std::to_string(n) + " } } }\n";
    };
    std::ofstream(fichier)
        << "{ Maillage= { Type= ModeleMaillage } { Mpar= " << base << " }\n"
        << "  { Data= { Champ= { Type= P1_Vecteur_Par } { Nom= Coord } { Data= ValeurItem 2 0 0 } } } }\n"
        << "{ Donnees= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } { Data=\n"
        << "  { Champ= { Type= P0C_Scalaire_Par } { Nom= PasDeTemps } { Data= 1 1 " << pasDeTemps << " } }\n"
        << "  { Champ= { Type= P1_Scalaire_Par } { Nom= Diagonale } { Data= ValeurItem 1 2 } }\n"
        << "  { Champ= { Type= P1_Vecteur_Par } { Nom= VitesseParticules } { Data= ValeurItem 2 0 0 } }\n"
        << "  { Champ= { Type= P0C_Scalaire_Par } { Nom= Erreur } { Data= 1 1 0 } }\n"
        << "  { Champ= { Type= P0C_Scalaire_Par } { Nom= NbreIteration } { Data= 1 1 0 } } } }\n"
        << contact("Contact", iterations) << contact("Contact0", 0);
    ManagerDeFichier donnees(fichier);
    creeModeles(&donnees);
    miseEnRelationDesModeles();
    activationDesModeles();
    std::mt19937 hasard(12345);
    remplitChamps(hasard);
    Champ_Par* coord = *trouveChamp("Coord");
    const int N = coord->getPartitionnement()->donneMaillage()->donneNbNoeuds();
    ligne("particules", N, "");
    ligne("paires", 0.5 * N * (N - 1), "");
    ligne("iterations_par_resolution", iterations, "");

    // The velocities and multipliers a run writes back are put back before
    // the next, so that every run starts from the same state.
    Champ_Par* vitesse = *trouveChamp("VitesseParticules");
    Champ_Par* lambda = *trouveChamp("LambdaIJ");
    std::vector<double> vitesses;
    for (int i = 1; i <= N; ++i)
      for (int c = 0; c < 2; ++c) vitesses.push_back(vitesse->getValeur(i, c));
    auto lance = [&](const char* nom, int n) {
      for (int i = 1; i <= N; ++i) {
        for (int c = 0; c < 2; ++c) *vitesse->getAdresseValeur(i, c) = vitesses[2 * (i - 1) + c];
        for (int j = 0; j < N; ++j) *lambda->getAdresseValeur(i, j) = 0.0;
      }
      Modele* modele = trouveModele(nom);
      double t = 0.0;
      silencieux([&] { t = chronometre([&] { modele->Resoudre(); }); });
      const int faites = static_cast<int>((*trouveChamp("NbreIteration"))->getValeur(0, 0));
      if (faites != n) arrete(std::string(nom) + " a fait " + std::to_string(faites) + " iterations");
      return t;
    };
    std::vector<double> parIteration, produits, sansIteration;
    for (int e = 0; e < essais; ++e) {
      const double t0 = lance("Contact0", 0);
      const double tK = lance("Contact", iterations);
      sansIteration.push_back(t0);
      parIteration.push_back((tK - t0) / iterations);
      produits.push_back(cinqProduits(N, iterations, hasard));
    }
    const double iteration = mediane(parIteration), cinq = mediane(produits);
    ligne("resolution_sans_iteration", mediane(sansIteration), "s");
    ligne("iteration", iteration, "s");
    ligne("cinq_produits", cinq, "s");
    ligne("iteration_sur_cinq_produits", iteration / cinq, "x");
    detruitModeles();
    termineMesure(debut, dossier);
    return 0;
  });
}
