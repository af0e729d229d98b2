// The two-dimensional front filling: the rows of disks along the walls, then
// the interior front that advances from them, layer by layer. The planar
// front also covers each face of a box with spheres touching it.
#include "geometrie/empilement/EmpilementSpheres.h"

#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

namespace {

// The two coordinates of a centre that a face works in, and its reference
// point (the middle of the face), by face argument 0 to 6.
struct PlanFace {
  int u, v;       // axes read as (u, v)
  int normale;    // axis across the face (-1 for the rectangle)
  bool haut;      // the face lies at the upper end of its axis
};

const PlanFace plansFaces[7] = {
    {0, 1, -1, false}, {0, 1, 2, false}, {2, 1, 0, false}, {0, 1, 2, true},
    {2, 1, 0, true},   {0, 2, 1, false}, {0, 2, 1, true},
};

long long cleArete(int a, int b)
{
  const long long lo = std::min(a, b), hi = std::max(a, b);
  return (lo << 32) | hi;
}

} // namespace

void EmpilementSpheres::remplirBords2D()
{
  nbSpheres = 0;
  nbAretesFront = 0;
  aretesFront.clear();
  const double Lx = dimensions[0], Ly = dimensions[1];
  tolerance = toleranceBoite();
  prepareGrille();
  if (!placeLibre("le remplissage des bords")) return;
  double s0 = 0.0;
  const double r0 = tirerRayon(&s0);
  rayons[0] = r0;
  distancesSecurite[0] = s0;
  centres[0] = r0;
  centres[1] = r0;
  niveauxSpheres2D[0] = 0;
  aretesFront.emplace_back(0, 1);
  niveauxAretes[0] = 0;
  nbAretesFront = 1;
  nbSpheres = 1;
  ajouteGrille(0);
  const double y0 = r0;
  const double rMin = rayonMin();
  const bool constante = loiConstante();
  double x = r0, y = r0;                   // last candidate
  double xp = r0, yp = r0, rp = r0;        // last placed disk
  bool plein = false;
  for (int passe = 1; passe <= 4 && !plein; ++passe) {
    const double L = (passe == 1 || passe == 3) ? Lx : Ly;
    const int limite = static_cast<int>(std::floor(L / (2 * rMin)));
    int echecs = 0;
    for (;;) {
      const bool continuer = passe == 1 ? x < Lx : passe == 2 ? y < Ly : passe == 3 ? x > 0 : y > y0 + rMin;
      if (!continuer || echecs > limite) break;
      double s = 0.0;
      const double r = tirerRayon(&s);
      const double pas = std::pow(r * rp, 0.5) * 2;
      bool dansBorne;
      switch (passe) {
      case 1:
        x = xp + pas, y = r;
        dansBorne = x < Lx - r + tolerance;
        break;
      case 2:
        x = Lx - r, y = yp + pas;
        dansBorne = y < Ly - r + tolerance;
        break;
      case 3:
        x = xp - pas, y = Ly - r;
        dansBorne = x > r - tolerance;
        break;
      default:
        x = r, y = yp - pas;
        dansBorne = y > y0;
        break;
      }
      const double candidat[2] = {x, y};
      if (dansBorne && estLibre(candidat, r)) {
        if (!placeLibre("le remplissage des bords")) {
          plein = true;
          break;
        }
        const int n = nbSpheres;
        rayons[n] = r;
        distancesSecurite[n] = s;
        centres[2 * n] = x;
        centres[2 * n + 1] = y;
        niveauxSpheres2D[n] = 0;
        aretesFront.emplace_back(n, n + 1);
        niveauxAretes[n] = 0;
        ++nbAretesFront;
        ++nbSpheres;
        ajouteGrille(n);
        xp = x, yp = y, rp = r;
      } else {
        if (constante) break;
        ++echecs;
      }
    }
  }
  // Close the chain of wall disks back onto the corner disk.
  aretesFront[nbAretesFront - 1].second = 0;
}

std::array<double, 2> EmpilementSpheres::centreTangent(const double* p1, const double* p2, double r1, double r2,
                                                       double r, const double* ref)
{
  const double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
  const double d = std::sqrt(dx * dx + dy * dy);
  const double w = d - (r1 + r2) < 0.01
                       ? (r1 * r1 + r1 * r2 + r1 * r - r2 * r) / ((r1 + r2) * (r1 + r))
                       : (d * d + (r1 - r2) * (r1 + r2 + 2 * r)) / (2 * d * (r1 + r));
  const double A = std::sqrt(1 - w * w);
  double nx = -dy, ny = dx;
  if ((p1[0] - ref[0]) * (-dy) + (p1[1] - ref[1]) * dx > 0) nx = dy, ny = -dx;
  const double k = d - (r1 + r2) < 0.001 ? (r1 + r) / (r1 + r2) : (r1 + r) / d;
  return {p1[0] + k * (w * dx + A * nx), p1[1] + k * (w * dy + A * ny)};
}

void EmpilementSpheres::remplirFront2D(int face)
{
  const PlanFace& plan = plansFaces[face];
  const double ref[2] = {dimensions[plan.u] / 2, dimensions[plan.v] / 2};
  const double rMax = rayonMax();
  if (face >= 1) {
    auto& liste = aretesFaces[static_cast<std::size_t>(face - 1)];
    nbAretesFront = std::min<int>(nbAretesFaces[static_cast<std::size_t>(face - 1)], static_cast<int>(liste.size()));
    aretesFront.assign(liste.begin(), liste.begin() + nbAretesFront);
    liste.clear();
  }
  aretesFront.resize(static_cast<std::size_t>(nbAretesFront));
  std::vector<double> rayonsEchec(aretesFront.size(), rMax);
  std::vector<Arete> aretesFermees;
  std::unordered_set<long long> fermees;
  std::vector<int> chevauchements;
  prepareGrille();
  int niveauCourant = 0;
  bool tirage = true;
  double r = 0.0, s = 0.0;
  if (nbAretesFront < 2) return;

  const auto niveau = [&](int q) {
    const Arete& e = aretesFront[static_cast<std::size_t>(q)];
    const int l = niveauxSpheres2D[static_cast<std::size_t>(e.first)] + niveauxSpheres2D[static_cast<std::size_t>(e.second)];
    if (static_cast<std::size_t>(q) >= niveauxAretes.size()) niveauxAretes.resize(static_cast<std::size_t>(q) + 1, 0);
    niveauxAretes[static_cast<std::size_t>(q)] = l;
    return l;
  };
  const auto point = [&](int i, double* uv) {
    uv[0] = centres[static_cast<std::size_t>(i) * dimension + plan.u];
    uv[1] = centres[static_cast<std::size_t>(i) * dimension + plan.v];
  };
  // Candidate centre for the edge at position q and the current radius.
  const auto candidat = [&](int q, double* c) {
    const Arete& e = aretesFront[static_cast<std::size_t>(q)];
    double p1[2], p2[2];
    point(e.first, p1);
    point(e.second, p2);
    const double r1 = rayons[static_cast<std::size_t>(e.first)], r2 = rayons[static_cast<std::size_t>(e.second)];
    const double d = std::sqrt((p2[0] - p1[0]) * (p2[0] - p1[0]) + (p2[1] - p1[1]) * (p2[1] - p1[1]));
    double uv[2];
    if (2 * r < d - r1 - r2) {
      for (int k = 0; k < 2; ++k) {
        const double q1 = p1[k] + (r1 / d) * (p2[k] - p1[k]);
        const double q2 = p2[k] + (r2 / d) * (p1[k] - p2[k]);
        uv[k] = (q1 + q2) / 2;
      }
    } else {
      const auto t = centreTangent(p1, p2, r1, r2, r, ref);
      uv[0] = t[0], uv[1] = t[1];
    }
    if (plan.normale < 0) {
      c[0] = uv[0], c[1] = uv[1];
      return;
    }
    c[plan.u] = uv[0];
    c[plan.v] = uv[1];
    c[plan.normale] = plan.haut ? dimensions[plan.normale] - r : r;
  };
  const auto supprime = [&](int q) {
    aretesFront.erase(aretesFront.begin() + q);
    rayonsEchec.erase(rayonsEchec.begin() + q);
    --nbAretesFront;
  };
  // A candidate centre outside the box is refused like an overlapping one:
  // near a gap in the wall rows the tangent position can fall beyond a wall.
  const auto accepte = [&](const double* p) {
    for (int k = 0; k < dimension; ++k)
      if (!(p[k] >= 0.0 && p[k] <= dimensions[static_cast<std::size_t>(k)])) return false;
    return estLibre(p, r);
  };
  const auto surFront = [&](int a, int b) {
    for (int q = 0; q < nbAretesFront; ++q) {
      const Arete& e = aretesFront[static_cast<std::size_t>(q)];
      if ((e.first == a && e.second == b) || (e.first == b && e.second == a)) return q;
    }
    return -1;
  };
  // Places the disk of the current radius on the edge at position p.
  const auto insere = [&](int p, const double* c) {
    if (!placeLibre("le remplissage du front")) return false;
    const Arete e = aretesFront[static_cast<std::size_t>(p)];
    const int n = nbSpheres;
    std::copy(c, c + dimension, &centres[static_cast<std::size_t>(n) * dimension]);
    rayons[static_cast<std::size_t>(n)] = r;
    distancesSecurite[static_cast<std::size_t>(n)] = s;
    const int la = niveauxSpheres2D[static_cast<std::size_t>(e.first)];
    const int lb = niveauxSpheres2D[static_cast<std::size_t>(e.second)];
    niveauxSpheres2D[static_cast<std::size_t>(n)] = la != lb ? std::max(la, lb) : la + 1;
    if (dimension == 3) {
      facesFront.push_back({e.first, e.second, n});
      niveauxFaces.resize(static_cast<std::size_t>(nbFacesFront) + 1);
      niveauxFaces[static_cast<std::size_t>(nbFacesFront)] = 0;
      niveauxSpheres3D[static_cast<std::size_t>(n)] = 0;
      ++nbFacesFront;
    }
    aretesFront[static_cast<std::size_t>(p)] = {e.first, n};
    aretesFront.insert(aretesFront.begin() + p + 1, Arete{n, e.second});
    rayonsEchec[static_cast<std::size_t>(p)] = rMax;
    rayonsEchec.insert(rayonsEchec.begin() + p + 1, rMax);
    ++nbAretesFront;
    ++nbSpheres;
    ajouteGrille(n);
    tirage = true;
    return true;
  };

  double c[3] = {0.0, 0.0, 0.0};
  const long long cyclesMax = 100LL * std::max(nbSpheresMax, 1);
  for (long long cycle = 0;; ++cycle) {
    if (cycle >= cyclesMax) {
      if (estProcesseurMaitre())
        Avertissement("Attention : EmpilementSpheres : le front s'arrete apres %lld cycles sans se fermer\n", cyclesMax);
      return;
    }
    if (tirage) r = tirerRayon(&s);
    int e = -1;
    for (int q = 0; q < nbAretesFront && e < 0; ++q)
      if (niveau(q) <= niveauCourant) e = q;
    if (e >= 0)
      niveauCourant = niveau(e);
    else
      ++niveauCourant, e = 0;
    int p = e;
    while (p < nbAretesFront && niveau(p) > niveauCourant) ++p;
    if (p >= nbAretesFront) {
      if (nbAretesFront < 2) return;
      continue;
    }
    candidat(p, c);
    if (accepte(c)) {
      if (!insere(p, c)) return;
      continue;
    }
    tirage = false;
    rayonsEchec[static_cast<std::size_t>(p)] = std::min(rayonsEchec[static_cast<std::size_t>(p)], r);
    bool place = false;
    for (int q = 0; q < nbAretesFront; ++q) {
      if (niveau(q) > niveauCourant || !(r <= rayonsEchec[static_cast<std::size_t>(q)])) continue;
      candidat(q, c);
      if (accepte(c)) {
        if (!insere(q, c)) return;
        place = true;
        break;
      }
      rayonsEchec[static_cast<std::size_t>(q)] = r;
    }
    if (place) continue;

    // Closing step on the first edge of the current level.
    int f = 0;
    while (f < nbAretesFront && niveau(f) > niveauCourant) ++f;
    if (f >= nbAretesFront) continue;
    const Arete E = aretesFront[static_cast<std::size_t>(f)];
    const int a = E.first, b = E.second;
    candidat(f, c);
    chevauchementsDe(c, r, chevauchements);
    if (!chevauchements.empty()) tirage = false;
    int bloquant = -1;
    double meilleur = DBL_MAX;
    for (int i : chevauchements) {
      if (i == a || i == b) continue;
      const double ecart = distanceCentres(centres.data(), i, a) + distanceCentres(centres.data(), i, b) -
                           rayons[static_cast<std::size_t>(a)] - rayons[static_cast<std::size_t>(b)] -
                           2 * rayons[static_cast<std::size_t>(i)];
      if (ecart < meilleur) meilleur = ecart, bloquant = i;
    }
    aretesFermees.push_back(E);
    fermees.insert(cleArete(a, b));
    chevauchements.clear();
    // Nothing blocks the edge but its own disks: it is closed.
    if (bloquant < 0) {
      supprime(f);
      continue;
    }
    const int cb = bloquant;
    const bool fermeA = fermees.count(cleArete(a, cb)) > 0, fermeB = fermees.count(cleArete(b, cb)) > 0;
    if (fermeA && fermeB) {
      supprime(f);
      continue;
    }
    const int qa = surFront(a, cb), qb = surFront(b, cb);
    if (qa >= 0 && qb >= 0) {
      int positions[3] = {f, qa, qb};
      std::sort(positions, positions + 3, [](int x, int y) { return x > y; });
      for (int q : positions) supprime(q);
    } else if (qa >= 0 || qb >= 0) {
      const int q = qa >= 0 ? qa : qb;
      const bool autreFerme = qa >= 0 ? fermeB : fermeA;
      if (autreFerme) {
        supprime(std::max(f, q));
        supprime(std::min(f, q));
      } else {
        aretesFront[static_cast<std::size_t>(f)] = qa >= 0 ? Arete{b, cb} : Arete{a, cb};
        supprime(q);
        if (q < nbAretesFront) rayonsEchec[static_cast<std::size_t>(q)] = rMax;
      }
    } else if (fermeA || fermeB) {
      aretesFront[static_cast<std::size_t>(f)] = fermeA ? Arete{b, cb} : Arete{a, cb};
      rayonsEchec[static_cast<std::size_t>(f)] = rMax;
    } else {
      aretesFront[static_cast<std::size_t>(f)] = {a, cb};
      aretesFront.insert(aretesFront.begin() + f + 1, Arete{cb, b});
      rayonsEchec[static_cast<std::size_t>(f)] = rMax;
      rayonsEchec.insert(rayonsEchec.begin() + f + 1, rMax);
      ++nbAretesFront;
    }
  }
}
