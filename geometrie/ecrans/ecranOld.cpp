#include "geometrie/ecrans/ecranOld.h"

#include "champs/sequentiel/Champ.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <iostream>
#include <memory>

std::unique_ptr<Simplex> ecranOld::simplexDuMaillage(const Maillage& maillage)
{
  std::unique_ptr<Simplex> element(maillage.creeSimplex());
  if (!element)
    ErreurFatale("Erreur : ecranOld : pas d'element pour %d sommets en dimension %d\n", maillage.donneNbSommets(),
                 maillage.donneDimension());
  return element;
}

ecranOld::ecranOld(const Maillage& fond) { definitBoiteMaillage(fond); }

ecranOld::ecranOld(unsigned n, const Maillage& fond, int mode)
{
  definitBoiteMaillage(fond);
  setResolution(n, fond, mode);
}

void ecranOld::definitBoiteMaillage(const Maillage& fond)
{
  const unsigned d = static_cast<unsigned>(std::max(fond.donneDimension(), 0));
  std::vector<double> min(d, DBL_MAX), max(d, -DBL_MAX);
  fond.boiteEnglobante(min.data(), max.data());
  definitBoite(min.data(), max.data(), d, static_cast<unsigned>(std::max(fond.donneNbSommets(), 0)));
  nbElements = fond.donneNbElementsVolumiques();
}

void ecranOld::definitBoiteMaillage(const KvPartitionnement::MaillageT& maillage)
{
  const unsigned d = static_cast<unsigned>(std::max(maillage.donneDimension(), 0));
  std::vector<double> min(d, DBL_MAX), max(d, -DBL_MAX);
  maillage.calculeBoiteLocale(min.data(), max.data());
  // "x0, x1,x2": the separators of the three-dimensional line, for as many
  // coordinates as the mesh has.
  const auto ligne = [&](const char* debut, const std::vector<double>& x) {
    std::cout << debut;
    for (unsigned l = 0; l < d; ++l) std::cout << (l == 1 ? ", " : l == 2 ? "," : "") << x[l];
    std::cout << ")" << std::endl;
  };
  ligne("Min : (", min);
  ligne("Max : (", max);
  definitBoite(min.data(), max.data(), d, static_cast<unsigned>(std::max(maillage.donneNbSommets(), 0)));
  nbElements = maillage.donneNbEntites(KvPartitionnement::ELEMENTS);
}

int ecranOld::setResolution(unsigned n, const Maillage& fond, int mode)
{
  dimensionneGrille(n, mode);
  if (mode != 1) imprimeFond(fond);
  return 1;
}

int ecranOld::setResolution(unsigned n, const KvPartitionnement::MaillageT&, int mode)
{
  dimensionneGrille(n, mode);
  return 1;
}

void ecranOld::dimensionneGrille(unsigned n, int mode)
{
  calculeGrille(n);
  dimensionnePixels();
  dimensionne(masqueFond, mode == 1 ? 1 : 0);
}

int ecranOld::imprimeFond(const Maillage& fond)
{
  verifieResolution();
  verifieElements(fond.donneDimension(), fond.donneNbSommets(), "ecranOld");
  const std::unique_ptr<Simplex> element = simplexDuMaillage(fond);
  const int n = fond.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e) imprimeSimplex(*fond.donneSimplex(e, element.get()), masqueFond);
  return 1;
}

int ecranOld::imprimer(const Maillage& objet, bool clip)
{
  verifieResolution();
  verifieElements(objet.donneDimension(), objet.donneNbSommets(), "ecranOld");
  const unsigned d = dimension;
  std::vector<double> L(d, DBL_MAX), U(d, -DBL_MAX);
  objet.boiteEnglobante(L.data(), U.data());
  if (!clip && sortDeLaBoite(L.data(), U.data())) {
    std::cerr << "ecranOld :: imprimer ( const ModifMaillage* leMaillageObjet ), "
              << "ERROR : l'objet sort de l'ecranOld !!!!!" << std::endl;
    return 0;
  }
  const std::unique_ptr<Simplex> element = simplexDuMaillage(objet);
  const int n = objet.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e) imprimeSimplex(*objet.donneSimplex(e, element.get()), pixels);
  return 1;
}

int ecranOld::imprimer(const ZoneGeometrique& forme, bool clip) { return dessineForme(forme, clip, 1); }

int ecranOld::imprimeSimplex(const Simplex& element, std::vector<std::uint8_t>& cible) const
{
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return 0;
  const unsigned d = dimension;
  for (unsigned v = 0; v < nbSommets; ++v)
    for (unsigned l = 0; l < d; ++l)
      if (sommets[v * d + l] < coinMin[l] || sommets[v * d + l] > coinMax[l]) return 0;
  parcourtDemiPixels(sommets, [&](const double* P) {
    std::uint64_t p = 0;
    if (pixelDuPoint(P, p)) cible[p] = 1;
  });
  return 1;
}

// ---------------------------------------------------------------------------
// Characteristic function by samples

void ecranOld::verifieChampFond(const Champ& fncar, const char* operation) const
{
  verifieResolution();
  const Maillage* maillage = fncar.getMaillage();
  if (maillage == nullptr || fncar.getTableauValeurs() == nullptr || fncar.getEntite() != 1 ||
      fncar.getNbComposantes() != 1)
    ErreurFatale("Erreur : ecranOld::%s : le champ %s n'est pas un champ scalaire par element d'un maillage\n",
                 operation, fncar.getNom());
  verifieElements(maillage->donneDimension(), maillage->donneNbSommets(), "ecranOld");
  if (maillage->donneNbElementsVolumiques() != nbElements || fncar.getNbEntites() < nbElements)
    ErreurFatale("Erreur : ecranOld::%s : le champ %s porte %d elements (%d volumiques), l'ecran en attend %d\n",
                 operation, fncar.getNom(), fncar.getNbEntites(), maillage->donneNbElementsVolumiques(), nbElements);
}

void ecranOld::corrigeFncar(double& valeur, int e, const char* operation)
{
  if (!(valeur > 1.0) && !(valeur < 0.0)) return;
  const char* borne = valeur > 1.0 ? " <- 1" : " <- 0";
  std::cerr << "ERROR, ecranOld::" << operation << std::endl;
  std::cerr << "Correction de la fncar (" << e + 1 << ") : " << valeur << borne << std::endl;
  valeur = valeur > 1.0 ? 1.0 : 0.0;
}

int ecranOld::setFncar(Champ& fncar) const
{
  verifieChampFond(fncar, "setFncar");
  const Maillage& maillage = *fncar.getMaillage();
  const std::unique_ptr<Simplex> element = simplexDuMaillage(maillage);
  for (int e = 0; e < nbElements; ++e) {
    double& valeur = *fncar.getAdresseValeur(e);
    valeur = fractionSimplex(*maillage.donneSimplex(e, element.get()));
    corrigeFncar(valeur, e, "setFncar");
  }
  return 1;
}

double ecranOld::fractionSimplex(const Simplex& element) const
{
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return 0.0;
  std::uint64_t total = 0, couverts = 0;
  parcourtDemiPixels(sommets, [&](const double* P) {
    std::uint64_t p = 0;
    if (!pixelDuPoint(P, p)) return;
    ++total;
    couverts += pixels[p] != 0;
  });
  return total == 0 ? 0.0 : static_cast<double>(couverts) / static_cast<double>(total);
}

// ---------------------------------------------------------------------------
// Placement and periodic drawing

int ecranOld::verifiePlacement(const Maillage& objet) const
{
  verifieResolution();
  verifieElements(objet.donneDimension(), objet.donneNbSommets(), "ecranOld");
  const std::unique_ptr<Simplex> element = simplexDuMaillage(objet);
  const int n = objet.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e)
    if (!verifiePlacementSimplex(*objet.donneSimplex(e, element.get()))) return 0;
  return 1;
}

int ecranOld::verifiePlacementSimplex(const Simplex& element) const
{
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return 0;
  int place = 1;
  parcourtDemiPixels(sommets, [&](const double* P) {
    std::uint64_t p = 0;
    const char* raison = nullptr;
    if (!pixelDuPoint(P, p))
      raison = " MaillageObjet en dehors de l'ecranOld \n";
    else if (masqueFond[p] == 0)
      raison = " MaillageObjet n'est pas dans le maillage de fond \n";
    else if (pixels[p] != 0)
      raison = " il y a surperposition \n";
    if (raison == nullptr) return true;
    std::cout << raison;
    place = 0;
    return false;
  });
  return place;
}

int ecranOld::imprimePeriodique(const Maillage& objet, unsigned a)
{
  verifieResolution();
  verifieElements(objet.donneDimension(), objet.donneNbSommets(), "ecranOld");
  const std::unique_ptr<Simplex> element = simplexDuMaillage(objet);
  const int n = objet.donneNbElementsVolumiques();
  for (int e = 0; e < n; ++e) imprimeSimplexPeriodique(*objet.donneSimplex(e, element.get()), a, pixels);
  return 1;
}

int ecranOld::imprimeSimplexPeriodique(const Simplex& element, unsigned a, std::vector<std::uint8_t>& cible) const
{
  double sommets[maxCoordonnees];
  if (!copieSommets(element, sommets)) return 1;
  const unsigned d = dimension;
  parcourtDemiPixels(sommets, [&](const double* P) {
    // Once into the box on every axis but a.
    double Q[3] = {0.0, 0.0, 0.0};
    for (unsigned l = 0; l < d; ++l) {
      Q[l] = P[l];
      if (l == a) continue;
      if (Q[l] < coinMin[l]) Q[l] += etendue[l];
      if (Q[l] > coinMin[l] + etendue[l]) Q[l] -= etendue[l];
    }
    std::uint64_t p = 0;
    if (pixelDuPoint(Q, p)) cible[p] = 1;
  });
  return 1;
}

// ---------------------------------------------------------------------------
// Advised resolution and interface measure

unsigned ecranOld::resolutionOptimale(const Maillage& fond, const Maillage& objet, unsigned k) const
{
  // The object's sides that count: all of them when it fits in the
  // background's box, else all but the last.
  const int axes = tientDans(fond, objet) == 1 ? static_cast<int>(dimension) : static_cast<int>(dimension) - 1;

  double hMax = 0.0, hMin = etendueMax;
  const int n = fond.donneNbElementsVolumiques();
  if (n > 0) {
    const std::unique_ptr<Simplex> element = simplexDuMaillage(fond);
    for (int e = 0; e < n; ++e) {
      const Simplex& s = *fond.donneSimplex(e, element.get());
      hMax = std::max(hMax, s.tailleBoiteMax());
      hMin = std::min(hMin, s.tailleBoiteMin());
    }
  }
  std::cout << "h_min = " << hMin << " ; h_max = " << hMax << std::endl;

  const std::unique_ptr<double[]> cotes(objet.dimensionsBoite());
  const int c = std::min(std::max(axes, 1), std::max(objet.donneDimension(), 0));
  double longueur = c > 0 ? cotes[0] : 0.0, epaisseur = longueur;
  for (int l = 1; l < c; ++l) {
    longueur = std::max(longueur, cotes[l]);
    epaisseur = std::min(epaisseur, cotes[l]);
  }
  std::cout << "Longueur_objet = " << longueur << " ; Epaisseur_objet =" << epaisseur << std::endl;

  const double ratio = epaisseur / hMax;
  std::cout << "ratio Epaisseur_objet/h_max = " << ratio << std::endl;
  if (ratio <= 4)
    std::cout << "!!!!!!!!!  le  Maillage de fond n'est pas assez fin : Changer de Maillage ou Deplacement de "
                 "Maillage !!!!!!  \n";

  // An object without thickness (or so thin that no grid holds it) has no
  // resolution to advise.
  const double r = std::floor(k * etendueMax / epaisseur) + 1.0;
  if (!(r <= static_cast<double>(UINT_MAX)))
    ErreurFatale("Erreur : ecranOld::resolutionOptimale : l'objet d'epaisseur %g ne tient sur aucun ecran "
                 "(resolution %g)\n",
                 epaisseur, r);
  const unsigned resolutionConseillee = std::max(static_cast<unsigned>(r), 100u);
  std::cout << "resolution optimale calculee = " << resolutionConseillee << std::endl;
  return resolutionConseillee;
}

double ecranOld::mesureInterface(const Champ& f) const
{
  const Maillage* maillage = f.getMaillage();
  if (maillage == nullptr || f.getTableauValeurs() == nullptr || f.getEntite() != 1)
    ErreurFatale("Erreur : ecranOld::mesureInterface : le champ %s n'est pas un champ par element d'un maillage\n",
                 f.getNom());
  const int n = std::min(maillage->donneNbElementsVolumiques(), f.getNbEntites());
  if (n <= 0) return 0.0;
  const std::unique_ptr<Simplex> element = simplexDuMaillage(*maillage);
  double somme = 0.0;
  for (int e = 0; e < n; ++e) {
    const double fe = f.getValeursEntite(e)[0];
    // The measure of a tetrahedron is signed by its orientation.
    somme += fe * (1.0 - fe) * std::fabs(maillage->donneSimplex(e, element.get())->calculMesure(nullptr));
  }
  return std::sqrt(somme);
}
