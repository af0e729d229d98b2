/*
 * Checks how value sets are registered, made by key, sized, printed and read, against a
 * hand-written list of the expected classes. The registry test walks the prototypes with that
 * list, and the factory test asks for each listed class and compares its dynamic type with the
 * prototype at the same index, so the order of the list matters as much as its content. Factories
 * return raw pointers, which are handed to an owning Ensemble. Messages are captured with sortieDe
 * and compared whole, while reads that end the process run in death tests.
 */
#include "champs/simplex/SimplexChampP0.h"
#include "champs/simplex/SimplexChampP1.h"

#include "champs/OutilsSimplexChamp.h"
#include "commun/EnregistrementEssai.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

// The value-set interface: registry, factories, storage and default bodies,
// text form.

namespace {

// One expected class: the factory that makes it and the numbers to ask for. For extended sets m is
// the number of groups, and for degree 2 it is the vertex count from which nbNoeuds derives the
// node count.
struct Classe {
  FabriqueSimplexChamp fabrique;
  int degre, n, m;  // m: vertices (1 for element-constant sets)
};

// Every registered class in registration order.
std::vector<Classe> classesEnregistrees()
{
  // The blocks below must stay in registration order, since the tests pair entry i with prototype
  // i. They add 7 + 7 + 24 + 43 + 7 + 15 = 103 classes.
  std::vector<Classe> classes;
  for (int n : {1, 2, 3, 4, 6, 9, 12}) classes.push_back({FabriqueSimplexChamp::Inconnue, 0, n, 1});
  const int inconnuesP1[][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {3, 4}, {4, 3}, {9, 4}};
  for (const auto& c : inconnuesP1) classes.push_back({FabriqueSimplexChamp::Inconnue, 1, c[0], c[1]});
  // 24 and 576 stand after 81 because position, not size, is compared with the registry; sorting
  // this list would break the pairing.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 18, 20, 28, 32, 36, 40, 44, 48, 81, 24, 576})
    classes.push_back({FabriqueSimplexChamp::Connue, 0, n, 1});
  const int p1[][2] = {{1, 2},  {1, 3},  {1, 4},  {2, 3},  {3, 3},  {3, 4},  {4, 3},  {4, 4},  {5, 4},
                       {2, 4},  {5, 3},  {6, 3},  {7, 3},  {7, 4},  {8, 3},  {8, 4},  {9, 3},  {10, 3},
                       {10, 4}, {12, 3}, {12, 4}, {16, 3}, {20, 3}, {20, 4}, {24, 3}, {28, 3}, {28, 4},
                       {32, 3}, {32, 4}, {36, 3}, {40, 3}, {40, 4}, {44, 3}, {44, 4}, {48, 3}, {48, 4},
                       {6, 4},  {9, 4},  {16, 4}, {36, 4}, {81, 4}, {24, 4}, {576, 4}};
  for (const auto& c : p1) classes.push_back({FabriqueSimplexChamp::Connue, 1, c[0], c[1]});
  const int etendus[][2] = {{1, 3}, {1, 4}, {1, 5}, {3, 5}, {9, 5}, {4, 5}, {4, 4}};
  // The degree is 0 because an extended set reports one node; demande does not pass it on for this
  // family, nor for the unknown sets.
  for (const auto& c : etendus) classes.push_back({FabriqueSimplexChamp::Etendu, 0, c[0], c[1]});
  const int pn[][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {3, 3}, {3, 4}, {4, 3}, {4, 4},
                       {5, 4}, {6, 4}, {9, 4}, {36, 4}, {81, 4}, {24, 4}, {576, 4}};
  // The vertex counts 2, 3 and 4 of these degree 2 sets become 3, 6 and 10 nodes in nbNoeuds.
  for (const auto& c : pn) classes.push_back({FabriqueSimplexChamp::Connue, 2, c[0], c[1]});
  return classes;
}

std::string nom(const Classe& c)
{
  return "(degree " + std::to_string(c.degre) + ", " + std::to_string(c.n) + ", " + std::to_string(c.m) + ")";
}

// Sends the request to the factory of the class's own family, because the same numbers can name a
// class in more than one family. The caller owns the result.
SimplexChampDefaut* demande(const Classe& c)
{
  switch (c.fabrique) {
    case FabriqueSimplexChamp::Connue: return creeSimplexChamp(c.degre, c.n, c.m);
    case FabriqueSimplexChamp::Inconnue: return creeSimplexChampInconnue(c.n, c.m);
    case FabriqueSimplexChamp::Etendu: return creeSimplexChampKey1000(c.n, c.m);
  }
  return nullptr;
}

// Degree 0 gives one node whatever m is, degree 1 one per vertex, and degree 2 the vertices plus
// one per edge: m = 4 gives 4 * 5 / 2 = 10, that is 4 + 6.
int nbNoeuds(int degre, int m) { return degre == 2 ? m * (m + 1) / 2 : (degre == 0 ? 1 : m); }

// The registry holds the classes in their order, has grown past its first
// room of 50 by tens, and the listing numbers every registration.
TEST(SimplexChamp, RegistryOrderGrowthAndListing)
{
  const std::vector<Classe> classes = classesEnregistrees();
  const TableauPrototypes<SimplexChamp>& registre = registreSimplexChamp();
  // A wrong count stops the test here, since the loop below indexes the registry with the size of
  // the list.
  ASSERT_EQ(registre.nombre(), static_cast<int>(classes.size()));
  // The integer division counts the growth steps: none up to 50 entries, one at 51. For 103
  // entries (103 - 41) / 10 = 6, so the room is 50 + 60 = 110.
  EXPECT_EQ(registre.place(), 50 + 10 * ((static_cast<int>(classes.size()) - 41) / 10));
  for (std::size_t i = 0; i < classes.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i) + " " + nom(classes[i]));
    const SimplexChamp* p = registre[static_cast<int>(i)];
    EXPECT_EQ(p->getFabrique(), classes[i].fabrique);
    EXPECT_EQ(p->getDegre(), classes[i].degre);
    EXPECT_EQ(p->getNbComposantes(), classes[i].n);
    EXPECT_EQ(p->getNbNoeuds(), nbNoeuds(classes[i].degre, classes[i].m));
  }
  // The expected lines are joined and searched as one block, so they must follow one another
  // without a gap. The second search makes sure that the numbering stops at the last class.
  std::string attendu;
  for (std::size_t i = 1; i <= classes.size(); ++i) attendu += "SimplexChamp " + std::to_string(i) + "\n";
  EXPECT_NE(listingEnregistrement.find(attendu), std::string::npos);
  EXPECT_EQ(listingEnregistrement.find("SimplexChamp " + std::to_string(classes.size() + 1) + "\n"),
            std::string::npos);
}

// Each class is made by its own factory, with its class's constants and a
// value array of N x nodes, and by no other factory.
TEST(SimplexChamp, EveryClassByItsFactory)
{
  const TableauPrototypes<SimplexChamp>& registre = registreSimplexChamp();
  int i = 0;
  for (const Classe& c : classesEnregistrees()) {
    SCOPED_TRACE(nom(c));
    std::string messages;
    Ensemble s;
    // The request runs inside the capture, so a class that is found must also be found silently.
    messages = sortieDe([&] { s.reset(demande(c)); });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(messages, "");
    // typeid evaluates an operand of polymorphic class, so i++ does take effect and moves on by
    // one prototype for each class.
    EXPECT_EQ(typeid(*s), typeid(*registre[i++]));
    EXPECT_EQ(s->getDegre(), c.degre);
    EXPECT_EQ(s->getNbComposantes(), c.n);
    const int noeuds = nbNoeuds(c.degre, c.m);
    EXPECT_EQ(s->getNbNoeuds(), noeuds);
    const char* genre = c.fabrique == FabriqueSimplexChamp::Connue     ? "connue"
                        : c.fabrique == FabriqueSimplexChamp::Inconnue ? "inconnue"
                                                                       : "etendu";
    // The pointer is taken from the temporary that getGenre returns and used in the same
    // expression, which keeps the temporary alive for the comparison.
    EXPECT_STREQ(s->getGenre().get(), genre);
    // The whole array is writable (the sanitizer checks the bound); extended
    // sets hold all their groups.
    const int taille = c.n * (c.fabrique == FabriqueSimplexChamp::Etendu ? c.m : noeuds);
    // The values lie in one block, so writing k at place k from node 0 reaches them all, and
    // copieValeurs must return them in that order. For the extended set (3, 5) taille is 3 * 5 =
    // 15 although the set reports a single node.
    double* v = s->getValeursNoeud(0);
    for (int k = 0; k < taille; ++k) v[k] = k;
    std::vector<double> copie(taille);
    s->copieValeurs(copie.data());
    for (int k = 0; k < taille; ++k) EXPECT_EQ(copie[k], k);
    // Every factory answers with its own families only, whatever the numbers.
    const std::pair<Ensemble, const char*> autres[] = {
        {Ensemble(creeSimplexChampInconnue(c.n, c.m)), "inconnue"},
        {Ensemble(creeSimplexChampKey1000(c.n, c.m)), "etendu"},
    };
    // Null is a valid answer, as the family may have no class with these numbers. A set that does
    // come back must carry the word of the factory that was asked.
    for (const auto& [autre, mot] : autres) {
      if (autre) {
        EXPECT_STREQ(autre->getGenre().get(), mot);
      }
    }
  }
}

TEST(SimplexChamp, FactoryRequests)
{
  struct Cas {
    int degre, n, m;
    int composantes;  // 0: no class
    int noeuds;
  };
  // (1, 3, 4) has the key 1 + 300 + 40 = 341, which (11, 3, 3) reaches too. The last row therefore
  // expects the 4 nodes of that class although it asks for 3.
  const Cas cas[] = {
      {1, 3, 4, 3, 4},   {0, 9, 1, 9, 1},    {0, 10, 1, 10, 1}, {1, 10, 3, 10, 3}, {0, 576, 1, 576, 1},
      {1, 4, 1, 0, 0},   {1, 1, 5, 0, 0},    {0, 13, 1, 0, 0},  {1, 11, 3, 0, 0},  {0, 0, 0, 0, 0},
      {-1, 0, 0, 0, 0},  {11, 3, 3, 3, 4},  // only the key is compared: 11 + 300 + 30 = 341
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE("(" + std::to_string(c.degre) + ", " + std::to_string(c.n) + ", " + std::to_string(c.m) + ")");
    Ensemble s;
    const std::string messages = sortieDe([&] { s = cree(c.degre, c.n, c.m); });
    if (c.composantes == 0) {
      EXPECT_EQ(s, nullptr);
      // The message is compared whole, two blanks included. There is no object to look at after a
      // refusal, hence the continue.
      EXPECT_EQ(messages, "BIG  DANGER\n");
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(s->getNbComposantes(), c.composantes);
    EXPECT_EQ(s->getNbNoeuds(), c.noeuds);
  }
  // The quiet factories say nothing when no class answers.
  EXPECT_EQ(sortieDe([] {
              EXPECT_EQ(creeSimplexChampInconnue(5, 1), nullptr);
              EXPECT_EQ(creeSimplexChampInconnue(2, 2), nullptr);
              EXPECT_EQ(creeSimplexChampInconnue(8, 1), nullptr);
              EXPECT_EQ(creeSimplexChampKey1000(2, 4), nullptr);
              EXPECT_EQ(creeSimplexChampKey1000(3, 4), nullptr);
            }),
            "");
  // Keys that meet across families: each factory keeps to its own.
  struct Croise { SimplexChampDefaut* s; const char* genre; int n, noeuds; };
  // Unknown sets are keyed by 100 n + m and extended sets by 1000 n + m, while the known key of
  // (0, 10, 1) is 1000 + 10 = 1010. The pointers stay raw until the loop below gives each to an
  // Ensemble.
  const Croise croises[] = {
      {creeSimplexChampInconnue(1, 1), "inconnue", 1, 1},   // key 101, not P0<10,1>
      {creeSimplexChampInconnue(3, 4), "inconnue", 3, 4},   // key 304
      {creeSimplexChamp(0, 10, 1), "connue", 10, 1},
      {creeSimplexChampKey1000(4, 5), "etendu", 4, 1},      // key 4005
      {creeSimplexChampKey1000(3, 5), "etendu", 3, 1},
  };
  for (const Croise& c : croises) {
    Ensemble s(c.s);
    ASSERT_NE(s, nullptr) << c.genre << " " << c.n;
    EXPECT_STREQ(s->getGenre().get(), c.genre);
    EXPECT_EQ(s->getNbComposantes(), c.n);
    EXPECT_EQ(s->getNbNoeuds(), c.noeuds);
  }
}

// The key test of a prototype compares the sum only and answers with a new
// object of its own class.
TEST(SimplexChamp, KeyTestOfPrototypes)
{
  // The two prototypes are found by class and not by index, so this test does not depend on the
  // order of registration.
  const SimplexChamp* p1 = nullptr;
  const SimplexChamp* p0 = nullptr;
  for (const SimplexChamp* p : registreSimplexChamp()) {
    if (dynamic_cast<const SimplexChampP1<3, 4>*>(p)) p1 = p;
    if (dynamic_cast<const SimplexChampP0<5, 1>*>(p)) p0 = p;
  }
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p0, nullptr);
  struct Cas {
    const SimplexChamp* prototype;
    int a, b, c;
    bool repond;
  };
  // P1<3,4> answers to 341 and P0<5,1> to 510. The sums 340, 342, 511 and 530 must be refused,
  // while (11, 3, 3) meets 341 and is accepted.
  const Cas cas[] = {{p1, 1, 3, 4, true}, {p1, 0, 3, 4, false}, {p1, 2, 3, 4, false}, {p1, 11, 3, 3, true},
                     {p0, 0, 5, 1, true}, {p0, 1, 5, 1, false}, {p0, 0, 5, 3, false}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
    Ensemble s(c.prototype->creeSiCle(c.a, c.b, c.c));
    ASSERT_EQ(s != nullptr, c.repond);
    if (s) {
      EXPECT_EQ(typeid(*s), typeid(*c.prototype));
    }
  }
}

// A family-less set: only the two operations every family must give.
class EnsembleNu : public SimplexChampDefaut {
public:
  SimplexChampDefaut* valeurAuPoint(Simplex*, const double*) const override { return nullptr; }
  SimplexChampDefaut* creeSiCle(int, int, int) const override { return nullptr; }
  FabriqueSimplexChamp getFabrique() const override { return FabriqueSimplexChamp::Connue; }
  // Inside the class nbNoeuds means the inherited field, which hides the free function of the same
  // name. The fields are read directly because the public getters are not overridden here and
  // would print a message and give 0.
  int noeuds() const { return nbNoeuds; }
  int sommets() const { return nbSommets; }
  int composantes() const { return nbComposantes; }
};

TEST(SimplexChampDefaut, InitialiseNodeCounts)
{
  struct Cas { int degre, n, m, noeuds; };
  // The last number is the expected node count. (2, 4, 4) gives 10 nodes, hence 4 * 10 = 40 values
  // for the loop below to write.
  const Cas cas[] = {{0, 9, 1, 1}, {1, 3, 4, 4}, {1, 1, 2, 2}, {2, 1, 2, 3}, {2, 1, 3, 6}, {2, 4, 4, 10}, {1, 2, 5, 5}};
  for (const Cas& c : cas) {
    SCOPED_TRACE("(" + std::to_string(c.degre) + ", " + std::to_string(c.n) + ", " + std::to_string(c.m) + ")");
    EnsembleNu s;
    s.initialise(c.degre, c.n, c.m);
    EXPECT_EQ(s.noeuds(), c.noeuds);
    EXPECT_EQ(s.composantes(), c.n);
    EXPECT_EQ(s.sommets(), c.m);
    double* v = s.getValeursNoeud(0);
    for (int k = 0; k < c.n * c.noeuds; ++k) v[k] = 1.0;  // the sanitizer checks the size
  }
  EnsembleNu vide;  // never sized: destroyed without harm
  // Without initialise there is no storage and node 0 has a null address, so a set must be sized
  // before its values are touched.
  EXPECT_EQ(vide.getValeursNoeud(0), nullptr);
}

TEST(SimplexChampDefaut, NodeAddressing)
{
  Ensemble p0 = cree(0, 9, 1);
  // With a single node, vertex number 5 leads to the same values as vertex 0 instead of moving
  // past the array.
  EXPECT_EQ(p0->getValeursNoeud(5), p0->getValeursNoeud(0));
  Ensemble p1 = cree(1, 3, 4);
  // Values are stored node by node, the components of one node side by side: vertices 1, 2 and 3
  // begin 3, 6 and 9 places after vertex 0.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(p1->getValeursNoeud(j) - p1->getValeursNoeud(0), 3 * j);
  Ensemble segment = cree(1, 1, 2);
  EXPECT_EQ(segment->getValeursNoeud(1) - segment->getValeursNoeud(0), 1);
}

// Operations a family does not give: the two default messages and their
// null or zero results.
TEST(SimplexChampDefaut, DefaultBodies)
{
  const std::string defaut = "Cette fonction de SimplexChamp n'est pas implemente\n";
  const std::string base = "Pas implemente dans SimplexChamp\n";
  EnsembleNu nu;
  Ensemble p0 = cree(0, 4, 1);
  Ensemble p1 = cree(1, 3, 3);
  std::unique_ptr<Simplex> triangle = element(2, 3, {0, 0, 1, 0, 0, 1});
  double tampon[16] = {};
  std::ostringstream texte;
  std::istringstream entree("1 2 3");
  // The message is a reference to one of the two strings above and the lambdas capture by
  // reference, so those locals must outlive the table.
  struct Cas {
    const char* quoi;
    std::function<bool()> appel;  // true when the result is null or zero
    const std::string& message;
  };
  // For the two operations without a result the stream is the witness: afficher must leave the
  // text empty, and lire must leave the read position at 0.
  const Cas cas[] = {
      {"getGenre", [&] { return nu.getGenre() == nullptr; }, defaut},
      {"getDegre", [&] { return nu.getDegre() == 0; }, defaut},
      {"getNbNoeuds", [&] { return nu.getNbNoeuds() == 0; }, defaut},
      {"getNbComposantes", [&] { return nu.getNbComposantes() == 0; }, defaut},
      {"copieValeurs", [&] { return nu.copieValeurs(tampon) == nullptr; }, defaut},
      {"versP1", [&] { return nu.versP1(1, 3) == nullptr; }, defaut},
      {"fonctionBase", [&] { return nu.fonctionBase(0, tampon) == 0.0; }, defaut},
      {"deriveeFonctionBase", [&] { return nu.deriveeFonctionBase(0, tampon, 0) == 0.0; }, defaut},
      {"combinaison", [&] { return nu.combinaison(tampon, tampon) == nullptr; }, defaut},
      {"afficher", [&] { nu.afficher(texte); return texte.str().empty(); }, defaut},
      {"lire", [&] { nu.lire(entree); return entree.tellg() == 0; }, defaut},
      {"P1 operation", [&] { return p1->trace(nullptr) == nullptr; }, defaut},
      {"P1 getNbNoeudsParDimension", [&] { return p1->getNbNoeudsParDimension() == nullptr; }, defaut},
      {"P0 getCoordonneesNoeuds", [&] { return p0->getCoordonneesNoeuds() == nullptr; }, defaut},
      {"P0 gradientInconnue", [&] { return p0->gradientInconnue(triangle.get(), nullptr) == nullptr; }, defaut},
      {"P1 determinant", [&] { return p1->determinant() == 0.0; }, base},
      {"P0 combinaisonPremiersNoeuds", [&] { return p0->combinaisonPremiersNoeuds(tampon, nullptr) == nullptr; }, base},
      {"P0 divergenceVecteur", [&] { return p0->divergenceVecteur(triangle.get(), nullptr) == nullptr; }, base},
      {"P0 normeEpsilon", [&] { return p0->normeEpsilon(triangle.get(), nullptr, nullptr, nullptr) == nullptr; }, base},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    bool nul = false;
    // One call yields both the captured text and, through nul, the verdict on its result.
    EXPECT_EQ(sortieDe([&] { nul = c.appel(); }), c.message);
    EXPECT_TRUE(nul);
  }
}

// Text form: the header line, then each value and a blank; reading takes the
// values alone, exactly as many as the set holds.
TEST(SimplexChamp, TextFormAndRoundTrip)
{
  struct Cas {
    int degre, n, m;
    std::vector<double> valeurs;
    const char* texte;
  };
  const Cas cas[] = {
      {1, 1, 2, {1, 2.5}, "SimplexChampP1<1,2>: \n1 2.5 \n"},
      {0, 3, 1, {1, 2.5, -3}, "SimplexChampP0<3,1>: \n1 2.5 -3 \n"},
      {1, 2, 3, {0.1, -7, 1e-20, 3, 4, 5}, "SimplexChampP1<2,3>: \n0.1 -7 1e-20 3 4 5 \n"},
      {-1, 3, 1, {1, 2.5, -3}, "SimplexChampInconnueP0<3,1>: \n1 2.5 -3 \n"},
      {-1, 1, 2, {0.5, 0.25}, "SimplexChampInconnueP1<1,2>: \n0.5 0.25 \n"},
      {-2, 1, 4, {5, 1, 2, 0}, "SimplexChampEtenduP0<1,4>: \n5 \n"},  // group 0 only
  };
  for (const Cas& c : cas) {
    // Degree -1: an unknown set, -2: an extended set.
    Ensemble s(c.degre == -1   ? creeSimplexChampInconnue(c.n, c.m)
               : c.degre == -2 ? creeSimplexChampKey1000(c.n, c.m)
                               : creeSimplexChamp(c.degre, c.n, c.m));
    // The copy runs on from node 0 through the whole block. For the extended set it fills four
    // groups, of which the text shows the first.
    std::copy(c.valeurs.begin(), c.valeurs.end(), s->getValeursNoeud(0));
    std::ostringstream texte;
    s->afficher(texte);
    EXPECT_EQ(texte.str(), c.texte);
  }

  // Full precision survives the round trip; the rest of the stream is left.
  Ensemble s = cree(1, 3, 4);
  // These sines have no short decimal form, so a text with too few digits would not give them
  // back.
  for (int k = 0; k < 12; ++k) s->getValeursNoeud(0)[k] = std::sin(k + 0.1) / 3.0;
  std::ostringstream texte;
  // 17 significant digits bring back a double exactly, as the plain equality below demands; the
  // stream's default of 6 would not.
  texte.precision(17);
  s->afficher(texte);
  // The header is cut off because lire expects values alone. The 99 placed after the twelve values
  // shows where reading stopped.
  std::istringstream entree(texte.str().substr(texte.str().find('\n') + 1) + " 99");
  Ensemble lu = cree(1, 3, 4);
  lu->lire(entree);
  EXPECT_EQ(valeursDe(*lu, 12), valeursDe(*s, 12));
  double reste = 0;
  entree >> reste;
  EXPECT_EQ(reste, 99);

  // An extended set reads its own group alone; the neighbours stay as they are.
  Ensemble etendu(creeSimplexChampKey1000(3, 5));
  std::fill(etendu->getValeursNoeud(0), etendu->getValeursNoeud(0) + 15, -1.0);
  std::istringstream groupe("1 2 3 4");
  etendu->lire(groupe);
  // The five values are group 0 and the first two of group 1. Had the fourth number been read as
  // well, it would stand in place of the first -1.
  EXPECT_EQ(valeursDe(*etendu, 5), (std::vector<double>{1, 2, 3, -1, -1}));
  // An unknown set reads all its nodes.
  Ensemble inconnue(creeSimplexChampInconnue(2, 3));
  std::istringstream six("1 2 3 4 5 6");
  inconnue->lire(six);
  EXPECT_EQ(valeursDe(*inconnue, 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// A short or malformed stream is refused: message and status 1.
TEST(SimplexChamp, ReadingRefusesBadText)
{
  struct Cas { int degre, n, m; const char* texte; const char* message; };
  // P1<3,4> needs 12 values and gets 3, the extended set needs the 9 of its own group and gets 8,
  // and "1 x" breaks off at a word that is not a number.
  const Cas cas[] = {
      {1, 3, 4, "1 2 3", "Erreur : lecture des valeurs de SimplexChampP1<3,4> impossible"},
      {0, 2, 1, "1 x", "Erreur : lecture des valeurs de SimplexChampP0<2,1> impossible"},
      {-1, 3, 4, "", "Erreur : lecture des valeurs de SimplexChampInconnueP1<3,4> impossible"},
      {-1, 2, 1, "0.5", "Erreur : lecture des valeurs de SimplexChampInconnueP0<2,1> impossible"},
      {-2, 9, 5, "1 2 3 4 5 6 7 8", "Erreur : lecture des valeurs de SimplexChampEtenduP0<9,5> impossible"},
  };
  for (const Cas& c : cas) {
    Ensemble s(c.degre == -1   ? creeSimplexChampInconnue(c.n, c.m)
               : c.degre == -2 ? creeSimplexChampKey1000(c.n, c.m)
                               : creeSimplexChamp(c.degre, c.n, c.m));
    // The death test matches its pattern against standard error, so the child first points
    // standard output there. The final exit with status 0 makes the test fail if lire returns
    // instead of ending the process.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          std::istringstream entree(c.texte);
          s->lire(entree);
          std::exit(0);
        },
        testing::ExitedWithCode(1), c.message);
  }
}

}  // namespace
