#pragma once

#include <cmath>
#include <iostream>
#include <utility>

// The scalar searches of the solidification models, written once over the
// object that supplies the equation (the objective), and the two special
// functions of their growth laws.
//
// An objective offers `double residu(double x, Contexte contexte)`. It may
// keep state from its last evaluation (fractions, compositions at x), which
// callers read after a search: the order of evaluations below is part of the
// contract. The context is handed unchanged to every evaluation.
//
// Statuses of both searches: 0 success, 1 no usable bracket, 2 no convergence
// within the iteration limit. A residual that is not finite counts as no
// bracket while the bracket is being sought, and as no convergence after.

namespace ResolutionCellules {

// Rank of this process in the run (0 before the parallel context exists),
// for the "[rank]" prefix of the search traces.
int rangTraces();

// Puts the console stream in scientific notation for the numbers of one
// diagnostic line, and gives it back its own format when the line is done.
class FormatScientifique
{
public:
  explicit FormatScientifique(std::ostream& flux);
  ~FormatScientifique();
  FormatScientifique(const FormatScientifique&) = delete;
  FormatScientifique& operator=(const FormatScientifique&) = delete;

private:
  std::ostream& flux;
  std::ios_base::fmtflags drapeaux;
  std::streamsize precision;
};

// Ends the job (status 1) for a bracket count other than 2 or 3.
[[noreturn]] void refuseNombreBornes(int n);
// Prints the refusal of a triple whose last value is not the largest.
void signaleTripletFaux(double bas, double milieu, double haut);

}  // namespace ResolutionCellules

// Root of objectif.residu between a and b. The start is widened first while
// the residuals have one sign: mode 0 not at all, 1 the lower bound (times
// 0.9), 2 the upper bound (times 1.1), 3 both; then Brent's method with the
// absolute tolerance tol on x. On success the root goes to x and the
// objective's state is that of the root.
template <class Objectif, class Contexte = void*>
int resoud_brent(Objectif& objectif, double a, double b, int mode, double tol, double& x, int verbose,
                 Contexte contexte = Contexte())
{
  constexpr int maxExpansions = 50;
  constexpr int maxIterations = 50;
  std::ostream& flux = std::cout;
  const int rang = ResolutionCellules::rangTraces();

  double fa = objectif.residu(a, contexte);
  double fb = objectif.residu(b, contexte);
  if (verbose) {
    ResolutionCellules::FormatScientifique f(flux);
    flux << "[" << rang << "] a=" << a << " b=" << b << " fa=" << fa << " fb=" << fb << "\n";
  }
  const bool basMobile = mode == 1 || mode == 3;
  const bool hautMobile = mode == 2 || mode == 3;
  for (int pas = 0; pas < maxExpansions && fa * fb > 0; ++pas) {
    if (basMobile) {
      a *= 0.9;
      fa = objectif.residu(a, contexte);
    }
    if (hautMobile) {
      b *= 1.1;
      fb = objectif.residu(b, contexte);
    }
    if (verbose && mode != 0) {
      ResolutionCellules::FormatScientifique f(flux);
      flux << "[" << rang << "] Rebraquette (" << pas << ") : a=" << a << " b=" << b << " fa=" << fa
           << " fb=" << fb << "\n";
    }
  }
  // A residual that is not finite brackets nothing: the product test alone
  // would let it through.
  if (fa * fb > 0 || !std::isfinite(fa) || !std::isfinite(fb)) {
    if (verbose) flux << "[" << rang << "] Solution non braquettee.\n";
    return 1;
  }

  const double a0 = a, b0 = b;
  double c = a, fc = fa;
  double d = b - a, e = b - a;
  bool echange = false, converge = false, fini = true;
  for (int iter = 0; iter < maxIterations; ++iter) {
    echange = std::fabs(fb) > std::fabs(fc);
    if (echange) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double xm = 0.5 * (c - b);
    if (verbose) {
      ResolutionCellules::FormatScientifique f(flux);
      flux << "[" << rang << "] Iter (" << iter << ") : a=" << a0 << " b=" << b0 << " fa=" << fa << " fb=" << fb
           << " m=" << xm << "\n";
    }
    if (std::fabs(xm) <= tol || fb == 0) {
      converge = true;
      break;
    }
    if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
      d = e = xm;
    } else {
      const double s = fb / fa;
      double p, q;
      if (a == c) {
        p = 2 * xm * s;
        q = 1 - s;
      } else {
        q = fa / fc;
        const double r = fb / fc;
        p = s * (2 * xm * q * (q - r) - (b - a) * (r - 1));
        q = (q - 1) * (r - 1) * (s - 1);
      }
      if (p > 0)
        q = -q;
      else
        p = -p;
      if (2 * p < 3 * xm * q - std::fabs(tol * q) && 2 * p < std::fabs(e * q)) {
        e = d;
        d = p / q;
      } else {
        d = e = xm;
      }
    }
    a = b;
    fa = fb;
    if (std::fabs(d) > tol)
      b += d;
    else
      b += xm > 0 ? tol : -tol;
    fb = objectif.residu(b, contexte);
    if (!std::isfinite(fb)) {
      fini = false;
      break;
    }
    if ((fb > 0 && fc > 0) || (fb <= 0 && fc <= 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
  }
  if (!converge && (!fini || std::fabs(fb) > tol || std::fabs(fa) > tol)) {
    ResolutionCellules::FormatScientifique f(flux);
    flux << "Erreur : non convergent\n";
    flux << "a=" << a0 << " b=" << b0 << " sa=" << a << " sb=" << b << "\n";
    flux << "Residu = " << fb << " " << fa << "\n";
    flux << "Critere de convergence = " << tol << "\n";
    return 2;
  }
  // The objective's state must belong to the root it returns.
  if (echange) objectif.residu(b, contexte);
  x = b;
  return 0;
}

namespace ResolutionCellules {

// Minimum of |objectif.residu|. With n = 2, a minimum is first bracketed by
// golden-ratio steps from valeurs[0] and valeurs[1]; with n = 3, valeurs
// holds a ready bracket (the first two in any order, the largest last) and
// the search starts at the middle one. Brent's minimisation then runs with
// the relative tolerance tol. x receives the best abscissa met (whatever the
// status), fmin when given the magnitude there. The objective's state is that
// of the last trial point, not necessarily of x.
template <class Objectif, class Contexte = void*>
int resoud_brent_min(Objectif& objectif, const double* valeurs, int n, double tol, double& x, double* fmin,
                     int verbose, Contexte contexte = Contexte())
{
  constexpr double or_ = 1.618034;
  constexpr double limite = 110.0;
  constexpr double minuscule = 1e-21;
  constexpr int maxPasEncadrement = 100;
  constexpr double section = 0.381966;
  constexpr double plancher = 1e-11;
  constexpr int maxIterations = 100;
  std::ostream& flux = std::cout;
  auto g = [&](double u) { return std::fabs(objectif.residu(u, contexte)); };

  double ax, bx, cx;
  if (n == 2) {
    ax = valeurs[0];
    bx = valeurs[1];
    double fa = g(ax), fb = g(bx);
    if (fb > fa) {
      std::swap(ax, bx);
      std::swap(fa, fb);
    }
    cx = bx + or_ * (bx - ax);
    double fc = g(cx);
    int pas = 0;
    while (fb > fc) {
      const double r = (bx - ax) * (fb - fc);
      const double q = (bx - cx) * (fb - fa);
      const double denominateur = std::fabs(q - r) < minuscule ? 2 * minuscule : 2 * (q - r);
      double u = bx - ((bx - cx) * q - (bx - ax) * r) / denominateur;
      const double ulim = bx + limite * (cx - bx);
      if (pas > maxPasEncadrement) {
        x = bx;
        if (fmin) *fmin = fb;
        return 1;
      }
      ++pas;
      double fu;
      bool encadre = false;
      if ((u - cx) * (bx - u) > 0) {
        fu = g(u);
        if (fu < fc) {
          ax = bx;
          bx = u;
          fa = fb;
          fb = fu;
          encadre = true;
        } else if (fu > fb) {
          cx = u;
          fc = fu;
          encadre = true;
        } else {
          u = cx + or_ * (cx - bx);
          fu = g(u);
        }
      } else if ((u - ulim) * (ulim - cx) >= 0) {
        u = ulim;
        fu = g(u);
      } else if ((u - ulim) * (cx - u) > 0) {
        fu = g(u);
        if (fu < fc) {
          bx = cx;
          cx = u;
          u = cx + or_ * (cx - bx);
          fb = fc;
          fc = fu;
          fu = g(u);
        }
      } else {
        u = cx + or_ * (cx - bx);
        fu = g(u);
      }
      if (encadre) break;
      ax = bx;
      bx = cx;
      cx = u;
      fa = fb;
      fb = fc;
      fc = fu;
      if (verbose) {
        FormatScientifique f(flux);
        flux << "it=" << pas << " xa=" << ax << " xb=" << bx << " xc=" << cx << " fa=" << fa << " fb=" << fb
             << " fc=" << fc << "\n";
      }
    }
    // A magnitude that is not finite leaves the loop above as if bracketed.
    if (!std::isfinite(fa) || !std::isfinite(fb) || !std::isfinite(fc)) {
      x = bx;
      if (fmin) *fmin = fb;
      return 1;
    }
  } else if (n == 3) {
    const double bas = std::fmin(valeurs[0], valeurs[1]);
    const double milieu = std::fmax(valeurs[0], valeurs[1]);
    const double haut = valeurs[2];
    if (haut < bas || haut < milieu) {
      signaleTripletFaux(bas, milieu, haut);
      x = milieu;
      return 1;
    }
    ax = bas;
    bx = milieu;
    cx = haut;
  } else {
    refuseNombreBornes(n);
  }

  double a = std::fmin(ax, cx), b = std::fmax(ax, cx);
  double xx = bx, w = bx, v = bx;
  double fx = g(bx), fw = fx, fv = fx;
  double d = 0, e = 0;
  for (int iter = 0; iter < maxIterations && std::isfinite(fx); ++iter) {
    const double xm = 0.5 * (a + b);
    const double tol1 = tol * std::fabs(xx) + plancher;
    const double tol2 = 2 * tol1;
    if (std::fabs(xx - xm) < tol2 - 0.5 * (b - a)) {
      x = xx;
      if (fmin) *fmin = fx;
      return 0;
    }
    bool parabole = false;
    if (std::fabs(e) > tol1) {
      const double r = (xx - w) * (fx - fv);
      double q = (xx - v) * (fx - fw);
      double p = (xx - v) * q - (xx - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      if (q * (a - xx) < p && p < q * (b - xx) && std::fabs(p) < std::fabs(0.5 * q * etemp)) {
        parabole = true;
        d = p / q;
        const double u = xx + d;
        if (u - a < tol2 || b - u < tol2) d = xm >= xx ? tol1 : -tol1;
      }
    }
    if (!parabole) {
      e = xx >= xm ? a - xx : b - xx;
      d = section * e;
    }
    const double u = std::fabs(d) >= tol1 ? xx + d : xx + (d >= 0 ? tol1 : -tol1);
    const double fu = g(u);
    if (fu <= fx) {
      if (u >= xx)
        a = xx;
      else
        b = xx;
      v = w;
      w = xx;
      xx = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < xx)
        a = u;
      else
        b = u;
      if (fu <= fw || w == xx) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == xx || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  x = xx;
  if (fmin) *fmin = fx;
  return 2;
}

// Ivantsov function Iv(P) = P exp(P) E1(P); ends the job (status 1) for
// P <= 0.
double ivantsov(double P);

}  // namespace ResolutionCellules

// Exponential integral E1(x): series up to 1, continued fraction beyond.
// For x <= 0 it prints its refusal and returns NaN.
double expint(double x);
