#pragma once

#include <cstdio>
#include <string>

// Where the mesher's dialogue reads what does not come from its script: the
// answers of a session without a script, and the few values it always asks
// of the terminal (a point, the zoner's sphere, the analytic circle). Each
// read returns false at the end of the input; the caller then takes its
// neutral answer.
class SourceEntreeRemailleur
{
public:
  // Longest line or word kept by a read; the rest of a longer line is dropped.
  static constexpr std::size_t longueurMax = 200;

  virtual ~SourceEntreeRemailleur() = default;
  // The next line, without its newline.
  virtual bool lisLigne(std::string& ligne) = 0;
  // The next word: blanks (spaces, tabs, newlines) skipped, then everything up
  // to the next blank.
  virtual bool lisMot(std::string& mot) = 0;
};

// A text given whole, as a terminal session would have typed it.
class SourceEntreeChaine : public SourceEntreeRemailleur
{
public:
  explicit SourceEntreeChaine(std::string texte) : texte(std::move(texte)) {}
  bool lisLigne(std::string& ligne) override;
  bool lisMot(std::string& mot) override;

private:
  std::string texte;
  std::size_t position = 0;
};

// An open C stream (the standard input of a run); the stream stays the
// caller's.
class SourceEntreeFlux : public SourceEntreeRemailleur
{
public:
  explicit SourceEntreeFlux(std::FILE* flux) : flux(flux) {}
  bool lisLigne(std::string& ligne) override;
  bool lisMot(std::string& mot) override;

private:
  std::FILE* flux;
};

// Every process runs the same script and so asks for the same reads in the
// same order: the master reads from its source and every process receives
// what it read, end of input included. Before the parallel context exists the
// process reads alone. `maitre` is read on the master only and may be null
// elsewhere.
class SourceEntreeDiffusee : public SourceEntreeRemailleur
{
public:
  explicit SourceEntreeDiffusee(SourceEntreeRemailleur* maitre) : maitre(maitre) {}
  bool lisLigne(std::string& ligne) override;
  bool lisMot(std::string& mot) override;

private:
  bool diffuse(bool lu, std::string& texte);
  SourceEntreeRemailleur* maitre;
};
