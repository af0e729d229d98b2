// Faults of the automaton model's exchanges and projections, one scenario
// per run (the first argument); each must end the job with its message and
// status 1 on every process, never go on:
//
//   type      a ghost cell arrives with a type code no cell class has (7)
//   fraction  a nodal fraction above 1 after the projection
#include <petscsys.h>

#include "CellulesBorduresEssai.h"
#include "automate/DonneesCellulaire.h"
#include "automate/LoisCroissance.h"
#include "automate/Structure.h"
#include "automate/VoisinageCellulaire.h"
#include "commun/BlocsEssai.h"
#include "parallele/ContexteParallele.h"

#include <cstdio>
#include <string>

namespace {

class CelluleRefusee : public DonneesCellulaire {
public:
  CelluleRefusee(int type, double fraction) : type(type), fraction(fraction) {}
  void libere() override { delete this; }
  int donneType() const override { return type; }
  bool estEvolutif() const override { return false; }
  bool estActif() const override { return true; }
  double donneFraction(int) const override { return fraction; }
  int donneStructureId(int) const override { return 0; }

private:
  int type;
  double fraction;
};

} // namespace

int main(int argc, char** argv)
{
  if (PetscInitializeNoArguments() != 0) return 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    const std::string scenario = argc > 1 ? argv[1] : "";
    essai_bordures::ModeleEssai etat(essai_bordures::rectangleDecale(4, 2), 0.25);

    if (scenario == "type") {
      // Every cell of the last process has the unknown code 7.
      const bool dernier = contexte.donneRang() == contexte.donneNbProcesseurs() - 1;
      etat.remplit([&](std::uint32_t, int) -> DonneesCellulaire* {
        if (dernier) return new CelluleRefusee(7, 1.0);
        return DCLiquide::instance();
      });
      auto voisinage = etat.modele.creeVoisinageCellulaire(2);
      etat.modele.construitListesHalo(*voisinage);
      etat.modele.echangeCellulesFantomes();
    } else if (scenario == "fraction") {
      BlocsEssai blocs;
      auto b = blocs.bloc("{ Nom= S0 } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 } "
                          "{ NbTermes= 1 } } { NbChampSolution= 3 } { ChampSolution= F0 F1 F2 } "
                          "{ NbChampParametre= 4 } { ChampParametre= T A A W }");
      auto* structure = new CA::StructurePuissance(*b);
      structure->creeChampsZone(etat.partitionnement.get());
      for (Champ_Par* c : {structure->donneChampZone(), structure->donneChampZoneLS(), structure->donneChampZoneCellules()})
        etat.champs.emplace_back(c);
      const char* types[] = {"P1_Scalaire_Par", "P1_Scalaire_Par", "P0_Scalaire_Par"};
      for (int i = 0; i < 3; ++i) {
        etat.champs.emplace_back(creeChamp_ParVide(etat.partitionnement.get(), types[i], "F", 1, 0));
        structure->setChampSolution(i, etat.champs.back().get());
      }
      etat.champs.emplace_back(creeChamp_ParVide(etat.partitionnement.get(), "P0_Scalaire_Par", "Charge", 1, 0));
      etat.modele.champsSolutions.push_back(etat.champs.back().get());
      etat.modele.structures.push_back(structure);
      etat.remplit([](std::uint32_t, int) -> DonneesCellulaire* { return new CelluleRefusee(2, 1.0000001); });
      etat.modele.interpoleStructuresAuxNoeuds();
    }
    std::printf("termine sans erreur\n");
  }
  PetscFinalize();
  return 0;
}
