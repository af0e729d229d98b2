// Operations other parts of the system apply to a sequential mesh: copies,
// the merge of two meshes, node compaction, the mesher record, element and
// face geometry, point location, the index lists of the element loop and the
// per-node queries.
#include "maillage/Maillage.h"

#include "maillage/ListeIndices.h"
#include "maillage/MaillageRemailleur.h"
#include "maillage/Simplex.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

// Copy of n entries, or null when the source has none.
template <class T>
std::unique_ptr<T[]> copieTable(const T* source, std::size_t n)
{
  // A null source gives null, so an optional table that was not built stays absent in the copy. A
  // present table with n = 0 still gets one entry, so it stays distinguishable from an absent one.
  if (source == nullptr) return nullptr;
  std::unique_ptr<T[]> copie(new (std::nothrow) T[std::max<std::size_t>(n, 1)]);
  if (!copie) ErreurFatale("Erreur : copie de maillage : allocation de %zu valeurs impossible\n", n);
  std::copy(source, source + n, copie.get());
  return copie;
}

// C allocation for the mesher record (the mesher releases it with free).
template <class T>
T* alloueC(std::size_t n)
{
  // One spare entry, so that an empty array is still a valid pointer.
  T* p = static_cast<T*>(std::malloc((n + 1) * sizeof(T)));
  // Entries are left uninitialised here; versMailleur fills the arrays it asks for before handing
  // the record out.
  if (!p) ErreurFatale("Erreur : versMailleur : allocation de %zu valeurs impossible\n", n);
  return p;
}

// Nodes of the first mesh of a merge, bucketed in cells of twice the merge
// tolerance, so that the nodes within the tolerance of a point lie in the
// cells around the point's own: each node of the second mesh looks at a few
// cells instead of every node of the first mesh.
class GrilleFusion
{
public:
  // Applied per coordinate, not as a distance: two points that differ by 1e-4 along each axis
  // still merge.
  static constexpr double tolerance = 1e-4;

  GrilleFusion(const double* coordonnees, int nbNoeuds, int dimension)
    : x(coordonnees), d(dimension), celluleDuNoeud(static_cast<std::size_t>(nbNoeuds) + 1, -1)
  {
    // Cells numbered in order of first appearance; nodes listed per cell in
    // increasing number.
    std::vector<int> effectifs;
    // Node numbers start at 1 and row 0 of the coordinates is not a node, so node j is read at
    // offset j * d. Entry 0 of celluleDuNoeud keeps its -1.
    for (int j = 1; j <= nbNoeuds; ++j) {
      const Cle c = cle(x + static_cast<std::ptrdiff_t>(j) * d, 0.0);
      // emplace leaves an existing key alone, so the proposed number is taken only by a new cell,
      // and effectifs grows in step with the numbering.
      auto trouve = cellules.emplace(c, static_cast<int>(effectifs.size()));
      if (trouve.second) effectifs.push_back(0);
      celluleDuNoeud[static_cast<std::size_t>(j)] = trouve.first->second;
      effectifs[static_cast<std::size_t>(trouve.first->second)] += 1;
    }
    debuts.assign(effectifs.size() + 1, 0);
    // Running sums turn the counts into start positions: cells holding 2, 3 and 1 nodes give
    // debuts = 0, 2, 5, 6, so the second cell owns positions 2 to 4. The extra last entry lets the
    // end be read as debuts[c + 1] for the last cell too.
    for (std::size_t c = 0; c < effectifs.size(); ++c) debuts[c + 1] = debuts[c] + effectifs[c];
    noeuds.resize(static_cast<std::size_t>(nbNoeuds));
    std::vector<int> position(debuts.begin(), debuts.end() - 1);
    // position holds the next free place of each cell. Going through the nodes in increasing
    // number is what makes the lists ascending, and premier() relies on that to stop early.
    for (int j = 1; j <= nbNoeuds; ++j) noeuds[static_cast<std::size_t>(position[celluleDuNoeud[j]]++)] = j;
  }

  // The smallest node number of the first mesh within the tolerance of the
  // point in every coordinate, 0 when there is none.
  int premier(const double* point) const
  {
    // The margin is two tolerances where one would do, so rounding in the division cannot hide a
    // matching node. For a coordinate 0.00035 the bounds are 0.00015 and 0.00055, hence cells 0 to
    // 2, while the nodes that can match lie between 0.00025 and 0.00045, in cells 1 and 2.
    const Cle bas = cle(point, -2 * tolerance), haut = cle(point, 2 * tolerance);
    int meilleur = 0;
    Cle c{0, 0, 0};
    // Up to four cells per coordinate (the range is two cells wide, and
    // rounding may add one).
    for (long long i = bas[0]; i <= std::min(haut[0], bas[0] + 3); ++i)
      for (long long j = bas[1]; j <= std::min(haut[1], bas[1] + 3); ++j)
        for (long long k = bas[2]; k <= std::min(haut[2], bas[2] + 3); ++k) {
          // In dimension 1 or 2 the unused indices are 0 in both bounds, so their loops run once.
          c = {i, j, k};
          const auto trouve = cellules.find(c);
          if (trouve == cellules.end()) continue;
          const int cellule = trouve->second;
          for (int p = debuts[cellule]; p < debuts[cellule + 1]; ++p) {
            const int n = noeuds[static_cast<std::size_t>(p)];
            // The list is ascending, so once a number reaches the best one found in another cell,
            // the rest of this cell cannot improve on it.
            if (meilleur != 0 && n >= meilleur) break;
            if (proche(point, x + static_cast<std::ptrdiff_t>(n) * d)) {
              // The first match in a cell is its smallest, but other cells may hold a smaller one,
              // so the search goes on there. The result therefore does not depend on the order in
              // which cells are visited.
              meilleur = n;
              break;
            }
          }
        }
    return meilleur;
  }

private:
  using Cle = std::array<long long, 3>;
  struct HachageCle
  {
    // Each step multiplies after the exclusive or, so the order of the indices counts in the hash.
    // Two cells may still share a hash value; the map then tells them apart by comparing the keys.
    std::size_t operator()(const Cle& c) const
    {
      std::size_t h = 1469598103934665603ull;
      for (long long v : c) h = (h ^ static_cast<std::size_t>(v)) * 1099511628211ull;
      return h;
    }
  };

  // Cell index of one coordinate, monotone in the coordinate. Values whose
  // index would not be exact (or NaN) share the two outer indices.
  static long long indice(double v)
  {
    // Beyond this bound the quotient is not converted as it stands, which keeps the cast to long
    // long within range.
    const double limite = 1125899906842624.0; // 2^50
    const double r = v / (2 * tolerance);
    // Written as a negated comparison because NaN fails every ordering test: a NaN coordinate
    // lands in the lower outer cell instead of reaching the cast.
    if (!(r > -limite)) return -static_cast<long long>(limite) - 1;
    if (r > limite) return static_cast<long long>(limite) + 1;
    return static_cast<long long>(std::floor(r));
  }
  Cle cle(const double* p, double decalage) const
  {
    Cle c{0, 0, 0};
    // At most three coordinates take part in the key. With more dimensions, cells would hold more
    // candidates, and proche() still compares all d coordinates.
    for (int k = 0; k < d && k < 3; ++k) c[static_cast<std::size_t>(k)] = indice(p[k] + decalage);
    return c;
  }
  bool proche(const double* a, const double* b) const
  {
    // The negated test makes a NaN difference count as too far, so a node with a NaN coordinate is
    // not merged with anything.
    for (int k = 0; k < d; ++k)
      if (!(std::fabs(a[k] - b[k]) <= tolerance)) return false;
    return true;
  }

  // Borrowed from the caller, not copied: the coordinate table must outlive the grid and stay
  // unchanged while it is in use.
  const double* x;
  int d;
  // Cell number of each node, kept from the counting pass so that the filling pass need not
  // compute the keys again.
  std::vector<int> celluleDuNoeud;
  // Maps a cell key to its number. Cells without nodes have no entry, so memory follows the number
  // of nodes and not the extent of the mesh.
  std::unordered_map<Cle, int, HachageCle> cellules;
  // Cell c owns noeuds[debuts[c]] up to, but excluding, noeuds[debuts[c + 1]].
  std::vector<int> debuts;
  std::vector<int> noeuds;
};

// Common ascending values of two ascending lists.
void intersecteTriees(const std::vector<int>& a, const std::vector<int>& b, std::vector<int>& sortie)
{
  // The output is emptied before the inputs are read, so it must be a different vector from both;
  // callers go through a temporary and swap it in.
  sortie.clear();
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(sortie));
}

} // namespace

// ---------------------------------------------------------------- copies

Maillage::Maillage(const Maillage& autre) : SimpletPlus()
{
  // The counts come first because tailleX() and tailleT() are asked of the new object, not of the
  // source, when the tables are copied below.
  nbNoeuds = autre.nbNoeuds;
  nbNoeudsTable = autre.nbNoeudsTable;
  nbElements = autre.nbElements;
  nbElementsTable = autre.nbElementsTable;
  dimension = autre.dimension;
  dimensionTable = autre.dimensionTable;
  nbSommets = autre.nbSommets;
  nbColonnes = autre.nbColonnes;
  nbNoeudsFrontiere = autre.nbNoeudsFrontiere;
  nbFacesFrontiere = autre.nbFacesFrontiere;
  nom = autre.nom;
  BaseX = copieTable(autre.BaseX.get(), tailleX());
  BaseT = copieTable(autre.BaseT.get(), tailleT());
  vueX = BaseX.get();
  // The copy keeps the source's view, the boundary view included, so that
  // its counts and tables describe the rows they name.
  vueT = BaseT ? BaseT.get() + (autre.vueT - autre.BaseT.get()) : nullptr;

  // The derived tables are sized by the current view, unlike BaseX and BaseT, which are copied
  // whole. Negative counts are taken as zero.
  const std::size_t nbSlots = static_cast<std::size_t>(std::max(nbElements, 0)) * std::max(nbSommets, 0);
  // One entry more than there are nodes, since nodes are numbered from 1.
  const std::size_t nbEntreesNoeuds = static_cast<std::size_t>(std::max(nbNoeuds, 0)) + 1;
  if (autre.aTablesInverses()) {
    tN = copieTable(autre.tN.get(), nbSlots);
    tNr = copieTable(autre.tNr.get(), nbSlots);
    tNloc = copieTable(autre.tNloc.get(), nbEntreesNoeuds);
    tNlocr = copieTable(autre.tNlocr.get(), nbEntreesNoeuds);
    nbtn = copieTable(autre.nbtn.get(), nbEntreesNoeuds);
  }
  // The per-node row lists are not copied: they start empty and listeElementsNoeud() builds them
  // again at the first query.
  TdeT = copieTable(autre.TdeT.get(), nbSlots);
  facesLocales = autre.facesLocales;
}

// Index of the first boundary row in BaseT, which equals the number of volume rows, whichever view
// is active. The methods below use it to split the table. With 4 columns and a view that starts
// 400 entries into BaseT, the result is 100.
int Maillage::nbLignesVolumiques() const
{
  // In the boundary view the face rows start at the view.
  if (BaseT && vueT != BaseT.get()) return static_cast<int>((vueT - BaseT.get()) / std::max(nbColonnes, 1));
  return nbElementsTable - nbFacesFrontiere;
}

void Maillage::copieDans(Maillage& m, bool avecTables) const
{
  // Copying onto itself must stop here, since the next lines would free tables that are also the
  // source.
  if (&m == this) return;
  // What the destination derived from its former rows goes before new rows arrive; none of it
  // would describe them.
  m.libereTables();
  m.libereTdeT();
  m.voisinage.reset();
  m.libereElementsDuNoeud();

  // Read from the source's own view, then used to open the copy on the volume rows, with the
  // boundary rows kept behind them in the table. A source in boundary view therefore gives a copy
  // in volume view.
  const int nbVolumiques = nbLignesVolumiques();
  m.nom = nom;
  m.dimension = m.dimensionTable = dimensionTable;
  m.nbSommets = m.nbColonnes = nbColonnes;
  m.nbNoeuds = m.nbNoeudsTable = nbNoeudsTable;
  m.nbElementsTable = nbElementsTable;
  m.nbElements = nbVolumiques;
  m.nbFacesFrontiere = nbElementsTable - nbVolumiques;
  m.BaseX = copieTable(BaseX.get(), tailleX());
  m.BaseT = copieTable(BaseT.get(), tailleT());
  m.vueX = m.BaseX.get();
  m.vueT = m.BaseT.get();
  m.compteNoeudsFrontiere();
  m.facesLocales.clear();
  // Rebuilt from the copy's own counts and not copied, because the source's view may have a
  // different number of columns.
  if (!facesLocales.empty()) m.initFacesLocales();
  if (!avecTables) return;

  // The derived tables describe the source's view: copied when it is the
  // copy's (the volume rows), rebuilt on the copy's rows otherwise, so that
  // no chain head names a slot the copy does not have.
  const bool memeVue = BaseT && vueT == BaseT.get() && nbSommets == nbColonnes && nbElements == nbVolumiques &&
                       nbNoeuds == nbNoeudsTable && dimension == dimensionTable;
  // The sizes below use the copy's counts, which equal the source's exactly when this condition
  // holds. Otherwise the source arrays could be shorter than the ranges read from them.
  if (memeVue) {
    const std::size_t nbSlots = static_cast<std::size_t>(m.nbElements) * m.nbSommets;
    const std::size_t nbEntreesNoeuds = static_cast<std::size_t>(m.nbNoeuds) + 1;
    if (aTablesInverses()) {
      m.tN = copieTable(tN.get(), nbSlots);
      m.tNr = copieTable(tNr.get(), nbSlots);
      m.tNloc = copieTable(tNloc.get(), nbEntreesNoeuds);
      m.tNlocr = copieTable(tNlocr.get(), nbEntreesNoeuds);
      m.nbtn = copieTable(nbtn.get(), nbEntreesNoeuds);
    }
    m.TdeT = copieTable(TdeT.get(), nbSlots);
  } else if (TdeT) {
    m.construireTdeT();
  } else if (aTablesInverses()) {
    m.construireTN();
  }
}

void Maillage::recopie(const Maillage& source) { source.copieDans(*this, true); }

Maillage* Maillage::copie(Maillage* destination) const
{
  // Without a destination the mesh is allocated here and the caller owns it; a given destination
  // is overwritten and returned.
  if (!destination) destination = new Maillage();
  copieDans(*destination, true);
  return destination;
}

Maillage* Maillage::copieSansTables(Maillage* destination) const
{
  if (!destination) destination = new Maillage();
  copieDans(*destination, false);
  return destination;
}

// ---------------------------------------------------------------- merge

Maillage::Maillage(const Maillage& premier, const Maillage& second)
{
  // Merged rows share one column count and one coordinate count, so meshes that differ in either
  // cannot be joined.
  if (premier.dimensionTable != second.dimensionTable || premier.nbColonnes != second.nbColonnes)
    ErreurFatale("Erreur : fusion des maillages %s et %s : dimensions %d et %d, %d et %d sommets par element\n",
                 premier.nom.c_str(), second.nom.c_str(), premier.dimensionTable, second.dimensionTable,
                 premier.nbColonnes, second.nbColonnes);
  const int d = premier.dimensionTable;
  const int v = premier.nbColonnes;
  const int n1 = premier.nbNoeudsTable;
  const int n2 = second.nbNoeudsTable;
  const int lignes1 = premier.nbLignesVolumiques();
  const int lignes2 = second.nbLignesVolumiques();
  // Node numbers of both meshes are checked before they index anything.
  for (const Maillage* m : {&premier, &second}) {
    const int nbLignes = m->nbLignesVolumiques();
    if ((m->nbNoeudsTable > 0 && !m->BaseX) || (nbLignes > 0 && !m->BaseT))
      ErreurFatale("Erreur : fusion de maillages : le maillage %s n'a pas de tables\n", m->nom.c_str());
    // Boundary rows are left out of the check because they are left out of the merge. Their
    // closing 0 would fail it.
    for (int e = 0; e < nbLignes; ++e)
      for (int k = 0; k < v; ++k) {
        const int n = m->BaseT[static_cast<std::size_t>(e) * v + k];
        if (n < 1 || n > m->nbNoeudsTable)
          ErreurFatale("Erreur : fusion de maillages : maillage %s, ligne %d, numero de noeud %d hors de 1..%d\n",
                       m->nom.c_str(), e, n, m->nbNoeudsTable);
      }
  }
  // Both sums are formed in long long, as they could overflow an int before being compared. The
  // node test uses >= because the coordinate table needs one more row than there are nodes.
  if (static_cast<long long>(lignes1 + 0LL + lignes2) * v > INT_MAX || static_cast<long long>(n1) + n2 >= INT_MAX)
    ErreurFatale("Erreur : fusion des maillages %s et %s : maillage resultat trop grand\n", premier.nom.c_str(),
                 second.nom.c_str());

  // Nodes of the second mesh: the first node of the first mesh within the
  // tolerance, or a new number. Nodes of the second mesh are not compared
  // with each other.
  std::vector<int> renum(static_cast<std::size_t>(n2) + 1, 0);
  int compte = n1;
  {
    const GrilleFusion grille(premier.BaseX.get(), n1, d);
    for (int i = 1; i <= n2; ++i) {
      const int j = grille.premier(second.BaseX.get() + static_cast<std::ptrdiff_t>(i) * d);
      // Matched nodes take the old number and the others are numbered on from n1. With n1 = 100, a
      // node matching node 7 becomes 7 and the first two unmatched ones become 101 and 102.
      renum[static_cast<std::size_t>(i)] = j > 0 ? j : ++compte;
    }
  }
  // This is the number of second-mesh nodes absorbed by the first: 100 and 50 nodes giving 140
  // make 10.
  std::printf("\tnbre noeuds dedoubles: %d\n", n1 + n2 - compte);

  // The four counts must be set before the two allocations, which take no size of their own.
  fixeNbNoeuds(compte);
  fixeDimension(d);
  fixeNbElements(lignes1 + lignes2);
  fixeNbSommets(v);
  alloueBaseX();
  alloueBaseT();
  // Row 0 belongs to no node. It is filled with the sentinel so that node numbers can index the
  // table directly.
  std::fill(BaseX.get(), BaseX.get() + d, sentinelle());
  if (n1 > 0) std::copy(premier.BaseX.get() + d, premier.BaseX.get() + static_cast<std::size_t>(n1 + 1) * d,
                        BaseX.get() + d);
  for (int i = 1; i <= n2; ++i) {
    const int n = renum[static_cast<std::size_t>(i)];
    // A matched node keeps the first mesh's coordinates; those of the second mesh, up to the
    // tolerance away, are dropped.
    if (n <= n1) continue;
    const double* x = second.BaseX.get() + static_cast<std::ptrdiff_t>(i) * d;
    std::copy(x, x + d, BaseX.get() + static_cast<std::ptrdiff_t>(n) * d);
  }
  const std::size_t taille1 = static_cast<std::size_t>(lignes1) * v;
  if (taille1 > 0) std::copy(premier.BaseT.get(), premier.BaseT.get() + taille1, BaseT.get());
  // Rows of the second mesh follow those of the first in their original order, so row e of the
  // second becomes row lignes1 + e.
  for (std::size_t s = 0; s < static_cast<std::size_t>(lignes2) * v; ++s)
    BaseT[taille1 + s] = renum[static_cast<std::size_t>(second.BaseT[s])];

  // The last four characters are cut whatever they are: "aile.msh" becomes "aile_couple.t.r". A
  // name of four characters or fewer leaves the suffix alone.
  const std::size_t garde = premier.nom.size() >= 4 ? premier.nom.size() - 4 : 0;
  nom = premier.nom.substr(0, garde) + "_couple.t.r";
  // Boundary faces of the two meshes are not carried over, so the result consists of volume rows.
  nbFacesFrontiere = 0;
  nbNoeudsFrontiere = 0;
  initFacesLocales();

  // The merged mesh is also handed out as a text mesh file. The result above
  // keeps full precision; the file has the stream's default formatting.
  if (estProcesseurMaitre()) {
    FichierAtomique fichier(nom);
    std::ostream& f = fichier.flux();
    f << nbNoeuds << ' ' << dimension << ' ' << nbElements << ' ' << nbSommets << '\n';
    for (int i = 1; i <= nbNoeuds; ++i) {
      for (int k = 0; k < dimension; ++k) f << donneX(i)[k] << ' ';
      f << '\n';
    }
    for (int e = 0; e < nbElements; ++e) {
      for (int k = 0; k < nbSommets; ++k) f << donneT(e)[k] << ' ';
      f << '\n';
    }
    // A failed write gives a warning and no more, since the mesh in memory is complete without the
    // file.
    if (!fichier.ouvert() || !fichier.valide())
      Avertissement("Attention : le maillage fusionne n'a pas pu etre ecrit dans %s\n", nom.c_str());
  }

  vueVolumique(0);
  // The counts are printed between the two view changes, so they are those of the volume view.
  std::printf("\tNBNOE et NBELT du maillage resultat: %d  %d\n", nbNoeuds, nbElements);
  vueComplete(0);
}

// ---------------------------------------------------------------- maintenance

void Maillage::libereElementsDuNoeud()
{
  // Swapping with an empty vector gives the memory back, which clear() would not. An empty
  // debutsDuNoeud is also the signal that makes listeElementsNoeud() rebuild.
  std::vector<int>().swap(debutsDuNoeud);
  std::vector<int>().swap(lignesDuNoeud);
}

void Maillage::compacteNoeuds(int* anciens)
{
  // Taken on entry, because nbLignesVolumiques() depends on the current view and on
  // nbFacesFrontiere, and both are reset at the end.
  const int nbFaces = nbElementsTable - nbLignesVolumiques();
  const std::size_t nbEntrees = tailleT();
  // Serves twice: first as a used mark (0 or 1), then as the new number of each old node. Entry 0
  // is never marked, so it stays 0.
  std::vector<int> nouveau(static_cast<std::size_t>(std::max(nbNoeudsTable, 0)) + 1, 0);
  for (std::size_t s = 0; s < nbEntrees; ++s) {
    const int n = BaseT[s];
    if (n == 0) continue; // the closing 0 of a face row
    if (n < 0 || n > nbNoeudsTable)
      ErreurFatale("Erreur : maillage %s : ligne %d, numero de noeud %d hors de 1..%d\n", nom.c_str(),
                   static_cast<int>(s / nbColonnes), n, nbNoeudsTable);
    nouveau[static_cast<std::size_t>(n)] = 1;
  }
  const int d = dimensionTable;
  int compte = 0;
  if (anciens) anciens[0] = 0;
  for (int n = 1; n <= nbNoeudsTable; ++n) {
    if (!nouveau[static_cast<std::size_t>(n)]) continue;
    // Numbers are given in increasing old order, so the relative order of nodes is kept. If 1, 3
    // and 5 are used out of 5 nodes, nouveau becomes 0, 1, 0, 2, 0, 3 and anciens receives 0, 1,
    // 3, 5.
    nouveau[static_cast<std::size_t>(n)] = ++compte;
    // Maps new numbers to old ones. The caller's array needs one entry more than the number of
    // nodes kept, and nbNoeudsTable + 1 is enough in every case.
    if (anciens) anciens[compte] = n;
    // compte <= n: moving down never overwrites a node still to be moved.
    if (compte != n)
      std::copy(BaseX.get() + static_cast<std::ptrdiff_t>(n) * d, BaseX.get() + static_cast<std::ptrdiff_t>(n + 1) * d,
                BaseX.get() + static_cast<std::ptrdiff_t>(compte) * d);
  }
  // The closing 0 of face rows passes through unchanged because nouveau[0] is 0. Every other entry
  // was range-checked in the marking pass.
  for (std::size_t s = 0; s < nbEntrees; ++s) BaseT[s] = nouveau[static_cast<std::size_t>(BaseT[s])];

  // The table shrinks after the moves and the renumbering, since up to here old node numbers are
  // still needed.
  redimensionneNoeuds(compte);
  redimensionneElements(nbElementsTable);
  // Whole-table view over the renumbered table; every table built on the old
  // numbers goes.
  dimension = dimensionTable;
  nbSommets = nbColonnes;
  nbFacesFrontiere = nbFaces;
  copieTableVersVue();
  libereTables();
  libereTdeT();
  voisinage.reset();
  libereElementsDuNoeud();
  initFacesLocales();
  compteNoeudsFrontiere();
}

MaillageRemailleur* Maillage::versMailleur(bool codes) const
{
  // The caller owns the record. Its arrays are fresh copies, so the mesher can change them without
  // touching this mesh.
  MaillageRemailleur* r = new MaillageRemailleur();
  r->d = nbSommets;
  r->dim = dimension;
  r->nbn = nbNoeuds;
  r->nbt = nbElements;
  // Face rows are those of the view: none in the volume view.
  r->nbFaces = (BaseT && vueT == BaseT.get() && nbElements == nbElementsTable) ? nbFacesFrontiere : 0;
  r->marge = 5;
  r->connectivite = alloueC<int32_t>(static_cast<std::size_t>(nbElements) * nbSommets);
  for (int e = 0; e < nbElements; ++e)
    std::copy(donneT(e), donneT(e) + nbSommets, r->connectivite + static_cast<std::ptrdiff_t>(e) * nbSommets);
  r->coordonnees = alloueC<double>((static_cast<std::size_t>(nbNoeuds) + 1) * dimension);
  // The coordinates keep the numbering from 1, so row 0 has to exist; it is given a value no real
  // node would have.
  std::fill(r->coordonnees, r->coordonnees + dimension, DBL_MAX);
  for (int i = 1; i <= nbNoeuds; ++i)
    std::copy(donneX(i), donneX(i) + dimension, r->coordonnees + static_cast<std::ptrdiff_t>(i) * dimension);
  if (codes) {
    r->etats = alloueC<int32_t>(static_cast<std::size_t>(nbNoeuds) + 1);
    // Each node starts with its own number as its entry, index 0 included.
    for (int i = 0; i <= nbNoeuds; ++i) r->etats[i] = i;
  }
  return r;
}

// ---------------------------------------------------------------- geometry

Simplex* Maillage::creeSimplex() const { return Simplex::creeSimplex(dimension, nbSommets); }

namespace {

// Shared entry point of the donneSimplex methods. A null argument is replaced by a new element
// that the caller owns; a given one is reused after checking that its dimension and node count
// fit, since writing coordinates into a smaller one would overrun it.
Simplex* simplexPour(Simplex* simplex, int dimension, int nbNoeuds, const std::string& nom)
{
  if (!simplex) simplex = Simplex::creeSimplex(dimension, nbNoeuds);
  if (!simplex)
    ErreurFatale("Erreur : maillage %s : pas d'element pour %d noeuds en dimension %d\n", nom.c_str(), nbNoeuds,
                 dimension);
  if (simplex->getDimension() != dimension || simplex->getNbNoeuds() != nbNoeuds)
    ErreurFatale("Erreur : maillage %s : element de %d noeuds en dimension %d donne, %d noeuds en dimension %d "
                 "attendus\n", nom.c_str(), simplex->getNbNoeuds(), simplex->getDimension(), nbNoeuds, dimension);
  return simplex;
}

} // namespace

Simplex* Maillage::donneSimplex(int e, Simplex* simplex) const
{
  // Rows are counted in the current view here, whereas donneSimplexFrontiere() and
  // remplitSimplexVolume() address the whole table.
  if (e < 0 || e >= nbElements)
    ErreurFatale("Erreur : maillage %s : ligne %d hors de 0..%d\n", nom.c_str(), e, nbElements - 1);
  simplex = simplexPour(simplex, dimension, nbSommets, nom);
  const int* ligne = donneT(e);
  for (int i = 0; i < nbSommets; ++i) {
    // Node 0 (the closing entry of a face row) gives the sentinel row.
    if (ligne[i] < 0 || ligne[i] > nbNoeudsTable)
      ErreurFatale("Erreur : maillage %s : ligne %d, numero de noeud %d hors de 1..%d\n", nom.c_str(), e, ligne[i],
                   nbNoeudsTable);
    std::copy(donneX(ligne[i]), donneX(ligne[i]) + dimension, simplex->donneNoeud(i));
  }
  return simplex;
}

Simplex* Maillage::donneSimplexFrontiere(int f, Simplex* simplex) const
{
  const int nbVolumiques = nbLignesVolumiques();
  if (f < 0 || f >= nbElementsTable - nbVolumiques)
    ErreurFatale("Erreur : maillage %s : face frontiere %d hors de 0..%d\n", nom.c_str(), f,
                 nbElementsTable - nbVolumiques - 1);
  // A boundary row has one node fewer than it has columns, the last column being the closing 0.
  // With 4 columns the face element has 3 nodes.
  simplex = simplexPour(simplex, dimensionTable, nbColonnes - 1, nom);
  // Faces are numbered from 0 behind the volume rows: with 100 of those, face 2 is row 102.
  const int* ligne = BaseT.get() + static_cast<std::ptrdiff_t>(nbVolumiques + f) * nbColonnes;
  for (int i = 0; i < nbColonnes - 1; ++i) {
    if (ligne[i] < 1 || ligne[i] > nbNoeudsTable)
      ErreurFatale("Erreur : maillage %s : face frontiere %d, numero de noeud %d hors de 1..%d\n", nom.c_str(), f,
                   ligne[i], nbNoeudsTable);
    std::copy(donneX(ligne[i]), donneX(ligne[i]) + dimensionTable, simplex->donneNoeud(i));
  }
  return simplex;
}

Simplex* Maillage::donneSimplexFace(int e, int f, Simplex* simplex) const
{
  // The local face table must exist, since noeudsFace() gives the nodes of face f through it.
  // Faces are numbered like the columns, 0 to nbSommets - 1.
  if (e < 0 || e >= nbElements || f < 0 || f >= nbSommets || facesLocales.empty())
    ErreurFatale("Erreur : maillage %s : face %d de la ligne %d introuvable\n", nom.c_str(), f, e);
  simplex = simplexPour(simplex, dimension, nbSommets - 1, nom);
  int noeuds[4];
  noeudsFace(f, e, noeuds);
  for (int i = 0; i < nbSommets - 1; ++i) {
    if (noeuds[i] < 0 || noeuds[i] > nbNoeudsTable)
      ErreurFatale("Erreur : maillage %s : ligne %d, numero de noeud %d hors de 1..%d\n", nom.c_str(), e, noeuds[i],
                   nbNoeudsTable);
    std::copy(donneX(noeuds[i]), donneX(noeuds[i]) + dimension, simplex->donneNoeud(i));
  }
  return simplex;
}

void Maillage::remplitSimplexVolume(int e, Simplex& simplex) const
{
  // Reads the table and not the view, so the loops below work in whichever view is active. The row
  // number is not checked here: callers keep it below nbLignesVolumiques().
  const int* ligne = BaseT.get() + static_cast<std::ptrdiff_t>(e) * nbColonnes;
  for (int i = 0; i < nbColonnes; ++i) {
    if (ligne[i] < 1 || ligne[i] > nbNoeudsTable)
      ErreurFatale("Erreur : maillage %s : ligne %d, numero de noeud %d hors de 1..%d\n", nom.c_str(), e, ligne[i],
                   nbNoeudsTable);
    std::copy(donneX(ligne[i]), donneX(ligne[i]) + dimensionTable, simplex.donneNoeud(i));
  }
}

double Maillage::mesureTotale() const
{
  const int nbVolumiques = nbLignesVolumiques();
  if (nbVolumiques <= 0) return 0.0;
  // A single element is allocated and refilled for each row, which avoids an allocation per
  // element.
  std::unique_ptr<Simplex> s(simplexPour(nullptr, dimensionTable, nbColonnes, nom));
  double somme = 0.0;
  for (int e = 0; e < nbVolumiques; ++e) {
    remplitSimplexVolume(e, *s);
    somme += s->calculMesure(nullptr);
  }
  return somme;
}

void Maillage::boiteEnglobante(double* min, double* max) const
{
  if (nbNoeuds <= 0) return;
  for (int k = 0; k < dimension; ++k) min[k] = max[k] = donneX(1)[k];
  for (int i = 2; i <= nbNoeuds; ++i)
    for (int k = 0; k < dimension; ++k) {
      min[k] = std::min(min[k], donneX(i)[k]);
      max[k] = std::max(max[k], donneX(i)[k]);
    }
}

double* Maillage::dimensionsBoite() const
{
  // The array comes from new[] and passes to the caller, to be released with delete[].
  double* cotes = new double[std::max(dimension, 1)];
  // Starts at zero because boiteEnglobante() writes nothing for an empty mesh; the sides then come
  // out as 0.
  std::vector<double> min(static_cast<std::size_t>(std::max(dimension, 1)), 0.0), max(min);
  boiteEnglobante(min.data(), max.data());
  for (int k = 0; k < dimension; ++k) cotes[k] = max[static_cast<std::size_t>(k)] - min[static_cast<std::size_t>(k)];
  return cotes;
}

void Maillage::critereQualite() const
{
  if (nbColonnes != 4 || dimensionTable != 3) {
    Avertissement("Attention : critereQualite : le maillage %s n'est pas fait de tetraedres\n", nom.c_str());
    return;
  }
  const int nbVolumiques = nbLignesVolumiques();
  std::unique_ptr<Simplex> s(simplexPour(nullptr, 3, 4, nom));
  // The criterion is the volume over the cube of the summed edge lengths, scaled so that a regular
  // tetrahedron gives 1. With edges of length 1 the sum is 6 and the volume about 0.11785, and
  // 0.11785 / 216 is about 0.0005456. A flat element gives 0.
  double minimum = 1e16, somme = 0.0;
  int indice = -1;
  for (int e = 0; e < nbVolumiques; ++e) {
    remplitSimplexVolume(e, *s);
    double longueurs = 0.0;
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        double carre = 0.0;
        for (int k = 0; k < 3; ++k) carre += std::pow(s->donneNoeud(j)[k] - s->donneNoeud(i)[k], 2);
        longueurs += std::sqrt(carre);
      }
    // 0.0005456 is V / L^3 of the regular tetrahedron, 1 / (1296 sqrt 2).
    const double q = s->calculMesure(nullptr) / (longueurs * longueurs * longueurs) / 0.0005456;
    // The strict comparison keeps the first row among equal minima.
    if (q < minimum) {
      minimum = q;
      indice = e;
    }
    somme += q;
  }
  // Without volume rows the division is skipped: the mean prints as 0, the minimum as its starting
  // value 1e16 and the index as -1.
  const double moyenne = nbVolumiques > 0 ? somme / nbVolumiques : somme;
  std::printf("\nInfos critere min et moy : %14.7e %14.7e\n", minimum, moyenne);
  std::printf("\nCritere min au tetraedre resultant %d\n", indice);
}

// ---------------------------------------------------------------- point location

int Maillage::chercheElementStrict(const double* point) const
{
  const int nbVolumiques = nbLignesVolumiques();
  if (nbVolumiques <= 0) return -1;
  std::unique_ptr<Simplex> s(simplexPour(nullptr, dimensionTable, nbColonnes, nom));
  std::vector<double> lambda(static_cast<std::size_t>(nbColonnes));
  for (int e = 0; e < nbVolumiques; ++e) {
    remplitSimplexVolume(e, *s);
    s->coordonneesBarycentriques(point, lambda.data());
    // Strictly positive coordinates exclude the element's border, so a point on a face shared by
    // two elements is found in neither of them.
    if (std::all_of(lambda.begin(), lambda.end(), [](double l) { return l > 0.0; })) return e;
  }
  return -1;
}

int Maillage::chercheElement(const double* point, double* barycentriques) const
{
  const int nbVolumiques = nbLignesVolumiques();
  if (nbVolumiques <= 0) return -1;
  // Stands in for the caller's array when none is given. A given array needs nbColonnes entries
  // and is overwritten for each row tried, so after a failed search it holds the values of the
  // last row.
  std::vector<double> tampon;
  if (!barycentriques) {
    tampon.resize(static_cast<std::size_t>(nbColonnes));
    barycentriques = tampon.data();
  }
  std::unique_ptr<Simplex> s(simplexPour(nullptr, dimensionTable, nbColonnes, nom));
  for (int e = 0; e < nbVolumiques; ++e) {
    remplitSimplexVolume(e, *s);
    s->coordonneesBarycentriques(point, barycentriques);
    // The border counts as inside here, so a point on a shared face goes to the element with the
    // lowest row number.
    if (std::all_of(barycentriques, barycentriques + nbColonnes, [](double l) { return l >= 0.0; })) return e;
  }
  return -1;
}

bool Maillage::contientPoint(const double* point, double* barycentriques, int e) const
{
  // A row outside the volume part answers false instead of stopping the program.
  if (e < 0 || e >= nbLignesVolumiques()) return false;
  std::vector<double> tampon;
  if (!barycentriques) {
    tampon.resize(static_cast<std::size_t>(nbColonnes));
    barycentriques = tampon.data();
  }
  std::unique_ptr<Simplex> s(simplexPour(nullptr, dimensionTable, nbColonnes, nom));
  remplitSimplexVolume(e, *s);
  s->coordonneesBarycentriques(point, barycentriques);
  // The tolerance is on barycentric coordinates, so it scales with the element: -0.0005, 0.5005
  // and 0.5 are accepted, -0.002 is not. Near a face, neighbouring elements may both accept the
  // same point.
  return std::all_of(barycentriques, barycentriques + nbColonnes, [](double l) { return l >= -0.001; });
}

int Maillage::chercheElementTolerant(const double* point, double* barycentriques) const
{
  const int nbVolumiques = nbLignesVolumiques();
  // Returns the first row that accepts the point, which need not be the one that contains it
  // strictly. contientPoint() allocates an element per call, so this scan is costlier per row than
  // chercheElement().
  for (int e = 0; e < nbVolumiques; ++e)
    if (contientPoint(point, barycentriques, e)) return e;
  return -1;
}

int Maillage::chercheElementParVoisinage(const double* point, double* barycentriques, int depart) const
{
  const int nbVolumiques = nbLignesVolumiques();
  // TdeT serves only when its rows are the volume rows (whole-table or
  // volume view).
  const bool tdetUtilisable = TdeT && BaseT && vueT == BaseT.get() && nbSommets == nbColonnes &&
                              nbElements >= nbVolumiques;
  // Without the table the search still answers, by a full scan with the same tolerance.
  if (!tdetUtilisable) {
    std::printf(" il faut construire T De T  \n");
    return chercheElementTolerant(point, barycentriques);
  }
  // Without a usable start the walk cannot begin: scan instead.
  if (depart < 0 || depart >= nbVolumiques) return chercheElementTolerant(point, barycentriques);
  std::vector<double> tampon;
  if (!barycentriques) {
    tampon.resize(static_cast<std::size_t>(nbColonnes));
    barycentriques = tampon.data();
  }
  std::vector<char> vus(static_cast<std::size_t>(nbVolumiques), 0);
  // The walk goes breadth first from the start row, ring by ring, so a start close to the point
  // ends it quickly. The queue is a vector read through an index, because push_back may move its
  // storage.
  std::vector<int> file{depart};
  for (std::size_t tete = 0; tete < file.size(); ++tete) {
    const int e = file[tete];
    // A row can be queued by several neighbours before its turn comes; the mark makes it tested
    // once, and the walk ends because no row is expanded twice.
    if (vus[static_cast<std::size_t>(e)]) continue;
    vus[static_cast<std::size_t>(e)] = 1;
    if (contientPoint(point, barycentriques, e)) return e;
    // Neighbour entries that are negative or not below the number of volume rows are skipped, as
    // no volume row can be visited through them.
    const int* voisins = donneTdeT(e);
    for (int f = 0; f < nbSommets; ++f)
      if (voisins[f] >= 0 && voisins[f] < nbVolumiques && !vus[static_cast<std::size_t>(voisins[f])])
        file.push_back(voisins[f]);
  }
  // The walk reaches just the rows linked to the start through shared faces. In a mesh of separate
  // pieces, -1 does not rule out an element in another piece.
  return -1;
}

// ---------------------------------------------------------------- index lists

ListeIndices* Maillage::creeConnectivite(int mode) const
{
  // The sizes match those donneConnectivite() needs: for tetrahedra, 4 entries for the nodes, or 5
  // for the row itself followed by its neighbours.
  if (mode == 0) return new ListeIndices(nbSommets);
  if (mode == 1) return new ListeIndices(nbSommets + 1);
  std::printf("soit NOEUDS soit ELEMENTS\n");
  return nullptr;
}

ListeIndices* Maillage::donneConnectivite(int mode, int e, ListeIndices* liste) const
{
  if (mode != 0 && mode != 1) {
    std::printf("soit NOEUDS soit ELEMENTS\n");
    return nullptr;
  }
  if (e < 0 || e >= nbElements)
    ErreurFatale("Erreur : maillage %s : ligne %d hors de 0..%d\n", nom.c_str(), e, nbElements - 1);
  // The neighbour table is not built on demand here, because the method is const; the caller has
  // to build it beforehand.
  if (mode == 1 && !TdeT)
    ErreurFatale("Erreur : maillage %s : liste des voisins de la ligne %d sans table des voisins (construireTdeT)\n",
                 nom.c_str(), e);
  const int taille = mode == 0 ? nbSommets : nbSommets + 1;
  if (!liste) liste = new ListeIndices(taille);
  // A longer list is accepted and its extra entries are left as they were, so the caller must go
  // by the mode and not by the list's length.
  if (liste->donneNombre() < taille)
    ErreurFatale("Erreur : maillage %s : liste de %d entrees pour %d valeurs\n", nom.c_str(), liste->donneNombre(),
                 taille);
  if (mode == 0) {
    std::copy(donneT(e), donneT(e) + nbSommets, liste->donnees());
  } else {
    *liste->element(0) = e;
    std::copy(donneTdeT(e), donneTdeT(e) + nbSommets, liste->donnees() + 1);
  }
  return liste;
}

// ---------------------------------------------------------------- per-node queries

void Maillage::construitElementsDuNoeud()
{
  const int n = std::max(nbNoeudsTable, 0);
  // Counts are stored one place further than the node number, so that the running sums below give
  // start positions directly. That is why there are two entries more than nodes.
  std::vector<int> debuts(static_cast<std::size_t>(n) + 2, 0);
  // A node listed twice in one row counts once for that row.
  auto dejaDansLigne = [&](const int* ligne, int k) {
    for (int i = 0; i < k; ++i)
      if (ligne[i] == ligne[k]) return true;
    return false;
  };
  for (int e = 0; e < nbElementsTable; ++e) {
    const int* ligne = BaseT.get() + static_cast<std::ptrdiff_t>(e) * nbColonnes;
    for (int k = 0; k < nbColonnes; ++k) {
      if (ligne[k] == 0) continue; // the closing 0 of a face row names no node
      if (ligne[k] < 0 || ligne[k] > n)
        ErreurFatale("Erreur : maillage %s : ligne %d, numero de noeud %d hors de 1..%d\n", nom.c_str(), e, ligne[k],
                     n);
      // The same duplicate test guards the filling loop below; if the two differed, positions
      // would run past a node's range into the next one.
      if (!dejaDansLigne(ligne, k)) ++debuts[static_cast<std::size_t>(ligne[k]) + 1];
    }
  }
  // If nodes 1, 2 and 3 have 2, 1 and 3 rows, debuts goes from 0, 0, 2, 1, 3 to 0, 0, 2, 3, 6:
  // node 2 owns position 2, and node 3 owns positions 3 to 5.
  for (int i = 0; i <= n; ++i) debuts[static_cast<std::size_t>(i) + 1] += debuts[static_cast<std::size_t>(i)];
  std::vector<int> lignes(static_cast<std::size_t>(debuts.back()));
  std::vector<int> position(debuts.begin(), debuts.end() - 1);
  // Rows in increasing order: every list comes out ascending.
  for (int e = 0; e < nbElementsTable; ++e) {
    const int* ligne = BaseT.get() + static_cast<std::ptrdiff_t>(e) * nbColonnes;
    for (int k = 0; k < nbColonnes; ++k)
      if (ligne[k] != 0 && !dejaDansLigne(ligne, k))
        lignes[static_cast<std::size_t>(position[static_cast<std::size_t>(ligne[k])]++)] = e;
  }
  // Installed once both arrays are complete. debuts has at least two entries even without nodes,
  // so an empty mesh also counts as built.
  debutsDuNoeud = std::move(debuts);
  lignesDuNoeud = std::move(lignes);
}

// Built at the first query and kept, which is why the per-node queries are not const. The result
// points into lignesDuNoeud, so it is invalid once libereElementsDuNoeud() has run. Code that
// changes BaseT must call that method, as compacteNoeuds() and copieDans() do.
Maillage::LignesNoeud Maillage::listeElementsNoeud(int n)
{
  if (debutsDuNoeud.empty()) construitElementsDuNoeud();
  if (n < 1 || n > nbNoeudsTable)
    ErreurFatale("Erreur : maillage %s : noeud %d hors de 1..%d\n", nom.c_str(), n, nbNoeudsTable);
  const int debut = debutsDuNoeud[static_cast<std::size_t>(n)];
  return {lignesDuNoeud.data() + debut, debutsDuNoeud[static_cast<std::size_t>(n) + 1] - debut};
}

// Gathers the volume rows that contain both nodes, or those of n alone when m is negative. A value
// of 0 for m is not a way to leave it out: listeElementsNoeud() rejects it.
void Maillage::elementsArete(ListeEntiers& sortie, int n, int m)
{
  const int nbVolumiques = nbLignesVolumiques();
  auto volumiques = [&](int noeud) {
    std::vector<int> v;
    for (int r : listeElementsNoeud(noeud))
      if (r < nbVolumiques) v.push_back(r);
    return v;
  };
  std::vector<int> resultat = volumiques(n);
  if (m >= 0) {
    std::vector<int> communs;
    // Works because the per-node lists are ascending and filtering keeps their order. Rows 3, 8,
    // 12 and rows 8, 9, 12 give 8 and 12.
    intersecteTriees(resultat, volumiques(m), communs);
    resultat.swap(communs);
  }
  sortie.vide();
  for (int r : resultat) sortie.push_back(r);
}

// The numbers returned are rows of the whole table. donneSimplexFrontiere() counts faces from 0,
// so nbLignesVolumiques() has to be subtracted before calling it.
void Maillage::facesArete(ListeEntiers& sortie, int n, int m)
{
  const int nbVolumiques = nbLignesVolumiques();
  auto faces = [&](int noeud) {
    std::vector<int> v;
    for (int r : listeElementsNoeud(noeud))
      if (r >= nbVolumiques) v.push_back(r);
    return v;
  };
  std::vector<int> communs;
  intersecteTriees(faces(n), faces(m), communs);
  sortie.vide();
  for (int r : communs) sortie.push_back(r);
}

// Neighbours are the nodes that share a volume element with n; boundary rows are passed over, so
// their closing 0 does not enter the list.
void Maillage::voisinsNoeud(int n, ListeEntiers& sortie)
{
  const int nbVolumiques = nbLignesVolumiques();
  sortie.vide();
  for (int r : listeElementsNoeud(n)) {
    if (r >= nbVolumiques) continue;
    const int* ligne = BaseT.get() + static_cast<std::ptrdiff_t>(r) * nbColonnes;
    for (int k = 0; k < nbColonnes; ++k) sortie.push_back(ligne[k]);
  }
  // Adjacent elements repeat their common nodes, and n itself is in each row gathered. For rows 1,
  // 2, 3 and 1, 3, 4 with n = 1, what remains is 2, 3, 4.
  sortie.trieUnique();
  sortie.retire(n);
}

int Maillage::marqueNoeudsFrontiere(ListeEntiers& marques) const
{
  const int nbVolumiques = nbLignesVolumiques();
  // Indexed by node number, so there is one entry more than there are nodes and entry 0
  // corresponds to none.
  marques.redimensionne(std::max(nbNoeudsTable, 0) + 1);
  for (int e = nbVolumiques; e < nbElementsTable; ++e) {
    const int* ligne = BaseT.get() + static_cast<std::ptrdiff_t>(e) * nbColonnes;
    // The last column is left out because it holds the closing 0 of the face row.
    for (int k = 0; k < nbColonnes - 1; ++k) {
      if (ligne[k] < 1 || ligne[k] > nbNoeudsTable)
        ErreurFatale("Erreur : maillage %s : face frontiere %d, numero de noeud %d hors de 1..%d\n", nom.c_str(),
                     e - nbVolumiques, ligne[k], nbNoeudsTable);
      marques[ligne[k]] = 1;
    }
  }
  return nbElementsTable - nbVolumiques;
}

double* Maillage::normaleMoyenne(const ListeEntiers& noeuds, double* resultat)
{
  const int d = dimensionTable;
  // An array allocated here belongs to the caller and is released with delete[]. A given one needs
  // dimensionTable entries.
  if (!resultat) resultat = new double[std::max(d, 1)];
  std::fill(resultat, resultat + d, 0.0);
  if (noeuds.empty()) return resultat;

  const int nbVolumiques = nbLignesVolumiques();
  auto faces = [&](int noeud) {
    std::vector<int> v;
    // Shifted to face numbers counted from 0, the form donneSimplexFrontiere() expects.
    for (int r : listeElementsNoeud(noeud))
      if (r >= nbVolumiques) v.push_back(r - nbVolumiques);
    return v;
  };
  // Narrows the faces down to those that contain all the given nodes. Faces 2, 7, 9 of one node
  // and 7, 9, 12 of another leave 7 and 9; a single node keeps all its faces.
  std::vector<int> candidates = faces(noeuds[0]), communs;
  for (int i = 1; i < noeuds.size() && !candidates.empty(); ++i) {
    intersecteTriees(candidates, faces(noeuds[i]), communs);
    candidates.swap(communs);
  }
  // No common face leaves the zero vector, so callers can recognise this case by its zero length.
  if (candidates.empty()) return resultat;

  std::unique_ptr<Simplex> s;
  double total = 0.0;
  double tampon[3] = {0.0, 0.0, 0.0};
  for (int f : candidates) {
    // Ownership is released for the call because the same pointer comes back: resetting to a
    // pointer still held would delete the element just filled. The first pass hands over null,
    // which makes the callee allocate it.
    s.reset(donneSimplexFrontiere(f, s.release()));
    const double* n = s->normaleUnitaire(tampon);
    if (!n)
      ErreurFatale("Erreur : maillage %s : pas de normale pour les faces de %d noeuds en dimension %d\n", nom.c_str(),
                   nbColonnes - 1, d);
    for (int k = 0; k < d; ++k) resultat[k] += n[k];
    total += s->calculMesure(nullptr);
  }
  if (total < 1e-14) return resultat;
  double norme = 0.0;
  for (int k = 0; k < d; ++k) {
    resultat[k] /= total;
    norme += resultat[k] * resultat[k];
  }
  norme = std::sqrt(norme);
  // Normals that cancel out, as with two opposite faces, have no direction; the zero vector is
  // then returned instead of dividing by zero.
  if (norme > 0.0)
    for (int k = 0; k < d; ++k) resultat[k] /= norme;
  return resultat;
}
