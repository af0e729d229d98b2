// After a migration: the old mesh learns where each node and element went,
// node values follow their nodes to the new owners, and the appended boundary
// faces of the old and new meshes point at each other. Every case builds both
// partitions from one global mesh and two element -> process maps.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

// Local index of every global element on the process the map gives it.
std::vector<int> indicesLocaux(const std::vector<int>& procs)
{
  // The counters are indexed by process number, not by element, so a map may name no process above
  // the element count. For procs {1, 0, 1} the result is {0, 0, 1}: the two elements of process 1
  // get indices 0 and 1, and the single one of process 0 gets 0.
  std::vector<int> compteurs(procs.size() + 1, 0), indices(procs.size());
  for (std::size_t e = 0; e < procs.size(); ++e) indices[e] = compteurs[procs[e]]++;
  return indices;
}

// Both partitions of one global mesh on this process. The new one numbers its
// own nodes and its elements in decreasing global order, so that nodes and
// face requests arrive out of number order, and carries the origins a
// migration would give it; its own coordinates are spoilt until they are
// fetched.
struct Migration
{
  // Held by pointer and read again by coordonnee(), so the global mesh must outlive this object.
  const MaillageGenere* global = nullptr;
  // Element -> process maps, indexed by global element. They have the same length, the global
  // element count.
  std::vector<int> procsAncien, procsNouveau;
  // Local index of each global element on the process its map names. Together with the maps they
  // give the (index, process) pair expected as an origin on the other side.
  std::vector<int> indicesAncien, indicesNouveau;
  PartieEssai ancienne, nouvelle;

  Migration(const MaillageGenere& g, std::vector<int> a, std::vector<int> n)
    : global(&g), procsAncien(std::move(a)), procsNouveau(std::move(n))
  {
    const int r = rangEssai();
    indicesAncien = indicesLocaux(procsAncien);
    indicesNouveau = indicesLocaux(procsNouveau);
    // The new mesh lists its elements backwards, so their local indices are mirrored within each
    // process: with 3 elements on a process, indices 0, 1, 2 become 2, 1, 0. This is done for the
    // elements of all processes, since an origin can name an element held elsewhere.
    std::vector<int> nbParProcessus(procsNouveau.size() + 1, 0);
    for (int p : procsNouveau) ++nbParProcessus[p];
    for (std::size_t e = 0; e < procsNouveau.size(); ++e)
      indicesNouveau[e] = nbParProcessus[procsNouveau[e]] - 1 - indicesNouveau[e];
    ancienne = partieDe(g, procsAncien, r);
    // Only the element rows are reordered below. The nodes keep the numbering partieDe gives here,
    // so nouvelle.numerotation and nouvelle.noeudsGlobaux stay valid for the rebuilt mesh.
    nouvelle = partieDe(g, procsNouveau, r, 1, true);
    {
      // This reference ends its use with the block: the assignment to nouvelle.maillage below
      // destroys the mesh it names.
      const MaillageTEssai& m0 = *nouvelle.maillage;
      const int V = m0.donneNbSommets(), E = m0.donneNbEntites(ELEMENTS);
      std::vector<Paire> t;
      // Whole rows are taken from the last to the first while the vertex order inside a row is
      // kept. With E = 3 and V = 3 the entries come out as 6 7 8, 3 4 5, 0 1 2.
      for (int e = E - 1; e >= 0; --e) t.insert(t.end(), m0.connectivite() + e * V, m0.connectivite() + (e + 1) * V);
      // Must follow the reversal of the rows, or the origins set below would be attached to the
      // wrong elements.
      std::reverse(nouvelle.elementsGlobaux.begin(), nouvelle.elementsGlobaux.end());
      // make_unique finishes before the assignment releases the previous mesh, so m0 can still
      // supply the sizes and coordinates to the constructor.
      nouvelle.maillage = std::make_unique<MaillageTEssai>(1, r, m0.donneNbNoeuds(), m0.donneDimension(), E, V, 0,
                                                           m0.coordonneesBrutes(), t.data(), nullptr, nullptr);
    }
    MaillageT& m = *nouvelle.maillage;
    // Node origins are indexed by local node number from 1, unlike the element origins below,
    // which start at 0. Each origin is the pair the old partition gives to the same global node.
    Paire* on = m.donneOrigine(NOEUDS);
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) on[k] = ancienne.numerotation[nouvelle.noeudsGlobaux[k]];
    Paire* oe = m.donneOrigine(ELEMENTS);
    for (std::size_t e = 0; e < nouvelle.elementsGlobaux.size(); ++e) {
      const int ge = nouvelle.elementsGlobaux[e];
      // The pair is (index, process) in the old partition. A swap of the two would still compile,
      // as both are ints.
      oe[e] = Paire(indicesAncien[ge], procsAncien[ge]);
    }
    // A node the fetch misses keeps -7 and shows up in the comparison with the global coordinates.
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      for (int j = 0; j < m.donneDimension(); ++j) m.donneCoordonneesNoeud(k)[j] = -7.0;
  }

  // Global nodes count from 1 but their coordinates are packed from 0: in dimension 2, node 3 and
  // j = 1 read index (3 - 1) * 2 + 1 = 5.
  double coordonnee(int g, int j) const { return global->coordonnees[(g - 1) * global->dimension + j]; }
};

// The maps of one case, from the element count and the process count.
struct CasMigration
{
  std::string nom;
  // Both take the element count, then the process count, and return one process per global
  // element, each between 0 and P - 1.
  std::function<std::vector<int>(int, int)> ancien, nouveau;
};

std::vector<int> tousSur(int E, int p) { return std::vector<int>(E, p); }

const std::vector<CasMigration>& casMigration()
{
  // Built once and returned by reference, so the loops of the tests can hold references to the
  // cases. On one process all the maps reduce to process 0, and the cases differ only in name.
  static const std::vector<CasMigration> cas = {
      {"identite", [](int E, int P) { return tranches(E, P); }, [](int E, int P) { return tranches(E, P); }},
      {"tout_sur_le_dernier", [](int E, int P) { return tranches(E, P); },
       [](int E, int P) { return tousSur(E, P - 1); }},
      {"depuis_le_maitre", [](int E, int) { return tousSur(E, 0); }, [](int E, int P) { return tranches(E, P); }},
      {"melange", [](int E, int P) { return tranches(E, P); },
       [](int E, int P) {
         // Scatters the elements instead of giving out blocks. With P = 3 the first six elements
         // go to 0, 1, 2, 1, 2, 0.
         std::vector<int> v(E);
         for (int e = 0; e < E; ++e) v[e] = (7 * e + e / 3) % P;
         return v;
       }},
      {"processus_vide", [](int E, int P) { return tranches(E, P); },
       [](int E, int P) {
         // The last process loses its elements to process 0, so it takes part in the exchanges
         // with no element of its own in the new mesh. With P = 1 nothing changes.
         std::vector<int> v = tranches(E, P);
         for (int& p : v)
           if (p == P - 1) p = 0;
         return v;
       }},
  };
  return cas;
}

std::vector<std::pair<std::string, MaillageGenere>> maillagesGlobaux()
{
  return {{"triangles", generateur::rectangleTriangles(5, 4, false)},
          {"tetraedres", generateur::boiteTetraedres(3, 2, 2, false)}};
}

// Every appended face of one mesh as (old/new, process, face, origin number,
// origin process, its sorted global vertices padded with 0), gathered on every
// process.
std::vector<std::vector<int>> facesDeTous(const MaillageT& m, int genre, const std::vector<Paire>& numerotation)
{
  // Inverts the numbering: the (number, process) pair of a node leads back to its global number.
  // Slot 0 of the numbering is skipped because global nodes count from 1.
  std::map<Paire, int> globalDe;
  for (std::size_t g = 1; g < numerotation.size(); ++g) globalDe[numerotation[g]] = static_cast<int>(g);
  const int V = m.donneNbSommets();
  std::vector<int> local;
  // The appended faces occupy the element rows after the process's own elements, so f is a row of
  // the element table and can be compared directly with an origin number.
  for (int f = m.nbElementsLocaux(); f < m.donneNbEntites(ELEMENTS); ++f) {
    std::vector<int> sommets(3, 0);
    // A face has one vertex fewer than an element. The last slot of its row is not a vertex and is
    // left out.
    for (int v = 0; v < V - 1; ++v) sommets[v] = globalDe[m.connectivite()[f * V + v]];
    // The two meshes may list a face's vertices in different orders, so they are sorted before any
    // comparison. Only the V - 1 used slots are sorted, which keeps the padding last: for a
    // triangle mesh {7, 3, 0} becomes {3, 7, 0}.
    std::sort(sommets.begin(), sommets.begin() + (V - 1));
    const Paire o = m.donneOrigine(ELEMENTS)[f];
    // A record is 5 ints here plus 3 vertices, 8 in all. The cutting step at the end and the
    // indices used in verifieFacesAppariees depend on this layout.
    local.insert(local.end(), {genre, m.donneRang(), f, o.numero, o.proc});
    local.insert(local.end(), sommets.begin(), sommets.end());
  }
  const int P = nbProcsEssai();
  int n = static_cast<int>(local.size());
  std::vector<int> comptes(P), debuts(P + 1, 0);
  // Collective: all processes must come here the same number of times and in the same order,
  // including those with no face, which contribute a count of 0.
  MPI_Allgather(&n, 1, MPI_INT, comptes.data(), 1, MPI_INT, communicateur());
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + comptes[p];
  // The extra slot keeps the buffer non-empty even when no process has a face.
  std::vector<int> tout(debuts[P] + 1);
  MPI_Allgatherv(local.data(), n, MPI_INT, tout.data(), comptes.data(), debuts.data(), MPI_INT, communicateur());
  std::vector<std::vector<int>> faces;
  for (int k = 0; k < debuts[P]; k += 8) faces.emplace_back(tout.begin() + k, tout.begin() + k + 8);
  return faces;
}

// The faces of both meshes, each pointing at the other with the same vertices.
std::string verifieFacesAppariees(const std::vector<std::vector<int>>& anciennes,
                                  const std::vector<std::vector<int>>& nouvelles, int nbFacesGlobales)
{
  // Problems are gathered as text rather than asserted one by one, and an empty result means
  // success. Field 1 of a record is the process, 2 the face, 3 the origin's number, 4 its process,
  // and 5 to 7 the vertices.
  std::ostringstream probleme;
  std::map<std::pair<int, int>, const std::vector<int>*> parFace;
  // Stores pointers into anciennes, which therefore must not change while the map is in use.
  for (const auto& f : anciennes) parFace[{f[1], f[2]}] = &f;
  if (static_cast<int>(anciennes.size()) != nbFacesGlobales || static_cast<int>(nouvelles.size()) != nbFacesGlobales)
    probleme << anciennes.size() << " anciennes faces, " << nouvelles.size() << " nouvelles, " << nbFacesGlobales
             << " attendues\n";
  // With the counts equal, every origin found and none named twice, the new faces match the old
  // ones one to one.
  std::set<std::pair<int, int>> vues;
  for (const auto& f : nouvelles) {
    // The key is (process, face) while the record holds the number before the process, hence 4
    // before 3.
    const auto it = parFace.find({f[4], f[3]});
    if (it == parFace.end()) {
      probleme << "face " << f[2] << " de " << f[1] << " : origine <" << f[3] << " " << f[4] << "> absente\n";
      // Without the old face there is nothing left to compare for this record.
      continue;
    }
    const std::vector<int>& a = *it->second;
    // The link must hold both ways: the old face has to name the very face and process that named
    // it.
    if (a[3] != f[2] || a[4] != f[1])
      probleme << "face " << a[2] << " de " << a[1] << " pointe vers <" << a[3] << " " << a[4] << ">, pas vers <"
               << f[2] << " " << f[1] << ">\n";
    if (!std::equal(a.begin() + 5, a.end(), f.begin() + 5))
      probleme << "face " << f[2] << " de " << f[1] << " : sommets differents de son origine\n";
    if (!vues.insert({f[4], f[3]}).second) probleme << "face <" << f[3] << " " << f[4] << "> nommee deux fois\n";
  }
  return probleme.str();
}

} // namespace

// The whole road, case by case: numbering, coordinates, per-node arrays of 1
// and 3 values (double and int), then the face pairing.
TEST(AncienNouveau, TableDeMigrations)
{
  const int P = nbProcsEssai();
  for (const auto& [nomMaillage, g] : maillagesGlobaux())
    for (const CasMigration& c : casMigration()) {
      SCOPED_TRACE(nomMaillage + " / " + c.nom);
      const int E = g.nbLignes();
      Migration mig(g, c.ancien(E, P), c.nouveau(E, P));
      MaillageTEssai& ancien = *mig.ancienne.maillage;
      MaillageTEssai& nouveau = *mig.nouvelle.maillage;
      construitTopologieComplete(ancien);
      // Counted without the appended faces. Their origins are checked after the pairing at the
      // end, not with those of the elements.
      const int nEa = ancien.nbElementsLocaux();

      // Per-node arrays of the old mesh, in its numbering.
      const int na = ancien.donneNbNoeuds(), nn = nouveau.donneNbNoeuds(), d = g.dimension;
      // Node arrays have an unused slot 0, so that a local node number indexes them directly.
      std::vector<double> doublesAnciens(na + 1, -1.0), coordonneesDoubles((na + 1) * d, -1.0);
      std::vector<int> entiersAnciens(3 * (na + 1), -1);
      for (int k = 1; k <= na; ++k) {
        // The values are computed from the global number, so the receiving side can work out what
        // to expect without asking the sender. Global node 4 carries 6.0 as a double and 4, 8, -12
        // as ints.
        const int gk = mig.ancienne.noeudsGlobaux[k];
        doublesAnciens[k] = 1.5 * gk;
        for (int j = 0; j < 3; ++j) entiersAnciens[3 * k + j] = (j + 1) * gk * (j == 2 ? -1 : 1);
        for (int j = 0; j < d; ++j) coordonneesDoubles[k * d + j] = 2.0 * mig.coordonnee(gk, j);
      }

      // The new mesh already knows where its nodes and elements came from. This call fills the
      // opposite direction in the old mesh, which the next two loops compare with the maps.
      ancien.calculeAncienNouveau(nouveau);
      for (int k = 1; k <= na; ++k)
        EXPECT_EQ(ancien.donneOrigine(NOEUDS)[k], mig.nouvelle.numerotation[mig.ancienne.noeudsGlobaux[k]])
            << "old node " << k;
      for (int e = 0; e < nEa; ++e) {
        const int ge = mig.ancienne.elementsGlobaux[e];
        // Uses the mirrored indices, so an answer in increasing global order would fail on a
        // process with more than one new element.
        EXPECT_EQ(ancien.donneOrigine(ELEMENTS)[e], Paire(mig.indicesNouveau[ge], mig.procsNouveau[ge]))
            << "old element " << e;
      }

      nouveau.recupereCoordonnees(ancien);
      for (int k = 1; k <= nn; ++k)
        for (int j = 0; j < d; ++j)
          EXPECT_EQ(nouveau.donneCoordonneesNoeud(k)[j], mig.coordonnee(mig.nouvelle.noeudsGlobaux[k], j))
              << "new node " << k;

      // A node that receives nothing keeps -9, and slot 0 must keep it.
      std::vector<double> doublesNouveaux(nn + 1, -9.0);
      std::vector<int> entiersNouveaux(3 * (nn + 1), -9);
      // Called on the receiving mesh: destination first, then source, each in its own mesh's
      // numbering. The third argument is the number of values per node, 1 here and 3 below, where
      // node k owns slots 3k to 3k + 2.
      nouveau.Recuperer(doublesNouveaux.data(), doublesAnciens.data(), 1, ancien, MPI_DOUBLE);
      nouveau.Recuperer(entiersNouveaux.data(), entiersAnciens.data(), 3, ancien, MPI_INT);
      EXPECT_EQ(doublesNouveaux[0], -9.0) << "slot 0 holds no node";
      for (int k = 1; k <= nn; ++k) {
        const int gk = mig.nouvelle.noeudsGlobaux[k];
        EXPECT_EQ(doublesNouveaux[k], 1.5 * gk) << "new node " << k;
        EXPECT_EQ(std::vector<int>(entiersNouveaux.begin() + 3 * k, entiersNouveaux.begin() + 3 * k + 3),
                  (std::vector<int>{gk, 2 * gk, -3 * gk}))
            << "new node " << k;
      }

      // The doubled coordinates differ from those fetched above wherever these are not 0, so a
      // call that did nothing would be noticed.
      nouveau.recupereCoordonneesDepuisTableau(ancien, coordonneesDoubles.data());
      for (int k = 1; k <= nn; ++k)
        for (int j = 0; j < d; ++j)
          EXPECT_EQ(nouveau.donneCoordonneesNoeud(k)[j], 2.0 * mig.coordonnee(mig.nouvelle.noeudsGlobaux[k], j));

      // This appends the boundary faces to the new mesh, which the pairing needs on both sides.
      construitTopologieComplete(nouveau);
      EXPECT_EQ(nouveau.calculeAncienNouveauFaces(ancien), 0);
      const int nbFaces = somme(ancien.donneNbFacesFrontiere());
      // Without any face the comparison below would succeed on two empty lists.
      EXPECT_GT(nbFaces, 0);
      EXPECT_EQ(verifieFacesAppariees(facesDeTous(ancien, 0, mig.ancienne.numerotation),
                                      facesDeTous(nouveau, 1, mig.nouvelle.numerotation), nbFaces),
                "");
    }
}

// The face pairing through the old mesh's neighbour table gives the same
// origins, on both meshes, as the pairing by merged blocks.
TEST(AncienNouveau, FacesParVoisinsCommeParFusion)
{
  const int P = nbProcsEssai();
  for (const auto& [nomMaillage, g] : maillagesGlobaux())
    for (const CasMigration& c : casMigration()) {
      SCOPED_TRACE(nomMaillage + " / " + c.nom);
      const int E = g.nbLignes();
      Migration mig(g, c.ancien(E, P), c.nouveau(E, P));
      MaillageTEssai& ancien = *mig.ancienne.maillage;
      MaillageTEssai& nouveau = *mig.nouvelle.maillage;
      construitTopologieComplete(ancien);
      ancien.calculeAncienNouveau(nouveau);
      nouveau.recupereCoordonnees(ancien);
      construitTopologieComplete(nouveau);
      // Copies the origins of the appended faces alone. A copy is needed because the second
      // pairing writes into the same arrays.
      auto origines = [](const MaillageT& m) {
        const int L = m.nbElementsLocaux(), n = m.donneNbEntites(ELEMENTS);
        return std::vector<Paire>(m.donneOrigine(ELEMENTS) + L, m.donneOrigine(ELEMENTS) + n);
      };

      // The first result is checked against the vertices before the second pairing runs, so the
      // final comparison starts from a known good answer.
      EXPECT_EQ(nouveau.calculeAncienNouveauFacesParVoisins(ancien), 0);
      const std::vector<Paire> anciennesParVoisins = origines(ancien), nouvellesParVoisins = origines(nouveau);
      const int nbFaces = somme(ancien.donneNbFacesFrontiere());
      EXPECT_EQ(verifieFacesAppariees(facesDeTous(ancien, 0, mig.ancienne.numerotation),
                                      facesDeTous(nouveau, 1, mig.nouvelle.numerotation), nbFaces),
                "");
      // The other pairing runs on the same two meshes, with no rebuild in between.
      // TableDeMigrations checks its result separately against the face vertices.
      EXPECT_EQ(nouveau.calculeAncienNouveauFaces(ancien), 0);
      EXPECT_EQ(origines(ancien), anciennesParVoisins);
      EXPECT_EQ(origines(nouveau), nouvellesParVoisins);
    }
}

// The obsolete aliases do Recuperer's work, then warn on one line.
TEST(AncienNouveau, AliasObsoletes)
{
  const MaillageGenere g = generateur::rectangleTriangles(3, 2, false);
  const int P = nbProcsEssai();
  // Everything moves to the last process, so on several processes the values really have to
  // travel.
  Migration mig(g, tranches(g.nbLignes(), P), tousSur(g.nbLignes(), P - 1));
  MaillageTEssai& ancien = *mig.ancienne.maillage;
  MaillageTEssai& nouveau = *mig.nouvelle.maillage;
  ancien.calculeAncienNouveau(nouveau);
  const int na = ancien.donneNbNoeuds(), nn = nouveau.donneNbNoeuds();
  // The extra slot serves the numbering from 1 and leaves a usable buffer on a process that has no
  // new node.
  std::vector<double> h(na + 1, 0.0), hNouveau(nn + 1, 0.0);
  std::vector<int> s(na + 1, 0), sNouveau(nn + 1, 0);
  for (int k = 1; k <= na; ++k) {
    // The two arrays use different factors, so values from one cannot pass for the other: global
    // node 4 gives 1.0 and 12.
    h[k] = 0.25 * mig.ancienne.noeudsGlobaux[k];
    s[k] = 3 * mig.ancienne.noeudsGlobaux[k];
  }

  testing::internal::CaptureStdout();
  nouveau.recuperer_H(hNouveau.data(), h.data(), ancien);
  // Pushes what is still in the C library's buffer into the capture before it is read.
  std::fflush(stdout);
  // The whole text is compared on every process, tab included, and it ends without a newline.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " recuperer_H : \tthis->Recuperer(NewH, OldH, iUn, m ) \n"
            "Attention fonction obsolette : recuperer_H"
            " Recuperer_H(NUVdouble *NewH,NUVdouble *OldH,const MaillageT & m)"
            " equivaut a Recuperer(NewH, OldH, iUn, m, MPI_NUVDOUBLE );");
  // Only one capture can be active at a time, so the first has to be collected before this one
  // starts.
  testing::internal::CaptureStdout();
  nouveau.recuperer_S(sNouveau.data(), s.data(), ancien);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Attention fonction obsolette : Recuperer_S"
            " recuperer_S(NUVint *NewS,NUVint *OldS,const MaillageT & m)"
            " equivaut a this->Recuperer(NewS, OldS, iUn, m, MPI_INT);");
  // Checked once both captures are closed, so that failure messages reach the terminal and not the
  // captured text.
  for (int k = 1; k <= nn; ++k) {
    EXPECT_EQ(hNouveau[k], 0.25 * mig.nouvelle.noeudsGlobaux[k]);
    EXPECT_EQ(sNouveau[k], 3 * mig.nouvelle.noeudsGlobaux[k]);
  }
}
