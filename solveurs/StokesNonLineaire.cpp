/*
 * Adds Newton terms to the element matrix and load that StokesMini builds, for a viscosity that
 * varies with the strain rate. set_parametres reduces the velocity iterate and two scalar fields
 * to a vector, a coefficient and a scale, and calcul_a_loc and calcul_b_loc then combine these
 * with the element measure. It must therefore run before them on each element, and initialise
 * before it, to size the buffers. SolveurPlastique reuses this arithmetic and only shifts the
 * position of the two scalars. The functions at the end create one prototype of each solver.
 */
#include "solveurs/StokesNonLineaire.h"

#include "champs/simplex/SimplexChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "solveurs/TablesP1.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdio>

const std::string StokesNonLineaire::nomType = "StokesNonLineaire";
const std::string SolveurPlastique::nomType = "SolveurPlastique";

StokesNonLineaire::StokesNonLineaire(Exemplaire e) : StokesMini(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

// Prints nothing, so a derived prototype that passes its own name here shows that name once and
// not this class's as well.
StokesNonLineaire::StokesNonLineaire(Exemplaire e, const std::string& nom) : StokesMini(e, nom) {}

StokesNonLineaire::StokesNonLineaire() = default;

StokesNonLineaire::StokesNonLineaire(ManagerDeFichier* bloc_) : StokesMini(bloc_) {}

StokesNonLineaire::StokesNonLineaire(int dimension, int nbSommets, int parametres)
{
  initialise(dimension, nbSommets, parametres);
}

StokesNonLineaire::~StokesNonLineaire() = default;

const std::string& StokesNonLineaire::donneNom() const
{
  return nomType;
}

SolveurLocal* StokesNonLineaire::CloneMDF(ManagerDeFichier* bloc_)
{
  return new StokesNonLineaire(bloc_);
}

SolveurLocal* StokesNonLineaire::Clone()
{
  // A fresh object, not a copy: pointFixe and the sized buffers are not carried over, so the
  // result needs lireParametres or initialise before use.
  return new StokesNonLineaire();
}

int StokesNonLineaire::lireParametres(int dimension, int nbSommets, ManagerDeFichier* donnees)
{
  const int nombre = lireNbChampParametre(donnees);
  // Reset first, so that a block without the key selects the Newton terms even if the object was
  // used before.
  pointFixe = 0;
  if (donnees->existeCle("PointFixe")) donnees->lireCleFormatee(pointFixe, std::string("PointFixe"));
  initialise(dimension, nbSommets, nombre);
  return 0;
}

void StokesNonLineaire::initialise(int dimension, int nbSommets, int parametres)
{
  // nbChampsLus goes through the virtual positionTaux: the minimum is 3 + 2 = 5 fields here and 4
  // + 2 = 6 for SolveurPlastique.
  TablesP1::verifieNbChampsParametres(parametres, nbChampsLus());
  StokesMini::initialise(dimension, nbSommets, parametres);
  // One slot per vertex and unknown, pressure included, whereas the block below covers velocities
  // only: a triangle (n = 3, d = 2) gives 9 and 36 entries.
  vecteurNewton.assign(static_cast<std::size_t>(n) * (d + 1), 0.0);
  blocNewton.assign(static_cast<std::size_t>(n) * d * n * d, 0.0);
}

int StokesNonLineaire::set_parametres(Simplex* simplex, int nbChamps, SimplexChamp** valeurs, TabCL* tab)
{
  // Checks the list against NbChampParametre and maps the gradients.
  StokesMini::set_parametres(simplex, nbChamps, valeurs, tab);
  const int p = positionTaux();
  // Only the fields evaluated below are required to be non-null; with p = 4, field 3 may be null
  // as far as this check goes.
  for (int f : {2, p, p + 1})
    if (!valeurs[f]) ErreurFatale("Erreur : %s : pas de valeurs pour le champ parametre %d\n", donneNom().c_str(), f);
  std::vector<double> v;
  evalueAuNoeud(valeurs[p], 0, 1, v);
  const double a = v[0];
  evalueAuNoeud(valeurs[p + 1], 0, 1, v);
  // For a = 2 and b = 0.5 this gives K = 2 and, below, a scale of 0.5. With a = 0 both are 0, so
  // the matrix factor is 0 and not an undefined 0 times infinity.
  coefficientNewton = pointFixe ? 0.0 : 2.0 * a * v[0];
  echelle = a != 0.0 ? 1.0 / a : 0.0;

  // Strain rate of the P1 iterate (constant on the element), then
  // g_i[j] = sum_k dN_i/dx_k eps_jk at the centroid.
  std::vector<double> u(static_cast<std::size_t>(n) * d);
  for (int i = 0; i < n; ++i) {
    evalueAuNoeud(valeurs[2], i, d, v);
    std::copy_n(v.begin(), d, u.begin() + static_cast<long>(i) * d);
  }
  std::vector<double> eps(static_cast<std::size_t>(d) * d, 0.0);
  for (int j = 0; j < d; ++j)
    for (int k = 0; k < d; ++k)
      for (int m = 0; m < n; ++m)
        eps[static_cast<std::size_t>(j) * d + k] +=
            0.5 * (u[static_cast<std::size_t>(m) * d + j] * gradient(m, k, 0) +
                   u[static_cast<std::size_t>(m) * d + k] * gradient(m, j, 0));
  std::fill(vecteurNewton.begin(), vecteurNewton.end(), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < d; ++j) {
      double s = 0.0;
      for (int q = 0; q < nbPointsR1; ++q)
        for (int k = 0; k < d; ++k) s += poidsR1[q] * gradient(i, k, q) * eps[static_cast<std::size_t>(j) * d + k];
      // j stops before d, so the pressure entry of each vertex keeps the zero from the fill above.
      vecteurNewton[static_cast<std::size_t>(i) * (d + 1) + j] = s;
    }
  return 0;
}

void StokesNonLineaire::calcul_b_loc()
{
  const int bs = blockSize;
  // The two arrays have different strides, blockSize for b_loc and d + 1 for the vector. The pass
  // j = d adds zero to the pressure row.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= d; ++j)
      b_loc[i * bs + j] += vecteurNewton[static_cast<std::size_t>(i) * (d + 1) + j] * mesure * coefficientNewton;
  StokesMini::calcul_b_loc();
}

void StokesNonLineaire::calcul_a_loc()
{
  const int nd = n * d;
  const double facteur = coefficientNewton * mesure * echelle * echelle;
  // An outer product of the vector with itself, hence a symmetric block. Each entry is
  // overwritten, so nothing remains from the previous element. With n = 3 and d = 2, row (1, 0)
  // and column (2, 1) land at 2 * 6 + 5 = 17.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < d; ++l)
          blocNewton[static_cast<std::size_t>(i * d + j) * nd + k * d + l] =
              vecteurNewton[static_cast<std::size_t>(i) * (d + 1) + j] *
              vecteurNewton[static_cast<std::size_t>(k) * (d + 1) + l] * facteur;
  ajoute_bloc_a_loc(0, 0, blocNewton.data(), 0, 0);
  StokesMini::calcul_a_loc();
}

SolveurPlastique::SolveurPlastique(Exemplaire e) : StokesNonLineaire(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurPlastique::SolveurPlastique() = default;

SolveurPlastique::SolveurPlastique(ManagerDeFichier* bloc_) : StokesNonLineaire(bloc_) {}

SolveurPlastique::SolveurPlastique(int dimension, int nbSommets, int parametres)
{
  // Here, not through the base's constructor: the field positions are this
  // class's.
  initialise(dimension, nbSommets, parametres);
}

SolveurPlastique::~SolveurPlastique() = default;

const std::string& SolveurPlastique::donneNom() const
{
  return nomType;
}

SolveurLocal* SolveurPlastique::CloneMDF(ManagerDeFichier* bloc_)
{
  return new SolveurPlastique(bloc_);
}

SolveurLocal* SolveurPlastique::Clone()
{
  // The clone starts with a null loi; a law set on this object does not follow.
  return new SolveurPlastique();
}

void enregistreStokesNonLineaire()
{
  // On the heap and never freed: the registry keeps the prototype.
  static StokesNonLineaire* prototype = new StokesNonLineaire(exemplaire);
  (void)prototype;
}

void enregistreSolveurPlastique()
{
  // The static local is built on the first call only, so repeated calls create no second
  // prototype.
  static SolveurPlastique* prototype = new SolveurPlastique(exemplaire);
  (void)prototype;
}
