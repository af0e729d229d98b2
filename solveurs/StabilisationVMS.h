#pragma once

// Pieces of the stabilisation parameters shared by the variational
// multiscale flow elements on P1 simplices (d + 1 vertices, constant
// gradients g[i * d + k]): the element length along the mean velocity, the
// grad-div parameter, the size tensor of the element and the directional
// parameters built from it.

class Simplex;

namespace StabilisationVMS {

// The streamline length 2 |u| / sum_i |u . grad N_i| of the mean velocity u
// (norm |u|); when that sum is not above 1e-10 (u at rest, or along no
// gradient), the element's smallest edge.
double longueurElement(const Simplex& element, int d, const double* g, const double* u, double norme);

// tau_C = xi h |u| / 2, xi = min(Re / 3, 1) with the element Reynolds number
// Re = |u| h rho / (2 mu) (infinite when mu = 0), never below 1e-6.
double tauC(double norme, double h, double rho, double mu);

// The size tensor G = M^-1 of the element, M = (n / 2) sum_i (grad N_i
// grad N_i^T + |grad N_i|^2 I) (d x d, row-major). Returns false, G left
// unset, when M has no finite inverse.
bool tenseurMetrique(int d, const double* g, double* G);

// The directional parameters tau_ab = (t12 + (c mu / G_ab)^2)^-1/2 of the
// size tensor G, t12 the time and convective parts of tau_M: 0 where
// G_ab = 0 (the part c mu / G_ab is infinite there).
void tauDirectionnel(int d, double t12, double c, double mu, const double* G, double* tau);

}  // namespace StabilisationVMS
