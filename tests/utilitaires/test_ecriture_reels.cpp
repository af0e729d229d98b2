// The fast "%.<p>g" writer against std::to_chars, the form it must repeat
// byte for byte.
#include "utilitaires/EcritureReels.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The result of ecritReelGeneral bounds the string, so the buffer needs no closing zero. At 17
// digits the longest text is 24 characters (sign, digits, point and an exponent such as e-308),
// which fits in 32.
std::string rapide(double v, int p)
{
  char texte[32];
  return std::string(texte, ecritReelGeneral(texte, v, p));
}

std::string bibliotheque(double v, int p)
{
  char texte[64];
  return std::string(texte, std::to_chars(texte, texte + sizeof texte, v, std::chars_format::general, p).ptr);
}

// Compares every precision 1 to 17; true when all agree.
::testing::AssertionResult memeTexte(double v)
{
  // 17 significant digits are enough to tell any two doubles apart.
  for (int p = 1; p <= 17; ++p) {
    const std::string a = rapide(v, p), b = bibliotheque(v, p);
    // Comparing texts rather than values lets NaN be checked and keeps "-0" distinct from "0".
    if (a != b) {
      char valeur[40];
      // "%a" prints the double exactly in hexadecimal, so a failing value can be entered again
      // without rounding.
      std::snprintf(valeur, sizeof valeur, "%a", v);
      return ::testing::AssertionFailure() << "v = " << valeur << ", precision " << p << ": \"" << a
                                           << "\" against \"" << b << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(EcritureReels, FormesDeReference)
{
  // The texts themselves, where the layout turns: fixed or exponent form,
  // ties to even, a rounding that carries into a new digit.
  const struct {
    double v;
    int p;
    // The form is chosen after rounding: 999999.5 at 6 digits is a tie that goes up to 1000000,
    // whose exponent 6 is no longer below the precision, hence "1e+06". Ties go to the even digit:
    // 0.125 gives "0.12" but 0.375 gives "0.38".
    const char* texte;
  } cas[] = {{0.0, 6, "0"},
             {-0.0, 6, "-0"},
             {1.0, 17, "1"},
             {0.1, 17, "0.10000000000000001"},
             {0.1, 6, "0.1"},
             {123456.0, 6, "123456"},
             {1234567.0, 6, "1.23457e+06"},
             {0.0001, 6, "0.0001"},
             {0.00001, 6, "1e-05"},
             {-2.5e-7, 6, "-2.5e-07"},
             {0.125, 2, "0.12"},
             {0.375, 2, "0.38"},
             {2.5, 1, "2"},
             {9.9999999, 6, "10"},
             {999999.5, 6, "1e+06"},
             {181.0, 9, "181"},
             {1.0 / 3.0, 17, "0.33333333333333331"},
             {100.0, 2, "1e+02"}};
  for (const auto& c : cas) {
    EXPECT_EQ(rapide(c.v, c.p), c.texte) << c.v << " at precision " << c.p;
    EXPECT_TRUE(memeTexte(c.v));
  }
}

TEST(EcritureReels, BornesEtValeursSpeciales)
{
  // Values next to a change of form matter here: the double just below 1e-4 needs an exponent at
  // 17 digits but rounds to "0.0001" at 6.
  const double speciales[] = {std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              1e-17,
                              1e-16,
                              1e16,
                              1e17,
                              9007199254740993.0,
                              std::nextafter(1e-4, 0.0),
                              std::nextafter(1.0, 0.0),
                              std::nextafter(1.0, 2.0)};
  for (const double v : speciales) EXPECT_TRUE(memeTexte(v));
  for (int k = -1074; k <= 1023; ++k) EXPECT_TRUE(memeTexte(std::ldexp(1.0, k)));
  // The range overshoots on purpose: the lowest powers underflow to 0 and the last ones overflow
  // to infinity.
  for (int k = -330; k <= 310; ++k) EXPECT_TRUE(memeTexte(std::pow(10.0, k)));
}

TEST(EcritureReels, ValeursDecimalesEtAleatoires)
{
  // Short decimals and halves (the exact ties), then random magnitudes and
  // random bit patterns.
  for (int i = -3000; i <= 3000; ++i) {
    ASSERT_TRUE(memeTexte(i * 0.001));
    // Sixty-fourths are exact in binary, so cutting them short meets true ties: 1/64 is 0.015625,
    // which at 4 digits must give 0.01562.
    ASSERT_TRUE(memeTexte(i / 64.0));
    ASSERT_TRUE(memeTexte(i * 1e5 + 0.5));
  }
  std::mt19937_64 alea(20261220u);
  // Drawing the exponent, not the value, spreads the magnitudes evenly from 1e-40 to 1e40.
  std::uniform_real_distribution<double> exposant(-40.0, 40.0);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::pow(10.0, exposant(alea));
    ASSERT_TRUE(memeTexte(i % 2 ? -v : v));
  }
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = alea();
    double v;
    // Copying the bytes is the defined way to read these bits as a double; they may form
    // subnormals, infinities or NaN.
    std::memcpy(&v, &bits, sizeof v);
    ASSERT_TRUE(memeTexte(v));
  }
}

TEST(EcritureReels, FlottantsElargis)
{
  // A float written through its double gives the text of the float itself.
  std::mt19937 alea(7u);
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(alea());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    char attendu[64];
    // Widening a float is exact, so both writers round the same value; 9 digits identify any
    // float.
    const std::string b(attendu, std::to_chars(attendu, attendu + sizeof attendu, f, std::chars_format::general, 9).ptr);
    ASSERT_EQ(rapide(f, 9), b) << "float bits " << bits;
  }
}

} // namespace
