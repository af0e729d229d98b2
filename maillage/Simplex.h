#pragma once

// Geometry of one simplex element: node coordinates and what the element
// loops derive from them (measure, Jacobian and its inverse, outward face
// normals, quality, barycentric coordinates, circumcentre, distances).
//
// One class per code dimension + 10 x node count:
//   Simplex1D 21, Simplex1D2d 22, Simplex2D 32, Simplex2D3d 33, Simplex3D 43.
// Simplex::creeSimplex asks the registered prototypes in registration order.
//
// A working object is refilled element after element through donneNoeud;
// nothing is recomputed when the coordinates change, so a caller asks again
// for what it needs (calculMesure first: the circumcentres and Simplex2D's
// quality read the stored measure).
//
// Every class holds its arrays as members and points the base's pointer
// members at them; a copy points at its own arrays. Face i is the face opposite
// node i, listed so that the normals point outward for counter-clockwise
// triangles and positively oriented tetrahedra. The last face (nodes 0 to
// nbNoeuds - 2) is also how a boundary face sits in an element-sized simplex:
// the face's nodes first, the last node a placeholder.

#include "utilitaires/Exemplaire.h"

#include <array>

class Simplex {
public:
  // Registering constructor of the prototypes: appends to the prototype list.
  explicit Simplex(Exemplaire);
  virtual ~Simplex() = default;
  Simplex& operator=(const Simplex&) = delete;

  // Centroid; a null output gets a new array of `dimension` values (caller's).
  virtual double* barycentre(double* sortie);
  // Solves for the nbNoeuds barycentric coordinates of the point; a null
  // output gets a new array (caller's).
  virtual double* coordonneesBarycentriques(const double* point, double* sortie);
  virtual void calculJacobienInverse() = 0;
  virtual void calculJacobien() = 0;
  // Stores the measure in `mesure`, writes it through the pointer when given.
  virtual double calculMesure(double* sortie) = 0;
  virtual double calculQualite() = 0;
  virtual void calculNormales(double* sortie) = 0;
  virtual double* normaleUnitaire(double* sortie) = 0;
  // Writes the radius and the centre; returns the radius pointer.
  virtual double* centreCirconscrit(double* rayon, double* centre);
  // Signed distance from the point to the last face (positive on the side its
  // normal points to). Simplex2D requires the cosine output; the foot output
  // may be null.
  virtual double distanceSigneeFace(const double* point, double* cosinus, double* pied);
  virtual double distancePoint(const double* point, double* pied, double tolerance, double borne);
  // A new default object of the class when dimension + 10 x nbNoeuds is its code.
  virtual Simplex* creeSiCode(int dimension, int nbNoeuds) const = 0;

  // The first registered class that accepts the pair, or null; caller owns it.
  static Simplex* creeSimplex(int dimension, int nbNoeuds);

  int getDimension() const { return dimension; }
  int getNbNoeuds() const { return nbNoeuds; }
  double* donneNoeud(int i) { return coordonnees + i * dimension; }
  const double* donneNoeud(int i) const { return coordonnees + i * dimension; }
  const int* donneFace(int i) const { return faces + i * (nbNoeuds - 1); }
  // Row j of the inverse Jacobian: the gradient of the shape function of
  // node j + 1 (node 0's is minus the sum of the rows).
  const double* getLigneGradient(int j) const { return jacobienInverse + j * dimension; }
  // Row j of the Jacobian (calculJacobien): entry k is coordinate j of the
  // edge vector from node 0 to node k + 1.
  const double* getLigneJacobien(int j) const { return jacobien + j * dimension; }
  const double* getNormaleFace(int j) const { return normales + j * dimension; }

  // Edge lengths over all node pairs: 0 the smallest, 1 the mean, 2 the largest.
  double calcul_arete(int choix) const;
  // The same over the edges from node `noeud`.
  double calcul_arete_AuxNoeuds(int choix, int noeud) const;
  void boiteEnglobante(double* min, double* max) const;
  // Box of nodes 0 to nbNoeuds - 2 only (a boundary face with its placeholder).
  void boiteEnglobanteSommets(double* min, double* max) const;
  double tailleBoiteMax() const;
  double tailleBoiteMin() const;
  void simplexDeReference();

  // Metric given as the values of node 0 of an element-local value set:
  // `nbComposantes` 1 is a size h, otherwise a dimension x dimension matrix
  // (row-major); null means no metric. estTenseur non-zero: a metric tensor
  // (lengths sqrt(v.Mv)); zero: a linear map (lengths |Mv|).
  void calculTailleMetriqueValeurs(const double* metrique, int nbComposantes, int estTenseur);
  // `determinant` is the value set's determinant (used for a matrix metric).
  void calculMesureMetriqueValeurs(const double* metrique, int nbComposantes, double determinant,
                                   int estTenseur);

  // The same from an element-local value set (SimplexChampDefaut) or null:
  // node 0's values, its component count and its determinant are used.
  template <class Valeurs>
  void calculTailleMetrique(Valeurs* metrique, int estTenseur)
  {
    if (metrique == nullptr) calculTailleMetriqueValeurs(nullptr, 0, estTenseur);
    else calculTailleMetriqueValeurs(metrique->getValeursNoeud(0), metrique->getNbComposantes(), estTenseur);
  }
  template <class Valeurs>
  void calculMesureMetrique(Valeurs* metrique, int estTenseur)
  {
    if (metrique == nullptr) {
      calculMesureMetriqueValeurs(nullptr, 0, 0.0, estTenseur);
      return;
    }
    const int n = metrique->getNbComposantes();
    calculMesureMetriqueValeurs(metrique->getValeursNoeud(0), n, n == 1 ? 0.0 : metrique->determinant(),
                                estTenseur);
  }

  // The inverse of the measure of the regular element of unit edges,
  // de! 2^(de/2) / sqrt(nbNoeuds) with de = nbNoeuds - 1 the element's own
  // dimension, into constanteQualiteMetrique.
  void calculNormalisation();
  // From tailleMetrique L and mesureMetrique V (computed first in the same
  // metric), the quality min(q, min(L, 1/L)^de) with q =
  // constanteQualiteMetrique V / L^de, into qualiteMetrique: 1 for a regular
  // element of unit edges in the metric, less for a distorted one and for
  // one too large or too small for the metric.
  void calculCritere();

  // Shape quality in a metric and its normalisation constant, written and read
  // by the element criterion.
  double qualiteMetrique = 0.0;
  double constanteQualiteMetrique = 0.0;
  double mesure = -1.0;  // length, area or volume; -1 until first computed
  double mesureMetrique = 0.0;
  double tailleMetrique = 0.0;  // root-mean-square edge length in the metric

protected:
  Simplex(int dimension, int nbNoeuds);
  Simplex(const Simplex&) = default;  // the derived copy re-points the arrays

  int dimension = 0;
  int nbNoeuds = 0;
  double* coordonnees = nullptr;      // node i at i * dimension
  const int* faces = nullptr;         // face i at i * (nbNoeuds - 1)
  double* normales = nullptr;         // face i at i * dimension
  double* mesuresFaces = nullptr;     // Simplex2D and Simplex2D3d only
  double* jacobienInverse = nullptr;  // dimension x dimension, row-major
  double* jacobien = nullptr;         // dimension x dimension, row-major
};

class Simplex1D : public Simplex {
public:
  static const int code = 21;
  Simplex1D();
  explicit Simplex1D(Exemplaire e) : Simplex(e) {}
  Simplex1D(const Simplex1D& s);

  void calculJacobienInverse() override;
  void calculJacobien() override;
  double calculMesure(double* sortie) override;
  double calculQualite() override { return 1.0; }
  void calculNormales(double* sortie) override;
  double* normaleUnitaire(double*) override { return nullptr; }
  double* centreCirconscrit(double* rayon, double* centre) override;
  Simplex* creeSiCode(int dimension, int nbNoeuds) const override;

private:
  void pointe();
  std::array<double, 2> x_{};
  std::array<double, 1> jac_{};
  std::array<double, 1> jacInv_{};
  std::array<double, 2> norm_{};  // one value per end node
};

// Segment in the plane (boundary faces of 2D meshes).
class Simplex1D2d : public Simplex {
public:
  static const int code = 22;
  Simplex1D2d();
  explicit Simplex1D2d(Exemplaire e) : Simplex(e) {}
  Simplex1D2d(const Simplex1D2d& s);

  // (r, 1 - r) with r the distance to node 1 over the length; the output must
  // not be null.
  double* coordonneesBarycentriques(const double* point, double* sortie) override;
  void calculJacobienInverse() override;
  void calculJacobien() override;
  double calculMesure(double* sortie) override;
  double calculQualite() override { return 1.0; }
  // The outward directions along the segment: -1 at node 0, +1 at node 1.
  void calculNormales(double* sortie) override;
  double* normaleUnitaire(double* sortie) override;
  Simplex* creeSiCode(int dimension, int nbNoeuds) const override;

private:
  void pointe();
  std::array<double, 4> x_{};
  std::array<double, 2> jac_{};
  std::array<double, 2> jacInv_{};
  // The two scalar normals sit in the first two slots. getNormaleFace strides
  // by `dimension`, so the array has room for two faces of two values each.
  std::array<double, 4> norm_{};
};

class Simplex2D : public Simplex {
public:
  static const int code = 32;
  Simplex2D();
  explicit Simplex2D(Exemplaire e) : Simplex(e) {}
  Simplex2D(const Simplex2D& s);

  void calculJacobienInverse() override;
  void calculJacobien() override;
  double calculMesure(double* sortie) override;
  double calculQualite() override;
  void calculNormales(double* sortie) override;
  double* normaleUnitaire(double*) override { return nullptr; }
  double* centreCirconscrit(double* rayon, double* centre) override;
  double distanceSigneeFace(const double* point, double* cosinus, double* pied) override;
  Simplex* creeSiCode(int dimension, int nbNoeuds) const override;

private:
  void pointe();
  std::array<double, 6> x_{};
  std::array<double, 4> jac_{};
  std::array<double, 4> jacInv_{};
  std::array<double, 6> norm_{};
  std::array<double, 3> mesF_{};
};

// Triangle in space (boundary faces of 3D meshes, surface meshes). Its
// Jacobians, normals and face measures are never computed.
class Simplex2D3d : public Simplex {
public:
  static const int code = 33;
  Simplex2D3d();
  explicit Simplex2D3d(Exemplaire e) : Simplex(e) {}
  Simplex2D3d(const Simplex2D3d& s);

  double* coordonneesBarycentriques(const double* point, double* sortie) override;
  void calculJacobienInverse() override {}
  void calculJacobien() override {}
  double calculMesure(double* sortie) override;
  double calculQualite() override;
  void calculNormales(double*) override {}
  // Unit normal e1 x e2 / |e1 x e2| into normaleUnitaireStockee; the argument
  // is ignored.
  double* normaleUnitaire(double* sortie) override;
  double distanceSigneeFace(const double* point, double* cosinus, double* pied) override;
  double distancePoint(const double* point, double* pied, double tolerance, double borne) override;
  Simplex* creeSiCode(int dimension, int nbNoeuds) const override;

  std::array<double, 3> normaleUnitaireStockee{};

private:
  void pointe();
  std::array<double, 9> x_{};
  std::array<double, 9> jac_{};
  std::array<double, 9> jacInv_{};
  std::array<double, 9> norm_{};
  std::array<double, 3> mesF_{};
};

class Simplex3D : public Simplex {
public:
  static const int code = 43;
  Simplex3D();
  explicit Simplex3D(Exemplaire e) : Simplex(e) {}
  Simplex3D(const Simplex3D& s);

  void calculJacobienInverse() override;
  void calculJacobien() override;
  // Signed: negative for an inverted tetrahedron.
  double calculMesure(double* sortie) override;
  double calculQualite() override;
  void calculNormales(double* sortie) override;
  double* normaleUnitaire(double*) override { return nullptr; }
  double* centreCirconscrit(double* rayon, double* centre) override;
  double distanceSigneeFace(const double* point, double* cosinus, double* pied) override;
  Simplex* creeSiCode(int dimension, int nbNoeuds) const override;

private:
  void pointe();
  std::array<double, 12> x_{};
  std::array<double, 9> jac_{};
  std::array<double, 9> jacInv_{};
  std::array<double, 12> norm_{};
};

// Start-up registration of one prototype per class, called from the ordered
// table of enregistrement/SequenceEnregistrement.cpp.
void enregistreSimplex1D();
void enregistreSimplex1D2d();
void enregistreSimplex2D();
void enregistreSimplex2D3d();
void enregistreSimplex3D();
