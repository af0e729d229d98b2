/*
 * Holds a zone as a mesh whose nodes are stored relative to an attachment point, and answers point
 * queries by looking for an element around the point. Lire_MDF loads the mesh, places it and
 * applies the motion; setTemps then moves the stored nodes themselves, so displacements accumulate
 * from call to call. The search grid depends on the node positions: whatever moves, replaces or
 * copies the mesh drops it, and the next query builds it again.
 */
#include "geometrie/zones/ZoneMaillage.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/MvtCorpsRigide.h"
#include "maillage/GrilleElements.h"
#include "maillage/Maillage.h"
#include "utilitaires/Messages.h"

#include <iostream>
#include <vector>

const std::string ZoneMaillage::nomClasse = "ZoneMaillage";
const char* const ZoneMaillage::messageEgalite =
    "NUVbool ZoneMaillage :: operator== ( const ZoneMaillage & autre_ZoneMaillage ) const, a faire";

ZoneMaillage::ZoneMaillage(Exemplaire e) : ZoneClasse(e) {}

ZoneMaillage::ZoneMaillage() = default;

ZoneMaillage::ZoneMaillage(const ZoneMaillage& autre) : ZoneClasse(autre) { copieMembres(autre); }

ZoneMaillage& ZoneMaillage::operator=(const ZoneMaillage& autre)
{
  // Without this test, assigning a zone to itself would destroy the mesh in libere before
  // copieMembres could read it.
  if (this != &autre) {
    Zone::operator=(autre);
    libere();
    copieMembres(autre);
  }
  return *this;
}

ZoneMaillage::~ZoneMaillage() { libere(); }

void ZoneMaillage::copieMembres(const ZoneMaillage& autre)
{
  nom_fich_maillage = autre.nom_fich_maillage;
  // The mesh is duplicated, not shared, because deplaceNoeuds writes into its nodes: moving one
  // zone must leave its copies in place.
  le_maillage.reset(autre.le_maillage ? new Maillage(*autre.le_maillage) : nullptr);
  point_attach = autre.point_attach;
  resolution = autre.resolution;
  // The copy builds its own grid from its own mesh at its first query.
  grille.reset();
}

void ZoneMaillage::libere()
{
  nom_fich_maillage.clear();
  grille.reset();
  le_maillage.reset();
  point_attach.libere();
  resolution = 0;
}

void ZoneMaillage::deplaceNoeuds(const MvtCorpsRigide& mouvement)
{
  // Dropped before any node changes, since a grid built on the old positions would send queries to
  // the wrong cells.
  grille.reset();
  const int d = le_maillage ? le_maillage->donneDimension() : 0;
  // Only a mesh placed at its attachment point moves.
  if (d < 1 || point_attach.taille() != static_cast<std::uint32_t>(d)) return;
  std::vector<double> p(static_cast<std::size_t>(d));
  // Nodes are numbered from 1, so the last number is included.
  for (int n = 1; n <= le_maillage->donneNbNoeuds(); ++n) {
    double* x = le_maillage->donneX(n);
    // The motion acts in the space of the computation, so the attachment point is added before it
    // and taken off after. With a node at 1 and an attachment at 10, a translation by 2 takes 11
    // to 13 and stores 3.
    for (int i = 0; i < d; ++i) p[i] = x[i] + point_attach[i];
    const std::unique_ptr<double[]> y = mouvement.Transformation(p.data(), static_cast<unsigned>(d));
    // A motion of another dimension said so once and moves nothing.
    if (!y) return;
    for (int i = 0; i < d; ++i) x[i] = y[i] - point_attach[i];
  }
}

void ZoneMaillage::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  nom_fich_maillage.clear();
  grille.reset();
  le_maillage.reset();
  if (!bloc->existeCle("nom_fich_maillage")) {
    afficheLigne("ZoneMaillage :: Lire_MDF, Le nom du maillage n'a pas pu etre detecte dans le bloc ZoneMailllage");
    return;
  }
  bloc->lireCleFormatee(nom_fich_maillage, std::string("nom_fich_maillage"));
  le_maillage = std::make_unique<Maillage>(nom_fich_maillage, 0);

  // Without an attachment point the mesh stays loaded but is never moved, and queries are refused
  // because the size of point_attach is not 3. The return also skips resolution, rot_init and both
  // displacements below.
  if (!bloc->existeCle("point_attach")) {
    point_attach.libere();
    afficheLigne("ZoneMaillage :: Lire_MDF, Le point d'attache n'a pas pu etre detecte dans le bloc ZoneMailllage");
    return;
  }
  {
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("point_attach"));
    // A missing "dimension" leaves 0, which the comparison with the mesh's dimension then rejects.
    unsigned d = 0;
    lireSiPresente(*sousBloc, "dimension", d);
    // The point is read in the mesh's coordinates: another dimension would
    // place no node.
    const int dMaillage = le_maillage->donneDimension();
    if (d != static_cast<unsigned>(dMaillage))
      ErreurFatale("Erreur : ZoneMaillage : le point d'attache est de dimension %u et le maillage %s de dimension %d\n",
                   d, nom_fich_maillage.c_str(), dMaillage);
    std::vector<double> a(d);
    if (!lireValeursCompletes(*sousBloc, "point", a.data(), static_cast<int>(d)))
      ErreurFatale("Erreur : ZoneMaillage : la cle point de point_attach attend %u reels\n", d);
    point_attach.redimensionne(d);
    for (unsigned i = 0; i < d; ++i) *point_attach.element(i) = a[i];
  }
  resolution = 0;
  lireSiPresente(*bloc, "resolution", resolution);
  rot_init = 0.0;
  lireSiPresente(*bloc, "rot_init", rot_init);

  const MvtCorpsRigide* mouvement = donneMvtCorpsRigide();
  // The initial angle: a copy of the rotation turning by rot_init at time 1.
  if (mouvement && mouvement->nomType() == MvtCorpsRigideRotation::nomClasse && rot_init != 0.0) {
    // Working on a copy leaves the zone's own motion with the speed and time it was read with.
    MvtCorpsRigideRotation initiale(static_cast<const MvtCorpsRigideRotation&>(*mouvement));
    initiale.fixeVitesseRotation(rot_init);
    initiale.setTemps(1.0);
    deplaceNoeuds(initiale);
  }
  // Applied after the initial angle, so the motion starts from the mesh already turned.
  if (mouvement) deplaceNoeuds(*mouvement);
}

void ZoneMaillage::setTemps(double t)
{
  // The base goes first, so that the times printed below are the ones it has just set.
  Zone::setTemps(t);
  const MvtCorpsRigide* mouvement = donneMvtCorpsRigide();
  if (!mouvement) return;
  std::cout << "typeMvtCorpsRigide : " << mouvement->nomType() << std::endl;
  std::cout << "pas_de_temps : " << pas_de_temps << " , temps_total : " << temps_total << std::endl;
  deplaceNoeuds(*mouvement);
}

bool ZoneMaillage::contientRelatif(const double* x) const
{
  // Built here even though the method is const, which is why grille is mutable. Building it on
  // demand spares a rebuild at time steps where no point is asked.
  if (!grille) grille = std::make_unique<GrilleElements>(*le_maillage);
  // The point is brought into the mesh's own coordinates instead of moving the mesh: with an
  // attachment at (10, 0, 5), the point (12, 0, 5) is looked up at (2, 0, 0).
  const double relatif[3] = {x[0] - point_attach[0], x[1] - point_attach[1], x[2] - point_attach[2]};
  return grille->chercheElementStrict(relatif) >= 0;
}

bool ZoneMaillage::Contiens_tu(const Vecteur<double>& x) const
{
  // These three tests are the preconditions of contientRelatif, which reads three coordinates of
  // both the point and point_attach and dereferences the mesh without checking.
  if (x.taille() != 3) {
    afficheLigne("ZoneMaillage :: Contiens_tu, la dimension n'est pas traitable !!!!");
    return false;
  }
  if (point_attach.taille() != x.taille()) {
    afficheLigne("ZoneMaillage :: Contiens_tu, la dimension de 'point_attach' n'est pas compatible avec 'point' !!!!");
    return false;
  }
  if (!le_maillage) {
    afficheLigne("ZoneMaillage :: Contiens_tu, 'le_maillage' n'existe pas !!!!");
    return false;
  }
  return contientRelatif(x.element(0));
}

// Same tests in the same order for a raw array, with no Vecteur built; x must hold n values.
bool ZoneMaillage::Contiens_tu(const double* x, unsigned n) const
{
  if (n != 3) {
    afficheLigne("ZoneMaillage :: Contiens_tu, la dimension n'est pas traitable !!!!");
    return false;
  }
  if (point_attach.taille() != n) {
    afficheLigne("ZoneMaillage :: Contiens_tu, la dimension de 'point_attach' n'est pas compatible avec 'coord' !!!!");
    return false;
  }
  if (!le_maillage) {
    afficheLigne("ZoneMaillage :: Contiens_tu, 'le_maillage' n'existe pas !!!!");
    return false;
  }
  return contientRelatif(x);
}

void ZoneMaillage::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "nom_fich_maillage : " << nom_fich_maillage << std::endl;
  if (le_maillage) {
    // The neighbourhood is built once, at the first printing that finds it absent, before the
    // boundary counts are asked for.
    if (!le_maillage->aVoisinage()) le_maillage->construitVoisinage();
    flux << "le_maillage : " << std::endl;
    flux << "  dim espace : " << le_maillage->donneDimension() << std::endl;
    // Vertices per element less one, as for simplices: a tetrahedron has 4 vertices and gives 3.
    flux << "  dim topologique : " << le_maillage->donneNbSommets() - 1 << std::endl;
    flux << "  nbre noeuds : " << le_maillage->donneNbNoeuds() << std::endl;
    flux << "  nbre noeuds frontiere : " << le_maillage->donneNbNoeudsFrontiere() << std::endl;
    flux << "  nbre elements Volumique : " << le_maillage->donneNbElementsVolumiques() << std::endl;
    flux << "  nbre elements frontiere : " << le_maillage->donneNbFacesFrontiere() << std::endl;
  } else {
    flux << "le_maillage : " << "NULL" << std::endl;
  }
  flux << "point_attach : " << point_attach << std::endl;
  flux << "resolution : " << resolution << std::endl;
}
