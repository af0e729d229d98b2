// Fixture of the test selection: a test that fails whenever it runs, so that a
// selection of another source passes only if it leaves this one out.
#include <gtest/gtest.h>

namespace {

TEST(SelectionB, HorsSelection) { FAIL() << "test d'une source non choisie"; }

} // namespace
