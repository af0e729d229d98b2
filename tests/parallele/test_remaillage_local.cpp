// At every process count: a part handed out for a local remeshing, remeshed
// (kept, renumbered, or with one node added inside an element) and rebuilt
// from the record; the rebuilt part must name the same nodes as before, the
// holders of its interface nodes must learn their new numbers, and the
// boundary faces of the part before and after must pair up.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "RemailleurEssai.h"
#include "VerificationMaillage.h"
#include "commun/ContexteEssai.h"
#include "maillage/MaillageRemailleur.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

constexpr int codeDrapeau = -2147483647;

std::vector<CasMaillage> casRemaillage()
{
  const int P = nbProcsEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, false);
  const MaillageGenere cube = generateur::boiteTetraedres(3, 2, 2, false);
  return {{"triangles en tranches", carre, tranches(carre.nbLignes(), P)},
          {"triangles, proprietaires mixtes", carre, tranches(carre.nbLignes(), P), Proprietaires::mixtes},
          {"tetraedres, proprietaires mixtes", cube, tranches(cube.nbLignes(), P), Proprietaires::mixtes}};
}

// Global node of a record node of the export: own node k, then the ghosts in
// ghost-list order.
int globalDuRecord(const PartieEssai& partie, int k)
{
  const int n = static_cast<int>(partie.noeudsGlobaux.size()) - 1;
  return k <= n ? partie.noeudsGlobaux[k] : partie.recouvrementGlobaux[k - n - 1];
}

// Processes other than the owner whose elements use each global node.
std::map<int, std::set<int>> partageursGlobaux(const CasMaillage& c, const std::vector<Paire>& numerotation)
{
  std::map<int, std::set<int>> partageurs;
  const int s = c.global.nbSommets;
  for (int e = 0; e < c.global.nbLignes(); ++e)
    for (int v = 0; v < s; ++v) {
      const int g = c.global.lignes[e * s + v];
      if (c.procs[e] != numerotation[g].proc) partageurs[g].insert(c.procs[e]);
    }
  return partageurs;
}

// Splits the first row of the record by a new node at its centre (code 0):
// the row keeps its place with vertex 0 replaced, and nbSommets - 1 rows
// follow at the end, each with another vertex replaced.
void ajouteNoeudInterieur(MaillageRemailleur& r)
{
  const int v = r.d, dim = r.dim, c = r.nbn + 1;
  r.coordonnees = static_cast<double*>(std::realloc(r.coordonnees, sizeof(double) * (c + 1) * dim));
  r.etats = static_cast<int32_t*>(std::realloc(r.etats, sizeof(int32_t) * (c + 1)));
  for (int j = 0; j < dim; ++j) {
    double x = 0.0;
    for (int i = 0; i < v; ++i) x += r.coordonnees[r.connectivite[i] * dim + j];
    r.coordonnees[c * dim + j] = x / v;
  }
  r.etats[c] = 0;
  std::vector<int32_t> lignes(r.connectivite, r.connectivite + static_cast<std::ptrdiff_t>(r.nbt) * v);
  const std::vector<int32_t> premiere(lignes.begin(), lignes.begin() + v);
  lignes[0] = c;
  for (int i = 1; i < v; ++i) {
    std::vector<int32_t> ligne = premiere;
    ligne[i] = c;
    lignes.insert(lignes.end(), ligne.begin(), ligne.end());
  }
  std::free(r.connectivite);
  r.connectivite = copieC(lignes.data(), lignes.size());
  r.nbt += v - 1;
  r.nbn = c;
}

} // namespace

// The record: own nodes then ghosts with their owners' coordinates, every row
// with the closing (0, rank) of an appended face as 0, and the codes.
TEST(RemaillageLocal, Exportation)
{
  const int r = rangEssai();
  for (const CasMaillage& c : casRemaillage()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c, r);
    MaillageTEssai& m = *partie.maillage;
    construitTopologieComplete(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement(), E = m.donneNbEntites(ELEMENTS);
    const int s = c.global.nbSommets, d = c.global.dimension;
    ASSERT_EQ(G, static_cast<int>(partie.recouvrementGlobaux.size()));
    const std::map<int, std::set<int>> partageurs = partageursGlobaux(c, partie.numerotation);

    std::vector<int> drapeaux(n + 1, 0);
    for (int k = 1; k <= n; ++k) drapeaux[k] = k % 3 == 0 ? -2 : k % 3;
    for (bool avecDrapeaux : {false, true}) {
      SCOPED_TRACE(avecDrapeaux ? "avec drapeaux" : "sans drapeaux");
      MaillageRemailleur* rec = m.exporteRemaillageLocal(avecDrapeaux ? drapeaux.data() : nullptr);
      ASSERT_EQ(rec->nbn, n + G);
      ASSERT_EQ(rec->nbt, E);
      EXPECT_EQ(rec->d, s);
      EXPECT_EQ(rec->dim, d);
      EXPECT_EQ(rec->nbFaces, m.donneNbFacesFrontiere());
      for (int j = 0; j < d; ++j) EXPECT_EQ(rec->coordonnees[j], DBL_MAX);
      int S = 0;
      for (int k = 1; k <= rec->nbn; ++k) {
        const int g = globalDuRecord(partie, k);
        for (int j = 0; j < d; ++j) EXPECT_EQ(rec->coordonnees[k * d + j], c.global.coordonnees[(g - 1) * d + j]) << k;
        int attendu = -(S + 1 + (k - n - 1));
        if (k <= n) {
          if (partageurs.count(g))
            attendu = -(++S);
          else
            attendu = avecDrapeaux && drapeaux[k] < 0 ? codeDrapeau : 0;
        }
        EXPECT_EQ(rec->etats[k], attendu) << "noeud " << k;
      }
      const int L = m.nbElementsLocaux();
      for (int e = 0; e < E; ++e)
        for (int v = 0; v < s; ++v) {
          const int x = rec->connectivite[e * s + v];
          if (e >= L && v == s - 1) {
            EXPECT_EQ(x, 0) << "face " << e;
            continue;
          }
          const Paire sommet = m.connectivite()[e * s + v];
          const int attendu = sommet.proc == r ? partie.noeudsGlobaux[sommet.numero]
                                               : partie.recouvrementGlobaux[std::find(partie.recouvrement.begin(),
                                                                                      partie.recouvrement.end(), sommet) -
                                                                            partie.recouvrement.begin()];
          ASSERT_GE(x, 1);
          EXPECT_EQ(globalDuRecord(partie, x), attendu) << "ligne " << e << " sommet " << v;
        }
      libereExporte(rec);
    }
  }
}

// Export, remesh, import: the part names the same global nodes at the same
// coordinates, the ghosts carry their owners' new numbers, the sharing lists
// rebuilt from it are the old ones, and the renumbering gives every record
// node its number.
TEST(RemaillageLocal, AllerRetour)
{
  const int r = rangEssai();
  struct Remaillage
  {
    std::string nom;
    bool renverse;
    bool ajoute;
  };
  const std::vector<Remaillage> remaillages = {
      {"inchange", false, false}, {"renumerote", true, false}, {"noeud ajoute", false, true},
      {"renumerote, noeud ajoute", true, true}};
  for (const CasMaillage& c : casRemaillage())
    for (const Remaillage& rm : remaillages) {
      SCOPED_TRACE(c.nom + " / " + rm.nom);
      PartieEssai partie = partieDe(c, r);
      MaillageTEssai& m = *partie.maillage;
      construitTopologieComplete(m);
      const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement(), L = m.nbElementsLocaux();
      const int s = c.global.nbSommets, d = c.global.dimension;

      // Odd nodes flagged: off the interface they go out as -2147483647 and
      // must come back as own nodes.
      std::vector<int> drapeaux(n + 1, 0);
      for (int k = 1; k <= n; k += 2) drapeaux[k] = -1;
      MaillageRemailleur* rec = m.exporteRemaillageLocal(drapeaux.data());
      int S = 0; // interface codes -1..-S; the ghosts' below
      for (int k = 1; k <= n; ++k) S += rec->etats[k] < 0 && rec->etats[k] != codeDrapeau;
      MaillageRemailleur* R = remailleurIdentite(*rec, rm.renverse, false);
      // Global node of each node of R; the added node gets one of its own.
      const int nouveauGlobal = 1000000 + r;
      std::vector<int> globalR(R->nbn + 2, 0);
      for (int k = 1; k <= rec->nbn; ++k) globalR[rm.renverse ? rec->nbn + 1 - k : k] = globalDuRecord(partie, k);
      libereExporte(rec);
      if (rm.ajoute && L > 0) {
        ajouteNoeudInterieur(*R);
        globalR[R->nbn] = nouveauGlobal;
      }
      const bool ajoute = R->nbn > n + G;
      std::vector<int> lignesR(R->connectivite, R->connectivite + static_cast<std::ptrdiff_t>(R->nbt) * s);
      std::vector<int32_t> codesR(R->etats, R->etats + R->nbn + 1);
      std::vector<double> coordonneesR(R->coordonnees, R->coordonnees + static_cast<std::ptrdiff_t>(R->nbn + 1) * d);
      const int nbnR = R->nbn, nbtR = R->nbt;

      int* renumerotation = nullptr;
      m.importeRemaillageLocal(R, &renumerotation);
      libereResultat(R);
      ASSERT_NE(renumerotation, nullptr);

      // The part.
      const int nNouveau = m.donneNbNoeuds();
      ASSERT_EQ(nNouveau, n + (ajoute ? 1 : 0));
      ASSERT_EQ(m.donneNbEntites(ELEMENTS), nbtR);
      EXPECT_EQ(m.donneNbFacesFrontiere(), 0);
      for (int j = 0; j < d; ++j) EXPECT_EQ(m.coordonneesBrutes()[j], DBL_MAX);

      // The renumbering: own nodes 1..n in record order, then the ghosts.
      EXPECT_EQ(renumerotation[0], nbnR + 1);
      int propres = 0, fantomes = 0;
      std::vector<int> globalNouveau(nNouveau + 1, 0);
      for (int k = 1; k <= nbnR; ++k) {
        const bool fantome = codesR[k] < -S && codesR[k] != codeDrapeau;
        if (!fantome) {
          EXPECT_EQ(renumerotation[k], ++propres) << "noeud " << k;
          globalNouveau[renumerotation[k]] = globalR[k];
          for (int j = 0; j < d; ++j)
            EXPECT_EQ(m.donneCoordonneesNoeud(renumerotation[k])[j], coordonneesR[k * d + j]) << "noeud " << k;
        } else {
          EXPECT_EQ(renumerotation[k], nNouveau + ++fantomes) << "noeud " << k;
        }
      }
      EXPECT_EQ(propres, nNouveau);
      EXPECT_EQ(fantomes, G);
      delete[] renumerotation;

      // Every vertex names the right global node: own ones through the new
      // numbers, ghosts through the numbers their owners sent, which the halo
      // update reads back.
      construitTopologieNoeuds(m);
      ASSERT_EQ(m.nbNoeudsRecouvrement(), G);
      std::vector<int> globaux(1 + nNouveau + G, 0);
      std::copy(globalNouveau.begin(), globalNouveau.end(), globaux.begin());
      m.ExporteVersMaillage(globaux.data(), 1, MPI_INT);
      for (int e = 0; e < nbtR; ++e)
        for (int v = 0; v < s; ++v) {
          const Paire x = m.connectivite()[e * s + v];
          const int local = m.numeroLocalNoeud(x.numero, x.proc);
          ASSERT_GE(local, 1) << "ligne " << e << " sommet " << v;
          EXPECT_EQ(globaux[local], globalR[lignesR[e * s + v]]) << "ligne " << e << " sommet " << v;
        }
      std::set<int> fantomesAvant(partie.recouvrementGlobaux.begin(), partie.recouvrementGlobaux.end()), fantomesApres;
      for (int g = 0; g < G; ++g) fantomesApres.insert(globaux[nNouveau + 1 + g]);
      EXPECT_EQ(fantomesApres, fantomesAvant);

      // The interface: every process shares each node with the same
      // processes as before.
      const std::map<int, std::set<int>> partageurs = partageursGlobaux(c, partie.numerotation);
      for (int k = 1; k <= nNouveau; ++k) {
        const std::vector<int> l = liste(m.donneProcsNoeuds()[k]);
        const auto it = partageurs.find(globalNouveau[k]);
        EXPECT_EQ(std::set<int>(l.begin(), l.end()), it == partageurs.end() ? std::set<int>() : it->second)
            << "noeud " << k << " (global " << globalNouveau[k] << ")";
      }
      EXPECT_EQ(verification::verifieTout(m), "");
    }
}

// A part kept as it is and rebuilt: once the boundary faces are appended
// again, each appended face pairs with the face of the part before the import
// that has the same nodes, through the old part's neighbour table.
TEST(RemaillageLocal, FacesApparieesParVoisins)
{
  const int r = rangEssai();
  for (const CasMaillage& c : casRemaillage())
    for (bool renverse : {false, true}) {
      SCOPED_TRACE(c.nom + (renverse ? ", renumerote" : ""));
      PartieEssai avant = partieDe(c, r);
      MaillageTEssai& ancien = *avant.maillage;
      construitTopologieComplete(ancien);
      PartieEssai partie = partieDe(c, r);
      MaillageTEssai& m = *partie.maillage;
      construitTopologieComplete(m);
      const int s = c.global.nbSommets;

      MaillageRemailleur* rec = m.exporteRemaillageLocal(nullptr);
      MaillageRemailleur* R = remailleurIdentite(*rec, renverse, false);
      libereExporte(rec);
      int* renumerotation = nullptr;
      m.importeRemaillageLocal(R, &renumerotation);
      libereResultat(R);
      delete[] renumerotation;
      construitTopologieComplete(m);
      m.echangeCoordonneesExternes();
      ASSERT_EQ(m.donneNbFacesFrontiere(), ancien.donneNbFacesFrontiere());

      EXPECT_EQ(m.calculeAncienNouveauFacesParVoisins(ancien), 0);
      // Faces compared by their vertex positions.
      auto position = [&](const MaillageT& x, Paire p) {
        const int local = x.numeroLocalNoeud(p.numero, p.proc);
        const double* y = local <= x.donneNbNoeuds()
                              ? x.donneCoordonneesNoeud(local)
                              : x.donneCoordonneesExternes() + (local - x.donneNbNoeuds() - 1) * x.donneDimension();
        return std::vector<double>(y, y + x.donneDimension());
      };
      auto face = [&](const MaillageT& x, int e) {
        std::set<std::vector<double>> sommets;
        for (int v = 0; v < s - 1; ++v) sommets.insert(position(x, x.connectivite()[e * s + v]));
        return sommets;
      };
      ancien.echangeCoordonneesExternes();
      const int L = m.nbElementsLocaux(), La = ancien.nbElementsLocaux();
      std::set<int> vues;
      for (int f = L; f < m.donneNbEntites(ELEMENTS); ++f) {
        const Paire o = m.donneOrigine(ELEMENTS)[f];
        ASSERT_EQ(o.proc, r) << "face " << f;
        ASSERT_TRUE(o.numero >= La && o.numero < ancien.donneNbEntites(ELEMENTS)) << "face " << f << " -> " << o.numero;
        EXPECT_TRUE(vues.insert(o.numero).second) << "face " << o.numero << " pairs twice";
        EXPECT_EQ(face(m, f), face(ancien, o.numero)) << "face " << f;
        EXPECT_EQ(ancien.donneOrigine(ELEMENTS)[o.numero], Paire(f, r)) << "face " << f;
      }
    }
}
