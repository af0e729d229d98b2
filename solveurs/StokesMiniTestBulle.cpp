/*
 * Integrates the bubble terms of the mini element sub-simplex by sub-simplex, and adds a
 * direction-dependent friction in a further derived solver. Setup builds the parent's system and
 * tables, then the bubble rule and two load rules, one on the whole element and one on the
 * sub-simplices. Preparing an element runs the parent's geometry first, then samples the bubble
 * viscosity and, with friction, the friction fields at these points. The viscous and friction
 * blocks read those samples. The friction versions of A11 and Abb run the parent's block first,
 * because it overwrites the storage they add to.
 */
#include "solveurs/StokesMiniTestBulle.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "solveurs/TermesFace.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>

const std::string StokesMiniTestBulle::nomType = "StokesMiniTestBulle";
const std::string StokesMiniTestNavier::nomType = "StokesMiniTestNavier";

namespace {

const int genreSousSimplexes = 3;

}  // namespace

// --- StokesMiniTestBulle ------------------------------------------------------

int StokesMiniTestBulle::lireDegre(ManagerDeFichier* bloc, int defaut)
{
  // Without the key, g keeps the default. Here the value becomes the degree of the load rule
  // unchanged, not raised by one as in StokesMiniTest, so the same key gives a rule one degree
  // lower.
  int g = defaut;
  if (bloc->existeCle("LeDegreSecondMembre")) bloc->lireCleFormatee(g, std::string("LeDegreSecondMembre"));
  return g;
}

StokesMiniTestBulle::StokesMiniTestBulle(Exemplaire e) : StokesMiniTest(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMiniTestBulle::StokesMiniTestBulle(int dimension, int nbSommets, int m, int g)
{
  initialise(dimension, nbSommets, m, g);
}

const std::string& StokesMiniTestBulle::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniTestBulle::CloneMDF(ManagerDeFichier* b)
{
  return new StokesMiniTestBulle(b);
}

SolveurLocal* StokesMiniTestBulle::Clone()
{
  return new StokesMiniTestBulle();
}

int StokesMiniTestBulle::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  initialise(dimension, nbSommets, m, lireDegre(b));
  return 0;
}

// This hides the parent's initialise, which is not virtual: a call through a StokesMiniTest
// pointer would skip initialiseBulle. initialiseSysteme comes first because the later steps create
// their rules and size their tables with d and n.
void StokesMiniTestBulle::initialise(int dimension, int nbSommets, int m, int g)
{
  initialiseSysteme(dimension, nbSommets, m);
  initialiseRegles(dimension, nbSommets, m);
  initialiseBulle();
  initialiseQuadratureSecondMembre(g);
}

void StokesMiniTestBulle::initialiseBulle()
{
  regleBulle.reset(creeRegle(d, 1, genreSousSimplexes));
  const int pb = regleBulle->donneNbPoints();
  // Holds n functions at pb points in each of n sub-simplices, N_i at point q of sub-simplex k
  // being at i * n * pb + k * pb + q. For a triangle with pb = 1 that is 9 values, and N_2 on
  // sub-simplex 1 is entry 7.
  phiBulle.assign(static_cast<std::size_t>(n) * n * pb, 0.0);
  TablesP1::valeursBase(n, *regleBulle, n * pb, phiBulle.data());
  viscositesBulleSousSimplexes.assign(static_cast<std::size_t>(n) * pb, 0.0);
  forceBulle.assign(static_cast<std::size_t>(n) * pb * d, 0.0);
}

void StokesMiniTestBulle::initialiseQuadratureSecondMembre(int g)
{
  degre = g;
  regleSecondMembre.reset(creeRegle(d, g, nuv::genreStandard));
  // donneNbPoints counts the points of one sub-simplex for this kind of rule, hence the extra
  // factor n in the tables below. Integrating on the sub-simplices matters because the bubble is
  // linear on each of them but has kinks between them.
  regleSousSimplexes.reset(creeRegle(d, g, genreSousSimplexes));
  const int p = regleSecondMembre->donneNbPoints(), ps = regleSousSimplexes->donneNbPoints();
  phiSecondMembre.assign(static_cast<std::size_t>(n) * p, 0.0);
  TablesP1::valeursBase(n, *regleSecondMembre, phiSecondMembre.data());
  phiSousSimplexes.assign(static_cast<std::size_t>(n) * n * ps, 0.0);
  TablesP1::valeursBase(n, *regleSousSimplexes, n * ps, phiSousSimplexes.data());
  forcePoints.assign(static_cast<std::size_t>(p) * d, 0.0);
}

void StokesMiniTestBulle::calculGeometrieElement()
{
  // The parent samples the same field on the whole-element rule and derives cb from it. calcul_Abb
  // does not use cb here but the samples taken below, so they need their own check.
  StokesMiniTest::calculGeometrieElement();
  const int points = n * regleBulle->donneNbPoints();
  evalue(*viscositeBulle, *regleBulle, points, 1, viscositesBulleSousSimplexes.data());
  verifieViscosites(viscositesBulleSousSimplexes.data(), points, "viscosite de bulle");
}

// Kref2 |K| n sum over the sub-simplices k of the mean of eta_b there times
// (delta_jl |grad N_k|^2 + dN_k/dx_j dN_k/dx_l).
void StokesMiniTestBulle::calcul_Abb()
{
  const int pb = regleBulle->donneNbPoints();
  if (pb != regleElement->donneNbPoints()) ErreurFatale("pb dans Abb");
  double* a = Abb.donnees();
  std::fill_n(a, d * d, 0.0);
  for (int k = 0; k < n; ++k) {
    // With a constant viscosity eta is the same on each sub-simplex and the block equals the
    // parent's. A varying one weights each sub-simplex by its own mean.
    double eta = 0.0;
    for (int q = 0; q < pb; ++q) eta += regleBulle->donnePoids(q) * viscositesBulleSousSimplexes[k * pb + q];
    double carre = 0.0;
    for (int j = 0; j < d; ++j) carre += gradient(k, j) * gradient(k, j);
    for (int j = 0; j < d; ++j)
      for (int l = 0; l < d; ++l) a[j * d + l] += eta * (gradient(k, j) * gradient(k, l) + (j == l ? carre : 0.0));
  }
  const double facteur = Kref2 * mesure * n;
  for (int r = 0; r < d * d; ++r) a[r] *= facteur;
}

// -integral of N_i db/dx_j, sub-simplex by sub-simplex.
void StokesMiniTestBulle::calcul_Ab2()
{
  const int pb = regleBulle->donneNbPoints(), points = n * pb;
  double* a = Ab2.donnees();
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      // The gradient of b is n grad N_k and the sub-simplex measure |K| / n, so n cancels out. On
      // the unit right triangle with one centroid point per sub-simplex, N_i is 1/9 for k = i and
      // 4/9 otherwise; where dN_i/dx_0 = 1, s = 1/9 - 4/9 = -1/3 and the entry is 1/6, as in the
      // parent.
      for (int k = 0; k < n; ++k)
        for (int q = 0; q < pb; ++q)
          s += regleBulle->donnePoids(q) * gradient(k, j) * phiBulle[i * points + k * pb + q];
      a[j * n + i] = -mesure * s;
    }
}

// Integral of f b: b = n N_k on sub-simplex k, of measure |K| / n.
void StokesMiniTestBulle::calcul_Bb()
{
  if (!Bb.existe() || !force) return;
  const int pb = regleBulle->donneNbPoints(), points = n * pb;
  evalue(*force, *regleBulle, points, d, forceBulle.data());
  verifieFini(forceBulle.data(), points * d, "force");
  double* b = Bb.donnees();
  for (int j = 0; j < d; ++j) {
    double s = 0.0;
    // The function index and the sub-simplex index are both k, since b is built from N_k on the
    // sub-simplex opposite node k. For a constant force of 6 on a triangle of area 0.5, one point
    // each gives s = 3 * 6 / 9 = 2 and b[j] = 1.
    for (int k = 0; k < n; ++k)
      for (int q = 0; q < pb; ++q)
        s += regleBulle->donnePoids(q) * phiBulle[k * points + k * pb + q] * forceBulle[(k * pb + q) * d + j];
    b[j] = mesure * s;
  }
}

int StokesMiniTestBulle::calcul_b_loc_neumann()
{
  TermesFace::ajoutePressionImposee(*element, conditions, d, blockSize, *regleFace, phiFace.data(), false, b_loc);
  return 0;
}

// --- StokesMiniTestNavier -----------------------------------------------------

StokesMiniTestNavier::StokesMiniTestNavier(Exemplaire e) : StokesMiniTestBulle(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMiniTestNavier::StokesMiniTestNavier(int dimension, int nbSommets, int m, int g)
{
  initialise(dimension, nbSommets, m, g);
}

const std::string& StokesMiniTestNavier::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniTestNavier::CloneMDF(ManagerDeFichier* b)
{
  return new StokesMiniTestNavier(b);
}

SolveurLocal* StokesMiniTestNavier::Clone()
{
  return new StokesMiniTestNavier();
}

int StokesMiniTestNavier::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  initialise(dimension, nbSommets, m, lireDegre(b));
  return 0;
}

void StokesMiniTestNavier::initialise(int dimension, int nbSommets, int m, int g)
{
  // Stored before the check because nbChampsLus depends on it. The check is repeated here for the
  // constructor that takes numbers directly and does not go through lireParametres.
  nbParametres = m;
  TablesP1::verifieNbChampsParametres(m, nbChampsLus());
  StokesMiniTestBulle::initialise(dimension, nbSommets, m, g);
  const int p = regleSecondMembre->donneNbPoints();
  // Unlike ps in calcul_Abb and calcul_Ab1, which is for one sub-simplex, this count covers all n
  // of them.
  const int ps = n * regleSousSimplexes->donneNbPoints();
  t1.assign(static_cast<std::size_t>(p) * d, 0.0);
  for (auto* v : {&r1, &q1, &s1}) v->assign(static_cast<std::size_t>(p), 0.0);
  t2.assign(static_cast<std::size_t>(ps) * d, 0.0);
  for (auto* v : {&r2, &q2, &s2}) v->assign(static_cast<std::size_t>(ps), 0.0);
}

void StokesMiniTestNavier::marqueBlocs(int m)
{
  StokesMiniTestBulle::marqueBlocs(m);
  // Friction couples the bubble with the velocity, which the viscous term alone does not, so Ab1
  // needs storage. The mark takes effect because initialiseSysteme calls this method before
  // allocating.
  utiliseAb1(1);
}

int StokesMiniTestNavier::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // The parent goes first: it stops on a null list or one shorter than nbChampsLus before the
  // entries below are read. It also clears elementPrepare, so the friction fields are sampled
  // again for this element.
  StokesMiniTestBulle::set_parametres(simplex, nbChamps, valeurs, tab);
  const int b = premierChampPropre();
  direction = valeurs[b];
  poidsFrottement = valeurs[b + 1];
  coefficientTravers = valeurs[b + 2];
  coefficientLong = valeurs[b + 3];
  cinquieme = valeurs[b + 4];
  if (!direction || !poidsFrottement || !coefficientTravers || !coefficientLong)
    ErreurFatale("Erreur : %s : champ de frottement absent a l'element\n", donneNom().c_str());
  if (direction->getNbComposantes() < d)
    ErreurFatale("Erreur : %s : la direction (parametre %d) doit avoir %d composantes\n", donneNom().c_str(), b, d);
  return 0;
}

void StokesMiniTestNavier::calculGeometrieElement()
{
  StokesMiniTestBulle::calculGeometrieElement();
  const struct {
    const nuv::IntegSimplex* regle;
    int points;
    std::vector<double>*t, *r, *q, *s;
  } regles[] = {{regleSecondMembre.get(), regleSecondMembre->donneNbPoints(), &t1, &r1, &q1, &s1},
                {regleSousSimplexes.get(), n * regleSousSimplexes->donneNbPoints(), &t2, &r2, &q2, &s2}};
  for (const auto& x : regles) {
    evalue(*direction, *x.regle, x.points, d, x.t->data());
    evalue(*poidsFrottement, *x.regle, x.points, 1, x.r->data());
    evalue(*coefficientTravers, *x.regle, x.points, 1, x.q->data());
    evalue(*coefficientLong, *x.regle, x.points, 1, x.s->data());
    for (const auto* v : {x.t, x.r, x.q, x.s}) verifieFini(v->data(), static_cast<int>(v->size()), "frottement");
  }
}

double StokesMiniTestNavier::tenseur(const std::vector<double>& t, const std::vector<double>& q,
                                     const std::vector<double>& s, int p, int k, int l) const
{
  // This is q I + (s - q) t t^T: for a unit t, the coefficient is s along t and q across it. With
  // t = (1, 0), q = 2 and s = 5 the tensor is diagonal with entries 5 and 2. The direction is used
  // as given, without normalisation, so its length enters squared.
  return (k == l ? q[p] : 0.0) + (s[p] - q[p]) * t[p * d + k] * t[p * d + l];
}

// The friction enters the velocity block with a minus sign.
void StokesMiniTestNavier::calcul_A11()
{
  StokesMiniTestBulle::calcul_A11();
  double* a = A11.donnees();
  const int nv = nbInconnuesVitesse(), p = regleSecondMembre->donneNbPoints();
  for (int x = 0; x < p; ++x) {
    const double w = mesure * regleSecondMembre->donnePoids(x) * r1[x];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double phi = w * phiSecondMembre[i * p + x] * phiSecondMembre[j * p + x];
        for (int k = 0; k < d; ++k)
          for (int l = 0; l < d; ++l) a[(i * d + k) * nv + j * d + l] -= phi * tenseur(t1, q1, s1, x, k, l);
      }
  }
}

// Kref2 x integral of r b^2 T.
void StokesMiniTestNavier::calcul_Abb()
{
  StokesMiniTestBulle::calcul_Abb();
  double* a = Abb.donnees();
  const int ps = regleSousSimplexes->donneNbPoints(), points = n * ps;
  for (int k = 0; k < n; ++k)
    for (int x = 0; x < ps; ++x) {
      const int p = k * ps + x;
      // The bubble is n times this value, so its square brings n^2, and the sub-simplex measure
      // |K| / n leaves the single factor n in w.
      const double phi = phiSousSimplexes[k * points + p];
      const double w = mesure * n * Kref2 * regleSousSimplexes->donnePoids(x) * r2[p] * phi * phi;
      for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j) a[i * d + j] += w * tenseur(t2, q2, s2, p, i, j);
    }
}

// n Kref2 x integral of r b N_j T_ik: bubble row i, velocity column (j, k).
void StokesMiniTestNavier::calcul_Ab1()
{
  double* a = Ab1.donnees();
  const int nv = nbInconnuesVitesse(), ps = regleSousSimplexes->donneNbPoints(), points = n * ps;
  // The loops accumulate over sub-simplices and points, and no parent method fills this block, so
  // it must start from zero. Rows are bubble components of length nv: on a triangle nv = 6, and i
  // = 1, j = 2, k = 0 is entry 10.
  std::fill_n(a, d * nv, 0.0);
  for (int l = 0; l < n; ++l)
    for (int x = 0; x < ps; ++x) {
      const int p = l * ps + x;
      const double w =
          mesure * n * Kref2 * regleSousSimplexes->donnePoids(x) * r2[p] * phiSousSimplexes[l * points + p];
      for (int j = 0; j < n; ++j) {
        const double phi = w * phiSousSimplexes[j * points + p];
        for (int i = 0; i < d; ++i)
          for (int k = 0; k < d; ++k) a[i * nv + j * d + k] += phi * tenseur(t2, q2, s2, p, i, k);
      }
    }
}

void enregistreStokesMiniTestBulle()
{
  // On the heap and never freed: the registry keeps the prototype.
  static StokesMiniTestBulle* prototype = new StokesMiniTestBulle(exemplaire);
  (void)prototype;
}

// The static pointer is initialised on the first call alone, so calling this again does not create
// a second prototype.
void enregistreStokesMiniTestNavier()
{
  static StokesMiniTestNavier* prototype = new StokesMiniTestNavier(exemplaire);
  (void)prototype;
}
