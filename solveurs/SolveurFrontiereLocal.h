#pragma once

// Base of the boundary-face local solvers: a root class of its own whose face
// system has the layout of SolveurLocal's element system (a_loc is null when
// the system has no columns), and the registry of face-solver classes.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ManagerDeFichier;
namespace nuv {
class IntegSimplex;
}
class Simplex;
class SimplexChamp;
class TabCL;

class SolveurFrontiereLocal {
public:
  // Prototype constructor: registers this object under `nom` (the first
  // registration stays) and prints "SolveurFrontiereLocal : " when verbose.
  SolveurFrontiereLocal(Exemplaire, const std::string& nom);
  explicit SolveurFrontiereLocal(ManagerDeFichier* bloc);
  SolveurFrontiereLocal();
  // Sizes given; the face system is allocated (not zeroed).
  SolveurFrontiereLocal(int blockSize, int lignes, int colonnes);
  SolveurFrontiereLocal(const SolveurFrontiereLocal&) = delete;
  SolveurFrontiereLocal& operator=(const SolveurFrontiereLocal&) = delete;

  // Same text form as SolveurLocal::affiche; returns the block count.
  virtual int affiche(std::ostream& flux);
  virtual void lire(std::istream& flux);
  virtual ~SolveurFrontiereLocal();
  virtual void initialise(int dimension, int nbSommets) = 0;
  virtual int set_parametres(Simplex* face, int nbChamps, SimplexChamp** valeurs, TabCL* conditions) = 0;
  virtual void calcul_a_loc() = 0;
  virtual void calcul_b_loc() = 0;
  virtual const std::string& donneNom() const = 0;
  virtual void alloue_a_b_loc();
  virtual void initialise_a_b_loc();
  virtual SolveurFrontiereLocal* CloneMDF(ManagerDeFichier* bloc) = 0;
  virtual SolveurFrontiereLocal* Clone() = 0;

  // A face solver from a block's "Type"; null when the block has none. An
  // unregistered name ends the run on every process.
  static SolveurFrontiereLocal* creeSolveurFrontiereLocal(ManagerDeFichier* bloc);
  static SolveurFrontiereLocal* creeParNom(const std::string& nom);

  void setIndice(int i) { indice = i; }
  void setIndiceSecondaire(int i) { indiceSecondaire = i; }
  void setBlockSize(int bs) { blockSize = bs; }
  void setTaille(int lignes, int colonnes);
  void setBlockSizeVolumique(int bs) { blockSizeVolumique = bs; }
  int setSimplex(Simplex* face, TabCL* conditions);
  void setSimplexVolumique(Simplex* element) { simplexVolumique = element; }
  int donneType() const { return type; }
  double* donneA_loc() { return a_loc; }
  double* donneB_loc() { return b_loc; }
  int nbInconnuesLocales() const { return blockSize; }
  int donneNbNoeudsLignes() const { return nbLignesB; }
  int donneNbNoeudsColonnes() const { return nbColonnes; }

  long tailleB() const;
  long tailleA() const;

protected:
  // The set-up every face solver runs in its initialise: the dimension d and
  // the row's node count nn = d + 1 (the d face nodes, then one last slot),
  // the face system of nn x nn nodes with the volume solver's block size
  // (first integer 1 for the solvers with a face matrix, second integer 0),
  // the face rule (degree 2 on the d - 1 dimensional face) and the face
  // shape table phiFace[i * nbPointsFace + q] (face node i, point q). The
  // block's "NbChampParametre" below `minimum`, a dimension other than 2 or
  // 3, or a volume block size below d end the run. A law of `inconnues`
  // unknowns per node (a scalar law: 1) asks the volume solver for exactly
  // that many instead.
  void initialiseFace(int dimension, int nbSommets, bool avecMatrice, int minimum, int inconnues = 0);
  // The barycentric vector of face point q extended with 0 for the last slot
  // (nn values), as a row's parameter value sets are combined.
  const double* poidsPointFace(int q);
  // Component k of row node i is imposed by the row's conditions.
  bool estImpose(int i, int k) const;
  // The face's unit normal (Simplex::normaleUnitaire) into `normale` (d
  // values), turned towards the row's last node when the volume simplex
  // holds it as a vertex. On a boundary face that is the opposite vertex of
  // the element that owns the face: the normal then points into the
  // element, as the face simplex's own normal does on a positively oriented
  // element, whatever the element's orientation (the face's node order
  // follows it, and an inverted element would turn the load round).
  // Without that vertex the face's own orientation is kept.
  void normaleVersElement(double* normale) const;

  std::unique_ptr<nuv::IntegSimplex> regleFace;
  std::vector<double> phiFace;
  std::vector<double> poidsFace;
  int nbPointsFace = 0;
  int nbNoeudsLigne = 0;

  int indice = 1;
  int indiceSecondaire = 0;
  int blockSize = 0;
  int nbColonnes = 0;
  int nbLignes = 0;
  int nbBlocsA = 0;
  int nbLignesB = 0;
  double* a_loc = nullptr;
  double* b_loc = nullptr;
  ManagerDeFichier* bloc = nullptr;
  int blockSizeVolumique = 0;
  Simplex* face = nullptr;
  int nbNoeudsFace = 0;
  int dimensionFace = 0;
  double mesureFace = 0.0;
  TabCL* conditions = nullptr;
  Simplex* simplexVolumique = nullptr;
  // 0: the mesh's boundary faces; 1: the multi-body faces.
  int type = 0;

private:
  void alloueSysteme();
};

RegistreParNom<SolveurFrontiereLocal>& registreSolveursFrontiereLocaux();
