// The cell grid and its column storage on distributed meshes, at every
// process count: the same grid on every process (box, counts, numbers), the
// master alone printing the grid lines, storage that covers the cells
// centred in the process's active elements, cells kept across rebuilds and
// growth, received cells released with their column, snapshots; and the
// storage layout on single elements, computed by hand; and the growth
// structures' element marking, gathered by global element and compared with
// the marking computed on the whole mesh; the structures' growth and the
// remelting of cells with laws read from fields on an element.
#include <petscsys.h>

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/VoisinageCellulaire.h"
#include "commun/BlocsEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

struct EnregistreProfil {
  EnregistreProfil() { enregistreExemplaires(); }
};

// A text mesh of the examples: the volume rows only (face rows end in 0).
MaillageGenere litMaillageExemple(const std::string& nom)
{
  std::ifstream f(std::string(NUV_EXEMPLES) + "/" + nom);
  MaillageGenere g;
  int lignes = 0;
  f >> g.nbNoeuds >> g.dimension >> lignes >> g.nbSommets;
  g.coordonnees.resize(static_cast<std::size_t>(g.nbNoeuds) * g.dimension);
  for (double& x : g.coordonnees) f >> x;
  std::vector<int> ligne(g.nbSommets);
  for (int l = 0; l < lignes; ++l) {
    for (int& v : ligne) f >> v;
    if (ligne.back() == 0) continue;
    g.lignes.insert(g.lignes.end(), ligne.begin(), ligne.end());
  }
  EXPECT_TRUE(f) << nom;
  return g;
}

// The part of a global mesh on this process, with its partitioning, ghost
// coordinates and a P0 flag field of the active elements.
struct PartieProfil {
  MaillageGenere global;
  std::vector<int> elementsGlobaux;
  std::vector<int> noeudsGlobaux;       // own node k -> global node (from 1)
  std::vector<int> recouvrementGlobaux; // ghost position -> global node
  std::unique_ptr<Partitionnement> partitionnement;
  std::unique_ptr<Champ_Par> actifs;
  MaillageT& maillage() const { return *partitionnement->donneMaillage(); }
  // Flags the own elements whose global element passes the test.
  template <class Test>
  void active(Test test)
  {
    for (int e = 0; e < maillage().nbElementsLocaux(); ++e)
      *actifs->getAdresseValeur(e, 0) = test(elementsGlobaux[e]) ? 1.0 : 0.0;
  }
};

std::unique_ptr<PartieProfil> partieProfil(const MaillageGenere& g, const std::vector<int>& procs)
{
  static EnregistreProfil enregistre;
  auto r = std::make_unique<PartieProfil>();
  r->global = g;
  PartieEssai p = partieDe(g, procs, rangEssai());
  r->elementsGlobaux = p.elementsGlobaux;
  r->noeudsGlobaux = p.noeudsGlobaux;
  r->recouvrementGlobaux = p.recouvrementGlobaux;
  MaillageT* m = p.maillage.release();
  construitTopologieNoeuds(*m);
  m->echangeCoordonneesExternes();
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->partitionnement->setNumerotationConcatenee(1);
  EXPECT_EQ(r->partitionnement->metAJourTables(), 0);
  r->actifs.reset(creeChamp_ParVide(r->partitionnement.get(), "P0_Scalaire_Par", "actifs", 1, 0));
  return r;
}

// Is x inside (or on) global element e? Barycentric coordinates.
bool contient(const MaillageGenere& g, int e, const double* x)
{
  const int d = g.dimension;
  const int* s = &g.lignes[static_cast<std::size_t>(e) * g.nbSommets];
  auto X = [&](int v, int i) { return g.coordonnees[static_cast<std::size_t>(s[v] - 1) * d + i]; };
  double a[3][3], b[3];
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j < d; ++j) a[i][j] = X(j + 1, i) - X(0, i);
    b[i] = x[i] - X(0, i);
  }
  // Cramer's rule.
  auto det = [&](double m[3][3]) {
    return d == 2 ? m[0][0] * m[1][1] - m[0][1] * m[1][0]
                  : m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                        m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                        m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double D = det(a);
  double somme = 0.0;
  for (int j = 0; j < d; ++j) {
    double m[3][3];
    for (int i = 0; i < d; ++i)
      for (int k = 0; k < d; ++k) m[i][k] = k == j ? b[i] : a[i][k];
    const double l = det(m) / D;
    if (l < -1e-10) return false;
    somme += l;
  }
  return somme <= 1.0 + 1e-10;
}

// Element bounding box of global element e.
void boiteGlobale(const MaillageGenere& g, int e, double* b)
{
  const int d = g.dimension;
  for (int i = 0; i < d; ++i) {
    b[i] = 1e300;
    b[d + i] = -1e300;
  }
  for (int v = 0; v < g.nbSommets; ++v)
    for (int i = 0; i < d; ++i) {
      const double x = g.coordonnees[static_cast<std::size_t>(g.lignes[e * g.nbSommets + v] - 1) * d + i];
      b[i] = std::min(b[i], x);
      b[d + i] = std::max(b[d + i], x);
    }
}

// Cells whose centre lies in one of the listed global elements: cell -> the
// first such element. Every cell of an element's box is tried.
std::map<std::uint32_t, int> cellulesCentrees(const GestionCellules& grille, const MaillageGenere& g,
                                              const std::vector<int>& elements)
{
  std::map<std::uint32_t, int> r;
  const int d = g.dimension;
  const double h = grille.donnePasCellule();
  const double* o = grille.donneBoite();
  const std::uint32_t* s = grille.donneDeplacements();
  for (int e : elements) {
    double b[6];
    boiteGlobale(g, e, b);
    int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int i = 0; i < d; ++i) {
      lo[i] = static_cast<int>(std::floor((b[i] - o[i]) / h - 0.5)) - 1;
      hi[i] = static_cast<int>(std::ceil((b[d + i] - o[i]) / h - 0.5)) + 1;
    }
    for (int cz = d == 3 ? lo[2] : 0; cz <= (d == 3 ? hi[2] : 0); ++cz)
      for (int cy = lo[1]; cy <= hi[1]; ++cy)
        for (int cx = lo[0]; cx <= hi[0]; ++cx) {
          const int c[3] = {cx, cy, cz};
          double x[3];
          std::uint32_t k = 0;
          for (int i = 0; i < d; ++i) {
            x[i] = o[i] + (c[i] + 0.5) * h;
            k += static_cast<std::uint32_t>(c[i]) * s[i];
          }
          if (contient(g, e, x)) r.emplace(k, e);
        }
  }
  return r;
}

// The cell numbers of every process, gathered and sorted on every process,
// a number held by several processes as often as it is held.
std::vector<std::uint32_t> rassembleAvecDoubles(const std::vector<std::uint32_t>& locales)
{
  int n = static_cast<int>(locales.size());
  const int P = nbProcsEssai();
  std::vector<int> comptes(P), debuts(P + 1, 0);
  MPI_Allgather(&n, 1, MPI_INT, comptes.data(), 1, MPI_INT, communicateur());
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + comptes[p];
  std::vector<std::uint32_t> toutes(debuts[P]);
  MPI_Allgatherv(locales.data(), n, MPI_UINT32_T, toutes.data(), comptes.data(), debuts.data(), MPI_UINT32_T,
                 communicateur());
  std::sort(toutes.begin(), toutes.end());
  return toutes;
}

// The same, each number once.
std::vector<std::uint32_t> rassemble(const std::vector<std::uint32_t>& locales)
{
  std::vector<std::uint32_t> toutes = rassembleAvecDoubles(locales);
  toutes.erase(std::unique(toutes.begin(), toutes.end()), toutes.end());
  return toutes;
}

// Live cells (element >= 0) by iteration: number -> element.
std::map<std::uint32_t, int> cellulesVivantes(GestionCellules& g)
{
  std::map<std::uint32_t, int> r;
  for (EntreeCellule* e = g.premiere(); e != g.fin(); e = g.suivante())
    if (e->element >= 0) r[g.numeroCourante()] = e->element;
  return r;
}

struct CasProfil {
  const char* fichier;
  double h;
  std::vector<double> boiteAttendue;
  std::vector<std::uint32_t> nbAttendus;
  const char* ligneTotal;
};

const CasProfil casExemples[] = {
    {"carre.t", 0.05, {-0.05, -0.05, 1.05, 1.05}, {22, 22}, "Nb cellules total= 484/4294967295 soit 1.1269e-05%\n"},
    {"cube.t", 0.1, {-0.1, -0.1, -0.1, 1.1, 1.1, 1.1}, {12, 12, 12},
     "Nb cellules total= 1728/4294967295 soit 4.02331e-05%\n"},
};

// Cell data that notes its release.
class DonneesTemoin : public DonneesCellulaire {
public:
  explicit DonneesTemoin(int& liberations) : liberations(liberations) {}
  void libere() override
  {
    ++liberations;
    delete this;
  }
  DonneesCellulaire* Copy() override { return new DonneesTemoin(liberations); }
  int donneType() const override { return 1; }
  bool estEvolutif() const override { return true; }
  bool estActif() const override { return true; }
  int donneStructureId(int) const override { return 0; }

private:
  int& liberations;
};

} // namespace

TEST(ProfilCellules, MemeGrilleSurChaqueProcessus)
{
  for (const CasProfil& c : casExemples) {
    SCOPED_TRACE(c.fichier);
    const MaillageGenere g = litMaillageExemple(c.fichier);
    auto partie = partieProfil(g, tranches(g.nbLignes(), nbProcsEssai()));
    GestionCellulesProfile grille(true, true);
    grille.setMaillage(&partie->maillage());
    testing::internal::CaptureStdout();
    grille.initialise(c.h, 1.3);
    const std::string sortie = testing::internal::GetCapturedStdout();
    const int d = g.dimension;
    if (rangEssai() == 0) {
      std::ostringstream attendu;
      attendu << "Nb d'elements : " << partie->maillage().nbElementsLocaux() << "\n"
              << "Dimension du maillage : " << d << " Degres de liberte : " << d + 1 << "\n"
              << c.ligneTotal;
      EXPECT_EQ(sortie, attendu.str());
    } else {
      EXPECT_EQ(sortie, "");
    }
    for (int i = 0; i < 2 * d; ++i) EXPECT_NEAR(grille.donneBoite()[i], c.boiteAttendue[i], 1e-12) << i;
    for (int i = 0; i < d; ++i) EXPECT_EQ(grille.donneNbCellules()[i], c.nbAttendus[i]);
    // Bit for bit the same on every process: box, counts, steps, numbers.
    std::vector<double> valeurs(grille.donneBoite(), grille.donneBoite() + 2 * d);
    for (int i = 0; i <= d; ++i) valeurs.push_back(grille.donneDeplacements()[i]);
    const double points[][3] = {{0.3, 0.7, 0.2}, {0.0, 1.0, 0.5}, {1.0, 1.0, 1.0}};
    for (const auto& x : points) valeurs.push_back(grille.numeroCellule(x));
    std::vector<double> mini(valeurs), maxi(valeurs);
    MPI_Allreduce(MPI_IN_PLACE, mini.data(), static_cast<int>(mini.size()), MPI_DOUBLE, MPI_MIN, communicateur());
    MPI_Allreduce(MPI_IN_PLACE, maxi.data(), static_cast<int>(maxi.size()), MPI_DOUBLE, MPI_MAX, communicateur());
    EXPECT_EQ(mini, maxi);
    // The local box holds the process's nodes, ghosts included.
    const double* bl = grille.donneBoiteLocale();
    double lo[3], hi[3];
    partie->maillage().calculeBoiteLocale(lo, hi);
    for (int i = 0; i < d; ++i) {
      EXPECT_LT(bl[i], lo[i]);
      EXPECT_GT(bl[d + i], hi[i]);
    }
  }
}

TEST(ProfilCellules, StockageDesElementsActifsEtReconstructions)
{
  for (const CasProfil& c : casExemples) {
    SCOPED_TRACE(c.fichier);
    const MaillageGenere g = litMaillageExemple(c.fichier);
    const int d = g.dimension;
    auto partie = partieProfil(g, tranches(g.nbLignes(), nbProcsEssai()));
    // First the elements left of x = 0.45, then all of them.
    auto aGauche = [&](int e) {
      double b[6];
      boiteGlobale(g, e, b);
      return b[d] <= 0.45 + 1e-12;
    };
    partie->active(aGauche);
    GestionCellulesProfile grille(true, false);
    grille.setMaillage(&partie->maillage());
    testing::internal::CaptureStdout();
    grille.initialise(c.h, 1.3);
    testing::internal::GetCapturedStdout();
    grille.alloueProfil(partie->actifs.get(), true);

    std::vector<int> locauxActifs, globauxActifs;
    for (int e = 0; e < partie->maillage().nbElementsLocaux(); ++e)
      if (aGauche(partie->elementsGlobaux[e])) locauxActifs.push_back(e);
    for (int e = 0; e < g.nbLignes(); ++e)
      if (aGauche(e)) globauxActifs.push_back(e);
    std::vector<int> globauxLocaux;
    for (int e : locauxActifs) globauxLocaux.push_back(partie->elementsGlobaux[e]);

    // Every cell centred in an own active element is stored; place them.
    std::map<int, int> localDe;
    for (int e = 0; e < partie->maillage().nbElementsLocaux(); ++e) localDe[partie->elementsGlobaux[e]] = e;
    const std::map<std::uint32_t, int> centrees = cellulesCentrees(grille, g, globauxLocaux);
    int absentes = 0;
    for (const auto& [k, e] : centrees) {
      if (grille.trouveEntree(k) == grille.fin()) {
        ++absentes;
        continue;
      }
      EXPECT_EQ(grille.trouveCellule(k), grille.fin()); // never filled: -1
      grille.placeCellule(k, {localDe[e], DCLiquide::instance()});
    }
    EXPECT_EQ(absentes, 0);
    EXPECT_GT(somme(static_cast<int>(centrees.size())), 0);
    std::map<std::uint32_t, int> vivantes = cellulesVivantes(grille);
    ASSERT_EQ(vivantes.size(), centrees.size());
    for (const auto& [k, e] : centrees) EXPECT_EQ(vivantes[k], localDe[e]) << k;

    // Over all processes, the placed cells are exactly those centred in the
    // active elements of the whole mesh.
    std::vector<std::uint32_t> locales;
    for (const auto& v : vivantes) locales.push_back(v.first);
    std::vector<std::uint32_t> attendues;
    for (const auto& v : cellulesCentrees(grille, g, globauxActifs)) attendues.push_back(v.first);
    EXPECT_EQ(rassemble(locales), attendues);

    // A rebuild for all elements keeps every placed cell and stores the new
    // ones.
    partie->active([](int) { return true; });
    grille.alloueProfil(partie->actifs.get(), true);
    EXPECT_EQ(cellulesVivantes(grille), vivantes);
    std::vector<int> tousLocaux;
    for (int e = 0; e < partie->maillage().nbElementsLocaux(); ++e)
      tousLocaux.push_back(partie->elementsGlobaux[e]);
    for (const auto& v : cellulesCentrees(grille, g, tousLocaux))
      EXPECT_NE(grille.trouveEntree(v.first), grille.fin()) << v.first;

    // The neighbourhood of a stored cell: itself in the middle, the +x
    // neighbour next, the absent entry outside the storage.
    if (!vivantes.empty()) {
      const std::uint32_t k = vivantes.begin()->first;
      EntreeCellule* voisins[27];
      grille.setVoisins(k, voisins);
      const int milieu = d == 2 ? 4 : 13;
      EXPECT_EQ(voisins[milieu], grille.trouveEntree(k));
      EXPECT_EQ(voisins[milieu + 1], grille.trouveEntree(k + 1));
      const int dessus = d == 2 ? 7 : 22;
      EXPECT_EQ(voisins[dessus], grille.trouveEntree(k + grille.donneDeplacements()[d - 1]));
      const std::uint32_t coin = 0; // the grid's first cell lies outside the mesh
      grille.setVoisins(coin + grille.donneDeplacements()[d] - 1, voisins);
      for (int p = 0; p < (d == 2 ? 9 : 27); ++p) {
        EXPECT_EQ(voisins[p]->element, -1);
        EXPECT_EQ(voisins[p]->donnees, nullptr);
      }
    }
  }
}

namespace {

// The neighbours of k against the cells looked up one by one: a neighbour
// inside the grid is its stored entry, anything else (outside the storage,
// the grid or a column's range) the absent entry. Returns the positions that
// differ; the first few are reported.
int ecartsDuVoisinage(GestionCellulesProfile& grille, std::uint32_t k, int& signales)
{
  const int d = grille.donneDimension();
  const std::uint32_t* n = grille.donneNbCellules();
  const std::uint32_t* pas = grille.donneDeplacements();
  EntreeCellule* absente = GestionCellulesProfile::donneEntreeAbsente();
  auto cherchee = [&](long long x, long long y, long long z) {
    const long long p[3] = {x, y, z};
    for (int i = 0; i < d; ++i)
      if (p[i] < 0 || p[i] >= n[i]) return absente;
    std::uint32_t c = 0;
    for (int i = 0; i < d; ++i) c += static_cast<std::uint32_t>(p[i]) * pas[i];
    EntreeCellule* e = grille.trouveEntree(c);
    return e == grille.fin() ? absente : e;
  };
  EntreeCellule* voisins[27];
  grille.setVoisins(k, voisins);
  const long long x = k % n[0], y = (k / n[0]) % n[1], z = d == 2 ? 0 : k / pas[2];
  int ecarts = 0;
  for (int q = 0; q < (d == 2 ? 9 : 27); ++q) {
    const int a = q % 3 - 1, b = (q / 3) % 3 - 1, cz = q / 9 - 1;
    EntreeCellule* attendue = d == 2 ? cherchee(x + a, y + b, 0) : cherchee(x + a, y + b, z + cz);
    if (voisins[q] == attendue) continue;
    ++ecarts;
    if (++signales <= 5) ADD_FAILURE() << "cellule " << k << " voisin " << q;
  }
  return ecarts;
}

} // namespace

// Every neighbourhood of the grid, stored or not, against the cells looked up
// one by one, visited in the grid's order and up each column in turn (the
// order of the walk, where each neighbourhood follows from the one below):
// through the ends of the stored ranges, empty columns and the grid's
// borders. Then a rebuild between two cells of one column.
TEST(ProfilCellules, VoisinagesCommeLesCellulesCherchees)
{
  for (const CasProfil& c : casExemples) {
    SCOPED_TRACE(c.fichier);
    const MaillageGenere g = litMaillageExemple(c.fichier);
    const int d = g.dimension;
    auto partie = partieProfil(g, tranches(g.nbLignes(), nbProcsEssai()));
    // Two active sets whose columns start and end at different heights.
    const std::function<bool(int)> ensembles[] = {
        [&](int e) {
          double b[6];
          boiteGlobale(g, e, b);
          return b[d] <= 0.45 + 1e-12;
        },
        [&](int e) {
          double b[6];
          boiteGlobale(g, e, b);
          return b[0] + b[d - 1] <= 0.9 + 1e-12;
        }};
    auto nouvelleGrille = [&](const std::function<bool(int)>& ensemble) {
      partie->active(ensemble);
      auto grille = std::make_unique<GestionCellulesProfile>(true, false);
      grille->setMaillage(&partie->maillage());
      testing::internal::CaptureStdout();
      grille->initialise(c.h, 1.0);
      testing::internal::GetCapturedStdout();
      grille->alloueProfil(partie->actifs.get(), true);
      return grille;
    };
    for (const auto& ensemble : ensembles) {
      auto grille = nouvelleGrille(ensemble);
      const std::uint32_t* n = grille->donneNbCellules();
      const std::uint32_t* pas = grille->donneDeplacements();
      const std::uint32_t nbColonnesGrille = pas[d - 1];
      std::vector<std::uint32_t> ordreGrille(pas[d]), ordreColonnes;
      for (std::uint32_t k = 0; k < pas[d]; ++k) ordreGrille[k] = k;
      for (std::uint32_t col = 0; col < nbColonnesGrille; ++col)
        for (std::uint32_t z = 0; z < n[d - 1]; ++z) ordreColonnes.push_back(col + z * pas[d - 1]);
      int stockees = 0;
      for (std::uint32_t k = 0; k < pas[d]; ++k) stockees += grille->trouveEntree(k) != grille->fin();
      EXPECT_GT(somme(stockees), 0);
      for (const auto* ordre : {&ordreGrille, &ordreColonnes}) {
        SCOPED_TRACE(ordre == &ordreGrille ? "ordre de la grille" : "le long des colonnes");
        int ecarts = 0, signales = 0;
        for (std::uint32_t k : *ordre) ecarts += ecartsDuVoisinage(*grille, k, signales);
        EXPECT_EQ(ecarts, 0);
      }
    }

    // The storage is laid out again, from one active set to the other and
    // back, between a cell and the one above it: the second neighbourhood
    // comes from the new columns. Cells spread over the stored ones, so that
    // some lie in columns the rebuild moves or resizes.
    auto grille = nouvelleGrille(ensembles[0]);
    const std::uint32_t pasColonne = grille->donneDeplacements()[d - 1];
    int ecarts = 0, signales = 0, essais = 0;
    for (int passe = 0; passe < 40; ++passe) {
      // Cells below the grid's top row: the one above is a cell of the grid.
      std::vector<std::uint32_t> numeros;
      for (EntreeCellule* e = grille->premiere(); e != grille->fin(); e = grille->suivante())
        if (grille->numeroCourante() / pasColonne + 1 < grille->donneNbCellules()[d - 1])
          numeros.push_back(grille->numeroCourante());
      const std::uint32_t k = numeros.empty() ? 0 : numeros[(passe / 2) * 97 % numeros.size()];
      EntreeCellule* voisins[27];
      grille->setVoisins(k, voisins);
      partie->active(ensembles[(passe + 1) % 2]);
      grille->alloueProfil(partie->actifs.get(), true);
      ecarts += ecartsDuVoisinage(*grille, k + pasColonne, signales);
      essais += !numeros.empty();
    }
    EXPECT_EQ(ecarts, 0);
    EXPECT_GT(somme(essais), 0);
  }
}

TEST(ProfilCellules, CroissanceALaDemandeEtInstantanes)
{
  const MaillageGenere g = litMaillageExemple("carre.t");
  auto partie = partieProfil(g, tranches(g.nbLignes(), nbProcsEssai()));
  GestionCellulesProfile grille(true, true);
  grille.setMaillage(&partie->maillage());
  testing::internal::CaptureStdout();
  grille.initialise(0.05, 1.0);
  testing::internal::GetCapturedStdout();
  partie->active([](int) { return true; });
  // On demand, the first build waits for the elements.
  EXPECT_EQ(grille.alloueProfil(partie->actifs.get(), false), 0);
  const int n = partie->maillage().nbElementsLocaux();
  std::vector<int> premiers;
  for (int e = 0; e < n / 2; ++e) premiers.push_back(e);
  grille.ajouteElements(premiers);
  std::map<std::uint32_t, int> placees;
  auto place = [&](int e) {
    for (const auto& v : cellulesCentrees(grille, g, {partie->elementsGlobaux[e]})) {
      if (placees.count(v.first)) continue;
      grille.placeCelluleVerifiee(v.first, {e, DCLiquide::instance()});
      placees[v.first] = e;
    }
  };
  for (int e : premiers) place(e);
  // Then one element at a time: the cells placed so far stay.
  for (int e = n / 2; e < n; ++e) {
    grille.ajouteElement(e, nullptr);
    place(e);
    ASSERT_EQ(cellulesVivantes(grille), placees) << "element " << e;
  }

  EXPECT_GT(somme(static_cast<int>(placees.size())), 0);

  // Snapshot, change, restore.
  int liberations = 0;
  grille.listeSortie().emplace_back(DCLiquide::instance(), 1, 0);
  GestionCellulesProfile instantane(true, true);
  instantane.Copy(grille);
  const std::size_t stockees = grille.nbCellulesStockees();
  if (!placees.empty()) {
    const std::uint32_t a = placees.begin()->first, b = placees.rbegin()->first;
    grille.videCellule(a);
    EXPECT_EQ(grille.trouveCellule(a), grille.fin());
    EXPECT_EQ(grille.trouveEntree(a)->element, -21);
    grille.entree(b)->donnees = new DonneesTemoin(liberations);
  }
  // A record made after the snapshot goes with the data it holds.
  grille.listeSortie().emplace_back(new DonneesTemoin(liberations), 2, 0);
  grille.restaure(instantane);
  EXPECT_EQ(liberations, placees.empty() ? 1 : 2);
  EXPECT_EQ(grille.tailleListeSortie(), 1u);
  EXPECT_EQ(cellulesVivantes(grille), placees);
  EXPECT_EQ(grille.nbCellulesStockees(), stockees);
  for (const auto& v : placees) EXPECT_EQ(grille.donneDonnees(v.first), DCLiquide::instance());
  instantane.CopyClean();
  grille.videCellulesStockees();
}

// The storage of single elements, each process on its own copy.
TEST(ProfilCellules, DispositionDesColonnesALaMain)
{
  const int r = rangEssai();
  // 2-D, h = 1, grid origin (0, 0), 20 x 20 cells: one element with box
  // [3.2, 5.7] x [4.1, 6.3] snaps to [2, 7] x [3, 7]: 5 columns from x = 2,
  // each storing [3, 8) with f = 1, [2, 8) with f = 1.3.
  MaillageGenere triangles;
  triangles.nbNoeuds = 6;
  triangles.dimension = 2;
  triangles.nbSommets = 3;
  triangles.coordonnees = {3.2, 4.1, 5.7, 4.1, 3.2, 6.3, 15.2, 4.1, 16.7, 4.1, 15.2, 5.3};
  triangles.lignes = {1, 2, 3, 4, 5, 6};
  struct Cas {
    double f;
    std::uint32_t debut, fin;
  };
  for (const Cas& c : {Cas{1.0, 3, 8}, Cas{1.3, 2, 8}}) {
    SCOPED_TRACE(c.f);
    auto partie = partieProfil(triangles, {r, r});
    partie->active([](int e) { return e == 0; });
    GestionCellulesProfile grille(true, false);
    grille.setMaillage(&partie->maillage());
    testing::internal::CaptureStdout();
    grille.initialise(1.0, c.f, std::vector<double>{1, 1, 19, 19}.data());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(grille.alloueProfil(partie->actifs.get(), true), 5);
    EXPECT_EQ(grille.donneDebutI(), 2u);
    for (std::uint32_t col = 0; col < 5; ++col) {
      EXPECT_EQ(grille.debutColonne(col), c.debut) << col;
      EXPECT_EQ(grille.finColonne(col), c.fin) << col;
    }
    EXPECT_EQ(grille.nbCellulesStockees(), 5u * (c.fin - c.debut));
    EXPECT_EQ(grille.premiere()->element, -1);
    EXPECT_EQ(grille.numeroCourante(), c.debut * 20 + 2);

    // A received cell is seen only by trouveCelluleOuRecue, and released when
    // its column is dropped: the active element moves far away.
    int liberations = 0;
    const std::uint32_t k = 5 * 20 + 4; // (4, 5)
    grille.placeCellule(k, {-2, new DonneesTemoin(liberations)});
    EXPECT_EQ(grille.trouveCellule(k), grille.fin());
    EXPECT_EQ(grille.trouveCelluleOuRecue(k), grille.trouveEntree(k));
    grille.positionne(k);
    EXPECT_EQ(grille.courante(), grille.fin());
    const std::uint32_t vivante = 5 * 20 + 5;
    grille.placeCellule(vivante, {0, DCLiquide::instance()});
    grille.positionne(vivante);
    EXPECT_EQ(grille.courante(), grille.trouveEntree(vivante));
    EXPECT_EQ(grille.numeroCourante(), vivante);
    partie->active([](int e) { return e == 1; });
    grille.alloueProfil(partie->actifs.get(), true);
    EXPECT_EQ(liberations, 1);
    EXPECT_EQ(grille.trouveEntree(k), grille.fin());
    EXPECT_EQ(grille.donneDebutI(), 14u);
  }

  // A received cell in the part of a column that a narrower rebuild leaves
  // out is released too (f = 1: the same columns, a shorter range).
  {
    MaillageGenere deux;
    deux.nbNoeuds = 6;
    deux.dimension = 2;
    deux.nbSommets = 3;
    deux.coordonnees = {3.2, 4.1, 5.7, 4.1, 3.2, 9.3, 3.2, 4.1, 5.7, 4.1, 3.2, 5.3};
    deux.lignes = {1, 2, 3, 4, 5, 6};
    auto partie = partieProfil(deux, {r, r});
    partie->active([](int e) { return e == 0; });
    GestionCellulesProfile grille(true, false);
    grille.setMaillage(&partie->maillage());
    testing::internal::CaptureStdout();
    grille.initialise(1.0, 1.0, std::vector<double>{1, 1, 19, 19}.data());
    testing::internal::GetCapturedStdout();
    grille.alloueProfil(partie->actifs.get(), true);
    int liberations = 0;
    const std::uint32_t k = 8 * 20 + 4; // (4, 8): in the tall element's columns only
    ASSERT_NE(grille.trouveEntree(k), grille.fin());
    grille.placeCellule(k, {-2, new DonneesTemoin(liberations)});
    partie->active([](int e) { return e == 1; });
    grille.alloueProfil(partie->actifs.get(), true);
    EXPECT_EQ(grille.trouveEntree(k), grille.fin());
    EXPECT_EQ(liberations, 1);
  }

  // 3-D, f = 1: a tetrahedron with box [2.6, 3.6] x [2.6, 3.4] x [2.6, 3.4]
  // gives 3 x 2 columns, each storing [2, 5).
  MaillageGenere tetra;
  tetra.nbNoeuds = 4;
  tetra.dimension = 3;
  tetra.nbSommets = 4;
  tetra.coordonnees = {2.6, 2.6, 2.6, 3.6, 2.6, 2.6, 2.6, 3.4, 2.6, 2.6, 2.6, 3.4};
  tetra.lignes = {1, 2, 3, 4};
  auto partie = partieProfil(tetra, {r});
  partie->active([](int) { return true; });
  GestionCellulesProfile grille(true, false);
  grille.setMaillage(&partie->maillage());
  testing::internal::CaptureStdout();
  grille.initialise(1.0, 1.0, std::vector<double>{1, 1, 1, 9, 9, 9}.data());
  grille.alloueProfil(partie->actifs.get(), true);
  const std::string r0 = std::to_string(r);
  EXPECT_EQ(grille.affiche(), 6);
  std::string sortie = testing::internal::GetCapturedStdout();
  sortie = sortie.substr(sortie.find("GestionCellules"));
  std::string attendu = "GestionCellules : Profil\nBoiteGlobal : 0 0 0 10 10 10 \nBoiteLocaleActive : 2 2 2 5 4 4 \n"
                        "DeplacementsLocalActive : 1 3 6 12 \n" +
                        r0 + "> taille de l'index 12 + 2\n" + r0 + "> taille de LCP = 6 + 1\n" + r0 +
                        "> index_debut_i = 2\n" + r0 + "> index_debut_j = 2\n";
  for (int col = 0; col < 6; ++col) attendu += std::to_string(col) + " -> 2 5\n";
  EXPECT_EQ(sortie, attendu);
  // The numbering of the stored cells: column by column, z increasing.
  std::vector<std::uint32_t> numeros;
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
    numeros.push_back(grille.numeroCourante());
  ASSERT_EQ(numeros.size(), 18u);
  EXPECT_EQ(numeros[0], 2u * 100 + 2 * 10 + 2);
  EXPECT_EQ(numeros[3], 2u * 100 + 2 * 10 + 3);   // column 1: x = 3
  EXPECT_EQ(numeros[9], 2u * 100 + 3 * 10 + 2);   // column 3: y = 3
  EXPECT_EQ(numeros[17], 4u * 100 + 3 * 10 + 4);
  // Face neighbours of a stored cell; the absent entry beyond the storage.
  EntreeCellule* voisins[27];
  const std::uint32_t k = 3 * 100 + 2 * 10 + 3; // (3, 2, 3)
  grille.setVoisins(k, voisins);
  EXPECT_EQ(voisins[13], grille.trouveEntree(k));
  EXPECT_EQ(voisins[14], grille.trouveEntree(k + 1));
  EXPECT_EQ(voisins[22], grille.trouveEntree(k + 100));
  EXPECT_EQ(voisins[10], GestionCellulesProfile::donneEntreeAbsente()); // y = 1: no column
  EXPECT_EQ(voisins[10]->element, -1);
}

namespace {

// A P1 field whose value at every local node (own and ghost) is f(x, y) of
// the node's global position.
template <class F>
std::unique_ptr<Champ_Par> champNodal(PartieProfil& p, const char* nom, F f)
{
  std::unique_ptr<Champ_Par> c(creeChamp_ParVide(p.partitionnement.get(), "P1_Scalaire_Par", nom, 1, 0));
  const MaillageGenere& g = p.global;
  const int n = p.maillage().donneNbNoeuds();
  auto valeur = [&](int global) {
    const double* x = &g.coordonnees[static_cast<std::size_t>(global - 1) * g.dimension];
    return f(x[0], x[1]);
  };
  for (int k = 1; k <= n; ++k) *c->getAdresseValeur(k, 0) = valeur(p.noeudsGlobaux[k]);
  for (std::size_t q = 0; q < p.recouvrementGlobaux.size(); ++q)
    *c->getAdresseValeur(n + 1 + static_cast<int>(q), 0) = valeur(p.recouvrementGlobaux[q]);
  return c;
}

// The marking on the whole mesh, as every process must find it. Node values
// of temperature T, liquidus TL and fraction S are given per global node.
struct MarquageReference {
  const MaillageGenere& g;
  std::vector<double> T, TL, S;
  const std::vector<double>& zoneInitiale;
  bool aucuneDesallocation;

  std::pair<std::vector<double>, std::vector<double>> marqueElements() const
  {
    std::vector<double> zone = zoneInitiale, cellules(zone.size(), 0.0);
    for (int e = 0; e < g.nbLignes(); ++e) {
      bool dessous = false, plein = false;
      for (int v = 0; v < g.nbSommets; ++v) {
        const int n = g.lignes[e * g.nbSommets + v];
        dessous = dessous || TL[n] >= T[n];
        plein = plein || (!aucuneDesallocation && 1.0 - S[n] < 1e-10);
      }
      const double Z = zone[e];
      int etat = dessous ? (Z < 1 ? 2 : 1) : -3;
      if (plein) etat = static_cast<int>(Z) > 0 ? -1 : 0, cellules[e] = 1;
      if (etat == -3) etat = Z == 2 ? 1 : Z == -1 ? 0 : -3;
      if (etat > -3) zone[e] = etat;
    }
    return {zone, cellules};
  }

  // With a level set (material where it is <= 0), the third result is the
  // elements holding material.
  std::vector<std::vector<double>> marqueZonePateuse(const std::vector<double>* LS = nullptr) const
  {
    std::vector<char> p1(T.size(), 0), p1b(T.size(), 0);
    std::vector<double> materiau(g.nbLignes(), 0.0);
    for (int e = 0; e < g.nbLignes(); ++e) {
      bool dessous = false, dessus = false;
      for (int v = 0; v < g.nbSommets; ++v) {
        const int n = g.lignes[e * g.nbSommets + v];
        dessous = dessous || TL[n] > T[n];
        dessus = dessus || T[n] > TL[n];
        if (LS && (*LS)[n] <= 0.0) materiau[e] = 1.0;
      }
      for (int v = 0; v < g.nbSommets; ++v) {
        const int n = g.lignes[e * g.nbSommets + v];
        if (dessous) p1[n] = 1;
        if (dessus) p1b[n] = 1;
      }
    }
    std::vector<double> zone = zoneInitiale, cellules(zone.size(), 0.0);
    for (int e = 0; e < g.nbLignes(); ++e) {
      const double Z = zone[e];
      const bool dansLS = !LS || materiau[e] != 0.0;
      int etat = -3;
      bool a = false, b = false, plein = !aucuneDesallocation;
      for (int v = 0; v < g.nbSommets; ++v) {
        const int n = g.lignes[e * g.nbSommets + v];
        plein = plein && S[n] > 0.9999999999 && (!LS || !p1b[n]);
        if (!a && !b && dansLS && p1[n] && S[n] < 0.9999999999) etat = Z < 1 ? 2 : 1, cellules[e] = 0, a = true;
        if (!a && !b && dansLS && p1b[n] && S[n] > 1e-10) etat = Z < 1 ? 2 : 1, cellules[e] = 0, b = true;
        if (b) plein = false;
      }
      if (aucuneDesallocation) etat = Z < 1 ? 2 : 1;
      if (plein) etat = static_cast<int>(Z) > 0 ? -1 : 0, cellules[e] = 1;
      if (etat > -3) zone[e] = etat;
    }
    return {zone, cellules, materiau};
  }
};

// A P0 field gathered by global element on every process.
std::vector<double> rassembleElements(const PartieProfil& p, const Champ_Par& c)
{
  std::vector<double> local(p.global.nbLignes(), 0.0), global(local.size());
  for (int e = 0; e < p.maillage().nbElementsLocaux(); ++e) local[p.elementsGlobaux[e]] = c.getValeur(e, 0);
  MPI_Allreduce(local.data(), global.data(), static_cast<int>(local.size()), MPI_DOUBLE, MPI_SUM, communicateur());
  return global;
}

} // namespace

TEST(ProfilCellules, MarquageDesElementsParLesStructures)
{
  const MaillageGenere g = litMaillageExemple("carre.t");
  // Elements dealt to the processes in threes: most nodes are shared.
  std::vector<int> damier(g.nbLignes());
  for (int e = 0; e < g.nbLignes(); ++e) damier[e] = (e / 3) % nbProcsEssai();
  auto partie = partieProfil(g, damier);
  BlocsEssai blocs;
  // Liquidus 933 - 5 w with w = 2: 923. Temperature 900 + 20 x + 40 y:
  // the liquidus line crosses the slices of the processes, in the liquid
  // top (y > 0.4), where an element above the liquidus enters the zone
  // only through a node that a neighbour below it flags, on whatever
  // process. Fully solid left of x = 0.2 below, half solid elsewhere; a
  // solid band above the liquidus at the top. The level set keeps the
  // material left of x = 0.6: the band's full nodes are above the liquidus
  // and do not count as full with it.
  auto temperature = [](double x, double y) { return 900.0 + 20.0 * x + 40.0 * y; };
  auto fraction = [](double x, double y) { return y > 0.8 ? 1.0 : y > 0.4 ? 0.0 : (x < 0.2 ? 1.0 : 0.5); };
  auto niveau = [](double x, double) { return x - 0.6; };
  auto LS = champNodal(*partie, "LS", niveau);
  auto T = champNodal(*partie, "T", temperature);
  auto A = champNodal(*partie, "A", [](double, double) { return 0.0; });
  auto W = champNodal(*partie, "W", [](double, double) { return 2.0; });
  auto S = champNodal(*partie, "Fs", fraction);
  std::unique_ptr<Champ_Par> selection(creeChamp_ParVide(partie->partitionnement.get(), "P0_Scalaire_Par", "sel", 1, 0));
  selection->initialise(1.0);
  std::vector<double> zoneInitiale(g.nbLignes());
  for (int e = 0; e < g.nbLignes(); ++e) zoneInitiale[e] = std::vector<double>{0, 1, 2, -1, 0.5}[e % 5];

  MarquageReference ref{g, {}, {}, {}, zoneInitiale, false};
  ref.T.assign(g.nbNoeuds + 1, 0.0);
  ref.TL.assign(g.nbNoeuds + 1, 923.0);
  ref.S.assign(g.nbNoeuds + 1, 0.0);
  std::vector<double> refLS(g.nbNoeuds + 1, 0.0);
  for (int n = 1; n <= g.nbNoeuds; ++n) {
    const double* x = &g.coordonnees[static_cast<std::size_t>(n - 1) * 2];
    ref.T[n] = temperature(x[0], x[1]);
    ref.S[n] = fraction(x[0], x[1]);
    refLS[n] = niveau(x[0], x[1]);
  }
  const char* const noms[] = {"marqueElements", "marqueZonePateuse", "marqueZonePateuse3"};
  for (bool aucune : {false, true}) {
    for (int operation = 0; operation < 3; ++operation) {
      SCOPED_TRACE(std::string(noms[operation]) + (aucune ? ", aucune desallocation" : ""));
      auto b = blocs.bloc("{ Nom= Alpha } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                          "{ CoefficientPartage= 0.2 } { NbTermes= 1 } } { NbChampSolution= 1 } "
                          "{ ChampSolution= Fs } { NbChampParametre= 4 } { ChampParametre= T A A W }");
      CA::StructurePuissance s(*b);
      s.setAucuneDesallocation(aucune);
      s.setChampSolution(0, S.get());
      for (int i = 0; i < 4; ++i) s.setChampParametre(i, i == 0 ? T.get() : i == 3 ? W.get() : A.get());
      s.recreeObjetsLocaux(2);
      s.creeChampsZone(partie->partitionnement.get());
      std::unique_ptr<Champ_Par> zone(s.donneChampZone()), zoneLS(s.donneChampZoneLS()),
          cellules(s.donneChampZoneCellules());
      for (int e = 0; e < partie->maillage().nbElementsLocaux(); ++e)
        *zone->getAdresseValeur(e, 0) = zoneInitiale[partie->elementsGlobaux[e]];
      // Left over from an earlier marking: the level-set variant clears it.
      zoneLS->initialise(1.0);
      ref.aucuneDesallocation = aucune;
      std::vector<std::vector<double>> attendu;
      if (operation == 0) {
        s.marqueElements(T.get(), selection.get());
        const auto r = ref.marqueElements();
        attendu = {r.first, r.second};
      } else if (operation == 1) {
        s.marqueZonePateuse(T.get(), selection.get());
        attendu = ref.marqueZonePateuse();
      } else {
        s.marqueZonePateuse3(T.get(), LS.get(), selection.get());
        attendu = ref.marqueZonePateuse(&refLS);
      }
      EXPECT_EQ(rassembleElements(*partie, *zone), attendu[0]);
      EXPECT_EQ(rassembleElements(*partie, *cellules), attendu[1]);
      if (operation == 2) { EXPECT_EQ(rassembleElements(*partie, *zoneLS), attendu[2]); }
    }
  }
}

namespace {

// One triangle on each process, with uniform fields T, A, W (composition 2:
// liquidus 923 with slope -5) and a liquid velocity V, and a structure of
// the given law reading them.
struct ElementAvecChamps {
  explicit ElementAvecChamps(const std::string& loi, std::vector<double> vitesse = {0.0, 0.0})
  {
    MaillageGenere triangle;
    triangle.nbNoeuds = 3;
    triangle.dimension = 2;
    triangle.nbSommets = 3;
    triangle.coordonnees = {0.0, 0.0, 1.0, 0.0, 0.0, 1.0};
    triangle.lignes = {1, 2, 3};
    partie = partieProfil(triangle, {rangEssai()});
    T = champNodal(*partie, "T", [](double, double) { return 918.0; });
    A = champNodal(*partie, "A", [](double, double) { return 0.0; });
    W = champNodal(*partie, "W", [](double, double) { return 2.0; });
    Fs = champNodal(*partie, "Fs", [](double, double) { return 0.0; });
    V.reset(creeChamp_ParVide(partie->partitionnement.get(), "P1_Vecteur_Par", "V", 2, 0));
    for (int n = 1; n <= partie->maillage().donneNbNoeuds(); ++n)
      for (int c = 0; c < 2; ++c) *V->getAdresseValeur(n, c) = vitesse[c];
    const bool avecFlux = loi == "BLC";
    auto b = blocs.bloc(avecFlux ? "{ LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 } "
                                   "{ Diffusion= 3e-9 } { GibbsThomson= 2.4e-7 } { Schmidt= 100 } } "
                                   "{ NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 5 } "
                                   "{ ChampParametre= T A A W V }"
                                 : "{ LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 } "
                                   "{ NbTermes= 1 } { Coefficients= 1e-4 } { Exposants= 2 } } { NbChampSolution= 1 } "
                                   "{ ChampSolution= Fs } { NbChampParametre= 4 } { ChampParametre= T A A W }");
    if (avecFlux)
      structure = std::make_unique<CA::StructureBLC_r>(*b);
    else
      structure = std::make_unique<CA::StructurePuissance>(*b);
    structure->setChampSolution(0, Fs.get());
    Champ_Par* champs[] = {T.get(), A.get(), A.get(), W.get(), V.get()};
    for (int i = 0; i < structure->nbChampParametre(); ++i) structure->setChampParametre(i, champs[i]);
    structure->recreeObjetsLocaux(2);
  }
  BlocsEssai blocs;
  std::unique_ptr<PartieProfil> partie;
  std::unique_ptr<Champ_Par> T, A, W, Fs, V;
  std::unique_ptr<CA::Structure> structure;
  const double poids[3] = {0.2, 0.3, 0.5};
};

} // namespace

// The base growth: the law's velocity at the point (an undercooling of 5
// gives 1e-4 x 5^2 = 2.5e-3) is stored in the envelope, handed out, and
// grows every half-diagonal. The flow-corrected law grows each arm at its
// own velocity and leaves the stored velocity alone.
TEST(ProfilCellules, CroissanceDesEnveloppesParLesStructures)
{
  {
    ElementAvecChamps e("Puissance");
    DCGrain grain(1, 0, 2, false, false);
    const double centre[] = {0.5, 0.5};
    DCOctaedre o(&grain, 1.0, centre, 0.0);
    double v = -1.0;
    e.structure->faitCroitre(918.0, 0, &o, 0, e.poids, 2.0, &v);
    EXPECT_NEAR(v, 2.5e-3, 1e-15);
    EXPECT_NEAR(*o.donneVitesse(0), 2.5e-3, 1e-15);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(o.donneDimensions(0)[j], 1.0 + 5e-3, 1e-14) << j;
    // Above the liquidus: no growth, and no out velocity asked.
    e.structure->faitCroitre(930.0, 0, &o, 0, e.poids, 2.0, nullptr);
    EXPECT_EQ(*o.donneVitesse(0), 0.0);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(o.donneDimensions(0)[j], 1.0 + 5e-3, 1e-14) << j;
  }
  {
    // Flow along the grain's -axis 1: that arm keeps the plain tip, the
    // +axis 1 arm facing the flow is the fastest.
    ElementAvecChamps e("BLC", {-1e-3, 0.0});
    DCGrain grain(1, 0, 2, false, false);
    const double centre[] = {0.5, 0.5};
    DCOctaedre o(&grain, 1e-6, centre, 7.0);
    double v = -1.0;
    const double dt = 1e-3;
    e.structure->faitCroitre(918.0, 0, &o, 0, e.poids, dt, &v);
    auto& blc = static_cast<CA::StructureBLC_r&>(*e.structure);
    const double* vd = blc.donneVitessesDirections();
    EXPECT_GT(vd[0], vd[1]);
    EXPECT_EQ(v, vd[0]);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(o.donneDimensions(0)[j], 1e-6 + vd[j] * dt, 1e-18) << j;
    EXPECT_EQ(*o.donneVitesse(0), 7.0);
  }
}

// Remelting in the capture step, at the centre of a 2-D neighbourhood: the
// liquidus comes from the structure's fields at the centre's point.
TEST(ProfilCellules, RefusionDesCellules)
{
  ElementAvecChamps e("Puissance");
  std::vector<CA::Structure*> structures{e.structure.get()};
  enum Centre { grain, enveloppe, air, horsListe, grainPrive };
  struct Cas {
    const char* quoi;
    Centre centre;
    double T, levelSet;
    bool voisinLiquide;
    int type; // of the centre afterwards
  };
  const Cas table[] = {
      {"grain above the liquidus", grain, 930.0, 0.0, false, CodeCellule::liquide},
      {"grain above the liquidus, outside the material", grain, 930.0, 0.1, true, CodeCellule::grain},
      {"envelope above the liquidus", enveloppe, 930.0, -1.0, false, CodeCellule::liquide},
      {"envelope below the liquidus", enveloppe, 918.0, 0.0, true, CodeCellule::octaedre},
      {"grain below the liquidus next to liquid", grain, 918.0, 0.0, true, CodeCellule::octaedre},
      {"grain below the liquidus, no liquid around", grain, 918.0, 0.0, false, CodeCellule::grain},
      {"air next to liquid", air, 918.0, 0.0, true, CodeCellule::liquide},
      {"air, no liquid around", air, 918.0, 0.0, false, CodeCellule::air},
      {"air above the liquidus", air, 930.0, 0.0, false, CodeCellule::liquide},
      {"grain of a structure outside the list", horsListe, 930.0, 0.0, true, CodeCellule::grain},
      // A private grain (a full envelope's under the enthalpy coupling) goes
      // with its cell: freed when it melts, held by the envelope that regrows
      // from it (the sanitizer sees a leak).
      {"private grain above the liquidus", grainPrive, 930.0, 0.0, false, CodeCellule::liquide},
      {"private grain below the liquidus next to liquid", grainPrive, 918.0, 0.0, true, CodeCellule::octaedre},
      {"private grain, no liquid around", grainPrive, 918.0, 0.0, false, CodeCellule::grain},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.quoi);
    DCGrain g(3, c.centre == horsListe ? 4 : 0, 2, false, false);
    DCGrain solide(5, 0, 2, false, false);
    VoisinageCellulaire v(2, 1.0, 1, false, structures);
    std::array<DonneesCellulaire*, 9> cases;
    cases.fill(&solide);
    if (c.voisinLiquide) cases[7] = DCLiquide::instance();
    // An envelope of a private grain: remelting frees both.
    const double milieu[] = {0.25, 0.25};
    auto* propre = new DCOctaedre(new DCGrain(6, 0, 2, false, false), 0.1, milieu, 0.0);
    propre->prendGrain();
    propre->calculAmax_init(0, 1.0, 0.0, 0); // far from full
    DCGrain* prive = c.centre == grainPrive ? new DCGrain(&g) : nullptr;
    cases[4] = c.centre == enveloppe  ? static_cast<DonneesCellulaire*>(propre)
               : c.centre == air      ? static_cast<DonneesCellulaire*>(DCAir::instance())
               : c.centre == grainPrive ? static_cast<DonneesCellulaire*>(prive)
                                      : &g;
    if (c.centre != enveloppe) propre->libere();
    for (int i = 0; i < 9; ++i) v.setVoisin(i, &cases[i]);
    v.donneCoordonnees()[0] = 0.25;
    v.donneCoordonnees()[1] = 0.25;
    double travail[32] = {};
    int nb = -1;
    const DonneesCellulaire* r = v.calculeCapture(1.0, travail, true, c.T, c.levelSet, e.poids, 0, false, nb);
    EXPECT_EQ(r, nullptr);
    ASSERT_EQ(cases[4]->donneType(), c.type);
    if (c.type == CodeCellule::octaedre && c.centre == grainPrive) { EXPECT_EQ(cases[4]->donneGrain(0), prive); }
    if (c.type == CodeCellule::octaedre && c.centre == grain) {
      // A new envelope on the same grain, a fifth of a cell wide.
      EXPECT_EQ(cases[4]->donneGrain(0), &g);
      for (int j = 0; j < 4; ++j) EXPECT_EQ(cases[4]->donneDimensions(0)[j], 0.2);
      EXPECT_EQ(cases[4]->donneCentre(0)[0], 0.25);
      EXPECT_EQ(cases[4]->donneCentre(0)[1], 0.25);
    }
    const bool grainCentre = c.centre == grain || c.centre == grainPrive;
    if (c.type == CodeCellule::octaedre || (grainCentre && c.type == CodeCellule::grain)) {
      if (cases[4] != &g) cases[4]->libere();
    }
  }
}

// The cells of newly active elements: on demand, the storage grows first;
// every free cell centred in an active, not yet created element receives the
// shared liquid (liquid element) or the shared recreated grain, and the
// element is marked created; a second call changes nothing.
TEST(ProfilCellules, CellulesDesNouveauxElementsActifs)
{
  const MaillageGenere g = litMaillageExemple("carre.t");
  auto partie = partieProfil(g, tranches(g.nbLignes(), nbProcsEssai()));
  GestionCellulesProfile grille(true, true);
  grille.setMaillage(&partie->maillage());
  testing::internal::CaptureStdout();
  // A cell edge that puts no centre on an element face: the inside test
  // has no tolerance.
  grille.initialise(0.047, 1.0);
  testing::internal::GetCapturedStdout();
  partie->active([](int) { return false; });
  EXPECT_EQ(grille.alloueProfil(partie->actifs.get(), false), 0);
  std::unique_ptr<Champ_Par> crees(creeChamp_ParVide(partie->partitionnement.get(), "P0_Scalaire_Par", "crees", 1, 0));
  std::unique_ptr<Champ_Par> liquides(
      creeChamp_ParVide(partie->partitionnement.get(), "P0_Scalaire_Par", "liquides", 1, 0));
  const int n = partie->maillage().nbElementsLocaux();
  std::vector<int> tous, actifsGlobaux;
  for (int e = 0; e < n; ++e) {
    tous.push_back(e);
    const int ge = partie->elementsGlobaux[e];
    *liquides->getAdresseValeur(e, 0) = ge % 2 == 0 ? 1.0 : 0.0;
    if (ge % 3 != 0) {
      *partie->actifs->getAdresseValeur(e, 0) = 1.0;
      actifsGlobaux.push_back(ge);
    }
  }
  grille.activeNouveauxElements(tous, crees.get(), liquides.get(), partie->actifs.get());

  std::map<std::uint32_t, int> attendues;
  for (const auto& [k, ge] : cellulesCentrees(grille, g, actifsGlobaux)) attendues.emplace(k, ge);
  const std::map<std::uint32_t, int> vivantes = cellulesVivantes(grille);
  std::set<std::uint32_t> cles, clesAttendues;
  for (const auto& v : vivantes) cles.insert(v.first);
  for (const auto& v : attendues) clesAttendues.insert(v.first);
  EXPECT_EQ(cles, clesAttendues);
  for (const auto& [k, e] : vivantes) {
    const int ge = partie->elementsGlobaux[e];
    EXPECT_NE(ge % 3, 0) << k;
    const DonneesCellulaire* D = grille.donneDonnees(k);
    EXPECT_EQ(D, ge % 2 == 0 ? static_cast<DonneesCellulaire*>(DCLiquide::instance()) : DCGrainRecreee::instance())
        << k;
  }
  for (int e = 0; e < n; ++e)
    EXPECT_EQ(crees->getValeur(e, 0), partie->elementsGlobaux[e] % 3 != 0 ? 1.0 : 0.0) << e;

  // Created elements are not created again: a cell emptied since stays empty.
  if (!vivantes.empty()) {
    const std::uint32_t k = vivantes.begin()->first;
    grille.videCellule(k);
    grille.activeNouveauxElements(tous, crees.get(), liquides.get(), partie->actifs.get());
    EXPECT_EQ(grille.trouveCellule(k), grille.fin());
  }
}

namespace {

// One nucleus as the model would see it: cell, structure, germ type,
// threshold (-1 for a nucleus that joined its cell at once), angle, and
// the cell's centre.
using Germe = std::tuple<std::uint32_t, int, int, double, float, double, double>;

struct GermesEssai {
  std::vector<Germe> germes;
  int cellulesGrain = 0;   // the predetermined grain's cell count, every process
  int cellulesDessous = 0; // live cells centred at y <= 0.5, every process
};

// Seeds the new cells of the carre.t mesh dealt by `procs`, every element
// in the zone of both structures, the elements taken in `inverse` order or
// not; returns every process's nuclei, sorted, and the predetermined
// grain's cell count summed over the processes.
GermesEssai germesCarre(const MaillageGenere& g, const std::vector<int>& procs, bool inverse)
{
  auto partie = partieProfil(g, procs);
  GestionCellulesProfile grille(true, true);
  grille.setMaillage(&partie->maillage());
  testing::internal::CaptureStdout();
  grille.initialise(0.047, 1.0);
  testing::internal::GetCapturedStdout();
  partie->active([](int) { return false; });
  grille.alloueProfil(partie->actifs.get(), false);
  std::unique_ptr<Champ_Par> crees(creeChamp_ParVide(partie->partitionnement.get(), "P0_Scalaire_Par", "crees", 1, 0));
  std::unique_ptr<Champ_Par> liquides(
      creeChamp_ParVide(partie->partitionnement.get(), "P0_Scalaire_Par", "liquides", 1, 0));
  std::unique_ptr<Champ_Par> zone(creeChamp_ParVide(partie->partitionnement.get(), "P0_Scalaire_Par", "zone", 1, 0));
  const int n = partie->maillage().nbElementsLocaux();
  std::vector<int> tous;
  for (int e = 0; e < n; ++e) tous.push_back(e);
  liquides->initialise(1.0);
  zone->initialise(2.0);
  partie->actifs->initialise(1.0);
  grille.activeNouveauxElements(tous, crees.get(), liquides.get(), partie->actifs.get());

  BlocsEssai blocs;
  std::vector<std::unique_ptr<CA::StructurePuissance>> possedees;
  std::vector<CA::Structure*> structures;
  for (const char* nom : {"Alpha", "Beta"}) {
    auto b = blocs.bloc(std::string("{ Nom= ") + nom +
                        " } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                        "{ CoefficientPartage= 0.2 } { NbTermes= 1 } } { NbChampSolution= 1 } "
                        "{ ChampSolution= Fs } { NbChampParametre= 4 } { ChampParametre= T A A W }");
    possedees.push_back(std::make_unique<CA::StructurePuissance>(*b));
    possedees.back()->setChampZone(zone.get());
    structures.push_back(possedees.back().get());
  }
  // Structure 0: a volume zone over the lower half (random angle), then a
  // density -1 spherulite zone over the whole square, which gets only the
  // cells the first leaves, and a fixed octahedron. Structure 1: a
  // predetermined zone in the lower left corner and a plane zone along
  // x = 0.5 (normal given unnormalised), density per unit length, then a
  // predetermined spherulite zone in the upper right corner and a fixed
  // spherulite: spherulites of structure 1.
  std::vector<std::vector<double>> sites = {
      {0, 0, 0, 1, 0.5, 1, 600, 2, 0.5, -1, 0, 0, 0, 1, 1, 3, -1, 5, 0.1, 0, 1, 0.3, 0.7, 0.5, 30},
      {6, 0, 0, 0.2, 0.2, 1, 10, 5, 0.5, 0.5, 3, 0, 1, 25, 3, 0.2, 25, 6, 0.8, 0.8, 1, 1, 3, 0, 3, 0.7, 0.3, 4}};
  TableGrains tableGrains;
  std::ostringstream journal;
  grille.lireSitesGermination(sites, tableGrains, journal, false, false);
  grille.graineGermination = 12345;

  GermesEnAttente attente;
  std::unique_ptr<Simplex> simplexe(partie->maillage().creeSimplex());
  // An element's new cells: those centred in it, by increasing number.
  std::map<int, std::vector<std::uint32_t>> nouvelles;
  for (const auto& [k, e] : cellulesVivantes(grille)) nouvelles[e].push_back(k);
  if (inverse) std::reverse(tous.begin(), tous.end());
  for (int e : tous) {
    if (nouvelles[e].empty()) continue;
    partie->maillage().remplitSimplex(e, simplexe.get());
    grille.germeCellulesNouvelles(e, *simplexe, nouvelles[e], structures, tableGrains, attente);
  }
  // Every nucleus put in wait is noted (cell, structure, threshold), once.
  std::multiset<std::tuple<std::uint32_t, int, double>> enAttente, notes;
  for (const auto& [c, G] : attente)
    for (const auto& [seuil, D] : G.germes) enAttente.insert({c, D->donneStructureId(0), seuil});
  for (const GestionCellules::GermeArme& a : grille.germesArmes) notes.insert({a.cellule, a.structure, a.seuil});
  EXPECT_EQ(notes, enAttente);

  // Flattened: cell, structure, type, threshold, angle.
  std::vector<double> local;
  auto ajoute = [&](std::uint32_t c, DonneesCellulaire* D, double seuil) {
    const float* o = D->donneOrientation(0);
    double x[2];
    grille.centreCellule(c, x);
    local.insert(local.end(), {static_cast<double>(c), static_cast<double>(D->donneStructureId(0)),
                               static_cast<double>(D->donneType()), seuil, o ? static_cast<double>(o[0]) : 0.0, x[0],
                               x[1]});
  };
  for (auto& [c, G] : attente)
    for (auto& [seuil, D] : G.germes) {
      EXPECT_EQ(G.element, grille.donneElement(c));
      ajoute(c, D, seuil);
      D->libere();
    }
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
    if (e->element >= 0 && e->donnees != DCLiquide::instance()) {
      ajoute(grille.numeroCourante(), e->donnees, -1.0);
      e->donnees->libere();
      e->donnees = DCLiquide::instance();
    }
  int compte[2] = {0, 0};
  for (auto& [G, D] : tableGrains) {
    compte[0] += *D->nombreCellules(0);
    delete D;
  }
  for (const auto& [k, e] : cellulesVivantes(grille)) {
    double x[2];
    grille.centreCellule(k, x);
    compte[1] += x[1] <= 0.5;
  }
  int total[2] = {0, 0};
  MPI_Allreduce(compte, total, 2, MPI_INT, MPI_SUM, communicateur());

  const int taille = static_cast<int>(local.size());
  std::vector<int> tailles(nbProcsEssai()), decalages(nbProcsEssai(), 0);
  MPI_Allgather(&taille, 1, MPI_INT, tailles.data(), 1, MPI_INT, communicateur());
  for (int p = 1; p < nbProcsEssai(); ++p) decalages[p] = decalages[p - 1] + tailles[p - 1];
  std::vector<double> tout(decalages.back() + tailles.back());
  MPI_Allgatherv(local.data(), taille, MPI_DOUBLE, tout.data(), tailles.data(), decalages.data(), MPI_DOUBLE,
                 communicateur());
  GermesEssai r;
  for (std::size_t m = 0; m + 7 <= tout.size(); m += 7)
    r.germes.emplace_back(static_cast<std::uint32_t>(tout[m]), static_cast<int>(tout[m + 1]),
                          static_cast<int>(tout[m + 2]), tout[m + 3], static_cast<float>(tout[m + 4]), tout[m + 5],
                          tout[m + 6]);
  std::sort(r.germes.begin(), r.germes.end());
  r.cellulesGrain = total[0];
  r.cellulesDessous = total[1];
  return r;
}

} // namespace

TEST(ProfilCellules, GermesDesNouvellesCellules)
{
  const MaillageGenere g = litMaillageExemple("carre.t");
  const GermesEssai reparti = germesCarre(g, tranches(g.nbLignes(), nbProcsEssai()), false);
  // The whole mesh on the master, elements in the reverse order: the nuclei
  // depend neither on the process count nor on the order of the elements.
  const GermesEssai seul = germesCarre(g, std::vector<int>(g.nbLignes(), 0), true);
  EXPECT_EQ(reparti.germes, seul.germes);
  EXPECT_EQ(reparti.cellulesGrain, seul.cellulesGrain);

  const double h = 0.047;
  std::map<std::uint32_t, int> spherolitesParCellule;
  int volume = 0, plan = 0, predetermines = 0, fixes = 0, spherolitesPredeterminees = 0, spherolitesFixes = 0;
  for (const auto& [c, s, type, seuil, angle, x, y] : reparti.germes) {
    if (s == 1 && type == CodeCellule::spherolite && seuil == -1.0) {
      ++spherolitesPredeterminees;
      EXPECT_TRUE(x >= 0.8 && y >= 0.8) << c;
    } else if (s == 1 && type == CodeCellule::spherolite) {
      ++spherolitesFixes;
      EXPECT_EQ(seuil, 4.0);
      EXPECT_LE(std::fabs(x - 0.7), 0.5 * h + 1e-9);
      EXPECT_LE(std::fabs(y - 0.3), 0.5 * h + 1e-9);
    } else if (s == 1 && seuil == -1.0) {
      // Joined its liquid cell at once, on the zone's grain.
      ++predetermines;
      EXPECT_TRUE(x <= 0.2 && y <= 0.2) << c;
      EXPECT_EQ(angle, 10.0f);
      EXPECT_EQ(type, CodeCellule::octaedre);
    } else if (s == 1) {
      ++plan;
      EXPECT_NEAR(x, 0.5, 0.5 * h + 1e-9) << c;
      EXPECT_FALSE(x <= 0.2 && y <= 0.2) << c;
      EXPECT_EQ(type, CodeCellule::octaedre);
      EXPECT_EQ(angle, 25.0f);
      EXPECT_GE(seuil, 0.0);
    } else if (type == CodeCellule::spherolite) {
      ++spherolitesParCellule[c];
      EXPECT_GT(y, 0.5) << "the lower half belongs to the first zone: " << c;
      EXPECT_NEAR(seuil, 5.0, 1.0);
    } else if (angle == 30.0f && seuil == 0.5) {
      ++fixes;
      EXPECT_LE(std::fabs(x - 0.3), 0.5 * h + 1e-9);
      EXPECT_LE(std::fabs(y - 0.7), 0.5 * h + 1e-9);
    } else {
      ++volume;
      EXPECT_LE(y, 0.5) << c;
      EXPECT_GT(angle, -180.0f);
      EXPECT_LE(angle, 180.0f);
      EXPECT_GE(seuil, 0.0);
    }
  }
  EXPECT_EQ(fixes, 1);
  EXPECT_GT(predetermines, 0);
  EXPECT_EQ(spherolitesFixes, 1);
  EXPECT_GT(spherolitesPredeterminees, 0);
  EXPECT_EQ(reparti.cellulesGrain, predetermines + spherolitesPredeterminees);
  EXPECT_GT(plan, 0);
  // Density -1: one spherulite in every upper cell.
  for (const auto& [c, n] : spherolitesParCellule) EXPECT_EQ(n, 1) << c;
  EXPECT_GT(spherolitesParCellule.size(), 0u);
  // 600 per unit area: h^2 x 600 = 1.3 nuclei expected per lower cell, the
  // count of each element drawn around it (few thresholds are negative).
  const double attendus = 600 * h * h * reparti.cellulesDessous;
  EXPECT_GT(volume, 0.85 * attendus);
  EXPECT_LT(volume, 1.15 * attendus);
}

namespace {

// Every live cell of every process, gathered on every process (repeats kept).
std::vector<std::uint32_t> toutesLesCellulesVivantes(GestionCellules& g)
{
  std::vector<std::uint32_t> locales;
  for (const auto& v : cellulesVivantes(g)) locales.push_back(v.first);
  return rassembleAvecDoubles(locales);
}

} // namespace

// Cell centres on faces, edges and vertices the elements share, within a
// process and across the partition: each cell is created by one element
// only, and every cell centred in the square or cube is created.
TEST(ProfilCellules, CentresSurLesFacesPartagees)
{
  struct Cas {
    const char* nom;
    double h;
  };
  struct Maillage {
    const char* fichier;
    std::vector<Cas> cas;
  };
  // carre.t: the unit square in 6 x 6 squares split by diagonals; 0.05 puts
  // centres on diagonals, 1/3 on inner vertices and on the lines x = 1/6,
  // 2 one centre on the corner (1, 1). cube.t: the unit cube in 8^3 cubes
  // of 6 tetrahedra around a diagonal; 0.125 puts a centre on each cube's
  // diagonal, 0.25 on vertices.
  const Maillage maillages[] = {{"carre.t", {{"diagonales", 0.05}, {"sommets", 1.0 / 3.0}, {"coin", 2.0}}},
                                {"cube.t", {{"aretes", 0.125}, {"sommets", 0.25}}}};
  const int P = nbProcsEssai();
  for (const Maillage& M : maillages) {
    const MaillageGenere g = litMaillageExemple(M.fichier);
    const int d = g.dimension;
    std::vector<int> alternes(static_cast<std::size_t>(g.nbLignes()));
    for (int e = 0; e < g.nbLignes(); ++e) alternes[e] = e % P;
    for (const auto& decoupe : {tranches(g.nbLignes(), P), alternes})
      for (const Cas& c : M.cas) {
        SCOPED_TRACE(std::string(M.fichier) + " " + c.nom);
        auto partie = partieProfil(g, decoupe);
        // The face neighbours across the partition, as a run's mesh has them.
        partie->maillage().construireVoisinsElements(1, 0, 0, 0);
        partie->maillage().recollerInterfaces();
        GestionCellulesProfile grille(true, true);
        grille.setMaillage(&partie->maillage());
        testing::internal::CaptureStdout();
        grille.initialise(c.h, 1.0);
        testing::internal::GetCapturedStdout();
        partie->active([](int) { return false; });
        ASSERT_EQ(grille.alloueProfil(partie->actifs.get(), false), 0);
        std::unique_ptr<Champ_Par> crees(
            creeChamp_ParVide(partie->partitionnement.get(), "P0_Scalaire_Par", "crees", 1, 0));
        std::unique_ptr<Champ_Par> liquides(
            creeChamp_ParVide(partie->partitionnement.get(), "P0_Scalaire_Par", "liquides", 1, 0));
        liquides->initialise(1.0);
        partie->actifs->initialise(1.0);
        std::vector<int> tous;
        for (int e = 0; e < partie->maillage().nbElementsLocaux(); ++e) tous.push_back(e);
        grille.activeNouveauxElements(tous, crees.get(), liquides.get(), partie->actifs.get());

        std::vector<std::uint32_t> attendues;
        const std::uint32_t total = grille.donneDeplacements()[d];
        for (std::uint32_t k = 0; k < total; ++k) {
          double x[3];
          grille.centreCellule(k, x);
          bool dedans = true;
          for (int i = 0; i < d; ++i) dedans = dedans && x[i] >= 0.0 && x[i] <= 1.0;
          if (dedans) attendues.push_back(k);
        }
        EXPECT_FALSE(attendues.empty());
        EXPECT_EQ(toutesLesCellulesVivantes(grille), attendues);
      }
  }
}
