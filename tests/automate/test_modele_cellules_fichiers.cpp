// The files of the cellular-automaton model on a small grid: the text of
// every cell-file layout in 2-D and 3-D, the binary form decoded, empty and
// intermediate pieces, the parallel index (only with several processes),
// unwritable files; the run log, the germination logs, the statistics
// reduced over the processes and the grain-volume files.
#include <petscsys.h>

#include "automate/CelluleTampon.h"
#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/Domaine.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/ModeleCellules.h"
#include "commun/BlocsEssai.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Base64.h"

#include "VerificationVtk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Inserting the file's buffer copies all its bytes at once, and binary mode keeps the line ends as
// they are. A file that cannot be opened gives an empty string and no error, so a test that
// compares with a non-empty text fails on a missing file as well.
std::string lisFichier(const std::string& nom)
{
  std::ifstream f(nom, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Splits on the newline and drops it: a text that ends in a newline gives no extra empty line at
// the end, while an empty line in the middle is kept. The line counts expected of the log rest on
// this.
std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> r;
  std::istringstream s(texte);
  for (std::string l; std::getline(s, l);) r.push_back(l);
  return r;
}

// Keeps empty fields, so n tabs give n + 1 fields: "a", tab, tab, "b" gives three, and a line that
// ends in a tab has an empty last field. The last push takes what follows the final tab, or the
// whole line when there is none.
std::vector<std::string> champsTab(const std::string& ligne)
{
  std::vector<std::string> r;
  std::size_t debut = 0;
  for (std::size_t t; (t = ligne.find('\t', debut)) != std::string::npos; debut = t + 1)
    r.push_back(ligne.substr(debut, t - debut));
  r.push_back(ligne.substr(debut));
  return r;
}

// The working folder of every process for a test: the files written under
// fixed names (log-cellules.txt) land there.
struct DossierCommun {
  essai::DossierPartage dossier;
  // Read by its initialiser before the constructor body changes the folder, so it holds the folder
  // to go back to.
  std::filesystem::path precedent = std::filesystem::current_path();
  DossierCommun() { std::filesystem::current_path(dossier.chemin); }
  ~DossierCommun()
  {
    // The error code keeps a failed change of folder from throwing out of a destructor. The
    // barrier then holds each process until all have left the folder; dossier, a member, is
    // destroyed after this body and so after the barrier. The barrier is collective: every process
    // must build and destroy the same number of these objects.
    std::error_code e;
    std::filesystem::current_path(precedent, e);
    MPI_Barrier(contexteParallele->donneCommunicateur());
  }
  std::string operator/(const std::string& nom) const { return (dossier.chemin / nom).string(); }
};

// The rest of a structure's block after its name, which structure() puts in front. Every structure
// of these tests shares this growth law and differs by its name and its index alone.
const std::string champsLoi = "{ NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 4 } "
                              "{ ChampParametre= T A B W } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } "
                              "{ CoefficientPartage= 0.2 } { NbTermes= 1 } } ";

// A model over one element of this process: the unit right triangle with
// h = 0.125 (grid origin -0.125, 10 x 10 cells, cell (i, j) numbered
// i + 10 j) or the unit tetrahedron with h = 0.25 (origin -0.25, 6^3 cells,
// (i, j, k) numbered i + 6 j + 36 k). The model owns what it is given, as
// in a run: the grains through grainsConnus, the envelopes through the grid.
struct Automate {
  // The steps are powers of two, so grid origins, corners and centres are exact in binary: (2.5 x
  // 0.125) - 0.125 is 0.1875 with no rounding. The tests compare printed text and doubles for
  // equality and would need tolerances with a step such as 0.1.
  explicit Automate(int d, const std::string& chemin) : h(d == 2 ? 0.125 : 0.25)
  {
    const int rang = contexteParallele->donneRang();
    if (d == 2) {
      const std::vector<double> noeuds{0, 0, 1, 0, 0, 1};
      const int numeros[] = {1, 2, 3};
      maillage = std::make_unique<KvPartitionnement::MaillageT>(1, rang, 3, 2, 1, 3, noeuds.data(), numeros);
    } else {
      const std::vector<double> noeuds{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
      const int numeros[] = {1, 2, 3, 4};
      maillage = std::make_unique<KvPartitionnement::MaillageT>(1, rang, 4, 3, 1, 4, noeuds.data(), numeros);
    }
    m.gestionCellules = std::make_unique<GestionCellulesProfile>(true, true);
    m.gestionCellules->setMaillage(maillage.get());
    // Lower corner then upper corner, with one coordinate per dimension; the 2-D box is a separate
    // array because dropping z changes the place of the upper corner.
    const double boite[] = {0, 0, 0, 1, 1, 1};
    const double boite2[] = {0, 0, 1, 1};
    // Swallows what the grid prints while it is built. GoogleTest allows one capture of the
    // standard output at a time, so this one has to end before ecrit() or structure() starts its
    // own.
    testing::internal::CaptureStdout();
    m.gestionCellules->initialise(h, 1.3, d == 2 ? boite2 : boite);
    m.gestionCellules->ajouteElements({0});
    testing::internal::GetCapturedStdout();
    m.pasCellule = h;
    m.cheminSortie = chemin;
    // The name without its folder is kept beside the full path: the expected parallel index lists
    // its pieces by bare name, while the files themselves are opened through the path.
    m.nomSortie = ModeleCellules::nomDepuisChemin(chemin);
  }
  // The mesh belongs to this fixture and the grid has a bare pointer to it, so the grid is
  // detached before the members are destroyed. A test that gives the grid another mesh puts this
  // one back before it ends.
  ~Automate() { m.gestionCellules->setMaillage(nullptr); }

  // Turns (i, j, k) into the cell number with the grid's own steps per direction: (2, 2) is 2 + 2
  // x 10 = 22 in 2-D and (1, 1, 1) is 1 + 6 + 36 = 43 in 3-D. In 2-D k is ignored, which lets a
  // test pass the same k in both dimensions. No range is checked.
  std::uint32_t cellule(int i, int j, int k = 0) const
  {
    const std::uint32_t* s = m.gestionCellules->donneDeplacements();
    return i + j * s[1] + (m.gestionCellules->donneDimension() == 3 ? k * s[2] : 0);
  }
  // A grain is itself a cell record, so the same DCGrain pointer may be placed in several cells,
  // whereas the tests give each envelope cell an object of its own.
  void place(std::uint32_t c, DonneesCellulaire* donnees) { m.gestionCellules->placeCellule(c, {0, donnees}); }
  // Registers the grain under its number and hands it back, so that it can be created and used in
  // one expression. The number is the key: a second grain with the same number would take the
  // first one's entry, so the grains of one model need distinct numbers.
  DCGrain* grain(DCGrain* g)
  {
    m.grainsConnus[*g->donneNumeroGrain(0)] = g;
    return g;
  }
  // The position in the list is the structure's index: the first call makes structure 0, the
  // second structure 1. Grains name their structure by that index, so the order of the calls
  // matters, and a second structure also changes the names of the fraction arrays.
  void structure(const std::string& nom)
  {
    testing::internal::CaptureStdout();
    auto b = blocs.bloc("{ Nom= " + nom + " } " + champsLoi);
    m.structures.push_back(new CA::StructurePuissance(*b));
    testing::internal::GetCapturedStdout();
  }
  // Output piece: every cell of the grid (air too when asked).
  void boiteEnglobante(bool air = false)
  {
    // Each call appends a piece, and the position in the list is the piece number in the file
    // name. The second flag lets air cells in; the last argument, -1, ties the piece to no
    // structure, where PiecesParStructure passes 0 or 1.
    m.domainesSortie.push_back(std::make_unique<BoiteNew>(false, air, false, false, false, true, 0, 0, 0, 0, 0, 0,
                                                          true, -1));
  }
  // Writes through the layout of methodeSortie with the console captured.
  std::string ecrit(int n, bool complete = true)
  {
    // With complete at false the write is an intermediate one: layout 2 then gives its pieces a
    // "_buffer" suffix, while layouts 0, 1 and 3 keep their usual names. The captured console text
    // is returned because two of the layouts are checked on it.
    testing::internal::CaptureStdout();
    m.ecritCellules(n, complete);
    return testing::internal::GetCapturedStdout();
  }

  double h;
  BlocsEssai blocs;
  std::unique_ptr<KvPartitionnement::MaillageT> maillage;
  // Declared last, hence destroyed first: the model goes while the blocks and the mesh it was
  // built from still exist.
  ModeleCellules m;
};

// Four cells on one row of the 2-D grid: A an envelope of grain 7 (angle
// 12.3, fraction 1/3), B a cell of grain 8 (no orientation), C air, and D a
// record of grain 8 in the list of cells to write.
struct RangeeDeCellules : Automate {
  // The row sits at j = 2, so A, B, C and D are cells 22, 23, 24 and 25. The first three are on
  // the grid; D exists in the output list alone, and the pieces write it after the grid's cells.
  explicit RangeeDeCellules(const std::string& chemin) : Automate(2, chemin)
  {
    const float angle = 12.3f;
    DCGrain* g7 = grain(new DCGrain(7, 0, 2, &angle, false, false));
    DCGrain* g8 = grain(new DCGrain(8, 0, false, false));
    const double demi[] = {0.25, 0.25, 0.25, 0.25};
    const double centre[] = {0.1875, 0.1875};
    // The 1/3 passed here is the velocity. The envelope fraction comes to 1/3 by another way: the
    // diamond with four half-diagonals of 0.25 covers 2 x 0.25 x 0.25 = 0.125, and 0.125 / 0.375
    // is 1/3. Changing the half-diagonals or the last area therefore changes the expected fraction
    // and leaves the velocity alone.
    place(cellule(2, 2), new DCOctaedre(g7, demi, centre, 1.0 / 3.0, 0.0, 0.375));
    place(cellule(3, 2), g8);
    // Air is a shared instance, not an object made for this cell, so it is not registered with the
    // grains.
    place(cellule(4, 2), DCAir::instance());
    m.gestionCellules->listeSortie().emplace_back(g8, cellule(5, 2), 0);
    // With a single structure the fraction array is named FractionEnveloppe, with no structure
    // name behind it; the expected texts of this row depend on there being exactly one.
    structure("Alpha");
  }
};

// The expected files are put together from these fragments in file order: opening, points,
// connectivity, offsets, types, closing. They are compared byte for byte, so a blank or an indent
// changed in one fragment shows in every layout that uses it.
const std::string debutPiece = "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
                               "  <UnstructuredGrid>\n";
const std::string finPiece = "    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
const std::string debutCellules = "        </DataArray>\n      </Points>\n      <Cells>\n"
                                  "        <DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">\n";
const std::string decalages =
    "        </DataArray>\n        <DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">\n";
// The numbers that follow are VTK's cell types: 1 is a vertex, 8 a pixel and 11 a voxel. Pixels
// and voxels list their corners with x running fastest, then y, then z, which is why a cell reads
// 0 1 3 4 and does not turn around its outline as a quadrilateral would.
const std::string types = "        </DataArray>\n        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n";
const std::string finCellules = "        </DataArray>\n      </Cells>\n";

// The piece of the two first cells of the row (A and B) in the three
// layouts without cell quantities.
struct CasDisposition {
  // methode is the value given to methodeSortie and d the dimension; texte is the whole file
  // expected. PieceParDomaineSansQuantites reuses the entries of layout 1, so a change to them
  // reaches that test too.
  int methode;
  int d;
  std::string texte;
};

// Layout 0 writes one point at each cell centre, layout 1 the corners shared between neighbours,
// layout 3 the corners of each cell apart. Two neighbours thus give 2 points, then 6 or 8 in 2-D
// and 12 or 16 in 3-D. The blank in "2 ", the spaces around some equal signs and the blanks at
// line ends differ from layout to layout and belong to the expected text.
const CasDisposition dispositions[] = {
    {0, 2,
     debutPiece + "    <Piece NumberOfPoints=\"2 \" NumberOfCells=\"2\">\n      <Points>\n"
                  "        <DataArray type = \"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
                  "0.1875 0.1875 0.0 \n0.3125 0.1875 0.0 \n" +
         debutCellules + "0\n1\n" + decalages + "1\n2\n" + types + "1\n1\n" + finCellules + finPiece},
    {1, 2,
     debutPiece + "    <Piece NumberOfPoints=\"6\" NumberOfCells=\"2\">\n      <Points>\n"
                  "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
                  "0.125 0.125 0.0\n0.25 0.125 0.0\n0.375 0.125 0.0\n0.125 0.25 0.0\n0.25 0.25 0.0\n0.375 0.25 0.0\n" +
         debutCellules + "0 1 3 4 \n1 2 4 5 \n" + decalages + "4\n8\n" + types + "8\n8\n" + finCellules + finPiece},
    {3, 2,
     debutPiece + "    <Piece NumberOfPoints=\"8\" NumberOfCells=\"2\">\n      <Points>\n"
                  "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
                  "0.125 0.125 0\n0.25 0.125 0\n0.125 0.25 0\n0.25 0.25 0\n"
                  "0.25 0.125 0\n0.375 0.125 0\n0.25 0.25 0\n0.375 0.25 0\n" +
         debutCellules + "0 1 2 3 \n4 5 6 7 \n" + decalages + "4\n8\n" + types + "8\n8\n" + finCellules + finPiece},
    {0, 3,
     debutPiece + "    <Piece NumberOfPoints=\"2 \" NumberOfCells=\"2\">\n      <Points>\n"
                  "        <DataArray type = \"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
                  "0.125 0.125 0.125 \n0.375 0.125 0.125 \n" +
         debutCellules + "0\n1\n" + decalages + "1\n2\n" + types + "1\n1\n" + finCellules + finPiece},
    {1, 3,
     debutPiece + "    <Piece NumberOfPoints=\"12\" NumberOfCells=\"2\">\n      <Points>\n"
                  "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
                  "0 0 0 \n0.25 0 0 \n0.5 0 0 \n0 0.25 0 \n0.25 0.25 0 \n0.5 0.25 0 \n"
                  "0 0 0.25 \n0.25 0 0.25 \n0.5 0 0.25 \n0 0.25 0.25 \n0.25 0.25 0.25 \n0.5 0.25 0.25 \n" +
         debutCellules + "0 1 3 4 6 7 9 10 \n1 2 4 5 7 8 10 11 \n" + decalages + "8\n16\n" + types + "11\n11\n" +
         finCellules + finPiece},
    {3, 3,
     debutPiece + "    <Piece NumberOfPoints=\"16\" NumberOfCells=\"2\">\n      <Points>\n"
                  "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
                  "0 0 0\n0.25 0 0\n0 0.25 0\n0.25 0.25 0\n0 0 0.25\n0.25 0 0.25\n0 0.25 0.25\n0.25 0.25 0.25\n"
                  "0.25 0 0\n0.5 0 0\n0.25 0.25 0\n0.5 0.25 0\n0.25 0 0.25\n0.5 0 0.25\n0.25 0.25 0.25\n"
                  "0.5 0.25 0.25\n" +
         debutCellules + "0 1 2 3 4 5 6 7 \n8 9 10 11 12 13 14 15 \n" + decalages + "8\n16\n" + types + "11\n11\n" +
         finCellules + finPiece},
};

} // namespace

TEST(FichiersCellules, DispositionsSansQuantites)
{
  const int r = contexteParallele->donneRang();
  const int P = contexteParallele->donneNbProcesseurs();
  for (const CasDisposition& c : dispositions) {
    SCOPED_TRACE("layout " + std::to_string(c.methode) + ", dimension " + std::to_string(c.d));
    DossierCommun dossier;
    Automate a(c.d, dossier / "cellules");
    // An envelope cell and a grain cell; the grain cell is written by
    // layouts 1 and 3 only with EcrireTout.
    const float angles[3] = {};
    DCGrain* g = a.grain(new DCGrain(3, 0, c.d, angles, false, false));
    const std::vector<double> demi(2 * c.d, 0.1), centre(c.d, 0.2);
    // The comparison is worth 1 in 2-D and 0 in 3-D, so the pair is (2, 2) and (3, 2) in 2-D and
    // (1, 1, 1) and (2, 1, 1) in 3-D, as the expected coordinates require.
    a.place(a.cellule(1 + (c.d == 2), 1 + (c.d == 2), 1), new DCOctaedre(g, demi.data(), centre.data(), 0, 0, 1));
    a.place(a.cellule(2 + (c.d == 2), 1 + (c.d == 2), 1), g);
    a.m.methodeSortie = c.methode;
    a.m.ecrireTout = true;
    // Written as an intermediate output on purpose: the last check of the loop relies on it to
    // show that the index is still made.
    const std::string console = a.ecrit(4, false);
    // These layouts have one file per process, named base-rank_number.vtu with no piece number,
    // unlike the pieces of layout 2.
    const std::string piece = dossier / ("cellules-" + std::to_string(r) + "_4.vtu");
    EXPECT_EQ(lisFichier(piece), c.texte);
    // Layout 3 gives each of the two cells its own 2^d corners, and 2 << d is that total: 8 in
    // 2-D, 16 in 3-D.
    const int points = c.methode == 0 ? 2 : c.methode == 3 ? 2 << c.d : (c.d == 2 ? 6 : 12);
    verifieAvecVtk(piece, {"--points", std::to_string(points), "--cellules", "2"});
    // Layouts 0 and 3 say what they write, on every process.
    if (c.methode == 0) { EXPECT_EQ(console, piece + "\n"); }
    if (c.methode == 3) { EXPECT_EQ(console, "ncell = 2\n"); }
    // Without EcrireTout layouts 1 and 3 keep the envelope only.
    if (c.methode != 0) {
      // Another output number keeps the file already checked apart from this one. The count falls
      // from two cells to one because the plain grain cell is left out.
      a.m.ecrireTout = false;
      a.ecrit(5);
      EXPECT_NE(lisFichier(dossier / ("cellules-" + std::to_string(r) + "_5.vtu")).find("NumberOfCells=\"1\""),
                std::string::npos);
    }
    // An intermediate write of these layouts still has its index.
    MPI_Barrier(contexteParallele->donneCommunicateur());
    // The barrier comes first because each process looks for a file it may not have written
    // itself. The index has an underscore where the pieces have a dash before the rank, and it
    // carries a 0 as piece number even for these layouts.
    EXPECT_EQ(std::filesystem::exists(dossier / "cellules_0_4.pvtu"), P > 1);
  }
}

namespace {

// Every quantity of the row in one piece, in the ASCII form: the fraction,
// orientation and envelope values exact to their type, the velocity in the
// stream's default form.
std::string pieceRangee(int r, const GestionCellulesProfile& g)
{
  std::string ijk;
  for (int i = 2; i <= 4; ++i) {
    // The expected indices are taken relative to the grid's first stored column and to the first
    // stored row of that column, so they are asked of the grid instead of being written as 2, 3,
    // 4. Only the three cells on the grid go through here; the listed record has no such position
    // and ends the array as "0 0 0".
    const std::uint32_t colonne = i - g.donneDebutI();
    ijk += std::to_string(colonne) + " " + std::to_string(2 - g.debutColonne(colonne)) + "  0\n";
  }
  const std::string p = std::to_string(r);
  const std::string entier = "        <DataArray type = \"Int32\" Name=\"";
  const std::string fin = "        </DataArray>\n";
  // Four cells in a row share 5 x 2 = 10 corners. Air shows as state 0, type and grain -10 and
  // angle 181, while grain 8, which has no orientation, shows angle 0. The digits differ by type:
  // nine restore a float (12.3000002), seventeen a double (0.33333333333333331), and the velocity
  // keeps the stream's six. The records without an envelope get a fraction of 1 and zeros for
  // centre, half-diagonals and areas.
  return debutPiece + "    <Piece NumberOfPoints=\"10\" NumberOfCells=\"4\">\n      <Points>\n"
                      "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n"
                      "0.125 0.125 0.0\n0.25 0.125 0.0\n0.375 0.125 0.0\n0.5 0.125 0.0\n0.625 0.125 0.0\n"
                      "0.125 0.25 0.0\n0.25 0.25 0.0\n0.375 0.25 0.0\n0.5 0.25 0.0\n0.625 0.25 0.0\n" +
         debutCellules + "0 1 5 6 \n1 2 6 7 \n2 3 7 8 \n3 4 8 9 \n" + decalages + "4\n8\n12\n16\n" + types +
         "8\n8\n8\n8\n" + finCellules + "      <CellData Scalars=\"Grain\">\n" +
         entier + "Etat\" format=\"ascii\">\n1\n1\n0\n1\n" + fin +
         entier + "Typeaa\" format=\"ascii\">\n1\n2\n-10\n2\n" + fin +
         entier + "Element\" format=\"ascii\">\n0\n0\n0\n0\n" + fin +
         entier + "Numero\" format=\"ascii\">\n22\n23\n24\n25\n" + fin +
         entier + "Processeur\" format=\"ascii\">\n" + p + "\n" + p + "\n" + p + "\n" + p + "\n" + fin +
         entier + "Grain\" format=\"ascii\">\n7\n8\n-10\n8\n" + fin +
         "        <DataArray type = \"Float32\" Name=\"Vitesse\" format=\"ascii\">\n0.333333\n0\n0\n0\n" + fin +
         "        <DataArray type = \"Float32\" Name=\"Orientation\" NumberOfComponents=\"1\" format=\"ascii\">\n"
         "12.3000002 \n0 \n181 \n0 \n" + fin +
         "        <DataArray type = \"Float32\" Name=\"FractionEnveloppe\" format=\"ascii\">\n"
         "0.33333333333333331\n1\n1\n1\n" + fin +
         entier + "Structure\" format=\"ascii\">\n0\n0\n0\n0\n" + fin +
         "        <DataArray type = \"Float32\" Name=\"Centre\" NumberOfComponents=\"2\" format=\"ascii\">\n"
         "0.1875 0.1875 \n0 0 \n0 0 \n0 0 \n" + fin +
         "        <DataArray type = \"Float32\" Name=\"Rayons\" NumberOfComponents=\"4\" format=\"ascii\">\n"
         "0.25 0.25 0.25 0.25 \n0 0 0 0 \n0 0 0 0 \n0 0 0 0 \n" + fin +
         "        <DataArray type = \"Float32\" Name=\"Aires\" NumberOfComponents=\"2\" format=\"ascii\">\n"
         "0 0.375\n0 0\n0 0\n0 0\n" + fin +
         "        <DataArray type = \"Float32\" Name=\"ijk\" NumberOfComponents=\"3\" format=\"ascii\">\n" + ijk +
         "0 0 0\n" + fin + "      </CellData>\n" + finPiece;
}

// Sets one flag per QuantiteCellule value. Flags and arrays do not match one to one: Data alone
// brings the three arrays Centre, Rayons and Aires.
void toutesLesQuantites(ModeleCellules& m)
{
  m.champsAEcrire.fill(true);
}

} // namespace

TEST(FichiersCellules, PieceParDomaineEnTexte)
{
  const int r = contexteParallele->donneRang();
  const int P = contexteParallele->donneNbProcesseurs();
  DossierCommun dossier;
  RangeeDeCellules a(dossier / "cellules");
  // Air has to be asked for here, otherwise cell C would be missing and the piece would hold three
  // cells instead of four.
  a.boiteEnglobante(true);
  toutesLesQuantites(a.m);
  a.ecrit(3);
  // In layout 2 the name is base-rank_piece_number.vtu; the 0 is the piece added by
  // boiteEnglobante().
  const std::string piece = dossier / ("cellules-" + std::to_string(r) + "_0_3.vtu");
  EXPECT_EQ(lisFichier(piece), pieceRangee(r, *a.m.gestionCellules));
  verifieAvecVtk(piece, {"--points", "10", "--cellules", "4", "--donnees-cellules",
                         "Etat:1,Typeaa:1,Element:1,Numero:1,Processeur:1,Grain:1,Vitesse:1,Orientation:1,"
                         "FractionEnveloppe:1,Structure:1,Centre:2,Rayons:4,Aires:2,ijk:3"});
  // The exact reals read back as the values held.
  const std::vector<std::string> l = lignes(lisFichier(piece));
  // Shows that the array was found: without it, a renamed array would leave the loop with nothing
  // compared and the test would still pass.
  bool vu = false;
  for (std::size_t i = 0; i + 1 < l.size(); ++i)
    if (l[i].find("Name=\"FractionEnveloppe\"") != std::string::npos) {
      // The line under the heading holds the first cell's value, cell 22. Reading it back gives
      // the same double to the last bit, which six digits would not.
      EXPECT_EQ(std::stod(l[i + 1]), a.m.gestionCellules->donneDonnees(22)->donneFraction(0));
      vu = true;
    }
  EXPECT_TRUE(vu);
  MPI_Barrier(contexteParallele->donneCommunicateur());
  const std::string index = dossier / "cellules_0_3.pvtu";
  ASSERT_EQ(std::filesystem::exists(index), P > 1);
  // Placed after the barrier, which every process has to reach; the text of the index is then
  // compared on process 0 alone.
  if (P == 1 || r != 0) return;
  std::string sources;
  // One source per process, in rank order, without the folder: a reader finds the pieces beside
  // the index, so the set can be moved as a whole.
  for (int i = 0; i < P; ++i) sources += "    <Piece Source=\"cellules-" + std::to_string(i) + "_0_3.vtu\"/>\n";
  // The names and types have to match those of the pieces. In 2-D the orientation carries no
  // number of components, whereas the 3-D index gives 3, and the spaces around the equal sign of
  // the FractionEnveloppe line are part of the expected text.
  EXPECT_EQ(lisFichier(index),
            "<?xml version=\"1.0\"?>\n<VTKFile type=\"PUnstructuredGrid\" version=\"0.1\">\n"
            "  <PUnstructuredGrid GhostLevel=\"0\">\n    <PCells>\n"
            "      <PDataArray type=\"Int32\" NumberOfComponents=\"1\"/>\n    </PCells>\n    <PPoints>\n"
            "      <PDataArray type=\"Float32\" NumberOfComponents=\"3\"/>\n    </PPoints>\n"
            "    <PCellData Scalars=\"Grain\">\n"
            "      <PDataArray type=\"Int32\" Name=\"Etat\"/>\n      <PDataArray type=\"Int32\" Name=\"Typeaa\"/>\n"
            "      <PDataArray type=\"Int32\" Name=\"Element\"/>\n      <PDataArray type=\"Int32\" Name=\"Numero\"/>\n"
            "      <PDataArray type=\"Int32\" Name=\"Processeur\"/>\n"
            "      <PDataArray type=\"Int32\" Name=\"Grain\"/>\n"
            "      <PDataArray type=\"Float32\" Name=\"Vitesse\"/>\n"
            "      <PDataArray type=\"Float32\" Name=\"Orientation\"/>\n"
            "      <PDataArray type = \"Float32\" Name=\"FractionEnveloppe\"/>\n"
            "      <PDataArray type=\"Int32\" Name=\"Structure\"/>\n"
            "      <PDataArray type=\"Float32\" Name=\"Centre\" NumberOfComponents=\"2\"/>\n"
            "      <PDataArray type=\"Float32\" Name=\"Rayons\" NumberOfComponents=\"4\"/>\n"
            "      <PDataArray type=\"Float32\" Name=\"Aires\" NumberOfComponents=\"2\"/>\n"
            "      <PDataArray type=\"Float32\" Name=\"ijk\" NumberOfComponents=\"3\"/>\n"
            "    </PCellData>\n" +
                sources + "  </PUnstructuredGrid>\n</VTKFile>\n");
  // Every process writes the same four cells of its own grid, so the assembled file holds 4 x P of
  // them.
  verifieAvecVtk(index, {"--cellules", std::to_string(4 * P)});
}

namespace {

// The binary arrays of a piece in file order: the DataArray line, the
// Base64 text and the bytes it holds (count checked against the data).
struct BlocLu {
  std::string entete, texte;
  std::vector<unsigned char> octets;
  template <class T>
  std::vector<T> valeurs() const
  {
    // Whole values only: bytes left over at the end are dropped by the division. The copy through
    // memcpy asks no alignment of the byte buffer, and the test for empty avoids handing it a null
    // pointer.
    std::vector<T> v(octets.size() / sizeof(T));
    if (!v.empty()) std::memcpy(v.data(), octets.data(), v.size() * sizeof(T));
    return v;
  }
};

// An array is one line under its heading: a 4-byte count coded alone, always as 8 characters, then
// the data coded from a fresh group. The two parts are decoded separately because the padding that
// closes the first would stop a single pass. Arrays in text form are skipped, so positions in the
// result count binary arrays only.
std::vector<BlocLu> blocsBinaires(const std::string& fichier)
{
  std::vector<BlocLu> blocs;
  const std::vector<std::string> l = lignes(fichier);
  for (std::size_t i = 0; i + 1 < l.size(); ++i) {
    if (l[i].find("format=\"binary\"") == std::string::npos) continue;
    BlocLu b{l[i], l[i + 1], {}};
    EXPECT_GE(b.texte.size(), 8u) << b.entete;
    // EXPECT_GE reports and goes on, so this leaves before 8 characters are read from a shorter
    // line. The block is then absent from the result, and the callers' check of the number of
    // blocks fails in turn.
    if (b.texte.size() < 8) continue;
    // Eight characters can decode to six bytes at most; the count fills four of them, the rest
    // being padding.
    unsigned char compte[6];
    EXPECT_EQ(decodeBase64(b.texte.data(), 8, compte, 8), 4u) << b.entete;
    std::uint32_t n = 0;
    std::memcpy(&n, compte, 4);
    // Base64 writes 4 characters for every 3 bytes begun: 16 bytes take 4 x 6 = 24 characters, 4
    // bytes take 8, and none take 0.
    EXPECT_EQ(b.texte.size() - 8, 4 * ((n + 2) / 3)) << b.entete;
    // Three bytes for every four characters is the most the text can hold; the 3 more keep the
    // buffer non-empty when the array has no data. It is cut to the decoded length afterwards,
    // since valeurs() works out its count from the size.
    b.octets.resize(3 * ((b.texte.size() - 8) / 4) + 3);
    const std::size_t lus = decodeBase64(b.texte.data() + 8, b.texte.size() - 8, b.octets.data(), b.texte.size() - 8);
    EXPECT_EQ(lus, n) << b.entete;
    b.octets.resize(lus);
    blocs.push_back(b);
  }
  return blocs;
}

} // namespace

TEST(FichiersCellules, PieceParDomaineBinaire)
{
  const int r = contexteParallele->donneRang();
  const int P = contexteParallele->donneNbProcesseurs();
  DossierCommun dossier;
  RangeeDeCellules a(dossier / "cellules");
  a.boiteEnglobante(true);
  toutesLesQuantites(a.m);
  a.m.binaire = true;
  a.ecrit(6);
  const std::string piece = dossier / ("cellules-" + std::to_string(r) + "_0_6.vtu");
  const std::string texte = lisFichier(piece);
  const std::vector<BlocLu> b = blocsBinaires(texte);
  // Four arrays for the mesh (points, connectivity, offsets, types) and thirteen for the
  // quantities; ijk is the fourteenth and stays out as text. The test stops here on another count
  // because the rest reads the blocks by position.
  ASSERT_EQ(b.size(), 17u);
  EXPECT_EQ(b[0].entete, "        <DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"binary\">");
  std::vector<double> points;
  // The corners of the row, x running fastest: i from 2 to 6 gives x from 0.125 to 0.625, and the
  // two rows lie at y = 0.125 and 0.25. Binary points are 64-bit where the text form announces
  // Float32.
  for (int j = 0; j < 2; ++j)
    for (int i = 2; i <= 6; ++i) points.insert(points.end(), {i * 0.125 - 0.125, (j + 2) * 0.125 - 0.125, 0.0});
  EXPECT_EQ(b[0].valeurs<double>(), points);
  EXPECT_EQ(b[1].valeurs<std::int32_t>(), (std::vector<std::int32_t>{0, 1, 5, 6, 1, 2, 6, 7, 2, 3, 7, 8, 3, 4, 8, 9}));
  EXPECT_EQ(b[2].valeurs<std::int32_t>(), (std::vector<std::int32_t>{4, 8, 12, 16}));
  // Four bytes of value 8: the count 4, then the data on a fresh group.
  EXPECT_EQ(b[3].texte, "BAAAAA==CAgICA==");
  using E = std::vector<std::int32_t>;
  using R = std::vector<double>;
  const double tiers = 1.0 / 3.0;
  // Each entry fills one of the two lists, and an empty list of reals marks an Int32 array. The
  // angle is the float 12.3f widened to double, which is not the double 12.3. The order is that of
  // the file, since entries and blocks are matched by position.
  const struct {
    const char* nom;
    E entiers;
    R reels;
  } attendus[] = {
      {"Etat", {1, 1, 0, 1}, {}},
      {"Typeaa", {1, 2, -10, 2}, {}},
      {"Element", {0, 0, 0, 0}, {}},
      {"Numero", {22, 23, 24, 25}, {}},
      {"Processeur", {r, r, r, r}, {}},
      {"Grain", {7, 8, -10, 8}, {}},
      {"Vitesse", {}, {tiers, 0, 0, 0}},
      // In binary an air cell has no 181.
      {"Orientation", {}, {static_cast<double>(12.3f), 0, 0, 0}},
      {"FractionEnveloppe", {}, {a.m.gestionCellules->donneDonnees(22)->donneFraction(0), 1, 1, 1}},
      {"Structure", {0, 0, 0, 0}, {}},
      {"Centre", {}, {0.1875, 0.1875, 0, 0, 0, 0, 0, 0}},
      {"Rayons", {}, {0.25, 0.25, 0.25, 0.25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Aires", {}, {0, 0.375, 0, 0, 0, 0, 0, 0}},
  };
  for (std::size_t i = 0; i < std::size(attendus); ++i) {
    // Skips the four arrays of the mesh.
    const BlocLu& bloc = b[4 + i];
    SCOPED_TRACE(attendus[i].nom);
    EXPECT_NE(bloc.entete.find(std::string("Name=\"") + attendus[i].nom + "\""), std::string::npos) << bloc.entete;
    if (attendus[i].reels.empty()) {
      EXPECT_NE(bloc.entete.find("type = \"Int32\""), std::string::npos);
      EXPECT_EQ(bloc.valeurs<std::int32_t>(), attendus[i].entiers);
    } else {
      EXPECT_NE(bloc.entete.find("type = \"Float64\""), std::string::npos);
      EXPECT_EQ(bloc.valeurs<double>(), attendus[i].reels);
    }
  }
  // The 4 Int32 of an array: 16 bytes.
  EXPECT_EQ(b[4].texte.substr(0, 8), "EAAAAA==");
  // ijk stays text.
  EXPECT_NE(texte.find("<DataArray type = \"Float32\" Name=\"ijk\" NumberOfComponents=\"3\" format=\"ascii\">\n"),
            std::string::npos);
  // The last line of ijk belongs to the listed record, and this also shows that the array closes
  // the cell data.
  EXPECT_NE(texte.find("\n0 0 0\n        </DataArray>\n      </CellData>\n"), std::string::npos);
  verifieAvecVtk(piece, {"--points", "10", "--cellules", "4"});
  MPI_Barrier(contexteParallele->donneCommunicateur());
  if (P > 1 && r == 0) {
    // The index says what the binary pieces hold: 64-bit points and reals.
    const std::string index = lisFichier(dossier / "cellules_0_6.pvtu");
    EXPECT_NE(index.find("    <PPoints>\n      <PDataArray type=\"Float64\" NumberOfComponents=\"3\"/>"),
              std::string::npos);
    EXPECT_NE(index.find("<PDataArray type=\"Float64\" Name=\"Vitesse\"/>"), std::string::npos);
    EXPECT_NE(index.find("<PDataArray type = \"Float64\" Name=\"FractionEnveloppe\"/>"), std::string::npos);
    EXPECT_NE(index.find("<PDataArray type=\"Float32\" Name=\"ijk\" NumberOfComponents=\"3\"/>"), std::string::npos);
    // Guards against a type left at Float32 in the index while the pieces hold doubles, which a
    // search for the right line alone would not rule out.
    EXPECT_EQ(index.find("Float32\" Name=\"Vitesse"), std::string::npos);
    verifieAvecVtk(dossier / "cellules_0_6.pvtu", {"--cellules", std::to_string(4 * P)});
  }
}

TEST(FichiersCellules, PieceParDomaineBinaire3D)
{
  const int r = contexteParallele->donneRang();
  DossierCommun dossier;
  Automate a(3, dossier / "cellules");
  // Built with the dimension but without angles: the orientation array still has three components
  // per cell, all zero.
  DCGrain* g = a.grain(new DCGrain(3, 0, 3, false, false));
  a.place(a.cellule(1, 1, 1), g);
  a.place(a.cellule(2, 1, 1), g);
  a.structure("Alpha");
  a.structure("Beta");
  a.boiteEnglobante();
  a.m.champsAEcrire[static_cast<int>(QuantiteCellule::Orientation)] = true;
  a.m.champsAEcrire[static_cast<int>(QuantiteCellule::FractionEnveloppe)] = true;
  a.m.binaire = true;
  a.ecrit(2);
  const std::string piece = dossier / ("cellules-" + std::to_string(r) + "_0_2.vtu");
  const std::string texte = lisFichier(piece);
  const std::vector<BlocLu> b = blocsBinaires(texte);
  // Four arrays for the mesh, one for the orientation and one fraction array for each of the two
  // structures.
  ASSERT_EQ(b.size(), 7u);
  std::vector<double> points;
  // The two cells touch along x, so the corners are 3 x 2 x 2 = 12, with x fastest and z slowest;
  // the connectivity below depends on this numbering.
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) points.insert(points.end(), {i * 0.25, j * 0.25, k * 0.25});
  EXPECT_EQ(b[0].valeurs<double>(), points);
  EXPECT_EQ(b[1].valeurs<std::int32_t>(),
            (std::vector<std::int32_t>{0, 1, 3, 4, 6, 7, 9, 10, 1, 2, 4, 5, 7, 8, 10, 11}));
  EXPECT_EQ(b[3].valeurs<std::uint8_t>(), (std::vector<std::uint8_t>{11, 11}));
  EXPECT_NE(b[4].entete.find("Name=\"Orientation\" NumberOfComponents=\"3\""), std::string::npos);
  EXPECT_EQ(b[4].valeurs<double>(), std::vector<double>(6, 0.0));
  // Two structures: one fraction array per structure, named after it.
  EXPECT_NE(b[5].entete.find("Name=\"FractionEnveloppe_Alpha\""), std::string::npos);
  EXPECT_EQ(b[5].valeurs<double>(), (std::vector<double>{1, 1}));
  EXPECT_NE(b[6].entete.find("Name=\"FractionEnveloppe_Beta\""), std::string::npos);
  // The cells hold a grain of structure 0 alone, hence 1 for Alpha and 0 for Beta.
  EXPECT_EQ(b[6].valeurs<double>(), (std::vector<double>{0, 0}));
  // Without the Grain quantity the heading names no active scalar, where the pieces that write it
  // have Scalars="Grain".
  EXPECT_NE(texte.find("      <CellData>\n"), std::string::npos);
  verifieAvecVtk(piece, {"--points", "12", "--cellules", "2", "--types", "11", "--donnees-cellules",
                         "Orientation:3,FractionEnveloppe_Alpha:1,FractionEnveloppe_Beta:1"});
  MPI_Barrier(contexteParallele->donneCommunicateur());
  if (contexteParallele->donneNbProcesseurs() > 1 && r == 0) {
    const std::string index = lisFichier(dossier / "cellules_0_2.pvtu");
    EXPECT_NE(index.find("    <PCellData>\n      <PDataArray type=\"Float64\" Name=\"Orientation\" "
                         "NumberOfComponents=\"3\"/>\n"
                         "      <PDataArray type = \"Float64\" Name=\"FractionEnveloppe_Alpha\"/>\n"
                         "      <PDataArray type = \"Float64\" Name=\"FractionEnveloppe_Beta\"/>\n    </PCellData>\n"),
              std::string::npos)
        << index;
  }
}

TEST(FichiersCellules, PiecesVidesEtIntermediaires)
{
  const int r = contexteParallele->donneRang();
  const int P = contexteParallele->donneNbProcesseurs();
  const std::string R = std::to_string(r);
  for (const bool binaire : {false, true}) {
    SCOPED_TRACE(binaire ? "binary" : "ascii");
    DossierCommun dossier;
    RangeeDeCellules a(dossier / "cellules");
    // Air is left out, so piece 0 counts three cells: the envelope, the grain cell and the listed
    // record.
    a.boiteEnglobante();
    // A slice of the grid that holds no cell.
    a.m.domainesSortie.push_back(std::make_unique<TrancheX>(false, false, false, false, false, true, -1, 0.9));
    a.m.champsAEcrire[static_cast<int>(QuantiteCellule::Grain)] = true;
    a.m.champsAEcrire[static_cast<int>(QuantiteCellule::Data)] = true;
    a.m.binaire = binaire;
    a.ecrit(7);
    // The slice was added second, so it is piece 1. A piece without cells is still written, with
    // all its headings, so that each process has the file its index names.
    const std::string vide = lisFichier(dossier / ("cellules-" + R + "_1_7.vtu"));
    EXPECT_NE(vide.find("<Piece NumberOfPoints=\"0\" NumberOfCells=\"0\">"), std::string::npos);
    if (binaire) {
      const std::vector<BlocLu> b = blocsBinaires(vide);
      // Four arrays for the mesh, one for Grain and three for Data. Each is expected as
      // "AAAAAA==", a count of zero with no data behind it.
      ASSERT_EQ(b.size(), 8u);
      for (const BlocLu& bloc : b) EXPECT_EQ(bloc.texte, "AAAAAA==") << bloc.entete;
    } else {
      EXPECT_NE(vide.find("Name=\"Grain\" format=\"ascii\">\n        </DataArray>\n"), std::string::npos);
    }
    verifieAvecVtk(dossier / ("cellules-" + R + "_1_7.vtu"), {"--points", "0", "--cellules", "0"});
    EXPECT_NE(lisFichier(dossier / ("cellules-" + R + "_0_7.vtu")).find("NumberOfCells=\"3\""), std::string::npos);

    // A full list forces an intermediate write: "_buffer" pieces of the
    // listed cell only, no regular piece and no index.
    a.ecrit(8, false);
    const std::string tampon = lisFichier(dossier / ("cellules-" + R + "_0_8_buffer.vtu"));
    EXPECT_NE(tampon.find("<Piece NumberOfPoints=\"4\" NumberOfCells=\"1\">"), std::string::npos);
    if (!binaire) { EXPECT_NE(tampon.find("Name=\"Grain\" format=\"ascii\">\n8\n"), std::string::npos); }
    verifieAvecVtk(dossier / ("cellules-" + R + "_0_8_buffer.vtu"), {"--cellules", "1"});
    EXPECT_FALSE(std::filesystem::exists(dossier / ("cellules-" + R + "_0_8.vtu")));
    MPI_Barrier(contexteParallele->donneCommunicateur());
    EXPECT_FALSE(std::filesystem::exists(dossier / "cellules_0_8.pvtu"));
    // The empty piece of the complete write has its index like any other.
    EXPECT_EQ(std::filesystem::exists(dossier / "cellules_1_7.pvtu"), P > 1);
  }
}

TEST(FichiersCellules, DispositionInconnue)
{
  // (A piece that cannot be written stops the run: the end-to-end case
  // saisie_automate_piece_impossible shows it.)
  DossierCommun dossier;
  RangeeDeCellules b(dossier / "cellules");
  b.boiteEnglobante();
  // The tests use layouts 0 to 3; with 4 nothing is printed and no file appears.
  b.m.methodeSortie = 4;
  EXPECT_EQ(b.ecrit(1), "");
  // All processes have to be done writing before the folder they share is looked at.
  MPI_Barrier(contexteParallele->donneCommunicateur());
  EXPECT_TRUE(std::filesystem::is_empty(dossier.dossier.chemin));
}

namespace {

// A partitioning of this process's unit triangle, for the fields that the
// files read (time, nodal fractions).
struct ChampsTriangle {
  ChampsTriangle()
  {
    // A static local runs the registration once per process, however many of these objects the
    // tests create, and the comma gives the flag a value. It comes first because champ() asks for
    // fields by the name of their type.
    static const bool enregistre = (enregistreExemplaires(), true);
    (void)enregistre;
    const std::vector<double> noeuds{0, 0, 1, 0, 0, 1};
    const int numeros[] = {1, 2, 3};
    auto* m = new KvPartitionnement::MaillageT(1, contexteParallele->donneRang(), 3, 2, 1, 3, noeuds.data(), numeros);
    // The node topology and the external coordinates are set up on the mesh before it is copied,
    // so the copy given to the partitioning starts from the completed mesh.
    essai::construitTopologieNoeuds(*m);
    m->echangeCoordonneesExternes();
    partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
    partitionnement->setNumerotationConcatenee(1);
    EXPECT_EQ(partitionnement->metAJourTables(), 0);
  }
  // Makes an empty field on this partitioning and gives it to the caller. The field refers to the
  // partitioning through a bare pointer, so it has to be destroyed before this object: declare the
  // fields after it.
  std::unique_ptr<Champ_Par> champ(const char* type, const char* nom)
  {
    return std::unique_ptr<Champ_Par>(creeChamp_ParVide(partitionnement.get(), type, nom, 1, 0));
  }
  std::unique_ptr<Partitionnement> partitionnement;
};

} // namespace

TEST(FichiersCellules, FractionsInterpoleesAuxCellulesVivantes)
{
  const int r = contexteParallele->donneRang();
  DossierCommun dossier;
  ChampsTriangle champs;
  Automate a(2, dossier / "cellules");
  // The interpolation needs the mesh on which the fields are defined. It is the same unit triangle
  // as the fixture's, so the cell positions do not change.
  a.m.gestionCellules->setMaillage(champs.partitionnement->donneMaillage());
  // The structure's nodal fraction x + 2 y; the second solution field gives
  // the kind of element values.
  std::unique_ptr<Champ_Par> fs = champs.champ("P1_Scalaire_Par", "Fs");
  std::unique_ptr<Champ_Par> s1 = champs.champ("P1_Scalaire_Par", "S1");
  const double valeurs[] = {0, 1, 2};
  // Nodes are numbered from 1: the values 0, 1 and 2 are x + 2 y at (0, 0), (1, 0) and (0, 1). The
  // function is linear, so interpolation inside the triangle gives it back exactly.
  for (int k = 1; k <= 3; ++k) *fs->getAdresseValeur(k, 0) = valeurs[k - 1];
  a.structure("Alpha");
  a.m.structures[0]->setChampSolution(0, fs.get());
  a.m.champsSolutions = {nullptr, s1.get()};
  // One liquid cell on the grid and one in the output list: the same kind of record, told apart by
  // where it is held.
  a.place(a.cellule(2, 2), DCLiquide::instance());
  a.m.gestionCellules->listeSortie().emplace_back(DCLiquide::instance(), a.cellule(3, 2), 0);
  // The first flag is true here, unlike in boiteEnglobante(), so that the liquid cells enter the
  // piece.
  a.m.domainesSortie.push_back(
      std::make_unique<BoiteNew>(true, false, false, false, false, true, 0, 0, 0, 0, 0, 0, true, -1));
  a.m.champsAEcrire[static_cast<int>(QuantiteCellule::FractionEnveloppe)] = true;
  const std::string piece = dossier / ("cellules-" + std::to_string(r) + "_0_1.vtu");
  const std::string tableau = "Name=\"FractionEnveloppe\" format=\"ascii\">\n";
  // Without the key a cell without data of the structure writes 0; with it
  // the live cell (centre (0.1875, 0.1875)) reads the field, the listed
  // record keeps 0.
  for (const bool completes : {false, true}) {
    a.m.fractionsEnveloppesCompletes = completes;
    a.ecrit(1);
    // At the centre of cell (2, 2) the field is 0.1875 + 2 x 0.1875 = 0.5625. Both passes write
    // the same file name, so the text is read again after each write.
    EXPECT_NE(lisFichier(piece).find(tableau + (completes ? "0.5625\n0\n" : "0\n0\n")), std::string::npos)
        << lisFichier(piece);
  }
  // fs and s1 were declared after the model and are destroyed before it, so the model lets go of
  // them here; the grid goes back to the fixture's own mesh.
  a.m.gestionCellules->setMaillage(a.maillage.get());
  a.m.structures[0]->setChampSolution(0, nullptr);
  a.m.champsSolutions.clear();
}

TEST(JournauxCellules, JournalDuCalculEtStatistiques)
{
  const int r = contexteParallele->donneRang();
  const int P = contexteParallele->donneNbProcesseurs();
  DossierCommun dossier;
  Automate a(2, dossier / "cellules");
  ModeleCellules& m = a.m;
  m.cheminGermination = dossier / "grains";
  m.precisionCoins = 2;
  m.alpha = 0.5;
  m.statique = true;
  ModeleCellules::StatistiquesPas s;
  s.dt = 0.01;
  s.nbMicroPas = 3;
  // Values that depend on the rank tell the minimum, the mean and the maximum apart: over P
  // processes 1 + r gives 1, (P + 1) / 2 and P.
  s.tempsTravail = 1.0 + r;
  s.tempsTotal = 2.5;
  s.nbCellules = r + 1;
  // A static counter shared by all envelopes: it is put back to zero after the loop so that the
  // tests that follow do not start from it.
  DCOctaedre::compteurCaptures = 2 * r;
  // The load weight of the process: its element's weight (1 + rank) and its
  // three nodes' (1 each).
  ASSERT_NE(a.maillage->donnePoidE(), nullptr);
  a.maillage->donnePoidE()[0] = 1 + r;
  // Two steps, then one of the iterative coupling, which writes no line.
  for (int pas = 0; pas < 3; ++pas) {
    m.nbResolutions = pas;
    // The logs are opened and closed at every step, so the exact contents checked below also show
    // that their headers are not repeated. The site line and the column titles are written at the
    // first step alone.
    m.ouvreJournaux(pas == 2);
    if (pas == 0) {
      m.journalCellules() << "Sites de germination :\n";
      m.ecritEnteteStatistiques();
    }
    m.ecritStatistiques(s, pas == 2);
    m.fermeJournalGermination();
    m.fermeJournalCellules();
  }
  DCOctaedre::compteurCaptures = 0;
  MPI_Barrier(contexteParallele->donneCommunicateur());

  // Each process has its germination log, its header written once.
  const std::string germination = lisFichier(dossier / ("grains-" + std::to_string(r) + ".txt"));
  EXPECT_EQ(germination, "Grain\tStructure\tPosition (x)\tPosition (y)\tSurfusion\tPas n\xB0\tTemps\t"
                         "Euler (eventuellement)\n");
  // The run log is read on process 0 alone, after the barrier; each process has already checked
  // its own germination log.
  if (r != 0) return;
  const std::vector<std::string> l = lignes(lisFichier("log-cellules.txt"));
  // Twenty lines of header, the line of the sites, the stars, the column titles and one line for
  // each of the two steps that are recorded.
  ASSERT_EQ(l.size(), 25u);
  const std::vector<std::string> entete = {"CAFE 0.1 @ NuvLib",
                                           "",
                                           "********",
                                           "Resolution :",
                                           "\tPasCellule = 0.125",
                                           "\tPrecisionCoins = 2",
                                           "\tAlpha = 0.5",
                                           "\tUseMap = 0",
                                           "\tCoeffTailleVecteur = 1.3",
                                           "\tStatique = 1",
                                           "\tNb proc = " + std::to_string(P),
                                           "\tPoids des cellules = 10",
                                           "\tPoids de Capture() = 0",
                                           "\tPoids des sites = 0",
                                           " Timers = 1",
                                           "",
                                           "Couplage :",
                                           "\tConversion H->T aux cellules = 0",
                                           "\tConversion a chaque micro-pas = 0",
                                           "\tCouplage iteratif = 0"};
  // The second line holds the date, which changes from run to run, and is checked by its shape
  // instead.
  for (std::size_t i = 0; i < entete.size(); ++i)
    if (i != 1) { EXPECT_EQ(l[i], entete[i]) << "line " << i + 1; }
  // The date in the fixed 24-character layout.
  EXPECT_TRUE(std::regex_match(l[1], std::regex("started on [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
                                                "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
      << l[1];
  EXPECT_EQ(l[20], "Sites de germination :");
  EXPECT_EQ(l[21], "********");
  EXPECT_EQ(champsTab(l[22]).size(), 26u);
  EXPECT_EQ(champsTab(l[22])[0], "No Macro-pas");
  EXPECT_EQ(champsTab(l[22])[25], "Captmax");
  // Reduced over the processes: minimum, mean (integer for counts) and
  // maximum; the allocated records are the same on every process.
  const double alloues = static_cast<double>(m.gestionCellules->nbCellulesStockees());
  // Formats with the stream's default six digits, as the log does; std::to_string would write six
  // decimals and not compare equal.
  auto texte = [](double v) {
    std::ostringstream o;
    o << v;
    return o.str();
  };
  for (int pas = 0; pas < 2; ++pas) {
    SCOPED_TRACE(pas);
    const std::vector<std::string> c = champsTab(l[23 + pas]);
    // With two processes the working time reads 1, 1.5, 2, but the number of cells 1, 1, 2,
    // because means of counts are cut to integers. The load is 3 + 1 + r, so 4, (6 + 3) / 2 = 4
    // and 5; the captures, 2 r, give 0, 1 and 2. The ratios divide the number of cells by the
    // allocated records, whose last column is their sum over the processes.
    const std::vector<std::string> attendu = {std::to_string(pas),
                                              "0.01",
                                              "3",
                                              "1",
                                              texte((P + 1) / 2.0),
                                              texte(P),
                                              "0",
                                              "2.5",
                                              "1",
                                              std::to_string((P + 1) / 2),
                                              std::to_string(P),
                                              texte(1 / alloues),
                                              texte((P + 1) / 2.0 / alloues),
                                              texte(P / alloues),
                                              texte(alloues),
                                              texte(alloues),
                                              texte(P * alloues),
                                              "1",
                                              "1",
                                              "1",
                                              "4",
                                              std::to_string((3 * P + P * (P + 1) / 2) / P),
                                              std::to_string(3 + P),
                                              "0",
                                              std::to_string(P - 1),
                                              std::to_string(2 * (P - 1))};
    EXPECT_EQ(c, attendu);
  }
}

TEST(JournauxCellules, LignesDeGermination)
{
  const int r = contexteParallele->donneRang();
  for (const int d : {2, 3}) {
    SCOPED_TRACE(d);
    DossierCommun dossier;
    Automate a(d, dossier / "cellules");
    a.m.cheminGermination = dossier / "grains";
    // Comes back in the step column of both lines; it is taken from the model and not passed with
    // the germ.
    a.m.numeroIncrement = 4;
    a.m.ouvreJournaux(false);
    const float angles[] = {30.0f, 45.5f, 60.0f};
    DCGrain* oriente = a.grain(new DCGrain(5 + r, 0, d, angles, false, false));
    const std::vector<double> demi(2 * d, 0.1);
    const double centre[] = {0.1875, 0.3125, 0.4375};
    // The germs are local objects that are neither placed on the grid nor registered, so the model
    // does not take them over; their logging needs nothing more than the open file.
    DCOctaedre germe(oriente, demi.data(), centre, 0.0, 0.0, 1.0);
    // A spherulite carries no orientation.
    DCSpherolite germeSansAngle(6, 0.0, d, centre, 0.0, false, false);
    a.m.ecritLigneGermination(germe, 2.5, 0.75);
    a.m.ecritLigneGermination(germeSansAngle, 3, 1e-7);
    a.m.fermeJournalGermination();
    a.m.fermeJournalCellules();
    const std::string texte = lisFichier(dossier / ("grains-" + std::to_string(r) + ".txt"));
    const std::string z = d == 3 ? "Position (z)\t" : "";
    const std::string x = d == 3 ? "0.1875\t0.3125\t0.4375\t" : "0.1875\t0.3125\t";
    // The orientation writes one angle in 2-D and three in 3-D, each followed by a tab. The
    // spherulite has none, and its line ends on the tab that follows the time. The grain number 5
    // + r shows that each process logs its own germs.
    EXPECT_EQ(texte, "Grain\tStructure\tPosition (x)\tPosition (y)\t" + z +
                         "Surfusion\tPas n\xB0\tTemps\tEuler (eventuellement)\n" + std::to_string(5 + r) + "\t0\t" + x +
                         "2.5\t4\t0.75\t" + (d == 3 ? "30\t45.5\t60\t" : "30\t") + "\n6\t0\t" + x +
                         "3\t4\t1e-07\t\n");
    // The degree sign is one Latin-1 byte.
    EXPECT_EQ(texte.find("\xC2"), std::string::npos);
  }
}

TEST(JournauxCellules, FichiersDeVolume)
{
  const int r = contexteParallele->donneRang();
  const std::string R = std::to_string(r);
  DossierCommun dossier;
  ChampsTriangle champs;
  // The model reads the time of the header from this field, not from an argument: 2.5 here gives
  // "Temps= 2.5".
  std::unique_ptr<Champ_Par> temps = champs.champ("P0C_Scalaire_Par", "t");
  *temps->getAdresseValeur(0, 0) = 2.5;
  struct Cas {
    bool etendue;
    std::string grains;
  };
  const Cas table[] = {
      // Four blanks between the first values, no tab without extents.
      {false, "4    3    0.75\n"},
      {true, "4    3    0.75\t-0.5\t1\t0\t2\n"},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(c.etendue);
    Automate a(2, dossier / "cellules");
    ModeleCellules& m = a.m;
    m.cheminGermination = dossier / "grains";
    // Changed after the grid was built, to show that the volume follows this value: 3 cells x 0.5
    // x 0.5 = 0.75.
    m.pasCellule = 0.5;
    m.facteurElongation = c.etendue;
    m.champsParametres = {nullptr, temps.get()};
    // The last flag gives the grain its extents, so they are filled in below only when it is set.
    // They hold a minimum and a maximum per axis, in the order of the columns.
    DCGrain* g = a.grain(new DCGrain(4, 0, 2, false, c.etendue));
    *g->nombreCellules(0) = 3;
    if (c.etendue) {
      const double boite[] = {-0.5, 1, 0, 2};
      std::copy(boite, boite + 4, g->etendue(0));
    }
    // A grain that holds no cell: it must be absent from the file of a step and present in the
    // file written at the end of an incrementation.
    DCGrain* sansCellule = a.grain(new DCGrain(9, 0, 2, false, c.etendue));
    if (c.etendue) std::fill(sansCellule->etendue(0), sansCellule->etendue(0) + 4, 0.0);
    const std::string entete =
        std::string("Temps= 2.5\nGrain\tNombre\tVolume") + (c.etendue ? "\tx_min\tx_max\ty_min\ty_max" : "") + "\n";

    // The file of a step: opened at its start, the grains holding cells
    // added at its end; nothing for an iterative-coupling step or an
    // output number off the period.
    m.frequenceSortie = 2;
    // With a period of 2, number 3 is off it and number 4 on it. The coupling step goes first, and
    // the exact text compared for number 4 shows that it adds nothing.
    for (const int n : {3, 4}) {
      m.numeroSortie = n;
      for (const bool couplage : {true, false}) {
        m.ouvreFichierVolume(couplage);
        m.fermeFichierVolume();
      }
    }
    EXPECT_FALSE(std::filesystem::exists(dossier / ("grains-volume-" + R + "-3.txt")));
    EXPECT_EQ(lisFichier(dossier / ("grains-volume-" + R + "-4.txt")), entete + c.grains);
    // A period of zero turns the step files off, even for number 0; it must not be used as a
    // divisor.
    m.frequenceSortie = 0;
    m.numeroSortie = 0;
    m.ouvreFichierVolume(false);
    m.fermeFichierVolume();
    EXPECT_FALSE(std::filesystem::exists(dossier / ("grains-volume-" + R + "-0.txt")));
    // The end of an incrementation lists every grain.
    m.ecritFichierVolume(5);
    const std::string vide = c.etendue ? "9    0    0\t0\t0\t0\t0\n" : "9    0    0\n";
    EXPECT_EQ(lisFichier(dossier / ("grains-volume-" + R + "-5.txt")), entete + c.grains + vide);
    m.champsParametres.clear();
  }
}

TEST(JournauxCellules, FinIncrementation)
{
  const int r = contexteParallele->donneRang();
  DossierCommun dossier;
  Automate a(2, dossier / "cellules");
  ModeleCellules& m = a.m;
  m.frequenceSortie = 2;
  m.nbIterationsCouplage = 3;
  // The expected lines fit a step counted as n - 1: 3 and 5 give steps 2 and 4, which the period 2
  // divides, while 2 gives step 1 and no line. The second column is the number of coupling
  // iterations.
  for (const int n : {2, 3, 5}) m.ecritFinIncrementation(n);
  m.frequenceSortie = 0;
  // A zero period writes nothing, and this call is there to show that it is not divided by.
  m.ecritFinIncrementation(1);
  MPI_Barrier(contexteParallele->donneCommunicateur());
  if (r == 0) { EXPECT_EQ(lisFichier("log-cellules.txt"), "2\t3\n4\t3\n"); }
  MPI_Barrier(contexteParallele->donneCommunicateur());

  // (A log that cannot be written stops the run: the end-to-end cases
  // saisie_automate_journal_impossible and saisie_automate_log_impossible
  // show it.)
}

TEST(FichiersCellules, SpheroliteEnTexte3D)
{
  const int r = contexteParallele->donneRang();
  DossierCommun dossier;
  Automate a(3, dossier / "cellules");
  // A spherulite holds a radius, its centre and its velocity: its radius
  // stands for each of the six half-diagonals.
  const double centre[] = {0.125, 0.125, 0.375};
  // The centre given is that of the cell itself, 2.5 x 0.25 - 0.25 = 0.375 along z. The radius has
  // the same value, but the two are told apart by the x and y of the centre.
  a.place(a.cellule(1, 1, 2), new DCSpherolite(2, 0.375, 3, centre, 0.5, false, false));
  a.boiteEnglobante();
  a.m.champsAEcrire[static_cast<int>(QuantiteCellule::Vitesse)] = true;
  a.m.champsAEcrire[static_cast<int>(QuantiteCellule::Data)] = true;
  a.ecrit(1);
  const std::string piece = lisFichier(dossier / ("cellules-" + std::to_string(r) + "_0_1.vtu"));
  // One search over the whole stretch checks the order of the four arrays as well as their values.
  // The two areas are zero, since a spherulite holds none.
  EXPECT_NE(piece.find("\"Vitesse\" format=\"ascii\">\n0.5\n        </DataArray>\n"
                       "        <DataArray type = \"Float32\" Name=\"Centre\" NumberOfComponents=\"3\" "
                       "format=\"ascii\">\n0.125 0.125 0.375 \n        </DataArray>\n"
                       "        <DataArray type = \"Float32\" Name=\"Rayons\" NumberOfComponents=\"6\" "
                       "format=\"ascii\">\n0.375 0.375 0.375 0.375 0.375 0.375 \n        </DataArray>\n"
                       "        <DataArray type = \"Float32\" Name=\"Aires\" NumberOfComponents=\"2\" "
                       "format=\"ascii\">\n0 0\n"),
            std::string::npos)
      << piece;
}

TEST(FichiersCellules, CoinsDeCellulesEloignees)
{
  // Cells far apart number their corners by sorting their keys, compact
  // ones over their box (the box of (1, 1) to (8, 8) holds 81 corners, more
  // than 8 per corner of two cells, fewer than of three): both give the
  // points in key order. The walk goes column by column.
  const int r = contexteParallele->donneRang();
  // The four corners of cell (8, 8), which touch neither of the other cells and so come last in
  // both cases.
  const std::string haut = "0.875 0.875 0.0\n1 0.875 0.0\n0.875 1 0.0\n1 1 0.0\n";
  const struct {
    std::vector<std::pair<int, int>> cellules;
    std::string points, connectivite;
  } table[] = {
      {{{8, 8}, {1, 1}}, "0 0 0.0\n0.125 0 0.0\n0 0.125 0.0\n0.125 0.125 0.0\n" + haut, "0 1 2 3 \n4 5 6 7 \n"},
      {{{8, 8}, {1, 1}, {2, 1}},
       "0 0 0.0\n0.125 0 0.0\n0.25 0 0.0\n0 0.125 0.0\n0.125 0.125 0.0\n0.25 0.125 0.0\n" + haut,
       "0 1 3 4 \n1 2 4 5 \n6 7 8 9 \n"},
  };
  for (const auto& c : table) {
    const std::size_t n = c.cellules.size();
    SCOPED_TRACE(n);
    DossierCommun dossier;
    Automate a(2, dossier / "cellules");
    DCGrain* g = a.grain(new DCGrain(3, 0, 2, false, false));
    for (const auto& [i, j] : c.cellules) a.place(a.cellule(i, j), g);
    a.m.methodeSortie = 1;
    a.m.ecrireTout = true;
    a.ecrit(1);
    std::string decalage, type;
    for (std::size_t k = 1; k <= n; ++k) decalage += std::to_string(4 * k) + "\n", type += "8\n";
    // The points number 2 n + 4: 8 for two cells apart, and 10 for three cells of which two share
    // an edge.
    EXPECT_EQ(lisFichier(dossier / ("cellules-" + std::to_string(r) + "_1.vtu")),
              debutPiece + "    <Piece NumberOfPoints=\"" + std::to_string(2 * n + 4) + "\" NumberOfCells=\"" +
                  std::to_string(n) + "\">\n      <Points>\n"
                  "        <DataArray type=\"Float32\" NumberOfComponents=\"3\" format=\"ascii\">\n" +
                  c.points + debutCellules + c.connectivite + decalages + decalage + types + type + finCellules +
                  finPiece);
  }
}

TEST(FichiersCellules, PieceParDomaineSansQuantites)
{
  // Layout 2 shares the corners as layout 1 does, and adds its (here empty)
  // cell quantities.
  const int r = contexteParallele->donneRang();
  for (const CasDisposition& c : dispositions) {
    if (c.methode != 1) continue;
    SCOPED_TRACE(c.d);
    DossierCommun dossier;
    Automate a(c.d, dossier / "cellules");
    DCGrain* g = a.grain(new DCGrain(3, 0, false, false));
    a.place(a.cellule(1 + (c.d == 2), 1 + (c.d == 2), 1), g);
    a.place(a.cellule(2 + (c.d == 2), 1 + (c.d == 2), 1), g);
    a.boiteEnglobante();
    // methodeSortie is left at the model's initial value, which is layout 2, as in the other tests
    // of pieces per domain.
    a.ecrit(4);
    std::string attendu = c.texte;
    // Everything up to the end of the piece is the text of layout 1; the cell data go just before
    // the closing tags, and the section is written even when no quantity is chosen.
    attendu.insert(attendu.find(finPiece), "      <CellData>\n      </CellData>\n");
    EXPECT_EQ(lisFichier(dossier / ("cellules-" + std::to_string(r) + "_0_4.vtu")), attendu);
  }
}

TEST(FichiersCellules, PiecesParStructure)
{
  // A cell reached by two structures: a piece of structure s reads every
  // quantity at the cell's slot for s, and leaves out the cells without s;
  // the fractions are per structure whatever the piece.
  const int r = contexteParallele->donneRang();
  DossierCommun dossier;
  Automate a(2, dossier / "cellules");
  a.structure("A");
  a.structure("B");
  const float angle = 0.0f;
  // The second argument is the structure, 0 for grain 7 and 1 for grain 8, in the order of the two
  // calls to structure().
  DCGrain* g7 = a.grain(new DCGrain(7, 0, 2, &angle, false, false));
  DCGrain* g8 = a.grain(new DCGrain(8, 1, 2, &angle, false, false));
  const double demi[] = {0.25, 0.25, 0.25, 0.25};
  // c2 is not the centre of the cell, so that the centre written tells which of the two envelopes
  // of the shared cell was read.
  const double c1[] = {0.1875, 0.1875}, c2[] = {0.25, 0.125}, c3[] = {0.3125, 0.1875};
  a.place(a.cellule(2, 2),
          new DCMultiple(new DCOctaedre(g7, demi, c1, 0, 0, 0.25), new DCOctaedre(g8, demi, c2, 0, 0, 0.5)));
  a.place(a.cellule(3, 2), new DCOctaedre(g7, demi, c3, 0, 0, 0.25));
  for (const int s : {0, 1})
    a.m.domainesSortie.push_back(
        std::make_unique<BoiteNew>(false, false, false, false, false, true, 0, 0, 0, 0, 0, 0, true, s));
  for (const QuantiteCellule q :
       {QuantiteCellule::Grain, QuantiteCellule::FractionEnveloppe, QuantiteCellule::Structure, QuantiteCellule::Data})
    a.m.champsAEcrire[static_cast<int>(q)] = true;
  a.ecrit(1);
  // Piece 0 holds both cells, and its fraction of B is 0 in the second, which B has not reached.
  // Piece 1 keeps the shared cell alone and reads grain 8 there, yet its fraction of A is still
  // 0.5: the piece's structure does not filter the fractions.
  const struct {
    int piece;
    std::vector<std::string> tableaux;
  } attendus[] = {
      {0,
       {"Name=\"Grain\" format=\"ascii\">\n7\n7\n", "Name=\"FractionEnveloppe_A\" format=\"ascii\">\n0.5\n0.5\n",
        "Name=\"FractionEnveloppe_B\" format=\"ascii\">\n0.25\n0\n", "Name=\"Structure\" format=\"ascii\">\n0\n0\n",
        "NumberOfComponents=\"2\" format=\"ascii\">\n0.1875 0.1875 \n0.3125 0.1875 \n"}},
      {1,
       {"NumberOfCells=\"1\"", "Name=\"Grain\" format=\"ascii\">\n8\n",
        "Name=\"FractionEnveloppe_A\" format=\"ascii\">\n0.5\n",
        "Name=\"FractionEnveloppe_B\" format=\"ascii\">\n0.25\n",
        "Name=\"Structure\" format=\"ascii\">\n1\n", "NumberOfComponents=\"2\" format=\"ascii\">\n0.25 0.125 \n"}},
  };
  for (const auto& c : attendus) {
    const std::string texte =
        lisFichier(dossier / ("cellules-" + std::to_string(r) + "_" + std::to_string(c.piece) + "_1.vtu"));
    for (const std::string& t : c.tableaux) EXPECT_NE(texte.find(t), std::string::npos) << t << "\n" << texte;
  }
}
