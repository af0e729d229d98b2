// Domain files of the distributed mesh: pairs (".T") or plain node numbers
// (".t").
#include "OutilsFuzz.h"

#include "parallele/MaillageT.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille == 0) return 0;
  const std::string fichier = fuzz::ecrit((octets[0] & 1) ? "domaine.T" : "domaine.t", octets + 1, taille - 1);
  fuzz::executeProtege([&] { KvPartitionnement::MaillageT maillage(1, fichier.c_str()); });
  return 0;
}
