#pragma once

// The output models: placed in the increment loop like any model, each run
// decides whether to write (entreesortie/DecisionSortie.h) and, if so,
// creates a writer by type name ("Data.TypeFichier"), hands it the mesh, the
// chosen fields and geometres in one fixed calling sequence, and destroys it.
// Every process runs the same sequence: the writer's gathers are collective,
// and the decision and the file number come from the master's values of the
// time, counter, frequency and period fields.
//
// ModeleSortie writes every n-th increment and numbers its files with the
// counter field; ModeleSortieSurTemps writes at multiples of a period and
// numbers its files with one counter shared by every time-scheduled model of
// the process.

#include "modeles/ModeleDeChamps.h"
#include "utilitaires/NumeroIncrement.h"

#include <optional>
#include <string>
#include <vector>

class Geometre;
class Sortie;

// What both models share: the keys, the link step, the activation and the
// writer's calling sequence.
class ModeleSortieCommun : public ModeleDeChamps {
public:
  ModeleSortieCommun(Exemplaire e, const char* type) : ModeleDeChamps(e, type) {}
  // Reads the common keys; a "Data.FormatNumIncr" other than %d or %0Nd
  // ends the run.
  explicit ModeleSortieCommun(ManagerDeFichier* bloc);
  ModeleSortieCommun() = default;
  ~ModeleSortieCommun() override;

  // Mesh, fields and geometres to write, by name; a writer type that does not
  // exist, a missing mesh, field or geometre end the run.
  void MiseEnRelation() override;
  // With "Data.EcrireTout", every own field of the models that use the
  // written mesh becomes a field to write.
  void Activation() override;

  const std::vector<std::string>& donneNomsAEcrire() const { return nomsAEcrire; }
  const std::vector<Geometre*>& donneGeometresAEcrire() const { return geometresAEcrire; }

protected:
  // The value at entity 0, component 0 of the field of that name among the
  // model's own, modifiable, inherited and parameter fields; nothing when
  // there is no such field.
  std::optional<double> valeurChamp(const std::string& nomChamp) const;
  // One output of base name `base`, with a collection entry when `temps` is
  // given; returns the writer's extension. `enPlace` (when given) tells, on
  // the master, whether the file is in place.
  std::string ecrit(const std::string& base, std::optional<double> temps, bool* enPlace = nullptr);
  // Banner, then the run's time on the master (verbose, "Affichage" 1).
  void rapporteTemps(double debut);

  std::string nomFichier = "Output";
  std::string typeFichier = "SortieVtf";
  int precision = 0;
  std::string format;
  int ecrirePartition = 0;
  int ecrireNumerotation = 0;
  bool ecrireTout = false;
  int redemarrage = 0;
  FormatNumeroIncrement formatNumero;
  std::string nomModeleMaillage;
  // The partitioning member of that mesh model, read at each output (an
  // adaptation may replace the partitioning); null when no mesh is written.
  Partitionnement** maillageAEcrire = nullptr;
  // "Maillage" first when the mesh is written, then the field names.
  std::vector<std::string> nomsAEcrire;
  std::vector<Geometre*> geometresAEcrire;  // not owned

private:
  bool ecritMaillage() const;
  bool estAEcrire(const char* nomChamp) const;
};

class ModeleSortie : public ModeleSortieCommun {
public:
  static constexpr const char* nomType = "ModeleSortie";

  explicit ModeleSortie(Exemplaire e);
  explicit ModeleSortie(ManagerDeFichier* bloc);
  ModeleSortie() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleSortie(b); }
  Modele* Clone() const override { return new ModeleSortie(); }

private:
  std::string nomTemps = "Temps";
  std::string nomCompteur = "Compteur";
  std::string nomFrequence = "FrequenceStockage";
  bool frequenceSignalee = false;  // the "Attention :" line for a frequency below 1, once
};

class ModeleSortieSurTemps : public ModeleSortieCommun {
public:
  static constexpr const char* nomType = "ModeleSortieSurTemps";

  explicit ModeleSortieSurTemps(Exemplaire e);
  explicit ModeleSortieSurTemps(ManagerDeFichier* bloc);
  ModeleSortieSurTemps() = default;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleSortieSurTemps(b); }
  Modele* Clone() const override { return new ModeleSortieSurTemps(); }

  // Outputs written by every time-scheduled model of the process since
  // start-up: the number their next file carries.
  static int& compteurFichiersSurTemps();

private:
  std::string nomTemps = "Temps";
  std::string nomPeriode = "PeriodeDeSortie";
  bool periodeSignalee = false;  // the "Attention :" line for a period of 0 or a negative one, once
};

void enregistreModeleSortie();
void enregistreModeleSortieSurTemps();
