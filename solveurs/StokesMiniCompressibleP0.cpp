/*
 * Extends the mini-element Stokes system with a pressure-pressure block and an extra pressure
 * load. For each element, set_parametres evaluates the scalar fields at the points of R2 and
 * reduces them to two coefficients per point. The matrix and load methods let the base class do
 * its part, then integrate those coefficients against the P1 shape values N2. Hence initialise
 * must have sized the tables, and set_parametres must have run on the current element, before
 * either method is called.
 */
#include "solveurs/StokesMiniCompressibleP0.h"

#include "champs/simplex/SimplexChamp.h"
#include "maillage/IntegSimplex.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::string StokesMiniCompressibleP0::nomType = "StokesMiniCompressibleP0";

namespace {

const int nbChampsLus = 7;

}  // namespace

StokesMiniCompressibleP0::StokesMiniCompressibleP0(Exemplaire e) : StokesMini(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

StokesMiniCompressibleP0::StokesMiniCompressibleP0() = default;

StokesMiniCompressibleP0::StokesMiniCompressibleP0(ManagerDeFichier* bloc_) : StokesMini(bloc_) {}

StokesMiniCompressibleP0::StokesMiniCompressibleP0(int dimension, int nbSommets, int parametres)
{
  initialise(dimension, nbSommets, parametres);
}

StokesMiniCompressibleP0::~StokesMiniCompressibleP0() = default;

const std::string& StokesMiniCompressibleP0::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesMiniCompressibleP0::CloneMDF(ManagerDeFichier* bloc_)
{
  return new StokesMiniCompressibleP0(bloc_);
}

// The new object takes over no sizes and no field values, so it needs lireParametres or initialise
// before it can work on an element.
SolveurLocal* StokesMiniCompressibleP0::Clone()
{
  return new StokesMiniCompressibleP0();
}

int StokesMiniCompressibleP0::lireParametres(int dimension, int nbSommets, ManagerDeFichier* donnees)
{
  initialise(dimension, nbSommets, lireNbChampParametre(donnees));
  return 0;
}

// Hides the base initialise, which is not virtual. lireParametres is therefore redefined to reach
// this version; through the base one the three tables below would stay empty.
void StokesMiniCompressibleP0::initialise(int dimension, int nbSommets, int parametres)
{
  TablesP1::verifieNbChampsParametres(parametres, nbChampsLus);
  StokesMini::initialise(dimension, nbSommets, parametres);
  compressibilite.assign(static_cast<std::size_t>(nbPointsR2), 0.0);
  chargePression.assign(static_cast<std::size_t>(nbPointsR2), 0.0);
  blocPression.assign(static_cast<std::size_t>(n) * n, 0.0);
}

int StokesMiniCompressibleP0::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // The Stokes part reads fields 0 and 1 after checking the list's length.
  StokesMini::set_parametres(simplex, nbChamps, valeurs, tab);
  for (int f = 2; f < nbChampsLus; ++f)
    if (!valeurs[f]) ErreurFatale("Erreur : %s : pas de valeurs pour le champ parametre %d\n", donneNom().c_str(), f);
  std::vector<double> v;
  // Returns a copy of v[0], so the single buffer v can serve every field in turn.
  auto evalue = [&](int f, const double* lambda) {
    evalueEnPoint(valeurs[f], lambda, 1, v);
    return v[0];
  };
  // One time step holds for the whole element. It is checked before the loop because both
  // coefficients divide by it.
  evalueAuNoeud(valeurs[6], 0, 1, v);
  pasDeTemps = v[0];
  if (!pasDeTempsValide(pasDeTemps))
    ErreurFatale("Erreur : %s : pas de temps %g (parametre 6) sur l'element %s\n", donneNom().c_str(), pasDeTemps,
                 decritElement().c_str());
  for (int q = 0; q < nbPointsR2; ++q) {
    const double* lambda = R2->donnePoint(q);
    const double rho = evalue(2, lambda);
    if (rho == 0.0 || !std::isfinite(rho))
      ErreurFatale("Erreur : %s : densite %g (parametre 2) sur l'element %s\n", donneNom().c_str(), rho,
                   decritElement().c_str());
    const double taux = evalue(3, lambda);
    const double ancienne = evalue(4, lambda);
    const double chi = evalue(5, lambda);
    compressibilite[q] = chi / pasDeTemps;
    // With chi = 2, c = 0.5, p_old = 3, rho' = 4 and rho = 2, compressibilite is 4 and
    // chargePression is 4 / 2 - 2 * 3 / 0.5 = -10.
    chargePression[q] = taux / rho - chi * ancienne / pasDeTemps;
  }
  return 0;
}

void StokesMiniCompressibleP0::calcul_a_loc()
{
  StokesMini::calcul_a_loc();
  // The loop accumulates and the block is a member, so the previous element's values must be
  // cleared first.
  std::fill(blocPression.begin(), blocPression.end(), 0.0);
  for (int q = 0; q < nbPointsR2; ++q)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        blocPression[static_cast<std::size_t>(i) * n + j] -= mesure * R2->donnePoids(q) * compressibilite[q] *
                                                             N2[static_cast<std::size_t>(i) * nbPointsR2 + q] *
                                                             N2[static_cast<std::size_t>(j) * nbPointsR2 + q];
  ajoute_bloc_a_loc(1, 1, blocPression.data(), 0, 0);
}

void StokesMiniCompressibleP0::calcul_b_loc()
{
  StokesMini::calcul_b_loc();
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int q = 0; q < nbPointsR2; ++q)
      s += R2->donnePoids(q) * N2[static_cast<std::size_t>(i) * nbPointsR2 + q] * chargePression[q];
    // The pressure is the last unknown of each node's group: in 2D, with blockSize 3, node 1 has
    // its pressure row at 1 * 3 + 2 = 5.
    b_loc[i * blockSize + d] += mesure * s;
  }
}

void enregistreStokesMiniCompressibleP0()
{
  // On the heap and never freed: the registry keeps the prototype.
  static StokesMiniCompressibleP0* prototype = new StokesMiniCompressibleP0(exemplaire);
  (void)prototype;
}
