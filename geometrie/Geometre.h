#pragma once

// A named geometric region of the data file: whether a point lies inside
// (with a tolerance), its signed distance (positive inside), and the same
// questions asked of the nodes of a distributed mesh. The kinds register one
// prototype each under their type name; Geometre::creeGeometre makes a
// geometre from a keyword block's "Type".
//
// Cellular kinds (volume-element generators) answer per cell and per colour;
// every other kind answers those questions with the whole region.
//
// Node numbers are those of the distributed mesh: own nodes from the first
// index, then the ghost nodes (first index + own count + position in the
// sorted ghost list), whose coordinates the mesh keeps apart.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <cstdint>
#include <string>

class Champ_Par;
class ManagerDeFichier;
namespace KvPartitionnement {
class MaillageT;
}

class Geometre {
public:
  // Prototype constructor: registers this object under `nomType` (the first
  // registration of a name stays) and prints "Geometre : " when verbose; the
  // kind then prints its type name and a line end. A prototype has no name.
  Geometre(Exemplaire, const char* nomType);
  // Keeps the block (not owned); the name is "Nom" when present, else the
  // key the block stands on; the counts are 0.
  explicit Geometre(ManagerDeFichier* bloc);
  Geometre() = default;
  Geometre(const Geometre&) = delete;
  Geometre& operator=(const Geometre&) = delete;

  virtual const char* nomType() const = 0;
  virtual bool estDedansCellule(unsigned indice, const double* point, double tolerance);
  virtual bool estDedans(const double* point, double tolerance) = 0;
  // Signed distance of the point after the frame's axes are applied to its
  // offset from `reference` (the reference added back when `ajoute`).
  virtual double distanceSigneeRelative(const double* point, const double* reference, unsigned ajoute) = 0;
  virtual double distanceSignee(const double* point) = 0;
  virtual double distanceCellule(unsigned indice, const double* point);
  virtual double distanceCouleur(unsigned indice, const double* point);
  virtual bool estDedansCouleur(unsigned indice, const double* point, double tolerance);
  virtual std::int32_t couleurCellule(unsigned indice);
  // Three point values that no kind gives: 0.
  virtual double valeurPoint1(const double* point);
  virtual double valeurPoint2(const double* point);
  virtual double valeurPoint3(const double* point);
  // Red, green, blue in [0, 1] as a new array (caller's), or null.
  virtual double* couleur(const double* point);
  // One value per palette entry (1 for the nearest), new, or null.
  virtual double* DistanceE(const double* point);
  // 1.0 or 0.0 into component 0 of `resultat` at every own node, each with
  // its own tolerance (component 0 of `tolerances`); returns the node count.
  virtual int remplitIndicatrice(KvPartitionnement::MaillageT* maillage, Champ_Par* resultat, Champ_Par* tolerances);
  virtual bool estDedansNoeud(KvPartitionnement::MaillageT* maillage, int noeud, double tolerance);
  virtual int remplitDistance(KvPartitionnement::MaillageT* maillage, Champ_Par* resultat);
  virtual double distanceNoeud(KvPartitionnement::MaillageT* maillage, int noeud);
  virtual ~Geometre();
  // Resolves the names a kind read (fields, member geometres).
  virtual void activation();
  virtual Geometre* nouveau(ManagerDeFichier* bloc) = 0;
  virtual Geometre* nouveauDefaut() = 0;

  // From the block's "Type"; a block without "Type" gives null and prints
  // nothing. A type that no kind registered ends the run on every process.
  static Geometre* creeGeometre(ManagerDeFichier* bloc);
  // The default object of the kind, or null for an unknown name.
  static Geometre* creeGeometreParDefaut(const char* nomType);

  const std::string& donneNom() const { return nom; }
  ManagerDeFichier* donneBlocDonnees() const { return blocDonnees; }

  std::int32_t nbCellules = 0;
  std::int32_t nbSites = 0;
  std::int32_t nbCouleurs = 0;

protected:
  std::string nom;
  ManagerDeFichier* blocDonnees = nullptr;
};

// The coordinates of node `noeud` of the mesh, own or ghost; a number outside
// both ranges ends the job.
const double* coordonneesNoeudGeometre(const KvPartitionnement::MaillageT& maillage, int noeud);

RegistreParNom<Geometre>& registreGeometres();
