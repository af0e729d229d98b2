#pragma once

// Base64 of RFC 4648 (standard alphabet, "=" padding), as the binary VTU
// files store their arrays.

#include <cstddef>
#include <cstdint>

// Writes the Base64 text of the `nbOctets` bytes at `octets` into `texte`,
// without terminating zero, and returns its length, 4 x ceil(nbOctets / 3).
// `texte` must hold that many characters.
std::size_t encodeBase64(const unsigned char* octets, std::uint32_t nbOctets, char* texte);

// Decodes the first `n` characters of `texte` (of which `nbLisibles` may be
// read) into `octets` and returns the number of bytes produced. Only whole
// groups of four characters lying below both counts are decoded: a trailing
// partial group is ignored, so nothing past `n` is ever read. Decoding stops
// after the first group that holds "=" (it counts for 1 or 2 bytes) and before
// a group holding a character outside the alphabet. A group always writes
// three bytes, so `octets` must hold 3 x ceil(n / 4) bytes.
std::size_t decodeBase64(const char* texte, std::size_t nbLisibles, unsigned char* octets, std::size_t n);
