/*
 * Computes how much of each mesh element is covered by the set pixels of a screen. remplitFncar
 * walks the element rows and fractionElement takes a single element; both copy the vertices into a
 * flat array and leave the counting to fractionSommets. The screen is only read, so it must have
 * been drawn beforehand.
 */
#include <petscsys.h>

#include "geometrie/ecrans/ProjectionEcran.h"

#include "geometrie/ecrans/EcranVirtuel.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

P0_Scalaire_Par* ProjectionEcran::remplitFncar()
{
  if (!ecran || !partitionnement) return nullptr;
  // The new field is kept in champ, so a second call on the same object fills it again instead of
  // creating another.
  if (!champ) champ = new P0_Scalaire_Par(partitionnement, "Fncar", 0);
  const KvPartitionnement::MaillageT& maillage = *partitionnement->donneMaillage();
  const int d = maillage.donneDimension();
  const int m = maillage.donneNbSommets();
  const int nbLignes = maillage.donneNbEntites(KvPartitionnement::ELEMENTS);
  const int nbVolumes = maillage.nbElementsLocaux();
  // The screen reads the elements as its own: built on a mesh like this one.
  if (static_cast<unsigned>(d) != ecran->getDimension() || static_cast<unsigned>(m) != ecran->getType())
    ErreurFatale("Erreur : ProjectionEcran : un ecran de dimension %u a %u sommets ne se projette pas sur un "
                 "maillage de dimension %d a %d sommets\n",
                 ecran->getDimension(), ecran->getType(), d, m);
  std::unique_ptr<Simplex> element(maillage.creeSimplex());
  // One buffer serves all rows, d values per vertex: in a plane triangle mesh, vertex 2 occupies
  // positions 4 and 5.
  std::vector<double> sommets(static_cast<std::size_t>(std::max(m, 1)) * std::max(d, 1));
  for (int e = 0; e < nbLignes; ++e) {
    maillage.remplitSimplex(e, element.get());
    // A boundary-face row closes with a placeholder vertex: its face alone
    // is sampled.
    const int n = e < nbVolumes ? m : m - 1;
    for (int v = 0; v < n; ++v) std::copy(element->donneNoeud(v), element->donneNoeud(v) + d, sommets.data() + v * d);
    *champ->getAdresseValeur(e, 0) = fractionSommets(sommets.data(), n);
  }
  // Only after the last row, so that the copies receive final fractions.
  champ->miseAJourRecouvrement();
  return champ;
}

double ProjectionEcran::fractionElement(const Simplex* element) const
{
  // -1 lies outside the range of fractions, which lets a caller tell a refusal from an uncovered
  // element.
  if (!ecran || !element) return -1.0;
  const int d = static_cast<int>(ecran->getDimension());
  const int m = static_cast<int>(ecran->getType());
  // Extra nodes are accepted and ignored, as the first m are read; fewer than m would be read past
  // the end.
  if (element->getDimension() != d || element->getNbNoeuds() < m) return -1.0;
  std::vector<double> sommets(static_cast<std::size_t>(m) * d);
  for (int v = 0; v < m; ++v) std::copy(element->donneNoeud(v), element->donneNoeud(v) + d, sommets.data() + v * d);
  return fractionSommets(sommets.data(), m);
}

double ProjectionEcran::fractionSommets(const double* sommets, int m) const
{
  if (!ecran) return -1.0;
  const unsigned d = ecran->getDimension();
  const unsigned* resolution = ecran->getResolution();
  const double* inversePas = ecran->getInversePas();
  const double* decalage = ecran->getDecalage();
  std::uint64_t total = 0, couverts = 0;
  parcourtEchantillons(sommets, m, static_cast<int>(d), ecran->getPas(), 0.9, [&](const double* P) {
    // Axes the screen does not have keep index 0, so getPixel can take three indices in any
    // dimension.
    unsigned ijk[3] = {0, 0, 0};
    for (unsigned l = 0; l < d; ++l)
      if (!indicePixel(P[l], inversePas[l], decalage[l], resolution[l], ijk[l])) return;
    // Samples off the grid have already left the function and count in neither number: with 10
    // samples, 4 of them outside and 3 of the other 6 on set pixels, the result is 0.5.
    ++total;
    if (ecran->getPixel(ijk[0], ijk[1], ijk[2]) != 0) ++couverts;
  });
  return total == 0 ? 0.0 : static_cast<double>(couverts) / static_cast<double>(total);
}
