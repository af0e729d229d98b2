#pragma once

// The size and security-distance laws a sphere packing draws from: the least
// interface the packing needs (one draw, one per-sphere share, the bounds),
// with the uniform law made from a keyword block. Every draw comes from the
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

// The law of a keyword block: its "Type" and "Data.Bornes". A block without
// "Type", an unknown type or a uniform law without its bounds stops the job
// with status 1 (the master prints the message).
std::unique_ptr<LoiEmpilement> creeLoiEmpilement(ManagerDeFichier* bloc);
