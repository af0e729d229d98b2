// The cell output files of ModeleCellules: VTK XML unstructured-grid pieces
// of the cells, ASCII or Base64 binary, and the parallel index.
//
// Node keys. Corner p of cell c (bit k of p set: the upper side along axis
// k, the VTK pixel and voxel order) has the key c + sum of bit_k(p) s_k, s
// the grid's cumulative counts; the key's point is the lower corner of the
// cell that the key numbers. Cells sharing a corner share its key, so the
// points of layouts 1 and 2 are the distinct keys in increasing order.
//
// Every array of a file walks the same list of cells (cellulesEcrites), so
// the i-th value of each belongs to the i-th cell.
#include "automate/ModeleCellules.h"

#include "automate/CelluleTampon.h"
#include "automate/DonneesCellulaire.h"
#include "automate/Domaine.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/Structure.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "entreesortie/TableauBase64.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/EcritureReels.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace {

// Text of a file, kept in memory and handed to the stream by blocks of
// about a megabyte.
class TexteVtu {
public:
  explicit TexteVtu(std::ostream& f) : flux(f), tampon(new char[capacite]), fin(tampon.get()) {}
  TexteVtu(const TexteVtu&) = delete;
  TexteVtu& operator=(const TexteVtu&) = delete;
  ~TexteVtu() { vide(); }

  TexteVtu& operator<<(const char* s) { return ajoute(s, std::strlen(s)); }
  TexteVtu& operator<<(const std::string& s) { return ajoute(s.data(), s.size()); }
  TexteVtu& operator<<(char c)
  {
    *place(1) = c;
    ++fin;
    return *this;
  }
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  TexteVtu& operator<<(T v)
  {
    char* debut = place(24);
    fin = std::to_chars(debut, debut + 24, v).ptr;
    return *this;
  }
  // The stream's default form of a real: %g, 6 significant digits.
  TexteVtu& reel(double v) { return general(v, 6); }
  // Reals read back by the restart: enough digits to give the same double,
  // or the same float for single-precision values.
  TexteVtu& exact(double v) { return general(v, 17); }
  TexteVtu& exact(float v) { return general(v, 9); }
  // Ends a line; past a megabyte the text goes to the stream.
  TexteVtu& ligne()
  {
    *place(1) = '\n';
    ++fin;
    if (fin - tampon.get() >= static_cast<std::ptrdiff_t>(bloc)) vide();
    return *this;
  }
  void vide()
  {
    flux.write(tampon.get(), fin - tampon.get());
    fin = tampon.get();
  }

private:
  static constexpr std::size_t bloc = std::size_t{1} << 20;
  static constexpr std::size_t capacite = bloc + 4096;

  // Room for n more characters (n <= capacite).
  char* place(std::size_t n)
  {
    if (static_cast<std::size_t>(tampon.get() + capacite - fin) < n) vide();
    return fin;
  }
  TexteVtu& ajoute(const char* s, std::size_t n)
  {
    if (n > capacite) {
      vide();
      flux.write(s, static_cast<std::streamsize>(n));
      return *this;
    }
    std::memcpy(place(n), s, n);
    fin += n;
    return *this;
  }
  // printf's %.<precision>g. A float widens exactly to a double, whose
  // digits are the float's.
  TexteVtu& general(double v, int precision)
  {
    fin = ecritReelGeneral(place(32), v, precision);
    return *this;
  }

  std::ostream& flux;
  std::unique_ptr<char[]> tampon;
  char* fin;
};

// Writes one binary array (count, then data, Base64) on its own line.
bool blocBinaireVtu(TexteVtu& t, std::ostream& flux, const void* octets, std::size_t nbOctets)
{
  t.vide();
  const bool ok = ecrisTableauBase64(flux, octets, nbOctets);
  t.ligne();
  return ok;
}

// Geometry of the grid as the writers use it.
struct GrilleSortie {
  int d = 0;
  double h = 0.0;
  const double* minimum = nullptr;   // the grid box's lower corner
  const std::uint32_t* s = nullptr;  // d + 1 cumulative counts

  int nbCoins() const { return 1 << d; }
  std::uint64_t cle(std::uint32_t c, int p) const
  {
    std::uint64_t k = c;
    for (int a = 0; a < d; ++a)
      if (p >> a & 1) k += s[a];
    return k;
  }
  // Lower corner of the cell numbered K (indices decoded from the highest
  // axis down).
  void point(std::uint64_t K, double* x) const
  {
    for (int a = d - 1; a >= 0; --a) {
      const std::uint64_t i = K / s[a];
      K %= s[a];
      x[a] = static_cast<double>(i) * h + minimum[a];
    }
  }
};

// The distinct corner keys of the written cells, in increasing order (the
// points of the file), and the point number of each corner. A compact set
// of cells (whose index box holds at most a few times as many corners as
// the cells have) numbers the corners in a dense array over that box, which
// it walks in key order; a sparse one sorts its keys.
class CoinsNumerotes {
public:
  CoinsNumerotes(const std::vector<ModeleCellules::CelluleEcrite>& cellules, const GrilleSortie& grille)
    : g(grille)
  {
    const int d = g.d;
    std::uint32_t haut[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) bas[a] = 0;
    bool premiere = true;
    for (const ModeleCellules::CelluleEcrite& c : cellules) {
      std::uint32_t i[3];
      indices(c.numero, i);
      for (int a = 0; a < d; ++a) {
        bas[a] = premiere ? i[a] : std::min(bas[a], i[a]);
        haut[a] = premiere ? i[a] : std::max(haut[a], i[a]);
      }
      premiere = false;
    }
    std::uint64_t volume = 1;
    for (int a = 0; a < d; ++a) {
      pas[a] = volume;
      volume *= cellules.empty() ? 1 : haut[a] - bas[a] + 2;
    }
    const std::uint64_t coins = static_cast<std::uint64_t>(cellules.size()) << d;
    dense = !cellules.empty() && volume <= 8 * coins;
    if (dense) numeroteDense(cellules, haut, volume);
    else numeroteParTri(cellules);
  }

  std::size_t nbPoints() const { return cles.size(); }
  const std::vector<std::uint64_t>& donneCles() const { return cles; }
  // The point numbers of the 2^d corners of cell c, in corner order.
  void numeros(std::uint32_t c, std::int32_t* sortie) const
  {
    if (dense) {
      std::uint32_t i[3];
      indices(c, i);
      std::uint64_t L = 0;
      for (int a = 0; a < g.d; ++a) L += (i[a] - bas[a]) * pas[a];
      for (int p = 0; p < g.nbCoins(); ++p) {
        std::uint64_t q = L;
        for (int a = 0; a < g.d; ++a)
          if (p >> a & 1) q += pas[a];
        sortie[p] = numerosDenses[q];
      }
      return;
    }
    for (int p = 0; p < g.nbCoins(); ++p)
      sortie[p] = static_cast<std::int32_t>(std::lower_bound(cles.begin(), cles.end(), g.cle(c, p)) - cles.begin());
  }

private:
  void indices(std::uint32_t c, std::uint32_t* i) const
  {
    for (int a = g.d - 1; a >= 0; --a) {
      i[a] = c / g.s[a];
      c %= g.s[a];
    }
  }

  void numeroteDense(const std::vector<ModeleCellules::CelluleEcrite>& cellules, const std::uint32_t* haut,
                     std::uint64_t volume)
  {
    numerosDenses.assign(volume, -1);
    for (const ModeleCellules::CelluleEcrite& c : cellules) {
      std::uint32_t i[3];
      indices(c.numero, i);
      std::uint64_t L = 0;
      for (int a = 0; a < g.d; ++a) L += (i[a] - bas[a]) * pas[a];
      for (int p = 0; p < g.nbCoins(); ++p) {
        std::uint64_t q = L;
        for (int a = 0; a < g.d; ++a)
          if (p >> a & 1) q += pas[a];
        numerosDenses[q] = 0;
      }
    }
    // Box order is key order: the last axis slowest, x fastest.
    const std::uint32_t n0 = haut[0] - bas[0] + 2, n1 = haut[1] - bas[1] + 2;
    const std::uint32_t n2 = g.d == 3 ? haut[2] - bas[2] + 2 : 1;
    std::int32_t suivant = 0;
    std::uint64_t L = 0;
    for (std::uint32_t k = 0; k < n2; ++k)
      for (std::uint32_t j = 0; j < n1; ++j) {
        std::uint64_t K = static_cast<std::uint64_t>(bas[0]) + static_cast<std::uint64_t>(bas[1] + j) * g.s[1];
        if (g.d == 3) K += static_cast<std::uint64_t>(bas[2] + k) * g.s[2];
        for (std::uint32_t i = 0; i < n0; ++i, ++L, ++K)
          if (numerosDenses[L] == 0) {
            numerosDenses[L] = suivant++;
            cles.push_back(K);
          }
      }
  }

  void numeroteParTri(const std::vector<ModeleCellules::CelluleEcrite>& cellules)
  {
    cles.reserve(cellules.size() << g.d);
    for (const ModeleCellules::CelluleEcrite& c : cellules)
      for (int p = 0; p < g.nbCoins(); ++p) cles.push_back(g.cle(c.numero, p));
    std::sort(cles.begin(), cles.end());
    cles.erase(std::unique(cles.begin(), cles.end()), cles.end());
  }

  const GrilleSortie& g;
  std::vector<std::uint64_t> cles;
  bool dense = false;
  std::uint32_t bas[3];
  std::uint64_t pas[3] = {1, 1, 1};
  std::vector<std::int32_t> numerosDenses; // over the box of corners, -1 unused
};

const char* const debutFichierVtu = "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">";

void ouvrePieceVtu(TexteVtu& t, std::size_t nbPoints, std::size_t nbCellules,
                   const std::function<void(TexteVtu&)>& donneesChamp = nullptr)
{
  t << debutFichierVtu;
  t.ligne() << "  <UnstructuredGrid>";
  t.ligne();
  if (donneesChamp) donneesChamp(t);
  t << "    <Piece NumberOfPoints=\"" << nbPoints << "\" NumberOfCells=\"" << nbCellules << "\">";
  t.ligne() << "      <Points>";
  t.ligne();
}

void fermePieceVtu(TexteVtu& t)
{
  t << "    </Piece>";
  t.ligne() << "  </UnstructuredGrid>";
  t.ligne() << "</VTKFile>";
  t.ligne();
}

void finTableauVtu(TexteVtu& t) { t << "        </DataArray>", t.ligne(); }

// The ASCII cell arrays of layouts 1 and 3 after their connectivity:
// offsets, then the pixel (2-D) or voxel (3-D) types; then "</Cells>".
void decalagesEtTypesVtu(TexteVtu& t, std::size_t C, int nbCoins, int d)
{
  finTableauVtu(t);
  t << "        <DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">";
  t.ligne();
  for (std::size_t i = 0; i < C; ++i) t << (i + 1) * static_cast<std::size_t>(nbCoins), t.ligne();
  finTableauVtu(t);
  t << "        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">";
  t.ligne();
  const char* type = d == 3 ? "11" : "8";
  for (std::size_t i = 0; i < C; ++i) t << type, t.ligne();
  finTableauVtu(t);
  t << "      </Cells>";
  t.ligne();
}

// Ends the points, then opens the cells and their connectivity array in
// `format` ("ascii" or "binary").
void ouvreConnectiviteVtu(TexteVtu& t, const char* format)
{
  finTableauVtu(t);
  t << "      </Points>";
  t.ligne() << "      <Cells>";
  t.ligne() << "        <DataArray type=\"Int32\" Name=\"connectivity\" format=\"" << format << "\">";
  t.ligne();
}

// The ASCII geometry of layouts 1 and 2 after the Piece line: the points of
// the corner keys (2-D lines end in "0.0", 3-D ones in a blank), then each
// cell's corners, offsets and types.
void geometrieCoinsPartages(TexteVtu& t, const CoinsNumerotes& coins,
                            const std::vector<ModeleCellules::CelluleEcrite>& cellules, const GrilleSortie& g)
{
  t << "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">";
  t.ligne();
  double x[3];
  for (const std::uint64_t K : coins.donneCles()) {
    g.point(K, x);
    t.reel(x[0]) << ' ';
    t.reel(x[1]);
    if (g.d == 3) t << ' ', t.reel(x[2]) << ' ';
    else t << " 0.0";
    t.ligne();
  }
  ouvreConnectiviteVtu(t, "ascii");
  std::int32_t numeros[8];
  for (const ModeleCellules::CelluleEcrite& c : cellules) {
    coins.numeros(c.numero, numeros);
    for (int p = 0; p < g.nbCoins(); ++p) t << numeros[p] << ' ';
    t.ligne();
  }
  decalagesEtTypesVtu(t, cellules.size(), g.nbCoins(), g.d);
}

// A piece file: the temporary of the target, renamed over it once complete.
// A file that cannot be written is said on this process and ends the run
// (ErreurFatale aborts every process: a piece may fail on one process only);
// the pieces already written stay.
[[noreturn]] void sortieImpossible(FichierAtomique& f)
{
  Avertissement("Attention : impossible d'ecrire le fichier %s\n", f.donneCible().c_str());
  ecritureImpossible(f);
}

void ouvreSortie(FichierAtomique& f)
{
  if (!f.ouvert()) sortieImpossible(f);
}

void termineSortie(FichierAtomique& f)
{
  if (!f.valide()) sortieImpossible(f);
}

// The list of a file's cells is not kept between writes (its memory
// follows the cells written).
void oublieCellulesEcrites(std::vector<ModeleCellules::CelluleEcrite>& cellules)
{
  std::vector<ModeleCellules::CelluleEcrite>().swap(cellules);
}

int rangSortie() { return contexteParallele ? contexteParallele->donneRang() : 0; }
int nbProcessusSortie() { return contexteParallele ? contexteParallele->donneNbProcesseurs() : 1; }

// What a restart cannot find in the cells of a piece: the cells that fully
// solid elements gave back since the start of the run and still stand
// given back, each once (cell number, grain, structure, 1 when the piece's
// cells hold it as a given-back cell, else 0, orientation) and the germs
// that fired and whose site was not armed again since (cell number,
// structure, threshold), those of the piece's region. They go in the grid's field data, which the cell readers pass
// over.
void donneesChampReprise(TexteVtu& t, const GestionCellules& grille,
                         const std::vector<ModeleCellules::GermeTire>& tires, const Domaine& domaine, int d,
                         const std::vector<ModeleCellules::CelluleEcrite>& ecrites)
{
  const int a = 2 * d - 3;
  const int s = domaine.donneStructure();
  const std::vector<GestionCellules::CelluleRendue>& rendues = grille.cellulesRendues;
  auto retenue = [&](std::uint32_t c, int structure) { return domaine.contient(c) && (s < 0 || structure == s); };
  // An element entered again took its cells back: only the last entry of a
  // cell tells whether it is given back.
  std::vector<char> enCours(rendues.size());
  for (std::size_t i = 0; i < rendues.size(); ++i) enCours[i] = grille.estRendueEnCours(i);
  // Likewise a site armed again after its germ fired waits: only a site's
  // last entry tells whether its germ fired.
  std::map<std::tuple<std::uint32_t, std::int32_t, double>, std::size_t> derniers;
  for (std::size_t i = 0; i < tires.size(); ++i) derniers[{tires[i].cellule, tires[i].structure, tires[i].seuil}] = i;
  std::vector<char> tire(tires.size());
  for (std::size_t i = 0; i < tires.size(); ++i)
    tire[i] = tires[i].tire && derniers[{tires[i].cellule, tires[i].structure, tires[i].seuil}] == i;
  std::size_t nbRendues = 0, nbTires = 0;
  for (std::size_t i = 0; i < rendues.size(); ++i)
    nbRendues += enCours[i] && retenue(rendues[i].cellule, rendues[i].structure);
  for (std::size_t i = 0; i < tires.size(); ++i) nbTires += tire[i] && retenue(tires[i].cellule, tires[i].structure);
  if (nbRendues == 0 && nbTires == 0) return;
  std::unordered_set<std::uint32_t> stockees;
  if (nbRendues > 0)
    for (const auto& c : ecrites)
      if (c.stockee) stockees.insert(c.numero);
  t << "    <FieldData>";
  t.ligne();
  if (nbRendues > 0) {
    t << "      <DataArray type=\"Float64\" Name=\"CellulesRendues\" NumberOfTuples=\"" << nbRendues
      << "\" NumberOfComponents=\"" << 4 + a << "\" format=\"ascii\">";
    t.ligne();
    for (std::size_t i = 0; i < rendues.size(); ++i) {
      const GestionCellules::CelluleRendue& r = rendues[i];
      if (!enCours[i] || !retenue(r.cellule, r.structure)) continue;
      t << r.cellule << ' ' << r.grain << ' ' << r.structure << ' ' << (stockees.count(r.cellule) ? 1 : 0);
      for (int k = 0; k < a; ++k) t << ' ', t.exact(r.angles[k]);
      t.ligne();
    }
    t << "      </DataArray>";
    t.ligne();
  }
  if (nbTires > 0) {
    t << "      <DataArray type=\"Float64\" Name=\"GermesTires\" NumberOfTuples=\"" << nbTires
      << "\" NumberOfComponents=\"3\" format=\"ascii\">";
    t.ligne();
    for (std::size_t i = 0; i < tires.size(); ++i) {
      const ModeleCellules::GermeTire& g = tires[i];
      if (!tire[i] || !retenue(g.cellule, g.structure)) continue;
      t << g.cellule << ' ' << g.structure << ' ';
      t.exact(g.seuil);
      t.ligne();
    }
    t << "      </DataArray>";
    t.ligne();
  }
  t << "    </FieldData>";
  t.ligne();
}

} // namespace

std::string ModeleCellules::nomPieceCellules(int r, int n) const
{
  return cheminSortie + "-" + std::to_string(r) + "_" + std::to_string(n) + ".vtu";
}

std::string ModeleCellules::nomPieceDomaine(int r, int k, int n, bool intermediaire) const
{
  return cheminSortie + "-" + std::to_string(r) + "_" + std::to_string(k) + "_" + std::to_string(n) +
         (intermediaire ? "_buffer" : "") + ".vtu";
}

std::string ModeleCellules::nomIndexCellules(int k, int n) const
{
  return cheminSortie + "_" + std::to_string(k) + "_" + std::to_string(n) + ".pvtu";
}

void ModeleCellules::ecritCellules(int n, bool complete)
{
  if (!gestionCellules) return;
  const int d = gestionCellules->donneDimension();
  double x[3];
  switch (methodeSortie) {
  case 0:
    ecritCentresCellules(n, d, x);
    break;
  case 1:
    ecritCellulesNoeudsPartages(n, d, complete);
    break;
  case 2:
    ecritCellulesParDomaine(n, d, complete);
    break;
  case 3:
    ecritCellulesSeparees(n, d, complete);
    break;
  default:
    break;
  }
}

namespace {

// The live cells of the grid walk whose element is local (0 or more); with
// `enveloppes`, only those whose data has a growth envelope.
void cellulesVivantes(GestionCellulesProfile& g, bool enveloppes, std::vector<ModeleCellules::CelluleEcrite>& sortie)
{
  sortie.clear();
  for (EntreeCellule* e = g.premiere(); e != g.fin(); e = g.suivante()) {
    if (e->element < 0) continue;
    if (enveloppes && !(e->donnees && e->donnees->donneDimensions(0))) continue;
    ModeleCellules::CelluleEcrite c;
    c.numero = g.numeroCourante();
    c.element = e->element;
    c.donnees = e->donnees;
    g.indicesStockageCourants(c.colonne, c.position);
    sortie.push_back(c);
  }
}

GrilleSortie grilleSortieDe(const GestionCellules& g, double h)
{
  GrilleSortie r;
  r.d = g.donneDimension();
  r.h = h;
  r.minimum = g.donneBoite();
  r.s = g.donneDeplacements();
  return r;
}

} // namespace

// One piece of the live cells (all of them when `seulesVivantes` is false)
// through the atomic writer: `corps` writes it, the index follows on the
// root when there are several processes.
void ModeleCellules::ecritPieceCellules(const std::string& nom, int n, bool seulesVivantes,
                                       const std::function<void(std::ostream&)>& corps)
{
  FichierAtomique f(nom);
  ouvreSortie(f);
  cellulesVivantes(*gestionCellules, seulesVivantes, cellulesEcrites);
  corps(f.flux());
  oublieCellulesEcrites(cellulesEcrites);
  termineSortie(f);
  if (estProcesseurRacine() && nbProcessusSortie() > 1) ecritIndexParallele(n, 0);
}

void ModeleCellules::ecritCentresCellules(int n, int d, double* x)
{
  const std::string nom = nomPieceCellules(rangSortie(), n);
  std::printf("%s\n", nom.c_str());
  ecritPieceCellules(nom, n, false, [&](std::ostream& flux) {
    const std::size_t N = cellulesEcrites.size();
    {
      TexteVtu t(flux);
      t << debutFichierVtu;
      t.ligne() << "  <UnstructuredGrid>";
      // The point count keeps a blank before its closing quote.
      t.ligne() << "    <Piece NumberOfPoints=\"" << N << " \" NumberOfCells=\"" << N << "\">";
      t.ligne() << "      <Points>";
      t.ligne() << "        <DataArray type = \"Float32\" NumberOfComponents=\"3\" format=\"ascii\">";
      t.ligne();
      for (const CelluleEcrite& c : cellulesEcrites) {
        gestionCellules->centreCellule(c.numero, x);
        for (int a = 0; a < d; ++a) t.reel(x[a]) << ' ';
        for (int a = d; a < 3; ++a) t << "0.0 ";
        t.ligne();
      }
      ouvreConnectiviteVtu(t, "ascii");
      for (std::size_t i = 0; i < N; ++i) t << i, t.ligne();
      finTableauVtu(t);
      t << "        <DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">";
      t.ligne();
      for (std::size_t i = 0; i < N; ++i) t << i + 1, t.ligne();
      finTableauVtu(t);
      t << "        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">";
      t.ligne();
      for (std::size_t i = 0; i < N; ++i) t << "1", t.ligne();
      finTableauVtu(t);
      t << "      </Cells>";
      t.ligne();
      fermePieceVtu(t);
    }
  });
}

void ModeleCellules::ecritCellulesNoeudsPartages(int n, int d, bool)
{
  ecritPieceCellules(nomPieceCellules(rangSortie(), n), n, !ecrireTout, [&](std::ostream& flux) {
    const GrilleSortie g = grilleSortieDe(*gestionCellules, pasCellule);
    const CoinsNumerotes coins(cellulesEcrites, g);
    const std::size_t C = cellulesEcrites.size();
    {
      TexteVtu t(flux);
      ouvrePieceVtu(t, coins.nbPoints(), C);
      geometrieCoinsPartages(t, coins, cellulesEcrites, g);
      fermePieceVtu(t);
    }
  });
}

void ModeleCellules::ecritCellulesSeparees(int n, int d, bool)
{
  ecritPieceCellules(nomPieceCellules(rangSortie(), n), n, !ecrireTout, [&](std::ostream& flux) {
    const std::size_t C = cellulesEcrites.size();
    std::printf("ncell = %zu\n", C);
    const int nbCoins = 1 << d;
    const double a = pasCellule / 2;
    {
      TexteVtu t(flux);
      ouvrePieceVtu(t, C * static_cast<std::size_t>(nbCoins), C);
      t << "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">";
      t.ligne();
      double x[3];
      for (const CelluleEcrite& c : cellulesEcrites) {
        gestionCellules->centreCellule(c.numero, x);
        for (int p = 0; p < nbCoins; ++p) {
          for (int k = 0; k < d; ++k) {
            if (k > 0) t << ' ';
            t.reel(p >> k & 1 ? x[k] + a : x[k] - a);
          }
          if (d == 2) t << " 0";
          t.ligne();
        }
      }
      ouvreConnectiviteVtu(t, "ascii");
      for (std::size_t i = 0; i < C; ++i) {
        for (int p = 0; p < nbCoins; ++p) t << i * static_cast<std::size_t>(nbCoins) + static_cast<std::size_t>(p) << ' ';
        t.ligne();
      }
      decalagesEtTypesVtu(t, C, nbCoins, d);
      fermePieceVtu(t);
    }
  });
}

namespace {

// The cells of layout-2 piece `domaine`: in a scheduled write the live cells
// it selects, then, in every write, the records of the list of cells to
// write that it selects.
void cellulesDuDomaine(GestionCellulesProfile& g, Domaine& domaine, bool complete,
                       std::vector<ModeleCellules::CelluleEcrite>& sortie)
{
  sortie.clear();
  if (complete) {
    // The piece's test reads each cell's data, which lie scattered in
    // memory: the candidates are taken by batches, and the data of the cell
    // a few places ahead in the batch is asked for while a cell is tested.
    constexpr std::size_t taille = 4096, avance = 8;
    std::vector<ModeleCellules::CelluleEcrite> lot;
    lot.reserve(taille);
    auto trie = [&] {
      for (std::size_t i = 0; i < lot.size(); ++i) {
        if (i + avance < lot.size()) __builtin_prefetch(lot[i + avance].donnees);
        if (domaine.estEcrite(lot[i].numero, lot[i].donnees)) sortie.push_back(lot[i]);
      }
      lot.clear();
    };
    for (EntreeCellule* e = g.premiere(); e != g.fin(); e = g.suivante()) {
      if (e->element < 0 || !e->donnees) continue;
      ModeleCellules::CelluleEcrite c;
      c.numero = g.numeroCourante();
      c.element = e->element;
      c.donnees = e->donnees;
      g.indicesStockageCourants(c.colonne, c.position);
      lot.push_back(c);
      if (lot.size() == taille) trie();
    }
    trie();
  }
  for (const CelluleTampon& r : g.listeSortie()) {
    if (!r.donnees || !domaine.estEcriteDansListe(r)) continue;
    ModeleCellules::CelluleEcrite c;
    c.numero = r.numeroCellule;
    c.element = r.numeroElement;
    c.donnees = r.donnees;
    c.stockee = true;
    sortie.push_back(c);
  }
}

} // namespace

namespace {

// The points and cells of a layout-2 piece in binary blocks; false when an
// array is past what a binary count can say.
bool geometrieBinaire(std::ostream& flux, const CoinsNumerotes& coins,
                      const std::vector<ModeleCellules::CelluleEcrite>& cellules, const GrilleSortie& g, int d)
{
  const std::vector<std::uint64_t>& cles = coins.donneCles();
  const std::size_t C = cellules.size();
  bool ok = true;
  TexteVtu t(flux);
  ouvrePieceVtu(t, cles.size(), C);
  t << "        <DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"binary\">";
  t.ligne();
  {
    std::vector<double> points(3 * cles.size(), 0.0);
    for (std::size_t i = 0; i < cles.size(); ++i) g.point(cles[i], &points[3 * i]);
    ok = blocBinaireVtu(t, flux, points.data(), points.size() * sizeof(double)) && ok;
  }
  ouvreConnectiviteVtu(t, "binary");
  {
    std::vector<std::int32_t> connectivite;
    connectivite.reserve(C * static_cast<std::size_t>(g.nbCoins()));
    std::int32_t numeros[8];
    for (const ModeleCellules::CelluleEcrite& c : cellules) {
      coins.numeros(c.numero, numeros);
      connectivite.insert(connectivite.end(), numeros, numeros + g.nbCoins());
    }
    ok = blocBinaireVtu(t, flux, connectivite.data(), connectivite.size() * sizeof(std::int32_t)) && ok;
  }
  finTableauVtu(t);
  t << "        <DataArray type=\"Int32\" Name=\"offsets\" format=\"binary\">";
  t.ligne();
  {
    std::vector<std::int32_t> decalages(C);
    for (std::size_t i = 0; i < C; ++i)
      decalages[i] = static_cast<std::int32_t>((i + 1) * static_cast<std::size_t>(g.nbCoins()));
    ok = blocBinaireVtu(t, flux, decalages.data(), decalages.size() * sizeof(std::int32_t)) && ok;
  }
  finTableauVtu(t);
  t << "        <DataArray type=\"UInt8\" Name=\"types\" format=\"binary\">";
  t.ligne();
  {
    const std::vector<std::uint8_t> types(C, d == 3 ? 11 : 8);
    ok = blocBinaireVtu(t, flux, types.data(), types.size()) && ok;
  }
  finTableauVtu(t);
  t << "      </Cells>";
  t.ligne();
  return ok;
}

} // namespace

void ModeleCellules::ecritCellulesParDomaine(int n, int d, bool complete)
{
  const GrilleSortie g = grilleSortieDe(*gestionCellules, pasCellule);
  for (std::size_t k = 0; k < domainesSortie.size(); ++k) {
    Domaine& domaine = *domainesSortie[k];
    FichierAtomique f(nomPieceDomaine(rangSortie(), static_cast<int>(k), n, !complete));
    domaine.initialise(gestionCellules.get(), pasCellule);
    ouvreSortie(f);
    cellulesDuDomaine(*gestionCellules, domaine, complete, cellulesEcrites);
    const CoinsNumerotes coins(cellulesEcrites, g);
    const std::size_t C = cellulesEcrites.size();
    bool ok = true;
    if (binaire) {
      ok = geometrieBinaire(f.flux(), coins, cellulesEcrites, g, d);
    } else {
      TexteVtu t(f.flux());
      // Only a scheduled ASCII piece is read back.
      ouvrePieceVtu(t, coins.nbPoints(), C, [&](TexteVtu& texte) {
        if (complete)
          donneesChampReprise(texte, *gestionCellules, germesTires, domaine, d, cellulesEcrites);
      });
      geometrieCoinsPartages(t, coins, cellulesEcrites, g);
    }
    ecritDonneesCellules(f.flux(), &domaine, static_cast<unsigned>(C), complete, binaire);
    oublieCellulesEcrites(cellulesEcrites);
    if (!ok) {
      // An array past the 4 GiB a binary count can say: the piece is not
      // put in place.
      f.abandonne();
      Avertissement("Attention : impossible d'ecrire le fichier %s\n", f.donneCible().c_str());
      ecritureImpossible(f.donneCible(), EFBIG);
    }
    termineSortie(f);
    if (complete && estProcesseurRacine() && nbProcessusSortie() > 1) ecritIndexParallele(n, static_cast<int>(k));
  }
}

namespace {

// The values of a piece's cell arrays, read in one walk of its cells, so
// that each cell's data is visited once rather than once per array. Every
// array holds its values cell after cell, a cell's components together;
// only the arrays of the set flags are filled.
struct ValeursCellules {
  std::vector<std::int32_t> etat, typeaa, grain, structure;
  std::vector<double> vitesse;
  // A cell without orientation reads 181 per component in ASCII when it is
  // air, 0 otherwise and always in binary: the text of those floats is the
  // absent form's.
  std::vector<float> orientation;
  std::vector<std::vector<double>> fractions; // one array per structure
  std::vector<double> centre, rayons, aires;
};

// The content of one DataArray, in ASCII lines or as one binary block, then
// its closing line.
class TableauxCellules {
public:
  TableauxCellules(TexteVtu& t, std::ostream& f, bool b) : texte(t), flux(f), binaire(b) {}

  void entiers(const std::vector<std::int32_t>& v)
  {
    if (binaire) ok = blocBinaireVtu(texte, flux, v.data(), v.size() * sizeof(std::int32_t)) && ok;
    else
      for (const std::int32_t x : v) texte << x, texte.ligne();
    finTableauVtu(texte);
  }
  // m components per cell. ASCII: `exact` digits or the default form; with
  // `blancFinal` each component is followed by a blank, otherwise they are
  // separated by one.
  void reels(const std::vector<double>& v, int m, bool exact, bool blancFinal)
  {
    if (binaire) ok = blocBinaireVtu(texte, flux, v.data(), v.size() * sizeof(double)) && ok;
    else lignes(v, m, [&](double x) { exact ? texte.exact(x) : texte.reel(x); }, blancFinal);
    finTableauVtu(texte);
  }
  void reels(const std::vector<float>& v, int m, bool blancFinal)
  {
    if (binaire) {
      const std::vector<double> larges(v.begin(), v.end());
      ok = blocBinaireVtu(texte, flux, larges.data(), larges.size() * sizeof(double)) && ok;
    } else {
      lignes(v, m, [&](float x) { texte.exact(x); }, blancFinal);
    }
    finTableauVtu(texte);
  }
  // False once a binary block could not be said.
  bool valide() const { return ok; }

private:
  template <class T, class Ecrit>
  void lignes(const std::vector<T>& v, int m, Ecrit ecrit, bool blancFinal)
  {
    for (std::size_t i = 0; i + static_cast<std::size_t>(m) <= v.size(); i += static_cast<std::size_t>(m)) {
      for (int j = 0; j < m; ++j) {
        if (j > 0 && !blancFinal) texte << ' ';
        ecrit(v[i + static_cast<std::size_t>(j)]);
        if (blancFinal) texte << ' ';
      }
      texte.ligne();
    }
  }

  TexteVtu& texte;
  std::ostream& flux;
  bool binaire;
  bool ok = true;
};

} // namespace

void ModeleCellules::ecritDonneesCellules(std::ostream& os, Domaine* piece, unsigned nbCellules, bool, bool avecBinaire)
{
  const int d = gestionCellules->donneDimension();
  const int s = piece ? piece->donneStructure() : -1;
  const std::string format = avecBinaire ? "binary" : "ascii";
  const std::string typeReel = avecBinaire ? "Float64" : "Float32";
  const int rang = rangSortie();
  const std::size_t C = std::min<std::size_t>(nbCellules, cellulesEcrites.size());
  const int mOrientation = 2 * d - 3;
  auto entete = [&](const std::string& type, const std::string& milieu) {
    return "        <DataArray type = \"" + type + "\" " + milieu + " format=\"" + format + "\">";
  };

  // Interpolation of a structure's nodal fraction at a live cell's centre.
  const bool interpole = ecrit(QuantiteCellule::FractionEnveloppe) && fractionsEnveloppesCompletes &&
                         champsSolutions.size() > 1 && champsSolutions[1];
  KvPartitionnement::MaillageT* maillage = gestionCellules->donneMaillage();
  std::unique_ptr<Simplex> simplexe;
  std::unique_ptr<SimplexChampDefaut> valeursElement;
  std::vector<double> lambda, combinee;
  if (interpole && maillage) {
    simplexe.reset(Simplex::creeSimplex(d, maillage->donneNbSommets()));
    valeursElement.reset(champsSolutions[1]->creeSimplexChampVide());
    lambda.assign(static_cast<std::size_t>(maillage->donneNbSommets()), 0.0);
  }
  std::vector<Champ_Par*> champsFraction(structures.size(), nullptr);
  if (interpole)
    for (std::size_t j = 0; j < structures.size(); ++j) champsFraction[j] = structures[j]->donneChampSolution(0);
  auto fractionInterpolee = [&](const CelluleEcrite& c, std::size_t j) {
    Champ_Par* fraction = champsFraction[j];
    if (c.stockee || !simplexe || !valeursElement || !fraction || c.element < 0) return 0.0;
    double x[3];
    gestionCellules->centreCellule(c.numero, x);
    maillage->remplitSimplex(c.element, simplexe.get());
    simplexe->coordonneesBarycentriques(x, lambda.data());
    fraction->extraitSimplexChamp(c.element, valeursElement.get());
    // Room for every component the set holds; the first is the fraction.
    combinee.assign(static_cast<std::size_t>(std::max(1, valeursElement->donneTailleBloc())), 0.0);
    valeursElement->combinaison(lambda.data(), combinee.data());
    return combinee[0];
  };

  // One walk of the cells for every array.
  ValeursCellules v;
  const bool avecEtat = ecrit(QuantiteCellule::Etat), avecType = ecrit(QuantiteCellule::Typeaa);
  const bool avecGrain = ecrit(QuantiteCellule::Grain), avecVitesse = ecrit(QuantiteCellule::Vitesse);
  const bool avecOrientation = ecrit(QuantiteCellule::Orientation);
  const bool avecFractions = ecrit(QuantiteCellule::FractionEnveloppe);
  const bool avecStructure = ecrit(QuantiteCellule::Structure), avecData = ecrit(QuantiteCellule::Data);
  if (avecEtat) v.etat.reserve(C);
  if (avecType) v.typeaa.reserve(C);
  if (avecGrain) v.grain.reserve(C);
  if (avecStructure) v.structure.reserve(C);
  if (avecVitesse) v.vitesse.reserve(C);
  if (avecOrientation) v.orientation.reserve(C * static_cast<std::size_t>(mOrientation));
  if (avecFractions) {
    v.fractions.resize(structures.size());
    for (std::vector<double>& f : v.fractions) f.reserve(C);
  }
  if (avecData) {
    v.centre.reserve(C * static_cast<std::size_t>(d));
    v.rayons.reserve(C * static_cast<std::size_t>(2 * d));
    v.aires.reserve(2 * C);
  }
  const bool litDonnees =
      avecEtat || avecType || avecGrain || avecVitesse || avecOrientation || avecFractions || avecStructure || avecData;
  // The cells' data lie scattered in memory: ask for them a few cells ahead.
  constexpr std::size_t avance = 8;
  for (std::size_t i = 0; litDonnees && i < C; ++i) {
    if (i + avance < C) {
      const char* suivante = reinterpret_cast<const char*>(cellulesEcrites[i + avance].donnees);
      __builtin_prefetch(suivante);
      __builtin_prefetch(suivante + 64);
    }
    const CelluleEcrite& c = cellulesEcrites[i];
    const DonneesCellulaire* D = c.donnees;
    // The slot of the piece's structure in the cell's data (0 without one).
    const int q = s == -1 ? 0 : D->indiceStructure(s);
    const double* dimensions = D->donneDimensions(q);
    if (avecEtat) v.etat.push_back(D->estActifStructure(q) ? 1 : 0);
    const int type = D->donneTypeStructure(q);
    if (avecType) v.typeaa.push_back(type);
    if (avecGrain) {
      // A cell whose data has no grain number reads -1.
      const int* g = D->donneNumeroGrain(q);
      v.grain.push_back(g ? *g : -1);
    }
    if (avecVitesse) {
      const double* vitesse = dimensions ? D->donneVitesse(q) : nullptr;
      v.vitesse.push_back(vitesse ? *vitesse : 0.0);
    }
    if (avecOrientation) {
      const float* o = D->donneOrientation(q);
      const float absente = !avecBinaire && type == CodeCellule::air ? 181.0f : 0.0f;
      for (int j = 0; j < mOrientation; ++j) v.orientation.push_back(o ? o[j] : absente);
    }
    if (avecFractions)
      for (std::size_t j = 0; j < structures.size(); ++j) {
        const int e = D->indiceStructure(static_cast<int>(j));
        v.fractions[j].push_back(e >= 0 ? D->donneFraction(e) : fractionInterpolee(c, j));
      }
    if (avecStructure) v.structure.push_back(D->donneStructureId(q));
    if (avecData) {
      const double* x = D->donneCentre(q);
      for (int j = 0; j < d; ++j) v.centre.push_back(x ? x[j] : 0.0);
      // A spherulite holds one radius, not 2d half-diagonals: its radius
      // stands for each of them.
      const bool sphere = type == CodeCellule::spherolite;
      for (int j = 0; j < 2 * d; ++j) v.rayons.push_back(dimensions ? (sphere ? dimensions[0] : dimensions[j]) : 0.0);
      const double* m = dimensions ? D->donneMesures(q) : nullptr;
      v.aires.push_back(m ? m[0] : 0.0);
      v.aires.push_back(m ? m[1] : 0.0);
    }
  }

  TexteVtu t(os);
  TableauxCellules a(t, os, avecBinaire);
  t << "      <CellData" << (avecGrain ? " Scalars=\"Grain\"" : "") << ">";
  t.ligne();
  auto tableauEntier = [&](QuantiteCellule quantite, const char* nom, const std::vector<std::int32_t>& valeurs) {
    if (!ecrit(quantite)) return;
    t << entete("Int32", std::string("Name=\"") + nom + "\"");
    t.ligne();
    a.entiers(valeurs);
  };
  tableauEntier(QuantiteCellule::Etat, "Etat", v.etat);
  tableauEntier(QuantiteCellule::Typeaa, "Typeaa", v.typeaa);
  // Element, number and rank come from the list of cells, not their data.
  auto tableauListe = [&](QuantiteCellule quantite, const char* nom, auto valeur) {
    if (!ecrit(quantite)) return;
    std::vector<std::int32_t> valeurs(C);
    for (std::size_t i = 0; i < C; ++i) valeurs[i] = valeur(cellulesEcrites[i]);
    tableauEntier(quantite, nom, valeurs);
  };
  tableauListe(QuantiteCellule::Element, "Element", [](const CelluleEcrite& c) { return c.element; });
  tableauListe(QuantiteCellule::Numero, "Numero",
               [](const CelluleEcrite& c) { return static_cast<std::int32_t>(c.numero); });
  tableauListe(QuantiteCellule::Processeur, "Processeur", [&](const CelluleEcrite&) { return rang; });
  tableauEntier(QuantiteCellule::Grain, "Grain", v.grain);

  if (avecVitesse) {
    t << entete(typeReel, "Name=\"Vitesse\"");
    t.ligne();
    a.reels(v.vitesse, 1, false, false);
  }
  if (avecOrientation) {
    t << entete(typeReel, "Name=\"Orientation\" NumberOfComponents=\"" + std::to_string(mOrientation) + "\"");
    t.ligne();
    a.reels(v.orientation, mOrientation, true);
  }
  if (avecFractions)
    for (std::size_t j = 0; j < structures.size(); ++j) {
      const std::string nom =
          structures.size() == 1 ? "FractionEnveloppe" : "FractionEnveloppe_" + structures[j]->donneNom();
      t << entete(typeReel, "Name=\"" + nom + "\"");
      t.ligne();
      a.reels(v.fractions[j], 1, true, false);
    }
  tableauEntier(QuantiteCellule::Structure, "Structure", v.structure);
  if (avecData) {
    t << entete(typeReel, "Name=\"Centre\" NumberOfComponents=\"" + std::to_string(d) + "\"");
    t.ligne();
    a.reels(v.centre, d, true, true);
    t << entete(typeReel, "Name=\"Rayons\" NumberOfComponents=\"" + std::to_string(2 * d) + "\"");
    t.ligne();
    a.reels(v.rayons, 2 * d, true, true);
    t << entete(typeReel, "Name=\"Aires\" NumberOfComponents=\"2\"");
    t.ligne();
    a.reels(v.aires, 2, true, false);
  }

  if (ecrit(QuantiteCellule::ijk)) {
    // Text in both forms: the live cell's storage indices.
    t << "        <DataArray type = \"Float32\" Name=\"ijk\" NumberOfComponents=\"3\" format=\"ascii\">";
    t.ligne();
    for (std::size_t i = 0; i < C; ++i) {
      const CelluleEcrite& c = cellulesEcrites[i];
      if (c.stockee) t << "0 0 0";
      else t << c.colonne << ' ' << c.position << ' ' << " 0";
      t.ligne();
    }
    finTableauVtu(t);
  }

  t << "      </CellData>";
  t.ligne();
  fermePieceVtu(t);
  t.vide();
  if (!a.valide()) os.setstate(std::ios::failbit);
}

void ModeleCellules::ecritIndexParallele(int n, int k)
{
  FichierAtomique f(nomIndexCellules(k, n));
  ouvreSortie(f);
  const int d = gestionCellules ? gestionCellules->donneDimension() : 2;
  // The pieces carry cell quantities in layout 2 only, and 64-bit reals in
  // its binary form.
  const bool quantites = methodeSortie == 2;
  const bool avecBinaire = quantites && binaire;
  const std::string typeReel = avecBinaire ? "Float64" : "Float32";
  auto a = [&](QuantiteCellule q) { return quantites && ecrit(q); };
  {
    TexteVtu t(f.flux());
    t << "<?xml version=\"1.0\"?>";
    t.ligne() << "<VTKFile type=\"PUnstructuredGrid\" version=\"0.1\">";
    t.ligne() << "  <PUnstructuredGrid GhostLevel=\"0\">";
    t.ligne() << "    <PCells>";
    t.ligne() << "      <PDataArray type=\"Int32\" NumberOfComponents=\"1\"/>";
    t.ligne() << "    </PCells>";
    t.ligne() << "    <PPoints>";
    t.ligne() << "      <PDataArray type=\"" << typeReel << "\" NumberOfComponents=\"3\"/>";
    t.ligne() << "    </PPoints>";
    t.ligne() << "    <PCellData" << (a(QuantiteCellule::Grain) ? " Scalars=\"Grain\"" : "") << ">";
    t.ligne();
    const std::pair<QuantiteCellule, const char*> entiers[] = {{QuantiteCellule::Etat, "Etat"},
                                                               {QuantiteCellule::Typeaa, "Typeaa"},
                                                               {QuantiteCellule::Element, "Element"},
                                                               {QuantiteCellule::Numero, "Numero"},
                                                               {QuantiteCellule::Processeur, "Processeur"},
                                                               {QuantiteCellule::Grain, "Grain"}};
    for (const auto& [q, nom] : entiers)
      if (a(q)) t << "      <PDataArray type=\"Int32\" Name=\"" << nom << "\"/>", t.ligne();
    if (a(QuantiteCellule::Vitesse)) t << "      <PDataArray type=\"" << typeReel << "\" Name=\"Vitesse\"/>", t.ligne();
    if (a(QuantiteCellule::Orientation)) {
      t << "      <PDataArray type=\"" << typeReel << "\" Name=\"Orientation\"";
      if (d == 3) t << " NumberOfComponents=\"3\"";
      t << "/>";
      t.ligne();
    }
    if (a(QuantiteCellule::FractionEnveloppe)) {
      for (const CA::Structure* s : structures) {
        t << "      <PDataArray type = \"" << typeReel << "\" Name=\"FractionEnveloppe";
        if (structures.size() != 1) t << "_" << s->donneNom();
        t << "\"/>";
        t.ligne();
      }
    }
    if (a(QuantiteCellule::Structure)) t << "      <PDataArray type=\"Int32\" Name=\"Structure\"/>", t.ligne();
    if (a(QuantiteCellule::Data)) {
      t << "      <PDataArray type=\"" << typeReel << "\" Name=\"Centre\" NumberOfComponents=\"" << d << "\"/>";
      t.ligne() << "      <PDataArray type=\"" << typeReel << "\" Name=\"Rayons\" NumberOfComponents=\"" << 2 * d
                << "\"/>";
      t.ligne() << "      <PDataArray type=\"" << typeReel << "\" Name=\"Aires\" NumberOfComponents=\"2\"/>";
      t.ligne();
    }
    if (a(QuantiteCellule::ijk))
      t << "      <PDataArray type=\"Float32\" Name=\"ijk\" NumberOfComponents=\"3\"/>", t.ligne();
    t << "    </PCellData>";
    t.ligne();
    for (int i = 0; i < nbProcessusSortie(); ++i) {
      const std::string piece = methodeSortie == 2 ? nomSortie + "-" + std::to_string(i) + "_" + std::to_string(k) +
                                                         "_" + std::to_string(n)
                                                   : nomSortie + "-" + std::to_string(i) + "_" + std::to_string(n);
      t << "    <Piece Source=\"" << piece << ".vtu\"/>";
      t.ligne();
    }
    t << "  </PUnstructuredGrid>";
    t.ligne() << "</VTKFile>";
    t.ligne();
  }
  termineSortie(f);
}
