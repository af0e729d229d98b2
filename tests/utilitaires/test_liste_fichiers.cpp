/*
 * Exercises the wildcard file search, the lookup of the highest increment number and the printer
 * of framed lines. The file tests fill a temporary directory with small files, then compare the
 * results with tables of cases. The printer test captures standard output and compares the text.
 * Two helpers, liste and ligne, turn the search loop and the printed output into values that can
 * be compared.
 */
#include "utilitaires/LigneFormatee.h"
#include "utilitaires/ListeFichiers.h"
#include "commun/DossierTemporaire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::string> liste(const std::string& motif)
{
  ListeFichiers l;
  std::vector<std::string> noms;
  // An empty name marks the end of the search, so a pattern without a match gives an empty list.
  for (Chaine n = l.premierFichier(motif.c_str()); !n.estVide(); n = l.fichierSuivant()) noms.push_back(n.getTexte());
  l.fermer();
  // The expected lists are sorted too, so the comparison doesn't depend on the order in which the
  // directory yields names.
  std::sort(noms.begin(), noms.end());
  return noms;
}

TEST(ListeFichiers, MatchesWildcardsAndGivesNamesOnly)
{
  DossierTemporaire d;
  for (const char* nom : {"cas_1.sav", "cas_12.sav", "cas_2.txt", "autre.sav", "cas_$(x).sav", ".cas_3.sav"})
    std::ofstream(d / nom) << "x";
  struct Cas {
    std::string motif;
    std::vector<std::string> noms;
  };
  // The ? takes exactly one character, so cas_12.sav is left out of cas_?.sav; a missing directory
  // or an empty pattern gives an empty list.
  const Cas cas[] = {
    {d / "cas_*.sav", {"cas_$(x).sav", "cas_1.sav", "cas_12.sav"}},
    {d / "cas_?.sav", {"cas_1.sav"}},
    {d / "*.txt", {"cas_2.txt"}},
    {d / "cas_1.sav", {"cas_1.sav"}},
    {d / "*.rien", {}},
    {d / "absent/*.sav", {}},
    {"", {}},
  };
  for (const Cas& c : cas) EXPECT_EQ(liste(c.motif), c.noms) << c.motif;

  ListeFichiers l;
  EXPECT_TRUE(l.fermer()) << "closing without a search";
  EXPECT_TRUE(l.fichierSuivant().estVide());
  EXPECT_TRUE(l.premierFichier(nullptr).estVide());
}

TEST(ListeFichiers, LastIncrementCountsExactNamesOnly)
{
  // Several increments beside the pieces of a parallel output, files of
  // another name or extension, an unfinished temporary and stray names the
  // wildcard "Out*.vtu" would take.
  DossierTemporaire d;
  for (const char* nom : {"Out_00003.vtu", "Out_00012.vtu", "Out_00007.vtu", "Out_00009.pvtu", "Out_00020_0.vtu",
                          "Out_00020_1.vtu", "Out_00030.vtu.tmp~", "Outils_00040.vtu", "Out_x.vtu", "Out_.vtu",
                          "Out_99999999999.vtu", "Out_-5.vtu", "Out_00050.txt", "Out.vtu", "Out_00060.pvtu.tmp~",
                          "R[1]_00004.vtu", "R1_00005.vtu", "R*_00006.v?u", "R\\_00008.vtu"})
    std::ofstream(d / nom) << "x";
  struct Cas {
    std::string nom;
    std::string extension;
    int dernier;
  };
  // For Out with .vtu, 20 appears only in names with a piece suffix and 99999999999 does not fit
  // an int, so 12 wins over 3 and 7; -1 means that no file matched.
  const Cas cas[] = {
      {d / "Out", ".vtu", 12},
      {d / "Out", ".pvtu", 9},
      {d / "Out", ".txt", 50},
      {d / "Outils", ".vtu", 40},
      {d / "Absent", ".vtu", -1},
      {d / "O?t", ".vtu", -1},
      // Names that hold wildcard or escape characters are names: they find
      // their own files, and only those.
      {d / "R[1]", ".vtu", 4},
      {d / "R*", ".v?u", 6},
      {d / "R\\", ".vtu", 8},
      {d / "R?", ".vtu", -1},
      {(d.chemin / "absent" / "Out").string(), ".vtu", -1},
  };
  for (const Cas& c : cas) EXPECT_EQ(chercheDernierIncrement(c.nom, c.extension), c.dernier) << c.nom << c.extension;
}

std::string ligne(int largeur, const char* texte)
{
  ::testing::internal::CaptureStdout();
  afficheLigneFormatee(largeur, Chaine(texte));
  // Flushed while the capture is still on, so that buffered text ends up in it.
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

TEST(LigneFormatee, FramedLines)
{
  EXPECT_EQ(ligne(75, ligneComplete), "| " + std::string(71, '-') + " |\n");
  // Width 75 leaves 75 - 4 = 71 columns inside the frame: 9 blanks, 53 dashes, 9 blanks.
  EXPECT_EQ(ligne(75, ligneSeparatrice),
            "| " + std::string(9, ' ') + std::string(53, '-') + std::string(9, ' ') + " |\n");
  EXPECT_EQ(ligne(75, " "), "|" + std::string(73, ' ') + "|\n");
  EXPECT_EQ(ligne(10, "abc"), "| abc    |\n");
  EXPECT_EQ(ligne(10, "abcdefghijkl"), "| abcdef |\n") << "cut to largeur - 4";
  // Six columns are left here, split 1, 4, 1.
  EXPECT_EQ(ligne(10, ligneSeparatrice), "| " + std::string(1, ' ') + std::string(4, '-') + " " + " |\n");
  for (int largeur : {5, 6, 30, 75, 76}) {
    for (const char* texte : {"", "x", ligneComplete, ligneSeparatrice, "une ligne bien plus longue que la largeur"}) {
      const std::string l = ligne(largeur, texte);
      // The extra character is the line feed.
      EXPECT_EQ(l.size(), static_cast<std::size_t>(largeur) + 1) << largeur << ' ' << texte;
      EXPECT_EQ(l.substr(l.size() - 3), " |\n") << largeur << ' ' << texte;
    }
  }
  EXPECT_EQ(ligne(0, "abc"), "| |\n") << "too narrow: the frame only";
  // Three times the width overflows an int here (the sanitizer would stop).
  for (int largeur : {std::numeric_limits<int>::min(), -800000000})
    for (const char* texte : {"abc", ligneComplete, ligneSeparatrice})
      EXPECT_EQ(ligne(largeur, texte), "| |\n") << largeur << ' ' << texte;
}

}  // namespace
