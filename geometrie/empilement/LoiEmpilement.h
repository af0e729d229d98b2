#pragma once

// The size and security-distance laws a sphere packing draws from: the least
// interface the packing needs (one draw, one per-sphere share, the bounds);
// a keyword block gives one of the random laws of the volume elements. Every draw comes from the
// process's one generator (utilitaires/Aleatoire.h).

#include <memory>

class ManagerDeFichier;

class LoiEmpilement {
public:
  virtual ~LoiEmpilement() = default;
  // One value of the law, within [bornes[0], bornes[1]].
  virtual double tireValeur() = 0;
  // The share of a security distance that each of two neighbours carries;
  // the same as tireValeur unless a law says otherwise.
  virtual double tireDemiValeur() { return tireValeur(); }
  // Lower bound first, then upper bound ("Data.Bornes").
  double bornes[2] = {0.0, 0.0};
};

// rand() / 32767 x (upper - lower) + lower: one draw of the generator a value.
class LoiEmpilementUniforme : public LoiEmpilement {
public:
  LoiEmpilementUniforme(double inf, double sup);
  double tireValeur() override;
};

// The law of a keyword block: any random law of the volume elements
// (DistributionNewVERDefaut::creeDistribution, by its "Type"), its bounds
// those of its first component. A block without "Type", an unknown type, a
// law its own block refuses or decreasing bounds stop the job with status 1.
std::unique_ptr<LoiEmpilement> creeLoiEmpilement(ManagerDeFichier* bloc);
