#pragma once

// Sequential fields: the values of one quantity on a whole sequential mesh
// (Maillage) held by one process. Node fields ("P1_") hold one block per node,
// nodes from 1 (block 0 belongs to no node); element fields ("P0_") one block
// per connectivity row, volume elements then boundary faces, from 0. The value
// of component c of entity k is at k * components + c.
//
// ChampDefaut is the storage and default body of every class; built from bare
// counts it holds the master's copy of a gathered parallel field.

#include "enregistrement/Exemplaire.h"
#include "enregistrement/Registres.h"
#include "utilitaires/Chaine.h"

#include <iosfwd>
#include <string>

class Maillage;
class ManagerDeFichier;

class Champ
{
public:
  Champ() = default;
  virtual ~Champ();
  Champ(const Champ&) = delete;
  Champ& operator=(const Champ&) = delete;

  virtual const char* getType() const { return type.c_str(); }
  virtual int getNbValeurs() const = 0;
  virtual Chaine getTypeChaine() const = 0;
  virtual double getMin() const;
  virtual double getMax() const;
  virtual Champ* getChamp() { return this; }
  // Count, blank, components, end of line, then one row per held entity (each
  // value followed by a blank), no end of line after the last row.
  virtual void ecrire(std::ostream& flux) const = 0;
  // Count and components (checked), then the values; the previous array is
  // replaced. A malformed text ends the run.
  virtual void lire(std::istream& flux) = 0;
  virtual Champ* creeVideSiType(Maillage* m, const char* type, const char* nom, bool sansStockage) const = 0;
  virtual Champ* creeSiType(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle) const = 0;

  Maillage* getMaillage() const { return maillage; }
  int getNbEntites() const { return nbEntites; }
  int getNbEntitesMaillage() const { return nbEntitesMaillage; }
  int getNbComposantes() const { return nbComposantes; }
  int getTailleBloc() const { return nbComposantes; }
  const char* getNom() const { return nom.c_str(); }
  const std::string& getNomMajuscule() const { return nomMajuscule; }
  int getEntite() const { return entite; }
  int getPremierIndice() const { return premierIndice; }
  double* getTableauValeurs() const { return valeurs; }
  double getValeur(long long k) const { return valeurs[k]; }
  double* getAdresseValeur(long long k) const { return valeurs + k; }
  double* getValeursEntite(int k) const { return valeurs + static_cast<long long>(k) * nbComposantes; }
  long long getTailleValeurs() const { return static_cast<long long>(nbEntites) * nbComposantes; }
  int getExterne() const { return externe; }
  void setExterne(int e) { externe = e; }

  // Smallest / largest value, or norm of a block for non-scalar types, over
  // the mesh entities; +-largest double for an empty field (the out-parameter
  // then untouched).
  double getMinAvecIndice(int* indice = nullptr) const;
  double getMaxAvecIndice(int* indice = nullptr) const;
  double ecartMax(const Champ* autre) const;
  double ecartMin(const Champ* autre) const;
  double multiplieScalaire(double x);

protected:
  void fixeNom(const std::string& n);

  Maillage* maillage = nullptr;
  double* valeurs = nullptr;
  int nbEntites = 0;
  int nbEntitesMaillage = 0;
  int nbComposantes = 0;
  std::string nom;
  std::string nomMajuscule;
  int support = 0;
  int premierIndice = 0;
  int entite = 0;
  bool sansStockage = false;
  bool variableEtat = true;
  bool cache = false;
  int externe = 0;
  std::string type;
};

class ChampDefaut : public Champ
{
public:
  ChampDefaut() = default;
  explicit ChampDefaut(bool sansStockage);
  // Prototype: appended to the registry; prints "Champ :<count>" when verbose.
  explicit ChampDefaut(Exemplaire);
  // A field without a mesh: (count + 1) x components values, zero.
  ChampDefaut(int nbEntites, int nbEntitesMaillage, int nbComposantes, int premierIndice, const char* nom,
              int entite, const char* type);

  int getNbValeurs() const override;
  Chaine getTypeChaine() const override { return Chaine(type); }
  void ecrire(std::ostream& flux) const override;
  void lire(std::istream& flux) override;
  Champ* creeVideSiType(Maillage*, const char*, const char*, bool) const override;
  Champ* creeSiType(Maillage*, const char*, ManagerDeFichier&, const char*) const override;
  void initialise(double x);

protected:
  // (count + first index) x components zero values, the old array freed.
  void alloue();
};

TableauPrototypes<Champ>& registreChamp();

// A new field of the type on the mesh (zero values unless sansStockage);
// null without message for an unknown type.
Champ* creeChampVide(Maillage* m, const char* type, const char* nom, bool sansStockage);
// A new field of the type read from the block's key; null for an unknown
// type, a message and null for a missing key.
Champ* creeChamp(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle);

// Registers the six sequential field classes in their fixed order.
void enregistreChampsSequentiels();
