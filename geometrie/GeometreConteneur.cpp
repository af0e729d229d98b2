/*
 * Combines the answers of several geometres into one union or intersection, optionally
 * complemented. The constructor collects names, activation turns them into slots, and the queries
 * then pass a small lambda to combineAppartenance or combineDistance, which ask the active members
 * in turn. Member i keeps the same index in the names, the slots and the activation field's
 * components, so the three orders must stay aligned. Before activation the member list is empty.
 */
#include "geometrie/GeometreConteneur.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/Modele.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <limits>

GeometreConteneur::GeometreConteneur(Exemplaire e) : Geometre(e, type)
{
  if (modeVerbeux) std::printf("%s\n", type);
}

GeometreConteneur::GeometreConteneur(ManagerDeFichier* bloc) : Geometre(bloc)
{
  // Reading stops at the first missing number: with keys 0, 1 and 3, two members are kept and 3 is
  // not seen.
  for (int i = 0; bloc->existeCle("Geometre[%d]", i); ++i) {
    std::string membre;
    bloc->lireCleFormatee(membre, "Geometre[%d]", i);
    nomsGeometres.push_back(membre);
  }
  // Every process reads the same block: all stop here together.
  if (nomsGeometres.empty())
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : GeometreConteneur ne contient pas de Geometre !\n");
  lireSiPresente(*bloc, "Complementaire", complementaire);
  // The distances are multiplied by 1 - 2 c: only 0 and 1 mean anything.
  if (complementaire != 0 && complementaire != 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : GeometreConteneur : Complementaire vaut %g, il faut 0 ou 1\n",
                         static_cast<double>(complementaire));
  std::string mot;
  // estUnion tests for '\0', so an empty word is stored as a space to make the mere presence of
  // the key select an intersection.
  if (lireSiPresente(*bloc, "Intersection", mot)) intersection = mot.empty() ? ' ' : mot[0];
  avecChamp = lireSiPresente(*bloc, "Champ", nomChamp);
  // A null result is accepted here, because the field may not exist yet; activation looks again
  // and ends the run if it is still absent.
  if (avecChamp) champActivation = trouveChamp(nomChamp.c_str());
}

bool GeometreConteneur::actif(std::size_t i) const
{
  if (!avecChamp) return true;
  // The slot is not null here: the callers loop over geometres, which activation fills, and
  // activation ends the run when the field is not found.
  const Champ_Par* c = *champActivation;
  // Both cases amount to requiring i below the component count. Three components serve members 0
  // to 2; a one-component field serves member 0 alone.
  if (!c || !c->getValeurs() || (c->getNbComposantes() != 1 && static_cast<std::size_t>(c->getNbComposantes()) <= i) ||
      (c->getNbComposantes() == 1 && i > 0))
    ErreurFataleRequete("Erreur : GeometreConteneur %s : le champ d'activation %s n'a pas de composante %zu\n",
                        nom.c_str(), nomChamp.c_str(), i);
  // The comparison is exact, so 0.999 leaves the member out just as 0.0 does.
  return c->getValeur(0, static_cast<int>(i)) == 1.0;
}

// A union stops at the first member that says yes, an intersection at the first that says no, so
// later members may not be asked. Inactive members are skipped before the question.
template <class Question>
bool GeometreConteneur::combineAppartenance(Question question) const
{
  const bool complement = complementaire != 0;
  if (estUnion()) {
    for (std::size_t i = 0; i < geometres.size(); ++i)
      if (actif(i) && question(**geometres[i])) return !complement;
    return complement;
  }
  bool tous = true;
  for (std::size_t i = 0; i < geometres.size(); ++i)
    if (actif(i) && !question(**geometres[i])) {
      tous = false;
      break;
    }
  // The inequality acts as an exclusive or: it returns tous unchanged without the complement and
  // inverts it with it. An intersection with no active member thus gives true, or false when
  // complemented.
  return tous != complement;
}

// A larger distance means further inside, hence the maximum for a union and the minimum for an
// intersection. Members at 2 and -1 give 2 for the union and -1 for the intersection; the
// complement of that union gives -2.
template <class Question>
double GeometreConteneur::combineDistance(Question question) const
{
  const bool u = estUnion();
  const double signe = complementaire != 0 ? -1.0 : 1.0;
  if (!avecChamp && !geometres.empty()) {
    // Every member counts: no activation test per member and per point.
    double d = question(**geometres[0]);
    for (std::size_t i = 1; i < geometres.size(); ++i) {
      const double di = question(**geometres[i]);
      d = u ? std::max(d, di) : std::min(d, di);
    }
    return d * signe;
  }
  bool aucun = true;
  double d = u ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < geometres.size(); ++i) {
    if (!actif(i)) continue;
    const double di = question(**geometres[i]);
    // The first active member replaces the starting infinity outright, so the infinity never
    // reaches the result.
    d = aucun ? di : (u ? std::max(d, di) : std::min(d, di));
    aucun = false;
  }
  // The sign is applied afterwards, so a complemented container with no active member returns the
  // largest double instead.
  if (aucun) d = -std::numeric_limits<double>::max();
  return d * signe;
}

bool GeometreConteneur::estDedans(const double* x, double t)
{
  return combineAppartenance([&](Geometre& g) { return g.estDedans(x, t); });
}

bool GeometreConteneur::estDedansCellule(unsigned k, const double* x, double t)
{
  return combineAppartenance([&](Geometre& g) { return g.estDedansCellule(k, x, t); });
}

bool GeometreConteneur::estDedansCouleur(unsigned k, const double* x, double t)
{
  return combineAppartenance([&](Geometre& g) { return g.estDedansCouleur(k, x, t); });
}

double GeometreConteneur::distanceSignee(const double* x)
{
  return combineDistance([&](Geometre& g) { return g.distanceSignee(x); });
}

double GeometreConteneur::distanceCellule(unsigned k, const double* x)
{
  return combineDistance([&](Geometre& g) { return g.distanceCellule(k, x); });
}

double GeometreConteneur::distanceCouleur(unsigned k, const double* x)
{
  return combineDistance([&](Geometre& g) { return g.distanceCouleur(k, x); });
}

// Whether `cible` is reached from g through the members' names of the
// containers on the way (each container visited once).
bool GeometreConteneur::contientParMembres(const Geometre& g, const Geometre* cible)
{
  // A depth-first walk with an explicit stack. The visited list makes it end even when other
  // containers form a loop that does not include cible.
  std::vector<const Geometre*> aVoir{&g}, vus;
  while (!aVoir.empty()) {
    const Geometre* courant = aVoir.back();
    aVoir.pop_back();
    if (std::find(vus.begin(), vus.end(), courant) != vus.end()) continue;
    vus.push_back(courant);
    const auto* conteneur = dynamic_cast<const GeometreConteneur*>(courant);
    if (!conteneur) continue;
    // The walk follows names rather than the resolved slots, which are empty until a container is
    // linked, so the answer does not depend on the linking order. Names not found are passed over
    // here.
    for (const std::string& membre : conteneur->nomsGeometres) {
      Geometre** m = trouveGeometre(membre.c_str());
      if (!m || !*m) continue;
      if (*m == cible) return true;
      aVoir.push_back(*m);
    }
  }
  return false;
}

void GeometreConteneur::activation()
{
  const bool maitre = estProcesseurMaitre();
  // Starting from an empty list keeps a second activation from adding each member twice.
  geometres.clear();
  for (const std::string& membre : nomsGeometres) {
    Geometre** g = trouveGeometre(membre.c_str());
    if (!g || !*g)
      ErreurFatalePartagee(maitre, "Problème : le Geometre %s n'appartient à aucun modèle ! \n", membre.c_str());
    // A container among its own members would ask itself for ever.
    if (*g == this)
      ErreurFatalePartagee(maitre, "Erreur : GeometreConteneur %s : il se contient lui-meme\n", nom.c_str());
    // Nor through other containers: A in B and B in A.
    if (contientParMembres(**g, this))
      ErreurFatalePartagee(maitre, "Erreur : GeometreConteneur %s : il se contient lui-meme par %s\n", nom.c_str(),
                           membre.c_str());
    // The slot's address is stored, not the object, so each question reaches whatever geometre the
    // slot holds at that moment.
    geometres.push_back(g);
    // Members with 8 and 27 cells give 27; cell numbers from 8 up are still passed to the smaller
    // member, which has to answer for them itself.
    nbCellules = std::max(nbCellules, (*g)->nbCellules);
    nbCouleurs = std::max(nbCouleurs, (*g)->nbCouleurs);
  }
  if (avecChamp && !champActivation) champActivation = trouveChamp(nomChamp.c_str());
  if (avecChamp && !champActivation)
    ErreurFatalePartagee(maitre, "Erreur : GeometreConteneur %s : le champ d'activation %s n'appartient a aucun "
                                 "modele\n",
                         nom.c_str(), nomChamp.c_str());
}

void enregistreGeometreConteneur()
{
  static GeometreConteneur prototype(exemplaire);
}
