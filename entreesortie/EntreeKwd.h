#pragma once

// The keyword-text reader: reads back, on the master, the files of the
// keyword-text writer. Parse takes the mesh file from the "{ M: <name>.t }"
// line (its four counts) and records each field block by its "Type=" line,
// named by the "Nom=" line that follows. A field read checks the block's
// "{ Data= n c" line against the field (n its entities, c its components:
// the block holds c values per entity, whatever the kind) and reads the
// values, then the closing brace; the mesh is read by the text-mesh reader.
// Symmetric tensors and constant vectors are not read (the first with the
// base message); any block that does not fit its field is a fault
// ("Erreur :", status 1 on every process).

#include "entreesortie/Entree.h"

#include <fstream>
#include <string>

class EntreeKwd : public Entree
{
public:
  explicit EntreeKwd(Exemplaire);
  EntreeKwd();
  ~EntreeKwd() override;

  Entree* creeSiNom(const std::string& nom) const override;
  int lireChampP0Scalaire(Champ* champ) override;
  int lireChampP0Vecteur(Champ* champ) override;
  int lireChampP0Tenseur(Champ* champ) override;
  int lireChampP1Scalaire(Champ* champ) override;
  int lireChampP1Vecteur(Champ* champ) override;
  int lireChampP1Tenseur(Champ* champ) override;
  int lireChampP0CScalaire(Champ* champ) override;
  // Not read: the field keeps its values; 1.
  int lireChampP0CVecteur(Champ* champ) override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  void Parse(int avecMaillage) override;
  using Entree::Lire;
  int Lire(Maillage* maillage) override;

  // The mesh file's name without its ".t" (Parse, master).
  const std::string& donneNomFichierMaillage() const { return nomFichierMaillage; }

  static const std::string type;
  static const std::string extension;

private:
  enum class Support { Elements, Noeuds, Constant };
  int litBloc(Champ* champ, Support support);

  std::string nomFichierMaillage;
};

void enregistreEntreeKwd();
