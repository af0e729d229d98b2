#include "entreesortie/TableauBase64.h"

#include "utilitaires/Base64.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

namespace {

// Bytes encoded per piece: a multiple of 3, so that only the last piece
// carries padding and the pieces join into one Base64 text.
constexpr std::size_t octetsParMorceau = 3 * 16384;

}  // namespace

std::uint64_t longueurBase64(std::uint64_t nbOctets) { return 4 * ((nbOctets + 2) / 3); }

bool ecrisTableauBase64(std::ostream& flux, const void* octets, std::size_t nbOctets)
{
  if (nbOctets > UINT32_MAX) return false;
  const std::uint32_t compte = static_cast<std::uint32_t>(nbOctets);
  unsigned char enTete[4];
  for (int k = 0; k < 4; ++k) enTete[k] = static_cast<unsigned char>(compte >> (8 * k));
  char texte[4 * (octetsParMorceau / 3)];
  flux.write(texte, static_cast<std::streamsize>(encodeBase64(enTete, 4, texte)));
  const auto* source = static_cast<const unsigned char*>(octets);
  for (std::size_t debut = 0; debut < nbOctets; debut += octetsParMorceau) {
    const std::size_t taille = std::min(octetsParMorceau, nbOctets - debut);
    flux.write(texte, static_cast<std::streamsize>(
                          encodeBase64(source + debut, static_cast<std::uint32_t>(taille), texte)));
  }
  return static_cast<bool>(flux);
}

std::optional<std::uint32_t> litCompteBase64(std::istream& flux)
{
  char texte[8];
  if (!flux.read(texte, 8)) return std::nullopt;
  unsigned char octets[6];
  if (decodeBase64(texte, 8, octets, 8) != 4) return std::nullopt;
  std::uint32_t compte = 0;
  for (int k = 0; k < 4; ++k) compte |= static_cast<std::uint32_t>(octets[k]) << (8 * k);
  return compte;
}

bool litDonneesBase64(std::istream& flux, std::uint32_t nbOctets, std::vector<unsigned char>& octets)
{
  // Grown piece by piece: a count that the file does not back ends the read
  // at its end instead of sizing memory on trust.
  octets.clear();
  std::string texte(4 * (octetsParMorceau / 3), '\0');
  unsigned char tampon[octetsParMorceau];
  for (std::size_t debut = 0; debut < nbOctets; debut += octetsParMorceau) {
    const std::size_t taille = std::min<std::size_t>(octetsParMorceau, nbOctets - debut);
    const std::size_t caracteres = longueurBase64(taille);
    if (!flux.read(texte.data(), static_cast<std::streamsize>(caracteres))) return false;
    if (decodeBase64(texte.data(), caracteres, tampon, caracteres) != taille) return false;
    octets.insert(octets.end(), tampon, tampon + taille);
  }
  return true;
}
