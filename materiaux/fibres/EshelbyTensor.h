#pragma once

// The Eshelby tensor S of a prolate spheroidal inclusion whose axis is the
// first coordinate axis, in an isotropic matrix of Poisson ratio nu, for an
// aspect ratio alpha (length over diameter) above 1, in closed form. With
// e = alpha^2 - 1 and g = alpha (alpha sqrt(e) - ln(alpha + sqrt(e))) / e^1.5,
// the seven independent components (axis 1 the fibre axis) are kept, and the
// N^4 entries at (i N + j) N^2 + (k N + l):
//   N = 3: S1111 at (0,0,0,0); S2222 at (1,1,1,1), (2,2,2,2); S2233 at
//          (1,1,2,2), (2,2,1,1); S2211 at (1,1,0,0), (2,2,0,0); S1122 at
//          (0,0,1,1), (0,0,2,2); S2323 at (1,2,1,2), (2,1,2,1); S1212 at
//          (0,1,0,1), (0,2,0,2);
//   N = 2: S1111 at (0,0,0,0), S2222 at (1,1,1,1), S2211 at (0,0,1,1),
//          S1122 at (1,1,0,0), S1212 at (1,0,0,1);
//   any other N: zeros.
// Nothing guards alpha: at 1 and below the components are not finite.

#include <memory>

class EshelbyTensor
{
public:
  EshelbyTensor() { init(); }
  EshelbyTensor(const EshelbyTensor&) = delete;
  EshelbyTensor& operator=(const EshelbyTensor&) = delete;
  virtual ~EshelbyTensor() = default;

  virtual void init();
  virtual void calcule(int N, double nu, double alpha);

  int M = 0;           // N^2, the index pairs
  int nbEntrees = 0;   // N^4
  double S1111 = 0, S2222 = 0, S2233 = 0, S2211 = 0, S1122 = 0, S2323 = 0, S1212 = 0;
  // N^4 entries, null until calcule; read as an M x M matrix row by row.
  std::unique_ptr<double[]> entrees;
};
