#pragma once

// The regular grid of square (2-D) or cubic (3-D) automaton cells laid over
// the finite-element mesh. The grid is global: every process builds the same
// grid over the bounding box of the whole mesh, so a cell number means the
// same cell everywhere; each process stores only the cells it needs (the
// storage lives in GestionCellulesProfile).
//
// Numbering: with n_i cells along axis i, cell (c_0, .., c_{d-1}) has the
// 32-bit number c_0 s_0 + .. + c_{d-1} s_{d-1}, s_0 = 1, s_{i+1} = n_i s_i
// (x fastest, then y, then z); its centre is o_i + (c_i + 0.5) h.
//
// Boxes are 2d doubles: the lower corner, then the upper corner. An inverted
// box (lower corner at an upper bound, upper corner at a lower bound) is the
// empty start of a union.

#include "automate/CelluleTampon.h"
#include "automate/GermesCellule.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Champ_Par;
class Domaine;
class DonneesCellulaire;
class Simplex;
namespace CA {
class Structure;
}
namespace KvPartitionnement {
class MaillageT;
}

// One stored cell: the element field and the cell's data (not owned, except
// for received cells, see below).
//   >= 0  a cell; the local element that held its centre when it was made
//   -1    an entry never filled (every new column is filled with it)
//   -2    a cell received from another process; the grid releases its data
//         when its column is dropped
//   -21   an emptied entry
// Any other negative value reads like -1: no cell.
struct EntreeCellule {
  std::int32_t element = 0;
  DonneesCellulaire* donnees = nullptr;
};

namespace CodeEntree {
constexpr std::int32_t jamaisRemplie = -1;
constexpr std::int32_t recue = -2;
constexpr std::int32_t videe = -21;
} // namespace CodeEntree

class GestionCellules {
public:
  GestionCellules(bool creationAuto, bool allocationAuto);
  GestionCellules(const GestionCellules&) = delete;
  GestionCellules& operator=(const GestionCellules&) = delete;
  virtual ~GestionCellules();

  // --- Snapshots -------------------------------------------------------------
  // Called on a snapshot object: takes the columns of `source` and a copy of
  // every cell data.
  virtual void Copy(const GestionCellules& source);
  // Called on the grid in use: writes the snapshot back into the present
  // columns, which must be those of the snapshot.
  virtual void restaure(const GestionCellules& instantane);
  // Called on a snapshot: releases the cell data it holds.
  virtual void CopyClean();

  // --- Geometry ------------------------------------------------------------
  // The 3^d entries around k: offset (a, b[, c]) in {-1, 0, 1} at position
  // (a + 1) + 3 (b + 1) [+ 9 (c + 1)]; the cell itself at 4 (2-D) or 13
  // (3-D).
  virtual void setVoisins(std::uint32_t k, EntreeCellule** voisins);
  virtual void centreCellule(std::uint32_t k, double* x) const;
  virtual std::uint32_t numeroGlobal(std::uint32_t k) const { return k; }
  virtual std::uint32_t numeroLocal(std::uint32_t k) const { return k; }
  // The cell holding the point; a point outside `boite` gives a meaningless
  // number (test estDansBoite first).
  virtual std::uint32_t numeroCellule(const double* x) const;
  // Bounds included.
  virtual bool estDansBoite(const double* x, const double* boite) const;
  virtual bool estCelluleValide(std::uint32_t k) const;
  virtual bool estDansDomaine(const double* x) const;
  virtual void initialiseBoiteActive() = 0;

  // --- Storage -----------------------------------------------------------------
  virtual std::int32_t donneElement(std::uint32_t k) const = 0;
  virtual DonneesCellulaire* donneDonnees(std::uint32_t k) const = 0;
  virtual std::size_t nbCellulesStockees() const = 0;
  // Copies the entry into k's entry; k must be stored (placeCelluleVerifiee
  // makes room first).
  virtual void placeCellule(std::uint32_t k, const EntreeCellule& e) = 0;
  virtual bool testeCellule(std::uint32_t k) const = 0;
  // k's entry when stored with element >= 0, else fin().
  virtual EntreeCellule* trouveCellule(std::uint32_t k) = 0;
  // k's entry when stored with element >= 0 or received (-2), else fin().
  virtual EntreeCellule* trouveCelluleOuRecue(std::uint32_t k) = 0;
  // k's entry when stored, whatever it holds, else fin().
  virtual EntreeCellule* trouveEntree(std::uint32_t k) = 0;
  // k's entry, no check.
  virtual EntreeCellule* entree(std::uint32_t k) = 0;
  virtual void videCellule(std::uint32_t k) = 0;
  // Iteration over every stored entry, negative elements included (the
  // caller skips them): premiere(), then suivante() until courante() is fin().
  virtual EntreeCellule* courante() const = 0;
  virtual EntreeCellule* premiere() = 0;
  virtual EntreeCellule* fin() const = 0;
  virtual EntreeCellule* suivante() = 0;
  virtual std::uint32_t numeroCourante() const = 0;
  // Puts the iterator on k when k is stored with element >= 0, else on fin().
  virtual void positionne(std::uint32_t k) = 0;
  virtual void videCourante() = 0;
  virtual void ajouteElements(const std::vector<int>& elements) = 0;
  // `boiteElement` may be null: the element's box is then computed.
  virtual void ajouteElement(int element, const double* boiteElement) = 0;
  // Builds (first call) or rebuilds the storage for the elements whose value
  // in the P0 field is not 0; returns the number of columns.
  virtual int alloueProfil(const Champ_Par* actifs, bool aLaFrontiere) = 0;
  virtual int affiche() { return 0; }

  // Copies the entry into k's entry; when k is not stored, room is made for
  // the entry's element, and an entry that still finds none stops the run.
  void placeCelluleVerifiee(std::uint32_t k, const EntreeCellule& e);

  // --- Grid ------------------------------------------------------------------
  void setMaillage(KvPartitionnement::MaillageT* m) { maillage = m; }
  KvPartitionnement::MaillageT* donneMaillage() const { return maillage; }
  // Builds the grid over `boiteDonnee` (2d doubles) or, when null, over the
  // bounding box of the whole mesh; collective then. The mesh must be set.
  void initialise(double h, double f, const double* boiteDonnee = nullptr);
  void ajusteBoiteLocale();
  const double* donneBoite() const { return boite.data(); }
  const std::uint32_t* donneDeplacements() const { return deplacements.data(); }
  const std::uint32_t* donneNbCellules() const { return nbCellules.data(); }
  const double* donneBoiteElementsActifs() const { return boiteElementsActifs.data(); }
  const double* donneBoiteLocale() const { return boiteLocale.data(); }
  const double* donneBoiteActive() const { return boiteActive.data(); }
  const int* donneNbCellulesActives() const { return nbCellulesActives.data(); }
  const int* donneNbCellulesLocales() const { return nbCellulesLocales.data(); }
  int donneDimension() const { return dimension; }
  double donnePasCellule() const { return pasCellule; }
  // The grid cells whose centres may lie in a box of the mesh (d minima,
  // then d maxima), the indices clipped to the grid: `total` cells, cell m
  // (0 <= m < total) given by celluleDeBoite with its centre.
  struct BoiteCellules {
    long long debut[3] = {0, 0, 0};
    long long nb[3] = {0, 0, 0};
    long long total = 0;
  };
  BoiteCellules boiteCellules(const double* lo, const double* hi) const;
  std::uint32_t celluleDeBoite(const BoiteCellules& b, long long m, double* centre) const;
  double donneCoeffTaille() const { return coeffTaille; }
  // `enregistrement` holds a flag then a box B: true when the flag, read as
  // an integer, is not 0, or when a corner of `q` lies in B. Only the two
  // corners are tested, not the overlap.
  bool boiteConcernee(const double* enregistrement, const double* q) const;
  // Prints, 100 times on every process, that a key was replaced.
  static void signaleMotCleRemplace(const std::string& ancien, const std::string& nouveau);

  // --- The model's list of cell records to write out ----------------------------
  ListeCellulesTampon& listeSortie() { return sortie; }
  const ListeCellulesTampon& listeSortie() const { return sortie; }
  std::size_t tailleListeSortie() const { return sortie.size(); }
  // Never with an unlimited list or no capacity; else at 80 % of it.
  bool remplissageCritique() const;
  // Releases every record's data and empties the list.
  void videCellulesStockees() { videCellulesTampon(sortie); }

  // --- Nucleation sites ----------------------------------------------------------
  // Checks, prints (master, on `journal`) and sorts the site list of every
  // structure into the tables below; the grains of the predetermined zones
  // go into `tableGrains`. The lists are kept by pointer (they must outlive
  // the grid): plane and mesh-surface zones are normalised in place. A record
  // code is the first value of the record, truncated:
  //   0 volume zone, 7 mesh-surface zone, 5 plane zone   4d + 2 values
  //   1, 4 fixed envelope                                  3d - 1
  //   3 fixed spherulite                                    d + 2
  //   6 predetermined zone                                 4d - 1
  // Any other code, a list cut short or an unknown germ type of a
  // predetermined zone ends the run.
  void lireSitesGermination(std::vector<std::vector<double>>& sites, TableGrains& tableGrains, std::ostream& journal,
                            bool avecEnthalpie, bool avecEtendue);
  // Whether the point of barycentric coordinates `lambda` in element e of
  // `maillage` (`simplexe` filled with e, its inverse Jacobian computed)
  // belongs to e. Inside, or on a face of the mesh boundary, it does;
  // outside it does not.
  // On a face e shares with another element (|lambda_j| <= 1e-12, here or on
  // another process) it belongs to the one element that the point moved by
  // (-eps, -eps^2, -eps^3) enters: the first gradient component of lambda_j
  // that is not 0 is negative. So a point on faces, edges or vertices
  // between elements belongs to exactly one of them, whatever the partition;
  // and never to an element whose box starts at the point (boiteCellules
  // leaves such a centre out of the element's box).
  static bool centreDansElement(const KvPartitionnement::MaillageT* maillage, int e, const Simplex& simplexe,
                                const double* lambda)
  {
    return faceQuittee(maillage, e, simplexe, lambda) < 0;
  }
  // -1 when the point belongs to e (centreDansElement), else a face j the
  // moved point lies beyond: lambda_j < 0 or a shared face it leaves by.
  static int faceQuittee(const KvPartitionnement::MaillageT* maillage, int e, const Simplex& simplexe,
                         const double* lambda);
  // The element of this process the cell centred at x belongs to, sought
  // from element e of `maillage` (one that holds x, a point locator's
  // answer say) across the faces the moved point lies beyond; -1 when that
  // element is on another process. `simplexe` and `lambda` are work space.
  static int elementDuCentre(KvPartitionnement::MaillageT* maillage, int e, Simplex& simplexe, const double* x,
                             double* lambda);
  // Creates the cells of every element e of `elements` with actifs(e) != 0
  // and crees(e) == 0: each free cell that belongs to e (centreDansElement)
  // gets the shared liquid (liquides(e) != 0) or recreated grain; then
  // crees(e) = 1. In the on-demand mode the storage is extended first;
  // otherwise the storage must already hold these cells.
  void activeNouveauxElements(const std::vector<int>& elements, Champ_Par* crees, const Champ_Par* liquides,
                              const Champ_Par* actifs);

  // Seeds the nuclei of every structure whose zone state at element i is 2
  // in the element's new cells `nouvelles` (`simplexe` filled with element
  // i): the fixed sites whose cell is among them, then the zones, each new
  // cell claimed by the first zone record of its structure that holds it.
  // Predetermined cells take their grain's nucleus at once when they have a
  // cell, else a waiting nucleus of threshold 0; other nuclei wait in
  // `germesEnAttente`, pairs of one structure in increasing threshold.
  // A zone record draws n = floor(E + u) nuclei in its claimed cells, E the
  // expected count (the claimed cells when the density is -1), from its own
  // sequence seeded by graineGermination, the structure, the record and the
  // first cell it claims: the nuclei of a cell do not depend on the order of
  // the elements nor on the process count.
  void germeCellulesNouvelles(int i, Simplex& simplexe, const std::vector<std::uint32_t>& nouvelles,
                              const std::vector<CA::Structure*>& structures, TableGrains& tableGrains,
                              GermesEnAttente& germesEnAttente);
  // Queues a nucleus of threshold `seuil` in cell c for element i: before the
  // first pair of the same structure with a greater threshold, else last.
  static void metEnAttente(GermesEnAttente& germesEnAttente, std::uint32_t c, int i, double seuil,
                           DonneesCellulaire* germe);

  // --- Cells of the elements the structures leave or enter ----------------------
  // For every local element with domaine(e) != 0, from the zone states of the
  // structures (-1 leaving, > 0 held, 2 entering):
  // - leaving: the element's stored cells centred in it are saved (cell,
  //   grain number, angles; 181 for data without orientation) in its element
  //   cell file, "CalcFolder/<na>_<nb>[_<nc>].bin" (n = floor(centroid / 1e-6),
  //   12- or 20-byte native records; a file that cannot be written ends the
  //   run, its cells being lost otherwise), then lose the leaving structures: a
  //   cell that a buffering output region writes keeps them and a copy of the
  //   leaving data goes to the output list; liberation(e) = 0 when no
  //   structure holds the element any more; waiting nuclei of the leaving
  //   structures are destroyed;
  // - entering, creationAuto off: the empty cells centred in the element are
  //   restored from its file (read once, the first record of a cell wins,
  //   the file deleted afterwards); without a file they are created, liquid
  //   (liquides(e) != 0) or recreated grain;
  // - entering, creationAuto on, a site of the structure concerning the
  //   element: its empty cells centred in it and its own cells are its new
  //   cells, seeded by germeCellulesNouvelles.
  // An element that should get cells but has none is flagged -1 in every
  // structure's cell field, with a warning. Each process handles its own
  // elements and files; the release and cell fields' ghosts are updated at
  // the end, so every process calls it.
  void transfereCellules(const std::vector<CA::Structure*>& structures, TableGrains& tableGrains,
                         GermesEnAttente& germesEnAttente, const std::vector<Domaine*>& domaines,
                         Champ_Par* liberation, const Champ_Par* liquides, const Champ_Par* domaine);
  // The same with a level set (P1, > 0 on the air side): a restored cell is
  // air where the level set is positive, liquid where the record is air
  // (grain -10), else its grain; air is saved with 181 for its angles.
  void transfereCellulesLS(const std::vector<CA::Structure*>& structures, TableGrains& tableGrains,
                           GermesEnAttente& germesEnAttente, const std::vector<Domaine*>& domaines,
                           Champ_Par* liberation, const Champ_Par* liquides, const Champ_Par* domaine,
                           const Champ_Par* levelSet);
  // The element cell file of the element of centroid x (d coordinates);
  // stops the run when a coordinate gives no 32-bit name.
  std::string nomFichierCellules(const double* x) const;

  // A cell that a fully solid element gave back (transfere, leaving): the
  // grid no longer holds it, but its grain still counts it and its element
  // stays out of the automaton. Kept for the restart pieces, which carry
  // every such cell of the run (the cell outputs write each one once only).
  // An element that a structure enters again fills its cells once more
  // (from its file, or new ones): such a cell is given back no longer, and
  // an entry with `rendue` false says so. The list only grows, in the order
  // of the events; a cell's last entry tells its state.
  struct CelluleRendue {
    std::uint32_t cellule = 0;
    std::int32_t grain = -1;
    std::int32_t structure = -1;
    float angles[3] = {0.0f, 0.0f, 0.0f};
    bool rendue = true;
    // The local element that gave the cell back (-1: not known), kept
    // through repartitionings and remeshings: the cell's events go with it.
    std::int32_t element = -1;
  };
  std::vector<CelluleRendue> cellulesRendues;
  // Adds a given-back cell (the last entry of its cell).
  void ajouteCelluleRendue(const CelluleRendue& rendue);
  // Cell c is in the grid again, filled by its element: when it stands
  // given back, an entry says it no longer does.
  void reprendCelluleRendue(std::uint32_t c);
  // Whether entry i of cellulesRendues is the last of its cell and gives it
  // back: the cells a restart must count, each once.
  bool estRendueEnCours(std::size_t i) const;
  // Keeps the first n entries (a repeated increment drops what came since
  // its snapshot).
  void tronqueCellulesRendues(std::size_t n);
  // Keeps the entries i whose garde[i] is set, in their order (the others'
  // cells went to another process).
  void gardeCellulesRendues(const std::vector<char>& garde);
  // The element that gave cell c back when c stands given back, else -1.
  int elementRendu(std::uint32_t c) const;

  // The nuclei germeCellulesNouvelles put in wait (cell, structure,
  // threshold), in order: an element entered again (after it left) arms
  // its sites once more, also those whose germ had fired before. The model
  // takes them after each transfer.
  struct GermeArme {
    std::uint32_t cellule = 0;
    std::int32_t structure = -1;
    double seuil = 0.0;
  };
  std::vector<GermeArme> germesArmes;

  // The run's seed of the zone draws: the same on every process (the model
  // takes the master's and broadcasts it).
  std::uint32_t graineGermination = 0;

  // Per structure: start positions of the zone records (codes 0, 5, 6, 7);
  // the cell numbers of the fixed sites inside the grid box and their record
  // positions; one value per zone record, left at 0 (empty: no zone): each
  // element draws its count on its own, nothing is carried.
  std::vector<std::vector<int>> zonesSites;
  std::vector<std::vector<std::uint32_t>> cellulesFixes;
  std::vector<std::vector<int>> sitesFixes;
  std::vector<std::vector<double>> compteursZones;
  // Per structure: cell number -> the first index of cellulesFixes naming it.
  std::vector<std::map<std::uint32_t, std::size_t>> premiersSitesFixes;
  // (structure, record position) of a predetermined zone -> its grain number.
  std::map<std::pair<int, int>, int> grainsPredetermines;
  bool zoneSurfaciqueMaillage = false;
  std::vector<std::vector<double>>* sitesGermination = nullptr; // not owned

  bool enthalpie = false;
  bool facteurElongation = false;
  bool creationAuto;
  bool allocationAuto;
  std::uint32_t tailleBuffer = 0;
  bool bufferIllimite = false;

protected:
  void snapBoite(double* b) const;
  // Both transfers; levelSet null for the plain one.
  void transfere(const std::vector<CA::Structure*>& structures, TableGrains& tableGrains,
                 GermesEnAttente& germesEnAttente, const std::vector<Domaine*>& domaines, Champ_Par* liberation,
                 const Champ_Par* liquides, const Champ_Par* domaine, const Champ_Par* levelSet);
  // Drops the stored cells (initialise starts from an empty storage).
  virtual void videStockage() {}

  int dimension = 0;
  int nbSommets = 0;
  double pasCellule = 0.0;
  double coeffTaille = 1.0;
  ListeCellulesTampon sortie;
  std::vector<std::uint32_t> nbCellules;      // d
  std::vector<std::uint32_t> deplacements;    // d + 1
  std::vector<double> boite;                  // 2d
  std::vector<int> nbCellulesLocales;         // d
  std::vector<int> deplacementsLocaux;        // d + 1
  std::vector<double> boiteLocale;            // 2d
  std::vector<int> nbCellulesActives;         // d
  std::vector<int> deplacementsActifs;        // d + 1
  std::vector<double> boiteActive;            // 2d
  std::vector<double> boiteElementsActifs;    // 2d
  KvPartitionnement::MaillageT* maillage = nullptr; // not owned
  // Cell number -> index of its last entry in cellulesRendues.
  std::unordered_map<std::uint32_t, std::size_t> derniereRendue;
};
