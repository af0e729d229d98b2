// The grain models at every process count, on the rectangle of CasModeles.h
// (nodes x = 0..5, y = 0..4) and a small box, cut in slices or dealt round
// robin so that sets cross every process boundary. Node values are set from
// the coordinates, so the oracles do not depend on the partition:
// - tagging: the nodes of each expected set share one label, different sets
//   have different labels, the labels run from 1 without gaps (on one
//   process in the order of each set's smallest node number), and the ghost
//   copies hold their owners' labels;
// - volumes: each grain's volume summed element by element over the whole
//   generated mesh, a third (a quarter in 3D) of an element per vertex.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace essai;

namespace {

using Fonction = std::function<double(const double*)>;

// Elements dealt round robin by groups of three: every process boundary
// crosses the rectangle many times.
std::vector<int> tourniquet(const MaillageGenere& g)
{
  std::vector<int> procs(static_cast<std::size_t>(g.nbLignes()));
  for (int e = 0; e < g.nbLignes(); ++e) procs[e] = (e / 3) % nbProcsEssai();
  return procs;
}

// The labels of field `nom` against the expected sets (ensemble(x) in
// 1..nbEnsembles, 0 outside every set): own and ghost nodes. Returns the
// label of each set (index 0 unused).
std::vector<int> verifieEtiquettes(const std::string& nom, const std::function<int(const double*)>& ensemble,
                                   int nbEnsembles, int decalage = 0)
{
  const Champ_Par* e = champ(nom);
  const Champ_Par* coord = champ("Coord");
  std::vector<int> min(static_cast<std::size_t>(nbEnsembles) + 1, INT_MAX), max(min.size(), INT_MIN);
  std::vector<int> plusPetitNoeud(min.size(), INT_MAX);
  for (int i = e->getIndiceDebut(); i < e->getNbTotal(); ++i) {
    const int s = ensemble(coord->getAdresseValeur(i, 0));
    const double l = e->getValeur(i, 0);
    if (s == 0) {
      EXPECT_EQ(l, 0.0) << nom << " node " << i << " rank " << rangEssai();
      continue;
    }
    min[s] = std::min(min[s], static_cast<int>(l));
    max[s] = std::max(max[s], static_cast<int>(l));
    if (i < e->getIndiceFin()) plusPetitNoeud[s] = std::min(plusPetitNoeud[s], i);
  }
  MPI_Allreduce(MPI_IN_PLACE, min.data(), static_cast<int>(min.size()), MPI_INT, MPI_MIN, communicateur());
  MPI_Allreduce(MPI_IN_PLACE, max.data(), static_cast<int>(max.size()), MPI_INT, MPI_MAX, communicateur());
  std::vector<int> etiquettes;
  for (int s = 1; s <= nbEnsembles; ++s) {
    EXPECT_EQ(min[s], max[s]) << nom << ": set " << s << " has several labels, rank " << rangEssai();
    etiquettes.push_back(min[s]);
  }
  std::vector<int> triees = etiquettes;
  std::sort(triees.begin(), triees.end());
  for (int s = 0; s < nbEnsembles; ++s) EXPECT_EQ(triees[s], decalage + s + 1) << nom << ": labels " << s;
  if (nbProcsEssai() == 1) {
    // In the order of each set's smallest node number.
    std::vector<int> ordre(static_cast<std::size_t>(nbEnsembles));
    for (int s = 0; s < nbEnsembles; ++s) ordre[s] = s + 1;
    std::sort(ordre.begin(), ordre.end(), [&](int a, int b) { return plusPetitNoeud[a] < plusPetitNoeud[b]; });
    for (int k = 0; k < nbEnsembles; ++k)
      EXPECT_EQ(etiquettes[ordre[k] - 1], decalage + k + 1) << nom << ": set " << ordre[k];
  }
  etiquettes.insert(etiquettes.begin(), 0);
  return etiquettes;
}

// Blocks of a tagging run on the rectangle: the field model "Champs" with
// the given fields, the model "Tag" with the given Data keys.
std::string casEtiquetage(const DossierPartage& dossier, const std::vector<int>& procs, const std::string& champs,
                          const std::string& dependances, const std::string& cles)
{
  return blocMaillage(dossier, procs) +
         "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " + champs + " } }\n"
         "{ Tag= { Type= ModeleIndicesPhases } { Dependance= { Maillage= Maillage } " + dependances + " }\n"
         "  { DependanceModifiable= { Champ= E } { Champ= Nb } }\n  { Data= " + cles + " } }\n";
}

struct Motif {
  const char* nom;
  std::function<int(const double*)> ensemble; // expected set of a node
  int nbEnsembles;
  double valeurMembre; // the indicator at the nodes of the sets
};

// Sets of nodes on the rectangle (x = 0..5, y = 0..4, triangles).
std::vector<Motif> motifs()
{
  auto X = [](const double* p) { return static_cast<int>(std::lround(p[0])); };
  auto Y = [](const double* p) { return static_cast<int>(std::lround(p[1])); };
  return {
    {"two strips", [=](const double* p) { return Y(p) == 0 ? 1 : Y(p) == 4 ? 2 : 0; }, 2, 1.0},
    {"ring", [=](const double* p) { return X(p) == 0 || X(p) == 5 || Y(p) == 0 || Y(p) == 4 ? 1 : 0; }, 1, 1.0},
    {"points and a column",
     [=](const double* p) {
       const int x = X(p), y = Y(p);
       if (x == 5) return 5;
       if ((x == 1 || x == 3) && (y == 1 || y == 3)) return 1 + (x == 3) + 2 * (y == 3);
       return 0;
     },
     5, 1.0},
    {"everything", [](const double*) { return 1; }, 1, 1.0},
    {"no exact 1", [=](const double* p) { return Y(p) == 0 ? 1 : 0; }, 0, 0.999},
  };
}

} // namespace

// Each pattern on slices and round robin: the sets, the count field (one
// past the last label) and the master's line.
TEST(ModeleIndicesPhases, EnsemblesConnexes)
{
  DossierPartage dossier;
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (bool enTourniquet : {false, true})
    for (const Motif& m : motifs()) {
      SCOPED_TRACE(std::string(m.nom) + (enTourniquet ? ", round robin" : ", slices"));
      const std::string texte = casEtiquetage(
        dossier, enTourniquet ? tourniquet(rectangle()) : std::vector<int>{},
        "{ Champ= { Type= P1_Scalaire_Par } { Nom= Phi } } { Champ= { Type= P1_Scalaire_Par } { Nom= E } }"
        " { Champ= { Type= P0C_Scalaire_Par } { Nom= Nb } { Data= ValeurItem 1 -3 } }",
        "{ Champ= Phi }",
        "{ NbChampParametre= 1 } { ChampParametre= Phi } { NbChampSolution= 2 } { ChampSolution= E Nb }");
      lanceCas(dossier, texte, [&] {
        remplitNoeuds("Phi", [&](const double* p) { return m.ensemble(p) ? m.valeurMembre : 0.0; });
        testing::internal::CaptureStdout();
        trouveModele("Tag")->Resoudre();
        const std::string sortie = testing::internal::GetCapturedStdout();
        EXPECT_EQ(sortie, rangEssai() == 0 ? "               -> Tagging 1 sur 1\n" : "") << "rank " << rangEssai();
        if (m.valeurMembre == 1.0)
          verifieEtiquettes("E", m.ensemble, m.nbEnsembles);
        else
          verifieEtiquettes("E", [](const double*) { return 0; }, 0);
        EXPECT_EQ(champ("Nb")->getValeur(0, 0), m.nbEnsembles + 1) << "rank " << rangEssai();
      });
    }
  modeVerbeux = verbeux;
}

// The offset field shifts the labels; the count field receives one past the
// last label, one less with ExclureMatrice.
TEST(ModeleIndicesPhases, DecalageEtNombre)
{
  struct Cas {
    int decalage; // 0: no offset field
    int exclure;
    int nombre;   // expected count for the two strips
  };
  const Cas cas[] = {{0, 0, 3}, {0, 1, 2}, {5, 0, 7}, {5, 1, 6}, {1, 0, 3}};
  const Motif bandes = motifs()[0];
  DossierPartage dossier;
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (const Cas& c : cas) {
    SCOPED_TRACE("offset " + std::to_string(c.decalage) + ", ExclureMatrice " + std::to_string(c.exclure));
    const bool avecDecalage = c.decalage != 0;
    const std::string texte = casEtiquetage(
      dossier, tourniquet(rectangle()),
      "{ Champ= { Type= P1_Scalaire_Par } { Nom= Phi } } { Champ= { Type= P1_Scalaire_Par } { Nom= E } }"
      " { Champ= { Type= P0C_Scalaire_Par } { Nom= Nb } } { Champ= { Type= P0C_Scalaire_Par } { Nom= Dec } { Data= "
      "ValeurItem 1 " + std::to_string(c.decalage) + " } }",
      "{ Champ= Phi } { Champ= Dec }",
      std::string("{ NbChampParametre= ") + (avecDecalage ? "2 } { ChampParametre= Phi Dec }" : "1 } { ChampParametre= Phi }") +
        " { NbChampSolution= 2 } { ChampSolution= E Nb } { ExclureMatrice= " + std::to_string(c.exclure) + " }");
    lanceCas(dossier, texte, [&] {
      remplitNoeuds("Phi", [&](const double* p) { return bandes.ensemble(p) ? 1.0 : 0.0; });
      testing::internal::CaptureStdout();
      trouveModele("Tag")->Resoudre();
      testing::internal::GetCapturedStdout();
      verifieEtiquettes("E", bandes.ensemble, 2, avecDecalage ? c.decalage - 1 : 0);
      EXPECT_EQ(champ("Nb")->getValeur(0, 0), c.nombre);
    });
  }
  modeVerbeux = verbeux;
}

// Families Phi_k / E_k: a switch of 0 skips its member, a missing member
// ends the list; the members not tagged keep their values.
TEST(ModeleIndicesPhases, ModeMultiple)
{
  struct Cas {
    const char* description;
    std::vector<int> indices;       // members declared
    std::vector<int> eteints;       // members whose switch is 0
    std::vector<int> etiquetes;     // members expected to be tagged
  };
  const Cas cas[] = {
    {"switch 1 off", {0, 1, 2}, {1}, {0, 2}},
    {"no member 2", {0, 1, 3}, {}, {0, 1}},
    {"all on", {0, 1, 2}, {}, {0, 1, 2}},
  };
  const Motif bandes = motifs()[0];
  DossierPartage dossier;
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.description);
    std::string champs, dependances;
    for (int k : c.indices) {
      const std::string s = std::to_string(k);
      const bool eteint = std::count(c.eteints.begin(), c.eteints.end(), k) > 0;
      champs += "{ Champ= { Type= P1_Scalaire_Par } { Nom= Phi_" + s + " } } { Champ= { Type= P1_Scalaire_Par } { Nom= E_" +
                s + " } { Data= ValeurItem 1 7 } } { Champ= { Type= P0C_Scalaire_Par } { Nom= C_" + s +
                " } { Data= ValeurItem 1 " + (eteint ? "0" : "1") + " } }\n";
      dependances += " { Champ= Phi_" + s + " } { Champ= C_" + s + " }";
    }
    const std::string texte = blocMaillage(dossier, tourniquet(rectangle())) +
                        "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " + champs +
                        " } }\n{ Tag= { Type= ModeleIndicesPhases } { Dependance= { Maillage= Maillage } " + dependances +
                        " }\n  { DependanceModifiable= { Champ= E } }\n  { Data= { ChoixMultiple= C } { NbChampParametre= "
                        "1 } { ChampParametre= Phi } { NbChampSolution= 1 } { ChampSolution= E } } }\n";
    lanceCas(dossier, texte, [&] {
      for (int k : c.indices) remplitNoeuds("Phi_" + std::to_string(k), [&](const double* p) { return bandes.ensemble(p) ? 1.0 : 0.0; });
      testing::internal::CaptureStdout();
      trouveModele("Tag")->Resoudre();
      const std::string sortie = testing::internal::GetCapturedStdout();
      std::string attendu;
      for (std::size_t k = 0; k < c.etiquetes.size(); ++k)
        attendu += "               -> Tagging " + std::to_string(k + 1) + " sur " + std::to_string(c.etiquetes.size()) + "\n";
      EXPECT_EQ(sortie, rangEssai() == 0 ? attendu : "") << "rank " << rangEssai();
      for (int k : c.indices) {
        const std::string e = "E_" + std::to_string(k);
        if (std::count(c.etiquetes.begin(), c.etiquetes.end(), k)) {
          verifieEtiquettes(e, bandes.ensemble, 2);
        } else {
          const Champ_Par* f = champ(e);
          for (int i = f->getIndiceDebut(); i < f->getIndiceFin(); ++i) EXPECT_EQ(f->getValeur(i, 0), 7.0) << e;
        }
      }
    });
  }
  modeVerbeux = verbeux;
}

namespace {

// Grain numbers of the sets of one volume case, by coordinates: set k gives
// a node the grain number ensembles[k](x) (0 or less: none).
struct CasVolumes {
  const char* description;
  bool boite;                              // 3D box, else the rectangle
  std::vector<std::function<double(const double*)>> ensembles;
  std::vector<int> nbGrains;
  int rayon;
};

// The oracle: volumes (or radii) of the global grains, and the mean.
void volumesAttendus(const MaillageGenere& g, const CasVolumes& c, std::vector<double>& volumes, double& moyenne)
{
  int N = 0;
  for (int n : c.nbGrains) N += n;
  volumes.assign(static_cast<std::size_t>(N), 0.0);
  const int d = g.dimension, V = g.nbSommets;
  auto indiceGlobal = [&](const double* p) {
    int o = 0;
    for (std::size_t k = 0; k < c.ensembles.size(); ++k) {
      const double x = c.ensembles[k](p);
      if (x > 0.001) return static_cast<double>(o) + x - 1;
      o += c.nbGrains[k];
    }
    return -1.0;
  };
  double total = 0;
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e) {
    const double* s[4];
    for (int v = 0; v < V; ++v) s[v] = &g.coordonnees[(g.lignes[e * V + v] - 1) * d];
    double mesure;
    if (d == 2) {
      mesure = std::fabs((s[1][0] - s[0][0]) * (s[2][1] - s[0][1]) - (s[1][1] - s[0][1]) * (s[2][0] - s[0][0])) / 2;
    } else {
      double a[3], b[3], w[3];
      for (int j = 0; j < 3; ++j) a[j] = s[1][j] - s[0][j], b[j] = s[2][j] - s[0][j], w[j] = s[3][j] - s[0][j];
      mesure = (a[0] * (b[1] * w[2] - b[2] * w[1]) - a[1] * (b[0] * w[2] - b[2] * w[0]) +
                a[2] * (b[0] * w[1] - b[1] * w[0])) / 6;
    }
    total += mesure;
    for (int v = 0; v < V; ++v) {
      const double f = indiceGlobal(s[v]);
      if (f > -0.001 && f < N) volumes[static_cast<int>(f)] += mesure * (d == 2 ? 0.333333333334 : 0.25);
    }
  }
  moyenne = N >= 1 ? total / N : -1;
  auto rayon = [&](double x) { return d == 2 ? std::sqrt(0.318309886 * x) : std::pow(3 * x * 0.25 * 0.318309886, 0.333333333334); };
  if (c.rayon) {
    for (double& x : volumes) x = rayon(x);
    if (N >= 1) moyenne = rayon(moyenne);
  }
}

double X(const double* p) { return std::lround(p[0]); }
double Y(const double* p) { return std::lround(p[1]); }

std::vector<CasVolumes> casVolumes()
{
  // Columns x <= 2 and x >= 3 share the elements between them; row y = 4 is
  // outside every grain.
  auto deuxGrains = [](const double* p) { return Y(p) == 4 ? 0.0 : X(p) <= 2 ? 1.0 : 2.0; };
  return {
    {"elements shared by grains, vertices outside", false, {deuxGrains}, {2}, 0},
    {"sets of 3 and 2 grains", false,
     {[](const double* p) { return Y(p) <= 1 ? 1.0 + (X(p) >= 2) + (X(p) >= 4) : -1.0; },
      [](const double* p) { return Y(p) >= 3 ? (X(p) <= 2 ? 1.0 : 2.0) : 0.001; }},
     {3, 2}, 0},
    {"a node in both sets belongs to the first", false,
     {[](const double* p) { return Y(p) <= 2 ? 1.0 : 0.0; }, [](const double* p) { return Y(p) >= 2 ? 1.0 : 0.0; }},
     {1, 1}, 0},
    {"grain numbers beyond the count are skipped", false,
     {[](const double* p) { return X(p) <= 2 ? 1.0 : 3.0; }}, {2}, 0},
    {"radius in 2D", false, {deuxGrains}, {2}, 1},
    {"radius in 3D", true, {[](const double* p) { return p[2] < 0.5 ? 1.0 : 2.0; }}, {2}, 1},
    {"volume in 3D", true, {[](const double* p) { return p[0] > 0.5 ? 1.0 : 0.0; }}, {1}, 0},
  };
}

const MaillageGenere& boite()
{
  static const MaillageGenere m = generateur::boiteTetraedres(2, 2, 2, false);
  return m;
}

// Runs the volume model in the shared folder (its file lands there) and
// returns the file's lines on every process.
std::vector<double> lanceVolumes(const DossierPartage& dossier, const MaillageGenere& g, const CasVolumes& c,
                                 const std::string& noms)
{
  std::string champs = "{ Champ= { Type= P1_Scalaire_Par } { Nom= Vol } } { Champ= { Type= P0C_Scalaire_Par } { Nom= Moy } }"
                       " { Champ= { Type= P0C_Scalaire_Par } { Nom= Compteur } { Data= ValeurItem 1 12 } }\n";
  std::string dependances = "{ Champ= Compteur }";
  const bool famille = c.ensembles.size() > 1;
  for (std::size_t k = 0; k < c.ensembles.size(); ++k) {
    const std::string s = famille ? "_" + std::to_string(k) : "";
    champs += "{ Champ= { Type= P1_Scalaire_Par } { Nom= G" + s + " } } { Champ= { Type= P0C_Scalaire_Par } { Nom= Ng" + s +
              " } { Data= ValeurItem 1 " + std::to_string(c.nbGrains[k]) + " } }\n";
    dependances += " { Champ= G" + s + " } { Champ= Ng" + s + " }";
  }
  const std::string texte =
    blocMaillage(dossier, g, c.boite ? std::vector<int>{} : tourniquet(g)) +
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " + champs + " } }\n"
    "{ Volumes= { Type= ModeleVolumeGrains } { Dependance= { Maillage= Maillage } " + dependances + " }\n"
    "  { DependanceModifiable= { Champ= Vol } { Champ= Moy } }\n"
    "  { Data= { NbChampParametre= 2 } { ChampParametre= " + noms + " } { NbChampSolution= 2 } { ChampSolution= Vol Moy }"
    " { CompteurTemps= Compteur } { SortieVolumes= 1 } { RayonEq= " + std::to_string(c.rayon) + " } } }\n";
  const std::string fichier = (dossier.chemin / (c.rayon ? "RayonGrains_12.txt" : "VolumeGrains_12.txt")).string();
  std::vector<double> lignes;
  lanceCas(dossier, texte, [&] {
    for (std::size_t k = 0; k < c.ensembles.size(); ++k)
      remplitNoeuds(famille ? "G_" + std::to_string(k) : "G", c.ensembles[k]);
    const std::filesystem::path ici = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
    trouveModele("Volumes")->Resoudre();
    std::filesystem::current_path(ici);
    MPI_Barrier(communicateur());
    std::ifstream f(fichier);
    EXPECT_TRUE(f.good()) << fichier;
    for (double x; f >> x;) lignes.push_back(x);
    // The node field: each node's grain value, -1 outside the grains.
    std::vector<double> volumes;
    double moyenne;
    volumesAttendus(g, c, volumes, moyenne);
    EXPECT_NEAR(champ("Moy")->getValeur(0, 0), moyenne, 1e-12 * std::fabs(moyenne));
    const Champ_Par* vol = champ("Vol");
    const Champ_Par* coord = champ("Coord");
    for (int i = vol->getIndiceDebut(); i < vol->getNbTotal(); ++i) {
      const double* p = coord->getAdresseValeur(i, 0);
      int o = 0;
      double attendu = -1;
      for (std::size_t k = 0; k < c.ensembles.size() && attendu == -1; ++k) {
        const double x = c.ensembles[k](p);
        const int j = o + static_cast<int>(x) - 1;
        if (x > 0.001) attendu = j < static_cast<int>(volumes.size()) ? volumes[j] : -1;
        o += c.nbGrains[k];
      }
      EXPECT_NEAR(vol->getValeur(i, 0), attendu, 1e-12) << "node " << i << " rank " << rangEssai();
    }
  });
  if (rangEssai() == 0) std::filesystem::remove(fichier);
  return lignes;
}

} // namespace

TEST(ModeleVolumeGrains, Volumes)
{
  DossierPartage dossier;
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (const CasVolumes& c : casVolumes()) {
    SCOPED_TRACE(c.description);
    const MaillageGenere& g = c.boite ? boite() : rectangle();
    const std::vector<double> lignes = lanceVolumes(dossier, g, c, "G Ng");
    std::vector<double> volumes;
    double moyenne;
    volumesAttendus(g, c, volumes, moyenne);
    ASSERT_EQ(lignes.size(), volumes.size());
    for (std::size_t j = 0; j < volumes.size(); ++j) EXPECT_NEAR(lignes[j], volumes[j], 1e-5 * volumes[j]) << "grain " << j;
  }
  modeVerbeux = verbeux;
}

// Figures worked by hand: on the rectangle every triangle has area 1/2.
TEST(ModeleVolumeGrains, ValeursALaMain)
{
  DossierPartage dossier;
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  // One grain of every node: 20 unit squares, each node a third of its
  // triangles, so 3 x 0.333333333334 x 20 in all.
  const CasVolumes tout{"everything", false, {[](const double*) { return 1.0; }}, {1}, 0};
  std::vector<double> volumes;
  double moyenne;
  volumesAttendus(rectangle(), tout, volumes, moyenne);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_NEAR(volumes[0], 20.00000000004, 1e-12);
  std::vector<double> lignes = lanceVolumes(dossier, rectangle(), tout, "G Ng");
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_EQ(lignes[0], 20.0); // six significant digits
  // Sets of 3 and 2 grains: grain 1 of set 1 is global index 3.
  const CasVolumes deuxEnsembles{"3 and 2",
                                 false,
                                 {[](const double* p) { return Y(p) == 0 ? std::floor(X(p) / 2) + 1.0 : 0.0; },
                                  [](const double* p) { return Y(p) == 4 ? 1.0 + (X(p) >= 3) : 0.0; }},
                                 {3, 2},
                                 0};
  lignes = lanceVolumes(dossier, rectangle(), deuxEnsembles, "G Ng");
  ASSERT_EQ(lignes.size(), 5u);
  // The row y = 4 nodes x = 0, 1, 2 form grain 3.
  volumesAttendus(rectangle(), deuxEnsembles, volumes, moyenne);
  EXPECT_NEAR(moyenne, 20.0 / 5, 1e-12);
  EXPECT_GT(volumes[3], 0);
  modeVerbeux = verbeux;
}

// No grain-number field: no grain, every node -1, the mean -1 (in radius
// mode too) and a file without lines.
TEST(ModeleVolumeGrains, SansGrain)
{
  DossierPartage dossier;
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (int rayon : {0, 1}) {
    const CasVolumes aucun{"none", false, {}, {}, rayon};
    const std::vector<double> lignes = lanceVolumes(dossier, rectangle(), aucun, "Absent Ng");
    EXPECT_TRUE(lignes.empty());
  }
  modeVerbeux = verbeux;
}
