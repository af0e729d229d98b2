// The ".in3" pair at every process count: a tetrahedral mesh with its
// boundary faces, nodal and element fields (vectors, symmetric tensors, a
// name with "@" units) and restart values are written by SortieIn3 and read
// back by EntreeIn3 through the reader base, every value exact; and, on the
// master, the blocks of small meshes and fields checked against the format.
#include <petscsys.h>

#include "FormeEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "entreesortie/Entree.h"
#include "entreesortie/Sortie.h"
#include "entreesortie/in3/NuvFichierIn3.h"
#include "geometrie/GeometreAnalytique.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Processus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

// One nodal or element field of the round trip. The same row creates the field that is written and
// the fresh one that is read back, so both sides agree on type, name and component count.
struct ChampEssai {
  const char* type;
  const char* nom;
  int composantes;
};

// The unit cubes of a box, six tetrahedra each, with their boundary faces,
// read by the master from a text mesh file and dealt over the processes.
std::unique_ptr<Partitionnement> boiteDistribuee(const DossierTemporaire& dossier)
{
  // 3 x 2 x 2 gives 12 cubes and 72 tetrahedra. The surface has 2 * (6 + 6 + 4) = 32 unit squares
  // of two triangles each, which is the NBFAC=64 expected in the header further down.
  const MaillageGenere g = generateur::boiteTetraedres(3, 2, 2, true);
  EXPECT_TRUE(generateur::ecrisMaillageTexte(g, dossier / "boite.t"));
  // Linked names are taken from the folder of the run.
  EXPECT_TRUE(ecritFichierAtomique(dossier / "maillage.kwd", "{ M: " + (dossier / "boite.t") + " }\n"));
  ManagerDeFichier donnees(dossier / "maillage.kwd");
  auto p = std::make_unique<Partitionnement>(donnees);
  EXPECT_EQ(p->effectue(), 0);
  return p;
}

// The own entities a file holds: own nodes, true elements (not the rows of
// the boundary faces), the single block of a constant.
int nbPropres(const Champ_Par& champ)
{
  // Tested first, because a constant has one value block whatever the number of nodes or elements.
  if (champ.estConstant()) return 1;
  if (champ.getEntite() == 1) return champ.getPartitionnement()->donneMaillage()->nbElementsLocaux();
  // getIndiceFin() is one past the last own index, so the difference is the count.
  return champ.getIndiceFin() - champ.getIndiceDebut();
}

// Values no 15-digit decimal holds exactly, distinct per process, entity
// and component.
double valeur(int i, int j) { return 1000.0 * rangEssai() + i + (j + 1) / 7.0 + 1.0 / 3.0; }

// Fills only the own entries, by the same index range that the reading side checks. With at most
// six components (j + 1) / 7 stays below 1, so no component runs into the next entity: i = 5, j =
// 5 gives 5 + 6/7 + 1/3, still less than the 6 + 1/7 + 1/3 of i = 6, j = 0. A seventh component
// would collide.
void remplit(Champ_Par& champ)
{
  const int debut = champ.getIndiceDebut();
  for (int i = debut; i < debut + nbPropres(champ); ++i)
    for (int j = 0; j < champ.getNbComposantes(); ++j) *champ.getAdresseValeur(i, j) = valeur(i, j);
}

TEST(SortieIn3, AllerRetourDuMaillageDesChampsEtDeLaReprise)
{
  // Declared first, so it is destroyed last, after the partitioning and the readers and writers
  // that use paths inside it.
  DossierTemporaire dossier;
  std::unique_ptr<Partitionnement> p = boiteDistribuee(dossier);
  // Nodal (P1) and element (P0) types are mixed, with 1, 3 and 6 components. The "@" in a name
  // splits off the units, and the "Hidden_" prefix ends up as a CACHE item in the block header.
  const std::vector<ChampEssai> champsEssai = {
      {"P1_Scalaire_Par", "Temperature", 1},      {"P0_Vecteur_Par", "Vitesse@m/s", 3},
      {"P0_Tenseur_Sym_Par", "Sigma", 6},        {"P1_Tenseur_Sym_Par", "Epsilon", 6},
      {"P1_Vecteur_Par", "Deplacement", 3},      {"P0_Scalaire_Par", "Hidden_Pression", 1},
  };
  std::vector<std::unique_ptr<Champ_Par>> champs;
  for (const ChampEssai& c : champsEssai) {
    champs.emplace_back(creeChamp_ParVide(p.get(), c.type, c.nom, c.composantes, 0));
    remplit(*champs.back());
  }
  // The restart values, and a one-value field of another name.
  const struct {
    // The first four names each become a .RESTART block. "Autre" gets no block at all, so its
    // reading leaves the -4.0 the field was initialised with, hence the differing relue.
    const char* nom;
    double ecrite;
    double relue;  // what the reader gives back
  } uns[] = {{"Temps", 0.1, 0.1}, {"PasDeTemps", 1.0 / 3.0, 1.0 / 3.0}, {"Compteur", 12.0, 12.0},
             {"TauxRemplissage", 0.75, 0.75}, {"Autre", 5.0, -4.0}};
  std::vector<std::unique_ptr<Champ_Par>> constants;
  for (const auto& u : uns) {
    constants.emplace_back(creeChamp_ParVide(p.get(), "P0C_Scalaire_Par", u.nom, 1, 0));
    constants.back()->initialise(u.ecrite);
  }

  const std::string base = dossier / "res_00012";
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieIn3"));
  ASSERT_NE(sortie, nullptr);
  EXPECT_EQ(sortie->donneExtension(), ".in3");
  // Every process makes these calls in the same order, and that order is what the list of blocks
  // checked below reproduces. Moving a call moves the fixed indices blocs[10] to blocs[19] with
  // it.
  sortie->ouvrir(base);
  sortie->ecrireEntete();
  sortie->ecrirePartition(p.get(), 1, 0);
  for (auto& champ : champs) sortie->ecrireChampPar(champ.get());
  for (auto& champ : constants) sortie->ecrireChampPar(champ.get());
  // An empty list of geometres adds no block: the expected list goes from the restart values
  // straight to .COMMENT.
  sortie->ecrireGeometres({});
  sortie->ecrireDonnees();
  sortie->fermer();
  // The writer is gone before the file is opened for reading, so what is checked is the finished
  // file.
  sortie.reset();

  // Called outside the master branch because gathering a mesh needs the share of every process;
  // the result is then used by the master alone.
  std::unique_ptr<Maillage> ecrit(p->rassembleMaillage());
  if (estProcesseurMaitre()) {
    // The blocks in the order of the calls.
    NuvFichierIn3 fichier;
    fichier.setFileName(base + ".in3");
    ASSERT_TRUE(fichier.open(ZelResultFile::lecture));
    std::vector<ZelResultBlock*> blocs;
    for (ZelResultBlock* b = fichier.firstBlock(); b; b = fichier.nextBlock()) blocs.push_back(b);
    // firstBlock and nextBlock go through the index by ascending name. Sorting on debutNom, the
    // position of the name record, brings back the order in the file.
    std::sort(blocs.begin(), blocs.end(), [](auto* a, auto* b) { return a->debutNom < b->debutNom; });
    std::vector<std::string> noms;
    // Field blocks share a few names such as .VALNOE, so the NOM item is appended where there is
    // one to tell them apart.
    for (ZelResultBlock* b : blocs) noms.push_back(b->name + (b->findItem("NOM") ? ":" + b->findItem("NOM")->value : ""));
    EXPECT_EQ(noms, (std::vector<std::string>{".DIMENSIONS", ".DESCRIPTION_ELT", ".DESCRIPTION_ELT", ".INFO",
                                              ".POSITIONS", ".CONNECTIONS", ".CONNECTIONS", ".VALELTVOL:PartitionE",
                                              ".VALNOE:PartitionN", ".VALNOE:Temperature", ".VALELTVOL:Vitesse",
                                              ".VALELTVOL:Sigma", ".VALNOE:Epsilon", ".VALNOE:Deplacement",
                                              ".VALELTVOL:Hidden_Pression", ".RESTART", ".RESTART", ".RESTART",
                                              ".RESTART", ".COMMENT", ".FINFICHIER"}));
    const int n = ecrit->donneNbNoeuds(), e = ecrit->donneNbElementsVolumiques();
    // NBELT counts the volume elements alone; the boundary faces, which are also rows of the mesh,
    // go into NBFAC.
    EXPECT_EQ(fichier.findBlock(".DIMENSIONS", 0)->headerText(),
              "NBELT=" + std::to_string(e) + ",NBFAC=64,NBNOE=" + std::to_string(n));
    // Each element takes one value more than its components, so DIM=3 gives 4 values per element:
    // 72 elements make NBVAL=288. NOM loses the "@m/s" part, which moves to UNITS, while NOM_F3
    // keeps the whole name in capitals.
    EXPECT_EQ(blocs[10]->headerText(), "DIM=3,NBVAL=" + std::to_string(4 * e) +
                                           ",NOM=Vitesse,NOM_F3=VITESSE@M/S,TYPE=RE8,UNITS=m/s,VETAT");
    // A symmetric tensor: six components, NBVAL as the data holds it.
    EXPECT_EQ(blocs[11]->headerText(), "DIM=6,NBVAL=" + std::to_string(7 * e) +
                                           ",NOM=Sigma,NOM_F3=SIGMA,TYPE=RE8,VETAT");
    // Counts the 8-byte reals really present in the data record, so that NBVAL in the header
    // cannot drift from the data.
    EXPECT_EQ(blocs[11]->nombreValeurs(8, 0), 7 * e);
    EXPECT_NE(blocs[14]->findItem("CACHE"), nullptr);
    // Restart values live in the header as text: Temps becomes TEMPS, PasDeTemps DT, Compteur INC
    // as a whole number, and TauxRemplissage Filling. Sixteen significant digits bring these reals
    // back exactly, but some doubles need seventeen, so another value put in the table may not
    // compare equal.
    EXPECT_EQ(blocs[15]->headerText(), "TEMPS=1.000000000000000e-01");
    EXPECT_EQ(blocs[16]->headerText(), "DT=3.333333333333333e-01");
    EXPECT_EQ(blocs[17]->headerText(), "INC=12");
    EXPECT_EQ(blocs[18]->headerText(), "Filling=7.500000000000000e-01");
    std::vector<unsigned char> commentaire;
    EXPECT_TRUE(blocs[19]->readData(commentaire));
    EXPECT_EQ(std::string(commentaire.begin(), commentaire.end()), "Time: 0.10000  s - Inc: 00012");
  }

  // Read back into fresh fields of the same partitioning.
  std::unique_ptr<Entree> entree(Entree::creeEntree("EntreeIn3"));
  ASSERT_NE(entree, nullptr);
  entree->setNomFichier(base);
  // Console output is captured on every process, but compared on the master only, which announces
  // the node count once.
  testing::internal::CaptureStdout();
  entree->Parse(1);
  std::string sortieConsole = testing::internal::GetCapturedStdout();
  if (estProcesseurMaitre()) {
    EXPECT_EQ(sortieConsole, "Nombre de noeuds: " + std::to_string(ecrit->donneNbNoeuds()) + "\n");
    EXPECT_EQ(entree->donneNbElements(), ecrit->donneNbElementsVolumiques());
    EXPECT_EQ(entree->donneNbSommets(), 4);
    EXPECT_EQ(entree->donneDimension(), 3);
  }
  for (const ChampEssai& c : champsEssai) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Champ_Par> lu(creeChamp_ParVide(p.get(), c.type, c.nom, c.composantes, 0));
    // A marker that valeur() cannot produce, since its results are all positive: an entry the
    // reader missed shows up as -1.
    lu->initialise(-1.0);
    EXPECT_EQ(entree->Lire(static_cast<VChamp*>(lu.get())), 1);
    const int debut = lu->getIndiceDebut();
    // The expected value is computed from this process's rank and its own index, so a value handed
    // to the wrong process or the wrong entity fails as surely as an altered one. Entries outside
    // the own range are not looked at.
    for (int i = debut; i < debut + nbPropres(*lu); ++i)
      for (int j = 0; j < c.composantes; ++j)
        ASSERT_EQ(lu->getValeur(i, j), valeur(i, j)) << "entite " << i << ", composante " << j;
  }
  // One capture spans the whole loop, because the expected text joins the messages of several
  // fields.
  testing::internal::CaptureStdout();
  for (const auto& u : uns) {
    SCOPED_TRACE(u.nom);
    std::unique_ptr<Champ_Par> lu(creeChamp_ParVide(p.get(), "P0C_Scalaire_Par", u.nom, 1, 0));
    // The same -4.0 as relue of "Autre" in the table; the two must change together.
    lu->initialise(-4.0);
    entree->Lire(static_cast<VChamp*>(lu.get()));
    EXPECT_EQ(lu->getValeur(0, 0), u.relue);
  }
  sortieConsole = testing::internal::GetCapturedStdout();
  // The message for Temps ends without a line break, so the next one follows on the same line. The
  // console shows 0.333333 although the field holds the full value, and the last two names print
  // nothing.
  EXPECT_EQ(sortieConsole, estProcesseurMaitre() ? "REPRISE : Temps =  0.1REPRISE : PasDeTemps =  0.333333\n"
                                                   "REPRISE : Increment = 12\n"
                                                 : "");

  // The mesh, faces included, in the written numbering; then a field on it.
  Partitionnement* relu = nullptr;
  EXPECT_EQ(entree->Lire(&relu), 1);
  ASSERT_NE(relu, nullptr);
  // Lire hands back a raw pointer that the caller owns; from here it is freed on every way out of
  // the test.
  std::unique_ptr<Partitionnement> garde(relu);
  if (estProcesseurMaitre()) {
    const MaillageT& m = *relu->donneMaillage();
    ASSERT_EQ(m.donneNbNoeuds(), ecrit->donneNbNoeuds());
    // Rows of both kinds are counted: 72 tetrahedra and 64 faces make 136.
    ASSERT_EQ(m.donneNbEntites(ELEMENTS), ecrit->donneNbElements());
    // Nodes are numbered from 1, whereas the connectivity rows below start at 0.
    for (int k = 1; k <= ecrit->donneNbNoeuds(); ++k)
      for (int j = 0; j < 3; ++j) ASSERT_EQ(m.donneCoordonneesNoeud(k)[j], ecrit->donneX(k)[j]) << "noeud " << k;
    for (int r = 0; r < ecrit->donneNbElements(); ++r)
      for (int j = 0; j < 4; ++j) ASSERT_EQ(m.connectivite()[r * 4 + j].numero, ecrit->donneT(r)[j]) << "ligne " << r;
  }
}

// A small mesh written on one process: the blocks of the format, value by
// value.
TEST(SortieIn3, BlocsDuFormat)
{
  if (!estProcesseurMaitre()) return;
  DossierTemporaire dossier;
  const MaillageGenere g = generateur::boiteTetraedres(1, 1, 1, true);
  // A blank row comes first, so that the rows count from 1: the tetrahedra are rows 1 to 6 and the
  // faces rows 7 to 18.
  std::vector<int> lignes(4, 0);
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.end());
  Maillage maillage(g.nbNoeuds, 3, g.nbLignes(), 4, 0, lignes.data(), g.coordonnees.data());
  ASSERT_EQ(maillage.donneNbFacesFrontiere(), 12);
  ChampDefaut temperature(8, 8, 1, 1, "Temperature", 0, "P1_Scalaire");
  ChampDefaut cache(6, 6, 1, 0, "Hidden_x", 1, "P0_Scalaire");
  ChampDefaut symetrie(1, 1, 4, 0, "Symetrie", 1, "P0C_Vecteur");
  // Three components, where a symmetry is written with four: it must bring a warning and no block.
  ChampDefaut symetrieCourte(1, 1, 3, 0, "SymetrieCourte", 1, "P0C_Vecteur");
  ChampDefaut temps(1, 1, 1, 0, "Temps", 1, "P0C_Scalaire");
  // Each slot holds its own index. The block is expected to hold 1 to 8, so slot 0 is filled but
  // must not be written, and a shift by one would be seen at once.
  for (int k = 0; k <= 8; ++k) *temperature.getAdresseValeur(k) = k;
  for (int k = 0; k < 4; ++k) *symetrie.getAdresseValeur(k) = k + 0.5;
  *temps.getAdresseValeur(0) = 0.5;

  const std::string base = dossier / "cube";
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieIn3"));
  sortie->ouvrir(base);
  sortie->ecrireMaillage(&maillage);
  sortie->ecrireChamp(&temperature);
  sortie->ecrireChamp(&cache);
  sortie->ecrireChamp(&symetrie);
  testing::internal::CaptureStdout();
  sortie->ecrireChamp(&symetrieCourte);
  // rfind with position 0 tests for a prefix, which leaves the rest of the message free.
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Attention : le champ SymetrieCourte", 0), 0u);
  sortie->ecrireChamp(&temps);
  // Needed before the file is opened below: the written file takes its place only at close.
  sortie->fermer();

  NuvFichierIn3 f;
  f.setFileName(base + ".in3");
  ASSERT_TRUE(f.open(ZelResultFile::lecture));
  // octetsParValeur is the width used to count the data record, and valeurs the count expected; a
  // record that is not a whole number of such values counts as -1 and fails.
  struct Cas {
    const char* nom;
    int indice;
    const char* entete;
    int octetsParValeur;
    std::int64_t valeurs;
  };
  // NBVAL does not mean the same everywhere. For .POSITIONS it counts nodes (8 nodes, 24 reals)
  // and for .CONNECTIONS rows (6 rows of 5 integers make 30), but for .VALELTVOL it counts the
  // reals themselves: 6 elements of 2 make 12. Zero values mark blocks that carry only a header.
  const Cas table[] = {
      {".DIMENSIONS", 0, "NBELT=6,NBFAC=12,NBNOE=8", 8, 0},
      {".DESCRIPTION_ELT", 0, "DIM=3,NEL=4", 8, 0},
      {".DESCRIPTION_ELT", 1, "DIM=2,NEL=3", 8, 0},
      {".INFO", 0, "REMESHING=1", 8, 0},
      {".POSITIONS", 0, "DIM=3,NBVAL=8,TYPE=RE8", 8, 24},
      {".CONNECTIONS", 0, "DIM=5,NBVAL=6,TYPE=3D", 4, 30},
      {".CONNECTIONS", 1, "DIM=4,NBVAL=12,TYPE=2D", 4, 48},
      {".VALNOE", 0, "DIM=1,NBVAL=8,NOM=Temperature,NOM_F3=TEMPERATURE,TYPE=RE8,VETAT", 8, 8},
      {".VALELTVOL", 0, "CACHE,DIM=1,NBVAL=12,NOM=Hidden_x,NOM_F3=HIDDEN_X,TYPE=RE8,VETAT", 8, 12},
      {".SYMETRIES", 0, ".SYMETRIES", 8, 4},
      {".RESTART", 0, "TEMPS=5.000000000000000e-01", 8, 0},
      {".COMMENT", 0, "", 1, 29},
  };
  for (const Cas& c : table) {
    const ZelResultBlock* b = f.findBlock(c.nom, c.indice);
    ASSERT_NE(b, nullptr) << c.nom << " " << c.indice;
    EXPECT_EQ(b->headerText(), c.entete) << c.nom << " " << c.indice;
    EXPECT_EQ(b->nombreValeurs(c.octetsParValeur, 0), c.valeurs) << c.nom << " " << c.indice;
  }
  // Only the four-component field made a block; the short one left no trace in the file.
  EXPECT_EQ(f.countBlocks(".SYMETRIES"), 1);
  std::vector<std::int32_t> entiers;
  ASSERT_TRUE(f.findBlock(".CONNECTIONS", 1)->readInts(entiers, 0));
  // Each face is four integers, a leading 1 and three vertices. Face 0 is row 7 of lignes, so
  // entiers[1] to entiers[3] match lignes[28] to lignes[30]; face 11 is row 18.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(entiers[4 * i], 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(entiers[4 * i + 1 + k], lignes[4 * (7 + i) + k]) << "face " << i;
  }
  std::vector<double> reels;
  ASSERT_TRUE(f.findBlock(".VALNOE", 0)->readDoubles(reels, 0));
  EXPECT_EQ(reels, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(f.findBlock(".SYMETRIES", 0)->readDoubles(reels, 0));
  EXPECT_EQ(reels, (std::vector<double>{0.5, 1.5, 2.5, 3.5}));
  ASSERT_TRUE(f.findBlock(".POSITIONS", 0)->readDoubles(reels, 0));
  // The generator's coordinates carry no blank entry for a node 0, unlike lignes, and so compare
  // directly.
  EXPECT_EQ(reels, g.coordonnees);
  std::vector<unsigned char> commentaire;
  f.findBlock(".COMMENT", 0)->readData(commentaire);
  // No Compteur field was written here, and the increment shows as 00000; the time comes from
  // Temps.
  EXPECT_EQ(std::string(commentaire.begin(), commentaire.end()), "Time: 0.50000  s - Inc: 00000");
}

// A mesh that is not of tetrahedra is left out; its fields are written.
TEST(SortieIn3, MaillageNonTetraedrique)
{
  if (!estProcesseurMaitre()) return;
  DossierTemporaire dossier;
  // One square cut into two triangles: three vertices per row and two coordinates per node, which
  // the writer refuses as a mesh.
  const MaillageGenere g = generateur::rectangleTriangles(1, 1, false);
  std::vector<int> lignes(3, 0);
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.end());
  Maillage maillage(g.nbNoeuds, 2, g.nbLignes(), 3, 0, lignes.data(), g.coordonnees.data());
  ChampDefaut t(4, 4, 1, 1, "T", 0, "P1_Scalaire");
  const std::string base = dossier / "carre";
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieIn3"));
  sortie->ouvrir(base);
  testing::internal::CaptureStdout();
  sortie->ecrireMaillage(&maillage);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Attention : maillage non tetraedrique, pas de maillage dans " + base + ".in3\n");
  sortie->ecrireChamp(&t);
  sortie->fermer();
  NuvFichierIn3 f;
  f.setFileName(base + ".in3");
  ASSERT_TRUE(f.open(ZelResultFile::lecture));
  // Neither count can be negative, so a zero sum means both blocks are absent.
  EXPECT_EQ(f.countBlocks(".DIMENSIONS") + f.countBlocks(".POSITIONS"), 0);
  EXPECT_EQ(f.countBlocks(".VALNOE"), 1);

  // A file that cannot be created: said once, nothing else happens.
  std::unique_ptr<Sortie> nulle(Sortie::creeSortie("SortieIn3"));
  // The capture covers all three calls, so the exact comparison also shows that ecrireChamp and
  // fermer stay silent after the failed opening. The folder "absent" is never created.
  testing::internal::CaptureStdout();
  nulle->ouvrir(dossier / "absent/carre");
  nulle->ecrireChamp(&t);
  nulle->fermer();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Attention : impossible d'ecrire le fichier " + (dossier / "absent/carre") + ".in3\n");
}

// The mesh of an analytic geometre's shape: volume elements up to the first
// row with a vertex 0, boundary faces after; none without such a row.
TEST(SortieIn3, MaillageDUnGeometre)
{
  if (!estProcesseurMaitre()) return;
  essai::enregistreFormeEssai();
  // The first three zeros stand for a node 0 that is not part of the mesh; nodes 1 to 4 follow.
  // The check on .POSITIONS therefore starts at x.begin() + 3 and expects 12 reals.
  const std::vector<double> x = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  struct Cas {
    const char* nom;
    std::vector<int> lignes;
    const char* dimensions;
    std::int64_t entiersFaces;
  };
  // The two cases differ only in the last vertex. With 0 the second row is the triangle 2, 3, 4
  // and makes one face of four integers; with 1 it is a second tetrahedron, and the face block is
  // still written, but empty.
  const Cas table[] = {
      {"avecFace", {1, 2, 3, 4, 2, 3, 4, 0}, "NBELT=1,NBFAC=1,NBNOE=4", 4},
      {"sansFace", {1, 2, 3, 4, 2, 3, 4, 1}, "NBELT=2,NBFAC=0,NBNOE=4", 0},
  };
  for (const Cas& c : table) {
    DossierTemporaire dossier;
    std::vector<PairOO<int, int>> t;
    for (int s : c.lignes) t.emplace_back(s, 0);
    auto forme = std::make_unique<essai::BouleEssai>();
    forme->partitionnement = std::make_unique<Partitionnement>(nullptr, new MaillageT(1, 0, 4, 3, 2, 4, x.data(), t), 0);
    // The geometre takes over the shape, so forme is empty after this line and the mesh must be
    // attached to it before.
    GeometreAnalytique geometre("g", 3, std::move(forme));
    const std::string base = dossier / c.nom;
    std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieIn3"));
    sortie->ouvrir(base);
    EXPECT_EQ(sortie->ecrireGeometre(&geometre, 0), 0);
    sortie->fermer();
    NuvFichierIn3 f;
    f.setFileName(base + ".in3");
    ASSERT_TRUE(f.open(ZelResultFile::lecture));
    // Stops the test on a missing block, because the next line uses the pointer.
    ASSERT_NE(f.findBlock(".DIMENSIONS", 0), nullptr) << c.nom;
    EXPECT_EQ(f.findBlock(".DIMENSIONS", 0)->headerText(), c.dimensions) << c.nom;
    EXPECT_EQ(f.countBlocks(".INFO"), 1) << c.nom;
    EXPECT_EQ(f.findBlock(".CONNECTIONS", 1)->nombreValeurs(4, 0), c.entiersFaces) << c.nom;
    std::vector<double> positions;
    ASSERT_TRUE(f.findBlock(".POSITIONS", 0)->readDoubles(positions, 0));
    EXPECT_EQ(positions, std::vector<double>(x.begin() + 3, x.end())) << c.nom;
  }
}

} // namespace
