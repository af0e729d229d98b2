// Krylov solvers of the in-house system and its strategy of attempts.
//
// The solvers are minimal-residual methods in conjugate-residual form: one
// matrix product per iteration, the preconditioner M being the operator of
// the current code (an approximation of A^-1). They stop on a tolerance that
// grows with the iteration count, and always return the best iterate met.
// Every scalar is a global reduction, so all processes take the same
// branches and stop at the same iteration.
#include <petscsys.h>

#include "resolution/SLNuvRenumeroteMaison.h"

#include "utilitaires/LigneFormatee.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace NuvSystemeLineaire {

namespace {

void ligne(const Chaine& texte)
{
  if (estProcesseurMaitre()) afficheLigneFormatee(75, texte);
}

// Wall clock and processor clock of a solve, in seconds.
struct Chronometre {
  double mur = MPI_Wtime();
  std::clock_t processeur = std::clock();
  double ecouleMur() const { return MPI_Wtime() - mur; }
  double ecouleProcesseur() const { return static_cast<double>(std::clock() - processeur) / CLOCKS_PER_SEC; }
};

void finCourte(const Chronometre& c)
{
  ligne(Chaine("CPU Resolution : %lf", c.ecouleMur()));
  ligne("");
}

void finLongue(const Chronometre& c)
{
  ligne(Chaine("CPU Resolution : %lf    -     %lf", c.ecouleMur(), c.ecouleProcesseur()));
  ligne("");
}

using Vecteur = std::vector<double>;

// y = a + f b.
void combine(Vecteur& y, const Vecteur& a, double f, const Vecteur& b)
{
  for (std::size_t m = 0; m < y.size(); ++m) y[m] = a[m] + f * b[m];
}

} // namespace

double SLNuvRenumeroteMaison::toleranceGlissante(int n) const
{
  // A limit of 0 (given, or a small one the attempts divide down) would
  // make the tolerance infinite and any iterate converged: it counts as 1.
  return 3.0 * toleranceAbsolue * (n + 1.0) / std::max(nbIterMax, 1);
}

void SLNuvRenumeroteMaison::versNouvelOrdre(const double* local, double* nouveau) const
{
  for (int i = 0; i < numnoeuds; ++i)
    std::copy(local + 4 * static_cast<std::ptrdiff_t>(i), local + 4 * static_cast<std::ptrdiff_t>(i) + 4,
              nouveau + 4 * static_cast<std::ptrdiff_t>(newnum[i + 1] - 1));
}

void SLNuvRenumeroteMaison::versOrdreLocal(const double* nouveau, double* local) const
{
  for (int i = 0; i < numnoeuds; ++i)
    std::copy(nouveau + 4 * static_cast<std::ptrdiff_t>(newnum[i + 1] - 1),
              nouveau + 4 * static_cast<std::ptrdiff_t>(newnum[i + 1] - 1) + 4, local + 4 * static_cast<std::ptrdiff_t>(i));
}

// --- Strategy ------------------------------------------------------------------------

int SLNuvRenumeroteMaison::Resoudre(double* x)
{
  const int c0 = preconditionneur, m0 = nbIterMax;
  bool converge = false;
  residuDepartTentative = residuFinTentative = 0.0;
  // The caller holds its own nodes, as with every library; the solvers
  // carry the ghost copies too.
  const std::size_t propres = 4 * static_cast<std::size_t>(nbNoeudsPropres);
  std::vector<double> complet(4 * static_cast<std::size_t>(numnoeuds), 0.0);
  std::copy(x, x + propres, complet.begin());
  const int n = c0 == 1 || c0 == 2 ? resoutMinresDirectionsOrthogonales(complet.data(), &converge, 0, 1)
                                   : strategie(complet.data(), &converge);
  std::copy(complet.begin(), complet.begin() + static_cast<std::ptrdiff_t>(propres), x);
  // Whatever attempt ended the solve, the next solve starts from the
  // caller's settings, not from a shrunk limit or a borrowed code.
  preconditionneur = c0;
  nbIterMax = m0;
  nbIterationsDernier = n;
  convergeDernier = converge;
  normeResiduDernier = residuFinTentative;
  normeResiduInitialDernier = residuDepartTentative;
  return 0;
}

int SLNuvRenumeroteMaison::strategie(double* x, bool* converge)
{
  const int c0 = preconditionneur;
  int n = 0;
  double ratio = resoutMinres(x, converge, &n, 1);
  const double initial = residuDepartTentative;
  // The figures of the solve: the first attempt's start, the last one's end.
  const auto fin = [&] {
    residuDepartTentative = initial;
    return n;
  };
  if (*converge || ratio < 20.0) return fin();
  nbIterMax = ratio < 100.0 ? nbIterMax / 4 : nbIterMax / 2;
  if (c0 != 4) {
    preconditionneur = 4;
    ratio = resoutMinres(x, converge, &n, 0);
    if (*converge || ratio < 50.0) return fin();
  }
  preconditionneur = c0;
  ratio = resoutMinresMalConditionne(x, converge, &n, 0);
  if (*converge || ratio < 100.0) return fin();
  if (c0 != 4) {
    preconditionneur = 4;
    nbIterMax = 1000;
    resoutMinresMalConditionne(x, converge, &n, 0);
  }
  return fin();
}

// --- MINRES ---------------------------------------------------------------------------

double SLNuvRenumeroteMaison::resoutMinres(double* x, bool* converge, int* n, int depart)
{
  return minres(x, converge, n, depart, false);
}

double SLNuvRenumeroteMaison::resoutMinresMalConditionne(double* x, bool* converge, int* n, int depart)
{
  return minres(x, converge, n, depart, true);
}

double SLNuvRenumeroteMaison::minres(double* x, bool* converge, int* n, int depart, bool vraiResidu)
{
  const std::size_t N = 4 * static_cast<std::size_t>(numnoeuds);
  Vecteur r(N), p(N), q(N), Aw(N), s(N), w(N), meilleur(N), xn(N), t(vraiResidu ? N : 0);
  const double* b = _Grad.data();
  const auto A = [&](const Vecteur& v, Vecteur& y) { produitMatriceVecteur(_Hess.data(), v.data(), y.data()); };
  const auto M = [&](const Vecteur& v, Vecteur& y) { appliquePreconditionneur(v.data(), y.data()); };
  // y = b - A v.
  const auto residu = [&](const Vecteur& v, Vecteur& y) {
    A(v, y);
    for (std::size_t m = 0; m < N; ++m) y[m] = b[m] - y[m];
  };

  std::unique_ptr<Chronometre> chrono;
  if (vraiResidu) chrono = std::make_unique<Chronometre>();
  const bool fr = enFrancais();
  ligne(" ");
  if (vraiResidu)
    ligne(fr ? "Resolution par le solveur MINRES interne pour systemes mal conditionnés avec renumerotation"
             : "Solving ill conditionned Linear system with renumbered MINRES solver");
  else
    ligne(fr ? "Resolution par le solveur MINRES interne avec renumerotation"
             : "Solving Linear system with renumbered MINRES solver");
  ligne(" ");
  initialisePreconditionneur();
  if (!vraiResidu) chrono = std::make_unique<Chronometre>();

  if (depart != 1) versNouvelOrdre(x, xn.data());
  *converge = false;
  const int nDepart = *n;
  int limiteStagnation = nbIterMax, stagnation = 0, affichage = 0;
  bool ameliore = false;

  residu(xn, r);
  double RES = norme(r.data());
  residuDepartTentative = RES;
  if (!vraiResidu) {
    // Trial start: M r0 replaces x0 when it gives a smaller residual.
    M(r, p);
    residu(p, q);
    const double essai = norme(q.data());
    if (essai <= RES) {
      xn = p;
      r = q;
      RES = essai;
    }
  }
  double BEST = RES;
  meilleur = xn;

  M(r, p);
  double EPS = toleranceGlissante(nDepart);
  const auto rend = [&](bool fini) {
    versOrdreLocal(xn.data(), x);
    residuFinTentative = RES;
    *converge = fini;
    return RES / EPS;
  };
  if (RES <= EPS) {
    finCourte(*chrono);
    return rend(true);
  }
  A(p, q);
  ligne(Chaine("%d %14.7e", *n, RES));

  bool fini = false;
  while (*n - nDepart < nbIterMax) {
    ++*n;
    EPS = toleranceGlissante(*n);
    ++affichage;
    M(q, s);
    double rs = 0.0, sq = 0.0;
    produitsScalairesCouples(r.data(), s.data(), &rs, s.data(), q.data(), &sq);
    // Breakdown: no direction left; the best iterate is the answer.
    if (sq == 0.0) break;
    const double alpha = rs * (1.0 / sq);
    combine(r, r, -alpha, q);
    combine(xn, xn, alpha, p);
    if (vraiResidu) {
      residu(xn, t);
      RES = norme(t.data());
    } else {
      RES = norme(r.data());
    }
    // A residual that is not a number never becomes a best: before any
    // improvement the stagnation count would run the whole limit on it, so
    // the attempt ends here on the best iterate (a global value: every
    // process stops alike); after one, the stagnation stop ends it.
    if (!std::isfinite(RES) && !ameliore) break;
    if (RES < BEST) {
      ameliore = true;
      BEST = RES;
      meilleur = xn;
      stagnation = 0;
      limiteStagnation = 400;
    } else if (++stagnation > limiteStagnation) {
      xn = meilleur;
      ligne(Chaine("restart: %d", 1));
      versOrdreLocal(xn.data(), x);
      residuFinTentative = BEST;
      finCourte(*chrono);
      *converge = false;
      return RES / EPS;
    }
    if (affichage == 100) {
      affichage = 0;
      ligne(Chaine("It: %d Norm: %14.7e Eps: %14.7e", *n, BEST, EPS));
    }
    if (BEST <= EPS) {
      fini = true;
      break;
    }
    M(r, w);
    A(w, Aw);
    const double beta = -produitScalaire(Aw.data(), s.data()) / sq;
    combine(p, w, beta, p);
    combine(q, Aw, beta, q);
  }
  // A NaN residual (a zero pivot met on the way) is never the answer.
  if (!(RES <= BEST)) {
    RES = BEST;
    xn = meilleur;
  }
  afficheConvergence(*n, RES);
  finLongue(*chrono);
  return rend(fini);
}

// --- MINRES with orthogonal directions ------------------------------------------------

int SLNuvRenumeroteMaison::resoutMinresDirectionsOrthogonales(double* x, bool* converge, int nDepart, int depart)
{
  const std::size_t N = 4 * static_cast<std::size_t>(numnoeuds);
  Vecteur r(N), pAvant(N), p(N), q(N), Aw(N), s(N), w(N), meilleur(N), xn(N);
  const double* b = _Grad.data();
  const auto A = [&](const Vecteur& v, Vecteur& y) { produitMatriceVecteur(_Hess.data(), v.data(), y.data()); };
  const auto M = [&](const Vecteur& v, Vecteur& y) { appliquePreconditionneur(v.data(), y.data()); };

  *converge = false;
  const Chronometre chrono;
  if (estProcesseurMaitre()) std::printf("\n");
  ligne("");
  ligne(enFrancais() ? "Resolution par le solveur MINRES interne avec renumerotation"
                     : "Solving Linear system with renumbered MINRES solver");
  ligne("");
  initialisePreconditionneur();
  if (depart != 1) versNouvelOrdre(x, xn.data());
  int n = nDepart, affichage = 0;

  A(xn, r);
  for (std::size_t m = 0; m < N; ++m) r[m] = b[m] - r[m];
  double RES = norme(r.data()), BEST = RES;
  residuDepartTentative = RES;
  meilleur = xn;
  M(r, p);
  double EPS = toleranceGlissante(nDepart);
  if (RES <= EPS) {
    versOrdreLocal(xn.data(), x);
    residuFinTentative = RES;
    finCourte(chrono);
    *converge = true;
    return n;
  }
  A(p, q);
  double alphaAvant = 0.0, invAvant = 0.0;
  ligne(Chaine("%d %14.7e", n, RES));

  while (n - nDepart < nbIterMax) {
    ++n;
    EPS = toleranceGlissante(n);
    ++affichage;
    M(q, s);
    double rs = 0.0, sq = 0.0;
    produitsScalairesCouples(r.data(), s.data(), &rs, s.data(), q.data(), &sq);
    if (sq > 1e100 || sq == 0.0) {
      xn = meilleur;
      break;
    }
    const double inv = 1.0 / sq, alpha = rs * inv;
    combine(r, r, -alpha, q);
    RES = norme(r.data());
    combine(xn, xn, alpha, p);
    if (!std::isfinite(RES)) break;
    if (affichage == 100) {
      affichage = 0;
      ligne(Chaine("It: %d Norm: %14.7e Eps: %14.7e", n, BEST, EPS));
    }
    if (RES < BEST) {
      BEST = RES;
      meilleur = xn;
    }
    if (BEST <= EPS) {
      *converge = true;
      break;
    }
    if (std::fabs(alpha) <= 0.01 && n - nDepart > 1) {
      // Every process says so: the line tells where the directions turned.
      afficheLigneFormatee(75, Chaine("Directions orthogonales %d", n));
      A(s, q);
      const double beta = -inv * produitScalaire(s.data(), q.data());
      const double gamma = std::fabs(alphaAvant) <= 0.01 ? -invAvant / inv : invAvant / (inv * alphaAvant);
      for (std::size_t m = 0; m < N; ++m) {
        const double nouveau = s[m] + beta * p[m] + gamma * pAvant[m];
        pAvant[m] = p[m];
        p[m] = nouveau;
      }
      A(p, q);
    } else {
      M(r, w);
      A(w, Aw);
      const double beta = -inv * produitScalaire(Aw.data(), s.data());
      pAvant = p;
      combine(p, w, beta, p);
      combine(q, Aw, beta, q);
    }
    alphaAvant = alpha;
    invAvant = inv;
  }
  // A NaN residual (a zero pivot met on the way) is never the answer.
  if (!(RES <= BEST)) {
    RES = BEST;
    xn = meilleur;
  }
  versOrdreLocal(xn.data(), x);
  residuFinTentative = RES;
  afficheConvergence(n, RES);
  finLongue(chrono);
  return n;
}

// --- Conjugate residuals ------------------------------------------------------------

int SLNuvRenumeroteMaison::resoutResidusConjugues(double* x, bool* converge, int nDepart, int depart)
{
  const std::size_t N = 4 * static_cast<std::size_t>(numnoeuds);
  Vecteur r(N), p(N), q(N), xn(N), Ap(N), Au(N), u(N), meilleur(N);
  const double* b = _Grad.data();
  const auto A = [&](const Vecteur& v, Vecteur& y) { produitMatriceVecteur(_Hess.data(), v.data(), y.data()); };

  *converge = false;
  const Chronometre chrono;
  if (estProcesseurMaitre()) std::printf("\n");
  ligne("");
  ligne(enFrancais() ? "Resolution par le solveur RESIDUS CONJUGUES interne avec renumerotation"
                     : "Solving Linear system with renumbered CONJUGATE RESIDUAL solver");
  ligne("");
  initialisePreconditionneur();
  if (depart != 1) versNouvelOrdre(x, xn.data());

  A(xn, r);
  for (std::size_t m = 0; m < N; ++m) r[m] = b[m] - r[m];
  appliquePreconditionneur(r.data(), p.data());
  A(p, Ap);
  u = p;
  Au = Ap;
  double rho = produitScalaire(u.data(), Au.data());
  double RES = norme(r.data()), BEST = RES;
  residuDepartTentative = RES;
  meilleur = xn;
  int n = nDepart;
  ligne(Chaine("Initial norm : %14.7e", RES));
  *converge = RES <= toleranceAbsolue;
  if (!*converge)
    for (int c = 0; n < nDepart + nbIterMax; ++c) {
      const double EPS = toleranceGlissante(n);
      appliquePreconditionneur(Ap.data(), q.data());
      const double denominateur = produitScalaire(Ap.data(), q.data());
      // Breakdown: no direction left; the best iterate is the answer.
      if (denominateur == 0.0 || rho == 0.0) break;
      const double alpha = rho / denominateur;
      combine(xn, xn, alpha, p);
      combine(u, u, -alpha, q);
      A(u, Au);
      const double rhoAvant = rho;
      rho = produitScalaire(u.data(), Au.data());
      combine(r, r, -alpha, Ap);
      RES = norme(r.data());
      if (!std::isfinite(RES)) break;
      if (RES < BEST) {
        BEST = RES;
        meilleur = xn;
      }
      *converge = RES <= EPS;
      if (*converge) break;
      const double beta = rho / rhoAvant;
      combine(p, u, beta, p);
      combine(Ap, Au, beta, Ap);
      if (c % 50 == 0) ligne(Chaine("It: %d Norm: %14.7e Best: %14.7e Eps: %14.7e", n, RES, BEST, EPS));
      ++n;
    }
  afficheConvergence(n, BEST);
  finLongue(chrono);
  versOrdreLocal(meilleur.data(), x);
  residuFinTentative = BEST;
  return n;
}

} // namespace NuvSystemeLineaire
