// At every process count: the mesher file pair of each part, and the global
// mesh and interface dumps.
#include <petscsys.h>

#include "MaillageDistribueTest.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "parallele/KwdObj.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace KvPartitionnement;

namespace {

// Reads the file in one go through its stream buffer. A file that cannot be opened gives an empty
// string rather than an exception, so a missing output shows up as a text mismatch in the caller.
std::string contenu(const std::string& chemin)
{
  std::ifstream f(chemin);
  std::stringstream texte;
  texte << f.rdbuf();
  return texte.str();
}

// Splits on newlines and drops them. A final newline adds no empty entry ("a\nb\n" gives two
// lines), so the size can be compared with the exact number of lines written. Blanks at the end of
// a line are kept.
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
  // Node numbers start at 1 and coordinates are packed by node: in 2D, node 3 begins at index (3 -
  // 1) * 2 = 4. A stream in its default state prints six significant digits, which is the
  // precision expected from the files.
  std::ostringstream s;
  for (int j = 0; j < global.dimension; ++j) s << (j ? " " : "") << global.coordonnees[(g - 1) * global.dimension + j];
  return s.str();
}

// Two small meshes, one 2D and one 3D, so that the loops run with 3 and 4 vertices per element.
// Their elements are split into as many slices as there are processes.
std::vector<CasMaillage> cas()
{
  MaillageGenere carre = generateur::rectangleTriangles(5, 3, false);
  MaillageGenere boite = generateur::boiteTetraedres(2, 2, 3, false);
  // Coordinates that six digits round.
  for (MaillageGenere* m : {&carre, &boite})
    for (double& x : m->coordonnees) x = x / 3.0 + 0.1234567;
  // The owner list depends on the process count, so each run cuts the same global mesh
  // differently.
  const int P = nbProcsEssai();
  return {{"triangles", carre, tranches(carre.nbLignes(), P)}, {"tetraedres", boite, tranches(boite.nbLignes(), P)}};
}

// Own nodes of rang that an element of another process uses.
std::set<int> partagesAilleurs(const CasMaillage& c, int rang)
{
  // Collects every global node used by an element outside rang, whoever owns it. Callers get the
  // shared own nodes by looking up their own global numbers in it. With one process the set is
  // empty.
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
    // Local numbering is the key to the whole test: own nodes are 1..n and the ghost at position g
    // counts as n + 1 + g.
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement(), v = c.global.nbSommets;
    const int d = c.global.dimension;
    DossierTemporaire dossier;
    // The container takes the full name ending in ".t.r"; the mesh goes beside it under the name
    // without ".r". Having the rank in the name keeps the processes' files apart.
    const std::string nom = dossier / ("MFictif_" + std::to_string(r) + ".t.r");
    m.ecrireFichiersRemailleur(nom);

    // The mesh file: own nodes, ghosts, rows in local numbers.
    const std::vector<std::string> lm = lignes(contenu(dossier / ("MFictif_" + std::to_string(r) + ".t")));
    const int L = m.donneNbEntites(ELEMENTS);
    // An ASSERT, since the loops below index lm up to n + G + L and would run past its end if
    // lines were missing.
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
    // Codes are built as the block text is: an inner node gets 0, shared own nodes get -1, -2, ...
    // in node order, and ghosts carry on from there. With n = 4, nodes 2 and 4 shared and two
    // ghosts, the codes are 0 -1 0 -2 -3 -4.
    std::ostringstream attendu;
    attendu << "s={ }\n{ M: MFictif_" << r << ".t }\n{ S= " << n + G << "\n";
    // The lines of block "B" are gathered apart because their count, S + G, comes before them and
    // is known only after both loops. Line i of the block belongs to code -i, which holds because
    // both texts grow together.
    std::ostringstream bloc;
    int S = 0;
    for (int k = 1; k <= n; ++k) {
      const bool partage = ailleurs.count(p.noeudsGlobaux[k]) > 0;
      attendu << (partage ? -(++S) : 0) << "\n";
      if (partage) bloc << k << ' ' << r << "\n";
    }
    for (int g = 0; g < G; ++g) {
      attendu << -(S + 1 + g) << "\n";
      // A ghost is named by its number on its owner and the owner's rank, not by its local number
      // n + 1 + g, so both sides can identify the same node.
      bloc << p.recouvrement[g].numero << ' ' << p.recouvrement[g].proc << "\n";
    }
    attendu << "}\n{ B= " << S + G << "\n" << bloc.str() << "}\n{ Qualite= }\n";
    EXPECT_EQ(contenu(nom), attendu.str());
    // The mesh file alone: the same text, and a container naming it.
    const std::string seul = dossier / "seul.t.kwd";
    // The flag goes with the suffix: with 1, "seul.t.kwd" puts the mesh in "seul.t.r"; with 0
    // below, "autre.t.r" puts it in "autre.t". The container names the file without its directory.
    m.ecrireMaillageRemailleur(seul, 1);
    EXPECT_EQ(contenu(dossier / "seul.t.r"), contenu(dossier / ("MFictif_" + std::to_string(r) + ".t")));
    EXPECT_EQ(contenu(seul), "{ M: seul.t.r }\n");
    const std::string autre = dossier / "autre.t.r";
    m.ecrireMaillageRemailleur(autre, 0);
    EXPECT_EQ(contenu(autre), "{ M: autre.t }\n");
    EXPECT_EQ(contenu(dossier / "autre.t"), contenu(dossier / "seul.t.r"));
    // In C formatting.
    const std::string formatC = dossier / "c.t.kwd";
    m.ecrireMaillageRemailleurC(formatC);
    const std::vector<std::string> lc = lignes(contenu(dossier / "c.t.r"));
    ASSERT_EQ(lc.size(), lm.size());
    EXPECT_EQ(lc[0], lm[0]);
    char attenduC[128];
    // The expected text starts from the part's stored doubles, not from the rounded text of lm, as
    // eight decimals show more digits than the stream form.
    const double* x1 = m.donneCoordonneesNoeud(1);
    if (d == 2) std::snprintf(attenduC, sizeof attenduC, "%14.8e %14.8e", x1[0], x1[1]);
    else std::snprintf(attenduC, sizeof attenduC, "%14.8e %14.8e %14.8e", x1[0], x1[1], x1[2]);
    EXPECT_EQ(lc[1], attenduC);
    // The C form ends each row with a blank after the last vertex, hence the added " ". The header
    // is the same in both forms.
    EXPECT_EQ(lc[1 + n + G], lm[1 + n + G] + " ");
    if (P == 1) {
      // Alone, a process has no shared node and no ghost. The container then has n code lines and
      // seven others: "s=", "M", the opening and closing of "S", the opening and closing of the
      // empty "B", and "Qualite".
      EXPECT_EQ(S + G, 0);
      EXPECT_EQ(static_cast<int>(lignes(contenu(nom)).size()), 7 + n);
      // Guards the rounding itself: 0.1234567 must appear as 0.123457. Written with all its
      // digits, its first eight characters would be 0.123456.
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
    // Nodes without an owner have a negative rank and are left out of the counts.
    for (int g = 1; g <= c.global.nbNoeuds; ++g)
      if (p.numerotation[g].proc >= 0) ++nbPropres[p.numerotation[g].proc];
    // Running sums of the own counts: with 5 and 4 own nodes the offsets are 0, 5, 9, so node 2 of
    // process 1 becomes 5 + 2 = 7. Numbers start at 1, and numeroDump needs a node that has an
    // owner.
    std::vector<int> decalage(P + 1, 0);
    for (int q = 0; q < P; ++q) decalage[q + 1] = decalage[q] + nbPropres[q];
    auto numeroDump = [&](int g) { return decalage[p.numerotation[g].proc] + p.numerotation[g].numero; };

    DossierTemporaire dossier;
    const std::string base = dossier / "dump";
    testing::internal::CaptureStdout();
    EXPECT_EQ(m.ecrireDomainesGlobaux(base), 0);
    const std::string sortie = testing::internal::GetCapturedStdout();
    // File suffixes count processes from 1: rank 0 writes "dump.s1" and "dump.i1". Both names are
    // also printed, in that order.
    const std::string un = base + ".s" + std::to_string(r + 1), deux = base + ".i" + std::to_string(r + 1);
    EXPECT_EQ(sortie, un + "\n" + deux + "\n");

    // File one: every node in the dump's order, this process's rows, no face.
    const std::vector<std::string> l1 = lignes(contenu(un));
    const int total = decalage[P];
    const int L = m.donneNbEntites(ELEMENTS);
    // One header, all global nodes, this process's rows and a closing face count of 0. Each
    // process thus repeats the full node list but writes its own elements.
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
    // Use is taken from the elements, not from ownership: a node owned by a third process still
    // counts as common to two others that both touch it.
    for (int e = 0; e < c.global.nbLignes(); ++e)
      for (int i = 0; i < v; ++i) utilises[c.procs[e]].insert(c.global.lignes[e * v + i]);
    std::ostringstream attendu, voisins, comptes, noeuds;
    int nbVoisins = 0;
    for (int q = 0; q < P; ++q) {
      if (q == r) continue;
      // Holds dump numbers rather than global ones, so the set's order is the ascending order
      // expected in the file.
      std::set<int> communs;
      for (int g : utilises[r])
        if (utilises[q].count(g)) communs.insert(numeroDump(g));
      if (communs.empty()) continue;
      ++nbVoisins;
      voisins << q + 1 << ' ';
      comptes << communs.size() << ' ';
      for (int x : communs) noeuds << x << "\n";
    }
    // The neighbour and count lists each end with a blank and the label starts with another, so
    // two blanks stand between them. Ranks are again counted from 1.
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

// The appenders: code block, value block (from an array or from a
// container's block "H"), the code filler and the obsolete halo updates.
TEST(FichiersRemailleur, BlocsAjoutes)
{
  const int r = rangEssai();
  for (const CasMaillage& c : cas()) {
    SCOPED_TRACE(c.nom);
    PartieEssai p = partieDe(c.global, c.procs, r);
    MaillageTEssai& m = *p.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement();
    const std::set<int> ailleurs = partagesAilleurs(c, r);
    // Slot 0 is unused, so that codes[k] matches local number k, ghosts included.
    std::vector<int> codes(n + G + 1, 0);
    int S = 0;
    for (int k = 1; k <= n; ++k)
      if (ailleurs.count(p.noeudsGlobaux[k])) codes[k] = -(++S);
    for (int g = 0; g < G; ++g) codes[n + 1 + g] = -(S + 1 + g);

    DossierTemporaire dossier;
    for (int avecFantomes : {0, 1}) {
      const std::string fichier = dossier / ("codes" + std::to_string(avecFantomes));
      // The temporary stream closes at the end of this statement, so the line is on disk before
      // the block is appended. The line must survive in the result.
      std::ofstream(fichier) << "{ M: m.t }\n";
      m.ajouteBlocCodes(fichier, avecFantomes);
      std::ostringstream attendu;
      const int nb = n + (avecFantomes ? G : 0);
      attendu << "{ M: m.t }\n{ S= " << nb << "\n";
      for (int k = 1; k <= nb; ++k) attendu << codes[k] << "\n";
      attendu << "}\n{ Qualite= }\n";
      EXPECT_EQ(contenu(fichier), attendu.str()) << avecFantomes;
    }

    for (int tous : {1, 0}) {
      // Filled with 7, a value no code can take, so a slot left unwritten within the returned
      // count fails the comparison.
      std::vector<int> sortie(n + G + 1, 7);
      testing::internal::CaptureStdout();
      const int ecrits = m.remplitCodes(sortie.data(), tous);
      const std::string rapport = testing::internal::GetCapturedStdout();
      EXPECT_EQ(ecrits, tous ? n + G : S + G);
      // With tous at 0 the zero codes are skipped and the rest packed from slot 1. As they run in
      // order from -1 to -(S + G), entry i must be -i.
      for (int i = 1; i <= ecrits; ++i) EXPECT_EQ(sortie[i], tous ? codes[i] : -i) << i;
      EXPECT_EQ(rapport, "Sortie de Ajouter S : cpt = " + std::to_string(ecrits) + " _DynNbN+_NbNs = " +
                             std::to_string(n + 1) + " _NbNext = " + std::to_string(G) + "\n");
    }

    // Values of the global nodes, own ones given, ghosts' from their owners.
    auto valeur = [](int g) { return 0.25 * g + 1.0 / 3.0; };
    // Slot 0 holds -1, which must not reach the block: the expected text starts at node 1.
    std::vector<double> valeurs(n + 1, -1.0);
    for (int k = 1; k <= n; ++k) valeurs[k] = valeur(p.noeudsGlobaux[k]);
    std::ostringstream attendu;
    attendu << "{ H= " << n + G << "\n";
    for (int k = 1; k <= n; ++k) attendu << valeurs[k] << "\n";
    // This process passes no ghost value, so these lines can match only if the call fetches them
    // from the owners.
    for (int g = 0; g < G; ++g) attendu << valeur(p.recouvrementGlobaux[g]) << "\n";
    attendu << "}\n";
    const std::string parTableau = dossier / "H_tableau";
    m.ajouteBlocValeurs(parTableau, valeurs.data());
    EXPECT_EQ(contenu(parTableau), attendu.str());
    const std::string archive = dossier / "valeurs.kwd";
    {
      std::ofstream f(archive);
      // Unlike the appended block, this one includes slot 0, hence n + 1 values. Seventeen digits
      // bring each double back exactly, and the enclosing braces close the stream before the
      // container is opened.
      f << "s={ }\n{ H= " << n + 1 << "\n";
      f.precision(17);
      for (double x : valeurs) f << x << "\n";
      f << "}\n";
    }
    KwdObj objet("valeurs", archive);
    const std::string parArchive = dossier / "H_archive";
    m.ajouteBlocValeurs(parArchive, objet);
    EXPECT_EQ(contenu(parArchive), attendu.str());

    // The obsolete halo update says so and fills the ghost rows.
    std::vector<double> halo(n + 1 + G, 0.0);
    std::copy(valeurs.begin(), valeurs.end(), halo.begin());
    testing::internal::CaptureStdout();
    m.ajouter_H(halo.data(), nullptr);
    // rfind with position 0 tests the beginning of the output, leaving the rest of the message
    // free.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Attention fonction obsolette : ajouter_H", 0), 0u);
    for (int g = 0; g < G; ++g) EXPECT_EQ(halo[n + 1 + g], valeur(p.recouvrementGlobaux[g])) << g;
  }
}

// The pair read back: without exchange it gives the part as it was written;
// through the hand-back renumbering (the files as an identity mesher) the
// same nodes and rows, with the marks of a "QualiteN" block. Coordinates
// keep the six digits of the file form.
TEST(FichiersRemailleur, RelectureDesFichiers)
{
  const int r = rangEssai();
  for (const CasMaillage& c : cas()) {
    SCOPED_TRACE(c.nom);
    PartieEssai p = partieDe(c.global, c.procs, r);
    MaillageTEssai& m = *p.maillage;
    essai::construitTopologieNoeuds(m);
    const int n = m.donneNbNoeuds(), G = m.nbNoeudsRecouvrement(), v = c.global.nbSommets;
    const int d = c.global.dimension, L = m.donneNbEntites(ELEMENTS);
    DossierTemporaire dossier;
    const std::string nom = dossier / ("MFictif_" + std::to_string(r) + ".t.r");
    m.ecrireFichiersRemailleur(nom);

    // An ASSERT here leaves the lambda, not the test, so the caller goes on after a size mismatch.
    // Ghost lists are compared only on request; rows are compared as number and owner pairs, which
    // do not depend on ghost positions.
    auto memePartie = [&](MaillageTEssai& lu, bool fantomesGardes) {
      ASSERT_EQ(lu.donneNbNoeuds(), n);
      ASSERT_EQ(lu.donneNbEntites(ELEMENTS), L);
      if (fantomesGardes) {
        ASSERT_EQ(lu.nbNoeudsRecouvrement(), G);
        for (int g = 0; g < G; ++g) EXPECT_EQ(lu.noeudsRecouvrement()[g], m.noeudsRecouvrement()[g]) << g;
      }
      for (int i = 0; i < L * v; ++i) EXPECT_EQ(lu.connectivite()[i], m.connectivite()[i]) << i;
      for (int k = 1; k <= n; ++k)
        for (int j = 0; j < d; ++j)
          EXPECT_NEAR(lu.donneCoordonneesNoeud(k)[j], m.donneCoordonneesNoeud(k)[j], 1e-5) << k;
    };

    PartieEssai sansEchange = partieDe(c.global, c.procs, r);
    sansEchange.maillage->lireFichiersRemailleur(nom, nom);
    memePartie(*sansEchange.maillage, true);

    // Marks for every node slot, appended as a block of the container.
    {
      // Appended after the first reading, so that one sees the container as it was written.
      std::ofstream f(nom, std::ios::app);
      f << "{ QualiteN= " << n + 1 << "\n";
      // Marks cycle through 2, 3, 4 and avoid 1, so a default of 1 cannot pass for a value that
      // was read. Slot 0 is written too, which makes n + 1 lines.
      for (int k = 0; k <= n; ++k) f << 2 + k % 3 << "\n";
      f << "}\n";
    }
    PartieEssai parEchange = partieDe(c.global, c.procs, r);
    // A fresh part, so that what is compared comes from the files. Its node topology is built
    // before the reading, which the run without exchange above does not need.
    essai::construitTopologieNoeuds(*parEchange.maillage);
    KwdObj conteneur("KWD:", nom);
    parEchange.maillage->lireFichiersRemailleur(conteneur);
    memePartie(*parEchange.maillage, false);
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(parEchange.maillage->donneQualiteN()[k], 2 + k % 3) << k;
      EXPECT_EQ(parEchange.maillage->donnePoidN()[k], 1) << k;
    }
  }
}
