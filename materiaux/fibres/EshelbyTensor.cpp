/*
 * Computes the closed-form components of the Eshelby tensor and lays them out in a zeroed array
 * that can be read as a matrix. calcule does all of it in one call, while init clears the
 * components and frees the array. The components do not depend on N, which governs only the array,
 * so a caller may use them without the entries.
 */
#include "materiaux/fibres/EshelbyTensor.h"

#include <cmath>
#include <cstddef>

void EshelbyTensor::init()
{
  S1111 = S2222 = S2233 = S2211 = S1122 = S2323 = S1212 = 0.0;
  entrees.reset();
}

void EshelbyTensor::calcule(int N, double nu, double alpha)
{
  M = N * N;
  nbEntrees = M * M;
  // The trailing () zeroes the entries that place does not write. The reset also frees the array
  // of an earlier call, so a pointer taken from it is no longer valid.
  entrees.reset(new double[static_cast<std::size_t>(nbEntrees > 0 ? nbEntrees : 0)]());
  const double a2 = alpha * alpha;
  const double e = a2 - 1;
  // For alpha = 2, e = 3 and g = 0.8264.
  const double g = alpha * (alpha * std::sqrt(e) - std::log(alpha + std::sqrt(e))) / std::pow(e, 1.5);
  const double D = 1 - nu;
  const double m = 1 - 2 * nu;
  S1111 = (m + (3 * a2 - 1) / e - (m + 3 * a2 / e) * g) / (2 * D);
  S2222 = (1.5 * a2 / e + (m - 2.25 / e) * g) / (4 * D);
  S2233 = (0.5 * a2 / e - (0.75 / e + m) * g) / (4 * D);
  S2211 = (-a2 / e + 0.5 * g * (3 * a2 / e - 1 + 2 * nu)) / (2 * D);
  S1122 = (2 * nu - 1 - 1 / e + (m + 1.5 / e) * g) / (2 * D);
  S2323 = (0.5 * a2 / e + (m - 0.75 / e) * g) / (4 * D);
  S1212 = (m - (a2 + 1) / e - 0.5 * (m - 3 * (a2 + 1) / e) * g) / (4 * D);
  // With N = 3, (1,1,2,2) goes to (3 + 1) * 9 + (6 + 2) = 44.
  const auto place = [&](int i, int j, int k, int l, double v) { entrees[(i * N + j) * M + (k * N + l)] = v; };
  if (N == 3) {
    place(0, 0, 0, 0, S1111);
    place(1, 1, 1, 1, S2222);
    place(2, 2, 2, 2, S2222);
    place(1, 1, 2, 2, S2233);
    place(2, 2, 1, 1, S2233);
    place(1, 1, 0, 0, S2211);
    place(2, 2, 0, 0, S2211);
    place(0, 0, 1, 1, S1122);
    place(0, 0, 2, 2, S1122);
    place(1, 2, 1, 2, S2323);
    place(2, 1, 2, 1, S2323);
    place(0, 1, 0, 1, S1212);
    place(0, 2, 0, 2, S1212);
  } else if (N == 2) {
    place(0, 0, 0, 0, S1111);
    place(1, 1, 1, 1, S2222);
    place(0, 0, 1, 1, S2211);
    place(1, 1, 0, 0, S1122);
    place(1, 0, 0, 1, S1212);
  }
}
