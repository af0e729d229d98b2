// Main of the sequential test programs: GoogleTest's own, with the tests
// restricted to the sources a CTest test names (see SelectionEssais.h).
#include "SelectionEssais.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  if (!selectionneEssaisDesSources()) return 1;
  return RUN_ALL_TESTS();
}
