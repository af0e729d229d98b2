// Whole-mesh remeshing by the mesh model, at every process count: the
// in-house mesher on the rectangle in slices, and a stand-in for it that
// records what it is handed (script, sizes, metric) and returns the mesh as
// it came, or with a node moved out of the domain. The fields of the models
// on the mesh follow: a linear node field exactly, an element field with its
// value, a constant field untouched, a surface field on the boundary, a field
// shared with the embedding program without any array freed twice.
#include <petscsys.h>

#include "MaillageModeleEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "commun/PorteurEssai.h"
#include "maillage/MaillageRemailleur.h"
#include "modeles/ModeleDeChamps.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/RemailleurEssai.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "parallele/partitionnement/TablePartitionnements.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

// Area (triangles) or volume (tetrahedra) of the whole mesh.
double mesureTotale(const MaillageT& m)
{
  double mesure = 0.0;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    const PairOO<int, int>* t = m.donneSommetsElement(e);
    const double *a = sommetEssai(m, t[0]), *b = sommetEssai(m, t[1]), *c = sommetEssai(m, t[2]);
    const double u[3] = {b[0] - a[0], b[1] - a[1], m.donneDimension() == 3 ? b[2] - a[2] : 0.0};
    const double v[3] = {c[0] - a[0], c[1] - a[1], m.donneDimension() == 3 ? c[2] - a[2] : 0.0};
    if (m.donneDimension() == 2) {
      mesure += 0.5 * std::fabs(u[0] * v[1] - u[1] * v[0]);
      continue;
    }
    const double* p = sommetEssai(m, t[3]);
    const double w[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    mesure += std::fabs(u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                        u[2] * (v[0] * w[1] - v[1] * w[0])) / 6.0;
  }
  double total = 0.0;
  MPI_Allreduce(&mesure, &total, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  return total;
}

double lineaire(const double* x) { return 1.5 + 2.0 * x[0] - 3.0 * x[1]; }
double lineaire3(const double* x) { return 1.5 + 2.0 * x[0] - 3.0 * x[1] + 0.5 * x[2]; }

// The mesh block with its remeshing settings and parameter fields, then a
// field owner "Porteur" on the mesh with the fields `champs`.
std::string donnees(const DossierPartage& dossier, const std::string& adaptation, const std::string& parametres,
                    const std::string& champs, const std::string& partitionnement = "")
{
  std::string texte = blocMaillage(dossier);
  texte.replace(texte.find("{ Data= "), 8,
                "{ Dependance= { Maillage= Maillage } " + parametres + " }\n  { Data= { HAdaptation= " + adaptation +
                    " } " + partitionnement);
  return texte + "{ Porteur= { Type= EssaiPorteur } { Dependance= { Maillage= Maillage } }\n  { Data= " + champs +
         " } }\n";
}

// What the stand-in was handed, and how it answers.
struct Enregistrement {
  std::string script;
  int typeMetrique = -1;
  int nbn = 0, dim = 0;
  std::vector<double> coordonnees, tailles, metriques;
  std::vector<int> etats;
  bool deplaceNoeudLibre = false;
  int deplaces = 0;
};
Enregistrement enregistre;

MaillageRemailleur* repond(const MaillageRemailleur* m, const char* script, double** qualites)
{
  enregistre.script = script;
  enregistre.nbn = m->nbn;
  enregistre.dim = m->dim;
  enregistre.coordonnees.assign(m->coordonnees, m->coordonnees + (m->nbn + 1) * m->dim);
  enregistre.etats.assign(m->etats, m->etats + m->nbn + 1);
  MaillageRemailleur* r = remailleurIdentite(*m, false, true);
  if (enregistre.deplaceNoeudLibre)
    for (int k = 1; k <= r->nbn; ++k)
      if (r->etats[k] == 0) {
        r->coordonnees[k * r->dim] += 100.0;
        ++enregistre.deplaces;
        break;
      }
  const int n = r->nbt - r->nbFaces;
  *qualites = static_cast<double*>(std::malloc(sizeof(double) * (n + 1)));
  for (int e = 0; e < n; ++e) (*qualites)[e] = 0.5;
  return r;
}

struct Doublure {
  ModeleMaillage::EntreesRemailleur avant = ModeleMaillage::entreesRemailleur();
  Doublure()
  {
    enregistre = Enregistrement{};
    ModeleMaillage::EntreesRemailleur& e = ModeleMaillage::entreesRemailleur();
    e.normal = [](const MaillageRemailleur* m, const char* s, int64_t, int, double** q) { return repond(m, s, q); };
    e.tailleMaille = [](const MaillageRemailleur* m, const char* s, int64_t, int, const double* t, double** q) {
      enregistre.tailles.assign(t, t + m->nbn + 1);
      return repond(m, s, q);
    };
    e.metrique = [](const MaillageRemailleur* m, const char* s, int64_t, int, const double* t, double** q) {
      enregistre.metriques.assign(t, t + (m->nbn + 1) * m->dim * m->dim);
      return repond(m, s, q);
    };
    e.fixeMetrique = [](int type) { enregistre.typeMetrique = type; };
    e.fixeNiveauAffichage = [](int) {};
  }
  ~Doublure() { ModeleMaillage::entreesRemailleur() = avant; }
};

std::string remailleEnCapturant(ModeleMaillage& mod, std::istream& script)
{
  double temps[2] = {0.0, 0.0};
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  mod.remaille(temps, script);
  std::fflush(stdout);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_GE(temps[0], temps[1]);
  return sortie;
}

int compteDanger(const std::string& sortie)
{
  int n = 0;
  for (std::size_t p = sortie.find("Danger !!! "); p != std::string::npos; p = sortie.find("Danger !!! ", p + 1)) ++n;
  return n;
}

const char* champsPorteur = "{ Champ= { Type= P1_Scalaire_Par } { Nom= Lin } }\n"
                            "          { Champ= { Type= P0_Scalaire_Par } { Nom= Cst } { Data= ValeurItem 1 7 } }\n"
                            "          { Champ= { Type= P0_Scalaire_Par } { Nom= Q } }\n"
                            "          { Champ= { Type= P0C_Scalaire_Par } { Nom= K } { Data= ValeurItem 1 5 } }\n"
                            "          { Champ= { Type= P1_Scalaire_Par } { Nom= Bord } { Champ_Surfacique= 1 } }\n"
                            "          { Champ= { Type= P0_Scalaire_Par } { Nom= SurfE } { Champ_Surfacique= 1 }"
                            " { Data= ValeurItem 1 9 } }";

} // namespace

// The in-house mesher improves the rectangle: a linear node field comes back
// exact at every own node and its ghosts, an element field keeps its value on
// every element and boundary face, the constant keeps its value and lives on
// the new partitioning, the area is the rectangle's, every element has a
// quality in (0, 1], nothing is reported outside the old mesh, and the
// dependent was told once. A node surface field takes the linear values on
// the boundary and 0 inside; an element surface field starts again at 0.
TEST(Remaillage, RemailleurEtChamps)
{
  enregistreEssaiPorteur();
  Bavard silence;
  DossierPartage dossier;
  lanceCas(dossier, donnees(dossier, "{ Qualite= Q }", "{ Champ= Q }", champsPorteur), [] {
    ModeleMaillage& mod = modeleMaillageEssai();
    remplitNoeuds("Lin", lineaire);
    remplitNoeuds("Bord", lineaire);
    Partitionnement* ancien = mod.donnePartitionnementPropre();
    Champ_Par* constant = champ("K");
    std::istringstream vide;
    const std::string sortie = remailleEnCapturant(mod, vide);
    EXPECT_EQ(compteDanger(sortie), 0) << sortie;

    const MaillageT& m = maillageEssai();
    Partitionnement* nouveau = mod.donnePartitionnementPropre();
    EXPECT_NE(nouveau, ancien);
    EXPECT_NEAR(mesureTotale(m), 20.0, 1e-10);
    EXPECT_EQ(dynamic_cast<EssaiPorteur*>(trouveModele("Porteur"))->avisRemaillage, 1);
    EXPECT_EQ(mod.donneNbTransferts(), 1);

    const Champ_Par* lin = champ("Lin");
    const Champ_Par* bord = champ("Bord");
    const Champ_Par* drapeau = champ("Noeuds");
    ASSERT_EQ(lin->getPartitionnement(), nouveau);
    ASSERT_EQ(bord->getPartitionnement(), nouveau);
    const int n = m.donneNbNoeuds(), premier = m.donnePremierIndice();
    ASSERT_EQ(lin->getNbTotal(), premier + n + m.nbNoeudsRecouvrement());
    for (int k = premier; k < premier + n + m.nbNoeudsRecouvrement(); ++k) {
      const double* x = k < premier + n ? m.donneCoordonneesNoeud(k)
                                        : m.donneCoordonneesExternes() + 2 * (k - premier - n);
      EXPECT_NEAR(lin->getValeur(k, 0), lineaire(x), 1e-10) << "node entry " << k;
      const bool surBord = x[0] == 0.0 || x[0] == 5.0 || x[1] == 0.0 || x[1] == 4.0;
      EXPECT_EQ(drapeau->getValeur(k, 0), surBord ? 1.0 : 0.0) << "node entry " << k;
      if (k < premier + n) {
        EXPECT_NEAR(bord->getValeur(k, 0), surBord ? lineaire(x) : 0.0, 1e-10) << "node entry " << k;
      }
    }

    const Champ_Par* cst = champ("Cst");
    ASSERT_EQ(cst->getPartitionnement(), nouveau);
    ASSERT_EQ(cst->getIndiceFin(), m.donneNbEntites(ELEMENTS));
    for (int e = 0; e < cst->getNbTotal(); ++e) EXPECT_EQ(cst->getValeur(e, 0), 7.0) << "element " << e;

    // The constant moved with the partitioning, value and object kept.
    EXPECT_EQ(champ("K"), constant);
    EXPECT_EQ(constant->getPartitionnement(), nouveau);
    EXPECT_EQ(constant->getValeur(0, 0), 5.0);

    const Champ_Par* surfE = champ("SurfE");
    ASSERT_EQ(surfE->getPartitionnement(), nouveau);
    for (int e = 0; e < surfE->getNbTotal(); ++e) EXPECT_EQ(surfE->getValeur(e, 0), 0.0) << "element " << e;

    const Champ_Par* q = champ("Q");
    ASSERT_EQ(static_cast<int>(mod.donneQualitesRemaillage().size()), m.nbElementsLocaux());
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      EXPECT_GT(q->getValeur(e, 0), 0.0) << "element " << e;
      EXPECT_LE(q->getValeur(e, 0), 1.0) << "element " << e;
    }
  });
}

// The same in three dimensions on a box of tetrahedra: the linear field exact
// at every node, the element field kept, the volume kept.
TEST(Remaillage, RemailleurEnVolume)
{
  enregistreEssaiPorteur();
  Bavard silence;
  DossierPartage dossier;
  const MaillageGenere boite = generateur::boiteTetraedres(3, 3, 2, false);
  std::string texte = blocMaillage(dossier, boite);
  texte.replace(texte.find("{ Data= "), 8, "{ Data= { HAdaptation= { Compactage= 1 } } ");
  texte += "{ Porteur= { Type= EssaiPorteur } { Dependance= { Maillage= Maillage } }\n"
           "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Lin } }\n"
           "          { Champ= { Type= P0_Scalaire_Par } { Nom= Cst } { Data= ValeurItem 1 7 } } } }\n";
  lanceCas(dossier, texte, [] {
    remplitNoeuds("Lin", lineaire3);
    const double volume = mesureTotale(maillageEssai());
    std::istringstream vide;
    const std::string sortie = remailleEnCapturant(modeleMaillageEssai(), vide);
    EXPECT_EQ(compteDanger(sortie), 0) << sortie;
    const MaillageT& m = maillageEssai();
    EXPECT_NEAR(mesureTotale(m), volume, 1e-10);
    const Champ_Par* lin = champ("Lin");
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      EXPECT_NEAR(lin->getValeur(k, 0), lineaire3(m.donneCoordonneesNoeud(k)), 1e-10) << "node " << k;
    const Champ_Par* cst = champ("Cst");
    ASSERT_EQ(cst->getIndiceFin(), m.donneNbEntites(ELEMENTS));
    for (int e = 0; e < cst->getNbTotal(); ++e) EXPECT_EQ(cst->getValeur(e, 0), 7.0) << "element " << e;
  });
}

// The script the mesher is handed, by remeshing code (no "Taille" field, a
// field of one component, a field of d x d) and boundary settings, or the
// whole script stream when the model reads its script from a file; the size
// and metric arrays hold the field's entries 0 .. nbn unchanged, the ghosts'
// refreshed from their owners.
TEST(Remaillage, ScriptsEtTableaux)
{
  enregistreEssaiPorteur();
  Bavard silence;
  struct Cas {
    const char* nom;
    std::string adaptation;
    int composantes; // of the size field, 0 for none
    std::string script;
    int typeMetrique;
    std::string fichier = ""; // "Scripts.RemaillageKWD": the stream's text
  };
  const std::string fin = "3\n0 1\nf\n";
  const Cas cas[] = {
      {"libre", "", 0, fin, -1},
      {"libre sans creation", "{ CreationNoeuds= C }", 0, "4\n2\n" + fin, -1},
      {"libre, frontiere ignoree", "{ PrecisionFrontiere= 0.001 } { FrontiereBloquee= 1 }", 0, fin, -1},
      {"tailles", "{ Taille= T }", 1, "5\n5\n" + fin, -1},
      {"tailles, precision", "{ Taille= T } { PrecisionFrontiere= 0.001 }", 1, "4\n5\n4\n5\n0.001\n5\n5\n" + fin, -1},
      {"tailles, bloquee", "{ Taille= T } { FrontiereBloquee= 1 }", 1, "5\n5\n4\n5\n" + fin, -1},
      {"tailles, precision et bloquee", "{ Taille= T } { PrecisionFrontiere= 0.01 } { FrontiereBloquee= 1 }", 1,
       "4\n5\n4\n5\n0.01\n5\n5\n" + fin, -1},
      {"tailles sans creation", "{ Taille= T } { CreationNoeuds= C }", 1, "5\n5\n4\n2\n" + fin, -1},
      {"metrique", "{ Taille= T }", 4, "5\n5\n" + fin, 1},
      {"metrique 4", "{ Taille= T } { Metrique= 1 }", 4, "5\n5\n" + fin, 4},
      {"metrique, bloquee", "{ Taille= T } { FrontiereBloquee= 1 } { CreationNoeuds= C }", 4, "5\n5\n4\n5\n4\n2\n" + fin,
       1},
      {"fichier, libre", "{ CreationNoeuds= C }", 0, "7\n0 1\nf", -1, "7\n0 1\nf"},
      {"fichier, tailles", "{ Taille= T } { PrecisionFrontiere= 0.001 }", 1, "9\n", -1, "9\n"},
      {"fichier, metrique", "{ Taille= T } { FrontiereBloquee= 1 }", 4, "3\n0 1\nf\n", 1, "3\n0 1\nf\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierPartage dossier;
    const std::string type = c.composantes == 4 ? "P1_Tenseur_Par } { Data= ValeurItem 4 1 0 0 1" : "P1_Scalaire_Par";
    const std::string champs = "{ Champ= { Type= " + type + " } { Nom= T } }\n"
                               "          { Champ= { Type= P0C_Scalaire_Par } { Nom= C } { Data= ValeurItem 1 0 } }";
    std::string parametres = "{ Champ= C }";
    if (c.composantes > 0) parametres += " { Champ= T }";
    const std::string scripts =
        c.fichier.empty() ? "" : "{ Partitionnement= { Scripts= { RemaillageKWD= script.txt } } } ";
    lanceCas(dossier, donnees(dossier, c.adaptation, parametres, champs, scripts), [&c] {
      Doublure doublure;
      const MaillageT& m = maillageEssai();
      Champ_Par* t = champ("T");
      // Own entries: a value of the node's position and component; ghosts
      // spoilt, so that only a refresh gives them their owners' values.
      auto valeur = [](const double* x, int j) { return 1.0 + x[0] + 10.0 * x[1] + 100.0 * j; };
      const int n = m.donneNbNoeuds(), premier = m.donnePremierIndice(), cT = t->getNbComposantes();
      for (int k = 0; k < t->getNbTotal(); ++k)
        for (int j = 0; j < cT; ++j)
          *t->getAdresseValeur(k, j) = k == 0 ? -5.0 : k < premier + n ? valeur(m.donneCoordonneesNoeud(k), j) : -1.0;
      std::istringstream flux(c.fichier);
      remailleEnCapturant(modeleMaillageEssai(), flux);
      EXPECT_EQ(enregistre.script, c.script);
      EXPECT_EQ(enregistre.typeMetrique, c.typeMetrique);
      const std::vector<double>& tableau = c.composantes == 1 ? enregistre.tailles : enregistre.metriques;
      if (c.composantes == 0) {
        EXPECT_TRUE(enregistre.tailles.empty() && enregistre.metriques.empty());
        return;
      }
      ASSERT_EQ(static_cast<int>(tableau.size()), (enregistre.nbn + 1) * c.composantes);
      for (int j = 0; j < c.composantes; ++j) EXPECT_EQ(tableau[j], -5.0) << "entry 0";
      for (int k = 1; k <= enregistre.nbn; ++k)
        for (int j = 0; j < c.composantes; ++j)
          EXPECT_EQ(tableau[k * c.composantes + j], valeur(&enregistre.coordonnees[k * enregistre.dim], j))
              << "node " << k << " component " << j;
    });
  }
}

// A node the mesher returns outside the old mesh is reported by its process
// ("Danger !!! " and its number, then its coordinates) and every node field
// there is 0; the other nodes keep the interpolated values.
TEST(Remaillage, NoeudHorsAncienMaillage)
{
  enregistreEssaiPorteur();
  Bavard silence;
  DossierPartage dossier;
  lanceCas(dossier, donnees(dossier, "", "", champsPorteur), [] {
    Doublure doublure;
    enregistre.deplaceNoeudLibre = true;
    remplitNoeuds("Lin", lineaire);
    std::istringstream vide;
    const std::string sortie = remailleEnCapturant(modeleMaillageEssai(), vide);
    // The elements around the moved node may lie outside too.
    EXPECT_GE(compteDanger(sortie), enregistre.deplaces) << sortie;
    EXPECT_GT(somme(enregistre.deplaces), 0) << "some process moved a node";
    const MaillageT& m = maillageEssai();
    const Champ_Par* lin = champ("Lin");
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      const bool dehors = x[0] > 50.0;
      if (dehors) {
        EXPECT_NE(sortie.find("Danger !!! " + std::to_string(k) + "\n"), std::string::npos) << sortie;
      }
      EXPECT_NEAR(lin->getValeur(k, 0), dehors ? 0.0 : lineaire(x), 1e-10) << "node " << k;
    }
  });
}

// A field held by the embedding program: after the first remeshing the
// registry names the new field's array and the program's own array is left
// alone; after the second the first transfer's array is freed with its field
// (the sanitizers see a double or invalid free, or a leak).
TEST(Remaillage, ChampExterneSurDeuxTransferts)
{
  enregistreEssaiPorteur();
  Bavard silence;
  std::vector<double> programme(4096, 3.0);
  enregistreChampExterne("EXT", programme.data());
  DossierPartage dossier;
  lanceCas(dossier,
           donnees(dossier, "", "", "{ Champ= { Type= P1_Scalaire_Par } { Nom= Ext } { Champ_Externe= 1 } }"), [&] {
             Doublure doublure;
             ASSERT_EQ(champ("Ext")->getValeurs(), programme.data());
             std::istringstream vide1, vide2;
             remailleEnCapturant(modeleMaillageEssai(), vide1);
             const Champ_Par* premier = champ("Ext");
             EXPECT_EQ(premier->getModeStockage(), 2);
             EXPECT_EQ(donneChampExterne("EXT"), premier->getValeurs());
             EXPECT_EQ(premier->getValeur(1, 0), 3.0);
             remailleEnCapturant(modeleMaillageEssai(), vide2);
             const Champ_Par* second = champ("Ext");
             EXPECT_EQ(donneChampExterne("EXT"), second->getValeurs());
             EXPECT_EQ(second->getValeur(1, 0), 3.0);
           });
  EXPECT_EQ(programme[0], 3.0);
  retireChampExterne("EXT");
}

// "Sauvegarde": every process writes "<model>_<rank>" beside the run, a
// domain that reads back as the new mesh, coordinates exact. A model on
// entry 3 of the table of partitionings ends on entry 1, entry 3 empty.
TEST(Remaillage, SauvegardeEtTable)
{
  enregistreEssaiPorteur();
  Bavard silence;
  DossierPartage dossier;
  const std::filesystem::path avant = std::filesystem::current_path();
  std::filesystem::current_path(dossier.chemin);
  const MaillageGenere g = generateur::rectangleTriangles(5, 4, false);
  PartieEssai partie = partieDe(g, tranches(g.nbLignes() - g.nbFaces, nbProcsEssai()), rangEssai());
  Partitionnement* externe = new Partitionnement(partie.maillage.release(), 0, true);
  enregistrePartitionnement(externe, 3);
  std::string texte = donnees(dossier, "", "", "{ Champ= { Type= P0_Scalaire_Par } { Nom= G } }",
                              "{ Partitionnement= { Sauvegarde= 1 } } ");
  const std::size_t debut = texte.find("{ Mpar= ");
  texte.replace(debut, texte.find('}', debut) + 1 - debut, "{ Partition_Externe= 3 }");
  lanceCas(dossier, texte, [&] {
    Doublure doublure;
    std::istringstream vide;
    const std::string sortie = remailleEnCapturant(modeleMaillageEssai(), vide);
    const std::string base = "Maillage_" + std::to_string(rangEssai());
    EXPECT_NE(sortie.find(base + "\n"), std::string::npos) << sortie;
    EXPECT_NE(sortie.find(" fin Sauvegarde \n"), std::string::npos) << sortie;
    EXPECT_EQ(donnePartitionnement(3), nullptr);
    EXPECT_EQ(donnePartitionnement(1), modeleMaillageEssai().donnePartitionnementPropre());
    const MaillageT& m = maillageEssai();
    MaillageT relu(std::string("Maillage"));
    ASSERT_EQ(relu.donneNbNoeuds(), m.donneNbNoeuds());
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      for (int j = 0; j < 2; ++j) EXPECT_EQ(relu.donneCoordonneesNoeud(k)[j], m.donneCoordonneesNoeud(k)[j]);
    EXPECT_TRUE(std::filesystem::exists(base + ".Kwd"));
  });
  std::filesystem::current_path(avant);
  Partitionnement* dernier = donnePartitionnement(1);
  oubliePartitionnement(dernier);
  delete dernier;
}

// The quality field may be the mesh model's own field, or a parameter: it
// holds the mesher's quality of every element of the new mesh.
TEST(Remaillage, QualiteChampPropreOuParametre)
{
  enregistreEssaiPorteur();
  Bavard silence;
  const char* const q = "{ Champ= { Type= P0_Scalaire_Par } { Nom= Q } }";
  struct Cas {
    const char* nom;
    std::string parametres, champsPorteur, champsPropres;
  } cas[] = {{"own field", "", "", std::string(q) + " "}, {"parameter", "{ Champ= Q }", q, ""}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierPartage dossier;
    lanceCas(dossier, donnees(dossier, "{ Qualite= Q }", c.parametres, c.champsPorteur, c.champsPropres), [] {
      Doublure doublure;
      std::istringstream vide;
      remailleEnCapturant(modeleMaillageEssai(), vide);
      const MaillageT& m = maillageEssai();
      const Champ_Par* qualite = champ("Q");
      ASSERT_EQ(qualite->getPartitionnement(), modeleMaillageEssai().donnePartitionnementPropre());
      for (int e = 0; e < m.nbElementsLocaux(); ++e) EXPECT_EQ(qualite->getValeur(e, 0), 0.5) << "element " << e;
    });
  }
}

// A size field that exists but is not a parameter of the mesh model, or
// that no model has, is not used: the master says so once, and the mesher
// runs without sizes.
TEST(Remaillage, TailleHorsParametresSignalee)
{
  enregistreEssaiPorteur();
  Bavard silence;
  struct Cas {
    const char* nom;
    const char* taille;
    const char* raison;
  } cas[] = {{"not a parameter", "T", "n'est pas un champ parametre"}, {"no such field", "Absent", "n'existe pas"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierPartage dossier;
    const std::string adaptation = std::string("{ Taille= ") + c.taille + " }";
    lanceCas(dossier, donnees(dossier, adaptation, "", "{ Champ= { Type= P1_Scalaire_Par } { Nom= T } }"), [&c] {
      Doublure doublure;
      std::istringstream vide;
      const std::string sortie = remailleEnCapturant(modeleMaillageEssai(), vide);
      const std::string attendu = std::string("Attention : le champ de tailles ") + c.taille +
                                  " du modele Maillage " + c.raison;
      std::size_t n = 0;
      for (std::size_t p = sortie.find(attendu); p != std::string::npos; p = sortie.find(attendu, p + 1)) ++n;
      EXPECT_EQ(n, rangEssai() == 0 ? 1u : 0u) << sortie;
      EXPECT_TRUE(enregistre.tailles.empty() && enregistre.metriques.empty());
    });
  }
}

// Compaction of a mesher result: a free node no row uses goes and the higher
// nodes move down with their coordinates, states and sizes; a frozen node no
// row uses stays, with the warning.
TEST(Remaillage, Compactage)
{
  // Two triangles over nodes 1 2 4 5; node 3 unused and free, node 6 unused
  // and frozen.
  int32_t connectivite[] = {1, 2, 4, 2, 5, 4};
  double coordonnees[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  int32_t etats[] = {0, -1, 0, 0, -2, 0, -3};
  double tailles[] = {0, 10, 20, 30, 40, 50, 60};
  MaillageRemailleur m{};
  m.d = 3;
  m.dim = 2;
  m.nbn = 6;
  m.nbt = 2;
  m.connectivite = connectivite;
  m.coordonnees = coordonnees;
  m.etats = etats;
  m.tailles = tailles;
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  const int retires = compactX_maillage(nullptr, &m);
  std::fflush(stdout);
  const std::string sortie = testing::internal::GetCapturedStdout();
  EXPECT_EQ(retires, 1);
  EXPECT_EQ(m.nbn, 5);
  EXPECT_EQ(std::vector<int32_t>(connectivite, connectivite + 6), (std::vector<int32_t>{1, 2, 3, 2, 4, 3}));
  EXPECT_EQ(std::vector<double>(coordonnees + 2, coordonnees + 12), (std::vector<double>{1, 1, 2, 2, 4, 4, 5, 5, 6, 6}));
  EXPECT_EQ(std::vector<int32_t>(etats + 1, etats + 6), (std::vector<int32_t>{-1, 0, -2, 0, -3}));
  EXPECT_EQ(std::vector<double>(tailles + 1, tailles + 6), (std::vector<double>{10, 20, 40, 50, 60}));
  EXPECT_NE(sortie.find(" : iNoe 6 S= -3  WARNING Un noeud bloque est a compacter !!!!\n"), std::string::npos)
      << sortie;
}
