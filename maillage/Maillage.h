#pragma once

#include "maillage/ListeEntiers.h"
#include "maillage/SimpletPlus.h"
#include "maillage/Voisinage.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
class ListeIndices;
class Simplex;
struct MaillageRemailleur;

// The local face table of a simplex row of n vertices (2 to 4, else null):
// face f, opposite vertex f, lists the row positions t[f * (n - 1) + k],
// k < n - 1. Both meshes fill a face simplex in this order, so that a face
// solver handed face n - 1 of a boundary-face row finds the row's vertex
// t[(n - 1) * (n - 1) + k] at its node k.
const int* tableFacesLocales(int nbSommets);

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

  // Deep copy of the storage, counts and view; the node-to-element tables,
  // TdeT and the local face table when the source has them; no Voisinage and
  // no per-node row lists.
  Maillage(const Maillage& autre);
  // Merge: the volume elements of both meshes (same dimension and vertices
  // per element) over one node table, the nodes of the second mesh that lie
  // within 1e-4 of a node of the first (in every coordinate) taking that
  // node's number. No boundary faces. The name is the first mesh's without
  // its last four characters, followed by "_couple.t.r", and that text mesh
  // file is written as well.
  Maillage(const Maillage& premier, const Maillage& second);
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

  // Copies, maintenance, element geometry, point location and per-node
  // queries (MaillageOperations.cpp).
public:
  // Fills this mesh, which holds no tables, from the source; this mesh ends
  // in the volume view (rows: the source's volume elements; nbFacesFrontiere
  // kept). TdeT and the node-to-element tables come with it when the source
  // has them: copied when they describe the same rows, rebuilt otherwise.
  void recopie(const Maillage& source);
  // recopie into the given mesh (its own tables released first) or into a
  // new one; returns it.
  Maillage* copie(Maillage* destination = nullptr) const;
  // The same without TdeT and the node-to-element tables.
  Maillage* copieSansTables(Maillage* destination = nullptr) const;

  // Removes the nodes that no row uses, renumbering the others in their
  // order; when given, anciens[new] = old for new = 1.. (anciens needs
  // nbNoeudsTable + 1 entries; anciens[0] = 0). Leaves the whole-table view.
  void compacteNoeuds(int* anciens);
  // A new mesher record (ordinary new, arrays from malloc) holding the view:
  // its rows, the coordinates of nodes 1..nbNoeuds and, when codes is set,
  // the codes 0, 1, ..., nbNoeuds.
  MaillageRemailleur* versMailleur(bool codes) const;

  // A new Simplex for (dimension, nbSommets); the caller owns it.
  Simplex* creeSimplex() const;
  // The given simplex, or a new one, holding the nodes of row e of the view.
  Simplex* donneSimplex(int e, Simplex* simplex = nullptr) const;
  // The given simplex, or a new one for (dimension, nbColonnes - 1), holding
  // boundary face f (its row's first nbColonnes - 1 nodes).
  Simplex* donneSimplexFrontiere(int f, Simplex* simplex = nullptr) const;
  // The given simplex, or a new one for (dimension, nbSommets - 1), holding
  // face f of row e of the view in local face table order.
  Simplex* donneSimplexFace(int e, int f, Simplex* simplex = nullptr) const;
  // Sum of the measures of the volume elements (signed for tetrahedra).
  double mesureTotale() const;
  // Per coordinate the smallest and largest value over nodes 1..nbNoeuds;
  // nothing written without nodes.
  void boiteEnglobante(double* min, double* max) const;
  // New array (caller's) of the dimension side lengths of the box.
  double* dimensionsBoite() const;
  // Prints the smallest and mean shape quality of the tetrahedra (1 for the
  // regular tetrahedron) and the element of the smallest.
  void critereQualite() const;

  // Point location among the volume elements; -1 when none holds the point.
  // barycentriques, when given, receives nbColonnes values.
  // First element whose barycentric coordinates are all > 0.
  int chercheElementStrict(const double* point) const;
  // First element whose barycentric coordinates are all >= 0; barycentriques
  // holds those of the last element tried.
  int chercheElement(const double* point, double* barycentriques) const;
  // Every barycentric coordinate of the point in element e >= -0.001.
  bool contientPoint(const double* point, double* barycentriques, int e) const;
  // First element for which contientPoint holds.
  int chercheElementTolerant(const double* point, double* barycentriques) const;
  // Breadth-first walk from the start element through TdeT; without TdeT
  // over the volume rows, says so and scans.
  int chercheElementParVoisinage(const double* point, double* barycentriques, int depart) const;

  // Index lists of the element loop: mode 0 the nodes of a row (nbSommets
  // entries), mode 1 the row followed by its TdeT row (nbSommets + 1). Any
  // other mode prints "soit NOEUDS soit ELEMENTS" and gives null.
  ListeIndices* creeConnectivite(int mode) const;
  ListeIndices* donneConnectivite(int mode, int e, ListeIndices* liste = nullptr) const;

  // The rows of the whole table (volume elements, then boundary faces) that
  // hold a node, ascending.
  struct LignesNoeud
  {
    const int* debut;
    int nombre;
    const int* begin() const { return debut; }
    const int* end() const { return debut + nombre; }
  };
  // The per-node row lists are built on first use from the whole table and
  // released whenever the table changes.
  LignesNoeud listeElementsNoeud(int n);
  // Volume elements around node n, or around the edge n-m when m >= 0.
  void elementsArete(ListeEntiers& sortie, int n, int m);
  // Boundary-face rows around both nodes n and m.
  void facesArete(ListeEntiers& sortie, int n, int m);
  // Nodes of the volume elements around n, ascending and distinct, without n.
  void voisinsNoeud(int n, ListeEntiers& sortie);
  // marques: nbNoeudsTable + 1 entries, 1 for every node of a boundary-face
  // row, else 0. Returns the boundary-face count.
  int marqueNoeudsFrontiere(ListeEntiers& marques) const;
  // Mean of the unit normals of the boundary faces that hold every given
  // node, scaled to unit length (the plain sum when the faces have no
  // measure); a new array of dimension values when none is given.
  double* normaleMoyenne(const ListeEntiers& noeuds, double* resultat = nullptr);
  void libereElementsDuNoeud();

protected:
  // Rows of BaseT before the boundary faces, whatever the view.
  int nbLignesVolumiques() const;
  // Fills the simplex with row e of BaseT (nbColonnes nodes).
  void remplitSimplexVolume(int e, Simplex& simplex) const;
  void construitElementsDuNoeud();
  void copieDans(Maillage& destination, bool avecTables) const;

  // Per-node row lists: node n's rows are lignesDuNoeud[debutsDuNoeud[n] ..
  // debutsDuNoeud[n + 1] - 1]; empty until first use.
  std::vector<int> debutsDuNoeud;
  std::vector<int> lignesDuNoeud;
};
