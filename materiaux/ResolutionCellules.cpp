/*
 * Evaluates the exponential integral E1 and the Ivantsov function built on it, and gives the
 * scalar searches their trace rank, stream format guard and bracket refusals. ivantsov calls
 * expint for P up to 1, so from there only the series branch is reached. A bad argument yields a
 * message and NaN in expint, whereas ivantsov ends the job.
 */
#include "materiaux/ResolutionCellules.h"

#include "parallele/ContexteParallele.h"
#include "utilitaires/Messages.h"

#include <iostream>
#include <limits>

namespace ResolutionCellules {

int rangTraces()
{
  return contexteParallele ? contexteParallele->donneRang() : 0;
}

FormatScientifique::FormatScientifique(std::ostream& f) : flux(f), drapeaux(f.flags()), precision(f.precision())
{
  flux << std::scientific;
}

FormatScientifique::~FormatScientifique()
{
  flux.flags(drapeaux);
  flux.precision(precision);
}

void refuseNombreBornes(int n)
{
  std::cout << std::flush;
  ErreurFatale("Error (ResolutionCellules::resoud_brent_min) : 2 or 3 brackets needed, %d given.\n", n);
}

void signaleTripletFaux(double bas, double milieu, double haut)
{
  std::cout << "Error (ResolutionCellules::resoud_brent_min) : wrong bracketing interval.\n";
  std::cout << "(" << bas << ", " << milieu << ", " << haut << ")\n";
}

double ivantsov(double P)
{
  if (P <= 0) {
    std::cout << std::flush;
    ErreurFatale("(ResolutionCellules::ivantsov)\nx <= 0 is forbidden !\nx = %g\n", P);
  }
  // exp(P) overflows a double near P = 709, so above 1 a ratio of polynomials stands for the whole
  // product P exp(P) E1(P).
  if (P <= 1) return P * std::exp(P) * expint(P);
  if (P < 1000)
    return (0.2677737343 + P * (8.6347608925 + P * (18.059016973 + P * (8.5733287401 + P)))) /
           (3.9584969228 + P * (21.0996530827 + P * (25.6329561486 + P * (9.5733223454 + P))));
  // Start of the expansion for large P: P = 1000 gives 0.999. A NaN argument fails every test
  // above and comes out here as NaN.
  return 1 - 1 / P;
}

}  // namespace ResolutionCellules

double expint(double x)
{
  constexpr int maxTermes = 100;
  constexpr double precision = 6e-8;
  constexpr double euler = 0.5772156649;
  if (x <= 0) {
    std::cout << "\tBad arguments in expint (x<0.0)\n";
    std::cout << "\tx=" << x << "\n";
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (x > 1) {
    // Continued fraction, in Lentz's form.
    double b = x + 1, c = 1e30, d = 1 / b, h = d;
    // c starts at 1e30 so that an / c is negligible in the first pass. For x = 2, h goes from 1/3
    // to 0.3571 after i = 1.
    for (int i = 1; i <= maxTermes; ++i) {
      const double an = -static_cast<double>(i) * i;
      b += 2;
      d = 1 / (an * d + b);
      c = b + an / c;
      const double del = c * d;
      h *= del;
      if (std::fabs(del - 1) < precision) return h * std::exp(-x);
    }
    std::cout << "\tContinued fraction failed in expint\n";
    return h * std::exp(-x);
  }
  double ans = -std::log(x) - euler, fact = 1;
  for (int i = 1; i <= maxTermes; ++i) {
    // fact holds (-x)^i / i!. For x = 0.5 the sum starts at 0.1159, then receives 0.5 and -0.0625.
    fact *= -x / i;
    const double del = -fact / i;
    ans += del;
    if (std::fabs(del) < precision * std::fabs(ans)) return ans;
  }
  {
    ResolutionCellules::FormatScientifique f(std::cout);
    std::cout << "\tseries failed in expint x=" << x << "\n";
  }
  return ans;
}
