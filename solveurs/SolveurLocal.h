#pragma once

// Base of every element-level solver: the element system of one element (the
// element matrix a_loc and right-hand side b_loc), its layout, and the
// registry of local-solver classes by name.
//
// Layout: a_loc holds nbBlocs = lignes x colonnes blocks of bs x bs doubles,
// block (i, j) at block number i * colonnes + j, row by row inside a block;
// b_loc holds lignes x bs doubles, node by node. The boundary conditions and
// the assemblers read this layout.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <string>
#include <vector>

class LoiRheologique;
class ManagerDeFichier;
class Simplex;
class SimplexChamp;
class TabCL;

class SolveurLocal {
public:
  // Prototype constructor: registers this object under `nom` (the first
  // registration of a name stays) and prints "SolveurLocal : " when verbose;
  // the registering class then prints its name and a line end.
  SolveurLocal(Exemplaire, const std::string& nom);
  explicit SolveurLocal(ManagerDeFichier* bloc);
  SolveurLocal();
  // Sizes given: method and preconditioner codes, block size, rows and
  // columns; the element system is allocated (not zeroed).
  SolveurLocal(int methode, int preconditionneur, int blockSize, int lignes, int colonnes);
  SolveurLocal(const SolveurLocal&) = delete;
  SolveurLocal& operator=(const SolveurLocal&) = delete;

  // Text dump of the element system: "ggg", block size, rows, b_loc on one
  // line, block count, then one line per block.
  virtual void affiche(std::ostream& flux);
  // Reads back what affiche writes after its "ggg" line. The counts must
  // match this solver's rows and columns; a short or bad stream ends the run.
  virtual void lire(std::istream& flux);
  virtual int lireParametres(int dimension, int nbSommets, ManagerDeFichier* bloc);
  virtual ~SolveurLocal();
  virtual int set_parametres(Simplex* element, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) = 0;
  virtual void calcul_a_loc() = 0;
  virtual void calcul_b_loc() = 0;
  virtual int calcul_b_loc_neumann();
  virtual int miseAJourLocale(SimplexChamp** valeurs, int nbChamps, Simplex* element);
  // True for an element whose set_parametres and calcul_* only read the
  // value sets they are handed: the assembly may then fill the sets of
  // constant fields once for all its elements.
  virtual bool litSeulementChampsParametres() const { return false; }
  // From an assembly loop of such an element, before its elements:
  // fixes[j] != 0 for the sets it filled once and keeps unchanged for all of
  // them, which the element may read once; null after the loop. Ignored by
  // the base.
  virtual void setChampsFixes(const char* /*fixes*/, int /*nbChamps*/) {}
  // The positions of the parameter fields that calcul_a_loc reads (through
  // set_parametres), for an element whose matrix depends on nothing else but
  // the element's geometry and conditions; false when the element does not
  // say, and then its matrix is assembled at every assembly. A solver may
  // keep the matrix of an earlier assembly only on this declaration.
  virtual bool champsLusParMatrice(std::vector<int>& /*positions*/) const { return false; }
  // The right-hand side without the matrix. An element whose calcul_b_loc
  // gives the same bits whether or not calcul_a_loc ran says so here (false
  // by default: every element computes both). Then an assembly that keeps
  // an earlier matrix may call setSecondMembreSeul(true) before the
  // set_parametres of an element whose conditions leave the system
  // unchanged (it may hand that element a table of free conditions in place
  // of its own): it calls no calcul_a_loc for that element and reads no a_loc,
  // so that set_parametres may leave out what only the matrix needs (the
  // element's matrix was built from the same geometry and fields, which the
  // kept matrix's print covers). The same holds for an element whose other
  // conditions the assembly applies, when it kept the a_loc this element
  // gave at the full assembly: after calcul_b_loc it writes that a_loc back
  // (every entry) before the conditions read it. The element still computes
  // whatever its b_loc reads, and its calcul_b_loc writes no a_loc. The flag
  // holds until the next call; the loop sets it false again when it ends.
  virtual bool calculeSecondMembreSeul() const { return false; }
  void setSecondMembreSeul(bool oui) { secondMembreSeul = oui; }
  // What such an element's right-hand side alone reads from its geometry
  // and from the fields its matrix reads, as values: after set_parametres at
  // the full assembly whose matrix is kept, the assembly may take them
  // (tailleEtatSecondMembre entries, 0 when the current element offers none;
  // donneEtatSecondMembre writes them) and hand the same element's values
  // back before its set_parametres in a kept-matrix assembly
  // (setEtatSecondMembre; null after the loop). The element may then use
  // them in place of computing them again: the same values, the same bits.
  virtual int tailleEtatSecondMembre() const { return 0; }
  // False when the next set_parametres reads no vertex of the simplex it is
  // handed (an element that takes its kept values instead): the assembly
  // may then hand it the simplex as the element before left it.
  virtual bool litSommets() const { return true; }
  virtual void donneEtatSecondMembre(double* /*etat*/) const {}
  void setEtatSecondMembre(const double* etat, int taille)
  {
    etatSecondMembre = etat;
    tailleEtatRecu = etat ? taille : 0;
  }
  // The rheology laws of the finite-element model's rheology models, one per
  // phase, in its order; the array stays the model's. Ignored by the base.
  virtual void setLoisRheologiques(LoiRheologique** lois, int nbLois);
  virtual int donneNbComposantes();
  virtual double vitesseReaction(double, double);
  virtual double* donneParametresCinetique();
  virtual const std::string& donneNom() const;
  virtual void alloue_a_b_loc();
  virtual void initialise_a_b_loc();
  virtual SolveurLocal* CloneMDF(ManagerDeFichier* bloc);
  virtual SolveurLocal* Clone();

  // A solver from a block's "Type"; null when the block has none. An
  // unregistered name ends the run on every process.
  static SolveurLocal* creeSolveurLocal(ManagerDeFichier* bloc);
  static SolveurLocal* creeSolveurLocalParNom(const std::string& nom);

  void setBlockSize(int bs) { blockSize = bs; }
  void setTaille(int lignes, int colonnes);
  int setOptionsChamps(int n, const int* options);
  int setResolution(int methode, int preconditionneur);
  void setSymetrique(int s) { symetrique = s; }
  void setEntite(int e) { entite = e; }

  int nbInconnuesLocales() const { return blockSize; }
  int getEntite() const { return entite; }
  int getResolution() const { return methode; }
  int getPreconditionneur() const { return preconditionneur; }
  int getOptionChamp(int i) const;
  int getNbOptionsChamps() const { return nbOptions; }
  int estSymetrique() const { return symetrique; }
  int donneNbNoeudsColonnes() const { return nbColonnes; }
  int donneNbNoeudsLignes() const { return nbLignesB; }
  int donneNbBlocsMatrice() const { return nbBlocsA; }
  double* donneA_loc() { return a_loc; }
  double* donneB_loc() { return b_loc; }
  // The block list of a coupling solver (read by the composite solvers).
  double* donneBlocMatrice(int j) { return blocsMatrices[j]; }
  // Null when the coupling solver has no right-hand-side list.
  double* donneBlocSecondMembre(int s) { return blocsSecondsMembres ? blocsSecondsMembres[s] : nullptr; }
  int donneNbBlocs() const { return nbBlocsListe; }
  int* donneIndicesBlocs() { return indicesBlocs; }

  // Entries of b_loc and of a_loc for the current sizes.
  long tailleB() const;
  long tailleA() const;

protected:
  int nbOptions = 0;
  int* options = nullptr;
  int methode = -1;
  int preconditionneur = -1;
  int entite = 0;
  int symetrique = 1;
  int blockSize = 0;
  int nbColonnes = 0;
  int nbLignes = 0;
  int nbBlocsA = 0;
  int nbLignesB = 0;
  double* a_loc = nullptr;
  double* b_loc = nullptr;
  double** blocsMatrices = nullptr;
  double** blocsSecondsMembres = nullptr;
  int nbBlocsListe = 0;
  int* indicesBlocs = nullptr;
  ManagerDeFichier* bloc = nullptr;
  // Set by the assembly (setSecondMembreSeul): b_loc alone for this element.
  bool secondMembreSeul = false;
  // Set by the assembly (setEtatSecondMembre): this element's kept values.
  const double* etatSecondMembre = nullptr;
  int tailleEtatRecu = 0;

private:
  void alloueSysteme();
};

RegistreParNom<SolveurLocal>& registreSolveursLocaux();
