// The mesher's element measures, qualities, worst list, node sizes and
// statistics block.
#include "EssaiRemailleur.h"

#include "maillage/remailleur/SourceEntreeRemailleur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double racine3 = std::sqrt(3.0);

// One simplex of edge h (nodes 1..d, no boundary face), regular unless said.
MaillageDonne simplexe(int d, int dim, double h)
{
  MaillageDonne m;
  m.d = d;
  m.dim = dim;
  std::vector<double> x;
  if (d == 2 && dim == 1) x = {0, h};
  if (d == 2 && dim == 2) x = {0, 0, 0.6 * h, 0.8 * h};
  if (d == 3 && dim == 2) x = {0, 0, h, 0, h / 2, h * racine3 / 2};
  // An equilateral triangle in space, across the three axes.
  if (d == 3 && dim == 3) x = {h, 0, 0, 0, h, 0, 0, 0, h};
  if (d == 4 && dim == 3)
    x = {0, 0, 0, h, 0, 0, h / 2, h * racine3 / 2, 0, h / 2, h * racine3 / 6, h * std::sqrt(2.0 / 3.0)};
  if (d == 5 && dim == 4) {
    // The four unit vectors and (a, a, a, a): all edges of length sqrt(2).
    const double a = (1 - std::sqrt(5.0)) / 4 * h;
    x = {h, 0, 0, 0, 0, h, 0, 0, 0, 0, h, 0, 0, 0, 0, h, a, a, a, a};
  }
  m.coordonnees.assign(static_cast<std::size_t>(dim), 0.0);
  m.coordonnees.insert(m.coordonnees.end(), x.begin(), x.end());
  for (int k = 1; k <= d; ++k) m.connectivite.push_back(k);
  return m;
}

}  // namespace

TEST(RemailleurQualite, MesuresDesElements)
{
  struct Cas {
    int d, dim;
    double h, volume, sommeAretes;
  };
  const double r2 = std::sqrt(2.0);
  const Cas cas[] = {
    {2, 1, 3.0, 3.0, 3.0},
    {2, 2, 5.0, 5.0, 5.0},
    {3, 2, 2.0, racine3, 6.0},
    {3, 3, 1.0, racine3 / 2, 3 * r2},
    {4, 3, 1.0, 1 / (6 * r2), 6.0},
    {5, 4, 1.0, 4 * std::sqrt(5.0) / 96, 10 * r2},
  };
  for (const Cas& c : cas) {
    EssaiRemailleur e(simplexe(c.d, c.dim, c.h));
    const std::string nom = "(" + std::to_string(c.d) + ", " + std::to_string(c.dim) + ")";
    EXPECT_NEAR(e.run.mesuresElements(), c.volume, 1e-12) << nom;
    EXPECT_NEAR(e.run.volume(0), c.volume, 1e-12) << nom;
    EXPECT_NEAR(e.run.sommeAretes(0), c.sommeAretes, 1e-12) << nom;
    const int32_t liste[] = {0, -1};
    EXPECT_NEAR(e.run.mesuresElements(liste), c.volume, 1e-12) << nom;
  }
}

TEST(RemailleurQualite, FacesEtVolumesSignes)
{
  EssaiRemailleur e(carreDeuxTriangles());
  // Plane boundary faces are measured with node 0 where it stands (here at
  // the origin): (2,3,0) and (3,4,0) span half the square each.
  EXPECT_NEAR(e.run.mesuresElements(), 2.0, 1e-14);
  EXPECT_NEAR(e.run.volume(2), 0.0, 1e-14);
  EXPECT_NEAR(e.run.volume(3), 0.5, 1e-14);
  EXPECT_NEAR(e.run.sommeAretes(2), 2.0, 1e-14);
  // Signed: -1/2 of the plane cross product, so the counter-clockwise square
  // and its boundary both count -1.
  double faces = 0, elements = 0;
  e.run.volumesSignes(faces, elements);
  EXPECT_NEAR(faces, -1.0, 1e-14);
  EXPECT_NEAR(elements, -1.0, 1e-14);
  const int32_t liste[] = {1, 3, -99};
  e.run.volumesSignes(faces, elements, liste);
  EXPECT_NEAR(faces, -0.5, 1e-14);
  EXPECT_NEAR(elements, -0.5, 1e-14);
  e.run.calculeVolumeReference();
  EXPECT_NEAR(e.run.volumeS, 1.0, 1e-14);
  // Node 0 away from the origin changes the stored face measures, never the
  // signed sums.
  e.m->coordonnees[0] = 5.0;
  e.run.volumesSignes(faces, elements);
  EXPECT_NEAR(faces, -1.0, 1e-14);
}

TEST(RemailleurQualite, QualiteDUnElement)
{
  struct Cas {
    const char* nom;
    int d, dim;
    double h;
    int controleTaille, typeMetrique;
    double taille;             // node size, in units of h (0: none)
    std::vector<double> metrique;  // per node, in units of 1/h^p (empty: none)
    int puissance;             // p
    double qualite;
  };
  const std::vector<double> I2 = {1, 0, 0, 1}, I3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<double> deuxI2 = {2, 0, 0, 2}, quatreI3 = {4, 0, 0, 0, 4, 0, 0, 0, 4};
  const Cas cas[] = {
    // Regular simplices of any size have quality 1.
    {"segment", 2, 1, 7.0, 0, 0, 0, {}, 0, 1.0},
    {"triangle", 3, 2, 1.0, 0, 0, 0, {}, 0, 1.0},
    {"petit triangle", 3, 2, 1e-3, 0, 0, 0, {}, 0, 1.0},
    {"triangle de surface", 3, 3, 4.0, 0, 0, 0, {}, 0, 1.0},
    {"tetraedre", 4, 3, 1.0, 0, 0, 0, {}, 0, 1.0},
    {"grand tetraedre", 4, 3, 250.0, 0, 0, 0, {}, 0, 1.0},
    {"4-simplexe", 5, 4, 1.0, 0, 0, 0, {}, 0, 1.0},
    // Sizes equal to the edge: 1; edges twice the sizes: (1/2)^(d-1).
    {"triangle a sa taille", 3, 2, 3.0, 1, 0, 1.0, {}, 0, 1.0},
    {"triangle deux fois trop grand", 3, 2, 3.0, 1, 0, 0.5, {}, 0, 0.25},
    {"triangle deux fois trop petit", 3, 2, 3.0, 1, 0, 2.0, {}, 0, 0.25},
    {"tetraedre a sa taille", 4, 3, 2.0, 1, 0, 1.0, {}, 0, 1.0},
    {"tetraedre deux fois trop grand", 4, 3, 2.0, 1, 0, 0.5, {}, 0, 0.125},
    // Metric as a transformation (kind 1): M = I/h maps the edges to 1.
    {"triangle, transformation", 3, 2, 3.0, 2, 1, 1.0, I2, 1, 1.0},
    {"triangle, transformation double", 3, 2, 3.0, 2, 1, 1.0, deuxI2, 1, 0.25},
    {"tetraedre, transformation", 4, 3, 0.5, 3, 1, 1.0, I3, 1, 1.0},
    // Volume in the metric (kind 4): lengths are sqrt(R.M R), M = I/h^2.
    {"triangle, metrique", 3, 2, 3.0, 2, 4, 1.0, I2, 2, 1.0},
    {"triangle, metrique quadruple", 3, 2, 3.0, 2, 4, 1.0, {4, 0, 0, 4}, 2, 0.25},
    {"tetraedre, metrique", 4, 3, 2.0, 3, 4, 1.0, I3, 2, 1.0},
    {"tetraedre, metrique quadruple", 4, 3, 2.0, 3, 4, 1.0, quatreI3, 2, 0.125},
    // Kind 4 on a mesh without a metric keeps the sizes in charge.
    {"triangle, type 4 sans metrique", 3, 2, 3.0, 2, 4, 0.5, {}, 0, 0.25},
  };
  for (const Cas& c : cas) {
    MaillageDonne donne = simplexe(c.d, c.dim, c.h);
    const int nbn = c.d;
    if (c.taille > 0) donne.tailles.assign(static_cast<std::size_t>(nbn + 1), c.taille * c.h);
    if (!c.metrique.empty())
      for (int k = 0; k <= nbn; ++k)
        for (double v : c.metrique) donne.metriques.push_back(v / std::pow(c.h, c.puissance));
    remailleurFixeMetrique(c.typeMetrique);
    EssaiRemailleur e(donne);
    e.run.reglages.controleTaille = c.controleTaille;
    e.run.prepareQualite();
    EXPECT_NEAR(e.run.qualiteElement(e.m->connectivite), c.qualite, 2e-7) << c.nom;
    if (c.controleTaille > 1 && !c.metrique.empty()) {
      EXPECT_EQ(e.run.reglages.controleTaille, 2) << c.nom;
    }
  }
  remailleurFixeMetrique(0);

  // A metric that stretches y by 2 makes a flattened triangle regular.
  MaillageDonne plat = simplexe(3, 2, 1.0);
  plat.coordonnees[7] = racine3 / 4;
  for (int k = 0; k <= 3; ++k) plat.metriques.insert(plat.metriques.end(), {1, 0, 0, 4});
  remailleurFixeMetrique(4);
  {
    EssaiRemailleur e(plat);
    e.run.reglages.controleTaille = 3;
    e.run.prepareQualite();
    EXPECT_NEAR(e.run.qualiteElement(e.m->connectivite), 1.0, 2e-7);
    // Without the metric the same triangle is flattened: (4/sqrt(3)) area / mean
    // squared edge = 0.5 / 0.625.
    e.run.reglages.controleTaille = 0;
    e.run.prepareQualite();
    EXPECT_NEAR(e.run.qualiteElement(e.m->connectivite), 0.8, 2e-7);
  }
  remailleurFixeMetrique(0);

  // A flat triangle has quality 0.
  MaillageDonne aplati = simplexe(3, 2, 1.0);
  aplati.coordonnees = {0, 0, 0, 0, 1, 0, 2, 0};
  EssaiRemailleur e(aplati);
  e.run.prepareQualite();
  EXPECT_EQ(e.run.qualiteElement(e.m->connectivite), 0.0);
}

TEST(RemailleurQualite, ListeDesPires)
{
  EssaiRemailleur e(carreDeuxTriangles());
  e.run.reglages.nbElementsOrdonnes = 3;
  e.run.reinitialiseOrdonnes();
  for (double q : {0.5, 0.9, 0.2, 0.7, 1.5, 0.2}) e.run.inserePire(q);
  ASSERT_EQ(e.run.nbOrdonnes(), 3);
  EXPECT_EQ(e.run.ordonne(0), 0.2);
  EXPECT_EQ(e.run.ordonne(1), 0.2);
  EXPECT_EQ(e.run.ordonne(2), 0.5);
  EXPECT_NEAR(e.run.moyenneOrdonnes(), 4.0 / 6, 1e-15);
  // At most 10 places, kept in the setting; every place starts at 1.
  e.run.reglages.nbElementsOrdonnes = 100;
  e.run.reinitialiseOrdonnes();
  EXPECT_EQ(e.run.reglages.nbElementsOrdonnes, 10);
  ASSERT_EQ(e.run.nbOrdonnes(), 10);
  e.run.inserePire(1.0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e.run.ordonne(i), 1.0) << i;
  EXPECT_EQ(e.run.moyenneOrdonnes(), 1.0);
}

namespace {

// The block of the unit square cut in two right triangles: quality
// (4/sqrt(3)) (1/2) / (4/3) = 0.866025, diameter (2 + sqrt(2)) / 3, node
// degrees 3 and 4 with the boundary faces.
const std::string blocCarre =
  "\n----------\n KWD_2.4 (novembre 2003) \n"
  "\n******************************************\n"
  "| Qualites :  moyenne   ||  minimale  || Zeros\n"
  "|             0.866025  ||  0.866025  || 0\n"
  "******************************************\n"
  "\n***************************************************\n"
  "|| diametres :  minimal  ||   moyen    ||  maximal \n"
  "||           :  1.138071 ||  1.138071 ||  1.138071\n"
  "***************************************************\n"
  "\n*******************************************\n"
  "|| degres : minimal ||  moyen  ||  maximal \n"
  "||              3   ||    3    ||      4 \n"
  "*******************************************\n"
  "\n\t----------------------------\n\t Maillage : 2 elements et 4 noeuds\n"
  "\n\t----------------------------\n\t volume  1.000000e+00  >  volumeS  1.000000e+00 ( 0.000000e+00 )\n\n"
  "\t----------------------------\n";

}  // namespace

TEST(RemailleurQualite, BlocDeStatistiques)
{
  memoireProcessusRemailleur() = MemoireProcessusRemailleur{};
  {
    EssaiRemailleur e(carreDeuxTriangles(), 1);
    e.run.mesuresElements();
    e.run.calculeVolumeReference();
    e.run.statistiques();
    EXPECT_EQ(e.capture.nouveau(), blocCarre + " 0 changements en 0 iterations\n");
    EXPECT_NEAR(e.run.qualiteMinimale(), 0.8660254, 1e-7);
    EXPECT_NEAR(e.run.qualiteMoyenne(), 0.8660254, 1e-7);
    // Any other action: no change count.
    e.run.reglages.choix = 2;
    e.run.statistiques();
    EXPECT_EQ(e.capture.nouveau(), blocCarre);
  }
  // PHI compares with the total of the last statistics, 1.0 at the start of
  // the process, and with the last PHI, 2.0 at the start.
  memoireProcessusRemailleur() = MemoireProcessusRemailleur{};
  {
    EssaiRemailleur e(carreDeuxTriangles(), 3);
    e.run.mesuresElements();
    e.run.calculeVolumeReference();
    e.run.statistiques();
    EXPECT_EQ(e.capture.nouveau(), " PHI = 0.267949 , reduction = -1.732051 \n          ----------\n(action : 1)\n"
                                    "************************************\n" +
                                      blocCarre + " 0 changements en 0 iterations\n");
    // Silent statistics keep the qualities but not the totals.
    remailleurFixeNiveauAffichage(0);
    e.m->coordonnees[2 * 3] = 2.0;
    e.run.mesuresElements();
    e.run.statistiques();
    EXPECT_EQ(e.capture.nouveau(), "");
    EXPECT_LT(e.run.qualiteMinimale(), 0.8);
    EXPECT_EQ(memoireProcessusRemailleur().volumePrecedent, 1.0);
  }
  // Boundary faces only: no element, smallest quality 100.
  {
    MaillageDonne bord = carreDeuxTriangles();
    bord.connectivite.erase(bord.connectivite.begin(), bord.connectivite.begin() + 6);
    EssaiRemailleur e(bord, 1);
    e.run.mesuresElements();
    e.run.statistiques();
    EXPECT_EQ(e.run.qualiteMinimale(), 100.0);
    EXPECT_NE(e.capture.texte().find("Maillage : 0 elements et 4 noeuds"), std::string::npos);
  }
  memoireProcessusRemailleur() = MemoireProcessusRemailleur{};
}

TEST(RemailleurQualite, TaillesPreparees)
{
  memoireProcessusRemailleur() = MemoireProcessusRemailleur{};
  SourceEntreeChaine terminal("0 0 1 2 0.5 0.1\n");
  EssaiRemailleur e(carreDeuxTriangles(), 1, &terminal);
  ReglagesRemailleur& r = e.run.reglages;
  e.run.mesuresElements();
  r.hmin = 0.25;
  r.hmax = 2.0;
  r.tailleImposee = 1;
  e.run.prepareTailles();
  EXPECT_NEAR(e.run.volumeHmin, e.run.volumeRegulier(0.25), 1e-15);
  EXPECT_NEAR(e.run.volumeRegulier(1.0), racine3 / 4, 1e-7);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(e.m->tailles[n], 0.25) << n;
  // Mean edge length of the elements around each node, then the reduction
  // factor once.
  r.tailleImposee = 0;
  r.moyenneTailles = 1;
  r.modeReduction = 1;
  r.facteurReduction = 0.5;
  e.run.prepareTailles();
  e.run.prepareTailles();
  EXPECT_EQ(r.moyenneTailles, 0);
  EXPECT_EQ(r.modeReduction, 2);
  for (int n = 1; n <= 4; ++n) EXPECT_NEAR(e.m->tailles[n], (2 + std::sqrt(2.0)) / 6, 1e-15) << n;
  // The analytic circle, asked once per process: h1 + h0 e / r1^2 inside the
  // band, e = |distance^2 - r0^2|.
  r.adaptation = 2;
  e.run.prepareTailles();
  EXPECT_EQ(e.capture.nouveau(), " x0,y0,r0,r1,h0,h1 : ");
  const double attendu[] = {0, 0.225, 0.1, 0.225, 0.1};
  for (int n = 1; n <= 4; ++n) EXPECT_NEAR(e.m->tailles[n], attendu[n], 1e-7) << n;
  e.run.prepareTailles();
  EXPECT_EQ(e.capture.nouveau(), "");
  memoireProcessusRemailleur() = MemoireProcessusRemailleur{};
}

TEST(RemailleurQualite, SourceNommeeVide)
{
  for (const char* cle : {"metrique=", "Metrique:", "H=", "H:"}) EXPECT_EQ(remailleurDonneeNommee(cle), nullptr);
}
