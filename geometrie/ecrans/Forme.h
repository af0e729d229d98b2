#pragma once

// The movable solids that raster screens draw: an interface `Forme` (a box
// around the shape, translations and rotations of its position) and its
// extension `ZoneGeometrique` (an inside test, a copy), with five solids:
// Sphere, Cylindre, Ellipsoide, Parallelogramme and MultiSpheres. The mesh
// shape ModifMaillage implements Forme as well.
//
// Points and vectors are plain arrays of reals: `dimension` values for the
// shape's own points, three for the centre and axis of a rotation. Arrays
// returned by boiteMin, boiteMax and matriceRotation are new and the
// caller's; position() is the shape's own array.
//
// Rotations go through a unit quaternion turned into a 4 x 4 homogeneous
// matrix (rotation by the right-hand rule about a unit axis). In dimension 2
// the solids turn about (0, 0, 1) whatever axis is given, their points taken
// with a third coordinate 0.

#include <memory>
#include <string>
#include <vector>

class Forme {
public:
  Forme() = default;
  Forme(const Forme&) = default;
  Forme& operator=(const Forme&) = default;
  virtual ~Forme() = default;

  // Lower and upper corners of an axis-aligned box holding the shape.
  virtual std::unique_ptr<double[]> boiteMin() const;
  virtual std::unique_ptr<double[]> boiteMax() const;
  virtual void translater(const double* v);
  // Turns the shape about coordinate axis k (from 0) through the origin.
  virtual void tournerAutourAxe(int k, double angle, int d);
  // Turns the shape about the line through C along A.
  virtual void tourner(const double* C, const double* A, double angle);
  // P (three reals, changed in place) turned about the line through C along A.
  virtual void tournerPoint(double* P, const double* C, const double* A, double angle) const;
  // V (three reals) turned about the direction A.
  virtual void tournerVecteur(double* V, const double* A, double angle) const;
  // The reference point of the shape (its own array).
  virtual double* position();
  // Brings the shape back to the origin.
  virtual void reinitialiser();
  // The 4 x 4 rotation matrix of the quaternion of (A, angle), row by row;
  // the first argument is not used. A is not normalised on its own: the
  // quaternion is normalised as a whole.
  virtual std::unique_ptr<double[]> matriceRotation(const double* inutilise, const double* A, double angle) const;
  // h (four reals) := M h.
  virtual void appliqueMatrice(double* h, const double* M) const;

protected:
  // The line operations a class does not provide print.
  static void aImplementer();
};

class ZoneGeometrique : public Forme {
public:
  ZoneGeometrique() = default;
  ZoneGeometrique(const ZoneGeometrique&) = default;
  ZoneGeometrique& operator=(const ZoneGeometrique&) = default;

  // A deep copy of the same class (the caller's).
  virtual ZoneGeometrique* clone() const;
  virtual bool contient(const double* point) const;
  // The stretch [debut, fin] of the line through `point` along the first
  // axis (the other coordinates as given) outside which the solid holds no
  // point; debut > fin when the line misses it. False when the solid gives
  // no such stretch. Rounding may leave the bounds a little off: a user
  // widens them and tests the points with contient.
  virtual bool intervalleLigne(const double* point, double& debut, double& fin) const;
  virtual double rayon() const;

  int donneDimension() const { return dimension; }
  const std::string& donneNom() const { return nom; }

protected:
  int dimension = 0;
  std::string nom;  // the class name
};

// The open ball |p - c| < R.
class Sphere : public ZoneGeometrique {
public:
  Sphere(int dimension, const double* centre, double rayon);

  std::unique_ptr<double[]> boiteMin() const override;
  std::unique_ptr<double[]> boiteMax() const override;
  void translater(const double* v) override;
  void tourner(const double* C, const double* A, double angle) override;
  double* position() override { return centre.data(); }
  void reinitialiser() override;
  ZoneGeometrique* clone() const override { return new Sphere(*this); }
  bool contient(const double* p) const override;
  bool intervalleLigne(const double* p, double& debut, double& fin) const override;
  double rayon() const override { return R; }

private:
  std::vector<double> centre;
  double R = 0.0;
};

// Three-dimensional: the axis vector A (its length is the height) through
// the centre, radius R. The mantle is inside, the end discs outside.
class Cylindre : public ZoneGeometrique {
public:
  Cylindre(const double* centre, const double* axe, double rayon);

  std::unique_ptr<double[]> boiteMin() const override;
  std::unique_ptr<double[]> boiteMax() const override;
  void translater(const double* v) override;
  void tourner(const double* C, const double* A, double angle) override;
  double* position() override { return centre; }
  void reinitialiser() override;
  ZoneGeometrique* clone() const override { return new Cylindre(*this); }
  bool contient(const double* p) const override;
  bool intervalleLigne(const double* p, double& debut, double& fin) const override;
  double rayon() const override { return R; }

private:
  double axe[3] = {0.0, 0.0, 0.0};
  double R = 0.0;
  double centre[3] = {0.0, 0.0, 0.0};
  double demiHauteur = 0.0;  // |A| / 2
};

// Semi-axis a along the unit axis u, b across it; the boundary is inside.
class Ellipsoide : public ZoneGeometrique {
public:
  Ellipsoide(int dimension, const double* centre, const double* axe, double a, double b);

  std::unique_ptr<double[]> boiteMin() const override;
  std::unique_ptr<double[]> boiteMax() const override;
  void translater(const double* v) override;
  void tourner(const double* C, const double* A, double angle) override;
  double* position() override { return centre.data(); }
  // Does nothing.
  void reinitialiser() override {}
  ZoneGeometrique* clone() const override { return new Ellipsoide(*this); }
  bool contient(const double* p) const override;

private:
  // c_i -/+ the sum over the principal rows k of s_k |E_k,i|.
  std::unique_ptr<double[]> coin(double signe) const;

  std::vector<double> axe;  // unit
  double a = 0.0;
  double b = 0.0;
  std::vector<double> centre;
};

// c + the sum of t_i v_i with |t_i| <= 1/2: unit edges e_i and half-lengths
// h_i; the inside test is |(p - c) . e_i| <= h_i for every i.
class Parallelogramme : public ZoneGeometrique {
public:
  // n is 2 or 3; v3 is read only when n = 3.
  Parallelogramme(int n, const double* centre, const double* v1, const double* v2, const double* v3);

  std::unique_ptr<double[]> boiteMin() const override;
  std::unique_ptr<double[]> boiteMax() const override;
  void translater(const double* v) override;
  void tourner(const double* C, const double* A, double angle) override;
  double* position() override { return centre.data(); }
  // Centre at the origin and the longest edge turned towards the first axis.
  void reinitialiser() override;
  ZoneGeometrique* clone() const override { return new Parallelogramme(*this); }
  bool contient(const double* p) const override;

private:
  std::unique_ptr<double[]> coin(double signe) const;
  double* arete(int j) { return aretes.data() + static_cast<std::size_t>(j) * dimension; }
  const double* arete(int j) const { return aretes.data() + static_cast<std::size_t>(j) * dimension; }
  // Every edge direction turned by (A, angle), taken in three components.
  void tournerAretes(const double* A, double angle);

  std::vector<double> centre;
  std::vector<double> aretes;  // edge j at j * dimension
  std::vector<double> demiLongueurs;
};

// The union of m open balls.
class MultiSpheres : public ZoneGeometrique {
public:
  MultiSpheres(int dimension, int m, const double* centres, const double* rayons);
  // Arrays only: the centres unset but their third coordinates 0 in
  // dimension 3, the radii unset (0 here); for the random placement.
  MultiSpheres(int dimension, int m);

  std::unique_ptr<double[]> boiteMin() const override;
  std::unique_ptr<double[]> boiteMax() const override;
  void translater(const double* v) override;
  void tourner(const double* C, const double* A, double angle) override;
  // The centres, first sphere first.
  double* position() override { return centres.data(); }
  void reinitialiser() override;
  ZoneGeometrique* clone() const override { return new MultiSpheres(*this); }
  bool contient(const double* p) const override;

  // Radii r = 0.12 u + 0.08 and centres drawn in the box [coinMin, coinMax]
  // so that each sphere lies in it and overlaps no earlier one (touching
  // allowed), u a draw of the process's 15-bit generator over 32767. The
  // generator restarts from the master's clock, broadcast: every process
  // draws the same spheres. A sphere that finds no place in
  // nbEssaisMaximum draws ends the run ("Erreur :", status 1).
  void placeAleatoirement(const double* coinMax, const double* coinMin);
  // The same from the generator's current state (no seeding).
  void placeSelonTirages(const double* coinMax, const double* coinMin);

  static constexpr long nbEssaisMaximum = 1000000;

  int donneNombre() const { return nombre; }
  const double* donneCentre(int k) const { return centres.data() + static_cast<std::size_t>(k) * dimension; }
  double donneRayon(int k) const { return rayons[static_cast<std::size_t>(k)]; }

private:
  double* centreDe(int k) { return centres.data() + static_cast<std::size_t>(k) * dimension; }

  int nombre = 0;
  std::vector<double> centres;  // sphere k at k * dimension
  std::vector<double> rayons;
};
