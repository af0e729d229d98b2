#pragma once

// Read view of a compressed row table: row i holds the values
// valeurs[debuts[i]] .. valeurs[debuts[i + 1] - 1]. The arrays belong to the
// table's owner.
struct TableIndexee
{
  int nbLignes = 0;
  int* debuts = nullptr;  // nbLignes + 1 offsets
  int* valeurs = nullptr;

  int taille(int i) const { return debuts[i + 1] - debuts[i]; }
  int* ligne(int i) const { return valeurs + debuts[i]; }
};
