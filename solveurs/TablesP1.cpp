/*
 * Evaluates P1 shape functions, gradients and field values at vertices and integration points, and
 * forms small element blocks from constant gradients. Reference tables come from a scalar probe
 * field set to one basis function at a time; geometrieElement then turns reference gradients into
 * real ones through the element's inverse Jacobian. Field reads first try the stored values
 * through valeursEnPlace and otherwise go through the field's own combinaison. No state is kept
 * between calls: callers supply and size the output arrays.
 */
#include "solveurs/TablesP1.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

namespace TablesP1 {

namespace {

std::unique_ptr<SimplexChampDefaut> sonde(int nbSommets)
{
  std::unique_ptr<SimplexChampDefaut> s(creeSimplexChamp(1, 1, nbSommets));
  if (!s) ErreurFatale("Erreur : pas de valeurs P1 scalaires sur %d sommets\n", nbSommets);
  return s;
}

// The probe equals 1 at vertex i and 0 elsewhere: it is phi_i.
void fixeSommet(SimplexChampDefaut& s, int nbSommets, int i)
{
  for (int j = 0; j < nbSommets; ++j) s.getValeursNoeud(j)[0] = j == i ? 1.0 : 0.0;
}

// M vertices and NB = c components fixed (0: m, c and nb) for the loops of
// the usual sets to unroll.
template <int M, int NB>
void combineAuxPointsM(const double* valeurs, int m_, int c_, int nb_, const nuv::IntegSimplex& regle, int np,
                       double* sortie)
{
  // A nonzero template argument overrides the run-time count, so a specialised call must receive
  // equal values. NB stands for both the stride c and the copied count nb, which is why it fits
  // only sets read in full.
  const int m = M > 0 ? M : m_;
  const int c = NB > 0 ? NB : c_;
  const int nb = NB > 0 ? NB : nb_;
  for (int q = 0; q < np; ++q) {
    double* sortieQ = sortie + static_cast<std::size_t>(q) * nb;
    const double* poids = regle.donnePoint(q);
    for (int k = 0; k < nb; ++k) {
      double s = 0.0;
      for (int j = 0; j < m; ++j) s += poids[j] * valeurs[j * c + k];
      sortieQ[k] = s;
    }
  }
}

void combineAuxPoints(const double* valeurs, int m, int c, int nb, const nuv::IntegSimplex& regle, int np,
                      double* sortie)
{
  // A single node means a constant value, copied to each point without weights. The general loop
  // would instead scale it by the first weight of the point.
  if (m == 1) {
    for (int q = 0; q < np; ++q)
      for (int k = 0; k < nb; ++k) sortie[static_cast<std::size_t>(q) * nb + k] = valeurs[k];
    return;
  }
  if (m == 4 && c == nb && c == 3) return combineAuxPointsM<4, 3>(valeurs, m, c, nb, regle, np, sortie);
  if (m == 4 && c == nb && c == 1) return combineAuxPointsM<4, 1>(valeurs, m, c, nb, regle, np, sortie);
  if (m == 3 && c == nb && c == 2) return combineAuxPointsM<3, 2>(valeurs, m, c, nb, regle, np, sortie);
  if (m == 3 && c == nb && c == 1) return combineAuxPointsM<3, 1>(valeurs, m, c, nb, regle, np, sortie);
  combineAuxPointsM<0, 0>(valeurs, m, c, nb, regle, np, sortie);
}

// sortie[i * nb + k] = component k of vertex i (of the one value of a P0 set).
void copieSommets(const double* valeurs, int m, int c, int nb, int nbSommets, double* sortie)
{
  // The stride is c in the source and nb in the output: with c = 3 and nb = 2, component 1 of
  // vertex 2 goes from valeurs[7] to sortie[5].
  for (int i = 0; i < nbSommets; ++i)
    for (int k = 0; k < nb; ++k) sortie[i * nb + k] = valeurs[(m == 1 ? 0 : i * c) + k];
}

}  // namespace

const double* valeursEnPlace(const SimplexChamp& champ, int nbSommets, int& m, int& c)
{
  // The family is tested first because the static_cast below relies on it. This return leaves m
  // and c untouched while later ones have set them, so they mean something only with a non-null
  // result.
  if (champ.getFabrique() != FabriqueSimplexChamp::Connue) return nullptr;
  c = champ.getNbComposantes();
  m = champ.getNbNoeuds();
  if (c * m > 64) return nullptr;
  const int degre = champ.getDegre();
  if (!((degre == 0 && m == 1) || (degre == 1 && m == nbSommets))) return nullptr;
  const auto& stocke = static_cast<const SimplexChampDefaut&>(champ);
  // The stored block size and node count must equal the advertised ones, since the returned
  // pointer is indexed with stride c over m nodes.
  if (stocke.donneTailleBloc() != c || stocke.donneNbNoeudsStockes() != m) return nullptr;
  return stocke.getValeursNoeud(0);
}

void valeursBase(int nbSommets, const nuv::IntegSimplex& regle, double* phi)
{
  valeursBase(nbSommets, regle, regle.donneNbPoints(), phi);
}

void valeursBase(int nbSommets, const nuv::IntegSimplex& regle, int np, double* phi)
{
  auto s = sonde(nbSommets);
  for (int i = 0; i < nbSommets; ++i) {
    fixeSommet(*s, nbSommets, i);
    for (int m = 0; m < np; ++m) s->combinaison(regle.donnePoint(m), phi + i * np + m);
  }
}

void gradientsReference(int dimension, const nuv::IntegSimplex& regle, double* gradients)
{
  const int d = dimension, n = d + 1, np = regle.donneNbPoints();
  std::unique_ptr<Simplex> reference(Simplex::creeSimplex(d, n));
  if (!reference) ErreurFatale("Erreur : pas de simplexe de dimension %d a %d sommets\n", d, n);
  reference->simplexDeReference();
  reference->calculJacobienInverse();
  auto s = sonde(n);
  std::unique_ptr<SimplexChampDefaut> gradient;
  std::unique_ptr<double[]> valeur(new double[d]);
  for (int i = 0; i < n; ++i) {
    fixeSommet(*s, n, i);
    // release gives up the previous set before the call and reset owns the pointer returned, so
    // the unique_ptr does not delete a set already handed to the call.
    gradient.reset(s->gradient(reference.get(), gradient.release(), nullptr));
    if (!gradient) ErreurFatale("Erreur : gradient P1 impossible sur le simplexe de reference\n");
    for (int m = 0; m < np; ++m) {
      gradient->combinaison(regle.donnePoint(m), valeur.get());
      // The components at one point are scattered so that points run fastest: for d = 2, np = 3,
      // vertex 1, axis 0, point 2 lands at (1 * 2 + 0) * 3 + 2 = 8.
      for (int k = 0; k < d; ++k) gradients[(i * d + k) * np + m] = valeur[k];
    }
  }
}

namespace {

// One-point form of gradientsReels: the layout reduces to [i * D + k] and the gradient rows are
// fetched once. The two arrays must be distinct, because reels[i * D] is written before
// reference[i * D] is read again for k = 1.
template <int D>
void gradientsReelsUnPoint(const Simplex& element, const double* reference, double* reels)
{
  constexpr int n = D + 1;
  const double* lignes[D];
  for (int j = 0; j < D; ++j) lignes[j] = element.getLigneGradient(j);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < D; ++k) {
      double s = 0.0;
      for (int j = 0; j < D; ++j) s += reference[i * D + j] * lignes[j][k];
      reels[i * D + k] = s;
    }
}

}  // namespace

// np is the stride of both tables as well as the number of points, so reference must have been
// filled with that same count. With inverse Jacobian rows (0.5, 0) and (0, 0.25), a reference
// gradient (1, 1) becomes (0.5, 0.25).
void gradientsReels(const Simplex& element, int np, const double* reference, double* reels)
{
  const int d = element.getDimension(), n = d + 1;
  // The one-point rules of the P1 elements, for every element.
  if (np == 1 && d == 3) return gradientsReelsUnPoint<3>(element, reference, reels);
  if (np == 1 && d == 2) return gradientsReelsUnPoint<2>(element, reference, reels);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < d; ++k)
      for (int m = 0; m < np; ++m) {
        double s = 0.0;
        for (int j = 0; j < d; ++j) s += reference[(i * d + j) * np + m] * element.getLigneGradient(j)[k];
        reels[(i * d + k) * np + m] = s;
      }
}

void verifieNonDegenere(const Simplex& element, double mesure, const double* gradients, int taille,
                        const std::string& nom)
{
  // A NaN or infinite measure skips the gradient scan, which otherwise ends at the first
  // non-finite entry. Zero fails the strict comparison below, and so would a negative measure,
  // hence the absolute value taken in geometrieElement.
  bool fini = std::isfinite(mesure);
  for (int k = 0; fini && k < taille; ++k) fini = std::isfinite(gradients[k]);
  if (fini && mesure > 0.0) return;
  std::ostringstream sommets;
  for (int i = 0; i < element.getNbNoeuds(); ++i) {
    sommets << (i ? " (" : "(");
    for (int k = 0; k < element.getDimension(); ++k) sommets << (k ? ", " : "") << element.donneNoeud(i)[k];
    sommets << ")";
  }
  ErreurFatale("Erreur : %s : element degenere (mesure %g) : %s\n", nom.c_str(), mesure, sommets.str().c_str());
}

bool verifieElement(const Simplex* element, int d, int n, bool pret, const std::string& nom)
{
  if (!pret) ErreurFatale("Erreur : %s : solveur local sans parametres (lireParametres)\n", nom.c_str());
  if (!element || element->getNbNoeuds() != n || element->getDimension() != d)
    ErreurFatale("Erreur : %s : l'element n'est pas un simplexe de %d sommets en dimension %d\n", nom.c_str(), n, d);
  return element->donneNoeud(n - 1)[0] == std::numeric_limits<double>::max();
}

// The order matters: gradientsReels reads the rows that calculJacobienInverse prepares, and the
// check comes last because it needs both the measure and the new gradients. taille must be (d + 1)
// x d x nbPoints for the check to cover the whole table.
double geometrieElement(Simplex& element, int nbPoints, const double* reference, double* reels, int taille,
                        const std::string& nom)
{
  const double mesure = std::fabs(element.calculMesure(nullptr));
  element.calculJacobienInverse();
  gradientsReels(element, nbPoints, reference, reels);
  verifieNonDegenere(element, mesure, reels, taille, nom);
  return mesure;
}

int lireNbChampsParametres(ManagerDeFichier* bloc)
{
  if (!bloc || !bloc->existeCle("NbChampParametre"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la cle NbChampParametre n'existe pas!!!\n");
  int nombre = 0;
  bloc->lireCleFormatee(nombre, std::string("NbChampParametre"));
  verifieNbChampsParametresMax(nombre);
  return nombre;
}

void verifieNbChampsParametresMax(int donne)
{
  if (donne > nbChampsParametresMax)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : NbChampParametre vaut %d, au plus %d champs parametres par solveur\n", donne,
                         nbChampsParametresMax);
}

void verifieNbChampsParametres(int donne, int minimum)
{
  if (donne < minimum)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : Verifiez le nombre de champs parametres!!!\n");
}

void verifieNbChampsParametres(int donne, int minimum, const std::string& nom)
{
  if (donne < minimum)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : NbChampParametre vaut %d, il faut au moins %d champs parametres\n",
                         nom.c_str(), donne, minimum);
}

std::unique_ptr<nuv::IntegSimplex> regle(int dimension, int degre, const std::string& nom)
{
  const int genre = 1;
  std::unique_ptr<nuv::IntegSimplex> r(nuv::IntegSimplex::creeIntegSimplex(dimension, &degre, &genre));
  if (!r)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : pas de regle d'integration de degre %d en dimension %d "
                         "(LeDegreSecondMembre)\n",
                         nom.c_str(), degre, dimension);
  return r;
}

void verifieScalaire(const SimplexChamp& champ, const std::string& nom, const char* quoi)
{
  const int c = champ.getNbComposantes();
  if (c != 1) ErreurFatale("Erreur : %s : le champ %s a %d composantes, 1 attendue\n", nom.c_str(), quoi, c);
}

void valeursAuxPoints(const SimplexChamp& champ, const nuv::IntegSimplex& regle, int np, int nb,
                      const std::string& nom, const char* quoi, double* sortie)
{
  const int c = champ.getNbComposantes();
  if (c < nb) ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", nom.c_str(), quoi, c, nb);
  // Runs for every element: the P0 and P1 sets of the element loop are read
  // in place, the other usual fields (up to a 3D tensor) need no allocation.
  int m = 0, cc = 0;
  // Passing the set's own node count makes the P1 test compare that count with itself, so the
  // nodes must already match the weights held by the rule's points. cc repeats c.
  if (const double* valeurs = valeursEnPlace(champ, champ.getNbNoeuds(), m, cc))
    return combineAuxPoints(valeurs, m, c, nb, regle, np, sortie);
  std::array<double, 16> pile{};
  std::vector<double> tas(c > 16 ? static_cast<std::size_t>(c) : 0);
  // The buffer holds all c components though only nb are kept: combinaison is not told nb, so
  // writing straight into sortie could run into the next point's values.
  double* valeur = c > 16 ? tas.data() : pile.data();
  for (int q = 0; q < np; ++q) {
    champ.combinaison(regle.donnePoint(q), valeur);
    std::copy_n(valeur, nb, sortie + static_cast<std::size_t>(q) * nb);
  }
}

void valeursSommets(const SimplexChamp& champ, int nbSommets, int nb, const std::string& nom, const char* quoi,
                    double* sortie)
{
  const int c = champ.getNbComposantes();
  if (c < nb) ErreurFatale("Erreur : %s : le champ %s a %d composantes, %d attendues\n", nom.c_str(), quoi, c, nb);
  if (nbSommets < 1 || nbSommets > 4)
    ErreurFatale("Erreur : %s : valeurs du champ %s sur %d sommets\n", nom.c_str(), quoi, nbSommets);
  // Runs for every element: the P0 and P1 sets of the element loop are read
  // in place.
  int m = 0, cc = 0;
  if (const double* valeurs = valeursEnPlace(champ, nbSommets, m, cc)) {
    copieSommets(valeurs, m, c, nb, nbSommets, sortie);
    return;
  }
  std::array<double, 64> pile;
  std::array<double, 4> poids{};
  std::vector<double> tas(c > 64 ? static_cast<std::size_t>(c) : 0);
  double* valeur = c > 64 ? tas.data() : pile.data();
  for (int i = 0; i < nbSommets; ++i) {
    poids.fill(0.0);
    // Unit weight on one vertex makes combinaison give the field there, whatever its family or
    // degree; for vertex 1 of 3 the leading weights are 0, 1, 0.
    poids[static_cast<std::size_t>(i)] = 1.0;
    champ.combinaison(poids.data(), valeur);
    std::copy_n(valeur, nb, sortie + i * nb);
  }
}

void verifieNoeudsP0P1(const SimplexChamp& champ, int nbSommets, int nb, const std::string& nom, const char* quoi)
{
  const int m = champ.getNbNoeuds(), c = champ.getNbComposantes();
  if ((m != 1 && m != nbSommets) || c < nb)
    ErreurFatale("Erreur : %s : le champ %s a %d noeuds et %d composantes, il faut 1 ou %d noeuds et au moins %d "
                 "composantes\n",
                 nom.c_str(), quoi, m, c, nbSommets, nb);
}

double valeurNoeud(const SimplexChamp& champ, int j, int c, const std::string& nom)
{
  const int m = champ.getNbNoeuds();
  // Family, node and component are all tested before the raw read below. A one-node set accepts
  // any j >= 0, while a set of 3 nodes refuses j = 3.
  if (champ.getFabrique() != FabriqueSimplexChamp::Connue || j < 0 || (m != 1 && j >= m) || c < 0 ||
      c >= champ.getNbComposantes())
    ErreurFatale("Erreur : %s : un champ parametre de %d noeuds et %d composantes est lu au noeud %d, composante "
                 "%d\n",
                 nom.c_str(), m, champ.getNbComposantes(), j, c);
  return static_cast<const SimplexChampDefaut&>(champ).getValeursNoeud(j)[c];
}

void valeursSommetsEtPoints(const SimplexChamp& champ, int nbSommets, int nb, const std::string& nom,
                            const char* quoi, double* sommets, const nuv::IntegSimplex* regleA, int npA,
                            double* sortieA, const nuv::IntegSimplex* regleB, int npB, double* sortieB)
{
  const int c = champ.getNbComposantes();
  const double* valeurs = nullptr;
  int m = 0, cc = 0;
  // An unsuitable component or vertex count also takes this branch, so that valeursSommets reports
  // it in its usual words. Past this block valeurs is therefore non-null and serves all three
  // outputs.
  if (c < nb || nbSommets < 1 || nbSommets > 4 || !(valeurs = valeursEnPlace(champ, nbSommets, m, cc))) {
    valeursSommets(champ, nbSommets, nb, nom, quoi, sommets);
    if (regleA) valeursAuxPoints(champ, *regleA, npA, nb, nom, quoi, sortieA);
    if (regleB) valeursAuxPoints(champ, *regleB, npB, nb, nom, quoi, sortieB);
    return;
  }
  copieSommets(valeurs, m, c, nb, nbSommets, sommets);
  if (regleA) combineAuxPoints(valeurs, m, c, nb, *regleA, npA, sortieA);
  if (regleB) combineAuxPoints(valeurs, m, c, nb, *regleB, npB, sortieB);
}

namespace {

// D fixed lets the compiler unroll the component loops, which run for every
// element.
template <int D>
void blocVisqueuxD(const double* gradients, double eta, double* A)
{
  constexpr int n = D + 1, nd = n * D;
  // A local copy: the block's stores cannot touch it.
  double g[nd];
  for (int k = 0; k < nd; ++k) g[k] = gradients[k];
  // Only vertex pairs with j >= i are visited, and each value is also stored at its transposed
  // position, so the nd x nd block is fully overwritten and symmetric whatever A held before.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double gg = 0.0;
      for (int k = 0; k < D; ++k) gg += g[i * D + k] * g[j * D + k];
      for (int k = 0; k < D; ++k)
        for (int l = 0; l < D; ++l) {
          // On the unit triangle, vertices 1 and 2 have gradients (1, 0) and (0, 1): for i = 1, j
          // = 2, k = 1, l = 0 the first term vanishes and v = eta, stored at A[3 * 6 + 4] and A[4
          // * 6 + 3].
          const double v = eta * ((k == l ? gg : 0.0) + g[i * D + l] * g[j * D + k]);
          A[(i * D + k) * nd + j * D + l] = v;
          A[(j * D + l) * nd + i * D + k] = v;
        }
    }
}

// Accumulates into A, unlike the viscous block, so the caller must initialise A. On a unit segment
// the gradients -1 and 1 with facteur 2 add 2, -2, -2, 2.
template <int D>
void ajouteLaplacienD(const double* g, double facteur, double* A)
{
  constexpr int n = D + 1;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double gg = 0.0;
      for (int k = 0; k < D; ++k) gg += g[i * D + k] * g[j * D + k];
      A[i * n + j] += facteur * gg;
    }
}

}  // namespace

void blocVisqueux(int d, const double* g, double eta, double* A)
{
  if (d == 3) return blocVisqueuxD<3>(g, eta, A);
  if (d == 2) return blocVisqueuxD<2>(g, eta, A);
  if (d == 1) return blocVisqueuxD<1>(g, eta, A);
  const int n = d + 1, nd = n * d;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double gg = 0.0;
      for (int k = 0; k < d; ++k) gg += g[i * d + k] * g[j * d + k];
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          const double v = eta * ((k == l ? gg : 0.0) + g[i * d + l] * g[j * d + k]);
          A[(i * d + k) * nd + j * d + l] = v;
          A[(j * d + l) * nd + i * d + k] = v;
        }
    }
}

void ajouteLaplacien(int d, const double* g, double facteur, double* A)
{
  if (d == 3) return ajouteLaplacienD<3>(g, facteur, A);
  if (d == 2) return ajouteLaplacienD<2>(g, facteur, A);
  if (d == 1) return ajouteLaplacienD<1>(g, facteur, A);
  const int n = d + 1;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double gg = 0.0;
      for (int k = 0; k < d; ++k) gg += g[i * d + k] * g[j * d + k];
      A[i * n + j] += facteur * gg;
    }
}

// Any d other than 2 is handled as 3, with nine entries read and written. a and inv must not
// overlap, since inv[0] is written while a[0] is still needed. For a = (2, 1, 1, 1), det is 1 and
// inv is (1, -1, -1, 2).
double inversePetite(int d, const double* a, double* inv)
{
  if (d == 2) {
    const double det = a[0] * a[3] - a[1] * a[2];
    inv[0] = a[3] / det;
    inv[1] = -a[1] / det;
    inv[2] = -a[2] / det;
    inv[3] = a[0] / det;
    return det;
  }
  // Cofactors of the first row: they give the determinant by expansion and, transposed, the first
  // column of the inverse, entries 0, 3 and 6.
  const double c00 = a[4] * a[8] - a[5] * a[7], c01 = a[5] * a[6] - a[3] * a[8], c02 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  inv[0] = c00 / det;
  inv[1] = (a[2] * a[7] - a[1] * a[8]) / det;
  inv[2] = (a[1] * a[5] - a[2] * a[4]) / det;
  inv[3] = c01 / det;
  inv[4] = (a[0] * a[8] - a[2] * a[6]) / det;
  inv[5] = (a[2] * a[3] - a[0] * a[5]) / det;
  inv[6] = c02 / det;
  inv[7] = (a[1] * a[6] - a[0] * a[7]) / det;
  inv[8] = (a[0] * a[4] - a[1] * a[3]) / det;
  return det;
}

}  // namespace TablesP1
