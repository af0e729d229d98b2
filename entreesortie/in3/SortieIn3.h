#pragma once

// The ".in3" result writer: the whole mesh and the fields of one output,
// gathered on the master (as every gathering writer does), as the blocks of
// one file "<base>.in3" in the order the output model sends them: mesh,
// partition fields, fields (one-value fields as ".RESTART" items), geometre
// meshes, then ".COMMENT" and the end block. The file is put in place when
// it is closed; the other processes only take part in the gathers.
//
// The format holds three-dimensional tetrahedral meshes only: another mesh
// is left out with a warning, its fields are still written.

#include "entreesortie/Sortie.h"

#include <cstdint>
#include <memory>
#include <string>

class NuvFichierIn3;

class SortieIn3 : public Sortie
{
public:
  explicit SortieIn3(Exemplaire);
  SortieIn3();
  // Closes the file when fermer did not (it is then put in place).
  ~SortieIn3() override;

  Sortie* creeSiNom(const std::string& nom) const override;
  // Master: the ".RESTART" block of a one-value field named "Temps",
  // "PasDeTemps", "Compteur" or "TauxRemplissage" (by prefix); other names
  // write nothing. 1.
  int ecrireP0CScalaire(Champ* champ) override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // Master: starts "<base>.in3". 0.
  int ouvrir(const std::string& base) override;
  // Master: ".COMMENT" with the last time and counter (0 when none came),
  // then the file is completed and put in place. 0.
  int fermer() override;
  // Master: one-value fields to ecrireP0CScalaire; any other field (marked
  // hidden when its name begins with "Hidden_") as its field block. 0.
  int ecrireChamp(Champ* champ) override;
  // Master: the mesh of an analytic geometre whose shape has one. 0, so the
  // geometre is not listed as written.
  int ecrireGeometre(Geometre* geometre, int partie) override;
  // Master: the mesh blocks. 1.
  int ecrireMaillage(Maillage* maillage) override;

  static const std::string type;
  static const std::string extension;

private:
  // The mesh blocks from packed tables: coordinates of nodes 1..N (row k at
  // 3(k-1)), E element rows of 4 vertices, F face rows of 3.
  void ecrireMaillageTetraedrique(int n, int e, int f, const double* x, const std::int32_t* elements,
                                  const std::int32_t* faces);
  bool ouvert() const;
  // Records a block (or field) that could not be written.
  void note(bool ecrit, const std::string& quoi);

  std::unique_ptr<NuvFichierIn3> fichier;
  double dernierTemps = 0.0;
  int dernierCompteur = 0;
  std::string blocsNonEcrits;
};

void enregistreSortieIn3();
