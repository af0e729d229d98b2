// Node quality classes from element qualities, on a 4 x 3 rectangle of
// triangles cut into contiguous slices. Every rule and source is checked node
// by node, by global number, against the classes computed on the whole mesh
// at once: the same answer at any process count means that the weights of a
// shared node's elements on the other processes were taken into account.

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "parallele/KwdObj.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::KwdObj;
using KvPartitionnement::MaillageT;

namespace {

int rangLocal() { return contexteParallele->donneRang(); }
int nbProcessus() { return contexteParallele->donneNbProcesseurs(); }

// Element qualities by global element: varied, a few below 0.3.
double qualite(int e) { return 0.05 + ((e * 7) % 11) / 10.0; }
int qualiteEntiere(int e) { return (e * 5) % 4; }

struct Decoupe
{
  MaillageGenere global = generateur::rectangleTriangles(4, 3, false);
  std::vector<int> procs;
  PartieEssai partie;
  // Per global node: its elements and the processes that hold it.
  std::vector<std::vector<int>> elements;
  std::vector<std::set<int>> processus;

  Decoupe()
  {
    procs = tranches(global.nbLignes(), nbProcessus());
    partie = partieDe(global, procs, rangLocal());
    MaillageT& m = *partie.maillage;
    construitTopologieNoeuds(m, true);
    m.construitListesNoeudsExternes();
    elements.resize(global.nbNoeuds + 1);
    processus.resize(global.nbNoeuds + 1);
    for (int e = 0; e < global.nbLignes(); ++e)
      for (int j = 0; j < 3; ++j) {
        elements[global.lignes[3 * e + j]].push_back(e);
        processus[global.lignes[3 * e + j]].insert(procs[e]);
      }
  }
  MaillageT& m() { return *partie.maillage; }
  int nbElements() { return m().nbElementsLocaux(); }
  // A per-element array of this process, from a global rule.
  template <class T>
  std::vector<T> local(const std::function<T(int)>& parGlobal)
  {
    std::vector<T> v;
    for (int e : partie.elementsGlobaux) v.push_back(parGlobal(e));
    return v;
  }
  // Process owning global node g.
  int proprietaire(int g) const { return partie.numerotation[g].proc; }
};

int classe(double a, double b, double valeur) { return static_cast<int>(1 + a * static_cast<int>(b * (valeur - 1))); }

// Classes on the whole mesh. limite < 0: plain rules; else the limited rule
// of elements, run process by process in element order.
enum class Regle { moyenne, maximum, seuil, noeudsLimites, elementsLimites };

std::vector<int> oracle(Decoupe& d, Regle regle, const std::function<double(int)>& w, double a, double b, int c)
{
  const int nN = d.global.nbNoeuds;
  std::vector<int> Q(nN + 1, 0);
  if (regle == Regle::elementsLimites) {
    std::vector<double> M(nN + 1, 0.0);
    for (int p = 0; p < nbProcessus(); ++p) {
      std::vector<double> valeurs(nN + 1, 0.0);
      for (int e = 0; e < d.global.nbLignes(); ++e) {
        if (d.procs[e] != p) continue;
        bool limite = false;
        for (int j = 0; j < 3; ++j) {
          const int g = d.global.lignes[3 * e + j];
          valeurs[g] = std::max(valeurs[g], w(e));
          if (static_cast<int>(d.processus[g].size()) - 1 > c) limite = true;
        }
        if (limite)
          for (int j = 0; j < 3; ++j) valeurs[d.global.lignes[3 * e + j]] = 1.0;
      }
      for (int g = 1; g <= nN; ++g) M[g] = std::max(M[g], valeurs[g]);
    }
    for (int g = 1; g <= nN; ++g) Q[g] = classe(a, b, M[g]);
    return Q;
  }
  for (int g = 1; g <= nN; ++g) {
    double somme = 0, maximum = 0;
    for (int e : d.elements[g]) {
      somme += w(e);
      maximum = std::max(maximum, w(e));
    }
    switch (regle) {
    case Regle::moyenne: Q[g] = classe(a, b, somme / d.elements[g].size()); break;
    case Regle::maximum: Q[g] = classe(a, b, maximum); break;
    case Regle::seuil: Q[g] = static_cast<int>(maximum); break;
    case Regle::noeudsLimites:
      Q[g] = static_cast<int>(d.processus[g].size()) - 1 > c ? 1 : classe(a, b, maximum);
      break;
    default: break;
    }
  }
  return Q;
}

enum class Source { reels, aucune, entiers, qualiteE, qualite };

const char* nomSource(Source s)
{
  switch (s) {
  case Source::reels: return "reels";
  case Source::aucune: return "aucune";
  case Source::entiers: return "entiers";
  case Source::qualiteE: return "QualiteE";
  default: return "Qualite";
  }
}

// The weight each source gives global element e.
double poids(Source s, int e)
{
  switch (s) {
  case Source::reels: return 1.0 / (qualite(e) + 0.0005);
  case Source::aucune: return 1.0;
  case Source::entiers: return 1.0 / (qualiteEntiere(e) + 0.001);
  default: return 1.0 / (qualite(e) + 0.001);
  }
}

// The process's qualities as a keyed container with both entries ("Qualite"
// first: a key finds the first entry whose name it begins).
std::string ecritQualites(Decoupe& d, const DossierTemporaire& dossier)
{
  const std::string nom = dossier / "qualites.kwd";
  std::ofstream f(nom);
  f.precision(17);
  f << "s={ }\n{ Qualite= ( " << d.nbElements() << " )";
  for (int e : d.partie.elementsGlobaux) f << "\n" << qualite(e);
  f << "\n}\n{ QualiteE= " << d.nbElements();
  for (int e : d.partie.elementsGlobaux) f << " " << qualite(e);
  f << " }\n";
  return nom;
}

// Runs the operation of the rule on the source; returns the fraction (-1 for
// the operations without one).
double lance(Decoupe& d, Regle regle, Source s, const std::string& fichier, double a, double b, int c, double x)
{
  MaillageT& m = d.m();
  const std::vector<double> reels = d.local<double>(qualite);
  const std::vector<int> entiers = d.local<int>(qualiteEntiere);
  const double* q = s == Source::reels ? reels.data() : nullptr;
  KwdObj objet("KWD:", fichier);
  switch (regle) {
  case Regle::moyenne:
    if (s == Source::entiers) m.equilibreParQualite(entiers.data(), a, b);
    else if (s == Source::qualiteE) m.equilibreParQualite(objet, a, b);
    else if (s == Source::qualite) m.equilibreParQualite(fichier, a, b);
    else m.equilibreParQualite(q, a, b);
    return -1;
  case Regle::maximum:
    if (s == Source::entiers) return m.mesureParQualite(entiers.data(), a, b);
    if (s == Source::qualiteE) return m.mesureParQualite(objet, a, b);
    if (s == Source::qualite) return m.mesureParQualite(fichier, a, b);
    return m.mesureParQualite(q, a, b);
  case Regle::seuil: return m.contraintParQualite(q, x);
  case Regle::noeudsLimites: m.equilibreParQualiteNoeudsLimites(objet, a, b, c); return -1;
  default: m.equilibreParQualiteElementsLimites(objet, a, b, c); return -1;
  }
}

TEST(QualiteNoeuds, reglesEtSourcesCommeSurLeMaillageEntier)
{
  struct Cas
  {
    const char* nom;
    Regle regle;
    Source source;
    double a, b;
    int c;
  };
  const double x = 0.3;
  const Cas cas[] = {
      {"moyenne", Regle::moyenne, Source::reels, 1.0, 0.5, 0},
      {"moyenne", Regle::moyenne, Source::aucune, 3.0, 2.0, 0},
      {"moyenne", Regle::moyenne, Source::entiers, 1.0, 0.01, 0},
      {"moyenne", Regle::moyenne, Source::qualiteE, 2.0, 0.25, 0},
      {"moyenne", Regle::moyenne, Source::qualite, 1.0, 0.5, 0},
      {"maximum", Regle::maximum, Source::reels, 1.0, 0.5, 0},
      {"maximum", Regle::maximum, Source::aucune, 3.0, 2.0, 0},
      {"maximum", Regle::maximum, Source::entiers, 1.0, 0.01, 0},
      {"maximum", Regle::maximum, Source::qualiteE, 2.0, 0.25, 0},
      {"maximum", Regle::maximum, Source::qualite, 1.0, 0.5, 0},
      {"seuil", Regle::seuil, Source::reels, 0, 0, 0},
      {"seuil", Regle::seuil, Source::aucune, 0, 0, 0},
      {"noeuds limites c=0", Regle::noeudsLimites, Source::qualiteE, 1.0, 0.5, 0},
      {"noeuds limites c=1", Regle::noeudsLimites, Source::qualiteE, 1.0, 0.5, 1},
      {"noeuds limites c=-1", Regle::noeudsLimites, Source::qualiteE, 1.0, 0.5, -1},
      {"elements limites c=0", Regle::elementsLimites, Source::qualiteE, 1.0, 0.5, 0},
      {"elements limites c=1", Regle::elementsLimites, Source::qualiteE, 1.0, 0.5, 1},
      {"elements limites c=9", Regle::elementsLimites, Source::qualiteE, 1.0, 0.5, 9},
  };
  for (const Cas& c : cas) {
    Decoupe d;
    DossierTemporaire dossier;
    const std::string fichier = ecritQualites(d, dossier);
    const auto w = [&](int e) {
      if (c.regle == Regle::seuil) return c.source == Source::aucune || qualite(e) >= x ? 1.0 : 10.0;
      return poids(c.source, e);
    };
    const double fraction = lance(d, c.regle, c.source, fichier, c.a, c.b, c.c, x);
    const std::vector<int> attendu = oracle(d, c.regle, w, c.a, c.b, c.c);
    MaillageT& m = d.m();
    int plus = 0;
    for (int k = 1; k <= m.donneNbNoeuds(); ++k) {
      const int g = d.partie.noeudsGlobaux[k];
      EXPECT_EQ(m.donneQualiteN()[k], attendu[g]) << c.nom << " " << nomSource(c.source) << " noeud global " << g;
      plus += m.donneQualiteN()[k] != 1;
    }
    if (fraction >= 0) {
      EXPECT_DOUBLE_EQ(fraction, static_cast<double>(plus) / m.donneNbNoeuds()) << c.nom;
    }
  }
}

// The fixture shows what the table relies on: at two processes or more some
// node's largest weight and some node's only low-quality element lie on a
// process that does not own the node, and the limits cut.
TEST(QualiteNoeuds, leDecoupageMontreLesCasVoulus)
{
  if (nbProcessus() < 2) GTEST_SKIP() << "needs 2 processes";
  Decoupe d;
  int maximumAilleurs = 0, seuilAilleurs = 0, partages = 0;
  for (int g = 1; g <= d.global.nbNoeuds; ++g) {
    const int o = d.proprietaire(g);
    double maxProprietaire = 0, maxAilleurs = 0;
    bool basProprietaire = false, basAilleurs = false;
    for (int e : d.elements[g]) {
      const double w = poids(Source::reels, e);
      const bool bas = qualite(e) < 0.3;
      if (d.procs[e] == o) {
        maxProprietaire = std::max(maxProprietaire, w);
        basProprietaire = basProprietaire || bas;
      } else {
        maxAilleurs = std::max(maxAilleurs, w);
        basAilleurs = basAilleurs || bas;
      }
    }
    maximumAilleurs += maxAilleurs > maxProprietaire;
    seuilAilleurs += basAilleurs && !basProprietaire;
    partages += d.processus[g].size() > 1;
  }
  EXPECT_GT(maximumAilleurs, 0);
  EXPECT_GT(seuilAilleurs, 0);
  EXPECT_GT(partages, 0);
}

TEST(QualiteNoeuds, ligneDesNombresParProcessus)
{
  Decoupe d;
  const std::vector<double> q = d.local<double>(qualite);
  const bool avant = modeVerbeux;
  modeVerbeux = true;
  ::testing::internal::CaptureStdout();
  const double fraction = d.m().contraintParQualite(q.data(), 0.3);
  const std::string ligne = ::testing::internal::GetCapturedStdout();
  modeVerbeux = false;
  ::testing::internal::CaptureStdout();
  d.m().contraintParQualite(q.data(), 0.3);
  const std::string silence = ::testing::internal::GetCapturedStdout();
  modeVerbeux = avant;
  const int n = d.m().donneNbNoeuds();
  const int plus = static_cast<int>(std::lround(fraction * n));
  char attendu[128];
  std::snprintf(attendu, sizeof attendu, "%d  inf %d  plus %d sur %d fin\n", rangLocal(), n - plus, plus, n);
  EXPECT_EQ(ligne, attendu);
  EXPECT_EQ(silence, "");
}

// Nodes of no element: the mean rule gives 1, the largest rule its formula
// on 0, the threshold rule 0 (counted as not 1). No process shares a node.
TEST(QualiteNoeuds, noeudSansElement)
{
  const int r = rangLocal();
  // Nodes 1 and 2 carry a segment, node 3 none.
  const double x[] = {0, 0, 0, 0, 1, 0, 2, 0}; // row 0, then nodes 1 to 3
  const Paire t[] = {Paire(1, r), Paire(2, r)};
  MaillageT m(1, r, 3, 2, 1, 2, 0, x, t, nullptr, nullptr);
  construitTopologieNoeuds(m);
  const double q[] = {0.5};
  m.equilibreParQualite(q, 1.0, 1.0);
  EXPECT_EQ(std::vector<int>(m.donneQualiteN(), m.donneQualiteN() + 4), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_DOUBLE_EQ(m.mesureParQualite(q, 1.0, 1.0), 1.0 / 3);
  // Weight 1 / 0.5005 < 2: class 1 + trunc(0.998) = 1 on the segment, 1 + trunc(-1) = 0 on node 3.
  EXPECT_EQ(std::vector<int>(m.donneQualiteN() + 1, m.donneQualiteN() + 4), (std::vector<int>{1, 1, 0}));
  EXPECT_DOUBLE_EQ(m.contraintParQualite(q, 0.6), 1.0);
  EXPECT_EQ(std::vector<int>(m.donneQualiteN() + 1, m.donneQualiteN() + 4), (std::vector<int>{10, 10, 0}));
}

TEST(QualiteNoeuds, contraintParChampMarqueLesNonNuls)
{
  Decoupe d;
  MaillageT& m = d.m();
  const int n = m.donneNbNoeuds();
  ASSERT_GE(n, 1);
  // Node k takes value (k - 1) % 4 of the table; slot 0 holds no node.
  const double valeurs4[] = {std::numeric_limits<double>::quiet_NaN(), -0.0, 2.5, -1e-300};
  const int classes4[] = {10, 1, 10, 10};
  std::vector<double> valeurs(n + 1, 5.0);
  std::vector<int> attendu(n + 1, 1);
  for (int k = 1; k <= n; ++k) {
    valeurs[k] = valeurs4[(k - 1) % 4];
    attendu[k] = classes4[(k - 1) % 4];
  }
  const double fraction = m.contraintParChamp(valeurs.data());
  EXPECT_EQ(std::vector<int>(m.donneQualiteN(), m.donneQualiteN() + n + 1), attendu);
  EXPECT_DOUBLE_EQ(fraction, static_cast<double>(std::count(attendu.begin() + 1, attendu.end(), 10)) / n);
}

} // namespace
