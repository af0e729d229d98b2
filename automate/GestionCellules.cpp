#include <petscsys.h>

#include "automate/GestionCellules.h"

#include "automate/DonneesCellulaire.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>

namespace {
constexpr std::uint64_t nbCellulesMax = 4294967295u;
} // namespace

GestionCellules::GestionCellules(bool creationAuto, bool allocationAuto)
  : creationAuto(creationAuto), allocationAuto(allocationAuto)
{
}

GestionCellules::~GestionCellules() = default;

void GestionCellules::Copy(const GestionCellules& source)
{
  if (estProcesseurRacine()) ErreurFatale("Copy() pas implemente pour ce type de GestionCellules!!!!\n");
  ErreurFatale("%s", "");
}

void GestionCellules::restaure(const GestionCellules& instantane)
{
  if (estProcesseurRacine()) ErreurFatale("Copy() pas implemente pour ce type de GestionCellules!!!!\n");
  ErreurFatale("%s", "");
}

void GestionCellules::CopyClean()
{
  if (estProcesseurRacine()) ErreurFatale("Copy-clean non implementee\n");
  ErreurFatale("%s", "");
}

void GestionCellules::setVoisins(std::uint32_t k, EntreeCellule** voisins)
{
  std::printf("setVoisins non implemente\n");
}

void GestionCellules::centreCellule(std::uint32_t k, double* x) const
{
  for (int i = dimension - 1; i >= 0; --i) {
    const std::uint32_t c = k / deplacements[i];
    x[i] = (c + 0.5) * pasCellule + boite[i];
    k %= deplacements[i];
  }
}

std::uint32_t GestionCellules::numeroCellule(const double* x) const
{
  // Unsigned arithmetic, as the numbers are: a point outside the box wraps.
  std::uint32_t k = 0;
  for (int i = 0; i < dimension; ++i) {
    const double c = std::floor((x[i] - boite[i]) / pasCellule);
    const auto ci = std::abs(c) < 9e18 ? static_cast<std::int64_t>(c) : 0;
    k += static_cast<std::uint32_t>(ci) * deplacements[i];
  }
  return k;
}

bool GestionCellules::estDansBoite(const double* x, const double* b) const
{
  for (int i = 0; i < dimension; ++i)
    if (!(b[i] <= x[i] && x[i] <= b[dimension + i])) return false;
  return true;
}

bool GestionCellules::estCelluleValide(std::uint32_t k) const
{
  double x[3];
  centreCellule(k, x);
  return estDansBoite(x, boite.data());
}

bool GestionCellules::estDansDomaine(const double* x) const { return estDansBoite(x, boite.data()); }

void GestionCellules::placeCelluleVerifiee(std::uint32_t k, const EntreeCellule& e)
{
  if (trouveEntree(k) == fin() && e.element >= 0) ajouteElement(e.element, nullptr);
  if (trouveEntree(k) == fin())
    ErreurFatale("Erreur : la cellule %u n'est pas stockee sur ce processus (element %d)\n", k, e.element);
  placeCellule(k, e);
}

void GestionCellules::initialise(double h, double f, const double* boiteDonnee)
{
  if (!maillage) ErreurFatale("Erreur : GestionCellules::initialise, aucun maillage n'est donne a la grille\n");
  if (!(h > 0.0) || !std::isfinite(h))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la taille des cellules de l'automate doit etre positive (%g)\n", h);
  pasCellule = h;
  coeffTaille = f < 1.0 ? 1.0 : f;
  dimension = maillage->donneDimension();
  nbSommets = maillage->donneNbSommets();
  const int d = dimension;
  if (d != 2 && d != 3)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la grille de l'automate demande un maillage 2D ou 3D (dimension %d)\n", d);

  // A second call starts from fresh arrays and an empty storage.
  videStockage();
  boite.assign(2 * d, 0.0);
  boiteLocale.assign(2 * d, 0.0);
  nbCellules.assign(d, 0);
  nbCellulesLocales.assign(d, 0);
  deplacements.assign(d + 1, 0);
  deplacementsLocaux.assign(d + 1, 0);
  nbCellulesActives.assign(d, 0);
  deplacementsActifs.assign(d + 1, 0);
  boiteActive.assign(2 * d, 0.0);
  boiteElementsActifs.assign(2 * d, 0.0);

  if (boiteDonnee) {
    for (int i = 0; i < 2 * d; ++i) boite[i] = boiteDonnee[i];
    for (int i = 0; i < d; ++i)
      if (!std::isfinite(boite[i]) || !std::isfinite(boite[d + i]) || boite[d + i] < boite[i])
        ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la boite globale de l'automate est invalide sur l'axe %d (%g, %g)\n",
                             i, boite[i], boite[d + i]);
  } else {
    maillage->calculeBoiteGlobale(boite.data(), boite.data() + d);
  }

  if (estProcesseurMaitre()) {
    std::cout << "Nb d'elements : " << maillage->nbElementsLocaux() << "\n";
    std::cout << "Dimension du maillage : " << d << " Degres de liberte : " << nbSommets << "\n";
  }

  for (int i = 0; i < d; ++i) {
    boite[i] -= h;
    boite[d + i] += h;
  }

  // Counts and steps, checked in 64 bits: the numbers must fit 32 bits.
  std::uint64_t total = 1;
  bool tropGrand = false;
  for (int i = 0; i < d; ++i) {
    const double largeur = std::floor((boite[d + i] - boite[i]) / h + 0.5 + 1e-7);
    if (!(largeur <= static_cast<double>(nbCellulesMax))) {
      tropGrand = true;
      break;
    }
    nbCellules[i] = static_cast<std::uint32_t>(largeur);
    total *= nbCellules[i];
    if (total > nbCellulesMax) {
      tropGrand = true;
      break;
    }
  }
  deplacements[0] = 1;
  if (!tropGrand)
    for (int i = 0; i < d; ++i) deplacements[i + 1] = nbCellules[i] * deplacements[i];

  if (estProcesseurMaitre() && !tropGrand) {
    std::ostringstream ligne;
    ligne << "Nb cellules total= " << deplacements[d] << "/" << nbCellulesMax << " soit "
          << 100.0 * deplacements[d] / static_cast<double>(nbCellulesMax) << "%\n";
    std::cout << ligne.str() << std::flush;
  }
  if (tropGrand) ErreurFatalePartagee(true, "probleme : il y a trop de cellules\n");

  ajusteBoiteLocale();
  initialiseBoiteActive();
  for (int i = 0; i < d; ++i) {
    boiteElementsActifs[i] = boite[d + i];
    boiteElementsActifs[d + i] = boite[i];
  }
}

void GestionCellules::snapBoite(double* b) const
{
  // Outward to cell edges: the first cell kept is the last one whose centre
  // lies at least 1e-7 h below the lower bound, the last cell kept the first
  // one whose centre lies at least 1e-7 h above the upper bound.
  const int d = dimension;
  const double h = pasCellule;
  for (int i = 0; i < d; ++i) {
    const double o = boite[i];
    b[i] = o + h + (std::floor((b[i] - o) / h - 0.5 - 1e-7) - 1.0) * h;
    b[d + i] = o + h + (std::ceil((b[d + i] - o) / h - 1.5 + 1e-7) + 1.0) * h;
  }
}

void GestionCellules::ajusteBoiteLocale()
{
  const int d = dimension;
  double min[3], max[3];
  maillage->calculeBoiteLocale(min, max);
  bool vide = false;
  for (int i = 0; i < d; ++i) {
    boiteLocale[i] = min[i];
    boiteLocale[d + i] = max[i];
    if (max[i] < min[i]) vide = true;
  }
  if (vide) {
    // A process without node: an empty box at the grid's corner.
    for (int i = 0; i < d; ++i) boiteLocale[i] = boiteLocale[d + i] = boite[i];
  } else {
    snapBoite(boiteLocale.data());
  }
  deplacementsLocaux[0] = 1;
  for (int i = 0; i < d; ++i) {
    nbCellulesLocales[i] = static_cast<int>(std::floor((boiteLocale[d + i] - boiteLocale[i]) / pasCellule + 0.5));
    deplacementsLocaux[i + 1] = nbCellulesLocales[i] * deplacementsLocaux[i];
  }
}

bool GestionCellules::boiteConcernee(const double* enregistrement, const double* q) const
{
  // The flag read as an integer: a value of magnitude 1 or more.
  if (std::fabs(enregistrement[0]) >= 1.0) return true;
  const double* b = enregistrement + 1;
  return estDansBoite(q, b) || estDansBoite(q + dimension, b);
}

void GestionCellules::signaleMotCleRemplace(const std::string& ancien, const std::string& nouveau)
{
  std::ostringstream texte;
  for (int i = 0; i < 100; ++i)
    texte << "##### ATTENTION! ##### le mot-cle " << ancien << " a ete remplace par " << nouveau << "\n";
  std::cout << texte.str() << std::flush;
}

bool GestionCellules::remplissageCritique() const
{
  if (bufferIllimite || tailleBuffer == 0) return false;
  return static_cast<double>(sortie.size()) >= 0.8 * tailleBuffer;
}
