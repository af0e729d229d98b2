#pragma once

// The machine the processes run on: a processing power per process and, per
// process, a transfer rate to every other process. The parallel context owns
// one architecture; its values are printed, nothing else reads them.

#include <vector>

class ContexteParallele;
class ManagerDeFichier;

namespace KvParallelGlobal {

class Architecture {
public:
  // `debits` gets one zero entry per process of the context.
  explicit Architecture(ContexteParallele* contexte);
  virtual ~Architecture();
  Architecture(const Architecture&) = delete;
  Architecture& operator=(const Architecture&) = delete;

  virtual void initialise(ManagerDeFichier* bloc) = 0;
  virtual void mesurePuissance() = 0;
  virtual void mesureDebits() = 0;

  // Own power, then the rates to every process.
  void mesure();
  // Writes the power, then every rate followed by a blank, on this process.
  void affiche() const;

  double donnePuissance() const { return puissance; }
  const std::vector<double>& donneDebits() const { return debits; }
  double donneRam() const { return ram; }

protected:
  double puissance = 0.0;
  // Entry p: transfer rate from this process to process p.
  std::vector<double> debits;
  ContexteParallele* contexte;  // not owned
  double ram = 0.0;
};

// Every process has the power 1.0 and every rate is 1.0; nothing is measured
// or exchanged.
class ArchitectureHomogene : public Architecture {
public:
  using Architecture::Architecture;
  // The block is not read: the values are those of `mesure`.
  void initialise(ManagerDeFichier* bloc) override;
  void mesurePuissance() override;
  void mesureDebits() override;
};

// Powers and rates read from the data file or measured by benchmarks. Only the
// description exists in this version: reading and measuring stop the run with
// a message.
class ArchitectureHeterogene : public Architecture {
public:
  using Architecture::Architecture;
  void initialise(ManagerDeFichier* bloc) override;
  void mesurePuissance() override;
  void mesureDebits() override;

private:
  unsigned int nbRepetitions = 10;
  unsigned int tailleInitiale = 1;
  unsigned int tailleMax = 1048576;
  unsigned int facteurTaille = 2;
  int tagAller = 1;
  int tagRetour = 2;
};

}  // namespace KvParallelGlobal
