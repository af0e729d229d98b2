// The automaton's restart from the ASCII cell pieces of an earlier run: the
// pieces' layout (cell count, arrays and their form), the values of each
// array read cell by cell, the placement of the cells on the mesh and the
// counter the run goes on from.
//
// Each input runs on a fresh model of the transfer tests' fixture (a
// rectangle of 16 triangles, one process, its cells filled). The first byte
// chooses whether the model places the cells itself (bit 0, "AllocationAuto")
// and whether it has two structures (bit 1). The rest is lines: the first is
// the restart entry's counter, the next ones piece 0, optionally followed by
// a line "%%" and piece 1.
#include "SupportsFuzz.h"

#include "automate/AutomateTransfertsEssai.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::initialiseSupportsEtFixtures(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 1) return 0;
  fuzz::vide();
  const bool allocationAuto = octets[0] & 1;
  const int nbStructures = 1 + ((octets[0] >> 1) & 1);
  std::string texte(reinterpret_cast<const char*>(octets + 1), taille - 1);
  const std::size_t finLigne = texte.find('\n');
  const std::string compteur = texte.substr(0, finLigne);
  texte = finLigne == std::string::npos ? std::string() : texte.substr(finLigne + 1);
  // A counter is part of the pieces' names.
  if (compteur.find('/') != std::string::npos || compteur.find('\0') != std::string::npos || compteur.size() > 32)
    return 0;
  const std::string piece0 = fuzz::separeAnnexe(texte, "reprise-1_0_" + compteur + ".vtu");
  fuzz::ecrit("reprise-0_0_" + compteur + ".vtu", reinterpret_cast<const std::uint8_t*>(piece0.data()), piece0.size());

  fuzz::executeProtege([&] {
    transferts::Automate a(transferts::tranchesRectangle(1), nbStructures);
    a.remplit();
    a.zone->initialise(1.0);
    a.modele.zoneLiquide->initialise(1.0);
    a.modele.allocationAuto = allocationAuto;
    a.repriseDe(fuzz::dossier() + "/reprise", compteur.c_str());
    if (allocationAuto)
      for (int e = 0; e < a.maillage()->nbElementsLocaux(); ++e) *a.etat->getAdresseValeur(e, 0) = 0.0;
    a.modele.lisEntreeReprise(0, a.etat);
    a.modele.termineReprise();
  });
  return 0;
}
