/*
 * Turns a field's node values into an indicator, a membership test or a distance by comparing them
 * with optional bounds or passing them on. The constructor reads the bounds and the field's name,
 * and activation must then find the field before a node is asked about. The node methods all go
 * through valeurNoeud, which checks the field on each call.
 */
#include "geometrie/GeometreChamp.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/Modele.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <limits>

using KvPartitionnement::MaillageT;

GeometreChamp::GeometreChamp(Exemplaire e) : Geometre(e, type)
{
  if (modeVerbeux) std::printf("%s\n", type);
}

GeometreChamp::GeometreChamp(ManagerDeFichier* bloc) : Geometre(bloc)
{
  // The flags, not the values, say whether a bound exists, so a threshold of 0.0 stays distinct
  // from an absent one.
  avecSeuilMin = lireSiPresente(*bloc, "Data.ValeurSeuilMin", valeurSeuilMin);
  avecSeuilMax = lireSiPresente(*bloc, "Data.ValeurSeuilMax", valeurSeuilMax);
  // Every process reads the same block: all stop here together.
  if (!lireSiPresente(*bloc, "Data.Champ", nomChamp))
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : GeometreChamp sans champ !\n");
}

bool GeometreChamp::dansIntervalle(double v) const
{
  // Written as "not outside" on purpose of the result for NaN: both comparisons are then false and
  // the value counts as inside, which v >= min && v <= max would reverse. With bounds 2 and 5, 2
  // is inside and 5.1 is not.
  return !((avecSeuilMin && valeurSeuilMin > v) || (avecSeuilMax && v > valeurSeuilMax));
}

double GeometreChamp::distanceSignee(const double*) { return std::numeric_limits<double>::quiet_NaN(); }

bool GeometreChamp::estDedans(const double* point, double) { return dansIntervalle(distanceSignee(point)); }

double GeometreChamp::valeurNoeud(MaillageT* maillage, int noeud) const
{
  // The slot is read again on each call, so the pointer must not be cached across calls. Before
  // activation it is null and the request fails here.
  const Champ_Par* c = champ ? *champ : nullptr;
  if (!c || !c->getValeurs())
    ErreurFataleRequete("Erreur : GeometreChamp %s : le champ %s n'a pas de valeurs\n", nom.c_str(), nomChamp.c_str());
  const int indice = maillage->numeroLocalNoeud(noeud, maillage->donneRang());
  // A constant field skips the index test. Any other needs an index from 0 to getNbTotal() - 1,
  // and both kinds need exactly one component.
  if (c->getNbComposantes() != 1 || (!c->estConstant() && (indice < 0 || indice >= c->getNbTotal())))
    ErreurFataleRequete("Erreur : GeometreChamp %s : le champ %s (%d composantes, %d entites) n'a pas de valeur au "
                        "noeud %d\n",
                        nom.c_str(), nomChamp.c_str(), c->getNbComposantes(), c->getNbTotal(), noeud);
  return c->getValeur(indice, 0);
}

int GeometreChamp::remplitIndicatrice(MaillageT* maillage, Champ_Par* resultat, Champ_Par*)
{
  const int n = maillage->donneNbNoeuds(), premier = maillage->donnePremierIndice();
  // Own nodes run from the mesh's first index: with first index 1 and 4 nodes, entries 1 to 4 are
  // written. The output is addressed by i itself, while valeurNoeud converts i to a local index
  // before reading.
  for (int i = premier; i < premier + n; ++i)
    *resultat->getAdresseValeur(i, 0) = dansIntervalle(valeurNoeud(maillage, i)) ? 1.0 : 0.0;
  return n;
}

bool GeometreChamp::estDedansNoeud(MaillageT* maillage, int noeud, double)
{
  return dansIntervalle(valeurNoeud(maillage, noeud));
}

int GeometreChamp::remplitDistance(MaillageT* maillage, Champ_Par* resultat)
{
  const int n = maillage->donneNbNoeuds(), premier = maillage->donnePremierIndice();
  for (int i = premier; i < premier + n; ++i) *resultat->getAdresseValeur(i, 0) = valeurNoeud(maillage, i);
  return n;
}

double GeometreChamp::distanceNoeud(MaillageT* maillage, int noeud) { return valeurNoeud(maillage, noeud); }

void GeometreChamp::activation()
{
  champ = trouveChamp(nomChamp.c_str());
  if (!champ)
    ErreurFatalePartagee(estProcesseurMaitre(), "Problème : le champ %s n'appartient à aucun modèle ! \n",
                         nomChamp.c_str());
}

void enregistreGeometreChamp()
{
  static GeometreChamp prototype(exemplaire);
}
