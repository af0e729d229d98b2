// Copies of a distributed mesh at every process count (what each level
// copies or rebuilds) and the releases of groups of derived arrays.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "VerificationMaillage.h"
#include "commun/ContexteEssai.h"
#include "parallele/ListeChainee.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

// The cube dealt out in runs of five elements.
PartieEssai partieCube()
{
  // Each process generates the same whole cube and owner table, then asks for the part of its own
  // rank, so the tables agree without being exchanged.
  const MaillageGenere cube = generateur::boiteTetraedres(3, 3, 2, false);
  std::vector<int> procs(cube.nbLignes());
  // With three processes, elements 0 to 4 go to process 0, 5 to 9 to 1, 10 to 14 to 2, and 15 to
  // 19 to 0 again, so a process can hold several separate runs.
  for (int e = 0; e < cube.nbLignes(); ++e) procs[e] = (e / 5) % nbProcsEssai();
  return partieDe(cube, procs, rangEssai());
}

// Sharing lists as values, so that two meshes can be compared without comparing addresses. Nodes
// count from 1, so node k lands in entry k - 1. A null table gives an empty list for each node and
// thus compares equal to a table of empty lists.
std::vector<std::vector<int>> listesDePartage(const MaillageT& m)
{
  std::vector<std::vector<int>> listes;
  NoeudListe** procs = m.donneProcsNoeuds();
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) listes.push_back(procs ? liste(procs[k]) : std::vector<int>());
  return listes;
}

// Flat list with one slot per vertex of each row: slot j of element e is entry e * V + j, so with
// V = 4, slot 1 of element 2 is entry 9. Called only on meshes whose element neighbours are
// expected to exist.
std::vector<Paire> voisinsParFace(const MaillageT& m)
{
  std::vector<Paire> v;
  for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e)
    for (int j = 0; j < m.donneNbSommets(); ++j) v.push_back(m.donneVoisinPaire(e, j));
  return v;
}

std::vector<Paire> recouvrement(const MaillageT& m)
{
  return std::vector<Paire>(m.noeudsRecouvrement(), m.noeudsRecouvrement() + m.nbNoeudsRecouvrement());
}

} // namespace

// The copy keeps geometry, connectivity and weights; origins, qualities and
// every derived structure start afresh; appended faces stay faces of weight 1.
TEST(Duplication, DonneesCopiees)
{
  PartieEssai partie = partieCube();
  MaillageTEssai& m = *partie.maillage;
  // The source gets its derived structures first, so the absence checks at the end show what the
  // copy leaves out.
  construitTopologieComplete(m);
  const int N = m.donneNbNoeuds(), E = m.donneNbEntites(ELEMENTS), V = m.donneNbSommets();
  for (int e = 0; e < E; ++e) m.donnePoidE()[e] = 7;
  // The values are chosen to tell copied from reset: weights differ from node to node, while
  // quality 3 and origin (100 + k, 9) cannot be mistaken for the fresh 1 and (k, rank).
  for (int k = 1; k <= N; ++k) {
    m.donnePoidN()[k] = 10 + k;
    m.donneQualiteN()[k] = 3;
    m.donneOrigineNoeuds()[k].fixe(100 + k, 9);
  }

  std::unique_ptr<MaillageT> copie(m.duplique());
  // These two sizes are asserted because the loops below index the copy's arrays with the source's
  // counts.
  ASSERT_EQ(copie->donneNbNoeuds(), N);
  ASSERT_EQ(copie->donneNbEntites(ELEMENTS), E);
  EXPECT_EQ(copie->donneNbFacesFrontiere(), m.donneNbFacesFrontiere());
  EXPECT_EQ(copie->donneRang(), m.donneRang());
  for (int k = 1; k <= N; ++k) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(copie->donneCoordonneesNoeud(k)[j], m.donneCoordonneesNoeud(k)[j]);
    EXPECT_EQ(copie->donnePoidN()[k], 10 + k);
    EXPECT_EQ(copie->donneQualiteN()[k], 1);
    EXPECT_EQ(copie->donneOrigineNoeuds()[k], Paire(k, m.donneRang()));
  }
  for (int i = 0; i < E * V; ++i) ASSERT_EQ(copie->connectivite()[i], m.connectivite()[i]) << "sommet " << i;
  for (int e = 0; e < E; ++e) {
    // The source has weight 7 on every row, so a 1 from row nbElementsLocaux() onwards shows a
    // reset weight, not a copied one.
    EXPECT_EQ(copie->donnePoidE()[e], e < m.nbElementsLocaux() ? 7 : 1) << "ligne " << e;
    EXPECT_EQ(copie->donneOrigineElements()[e], Paire(e, m.donneRang()));
  }
  EXPECT_FALSE(copie->aInverse());
  EXPECT_EQ(copie->aTableFaces(), 0);
  EXPECT_EQ(copie->aVoisinsElements(), 0);
  EXPECT_EQ(copie->voisEnvoi(), nullptr);
  EXPECT_EQ(copie->nbNoeudsRecouvrement(), 0);
}

// Faces only listed (rows unchanged): the copy counts no face, and the last
// volume elements keep their weights.
TEST(Duplication, FacesListeesSeulement)
{
  PartieEssai partie = partieCube();
  MaillageTEssai& m = *partie.maillage;
  construitTopologieNoeuds(m);
  m.construireVoisinsElements(1, 0, 0, 0);
  m.recollerInterfaces();
  m.listeFacesFrontiere();
  // Had the copy taken the listed faces for appended rows, its last rows would come out with
  // weight 1 instead of 5.
  for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e) m.donnePoidE()[e] = 5;
  std::unique_ptr<MaillageT> copie(m.duplique());
  EXPECT_EQ(copie->donneNbFacesFrontiere(), 0);
  for (int e = 0; e < copie->donneNbEntites(ELEMENTS); ++e) EXPECT_EQ(copie->donnePoidE()[e], 5) << "ligne " << e;
}

// Each level, from a source that has the structure (copied) and from one that
// has not (built on the copy): the copy ends with the source's full topology.
TEST(Duplication, NiveauxDeCopie)
{
  // The reference: the source's own structures once all are built.
  PartieEssai reference = partieCube();
  // Built apart from the sources of the cases below, with the same calls in the same order, so
  // that a source lacking a structure still has something to be compared with.
  construitTopologieNoeuds(*reference.maillage);
  reference.maillage->construireVoisinsElements(1, 0, 0, 0);
  reference.maillage->recollerInterfaces();
  reference.maillage->construitVoisFaces();
  reference.maillage->echangeCoordonneesExternes();
  const MaillageT& ref = *reference.maillage;

  struct Cas
  {
    const char* nom;
    int niveau;
    int etatSource; // 0 nothing, 1 node topology, 2 everything
  };
  // Level 0 starts from a full source to show that nothing derived slips through. Levels 1 and 2
  // run both ways: {2, 1} must build the element neighbours on the copy, {2, 2} already has them
  // in the source.
  const Cas cas[] = {{"niveau 0", 0, 2},           {"niveau 1 sans chaines", 1, 0}, {"niveau 1 avec chaines", 1, 1},
                     {"niveau 2 sans table", 2, 1}, {"niveau 2 avec table", 2, 2},   {"niveau 3", 3, 2}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieCube();
    MaillageTEssai& m = *partie.maillage;
    // The states are cumulative: state 2 runs both blocks, node topology first.
    if (c.etatSource >= 1) construitTopologieNoeuds(m);
    if (c.etatSource >= 2) {
      m.construireVoisinsElements(1, 0, 0, 0);
      m.recollerInterfaces();
      m.construitVoisFaces();
      m.echangeCoordonneesExternes();
    }
    std::unique_ptr<MaillageT> copie(m.dupliqueAvecInverse(c.niveau));
    // Levels are cumulative too: level 2 expects the inverse, send sets, element neighbours and
    // face sets, but no external coordinates.
    EXPECT_EQ(copie->aInverse(), c.niveau >= 1);
    EXPECT_EQ(copie->voisEnvoi() != nullptr, c.niveau >= 1);
    EXPECT_EQ(copie->aVoisinsElements(), c.niveau >= 2 ? 1 : 0);
    EXPECT_EQ(copie->voisFaces() != nullptr, c.niveau >= 2);
    EXPECT_EQ(copie->donneCoordonneesExternes() != nullptr, c.niveau >= 3);
    if (c.niveau >= 1) {
      EXPECT_EQ(recouvrement(*copie), recouvrement(ref));
      EXPECT_EQ(listesDePartage(*copie), listesDePartage(ref));
      EXPECT_EQ(verification::verifieChaines(*copie), "");
    }
    if (c.niveau >= 2) {
      EXPECT_EQ(voisinsParFace(*copie), voisinsParFace(ref));
      EXPECT_EQ(copie->donneNbElementsExternes(), ref.donneNbElementsExternes());
    }
    if (c.niveau >= 3) {
      // Three coordinates per overlap node; with an empty overlap nothing is compared.
      for (int i = 0; i < ref.nbNoeudsRecouvrement() * 3; ++i)
        EXPECT_EQ(copie->donneCoordonneesExternes()[i], ref.donneCoordonneesExternes()[i]);
    }
  }
}

// Each release empties its group and leaves a mesh that can still be
// destroyed (and copied).
TEST(Duplication, Liberations)
{
  struct Cas
  {
    const char* nom;
    std::function<void(MaillageT&)> libere;
    // Looks only at the group its own release empties; the other groups are not checked.
    std::function<bool(const MaillageT&)> vide;
  };
  const std::vector<Cas> cas = {
      {"libereVois", [](MaillageT& m) { m.libereVois(); },
       [](const MaillageT& m) {
         return !m.voisEnvoi() && !m.voisReception() && !m.voisFaces() && !m.voisFacesReception();
       }},
      {"libereInverse", [](MaillageT& m) { m.libereInverse(); },
       [](const MaillageT& m) {
         return !m.aInverse() && !m.donneTeteInverse() && !m.donneNbElementsParNoeud() && !m.donneTeteInverseExterne();
       }},
      {"liberePoids", [](MaillageT& m) { m.liberePoids(); },
       [](const MaillageT& m) {
         return !m.donnePoidE() && !m.donnePoidN() && !m.donneQualiteN() && !m.donnePoidsNoeudsExternes() &&
                !m.donneQualiteNoeudsExternes();
       }},
      {"libereTopologie", [](MaillageT& m) { m.libereTopologie(); },
       [](const MaillageT& m) {
         return !m.aTableFaces() && !m.aVoisinsElements() && m.donneNbElementsExternes() == 0;
       }},
      {"libereOrigines", [](MaillageT& m) { m.libereOrigines(); },
       [](const MaillageT& m) { return !m.donneOrigineNoeuds() && !m.donneOrigineElements(); }},
      {"libereConnectivite", [](MaillageT& m) { m.libereConnectivite(); },
       [](const MaillageT& m) { return !m.connectivite(); }},
      {"libereCoordonnees", [](MaillageT& m) { m.libereCoordonnees(); },
       [](const MaillageT& m) { return !m.donneCoordonnees(); }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // A fresh part per case, so each release acts alone on a full mesh.
    PartieEssai partie = partieCube();
    MaillageTEssai& m = *partie.maillage;
    construitTopologieComplete(m);
    // Fills the external weights and qualities that liberePoids must also drop; it comes after the
    // topology, which supplies the overlap.
    m.echangePoidsNoeudsExternes();
    c.libere(m);
    EXPECT_TRUE(c.vide(m));
    // Copies a mesh with one group gone. Only node counts are compared, since the arrays
    // themselves may be absent. At the end of the iteration the copy is destroyed first, then the
    // source.
    std::unique_ptr<MaillageT> copie(m.duplique());
    EXPECT_EQ(copie->donneNbNoeuds(), m.donneNbNoeuds());
  }
}
