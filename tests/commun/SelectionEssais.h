#pragma once

// A test program holds the tests of every source of its folder; a CTest test
// runs those of some of its sources. The sources are named, by file name
// without their folder and separated by commas, in the environment variable
// NUV_ESSAI_SOURCES; without it every test of the program runs.

// Called after InitGoogleTest and before RUN_ALL_TESTS. Restricts the run to
// the tests defined in the named sources (a --gtest_filter given by hand
// replaces the selection). Returns false, having said why on stdout, when a
// named source defines no test of the program (a CTest test that would run
// nothing), or when two sources define a test of the same full name (a
// selection by name would run both).
bool selectionneEssaisDesSources();
