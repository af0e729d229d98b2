#pragma once

// The table writer: the fields of one output as tab-separated text tables in
// "<base>.txt", for display only (nothing reads it back, so reals keep the
// stream's 6 significant digits unless the output model sets a precision or
// a format). One table for the node fields (a row per node), one for the
// element fields (a row per element), one row for the constant fields; a
// column per component, every value followed by a tab. No mesh is written.
//
// The fields are recorded as they arrive (not owned; they must live until
// ecrireDonnees), then gathered section by section: the master holds one
// section's fields at a time. A field whose entity count differs from the
// first of its section is left out with "Attention :" (its rows would not
// line up). The header keeps its Latin-1 byte: "# Sortie Tabul\xE9e".

#include "entreesortie/Sortie.h"

#include <string>
#include <vector>

class SortieTable : public Sortie
{
public:
  explicit SortieTable(Exemplaire);
  SortieTable();
  ~SortieTable() override;

  Sortie* creeSiNom(const std::string& nom) const override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // The base opening, with empty lists; 0.
  int ouvrir(const std::string& base) override;
  // Empties the lists (not the fields), then the base closing; 0.
  int fermer() override;
  // Master: the header line and an empty line; 0.
  int ecrireEntete() override;
  // Collective: the P1, P0 and P0C sections of the recorded fields; 0.
  int ecrireDonnees() override;
  // Records the field by the start of its type name; 0.
  int ecrireChampPar(Champ_Par* champ) override;
  // No partition: a warning line on every process; 1.
  int ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation) override;
  // No mesh: a warning line; 0.
  int ecrireMaillage(Maillage* maillage) override;

  void retientP0Scalaire(Champ_Par* champ) { champsElements.push_back(champ); }
  void retientP0Vecteur(Champ_Par* champ) { champsElements.push_back(champ); }
  void retientP0Tenseur(Champ_Par* champ) { champsElements.push_back(champ); }
  void retientP0CScalaire(Champ_Par* champ) { champsConstants.push_back(champ); }
  void retientP0CVecteur(Champ_Par* champ) { champsConstants.push_back(champ); }
  void retientP1Scalaire(Champ_Par* champ) { champsNoeuds.push_back(champ); }
  void retientP1Vecteur(Champ_Par* champ) { champsNoeuds.push_back(champ); }
  void retientP1Tenseur(Champ_Par* champ) { champsNoeuds.push_back(champ); }

  static const std::string type;
  static const std::string extension;

private:
  enum class Section { P1, P0, P0C };
  void ecrireSection(Section section, const std::vector<Champ_Par*>& champs);

  std::vector<Champ_Par*> champsElements;
  std::vector<Champ_Par*> champsNoeuds;
  std::vector<Champ_Par*> champsConstants;
};

void enregistreSortieTable();
