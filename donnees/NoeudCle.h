#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One node of a parsed data file: one key tag of the file.
//
// A node records where its value lies in its backing file, never the value
// itself. The backing file of a node is its own `fichier` when set (the root,
// whose `fichier` is the loaded file, and a link node, whose `fichier` is the
// linked file), else that of its nearest ancestor that has one.
class NoeudCle {
public:
  struct EntreeEnfant {
    std::unique_ptr<NoeudCle> noeud;
    int rang = 0;  // insertion rank: 0 for the first child added
  };

  // Builds a node from its key part; no children, both flags clear.
  NoeudCle(std::string nom = std::string(), std::string fichier = std::string(),
           std::int32_t debut = 0, std::int32_t fin = 0);
  NoeudCle(const NoeudCle&) = delete;
  NoeudCle& operator=(const NoeudCle&) = delete;
  ~NoeudCle();

  // Appends a child (the node takes it over) with the next insertion rank;
  // the node becomes unsorted.
  void ajouteEnfant(std::unique_ptr<NoeudCle> enfant);
  int nombreEnfants() const { return static_cast<int>(enfants.size()); }
  // The i-th child (from 0) in the current order: file order until the node is
  // first sorted, name order (ties in file order) afterwards.
  NoeudCle* donneEnfant(int i) const;
  const std::string& donneNom() const { return nom; }
  // Insertion rank of the i-th child (0 .. nombreEnfants() - 1).
  int donneRang(int i) const { return enfants[static_cast<std::size_t>(i)].rang; }

  // The child named by one path component "Nom" or "Nom[i]" (the i-th child
  // of that name in file order), or null. Sorts the node first when needed.
  NoeudCle* chercheEnfant(const std::string& composante);
  // Sorts the children by name, ties in insertion order (or, in insertion
  // order mode, back into insertion order; see ordreParInsertion).
  void trie();
  // Sets or clears the insertion order mode; the node becomes unsorted.
  void ordreParInsertion(bool actif);
  // Number of children named `nomEnfant`.
  int compteEnfantsNommes(const std::string& nomEnfant) const;
  // Deletes every descendant.
  void detruitEnfants();

  // Key part. Offsets are byte offsets in the backing file: `debut` is the
  // first byte of the value, `fin` the offset where the ending tag begins.
  const std::string& donneFichier() const { return fichier; }
  void setFichier(const std::string& f) { fichier = f; }
  void setNom(const std::string& n) { nom = n; }
  std::int32_t donneDebut() const { return debut; }
  std::int32_t donneFin() const { return fin; }
  void setDebut(std::int32_t d) { debut = d; }
  void setFin(std::int32_t f) { fin = f; }
  bool estDansTemporaire() const { return dansTemporaire; }
  void setDansTemporaire(bool t) { dansTemporaire = t; }
  bool estTrieParNom() const { return estTrie; }

  // Set when a syntax has parsed this node's own file into its children. A
  // link whose file was never parsed (a mesh file, a missing file, a refused
  // include, a link written by ecritLienCle) is never rewritten by a save.
  bool estContenuLu() const { return contenuLu; }
  void setContenuLu(bool lu) { contenuLu = lu; }
  // The syntax a link names for its file ("kwd", "kwdc", "xml"; "" or any
  // other word: the file's extension decides), kept so that a save writes it
  // back.
  const std::string& donneSyntaxeLien() const { return syntaxeLien; }
  void setSyntaxeLien(const std::string& s) { syntaxeLien = s; }

  // Read marks, for the report of the keys no model looked up. A node is
  // read when a walk went through it or ended on it; read whole when its
  // value text was handed to a reader (a stream, a file offset), which then
  // stands for every key below it too. Only nodes a syntax read from a file
  // count as keys of the data files.
  void marqueLue() { lue = true; }
  void marqueLueEnBloc() { lue = lueEnBloc = true; }
  bool estLue() const { return lue; }
  bool estLueEnBloc() const { return lueEnBloc; }
  bool estDuFichier() const { return duFichier; }
  void setDuFichier(bool d) { duFichier = d; }
  // Read by some process before this one's own later reads: set by the
  // sharing of the marks at the end of the set-up, so that a process that
  // stops alone can still tell a key nobody read.
  void marqueLueAilleurs() { lueAilleurs = true; }
  bool estLueAilleurs() const { return lueAilleurs; }
  // The names a lookup asked of this node and found no child of (distinct,
  // the first few only): a key written with other letter case than the one
  // a model asks for ("precision" for "Precision") is then named with it.
  const std::vector<std::string>& donneNomsCherchesAbsents() const { return cherchesAbsents; }

  // The first warning met on the key's value ("Attention : la cle ... vaut
  // ..."). The master prints its own at once; the report of the never-read
  // keys takes another process's to the master when the master said none on
  // that key.
  void retientAvertissement(const std::string& texte)
  {
    if (averti) return;
    averti = true;
    avertissement = texte;
  }
  bool estAverti() const { return averti; }
  // The kept warning, emptied by the taking.
  std::string prendAvertissement() { return std::move(avertissement); }

  // The furthest offset a reader of the value reached (-1: no reader took
  // any of it), for the report of the words no reader took.
  void noteLecture(std::int32_t position)
  {
    if (position > luJusqua) luJusqua = position;
  }
  std::int32_t donneLuJusqua() const { return luJusqua; }

  // A "," glued between two digits ("100,5") ends one value and starts the
  // next, which a list reads, but most often it is a decimal comma. The
  // value it starts is marked, and the value it ends points to that one.
  void setApresVirguleEntreChiffres(bool v) { apresVirguleEntreChiffres = v; }
  bool estApresVirguleEntreChiffres() const { return apresVirguleEntreChiffres; }
  void setSuiteEntreChiffres(NoeudCle* suite) { suiteEntreChiffres = suite; }
  NoeudCle* donneSuiteEntreChiffres() const { return suiteEntreChiffres; }

  // What the node stands for, which decides how a save writes it.
  enum class Nature {
    Valeur,      // a value in its backing file
    Bloc,        // children in the same file
    Inclusion,   // a link to a file whose content the children are
    LienExterne  // a link to a file no syntax parsed (a mesh file...)
  };
  Nature nature() const;

private:
  std::string fichier;
  std::string nom;
  std::string syntaxeLien;
  std::int32_t debut = 0;
  std::int32_t fin = 0;
  bool dansTemporaire = false;
  std::vector<EntreeEnfant> enfants;
  // After sorting: one (first position in enfants, count) per run of equal
  // names, in name order.
  std::vector<std::pair<int, int>> groupes;
  bool estTrie = false;
  bool ordreInsertion = false;
  bool contenuLu = false;
  bool lue = false;
  bool lueEnBloc = false;
  bool duFichier = false;
  bool lueAilleurs = false;
  bool averti = false;
  bool apresVirguleEntreChiffres = false;
  std::int32_t luJusqua = -1;
  NoeudCle* suiteEntreChiffres = nullptr;  // a sibling, owned by the parent
  std::string avertissement;
  std::vector<std::string> cherchesAbsents;

  void construitGroupes();
  void noteAbsent(const std::string& nomCherche);
};

// Writes one line for `noeud` at depth `niveau` (one tab per level).
void afficheNoeud(std::ostream& flux, const NoeudCle* noeud, int niveau);
// Dumps the tree below `noeud`, depth first, one line per node.
void afficheArbreCle(std::ostream& flux, const NoeudCle* noeud);
