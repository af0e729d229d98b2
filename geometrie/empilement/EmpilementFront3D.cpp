// The interior of a three-dimensional front filling: a front of triangles,
// left by the face fillings, grows inwards. Each new sphere touches the three
// spheres of a front triangle, on the side facing the middle of the box, and
// replaces that triangle by the three it forms with its edges; a triangle on
// which no sphere fits is closed against the sphere that blocks it.
#include "geometrie/empilement/EmpilementSpheres.h"

#include "geometrie/empilement/CompteFaces.h"
#include "geometrie/empilement/SuiteBlocs.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

using Face = EmpilementSpheres::Face;

// A front triangle as the filling keeps it, at the triangle's position: its
// spheres, the smallest radius that failed on it and its level (layers never
// change once given, so a triangle's level is fixed).
struct EtatFace {
  Face t;
  double rayonEchec;
  int niveau;
  int obstacle = -1; // a sphere that overlapped its last failed candidate
  double borne() const { return rayonEchec; }
};

// A block's levels and failure radii, and a mask of its triangles' spheres
// (one of 256 bits by sphere index) for the searches of a triangle by its
// vertex set.
struct ResumeFaces : ResumeNiveaux<EtatFace> {
  std::uint64_t spheres[4] = {0, 0, 0, 0};
  static unsigned bit(int i) { return static_cast<unsigned>(i) & 255u; }
  void marque(int i) { spheres[bit(i) >> 6] |= std::uint64_t{1} << (bit(i) & 63u); }
  bool marquee(int i) const { return (spheres[bit(i) >> 6] >> (bit(i) & 63u)) & 1u; }
  void calcule(const EtatFace* entrees, std::size_t n)
  {
    ResumeNiveaux<EtatFace>::calcule(entrees, n);
    std::fill(spheres, spheres + 4, 0);
    for (std::size_t k = 0; k < n; ++k)
      for (int v : entrees[k].t) marque(v);
  }
  void fusionne(const ResumeFaces& autre)
  {
    ResumeNiveaux<EtatFace>::fusionne(autre);
    for (int m = 0; m < 4; ++m) spheres[m] |= autre.spheres[m];
  }
  bool peutAvoir(const Face& f) const { return marquee(f[0]) && marquee(f[1]) && marquee(f[2]); }
};

using FrontFaces = SuiteBlocs<EtatFace, ResumeFaces>;

double norme(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void produit(const double* a, const double* b, double* r)
{
  r[0] = a[1] * b[2] - a[2] * b[1];
  r[1] = a[2] * b[0] - a[0] * b[2];
  r[2] = a[0] * b[1] - a[1] * b[0];
}

double scalaire(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

std::array<double, 3> EmpilementSpheres::centreTangent3D(const double* L, const double* c1, const double* c2,
                                                         const double* c3, double r1, double r2, double r3, double r)
{
  double u[3], w[3], e[3], n[3], f[3], v1m[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = c2[k] - c1[k];
    w[k] = c3[k] - c1[k];
    v1m[k] = c1[k] - L[k] / 2;
  }
  const double d = norme(u);
  for (int k = 0; k < 3; ++k) e[k] = u[k] / d;
  produit(u, w, n);
  const double nn = norme(n);
  for (int k = 0; k < 3; ++k) n[k] /= nn;
  if (scalaire(n, v1m) > 0)
    for (double& x : n) x = -x;
  produit(n, e, f);
  const double x = ((r1 - r2) * (r1 + r2 + 2 * r) + d * d) / (2 * d);
  const double i = scalaire(w, e), j = scalaire(w, f);
  const double y = ((r1 - r3) * (r1 + r3 + 2 * r) + i * i + j * j - 2 * i * x) / (2 * j);
  const double q = (r1 + r) * (r1 + r) - x * x - y * y;
  std::array<double, 3> p;
  if (q >= 0) {
    const double h = std::sqrt(q);
    for (int k = 0; k < 3; ++k) p[k] = c1[k] + x * e[k] + y * f[k] + h * n[k];
    return p;
  }
  // No sphere touches all three: in their plane, against the widest pair.
  const auto distance = [](const double* a, const double* b) {
    const double t[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return norme(t);
  };
  const double g12 = distance(c1, c2) - r1 - r2, g13 = distance(c1, c3) - r1 - r3, g23 = distance(c2, c3) - r2 - r3;
  const double plusGrand = std::max(g12, std::max(g13, g23));
  const double *cb = c1, *co = c2;
  double rb = r1, ro = r2;
  if (g12 == plusGrand) {
  } else if (g13 == plusGrand) {
    co = c3, ro = r3;
  } else {
    cb = c3, rb = r3, co = c2, ro = r2;
  }
  double a[3], g[3];
  for (int k = 0; k < 3; ++k) a[k] = co[k] - cb[k];
  const double D = norme(a);
  for (double& t : a) t /= D;
  produit(n, a, g);
  if (D <= rb + ro + 2 * r) {
    const double t = D / 2 + (rb - ro) * (rb + ro + 2 * r) / (2 * D);
    const double h = std::sqrt((rb + r) * (rb + r) - t * t);
    for (int k = 0; k < 3; ++k) p[k] = cb[k] + t * a[k] + h * g[k];
  } else {
    for (int k = 0; k < 3; ++k) p[k] = cb[k] + (rb + r) * a[k];
  }
  return p;
}

bool EmpilementSpheres::libre3D(const double* p, double r, double marge, int* obstacle) const
{
  const int soupcon = *obstacle;
  *obstacle = -1;
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(p[k]) || p[k] < -marge || p[k] > dimensions[static_cast<std::size_t>(k)] + marge) return false;
  if (!std::isfinite(r)) return false;
  const auto chevauche = [&](const double* c, double rayon) {
    const double dx = c[0] - p[0], dy = c[1] - p[1], dz = c[2] - p[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) - rayon - r <= -tolerance;
  };
  // The answer does not depend on the order the spheres are looked at: the
  // one suspected first saves the search whenever it still overlaps.
  if (soupcon >= 0 && soupcon < nbSpheres &&
      chevauche(&centres[static_cast<std::size_t>(soupcon) * 3], rayons[static_cast<std::size_t>(soupcon)])) {
    *obstacle = soupcon;
    return false;
  }
  pourChevauchables(p, r, [&](int i, const double* c, double rayon) {
    if (chevauche(c, rayon)) *obstacle = i;
    return *obstacle < 0;
  });
  return *obstacle < 0;
}

void EmpilementSpheres::remplirFront3D(long long cyclesAuPlus)
{
  const double rMax = rayonMax();
  facesFront.resize(static_cast<std::size_t>(nbFacesFront));
  const auto niveauDe = [&](const Face& t) {
    return niveauxSpheres3D[static_cast<std::size_t>(t[0])] + niveauxSpheres3D[static_cast<std::size_t>(t[1])] +
           niveauxSpheres3D[static_cast<std::size_t>(t[2])];
  };
  // The front in order, by blocks that know their levels, radii and spheres.
  FrontFaces etats(64);
  // How many front triangles have each vertex set.
  CompteFaces surFront;
  for (const Face& t : facesFront) {
    etats.push_back({t, rMax, niveauDe(t)});
    surFront.ajoute(CleFace(t));
  }
  facesFront.clear();
  CompteFaces fermees; // the closed triangles
  std::vector<int> chevauchements;
  prepareGrille();
  bool tirage = true;
  double r = 0.0, s = 0.0;
  // Every triangle before position `debut` has a level above the threshold:
  // the searches for the reference triangle start there.
  std::size_t debut = 0;

  const auto niveau = [&](std::size_t q) { return etats[q].niveau; };
  const auto face = [&](std::size_t q) { return etats[q].t; };
  // The first triangle from q on whose level is at most `plafond` (equal to
  // it with `egal`), or the front's size; blocks whose lowest level is above
  // it are passed over.
  const auto premierNiveau = [&](std::size_t q, int plafond, bool egal) {
    return etats.cherche(
        q, [&](const ResumeFaces& b) { return b.niveauMin() <= plafond; },
        [&](const EtatFace& x) { return egal ? x.niveau == plafond : x.niveau <= plafond; });
  };
  const auto centre = [&](int i) { return &centres[static_cast<std::size_t>(i) * 3]; };
  const auto rayon = [&](int i) { return rayons[static_cast<std::size_t>(i)]; };
  const auto candidat = [&](std::size_t q) {
    const Face t = face(q);
    return centreTangent3D(dimensions.data(), centre(t[0]), centre(t[1]), centre(t[2]), rayon(t[0]), rayon(t[1]),
                           rayon(t[2]), r);
  };
  const auto oublie = [&](const Face& t) {
    surFront.retire(CleFace(t));
  };
  const auto supprime = [&](std::size_t q) {
    oublie(face(q));
    etats.erase(q);
    if (q < debut) --debut;
  };
  // The triangle at position q replaced by `nouvelles` (at least one), the
  // later ones moving on; every new triangle starts at rayonMax.
  const auto remplace = [&](std::size_t q, const Face* nouvelles, std::size_t nombre) {
    oublie(face(q));
    etats.modifie(q) = {nouvelles[0], rMax, niveauDe(nouvelles[0])};
    EtatFace suite[3];
    for (std::size_t i = 1; i < nombre; ++i) suite[i - 1] = {nouvelles[i], rMax, niveauDe(nouvelles[i])};
    etats.insert(q + 1, suite, suite + (nombre - 1));
    for (std::size_t i = 0; i < nombre; ++i) surFront.ajoute(CleFace(nouvelles[i]));
    if (q < debut) debut = q;
  };
  // Places the sphere on the triangle at position q; false at capacity.
  const auto place = [&](std::size_t q, const std::array<double, 3>& p) {
    if (!placeLibre("le remplissage du front")) return false;
    const Face t = face(q);
    const int n = nbSpheres;
    const int la = niveauxSpheres3D[static_cast<std::size_t>(t[0])], lb = niveauxSpheres3D[static_cast<std::size_t>(t[1])],
              lc = niveauxSpheres3D[static_cast<std::size_t>(t[2])];
    placeSphere3D(p.data(), r, s);
    niveauxSpheres3D[static_cast<std::size_t>(n)] = la == lb && lb == lc ? la + 1 : std::max(la, std::max(lb, lc));
    const Face nouvelles[3] = {{n, t[0], t[1]}, {n, t[1], t[2]}, {n, t[2], t[0]}};
    remplace(q, nouvelles, 3);
    tirage = true;
    return true;
  };
  // Position of the first front triangle with the vertex set of f. When the
  // front holds one only, the search starts around position `pres`, where
  // the closing step finds its triangles most of the time.
  const auto position = [&](const Face& f, std::size_t pres) {
    const CleFace cle(f);
    const int k = f[0];
    const auto peutAvoir = [&](const ResumeFaces& b) { return b.peutAvoir(f); };
    const auto estF = [&](const EtatFace& x) {
      const Face& t = x.t;
      return (t[0] == k || t[1] == k || t[2] == k) && CleFace(t) == cle;
    };
    return surFront.compte(cle) == 1 ? etats.chercheAutour(pres, peutAvoir, estF) : etats.cherche(0, peutAvoir, estF);
  };

  const long long cyclesMax = 100LL * std::max(nbSpheresMax, 1);
  for (long long cycle = 0; !etats.empty(); ++cycle) {
    if (cyclesAuPlus >= 0 && cycle >= cyclesAuPlus) break;
    if (cycle >= cyclesMax) {
      if (estProcesseurMaitre())
        Avertissement("Attention : EmpilementSpheres : le front s'arrete apres %lld cycles sans se fermer\n", cyclesMax);
      break;
    }
    if (tirage) r = tirerRayon(&s);
    const std::size_t nbFaces = etats.size();
    std::size_t ref = premierNiveau(debut, niveauCourant3D, false);
    if (ref < nbFaces) {
      // A lower threshold keeps the prefix above it.
      niveauCourant3D = niveau(ref);
      debut = ref;
    } else {
      ++niveauCourant3D;
      debut = 0;
      ref = premierNiveau(0, niveauCourant3D, true);
      if (ref == nbFaces) continue;
    }
    const auto p = candidat(ref);
    int obstacle = etats[ref].obstacle;
    if (libre3D(p.data(), r, 0.0, &obstacle)) {
      if (!place(ref, p)) break;
      continue;
    }
    tirage = false;
    {
      // Only ever lowered: the block summaries stay bounds.
      EtatFace& x = etats.resserre(ref);
      x.rayonEchec = std::min(x.rayonEchec, r);
      x.obstacle = obstacle;
    }
    bool place_ = false, arret = false;
    // Most triangles are passed over a block at a time: a block none of whose
    // triangles of a level at most the current one failed above r has
    // nothing to try.
    const auto blocAEssayer = [&](const ResumeFaces& b) {
      return b.peutPrendre(niveauCourant3D, [&](double borne) { return borne > r; });
    };
    const auto aEssayer = [&](const EtatFace& x) { return x.niveau <= niveauCourant3D && x.rayonEchec > r; };
    for (std::size_t q = etats.cherche(ref + 1, blocAEssayer, aEssayer); q < etats.size();
         q = etats.cherche(q + 1, blocAEssayer, aEssayer)) {
      const auto pq = candidat(q);
      int obstacleQ = etats[q].obstacle;
      if (libre3D(pq.data(), r, tolerance, &obstacleQ)) {
        arret = !place(q, pq);
        place_ = true;
        break;
      }
      EtatFace& x = etats.resserre(q);
      x.rayonEchec = r;
      x.obstacle = obstacleQ;
    }
    if (arret) break;
    if (place_) continue;

    // Closing step on the reference triangle T = (S, R, Q).
    const Face T = face(ref);
    bool dansBoite = true;
    for (int k = 0; k < 3; ++k)
      if (!(p[k] >= -tolerance && p[k] <= dimensions[static_cast<std::size_t>(k)] + tolerance)) dansBoite = false;
    const auto sommeEcarts = [&](int k) {
      double somme = 0.0;
      for (int v : T) somme += distanceCentres(centres.data(), k, v) - rayon(k) - rayon(v);
      return somme;
    };
    int bloquant = -1;
    double meilleur = DBL_MAX;
    chevauchements.clear();
    if (dansBoite) {
      pourChevauchables(p.data(), r, [&](int i, const double* c, double rayon) {
        const double dx = c[0] - p[0], dy = c[1] - p[1], dz = c[2] - p[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) - rayon - r <= -tolerance) chevauchements.push_back(i);
      });
      std::sort(chevauchements.begin(), chevauchements.end());
    } else if (nbSpheres > 0) {
      // Every placed sphere is listed. The triangle's own spheres give a
      // first bound; a sphere at distance D from S has a gap sum of at least
      // 3 D - |SR| - |SQ| - 3 rk - rS - rR - rQ, so only those within the
      // radius where that bound reaches the best sum can do better.
      double borne = DBL_MAX;
      for (int v : T) borne = std::min(borne, sommeEcarts(v));
      const double rk = std::max(grille.rayonMaximal(), rMax);
      const double portee = (borne + distanceCentres(centres.data(), T[0], T[1]) +
                             distanceCentres(centres.data(), T[0], T[2]) + 3 * rk + rayon(T[0]) + rayon(T[1]) +
                             rayon(T[2])) / 3;
      if (std::isfinite(portee)) {
        const double marge = std::max(0.0, portee) * (1 + 1e-9) + tolerance;
        voisins(centre(T[0]), marge, chevauchements);
        for (int v : T) chevauchements.push_back(v);
        std::sort(chevauchements.begin(), chevauchements.end());
        chevauchements.erase(std::unique(chevauchements.begin(), chevauchements.end()), chevauchements.end());
      } else {
        for (int i = 0; i < nbSpheres; ++i) chevauchements.push_back(i);
      }
    }
    for (int i : chevauchements) {
      const double somme = sommeEcarts(i);
      if (somme < meilleur) meilleur = somme, bloquant = i;
    }
    const int k = bloquant;
    if (k < 0 || k == T[0] || k == T[1] || k == T[2]) {
      supprime(ref);
      continue;
    }
    fermees.ajoute(CleFace(T));
    const Face cotes[3] = {{k, T[0], T[1]}, {k, T[2], T[0]}, {k, T[1], T[2]}}; // A, B, C
    bool reglee[3], trouvee[3];
    int nbTrouvees = 0, nbAjoutees = 0;
    for (int f = 0; f < 3; ++f) {
      const CleFace cle(cotes[f]);
      reglee[f] = niveauDe(cotes[f]) <= niveauCourant3D || fermees.compte(cle) > 0;
      trouvee[f] = surFront.compte(cle) > 0;
      if (trouvee[f])
        ++nbTrouvees;
      else if (!reglee[f])
        ++nbAjoutees;
    }
    if (reglee[0] && reglee[1] && reglee[2]) {
      supprime(ref);
      continue;
    }
    // What T's position and the found triangles' positions become; every
    // other triangle keeps its place and its failure radius.
    Face pourT[3];
    std::size_t nbPourT = 0;
    int indiceTrouvee = -1, pourTrouvee = -1; // a found triangle rewritten in place
    if (nbTrouvees == 0 && nbAjoutees == 2) {
      const int ordre[3][2] = {{2, 1}, {0, 2}, {0, 1}}; // A, B or C settled
      const int reglee1 = reglee[0] ? 0 : reglee[1] ? 1 : 2;
      for (int f : ordre[reglee1]) pourT[nbPourT++] = cotes[f];
    } else if (nbTrouvees == 1 && nbAjoutees == 2) {
      indiceTrouvee = trouvee[0] ? 0 : trouvee[1] ? 1 : 2;
      pourT[nbPourT++] = cotes[indiceTrouvee == 1 ? 0 : 1]; // A found: B; B found: A; C found: B
      pourTrouvee = indiceTrouvee == 2 ? 0 : 2;             // A or B found: C; C found: A
    } else {
      for (int f = 0; f < 3; ++f)
        if (!trouvee[f] && !reglee[f]) pourT[nbPourT++] = cotes[f];
    }
    std::size_t positions[3];
    int nbPositions = 0;
    std::size_t positionRemplacee = etats.size();
    for (int f = 0; f < 3; ++f)
      if (trouvee[f]) {
        positions[nbPositions++] = position(cotes[f], ref);
        if (f == indiceTrouvee) positionRemplacee = positions[nbPositions - 1];
      }
    for (int i = 0; i < nbPositions; ++i) // highest position first
      for (int j = i + 1; j < nbPositions; ++j)
        if (positions[j] > positions[i]) std::swap(positions[i], positions[j]);
    std::size_t q = ref;
    for (int i = 0; i < nbPositions; ++i) {
      if (positions[i] == positionRemplacee)
        remplace(positions[i], &cotes[pourTrouvee], 1);
      else {
        supprime(positions[i]);
        if (positions[i] < q) --q;
      }
    }
    if (nbPourT == 0)
      supprime(q);
    else
      remplace(q, pourT, nbPourT);
  }
  nbFacesFront = static_cast<int>(etats.size());
  niveauxFaces.resize(std::max(niveauxFaces.size(), etats.size()));
  std::size_t q = 0;
  etats.pourChaque([&](const EtatFace& x) {
    facesFront.push_back(x.t);
    niveauxFaces[q++] = x.niveau;
  });
}
