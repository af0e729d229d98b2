#include "modeles/particulaire/ItemsPonctuels.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Matrice.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nuv {

namespace {

// Scale-free conditioning: det A / |A|_F^4, 0 for a zero matrix. The exponent
// stays 4 whatever the order, so the test is scale-free for order 4 only.
double conditionnement(const double* a, int b)
{
  double somme = 0.0;
  for (int k = 0; k < b * b; ++k) somme += a[k] * a[k];
  const double f = std::sqrt(somme);
  if (f == 0.0) {
    std::printf("Norm of Matrix is Zero\n");
    return 0.0;
  }
  return calculeDeterminantMatrice(a, b) / std::pow(f, 4);
}

} // namespace

ISResoutSL::ISResoutSL(ManagerDeFichier* bloc) { nbChampParametre = lireEntier(*bloc, "NbChampParametre", 0); }

void ISResoutSL::calcule()
{
  const int n = static_cast<int>(sortie(0).getNbComposantes());
  if (nbChampParametre <= 2) {
    // Plain: one system of order N, with no singularity test.
    exigeComposantes(entree(0), static_cast<unsigned>(n * n), "parametre", 0);
    exigeComposantes(entree(1), static_cast<unsigned>(n), "parametre", 1);
    matrice.assign(entree(0).getValeurs(), entree(0).getValeurs() + n * n);
    secondsMembres.assign(entree(1).getValeurs(), entree(1).getValeurs() + n);
    solveur.associe(matrice.data(), secondsMembres.data(), sortie(0).getValeurs(), n);
    solveur.resout(1);
    return;
  }
  if (entierTronque(entree(4).getValeurs()[0], -1) != 0) return;
  const int m = nbChampParametre >= 4 ? entierTronque(entree(3).getValeurs()[0], -1) : 1;
  if (m < 1 || m > n)
    ErreurFatale("Erreur : l'item ISResoutSL : %d systemes pour une solution de %d composantes\n", m, n);
  // The bounds of every system are read: the views must all be there.
  if (nbEntrees() < static_cast<std::size_t>(5 + 6 * m))
    ErreurFatale("Erreur : l'item ISResoutSL attend %d champs parametres pour %d systemes, il en a %zu\n", 5 + 6 * m,
                 m, nbEntrees());
  resoutGarde(m, n / m);
}

void ISResoutSL::resoutGarde(int m, int b)
{
  exigeComposantes(entree(0), static_cast<unsigned>(b * b), "parametre", 0);
  exigeComposantes(entree(1), static_cast<unsigned>(m * b), "parametre", 1);
  ItemChamp& drapeau = sortie(1);
  const double q = conditionnement(entree(0).getValeurs(), b);
  if (!(q > 1e-6)) {
    drapeau.getValeurs()[0] = 0.0;
    return;
  }
  // The solver factorises its arrays in place: the fields get copies.
  matrice.assign(entree(0).getValeurs(), entree(0).getValeurs() + b * b);
  secondsMembres.assign(entree(1).getValeurs(), entree(1).getValeurs() + m * b);
  double* x = sortie(0).getValeurs();
  solveur.associePlusieurs(matrice.data(), secondsMembres.data(), x, b);
  solveur.resoutPlusieurs(x, m);
  drapeau.getValeurs()[0] = 1.0;
  for (int i = 0; i < m; ++i) {
    const auto p = static_cast<std::size_t>(6 * i);
    if (entierTronque(entree(5 + p).getValeurs()[0], -1) != 0) continue;
    // The first component of system i.
    const double v = x[b * i];
    double* accepte = sortie(static_cast<std::size_t>(2 + 2 * i)).getValeurs();
    double* drapeauSysteme = sortie(static_cast<std::size_t>(3 + 2 * i)).getValeurs();
    if (entree(8 + p).getValeurs()[0] <= v && v <= entree(9 + p).getValeurs()[0]) {
      accepte[0] = v;
      drapeauSysteme[0] = 1.0;
    } else {
      drapeau.getValeurs()[0] = 0.0;
      drapeauSysteme[0] = 0.0;
    }
  }
}

} // namespace nuv
