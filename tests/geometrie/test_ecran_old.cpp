// The background-mesh screen: its mask, the sampled characteristic function
// of an object mesh (exact where the object is far, within a pixel band of
// the exact area across its boundary), the placement checks and the order of
// their messages, clipping, periodic drawing, the advised resolution, the
// interface measure, the grid-point count with its progress lines, its INFO
// file and the plane tolerance it restores, and the exports.
#include "champs/sequentiel/ChampsSequentiels.h"
#include "commun/DossierTemporaire.h"
#include "geometrie/ecrans/Ecran.h"
#include "geometrie/ecrans/Forme.h"
#include "geometrie/ecrans/ModifMaillage.h"
#include "geometrie/ecrans/ecranOld.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"
#include "maillage/Plan.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A sequential mesh of the first `nbVolumes` rows of a generated mesh (all
// of them by default), its coordinates scaled axis by axis and shifted.
std::unique_ptr<Maillage> maillageDe(MaillageGenere g, const std::vector<double>& echelle,
                                     const std::vector<double>& origine = {}, int nbVolumes = -1)
{
  for (int n = 0; n < g.nbNoeuds; ++n)
    for (int l = 0; l < g.dimension; ++l) {
      double& x = g.coordonnees[static_cast<std::size_t>(n * g.dimension + l)];
      x = x * echelle[l] + (origine.empty() ? 0.0 : origine[l]);
    }
  if (nbVolumes < 0) nbVolumes = g.nbLignes() - g.nbFaces;
  std::vector<int> lignes(static_cast<std::size_t>(g.nbSommets), 0);  // row 0 is skipped
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.begin() + nbVolumes * g.nbSommets);
  return std::make_unique<Maillage>(g.nbNoeuds, g.dimension, nbVolumes, g.nbSommets, 0, lignes.data(),
                                    g.coordonnees.data());
}

// One simplex of the given vertices (d coordinates each).
MaillageGenere simplexe(int d, const std::vector<double>& sommets)
{
  MaillageGenere g;
  g.dimension = d;
  g.nbSommets = static_cast<int>(sommets.size()) / d;
  g.nbNoeuds = g.nbSommets;
  g.coordonnees = sommets;
  for (int v = 1; v <= g.nbSommets; ++v) g.lignes.push_back(v);
  return g;
}

// The unit square in n x n squares of two triangles, the unit cube in n^3
// cubes of six tetrahedra.
std::unique_ptr<Maillage> carre(int n) { return maillageDe(generateur::rectangleTriangles(n, n, false), {1.0 / n, 1.0 / n}); }
std::unique_ptr<Maillage> cube(int n)
{
  return maillageDe(generateur::boiteTetraedres(n, n, n, false), {1.0 / n, 1.0 / n, 1.0 / n});
}

// The half-space x <= s of the unit square or cube, as a mesh.
std::unique_ptr<Maillage> demiEspace(int d, double s)
{
  if (d == 2) return maillageDe(generateur::rectangleTriangles(3, 8, false), {s / 3, 1.0 / 8});
  return maillageDe(generateur::boiteTetraedres(2, 4, 4, false), {s / 2, 0.25, 0.25});
}

// An ecranOld on the mesh at resolution n, its console lines swallowed.
std::unique_ptr<ecranOld> ecranSur(const Maillage& fond, unsigned n, int mode)
{
  testing::internal::CaptureStdout();
  auto e = std::make_unique<ecranOld>(n, fond, mode);
  testing::internal::GetCapturedStdout();
  return e;
}

std::size_t compte(const std::vector<std::uint8_t>& octets)
{
  return static_cast<std::size_t>(std::count(octets.begin(), octets.end(), std::uint8_t(1)));
}

// Sum of f_e |e| over the volume elements.
double integrale(const Maillage& m, const Champ& f)
{
  std::unique_ptr<Simplex> s(m.creeSimplex());
  double somme = 0.0;
  for (int e = 0; e < m.donneNbElementsVolumiques(); ++e)
    somme += f.getValeur(e) * std::fabs(m.donneSimplex(e, s.get())->calculMesure(nullptr));
  return somme;
}

// Smallest and largest first coordinate of element e's vertices.
std::pair<double, double> etendueX(const Maillage& m, int e)
{
  std::unique_ptr<Simplex> s(m.donneSimplex(e, nullptr));
  double lo = 1e300, hi = -1e300;
  for (int v = 0; v < s->getNbNoeuds(); ++v) {
    lo = std::min(lo, s->donneNoeud(v)[0]);
    hi = std::max(hi, s->donneNoeud(v)[0]);
  }
  return {lo, hi};
}

std::string contenu(const std::string& fichier)
{
  std::ifstream f(fichier, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(EcranOld, MaskOfTheBackgroundByMode)
{
  // A triangle fills half of its box: mode 0 draws it into the mask, mode 1
  // takes the whole box; the pixels start clear either way.
  const std::unique_ptr<Maillage> triangle = maillageDe(simplexe(2, {0, 0, 1, 0, 0, 1}), {1, 1});
  const std::unique_ptr<ecranOld> dessine = ecranSur(*triangle, 10, 0), plein = ecranSur(*triangle, 10, 1);
  const std::size_t points = 11 * 11;
  EXPECT_EQ(dessine->donneMasqueFond().size(), points);
  EXPECT_EQ(compte(dessine->donneMasqueFond()), std::size_t(66));  // i + j <= 10
  EXPECT_EQ(compte(plein->donneMasqueFond()), points);
  EXPECT_EQ(compte(dessine->donnePixels()) + compte(plein->donnePixels()), 0u);
  EXPECT_EQ(dessine->donneNbElements(), 1);

  // Built on the mesh alone, no pixels until a resolution is given.
  const ecranOld nu(*triangle);
  EXPECT_TRUE(nu.donnePixels().empty());
  EXPECT_TRUE(nu.donneMasqueFond().empty());
  EXPECT_EQ(nu.getTolerance(), 0.0);
}

TEST(EcranOld, BoxOfADistributedMeshIsPrinted)
{
  struct Cas {
    MaillageGenere g;
    std::string lignes;
  };
  const Cas cas[] = {
      {generateur::boiteTetraedres(2, 1, 1, false), "Min : (0, 0,0)\nMax : (2, 1,1)\n"},
      {generateur::rectangleTriangles(3, 1, false), "Min : (0, 0)\nMax : (3, 1)\n"},
  };
  for (const Cas& c : cas) {
    const int nbVolumes = c.g.nbLignes();
    const KvPartitionnement::MaillageT m(1, 0, c.g.nbNoeuds, c.g.dimension, nbVolumes, c.g.nbSommets,
                                         c.g.coordonnees.data(), c.g.lignes.data());
    const std::unique_ptr<Maillage> fond = carre(1);
    ecranOld e(*fond);
    testing::internal::CaptureStdout();
    e.definitBoiteMaillage(m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.lignes);
    EXPECT_EQ(e.donneNbElements(), nbVolumes);
    EXPECT_EQ(e.getDimension(), unsigned(c.g.dimension));
    // A distributed mesh is not drawn: mode 1 a full mask, 0 an empty one.
    ecranOld plein(*fond);
    plein.definitBoiteMaillage(m);
    testing::internal::CaptureStdout();
    e.setResolution(4, m, 0);
    plein.setResolution(4, m, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(compte(e.donneMasqueFond()), 0u);
    EXPECT_EQ(compte(plein.donneMasqueFond()), e.nombrePixels());
    EXPECT_EQ(compte(plein.donnePixels()), 0u);
  }
}

TEST(EcranOld, SetFncarAllNoneAndAHalfSpace)
{
  struct Cas {
    int d;
    unsigned resolution;
  };
  for (const Cas& c : {Cas{2, 32}, Cas{3, 24}}) {
    const std::unique_ptr<Maillage> fond = c.d == 2 ? carre(8) : cube(4);
    const std::string quoi = "dimension " + std::to_string(c.d);
    const int n = fond->donneNbElementsVolumiques();
    P0_Scalaire fncar(fond.get(), "fncar", false);

    // The calling sequence of a mesh zone: resolution, tolerance, object,
    // characteristic function. The background drawn as the object covers
    // every sample of every element: 1 everywhere.
    std::unique_ptr<ecranOld> e = ecranSur(*fond, c.resolution, 0);
    e->setTolerance(1e-6);
    ASSERT_EQ(e->imprimer(*fond, false), 1);
    EXPECT_EQ(e->setFncar(fncar), 1);
    for (int k = 0; k < n; ++k) ASSERT_EQ(fncar.getValeur(k), 1.0) << quoi << " element " << k;
    e->efface();
    e->setFncar(fncar);
    for (int k = 0; k < n; ++k) ASSERT_EQ(fncar.getValeur(k), 0.0) << quoi << " element " << k;

    // x <= s: 1 two pixels inside, 0 two pixels outside, and the covered
    // measure within the band of two pixels where elements are partly
    // covered (the samples of an element are not spread evenly: its edges
    // weigh more).
    const double s = 0.37, pas = e->getPas()[0];
    e = ecranSur(*fond, c.resolution, 0);
    ASSERT_EQ(e->imprimer(*demiEspace(c.d, s), false), 1);
    e->setFncar(fncar);
    for (int k = 0; k < n; ++k) {
      const auto [lo, hi] = etendueX(*fond, k);
      if (hi <= s - 2 * pas) {
        EXPECT_EQ(fncar.getValeur(k), 1.0) << quoi << " element " << k;
      }
      if (lo >= s + 2 * pas) {
        EXPECT_EQ(fncar.getValeur(k), 0.0) << quoi << " element " << k;
      }
    }
    EXPECT_NEAR(integrale(*fond, fncar), s, 2 * pas) << quoi;
  }
}

TEST(EcranOld, SetFncarTakesAFieldWithinAPixelOfTheBox)
{
  // The unit square at 8 steps, every pixel set; the field's mesh reaches a
  // tenth of a step beyond it on the first axis, where its samples are off
  // the grid and count nowhere.
  const std::unique_ptr<Maillage> fond = carre(2);
  const std::unique_ptr<ecranOld> e = ecranSur(*fond, 8, 0);
  const double centre[2] = {0.5, 0.5};
  ASSERT_EQ(e->imprimer(Sphere(2, centre, 2.0), true), 1);
  ASSERT_EQ(compte(e->donnePixels()), e->donnePixels().size());
  const std::unique_ptr<Maillage> large = maillageDe(generateur::rectangleTriangles(2, 2, false), {1.0125 / 2, 0.5});
  P0_Scalaire fncar(large.get(), "fncar", false);
  EXPECT_EQ(e->setFncar(fncar), 1);
  for (int k = 0; k < fond->donneNbElementsVolumiques(); ++k) EXPECT_EQ(fncar.getValeur(k), 1.0) << "element " << k;
}

TEST(EcranOld, PlacementMessagesInTheirOrder)
{
  // The background fills the lower-left half of its box [0, 1]^2.
  const std::unique_ptr<Maillage> fond = maillageDe(simplexe(2, {0, 0, 1, 0, 0, 1}), {1, 1});
  const std::unique_ptr<Maillage> dedans = maillageDe(simplexe(2, {0.1, 0.1, 0.3, 0.1, 0.1, 0.3}), {1, 1});
  const std::unique_ptr<Maillage> horsFond = maillageDe(simplexe(2, {0.7, 0.7, 0.9, 0.7, 0.7, 0.9}), {1, 1});
  // From inside the background across x = 0: its samples leave the grid
  // before they leave the mask.
  const std::unique_ptr<Maillage> horsEcran = maillageDe(simplexe(2, {0.3, 0.1, -0.3, 0.1, 0.3, 0.3}), {1, 1});
  struct Cas {
    std::string quoi;
    const Maillage* objet;
    int mode;
    const Maillage* dejaDessine;  // drawn (clipped) before the check
    int place;
    std::string message;
  };
  const Cas cas[] = {
      {"inside", dedans.get(), 0, nullptr, 1, ""},
      {"outside the background", horsFond.get(), 0, nullptr, 0, " MaillageObjet n'est pas dans le maillage de fond \n"},
      {"outside the background, mode 1", horsFond.get(), 1, nullptr, 1, ""},
      {"overlap", dedans.get(), 0, dedans.get(), 0, " il y a surperposition \n"},
      {"overlap, mode 1", horsFond.get(), 1, horsFond.get(), 0, " il y a surperposition \n"},
      // Each sample is tested for the grid, then the mask, then the pixels.
      {"outside the background before overlap", horsFond.get(), 0, horsFond.get(), 0,
       " MaillageObjet n'est pas dans le maillage de fond \n"},
      {"outside the screen", horsEcran.get(), 0, nullptr, 0, " MaillageObjet en dehors de l'ecranOld \n"},
      {"outside the screen, mode 1", horsEcran.get(), 1, nullptr, 0, " MaillageObjet en dehors de l'ecranOld \n"},
  };
  for (const Cas& c : cas) {
    const std::unique_ptr<ecranOld> e = ecranSur(*fond, 20, c.mode);
    if (c.dejaDessine) e->imprimer(*c.dejaDessine, true);
    const std::vector<std::uint8_t> avant = e->donnePixels();
    testing::internal::CaptureStdout();
    EXPECT_EQ(e->verifiePlacement(*c.objet), c.place) << c.quoi;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.quoi;
    EXPECT_EQ(e->donnePixels(), avant) << c.quoi << ": a check draws nothing";
  }
}

TEST(EcranOld, ClippingSkipsAnElementWithAVertexJustOutside)
{
  const std::unique_ptr<Maillage> fond = carre(2);
  // Two triangles; the second has a vertex just beyond x = 1.
  MaillageGenere g;
  g.dimension = 2;
  g.nbSommets = 3;
  g.nbNoeuds = 6;
  g.coordonnees = {0.1, 0.1, 0.4, 0.1, 0.1, 0.4, 0.6, 0.6, 1.0 + 1e-9, 0.6, 0.6, 0.9};
  g.lignes = {1, 2, 3, 4, 5, 6};
  const std::unique_ptr<Maillage> objet = maillageDe(g, {1, 1});
  const std::unique_ptr<Maillage> premier = maillageDe(g, {1, 1}, {}, 1);

  const std::unique_ptr<ecranOld> e = ecranSur(*fond, 20, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(e->imprimer(*objet, false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ecranOld :: imprimer ( const ModifMaillage* leMaillageObjet ), ERROR : l'objet sort de l'ecranOld !!!!!\n");
  EXPECT_EQ(compte(e->donnePixels()), 0u);

  EXPECT_EQ(e->imprimer(*objet, true), 1);
  const std::unique_ptr<ecranOld> seul = ecranSur(*fond, 20, 0);
  seul->imprimer(*premier, true);
  EXPECT_GT(compte(seul->donnePixels()), 0u);
  EXPECT_EQ(e->donnePixels(), seul->donnePixels());

  // The element alone: refused, nothing marked.
  std::unique_ptr<Simplex> s(objet->donneSimplex(1, nullptr));
  std::vector<std::uint8_t> cible(e->nombrePixels(), 0);
  EXPECT_EQ(e->imprimeSimplex(*s, cible), 0);
  EXPECT_EQ(compte(cible), 0u);
}

TEST(EcranOld, SolidsMayReachOneIndexBeyondTheGrid)
{
  // [0, 1]^2 at 10 steps; a disc centred on the right side. Radius 0.15: its
  // upper index is 11 = resolution + 1, drawn unclipped (an Ecran refuses
  // it); radius 0.25: index 12, refused unclipped, drawn clipped.
  const std::unique_ptr<Maillage> fond = carre(1);
  const double centre[2] = {1.0, 0.5};
  struct Cas {
    double rayon;
    bool clip;
    int resultat;
  };
  for (const Cas& c : {Cas{0.15, false, 1}, Cas{0.25, false, 0}, Cas{0.25, true, 1}}) {
    const std::unique_ptr<ecranOld> e = ecranSur(*fond, 10, 0);
    EXPECT_EQ(e->imprimer(Sphere(2, centre, c.rayon), c.clip), c.resultat) << c.rayon << " clip " << c.clip;
    EXPECT_EQ(e->getPixel(10, 5, 0), unsigned(c.resultat)) << c.rayon << " clip " << c.clip;
    if (c.resultat == 0) {
      EXPECT_EQ(compte(e->donnePixels()), 0u) << c.rayon;
    }
  }
}

TEST(EcranOld, PeriodicDrawingWrapsSamplesOnce)
{
  // [0, 1] at 8 steps: the samples of [1, 1.0625] are 1 and 1 + a half step;
  // the second wraps to a half step, which rounds down to pixel 0.
  const std::unique_ptr<Maillage> segment = maillageDe(simplexe(1, {0, 1}), {1});
  const std::unique_ptr<Maillage> objet = maillageDe(simplexe(1, {1.0, 1.0625}), {1});
  struct Cas {
    unsigned a;
    std::vector<unsigned> allumes;
  };
  for (const Cas& c : {Cas{1, {0, 8}}, Cas{0, {8}}}) {
    const std::unique_ptr<ecranOld> e = ecranSur(*segment, 8, 0);
    EXPECT_EQ(e->imprimePeriodique(*objet, c.a), 1);
    std::vector<unsigned> allumes;
    for (unsigned i = 0; i <= 8; ++i)
      if (e->getPixel(i, 0, 0)) allumes.push_back(i);
    EXPECT_EQ(allumes, c.allumes) << "axis " << c.a;
  }

  // In 2-D the copy comes back on the other side along x, not along y (the
  // axis given).
  const std::unique_ptr<Maillage> fond = carre(1);
  const std::unique_ptr<Maillage> deborde = maillageDe(simplexe(2, {0.85, 0.4, 1.2, 0.4, 0.85, 0.6}), {1, 1});
  const std::unique_ptr<ecranOld> e = ecranSur(*fond, 20, 0);
  e->imprimePeriodique(*deborde, 1);
  EXPECT_TRUE(e->getPixel(2, 8, 0));   // 1.1 wrapped to 0.1
  EXPECT_TRUE(e->getPixel(18, 8, 0));  // unwrapped part
  EXPECT_FALSE(e->getPixel(10, 8, 0));
}

TEST(EcranOld, AdvisedResolution)
{
  struct Cas {
    int n;                       // background: the unit square in n x n
    std::vector<double> objet;   // the object's sides (a box of two triangles)
    unsigned k;
    unsigned resolution;
    std::string lignes;
  };
  const Cas cas[] = {
      // Ratio exactly 4: the warning; 200 / 1 + 1.
      {4, {1, 1}, 200, 201,
       "h_min = 0.25 ; h_max = 0.25\nLongueur_objet = 1 ; Epaisseur_objet =1\nratio Epaisseur_objet/h_max = 4\n"
       "!!!!!!!!!  le  Maillage de fond n'est pas assez fin : Changer de Maillage ou Deplacement de Maillage !!!!!!  \n"
       "resolution optimale calculee = 201\n"},
      // Ratio 4 again; 1 / 0.5 + 1 = 3 raised to 100.
      {8, {1, 0.5}, 1, 100,
       "h_min = 0.125 ; h_max = 0.125\nLongueur_objet = 1 ; Epaisseur_objet =0.5\nratio Epaisseur_objet/h_max = 4\n"
       "!!!!!!!!!  le  Maillage de fond n'est pas assez fin : Changer de Maillage ou Deplacement de Maillage !!!!!!  \n"
       "resolution optimale calculee = 100\n"},
      {8, {1, 0.75}, 10, 100,
       "h_min = 0.125 ; h_max = 0.125\nLongueur_objet = 1 ; Epaisseur_objet =0.75\nratio Epaisseur_objet/h_max = 6\n"
       "resolution optimale calculee = 100\n"},
      // Too long for the background's second side: its last side does not
      // count, so its thickness is its first side.
      {8, {0.5, 2}, 100, 201,
       "h_min = 0.125 ; h_max = 0.125\nLongueur_objet = 0.5 ; Epaisseur_objet =0.5\nratio Epaisseur_objet/h_max = 4\n"
       "!!!!!!!!!  le  Maillage de fond n'est pas assez fin : Changer de Maillage ou Deplacement de Maillage !!!!!!  \n"
       "resolution optimale calculee = 201\n"},
  };
  for (const Cas& c : cas) {
    const std::unique_ptr<Maillage> fond = carre(c.n);
    const std::unique_ptr<Maillage> objet = maillageDe(generateur::rectangleTriangles(1, 1, false), c.objet);
    const std::unique_ptr<ecranOld> e = ecranSur(*fond, 10, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(e->resolutionOptimale(*fond, *objet, c.k), c.resolution) << c.lignes;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.lignes);
  }
}

TEST(EcranOld, InterfaceMeasure)
{
  const std::unique_ptr<Maillage> fond = carre(4);
  const std::unique_ptr<ecranOld> e = ecranSur(*fond, 10, 0);
  P0_Scalaire f(fond.get(), "f", false);
  const int n = fond->donneNbElementsVolumiques();
  for (int k = 0; k < n; ++k) *f.getAdresseValeur(k) = k % 3 == 0 ? 1.0 : 0.0;
  EXPECT_EQ(e->mesureInterface(f), 0.0);
  // f = 1/2 on a measure of 1: sqrt(1/4).
  for (int k = 0; k < n; ++k) *f.getAdresseValeur(k) = 0.5;
  EXPECT_NEAR(e->mesureInterface(f), 0.5, 1e-14);
  // One element of 1/32 at 1/2.
  for (int k = 0; k < n; ++k) *f.getAdresseValeur(k) = k == 5 ? 0.5 : 1.0;
  EXPECT_NEAR(e->mesureInterface(f), std::sqrt(0.25 / 32), 1e-14);
}

TEST(EcranOld, GridPointCountProgressLines)
{
  struct Cas {
    int N;
    std::string lignes;
  };
  const std::string l = "Projection sur le maillage de fond a : ";
  const Cas cas[] = {
      {1, l + "0%\n"},
      {2, l + "0%\n" + l + "50%\n"},
      {5, l + "0%\n" + l + "25%\n" + l + "50%\n" + l + "75%\n" + l + "100%\n"},
  };
  for (const Cas& c : cas) {
    // The first N tetrahedra of one cube, fine enough that no element is
    // badly defined.
    const std::unique_ptr<Maillage> fond = maillageDe(generateur::boiteTetraedres(1, 1, 1, false), {1, 1, 1}, {}, c.N);
    const std::unique_ptr<ecranOld> e = ecranSur(*fond, 16, 0);
    P0_Scalaire fncar(fond.get(), "fncar", false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    e->Compute_Fncar(fncar);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.N;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.lignes) << c.N;
  }
}

TEST(EcranOld, GridPointCountAgreesWithSamples)
{
  struct Cas {
    int d;
    unsigned resolution;
  };
  for (const Cas& c : {Cas{2, 64}, Cas{3, 40}}) {
    const std::unique_ptr<Maillage> fond = c.d == 2 ? carre(4) : cube(2);
    const std::string quoi = "dimension " + std::to_string(c.d);
    const int n = fond->donneNbElementsVolumiques();
    const std::unique_ptr<ecranOld> e = ecranSur(*fond, c.resolution, 0);
    const double s = 0.37, pas = e->getPas()[0];
    ASSERT_EQ(e->imprimer(*demiEspace(c.d, s), false), 1);
    P0_Scalaire compte(fond.get(), "compte", false), echantillons(fond.get(), "echantillons", false);
    testing::internal::CaptureStdout();
    e->Compute_Fncar(compte);
    testing::internal::GetCapturedStdout();
    e->setFncar(echantillons);
    for (int k = 0; k < n; ++k) {
      const auto [lo, hi] = etendueX(*fond, k);
      if (hi <= s - 2 * pas || lo >= s + 2 * pas) {
        EXPECT_EQ(compte.getValeur(k), echantillons.getValeur(k)) << quoi << " element " << k;
      }
    }
    EXPECT_NEAR(integrale(*fond, compte), s, pas) << quoi;
    EXPECT_NEAR(integrale(*fond, compte), integrale(*fond, echantillons), pas) << quoi;
  }
}

TEST(EcranOld, GridPointCountOfOneElement)
{
  // The unit cube at 4 steps, every pixel set: the tetrahedron of the
  // origin and the three unit points holds the 35 grid points with
  // i + j + k <= 4, faces included, whatever its orientation.
  const std::unique_ptr<Maillage> fond = cube(1);
  const std::unique_ptr<ecranOld> e = ecranSur(*fond, 4, 1);
  const double centre[3] = {0.5, 0.5, 0.5};
  e->imprimer(Sphere(3, centre, 2.0), true);
  // Points on the slanted face are on its plane up to rounding.
  e->setTolerance(1e-9);
  ASSERT_EQ(compte(e->donnePixels()), e->nombrePixels());
  struct Cas {
    std::vector<double> sommets;
    std::uint64_t dedans;
  };
  const Cas cas[] = {
      {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 35},
      {{0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}, 35},  // inverted
      {{0, 0, 0, 0.1, 0, 0, 0, 0.1, 0, 0, 0, 0.1}, 1},
  };
  for (const Cas& c : cas) {
    std::unique_ptr<Simplex> s(Simplex::creeSimplex(3, 4));
    std::copy(c.sommets.begin(), c.sommets.end(), s->donneNoeud(0));
    std::uint64_t dedans = 7, allumes = 7;
    EXPECT_EQ(e->Compute_Fncar_S(*s, dedans, allumes), 1.0);
    EXPECT_EQ(dedans, c.dedans);
    EXPECT_EQ(allumes, c.dedans);
  }
}

TEST(EcranOld, GridPointCountRestoresThePlaneTolerance)
{
  const std::unique_ptr<Maillage> fond = cube(1);
  const std::unique_ptr<ecranOld> e = ecranSur(*fond, 4, 1);
  const double avant = Plan::tolerance;
  Plan::tolerance = 0.125;
  std::unique_ptr<Simplex> s(Simplex::creeSimplex(3, 4));
  struct Cas {
    std::vector<double> sommets;
    double tolerance;
    std::uint64_t dedans;
    std::string erreur;
  };
  const std::string morceau = "ERROR : l'element courant du maillage objet n'est pas inclu dans la geometrie du "
                              "maillage de fond\n";
  const Cas cas[] = {
      {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-9, 35, ""},
      // Every point on some face within a cosine of 1: the whole box of 125
      // points counts, under the screen's tolerance.
      {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0, 125, ""},
      {{-0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0, 0, "ecranOld :: Compute_Fncar_S ( Simplex* S ) const, " + morceau},
      {{0, 0, 0, 1.5, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0, 0, "ecranOld:: Compute_Fncar_S ( Simplex* S ) const, " + morceau},
  };
  for (const Cas& c : cas) {
    e->setTolerance(c.tolerance);
    std::copy(c.sommets.begin(), c.sommets.end(), s->donneNoeud(0));
    std::uint64_t dedans = 7, allumes = 7;
    testing::internal::CaptureStderr();
    EXPECT_EQ(e->Compute_Fncar_S(*s, dedans, allumes), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erreur);
    EXPECT_EQ(dedans, c.dedans) << c.erreur;
    EXPECT_EQ(allumes, 0u);
    EXPECT_EQ(Plan::tolerance, 0.125) << c.erreur;
  }
  Plan::tolerance = avant;
}

TEST(EcranOld, TooCoarseAGridIsListedInTheInfoFile)
{
  DossierDeTravailTemporaire dossier;
  // A large tetrahedron on the corner of the unit cube and a small one
  // inside it, between the grid points of a coarse grid.
  MaillageGenere g = simplexe(3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.4, 0.4, 0.4, 0.5, 0.4, 0.4, 0.4, 0.5, 0.4, 0.4,
                                  0.4, 0.5});
  g.nbSommets = 4;
  g.lignes = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::unique_ptr<Maillage> fond = maillageDe(g, {1, 1, 1});
  P0_Scalaire fncar(fond.get(), "fncar", false);
  const double centre[3] = {0, 0, 0};

  // Fine enough: no file.
  std::unique_ptr<ecranOld> e = ecranSur(*fond, 64, 0);
  testing::internal::CaptureStdout();
  e->Compute_Fncar(fncar);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists("INFO_ecranOld.txt"));

  // Four steps: the small one holds no grid point.
  e = ecranSur(*fond, 4, 0);
  e->setTolerance(1e-9);
  e->imprimer(Sphere(3, centre, 0.6), true);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  e->Compute_Fncar(fncar);
  const std::string erreurs = testing::internal::GetCapturedStderr();
  const std::string sortie = testing::internal::GetCapturedStdout();
  std::uint64_t dedans = 0, allumes = 0;
  std::unique_ptr<Simplex> s(fond->donneSimplex(0, nullptr));
  e->Compute_Fncar_S(*s, dedans, allumes);
  EXPECT_EQ(dedans, 35u);
  EXPECT_GT(allumes, 0u);
  EXPECT_EQ(fncar.getValeur(0), static_cast<double>(allumes) / 35);
  EXPECT_EQ(fncar.getValeur(1), 0.0);
  EXPECT_EQ(contenu("INFO_ecranOld.txt"),
            "########## Nbre d'elements : 2\nElement : 1 : 0 / 0\n########## Nbre d'elements mal definies : 1 / 2\n");
  EXPECT_NE(sortie.find("Ecriture ds le fichier : ( INFO_ecranOld.txt ), pour debuggage\n"), std::string::npos);
  EXPECT_EQ(erreurs, "Attention, la resolution de l'ecranOld est trop faible !!!\nNombre d'elements mal definies : 1 / 2\n");
  // Only the file: no temporary left beside it.
  int fichiers = 0;
  for (const auto& f : std::filesystem::directory_iterator(".")) fichiers += f.is_regular_file();
  EXPECT_EQ(fichiers, 1);
}

TEST(EcranOld, ExportsOfTheBackgroundScreen)
{
  DossierTemporaire dossier;
  // [0, 1] x [0, 2] at 2 steps along y: nx = 1, ny = 2, nz = 0; the left
  // column set.
  const std::unique_ptr<Maillage> fond = maillageDe(generateur::rectangleTriangles(1, 1, false), {1, 2});
  const std::unique_ptr<ecranOld> e = ecranSur(*fond, 2, 0);
  ASSERT_EQ(e->getResolution()[0], 1u);
  ASSERT_EQ(e->getResolution()[1], 2u);
  e->imprimer(*maillageDe(simplexe(2, {0, 0, 0.4, 0, 0, 2}), {1, 1}), false);
  const std::string voxels = dossier / "fond.vox";
  EXPECT_EQ(e->ecritVoxels(voxels), 0);
  EXPECT_EQ(contenu(voxels), std::string("Voxel Data File\nOrigin: 0.0 0.0 0.0\nAspect: 0.500000 0.333333 1.000000\n"
                                         "Dimensions: 2 3 1\n") +
                                 std::string("\1\1\1\0\0\0", 6));
  // Storage order, i fastest, a line every ny + 1 pixels.
  std::ostringstream coupes;
  EXPECT_EQ(e->afficheCoupes(coupes), 1u);
  EXPECT_EQ(coupes.str(), "~~~~~~~~~~~~ plan 0 ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ \n# 0 # \n0 # 0 \n\n");
  e->ecritCoupesPPM(dossier / "fond");
  EXPECT_EQ(contenu(dossier / "fond000.ppm"), "P3\n3 2\n2\n2 2 2  2 2 2  2 2 2  \n0 0 0  0 0 0  0 0 0  \n");
}

// A generated mesh of n[l] cells along axis l brought to the unit box, its
// nodes strictly inside it moved off the grid by up to a fifth of a cell on
// every axis (from an integer hash: the same mesh everywhere).
MaillageGenere deforme(MaillageGenere g, const std::vector<int>& n)
{
  for (int k = 0; k < g.nbNoeuds; ++k)
    for (int l = 0; l < g.dimension; ++l) {
      double& x = g.coordonnees[static_cast<std::size_t>(k * g.dimension + l)];
      x /= n[l];
      if (x <= 0.0 || x >= 1.0) continue;
      const unsigned h = (static_cast<unsigned>(3 * k + l + 1) * 2654435761u) >> 16;
      x += 0.4 * (static_cast<double>(h % 1001) / 1000.0 - 0.5) / n[l];
    }
  return g;
}

// The segment [0, n] in n pieces.
MaillageGenere segments(int n)
{
  MaillageGenere g;
  g.dimension = 1;
  g.nbSommets = 2;
  g.nbNoeuds = n + 1;
  for (int k = 0; k <= n; ++k) g.coordonnees.push_back(k);
  for (int k = 1; k <= n; ++k) {
    g.lignes.push_back(k);
    g.lignes.push_back(k + 1);
  }
  return g;
}

// The straightforward walk: every half-pixel sample through the screen's
// point-to-pixel rule, one at a time.
std::pair<std::uint64_t, std::uint64_t> echantillonsDe(const ecranOld& e, const Simplex& s)
{
  const int d = static_cast<int>(e.getDimension()), m = static_cast<int>(e.getType());
  std::vector<double> sommets;
  for (int v = 0; v < m; ++v) sommets.insert(sommets.end(), s.donneNoeud(v), s.donneNoeud(v) + d);
  std::uint64_t total = 0, couverts = 0;
  parcourtEchantillons(sommets.data(), m, d, e.getPas(), 0.5, [&](const double* P) {
    std::uint64_t p = 0;
    if (!e.pixelDuPoint(P, p)) return;
    ++total;
    couverts += e.pixel(p) != 0;
  });
  return {couverts, total};
}

TEST(EcranOld, SampledFractionsOfAnIrregularBackground)
{
  struct Pince {
    int element;
    std::uint64_t couverts, total;
  };
  struct Cas {
    std::string quoi;
    MaillageGenere g;
    std::vector<double> echelle, origine;
    unsigned resolution;
    std::vector<double> centre;
    double rayon;
    std::vector<Pince> pinces;  // counts of a few elements, as the walk gives them
  };
  const Cas cas[] = {
      {"segments", deforme(segments(13), {13}), {1.7}, {-0.3}, 40, {0.5}, 0.45, {{2, 3, 9}, {4, 7, 7}, {9, 1, 6}}},
      {"triangles", deforme(generateur::rectangleTriangles(6, 5, false), {6, 5}), {1.3, 0.7}, {-0.4, 0.25}, 37,
       {0.2, 0.5}, 0.42, {{0, 14, 113}, {9, 54, 73}, {25, 1, 64}, {53, 33, 71}}},
      {"tetrahedra", deforme(generateur::boiteTetraedres(4, 3, 3, false), {4, 3, 3}), {1.1, 0.8, 0.9}, {0.3, -0.2, 0.1}, 23,
       {0.4, 0.3, 0.5}, 0.37, {{1, 189, 486}, {55, 3, 589}, {104, 121, 298}, {199, 119, 696}}},
  };
  for (const Cas& c : cas) {
    const std::unique_ptr<Maillage> fond = maillageDe(c.g, c.echelle, c.origine);
    const std::unique_ptr<ecranOld> e = ecranSur(*fond, c.resolution, 0);
    ASSERT_EQ(e->imprimer(Sphere(static_cast<int>(c.centre.size()), c.centre.data(), c.rayon), true), 1) << c.quoi;
    P0_Scalaire fncar(fond.get(), "fncar", false);
    ASSERT_EQ(e->setFncar(fncar), 1) << c.quoi;
    const int n = fond->donneNbElementsVolumiques();
    int partiels = 0;
    std::unique_ptr<Simplex> s(fond->creeSimplex());
    for (int k = 0; k < n; ++k) {
      const auto [couverts, total] = echantillonsDe(*e, *fond->donneSimplex(k, s.get()));
      ASSERT_GT(total, 0u) << c.quoi << " element " << k;
      EXPECT_EQ(fncar.getValeur(k), static_cast<double>(couverts) / static_cast<double>(total))
          << c.quoi << " element " << k;
      partiels += couverts > 0 && couverts < total;
    }
    // The disc crosses enough elements for the rounding of the samples to
    // matter.
    EXPECT_GE(partiels, n / 8) << c.quoi;
    for (const Pince& p : c.pinces) {
      EXPECT_EQ(echantillonsDe(*e, *fond->donneSimplex(p.element, s.get())),
                std::make_pair(p.couverts, p.total))
          << c.quoi << " element " << p.element;
    }
  }
}

TEST(EcranOld, FractionOfElementsAcrossTheGridEdges)
{
  // [0, 1]^d at 10 steps, the disc or ball of radius 0.6 about the origin
  // drawn. Samples off the grid count in neither share; within two steps
  // below the box the rule still gives pixel 0 to some of them.
  struct Cas {
    std::string quoi;
    int d;
    std::vector<double> sommets;
    std::uint64_t couverts, total;  // as the walk gives them
  };
  const double nan = std::nan("");
  const Cas cas[] = {
      {"inside", 2, {0.1, 0.1, 0.45, 0.12, 0.2, 0.5}, 35, 37},
      {"just below the box", 2, {-0.12, 0.3, 0.4, -0.17, 0.33, 0.61}, 51, 60},
      {"across the upper corner", 2, {0.8, 0.7, 1.3, 0.9, 0.75, 1.4}, 0, 40},
      {"on grid points and half steps", 2, {0.0, 0.0, 0.35, 0.0, 0.0, 0.25}, 25, 25},
      {"off the grid", 2, {-0.5, -0.5, -0.3, -0.5, -0.5, -0.3}, 0, 0},
      {"a vertex on vertex 0", 2, {0.2, 0.2, 0.2, 0.2, 0.5, 0.4}, 0, 0},
      {"a coordinate not a number", 2, {0.2, 0.2, nan, 0.2, 0.5, 0.4}, 0, 0},
      {"too far to count", 2, {0.2, 0.2, 1e300, 0.2, 0.5, 0.4}, 0, 0},
      {"inside", 3, {0.1, 0.1, 0.1, 0.5, 0.15, 0.1, 0.1, 0.45, 0.2, 0.15, 0.2, 0.55}, 136, 142},
      {"below the box", 3, {-0.14, 0.2, 0.3, 0.4, -0.16, 0.35, 0.3, 0.4, -0.13, 0.2, 0.3, 0.5}, 180, 185},
      {"across the upper corner", 3, {0.8, 0.8, 0.8, 1.25, 0.85, 0.9, 0.9, 1.3, 0.8, 0.85, 0.9, 1.2}, 0, 115},
      {"on grid points and half steps", 3, {0, 0, 0, 0.35, 0, 0, 0, 0.25, 0, 0, 0, 0.45}, 97, 98},
      {"flat", 3, {0.1, 0.1, 0.1, 0.5, 0.1, 0.1, 0.1, 0.5, 0.1, 0.5, 0.5, 0.1}, 148, 165},
  };
  for (const Cas& c : cas) {
    const std::unique_ptr<Maillage> fond = c.d == 2 ? carre(1) : cube(1);
    const std::unique_ptr<ecranOld> e = ecranSur(*fond, 10, 0);
    const double centre[3] = {0, 0, 0};
    e->imprimer(Sphere(c.d, centre, 0.6), true);
    std::unique_ptr<Simplex> s(Simplex::creeSimplex(c.d, c.d + 1));
    std::copy(c.sommets.begin(), c.sommets.end(), s->donneNoeud(0));
    const auto [couverts, total] = echantillonsDe(*e, *s);
    EXPECT_EQ(std::make_pair(couverts, total), std::make_pair(c.couverts, c.total)) << c.quoi << ", dimension " << c.d;
    EXPECT_EQ(e->fractionSimplex(*s), total == 0 ? 0.0 : static_cast<double>(couverts) / static_cast<double>(total))
        << c.quoi << ", dimension " << c.d;
  }
}

TEST(EcranOldMort, WithoutResolutionEveryUseStops)
{
  const std::unique_ptr<Maillage> fond = carre(2);
  P0_Scalaire fncar(fond.get(), "fncar", false);
  const double centre[2] = {0.5, 0.5};
  const Sphere disque(2, centre, 0.2);
  struct Cas {
    const char* quoi;
    void (*appel)(ecranOld&, const Maillage&, Champ&, const Sphere&);
  };
  const Cas cas[] = {
      {"setFncar", [](ecranOld& e, const Maillage&, Champ& f, const Sphere&) { e.setFncar(f); }},
      {"Compute_Fncar", [](ecranOld& e, const Maillage&, Champ& f, const Sphere&) { e.Compute_Fncar(f); }},
      {"imprimer(Forme)", [](ecranOld& e, const Maillage&, Champ&, const Sphere& s) { e.imprimer(s, false); }},
      {"imprimer", [](ecranOld& e, const Maillage& m, Champ&, const Sphere&) { e.imprimer(m, true); }},
      {"verifiePlacement", [](ecranOld& e, const Maillage& m, Champ&, const Sphere&) { e.verifiePlacement(m); }},
      {"imprimePeriodique", [](ecranOld& e, const Maillage& m, Champ&, const Sphere&) { e.imprimePeriodique(m, 0); }},
  };
  for (const Cas& c : cas) {
    ecranOld e(*fond);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          c.appel(e, *fond, fncar, disque);
        },
        testing::ExitedWithCode(1), " il faut donner une resolution -> setResolution ")
        << c.quoi;
  }
}

// A resolution read from a data file sizes the pixel tables: a grid beyond
// the tables' limit stops the run before anything is allocated or filled.
TEST(EcranOldMort, AGridBeyondTheTableLimitStops)
{
  struct Cas {
    const char* quoi;
    std::unique_ptr<Maillage> fond;
    unsigned resolution;
  };
  Cas cas[] = {{"cube, 2001^3 pixels", cube(1), 2000}, {"carre, 50001^2 pixels", carre(1), 50000}};
  for (Cas& c : cas)
    EXPECT_EXIT(
        {
          dup2(2, 1);
          ecranOld e(c.resolution, *c.fond, 0);
        },
        testing::ExitedWithCode(1), "pixels ne tiennent pas en memoire")
        << c.quoi;
}

TEST(EcranOldMort, FieldOfAnotherMeshOrAThinObjectStops)
{
  const std::unique_ptr<Maillage> fond = carre(2), autre = carre(3);
  P0_Scalaire fncar(autre.get(), "autre", false);
  const std::unique_ptr<ecranOld> e = ecranSur(*fond, 8, 0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        e->setFncar(fncar);
      },
      testing::ExitedWithCode(1), "Erreur : ecranOld::setFncar : le champ autre porte 18 elements");
  // A mesh of the same count that leaves the screen's box: its elements
  // would be sampled every half pixel, off the grid (a mesh a million times
  // larger holds some 1e13 samples an element).
  struct Hors {
    const char* quoi;
    std::vector<double> echelle, origine;
  };
  const Hors hors[] = {{"loin", {1, 1}, {1000, 0}}, {"immense", {1e6, 1e6}, {}}, {"deux pas de trop", {1.25, 1}, {}}};
  for (const Hors& h : hors) {
    const std::unique_ptr<Maillage> m = maillageDe(generateur::rectangleTriangles(2, 2, false), {h.echelle[0] / 2,
                                                                                                  h.echelle[1] / 2},
                                                   h.origine);
    P0_Scalaire f(m.get(), "hors", false);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          e->setFncar(f);
        },
        testing::ExitedWithCode(1), "Erreur : ecranOld::setFncar : le maillage du champ hors sort de la boite de "
                                    "l'ecran")
        << h.quoi;
  }
  // An object of no thickness has no resolution to advise.
  const std::unique_ptr<Maillage> plat = maillageDe(simplexe(2, {0, 0.5, 1, 0.5, 0.5, 0.5}), {1, 1});
  EXPECT_EXIT(
      {
        dup2(2, 1);
        e->resolutionOptimale(*fond, *plat, 10);
      },
      testing::ExitedWithCode(1), "Erreur : ecranOld::resolutionOptimale : l'objet d'epaisseur 0");
}

} // namespace
