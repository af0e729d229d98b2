/*
 * Turns a time into a rigid displacement of points and directions, and makes motion objects from
 * their class names. Reading a block stores the speeds, then derives a displacement vector or a
 * rotation matrix from them and the current time. setTemps derives it again, and the
 * Transformation overloads use only that stored result, so the time has to be set before points
 * are mapped. Names are resolved through prototypes, which enregistreMvtCorpsRigide puts in the
 * list; until then a lookup finds nothing and gives null.
 */
#include "geometrie/zones/MvtCorpsRigide.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cstdio>
#include <iostream>
#include <vector>

// creeSiNom compares against these strings character for character. Zone::Lire_MDF uses the same
// text twice, as the value naming the type and as the key of the motion's sub-block, so changing
// one changes the input format.
const std::string MvtCorpsRigideVide::nomClasse = "MvtCorpsRigideVide";
const std::string MvtCorpsRigideTranslation::nomClasse = "MvtCorpsRigideTranslation";
const std::string MvtCorpsRigideRotation::nomClasse = "MvtCorpsRigideRotation";

SequencePrototypes<MvtCorpsRigide>& prototypesMvtCorpsRigide()
{
  // Built on first use, so registration works whatever the order of static initialisation. The
  // list is never deleted and therefore outlives the static prototypes whose addresses it holds.
  static SequencePrototypes<MvtCorpsRigide>* liste = new SequencePrototypes<MvtCorpsRigide>();
  return *liste;
}

MvtCorpsRigide::MvtCorpsRigide(Exemplaire)
{
  // Only the address can be used at this point: the derived part is not built yet, so creeSiNom
  // must not be called on it from here.
  const int position = prototypesMvtCorpsRigide().ajoute(this);
  if (modeVerbeux) std::printf("MvtCorpsRigide[%d] : ", position);
}

MvtCorpsRigide::~MvtCorpsRigide() { temps = 0.0; }

void MvtCorpsRigide::Copier(const MvtCorpsRigide& autre) { temps = autre.temps; }

void MvtCorpsRigide::setTemps(double t) { temps = t; }

namespace {

// The first prototype's answer, in registration order.
template <class Nom>
MvtCorpsRigide* premierMouvement(const Nom& nom)
{
  // Nom is deduced as const char* or std::string, so a null pointer reaches creeSiNom unchanged
  // and is answered with null; turning it into a std::string first would be undefined. The walk
  // stops at the first object created, so nothing is left over to delete.
  for (MvtCorpsRigide* prototype : prototypesMvtCorpsRigide())
    if (MvtCorpsRigide* mouvement = prototype->creeSiNom(nom)) return mouvement;
  return nullptr;
}

} // namespace

MvtCorpsRigide* MvtCorpsRigide::creeMvtCorpsRigide(const std::string& nom) { return premierMouvement(nom); }

MvtCorpsRigide* MvtCorpsRigide::creeMvtCorpsRigide(const char* nom) { return premierMouvement(nom); }

void MvtCorpsRigide::imprimerBase(std::ostream& flux) const { flux << "temps : " << temps << std::endl; }

void MvtCorpsRigide::afficheAFaire(const std::string& ligne) { std::cerr << ligne << std::endl; }

void MvtCorpsRigide::afficheNomPrototype(const std::string& nom)
{
  if (modeVerbeux) std::printf("%s\n", nom.c_str());
}

std::ostream& operator<<(std::ostream& flux, const MvtCorpsRigide& mouvement)
{
  mouvement.imprimer(flux);
  return flux;
}

std::istream& operator>>(std::istream& flux, MvtCorpsRigide& mouvement)
{
  mouvement.Lecture(flux);
  return flux;
}

namespace {

void signaleDimensions(const std::string& classe)
{
  std::cerr << classe << " :: Transformation, les dimensions ne sont pas compatible !!!!" << std::endl;
}

} // namespace

// ---------------------------------------------------------------------------
// No motion

std::unique_ptr<double[]> MvtCorpsRigideVide::Transformation(const double* x, unsigned n) const
{
  if (n == 0) {
    std::cerr << "MvtCorpsRigideVide :: Transformation, la dimension n'est pas compatible !!!!" << std::endl;
    return nullptr;
  }
  std::unique_ptr<double[]> r(new double[n]);
  for (unsigned i = 0; i < n; ++i) r[i] = x[i];
  return r;
}

// ---------------------------------------------------------------------------
// Translation

void MvtCorpsRigideTranslation::Lire_MDF(ManagerDeFichier* bloc)
{
  // Emptied before the keys are looked at, so a second reading that lacks a key does not keep the
  // previous speed. With empty vectors, Transformation then refuses a three-coordinate point on
  // its size.
  vitesse_translation.libere();
  vecteur_translation.libere();
  const bool aDimension = bloc->existeCle("dimension");
  const bool aVitesse = bloc->existeCle("vitesse_translation");
  if (aDimension && aVitesse) {
    unsigned d = 0;
    bloc->lireCleFormatee(d, "dimension");
    // Read one value at a time: the dimension sizes nothing the value does
    // not hold.
    std::vector<double> v;
    // The stream obtained here is handed back through fermeFlux, whether the loop ends normally or
    // breaks early.
    std::istream* flux = bloc->ouvreFluxCle("vitesse_translation");
    for (unsigned i = 0; i < d; ++i) {
      double x = 0.0;
      if (!(*flux >> x)) break;
      v.push_back(x);
    }
    // Too few values show in v.size(): with d = 3 and two readable reals, 2 != 3 leads to the
    // fatal error. A positive result from fermeFlux leads there too. The member is resized only
    // after this test.
    const int depassement = bloc->fermeFlux("vitesse_translation", flux);
    if (v.size() != d || depassement > 0)
      ErreurFatale("Erreur : MvtCorpsRigideTranslation : la cle vitesse_translation attend %u reels\n", d);
    vitesse_translation.redimensionne(d);
    for (unsigned i = 0; i < d; ++i) *vitesse_translation.element(i) = v[i];
  } else {
    if (!aDimension)
      std::cerr << "la cle dimension du bloc MvtCorpsRigideTranslation n'a pas ete detectee" << std::endl;
    if (!aVitesse)
      std::cerr << "la cle vitesse_translation du bloc MvtCorpsRigideTranslation n'a pas ete detectee" << std::endl;
  }
  // Reached on both branches, and uses the time already held: with temps = 2 and a speed of (1, 0,
  // 0) the displacement is at once (2, 0, 0).
  vecteur_translation = vitesse_translation * temps;
}

void MvtCorpsRigideTranslation::setTemps(double t)
{
  temps = t;
  // Recomputed from the speed, never added to the old vector, so repeating a call changes nothing:
  // speed 3 at t = 2 gives 6 however often it is set.
  vecteur_translation = vitesse_translation * temps;
}

Vecteur<double> MvtCorpsRigideTranslation::Transformation(const Vecteur<double>& point) const
{
  if (point.taille() != vecteur_translation.taille()) {
    signaleDimensions(nomClasse);
    return Vecteur<double>();
  }
  return point + vecteur_translation;
}

std::unique_ptr<double[]> MvtCorpsRigideTranslation::Transformation(const double* x, unsigned n) const
{
  // The zero test is needed by itself, since a translation that was never read has size 0 and
  // would otherwise match n = 0.
  if (n == 0 || n != vecteur_translation.taille()) {
    signaleDimensions(nomClasse);
    return nullptr;
  }
  std::unique_ptr<double[]> r(new double[n]);
  for (unsigned i = 0; i < n; ++i) r[i] = x[i] + vecteur_translation[i];
  return r;
}

void MvtCorpsRigideTranslation::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "vitesse_translation : " << vitesse_translation << std::endl;
  flux << "vecteur_translation : " << vecteur_translation << std::endl;
}

// ---------------------------------------------------------------------------
// Rotation

void MvtCorpsRigideRotation::calculeMatrice()
{
  // The new Plan is complete before it replaces the old one, so reading the point and normal from
  // the object being assigned is sound. A normal (0, 0, 2) has norm 2 and becomes (0, 0, 1); a
  // zero normal is left alone to avoid dividing by zero. The matrix then asks the plane for its
  // normal again and so gets the scaled one. With temps = 0.5 and a speed of 4 the angle is 2
  // radians.
  const Vecteur<double>& n = plan_rotation.donneNormale();
  const double norme = n.norme();
  if (norme != 0.0) plan_rotation = Plan(plan_rotation.donnePoint(), n * (1.0 / norme));
  matrice_rotation = Matrice<double>::Rotation_R3(plan_rotation.donneNormale(), temps * vitesse_rotation);
}

void MvtCorpsRigideRotation::Lire_MDF(ManagerDeFichier* bloc)
{
  // All three members are reset first, so a key missing from this block cannot leave a speed, axis
  // or matrix from an earlier reading.
  vitesse_rotation = 0.0;
  plan_rotation = Plan();
  matrice_rotation.libere();
  if (!lireSiPresente(*bloc, "vitesse_rotation", vitesse_rotation))
    std::cerr << "la cle vitesse_rotation du bloc MvtCorpsRigideRotation n'a pas ete detectee" << std::endl;
  if (bloc->existeCle("plan_rotation")) {
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("plan_rotation"));
    plan_rotation.Lire_MDF(sousBloc.get());
  } else {
    std::cerr << "la cle plan_rotation du bloc MvtCorpsRigideRotation n'a pas ete detectee" << std::endl;
  }
  // Without a three-dimensional axis the matrix builder stops the run.
  calculeMatrice();
}

void MvtCorpsRigideRotation::setTemps(double t)
{
  temps = t;
  const std::uint32_t d = plan_rotation.donnePoint().taille();
  // The axis point's size tells whether an axis was read. With d = 0 the matrix stays of order 0
  // and calculeMatrice, which needs a three-dimensional axis, is not called; otherwise the
  // identity is replaced at once.
  matrice_rotation = Matrice<double>::Identite(d);
  if (d != 0) calculeMatrice();
}

Vecteur<double> MvtCorpsRigideRotation::Transformation(const Vecteur<double>& point) const
{
  const Vecteur<double>& c = plan_rotation.donnePoint();
  if (point.taille() != matrice_rotation.ordre() || c.taille() != point.taille()) {
    signaleDimensions(nomClasse);
    return Vecteur<double>();
  }
  // The point is taken relative to the axis point, turned, then shifted back. For c = (1, 0, 0)
  // and a half turn about z, (2, 0, 0) gives (1, 0, 0), then (-1, 0, 0), then (0, 0, 0).
  return matrice_rotation * (point - c) + c;
}

std::unique_ptr<double[]> MvtCorpsRigideRotation::Transformation(const double* x, unsigned n) const
{
  const Vecteur<double>& c = plan_rotation.donnePoint();
  if (n == 0 || n != matrice_rotation.ordre() || c.taille() != n) {
    signaleDimensions(nomClasse);
    return nullptr;
  }
  std::unique_ptr<double[]> r(new double[n]);
  for (unsigned i = 0; i < n; ++i) {
    // Starting from c[i] adds the centre back within the same sum. The matrix is read row by row:
    // for n = 3, row 1 and column 2 are at index 5. The cast makes the index product in
    // std::size_t.
    double s = c[i];
    for (unsigned j = 0; j < n; ++j) s += *matrice_rotation.element(std::size_t(i) * n + j) * (x[j] - c[j]);
    r[i] = s;
  }
  return r;
}

Vecteur<double> MvtCorpsRigideRotation::TransformationDirection(const Vecteur<double>& direction) const
{
  // The axis point plays no part: a direction is a difference of two points, in which the centre
  // cancels.
  return matrice_rotation * direction;
}

void MvtCorpsRigideRotation::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "vitesse_rotation : " << vitesse_rotation << std::endl;
  flux << "plan_rotation : " << plan_rotation << std::endl;
  flux << "matrice_rotation : " << matrice_rotation << std::endl;
}

void enregistreMvtCorpsRigide()
{
  // Function-local statics are built on the first call only, in the order written, so a later call
  // adds nothing to the list. The exemplaire argument selects the registering constructor; objects
  // made by creeSiNom use the default one and stay out of the list.
  static MvtCorpsRigideVide vide(exemplaire);
  static MvtCorpsRigideTranslation translation(exemplaire);
  static MvtCorpsRigideRotation rotation(exemplaire);
}
