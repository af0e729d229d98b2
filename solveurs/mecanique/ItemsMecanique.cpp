/*
 * Computes, one point at a time, von Mises stress, strain energy, damage, radial-return stresses
 * with their tangents, and Uzawa contact multipliers. Each calcule() reads its inputs by position,
 * checks the sizes of the tensors it loops over, and writes its result straight into the output
 * views. The items share no state with one another; the only memory between calls is in the
 * contact multipliers, which are updated in place. In the two tangent items the stress has to be
 * written first, because the tangents are then built from it.
 */
#include "solveurs/mecanique/ItemsMecanique.h"

#include "champs/ItemChamp.h"
#include "materiaux/fibres/IndicesTenseurs.h"
#include "utilitaires/Messages.h"

#include <cmath>

namespace nuv {

int ordreTenseurVerifie(unsigned composantes, const std::string& item, const char* genre, std::size_t k)
{
  // An order of 0 means the count is not that of a full tensor: 9 components give n = 3, while a
  // packed symmetric tensor of 6 is refused.
  const int n = fibres::ordreTenseurPlein(composantes);
  if (n == 0)
    ErreurFatale("Erreur : l'item %s : le champ %s %zu a %u composantes, pas celles d'un tenseur n x n\n", item.c_str(),
                 genre, k, composantes);
  return n;
}

namespace {
namespace itemsMecanique {

using fibres::kronecker;

// The deviatoric projector of the tangents, with the identity part
// delta_ik delta_jl (not symmetrised): entry (i, j, k, l).
double projecteur(int i, int j, int k, int l, int n)
{
  // Dividing by n makes the trace vanish for any order. With n = 3, entry (0,0,0,0) is 2/3 and
  // (0,0,1,1) is -1/3, so summing over k = l gives 2/3 - 1/3 - 1/3 = 0.
  return kronecker(i, k) * kronecker(j, l) - kronecker(i, j) * kronecker(k, l) / n;
}

// T(i, j, k, l) = a P(i, j, k, l) - b s(i, j) s(k, l) over n^4 entries.
void remplitTangente(double* T, int n, double a, double b, const double* s)
{
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l)
          T[((i * n + j) * n + k) * n + l] = a * projecteur(i, j, k, l, n) - b * s[i * n + j] * s[k * n + l];
}

} // namespace itemsMecanique
} // namespace

void ISContraintesVonMises::calcule()
{
  const int n = ordreEntree(0);
  const double* s = in(0);
  double t = 0.0;
  for (int i = 0; i < n; ++i) t += s[i * n + i];
  // A third of the trace whatever n is: the 2D tensor is read as a plane
  // section of a 3D one whose third diagonal term counts in the trace.
  double somme = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double d = s[i * n + j] - itemsMecanique::kronecker(i, j) * t / 3.0;
      somme += d * d;
    }
  // For a 3 x 3 uniaxial stress of 300 the deviator is (200, -100, -100), the sum 60000 and the
  // result sqrt(90000) = 300.
  out(0)[0] = std::sqrt(1.5 * somme);
}

void ISEnergieDeformation::calcule()
{
  const unsigned N = composantes(0);
  exigeEntree(1, N);
  exigeEntree(3, N);
  const double *sigma = in(0), *e1 = in(1), *e3 = in(3);
  double somme = 0.0;
  // No tensor order is checked here, so the sum is a full double contraction only when both
  // off-diagonal entries of each pair are stored.
  for (unsigned k = 0; k < N; ++k) somme += sigma[k] * (e1[k] - e3[k]);
  out(0)[0] = 0.5 * scalaire(2) * somme;
}

void ISEndommagementJohnsonCook::calcule()
{
  const double D1 = scalaire(0), D2 = scalaire(1), D3 = scalaire(2), D4 = scalaire(3), D5 = scalaire(4);
  const double Tr = scalaire(5), Tm = scalaire(6), vitesse0 = scalaire(7);
  const double sigmaM = scalaire(8), sigmaEq = scalaire(9), vitesse = scalaire(10);
  const double dt = scalaire(11), T = scalaire(12), D = scalaire(13);
  double* O0 = out(0);
  // Returns before the division by the equivalent stress in the triaxiality term.
  if (sigmaEq < 0.001) {
    O0[0] = D;
    return;
  }
  // ln(1 + rate / rate0), so that a zero rate adds nothing.
  const double epsF = (D1 + D2 * std::exp(D3 * sigmaM / sigmaEq)) *
                      (1.0 + D4 * std::log((vitesse0 + vitesse) / vitesse0)) * (1.0 + D5 * (T - Tr) / (Tm - Tr));
  // A negative fracture strain also falls under the threshold and leaves D unchanged. Otherwise D
  // = 0.1, dt = 0.01, a rate of 2 and epsF = 0.5 give 0.1 + 0.02 / 0.5 = 0.14.
  O0[0] = epsF < 1e-15 ? D : D + dt * vitesse / epsF;
}

void ISEndommagementLemaitre::calcule()
{
  const double D = scalaire(0), p = scalaire(1), pD = scalaire(2), pPoint = scalaire(3), P = scalaire(4);
  const double nu = scalaire(5), E = scalaire(6), S = scalaire(7), s = scalaire(8);
  entree(9); // a place in the list, not read
  const double h = scalaire(10);
  // These zeros are the outputs when D has reached 1, which also keeps (1 - D) out of the
  // divisions below.
  double Dpoint = 0.0, Y = 0.0, eta = 0.0;
  if (D < 1.0) {
    const unsigned N = composantes(11);
    const double n = ordreEntree(11);
    exigeEntree(12, N);
    const double *plus = in(11), *moins = in(12);
    double Aplus = 0.0, Amoins = 0.0;
    for (unsigned k = 0; k < N; ++k) {
      Aplus += plus[k] * plus[k];
      Amoins += moins[k] * moins[k];
    }
    // Rounding can make the bracket slightly negative for a spherical
    // stress; a zero equivalent stress has no triaxiality (0).
    const double radicande = 1.5 * ((Aplus + Amoins) - n * P * P);
    const double sigmaEq = radicande > 0.0 ? std::sqrt(radicande) : 0.0;
    eta = sigmaEq > 0.0 ? -P / sigmaEq : 0.0;
    // Below the plastic threshold pD only eta is reported. Uniaxial compression is cut off too: a
    // 3 x 3 stress of -300 with P = 100 gives eta = -1/3, just under the limit.
    if (pD <= p && eta > -0.333333) {
      // P is positive in compression and n P has the size of the trace, so the trace term goes to
      // the tensile part when P < 0 and to the compressive part when P > 0. For uniaxial tension
      // of 300, P = -100 and nu = 0.3, Bplus = 117000 - 27000 = 90000, the stress squared.
      const double Bplus = (1.0 + nu) * Aplus - (P < 0.0 ? nu * n * n * P * P : 0.0);
      const double Bmoins = (1.0 + nu) * Amoins - (P > 0.0 ? nu * n * n * P * P : 0.0);
      Y = -(Bplus / (2.0 * E * (1.0 - D) * (1.0 - D)) + h * Bmoins / (2.0 * E * (1.0 - h * D) * (1.0 - h * D)));
      // Y carries a minus sign, so it is negated again to give the power a positive base.
      Dpoint = std::pow(-Y / S, s) * pPoint;
    }
  }
  out(0)[0] = Dpoint;
  if (nbSorties() >= 2) out(1)[0] = Y;
  if (nbSorties() >= 3) out(2)[0] = eta;
}

void ISMatTangenteElastoPlastique::calcule()
{
  const unsigned N = composantesSortie(0);
  const int n = ordreSortie(0);
  exigeEntree(0, N);
  exigeEntree(4, N);
  const double *s = in(0), *ePoint = in(4);
  const double mu = scalaire(1), dt = scalaire(2), pPoint = scalaire(3), sigma0 = scalaire(5);
  // The divisor that brings the trial stress back to sigma0. With mu = 100, dt = 1, pPoint = 0.01
  // and sigma0 = 10, h = 1.3, which takes an equivalent trial stress of 13 to 10. Without plastic
  // flow sigma0 is not divided by.
  const double h = pPoint > 0.0 ? 1.0 + 3.0 * mu * dt * pPoint / sigma0 : 1.0;
  double* O0 = out(0);
  for (unsigned k = 0; k < N; ++k) O0[k] = (s[k] + 2.0 * mu * dt * ePoint[k]) / h;
  // Inputs 6 and beyond are read only past this point, so a stress-only use can leave them out.
  if (nbSorties() < 2) return;
  const double sigmaTrial = scalaire(6), c = scalaire(7);
  const double F = pPoint > 0.0 ? 2.0 * mu * sigma0 / sigmaTrial : 2.0 * mu;
  const unsigned n4 = static_cast<unsigned>(n * n * n * n);
  exigeSortie(1, n4);
  itemsMecanique::remplitTangente(out(1), n, dt * c * F, 0.0, O0);
  if (nbSorties() < 3) return;
  const double H = scalaire(8);
  // 2 sigma0^2 / 3 is s : s for a deviator of equivalent stress sigma0. With H = 0 the bracket
  // reduces to sigma0 / sigmaTrial, and the tangent then has no stiffness along s.
  const double Sc = pPoint > 0.0 ? 2.0 * mu * (sigma0 / sigmaTrial - 1.0 + 1.0 / (1.0 + H / (3.0 * mu))) /
                                     (2.0 * sigma0 * sigma0 / 3.0)
                                 : 0.0;
  exigeSortie(2, n4);
  itemsMecanique::remplitTangente(out(2), n, dt * F, dt * Sc, O0);
}

void ISMatTangEPEndo::calcule()
{
  const unsigned N = composantesSortie(0);
  const int n = ordreSortie(0);
  exigeEntree(0, N);
  exigeEntree(4, N);
  const double *s = in(0), *ePoint = in(4);
  const double mu = scalaire(1), dt = scalaire(2), pPoint = scalaire(3), D = scalaire(5), q = scalaire(6);
  const double sigma0 = scalaire(7), H = scalaire(8), sigmaTrial = scalaire(9), c = scalaire(10);
  // With D = 0 and q = 0 this is the divisor h of ISMatTangenteElastoPlastique. Without plastic
  // flow it cancels the leading (1 - D) of the stress, and at D = 1 it is 0, hence the explicit
  // zero in the loop below.
  const double K = pPoint > 0.0 ? (1.0 - D) + 3.0 * mu * dt * pPoint / sigma0 + dt * q : 1.0 - D;
  double* O0 = out(0);
  for (unsigned k = 0; k < N; ++k)
    O0[k] = D == 1.0 ? 0.0 : (1.0 - D) * (s[k] + 2.0 * mu * dt * ePoint[k] * (1.0 - D)) / K;
  if (nbSorties() < 2) return;
  const double P = pPoint > 0.0 ? 2.0 * mu * (1.0 - D) * (sigma0 / sigmaTrial) * (1.0 - D) : 2.0 * mu * (1.0 - D);
  const unsigned n4 = static_cast<unsigned>(n * n * n * n);
  exigeSortie(1, n4);
  itemsMecanique::remplitTangente(out(1), n, c * dt * P, 0.0, O0);
  if (nbSorties() < 3) return;
  double A = 0.0;
  // pPoint appears in the denominators, so an elastic step keeps A = 0. For D = q = H = 0 the
  // expression reduces to 3 mu / (sigmaTrial sigma0), the same as Sc in the undamaged item.
  if (pPoint > 0.0)
    A = 2.0 * mu *
        ((3.0 * mu * pPoint + q * sigma0) / (2.0 * sigmaTrial * pPoint) -
         3.0 * mu * dt * pPoint * H / (2.0 * sigmaTrial * sigma0)) *
        3.0 * pPoint /
        (3.0 * mu * sigma0 * pPoint + (sigmaTrial - 3.0 * mu * dt * pPoint) * pPoint * H + sigma0 * sigma0 * q);
  exigeSortie(2, n4);
  itemsMecanique::remplitTangente(out(2), n, dt * P, dt * A, O0);
}

namespace {
namespace itemsMecanique {

// (x - y) . normal over the components of x (input 6).
double ecartNormal(const double* x, const double* y, const double* normale, unsigned N)
{
  double g = 0.0;
  // The normal is used as given, so the gap is a length only if it has unit norm; it is positive
  // on the side the normal points to.
  for (unsigned k = 0; k < N; ++k) g += (x[k] - y[k]) * normale[k];
  return g;
}

} // namespace itemsMecanique
} // namespace

void ISUzawaContactBiNodal::calcule()
{
  if (scalaire(0) == 0.0) return;
  const double rho = scalaire(1), a = scalaire(2), b = scalaire(5);
  const unsigned N = composantes(6);
  exigeEntree(3, N);
  exigeEntree(4, N);
  double g = itemsMecanique::ecartNormal(in(6), in(3), in(4), N);
  // b is divided by only when a > 0, so it may be 0 otherwise.
  if (a > 0.0) g += a / b;
  out(1)[0] = rho * std::fabs(g);
  // The multiplier of a bilateral condition: not projected onto >= 0.
  out(0)[0] += rho * g;
}

void ISUzawaContactUniNodal::calcule()
{
  if (scalaire(0) == 0.0) return;
  const double rho = scalaire(1), a = scalaire(2), b = scalaire(5), epsilon = scalaire(7);
  const unsigned N = composantes(6);
  exigeEntree(3, N);
  exigeEntree(4, N);
  const double g = itemsMecanique::ecartNormal(in(6), in(3), in(4), N) + a / b;
  double* lambda = out(0);
  // Kept because the multiplier is overwritten before the size of its update is measured.
  const double ancien = lambda[0];
  const double A = ancien + rho * g;
  // A smooth max(A, 0); with no regularisation at A = 0 its limit, 0.
  const double denominateur = std::fabs(A) + epsilon;
  // With epsilon = 0, A = 5 gives 5 and A = -5 gives 0; with epsilon = 1, A = 4 gives 0.5 x 4 x
  // 1.8 = 3.6.
  const double nouveau = denominateur != 0.0 ? 0.5 * A * (1.0 + A / denominateur) : 0.0;
  lambda[0] = nouveau;
  // Measures the change after smoothing, so a multiplier that stays at 0 reports no update even
  // when rho g is not 0.
  out(1)[0] = std::fabs(nouveau - ancien);
}

void enregistreItemsContraintesEndommagement()
{
  enregistreItem<ISContraintesVonMises>();
  enregistreItem<ISEnergieDeformation>();
  enregistreItem<ISEndommagementJohnsonCook>();
}

void enregistreItemsTangentesElastoPlastiques()
{
  enregistreItem<ISMatTangenteElastoPlastique>();
  enregistreItem<ISMatTangEPEndo>();
}

void enregistreItemsLemaitreUzawa()
{
  enregistreItem<ISEndommagementLemaitre>();
  enregistreItem<ISUzawaContactBiNodal>();
  enregistreItem<ISUzawaContactUniNodal>();
}

} // namespace nuv
