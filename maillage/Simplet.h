#pragma once

#include "maillage/SimpletTemplate.h"

// The int/double storage layer of the sequential mesh.
class Simplet : public SimpletTemplate<int, double>
{
public:
  Simplet() = default;
  ~Simplet() override = default;
};
