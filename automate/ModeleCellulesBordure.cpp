#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/CelluleTampon.h"
#include "automate/DCOctaedre.h"
#include "automate/Domaine.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "champs/OperateurAffecteur.h"
#include "champs/parallele/ChampsPar.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <list>
#include <memory>
#include <vector>

namespace {

// Face neighbours among the 3^d stencil positions (the cell at 4 or 13).
constexpr int facesPlan[] = {1, 3, 5, 7};
constexpr int facesEspace[] = {4, 10, 12, 14, 16, 22};

// Asks the grid for the entries of the first cells of [debut, fin) (see
// GestionCellulesProfile::prepareLecture); the entry after them, from which
// a walk goes on asking one cell ahead.
ListeCellulesTampon::iterator prepareAvance(const GestionCellulesProfile& grille, ListeCellulesTampon::iterator debut,
                                            ListeCellulesTampon::iterator fin)
{
  constexpr int avance = 16;
  for (int a = 0; a < avance && debut != fin; ++a, ++debut) grille.prepareLecture(debut->numeroCellule);
  return debut;
}

} // namespace

void ModeleCellules::IdentifieElementsBordure(Champ_Par* champBordure)
{
  Partitionnement* p = champBordure->getPartitionnement();
  const KvPartitionnement::MaillageT& m = *p->donneMaillage();
  const int nbElements = m.nbElementsLocaux();
  const int nbSommets = m.donneNbSommets();
  for (int e = 0; e < nbElements; ++e) *champBordure->getAdresseValeur(e, 0) = 0.0;

  // Each process puts 1 on the nodes its elements use; summed onto the
  // owners and copied back, a node holds the number of processes using it.
  P1_Scalaire_Par utilisation(p, "ModeleCellules_IdentifieElementsBordure_tempP1_", 0);
  utilisation.initialise(0.0);
  for (int e = 0; e < nbElements; ++e) {
    const KvPartitionnement::PairOO<int, int>* s = m.donneSommetsElement(e);
    for (int v = 0; v < nbSommets; ++v) {
      const int n = m.numeroLocalNoeud(s[v].numero, s[v].proc);
      if (n < 0)
        ErreurFatale("Erreur : ModeleCellules %s : le sommet <%d %d> de l'element %d n'est pas un noeud local\n",
                     nom.c_str(), s[v].numero, s[v].proc, e);
      *utilisation.getAdresseValeur(n, 0) = 1.0;
    }
  }
  utilisation.combineRecouvrement(nuv::Ajoute<double>());
  utilisation.miseAJourRecouvrement();

  for (int e = 0; e < nbElements; ++e) {
    const KvPartitionnement::PairOO<int, int>* s = m.donneSommetsElement(e);
    for (int v = 0; v < nbSommets; ++v)
      if (utilisation.getValeur(m.numeroLocalNoeud(s[v].numero, s[v].proc), 0) > 1.0) {
        *champBordure->getAdresseValeur(e, 0) = 1.0;
        break;
      }
  }
}

void ModeleCellules::traiteNouvellesCellulesStockees()
{
  ListeCellulesTampon& liste = gestionCellules->listeSortie();
  const std::size_t taille = liste.size();
  const std::size_t traites = nbEnregistrementsTraites < 0 ? 0 : static_cast<std::size_t>(nbEnregistrementsTraites);
  if (liste.empty() || taille == traites) return;
  // The first new entry, reached by the shorter walk. The flags are all
  // computed before any record leaves the grid: a neighbour's flags read the
  // grid as it was.
  auto debut = liste.begin();
  if (traites >= taille)
    debut = liste.end();
  else if (traites <= taille - traites)
    std::advance(debut, static_cast<std::ptrdiff_t>(traites));
  else
    debut = std::prev(liste.end(), static_cast<std::ptrdiff_t>(taille - traites));

  const int d = gestionCellules->donneDimension();
  if (frontieresDemandees && d >= 2) {
    const int* faces = d == 2 ? facesPlan : facesEspace;
    const int nbFaces = d == 2 ? 4 : 6;
    std::vector<EntreeCellule*> voisins(d == 2 ? 9 : 27);
    // The list's order is not the storage's: the grid entries of the cell a
    // few entries ahead are asked for early, so that their loads overlap.
    auto tete = prepareAvance(*gestionCellules, debut, liste.end());
    for (auto it = debut; it != liste.end(); ++it) {
      if (tete != liste.end()) gestionCellules->prepareLecture((tete++)->numeroCellule);
      gestionCellules->setVoisins(it->numeroCellule, voisins.data());
      for (int f = 0; f < nbFaces; ++f)
        if (voisins[faces[f]]->element == CodeEntree::jamaisRemplie) it->drapeau2 = true;
      // The grain flag compares the grain of each structure of the cell, as
      // the grid holds it, with the same structure in the face neighbours.
      // A neighbour holding the very data of a one-structure cell (a grain
      // shared by its cells) has its grain; data met on an earlier face gives
      // the same answer again.
      DonneesCellulaire* cellule = voisins[d == 2 ? 4 : 13]->donnees;
      if (!cellule) continue;
      const int nbStructures = cellule->donneNombreStructures();
      for (int j = 0; j < nbStructures && !it->drapeau1; ++j) {
        const int* grain = cellule->donneNumeroGrain(j);
        const int structure = cellule->donneStructureId(j);
        DonneesCellulaire* vues[6];
        int nbVues = 0;
        for (int f = 0; f < nbFaces && grain; ++f) {
          DonneesCellulaire* voisin = voisins[faces[f]]->donnees;
          if (!voisin || (voisin == cellule && nbStructures == 1)) continue;
          if (std::find(vues, vues + nbVues, voisin) != vues + nbVues) continue;
          vues[nbVues++] = voisin;
          const int k = voisin->indiceStructure(structure);
          if (k < 0) continue;
          const int* autre = voisin->donneNumeroGrain(k);
          if (autre && *autre != *grain) {
            it->drapeau1 = true;
            break;
          }
        }
      }
    }
  }

  // Detach the stored data from the grid, then keep only what an output
  // piece writes (the choice reads the entry alone, not the grid).
  for (const std::unique_ptr<Domaine>& piece : domainesSortie) piece->initialise(gestionCellules.get(), pasCellule);
  // (An entry ahead is never one the walk erases before reaching it.)
  auto tete = prepareAvance(*gestionCellules, debut, liste.end());
  for (auto it = debut; it != liste.end();) {
    if (tete != liste.end()) gestionCellules->prepareLecture((tete++)->numeroCellule);
    if (it->donnees) {
      gestionCellules->positionne(it->numeroCellule);
      EntreeCellule* e = gestionCellules->courante();
      if (e != gestionCellules->fin() && e->donnees) {
        if (e->donnees == it->donnees) {
          // The grid holds the stored object itself: it now belongs to the list.
          e->donnees = nullptr;
        } else {
          const int n = it->donnees->donneNombreStructures();
          for (int j = 0; j < n && e->donnees; ++j)
            e->donnees = e->donnees->retireStructure(it->donnees->donneesStructure(j));
        }
        if (!e->donnees) gestionCellules->videCourante();
      }
    }
    bool ecrite = false;
    for (const std::unique_ptr<Domaine>& piece : domainesSortie)
      if (piece->estEcriteDansListe(*it)) {
        ecrite = true;
        break;
      }
    if (ecrite) {
      ++it;
      continue;
    }
    if (it->donnees) it->libere();
    it = liste.erase(it);
  }
  nbEnregistrementsTraites = static_cast<int>(liste.size());
}

void ModeleCellules::numeroteNouveauxGrains(int n, const std::vector<DonneesCellulaire*>& nouveauxGrains)
{
  if (n < 0 || static_cast<std::size_t>(n) > nouveauxGrains.size())
    ErreurFatale("Erreur : ModeleCellules %s : %d nouveaux grains annonces, %d donnes\n", nom.c_str(), n,
                 static_cast<int>(nouveauxGrains.size()));
  const int nbProcesseurs = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
  const int rang = contexteParallele ? contexteParallele->donneRang() : 0;
  std::vector<int> nombres(nbProcesseurs, 0);
  if (contexteParallele)
    MPI_Allgather(&n, 1, MPI_INT, nombres.data(), 1, MPI_INT, contexteParallele->donneCommunicateur());
  else
    nombres[0] = n;

  long long premier = prochainNumeroGrain, total = prochainNumeroGrain;
  for (int i = 0; i < nbProcesseurs; ++i) {
    if (i == rang) premier = total;
    total += nombres[i];
  }
  // Every process reached the same total from the same counts.
  if (total > INT_MAX)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCellules %s : plus de %d grains\n", nom.c_str(),
                         INT_MAX);
  prochainNumeroGrain = static_cast<int>(total);

  // New numbers come after every number given before: the end is the
  // place of each (a wrong hint only costs a search).
  for (int k = 0; k < n; ++k) {
    DonneesCellulaire* germe = nouveauxGrains[k];
    const int numero = static_cast<int>(premier + k);
    if (int* g = germe->numeroGrain(0)) *g = numero;
    if (int* c = germe->nombreCellules(0)) *c = 1;
    // From now on the table of known grains owns the grain.
    // (Only the envelope kinds answer these codes: the cast is not tried on
    // the others.)
    const int type = germe->donneType();
    if (type == CodeCellule::octaedre || type == CodeCellule::eutectique)
      if (auto* enveloppe = dynamic_cast<DCOctaedre*>(germe)) enveloppe->cedeGrain();
    grainsConnus.emplace_hint(grainsConnus.end(), numero, germe->donneGrain(0));
  }
}
