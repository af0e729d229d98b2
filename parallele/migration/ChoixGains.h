#pragma once

// The choice strategies with a watch on their turns. The MaillageT members
// run them unwatched; the tests follow the turns one by one, and the node keys
// of codes 11 and 12, which are adjusted in place and must stay equal to what
// a full recomputation gives.

#include <functional>

namespace KvPartitionnement {

class MaillageT;
class TableGains;

struct ObservateurChoix
{
  // After every turn: 'E' and the element or 'N' and the node just toggled.
  std::function<void(char genre, int entite)> tour;
  // Codes 11 and 12, after every element turn: the node table and both
  // destination arrays as the turn left them.
  std::function<void(const TableGains& noeuds, const int* destinationsElements, const int* destinationsNoeuds)>
      tourElement;
};

void choixParGainsObserve(const MaillageT& m, int p, int& nbElementsChoisis, int& nbNoeudsChoisis,
                          int* destinationsElements, int* destinationsNoeuds, const ObservateurChoix& observateur);
void choixParGainsProfondeurObserve(const MaillageT& m, int p, int& nbElementsChoisis, int& nbNoeudsChoisis,
                                    int* destinationsElements, int* destinationsNoeuds, int& poidsElements,
                                    int& poidsNoeuds, int profondeur, const ObservateurChoix& observateur);
void choixParGainsPonderesObserve(const MaillageT& m, int p, double w, int& nbElementsChoisis, int& nbNoeudsChoisis,
                                  int* destinationsElements, int* destinationsNoeuds, int& poidsElements,
                                  int& poidsNoeuds, const ObservateurChoix& observateur);

void choixParGainsFacteursObserve(const MaillageT& m, int p, int& nbElementsChoisis, int& nbNoeudsChoisis,
                                  int* destinationsElements, int* destinationsNoeuds, const double* R1,
                                  const double* R2, const ObservateurChoix& observateur);

} // namespace KvPartitionnement
