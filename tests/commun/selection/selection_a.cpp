// Fixture of the test selection: the test a selection of this source runs.
#include <gtest/gtest.h>

namespace {

TEST(SelectionA, Passe) {}

} // namespace
