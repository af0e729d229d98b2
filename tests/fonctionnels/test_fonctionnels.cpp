// The element-loop functional model, its driver and the low-quality zone
// model at every process count. Node results are compared, node by node
// (ghost copies included, found by their coordinates), with the sums,
// maxima and counts taken on the whole mesh in one process; element results
// by their totals over every process.
#include <petscsys.h>

#include "FonctionnelsEssai.h"
#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/SolveurFonctionnel.h"
#include "maillage/ListeIndices.h"
#include "champs/ItemChamp.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "modeles/Modele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

struct Bavard {
  bool avant = modeVerbeux;
  explicit Bavard(bool v) { modeVerbeux = v; }
  ~Bavard() { modeVerbeux = avant; }
};

// Adds each input view to its output view, component by component: a sum
// that names every field it combines, for both item paths.
class ISEssaiSomme : public nuv::ItemSolveurEnregistre<ISEssaiSomme>
{
public:
  static constexpr const char* nomClasse = "ISEssaiSomme";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  void calcule() override
  {
    for (std::size_t k = 0; k < solutions->size(); ++k)
      for (unsigned c = 0; c < (*solutions)[k]->getNbComposantes(); ++c)
        (*solutions)[k]->getValeurs()[c] += (*parametres)[k]->getValeurs()[c];
  }
};

// The test functionals and item, registered once for the whole program.
void enregistre()
{
  static const bool fait = (Bavard(false), enregistreFonctionnelsEssai(), nuv::enregistreItem<ISEssaiSomme>(), true);
  (void)fait;
}

Champ_Par* champ(const char* nom)
{
  Champ_Par** c = trouveChamp(nom);
  return c ? *c : nullptr;
}


double sommeGlobale(double x)
{
  MPI_Allreduce(MPI_IN_PLACE, &x, 1, MPI_DOUBLE, MPI_SUM, communicateur());
  return x;
}

using Cle = std::array<long long, 3>;
Cle cle(const double* x, int d)
{
  Cle c{0, 0, 0};
  for (int k = 0; k < d; ++k) c[k] = std::llround(x[k] * 1e6);
  return c;
}

// Measure of global row r of the whole mesh: its volume for a volume row,
// its length or area for a boundary face row.
double mesure(const MaillageGenere& g, int r)
{
  const int s = g.nbSommets, d = g.dimension;
  const bool face = r >= g.nbLignes() - g.nbFaces;
  auto x = [&](int v) { return &g.coordonnees[(g.lignes[r * s + v] - 1) * d]; };
  auto difference = [&](int v, int w, int k) { return x(v)[k] - x(w)[k]; };
  if (d == 2) {
    if (face) return std::hypot(difference(1, 0, 0), difference(1, 0, 1));
    return 0.5 * std::fabs(difference(1, 0, 0) * difference(2, 0, 1) - difference(1, 0, 1) * difference(2, 0, 0));
  }
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = difference(1, 0, k);
    v[k] = difference(2, 0, k);
    w[k] = face ? 0.0 : difference(3, 0, k);
  }
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  if (face) return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return std::fabs(n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / 6.0;
}

// What the whole mesh gives each node, by its coordinates: the sum, the
// largest and the count of the measures of the rows around it, for volume
// rows (0) and boundary faces (1).
struct Oracle
{
  struct Noeud {
    std::array<double, 2> somme{0, 0}, max{0, 0};
    std::array<int, 2> nombre{0, 0};
    std::array<double, 3> premiers{0, 0, 0}; // coordinates of vertex 0 of each volume row around it, summed
  };
  std::map<Cle, Noeud> noeuds;
  std::array<double, 2> total{0, 0};
  std::array<double, 3> moments{0, 0, 0}; // integral of each coordinate over the volume rows

  explicit Oracle(const MaillageGenere& g)
  {
    for (int r = 0; r < g.nbLignes(); ++r) {
      const int genre = r >= g.nbLignes() - g.nbFaces ? 1 : 0;
      const double m = mesure(g, r);
      total[genre] += m;
      auto x = [&](int v) { return &g.coordonnees[(g.lignes[r * g.nbSommets + v] - 1) * g.dimension]; };
      for (int v = 0; v < g.nbSommets - genre; ++v) {
        Noeud& n = noeuds[cle(x(v), g.dimension)];
        n.somme[genre] += m;
        n.max[genre] = std::max(n.max[genre], m);
        ++n.nombre[genre];
        for (int k = 0; k < g.dimension && genre == 0; ++k) {
          n.premiers[k] += x(0)[k];
          moments[k] += m * x(v)[k] / g.nbSommets;
        }
      }
    }
  }
};

const MaillageGenere& carre()
{
  static const MaillageGenere m = generateur::rectangleTriangles(5, 4, true);
  return m;
}

const MaillageGenere& boite()
{
  static const MaillageGenere m = generateur::boiteTetraedres(3, 3, 2, true);
  return m;
}

std::string modeleMesure(const std::string& champs, const std::string& fonctionnel, const std::string& cles,
                         const std::string& dependances = "")
{
  return "{ Mesure= { Type= ModeleFonctionnel } { Dependance= { Maillage= Maillage } " + dependances +
         " }\n  { Data= " + champs + "\n    { SimplexSolveurFonctionnel= " + fonctionnel + " } " + cles + " } }\n";
}

enum class Attendu { Somme, Moyenne, Maximum };

// The node field S, ghosts included, against the whole mesh's values for the
// rows of the loop: volume rows, boundary faces, or both.
void verifieNoeuds(const MaillageGenere& g, const Oracle& o, const char* boucle, Attendu attendu)
{
  const Champ_Par* S = champ("S");
  const Champ_Par* coord = champ("Coord");
  const bool volume = std::string(boucle) != "Frontiere", faces = std::string(boucle) != "Volume";
  for (int i = S->getIndiceDebut(); i < S->getNbTotal(); ++i) {
    const auto it = o.noeuds.find(cle(coord->donneValeurs(i), g.dimension));
    ASSERT_NE(it, o.noeuds.end()) << "node " << i << " is no node of the whole mesh";
    const Oracle::Noeud& n = it->second;
    double somme = 0, max = 0;
    int nombre = 0;
    for (int genre : {0, 1})
      if (genre == 0 ? volume : faces) {
        somme += n.somme[genre];
        max = std::max(max, n.max[genre]);
        nombre += n.nombre[genre];
      }
    const double voulu = attendu == Attendu::Maximum ? max
                         : attendu == Attendu::Moyenne && nombre > 0 ? somme / nombre
                                                                     : somme;
    EXPECT_NEAR(S->getValeur(i, 0), voulu, 1e-12) << "node " << i << (i < S->getIndiceFin() ? " (own)" : " (ghost)");
  }
}

} // namespace

// Volume elements, boundary faces and both, on a 2D and a 3D mesh: the
// element field E takes each row's measure, the node field S combines the
// measures of the rows around each node by the operator or item named, with
// or without averaging, whatever the process count. The item paths combine
// the ghost copies' contributions too, one field at a time or all at once.
TEST(ModeleFonctionnel, ResultatsIndependantsDuNombreDeProcessus)
{
  enregistre();
  struct Cas {
    const char* boucle;
    const char* operations;
    Attendu attendu;
    bool avecElements; // E is a solution too (not with the single-item path)
  };
  const Cas cas[] = {
    {"Volume", "{ Operateur= += }", Attendu::Somme, true},
    {"Frontiere", "{ Operateur= += }", Attendu::Somme, true},
    {"Total", "{ Operateur= += }", Attendu::Somme, true},
    {"Volume", "{ Operateur= += } { Moyenner= 1 }", Attendu::Moyenne, true},
    {"Frontiere", "{ Operateur= += } { Moyenner= 1 }", Attendu::Moyenne, true},
    {"Total", "{ Operateur= += } { Moyenner= 1 }", Attendu::Moyenne, true},
    {"Volume", "{ Operateur= max= }", Attendu::Maximum, true},
    {"Total", "{ Operateur= ISSomme }", Attendu::Somme, true},
    {"Volume", "{ OptionResoudre= 1 } { Operateur= ISMax }", Attendu::Maximum, false},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  for (const MaillageGenere* g : {&carre(), &boite()}) {
    const Oracle oracle(*g);
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string("dimension ") + std::to_string(g->dimension) + ", " + c.boucle + ", " + c.operations);
      const std::string texte =
        blocMaillage(dossier, *g) +
        modeleMesure("{ Champ= { Type= P1_Scalaire_Par } { Nom= S } { Data= ValeurItem 1 7 } }\n"
                     "    { Champ= { Type= P0_Scalaire_Par } { Nom= E } { Data= ValeurItem 1 -1 } }",
                     std::string("{ Type= SsfEssaiMesure } { NbChampParametre= 0 } { NbChampSolution= ") +
                       (c.avecElements ? "2 } { ChampSolution= S E }" : "1 } { ChampSolution= S }") +
                       " { OperationsP1= " + c.operations + " }",
                     std::string("{ Boucle= ") + c.boucle + " }");
      lanceCas(dossier, texte, [&] {
        trouveModele("Mesure")->Resoudre();
        verifieNoeuds(*g, oracle, c.boucle, c.attendu);
        if (!c.avecElements) return;
        // The rows of the loop hold their measure, the others keep their start.
        const Champ_Par* E = champ("E");
        const MaillageT& m = *E->getPartitionnement()->donneMaillage();
        const int L = m.nbElementsLocaux(), T = m.donneNbEntites(KvPartitionnement::ELEMENTS);
        const std::string boucle = c.boucle;
        double volume = 0, faces = 0;
        int restes = 0;
        for (int e = 0; e < T; ++e) {
          const bool dedans = e < L ? boucle != "Frontiere" : boucle != "Volume";
          if (!dedans)
            restes += E->getValeur(e, 0) != -1.0;
          else
            (e < L ? volume : faces) += E->getValeur(e, 0);
        }
        EXPECT_EQ(restes, 0);
        EXPECT_NEAR(sommeGlobale(volume), boucle != "Frontiere" ? oracle.total[0] : 0.0, 1e-9);
        EXPECT_NEAR(sommeGlobale(faces), boucle != "Volume" ? oracle.total[1] : 0.0, 1e-9);
      });
    }
  }
}

// Multiple mode: member r of the parameter family T (constants r + 1) goes
// with member r of the solution family R; U, a single field, is shared. With
// "ChoixMultiple" the member whose switch is off keeps its start. Without a
// parameter family there is no member: nothing runs.
TEST(ModeleFonctionnel, ModeMultiple)
{
  enregistre();
  struct Cas {
    const char* cle;
    const char* parametres;
    std::array<double, 3> facteurs; // R_r / area; -1: R_r kept its start
    int resolutions;
  };
  const Cas cas[] = {
    {"{ CalculMultiple= 1 }", "T U", {1, 2, 3}, 3},
    {"{ ChoixMultiple= C }", "T U", {1, -1, 3}, 2},
    {"{ CalculMultiple= 1 }", "U", {-1, -1, -1}, 0},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  const Oracle oracle(carre());
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.cle) + " " + c.parametres);
    const std::string texte =
      blocMaillage(dossier) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= T_0 } { Data= ValeurItem 1 1 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= T_1 } { Data= ValeurItem 1 2 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= T_2 } { Data= ValeurItem 1 3 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= U } { Data= ValeurItem 1 5 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= C_0 } { Data= ValeurItem 1 1 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= C_1 } { Data= ValeurItem 1 0 } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= C_2 } { Data= ValeurItem 1 1 } } } }\n" +
      modeleMesure("{ Champ= { Type= P0_Scalaire_Par } { Nom= R } { Taille= 3 } { Data= ValeurItem 1 -1 } }",
                   std::string("{ Type= SsfEssaiMesure } { NbChampParametre= ") +
                     (std::string(c.parametres) == "U" ? "1" : "2") + " } { ChampParametre= " + c.parametres +
                     " } { NbChampSolution= 1 } { ChampSolution= R }",
                   c.cle, "{ Champ= T } { Champ= U } { Champ= C }");
    lanceCas(dossier, texte, [&] {
      ::testing::internal::CaptureStdout();
      trouveModele("Mesure")->Resoudre();
      const std::string sortie = ::testing::internal::GetCapturedStdout();
      for (int r = 0; r < 3; ++r) {
        const Champ_Par* R = champ(("R_" + std::to_string(r)).c_str());
        const MaillageT& m = *R->getPartitionnement()->donneMaillage();
        double somme = 0;
        for (int e = 0; e < m.nbElementsLocaux(); ++e) somme += R->getValeur(e, 0);
        const double voulu = c.facteurs[r] < 0 ? -40.0 : c.facteurs[r] * oracle.total[0];
        EXPECT_NEAR(sommeGlobale(somme), voulu, 1e-9) << "R_" << r;
      }
      int lignes = 0;
      for (std::size_t p = sortie.find("\tResolution "); p != std::string::npos; p = sortie.find("\tResolution ", p + 1))
        ++lignes;
      EXPECT_EQ(lignes, rangEssai() == 0 ? c.resolutions : 0);
    });
  }
}

// The derivatives of the coordinates on every element of a 2D and a 3D mesh
// (the identity, whatever the element's shape and orientation), their
// divergence d at every node, ghost copies included, and the element
// measures and integrals of the coordinates, whose sums over every process
// are the domain's measure and moments.
TEST(ModeleFonctionnel, DeriveesEtIntegralesExactes)
{
  enregistre();
  DossierPartage dossier;
  Bavard bavard(false);
  for (const MaillageGenere* g : {&carre(), &boite()}) {
    const int d = g->dimension;
    SCOPED_TRACE("dimension " + std::to_string(d));
    const Oracle oracle(*g);
    const std::string tenseur = d == 2 ? "4 1 0 0 1" : "9 1 0 0 0 1 0 0 0 1";
    auto modele = [&](const char* nom, const std::string& champ, const std::string& fonctionnel) {
      return "{ " + std::string(nom) +
             "= { Type= ModeleFonctionnel } { Dependance= { Maillage= Maillage } { Champ= Coord } }\n"
             "  { Data= { Champ= " + champ + " }\n    { SimplexSolveurFonctionnel= " + fonctionnel + " } } }\n";
    };
    const std::string texte =
      blocMaillage(dossier, *g) +
      modele("Gradient", "{ Type= P0_Tenseur_Par } { Nom= G } { Data= ValeurItem " + tenseur + " }",
             "{ Type= SsfGradient } { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 1 } "
             "{ ChampSolution= G }") +
      modele("Epsilon", "{ Type= P0_Tenseur_Par } { Nom= E } { Data= ValeurItem " + tenseur + " }",
             "{ Type= SsfEpsilon } { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 1 } "
             "{ ChampSolution= E }") +
      modele("Divergence", "{ Type= P1_Scalaire_Par } { Nom= D } { Data= ValeurItem 1 -5 }",
             "{ Type= SsfDivergence } { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 1 } "
             "{ ChampSolution= D } { OperationsP1= { Operateur= max= } }") +
      modele("Volume", "{ Type= P0_Scalaire_Par } { Nom= V } { Data= ValeurItem 1 0 }",
             "{ Type= SsfVolume } { NbChampParametre= 0 } { NbChampSolution= 1 } { ChampSolution= V }") +
      modele("Integrale",
             "{ Type= P0_Vecteur_Par } { Nom= I } { Data= ValeurItem " + std::string(d == 2 ? "2 0 0" : "3 0 0 0") +
               " }",
             "{ Type= SsfIntegre } { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 1 } "
             "{ ChampSolution= I }");
    lanceCas(dossier, texte, [&] {
      // The fields start away from the answers.
      for (const char* n : {"G", "E"}) {
        Champ_Par* c = champ(n);
        for (int e = c->getIndiceDebut(); e < c->getIndiceFin(); ++e)
          for (int k = 0; k < d * d; ++k) c->donneValeurs(e)[k] = 9.0;
      }
      for (const char* n : {"Gradient", "Epsilon", "Divergence", "Volume", "Integrale"}) trouveModele(n)->Resoudre();
      const Champ_Par* G = champ("G");
      const Champ_Par* E = champ("E");
      const MaillageT& m = *G->getPartitionnement()->donneMaillage();
      for (int e = 0; e < m.nbElementsLocaux(); ++e)
        for (int k = 0; k < d * d; ++k) {
          const double identite = k % (d + 1) == 0 ? 1.0 : 0.0;
          EXPECT_NEAR(G->getValeur(e, k), identite, 1e-12) << "element " << e << " entry " << k;
          EXPECT_NEAR(E->getValeur(e, k), identite, 1e-12) << "element " << e << " entry " << k;
        }
      const Champ_Par* D = champ("D");
      for (int i = D->getIndiceDebut(); i < D->getNbTotal(); ++i)
        EXPECT_NEAR(D->getValeur(i, 0), d, 1e-12) << "node " << i;
      const Champ_Par* V = champ("V");
      const Champ_Par* I = champ("I");
      double volume = 0;
      std::array<double, 3> moments{0, 0, 0};
      for (int e = 0; e < m.nbElementsLocaux(); ++e) {
        volume += V->getValeur(e, 0);
        for (int k = 0; k < d; ++k) moments[k] += I->getValeur(e, k);
      }
      EXPECT_NEAR(sommeGlobale(volume), oracle.total[0], 1e-12);
      for (int k = 0; k < d; ++k) EXPECT_NEAR(sommeGlobale(moments[k]), oracle.moments[k], 1e-12) << "axis " << k;
    });
  }
}

// A copy functional brings each element's first vertex's coordinates and a
// constant 1 to its vertices: node sums of coordinates and element counts,
// by operators or by an item (one field at a time, or every field at once),
// the counts averaged or not over volume elements, boundary faces or both;
// a node with no face of the loop keeps its start. The same at every
// process count.
TEST(ModeleFonctionnel, ComptesEtSommesAuxNoeuds)
{
  enregistre();
  struct Cas {
    const char* boucle;
    const char* operations;
    bool moyenne;
    double depart; // start of C
  };
  const Cas cas[] = {
    {"Volume", "{ NbChampsP1= 2 } { Numero= 0 1 } { Operateur= += += }", false, 0},
    {"Volume", "{ NbChampsP1= 2 } { Numero= 0 1 } { Operateur= ISEssaiSomme ISEssaiSomme }", false, 0},
    {"Volume", "{ OptionResoudre= 1 } { Operateur= ISEssaiSomme }", false, 0},
    {"Volume", "{ NbChampsP1= 2 } { Numero= 0 1 } { Operateur= += += } { Moyenner= 0 1 }", true, 0},
    {"Total", "{ NbChampsP1= 2 } { Numero= 0 1 } { Operateur= += += } { Moyenner= 0 1 }", true, 0},
    {"Frontiere", "{ NbChampsP1= 2 } { Numero= 0 1 } { Operateur= += += } { Moyenner= 0 1 } { Initialise= 0 3 }",
     true, 3},
    {"Frontiere", "{ NbChampsP1= 2 } { Numero= 0 1 } { Operateur= += += } { Initialise= 0 3 }", false, 3},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  for (const MaillageGenere* g : {&carre(), &boite()}) {
    const int d = g->dimension;
    const Oracle oracle(*g);
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string("dimension ") + std::to_string(d) + ", " + c.boucle + ", " + c.operations);
      const std::string zeros = d == 2 ? "2 0 0" : "3 0 0 0";
      const std::string texte =
        blocMaillage(dossier, *g) +
        "{ Constantes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
        "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Un } { Data= ValeurItem 1 1 } } } }\n" +
        modeleMesure("{ Champ= { Type= P1_Vecteur_Par } { Nom= S } { Data= ValeurItem " + zeros + " } }\n"
                     "    { Champ= { Type= P1_Scalaire_Par } { Nom= C } { Data= ValeurItem 1 -1 } }",
                     std::string("{ Type= SsfTest } { NbChampParametre= 2 } { ChampParametre= Coord Un } "
                                 "{ NbChampSolution= 2 } { ChampSolution= S C } { OperationsP1= ") +
                       c.operations + " }",
                     std::string("{ Boucle= ") + c.boucle + " }", "{ Champ= Coord } { Champ= Un }");
      lanceCas(dossier, texte, [&] {
        trouveModele("Mesure")->Resoudre();
        const Champ_Par* S = champ("S");
        const Champ_Par* C = champ("C");
        const Champ_Par* coord = champ("Coord");
        const std::string boucle = c.boucle;
        for (int i = C->getIndiceDebut(); i < C->getNbTotal(); ++i) {
          const auto it = oracle.noeuds.find(cle(coord->donneValeurs(i), d));
          ASSERT_NE(it, oracle.noeuds.end()) << "node " << i;
          const Oracle::Noeud& n = it->second;
          const int nombre = (boucle != "Frontiere" ? n.nombre[0] : 0) + (boucle != "Volume" ? n.nombre[1] : 0);
          const double voulu = c.moyenne && nombre > 0 ? (c.depart + nombre) / nombre : c.depart + nombre;
          EXPECT_NEAR(C->getValeur(i, 0), voulu, 1e-12)
            << "node " << i << (i < C->getIndiceFin() ? " (own)" : " (ghost)");
          // Vertex 0 of an appended face is not that of the mesh's face row.
          if (boucle == "Volume") {
            for (int k = 0; k < d; ++k)
              EXPECT_NEAR(S->getValeur(i, k), n.premiers[k], 1e-12) << "node " << i << " axis " << k;
          }
        }
      });
    }
  }
}

// The driver on a mesh whose boundary faces were never built, the last of
// several processes given an empty element range. Every process starts its
// own node values at 2, ghost copies at the operator's neutral value, so the
// start counts once whatever the partition: a node ends at the start
// combined with the measures of the elements that were looped over, on
// whichever process, each operator word alike. The boundary loop is empty
// everywhere and its averaging divisor (no boundary face) leaves the start;
// on the volume elements the element counts that averaging needs are made on
// the way, over every element.
TEST(SolveurFonctionnel, DepartsNeutresEtTrancheVide)
{
  enregistre();
  const MaillageGenere& g = carre();
  const int P = nbProcsEssai();
  const int nbVolumes = g.nbLignes() - g.nbFaces;
  const std::vector<int> procs = tranches(nbVolumes, P);
  const int vide = P > 1 ? P - 1 : -1;
  PartieEssai partie = partieDe(g, procs, rangEssai());
  MaillageT* m = partie.maillage.release();
  construitTopologieNoeuds(*m);
  m->echangeCoordonneesExternes();
  Partitionnement p(m->duplique(), m, 0);
  p.setNumerotationConcatenee(1);
  ASSERT_EQ(p.metAJourTables(), 0);
  ASSERT_EQ(m->nbElementsLocaux(), m->donneNbEntites(KvPartitionnement::ELEMENTS));

  // The measures each global node receives, and its element count.
  std::vector<std::vector<double>> recues(g.nbNoeuds + 1);
  std::vector<int> nombres(g.nbNoeuds + 1, 0);
  for (int e = 0; e < nbVolumes; ++e)
    for (int v = 0; v < g.nbSommets; ++v) {
      const int n = g.lignes[e * g.nbSommets + v];
      ++nombres[n];
      if (procs[e] != vide) recues[n].push_back(mesure(g, e));
    }

  struct Cas {
    int type;
    const char* mot;
    bool moyenner;
  };
  const Cas cas[] = {
    {SolveurFonctionnel::FacesFrontiere, "+=", true}, {SolveurFonctionnel::ElementsVolume, "+=", true},
    {SolveurFonctionnel::ElementsVolume, "+=", false}, {SolveurFonctionnel::ElementsVolume, "-=", false},
    {SolveurFonctionnel::ElementsVolume, "*=", false}, {SolveurFonctionnel::ElementsVolume, "/=", false},
    {SolveurFonctionnel::ElementsVolume, "max=", false}, {SolveurFonctionnel::ElementsVolume, "min=", false},
    {SolveurFonctionnel::ElementsVolume, "nonnul=", false},
  };
  DossierPartage dossier;
  std::unique_ptr<Champ_Par> S(creeChamp_ParVide(&p, "P1_Scalaire_Par", "S", 1, 0));
  ASSERT_NE(S, nullptr);
  Champ_Par* solutions[] = {S.get()};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.mot) + (c.type == SolveurFonctionnel::FacesFrontiere ? " Frontiere" : " Volume") +
                 (c.moyenner ? " Moyenner" : ""));
    const std::string fichier = (dossier.chemin / ("fonctionnel_" + std::to_string(&c - cas) + ".kwd")).string();
    if (rangEssai() == 0)
      std::ofstream(fichier) << "{ F= { Type= SsfEssaiMesure } { NbChampSolution= 1 }\n  { OperationsP1= { Operateur= "
                             << c.mot << " } { Initialise= 2 } { Moyenner= " << (c.moyenner ? 1 : 0) << " } } }\n";
    MPI_Barrier(communicateur());
    ManagerDeFichier donnees(fichier);
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle(std::string("F")));
    std::unique_ptr<nuv::SimplexSolveurFonctionnel> f(
      nuv::SimplexSolveurFonctionnel::creeSimplexSolveurFonctionnel(bloc.get()));
    ASSERT_NE(f, nullptr);
    std::unique_ptr<nuv::OperateurAffecteur<double>> operateur(creeOperateurAffecteur(c.mot));

    SolveurFonctionnel boucle(f.get());
    boucle.setPartitionnement(&p);
    boucle.setChampsSolution(1, solutions);
    const int L = m->nbElementsLocaux();
    boucle.setTypeBoucle(c.type);
    const bool volume = c.type == SolveurFonctionnel::ElementsVolume;
    boucle.setBornes(volume && rangEssai() != vide ? 0 : L, L);
    double temps = -1;
    boucle.resoudre(temps);
    EXPECT_GE(temps, 0.0);
    for (int i = S->getIndiceDebut(); i < S->getNbTotal(); ++i) {
      const int global =
        i < S->getIndiceFin() ? partie.noeudsGlobaux[i] : partie.recouvrementGlobaux[i - S->getIndiceFin()];
      double voulu = 2.0;
      if (volume) {
        const std::vector<double>& r = recues[global];
        // "nonnul=" keeps the last value it met: the same whatever the
        // order only when the node's measures are equal.
        if (std::string(c.mot) == "nonnul=" && !r.empty() &&
            *std::max_element(r.begin(), r.end()) != *std::min_element(r.begin(), r.end()))
          continue;
        for (const double x : r) operateur->affecte(&voulu, &x);
        if (c.moyenner) voulu /= nombres[global];
      }
      EXPECT_NEAR(S->getValeur(i, 0), voulu, 1e-12 * std::max(1.0, std::fabs(voulu)))
        << "node " << i << " (global " << global << ")";
    }
  }
}

namespace {

// The rows of the whole mesh by the coordinates of their vertices.
using CleElement = std::vector<Cle>;

CleElement cleLigne(const MaillageGenere& g, int r)
{
  CleElement c;
  for (int v = 0; v < g.nbSommets; ++v)
    c.push_back(cle(&g.coordonnees[(g.lignes[r * g.nbSommets + v] - 1) * g.dimension], g.dimension));
  std::sort(c.begin(), c.end());
  return c;
}

std::array<double, 3> centreLigne(const MaillageGenere& g, int r)
{
  std::array<double, 3> x{0, 0, 0};
  for (int v = 0; v < g.nbSommets; ++v)
    for (int k = 0; k < g.dimension; ++k)
      x[k] += g.coordonnees[(g.lignes[r * g.nbSommets + v] - 1) * g.dimension + k] / g.nbSommets;
  return x;
}

} // namespace

// The zone of poor elements: the element whose centre is the functional's
// point is the only one below the threshold; the zone is it and every
// element sharing a node with it, on whichever process, and N flags the
// nodes of the zone, ghost copies included. Points in elements inside a
// process's part and next to another's are both taken at 2 to 4 processes. A
// threshold below every quality flags nothing; with "Optimisation" and an
// empty previous zone nothing is evaluated: Q and Z keep their values, N is
// cleared.
TEST(ModeleZoneQualite, ZoneElargieDUneCouche)
{
  enregistre();
  const MaillageGenere& g = rectangle();
  const int nbVolumes = g.nbLignes() - g.nbFaces;
  std::map<CleElement, int> lignes;
  for (int r = 0; r < nbVolumes; ++r) lignes[cleLigne(g, r)] = r;

  struct Cas {
    int pauvre;        // the row at the functional's point
    double seuil;
    int optimisation;
    const char* departN;
  };
  const Cas cas[] = {
    {0, 0.2, 0, "0"}, {13, 0.2, 0, "0"}, {19, 0.2, 0, "0"}, {20, 0.2, 0, "0"}, {27, 0.2, 0, "0"}, {39, 0.2, 0, "0"},
    {13, -1.0, 0, "1"}, {13, 0.2, 1, "1"},
  };
  DossierPartage dossier;
  Bavard bavard(false);
  for (const Cas& c : cas) {
    SCOPED_TRACE("row " + std::to_string(c.pauvre) + ", threshold " + std::to_string(c.seuil) + ", optimisation " +
                 std::to_string(c.optimisation));
    const std::array<double, 3> point = centreLigne(g, c.pauvre);
    // The expected zone from the whole mesh.
    std::set<Cle> noeudsPauvres, noeudsZone;
    std::vector<bool> pauvre(nbVolumes), zone(nbVolumes);
    for (int r = 0; r < nbVolumes; ++r) {
      const std::array<double, 3> x = centreLigne(g, r);
      pauvre[r] = std::hypot(x[0] - point[0], x[1] - point[1]) < c.seuil && c.optimisation == 0;
      if (pauvre[r])
        for (const Cle& k : cleLigne(g, r)) noeudsPauvres.insert(k);
    }
    for (int r = 0; r < nbVolumes; ++r) {
      for (const Cle& k : cleLigne(g, r)) zone[r] = zone[r] || noeudsPauvres.count(k) > 0;
      if (zone[r])
        for (const Cle& k : cleLigne(g, r)) noeudsZone.insert(k);
    }
    const std::string texte =
      blocMaillage(dossier) +
      "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Seuil } { Data= ValeurItem 1 " +
      std::to_string(c.seuil) +
      " } } } }\n"
      "{ Zone= { Type= ModeleZoneQualite } { Dependance= { Maillage= Maillage } { Champ= Coord } { Champ= Seuil } }\n"
      "  { Data= { Optimisation= " + std::to_string(c.optimisation) + " }\n"
      "    { Champ= { Type= P0_Scalaire_Par } { Nom= Q } { Data= ValeurItem 1 7 } }\n"
      "    { Champ= { Type= P0_Scalaire_Par } { Nom= Z } { Data= ValeurItem 1 0 } }\n"
      "    { Champ= { Type= P1_Scalaire_Par } { Nom= N } { Data= ValeurItem 1 " + c.departN + " } }\n"
      "    { SimplexSolveurFonctionnel= { Type= SsfEssaiQualite } { Centre= " + std::to_string(point[0]) + " " +
      std::to_string(point[1]) + " 0 }\n"
      "      { NbChampParametre= 1 } { ChampParametre= Coord } { NbChampSolution= 1 } { ChampSolution= Q } } } }\n";
    lanceCas(dossier, texte, [&] {
      trouveModele("Zone")->Resoudre();
      const Champ_Par* Q = champ("Q");
      const Champ_Par* Z = champ("Z");
      const Champ_Par* N = champ("N");
      const Champ_Par* coord = champ("Coord");
      const MaillageT& m = *Q->getPartitionnement()->donneMaillage();
      ListeIndices sommets(m.donneNbSommets());
      int zoneLocale = 0;
      for (int e = 0; e < m.nbElementsLocaux(); ++e) {
        m.numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
        CleElement k;
        for (int v = 0; v < sommets.donneNombre(); ++v) k.push_back(cle(coord->donneValeurs(sommets[v]), 2));
        std::sort(k.begin(), k.end());
        const int r = lignes.at(k);
        const std::array<double, 3> x = centreLigne(g, r);
        const double qualite = c.optimisation ? 7.0 : std::hypot(x[0] - point[0], x[1] - point[1]);
        EXPECT_NEAR(Q->getValeur(e, 0), qualite, 1e-5) << "row " << r;
        EXPECT_EQ(Z->getValeur(e, 0), zone[r] ? 1.0 : 0.0) << "row " << r;
        zoneLocale += zone[r];
      }
      EXPECT_EQ(somme(zoneLocale), static_cast<int>(std::count(zone.begin(), zone.end(), true)));
      for (int i = N->getIndiceDebut(); i < N->getNbTotal(); ++i)
        EXPECT_EQ(N->getValeur(i, 0), noeudsZone.count(cle(coord->donneValeurs(i), 2)) ? 1.0 : 0.0)
          << "node " << i << (i < N->getIndiceFin() ? " (own)" : " (ghost)");
    });
  }
}
