#pragma once

#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Storage of a simplex mesh: counts, the coordinate table BaseX, the
// connectivity table BaseT, the current view and the name. Used with int node
// numbers and double coordinates only.
//
// Numbering: nodes from 1 (row i of BaseX holds node i; row 0 is a sentinel
// whose coordinates are the largest finite value), rows of BaseT from 0. The
// volume elements come first, the boundary faces after them, each face row
// holding the face's nodes and a closing 0 in the last column.
//
// Every count is held twice: the value of the stored table and the value of
// the current view (whole table, volume elements only, or boundary faces only).
template <class N, class R>
class SimpletTemplate
{
public:
  static constexpr R sentinelle() { return std::numeric_limits<R>::max(); }

  SimpletTemplate() = default;
  virtual ~SimpletTemplate() = default;

  // Owns its tables: copies are made explicitly by the derived mesh.
  SimpletTemplate(const SimpletTemplate&) = delete;
  SimpletTemplate& operator=(const SimpletTemplate&) = delete;

  // Coordinates of node i (node 0 is the sentinel row).
  R* donneX(int i) { return vueX + static_cast<std::ptrdiff_t>(i) * dimensionTable; }
  const R* donneX(int i) const { return vueX + static_cast<std::ptrdiff_t>(i) * dimensionTable; }
  // Row e of the view; rows stay nbColonnes apart whatever the view.
  N* donneT(int e) { return vueT + static_cast<std::ptrdiff_t>(e) * nbColonnes; }
  const N* donneT(int e) const { return vueT + static_cast<std::ptrdiff_t>(e) * nbColonnes; }

  int donneNbNoeuds() const { return nbNoeuds; }
  int donneNbNoeudsTable() const { return nbNoeudsTable; }
  int donneNbElementsVue() const { return nbElements; }
  int donneNbElements() const { return nbElementsTable; }
  int donneNbElementsVolumiques() const { return nbElementsTable - nbFacesFrontiere; }
  int donneNbFacesFrontiere() const { return nbFacesFrontiere; }
  int donneNbNoeudsFrontiere() const { return nbNoeudsFrontiere; }
  int donneDimension() const { return dimension; }
  int donneDimensionTable() const { return dimensionTable; }
  int donneNbSommets() const { return nbSommets; }
  int donneNbColonnes() const { return nbColonnes; }
  // Empty when the mesh has no name.
  const std::string& donneNom() const { return nom; }

  // Each sets the view value and the table value together.
  void fixeNbNoeuds(int n) { nbNoeuds = nbNoeudsTable = n; }
  void fixeNbElements(int n) { nbElements = nbElementsTable = n; }
  void fixeNbSommets(int n) { nbSommets = nbColonnes = n; }
  void fixeDimension(int d) { dimension = dimensionTable = d; }
  void fixeNbElementsVue(int n) { nbElements = n; }
  void fixeNbFacesFrontiere(int n) { nbFacesFrontiere = n; }

  // (nbNoeudsTable + 1) x dimensionTable coordinates, contents unset.
  void alloueBaseX()
  {
    if (!alloueTableX()) ErreurFatale("Erreur allocation sur BaseX, nombre de noeuds = %d\n", nbNoeudsTable);
  }
  // nbElementsTable x nbColonnes node numbers, contents unset.
  void alloueBaseT()
  {
    if (!alloueTableT()) ErreurFatale("Erreur allocation sur BaseT, nombre d'elements = %d\n", nbElementsTable);
  }

  // Node count (view and table) set to n; leading coordinates kept.
  void redimensionneNoeuds(int n)
  {
    const std::size_t ancien = tailleX();
    std::unique_ptr<R[]> ancienne = std::move(BaseX);
    fixeNbNoeuds(n);
    alloueBaseX();
    if (ancienne) std::copy(ancienne.get(), ancienne.get() + std::min(ancien, tailleX()), BaseX.get());
  }
  // Row count (view and table) set to n; leading rows kept.
  void redimensionneElements(int n)
  {
    const std::size_t ancien = tailleT();
    std::unique_ptr<N[]> ancienne = std::move(BaseT);
    fixeNbElements(n);
    alloueBaseT();
    if (ancienne) std::copy(ancienne.get(), ancienne.get() + std::min(ancien, tailleT()), BaseT.get());
  }

  // 0 whole table, 1 volume elements, -1 boundary faces, -999 anything else.
  int donneEtat() const
  {
    if (vueT == BaseT.get() && nbElements == nbElementsTable && nbSommets == nbColonnes &&
        nbNoeuds == nbNoeudsTable && dimension == dimensionTable && nbFacesFrontiere > 0)
      return 0;
    if (vueT == BaseT.get() && nbSommets == nbColonnes &&
        (nbElements < nbElementsTable || nbFacesFrontiere == 0))
      return 1;
    if (vueT != BaseT.get() && nbSommets < nbColonnes) return -1;
    return -999;
  }

  // Counts, among the rows of the view, those whose last entry (column
  // nbSommets - 1) equals the reference value; the count becomes
  // nbFacesFrontiere.
  int compteElementsDeReference(N reference)
  {
    int compte = 0;
    if (nbSommets > 0) {
      for (int e = 0; e < nbElements; ++e)
        if (donneT(e)[nbSommets - 1] == reference) ++compte;
    }
    nbFacesFrontiere = compte;
    return compte;
  }

  // Distinct nodes of the boundary-face rows (their first nbSommets - 1
  // entries); the count becomes nbNoeudsFrontiere.
  int compteNoeudsFrontiere()
  {
    nbNoeudsFrontiere = 0;
    if (!BaseT || nbNoeudsTable <= 0) return 0;
    std::vector<char> marques(static_cast<std::size_t>(nbNoeudsTable) + 1, 0);
    for (int e = nbElementsTable - nbFacesFrontiere; e < nbElementsTable; ++e) {
      if (e < 0) continue;
      const N* ligne = BaseT.get() + static_cast<std::ptrdiff_t>(e) * nbColonnes;
      for (int k = 0; k < nbSommets - 1 && k < nbColonnes; ++k)
        if (ligne[k] >= 0 && ligne[k] <= nbNoeudsTable) marques[static_cast<std::size_t>(ligne[k])] = 1;
    }
    for (int n = 1; n <= nbNoeudsTable; ++n) nbNoeudsFrontiere += marques[static_cast<std::size_t>(n)];
    return nbNoeudsFrontiere;
  }

  // From the whole table to the volume elements.
  void vueVolumique(N reference)
  {
    if (nbFacesFrontiere == 0) compteElementsDeReference(reference);
    nbElements -= nbFacesFrontiere;
  }

  // From the whole table to the boundary faces: the view starts at the first
  // face row and drops the closing column.
  void vueFaces()
  {
    vueT += static_cast<std::ptrdiff_t>(nbElements - nbFacesFrontiere) * nbColonnes;
    nbElements = nbFacesFrontiere;
    nbFacesFrontiere = 0;
    nbSommets -= 1;
  }

protected:
  std::size_t tailleX() const
  {
    if (nbNoeudsTable < 0 || dimensionTable < 0) return 0;
    return (static_cast<std::size_t>(nbNoeudsTable) + 1) * static_cast<std::size_t>(dimensionTable);
  }
  std::size_t tailleT() const
  {
    if (nbElementsTable < 0 || nbColonnes < 0) return 0;
    return static_cast<std::size_t>(nbElementsTable) * static_cast<std::size_t>(nbColonnes);
  }
  // Allocation without failure message; false when the memory is not there.
  bool alloueTableX()
  {
    BaseX.reset();
    vueX = nullptr;
    BaseX.reset(new (std::nothrow) R[std::max<std::size_t>(tailleX(), 1)]);
    vueX = BaseX.get();
    return BaseX != nullptr;
  }
  bool alloueTableT()
  {
    BaseT.reset();
    vueT = nullptr;
    BaseT.reset(new (std::nothrow) N[std::max<std::size_t>(tailleT(), 1)]);
    vueT = BaseT.get();
    return BaseT != nullptr;
  }
  // Whole-table view: every view value from its table value.
  void copieTableVersVue()
  {
    nbNoeuds = nbNoeudsTable;
    nbElements = nbElementsTable;
    dimension = dimensionTable;
    nbSommets = nbColonnes;
    vueX = BaseX.get();
    vueT = BaseT.get();
  }

  int nbNoeuds = 0;          // node count of the view, nodes 1..nbNoeuds
  int nbNoeudsTable = 0;     // node count of BaseX
  int nbElements = 0;        // rows of the view
  int nbElementsTable = 0;   // rows of BaseT: volume elements, then boundary faces
  int dimension = 0;         // space dimension of the view
  int dimensionTable = 0;    // row length of BaseX
  int nbSommets = 0;         // vertices per row of the view
  int nbColonnes = 0;        // row length of BaseT
  int nbNoeudsFrontiere = 0; // distinct nodes of the boundary-face rows
  int nbFacesFrontiere = 0;  // boundary-face rows at the end of BaseT
  N* vueT = nullptr;         // first visible row of BaseT
  std::unique_ptr<N[]> BaseT;
  R* vueX = nullptr;         // always BaseX
  std::unique_ptr<R[]> BaseX;
  std::string nom;
};
