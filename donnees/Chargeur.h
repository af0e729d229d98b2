#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class NoeudCle;
namespace mdf {
class Balise;
}

// Loading a file into a key tree and saving a tree back, by syntax.

// The data-file verbose level on this process: modeVerbeuxDonnees on the
// master, 0 elsewhere. The loader's messages and the tree dump are written on
// stdout when it is 1.
int verbeuxDonnees();

// The cached syntax object of a type ("kwd"), created on first use; null for a
// type no syntax reads. Creating one sets modeVerbeuxDonnees from modeVerbeux.
mdf::Balise* syntaxePour(const std::string& type);
// Deletes every syntax object and empties the cache.
void videSyntaxes();

// Deepest nesting of keys a data file may have, its included files counted:
// a deeper file ends the run with an "Erreur :" message (no reader, writer or
// destructor of the tree then needs a deep stack).
constexpr int profondeurMaximaleDonnees = 200;

// A new root node holding the file's top-level keys. Without `suitLiens` a
// link node only records the name of its file (reading a temporary file).
std::unique_ptr<NoeudCle> creeArbreCle(const std::string& nomFichier, const std::string& type,
                                       bool suitLiens = true);
// Loads the file's top-level keys as children of `noeud`, following links.
// An empty type means the file's extension. An include cycle, a name with a
// NUL byte and a name that is not a regular file (a folder...) are refused
// with an "Erreur :" message, which names the key, file and line of the link
// when the file is a link's; the link node then stays without children.
void chargeFichier(NoeudCle* noeud, const std::string& nomFichier, const std::string& type);

// The links the loads of this process refused (the messages above, already
// printed by the master) or could not follow, their file having a syntax but
// being missing or unreadable (a message not printed yet: "Erreur : le
// fichier '<f>' inclus par la cle <K> du fichier '<g>', ligne <n>, est
// introuvable ou illisible"), in the order met. A library caller may go on
// without their keys; a run must not.
struct LienRefuse {
  std::string message;
  bool imprime;
};
std::vector<LienRefuse>& liensRefuses();
// The next key read from the stream, with its subtree; null at a closing tag
// or at the end of the input.
std::unique_ptr<NoeudCle> lireNoeud(mdf::Balise* syntaxe, std::istream& flux);
// Adds the keys that lireNoeud returns as children of `noeud`.
void lireEnfants(mdf::Balise* syntaxe, NoeudCle* noeud, std::istream& flux);

// One name per file whatever the spelling of the path ("a.kwd", "./a.kwd").
std::string identiteFichier(const std::string& nom);
// A linked file name that the kwd reader gives back as written: not empty,
// without blanks, "{", "}", "," or NUL bytes.
bool nomLienRelisible(const std::string& nom);

// Writes the children of `noeud` as the content of `nomFichier`, with every
// parsed include below it, as one transaction (see Chargeur.cpp). Collective
// when the parallel context exists; only the master writes. Returns false
// after an "Erreur :" message when anything was refused or not replaced.
bool sauveArbre(const std::string& nomFichier, NoeudCle* noeud);
