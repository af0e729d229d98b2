/*
 * Turns two strings from the data block into text on standard output. The block constructor reads
 * them over their defaults; Resoudre later compares them with the names it knows and hands the
 * matching row table to one shared print helper. The tables are constants local to this code, so a
 * new name needs both a table and a comparison in Resoudre.
 */
#include "entreesortie/ModeleEnTete.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <string>

namespace {

// The drawings: nine lines per product name, six per module name (a rule,
// four lines of letters, a rule).
const char* const lettresNUVlib[] = {
    "    ##     ##  ##     ##  ##     ##  ###         ##      ",
    "    ###    ##  ##     ##  ##     ##   ##    ##   ##      ",
    "    ####   ##  ##     ##  ##     ##   ##         ##      ",
    "    ## ##  ##  ##     ##   ##   ##    ##   ###   ## #### ",
    "    ##  ## ##  ##     ##   ##   ##    ##    ##   ###   ##",
    "    ##   ####  ##     ##    ## ##     ##    ##   ##    ##",
    "    ##    ###  ##     ##    ## ##     ##    ##   ##    ##",
    "    ##     ##   ##   ##      ###      ##    ##   ###   ##",
    "    ##     ##    #####        #      ####  ####  ## #### ",
};
const char* const lettresPilgo[] = {
    "           #######          ###                       ",
    "           ##    ##    ##    ##                       ",
    "           ##    ##          ##     ##### #    #####  ",
    "           ##    ##   ###    ##    ##   ##    ##   ## ",
    "           #######     ##    ##    ##   ##   ##     ##",
    "           ##          ##    ##     ######   ##     ##",
    "           ##          ##    ##          ##  ##     ##",
    "           ##          ##    ##    ##   ##    ##   ## ",
    "           ##         ####  ####    #####      #####  ",
};
const char* const moduleFluide[] = {
    "    --------------------------------------------------",
    "          #####  #      #   #  #####  ####   #####",
    "          #      #      #   #    #    #   #  #### ",
    "          ####   #      #   #    #    #   #  #    ",
    "          #      #####   ###   #####  ####   #####",
    "    --------------------------------------------------",
};
const char* const moduleSolide[] = {
    "     --------------------------------------------------",
    "           ####    ###    #       #####   ####    #####",
    "          ###     #   #   #         #     #   #   #### ",
    "            ###   #   #   #         #     #   #   #    ",
    "          ####     ###    #####   #####   ####    #####",
    "     --------------------------------------------------",
};

// Taking the array by reference lets N be deduced, so nine-row and six-row drawings share this
// loop without a row count or an end marker.
template <std::size_t N>
void imprime(const char* const (&lignes)[N])
{
  for (const char* ligne : lignes) std::printf("%s\n", ligne);
}

}  // namespace

ModeleEnTete::ModeleEnTete(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEnTete::ModeleEnTete(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  // The members already hold their defaults here, so an absent key leaves "NUVlib" and no module.
  lireSiPresente(*bloc, "Data.Soft", logiciel);
  lireSiPresente(*bloc, "Data.Module", module);
}

void ModeleEnTete::Resoudre()
{
  if (!estProcesseurMaitre() || !modeVerbeux) return;
  // Parentheses matter: braces would build a two-character string from the codes 66 and '*'. At 66
  // columns the frame is wider than every drawing.
  const std::string etoiles(66, '*');
  std::printf("%s\n%s\n", etoiles.c_str(), etoiles.c_str());
  // The match is exact, case included: "pilgo" draws nothing.
  if (logiciel == "NUVlib") imprime(lettresNUVlib);
  if (logiciel == "Pilgo") imprime(lettresPilgo);
  // The outer test keeps the blank separator out when no module is drawn. "Pilgo" with "Fluide"
  // gives 2 + 9 + 1 + 6 + 2 = 20 lines, without a module 13. A new module name must be added here
  // too.
  if (module == "Fluide" || module == "Solide") {
    std::printf("\n");
    if (module == "Fluide") imprime(moduleFluide);
    if (module == "Solide") imprime(moduleSolide);
  }
  std::printf("%s\n%s\n", etoiles.c_str(), etoiles.c_str());
  // Redirected output is usually buffered; flushing makes the banner appear now.
  std::fflush(stdout);
}

void enregistreModeleEnTete() { new ModeleEnTete(exemplaire); }
