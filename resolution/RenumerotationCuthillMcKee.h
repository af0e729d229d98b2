#pragma once

// Cuthill-McKee renumbering of the node graph of a simplex mesh, started from
// boundary nodes: every start of the list is tried and a run is abandoned as
// soon as its front (nodes adjacent to numbered nodes but not numbered yet)
// grows past the narrowest front found so far, which the initial bandwidth
// bounds from the start. Each connected part is numbered in a pass of its own,
// after the numbers the earlier parts took.
//
// Element tables: nbElements rows of nv node numbers from 1 to n.

namespace NuvSystemeLineaire {

// Error codes of renumeroteCuthillMcKee.
constexpr int erreurSommetsParElement = 305; // more than 9 vertices per element
constexpr int erreurDegre = 306;             // a node with more neighbours than the degree limit
constexpr int erreurNoeud = 307;             // an element entry outside 1..n

// Numbers the n nodes into newnum[1..n] (newnum[0] is left alone). largeur:
// on entry the bound (the initial bandwidth; 0 takes largeurDeBandeCyclique),
// on return the front width of the numbering, or the bound unchanged when no
// start did better than it. Trailing elements whose entries are all equal
// take their node out of the graph, with the last numbers (n for the last
// element, n - 1 for the one before, ...). erreur: 0, or one of the codes
// above, newnum then being left as it was.
void renumeroteCuthillMcKee(int n, int nv, int nbElements, const int* elements, int nbDeparts, const int* departs,
                            int& largeur, int& erreur, int* newnum);

// Largest |x(j+1) - x(j)| and |x(nv) - x(1)| over the vertices of every
// element; -1 without elements.
int largeurDeBandeCyclique(int nbElements, int nv, const int* elements);

// Largest |a - b| over every pair of vertices of an element, the numbers
// taken through numeros (numeros[a]) when it is given; -1 without elements.
int largeurDeBande(int nbElements, int nv, const int* elements, const int* numeros);

} // namespace NuvSystemeLineaire
