/*
 * Prints one framed row on stdout; a marker text is first replaced by its rule or separator, which
 * then passes through the same cutting and padding as ordinary text.
 */
#include "utilitaires/LigneFormatee.h"

#include <cstdio>
#include <string>

void afficheLigneFormatee(int largeurDemandee, Chaine ligne)
{
  const char bord = '|';
  const char regle = '-';
  const char separateur = '-';
  // In 64 bits: the arithmetic on the width must not overflow for any int.
  const long long largeur = largeurDemandee;
  if (ligne == Chaine(ligneComplete)) {
    ligne = Chaine(std::string(static_cast<std::size_t>(largeur > 0 ? largeur : 0), regle));
  } else if (ligne == Chaine(ligneSeparatrice)) {
    // Width 80 gives b = 57 and c = 19; c is odd, so they become 56 and 20, ten blanks each side.
    long long b = (3 * largeur - 12) / 4;
    long long c = largeur - b - 4;
    if (c % 2 != 0) {
      ++c;
      --b;
    }
    c /= 2;
    const std::size_t blancs = static_cast<std::size_t>(c > 0 ? c : 0);
    ligne = Chaine(std::string(blancs, ' ') + std::string(static_cast<std::size_t>(b > 0 ? b : 0), separateur) +
                   std::string(blancs, ' '));
  }
  std::putchar(bord);
  std::putchar(' ');
  long long colonne = 2;
  for (int i = 0; i < ligne.longueur() && colonne <= largeur - 3; ++i, ++colonne) std::putchar(*ligne[i]);
  // Runs one column past the text's limit, which leaves a blank before the bar.
  for (; colonne <= largeur - 2; ++colonne) std::putchar(' ');
  std::putchar(bord);
  std::putchar('\n');
}
