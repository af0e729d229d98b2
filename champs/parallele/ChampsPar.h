#pragma once

// The twelve parallel field classes. They differ only by their support and
// kind (sizing rule, type name, which element forms and exchanges apply), so
// one template serves them all; each instance is a class of its own name.

#include "champs/parallele/Champ_Par.h"

// Type name of a (support, kind) pair, e.g. "P1_Vecteur_Par".
const char* nomTypeChamp_Par(SupportChamp support, GenreChamp genre);

template <SupportChamp S, GenreChamp G>
class ChampParClasse : public Champ_Par
{
public:
  // Prototype: registers, then prints the type name and a line end when
  // verbose.
  explicit ChampParClasse(Exemplaire e);
  // Form 1: from a keyword block on a partitioning, values read from "Data".
  ChampParClasse(Partitionnement* p, ManagerDeFichier& bloc);
  // Form 2: empty (zero) field with a requested component count.
  ChampParClasse(Partitionnement* p, const char* nom, int nbComposantes);
  // Form 3: from a keyword block alone; no partitioning, no storage yet.
  explicit ChampParClasse(ManagerDeFichier& bloc);

  static const char* nomType() { return nomTypeChamp_Par(S, G); }
  SupportChamp getSupport() const override { return S; }
  GenreChamp getGenre() const override { return G; }
  const char* getType() const override { return nomType(); }
  Champ_Par* Copie() const override;

  Champ_Par* virtual_construct3(Partitionnement* p, const char* type, ManagerDeFichier& bloc) const override;
  Champ_Par* virtual_construct4(Partitionnement* p, const char* type, const char* nom,
                                int nbComposantes) const override;
  Champ_Par* virtual_construct5(const char* type, ManagerDeFichier& bloc) const override;
};

using P0_Scalaire_Par = ChampParClasse<SupportP0, GenreScalaire>;
using P1_Scalaire_Par = ChampParClasse<SupportP1, GenreScalaire>;
using P0C_Scalaire_Par = ChampParClasse<SupportP0C, GenreScalaire>;
using P0_Vecteur_Par = ChampParClasse<SupportP0, GenreVecteur>;
using P1_Vecteur_Par = ChampParClasse<SupportP1, GenreVecteur>;
using P0C_Vecteur_Par = ChampParClasse<SupportP0C, GenreVecteur>;
using P0_Tenseur_Par = ChampParClasse<SupportP0, GenreTenseur>;
using P1_Tenseur_Par = ChampParClasse<SupportP1, GenreTenseur>;
using P0C_Tenseur_Par = ChampParClasse<SupportP0C, GenreTenseur>;
using P0_Tenseur_Sym_Par = ChampParClasse<SupportP0, GenreTenseurSym>;
using P1_Tenseur_Sym_Par = ChampParClasse<SupportP1, GenreTenseurSym>;
using P0C_Tenseur_Sym_Par = ChampParClasse<SupportP0C, GenreTenseurSym>;
