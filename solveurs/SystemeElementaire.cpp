/*
 * Writes an element system, a right-hand side followed by dense square blocks, as text and reads
 * it back. Each count precedes the values whose number it fixes, so the reader converts a count,
 * checks it, multiplies it out and then fetches exactly that many doubles. Each stage starts where
 * the previous one left the stream, and failures go to ErreurFatale rather than back to the
 * caller.
 */
#include "solveurs/SystemeElementaire.h"

#include "utilitaires/Messages.h"

#include <climits>
#include <initializer_list>
#include <istream>
#include <ostream>

void ecritSystemeElementaire(std::ostream& flux, int blockSize, int nbLignes, const double* b, int nbBlocs,
                             const double* a)
{
  flux << "ggg\n" << blockSize << "\n" << nbLignes << "\n";
  const long nb = static_cast<long>(blockSize) * nbLignes;
  for (long i = 0; i < nb; ++i) flux << b[i] << " ";
  flux << "\n" << nbBlocs << "\n";
  const long bs2 = static_cast<long>(blockSize) * blockSize;
  for (long k = 0; k < nbBlocs; ++k) {
    for (long i = 0; i < bs2; ++i) flux << a[k * bs2 + i] << " ";
    flux << "\n";
  }
}

int litCompteSysteme(std::istream& flux, const char* classe, const char* quoi)
{
  // Read as a long so that, where long is wider than int, 2147483648 converts and is reported with
  // its value as invalid instead of failing as unreadable.
  long valeur = -1;
  flux >> valeur;
  if (!flux) ErreurFatale("Erreur : %s::lire : %s illisible\n", classe, quoi);
  if (valeur < 0 || valeur > INT_MAX) ErreurFatale("Erreur : %s::lire : %s %ld invalide\n", classe, quoi, valeur);
  return static_cast<int>(valeur);
}

void litValeursSysteme(std::istream& flux, long nombre, std::vector<double>& cible, const char* classe, const char* quoi)
{
  for (long i = 0; i < nombre; ++i) {
    double v = 0.0;
    if (!(flux >> v))
      ErreurFatale("Erreur : %s::lire : %s : %ld valeurs lues sur %ld attendues\n", classe, quoi, i, nombre);
    cible.push_back(v);
  }
}

namespace {

// Multiplies the factors one at a time and ends the run before an overflowed product can serve as
// a count: 2 blocks of size 12 give 2 x 12 x 12 = 288.
long produit(std::initializer_list<long> facteurs, const char* classe)
{
  long resultat = 1;
  for (long f : facteurs)
    if (__builtin_mul_overflow(resultat, f, &resultat))
      ErreurFatale("Erreur : %s::lire : systeme trop grand\n", classe);
  return resultat;
}

}  // namespace

SystemeElementaireLu litSystemeElementaire(std::istream& flux, const char* classe, int nbLignesAttendu,
                                           int nbBlocsAttendu)
{
  SystemeElementaireLu lu;
  lu.blockSize = litCompteSysteme(flux, classe, "taille de bloc");
  lu.nbLignes = litCompteSysteme(flux, classe, "nombre de lignes");
  if (lu.nbLignes != nbLignesAttendu)
    ErreurFatale("Erreur : %s::lire : %d lignes lues, %d attendues\n", classe, lu.nbLignes, nbLignesAttendu);
  litValeursSysteme(flux, produit({lu.blockSize, lu.nbLignes}, classe), lu.b, classe, "second membre");
  lu.nbBlocs = litCompteSysteme(flux, classe, "nombre de blocs");
  if (lu.nbBlocs != nbBlocsAttendu)
    ErreurFatale("Erreur : %s::lire : %d blocs lus, %d attendus\n", classe, lu.nbBlocs, nbBlocsAttendu);
  litValeursSysteme(flux, produit({lu.nbBlocs, lu.blockSize, lu.blockSize}, classe), lu.a, classe, "matrice");
  return lu;
}
