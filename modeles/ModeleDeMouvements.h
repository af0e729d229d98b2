#pragma once

// The model that owns a frame and moves it at each of its runs. Other models
// find it by name and read its frame through donneRepere; what moves the
// frame (and how the frame is read from the data file) belongs to the
// derived model.

#include "modeles/ModeleDeChamps.h"
#include "modeles/RepereDefaut.h"

#include <memory>

class ModeleDeMouvements : public ModeleDeChamps
{
public:
  using ModeleDeChamps::ModeleDeChamps;

  // The model's frame (the model's own), null while it has none.
  RepereDefaut* donneRepere() const { return repere.get(); }

protected:
  std::unique_ptr<RepereDefaut> repere;
};
