/*
 * Converts bytes to Base64 text and back, three bytes against four characters at a time. Encoding
 * indexes the alphabet directly; decoding goes through an inverse table built from that same
 * alphabet at compile time, so the two directions cannot disagree. Neither function allocates: the
 * caller supplies the output buffer and gets back the length written.
 */
#include "utilitaires/Base64.h"

#include <algorithm>
#include <array>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int invalide = -1;

// 6-bit value of each character; "=" reads as 0 (its group's count says how
// many of the decoded bytes are real).
constexpr std::array<int, 256> alphabetInverse()
{
  std::array<int, 256> table{};
  for (int& v : table) v = invalide;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
  table[static_cast<unsigned char>('=')] = 0;
  return table;
}
constexpr std::array<int, 256> valeurs = alphabetInverse();

}  // namespace

std::size_t encodeBase64(const unsigned char* octets, std::uint32_t nbOctets, char* texte)
{
  char* c = texte;
  std::uint32_t i = 0;
  for (; i + 3 <= nbOctets; i += 3) {
    const unsigned b0 = octets[i], b1 = octets[i + 1], b2 = octets[i + 2];
    *c++ = alphabet[b0 >> 2];
    *c++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *c++ = alphabet[((b1 & 15) << 2) | (b2 >> 6)];
    *c++ = alphabet[b2 & 63];
  }
  // At most two bytes remain, padded to a full group: the single byte 77 gives indices 19 and 16,
  // hence "TQ==".
  const std::uint32_t reste = nbOctets - i;
  if (reste == 2) {
    const unsigned b0 = octets[i], b1 = octets[i + 1];
    *c++ = alphabet[b0 >> 2];
    *c++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *c++ = alphabet[(b1 & 15) << 2];
    *c++ = '=';
  } else if (reste == 1) {
    const unsigned b0 = octets[i];
    *c++ = alphabet[b0 >> 2];
    *c++ = alphabet[(b0 & 3) << 4];
    *c++ = '=';
    *c++ = '=';
  }
  return static_cast<std::size_t>(c - texte);
}

std::size_t decodeBase64(const char* texte, std::size_t nbLisibles, unsigned char* octets, std::size_t n)
{
  const std::size_t fin = std::min(n, nbLisibles);
  std::size_t produits = 0;
  for (std::size_t g = 0; g + 4 <= fin; g += 4) {
    int v[4];
    for (int k = 0; k < 4; ++k) v[k] = valeurs[static_cast<unsigned char>(texte[g + k])];
    if (v[0] == invalide || v[1] == invalide || v[2] == invalide || v[3] == invalide) break;
    unsigned char* o = octets + produits;
    o[0] = static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4));
    // The mask removes the bits of v[1] already used in the first byte: 16 << 4 is 256, which
    // leaves 0.
    o[1] = static_cast<unsigned char>(((v[1] << 4) | (v[2] >> 2)) & 255);
    o[2] = static_cast<unsigned char>(((v[2] << 6) | v[3]) & 255);
    // The third character is tested first, since "TQ==" has "=" in both places: it counts for one
    // byte, "TWE=" for two.
    const int compte = texte[g + 2] == '=' ? 1 : texte[g + 3] == '=' ? 2 : 3;
    produits += compte;
    if (compte < 3) break;
  }
  return produits;
}
