// The cell transfer when structures leave or enter elements: an element's
// cells saved to its file and restored from it (plain and level-set twins),
// the file's name and bytes, cells of an element still held by another
// structure or by a buffering output region, waiting nuclei of the leaving
// structure, new cells seeded when creation is automatic and the warning of
// an element too small for a cell, and several processes sharing the folder.
#include <petscsys.h>

#include "TransfertEssai.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "commun/DossierTemporaire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include <unistd.h>

using namespace essai;
namespace fs = std::filesystem;

namespace {

// Runs the test inside a fresh folder, the master's on every process.
class DansDossier {
public:
  DansDossier() : precedent(fs::current_path())
  {
    std::string chemin = dossier.chemin.string();
    int n = static_cast<int>(chemin.size());
    MPI_Bcast(&n, 1, MPI_INT, 0, communicateur());
    chemin.resize(n);
    MPI_Bcast(chemin.data(), n, MPI_CHAR, 0, communicateur());
    fs::current_path(chemin);
  }
  ~DansDossier()
  {
    MPI_Barrier(communicateur());
    fs::current_path(precedent);
  }

private:
  DossierTemporaire dossier;
  fs::path precedent;
};

std::vector<unsigned char> octets(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// One record as the file holds it, byte by byte (little-endian): cell,
// grain, then the angles.
std::vector<unsigned char> enregistrement(std::uint32_t c, std::int32_t g, std::vector<float> angles)
{
  std::vector<std::uint32_t> v = {c, static_cast<std::uint32_t>(g)};
  for (float a : angles) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &a, 4);
    v.push_back(bits);
  }
  std::vector<unsigned char> r;
  for (std::uint32_t x : v)
    for (int k = 0; k < 4; ++k) r.push_back(static_cast<unsigned char>(x >> (8 * k)));
  return r;
}

std::vector<unsigned char> enregistrement2D(std::uint32_t c, std::int32_t g, float a)
{
  return enregistrement(c, g, {a});
}

const std::vector<double> carreUnite = {0.0, 0.0, 1.0, 1.0};
const char* const fichierA = "CalcFolder/433333_333333.bin"; // centroid (1.3 / 3, 1 / 3)

// The cells the grid holds as given back by their elements, as a restart
// piece lists them.
std::set<std::uint32_t> renduesEnCours(const GestionCellules& g)
{
  std::set<std::uint32_t> cellules;
  for (std::size_t i = 0; i < g.cellulesRendues.size(); ++i)
    if (g.estRendueEnCours(i)) { EXPECT_TRUE(cellules.insert(g.cellulesRendues[i].cellule).second); }
  return cellules;
}

double centreX(const GestionCellules& g, std::uint32_t c)
{
  double x[3];
  g.centreCellule(c, x);
  return x[0];
}
double centreY(const GestionCellules& g, std::uint32_t c)
{
  double x[3];
  g.centreCellule(c, x);
  return x[1];
}

} // namespace

TEST(TransfertCellules, NomDuFichierDeCellules)
{
  Transfert t(paireElements(), procsPaire(nbProcsEssai()), false, 0.05, carreUnite, {0, 1});
  struct Cas {
    double x, y;
    const char* nom;
  };
  const Cas table[] = {
      {0.0012, 0.0034, "CalcFolder/1200_3400.bin"},
      {-0.0000005, 0.001, "CalcFolder/-1_1000.bin"},
      {0.0, -0.0, "CalcFolder/0_0.bin"},
      {2147.4836465, -2147.4836475, "CalcFolder/2147483646_-2147483648.bin"},
  };
  for (const Cas& c : table) {
    const double x[] = {c.x, c.y};
    EXPECT_EQ(t.grille.nomFichierCellules(x), c.nom) << c.x << " " << c.y;
  }
}

// Element A leaves its structure: its cells go to its file in scan order
// (increasing cell number) and the element, no longer held, loses them and
// its release flag, giving them back; B is left alone. A enters again: every
// cell comes back from the file, which is then deleted, and none stands
// given back; leaving once more gives each back once. The level-set twin writes air with
// 181 and brings a cell back as air on the positive side, as liquid from an
// air record elsewhere.
TEST(TransfertCellules, QuitteEtRevient)
{
  DansDossier dossier;
  for (const bool avecLS : {false, true}) {
    SCOPED_TRACE(avecLS ? "level set" : "plain");
    Transfert t(paireElements(), procsPaire(nbProcsEssai()), false, 0.05, carreUnite, {0, 1});
    auto ls = t.champNodal("ls", [](double x, double y) { return y - 0.5; });
    GestionCellulesProfile& g = t.grille;
    const std::vector<std::uint32_t> cellulesA = t.centreesDans(0), cellulesB = t.centreesDans(1);
    const float angle7[] = {30.0f}, angle8[] = {-45.0f};
    auto* g7 = new DCGrain(7, 0, 2, angle7, false, false);
    auto* g8 = new DCGrain(8, 0, 2, angle8, false, false);
    t.grains[7] = g7; // the model's table already holds grain 7, not 8
    std::vector<unsigned char> attendu;
    // Expected after the return: (grain number, angle, or the shared cell).
    std::map<std::uint32_t, std::tuple<int, float, DonneesCellulaire*>> retour;
    if (t.local(0) == 0) {
      for (std::uint32_t c : cellulesA) {
        EntreeCellule* e = g.trouveCellule(c);
        ASSERT_NE(e, g.fin()) << c;
        ASSERT_EQ(e->element, 0);
        const double x = centreX(g, c), y = centreY(g, c);
        const bool air = avecLS ? y > 0.5 : false;
        if (x < 0.4) {
          e->donnees = g7;
          retour[c] = {7, 30.0f, air ? DCAir::instance() : nullptr};
        } else if (x < 0.6) {
          // A growing envelope: saved as its grain, freed when it leaves.
          double centre[] = {x, y};
          e->donnees = new DCOctaedre(g8, 0.01, centre, 0.0);
          retour[c] = {8, -45.0f, air ? DCAir::instance() : nullptr};
        } else if (avecLS) {
          e->donnees = DCAir::instance();
          retour[c] = {0, 0.0f, air ? static_cast<DonneesCellulaire*>(DCAir::instance()) : DCLiquide::instance()};
        } else {
          retour[c] = {-1, 181.0f, nullptr};
        }
      }
      // The file in scan order: by increasing cell number.
      for (std::uint32_t c : cellulesA) {
        const double x = centreX(g, c);
        const auto r = x < 0.4   ? enregistrement2D(c, 7, 30.0f)
                       : x < 0.6 ? enregistrement2D(c, 8, -45.0f)
                                 : enregistrement2D(c, avecLS ? -10 : -1, 181.0f);
        attendu.insert(attendu.end(), r.begin(), r.end());
      }
    }
    t.etat(0, 0, -1.0);
    t.etat(0, 1, 1.0);
    const std::string sortie = t.transfere(avecLS ? ls.get() : nullptr);
    EXPECT_EQ(sortie, "");
    delete g8; // only the envelopes used it; the file keeps its number and angle
    if (t.local(0) == 0) {
      EXPECT_EQ(octets(fichierA), attendu);
      for (std::uint32_t c : cellulesA) EXPECT_EQ(g.trouveCellule(c), g.fin()) << c;
      for (std::uint32_t c : cellulesB) {
        ASSERT_NE(g.trouveCellule(c), g.fin()) << c;
        EXPECT_EQ(g.trouveCellule(c)->element, 1);
        EXPECT_EQ(g.trouveCellule(c)->donnees, DCLiquide::instance());
      }
      EXPECT_EQ(t.liberation->getValeur(0, 0), 0.0);
      EXPECT_EQ(t.liberation->getValeur(1, 0), 1.0);
      EXPECT_EQ(renduesEnCours(g), std::set<std::uint32_t>(cellulesA.begin(), cellulesA.end()));
    }

    // Back in the zone.
    t.etat(0, 0, 2.0);
    EXPECT_EQ(t.transfere(avecLS ? ls.get() : nullptr), "");
    EXPECT_EQ(renduesEnCours(g), std::set<std::uint32_t>());
    if (t.local(0) == 0) {
      EXPECT_FALSE(fs::exists(fichierA));
      for (std::uint32_t c : cellulesA) {
        EntreeCellule* e = g.trouveCellule(c);
        ASSERT_NE(e, g.fin()) << c;
        EXPECT_EQ(e->element, 0);
        const auto& [numero, angle, partage] = retour[c];
        if (partage) {
          EXPECT_EQ(e->donnees, partage) << c;
          continue;
        }
        ASSERT_TRUE(t.grains.count(numero)) << c;
        EXPECT_EQ(e->donnees, t.grains[numero]) << c;
        EXPECT_EQ(*e->donnees->donneNumeroGrain(0), numero);
        EXPECT_EQ(e->donnees->donneOrientation(0)[0], angle);
      }
      EXPECT_EQ(t.grains[7], g7);
      // A new grain number: one grain, cell count 1, structure 0.
      ASSERT_TRUE(t.grains.count(8));
      EXPECT_EQ(*t.grains[8]->nombreCellules(0), 1);
      EXPECT_EQ(t.grains[8]->donneStructureId(0), 0);
      EXPECT_EQ(t.grains.count(-1), avecLS ? 0u : 1u);
    } else {
      EXPECT_EQ(t.grains.size(), 1u);
    }

    // Out again: each cell given back once, with its latest grain.
    t.etat(0, 0, -1.0);
    EXPECT_EQ(t.transfere(avecLS ? ls.get() : nullptr), "");
    const std::set<std::uint32_t> rendues = renduesEnCours(g);
    if (t.local(0) == 0) {
      EXPECT_EQ(rendues, std::set<std::uint32_t>(cellulesA.begin(), cellulesA.end()));
      fs::remove(fichierA);
    } else {
      EXPECT_EQ(rendues, std::set<std::uint32_t>());
    }
  }
}

// The same in 3-D: 20-byte records with three angles, a file named by the
// three centroid coordinates, the cells back on the grain of the table.
TEST(TransfertCellules, QuitteEtRevient3D)
{
  DansDossier dossier;
  const MaillageGenere cube = generateur::boiteTetraedres(1, 1, 1, false);
  // A grid origin that puts no cell centre on a face of the six tetrahedra.
  Transfert t(cube, std::vector<int>(6, 0), false, 0.1, {-0.013, -0.029, -0.041, 1.0, 1.0, 1.0},
              {0, 1, 2, 3, 4, 5});
  const float angles[] = {10.0f, 20.0f, 30.0f};
  auto* grain = new DCGrain(5, 0, 3, angles, false, false);
  t.grains[5] = grain;
  const std::vector<std::uint32_t> cellules = t.centreesDans(0);
  std::vector<unsigned char> attendu;
  if (rangEssai() == 0) {
    ASSERT_FALSE(cellules.empty());
    for (std::uint32_t c : cellules) {
      ASSERT_NE(t.grille.trouveCellule(c), t.grille.fin()) << c;
      t.grille.trouveCellule(c)->donnees = grain;
      const auto r = enregistrement(c, 5, {10.0f, 20.0f, 30.0f});
      attendu.insert(attendu.end(), r.begin(), r.end());
    }
  }
  for (int e = 0; e < 6; ++e) t.etat(0, e, e == 0 ? -1.0 : 1.0);
  EXPECT_EQ(t.transfere(), "");
  const char* fichier = "CalcFolder/750000_500000_250000.bin"; // (0, 0, 0) (1, 0, 0) (1, 1, 0) (1, 1, 1)
  if (rangEssai() == 0) {
    EXPECT_EQ(octets(fichier), attendu);
    for (std::uint32_t c : cellules) EXPECT_EQ(t.grille.trouveCellule(c), t.grille.fin()) << c;
  }
  t.etat(0, 0, 2.0);
  EXPECT_EQ(t.transfere(), "");
  if (rangEssai() != 0) return;
  EXPECT_FALSE(fs::exists(fichier));
  for (std::uint32_t c : cellules) {
    ASSERT_NE(t.grille.trouveCellule(c), t.grille.fin()) << c;
    EXPECT_EQ(t.grille.trouveCellule(c)->donnees, grain) << c;
  }
  EXPECT_EQ(t.grains.size(), 1u);
}

// A leaves structure 0 while structure 1 still holds it: its solid cells of
// structure 0 become recreated grains, a cell of both structures keeps
// structure 1's part, the release flag stays; a cell that a buffering output
// region writes keeps its data and a copy goes to the output list; nuclei
// of structure 0 waiting in A's cells are destroyed, those of structure 1
// stay.
TEST(TransfertCellules, QuitteeParUneStructure)
{
  DansDossier dossier;
  Transfert t(paireElements(), procsPaire(nbProcsEssai()), false, 0.05, carreUnite, {0, 1}, 2);
  GestionCellulesProfile& g = t.grille;
  const float a0[] = {10.0f}, a1[] = {20.0f};
  auto* g0 = new DCGrain(3, 0, 2, a0, false, false);
  auto* g1 = new DCGrain(4, 1, 2, a1, false, false);
  t.grains[3] = g0;
  t.grains[4] = g1;
  BoiteNew region(true, true, false, false, false, true, -1.0, 0.2, -1.0, 1.0, -1.0, 1.0, false, -1);
  region.initialise(&g, 0.05);
  t.domaines.push_back(&region);
  g.tailleBuffer = 100;

  const std::vector<std::uint32_t> cellulesA = t.centreesDans(0);
  std::set<std::uint32_t> tenues, doubles, liquides;
  if (t.local(0) == 0) {
    for (std::uint32_t c : cellulesA) {
      EntreeCellule* e = g.trouveCellule(c);
      const double x = centreX(g, c), y = centreY(g, c);
      if (x < 0.2) {
        e->donnees = g0;
        tenues.insert(c);
      } else if (y < 0.15) {
        e->donnees = g0->ajouteStructure(g1);
        doubles.insert(c);
      } else if (x < 0.7) {
        e->donnees = g0;
      } else {
        liquides.insert(c);
      }
      // Waiting nuclei of both structures in every cell.
      double centre[] = {x, y};
      GestionCellules::metEnAttente(t.attente, c, 0, 1.0, new DCOctaedre(g0, 0.001, centre, 0.0));
      if (x < 0.5) GestionCellules::metEnAttente(t.attente, c, 0, 2.0, new DCOctaedre(g1, 0.001, centre, 0.0));
    }
  }
  t.etat(0, 0, -1.0);
  t.etat(1, 0, 1.0);
  t.etat(0, 1, 1.0);
  EXPECT_EQ(t.transfere(), "");
  if (t.local(0) != 0) return;

  EXPECT_EQ(t.liberation->getValeur(0, 0), 1.0);
  std::set<std::uint32_t> listees;
  for (const CelluleTampon& r : g.listeSortie()) {
    listees.insert(r.numeroCellule);
    EXPECT_EQ(r.numeroElement, 0);
    EXPECT_EQ(r.donnees, g0);
  }
  EXPECT_EQ(listees, tenues);
  for (std::uint32_t c : cellulesA) {
    EntreeCellule* e = g.trouveCellule(c);
    ASSERT_NE(e, g.fin()) << c;
    if (tenues.count(c))
      EXPECT_EQ(e->donnees, g0) << c;
    else if (doubles.count(c))
      EXPECT_EQ(e->donnees, g1) << c;
    else if (liquides.count(c))
      EXPECT_EQ(e->donnees, DCLiquide::instance()) << c;
    else
      EXPECT_EQ(e->donnees, DCGrainRecreee::instance()) << c;
    // Only structure 1's nuclei wait, where there were some.
    const auto a = t.attente.find(c);
    if (centreX(g, c) < 0.5) {
      ASSERT_NE(a, t.attente.end()) << c;
      ASSERT_EQ(a->second.germes.size(), 1u);
      EXPECT_EQ(a->second.germes.front().second->donneStructureId(0), 1);
    } else {
      EXPECT_EQ(a, t.attente.end()) << c;
    }
  }
  EXPECT_EQ(octets(fichierA).size(), 12 * cellulesA.size());

  // Structure 1 leaves too: the file of the first departure is replaced,
  // with a message, and the element, held by nobody, is released.
  t.etat(0, 0, 0.0);
  t.etat(1, 0, -1.0);
  EXPECT_EQ(t.transfere(), std::string("The file ") + fichierA + " has already existed!\n");
  EXPECT_EQ(octets(fichierA).size(), 12 * cellulesA.size());
  EXPECT_EQ(t.liberation->getValeur(0, 0), 0.0);
}

// Spherulite cells of an element that the structure leaves: a spherulite is
// its own grain, so a cell an output region holds keeps it and the output list
// gets a copy, and a cell released with it takes it out of the table of
// grains, which would otherwise name a freed object.
TEST(TransfertCellules, SpherolitesQuittantLaZone)
{
  DansDossier dossier;
  Transfert t(paireElements(), procsPaire(nbProcsEssai()), false, 0.05, carreUnite, {0, 1});
  GestionCellulesProfile& g = t.grille;
  BoiteNew region(true, true, false, false, false, true, -1.0, 0.2, -1.0, 1.0, -1.0, 1.0, false, -1);
  region.initialise(&g, 0.05);
  t.domaines.push_back(&region);
  g.tailleBuffer = 100;

  const std::vector<std::uint32_t> cellulesA = t.centreesDans(0);
  std::map<std::uint32_t, DonneesCellulaire*> spherolites;
  std::set<std::uint32_t> tenues;
  if (t.local(0) == 0) {
    for (std::uint32_t c : cellulesA) {
      const double x[] = {centreX(g, c), centreY(g, c)};
      auto* s = new DCSpherolite(static_cast<int>(500 + c), 0.01, 2, x, 1.0, false, false);
      g.trouveCellule(c)->donnees = s;
      t.grains[static_cast<int>(500 + c)] = s;
      spherolites[c] = s;
      if (x[0] < 0.2) tenues.insert(c);
    }
    ASSERT_FALSE(tenues.empty());
    ASSERT_LT(tenues.size(), cellulesA.size());
  }
  t.etat(0, 0, -1.0);
  t.etat(0, 1, 1.0);
  EXPECT_EQ(t.transfere(), "");
  if (t.local(0) != 0) return;

  std::set<std::uint32_t> listees;
  for (const CelluleTampon& r : g.listeSortie()) {
    listees.insert(r.numeroCellule);
    ASSERT_NE(r.donnees, nullptr);
    EXPECT_EQ(r.donnees->donneType(), CodeCellule::spherolite) << r.numeroCellule;
    EXPECT_NE(r.donnees, spherolites[r.numeroCellule]) << r.numeroCellule << ": the list holds its own copy";
    EXPECT_EQ(*r.donnees->donneNumeroGrain(0), static_cast<int>(500 + r.numeroCellule));
  }
  EXPECT_EQ(listees, tenues);
  for (std::uint32_t c : cellulesA) {
    EntreeCellule* e = g.trouveCellule(c);
    const auto connu = t.grains.find(static_cast<int>(500 + c));
    if (tenues.count(c)) {
      ASSERT_NE(e, g.fin()) << c;
      EXPECT_EQ(e->donnees, spherolites[c]) << c;
      ASSERT_NE(connu, t.grains.end()) << c;
      EXPECT_EQ(connu->second, spherolites[c]) << c;
      // The cell owns it: the table lets it go without freeing it.
      t.grains.erase(connu);
    } else {
      // The element, left by its only structure, gives its other cells up.
      EXPECT_EQ(e, g.fin()) << c;
      EXPECT_EQ(connu, t.grains.end()) << c << ": the table names a released spherulite";
    }
  }
}

// A file not in scan order, holding one cell twice: the first record of the
// cell is the one restored.
TEST(TransfertCellules, PremierEnregistrementRetenu)
{
  DansDossier dossier;
  Transfert t(paireElements(), procsPaire(nbProcsEssai()), false, 0.05, carreUnite, {0, 1});
  t.etat(0, 0, -1.0);
  EXPECT_EQ(t.transfere(), "");
  const std::vector<std::uint32_t> cellulesA = t.centreesDans(0);
  if (t.local(0) == 0) {
    ASSERT_GE(cellulesA.size(), 2u);
    std::vector<unsigned char> o = enregistrement2D(cellulesA.front(), 42, 1.0f);
    for (auto c = cellulesA.rbegin(); c != cellulesA.rend(); ++c) {
      const auto r = enregistrement2D(*c, *c == cellulesA.front() ? 43 : 9, 2.0f);
      o.insert(o.end(), r.begin(), r.end());
    }
    std::ofstream(fichierA, std::ios::binary).write(reinterpret_cast<const char*>(o.data()),
                                                    static_cast<std::streamsize>(o.size()));
  }
  t.etat(0, 0, 2.0);
  EXPECT_EQ(t.transfere(), "");
  if (t.local(0) != 0) return;
  for (std::uint32_t c : cellulesA) {
    EntreeCellule* e = t.grille.trouveCellule(c);
    ASSERT_NE(e, t.grille.fin()) << c;
    EXPECT_EQ(*e->donnees->donneNumeroGrain(0), c == cellulesA.front() ? 42 : 9) << c;
  }
  EXPECT_EQ(t.grains.count(43), 0u);
}

// With automatic creation an element entering a zone that concerns it takes
// its empty cells centred in it as new cells, seeded (one spherulite per cell
// at density -1) and left empty in the grid; the tiny element gets the
// warning and -1 in every structure's cell field; an element out of every
// zone is not touched.
TEST(TransfertCellules, CreationAutomatiqueEtElementSansCellule)
{
  DansDossier dossier;
  Transfert t(paireElements(), procsPaire(nbProcsEssai()), true, 0.05, carreUnite, {0, 1, 2}, 2);
  std::vector<std::vector<double>> sites = {{0, 0, 0, 1, 1, 3, -1, 5, 0.1, 0}, {}};
  std::ostringstream journal;
  testing::internal::CaptureStdout();
  t.grille.lireSitesGermination(sites, t.grains, journal, false, false);
  testing::internal::GetCapturedStdout();
  for (int e : {0, 2}) t.etat(0, e, 2.0);
  const std::string sortie = t.transfere();
  if (t.local(0) != 0) {
    EXPECT_EQ(sortie, "");
    EXPECT_TRUE(t.attente.empty());
    return;
  }
  EXPECT_EQ(sortie, "[0] WARNING : Element 2 sans cellule!!! (pas de cellule trop grand...)\n");
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(t.cellules[s]->getValeur(2, 0), -1.0);
    EXPECT_EQ(t.cellules[s]->getValeur(0, 0), 0.0);
    EXPECT_EQ(t.cellules[s]->getValeur(1, 0), 0.0);
  }
  const std::vector<std::uint32_t> cellulesA = t.centreesDans(0);
  std::vector<std::uint32_t> germees;
  for (const auto& [c, G] : t.attente) {
    germees.push_back(c);
    EXPECT_EQ(G.element, 0);
    ASSERT_EQ(G.germes.size(), 1u);
    EXPECT_EQ(G.germes.front().second->donneType(), CodeCellule::spherolite);
  }
  EXPECT_EQ(germees, cellulesA);
  for (std::uint32_t c : cellulesA) EXPECT_EQ(t.grille.trouveCellule(c), t.grille.fin()) << c;
}

// Every process saves the cells of its own elements in the shared folder,
// one file per element, written once; all of them come back.
TEST(TransfertCellules, DossierPartage)
{
  DansDossier dossier;
  const MaillageGenere m = generateur::rectangleTriangles(4, 3, false);
  std::vector<int> tous(m.nbLignes());
  for (int e = 0; e < m.nbLignes(); ++e) tous[e] = e;
  // Origin and edge that put no cell centre on a face.
  Transfert t(m, tranches(m.nbLignes(), nbProcsEssai()), false, 0.35, {-0.1, -0.03, 4.3, 3.3}, tous);
  GestionCellulesProfile& g = t.grille;
  for (int n = 0; n < 5; ++n) {
    const float a[] = {10.0f * n};
    t.grains[n] = new DCGrain(n, 0, 2, a, false, false);
  }
  std::map<std::uint32_t, int> avant;
  for (EntreeCellule* e = g.premiere(); e != g.fin(); e = g.suivante())
    if (e->element >= 0) {
      const std::uint32_t c = g.numeroCourante();
      e->donnees = t.grains[c % 5];
      avant[c] = static_cast<int>(c % 5);
    }
  const int n = g.donneMaillage()->nbElementsLocaux();
  for (int i = 0; i < n; ++i) *t.zones[0]->getAdresseValeur(i, 0) = -1.0;
  EXPECT_EQ(t.transfere(), "");
  MPI_Barrier(communicateur());

  // The files: one per element of the whole mesh, named by its centroid.
  std::set<std::string> attendus, presents;
  for (int e = 0; e < m.nbLignes(); ++e) {
    if (t.centreesDans(e).empty()) continue;
    double x[2] = {0.0, 0.0};
    for (int v = 0; v < 3; ++v)
      for (int k = 0; k < 2; ++k) x[k] += m.coordonnees[(m.lignes[3 * e + v] - 1) * 2 + k] / 3.0;
    attendus.insert(g.nomFichierCellules(x));
  }
  for (const auto& f : fs::directory_iterator("CalcFolder"))
    presents.insert("CalcFolder/" + f.path().filename().string());
  EXPECT_EQ(presents, attendus);
  // An own element's file holds exactly its cells.
  std::unique_ptr<Simplex> s(g.donneMaillage()->creeSimplex());
  for (int i = 0; i < n; ++i) {
    double x[2];
    g.donneMaillage()->remplitSimplex(i, s.get())->barycentre(x);
    const std::vector<unsigned char> o = octets(g.nomFichierCellules(x));
    const std::vector<std::uint32_t> cellules = t.centreesDans(t.elementsGlobaux[i]);
    ASSERT_EQ(o.size(), 12 * cellules.size()) << i;
    for (std::size_t r = 0; r < cellules.size(); ++r) {
      const auto attendu = enregistrement2D(cellules[r], cellules[r] % 5, 10.0f * (cellules[r] % 5));
      EXPECT_TRUE(std::equal(attendu.begin(), attendu.end(), o.begin() + 12 * r)) << i << " " << r;
    }
  }
  MPI_Barrier(communicateur());

  for (int i = 0; i < n; ++i) *t.zones[0]->getAdresseValeur(i, 0) = 2.0;
  EXPECT_EQ(t.transfere(), "");
  std::map<std::uint32_t, int> apres;
  for (EntreeCellule* e = g.premiere(); e != g.fin(); e = g.suivante())
    if (e->element >= 0) {
      EXPECT_EQ(e->donnees, t.grains[*e->donnees->donneNumeroGrain(0)]);
      apres[g.numeroCourante()] = *e->donnees->donneNumeroGrain(0);
    }
  EXPECT_EQ(apres, avant);
  MPI_Barrier(communicateur());
  EXPECT_TRUE(fs::is_empty("CalcFolder"));
}

// An element entering again whose cell file is gone gets new cells instead,
// and none of its cells stands given back.
// (A cell file that cannot be written stops the run: the end-to-end case
// saisie_automate_cellules_impossible shows it.)
TEST(TransfertCellules, FichierDisparu)
{
  DansDossier dossier;
  Transfert t(paireElements(), procsPaire(nbProcsEssai()), false, 0.05, carreUnite, {0, 1});
  t.etat(0, 0, -1.0);
  const std::string sortie = t.transfere();
  EXPECT_EQ(sortie, "");
  if (t.local(0) != 0) return;
  ASSERT_TRUE(fs::remove(fichierA));
  t.etat(0, 0, 2.0);
  EXPECT_EQ(t.transfere(), "");
  EXPECT_EQ(renduesEnCours(t.grille), std::set<std::uint32_t>());
  for (std::uint32_t c : t.centreesDans(0)) {
    EntreeCellule* e = t.grille.trouveCellule(c);
    ASSERT_NE(e, t.grille.fin()) << c;
    EXPECT_EQ(e->element, 0);
    EXPECT_EQ(e->donnees, DCLiquide::instance()) << c; // the liquid field is 1
  }
}
