#pragma once

// EssaiPorteur: a field owner for the tests of mesh changes, which counts the
// notices it gets (ApresRemaillage, ApresRepartitionnement).
#include "modeles/ModeleDeChamps.h"
#include "utilitaires/Exemplaire.h"

#include <gtest/gtest.h>

namespace essai {

class EssaiPorteur : public ModeleDeChamps {
public:
  explicit EssaiPorteur(Exemplaire e) : ModeleDeChamps(e, "EssaiPorteur") {}
  explicit EssaiPorteur(ManagerDeFichier* b) : ModeleDeChamps(b) {}
  EssaiPorteur() = default;
  const char* getType() const override { return "EssaiPorteur"; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiPorteur(b); }
  Modele* Clone() const override { return new EssaiPorteur(); }
  void ApresRemaillage(KvPartitionnement::MaillageT* avant, KvPartitionnement::MaillageT* apres) override
  {
    ++avisRemaillage;
    EXPECT_NE(avant, apres);
  }
  void ApresRepartitionnement(KvPartitionnement::MaillageT* avant, KvPartitionnement::MaillageT* apres) override
  {
    ++avisRepartitionnement;
    EXPECT_NE(avant, apres);
  }
  int avisRemaillage = 0;
  int avisRepartitionnement = 0;
};

// Registers the prototype once per process.
inline void enregistreEssaiPorteur()
{
  static const bool fait = (new EssaiPorteur(exemplaire), true);
  (void)fait;
}

} // namespace essai
