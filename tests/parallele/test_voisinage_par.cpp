// Node adjacency across processes, element weights and interface marks, and
// the local numbering and geometry of partitioned meshes, at every process
// count: the sequential adjacency of the whole mesh is the oracle.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/ListeIndices.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "maillage/Voisinage.h"
#include "parallele/MaillageT.h"
#include "parallele/VoisinagePar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

std::vector<CasMaillage> casMaillages()
{
  const int P = nbProcsEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, false);
  const MaillageGenere cube = generateur::boiteTetraedres(3, 3, 2, false);
  // Round robin by groups of five: parts that touch three or four processes
  // around one node.
  std::vector<int> tourniquet(cube.nbLignes());
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  std::vector<int> tourniquetCarre(carre.nbLignes());
  for (int e = 0; e < carre.nbLignes(); ++e) tourniquetCarre[e] = (e / 3) % P;
  return {{"carre en tranches", carre, tranches(carre.nbLignes(), P)},
          {"carre en tourniquet", carre, tourniquetCarre},
          {"cube en tranches", cube, tranches(cube.nbLignes(), P)},
          {"cube en tourniquet", cube, tourniquet},
          {"cube en tourniquet, proprietaires mixtes", cube, tourniquet, Proprietaires::mixtes}};
}

// Sequential adjacency of the whole mesh, per global node.
std::vector<std::vector<int>> adjacenceSequentielle(const MaillageGenere& g)
{
  std::vector<int> t(static_cast<std::size_t>(g.nbSommets), 0); // row 0 is not read
  t.insert(t.end(), g.lignes.begin(), g.lignes.end());
  Maillage m(g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, 0, t.data(), g.coordonnees.data());
  m.construitVoisinage();
  const Voisinage& v = *m.donneVoisinage();
  std::vector<std::vector<int>> a(static_cast<std::size_t>(g.nbNoeuds) + 1);
  for (int n = 1; n <= g.nbNoeuds; ++n) a[n].assign(v.donneVoisins(n), v.donneVoisins(n) + v.donneNbVoisins(n));
  return a;
}

// Differences between the rows of v and the sequential adjacency restricted
// to the own nodes of the part; empty when they agree.
std::string compare(const VoisinagePar& v, const PartieEssai& partie, const std::vector<std::vector<int>>& seq)
{
  const int r = partie.maillage->donneRang();
  const int n = partie.maillage->donneNbNoeuds();
  std::ostringstream ecarts;
  if (v.donneNbLignes() != n + 1) ecarts << "nbLignes " << v.donneNbLignes() << "\n";
  if (v.nbVoisinsLoc(0) != 0 || v.nbVoisinsExt(0) != 0) ecarts << "ligne 0 non vide\n";
  int totalLoc = 0, totalExt = 0;
  for (int k = 1; k <= n; ++k) {
    std::vector<int> loc;
    std::vector<Paire> ext;
    for (int h : seq[partie.noeudsGlobaux[k]]) {
      const Paire p = partie.numerotation[h];
      if (p.proc == r)
        loc.push_back(p.numero);
      else
        ext.push_back(p);
    }
    std::sort(loc.begin(), loc.end());
    std::sort(ext.begin(), ext.end());
    totalLoc += static_cast<int>(loc.size());
    totalExt += static_cast<int>(ext.size());
    const std::vector<int> lu(v.voisinsLoc(k), v.voisinsLoc(k) + v.nbVoisinsLoc(k));
    const std::vector<Paire> luExt(v.voisinsExt(k), v.voisinsExt(k) + v.nbVoisinsExt(k));
    if (lu != loc || luExt != ext) ecarts << "noeud " << k << " (global " << partie.noeudsGlobaux[k] << ")\n";
  }
  if (v.donneNbTotalLoc() != totalLoc || v.donneNbTotalExt() != totalExt) ecarts << "totaux\n";
  return ecarts.str();
}

std::string texte(const VoisinagePar& v)
{
  std::ostringstream s;
  v.affiche(s);
  return s.str();
}

} // namespace

TEST(VoisinagePar, EgalAuVoisinageSequentielRestreint)
{
  const int r = rangEssai();
  for (const CasMaillage& c : casMaillages()) {
    const std::vector<std::vector<int>> seq = adjacenceSequentielle(c.global);
    for (bool faces : {false, true}) {
      SCOPED_TRACE(c.nom + (faces ? ", faces frontiere ajoutees" : ", volumes"));
      PartieEssai partie = partieDe(c, r);
      MaillageT& m = *partie.maillage;
      if (faces)
        essai::construitTopologieComplete(m, true);
      else
        essai::construitTopologieNoeuds(m, true);
      EXPECT_FALSE(m.aVoisinagePar());
      m.calculeVoisinagePar(1);
      ASSERT_TRUE(m.aVoisinagePar());
      EXPECT_EQ(compare(*m.donneVoisinagePar(), partie, seq), "");
      EXPECT_EQ(m.donneVoisinagePar()->donneNbSommets(), c.global.nbSommets);
      // The local lists read as a compressed row table.
      const TableIndexee table = m.donneVoisinagePar()->tableLocale();
      for (int k = 0; k <= m.donneNbNoeuds(); ++k) {
        EXPECT_EQ(table.taille(k), m.donneVoisinagePar()->nbVoisinsLoc(k));
        EXPECT_EQ(table.ligne(k), m.donneVoisinagePar()->voisinsLoc(k));
      }

      // An update keeps the object; a copy has the same lists.
      const VoisinagePar* avant = m.donneVoisinagePar();
      const std::string lignes = texte(*avant);
      m.calculeVoisinagePar(0);
      EXPECT_EQ(m.donneVoisinagePar(), avant);
      EXPECT_EQ(texte(*m.donneVoisinagePar()), lignes);
      const VoisinagePar copie(*m.donneVoisinagePar());
      EXPECT_EQ(texte(copie), lignes);
      m.calculeVoisinagePar(1);
      EXPECT_EQ(texte(*m.donneVoisinagePar()), lignes);
      m.detruitVoisinagePar();
      EXPECT_FALSE(m.aVoisinagePar());
    }
  }
}

// The row shapes readers rely on, on their own: row 0 (below the first node
// number) empty; every row strictly ascending (local entries by number,
// external ones by owner then number), so no neighbour repeats even when many
// elements join it; never the node itself, no external entry owned here,
// and on one process no external entry at all.
TEST(VoisinagePar, FormeDesLignes)
{
  const int r = rangEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c, r);
    essai::construitTopologieNoeuds(*partie.maillage, true);
    VoisinagePar v(*partie.maillage);
    ASSERT_TRUE(v.estCalcule());
    EXPECT_EQ(v.nbVoisinsLoc(0), 0);
    EXPECT_EQ(v.nbVoisinsExt(0), 0);
    if (nbProcsEssai() == 1) { EXPECT_EQ(v.donneNbTotalExt(), 0); }
    for (int i = 0; i < v.donneNbLignes(); ++i) {
      const int* loc = v.voisinsLoc(i);
      for (int j = 0; j < v.nbVoisinsLoc(i); ++j) {
        EXPECT_NE(loc[j], i) << "row " << i;
        if (j > 0) { EXPECT_LT(loc[j - 1], loc[j]) << "row " << i; }
      }
      const Paire* ext = v.voisinsExt(i);
      for (int j = 0; j < v.nbVoisinsExt(i); ++j) {
        EXPECT_NE(ext[j].proc, r) << "row " << i;
        if (j > 0) { EXPECT_LT(ext[j - 1], ext[j]) << "row " << i; }
      }
    }
    // Released lists are no longer usable.
    v.libereDonnees();
    EXPECT_FALSE(v.estCalcule());
  }
}

// Per-holder element counts taken before the boundary faces were appended,
// and the topology rebuilt since without them: the holders send the elements
// their chains hold now, and the lists must still come out whole.
TEST(VoisinagePar, ComptesAnterieursAuxFacesFrontiere)
{
  const int r = rangEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c, r);
    MaillageT& m = *partie.maillage;
    essai::construitTopologieNoeuds(m, true);
    m.reconstruitTopologie();
    essai::construitTopologieNoeuds(m);
    m.calculeVoisinagePar(1);
    EXPECT_EQ(compare(*m.donneVoisinagePar(), partie, adjacenceSequentielle(c.global)), "");
  }
}

// Lists updated onto another mesh equal lists built on that mesh.
TEST(VoisinagePar, MiseAJourEgaleReconstruction)
{
  const int r = rangEssai();
  const std::vector<CasMaillage> cas = casMaillages();
  PartieEssai carre = partieDe(cas[0], r);
  PartieEssai cube = partieDe(cas[3], r);
  essai::construitTopologieNoeuds(*carre.maillage, true);
  essai::construitTopologieNoeuds(*cube.maillage, true);
  VoisinagePar v(*carre.maillage);
  EXPECT_EQ(v.miseAJour(*cube.maillage, 0), 0);
  const VoisinagePar neuf(*cube.maillage);
  EXPECT_EQ(texte(v), texte(neuf));
  EXPECT_EQ(compare(v, cube, adjacenceSequentielle(cas[3].global)), "");
  // And back.
  EXPECT_EQ(v.miseAJour(*carre.maillage, 7), 0);
  EXPECT_EQ(compare(v, carre, adjacenceSequentielle(cas[0].global)), "");
}

// The lists against a direct build from the global elements: for each own
// node, every vertex of every element naming it, as (number, owner), itself
// left out, sorted, once each. The cases add degenerate elements (a vertex
// repeated). Each part is built with its chains as the topology leaves them,
// with every own chain relinked from the lowest entry up (same entries,
// another order), and with the head of every own chain unlinked: the lists
// follow the chains, so that element then joins the row only through another
// entry naming the node.
TEST(VoisinagePar, EgalALaConstructionDirecte)
{
  const int r = rangEssai(), P = nbProcsEssai();
  std::vector<CasMaillage> cas = casMaillages();
  {
    CasMaillage cube = cas[3];
    cube.nom = "cube en tourniquet, sommets repetes";
    // Every seventh tetrahedron repeats its first vertex in place of its last.
    for (int e = 0; e < cube.global.nbLignes(); e += 7) cube.global.lignes[e * 4 + 3] = cube.global.lignes[e * 4];
    cas.push_back(cube);
    CasMaillage carre = cas[1];
    carre.nom = "carre en tourniquet, triangles plats";
    for (int e = 1; e < carre.global.nbLignes(); e += 4)
      carre.global.lignes[e * 3 + 2] = carre.global.lignes[e * 3 + 1];
    cas.push_back(carre);
  }
  enum class Chaines { tellesQuelles, renversees, tronquees };
  for (const CasMaillage& c : cas)
    for (Chaines chaines : {Chaines::tellesQuelles, Chaines::renversees, Chaines::tronquees}) {
      SCOPED_TRACE(c.nom + (chaines == Chaines::renversees  ? ", chaines renversees"
                            : chaines == Chaines::tronquees ? ", chaines sans leur tete"
                                                            : ""));
      const MaillageGenere& g = c.global;
      const int V = g.nbSommets;
      PartieEssai partie = partieDe(c, r);
      MaillageT& m = *partie.maillage;
      essai::construitTopologieNoeuds(m, true);
      const int n = m.donneNbNoeuds(), f = m.donnePremierIndice();
      int* tete = m.donneTeteInverse();
      int* suivant = m.donneSuivantInverse();
      // Per own node, the global element whose entry left its chain.
      std::vector<int> retire(static_cast<std::size_t>(n + f), -1);
      for (int s = f; s < n + f && chaines != Chaines::tellesQuelles; ++s) {
        std::vector<int> chaine;
        for (int e = tete[s]; e >= 0; e = suivant[e]) chaine.push_back(e);
        if (chaine.empty()) continue;
        if (chaines == Chaines::tronquees) {
          retire[s] = partie.elementsGlobaux[chaine[0] / V];
          tete[s] = suivant[chaine[0]];
          continue;
        }
        const int fin = suivant[chaine.back()];
        tete[s] = chaine.back();
        for (std::size_t i = chaine.size() - 1; i > 0; --i) suivant[chaine[i]] = chaine[i - 1];
        suivant[chaine[0]] = fin;
      }
      const VoisinagePar v(m);
      ASSERT_TRUE(v.estCalcule());
      ASSERT_EQ(v.donneNbLignes(), n + f);
      std::ostringstream ecarts;
      int totalLoc = 0, totalExt = 0;
      for (int s = 0; s < n + f; ++s) {
        std::vector<int> loc;
        std::vector<Paire> ext;
        const int global = s >= f ? partie.noeudsGlobaux[s] : 0;
        for (int e = 0; global > 0 && e < g.nbLignes(); ++e) {
          const int* sommets = &g.lignes[static_cast<std::size_t>(e) * V];
          const auto fois = std::count(sommets, sommets + V, global) - (e == retire[s] ? 1 : 0);
          if (fois <= 0) continue;
          for (int j = 0; j < V; ++j) {
            if (sommets[j] == global) continue;
            const Paire p = partie.numerotation[sommets[j]];
            if (p.proc == r)
              loc.push_back(p.numero);
            else
              ext.push_back(p);
          }
        }
        std::sort(loc.begin(), loc.end());
        loc.erase(std::unique(loc.begin(), loc.end()), loc.end());
        std::sort(ext.begin(), ext.end());
        ext.erase(std::unique(ext.begin(), ext.end()), ext.end());
        totalLoc += static_cast<int>(loc.size());
        totalExt += static_cast<int>(ext.size());
        if (std::vector<int>(v.voisinsLoc(s), v.voisinsLoc(s) + v.nbVoisinsLoc(s)) != loc ||
            std::vector<Paire>(v.voisinsExt(s), v.voisinsExt(s) + v.nbVoisinsExt(s)) != ext)
          ecarts << "rang " << r << " sur " << P << ", ligne " << s << " (global " << global << ")\n";
      }
      if (v.donneNbTotalLoc() != totalLoc || v.donneNbTotalExt() != totalExt) ecarts << "totaux\n";
      EXPECT_EQ(ecarts.str(), "");
    }
}

// Triangles (1 2 3) and (1 3 4); the second on process 1 when there is one.
TEST(VoisinagePar, Affichage)
{
  const int r = rangEssai(), P = nbProcsEssai();
  MaillageGenere g;
  g.dimension = 2;
  g.nbSommets = 3;
  g.nbNoeuds = 4;
  g.coordonnees = {0, 0, 1, 0, 1, 1, 0, 1};
  g.lignes = {1, 2, 3, 1, 3, 4};
  PartieEssai partie = partieDe(g, {0, 1 % P}, r);
  essai::construitTopologieNoeuds(*partie.maillage, true);
  const VoisinagePar v(*partie.maillage);
  std::string attendu;
  if (P == 1)
    attendu = "5 3\n\n\n2 3 4 \n\n1 3 \n\n1 2 4 \n\n1 3 \n\n";
  else if (r == 0)
    attendu = "4 3\n\n\n2 3 \n<1 1> \n1 3 \n\n1 2 \n<1 1> \n";
  else if (r == 1)
    attendu = "2 3\n\n\n\n<1 0> <3 0> \n";
  else
    attendu = "1 3\n\n\n";
  EXPECT_EQ(texte(v), attendu);
}

// Weights and marks follow the sharing of each vertex with other processes.
TEST(NumerotationPar, PoidsMarquesEtGeometrie)
{
  testing::internal::CaptureStdout();
  enregistreExemplaires();
  testing::internal::GetCapturedStdout();
  const int r = rangEssai();
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c, r);
    MaillageTEssai& m = *partie.maillage;
    essai::construitTopologieNoeuds(m, true);
    m.echangeCoordonneesExternes();
    const int n = m.donneNbNoeuds(), V = c.global.nbSommets, d = c.global.dimension;
    // A global node is shared when elements of two processes touch it.
    std::vector<std::vector<int>> procsDuNoeud(static_cast<std::size_t>(c.global.nbNoeuds) + 1);
    for (int e = 0; e < c.global.nbLignes(); ++e)
      for (int v = 0; v < V; ++v) {
        auto& l = procsDuNoeud[c.global.lignes[e * V + v]];
        if (std::find(l.begin(), l.end(), c.procs[e]) == l.end()) l.push_back(c.procs[e]);
      }
    auto partage = [&](int global) { return procsDuNoeud[global].size() > 1; };

    const std::unique_ptr<double[]> poids(m.poidsElements());
    std::unique_ptr<ListeIndices> liste(m.creeNumerosLocaux(NOEUDS));
    std::unique_ptr<Simplex> simplex(m.creeSimplex());
    ASSERT_NE(simplex, nullptr);
    for (std::size_t e = 0; e < partie.elementsGlobaux.size(); ++e) {
      const int ge = partie.elementsGlobaux[e];
      int c2 = 0;
      for (int v = 0; v < V; ++v) c2 += partage(c.global.lignes[ge * V + v]);
      EXPECT_DOUBLE_EQ(poids[e], 1.0 / (1 + c2)) << "element " << ge;
      // Local indices name the global vertices; the geometry holds their
      // coordinates.
      m.numerosLocaux(NOEUDS, static_cast<int>(e), liste.get());
      m.remplitSimplex(static_cast<int>(e), simplex.get());
      for (int v = 0; v < V; ++v) {
        const int indice = (*liste)[v];
        const int global = indice <= n ? partie.noeudsGlobaux[indice] : partie.recouvrementGlobaux[indice - n - 1];
        EXPECT_EQ(global, c.global.lignes[ge * V + v]) << "element " << ge << " sommet " << v;
        for (int j = 0; j < d; ++j)
          EXPECT_EQ(simplex->donneNoeud(v)[j], c.global.coordonnees[(global - 1) * d + j]);
      }
    }

    // Marks raised everywhere come back to 1 off the interfaces.
    std::fill(m.donneQualiteN(), m.donneQualiteN() + n + 1, 10);
    m.contraintInterfaces();
    EXPECT_EQ(m.donneQualiteN()[0], 1);
    for (int k = 1; k <= n; ++k)
      EXPECT_EQ(m.donneQualiteN()[k], partage(partie.noeudsGlobaux[k]) ? 10 : 1) << "noeud " << k;
  }
}
