/*
 * Decomposes, repairs and uses second-order orientation tensors: one item sorts eigenvalues and
 * eigenvectors, one clamps the eigenvalues and rebuilds the tensor, and one builds a stiffness
 * from the tensor and five constants. The constructors read the dimension and size the work
 * buffers, prepare checks the fields against it, and calcule reuses the buffers from call to call.
 * With d at 0, prepare and calcule return at once.
 */
#include "materiaux/fibres/ItemsOrientation.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/fibres/IndicesTenseurs.h"
#include "utilitaires/Lapack.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace nuv {

namespace {

using std::size_t;

size_t z(int i) { return static_cast<size_t>(i); }

} // namespace

// --- ISDiagonalisation -----------------------------------------------------------

ISDiagonalisation::ISDiagonalisation(ManagerDeFichier* bloc)
{
  d = fibres::lireDimensionRequise(*bloc, nomClasse, 1, 3);
  // Only the presence of the key counts; its value is not read here.
  normalisation = bloc->existeCle(std::string("Normalisation")) ? 1 : 0;
  valeurs.assign(z(d), 0.0);
  matrice.assign(z(d * d), 0.0);
  symetrique.assign(z(d * d), 0.0);
  travail.assign(z(3 * d - 1), 0.0);
  propres.assign(z(d), 0.0);
  rangs.assign(z(d), 0);
}

void ISDiagonalisation::prepare()
{
  if (d == 0) return;
  exigeListes(1, 1);
  exigeEntree(0, static_cast<unsigned>(d * d));
  if (nbSorties() < 2) {
    exigeSortiesScalaires(1);
  } else {
    exigeSortie(0, static_cast<unsigned>(d));
    exigeSortie(1, static_cast<unsigned>(d * d));
  }
}

void ISDiagonalisation::calcule()
{
  if (d == 0) return;
  const double* t = entree(0).getValeurs();
  std::fill(matrice.begin(), matrice.end(), 0.0);
  std::fill(valeurs.begin(), valeurs.end(), 0.0);
  // The solver needs a symmetric matrix, so opposite terms are averaged: 0.2 and 0.4 both become
  // 0.3. It then overwrites symetrique with the eigenvectors, one per row.
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) symetrique[z(i * d + j)] = 0.5 * (t[i * d + j] + t[j * d + i]);
  valeursPropresSymetriques(d, symetrique.data(), propres.data(), true, travail.data(), 3 * d - 1);
  // Descending and stable: eigenvalue k goes after every strictly greater one
  // and after the equal ones of lower index.
  for (int k = 0; k < d; ++k) {
    int rang = 0;
    for (int q = 0; q < d; ++q)
      if (propres[z(q)] > propres[z(k)]) ++rang;
    rangs[z(k)] = rang;
  }
  // Ties share a rank and are spread by index: 0.2, 0.2, 0.6 get ranks 1, 1, 0 and positions 1, 2,
  // 0. Without the shift, equal eigenvalues would land in one slot and leave another at zero.
  for (int k = 0; k < d; ++k) {
    int position = rangs[z(k)];
    for (int q = 0; q < k; ++q)
      if (rangs[z(q)] == rangs[z(k)]) ++position;
    valeurs[z(position)] = propres[z(k)];
    for (int p = 0; p < d; ++p) matrice[z(position * d + p)] = symetrique[z(k * d + p)];
  }
  if (normalisation == 1)
    for (int p = 0; p < d; ++p) {
      double somme = 0.0;
      for (int r = 0; r < d; ++r) somme += matrice[z(r * d + p)] * matrice[z(r * d + p)];
      const double norme = std::sqrt(somme);
      for (int r = 0; r < d; ++r) matrice[z(r * d + p)] /= norme;
    }
  if (nbSorties() < 2) {
    sortie(0).getValeurs()[0] = valeurs[0];
    return;
  }
  std::copy(valeurs.begin(), valeurs.end(), sortie(0).getValeurs());
  std::copy(matrice.begin(), matrice.end(), sortie(1).getValeurs());
}

// --- ISCorrectionOrientation -------------------------------------------------------

ISCorrectionOrientation::ISCorrectionOrientation(ManagerDeFichier* bloc)
{
  d = fibres::lireDimensionRequise(*bloc, nomClasse, 1, 3);
  compact = fibres::tableCompacte(d);
  valeurs.assign(z(d), 0.0);
  vecteurs.assign(z(d * d), 0.0);
  corrige.assign(z(d * d), 0.0);
  travail.assign(z(3 * d - 1), 0.0);
}

void ISCorrectionOrientation::prepare()
{
  if (d == 0) return;
  exigeListes(1, 4);
  exigeEntree(0, static_cast<unsigned>(fibres::nbCompact(d)));
  exigeSortie(0, static_cast<unsigned>(fibres::nbCompact(d)));
  for (size_t i = 1; i < 4; ++i) exigeSortie(i, 1);
}

void ISCorrectionOrientation::calcule()
{
  if (d == 0) return;
  const double* a = entree(0).getValeurs();
  for (size_t k = 0; k < compact.size(); ++k) vecteurs[k] = a[compact[k]];
  valeursPropresSymetriques(d, vecteurs.data(), valeurs.data(), true, travail.data(), 3 * d - 1);
  double s = 0.0;
  for (double& l : valeurs) {
    // Clamping comes before the sum, so that the division by s restores a unit trace: -0.1, 0.4,
    // 0.8 become 0, 0.4, 0.8 with s = 1.2, then 0, 1/3, 2/3.
    l = std::min(1.0, std::max(0.0, l));
    s += l;
  }
  // When every clamped eigenvalue is 0 this avoids 0/0; the corrected tensor is then zero and the
  // second output reports 1.
  if (s == 0.0) s = 1.0;
  double m = 0.0;
  for (double& l : valeurs) {
    l /= s;
    m = std::max(m, l);
  }
  // a' = V D V^T, eigenvector i in column i (values i d .. i d + d - 1).
  double r2 = 0.0;
  for (int p = 0; p < d; ++p)
    for (int q = 0; q < d; ++q) {
      double x = 0.0;
      for (int i = 0; i < d; ++i) x += vecteurs[z(i * d + p)] * valeurs[z(i)] * vecteurs[z(i * d + q)];
      corrige[z(p * d + q)] = x;
      // Distance to the isotropic tensor I/d: for d = 3 and full alignment, r2 = 4/9 + 1/9 + 1/9 =
      // 2/3, so the last output is about 0.816.
      const double ecart = x - (p == q ? 1.0 / d : 0.0);
      r2 += ecart * ecart;
    }
  double* sortieA = sortie(0).getValeurs();
  for (int p = 0; p < d; ++p)
    for (int q = p; q < d; ++q) sortieA[compact[z(p * d + q)]] = corrige[z(p * d + q)];
  sortie(1).getValeurs()[0] = s;
  sortie(2).getValeurs()[0] = m;
  sortie(3).getValeurs()[0] = std::sqrt(r2);
}

// --- ISRaideurAnisotrope -----------------------------------------------------------

ISRaideurAnisotrope::ISRaideurAnisotrope(ManagerDeFichier* bloc)
{
  d = fibres::lireDimensionRequise(*bloc, nomClasse, 1, 3);
  symetrique = fibres::lireEntierRequis(*bloc, nomClasse, "Symetrique");
  // Any other value would leave the output unwritten without a word.
  if (symetrique != 0 && symetrique != 1)
    ErreurFatalePartagee(true, "Erreur : l'item %s : Symetrique vaut %d, il faut 0 ou 1\n", nomClasse, symetrique);
  compact = fibres::tableCompacte(d);
  const int n = fibres::nbCompact(d);
  a.assign(z(d * d), 0.0);
  plein.assign(z(d * d * d * d), 0.0);
  reduit.assign(z(n * n), 0.0);
}

void ISRaideurAnisotrope::prepare()
{
  if (d == 0) return;
  exigeListes(6, 1);
  exigeEntree(0, static_cast<unsigned>(fibres::nbCompact(d)));
  // The five constants may come from larger fields; calcule reads only their first value.
  for (size_t i = 1; i < 6; ++i)
    if (entree(i).getNbComposantes() < 1) exigeEntree(i, 1);
  exigeSortie(0, static_cast<unsigned>(symetrique == 0 ? plein.size() : reduit.size()));
}

void ISRaideurAnisotrope::calcule()
{
  if (d == 0) return;
  const double* compactA = entree(0).getValeurs();
  for (size_t k = 0; k < compact.size(); ++k) a[k] = compactA[compact[k]];
  const double p1 = entree(1).getValeurs()[0], p2 = entree(2).getValeurs()[0], p3 = entree(3).getValeurs()[0];
  const double p4 = entree(4).getValeurs()[0], p5 = entree(5).getValeurs()[0];
  const double G = p2 / (2 * (1 + p4));
  const double K = p2 / (2 * (1 - p4 - 2 * p3 * p3));
  // B1 to B5 combine so that, for full alignment with axis 0, the 0000 component, B1 + 2 B2 + 4 B3
  // + B4 + 2 B5, reduces to p1 + 4 p3^2 K.
  const double B1 = p1 + 4 * p3 * p3 * K + (G + K) - 4 * p3 * K - 4 * p5;
  const double B2 = 2 * p3 * K - (K - G);
  const double B3 = p5 - G;
  const double B4 = K - G;
  const double B5 = G;
  const auto A = [&](int i, int j) { return a[z(i * d + j)]; };
  const auto kr = [](int i, int j) { return i == j ? 1.0 : 0.0; };
  // The product A(i, j) A(k, l) takes the place of a fourth-order orientation tensor, so the
  // second-order one is enough as input. The first index varies fastest in plein.
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l)
          plein[z(i + d * j + d * d * k + d * d * d * l)] =
            B1 * A(i, j) * A(k, l) + B2 * (A(i, j) * kr(k, l) + kr(i, j) * A(k, l)) +
            B3 * (A(i, k) * kr(j, l) + A(i, l) * kr(j, k) + A(j, k) * kr(i, l) + A(j, l) * kr(i, k)) +
            B4 * kr(i, j) * kr(k, l) + B5 * (kr(i, k) * kr(j, l) + kr(i, l) * kr(j, k));
  if (symetrique == 0) {
    std::copy(plein.begin(), plein.end(), sortie(0).getValeurs());
    return;
  }
  const int n = fibres::nbCompact(d);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < d; ++k)
        for (int l = 0; l < d; ++l) {
          const int P = i + d * j, Q = k + d * l;
          // Several (i, j, k, l) reach the same slot; plein holds equal values there because a is
          // symmetric, so the repeated writes agree.
          reduit[z(n * compact[z(k * d + l)] + compact[z(i * d + j)])] = plein[z(P + d * d * Q)];
        }
  // A compact vector holds an off-diagonal term once, while the full contraction meets it as (k,
  // l) and (l, k), hence the factor 2 on the rows, which stand for the pair kl. It must follow the
  // filling loop, which would overwrite it.
  for (int q = 0; q < n; ++q)
    if (fibres::compactHorsDiagonale(q, d))
      for (int p = 0; p < n; ++p) reduit[z(q * n + p)] *= 2.0;
  std::copy(reduit.begin(), reduit.end(), sortie(0).getValeurs());
}

} // namespace nuv
