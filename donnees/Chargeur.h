#pragma once

#include <iosfwd>
#include <memory>
#include <string>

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

// A new root node holding the file's top-level keys.
std::unique_ptr<NoeudCle> creeArbreCle(const std::string& nomFichier, const std::string& type);
// Loads the file's top-level keys as children of `noeud`, following links.
// An empty type means the file's extension. An include cycle is refused with
// an "Erreur :" message; the link node then stays without children.
void chargeFichier(NoeudCle* noeud, const std::string& nomFichier, const std::string& type);
// The next key read from the stream, with its subtree; null at a closing tag
// or at the end of the input.
std::unique_ptr<NoeudCle> lireNoeud(mdf::Balise* syntaxe, std::istream& flux);
// Adds the keys that lireNoeud returns as children of `noeud`.
void lireEnfants(mdf::Balise* syntaxe, NoeudCle* noeud, std::istream& flux);

// Writes the children of `noeud` as the content of `nomFichier`, through the
// backup file nomFichier + "~" renamed to nomFichier once complete. Returns
// false (and leaves nomFichier as it was) when it could not be written.
bool sauveArbre(const std::string& nomFichier, NoeudCle* noeud);
// Writers of the children of a node and of one node; `source` is the file the
// values are read from.
void ecrireEnfants(mdf::Balise* syntaxe, std::ostream& flux, const std::string& source,
                   NoeudCle* noeud, const std::string& indentation);
void ecrireNoeud(mdf::Balise* syntaxe, std::ostream& flux, const std::string& source,
                 NoeudCle* noeud, const std::string& indentation);
