#include "maillage/LectureMaillageTexte.h"

#include "utilitaires/LectureFlux.h"
#include "utilitaires/Messages.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <sstream>

LectureMaillageTexte::LectureMaillageTexte(std::istream& flux, std::string nomDonne) : nom(std::move(nomDonne))
{
  const long long restants = flux ? octetsRestants(flux) : 0;
  if (restants >= 0) {
    texte.resize(static_cast<std::size_t>(restants));
    if (restants > 0) flux.read(texte.data(), restants);
    texte.resize(static_cast<std::size_t>(flux.gcount() > 0 ? flux.gcount() : 0));
  } else {
    // A stream that cannot tell its size is read to its end.
    std::ostringstream tout;
    tout << flux.rdbuf();
    texte = tout.str();
  }
  position = texte.data();
  fin = texte.data() + texte.size();
}

void LectureMaillageTexte::sauteBlancs()
{
  while (position < fin && (*position == ' ' || *position == '\n' || *position == '\t' || *position == '\r' ||
                            *position == '\v' || *position == '\f'))
    ++position;
}

// As formatted stream input: blanks skipped, an optional leading '+', and
// the number ends at the first character that cannot continue it.
bool LectureMaillageTexte::litEntier(int& valeur)
{
  sauteBlancs();
  const char* debut = position;
  if (debut < fin && *debut == '+') ++debut;
  const std::from_chars_result r = std::from_chars(debut, fin, valeur);
  if (r.ec != std::errc()) return false;
  position = r.ptr;
  return true;
}

bool LectureMaillageTexte::litReel(double& valeur)
{
  sauteBlancs();
  const char* debut = position;
  if (debut < fin && *debut == '+') ++debut;
  const std::from_chars_result r = std::from_chars(debut, fin, valeur);
  if (r.ec != std::errc() || !std::isfinite(valeur)) return false;
  position = r.ptr;
  return true;
}

void LectureMaillageTexte::litEnTete()
{
  const char* n = nom.c_str();
  if (!litEntier(nbNoeuds) || !litEntier(dimension) || !litEntier(nbLignes) || !litEntier(nbColonnes))
    ErreurFatale("Erreur : fichier de maillage %s : en-tete illisible (nombre de noeuds, dimension, "
                 "nombre de lignes et sommets par ligne attendus)\n", n);
  if (nbNoeuds < 0 || nbNoeuds >= INT_MAX)
    ErreurFatale("Erreur : fichier de maillage %s : nombre de noeuds %d impossible\n", n, nbNoeuds);
  if (dimension < 1 || dimension > 3)
    ErreurFatale("Erreur : fichier de maillage %s : dimension %d impossible (1, 2 ou 3)\n", n, dimension);
  if (nbLignes < 0) ErreurFatale("Erreur : fichier de maillage %s : nombre de lignes %d impossible\n", n, nbLignes);
  if (nbColonnes < 2 || nbColonnes > 4)
    ErreurFatale("Erreur : fichier de maillage %s : %d sommets par ligne impossible (2, 3 ou 4)\n", n, nbColonnes);
  // Segments, triangles and tetrahedra in their own space, segments in the
  // plane and triangles in space; nothing else has an element geometry.
  if (nbColonnes > dimension + 1 || (dimension == 3 && nbColonnes == 2))
    ErreurFatale("Erreur : fichier de maillage %s : %d sommets par ligne en dimension %d ne forment aucun "
                 "element\n", n, nbColonnes, dimension);
  // Slots (row x vertex) are numbered with int.
  if (static_cast<long long>(nbLignes) * nbColonnes > INT_MAX)
    ErreurFatale("Erreur : fichier de maillage %s : nombre de lignes %d trop grand\n", n, nbLignes);
  // Every number takes at least one character and one separator: counts that
  // the rest of the input cannot hold are refused before anything is
  // allocated.
  const long long nbNombres =
    static_cast<long long>(nbNoeuds) * dimension + static_cast<long long>(nbLignes) * nbColonnes;
  const long long restants = fin - position;
  if (2 * nbNombres > restants + 1)
    ErreurFatale("Erreur : fichier de maillage %s : tronque, %d noeuds et %d lignes annonces mais "
                 "seulement %lld octets de donnees\n", n, nbNoeuds, nbLignes, restants);
}

void LectureMaillageTexte::litCoordonnees(double* x)
{
  for (int i = 1; i <= nbNoeuds; ++i)
    for (int d = 0; d < dimension; ++d)
      if (!litReel(*x++))
        ErreurFatale("Erreur : fichier de maillage %s : coordonnees du noeud %d illisibles ou fichier tronque\n",
                     nom.c_str(), i);
}

void LectureMaillageTexte::litLigne(int e, int* ligne)
{
  const char* n = nom.c_str();
  for (int k = 0; k < nbColonnes; ++k)
    if (!litEntier(ligne[k]))
      ErreurFatale("Erreur : fichier de maillage %s : ligne %d illisible ou fichier tronque\n", n, e);
  for (int k = 0; k < nbColonnes; ++k) {
    const int plancher = (k == nbColonnes - 1) ? 0 : 1;
    if (ligne[k] < plancher || ligne[k] > nbNoeuds)
      ErreurFatale("Erreur : fichier de maillage %s : ligne %d, numero de noeud %d hors de %d..%d\n", n, e,
                   ligne[k], plancher, nbNoeuds);
  }
  // A node twice in a row leaves it without a shape (and without faces).
  for (int k = 1; k < nbColonnes; ++k)
    for (int l = 0; l < k; ++l)
      if (ligne[k] == ligne[l])
        ErreurFatale("Erreur : fichier de maillage %s : ligne %d, le noeud %d y figure deux fois\n", n, e, ligne[k]);
  // Boundary faces follow every volume element.
  const bool face = ligne[nbColonnes - 1] == 0;
  if (faceVue && !face)
    ErreurFatale("Erreur : fichier de maillage %s : la ligne %d est un element apres les faces frontiere\n", n, e);
  faceVue = faceVue || face;
}
