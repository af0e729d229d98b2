#include "utilitaires/NumeroIncrement.h"

std::optional<FormatNumeroIncrement> FormatNumeroIncrement::lit(const std::string& texte)
{
  if (texte == "%d") return FormatNumeroIncrement(0);
  if (texte.size() == 4 && texte[0] == '%' && texte[1] == '0' && texte[2] >= '1' && texte[2] <= '9' && texte[3] == 'd')
    return FormatNumeroIncrement(texte[2] - '0');
  return std::nullopt;
}

std::string FormatNumeroIncrement::formatte(int numero) const
{
  // Digits of |numero| without overflow for INT_MIN, then the sign, then the
  // zeros between them, as the printf zero flag places them.
  long long valeur = numero;
  const bool negatif = valeur < 0;
  std::string chiffres = std::to_string(negatif ? -valeur : valeur);
  const int occupe = static_cast<int>(chiffres.size()) + (negatif ? 1 : 0);
  if (occupe < largeur) chiffres.insert(0, static_cast<std::size_t>(largeur - occupe), '0');
  return negatif ? "-" + chiffres : chiffres;
}
