#pragma once

// The parallel context of an MPI test executable, built once after MPI starts
// (the shared MPI main builds none) and released before MPI ends. Including
// this header in any source of the executable installs it; the inline variable
// registers it once however many sources include it.
#include "parallele/ContexteParallele.h"

#include <petscsys.h>

#include <gtest/gtest.h>

class EnvironnementContexte : public testing::Environment
{
public:
  void SetUp() override
  {
    contexte = new ContexteParallele(0, PETSC_COMM_WORLD);
    contexteParallele = contexte;
  }
  void TearDown() override
  {
    contexteParallele = nullptr;
    delete contexte;
    contexte = nullptr;
  }

private:
  ContexteParallele* contexte = nullptr;
};

inline testing::Environment* const environnementContexte =
    testing::AddGlobalTestEnvironment(new EnvironnementContexte);

inline int rangEssai() { return contexteParallele->donneRang(); }
inline int nbProcsEssai() { return contexteParallele->donneNbProcesseurs(); }
