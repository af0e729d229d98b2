#pragma once

// The keys that name the result file of a model reading one back.

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <string>

// "Data.NomFichier" and "Data.TypeFichier" into the given strings; a missing
// one keeps its default and the master says so.
inline void lireNomEtTypeFichier(ManagerDeFichier& bloc, std::string& nomFichier, std::string& typeFichier)
{
  const struct {
    const char* cle;
    const char* nomCle;
    std::string& valeur;
  } noms[] = {{"Data.NomFichier", "NomFichier", nomFichier}, {"Data.TypeFichier", "TypeFichier", typeFichier}};
  for (const auto& n : noms) {
    if (bloc.existeCle(std::string(n.cle)))
      bloc.lireCleFormatee(n.valeur, std::string(n.cle));
    else if (estProcesseurMaitre())
      std::printf("Attention : la cle %s n'existe pas!!!\n", n.nomCle);
  }
}
