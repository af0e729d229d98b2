#pragma once

// The ten kinds of field a result file holds, as the writers and readers
// dispatch them: the start of a field's type name picks the kind, so the
// parallel names ("P0_Scalaire_Par") select their sequential kind. The
// symmetric tensors are tried before the tensors, whose prefix they hold.
enum class TypeChampFichier {
  P0Scalaire,
  P0Vecteur,
  P0TenseurSym,
  P0Tenseur,
  P1Scalaire,
  P1Vecteur,
  P1TenseurSym,
  P1Tenseur,
  P0CScalaire,
  P0CVecteur,
  Aucun  // a type name that starts with none of the ten prefixes
};

constexpr int nbTypesChampFichier = static_cast<int>(TypeChampFichier::Aucun);

TypeChampFichier typeChampFichier(const char* type);
