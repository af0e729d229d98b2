// The layered re-split of code 12 against the rule as it reads, on a
// distributed rectangle with ghosts and uneven weights: every marked node of
// a layer walked, in increasing order, each element still on this side given
// at once. The implementation skips the nodes a layer marks again after
// handing them over; owners, count and the layer where the loop stops must
// stay the same.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "parallele/ListeChainee.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;
using V = std::vector<int>;

namespace {

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

struct Cas
{
  const char* nom;
  double moyennePoidE, moyennePoidN, moyenneCapacite;
  int poidEPartenaire, poidNPartenaire;
  double capacitePropre, capacitePartenaire;
};

struct Resultat
{
  V E, N;
  int compteur = 0;
  int revus = 0; // nodes a layer walked again after an earlier one handed them over
};

Resultat redecoupeLue(const MaillageT& m, int p, const Cas& c, V E, V N)
{
  const int r = m.donneRang(), nV = m.donneNbSommets(), nE = m.nbElementsLocaux(), nN = m.donneNbNoeuds(),
            nG = m.nbNoeudsRecouvrement();
  const int* tete = m.donneTeteInverse();
  const int* teteExterne = m.donneTeteInverseExterne();
  const int* suivant = m.donneSuivantInverse();
  KvPartitionnement::NoeudListe* const* procs = m.donneProcsNoeuds();
  const Paire* t = m.connectivite();
  const Paire* equi = m.noeudsRecouvrement();
  const int* pE = m.donnePoidE();
  const int* pN = m.donnePoidN() + (m.donnePremierIndice() - 1);
  auto autour = [&](int debut) {
    V v;
    for (int x = debut; x >= 0; x = suivant[x])
      if (x / nV < nE) v.push_back(x / nV);
    return v;
  };
  auto chezMoi = [&](int debut) {
    for (int e : autour(debut))
      if (E[e] == r) return true;
    return false;
  };

  Resultat res;
  long long propreN = 0, propreE = 0, partenaireN = c.poidNPartenaire, partenaireE = c.poidEPartenaire;
  for (int k = 1; k <= nN; ++k) {
    N[k] = r;
    propreN += pN[k];
  }
  for (int e = 0; e < nE; ++e) {
    E[e] = r;
    propreE += pE[e];
  }
  int graine = -1;
  if ((propreN != 0 || propreE != 0) && c.poidEPartenaire == 0 && c.poidNPartenaire == 0) {
    graine = m.elementEloigne();
    if (graine != -1) {
      E[graine] = p;
      propreE -= pE[graine];
      partenaireE += pE[graine];
    }
  }

  std::set<int> noeuds, fantomes;
  for (int k = 1; k <= nN; ++k) {
    bool candidat = KvPartitionnement::positionDansListe(procs[k], p) > 0;
    for (int j = 0; graine >= 0 && j < nV; ++j) candidat = candidat || t[graine * nV + j] == Paire(k, r);
    if (candidat && chezMoi(tete[k])) noeuds.insert(k);
  }
  V cote(nG, r);
  for (int g = 0; g < nG; ++g) {
    const V elements = autour(teteExterne[g]);
    if (equi[g].proc == p) {
      if (chezMoi(teteExterne[g]))
        fantomes.insert(g);
      else
        cote[g] = p;
      continue;
    }
    if (!elements.empty()) cote[g] = E[elements[0]];
    for (int e : elements)
      if (E[e] != E[elements[0]]) {
        fantomes.insert(g);
        break;
      }
  }

  const double D = (c.moyennePoidN + c.moyennePoidE) / c.moyenneCapacite;
  auto mesure = [&]() {
    const double a = static_cast<double>(propreN + propreE) / c.capacitePropre - D;
    const double b = static_cast<double>(partenaireN + partenaireE) / c.capacitePartenaire - D;
    return a * a + b * b;
  };
  auto donne = [&](int e) {
    for (int j = 0; j < nV; ++j) {
      const Paire s = t[e * nV + j];
      if (s.proc == r) {
        if (s.numero >= 1 && s.numero <= nN && N[s.numero] == r) noeuds.insert(s.numero);
      } else {
        const int g = KvPartitionnement::rechercheDichotomiquePaire(s, nG, equi);
        if (g >= 0 && cote[g] == r) fantomes.insert(g);
      }
    }
    E[e] = p;
    ++res.compteur;
    propreE -= pE[e];
    partenaireE += pE[e];
  };
  double phi = mesure();
  double precedent = phi;
  for (bool premiere = true; premiere || phi < precedent - 1e-4; premiere = false) {
    precedent = phi;
    std::set<int> couche, coucheFantomes;
    couche.swap(noeuds);
    coucheFantomes.swap(fantomes);
    for (int k : couche) {
      if (N[k] == p) {
        ++res.revus;
      } else {
        N[k] = p;
        ++res.compteur;
        propreN -= pN[k];
        partenaireN += pN[k];
      }
      for (int e : autour(tete[k]))
        if (E[e] == r) donne(e);
    }
    for (int g : coucheFantomes)
      for (int e : autour(teteExterne[g]))
        if (E[e] == r) donne(e);
    phi = mesure();
  }
  res.E = std::move(E);
  res.N = std::move(N);
  return res;
}

TEST(RedecoupeParCouches, commeLaRegleLue)
{
  // 8 x 5 squares of triangles in slices, odd nodes to the highest rank
  // holding them, so that each part has ghosts on both sides.
  const MaillageGenere global = generateur::rectangleTriangles(8, 5, false);
  PartieEssai partie = partieDe(global, tranches(global.nbLignes(), nbProcessus()), rangLocal(), 1, false,
                                Proprietaires::mixtes);
  MaillageT& m = *partie.maillage;
  for (int k = 1; k <= m.donneNbNoeuds(); ++k) m.donnePoidN()[k] = 1 + partie.noeudsGlobaux[k] % 5;
  for (int e = 0; e < m.nbElementsLocaux(); ++e) m.donnePoidE()[e] = 2 + partie.elementsGlobaux[e] % 4;
  construitTopologieNoeuds(m);

  const Cas cas[] = {
      {"graine", 30.0, 30.0, 1.0, 0, 0, 1.0, 1.0},
      {"egales", 30.0, 30.0, 1.0, 10, 10, 1.0, 1.0},
      {"capacites", 30.0, 30.0, 1.5, 10, 10, 1.0, 2.0},
      {"jusqu'au bout", 1e9, 1e9, 1.0, 5, 5, 1.0, 1.0},
  };
  const int moi = rangLocal();
  // One process alone hands over to an absent partner, from the seed only.
  V partenaires;
  for (int q = 0; q < std::max(nbProcessus(), 2); ++q)
    if (q != moi) partenaires.push_back(q);
  int revus = 0;
  for (const Cas& c : cas)
    for (int p : partenaires) {
      // Owners as the step passes them, here anything: all are reset.
      V E(m.nbElementsLocaux(), p), N(m.donneNbNoeuds() + 1, p);
      const Resultat attendu = redecoupeLue(m, p, c, E, N);
      revus += attendu.revus;
      const int compteur = m.redecoupeParCouches(p, E.data(), N.data(), c.moyennePoidE, c.moyennePoidN,
                                                 c.moyenneCapacite, c.poidEPartenaire, c.poidNPartenaire,
                                                 c.capacitePropre, c.capacitePartenaire);
      EXPECT_EQ(compteur, attendu.compteur) << c.nom << ", rang " << moi << " vers " << p;
      EXPECT_EQ(E, attendu.E) << c.nom << ", rang " << moi << " vers " << p;
      EXPECT_EQ(N, attendu.N) << c.nom << ", rang " << moi << " vers " << p;
    }
  EXPECT_GT(somme(revus), 0) << "no layer walked a handed-over node again: the fixture misses the skipped case";
}

} // namespace
