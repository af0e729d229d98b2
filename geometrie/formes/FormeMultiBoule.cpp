/*
 * Fills a set of balls from a keyword block, from two lists of reals or by a seeded random draw,
 * then answers a point with its signed distance to the nearest ball surface. The block constructor
 * leaves n, rayons and centres in step (n radii, n x d coordinates), and distanceSignee relies on
 * that without checking. Drawn balls are not exchanged between processes: they agree because the
 * seed is shared and the generator is called in the same order everywhere.
 */
#include "geometrie/formes/FormeMultiBoule.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <string>

namespace {

// The box the drawn balls lie in, and their radii.
const double coinBas[3] = {0.1, 0.1, 0.0};
const double coinHaut[3] = {1.3, 0.9, 1.0};
const double rayonMin = 0.08, rayonEtendue = 0.12;

// Balls that do not overlap and lie inside the box hold no more than its
// measure: the largest count of balls of the smallest radius it can hold.
int nombreMaxTirees(int d)
{
  const double pi = 3.141592653589793;
  double boite = 1.0;
  for (int j = 0; j < d; ++j) boite *= coinHaut[j] - coinBas[j];
  // In 1-D, 1.2 / 0.16 = 7.5 gives 7 balls; in 2-D, 0.96 / 0.0201 gives 47; in 3-D, 0.96 / 0.00214
  // gives 447. This bounds the measure only: a smaller count may still find no room during the
  // draw.
  const double boule = d == 1 ? 2.0 * rayonMin : d == 2 ? pi * rayonMin * rayonMin
                                                       : 4.0 / 3.0 * pi * rayonMin * rayonMin * rayonMin;
  return static_cast<int>(boite / boule);
}

} // namespace

template <int d>
FormeMultiBoule<d>::FormeMultiBoule(ManagerDeFichier* bloc) : FormeAnalytique<FormeMultiBoule, d>(bloc)
{
  const char* nom = this->nomType();
  if (!bloc->existeCle(std::string("Data.Nombre")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : manque le nombre de boules !\n");
  // A word that is not an integer leaves n negative.
  n = -1;
  bloc->lireCleFormatee(n, std::string("Data.Nombre"));
  if (n < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : MultiBoule : %s : \"Data.Nombre\" n'est pas un nombre de boules\n",
                         nom);

  if (bloc->existeCle(std::string("Data.Aleatoire"))) {
    // Listed balls are then ignored (not even read). Collective: the same
    // seed, hence the same balls, on every process.
    tireBoules(graineHorlogeCommune());
    return;
  }
  // No ball needs no list.
  if (n == 0) return;
  // Widened before the product, which could overflow an int for a large n.
  const long long nd = static_cast<long long>(n) * d;
  if (!this->lisListeReels("Data.Centres", centres, nd))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : MultiBoule : %s : ni \"Data.Centres\" ni \"Data.Aleatoire\"\n",
                         nom);
  if (!this->lisListeReels("Data.Rayons", rayons, n))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : MultiBoule : %s : ni \"Data.Rayons\" ni \"Data.Aleatoire\"\n",
                         nom);
}

template <int d>
void FormeMultiBoule<d>::tireBoules(std::uint32_t graine)
{
  const int nMax = nombreMaxTirees(d);
  if (n > nMax)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : MultiBoule : %d boules de rayon %g au moins ne tiennent pas dans la boite (%d au "
                         "plus en dimension %d)\n",
                         n, rayonMin, nMax, d);
  graineAleatoire(graine);
  rayons.resize(n);
  centres.resize(static_cast<std::size_t>(n) * d);
  for (int i = 0; i < n; ++i) {
    const double r = rayonMin + rayonEtendue * uniformeAleatoire();
    rayons[i] = r;
    double* c = centres.data() + static_cast<std::size_t>(i) * d;
    for (long essai = 0;; ++essai) {
      if (essai == essaisParBoule)
        ErreurFatalePartagee(estProcesseurMaitre(),
                             "Erreur : MultiBoule : la boule %d de rayon %g ne trouve pas de place apres %ld tirages\n",
                             i + 1, r, essaisParBoule);
      // The centre stays r away from both sides, so the whole ball lies in the box: r = 0.1 gives
      // 0.2 to 1.2 on the first axis. A rejected centre has still consumed its d numbers.
      for (int j = 0; j < d; ++j) c[j] = coinBas[j] + r + uniformeAleatoire() * (coinHaut[j] - coinBas[j] - 2.0 * r);
      bool chevauche = false;
      for (int k = 0; k < i && !chevauche; ++k) {
        const double* ck = centres.data() + static_cast<std::size_t>(k) * d;
        double s = 0.0;
        for (int j = 0; j < d; ++j) s += (c[j] - ck[j]) * (c[j] - ck[j]);
        // Squares spare the root; the strict test lets balls touch.
        chevauche = s < (r + rayons[k]) * (r + rayons[k]);
      }
      if (!chevauche) break;
    }
  }
}

template <int d>
double FormeMultiBoule<d>::distanceSignee(const double* x)
{
  double resultat = -1000000.0;
  const double* c = centres.data();
  for (int i = 0; i < n; ++i, c += d) {
    double s = 0.0;
    for (int j = 0; j < d; ++j) s += (x[j] - c[j]) * (x[j] - c[j]);
    const double a = std::sqrt(s) - rayons[i];
    // With a = -0.4 for one ball and 0.05 for another, the second is nearer and the result is
    // -0.05.
    if (std::fabs(a) < std::fabs(resultat)) resultat = -a;
  }
  return resultat;
}

// The header declares these three extern, so their bodies must be instantiated here.
template class FormeMultiBoule<1>;
template class FormeMultiBoule<2>;
template class FormeMultiBoule<3>;

void enregistreFormeMultiBoule() { enregistreFormeAnalytique<FormeMultiBoule>(); }
