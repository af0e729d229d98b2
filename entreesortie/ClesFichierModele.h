#pragma once

// The keys that name the result file of a model reading one back.

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/NumeroIncrement.h"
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

// "Data.FormatNumIncr" ("%0Nd") into `format` when the block holds it; any
// other text stops every process.
inline void lireFormatNumIncr(ManagerDeFichier& bloc, FormatNumeroIncrement& format)
{
  if (!bloc.existeCle(std::string("Data.FormatNumIncr"))) return;
  std::string texte;
  bloc.lireCleFormatee(texte, std::string("Data.FormatNumIncr"));
  const auto lu = FormatNumeroIncrement::lit(texte);
  if (!lu)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Data.FormatNumIncr %s : format attendu %%0Nd\n",
                         texte.c_str());
  format = *lu;
}
