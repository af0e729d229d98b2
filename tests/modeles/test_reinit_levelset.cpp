// The direct level-set reinitialisation model at every process count, on
// meshes cut in slices (CasModeles.h): straight contours and planes give the
// exact signed distance; curved contours give, bit for bit, the distance to
// the pieces of the whole mesh found by a plain scan; the cut-off, the
// factor, the numbered functions and their switches; the timing line.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "modeles/Modele.h"
#include "modeles/levelset/ArbreContour.h"
#include "modeles/levelset/ModeleReinitLevelSetDRT.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

using namespace essai;

namespace {

using Fonction = std::function<double(const double*)>;

// Own node values from the coordinates.
void remplit(const std::string& nom, const Fonction& f)
{
  Champ_Par* c = champ(nom);
  ASSERT_TRUE(c) << nom;
  const KvPartitionnement::MaillageT& m = *c->getPartitionnement()->donneMaillage();
  for (int j = 1; j <= m.donneNbNoeuds(); ++j) c->donneValeurs(j)[0] = f(m.donneCoordonneesNoeud(j));
}

// Own nodes against `attendu` (exactly with tolerance 0; a node whose
// expected value is not a number is not checked); the ghosts already
// hold their owners' values, so that a ghost update changes nothing.
void verifie(const std::string& nom, const Fonction& attendu, double tolerance)
{
  Champ_Par* c = champ(nom);
  ASSERT_TRUE(c) << nom;
  const KvPartitionnement::MaillageT& m = *c->getPartitionnement()->donneMaillage();
  for (int j = 1; j <= m.donneNbNoeuds(); ++j) {
    const double* x = m.donneCoordonneesNoeud(j);
    const double v = c->getValeur(j, 0), a = attendu(x);
    if (std::isnan(a)) continue;
    const std::string ou = nom + " at (" + std::to_string(x[0]) + ", " + std::to_string(x[1]) + ", " +
                           (m.donneDimension() == 3 ? std::to_string(x[2]) : "") + ") rank " +
                           std::to_string(rangEssai());
    if (tolerance == 0)
      EXPECT_EQ(v, a) << ou;
    else
      EXPECT_NEAR(v, a, tolerance) << ou;
  }
  std::vector<double> avant(c->getValeurs(), c->getValeurs() + c->getNbTotal());
  c->miseAJourRecouvrement();
  for (int i = c->getIndiceFin(); i < c->getNbTotal(); ++i)
    EXPECT_EQ(c->getValeur(i, 0), avant[i]) << nom << " ghost " << i << " rank " << rangEssai();
}

std::string champP1(const std::string& nom, double valeur = 0)
{
  return "{ Champ= { Type= P1_Scalaire_Par } { Nom= " + nom + " } { Data= ValeurItem 1 " + std::to_string(valeur) +
         " } }\n";
}
std::string champP0C(const std::string& nom, double valeur)
{
  return "{ Champ= { Type= P0C_Scalaire_Par } { Nom= " + nom + " } { Data= 1 1 " + std::to_string(valeur) + " } }\n";
}

// The fields (model "Champs") and the model "Reinit".
std::string donnees(const DossierPartage& dossier, const MaillageGenere& g, const std::string& champs,
                    const std::string& dependances, const std::string& cles)
{
  return blocMaillage(dossier, g) + "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n  { Data= " +
         champs + " } }\n{ Reinit= { Type= ModeleReinitLevelSetDRT } { Dependance= { Maillage= Maillage } " +
         dependances + " }\n  { Data= " + cles + " } }\n";
}

const MaillageGenere& rectangle2D()
{
  static const MaillageGenere m = generateur::rectangleTriangles(6, 5, false);
  return m;
}
const MaillageGenere& boite3D()
{
  static const MaillageGenere m = generateur::boiteTetraedres(3, 3, 3, false);
  return m;
}

void resoudre() { trouveModele("Reinit")->ResoudreSiActif(); }

} // namespace

// A straight contour and planes, perpendicular to each axis: the exact
// signed distance at every own node. A plane cuts some tetrahedra two
// vertices against two, whose whole quadrilateral must be in the contour.
// Every ring step posts its three pairs of messages.
namespace {
// Unit normal of the slanted plane and its signed distance.
const double normale[3] = {0.3 / std::sqrt(1.13), 0.2 / std::sqrt(1.13), 1.0 / std::sqrt(1.13)};
double plan(const double* x) { return normale[0] * (x[0] - 1.6) + normale[1] * (x[1] - 1.3) + normale[2] * (x[2] - 1.45); }
} // namespace

TEST(ModeleReinitLevelSetDRT, ContoursDroitsEtPlans)
{
  struct Cas {
    const char* nom;
    const MaillageGenere& maillage;
    Fonction phi, attendu;
  };
  const Cas cas[] = {
    {"x = 2.3 in 2D", rectangle2D(), [](const double* x) { return 2 * (x[0] - 2.3); },
     [](const double* x) { return x[0] - 2.3; }},
    {"y = 1.7 in 2D, negative above", rectangle2D(), [](const double* x) { return 0.25 * (1.7 - x[1]); },
     [](const double* x) { return 1.7 - x[1]; }},
    {"z = 1.4 in 3D", boite3D(), [](const double* x) { return 3 * (x[2] - 1.4); },
     [](const double* x) { return x[2] - 1.4; }},
    {"x = 0.6 in 3D, negative beyond", boite3D(), [](const double* x) { return 0.6 - x[0]; },
     [](const double* x) { return 0.6 - x[0]; }},
    {"y = 2.45 in 3D", boite3D(), [](const double* x) { return x[1] - 2.45; },
     [](const double* x) { return x[1] - 2.45; }},
    // A slanted plane, so that the nearest points fall inside the cut
    // quadrilaterals rather than on mesh edges; checked where the nearest
    // point of the plane lies in the box.
    {"slanted plane in 3D", boite3D(), plan, [](const double* x) {
       const double v = plan(x);
       for (int i = 0; i < 3; ++i) {
         const double pied = x[i] - v * normale[i];
         if (pied < 0 || pied > 3) return std::nan("");
       }
       return v;
     }},
  };
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierPartage dossier;
    const std::string texte =
      donnees(dossier, c.maillage, champP1("Phi") + champP1("D"), "{ Champ= Phi } } { DependanceModifiable= { Champ= D }",
              "{ NbChampParametre= 1 } { ChampParametre= Phi } { NbChampSolution= 1 } { ChampSolution= D }");
    lanceCas(dossier, texte, [&] {
      remplit("Phi", c.phi);
      const long long messages = statistiquesEchanges().messagesEnvoyes;
      resoudre();
      EXPECT_EQ(statistiquesEchanges().messagesEnvoyes - messages, 3 * (nbProcsEssai() - 1));
      verifie("D", c.attendu, 1e-12);
    });
  }
  modeVerbeux = verbeux;
}

// Curved contours spread over the processes: each own node gets exactly
// the distance to the nearest piece of the whole mesh (found by scanning
// every piece), with or without a cut-off, the same bits at every process
// count.
TEST(ModeleReinitLevelSetDRT, CommeLeBalayageDuMaillageEntier)
{
  struct Cas {
    const char* nom;
    MaillageGenere maillage;
    Fonction phi;
    double coupure;
  };
  auto cercle = [](const double* x) { return std::hypot(x[0] - 6.3, x[1] - 4.9) - 3.7; };
  auto sphere = [](const double* x) {
    return std::sqrt((x[0] - 3.1) * (x[0] - 3.1) + (x[1] - 2.9) * (x[1] - 2.9) + (x[2] - 3.2) * (x[2] - 3.2)) - 2.2;
  };
  // Two circles far apart: processes without any piece between them.
  auto deuxCercles = [](const double* x) {
    return std::min(std::hypot(x[0] - 1.5, x[1] - 1.5), std::hypot(x[0] - 10.5, x[1] - 8.5)) - 1.2;
  };
  const Cas cas[] = {
    {"circle", generateur::rectangleTriangles(12, 10, false), cercle, 0},
    {"circle, cut-off 1.5", generateur::rectangleTriangles(12, 10, false), cercle, 1.5},
    {"two circles", generateur::rectangleTriangles(12, 10, false), deuxCercles, 0},
    {"sphere", generateur::boiteTetraedres(6, 6, 6, false), sphere, 0},
    {"sphere, cut-off 1.2", generateur::boiteTetraedres(6, 6, 6, false), sphere, 1.2},
  };
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const MaillageGenere& g = c.maillage;
    const int d = g.dimension, s = g.nbSommets;
    // Every piece of the whole mesh.
    std::vector<double> pieces;
    for (int e = 0; e < g.nbLignes(); ++e) {
      double X[12], phi[4], morceaux[18];
      for (int v = 0; v < s; ++v) {
        const double* x = &g.coordonnees[(g.lignes[e * s + v] - 1) * d];
        std::copy(x, x + d, X + v * d);
        phi[v] = c.phi(x);
      }
      const int n = extraitContourElement(X, phi, s, d, morceaux);
      pieces.insert(pieces.end(), morceaux, morceaux + n * d * d);
    }
    const DistancePiece f = d == 2 ? distancePointSegment2D : distancePointTriangle3D;
    const double r = c.coupure > 0 ? c.coupure : DBL_MAX;
    auto attendu = [&](const double* x) {
      double v = r;
      if (std::fabs(c.phi(x)) < r)
        for (std::size_t k = 0; k < pieces.size(); k += d * d) v = std::min(v, f(x, &pieces[k]));
      return c.phi(x) < 0 ? -v : v;
    };

    DossierPartage dossier;
    const std::string texte =
      donnees(dossier, g, champP1("Phi") + champP1("D") + champP0C("R", c.coupure),
              "{ Champ= Phi } { Champ= R } } { DependanceModifiable= { Champ= D }",
              "{ NbChampParametre= 2 } { ChampParametre= Phi R } { NbChampSolution= 1 } { ChampSolution= D }");
    lanceCas(dossier, texte, [&] {
      remplit("Phi", c.phi);
      resoudre();
      verifie("D", attendu, 0);
    });
  }
  modeVerbeux = verbeux;
}

// The cut-off is a test on |phi|, not on the distance; the factor applies
// where the value equals the cut-off, searched or not; a cut-off of 0 or
// below is none; the sign of phi is put back last. phi = a (x - 2.3) on
// nodes x = 0 .. 6, whose distances are |x - 2.3|.
TEST(ModeleReinitLevelSetDRT, CoupureEtFacteur)
{
  struct Cas {
    const char* nom;
    double pente, coupure, facteur;
  };
  const Cas cas[] = {
    {"searched nodes capped at r take the factor", 0.5, 1.0, 3.0},
    {"|phi| >= r is r even nearer than r", 2.0, 1.0, 3.0},
    {"negative factor", 1.0, 1.0, -2.0},
    {"no cut-off: value 0", 1.0, 0.0, 3.0},
    {"no cut-off: negative value", 1.0, -2.0, 3.0},
    {"no contour anywhere", 0.0, 0.0, 0.5},
    {"no contour anywhere, with a cut-off", 0.0, 0.8, 2.0},
  };
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Slope 0 stands for phi = 1 + x: positive everywhere.
    auto phi = [&](const double* x) { return c.pente == 0 ? 1 + x[0] : c.pente * (x[0] - 2.3); };
    const double r = c.coupure > 0 ? c.coupure : DBL_MAX;
    auto attendu = [&](const double* x) {
      const double p = phi(x);
      double v = r;
      if (std::fabs(p) < r && c.pente != 0) v = std::min(r, std::fabs(x[0] - 2.3));
      if (v == r) v *= c.facteur;
      return p < 0 ? -v : v;
    };
    DossierPartage dossier;
    const std::string texte =
      donnees(dossier, rectangle2D(), champP1("Phi") + champP1("D") + champP0C("R", c.coupure) + champP0C("F", c.facteur),
              "{ Champ= Phi } { Champ= R } { Champ= F } } { DependanceModifiable= { Champ= D }",
              "{ NbChampParametre= 3 } { ChampParametre= Phi R F } { NbChampSolution= 1 } { ChampSolution= D }");
    lanceCas(dossier, texte, [&] {
      remplit("Phi", phi);
      resoudre();
      verifie("D", attendu, 1e-12);
    });
  }
  modeVerbeux = verbeux;
}

// Numbered functions: Phi_0, Phi_1 and Phi_3 (no Phi_2: the numbering stops
// there, Phi_3 is left alone), switches Choix_0 = 1 and Choix_1 (0 skips
// function 1, the numbering goes on), a numbered cut-off for function 1
// only. Solutions not written keep their 7.
TEST(ModeleReinitLevelSetDRT, FamilleNumerotee)
{
  for (double choix1 : {0.0, 1.0}) {
    SCOPED_TRACE("Choix_1 = " + std::to_string(choix1));
    DossierPartage dossier;
    const std::string champs = champP1("Phi_0") + champP1("Phi_1") + champP1("Phi_3") + champP1("D_0", 7) +
                               champP1("D_1", 7) + champP1("D_3", 7) + champP0C("Choix_0", 1) +
                               champP0C("Choix_1", choix1) + champP0C("Coupure_1", 0.5);
    const std::string texte = donnees(
      dossier, rectangle2D(), champs,
      "{ Champ= Phi } { Champ= Phi_3 } { Champ= Choix } { Champ= Coupure_1 } } { DependanceModifiable= { Champ= D }",
      "{ ChoixMultiple= Choix } { NbChampParametre= 2 } { ChampParametre= Phi Coupure } { NbChampSolution= 1 } "
      "{ ChampSolution= D }");
    lanceCas(dossier, texte, [&] {
      remplit("Phi_0", [](const double* x) { return x[0] - 2.3; });
      remplit("Phi_1", [](const double* x) { return x[1] - 1.6; });
      remplit("Phi_3", [](const double* x) { return x[0] - 1.5; });
      resoudre();
      verifie("D_0", [](const double* x) { return x[0] - 2.3; }, 1e-12);
      verifie("D_1",
              [&](const double* x) {
                if (choix1 == 0) return 7.0;
                const double p = x[1] - 1.6;
                return std::fabs(p) < 0.5 ? p : (p < 0 ? -0.5 : 0.5);
              },
              1e-12);
      verifie("D_3", [](const double*) { return 7.0; }, 0);
    });
  }
}

// A switch whose value differs between processes (a node field, read at its
// first entry): the master's decides for all, so that every process runs the
// same functions and meets the same collectives.
TEST(ModeleReinitLevelSetDRT, InterrupteurDuMaitre)
{
  DossierPartage dossier;
  const std::string champs =
    champP1("Phi_0") + champP1("D_0", 7) + champP1("Choix_0", 1);
  const std::string texte = donnees(dossier, rectangle2D(), champs,
                                    "{ Champ= Phi } { Champ= Choix } } { DependanceModifiable= { Champ= D }",
                                    "{ ChoixMultiple= Choix } { NbChampParametre= 1 } { ChampParametre= Phi } "
                                    "{ NbChampSolution= 1 } { ChampSolution= D }");
  lanceCas(dossier, texte, [&] {
    remplit("Phi_0", [](const double* x) { return x[0] - 2.3; });
    // Off on the master only.
    champ("Choix_0")->donneValeurs(0)[0] = rangEssai() == 0 ? 0.0 : 1.0;
    resoudre();
    verifie("D_0", [](const double*) { return 7.0; }, 0);
  });
}

// The master's timing line with its four cumulative timers, after two
// solves.
TEST(ModeleReinitLevelSetDRT, LigneDeTemps)
{
  const bool verbeux = modeVerbeux;
  modeVerbeux = true;
  DossierPartage dossier;
  const std::string texte =
    donnees(dossier, rectangle2D(), champP1("Phi") + champP1("D"), "{ Champ= Phi } } { DependanceModifiable= { Champ= D }",
            "{ NbChampParametre= 1 } { ChampParametre= Phi } { NbChampSolution= 1 } { ChampSolution= D }");
  std::string sortie;
  testing::internal::CaptureStdout();
  lanceCas(dossier, texte, [&] {
    remplit("Phi", [](const double* x) { return x[0] - 2.3; });
    resoudre();
    resoudre();
    const auto* modele = dynamic_cast<const ModeleReinitLevelSetDRT*>(trouveModele("Reinit"));
    ASSERT_TRUE(modele);
    EXPECT_GE(modele->donneTempsContour(), 0.0);
    EXPECT_GT(modele->donneTempsContour() + modele->donneTempsCommunication() + modele->donneTempsArbre() +
                modele->donneTempsDistance(),
              0.0);
    EXPECT_LE(modele->donneTempsContour() + modele->donneTempsCommunication() + modele->donneTempsArbre() +
                modele->donneTempsDistance(),
              modele->donneTempsCumule());
  });
  sortie = testing::internal::GetCapturedStdout();
  modeVerbeux = verbeux;
  const std::string nombre = "[-+0-9.e]+";
  const std::regex ligne("Temps de Resolution= " + nombre + " soit cumule=" + nombre + " \\(contour= " + nombre +
                         ", communication= " + nombre + ", arbre= " + nombre + ", distance= " + nombre + "\\)\n");
  const auto n = std::distance(std::sregex_iterator(sortie.begin(), sortie.end(), ligne), std::sregex_iterator());
  EXPECT_EQ(n, rangEssai() == 0 ? 2 : 0) << sortie;
}
