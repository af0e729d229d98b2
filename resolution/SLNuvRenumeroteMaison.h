#pragma once

// The in-house linear system: a symmetric system with four unknowns per mesh
// node, stored by 4 x 4 node blocks as its lower block triangle in a
// row-compressed layout, over nodes renumbered to narrow the band, and spread
// over the processes with ghost copies of the interface nodes. It needs no
// solver library.
//
// Numberings:
//  - local node numbers run from 1 to numnoeuds: own nodes first, then the
//    ghost nodes (ghost at position g of noeudsDoubles is nbNoeudsPropres + 1 + g);
//  - new numbers (newnum[local], 1-based) index every vector and every matrix
//    row and column; row r below is the node whose new number is r + 1.
// Storage of row r: blocks pletendu[r] + 1 .. pletendu[r + 1] (posDiag[r - 1] + 1
// .. posDiag[r]), off-diagonal columns ascending and all below r, the diagonal
// block last. Block k holds _Hess[16k .. 16k + 15], row-major: _Hess[16k + 4a + b]
// couples unknown a of the row node with unknown b of the column node pc[k].
// The block (j, i), j < i, is the transpose of the stored block (i, j).
//
// Each process stores what its own elements give: the rows of interface nodes
// are partial sums. The right-hand side is completed by assemble(), and every
// product by the interface sum, so that all copies of a node agree.
//
// Solves run the system's own preconditioned minimal-residual methods
// (one matrix product per iteration) with a block preconditioner chosen by
// an integer code, and up to four attempts with changed settings.

#include "resolution/SystemeLineaire.h"

#include "parallele/PairOO.h"

#include <vector>

namespace NuvSystemeLineaire {

class SLNuvRenumeroteMaison : public SystemeLineaire {
public:
  // Prototype: registers the library "SLNuvRenumeroteMaison"; no assembler.
  explicit SLNuvRenumeroteMaison(Exemplaire e);
  // The start-up copy of the prototype (not registered): its settings and
  // counts; a prototype holds no arrays, nor does its copy.
  SLNuvRenumeroteMaison(const SLNuvRenumeroteMaison& prototype, CopiePrototype c);
  // Not set up; base defaults; assembler "ALRenumeroteMaison".
  SLNuvRenumeroteMaison();
  ~SLNuvRenumeroteMaison() override;

  // Set-ups. Only nodes carry unknowns: entite must be 0. The block size is
  // ignored (always 4). groupes/debutsGroupes: extra sets of mutually coupled
  // nodes, as for the PETSc systems (distributed: G then (number, process)
  // pairs, group g holding members debutsGroupes[g] .. debutsGroupes[g + 1] - 1;
  // sequential: G then node numbers in the same array, group g holding
  // groupes[debutsGroupes[g]] .. groupes[debutsGroupes[g + 1] - 1]). Each ends
  // by associating the assembler with the new pattern.
  int init_systeme(int bs, MaillageT* T, int entite, int mode, Maillage* maillage, int* groupes,
                   int* debutsGroupes) override;
  int initialiseMaitre(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode, int* groupes,
                       int* debutsGroupes) override;
  int initialiseSurMaillage(int bs, Maillage* maillage, int entite, int* groupes, int* debutsGroupes) override;
  int initialiseEtAlloue(int bs, Maillage* M, MaillageT* P, MaillageT* T, int entite, int periode) override;
  int initialiseReserveA(int bs, MaillageT* T, int entite) override;
  int initialiseEtAlloueSurMaillage(int bs, Maillage* maillage, int entite) override;
  int initialiseDepuisFlux(int bs, MaillageT* T, int entite, std::istream& flux) override;

  // drapeau 0: new matrix and right-hand side; otherwise the right-hand side
  // only. Then the exchange buffers.
  int allocate_systeme(int drapeau) override;

  // The Krylov method follows from the preconditioner code: nothing to set.
  int setMethode(int) override { return 0; }
  int setPreconditionneur(int code) override { return preconditionneur = code; }
  int setTestConvergence(int choix) override { return choix; }
  int setResiduPreconditionne(int drapeau) override { return drapeau; }

  // Local order: node i (from 0) at valeurs[4i .. 4i + 3]. nombre 0: every
  // node; otherwise nombre / 4 nodes, nombre at most 4 x numnoeuds.
  int get_second_membre(double* valeurs, int nombre) override;
  // Figures of the last solve: iterations of all its attempts, the first
  // residual norm |b - A x0| and the norm of the solution returned; code 3
  // when its last attempt converged, -3 otherwise.
  int getNombreIterations() override { return nbIterationsDernier; }
  double getNormeDuResidu() override { return normeResiduDernier; }
  double getNormeDuResiduInitial() override { return normeResiduInitialDernier; }
  int getCodeDeConvergence() override { return convergeDernier ? 3 : -3; }
  double getNormeSecondMembre() override { return norme(_Grad.data()); }

  int multiplie(int secondMembreSeul, double* facteur) override;
  // 0: matrix and right-hand side to zero; 1: right-hand side only; other
  // values change nothing.
  int annule(int secondMembreSeul) override;
  int annuleMatrice() override;
  int annuleSecondMembre() override;
  // Completes the right-hand side across processes (collective).
  int assemble(int secondMembreSeul) override;
  int assembleMatrice() override { return 0; }
  int assembleSecondMembre() override;
  int assembleIntermediaireMatrice(int) override { return 0; }
  int assembleIntermediaire(int) override { return 0; }
  int assembleIntermediaireMatriceSeule() override { return 0; }
  int assembleIntermediaireSecondMembre() override { return 0; }
  int donneQuotientAssemblage() override;
  // The element loops never flush part-way.
  int donnePasAssemblage() override { return 2147483647; }

  [[noreturn]] double GetResidu(double* x) override;
  // Solves A x = b by the attempt strategy, from x = 0; x (4 values per own
  // node, local order) receives the solution, or the best iterate met when
  // the solve did not converge. Returns 0:
  // the figures of the solve are read through the getters above. The code
  // and the iteration limit are the same after the solve as before it.
  int Resoudre(double* x) override;
  int libere() override { return 0; }
  // Frees the values, the preconditioner and the exchange buffers.
  int libereSysteme() override;
  int sauvegarde(const std::string& prefixe, const std::string& format) override;
  int donneTypeLibrairie() override { return 4; }
  // A new system when `nom` begins with "SLNuvRenumeroteMaison".
  SystemeLineaire* creeSiNom(const char* nom) override;

  // Block pattern and block count (the count alone leaves pletendu and pc).
  // A count made first is kept by the pattern.
  void construitStructure(MaillageT* T, int* groupes, int* debutsGroupes);
  void compteBlocs(MaillageT* T, int* groupes, int* debutsGroupes);
  virtual void construitStructureSequentielle(Maillage* M, int* groupes, int* debutsGroupes);
  virtual void compteBlocsSequentiel(Maillage* M, int* groupes, int* debutsGroupes);

  // y = A x, vectors of 4 x numnoeuds values in the new numbering; every copy
  // of an interface node ends with the complete product (collective).
  void produitMatriceVecteur(const double* M, const double* x, double* y);
  // Per-process and global matrix statistics on standard output (collective).
  virtual int infosHessien();

  // --- Matrix queries (local order: node i from 0 at 4i .. 4i + 3) ---
  // Copies the 16 x numblocstotal matrix values out in storage order.
  int get_matrice(double* pHess) override;
  // selection -1: the product of the matrix with ones; otherwise with the 4
  // values of `bloc` at nodes premier .. dernier - 1 and zeros elsewhere. The
  // product goes to `resultat` (4 x numnoeuds) in the local order; returns
  // its global norm (collective).
  double produitParVecteurBloc(int selection, int premier, int dernier, int nonLu, double* bloc,
                               double* resultat) override;
  virtual double donneCoefficient(int k);
  // Largest |entry| of the whole matrix (noeud -1), or of the blocks that
  // couple local node `noeud` (from 0) with any node, both triangles, at the
  // pairs of the `nombre` components (1 to 4) listed.
  virtual int maxAbsCoefficients(double* resultat, int noeud, int nombre, const int* composantes);
  // The same selection, the mean of the entries themselves.
  int moyenneCoefficients(double* resultat, int noeud, int nombre, const int* composantes);
  // Largest over smallest |diagonal value| of this process's matrix.
  double rapportDiagonale();
  // y = A x in the new numbering (collective); returns 1.
  int produitHess(const double* x, double* y);

  // --- Preconditioners ---
  // Builds the preconditioner of the current code from the matrix
  // (collective): -1 incomplete Cholesky, 0 diagonal, 2 node blocks without
  // the fourth unknown's couplings, 4 full node blocks.
  void initialisePreconditionneur();
  // blocsPreconditionneur = the diagonal blocks summed over the processes.
  void extraitBlocsDiagonaux();
  // z = M r for the current code (collective for -1).
  void appliquePreconditionneur(const double* r, double* z);
  // Packed symmetric 4 x 4 blocks: P00 P11 P22 P33 P01 P12 P23 P02 P13 P03.
  // out = in^-1 and 0, or 1 with out untouched when the determinant is 0.
  static int inverseBlocSymetrique(const double* in, double* out);
  static double determinant3(const double* m);
  // Incomplete LDL^T without fill-in on the stored pattern.
  void factoriseCholeskiIncomplet();
  void factorisationIncomplete();
  // z = (L D L^T)^-1 r, completed across processes.
  void resoutCholeskiIncomplet(const double* r, double* z);
  // Framed report of a solve (rank 0).
  void afficheConvergence(int iterations, double residu);

  // --- Weighted global products (every node counted once; collective) ---
  double produitScalaire(const double* x, const double* y);
  virtual void produitsScalairesCouples(const double* x1, const double* y1, double* sortie1, const double* x2,
                                        const double* y2, double* sortie2);
  double norme(const double* x);
  void sommeGlobaleTableau(int nombre, double* valeurs);

  // --- Krylov solvers (vectors of the caller in the local order) ---
  // MINRES from x = 0 (depart 1) or from x; n: the counter, continued.
  // Returns the last residual norm over the last sliding tolerance.
  virtual double resoutMinres(double* x, bool* converge, int* n, int depart);
  // The same, monitoring the true residual b - A x at every iteration.
  virtual double resoutMinresMalConditionne(double* x, bool* converge, int* n, int depart);
  // MINRES that takes three-term orthogonal directions when steps get
  // small; returns the counter on exit.
  virtual int resoutMinresDirectionsOrthogonales(double* x, bool* converge, int nDepart, int depart);
  // Preconditioned conjugate residuals; returns the counter on exit.
  int resoutResidusConjugues(double* x, bool* converge, int nDepart, int depart);
  // Sliding tolerance of iteration n: 3 toleranceAbsolue (n + 1) / nbIterMax,
  // a limit below 1 counting as 1.
  double toleranceGlissante(int n) const;
  int donneNbIterMax() const { return nbIterMax; }

  // --- Dump file (one process's system) ---
  // Writes the sizes, settings, right-hand side, matrix, pattern,
  // renumbering and weights as keyword blocks; the file is replaced whole
  // or not at all.
  void ecritSysteme(const Chaine& nom);
  // Fills a system with no arrays from such a file, checked whole, and
  // makes it a one-process system.
  void litSysteme(const Chaine& nom);

  // Node renumbering: fills newnum and weight.
  void renumeroteMaillage(Maillage* M);
  void renumeroteMaillageT(MaillageT* T);
  // Bandwidths: under the mesh's numbering, the local numbering, newnum.
  int largeurDeBandeMaillage(Maillage* M);
  int largeurDeBandeMaillageT(MaillageT* T);
  int largeurDeBandeFinaleMaillageT(MaillageT* T);
  // Diagnostics (the set-up calls none of them). The band under newnum (the
  // mesh's or local numbers when the system has no numbering yet), and in
  // *moyenne the mean over the nodes of each node's largest running maximum:
  // every element scans its vertex pairs in order, and each pair that raises
  // the element's running maximum of |a - b| lifts both its nodes to it.
  int statistiquesBandeMaillage(Maillage* M, int* moyenne);
  int statistiquesBandeMaillageT(MaillageT* T, int* moyenne);
  // Set-up variant on a distributed mesh that keeps the local numbering:
  // identity newnum, weights, block pattern; every process prints its band
  // before and after ("LARGEUR DE BANDE INITIALE : %d", "... FINALE : %d").
  void renumeroteIdentite(MaillageT* T);

  // Interface exchange (collective; nothing to do on one process).
  void construitEchanges();
  void alloueTampons();
  void libereTampons();
  // v holds a values per node (1 to 10) in the new numbering: afterwards
  // every copy of every interface node holds the sum over all copies.
  void sommeInterface(int a, double* v);
  // The same for the diagonal block of every interface node in _Hess.
  void sommeBlocsDiagonauxInterface();

  // Global reductions over the processes (collective).
  double minGlobal(double valeur);
  double maxGlobal(double valeur);
  double sommeGlobale(double valeur);

  // Read access for the assemblers and the tests.
  int donneNumNoeuds() const { return numnoeuds; }
  int donneNbNoeudsPropres() const { return nbNoeudsPropres; }
  int donneNumBlocsTotal() const { return numblocstotal; }
  // posDiag[r] for r from -1 (which is -1).
  const int* donnePosDiag() const { return pletendu.empty() ? nullptr : pletendu.data() + 1; }
  const std::vector<int>& donnePletendu() const { return pletendu; }
  const std::vector<int>& donnePc() const { return pc; }
  // newnum[i], i from 1 to numnoeuds (entry 0 not used).
  const std::vector<int>& donneNewnum() const { return newnum; }
  // Indexed by new number - 1.
  const std::vector<int>& donneWeight() const { return weight; }
  std::vector<double>& donneHess() { return _Hess; }
  std::vector<double>& donneGrad() { return _Grad; }
  int donnePreconditionneur() const { return preconditionneur; }

protected:
  // Figures the solver leaves for slots 22 to 24.
  int nbIterationsDernier = 0;
  double normeResiduDernier = 0.0;
  double normeResiduInitialDernier = 0.0;
  bool convergeDernier = false;
  // Of the last solver call: |b - A x| at its start and for the x it returned.
  double residuDepartTentative = 0.0;
  double residuFinTentative = 0.0;

private:
  // Local number of a vertex of the distributed mesh (0 for no node).
  int numeroLocal(const MaillageT& T, KvPartitionnement::PairOO<int, int> sommet) const;
  // Element rows in local numbers (4 per element), and the boundary-face
  // rows (their first 3 entries), of a tetrahedral mesh.
  void tableElements(MaillageT& T, std::vector<int>& elements, std::vector<int>& faces) const;
  void tableElements(Maillage& M, std::vector<int>& elements, std::vector<int>& faces) const;
  // newnum and weight from the element and boundary-face rows; rang < 0 for
  // a sequential mesh (messages without a rank).
  void renumerote(const std::vector<int>& elements, const std::vector<int>& faces, int rang);
  // Band and mean of the statistics over element rows of 4 local numbers
  // (n nodes), through newnum when it numbers them.
  int statistiques(const std::vector<int>& elements, int n, int* moyenne) const;
  // Pattern from element rows of nv local numbers and groups of local
  // numbers (offsets into membres); remplit: build pletendu and pc too.
  void structure(const std::vector<int>& elements, int nv, const std::vector<int>& membres,
                 const std::vector<int>& debuts, bool remplit);
  void groupesDistribues(MaillageT& T, int* groupes, int* debutsGroupes, std::vector<int>& membres,
                         std::vector<int>& debuts) const;
  void groupesSequentiels(Maillage& M, int* groupes, int* debutsGroupes, std::vector<int>& membres,
                          std::vector<int>& debuts) const;
  void fixeNoeuds(int propres, int doubles, const KvPartitionnement::PairOO<int, int>* tableDoubles);
  // The node counts and ghost table of a distributed tetrahedral mesh.
  void prendNoeuds(MaillageT* T);
  void associeAssembleur();
  // Values of local node n in v (a per node, new numbering), or its
  // diagonal block of _Hess when v is null.
  double* valeursNoeud(double* v, int a, int n);
  // Sums every interface node's values onto its owner, then copies the
  // owner's total back to every ghost copy (collective).
  void echangeInterface(int a, double* v, int genreSomme, int genreCopie);
  // The reports' language: French when langueMessages says so.
  static bool enFrancais();
  // A system of one process reduces nothing: a sequential mesh's system
  // belongs to its process alone, even in a run of several.
  bool reductionsLocales() const;
  // Caller's vector (local order) to and from the new numbering.
  void versNouvelOrdre(const double* local, double* nouveau) const;
  void versOrdreLocal(const double* nouveau, double* local) const;
  // Rows of the node blocks taking part in a coefficient query.
  template <class Visite>
  void parcourtCoefficients(int noeud, int nombre, const int* composantes, Visite visite) const;
  // The two MINRES solvers: vraiResidu monitors b - A x instead of the
  // recursive residual.
  double minres(double* x, bool* converge, int* n, int depart, bool vraiResidu);
  // The attempts of Resoudre; leaves the code and the limit to the caller.
  int strategie(double* x, bool* converge);
  // The dump's checks once read (counts, pattern, permutation).
  void verifieSystemeLu(const Chaine& nom) const;

  std::vector<int> pletendu; // numnoeuds + 2; entry 0 is -1, entry r + 1 the diagonal position of row r
  std::vector<int> pc;       // numblocstotal: column (row index from 0) of each block
  std::vector<int> newnum;   // numnoeuds + 1: new number of each local node; entry 0 unused
  std::vector<int> weight;   // numnoeuds, by new number - 1: 1 own, 0 ghost
  std::vector<double> _Hess; // 16 x numblocstotal
  std::vector<double> _Grad; // 4 x numnoeuds, new numbering
  // Preconditioner storage (filled by the solvers).
  std::vector<double> blocsPreconditionneur;
  std::vector<double> facteurL;
  std::vector<double> inverseD;

  int numblocstotal = 0;
  int numnoeuds = 0;
  int nbNoeudsDoubles = 0;
  int nbNoeudsPropres = 0;
  const KvPartitionnement::PairOO<int, int>* noeudsDoubles = nullptr; // the mesh's ghost table, sorted; not owned
  // Set up on a distributed mesh: the interface exchanges involve every
  // process. A system on a sequential mesh belongs to its process alone.
  bool distribue = false;
  int preconditionneur = 4;

  // Interface exchange, per neighbour process. The gathering side sends to
  // the owners of this process's ghost nodes (voisinsEnvoi), the owners
  // receive from the holders of copies of their nodes (voisinsReception).
  std::vector<int> voisinsEnvoi;                  // ranks, ascending
  std::vector<std::vector<int>> doublesParVoisin; // ghost positions owned by each, in table order
  std::vector<int> voisinsReception;              // ranks, ascending
  std::vector<std::vector<int>> noeudsPartages;   // own local numbers each holds, in its table order
  std::vector<std::vector<int>> positionsDistantes; // their positions in its ghost table
  std::vector<std::vector<double>> tamponsEnvoi;
  std::vector<std::vector<double>> tamponsReception;
};

// Builds the start-up prototype of the library.
void enregistreSLNuvRenumeroteMaison();

} // namespace NuvSystemeLineaire
