#pragma once

// The data of one cellular-automaton cell (liquid, air, a grain, a growing
// envelope, or several structures at once). Only the release operation is
// declared so far; the cell-data classes bring the rest of the family.
class DonneesCellulaire {
public:
  virtual ~DonneesCellulaire() = default;
  // Gives the cell data back once a holder is done with it: the envelope and
  // spherulite kinds destroy themselves, a multiple cell passes the release
  // on to its parts, the shared kinds do nothing. The holder must not touch
  // the object afterwards.
  virtual void libere() {}
};
