#pragma once

// The cellular-automaton model: a regular grid of square (2-D) or cubic
// (3-D) cells laid over the distributed mesh, in which grains nucleate at
// nucleation sites, grow their envelopes by the growth laws of the
// structures and capture neighbouring cells, coupled to the finite-element
// run through two ordered field lists.
//
// Parameter fields ("Data.ChampParametre") and solution fields
// ("Data.ChampSolution") have roles fixed by their position:
//   parameters  0 macro step, 1 time at its end, 2 automaton zone (P0),
//               4 and 5 temperature at the end and at the start (P1),
//               6, 7, 9, 10, 11 inputs of the enthalpy conversion (9 is P1),
//               12 level set
//   solutions   0 element load weights, 1 field updated from the cells,
//               2 element state (0 no cells, 1 allocated, 2 nucleated or
//               captured), 3 working temperature of the enthalpy modes,
//               4 and 5 outputs of the enthalpy conversion
//
// The grid manager, the cell data, the output pieces and the growth laws
// belong to the cell classes of this folder; the model owns them as the
// members below say. Every operation marked collective must be entered by
// every process in the same order.
//
// The process keeps one working instance: the reference grains and the
// count of grain numbers given so far are process-wide, so a data file with
// a second ModeleCellules block is refused.

#include "automate/GermesCellule.h"
#include "modeles/ModeleDeChamps.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class Champ_Par;
class DCGrain;
class DCGrainReference;
class DonneesCellulaire;
class Domaine;
class GestionCellulesProfile;
class VoisinageCellulaire;
namespace CA {
class Structure;
}
namespace KvPartitionnement {
class MaillageT;
}

// The cell quantities the cell files can carry, in the order of the flags
// of "Data.Sortie.ChampsAEcrire".
enum class QuantiteCellule : int {
  Etat = 0,
  Typeaa,
  Element,
  Numero,
  Processeur,
  Grain,
  Vitesse,
  Orientation,
  FractionEnveloppe,
  Structure,
  Data,
  ijk
};
constexpr int nbQuantitesCellule = 12;

class ModeleCellules : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleCellules";

  // ==== Construction, linking, activation, end of run, traces
  //      (ModeleCellules.cpp) =================================================

  // Prototype: registers "ModeleCellules"; no MPI, no parallel context.
  explicit ModeleCellules(Exemplaire e);
  // Reads the whole block (keys, material and structures, nucleation files,
  // output pieces, restart entries); every fault of the block ends the run
  // with status 1. Makes no collective call.
  explicit ModeleCellules(ManagerDeFichier* bloc);
  // An empty instance, never linked nor run (Clone).
  ModeleCellules();
  // Releases the cells, the grains, the waiting germs (counted and summed on
  // the master: collective) and the owned objects, then the master appends
  // the closing lines of "log-cellules.txt".
  ~ModeleCellules() override;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  // Resolves the positional and the structures' fields by name; a missing
  // name, a non-nodal conversion field or too few positional fields for the
  // features asked ends the run. No collective call.
  void Activation() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleCellules(b); }
  Modele* Clone() const override { return new ModeleCellules(); }

  // The step's entry (ModeleCellulesPas.cpp): see incremente.
  void Resoudre() override;
  // ApresRemaillage: declared with the remeshing transfer (ModeleCellulesTransferts.cpp)
  // ApresRepartitionnement: declared with the migration (ModeleCellulesTransferts.cpp)
  // ApresRemaillageDGm: declared with the remeshing transfer (ModeleCellulesTransferts.cpp)

  // Time-stamp trace of a step (collective: each stamp pair is around a
  // barrier of the run's communicator). Mark codes are positive; a stamp
  // after a barrier is stored with the negated code.
  void initialiseChronometre(int code);
  void pointeApresBarriere(int code);
  double pointeAutourBarriere(int code);
  // Closes the trace with pointeAutourBarriere(code), then sums it into
  // bilan[0] (work before the barriers), bilan[1] (waiting in them) and
  // bilan[2] (stretches ending after a barrier).
  void bilanChronometre(int code, double* bilan);

  // The values of a nucleation file: blank-separated words, a word starting
  // with "#" comments out the rest of its line, each other word read as a
  // real (its leading numeric part, 0 when none). False when the file
  // cannot be opened.
  static bool lisFichierGermes(const std::string& nomFichier, std::vector<double>& valeurs);
  // The file-name part of an output path: after its last "/", else after
  // its last "\", else the whole path.
  static std::string nomDepuisChemin(const std::string& chemin);
  // The local date and time in the 24-character layout of the log
  // ("Sun Dec 20 11:20:53 2026").
  static std::string dateCourante();

  // ==== Border elements, stored cells, new grains (ModeleCellulesBordure.cpp)

  // Fills the P0 field with 1 on the local elements that share a vertex
  // with another process's part, 0 elsewhere. Collective.
  void IdentifieElementsBordure(Champ_Par* champBordure);
  // Completes the entries added to the grid's list of cells to write since
  // the last call: boundary flags (when asked), detaching from the grid,
  // removal of the entries no output piece writes. Local.
  void traiteNouvellesCellulesStockees();
  // Numbers the n grains this process created in this micro step
  // consecutively after those of the lower ranks, and enters them in
  // grainsConnus. Collective (one all-gather), also with n = 0.
  void numeroteNouveauxGrains(int n, const std::vector<DonneesCellulaire*>& nouveauxGrains);

  // ==== Work fields and field links (ModeleCellulesChamps.cpp) =============

  // The six work fields and the structures' zone fields, registered as
  // variable fields of the model. Collective (border elements).
  void creeChampsAuxiliaires();
  // The same fields found again by name after a mesh change; the
  // structures rebuild their nodal fields. A name not found gives null.
  void retrouveChampsAuxiliaires();
  // zoneComplete and zoneLiquide from the automaton zone and the
  // structures' zone fields; zeroes nbCaptures and nbSites. Local.
  void calculeZones();
  // Re-links every field reached by name and reads the output period.
  void actualiseChamps();

  // ==== Ghost cells (ModeleCellulesHalo.cpp) ================================

  // A new capture neighbourhood of dimension d for this model's structures.
  std::unique_ptr<VoisinageCellulaire> creeVoisinageCellulaire(int d);
  // Every process's local grid box (2d reals each, in rank order) and, per
  // process, whether it overlaps this process's box. Collective.
  void echangeBoites(std::vector<double>& boites, std::vector<char>& chevauchements);
  // Collective.
  void construitListesHalo(VoisinageCellulaire& voisinage);
  void completeListesHalo(VoisinageCellulaire& voisinage);
  void echangeCellulesFantomes();
  // Only records still at -2 are released (to -3, no data); both lists of
  // every process end empty.
  void libereCellulesFantomes();
  // Helpers of the list builders and of the refresh.
  // The requests of the border cells, per process, into candidatsEnvoi
  // (collective: the boxes).
  void collecteCandidatsHalo(VoisinageCellulaire& voisinage);
  // Requests, answers and the new list entries; with `completer` a cell
  // already sent to a process is not granted again. Collective.
  void etablitListesHalo(bool completer);

  // ==== From cells to the mesh fields, enthalpy conversion
  //      (ModeleCellulesProjection.cpp) =======================================

  // Null: the model's mesh. Collective.
  void calculePoidsNoeuds(KvPartitionnement::MaillageT* maillage);
  void ajouteIncrementsDGm();
  void interpoleStructuresAuxNoeuds();
  // The end of a step's projection (not the dGm one): the structures'
  // fields from the cells, at the nodes when solution field 1 is P1, per
  // element when it is P0. Collective.
  void projetteCellules(bool couplageIteratif);
  void moyenneStructuresParElement();
  // Null work arrays are replaced by arrays of its own. Collective.
  void convertitAuxCellules(Champ_Par* champFin, Champ_Par* champDebut, Champ_Par* champAuxiliaire, double t,
                            double dtMicro, double dt, Champ_Par* champMaillage, void* inutilise,
                            Champ_Par* champScalaire, Champ_Par* champSolution4, double* travail1,
                            double* travail2, double* travail3, double* travail4, void* nonLu1, void* nonLu2,
                            unsigned char* octetsElements, unsigned char* drapeauxStructures);
  // The work arrays of convertitAuxCellules: travail1..4 one real per own
  // node (node i at i - 1), octetsElements one byte per local element,
  // drapeauxStructures one byte per local element and structure. The
  // conversion law at a cell is the README's.
  // Checks, the same on every process, that every structure's solution
  // field i is linked with the support supports[i] ('N' nodal, 'E' per
  // element, '-' unused), that it has an element zone field, and that
  // solution field 0 is an element field; else every process stops.
  void verifieChampsStructures(const char* supports, const char* operation) const;

  // ==== Potts coarsening (ModeleCellulesPotts.cpp) ==========================

  // The coarsening of one micro step ending at elapsed time tau, of length
  // dtMicro: the grain cells at or below the liquidus of structure 0 get the
  // weight Dzero exp(-qPotts / (k_B T)) / h^2, ceil(macro step x total
  // weight) of them are drawn and may flip to a neighbour's grain; the
  // statistics line goes to `statistiques` (the master's open
  // "sorties/Fichier_Global.txt"; null elsewhere). Local to the process.
  void grossissementPotts(VoisinageCellulaire& voisinage, double tau, double dtMicro, std::ostream* statistiques);
  // The draws of one micro step, ceil(dtMacro x total weight), 0 without
  // weight; -1 when more than plafondTiragesPotts, which no run could make
  // (a weight or a step far too large).
  static constexpr double plafondTiragesPotts = 1e12;
  static long long nombreTiragesPotts(double dtMacro, double somme);
  // The next draw (0 to 32767) of this process's Potts stream, seeded at the
  // first draw from the grid's run seed and the rank.
  int tiragePotts();
  // Adds `increment` to the cell count of the known grain of `donnees`.
  void ajouteCelluleGrain(const DonneesCellulaire* donnees, int increment);
  std::uint32_t etatPotts = 0;
  bool etatPottsInitialise = false;

  // ==== Step, micro steps, iterative coupling (ModeleCellulesPas.cpp,
  //      ModeleCellulesMicroPas.cpp) ==========================================

  // Resoudre (declared above with the virtual operations) reads the action
  // code of the parameter field named by "Data.Action" (1 without it): 0
  // ends an incrementation of the iterative coupling, 1 runs one increment
  // step, 2 one increment of the iterative coupling, 3 the restart from cell
  // files; any other code ends the run. Collective.

  // One increment step over the macro step of parameter 0: the grid set up
  // (initialisation) or restored from the snapshot (iterative coupling
  // without initialisation), micro steps until the macro step is covered,
  // then the cell output, the projection onto the solution fields, the logs
  // and the statistics. Collective.
  void incremente(bool initialisation, bool couplageIteratif);
  // Whether "BoiteGlobal" gives both corners of the grid of a d-dimensional
  // mesh (2 d indices); 4 or 6 indices of the other dimension end the run.
  // Collective.
  bool boiteGlobaleDonnee(int d) const;
  // Snapshot of the grid, the waiting germs, the grain cell counts, the
  // grain-number count and the element states at the start of an
  // incrementation; the restoration gives them back (the snapshot is kept
  // for the next one).
  void sauveEtatIncrement();
  void restaureEtatIncrement();
  // Drops the snapshot and writes the incrementation's cell output (number
  // n), grain-volume file and line of "log-cellules.txt".
  void termineIncrementation(int n);

  // The step's work data and its micro steps: runs them while the macro
  // step dt is not covered, from the first micro step pasDeTempsMicro; t is
  // the time at the end of the macro step. Returns the number of micro steps
  // and leaves in tau the time covered. Collective.
  struct TravailPas;
  int executeMicroPas(TravailPas& travail, double dt, double t, double& tau);
  // The conversion at the nodes of the ConversionMicroPas mode, at the time
  // tau of the macro step dt (after the projection of the micro step).
  void convertitAuxNoeuds(double dt, double tau);
  // The cells attached to a local element at the start of the micro steps
  // of the last step, and its number of micro steps (its statistics).
  unsigned long nbCellulesDebutMicroPas = 0;
  int nbMicroPasDernierPas = 0;
  // Known at the snapshot: the grain numbers with their cell counts, and
  // the grain-number count.
  std::map<int, int> comptesGrainsSauvegarde;
  int prochainNumeroGrainSauvegarde = 0;
  // The element states (solution 2) at the snapshot: a repeated increment
  // creates again the cells that the restoration took back.
  std::vector<double> etatsElementsSauvegarde;
  // The halo lists at the snapshot (the restored grid holds their ghosts)
  // and whether they were still to be rebuilt.
  std::vector<std::vector<std::uint32_t>> cellulesRecuesSauvegarde, cellulesEnvoyeesSauvegarde;
  bool listesHaloARefaireSauvegarde = false;
  // The Potts statistics lines of a step's micro steps, gathered on the
  // master (null elsewhere, and where no folder "sorties" is), then appended
  // to the end of "sorties/Fichier_Global.txt" in one write at the step's
  // end (the earlier lines are never rewritten; no line without Potts).
  std::shared_ptr<std::ostringstream> fichierGlobal;
  // Set once the master has said that the Potts statistics have no folder.
  bool statistiquesSansDossierDites = false;

  // ==== Cell output files (ModeleCellulesSorties.cpp) =======================

  // VTK XML pieces of the cells (one per process, and per output piece in
  // layout 2) and, on the root of a run of several processes, the parallel
  // index that lists them. n is the output number, d the grid's dimension;
  // complete is false for an intermediate write forced by a full list of
  // cells to write (layout 2 then writes "_buffer" pieces of the listed
  // cells only, and no index). A file that cannot be written gives one
  // "Attention :" line on its process, then ends the run ("Erreur :", the
  // file and the system's reason; ErreurFatale stops every process). Local
  // to each process: no collective call.

  // The layout of methodeSortie: 0 cell centres, 1 shared corners, 2 one
  // file per output piece with the cell quantities, 3 separate corners; any
  // other value writes nothing.
  void ecritCellules(int n, bool complete);
  void ecritPieceCellules(const std::string& nom, int n, bool seulesVivantes,
                          const std::function<void(std::ostream&)>& corps);
  void ecritCentresCellules(int n, int d, double* x);
  void ecritCellulesNoeudsPartages(int n, int d, bool complete);
  void ecritCellulesParDomaine(int n, int d, bool complete);
  void ecritCellulesSeparees(int n, int d, bool complete);
  // The "CellData" element of the layout-2 piece being written (its
  // nbCellules cells are those of cellulesEcrites) and the closing lines.
  void ecritDonneesCellules(std::ostream& os, Domaine* piece, unsigned nbCellules, bool complete, bool binaire);
  // The index of piece k (0 for layouts 0, 1 and 3): the pieces of every
  // process, with exactly the arrays and the point type they carry.
  void ecritIndexParallele(int n, int k);
  // cheminSortie + "-" r "_" n ".vtu" (layouts 0, 1, 3); cheminSortie +
  // "-" r "_" k "_" n [+ "_buffer"] ".vtu" (layout 2); cheminSortie + "_" k
  // "_" n ".pvtu" (the index).
  std::string nomPieceCellules(int r, int n) const;
  std::string nomPieceDomaine(int r, int k, int n, bool intermediaire) const;
  std::string nomIndexCellules(int k, int n) const;

  // A cell of the file being written, in file order: the live cells of the
  // grid walk (with the two storage indices of their record), then the
  // records of the list of cells to write (stockee).
  struct CelluleEcrite {
    std::uint32_t numero = 0;
    std::int32_t element = 0;
    DonneesCellulaire* donnees = nullptr; // not owned
    bool stockee = false;
    std::uint32_t colonne = 0, position = 0;
  };
  std::vector<CelluleEcrite> cellulesEcrites;

  // ==== Log and grain-volume files (ModeleCellulesJournaux.cpp) =============

  // The run log "log-cellules.txt" (working directory, master only), the
  // germination log of this process (cheminGermination + "-" rank ".txt")
  // and its grain-volume files (cheminGermination + "-volume-" rank "-" n
  // ".txt"). The logs are appended to, each line flushed as written; a
  // grain-volume file replaces the previous one of its name only once
  // complete. A file that cannot be opened or written gives one
  // "Attention :" line on its process, then ends the run ("Erreur :", the
  // file and the system's reason).

  // Start of a step: the master opens "log-cellules.txt" and, when
  // logGermination, every process its germination log; both are created
  // with their headers at the first step (nbResolutions 0) and appended to
  // afterwards. The header records couplageIteratif.
  void ouvreJournaux(bool couplageIteratif);
  // "log-cellules.txt" while the master has it open (the nucleation sites
  // are described into it); elsewhere a stream that keeps nothing.
  std::ostream& journalCellules();
  // Master, when logGeneral: "********" and the statistics column header.
  void ecritEnteteStatistiques();
  // A line of the germination log (when open) for a new grain: its number,
  // structure and envelope centre from `germe`, the site's threshold
  // undercooling, numeroIncrement and the nucleation time.
  void ecritLigneGermination(const DonneesCellulaire& germe, double surfusion, double temps);
  void fermeJournalGermination();
  // Start of a step: when logVolume, the step is not an iterative-coupling
  // one and numeroSortie is a multiple of frequenceSortie (never for 0),
  // the grain-volume file numeroSortie with its header. The end of the step
  // (fermeFichierVolume) adds the grains that hold cells and puts it in
  // place.
  void ouvreFichierVolume(bool couplageIteratif);
  void fermeFichierVolume();
  // End of an incrementation: the grain-volume file n with every known grain.
  void ecritFichierVolume(int n);

  // What one step measured on this process.
  struct StatistiquesPas {
    double dt = 0.0;                // the macro step
    int nbMicroPas = 0;
    double tempsTravail = 0.0;      // work time of the time-stamp trace
    double tempsTotal = 0.0;        // wall time of the step
    long nbCellules = 0;            // cells on a local element before the micro steps
  };
  // End of a step, collective: the 26 statistics reduced to the master,
  // which writes their line when logGeneral and the step is not an
  // iterative-coupling one. The allocated records, local elements, load
  // weights and capture calls are read from the grid and its mesh.
  void ecritStatistiques(const StatistiquesPas& s, bool couplageIteratif);
  void fermeJournalCellules();
  // End of an incrementation, master: the line n - 1, "\t",
  // nbIterationsCouplage when n - 1 is a multiple of frequenceSortie.
  void ecritFinIncrementation(int n);

  // The open files of the logs (defined with them).
  struct JournauxCellules;
  std::shared_ptr<JournauxCellules> journaux;

  // ==== Transfers and restart (ModeleCellulesTransferts.cpp,
  //      ModeleCellulesReprise.cpp) ===========================================

  // After a remeshing: every stored cell and nucleation site gets the
  // element of the new mesh that holds its centre, partial elements get
  // their missing cells, the structures' zones are rebuilt. With dGm the
  // model's own variant runs instead. Collective.
  void ApresRemaillage(KvPartitionnement::MaillageT* avant, KvPartitionnement::MaillageT* apres) override;
  virtual void ApresRemaillageDGm(KvPartitionnement::MaillageT* avant, KvPartitionnement::MaillageT* apres);
  // After a repartitioning: cells, then sites, follow their elements to
  // their new processes (`avant` carries the destinations). Collective.
  void ApresRepartitionnement(KvPartitionnement::MaillageT* avant, KvPartitionnement::MaillageT* apres) override;
  // Rebuilds the automaton from the ASCII cell pieces named by the
  // "Data.Reprise" entries, on any process count; the counters go on after
  // the first entry's Compteur. Collective.
  void repriseDepuisFichiers();

  // The element scan of a remeshing on the new mesh `nouveau`, once the
  // ghost copies are released and the fields found again; `etat` is the
  // element state field (solution 2). Collective (node marks).
  // Both remeshing hooks: ghosts released, work fields found again, then
  // the cells moved onto the new mesh (the dGm variant weighs the nodes
  // first). Nothing when the grid was never built.
  void transfereApresRemaillage(KvPartitionnement::MaillageT* apres, bool varianteDGm);
  void transfereCellulesRemaillage(KvPartitionnement::MaillageT* nouveau, Champ_Par* etat, bool varianteDGm);
  // The migration of cells and sites; `nouveauMaillageInstalle` runs once
  // the cells have left, after the grid got the new mesh, and gives the P0
  // field over which the storage is rebuilt. Collective. Returns the bytes
  // this process sent (cells and sites).
  long long migreCellules(KvPartitionnement::MaillageT* avant, KvPartitionnement::MaillageT* apres,
                          const std::function<Champ_Par*()>& nouveauMaillageInstalle);
  // Reads restart entry i into the grid, which must be built and allocated;
  // `etat` is the element state field. Collective.
  void lisEntreeReprise(std::size_t i, Champ_Par* etat);
  // Counters after a restart: Compteur + 1, and the grain count over all
  // processes. Collective.
  void termineReprise();
  // Before the cells: the given-back cells and the fired germs of every
  // restart entry, each taken by the process whose element holds its cell
  // (the grains count the given-back cells, the elements they fill stay out
  // of the automaton). Collective.
  void lisEtatsReprise();
  // After the sites are armed: the germs that fired before the restart are
  // taken back out of the waiting sites. Local.
  void desarmeGermesTires();
  // Per local element during a restart: 1 when cells were given back in it.
  std::vector<char> elementsRendus;
  // The fresh data of a cell or germ that arrives with type t (to be filled
  // by Unpack), null for a type it cannot take.
  DonneesCellulaire* creeDonneesRecues(int t, bool germe) const;
  // A received cell's grains merged with grainsConnus (the table's grain
  // object replaces a copy of it); the data to keep. The spherulites of an
  // owned cell (not a `fantome` copy) enter the table.
  DonneesCellulaire* fusionneGrainsRecus(DonneesCellulaire* donnees, bool fantome);
  // The received cell of type t whose bytes start at `octets` (never read
  // past `fin`): creeDonneesRecues, Unpack, then, for t > 0,
  // fusionneGrainsRecus; `taille` gets its byte count. Null for a type no
  // cell takes. A grain or envelope cell whose grain the table holds is
  // built on the table's grain at once: its grain bytes are read into `lu`,
  // the caller's scratch grain, instead of a fresh grain per cell.
  DonneesCellulaire* donneesRecues(int t, const char* octets, const char* fin, DCGrain& lu, int& taille);
  // Byte counts, then the bytes, to every process of the run: block p of
  // `envoi` (nbEnvoi[p] bytes) goes to process p; the received blocks
  // follow each other in rank order. Collective.
  // The block sizes must sum to the size of `envoi`; a negative count or a
  // total past INT_MAX ends the run. (With the halo's exchanges, in
  // ModeleCellulesHalo.cpp.)
  static void echangeOctets(const std::vector<int>& nbEnvoi, const std::vector<char>& envoi,
                            std::vector<int>& nbRecus, std::vector<char>& recus, const char* quoi);
  // A byte buffer of n bytes whose address is valid even for n = 0.
  static std::vector<char> tamponOctets(long long n);

  // ==== Data =================================================================

  // --- Owned objects (released by the destructor) ---
  std::unique_ptr<GestionCellulesProfile> gestionCellules;
  // Snapshot of the grid for the iterative coupling, null until taken.
  std::unique_ptr<GestionCellulesProfile> gestionCellulesSauvegarde;
  // The growth structures, owned; the position is the structure index that
  // cells, output pieces and logs use.
  std::vector<CA::Structure*> structures;
  // Entry k: the reference grain of structure k, published process-wide
  // (DCGrainReference::fixeTable). The grains live to the end of the run.
  std::vector<DCGrainReference*> grainsReference;
  // Per created structure, the values of its "Germes" file.
  std::vector<std::vector<double>> valeursGermes;
  // Output pieces of "Data.Sortie": slices, then regular slices, then boxes.
  std::vector<std::unique_ptr<Domaine>> domainesSortie;
  // Global grain number -> grain object known on this process (owned).
  TableGrains grainsConnus;
  // Cell number -> the germs waiting there (owned), and its snapshot.
  GermesEnAttente sitesGermination;
  GermesEnAttente sitesGerminationSauvegarde;
  GermesEnAttente::iterator itSites, itSitesSauvegarde;
  // The germs that fired in this run, in firing order: a restart arms the
  // sites of the elements it takes up again and disarms these. A site that
  // an element entered again armed once more follows with `tire` false: the
  // last entry of a site (cell, structure, threshold) tells whether it fired.
  struct GermeTire {
    std::uint32_t cellule = 0;
    std::int32_t structure = -1;
    double seuil = 0.0;
    bool tire = true;
  };
  std::vector<GermeTire> germesTires;
  // Their count and that of the grid's given-back cells at the snapshot.
  std::size_t nbGermesTiresSauvegarde = 0, nbCellulesRenduesSauvegarde = 0;
  std::list<std::pair<double, DonneesCellulaire*>>::iterator itSitesCellule, itSitesCelluleSauvegarde;
  // One entry per process of the run: the cells asked of it while the halo
  // lists are built, the ghost cells it sends here, the own cells sent to
  // it. cellulesEnvoyees of q here equals cellulesRecues of this process on
  // q, entry by entry.
  std::vector<std::set<std::uint32_t>> candidatsEnvoi;
  std::vector<std::vector<std::uint32_t>> cellulesRecues;
  std::vector<std::vector<std::uint32_t>> cellulesEnvoyees;

  // --- Positional field lists (names from the block, fields from
  //     Activation). They hide the base's own parameter slots, which this
  //     model reaches through donneChampParametre only. ---
  int nbChampsParametres = 0;
  std::vector<std::string> nomsChampsParametres;
  std::vector<Champ_Par*> champsParametres; // not owned
  int nbChampsSolutions = 0;
  std::vector<std::string> nomsChampsSolutions;
  std::vector<Champ_Par*> champsSolutions; // not owned

  // --- Settings from the block ---
  std::string action;             // "Data.Action": parameter field of the action code
  bool enthalpie = false;
  double pasCellule = 0.01;       // cell edge h
  int precisionCoins = 0;
  bool potts = false;
  double dZero = 0.0;
  double qPotts = 0.0;
  double temperatureMaximale = 0.0;
  double poidsWK = 0.0;
  bool refusion = false;
  bool levelSet = false;
  double alpha = 1.0;
  bool utiliseMap = false;        // always false once built
  bool creationAuto = true;
  bool allocationAuto = true;
  bool dGm = false;
  double coeffTailleVecteur = 1.3;
  bool statique = false;
  int poidsCellulesActives = 0;
  bool facteurElongation = false;
  int conversionMicroPas = 0;     // 0 with the enthalpy resolution
  int nbStructures = 0;           // the "NbStructures" value, not the count created
  int numeroLiquide = 0;
  bool eutectique = false;
  std::string cheminSortie = "Sorties/cellules";
  std::string nomSortie = "cellules";
  std::string nomChampFrequence;  // parameter field of the output period
  int frequenceSortie = 1;
  int microFrequence = 0;
  bool ecrireTout = false;
  int methodeSortie = 2;
  bool binaire = false;
  bool ecrireDebut = true;
  int nbChampsAEcrire = 0;
  std::array<bool, nbQuantitesCellule> champsAEcrire{};
  bool fractionsEnveloppesCompletes = false;
  bool logGermination = true;
  bool logVolume = true;
  bool logGeneral = true;
  std::string cheminGermination = "Sorties/grains";
  bool frontieresDemandees = false;
  int nbIndicesBoiteGlobale = 0;
  std::vector<double> indicesBoiteGlobale;
  unsigned tailleBuffer = 0;
  std::vector<std::string> repriseFichiers, repriseSorties, repriseCompteurs;

  bool ecrit(QuantiteCellule q) const { return champsAEcrire[static_cast<int>(q)]; }
  // The 12 names of "Data.Sortie.ChampsAEcrire", in flag order.
  static const std::array<const char*, nbQuantitesCellule> nomsQuantites;

  // --- Working state (the step's counters; tempsCumule is Modele's) ---
  int nbEnregistrementsTraites = 0; // entries of the list of cells to write already handled
  double pasDeTempsMicro = 0.0;
  int numeroIncrement = 1;
  int actionPrecedente = 1;
  int nbIterationsCouplage = 0;
  int nbResolutions = 0;
  int numeroSortie = 0;
  int bordureModifiee = 0;
  bool listesHaloAReconstruire = false;
  double nbGrainsPotts = 0.0;
  double nbPasMonteCarlo = 0.0;
  // Time-stamp trace: 400 entries at first, 50 more whenever full.
  std::vector<double> tempsChrono;
  std::vector<std::int32_t> marquesChrono;
  int nbPointages = 0;
  // Wall clock of the trace, in seconds (MPI_Wtime unless a test sets it).
  std::function<double()> horloge;

  // --- Work fields, created by the first step (variable fields of the
  //     model, owned by its field list) ---
  Champ_Par* zoneComplete = nullptr;        // "_ZoneComplete_caM", P0
  Champ_Par* zoneLiquide = nullptr;         // "_ZoneLiquide_caM", P0
  Champ_Par* coeffsInterpolation = nullptr; // "_InterpCoeffs_caM", P1
  Champ_Par* elementsBordures = nullptr;    // "_ElementsBordures_caM", P0
  Champ_Par* nbCaptures = nullptr;          // "_NbCaptures_caM", P0
  Champ_Par* nbSites = nullptr;             // "_NbSites_caM", P0

  // --- Process-wide ---
  // Grain numbers given so far over all processes: the next grain created
  // anywhere gets this number.
  static int prochainNumeroGrain;

#ifdef NUV_FUZZ
  // The fuzz build's fatal path throws out of the keyword constructor, which
  // then leaves the one-model flag set: its targets clear it between inputs.
  static void oublieInstanceActive() { instanceActive = false; }
#endif

private:
  // ModeleCellules.cpp
  void initialiseConteneurs(int nbProcesseurs);
  void lisStructures(ManagerDeFichier& bloc);
  void lisSorties(ManagerDeFichier& bloc);
  void lisDomainesSortie(ManagerDeFichier& bloc);
  void lisReprises(ManagerDeFichier& bloc);
  void ajoutePointages(int nombre);
  // True while a working instance built from a block is alive.
  static bool instanceActive;
  bool estInstanceActive = false;
};

void enregistreModeleCellules();
