#pragma once

#include "utilitaires/Chaine.h"

// Markers that afficheLigneFormatee draws as a full rule and as a centred
// separator.
inline constexpr const char* ligneComplete = "#####NUV_DISPLAY_FULLLINE#####";
inline constexpr const char* ligneSeparatrice = "#####NUV_DISPLAY_CENTERED_SEPLINE#####";

// Prints on stdout one line of a framed table `largeur` characters wide:
// "| ", the text cut to largeur - 4 characters and padded, " |".
void afficheLigneFormatee(int largeur, Chaine ligne);
