// Whole mesher runs through its three entries: the scripts the mesh model
// builds, on a perturbed square and a perturbed cube, with frozen nodes,
// uniform sizes and an anisotropic metric.
#include "EssaiRemailleur.h"
#include "maillage/GenerateurBoite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include <unistd.h>

namespace {

// A generated mesh as the caller hands it over: node 0's block first.
MaillageDonne depuisGenere(const MaillageGenere& g, uint32_t marge = 5)
{
  MaillageDonne m;
  m.d = g.nbSommets;
  m.dim = g.dimension;
  m.coordonnees.assign(static_cast<std::size_t>(g.dimension), 0.0);
  m.coordonnees.insert(m.coordonnees.end(), g.coordonnees.begin(), g.coordonnees.end());
  m.connectivite.assign(g.lignes.begin(), g.lignes.end());
  m.nbFaces = g.nbFaces;
  m.marge = marge;
  return m;
}

int nbNoeuds(const MaillageDonne& m) { return static_cast<int>(m.coordonnees.size()) / m.dim - 1; }

// Nodes on a boundary face.
std::vector<bool> noeudsDeBord(const MaillageDonne& m)
{
  std::vector<bool> bord(static_cast<std::size_t>(nbNoeuds(m)) + 1, false);
  const int nbt = static_cast<int>(m.connectivite.size()) / m.d;
  for (int e = nbt - m.nbFaces; e < nbt; ++e)
    for (int k = 0; k < m.d; ++k) bord[m.connectivite[m.d * e + k]] = true;
  bord[0] = false;
  return bord;
}

// Moves every interior node by up to `amplitude` in each direction, by a
// fixed pseudo-random pattern: the boundary stays where it is.
void perturbe(MaillageDonne& m, double amplitude)
{
  const std::vector<bool> bord = noeudsDeBord(m);
  for (int n = 1; n <= nbNoeuds(m); ++n) {
    if (bord[n]) continue;
    for (int j = 0; j < m.dim; ++j) {
      const double t = std::sin(12.9898 * n + 78.233 * (j + 1)) * 43758.5453;
      m.coordonnees[m.dim * n + j] += amplitude * (2.0 * (t - std::floor(t)) - 1.0);
    }
  }
}

// The perturbed square [0, 10]^2 (200 triangles) and cube [0, 4]^3 (384
// tetrahedra): moves small enough that no element turns over.
MaillageDonne carrePerturbe()
{
  MaillageDonne m = depuisGenere(generateur::rectangleTriangles(10, 10, true));
  perturbe(m, 0.2);
  return m;
}

MaillageDonne cubePerturbe()
{
  MaillageDonne m = depuisGenere(generateur::boiteTetraedres(4, 4, 4, true));
  perturbe(m, 0.1);
  return m;
}

// The same, 10^4 away from the origin: volumes measured about the origin
// would lose the cavities' small volume differences to rounding.
template <MaillageDonne (*fixture)()>
MaillageDonne loin()
{
  MaillageDonne m = fixture();
  for (std::size_t i = static_cast<std::size_t>(m.dim); i < m.coordonnees.size(); ++i) m.coordonnees[i] += 1e4;
  return m;
}

// Freezes the nodes chosen by `gele`, node k frozen as the caller's node
// number k (state ~k).
template <class Choix>
void gele(MaillageDonne& m, Choix choix)
{
  m.etats.assign(static_cast<std::size_t>(nbNoeuds(m)) + 1, 0);
  for (int n = 1; n <= nbNoeuds(m); ++n)
    if (choix(n)) m.etats[n] = ~n;
}

// A result of the mesher, released as its callers release it.
struct Resultat
{
  MaillageRemailleur* m = nullptr;
  double* qualites = nullptr;
  Resultat() = default;
  Resultat(const Resultat&) = delete;
  Resultat& operator=(const Resultat&) = delete;
  ~Resultat()
  {
    if (m) remailleurLibere(m);
    std::free(m);
    std::free(qualites);
  }
  int nbReels() const { return m->nbt - m->nbFaces; }
  const int32_t* ligne(int e) const { return m->connectivite + m->d * e; }
  const double* x(int n) const { return m->coordonnees + m->dim * n; }
};

// Signed volume in the mesher's convention: -1/2 of the cross product for a
// triangle, 1/6 of the determinant for a tetrahedron.
double volumeSigne(const Resultat& r, int e)
{
  const int32_t* s = r.ligne(e);
  const int dim = r.m->dim;
  double v[3][3] = {};
  for (int k = 1; k < r.m->d; ++k)
    for (int j = 0; j < dim; ++j) v[k - 1][j] = r.x(s[k])[j] - r.x(s[0])[j];
  if (r.m->d == 3) return -0.5 * (v[0][0] * v[1][1] - v[0][1] * v[1][0]);
  return (v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) - v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
          v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0])) /
         6.0;
}

double volumeTotal(const Resultat& r)
{
  double v = 0.0;
  for (int e = 0; e < r.nbReels(); ++e) v += std::fabs(volumeSigne(r, e));
  return v;
}

double minimum(const Resultat& r) { return *std::min_element(r.qualites, r.qualites + r.nbReels()); }

// Everything a result must be, whatever the script: real elements first
// with positive volumes, each face of a real element shared with exactly one
// other element or one boundary face, boundary faces after them with node 0
// last, every node used or frozen, qualities in (0, 1].
void verifieForme(const Resultat& r, const std::string& cas)
{
  const MaillageRemailleur& m = *r.m;
  const int d = m.d;
  std::map<std::vector<int32_t>, int> faces;
  int zerosMalPlaces = 0, retournes = 0, horsQualite = 0;
  for (int e = 0; e < m.nbt; ++e) {
    const int32_t* s = r.ligne(e);
    const bool face = e >= r.nbReels();
    for (int k = 0; k < d; ++k) {
      ASSERT_GE(s[k], 0) << cas;
      ASSERT_LE(s[k], m.nbn) << cas;
      zerosMalPlaces += (s[k] == 0) != (face && k == d - 1);
    }
    if (face) {
      std::vector<int32_t> f(s, s + d - 1);
      std::sort(f.begin(), f.end());
      ++faces[f];
      continue;
    }
    retournes += !(volumeSigne(r, e) > 0.0);
    horsQualite += !(r.qualites[e] > 0.0 && r.qualites[e] <= 1.0 + 1e-9);
    for (int k = 0; k < d; ++k) {
      std::vector<int32_t> f;
      for (int i = 0; i < d; ++i)
        if (i != k) f.push_back(s[i]);
      std::sort(f.begin(), f.end());
      ++faces[f];
    }
  }
  EXPECT_EQ(zerosMalPlaces, 0) << cas << " : noeud 0 ailleurs qu'en dernier d'une face";
  EXPECT_EQ(retournes, 0) << cas << " : elements de volume non positif";
  EXPECT_EQ(horsQualite, 0) << cas << " : qualites hors de ]0, 1]";
  int malFormees = 0;
  for (const auto& f : faces) malFormees += f.second != 2;
  EXPECT_EQ(malFormees, 0) << cas << " : faces sans exactement deux cotes";
  std::vector<bool> utilise(static_cast<std::size_t>(m.nbn) + 1, false);
  for (int i = 0; i < d * m.nbt; ++i) utilise[m.connectivite[i]] = true;
  int inutiles = 0;
  for (int n = 1; n <= m.nbn; ++n) inutiles += !(utilise[n] || m.etats[n] < 0);
  EXPECT_EQ(inutiles, 0) << cas << " : noeuds sans element ni gel";
}

// Every frozen code of the input comes back exactly once, at its
// coordinates.
void verifieGeles(const Resultat& r, const MaillageDonne& donne, const std::string& cas)
{
  std::map<int32_t, int> retour;
  for (int n = 1; n <= r.m->nbn; ++n)
    if (r.m->etats[n] < 0) ++retour[r.m->etats[n]];
  int attendus = 0;
  for (int n = 1; n <= nbNoeuds(donne); ++n) {
    if (donne.etats.empty() || donne.etats[n] >= 0) continue;
    ++attendus;
    EXPECT_EQ(retour[donne.etats[n]], 1) << cas << " : code " << donne.etats[n];
  }
  EXPECT_EQ(static_cast<int>(retour.size()), attendus) << cas;
  for (int n = 1; n <= r.m->nbn; ++n) {
    const int32_t code = r.m->etats[n];
    if (code >= 0) continue;
    for (int j = 0; j < r.m->dim; ++j)
      EXPECT_EQ(r.x(n)[j], donne.coordonnees[donne.dim * (~code) + j]) << cas << " : noeud gele " << ~code;
  }
}

// Boundary faces as sets of frozen codes (the numbering changes, the codes
// do not); empty when a face has a node that is not frozen.
std::set<std::vector<int32_t>> facesParCodes(const Resultat& r)
{
  std::set<std::vector<int32_t>> faces;
  for (int e = r.nbReels(); e < r.m->nbt; ++e) {
    std::vector<int32_t> f;
    for (int k = 0; k < r.m->d - 1; ++k) f.push_back(r.m->etats[r.ligne(e)[k]]);
    std::sort(f.begin(), f.end());
    faces.insert(f);
  }
  return faces;
}

void lanceNormal(MaillageDonne& donne, const char* script, Resultat& r)
{
  const MaillageRemailleur source = donne.record();
  r.m = remailleurNormal(&source, script, 0, 1, &r.qualites);
}

struct Silence
{
  explicit Silence(int niveau = 0) { remailleurFixeNiveauAffichage(niveau); }
  ~Silence() { remailleurFixeNiveauAffichage(1); }
};

}  // namespace

TEST(RemailleurRun, ReponseZeroRendLEntreeCompactee)
{
  Silence silence;
  // A free node without elements (node 5) goes; the mesh stays as it was.
  MaillageDonne donne = carreDeuxTriangles();
  donne.coordonnees.insert(donne.coordonnees.end(), {0.5, 0.5});
  Resultat r;
  lanceNormal(donne, "0\n", r);
  verifieForme(r, "0");
  EXPECT_EQ(r.m->nbn, 4);
  EXPECT_EQ(r.nbReels(), 2);
  EXPECT_EQ(r.m->nbFaces, 4);
  // The two right isoceles triangles, quality 2 * area * 4 / sqrt(3) / (sum
  // of squared edges / 3).
  const double q = (4.0 / std::sqrt(3.0)) * 0.5 / (4.0 / 3.0);
  for (int e = 0; e < 2; ++e) EXPECT_NEAR(r.qualites[e], q, 1e-6);
  std::set<std::set<int32_t>> elements;
  for (int e = 0; e < 2; ++e) elements.insert({r.ligne(e), r.ligne(e) + 3});
  EXPECT_EQ(elements, (std::set<std::set<int32_t>>{{1, 2, 3}, {1, 3, 4}}));
}

TEST(RemailleurRun, AmeliorationEtSuppression)
{
  Silence silence;
  struct Cas
  {
    const char* nom;
    MaillageDonne (*fixture)();
    const char* script;
    bool creation;
  };
  const Cas cas[] = {
      {"carre amelioration", carrePerturbe, "3\n0 1\nf\n", true},
      {"carre suppression", carrePerturbe, "4\n2\n3\n0 1\nf\n", false},
      {"cube amelioration", cubePerturbe, "3\n0 1\nf\n", true},
      {"cube suppression", cubePerturbe, "4\n2\n3\n0 1\nf\n", false},
      {"carre loin", loin<carrePerturbe>, "3\n0 1\nf\n", true},
      {"cube loin", loin<cubePerturbe>, "3\n0 1\nf\n", true},
  };
  for (const Cas& c : cas) {
    MaillageDonne donne = c.fixture();
    // The nodes of the low side x = 0 are frozen (a part of the boundary).
    const double x0 = donne.coordonnees[donne.dim];
    gele(donne, [&](int n) { return donne.coordonnees[donne.dim * n] == x0; });
    Resultat avant, apres;
    lanceNormal(donne, "0\n", avant);
    lanceNormal(donne, c.script, apres);
    verifieForme(apres, c.nom);
    verifieGeles(apres, donne, c.nom);
    EXPECT_GE(minimum(apres), minimum(avant)) << c.nom;
    EXPECT_NEAR(volumeTotal(apres), volumeTotal(avant), 1e-12 * volumeTotal(avant)) << c.nom;
    if (!c.creation) {
      EXPECT_LE(apres.m->nbn, avant.m->nbn) << c.nom;
    }
    // The perturbation leaves something to improve with new nodes.
    if (c.creation) {
      EXPECT_GT(minimum(apres), minimum(avant) * 1.05) << c.nom;
    }
    std::printf("%s : qualite minimale %g -> %g, %d -> %d noeuds\n", c.nom, minimum(avant), minimum(apres),
                avant.m->nbn, apres.m->nbn);
  }
}

TEST(RemailleurRun, BordGeleInchange)
{
  Silence silence;
  const struct
  {
    const char* nom;
    MaillageDonne (*fixture)();
  } cas[] = {{"carre", carrePerturbe}, {"cube", cubePerturbe}};
  for (const auto& c : cas) {
    MaillageDonne donne = c.fixture();
    const std::vector<bool> bord = noeudsDeBord(donne);
    gele(donne, [&](int n) { return bord[n]; });
    Resultat avant, apres;
    lanceNormal(donne, "0\n", avant);
    lanceNormal(donne, "3\n0 1\nf\n", apres);
    verifieForme(apres, c.nom);
    verifieGeles(apres, donne, c.nom);
    EXPECT_EQ(facesParCodes(apres), facesParCodes(avant)) << c.nom;
    EXPECT_EQ(apres.m->nbFaces, avant.m->nbFaces) << c.nom;
  }
}

TEST(RemailleurRun, TaillesUniformes)
{
  Silence silence;
  // Unit edges on [0, 10]^2, asked to halve.
  MaillageDonne donne = depuisGenere(generateur::rectangleTriangles(10, 10, true));
  const double h = 0.5;
  const std::vector<double> tailles(static_cast<std::size_t>(nbNoeuds(donne)) + 1, h);
  const MaillageRemailleur source = donne.record();
  Resultat r;
  r.m = remailleurTailleMaille(&source, "5\n5\n3\n0 1\nf\n", 0, 1, tailles.data(), &r.qualites);
  verifieForme(r, "tailles");
  EXPECT_NEAR(volumeTotal(r), 100.0, 1e-10);
  double somme = 0.0;
  int aretes = 0;
  for (int e = 0; e < r.nbReels(); ++e)
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j) {
        somme += std::hypot(r.x(r.ligne(e)[i])[0] - r.x(r.ligne(e)[j])[0],
                            r.x(r.ligne(e)[i])[1] - r.x(r.ligne(e)[j])[1]);
        ++aretes;
      }
  const double moyenne = somme / aretes;
  std::printf("longueur moyenne %g pour h = %g (%d elements)\n", moyenne, h, r.nbReels());
  // Nodes never move: a unit grid reaches h through halved edges, and the
  // halved cells keep diagonals of 0.71 h, so the mean lies a little above h
  // (0.57 here); a band of a quarter either way.
  EXPECT_GT(moyenne, 0.75 * h);
  EXPECT_LT(moyenne, 1.25 * h);
}

TEST(RemailleurRun, MetriqueAnisotrope)
{
  Silence silence;
  // The metric diag(1, 4) everywhere. Kind 1 measures an edge R as |M R|:
  // unit edges are 1 long in x and 1/4 in y. Kind 4 measures it as
  // sqrt(R.M R): 1 in x and 1/2 in y.
  struct Cas
  {
    int type;
    double rapport;
  };
  for (const Cas c : {Cas{1, 4.0}, Cas{4, 2.0}}) {
    MaillageDonne donne = depuisGenere(generateur::rectangleTriangles(8, 8, true));
    std::vector<double> metriques;
    for (int n = 0; n <= nbNoeuds(donne); ++n) metriques.insert(metriques.end(), {1.0, 0.0, 0.0, 4.0});
    const MaillageRemailleur source = donne.record();
    remailleurFixeMetrique(c.type);
    Resultat r;
    r.m = remailleurMetrique(&source, "5\n5\n3\n0 1\nf\n", 0, 1, metriques.data(), &r.qualites);
    remailleurFixeMetrique(0);
    const std::string nom = "metrique " + std::to_string(c.type);
    verifieForme(r, nom);
    EXPECT_NEAR(volumeTotal(r), 64.0, 1e-10) << nom;
    double dx = 0.0, dy = 0.0;
    for (int e = 0; e < r.nbReels(); ++e)
      for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
          dx += std::fabs(r.x(r.ligne(e)[i])[0] - r.x(r.ligne(e)[j])[0]);
          dy += std::fabs(r.x(r.ligne(e)[i])[1] - r.x(r.ligne(e)[j])[1]);
        }
    const double rapport = dx / dy;
    std::printf("%s : |dx| / |dy| = %g (%d elements)\n", nom.c_str(), rapport, r.nbReels());
    // Edges come from splits and swaps of a square grid, so their directions
    // mix axis-aligned edges with diagonals, which pull the ratio towards 1
    // (3.3 and 1.8 here): a band of a quarter either way.
    EXPECT_GT(rapport, 0.75 * c.rapport) << nom;
    EXPECT_LT(rapport, 1.25 * c.rapport) << nom;
  }
}

TEST(RemailleurRun, PremierePasseSansChangementArrete)
{
  // A structured square whose boundary is frozen and whose interior nodes
  // cannot be removed without losing quality: the first node pass changes
  // nothing and ends the answer "1 5".
  MaillageDonne donne = depuisGenere(generateur::rectangleTriangles(4, 4, true));
  const std::vector<bool> bord = noeudsDeBord(donne);
  gele(donne, [&](int n) { return bord[n]; });
  const MaillageRemailleur source = donne.record();
  remailleurFixeNiveauAffichage(2);
  CaptureSortie capture;
  ExecutionRemailleur run(capture.flux());
  double* qualites = nullptr;
  MaillageRemailleur* r = run.remaille(source, "4\n2\n1 5\n0\n", 1, &qualites);
  remailleurFixeNiveauAffichage(1);
  const std::string texte = capture.texte();
  EXPECT_NE(texte.find(" 0 changements(1)\n"), std::string::npos) << texte;
  EXPECT_EQ(texte.find("changements(2)"), std::string::npos);
  EXPECT_NE(texte.find("\n -- fin procedure -- \n"), std::string::npos);
  EXPECT_EQ(r->nbn, 25);
  EXPECT_EQ(r->nbt - r->nbFaces, 32);
  remailleurLibere(r);
  std::free(r);
  std::free(qualites);
}

TEST(RemailleurRun, GelesSansElementEtCodesUniques)
{
  Silence silence;
  // Frozen nodes inside and on the boundary, and a frozen node no element
  // uses: each code comes back once, where it was.
  MaillageDonne donne = carrePerturbe();
  donne.coordonnees.insert(donne.coordonnees.end(), {20.0, 20.0});
  gele(donne, [&](int n) { return n % 7 == 0 || n == nbNoeuds(donne); });
  Resultat r;
  lanceNormal(donne, "3\n0 1\nf\n", r);
  verifieForme(r, "geles");
  verifieGeles(r, donne, "geles");
}

TEST(RemailleurRun, EntreesSansDonneesRefusees)
{
  // No record, a metric or size entry without its values, a node number
  // past nbn: every one stops the job with "Erreur :" and status 1.
  MaillageDonne carre = carreDeuxTriangles();
  const MaillageRemailleur source = carre.record();
  MaillageDonne faux = carreDeuxTriangles();
  faux.connectivite[4] = 9;
  const MaillageRemailleur horsBornes = faux.record();
  double* q = nullptr;
  // The message goes to the standard output: the death test reads stderr.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        remailleurNormal(nullptr, "0\n", 0, 1, &q);
      },
      ::testing::ExitedWithCode(1), "Erreur : remailleur : aucun maillage");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        remailleurMetrique(&source, "0\n", 0, 1, nullptr, &q);
      },
      ::testing::ExitedWithCode(1), "Erreur : remailleur : pas de metrique");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        remailleurTailleMaille(&source, "0\n", 0, 1, nullptr, &q);
      },
      ::testing::ExitedWithCode(1), "Erreur : remailleur : pas de taille");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        remailleurNormal(&horsBornes, "0\n", 0, 1, &q);
      },
      ::testing::ExitedWithCode(1), "Erreur : remailleur : element 1 : noeud 9");
}
