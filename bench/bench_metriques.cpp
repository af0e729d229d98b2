// The metric items through the sweep driver and the metric functionals
// through the element-loop driver, over the element and node fields of the
// n^3 unit cube (6 n^3 tetrahedra, about 10^6 for the default n = 55).
//
// Items: ISIntersectionMetrique (3D, method 3: simultaneous reduction of two
// non-coaxial metrics) and ISMetriqueDistance (a 3D normal, six scalars).
// Prints, per item, entries per second per process (best of the runs, wall
// and processor time of the main thread) and the heap allocations per entry
// inside the sweep; beside them the goal (300,000 entries per second per
// core) and the yardstick of the same run: LAPACK's symmetric eigensolver
// alone on one 3 x 3 matrix per entry, the floor of method 3.
//
// Functionals: one row of the table `casFonctionnels` per functional (its
// registered type, or a keyword block when it needs keys, its fields and
// its goal), each timed by `boucleFonctionnel` (the driver's loop over every
// own volume element) against the same loop with SsfVolume in the same
// run: over one solution field, and over the functional's own fields (the
// driver's field traffic without the functional's work). Prints, per
// functional, elements per second per process, its time over both (goal: 4
// at most, 5 for the edge moments of SsfMaTC) and the heap allocations per
// element. Two check lines tell that the loops computed what they should:
// the Hessian metric of a quadratic field is the square root of a multiple
// of its Hessian, and SsfMaTC's pass-1 moments give back the gradient of a
// linear field (A^-1 B, exact up to rounding).
//
//   mpirun -np P bench_metriques [N [runs]]

#include "BalayageItems.h"
#include "CompteAllocations.h"
#include "OutilsBench.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "fonctionnels/SolveurFonctionnel.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/particulaire/SolveurParticulaire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Lapack.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace bench;

namespace {

void lignes(const char* nom, const Mesure& m, double entreesParProcessus, double entreesTotales)
{
  ligne((std::string(nom) + "_entrees_par_s_par_processus").c_str(), entreesParProcessus / m.mur, "entrees/s");
  ligne((std::string(nom) + "_entrees_par_s_cpu").c_str(), entreesParProcessus / m.cpu, "entrees/s");
  const double allocs = reduit(static_cast<double>(m.allocations), MPI_MAX);
  ligne((std::string(nom) + "_allocations_par_balayage").c_str(), allocs, "");
  ligne((std::string(nom) + "_allocations_par_entree").c_str(), allocs / (entreesTotales / nbProcessus()), "");
}

// A functional of registered type `type` with its default keys, or, with
// `cles`, built from "{ F= <cles> }" written in folder `dossier`.
std::unique_ptr<nuv::SimplexSolveurFonctionnel> fonctionnel(const char* type, const std::string& cles,
                                                            const std::string& dossier)
{
  if (cles.empty()) {
    nuv::SimplexSolveurFonctionnel* prototype = nuv::registreSimplexSolveursFonctionnels().trouve(type);
    if (!prototype) arrete(std::string("fonctionnel inconnu ") + type);
    return std::unique_ptr<nuv::SimplexSolveurFonctionnel>(prototype->Clone());
  }
  const std::string fichier = dossier + "/" + type + ".kwd";
  std::ofstream(fichier) << "{ F= " << cles << " }\n";
  // No loading line among the figures.
  const int verbeux = modeVerbeuxDonnees;
  modeVerbeuxDonnees = 0;
  ManagerDeFichier donnees(fichier);
  modeVerbeuxDonnees = verbeux;
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("F")));
  std::unique_ptr<nuv::SimplexSolveurFonctionnel> f(
    nuv::SimplexSolveurFonctionnel::creeSimplexSolveurFonctionnel(bloc.get()));
  if (!f) arrete(std::string("fonctionnel ") + type + " impossible a creer");
  return f;
}

// The element loop of functional `f` over the own volume elements, `runs`
// times, the best of them kept.
Mesure boucleFonctionnel(nuv::SimplexSolveurFonctionnel& f, Partitionnement& p, const std::vector<Champ_Par*>& parametres,
                         const std::vector<Champ_Par*>& solutions, int runs)
{
  SolveurFonctionnel driver(&f);
  driver.setPartitionnement(&p);
  driver.setTypeBoucle(SolveurFonctionnel::ElementsVolume);
  driver.setBornes(0, static_cast<unsigned>(p.donneMaillage()->nbElementsLocaux()));
  driver.setChampsParametre(static_cast<int>(parametres.size()), parametres.data());
  driver.setChampsSolution(static_cast<int>(solutions.size()), solutions.data());
  Mesure m;
  for (int r = 0; r < runs; ++r) {
    MPI_Barrier(essai::communicateur());
    const unsigned long long avant = allocations;
    const double cpu0 = tempsProcesseur(), mur0 = MPI_Wtime();
    double temps = 0.0;
    driver.resoudre(temps);
    const double mur = reduit(MPI_Wtime() - mur0, MPI_MAX), cpu = reduit(tempsProcesseur() - cpu0, MPI_MAX);
    m.allocations = allocations - avant;
    m.mur = std::min(m.mur, mur);
    m.cpu = std::min(m.cpu, cpu);
  }
  return m;
}

Mesure boucleFonctionnel(const char* type, Partitionnement& p, const std::vector<Champ_Par*>& parametres,
                         const std::vector<Champ_Par*>& solutions, int runs)
{
  return boucleFonctionnel(*fonctionnel(type, "", ""), p, parametres, solutions, runs);
}

// The largest |A^-1 B - grad u| over the own nodes whose A is invertible
// (3 x 3, by Cramer's rule).
double ecartGradient(const Champ_Par& A, const Champ_Par& B, const double* gradient)
{
  const auto det3 = [](const double* c) {
    return c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6]) + c[2] * (c[3] * c[7] - c[4] * c[6]);
  };
  double ecart = 0.0;
  for (int i = A.getIndiceDebut(); i < A.getIndiceFin(); ++i) {
    const double* a = A.donneValeurs(i);
    const double* b = B.donneValeurs(i);
    const double det = det3(a);
    if (std::fabs(det) < 1e-30) continue;
    for (int k = 0; k < 3; ++k) {
      double c[9];
      std::copy(a, a + 9, c);
      for (int r = 0; r < 3; ++r) c[3 * r + k] = b[r];
      ecart = std::max(ecart, std::fabs(det3(c) / det - gradient[k]));
    }
  }
  return reduit(ecart, MPI_MAX);
}

// One functional of the table: its name in the output, its registered type
// and the fields its loop reads and writes.
struct CasFonctionnel
{
  const char* nom;
  const char* type;
  std::vector<Champ_Par*> parametres, solutions;
  double objectif = 4;   // time over the SsfVolume loop over one field, at most
  std::string cles;      // the keyword block, when the defaults do not do
  std::string clesVolume; // the SsfVolume block over the same fields (node
                          // solutions need their operators)
};

// The rates of a functional's loop, against the SsfVolume loop over one
// field (`reference`) and against the SsfVolume loop over the functional's
// own fields (`memesChamps`: the driver's traffic of those fields alone).
void lignesFonctionnel(const char* nom, const Mesure& m, const Mesure& reference, const Mesure& memesChamps,
                       double elementsParProcessus, double objectif)
{
  const std::string n(nom);
  ligne((n + "_elements_par_s_par_processus").c_str(), elementsParProcessus / m.mur, "elements/s");
  ligne((n + "_objectif_sur_ssf_volume_max").c_str(), objectif, "");
  ligne((n + "_sur_ssf_volume").c_str(), m.mur / reference.mur, "");
  ligne((n + "_sur_ssf_volume_cpu").c_str(), m.cpu / reference.cpu, "");
  ligne((n + "_sur_ssf_volume_memes_champs").c_str(), m.mur / memesChamps.mur, "");
  ligne((n + "_sur_ssf_volume_memes_champs_cpu").c_str(), m.cpu / memesChamps.cpu, "");
  const double allocs = reduit(static_cast<double>(m.allocations), MPI_MAX);
  ligne((n + "_allocations_par_element").c_str(), allocs / elementsParProcessus, "");
}

} // namespace

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 55;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  return executeBench([&] {
    if (!tailleEtEssaisValides(n, runs)) return 1;
    const double debut = MPI_Wtime();
    std::string dossier;
    double ecriture = 0.0;
    const std::string chemin = fichierMaillage(n, "", "bench_metriques", dossier, ecriture);
    TempsDistribution t;
    long long nbTetraedres = 0;
    std::unique_ptr<Partitionnement> p = distribue(chemin, t, nbTetraedres);
    const auto champ = [&](const char* type, const char* nom, int c) {
      return std::unique_ptr<Champ_Par>(creeChamp_ParVide(p.get(), type, nom, c, 0));
    };
    auto m1 = champ("P0_Tenseur_Par", "M1", 9), m2 = champ("P0_Tenseur_Par", "M2", 9);
    auto r = champ("P0_Tenseur_Par", "R", 9);
    auto normale = champ("P0_Vecteur_Par", "Normale", 3), distance = champ("P0_Scalaire_Par", "Distance", 1);
    auto hn = champ("P0C_Scalaire_Par", "Hn", 1), ht = champ("P0C_Scalaire_Par", "Ht", 1);
    auto dMin = champ("P0C_Scalaire_Par", "DMin", 1), dMax = champ("P0C_Scalaire_Par", "DMax", 1);
    auto hLoin = champ("P0C_Scalaire_Par", "HLoin", 1);
    *hn->getAdresseValeur(0, 0) = 0.01, *ht->getAdresseValeur(0, 0) = 0.05;
    *dMin->getAdresseValeur(0, 0) = 0.1, *dMax->getAdresseValeur(0, 0) = 0.3, *hLoin->getAdresseValeur(0, 0) = 0.1;

    // Two metrics turned against each other by an angle that changes from
    // entry to entry, sizes from 1 to 1/8.
    const int debutE = 0, finE = p->donneMaillage()->nbElementsLocaux();
    for (int e = debutE; e < finE; ++e) {
      const double a = 0.001 * e, c = std::cos(a), s = std::sin(a);
      const double tourne[9] = {c, -s, 0, s * c, c * c, -s, s * s, c * s, c};
      const double l1[3] = {1, 16, 64}, l2[3] = {49, 4, 1};
      double* x1 = m1->getAdresseValeur(e, 0);
      double* x2 = m2->getAdresseValeur(e, 0);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          x1[3 * i + j] = x2[3 * i + j] = 0.0;
          for (int k = 0; k < 3; ++k) {
            x1[3 * i + j] += l1[k] * (i == k) * (j == k);
            x2[3 * i + j] += l2[k] * tourne[3 * k + i] * tourne[3 * k + j];
          }
        }
      double* v = normale->getAdresseValeur(e, 0);
      v[0] = c, v[1] = s, v[2] = 0.0;
      *distance->getAdresseValeur(e, 0) = 0.4 * std::sin(7.0 * a);
    }
    const double entrees = finE - debutE;
    const double total = reduit(entrees, MPI_SUM);
    ligne("entrees", total, "");
    ligne("processus", nbProcessus(), "");
    ligne("objectif_entrees_par_s_par_coeur", 300000, "entrees/s");

    std::unique_ptr<nuv::ItemSolveur> intersection(nuv::ItemSolveur::creeItemSolveurParNom("ISIntersectionMetrique"));
    std::unique_ptr<nuv::ItemSolveur> distanceItem(nuv::ItemSolveur::creeItemSolveurParNom("ISMetriqueDistance"));
    if (!intersection || !distanceItem) return 1;
    lignes("intersection_methode3", balaie(*intersection, {m1.get(), m2.get()}, {r.get()}, finE, runs), entrees, total);
    lignes("metrique_distance",
           balaie(*distanceItem, {normale.get(), hn.get(), ht.get(), distance.get(), dMin.get(), dMax.get(), hLoin.get()},
                  {r.get()}, finE, runs),
           entrees, total);

    // Yardstick: the eigensolver alone, one 3 x 3 matrix per entry.
    double meilleur = 1e300, somme = 0.0;
    for (int k = 0; k < runs; ++k) {
      const double duree = chronometre([&] {
        double a[9], w[3], travail[9];
        for (int e = debutE; e < finE; ++e) {
          const double* x = m2->getAdresseValeur(e, 0);
          std::copy(x, x + 9, a);
          valeursPropresSymetriques(3, a, w, true, travail, 9);
          somme += w[0];
        }
      });
      meilleur = std::min(meilleur, duree);
    }
    ligne("dsyev_seul_entrees_par_s_par_processus", entrees / meilleur, "entrees/s");
    if (!(somme > 0.0)) ligne("dsyev_somme", somme, "");

    // Functionals. Sorted eigenvalues 1, 4, 49 along the rows of the turned
    // frame above (orthonormal), scalars p and q.
    auto valeurs = champ("P0_Vecteur_Par", "Valeurs", 3), vecteurs = champ("P0_Tenseur_Par", "Vecteurs", 9);
    auto p0 = champ("P0C_Scalaire_Par", "P", 1), q0 = champ("P0C_Scalaire_Par", "Q", 1);
    *p0->getAdresseValeur(0, 0) = 1.0, *q0->getAdresseValeur(0, 0) = 2.0;
    for (int e = debutE; e < finE; ++e) {
      const double a = 0.001 * e, c = std::cos(a), s = std::sin(a);
      const double tourne[9] = {c, -s, 0, s * c, c * c, -s, s * s, c * s, c};
      std::copy(tourne, tourne + 9, vecteurs->getAdresseValeur(e, 0));
      double* l = valeurs->getAdresseValeur(e, 0);
      l[0] = 1.0, l[1] = 4.0, l[2] = 49.0;
    }
    auto volume = champ("P0_Scalaire_Par", "Volume", 1), metrique = champ("P0_Tenseur_Par", "Metrique", 9);
    auto rho = champ("P0_Scalaire_Par", "Rho", 1), sigma = champ("P0_Scalaire_Par", "Sigma", 1);
    auto taille = champ("P0_Scalaire_Par", "Taille", 1);
    // The Hessian functional: u = x^T H x / 2 + 1 with its exact node
    // gradient H x, sizes within [0.01, 1], a relative error of 0.01.
    const MaillageT& maillage = *p->donneMaillage();
    const double H[9] = {3, 1, 0, 1, 2, 0, 0, 0, 1.5};
    auto u = champ("P1_Scalaire_Par", "U", 1), gradientU = champ("P1_Vecteur_Par", "GradientU", 3);
    auto hmax = champ("P0C_Scalaire_Par", "Hmax", 1), hmin = champ("P0C_Scalaire_Par", "Hmin", 1);
    auto eps = champ("P0C_Scalaire_Par", "Eps", 1);
    *hmax->getAdresseValeur(0, 0) = 1.0, *hmin->getAdresseValeur(0, 0) = 0.01, *eps->getAdresseValeur(0, 0) = 0.01;
    // SsfMaTC: pass 1 on a linear field w (its node gradient known), pass 2
    // on a node gradient G that varies, so that the edge jumps are not all
    // at the floor.
    const double gradientW[3] = {1.0, -2.0, 0.5};
    auto w = champ("P1_Scalaire_Par", "W", 1), G = champ("P1_Vecteur_Par", "G", 3);
    auto momentsB = champ("P1_Vecteur_Par", "B", 3), momentsA = champ("P1_Tenseur_Par", "A", 9);
    auto sautsE = champ("P0_Scalaire_Par", "E", 1), indicateurs = champ("P1_Scalaire_Par", "I", 1);
    auto poids = champ("P0_Scalaire_Par", "Poids", 1), beta = champ("P0C_Scalaire_Par", "Beta", 1);
    *beta->getAdresseValeur(0, 0) = 0.01;
    // Own nodes; the driver brings the ghost copies up to date.
    for (int k = u->getIndiceDebut(); k < u->getIndiceFin(); ++k) {
      const double* x = maillage.donneCoordonneesNoeud(k);
      double* gk = gradientU->donneValeurs(k);
      double valeur = 1.0;
      for (int i = 0; i < 3; ++i) {
        gk[i] = H[3 * i] * x[0] + H[3 * i + 1] * x[1] + H[3 * i + 2] * x[2];
        valeur += 0.5 * x[i] * gk[i];
      }
      u->donneValeurs(k)[0] = valeur;
      w->donneValeurs(k)[0] = gradientW[0] * x[0] + gradientW[1] * x[1] + gradientW[2] * x[2];
      double* g = G->donneValeurs(k);
      g[0] = 2 * x[0], g[1] = std::sin(3 * x[1]), g[2] = x[0] * x[2];
    }
    const std::string blocs = dossierTemporaire("bench_metriques_blocs");
    const std::string operationsPasse1 = " { OperationsP1= { NbChampsP1= 2 } { Numero= 0 1 } { Operateur= += += } }";
    const std::string operationsPasse2 = " { OperationsP1= { NbChampsP1= 1 } { Numero= 1 } { Operateur= += } }";
    const std::vector<CasFonctionnel> casFonctionnels = {
      {"ssf_metrique_elementaire", "SsfMetriqueElementaire", {}, {metrique.get()}},
      {"ssf_remaillage_mini_estimateur", "SsfRemaillageMiniEstimateur3D",
       {valeurs.get(), vecteurs.get(), p0.get(), q0.get()}, {metrique.get(), rho.get(), sigma.get(), taille.get()}},
      {"ssf_remaillage_hessien", "SsfRemaillageHessien",
       {u.get(), gradientU.get(), hmax.get(), hmin.get(), eps.get()}, {metrique.get()}},
      // The driver alone on pass 1's fields: a pass that computes nothing.
      {"ssf_matc_pilote_sans_calcul", "SsfMaTC", {w.get()}, {momentsB.get(), momentsA.get()}, 5,
       "{ Type= SsfMaTC } { Passe= 6 } { NbChampSolution= 2 }" + operationsPasse1,
       "{ Type= SsfVolume } { NbChampSolution= 2 }" + operationsPasse1},
      {"ssf_matc_passe1", "SsfMaTC", {w.get()}, {momentsB.get(), momentsA.get()}, 5,
       "{ Type= SsfMaTC } { Passe= 1 } { NbChampSolution= 2 }" + operationsPasse1,
       "{ Type= SsfVolume } { NbChampSolution= 2 }" + operationsPasse1},
      {"ssf_matc_passe2", "SsfMaTC", {G.get(), beta.get()}, {sautsE.get(), indicateurs.get(), poids.get()}, 5,
       "{ Type= SsfMaTC } { Passe= 2 } { NbChampSolution= 3 }" + operationsPasse2,
       "{ Type= SsfVolume } { NbChampSolution= 3 }" + operationsPasse2},
    };
    const Mesure reference = boucleFonctionnel("SsfVolume", *p, {}, {volume.get()}, runs);
    // Every tetrahedron of the cube is positively oriented, so that no
    // element is reported reversed.
    double negatifs = 0.0;
    for (int e = debutE; e < finE; ++e) negatifs += *volume->getAdresseValeur(e, 0) <= 0.0;
    if (reduit(negatifs, MPI_SUM) > 0.0) arrete("le cube a des elements d'orientation negative");
    lignesFonctionnel("ssf_volume", reference, reference, reference, entrees, 1);
    double ecartHessien = 0.0;
    for (const CasFonctionnel& c : casFonctionnels) {
      const Mesure memesChamps =
        boucleFonctionnel(*fonctionnel("SsfVolume", c.clesVolume, blocs), *p, c.parametres, c.solutions, runs);
      // The SsfVolume loop wrote into these fields; a functional that adds
      // into its node fields starts from zero.
      for (Champ_Par* solution : c.solutions)
        std::fill(solution->getValeurs(), solution->getValeurs() + solution->getNbValeursTotal(), 0.0);
      const std::unique_ptr<nuv::SimplexSolveurFonctionnel> f = fonctionnel(c.type, c.cles, blocs);
      lignesFonctionnel(c.nom, boucleFonctionnel(*f, *p, c.parametres, c.solutions, runs), reference, memesChamps,
                        entrees, c.objectif);
      // Right after its own loop, while the metric field is the Hessian's:
      // element 0's metric squared is a multiple of H (the square root of
      // (c/(eps G_n)) H, G_n the vertex mean of u there).
      if (std::string(c.type) == "SsfRemaillageHessien" && finE > 0) {
        const double* x = metrique->getAdresseValeur(0, 0);
        double carre[9] = {};
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) carre[3 * i + j] += x[3 * i + k] * x[3 * k + j];
        const double rapport = carre[0] / H[0];
        for (int i = 0; i < 9; ++i) ecartHessien = std::max(ecartHessien, std::fabs(carre[i] - rapport * H[i]) / rapport);
      }
    }
    ligne("ssf_remaillage_hessien_ecart_relatif_metrique_element_0", reduit(ecartHessien, MPI_MAX), "");
    // The moments summed over the runs are still A = k sum dx dx^T and
    // B = k sum du dx^T for the same k, so A^-1 B is the gradient.
    ligne("ssf_matc_passe1_ecart_gradient", ecartGradient(*momentsA, *momentsB, gradientW), "");
    std::filesystem::remove_all(blocs);
    termineMesure(debut, dossier);
    return 0;
  });
}
