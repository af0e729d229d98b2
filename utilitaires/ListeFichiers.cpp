#include "utilitaires/ListeFichiers.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <limits>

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

namespace {

// The text as a pattern that matches itself only: wildcard characters and
// the escape character take a backslash.
std::string motifLitteral(const std::string& texte)
{
  std::string motif;
  for (char c : texte) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') motif += '\\';
    motif += c;
  }
  return motif;
}

}  // namespace

int chercheDernierIncrement(const std::string& nom, const std::string& extension)
{
  const std::size_t barre = nom.rfind('/');
  const std::string base = barre == std::string::npos ? nom : nom.substr(barre + 1);
  const std::string dossier = barre == std::string::npos ? std::string() : nom.substr(0, barre + 1);
  const std::string tete = base + "_";
  int dernier = -1;
  ListeFichiers liste;
  // The pattern only narrows the listing; the exact form is checked here, so
  // wildcard characters in the name match nothing they should not, and are
  // escaped so that they miss nothing they should match.
  const std::string motif = dossier + motifLitteral(base) + "*" + motifLitteral(extension);
  for (Chaine f = liste.premierFichier(motif.c_str()); !f.estVide(); f = liste.fichierSuivant()) {
    const std::string fichier = f.getTexte();
    if (fichier.size() <= tete.size() + extension.size() || fichier.compare(0, tete.size(), tete) != 0 ||
        fichier.compare(fichier.size() - extension.size(), extension.size(), extension) != 0)
      continue;
    const std::string chiffres = fichier.substr(tete.size(), fichier.size() - tete.size() - extension.size());
    long long numero = 0;
    bool valable = true;
    for (char c : chiffres) {
      if (c < '0' || c > '9' || numero > std::numeric_limits<int>::max()) {
        valable = false;
        break;
      }
      numero = numero * 10 + (c - '0');
    }
    if (valable && numero <= std::numeric_limits<int>::max()) dernier = std::max(dernier, static_cast<int>(numero));
  }
  return dernier;
}
