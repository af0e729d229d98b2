#pragma once

#include "maillage/ListeEntiers.h"
#include "maillage/SimpletPlus.h"
#include "maillage/Voisinage.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;

// The sequential simplex mesh: the storage of its bases plus the local face
// table of the reference element and the element-neighbour table TdeT.
//
// TdeT has nbElements x nbSommets entries over the current view: entry
// (e, f) is the row across face f of row e (face f is opposite local vertex
// f), -1 when there is none. In the whole-table view the boundary-face rows
// take part like elements: a volume element's boundary face gives the face row
// lying on it, and a face row gives the volume element behind it across its
// last face and the neighbouring face rows across the others.
class Maillage : public SimpletPlus
{
public:
  // Empty mesh: counts 0, no tables, no name.
  Maillage();
  // Reads the text mesh file. Boundary faces are the rows ending in 0; the
  // reference value is not used.
  Maillage(const std::string& fichier, int reference);
  // Reads the same format from the value of the key "M" of a keyword block;
  // the rows ending in the reference value are the boundary faces, and the
  // name is the file that holds the value. A missing key lets the key
  // lookup's exception out.
  Maillage(ManagerDeFichier& bloc, int reference);
  // Tables allocated, every coordinate (sentinel row included) the largest
  // finite double and every node number 0; for readers that fill them.
  Maillage(int nbNoeuds, int dimension, int nbElements, int nbSommets);
  // Copies of the arrays: connectivite has nbElements + 1 rows of which row 0
  // is skipped, coordonnees holds nodes 1..nbNoeuds. The face count given is
  // replaced by the number of rows ending in 0.
  Maillage(int nbNoeuds, int dimension, int nbElements, int nbSommets, int nbFaces,
           const int* connectivite, const double* coordonnees);
  ~Maillage() override;

  Maillage(const Maillage&) = delete;
  Maillage& operator=(const Maillage&) = delete;

  // TdeT by face hashing, after rebuilding the node-to-element tables. A
  // face held by more than two rows ends the run ("Erreur :", the face and
  // its rows), except a side of boundary-face rows through their closing 0.
  virtual void construireTdeT();
  // TdeT by intersecting the node-to-element lists; the same table and the
  // same refusals as construireTdeT.
  virtual void construireTdeTParNoeuds();

  // Reads the text mesh format from the stream into the mesh (whose nom names
  // the source in messages). Ends the run on a malformed or truncated input.
  static void lireMaillage(Maillage& maillage, std::istream& flux);

  // Local face table of the current nbSommets: face k lists the nbSommets - 1
  // local vertices of the face opposite vertex k. Empty for other counts.
  void initFacesLocales();
  const int* donneFacesLocales() const { return facesLocales.empty() ? nullptr : facesLocales.data(); }
  // Global node numbers of face f of row e, in local face table order.
  void noeudsFace(int f, int e, int* noeuds) const;

  const int* donneTdeT(int e) const { return TdeT.get() + static_cast<std::ptrdiff_t>(e) * nbSommets; }
  bool aTdeT() const { return TdeT != nullptr; }
  void libereTdeT() { TdeT.reset(); }
  // Per row: 1 + its neighbours within the view (the nonzeros of an
  // element-to-element matrix row). Caller owns the array.
  std::unique_ptr<int[]> nbVoisinsElements() const;
  // Appends a boundary-face row (face nodes then 0) for every face of a volume
  // element that has no neighbour.
  void ajouteFacesFrontiere();
  // The volume element behind boundary face f, -1 if none. Needs a TdeT built
  // on the whole table.
  int elementDeFace(int f) const;
  // Marks (1) the volume elements that touch a boundary-face row; returns
  // nbFacesFrontiere.
  int marqueElementsFrontiere(ListeEntiers& marques);

  // Views. 0: whole table, 1: volume elements, -1: boundary faces.
  void vueComplete(int reference);
  void vueVolumique(int reference);
  void vueFrontiere();
  void oublieFacesFrontiere();
  void retablitTable();
  // Moves to the requested view and builds TdeT there.
  void changeEtat(int etat);

protected:
  // The counts that follow a read: boundary faces, boundary nodes, faces table.
  void termineConstruction(int reference);
  // Releases every table that describes the view.
  void libereTablesDeVue();
  void alloueTdeT(int nbFaces);
  // Common start of the TdeT builders: the node-to-element tables rebuilt and
  // TdeT allocated. False when the rows have no face to share (every entry
  // then -1, nothing left to build).
  bool prepareTdeT();
  // Ends the run: the face of these nodes is held by (at least) these rows.
  [[noreturn]] void faceTropPortee(const int* noeuds, const int* lignes, int nbLignes) const;

  std::vector<int> facesLocales;
  std::unique_ptr<int[]> TdeT;
  // The per-node row lists join here.

public:
  // Node adjacency of the current view, built on request and owned here.
  void construitVoisinage();
  bool aVoisinage() const { return voisinage != nullptr; }
  Voisinage* donneVoisinage() const { return voisinage.get(); }
  void detruitVoisinage() { voisinage.reset(); }
  // Per node 0..nbNoeuds: 0 for node 0, else its neighbour count + 1 (the
  // nonzeros of a node-to-node matrix row, diagonal included). Caller owns
  // the array. Ends the run without a Voisinage of this node count.
  std::unique_ptr<int[]> nbVoisinsNoeuds() const;

protected:
  std::unique_ptr<Voisinage> voisinage;
};
