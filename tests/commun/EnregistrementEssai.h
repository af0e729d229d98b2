#pragma once

// Start-up registration of a test executable: runs once per process before
// the tests, and keeps what it printed in listingEnregistrement. Including
// this header in any source of the executable installs it; the inline
// variables register it once however many sources include it.
#include "enregistrement/Enregistrement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

inline std::string listingEnregistrement;

class EnvironnementEnregistrement : public testing::Environment
{
public:
  void SetUp() override
  {
    testing::internal::CaptureStdout();
    enregistreExemplaires();
    std::fflush(stdout);
    listingEnregistrement = testing::internal::GetCapturedStdout();
  }
};

inline testing::Environment* const environnementEnregistrement =
    testing::AddGlobalTestEnvironment(new EnvironnementEnregistrement);
