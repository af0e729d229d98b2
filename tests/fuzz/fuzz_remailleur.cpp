// The mesher's file pair read back without exchange: the interface
// container (block "B": the locked nodes) and the mesh container (blocks
// "M", "S" and "QualiteN"), into a part of a 2D or 3D mesh.
//
// The first byte chooses the dimension; the rest is the two files separated
// by the byte sequence "@@@".
#include "OutilsFuzz.h"

#include "parallele/MaillageT.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille == 0) return 0;
  fuzz::vide();
  const int dimension = 2 + octets[0] % 2;
  const std::string texte(reinterpret_cast<const char*>(octets + 1), taille - 1);
  const std::size_t separation = texte.find("@@@");
  const std::string interfaces = texte.substr(0, separation);
  const std::string maillage = separation == std::string::npos ? std::string() : texte.substr(separation + 3);
  const std::string b = fuzz::ecrit("b.kwd", reinterpret_cast<const std::uint8_t*>(interfaces.data()), interfaces.size());
  const std::string m = fuzz::ecrit("m.kwd", reinterpret_cast<const std::uint8_t*>(maillage.data()), maillage.size());
  fuzz::executeProtege([&] {
    KvPartitionnement::MaillageT partie(0, dimension, dimension + 1);
    partie.lireFichiersRemailleur(b, m);
  });
  return 0;
}
