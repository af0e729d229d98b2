#pragma once

// A 64-bit digest of a table of element rows ((number, process) pairs), for
// telling whether the rows changed since a system or a face search was set
// up on them. Two tables that differ only by where two entries sit (two
// vertices of an element exchanged) get different digests.

#include "parallele/PairOO.h"

#include <cstddef>
#include <cstdint>

std::uint64_t empreinteLignes(const KvPartitionnement::PairOO<int, int>* t, std::ptrdiff_t n);
