// Removal of flagged elements and nodes by the mesh model, at every process
// count: the new node numbers, and the rectangle (cut in slices along y, so
// that the interfaces are horizontal) losing a strip on the right, interface
// nodes included, with the fields copied onto what remains.
#include <petscsys.h>

#include "MaillageModeleEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/PorteurEssai.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

// Builds the data-file text for the model under test: a carrier with two node fields, one element
// field and a constant, so each kind of storage goes through the removal. X, XY and Centre are
// filled by the tests; K keeps the 5 given here.
std::string donneesSuppression(const DossierPartage& dossier)
{
  return blocMaillage(dossier) +
         "{ Porteur= { Type= EssaiPorteur } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= X } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= XY } { Data= ValeurItem 2 0 0 } }\n"
         "          { Champ= { Type= P0_Scalaire_Par } { Nom= Centre } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= K } { Data= ValeurItem 1 5 } } } }\n";
}

} // namespace

// Both vectors are indexed by node number from 1, entry 0 being a filler that stays 0, hence the
// count passed as size - 1. Kept nodes are renumbered 1, 2, 3... in their old order and removed
// ones get -1: with nodes 2 and 4 of five flagged, node 3 becomes 2 and node 5 becomes 3.
TEST(Suppression, NouveauxNumeros)
{
  struct Cas {
    const char* nom;
    std::vector<double> drapeaux;
    std::vector<int> attendus;
  };
  const Cas cas[] = {
      {"nodes 2 and 4 of five", {0, 0, 1, 0, 1, 0}, {0, 1, -1, 2, -1, 3}},
      {"0.5 and 2.0 keep", {0, 0.5, 2.0, 1.0, 0}, {0, 1, 2, -1, 3}},
      {"nothing flagged", {0, 0, 0}, {0, 1, 2}},
      {"first and last", {0, 1, 0, 1}, {0, -1, 1, -1}},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(ModeleMaillage::nouveauxNumeros(c.drapeaux, static_cast<int>(c.drapeaux.size()) - 1), c.attendus)
        << c.nom;
}

// Elements whose centre lies right of `seuil` go, and the nodes right of it
// (only removed elements use them); values 0.5 and 2.0 on kept entities stay.
// Every kept element keeps its vertices, in order, own or ghost; every field
// is copied entity by entity, ghosts refreshed; the constant stays.
TEST(Suppression, BandeRetireeEtChampsCopies)
{
  // The type EssaiPorteur named in the data text has to be registered before lanceCas builds the
  // models from it.
  enregistreEssaiPorteur();
  Bavard silence;
  const int P = nbProcsEssai();
  struct Cas {
    const char* nom;
    double seuil;
  };
  // The threshold 10 lies beyond the mesh, whose x stops at 5, so the second case runs the whole
  // removal with no entity to remove.
  const Cas cas[] = {{"strip x > 3 removed", 3.0}, {"nothing removed", 10.0}};
  for (const Cas& c : cas) {
    DossierPartage dossier;
    // The small margin keeps nodes lying at x = 3 on the kept side even if their coordinate
    // carries a rounding error; the elements left of the cut still use them.
    const double t = c.seuil + 1e-9;
    lanceCas(dossier, donneesSuppression(dossier), [&] {
      ModeleMaillage& mod = modeleMaillageEssai();
      // Counts, vertex coordinates and totals are all taken from the old mesh before
      // supprimeElements; `avant` refers to the old partition's mesh and is not read after that
      // call.
      Partitionnement* ancien = mod.donnePartitionnementPropre();
      const MaillageT& avant = *ancien->donneMaillage();
      const int n = avant.donneNbNoeuds(), E = avant.nbElementsLocaux(), V = avant.donneNbSommets();
      const int transferts = mod.donneNbTransferts();

      // Element flags are indexed from 0, node flags from 1, which is why the second vector has
      // one entry more than there are nodes.
      std::vector<double> retraitElements(static_cast<std::size_t>(E), 0.0);
      std::vector<double> retraitNoeuds(static_cast<std::size_t>(n) + 1, 0.0);
      // The vertex coordinates of the kept elements, in order.
      std::vector<std::array<double, 6>> sommetsGardes;
      int elementsRetires = 0, noeudsRetires = 0;
      for (int e = 0; e < E; ++e) {
        const double x = essai::centreEssai(avant, e, 0);
        // Elements with a centre left of x = 1 get 0.5 instead of 0, so a test on "non-zero" in
        // the model would remove them and fail the counts below.
        retraitElements[static_cast<std::size_t>(e)] = x > t ? 1.0 : (x < 1.0 ? 0.5 : 0.0);
        if (x > t) {
          ++elementsRetires;
          continue;
        }
        std::array<double, 6> s{};
        const PairOO<int, int>* sommets = avant.donneSommetsElement(e);
        for (int v = 0; v < V; ++v)
          for (int j = 0; j < 2; ++j) s[static_cast<std::size_t>(2 * v + j)] = sommetEssai(avant, sommets[v])[j];
        // Coordinates are stored rather than vertex pairs, since the removal renumbers nodes. The
        // list is filled in element order, so its entry i must match element i of the new mesh.
        sommetsGardes.push_back(s);
      }
      for (int k = 1; k <= n; ++k) {
        const double x = avant.donneCoordonneesNoeud(k)[0];
        // Nodes at x = 0 get 2.0, which must keep them just as 0.0 does.
        retraitNoeuds[static_cast<std::size_t>(k)] = x > t ? 1.0 : (x == 0.0 ? 2.0 : 0.0);
        noeudsRetires += x > t ? 1 : 0;
      }
      // At several processes some removed node is a ghost elsewhere.
      int fantomesRetires = 0;
      for (int p = 0; p < avant.nbNoeudsRecouvrement(); ++p)
        fantomesRetires += avant.donneCoordonneesExternes()[2 * p] > t ? 1 : 0;
      // One process alone may have no such ghost, so the sum over the processes is tested. The
      // interfaces being horizontal, each contains nodes at x = 4 and x = 5, which the strip
      // takes.
      if (P > 1 && c.seuil < 5.0) {
        EXPECT_GT(somme(fantomesRetires), 0) << c.nom << ": the fixture removes no interface node";
      }

      Champ_Par* x = champ("X");
      Champ_Par* xy = champ("XY");
      // The values are functions of the node's position, so the expected value of an entry can be
      // recomputed from its coordinates whatever its new number. Owned entries alone are written,
      // without refreshing the ghosts: the ghost checks below depend on the removal doing it.
      for (int k = 1; k <= n; ++k) {
        const double* q = avant.donneCoordonneesNoeud(k);
        x->donneValeurs(k)[0] = q[0];
        xy->donneValeurs(k)[0] = q[0];
        xy->donneValeurs(k)[1] = 10.0 * q[1];
      }
      Champ_Par* centre = champ("Centre");
      for (int e = 0; e < E; ++e) centre->donneValeurs(e)[0] = essai::centreEssai(avant, e, 0);
      Champ_Par* constant = champ("K");
      const int totalElements = somme(E), totalNoeuds = somme(n);
      const int totalElementsRetires = somme(elementsRetires), totalNoeudsRetires = somme(noeudsRetires);

      mod.supprimeElements(retraitElements, retraitNoeuds);

      Partitionnement* nouveau = mod.donnePartitionnementPropre();
      // A new partition and one more transfer are expected even when nothing is flagged.
      ASSERT_NE(nouveau, ancien) << c.nom;
      EXPECT_EQ(mod.donneNbTransferts(), transferts + 1) << c.nom;
      const MaillageT& m = *nouveau->donneMaillage();
      // The removal moves nothing between processes: each one loses exactly the entities it
      // flagged itself, which the local counts check before the totals.
      EXPECT_EQ(m.nbElementsLocaux(), E - elementsRetires) << c.nom << " on " << rangEssai();
      EXPECT_EQ(m.donneNbNoeuds(), n - noeudsRetires) << c.nom << " on " << rangEssai();
      EXPECT_EQ(somme(m.nbElementsLocaux()), totalElements - totalElementsRetires) << c.nom;
      EXPECT_EQ(somme(m.donneNbNoeuds()), totalNoeuds - totalNoeudsRetires) << c.nom;
      // Right of x = 3 lie 2 x 4 cells of two triangles, so 16 elements, and the columns x = 4 and
      // x = 5 of 5 nodes each, so 10 nodes.
      if (c.seuil < 5.0) {
        EXPECT_EQ(totalElementsRetires, 16) << c.nom;
        EXPECT_EQ(totalNoeudsRetires, 10) << c.nom;
      }
      // This must stop the case on a mismatch, as the loop below indexes sommetsGardes by the new
      // element number.
      ASSERT_EQ(static_cast<int>(sommetsGardes.size()), m.nbElementsLocaux()) << c.nom;
      for (int e = 0; e < m.nbElementsLocaux(); ++e) {
        const PairOO<int, int>* sommets = m.donneSommetsElement(e);
        for (int v = 0; v < V; ++v)
          for (int j = 0; j < 2; ++j)
            EXPECT_EQ(sommetEssai(m, sommets[v])[j], sommetsGardes[static_cast<std::size_t>(e)][2 * v + j])
                << c.nom << ": element " << e << " vertex " << v << " on " << rangEssai();
      }

      // The fields are looked up again by name instead of reusing the pointers taken before the
      // removal. Only K is expected to remain the same object, attached to the new partition.
      x = champ("X");
      xy = champ("XY");
      ASSERT_EQ(x->getPartitionnement(), nouveau) << c.nom;
      const int n2 = m.donneNbNoeuds(), premier = m.donnePremierIndice(), G = m.nbNoeudsRecouvrement();
      ASSERT_EQ(x->getNbTotal(), premier + n2 + G) << c.nom;
      for (int k = premier; k < premier + n2 + G; ++k) {
        // Owned entries come first, then the ghosts, whose coordinates sit in a separate array of
        // pairs. With premier = 1 and n2 = 10, entry 11 is ghost 0 and reads the pair at offset 0.
        const double* q =
            k < premier + n2 ? m.donneCoordonneesNoeud(k) : m.donneCoordonneesExternes() + 2 * (k - premier - n2);
        EXPECT_EQ(x->getValeur(k, 0), q[0]) << c.nom << ": node entry " << k << " on " << rangEssai();
        EXPECT_EQ(xy->getValeur(k, 0), q[0]) << c.nom << ": node entry " << k;
        EXPECT_EQ(xy->getValeur(k, 1), 10.0 * q[1]) << c.nom << ": node entry " << k;
      }
      centre = champ("Centre");
      ASSERT_EQ(centre->getPartitionnement(), nouveau) << c.nom;
      for (int e = 0; e < m.nbElementsLocaux(); ++e)
        EXPECT_DOUBLE_EQ(centre->getValeur(e, 0), essai::centreEssai(m, e, 0)) << c.nom << ": element " << e << " on " << rangEssai();
      EXPECT_EQ(champ("K"), constant) << c.nom;
      EXPECT_EQ(constant->getPartitionnement(), nouveau) << c.nom;
      EXPECT_EQ(constant->getValeur(0, 0), 5.0) << c.nom;
    });
  }
}

// The fictitious cycle: one triangle per part appended as a fictitious
// element (a stand-in for the fictitious-element model's mesh), then a
// repartitioning, then the removal of the flagged elements. After the
// addition the element field keeps its values on the E0 first elements and
// holds 0 on the appended ones, the flag 0 then 1, the node field is
// unchanged; after the cycle the element count is back and every element
// field value is its element's again.
TEST(Suppression, CycleFictif)
{
  enregistreEssaiPorteur();
  Bavard silence;
  DossierPartage dossier;
  std::string texte = donneesSuppression(dossier);
  // Replaces the first "{ Data= " of the text, 8 characters, by the same opening followed by the
  // fictitious-element block and the flag field, so the braces stay balanced.
  texte.replace(texte.find("{ Data= "), 8,
                "{ Data= { ElementsFictifs= { ModeleElementsFictifs= Fictifs } { FlagElementsFictifs= Drapeau } }\n"
                "          { Champ= { Type= P0_Scalaire_Par } { Nom= Drapeau } } ");
  lanceCas(dossier, texte, [&] {
    ModeleMaillage& mod = modeleMaillageEssai();
    const MaillageT& avant = *mod.donnePartitionnementPropre()->donneMaillage();
    const int n = avant.donneNbNoeuds(), E0 = avant.nbElementsLocaux();
    const int totalAvant = somme(E0);
    Champ_Par* centre = champ("Centre");
    for (int e = 0; e < E0; ++e) centre->donneValeurs(e)[0] = essai::centreEssai(avant, e, 0);
    Champ_Par* x = champ("X");
    for (int k = 1; k <= n; ++k) x->donneValeurs(k)[0] = avant.donneCoordonneesNoeud(k)[0];
    // Ghosts are made current before the addition, so that owned and ghost values of X both start
    // out equal to the coordinate.
    x->miseAJourRecouvrement();

    // The stand-in: on process p one triangle (p, 0), (p + 2, 0), (p, 2),
    // whose sides are no side of the mesh, given by the owners' pairs.
    const auto [numeros, proprietaires] = essai::pairesParPositionEssai(avant);
    // Works on a duplicate, so that cutting it down to one element leaves the model's own mesh
    // intact.
    std::unique_ptr<MaillageT> fictif(avant.duplique());
    fictif->compteFacesFrontiere();
    fictif->retireFacesFrontiere(0);
    fictif->libereFacesFrontiere();
    fictif->prepareMigration(0, nullptr);
    std::vector<double> garde(static_cast<std::size_t>(E0), 1.0);
    ASSERT_GT(E0, 0);
    // Despite the vector's name, 1.0 marks an element for removal: element 0, set to 0.0, is the
    // one left, hence Nf = 1. Its vertices are then overwritten.
    garde[0] = 0.0;
    fictif->supprimeMarques(garde.data(), nullptr, nullptr, nullptr);
    const int Nf = fictif->nbElementsLocaux();
    ASSERT_EQ(Nf, 1);
    const int r = rangEssai();
    const int positions[3][2] = {{r, 0}, {r + 2, 0}, {r, 2}};
    for (int v = 0; v < 3; ++v) {
      // Positions are numbered along rows of six nodes: rank 1 uses (1, 0), (3, 0) and (1, 2), so
      // indices 1, 3 and 13. r + 2 must not pass 5, which holds for ranks 0 to 3.
      const int i = positions[v][0] + 6 * positions[v][1];
      fictif->donneSommetsElement(0)[v] = PairOO<int, int>(numeros[static_cast<std::size_t>(i)],
                                                           proprietaires[static_cast<std::size_t>(i)]);
    }
    const int transferts = mod.donneNbTransferts();

    EXPECT_EQ(mod.ajouteElementsFictifs(*fictif), Nf);
    EXPECT_EQ(mod.donneNbTransferts(), transferts + 1);
    const MaillageT& agrandi = *mod.donnePartitionnementPropre()->donneMaillage();
    ASSERT_EQ(agrandi.nbElementsLocaux(), E0 + Nf) << "on " << rangEssai();
    // The triangle reuses existing nodes, so the owned count cannot change. Its vertices may
    // belong to other processes, which is why the ghost loop below takes its bound from the
    // enlarged mesh.
    ASSERT_EQ(agrandi.donneNbNoeuds(), n);
    centre = champ("Centre");
    Champ_Par* drapeau = champ("Drapeau");
    ASSERT_EQ(centre->getPartitionnement(), mod.donnePartitionnementPropre());
    ASSERT_EQ(drapeau->getPartitionnement(), mod.donnePartitionnementPropre());
    for (int e = 0; e < E0 + Nf; ++e) {
      // The 0 on the appended element is not its centre: on rank 0 that would be x = 2/3. The
      // mismatch helps to recognise a fictitious element left behind at the end.
      EXPECT_EQ(centre->getValeur(e, 0), e < E0 ? essai::centreEssai(agrandi, e, 0) : 0.0) << "element " << e << " on " << rangEssai();
      EXPECT_EQ(drapeau->getValeur(e, 0), e < E0 ? 0.0 : 1.0) << "element " << e << " on " << rangEssai();
    }
    x = champ("X");
    ASSERT_EQ(x->getPartitionnement(), mod.donnePartitionnementPropre());
    for (int k = 1; k <= n; ++k) EXPECT_EQ(x->getValeur(k, 0), agrandi.donneCoordonneesNoeud(k)[0]) << "node " << k;
    for (int p = 0; p < agrandi.nbNoeudsRecouvrement(); ++p)
      EXPECT_EQ(x->getValeur(n + 1 + p, 0), agrandi.donneCoordonneesExternes()[2 * p]) << "ghost " << p;

    std::istringstream reponses("1 0.001\n0 5 30\n0 0\n");
    mod.repartitionne(reponses);
    const MaillageT& migre = *mod.donnePartitionnementPropre()->donneMaillage();
    drapeau = champ("Drapeau");
    const int E1 = migre.nbElementsLocaux();
    // Elements may change process here, so only the sum over the processes can be predicted.
    EXPECT_EQ(somme(E1), totalAvant + somme(Nf));
    // The flag travelled with its elements, and its 0 and 1 are already in the form
    // supprimeElements takes. The values are copied out because the removal transfers the field
    // itself.
    std::vector<double> retraitElements(drapeau->getValeurs(), drapeau->getValeurs() + E1);
    // No node is flagged, since the fictitious triangles brought none of their own.
    std::vector<double> retraitNoeuds(static_cast<std::size_t>(migre.donneNbNoeuds()) + 1, 0.0);
    mod.supprimeElements(retraitElements, retraitNoeuds);

    const MaillageT& apres = *mod.donnePartitionnementPropre()->donneMaillage();
    EXPECT_EQ(somme(apres.nbElementsLocaux()), totalAvant);
    centre = champ("Centre");
    drapeau = champ("Drapeau");
    for (int e = 0; e < apres.nbElementsLocaux(); ++e) {
      // The centre is recomputed on a mesh that was repartitioned, hence a comparison to within a
      // few units in the last place rather than an exact one.
      EXPECT_DOUBLE_EQ(centre->getValeur(e, 0), essai::centreEssai(apres, e, 0)) << "element " << e << " on " << rangEssai();
      EXPECT_EQ(drapeau->getValeur(e, 0), 0.0) << "element " << e << " on " << rangEssai();
    }
  });
}
