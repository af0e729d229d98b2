/*
 * Stores the cells of a regular grid in columns along its last axis, each with at most one
 * contiguous index range, so memory follows the active elements. Entry z of column c is LCP[c][z -
 * indexProfil[2c]], for z from indexProfil[2c] up to but excluding indexProfil[2c + 1]. A new
 * shape is prepared in a Disposition: box and counts first, then the extents touched by element
 * boxes, then the columns, until installe makes it current and resets the cursor and the neighbour
 * cache. The same class serves as a snapshot, recognised by a non-empty longueurs.
 */
#include <petscsys.h>

#include "automate/GestionCellulesProfile.h"

#include "automate/DonneesCellulaire.h"
#include "automate/VoisinageCellulaire.h"
#include "champs/parallele/Champ_Par.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

// The end marker of every search and iteration, compared by address.
EntreeCellule marqueurFin;
// What setVoisins gives for a neighbour that is not stored: constant, so a
// write through it faults instead of passing unseen.
const EntreeCellule entreeAbsente{CodeEntree::jamaisRemplie, nullptr};

// The caller owns the array and must release it with delete[]. Every entry starts as never filled
// with no data, which the lookups and the restoration rely on.
EntreeCellule* nouvelleColonne(std::uint32_t longueur)
{
  auto* c = new EntreeCellule[longueur];
  for (std::uint32_t j = 0; j < longueur; ++j) c[j] = {CodeEntree::jamaisRemplie, nullptr};
  return c;
}

// The empty start of a union of boxes of dimension d.
void boiteVide(double* b, int d)
{
  // A box holds its d lower bounds first, then its d upper bounds. Starting inside out, it is
  // replaced entirely by the first box merged into it.
  for (int i = 0; i < d; ++i) {
    b[i] = std::numeric_limits<double>::max();
    b[d + i] = -std::numeric_limits<double>::max();
  }
}

// b becomes the union of b and a.
void fusionneBoite(double* b, const double* a, int d)
{
  for (int i = 0; i < d; ++i) {
    b[i] = std::min(b[i], a[i]);
    b[d + i] = std::max(b[d + i], a[d + i]);
  }
}

// Truncation toward zero of a value that may lie far outside any index.
long long tronque(double x)
{
  // The negated test also catches NaN, which gives the positive bound. The bound of 4e18 stays
  // well under the 64-bit limit of about 9.2e18, so callers can still subtract a start index
  // without overflow.
  if (!(std::fabs(x) < 4e18)) return x < 0 ? -4000000000000000000LL : 4000000000000000000LL;
  return static_cast<long long>(x);
}

// Coordinates of a vertex (number on its owner, owner), own or ghost.
const double* coordonneesSommet(const KvPartitionnement::MaillageT& m, KvPartitionnement::PairOO<int, int> s)
{
  if (s.proc == m.donneRang()) return m.donneCoordonneesNoeud(s.numero);
  // Ghost coordinates lie in a separate array, ranked after the own nodes. With a first index of 0
  // and 100 own nodes, local number 103 is ghost 3, whose coordinates start at offset 9 in 3-D.
  const int local = m.numeroLocalNoeud(s.numero, s.proc);
  const int fantome = local - m.donnePremierIndice() - m.donneNbNoeuds();
  if (local < 0 || fantome < 0 || fantome >= m.nbNoeudsRecouvrement() || !m.donneCoordonneesExternes())
    ErreurFatale("Erreur : la grille de l'automate ne trouve pas les coordonnees du sommet <%d %d>\n", s.numero,
                 s.proc);
  return m.donneCoordonneesExternes() + static_cast<std::ptrdiff_t>(fantome) * m.donneDimension();
}

} // namespace

EntreeCellule* GestionCellulesProfile::donneEntreeAbsente() { return const_cast<EntreeCellule*>(&entreeAbsente); }

// Even an empty storage keeps one slot for the end marker in LCP and one index pair beside it, so
// the iteration can land on column N without a separate bounds test.
GestionCellulesProfile::GestionCellulesProfile(bool creationAuto, bool allocationAuto)
  : GestionCellules(creationAuto, allocationAuto), indexProfil(2, 0), LCP(1, &marqueurFin), courant(&marqueurFin)
{
}

GestionCellulesProfile::~GestionCellulesProfile()
{
  // A snapshot (made by Copy) holds clones of its own: they go with it.
  if (!longueurs.empty()) CopyClean();
  // This frees the entry arrays only. For a live grid the data of the cells is left alone here;
  // videStockage is the method that releases the received ones.
  libereColonnes();
}

// Goes back to the state the constructor sets up. Data still referenced by the entries is not
// released, so a caller that owns some must do it first.
void GestionCellulesProfile::libereColonnes()
{
  // LCP[N] is the address of a static object and must never reach delete[]; the loop stops just
  // before it. Empty columns are null, which delete[] accepts.
  for (std::uint32_t c = 0; c < N; ++c) delete[] LCP[c];
  N = 0;
  indexProfil.assign(2, 0);
  LCP.assign(1, &marqueurFin);
  longueurs.clear();
  courant = &marqueurFin;
  colonneCourante = 0;
  indiceCourant = 0;
  // The cache keeps raw pointers into the columns just deleted.
  voisinageRetenu.valide = false;
}

void GestionCellulesProfile::videStockage()
{
  // Received cells belong to the grid; the others to the model.
  for (std::uint32_t c = 0; c < N && longueurs.empty(); ++c) {
    if (!LCP[c]) continue;
    for (std::uint32_t j = 0; j < indexProfil[2 * c + 1] - indexProfil[2 * c]; ++j) {
      EntreeCellule& e = LCP[c][j];
      if (e.element == CodeEntree::recue && e.donnees) e.donnees->libere();
    }
  }
  libereColonnes();
}

// Turns the active box inside out so that the first union gives the element's own box. With a
// local box from 0 to 10 it starts as 10 to 0, and an element from 3 to 4 makes it 3 to 4.
void GestionCellulesProfile::initialiseBoiteActive()
{
  const int d = dimension;
  for (int i = 0; i < d; ++i) {
    boiteActive[i] = boiteLocale[d + i];
    boiteActive[d + i] = boiteLocale[i];
    nbCellulesActives[i] = 0;
  }
  std::fill(deplacementsActifs.begin(), deplacementsActifs.end(), 0);
}

// --- Lookup ---------------------------------------------------------------

bool GestionCellulesProfile::localise(std::uint32_t k, std::uint32_t& colonne, std::uint32_t& z) const
{
  // Splits k into its column and last-axis index, and returns true only if that entry is stored.
  // On false the outputs may be unset or out of range. The test on N also keeps an empty storage
  // away from the index table.
  if (N == 0) return false;
  const std::uint32_t n0 = nbCellules[0];
  const std::uint32_t x = k % n0;
  // A cell before the first stored column would wrap around in unsigned arithmetic; N is used
  // instead because the range tests below reject it.
  const std::uint32_t rx = x >= debutI ? x - debutI : N;
  if (dimension == 2) {
    z = k / n0;
    colonne = rx;
  } else {
    const std::uint32_t y = (k / n0) % nbCellules[1];
    z = k / deplacements[2];
    const std::uint32_t nx = static_cast<std::uint32_t>(nbCellulesActives[0]);
    // Without this test an x past the row's end would fall in the next row: with nx = 4, rx = 5
    // and ry = 0 would give column 5, which is x = 1 of row 1.
    if (rx >= nx) return false;
    const std::uint32_t ry = y >= debutJ ? y - debutJ : N;
    // The product is taken in 64 bits because ry may be the rejecting value N, and N times nx can
    // exceed 32 bits.
    const std::uint64_t c = static_cast<std::uint64_t>(ry) * nx + rx;
    if (c >= N) return false;
    colonne = static_cast<std::uint32_t>(c);
  }
  // An empty column has the range 0 to 0, so no z passes.
  return colonne < N && indexProfil[2 * colonne] <= z && z < indexProfil[2 * colonne + 1];
}

// For cells the caller knows to be stored. A miss stops on the assertion in a debug build and
// gives the end marker otherwise, which is why the callers still compare against it.
EntreeCellule* GestionCellulesProfile::adresse(std::uint32_t k) const
{
  std::uint32_t c = 0, z = 0;
  const bool stocke = localise(k, c, z);
  assert(stocke && "cellule non stockee");
  if (!stocke) return &marqueurFin;
  return LCP[c] + (z - indexProfil[2 * c]);
}

EntreeCellule* GestionCellulesProfile::trouveEntree(std::uint32_t k)
{
  std::uint32_t c = 0, z = 0;
  if (!localise(k, c, z)) return &marqueurFin;
  return LCP[c] + (z - indexProfil[2 * c]);
}

// Stored is not the same as filled: entries with a negative element code count as not found here.
// trouveCelluleOuRecue lets received cells through as well.
EntreeCellule* GestionCellulesProfile::trouveCellule(std::uint32_t k)
{
  EntreeCellule* e = trouveEntree(k);
  return e != &marqueurFin && e->element >= 0 ? e : &marqueurFin;
}

EntreeCellule* GestionCellulesProfile::trouveCelluleOuRecue(std::uint32_t k)
{
  EntreeCellule* e = trouveEntree(k);
  return e != &marqueurFin && (e->element >= 0 || e->element == CodeEntree::recue) ? e : &marqueurFin;
}

// Overwrites the whole entry without releasing the data it held, so that data must already be
// released or be owned elsewhere.
void GestionCellulesProfile::placeCellule(std::uint32_t k, const EntreeCellule& e)
{
  EntreeCellule* cible = adresse(k);
  if (cible != &marqueurFin) *cible = e;
}

// Leaves a code different from never filled, and forgets the data pointer without releasing it.
void GestionCellulesProfile::videCellule(std::uint32_t k)
{
  EntreeCellule* e = adresse(k);
  if (e != &marqueurFin) *e = {CodeEntree::videe, nullptr};
}

std::size_t GestionCellulesProfile::nbCellulesStockees() const
{
  std::size_t n = 0;
  for (std::uint32_t c = 0; c < N; ++c) n += indexProfil[2 * c + 1] - indexProfil[2 * c];
  return n;
}

// --- Iteration ------------------------------------------------------------

EntreeCellule* GestionCellulesProfile::premiere()
{
  // The walk goes through every stored entry, filled or not, and callers sort them by element
  // code. If all columns are empty, c reaches N and LCP[N] gives the end marker.
  std::uint32_t c = 0;
  while (c < N && !LCP[c]) ++c;
  colonneCourante = c;
  indiceCourant = indexProfil[2 * c];
  courant = LCP[c];
  return courant;
}

EntreeCellule* GestionCellulesProfile::suivante()
{
  // Once at the end, further calls stay there; incrementing would step past the static marker.
  if (courant == &marqueurFin) return courant;
  ++indiceCourant;
  // Within a column the entries are adjacent, so pointer and index advance together. They must
  // stay in step, since numeroCourante works from the index alone.
  if (indiceCourant < indexProfil[2 * colonneCourante + 1]) return ++courant;
  std::uint32_t c = colonneCourante + 1;
  while (c < N && !LCP[c]) ++c;
  colonneCourante = c;
  indiceCourant = indexProfil[2 * c];
  courant = LCP[c];
  return courant;
}

// The inverse of localise, valid only while the cursor is on an entry. In 2-D with n0 = 10 and
// debutI = 2, column 3 at index 4 gives 4 * 10 + 3 + 2 = 45, which localise splits back into x =
// 5, column 3 and z = 4.
std::uint32_t GestionCellulesProfile::numeroCourante() const
{
  const std::uint32_t n0 = nbCellules[0];
  if (dimension == 2) return indiceCourant * n0 + colonneCourante + debutI;
  const std::uint32_t nx = static_cast<std::uint32_t>(nbCellulesActives[0]);
  return indiceCourant * deplacements[2] + (colonneCourante / nx + debutJ) * n0 + colonneCourante % nx + debutI;
}

// Moves the cursor to cell k so that suivante continues from there. A cell that is not stored, or
// has a negative element code, puts the cursor at the end.
void GestionCellulesProfile::positionne(std::uint32_t k)
{
  std::uint32_t c = 0, z = 0;
  if (localise(k, c, z)) {
    EntreeCellule* e = LCP[c] + (z - indexProfil[2 * c]);
    if (e->element >= 0) {
      colonneCourante = c;
      indiceCourant = z;
      courant = e;
      return;
    }
  }
  courant = &marqueurFin;
  colonneCourante = N;
  indiceCourant = 0;
}

void GestionCellulesProfile::videCourante()
{
  // The entry stays in place, so suivante still works from it afterwards.
  if (courant != &marqueurFin) *courant = {CodeEntree::videe, nullptr};
}

// --- Neighbours -----------------------------------------------------------

void GestionCellulesProfile::setVoisins(std::uint32_t k, EntreeCellule** voisins)
{
  // The 3^(d-1) neighbour columns around k's column are read once each;
  // along a column the three neighbours are consecutive entries, so one
  // running index per column, checked against the column's stored range,
  // gives them. Neighbour (a, b, c) goes to (a + 1) + 3 (b + 1) + 9 (c + 1),
  // in 2-D (a, c) to (a + 1) + 3 (c + 1).
  const int d = dimension;
  const int nbColonnes = d == 2 ? 3 : 9;
  const int pasC = d == 2 ? 3 : 9;
  // Holds, for each neighbour column, its entries, its length and the position of the lowest of
  // the three neighbours. Changes to entries in place leave it valid; moving or freeing columns
  // does not.
  VoisinageRetenu& r = voisinageRetenu;
  // The next cell up the same column (the order of the walk) has the same
  // neighbour columns, each one entry further.
  const std::uint64_t pasDernier = deplacements[d - 1];
  if (r.valide && static_cast<std::uint64_t>(k) == r.k + pasDernier) {
    // Columns outside the storage advance too, which is harmless: their length of 0 makes every
    // position absent.
    for (int q = 0; q < nbColonnes; ++q) ++r.j[q];
  } else {
    chercheColonnesVoisines(k);
  }
  r.k = k;
  r.valide = true;

  EntreeCellule* absente = donneEntreeAbsente();
  for (int q = 0; q < nbColonnes; ++q) {
    const long long j = r.j[q];
    EntreeCellule* const base = r.base[q];
    // Most columns hold all three: one test for them.
    if (j >= 0 && static_cast<unsigned long long>(j) + 2 < r.longueur[q]) {
      voisins[q] = base + j;
      voisins[q + pasC] = base + j + 1;
      voisins[q + 2 * pasC] = base + j + 2;
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      const long long jc = j + c;
      // A negative position becomes a huge unsigned value, so one comparison checks both ends. For
      // a column storing 5 to 8 and a cell at z = 5, the positions are -1, 0 and 1: the first is
      // absent, the other two are stored.
      voisins[q + c * pasC] = static_cast<unsigned long long>(jc) < r.longueur[q] ? base + jc : absente;
    }
  }
}

// Fills the neighbour cache from scratch for cell k. The work is signed because the neighbours of
// a cell on the edge have coordinates of -1, or lie before debutI.
void GestionCellulesProfile::chercheColonnesVoisines(std::uint32_t k)
{
  const int d = dimension;
  const std::uint32_t n0 = nbCellules[0];
  long long x, y, z;
  if (d == 2) {
    const std::uint32_t zk = k / n0;
    z = zk;
    x = k - zk * n0;
    y = 0;
  } else {
    const std::uint32_t pas = deplacements[2];
    const std::uint32_t zk = k / pas, reste = k - zk * pas;
    const std::uint32_t yk = reste / n0;
    z = zk;
    y = yk;
    x = reste - yk * n0;
  }
  // In 2-D the columns form a single row of N; in 3-D they are laid out row after row, nx to a
  // row.
  const long long nx = d == 2 ? static_cast<long long>(N) : nbCellulesActives[0];
  const long long nbStockees = static_cast<long long>(N);
  const int nbColonnes = d == 2 ? 3 : 9;

  // Per column: its entries, the position of the neighbour below k in it and
  // the stored length (0 outside the storage).
  VoisinageRetenu& r = voisinageRetenu;
  EntreeCellule* const* colonnes = LCP.data();
  const std::uint32_t* index = indexProfil.data();
  const long long rx0 = x - 1 - static_cast<long long>(debutI);
  const long long ry0 = d == 2 ? 0 : y - 1 - static_cast<long long>(debutJ);
  // The x test is made per coordinate, since a column number alone cannot tell the end of one row
  // from the start of the next. On the y axis, the sign of ry and the comparison with N are
  // enough.
  const bool dedansX[3] = {rx0 >= 0 && rx0 < nx, rx0 + 1 >= 0 && rx0 + 1 < nx, rx0 + 2 >= 0 && rx0 + 2 < nx};
  for (int b = 0, q = 0; b < nbColonnes / 3; ++b) {
    const long long ry = ry0 + b;
    for (int a = 0; a < 3; ++a, ++q) {
      const long long colonne = ry * nx + rx0 + a;
      EntreeCellule* t = dedansX[a] && ry >= 0 && colonne < nbStockees ? colonnes[colonne] : nullptr;
      r.base[q] = t;
      r.j[q] = 0;
      r.longueur[q] = 0;
      if (!t) continue;
      const long long debut = index[2 * colonne], fin = index[2 * colonne + 1];
      // The position may be negative or past the end; setVoisins compares it with the length at
      // each use.
      r.j[q] = z - 1 - debut;
      r.longueur[q] = fin > debut ? static_cast<unsigned long long>(fin - debut) : 0;
    }
  }
}

void GestionCellulesProfile::remplitVoisinage(std::uint32_t k, VoisinageCellulaire& voisinage, bool)
{
  const int n = dimension == 2 ? 9 : 27;
  EntreeCellule* voisins[27];
  setVoisins(k, voisins);
  EntreeCellule* absente = donneEntreeAbsente();
  // The centre has the middle rank, 4 of 9 or 13 of 27, as 1 + 3 in 2-D and 1 + 3 + 9 in 3-D.
  if (voisins[n / 2] == absente)
    ErreurFatale("Erreur : GestionCellulesProfile::remplitVoisinage, la cellule %u n'est pas stockee\n", k);
  centreCellule(k, voisinage.donneCoordonnees());
  // The neighbourhood receives the addresses of the data fields inside the columns, not copies of
  // them. These addresses hold only until the next call that reshapes or frees the storage.
  for (int i = 0; i < n; ++i) voisinage.setVoisin(i, voisins[i] == absente ? nullptr : &voisins[i]->donnees);
}

// --- Boxes ----------------------------------------------------------------

void GestionCellulesProfile::boiteElement(int e, double* b) const
{
  const int d = dimension;
  // Starting from the empty box lets the first vertex set both bounds on every axis.
  boiteVide(b, d);
  const KvPartitionnement::PairOO<int, int>* sommets = maillage->donneSommetsElement(e);
  for (int v = 0; v < nbSommets; ++v) {
    const double* x = coordonneesSommet(*maillage, sommets[v]);
    for (int i = 0; i < d; ++i) {
      b[i] = std::min(b[i], x[i]);
      b[d + i] = std::max(b[d + i], x[i]);
    }
  }
}

// Merges the active elements' boxes into b, which the caller must have initialised, and returns
// whether there was one. With no active element b is unchanged, while boiteElementsActifs becomes
// all zeros.
bool GestionCellulesProfile::boiteDesElementsActifs(double* b, const Champ_Par* actifs)
{
  const int d = dimension;
  for (int i = 0; i < d; ++i) {
    // Built apart from b, starting from the global box turned inside out, so what the caller put
    // in b does not enter it.
    boiteElementsActifs[i] = boite[d + i];
    boiteElementsActifs[d + i] = boite[i];
  }
  bool trouve = false;
  const int nbElements = maillage->nbElementsLocaux();
  double be[6];
  for (int e = 0; e < nbElements; ++e) {
    if (actifs->getValeur(e, 0) == 0.0) continue;
    trouve = true;
    boiteElement(e, be);
    fusionneBoite(b, be, d);
    fusionneBoite(boiteElementsActifs.data(), be, d);
  }
  for (int i = 0; i < d; ++i) {
    // The small widening keeps points lying exactly on a face inside despite rounding.
    boiteElementsActifs[i] = trouve ? boiteElementsActifs[i] - 1e-7 : 0.0;
    boiteElementsActifs[d + i] = trouve ? boiteElementsActifs[d + i] + 1e-7 : 0.0;
  }
  return trouve;
}

// Widens the box by the factor coeffTaille, aligns it and cuts it to the global box. With a factor
// of 1.2, a box from 0 to 10 becomes -1 to 11.1 before alignment. The cut comes last so that
// neither earlier step can leave the box outside the grid.
void GestionCellulesProfile::agranditBoite(double* b) const
{
  const int d = dimension;
  const double f = coeffTaille;
  for (int i = 0; i < d; ++i) {
    b[i] -= (f - 1.0) * (b[d + i] - b[i]) / 2.0;
    // The upper margin is taken on the already widened width.
    b[d + i] += (f - 1.0) * (b[d + i] - b[i]) / 2.0;
  }
  snapBoite(b);
  for (int i = 0; i < d; ++i) {
    b[i] = std::max(b[i], boite[i]);
    b[d + i] = std::min(b[d + i], boite[d + i]);
  }
}

// Derives counts, strides and starting indices from a box, without touching the current storage.
// The index and column tables are left to indexFrais.
GestionCellulesProfile::Disposition GestionCellulesProfile::dispositionDepuis(const double* b) const
{
  const int d = dimension;
  const double h = pasCellule;
  Disposition p;
  p.boite.assign(b, b + 2 * d);
  p.nb.assign(d, 0);
  p.deplacements.assign(d + 1, 0);
  p.deplacements[0] = 1;
  for (int i = 0; i < d; ++i) {
    // The box is expected to lie on cell lines, so the quotient is near an integer and is rounded:
    // 6.9999999 cells give 7, where truncation would give 6. An inverted box gives 0 rather than a
    // negative count.
    p.nb[i] = static_cast<int>(std::max(0.0, std::floor((b[d + i] - b[i]) / h + 0.5 + 1e-7)));
    p.deplacements[i + 1] = p.nb[i] * p.deplacements[i];
  }
  // Also rounded, and held at 0 because converting a negative double to an unsigned integer is
  // undefined.
  p.debutI = static_cast<std::uint32_t>(std::max(0.0, std::floor((b[0] - boite[0]) / h + 0.5)));
  if (d == 2) {
    p.N = static_cast<std::uint32_t>(p.nb[0]);
    p.debutJ = 0;
  } else {
    p.N = static_cast<std::uint32_t>(p.deplacements[2]);
    p.debutJ = static_cast<std::uint32_t>(std::max(0.0, std::floor((b[1] - boite[1]) / h + 0.5)));
  }
  return p;
}

// The present layout without its index and columns, used when only the column ranges change.
GestionCellulesProfile::Disposition GestionCellulesProfile::dispositionActuelle() const
{
  Disposition p;
  p.boite = boiteActive;
  p.nb = nbCellulesActives;
  p.deplacements = deplacementsActifs;
  p.debutI = debutI;
  p.debutJ = debutJ;
  p.N = N;
  return p;
}

void GestionCellulesProfile::indexFrais(Disposition& p) const
{
  // An untouched column keeps the begin n_last; while the extents are
  // gathered the second value is the highest last-axis index touched.
  p.index.assign(2 * static_cast<std::size_t>(p.N) + 2, 0);
  // Touched indices are capped at dernier() - 1, so dernier() can mark an untouched column and
  // still lose to any real index in the minimum.
  for (std::uint32_t c = 0; c < p.N; ++c) p.index[2 * c] = dernier();
  p.colonnes.assign(static_cast<std::size_t>(p.N) + 1, nullptr);
  p.colonnes[p.N] = &marqueurFin;
}

// Widens the recorded ranges of the columns an element's box covers; nothing is allocated. Until
// the margins are applied, the second index value is inclusive, unlike the exclusive end kept in
// installed columns.
void GestionCellulesProfile::etendColonnes(Disposition& p, const double* boiteE) const
{
  const int d = dimension;
  const double h = pasCellule;
  double e[6];
  std::copy(boiteE, boiteE + 2 * d, e);
  snapBoite(e);
  const double* o = boite.data();
  const long long x0 = tronque((e[0] - o[0]) / h) - p.debutI;
  // The 1e-7 keeps an upper face lying on a cell line from being truncated to the cell below by
  // rounding.
  const long long x1 = tronque((e[d] - o[0]) / h + 1e-7) - p.debutI;
  const long long haut = static_cast<long long>(dernier()) - 1;
  // Cuts the range to the grid and merges it into column c. A range wholly outside the grid leaves
  // the column untouched.
  auto touche = [&](long long c, long long m0, long long m1) {
    m0 = std::max(0LL, m0);
    m1 = std::min(m1, haut);
    if (m1 < m0) return;
    p.index[2 * c] = static_cast<std::uint32_t>(std::min<long long>(p.index[2 * c], m0));
    p.index[2 * c + 1] = static_cast<std::uint32_t>(std::max<long long>(p.index[2 * c + 1], m1));
  };
  if (d == 2) {
    const long long m0 = tronque((e[1] - o[1]) / h) - p.debutJ;
    const long long m1 = tronque((e[3] - o[1]) / h + 1e-7) - p.debutJ;
    // The x range is taken inclusively; a column past N has no storage.
    for (long long c = std::max(0LL, x0); c <= x1 && c < static_cast<long long>(p.N); ++c) touche(c, m0, m1);
  } else {
    const long long y0 = tronque((e[1] - o[1]) / h) - p.debutJ;
    const long long y1 = tronque((e[4] - o[1]) / h + 1e-7) - p.debutJ;
    const long long m0 = tronque((e[2] - o[2]) / h);
    const long long m1 = tronque((e[5] - o[2]) / h + 1e-7);
    const long long nx = p.nb[0], ny = p.nb[1];
    // Here the upper bounds are exclusive: an aligned box from 2 to 5 cells covers columns 2, 3
    // and 4. The last-axis range stays inclusive.
    for (long long y = std::max(0LL, y0); y < y1 && y < ny; ++y)
      for (long long x = std::max(0LL, x0); x < x1 && x < nx; ++x) touche(y * nx + x, m0, m1);
  }
}

// Turns an inclusive range into a widened one with an exclusive end. With a factor of 1.5, indices
// 10 to 20 get a margin of 2.5, so b = 7 and e = 23. The inputs are taken by value, so callers may
// pass the same variables as outputs.
void GestionCellulesProfile::marges(double debut, double haut, std::uint32_t& b, std::uint32_t& e) const
{
  const double g = (coeffTaille - 1.0) * (haut - debut) / 2.0;
  b = static_cast<std::uint32_t>(std::max(0.0, debut - g));
  e = static_cast<std::uint32_t>(std::min(haut + g, static_cast<double>(dernier())) + 1.0);
}

// --- Building and rebuilding ----------------------------------------------

int GestionCellulesProfile::alloueProfil(const Champ_Par* actifs, bool aLaFrontiere)
{
  // With a storage already present the call becomes a reshaping that keeps the cells. Otherwise it
  // builds one from the active elements, and returns 0 if there are none.
  if (N > 0) {
    reprofile(actifs, aLaFrontiere);
    return static_cast<int>(N);
  }
  // On demand, the storage grows through ajouteElements instead.
  if (allocationAuto && !aLaFrontiere) return 0;
  std::vector<double> b = boiteActive;
  if (!boiteDesElementsActifs(b.data(), actifs)) return 0;
  libereColonnes();
  agranditBoite(b.data());
  Disposition p = dispositionDepuis(b.data());
  indexFrais(p);
  calculeEtendues(p, actifs);
  // Every touched column is new. redispose gives the same columns, but the
  // first build measured a quarter slower through it.
  for (std::uint32_t c = 0; c < p.N; ++c) {
    if (p.index[2 * c] == dernier()) {
      // An untouched column keeps a null pointer and an empty range, which the lookups and the
      // iteration skip.
      p.index[2 * c] = p.index[2 * c + 1] = 0;
      continue;
    }
    marges(p.index[2 * c], p.index[2 * c + 1], p.index[2 * c], p.index[2 * c + 1]);
    p.colonnes[c] = nouvelleColonne(p.index[2 * c + 1] - p.index[2 * c]);
  }
  installe(p);
  return static_cast<int>(N);
}

void GestionCellulesProfile::calculeEtendues(Disposition& p, const Champ_Par* actifs) const
{
  const int nbElements = maillage->nbElementsLocaux();
  double be[6];
  for (int e = 0; e < nbElements; ++e) {
    if (actifs->getValeur(e, 0) == 0.0) continue;
    boiteElement(e, be);
    etendColonnes(p, be);
  }
}

// The common path of every reshaping. A null box keeps the layout and lets only the column ranges
// change; a given box is widened in place. The transfer must precede installe, because it reads
// the old columns through the members that installe replaces.
void GestionCellulesProfile::redispose(double* nouvelle, const std::function<void(Disposition&)>& etendues,
                                       bool libereRecues, bool croissanceSeule)
{
  Disposition p;
  if (nouvelle) {
    agranditBoite(nouvelle);
    p = dispositionDepuis(nouvelle);
  } else {
    p = dispositionActuelle();
  }
  indexFrais(p);
  etendues(p);
  transfereColonnes(p, libereRecues, croissanceSeule);
  installe(p);
}

// Fits the storage to the current active elements. Without any, the storage stays as it is.
// Received cells that fall outside the new ranges are released.
void GestionCellulesProfile::reprofile(const Champ_Par* actifs, bool aLaFrontiere)
{
  const int d = dimension;
  const double h = pasCellule;
  const double f = coeffTaille;
  std::vector<double> e(2 * d);
  for (int i = 0; i < d; ++i) {
    e[i] = boiteLocale[d + i];
    e[d + i] = boiteLocale[i];
  }
  if (!boiteDesElementsActifs(e.data(), actifs)) return;

  // Only the column axes decide: every column keeps its own last-axis range.
  bool reconstruit = false;
  const double* a = boiteActive.data();
  for (int i = 0; i < d - 1 && !reconstruit; ++i) {
    const double lo = e[i], hi = e[d + i];
    // When aLaFrontiere is set, an element box within half a cell of the active box's edge, or
    // beyond it, forces a rebuild.
    if (aLaFrontiere && (a[i] + h / 2 > lo - 1e-7 || hi + 1e-7 > a[d + i] - h / 2)) {
      // The other branch looks for excess room. With h = 1, a factor of 1.2 and elements from 10
      // to 20, the allowance is 2 beyond two cells, so a box starting below 6 is rebuilt.
      reconstruit = true;
    } else if (lo - (a[i] + 2 * h) > (f - 1) * (hi - lo) || a[d + i] - 2 * h - hi > (f - 1) * (hi - lo)) {
      reconstruit = true;
    }
  }
  redispose(reconstruit ? e.data() : nullptr, [&](Disposition& p) { calculeEtendues(p, actifs); }, true, false);
}

// Grows the storage for one element, whose box is computed if none is given. Unlike reprofile, the
// last axis also counts in the decision to rebuild. From the inside-out box of
// initialiseBoiteActive, an element within the local box always triggers it.
void GestionCellulesProfile::ajouteElement(int element, const double* boiteDonnee)
{
  const int d = dimension;
  const double h = pasCellule;
  double e[6];
  if (boiteDonnee)
    std::copy(boiteDonnee, boiteDonnee + 2 * d, e);
  else
    boiteElement(element, e);
  std::vector<double> c = boiteActive;
  bool reconstruit = false;
  for (int i = 0; i < d; ++i) {
    if (boiteActive[i] + h / 2 > e[i] - 1e-7) {
      c[i] = e[i];
      reconstruit = true;
    }
    if (e[d + i] + 1e-7 > boiteActive[d + i] - h / 2) {
      c[d + i] = e[d + i];
      reconstruit = true;
    }
  }
  if (reconstruit) fusionneBoite(boiteElementsActifs.data(), c.data(), d);
  // Only the new element is marked; columns it does not touch keep their range and their array.
  redispose(reconstruit ? c.data() : nullptr, [&](Disposition& p) { etendColonnes(p, e); }, false, true);
}

// Same growth for a batch, with a single transfer for all elements instead of one for each.
void GestionCellulesProfile::ajouteElements(const std::vector<int>& elements)
{
  if (elements.empty()) return;
  const int d = dimension;
  const double h = pasCellule;
  double u[6], be[6];
  boiteVide(u, d);
  for (int el : elements) {
    boiteElement(el, be);
    fusionneBoite(u, be, d);
  }
  bool reconstruit = false;
  for (int i = 0; i < d; ++i)
    if (u[i] < boiteActive[i] + h / 2 + 1e-7 || u[d + i] > boiteActive[d + i] - h / 2 - 1e-7) reconstruit = true;
  // A rebuild covers the present active box and the new elements.
  std::vector<double> c = boiteActive;
  if (reconstruit) {
    fusionneBoite(c.data(), u, d);
    fusionneBoite(boiteElementsActifs.data(), c.data(), d);
  }
  redispose(reconstruit ? c.data() : nullptr,
            [&](Disposition& p) {
              for (int el : elements) {
                boiteElement(el, be);
                etendColonnes(p, be);
              }
            },
            false, true);
}

// Fills the columns of p from the current ones by moving, copying or creating them. A transferred
// old column is set to null in LCP, so the last loop deletes only those left over.
void GestionCellulesProfile::transfereColonnes(Disposition& p, bool libereRecues, bool croissanceSeule)
{
  const int d = dimension;
  const double f = coeffTaille;
  const std::uint32_t nxNouveau = d == 2 ? p.N : static_cast<std::uint32_t>(p.nb[0]);
  const long long nxAncien = N == 0 ? 0 : nbCellulesActives[0];
  const long long nyAncien = N == 0 ? 0 : (d == 2 ? 1 : nbCellulesActives[1]);
  for (std::uint32_t c = 0; c < p.N; ++c) {
    // Old and new columns are matched by their position in the global grid, since their numbers
    // depend on each box's start and width.
    const long long gx = static_cast<long long>(p.debutI) + c % nxNouveau;
    const long long gy = static_cast<long long>(p.debutJ) + c / nxNouveau;
    std::uint32_t& debut = p.index[2 * c];
    std::uint32_t& fin = p.index[2 * c + 1];
    const bool touchee = debut != dernier();
    const bool dehors = N == 0 || gx < debutI || gx >= debutI + nxAncien ||
                        (d == 3 && (gy < debutJ || gy >= debutJ + nyAncien));
    if (dehors) {
      if (touchee) {
        marges(debut, fin, debut, fin);
        p.colonnes[c] = nouvelleColonne(fin - debut);
      } else {
        debut = fin = 0;
      }
      continue;
    }
    const std::uint32_t o =
        static_cast<std::uint32_t>((gx - debutI) + (d == 3 ? (gy - debutJ) * nxAncien : 0));
    const std::uint32_t C = indexProfil[2 * o], D = indexProfil[2 * o + 1];
    EntreeCellule* ancienne = LCP[o];
    bool garde = !touchee;
    // fin is still inclusive here, while D is exclusive.
    if (touchee && debut >= C && fin < D) {
      const double jeu = (f - 1.0) * (static_cast<double>(fin) - debut);
      // A column that already fits is kept unless it is too loose. With a factor of 1.5 and a new
      // range of 10 to 20, the slack is 5: an old range 6 to 25 (end excluded) leaves 4 on each
      // side and is kept, while one starting at 2 is reallocated.
      garde = croissanceSeule || (debut - static_cast<double>(C) <= jeu && D - 1.0 - fin <= jeu);
    }
    if (garde) {
      debut = C;
      fin = D;
      // Only the pointer moves, so entry addresses in a kept column stay valid.
      p.colonnes[c] = ancienne;
    } else {
      double u = debut, w = fin;
      // Growth only never loses stored entries; an old empty column adds no
      // range of its own.
      if (croissanceSeule && C < D) {
        u = std::min<double>(u, C);
        // D is one past the last old entry but is used as an inclusive top, so the new end cannot
        // fall short of it.
        w = std::max<double>(w, D);
      }
      std::uint32_t b, e;
      marges(u, w, b, e);
      EntreeCellule* nouvelle = nouvelleColonne(e - b);
      // Copies the overlap of both ranges. The data pointers go along without cloning, so the old
      // array can be deleted without releasing them.
      for (std::uint32_t j = std::max(b, C); j < std::min(e, D); ++j) nouvelle[j - b] = ancienne[j - C];
      // The entries the new range leaves out: their received cells belong
      // to the grid, as those of whole columns left out below.
      if (libereRecues)
        for (std::uint32_t j = C; j < D; ++j) {
          if (j >= b && j < e) continue;
          EntreeCellule& entree = ancienne[j - C];
          if (entree.element == CodeEntree::recue && entree.donnees) {
            entree.donnees->libere();
            entree.donnees = nullptr;
          }
        }
      delete[] ancienne;
      debut = b;
      fin = e;
      p.colonnes[c] = nouvelle;
    }
    LCP[o] = nullptr;
  }
  // Old columns outside the new box: their received cells belong to the grid.
  for (std::uint32_t o = 0; o < N; ++o) {
    if (!LCP[o]) continue;
    if (libereRecues) {
      const std::uint32_t n = indexProfil[2 * o + 1] - indexProfil[2 * o];
      for (std::uint32_t j = 0; j < n; ++j) {
        EntreeCellule& e = LCP[o][j];
        if (e.element == CodeEntree::recue && e.donnees) {
          e.donnees->libere();
          e.donnees = nullptr;
        }
      }
    }
    delete[] LCP[o];
    LCP[o] = nullptr;
    indexProfil[2 * o] = indexProfil[2 * o + 1] = 0;
  }
}

// Makes p the current layout. Entry pointers obtained earlier may now refer to deleted arrays, so
// the cursor goes to the end and the neighbour cache is dropped.
void GestionCellulesProfile::installe(Disposition& p)
{
  boiteActive = p.boite;
  nbCellulesActives = p.nb;
  deplacementsActifs = p.deplacements;
  debutI = p.debutI;
  debutJ = p.debutJ;
  N = p.N;
  indexProfil.swap(p.index);
  LCP.swap(p.colonnes);
  indexProfil[2 * N] = indexProfil[2 * N + 1] = 0;
  longueurs.clear();
  courant = &marqueurFin;
  colonneCourante = N;
  indiceCourant = 0;
  voisinageRetenu.valide = false;
}

// --- Snapshots --------------------------------------------------------------

void GestionCellulesProfile::Copy(const GestionCellules& source)
{
  // Makes this object a snapshot of source: the entries are copied and their data cloned, so later
  // changes to the source do not reach it.
  const auto* g = dynamic_cast<const GestionCellulesProfile*>(&source);
  if (!g) ErreurFatale("Erreur : GestionCellulesProfile::Copy, la grille copiee n'est pas un profil\n");
  libereColonnes();
  // The length of the output list is kept even when the source stores no column; restaure uses it
  // to cut the list back.
  tailleBuffer = static_cast<std::uint32_t>(g->tailleListeSortie());
  if (g->N == 0) return;
  N = g->N;
  // Having lengths is what marks a snapshot; the destructor and videStockage both test it to
  // decide what to release.
  longueurs.assign(N, 0);
  LCP.assign(static_cast<std::size_t>(N) + 1, nullptr);
  LCP[N] = &marqueurFin;
  // The source's layout, so that every record's cell number can be told
  // again (a restoration into a storage that changed since).
  indexProfil = g->indexProfil;
  dimension = g->dimension;
  nbCellules = g->nbCellules;
  deplacements = g->deplacements;
  nbCellulesActives = g->nbCellulesActives;
  debutI = g->debutI;
  debutJ = g->debutJ;
  for (std::uint32_t c = 0; c < N; ++c) {
    const std::uint32_t n = g->indexProfil[2 * c + 1] - g->indexProfil[2 * c];
    longueurs[c] = n;
    if (n == 0 || !g->LCP[c]) continue;
    LCP[c] = nouvelleColonne(n);
    for (std::uint32_t j = 0; j < n; ++j) {
      const EntreeCellule& e = g->LCP[c][j];
      LCP[c][j].element = e.element;
      LCP[c][j].donnees = e.donnees ? e.donnees->Copy() : nullptr;
    }
  }
}

void GestionCellulesProfile::restaure(const GestionCellules& instantane)
{
  // Brings cells and output list back to the snapshot. The data is cloned again, so the snapshot
  // keeps its own and can be restored more than once.
  const auto* s = dynamic_cast<const GestionCellulesProfile*>(&instantane);
  if (!s) ErreurFatale("Erreur : GestionCellulesProfile::restaure, l'instantane n'est pas un profil\n");
  if (sortie.size() > s->tailleBuffer) {
    // The records made since the snapshot go, with the data they hold.
    auto debutRetires = sortie.begin();
    std::advance(debutRetires, s->tailleBuffer);
    for (auto r = debutRetires; r != sortie.end(); ++r)
      if (r->donnees) r->libere();
    sortie.erase(debutRetires, sortie.end());
  }
  if (s->N == 0) {
    // With an empty snapshot this call only clears the cells; the columns stay allocated.
    if (N > 0) restaureParNumeros(*s);
    return;
  }
  // The same columns: record by record.
  bool accord = s->N == N && s->longueurs.size() == N && s->debutI == debutI && s->debutJ == debutJ &&
                s->indexProfil.size() == indexProfil.size();
  for (std::uint32_t c = 0; accord && c < N; ++c)
    accord = s->longueurs[c] == indexProfil[2 * c + 1] - indexProfil[2 * c] && s->indexProfil[2 * c] == indexProfil[2 * c] &&
             (s->longueurs[c] == 0 || s->LCP[c]);
  if (!accord) {
    restaureParNumeros(*s);
    return;
  }
  // The column ranges agree, so the same c and j designate the same entry on both sides.
  for (std::uint32_t c = 0; c < N; ++c) {
    for (std::uint32_t j = 0; j < s->longueurs[c]; ++j) {
      EntreeCellule& e = LCP[c][j];
      const EntreeCellule& source = s->LCP[c][j];
      e.element = source.element;
      if (e.donnees) e.donnees->libere();
      e.donnees = source.donnees ? source.donnees->Copy() : nullptr;
    }
  }
}

// Restores into a storage of another shape: clears every entry, then puts each snapshot record
// back by its cell number.
void GestionCellulesProfile::restaureParNumeros(const GestionCellulesProfile& s)
{
  for (std::uint32_t c = 0; c < N; ++c) {
    if (!LCP[c]) continue;
    for (std::uint32_t j = 0; j < indexProfil[2 * c + 1] - indexProfil[2 * c]; ++j) {
      EntreeCellule& e = LCP[c][j];
      if (e.donnees) e.donnees->libere();
      e = EntreeCellule{CodeEntree::jamaisRemplie, nullptr};
    }
  }
  if (s.N == 0) return;
  const std::uint32_t n0 = s.nbCellules[0];
  const std::uint32_t nx = s.dimension == 3 ? static_cast<std::uint32_t>(s.nbCellulesActives[0]) : 1;
  for (std::uint32_t c = 0; c < s.N; ++c) {
    if (!s.LCP[c]) continue;
    for (std::uint32_t j = 0; j < s.longueurs[c]; ++j) {
      const EntreeCellule& source = s.LCP[c][j];
      if (source.element == CodeEntree::jamaisRemplie && !source.donnees) continue;
      // The number is rebuilt from the snapshot's own start, widths and strides, since the current
      // ones may differ.
      const std::uint32_t z = s.indexProfil[2 * c] + j;
      const std::uint32_t k = s.dimension == 2 ? z * n0 + c + s.debutI
                                               : z * s.deplacements[2] + (c / nx + s.debutJ) * n0 + c % nx + s.debutI;
      // A record of no cell that the storage no longer holds has nothing to give back.
      if (source.element < 0 && trouveEntree(k) == fin()) continue;
      placeCelluleVerifiee(k, {source.element, source.donnees ? source.donnees->Copy() : nullptr});
    }
  }
}

// Releases the data of every entry but keeps the arrays. Setting the pointers to null makes a
// second call harmless.
void GestionCellulesProfile::CopyClean()
{
  for (std::uint32_t c = 0; c < N; ++c) {
    if (!LCP[c]) continue;
    const std::uint32_t n = longueurs.empty() ? indexProfil[2 * c + 1] - indexProfil[2 * c] : longueurs[c];
    for (std::uint32_t j = 0; j < n; ++j) {
      if (LCP[c][j].donnees) LCP[c][j].donnees->libere();
      LCP[c][j].donnees = nullptr;
    }
  }
}

int GestionCellulesProfile::affiche()
{
  const int d = dimension;
  const int rang = maillage ? maillage->donneRang() : 0;
  // The text is assembled in full and sent in one insertion, which helps keep one process's lines
  // together when several print.
  std::ostringstream t;
  t << "GestionCellules : Profil\n";
  t << "BoiteGlobal : ";
  for (int i = 0; i < 2 * d; ++i) t << boite[i] << " ";
  t << "\nBoiteLocaleActive : ";
  for (int i = 0; i < 2 * d; ++i) t << boiteActive[i] << " ";
  t << "\nDeplacementsLocalActive : ";
  for (int i = 0; i <= d; ++i) t << deplacementsActifs[i] << " ";
  t << "\n";
  t << rang << "> taille de l'index " << 2 * N << " + 2\n";
  t << rang << "> taille de LCP = " << N << " + 1\n";
  t << rang << "> index_debut_i = " << debutI << "\n";
  t << rang << "> index_debut_j = " << debutJ << "\n";
  for (std::uint32_t c = 0; c < N; ++c) t << c << " -> " << indexProfil[2 * c] << " " << indexProfil[2 * c + 1] << "\n";
  std::cout << t.str() << std::flush;
  return static_cast<int>(N);
}
