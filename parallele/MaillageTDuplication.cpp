// Copies of the distributed mesh (the one that migrates and the one kept as it
// was), the releases of groups of derived arrays, and the reduction of a mesh
// to its counts and origin tables.
#include "parallele/MaillageT.h"

#include <algorithm>
#include <cstddef>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;

// A new array of `taille` entries set to `defaut`, with the first `n` entries
// of `source` (when there is one) copied in.
template <class T>
std::unique_ptr<T[]> copiePartielle(const T* source, std::ptrdiff_t n, std::ptrdiff_t taille, T defaut)
{
  std::unique_ptr<T[]> copie(new T[taille > 0 ? taille : 1]);
  std::fill(copie.get(), copie.get() + taille, defaut);
  if (source && n > 0) std::copy(source, source + std::min(n, taille), copie.get());
  return copie;
}

} // namespace

MaillageT* MaillageT::duplique() const
{
  // The rows closed by a 0 are the appended faces whatever the face state: a
  // listed count would give weight 1 to volume elements at the end.
  const Paire* t = SimpletB::connectivite.get();
  int faces = 0;
  for (int i = 0; t && nbSommets > 0 && i < nbElements; ++i)
    if (t[static_cast<std::ptrdiff_t>(i + 1) * nbSommets - 1].numero == 0) ++faces;
  MaillageT* copie = new MaillageT(premierIndice, rang, nbNoeuds, dimension, nbElements, nbSommets, faces,
                                   coordonnees.get(), t, PoidN.get(), PoidE.get());
  // Copied rows end as these do, and the count stands; rows the copy made up
  // are all zero, each closed by a 0, and are counted on the copy.
  if (!t) copie->compteFacesFrontiere();
  return copie;
}

MaillageT* MaillageT::dupliqueAvecInverse(int niveau) const
{
  MaillageT* copie = duplique();
  const int f = premierIndice, V = nbSommets, E = nbElements;

  if (niveau >= 1) {
    if (aInverse()) {
      const std::ptrdiff_t entrees = static_cast<std::ptrdiff_t>(V) * E;
      const std::ptrdiff_t lignes = static_cast<std::ptrdiff_t>(f) + nbNoeuds;
      const std::ptrdiff_t entreesCopiees = std::min(nbEntreesChaines, entrees);
      const std::ptrdiff_t lignesCopiees = std::min(nbLignesChaines, lignes);
      copie->Tn = copiePartielle(Tn.get(), entreesCopiees, entrees + 1, -f);
      copie->TnR = copiePartielle(TnR.get(), entreesCopiees, entrees + 1, -f);
      copie->BufTnLoc = copiePartielle(BufTnLoc.get(), lignesCopiees, lignes, -f);
      copie->BufTnLocR = copiePartielle(BufTnLocR.get(), lignesCopiees, lignes, -f);
      copie->BufNbTn = copiePartielle(BufNbTn.get(), lignesCopiees, lignes, 0);
      copie->nbEntreesChaines = entrees;
      copie->nbLignesChaines = lignes;
      const int G = nbNoeudsExternes;
      copie->nbNoeudsExternes = G;
      copie->Equi = copiePartielle(Equi.get(), G, G + 1, Paire(0, 0));
      copie->TnLocNext = copiePartielle(TnLocNext.get(), G, G, -f);
      copie->TnLocNextR = copiePartielle(TnLocNextR.get(), G, G, -f);
      copie->NbTnNext = copiePartielle(NbTnNext.get(), G, G, 0);
    } else {
      copie->prepareMigration(0, nullptr);
    }
    copie->construitVoisNoeuds();
    copie->reconstruitProcsNoeuds();
  }

  if (niveau >= 2) {
    if (!copie->tableFaces) copie->construireTableFaces();
    if (voisinsElements) {
      const std::ptrdiff_t lignes = std::min(E, nbLignesVoisinsElements);
      copie->voisinsElements =
          copiePartielle(voisinsElements.get(), lignes * V, static_cast<std::ptrdiff_t>(E) * V, -f);
      copie->nbLignesVoisinsElements = E;
    } else {
      copie->construireVoisinsElements(1, 0, 0, 0);
    }
    copie->recollerInterfaces();
    copie->construitVoisFaces();
  }

  // The ghost list of the copy is the source's, or rebuilt from the same
  // connectivity; the coordinates only fit when the counts agree.
  if (niveau >= 3 && coordonneesExternes && copie->nbNoeudsExternes == nbNoeudsExternes) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(nbNoeudsExternes) * dimension;
    copie->coordonneesExternes = copiePartielle(coordonneesExternes.get(), n, n, 0.0);
  }
  return copie;
}

void MaillageT::libereVois()
{
  detruitVoisNoeuds();
  detruitVoisFaces();
}

void MaillageT::libereInverse()
{
  BufTnLoc.reset();
  BufTnLocR.reset();
  BufNbTn.reset();
  Tn.reset();
  TnR.reset();
  nbEntreesChaines = 0;
  nbLignesChaines = 0;
  // The ghost counts stay: they count the chains of a ghost list that is kept.
  TnLocNext.reset();
  TnLocNextR.reset();
}

void MaillageT::liberePoids()
{
  PoidN.reset();
  PoidE.reset();
  QualiteN.reset();
  poidsNoeudsExternes.reset();
  qualiteNoeudsExternes.reset();
}

void MaillageT::libereTopologie()
{
  tableFaces.reset();
  voisinsElements.reset();
  nbLignesVoisinsElements = 0;
  elementsExternes.reset();
  nbElementsExternes = 0;
}

void MaillageT::libereOrigines()
{
  origineNoeuds.reset();
  origineElements.reset();
}

void MaillageT::libereConnectivite()
{
  SimpletB::connectivite.reset();
  oublieLignesNoeuds();
}

void MaillageT::libereCoordonnees() { coordonnees.reset(); }

void MaillageT::libereRenumerotation()
{
  nbNouveauxExternes = 0;
  std::vector<PairOO<int, int>>().swap(nouveauxExternes);
  std::vector<int>().swap(teteNouveaux);
  std::vector<int>().swap(queueNouveaux);
  std::vector<int>().swap(nbTnNouveaux);
}

void MaillageT::reduitAuxOrigines(int noeuds, int elements, int faces, std::unique_ptr<Paire[]> originesNoeuds,
                                  std::unique_ptr<Paire[]> originesElements)
{
  libereVois();
  libereInverse();
  liberePoids();
  libereTopologie();
  libereConnectivite();
  libereCoordonnees();
  libereFacesFrontiere();
  libereCorrespondances();
  libereListesNoeudsExternes();
  libereListes(procsNoeuds);
  detruitVoisinagePar();
  detruitLocalisation();
  NbTnNext.reset();
  Equi.reset();
  nbNoeudsExternes = 0;
  coordonneesExternes.reset();
  nbElementsNoeudsTotal.reset();
  nbElementsVolumeNoeudsTotal.reset();

  nbNoeuds = nbNoeudsTable = noeuds;
  nbElements = nbElementsTable = elements;
  nbFacesFrontiere = faces;
  origineNoeuds = std::move(originesNoeuds);
  origineElements = std::move(originesElements);
}

} // namespace KvPartitionnement
