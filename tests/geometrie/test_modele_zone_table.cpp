// The zone table model at every process count. On a rectangle of four
// triangles: each solution type with each operation, from node, element
// and constant parameters; every entity against the curve read at its
// parameter, ghosts equal to their owners. On a square of 32 triangles with
// T = 100 x: the node and element solutions gathered on the master are the
// same bits at every process count.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "geometrie/tables/TableLineaire.h"
#include "maillage/ListeIndices.h"
#include "maillage/Maillage.h"
#include "modeles/Modele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace essai;

namespace {

// The curve of the table file: (0, 1), (100, 3), (200, 4).
const char* courbe = "CourbeTabulee 3  0 1  100 3  200 4";

const TableLineaire& reference()
{
  static const std::unique_ptr<TableLineaire> t = [] {
    auto r = std::make_unique<TableLineaire>(6);
    r->setValeursAlternees(std::vector<double>{0, 1, 100, 3, 200, 4});
    return r;
  }();
  return *t;
}
double y(double x) { return reference().valeur(x); }

KvPartitionnement::MaillageT& maillageLocal() { return *(*trouveMaillage("Maillage", nullptr))->donneMaillage(); }

// The local indices of element e's vertices.
std::vector<int> sommets(int e)
{
  const KvPartitionnement::MaillageT& m = maillageLocal();
  ListeIndices l(m.donneNbSommets());
  m.numerosLocaux(KvPartitionnement::NOEUDS, e, &l);
  return std::vector<int>(l.element(0), l.element(0) + l.donneNombre());
}

// T = 100 x at the nodes; E varied over the elements (from their centres,
// below and above the curve's range); M the mean of T over each element's
// vertices, summed in their local order; all ghosts updated.
void remplitParametres()
{
  remplitNoeuds("T", [](const double* x) { return 100 * x[0]; });
  const KvPartitionnement::MaillageT& m = maillageLocal();
  Champ_Par* e = champ("E");
  Champ_Par* moyenne = champ("M");
  const Champ_Par* t = champ("T");
  for (int i = 0; i < m.nbElementsLocaux(); ++i) {
    double centre[2];
    m.donnePosition(i, KvPartitionnement::ELEMENTS, centre);
    e->donneValeurs(i)[0] = 150 * centre[0] - 20 + 10 * centre[1];
    double somme = 0;
    for (int s : sommets(i)) somme += t->getValeur(s, 0);
    moyenne->donneValeurs(i)[0] = somme / 3;
  }
  e->miseAJourRecouvrement();
  moyenne->miseAJourRecouvrement();
}

struct Cas {
  const char* type;      // the solution's
  const char* parametre; // T, E, Coord or Q
  const char* operation; // "" for none
  double q;              // the constant parameter Q
  // The expected component j of entity i, or NaN for "left as it was".
  std::function<double(int i, int j)> attendu;
  bool fantomes; // the expectation holds for ghost entities too
};

const double inchange = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(ModeleZoneTable, TypesEtOperations)
{
  auto champ1 = [](const char* n) { return [n](int i, int) { return y(champ(n)->getValeur(i, 0)); }; };
  auto constante = [](double v) { return [v](int, int) { return v; }; };
  const Cas cas[] = {
    {"P1_Scalaire_Par", "T", "", 0, champ1("T"), true},
    {"P1_Scalaire_Par", "T", "Min", 0, constante(1), true},
    {"P1_Scalaire_Par", "T", "Max", 0, constante(4), true},
    {"P1_Scalaire_Par", "T", "StepMode", 0, constante(inchange), true},
    // A constant parameter: the same value at every vertex.
    {"P1_Scalaire_Par", "Q", "", 50, constante(2), true},
    // The mean of the vertices' parameters, and an element parameter.
    {"P0_Scalaire_Par", "T", "", 0, champ1("M"), true},
    {"P0_Scalaire_Par", "E", "", 0, champ1("E"), true},
    {"P0_Scalaire_Par", "E", "Min", 0, constante(1), true},
    {"P0_Scalaire_Par", "E", "Max", 0, constante(4), true},
    {"P0_Scalaire_Par", "E", "StepMode", 0, constante(inchange), true},
    // Component j from the parameter's component j at the first vertex.
    {"P0_Vecteur_Par", "Coord", "", 0,
     [](int i, int j) { return y(champ("Coord")->getValeur(sommets(i)[0], j)); }, false},
    {"P0_Vecteur_Par", "Coord", "Max", 0, constante(inchange), true},
    {"P0C_Scalaire_Par", "Q", "", 50, constante(2), true},
    {"P0C_Scalaire_Par", "Q", "", 150, constante(3.5), true},
    {"P0C_Scalaire_Par", "Q", "", 250, constante(4), true},
    {"P0C_Scalaire_Par", "Q", "Min", 50, constante(1), true},
    {"P0C_Scalaire_Par", "Q", "Max", 50, constante(4), true},
    {"P0C_Scalaire_Par", "Q", "StepMode", 50, constante(3), true},
    // A type the model does not write.
    {"P1_Vecteur_Par", "T", "", 0, constante(inchange), true},
  };
  DossierPartage dossier;
  const std::string fichierTable = (dossier.chemin / "proprietes.kwd").string();
  if (rangEssai() == 0) std::ofstream(fichierTable) << "{ S= { Solide= " << courbe << " } }\n";
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  // Four triangles, one to a process at four processes.
  const MaillageGenere quatre = generateur::rectangleTriangles(2, 1, false);
  for (const Cas& c : cas) {
    const std::string nom = std::string(c.type) + " from " + c.parametre + " " + c.operation + " q " +
                            std::to_string(c.q) + " rank " + std::to_string(rangEssai());
    SCOPED_TRACE(nom);
    const bool vecteur = std::string(c.type).find("Vecteur") != std::string::npos;
    const std::string texte =
      blocMaillage(dossier, quatre) +
      "{ Entrees= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= T } } { Champ= { Type= P0_Scalaire_Par } { Nom= E } }\n"
      "          { Champ= { Type= P0_Scalaire_Par } { Nom= M } }\n"
      "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Q } { Data= 1 1 " + std::to_string(c.q) + " } } } }\n"
      "{ Table= { Type= ModeleZoneTable } { Dependance= { Maillage= Maillage } { Champ= " + c.parametre + " } }\n"
      "  { Data= { Champ= { Type= " + c.type + " } { Nom= S } { Data= ValeurItem " + (vecteur ? "2 -7 -7" : "1 -7") +
      " } }\n"
      "          { ChampSolution= S } { ChampParametre= " + c.parametre + " } { Fichier: " + fichierTable + " }" +
      (*c.operation ? std::string(" { Operation= ") + c.operation + " }" : std::string()) + " } }\n";
    std::string sortie;
    testing::internal::CaptureStdout();
    lanceCas(dossier, texte, [&] {
      sortie = testing::internal::GetCapturedStdout();
      remplitParametres();
      trouveModele("Table")->ResoudreSiActif();
      Champ_Par* s = champ("S");
      ASSERT_TRUE(s);
      const int fin = c.fantomes ? s->getNbTotal()
                      : s->estConstant() ? 1
                                         : maillageLocal().nbElementsLocaux();
      // Element rows past the volume elements are the mesh's boundary
      // faces, which the model leaves alone; the external elements follow.
      const int volumes = maillageLocal().nbElementsLocaux();
      const int lignes = maillageLocal().donneNbEntites(KvPartitionnement::ELEMENTS);
      const bool elements = s->getSupport() == SupportP0;
      int vus = 0;
      for (int i = s->getIndiceDebut(); i < fin; ++i)
        for (int j = 0; j < s->getNbComposantes(); ++j, ++vus) {
          const bool face = elements && i >= volumes && i < lignes;
          const double a = face ? inchange : c.attendu(i, j);
          EXPECT_EQ(s->getValeur(i, j), std::isnan(a) ? -7.0 : a) << "entity " << i << " component " << j;
        }
      if (maillageLocal().nbElementsLocaux() > 0) {
        EXPECT_GT(vus, 0);
      }
      // Ghosts hold their owners' values: an update changes nothing.
      std::vector<double> avant(s->getValeurs(), s->getValeurs() + s->getNbTotal() * s->getNbComposantes());
      s->miseAJourRecouvrement();
      EXPECT_EQ(std::vector<double>(s->getValeurs(), s->getValeurs() + avant.size()), avant);
    });
    // Without "Data.NomClePrimaire" the block is the solution's name.
    EXPECT_NE(sortie.find(" \nCle de recherche par defaut: S\n"), std::string::npos);
  }
  modeVerbeux = verbeux;
}

// The keys given: another block and key of the table file; the table file
// may also be the data file itself.
TEST(ModeleZoneTable, ClesDonnees)
{
  DossierPartage dossier;
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  for (bool inclus : {true, false}) {
    SCOPED_TRACE(inclus ? "included table file" : "table in the data file");
    const std::string fichierTable = (dossier.chemin / "materiaux.kwd").string();
    const std::string table = "{ Acier= { Liquide= " + std::string(courbe) + " } }\n";
    if (rangEssai() == 0 && inclus) std::ofstream(fichierTable) << table;
    const std::string texte =
      blocMaillage(dossier) + (inclus ? std::string() : table) +
      "{ Table= { Type= ModeleZoneTable } { Dependance= { Maillage= Maillage } { Champ= Coord } }\n"
      "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Cp } } { ChampSolution= Cp } { ChampParametre= Coord }\n"
      "          { NomClePrimaire= Acier } { NomCleSecondaire= Liquide } " +
      (inclus ? "{ Fichier: " + fichierTable + " }" : std::string("{ Fichier= ici }")) + " } }\n";
    std::string sortie;
    testing::internal::CaptureStdout();
    lanceCas(dossier, texte, [&] {
      sortie = testing::internal::GetCapturedStdout();
      trouveModele("Table")->ResoudreSiActif();
      const Champ_Par* cp = champ("Cp");
      const Champ_Par* coord = champ("Coord");
      for (int i = cp->getIndiceDebut(); i < cp->getNbTotal(); ++i)
        EXPECT_EQ(cp->getValeur(i, 0), y(coord->getValeur(i, 0))) << "node " << i << " rank " << rangEssai();
    });
    EXPECT_EQ(sortie.find("Cle de recherche par defaut"), std::string::npos);
  }
  modeVerbeux = verbeux;
}

// The node and element solutions from T = 100 x on a square of 4 x 4
// squares, gathered on the master: each value is the curve read at its
// node's T, or at the mean of its element's vertices' T summed in their
// order, to the bit, whatever the process count.
TEST(ModeleZoneTable, MemesBitsAChaqueNombreDeProcessus)
{
  DossierPartage dossier;
  const std::string fichierTable = (dossier.chemin / "proprietes.kwd").string();
  // Breaks away from the nodes' T, and an end held inside the square.
  if (rangEssai() == 0) std::ofstream(fichierTable) << "{ K= { Solide= CourbeTabulee 4 0 1 130 3.7 250 3.9 310 7 } }\n";
  const bool verbeux = modeVerbeux;
  modeVerbeux = false;
  const MaillageGenere carre = generateur::rectangleTriangles(4, 4, false);
  auto modele = [&](const char* nom, const char* type) {
    return std::string("{ ") + nom + "= { Type= ModeleZoneTable } { Dependance= { Maillage= Maillage } { Champ= T } }\n" +
           "  { Data= { Champ= { Type= " + type + " } { Nom= " + nom + " } } { ChampSolution= " + nom +
           " } { ChampParametre= T }\n          { NomClePrimaire= K } { Fichier: " + fichierTable + " } } }\n";
  };
  const std::string texte = blocMaillage(dossier, carre) +
                            "{ Entrees= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
                            "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= T } } } }\n" +
                            modele("KNoeuds", "P1_Scalaire_Par") + modele("KElements", "P0_Scalaire_Par");
  lanceCas(dossier, texte, [&] {
    remplitNoeuds("T", [](const double* x) { return 100 * x[0]; });
    trouveModele("KNoeuds")->ResoudreSiActif();
    trouveModele("KElements")->ResoudreSiActif();
    TableLineaire k(8);
    k.setValeursAlternees(std::vector<double>{0, 1, 130, 3.7, 250, 3.9, 310, 7});
    std::unique_ptr<Maillage> m((*trouveMaillage("Maillage", nullptr))->rassembleMaillage());
    std::unique_ptr<Champ> noeuds(champ("KNoeuds")->versChampSequentiel());
    std::unique_ptr<Champ> elements(champ("KElements")->versChampSequentiel());
    if (rangEssai() != 0) return;
    ASSERT_TRUE(m && noeuds && elements);
    ASSERT_EQ(m->donneNbNoeuds(), 25);
    ASSERT_EQ(m->donneNbElementsVolumiques(), 32);
    for (int i = 1; i <= m->donneNbNoeuds(); ++i)
      EXPECT_EQ(noeuds->getValeursEntite(i)[0], k.valeur(100 * m->donneX(i)[0])) << "node " << i;
    for (int e = 0; e < m->donneNbElementsVolumiques(); ++e) {
      double somme = 0;
      for (int j = 0; j < 3; ++j) somme += 100 * m->donneX(m->donneT(e)[j])[0];
      EXPECT_EQ(elements->getValeursEntite(e)[0], k.valeur(somme / 3)) << "element " << e;
    }
  });
  modeVerbeux = verbeux;
}
