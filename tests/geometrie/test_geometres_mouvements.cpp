// Geometres that follow moving frames, run from data-file text at every
// process count: the frame motions one step at a time, the motion model's
// key order and saved frame file, the field and container geometres over
// the own nodes of a distributed rectangle, and the geometre model's frame
// binding and name checks.
#include <petscsys.h>

#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "geometrie/GeometreAnalytique.h"
#include "geometrie/GeometreChamp.h"
#include "geometrie/GeometreConteneur.h"
#include "geometrie/GeometreVER.h"
#include "geometrie/ModeleDeGeometres.h"
#include "geometrie/ModeleMouvementsRepere.h"
#include "geometrie/formes/FormesMaillage.h"
#include "geometrie/formes/SolveursMouvement.h"
#include "utilitaires/Processus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;

namespace {

std::string p0c(const std::string& nom, const std::vector<double>& v)
{
  const char* type = v.size() == 1 ? "P0C_Scalaire_Par" : v.size() == 9 ? "P0C_Tenseur_Par" : "P0C_Vecteur_Par";
  std::ostringstream t;
  t.precision(17);
  t << "{ Champ= { Type= " << type << " } { Nom= " << nom << " } { Data= 1 " << v.size();
  for (double x : v) t << " " << x;
  t << " } }\n";
  return t.str();
}

// A motion model "<nom>" whose frame "<nom>R" of dimension d starts at the
// origin with the unit axes, moved by the given motion blocks.
std::string modeleMouvements(const std::string& nom, int d, const std::vector<std::string>& mouvements,
                             const std::string& reste = "", std::string origine = "")
{
  std::string axes;
  for (int i = 0; i < d; ++i) {
    if (origine.size() < 2u * d) origine += " 0";
    for (int j = 0; j < d; ++j) axes += i == j ? " 1" : " 0";
  }
  std::string t = "{ " + nom + "= { Type= ModeleDeMouvements } " + reste + "\n  { Data= { Repere= { Dimension= " +
                  std::to_string(d) + " } { Nom= " + nom + "R } { Origine=" + origine + " } { Axes=" + axes + " } }\n";
  for (const std::string& m : mouvements) t += "    { SolveurMouvement= " + m + " }\n";
  return t + "  } }\n";
}

// A motion block of kind `type` in dimension d on the named fields.
std::string mouvement(const std::string& type, int d, const std::vector<std::string>& champs,
                      const std::string& reste = "")
{
  std::string noms;
  for (const std::string& c : champs) noms += " " + c;
  return "{ Type= " + type + " } { Dimension= " + std::to_string(d) + " } { Data= { NbChampParametre= " +
         std::to_string(champs.size()) + " } { ChampParametre=" + noms + " } " + reste + " }";
}

const RepereDefaut& repere(const std::string& modele)
{
  auto* m = dynamic_cast<ModeleDeMouvements*>(trouveModele(modele.c_str()));
  EXPECT_TRUE(m && m->donneRepere()) << modele;
  return *m->donneRepere();
}

std::vector<double> origine(const std::string& modele)
{
  const RepereDefaut& r = repere(modele);
  return std::vector<double>(r.donneOrigine(), r.donneOrigine() + r.donneDimension());
}

std::vector<double> axes(const std::string& modele)
{
  const RepereDefaut& r = repere(modele);
  const int d = r.donneDimension();
  return std::vector<double>(r.donneAxes(), r.donneAxes() + d * d);
}

void procheDe(const std::vector<double>& obtenu, const std::vector<double>& attendu, const std::string& quoi)
{
  ASSERT_EQ(obtenu.size(), attendu.size()) << quoi;
  for (std::size_t i = 0; i < obtenu.size(); ++i) EXPECT_NEAR(obtenu[i], attendu[i], 1e-12) << quoi << " [" << i << "]";
}

const double pi = std::acos(-1.0);

// A small box of tetrahedra: its mesh model lets the constant fields hold
// three-component vectors and 3 x 3 tensors.
const MaillageGenere& boite()
{
  static const MaillageGenere m = generateur::boiteTetraedres(4, 2, 2, false);
  return m;
}

TEST(SolveursMouvement, UnPasParGenre)
{
  DossierPartage dossier;
  // The trajectories [0, 1] and [1, 2] of a 3-D origin, in an included file.
  const std::string trajectoires = (dossier.chemin / "trajectoires.kwd").string();
  if (rangEssai() == 0)
    std::ofstream(trajectoires) << "{ MultiTrajectoires= { NbTrajectoires= 2 } }\n"
                                   "{ Trajectoires= { Trajectoire1= CourbeTabN 2 3 0 0 0 0 1 10 0 0 }\n"
                                   "                { Trajectoire2= CourbeTabN 2 3 1 0 5 0 2 0 7 0 } }\n";
  const std::string fichier = "{ Fichier: " + trajectoires + " }";
  // Flag fields live on the distributed mesh, the shape's mesh is whole on
  // every process: they are read at one process only (refused beyond, see
  // the case geometres_maillage_drapeaux).
  int nbProc = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &nbProc);
  const std::string drapeau = nbProc == 1 ? "{ NomFlag= Aucun }" : "";
  std::string texte = blocMaillage(dossier, boite()) +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=\n" +
                      p0c("Un", {1}) + p0c("Angle", {pi / 2}) + p0c("Deux", {2}) + p0c("Centre", {1, 0, 0}) +
                      p0c("Dep", {1, 2, 3}) + p0c("Dep2", {1, 2}) + p0c("Demi", {0.7}) + p0c("MoinsUnEtDemi", {-1.5}) +
                      p0c("Normale", {0, 2}) + p0c("Origine", {4, 5, 6}) +
                      p0c("Axes", {0, 1, 0, -1, 0, 0, 0, 0, 1}) + p0c("Pas", {0.5}) + p0c("VitesseOmega", {1, 0, 2}) +
                      p0c("T1", {1}) + p0c("T15", {1.5}) + p0c("T5", {5}) + " } }\n";
  texte += modeleMouvements("RotY", 3, {mouvement("SMRotation", 3, {"Un", "Angle"}, "{ Axe= 1 }")});
  texte += modeleMouvements("RotDefaut", 3, {mouvement("SMRotation", 3, {"Un", "Angle"})});
  texte += modeleMouvements("Rot7", 3, {mouvement("SMRotation", 3, {"Un", "Angle"}, "{ Axe= 7 }")});
  texte += modeleMouvements("Rot2D", 2, {mouvement("SMRotation", 2, {"Un", "Angle"}, "{ Axe= 0 }")});
  texte += modeleMouvements("Rot1D", 1, {mouvement("SMRotation", 1, {"Un", "Angle"})});
  texte += modeleMouvements("Homo1D", 1, {mouvement("SMHomothetie", 1, {"Deux", "Un"})});
  texte += modeleMouvements("Homo", 3, {mouvement("SMChampOrigine", 3, {"Centre"}),
                                        mouvement("SMTranslation", 3, {"Un", "Centre"}),
                                        mouvement("SMHomothetie", 3, {"Deux", "Centre"})});
  texte += modeleMouvements("TransOff", 3, {mouvement("SMTranslation", 3, {"Un", "Dep", "Demi"})});
  texte += modeleMouvements("TransOn", 3, {mouvement("SMTranslation", 3, {"Deux", "Dep", "MoinsUnEtDemi"})});
  texte += modeleMouvements("Normale", 2, {mouvement("SMChampNormale", 2, {"Normale"})});
  texte += modeleMouvements("OrigineOff", 3, {mouvement("SMChampOrigine", 3, {"Origine", "Demi"})});
  texte += modeleMouvements("OrigineAxes", 3, {mouvement("SMChampOrigineAxes", 3, {"Origine", "Axes"})});
  texte += modeleMouvements("AxesSeuls", 3, {mouvement("SMChampAxes", 3, {"Axes"})});
  texte += modeleMouvements("Rigide2D", 2, {mouvement("SMCorpsRigide", 2, {"Pas", "VitesseOmega"})});
  texte += modeleMouvements("Traj1", 3, {mouvement("SMTrajectoire", 3, {"T1"}, fichier)});
  texte += modeleMouvements("Traj15", 3, {mouvement("SMTrajectoire", 3, {"T15"}, fichier)});
  texte += modeleMouvements("Traj5", 3, {mouvement("SMTrajectoire", 3, {"T5"}, fichier)});
  texte += modeleMouvements("TransPuisHomo", 3, {mouvement("SMTranslation", 3, {"Un", "Centre"}),
                                                 mouvement("SMHomothetie", 3, {"Deux", "Origine"})});

  lanceCas(dossier, texte, [&] {
    for (const char* m : {"RotY", "RotDefaut", "Rot7", "Rot2D", "Rot1D", "Homo1D", "Homo", "TransOff", "TransOn",
                          "Normale", "OrigineOff", "OrigineAxes", "AxesSeuls", "Rigide2D", "Traj1", "Traj15", "Traj5",
                          "TransPuisHomo"})
      trouveModele(m)->Resoudre();
    // A quarter turn about y takes x to -z and z to x; about z (the default
    // and any number past 2) x to y and y to -x.
    procheDe(axes("RotY"), {0, 0, -1, 0, 1, 0, 1, 0, 0}, "RotY");
    procheDe(axes("RotDefaut"), {0, 1, 0, -1, 0, 0, 0, 0, 1}, "RotDefaut");
    procheDe(axes("Rot7"), {0, 1, 0, -1, 0, 0, 0, 0, 1}, "Rot7");
    // 2-D: in the plane, whatever the axis number.
    procheDe(axes("Rot2D"), {0, 1, -1, 0}, "Rot2D");
    procheDe(axes("Rot1D"), {1}, "Rot1D");
    procheDe(axes("Homo1D"), {1}, "Homo1D");
    // Origin (2, 0, 0) scaled by 2 about (1, 0, 0): (3, 0, 0), axes doubled.
    procheDe(origine("Homo"), {3, 0, 0}, "Homo");
    procheDe(axes("Homo"), {2, 0, 0, 0, 2, 0, 0, 0, 2}, "Homo");
    // A switch of 0.7 truncates to 0; -1.5 is on (and f1 is scaled by f0).
    procheDe(origine("TransOff"), {0, 0, 0}, "TransOff");
    procheDe(origine("TransOn"), {2, 4, 6}, "TransOn");
    procheDe(axes("Normale"), {0, 1, -1, 0}, "Normale");
    procheDe(origine("OrigineOff"), {0, 0, 0}, "OrigineOff");
    procheDe(origine("OrigineAxes"), {4, 5, 6}, "OrigineAxes");
    procheDe(axes("OrigineAxes"), {0, 1, 0, -1, 0, 0, 0, 0, 1}, "OrigineAxes");
    procheDe(axes("AxesSeuls"), {0, 1, 0, -1, 0, 0, 0, 0, 1}, "AxesSeuls");
    // Two fields: omega is the value of f1 after the velocity (2); from the
    // origin, one step of 0.5 moves by 0.5 v and turns each axis by 0.5 w.
    procheDe(origine("Rigide2D"), {0.5, 0}, "Rigide2D");
    const double l = std::sqrt(1.0 + 1.0);
    procheDe(axes("Rigide2D"), {1 / l, 1 / l, -1 / l, 1 / l}, "Rigide2D");
    // t = 1 lies in the first trajectory (its last row), 1.5 only in the
    // second; t = 5 in none: the first, clamped to its last row.
    procheDe(origine("Traj1"), {10, 0, 0}, "Traj1");
    procheDe(origine("Traj15"), {0, 6, 0}, "Traj15");
    procheDe(origine("Traj5"), {10, 0, 0}, "Traj5");
    // Key order: a translation by (1, 0, 0), then a scaling by 2 about
    // (4, 5, 6).
    procheDe(origine("TransPuisHomo"), {-2, -5, -6}, "TransPuisHomo");
    // The frames keep moving from where the last step left them.
    trouveModele("TransOn")->Resoudre();
    procheDe(origine("TransOn"), {4, 8, 12}, "TransOn, second step");
  });
}

// A field that is not constant moves every process's copy of the frame
// alike: by its value at one node (a node field) or one element (an element
// field whose own values are the rank + 1), the same on every process.
TEST(SolveursMouvement, ChampNonConstantLuALaMemeEntite)
{
  DossierPartage dossier;
  std::string texte = blocMaillage(dossier, boite()) +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= X } { Data= ValeurItem 1 0 } }\n"
                      "    { Champ= { Type= P0_Scalaire_Par } { Nom= Rang } { Data= ValeurItem 1 0 } }\n" +
                      p0c("Un", {1}) + " } }\n";
  texte += modeleMouvements("ParNoeud", 1, {mouvement("SMChampOrigine", 1, {"X"})});
  texte += modeleMouvements("ParElement", 1, {mouvement("SMTranslation", 1, {"Un", "Rang"})});
  lanceCas(dossier, texte, [&] {
    // x + 10 at every node: no node gives less than 10.
    remplitNoeuds("X", [](const double* x) { return x[0] + 10.0; });
    int rang = 0;
    MPI_Comm_rank(communicateur(), &rang);
    Champ_Par* parElement = essai::champ("Rang");
    for (int i = parElement->getIndiceDebut(); i < parElement->getIndiceFin(); ++i)
      parElement->donneValeurs(i)[0] = rang + 1.0;
    trouveModele("ParNoeud")->Resoudre();
    trouveModele("ParElement")->Resoudre();
    for (const char* m : {"ParNoeud", "ParElement"}) {
      const double o = origine(m)[0];
      double bornes[2] = {o, -o};
      MPI_Allreduce(MPI_IN_PLACE, bornes, 2, MPI_DOUBLE, MPI_MIN, communicateur());
      EXPECT_EQ(bornes[0], o) << m;
      EXPECT_EQ(-bornes[1], o) << m;
    }
    // The value of an own node of some process.
    Champ_Par* x = essai::champ("X");
    int trouve = 0;
    for (int i = x->getIndiceDebut(); i < x->getIndiceFin(); ++i)
      trouve |= x->getValeur(i, 0) == origine("ParNoeud")[0];
    MPI_Allreduce(MPI_IN_PLACE, &trouve, 1, MPI_INT, MPI_MAX, communicateur());
    EXPECT_EQ(trouve, 1);
    EXPECT_GE(origine("ParNoeud")[0], 10.0);
    // The master's element value: rank + 1 of the master.
    EXPECT_EQ(origine("ParElement")[0], rangProcessusMaitre() + 1.0);
  });
}

// The saved frame: "<frame>_<counter>.kwd", written by the master only.
TEST(ModeleDeMouvements, SauvegardeDuRepere)
{
  DossierPartage dossier;
  const std::filesystem::path avant = std::filesystem::current_path();
  std::filesystem::current_path(dossier.chemin);
  struct Cas {
    const char* modele;
    double demande, compteur;
    const char* fichier; // "" : nothing written
  };
  const Cas cas[] = {
    {"Douze", 1, 12.9, "DouzeR_12.kwd"},
    {"Negatif", 1, -0.5, "NegatifR_0.kwd"},
    {"NonDemande", 0, 4, ""},
  };
  // Flag fields live on the distributed mesh, the shape's mesh is whole on
  // every process: they are read at one process only (refused beyond, see
  // the case geometres_maillage_drapeaux).
  int nbProc = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &nbProc);
  const std::string drapeau = nbProc == 1 ? "{ NomFlag= Aucun }" : "";
  std::string texte = blocMaillage(dossier, boite()) +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=\n" +
                      p0c("Un", {1}) + p0c("Dep", {1, 0.5, 0});
  for (const Cas& c : cas)
    texte += p0c(std::string("S") + c.modele, {c.demande}) + p0c(std::string("C") + c.modele, {c.compteur});
  texte += " } }\n";
  for (const Cas& c : cas) {
    const std::string m = c.modele;
    texte += modeleMouvements(m, 3, {mouvement("SMTranslation", 3, {"Un", "Dep"})},
                              "{ Dependance= { Champ= S" + m + " } { Champ= C" + m + " } } { Sauvegarde= S" + m +
                                " } { Compteur= C" + m + " }");
  }
  // Without "Sauvegarde": never written.
  texte += modeleMouvements("Jamais", 3, {mouvement("SMTranslation", 3, {"Un", "Dep"})});

  lanceCas(dossier, texte, [&] {
    for (const Cas& c : cas) trouveModele(c.modele)->Resoudre();
    trouveModele("Jamais")->Resoudre();
    MPI_Barrier(communicateur());
    for (const Cas& c : cas) {
      if (!*c.fichier) continue;
      std::ifstream f(dossier.chemin / c.fichier);
      ASSERT_TRUE(f) << c.fichier;
      std::stringstream lu;
      lu << f.rdbuf();
      EXPECT_EQ(lu.str(), std::string("{ Repere= \n\t{ Dimension= 3 } \n\t{ Nom= ") + c.modele +
                              "R } \n\t{ Origine= 1 0.5 0  } \n\t{ Axes= 1 0 0 0 1 0 0 0 1  } \n }\n")
        << c.fichier;
    }
    int nbFichiers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dossier.chemin))
      if (e.path().filename().string().find("R_") != std::string::npos) ++nbFichiers;
    EXPECT_EQ(nbFichiers, 2) << "only the requested saves, no temporary left";
  });
  std::filesystem::current_path(avant);
}

// The field geometre over the own nodes of the rectangle, the container of
// three balls (each in a frame of its own) with its activation fields, and a
// ball that follows its moving frame.
TEST(ModeleDeGeometres, GeometresSurLesNoeuds)
{
  DossierPartage dossier;
  // Flag fields live on the distributed mesh, the shape's mesh is whole on
  // every process: they are read at one process only (refused beyond, see
  // the case geometres_maillage_drapeaux).
  int nbProc = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &nbProc);
  const std::string drapeau = nbProc == 1 ? "{ NomFlag= Aucun }" : "";
  std::string texte = blocMaillage(dossier, boite()) +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= X } { Data= ValeurItem 1 0 } }\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Sortie } { Data= ValeurItem 1 0 } }\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Tolerance } { Data= ValeurItem 1 0 } }\n" +
                      p0c("Un", {1}) + p0c("Dep", {1, 0, 0}) + p0c("Actifs101", {1, 0, 1}) +
                      p0c("Actifs0999", {1, 0.999, 1}) + p0c("Aucun", {0, 0, 0}) + p0c("Premier0", {0, 1, 1}) +
                      " } }\n";
  texte += modeleMouvements("Mvt", 3, {mouvement("SMTranslation", 3, {"Un", "Dep"})});
  // Balls of radius 1.5 about (0, 0, 0), 1.2 about (2, 1, 1), 1.5 about
  // (4, 2, 2): no node of the unit grid lies on a sphere.
  texte += modeleMouvements("F0", 3, {}) + modeleMouvements("F1", 3, {}, "", " 2 1 1") +
           modeleMouvements("F2", 3, {}, "", " 4 2 2");
  const auto boule = [](const std::string& nom, const std::string& repere, double rayon) {
    return "    { Geometre= { Type= GeometreAnalytique } { Nom= " + nom + " }\n      { Data= { Repere= " + repere +
           " } { Forme= { Type= Boule } { Dimension= 3 } { Data= { Rayon= " + std::to_string(rayon) + " } } } } }\n";
  };
  const auto champ = [](const std::string& nom, const std::string& seuils) {
    return "{ Geometre= { Type= GeometreChamp } { Nom= " + nom + " } { Data= { Champ= X } " + seuils + " } }\n";
  };
  const auto conteneur = [](const std::string& nom, const std::string& cles) {
    return "{ Geometre= { Type= GeometreConteneur } { Nom= " + nom + " } { Geometre= B0 } { Geometre= B1 } "
           "{ Geometre= B2 } " + cles + " }\n";
  };
  texte += "{ Geo= { Type= ModeleDeGeometres } { Dependance= { Modele= Mvt } { Modele= F0 } { Modele= F1 } "
           "{ Modele= F2 } }\n  { Data=\n" +
           boule("B0", "F0R", 1.5) + boule("B1", "F1R", 1.2) + boule("B2", "F2R", 1.5) + boule("Boule", "MvtR", 0.5) +
           champ("Milieu", "{ ValeurSeuilMin= 2 } { ValeurSeuilMax= 3 }") + champ("HautX", "{ ValeurSeuilMin= 4 }") +
           champ("Tout", "") + conteneur("Union", "") + conteneur("Inter0", "{ Intersection= 0 }") +
           conteneur("Complement", "{ Complementaire= 1 }") + conteneur("Actif101", "{ Champ= Actifs101 }") +
           conteneur("Actif0999", "{ Champ= Actifs0999 }") + conteneur("Aucun", "{ Champ= Aucun }") +
           conteneur("AucunComplement", "{ Champ= Aucun } { Complementaire= 1 }") +
           conteneur("InterPremier0", "{ Intersection= i } { Champ= Premier0 }") +
           "{ Geometre= { Type= GeometreConteneur } { Nom= Inter01 } { Geometre= B0 } { Geometre= Union } "
           "{ Intersection= x } }\n"
           "  } }\n";

  lanceCas(dossier, texte, [&] {
    remplitNoeuds("X", [](const double* x) { return x[0]; });
    Champ_Par* sortie = essai::champ("Sortie");
    Champ_Par* tolerance = essai::champ("Tolerance");
    Champ_Par* coord = essai::champ("Coord");
    auto* maillage = sortie->getPartitionnement()->donneMaillage();
    int nbDedans = 0;
    const auto verifie = [&](const char* nom, const std::function<bool(const double*)>& dedans) {
      SCOPED_TRACE(nom);
      Geometre** g = trouveGeometre(nom);
      ASSERT_TRUE(g && *g);
      sortie->initialise(-1.0);
      EXPECT_EQ((*g)->remplitIndicatrice(maillage, sortie, tolerance), maillage->donneNbNoeuds());
      for (int i = sortie->getIndiceDebut(); i < sortie->getIndiceFin(); ++i) {
        const double* x = coord->getAdresseValeur(i, 0);
        EXPECT_EQ(sortie->getValeur(i, 0), dedans(x) ? 1.0 : 0.0) << "x = " << x[0] << " " << x[1] << " " << x[2];
        EXPECT_EQ((*g)->estDedansNoeud(maillage, i, 0.0), dedans(x)) << "x = " << x[0] << " " << x[1] << " " << x[2];
        nbDedans += dedans(x);
      }
      // Ghost entries are not written.
      for (int i = sortie->getIndiceFin(); i < sortie->getIndiceDebut() + sortie->getNbAvecRecouvrement(); ++i)
        EXPECT_EQ(sortie->getValeur(i, 0), -1.0);
    };
    const auto dans = [](const double* x, double cx, double cy, double cz, double r) {
      return (x[0] - cx) * (x[0] - cx) + (x[1] - cy) * (x[1] - cy) + (x[2] - cz) * (x[2] - cz) < r * r;
    };
    const auto b0 = [&](const double* x) { return dans(x, 0, 0, 0, 1.5); };
    const auto b1 = [&](const double* x) { return dans(x, 2, 1, 1, 1.2); };
    const auto b2 = [&](const double* x) { return dans(x, 4, 2, 2, 1.5); };
    // The field geometre: bounds inside, no bound everything.
    verifie("Milieu", [](const double* x) { return x[0] >= 2 && x[0] <= 3; });
    verifie("HautX", [](const double* x) { return x[0] >= 4; });
    verifie("Tout", [](const double*) { return true; });
    verifie("Union", [&](const double* x) { return b0(x) || b1(x) || b2(x); });
    // "0" is a character like any other: an intersection.
    verifie("Inter0", [&](const double* x) { return b0(x) && b1(x) && b2(x); });
    verifie("Inter01", [&](const double* x) { return b0(x); });
    verifie("Complement", [&](const double* x) { return !(b0(x) || b1(x) || b2(x)); });
    verifie("Actif101", [&](const double* x) { return b0(x) || b2(x); });
    verifie("Actif0999", [&](const double* x) { return b0(x) || b2(x); });
    verifie("Aucun", [](const double*) { return false; });
    verifie("AucunComplement", [](const double*) { return true; });
    // Only B1 and B2 active.
    verifie("InterPremier0", [&](const double* x) { return b1(x) && b2(x); });
    int total = nbDedans;
    MPI_Allreduce(&nbDedans, &total, 1, MPI_INT, MPI_SUM, communicateur());
    EXPECT_GT(total, 0);

    // Distances: union the largest, intersection the smallest, complement
    // the opposite; none active: the lowest double.
    const double p[3] = {1, 1, 1};
    const double d0 = 1.5 - std::sqrt(3.0), d1 = 1.2 - 1.0, d2 = 1.5 - std::sqrt(11.0);
    EXPECT_DOUBLE_EQ((*trouveGeometre("Union"))->distanceSignee(p), std::max({d0, d1, d2}));
    EXPECT_DOUBLE_EQ((*trouveGeometre("Complement"))->distanceSignee(p), -std::max({d0, d1, d2}));
    EXPECT_DOUBLE_EQ((*trouveGeometre("Inter0"))->distanceSignee(p), std::min({d0, d1, d2}));
    EXPECT_DOUBLE_EQ((*trouveGeometre("InterPremier0"))->distanceSignee(p), std::min(d1, d2));
    EXPECT_DOUBLE_EQ((*trouveGeometre("Actif101"))->distanceSignee(p), std::max(d0, d2));
    EXPECT_EQ((*trouveGeometre("Aucun"))->distanceSignee(p), -std::numeric_limits<double>::max());
    EXPECT_EQ((*trouveGeometre("AucunComplement"))->distanceSignee(p), std::numeric_limits<double>::max());

    // The field geometre at a point: no value (NaN), so inside; its node
    // distance is the field's value.
    EXPECT_TRUE(std::isnan((*trouveGeometre("HautX"))->distanceSignee(p)));
    EXPECT_TRUE((*trouveGeometre("HautX"))->estDedans(p, 0.0));
    sortie->initialise(-1.0);
    (*trouveGeometre("Milieu"))->remplitDistance(maillage, sortie);
    for (int i = sortie->getIndiceDebut(); i < sortie->getIndiceFin(); ++i)
      EXPECT_EQ(sortie->getValeur(i, 0), coord->getValeur(i, 0));

    // The ball follows its frame: after a translation by (1, 0), a point p
    // answers what p - (1, 0) answered before.
    Geometre& suivie = **trouveGeometre("Boule");
    const double dedans[3] = {0.2, 0.0, 0.0}, dehors[3] = {1.2, 0.0, 0.0};
    EXPECT_TRUE(suivie.estDedans(dedans, 0.0));
    EXPECT_FALSE(suivie.estDedans(dehors, 0.0));
    const double avant = suivie.distanceSignee(dedans);
    trouveModele("Mvt")->Resoudre();
    trouveModele("Geo")->Resoudre();
    EXPECT_FALSE(suivie.estDedans(dedans, 0.0));
    EXPECT_TRUE(suivie.estDedans(dehors, 0.0));
    EXPECT_DOUBLE_EQ(suivie.distanceSignee(dehors), avant);
  });
}

// The frame of the first listed motion model of that name; a model without
// geometres answers null.
TEST(ModeleDeGeometres, PremierRepereDuNom)
{
  DossierPartage dossier;
  std::string texte = blocMaillage(dossier) +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=\n" +
                      p0c("Un", {1}) + " } }\n";
  // Two models with frames both named "R".
  for (const char* m : {"A", "B"})
    texte += std::string("{ ") + m +
             "= { Type= ModeleDeMouvements }\n"
             "  { Data= { Repere= { Dimension= 2 } { Nom= R } { Origine= 0 0 } { Axes= 1 0 0 1 } } } }\n";
  texte += "{ Geo= { Type= ModeleDeGeometres } { Dependance= { Modele= B } { Modele= A } }\n"
           "  { Data= { Geometre= { Type= GeometreAnalytique } { Nom= G }\n"
           "      { Data= { Repere= R } { Forme= { Type= Boule } { Dimension= 2 } { Data= { Rayon= 1 } } } } } } }\n"
           "{ Vide= { Type= ModeleDeGeometres } }\n";
  lanceCas(dossier, texte, [&] {
    auto& g = dynamic_cast<GeometreAnalytique&>(**trouveGeometre("G"));
    EXPECT_EQ(g.donneRepere(), dynamic_cast<ModeleDeMouvements*>(trouveModele("B"))->donneRepere());
    EXPECT_EQ(trouveModele("Vide")->donneGeometre("G"), nullptr);
    EXPECT_EQ(trouveModele("Geo")->donneGeometre("G"), trouveGeometre("G"));
  });
}

// A volume element of two Voronoi cells in the box [0, 2] x [0, 1] (sites
// (0.5, 0.5) and (1.5, 0.5), cell 0 shrunk by 0.1) in a frame at (1, 0)
// that a motion moves by (1, 0), and a container of it with a three-cell
// one.
TEST(ModeleDeGeometres, VolumeElementDansSonRepere)
{
  DossierPartage dossier;
  std::string texte = blocMaillage(dossier, boite()) +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=\n" +
                      p0c("Un", {1}) + p0c("Dep", {1, 0}) + " } }\n";
  texte += modeleMouvements("Mvt", 2, {mouvement("SMTranslation", 2, {"Un", "Dep"})}, "", " 1 0");
  const auto ver = [](const std::string& nom, const std::string& donnees) {
    return "    { Geometre= { Type= GeometreVER } { Nom= " + nom +
           " }\n      { Data= { Repere= MvtR } { Forme= { Type= Voronoi } { Dimension= 2 } { Data= " + donnees +
           " } } } }\n";
  };
  texte += "{ Geo= { Type= ModeleDeGeometres } { Dependance= { Modele= Mvt } }\n  { Data=\n" +
           ver("Deux", "{ NbSites= 2 } { Dimensions= 2 1 } { CoorSites= 0.5 0.5 1.5 0.5 } { Epsilons= 0.1 0 }") +
           ver("Trois", "{ NbSites= 3 } { Dimensions= 2 1 } { CoorSites= 0.5 0.5 1.5 0.5 1.0 0.1 }") +
           "    { Geometre= { Type= GeometreConteneur } { Nom= Les2 } { Geometre= Deux } { Geometre= Trois } }\n"
           "  } }\n";
  lanceCas(dossier, texte, [&] {
    auto& g = dynamic_cast<GeometreVER&>(**trouveGeometre("Deux"));
    ASSERT_NE(g.donneFormeVER(), nullptr);
    EXPECT_EQ(g.donneRepere(), dynamic_cast<ModeleDeMouvements*>(trouveModele("Mvt"))->donneRepere());
    EXPECT_EQ(g.nbCellules, 2);
    EXPECT_EQ(g.nbSites, 2);
    EXPECT_EQ(g.nbCouleurs, 2);
    EXPECT_NE(g.couleurCellule(0), g.couleurCellule(1));
    // The cells, colours and whole region at the global point x, which is
    // (0.8, 0.3) in the frame.
    const auto verifieEn = [&](const double* x) {
      EXPECT_NEAR(g.distanceCellule(0, x), 0.2 - 0.1, 1e-12);
      EXPECT_NEAR(g.distanceCellule(1, x), -0.2, 1e-12);
      EXPECT_NEAR(g.distanceSignee(x), 0.1, 1e-12);
      EXPECT_TRUE(g.estDedansCellule(0, x, 0.0));
      EXPECT_FALSE(g.estDedansCellule(1, x, 0.0));
      EXPECT_TRUE(g.estDedansCellule(1, x, 0.25));
      EXPECT_TRUE(g.estDedans(x, 0.0));
      EXPECT_NEAR(g.distanceCouleur(g.couleurCellule(1), x), -0.2, 1e-12);
      EXPECT_NEAR(g.distanceCouleur(g.couleurCellule(0), x), 0.1, 1e-12);
      EXPECT_TRUE(g.estDedansCouleur(g.couleurCellule(0), x, 0.0));
      EXPECT_FALSE(g.estDedansCouleur(g.couleurCellule(1), x, 0.0));
    };
    const double x[2] = {1.8, 0.3};
    verifieEn(x);
    // About a centre the frame's axes act on the offset alone: the centre
    // (1, 0) added back leaves x itself, (1.8, 0.3) in the box; without it
    // the offset (0.8, 0.3).
    const double centre[2] = {1.0, 0.0};
    EXPECT_DOUBLE_EQ(g.distanceSigneeRelative(x, centre, 1), g.donneFormeVER()->distanceSignee(x));
    EXPECT_NEAR(g.distanceSigneeRelative(x, centre, 0), 0.1, 1e-12);
    // A cell or colour it does not have lies nowhere.
    const double bas = -std::numeric_limits<double>::max();
    EXPECT_FALSE(g.estDedansCellule(2, x, 1e9));
    EXPECT_EQ(g.distanceCellule(2, x), bas);
    EXPECT_FALSE(g.estDedansCouleur(2, x, 1e9));
    EXPECT_EQ(g.distanceCouleur(2, x), bas);
    EXPECT_EQ(g.couleurCellule(2), -1);

    // The container holds the larger count and asks each member only about
    // the cells it has.
    Geometre& les2 = **trouveGeometre("Les2");
    Geometre& trois = **trouveGeometre("Trois");
    EXPECT_EQ(les2.nbCellules, 3);
    EXPECT_EQ(les2.distanceCellule(2, x), trois.distanceCellule(2, x));
    EXPECT_EQ(les2.estDedansCellule(2, x, 0.0), trois.estDedansCellule(2, x, 0.0));

    // The geometre follows its frame: moved by (1, 0), x + (1, 0) answers
    // what x answered.
    trouveModele("Mvt")->Resoudre();
    trouveModele("Geo")->Resoudre();
    const double y[2] = {2.8, 0.3};
    verifieEn(y);
  });
}

// Load lines: the volume-element geometre after the three others and the
// mesh shapes, before the frames.
TEST(ModeleDeGeometres, PlaceDuGeometreVERAuChargement)
{
  const std::string& l = listingEnregistrement;
  const std::size_t conteneur = l.find("Geometre : GeometreConteneur\n");
  const std::size_t maillage = l.find("FormeNewModeleMaillage\n");
  const std::size_t ver = l.find("Geometre : GeometreVER\n");
  const std::size_t reperes = l.find("RepereDefaut : ");
  ASSERT_NE(ver, std::string::npos);
  EXPECT_LT(conteneur, maillage);
  EXPECT_LT(maillage, ver);
  EXPECT_LT(ver, reperes);
  EXPECT_EQ(l.find("Geometre : GeometreVER\n", ver + 1), std::string::npos);
}

} // namespace

namespace {

// The mesh shapes on a box of 2 x 2 x 2 cubes with its boundary faces, in a
// frame at (1, 0, 0): the distance at every own node of the distributed
// mesh is the brute-force distance to the box's boundary, positive inside.
TEST(FormesMaillage, DistanceAuxFacesDuBord)
{
  DossierPartage dossier;
  const MaillageGenere forme = generateur::boiteTetraedres(2, 2, 2, true);
  const std::string fichier = (dossier.chemin / "forme.t").string();
  if (rangEssai() == 0) {
    ASSERT_TRUE(generateur::ecrisMaillageTexte(forme, fichier));
  }
  MPI_Barrier(communicateur());
  const auto geometre = [&](const std::string& nom, const std::string& type, const std::string& localisation,
                            const std::string& reste) {
    return "    { Geometre= { Type= GeometreAnalytique } { Nom= " + nom + " } " + reste +
           "\n      { Data= { Repere= MvtR } { Forme= { Type= " + type + " } { Data= { Localisation= " + localisation +
           " } { M: " + fichier + " } { Data= { Dilatation= 2 } } } } } }\n";
  };
  // Flag fields live on the distributed mesh, the shape's mesh is whole on
  // every process: they are read at one process only (refused beyond, see
  // the case geometres_maillage_drapeaux).
  int nbProc = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &nbProc);
  const std::string drapeau = nbProc == 1 ? "{ NomFlag= Aucun }" : "";
  std::string texte = blocMaillage(dossier, boite()) +
                      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data=\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Sortie } { Data= ValeurItem 1 0 } }\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Tolerance } { Data= ValeurItem 1 1e-9 } }\n"
                      "    { Champ= { Type= P1_Scalaire_Par } { Nom= Aucun } { Data= ValeurItem 1 0 } } } }\n" +
                      modeleMouvements("Mvt", 3, {}, "", " 1 0 0") +
                      "{ Geo= { Type= ModeleDeGeometres } { Dependance= { Modele= Mvt } { Champ= Aucun } }\n  { Data=\n" +
                      geometre("Bis", "FormeNewMaillageBis", "{ Methode= Logarithmique } { Brique= Boite }", "") +
                      geometre("Differe", "FormeNewMaillageBis",
                               "{ Methode= Logarithmique } { Brique= Boite } { Flag= 1 } { TailleMax= 4 }",
                               drapeau) +
                      geometre("Modele", "FormeNewModeleMaillage", "{ Methode= Lineaire } { Brique= Boite }", "") +
                      "  } }\n";
  lanceCas(dossier, texte, [&] {
    Champ_Par* sortie = essai::champ("Sortie");
    Champ_Par* tolerance = essai::champ("Tolerance");
    Champ_Par* coord = essai::champ("Coord");
    auto* maillage = sortie->getPartitionnement()->donneMaillage();
    // The box [0, 2]^3 of the shape's mesh, seen from the frame at (1, 0, 0).
    const auto brute = [](const double* x) {
      const double l[3] = {x[0] - 1.0, x[1], x[2]};
      double dedans = 1e300, dehors = 0.0;
      for (double v : l) {
        dedans = std::min({dedans, v, 2.0 - v});
        const double e = std::max({0.0, -v, v - 2.0});
        dehors += e * e;
      }
      return dehors > 0 ? -std::sqrt(dehors) : dedans;
    };
    auto& differe = dynamic_cast<FormeMaillage&>(
        *dynamic_cast<GeometreAnalytique&>(**trouveGeometre("Differe")).donneForme());
    EXPECT_EQ(differe.donneLocalisation(), nullptr);
    EXPECT_EQ(differe.tailleMax, 4);
    EXPECT_EQ(differe.region, "Frontiere");
    trouveModele("Geo")->Resoudre();
    ASSERT_NE(differe.donneLocalisation(), nullptr);
    ASSERT_EQ(dynamic_cast<FormeNewMaillageBis&>(differe).donneDrapeaux().size(), nbProc == 1 ? 1u : 0u);
    for (const char* nom : {"Bis", "Differe", "Modele"}) {
      SCOPED_TRACE(nom);
      Geometre& g = **trouveGeometre(nom);
      sortie->initialise(-1.0);
      g.remplitIndicatrice(maillage, sortie, tolerance);
      for (int i = sortie->getIndiceDebut(); i < sortie->getIndiceFin(); ++i) {
        const double* x = coord->getAdresseValeur(i, 0);
        EXPECT_NEAR(g.distanceNoeud(maillage, i), brute(x), 1e-9) << x[0] << " " << x[1] << " " << x[2];
        EXPECT_EQ(sortie->getValeur(i, 0), brute(x) >= -1e-9 ? 1.0 : 0.0) << x[0] << " " << x[1] << " " << x[2];
      }
    }
    // A flag field that its model replaces after the run is followed: the
    // searches read the new values (none flagged), not the freed array
    // (all flagged, which would skip every face).
    if (nbProc == 1) {
      Champ_Par** slot = trouveChamp("Aucun");
      ASSERT_TRUE(slot && *slot);
      Champ_Par* ancien = *slot;
      *slot = ancien->Copie();
      ancien->initialise(1.0);
      delete ancien;
      Geometre& g = **trouveGeometre("Differe");
      for (int i = sortie->getIndiceDebut(); i < sortie->getIndiceFin(); ++i) {
        const double* x = coord->getAdresseValeur(i, 0);
        EXPECT_NEAR(g.distanceNoeud(maillage, i), brute(x), 1e-9) << x[0] << " " << x[1] << " " << x[2];
      }
    }
    // The dilatation scales the mesh the shape publishes, not the one it
    // measures against; the published nodes come out in global coordinates.
    auto& bis = dynamic_cast<GeometreAnalytique&>(**trouveGeometre("Bis"));
    const auto* publie = bis.donneForme()->getPartitionnement()->donneMaillage();
    ASSERT_EQ(publie->donneNbNoeuds(), forme.nbNoeuds);
    std::unique_ptr<double[]> global(bis.coordonneesNoeudsTransformees(nullptr));
    for (int i = 1; i <= forme.nbNoeuds; ++i)
      for (int k = 0; k < 3; ++k) {
        const double x = forme.coordonnees[static_cast<std::size_t>(i - 1) * 3 + k];
        EXPECT_DOUBLE_EQ(publie->donneCoordonneesNoeud(i)[k], 2 * x);
        EXPECT_DOUBLE_EQ(global[3 * i + k], 2 * x + (k == 0 ? 1.0 : 0.0));
      }
    auto& modele = dynamic_cast<GeometreAnalytique&>(**trouveGeometre("Modele"));
    EXPECT_DOUBLE_EQ(modele.donneForme()->getPartitionnement()->donneMaillage()->donneCoordonneesNoeud(2)[0],
                     forme.coordonnees[3]);
  });
}

} // namespace
