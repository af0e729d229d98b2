#pragma once

// Typed reads of optional keys of a data block.

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/LectureFlux.h"

#include <fstream>
#include <istream>
#include <memory>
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

// Reads `n` blank-separated values of the key into `valeurs`. False when the
// value holds fewer (a word that is not of the type, or the reading running
// past the value's end); the values not found are then unset. The key must
// exist.
template <class T>
bool lireValeursCompletes(ManagerDeFichier& bloc, const std::string& cle, T* valeurs, int n)
{
  std::istream* flux = bloc.ouvreFluxCle(cle);
  for (int i = 0; i < n && *flux; ++i) *flux >> valeurs[i];
  const bool lu = !flux->fail();
  const int depassement = bloc.fermeFlux(cle.c_str(), flux);
  return lu && depassement <= 0;
}

// " (<file>, ligne <n>)" of the key's value, for a message on a value its
// reader refuses after reading it; empty when the block has no such key (the
// value in force is then a default).
inline std::string lieuCle(ManagerDeFichier& bloc, const std::string& cle)
{
  std::unique_ptr<ManagerDeFichier> sonde(bloc.creeManagerCle(cle));
  if (!sonde) return std::string();
  const std::string fichier = sonde->donneNomFichier();
  std::ifstream flux(fichier, std::ios::in | std::ios::binary);
  return " (" + fichier + ", ligne " + std::to_string(ligneALaPosition(flux, sonde->debutValeur())) + ")";
}
