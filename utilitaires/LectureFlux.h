#pragma once

// Small helpers of the text readers (mesh, domain and data files).

#include <istream>
#include <string>

// Bytes left in the stream after its position, -1 when it cannot tell (the
// stream is then left where it was). The readers use it to refuse counts that
// the rest of a file cannot hold before they allocate anything.
inline long long octetsRestants(std::istream& flux)
{
  // A last read that ran into the end of the input (a header without a line
  // end) leaves nothing; tellg would fail there and the check be skipped.
  if (flux.eof()) return 0;
  const std::streampos ici = flux.tellg();
  if (ici < 0) return -1;
  flux.seekg(0, std::ios::end);
  const std::streampos fin = flux.tellg();
  flux.seekg(ici);
  if (fin < 0 || !flux) {
    flux.clear();
    flux.seekg(ici);
    return -1;
  }
  return static_cast<long long>(fin - ici);
}

// The first token of `octets`, tokens being separated by space, tab, carriage
// return and line feed; empty when there is none.
inline std::string premierMot(const std::string& octets)
{
  const char* blancs = " \t\r\n";
  const std::size_t debutMot = octets.find_first_not_of(blancs);
  if (debutMot == std::string::npos) return std::string();
  const std::size_t finMot = octets.find_first_of(blancs, debutMot);
  return octets.substr(debutMot, finMot == std::string::npos ? std::string::npos : finMot - debutMot);
}
