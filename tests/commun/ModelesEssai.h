#pragma once

// Models for tests only: they are registered by the test programs that call
// enregistreModelesEssai(), never by nuvlib's start-up sequence.
//
// ModeleEssai: reports its activation and its run on the master; its run
// shows the banner, runs the models of "Dependance.Modele[%d]" in order, then
// adds up one per process (a collective). "Data.Cle" names a key that the run
// opens as a value stream (a missing one raises "Cle introuvable");
// "Data.Exception" makes the run throw that word as a std::runtime_error;
// "Data.Signal" makes it raise that signal.
//
// ModeleEssaiReprise and ModeleEssaiMaillage stand for the restart and mesh
// models: registered as "EssaiReprise" and "EssaiMaillage", they report the
// type names "ModeleReprise" and "ModeleMaillage" that the activation order
// is decided by.

#include "modeles/ModeleDeChamps.h"
#include "modeles/ModeleMaillage.h"

#include <string>
#include <vector>

class ModeleEssai : public Modele {
public:
  static constexpr const char* nomType = "ModeleEssai";

  explicit ModeleEssai(Exemplaire e);
  explicit ModeleEssai(ManagerDeFichier* bloc) : Modele(bloc) {}
  ModeleEssai() = default;

  const char* getType() const override { return nomType; }
  void MiseEnRelation() override;
  void Activation() override;
  void ResoudreSiActif() override { Resoudre(); }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssai(b); }
  Modele* Clone() const override { return new ModeleEssai(); }

protected:
  // Hands the derived class's name on to the registry, printing nothing.
  ModeleEssai(Exemplaire e, const char* type) : Modele(e, type) {}

private:
  std::vector<Modele*> sousModeles;
};

class ModeleEssaiReprise : public ModeleEssai {
public:
  static constexpr const char* nomType = "EssaiReprise";
  explicit ModeleEssaiReprise(Exemplaire e);
  explicit ModeleEssaiReprise(ManagerDeFichier* bloc) : ModeleEssai(bloc) {}
  ModeleEssaiReprise() = default;
  const char* getType() const override { return "ModeleReprise"; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiReprise(b); }
  Modele* Clone() const override { return new ModeleEssaiReprise(); }
};

class ModeleEssaiMaillage : public ModeleEssai {
public:
  static constexpr const char* nomType = "EssaiMaillage";
  explicit ModeleEssaiMaillage(Exemplaire e);
  explicit ModeleEssaiMaillage(ManagerDeFichier* bloc) : ModeleEssai(bloc) {}
  ModeleEssaiMaillage() = default;
  const char* getType() const override { return "ModeleMaillage"; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiMaillage(b); }
  Modele* Clone() const override { return new ModeleEssaiMaillage(); }
};

// EssaiChampLineaire: its run compares component "Data.Composante" (default
// 0) of the field of "Dependance.Champ" with the linear function
// a + b x + c y + d z ("Data.Coefficients", four numbers) at every own node
// (at every own element's centre for an element field) of every process and
// prints on the master the largest gap, whether it is within
// "Data.Tolerance" (default 1e-6), and the sum of the field over the
// entities (four decimals).
class ModeleEssaiChampLineaire : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "EssaiChampLineaire";
  explicit ModeleEssaiChampLineaire(Exemplaire e);
  explicit ModeleEssaiChampLineaire(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleEssaiChampLineaire() = default;
  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiChampLineaire(b); }
  Modele* Clone() const override { return new ModeleEssaiChampLineaire(); }
};

// EssaiChampElements: its run prints on the master, for the element field of
// "Dependance.Champ" (first component), whether its ghost copies equal their
// owners, then over the own elements of every process: their count, the sum
// of the values, the sums of value x centroid coordinate (x and y; a
// boundary-face row counts at the centre of its face), the
// smallest and the largest value (ten decimals), so that runs at different
// process counts can be compared line by line. With "Data.Attendu" it also
// says whether the sum lies within "Data.Tolerance" (default 1e-12) of it.
class ModeleEssaiChampElements : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "EssaiChampElements";
  explicit ModeleEssaiChampElements(Exemplaire e);
  explicit ModeleEssaiChampElements(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleEssaiChampElements() = default;
  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiChampElements(b); }
  Modele* Clone() const override { return new ModeleEssaiChampElements(); }
};

// EssaiCoherenceMaillage: its run checks the distributed mesh of its
// "Dependance.Maillage" with the consistency checks of the partitioner tests
// (chains, ghost list, counts, sharing lists, neighbours, vertices), every
// process together. Each rank prints its problems, prefixed by its rank; the
// master then prints "Maillage coherent : oui" or "Maillage coherent : non".
class ModeleEssaiCoherenceMaillage : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "EssaiCoherenceMaillage";
  explicit ModeleEssaiCoherenceMaillage(Exemplaire e);
  explicit ModeleEssaiCoherenceMaillage(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleEssaiCoherenceMaillage() = default;
  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiCoherenceMaillage(b); }
  Modele* Clone() const override { return new ModeleEssaiCoherenceMaillage(); }
};

// EssaiCavite: its run checks the lid-driven unit cube. The parameter fields
// are the velocity (3 components) and the pressure (P1). It prints on the
// master the largest gap of the boundary velocity to (1, 0, 0) inside the
// lid z = 1 and 0 on the rest of the boundary (edges of the lid included),
// whether it is within "Data.Tolerance" (default 1e-8); the nodes of zero
// pressure, among them the corner (0, 0, 0); the largest flow through an
// inner mesh plane z = c against the recirculating flow (half the flow of
// |u_x| through x = 1/2); the extreme u_x on the vertical centre line and
// where they are; the sums of |u|^2 and p^2 over the nodes.
class ModeleEssaiCavite : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "EssaiCavite";
  explicit ModeleEssaiCavite(Exemplaire e);
  explicit ModeleEssaiCavite(ManagerDeFichier* bloc) : ModeleDeChamps(bloc) {}
  ModeleEssaiCavite() = default;
  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiCavite(b); }
  Modele* Clone() const override { return new ModeleEssaiCavite(); }
};

// EssaiFichier: on its run number "Data.Increment" (counted from 1), the
// master creates an empty file named "Data.Fichier" in the working folder;
// the other runs do nothing. It stands for a user creating a stop file while
// a loop runs.
class ModeleEssaiFichier : public Modele {
public:
  static constexpr const char* nomType = "EssaiFichier";
  explicit ModeleEssaiFichier(Exemplaire e);
  explicit ModeleEssaiFichier(ManagerDeFichier* bloc);
  ModeleEssaiFichier() = default;
  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override { Resoudre(); }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiFichier(b); }
  Modele* Clone() const override { return new ModeleEssaiFichier(); }

private:
  std::string nomFichier;
  int increment = 0;
  int nbRuns = 0;
};

// EssaiRemaillage: stands for the adaptation loop. Its run remeshes once the
// mesh model named by "Data.Maillage" (ModeleMaillage::remaille), with the
// script file "Data.Script" when given (read when the mesh model reads its
// script from a file), else an empty stream, then prints "Remaillage fait"
// on the master. A name that is not a mesh model ends the run. With
// "Data.Zone" not 0 it remeshes the marked zone (remailleEtPermute) instead.
class ModeleEssaiRemaillage : public Modele {
public:
  static constexpr const char* nomType = "EssaiRemaillage";
  explicit ModeleEssaiRemaillage(Exemplaire e);
  explicit ModeleEssaiRemaillage(ManagerDeFichier* bloc);
  ModeleEssaiRemaillage() = default;
  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override { Resoudre(); }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiRemaillage(b); }
  Modele* Clone() const override { return new ModeleEssaiRemaillage(); }

private:
  std::string nomMaillage;
  std::string script;
  int zone = 0;
};

// EssaiRepartition: stands for the adaptation loop's repartitioning. Its run
// repartitions once the mesh model named by "Data.Maillage"
// (ModeleMaillage::repartitionne), the migration reading its answers from the
// file "Data.Reponses" on the master (an empty stream without the key), then
// prints "Repartitionnement fait" on the master. A name that is not a mesh
// model ends the run.
class ModeleEssaiRepartition : public Modele {
public:
  static constexpr const char* nomType = "EssaiRepartition";
  explicit ModeleEssaiRepartition(Exemplaire e);
  explicit ModeleEssaiRepartition(ManagerDeFichier* bloc);
  ModeleEssaiRepartition() = default;
  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override { Resoudre(); }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiRepartition(b); }
  Modele* Clone() const override { return new ModeleEssaiRepartition(); }

private:
  std::string nomMaillage;
  std::string reponses;
};

// EssaiSuppression: stands for a run's removal of flagged elements. Its run
// calls ModeleMaillage::supprimeElements on the mesh model named by
// "Data.Maillage" with no element flagged and the own node numbered
// "Data.NoeudRetire" (none without the key) flagged on the master only, then
// prints "Suppression faite" on the master. A name that is not a mesh model
// ends the run.
class ModeleEssaiSuppression : public Modele {
public:
  static constexpr const char* nomType = "EssaiSuppression";
  explicit ModeleEssaiSuppression(Exemplaire e);
  explicit ModeleEssaiSuppression(ManagerDeFichier* bloc);
  ModeleEssaiSuppression() = default;
  const char* getType() const override { return nomType; }
  void MiseEnRelation() override {}
  void Activation() override {}
  void ResoudreSiActif() override { Resoudre(); }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiSuppression(b); }
  Modele* Clone() const override { return new ModeleEssaiSuppression(); }

private:
  std::string nomMaillage;
  int noeudRetire = -1;
};

// EssaiOriginesFaussees: a mesh model (the block of a ModeleMaillage) whose
// run stands for a migration that left origin tables the processes disagree
// on, then moves the fields (transfereChampsApresMigration), which must stop
// every process. Both working meshes are copies of its mesh; "Data.Faute"
// chooses the fault: "comptes", every old entity leaves for the next
// process and every migrated one claims to come from it (which sends to the
// process after); "numeros", every old entity stays here and every migrated
// one comes from an entity of this process past its last one.
class ModeleEssaiOriginesFaussees : public ModeleMaillage {
public:
  static constexpr const char* nomType = "EssaiOriginesFaussees";
  explicit ModeleEssaiOriginesFaussees(Exemplaire e);
  explicit ModeleEssaiOriginesFaussees(ManagerDeFichier* bloc);
  ModeleEssaiOriginesFaussees() = default;
  // The activation order of a mesh model.
  const char* getType() const override { return ModeleMaillage::nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleEssaiOriginesFaussees(b); }
  Modele* Clone() const override { return new ModeleEssaiOriginesFaussees(); }

private:
  std::string faute;
};

// Registers the test model types (heap prototypes, never deleted).
void enregistreModelesEssai();
