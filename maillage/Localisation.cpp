#include "maillage/Localisation.h"

#include <iostream>

namespace lot {

// A locator that has no such search says so on every call and answers the
// neutral value; the caller goes on.
std::size_t Localisation::LocaliseTous(const double*, double, double, double, const void*, const double*,
                                       const double*, ListeFacesProches& liste)
{
  std::cout << "Pas implemente" << std::endl;
  return liste.size();
}

double Localisation::Distance(const double*, int)
{
  std::cout << "Pas implemente" << std::endl;
  return 0.0;
}

} // namespace lot
