#pragma once

#include <vector>

namespace KvPartitionnement {

// Parameters a migration action hands to its strategies. The step tells the
// kinds apart by a run-time type test, hence the virtual destructor.
class ParametresAction
{
public:
  explicit ParametresAction(int action) : action(action) {}
  virtual ~ParametresAction() = default;

  int action; // the strategy number the object is for
};

// Strategy 15: the depth of the interface zones.
class ParametresAction15 : public ParametresAction
{
public:
  ParametresAction15(int action, int profondeur) : ParametresAction(action), profondeur(profondeur) {}

  int profondeur;
};

// Strategy 18, once per partner: one flag per process, all set at
// construction. Each process holds its own object; the flag of partner p is
// cleared once this process has played its part of strategy 18 with p.
class ParametresAction18 : public ParametresAction
{
public:
  // A negative process count ends the job (status 1).
  ParametresAction18(int action, int nbProcessus);

  // Non-zero while the strategy may still run with process p; a rank outside
  // 0..nbProcessus-1 ends the job.
  int autorise(int p) const;
  void interdit(int p);

  const int nbProcessus;

private:
  void verifieRang(int p, const char* operation) const;

  std::vector<int> autorisations; // one per process
};

} // namespace KvPartitionnement
