/*
 * Reads the lines and words of the mesher's dialogue from a string, from a C stream, or from the
 * master process, which broadcasts what it read. The string and stream readers cut alike: text
 * beyond longueurMax is consumed but not stored. The broadcasting reader ends each read in a
 * collective call, so no process may skip one.
 */
#include "maillage/remailleur/SourceEntreeRemailleur.h"

#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>
#include <mpi.h>

#include <algorithm>
#include <cstdint>

namespace {

bool estBlanc(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool SourceEntreeChaine::lisLigne(std::string& ligne)
{
  ligne.clear();
  // A final newline opens no further line: "a\n" gives "a", then false.
  if (position >= texte.size()) return false;
  std::size_t fin = texte.find('\n', position);
  if (fin == std::string::npos) fin = texte.size();
  ligne = texte.substr(position, std::min(fin - position, longueurMax));
  // Moves past the whole line and its newline, even when the stored part was cut.
  position = fin < texte.size() ? fin + 1 : fin;
  return true;
}

bool SourceEntreeChaine::lisMot(std::string& mot)
{
  mot.clear();
  while (position < texte.size() && estBlanc(texte[position])) ++position;
  if (position >= texte.size()) return false;
  const std::size_t debut = position;
  while (position < texte.size() && !estBlanc(texte[position])) ++position;
  // The blank stays unread: on "12\nabc", a lisLigne after lisMot gives an empty line, then "abc".
  mot = texte.substr(debut, std::min(position - debut, longueurMax));
  return true;
}

bool SourceEntreeFlux::lisLigne(std::string& ligne)
{
  ligne.clear();
  int c = std::fgetc(flux);
  // Testing the first character apart tells the end of input from an empty line, which returns
  // true.
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(flux))
    if (ligne.size() < longueurMax) ligne += static_cast<char>(c);
  return true;
}

bool SourceEntreeFlux::lisMot(std::string& mot)
{
  mot.clear();
  int c = std::fgetc(flux);
  while (c != EOF && estBlanc(c)) c = std::fgetc(flux);
  if (c == EOF) return false;
  for (; c != EOF && !estBlanc(c); c = std::fgetc(flux))
    if (mot.size() < longueurMax) mot += static_cast<char>(c);
  // The blank that ended the word stays unread, as scanf leaves it.
  if (c != EOF) std::ungetc(c, flux);
  return true;
}

bool SourceEntreeDiffusee::lisLigne(std::string& ligne)
{
  // Only the master dereferences its source; without one it announces the end of input.
  const bool lu = estProcesseurMaitre() && maitre && maitre->lisLigne(ligne);
  return diffuse(lu, ligne);
}

bool SourceEntreeDiffusee::lisMot(std::string& mot)
{
  const bool lu = estProcesseurMaitre() && maitre && maitre->lisMot(mot);
  return diffuse(lu, mot);
}

bool SourceEntreeDiffusee::diffuse(bool lu, std::string& texte)
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return lu;
  // Whether something was read and its length first; the text is received
  // into a buffer sized from that length once it is known to be a length a
  // read can give.
  std::int64_t entete[2] = {lu ? 1 : 0, lu ? static_cast<std::int64_t>(texte.size()) : 0};
  MPI_Bcast(entete, 2, MPI_INT64_T, rangProcessusMaitre(), communicateur);
  if (entete[1] < 0 || entete[1] > static_cast<std::int64_t>(longueurMax))
    ErreurFatale("Erreur : remailleur : le maitre diffuse une reponse de %lld caracteres (au plus %zu)\n",
                 static_cast<long long>(entete[1]), longueurMax);
  if (!estProcesseurMaitre()) texte.assign(static_cast<std::size_t>(entete[1]), ' ');
  if (entete[1] > 0)
    MPI_Bcast(texte.data(), static_cast<int>(entete[1]), MPI_CHAR, rangProcessusMaitre(), communicateur);
  // The flag is needed beside the length: an empty line travels as {1, 0}, the end of input as {0,
  // 0}.
  return entete[0] != 0;
}
