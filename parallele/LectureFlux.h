#pragma once

#include <istream>

namespace KvPartitionnement {

// Bytes left in the stream after its position, -1 when it cannot tell. The
// readers use it to refuse counts that the rest of a file cannot hold before
// they allocate anything.
inline long long octetsRestants(std::istream& flux)
{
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

} // namespace KvPartitionnement
