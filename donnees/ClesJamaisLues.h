#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ManagerDeFichier;

// The keys of the data files that no model looked up: a misspelt key would
// otherwise leave its default in place without a word.

struct CleJamaisLue {
  std::string chemin;  // dotted path from the root, "[i]" where a name repeats
  std::string fichier;  // the file holding the key's tag
  int ligne = 0;        // its line there, from 1
  // A value that a "," glued between two digits started ("100,5"), which no
  // model read: most often a decimal comma. The stop's message, else empty.
  std::string virgule;
  // What most likely went wrong, else empty: "cle ecrite deux fois (lignes
  // <a> et <b>) : la premiere est lue" for a key written again in its block
  // whose first writing alone is read, "voulez-vous dire <Nom> ? (les
  // majuscules comptent)" for one whose name differs only by letter case
  // from a key of the block that was read or asked for.
  std::string remarque;
};

// The stop for a decimal comma: "Erreur : <fichier>, ligne <n> : '100,5' :
// virgule decimale ? ecrivez 100.5", `virgule` being the comma's offset in
// the file and the word what is glued to it on either side; `ligne` is the
// comma's line when the caller knows it, else 0 (the file is read for it).
std::string messageVirguleDecimale(const std::string& fichier, std::int32_t virgule, int ligne = 0);

// The line (from 1) of a byte offset of a file.
int ligneDansFichier(const std::string& fichier, std::int32_t position);

// Collective once the parallel context exists: every process passes its own
// root manager (the same data file), and the read marks of all processes are
// combined, so a key read on one process only counts as read. The master gets
// the keys read nowhere, in file order, outermost only (a block nobody read
// stands for its keys); the other processes get an empty list. `limite` bounds
// the entries returned; `nombre` gets the full count (master). Processes that
// do not hold the same keys (their files differ) cannot combine their marks:
// the list is then the master's alone, and the master says so first with
// "Attention : les processus ne voient pas les memes cles des fichiers de
// donnees : les cles jamais lues sont celles du maitre".
std::vector<CleJamaisLue> clesJamaisLues(const ManagerDeFichier& racine, std::size_t limite, std::size_t* nombre);

// Both calls first have the master print, once each and in file order, the
// warnings on number keys that only other processes read (see
// ManagerDeFichier::lireCleFormatee): the master says its own as it reads.

// Prints on the master one line "Attention : cle jamais lue : <chemin>
// (<fichier>, ligne <n>)" per such key, followed by " : <remarque>" when
// there is one, at most 50, then the count of the others; a value a decimal
// comma started gets its stop's message instead, and then every process
// stops with status 1. Collective like clesJamaisLues.
void signaleClesJamaisLues(const ManagerDeFichier& racine);
// Collective: every process takes the read marks of all, so that a report
// made later by one process alone (a run that stops on an error) knows the
// keys some other process read up to here. Called once the models have read
// their blocks. Processes that hold different keys keep their own marks.
void partageClesLues(const ManagerDeFichier& racine);
// The list of clesJamaisLues from this process's marks alone (its own
// reads and those shared by partageClesLues), on any process.
std::vector<CleJamaisLue> clesJamaisLuesSansEchange(const ManagerDeFichier& racine, std::size_t limite,
                                                    std::size_t* nombre);
// The report of signaleClesJamaisLues from these marks, for a run that
// stops on an error, said only by a process that wrote the fatal message
// (any, at one process). A process alone names every key not read so far.
// With others, where a key may be read later or elsewhere, the master names
// the keys that carry a remark or a decimal comma (a slip no later read
// would take), another process only the decimal commas whose value it
// never read.
void signaleClesJamaisLuesSansEchange(const ManagerDeFichier& racine);
