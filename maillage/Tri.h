#pragma once

#include <memory>

// Sorts tableau[premier..dernier] (both ends included) ascending in place.
// Nothing happens when premier >= dernier.
void triRapide(int premier, int dernier, int* tableau);

// Sorts cles[premier..dernier] ascending in place, applying every swap to
// entiers too. Not stable: the ints carried with equal keys may come out in
// any order.
void triRapideEntiers(int premier, int dernier, int* cles, int* entiers);

// Values common to two ascending lists, ascending, in a new array owned by the
// caller; nbCommuns receives its length. No array and a count of 0 when either
// list is empty or nothing is common.
std::unique_ptr<int[]> intersectionListes(int taille1, const int* liste1, int taille2,
                                          const int* liste2, int& nbCommuns);
