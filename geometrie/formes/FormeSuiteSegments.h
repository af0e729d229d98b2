#pragma once

// The chain of segments "SuiteDeSegments" in local coordinates (registered as
// "SuiteDeSegments1" to "SuiteDeSegments3"): the polyline through the
// "Data.NbPoints" points of "Data.Points" (no closing segment is added: a
// closed outline repeats its first point at the end). The value is the
// distance to the chain (all d coordinates), positive when the point is
// inside and "Ferme" (default 1) is not 0, negative otherwise. Inside is
// decided in the plane of the first two coordinates (in 3-D the region is a
// prism along the third axis):
//   - without "Data.Normale", by the parity of the crossings of the upward
//     vertical ray (a vertex right above the point counts for both its
//     segments);
//   - with it, when the ray from the point along the normal crosses any
//     segment not parallel to the normal (sine below 0.001), so that an open
//     profile has an inside.
// The common inside test. In dimension 1 the shape is a stub: every
// evaluation says so on standard output (every process) and answers 0.

#include "geometrie/formes/FormeAnalytique.h"

#include <vector>

template <int d>
class FormeSuiteSegments : public FormeAnalytique<FormeSuiteSegments, d>
{
public:
  static constexpr const char* motType = "SuiteDeSegments";

  using FormeAnalytique<FormeSuiteSegments, d>::FormeAnalytique;
  FormeSuiteSegments() = default;
  // A missing "Data.NbPoints" ("Probleme : FormeSuiteSegments sans la clef
  // NbPoints !"), fewer than 2 points, a "Data.Points" list shorter than
  // n x d or a normal with no component in the plane of the first two
  // coordinates end the run (master message, status 1); a missing
  // "Data.Points" throws "Cle introuvable" as every value stream does.
  explicit FormeSuiteSegments(ManagerDeFichier* bloc);

  double distanceSignee(const double* x) override;

  // The n points, point after point; segment i runs from point i to i + 1:
  // its vector, and its squared length.
  std::vector<double> points, segments, longueursCarrees;
  // d reals, empty without "Data.Normale".
  std::vector<double> normale;
  // Per segment, 1 when it is parallel to the normal (empty without one).
  std::vector<unsigned char> paralleles;
  int n = 0;
  int ferme = 1;

private:
  // The inside test in the plane of the first two coordinates.
  bool estDedansPlan(const double* x) const;
};

template <>
double FormeSuiteSegments<1>::distanceSignee(const double* x);

extern template class FormeSuiteSegments<1>;
extern template class FormeSuiteSegments<2>;
extern template class FormeSuiteSegments<3>;

void enregistreFormeSuiteSegments();
