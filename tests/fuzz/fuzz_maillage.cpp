// Text mesh files: the sequential reader (Maillage) and the distributed one
// (MaillageT from a mesh file).
#include "OutilsFuzz.h"

#include "maillage/Maillage.h"
#include "parallele/MaillageT.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille == 0) return 0;
  const bool distribue = octets[0] & 1;
  const std::string fichier = fuzz::ecrit("maillage.t", octets + 1, taille - 1);
  fuzz::executeProtege([&] {
    if (distribue) {
      KvPartitionnement::MaillageT maillage(1, 0, fichier.c_str());
    } else {
      Maillage maillage(fichier, 0);
    }
  });
  return 0;
}
