#pragma once

namespace lot {

// Base of the point locators: finds the element of a mesh that holds a point.
// A distributed mesh owns its locator and deletes it through this base.
class Localisation
{
public:
  virtual ~Localisation() = 0;

protected:
  Localisation() = default;
  Localisation(const Localisation&) = delete;
  Localisation& operator=(const Localisation&) = delete;
};

inline Localisation::~Localisation() = default;

} // namespace lot
