#pragma once

// The machine the processes run on: a processing power per process and, per
// process, a transfer rate to every other process. The parallel context owns
// one architecture; its values are printed, nothing else reads them.

#include <string>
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

// Powers and rates read from the data file, per process ("Globale") or per
// group of consecutive ranks ("Groupe"), then grouped into sites of fast
// mutual communication; or measured by two benchmarks that leave the trace
// files "VP_<rank>.txt" and "VR_<rank>.txt" in the working folder. Every
// operation is collective over the context's communicator. The master alone
// reads and checks the block; a bad block stops every process together with
// a message and status 1.
class ArchitectureHeterogene : public Architecture {
public:
  using Architecture::Architecture;
  void initialise(ManagerDeFichier* bloc) override;
  // Sum of squares over arrays of growing size; the power in millions of
  // operations per second.
  void mesurePuissance() override;
  // Ping-pong with every higher rank; rates in MB/s.
  void mesureDebits() override;

private:
  // The values the master read: one power and one memory per process and
  // the process-to-process rates, row by row.
  struct Lecture;
  // Reads and checks the whole block on the master; the reason, else "".
  std::string lis(ManagerDeFichier* bloc, Lecture& lecture) const;
  void lireGlobale(Lecture& lecture);
  void lireGroupe(Lecture& lecture);
  // Gathers every process's rates and power on the master, which groups the
  // processes into sites and prints them.
  void rassemblePuissances();
  void mesureAllerRetour(int partenaire);
  void repondAllerRetour(int partenaire);

  unsigned int nbRepetitions = 10;
  unsigned int tailleInitiale = 1;
  unsigned int tailleMax = 1048576;
  unsigned int facteurTaille = 2;
  int tagAller = 1;
  int tagRetour = 2;
  std::vector<char> tampon;  // the ping-pong buffer, only while measuring
};

// Sorts valeurs[lo..hi] ascending and applies every swap to permutation too,
// so that permutation[i] says where the i-th smallest value came from when it
// starts as 0, 1, 2, ...
void triRapideAvecPermutation(int lo, int hi, double* valeurs, int* permutation);

// The machine description of a mesh model's partitioning block: its "Type"
// chooses the architecture (ContexteParallele::setArchitecture), its block
// "Architecture" initialises it. Collective; absent keys leave the current
// architecture as it is.
void lireArchitecture(ContexteParallele& contexte, ManagerDeFichier& partitionnement);

}  // namespace KvParallelGlobal
