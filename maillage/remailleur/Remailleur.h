#pragma once

#include "maillage/MaillageRemailleur.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class SourceEntreeRemailleur;

// The in-house topological mesher: its run state, its scripted menus, its
// element measures and qualities, and the topology of its closed mesh.
//
// The mesher sees a closed manifold: node 0 is a virtual node, and every
// boundary face is an extra element made of the face's d - 1 nodes and then
// node 0. Nodes run from 1 to nbn (slot 0 of every per-node array belongs to
// node 0), elements from 0. A free node or element slot holds the code of the
// next free one (codeLibre); every code is at most -108, so a value of at
// least -98 is a member of a list and one below -98 ends it.

// The free-chain code of a link; its own inverse.
constexpr int32_t codeLibre(int32_t x) { return -x - 108; }
// End of the node and element lists passed between the mesher's steps.
constexpr int32_t finListe = -99;

// True when the d nodes `sommets` hold node n.
inline bool contientNoeud(const int32_t* sommets, int d, int32_t n)
{
  for (int k = 0; k < d; ++k)
    if (sommets[k] == n) return true;
  return false;
}

// The three entries: one whole run on a copy of `maillage` (only read),
// driven by the menu answers of `script` (null: from the standard input).
// `ignore` is not read. With `reoriente` > 0 the elements come back oriented
// alike and closed again by boundary faces (node 0 last). The result is a
// new malloc'ed record, real elements first and then nbFaces boundary faces,
// nodes numbered without holes and every frozen node kept with its state;
// *qualites gets a malloc'ed array of one quality per real element. The
// caller releases both (remailleurLibere, then free).
MaillageRemailleur* remailleurNormal(const MaillageRemailleur* maillage, const char* script, int64_t ignore,
                                     int reoriente, double** qualites);
// With one size per node (nbn + 1 values, entry 0 not read).
MaillageRemailleur* remailleurTailleMaille(const MaillageRemailleur* maillage, const char* script, int64_t ignore,
                                           int reoriente, const double* tailles, double** qualites);
// With one dim x dim tensor per node, row by row, node k's at k * dim * dim
// (node 0's block not read).
MaillageRemailleur* remailleurMetrique(const MaillageRemailleur* maillage, const char* script, int64_t ignore,
                                       int reoriente, const double* metriques, double** qualites);

// Settings that outlive runs. Metric kind: 1 the plain treatment, 4 the
// volume in the metric; the quality set-up turns any kind but 4 into 1 or 0
// according to whether the mesh carries a metric. Log level: 0 silent, then
// more detail at each level.
void remailleurFixeMetrique(int type);
void remailleurFixeNiveauAffichage(int niveau);
int remailleurTypeMetrique();
int remailleurNiveauAffichage();

// Releases the arrays of a record (each pointer becomes null); the record
// itself stays with the caller.
void remailleurLibere(MaillageRemailleur* maillage);

// Sizes or a metric by name ("H=", "metrique=", ...): nothing in this system
// fills such a source, so every lookup finds nothing (null).
const double* remailleurDonneeNommee(const char* cle);

// What the mesher keeps from one run to the next within a process, besides
// the two settings above.
struct MemoireProcessusRemailleur
{
  double volumePrecedent = 1.0;  // total volume of the last statistics
  double phiPrecedent = 2.0;     // PHI of the last statistics
  bool cercleLu = false;         // the analytic circle is asked once per process
  // Geometric zoner: centre, squared radius and dimension of its sphere.
  double centreZone[4] = {0.0, 0.0, 0.0, 0.0};
  double rayonZone2 = 0.0;
  int dimensionZone = 3;
};
MemoireProcessusRemailleur& memoireProcessusRemailleur();

// Run settings; every run starts from these defaults.
struct ReglagesRemailleur
{
  int choix = 1;             // last main-menu answer
  int nbIterations = 0;      // its count
  int controleTaille = 0;    // 0 none, 1 sizes, 2 metric transformation, 3 adaptation
  int tailleImposee = 0;
  int creationNoeuds = 1;
  int modeAffichage = 2;
  int frontiereImposee = 0;
  int adaptation = 0;        // 0 none, 1 sizes or metric of the mesh, 2 analytic circle
  int modeExtraction = 1;    // 1 extraction, 0 generation
  int zoneurGeometrique = 0;
  int surfaceMinimale = 1;
  int conservation = 0;
  double seuil = 100.0;
  int profondeur = 0;
  double facteurReduction = 1.0;
  int modeReduction = 0;
  int moyenneTailles = 0;
  int degreMax[6] = {0, 1, 2, 6, 24, 120};  // by d, from 1 to 5
  double hmax = 100.0;
  double hmin = 0.0;
  int nbElementsOrdonnes = 100;
  double cmin = 1.0;
  double omegaRef = 0.0;
  int tailleMaxSousDomaines = 10000;
  double precisionFrontiere = 0.001;
  double toleranceNullite = 0.001;
};

// An array of the mesher's, from malloc: the mesher's records and buffers are
// released with free by whoever holds them last.
template <class T>
class TableauRemailleur
{
public:
  TableauRemailleur() = default;
  TableauRemailleur(const TableauRemailleur&) = delete;
  TableauRemailleur& operator=(const TableauRemailleur&) = delete;
  ~TableauRemailleur() { libere(); }
  void alloue(int64_t n);
  void libere();
  T& operator[](int64_t i) { return p[i]; }
  const T& operator[](int64_t i) const { return p[i]; }
  T* donnees() { return p; }
  const T* donnees() const { return p; }

private:
  T* p = nullptr;
};

// One run of the mesher. It works on a record with spare room (copieAvecMarge)
// that it does not own; only one run is active at a time in a process.
class ExecutionRemailleur
{
public:
  // Console lines go to `sortie`; the terminal reads go to `entree` (none: the
  // input has ended).
  explicit ExecutionRemailleur(std::FILE* sortie = stdout, SourceEntreeRemailleur* entree = nullptr);
  ExecutionRemailleur(const ExecutionRemailleur&) = delete;
  ExecutionRemailleur& operator=(const ExecutionRemailleur&) = delete;

  ReglagesRemailleur reglages;
  MaillageRemailleur* maillage = nullptr;  // the record the run works on

  // ---- Structure, capacities and growth ----

  // A new malloc'ed record holding `source`'s mesh with room to grow by the
  // capacity rule: connectivity, coordinates, sizes, states (and metrics when
  // the source has some) copied, the incidence arrays copied when the source
  // has them and built otherwise, the neighbours allocated, not built.
  MaillageRemailleur* copieAvecMarge(const MaillageRemailleur& source);
  // Sizes the work buffers for the record's capacities (grown only).
  void agranditTampons();
  // Links every never-used element slot and every unused, non-frozen node
  // into the free chains.
  void construitChaines();
  // The head of the free node chain, or 0 when no node can be created.
  int32_t prendNoeud();
  // After a tentative change: the node prendNoeud gave (if any) leaves the
  // chain when an element uses it and stays at its head otherwise; then node
  // `n`, when the change left it without elements and it is not frozen, goes
  // back to the head of the chain.
  void bilanNoeud(int32_t n);
  // A free element slot (nbt grows when it is the first never-used one).
  int32_t prendElement();
  void libereElement(int32_t e);
  // True when slot e holds an element or a boundary face.
  bool estOccupe(int32_t e) const { return maillage->connectivite[maillage->d * e + 1] >= 0; }

  // ---- One whole run ----

  // Copies `source` with spare room, runs the scripted dialogue and its
  // actions, compacts, measures the qualities and (reoriente > 0) orients
  // and closes the result. Returns the run's record (the caller's now).
  // `lecture` is the line that says the sizes or the metric were taken.
  MaillageRemailleur* remaille(const MaillageRemailleur& source, const char* script, int reoriente,
                               double** qualites, const char* lecture = nullptr);
  // Starts a stopped timer slot (returns 1) or stops a running one, returning
  // its whole seconds and printing them when asked; a negative slot switches
  // all timing off or on.
  int chronometre(int slot, bool afficher);

  // ---- Passes, cavities and changes ----

  // Runs the main-menu action `choix` for nbIterations; returns the changes.
  int executeAction();
  int passeNoeuds();
  int passeAretes();
  int passeElements();
  // One attempt on the prepared cavity: the index of the accepted apex in
  // the candidate list, or finListe (-99) for no change. On acceptance the
  // new elements are ready for appliqueChangement.
  int remailleCavite();
  void appliqueChangement();

  // ---- Menus (the script is consumed from the front) ----

  void fixeScript(const char* script);  // null: answers come from the input source
  void valeursParDefaut() { reglages = ReglagesRemailleur{}; }
  int menuPrincipal();
  void menuParametres();
  void menuMode(int action);
  int lisParametre();
  // Reads "%d" into an int* and "%lf" into a double*, one token each; any
  // other conversion consumes a token. A token that is not a number leaves
  // its value as it was. Returns the number of values stored.
  int litScript(const char* format, ...) __attribute__((format(scanf, 2, 3)));
  const double* point() const { return pointEntre; }

  // ---- Measures and quality ----

  void prepareQualite();
  double qualiteElement(const int32_t* sommets);
  // Volume and edge sum of the listed elements (all when `liste` is null; a
  // list ends with a negative entry); returns the sum of their volumes.
  double mesuresElements(const int32_t* liste = nullptr);
  // Signed volumes with node 0 at the origin: boundary faces, real elements.
  void volumesSignes(double& faces, double& elements, const int32_t* liste = nullptr) const;
  // The absolute signed volume of the boundary faces: the volume the
  // boundary encloses, against which the statistics compare.
  void calculeVolumeReference();
  // Empties the list of the worst qualities (at most 10 places).
  void reinitialiseOrdonnes();
  // Counts q and keeps it when it is among the worst so far.
  void inserePire(double q);
  void statistiques();
  // Regular-simplex volumes of hmin and hmax, then the node sizes the
  // settings ask for, before every action.
  void prepareTailles();
  double volumeRegulier(double h) const;

  double volume(int32_t e) const { return volumes[e]; }
  double sommeAretes(int32_t e) const { return sommesAretes[e]; }
  double qualiteMinimale() const { return qualiteMin; }
  double qualiteMoyenne() const { return qualiteMoy; }
  int nbOrdonnes() const { return nbPlaces; }
  double ordonne(int i) const { return pires[i]; }
  double moyenneOrdonnes() const { return nbInseres > 0 ? sommeInseres / nbInseres : 0.0; }
  double volumeS = 0.0;
  double volumeHmin = 0.0, volumeHmax = 0.0;

  // ---- Topology ----

  void construitOccurrences();
  // Elements around nodes 0..nbn, or around the nodes of `liste` (ended by
  // a negative entry, -99 for node lists).
  void compteDegres(int32_t* degres, const int32_t* liste = nullptr) const;
  int32_t degre(int32_t n) const { return degres[n]; }
  void construitVoisins();
  void orienteComposantes();
  void compactage();
  void fermeFrontiere();
  // Vertex positions of local face k of a d-vertex element (d - 1 of them).
  static const int* faceLocale(int d, int k);

private:
  // Node states during a run (negative: frozen).
  enum EtatNoeud : int32_t { stable = 0, inchange = 1, examine = 2, change = 3, encore = 4, enAttente = 5 };
  void initialiseEtats();
  void debutPasse();
  // Entries of the state array in use: nodes 0..nbn and element slots.
  int32_t nbEntreesEtats() const { return std::max(maillage->nbn + 1, maillage->nbt); }
  bool dansZone(int32_t n) const;
  // Elements around n, counting no further than `limite`.
  int32_t degreJusqua(int32_t n, int32_t limite) const;
  bool noeudSelectionnable(int32_t n) const;
  void sansChangement(int32_t entree);
  void tireEstampilles();
  // The cavity, face records and candidate apexes of the `nb` elements of
  // `boule`, whose processed nodes carry the stamp sPlein.
  void construitCavite(const int32_t* boule, int32_t nb, bool frontiere);
  void placeNoeudZero(int32_t a);
  // Mean of the candidates' coordinates; centroid of the cavity.
  void moyenneCandidats(double* x) const;
  void centreCavite(double* x) const;
  // Offers one new node at x with size `taille`, its metric the mean of the
  // `nb` nodes of `source` (ended by a negative entry when nb < 0).
  void offreNoeud(const double* x, double taille, const int32_t* source, int nb);
  void marqueChanges();
  // Volume of the simplex (x, face) for the d - 1 nodes of `face`.
  double volumeEnPoint(const double* x, const int32_t* face, bool signe) const;
  // |volume| of the simplex (c, face record f of the cavity).
  double volumeFace(int f, int32_t c) const;
  int compareOrdonnes(const double* reference) const;
  int32_t degreMaxApres(int32_t c);
  int32_t ecritNouveaux(int32_t c);

  void ecrit(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  [[noreturn]] void plusDeMemoire(int64_t nT) const;
  bool lisLigneMenu(std::string& ligne);
  bool lisMotEntree(std::string& mot);
  double volumeSimplexe(const double* V, int d, int dim, bool signe) const;
  double volumeElement(const int32_t* sommets, bool signe, bool origine0) const;
  void coordonneesSommet(int32_t n, bool origine0, double* x) const;
  void litSphere();

  std::FILE* sortie;
  SourceEntreeRemailleur* entree;

  // Script and parameter-line positions.
  bool avecScript = false;
  std::string script;
  std::size_t position = 0;
  bool finScriptSignalee = false;
  std::string ligneParametres;
  std::size_t positionParametres = 0;
  bool nouvelleLigneParametres = true;
  double pointEntre[3] = {0.0, 0.0, 0.0};

  // Quality set-up.
  double facteurForme = 1.0;
  bool parTailles = false, parMetrique = false, metrique4 = false;
  double qualiteMin = 100.0, qualiteMoy = 0.0;
  double pires[10] = {};
  int nbPlaces = 0;
  long nbInseres = 0;
  double sommeInseres = 0.0;

  // The node prendNoeud gave and the chain link it had.
  int32_t noeudPris = 0, suivantPris = 0;

  // Stamps of the current attempt and their counter.
  int32_t compteurEstampilles = 0, sDebut = 0, sPlein = 0, sUsage = 0;
  // The current cavity: element, face-record and candidate counts (the lists
  // live in listeElements, listeFaces and listeNoeuds), the processed nodes
  // (ended by finListe), the new elements (in listeElementsPleins).
  int32_t nbCavite = 0, nbFacesCavite = 0, nbCandidats = 0, nbNouveaux = 0;
  int32_t traites[3] = {finListe, finListe, finListe};
  // Kept between attempts so that they allocate nothing once warm.
  std::vector<int32_t> retenus;
  std::vector<double> coefficientsVolume;
  // Timer slots.
  bool chronosActifs = true;
  bool chronoEnMarche[10] = {};
  double chronoDebut[10] = {};

  // Largest capacities the buffers were sized for.
  int64_t capacites[4] = {0, 0, 0, 0};
  // Work buffers shared by the mesher's steps (lengths in capacity terms).
  TableauRemailleur<int32_t> listeElements;        // tailleConnectivite
  TableauRemailleur<int32_t> listeElementsPleins;  // tailleConnectivite
  TableauRemailleur<int32_t> listeFaces;           // tailleConnectivite
  TableauRemailleur<int32_t> listeNoeuds;          // tailleCoordonnees
  TableauRemailleur<int32_t> voisinsNoeud;         // nbtMax + nbnMax
  TableauRemailleur<int32_t> estampillesNoeuds;    // nbnMax
  TableauRemailleur<int32_t> estampillesElements;  // nbtMax
  TableauRemailleur<double> coefficientsFaces;     // nbtMax
  TableauRemailleur<int32_t> degres;               // nbnMax
  TableauRemailleur<int32_t> degresEssai;          // nbtMax
  TableauRemailleur<double> volumes;               // nbtMax
  TableauRemailleur<double> sommesAretes;          // nbtMax
};
