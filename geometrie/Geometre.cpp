/*
 * Answers questions about a region for cells, colours and mesh nodes by reducing them to the two
 * point questions that a kind must define, estDedans and distanceSignee. Node numbers are first
 * turned into coordinates; the two filling loops cover own nodes, while the single-node questions
 * also accept ghosts. Geometres themselves are made by prototypes, found in a registry under their
 * type name.
 */
#include "geometrie/Geometre.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>

using KvPartitionnement::MaillageT;

// Construction on the first call lets prototypes register during static initialisation, in
// whatever order it happens.
RegistreParNom<Geometre>& registreGeometres()
{
  // On the heap and never freed: prototypes stay reachable until the end.
  static RegistreParNom<Geometre>* registre = new RegistreParNom<Geometre>;
  return *registre;
}

Geometre::Geometre(Exemplaire, const char* nomType_)
{
  registreGeometres().insere(nomType_, this);
  if (modeVerbeux) std::printf("Geometre : ");
}

Geometre::Geometre(ManagerDeFichier* bloc) : blocDonnees(bloc)
{
  // A null block is accepted and leaves the name empty.
  if (!bloc) return;
  // "Nom" wins over the key of the block. That key is tested for null first, since assigning a
  // null pointer to a std::string is undefined.
  if (bloc->existeCle("Nom"))
    bloc->lireCleFormatee(nom, std::string("Nom"));
  else if (const char* cle = bloc->donneNomCle())
    nom = cle;
}

Geometre::~Geometre() = default;

// The call goes through the virtual estDedans, so a kind that overrides only that one answers the
// cell question consistently; the three methods below follow the same pattern.
bool Geometre::estDedansCellule(unsigned, const double* point, double tolerance)
{
  return estDedans(point, tolerance);
}

double Geometre::distanceCellule(unsigned, const double* point)
{
  return distanceSignee(point);
}

double Geometre::distanceCouleur(unsigned, const double* point)
{
  return distanceSignee(point);
}

bool Geometre::estDedansCouleur(unsigned, const double* point, double tolerance)
{
  return estDedans(point, tolerance);
}

std::int32_t Geometre::couleurCellule(unsigned)
{
  return 0;
}

double Geometre::valeurPoint1(const double*) { return 0.0; }
double Geometre::valeurPoint2(const double*) { return 0.0; }
double Geometre::valeurPoint3(const double*) { return 0.0; }

double* Geometre::couleur(const double*)
{
  return nullptr;
}

double* Geometre::DistanceE(const double*)
{
  return nullptr;
}

// With a first index of 100 and 50 own nodes in dimension 3, node 120 is read from the own
// coordinates, while node 152 is ghost position 2 and starts at offset 6 of the external ones.
const double* coordonneesNoeudGeometre(const MaillageT& maillage, int noeud)
{
  const int premier = maillage.donnePremierIndice();
  const int nbNoeuds = maillage.donneNbNoeuds();
  if (noeud >= premier && noeud < premier + nbNoeuds) return maillage.donneCoordonneesNoeud(noeud);
  const int position = noeud - premier - nbNoeuds;
  // A number below the first index gives a negative position and is refused here, as is a ghost
  // whose external coordinates are not available. The cast comes before the product so that the
  // offset is not computed in int.
  if (position >= 0 && position < maillage.nbNoeudsRecouvrement() && maillage.donneCoordonneesExternes())
    return maillage.donneCoordonneesExternes() + static_cast<std::ptrdiff_t>(position) * maillage.donneDimension();
  ErreurFatale("Erreur : Geometre : le noeud %d n'est ni un noeud propre (%d .. %d) ni un noeud fantome avec "
               "coordonnees du processus\n",
               noeud, premier, premier + nbNoeuds - 1);
}

// Entries of `resultat` for ghost nodes are not written by this loop, so code that reads them must
// refresh them first.
int Geometre::remplitIndicatrice(MaillageT* maillage, Champ_Par* resultat, Champ_Par* tolerances)
{
  const int n = maillage->donneNbNoeuds();
  const int premier = maillage->donnePremierIndice();
  for (int i = premier; i < premier + n; ++i) {
    // The tolerance is read before the node's result is written, so one field can serve as both
    // arguments.
    const double t = *tolerances->getAdresseValeur(i, 0);
    *resultat->getAdresseValeur(i, 0) = estDedans(maillage->donneCoordonneesNoeud(i), t) ? 1.0 : 0.0;
  }
  return n;
}

bool Geometre::estDedansNoeud(MaillageT* maillage, int noeud, double tolerance)
{
  // The helper is needed because the number may be a ghost's, which the filling loops never meet.
  return estDedans(coordonneesNoeudGeometre(*maillage, noeud), tolerance);
}

int Geometre::remplitDistance(MaillageT* maillage, Champ_Par* resultat)
{
  const int n = maillage->donneNbNoeuds();
  const int premier = maillage->donnePremierIndice();
  // The loop runs on mesh numbers, not from 0: both the field and the coordinates are addressed by
  // the same index i. Ghost entries are left as they were, as in remplitIndicatrice.
  for (int i = premier; i < premier + n; ++i)
    *resultat->getAdresseValeur(i, 0) = distanceSignee(maillage->donneCoordonneesNoeud(i));
  return n;
}

double Geometre::distanceNoeud(MaillageT* maillage, int noeud)
{
  return distanceSignee(coordonneesNoeudGeometre(*maillage, noeud));
}

void Geometre::activation() {}

Geometre* Geometre::creeGeometre(ManagerDeFichier* bloc)
{
  if (!bloc || !bloc->existeCle("Type")) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, std::string("Type"));
  Geometre* prototype = registreGeometres().trouve(type);
  // Every process reads the same data file: all stop here together.
  if (!prototype)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Geometre : le type de geometre \"%s\" n'existe pas\n",
                         type.c_str());
  // The call is virtual on the prototype, so the kind of the new object is the prototype's own,
  // and this function needs no list of kinds.
  return prototype->nouveau(bloc);
}

Geometre* Geometre::creeGeometreParDefaut(const char* nomType_)
{
  // The caller must test the result: a null or unknown name gives null without a message, whereas
  // creeGeometre ends the run on an unknown type.
  Geometre* prototype = nomType_ ? registreGeometres().trouve(nomType_) : nullptr;
  return prototype ? prototype->nouveauDefaut() : nullptr;
}
