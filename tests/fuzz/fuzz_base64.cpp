// The Base64 arrays of the binary VTU files: a count then its data read from
// the input; what decodes is encoded again and must read back the same, and
// any bytes written as an array must read back as they were (else the
// target aborts). The decoder alone also runs on the whole input.
#include "OutilsFuzz.h"

#include "entreesortie/TableauBase64.h"
#include "utilitaires/Base64.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void echec(const char* quoi)
{
  std::fprintf(stderr, "%s\n", quoi);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  const std::string texte(reinterpret_cast<const char*>(octets), taille);
  {
    std::istringstream flux(texte);
    const std::optional<std::uint32_t> compte = litCompteBase64(flux);
    std::vector<unsigned char> donnees;
    if (compte && litDonneesBase64(flux, *compte, donnees)) {
      if (donnees.size() != *compte) echec("the data read is not the size of its count");
      std::ostringstream ecrit;
      if (!ecrisTableauBase64(ecrit, donnees.data(), donnees.size())) echec("an array read cannot be written");
      std::istringstream relu(ecrit.str());
      std::vector<unsigned char> encore;
      const std::optional<std::uint32_t> recompte = litCompteBase64(relu);
      if (!recompte || *recompte != *compte || !litDonneesBase64(relu, *recompte, encore) || encore != donnees)
        echec("an array read, written again, does not read back the same");
    }
  }
  {
    // Any bytes as an array, and back.
    std::ostringstream ecrit;
    if (!ecrisTableauBase64(ecrit, octets, taille)) echec("an array cannot be written");
    if (ecrit.str().size() != 8 + longueurBase64(taille)) echec("an array is not the length it should be");
    std::istringstream relu(ecrit.str());
    std::vector<unsigned char> donnees;
    const std::optional<std::uint32_t> compte = litCompteBase64(relu);
    if (!compte || *compte != taille || !litDonneesBase64(relu, *compte, donnees) ||
        !std::equal(donnees.begin(), donnees.end(), octets, octets + taille))
      echec("an array written does not read back the same");
  }
  {
    // The decoder on the whole input, into the size it asks for.
    std::vector<unsigned char> sortie(3 * ((taille + 3) / 4) + 1);
    const std::size_t n = decodeBase64(texte.data(), taille, sortie.data(), taille);
    if (n > 3 * ((taille + 3) / 4)) echec("the decoder says it wrote more than it may");
  }
  return 0;
}
