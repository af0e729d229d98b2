// The VTF, legacy VTK, table and keyword-text writers, and the VTF and
// keyword-text readers, at every process count.
//
// Reference files: every process holds the whole mesh (its boundary-face row
// included), so each writer's file is the same at every process count, and
// is compared byte for byte with the layout written out by hand in
// data/texte. Round trips: a distributed mesh and fields of every kind the
// pair reads (2-component vectors, 4- and 9-component tensors) written and
// read back exactly, the mesh as well. The legacy VTK file is opened by
// VTK's own reader.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "entreesortie/Entree.h"
#include "entreesortie/EntreeKwd.h"
#include "entreesortie/Sortie.h"
#include "entreesortie/VerificationVtk.h"
#include "FormeEssai.h"
#include "geometrie/GeometreAnalytique.h"
#include "maillage/Maillage.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Processus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

struct ChampEssai {
  const char* type;
  const char* nom;
  int composantes;
};

std::string contenu(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream texte;
  texte << f.rdbuf();
  return texte.str();
}

// The writing sequence of the output models.
void ecrit(const std::string& typeSortie, const std::string& base, Partitionnement* p,
           const std::vector<std::unique_ptr<Champ_Par>>& champs, int partition = 1)
{
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie(typeSortie));
  ASSERT_NE(sortie, nullptr) << typeSortie;
  sortie->ouvrir(base);
  sortie->ecrireEntete();
  sortie->ecrirePartition(p, partition, partition);
  for (const auto& champ : champs) sortie->ecrireChampPar(champ.get());
  sortie->ecrireGeometres({1});
  sortie->ecrireDonnees();
  sortie->fermer();
}

// ---------------------------------------------------------------------------
// Reference files

struct Reference {
  const char* maillage;
  std::vector<ChampEssai> champs;
};

const std::vector<Reference>& references()
{
  static const std::vector<Reference> r = {
      {"triangles",
       {{"P1_Scalaire_Par", "T", 1},
        {"P0_Vecteur_Par", "V", 2},
        {"P1_Vecteur_Par", "U", 2},
        {"P0_Scalaire_Par", "Pression", 1},
        {"P0_Tenseur_Par", "G", 4},
        {"P1_Tenseur_Sym_Par", "E", 3},
        {"P0_Tenseur_Par", "Mauvais", 5},
        {"P0C_Scalaire_Par", "t", 1}}},
      {"tetraedre",
       {{"P1_Vecteur_Par", "U", 3},
        {"P0_Tenseur_Sym_Par", "Sigma", 6},
        {"P1_Tenseur_Par", "GN", 9},
        {"P0C_Vecteur_Par", "g", 3}}},
  };
  return r;
}

// Dyadic values, written exactly in few digits whatever the precision.
std::vector<std::unique_ptr<Champ_Par>> champsDyadiques(Partitionnement* p, const std::vector<ChampEssai>& liste)
{
  std::vector<std::unique_ptr<Champ_Par>> champs;
  for (const ChampEssai& c : liste) {
    champs.emplace_back(creeChamp_ParVide(p, c.type, c.nom, c.composantes, 0));
    Champ_Par& champ = *champs.back();
    const int debut = champ.estConstant() ? 0 : champ.getIndiceDebut();
    const int fin = champ.estConstant() ? 1 : champ.getIndiceFin();
    for (int i = debut; i < fin; ++i)
      for (int j = 0; j < c.composantes; ++j) *champ.getAdresseValeur(i, j) = i + (j + 1) * 0.125;
  }
  return champs;
}

TEST(SortiesTexte, FichiersDeReference)
{
  // Per writer: the messages the master prints while it writes.
  const struct {
    const char* type;
    const char* extension;
    std::vector<std::string> messages;
  } sorties[] = {
      // Tensors have no VTF view; the constant goes to a user block.
      {"SortieVtf", ".vtf", {"ATT: L'ecriture du P0_Tenseur n'est pas implemente pour cette sortie"}},
      // A tensor of 5 components has no 3 x 3 layout; constants no place.
      {"SortieVtk", ".vtk", {"Attention : le champ Mauvais", "ATT: L'ecriture du P0C_Scalaire n'est pas implemente"}},
      // No mesh, no partition: every section's fields line up.
      {"SortieTable", ".txt", {"Attention : Pas d'ecriture du partitionnement pour cette sortie !"}},
      {"SortieKwd", ".kwd", {}},
  };
  for (const Reference& r : references()) {
    ManagerDeFichier donnees("data/" + std::string(r.maillage) + ".kwd");
    Partitionnement p(donnees, 1);
    ASSERT_NE(p.donneMaillage(), nullptr);
    std::vector<std::unique_ptr<Champ_Par>> champs = champsDyadiques(&p, r.champs);
    for (const auto& s : sorties) {
      SCOPED_TRACE(std::string(r.maillage) + s.extension);
      DossierTemporaire dossier;
      const std::string base = dossier / r.maillage;
      testing::internal::CaptureStdout();
      ecrit(s.type, base, &p, champs);
      const std::string messages = testing::internal::GetCapturedStdout();
      if (!estProcesseurMaitre()) continue;
      if (std::string(r.maillage) == "triangles") {
        for (const std::string& m : s.messages) EXPECT_NE(messages.find(m), std::string::npos) << messages;
      }

      const std::string reference = "data/texte/" + std::string(r.maillage) + s.extension;
      // The files name their base where it was written (the legacy title,
      // the mesh reference): the folder is left out of the comparison.
      std::string ecrit = contenu(base + s.extension);
      const std::string dossierEcrit = dossier.chemin.string() + "/";
      for (std::string::size_type k; (k = ecrit.find(dossierEcrit)) != std::string::npos;) ecrit.erase(k, dossierEcrit.size());
      if (std::string(s.type) == "SortieKwd") {
        EXPECT_EQ(contenu(base + ".t"), contenu("data/texte/" + std::string(r.maillage) + ".t"));
        // The mesh file loads in the text-mesh reader as it is.
        Maillage relu(base + ".t", 0), source("data/" + std::string(r.maillage) + ".t", 0);
        EXPECT_EQ(relu.donneNbNoeuds(), source.donneNbNoeuds());
        EXPECT_EQ(relu.donneNbElementsVolumiques(), source.donneNbElementsVolumiques());
        EXPECT_EQ(relu.donneNbFacesFrontiere(), source.donneNbFacesFrontiere());
      }
      EXPECT_FALSE(contenu(reference).empty()) << reference;
      EXPECT_EQ(ecrit, contenu(reference));
      if (std::string(s.type) == "SortieVtk") {
        const bool triangles = std::string(r.maillage) == "triangles";
        verifieAvecVtk(base + ".vtk",
                       {"--points", "4", "--cellules", triangles ? "2" : "1", "--types", triangles ? "5" : "10",
                        "--donnees-points", triangles ? "PartitionN:1,NumeroN:1,T:1,U:3,E:9" : "PartitionN:1,NumeroN:1,U:3,GN:9",
                        "--donnees-cellules",
                        triangles ? "PartitionE:1,NumeroE:1,V:3,Pression:1,G:9" : "PartitionE:1,NumeroE:1,Sigma:9"});
        // Sections are assembled in the file itself: no side file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.chemin),
                                std::filesystem::directory_iterator()),
                  1);
      }
    }
  }
}

// The keyword text and its mesh file change together: an output written
// again under the same base (another mesh, other fields) whose mesh file or
// text cannot be written (a folder holds the name of its temporary) leaves
// both files of the previous output, never the new fields beside the old
// mesh or the old fields beside the new mesh.
TEST(SortiesTexte, KwdEtMaillageChangentEnsemble)
{
  for (const char* bloque : {".t", ".kwd"}) {
    SCOPED_TRACE(bloque);
    DossierTemporaire dossier;
    const std::string base = dossier / "res";
    std::vector<std::string> avant;
    std::string messages;
    for (int k = 0; k < 2; ++k) {
      const Reference& r = references()[k];
      ManagerDeFichier donnees("data/" + std::string(r.maillage) + ".kwd");
      Partitionnement p(donnees, 1);
      std::vector<std::unique_ptr<Champ_Par>> champs = champsDyadiques(&p, r.champs);
      if (k == 1 && estProcesseurMaitre()) {
        avant = {contenu(base + ".kwd"), contenu(base + ".t")};
        std::filesystem::create_directory(temporaireAtomique(base + bloque));
      }
      testing::internal::CaptureStdout();
      ecrit("SortieKwd", base, &p, champs);
      messages = testing::internal::GetCapturedStdout();
    }
    if (!estProcesseurMaitre()) continue;
    EXPECT_NE(messages.find("Attention : impossible d'ecrire le fichier " + base + bloque), std::string::npos)
        << messages;
    EXPECT_FALSE(avant[0].empty());
    EXPECT_TRUE(contenu(base + ".kwd") == avant[0]) << "the keyword text was replaced";
    EXPECT_TRUE(contenu(base + ".t") == avant[1]) << "the mesh file was replaced";
  }
}

// ---------------------------------------------------------------------------
// Round trips on a distributed mesh

struct CasAllerRetour {
  std::string nom;
  MaillageGenere maillage;
};

std::unique_ptr<Partitionnement> partitionnementDistribue(const MaillageGenere& g)
{
  const int P = nbProcsEssai();
  // Slices of a few elements dealt round the processes.
  std::vector<int> procs(g.nbLignes());
  for (int e = 0; e < g.nbLignes(); ++e) procs[e] = (e / 5) % P;
  PartieEssai partie = partieDe(g, procs, rangEssai());
  MaillageT* m = partie.maillage.release();
  construitTopologieComplete(*m);
  auto p = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  p->setNumerotationConcatenee(1);
  EXPECT_EQ(p->metAJourTables(), 0);
  return p;
}

// Own entities: true elements (not the appended faces), own nodes, the
// single block of a constant.
struct Entites {
  int premier;
  int fin;
};
Entites entitesPropres(const Champ_Par& champ)
{
  if (champ.estConstant()) return {0, 1};
  if (champ.getSupport() == SupportP1) return {champ.getIndiceDebut(), champ.getIndiceFin()};
  return {0, champ.getPartitionnement()->donneMaillage()->nbElementsLocaux()};
}

// No decimal fraction of 6 or 15 digits holds these exactly.
double valeur(const Champ_Par& champ, int i, int j)
{
  const double base = champ.estConstant() ? 0.0 : 1000.0 * rangEssai() + i;
  return base + (j + 1) / 7.0 + 1.0 / 3.0;
}

// The mesh the reader rebuilt on the master, against the writer's gathered
// one: same nodes, coordinates and volume elements, in the same numbering.
void compareMaillages(const Maillage& ecrit, const MaillageT& lu)
{
  ASSERT_EQ(lu.donneNbNoeuds(), ecrit.donneNbNoeuds());
  ASSERT_EQ(lu.nbElementsLocaux(), ecrit.donneNbElementsVolumiques());
  ASSERT_EQ(lu.donneDimension(), ecrit.donneDimension());
  const int d = ecrit.donneDimension(), v = ecrit.donneNbSommets();
  for (int k = 1; k <= ecrit.donneNbNoeuds(); ++k)
    for (int j = 0; j < d; ++j) ASSERT_EQ(lu.donneCoordonneesNoeud(k)[j], ecrit.donneX(k)[j]) << "noeud " << k;
  for (int e = 0; e < ecrit.donneNbElementsVolumiques(); ++e)
    for (int j = 0; j < v; ++j) ASSERT_EQ(lu.connectivite()[e * v + j].numero, ecrit.donneT(e)[j]) << "element " << e;
}

TEST(SortiesTexte, VtfEtMotsClesRelusExactement)
{
  const struct {
    const char* sortie;
    const char* entree;
    std::vector<ChampEssai> champs;
  } paires[] = {
      {"SortieVtf", "EntreeVtf",
       {{"P1_Scalaire_Par", "T", 1}, {"P0_Scalaire_Par", "P", 1}, {"P1_Vecteur_Par", "U", 2},
        {"P0_Vecteur_Par", "V", 3}}},
      {"SortieKwd", "EntreeKwd",
       {{"P1_Scalaire_Par", "T", 1}, {"P0_Scalaire_Par", "P", 1}, {"P1_Vecteur_Par", "U", 2},
        {"P0_Vecteur_Par", "V", 2}, {"P0_Tenseur_Par", "G", 4}, {"P1_Tenseur_Par", "GN", 4},
        {"P0_Tenseur_Par", "G9", 9}, {"P0C_Scalaire_Par", "t", 1}}},
  };
  const CasAllerRetour cas[] = {{"carre", generateur::rectangleTriangles(4, 3, false)},
                                {"cube", generateur::boiteTetraedres(3, 2, 2, false)}};
  for (const CasAllerRetour& c : cas)
    for (const auto& paire : paires) {
      SCOPED_TRACE(c.nom + " " + paire.sortie);
      DossierTemporaire dossier;
      const std::string base = dossier / "res_00001";
      std::unique_ptr<Partitionnement> p = partitionnementDistribue(c.maillage);
      std::vector<std::unique_ptr<Champ_Par>> champs;
      for (const ChampEssai& ce : paire.champs) {
        champs.emplace_back(creeChamp_ParVide(p.get(), ce.type, ce.nom, ce.composantes, 0));
        const Entites e = entitesPropres(*champs.back());
        for (int i = e.premier; i < e.fin; ++i)
          for (int j = 0; j < ce.composantes; ++j) *champs.back()->getAdresseValeur(i, j) = valeur(*champs.back(), i, j);
      }
      testing::internal::CaptureStdout();
      ecrit(paire.sortie, base, p.get(), champs, 0);

      std::unique_ptr<Entree> entree(Entree::creeEntree(paire.entree));
      ASSERT_NE(entree, nullptr);
      entree->setNomFichier(base);
      entree->Parse(1);
      for (const ChampEssai& ce : paire.champs) {
        SCOPED_TRACE(ce.nom);
        std::unique_ptr<Champ_Par> lu(creeChamp_ParVide(p.get(), ce.type, ce.nom, ce.composantes, 0));
        lu->initialise(-1.0);
        EXPECT_EQ(entree->Lire(static_cast<VChamp*>(lu.get())), 1);
        // Counted, not asserted: every process goes on to the next read.
        const Entites e = entitesPropres(*lu);
        int differents = 0;
        for (int i = e.premier; i < e.fin; ++i)
          for (int j = 0; j < ce.composantes; ++j) differents += lu->getValeur(i, j) != valeur(*lu, i, j);
        EXPECT_EQ(differents, 0);
      }
      testing::internal::GetCapturedStdout();

      // The mesh: the master holds it whole, as the writer gathered it.
      std::unique_ptr<Maillage> ecrit(p->rassembleMaillage());
      Partitionnement* relu = nullptr;
      EXPECT_EQ(entree->Lire(&relu), 1);
      std::unique_ptr<Partitionnement> garde(relu);
      if (estProcesseurMaitre()) compareMaillages(*ecrit, *relu->donneMaillage());
    }
}

// The other writers on the distributed mesh: VTK opens the legacy file, the
// table has a row per node and per element.
TEST(SortiesTexte, VtkEtTableSurUnMaillageDistribue)
{
  const MaillageGenere g = generateur::boiteTetraedres(3, 2, 2, false);
  std::unique_ptr<Partitionnement> p = partitionnementDistribue(g);
  std::vector<std::unique_ptr<Champ_Par>> champs;
  champs.emplace_back(creeChamp_ParVide(p.get(), "P1_Vecteur_Par", "U", 3, 0));
  champs.emplace_back(creeChamp_ParVide(p.get(), "P0_Tenseur_Sym_Par", "Sigma", 6, 0));
  DossierTemporaire dossier;
  testing::internal::CaptureStdout();
  ecrit("SortieVtk", dossier / "res", p.get(), champs);
  ecrit("SortieTable", dossier / "res", p.get(), champs);
  testing::internal::GetCapturedStdout();
  if (!estProcesseurMaitre()) return;
  verifieAvecVtk(dossier / "res.vtk",
                 {"--points", std::to_string(g.nbNoeuds), "--cellules", std::to_string(g.nbLignes()), "--types", "10",
                  "--donnees-points", "PartitionN:1,NumeroN:1,U:3", "--donnees-cellules",
                  "PartitionE:1,NumeroE:1,Sigma:9", "--plage",
                  "PartitionE:0:" + std::to_string(nbProcsEssai() - 1)});
  // Header, empty line, P1 title, columns, a row per node, three empty
  // lines, P0 title, columns, a row per element.
  std::istringstream table(contenu(dossier / "res.txt"));
  int lignes = 0;
  for (std::string ligne; std::getline(table, ligne);) ++lignes;
  EXPECT_EQ(lignes, 2 + 2 + g.nbNoeuds + 3 + 2 + g.nbLignes());
}

// A field whose entity count differs from the first of its section would
// shift its columns: left out, with a warning on the master.
TEST(SortieTable, ChampDUnAutreNombreDEntitesOmis)
{
  ManagerDeFichier triangles("data/triangles.kwd"), tetraedre("data/tetraedre.kwd");
  Partitionnement p3(triangles, 1), p4(tetraedre, 1);
  std::vector<std::unique_ptr<Champ_Par>> champs;
  champs.emplace_back(creeChamp_ParVide(&p3, "P0_Scalaire_Par", "A", 1, 0));
  champs.emplace_back(creeChamp_ParVide(&p4, "P0_Scalaire_Par", "B", 1, 0));
  champs.emplace_back(creeChamp_ParVide(&p3, "P0_Vecteur_Par", "C", 2, 0));
  DossierTemporaire dossier;
  testing::internal::CaptureStdout();
  ecrit("SortieTable", dossier / "table", &p3, champs, 0);
  const std::string messages = testing::internal::GetCapturedStdout();
  if (!estProcesseurMaitre()) return;
  EXPECT_NE(messages.find("Attention : le champ B"), std::string::npos) << messages;
  EXPECT_NE(contenu(dossier / "table.txt").find("# ***** Champs P0 *****\n# A\tC(0)\tC(1)\t\n"), std::string::npos);
}

// The meshes of geometres after the results: a shape's mesh with boundary
// faces is shown by its faces, one without by its elements; a geometre
// without a mesh is not written. The reader takes the mesh from block 1 and
// no name from the geometry view.
TEST(SortieVtf, MaillagesDesGeometres)
{
  DossierTemporaire dossier;
  auto geometre = [&](const char* nom, const std::string& maillage) {
    const std::string fichier = dossier / (std::string(nom) + ".kwd");
    // Every process reads it, from its own folder.
    std::ofstream(fichier) << "{ M: " << std::filesystem::absolute(maillage).string() << " }\n";
    ManagerDeFichier donnees(fichier);
    auto forme = std::make_unique<BouleEssai>();
    forme->partitionnement = std::make_unique<Partitionnement>(donnees, 1);
    return std::make_unique<GeometreAnalytique>(nom, 3, std::move(forme));
  };
  std::unique_ptr<GeometreAnalytique> faces = geometre("faces", "data/tetraedre.t");
  std::unique_ptr<GeometreAnalytique> elements = geometre("elements", "cas/carre.t");
  GeometreAnalytique sansMaillage("sans", 3, std::make_unique<BouleEssai>());

  ManagerDeFichier donnees("data/tetraedre.kwd");
  Partitionnement p(donnees, 1);
  const std::string base = dossier / "geometres";
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie("SortieVtf"));
  sortie->ouvrir(base);
  sortie->ecrireEntete();
  sortie->ecrirePartition(&p, 0, 0);
  std::unique_ptr<Champ_Par> t(creeChamp_ParVide(&p, "P1_Scalaire_Par", "T", 1, 0));
  sortie->ecrireChampPar(t.get());
  const int ecrits[] = {sortie->ecrireGeometre(faces.get(), 2), sortie->ecrireGeometre(&sansMaillage, 3),
                        sortie->ecrireGeometre(elements.get(), 4)};
  EXPECT_EQ(ecrits[0], estProcesseurMaitre() ? 1 : 0);
  EXPECT_EQ(ecrits[1], 0);
  EXPECT_EQ(ecrits[2], estProcesseurMaitre() ? 1 : 0);
  sortie->ecrireGeometres({2, 4, 1});
  sortie->ecrireDonnees();
  sortie->fermer();

  std::unique_ptr<Entree> entree(Entree::creeEntree("EntreeVtf"));
  entree->setNomFichier(base);
  testing::internal::CaptureStdout();
  entree->Parse(1);
  testing::internal::GetCapturedStdout();
  if (!estProcesseurMaitre()) return;
  const std::string texte = contenu(base + ".vtf");
  const std::string attendu =
      "*GLVIEWSCALAR 1\n%NAME \"T\"\n%DESCRIPTION \"T\"\n1\n\n"
      "*NODES 2\n%NO_ID\n0 0 0 \n1 0 0 \n0 1 0 \n0 0 1 \n*ELEMENTS 2\n%NODES #2\n%TRIANGLES\n1 2 3 \n\n"
      "*NODES 4\n%NO_ID\n0 0 0 \n1 0 0 \n1 1 0 \n0 1 0 \n*ELEMENTS 4\n%NODES #4\n%TRIANGLES\n1 2 3 \n1 3 4 \n\n"
      "*GLVIEWGEOMETRY 1\n%NAME \" Les Maillages\" \n%ELEMENTS\n2,4,1\n";
  ASSERT_GE(texte.size(), attendu.size());
  EXPECT_EQ(texte.substr(texte.size() - attendu.size()), attendu);
  EXPECT_EQ(entree->donneNbNoeuds(), 4);
  EXPECT_EQ(entree->donneNbElements(), 1);
  EXPECT_EQ(entree->donneNbSommets(), 4);
  EXPECT_EQ(entree->donneNomsTableaux(), std::vector<std::string>{"T"});
}

// ---------------------------------------------------------------------------
// Readers on files written by hand

TEST(EntreeVtf, MaillageDuBlocUnEtNomsDesVuesDeResultats)
{
  // Segments ("%BEAMS": dimension 1); a geometre's node and element blocks
  // and the geometry view after the results; no "*RESULTS 1" right after the
  // elements is needed.
  const char* fichier =
      "*VTF-1.00\n*NODES 1\n%NO_ID\n0 0 0 \n1.5 0 0 \n2.5 0 0 \n*ELEMENTS 1\n%NODES #1\n%BEAMS\n1 2 \n2 3 \n\n"
      "*USER \nNom= g\n1 1\n7 \n\n"
      "*RESULTS 4\n%DIMENSION 1\n%NO_ID\n%PER_NODE #1\n10\n20\n30\n*GLVIEWSCALAR 1\n%NAME \"T\"\n"
      "%DESCRIPTION \"T\"\n4\n\n"
      "*RESULTS 5\n%DIMENSION 3\n%NO_ID\n%PER_ELEMENT #1\n1 2 0 \n3 4 0 \n*GLVIEWVECTOR 1\n%NAME \"V\"\n"
      "%DESCRIPTION \"V\"\n5\n\n"
      "*NODES 2\n%NO_ID\n5 5 5 \n6 6 6 \n7 7 7 \n8 8 8 \n*ELEMENTS 2\n%NODES #2\n%TRIANGLES\n1 2 3 \n\n"
      "*GLVIEWGEOMETRY 1\n%NAME \" Les Maillages\" \n%ELEMENTS\n2,1\n";
  DossierTemporaire dossier;
  const std::string base = dossier / "segments";
  if (estProcesseurMaitre()) std::ofstream(base + ".vtf") << fichier;
  std::unique_ptr<Entree> entree(Entree::creeEntree("EntreeVtf"));
  entree->setNomFichier(base);
  testing::internal::CaptureStdout();
  entree->Parse(1);
  Partitionnement* lu = nullptr;
  entree->Lire(&lu);
  std::unique_ptr<Partitionnement> relu(lu);
  // The master holds the whole mesh; the tables make fields of it.
  relu->metAJourTables();
  std::unique_ptr<Champ_Par> t(creeChamp_ParVide(relu.get(), "P1_Scalaire_Par", "T", 1, 0));
  std::unique_ptr<Champ_Par> v(creeChamp_ParVide(relu.get(), "P0_Vecteur_Par", "V", 2, 0));
  entree->Lire(static_cast<VChamp*>(t.get()));
  entree->Lire(static_cast<VChamp*>(v.get()));
  const std::string sortie = testing::internal::GetCapturedStdout();
  if (!estProcesseurMaitre()) return;
  EXPECT_EQ(entree->donneNbNoeuds(), 3);
  EXPECT_EQ(entree->donneNbElements(), 2);
  EXPECT_EQ(entree->donneDimension(), 1);
  EXPECT_EQ(entree->donneNbSommets(), 2);
  EXPECT_EQ(entree->donneNomsTableaux(), (std::vector<std::string>{"T", "V"}));
  // Each read echoes the four header lines of its block.
  EXPECT_NE(sortie.find("*RESULTS 4\n%DIMENSION 1\n%NO_ID\n%PER_NODE #1\n"), std::string::npos) << sortie;
  EXPECT_NE(sortie.find("*RESULTS 5\n%DIMENSION 3\n%NO_ID\n%PER_ELEMENT #1\n"), std::string::npos) << sortie;
  const MaillageT& m = *relu->donneMaillage();
  ASSERT_EQ(m.donneNbNoeuds(), 3);
  EXPECT_EQ(m.donneCoordonneesNoeud(2)[0], 1.5);
  EXPECT_EQ(m.donneCoordonneesNoeud(3)[0], 2.5);
  EXPECT_EQ(m.connectivite()[2].numero, 2);
  EXPECT_EQ(m.connectivite()[3].numero, 3);
  EXPECT_EQ(t->getValeur(3, 0), 30.0);
  EXPECT_EQ(v->getValeur(1, 0), 3.0);
  EXPECT_EQ(v->getValeur(1, 1), 4.0);
}

TEST(EntreeKwd, ReferenceDuMaillageEtNomsDesBlocs)
{
  // The mesh file's name ends before ".t"; a block's name is the text
  // between "= " and the blank before its brace.
  DossierTemporaire dossier;
  const std::string base = dossier / "res";
  if (estProcesseurMaitre()) {
    std::ofstream(dossier / "maillage.t") << "3 1 2 2 \n0 \n0.5 \n1 \n\n1 2 \n2 3 \n";
    std::ofstream(base + ".kwd") << "{ M: " << (dossier / "maillage") << ".t }\n"
                                 << "{ Type= P1_Scalaire_Par }\n{ Nom= Vitesse de l'air }\n{ Data= 3 1\n1 \n2 \n3 \n}\n\n"
                                 << "{ Type= P0C_Scalaire_Par }\n{ Nom= t }\n{ Data= 1 1\n2.5\n}\n\n";
  }
  std::unique_ptr<EntreeKwd> entree(static_cast<EntreeKwd*>(Entree::creeEntree("EntreeKwd")));
  entree->setNomFichier(base);
  entree->Parse(1);
  Partitionnement* lu = nullptr;
  entree->Lire(&lu);
  std::unique_ptr<Partitionnement> relu(lu);
  // The master holds the whole mesh; the tables make fields of it.
  relu->metAJourTables();
  std::unique_ptr<Champ_Par> v(creeChamp_ParVide(relu.get(), "P1_Scalaire_Par", "Vitesse de l'air", 1, 0));
  std::unique_ptr<Champ_Par> t(creeChamp_ParVide(relu.get(), "P0C_Scalaire_Par", "t", 1, 0));
  entree->Lire(static_cast<VChamp*>(v.get()));
  entree->Lire(static_cast<VChamp*>(t.get()));
  EXPECT_EQ(t->getValeur(0, 0), 2.5);
  if (!estProcesseurMaitre()) return;
  EXPECT_EQ(entree->donneNomFichierMaillage(), dossier / "maillage");
  EXPECT_EQ(entree->donneNomsTableaux(), (std::vector<std::string>{"Vitesse de l'air", "t"}));
  EXPECT_EQ(relu->donneMaillage()->donneCoordonneesNoeud(2)[0], 0.5);
  EXPECT_EQ(v->getValeur(3, 0), 3.0);
}

}  // namespace
