#pragma once

// Imposed degrees of freedom, entry by entry, from the rules of ReglesDDL.
// Input 0 holds the entry's point, input k - 1 the field of number k; output
// 0 receives the codes, output 1 the imposed values (d components each),
// output 2 the priority reached. The outputs are merged into what they hold:
// the model starts them (a priority below every rule's, codes of 0) with
// "Initialise".
//
// ISDDL imposes each rule's "Valeurs"; ISDDLChamp imposes, whatever rule
// applies, the values of input 1 at the entry (d components), so that the
// imposed values may vary in space and time.

#include "champs/ItemChamp.h"
#include "geometrie/ReglesDDL.h"
#include "modeles/particulaire/ItemSolveur.h"

#include <vector>

namespace nuv {

template <class D>
class ItemDegresImposes : public ItemSolveurEnregistre<D>
{
public:
  using ItemSolveurEnregistre<D>::ItemSolveurEnregistre;
  ItemDegresImposes() = default;
  ItemDegresImposes(ManagerDeFichier* bloc, bool avecValeurs) : regles(*bloc, avecValeurs, D::nomClasse) {}

  // The geometres are looked up once per sweep, before its first entry.
  void prepare() override { regles.resoutGeometres(); }

protected:
  // The rules at the current entry; `imposees` null: each rule's "Valeurs".
  void appliqueRegles(const double* imposees) const
  {
    const auto d = static_cast<unsigned>(regles.dimension());
    this->exigeComposantes(this->sortie(0), d, "solution", 0);
    this->exigeComposantes(this->sortie(1), d, "solution", 1);
    this->exigeComposantes(this->sortie(2), 1, "solution", 2);
    // Every field rule's view must be there (entree checks the position).
    if (const int n = regles.plusGrandNumeroChamp(); n > 0)
      this->exigeComposantes(this->entree(n - 1), 1, "parametre", n - 1);
    const double* point = regles.aDesGeometres() ? this->entree(0).getValeurs() : nullptr;
    static const std::vector<ItemChamp*> aucune;
    regles.applique(point, this->parametres ? *this->parametres : aucune, this->sortie(0), this->sortie(1),
                    this->sortie(2), imposees);
  }

  ReglesDDL regles;
};

class ISDDL : public ItemDegresImposes<ISDDL>
{
public:
  static constexpr const char* nomClasse = "ISDDL";
  using ItemDegresImposes::ItemDegresImposes;
  ISDDL() = default;
  explicit ISDDL(ManagerDeFichier* bloc) : ItemDegresImposes(bloc, true) {}
  void calcule() override { appliqueRegles(nullptr); }
};

class ISDDLChamp : public ItemDegresImposes<ISDDLChamp>
{
public:
  static constexpr const char* nomClasse = "ISDDLChamp";
  using ItemDegresImposes::ItemDegresImposes;
  ISDDLChamp() = default;
  explicit ISDDLChamp(ManagerDeFichier* bloc) : ItemDegresImposes(bloc, false) {}
  void calcule() override;
};

void enregistreISDDL();
void enregistreISDDLChamp();

} // namespace nuv
