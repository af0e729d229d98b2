/*
 * Turns the comma-separated list of NUV_ESSAI_SOURCES into a set of file names, walks the
 * registered tests to match the source of each against that set, and joins the full names of the
 * matches with colons into a GoogleTest filter. The check for duplicate names covers the whole
 * program, even when no source is asked for. Both kinds of error are printed as they are met, so
 * one run reports them all.
 */
#include "SelectionEssais.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace {

std::string nomDeFichier(const char* chemin)
{
  const std::string texte = chemin ? chemin : "";
  const auto barre = texte.find_last_of('/');
  return barre == std::string::npos ? texte : texte.substr(barre + 1);
}

// Empty items are dropped: "a.cpp,,b.cpp," gives two names and "" gives an empty set. Blanks stay
// part of a name. The list must not be null.
std::set<std::string> sourcesDemandees(const char* liste)
{
  std::set<std::string> sources;
  std::string courante;
  for (const char* c = liste;; ++c) {
    // The final null closes the last name just as a comma would, hence the test before leaving the
    // loop.
    if (*c == ',' || *c == '\0') {
      if (!courante.empty()) sources.insert(courante);
      courante.clear();
      if (*c == '\0') break;
    } else {
      courante += *c;
    }
  }
  return sources;
}

} // namespace

bool selectionneEssaisDesSources()
{
  const char* liste = std::getenv("NUV_ESSAI_SOURCES");
  const std::set<std::string> sources = sourcesDemandees(liste ? liste : "");

  // Full name of every test, with the source it comes from.
  std::map<std::string, std::string> sourceDe;
  std::set<std::string> sourcesAvecEssais;
  std::string filtre;
  bool valide = true;
  const ::testing::UnitTest& programme = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < programme.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *programme.GetTestSuite(s);
    for (int e = 0; e < suite.total_test_count(); ++e) {
      const ::testing::TestInfo& essai = *suite.GetTestInfo(e);
      const std::string nom = std::string(suite.name()) + "." + essai.name();
      const std::string source = nomDeFichier(essai.file());
      // When the name is already known, emplace keeps the first source and place points to it.
      const auto [place, nouveau] = sourceDe.emplace(nom, source);
      if (!nouveau && place->second != source) {
        std::printf("Erreur : l'essai %s est defini dans %s et dans %s\n", nom.c_str(),
                    place->second.c_str(), source.c_str());
        valide = false;
      }
      if (sources.count(source)) {
        sourcesAvecEssais.insert(source);
        if (!filtre.empty()) filtre += ':';
        filtre += nom;
      }
    }
  }
  std::fflush(stdout);
  if (sources.empty()) return valide;
  for (const std::string& source : sources) {
    if (!sourcesAvecEssais.count(source)) {
      std::printf("Erreur : aucun essai de %s dans ce programme\n", source.c_str());
      valide = false;
    }
  }
  std::fflush(stdout);
  // Anything but the default "*" is a filter already chosen, and is kept.
  if (GTEST_FLAG_GET(filter) == "*") GTEST_FLAG_SET(filter, filtre);
  return valide;
}
