/*
 * Computes transformation kinetics point by point for three independent items. ISAvrami2D
 * integrates coupled nucleation and growth sums from zero within one call, ISAlpha interpolates a
 * fraction between two temperatures, and ISCinetiqueRx picks a dominant entry and accumulates the
 * others' vectors. Faults in the block or the field lists are met by every process and use the
 * shared error, while a bad value at a point uses the local one.
 */
#include "materiaux/ItemsCinetiques.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/PasDeTemps.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

namespace nuv {

// --- ISAvrami2D --------------------------------------------------------------

ISAvrami2D::ISAvrami2D(ManagerDeFichier* bloc)
{
  if (!bloc) ErreurFatale("Erreur : ISAvrami2D : pas de bloc de donnees\n");
  N00 = lireReel(*bloc, "N00", 0.0);
  N01 = lireReel(*bloc, "N01", 0.0);
  q0 = lireReel(*bloc, "q0", 0.0);
  q1 = lireReel(*bloc, "q1", 0.0);
  G0 = lireReel(*bloc, "G0", 0.0);
  G1 = lireReel(*bloc, "G1", 0.0);
  A = lireReel(*bloc, "A", 0.0);
  a = lireReel(*bloc, "a", 0.0);
  T0 = lireReel(*bloc, "T0", 0.0);
  // Every process reads the same block.
  const bool maitre = estProcesseurMaitre();
  if (!bloc->existeCle(std::string("NbSousIncrementations")))
    ErreurFatalePartagee(maitre, "Erreur : ISAvrami2D : la cle NbSousIncrementations (nombre de sous-increments du "
                                 "pas de temps) est obligatoire\n");
  // Read as a real because the loop divides dt by it; the negated comparisons below also refuse
  // NaN.
  nbSousIncrementations = lireReel(*bloc, "NbSousIncrementations", 0.0);
  // The sub-increment counter is an int.
  if (!(nbSousIncrementations > 0.0) || !(nbSousIncrementations <= std::numeric_limits<int>::max()))
    ErreurFatalePartagee(maitre, "Erreur : ISAvrami2D : NbSousIncrementations vaut %g, il doit etre positif (au plus "
                                 "%d)\n", nbSousIncrementations, std::numeric_limits<int>::max());
}

void ISAvrami2D::calcule()
{
  const double dt = lit(1), T = lit(2), vitesse = lit(3);
  const double m = nbSousIncrementations, delta = dt / m;
  const double u = T - T0;
  const double N = N00 * std::exp(-N01 * u), q = q0 * std::exp(-q1 * u), G = G0 * std::exp(-G1 * u);
  double Ns = 0.0, X = 0.0, S = 0.0, R = 0.0, M = 0.0;
  // ceil(m) sub-increments of dt / m, each step on the values just updated.
  for (int i = 0; i < m; ++i) {
    // R grows before v uses it, while S and M still hold the nuclei of earlier sub-increments. R *
    // S - M sums, over those nuclei, the growth of each since its birth, so v is the area swept by
    // their edges, 6.28 standing for 2 pi.
    R += G * delta;
    const double v = 6.28 * G * (R * S - M) * delta;
    // Implicit form of X = X + v (1 - X) with the new X on the right, which keeps X below 1 for a
    // positive v: from X = 0, v = 0.25 gives 0.2. Ns is treated the same way for its two loss
    // terms.
    X = (X + v) / (1.0 + v);
    Ns = (Ns + (-N01 * N) * vitesse * (1.0 - X) * delta) / (1.0 + v + q * delta);
    // The test avoids dividing by zero once nothing is left untransformed.
    const double dn = X != 1.0 ? q / (1.0 - X) * Ns * delta : 0.0;
    S += dn;
    // Stores the radius reached at birth, so new nuclei add nothing to R * S - M until the next
    // growth.
    M += dn * R;
  }
  ecrit(0, Ns);
  ecrit(1, X);
  ecrit(2, S);
  ecrit(3, R);
  ecrit(4, M);
}

// --- ISAlpha -----------------------------------------------------------------

void ISAlpha::calcule()
{
  const double T = lit(0), To = lit(1), dt = lit(2), Tl = lit(3), Tu = lit(4);
  std::cout << "PasDeTemps       " << dt << '\n';
  double f = 0.0, g = 0.0;
  // Outside the interval the rate stays 0 and dt is not checked, since only the middle branch
  // divides by it.
  if (T > Tu) {
    f = 0.0;
  } else if (T < Tl) {
    f = 1.0;
  } else {
    // A point's own values: this process alone may meet them.
    if (!(Tu > Tl))
      ErreurFatale("Erreur : ISAlpha : temperatures basse et haute egales (%g), la fraction n'est pas definie\n", Tu);
    if (!pasDeTempsValide(dt)) ErreurFatale("Erreur : ISAlpha : le pas de temps vaut %g, il doit etre positif\n", dt);
    // With Tl = 700, Tu = 800, To = 760, T = 750 and dt = 2, f is 0.5 and g is 0.05: cooling
    // raises the fraction, hence the minus sign.
    f = (Tu - T) / (Tu - Tl);
    g = -(1.0 / (Tu - Tl)) * ((T - To) / dt);
  }
  ecrit(0, f);
  ecrit(1, 1.0 - f);
  ecrit(2, g);
}

// --- ISCinetiqueRx -----------------------------------------------------------

ISCinetiqueRx::ISCinetiqueRx(ManagerDeFichier* bloc)
{
  if (!bloc) ErreurFatale("Erreur : ISCinetiqueRx : pas de bloc de donnees\n");
  normalisation = lireEntier(*bloc, "Normalisation", 0);
  precision = lireReel(*bloc, "Precision", 1e-6);
}

void ISCinetiqueRx::prepare()
{
  // The lists come from the data file: every process meets this alike.
  const std::size_t p = nbEntrees(), n = p > 0 ? (p - 1) / 5 : 0;
  // The division drops leftovers, so 12 parameters give n = 2. Testing p first keeps the unsigned
  // p - 1 from wrapping when the list is empty.
  if (n < 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : l'item ISCinetiqueRx attend au moins 6 champs parametres (5 n + 1, n >= 1), il en "
                         "a %zu\n",
                         p);
  if (nbSorties() < n + 3)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : l'item ISCinetiqueRx attend au moins %zu champs solutions (n + 3, n = %zu), il en "
                         "a %zu\n",
                         n + 3, n, nbSorties());
  somme.assign(sortie(n + 2).getNbComposantes(), 0.0);
}

void ISCinetiqueRx::calcule()
{
  const std::size_t n = (nbEntrees() - 1) / 5;
  ItemChamp& vecteur = sortie(n + 2);
  const unsigned m = vecteur.getNbComposantes();
  if (somme.size() != m) somme.assign(m, 0.0);
  const auto valeur = [this](std::size_t j) { return entree(j).getValeurs()[0]; };
  const auto drapeau = [&](std::size_t j) { return entierTronque(valeur(3 * n + j), 0); };

  std::size_t k = 0;
  double plusGrand = -std::numeric_limits<double>::max();
  // The largest flagged value wins, the first one on a tie. With no flag set, k stays 0 and the
  // sum below is empty, so the vector is zero.
  for (std::size_t j = 0; j < n; ++j)
    if (drapeau(j) == 1 && valeur(j) > plusGrand) {
      plusGrand = valeur(j);
      k = j;
    }

  std::fill(somme.begin(), somme.end(), 0.0);
  const double h = valeur(5 * n);
  const double bk = valeur(n + k);
  for (std::size_t j = 0; j < n; ++j) {
    if (j == k || drapeau(j) != 1) continue;
    // Tested only once an entry contributes, so a zero h is accepted when there is nothing to sum.
    if (h == 0.0) ErreurFatale("Erreur : ISCinetiqueRx : la longueur h (parametre %zu) est nulle\n", 5 * n);
    ItemChamp& V = entree(2 * n + j);
    exigeComposantes(V, m, "parametre", 2 * n + j);
    // The sign follows bk - b_j: with |a_j| = h, weight 1 and a difference of 0.5, c is about
    // 0.18, and a b_j above bk reverses the vector.
    const double c = std::exp(-std::fabs(valeur(j)) / h) * valeur(4 * n + j) * (bk - valeur(n + j));
    const double* v = V.getValeurs();
    for (unsigned i = 0; i < m; ++i) somme[i] += c * v[i];
  }
  if (normalisation != 0) {
    double r = 0.0;
    for (double x : somme) r += x * x;
    r = std::sqrt(r);
    // A norm at or below precision gives a zero vector, which avoids dividing by almost nothing.
    for (double& x : somme) x = r > precision ? x / r : 0.0;
  }

  // Outputs are written only now, after the last input has been read.
  for (std::size_t j = 0; j < n; ++j) sortie(j).getValeurs()[0] = j == k ? static_cast<double>(k) : 0.0;
  sortie(n).getValeurs()[0] = bk;
  sortie(n + 1).getValeurs()[0] = bk > 0.0 ? 0.0 : 1.0;
  double* u = vecteur.getValeurs();
  for (unsigned i = 0; i < m; ++i) u[i] = somme[i];
}

void enregistreISAvrami2D() { enregistreItem<ISAvrami2D>(); }
void enregistreISAlpha() { enregistreItem<ISAlpha>(); }
void enregistreISCinetiqueRx() { enregistreItem<ISCinetiqueRx>(); }

} // namespace nuv
