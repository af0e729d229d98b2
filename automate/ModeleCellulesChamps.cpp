/*
 * Creates the automaton's work fields, finds them again by name, and refills the per-element zone
 * marks and counters. The creation and retrieval methods share the same literal field names, so a
 * name changed in one must change in the other. The pointers that actualiseChamps stores in
 * champsParametres are what calculeZones reads, by position, to find the automaton's zone.
 */
#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/Structure.h"
#include "champs/parallele/ChampsPar.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"

#include <string>

void ModeleCellules::creeChampsAuxiliaires()
{
  Partitionnement* p = donnePartitionnement();
  if (!p) ErreurFatale("Erreur : ModeleCellules %s : pas de maillage (Dependance.Maillage)\n", nom.c_str());
  zoneComplete = new P0_Scalaire_Par(p, "_ZoneComplete_caM", 0);
  zoneLiquide = new P0_Scalaire_Par(p, "_ZoneLiquide_caM", 0);
  coeffsInterpolation = new P1_Scalaire_Par(p, "_InterpCoeffs_caM", 0);
  nbCaptures = new P0_Scalaire_Par(p, "_NbCaptures_caM", 0);
  nbSites = new P0_Scalaire_Par(p, "_NbSites_caM", 0);
  elementsBordures = new P0_Scalaire_Par(p, "_ElementsBordures_caM", 0);
  // The border marks are computed only here; afterwards the field is found again by name like the
  // others. The computation sums over processes, so every process has to come through here.
  IdentifieElementsBordure(elementsBordures);

  // Variable fields travel with the mesh at every remeshing and
  // repartitioning; the structures' nodal fields are rebuilt instead.
  for (CA::Structure* s : structures) {
    s->creeChampsZone(p);
    ajouteChampVariable(s->donneChampZone());
    ajouteChampVariable(s->donneChampZoneLS());
    ajouteChampVariable(s->donneChampZoneCellules());
  }
  for (Champ_Par* c : {zoneComplete, zoneLiquide, coeffsInterpolation, elementsBordures, nbCaptures, nbSites})
    ajouteChampVariable(c);
}

void ModeleCellules::retrouveChampsAuxiliaires()
{
  zoneComplete = donneChampLocal("_ZoneComplete_caM");
  zoneLiquide = donneChampLocal("_ZoneLiquide_caM");
  coeffsInterpolation = donneChampLocal("_InterpCoeffs_caM");
  elementsBordures = donneChampLocal("_ElementsBordures_caM");
  nbCaptures = donneChampLocal("_NbCaptures_caM");
  nbSites = donneChampLocal("_NbSites_caM");
  for (CA::Structure* s : structures) {
    const std::string& n = s->donneNom();
    // The lookup key is the prefix followed by the structure's name, so structure A looks for
    // _Zone_caP_A; two structures of one name would get the same fields.
    s->setChampZone(donneChampLocal(("_Zone_caP_" + n).c_str()));
    s->setChampZoneLS(donneChampLocal(("_ZoneLS_caP_" + n).c_str()));
    s->setChampZoneCellules(donneChampLocal(("_ZoneCellules_caP_" + n).c_str()));
    // The partition comes from the field just looked up; when that lookup gives null, the nodal
    // fields are left as they are.
    if (zoneComplete) s->recreeChampsNodaux(zoneComplete->getPartitionnement());
  }
}

void ModeleCellules::calculeZones()
{
  // The zone is the third parameter field by position; with fewer than three parameters it stays
  // null and the check below ends the run.
  const Champ_Par* zone = champsParametres.size() > 2 ? champsParametres[2] : nullptr;
  if (!zoneComplete || !zoneLiquide || !nbCaptures || !nbSites || !zone)
    ErreurFatale("Erreur : ModeleCellules %s : champs de travail ou zone de l'automate absents\n", nom.c_str());
  const int nbElements = zoneComplete->getPartitionnement()->donneMaillage()->nbElementsLocaux();
  for (int i = 0; i < nbElements; ++i) {
    double complete = 0.0, liquide = 0.0;
    if (zone->getValeur(i, 0) != 0.0) {
      // An element of the automaton's zone starts as liquid, and one structure with a nonzero cell
      // zone is enough to clear that. With two structures whose zones are 1 and 0 and whose cell
      // zones are both 0, the element gets complete = 1 and liquid = 1. Outside the automaton's
      // zone both stay 0.
      liquide = 1.0;
      for (const CA::Structure* s : structures) {
        if (s->donneChampZone() && s->donneChampZone()->getValeur(i, 0) != 0.0) complete = 1.0;
        if (s->donneChampZoneCellules() && s->donneChampZoneCellules()->getValeur(i, 0) != 0.0) liquide = 0.0;
      }
    }
    *zoneComplete->getAdresseValeur(i, 0) = complete;
    *zoneLiquide->getAdresseValeur(i, 0) = liquide;
    *nbCaptures->getAdresseValeur(i, 0) = 0.0;
    *nbSites->getAdresseValeur(i, 0) = 0.0;
  }
}

void ModeleCellules::actualiseChamps()
{
  champsParametres.resize(nbChampsParametres, nullptr);
  for (int i = 0; i < nbChampsParametres; ++i) champsParametres[i] = donneChampParametre(nomsChampsParametres[i].c_str());
  champsSolutions.resize(nbChampsSolutions, nullptr);
  for (int i = 0; i < nbChampsSolutions; ++i) champsSolutions[i] = donneChampLocal(nomsChampsSolutions[i].c_str());
  Partitionnement* p = donnePartitionnement();
  const int dimension = p && p->donneMaillage() ? p->donneMaillage()->donneDimension() : 0;
  for (CA::Structure* s : structures) {
    const std::vector<std::string>& parametres = s->nomsParametre();
    for (std::size_t i = 0; i < parametres.size(); ++i)
      s->setChampParametre(static_cast<int>(i), donneChampParametre(parametres[i].c_str()));
    const std::vector<std::string>& solutions = s->nomsSolution();
    for (std::size_t i = 0; i < solutions.size(); ++i)
      s->setChampSolution(static_cast<int>(i), donneChampLocal(solutions[i].c_str()));
    // Runs once this structure's field pointers are renewed; without a mesh the dimension passed
    // is 0.
    s->recreeObjetsLocaux(dimension);
  }
  if (!nomChampFrequence.empty()) {
    const Champ_Par* f = donneChampParametre(nomChampFrequence.c_str());
    // Only the first value counts, cut toward zero (10.9 gives 10); a field that is absent or has
    // no values leaves the current frequency in place.
    if (f && f->getValeurs()) frequenceSortie = static_cast<int>(f->donneValeurs(0)[0]);
  }
}
