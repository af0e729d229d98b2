#pragma once

// Pointwise items on rotations: conversions between the representations of
// a three-dimensional rotation, rotation matrices about an axis and their
// time derivative, a rigid rotation of positions and tensors about an axis
// through a point, the velocity of a rotating body, the small-perturbation
// rotation of a gradient and the steady Pom-Pom orientation in simple shear.
// Full tensors are n x n row by row; the sizes come from the fields, checked
// once per sweep in prepare (a size an item does not treat ends the run
// with "Erreur :").

#include "materiaux/fibres/ItemFibre.h"

namespace nuv {

// One input, a rotation in the representation "RepInitiale" (required):
//   "RotMatrix"            9  R row by row
//   "EulerAngles"          3  phi1, Phi, phi2 (R = Rz(phi2) Rx(Phi) Rz(phi1))
//   "EulerAxeAngle"        4  axis u1 u2 u3 (normalised on input), angle
//   "Quaternions"          4  vector part q0 q1 q2, scalar part q3
//   "RodriguesParameters"  3  axis times tan(angle / 2)
// Outputs: one per representation whose flag key equals 1, in the order of
// the table whatever the order of the keys (none: Euler angles, with a
// warning). "Degre" 1 reads and writes angles in degrees; "Precision"
// (1e-6) tells the null rotation and the half turn from the cosine of the
// angle. A representation asked as the input comes back as it was given.
class ISRepresentationRotation : public ItemFibre<ISRepresentationRotation>
{
public:
  static constexpr const char* nomClasse = "ISRepresentationRotation";
  using ItemFibre::ItemFibre;
  ISRepresentationRotation() = default;
  explicit ISRepresentationRotation(ManagerDeFichier* bloc);
  void prepare() override;
  void calcule() override;

  enum Representation { RotMatrix, EulerAngles, EulerAxeAngle, Quaternions, RodriguesParameters, Aucune };

private:
  Representation initiale = Aucune;
  int sorties[5] = {0, 0, 0, 0, 0};  // flags, in the order of Representation
  int degre = 0;
  double echelle = 1.0;
  double pi = 0.0;
  double epsilon = 1e-6;
};

// Inputs: axis u (n = 2 or 3 components), angular speed w, time t and an
// optional flag. Output: the n x n matrix of the rotation by w t about u
// (in the plane for n = 2), or with a flag of magnitude 1 at least its time
// derivative.
class ISMatriceRotation : public ItemFibre<ISMatriceRotation>
{
public:
  static constexpr const char* nomClasse = "ISMatriceRotation";
  using ItemFibre::ItemFibre;
  ISMatriceRotation() = default;
  void prepare() override;
  void calcule() override;
};

// Inputs: position x (n = 2 or 3), tensor S (n x n), axis direction u, a
// point p of the axis, angle theta. Outputs: R x + (I - R) p and R^T S,
// with R the rotation by theta about u (about the out-of-plane direction
// for n = 2). In three dimensions u and p have 3 components; in two, a
// 2-component axis or point turns in the plane, t = (I - R) p.
class ISRotationGenerale : public ItemFibre<ISRotationGenerale>
{
public:
  static constexpr const char* nomClasse = "ISRotationGenerale";
  using ItemFibre::ItemFibre;
  ISRotationGenerale() = default;
  void prepare() override;
  void calcule() override;
};

// Inputs: position x (n = 2 or 3), axis direction a (3 components, not read
// in two dimensions), centre c (n), angular speed w. Output: (w a) x (x - c),
// in two dimensions (-w (x2 - c2), w (x1 - c1)).
class ISCalculVitesseRotation : public ItemFibre<ISCalculVitesseRotation>
{
public:
  static constexpr const char* nomClasse = "ISCalculVitesseRotation";
  using ItemFibre::ItemFibre;
  ISCalculVitesseRotation() = default;
  void prepare() override;
  void calcule() override;
};

// Inputs: gradient G (n x n), vector b (n), tensor S (n x n). Outputs:
// R = I + (G - G^T) / 2, R b and R S R^T.
class ISRotationHPP : public ItemFibre<ISRotationHPP>
{
public:
  static constexpr const char* nomClasse = "ISRotationHPP";
  using ItemFibre::ItemFibre;
  ISRotationHPP() = default;
  void prepare() override;
  void calcule() override;
};

// Inputs: two scalars whose product is the Weissenberg number W. Output: the
// steady orientation tensor of the Pom-Pom model in simple shear, compact,
// 3 components (two dimensions) or 6 (three). At W = 0 the isotropic limit.
class ISOrientationPomPomShear : public ItemFibre<ISOrientationPomPomShear>
{
public:
  static constexpr const char* nomClasse = "ISOrientationPomPomShear";
  using ItemFibre::ItemFibre;
  ISOrientationPomPomShear() = default;
  void prepare() override;
  void calcule() override;
};

} // namespace nuv
