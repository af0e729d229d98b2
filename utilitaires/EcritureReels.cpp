#include "utilitaires/EcritureReels.h"

#include <charconv>
#include <cstdint>
#include <cstring>

// v = m 2^e, m an integer of at most 53 bits. Its digits at precision P are
// the integer part of v 10^k, k = P - 1 - E with E = floor(log10 v), rounded
// to nearest with ties to even on the exact remainder. For 0 <= k <= 32,
// v 10^k = m 5^k 2^(e + k) and m 5^k < 2^53 5^32 < 2^128: one 128-bit
// product and a shift give the integer part and the exact remainder.
// Magnitudes outside that range (below about 10^(P - 33), or from 10^P up)
// are handed to std::to_chars.

namespace {

using Entier128 = unsigned __int128;

struct PuissancesDeCinq {
  Entier128 p[33];
  constexpr PuissancesDeCinq() : p()
  {
    p[0] = 1;
    for (int k = 1; k < 33; ++k) p[k] = p[k - 1] * 5;
  }
};
constexpr PuissancesDeCinq cinq;

struct PuissancesDeDix {
  std::uint64_t p[19];
  constexpr PuissancesDeDix() : p()
  {
    p[0] = 1;
    for (int k = 1; k < 19; ++k) p[k] = p[k - 1] * 10;
  }
};
constexpr PuissancesDeDix dix;

char* ecritParBibliotheque(char* texte, double v, int precision)
{
  return std::to_chars(texte, texte + 32, v, std::chars_format::general, precision).ptr;
}

// floor(x log10 2), exact for |x| <= 2620.
int log10DePuissanceDeDeux(int x) { return (x * 315653) >> 20; }

// The integer part q of m 2^e 10^k, whether the rest is zero and where it
// lies against one half (-1 below, 0 at, 1 above); false when q does not
// fit 64 bits.
bool echelonne(std::uint64_t m, int e, int k, std::uint64_t& q, bool& resteNul, int& reste)
{
  const Entier128 produit = static_cast<Entier128>(m) * cinq.p[k];
  const int t = e + k;
  if (t >= 0) {
    if (t >= 64 || (produit >> (64 - t)) != 0) return false;
    q = static_cast<std::uint64_t>(produit << t);
    resteNul = true;
    reste = -1;
    return true;
  }
  const int s = -t;
  if (s >= 128) return false;
  const Entier128 entier = produit >> s;
  if ((entier >> 64) != 0) return false;
  q = static_cast<std::uint64_t>(entier);
  const Entier128 fraction = produit & ((static_cast<Entier128>(1) << s) - 1);
  const Entier128 moitie = static_cast<Entier128>(1) << (s - 1);
  resteNul = fraction == 0;
  reste = fraction < moitie ? -1 : fraction == moitie ? 0 : 1;
  return true;
}

constexpr char deuxChiffres[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";

// The 8 digits of x < 10^8, leading zeros included.
void huitChiffres(std::uint32_t x, char* texte)
{
  const std::uint32_t a = x / 10000, b = x % 10000;
  std::memcpy(texte, deuxChiffres + 2 * (a / 100), 2);
  std::memcpy(texte + 2, deuxChiffres + 2 * (a % 100), 2);
  std::memcpy(texte + 4, deuxChiffres + 2 * (b / 100), 2);
  std::memcpy(texte + 6, deuxChiffres + 2 * (b % 100), 2);
}

char* copie(char* texte, const char* source, int n)
{
  std::memcpy(texte, source, static_cast<std::size_t>(n));
  return texte + n;
}

} // namespace

char* ecritReelGeneral(char* texte, double v, int precision)
{
  if (precision < 1 || precision > 17) return ecritParBibliotheque(texte, v, precision);
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negatif = (bits >> 63) != 0;
  const int exposant = static_cast<int>(bits >> 52 & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  if (exposant == 0x7ff || exposant == 0) {
    // Infinities, NaN and subnormals to the library; zeros here.
    if (exposant == 0x7ff || m != 0) return ecritParBibliotheque(texte, v, precision);
    if (negatif) *texte++ = '-';
    *texte++ = '0';
    return texte;
  }
  m |= std::uint64_t{1} << 52;
  const int e = exposant - 1075;
  // floor(log10 v) is this or one more: then the integer part has one
  // digit too many, whose value joins the rest.
  int E = log10DePuissanceDeDeux(e + 52);
  const int k = precision - 1 - E;
  std::uint64_t q = 0;
  bool resteNul = true;
  int reste = 0;
  if (k < 0 || k > 32 || !echelonne(m, e, k, q, resteNul, reste) || q < dix.p[precision - 1])
    return ecritParBibliotheque(texte, v, precision);
  if (q >= dix.p[precision]) {
    const int dernier = static_cast<int>(q % 10);
    q /= 10;
    ++E;
    reste = dernier < 5 ? -1 : dernier > 5 || !resteNul ? 1 : 0;
  }
  if (reste > 0 || (reste == 0 && (q & 1) != 0)) ++q;
  if (q == dix.p[precision]) {
    q = dix.p[precision - 1];
    ++E;
  }

  // %g: trailing zeros dropped, exponent notation below 1e-4 or from
  // 10^precision. The precision's digits are the last of 24.
  char bloc[24];
  huitChiffres(static_cast<std::uint32_t>(q / 10000000000000000ull), bloc);
  huitChiffres(static_cast<std::uint32_t>(q / 100000000 % 100000000), bloc + 8);
  huitChiffres(static_cast<std::uint32_t>(q % 100000000), bloc + 16);
  const char* chiffres = bloc + 24 - precision;
  int n = precision;
  while (chiffres[n - 1] == '0') --n;
  if (negatif) *texte++ = '-';
  if (E < -4 || E >= precision) {
    *texte++ = chiffres[0];
    if (n > 1) {
      *texte++ = '.';
      texte = copie(texte, chiffres + 1, n - 1);
    }
    *texte++ = 'e';
    *texte++ = E < 0 ? '-' : '+';
    const int a = E < 0 ? -E : E;
    if (a < 10) *texte++ = '0';
    return std::to_chars(texte, texte + 4, a).ptr;
  }
  if (E >= 0) {
    if (n <= E + 1) {
      texte = copie(texte, chiffres, n);
      std::memset(texte, '0', static_cast<std::size_t>(E + 1 - n));
      return texte + (E + 1 - n);
    }
    texte = copie(texte, chiffres, E + 1);
    *texte++ = '.';
    return copie(texte, chiffres + E + 1, n - E - 1);
  }
  *texte++ = '0';
  *texte++ = '.';
  std::memset(texte, '0', static_cast<std::size_t>(-E - 1));
  texte += -E - 1;
  return copie(texte, chiffres, n);
}
