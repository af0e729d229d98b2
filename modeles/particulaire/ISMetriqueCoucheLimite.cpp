#include <petscsys.h>

#include "modeles/particulaire/ISMetriqueCoucheLimite.h"

#include "champs/ItemChamp.h"
#include "utilitaires/Lapack.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace nuv {

namespace {

const double piCouche = 4.0 * std::atan(1.0);
// The most layers a stack may have: the stack is walked layer by layer at
// every entry, and a count read from a field value (or a flow law whose
// growth ratio is 1) could ask for billions.
constexpr int nbCouchesMax = 10000;

// The smoothed step of half-width e at s: 0 below -e, 1 above e.
double marcheLissee(double s, double e)
{
  if (s <= -e) return 0.0;
  if (s >= e) return 1.0;
  return 0.5 * (1.0 + s / e + std::sin(piCouche * s / e) / piCouche);
}

double normeCouche(const double* v, int d)
{
  double s = 0.0;
  for (int i = 0; i < d; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

void normaliseCouche(double* v)
{
  const double n = normeCouche(v, 3);
  for (int i = 0; i < 3; ++i) v[i] /= n;
}

void vectorielCouche(const double* a, const double* b, double* c)
{
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The null vector of the 3 x 3 matrix `a` by the row-ordered LU search:
// false when no pivot allows it (a[0][0] = 0, or every second pivot 0).
bool vecteurNul(double a[3][3], double* x)
{
  // 1. A first pivot.
  if (a[0][0] == 0.0) {
    if (a[2][0] != 0.0)
      std::swap(a[0], a[2]);
    else if (a[1][0] != 0.0)
      std::swap(a[0], a[1]);
  }
  if (a[0][0] == 0.0) return false;
  // 2 and 3. The second pivot; an exact zero asks for a better row order.
  double m = a[1][1] - a[1][0] * a[0][1] / a[0][0];
  if (m == 0.0) {
    auto quotient = [](double n, double d) { return d != 0.0 ? n / d : 0.0; };
    auto candidat = [&](double v, double w, double z, double d) { return d != 0.0 ? std::fabs(v - w * quotient(z, d)) : 0.0; };
    const double c3 = candidat(a[2][1], a[2][0], a[0][1], a[0][0]);
    const double c1 = candidat(a[0][1], a[0][0], a[2][1], a[2][0]);
    const double c2 = candidat(a[0][1], a[0][0], a[1][1], a[1][0]);
    const double c0 = candidat(a[2][1], a[2][0], a[1][1], a[1][0]);
    const double c4 = candidat(a[1][1], a[1][0], a[2][1], a[2][0]);
    m = std::max({c3, c1, c2, c0, c4});
    if (m == 0.0) return false;
    int ordre[3] = {0, 1, 2};
    if (m == c3) ordre[1] = 2, ordre[2] = 1;
    else if (m == c1) ordre[0] = 2, ordre[1] = 0, ordre[2] = 1;
    else if (m == c2) ordre[0] = 1, ordre[1] = 0, ordre[2] = 2;
    else if (m == c0) ordre[0] = 1, ordre[1] = 2, ordre[2] = 0;
    else ordre[0] = 2, ordre[1] = 1, ordre[2] = 0;
    double b[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) b[i][j] = a[ordre[i]][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = b[i][j];
    if (a[0][0] == 0.0) return false;
  }
  // 4. LU factors without further exchanges; x where the smallest pivot
  // lies (ties: U22, then U11, then U00).
  const double u00 = a[0][0], u01 = a[0][1], u02 = a[0][2];
  const double l10 = a[1][0] / u00, l20 = a[2][0] / u00;
  const double u11 = a[1][1] - l10 * u01, u12 = a[1][2] - l10 * u02;
  const double l21 = (a[2][1] - l20 * u01) / u11;
  const double u22 = a[2][2] - l20 * u02 - l21 * u12;
  if (std::fabs(u22) <= std::fabs(u11) && std::fabs(u22) <= std::fabs(u00)) {
    x[2] = 1.0;
    x[1] = -u12 / u11;
    x[0] = (-u01 * x[1] - u02) / u00;
  } else if (std::fabs(u11) <= std::fabs(u00)) {
    x[0] = -u01 / u00;
    x[1] = 1.0;
    x[2] = 0.0;
  } else {
    x[0] = 1.0;
    x[1] = x[2] = 0.0;
  }
  normaliseCouche(x);
  return true;
}

// The views follow the data file: every process meets the same fault.
#define ARRET_COUCHE(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

} // namespace

ISMetriqueCoucheLimite::ISMetriqueCoucheLimite(ManagerDeFichier* bloc) { passe = lireEntier(*bloc, "Passe", 1); }

double ISMetriqueCoucheLimite::valeur(std::size_t k) const { return entree(k).getValeurs()[0]; }

void ISMetriqueCoucheLimite::prepare()
{
  auto comptes = [&](std::size_t parametres, std::size_t solutions) {
    if (nbEntrees() < parametres || nbSorties() < solutions)
      ARRET_COUCHE("Erreur : l'item %s (Passe %d) attend %zu champs parametres et %zu champs solutions, il en a %zu "
                   "et %zu\n",
                   nomClasse, passe, parametres, solutions, nbEntrees(), nbSorties());
    for (std::size_t k = 0; k < parametres; ++k) exigeComposantes(entree(k), 1, "parametre", k);
    for (std::size_t k = 0; k < solutions; ++k) exigeComposantes(sortie(k), 1, "solution", k);
  };
  switch (passe) {
  case 0: comptes(5, 1); break;
  case 1: comptes(13, 8); break;
  case 2: {
    comptes(16, 3);
    const unsigned d = entree(6).getNbComposantes();
    if (d != 2 && d != 3)
      ARRET_COUCHE("Erreur : l'item %s (Passe 2) : le gradient de la distance (champ parametre 6) a %u composantes, "
                   "il en faut 2 ou 3\n",
                   nomClasse, d);
    exigeComposantes(entree(7), d * d, "parametre", 7);
    exigeComposantes(sortie(0), d * d, "solution", 0);
    break;
  }
  default: break;
  }
}

void ISMetriqueCoucheLimite::calcule()
{
  switch (passe) {
  case 0: metriqueIsotrope(); break;
  case 1: parametresCouche(); break;
  case 2: metriqueCouche(); break;
  default: break;
  }
}

void ISMetriqueCoucheLimite::metriqueIsotrope()
{
  const double h0 = valeur(0), d1 = valeur(1), h1 = valeur(2), d2 = valeur(3), hmax = valeur(4);
  const double l = marcheLissee(d2, h1);
  const double m = h1 * l + hmax * (1.0 - l);
  // One-sided: from 0 to 1/2 over -h0 < d1 < 0, then 1.
  const double o = d1 <= -h0 ? 0.0 : d1 >= 0.0 ? 1.0 : 0.5 * (1.0 + d1 / h0 + std::sin(piCouche * d1 / h0) / piCouche);
  double t = h0 * o + m * (1.0 - o);
  t = std::min(t, hmax);
  t = std::max(t, h0);
  ItemChamp& s0 = sortie(0);
  const int n = static_cast<int>(std::sqrt(static_cast<double>(s0.getNbComposantes())));
  double* v = s0.getValeurs();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) v[i * n + j] = i == j ? 1.0 / t : 0.0;
}

void ISMetriqueCoucheLimite::parametresCouche()
{
  const double Re = valeur(0);
  const int regime = entierTronque(valeur(1), 0);
  const double yPlus = entierTronque(valeur(2), 0);
  const double q = valeur(3), L = valeur(4), y0 = valeur(5), eDebut = valeur(6), B = valeur(7), E = valeur(8);
  const int J = entierTronque(valeur(9), 0);
  const double nDonne = valeur(10), O = valeur(11), sansVerification = valeur(12);
  auto s = [&](std::size_t k) -> double& { return sortie(k).getValeurs()[0]; };

  // 1. Schlichting's skin friction and the first-layer thickness for y+.
  const double cf = std::pow(2.0 * std::log10(Re) - 0.65, -2.3);
  const double delta1 = yPlus / std::sqrt((cf / 2.0) * (Re / L) * (Re / L));
  s(6) = delta1;

  // 2. The layer count: given, or the geometric stack from delta1 that
  // reaches the layer thickness.
  double nombre = nDonne;
  double delta = 0.0;
  if (nDonne == 0.0) {
    delta = regime == 1 ? 0.38 / std::pow(Re, 0.2) : 5.0 / std::sqrt(Re);
    nombre = std::log(1.0 - delta * (1.0 - q) / delta1) / std::log(q);
  }
  // Checked before it is truncated: a count that is not a number, or beyond
  // any integer, would otherwise become 0 layers without a word.
  if (!(nombre < nbCouchesMax + 1.0))
    ErreurFatale("Erreur : l'item %s (Passe 1) : %g couches, il en faut au plus %d\n", nomClasse, nombre,
                 nbCouchesMax);
  const int N = entierTronque(nombre, 0);
  s(2) = N;

  // 3. The first thickness ramped down from e_start over the first
  // iterations (1.1 delta1 at J = G - 1).
  double epaisseur = delta1;
  if (0.6 * O > J && eDebut > delta1) {
    const double G = std::floor(0.7 * O);
    const double a = std::log(((eDebut - delta1) / (0.1 * delta1) - 1.0) / (eDebut - delta1));
    const double b = std::log(G);
    epaisseur = delta1 + 1.0 / (1.0 / (eDebut - delta1) + std::pow(J + 1.0, a / b));
    s(3) = epaisseur;
    s(4) = B * (0.5 + 0.5 * J / G);
    s(5) = E * (0.5 + 0.5 * J / G);
  } else {
    s(3) = delta1;
    s(4) = B;
    s(5) = E;
  }

  // 4. The band: three layers below y0, the whole stack above it.
  s(1) = y0 - (epaisseur + epaisseur * q + epaisseur * q * q);
  double somme = 0.0, couche = epaisseur;
  for (int i = 0; i <= std::max(N, 2); ++i, couche *= q) somme += couche;
  s(0) = y0 + somme;

  // 5. The band must fit the outer box.
  if (sansVerification != 0.0) {
    s(7) = 10000000.0;
    return;
  }
  s(7) = -(y0 + delta);
  if (s(7) < 0.0)
    ErreurFatale("%s", "Probleme dans ISMetriqueCoucheLimite! La box 2 est trop petite pour contenir la couche "
                       "limite !\n");
}

void ISMetriqueCoucheLimite::directionsPrincipales(const double (*b)[3], double* lambda, double (*v)[3]) const
{
  const double traceB = b[0][0] + b[1][1] + b[2][2];
  double traceBB = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) traceBB += b[i][j] * b[j][i];
  const double c = traceB / 2.0, Q = (traceB * traceB - traceBB) / 2.0, D = c * c - Q;
  const double* u = v[0];
  if (D >= 0.0) {
    lambda[1] = c - std::sqrt(D);
    lambda[2] = c + std::sqrt(D);
    for (int p = 1; p <= 2; ++p) {
      double a[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = b[i][j] - (i == j ? lambda[p] : 0.0);
      // A flat direction (a zero curvature, as along a cylinder's axis)
      // leaves the normal itself among the null vectors: only the part of
      // the vector found in the tangent plane is a direction of the wall.
      if (vecteurNul(a, v[p])) {
        double produit = 0.0;
        for (int i = 0; i < 3; ++i) produit += v[p][i] * u[i];
        for (int i = 0; i < 3; ++i) v[p][i] -= produit * u[i];
        if (normeCouche(v[p], 3) > 1e-6) {
          normaliseCouche(v[p]);
          continue;
        }
      }
      if (p == 1) {
        if (u[0] != 0.0 || u[2] != 0.0) {
          v[1][0] = u[2], v[1][1] = 0.0, v[1][2] = -u[0];
        } else if (u[1] != 0.0) {
          v[1][0] = u[1], v[1][1] = -u[0], v[1][2] = 0.0;
        }
      } else {
        vectorielCouche(u, v[1], v[2]);
      }
      normaliseCouche(v[p]);
    }
    // Equal curvatures (a sphere, a plane) leave a whole plane of null
    // vectors, and the search gives the same one twice: the second
    // direction is then taken across the first, so that the metric keeps
    // one eigenvalue per direction.
    double produit = 0.0;
    for (int i = 0; i < 3; ++i) produit += v[1][i] * v[2][i];
    if (!(std::fabs(produit) < 1e-6)) {
      vectorielCouche(u, v[1], v[2]);
      normaliseCouche(v[2]);
    }
    return;
  }
  // Complex curvatures: both get the mean; the first direction is the one
  // that B - cI shrinks the most.
  lambda[1] = lambda[2] = c;
  double C[9], valeurs[3], travail[3 * 3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double x = 0.0;
      for (int k = 0; k < 3; ++k) x += (b[k][i] - (k == i ? c : 0.0)) * (b[k][j] - (k == j ? c : 0.0));
      C[i * 3 + j] = x;
    }
  if (valeursPropresSymetriques(3, C, valeurs, true, travail, 3 * 3) != 0) {
    std::fprintf(stderr, "Erreur dans le calcul des vecteurs propres: dans ISMetriqueCoucheLimite \n");
    std::fflush(stderr);
    ErreurFatale("Erreur : ISMetriqueCoucheLimite : la decomposition en elements propres n'a pas converge\n");
  }
  for (int i = 0; i < 3; ++i) v[1][i] = C[i];
  vectorielCouche(u, v[1], v[2]);
  normaliseCouche(v[1]);
  normaliseCouche(v[2]);
}

void ISMetriqueCoucheLimite::metriqueCouche()
{
  const double e1 = valeur(0);
  const int N = entierTronque(valeur(1), -1);
  if (N < 2 || N > nbCouchesMax)
    ErreurFatale("Erreur : l'item %s (Passe 2) : %d couches (champ parametre 1), il en faut de 2 a %d\n", nomClasse,
                 N, nbCouchesMax);
  const double q = valeur(2), hB = valeur(3), LB = valeur(4), y = valeur(5);
  const ItemChamp& gradient = entree(6);
  const int d = static_cast<int>(gradient.getNbComposantes());
  const double* n = gradient.getValeurs();
  const double* hs = entree(7).getValeurs();
  const double LT = valeur(8), hT = valeur(9), s = valeur(10), LG = valeur(11), hmax = valeur(12);
  const int k = entierTronque(valeur(13), 0);
  const double rho0 = valeur(14);
  const int iso = entierTronque(valeur(15), 1);

  // 1. The stack: Y_k the depth of the inner face of layer k.
  double T = 0.0, couche = e1;
  for (int j = 0; j <= N; ++j, couche *= q) T += couche;
  const double W3 = e1 * (1.0 + q + q * q);
  const double eN = e1 * std::pow(q, N - 1);

  // 2. The size near the wall; on a face shared by two layers the outer
  // one wins.
  double h = 0.0, rho = 1.0;
  if (y >= 0.0) {
    if (0.0 < y && y < W3)
      h = e1 + (e1 * q * q - e1) * y / W3;
    else if (LB > 0.0)
      h = e1 * q * q + (hB - e1 * q * q) * (y - W3) / LB;
  }
  double Yk = 0.0;
  couche = e1;
  for (int j = 0; j < N; ++j, couche *= q) {
    const double Yk1 = Yk + couche;
    if (-Yk1 <= y && y <= -Yk) {
      h = couche;
      rho = rho0 + (5.0 - rho0) * j / (N - 1);
    }
    Yk = Yk1;
  }
  if (h == 0.0) h = eN;

  // 3. The outer size.
  const double ytop = y + T;
  double hLoin = hmax;
  if (LT > 0.0) {
    double f = ytop >= -LT ? eN - ((hT - eN) / LT) * ytop : hT;
    f = std::max(f, eN);
    const double g = hT > s ? hT + ((hmax - hT) / std::log(LG + 1.0)) * std::log(1.0 - s) : 0.0;
    const double w = marcheLissee(s, hT);
    hLoin = f * w + g * (1.0 - w);
  }

  // 4. The size.
  const double w2 = marcheLissee(ytop, eN);
  double taille = h * w2 + hLoin * (1.0 - w2);
  taille = std::min(taille, hmax);
  taille = std::max(taille, e1);
  sortie(1).getValeurs()[0] = taille;
  h = taille;

  // 5. The aspect ratio.
  if (0.0 <= y && y <= W3) {
    const double rho3 = rho0 + 3.0 * (5.0 - rho0) / (N - 1);
    rho = rho0 + (rho3 - rho0) * std::fabs(y) / W3;
  } else if (ytop >= 0.0 && y <= 0.0) {
    rho = std::max(rho, 5.0);
  } else if (LT - eN >= -ytop) {
    rho = 5.0 - 4.0 * std::fabs(ytop) / (LT - eN);
  }
  sortie(2).getValeurs()[0] = rho;

  double* m = sortie(0).getValeurs();
  // 8. Isotropic, with iso or outside the box.
  if (iso != 0 || !(s >= 0.0)) {
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) m[i * d + j] = i == j ? 1.0 / taille : 0.0;
    return;
  }

  // 6. Directions and eigenvalues: across the layers 1/h, along the wall
  // the curvatures scaled to k elements per turn.
  const double normeN = normeCouche(n, d);
  double v[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double lambda[3] = {1.0 / h, 0.0, 0.0};
  for (int i = 0; i < d; ++i) v[0][i] = -n[i] / normeN;
  const double echelle = k / (2.0 * piCouche);
  if (d == 2) {
    v[1][0] = -v[0][1];
    v[1][1] = v[0][0];
    double tHt = 0.0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) tHt += v[1][i] * hs[i * 2 + j] * v[1][j];
    lambda[1] = std::fabs(tHt) / normeN * echelle;
  } else {
    // B = -P Hs / |n|, P the projection on the tangent plane.
    double P[3][3], B[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) P[i][j] = (i == j ? 1.0 : 0.0) - n[i] * n[j] / (normeN * normeN);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double x = 0.0;
        for (int l = 0; l < 3; ++l) x += P[i][l] * hs[l * 3 + j];
        B[i][j] = -x / normeN;
      }
    directionsPrincipales(B, lambda, v);
    lambda[1] *= echelle;
    lambda[2] *= echelle;
  }
  const double lambdaEtoile = 1.0 / (h * (rho0 + (5.0 - rho0) * W3 / T));
  const double lambdaO = 1.0 / (lambdaEtoile + (lambdaEtoile - hB) * (y - W3) / LB);
  for (int p = 1; p < d; ++p) {
    double& l = lambda[p];
    if (LT >= -ytop) {
      if (1.0 / (h * rho) > l && y <= W3) l = 1.0 / (h * rho);
    } else {
      l = lambda[0];
    }
    if (lambdaO > l && y > W3) l = lambdaO;
    if (l > lambda[0] || s == 0.0) l = lambda[0];
  }

  // 7. The anisotropic metric, small components dropped, its norm bounded.
  double carre = 0.0;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      double x = 0.0;
      for (int p = 0; p < d; ++p) x += lambda[p] * v[p][i] * v[p][j];
      if (std::fabs(x * taille) < 0.001) x = 0.0;
      m[i * d + j] = x;
      carre += x * x;
    }
  const double F = std::sqrt(carre);
  if (F > 1000000.0)
    for (int i = 0; i < d * d; ++i) m[i] *= 1000000.0 / F;
}

#undef ARRET_COUCHE

void enregistreISMetriqueCoucheLimite() { enregistreItem<ISMetriqueCoucheLimite>(); }

} // namespace nuv
