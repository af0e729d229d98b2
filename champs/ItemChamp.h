#pragma once

// Views on the value block of one field entry: a component count and the
// address of that many doubles. A view bound to a field (external) only points
// at the field's blocks; an owning view (created by name, by Clone or as a
// missing result) holds its own values.
//
// Layouts: vector, count components; full tensor of order n, n * n values,
// entry (i, j) at i * n + j; symmetric tensor of order n, n(n + 1)/2 values,
// the upper triangle row by row from the diagonal, entry (i, i) at
// i * n - i(i - 1)/2.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <memory>

namespace nuv {

class ItemChamp
{
public:
  explicit ItemChamp(int externe);
  ItemChamp(unsigned int nbComposantes, int externe);
  // Prototype: appended to the registry.
  explicit ItemChamp(Exemplaire);
  virtual ~ItemChamp();
  ItemChamp(const ItemChamp&) = delete;
  ItemChamp& operator=(const ItemChamp&) = delete;

  virtual ItemChamp* Clone() const;
  // Value row * n + column (n the tensor order; n = count for vectors) into
  // the result's first value; indices outside the block end the run.
  virtual void extraitComposante(ItemChamp* resultat, int ligne, int colonne) const;
  virtual void extraitComposante(ItemChamp* resultat, int indice) const;
  virtual void choixNorme(int type);
  virtual double norme() const;
  virtual double norme(ItemChamp* resultat) const;
  virtual double vonMises() const;
  virtual double tresca() const;
  virtual double trace() const;
  // Null result: a temporary owning view of the class's name, freed before
  // the return (only the returned number is kept).
  virtual double PartieDeviatorique(ItemChamp* resultat) const;
  virtual double determinant() const;
  virtual double transpose(ItemChamp* resultat) const;
  virtual void ecrire(std::ostream& flux) const;
  // A count larger than the view's storage ends the run.
  virtual void lire(std::istream& flux);
  virtual double normeParDefaut() const;
  virtual ItemChamp* creeSiNom(const char* nom, unsigned int nbComposantes, int externe) const = 0;
  virtual double normeEuclidienne() const;
  virtual double normeMax() const;

  double* getValeurs() const { return valeurs; }
  unsigned int getNbComposantes() const { return nbComposantes; }
  void setAdresse(double* adresse) { valeurs = adresse; }
  void copieValeurs(const ItemChamp& autre);

  static ItemChamp* creeItemChamp(const char* nom, unsigned int nbComposantes, int externe);
  static ItemChamp* creeItemChamp(const char* nom, unsigned int nbComposantes)
  {
    return creeItemChamp(nom, nbComposantes, 0);
  }

  void changeSigne();
  void ajoute(const ItemChamp& autre);
  void soustrait(const ItemChamp& autre);
  void ajoute(double x);
  void soustrait(double x);
  void multiplie(double x);
  void divise(double x);

protected:
  int externe = 0;
  unsigned int nbComposantes = 0;
  double* valeurs = nullptr;
  unsigned int capacite = 0; // owned storage
};

SequencePrototypes<ItemChamp>& registreItemChamp();

class ItemChampScalaire : public ItemChamp
{
public:
  explicit ItemChampScalaire(int externe);
  explicit ItemChampScalaire(Exemplaire e);
  static const char* nom() { return "ItemChampScalaire"; }
  ItemChamp* Clone() const override;
  double norme() const override { return normeEuclidienne(); }
  double normeEuclidienne() const override;
  double trace() const override { return valeurs[0]; }
  double PartieDeviatorique(ItemChamp* resultat) const override;
  ItemChamp* creeSiNom(const char* n, unsigned int c, int e) const override;
};

// Vector and tensor views share the norm choice.
class ItemChampNorme : public ItemChamp
{
public:
  using ItemChamp::ItemChamp;
  void choixNorme(int type) override { normeMaxChoisie = type == 2; }
  double norme() const override { return normeMaxChoisie ? normeMax() : normeEuclidienne(); }
  double normeEuclidienne() const override;
  double normeMax() const override;

protected:
  bool normeMaxChoisie = false;
};

class ItemChampVecteur : public ItemChampNorme
{
public:
  ItemChampVecteur(unsigned int c, int externe) : ItemChampNorme(c, externe) {}
  explicit ItemChampVecteur(Exemplaire e);
  static const char* nom() { return "ItemChampVecteur"; }
  ItemChamp* Clone() const override;
  ItemChamp* creeSiNom(const char* n, unsigned int c, int e) const override;
};

class ItemChampTenseur : public ItemChampNorme
{
public:
  ItemChampTenseur(unsigned int c, int externe) : ItemChampNorme(c, externe) {}
  explicit ItemChampTenseur(Exemplaire e);
  static const char* nom() { return "ItemChampTenseur"; }
  int ordre() const;
  ItemChamp* Clone() const override;
  void extraitComposante(ItemChamp* resultat, int ligne, int colonne) const override;
  double vonMises() const override;
  double tresca() const override;
  double trace() const override;
  double PartieDeviatorique(ItemChamp* resultat) const override;
  double determinant() const override;
  double transpose(ItemChamp* resultat) const override;
  ItemChamp* creeSiNom(const char* n, unsigned int c, int e) const override;
};

class ItemChampTenseurSym : public ItemChampNorme
{
public:
  ItemChampTenseurSym(unsigned int c, int externe) : ItemChampNorme(c, externe) {}
  explicit ItemChampTenseurSym(Exemplaire e);
  static const char* nom() { return "ItemChampTenseurSym"; }
  int ordre() const;
  int diagonale(int i) const { return i * ordre() - i * (i - 1) / 2; }
  ItemChamp* Clone() const override;
  void extraitComposante(ItemChamp* resultat, int ligne, int colonne) const override;
  double normeEuclidienne() const override;
  double vonMises() const override;
  double trace() const override;
  double PartieDeviatorique(ItemChamp* resultat) const override;
  ItemChamp* creeSiNom(const char* n, unsigned int c, int e) const override;
};

// Registers the four view classes in their fixed order.
void enregistreItemChamps();

} // namespace nuv
