#pragma once

// Reader of the text mesh file (four counts, the node coordinates, then the
// rows of node numbers), shared by the sequential and the distributed mesh so
// that both accept and refuse exactly the same files. The rest of the input
// is taken in one read and parsed from memory; every count and number is
// checked, and a bad one ends the run with an "Erreur :" message naming the
// file (status 1).

#include <istream>
#include <string>

class LectureMaillageTexte
{
public:
  // Takes everything the stream holds after its position; `nom` names the
  // input in the messages.
  LectureMaillageTexte(std::istream& flux, std::string nom);

  // Reads and checks the four counts: the dimension and the row length must
  // form an element (1 and 2, 2 and 2, 2 and 3, 3 and 3, 3 and 4), and the
  // rest of the input must be able to hold the announced numbers.
  void litEnTete();
  // Coordinates of nodes 1..nbNoeuds, nbNoeuds x dimension values into x.
  void litCoordonnees(double* x);
  // Row e (rows are read in order), nbColonnes node numbers into ligne. Node
  // numbers run from 1 to nbNoeuds, only the last column may hold the 0 that
  // closes a boundary-face row, no node appears twice in a row, and no
  // element row follows a boundary-face row.
  void litLigne(int e, int* ligne);

  int nbNoeuds = 0;
  int dimension = 0;
  int nbLignes = 0;
  int nbColonnes = 0;

private:
  bool litEntier(int& valeur);
  bool litReel(double& valeur);
  void sauteBlancs();

  std::string nom;
  std::string texte;
  const char* position = nullptr;
  const char* fin = nullptr;
  bool faceVue = false;
};
