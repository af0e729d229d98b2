#pragma once

// Arrays of the binary VTK XML files: the byte count B as a little-endian
// 32-bit integer, Base64-encoded on its own (8 characters), then the Base64
// text of the B bytes, 4 x ceil(B / 3) characters, with nothing between them.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

// Characters of the encoded data of B bytes, without the count.
std::uint64_t longueurBase64(std::uint64_t nbOctets);

// Writes the count and the data of `nbOctets` bytes, encoded by pieces so
// that no second copy of a large array is made. Returns false when the array
// holds more bytes than the 32-bit count can say.
bool ecrisTableauBase64(std::ostream& flux, const void* octets, std::size_t nbOctets);

// Reads the 8 characters of a count at the stream's position; nothing when
// they are missing or not Base64.
std::optional<std::uint32_t> litCompteBase64(std::istream& flux);

// Reads the data of `nbOctets` bytes that follow a count and decodes them
// into `octets`. False when the stream holds fewer
// characters or they decode to fewer bytes: the caller names the array.
bool litDonneesBase64(std::istream& flux, std::uint32_t nbOctets, std::vector<unsigned char>& octets);

// Values of the host from little-endian bytes and back (identity on the
// little-endian hosts this system runs on).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "binary VTK arrays are written as the host stores them");
