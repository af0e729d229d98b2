/*
 * Computes the local updates of an explicit dynamics step: damped stress, frictional contact
 * correction, imposed component, advance by force over mass, and thermal inertia. Each item reads
 * its inputs by slot number, checks the sizes it relies on and writes straight to its output
 * slots, keeping nothing between calls. The last function registers the items.
 */
#include "solveurs/mecanique/ItemsDynamiqueExplicite.h"

#include "champs/ItemChamp.h"
#include "solveurs/mecanique/LoisThermiquesExplicites.h"
#include "utilitaires/Messages.h"

#include <cmath>

namespace nuv {

void ISAmortissementNumerique::calcule()
{
  const double rho = scalaire(0), l = scalaire(2), c1 = scalaire(5), c2 = scalaire(6);
  const double* loi = in(1);
  double M = 0.0;
  // The law code sets how many values slot 1 must hold. Any code other than 1 or 2 leaves M at 0,
  // which cancels the linear damping term.
  if (loi[0] == 2.0) {
    exigeEntree(1, 2);
    M = loi[1];
  } else if (loi[0] == 1.0) {
    exigeEntree(1, 3);
    const double a = loi[1], b = loi[2];
    // For a = b = 1 this gives M = 1 * 5 / 2 = 2.5.
    M = a * (3.0 * b + 2.0 * a) / (a + b);
  }
  const unsigned n = static_cast<unsigned>(ordreEntree(3));
  const double vitesseVolumique = entree(3).trace() / 3.0;
  double q = vitesseVolumique * c1 * std::sqrt(rho * M) * l;
  if (vitesseVolumique > 0.0 && c2 > 0.0) {
    const double r = c2 * l * vitesseVolumique;
    q += rho * r * r;
  }
  // Only the diagonal is written, entry (i, i) of an n x n tensor.
  exigeEntree(4, n * n);
  exigeSortie(0, n * n);
  const double* sigma = in(4);
  double* O0 = out(0);
  for (unsigned i = 0; i < n; ++i) O0[i * n + i] = sigma[i * n + i] + q;
}

void ISContactExplicitePCFrottant::calcule()
{
  const unsigned d = composantes(0);
  if (d > 3)
    ErreurFatale("Erreur : l'item %s corrige des vecteurs de 3 composantes au plus, le champ parametre 0 en a %u\n",
                 nomClasse, d);
  exigeEntree(1, d);
  exigeEntree(5, d);
  exigeSortie(0, d);
  exigeSortie(3, d);
  // Copies first: the corrected position may be the predicted one's field.
  double x[3] = {0, 0, 0}, normale[3] = {0, 0, 0}, y[3] = {0, 0, 0};
  for (unsigned i = 0; i < d; ++i) {
    x[i] = in(0)[i];
    normale[i] = in(1)[i];
    y[i] = in(5)[i];
  }
  const double phi = scalaire(2), G = scalaire(3), tau = scalaire(4), V = scalaire(6), aire = scalaire(7);
  const double rho = scalaire(8), sigma0 = scalaire(10), cmax = scalaire(11);
  double g = 0.0;
  // Signed gap from x to y along the normal; its sign matters in the contact test below.
  for (unsigned i = 0; i < d; ++i) g += (y[i] - x[i]) * normale[i];
  double *position = out(0), *force = out(3);
  // No contact: the position stays at x and the other outputs are zeroed, so no values from an
  // earlier contact survive. With phi = 0.2, G = 3 and g = 0.1, 0.2 - 0.3 < 0 takes this exit.
  if (phi - g * G < 0.0) {
    out(1)[0] = 0.0;
    out(2)[0] = 0.0;
    out(4)[0] = 0.0;
    for (unsigned i = 0; i < d; ++i) {
      position[i] = x[i];
      force[i] = 0.0;
    }
    return;
  }
  double statut = 1.0;
  double correction[3] = {0, 0, 0};
  for (unsigned i = 0; i < d; ++i) correction[i] = g * normale[i];
  const double k = rho * V / tau;
  // The contact stiffness divides the tangential limit and the work.
  if (k == 0.0 || !std::isfinite(k))
    ErreurFatale("Erreur : l'item %s : raideur de contact rho V / tau = %g (rho %g, V %g, tau %g)\n", nomClasse, k,
                 rho, V, tau);
  const double normal = k * std::fabs(g);
  // The tangential limit, as a displacement.
  const double* loi = in(9);
  double T = 0.0;
  if (loi[0] == 0.0 || loi[0] == 1.0) {
    exigeEntree(9, loi[0] == 1.0 ? 3 : 2);
    // Dividing by k turns the force limit into a displacement comparable with the tangential gap;
    // it equals loi[1] * |g|.
    T = loi[1] * normal / k;
    if (loi[0] == 1.0) {
      const double tresca = loi[2] * sigma0 / std::sqrt(3.0) * aire / k;
      if (T > tresca) T = tresca;
    }
  } else {
    ErreurFatale("Erreur : l'item %s : code de loi de frottement %g inconnu (0 Coulomb, 1 Coulomb-Tresca)\n",
                 nomClasse, loi[0]);
  }
  double t[3] = {0, 0, 0};
  double longueur = 0.0;
  for (unsigned i = 0; i < d; ++i) {
    t[i] = y[i] - x[i] - g * normale[i];
    longueur += t[i] * t[i];
  }
  longueur = std::sqrt(longueur);
  // Sticking: the limit exceeds the gap, so the whole tangential gap is closed and the status
  // becomes 2. Otherwise the point slips with status 1 and the correction stops at T.
  if (longueur < T) {
    T = longueur;
    statut = 2.0;
  }
  // No tangential gap: a zero tangential correction.
  if (longueur == 0.0) {
    // Both set to 1 keep T / longueur finite while t is zero, and make the work below zero even
    // with status 1.
    T = 1.0;
    longueur = 1.0;
  }
  for (unsigned i = 0; i < d; ++i) {
    correction[i] += T / longueur * t[i];
    // Tangential part only; the normal force magnitude goes to output 2.
    force[i] = k * T / longueur * t[i];
  }
  const double L = cmax * std::cbrt(V);
  // The push along the normal is the smaller of phi and L, so one step moves a limited distance.
  // With V = 8 and cmax = 0.5, L = 1; phi = 0.3 then gives 0.3.
  const double pousse = L <= phi ? L : phi;
  for (unsigned i = 0; i < d; ++i) position[i] = x[i] + correction[i] - pousse * normale[i] / G;
  out(1)[0] = statut;
  out(2)[0] = normal;
  // Work of the friction force over the slipped distance, zero when sticking. With k = 10, T = 0.1
  // and longueur = 0.3 it is 0.1 * 10 * 0.2 = 0.2.
  out(4)[0] = statut == 1.0 ? T * k * (longueur - T) : 0.0;
}

void ISImpositionCLExplicite::calcule()
{
  // Unless the flag is exactly 1, output 0 is left untouched, not copied from the input.
  if (scalaire(1) != 1.0) return;
  const unsigned N = composantes(0);
  exigeSortie(0, N);
  const int j = entierTronque(scalaire(2), -1);
  if (j < 0 || static_cast<unsigned>(j) >= composantesSortie(0))
    ErreurFatale("Erreur : l'item %s impose la composante %g d'un champ solution de %u composantes\n", nomClasse,
                 scalaire(2), composantesSortie(0));
  const double valeur = scalaire(3);
  const double* u = in(0);
  double* O0 = out(0);
  // Copy first, then overwrite component j; the reverse order would lose the imposed value.
  for (unsigned i = 0; i < N; ++i) O0[i] = u[i];
  O0[j] = valeur;
}

void ISResolutionExplicite::calcule()
{
  const unsigned N = composantes(0);
  exigeEntree(2, N);
  exigeSortie(0, N);
  const double m = scalaire(1), dt = scalaire(3);
  if (m == 0.0) ErreurFatale("Erreur : l'item %s : masse nulle (champ parametre 1)\n", nomClasse);
  const double *u = in(0), *f = in(2);
  double* O0 = out(0);
  // Each component depends on its own index alone, so u and the output may share storage. With u =
  // 1, f = 4, dt = 0.5 and m = 2 the result is 2.
  for (unsigned i = 0; i < N; ++i) O0[i] = u[i] + f[i] * dt / m;
}

void ISCalculInertieThermique::calcule()
{
  const double* loi = in(2);
  // The code is rounded before the comparisons, and each branch checks the law's length before
  // reading its coefficients: 2 values for code 0, 5 for code 1.
  const int code = loisThermiques::codeArrondi(loi[0]);
  const double T = scalaire(3);
  double c = 0.0;
  if (code == 0) {
    exigeEntree(2, 2);
    c = loi[1];
  } else if (code == 1) {
    exigeEntree(2, 5);
    c = loisThermiques::lineaire(T, loi[2], loi[1], loi[4], loi[3]);
  } else {
    ErreurFatale("Erreur : l'item %s : code de loi de chaleur specifique %g inconnu (0 constante, 1 lineaire)\n",
                 nomClasse, loi[0]);
  }
  out(0)[0] = c * scalaire(0) * scalaire(1);
}

void enregistreItemsDynamiqueExplicite()
{
  enregistreItem<ISAmortissementNumerique>();
  enregistreItem<ISContactExplicitePCFrottant>();
  enregistreItem<ISImpositionCLExplicite>();
  enregistreItem<ISResolutionExplicite>();
  enregistreItem<ISCalculInertieThermique>();
}

} // namespace nuv
