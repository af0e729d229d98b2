// The mesh model's field transfer after a remeshing: every field of every
// model living on the old mesh is made again on the new partitioning and
// takes, at each new entity, the old field's value where the entity's
// position lies in the old mesh.
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "maillage/Localisation.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::NOEUDS;

namespace {

// Where the entities of one kind of the new mesh lie in the old mesh: the old
// element row (-1: found nowhere) and its barycentric coordinates, one row of
// `nbSommets` per entity from the first located entity on. Made by the first
// field of the kind and reused by every later one of the same transfer.
struct CacheLocalisation {
  bool fait = false;
  int premier = 0;
  int nbSommets = 0;
  std::vector<int> elements;
  std::vector<double> coordonnees;

  int element(int i) const { return elements[static_cast<std::size_t>(i - premier)]; }
  const double* lambda(int i) const
  {
    return coordonnees.data() + static_cast<std::size_t>(i - premier) * static_cast<std::size_t>(nbSommets);
  }
};

bool typeContient(const Champ_Par* champ, const char* morceau) { return std::strstr(champ->getType(), morceau); }

// The own fields of a model in name order, as slots of its field list.
std::vector<Champ_Par**> slotsParNom(ModeleDeChamps* modele)
{
  std::vector<Champ_Par**> slots = modele->donneSlotsChampsPropres();
  std::stable_sort(slots.begin(), slots.end(), [](Champ_Par** a, Champ_Par** b) {
    return std::strcmp((*a)->donneNom(), (*b)->donneNom()) < 0;
  });
  return slots;
}

// Locates entities premier .. fin - 1 of kind `type` of `nouveau` in `ancien`:
// through the old mesh's locator when it has one (asked afresh: a locator is
// rebuilt by the calls between two locations), else by the linear search.
// `filtre`, when given, selects the entities to locate (the others stay -1).
// With `signale`, an entity found nowhere prints "Danger !!! " and its
// number, then its coordinates.
void localise(CacheLocalisation& cache, const MaillageT& ancien, const MaillageT& nouveau, int type, int premier,
              int fin, int mode, const double* filtre, bool signale)
{
  const int s = ancien.donneNbSommets();
  const int n = std::max(0, fin - premier);
  cache.fait = true;
  cache.premier = premier;
  cache.nbSommets = s;
  cache.elements.assign(static_cast<std::size_t>(n), -1);
  cache.coordonnees.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(s), 0.0);
  lot::Localisation* localisation = ancien.donneLocalisation();
  double point[3] = {0.0, 0.0, 0.0};
  for (int i = premier; i < fin; ++i) {
    if (filtre && filtre[i] == 0.0) continue;
    nouveau.donnePosition(i, type, point);
    double* lambda = cache.coordonnees.data() + static_cast<std::size_t>(i - premier) * static_cast<std::size_t>(s);
    double critere = 0.0;
    const int e = localisation ? localisation->Localise(point, &critere, lambda, mode) : ancien.chercheElement(point, lambda);
    cache.elements[static_cast<std::size_t>(i - premier)] = e;
    if (e < 0 && signale) {
      std::printf("Danger !!! %d\n", i);
      for (int j = 0; j < s; ++j) std::printf("%g ", lambda[j]);
      std::printf("\n");
    }
  }
}

// The new field's entities: below premier copied from the old field, from
// premier to fin - 1 the old values at the cached place (0 where none).
void remplit(Champ_Par& nouveau, const Champ_Par& ancien, const CacheLocalisation& cache, int premier, int fin)
{
  const int c = nouveau.getNbComposantes();
  for (int i = 0; i < premier; ++i) std::copy(ancien.donneValeurs(i), ancien.donneValeurs(i) + c, nouveau.donneValeurs(i));
  std::unique_ptr<SimplexChampDefaut> valeurs(ancien.creeSimplexChampVide());
  if (!valeurs)
    ErreurFatale("Erreur : transporteChamps : pas de valeurs par element pour le champ %s de type %s\n",
                 ancien.donneNom(), ancien.getType());
  for (int i = premier; i < fin; ++i) {
    double* sortie = nouveau.donneValeurs(i);
    const int e = cache.element(i);
    if (e < 0) {
      std::fill(sortie, sortie + c, 0.0);
      continue;
    }
    ancien.extraitSimplexChamp(e, valeurs.get());
    valeurs->combinaison(cache.lambda(i), sortie);
  }
}

} // namespace

void ModeleMaillage::remplaceChampTransporte(Champ_Par** slot, Champ_Par* nouveau)
{
  Champ_Par* ancien = *slot;
  // A field shared with the embedding program shares its new array. The
  // array stays this field's (it was allocated here), so deleting the field
  // after the next transfer frees it, whereas the program's own first array
  // is never freed here.
  if (ancien->getModeStockage() == 2) {
    enregistreChampExterne(nouveau->donneNom(), nouveau->getValeurs());
    nouveau->setModeStockage(2);
  }
  *slot = nouveau;
  delete ancien;
}

bool ModeleMaillage::suitLesEntites(const Champ_Par& champ)
{
  return !champ.estConstant() && !typeContient(&champ, "P0C");
}

void ModeleMaillage::remplaceChamps(const Partitionnement* ancien, Partitionnement* nouveau,
                                    const std::function<bool(const Champ_Par&)>& concerne,
                                    const std::function<void(Champ_Par&, Champ_Par&)>& remplit)
{
  // Name order: every process meets the fields, and their exchanges, in the
  // same order.
  for (ModeleDeChamps* modele : modelesAChamps())
    for (Champ_Par** slot : slotsParNom(modele)) {
      Champ_Par* champ = *slot;
      if (!champ || champ->getPartitionnement() != ancien) continue;
      // One value for the whole domain keeps its value; it only moves to the
      // new partitioning, since the old one is deleted next.
      if (!suitLesEntites(*champ)) {
        champ->setPartitionnement(nouveau);
        continue;
      }
      if (!concerne(*champ)) continue;
      Champ_Par* refait = creeChamp_ParVide(nouveau, champ->getType(), champ->donneNom(), champ->getNbComposantes(),
                                            champ->getSurfacique());
      if (!refait)
        ErreurFatale("Erreur : le champ %s du modele %s ne peut etre recree sur le nouveau maillage\n",
                     champ->donneNom(), modele->donneNom());
      if (remplit) {
        remplit(*champ, *refait);
        refait->miseAJourRecouvrement();
      }
      remplaceChampTransporte(slot, refait);
    }
}

void ModeleMaillage::transporteChamps(double* temps, const int* premiersDonnes, const int* finsDonnes)
{
  const double debut = MPI_Wtime();
  if (!maillageCourant || !partitionnementNouveau || !partitionnementNouveau->donneMaillage())
    ErreurFatale("Erreur : transporteChamps : le modele %s n'a pas d'ancien maillage ou de nouveau partitionnement\n",
                 nom.c_str());
  MaillageT& ancien = *maillageCourant;
  const MaillageT& nouveau = *partitionnementNouveau->donneMaillage();

  // Ranges by entity kind (0 nodes, 1 elements).
  const std::array<int, 2> premiersDefaut{1, 0};
  const std::array<int, 2> finsDefaut{nouveau.donnePremierIndice() + nouveau.donneNbNoeuds(),
                                      nouveau.donneNbEntites(ELEMENTS)};
  const int* premiers = premiersDonnes ? premiersDonnes : premiersDefaut.data();
  const int* fins = finsDonnes ? finsDonnes : finsDefaut.data();

  // The old mesh's locator; the selection flags are spent.
  ancien.creeLocalisation(transportMethode, transportBrique, "Volume", static_cast<int>(transportTailleMax),
                          transportEpsilon, drapeauxNoeuds.empty() ? nullptr : drapeauxNoeuds.data(),
                          drapeauxElements.empty() ? nullptr : drapeauxElements.data());
  drapeauxNoeuds.clear();
  drapeauxElements.clear();
  ++nbTransferts;

  // Every field of the old mesh, located once per kind. Node surface fields
  // follow on the boundary (transporteChampsSurfaciques); other surface
  // fields carry no value: they start again empty.
  std::array<CacheLocalisation, 2> caches;
  remplaceChamps(
      partitionnement, partitionnementNouveau,
      [](const Champ_Par& champ) { return !(champ.getSurfacique() != 0 && typeContient(&champ, "P1")); },
      [&](Champ_Par& champ, Champ_Par& transporte) {
        if (champ.getSurfacique() != 0) return;
        champ.miseAJourRecouvrement();
        const int k = transporte.getEntite();
        if (!caches[k].fait)
          localise(caches[k], ancien, nouveau, k == 0 ? NOEUDS : ELEMENTS, premiers[k], fins[k], transportOptionInOut,
                   nullptr, true);
        remplit(transporte, champ, caches[k], premiers[k], fins[k]);
      });

  // The published fields describe the new mesh, the boundary-node flag
  // included, which the surface transfer reads.
  Partitionnement* garde = partitionnement;
  partitionnement = partitionnementNouveau;
  creeChampsMaillage();
  partitionnement = garde;

  if (aDesChampsSurfaciques()) transporteChampsSurfaciques(premiers, fins);

  for (ModeleDeChamps* modele : modelesAChamps())
    modele->ApresRemaillage(maillageCourant, partitionnementNouveau->donneMaillage());

  ancien.detruitLocalisation();
  if (temps) *temps += MPI_Wtime() - debut;
}

bool ModeleMaillage::aDesChampsSurfaciques() const
{
  auto surfaciqueP1 = [this](const ModeleDeChamps* modele) {
    for (Champ_Par** slot : const_cast<ModeleDeChamps*>(modele)->donneSlotsChampsPropres())
      if (*slot && (*slot)->getPartitionnement() == partitionnement && (*slot)->getSurfacique() != 0 &&
          typeContient(*slot, "P1"))
        return true;
    return false;
  };
  if (surfaciqueP1(this)) return true;
  return std::any_of(dependants.begin(), dependants.end(), surfaciqueP1);
}

int ModeleMaillage::transporteChampsSurfaciques(const int* premiers, const int* fins)
{
  MaillageT& ancien = *maillageCourant;
  const MaillageT& nouveau = *partitionnementNouveau->donneMaillage();
  // The old mesh's boundary faces.
  ancien.creeLocalisation(transportMethode, transportBrique, "Surface", static_cast<int>(transportTailleMax),
                          transportEpsilon);

  // The new mesh's boundary nodes: the published flag, moved onto the new
  // partitioning and refreshed by the volume transfer, else a flag of its own.
  std::unique_ptr<Champ_Par> temporaire;
  const Champ_Par* bord = premierChampDuType("P1_Scalaire_Par");
  if (!bord || bord->getPartitionnement() != partitionnementNouveau) {
    temporaire.reset(creeChamp_ParVide(partitionnementNouveau, "P1_Scalaire_Par", "___tmpBordNoeud", 1, 0));
    remplitDrapeauNoeudsBord(temporaire.get());
    bord = temporaire.get();
  }

  // Node surface fields: positions on the boundary, by the locator's
  // nearest-face search (mode 5).
  CacheLocalisation cache;
  remplaceChamps(
      partitionnement, partitionnementNouveau,
      [](const Champ_Par& champ) { return champ.getSurfacique() != 0 && typeContient(&champ, "P1"); },
      [&](Champ_Par& champ, Champ_Par& transporte) {
        champ.miseAJourRecouvrement();
        if (!cache.fait) localise(cache, ancien, nouveau, NOEUDS, premiers[0], fins[0], 5, bord->getValeurs(), false);
        remplit(transporte, champ, cache, premiers[0], fins[0]);
      });

  ancien.detruitLocalisation();
  return 0;
}
