/*
 * Computes the effective elastic constants and thermal expansions of fibre composites, and a fibre
 * contribution coefficient, from scalar fields. In each item prepare checks the field lists and
 * must precede calcule, which indexes the fields without a test. The tensor items write
 * fourth-order tensors as N^2 x N^2 matrices, with pair (i, j) at i N + j, and assemble them with
 * combinaison, somme and inverse. The stiffness items take the same six inputs in the same order:
 * aspect ratio, matrix nu and E, fibre nu and E, volume fraction.
 */
#include "materiaux/fibres/ItemsComposites.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Matrice.h"
#include "materiaux/fibres/EshelbyTensor.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace nuv {

namespace {

using Mat = Matrice<double>;

// The result refers to the storage of m, so callers can assign through it, but it must not outlive
// m.
double& at(Mat& m, int i, int j) { return *m.element(static_cast<std::size_t>(i) * m.ordre() + j); }

// Delta: 1 at every row i N + i and column k N + k.
Mat deltaDelta(int N)
{
  // Relies on a new matrix being zero, since only N^2 entries are set. For N = 3 they lie in rows
  // and columns 0, 4 and 8.
  Mat d(static_cast<std::uint32_t>(N * N));
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < N; ++k) at(d, i * N + i, k * N + k) = 1.0;
  return d;
}

// a I + b Delta.
Mat combinaison(int N, double a, double b)
{
  Mat m = deltaDelta(N);
  // With a = 2 mu and b = lambda this is an isotropic stiffness, with (1 + nu) / E and -nu / E a
  // compliance. For N = 3, entry (0, 0) is a + b, (0, 4) is b and (1, 1) is a. Each entry is read
  // before it is overwritten, so the work can be done in place.
  for (int p = 0; p < N * N; ++p)
    for (int q = 0; q < N * N; ++q) at(m, p, q) = (p == q ? a : 0.0) + b * at(m, p, q);
  return m;
}

Mat somme(const Mat& a, const Mat& b, double fb)
{
  // Gives a + fb b, hence a difference for fb = -1. Both matrices must have the same order, as the
  // loop follows that of a.
  Mat r(a);
  for (std::size_t k = 0; k < std::size_t(a.ordre()) * a.ordre(); ++k) *r.element(k) += fb * *b.element(k);
  return r;
}

Mat inverse(Mat m)
{
  // The inversion overwrites its argument, hence the parameter taken by value.
  MatriceInverse(m);
  return m;
}

// Needs at least one component, which the scalar checks in prepare ensure. A field with more
// passes them too, and only its first component counts.
double valeur(const ItemChamp& vue) { return vue.getValeurs()[0]; }

} // namespace

// --- Halpin-Tsai ------------------------------------------------------------------

void ISHalpinTsai::prepare()
{
  exigeListes(6, 5);
  exigeEntreesScalaires(6);
  exigeSortiesScalaires(5);
}

void ISHalpinTsai::calcule()
{
  const double alpha = valeur(entree(0)), num = valeur(entree(1)), Em = valeur(entree(2));
  const double nuf = valeur(entree(3)), Ef = valeur(entree(4)), phi = valeur(entree(5));
  // num must stay below 0.5, where the divisor of Km reaches zero.
  const double mum = Em / (2 + 2 * num), muf = Ef / (2 + 2 * nuf), Km = Em / (3 - 6 * num);
  // For Em = 1, Ef = 10, alpha = 10 and phi = 0.1, etaL = 9 / 30 = 0.3 and E11 = 1.6 / 0.97 =
  // 1.649. The transverse modulus below uses the same formula with alpha = 1.
  const double etaL = (Ef - Em) / (Ef + 2 * alpha * Em);
  const double E11 = Em * (1 + 2 * alpha * etaL * phi) / (1 - etaL * phi);
  const double etaT = (Ef - Em) / (Ef + 2 * Em);
  const double E22 = Em * (1 + 2 * etaT * phi) / (1 - etaT * phi);
  const double nu12 = phi * nuf + (1 - phi) * num;
  const double zeta = Km / (Km + 2 * mum);
  const double eta23 = (muf - mum) / (muf + zeta * mum);
  const double G23 = mum * (1 + zeta * eta23 * phi) / (1 - eta23 * phi);
  const double etaG = (muf - mum) / (muf + mum);
  const double G12 = mum * (1 + etaG * phi) / (1 - etaG * phi);
  // The fourth value is the Poisson ratio in the plane across the fibres, from G23 = E22 / (2 (1 +
  // nu23)).
  const double r[5] = {E11, E22, nu12, E22 / (2 * G23) - 1, G12};
  for (std::size_t i = 0; i < 5; ++i) sortie(i).getValeurs()[0] = r[i];
}

// --- Dilute Eshelby and Mori-Tanaka -----------------------------------------------

template <class D>
ItemEshelbyMatriciel<D>::ItemEshelbyMatriciel(ManagerDeFichier* bloc)
{
  // The outputs are read from the 9 x 9 compliance: three dimensions only.
  dimension = fibres::lireDimensionRequise(*bloc, D::nomClasse, 3, 3);
}

template <class D>
void ItemEshelbyMatriciel<D>::prepare()
{
  // A zero dimension makes prepare and calcule do nothing. A block cannot give it, since the
  // constructor accepts only 3.
  if (dimension == 0) return;
  this->exigeListes(6, 5);
  this->exigeEntreesScalaires(6);
  this->exigeSortiesScalaires(5);
}

template <class D>
void ItemEshelbyMatriciel<D>::calcule()
{
  if (dimension == 0) return;
  const int N = dimension, M = N * N;
  const double alpha = valeur(this->entree(0)), num = valeur(this->entree(1)), Em = valeur(this->entree(2));
  const double nuf = valeur(this->entree(3)), Ef = valeur(this->entree(4)), phi = valeur(this->entree(5));
  // At N = 3 the divisor is 1 - 2 num, the usual three-dimensional relation for lambda.
  const double mum = 0.5 * Em / (1 + num), lambdam = 2 * num * mum / (1 + (1 - N) * num);
  const double muf = 0.5 * Ef / (1 + nuf), lambdaf = 2 * nuf * muf / (1 + (1 - N) * nuf);
  const Mat I = Mat::Identite(static_cast<std::uint32_t>(M));
  const Mat Cm = combinaison(N, 2 * mum, lambdam);
  const Mat Cf = combinaison(N, 2 * muf, lambdaf);
  const Mat dC = somme(Cf, Cm, -1.0);
  const Mat Sm = combinaison(N, (1 + num) / Em, -num / Em);
  EshelbyTensor eshelby;
  eshelby.calcule(N, num, alpha);
  Mat T(static_cast<std::uint32_t>(M));
  for (int k = 0; k < M * M; ++k) *T.element(static_cast<std::size_t>(k)) = eshelby.entrees[k];
  // dC and Sm are symmetric, so H * dC is the transpose of the dilute form dC (I + T Sm dC)^-1.
  // This is why T enters transposed and H multiplies from the left; changing one of the two alone
  // breaks the result.
  const Mat H = inverse(somme(I, dC * Sm * T.Transposee(), 1.0));
  // At phi = 0 both branches give Cm. At phi = 1 the Mori-Tanaka factor reduces to H^-1 H = I, so
  // Cetoile becomes Cf; the dilute branch lacks this limit because it ignores the interaction of
  // the fibres.
  const Mat Cetoile = D::moriTanaka ? somme(Cm, inverse(somme(combinaison(N, 1 - phi, 0.0), H, phi)) * H * dC, phi)
                          : somme(Cm, H * dC, phi);
  Mat S = inverse(Cetoile);
  // Places 0, 4 and 8 are the pairs (0,0), (1,1) and (2,2), and place 1 is (0,1). The shear entry
  // of the compliance is 1 / (2 G), hence the 0.5 in the last output.
  const double E1 = 1 / at(S, 0, 0), E3 = 1 / at(S, 8, 8);
  const double r[5] = {E1, E3, -E1 * at(S, 4, 0), -E3 * at(S, 8, 4), 0.5 / at(S, 1, 1)};
  for (std::size_t i = 0; i < 5; ++i) this->sortie(i).getValeurs()[0] = r[i];
}

// The member bodies are in this source file, so a class built on the template needs its
// instantiation here, or the link fails.
template class ItemEshelbyMatriciel<ISEshelby>;
template class ItemEshelbyMatriciel<ISMoriTanaka>;

// --- Tandon-Weng ------------------------------------------------------------------

ISTendonEtWeng::ISTendonEtWeng(ManagerDeFichier* bloc) { dimension = fibres::lireDimensionRequise(*bloc, nomClasse, 2, 3); }

void ISTendonEtWeng::prepare()
{
  if (dimension == 0) return;
  exigeListes(6, 5);
  exigeEntreesScalaires(6);
  exigeSortiesScalaires(5);
}

void ISTendonEtWeng::calcule()
{
  if (dimension == 0) return;
  const double alpha = valeur(entree(0)), num = valeur(entree(1)), Em = valeur(entree(2));
  const double nuf = valeur(entree(3)), Ef = valeur(entree(4)), c = valeur(entree(5));
  EshelbyTensor S;
  // Only the named components of S are read, never its array, so dimensions 2 and 3 give the same
  // outputs.
  S.calcule(dimension, num, alpha);
  const double muf = Ef / (2 + 2 * nuf), mum = Em / (2 + 2 * num);
  const double lambdam = 2 * num * mum / (1 - 2 * num);
  // Lambda is the difference of the two lambda constants and divides D1, D2 and D3, so fibre and
  // matrix must not share the same value. The shear moduli must differ too, for G23 and G12.
  const double Lambda = 2 * nuf * muf / (1 - 2 * nuf) - lambdam;
  const double D1 = 1 + 2 * (muf - mum) / Lambda, D2 = (lambdam + 2 * mum) / Lambda, D3 = lambdam / Lambda;
  const double B1 = c * D1 + D2 + (1 - c) * (D1 * S.S1111 + 2 * S.S2211);
  const double B2 = c + D3 + (1 - c) * (D1 * S.S1122 + S.S2222 + S.S2233);
  const double B3 = c + D3 + (1 - c) * (S.S1111 + (1 + D1) * S.S2211);
  const double B4 = c * D1 + D2 + (1 - c) * (S.S1122 + D1 * S.S2222 + S.S2233);
  const double B5 = c + D3 + (1 - c) * (S.S1122 + S.S2222 + D1 * S.S2233);
  const double A1 = D1 * (B4 + B5) - 2 * B2, A2 = (1 + D1) * B2 - (B4 + B5), A3 = B1 - D1 * B3;
  const double A4 = (1 + D1) * B1 - 2 * B3, A5 = (1 - D1) / (B4 - B5), A = 2 * B2 * B3 - B1 * (B4 + B5);
  // A quick check after a change: with c = 0 the correction terms vanish, and the outputs are Em,
  // Em, num, num and mum.
  const double E11 = Em / (1 + c * (A1 + 2 * num * A2) / A);
  const double E22 = Em / (1 + c * (-2 * num * A3 + (1 - num) * A4 + (1 + num) * A5 * A) / (2 * A));
  const double nu12 = (num * A - c * (A3 - num * A4)) / (A + c * (A1 + 2 * num * A2));
  const double G23 = mum * (1 + c / (mum / (muf - mum) + 2 * (1 - c) * S.S2323));
  const double G12 = mum * (1 + c / (mum / (muf - mum) + 2 * (1 - c) * S.S1212));
  const double r[5] = {E11, E22, E11 * nu12 / E22, E22 / (2 * G23) - 1, G12};
  for (std::size_t i = 0; i < 5; ++i) sortie(i).getValeurs()[0] = r[i];
}

// --- Schapery and Levin -----------------------------------------------------------

void ISScharpery::prepare()
{
  exigeListes(8, 2);
  exigeEntreesScalaires(8);
  exigeSortiesScalaires(2);
}

void ISScharpery::calcule()
{
  const double nu12 = valeur(entree(0)), num = valeur(entree(1)), Em = valeur(entree(2));
  const double nuf = valeur(entree(3)), Ef = valeur(entree(4)), phi = valeur(entree(5));
  const double am = valeur(entree(6)), af = valeur(entree(7));
  // Mean of the two expansions weighted by modulus times volume fraction. For Em = 1, Ef = 9, phi
  // = 0.5, am = 10 and af = 2 it is 14 / 5 = 2.8, far below the plain mean of 6, because the
  // stiffer phase dominates.
  const double aL = (Ef * af * phi + Em * am * (1 - phi)) / (Ef * phi + Em * (1 - phi));
  sortie(0).getValeurs()[0] = aL;
  // Continuing with num = 0.4, nuf = 0.2 and nu12 = 0.3: 7 + 1.2 - 0.84 = 7.36.
  sortie(1).getValeurs()[0] = (1 + num) * am * (1 - phi) + (1 + nuf) * af * phi - aL * nu12;
}

ISLevin::ISLevin(ManagerDeFichier* bloc) { dimension = fibres::lireDimensionRequise(*bloc, nomClasse, 2, 3); }

void ISLevin::prepare()
{
  if (dimension == 0) return;
  exigeListes(11, 2);
  exigeEntreesScalaires(11);
  exigeSortiesScalaires(2);
}

void ISLevin::calcule()
{
  if (dimension == 0) return;
  const int N = dimension, M = N * N;
  double x[11];
  for (std::size_t i = 0; i < 11; ++i) x[i] = valeur(entree(i));
  // Field order matters: each phase gives nu before E, while the composite gives its moduli before
  // its Poisson ratios.
  const double nuA = x[0], EA = x[1], nuB = x[2], EB = x[3], aA = x[4], aB = x[5];
  const double E1 = x[6], E2 = x[7], nu12 = x[8], nu23 = x[9], G12 = x[10];
  Mat Se(static_cast<std::uint32_t>(M));
  const auto S = [&](int i, int j, int k, int l) -> double& { return at(Se, i * N + j, k * N + l); };
  S(0, 0, 0, 0) = 1 / E1;
  S(0, 0, 1, 1) = S(1, 1, 0, 0) = -nu12 / E1;
  S(1, 1, 1, 1) = 1 / E2;
  S(0, 1, 0, 1) = S(1, 0, 1, 0) = 1 / (2 * G12);
  if (N == 3) {
    S(0, 0, 2, 2) = S(2, 2, 0, 0) = -nu12 / E1;
    S(2, 2, 2, 2) = 1 / E2;
    S(1, 1, 2, 2) = S(2, 2, 1, 1) = -nu23 / E2;
    S(0, 2, 0, 2) = S(2, 0, 2, 0) = 1 / (2 * G12);
    S(1, 2, 1, 2) = S(2, 1, 2, 1) = (1 + nu23) / E2;
  }
  const Mat SA = combinaison(N, (1 + nuA) / EA, -nuA / EA);
  const Mat SB = combinaison(N, (1 + nuB) / EB, -nuB / EB);
  // Phases A and B must differ in their elastic constants: with equal ones SA - SB is zero and has
  // no inverse.
  const Mat Pt = inverse(somme(SA, SB, -1.0)).Transposee();
  Vecteur<double> vA(static_cast<std::uint32_t>(M)), vB(static_cast<std::uint32_t>(M));
  // The shear pairs are filled as well, but no matrix here couples them to the diagonal pairs,
  // which are the only ones read at the end.
  for (int p = 0; p < M; ++p) {
    *vA.element(static_cast<std::uint32_t>(p)) = aA;
    *vB.element(static_cast<std::uint32_t>(p)) = aB;
  }
  // If Se equals SA, a2 vanishes and -a1 gives back aA; if it equals SB, a1 vanishes and a2 gives
  // aB.
  const Vecteur<double> a1 = somme(SB, Se, -1.0) * (Pt * vA);
  const Vecteur<double> a2 = somme(SA, Se, -1.0) * (Pt * vB);
  sortie(0).getValeurs()[0] = -a1[0] + a2[0];
  // Place of the pair (1,1): 3 for N = 2, 4 for N = 3.
  const auto diagonale = static_cast<std::uint32_t>(N + 1);
  sortie(1).getValeurs()[0] = -a1[diagonale] + a2[diagonale];
}

// --- Fibre contribution -----------------------------------------------------------

ISContributionAnisotropeFibres::ISContributionAnisotropeFibres(ManagerDeFichier* bloc)
{
  // The position of a name is the value of modele that coefficient switches on, so this order and
  // the cases must change together.
  const char* const noms[4] = {"Batchelor", "DinhArmstrong", "MackaplowShaqfeh", "ShaqfehFredrickson"};
  bool trouve = false;
  if (bloc->existeCle(std::string("Auteurs"))) {
    const std::string mot = lireMot(*bloc, "Auteurs", "");
    for (int k = 0; k < 4; ++k)
      if (mot == noms[k]) {
        modele = k;
        trouve = true;
      }
  }
  if (!trouve) std::printf("La cle Auteurs n'existe pas on utilise le modele de Batchelor par defaut\n");
}

void ISContributionAnisotropeFibres::prepare()
{
  // Model 2 alone reads a fourth field, the s of coefficient.
  exigeListes(modele == 2 ? 4 : 3, 1);
  exigeEntreesScalaires(modele == 2 ? 4 : 3);
  exigeSortiesScalaires(1);
}

double ISContributionAnisotropeFibres::coefficient(double L, double D, double phi, double s) const
{
  const double pi = 3.141592653589793;
  const double r = L / D;
  switch (modele) {
  // For r = 10 and phi = 0.1 this is 10 / (3 ln 20) = 1.113.
  case 1: return phi * r * r / (3 * std::log(2 * r));
  case 2: {
    // s truncated toward zero; 0 counts as 1.
    const double k = s != 0 ? std::trunc(s) : 1.0;
    // s = 1.9 truncates to 1 and takes -0.664, while 0.5 truncates to 0 and takes 0.158, as 2
    // does.
    const double C = k == 1.0 ? -0.664 : 0.158;
    // The double logarithm needs phi strictly between 0 and 1.
    return 2 * phi * r * r / (3 * (std::log(1 / phi) + std::log(std::log(1 / phi)) + C));
  }
  case 3: {
    const double e = 1 / (2 * r);
    const double f = (1 + 0.64 * e) / (1 - 0.5 * e);
    return pi * L * L * L * (e * f + 0.15 * L * L * L * e * e) / 6;
  }
  default: return phi * r * r / (9 * (std::log(2 * r) - std::log(1 + 2 * r * std::sqrt(phi / pi) - 1.5)));
  }
}

void ISContributionAnisotropeFibres::calcule()
{
  // The field is read only for model 2, since prepare guarantees just three inputs for the others.
  const double s = modele == 2 ? valeur(entree(3)) : 0.0;
  sortie(0).getValeurs()[0] = coefficient(valeur(entree(0)), valeur(entree(1)), valeur(entree(2)), s);
}

} // namespace nuv
