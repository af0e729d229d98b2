// Machine architectures: the readings of the data block, the grouping into
// sites, the benchmarks and their trace files, and the sort they share.
#include "parallele/Architecture.h"

#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using KvParallelGlobal::Architecture;
using KvParallelGlobal::ArchitectureHeterogene;
using KvParallelGlobal::ArchitectureHomogene;

namespace {

// Leaves a space after each value, the last included: {1, 2} gives "1 2 ". The same text feeds the
// data file and the expected output, so both rely on this form.
std::string liste(const std::vector<double>& valeurs)
{
  std::ostringstream texte;
  for (double v : valeurs) texte << v << " ";
  return texte.str();
}

// Returns the bytes unchanged. A file that cannot be opened also gives "", so a caller that cares
// must test for existence separately.
std::string lis(const std::string& chemin)
{
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream texte;
  texte << f.rdbuf();
  return texte.str();
}

// Each process reads its own copy of the data file, in a folder of its own.
struct Donnees
{
  // Declared first so that it is destroyed last: the managers go before the folder that holds
  // their file.
  DossierTemporaire dossier;
  std::unique_ptr<ManagerDeFichier> fichier;
  // Stays null if creeManagerCle returns null.
  std::unique_ptr<ManagerDeFichier> partitionnement;
  explicit Donnees(const std::string& blocPartitionnement)
  {
    // The verbosity globals are silenced while the file is read and then put back, so the caller's
    // settings apply to what it runs next.
    const bool verbeux = modeVerbeux;
    const int verbeuxDonnees = modeVerbeuxDonnees;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the manager opens it.
    std::ofstream(dossier / "donnees.kwd") << "{ Data= { Partitionnement= " << blocPartitionnement << " } }\n";
    fichier = std::make_unique<ManagerDeFichier>(dossier / "donnees.kwd");
    // reset() takes ownership of the raw pointer returned by creeManagerCle.
    partitionnement.reset(fichier->creeManagerCle(std::string("Data.Partitionnement")));
    modeVerbeux = verbeux;
    modeVerbeuxDonnees = verbeuxDonnees;
  }
};

// What the master prints of the sites, from "Nb de sites".
std::string sites(const std::string& sortie)
{
  // Drops what is printed before the site count, such as the line giving each process its group.
  // Without a site count the result is empty, which fails a comparison with a real expectation.
  const std::size_t debut = sortie.find("Nb de sites: ");
  return debut == std::string::npos ? "" : sortie.substr(debut);
}

} // namespace

// "Globale": one power and one memory per process, rates row by row (all 1
// without "VitesseReseau"); with equal rates every process is in one site.
TEST(Architecture, Globale)
{
  const int r = rangEssai(), P = nbProcsEssai();
  std::vector<double> vitesses, rams, reseau;
  double total = 0;
  for (int p = 0; p < P; ++p) {
    vitesses.push_back(p + 1);
    rams.push_back(4 * (p + 1));
    total += p + 1;
    // The P x P rates are written row by row, with 10 * p + q + 1 for the link from p to q. On 3
    // processes the row of process 1 is 11 12 13, so a row mixed up with a column is visible.
    for (int q = 0; q < P; ++q) reseau.push_back(10 * p + q + 1);
  }
  // The two passes differ only by the "VitesseReseau" block. Each reads a new file and makes the
  // context's architecture anew.
  for (const bool avecReseau : {false, true}) {
    SCOPED_TRACE(avecReseau ? "VitesseReseau" : "sans VitesseReseau");
    Donnees d("{ Type= Heterogene } { Architecture= { Type= Globale } { VitesseProcesseurs= " + liste(vitesses) +
              "} { Ram= " + liste(rams) + "}" + (avecReseau ? " { VitesseReseau= " + liste(reseau) + "}" : "") +
              " }");
    ASSERT_NE(d.partitionnement, nullptr);
    testing::internal::CaptureStdout();
    KvParallelGlobal::lireArchitecture(*contexteParallele, *d.partitionnement);
    const std::string sortie = testing::internal::GetCapturedStdout();
    // Fetched after the reading and not kept past this pass: the context holds the architecture,
    // and the next reading sets it again.
    Architecture* a = contexteParallele->donneArchitecture();
    ASSERT_NE(dynamic_cast<ArchitectureHeterogene*>(a), nullptr);
    EXPECT_EQ(a->donnePuissance(), r + 1);
    EXPECT_EQ(a->donneRam(), 4 * (r + 1));
    // A process keeps its own row only, P values out of the P * P in the file.
    std::vector<double> attendu(static_cast<std::size_t>(P), 1.0);
    if (avecReseau)
      for (int q = 0; q < P; ++q) attendu[static_cast<std::size_t>(q)] = 10 * r + q + 1;
    EXPECT_EQ(a->donneDebits(), attendu);

    // Each process prints a line for its power and one for its rates. Process 1 of 3, with rates
    // given, prints "1==2" and "1[11-12-13-".
    std::ostringstream ligne;
    ligne << r << "[";
    for (double v : attendu) ligne << v << "-";
    for (const std::string& propre : {std::to_string(r) + "==" + std::to_string(r + 1) + "\n", ligne.str() + "\n"})
      EXPECT_NE(sortie.find(propre), std::string::npos) << propre << " in\n" << sortie;
    if (r == 0) {
      // rfind with position 0 is a test for a prefix, so the master's output must begin with
      // exactly this text. "0==1" is its own power line.
      EXPECT_EQ(sortie.rfind("Vitesse Processeurs : \n" + liste(vitesses) + "\n0==1\n RAM Processeurs : \n" +
                                 liste(rams) + "\nVitesse Reseau : \n", 0),
                0u)
          << sortie;
      // The site list is compared only in the case where the rates are all 1. Every process then
      // falls in group 0 and the site's power is the sum of all powers, 6 for 3 processes.
      if (!avecReseau) {
        std::ostringstream attenduSites;
        for (int m = 0; m < P; ++m) attenduSites << " Processeur " << m << " appartient au groupe 0\n";
        attenduSites << "Nb de sites: 1\nSite 0 a une puissance de traitement  " << total << "\n";
        EXPECT_NE(sortie.find("### Configuration de l'architecture: \n" + attenduSites.str()), std::string::npos)
            << sortie;
      }
    } else {
      EXPECT_EQ(sortie.find("Processeur"), std::string::npos) << "only the master prints the sites";
    }
  }
}

// "Groupe": consecutive ranks per group, the group's values, a zero
// diagonal; groups of sizes 1 and P - 1 with fast links inside the second
// give two sites from 3 processes on.
TEST(Architecture, Groupe)
{
  // With several processes, rank 0 forms the first group alone and the others form the second. The
  // group rates are a 2 x 2 matrix by rows: 10 inside a group, 1 between the two.
  const int r = rangEssai(), P = nbProcsEssai();
  const std::string bloc =
      P == 1 ? "{ NbGroupes= 1 } { NbProcGroup= 1 } { VitesseProcesseursGroup= 5 } { RamProcesseursGroup= 16 } "
               "{ VitesseReseauGroup= 10 }"
             : "{ NbGroupes= 2 } { NbProcGroup= 1 " + std::to_string(P - 1) +
                   " } { VitesseProcesseursGroup= 5 2 } { RamProcesseursGroup= 16 8 } { VitesseReseauGroup= 10 1 1 10 }";
  Donnees d("{ Type= Hierarchique } { Architecture= { Type= Groupe } " + bloc + " }");
  testing::internal::CaptureStdout();
  KvParallelGlobal::lireArchitecture(*contexteParallele, *d.partitionnement);
  const std::string sortie = testing::internal::GetCapturedStdout();
  Architecture* a = contexteParallele->donneArchitecture();
  // The type "Hierarchique" leads to the same class as "Heterogene".
  ASSERT_NE(dynamic_cast<ArchitectureHeterogene*>(a), nullptr);
  EXPECT_EQ(a->donnePuissance(), r == 0 ? 5 : 2);
  EXPECT_EQ(a->donneRam(), r == 0 ? 16 : 8);
  std::vector<double> attendu;
  // The group matrix spread over the processes, with 0 for the process itself. With P = 4, process
  // 0 expects 0 1 1 1 and process 2 expects 1 10 0 10.
  for (int q = 0; q < P; ++q) attendu.push_back(q == r ? 0 : (r == 0 || q == 0) ? 1 : 10);
  EXPECT_EQ(a->donneDebits(), attendu);
  if (r == 0) {
    std::ostringstream attenduSites;
    // With two processes the rows 0 1 and 1 0 both become 1 1, which puts the processes in one
    // site of power 5 + 2 = 7.
    if (P <= 2) {
      // Each row's own entry is raised to its largest: equal rows, one site.
      attenduSites << "Nb de sites: 1\nSite 0 a une puissance de traitement  " << (P == 1 ? 5 : 7) << "\n";
    } else {
      // The second group is the fast one: it is visited first.
      EXPECT_NE(sortie.find(" Processeur 0 appartient au groupe 1\n"), std::string::npos) << sortie;
      for (int m = 1; m < P; ++m)
        EXPECT_NE(sortie.find(" Processeur " + std::to_string(m) + " appartient au groupe 0\n"), std::string::npos);
      // Sites are numbered in visiting order, so site 0 is the second group with power 2 for each
      // of its P - 1 members, 6 for P = 4. Site 1 is process 0 alone.
      attenduSites << "Nb de sites: 2\nSite 0 a une puissance de traitement  " << 2 * (P - 1)
                   << "\nSite 1 a une puissance de traitement  5\n";
    }
    EXPECT_EQ(sites(sortie), attenduSites.str()) << sortie;
    EXPECT_EQ(sortie.find("Vitesse"), std::string::npos) << "the group reading prints nothing";
  }
}

// The name chooses the kind; the block, when there is one, initialises it.
TEST(Architecture, BlocDePartitionnement)
{
  struct Cas
  {
    const char* nom;
    std::string bloc;
    bool heterogene;
    // Expected power: 0 when no block initialises the architecture, 1 for a homogeneous one with a
    // block, even though that block's own type is not a known kind.
    double puissance;
  };
  const Cas cas[] = {
      {"homogene sans bloc", "{ Type= Homogene }", false, 0.0},
      {"homogene avec bloc", "{ Type= Homogene } { Architecture= { Type= Ignore } }", false, 1.0},
      {"heterogene sans bloc", "{ Type= Heterogene }", true, 0.0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Donnees d(c.bloc);
    // Each pass replaces the architecture held by the shared context, so the pointer below is
    // fetched again every time.
    KvParallelGlobal::lireArchitecture(*contexteParallele, *d.partitionnement);
    Architecture* a = contexteParallele->donneArchitecture();
    EXPECT_EQ(dynamic_cast<ArchitectureHeterogene*>(a) != nullptr, c.heterogene);
    EXPECT_EQ(a->donnePuissance(), c.puissance);
  }
  // No "Type": the architecture stays.
  Architecture* avant = contexteParallele->donneArchitecture();
  Donnees d("{ Sauvegarde= 0 }");
  KvParallelGlobal::lireArchitecture(*contexteParallele, *d.partitionnement);
  // The pointer itself is compared: the same object must still be in place, not an equal one built
  // again.
  EXPECT_EQ(contexteParallele->donneArchitecture(), avant);
  // Puts a homogeneous architecture back in the shared context, so that later tests do not inherit
  // the heterogeneous one.
  contexteParallele->setArchitecture("Homogene");
}

// Both benchmarks: the power from 21 sizes, the rates to every higher rank,
// and the trace files in the working folder.
TEST(Architecture, Mesures)
{
  const int r = rangEssai(), P = nbProcsEssai();
  // The traces are written in the current folder, so this must exist before the measurement and
  // last until the files have been read.
  DossierDeTravailTemporaire ici;
  // A local object, not installed in the context, whose architecture is left alone.
  ArchitectureHeterogene a(contexteParallele);
  // Needs all the processes together, since the rates are measured between pairs of them.
  a.mesure();
  EXPECT_TRUE(std::isfinite(a.donnePuissance()));
  EXPECT_GT(a.donnePuissance(), 0.0);
  // A rate is held by the lower rank of each pair. On 3 processes, process 1 has 0 for ranks 0 and
  // 1 and a positive rate for rank 2.
  for (int q = 0; q < P; ++q) {
    const double debit = a.donneDebits()[static_cast<std::size_t>(q)];
    if (q > r) {
      EXPECT_TRUE(std::isfinite(debit) && debit > 0.0) << q;
    } else {
      EXPECT_EQ(debit, 0.0) << q;
    }
  }

  std::istringstream trace(lis("VP_" + std::to_string(r) + ".txt"));
  // Sizes double from 1, so the 21 lines run from 1 to 2^20 = 1048576.
  unsigned long taille = 0, attendue = 1;
  double taux = 0;
  int lignes = 0;
  while (trace >> taille >> taux) {
    EXPECT_EQ(taille, attendue);
    EXPECT_TRUE(std::isfinite(taux) && taux > 0.0) << taille;
    attendue *= 2;
    ++lignes;
  }
  // The loop must have stopped at the end of the file and not on text that is not a number.
  EXPECT_TRUE(trace.eof());
  EXPECT_EQ(lignes, 21);

  // Only a process that starts a pair (every rank but the last) leaves "VR_".
  const std::string vr = "VR_" + std::to_string(r) + ".txt";
  // Existence is tested on its own because lis() returns "" for a missing file as well as for an
  // empty one.
  EXPECT_EQ(std::filesystem::exists(vr), r < P - 1);
  if (r < P - 1) {
    EXPECT_EQ(lis(vr), "");
  }
}

TEST(Architecture, TriRapideAvecPermutation)
{
  const std::vector<std::vector<double>> cas = {
      {}, {3}, {2, 1}, {1, 2, 3}, {3, 3, 3}, {5, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5}, {0, -1, 7, 7, -1, 0, 2},
  };
  for (const std::vector<double>& valeurs : cas) {
    SCOPED_TRACE(liste(valeurs));
    std::vector<double> triees = valeurs;
    std::vector<int> permutation;
    for (std::size_t i = 0; i < valeurs.size(); ++i) permutation.push_back(static_cast<int>(i));
    // Both bounds are inclusive, so the empty case passes 0 and -1 and must touch nothing.
    KvParallelGlobal::triRapideAvecPermutation(0, static_cast<int>(valeurs.size()) - 1, triees.data(),
                                              permutation.data());
    EXPECT_TRUE(std::is_sorted(triees.begin(), triees.end()));
    std::vector<int> vus(valeurs.size(), 0);
    for (std::size_t i = 0; i < valeurs.size(); ++i) {
      // The permutation starts as the identity and follows the swaps, so it gives the original
      // place of each sorted value: {2, 1} becomes {1, 2} with permutation {1, 0}. Among equal
      // values any order is accepted.
      EXPECT_EQ(triees[i], valeurs[static_cast<std::size_t>(permutation[i])]) << i;
      ++vus[static_cast<std::size_t>(permutation[i])];
    }
    // Each original index appears exactly once, which rules out a permutation that names one of
    // two equal values twice.
    for (int v : vus) EXPECT_EQ(v, 1);
  }
}
