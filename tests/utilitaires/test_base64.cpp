#include "utilitaires/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string encode(const std::string& octets)
{
  std::string texte(4 * ((octets.size() + 2) / 3), '?');
  const std::size_t n = encodeBase64(reinterpret_cast<const unsigned char*>(octets.data()),
                                     static_cast<std::uint32_t>(octets.size()), texte.data());
  EXPECT_EQ(n, texte.size());
  return texte;
}

// Decodes from a heap copy of exactly `texte.size()` characters, so that
// AddressSanitizer reports any read past the text.
std::string decode(const std::string& texte, std::size_t n)
{
  std::unique_ptr<char[]> copie(new char[texte.size()]);
  std::memcpy(copie.get(), texte.data(), texte.size());
  std::vector<unsigned char> octets(3 * ((n + 3) / 4) + 1, 0xAB);
  const std::size_t produits = decodeBase64(copie.get(), texte.size(), octets.data(), n);
  EXPECT_EQ(octets.back(), 0xAB) << "wrote past 3 x ceil(n / 4) bytes";
  return std::string(reinterpret_cast<const char*>(octets.data()), produits);
}

TEST(Base64, TestVectorsOfTheStandardBothWays)
{
  const std::pair<const char*, const char*> vecteurs[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [clair, code] : vecteurs) {
    SCOPED_TRACE(std::string("\"") + clair + "\"");
    EXPECT_EQ(encode(clair), code);
    EXPECT_EQ(decode(code, std::strlen(code)), clair);
  }
}

// Every byte value, at lengths ending in each padding case, comes back.
TEST(Base64, RoundTripOfEveryByteValue)
{
  for (std::size_t longueur : {254u, 255u, 256u}) {
    std::string octets(longueur, '\0');
    for (std::size_t i = 0; i < longueur; ++i) octets[i] = static_cast<char>(255 - i % 256);
    const std::string texte = encode(octets);
    EXPECT_EQ(decode(texte, texte.size()), octets) << longueur << " bytes";
  }
}

// A binary array is its 4-byte count encoded alone, then the data: the count
// always takes 8 characters ending in "==", and is read back on its own.
TEST(Base64, ByteCountPrefixIsEightCharactersAndDecodesAlone)
{
  const std::string compte("\x60\0\0\0", 4);
  const std::string texte = encode(compte) + encode("abc");
  EXPECT_EQ(texte, "YAAAAA==YWJj");
  EXPECT_EQ(decode(texte, 8), compte);
  // Given the whole text, decoding stops after the padded group of the count.
  EXPECT_EQ(decode(texte, texte.size()), compte);
}

TEST(Base64, DecodingStopsAtPaddingOrAnInvalidCharacter)
{
  struct Cas { const char* texte; std::size_t n; std::size_t produits; const char* quoi; };
  const Cas cas[] = {
      {"YWI=YWJjYWJj", 12, 2, "padded first group: the rest is not decoded"},
      {"YWJjYWJj!WJj", 12, 6, "invalid character in the third group"},
      {"YWJjYW Jj", 9, 3, "blank inside the second group"},
      {"YWJjYWJj", 7, 3, "a partial last group below n is left out"},
      {"YWJj", 3, 0, "fewer than four characters"},
      {"YWJjYWJj", 0, 0, "nothing to decode"},
  };
  for (const Cas& c : cas) EXPECT_EQ(decode(c.texte, c.n).size(), c.produits) << c.quoi;
}

}  // namespace
