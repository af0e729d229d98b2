/*
 * Checks the Base64 array format by round trips through string streams and by feeding the reader
 * altered text. Arrays are written as an eight-character count followed by the data, and reading
 * takes the count first, then the data from the same stream.
 */
#include "entreesortie/TableauBase64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ecris(const std::vector<unsigned char>& octets)
{
  std::ostringstream flux;
  // A fatal ASSERT cannot be used here, since it returns void from a function that returns a
  // string.
  EXPECT_TRUE(ecrisTableauBase64(flux, octets.data(), octets.size()));
  return flux.str();
}

// Sizes around the encoder's piece of 49152 bytes, where pieces must join
// without padding in between.
TEST(TableauBase64, WrittenArraysReadBackWhole)
{
  for (std::size_t taille : {0u, 1u, 8u, 96u, 49151u, 49152u, 49153u, 100000u}) {
    std::vector<unsigned char> octets(taille);
    // The i / 256 term breaks the 256-byte cycle of i * 7: byte 0 is 0 but byte 49152 is 192, so a
    // repeated or swapped piece shows.
    for (std::size_t i = 0; i < taille; ++i) octets[i] = static_cast<unsigned char>(i * 7 + i / 256);
    const std::string texte = ecris(octets);
    ASSERT_EQ(texte.size(), 8 + longueurBase64(taille)) << taille;
    // The search starts at 8 because the count carries its own padding.
    EXPECT_EQ(texte.find('=', 8) == std::string::npos, taille % 3 == 0) << "padding only at the end, " << taille;
    std::istringstream flux(texte);
    const auto compte = litCompteBase64(flux);
    ASSERT_TRUE(compte) << taille;
    EXPECT_EQ(*compte, taille);
    std::vector<unsigned char> relus;
    ASSERT_TRUE(litDonneesBase64(flux, *compte, relus)) << taille;
    EXPECT_EQ(relus, octets) << taille;
  }
}

TEST(TableauBase64, OneRealIsTwelveCharactersEndingInPadding)
{
  const double valeur = 0.1;
  std::vector<unsigned char> octets(8);
  std::memcpy(octets.data(), &valeur, 8);
  const std::string texte = ecris(octets);
  EXPECT_EQ(texte.substr(0, 8), "CAAAAA==");
  EXPECT_EQ(texte.size(), 20u);
  EXPECT_EQ(texte.back(), '=');
}

// A count the data do not back, or text that is not Base64, is refused
// without sizing anything on the count.
TEST(TableauBase64, ShortOrDamagedDataAreRefused)
{
  struct Cas { std::string texte; bool compteLu; const char* quoi; };
  const std::vector<unsigned char> seize(16, 0x41);
  const std::string bon = ecris(seize);
  // Sixteen bytes make 24 data characters; dropping the last four leaves 15 bytes for a count of
  // 16.
  const Cas cas[] = {
      {bon.substr(0, bon.size() - 4), true, "last group missing"},
      {"/////w==" + bon.substr(8), true, "count of 4 GB over 16 bytes of data"},
      {bon.substr(0, 8) + "QUFB!UFB" + bon.substr(16), true, "invalid character in the data"},
      {bon.substr(0, 5), false, "count cut short"},
      {"YWJjYWJj" + bon.substr(8), false, "eight characters decoding to six bytes"},
  };
  for (const Cas& c : cas) {
    std::istringstream flux(c.texte);
    const auto compte = litCompteBase64(flux);
    ASSERT_EQ(static_cast<bool>(compte), c.compteLu) << c.quoi;
    // A refused count leaves nothing to dereference below.
    if (!compte) continue;
    std::vector<unsigned char> relus;
    EXPECT_FALSE(litDonneesBase64(flux, *compte, relus)) << c.quoi;
  }
}

}  // namespace
