#pragma once

// Sets the process-wide verbose flag for a scope (off by default) and puts
// the previous value back at its end.
#include "utilitaires/Drapeaux.h"

namespace essai {

struct Bavard {
  bool avant = modeVerbeux;
  explicit Bavard(bool v = false) { modeVerbeux = v; }
  ~Bavard() { modeVerbeux = avant; }
  Bavard(const Bavard&) = delete;
  Bavard& operator=(const Bavard&) = delete;
};

} // namespace essai
