#pragma once

#include "parallele/PairOO.h"

#include <memory>

// Searches and intersections of short ascending lists, used to find the
// elements that share a face: the element lists of the face's vertices are
// intersected and the search stops after two common elements.
namespace KvPartitionnement {

// Position of the first value not less than x in the n ascending values of
// liste; n when every value is smaller; -1 when n is 0. Bisection.
int rechercheBorneInferieure(int x, int n, const int* liste);

// Common values of n ascending lists without repeats (n >= 1), at most the
// first nbMax (two unless asked), ascending, in resultat[0..nbMax - 1];
// returns their number (also written to nbCommuns). positions is work space of
// n ints. Lists of 100 entries or more are advanced by bisection, shorter ones
// by a forward scan.
int intersectionListesMultiples(int n, int* positions, const int* longueurs, const int* const* listes,
                                int& nbCommuns, int* resultat, int nbMax = 2);

// Common pairs of two ascending pair lists, ascending, in a new array (null
// when nothing is common or either list is empty); nbCommuns their number.
std::unique_ptr<PairOO<int, int>[]> intersectionPaires(int nbA, const PairOO<int, int>* a, int nbB,
                                                      const PairOO<int, int>* b, int& nbCommuns);

// Sorts tableau[premier..dernier] (both ends included) by the pair order.
void triPaires(int premier, int dernier, PairOO<int, int>* tableau);

} // namespace KvPartitionnement
