#pragma once

// Blocks of the automaton model for the tests of one process, and a fixture
// that builds the model from them in a folder of its own, which is also the
// working folder (the model appends to log-cellules.txt there when it goes).
#include "automate/ModeleCellules.h"
#include "commun/BlocsEssai.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace essai_cellules {

inline const std::string puissance = "{ LoiCroissance= { Type= Puissance } { TFusion= 933 } { PenteLiquidus= -5 } "
                              "{ CoefficientPartage= 0.2 } { NbTermes= 1 } { Coefficients= 0.002 } { Exposants= 1 } } ";
inline const std::string champsStructure = "{ NbChampSolution= 1 } { ChampSolution= Fs } { NbChampParametre= 4 } "
                                    "{ ChampParametre= TF R R R } ";

inline std::string structure(const std::string& nom, const std::string& loi = puissance, const std::string& plus = "")
{
  return "{ Structure= { Type= Dendrite } { Nom= " + nom + " } { Germes: germes.txt } " + loi + champsStructure +
         plus + "} ";
}

// A block: the two field lists, then `resolution` inside "Resolution",
// `autres` under "Data", and the material block (one structure unless
// given).
inline std::string blocCellules(const std::string& resolution = "{ PasCellule= 0.05 } ", const std::string& autres = "",
                         const std::string& materiau = "{ NbStructures= 1 } " + structure("A"))
{
  return "{ Type= ModeleCellules } { Data= { NbChampParametre= 6 } { ChampParametre= Dt T Z R TF TD } "
         "{ NbChampSolution= 3 } { ChampSolution= P M E } { Resolution= " +
         resolution + "} " + autres + "{ Materiau= " + materiau + "} }";
}

inline int compte(const std::string& texte, const std::string& motif)
{
  int n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

class CellulesCles : public ::testing::Test, public BlocsEssai {
protected:
  CellulesCles() : BlocsEssai("Automate") {}
  void SetUp() override
  {
    ancien = std::filesystem::current_path();
    std::filesystem::current_path(dossier.chemin);
    std::ofstream("germes.txt") << "# code, densite\n0 1e9 0.5 5\n";
    std::ofstream("materiau.kwd") << "{ ConversionMicroPas= 1 }\n";
    std::ofstream("sans_conversion.kwd") << "{ Autre= 0 }\n";
  }
  void TearDown() override { std::filesystem::current_path(ancien); }

  // The model from the block text, and what its construction printed.
  std::unique_ptr<ModeleCellules> construit(const std::string& texte, std::string* sortie = nullptr)
  {
    std::unique_ptr<ManagerDeFichier> b = bloc(texte);
    testing::internal::CaptureStdout();
    auto m = std::make_unique<ModeleCellules>(b.release());
    const std::string imprime = testing::internal::GetCapturedStdout();
    if (sortie) *sortie = imprime;
    return m;
  }
  // In a death test: what the construction prints goes to the standard
  // error that the test reads.
  void construitEnMourant(const std::string& texte)
  {
    std::unique_ptr<ManagerDeFichier> b = bloc(texte);
    dup2(2, 1);
    ModeleCellules m(b.release());
  }
  // Releases the model, dropping what it prints.
  static void libere(std::unique_ptr<ModeleCellules>& m)
  {
    testing::internal::CaptureStdout();
    m.reset();
    testing::internal::GetCapturedStdout();
  }

  std::filesystem::path ancien;
};

} // namespace essai_cellules
