// At every process count: a distributed mesh saved as domains and read back,
// and a part handed to the mesher record and taken back through a mesher that
// keeps every element (possibly renumbering the nodes).
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "RemailleurEssai.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "parallele/KwdObj.h"
#include "maillage/MaillageRemailleur.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

// A part with its appended boundary faces and its element neighbour table,
// as the topology builders leave them.
class MaillageFacesEssai : public MaillageTEssai
{
public:
  using MaillageTEssai::MaillageTEssai;
  void fixeVoisinsElements(const std::vector<int>& table)
  {
    voisinsElements.reset(new int[table.size() + 1]);
    std::copy(table.begin(), table.end(), voisinsElements.get());
  }
};

struct PartieFaces
{
  PartieEssai partie;                          // global numbering of the part
  std::unique_ptr<MaillageFacesEssai> maillage; // volume elements, then appended faces
  std::vector<int> facesAttendues;              // face rows of the export, global nodes, v - 1 each
};

std::vector<int> cleFace(std::vector<int> sommets)
{
  std::sort(sommets.begin(), sommets.end());
  return sommets;
}

// `global` must carry its boundary-face rows (generated with faces).
PartieFaces construitPartie(const MaillageGenere& global, const std::vector<int>& procs, int r)
{
  const int s = global.nbSommets;
  const int nbVolumes = global.nbLignes() - global.nbFaces;
  PartieFaces p;
  p.partie = partieDe(global, procs, r);
  MaillageTEssai& base = *p.partie.maillage;
  base.construireTableFaces();
  const int* tf = base.donneTableFaces();

  // Position of every global element on its process.
  std::vector<int> indiceLocal(nbVolumes);
  std::map<int, int> compteurs;
  for (int e = 0; e < nbVolumes; ++e) indiceLocal[e] = compteurs[procs[e]]++;
  auto sommetsFace = [&](int e, int f) {
    std::vector<int> x;
    for (int i = 0; i < s - 1; ++i) x.push_back(global.lignes[e * s + tf[f * (s - 1) + i]]);
    return x;
  };
  // Every global row (volume element with its face, or boundary-face row) by
  // the sorted vertices of the face.
  std::map<std::vector<int>, std::vector<int>> rangees;
  for (int e = 0; e < nbVolumes; ++e)
    for (int f = 0; f < s; ++f) rangees[cleFace(sommetsFace(e, f))].push_back(e);
  for (int b = nbVolumes; b < global.nbLignes(); ++b)
    rangees[cleFace(std::vector<int>(&global.lignes[b * s], &global.lignes[b * s] + s - 1))].push_back(b);

  // The boundary faces of this part's elements, appended in global order.
  const int L = static_cast<int>(p.partie.elementsGlobaux.size());
  std::vector<Paire> t(base.connectivite(), base.connectivite() + static_cast<std::ptrdiff_t>(L) * s);
  std::map<int, int> faceAjoutee; // global face row -> local row
  for (int b = nbVolumes; b < global.nbLignes(); ++b) {
    const std::vector<int>& liste = rangees[cleFace(std::vector<int>(&global.lignes[b * s], &global.lignes[b * s] + s - 1))];
    const int e = liste[0] == b ? liste[1] : liste[0];
    if (procs[e] != r) continue;
    faceAjoutee[b] = L + static_cast<int>(faceAjoutee.size());
    for (int i = 0; i < s - 1; ++i) t.push_back(p.partie.numerotation[global.lignes[b * s + i]]);
    t.push_back(Paire(0, r));
  }
  const int F = static_cast<int>(faceAjoutee.size());
  p.maillage = std::make_unique<MaillageFacesEssai>(1, r, base.donneNbNoeuds(), global.dimension, L + F, s, F,
                                                    base.coordonneesBrutes(), t.data(), nullptr, nullptr);

  // Neighbour table: a local element, an appended face, or external k coded
  // -2 - k; -1 on the rows of the appended faces.
  std::vector<int> table(static_cast<std::size_t>(L + F) * s, -1);
  std::vector<Paire> externes;
  for (int e = 0; e < L; ++e) {
    const int ge = p.partie.elementsGlobaux[e];
    for (int f = 0; f < s; ++f) {
      const std::vector<int> face = sommetsFace(ge, f);
      for (int autre : rangees[cleFace(face)]) {
        if (autre == ge) continue;
        int& x = table[static_cast<std::size_t>(e) * s + f];
        if (autre >= nbVolumes) {
          x = faceAjoutee.at(autre);
          p.facesAttendues.insert(p.facesAttendues.end(), &global.lignes[autre * s], &global.lignes[autre * s] + s - 1);
        } else if (procs[autre] == r) {
          x = indiceLocal[autre];
        } else {
          x = -2 - static_cast<int>(externes.size());
          externes.push_back(Paire(indiceLocal[autre], procs[autre]));
          p.facesAttendues.insert(p.facesAttendues.end(), face.begin(), face.end());
        }
      }
    }
  }
  p.maillage->fixeVoisinsElements(table);
  p.maillage->fixeElementsExternes(externes);
  return p;
}

struct CasRemailleur
{
  std::string nom;
  MaillageGenere global;
};

std::vector<CasRemailleur> casRemailleur()
{
  return {{"triangles", generateur::rectangleTriangles(6, 4, true)},
          {"tetraedres", generateur::boiteTetraedres(3, 3, 2, true)}};
}

double valeurNoeud(int g) { return 0.5 * g + 0.125; }

// Global node of a record node: own node k, then the ghosts in Equi order.
int globalDuRecord(const PartieEssai& partie, int k)
{
  const int n = static_cast<int>(partie.noeudsGlobaux.size()) - 1;
  return k <= n ? partie.noeudsGlobaux[k] : partie.recouvrementGlobaux[k - n - 1];
}

} // namespace

// Every process writes its part and reads it back through the domain file, the
// base name and the container: same counts, pairs and rank, coordinates to the
// bit.
TEST(Domaines, AllerRetour)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasRemailleur& c : casRemailleur()) {
    SCOPED_TRACE(c.nom);
    PartieEssai partie = partieDe(c.global, tranches(c.global.nbLignes() - c.global.nbFaces, P), r);
    MaillageTEssai& m = *partie.maillage;
    // Coordinates that six digits would not keep.
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      for (int j = 0; j < m.donneDimension(); ++j) {
        double& x = m.donneCoordonneesNoeud(k)[j];
        x = x / 3.0 + 0.1 * (j + 1) + 1e-13 * k;
      }
    DossierTemporaire dossier;
    const std::string base = dossier / "dom";
    const std::string baseRang = base + "_" + std::to_string(r);
    ASSERT_EQ(m.ecrireDomaine(baseRang), 1);

    const std::string nomT = baseRang + ".T";
    MaillageT parFichier(1, nomT.c_str());
    MaillageT parBase(base);
    KwdObj archive("archive", baseRang + ".Kwd");
    MaillageT parArchive(archive);
    for (const MaillageT* lu : {&parFichier, &parBase, &parArchive}) {
      EXPECT_EQ(lu->donneRang(), r);
      EXPECT_EQ(lu->donneNbNoeuds(), m.donneNbNoeuds());
      EXPECT_EQ(lu->donneDimension(), m.donneDimension());
      EXPECT_EQ(lu->donneNbEntites(ELEMENTS), m.donneNbEntites(ELEMENTS));
      EXPECT_EQ(lu->donneNbSommets(), m.donneNbSommets());
      const int entrees = m.donneNbEntites(ELEMENTS) * m.donneNbSommets();
      EXPECT_TRUE(std::equal(m.connectivite(), m.connectivite() + entrees, lu->connectivite()));
      const int d = m.donneDimension();
      const std::size_t octets = sizeof(double) * m.donneNbNoeuds() * d;
      EXPECT_EQ(std::memcmp(lu->donneCoordonnees() + d, m.donneCoordonnees() + d, octets), 0);
      for (int j = 0; j < d; ++j) EXPECT_EQ(lu->donneCoordonnees()[j], DBL_MAX);
    }
  }
}

// The export: nodes, ghost coordinates and values from their owners, element
// and face rows, and codes, against the part's global numbering.
TEST(Remailleur, Exportation)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasRemailleur& c : casRemailleur()) {
    SCOPED_TRACE(c.nom);
    const MaillageGenere& global = c.global;
    const int d = global.dimension, s = global.nbSommets;
    const std::vector<int> procs = tranches(global.nbLignes() - global.nbFaces, P);
    PartieFaces p = construitPartie(global, procs, r);
    MaillageFacesEssai& m = *p.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement(), L = m.nbElementsLocaux();

    // Own nodes that an element of another process uses.
    std::set<int> utilisesAilleurs;
    for (int e = 0; e < global.nbLignes() - global.nbFaces; ++e)
      if (procs[e] != r)
        for (int v = 0; v < s; ++v) utilisesAilleurs.insert(global.lignes[e * s + v]);

    std::vector<double> valeurs(n + 1, -1.0);
    std::vector<int> drapeaux(n + 1, 0);
    for (int k = 1; k <= n; ++k) {
      valeurs[k] = valeurNoeud(p.partie.noeudsGlobaux[k]);
      drapeaux[k] = k % 2 ? -1 : 1;
    }
    for (bool avecDrapeaux : {false, true}) {
      SCOPED_TRACE(avecDrapeaux ? "avec drapeaux" : "sans drapeaux");
      MaillageRemailleur* rec = m.exporteVersRemailleur(avecDrapeaux ? drapeaux.data() : nullptr, valeurs.data());
      ASSERT_EQ(rec->nbn, n + G);
      EXPECT_EQ(rec->d, s);
      EXPECT_EQ(rec->dim, d);
      EXPECT_EQ(rec->marge, 5u);
      const int nbFaces = static_cast<int>(p.facesAttendues.size()) / (s - 1);
      EXPECT_EQ(rec->nbFaces, nbFaces);
      ASSERT_EQ(rec->nbt, L + nbFaces);
      EXPECT_EQ(rec->premiereOccurrence, nullptr);
      EXPECT_EQ(rec->metriques, nullptr);

      int S = 0;
      for (int k = 1; k <= rec->nbn; ++k) {
        const int g = globalDuRecord(p.partie, k);
        for (int j = 0; j < d; ++j) EXPECT_EQ(rec->coordonnees[k * d + j], global.coordonnees[(g - 1) * d + j]) << k;
        EXPECT_EQ(rec->tailles[k], valeurNoeud(g)) << k;
        int attendu = -(S + 1 + (k - n - 1)); // ghost, once every own node is counted
        if (k <= n) {
          if (utilisesAilleurs.count(g))
            attendu = -(++S);
          else
            attendu = avecDrapeaux ? (drapeaux[k] < 0 ? 5 : 3) : 0;
        }
        EXPECT_EQ(rec->etats[k], attendu) << "noeud " << k;
      }
      for (int e = 0; e < L; ++e)
        for (int v = 0; v < s; ++v)
          EXPECT_EQ(globalDuRecord(p.partie, rec->connectivite[e * s + v]),
                    global.lignes[p.partie.elementsGlobaux[e] * s + v]);
      for (int f = 0; f < nbFaces; ++f) {
        const int32_t* ligne = rec->connectivite + static_cast<std::ptrdiff_t>(L + f) * s;
        EXPECT_EQ(ligne[s - 1], 0) << "face " << f;
        for (int i = 0; i < s - 1; ++i)
          EXPECT_EQ(globalDuRecord(p.partie, ligne[i]), p.facesAttendues[f * (s - 1) + i]) << "face " << f;
      }
      essai::libereExporte(rec);
    }
  }
}

// Export, a mesher that keeps every element, import: the own node count
// stays, the interface nodes keep their codes, and once the topology is
// rebuilt every vertex, own or ghost, names a node at the old coordinates.
TEST(Remailleur, AllerRetourIdentite)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasRemailleur& c : casRemailleur())
    for (bool renverse : {false, true})
      for (bool garderFaces : {false, true}) {
        SCOPED_TRACE(c.nom + (renverse ? ", noeuds renverses" : "") + (garderFaces ? ", faces gardees" : ""));
        const MaillageGenere& global = c.global;
        const int d = global.dimension, s = global.nbSommets;
        PartieFaces p = construitPartie(global, tranches(global.nbLignes() - global.nbFaces, P), r);
        MaillageFacesEssai& m = *p.maillage;
        essai::construitTopologieNoeuds(m);
        const int n = m.donneNbNoeuds(), L = m.nbElementsLocaux();

        MaillageRemailleur* rec = m.exporteVersRemailleur(nullptr, nullptr);
        EXPECT_EQ(rec->tailles, nullptr);
        // Code -s of the export -> global node.
        std::map<int, int> globalDuCode;
        int S = 0;
        for (int k = 1; k <= rec->nbn; ++k)
          if (rec->etats[k] < 0) {
            globalDuCode[rec->etats[k]] = globalDuRecord(p.partie, k);
            if (k <= n) ++S;
          }
        const int nbFaces = rec->nbFaces;
        MaillageRemailleur* resultat = essai::remailleurIdentite(*rec, renverse, garderFaces);
        essai::libereExporte(rec);
        int* codes = nullptr;
        m.importeDepuisRemailleur(resultat, &codes);
        essai::libereResultat(resultat);

        ASSERT_EQ(m.donneNbNoeuds(), n);
        ASSERT_EQ(m.donneNbEntites(ELEMENTS), L + (garderFaces ? nbFaces : 0));
        EXPECT_EQ(m.nbNoeudsRecouvrement(), 0);
        const double* sentinelle = m.coordonneesBrutes();
        for (int j = 0; j < d; ++j) EXPECT_EQ(sentinelle[j], DBL_MAX);
        // The locked own nodes come back with their codes -1..-S, each once,
        // at their old coordinates.
        std::set<int> codesVus;
        for (int k = 1; k <= n; ++k) {
          if (codes[k] == 0) continue;
          EXPECT_TRUE(codes[k] < 0 && codesVus.insert(codes[k]).second) << "noeud " << k << " code " << codes[k];
          if (codes[k] >= 0) continue;
          const int g = globalDuCode.at(codes[k]);
          for (int j = 0; j < d; ++j) EXPECT_EQ(m.donneCoordonneesNoeud(k)[j], global.coordonnees[(g - 1) * d + j]);
        }
        EXPECT_EQ(static_cast<int>(codesVus.size()), S);
        if (!codesVus.empty()) {
          EXPECT_EQ(*codesVus.begin(), -S);
        }
        delete[] codes;

        // Rebuild the ghosts and fetch their owners' coordinates.
        essai::construitTopologieNoeuds(m);
        const int G = m.nbNoeudsRecouvrement();
        std::vector<double> x((1 + n + G) * d, 0.0);
        std::copy(m.donneCoordonnees() + d, m.donneCoordonnees() + (n + 1) * d, x.begin() + d);
        m.ExporteVersMaillage(x.data(), d, MPI_DOUBLE);
        const Paire* t = m.connectivite();
        for (int e = 0; e < L; ++e)
          for (int v = 0; v < s; ++v) {
            const int local = m.numeroLocalNoeud(t[e * s + v].numero, t[e * s + v].proc);
            ASSERT_GE(local, 1) << "element " << e;
            const int g = global.lignes[p.partie.elementsGlobaux[e] * s + v];
            for (int j = 0; j < d; ++j)
              EXPECT_EQ(x[local * d + j], global.coordonnees[(g - 1) * d + j]) << "element " << e << " sommet " << v;
          }
        for (int e = L; e < m.donneNbEntites(ELEMENTS); ++e) EXPECT_EQ(t[e * s + s - 1], Paire(0, r));
      }
}

// A mesher that returns the elements in another order: the part's old
// element neighbours mean nothing for the new rows. The topology rebuilt
// after the import (which builds the neighbour table when there is none)
// must give each element, across each face, an element holding that face.
TEST(Remailleur, ImportSansVoisinsAnciens)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasRemailleur& c : casRemailleur()) {
    SCOPED_TRACE(c.nom);
    const int s = c.global.nbSommets;
    PartieFaces p = construitPartie(c.global, tranches(c.global.nbLignes() - c.global.nbFaces, P), r);
    MaillageFacesEssai& m = *p.maillage;
    essai::construitTopologieNoeuds(m);
    ASSERT_EQ(m.aVoisinsElements(), 1);
    MaillageRemailleur* rec = m.exporteVersRemailleur(nullptr, nullptr);
    MaillageRemailleur* resultat = essai::remailleurIdentite(*rec, false, false);
    essai::libereExporte(rec);
    for (int e = 0, f = resultat->nbt - 1; e < f; ++e, --f)
      std::swap_ranges(resultat->connectivite + static_cast<std::ptrdiff_t>(e) * s,
                       resultat->connectivite + static_cast<std::ptrdiff_t>(e + 1) * s,
                       resultat->connectivite + static_cast<std::ptrdiff_t>(f) * s);
    int* codes = nullptr;
    m.importeDepuisRemailleur(resultat, &codes);
    essai::libereResultat(resultat);
    delete[] codes;
    essai::construitTopologieNoeuds(m);
    m.reconstruitTopologie();

    const int L = m.nbElementsLocaux();
    ASSERT_GT(L, 1);
    const int* tf = m.donneTableFaces();
    ASSERT_NE(tf, nullptr);
    const Paire* t = m.connectivite();
    int voisinsLocaux = 0;
    for (int e = 0; e < L; ++e)
      for (int j = 0; j < s; ++j) {
        const int x = m.donneVoisin(e, j);
        if (x < 0 || x >= L) continue;
        ++voisinsLocaux;
        EXPECT_NE(x, e) << "element " << e << " face " << j;
        for (int k = 0; k < s - 1; ++k) {
          const Paire v = t[static_cast<std::ptrdiff_t>(e) * s + tf[j * (s - 1) + k]];
          EXPECT_NE(std::find(t + static_cast<std::ptrdiff_t>(x) * s, t + static_cast<std::ptrdiff_t>(x + 1) * s, v),
                    t + static_cast<std::ptrdiff_t>(x + 1) * s)
              << "element " << e << " face " << j << " : le voisin " << x << " n'a pas le sommet <" << v.numero << " "
              << v.proc << ">";
        }
      }
    EXPECT_GT(voisinsLocaux, 0);
  }
}

// The whole part as a range (a = 1, b = 0) goes out and comes back exactly as
// the whole-part transfer does: same codes, nodes, coordinates and vertices.
TEST(Remailleur, PartieEntiereCommeTransfertComplet)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasRemailleur& c : casRemailleur())
    for (bool renverse : {false, true}) {
      SCOPED_TRACE(c.nom + (renverse ? ", noeuds renverses" : ""));
      const std::vector<int> procs = tranches(c.global.nbLignes() - c.global.nbFaces, P);
      PartieFaces complet = construitPartie(c.global, procs, r);
      PartieFaces partie = construitPartie(c.global, procs, r);
      MaillageFacesEssai& m1 = *complet.maillage;
      MaillageFacesEssai& m2 = *partie.maillage;
      essai::construitTopologieNoeuds(m1);
      essai::construitTopologieNoeuds(m2);
      const int G = m2.nbNoeudsRecouvrement();

      MaillageRemailleur* rec1 = m1.exporteVersRemailleur(nullptr, nullptr);
      std::vector<int> marques(m2.donneNbNoeuds() + 1 + G, 0);
      int* codes2 = nullptr;
      int* carte = nullptr;
      MaillageRemailleur* rec2 = m2.exportePartieVersRemailleur(1, 0, marques.data(), &codes2, &carte);
      ASSERT_EQ(rec2->nbn, rec1->nbn);
      EXPECT_TRUE(std::equal(rec1->etats, rec1->etats + rec1->nbn + 1, rec2->etats));
      EXPECT_TRUE(std::equal(rec2->etats, rec2->etats + rec2->nbn + 1, codes2));
      EXPECT_EQ(std::memcmp(rec1->coordonnees + rec1->dim, rec2->coordonnees + rec2->dim,
                            sizeof(double) * rec1->nbn * rec1->dim), 0);
      for (int g = 0; g < G; ++g) {
        EXPECT_EQ(carte[g], m2.donneNbNoeuds() + 1 + g);
        EXPECT_EQ(marques[m2.donneNbNoeuds() + 1 + g], 1);
      }
      MaillageRemailleur* res1 = essai::remailleurIdentite(*rec1, renverse, false);
      MaillageRemailleur* res2 = essai::remailleurIdentite(*rec2, renverse, false);
      essai::libereExporte(rec1);
      essai::libereExporte(rec2);
      int* codes1 = nullptr;
      m1.importeDepuisRemailleur(res1, &codes1);
      m2.importePartieDepuisRemailleur(1, 0, res2, codes2, carte);
      essai::libereResultat(res1);
      essai::libereResultat(res2);
      delete[] codes1;
      delete[] codes2;
      delete[] carte;

      ASSERT_EQ(m2.donneNbNoeuds(), m1.donneNbNoeuds());
      ASSERT_EQ(m2.donneNbEntites(ELEMENTS), m1.donneNbEntites(ELEMENTS));
      const int d = m1.donneDimension();
      for (int i = 0; i < (m1.donneNbNoeuds() + 1) * d; ++i)
        ASSERT_EQ(m1.donneCoordonnees()[i], m2.donneCoordonnees()[i]) << "entree " << i;
      const int entrees = m1.donneNbEntites(ELEMENTS) * m1.donneNbSommets();
      EXPECT_TRUE(std::equal(m1.connectivite(), m1.connectivite() + entrees, m2.connectivite()));
    }
}

// A range at the end of each part: the ghosts it uses are marked and
// numbered after its own nodes, the cut nodes (own nodes of the range that
// kept elements use) and the shared nodes are locked, every face of the range
// that leaves it becomes a face row; after a mesher that renumbers every node,
// the kept elements name the new numbers of the cut nodes and every vertex of
// every process names a node at its old coordinates.
TEST(Remailleur, PartieAvecCoupe)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasRemailleur& c : casRemailleur()) {
    SCOPED_TRACE(c.nom);
    const MaillageGenere& global = c.global;
    const int d = global.dimension, s = global.nbSommets;
    const std::vector<int> procs = tranches(global.nbLignes() - global.nbFaces, P);
    PartieFaces p = construitPartie(global, procs, r);
    MaillageFacesEssai& m = *p.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement(), L = m.nbElementsLocaux();
    const Paire* t = m.connectivite();

    // The range: the last third of the elements, from their lowest own node.
    const int b = L - std::max(1, L / 3);
    int a = n + 1;
    for (int i = b * s; i < L * s; ++i)
      if (t[i].proc == r) a = std::min(a, t[i].numero);
    std::set<int> fantomesUtilises, coupe;
    for (int i = b * s; i < L * s; ++i)
      if (t[i].proc != r) fantomesUtilises.insert(m.numeroLocalNoeud(t[i].numero, t[i].proc) - n - 1);
    for (int i = 0; i < b * s; ++i)
      if (t[i].proc == r && t[i].numero >= a) coupe.insert(t[i].numero);
    ASSERT_FALSE(coupe.empty());
    std::set<int> utilisesAilleurs;
    for (int e = 0; e < global.nbLignes() - global.nbFaces; ++e)
      if (procs[e] != r)
        for (int v = 0; v < s; ++v) utilisesAilleurs.insert(global.lignes[e * s + v]);
    int nbFacesAttendues = 0;
    for (int e = b; e < L; ++e)
      for (int f = 0; f < s; ++f) {
        const int E = m.donneVoisinsElement(e)[f];
        nbFacesAttendues += (E < b || E >= L) ? 1 : 0;
      }

    std::vector<int> marques(n + 1 + G, 0);
    int* codes = nullptr;
    int* carte = nullptr;
    MaillageRemailleur* rec = m.exportePartieVersRemailleur(a, b, marques.data(), &codes, &carte);
    const int nbUtilises = static_cast<int>(fantomesUtilises.size());
    ASSERT_EQ(rec->nbn, n - a + 1 + nbUtilises);
    ASSERT_EQ(rec->nbFaces, nbFacesAttendues);
    ASSERT_EQ(rec->nbt, L - b + nbFacesAttendues);
    int suivant = n - a + 2;
    for (int g = 0; g < G; ++g) {
      const bool utilise = fantomesUtilises.count(g) > 0;
      EXPECT_EQ(marques[n + 1 + g], utilise ? 1 : 0) << "fantome " << g;
      EXPECT_EQ(carte[g], utilise ? suivant++ : 0) << "fantome " << g;
    }
    int code = 0;
    for (int j = 1; j <= rec->nbn; ++j) {
      const int k = a + j - 1;
      const bool verrouille = j > n - a + 1 || coupe.count(k) || utilisesAilleurs.count(p.partie.noeudsGlobaux[k]);
      EXPECT_EQ(rec->etats[j], verrouille ? --code : 0) << "noeud " << j;
      if (j <= n - a + 1) {
        for (int x = 0; x < d; ++x)
          EXPECT_EQ(rec->coordonnees[j * d + x], global.coordonnees[(p.partie.noeudsGlobaux[k] - 1) * d + x]);
      }
    }
    // Element rows of the range in record numbers.
    for (int e = b; e < L; ++e)
      for (int v = 0; v < s; ++v) {
        const int x = rec->connectivite[(e - b) * s + v];
        const Paire q = t[e * s + v];
        EXPECT_EQ(x, q.proc == r ? q.numero - a + 1 : carte[m.numeroLocalNoeud(q.numero, q.proc) - n - 1]);
      }

    MaillageRemailleur* resultat = essai::remailleurIdentite(*rec, true, false);
    essai::libereExporte(rec);
    m.importePartieDepuisRemailleur(a, b, resultat, codes, carte);
    essai::libereResultat(resultat);
    delete[] codes;
    delete[] carte;

    ASSERT_EQ(m.donneNbNoeuds(), n);
    ASSERT_EQ(m.donneNbEntites(ELEMENTS), L);
    for (int k = 1; k < a; ++k)
      for (int x = 0; x < d; ++x)
        EXPECT_EQ(m.donneCoordonneesNoeud(k)[x], global.coordonnees[(p.partie.noeudsGlobaux[k] - 1) * d + x]);
    essai::construitTopologieNoeuds(m);
    const int G2 = m.nbNoeudsRecouvrement();
    std::vector<double> coordonnees((1 + n + G2) * d, 0.0);
    std::copy(m.donneCoordonnees() + d, m.donneCoordonnees() + (n + 1) * d, coordonnees.begin() + d);
    m.ExporteVersMaillage(coordonnees.data(), d, MPI_DOUBLE);
    const Paire* t2 = m.connectivite();
    for (int e = 0; e < L; ++e)
      for (int v = 0; v < s; ++v) {
        const int local = m.numeroLocalNoeud(t2[e * s + v].numero, t2[e * s + v].proc);
        ASSERT_GE(local, 1) << "element " << e;
        const int g = global.lignes[p.partie.elementsGlobaux[e] * s + v];
        for (int x = 0; x < d; ++x)
          EXPECT_EQ(coordonnees[local * d + x], global.coordonnees[(g - 1) * d + x]) << "element " << e << " sommet " << v;
      }
  }
}
