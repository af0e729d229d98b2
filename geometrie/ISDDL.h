#pragma once

// Imposed degrees of freedom, entry by entry, from the rules of ReglesDDL
// with the values of each rule's "Valeurs". Input 0 holds the entry's point,
// input k - 1 the field of number k; output 0 receives the codes, output 1
// the imposed values (d components each), output 2 the priority reached. The
// outputs are merged into what they hold: the model starts them (a priority
// below every rule's, codes of 0) with "Initialise".

#include "geometrie/ReglesDDL.h"
#include "modeles/particulaire/ItemSolveur.h"

namespace nuv {

class ISDDL : public ItemSolveurEnregistre<ISDDL>
{
public:
  static constexpr const char* nomClasse = "ISDDL";
  using ItemSolveurEnregistre::ItemSolveurEnregistre;
  ISDDL() = default;
  explicit ISDDL(ManagerDeFichier* bloc) : regles(*bloc, true) {}

  // The geometres are looked up once per sweep, before its first entry.
  void prepare() override { regles.resoutGeometres(); }
  void calcule() override;

private:
  ReglesDDL regles;
};

void enregistreISDDL();

} // namespace nuv
