#include "utilitaires/Drapeaux.h"

bool modeVerbeux = true;
bool modeRapports = false;
bool traceCompactage = false;
