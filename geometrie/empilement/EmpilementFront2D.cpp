// The two-dimensional front filling: the rows of disks along the walls, then
// the interior front that advances from them, layer by layer. The planar
// front also covers each face of a box with spheres touching it.
#include "geometrie/empilement/EmpilementSpheres.h"

#include "geometrie/empilement/SuiteBlocs.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <unordered_map>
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

// A front edge as the filling keeps it, at the edge's position: its disks,
// its level (layers never change once given, so it changes only when the
// edge is rewritten), the smallest radius that failed on it, and whether that
// radius was seen failing on this very edge. An edge's candidate depends only
// on its two disks and the radius, and disks are never removed, so an edge
// that refused a radius refuses it for the rest of the filling: the test need
// not be made again.
struct EtatArete {
  EmpilementSpheres::Arete e;
  double rayonEchec;
  int niveau;
  bool constate;
  // The largest radius the edge may still be tried with.
  double borne() const { return constate ? std::nextafter(rayonEchec, -HUGE_VAL) : rayonEchec; }
};

// A block's levels and bounds, and a mask of its edges' disks (bit i mod 64)
// for the searches of an edge by its two disks.
struct ResumeAretes : ResumeNiveaux<EtatArete> {
  std::uint64_t disques = 0;
  static std::uint64_t bit(int i) { return std::uint64_t{1} << (static_cast<unsigned>(i) & 63u); }
  void calcule(const EtatArete* entrees, std::size_t n)
  {
    ResumeNiveaux<EtatArete>::calcule(entrees, n);
    disques = 0;
    for (std::size_t k = 0; k < n; ++k) disques |= bit(entrees[k].e.first) | bit(entrees[k].e.second);
  }
  void fusionne(const ResumeAretes& autre)
  {
    ResumeNiveaux<EtatArete>::fusionne(autre);
    disques |= autre.disques;
  }
  bool peutJoindre(int a, int b) const { return (disques & bit(a)) && (disques & bit(b)); }
};

using FrontAretes = SuiteBlocs<EtatArete, ResumeAretes>;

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
  const auto niveauDe = [&](const Arete& e) {
    return niveauxSpheres2D[static_cast<std::size_t>(e.first)] + niveauxSpheres2D[static_cast<std::size_t>(e.second)];
  };
  // The front in order, by blocks that know their levels and bounds.
  FrontAretes etats(32);
  // How many front edges join each pair of disks, in either order.
  std::unordered_map<long long, int> paires;
  for (const Arete& e : aretesFront) {
    etats.push_back({e, rMax, niveauDe(e), false});
    ++paires[cleArete(e.first, e.second)];
  }
  std::unordered_set<long long> fermees;
  std::vector<int> chevauchements;
  prepareGrille();
  int niveauCourant = 0;
  // Every edge before position `debut` has a level above niveauCourant:
  // the scans for eligible edges start there. The filling works along the
  // front, leaving higher-level edges behind it, so that prefix grows.
  int debut = 0;
  bool tirage = true;
  double r = 0.0, s = 0.0;
  // The front edges and their stored levels, by position, as the filling
  // leaves them.
  const auto rendNiveaux = [&]() {
    if (niveauxAretes.size() < etats.size()) niveauxAretes.resize(etats.size(), 0);
    aretesFront.clear();
    std::size_t q = 0;
    etats.pourChaque([&](const EtatArete& x) {
      aretesFront.push_back(x.e);
      niveauxAretes[q++] = x.niveau;
    });
  };
  if (nbAretesFront < 2) {
    rendNiveaux();
    return;
  }

  const auto niveau = [&](int q) { return etats[static_cast<std::size_t>(q)].niveau; };
  const auto arete = [&](int q) { return etats[static_cast<std::size_t>(q)].e; };
  const auto point = [&](int i, double* uv) {
    uv[0] = centres[static_cast<std::size_t>(i) * dimension + plan.u];
    uv[1] = centres[static_cast<std::size_t>(i) * dimension + plan.v];
  };
  // Candidate centre for the edge at position q and the current radius.
  const auto candidat = [&](int q, double* c) {
    const Arete e = arete(q);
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
  const auto oublie = [&](const Arete& e) {
    auto it = paires.find(cleArete(e.first, e.second));
    if (it != paires.end() && --it->second == 0) paires.erase(it);
  };
  const auto supprime = [&](int q) {
    if (q < debut) --debut;
    oublie(arete(q));
    etats.erase(static_cast<std::size_t>(q));
    --nbAretesFront;
  };
  // A new edge at position q, the later ones moving one position on.
  const auto ajoute = [&](int q, const Arete& e) {
    if (q < debut) debut = q;
    etats.insert(static_cast<std::size_t>(q), EtatArete{e, rMax, niveauDe(e), false});
    ++paires[cleArete(e.first, e.second)];
    ++nbAretesFront;
  };
  // The edge at position q rewritten; its failure radius kept or reset.
  const auto reecrit = [&](int q, const Arete& e, bool remetEchec) {
    oublie(arete(q));
    EtatArete& x = etats.modifie(static_cast<std::size_t>(q));
    x.e = e;
    x.niveau = niveauDe(e);
    if (q < debut && x.niveau <= niveauCourant) debut = q;
    x.constate = false;
    if (remetEchec) x.rayonEchec = rMax;
    ++paires[cleArete(e.first, e.second)];
  };
  // A candidate centre outside the box is refused like an overlapping one:
  // near a gap in the wall rows the tangent position can fall beyond a wall.
  const auto accepte = [&](const double* p) {
    for (int k = 0; k < dimension; ++k)
      if (!(p[k] >= 0.0 && p[k] <= dimensions[static_cast<std::size_t>(k)])) return false;
    return estLibre(p, r);
  };
  // Position of the first front edge joining a and b, or -1.
  const auto surFront = [&](int a, int b) {
    if (paires.find(cleArete(a, b)) == paires.end()) return -1;
    const std::size_t q = etats.cherche(
        0, [&](const ResumeAretes& bloc) { return bloc.peutJoindre(a, b); },
        [&](const EtatArete& x) {
          return (x.e.first == a && x.e.second == b) || (x.e.first == b && x.e.second == a);
        });
    return q < etats.size() ? static_cast<int>(q) : -1;
  };
  // Places the disk of the current radius on the edge at position p.
  const auto insere = [&](int p, const double* c) {
    if (!placeLibre("le remplissage du front")) return false;
    const Arete e = arete(p);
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
    reecrit(p, {e.first, n}, true);
    ajoute(p + 1, {n, e.second});
    ++nbSpheres;
    ajouteGrille(n);
    tirage = true;
    return true;
  };
  // The edge at position q already refused the current radius.
  const auto dejaRefuse = [&](int q) {
    const EtatArete& x = etats[static_cast<std::size_t>(q)];
    return x.constate && x.rayonEchec == r;
  };
  // A refusal only lowers the edge's bound.
  const auto refuse = [&](int q) {
    EtatArete& x = etats.resserre(static_cast<std::size_t>(q));
    x.rayonEchec = r;
    x.constate = true;
  };

  // Position of the first edge from q on whose level is at most the current
  // one, or nbAretesFront.
  const auto premierDuNiveau = [&](int q) {
    return static_cast<int>(etats.cherche(
        static_cast<std::size_t>(q), [&](const ResumeAretes& b) { return b.niveauMin() <= niveauCourant; },
        [&](const EtatArete& x) { return x.niveau <= niveauCourant; }));
  };
  double c[3] = {0.0, 0.0, 0.0};
  const long long cyclesMax = 100LL * std::max(nbSpheresMax, 1);
  for (long long cycle = 0;; ++cycle) {
    if (cycle >= cyclesMax) {
      if (estProcesseurMaitre())
        Avertissement("Attention : EmpilementSpheres : le front s'arrete apres %lld cycles sans se fermer\n", cyclesMax);
      break;
    }
    if (tirage) r = tirerRayon(&s);
    int e = premierDuNiveau(debut);
    // A lower threshold keeps the prefix above it; a higher one may not.
    if (e < nbAretesFront) {
      niveauCourant = niveau(e);
      debut = e;
    } else {
      ++niveauCourant, e = 0;
      debut = 0;
    }
    int p = premierDuNiveau(e);
    if (p >= nbAretesFront) {
      if (nbAretesFront < 2) break;
      continue;
    }
    if (!dejaRefuse(p)) {
      candidat(p, c);
      if (accepte(c)) {
        if (!insere(p, c)) break;
        continue;
      }
    }
    tirage = false;
    if (r <= etats[static_cast<std::size_t>(p)].rayonEchec) refuse(p);
    bool place = false, plein = false;
    const auto aEssayer = [&](const EtatArete& x) {
      return x.niveau <= niveauCourant && r <= x.rayonEchec && !(x.constate && x.rayonEchec == r);
    };
    // Most edges are passed over a block at a time: a block none of whose
    // edges of a level at most the current one may take r has nothing to try.
    const auto blocAEssayer = [&](const ResumeAretes& b) {
      return b.peutPrendre(niveauCourant, [&](double borne) { return r <= borne; });
    };
    for (std::size_t q = etats.cherche(static_cast<std::size_t>(debut), blocAEssayer, aEssayer); q < etats.size();
         q = etats.cherche(q + 1, blocAEssayer, aEssayer)) {
      candidat(static_cast<int>(q), c);
      if (accepte(c)) {
        plein = !insere(static_cast<int>(q), c);
        place = true;
        break;
      }
      refuse(static_cast<int>(q));
    }
    if (plein) break;
    if (place) continue;

    // Closing step on the first edge of the current level.
    const int f = premierDuNiveau(debut);
    if (f >= nbAretesFront) continue;
    const Arete E = arete(f);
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
        reecrit(f, qa >= 0 ? Arete{b, cb} : Arete{a, cb}, false);
        supprime(q);
        if (q < nbAretesFront) {
          EtatArete& x = etats.modifie(static_cast<std::size_t>(q));
          x.rayonEchec = rMax, x.constate = false;
        }
      }
    } else if (fermeA || fermeB) {
      reecrit(f, fermeA ? Arete{b, cb} : Arete{a, cb}, true);
    } else {
      reecrit(f, {a, cb}, true);
      ajoute(f + 1, {cb, b});
    }
  }
  rendNiveaux();
}
