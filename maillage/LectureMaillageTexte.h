#pragma once

// Reader of the text mesh file (four counts, the node coordinates, then the
// rows of node numbers), shared by the sequential and the distributed mesh so
// that both accept and refuse exactly the same files. The rest of the input
// is taken in one read and parsed from memory; every count and number is
// checked, and a bad one ends the run with an "Erreur :" message naming the
// file (status 1).

#include <istream>
#include <string>
#include <utility>
#include <vector>

// The state of one element row, from its vertices' coordinates (nbSommets
// points of `dimension` values): -1 when its measure is zero relative to its
// size (no shape functions), 1 when its vertices run the other way than the
// element loops assume (counter-clockwise triangles, tetrahedra of positive
// determinant, segments along the axis; swapping the first two turns it
// round), 0 otherwise. Elements that lie in a larger space (segments in the
// plane, triangles in space) have no orientation to fix.
int etatElement(const double* const* sommets, int nbSommets, int dimension);

// Turns the row of node references `ligne` round (its first two entries
// swapped) when etatElement finds the vertices `sommets` the wrong way, and
// returns etatElement's verdict: the caller counts the rows turned (1) and
// refuses the flat ones (-1) with its own message.
template <class T>
int orienteLigne(T* ligne, const double* const* sommets, int nbSommets, int dimension)
{
  const int etat = etatElement(sommets, nbSommets, dimension);
  if (etat > 0) std::swap(ligne[0], ligne[1]);
  return etat;
}

// The line "Attention : <origine> : <nombre> element(s) aux sommets dans
// l'ordre inverse, reoriente(s)" when some rows were turned round; the caller
// chooses the process that says it.
void signaleElementsReorientes(const std::string& origine, int nombre);

// Words from `debut` on that can be numbers (a digit, a sign or a point
// first), up to `fin`, a closing brace (the end of a value in a data file or
// a container) or the first word that is no number; -1 when that word comes
// before `attendus` numbers. Linear in the text.
long long compteNombresTexte(const char* debut, const char* fin, long long attendus);

class LectureMaillageTexte
{
public:
  // Takes everything the stream holds after its position; `nom` names the
  // input in the messages.
  LectureMaillageTexte(std::istream& flux, std::string nom);

  // Reads and checks the four counts: the dimension and the row length must
  // form an element (1 and 2, 2 and 2, 2 and 3, 3 and 3, 3 and 4), and the
  // rest of the input (up to a closing brace) must hold the announced
  // numbers, no fewer and no more. A UTF-8 byte-order mark at the top of a
  // file is passed over.
  void litEnTete();
  // Coordinates of nodes 1..nbNoeuds, nbNoeuds x dimension values into x.
  // The reader keeps x to check the element rows that follow.
  void litCoordonnees(double* x);
  // Row e (rows are read in order), nbColonnes node numbers into ligne. Node
  // numbers run from 1 to nbNoeuds, only the last column may hold the 0 that
  // closes a boundary-face row, no node appears twice in a row, and no
  // element row follows a boundary-face row. Once the coordinates are read,
  // an element of zero measure (relative to its size) is refused and one
  // whose vertices run the wrong way is turned round (first two swapped).
  // Messages give the line of the file, counted from 1.
  void litLigne(int e, int* ligne);
  // Elements turned round so far.
  int donneNbReorientes() const { return nbReorientes; }
  // One master line saying how many elements were turned round, if any.
  void signaleReorientations() const;
  // Once every row is read: a node that no element uses is refused (it has
  // no equation a solve can give it), and one master line "Attention :"
  // says how many nodes sit at the coordinates of another (the elements on
  // either side are not joined). Linear in the nodes.
  void verifieNoeuds();

  int nbNoeuds = 0;
  int dimension = 0;
  int nbLignes = 0;
  int nbColonnes = 0;

private:
  bool litEntier(int& valeur);
  bool litReel(double& valeur);
  // Stops the read when the number just read, from `debut`, is followed by
  // more of its word, saying what was `attendu`.
  void refuseMotColle(const char* debut, const char* attendu) const;
  void sauteBlancs();
  int ligneFichier(const char* p) const;
  void verifieElement(int* ligne, const char* debut);

  std::string nom;
  std::string texte;
  const char* position = nullptr;
  const char* fin = nullptr;
  bool faceVue = false;
  int premiereLigne = 1;  // line of the file where the stream started
  const double* coordonnees = nullptr;  // node 1 first
  int nbReorientes = 0;
  std::vector<unsigned char> utilise;  // by an element, index = node number (row 0 unused)
};
