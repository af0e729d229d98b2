/*
 * Checks which format strings FormatNumeroIncrement::lit accepts and the text that formatte gives
 * for them.
 */
#include "utilitaires/NumeroIncrement.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatNumeroIncrement, AcceptsOnlyPlainAndZeroFilledDecimal)
{
  struct Cas { const char* format; int numero; const char* attendu; };
  // The sign counts in the width, so -3 under %04d gives -003, and a number wider than its field
  // is kept whole, as 12345 under %02d.
  const Cas cas[] = {
      {"%05d", 12, "00012"}, {"%03d", 7, "007"}, {"%01d", 123, "123"}, {"%09d", 42, "000000042"},
      {"%d", 15, "15"}, {"%d", 0, "0"}, {"%04d", -3, "-003"}, {"%02d", 12345, "12345"},
      {"%d", -2147483647 - 1, "-2147483648"},
  };
  for (const Cas& c : cas) {
    const auto format = FormatNumeroIncrement::lit(c.format);
    ASSERT_TRUE(format) << c.format;
    EXPECT_EQ(format->formatte(c.numero), c.attendu) << c.format << " " << c.numero;
  }
  // A default-constructed format gives the same text as %05d here.
  EXPECT_EQ(FormatNumeroIncrement().formatte(12), "00012");
  for (const char* refuse : {"", "%s", "%n", "%5d", "%00d", "%010d", "%05x", "%05d%s", "x%05d", "%05ld", "%-5d", "%+d", "%05"})
    EXPECT_FALSE(FormatNumeroIncrement::lit(refuse)) << "\"" << refuse << "\"";
}

}  // namespace
