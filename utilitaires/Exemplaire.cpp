/*
 * Defines the single tag object that the header declares extern.
 */
#include "utilitaires/Exemplaire.h"

Exemplaire exemplaire;
