// Field transport between two distributed meshes and distances to an
// immersed mesh's boundary, at every process count: the source mesh is cut
// in slices across x and the target mesh in slices across y, so that most
// target points lie in another process's part of the source.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "maillage/Simplex.h"
#include "modeles/Modele.h"
#include "modeles/transport/ModeleTransport.h"
#include "modeles/transport/PlanTransport.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

using Fonction = std::function<double(const double*)>;

double lineaire(const double* x) { return 1.0 + 2.0 * x[0] - 3.0 * x[1]; }

// The generated mesh with coordinates mapped by a + b x.
MaillageGenere transforme(MaillageGenere g, double a, double b)
{
  for (double& c : g.coordonnees) c = a + b * c;
  return g;
}

// Element e to a process by the slice of its centre along `axe` (P slices of
// [debut, fin]).
std::vector<int> tranchesSelon(const MaillageGenere& g, int axe, double debut, double fin)
{
  const int P = nbProcsEssai(), s = g.nbSommets, d = g.dimension;
  std::vector<int> procs;
  for (int e = 0; e < g.nbLignes() - g.nbFaces; ++e) {
    double c = 0;
    for (int v = 0; v < s; ++v) c += g.coordonnees[(g.lignes[e * s + v] - 1) * d + axe] / s;
    procs.push_back(std::min(P - 1, static_cast<int>(P * (c - debut) / (fin - debut))));
  }
  return procs;
}

// A mesh model `nom` reading the domain files of g cut by procs.
std::string blocMaillageNomme(const DossierPartage& dossier, const std::string& nom, const MaillageGenere& g,
                              const std::vector<int>& procs)
{
  PartieEssai partie = partieDe(g, procs, rangEssai());
  const std::string base = (dossier.chemin / nom).string();
  EXPECT_EQ(partie.maillage->ecrireDomaine(base + "_" + std::to_string(rangEssai())), 1);
  MPI_Barrier(communicateur());
  return "{ " + nom + "= { Type= ModeleMaillage } { Mpar= " + base + " } }\n";
}

std::string champ(const std::string& type, const std::string& nom, int nbComposantes, double valeur = 0)
{
  std::string data = "ValeurItem " + std::to_string(nbComposantes);
  for (int i = 0; i < nbComposantes; ++i) data += " " + std::to_string(valeur);
  return "{ Champ= { Type= " + type + " } { Nom= " + nom + " } { Data= " + data + " } }\n";
}

// Own values of a scalar field from the positions of its entities, ghosts
// updated.
void remplit(const std::string& nom, const Fonction& f)
{
  Champ_Par* c = essai::champ(nom);
  ASSERT_TRUE(c) << nom;
  const MaillageT& m = *c->getPartitionnement()->donneMaillage();
  double x[3] = {0, 0, 0};
  for (int k = c->getIndiceDebut(); k < c->getIndiceFin(); ++k) {
    m.donnePosition(k, c->getEntite(), x);
    c->donneValeurs(k)[0] = f(x);
  }
  c->miseAJourRecouvrement();
}

// Number of own entities whose value is within 1e-10 of f at their position,
// summed over the processes, and their total; the ghosts must hold their
// owners' values.
std::pair<int, int> exactes(const std::string& nom, const Fonction& f)
{
  Champ_Par* c = essai::champ(nom);
  const MaillageT& m = *c->getPartitionnement()->donneMaillage();
  double x[3] = {0, 0, 0};
  int compte[2] = {0, 0};
  for (int k = c->getIndiceDebut(); k < c->getIndiceFin(); ++k) {
    m.donnePosition(k, c->getEntite(), x);
    if (std::fabs(c->getValeur(k, 0) - f(x)) <= 1e-10) ++compte[0];
    ++compte[1];
  }
  std::vector<double> avant(c->getValeurs(), c->getValeurs() + c->getNbTotal());
  c->miseAJourRecouvrement();
  for (int i = c->getIndiceFin(); i < c->getNbTotal(); ++i)
    EXPECT_EQ(c->getValeur(i, 0), avant[i]) << nom << " ghost " << i << " rank " << rangEssai();
  MPI_Allreduce(MPI_IN_PLACE, compte, 2, MPI_INT, MPI_SUM, communicateur());
  return {compte[0], compte[1]};
}

int sommeProcessus(int x)
{
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_INT, MPI_SUM, communicateur());
  return x;
}

ModeleTransport& transport() { return dynamic_cast<ModeleTransport&>(*trouveModele("Transport")); }

// Source: the square [0, 6]^2 of 6 x 6 squares in slices across x, with a
// node field F and an element field C. Target: the square [a, a + 6 b]^2 of
// 4 x 4 squares in slices across y, with a node field T and an element
// field U, both starting at `depart`; a constant R for the relocation switch.
std::string deuxMaillages(const DossierPartage& dossier, double a, double b, double depart, const std::string& cles,
                          const std::string& parametres = "F F", const std::string& solutions = "T U")
{
  const MaillageGenere source = generateur::rectangleTriangles(6, 6, false);
  const MaillageGenere cible = transforme(generateur::rectangleTriangles(4, 4, false), a, b);
  const int nbParametres = static_cast<int>(std::count(parametres.begin(), parametres.end(), ' ')) + 1;
  return blocMaillageNomme(dossier, "Source", source, tranchesSelon(source, 0, 0, 6)) +
         blocMaillageNomme(dossier, "Cible", cible, tranchesSelon(cible, 1, a, a + 4 * b)) +
         "{ ChampsSource= { Type= ModeleConstant } { Dependance= { Maillage= Source } }\n  { Data= " +
         champ("P1_Scalaire_Par", "F", 1) + champ("P0_Scalaire_Par", "C", 1) + champ("P0C_Scalaire_Par", "R", 1, 1) +
         " } }\n{ ChampsCible= { Type= ModeleConstant } { Dependance= { Maillage= Cible } }\n  { Data= " +
         champ("P1_Scalaire_Par", "T", 1, depart) + champ("P0_Scalaire_Par", "U", 1, depart) +
         " } }\n{ Transport= { Type= ModeleTransport } { Dependance= { Maillage= Cible } { Champ= F } { Champ= C } "
         "{ Champ= R } }\n  { DependanceModifiable= { Champ= T } { Champ= U } }\n  { Data= { Transport= " +
         cles + " } { NbChampParametre= " + std::to_string(nbParametres) + " } { ChampParametre= " + parametres +
         " } { NbChampSolution= 2 } { ChampSolution= " + solutions + " } } }\n";
}

} // namespace

// Target points inside the source: exact at every node and element centre
// with every locator; the points held by another process are taken from it.
// Without a locator nothing is taken from another process.
TEST(ModeleTransport, PointsDUnAutreProcessus)
{
  struct Cas {
    const char* cles;
    bool localisateur;
  };
  const Cas cas[] = {{"{ Methode= Logarithmique } { Brique= Boite }", true},
                     {"{ Methode= Logarithmique } { Brique= Sphere }", true},
                     {"{ Methode= LogarithmiquePar } { Brique= Boite }", true},
                     {"{ Methode= Lineaire } { Brique= Sphere }", true},
                     {"{ OptionTransport= 1 } { Methode= Logarithmique } { Brique= Boite }", true},
                     {"{ OptionInOut= 0 }", false}};
  DossierPartage dossier;
  for (const Cas& c : cas) {
    lanceCas(dossier, deuxMaillages(dossier, 0.0, 1.5, 0.0, c.cles), [&] {
      remplit("F", lineaire);
      transport().ResoudreSiActif();
      const int pris = sommeProcessus(transport().donnePlan(0).nbPrisAilleurs()) +
                       sommeProcessus(transport().donnePlan(1).nbPrisAilleurs());
      const auto noeuds = exactes("T", lineaire), centres = exactes("U", lineaire);
      if (c.localisateur || nbProcsEssai() == 1) {
        EXPECT_EQ(noeuds.first, noeuds.second) << c.cles;
        EXPECT_EQ(centres.first, centres.second) << c.cles;
      } else {
        EXPECT_LT(noeuds.first + centres.first, noeuds.second + centres.second) << c.cles;
      }
      if (nbProcsEssai() > 1 && c.localisateur)
        EXPECT_GT(pris, 0) << c.cles;
      else
        EXPECT_EQ(pris, 0) << c.cles;
    });
  }
}

// Target points beyond the source: "OptionInOut" 0 sets them to 0, 1 keeps
// the target's values, 2 extrapolates from the nearest element (a linear
// field, exact), in one search and in passes.
TEST(ModeleTransport, PointsExterieurs)
{
  struct Cas {
    const char* cles;
    std::function<double(const double*)> dehors;
  };
  const Cas cas[] = {
    {"{ Methode= Logarithmique } { Brique= Boite } { OptionInOut= 0 }", [](const double*) { return 0.0; }},
    {"{ Methode= Logarithmique } { Brique= Boite } { OptionInOut= 1 }", [](const double*) { return 42.0; }},
    {"{ Methode= Logarithmique } { Brique= Boite } { OptionInOut= 2 }", lineaire},
    {"{ Methode= LogarithmiquePar } { Brique= Boite } { OptionInOut= 2 } { OptionTransport= 1 }", lineaire},
  };
  DossierPartage dossier;
  for (const Cas& c : cas) {
    // [-1, 7]: the outer ring of target nodes lies outside [0, 6].
    lanceCas(dossier, deuxMaillages(dossier, -1.0, 2.0, 42.0, c.cles), [&] {
      remplit("F", lineaire);
      transport().ResoudreSiActif();
      const auto attendu = [&](const double* x) {
        const bool dedans = x[0] >= 0 && x[0] <= 6 && x[1] >= 0 && x[1] <= 6;
        return dedans ? lineaire(x) : c.dehors(x);
      };
      const auto noeuds = exactes("T", attendu);
      EXPECT_EQ(noeuds.first, noeuds.second) << c.cles;
    });
  }
}

// A run whose switch is 0 (here 0.9, truncated) interpolates the changed
// source with the plans of the previous run, searching nothing.
TEST(ModeleTransport, PlanGardeSuitLaSource)
{
  DossierPartage dossier;
  lanceCas(dossier,
           deuxMaillages(dossier, 0.0, 1.5, 0.0, "{ Methode= Logarithmique } { Brique= Boite } { Relocalisation= R }"),
           [&] {
             remplit("F", lineaire);
             transport().ResoudreSiActif();
             EXPECT_EQ(transport().donnePlan(0).fait, 1);
             const Fonction double_ = [](const double* x) { return 2.0 * lineaire(x); };
             remplit("F", double_);
             essai::champ("R")->donneValeurs(0)[0] = 0.9;
             transport().ResoudreSiActif();
             EXPECT_EQ(transport().donnePlan(0).fait, 0) << "the plan was built again";
             EXPECT_EQ(transport().donnePlan(1).fait, 0) << "the plan was built again";
             const auto noeuds = exactes("T", double_), centres = exactes("U", double_);
             EXPECT_EQ(noeuds.first, noeuds.second);
             EXPECT_EQ(centres.first, centres.second);
           });
}

// A first run whose switch is 0 has no plan to keep: it builds one.
TEST(ModeleTransport, PremierPassageSansRelocalisation)
{
  DossierPartage dossier;
  lanceCas(dossier,
           deuxMaillages(dossier, 0.0, 1.5, 0.0, "{ Methode= Logarithmique } { Brique= Sphere } { Relocalisation= R }"),
           [&] {
             remplit("F", lineaire);
             essai::champ("R")->donneValeurs(0)[0] = 0.0;
             transport().ResoudreSiActif();
             EXPECT_EQ(exactes("T", lineaire).first, exactes("T", lineaire).second);
           });
}

// Enrichment: the target at a source element's centre takes that element's
// centre value, the target at a vertex the source's vertex value; elsewhere
// the value is linear in the sub-simplex of the centre and the facing face.
TEST(ModeleTransport, Enrichissement)
{
  DossierPartage dossier;
  // The target holds the centre (4/3, 2/3) of the source element (0,0),
  // (2,0), (2,2) and the four corners of the square.
  MaillageGenere cible;
  cible.dimension = 2;
  cible.nbSommets = 3;
  cible.nbNoeuds = 5;
  cible.coordonnees = {0, 0, 2, 0, 2, 2, 0, 2, 4.0 / 3, 2.0 / 3};
  cible.lignes = {1, 2, 5, 2, 3, 5, 3, 4, 5, 4, 1, 5};
  const MaillageGenere source = transforme(generateur::rectangleTriangles(1, 1, false), 0, 2);
  const std::string texte =
    blocMaillageNomme(dossier, "Source", source, tranchesSelon(source, 0, 0, 2)) +
    blocMaillageNomme(dossier, "Cible", cible, tranchesSelon(cible, 1, 0, 2)) +
    "{ ChampsSource= { Type= ModeleConstant } { Dependance= { Maillage= Source } }\n  { Data= " +
    champ("P1_Scalaire_Par", "F", 1) + champ("P0_Scalaire_Par", "C", 1, 7) +
    " } }\n{ ChampsCible= { Type= ModeleConstant } { Dependance= { Maillage= Cible } }\n  { Data= " +
    champ("P1_Scalaire_Par", "T", 1) +
    " } }\n{ Transport= { Type= ModeleTransport } { Dependance= { Maillage= Cible } { Champ= F } { Champ= C } }\n"
    "  { DependanceModifiable= { Champ= T } }\n"
    "  { Data= { Transport= { Methode= Logarithmique } { Brique= Boite } { EnrichTransport= 1 } }\n"
    "          { NbChampParametre= 3 } { ChampParametre= F C F } { NbChampSolution= 1 } { ChampSolution= T } } }\n";
  lanceCas(dossier, texte, [&] {
    remplit("F", lineaire);
    transport().ResoudreSiActif();
    Champ_Par* T = essai::champ("T");
    const MaillageT& m = *T->getPartitionnement()->donneMaillage();
    for (int k = T->getIndiceDebut(); k < T->getIndiceFin(); ++k) {
      const double* x = m.donneCoordonneesNoeud(k);
      const bool centre = std::fabs(x[0] - 4.0 / 3) < 1e-12;
      EXPECT_NEAR(T->getValeur(k, 0), centre ? 7.0 : lineaire(x), 1e-12) << x[0] << " " << x[1];
    }
  });
}

// The enrichment of the coordinates: the smallest coordinate's vertex (the
// first on a tie) takes the centre.
TEST(ModeleTransport, CoordonneesEnrichies)
{
  struct Cas {
    std::vector<double> avant, apres;
    int sommet;
  };
  const Cas cas[] = {{{1.0 / 3, 1.0 / 3, 1.0 / 3}, {1, 0, 0}, 0},
                     {{0, 1, 0}, {0, 1, 0}, 0},
                     {{0.5, 0.3, 0.2}, {0.3, 0.1, 0.6}, 2},
                     {{0.25, 0.25, 0.25, 0.25}, {1, 0, 0, 0}, 0}};
  for (const Cas& c : cas) {
    std::vector<double> l = c.avant;
    EXPECT_EQ(enrichitCoordonnees(l.data(), static_cast<int>(l.size())), c.sommet);
    for (std::size_t i = 0; i < l.size(); ++i) EXPECT_NEAR(l[i], c.apres[i], 1e-15) << i;
  }
}

// ---------------------------------------------------------------------------
// Distances to an immersed mesh.

namespace {

// Distance from p to the segment [a, b].
double distanceSegment(const double* p, const double* a, const double* b)
{
  const double u[2] = {b[0] - a[0], b[1] - a[1]};
  double t = ((p[0] - a[0]) * u[0] + (p[1] - a[1]) * u[1]) / (u[0] * u[0] + u[1] * u[1]);
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p[0] - a[0] - t * u[0], p[1] - a[1] - t * u[1]);
}

// Nearest boundary face row of this process's part of m, by a plain scan,
// skipping the rows `saute` refuses; its distance in `distance`.
int plusProcheParBalayage(const MaillageT& m, const double* p, double& distance,
                          const std::function<bool(int)>& saute = [](int) { return false; })
{
  std::unique_ptr<Simplex> s(m.creeSimplex());
  int meilleure = -1;
  distance = HUGE_VAL;
  for (int ligne = m.nbElementsLocaux(); ligne < m.donneNbEntites(KvPartitionnement::ELEMENTS); ++ligne) {
    if (saute(ligne)) continue;
    m.remplitSimplex(ligne, s.get());
    const double d = distanceSegment(p, s->donneNoeud(0), s->donneNoeud(1));
    if (d < distance) {
      distance = d;
      meilleure = ligne;
    }
  }
  return meilleure;
}

ModeleDeChamps& immerge() { return dynamic_cast<ModeleDeChamps&>(*trouveModele("Immerge")); }

} // namespace

// A square [1, 5]^2 immersed in the reference square [0, 6]^2: |D| at each
// own node is the distance to the nearest boundary face of the process's
// part of the reference (at one process, the distance to the nearest side);
// a node belongs when D >= -P, the test taken with P = -D exactly and just
// below; a node that belongs records the face found.
TEST(ModeleImmergeMaillage, DistanceAppartenanceContact)
{
  DossierPartage dossier;
  const MaillageGenere reference = generateur::rectangleTriangles(6, 6, true);
  const MaillageGenere immerge_ = transforme(generateur::rectangleTriangles(4, 4, false), 1, 1);
  const std::string texte =
    blocMaillageNomme(dossier, "Reference", reference, tranchesSelon(reference, 1, 0, 6)) +
    blocMaillageNomme(dossier, "Interieur", immerge_, tranchesSelon(immerge_, 1, 1, 5)) +
    "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Interieur } }\n  { Data= " +
    champ("P1_Scalaire_Par", "D", 1) + champ("P1_Scalaire_Par", "A", 1, 5) + champ("P1_Scalaire_Par", "K", 1, 5) +
    champ("P1_Scalaire_Par", "P", 1) +
    " } }\n{ Immerge= { Type= ModeleImmergeMaillage } { Dependance= { Modele= Reference } { Champ= P } }\n"
    "  { DependanceModifiable= { Champ= D } { Champ= A } { Champ= K } }\n"
    "  { Data= { Localisation= { Methode= Logarithmique } { Brique= Boite } } { Distance= D } { Appartient= A }\n"
    "          { ElementsDeContact= K } { Precision= P } } }\n";
  lanceCas(dossier, texte, [&] {
    const MaillageT& A = *(*trouveModele("Reference")->donneMaillage("Reference", nullptr))->donneMaillage();
    Champ_Par *D = essai::champ("D"), *appartient = essai::champ("A"), *contact = essai::champ("K"),
              *P = essai::champ("P");
    const MaillageT& B = *D->getPartitionnement()->donneMaillage();
    for (int decalage : {0, 1}) {
      immerge().ResoudreSiActif();
      for (int i = D->getIndiceDebut(); i < D->getIndiceFin(); ++i) {
        const double* x = B.donneCoordonneesNoeud(i);
        double attendue = 0;
        plusProcheParBalayage(A, x, attendue);
        EXPECT_NEAR(std::fabs(D->getValeur(i, 0)), attendue, 1e-12) << x[0] << " " << x[1];
        if (nbProcsEssai() == 1) {
          EXPECT_NEAR(attendue, std::min({x[0], 6 - x[0], x[1], 6 - x[1]}), 1e-12) << x[0] << " " << x[1];
        }
        const bool dedans = D->getValeur(i, 0) >= -P->getValeur(i, 0);
        EXPECT_EQ(appartient->getValeur(i, 0), dedans ? 1.0 : 0.0) << x[0] << " " << x[1];
        const double k = contact->getValeur(i, 0);
        if (dedans)
          EXPECT_TRUE(k >= A.nbElementsLocaux() && k < A.donneNbEntites(KvPartitionnement::ELEMENTS)) << k;
        else
          EXPECT_EQ(k, -1.0);
      }
      // Next run: P = -D exactly (every node belongs), then just below.
      for (int i = D->getIndiceDebut(); i < D->getIndiceFin(); ++i)
        P->donneValeurs(i)[0] = -D->getValeur(i, 0) - decalage * 1e-9;
      P->miseAJourRecouvrement();
      immerge().ResoudreSiActif();
      for (int i = D->getIndiceDebut(); i < D->getIndiceFin(); ++i)
        EXPECT_EQ(appartient->getValeur(i, 0), decalage == 0 ? 1.0 : 0.0) << i;
    }
  });
}

// Two bodies of one mesh, [0, 2]^2 labelled 1 and [3, 5] x [0, 2] labelled
// 2, with the one pair "1 2": each body is measured against the other only;
// the nodes of body 2 touch faces of body 1, those of body 1 touch nothing.
// Both locator forms: one tree for every body, one locator per body. Each
// process measures against the faces of its own part.
TEST(ModeleImmergeMaillage, ComposantesConnexes)
{
  DossierPartage dossier;
  MaillageGenere corps = transforme(generateur::rectangleTriangles(2, 2, false), 0, 1);
  MaillageGenere second = transforme(generateur::rectangleTriangles(2, 2, false), 0, 1);
  for (std::size_t i = 0; i < second.coordonnees.size(); i += 2) second.coordonnees[i] += 3;
  for (int& v : second.lignes) v += corps.nbNoeuds;
  corps.coordonnees.insert(corps.coordonnees.end(), second.coordonnees.begin(), second.coordonnees.end());
  corps.lignes.insert(corps.lignes.end(), second.lignes.begin(), second.lignes.end());
  corps.nbNoeuds += second.nbNoeuds;
  generateur::ajouteFacesFrontiere(corps);
  const std::vector<int> procs = tranchesSelon(corps, 1, 0, 2);
  for (const char* methode : {"Logarithmique", "Lineaire"}) {
    const std::string texte =
      blocMaillageNomme(dossier, "Corps", corps, procs) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Corps } }\n  { Data= " +
      champ("P1_Scalaire_Par", "D", 1) + champ("P1_Scalaire_Par", "K", 1) + champ("P1_Scalaire_Par", "L", 1) +
      champ("P0C_Scalaire_Par", "P", 1, 10) +
      " } }\n{ Immerge= { Type= ModeleImmergeMaillage } { Dependance= { Modele= Corps } { Champ= P } { Champ= L } }\n"
      "  { DependanceModifiable= { Champ= D } { Champ= K } }\n"
      "  { Data= { Localisation= { Methode= " +
      methode +
      " } { Brique= Boite } } { Distance= D } { ElementsDeContact= K } { Precision= P }\n"
      "          { NbComposantesConnexes= 2 } { ComposantesConnexes= L } { MaitreEsclave= 1 2 } } }\n";
    lanceCas(dossier, texte, [&] {
      remplit("L", [](const double* x) { return x[0] < 2.5 ? 1.0 : 2.0; });
      immerge().ResoudreSiActif();
      Champ_Par *D = essai::champ("D"), *K = essai::champ("K"), *L = essai::champ("L");
      const MaillageT& m = *D->getPartitionnement()->donneMaillage();
      for (int i = D->getIndiceDebut(); i < D->getIndiceFin(); ++i) {
        const double* x = m.donneCoordonneesNoeud(i);
        const bool deuxieme = L->getValeur(i, 0) == 2.0;
        // The faces of the node's own body are skipped; the nearest other
        // face lies in this process's part of the mesh only when the slices
        // are wide enough (up to two processes here).
        double attendue = 0;
        plusProcheParBalayage(m, x, attendue, [&](int ligne) {
          std::unique_ptr<Simplex> s(m.creeSimplex());
          m.remplitSimplex(ligne, s.get());
          return (s->donneNoeud(0)[0] > 2.5) == deuxieme;
        });
        EXPECT_NEAR(std::fabs(D->getValeur(i, 0)), attendue, 1e-12) << methode << " " << x[0] << " " << x[1];
        if (nbProcsEssai() <= 2) {
          EXPECT_NEAR(attendue, deuxieme ? x[0] - 2 : 3 - x[0], 1e-12) << methode << " " << x[0] << " " << x[1];
        }
        const double k = K->getValeur(i, 0);
        if (!deuxieme) {
          EXPECT_EQ(k, -1.0) << methode;
          continue;
        }
        ASSERT_GE(k, m.nbElementsLocaux()) << methode << " " << x[0] << " " << x[1];
        std::unique_ptr<Simplex> s(m.creeSimplex());
        m.remplitSimplex(static_cast<int>(k), s.get());
        EXPECT_LE(s->donneNoeud(0)[0], 2.0) << "contact with a face of body 1";
      }
    });
  }
}

// The choice among the answers for one missing point: this process on a
// tie with itself, else the lowest rank among the smallest criteria.
TEST(ModeleTransport, ChoixDuProcessus)
{
  struct Cas {
    double ici;
    std::vector<int> rangs;
    std::vector<double> criteres;
    int choisi;
  };
  const Cas cas[] = {{0.1, {0, 2}, {0.1, 0.1}, -1},        // a tie with this process: kept here
                     {0.5, {0, 2}, {0.1, 0.1}, 0},         // equal others: the lower rank
                     {0.5, {3, 1}, {0.1, 0.1}, 1},         // whatever the order they come in
                     {0.5, {0, 2}, {0.3, 0.1}, 1},         // the smaller criterion
                     {1e308, {1}, {1e308}, -1},            // nobody places it: kept here
                     {0.2, {}, {}, -1}};
  for (const Cas& c : cas)
    EXPECT_EQ(choisitProcessus(c.ici, static_cast<int>(c.rangs.size()), c.rangs.data(), c.criteres.data()), c.choisi)
      << c.ici;
}

// The tree of the processes' boxes answers as the plain scan of every box
// does (the smallest distance, the boxes within a threshold), and measures
// only a few boxes per point: a missing point must not cost a walk over all
// P processes.
TEST(ModeleTransport, ArbreDesBoites)
{
  // A plain scan of every box, as the oracle.
  auto carre = [](const double* b, const double* p, int d) {
    double s = 0.0;
    for (int a = 0; a < d; ++a) {
      if (b[a] > b[d + a]) return DBL_MAX;
      const double e = p[a] < b[a] ? b[a] - p[a] : (p[a] > b[d + a] ? p[a] - b[d + a] : 0.0);
      s += e * e;
    }
    return s;
  };
  unsigned long long graine = 12345;
  auto hasard = [&graine] {
    graine = graine * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(graine >> 11) / 9007199254740992.0;
  };
  for (int d : {1, 2, 3}) {
    SCOPED_TRACE("dimension " + std::to_string(d));
    // Overlapping boxes of a grid of cells, every seventh part empty.
    const int parAxe = d == 1 ? 2000 : d == 2 ? 40 : 12;
    int P = 1;
    for (int a = 0; a < d; ++a) P *= parAxe;
    std::vector<double> boites(static_cast<std::size_t>(2 * d) * P);
    for (int q = 0; q < P; ++q) {
      double* b = &boites[static_cast<std::size_t>(2 * d) * q];
      for (int a = 0, reste = q; a < d; ++a, reste /= parAxe) {
        b[a] = reste % parAxe - 0.2 * hasard();
        b[d + a] = reste % parAxe + 1.0 + 0.2 * hasard();
      }
      if (q % 7 == 3) std::swap(b[0], b[d]);
    }
    const ArbreBoites arbre(boites, d);
    const int nbPoints = 300;
    std::vector<int> proches, attendus;
    for (int k = 0; k < nbPoints; ++k) {
      double p[3];
      for (int a = 0; a < d; ++a) p[a] = (parAxe + 4.0) * hasard() - 2.0;
      double plusPetite = DBL_MAX;
      for (int q = 0; q < P; ++q) plusPetite = std::min(plusPetite, carre(&boites[static_cast<std::size_t>(2 * d) * q], p, d));
      ASSERT_EQ(arbre.plusPetiteDistance(p), plusPetite) << "point " << k;
      for (double seuil : {0.0, 4.0 * plusPetite, 1.5}) {
        attendus.clear();
        for (int q = 0; q < P; ++q) {
          const double e = carre(&boites[static_cast<std::size_t>(2 * d) * q], p, d);
          if (e <= seuil && e < DBL_MAX) attendus.push_back(q);
        }
        proches.clear();
        arbre.dansSeuil(p, seuil, proches);
        ASSERT_EQ(proches, attendus) << "point " << k << ", threshold " << seuil;
      }
    }
    // Four queries per point; the plain scan measures P boxes for each.
    EXPECT_LT(arbre.nbBoitesMesurees(), 4LL * nbPoints * P / 10) << P << " boxes";
  }
  // No box at all: nothing is near.
  const ArbreBoites vide(std::vector<double>{1.0, 0.0}, 1);
  const double origine = 0.0;
  EXPECT_EQ(vide.plusPetiteDistance(&origine), DBL_MAX);
  std::vector<int> aucun;
  vide.dansSeuil(&origine, 1e300, aucun);
  EXPECT_TRUE(aucun.empty());
}
