#pragma once

// Typed reads of optional keys of a data block.

#include "donnees/ManagerDeFichier.h"

#include <string>

// Reads the key into `valeur` when the block holds it; `valeur` keeps its
// value otherwise. True when the key was there.
template <class T>
bool lireSiPresente(ManagerDeFichier& bloc, const char* cle, T& valeur)
{
  if (!bloc.existeCle(std::string(cle))) return false;
  bloc.lireCleFormatee(valeur, std::string(cle));
  return true;
}
