/*
 * Computes mesh metrics and mesh sizes at each entry: d x d tensors built from directions and
 * sizes, and scalar sizes derived from a distance, a curvature or a table of intervals. Settings
 * are read when an item is built from a block, MiseEnRelation finds the model that supplies a
 * frame, and prepare checks the views and sets the centre and axis pointers, so it must run before
 * calcule. The cylindrical item reuses the key reading, relative position and tensor writing of
 * the polar and spherical one and supplies its own directions.
 */
#include <petscsys.h>

#include "modeles/particulaire/ItemsMetriques.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModeleDeMouvements.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace nuv {

namespace {

// Settings come from the data file: every process meets the same fault.
#define ARRET_PARTAGE(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

// "Dimension" (1 to 3, or exactly `imposee` when positive) and the d sizes
// of "TaillesDeMaille"; each process prints the messages of a missing key.
void lireDimensionEtTailles(ManagerDeFichier& bloc, const char* item, int imposee, int& d, std::vector<double>& tailles)
{
  if (!bloc.existeCle(std::string("Dimension")))
    ErreurFatalePartagee(true, "Probleme : ISMetrique sans mot-clef Dimension\n");
  bloc.lireCleFormatee(d, std::string("Dimension"));
  // The cylindrical item imposes 3; the other callers pass 0 and accept 1 to 3.
  if (imposee > 0 && d != imposee)
    ARRET_PARTAGE("Erreur : %s : la cle Dimension vaut %d, il faut %d\n", item, d, imposee);
  if (d < 1 || d > 3) ARRET_PARTAGE("Erreur : %s : la cle Dimension vaut %d, il faut 1, 2 ou 3\n", item, d);
  if (!bloc.existeCle(std::string("TaillesDeMaille")))
    ErreurFatalePartagee(true, "Probleme : Pas de mot cle TaillesDeMaille dans ISMetrique !\n");
  tailles = lireValeursCle<double>(bloc, "TaillesDeMaille", d, item);
}

double scalaire(const ItemChamp& vue) { return vue.getValeurs()[0]; }

} // namespace

// ---------------------------------------------------------------------------
// Polar and spherical metric

ISMetriquePolaireSpherique::ISMetriquePolaireSpherique(Exemplaire e) : ItemSolveur(e, nomClasse)
{
  imprimeNomItem(nomClasse);
}

ISMetriquePolaireSpherique::ISMetriquePolaireSpherique(ManagerDeFichier* bloc) { lireCles(*bloc, 0); }

const std::string& ISMetriquePolaireSpherique::donneNomClasse() const
{
  static const std::string nom(nomClasse);
  return nom;
}

void ISMetriquePolaireSpherique::lireCles(ManagerDeFichier& bloc, int dimensionImposee)
{
  // Only the cylindrical constructor imposes 3, so the imposed dimension tells which class the
  // messages should name.
  const char* item = dimensionImposee == 3 ? ISMetriqueCylindrique::nomClasse : nomClasse;
  std::vector<double> tailles;
  lireDimensionEtTailles(bloc, item, dimensionImposee, dimension, tailles);
  nomRepere = lireMot(bloc, "Repere", "");
  // A frame takes the place of "Centre", which is then not read at all.
  if (nomRepere.empty()) {
    if (!bloc.existeCle(std::string("Centre")))
      ErreurFatalePartagee(true, "Pas de mot cle Centre ou Repere dans ISMetrique !\n");
    centrePropre = lireValeursCle<double>(bloc, "Centre", dimension, item);
  }
  inverseTailles.resize(tailles.size());
  // Kept as inverses because ecritMetrique multiplies by their squares at every entry.
  for (std::size_t k = 0; k < tailles.size(); ++k) inverseTailles[k] = 1.0 / tailles[k];
}

void ISMetriquePolaireSpherique::MiseEnRelation()
{
  if (nomRepere.empty()) return;
  Modele* modele = trouveModele(nomRepere.c_str());
  if (modele == nullptr)
    ARRET_PARTAGE("Erreur : %s : le modele %s de la cle Repere n'existe pas\n", donneNomClasse().c_str(),
                  nomRepere.c_str());
  modeleRepere = dynamic_cast<ModeleDeMouvements*>(modele);
  if (modeleRepere == nullptr)
    ARRET_PARTAGE("Erreur : %s : le modele %s de la cle Repere n'est pas un ModeleDeMouvements\n",
                  donneNomClasse().c_str(), nomRepere.c_str());
  // Called for its checks alone: a frame that is absent or too small ends the job here, before any
  // sweep.
  repere();
}

const RepereDefaut& ISMetriquePolaireSpherique::repere() const
{
  // A missing model and a model without a frame both end in the same message. A frame with more
  // dimensions than the item needs is accepted.
  const RepereDefaut* r = modeleRepere ? modeleRepere->donneRepere() : nullptr;
  if (r == nullptr)
    ARRET_PARTAGE("Erreur : %s : le modele %s de la cle Repere n'a pas de repere\n", donneNomClasse().c_str(),
                  nomRepere.c_str());
  if (r->donneDimension() < dimension)
    ARRET_PARTAGE("Erreur : %s : le repere du modele %s est de dimension %d, il en faut %d\n",
                  donneNomClasse().c_str(), nomRepere.c_str(), r->donneDimension(), dimension);
  return *r;
}

void ISMetriquePolaireSpherique::prepare()
{
  const unsigned d = static_cast<unsigned>(dimension);
  exigeComposantes(entree(0), d, "parametre", 0);
  exigeComposantes(entree(1), 1, "parametre", 1);
  exigeComposantes(sortie(0), d * d, "solution", 0);
  // The frame is read through its own arrays: a motion model that moved it
  // since the last sweep moves the centre and the axis.
  if (!nomRepere.empty()) {
    const RepereDefaut& r = repere();
    // These pointers refer to the frame's own storage, or to centrePropre below, and are renewed
    // at each prepare.
    centre = r.donneOrigine();
    axesRepere = r.donneAxes();
  } else {
    centre = centrePropre.data();
    // A null axis tells the cylindrical calcule to keep the one read from "Axes".
    axesRepere = nullptr;
  }
}

bool ISMetriquePolaireSpherique::positionRelative(double* x) const
{
  // A zero in input 1 switches the entry off: x is not filled, and the callers return without
  // touching the output.
  if (scalaire(entree(1)) == 0.0) return false;
  const double* p = entree(0).getValeurs();
  for (int i = 0; i < dimension; ++i) x[i] = p[i] - centre[i];
  return true;
}

void ISMetriquePolaireSpherique::ecritMetrique(const double (*e)[3]) const
{
  // Row m of e is a unit direction and inverseTailles[m] the inverse of the size wanted along it.
  // The result is the sum over m of e_m e_m^T / h_m^2, in which a step of length h_m along e_m
  // measures 1. Sizes 0.5 and 1 along the coordinate axes give the diagonal 4, 1. The sign of a
  // direction has no effect, since it enters twice.
  const int d = dimension;
  double* s = sortie(0).getValeurs();
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      double v = 0.0;
      for (int m = 0; m < d; ++m) v += inverseTailles[m] * inverseTailles[m] * e[m][i] * e[m][j];
      s[i * d + j] = v;
    }
}

void ISMetriquePolaireSpherique::calcule()
{
  double x[3];
  if (!positionRelative(x)) return;
  // These axes remain in use at the centre itself, where r is 0 and no radial direction exists.
  double e[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (dimension == 2) {
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    if (r != 0.0) {
      // For x = (3, 4), r is 5, the radial direction (0.6, 0.8) and the azimuthal one (-0.8, 0.6).
      // The first size therefore applies along the radius and the second across it.
      e[0][0] = x[0] / r, e[0][1] = x[1] / r;
      e[1][0] = -x[1] / r, e[1][1] = x[0] / r;
    }
  } else if (dimension == 3) {
    const double rho = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (r != 0.0) {
      // On the polar axis the azimuth is not defined: the directions are
      // the limits of azimuth 0, so the frame stays orthonormal.
      const double c = rho != 0.0 ? x[0] / rho : 1.0, s = rho != 0.0 ? x[1] / rho : 0.0;
      const double radial[3] = {x[0] / r, x[1] / r, x[2] / r};
      const double azimut[3] = {-s, c, 0.0};
      // This is the cross product of radial and azimut. At x = (0, 0, 2) the three directions are
      // (0, 0, 1), (0, 1, 0) and (-1, 0, 0). The sizes follow the order radial, azimuthal, polar.
      const double polaire[3] = {-c * x[2] / r, -s * x[2] / r, rho / r};
      for (int i = 0; i < 3; ++i) e[0][i] = radial[i], e[1][i] = azimut[i], e[2][i] = polaire[i];
    }
  } else {
    std::printf("La dimension doit etre 2 ou 3 dans ISMetriquePolaireSpherique !\n");
    return;
  }
  ecritMetrique(e);
}

// ---------------------------------------------------------------------------
// Cylindrical metric

ISMetriqueCylindrique::ISMetriqueCylindrique(Exemplaire e) : ISMetriquePolaireSpherique(e, nomClasse)
{
  imprimeNomItem(nomClasse);
}

ISMetriqueCylindrique::ISMetriqueCylindrique(ManagerDeFichier* bloc)
{
  lireCles(*bloc, 3);
  if (nomRepere.empty()) {
    if (!bloc->existeCle(std::string("Axes")))
      ErreurFatalePartagee(true, "Probleme : Pas de mot cle Axes dans ISMetriqueCylindrique !\n");
    const std::vector<double> axe = lireValeursCle<double>(*bloc, "Axes", 3, nomClasse);
    if (axe[0] == 0.0 && axe[1] == 0.0 && axe[2] == 0.0)
      ARRET_PARTAGE("Erreur : ISMetriqueCylindrique : l'axe de la cle Axes est nul\n");
    // The axis goes into row 2 at whatever length it was given; calcule normalises it.
    for (int i = 0; i < 3; ++i) repereCylindre[2][i] = axe[i];
  }
}

const std::string& ISMetriqueCylindrique::donneNomClasse() const
{
  static const std::string nom(nomClasse);
  return nom;
}

void ISMetriqueCylindrique::calcule()
{
  // Only an item made without keys has another dimension; it writes nothing.
  if (dimension != 3) return;
  // A reference to the member, so rows written here outlast the call. An axis from "Axes" stays in
  // row 2, normalised, for the next entries, whereas one from a frame is copied again each time.
  double (&l)[3][3] = repereCylindre;
  if (axesRepere != nullptr)
    for (int i = 0; i < 3; ++i) l[2][i] = axesRepere[i];
  double x[3];
  if (!positionRelative(x)) return;

  const double* a = l[2];
  // Builds a vector perpendicular to the axis, dividing only by a component known to be non-zero.
  // For a = (2, 1, 0) row 0 is (-0.5, 1, 0), whose product with a is -1 + 1 = 0.
  if (a[0] != 0.0) {
    l[0][0] = -a[1] / a[0], l[0][1] = 1.0, l[0][2] = 0.0;
  } else if (a[1] != 0.0) {
    l[0][0] = 0.0, l[0][1] = -a[2] / a[1], l[0][2] = 1.0;
  } else if (a[2] != 0.0) {
    l[0][0] = 1.0, l[0][1] = 0.0, l[0][2] = 0.0;
  } else {
    // Only a frame can hand a zero axis: "Axes" is refused when zero.
    ErreurFatale("Erreur : ISMetriqueCylindrique : le premier axe du repere %s est nul\n", nomRepere.c_str());
  }
  // Row 1 is row 0 times the axis (cross product), hence perpendicular to both. The lengths are
  // still arbitrary here; the loop below makes all three rows unit vectors.
  l[1][0] = l[0][1] * a[2] - l[0][2] * a[1];
  l[1][1] = l[0][2] * a[0] - l[0][0] * a[2];
  l[1][2] = l[0][0] * a[1] - l[0][1] * a[0];
  for (double* ligne : l) {
    const double n = std::sqrt(ligne[0] * ligne[0] + ligne[1] * ligne[1] + ligne[2] * ligne[2]);
    for (int i = 0; i < 3; ++i) ligne[i] /= n;
  }

  // Coordinates of the point in the plane perpendicular to the axis, so r is its distance to the
  // axis. They need the normalised rows.
  const double y0 = l[0][0] * x[0] + l[0][1] * x[1] + l[0][2] * x[2];
  const double y1 = l[1][0] * x[0] + l[1][1] * x[1] + l[1][2] * x[2];
  const double r = std::sqrt(y0 * y0 + y1 * y1);
  // On the axis the angle is undefined and 0 is taken, which makes the directions rows 0 and 1
  // themselves.
  const double c = r != 0.0 ? y0 / r : 1.0, s = r != 0.0 ? y1 / r : 0.0;
  double e[3][3];
  for (int i = 0; i < 3; ++i) {
    // Radial, azimuthal and axial directions, in the order of the sizes. With the axis along z,
    // row 1 is (0, -1, 0); the point (0, 3, 5) gives c = 0 and s = -1, so the radial direction is
    // (0, 1, 0).
    e[0][i] = c * l[0][i] + s * l[1][i];
    e[1][i] = -s * l[0][i] + c * l[1][i];
    e[2][i] = l[2][i];
  }
  ecritMetrique(e);
}

// ---------------------------------------------------------------------------
// Diagonal metric

ISMetriqueDiagonale::ISMetriqueDiagonale(ManagerDeFichier* bloc)
{
  lireDimensionEtTailles(*bloc, nomClasse, 0, dimension, taillesDeMaille);
}

void ISMetriqueDiagonale::prepare()
{
  exigeComposantes(entree(0), 1, "parametre", 0);
  exigeComposantes(sortie(0), static_cast<unsigned>(dimension * dimension), "solution", 0);
}

void ISMetriqueDiagonale::calcule()
{
  ItemChamp& s = sortie(0);
  double* v = s.getValeurs();
  // A zero input writes a zero tensor here, whereas the polar, spherical and cylindrical items
  // leave their output unchanged.
  if (scalaire(entree(0)) == 0.0) {
    for (unsigned k = 0; k < s.getNbComposantes(); ++k) v[k] = 0.0;
    return;
  }
  const int d = dimension;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) v[i * d + j] = i == j ? 1.0 / taillesDeMaille[i] : 0.0;
}

// ---------------------------------------------------------------------------
// Sizes

namespace {

// The item reads its first n inputs.
void exigeNbEntrees(std::size_t n, std::size_t nbEntrees, const char* nom)
{
  // Callers run this before their loops over entree(k), which would otherwise ask for inputs that
  // do not exist. Additional inputs are accepted.
  if (nbEntrees < n)
    ARRET_PARTAGE("Erreur : l'item %s attend %zu champs parametres, il en a %zu\n", nom, n, nbEntrees);
}

} // namespace

ISTailleDeMailleSelonDistance::ISTailleDeMailleSelonDistance(ManagerDeFichier* bloc)
{
  // By default the sign of the distance is ignored; "Abs" 0 keeps it, so that negative distances
  // fall on the d1 side.
  valeurAbsolue = lireEntier(*bloc, "Abs", 1);
}

void ISTailleDeMailleSelonDistance::prepare()
{
  exigeNbEntrees(5, nbEntrees(), nomClasse);
  for (std::size_t k = 0; k < 5; ++k) exigeComposantes(entree(k), 1, "parametre", k);
  exigeComposantes(sortie(0), 1, "solution", 0);
}

void ISTailleDeMailleSelonDistance::calcule()
{
  double d = scalaire(entree(0));
  if (valeurAbsolue != 0) d = std::fabs(d);
  const double h1 = scalaire(entree(1)), d1 = scalaire(entree(2));
  const double h2 = scalaire(entree(3)), d2 = scalaire(entree(4));
  double& taille = sortie(0).getValeurs()[0];
  // Constant outside d1 and d2, linear between them. With h1 = 0.1 at d1 = 1 and h2 = 0.5 at d2 =
  // 3, a distance of 2 gives a = 0.2, b = -0.1 and a size of 0.3. When d1 equals d2 one of the
  // first two tests holds, so the division is not reached.
  if (d <= d1) {
    taille = h1;
  } else if (d >= d2) {
    taille = h2;
  } else {
    const double a = (h2 - h1) / (d2 - d1);
    const double b = h1 - a * d1;
    taille = a * d + b;
    if (taille < 0.0) std::printf("a = %g  b = %g dist = %g\n", a, b, d);
  }
}

void ISTDMCourbure::prepare()
{
  exigeNbEntrees(8, nbEntrees(), nomClasse);
  for (std::size_t k = 0; k < 8; ++k) exigeComposantes(entree(k), 1, "parametre", k);
  exigeComposantes(sortie(0), 1, "solution", 0);
  if (nbSorties() > 1) exigeComposantes(sortie(1), 1, "solution", 1);
}

void ISTDMCourbure::calcule()
{
  // The factor stays 1 for an entry farther than d1, whose size is then left unchanged.
  double a = 1.0;
  const double delta = std::fabs(scalaire(entree(0)));
  const double d0 = scalaire(entree(1)), d1 = scalaire(entree(2));
  if (d1 >= delta) {
    const double kappa = scalaire(entree(3));
    const double f1 = scalaire(entree(4)), f0 = scalaire(entree(5)), fm = scalaire(entree(6));
    const double w = scalaire(entree(7));
    // Goes from 0 at d0 to 1 at d1. If d0 equals d1, delta cannot exceed d0 inside this branch, so
    // there is no division by zero.
    const double distance = delta > d0 ? (delta - d0) / (d1 - d0) : 0.0;
    // Maps the curvature to a bounded value: 1 for zero curvature, 1/2 when its magnitude equals
    // w, towards 0 when it is large. F1 is thus the factor for a flat shape and F0 the limit for a
    // strongly curved one.
    const double q = w / (std::fabs(kappa) + w);
    // The quadratic through (0, F0), (1/2, Fm) and (1, F1).
    const double p = 2.0 * (f1 - 2.0 * fm + f0) * q * q + (4.0 * fm - 3.0 * f0 - f1) * q + f0;
    // Fades the curvature factor out with distance: p = 0.5 halfway between d0 and d1 gives 0.75.
    a = (1.0 - distance) * p + distance;
    ItemChamp& s = sortie(0);
    // The output is scaled in place, so it must already hold a size, and a second sweep would
    // scale it again.
    for (unsigned k = 0; k < s.getNbComposantes(); ++k) s.getValeurs()[k] *= a;
  }
  // The second output is optional and receives the factor, including the 1 of distant entries.
  if (nbSorties() > 1) sortie(1).getValeurs()[0] = a;
}

void ISTailleDeMailleParametre::prepare()
{
  const std::size_t n = nbEntrees();
  // Input 0 is the parameter, input 1 the count n, inputs 2 to n + 2 the bounds, inputs n + 3 to
  // 2n + 2 the interval sizes, and input 2n + 3 the size outside the intervals.
  if (n < 6 || n % 2 != 0)
    ARRET_PARTAGE("Erreur : l'item %s attend 2n + 4 champs parametres avec n >= 1 intervalles, il en a %zu\n",
                  nomClasse, n);
  for (std::size_t k = 0; k < n; ++k) exigeComposantes(entree(k), 1, "parametre", k);
  exigeComposantes(sortie(0), 1, "solution", 0);
}

void ISTailleDeMailleParametre::calcule()
{
  const double p = std::fabs(scalaire(entree(0)));
  const double compte = std::trunc(scalaire(entree(1)));
  if (compte == 0.0) ErreurFatale("Le nombre d'intervale défini est 0 !!!\n");
  // The count is a value of the entry: it must match the inputs the model
  // gave, which fix the layout for every entry.
  const std::size_t n = (nbEntrees() - 4) / 2;
  if (compte != static_cast<double>(n))
    ErreurFatale("Erreur : l'item %s : %g intervalles annonces, les %zu champs parametres en donnent %zu\n", nomClasse,
                 compte, nbEntrees(), n);
  // Kept when the parameter lies below the first bound, or at or above the last one.
  double taille = scalaire(entree(2 * n + 3));
  if (!(scalaire(entree(2)) > p)) {
    // The first bound above p closes its interval, so the bounds must increase and each interval
    // includes its lower end. With n = 2 and bounds 0, 1, 2, p = 1.5 stops at i = 2 and takes
    // input 6; p = 1 does the same.
    for (std::size_t i = 1; i <= n; ++i)
      if (scalaire(entree(2 + i)) > p) {
        taille = scalaire(entree(n + 2 + i));
        break;
      }
  }
  sortie(0).getValeurs()[0] = taille;
  if (taille == 0.0) std::printf("stop\n");
}

void enregistreItemsMetriquesAnalytiques()
{
  enregistreItem<ISMetriquePolaireSpherique>();
  enregistreItem<ISMetriqueDiagonale>();
  enregistreItem<ISMetriqueCylindrique>();
}

} // namespace nuv
