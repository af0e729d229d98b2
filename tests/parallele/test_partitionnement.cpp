// The partitioning of a distributed mesh at every process count: count tables,
// concatenated global numbering, scatter and gather of values, the whole mesh
// gathered on the master and the global bounding box. Every answer is compared
// with the sequential mesh, whatever the process count.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "maillage/Maillage.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

bool estMaitre() { return rangEssai() == contexteParallele->donneMaitre(); }

// Sum of x over the lower ranks.
int sommeAvant(int x)
{
  int s = 0;
  MPI_Exscan(&x, &s, 1, MPI_INT, MPI_SUM, communicateur());
  return rangEssai() == 0 ? 0 : s;
}

std::vector<CasMaillage> casMaillages()
{
  const int P = nbProcsEssai();
  const MaillageGenere carre = generateur::rectangleTriangles(5, 4, false);
  const MaillageGenere cube = generateur::boiteTetraedres(3, 3, 2, false);
  std::vector<int> tourniquet(cube.nbLignes());
  for (int e = 0; e < cube.nbLignes(); ++e) tourniquet[e] = (e / 5) % P;
  // The last process holds nothing (one process: everything on it).
  const std::vector<int> sansDernier = tranches(cube.nbLignes(), std::max(1, P - 1));
  return {{"carre en tranches", carre, tranches(carre.nbLignes(), P)},
          {"cube en tourniquet", cube, tourniquet},
          {"cube, dernier processus vide", cube, sansDernier}};
}

// The part of the case held here, with its whole topology (boundary faces
// appended when asked), in a partitioning with the concatenated numbering.
std::unique_ptr<Partitionnement> partitionnementConcatene(const CasMaillage& c, bool avecFaces)
{
  PartieEssai partie = partieDe(c.global, c.procs, rangEssai());
  MaillageT* m = partie.maillage.release();
  if (avecFaces)
    construitTopologieComplete(*m);
  else
    construitTopologieNoeuds(*m);
  auto p = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  p->setNumerotationConcatenee(1);
  EXPECT_EQ(p->metAJourTables(), 0);
  return p;
}

// A row as the sorted coordinates of its vertices (the closing 0 of a face
// left out): the same for the same simplex whatever the numbering.
using Signature = std::vector<std::array<double, 3>>;

Signature signature(const int* ligne, int v, int d, const double* coordonnees)
{
  Signature s;
  for (int j = 0; j < v; ++j) {
    if (ligne[j] == 0) continue;
    std::array<double, 3> x{0, 0, 0};
    for (int k = 0; k < d; ++k) x[k] = coordonnees[(ligne[j] - 1) * d + k];
    s.push_back(x);
  }
  std::sort(s.begin(), s.end());
  return s;
}

std::vector<Signature> lignesGenerees(const MaillageGenere& g)
{
  std::vector<Signature> s;
  for (int e = 0; e < g.nbLignes(); ++e)
    s.push_back(signature(&g.lignes[e * g.nbSommets], g.nbSommets, g.dimension, g.coordonnees.data()));
  std::sort(s.begin(), s.end());
  return s;
}

std::vector<Signature> lignesRassemblees(const Maillage& m)
{
  const int n = m.donneNbNoeuds(), d = m.donneDimension(), v = m.donneNbSommets();
  std::vector<double> x;
  for (int k = 1; k <= n; ++k) x.insert(x.end(), m.donneX(k), m.donneX(k) + d);
  std::vector<Signature> s;
  for (int e = 0; e < m.donneNbElements(); ++e) s.push_back(signature(m.donneT(e), v, d, x.data()));
  std::sort(s.begin(), s.end());
  return s;
}

double valeur(int i, int b) { return 1000.0 * i + b + 0.5; }

// What each kind moves in the value tests: B values per entity from index f.
struct Genre
{
  const char* nom;
  int type;
  int f;
  int B;
};
const Genre genres[] = {{"P1 sur les noeuds", NOEUDS, 1, 2}, {"P0 sur les elements et les faces", ELEMENTS, 0, 1}};

} // namespace

// The three-process example: 4, 5 and 6 own nodes (one more per process at any
// count), and elements of which process p appends p boundary faces.
TEST(Partitionnement, TablesEtNumerotationConcatenee)
{
  const int r = rangEssai(), P = nbProcsEssai();
  const int N = 4 + r, F = r, E = 3 + r;
  std::vector<double> x(static_cast<std::size_t>(N + 1) * 2, 0.0);
  std::vector<Paire> t;
  for (int e = 0; e < E; ++e) {
    t.push_back(Paire(1, r));
    t.push_back(Paire(2, r));
    t.push_back(Paire(e < E - F ? 3 : 0, r));
  }
  auto* m = new MaillageT(1, r, N, 2, E, 3, F, x.data(), t.data(), nullptr, nullptr);
  Partitionnement p(m->duplique(), m, 0);
  p.setNumerotationConcatenee(1);
  // Built once, then rebuilt over the master's reduced initial mesh.
  for (int passage = 0; passage < 2; ++passage) {
    SCOPED_TRACE(passage == 0 ? "metAJourTables" : "recalculeTables");
    ASSERT_EQ(passage == 0 ? p.metAJourTables() : p.recalculeTables(), 0);

    EXPECT_EQ(p.donneNbEntitesLocales(NOEUDS), N);
    EXPECT_EQ(p.donneNbEntitesLocales(ELEMENTS), E);
    int totalNoeuds = 0, totalVolumes = 0, totalFaces = 0;
    for (int q = 0; q < P; ++q) {
      totalNoeuds += 4 + q;
      totalVolumes += 3;
      totalFaces += q;
    }
    if (estMaitre()) {
      for (int q = 0; q < P; ++q) {
        EXPECT_EQ(p.donneNbEntitesParProcessus(NOEUDS)[q], 4 + q);
        EXPECT_EQ(p.donneNbEntitesParProcessus(ELEMENTS)[q], 3 + q);
      }
      const MaillageT& initial = *p.donneMaillageInitial();
      EXPECT_EQ(initial.donneNbNoeuds(), totalNoeuds);
      EXPECT_EQ(initial.donneNbEntites(ELEMENTS), totalVolumes + totalFaces);
      EXPECT_EQ(initial.donneNbFacesFrontiere(), totalFaces);
      if (P >= 3) {
        EXPECT_EQ(initial.donneOrigine(NOEUDS)[12], Paire(3, 2));
      }
      if (P == 1) {
        for (int k = 1; k <= N; ++k) EXPECT_EQ(initial.donneOrigine(NOEUDS)[k], Paire(k, 0));
        for (int k = 0; k < E; ++k) EXPECT_EQ(initial.donneOrigine(ELEMENTS)[k], Paire(k, 0));
      }
    } else {
      EXPECT_EQ(p.donneNbEntitesParProcessus(NOEUDS), nullptr);
      EXPECT_EQ(p.donneMaillageInitial()->donneNbNoeuds(), 0);
    }
    if (r == 1) {
      EXPECT_EQ(m->donneOrigineNoeuds()[1], Paire(5, 0));
    }

    // Own nodes in rank order; true elements of every process before the faces.
    const int noeudsAvant = sommeAvant(N), volumesAvant = sommeAvant(E - F), facesAvant = sommeAvant(F);
    for (int k = 1; k <= N; ++k) EXPECT_EQ(m->donneOrigineNoeuds()[k], Paire(k + noeudsAvant, 0)) << "noeud " << k;
    for (int k = 0; k < E; ++k) {
      const int attendu = k < E - F ? k + volumesAvant : totalVolumes + facesAvant + (k - (E - F));
      EXPECT_EQ(m->donneOrigineElements()[k], Paire(attendu, 0)) << "element " << k;
    }

    // The master's inverse tables send every global entity back to its owner.
    std::vector<int> locaux;
    for (int k = 1; k <= N; ++k) locaux.insert(locaux.end(), {m->donneOrigineNoeuds()[k].numero, k});
    for (int k = 0; k < E; ++k) locaux.insert(locaux.end(), {-1 - m->donneOrigineElements()[k].numero, k});
    int taille = static_cast<int>(locaux.size());
    std::vector<int> tailles(P), debuts(P + 1, 0);
    MPI_Gather(&taille, 1, MPI_INT, tailles.data(), 1, MPI_INT, 0, communicateur());
    for (int q = 0; q < P; ++q) debuts[q + 1] = debuts[q] + tailles[q];
    std::vector<int> tous(debuts[P] + 1);
    MPI_Gatherv(locaux.data(), taille, MPI_INT, tous.data(), tailles.data(), debuts.data(), MPI_INT, 0, communicateur());
    if (estMaitre())
      for (int q = 0; q < P; ++q)
        for (int i = debuts[q]; i < debuts[q + 1]; i += 2) {
          const int g = tous[i], k = tous[i + 1];
          const Paire o = g > 0 ? p.donneMaillageInitial()->donneOrigine(NOEUDS)[g]
                                : p.donneMaillageInitial()->donneOrigine(ELEMENTS)[-1 - g];
          EXPECT_EQ(o, Paire(k, q)) << (g > 0 ? "noeud global " : "element global ") << (g > 0 ? g : -1 - g);
        }
  }
}

// A partitioning without both meshes leaves its tables alone on every process.
TEST(Partitionnement, TablesSansMaillage)
{
  const int r = rangEssai();
  // Only the master lacks its partitioned mesh: every process must agree.
  MaillageT* partitionne = estMaitre() ? nullptr : new MaillageT(r, 2, 3);
  Partitionnement p(new MaillageT(r, 2, 3), partitionne, 0);
  EXPECT_EQ(p.metAJourTables(), 1);
  EXPECT_EQ(p.donneNbEntitesLocales(NOEUDS), -1);
}

// Scatter from the master, then gather back: every own entity gets the value
// of its global number, and the gather gives back the master's array.
TEST(Partitionnement, AllerRetourDesValeurs)
{
  for (const CasMaillage& c : casMaillages()) {
    std::unique_ptr<Partitionnement> p = partitionnementConcatene(c, true);
    const MaillageT& m = *p->donneMaillage();
    for (const Genre& genre : genres) {
      SCOPED_TRACE(c.nom + ", " + genre.nom);
      const int f = genre.f, B = genre.B, type = genre.type;
      const int local = m.donneNbEntites(type);
      const int total = somme(local);
      std::vector<double> source, destination, tableau;
      if (estMaitre()) {
        source.assign(static_cast<std::size_t>(f + total) * B, -7.0);
        for (int i = 0; i < total; ++i)
          for (int b = 0; b < B; ++b) source[(f + i) * B + b] = valeur(i, b);
        destination.assign(source.size(), -1.0);
        tableau.assign(static_cast<std::size_t>(total) * B, -1.0);
      }

      std::vector<double> propres(static_cast<std::size_t>(local) * B + 1, -3.0);
      EXPECT_EQ(p->distribue(source.data(), propres.data(), f, total, B, type), 0);
      const Paire* origines = m.donneOrigine(type);
      for (int j = 0; j < local; ++j)
        for (int b = 0; b < B; ++b)
          ASSERT_EQ(propres[j * B + b], valeur(origines[f + j].numero - f, b)) << "entite locale " << f + j;

      const int attendu = estMaitre() ? total : 0;
      EXPECT_EQ(p->rassembleValeurs(propres.data(), destination.data(), f, B, type), attendu);
      EXPECT_EQ(p->rassembleTableau(propres.data(), tableau.data(), B, total, type), attendu);
      double* alloue = nullptr;
      EXPECT_EQ(p->rassembleValeursAlloue(propres.data(), &alloue, f, B, type), attendu);
      if (estMaitre()) {
        ASSERT_NE(alloue, nullptr);
        for (int i = 0; i < total * B; ++i) {
          ASSERT_EQ(destination[f * B + i], source[f * B + i]) << "valeur " << i;
          ASSERT_EQ(tableau[i], source[f * B + i]) << "valeur " << i;
          ASSERT_EQ(alloue[f * B + i], source[f * B + i]) << "valeur " << i;
        }
        for (int i = 0; i < f * B; ++i) EXPECT_EQ(destination[i], -1.0) << "rangee avant le premier indice";
      } else {
        EXPECT_EQ(alloue, nullptr);
      }
      delete[] alloue;
    }
  }
}

// Fewer values than global entities: the others reach their owners as 0, and
// a partial gather leaves the rest of the destination as it was.
TEST(Partitionnement, MoinsDeValeursQueDEntites)
{
  const CasMaillage c = casMaillages()[1];
  std::unique_ptr<Partitionnement> p = partitionnementConcatene(c, true);
  const MaillageT& m = *p->donneMaillage();
  for (const Genre& genre : genres) {
    SCOPED_TRACE(genre.nom);
    const int f = genre.f, B = genre.B, type = genre.type;
    const int local = m.donneNbEntites(type);
    const int total = somme(local), n = total / 2;
    std::vector<double> source;
    if (estMaitre()) {
      source.assign(static_cast<std::size_t>(f + n) * B, 0.0);
      for (int i = 0; i < n; ++i)
        for (int b = 0; b < B; ++b) source[(f + i) * B + b] = valeur(i, b);
    }
    std::vector<double> propres(static_cast<std::size_t>(local) * B + 1, -3.0);
    p->distribue(source.data(), propres.data(), f, n, B, type);
    for (int j = 0; j < local; ++j) {
      const int i = m.donneOrigine(type)[f + j].numero - f;
      for (int b = 0; b < B; ++b) ASSERT_EQ(propres[j * B + b], i < n ? valeur(i, b) : 0.0) << "entite " << f + j;
    }

    std::vector<double> destination(estMaitre() ? static_cast<std::size_t>(f + total) * B : 0, -1.0);
    p->rassembleValeursN(propres.data(), destination.data(), f, n, B, type);
    if (estMaitre()) {
      for (int i = 0; i < total; ++i)
        for (int b = 0; b < B; ++b)
          ASSERT_EQ(destination[(f + i) * B + b], i < n ? valeur(i, b) : -1.0) << "entite globale " << f + i;
    }
  }
}

// The gathered mesh is the sequential mesh: with the concatenated numbering
// the same rows (boundary faces last, closed by 0) up to the node numbers;
// with the master's tables of the mesh as it was read, the very same arrays.
TEST(Partitionnement, MaillageRassemble)
{
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    const MaillageGenere& g = c.global;
    {
      std::unique_ptr<Partitionnement> p = partitionnementConcatene(c, true);
      std::unique_ptr<Maillage> global(p->rassembleMaillage());
      ASSERT_EQ(global != nullptr, estMaitre());
      if (global) {
        MaillageGenere avecFaces = g;
        generateur::ajouteFacesFrontiere(avecFaces);
        EXPECT_EQ(global->donneNbNoeuds(), g.nbNoeuds);
        EXPECT_EQ(global->donneNbElements(), avecFaces.nbLignes());
        EXPECT_EQ(global->donneNbFacesFrontiere(), avecFaces.nbFaces);
        const int v = g.nbSommets, volumes = g.nbLignes();
        for (int e = 0; e < global->donneNbElements(); ++e)
          EXPECT_EQ(global->donneT(e)[v - 1] == 0, e >= volumes) << "ligne " << e;
        EXPECT_EQ(lignesRassemblees(*global), lignesGenerees(avecFaces));
      }
    }
    {
      // The tables a migration leaves: the master's initial mesh maps the
      // read numbering to (local number, owner).
      PartieEssai partie = partieDe(g, c.procs, rangEssai());
      MaillageT* m = partie.maillage.release();
      construitTopologieNoeuds(*m);
      for (int k = 1; k <= m->donneNbNoeuds(); ++k) m->donneOrigineNoeuds()[k].fixe(partie.noeudsGlobaux[k], 0);
      for (int e = 0; e < m->donneNbEntites(ELEMENTS); ++e)
        m->donneOrigineElements()[e].fixe(partie.elementsGlobaux[e], 0);
      MaillageT* initial = new MaillageT(rangEssai(), g.dimension, g.nbSommets);
      if (estMaitre()) {
        delete initial;
        std::vector<double> x(static_cast<std::size_t>(g.nbNoeuds + 1) * g.dimension, 0.0);
        initial = new MaillageT(1, 0, g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, 0, x.data(), nullptr,
                                nullptr, nullptr);
        std::vector<int> compteurs(nbProcsEssai(), 0);
        for (int e = 0; e < g.nbLignes(); ++e) initial->donneOrigineElements()[e].fixe(compteurs[c.procs[e]]++, c.procs[e]);
        for (int n = 1; n <= g.nbNoeuds; ++n) initial->donneOrigineNoeuds()[n] = partie.numerotation[n];
      }
      Partitionnement p(initial, m, 0);
      ASSERT_EQ(p.metAJourTables(), 0);
      std::unique_ptr<Maillage> global(p.rassembleMaillage());
      if (global) {
        ASSERT_EQ(global->donneNbNoeuds(), g.nbNoeuds);
        ASSERT_EQ(global->donneNbElements(), g.nbLignes());
        for (int n = 1; n <= g.nbNoeuds; ++n)
          for (int k = 0; k < g.dimension; ++k)
            ASSERT_EQ(global->donneX(n)[k], g.coordonnees[(n - 1) * g.dimension + k]) << "noeud " << n;
        for (int e = 0; e < g.nbLignes(); ++e)
          for (int j = 0; j < g.nbSommets; ++j)
            ASSERT_EQ(global->donneT(e)[j], g.lignes[e * g.nbSommets + j]) << "element " << e;
      }
    }
  }
}

TEST(Partitionnement, BoiteEnglobanteGlobale)
{
  for (const CasMaillage& c : casMaillages()) {
    SCOPED_TRACE(c.nom);
    std::unique_ptr<Partitionnement> p = partitionnementConcatene(c, true);
    const int d = c.global.dimension;
    std::vector<double> min(d, -99.0), max(d, 99.0);
    p->boiteEnglobanteGlobale(min.data(), max.data());
    for (int k = 0; k < d; ++k) {
      double attenduMin = c.global.coordonnees[k], attenduMax = attenduMin;
      for (int n = 0; n < c.global.nbNoeuds; ++n) {
        attenduMin = std::min(attenduMin, c.global.coordonnees[n * d + k]);
        attenduMax = std::max(attenduMax, c.global.coordonnees[n * d + k]);
      }
      EXPECT_EQ(min[k], attenduMin) << "axe " << k;
      EXPECT_EQ(max[k], attenduMax) << "axe " << k;
    }
  }
}
