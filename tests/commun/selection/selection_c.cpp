// Fixture of the test selection: a test of the same full name as one of
// selection_a.cpp, which a program holding both refuses to run.
#include <gtest/gtest.h>

namespace {

TEST(SelectionA, Passe) {}

} // namespace
