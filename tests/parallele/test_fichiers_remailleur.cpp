// At every process count: the mesher file pair of each part, and the global
// mesh and interface dumps.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

std::string contenu(const std::string& chemin)
{
  std::ifstream f(chemin);
  std::stringstream texte;
  texte << f.rdbuf();
  return texte.str();
}

std::vector<std::string> lignes(const std::string& texte)
{
  std::vector<std::string> l;
  std::istringstream flux(texte);
  for (std::string ligne; std::getline(flux, ligne);) l.push_back(ligne);
  return l;
}

// Coordinates as the files write them: default formatting, one blank apart.
std::string point(const MaillageGenere& global, int g)
{
  std::ostringstream s;
  for (int j = 0; j < global.dimension; ++j) s << (j ? " " : "") << global.coordonnees[(g - 1) * global.dimension + j];
  return s.str();
}

std::vector<CasMaillage> cas()
{
  MaillageGenere carre = generateur::rectangleTriangles(5, 3, false);
  MaillageGenere boite = generateur::boiteTetraedres(2, 2, 3, false);
  // Coordinates that six digits round.
  for (MaillageGenere* m : {&carre, &boite})
    for (double& x : m->coordonnees) x = x / 3.0 + 0.1234567;
  const int P = nbProcsEssai();
  return {{"triangles", carre, tranches(carre.nbLignes(), P)}, {"tetraedres", boite, tranches(boite.nbLignes(), P)}};
}

// Own nodes of rang that an element of another process uses.
std::set<int> partagesAilleurs(const CasMaillage& c, int rang)
{
  std::set<int> s;
  const int v = c.global.nbSommets;
  for (int e = 0; e < c.global.nbLignes(); ++e)
    if (c.procs[e] != rang)
      for (int i = 0; i < v; ++i) s.insert(c.global.lignes[e * v + i]);
  return s;
}

} // namespace

TEST(FichiersRemailleur, PaireDeFichiers)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasMaillage& c : cas()) {
    SCOPED_TRACE(c.nom);
    PartieEssai p = partieDe(c.global, c.procs, r);
    MaillageTEssai& m = *p.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement(), v = c.global.nbSommets;
    DossierTemporaire dossier;
    const std::string nom = dossier / ("MFictif_" + std::to_string(r) + ".t.r");
    m.ecrireFichiersRemailleur(nom);

    // The mesh file: own nodes, ghosts, rows in local numbers.
    const std::vector<std::string> lm = lignes(contenu(dossier / ("MFictif_" + std::to_string(r) + ".t")));
    const int L = m.donneNbEntites(ELEMENTS);
    ASSERT_EQ(static_cast<int>(lm.size()), 1 + n + G + L);
    std::ostringstream entete;
    entete << n + G << ' ' << c.global.dimension << ' ' << L << ' ' << v;
    EXPECT_EQ(lm[0], entete.str());
    for (int k = 1; k <= n; ++k) EXPECT_EQ(lm[k], point(c.global, p.noeudsGlobaux[k])) << "noeud " << k;
    for (int g = 0; g < G; ++g) EXPECT_EQ(lm[n + 1 + g], point(c.global, p.recouvrementGlobaux[g])) << "fantome " << g;
    for (int e = 0; e < L; ++e) {
      std::ostringstream attendu;
      for (int i = 0; i < v; ++i) {
        const Paire q = m.connectivite()[e * v + i];
        attendu << (i ? " " : "") << m.numeroLocalNoeud(q.numero, q.proc);
      }
      EXPECT_EQ(lm[1 + n + G + e], attendu.str()) << "element " << e;
    }

    // The container: codes, then the locked nodes in code order.
    const std::set<int> ailleurs = partagesAilleurs(c, r);
    std::ostringstream attendu;
    attendu << "s={ }\n{ M: " << dossier / ("MFictif_" + std::to_string(r) + ".t") << " }\n{ S= " << n + G << "\n";
    std::ostringstream bloc;
    int S = 0;
    for (int k = 1; k <= n; ++k) {
      const bool partage = ailleurs.count(p.noeudsGlobaux[k]) > 0;
      attendu << (partage ? -(++S) : 0) << "\n";
      if (partage) bloc << k << ' ' << r << "\n";
    }
    for (int g = 0; g < G; ++g) {
      attendu << -(S + 1 + g) << "\n";
      bloc << p.recouvrement[g].numero << ' ' << p.recouvrement[g].proc << "\n";
    }
    attendu << "}\n{ B= " << S + G << "\n" << bloc.str() << "}\n{ Qualite= }\n";
    EXPECT_EQ(contenu(nom), attendu.str());
    if (P == 1) {
      EXPECT_EQ(S + G, 0);
      EXPECT_EQ(static_cast<int>(lignes(contenu(nom)).size()), 7 + n);
      EXPECT_EQ(lm[1].substr(0, 8), "0.123457");
    } else {
      EXPECT_GT(essai::somme(S + G), 0);
    }
  }
}

TEST(FichiersRemailleur, DomainesGlobaux)
{
  const int r = rangEssai(), P = nbProcsEssai();
  for (const CasMaillage& c : cas()) {
    SCOPED_TRACE(c.nom);
    PartieEssai p = partieDe(c.global, c.procs, r);
    MaillageTEssai& m = *p.maillage;
    essai::construitTopologieNoeuds(m);
    const int v = c.global.nbSommets;

    // The dump's numbering: process 0's own nodes first, each in its order.
    std::vector<int> nbPropres(P, 0);
    for (int g = 1; g <= c.global.nbNoeuds; ++g)
      if (p.numerotation[g].proc >= 0) ++nbPropres[p.numerotation[g].proc];
    std::vector<int> decalage(P + 1, 0);
    for (int q = 0; q < P; ++q) decalage[q + 1] = decalage[q] + nbPropres[q];
    auto numeroDump = [&](int g) { return decalage[p.numerotation[g].proc] + p.numerotation[g].numero; };

    DossierTemporaire dossier;
    const std::string base = dossier / "dump";
    testing::internal::CaptureStdout();
    EXPECT_EQ(m.ecrireDomainesGlobaux(base), 0);
    const std::string sortie = testing::internal::GetCapturedStdout();
    const std::string un = base + ".s" + std::to_string(r + 1), deux = base + ".i" + std::to_string(r + 1);
    EXPECT_EQ(sortie, un + "\n" + deux + "\n");

    // File one: every node in the dump's order, this process's rows, no face.
    const std::vector<std::string> l1 = lignes(contenu(un));
    const int total = decalage[P];
    const int L = m.donneNbEntites(ELEMENTS);
    ASSERT_EQ(static_cast<int>(l1.size()), 1 + total + L + 1);
    EXPECT_EQ(l1[0], std::to_string(total) + " " + std::to_string(L));
    for (int g = 1; g <= c.global.nbNoeuds; ++g)
      EXPECT_EQ(l1[numeroDump(g)], point(c.global, g)) << "noeud " << g;
    for (int e = 0; e < L; ++e) {
      std::ostringstream attendu;
      for (int i = 0; i < v; ++i)
        attendu << (i ? " " : "") << numeroDump(c.global.lignes[p.elementsGlobaux[e] * v + i]);
      EXPECT_EQ(l1[1 + total + e], attendu.str()) << "element " << e;
    }
    EXPECT_EQ(l1.back(), "0");

    // File two: per other process, the nodes both use, ascending.
    std::vector<std::set<int>> utilises(P);
    for (int e = 0; e < c.global.nbLignes(); ++e)
      for (int i = 0; i < v; ++i) utilises[c.procs[e]].insert(c.global.lignes[e * v + i]);
    std::ostringstream attendu, voisins, comptes, noeuds;
    int nbVoisins = 0;
    for (int q = 0; q < P; ++q) {
      if (q == r) continue;
      std::set<int> communs;
      for (int g : utilises[r])
        if (utilises[q].count(g)) communs.insert(numeroDump(g));
      if (communs.empty()) continue;
      ++nbVoisins;
      voisins << q + 1 << ' ';
      comptes << communs.size() << ' ';
      for (int x : communs) noeuds << x << "\n";
    }
    attendu << r + 1 << " numero du domaine relatif a ce fichier\n"
            << nbVoisins << " nombre de domaines voisins\n"
            << voisins.str() << " liste des domaines voisins\n"
            << comptes.str() << " nombre de noeuds communs\n"
            << noeuds.str();
    EXPECT_EQ(contenu(deux), attendu.str());
    if (P > 1) {
      EXPECT_GT(nbVoisins, 0);
    }
  }
}
