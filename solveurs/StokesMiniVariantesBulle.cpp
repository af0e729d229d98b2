/*
 * Computes the extra local matrix and load terms that four mini-element Stokes variants put on top
 * of what StokesMiniTestBulle assembles. A solver is first sized by initialise, directly or
 * through lireParametres, and then receives its field pointers in set_parametres. For each
 * element, calculGeometrieElement samples those fields at the quadrature points into member
 * vectors. The calcul_ methods read only these vectors, so they give stale results if the sampling
 * has not run first. Most overrides call their base and add to its result, while the Brinkman Ab1
 * block and source load are written outright.
 */
#include "solveurs/StokesMiniVariantesBulle.h"

#include "champs/simplex/SimplexChamp.h"
#include "maillage/IntegSimplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>

// These strings are built during static initialisation and the prototype constructors read them,
// so the enregistre functions below must not be called from a static initialiser of another source
// file.
const std::string StokesMiniBrinkman::nomType = "StokesMiniBrinkman";
const std::string StokesMiniRigide::nomType = "StokesMiniRigide";
const std::string StokesMiniRigideExtraContrainte::nomType = "StokesMiniRigideExtraContrainte";
const std::string StokesMiniExtraContrainte::nomType = "StokesMiniExtraContrainte";

// --- StokesMiniBrinkman --------------------------------------------------------

StokesMiniBrinkman::StokesMiniBrinkman(Exemplaire e) : StokesMiniTestBulle(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// No option block is read here, so the bubble-viscosity option, and with it the position of K,
// stays as the base constructor left it.
StokesMiniBrinkman::StokesMiniBrinkman(int dimension, int nbSommets, int m, int g)
{
  initialise(dimension, nbSommets, m, g);
}

const std::string& StokesMiniBrinkman::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniBrinkman::CloneMDF(ManagerDeFichier* b)
{
  return new StokesMiniBrinkman(b);
}

// The new object takes nothing from this one: neither degree, field count nor fields. It needs
// initialise or lireParametres before any computation.
SolveurLocal* StokesMiniBrinkman::Clone()
{
  return new StokesMiniBrinkman();
}

int StokesMiniBrinkman::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  // The bubble-viscosity option has to be known before initialise, because nbChampsLus derives the
  // required field count from it.
  const int m = lireChampsEtViscositeBulle(b);
  initialise(dimension, nbSommets, m, lireDegre(b));
  return 0;
}

void StokesMiniBrinkman::initialise(int dimension, int nbSommets, int m, int g)
{
  // Kept because set_parametres compares it with the position of s to decide whether a source was
  // given.
  nbParametres = m;
  TablesP1::verifieNbChampsParametres(m, nbChampsLus());
  StokesMiniTestBulle::initialise(dimension, nbSommets, m, g);
  const std::size_t p = static_cast<std::size_t>(regleSecondMembre->donneNbPoints());
  // The sub-simplex rule reports its points for one sub-simplex; the tables cover all n of them.
  // With n = 3 and 4 points each, ps is 12.
  const std::size_t ps = static_cast<std::size_t>(n * regleSousSimplexes->donneNbPoints());
  resistanceSecondMembre.assign(p, 0.0);
  sourcePoints.assign(p, 0.0);
  resistanceSousSimplexes.assign(ps, 0.0);
  // Both scratch vectors serve the load rule and the sub-simplex rule in turn, hence the larger of
  // the two sizes. Their content lasts only until the next evalueResistance call.
  permeabilitesPoints.assign(std::max(p, ps), 0.0);
  viscositesPoints.assign(std::max(p, ps), 0.0);
}

void StokesMiniBrinkman::marqueBlocs(int m)
{
  StokesMiniTestBulle::marqueBlocs(m);
  // The resistance acts on the sum of P1 velocity and bubble, so its cross term is not zero and
  // the coupling block has to be in use.
  utiliseAb1(1);
}

int StokesMiniBrinkman::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  StokesMiniTestBulle::set_parametres(simplex, nbChamps, valeurs, tab);
  const int b = premierChampPropre();
  permeabilite = champ(valeurs, b, 1, "permeabilite");
  // With b = 2, K is field 2: a count of 3 stops there and leaves the source null, a count of 4
  // takes s from field 3. Resetting to null also drops a source left by an earlier call.
  source = nbParametres > b + 1 ? champ(valeurs, b + 1, 1, "source") : nullptr;
  return 0;
}

// Samples K and eta at the same points and divides them pointwise, so eta = 2 and K = 0.5 give 4.
// The caller provides room for nbPoints values in sortie, and nbPoints may not exceed the scratch
// size set in initialise.
void StokesMiniBrinkman::evalueResistance(const nuv::IntegSimplex& regle, int nbPoints, double* sortie)
{
  evalue(*permeabilite, regle, nbPoints, 1, permeabilitesPoints.data());
  evalue(*viscosite, regle, nbPoints, 1, viscositesPoints.data());
  verifieFini(permeabilitesPoints.data(), nbPoints, "permeabilite");
  verifieViscosites(viscositesPoints.data(), nbPoints, "viscosite");
  for (int q = 0; q < nbPoints; ++q) {
    // Tested before the division, so that the message names the field at fault rather than
    // reporting an infinite ratio.
    if (permeabilitesPoints[q] == 0.0)
      ErreurFatale("Erreur : %s : permeabilite nulle sur l'element (champ parametre %d)\n", donneNom().c_str(),
                   premierChampPropre());
    sortie[q] = viscositesPoints[q] / permeabilitesPoints[q];
  }
  // Two finite values can still overflow when divided, for instance a viscosity of 1 by a
  // permeability of 1e-310.
  verifieFini(sortie, nbPoints, "viscosite / permeabilite");
}

void StokesMiniBrinkman::calculGeometrieElement()
{
  StokesMiniTestBulle::calculGeometrieElement();
  const int p = regleSecondMembre->donneNbPoints();
  // The two samplings feed different blocks: the load-rule values go to A11, the sub-simplex
  // values to Abb and Ab1, where the bubble is integrated piece by piece.
  evalueResistance(*regleSecondMembre, p, resistanceSecondMembre.data());
  evalueResistance(*regleSousSimplexes, n * regleSousSimplexes->donneNbPoints(), resistanceSousSimplexes.data());
  // Without a source, sourcePoints keeps old values, which is harmless because calcul_B2 returns
  // before reading them.
  if (source) {
    evalue(*source, *regleSecondMembre, p, 1, sourcePoints.data());
    verifieFini(sourcePoints.data(), p, "source");
  }
}

// The integral of (eta / K) N_i N_j on each velocity component.
void StokesMiniBrinkman::calcul_A11()
{
  StokesMiniTestBulle::calcul_A11();
  double* a = A11.donnees();
  const int nv = nbInconnuesVitesse();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double v = mesure * integraleProduit(i, j, resistanceSecondMembre.data());
      // The drag is a scalar times the velocity, so it links equal components only. Unknowns are
      // grouped by vertex: with d = 2 and nv = 6, i = 1, j = 2, k = 0 is row 2, column 4, entry
      // 16.
      for (int k = 0; k < d; ++k) a[(i * d + k) * nv + j * d + k] += v;
    }
}

// The integral of (eta / K) b^2, b = n N_k on the sub-simplex opposite
// vertex k, of measure |K| / n. It carries no Kref2, as its coupling Ab1:
// the Darcy term of P1 plus bubble then stays a positive mass once the
// bubble is condensed (a bubble block scaled apart from its coupling would
// take more than the P1 mass holds and turn the drag into a drive).
void StokesMiniBrinkman::calcul_Abb()
{
  StokesMiniTestBulle::calcul_Abb();
  const int ps = regleSousSimplexes->donneNbPoints(), points = n * ps;
  double s = 0.0;
  for (int k = 0; k < n; ++k)
    for (int x = 0; x < ps; ++x) {
      // Function k is read on its own sub-simplex k: k * points selects the function, k * ps the
      // sub-simplex. There N_k falls from 1 / n at the centroid to 0 on the face, so n N_k is the
      // bubble.
      const double phi = phiSousSimplexes[k * points + k * ps + x];
      s += regleSousSimplexes->donnePoids(x) * resistanceSousSimplexes[k * ps + x] * phi * phi;
    }
  double* a = Abb.donnees();
  // Squaring b = n N_k gives n * n, and the sub-simplex measure divides by n once, leaving a
  // single n. For a triangle, 9 times |K| / 3 is 3 |K|.
  for (int i = 0; i < d; ++i) a[i * d + i] += mesure * n * s;
}

// The integral of (eta / K) b N_j, bubble row i, velocity column (j, i):
// the coupling carries no Kref2, as Ab2 and Bb.
void StokesMiniBrinkman::calcul_Ab1()
{
  double* a = Ab1.donnees();
  const int nv = nbInconnuesVitesse(), ps = regleSousSimplexes->donneNbPoints(), points = n * ps;
  // Only entries with matching components are written below, so the others must be cleared from
  // the previous element. The base method is not called: this block holds the resistance alone.
  std::fill_n(a, d * nv, 0.0);
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int k = 0; k < n; ++k)
      for (int x = 0; x < ps; ++x) {
        const int p = k * ps + x;
        // The same point index p serves both functions: N_k stands for the bubble on sub-simplex
        // k, and N_j is the P1 function of the velocity column.
        s += regleSousSimplexes->donnePoids(x) * resistanceSousSimplexes[p] * phiSousSimplexes[k * points + p] *
             phiSousSimplexes[j * points + p];
      }
    // No factor n here, unlike Abb: the bubble appears once, and its n cancels the 1 / n of the
    // sub-simplex measure.
    for (int i = 0; i < d; ++i) a[i * nv + j * d + i] = mesure * s;
  }
}

// The integral of s N_i; zero without a source.
void StokesMiniBrinkman::calcul_B2()
{
  StokesMiniTestBulle::calcul_B2();
  // The block may be absent, and without a source the base result is left as it is.
  if (!B2.existe() || !source) return;
  double* b = B2.donnees();
  // Assigned, not added: with a source, this replaces what the base wrote in these n rows.
  for (int i = 0; i < n; ++i) b[i] = mesure * integraleBase(i, sourcePoints.data());
}

// --- StokesMiniRigide ------------------------------------------------------------

StokesMiniRigide::StokesMiniRigide(Exemplaire e) : StokesMiniTestBulle(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMiniRigide::StokesMiniRigide(int dimension, int nbSommets, int m, int g)
{
  initialise(dimension, nbSommets, m, g);
}

const std::string& StokesMiniRigide::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniRigide::CloneMDF(ManagerDeFichier* b)
{
  return new StokesMiniRigide(b);
}

SolveurLocal* StokesMiniRigide::Clone()
{
  return new StokesMiniRigide();
}

int StokesMiniRigide::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  initialise(dimension, nbSommets, m, lireDegre(b));
  return 0;
}

void StokesMiniRigide::initialise(int dimension, int nbSommets, int m, int g)
{
  nbParametres = m;
  // nbChampsLus is virtual, so when StokesMiniRigideExtraContrainte comes through here the count
  // checked includes its own extra field.
  TablesP1::verifieNbChampsParametres(m, nbChampsLus());
  StokesMiniTestBulle::initialise(dimension, nbSommets, m, g);
  const std::size_t p = static_cast<std::size_t>(regleSecondMembre->donneNbPoints());
  viscositesPoints.assign(p, 0.0);
  poidsPoints.assign(p, 0.0);
  chargeRigide.assign(p * d * d, 0.0);
}

int StokesMiniRigide::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  StokesMiniTestBulle::set_parametres(simplex, nbChamps, valeurs, tab);
  const int b = premierChampPropre();
  // With b = 2, r is field 2 and D is field 3; a bubble viscosity field moves both up by one.
  poids = champ(valeurs, b, 1, "poids");
  tenseurRigide = champ(valeurs, b + 1, d * d, "tenseur");
  return 0;
}

void StokesMiniRigide::calculGeometrieElement()
{
  StokesMiniTestBulle::calculGeometrieElement();
  const int p = regleSecondMembre->donneNbPoints(), dd = d * d;
  evalue(*viscosite, *regleSecondMembre, p, 1, viscositesPoints.data());
  evalue(*poids, *regleSecondMembre, p, 1, poidsPoints.data());
  evalue(*tenseurRigide, *regleSecondMembre, p, dd, chargeRigide.data());
  verifieViscosites(viscositesPoints.data(), p, "viscosite");
  verifieFini(poidsPoints.data(), p, "poids");
  verifieFini(chargeRigide.data(), p * dd, "tenseur");
  // Scales D in place, turning it into the load tensor: r = 0.5, eta = 4 and a component of 3 give
  // 6. The factors do not build up over elements, since evalue refills the vector each time.
  for (int q = 0; q < p; ++q)
    for (int c = 0; c < dd; ++c) chargeRigide[q * dd + c] *= poidsPoints[q] * viscositesPoints[q];
}

void StokesMiniRigide::calcul_B1()
{
  StokesMiniTestBulle::calcul_B1();
  // The rule passed must be the one the tensor was sampled on, as the values are matched to its
  // points by index.
  ajouteChargeTenseurB1(*regleSecondMembre, chargeRigide.data(), 1.0);
}

// --- StokesMiniRigideExtraContrainte ----------------------------------------------

StokesMiniRigideExtraContrainte::StokesMiniRigideExtraContrainte(Exemplaire e) : StokesMiniRigide(e, nomType)
{
  // The name goes through the two-argument StokesMiniRigide constructor, so the prototype carries
  // this class's name and the parent's verbose line is not printed.
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMiniRigideExtraContrainte::StokesMiniRigideExtraContrainte(int dimension, int nbSommets, int m, int g)
{
  initialise(dimension, nbSommets, m, g);
}

const std::string& StokesMiniRigideExtraContrainte::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniRigideExtraContrainte::CloneMDF(ManagerDeFichier* b)
{
  return new StokesMiniRigideExtraContrainte(b);
}

SolveurLocal* StokesMiniRigideExtraContrainte::Clone()
{
  return new StokesMiniRigideExtraContrainte();
}

int StokesMiniRigideExtraContrainte::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  initialise(dimension, nbSommets, m, lireDegre(b, 1));
  return 0;
}

void StokesMiniRigideExtraContrainte::initialise(int dimension, int nbSommets, int m, int g)
{
  StokesMiniRigide::initialise(dimension, nbSommets, m, g);
  // Sized after the parent call, which sets up the element rule and d used here.
  extraContrainteCentre.assign(static_cast<std::size_t>(regleElement->donneNbPoints()) * d * d, 0.0);
}

int StokesMiniRigideExtraContrainte::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs,
                                                    TabCL* tab)
{
  StokesMiniRigide::set_parametres(simplex, nbChamps, valeurs, tab);
  // The parent's r and D take the first two own positions, so tau is field 4 when they start at 2,
  // or field 5 when they start at 3.
  extraContrainte = champ(valeurs, premierChampPropre() + 2, d * d, "extra-contrainte");
  return 0;
}

void StokesMiniRigideExtraContrainte::calculGeometrieElement()
{
  StokesMiniRigide::calculGeometrieElement();
  const int pe = regleElement->donneNbPoints();
  evalue(*extraContrainte, *regleElement, pe, d * d, extraContrainteCentre.data());
  verifieFini(extraContrainteCentre.data(), pe * d * d, "extra-contrainte");
}

void StokesMiniRigideExtraContrainte::calcul_B1()
{
  StokesMiniRigide::calcul_B1();
  // The r eta D part was added by the parent with the load rule; tau needs its own call because it
  // was sampled on the element rule.
  ajouteChargeTenseurB1(*regleElement, extraContrainteCentre.data(), 1.0);
}

// --- StokesMiniExtraContrainte -------------------------------------------------------

StokesMiniExtraContrainte::StokesMiniExtraContrainte(Exemplaire e) : StokesMiniTestBulle(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMiniExtraContrainte::StokesMiniExtraContrainte(int dimension, int nbSommets, int m, int g)
{
  initialise(dimension, nbSommets, m, g);
}

const std::string& StokesMiniExtraContrainte::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniExtraContrainte::CloneMDF(ManagerDeFichier* b)
{
  return new StokesMiniExtraContrainte(b);
}

SolveurLocal* StokesMiniExtraContrainte::Clone()
{
  return new StokesMiniExtraContrainte();
}

int StokesMiniExtraContrainte::lireParametres(int dimension, int nbSommets, ManagerDeFichier* b)
{
  const int m = lireChampsEtViscositeBulle(b);
  initialise(dimension, nbSommets, m, lireDegre(b));
  return 0;
}

void StokesMiniExtraContrainte::initialise(int dimension, int nbSommets, int m, int g)
{
  nbParametres = m;
  // Comes before the base initialise, so the field count is checked before the tables are built.
  TablesP1::verifieNbChampsParametres(m, nbChampsLus());
  StokesMiniTestBulle::initialise(dimension, nbSommets, m, g);
  extraContraintePoints.assign(static_cast<std::size_t>(regleSecondMembre->donneNbPoints()) * d * d, 0.0);
}

int StokesMiniExtraContrainte::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  StokesMiniTestBulle::set_parametres(simplex, nbChamps, valeurs, tab);
  // Tau is the only own field, at the first own position, and must have d * d components: 4 in 2D,
  // 9 in 3D.
  extraContrainte = champ(valeurs, premierChampPropre(), d * d, "extra-contrainte");
  return 0;
}

void StokesMiniExtraContrainte::calculGeometrieElement()
{
  StokesMiniTestBulle::calculGeometrieElement();
  const int p = regleSecondMembre->donneNbPoints();
  evalue(*extraContrainte, *regleSecondMembre, p, d * d, extraContraintePoints.data());
  verifieFini(extraContraintePoints.data(), p * d * d, "extra-contrainte");
}

void StokesMiniExtraContrainte::calcul_B1()
{
  StokesMiniTestBulle::calcul_B1();
  // Uses the values sampled by calculGeometrieElement and adds them after the base load, which
  // would otherwise be missing from B1.
  ajouteChargeTenseurB1(*regleSecondMembre, extraContraintePoints.data(), 1.0);
}

// --- Registration ----------------------------------------------------------------------

// On the heap and never freed: the registry keeps the prototypes.
void enregistreStokesMiniBrinkman()
{
  // The local static makes the construction happen once: later calls do not create a second
  // prototype.
  static StokesMiniBrinkman* prototype = new StokesMiniBrinkman(exemplaire);
  (void)prototype;
}

void enregistreStokesMiniRigide()
{
  static StokesMiniRigide* prototype = new StokesMiniRigide(exemplaire);
  (void)prototype;
}

void enregistreStokesMiniRigideExtraContrainte()
{
  static StokesMiniRigideExtraContrainte* prototype = new StokesMiniRigideExtraContrainte(exemplaire);
  (void)prototype;
}

void enregistreStokesMiniExtraContrainte()
{
  static StokesMiniExtraContrainte* prototype = new StokesMiniExtraContrainte(exemplaire);
  (void)prototype;
}
