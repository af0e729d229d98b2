// The three-dimensional drop-and-roll: the chain of phases of one moving
// sphere (ChuteRoulement3D.h), the generation that releases new spheres above
// the box, and the settling of a packing in two passes, lowest first.
#include "geometrie/empilement/ChuteRoulement3D.h"

#include "geometrie/empilement/EmpilementSpheres.h"
#include "maillage/Gauss.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr double piRoulement = 3.141592653589793;

inline double carre(double x) { return x * x; }
inline double norme(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }
inline double produitCroise(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
inline bool fini3(const double* c) { return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]); }
// An angle's cosine or sine only within [-1, 1]: anything else (a division
// by a cosine near 0, rounding past the end) has no angle.
inline bool dansIntervalle(double x) { return x >= -1.0 && x <= 1.0; }
inline double borne(double x) { return std::min(1.0, std::max(-1.0, x)); }

// The two roots in cos(psi) of u cos(psi) + w sin(psi) = t, and the signs of
// sin(psi) at each (s >= 0: a root on the rolling side). Not numbers when
// the equation has no real root.
struct Racines {
  double x[2];
  double s[2];
};

Racines resout(double u, double w, double t)
{
  const double S = u * u + w * w;
  const double r = std::sqrt(S - t * t);
  Racines R;
  R.x[0] = (u * t + w * r) / S;
  R.x[1] = (u * t - w * r) / S;
  R.s[0] = w * (t - u * R.x[0]);
  R.s[1] = w * (t - u * R.x[1]);
  return R;
}

// The same roots where only rounding would decide: S - t^2 just below 0 is a
// double root (r = 0), not the absence of a root; and t - u x vanishes at a
// root where sin(psi) is 0 (a contact at the top or the bottom of the
// circle), its computed value then being noise of either sign (s = 0).
Racines resoutAuPresDeLArrondi(double u, double w, double t)
{
  const double S = u * u + w * w;
  const double ecart = S - t * t;
  const double r = ecart < 0 && -ecart <= 4 * DBL_EPSILON * (S + t * t) ? 0.0 : std::sqrt(ecart);
  Racines R;
  R.x[0] = (u * t + w * r) / S;
  R.x[1] = (u * t - w * r) / S;
  for (int i = 0; i < 2; ++i) {
    const double reste = t - u * R.x[i];
    R.s[i] = std::fabs(reste) <= 4 * DBL_EPSILON * (std::fabs(t) + std::fabs(u * R.x[i])) ? 0.0 : w * reste;
  }
  return R;
}

// y <- a x for the 3 x 3 row-major a, each component summed from 0 in
// column order (the library's matrix-vector product, without its storage).
inline void produit3(const double* a, const double* x, double* y)
{
  for (int i = 0; i < 3; ++i) {
    double s = 0.0;
    for (int j = 0; j < 3; ++j) s += a[3 * i + j] * x[j];
    y[i] = s;
  }
}

} // namespace

// The inverse as the library's matrix inverse computes it: one LU
// factorisation with partial pivoting, then a unit right-hand side per column.
void ChuteRoulement3D::inverse3(const double* m, double* inverse)
{
  double facteurs[9], secondMembre[3], solution[3];
  std::copy(m, m + 9, facteurs);
  inverseur.associe(facteurs, secondMembre, solution, 3);
  for (int j = 0; j < 3; ++j) {
    std::fill(secondMembre, secondMembre + 3, 0.0);
    secondMembre[j] = 1.0;
    std::fill(solution, solution + 3, 0.0);
    if (j == 0) inverseur.factorise();
    inverseur.substitue();
    for (int i = 0; i < 3; ++i) inverse[3 * i + j] = solution[i];
  }
}

ChuteRoulement3D::ChuteRoulement3D(EmpilementSpheres& empilement, bool tassement_, const int* ordre_, const int* rang_,
                                   int nbCandidats_)
    : e(empilement), tassement(tassement_), ordre(ordre_), rang(rang_), nbCandidats(nbCandidats_),
      tol(empilement.tolerance)
{
}

void ChuteRoulement3D::commence(int mobile_, double rayon)
{
  mobile = mobile_;
  R1 = rayon;
  const double* c = &e.centres[3 * static_cast<std::size_t>(mobile)];
  C1[0] = c[0];
  C1[1] = c[1];
  C1[2] = c[2];
  exclue = -2;
  exclueSur = -2;
  compteurStabilite = 0;
  issue = Issue::EnCours;
  nbPhases = 0;
}

template <class F>
void ChuteRoulement3D::balaye(const double* p, double portee, F&& f) const
{
  if (e.rechercheExhaustive || !e.grillePrete) {
    for (int k = 0; k < nbCandidats; ++k) {
      const int j = ordre ? ordre[k] : k;
      f(j, &e.centres[3 * static_cast<std::size_t>(j)], e.rayons[static_cast<std::size_t>(j)]);
    }
    return;
  }
  e.grille.parcourtBoule(p, portee + e.grille.rayonMaximal(), [&](int j, const double* c, double r) {
    if (j < nbCandidats) f(j, c, r);
  });
}

template <class F>
bool ChuteRoulement3D::contactAuDepart(const double* C, double R, F&& unPeuPlusLoin) const
{
  const double ecartDepart = norme(C1[0] - C[0], C1[1] - C[1], C1[2] - C[2]) - R1 - R;
  if (!(ecartDepart <= tol)) return false;
  double p[3];
  unPeuPlusLoin(p);
  const double ecartPlusLoin = norme(p[0] - C[0], p[1] - C[1], p[2] - C[2]) - R1 - R;
  return ecartPlusLoin < 0 && ecartPlusLoin < ecartDepart;
}

void ChuteRoulement3D::ecritC1()
{
  double* c = &e.centres[3 * static_cast<std::size_t>(mobile)];
  c[0] = C1[0];
  c[1] = C1[1];
  c[2] = C1[2];
}

ChuteRoulement3D::Phase ChuteRoulement3D::termine(Issue fin)
{
  issue = fin;
  return Phase::Fin;
}

ChuteRoulement3D::Issue ChuteRoulement3D::deroule()
{
  Phase phase = Phase::Chute;
  double dernier[3] = {C1[0], C1[1], C1[2]};
  while (phase != Phase::Fin) {
    if (++nbPhases > phasesMax) {
      if (!e.roulementsSignales3D && estProcesseurMaitre())
        Avertissement("Attention : EmpilementSpheres : une sphere s'arrete apres %ld phases de chute et de roulement\n",
                      phasesMax);
      e.roulementsSignales3D = true;
      issue = Issue::LimitePhases;
      break;
    }
    switch (phase) {
    case Phase::Chute: phase = chute(); break;
    case Phase::PremierRoulement: phase = premierRoulement(); break;
    case Phase::SecondRoulement: phase = secondRoulement(); break;
    case Phase::Stabilite: phase = stabilite(); break;
    case Phase::Fin: break;
    }
    // A position that is not a number (a support degenerate to a point)
    // would spread to every later sphere: the sphere stays at its last one.
    if (!fini3(C1)) {
      std::copy(dernier, dernier + 3, C1);
      ecritC1();
      issue = Issue::Degeneree;
      break;
    }
    std::copy(C1, C1 + 3, dernier);
  }
  return issue;
}

// --- Dropping ---------------------------------------------------------------

ChuteRoulement3D::Phase ChuteRoulement3D::chute()
{
  if (tassement) {
    if (!(C1[2] - R1 > 0.0)) return termine(Issue::SolAuDepart);
  } else if (0.0 - tol > C1[2] - R1) {
    ErreurFatalePartagee(estProcesseurMaitre(),
                         " probleme dans l'algo drop and roll entre le choix des rayons possible et les dimensions de "
                         "la boite selon la troisieme direction\n");
  }
  double meilleure = DBL_MAX, hauteur = 0.0;
  int choisi = -1, rangChoisi = -1;
  const auto essaie = [&](int j, const double* C, double R) {
    // The moving sphere itself (settling): the grid holds it where it started.
    if (j == mobile) return;
    if (!(C1[2] > C[2])) return;
    const double somme = R1 + R;
    const double d2 = carre(C1[0] - C[0]) + carre(C1[1] - C[1]);
    if (!(somme * somme > d2)) return;
    const double h = std::sqrt(somme * somme - d2);
    const double f = C1[2] - C[2] - h;
    const int rj = rangDe(j);
    if (f < meilleure || (f == meilleure && choisi >= 0 && rj < rangChoisi))
      meilleure = f, choisi = j, rangChoisi = rj, hauteur = h;
  };
  if (e.rechercheExhaustive || !e.grillePrete) {
    for (int k = 0; k < nbCandidats; ++k) {
      const int j = ordre ? ordre[k] : k;
      essaie(j, &e.centres[3 * static_cast<std::size_t>(j)], e.rayons[static_cast<std::size_t>(j)]);
    }
  } else {
    // The column under the sphere, layer by layer downwards; once a sphere
    // is met, a layer whose every sphere would be met further down than it
    // ends the scan (with a margin, so that no equal fall is missed).
    const GrilleEmpilement& g = e.grille;
    const double portee = R1 + g.rayonMaximal();
    const double cote = g.cote();
    double bas[3] = {C1[0] - portee, C1[1] - portee, 0.0};
    double haut[3] = {C1[0] + portee, C1[1] + portee, 0.0};
    // The layers with a sphere under the sphere's footprint: the others are
    // passed over without visiting their cells.
    g.couchesOccupees(bas, haut, couches);
    for (int iz = g.indice(2, C1[2]); iz >= 0; --iz) {
      // A height in the middle of layer iz selects that layer alone.
      bas[2] = haut[2] = (iz + 0.5) * cote;
      if ((couches[static_cast<std::size_t>(iz / 64)] >> (iz % 64)) & 1u)
        g.parcourt(bas, haut, [&](int j, const double* C, double R) {
          if (j < nbCandidats) essaie(j, C, R);
        });
      if (choisi >= 0 && iz > 0) {
        const double minimum = C1[2] - iz * cote - portee;
        if (minimum > meilleure + 1e-9 * (std::fabs(C1[2]) + cote + portee)) break;
      }
    }
  }
  if (choisi < 0) {
    C1[2] = 0.0 + R1;
    ecritC1();
    return termine(Issue::ChuteAuSol);
  }
  C2.indice = choisi;
  std::copy_n(&e.centres[3 * static_cast<std::size_t>(choisi)], 3, C2.c);
  C2.r = e.rayons[static_cast<std::size_t>(choisi)];
  C1[2] = C2.c[2] + hauteur;
  ecritC1();
  return Phase::PremierRoulement;
}

// --- First rolling: on C2 alone, in the vertical plane through C2 and C1 -----

void ChuteRoulement3D::directionRoulement(double h, double* cosPhi, double* sinPhi) const
{
  if (h != 0.0) {
    *cosPhi = (C1[0] - C2.c[0]) / h;
    *sinPhi = (C1[1] - C2.c[1]) / h;
    return;
  }
  // Straight above C2: away from the side planes it reaches, the later
  // rules overriding the earlier.
  const double xmax = e.dimensions[0], ymax = e.dimensions[1];
  double phi = 0.0;
  if (C1[0] + R1 >= xmax) {
    phi = piRoulement / 2;
    if (C1[1] + R1 >= ymax) phi = 5 * piRoulement / 4;
    if (0.0 >= C1[1] - R1) phi = 3 * piRoulement / 4;
  }
  if (0.0 >= C1[0] - R1) {
    phi = piRoulement / 2;
    if (C1[1] + R1 >= ymax) phi = 7 * piRoulement / 4;
    if (0.0 >= C1[1] - R1) phi = piRoulement / 4;
  }
  *cosPhi = std::cos(phi);
  *sinPhi = std::sin(phi);
}

ChuteRoulement3D::Phase ChuteRoulement3D::premierRoulement()
{
  const double rho = R1 + C2.r;
  const double h = std::sqrt(carre(C1[0] - C2.c[0]) + carre(C1[1] - C2.c[1]));
  if ((C1[2] - C2.c[2]) / rho < 0)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : EmpilementSpheres : la sphere %d roule sous le centre de la sphere %d qui la porte\n",
                         mobile, C2.indice);
  const double cosTheta0 = h / rho;
  double cp, sp;
  directionRoulement(h, &cp, &sp);
  // Set when the sphere enters below the floor: it fell onto a sphere that it
  // reaches only there.
  const bool sousLeSol = 0.0 - tol > C1[2] - R1;
  const double colonne[2] = {C1[0], C1[1]};

  // The rotation about the vertical that turns x onto the rolling direction;
  // its inverse gives an offset's components along it, across it and up.
  const double M[9] = {cp, -sp, 0.0, sp, cp, 0.0, 0.0, 0.0, 1.0};
  double Minv[9], ecart[3], local[3];
  inverse3(M, Minv);

  // C1 at elevation t on its circle over C2.
  const auto surLeCercle = [&](double t, double* p) {
    p[0] = C2.c[0] + rho * std::cos(t) * cp, p[1] = C2.c[1] + rho * std::cos(t) * sp;
    p[2] = C2.c[2] + rho * std::sin(t);
  };
  double b = DBL_MAX;
  int choisi = -1, rangChoisi = -1;
  const auto essaie = [&](int j, const double* C, double R) {
    if ((tassement && j == mobile) || j == C2.indice || (j == exclue && C2.indice == exclueSur)) return;
    const double dx = C[0] - C2.c[0], dy = C[1] - C2.c[1], dz = C[2] - C2.c[2];
    if (!(norme(dx, dy, dz) < C2.r + 2 * R1 + R)) return;
    ecart[0] = dx, ecart[1] = dy, ecart[2] = dz;
    produit3(Minv, ecart, local);
    const double g = std::sqrt(carre(local[0]) + carre(local[2])) - rho;
    const double q = std::sqrt(g * g + carre(local[1]));
    if (!(R1 - q + R > 0)) return;
    const double nx = dx / rho, ny = dy / rho, nz = dz / rho, kappa = (R1 + R) / rho;
    const double A = 2 * (nx * cp + ny * sp), B = 2 * nz;
    const double K = nx * nx + ny * ny + nz * nz + 1 - kappa * kappa;
    const double D = A * A + B * B;
    const double w = std::sqrt(D - K * K);
    const double c[2] = {(A * K + B * w) / D, (A * K - B * w) / D};
    bool devant[2], depart[2];
    for (int i = 0; i < 2; ++i) {
      const double s = B * (K - A * c[i]);
      devant[i] = s >= 0 && c[i] >= cosTheta0;
      depart[i] = s >= 0 && cosTheta0 - tol <= c[i] && c[i] < cosTheta0;
      if (devant[i] || depart[i]) {
        // A little further down the roll the two must overlap.
        double p[3];
        surLeCercle(std::acos(c[i]) - tol, p);
        if (norme(p[0] - C[0], p[1] - C[1], p[2] - C[2]) > R1 + R) devant[i] = depart[i] = false;
      }
    }
    const int rj = rangDe(j);
    const auto propose = [&](double valeur) {
      if (valeur < b || (valeur == b && choisi >= 0 && rj < rangChoisi)) b = valeur, choisi = j, rangChoisi = rj;
    };
    if (devant[0]) propose(c[0]);
    if (devant[1]) propose(c[1]);
    if (depart[0] || depart[1]) propose(cosTheta0);
    else if (!devant[0] && !devant[1] &&
             contactAuDepart(C, R, [&](double* p) { surLeCercle(std::acos(cosTheta0) - tol, p); }))
      propose(cosTheta0);
  };
  balaye(C2.c, C2.r + 2 * R1, essaie);

  if (choisi < 0) {
    C1[0] = C2.c[0] + rho * cp;
    C1[1] = C2.c[1] + rho * sp;
    C1[2] = C2.c[2];
  } else {
    C3.indice = choisi;
    std::copy_n(&e.centres[3 * static_cast<std::size_t>(choisi)], 3, C3.c);
    C3.r = e.rayons[static_cast<std::size_t>(choisi)];
    // A root a rounding past 1 is a contact level with C2's centre.
    const double bb = borne(b);
    C1[0] = C2.c[0] + rho * bb * cp;
    C1[1] = C2.c[1] + rho * bb * sp;
    C1[2] = C2.c[2] + rho * std::sqrt(1 - bb * bb);
  }

  // The floor, then the side planes, each on the position the previous left.
  // An angle that does not exist leaves C1 where it is, at rest.
  bool sol = false, cote = false, repos = false;
  const double xmax = e.dimensions[0], ymax = e.dimensions[1];
  if (0.0 - tol > C1[2] - R1) {
    sol = true;
    const double a = (0.0 - C2.c[2] + R1) / rho;
    if (dansIntervalle(a)) {
      const double tf = std::asin(a);
      C1[0] = C2.c[0] + rho * std::cos(tf) * cp;
      C1[1] = C2.c[1] + rho * std::cos(tf) * sp;
      C1[2] = 0.0 + R1;
    }
    // After such a fall the floor point lies back up the circle, where the
    // roll never looked. Where a sphere stands on it, the sphere has met the
    // floor first, under the column it fell along: every sphere below that
    // column is met lower than the floor.
    if (sousLeSol) {
      bool occupe = false;
      balaye(C1, R1, [&](int j, const double* C, double R) {
        if (!(tassement && j == mobile) && norme(C1[0] - C[0], C1[1] - C[1], C1[2] - C[2]) - R1 - R < -tol)
          occupe = true;
      });
      if (occupe) C1[0] = colonne[0], C1[1] = colonne[1], C1[2] = 0.0 + R1;
    }
  }
  const auto plan = [&](int k, double cible, double projection) {
    const double a = (cible - C2.c[k]) / projection;
    if (!dansIntervalle(a)) {
      repos = true;
      return;
    }
    const double tw = std::acos(a);
    C1[k] = cible;
    C1[1 - k] = C2.c[1 - k] + rho * std::cos(tw) * (k == 0 ? sp : cp);
    C1[2] = C2.c[2] + rho * std::sin(tw);
    cote = true;
    sol = false;
    // The mirror image of C2 in the plane through C1 stands for the wall.
    C3.indice = -1;
    std::copy_n(C2.c, 3, C3.c);
    C3.c[k] = 2 * C1[k] - C2.c[k];
    C3.r = C2.r;
  };
  if (C1[0] + R1 > xmax + tol) plan(0, xmax - R1, rho * cp);
  else if (0.0 - tol > C1[0] - R1) plan(0, 0.0 + R1, rho * cp);
  if (C1[1] + R1 > ymax + tol) plan(1, ymax - R1, rho * sp);
  else if (0.0 - tol > C1[1] - R1) plan(1, 0.0 + R1, rho * sp);

  ecritC1();
  if (sol) return termine(Issue::SolPremierRoulement);
  if (repos) return termine(Issue::ArretPlan);
  if (choisi < 0 && !cote) return Phase::Chute;
  return Phase::SecondRoulement;
}

// --- Second rolling: on C2 and C3, about the axis through their centres -----

ChuteRoulement3D::Phase ChuteRoulement3D::secondRoulement()
{
  const double E[3] = {C3.c[0] - C2.c[0], C3.c[1] - C2.c[1], C3.c[2] - C2.c[2]};
  const double EE = E[0] * E[0] + E[1] * E[1] + E[2] * E[2];
  if (!(EE > 0)) {
    // Two supports at one place: no axis to roll about.
    ecritC1();
    return termine(Issue::Degeneree);
  }
  const double lambda = (E[0] * (C1[0] - C2.c[0]) + E[1] * (C1[1] - C2.c[1]) + E[2] * (C1[2] - C2.c[2])) / EE;
  const double P[3] = {C2.c[0] + lambda * E[0], C2.c[1] + lambda * E[1], C2.c[2] + lambda * E[2]};
  const double longueurE = std::sqrt(EE);
  const double U[3] = {E[0] / longueurE, E[1] / longueurE, E[2] / longueurE};
  const double n = std::sqrt(1 - U[2] * U[2]);
  if (n == 0.0) {
    // C2 and C3 on one vertical: roll on C3 alone, unless its centre is above
    // the sphere's (the sphere between the two, C3 met at the start above
    // it): then on C2, never taking C3 again.
    if (C3.c[2] > C1[2] && !(C2.c[2] > C1[2])) exclue = C3.indice, exclueSur = C2.indice;
    else C2 = C3;
    return Phase::PremierRoulement;
  }
  const double V[3] = {-U[2] * U[0] / n, -U[2] * U[1] / n, (1 - U[2] * U[2]) / n};
  const double W[3] = {U[1] * V[2] - U[2] * V[1], U[2] * V[0] - U[0] * V[2], U[0] * V[1] - U[1] * V[0]};
  double M[9], Minv[9], ecart[3], local[3];
  for (int i = 0; i < 3; ++i) {
    M[3 * i] = U[i];
    M[3 * i + 1] = V[i];
    M[3 * i + 2] = W[i];
  }
  inverse3(M, Minv);
  const auto versLocal = [&](const double* X) {
    for (int k = 0; k < 3; ++k) ecart[k] = X[k] - P[k];
    produit3(Minv, ecart, local);
  };

  const double v = norme(C1[0] - P[0], C1[1] - P[1], C1[2] - P[2]);
  // C1 at angle theta on its circle about the axis, through the frame.
  const auto surLeCercle = [&](double theta, double* p) {
    double l[3] = {0.0, v * std::cos(theta), v * std::sin(theta)}, q[3];
    produit3(M, l, q);
    for (int k = 0; k < 3; ++k) p[k] = P[k] + q[k];
  };
  versLocal(C1);
  const double c0 = borne(local[1] / v);
  const double beta = (local[2] >= 0 ? 1.0 : -1.0) * std::acos(c0);
  const double eps = beta >= 0 ? 1.0 : -1.0;
  const double psiDepart = std::acos(c0);

  double best = -DBL_MAX;
  int choisi = -1, rangChoisi = -1;
  const auto essaie = [&](int j, const double* C, double R) {
    if ((tassement && j == mobile) || j == C2.indice || j == C3.indice) return;
    if (!(norme(C[0] - P[0], C[1] - P[1], C[2] - P[2]) < R1 + v + R)) return;
    versLocal(C);
    const double a = local[0], bl = local[1], cl = local[2];
    const double d = std::sqrt(carre(std::sqrt(bl * bl + cl * cl) - v) + a * a);
    if (!(R1 - d + R > 0)) return;
    const Racines rc =
        resoutAuPresDeLArrondi(bl, eps * cl, (a * a + bl * bl + cl * cl + v * v - carre(R1 + R)) / (2 * v));
    bool admis[4];
    for (int i = 0; i < 2; ++i) {
      admis[i] = rc.s[i] >= 0 && rc.x[i] <= c0;
      admis[2 + i] = rc.s[i] >= 0 && c0 < rc.x[i] && rc.x[i] <= c0 + tol;
    }
    for (int i = 0; i < 4; ++i) {
      if (!admis[i]) continue;
      // A little further along the roll the two must overlap.
      const double theta = eps * (std::acos(rc.x[i % 2]) + tol);
      if (norme(-a, v * std::cos(theta) - bl, v * std::sin(theta) - cl) > R1 + R) admis[i] = false;
    }
    const int rj = rangDe(j);
    const auto propose = [&](double valeur) {
      if (valeur > best || (valeur == best && choisi >= 0 && rj < rangChoisi))
        best = valeur, choisi = j, rangChoisi = rj;
    };
    if (admis[0]) propose(rc.x[0]);
    if (admis[1]) propose(rc.x[1]);
    if (admis[2] || admis[3]) propose(c0);
    else if (!admis[0] && !admis[1] &&
             contactAuDepart(C, R, [&](double* p) { surLeCercle(eps * (psiDepart + tol), p); }))
      propose(c0);
  };
  balaye(P, R1 + v, essaie);

  double psiArret;
  const bool contact = choisi >= 0;
  if (contact) {
    C4.indice = choisi;
    std::copy_n(&e.centres[3 * static_cast<std::size_t>(choisi)], 3, C4.c);
    C4.r = e.rayons[static_cast<std::size_t>(choisi)];
    psiArret = std::acos(borne(best));
    surLeCercle(eps * psiArret, C1);
  } else {
    for (int k = 0; k < 3; ++k) C1[k] = P[k] - v * V[k];
    psiArret = piRoulement;
  }

  // A plane fires when the sphere has crossed it between where it entered
  // (psi = 0) and where it stopped, so one of its roots lies in between even
  // when the signs refuse both: a root at the top or the bottom of the circle
  // (sin psi = 0), whose sign only rounding decides, as when the sphere
  // enters already touching the plane. That contact is the first root along
  // the roll whose point of the circle lies on the plane within the tolerance.
  const auto racineSurLePlan = [&](int k, double cible, const Racines& rc) {
    int pris = -1;
    double premier = psiArret;
    for (int i = 0; i < 2; ++i) {
      if (!dansIntervalle(rc.x[i])) continue;
      const double psi = std::acos(rc.x[i]);
      const double theta = eps * psi;
      const double surCercle = P[k] + v * (std::cos(theta) * V[k] + std::sin(theta) * W[k]);
      if (psi <= premier && (pris < 0 || psi < premier) && std::fabs(surCercle - cible) <= tol) premier = psi, pris = i;
    }
    return pris;
  };
  // The floor and the side planes, each on the position the previous left.
  bool mur = false;
  const auto plan = [&](int k, double cible, bool sol) {
    mur = true;
    Racines rc = resout(V[k], eps * W[k], (cible - P[k]) / v);
    // A root that rounding puts just past -1 or 1 is the bottom or the top
    // of the circle, not the absence of a root.
    for (double& x : rc.x)
      if (std::fabs(x) > 1.0 && std::fabs(x) - 1.0 <= 4 * DBL_EPSILON) x = borne(x);
    double s[2] = {rc.s[0], rc.s[1]};
    int pris = -1;
    if (sol && !contact) {
      pris = s[0] < s[1] ? 1 : 0;
    } else {
      if (contact && s[0] < 0 && s[1] < 0) {
        for (double& si : s)
          if (si >= -tol) si = 0;
      }
      if (s[0] >= 0 && std::acos(rc.x[0]) <= psiArret) pris = 0;
      else if (s[1] >= 0 && std::acos(rc.x[1]) <= psiArret) pris = 1;
      if (pris < 0) pris = racineSurLePlan(k, cible, rc);
    }
    // A root behind where the roll started while the other lies between the
    // start and the stop: the sphere started inside the plane and crossed it
    // at the other. The one behind would carry it back along its circle,
    // through whatever it rolled past.
    if (pris >= 0 && dansIntervalle(rc.x[pris]) && std::acos(rc.x[pris]) < psiDepart - tol) {
      const int autre = 1 - pris;
      if (dansIntervalle(rc.x[autre]) && s[autre] >= 0 && std::acos(rc.x[autre]) >= psiDepart - tol &&
          std::acos(rc.x[autre]) <= psiArret)
        pris = autre;
    }
    if (pris < 0 || !dansIntervalle(rc.x[pris])) return;
    const double psi = std::acos(rc.x[pris]);
    const double theta = eps * psi;
    for (int i = 0; i < 3; ++i)
      C1[i] = i == k ? cible : P[i] + v * (std::cos(theta) * V[i] + std::sin(theta) * W[i]);
    psiArret = psi;
  };
  // The circle is tilted: going back to a later plane can take the sphere
  // back through an earlier one (a corner), so the tests run again from the
  // new stop, the floor then in its contact form, until the sphere is inside
  // every plane or a plane takes no root.
  const double xmax = e.dimensions[0], ymax = e.dimensions[1];
  for (int tour = 0; tour < 4; ++tour) {
    const double avant = psiArret;
    if (0.0 - tol > C1[2] - R1) plan(2, 0.0 + R1, tour == 0);
    if (C1[0] + R1 > xmax + tol) plan(0, xmax - R1, false);
    else if (0.0 - tol > C1[0] - R1) plan(0, 0.0 + R1, false);
    if (C1[1] + R1 > ymax + tol) plan(1, ymax - R1, false);
    else if (0.0 - tol > C1[1] - R1) plan(1, 0.0 + R1, false);
    if (!(psiArret < avant)) break;
  }

  ecritC1();
  if (mur) return termine(Issue::PlanSecondRoulement);
  if (contact) return Phase::Stabilite;
  if (C2.c[2] > C1[2] && C3.c[2] > C1[2]) return Phase::Chute;
  if (C2.c[2] > C3.c[2]) {
    C2 = C3;
    return Phase::PremierRoulement;
  }
  exclue = C3.indice;
  exclueSur = C2.indice;
  return Phase::PremierRoulement;
}

// --- Stability on C2, C3 and C4, seen from above --------------------------

ChuteRoulement3D::Phase ChuteRoulement3D::stabilite()
{
  if (++compteurStabilite >= 20) return termine(Issue::LimiteStabilite);
  // Side P-Q with opposite corner R: set when C1 and R lie strictly on
  // opposite sides of the line PQ.
  const auto drapeau = [&](const Appui3D& p, const Appui3D& q, const Appui3D& r) {
    const double qx = q.c[0] - p.c[0], qy = q.c[1] - p.c[1];
    return produitCroise(r.c[0] - p.c[0], r.c[1] - p.c[1], qx, qy) *
               produitCroise(C1[0] - p.c[0], C1[1] - p.c[1], qx, qy) <
           0;
  };
  const bool f23 = drapeau(C2, C3, C4), f34 = drapeau(C3, C4, C2), f24 = drapeau(C2, C4, C3);
  if (!f23 && !f34 && !f24) return termine(Issue::Stable);
  if (std::min({C2.c[2], C3.c[2], C4.c[2]}) >= C1[2]) return Phase::Chute;
  if (f34 && f24) {
    if (!(C1[2] > C4.c[2])) return Phase::Chute;
    C2 = C4;
    return Phase::PremierRoulement;
  }
  if (f34 && f23) {
    if (!(C1[2] > C3.c[2])) return Phase::Chute;
    C2 = C3;
    return Phase::PremierRoulement;
  }
  if (f24 && f23) {
    if (!(C1[2] > C2.c[2])) return Phase::Chute;
    return termine(Issue::Zone2);
  }
  if (f24) {
    C3 = C4;
    return Phase::SecondRoulement;
  }
  if (f34) {
    C2 = C3;
    C3 = C4;
    return Phase::SecondRoulement;
  }
  // Beyond the side C2-C3 alone. The generation refuses a sphere whose top is
  // above the box before it may roll on to C4.
  if (!tassement && C1[2] + R1 > e.dimensions[2]) return termine(Issue::Zone23);
  if (C1[2] > C4.c[2]) {
    C2 = C4;
    return Phase::PremierRoulement;
  }
  return termine(Issue::Zone23);
}

// --- The two operations ---------------------------------------------------

void EmpilementSpheres::tasser3D()
{
  const int n = nbSpheres;
  if (n <= 0) return;
  prepareGrille();
  std::vector<int> ordre(static_cast<std::size_t>(n)), rang(static_cast<std::size_t>(n));
  ChuteRoulement3D chaine(*this, true, ordre.data(), rang.data(), n);
  for (int passe = 0; passe < 2; ++passe) {
    std::iota(ordre.begin(), ordre.end(), 0);
    trierParHauteur(ordre.data(), n);
    for (int k = 0; k < n; ++k) rang[static_cast<std::size_t>(ordre[static_cast<std::size_t>(k)])] = k;
    for (int k = 0; k < n; ++k) {
      const int m = ordre[static_cast<std::size_t>(k)];
      chaine.commence(m, rayons[static_cast<std::size_t>(m)]);
      chaine.deroule();
      grille.deplace(m, &centres[3 * static_cast<std::size_t>(m)]);
    }
  }
}

void EmpilementSpheres::deposerRouler3D()
{
  const double Lx = dimensions[0], Ly = dimensions[1], Lz = dimensions[2];
  tolerance = std::sqrt((std::pow(Lx, 2.0) + std::pow(Ly, 2.0) + std::pow(Lz, 2.0)) / 3) / 1e6;
  nbSpheres = 0;
  prepareGrille();
  int echecs = 0;
  bool testLimite = true;
  for (;;) {
    if (testLimite && echecs >= 200) return;
    if (!placeLibre("le depot par gravite")) return;
    const int n = nbSpheres;
    double s = 0.0;
    const double R1 = tirerRayon(&s);
    rayons[static_cast<std::size_t>(n)] = R1;
    distancesSecurite[static_cast<std::size_t>(n)] = s;
    double* C1 = &centres[3 * static_cast<std::size_t>(n)];
    C1[2] = Lz + R1;
    const double u1 = uniformeAleatoire();
    C1[0] = (0 + R1) + ((Lx - 0) - 2 * R1) * u1;
    const double u2 = uniformeAleatoire();
    C1[1] = (0 + R1) + ((Ly - 0) - 2 * R1) * u2;
    ChuteRoulement3D chaine(*this, false, nullptr, nullptr, nbSpheres);
    chaine.commence(n, R1);
    const ChuteRoulement3D::Issue fin = chaine.deroule();
    const bool accepte = !(C1[2] + R1 > Lz);
    if (accepte) {
      ++nbSpheres;
      ajouteGrille(n);
    } else {
      ++echecs;
    }
    if (fin == ChuteRoulement3D::Issue::ChuteAuSol) {
      testLimite = true;
    } else {
      if (!accepte && echecs > 200) return;
      testLimite = false;
    }
  }
}
