#pragma once

// The ".in3" reader: reads back, on the master, what SortieIn3 wrote: the
// mesh, the nodal and element fields and the restart values (time, time
// step, increment counter). Each operation opens "<base>.in3", scans its
// blocks and closes it again; the reader base spreads what the master read.
//
// Nothing in the file is trusted: every count is checked against the mesh or
// field that receives it and against the file's size before it sizes
// anything; a fault ("Erreur :") ends every process with status 1 at the
// next collective step of the base.

#include "entreesortie/Entree.h"

#include <memory>
#include <string>

class NuvFichierIn3;

class EntreeIn3 : public Entree
{
public:
  explicit EntreeIn3(Exemplaire);
  EntreeIn3();
  ~EntreeIn3() override;

  Entree* creeSiNom(const std::string& nom) const override;
  // The restart value of a one-value field, by its name's prefix: "Temps"
  // (TEMPS), "PasDeTemps" (DT), "Compteur" (INC), "TauxRemplissage"
  // (Filling), each from the last ".RESTART" block that holds it; the master
  // prints the first three ("REPRISE : ..."). A missing TEMPS, DT or INC is
  // a fault; a missing Filling, or any other name, leaves the field as it is.
  int lireChampP0CScalaire(Champ* champ) override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // Master: the mesh counts (node, element, vertex counts and dimension),
  // then "Nombre de noeuds: <N>".
  void Parse(int avecMaillage) override;
  using Entree::Lire;
  // Master: one-value fields through lireChampP0CScalaire, the others from
  // their block (a field with no block is a fault). 1.
  int Lire(Champ* champ) override;
  // Master: the mesh, its boundary faces after its elements (rows closed by
  // 0). 1.
  int Lire(Maillage* maillage) override;

  static const std::string type;
  static const std::string extension;

private:
  // Opens and scans the file (fault recorded when it cannot).
  bool ouvre();
  // Closes the file, recording the block reader's fault when there is one.
  void ferme();

  std::unique_ptr<NuvFichierIn3> fichier;
};

void enregistreEntreeIn3();
