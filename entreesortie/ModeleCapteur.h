#pragma once

// The sensor and probe models: values of fields at points of the distributed
// mesh (entreesortie/PointsDeMesure.h locates the points and brings each
// value from the one process that reports it to the master).
//
// ModeleCapteur records its parameter fields ("Dependance.Champ", in list
// order; the time normally first) at "Data.NbCapteurs" points into one
// tab-separated plot file per sensor, written by the master only, a line per
// recorded increment (every "FrequenceStockageCapteur"-th). When every
// recorded field holds one value for the whole domain there are no points and
// a single file. On a restart (restart field 1) a file that already holds
// lines is cut back, at the first recording of the run, to the lines earlier
// than the current time, so that it stays one increasing time series.
//
// ModeleGetChamp samples its first parameter field at one point into entity
// 0 of one of its own fields on the master, for other models to use; a
// one-value target receives the values on every process.

#include "entreesortie/PointsDeMesure.h"
#include "modeles/ModeleDeChamps.h"

#include <string>
#include <vector>

class ModeleCapteur : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleCapteur";

  explicit ModeleCapteur(Exemplaire e);
  // Reads the settings and the points; a missing count, dimension or point,
  // or a count out of range, ends the run ("Erreur :").
  explicit ModeleCapteur(ManagerDeFichier* bloc);
  ModeleCapteur() = default;

  const char* getType() const override { return nomType; }
  // Also the time field (required) and the restart field (optional).
  void MiseEnRelation() override;
  // The globals-only flag, the first location and the recording frequency.
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleCapteur(b); }
  Modele* Clone() const override { return new ModeleCapteur(); }

  // A remeshing or a repartitioning of the mesh model leaves the points'
  // elements and owners stale: they are located again at the next run.
  void ApresRemaillage(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override { maillageChange = true; }
  void ApresRepartitionnement(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override
  {
    maillageChange = true;
  }

  // Collective: one line in every sensor file.
  virtual void ecritCapteurs();
  // Collective: the Lagrangian update of the points from the third
  // parameter field.
  virtual void deplaceCapteurs();
  // Collective: locates the points again and chooses their owners; the
  // master warns once for each point no process holds.
  void localiseCapteurs();

  // The plot file of sensor i (from 1).
  std::string nomFichierCapteur(int i) const;
  const PointsDeMesure& donnePoints() const { return points; }
  bool estGlobal() const { return globalSeulement; }

private:
  // The header of an empty file, and the values of one recorded line.
  std::string entete() const;
  std::string ligneCapteur(int i);
  // Master: the file's kept lines (before time t) when cutting back, or the
  // whole text to write when it is new; the line is then added.
  void ecritLigne(const std::string& fichier, const std::string& ligne, double t, double reprise);
  // The number of values before the time column, -1 when the time field is
  // not recorded.
  int colonneTemps() const;
  bool trouveEntier(const std::string& nomChamp, int& valeur) const;

  int nbCapteurs = 0;
  int dimension = 0;
  double dilatation = 0.0;
  std::string nomFichier = "Capteur";
  std::string formatFichier = "txt";
  int typeVtf = 0;
  std::string nomTemps = "Temps";
  std::string nomReprise = "Reprise";
  std::string nomCompteur = "Compteur";
  std::string nomFrequence = "FrequenceStockageCapteur";
  int hAdaptation = 0;
  int hAdaptationPL = 0;
  int lagrangien = 0;

  PointsDeMesure points;
  bool globalSeulement = false;
  Champ_Par** temps = nullptr;
  Champ_Par** reprise = nullptr;
  bool maillageChange = false;
  int compteur = 0;
  int frequence = 1;
  // Files already cut back in this run: later recordings only append.
  std::vector<bool> coupes;
};

class ModeleGetChamp : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleGetChamp";

  explicit ModeleGetChamp(Exemplaire e);
  // Reads the point and finds the target among the own fields; a missing
  // dimension or point ("Erreur :") or target ("Probleme :") ends the run.
  explicit ModeleGetChamp(ManagerDeFichier* bloc);
  ModeleGetChamp() = default;

  const char* getType() const override { return nomType; }
  // A model without parameter field has nothing to sample: the run ends.
  void MiseEnRelation() override;
  void Activation() override;
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleGetChamp(b); }
  Modele* Clone() const override { return new ModeleGetChamp(); }

  // A remeshing or a repartitioning of the mesh model leaves the points'
  // elements and owners stale: they are located again at the next run.
  void ApresRemaillage(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override { maillageChange = true; }
  void ApresRepartitionnement(KvPartitionnement::MaillageT*, KvPartitionnement::MaillageT*) override
  {
    maillageChange = true;
  }

  // Collective: samples the first parameter field into the target.
  virtual void sonde();
  // Collective: the material update of the point from the third parameter
  // field.
  virtual void deplacePoint();
  void localisePoint();

  const PointsDeMesure& donnePoints() const { return point; }

private:
  int dimension = 0;
  int hAdaptation = 0;
  PointsDeMesure point;
  // The target's place in the own list, read at each run: a remeshing
  // replaces the field there.
  Champ_Par** slotCible = nullptr;
  bool maillageChange = false;
};

void enregistreModeleCapteur();
void enregistreModeleGetChamp();
