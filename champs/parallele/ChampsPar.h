#pragma once

// The twelve parallel field classes. They differ only by their support and
// kind (sizing rule, type name, which element forms and exchanges apply), so
// one template serves them all; each instance is a class of its own name.

#include "champs/parallele/Champ_Par.h"

#include <algorithm>
#include <type_traits>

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
  // Form 2: empty (zero) field with a requested component count (sized
  // when its partitioning is given, here or later).
  ChampParClasse(Partitionnement* p, const char* nom, int nbComposantes);
  // Form 3: from a keyword block alone; no partitioning, no storage yet.
  explicit ChampParClasse(ManagerDeFichier& bloc);
  // Form 4 of the constant vector and tensor: the default count, component
  // 0 = x and the others 0, in the storage mode given.
  template <SupportChamp T = S, GenreChamp K = G,
            std::enable_if_t<T == SupportP0C && (K == GenreVecteur || K == GenreTenseur), int> = 0>
  ChampParClasse(Partitionnement* p, double x, const char* n, int mode)
  {
    setNom(n);
    setPartitionnement(p);
    modeStockage = mode;
    dimensionne();
    if (valeurs) {
      valeurs[0] = x;
      std::fill(valeurs + 1, valeurs + nbComposantes, 0.0);
    }
  }

  static const char* nomType() { return nomTypeChamp_Par(S, G); }
  SupportChamp getSupport() const override { return S; }
  GenreChamp getGenre() const override { return G; }
  const char* getType() const override { return nomType(); }
  Champ_Par* Copie() const override;

  // Derived quantities. Each class that computes one specialises it below;
  // the others keep the base's answer.
  Champ_Par* grad(Champ_Par* cible = nullptr) override { return Champ_Par::grad(cible); }
  Champ_Par* div() override { return Champ_Par::div(); }
  Champ_Par* rot() override { return Champ_Par::rot(); }
  Champ_Par* EpsilonBarre() override { return Champ_Par::EpsilonBarre(); }
  double normeMax(Champ_Par* autre) override { return Champ_Par::normeMax(autre); }
  Champ_Par* norme(Champ_Par* source, Champ_Par* cible) override { return Champ_Par::norme(source, cible); }
  Champ_Par* setTenseurSymetrique(Champ_Par* cible) override { return Champ_Par::setTenseurSymetrique(cible); }
  Champ_Par* setTenseurNonSymetrique(Champ_Par* cible) override { return Champ_Par::setTenseurNonSymetrique(cible); }
  Champ_Par* trace(Champ_Par* cible) override { return Champ_Par::trace(cible); }
  int calculDirectionPrincipal(Champ_Par* vecteurs, Champ_Par* directions) override
  {
    return Champ_Par::calculDirectionPrincipal(vecteurs, directions);
  }
  int normalise() override { return Champ_Par::normalise(); }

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

// The classes' own derived quantities (ChampsParVecteurs.cpp, ChampsParTenseurs.cpp).
// Nodal vector: element gradient, norm of the symmetric gradient, nodal norm.
template <> Champ_Par* P1_Vecteur_Par::grad(Champ_Par* cible);
template <> Champ_Par* P1_Vecteur_Par::EpsilonBarre();
template <> Champ_Par* P1_Vecteur_Par::norme(Champ_Par* source, Champ_Par* cible);
// Element vector: unit vectors.
template <> int P0_Vecteur_Par::normalise();
// Element tensor: norm, largest norm, packed symmetric part, trace, principal
// values and directions, division by the trace.
template <> Champ_Par* P0_Tenseur_Par::norme(Champ_Par* source, Champ_Par* cible);
template <> double P0_Tenseur_Par::normeMax(Champ_Par* autre);
template <> Champ_Par* P0_Tenseur_Par::setTenseurSymetrique(Champ_Par* cible);
template <> Champ_Par* P0_Tenseur_Par::trace(Champ_Par* cible);
template <> int P0_Tenseur_Par::calculDirectionPrincipal(Champ_Par* vecteurs, Champ_Par* directions);
template <> int P0_Tenseur_Par::normalise();
// Nodal tensor: no derivative.
template <> Champ_Par* P1_Tenseur_Par::grad(Champ_Par* cible);
template <> Champ_Par* P1_Tenseur_Par::div();
template <> Champ_Par* P1_Tenseur_Par::rot();
template <> Champ_Par* P1_Tenseur_Par::EpsilonBarre();
// Element symmetric tensor: norm, full tensor, trace, division by the trace.
template <> Champ_Par* P0_Tenseur_Sym_Par::norme(Champ_Par* source, Champ_Par* cible);
template <> Champ_Par* P0_Tenseur_Sym_Par::setTenseurNonSymetrique(Champ_Par* cible);
template <> Champ_Par* P0_Tenseur_Sym_Par::trace(Champ_Par* cible);
template <> int P0_Tenseur_Sym_Par::normalise();
// Nodal symmetric tensor: trace and division by the trace, no derivative.
template <> Champ_Par* P1_Tenseur_Sym_Par::grad(Champ_Par* cible);
template <> Champ_Par* P1_Tenseur_Sym_Par::EpsilonBarre();
template <> Champ_Par* P1_Tenseur_Sym_Par::trace(Champ_Par* cible);
template <> int P1_Tenseur_Sym_Par::normalise();
