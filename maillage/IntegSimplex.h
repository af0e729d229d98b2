#pragma once

// Quadrature rules on the reference simplex. A rule lists points by their
// barycentric coordinates (dimension + 1 per point) and one weight per point;
// the weights sum to 1, so an integral over an element is
// mesure x sum_i poids_i f(point_i).
//
// Kind 1 is a plain rule. Kind 3 is a composite rule (the Bulle classes): the
// element is split into the dimension + 1 sub-simplices formed by its centroid
// and each face s (face numbering of Simplex), and the plain rule of the same
// degree is applied on each; the points are grouped by sub-simplex and the
// nbPoints weights are shared by every group.
//
// nuv::IntegSimplex::creeIntegSimplex asks the registered rules in
// registration order; no two rules accept the same request.

#include "utilitaires/Exemplaire.h"

#include <initializer_list>
#include <vector>

namespace nuv {

// The kind of a plain rule.
inline constexpr int genreStandard = 1;

class IntegSimplex {
public:
  // Registering constructor of the prototypes; a prototype holds no arrays.
  explicit IntegSimplex(Exemplaire);
  virtual ~IntegSimplex() = default;

  // A new rule of the class when it accepts (dimension, degree, kind), else
  // null. Degree and kind are only read.
  virtual IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const = 0;

  // The first registered rule that accepts, or null; the caller owns it.
  static IntegSimplex* creeIntegSimplex(int dimension, const int* degre, const int* genre);

  const double* donnePoint(int i) const { return points.data() + i * (dimension + 1); }
  // Point j of sub-simplex s of a composite rule.
  const double* donnePointSousSimplexe(int s, int j) const
  {
    return points.data() + (s * nbPoints + j) * (dimension + 1);
  }
  double donnePoids(int i) const { return poids[i]; }
  int donneNbPoints() const { return nbPoints; }
  int donneDimension() const { return dimension; }
  int donneDegre() const { return degre; }

protected:
  IntegSimplex() = default;
  // A working rule: `nbGroupes` groups of nbPoints points (1 for a plain rule).
  IntegSimplex(int dimension, int degre, int nbPoints, int nbGroupes, std::initializer_list<double> points,
               std::initializer_list<double> poids);

  // Plain and composite rules: dimension + 10 x kind equals code / 10 and the
  // degree lies in the class's range (below 2 for codes ending in 1, 2 or 3
  // for 113, 4 or 5 for 115, the last digit otherwise).
  static bool accepteStandard(int code, int dimension, int degre, int genre);
  // The 3D3d rules: 100 x kind + 10 x dimension + degree equals the code.
  static bool accepte3D3d(int code, int dimension, int degre, int genre);

  int dimension = 0;
  int degre = 0;
  int nbPoints = 0;
  std::vector<double> points;  // (dimension + 1) per point, point after point
  std::vector<double> poids;   // nbPoints weights
};

// On the triangle.
class IntegSimplex2DP1 : public IntegSimplex {
public:
  static const int code = 121;
  IntegSimplex2DP1();
  explicit IntegSimplex2DP1(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex2DP2 : public IntegSimplex {
public:
  static const int code = 122;
  IntegSimplex2DP2();
  explicit IntegSimplex2DP2(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex2DP3 : public IntegSimplex {
public:
  static const int code = 123;
  IntegSimplex2DP3();
  explicit IntegSimplex2DP3(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex2DP4 : public IntegSimplex {
public:
  static const int code = 124;
  IntegSimplex2DP4();
  explicit IntegSimplex2DP4(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex2DBulleP1 : public IntegSimplex {
public:
  static const int code = 321;
  IntegSimplex2DBulleP1();
  explicit IntegSimplex2DBulleP1(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex2DBulleP2 : public IntegSimplex {
public:
  static const int code = 322;
  IntegSimplex2DBulleP2();
  explicit IntegSimplex2DBulleP2(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex2DBulleP3 : public IntegSimplex {
public:
  static const int code = 323;
  IntegSimplex2DBulleP3();
  explicit IntegSimplex2DBulleP3(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

// Not available: building one ends the job.
class IntegSimplex2DBulleP4 : public IntegSimplex {
public:
  static const int code = 324;
  IntegSimplex2DBulleP4();
  explicit IntegSimplex2DBulleP4(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

// On the tetrahedron.
class IntegSimplex3DP1 : public IntegSimplex {
public:
  static const int code = 131;
  IntegSimplex3DP1();
  explicit IntegSimplex3DP1(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex3DP2 : public IntegSimplex {
public:
  static const int code = 132;
  IntegSimplex3DP2();
  explicit IntegSimplex3DP2(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex3DP3 : public IntegSimplex {
public:
  static const int code = 133;
  IntegSimplex3DP3();
  explicit IntegSimplex3DP3(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

// Reached only with dimension 0 and kind 3. Their weights sum to 4; the points
// of 3D3dP2 are stored as twelve triples (the last 12 values are 0).
class IntegSimplex3D3dP0 : public IntegSimplex {
public:
  static const int code = 300;
  IntegSimplex3D3dP0();
  explicit IntegSimplex3D3dP0(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex3D3dP1 : public IntegSimplex {
public:
  static const int code = 301;
  IntegSimplex3D3dP1();
  explicit IntegSimplex3D3dP1(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex3D3dP2 : public IntegSimplex {
public:
  static const int code = 302;
  IntegSimplex3D3dP2();
  explicit IntegSimplex3D3dP2(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex3DBulleP1 : public IntegSimplex {
public:
  static const int code = 331;
  IntegSimplex3DBulleP1();
  explicit IntegSimplex3DBulleP1(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex3DBulleP2 : public IntegSimplex {
public:
  static const int code = 332;
  IntegSimplex3DBulleP2();
  explicit IntegSimplex3DBulleP2(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex3DBulleP3 : public IntegSimplex {
public:
  static const int code = 333;
  IntegSimplex3DBulleP3();
  explicit IntegSimplex3DBulleP3(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

// On the segment (Gauss-Legendre with 1, 2 and 3 points).
class IntegSimplex1DP1 : public IntegSimplex {
public:
  static const int code = 111;
  IntegSimplex1DP1();
  explicit IntegSimplex1DP1(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex1DP3 : public IntegSimplex {
public:
  static const int code = 113;
  IntegSimplex1DP3();
  explicit IntegSimplex1DP3(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

class IntegSimplex1DP5 : public IntegSimplex {
public:
  static const int code = 115;
  IntegSimplex1DP5();
  explicit IntegSimplex1DP5(Exemplaire e) : IntegSimplex(e) {}
  IntegSimplex* creeSiCode(int dimension, const int* degre, const int* genre) const override;
};

}  // namespace nuv

// Start-up registration of one prototype per rule, called from the ordered
// table of enregistrement/SequenceEnregistrement.cpp.
void enregistreIntegSimplex2DP1();
void enregistreIntegSimplex2DP2();
void enregistreIntegSimplex2DP3();
void enregistreIntegSimplex2DP4();
void enregistreIntegSimplex2DBulleP1();
void enregistreIntegSimplex2DBulleP2();
void enregistreIntegSimplex2DBulleP3();
void enregistreIntegSimplex2DBulleP4();
void enregistreIntegSimplex3DP1();
void enregistreIntegSimplex3DP2();
void enregistreIntegSimplex3DP3();
void enregistreIntegSimplex3D3dP0();
void enregistreIntegSimplex3D3dP1();
void enregistreIntegSimplex3D3dP2();
void enregistreIntegSimplex3DBulleP1();
void enregistreIntegSimplex3DBulleP2();
void enregistreIntegSimplex3DBulleP3();
void enregistreIntegSimplex1DP1();
void enregistreIntegSimplex1DP3();
void enregistreIntegSimplex1DP5();
