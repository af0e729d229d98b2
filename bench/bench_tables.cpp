// Piecewise-linear tables and the zone table model.
//
// Lookups: TableLineaire::valeur and TableLineaire::valeurEtPente on a table
// of 64 random sorted points, at 10^7 random abscissae (a tenth of them
// outside the range), against the plain algorithm on raw arrays in the same
// run: std::upper_bound, then the line through the bracketing points.
// Goal: at least 2e7 lookups per second, no allocation.
//
// Model: ModeleZoneTable filling a node field and an element field from a
// node parameter on the unit cube of 6 n^3 tetrahedra (about 10^6 for the
// default n = 55), against the plain loop over the same elements that reads
// the vertices' parameters from the connectivity and looks the table up.
// Goal: at least 5e6 elements per second per process.
//
// One line per figure: name, value, unit; processor time of the main thread
// and wall time, the best of the runs.
//
//   mpirun -np P bench_tables [N [runs]]

#include "CompteAllocations.h"
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/tables/TableLineaire.h"
#include "maillage/ListeIndices.h"
#include "modeles/Modele.h"
#include "utilitaires/Drapeaux.h"

#include <algorithm>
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

struct Mesure {
  double mur = 1e300, cpu = 1e300; // best of the runs, seconds, slowest process
  unsigned long long allocations = 0;
};

template <class F>
Mesure mesure(int runs, F&& f)
{
  Mesure m;
  for (int r = 0; r < runs; ++r) {
    MPI_Barrier(essai::communicateur());
    const unsigned long long avant = allocations;
    const double cpu0 = tempsProcesseur(), mur0 = MPI_Wtime();
    f();
    const double mur = reduit(MPI_Wtime() - mur0, MPI_MAX), cpu = reduit(tempsProcesseur() - cpu0, MPI_MAX);
    m.allocations = allocations - avant;
    m.mur = std::min(m.mur, mur);
    m.cpu = std::min(m.cpu, cpu);
  }
  return m;
}

void lignes(const std::string& nom, const Mesure& m, double n, const char* unite)
{
  ligne((nom + "_par_s_cpu").c_str(), n / m.cpu, unite);
  ligne((nom + "_par_s_mur").c_str(), n / m.mur, unite);
  ligne((nom + "_allocations_par_entree").c_str(), static_cast<double>(m.allocations) / n, "");
}

// The plain lookups on raw arrays: the first abscissa >= x, values held
// outside the range, end intervals extended for the slope.
double valeurSimple(const std::vector<double>& x, const std::vector<double>& y, double v)
{
  if (v <= x.front()) return y.front();
  if (v >= x.back()) return y.back();
  const std::size_t r = std::lower_bound(x.begin(), x.end() - 1, v) - x.begin();
  return y[r - 1] + (v - x[r - 1]) * (y[r] - y[r - 1]) / (x[r] - x[r - 1]);
}

void valeurEtPenteSimple(const std::vector<double>& x, const std::vector<double>& y, double v, double& valeur,
                         double& pente)
{
  const std::size_t n = x.size();
  std::size_t a;
  if (v <= x.front())
    a = 0;
  else if (v >= x.back())
    a = n - 2;
  else
    a = (std::lower_bound(x.begin(), x.end() - 1, v) - x.begin()) - 1;
  pente = (y[a + 1] - y[a]) / (x[a + 1] - x[a]);
  valeur = y[a] + (v - x[a]) * pente;
}

void benchRecherches(long long nbRequetes, int runs)
{
  std::mt19937_64 aleatoire(116);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int n = 64;
  std::vector<double> x(n), y(n);
  for (double& a : x) a = u(aleatoire);
  std::sort(x.begin(), x.end());
  for (double& b : y) b = 10 * u(aleatoire);
  TableLineaire table(2 * n);
  table.setValeurs(x.data(), y.data());
  std::vector<double> requetes(static_cast<std::size_t>(nbRequetes));
  for (double& q : requetes) q = -0.05 + 1.1 * u(aleatoire);

  ligne("requetes", static_cast<double>(nbRequetes), "");
  ligne("objectif_requetes_par_s", 2e7, "1/s");
  double s1 = 0, s2 = 0;
  lignes("valeur", mesure(runs, [&] {
           for (double q : requetes) s1 += table.valeur(q);
         }),
         static_cast<double>(nbRequetes), "1/s");
  lignes("valeur_simple", mesure(runs, [&] {
           for (double q : requetes) s2 += valeurSimple(x, y, q);
         }),
         static_cast<double>(nbRequetes), "1/s");
  double p1 = 0, p2 = 0;
  lignes("valeur_et_pente", mesure(runs, [&] {
           for (double q : requetes) {
             double v, p;
             table.valeurEtPente(q, v, p);
             p1 += v + p;
           }
         }),
         static_cast<double>(nbRequetes), "1/s");
  lignes("valeur_et_pente_simple", mesure(runs, [&] {
           for (double q : requetes) {
             double v, p;
             valeurEtPenteSimple(x, y, q, v, p);
             p2 += v + p;
           }
         }),
         static_cast<double>(nbRequetes), "1/s");
  // The same sums: the table and the plain reading agree.
  ligne("valeur_ecart_relatif", std::fabs(s1 - s2) / std::max(1.0, std::fabs(s2)), "");
  ligne("valeur_et_pente_ecart_relatif", std::fabs(p1 - p2) / std::max(1.0, std::fabs(p2)), "");
}

void benchModele(int nCube, int runs)
{
  std::string dossier;
  double ecriture = 0.0;
  // In a temporary folder of the master's, which every process reads.
  const std::string maillage = fichierMaillage(nCube, "", "bench_tables", dossier, ecriture);
  int longueur = static_cast<int>(dossier.size());
  MPI_Bcast(&longueur, 1, MPI_INT, 0, essai::communicateur());
  dossier.resize(static_cast<std::size_t>(longueur));
  MPI_Bcast(dossier.data(), longueur, MPI_CHAR, 0, essai::communicateur());

  // 64 points over the parameter's range [0, 200].
  std::mt19937_64 aleatoire(1160);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> paires;
  for (int i = 0; i < 64; ++i) paires.insert(paires.end(), {200.0 * i / 63, 1 + 3 * u(aleatoire)});
  const std::string proprietes = dossier + "/proprietes.kwd", donnees = dossier + "/tables.kwd";
  if (rang() == 0) {
    std::ofstream f(proprietes);
    f.precision(17);
    f << "{ K= { Solide= CourbeTabulee 64";
    for (double v : paires) f << ' ' << v;
    f << " } }\n";
    auto modele = [&](const char* nom, const char* type) {
      return std::string("{ ") + nom + "= { Type= ModeleZoneTable } { Dependance= { Maillage= Maillage } { Champ= T } }\n" +
             "  { Data= { Champ= { Type= " + type + " } { Nom= " + nom + " } } { ChampSolution= " + nom +
             " } { ChampParametre= T } { NomClePrimaire= K } { Fichier: " + proprietes + " } } }\n";
    };
    std::ofstream(donnees) << "{ Maillage= { Type= ModeleMaillage } { M: " << maillage << " } }\n"
                           << "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                           << "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= T } } } }\n"
                           << modele("Noeuds", "P1_Scalaire_Par") << modele("Elements", "P0_Scalaire_Par");
  }
  MPI_Barrier(essai::communicateur());
  {
    ManagerDeFichier fichier(donnees);
    double preparation = chronometre([&] {
      creeModeles(&fichier);
      miseEnRelationDesModeles();
      activationDesModeles();
    });
    ligne("preparation", preparation, "s");
    Champ_Par* t = *trouveChamp("T");
    const MaillageT& m = *t->getPartitionnement()->donneMaillage();
    for (int i = t->getIndiceDebut(); i < t->getNbTotal(); ++i) t->donneValeurs(i)[0] = 200 * m.donneCoordonneesNoeud(i)[0];
    const double elements = m.nbElementsLocaux();
    ligne("elements", reduit(elements, MPI_SUM), "");
    ligne("processus", nbProcessus(), "");
    ligne("objectif_elements_par_s_par_processus", 5e6, "1/s");
    Modele* noeuds = trouveModele("Noeuds");
    Modele* parElements = trouveModele("Elements");
    lignes("modele_p1", mesure(runs, [&] { noeuds->Resoudre(); }), elements, "1/s");
    lignes("modele_p0", mesure(runs, [&] { parElements->Resoudre(); }), elements, "1/s");

    // The plain loop: the vertices from the connectivity, a lookup each.
    TableLineaire table(static_cast<int>(paires.size()));
    table.setValeursAlternees(paires);
    Champ_Par* cp = *trouveChamp("Noeuds");
    Champ_Par* k = *trouveChamp("Elements");
    ListeIndices sommets(m.donneNbSommets());
    const int s = m.donneNbSommets();
    lignes("boucle_simple_p1", mesure(runs, [&] {
             for (int e = 0; e < m.nbElementsLocaux(); ++e) {
               m.numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
               for (int j = 0; j < s; ++j) cp->donneValeurs(sommets[j])[0] = table.valeur(t->getValeur(sommets[j], 0));
             }
           }),
           elements, "1/s");
    double ecart = 0;
    lignes("boucle_simple_p0", mesure(runs, [&] {
             for (int e = 0; e < m.nbElementsLocaux(); ++e) {
               m.numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
               double somme = 0;
               for (int j = 0; j < s; ++j) somme += t->getValeur(sommets[j], 0);
               const double v = table.valeur(somme / s);
               ecart = std::max(ecart, std::fabs(v - k->getValeur(e, 0)));
             }
           }),
           elements, "1/s");
    // The model wrote what the plain loop computes.
    ligne("p0_ecart_max", reduit(ecart, MPI_MAX), "");
    detruitModeles();
  }
  MPI_Barrier(essai::communicateur());
  if (rang() == 0) std::filesystem::remove_all(dossier);
}

} // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  return executeBench([&] {
    if (!tailleEtEssaisValides(n, runs)) return 1;
    const double debut = MPI_Wtime();
    benchRecherches(10000000, runs);
    benchModele(n, runs);
    ligne("temps_total", reduit(MPI_Wtime() - debut, MPI_MAX), "s");
    return 0;
  });
}
