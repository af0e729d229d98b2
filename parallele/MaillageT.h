#pragma once

#include "parallele/ListeChainee.h"
#include "parallele/PairOO.h"
#include "parallele/SimpletB.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"

#include <petscsys.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lot {
class Localisation;
struct ValeursExclusion;
}
struct MaillageRemailleur;
class ListeEntiers;
class ListeIndices;
class Simplex;

namespace KvPartitionnement {

class KwdObj;
class VoisinagePar;
template <class T>
class TamponEchange;
// Deletes the mesh's node adjacency where VoisinagePar is complete.
struct DetruitVoisinagePar
{
  void operator()(VoisinagePar* voisinage) const;
};

// Entity kinds of the counting and origin queries.
enum TypeEntite { NOEUDS = 0, ELEMENTS = 1 };

// A plain mesh description: vertices per element, dimension, node count,
// element rows (trailing boundary faces included), local node numbers row by
// row, coordinates of nodes 0..nbNoeuds (row 0 a sentinel) and the number of
// trailing boundary faces. The arrays belong to the caller.
struct DescriptionMaillage
{
  int nbSommets = 0;
  int dimension = 0;
  int nbNoeuds = 0;
  int nbElements = 0;
  const int* connectivite = nullptr;
  const double* coordonnees = nullptr;
  int nbFaces = 0;
};

// The interface of one process with its neighbours: for the k-th neighbour
// (ranks increasing), the local numbers of the nodes both hold are
// noeuds[debuts[k] .. debuts[k + 1] - 1]; debuts[0] is 1 and noeuds[0] is
// unused. Local numbers: own node k is k, ghost position l is nbNoeuds + 1 + l.
struct DescriptionInterfaces
{
  int rang = 0;
  int nbVoisins = 0;
  std::vector<int> voisins; // nbVoisins
  std::vector<int> debuts;  // nbVoisins + 1
  std::vector<int> noeuds;  // total + 1
};

// The part of a distributed mesh held by one process: the elements it owns,
// the nodes it owns and, once the topology is built, a layer of ghost nodes
// (nodes of another process used by a local element).
//
// Numbering:
// - own nodes 1..nbNoeuds (premierIndice is 1 in every mesh the system builds);
//   coordinate row k + premierIndice - 1 holds node k and the rows before
//   premierIndice are a sentinel whose every value is the largest finite double;
// - arrays per own node have premierIndice + nbNoeudsTable entries indexed by
//   node number; arrays per ghost node have nbNoeudsRecouvrement() entries in
//   Equi order;
// - ghost node j (position in Equi) has the local number
//   premierIndice + nbNoeuds + j;
// - elements from 0, vertex v of element e at entry e * nbSommets + v of the
//   connectivity, each entry (number on the owner, owner); the last
//   nbFacesFrontiere rows are appended boundary faces.
class MaillageT : public SimpletB<PairOO<int, int>>
{
public:
  // No node, no element, no array; premierIndice, rang, dimension and
  // nbSommets -1.
  MaillageT();
  // Empty mesh of a process before it receives its part: one sentinel row,
  // premierIndice 1, origineNoeuds (0, rang), PoidN and QualiteN one entry
  // set to 1, no PoidE.
  MaillageT(int rang, int dimension, int nbSommets);
  // Reads a sequential text mesh file: node count, dimension, row count,
  // vertices per row, the coordinates, then the rows of node numbers, every
  // vertex owned by rang. Face rows (ending in 0) are read as element rows.
  // A missing file or a malformed one ends the job (status 1).
  MaillageT(int premierIndice, int rang, const char* fichier);
  // Copies of the arrays. coordonnees, when given, holds
  // (premierIndice + nbNoeuds) x dimension values, its sentinel rows included;
  // PoidN, when given, is indexed by node number (rows 1..nbNoeuds copied);
  // PoidE, when given, is copied for the volume elements and the last
  // nbFacesFrontiere rows get 1. QualiteN is 1 everywhere.
  MaillageT(int premierIndice, int rang, int nbNoeuds, int dimension, int nbElements, int nbSommets,
            int nbFacesFrontiere, const double* coordonnees, const PairOO<int, int>* connectivite,
            const int* PoidN, const int* PoidE);
  // Own nodes only: node k takes row k - 1 of coordonneesNoeuds; entry i of
  // the connectivity is (numeros[i], rang). With both arrays, the rows are
  // checked as a mesh file's: an element of zero measure ends the run, one
  // whose vertices run the wrong way is turned round (first two swapped),
  // and one master line says how many were.
  MaillageT(int premierIndice, int rang, int nbNoeuds, int dimension, int nbElements, int nbSommets,
            const double* coordonneesNoeuds, const int* numeros);
  // Connectivity from a list of nbElements x nbSommets pairs in order;
  // coordinates as in the arrays constructor. The origins are allocated and
  // left unset (zero), there are no weights.
  MaillageT(int premierIndice, int rang, int nbNoeuds, int dimension, int nbElements, int nbSommets,
            const double* coordonnees, const std::vector<PairOO<int, int>>& connectivite);
  // From a plain mesh description, on the own rank of the parallel context:
  // the trailing boundary faces are dropped. Counts and node numbers are
  // checked (status 1 on a bad one), and the rows as a mesh file's.
  explicit MaillageT(const DescriptionMaillage& description);

  ~MaillageT() override;

  int donneRang() const { return rang; }
  int donneNbNoeuds() const { return nbNoeuds; }
  int donneDimension() const { return dimension; }
  int donneNbSommets() const { return nbSommets; }
  int donnePremierIndice() const { return premierIndice; }
  // Volume elements: element rows less the appended boundary faces.
  int nbElementsLocaux() const { return nbElements - nbFacesFrontiere; }
  // NOEUDS: own nodes; ELEMENTS: element rows, boundary faces included; any
  // other kind prints "soit NOEUDS soit ELEMENTS" and gives -1.
  int donneNbEntites(int type) const;
  // Own range of a kind: NOEUDS premierIndice .. premierIndice + nbNoeuds,
  // ELEMENTS 0 .. element rows (end exclusive). Any other kind prints
  // "soit NOEUDS soit ELEMENTS" and gives -1.
  int donnePremierIndice(int type) const;
  int donneIndiceFin(int type) const;
  // Elements appended from another mesh, numbered from the element rows on.
  int donneNbElementsAjoutes() const { return nbElementsAjoutes; }

  PairOO<int, int>* connectivite() const { return SimpletB::connectivite.get(); }
  // Coordinate j of node k at entry k * dimension + j.
  double* donneCoordonnees() const;
  double* donneCoordonneesNoeud(int k) const;

  int nbNoeudsRecouvrement() const { return nbNoeudsExternes; }
  // The ghost nodes as (number on the owner, owner), ascending, no duplicate.
  PairOO<int, int>* noeudsRecouvrement() const { return Equi.get(); }
  // Local number of the node (numero, proc): numero for an own node, else
  // premierIndice + nbNoeuds + its position in the ghost list; -1 for a node
  // of another process that is not a ghost of this mesh.
  int numeroLocalNoeud(int numero, int proc) const;

  int* donnePoidE() const { return PoidE.get(); }
  int* donnePoidN() const { return PoidN.get(); }
  // Node qualities indexed by node number: entry k belongs to own node k.
  int* donneQualiteN() const { return decale(QualiteN.get()); }
  PairOO<int, int>* donneOrigineNoeuds() const { return origineNoeuds.get(); }
  PairOO<int, int>* donneOrigineElements() const { return origineElements.get(); }

  // Node-to-element chains and sharing lists, each indexed by node number.
  int* donneTeteInverse() const { return decale(BufTnLoc.get()); }
  int* donneQueueInverse() const { return decale(BufTnLocR.get()); }
  int* donneNbElementsParNoeud() const { return decale(BufNbTn.get()); }
  NoeudListe** donneProcsNoeuds() const;
  NoeudListe** donneCorrespondances() const;
  int* donneQueueInverseExterne() const { return TnLocNextR.get(); }

  int* donneSuivantInverse() const { return Tn.get(); }
  int* donnePrecedentInverse() const { return TnR.get(); }
  // The same chains per ghost position (Equi order).
  int* donneTeteInverseExterne() const { return TnLocNext.get(); }
  int* donneNbElementsParNoeudExterne() const { return NbTnNext.get(); }
  // Entries around each own node over all processes (indexed by node number),
  // with and without the appended boundary faces.
  int* donneNbElementsNoeudsTotal() const { return decale(nbElementsNoeudsTotal.get()); }
  int* donneNbElementsVolumeNoeudsTotal() const { return decale(nbElementsVolumeNoeudsTotal.get()); }
  // Owners' PoidN and QualiteN of the ghost nodes, Equi order.
  int* donnePoidsNoeudsExternes() const { return poidsNoeudsExternes.get(); }
  int* donneQualiteNoeudsExternes() const { return qualiteNoeudsExternes.get(); }
  const double* donneCoordonneesExternes() const { return coordonneesExternes.get(); }

  Vois* voisEnvoi() const { return voisinsEnvoi.get(); }
  // The node sets exist and were built from the ghost list as it stands (a
  // migration pass that drops, adds or renames a ghost makes them stale).
  bool voisNoeudsAJour() const { return voisinsEnvoi && recouvrementDesVoisNoeuds == generationRecouvrement; }
  // The node sets and the sharing lists are both current; the generation of
  // the node sets names their build.
  bool voisinsAJour() const
  {
    return voisNoeudsAJour() && !procsNoeuds.empty() && voisNoeudsDesProcsNoeuds == generationVoisNoeuds;
  }
  long long donneGenerationVoisNoeuds() const { return generationVoisNoeuds; }
  // Generation of the ghost list: a new number at every build or change.
  long long donneGenerationRecouvrement() const { return generationRecouvrement; }
  Vois* voisReception() const { return voisinsReception.get(); }
  Vois* voisFaces() const { return voisinsFaces.get(); }
  Vois* voisFacesReception() const { return voisinsFacesReception.get(); }

  // --- Node-to-element chains and the ghost list --------------------------
  //
  // A chain links the connectivity entries (element * nbSommets + vertex)
  // that name one node, from the highest entry down through Tn and back up
  // through TnR; -premierIndice ends a chain and marks an empty one. Row 0 is
  // the chain of the (0, rang) markers that close appended boundary faces.

  // Prints the chain tables, one line each, when they exist.
  virtual void afficheTampons(std::ostream& flux) const;
  // Every own node row's chain as (element vertex) pairs.
  virtual void afficheInverse(std::ostream& flux) const;
  // Every own node row's list of sharing processes; returns nbNoeuds.
  virtual int afficheProcsNoeuds(std::ostream& flux) const;
  // Rebuilds every chain and the ghost list Equi (with its per-ghost chains)
  // from the connectivity; the two arguments are not used. Returns the number
  // of entries scanned. Local: sends nothing.
  virtual int prepareMigration(int inutilise = 0, void* inutilise2 = nullptr);
  // Extends the chains with the entries of the elements appended after the
  // first nbElementsAvant, keeping own node rows below nbLignesGardees (row 0
  // only when garderLigneZero), and writes a trace to "update_<rank>.txt".
  // The ghost list then holds the ghosts of the appended elements only, and
  // the tails of the ghost chains are not rebuilt.
  virtual void ecrireMiseAJour(int nbLignesGardees, int nbElementsAvant, int garderLigneZero);
  // Appends n ghost nodes to Equi as given (no sort) with empty chains.
  void ajouteNoeudsExternes(int n, const PairOO<int, int>* paires);

  // --- Neighbour sets and per-node exchanges --------------------------------
  //
  // Every exchange is collective over the processes that share nodes, runs
  // after construitVoisNoeuds, and reads procsNoeuds (reconstruitProcsNoeuds
  // first). The block that owner o exchanges with holder h lists o's nodes held
  // by h in ascending number: Equi order on h's side, node order on o's side.

  // Rebuilds procsNoeuds: each owner learns which processes hold its nodes.
  virtual void reconstruitProcsNoeuds();
  // voisEnvoi from the ghost list and voisReception, its reverse (collective).
  virtual MaillageT& construitVoisNoeuds();
  // The same two sets without a message: voisReception counts, per process,
  // the own nodes whose sharing list names it. Exact only while the sharing
  // lists are (a migration pass keeps them so through its ghost notices); the
  // lists themselves stay current, in the order reconstruitProcsNoeuds gives.
  void deriveVoisNoeuds();
  void detruitVoisNoeuds();
  // voisFaces from the external elements and its reverse (collective).
  virtual MaillageT& construitVoisFaces();
  void detruitVoisFaces();
  // Entries around every own node over all processes.
  void calculeNbElementsParNoeud();
  // Per own node, parallel to procsNoeuds: each holder's entry count.
  void calculeCorrespondances();
  void libereCorrespondances();
  // PoidN and QualiteN of the ghost nodes from their owners.
  void echangePoidsNoeudsExternes();
  void libereListesNoeudsExternes();
  // Halo update of a per-node array of a values per node (node k at k * a,
  // ghost p at (premierIndice + nbNoeuds + p) * a): every owner sends its
  // values to the processes holding the node, and the ghost entries receive
  // them, in `sortie` when given (own entries copied there first), else in
  // `valeurs`. `type` is the MPI datatype of one value.
  void ExporteVersMaillage(double* valeurs, int a, MPI_Datatype type, double* sortie = nullptr);
  void ExporteVersMaillage(int* valeurs, int a, MPI_Datatype type, int* sortie = nullptr);

  // Send order of the exchanges between owners and holders, read once from
  // the sharing lists and reused until they are rebuilt. A buffer on
  // voisReception holds one block per holder, the holder's own nodes of this
  // process ascending: entity i is node row lignes[i] (row n + premierIndice
  // - 1 of node n). The k-th process of the sharing list of row r is entity
  // entites[debutsLignes[r] + k].
  struct OrdreEnvoi
  {
    std::vector<int> lignes;
    std::vector<int> debutsLignes; // premierIndice + nbNoeuds + 1 entries
    std::vector<int> entites;
  };
  // Builds it when needed; ends the job (status 1) when the node sets or the
  // sharing lists are missing, stale, or do not fill the blocks of
  // voisReception exactly.
  const OrdreEnvoi& ordreEnvoi(const char* operation) const;
  // Ends the job when the node sets (and, with `listes`, the sharing lists)
  // were not built from the current ghost list.
  void verifieTopologieNoeuds(const char* operation, bool listes) const;

  // Takes ownership of the ghost coordinates (dimension per ghost node).
  void remplaceCoordonneesExternes(double* coordonnees);
  bool aInverse() const { return Tn != nullptr; }
  bool aProcsNoeuds() const { return !procsNoeuds.empty(); }

  // Bounding box of the own and ghost nodes; with no node the arrays keep
  // +largest double (min) and -largest double (max).
  void calculeBoiteLocale(double* min, double* max) const;
  // Bounding box of the own nodes of every process. Collective over the
  // communicator of the parallel context; a process without own node takes
  // part without changing the result.
  void calculeBoiteGlobale(double* min, double* max) const;
  // Bounding box of the own and ghost nodes whose flag (indexed by local node
  // number) is non-zero; the arrays are left untouched when none is.
  void calculeBoiteSelection(double* min, double* max, const int* drapeaux) const;
  // Sphere around the local bounding box.
  void calculeSphereEnglobante(double& rayon, double* centre) const;

  // Face table of the element type, nbSommets rows of nbSommets - 1 local
  // vertices: face j is opposite vertex j, and its k-th vertex is the one at
  // position tableFaces[j * (nbSommets - 1) + k] of an element's row. Built
  // for 2 to 5 vertices only; the mesh has none for other counts.
  void construireTableFaces();
  int aTableFaces() const { return tableFaces ? 1 : 0; }
  void libereTableFaces() { tableFaces.reset(); }
  const int* donneTableFaces() const { return tableFaces.get(); }
  // For each appended boundary face row n (nbElementsLocaux() .. the last
  // row), at n - nbElementsLocaux(): the element that holds the face (the one
  // whose neighbour across a face is row n) and the position of its vertex
  // off the face. False when the neighbours do not give every face exactly
  // one such element whose other vertices are the face's (no neighbour
  // table, or one built without the face rows): the caller then matches the
  // faces by their nodes.
  bool proprietairesFacesFrontiere(std::vector<std::pair<int, int>>& proprietaires) const;
  // Presence tests of the topology builders (1 or 0).
  int aVoisinsElements() const { return voisinsElements ? 1 : 0; }
  int aElementsExternes() const { return nbElementsExternes != 0 ? 1 : 0; }
  int aVoisinsOuExternes() const { return (voisinsElements || nbElementsExternes != 0) ? 1 : 0; }
  // One line: rank, " $$$$$$$$ ", then every ghost node "<numero proc> ".
  virtual void afficheExternes(std::ostream& flux) const;
  // One line per element row of the neighbour table, when there is one.
  void afficheVoisinsElements(std::ostream& flux) const;
  // Own nodes plus the distinct nodes of other processes that the
  // connectivity names: the size of a node array over every node touched.
  int nbNoeudsAvecExternes() const;

  // --- Domain files -------------------------------------------------------
  //
  // A domain is one process's part saved as "<base>.T" (rank, counts,
  // coordinates with 17 significant digits, connectivity as numero/proc pairs,
  // listed boundary faces) and "<base>.Kwd", a keyed container whose object
  // "Mpar" names the ".T" file beside it. The readers check what they read:
  // a file that does not open, bad counts, node numbers or archive counts end
  // the job (status 1) with a message starting "Erreur :".

  // Reads a domain file; a name whose extension does not start with an
  // upper-case letter (lireCommeNumeros) holds plain node numbers of this
  // rank instead of pairs. A null name gives an empty mesh after a message.
  // The rows of own vertices turned round are counted into `reorientes` for
  // orienteLignesDomaine when it is given, else said in a line of this file.
  MaillageT(int premierIndice, const char* fichierDomaine, int* reorientes = nullptr);
  // Reads "<base>_<own rank>.T".
  explicit MaillageT(const std::string& base, int* reorientes = nullptr);
  // Reads the objects "Mpar" (the domain text, required), then "PoidN",
  // "QualiteN" and "PoidE" (a count, then that many ints; 1 everywhere when
  // absent) of a keyed container.
  explicit MaillageT(KwdObj& archive);
  // Writes "<base>.T" and "<base>.Kwd", the latter with the element qualities
  // (nbElements doubles) when given, each as one replacement, the text file
  // first. Returns 1. A file that cannot be written ends the run after a
  // message ("Erreur :", the file and the system's reason); the previous
  // files are then left as they were.
  int ecrireDomaine(const std::string& base, const double* qualites = nullptr) const;
  // Once every process has read its domain file: the element rows with a
  // vertex of another process get that vertex's coordinates from its owner
  // and are checked as the rows of own vertices were when read (zero measure
  // refused, vertices the wrong way turned round), so that no element is held
  // the wrong way whatever the file gave. One master line says how many rows
  // were turned round over all the processes, with the `reorientesLus` rows
  // this process turned when it read its file. `base`
  // is the files' name less "_<rank>.T". A vertex its owner does not hold
  // ends the run, unless some process read no file (`complet` false): such
  // rows are left as they are. Collective; linear in the rows.
  void orienteLignesDomaine(const std::string& base, int reorientesLus, bool complet = true);

  // --- Hand-over to the mesher ----------------------------------------------
  //
  // Both are collective over the processes sharing nodes and need the ghost
  // list, the node neighbour sets and the sharing lists of one same topology;
  // the export also needs the element neighbour table. Between the two calls
  // the mesh must not change.

  // A new record (ordinary new; its arrays from malloc) holding the own nodes
  // 1..nbNoeuds, then the ghost nodes in Equi order with their owners'
  // coordinates, the volume elements, then one face row (face vertices, then
  // 0) per appended boundary face and per face shared with another process.
  // Codes: -1..-S for the own nodes other processes hold, in node order,
  // -(S + 1 + g) for ghost g, else 0, or 5/3 by the sign of the node's flag
  // when flags are given. Values (indexed by node number), when given, are
  // carried for own and ghost nodes alike.
  MaillageRemailleur* exporteVersRemailleur(const int* drapeaux, const double* valeurs);
  // Takes the mesher's result back: the nodes with a code >= 0 or one of
  // -1..-S become the own nodes 1.. in result order, the old ghosts are
  // referenced through their owners' new numbers, face rows ending in 0 are
  // kept as rows closed by (0, rang). Every exported negative code must come
  // back exactly once (else the job ends). *codes receives a new[] array of
  // nbNoeuds + 1 entries: the result's code of each new own node. The ghost
  // list, chains, sharing lists and node neighbour sets are dropped: the
  // caller rebuilds the topology.
  void importeDepuisRemailleur(const MaillageRemailleur* resultat, int** codes);
  // The same for the tail of the mesh: own nodes a..nbNoeuds (record nodes
  // 1..), volume elements b..nbElementsLocaux() - 1, the ghosts those elements
  // use (after the own nodes, in Equi order; their marks, indexed by local
  // number, set to 1), and a face row for every face of the range whose other
  // side is not in the range. Every own vertex of the range must be a or
  // above. Codes: -1, -2, ... for the own nodes other processes hold or a
  // kept element uses (the cut), then for the ghosts used; else 0.
  // *codesExportes receives a copy of the codes (record nodes + 1 entries),
  // *carteFantomes per ghost its record node or 0; both new[] arrays that the
  // caller passes unchanged to the import, then releases.
  MaillageRemailleur* exportePartieVersRemailleur(int a, int b, int* marques, int** codesExportes,
                                                  int** carteFantomes);
  // Replaces the range by the result's element rows: kept nodes numbered a..
  // in result order, the kept elements' cut nodes and the other processes'
  // ghosts renumbered. Every exported negative code must come back exactly
  // once. As after importeDepuisRemailleur the caller rebuilds the topology.
  void importePartieDepuisRemailleur(int a, int b, const MaillageRemailleur* resultat, const int* codesExportes,
                                     const int* carteFantomes);
  // The part for a local remeshing: a new record (ordinary new; its arrays
  // from malloc) holding the own nodes 1..nbNoeuds, then the ghosts in Equi
  // order with their owners' coordinates (exchanged here), and every element
  // row as it stands, the (0, rang) closing an appended face as 0. Codes:
  // -1..-S for the own nodes other processes hold, in node order, -(S + 1 + g)
  // for ghost g, -2147483647 for an own node whose flag (indexed by node
  // number, optional) is negative, else 0. Collective over the node
  // neighbours; needs the ghost list, the node sets and the sharing lists.
  MaillageRemailleur* exporteRemaillageLocal(const int* drapeaux);
  // Rebuilds the part from such a record, remeshed: the nodes with a code >= 0
  // (-2147483647 included) or one of -1..-S become the own nodes 1.. in record
  // order, the ghost codes name the old ghosts, whose owners send their new
  // numbers; every row is kept, a 0 as (0, rang). Every exported negative code
  // must come back exactly once (else the job ends). *renumerotation receives
  // a new[] array of nbn + 1 entries: entry k the number given to record node
  // k (ghosts after the own nodes, in record order), entry 0 nbn + 1. The
  // ghost list, chains, sharing lists, node and face sets and the neighbour
  // table are dropped: the caller rebuilds the topology.
  void importeRemaillageLocal(const MaillageRemailleur* R, int** renumerotation);
  // Renumbers the part in place by two involutions (perm[perm[i]] == i):
  // permNoeuds over the own node slots 0..nbNoeuds (slot 0 stays), and
  // permElements over the element rows. Coordinates, connectivity, chains,
  // sharing lists, weights, origins and the neighbour table follow; the
  // holders of this process's nodes take the new numbers, and the ghost list
  // is sorted again with every ghost table (coordinates included). Neighbours
  // on other processes are forgotten: recollerInterfaces (after
  // construitVoisNoeuds and reconstruitProcsNoeuds) matches them again. Needs
  // the chains and the node sets of the current ghost list; collective over
  // the node neighbours.
  void permuteNumerotation(const int* permNoeuds, const int* permElements);
  // Writes the part with its ghost layer for the mesher: the text mesh file
  // (the name without its final ".r": own nodes, ghosts, rows in local
  // numbers, listed boundary faces closed by 0) and, under the given name, the
  // container naming it with the block "S" (codes: -s for the s-th own node
  // other processes hold, 0 for the others, then the ghosts'), the block "B"
  // (the locked nodes as number and owner) and an empty block "Qualite". The
  // name must end in ".t.r". Collective over the node neighbours; each
  // process writes its own pair.
  void ecrireFichiersRemailleur(const std::string& nom);
  // The mesh file alone, with a container holding the single line
  // "{ M: <mesh file> }". drapeau 1: the mesh file's name is the container's
  // with its last five characters replaced by "t.r"; otherwise as above.
  void ecrireMaillageRemailleur(const std::string& nom, int drapeau);
  // The same with drapeau 1, coordinates as "%14.8e" and node numbers each
  // followed by a blank.
  void ecrireMaillageRemailleurC(const std::string& nom);
  // Reads a part back from one container of that form (block "M" naming the
  // mesh file, block "S" the codes, optional block "QualiteN": a count, then
  // the marks of entries 0..): the same renumbering and exchange as
  // importeDepuisRemailleur; PoidN and PoidE 1. Collective over the node
  // neighbours; the caller rebuilds the topology.
  void lireFichiersRemailleur(KwdObj& conteneur);
  // Reads a part back without any exchange: the ghosts (Equi) from the block
  // "B" of the first container (the pairs after this process's own), the
  // mesh and codes from the second; own nodes keep their file numbers.
  void lireFichiersRemailleur(const std::string& fichierInterfaces, const std::string& fichierMaillage);
  // Appends to the file "{ S= " with the codes of ecrireFichiersRemailleur
  // (own nodes, then the ghosts' when avecFantomes is not 0), "}" and an
  // empty block "Qualite".
  void ajouteBlocCodes(const std::string& fichier, int avecFantomes) const;
  // sortie[1..]: every node's code (own, then ghosts) when tousLesNoeuds is
  // not 0, else only the negative codes -1, -2, ...; reports and returns the
  // number of entries written.
  int remplitCodes(int* sortie, int tousLesNoeuds) const;
  // Appends "{ H= " with the values of the own nodes (indexed by node number)
  // and of the ghosts (from their owners), then "}". Collective over the node
  // neighbours. The second form takes the values from the block "H" of a
  // container (a count, then the values of nodes 0..).
  void ajouteBlocValeurs(const std::string& fichier, const double* valeurs);
  void ajouteBlocValeurs(const std::string& fichier, KwdObj& archive);
  // Obsolete names of the halo update of a per-node array (one value per
  // node); they say so, then run ExporteVersMaillage.
  void ajouter_H(double* valeurs, double* sortie);
  void ajouter_S(int* valeurs, int* sortie);
  // Diagnostic dump: "<base>.s<rank + 1>", every process's nodes in a global
  // numbering (process 0's own nodes first) with this process's rows, and
  // "<base>.i<rank + 1>", this process's neighbours and the nodes it shares
  // with each. Prints each file name before writing it; returns 0.
  // Collective over all processes.
  int ecrireDomainesGlobaux(const std::string& base);

  // --- Neighbours across faces, interfaces and boundary faces ----------------
  //
  // Neighbour table: nbSommets entries per element row, face j opposite vertex
  // j. An entry x >= 0 is a local element (an appended boundary face counts),
  // -premierIndice no neighbour known, x <= -(premierIndice + 1) the external
  // element k = -(premierIndice + 1) - x of donneElementExterne.

  // Builds the table. (1, 0, 0, 0): every row. (first node, first element,
  // real elements, 0) after a region was replaced: rows before b are carried
  // over. (nbNoeuds, L, L, 1) right after boundary faces were appended. A
  // face held by more than two local rows ends the run, except a side of
  // appended boundary faces through the fictitious node 0.
  void construireVoisinsElements(int a, int b, int c, int avecFaces);
  int* donneVoisinsElement(int i) const;
  // Local element, or nbElements + k for external element k.
  int donneVoisin(int i, int j) const;
  PairOO<int, int>* donneElementExterne(int k) const { return elementsExternes.get() + k; }
  // (element, process) across face j of element i; (-1, rang) for none.
  PairOO<int, int> donneVoisinPaire(int i, int j) const;
  void donneVoisinPaire(int i, int j, PairOO<int, int>& paire) const { paire = donneVoisinPaire(i, j); }
  // k for an external neighbour, else -1.
  int donneIndiceVoisinExterne(int i, int j) const;
  int donneNbElementsExternes() const { return nbElementsExternes; }
  // Collective over the node neighbours: matches the unresolved faces with
  // the elements of other processes (external elements sorted, no repeat).
  void recollerInterfaces();
  // Chains, node sets, sharing lists, table, matching, face sets, then the
  // boundary faces appended. Collective.
  MaillageT& reconstruitTopologie();

  // Boundary faces: listed (count = faces, list present), then appended as
  // rows of nbSommets - 1 vertices closed by (0, rang) (count = rows).
  virtual void construitFacesFrontiere();
  virtual void listeFacesFrontiere();
  virtual MaillageT& ajouteFacesFrontiere();
  virtual MaillageT& compteFacesFrontiere();
  // n boundary face rows appended without their vertices (count = rows), as
  // ajouteFacesFrontiere grows the origins and weights: for a mesh kept for
  // its counts and origins only, whose connectivity is gone.
  void ajouteLignesFacesFrontiere(int n);
  // Hides the appended rows; niveau >= 1 trims the chains, >= 2 the table.
  virtual void retireFacesFrontiere(int niveau);
  virtual int reprendFacesFrontiere();
  virtual MaillageT& libereFacesFrontiere();
  // Drops the rows and node slots flagged 1.0 and renumbers the vertices with
  // the new numbers of own nodes (by number) and of ghosts (by position).
  virtual void supprimeMarques(const double* drapeauxElements, const double* drapeauxNoeuds,
                               const int* nouveauxNoeuds, const int* nouveauxExternes);
  // Appends the element rows of another mesh as they are.
  void ajouteElements(const MaillageT& autre);
  int donneNbFacesFrontiere() const { return nbFacesFrontiere; }
  // For every own node k whose entry elements[k] (indexed by node number) is
  // not negative, the row made of the first nbSommets - 1 vertices of row
  // elements[k] and then (k, rang), in node order, stored after the element
  // rows of a new connectivity. They are counted apart: neither the element
  // count nor the capacity grows, and they last until the connectivity or its
  // row count next changes or the nodes are renumbered (the count then
  // reads 0). An entry that is not a row index ends the job. Returns the
  // number of rows.
  int construitLignesNoeuds(const double* elements);
  int donneNbLignesNoeuds() const;
  // The first such row, or null when there is none.
  const PairOO<int, int>* donneLignesNoeuds() const;
  const PairOO<int, int>* donneFacesFrontiere() const { return facesFrontiere.get(); }

  // Ghost coordinates from their owners (collective).
  void echangeCoordonneesExternes();
  // Per ghost: the processes sharing it (the owner in this process's place)
  // and their element counts around it. Needs calculeCorrespondances.
  void construitListesNoeudsExternes();
  NoeudListe** donneListesNoeudsExternes() const;
  NoeudListe** donneListesNbElementsExternes() const;
  // Interface nodes per process (one entry per process); returns the number of
  // processes with one. Leaves the correspondences built.
  int compteNoeudsInterfaces(int* comptes);
  // Interface local numbers, process by process, each in (owner, number on
  // owner) order, from sortie[0]; returns the count written minus one.
  int listeNoeudsInterfaces(const int* comptes, int* sortie);
  // Null when no node is shared; unPlus adds 1 to every rank.
  std::unique_ptr<DescriptionInterfaces> creeDescriptionInterfaces(bool unPlus);
  // Appends the "{ Interfaces=" block; false, with a message, when the file
  // cannot be written (the exchanges are done anyway).
  bool ecrireInterfaces(const char* fichier);
  // The same block from the node sets and the sharing lists alone: per
  // process, the ghosts it owns and the own nodes it holds (the lower rank's
  // nodes first), without the nodes shared only through a third process.
  // Needs the node sets and sharing lists of the current ghost list; sends
  // nothing.
  bool ecrireInterfacesVois(const char* fichier);
  // The local part with its ghost nodes, for a reader that pieces the parts
  // together: the text mesh under `fichier` less its last two characters
  // (own nodes, then ghosts numbered from nbNoeuds + 1 in ghost-list order;
  // the elements; the boundary faces closed by 0) and, under `fichier`, the
  // keyword file of node correspondences (shared nodes numbered -1, -2 ...,
  // each with its number on its owner and the owner). Collective over the
  // node neighbours (the ghost coordinates are exchanged first). Both files
  // are replaced whole; false, with a message, when one cannot be written.
  bool ecrireMaillageLocal(const char* fichier);

  // --- Local numbering, element geometry and node adjacency -----------------
  //
  // Local index of a vertex (m, q): m for an own node, premierIndice +
  // nbNoeuds + its position in the ghost list otherwise (numeroLocalNoeud).
  // An element loop makes one Simplex and one ListeIndices, then refills them
  // per element (remplitSimplex, numerosLocaux), allocating nothing more.
  // A kind other than NOEUDS/ELEMENTS prints "soit NOEUDS soit ELEMENTS".

  // A new list (caller's) of nbSommets entries (NOEUDS) or nbSommets + 1
  // (ELEMENTS); null for another kind.
  ListeIndices* creeNumerosLocaux(int type) const;
  // Element i: NOEUDS the local indices of its vertices (an appended boundary
  // face ends with 0); ELEMENTS i, then donneVoisin(i, j) for every face. A
  // null list is replaced by a new one (caller's).
  ListeIndices* numerosLocaux(int type, int i, ListeIndices* liste) const;
  // Element i of `autre`, a mesh of extra elements on this mesh's nodes, in
  // the numbering of this mesh followed by `autre`'s ghosts: autre's own
  // vertex m stays m, its ghost p becomes premierIndice + nbNoeuds + nb ghosts
  // + p. A vertex missing from autre's ghosts prints "Erreur : element <i>"
  // and gets -1. Null when autre is null; ELEMENTS ends the job.
  ListeIndices* numerosLocauxFrontiere(int type, int i, ListeIndices* liste, const MaillageT* autre) const;
  // New element and face geometries (caller's); null when no class matches.
  Simplex* creeSimplex() const;
  Simplex* creeSimplexFace() const;
  // The vertex coordinates of element i (own or ghost coordinates), or of
  // its face j; a null geometry is replaced by a new one (caller's).
  Simplex* remplitSimplex(int i, Simplex* simplex) const;
  // The same from the element's local vertex numbers (those numerosLocaux
  // gives), numeros[k] + decalage: no second walk of its vertices and no
  // ghost search; false, with the simplex unchanged, when one of them names
  // no node whose coordinates this mesh holds.
  bool remplitSimplexLocaux(const int* numeros, int decalage, Simplex* simplex) const;
  Simplex* remplitSimplexFace(int i, int j, Simplex* simplex) const;
  // NOEUDS: the coordinates of own node `indice`; ELEMENTS: the centre of
  // element `indice` (of its face vertices for an appended boundary face).
  void donnePosition(int indice, int type, double* sortie) const;
  // First volume element whose barycentric coordinates of the point are all
  // >= -0.01, or -1; lambda (nbSommets values) keeps those of the last
  // element tried.
  int chercheElement(const double* point, double* lambda) const;
  // Own-node coordinates only; the ghosts' copies are left as they are.
  void multiplieCoordonnees(double facteur);
  PairOO<int, int>* donneSommetsElement(int i) const;
  // NOEUDS: node origins indexed by node number; ELEMENTS: element origins.
  PairOO<int, int>* donneOrigine(int type) const;
  // NOEUDS: ghost nodes; ELEMENTS: external neighbour elements.
  int donneNbExternes(int type) const;
  // New array (caller's): per element 1 / (1 + its vertices that are foreign
  // or shared with another process).
  virtual double* poidsElements() const;

  // --- Node quality classes from element qualities ----------------------------
  //
  // QualiteN (node slots 0..nbNoeuds) from one quality q per volume element
  // (elements 0..nbElementsLocaux() - 1; appended faces take no part): each
  // element gets a weight w from its quality, each node collects the weights
  // of its elements on every process that holds it, and its class follows:
  //   mean rule     trunc(1 + a trunc(b (mean - 1))), 1 for a node of no element;
  //   largest rule  trunc(1 + a trunc(b (largest - 1))), largest 0 without element;
  //   threshold     trunc(largest), w = 10 when q < x, else 1.
  // Weights: 1 / (q + 0.0005) from doubles, 1 / (q + 0.001) from ints or a
  // file, 1 everywhere when no double array is given. File forms: the entry
  // "QualiteE" of a keyed container (a count, then the values) or the entry
  // "Qualite" of the named file ("(", the count, ")", then the values); the
  // count must be the element count (volume elements, or every row). A
  // missing or short entry ends the job on every process before any message
  // is exchanged. The fraction returned is the share of nodes 1..nbNoeuds
  // whose class is not 1 (0 without node); in verbose mode every process
  // prints "<rank>  inf <class 1>  plus <others> sur <nodes> fin".
  // Every operation but contraintParChamp is neighbour-collective and needs
  // the node sets and the sharing lists.
  virtual void equilibreParQualite(const double* qualites, double a, double b);
  virtual void equilibreParQualite(const int* qualites, double a, double b);
  virtual void equilibreParQualite(const std::string& fichier, double a, double b);
  virtual void equilibreParQualite(KwdObj& objet, double a, double b);
  virtual double contraintParQualite(const double* qualites, double seuil);
  virtual double mesureParQualite(const double* qualites, double a, double b);
  virtual double mesureParQualite(const int* qualites, double a, double b);
  virtual double mesureParQualite(const std::string& fichier, double a, double b);
  virtual double mesureParQualite(KwdObj& objet, double a, double b);
  // 10 where the node's value (indexed by node number) is not 0, NaN
  // included, else 1. No message.
  virtual double contraintParChamp(const double* valeurs);
  // The largest rule from "QualiteE", then class 1 on every node held by more
  // than c other processes.
  virtual void equilibreParQualiteNoeudsLimites(KwdObj& objet, double a, double b, int c);
  // The largest rule from "QualiteE", except that an element with a vertex
  // shared by more than c processes (this one left out) sets its vertices'
  // values to exactly 1 once scanned; later elements may raise them again.
  // Needs the ghosts' sharing lists (construitListesNoeudsExternes).
  virtual void equilibreParQualiteElementsLimites(KwdObj& objet, double a, double b, int c);

  // The passes behind them (weights one per volume element).
  void calculeClassesMoyenne(const double* poids, double a, double b) { equilibreParPoidsElements(poids, a, b); }
  double calculeClassesMax(const double* poids, double a, double b);
  double calculeClassesSeuil(const double* poids);
  void calculeClassesMaxLimite(const double* poids, double a, double b, int c);
  // Constraint marks (QualiteN) back to 1 on every node no other process holds.
  void contraintInterfaces();

  // The mesh's node adjacency across processes. Mode 1, or no adjacency yet:
  // a new one replaces the old; any other mode updates the existing one.
  // Collective over the node neighbours.
  void calculeVoisinagePar(int mode);
  void detruitVoisinagePar() { voisinagePar.reset(); }
  VoisinagePar* donneVoisinagePar() const { return voisinagePar.get(); }
  bool aVoisinagePar() const { return voisinagePar != nullptr; }
  void detruitLocalisation();
  lot::Localisation* donneLocalisation() const { return localisation.get(); }
  // Point-locator factory: a new locator (caller's) chosen by the method
  // ("Lineaire", "Logarithmique", "LogarithmiquePar"), the bounding object
  // ("Sphere", "Boite") and the mesh dimension, or null for any other
  // combination. The region names the rows ("Volume", "Frontiere", "Total",
  // "Surface" for the trees; another name: "Volume"); the leaf capacity is
  // the trees'. "LogarithmiquePar" is collective over the parallel context.
  lot::Localisation* fabriqueLocalisation(const std::string& methode, const std::string& objet,
                                          const std::string& region, int tailleMax, double tolerance) const;
  // The box tree on a selection: the flagged nodes (by local number) bound
  // it, the flagged rows are located; only "Logarithmique" with "Boite".
  lot::Localisation* fabriqueLocalisation(const int* drapeauxNoeuds, const int* drapeauxElements,
                                          const std::string& methode, const std::string& objet,
                                          const std::string& region, int tailleMax, double tolerance) const;
  // With arrays by which the nearest-face searches skip faces (not owned).
  lot::Localisation* fabriqueLocalisation(const std::string& methode, const std::string& objet,
                                          const std::string& region, int tailleMax, double tolerance,
                                          const std::vector<lot::ValeursExclusion>* champsExclusion,
                                          int valeurExclusion) const;
  // Replace the mesh's locator by the factory's (selection form when either
  // flag array is given), possibly by none.
  void creeLocalisation(const std::string& methode, const std::string& objet, const std::string& region,
                        int tailleMax, double tolerance, const int* drapeauxNoeuds = nullptr,
                        const int* drapeauxElements = nullptr);
  void creeLocalisationParNoms(const std::string& methode, const std::string& objet, const std::string& region,
                               int tailleMax, double tolerance,
                               const std::vector<lot::ValeursExclusion>* champsExclusion, int valeurExclusion);

  // Element layers around a local node (own or ghost): list i gets the volume
  // elements around node layer i that are not in list i - 1, ascending; node
  // layer i + 1 the new vertices of those elements, in list i of `noeuds`
  // when given. The lists are appended to (the caller empties them).
  // construirePatchs grows through own nodes only, construirePatchsPar
  // through ghost nodes too (by their local index).
  void construirePatchs(int noeud, int profondeur, ListeEntiers* elements, ListeEntiers* noeuds) const;
  void construirePatchsPar(int noeud, int profondeur, ListeEntiers* elements, ListeEntiers* noeuds) const;

  // --- Copies, partial releases and the partitioning's inverse tables ------
  //
  // A copy is a new mesh (the caller's) holding the counts, coordinates,
  // connectivity and weights of this one, with origins reset to (own index,
  // rank), qualities 1 and no derived structure; its appended boundary faces
  // are counted again. From level 1 on, dupliqueAvecInverse exchanges with
  // the other processes: every process copies at the same time.

  MaillageT* duplique() const;
  // Level 1: chains and ghost list copied (built when absent), then the node
  // sets and sharing lists; 2: face table, neighbour table (copied or built),
  // interface matching and face sets; 3: ghost coordinates.
  MaillageT* dupliqueAvecInverse(int niveau) const;
  // Each frees one group of arrays and leaves the pointers null.
  void libereVois();        // the four neighbour sets
  void libereInverse();     // the chains and the ghost chain heads and tails
  void liberePoids();       // PoidN, PoidE, QualiteN and the ghosts' copies
  void libereTopologie();   // face table, neighbour table, external elements
  void libereOrigines();    // node and element origins
  void libereConnectivite();
  void libereCoordonnees();
  void libereRenumerotation(); // the new-ghost list and chains the node transfer keeps
  // Leaves nothing but the given counts (capacities alike) and origin tables:
  // every array sized by the old counts is freed, so that no table can be read
  // past its end. Origins: node slots 0..nbNoeuds, element rows 0..nbElements-1.
  void reduitAuxOrigines(int nbNoeuds, int nbElements, int nbFaces, std::unique_ptr<PairOO<int, int>[]> noeuds,
                         std::unique_ptr<PairOO<int, int>[]> elements);

protected:
  int nbLignesVoisinsElements = 0; // rows allocated in voisinsElements
  // construireVoisinsElements, by sorted face keys when parCles allows it and
  // the build is full (b == 0) with chains that match the connectivity, else
  // by intersecting for each face the element lists of its vertices (the
  // general path). Both give the same table; returns true for the keys.
  bool construitVoisins(int a, int b, int c, int avecFaces, bool parCles);

  // A new topology generation, never given before in this process.
  static long long nouvelleGeneration();

  // Sentinel rows, then every coordinate set to the largest finite double.
  void alloueCoordonnees();
  void alloueConnectivite();
  // origineNoeuds (i, rang) and origineElements (e, rang).
  void creeOrigines();
  // PoidN, QualiteN and PoidE with every value 1.
  void creePoidsUnitaires();
  // Ends the job on counts no mesh can have.
  void verifieTailles(const char* origine) const;
  // Address such that entry k is node k of an array indexed from row 0.
  template <class T>
  T* decale(T* tableau) const
  {
    return tableau ? tableau + (premierIndice - 1) : nullptr;
  }

  int nbElementsAjoutes = 0;
  int rang = -1;
  // Owners of the ghost nodes with their counts, and the reverse set; the same
  // two for the external neighbour elements.
  std::unique_ptr<Vois> voisinsEnvoi;
  std::unique_ptr<Vois> voisinsReception;
  std::unique_ptr<Vois> voisinsFaces;
  std::unique_ptr<Vois> voisinsFacesReception;
  std::unique_ptr<double[]> coordonneesExternes; // dimension per ghost node, Equi order
  // Node-to-element chains: per own node the first and last entry and the
  // count; per entry the next and previous entry of the same node.
  std::unique_ptr<int[]> BufTnLoc;
  std::unique_ptr<int[]> BufTnLocR;
  std::unique_ptr<int[]> BufNbTn;
  std::unique_ptr<int[]> Tn;
  std::unique_ptr<int[]> TnR;
  std::ptrdiff_t nbEntreesChaines = 0; // entries allocated in Tn and TnR
  std::ptrdiff_t nbLignesChaines = 0;  // rows allocated in BufTnLoc, BufTnLocR, BufNbTn
  // Per own node: the other processes holding it as a ghost, and parallel to
  // them their entry counts for it. Heads owned here.
  std::vector<NoeudListe*> procsNoeuds;
  std::vector<NoeudListe*> correspondances;
  // Topology generations. Every build of the ghost list, of the node sets and
  // of the sharing lists takes a new number (nouvelleGeneration); the node
  // sets also keep the number of the ghost list they were built from, the
  // sharing lists that of the node sets, and the send order that of the
  // sharing lists. The exchanges compare them, so sets or lists left over from
  // an earlier build are refused even when their totals happen to match.
  long long generationRecouvrement = 0;
  long long generationVoisNoeuds = -1;
  long long recouvrementDesVoisNoeuds = -1;
  long long generationProcsNoeuds = -1;
  long long voisNoeudsDesProcsNoeuds = -1;
  mutable long long generationOrdreEnvoi = -1;
  mutable OrdreEnvoi ordreEnvoiCache;
  // Drops the cached send order (the next exchange reads the lists again).
  void libereOrdreEnvoi()
  {
    ordreEnvoiCache = OrdreEnvoi();
    generationOrdreEnvoi = -1;
  }
  // Owners whose new numbers posteReceptionNumeros awaits, ascending; empty
  // when it awaits every owner of the ghosts.
  std::vector<int> proprietairesNumeros;
  bool numerosPartiels = false;
  int nbNoeudsExternes = 0;                   // ghost nodes
  std::unique_ptr<PairOO<int, int>[]> Equi;   // ghost nodes, sorted, no duplicate
  std::unique_ptr<int[]> TnLocNext;
  std::unique_ptr<int[]> TnLocNextR;
  std::unique_ptr<int[]> NbTnNext;
  std::unique_ptr<int[]> poidsNoeudsExternes;
  std::unique_ptr<int[]> qualiteNoeudsExternes;
  std::unique_ptr<int[]> tableFaces;
  int nbElementsExternes = 0;
  std::unique_ptr<int[]> voisinsElements;
  std::unique_ptr<PairOO<int, int>[]> elementsExternes; // grouped by owner, ascending
  std::unique_ptr<lot::Localisation> localisation;
  std::unique_ptr<VoisinagePar, DetruitVoisinagePar> voisinagePar;
  // Per ghost node lists of the migration strategies, and their companion.
  int nbListesNoeudsExternes = 0;
  std::vector<NoeudListe*> listesNoeudsExternes;
  std::vector<NoeudListe*> listesNbElementsExternes;
  // Rows of construitLignesNoeuds, and the table and element count they
  // were built past.
  int nbLignesNoeuds = 0;
  const PairOO<int, int>* connectiviteLignesNoeuds = nullptr;
  int elementsLignesNoeuds = -1;
  void oublieLignesNoeuds()
  {
    nbLignesNoeuds = 0;
    connectiviteLignesNoeuds = nullptr;
    elementsLignesNoeuds = -1;
  }
  int nbFacesFrontiere = 0;
  std::unique_ptr<PairOO<int, int>[]> facesFrontiere;  // nbSommets - 1 entries per face
  std::unique_ptr<PairOO<int, int>[]> origineNoeuds;   // per node slot, entry 0 included
  std::unique_ptr<PairOO<int, int>[]> origineElements; // per element row
  std::unique_ptr<int[]> PoidE;    // per element row
  std::unique_ptr<int[]> PoidN;    // per node slot
  std::unique_ptr<int[]> QualiteN; // per node slot
  std::unique_ptr<int[]> nbElementsNoeudsTotal;
  std::unique_ptr<int[]> nbElementsVolumeNoeudsTotal;

  friend class Vois;

private:
  // Full build (b == 0) by sorted face keys; false when the chains or a face
  // need the list path.
  bool voisinsParCles(const std::vector<char>& candidat);
  // Index of a vertex in the neighbour builders: own node by number, ghost g
  // at premierIndice + nbNoeuds + g; -1 for a node unknown here.
  int indiceSommet(PairOO<int, int> p) const;
  // Head of the chain of node index n, -1 when it has none.
  int teteChaine(int n) const;
  // Ends the run for face j of element e, held by the three (or more) rows
  // given, unless it holds the fictitious node 0 (then returns).
  void faceTropPortee(int e, int j, const int* lignes) const;
  // The vertices of face j of element e as "<number owner> ..."; false for a
  // face through the fictitious node 0.
  bool texteFace(int e, int j, std::string& noeuds) const;
  // Rebuilds the ghost list Equi from the entries debut .. fin - 1 of the
  // connectivity that name nodes of other processes, with each ghost's chain
  // (head at its highest entry, tail at its lowest, Tn and TnR links) and
  // count; without `queues`, the tails and the backward links stay unset. One
  // sort of (owner, number, entry) triples: linear in the entries up to the
  // sort.
  void construitExternes(std::ptrdiff_t debut, std::ptrdiff_t fin, bool queues);
  // Sets the numbering, rank and sizes (tables sized to the counts), then
  // checks them with verifieTailles.
  void fixeTailles(int premier, int rangProcessus, int noeuds, int dim, int elements, int sommets,
                   const char* origine);
  // Reads rang, counts, coordinates and connectivity of a domain text; plain
  // node numbers of rang when `numeros`, else pairs. Returns the number of
  // rows of own vertices turned round.
  int litDomaine(std::istream& flux, const std::string& nom, bool numeros);
  // The rows of own vertices checked as a mesh file's (zero measure ends
  // the run, vertices the wrong way turned round) and one master line
  // "Attention : <origine> : ..." when some were turned.
  void orienteLignesPropres(const char* origine);
  template <class T>
  void exporte(T* valeurs, int a, MPI_Datatype type, T* sortie);
  // Ends the job when the node sets an exchange needs were never built or
  // were built from another ghost list.
  void verifieVoisNoeuds(const char* operation) const;
  static void libereListes(std::vector<NoeudListe*>& listes);
  // Fills the send side of a coordinate exchange (block size dimension): each
  // own node that other processes hold, once per holder, in node order.
  void envoieCoordonneesPartagees(TamponEchange<double>& envoi, const char* operation) const;
  // The remeshing imports' exchange of new numbers. Each shared own node's
  // new number (interface[s] for the s-th in node order) goes to every
  // process of its sharing list, in the send order.
  void remplitNumerosInterface(const OrdreEnvoi& ordre, const std::vector<int>& interface,
                               TamponEchange<int>& envoi) const;
  // Ghost g, in receive order, takes its owner's new number into cible[g];
  // a number below 1 ends the job.
  void prendNumerosFantomes(TamponEchange<int>& recus, const char* operation,
                            PairOO<int, int>* cible) const;
  // Node codes of the mesher files, entries 1..nbNoeuds + ghosts: -s for the
  // s-th own node other processes hold, 0 for the other own nodes, then the
  // ghosts' following negative codes. Returns the number of shared own nodes.
  int codesRemailleur(std::vector<int>& codes) const;
  // The mesher's text mesh file of the part (collective: the ghosts'
  // coordinates come from their owners); formatC: numbers as C's "%14.8e".
  std::string texteMaillageRemailleur(bool formatC, const char* operation);
  // QualiteN from a container's block "QualiteN" (1 where absent), PoidN and
  // PoidE 1.
  void litQualitesRemailleur(KwdObj& conteneur, const char* operation);
  // Coordinates of vertex (m, q), own or ghost; ends the job when a ghost
  // vertex or the ghost coordinates are missing.
  const double* coordonneesSommet(PairOO<int, int> sommet) const;
  // The d coordinates of x into cible, for every vertex of every element: a
  // library copy of a few values costs more than the values.
  static void copiePosition(int d, const double* x, double* cible)
  {
    switch (d) {
    case 3: cible[2] = x[2]; [[fallthrough]];
    case 2: cible[1] = x[1]; [[fallthrough]];
    case 1: cible[0] = x[0]; break;
    default: std::copy(x, x + d, cible);
    }
  }
  void construitPatchs(int noeud, int profondeur, ListeEntiers* elements, ListeEntiers* noeuds,
                       bool parRecouvrement) const;

  // ===== Migration: where entities went, and values following them ===========
  //
  // After a migration a process holds the migrated mesh (the new one, whose
  // origins give each entity's (number, process) before the migration) and a
  // copy of its mesh from before (the old one). Every operation here is
  // collective over the communicator of the parallel context.
public:
  // Called on the old mesh: its node and element origins become the
  // (number, process) of each entity in `nouveau`, this process's new mesh.
  void calculeAncienNouveau(const MaillageT& nouveau);
  // Called on the new mesh, both meshes with their boundary faces appended and
  // the old origins already turned (calculeAncienNouveau): pairs the appended
  // faces, each face's origin naming the matching face of the other mesh.
  // Returns 0. Every old face must be asked for exactly once.
  int calculeAncienNouveauFaces(MaillageT& ancien);
  // The same pairing, each request taking the next appended face (in face
  // order) of its old element's row in the old mesh's neighbour table instead
  // of the blocks being merged by old element; needs that table. A request
  // left without a face, or a face asked for twice, ends the job.
  int calculeAncienNouveauFacesParVoisins(MaillageT& ancien);

private:
  int apparieFaces(MaillageT& ancien, bool parVoisins);
  // Old faces for the received requests (pairs of (new face, old element),
  // blocks by process); reponses[k] gets the old face of request k.
  void apparieFacesParFusion(MaillageT& ancien, const std::vector<int>& nbRecues, const std::vector<int>& debutsRecus,
                             const std::vector<int>& recues, std::vector<int>& reponses);
  void apparieFacesParVoisins(MaillageT& ancien, const char* operation, const std::vector<int>& nbRecues,
                              const std::vector<int>& debutsRecus, const std::vector<int>& recues,
                              std::vector<int>& reponses);

public:
  // Called on the new mesh: own-node coordinates from the processes that held
  // the nodes in `ancien` (the old mesh, destinations turned). Ghost
  // coordinates are not touched.
  void recupereCoordonnees(const MaillageT& ancien);
  // The same with the old coordinates taken from `coordonnees` (node k at
  // k * dimension, in ancien's numbering).
  void recupereCoordonneesDepuisTableau(const MaillageT& ancien, const double* coordonnees);
  // NewH (this mesh's numbering, iUn values per node, node k at k * iUn) from
  // OldH (m's numbering); m is the old mesh; type the datatype of one value.
  void Recuperer(double* NewH, const double* OldH, int iUn, const MaillageT& m, MPI_Datatype type);
  void Recuperer(int* NewH, const int* OldH, int iUn, const MaillageT& m, MPI_Datatype type);
  // Obsolete: Recuperer with one value per node, with warnings.
  void recuperer_H(double* NewH, const double* OldH, const MaillageT& m);
  void recuperer_S(int* NewS, const int* OldS, const MaillageT& m);

private:
  // Carries c values per node from `anciennes` (old numbering) to `nouvelles`
  // (this numbering), own nodes only: through the mesh's double buffers when
  // not `typee`, else through buffers of `type`.
  template <class T>
  void transfereApresMigration(const MaillageT& ancien, const T* anciennes, T* nouvelles, int c, MPI_Datatype type,
                               bool typee, const char* operation);

  // ----- One pass of a migration step: elements, then nodes, move from the
  // sending side to its partner (the receiving side). Every process calls the
  // unbracketed operations of both lists in this order, paired or not; [E]
  // only on the sending side, [R] only on the receiving side. The mesh needs
  // its chains, ghost list and sharing lists; V is the set of the owners of
  // its ghosts (voisEnvoi) and R its reverse (voisReception), both built just
  // before the transfer and alive until it ends.
public:
  // Tag of the second form of ajouteElementsRecus.
  struct ParListes
  {
  };

  // Element transfer:
  //   prepareEchangeElements(R); [R] posteReceptionElements; [E] emballeElements;
  //   [E] envoieElements; [E] retireElementsEmballes; prepareAvisExternes(V);
  //   envoieAvisExternes; [R] ajouteElementsRecus; [E] termineEnvoiElements;
  //   appliqueAvisExternes; termineAvisExternes.
  RequetesEchange prepareEchangeElements(const Vois& R);
  // Grows the element arrays to hold n element records from the partner and
  // notes their receive; it is posted when the records are read, straight
  // into the rows that then follow the elements.
  RequetesEchange posteReceptionElements(int partenaire, int n);
  // Packs the n elements whose mark (one per element) is not -1; the marks
  // name the partner. The mesh is unchanged until retireElementsEmballes,
  // given the same marks, removes them (each hole takes the last element):
  // the records can leave meanwhile.
  void emballeElements(int E, int n, int* marques);
  void retireElementsEmballes(int* marques);
  // Ghost notices (elements still using the ghost, destination of a sent
  // element that used it, or -1), then the ghosts no element uses are dropped.
  void prepareAvisExternes(const Vois& V);
  RequetesEchange envoieAvisExternes();
  RequetesEchange envoieElements(int partenaire, int n);
  // Appends the n records after the elements, links them into the chains
  // (new ghosts kept aside until the notices are applied). The second form
  // keeps the new ghosts in sorted maps instead of a dense table.
  void ajouteElementsRecus(int n, RequetesEchange& requete);
  void ajouteElementsRecus(int n, RequetesEchange& requete, ParListes);
  void termineEnvoiElements(RequetesEchange& requete);
  // Sharing lists from the neighbours' notices and the sent elements, then the
  // new ghosts merged into the ghost list.
  // `emetteurs`, when given, is the part of R whose notices were awaited (the
  // processes whose elements changed): the others' ghosts are unchanged.
  // Returns whether a sharing list changed.
  bool appliqueAvisExternes(RequetesEchange& requetes, const Vois& R, const Vois* emetteurs = nullptr);
  void termineAvisExternes(RequetesEchange& requetes);

  // Node transfer, after the element transfer and construitVoisNoeuds (V', R'
  // the new sets); S = nbNoeuds + 1 node slots, marks per slot (partner or -1):
  //   posteReceptionNumeros(V'); [E] envoieTailleNoeuds; [R] posteReceptionNoeuds;
  //   [E] attendreMessage (length), prepareNumerosEnvoi, emballeNoeuds,
  //       envoieNumeros, envoieNoeuds;
  //   [otherwise] prepareNumerosInchanges, envoieNumeros;
  //   [R] ajouteNoeudsRecus; [E] termineEnvoiNoeuds; appliqueNumeros;
  //   termineEnvoiNumeros.
  // The t-th sent node becomes (b + t, partner), b being the partner's own
  // node count before it appends them.
  // With `partiel`, Vp may hold only some owners of the ghosts (those that
  // send nodes): the ghosts of the others keep their identity.
  RequetesEchange posteReceptionNumeros(const Vois& Vp, bool partiel = false);
  // Sends the length of the node records to the partner the marks name (to
  // `partenaire` when no slot is marked).
  RequetesEchange envoieTailleNoeuds(int S, const int* marques, int partenaire = -1);
  RequetesEchange recevoirTailleNoeuds(int partenaire);
  // Waits for the length, posts the records' receive, grows the node arrays.
  RequetesEchange posteReceptionNoeuds(int partenaire, int r);
  void prepareNumerosEnvoi(int b, int S, const int* marques, const Vois& Rp);
  void emballeNoeuds(int b, int S, int* marques);
  void prepareNumerosInchanges(const Vois& Rp);
  RequetesEchange envoieNumeros();
  RequetesEchange envoieNoeuds(int partenaire);
  void ajouteNoeudsRecus(int r, RequetesEchange& requete);
  void termineEnvoiNoeuds(RequetesEchange& requete);
  // Every ghost takes its new identity; ghosts that arrived here become own
  // nodes; the sender's new ghosts are merged in.
  void appliqueNumeros(RequetesEchange& requetes);
  void termineEnvoiNumeros(RequetesEchange& requetes);

  // Operations of the same family the step does not use.
  // Swaps two elements (rows, chain links, origins and weights).
  void permuteElements(int i, int j);
  // Element arrays sized to the element count.
  void ajusteElements();
  // Per element, p for the n elements chosen to go to p (most vertices shared
  // with p first, growing the shared front), 0 for the others.
  std::vector<int> choisitElementsVers(int n, int p);
  // Swaps the numbers of two own nodes.
  void permuteNoeuds(int a, int b);
  // The entries of own node k take `paire`; the last own node moves into slot
  // k. Returns the new own node count.
  int retireNoeud(int k, PairOO<int, int> paire);

  // ===== Migration strategies: gains and sweep labellings ===================
  //
  // Local: no message. The migrating mesh numbers its own nodes from 1; node
  // arrays are indexed by node number (entry 0 unused), ghost arrays by ghost
  // position. Needs the chains, the ghost list and its chains, the sharing
  // lists with their per-holder counts (calculeCorrespondances) and, for the
  // qualities, echangePoidsNoeudsExternes; the common-sharer zones also need
  // construitListesNoeudsExternes.

  // Hand-over band towards partner p: marks (-1 or p) start all -1; the
  // cheapest toggle is taken while its cost is not positive. Weights: 1 (1),
  // node qualities (2), qualities on the partner's side (3).
  void bandeGains1(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements, int* marquesNoeuds);
  void bandeGains2(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements, int* marquesNoeuds);
  void bandeGains3(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements, int* marquesNoeuds);
  // Decision stage with partner p (Ep, Np: the partner's own counts without
  // the band): owners (rang or p) are rewritten by moving the cheapest entity
  // while the move pays, cost b x cut change + a x balance coefficient.
  // Returns the number of moves kept.
  int reaffectationGains1(double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                          int* proprietairesNoeuds);
  int reaffectationGains2(double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                          int* proprietairesNoeuds);
  int reaffectationGains3(double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                          int* proprietairesNoeuds);
  int reaffectationGains18(double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                           int* proprietairesNoeuds);
  // The same, the side of an own vertex judged by its depth from the
  // interface with p; strategy 5 seeds from a far element when the partner is
  // empty or `graine` is nonzero.
  int reaffectationGains4(double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                          int* proprietairesNoeuds);
  int reaffectationGains5(double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                          int* proprietairesNoeuds, int graine);

  // Labellings; element tables nE entries, node tables nbNoeuds + 1, ghost
  // tables one per ghost; targets are ranks or -1.
  // An element far from element 0 (two sweeps of distances); -1 for a mesh
  // without own node or element.
  int elementEloigne() const;
  // Pieces connected through vertices (ghosts included), numbered from 1;
  // returns their count (0 for an empty mesh).
  int numeroteComposantes(int* elements, int* noeuds, int* externes) const;
  // Elements and nodes much closer to the interface than to the middle of the
  // local part get the neighbour they face. Return 1.
  int zonesInterfaces(int* elements, int* noeuds, int* externes) const;
  int zonesInterfacesProfondeur(int* elements, int* noeuds, int* externes, int profondeur) const;
  int zoneInterfacePartenaire(int p, int* elements, int* noeuds, int* externes) const;
  int zoneInterfacePartenaireProfondeur(int p, int* elements, int* noeuds, int* externes, int profondeur) const;
  // Elements whose every vertex is shared with a common process get the
  // smallest such process (or the partner). Return 1.
  int zonesSommetsPartages(int* elements, int* noeuds, int* externes) const;
  int zoneSommetsPartagesPartenaire(int p, int* elements, int* noeuds, int* externes) const;

  // ===== Migration strategies: choices by weighted gains, layered re-split ====
  //
  // Local: no message. Destinations (one per element, one per node slot
  // 0..nbNoeuds, all -1 on entry) end -1 (stays) or p (goes); counts and sums
  // are set from 0. A key is the change of the interface cost, in QualiteN
  // units, if that entity alone changed side; CLE_ABSENTE when it is no
  // candidate. Needs the chains, the sharing lists with their counts
  // (calculeCorrespondances) and the ghosts' qualities.
  double gainElementInitial(int p, int e) const;
  double gainElement(int p, int e, const int* destinationsElements, const int* destinationsNoeuds) const;
  double gainNoeudInitial(int p, int k) const;
  double gainNoeud(int p, int k, const int* destinationsElements, const int* destinationsNoeuds) const;
  // Code 8: the lowest negative key changes side, until none is left or one
  // entity comes up twice running.
  void choixParGains(int p, int& nbElementsChoisis, int& nbNoeudsChoisis, int* destinationsElements,
                     int* destinationsNoeuds) const;
  // Code 10: own-side costs one unit per incidence, keys of 0 taken, and an
  // entity touching a third process is no candidate deeper than `profondeur`
  // from the interface. Needs construitListesNoeudsExternes.
  void choixParGainsProfondeur(int p, int& nbElementsChoisis, int& nbNoeudsChoisis, int* destinationsElements,
                               int* destinationsNoeuds, int& poidsElements, int& poidsNoeuds, int profondeur) const;
  // Codes 11 and 12: every key times the communication weight w.
  void choixParGainsPonderes(int p, double w, int& nbElementsChoisis, int& nbNoeudsChoisis, int* destinationsElements,
                             int* destinationsNoeuds, int& poidsElements, int& poidsNoeuds) const;
  // Code 12, receiving side: owners (rang or p) all back to this side, then
  // the partner's share grows layer by layer from the interface while the
  // squared load imbalance falls by more than 1e-4. Returns the assignments
  // to p.
  int redecoupeParCouches(int p, int* proprietairesElements, int* proprietairesNoeuds, double moyennePoidE,
                          double moyennePoidN, double moyenneCapacite, int poidEPartenaire, int poidNPartenaire,
                          double capacitePropre, double capacitePartenaire) const;

  // ===== Migration strategies: iteration strategies 8, 10 and 11 =============
  //
  // Receiving side of a pair with partner p, after the first exchange: the
  // owner arrays (one per element, one per node slot 0..nbNoeuds, each rang or
  // p) are rewritten one move at a time, a move taken while a x (change of
  // the squared load deviations) + b x (its key) pays. PE0, PN0: the
  // partner's loads; TE, TN: the mean loads (a target <= 0 gives no balance
  // term). Return the moves made, less 2 when they stop on an entity moved
  // back at once. Local: no message. Needs the chains, the sharing lists and
  // their counts, and the ghosts' qualities.
  // Keys of code 8: the change of the cut cost in QualiteN units plus 1e-4 x
  // the distance (in element layers) from the interface; distances use
  // INT_MAX for unreached entities, which have no key (CLE_ABSENTE).
  double gainNoeudDistance(int p, int k, const int* proprietairesElements, const int* proprietairesNoeuds,
                           const int* distancesNoeuds) const;
  double gainElementDistance(int p, int e, const int* proprietairesElements, const int* proprietairesNoeuds,
                             const int* distancesNoeuds, const int* distancesExternes) const;
  // Change of (giving - T)^2 + (receiving - T)^2 when w moves, over sqrt(2) T.
  static double variationEquilibre(long long w, long long donneur, long long receveur, double cible);
  // The same on loads relative to capacities, over 2 K; capacities <= 0 end
  // the job.
  static double variationEquilibreCapacites(long long w, long long donneur, long long receveur,
                                            double capaciteDonneur, double capaciteReceveur, double cible);
  // Code 8: refines the split it is given.
  int affineParGains(double a, double b, int p, int PE0, int PN0, int* proprietairesElements, int* proprietairesNoeuds,
                     double TE, double TN) const;
  // Code 10: keys of the regrowth, +-1000 for a node (against its nearest
  // element's side), the nearest vertices' qualities over qsomme for an
  // element.
  double gainNoeudCroissance(int p, int k, const int* proprietairesElements, const int* proprietairesNoeuds,
                             const int* distancesNoeuds, const int* distancesElements) const;
  double gainElementCroissance(int p, int e, const int* proprietairesElements, const int* proprietairesNoeuds,
                               const int* distancesNoeuds, const int* distancesExternes, long long qsomme) const;
  // Code 10: everything back to this side, the partner regrown from the seed
  // node of best QualiteN among those touching a received element. Prints
  // its set-up trace on every process.
  int recroitDepuisGraine(double a, double b, int p, int nbElementsPartenaire, int nbNoeudsPartenaire,
                          int* proprietairesElements, int* proprietairesNoeuds, double TE, double TN, int PE0,
                          int PN0) const;
  // Code 11: code 8 on the whole boundary between the sides, loads relative
  // to capacities (all > 0), strictly paying moves only.
  int affineParGainsCapacites(double a, double b, int p, int nbElementsPartenaire, int nbNoeudsPartenaire,
                              int* proprietairesElements, int* proprietairesNoeuds, double TE, double TN,
                              double capaciteMoyenne, int PE0, int PN0, double capacitePropre,
                              double capacitePartenaire) const;

  // ===== Migration strategies: factor-weighted variants ======================
  //
  // No choice or iteration code selects them. An incidence concerning process
  // q costs 1/R1[q] on this side and 1/R2[q] on the partner's (R1 this
  // process's table, R2 the partner's, one entry per process, each > 0, else
  // the job ends): the partner's factor for partner and own vertices, the
  // owner's for a vertex of a third process, which therefore counts in every
  // key. A key below 1e-10 in size is 0; CLE_ABSENTE marks no candidate. The
  // entity arrays are destinations (-1 or p) or owners (rang or p); "on p's
  // side" means equal to p. Local: no message; needs the chains, the sharing
  // lists and their counts.
  // Element: -1/R1[p] per partner vertex, +1/R1[p] per own vertex, -1/R1[o] +
  // 1/R2[o] per vertex of a third process o; no key without a partner vertex.
  double gainElementInitialFacteurs(int p, int e, const double* R1, const double* R2) const;
  // The gain of sending e (of taking it back when on p's side); no key
  // unless a partner vertex (sending) or an own vertex on the other side
  // than e marks it.
  double gainElementFacteurs(int p, int e, const int* elements, const int* noeuds, const double* R1,
                             const double* R2) const;
  // The same plus 1e-4 / V x the distance of each vertex; no key unless a
  // partner or own vertex is reached.
  double gainElementFacteursDistance(int p, int e, const int* elements, const int* noeuds, const int* distancesNoeuds,
                                     const int* distancesExternes, const double* R1, const double* R2) const;
  // Node k: over its sharing list -c/R1[p] for p's entry, -c/R1[o] + c/R2[o]
  // for another process o (c the entry's element count), plus m(k)/R1[p];
  // no key unless p shares k.
  double gainNoeudInitialFacteurs(int p, int k, const double* R1, const double* R2) const;
  // The list terms, then -1/R1[p] per local element on p's side and +1/R1[p]
  // per other; negated when k is on p's side; no key unless p shares k or an
  // element around it is on p's side.
  double gainNoeudFacteurs(int p, int k, const int* elements, const int* noeuds, const double* R1,
                           const double* R2) const;
  // The same sum plus 1e-4 x k's distance (1e-4 x distance - sum on p's
  // side); no key while k is unreached.
  double gainNoeudFacteursDistance(int p, int k, const int* elements, const int* noeuds, const int* distancesNoeuds,
                                   const double* R1, const double* R2) const;
  // Distances in element layers from the interface with p (INT_MAX: none
  // yet): own nodes shared with p and ghosts owned by p at 0, then every
  // element propagated once in order. Propagating e: its distance becomes one
  // more than its nearest vertex's when that is smaller, then each vertex
  // takes e's when smaller. Elements nE entries, nodes nbNoeuds + 1, ghosts
  // one per ghost.
  void initialiseDistances(int p, int* distancesElements, int* distancesNoeuds, int* distancesExternes) const;
  void propageDistance(int e, int* distancesElements, int* distancesNoeuds, int* distancesExternes) const;
  // Code 8's selection loop on the factor keys.
  void choixParGainsFacteurs(int p, int& nbElementsChoisis, int& nbNoeudsChoisis, int* destinationsElements,
                             int* destinationsNoeuds, const double* R1, const double* R2) const;
  // Receiving side: moves, one at a time, the better of the first entity of
  // each side in each table, scored a x (change of the larger of the loads
  // M / C1 and P / C2, in entity counts) + b x its key, while that score is
  // negative or until an entity is moved twice running. Capacities must be
  // > 0. Returns the moves made.
  int raffinementFacteurs(double a, double b, int p, int nbElementsPartenaire, int nbNoeudsPartenaire, double C1,
                          const double* R1, double C2, const double* R2, int* proprietairesElements,
                          int* proprietairesNoeuds) const;
  // redecoupeParCouches with the larger capacity-relative load as criterion,
  // grown while it strictly falls (capacities > 0). Returns the assignments
  // to p.
  int redecoupeParCouchesMax(int p, int* proprietairesElements, int* proprietairesNoeuds, int poidEPartenaire,
                             int poidNPartenaire, double capacitePropre, double capacitePartenaire) const;

  // Angular weights around the centre of the sectors (migrationParSecteurs):
  // PoidN of own node i is its angle around the centre, in thousandths of a
  // degree from 0 to 360000 (first two coordinates), and when this process's
  // angles span more than 1.5 pi, those above 180000 lose 360000; the ghosts'
  // weights come from their owners, and PoidE of each volume element is the
  // mean of its vertices' weights, truncated. Sets the ring neighbours when
  // they are unset. Collective over the node neighbours; needs the node sets
  // and the sharing lists.
  void poidsAngulaires();

  // Node classes from element weights (one per volume element), mean rule:
  // each node's mean weight m over the elements around it on every process
  // gives QualiteN = trunc(1 + a trunc(b (m - 1))); 1 for a node of no
  // element. Neighbour-collective; needs the node sets and sharing lists.
  void equilibreParPoidsElements(const double* poids, double a, double b);

  // ===== Migration strategies: target-driven choices, choice 6, the ring =====
  //
  // Local: no message. Hand-over rules (handing side) set marks (element
  // marks one per element, node marks one per node slot 0..nbNoeuds, all -1
  // on entry) to the partner p and count them; decision rules (deciding side)
  // rewrite owners (this rank or p) over the elements and nodes it holds after
  // the hand-over, the received ones last. Targets: one per element, per node
  // slot, a rank or -1. The piece count and the partner's counts are not read.

  // Strategies 4, 5, 14 and 18: nothing is handed over.
  void bandeVide(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements, int* marquesNoeuds);
  // Strategy 7: the entities whose target is p go; received ones are kept.
  void bandeParCible(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements, int* marquesNoeuds,
                     int nbMorceaux, const int* ciblesElements, const int* ciblesNoeuds);
  int reaffectationParCible(int p, int Ep, int Np, int* proprietairesElements, int* proprietairesNoeuds,
                            int nbMorceaux, const int* ciblesElements, const int* ciblesNoeuds);
  // Strategies 9 and 15: every entity with a target goes (or goes back);
  // received ones without a target are kept.
  void bandeZone(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements, int* marquesNoeuds,
                 int nbMorceaux, const int* ciblesElements, const int* ciblesNoeuds);
  int reaffectationZone(int p, int Ep, int Np, int* proprietairesElements, int* proprietairesNoeuds, int nbMorceaux,
                        const int* ciblesElements, const int* ciblesNoeuds);
  // Strategy 13: the same on elements only; nodes are left alone.
  void bandeZoneElements(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements,
                         int* marquesNoeuds, int nbMorceaux, const int* ciblesElements);
  int reaffectationZoneElements(int p, int Ep, int Np, int* proprietairesElements, int* proprietairesNoeuds,
                                int nbMorceaux, const int* ciblesElements);
  // Strategy 17: the nodes no local element uses go (drapeaux: 1 for a used
  // node, by node number); the decision rule rebuilds its flags (nbNoeuds + 1
  // ints) from the mesh as it stands.
  void bandeNoeudsOrphelins(int p, int& nbNoeudsMarques, int* marquesNoeuds, const int* drapeaux);
  int reaffectationNoeudsOrphelins(int p, int* drapeaux, int* proprietairesNoeuds);

  // Strategy 6. Per vertex: q the local elements around it, r the partner's
  // (sharing counts of an own node, sharer lists of a ghost), w its quality.
  // Interface key of e: the sum of w (4 (q - r) - 4) / (q + r), CLE_ABSENTE
  // when the partner shares none of its vertices.
  double gainElementInterface(int p, int e) const;
  // Key of toggling e under the marks or owners given (an entity goes when its
  // entry is p): CLE_ABSENTE when e has nothing on the other side.
  double gainBasculeElement(int p, int e, const int* elements, const int* noeuds) const;
  // Hand-over: the most negative toggle is taken while one is left, until
  // the same entity comes up twice running. Needs the ghosts' sharer lists
  // (construitListesNoeudsExternes), the counts and the qualities.
  void bandeGains6(int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements, int* marquesNoeuds);
  // Decision: the same with a balance term a x bias pushing both element
  // counts (and both node counts) together; Ep, Np the partner's counts
  // without what it handed over. Returns the toggles kept.
  int reaffectationGains6(double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                          int* proprietairesNoeuds);
  // Ring strategy 14, decision: the partner gets entities merged in weight
  // order (PoidE, PoidN), the lightest towards the left ring neighbour, the
  // heaviest otherwise, until both sides' loads meet. Returns the count given.
  int reaffectationAnneau(int p, int* proprietairesElements, int* proprietairesNoeuds, int poidsElementsPartenaire,
                          int poidsNoeudsPartenaire);

private:
  int bandeGains(int strategie, int p, int& nbElementsMarques, int& nbNoeudsMarques, int* marquesElements,
                 int* marquesNoeuds);
  int reaffectationGains(int strategie, double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                         int* proprietairesNoeuds);
  int reaffectationProfondeur(int strategie, double a, double b, int p, int Ep, int Np, int* proprietairesElements,
                              int* proprietairesNoeuds, int graine);
  int bandesInterface(int p, int* elements, int* noeuds, int* externes, int profondeur) const;
  // Largest weight around every own node (slots 0..nbNoeuds) over every
  // process holding it; avecLimite applies the limited rule with limit c.
  std::vector<double> poidsMaximaux(const double* poids, bool avecLimite, int c, const char* operation);
  // Counts nodes 1..nbNoeuds of class 1 and the others, prints the verbose
  // line, returns the share of the others.
  double fractionContrainte() const;

protected:
  // Working state of a pass (released at its end).
  std::vector<int> marquesNoeuds;   // own node number -> destination of a sent element using it, or -1
  std::vector<int> marquesExternes; // ghost position -> the same
  bool elementsEmballes = false;    // the marks above hold this pass's sent elements
  int elementsARetirer = -1;        // packed elements still in the mesh (retireElementsEmballes), or -1
  int nbNouveauxExternes = 0;       // ghosts met in the pass, sorted, with their chains
  std::vector<PairOO<int, int>> nouveauxExternes;
  std::vector<int> teteNouveaux, queueNouveaux, nbTnNouveaux;
  std::vector<int> tamponEnvoiMigration, tamponReceptionMigration;
  int longueurEnvoiNoeuds = 0, longueurReceptionNoeuds = 0;
  std::unique_ptr<TamponEchange<int>> avisRecus, avisEnvoyes;
  std::unique_ptr<TamponEchange<PairOO<int, int>>> numerosRecus, numerosEnvoyes;

private:
  int nbProcessusMigration(const char* operation) const;
  // Waits for one posted receive of ints and ends the job unless exactly
  // `attendu` ints arrived.
  static void attendreRecu(RequetesEchange& requete, int attendu, const char* operation);
  // Head, tail and count of the chain of vertex (numero, proc): own node or
  // ghost; ends the job for a node that is neither.
  int* teteChaine(PairOO<int, int> sommet);
  int* queueChaine(PairOO<int, int> sommet);
  int* compteChaine(PairOO<int, int> sommet);
  int positionExterne(PairOO<int, int> sommet, const char* operation) const;
  // Reads the element records into the rows after the elements, each value
  // checked.
  void litElementsRecus(int n, RequetesEchange& requete);
  // Previous links of the new entries (the callers set the tails of the
  // chains they start), then the count.
  void termineElementsRecus(int n);
  // Merges the first `garder` ghosts with the new ghosts into the ghost list.
  void fusionneNouveauxExternes(int garder);
  // Drops the per-ghost and per-node derived arrays a pass makes stale.
  void libereDeriveesMigration();
  // Own-node arrays grown to `capacite` nodes.
  void agranditNoeuds(int capacite);
  // Connectivity entries of a chain from `tete` take `paire`.
  void renommeChaine(int tete, PairOO<int, int> paire);
};

// True when the name has no "." or when the character after its last "." is
// not an upper-case letter: such a domain file holds plain node numbers.
bool lireCommeNumeros(const std::string& nom);

} // namespace KvPartitionnement
