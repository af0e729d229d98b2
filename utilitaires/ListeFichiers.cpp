#include "utilitaires/ListeFichiers.h"

#include <fnmatch.h>

#include <cstring>

ListeFichiers::~ListeFichiers() { fermer(); }

Chaine ListeFichiers::premierFichier(const char* motif)
{
  fermer();
  if (!motif) return Chaine();
  const std::string texte = motif;
  const std::size_t barre = texte.rfind('/');
  std::string dossier;
  if (barre == std::string::npos) {
    dossier = ".";
    modeleNom = texte;
  } else {
    dossier = barre == 0 ? "/" : texte.substr(0, barre);
    modeleNom = texte.substr(barre + 1);
  }
  recherche = opendir(dossier.c_str());
  return fichierSuivant();
}

Chaine ListeFichiers::fichierSuivant()
{
  if (!recherche) return Chaine();
  while (const dirent* entree = readdir(recherche)) {
    const char* nom = entree->d_name;
    if (std::strcmp(nom, ".") == 0 || std::strcmp(nom, "..") == 0) continue;
    if (fnmatch(modeleNom.c_str(), nom, 0) == 0) return Chaine(nom);
  }
  return Chaine();
}

bool ListeFichiers::fermer()
{
  if (recherche) closedir(recherche);
  recherche = nullptr;
  return true;
}
