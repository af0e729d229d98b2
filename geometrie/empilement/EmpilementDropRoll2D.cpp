// The two-dimensional drop-and-roll: a disk falls along -y onto the floor or a
// first disk C2, rolls over C2 until it meets a second disk C3, the floor or a
// side wall, and rests when C3 holds it; the generation releases new disks
// above the box, the settling lets the disks of a packing fall lowest first.
#include "geometrie/empilement/EmpilementSpheres.h"

#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cfloat>
#include <cmath>
#include <numeric>

namespace {

// Counts rolling steps over one whole call of deposeEtRoule, across all its falls; a fall in
// between does not reset it.
constexpr long roulementsMax = 100000;

// The rank of candidate j in the scan order: its position in `ordre`, or its
// index when the candidates are scanned by index.
inline int rangDe(const int* rang, int j) { return rang ? rang[j] : j; }

} // namespace

// Returns the distance the disk can fall before it touches a lower disk, and that disk in *c2.
// With none below, *c2 is -1 and the result 0, so callers must test *c2. Nothing is moved.
double EmpilementSpheres::chute(int mobile, const int* ordre, const int* rang, int nbCandidats, int* c2) const
{
  const double* C1 = &centres[2 * static_cast<std::size_t>(mobile)];
  const double x1 = C1[0], y1 = C1[1], R1 = rayons[static_cast<std::size_t>(mobile)];
  double meilleure = DBL_MAX;
  int choisi = -1, rangChoisi = -1;
  const auto essaie = [&](int j) {
    const double xj = centres[2 * static_cast<std::size_t>(j)], yj = centres[2 * static_cast<std::size_t>(j) + 1];
    const double somme = R1 + rayons[static_cast<std::size_t>(j)];
    // Both tests are strict: a disk level with the moving one, itself included, or one that its
    // column only grazes, is no obstacle.
    if (!(yj < y1) || !(std::fabs(x1 - xj) < somme)) return;
    const double h = std::sqrt(somme * somme - (x1 - xj) * (x1 - xj));
    // With both radii 1, centres 1.2 apart in x and heights 10 and 3, h = sqrt(4 - 1.44) = 1.6 and
    // the fall is 5.4, down to y = 4.6.
    const double f = (y1 - yj) - h;
    const int rj = rangDe(rang, j);
    // Equal falls go to the lower rank, so the choice does not depend on the order in which the
    // grid hands out the disks.
    if (f < meilleure || (f == meilleure && choisi >= 0 && rj < rangChoisi)) meilleure = f, choisi = j, rangChoisi = rj;
  };
  if (rechercheExhaustive || !grillePrete) {
    for (int k = 0; k < nbCandidats; ++k) essaie(ordre ? ordre[k] : k);
  } else {
    // Rows of the column under the disk, from its own row downwards; a row
    // whose every disk would fall further than the best fall so far ends
    // the scan (with a margin, so that no equal fall is missed).
    const double portee = R1 + grille.rayonMaximal();
    const int ix0 = grille.indice(0, x1 - portee), ix1 = grille.indice(0, x1 + portee);
    const double h = grille.cote();
    std::vector<int>& liste = tamponVoisins;
    for (int iy = grille.indice(1, y1); iy >= 0; --iy) {
      liste.clear();
      grille.collecteLigne(iy, ix0, ix1, liste);
      for (int j : liste) essaie(j);
      if (choisi >= 0 && iy > 0) {
        // Disks in the rows still to come have centres below iy * h, and h in the fall formula
        // cannot exceed portee, so none can be met after a shorter fall than this.
        const double minimum = y1 - iy * h - portee;
        if (minimum > meilleure + 1e-9 * (std::fabs(y1) + h + portee)) break;
      }
    }
  }
  *c2 = choisi;
  return choisi >= 0 ? meilleure : 0.0;
}

// Moves the disk directly in `centres` by alternating falls and rolls. Returns false when the
// motion ends on the floor by a fall, even after earlier rolls, and true when it ends on a roll:
// held, blocked by a floor or wall contact, or out of steps.
bool EmpilementSpheres::deposeEtRoule(int mobile, const int* ordre, const int* rang, int nbCandidats, bool tassement)
{
  double* C1 = &centres[2 * static_cast<std::size_t>(mobile)];
  const double R1 = rayons[static_cast<std::size_t>(mobile)];
  const double tol = tolerance, Lx = dimensions[0];
  std::vector<int> proches;
  long roulements = 0;
  for (;;) {
    // Before each fall: the settling leaves a disk on the floor, the
    // generation refuses one that fell out through the floor.
    if (tassement) {
      if (!(C1[1] - R1 > 0)) return false;
    } else if (C1[1] - R1 < 0 - tol) {
      ErreurFatalePartagee(estProcesseurMaitre(),
                           " probleme dans l'algo drop and roll entre le choix des rayons possible et les dimensions de "
                           "la boite selon la troisieme direction\n");
    }
    int c2 = -1;
    chute(mobile, ordre, rang, nbCandidats, &c2);
    if (c2 < 0) {
      C1[1] = 0 + R1;
      return false;
    }
    double x2 = centres[2 * static_cast<std::size_t>(c2)], y2 = centres[2 * static_cast<std::size_t>(c2) + 1];
    double R2 = rayons[static_cast<std::size_t>(c2)];
    {
      const double somme = R1 + R2;
      // The root is real because chute only accepts a horizontal offset smaller than the sum of
      // the radii.
      C1[1] = y2 + std::sqrt(somme * somme - (C1[0] - x2) * (C1[0] - x2));
    }
    bool retombe = false;
    while (!retombe) {
      if (++roulements > roulementsMax) {
        if (!roulementsSignales && estProcesseurMaitre())
          Avertissement("Attention : EmpilementSpheres : un disque s'arrete apres %ld pas de roulement\n", roulementsMax);
        roulementsSignales = true;
        return true;
      }
      const double rho = R1 + R2;
      // Cosine and sine of the disk's angle seen from C2. Rolling right raises the cosine towards
      // 1, rolling left lowers it towards -1; a disk exactly on top goes right.
      const double c0 = (C1[0] - x2) / rho, s0 = (C1[1] - y2) / rho;
      const bool droite = c0 >= 0;
      if (s0 < 0)
        ErreurFatalePartagee(estProcesseurMaitre(),
                             "Erreur : EmpilementSpheres : le disque %d roule sous le centre du disque %d qui le porte\n",
                             mobile, c2);
      double meilleur = droite ? DBL_MAX : -DBL_MAX;
      int c3 = -1, rangC3 = -1;
      const auto essaie = [&](int j) {
        if (j == c2 || (tassement && j == mobile)) return;
        const double xj = centres[2 * static_cast<std::size_t>(j)], yj = centres[2 * static_cast<std::size_t>(j) + 1];
        const double Rj = rayons[static_cast<std::size_t>(j)];
        const double d = std::sqrt((xj - x2) * (xj - x2) + (yj - y2) * (yj - y2));
        // The rolling centre stays R1 + R2 from C2 and a contact needs R1 + Rj more, so a disk
        // further away cannot be reached.
        if (!(d < R2 + 2 * R1 + Rj)) return;
        // In units of rho, the contact reads A cos + B sin = K on the unit circle, and m holds its
        // two cosines. With all radii 1 and C3 level with C2, 2 to its right: A = 2, B = 0, K = 1,
        // D = 4, so both roots are 0.5, a contact at 60 degrees. Without a real root w is not a
        // number and every later comparison refuses it.
        const double Zx = (xj - x2) / rho, Zy = (yj - y2) / rho, kappa = (R1 + Rj) / rho;
        const double A = 2 * Zx, B = 2 * Zy, K = Zx * Zx + Zy * Zy + 1 - kappa * kappa, D = A * A + B * B;
        const double w = std::sqrt(D - K * K);
        const double m[2] = {(A * K + B * w) / D, (A * K - B * w) / D};
        bool devant[2], depart[2];
        for (int i = 0; i < 2; ++i) {
          // Equals B squared times the sine, so si >= 0 keeps the upper half of the circle, where
          // the roll takes place.
          const double si = B * (K - A * m[i]);
          if (droite) {
            devant[i] = si >= 0 && m[i] >= c0;
            depart[i] = si >= 0 && c0 - tol <= m[i] && m[i] < c0;
          } else {
            devant[i] = si >= 0 && m[i] <= c0;
            depart[i] = si >= 0 && c0 < m[i] && m[i] <= c0 + tol;
          }
          if (devant[i] || depart[i]) {
            // Steps slightly further down the roll: a true contact must not open there, which
            // discards the root where the disks would be separating.
            const double u = droite ? std::acos(m[i]) - tol : std::acos(m[i]) + tol;
            const double px = x2 + rho * std::cos(u), py = y2 + rho * std::sin(u);
            const double ecart = std::sqrt((px - xj) * (px - xj) + (py - yj) * (py - yj));
            // A point that is not a number confirms nothing.
            if (!(ecart <= R1 + Rj)) devant[i] = depart[i] = false;
          }
        }
        const int rj = rangDe(rang, j);
        const auto propose = [&](double valeur) {
          const bool mieux = droite ? valeur < meilleur : valeur > meilleur;
          if (mieux || (valeur == meilleur && c3 >= 0 && rj < rangC3 && c3 != j)) meilleur = valeur, c3 = j, rangC3 = rj;
        };
        if (devant[0]) propose(m[0]);
        if (devant[1]) propose(m[1]);
        // A contact just behind the start counts as met at the start, so the disk is not carried
        // back up.
        if (depart[0] || depart[1]) propose(c0);
      };
      if (rechercheExhaustive || !grillePrete) {
        for (int k = 0; k < nbCandidats; ++k) essaie(ordre ? ordre[k] : k);
      } else {
        const double portee = R2 + 2 * R1 + grille.rayonMaximal();
        const double bas[2] = {x2 - portee, y2 - portee}, haut[2] = {x2 + portee, y2 + portee};
        proches.clear();
        grille.collecte(bas, haut, proches);
        for (int j : proches) essaie(j);
      }
      double x1, y1;
      if (c3 < 0) {
        // Nothing met: the disk ends beside C2 at exactly its height, so the strict height test in
        // chute cannot choose C2 again for the next fall.
        x1 = droite ? x2 + rho : x2 - rho;
        y1 = y2;
      } else {
        x1 = x2 + rho * meilleur;
        y1 = y2 + rho * std::sqrt(1 - meilleur * meilleur);
      }
      bool bloque = false;
      if (y1 - R1 < 0 - tol) {
        // Angle at which the disk touches the floor while still on C2. With R1 = 2, R2 = 1 and y2
        // = 1, the sine is 1/3, giving y1 = 2 = R1 and x1 about 2.83 from x2.
        const double psi = std::asin((0 - y2 + R1) / rho);
        // Out of the arc sine's range, the disk stays where it is.
        if (std::isfinite(psi)) {
          x1 = droite ? x2 + rho * std::cos(psi) : x2 - rho * std::cos(psi);
          y1 = y2 + rho * std::sin(psi);
        }
        bloque = true;
      }
      // Tested after the floor, on the corrected x1: the wall contact comes earlier on the arc,
      // hence higher, and replaces the floor position.
      if (x1 + R1 > Lx + tol) {
        const double psi = std::acos((Lx - x2 - R1) / rho);
        if (std::isfinite(psi)) x1 = Lx - R1, y1 = y2 + rho * std::sin(psi);
        bloque = true;
      } else if (x1 - R1 < 0 - tol) {
        const double psi = std::acos((0 - x2 + R1) / rho);
        if (std::isfinite(psi)) x1 = 0 + R1, y1 = y2 + rho * std::sin(psi);
        bloque = true;
      }
      C1[0] = x1;
      C1[1] = y1;
      if (bloque) return true;
      if (c3 < 0) {
        retombe = true;
        continue;
      }
      const double x3 = centres[2 * static_cast<std::size_t>(c3)];
      // C3 holds the disk when its centre is level with or beyond the disk's in the rolling
      // direction. Otherwise the disk has passed over C3, which becomes the new C2, and the roll
      // goes on from the same position.
      if ((droite && x3 >= x1) || (!droite && x1 >= x3)) return true;
      c2 = c3;
      x2 = centres[2 * static_cast<std::size_t>(c2)];
      y2 = centres[2 * static_cast<std::size_t>(c2) + 1];
      R2 = rayons[static_cast<std::size_t>(c2)];
    }
  }
}

void EmpilementSpheres::tasser2D()
{
  const int n = nbSpheres;
  if (n <= 0) return;
  prepareGrille();
  std::vector<int> ordre(static_cast<std::size_t>(n)), rang(static_cast<std::size_t>(n));
  for (int passe = 0; passe < 2; ++passe) {
    // Heights changed during the first pass, so the order is rebuilt for the second.
    std::iota(ordre.begin(), ordre.end(), 0);
    trierParHauteur(ordre.data(), n);
    // Inverse permutation used to settle ties: ordre {2, 0, 1} gives rang[2] = 0, rang[0] = 1,
    // rang[1] = 2.
    for (int k = 0; k < n; ++k) rang[static_cast<std::size_t>(ordre[static_cast<std::size_t>(k)])] = k;
    for (int k = 0; k < n; ++k) {
      const int m = ordre[static_cast<std::size_t>(k)];
      deposeEtRoule(m, ordre.data(), rang.data(), n, true);
      // deposeEtRoule only writes `centres`; the grid must follow before the next disk searches
      // it.
      grille.deplace(m, &centres[2 * static_cast<std::size_t>(m)]);
    }
  }
}

void EmpilementSpheres::deposerRouler2D()
{
  const double Lx = dimensions[0], Ly = dimensions[1];
  // Set before any deposit, which reads it: a 10 by 10 box gives 1e-5.
  tolerance = std::sqrt((std::pow(Lx, 2.0) + std::pow(Ly, 2.0)) / 2) / 1e6;
  nbSpheres = 0;
  prepareGrille();
  int echecs = 0;
  bool testLimite = true;
  for (;;) {
    // Failures accumulate and are never reset. This limit applies only after a disk that ended by
    // falling to the floor; after a roll, stopping takes a refusal that brings the count above
    // 200.
    if (testLimite && echecs >= 200) return;
    if (!placeLibre("le depot par gravite")) return;
    const int n = nbSpheres;
    double s = 0.0;
    const double R1 = tirerRayon(&s);
    // The trial disk sits in slot n, just past the count, so it is not its own candidate; if
    // refused, the count stays and the next trial overwrites it.
    rayons[static_cast<std::size_t>(n)] = R1;
    distancesSecurite[static_cast<std::size_t>(n)] = s;
    double* C1 = &centres[2 * static_cast<std::size_t>(n)];
    C1[1] = Ly + R1;
    C1[0] = R1 + (Lx - 2 * R1) * uniformeAleatoire();
    const bool roule = deposeEtRoule(n, nullptr, nullptr, nbSpheres, false);
    const bool accepte = !(C1[1] + R1 > Ly);
    if (accepte) {
      ++nbSpheres;
      ajouteGrille(n);
    } else {
      ++echecs;
    }
    if (!roule) {
      testLimite = true;
    } else {
      if (!accepte && echecs > 200) return;
      testLimite = false;
    }
  }
}
