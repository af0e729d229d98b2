#include "solveurs/DiffusionP1.h"

#include "maillage/IntegSimplex.h"
#include "maillage/Simplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <typeinfo>

const std::string DiffusionP1::nomType = "DiffusionP1";
const std::string DiffusionP1_F3::nomType = "DiffusionP1_F3";

namespace {

// A material value of the element below 0 (or not a number) turns the heat
// equation round: the solution would grow instead of spreading.
void verifiePositif(const std::string& element, const char* quoi, int champ, const double* v, int n)
{
  for (int q = 0; q < n; ++q)
    if (!(v[q] >= 0.0) || !std::isfinite(v[q]))
      ErreurFatale("Erreur : %s : la %s (champ parametre %d) vaut %g : elle doit etre positive (ou nulle) et "
                   "finie\n", element.c_str(), quoi, champ, v[q]);
}

// Row sums to the diagonal of an n x n matrix.
void lignesSurDiagonaleDiffusion(std::vector<double>& M, int n)
{
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) {
      s += M[i * n + j];
      M[i * n + j] = 0.0;
    }
    M[i * n + i] = s;
  }
}

// The step is at most the element's critical step h^2 / (4 alpha); false for
// a value that is not a number.
bool sousPasCritiqueDiffusion(double h, double dt, double alpha)
{
  return h >= 2.0 * std::sqrt(dt * alpha);
}

}  // namespace

// --- DiffusionP1 -------------------------------------------------------------------

DiffusionP1::DiffusionP1(Exemplaire e) : LaplacienP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

DiffusionP1::DiffusionP1(int dimension, int nbNoeuds, int nbParametres)
{
  DiffusionP1::initialise(dimension, nbNoeuds, nbParametres);
}

int DiffusionP1::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  LaplacienP1::initialise(dimension, nbNoeuds, nbParametres);
  const auto nn = static_cast<std::size_t>(n), q = static_cast<std::size_t>(Q);
  capacite.assign(q, 0.0);
  densite.assign(q, 0.0);
  masse.assign(nn * nn, 0.0);
  raideur.assign(nn * nn, 0.0);
  precedent.assign(nn, 0.0);
  baseUniforme = Q == 1 && std::all_of(phiRaideur.begin(), phiRaideur.end(),
                                       [&](double phi) { return phi == phiRaideur[0]; });
  return 0;
}

int DiffusionP1::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // The sets the loop keeps unchanged are read by its first element only.
  const bool dejaLus = luFixes;
  // Decided before the geometry: theta must be known already. Without K,
  // the geometry is the measure alone.
  mesureSeule = secondMembreSansRaideur(dejaLus);
  // The measure and the mass of the full assembly, for this element: then
  // no vertex is read (the simplex may be another element's).
  const double* garde = etatGarde(dejaLus);
  mesureGardee = garde;
  LaplacienP1::set_parametres(element, nbChamps, valeurs, tab);
  mesureGardee = nullptr;
  if (surFace) return 0;
  const std::string& nom = donneNom();
  if (aLire(3, dejaLus)) {
    dt = auCentre(valeurs[3], "pas de temps");
    // 0 drops the mass term: a steady solve.
    verifiePasDeTemps(dt, nom, 3, true);
  }
  if (aLire(6, dejaLus)) {
    theta = auCentre(valeurs[6], "theta");
    if (!(theta >= 0.0 && theta <= 1.0))
      ErreurFatale("Erreur : %s : le poids theta (champ parametre 6) vaut %g : il doit etre entre 0 et 1\n",
                   nom.c_str(), theta);
  }
  if (aLire(7, dejaLus)) bascule = auCentre(valeurs[7], "condensation");
  if (aLire(4, dejaLus)) {
    TablesP1::verifieScalaire(*valeurs[4], nom, "densite");
    TablesP1::valeursAuxPoints(*valeurs[4], *regleRaideur, Q, 1, nom, "densite", densite.data());
    verifiePositif(nom, "densite", 4, densite.data(), Q);
  }
  if (aLire(5, dejaLus)) {
    TablesP1::verifieScalaire(*valeurs[5], nom, "capacite");
    TablesP1::valeursAuxPoints(*valeurs[5], *regleRaideur, Q, 1, nom, "capacite", capacite.data());
    verifiePositif(nom, "capacite", 5, capacite.data(), Q);
  }
  if (aLire(1, dejaLus)) verifiePositif(nom, "conductivite", 1, coefficient.data(), Q);
  alpha = coefficient[0] / (densite[0] * capacite[0]);
  auxNoeuds(valeurs[0], precedent.data());
  // h only serves the lumping test and the critical step: measured when
  // first asked.
  elementTaille = garde ? nullptr : element;
  hConnu = garde != nullptr;
  if (garde) {
    // Not known for an element taken from its kept values.
    h = std::numeric_limits<double>::quiet_NaN();
    std::fill(masse.begin(), masse.end(), garde[1]);
    masseUniforme = true;
  } else {
    calculMasse();
  }
  if (!mesureSeule) calculeRaideur(raideur.data());
  return 0;
}

int DiffusionP1::tailleEtatSecondMembre() const
{
  return typeid(*this) == typeid(DiffusionP1) && !surFace && masseUniforme ? 2 : 0;
}

void DiffusionP1::donneEtatSecondMembre(double* etat) const
{
  etat[0] = mesure;
  etat[1] = masse[0];
}

bool DiffusionP1::calculeSecondMembreSeul() const
{
  return typeid(*this) == typeid(DiffusionP1);
}

bool DiffusionP1::champsLusParMatrice(std::vector<int>& positions) const
{
  // A derived class may read more in its matrix than this one.
  if (typeid(*this) != typeid(DiffusionP1)) return false;
  positions = {1, 3, 4, 5, 6, 7};
  return true;
}

void DiffusionP1::calculMasse()
{
  masseUniforme = false;
  // No step, no mass term (and no division by zero).
  if (dt == 0.0) {
    std::fill(masse.begin(), masse.end(), 0.0);
    return;
  }
  if (Q == 1 && n <= 4) {
    // The one-point rule, in the general loop's order of operations (the
    // same bits), built in a local array that the stores cannot alias.
    // Entries whose two basis values equal the first vertex's (all of them
    // at the centroid) are that entry's value: computed once.
    double m[16];
    const double w = regleRaideur->donnePoids(0), rho = densite[0], c = capacite[0];
    const double phi0 = phiRaideur[0];
    auto entree = [&](double phiI, double phiJ) {
      double s = 0.0;
      s += w * phiI * phiJ * rho * c;
      return mesure * s / dt;
    };
    const double m00 = entree(phi0, phi0);
    if (baseUniforme) {
      std::fill(masse.begin(), masse.end(), m00);
      masseUniforme = true;
    } else {
      for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
          const double phiI = phiRaideur[i], phiJ = phiRaideur[j];
          m[i * n + j] = m[j * n + i] = phiI == phi0 && phiJ == phi0 ? m00 : entree(phiI, phiJ);
        }
      std::copy(m, m + n * n, masse.begin());
    }
  } else {
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j) {
        double s = 0.0;
        for (int q = 0; q < Q; ++q)
          s += regleRaideur->donnePoids(q) * phiRaideur[i * Q + q] * phiRaideur[j * Q + q] * densite[q] * capacite[q];
        masse[i * n + j] = masse[j * n + i] = mesure * s / dt;
      }
  }
  if (bascule == 1.0 && critereCondensation() == 1) {
    condenseMasse();
    masseUniforme = false;
  }
}

void DiffusionP1::condenseMasse()
{
  lignesSurDiagonaleDiffusion(masse, n);
}

int DiffusionP1::critereCondensation()
{
  return sousPasCritiqueDiffusion(tailleElement(), dt, alpha) ? 1 : 0;
}

int DiffusionP1::pasDeTempsCritique(double* pas, double* critique)
{
  if (pas) *pas = dt;
  if (critique) {
    const double taille = tailleElement();
    *critique = taille * taille / (4.0 * alpha);
  }
  return 0;
}

double DiffusionP1::tailleElement() const
{
  if (!hConnu && elementTaille) h = 0.5 * (elementTaille->tailleBoiteMax() + elementTaille->tailleBoiteMin());
  hConnu = true;
  return h;
}

void DiffusionP1::calcul_a_loc()
{
  if (surFace) return;
  for (int k = 0; k < n * n; ++k) a_loc[k] = theta * raideur[k] + masse[k];
}

void DiffusionP1::calcul_b_loc()
{
  if (surFace) return;
  // F, taken whole at the new level (theta F + (1 - theta) F).
  LaplacienP1::calcul_b_loc();
  if (mesureSeule) {
    // theta is 1: the term below is M - 0 * K, M itself for a finite K (and
    // the kept matrix holds this element's K: a non-finite one would have
    // failed its solve). The sum runs in the same order; with every entry
    // of M equal, every row's sum is the same sum, computed once.
    if (masseUniforme) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += masse[k] * precedent[k];
      for (int j = 0; j < n; ++j) b_loc[j] += s;
      return;
    }
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += masse[j * n + k] * precedent[k];
      b_loc[j] += s;
    }
    return;
  }
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += (masse[j * n + k] - (1.0 - theta) * raideur[j * n + k]) * precedent[k];
    b_loc[j] += s;
  }
}

// --- DiffusionP1_F3 ----------------------------------------------------------------

DiffusionP1_F3::DiffusionP1_F3(Exemplaire e) : LaplacienP1(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

DiffusionP1_F3::DiffusionP1_F3(int dimension, int nbNoeuds, int nbParametres)
{
  DiffusionP1_F3::initialise(dimension, nbNoeuds, nbParametres);
}

int DiffusionP1_F3::initialise(int dimension, int nbNoeuds, int nbParametres)
{
  LaplacienP1::initialise(dimension, nbNoeuds, nbParametres);
  const auto nn = static_cast<std::size_t>(n), q = static_cast<std::size_t>(Q);
  capacite.assign(q, 0.0);
  densite.assign(q, 0.0);
  masse.assign(nn * nn, 0.0);
  avant.assign(nn, 0.0);
  dernier.assign(nn, 0.0);
  dt = dtPrecedent = 0.0;
  return 0;
}

int DiffusionP1_F3::set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  const bool dejaLus = luFixes;
  LaplacienP1::set_parametres(element, nbChamps, valeurs, tab);
  if (surFace) return 0;
  const std::string& nom = donneNom();
  if (aLire(3, dejaLus)) {
    dt = auCentre(valeurs[3], "pas de temps");
    // 0 drops the mass term: a steady solve.
    verifiePasDeTemps(dt, nom, 3, true);
  }
  if (aLire(9, dejaLus)) {
    dtPrecedent = auCentre(valeurs[9], "pas de temps precedent");
    verifiePasDeTemps(dtPrecedent, nom, 9, true);
  }
  if (aLire(6, dejaLus)) position6 = auCentre(valeurs[6], "champ 6");
  if (aLire(7, dejaLus)) bascule = auCentre(valeurs[7], "condensation");
  if (dt != 0.0 && dtPrecedent == 0.0)
    ErreurFatale("Erreur : %s : le pas de temps precedent (champ parametre 9) est nul pour un pas de %g : "
                 "le schema a trois niveaux n'a pas de second membre fini\n",
                 nom.c_str(), dt);
  if (aLire(4, dejaLus)) {
    TablesP1::verifieScalaire(*valeurs[4], nom, "densite");
    TablesP1::valeursAuxPoints(*valeurs[4], *regleRaideur, Q, 1, nom, "densite", densite.data());
  }
  if (aLire(5, dejaLus)) {
    TablesP1::verifieScalaire(*valeurs[5], nom, "capacite");
    TablesP1::valeursAuxPoints(*valeurs[5], *regleRaideur, Q, 1, nom, "capacite", capacite.data());
  }
  alpha = coefficient[0] / (densite[0] * capacite[0]);
  auxNoeuds(valeurs[0], dernier.data());
  auxNoeuds(valeurs[8], avant.data());
  elementTaille = element;
  hConnu = false;
  calculMasse();
  return 0;
}

void DiffusionP1_F3::calculMasse()
{
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double s = 0.0;
      for (int q = 0; q < Q; ++q)
        s += regleRaideur->donnePoids(q) * phiRaideur[i * Q + q] * phiRaideur[j * Q + q] * densite[q] * capacite[q];
      masse[i * n + j] = masse[j * n + i] = mesure * s;
    }
  if (bascule == 1.0 && critereCondensation() == 1) condenseMasse();
}

void DiffusionP1_F3::condenseMasse()
{
  lignesSurDiagonaleDiffusion(masse, n);
}

int DiffusionP1_F3::critereCondensation()
{
  return sousPasCritiqueDiffusion(tailleElement(), dt, alpha) ? 1 : 0;
}

int DiffusionP1_F3::pasDeTempsCritique(double* pas, double* critique)
{
  if (pas) *pas = dt;
  if (critique) {
    const double taille = tailleElement();
    *critique = taille * taille / (4.0 * alpha);
  }
  return 0;
}

double DiffusionP1_F3::tailleElement() const
{
  if (!hConnu && elementTaille) h = 0.5 * (elementTaille->tailleBoiteMax() + elementTaille->tailleBoiteMin());
  hConnu = true;
  return h;
}

void DiffusionP1_F3::calcul_a_loc()
{
  if (surFace) return;
  LaplacienP1::calcul_a_loc();
  if (dt == 0.0) return;
  const double facteur = 1.5 / dt;
  for (int k = 0; k < n * n; ++k) a_loc[k] += facteur * masse[k];
}

void DiffusionP1_F3::calcul_b_loc()
{
  if (surFace) return;
  LaplacienP1::calcul_b_loc();
  if (dt == 0.0) return;
  const double a = -0.5 / dtPrecedent, b = 1.5 / dt + 0.5 / dtPrecedent;
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += masse[j * n + k] * (a * avant[k] + b * dernier[k]);
    b_loc[j] += s;
  }
}

void enregistreDiffusionP1()
{
  static DiffusionP1* prototype = new DiffusionP1(exemplaire);
  (void)prototype;
}

void enregistreDiffusionP1_F3()
{
  static DiffusionP1_F3* prototype = new DiffusionP1_F3(exemplaire);
  (void)prototype;
}
