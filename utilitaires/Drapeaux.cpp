/*
 * Defines the process-wide flags, all set by constant initialisers.
 */
#include "utilitaires/Drapeaux.h"

bool modeVerbeux = true;
bool modeRapports = false;
bool traceCompactage = false;
int modeVerbeuxDonnees = 1;
const char* langueMessages = "ENGLISH";
