/*
 * Lays a regular grid of square or cubic cells over a mesh, fills it as elements become active and
 * places nuclei in the new cells. initialise comes first: it sets the cell edge, the box and the
 * strides used by every conversion between cell number and position. lireSitesGermination then
 * checks the nucleation records and indexes them by offset, keeping the address of the caller's
 * lists, which germeCellulesNouvelles reads again later. activeNouveauxElements stores the cells
 * whose centre belongs to a newly active element. A separate journal of returned cells is
 * append-only between truncations, so an earlier state can be restored.
 */
#include <petscsys.h>

#include "automate/GestionCellules.h"

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/Structure.h"
#include "automate/DonneesCellulaire.h"
#include "champs/parallele/Champ_Par.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>

namespace {
// The largest value of a 32-bit unsigned cell number, 2^32 - 1, used as the limit on the total
// number of cells.
constexpr std::uint64_t nbCellulesMax = 4294967295u;
} // namespace

GestionCellules::GestionCellules(bool creationAuto, bool allocationAuto)
  : creationAuto(creationAuto), allocationAuto(allocationAuto)
{
}

GestionCellules::~GestionCellules() = default;

void GestionCellules::Copy(const GestionCellules& source)
{
  // The root process stops here with the reason; the other processes go on to the next statement
  // and stop there.
  if (estProcesseurRacine()) ErreurFatale("Copy() pas implemente pour ce type de GestionCellules!!!!\n");
  ErreurFatale("%s", "");
}

void GestionCellules::restaure(const GestionCellules& instantane)
{
  if (estProcesseurRacine()) ErreurFatale("Copy() pas implemente pour ce type de GestionCellules!!!!\n");
  ErreurFatale("%s", "");
}

void GestionCellules::CopyClean()
{
  if (estProcesseurRacine()) ErreurFatale("Copy-clean non implementee\n");
  ErreurFatale("%s", "");
}

void GestionCellules::ajouteCelluleRendue(const CelluleRendue& rendue)
{
  // The index is taken before the push, when the size equals the position the record is about to
  // get: with 4 records in the journal, the new one is number 4.
  derniereRendue[rendue.cellule] = cellulesRendues.size();
  cellulesRendues.push_back(rendue);
}

// Cancels the return of cell c by appending a record with rendue false instead of erasing the old
// one. Cell 7 returned in record 2 and taken back in record 5 becomes returned again if the
// journal is cut to 5 records. Nothing happens when the cell has no record or was already taken
// back.
void GestionCellules::reprendCelluleRendue(std::uint32_t c)
{
  const auto derniere = derniereRendue.find(c);
  if (derniere == derniereRendue.end() || !cellulesRendues[derniere->second].rendue) return;
  CelluleRendue reprise;
  reprise.cellule = c;
  reprise.rendue = false;
  derniere->second = cellulesRendues.size();
  cellulesRendues.push_back(reprise);
}

// Record i still holds only if it is a return and the latest record of its cell; an older return
// of the same cell answers false.
bool GestionCellules::estRendueEnCours(std::size_t i) const
{
  if (i >= cellulesRendues.size() || !cellulesRendues[i].rendue) return false;
  const auto derniere = derniereRendue.find(cellulesRendues[i].cellule);
  return derniere != derniereRendue.end() && derniere->second == i;
}

void GestionCellules::tronqueCellulesRendues(std::size_t n)
{
  if (n >= cellulesRendues.size()) return;
  cellulesRendues.resize(n);
  derniereRendue.clear();
  // Replayed in increasing order so that, for a cell with several records, the last one kept
  // overwrites the earlier ones in the map.
  for (std::size_t i = 0; i < n; ++i) derniereRendue[cellulesRendues[i].cellule] = i;
}

void GestionCellules::gardeCellulesRendues(const std::vector<char>& garde)
{
  std::size_t n = 0;
  // Compacts in place and keeps the order: n never passes i, so no record is overwritten before it
  // is read. A record beyond the end of garde is dropped.
  for (std::size_t i = 0; i < cellulesRendues.size(); ++i)
    if (i < garde.size() && garde[i]) cellulesRendues[n++] = cellulesRendues[i];
  cellulesRendues.resize(n);
  // The positions have shifted, so the map from cell to latest record is rebuilt from scratch.
  derniereRendue.clear();
  for (std::size_t i = 0; i < n; ++i) derniereRendue[cellulesRendues[i].cellule] = i;
}

// The element noted when the cell was returned, or -1 if the cell has no record or its latest
// record takes the return back.
int GestionCellules::elementRendu(std::uint32_t c) const
{
  const auto derniere = derniereRendue.find(c);
  if (derniere == derniereRendue.end() || !cellulesRendues[derniere->second].rendue) return -1;
  return cellulesRendues[derniere->second].element;
}

void GestionCellules::setVoisins(std::uint32_t k, EntreeCellule** voisins)
{
  std::printf("setVoisins non implemente\n");
}

void GestionCellules::centreCellule(std::uint32_t k, double* x) const
{
  // Peels the indices off from the last axis, whose stride is the largest. In 2-D with 10 cells
  // per row, k = 23 gives index 2 on y, remainder 3 on x, hence a centre 3.5 h and 2.5 h from the
  // corner. The last axis is not bounded: a number beyond the grid gives a centre beyond it, which
  // estCelluleValide relies on.
  for (int i = dimension - 1; i >= 0; --i) {
    const std::uint32_t c = k / deplacements[i];
    x[i] = (c + 0.5) * pasCellule + boite[i];
    k %= deplacements[i];
  }
}

std::uint32_t GestionCellules::numeroCellule(const double* x) const
{
  // Unsigned arithmetic, as the numbers are: a point outside the box wraps.
  std::uint32_t k = 0;
  for (int i = 0; i < dimension; ++i) {
    const double c = std::floor((x[i] - boite[i]) / pasCellule);
    // Converting a double that does not fit the integer type is undefined, so a huge or NaN index
    // counts as 0. A negative index wraps: -1 on the first axis lowers k by 1 and names the last
    // cell of the row before.
    const auto ci = std::abs(c) < 9e18 ? static_cast<std::int64_t>(c) : 0;
    k += static_cast<std::uint32_t>(ci) * deplacements[i];
  }
  return k;
}

bool GestionCellules::estDansBoite(const double* x, const double* b) const
{
  // The box holds its d lower bounds, then its d upper bounds, both included. The negated test
  // makes a NaN coordinate count as outside.
  for (int i = 0; i < dimension; ++i)
    if (!(b[i] <= x[i] && x[i] <= b[dimension + i])) return false;
  return true;
}

bool GestionCellules::estCelluleValide(std::uint32_t k) const
{
  double x[3];
  centreCellule(k, x);
  return estDansBoite(x, boite.data());
}

bool GestionCellules::estDansDomaine(const double* x) const { return estDansBoite(x, boite.data()); }

void GestionCellules::placeCelluleVerifiee(std::uint32_t k, const EntreeCellule& e)
{
  // The storage of the cell's element is created on demand. A negative element has nothing to
  // create, so a cell still without a slot ends the run below instead of being written outside the
  // storage.
  if (trouveEntree(k) == fin() && e.element >= 0) ajouteElement(e.element, nullptr);
  if (trouveEntree(k) == fin())
    ErreurFatale("Erreur : la cellule %u n'est pas stockee sur ce processus (element %d)\n", k, e.element);
  placeCellule(k, e);
}

// Sets the grid from cell edge h and either the given box or the mesh's own box. The mesh must
// have been given beforehand, and whatever the grid stored is emptied.
void GestionCellules::initialise(double h, double f, const double* boiteDonnee)
{
  if (!maillage) ErreurFatale("Erreur : GestionCellules::initialise, aucun maillage n'est donne a la grille\n");
  // Written as a negated comparison so that a NaN edge is refused along with zero and negative
  // ones.
  if (!(h > 0.0) || !std::isfinite(h))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la taille des cellules de l'automate doit etre positive (%g)\n", h);
  pasCellule = h;
  // The size coefficient is raised to 1 when a smaller one is given.
  coeffTaille = f < 1.0 ? 1.0 : f;
  dimension = maillage->donneDimension();
  nbSommets = maillage->donneNbSommets();
  const int d = dimension;
  if (d != 2 && d != 3)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la grille de l'automate demande un maillage 2D ou 3D (dimension %d)\n", d);

  // A second call starts from fresh arrays and an empty storage.
  videStockage();
  boite.assign(2 * d, 0.0);
  boiteLocale.assign(2 * d, 0.0);
  nbCellules.assign(d, 0);
  nbCellulesLocales.assign(d, 0);
  deplacements.assign(d + 1, 0);
  deplacementsLocaux.assign(d + 1, 0);
  nbCellulesActives.assign(d, 0);
  deplacementsActifs.assign(d + 1, 0);
  boiteActive.assign(2 * d, 0.0);
  boiteElementsActifs.assign(2 * d, 0.0);

  if (boiteDonnee) {
    for (int i = 0; i < 2 * d; ++i) boite[i] = boiteDonnee[i];
    for (int i = 0; i < d; ++i)
      if (!std::isfinite(boite[i]) || !std::isfinite(boite[d + i]) || boite[d + i] < boite[i])
        ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la boite globale de l'automate est invalide sur l'axe %d (%g, %g)\n",
                             i, boite[i], boite[d + i]);
  } else {
    maillage->calculeBoiteGlobale(boite.data(), boite.data() + d);
  }

  if (estProcesseurMaitre()) {
    std::cout << "Nb d'elements : " << maillage->nbElementsLocaux() << "\n";
    std::cout << "Dimension du maillage : " << d << " Degres de liberte : " << nbSommets << "\n";
  }

  // One cell is added on each side, so a cell at the edge of the requested box still has
  // neighbours inside the grid.
  for (int i = 0; i < d; ++i) {
    boite[i] -= h;
    boite[d + i] += h;
  }

  // Counts and steps, checked in 64 bits: the numbers must fit 32 bits.
  std::uint64_t total = 1;
  bool tropGrand = false;
  for (int i = 0; i < d; ++i) {
    // Rounds the width to the nearest whole number of cells: 12.4 h gives 12 and 12.6 h gives 13.
    // The box may therefore end a little before or after the last cell. The 1e-7 keeps a width
    // that rounding left just under a half from losing a cell.
    const double largeur = std::floor((boite[d + i] - boite[i]) / h + 0.5 + 1e-7);
    // Checked as a double before the conversion, since a value too large for 32 bits could not be
    // converted; the negation also catches NaN.
    if (!(largeur <= static_cast<double>(nbCellulesMax))) {
      tropGrand = true;
      break;
    }
    nbCellules[i] = static_cast<std::uint32_t>(largeur);
    // The product cannot overflow 64 bits: both factors are at most 2^32 - 1 here, because the
    // total is checked after each axis.
    total *= nbCellules[i];
    if (total > nbCellulesMax) {
      tropGrand = true;
      break;
    }
  }
  // Stride of each axis, the total coming last: a grid of 12 by 8 cells gives 1, 12, 96. Strides
  // are formed only once the total is known to fit.
  deplacements[0] = 1;
  if (!tropGrand)
    for (int i = 0; i < d; ++i) deplacements[i + 1] = nbCellules[i] * deplacements[i];

  if (estProcesseurMaitre() && !tropGrand) {
    std::ostringstream ligne;
    ligne << "Nb cellules total= " << deplacements[d] << "/" << nbCellulesMax << " soit "
          << 100.0 * deplacements[d] / static_cast<double>(nbCellulesMax) << "%\n";
    std::cout << ligne.str() << std::flush;
  }
  if (tropGrand) ErreurFatalePartagee(true, "probleme : il y a trop de cellules\n");

  // Uses the corner, edge and dimension set above, so it cannot be moved before them.
  ajusteBoiteLocale();
  initialiseBoiteActive();
  // Starts as an inverted box, lower bounds at the grid's top and upper bounds at its bottom: it
  // contains no point, and a min/max with a first box inside the grid yields exactly that box.
  for (int i = 0; i < d; ++i) {
    boiteElementsActifs[i] = boite[d + i];
    boiteElementsActifs[d + i] = boite[i];
  }
}

void GestionCellules::snapBoite(double* b) const
{
  // Outward to cell edges: the first cell kept is the last one whose centre
  // lies at least 1e-7 h below the lower bound, the last cell kept the first
  // one whose centre lies at least 1e-7 h above the upper bound.
  const int d = dimension;
  const double h = pasCellule;
  for (int i = 0; i < d; ++i) {
    const double o = boite[i];
    // With corner 0 and h = 1, bounds 3.2 and 5.9 become 2 and 7: cell 2 has its centre at 2.5,
    // below 3.2, and cell 6 at 6.5, above 5.9. A bound that falls on a centre takes one more cell,
    // so 3.5 also becomes 2.
    b[i] = o + h + (std::floor((b[i] - o) / h - 0.5 - 1e-7) - 1.0) * h;
    b[d + i] = o + h + (std::ceil((b[d + i] - o) / h - 1.5 + 1e-7) + 1.0) * h;
  }
}

// Box of this process's part of the mesh, widened to whole cells, with its cell counts and
// strides. It is aligned on the global grid, so boite must already be final.
void GestionCellules::ajusteBoiteLocale()
{
  const int d = dimension;
  double min[3], max[3];
  maillage->calculeBoiteLocale(min, max);
  bool vide = false;
  for (int i = 0; i < d; ++i) {
    boiteLocale[i] = min[i];
    boiteLocale[d + i] = max[i];
    // A maximum below the minimum on one axis is enough to treat the process as having no node.
    if (max[i] < min[i]) vide = true;
  }
  if (vide) {
    // A process without node: an empty box at the grid's corner.
    for (int i = 0; i < d; ++i) boiteLocale[i] = boiteLocale[d + i] = boite[i];
  } else {
    snapBoite(boiteLocale.data());
  }
  deplacementsLocaux[0] = 1;
  for (int i = 0; i < d; ++i) {
    // The snapped width is a whole number of cells up to rounding error, which the added half
    // absorbs: from 2 to 7 with h = 1 gives 5. The empty box gives 0 cells.
    nbCellulesLocales[i] = static_cast<int>(std::floor((boiteLocale[d + i] - boiteLocale[i]) / pasCellule + 0.5));
    deplacementsLocaux[i + 1] = nbCellulesLocales[i] * deplacementsLocaux[i];
  }
}

bool GestionCellules::boiteConcernee(const double* enregistrement, const double* q) const
{
  // The flag read as an integer: a value of magnitude 1 or more.
  if (std::fabs(enregistrement[0]) >= 1.0) return true;
  // The record is the flag followed by a box; q has the same layout as that box, lower corner then
  // upper corner.
  const double* b = enregistrement + 1;
  return estDansBoite(q, b) || estDansBoite(q + dimension, b);
}

void GestionCellules::signaleMotCleRemplace(const std::string& ancien, const std::string& nouveau)
{
  std::ostringstream texte;
  for (int i = 0; i < 100; ++i)
    texte << "##### ATTENTION! ##### le mot-cle " << ancien << " a ete remplace par " << nouveau << "\n";
  std::cout << texte.str() << std::flush;
}

bool GestionCellules::remplissageCritique() const
{
  if (bufferIllimite || tailleBuffer == 0) return false;
  // Critical from 80 % of the allowed size: 800 records for a buffer of 1000. An unlimited buffer
  // or one of size 0 is never critical.
  return static_cast<double>(sortie.size()) >= 0.8 * tailleBuffer;
}

// --- Nucleation sites and the cells of new active elements ----------------------

namespace {

int rangGrille() { return contexteParallele ? contexteParallele->donneRang() : 0; }

// The most nuclei a zone may draw per cell on average: far more than any
// use (one per cell is the density -1 mode), few enough that the waiting
// nuclei stay within a small multiple of the cells.
constexpr int nbGermesParCelluleMax = 100;

// The record code at the start of a record: its value truncated, or a value
// that no code has when it is not a representable integer.
int codeSite(double v)
{
  // The bound comes before the cast, which is undefined out of range, and NaN fails it too. The
  // value returned then has length 0 in longueurSite, so the reader rejects the record.
  if (!(std::fabs(v) < 2147483647.0)) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Record length of a known code, 0 for an unknown one.
int longueurSite(int code, int d)
{
  // Each length counts the code itself. For a zone it covers the code, 2d box values (or a point
  // and a normal), the germ type, density, mean, deviation and 2d - 3 angles: 10 values in 2-D, 14
  // in 3-D. A fixed site has code, position, threshold and angles, 5 or 8 values; code 3 has no
  // angles. A predetermined zone has code, box, type and angles, 7 or 11 values.
  switch (code) {
  case 0:
  case 5:
  case 7:
    return 4 * d + 2;
  case 1:
  case 4:
    return 3 * d - 1;
  case 3:
    return d + 2;
  case 6:
    return 4 * d - 1;
  default:
    return 0;
  }
}

void ecritValeurs(std::ostream& o, const char* titre, const double* v, int n, bool simple)
{
  o << titre;
  for (int i = 0; i < n; ++i) {
    if (simple)
      o << static_cast<float>(v[i]) << " ";
    else
      o << v[i] << " ";
  }
  o << "\n";
}

} // namespace

void GestionCellules::lireSitesGermination(std::vector<std::vector<double>>& sites, TableGrains& tableGrains,
                                           std::ostream& journal, bool avecEnthalpie, bool avecEtendue)
{
  // True when x falls in a cell of the grid along every axis.
  const auto dansUneCellule = [this](const double* x) {
    for (int i = 0; i < dimension; ++i) {
      const double c = std::floor((x[i] - boite[i]) / pasCellule);
      if (!(c >= 0.0 && c < static_cast<double>(nbCellules[i]))) return false;
    }
    return true;
  };
  zonesSites.clear();
  cellulesFixes.clear();
  sitesFixes.clear();
  compteursZones.clear();
  grainsPredetermines.clear();
  zoneSurfaciqueMaillage = false;
  enthalpie = avecEnthalpie;
  facteurElongation = avecEtendue;
  // The indices built below are offsets into these lists, so the lists must outlive the grid's use
  // of them and keep their layout.
  sitesGermination = &sites;
  // Number of the next predetermined grain. It runs on across structures in reading order, so
  // identical lists give the same numbers on every process.
  int g = 0;

  const bool maitre = estProcesseurMaitre();
  const int d = dimension;
  // Number of orientation angles: 1 in 2-D, 3 in 3-D.
  const int a = 2 * d - 3;
  const double h = pasCellule;
  if (maitre) journal << "\n" << "Sites de germination :" << "\n";
  // A zone's density (per unit volume, -1 for one draw per cell) sets how
  // many nuclei its cells take: a count that is not a number, or more
  // nuclei per cell than any run can use, is refused before it sizes
  // anything. The lists are the same on every process: all of them stop.
  const auto verifieDensite = [&](int p, double densite) {
    if (densite == -1.0) return;
    // A density of 1e9 with h = 1e-3 in 3-D is 1 nucleus per cell and passes; 1e12 would be 1000
    // and stops the run. Surface densities must be divided by h before this check.
    const double parCellule = densite * std::pow(h, d);
    if (!std::isfinite(parCellule) || parCellule > nbGermesParCelluleMax)
      ErreurFatalePartagee(maitre,
                           "Erreur : une zone de germination de la structure %d a une densite de %g, soit %g germes par "
                           "cellule (au plus %d)\n",
                           p, densite, parCellule, nbGermesParCelluleMax);
  };

  const int nbStructures = static_cast<int>(sites.size());
  zonesSites.resize(nbStructures);
  cellulesFixes.resize(nbStructures);
  sitesFixes.resize(nbStructures);
  compteursZones.resize(nbStructures);
  premiersSitesFixes.assign(nbStructures, {});
  for (int p = 0; p < nbStructures; ++p) {
    std::vector<double>& L = sites[p];
    const std::size_t n = L.size();
    std::size_t q = 0;
    while (q < n) {
      const int code = codeSite(L[q]);
      // Records follow one another without separator, so the code gives the only way to find the
      // next one; an unknown code has to stop the reading.
      const int longueur = longueurSite(code, d);
      if (longueur == 0)
        ErreurFatalePartagee(maitre,
                             "Erreur dans le fichier de sites de germination de la structure %d : type de sites (%d) "
                             "inconnu.\n",
                             p, code);
      // Catches a truncated last record before any of its values is read. The subtraction cannot
      // wrap, since q < n in this loop.
      if (static_cast<std::size_t>(longueur) > n - q)
        ErreurFatalePartagee(maitre, "Erreur dans le fichier de sites de germinations!!!\n");
      double* r = L.data() + q;
      const int position = static_cast<int>(q);
      switch (code) {
      case 0:
      case 7:
        if (maitre) {
          if (code == 0)
            journal << "\tZone volumique (structure " << p << ")\n";
          else
            journal << "\tZone surfacique (maillage) (structure " << p << ")\n";
          journal << "\t\tDensite = " << r[2 * d + 2] << "\n";
          journal << "\t\tdTm = " << r[2 * d + 3] << "\n";
          journal << "\t\tdTs = " << r[2 * d + 4] << "\n";
          journal << "\t\tType = " << r[2 * d + 1] << "\n";
          ecritValeurs(journal, "\t\tEuler = ", r + 2 * d + 5, a, true);
        }
        // A mesh-surface zone's density is per unit area, as a plane zone's.
        if (code == 7) {
          zoneSurfaciqueMaillage = true;
          // Turns a density per area into one per volume for a layer one cell thick: 1e6 with h =
          // 1e-3 becomes 1e9, or 1 nucleus per cell in 3-D. The caller's list is changed, so
          // reading the same list twice would divide twice. The marker -1 is left alone.
          if (r[2 * d + 2] != -1.0) r[2 * d + 2] /= h;
        }
        verifieDensite(p, r[2 * d + 2]);
        zonesSites[p].push_back(position);
        break;
      case 1:
      case 4:
      case 3: {
        // Inside the box and inside a cell: the box reaches up to half a
        // cell past the last one, where the number would wrap to the
        // opposite face.
        if (!estDansBoite(r + 1, boite.data()) || !dansUneCellule(r + 1)) break;
        const std::uint32_t c = numeroCellule(r + 1);
        if (maitre) {
          if (code == 3)
            journal << "\tSpherolite fixe (cellule " << c << ", structure" << p << ")\n";
          else
            journal << "\tOctaedre fixe (cellule " << c << ", structure " << p << ")\n";
          ecritValeurs(journal, "\t\tPosition = ", r + 1, d, false);
          if (code != 3) ecritValeurs(journal, "\t\tEuler = ", r + d + 2, a, true);
          journal << "\t\tdT = " << r[d + 1] << "\n";
        }
        // The two lists go in step: entry k of one is the cell of the site whose record starts at
        // entry k of the other. A site refused above enters neither.
        cellulesFixes[p].push_back(c);
        sitesFixes[p].push_back(position);
        if (code == 3 || maitre) std::cout << rangGrille() << "> site fixe sur " << c << std::endl;
        break;
      }
      case 5: {
        if (maitre) {
          journal << "\tZone surfacique plane (structure " << p << ")\n";
          ecritValeurs(journal, "\t\tNormale = ", r + d + 1, d, false);
          journal << "\t\tDensite = " << r[2 * d + 2] << "\n";
          journal << "\t\tdTm = " << r[2 * d + 3] << "\n";
          journal << "\t\tdTs = " << r[2 * d + 4] << "\n";
          journal << "\t\tType = " << r[2 * d + 1] << "\n";
          ecritValeurs(journal, "\t\tEuler = ", r + 2 * d + 5, a, true);
        }
        double norme = 0.0;
        for (int i = 0; i < d; ++i) norme += r[d + 1 + i] * r[d + 1 + i];
        norme = std::sqrt(norme);
        // The lists are the same on every process: all of them stop here.
        if (!(norme > 0.0) || !std::isfinite(norme))
          ErreurFatalePartagee(estProcesseurMaitre(),
                               "Erreur : la zone plane de germination de la structure %d a une normale nulle\n", p);
        // Normalised in place, because germeCellulesNouvelles projects on this vector and takes
        // the result as a distance.
        for (int i = 0; i < d; ++i) r[d + 1 + i] /= norme;
        if (r[2 * d + 2] != -1.0) r[2 * d + 2] /= h;
        verifieDensite(p, r[2 * d + 2]);
        zonesSites[p].push_back(position);
        break;
      }
      case 6: {
        if (maitre) {
          journal << "\tZone predeterminee (structure " << p << ")\n";
          journal << "\t\tType = " << r[2 * d + 1] << "\n";
          journal << "\t\tN\xB0 du grain = " << g << "\n";
        }
        zonesSites[p].push_back(position);
        const int t = codeSite(r[2 * d + 1]);
        DCGrain* grain = nullptr;
        // Types 1 and 4 carry an orientation, type 3 has none and uses the constructor without
        // angles; another type stops the run.
        if (t == 1 || t == 4) {
          float angles[3];
          for (int i = 0; i < a; ++i) angles[i] = static_cast<float>(r[2 * d + 2 + i]);
          grain = new DCGrain(g, p, d, angles, enthalpie, facteurElongation);
        } else if (t == 3) {
          grain = new DCGrain(g, p, enthalpie, facteurElongation);
        } else {
          ErreurFatalePartagee(maitre, "Erreur: type de germes (%d) inconnu pour la structure %d (zone predeterminee)\n",
                               t, p);
        }
        // A number already in the table keeps its grain; the new one is not used.
        if (!tableGrains.emplace(g, grain).second) delete grain;
        // germeCellulesNouvelles finds the grain again by this pair, the structure and the offset
        // of the record.
        grainsPredetermines[{p, position}] = g;
        ++g;
        break;
      }
      default:
        break;
      }
      q += static_cast<std::size_t>(longueur);
    }
    // emplace keeps the first entry, so when two fixed sites of a structure fall in one cell the
    // earlier one wins: cells 12, 30, 12 give 12 -> 0 and 30 -> 1.
    for (std::size_t k = 0; k < cellulesFixes[p].size(); ++k) premiersSitesFixes[p].emplace(cellulesFixes[p][k], k);
    if (zonesSites[p].empty())
      compteursZones[p].clear();
    else
      compteursZones[p].assign(zonesSites[p].size(), 0.0);
  }
  journal.flush();
}

// Range of candidate cells for a box. With corner 0 and h = 1, bounds 3.2 and 5.9 give indices 3
// to 6; the centre of cell 6, at 6.5, is past the box, so the caller must still test each centre.
GestionCellules::BoiteCellules GestionCellules::boiteCellules(const double* lo, const double* hi) const
{
  BoiteCellules b;
  b.total = 1;
  const double h = pasCellule;
  for (int k = 0; k < dimension; ++k) {
    const long long n0 = static_cast<long long>(std::floor((lo[k] - boite[k] + 0.5 * h) / h));
    const long long n1 = static_cast<long long>(std::floor((hi[k] - boite[k] + 0.5 * h) / h));
    // Indices outside the grid name no cell.
    b.debut[k] = std::max(n0, 0LL);
    // Depends on debut already being clamped. A box outside the grid gives 0 on an axis, hence a
    // total of 0, and the caller's loop does not run.
    b.nb[k] = std::max(0LL, std::min(n1, static_cast<long long>(nbCellules[k]) - 1) - b.debut[k] + 1);
    b.total *= b.nb[k];
  }
  return b;
}

// Number and centre of the m-th cell of the range, the first axis varying fastest. With counts 4
// and 3 starting at 3 and 5, m = 6 gives indices 5 and 6. m must be below the total, which also
// ensures that no count is 0 in the divisions.
std::uint32_t GestionCellules::celluleDeBoite(const BoiteCellules& b, long long m, double* centre) const
{
  std::uint32_t numero = 0;
  for (int k = 0; k < dimension; ++k) {
    const long long i = b.debut[k] + m % b.nb[k];
    m /= b.nb[k];
    numero += static_cast<std::uint32_t>(i) * deplacements[k];
    centre[k] = (i + 0.5) * pasCellule + boite[k];
  }
  return numero;
}

// Tells whether the element keeps a point given by its barycentric coordinates: -1 if it does,
// otherwise the face through which the point leaves. For a point on a shared face the answer
// depends on the face's direction, so that one of the two elements keeps it and the other gives it
// up.
int GestionCellules::faceQuittee(const KvPartitionnement::MaillageT* maillage, int e, const Simplex& simplexe,
                                 const double* lambda)
{
  const int d = simplexe.getDimension();
  // Coordinates within this distance of 0 count as lying on the face, whichever sign rounding gave
  // them.
  constexpr double surFace = 1e-12;
  bool bord = false;
  for (int j = 0; j <= d; ++j) {
    if (lambda[j] > surFace) continue;
    // Clearly outside: the first such face is returned without looking at the others.
    if (lambda[j] < -surFace) return j;
    bord = true;
  }
  // Strictly inside, the common case, settled without reading neighbours or gradients.
  if (!bord) return -1;
  const bool complet = simplexe.getNbNoeuds() == d + 1;
  const bool voisins = maillage != nullptr && maillage->aVoisinsElements();
  for (int j = 0; j <= d; ++j) {
    if (lambda[j] > surFace) continue;
    bool partagee = complet && voisins;
    if (partagee) {
      const auto paire = maillage->donneVoisinPaire(e, j);
      // The face is shared if its neighbour belongs to another process or is a valid local
      // element; otherwise it is on the mesh boundary.
      partagee = paire.donneProc() != maillage->donneRang() ||
                 (paire.numero >= 0 && paire.numero < maillage->nbElementsLocaux());
    }
    // A face of the mesh boundary, or an element without its neighbours:
    // the inclusive test.
    if (!partagee) {
      // With no element beyond to take the point, an exact 0 is kept and the slightest negative
      // value is refused.
      if (lambda[j] < 0.0) return j;
      continue;
    }
    // The gradient of lambda_j: row j - 1 of the inverse Jacobian, minus
    // the sum of the rows for lambda_0.
    double g[3] = {0.0, 0.0, 0.0};
    double norme = 0.0;
    for (int k = 0; k < d; ++k) {
      if (j > 0) {
        g[k] = simplexe.getLigneGradient(j - 1)[k];
      } else {
        // The coordinates add up to 1, so their gradients add up to 0 and the one for vertex 0 is
        // minus the sum of the others.
        for (int l = 0; l < d; ++l) g[k] -= simplexe.getLigneGradient(l)[k];
      }
      norme = std::max(norme, std::fabs(g[k]));
    }
    // Finds the first axis on which the gradient really varies; components below 1e-9 of the
    // largest are rounding noise and could otherwise choose a different axis in each element.
    int k = 0;
    while (k < d && std::fabs(g[k]) <= 1e-9 * norme) ++k;
    // The gradients seen from the two sides of a face point in opposite directions, so this sign
    // differs between them. On a face normal to x, the element on the low side keeps the point. A
    // zero gradient gives the point up.
    if (k == d || g[k] > 0.0) return j;
  }
  return -1;
}

// Walks from e through the faces the point leaves by, until an element keeps it. Returns that
// element, -1 if the walk enters another process, or e itself if it reaches the mesh boundary, has
// no neighbours to follow or is not settled after 64 steps. On return, simplexe and lambda
// describe the last element tested, which can differ from the one returned.
int GestionCellules::elementDuCentre(KvPartitionnement::MaillageT* maillage, int e, Simplex& simplexe, const double* x,
                                     double* lambda)
{
  // A walk of a few steps: the point lies on faces of e, or near.
  int q = e;
  for (int pas = 0; pas < 64; ++pas) {
    maillage->remplitSimplex(q, &simplexe);
    lot::coordonneesBarycentriques(simplexe, x, lambda);
    const int j = faceQuittee(maillage, q, simplexe, lambda);
    if (j < 0) return q;
    if (!maillage->aVoisinsElements()) return e;
    const auto paire = maillage->donneVoisinPaire(q, j);
    if (paire.donneProc() != maillage->donneRang()) return -1;
    if (paire.numero < 0 || paire.numero >= maillage->nbElementsLocaux()) return e;
    q = paire.numero;
  }
  return e;
}

void GestionCellules::activeNouveauxElements(const std::vector<int>& elements, Champ_Par* crees,
                                             const Champ_Par* liquides, const Champ_Par* actifs)
{
  // An element is handled once: it must be active and not yet marked as created; the mark is set
  // after its cells are placed.
  auto aCreer = [&](int e) { return actifs->getValeur(e, 0) != 0.0 && crees->getValeur(e, 0) == 0.0; };
  if (allocationAuto) {
    std::vector<int> nouveaux;
    for (int e : elements)
      if (aCreer(e)) nouveaux.push_back(e);
    // All the storage is requested in one call, before any cell is placed.
    ajouteElements(nouveaux);
  }
  std::unique_ptr<Simplex> simplexe(maillage->creeSimplex());
  double lambda[4];
  for (int e : elements) {
    if (!aCreer(e)) continue;
    maillage->remplitSimplex(e, simplexe.get());
    double lo[3], hi[3];
    simplexe->boiteEnglobante(lo, hi);
    const BoiteCellules cases = boiteCellules(lo, hi);
    // Both choices are objects shared by many cells, so filling an element allocates no cell data.
    DonneesCellulaire* donnees = liquides->getValeur(e, 0) != 0.0 ? static_cast<DonneesCellulaire*>(DCLiquide::instance())
                                                                  : DCGrainRecreee::instance();
    for (long long m = 0; m < cases.total; ++m) {
      double x[3];
      const std::uint32_t k = celluleDeBoite(cases, m, x);
      // A cell that already holds data keeps it; only empty slots are filled.
      if (trouveCellule(k) != fin()) continue;
      lot::coordonneesBarycentriques(*simplexe, x, lambda);
      if (!centreDansElement(maillage, e, *simplexe, lambda)) continue;
      // Never written outside the stored ranges.
      if (trouveEntree(k) == fin())
        ErreurFatale("Erreur : la cellule %u de l'element %d n'est pas stockee sur ce processus\n", k, e);
      placeCellule(k, {e, donnees});
    }
    *crees->getAdresseValeur(e, 0) = 1.0;
  }
}

// --- Nuclei of the new cells of an element ----------------------------------------

namespace {

std::uint32_t melange(std::uint32_t x)
{
  // Shifts with exclusive or, and multiplications by odd constants modulo 2^32, are all
  // reversible, so two different inputs cannot give the same output.
  x ^= x >> 16;
  x *= 0x85ebca6bu;
  x ^= x >> 13;
  x *= 0xc2b2ae35u;
  x ^= x >> 16;
  return x;
}

// The process generator's recurrence on a state of its own, started from a
// key: the draws of a zone record in an element depend on nothing else.
class SuiteCle {
public:
  // The key parts go in one after the other with a mix between them, so their order counts. The
  // cell is combined last and without a mix, so for one seed, structure and record two cells
  // always start from different states.
  SuiteCle(std::uint32_t graine, int structure, int enregistrement, std::uint32_t cellule)
    : etat(melange(melange(melange(graine ^ 0x9e3779b9u) ^ static_cast<std::uint32_t>(structure)) ^
                   static_cast<std::uint32_t>(enregistrement)) ^
           cellule)
  {
  }
  // r / 32768, r from 0 to 32767: in [0, 1).
  double uniforme() { return tirageAleatoireSur(etat) / 32768.0; }

private:
  std::uint32_t etat;
};

// The values common to all the nuclei of one structure, gathered once per structure.
struct ParametresGerme {
  int d;
  double h;
  bool enthalpie;
  bool etendue;
  int methode;
  double lambda1;
};

void etendueCellule(double* e, const double* x, const ParametresGerme& p)
{
  for (int k = 0; k < p.d; ++k) {
    // Stored as (min, max) per axis: a centre at 2.5 with h = 1 gives 2 and 3.
    e[2 * k] = x[k] - 0.5 * p.h;
    e[2 * k + 1] = x[k] + 0.5 * p.h;
  }
}

// A nucleus of germ type t for structure s centred at X, in the cell of
// centre x; null for an unknown type.
DonneesCellulaire* creeGerme(int t, int s, const double* X, const double* x, const float* angles,
                             const ParametresGerme& p)
{
  DonneesCellulaire* germe = nullptr;
  if (t == 1 || t == 4) {
    // The grain is made for this nucleus alone and has no table number yet, hence -1. That is also
    // why prendGrain is called below, unlike for a predetermined zone, whose nuclei share a grain
    // of the table.
    auto* grain = new DCGrain(-1, s, p.d, angles, p.enthalpie, p.etendue);
    DCOctaedre* o = t == 1 ? new DCOctaedre(grain, p.h / 1000.0, X, 0.0) : new DCEutectique(grain, p.h / 1000.0, X, 0.0);
    o->prendGrain();
    // The extent is that of the whole cell around x, not of the point X, which for a fixed site
    // can be anywhere in the cell.
    if (p.etendue && grain->etendue(0)) etendueCellule(grain->etendue(0), x, p);
    germe = o;
  } else if (t == 3) {
    auto* spherolite = new DCSpherolite(-1, p.h / 1000.0, p.d, X, 0.0, p.enthalpie, p.etendue);
    spherolite->fixeStructure(s);
    germe = spherolite;
  } else {
    return nullptr;
  }
  germe->calculAmax_init(p.methode, p.h, p.lambda1, 0);
  return germe;
}

// Same conversion as codeSite, but an unusable value gives -1, which matches none of the types or
// record codes tested below.
int typeGerme(double v) { return std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : -1; }

} // namespace

// Inserts a nucleus before the first one of the same structure with a larger threshold. From (2,
// s0), (5, s1), (6, s0), adding (4, s0) places it just before 6. The list is thus sorted within
// each structure but not as a whole, and equal thresholds stay in order of arrival.
void GestionCellules::metEnAttente(GermesEnAttente& germesEnAttente, std::uint32_t c, int i, double seuil,
                                   DonneesCellulaire* germe)
{
  GermesCellule& g = germesEnAttente[c];
  const int s = germe->donneStructureId(0);
  auto it = g.germes.begin();
  while (it != g.germes.end() && !(it->first > seuil && it->second->donneStructureId(0) == s)) ++it;
  g.germes.insert(it, {seuil, germe});
  g.element = i;
}

// Gives the new cells of element i their nuclei, in three stages: fixed sites, then for each
// structure the sharing of the cells among its zones, then the draws of each zone.
// lireSitesGermination must have run, otherwise nothing is done. What is left waiting is also
// noted in germesArmes with the same cell, structure and threshold.
void GestionCellules::germeCellulesNouvelles(int i, Simplex& simplexe, const std::vector<std::uint32_t>& nouvelles,
                                             const std::vector<CA::Structure*>& structures, TableGrains& tableGrains,
                                             GermesEnAttente& germesEnAttente)
{
  if (nouvelles.empty() || sitesGermination == nullptr) return;
  const int d = dimension;
  const int a = 2 * d - 3;
  const double h = pasCellule;
  const int nbStructures = std::min(static_cast<int>(structures.size()), static_cast<int>(sitesGermination->size()));
  // A structure seeds this element only where its zone field is exactly 2; one without such a
  // field seeds nothing.
  auto actif = [&](int s) {
    const Champ_Par* zone = structures[s]->donneChampZone();
    return zone != nullptr && zone->getValeur(i, 0) == 2.0;
  };
  auto parametres = [&](int s) {
    return ParametresGerme{d, h, enthalpie, facteurElongation, structures[s]->donneMethodeZonePateuse(),
                           structures[s]->donneLambda1()};
  };

  // Fixed sites.
  for (int s = 0; s < nbStructures && s < static_cast<int>(premiersSitesFixes.size()); ++s) {
    if (premiersSitesFixes[s].empty() || !actif(s)) continue;
    const ParametresGerme p = parametres(s);
    const double* L = (*sitesGermination)[s].data();
    for (std::uint32_t c : nouvelles) {
      const auto k = premiersSitesFixes[s].find(c);
      if (k == premiersSitesFixes[s].end()) continue;
      const double* r = L + sitesFixes[s][k->second];
      const int t = typeGerme(r[0]);
      float angles[3] = {0.0f, 0.0f, 0.0f};
      // A type 3 record ends after its threshold, so reading angles there would run into the next
      // record.
      if (t != 3)
        for (int j = 0; j < a; ++j) angles[j] = static_cast<float>(r[d + 2 + j]);
      double x[3];
      centreCellule(c, x);
      // The nucleus grows from the exact site position, r + 1, while x only places the cell.
      DonneesCellulaire* germe = creeGerme(t, s, r + 1, x, angles, p);
      if (!germe) continue;
      metEnAttente(germesEnAttente, c, i, r[d + 1], germe);
      germesArmes.push_back({c, germe->donneStructureId(0), r[d + 1]});
    }
  }

  // The element's surface faces: a point on each and its normal.
  std::vector<std::array<double, 3>> points, normales;
  std::vector<double> longueurs;
  if (zoneSurfaciqueMaillage && maillage != nullptr) {
    simplexe.calculNormales(nullptr);
    const int rang = maillage->donneRang();
    for (int j = 0; j <= d; ++j) {
      const auto paire = maillage->donneVoisinPaire(i, j);
      // Keeps the faces whose neighbour number, on this process, lies past the local elements:
      // those are the faces on the mesh surface.
      if (paire.donneProc() != rang || paire.numero < maillage->nbElementsLocaux()) continue;
      std::array<double, 3> P{}, N{};
      double l = 0.0;
      for (int k = 0; k < d; ++k) {
        // Vertex j is the one vertex not on face j, so the next one, taken cyclically, is always a
        // point of that face.
        P[k] = simplexe.donneNoeud((j + 1) % (d + 1))[k];
        N[k] = simplexe.getNormaleFace(j)[k];
        l += N[k] * N[k];
      }
      points.push_back(P);
      normales.push_back(N);
      // The normals are not of unit length; the projections below divide by this.
      longueurs.push_back(std::sqrt(l));
    }
  }

  const std::size_t nbNouvelles = nouvelles.size();
  std::vector<double> centres(nbNouvelles * d);
  for (std::size_t m = 0; m < nbNouvelles; ++m) centreCellule(nouvelles[m], centres.data() + m * d);
  std::vector<int> proprietaire(nbNouvelles);
  std::vector<std::vector<std::size_t>> reclamees;

  for (int s = 0; s < nbStructures && s < static_cast<int>(zonesSites.size()); ++s) {
    if (zonesSites[s].empty() || !actif(s)) continue;
    const ParametresGerme p = parametres(s);
    const double* L = (*sitesGermination)[s].data();
    const std::vector<int>& zones = zonesSites[s];
    reclamees.assign(zones.size(), {});

    // Each new cell goes to the first zone record that claims it.
    for (std::size_t m = 0; m < nbNouvelles; ++m) {
      const std::uint32_t c = nouvelles[m];
      const double* x = centres.data() + m * d;
      proprietaire[m] = -1;
      // Records are tried in file order and the first that claims the cell ends the search, so
      // overlapping zones do not add up.
      for (std::size_t b = 0; b < zones.size(); ++b) {
        const double* r = L + zones[b];
        const int code = typeGerme(r[0]);
        bool reclame = false;
        if (code == 0 || code == 6) {
          reclame = estDansBoite(x, r + 1);
        } else if (code == 5) {
          double dist = 0.0;
          // Signed distance from the centre to the plane, the normal having been made unit length
          // on reading.
          for (int k = 0; k < d; ++k) dist += (x[k] - r[1 + k]) * r[d + 1 + k];
          reclame = true;
          // Claims the cell if the foot of the perpendicular from its centre to the plane stays
          // within half a cell on every axis. With normal (0.6, 0.8) and h = 1, a distance of 0.6
          // gives 0.36 and 0.48 and is accepted; 0.7 gives 0.42 and 0.56 and is refused.
          for (int k = 0; k < d; ++k) reclame = reclame && std::fabs(r[d + 1 + k] * dist) - 0.5 * h <= h * 1e-7;
        } else if (code == 7 && estDansBoite(x, r + 1)) {
          // Same test against the plane of each surface face; one success is enough. The plane is
          // not limited to the face, the element's own cells and the zone's box are what bound it.
          for (std::size_t q = 0; q < points.size() && !reclame; ++q) {
            double dist = 0.0;
            for (int k = 0; k < d; ++k) dist += (x[k] - points[q][k]) * normales[q][k] / longueurs[q];
            bool dedans = true;
            for (int k = 0; k < d; ++k)
              dedans = dedans && std::fabs(normales[q][k] / longueurs[q] * dist) - 0.5 * h <= 0.5 * h * 1e-7;
            reclame = dedans;
          }
        }
        if (!reclame) continue;
        // Zones with a density only collect their cells here, since the number of draws depends on
        // how many they get in all.
        if (code != 6) {
          proprietaire[m] = static_cast<int>(b);
          reclamees[b].push_back(m);
          break;
        }
        // A predetermined cell takes its grain's nucleus now.
        const auto gp = grainsPredetermines.find({s, zones[b]});
        const int G = gp == grainsPredetermines.end() ? -1 : gp->second;
        const auto tg = gp == grainsPredetermines.end() ? tableGrains.end() : tableGrains.find(G);
        // Gives null when the table holds an object that is not a DCGrain, and the run then stops
        // like for a missing grain.
        DCGrain* grain = tg == tableGrains.end() ? nullptr : dynamic_cast<DCGrain*>(tg->second);
        if (grain == nullptr)
          ErreurFatale("%d> [GestionCellules] : Erreur de creation du site predetermine (6), grain %d, cellule %u\n",
                       maillage ? maillage->donneRang() : 0, G, c);
        // The grain is shared by all the cells of its zone, so its extent is widened cell by cell
        // instead of being set.
        if (facteurElongation && grain->etendue(0)) {
          double* e = grain->etendue(0);
          for (int k = 0; k < d; ++k) {
            e[2 * k] = std::min(e[2 * k], x[k] - 0.5 * h);
            e[2 * k + 1] = std::max(e[2 * k + 1], x[k] + 0.5 * h);
          }
        }
        const int t = typeGerme(r[2 * d + 1]);
        DonneesCellulaire* germe = nullptr;
        if (t == 1)
          germe = new DCOctaedre(grain, h / 1000.0, x, 0.0);
        else if (t == 4)
          germe = new DCEutectique(grain, h / 1000.0, x, 0.0);
        else if (t == 3) {
          auto* spherolite = new DCSpherolite(G, h / 1000.0, d, x, 0.0, enthalpie, facteurElongation);
          spherolite->fixeStructure(s);
          germe = spherolite;
        }
        if (germe == nullptr) break;
        germe->calculAmax_init(p.methode, h, p.lambda1, 0);
        positionne(c);
        // A cell already stored takes the nucleus at once; otherwise the nucleus waits for the
        // cell.
        if (courante() != fin()) {
          EntreeCellule* entree = courante();
          // The slot must take the returned pointer: joining a liquid cell returns the nucleus
          // itself, and other data may become a new multiple cell.
          entree->donnees = entree->donnees->ajouteStructure(germe);
          ++*grain->nombreCellules(0);
        } else {
          GermesCellule& g = germesEnAttente[c];
          // Threshold 0 and first place: the predetermined nucleus comes ahead of those already
          // waiting in the cell.
          g.germes.emplace_front(0.0, germe);
          g.element = i;
          germesArmes.push_back({c, germe->donneStructureId(0), 0.0});
        }
        break;
      }
    }

    // The draws of each zone record in the cells it claims.
    for (std::size_t b = 0; b < zones.size(); ++b) {
      const double* r = L + zones[b];
      if (typeGerme(r[0]) == 6 || reclamees[b].empty()) continue;
      const std::vector<std::size_t>& cellules = reclamees[b];
      const double densite = r[2 * d + 2];
      const double moyenne = r[2 * d + 3];
      const double ecart = r[2 * d + 4];
      const int t = typeGerme(r[2 * d + 1]);
      const bool chaque = densite == -1.0;
      // The sequence starts from the seed, the structure, the record and the first claimed cell,
      // so the draws do not depend on the order in which elements are handled, but they do depend
      // on the order of the new cells.
      SuiteCle suite(graineGermination, s, zones[b], nouvelles[cellules.front()]);
      const auto nbReclamees = static_cast<double>(cellules.size());
      long long n = static_cast<long long>(cellules.size());
      if (!chaque) {
        // Adding a uniform draw before rounding down keeps the average exact: an expected 2.3
        // gives 2 nuclei in about 70 % of cases and 3 in the rest, so small elements with less
        // than one expected nucleus still get some.
        const double E = densite * std::pow(h, d) * nbReclamees + suite.uniforme();
        n = std::isfinite(E) && E > 0.0 ? static_cast<long long>(std::floor(E)) : 0;
      }
      for (long long j = 0; j < n; ++j) {
        // With density -1, draw j goes to cell j, one each. Otherwise the cell is picked at random
        // with replacement, so one cell can receive several nuclei and another none.
        std::size_t H = static_cast<std::size_t>(j);
        if (!chaque) H = std::min(static_cast<std::size_t>(suite.uniforme() * nbReclamees), cellules.size() - 1);
        const std::size_t m = cellules[H];
        // Two separate statements fix the order of the draws, which the reproducible sequence
        // needs.
        const double u1 = suite.uniforme();
        const double u2 = suite.uniforme();
        // Box-Muller: two uniform draws give a normal one, then scaled by the deviation and
        // shifted by the mean. With mean 5, deviation 1, u1 = 0.5 and u2 = 0, the threshold is
        // about 6.18. A negative result is dropped and not drawn again, so fewer than n nuclei may
        // remain.
        const double seuil = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2) * ecart + moyenne;
        // A first draw of 0 gives an infinite or undefined threshold: spent.
        if (!std::isfinite(seuil) || seuil < 0.0) continue;
        float angles[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < a; ++k) {
          const double v = r[2 * d + 5 + k];
          // -1 in the record asks for a random angle; another value is used as it stands, in
          // degrees.
          if (v != -1.0) {
            angles[k] = static_cast<float>(v);
          } else if (k == 1) {
            // The cosine is what is drawn evenly, not the angle, so that axis directions are
            // spread evenly over the sphere; a draw of 0.5 gives 90 degrees. This second angle
            // exists only in 3-D.
            double w = std::acos(1.0 - 2.0 * suite.uniforme()) * 57.2957795130824;
            // Takes the negative angle when the draw is 0.5 or more, one time in two.
            if (std::floor(2.0 * suite.uniforme()) == 1.0) w = -w;
            angles[k] = static_cast<float>(w);
          } else {
            // Uniform from 180 down to just above -180 degrees.
            angles[k] = static_cast<float>(180.0 - 360.0 * suite.uniforme());
          }
        }
        const double* x = centres.data() + m * d;
        // A drawn nucleus sits at the centre of its cell, so the same point serves as position and
        // as cell centre.
        DonneesCellulaire* germe = creeGerme(t, s, x, x, angles, p);
        if (!germe) continue;
        metEnAttente(germesEnAttente, nouvelles[m], i, seuil, germe);
        germesArmes.push_back({nouvelles[m], germe->donneStructureId(0), seuil});
      }
    }
  }
}
