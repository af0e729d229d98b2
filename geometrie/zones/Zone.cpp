/*
 * Holds what all zones have in common: the time, the time step and an owned motion, along with
 * creation by name. creeZone finds only classes already registered by enregistreZones. Lire_MDF
 * picks the motion by name, reads it from the sub-block of that name and brings it to the zone's
 * time, so a time set beforehand is taken into account. Queries given as raw coordinates are
 * turned into vectors and passed to the virtual vector forms.
 */
#include "geometrie/zones/Zone.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/MvtCorpsRigide.h"
#include "geometrie/zones/ZoneBooy.h"
#include "geometrie/zones/ZoneIssueDeChamp.h"
#include "geometrie/zones/ZoneMaillage.h"
#include "geometrie/zones/ZoneOperateur.h"
#include "geometrie/zones/ZonesGeometriques.h"
#include "geometrie/zones/ZonesVis.h"
#include "utilitaires/Drapeaux.h"

#include <cstdio>
#include <iostream>

SequencePrototypes<Zone>& prototypesZones()
{
  // Left allocated until the process ends, so the registered static zones never outlive it.
  static SequencePrototypes<Zone>* liste = new SequencePrototypes<Zone>();
  return *liste;
}

Zone::Zone(Exemplaire)
{
  const int position = prototypesZones().ajoute(this);
  if (modeVerbeux) std::printf("Zone[%d] : ", position);
}

Zone::Zone() = default;

Zone::Zone(const Zone& autre) { Zone::Copier(autre); }

Zone& Zone::operator=(const Zone& autre)
{
  // The qualified call copies the common members only, even when the object is of a derived class
  // whose Copier does more. The self test merely saves a clone.
  if (this != &autre) Zone::Copier(autre);
  return *this;
}

// Defined here rather than in the header, where MvtCorpsRigide is only declared: deleting it
// through the unique_ptr needs the full class.
Zone::~Zone() = default;

void Zone::Copier(const Zone& autre)
{
  TIME_DEPENDENCE = autre.TIME_DEPENDENCE;
  pas_de_temps = autre.pas_de_temps;
  temps_total = autre.temps_total;
  typeMvtCorpsRigide = autre.typeMvtCorpsRigide;
  // Cloning keeps one owner per motion, so setting the time of one zone does not move the other. A
  // null motion is copied as null.
  le_MvtCorpsRigide.reset(autre.le_MvtCorpsRigide ? autre.le_MvtCorpsRigide->Clone() : nullptr);
}

namespace {

// The first prototype's answer, in registration order.
template <class Nom>
Zone* premiereZone(const Nom& nom)
{
  for (Zone* prototype : prototypesZones())
    if (Zone* zone = prototype->creeSiNom(nom)) return zone;
  return nullptr;
}

} // namespace

Zone* Zone::creeZone(const std::string& nom) { return premiereZone(nom); }

Zone* Zone::creeZone(const char* nom) { return premiereZone(nom); }

void Zone::setTemps(double t)
{
  // Stored even when there is no motion yet, because Lire_MDF passes it to the motion it creates.
  temps_total = t;
  if (le_MvtCorpsRigide) le_MvtCorpsRigide->setTemps(temps_total);
}

void Zone::setMouvement(const MvtCorpsRigide* mouvement)
{
  // A null argument leaves the current motion and its type name in place.
  if (!mouvement) return;
  typeMvtCorpsRigide = mouvement->nomType();
  // Clone runs before reset deletes the old object, so passing the zone's own motion, as
  // donneMvtCorpsRigide returns it, works.
  le_MvtCorpsRigide.reset(mouvement->Clone());
}

void Zone::Lire_MDF(ManagerDeFichier* bloc)
{
  TIME_DEPENDENCE = false;
  if (bloc->existeCle("TIME_DEPENDENCE")) {
    // The comparison is exact: "yes" is neither YES nor NO, so it prints the two lines and the
    // flag stays false.
    std::string mot;
    bloc->lireCleFormatee(mot, std::string("TIME_DEPENDENCE"));
    if (mot == "YES") {
      TIME_DEPENDENCE = true;
    } else if (mot != "NO") {
      afficheLigne("le TIME_DEPENDENCE n'est pas reconnu dans le bloc Zone");
      afficheLigne("---> par defaut : TIME_DEPENDENCE == NUV_FALSE");
    }
  }
  // No motion object is made on this path, so a newly created zone keeps a null pointer; setTemps
  // and imprimerBase test for that.
  if (!bloc->existeCle("typeMvtCorpsRigide")) {
    typeMvtCorpsRigide = "MvtCorpsRigideVide";
    afficheLigne("Zone :: Lire_MDF, Le mot cle typeMvtCorpsRigide n'a pas pu etre detecte dans le bloc Zone");
    return;
  }
  std::string type;
  bloc->lireCleFormatee(type, std::string("typeMvtCorpsRigide"));
  typeMvtCorpsRigide = type;
  // An unknown name gives the empty motion; the name read is kept.
  le_MvtCorpsRigide.reset(MvtCorpsRigide::creeMvtCorpsRigide(typeMvtCorpsRigide));
  // From here to the end the pointer is not null, which the reading and the final setTemps rely
  // on.
  if (!le_MvtCorpsRigide) le_MvtCorpsRigide = std::make_unique<MvtCorpsRigideVide>();
  // The value just read serves as the key: MvtCorpsRigideTranslation as type means a sub-block
  // called MvtCorpsRigideTranslation. An empty name is not looked up.
  if (!typeMvtCorpsRigide.empty() && bloc->existeCle(typeMvtCorpsRigide)) {
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle(typeMvtCorpsRigide));
    le_MvtCorpsRigide->Lire_MDF(sousBloc.get());
  } else {
    afficheLigne("Le mot cle  " + typeMvtCorpsRigide + " n'a pas pu etre detecte dans le bloc Zone");
  }
  // A motion just created stands at time 0, so without this call it would leave points where they
  // are until the next setTemps.
  le_MvtCorpsRigide->setTemps(temps_total);
}

// Goes through the virtual vector form, so a class that writes only that one answers both calls.
bool Zone::Contiens_tu(const double* x, unsigned n) const { return Contiens_tu(versVecteur(x, n)); }

double Zone::Distance(const Vecteur<double>&) const
{
  afficheLigne("Zone::Distance , a implementer dans la Zone :" + nomType());
  return 0.0;
}

double Zone::Distance(const double* x, unsigned n) const { return Distance(versVecteur(x, n)); }

void Zone::imprimerBase(std::ostream& flux) const
{
  flux << "mon_type : " << nomType() << std::endl;
  flux << "TIME_DEPENDENCE : " << (TIME_DEPENDENCE ? "YES" : "NO") << std::endl;
  flux << "pas_de_temps : " << pas_de_temps << std::endl;
  flux << "temps_total : " << temps_total << std::endl;
  flux << "typeMvtCorpsRigide : " << typeMvtCorpsRigide << std::endl;
  if (le_MvtCorpsRigide)
    flux << "le_MvtCorpsRigide : " << *le_MvtCorpsRigide << std::endl;
  else
    flux << "le_MvtCorpsRigide : NULL" << std::endl;
}

void Zone::afficheLigne(const std::string& ligne) { std::cerr << ligne << std::endl; }

void Zone::afficheNomPrototype(const std::string& nom)
{
  if (modeVerbeux) std::printf("%s\n", nom.c_str());
}

Vecteur<double> Zone::versVecteur(const double* x, unsigned n)
{
  // Copies the values, so the vector does not depend on the caller's array; with n = 0 nothing is
  // read from x.
  Vecteur<double> v(n);
  for (unsigned i = 0; i < n; ++i) *v.element(i) = x[i];
  return v;
}

std::ostream& operator<<(std::ostream& flux, const Zone& zone)
{
  zone.imprimer(flux);
  return flux;
}

std::istream& operator>>(std::istream& flux, Zone& zone)
{
  zone.Lecture(flux);
  return flux;
}

void enregistreZones()
{
  // Catalogue order: the printed positions depend on it.
  static ZoneVide vide(exemplaire);
  // Each prototype is a static local, registered once on the first call. A class inserted in the
  // middle shifts the positions of those after it; one added at the end does not.
  static ZonePlan plan(exemplaire);
  static ZoneCube cube(exemplaire);
  static ZoneTube tube(exemplaire);
  static ZoneVis vis(exemplaire);
  static ZoneBiVisMonoFilet biVisMonoFilet(exemplaire);
  static ZoneBiVisBiFilet biVisBiFilet(exemplaire);
  static ZoneBiVisMalaxeur biVisMalaxeur(exemplaire);
  static ZoneOperateur operateur(exemplaire);
  static ZoneMaillage maillage(exemplaire);
  static ZoneComplementaire complementaire(exemplaire);
  static ZoneListe liste(exemplaire);
  static ZoneIssueDeChamp issueDeChamp(exemplaire);
  static ZoneBooy booy(exemplaire);
}
