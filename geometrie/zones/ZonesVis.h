#pragma once

// The screw zones, in three dimensions: the screw of a single-screw
// extruder (ZoneVis: a core and one or two helical flights of rectangular
// section) and one screw of a twin-screw extruder (ZoneBiVisMonoFilet: one
// self-wiping flight; ZoneBiVisBiFilet: a two-lobe section on a helix;
// ZoneBiVisMalaxeur: the two-lobe section without helix, a kneading block).
//
// Every screw stands on the normal's side of its plane "plan": the plane's
// point is the start of the axis, its normal the axis direction. The screw
// frame matrice_passage = PassCart2Sph(normal) is built when the zone is
// read: a point x has the screw coordinates y = matrice_passage (x - point),
// y0 along the axis and (y1, y2) in the cross-section. The section turns by
// v_rot * t with the zone's current time t ("Rotation.vitesse_rotation");
// the rigid motion of the common reading is read and does not move them.
// None of them has a distance of its own.
//
// Reading: a missing key is named on the error stream and keeps its
// default; lengths and radii are taken as absolute values. A zero pitch
// "L0" or outer radius "rayon_externe" is refused ("Erreur :"), as is a
// two-lobe section whose flank radius is infinite. A zero normal leaves a
// zero frame, in which every point of the axial range counts as inside.

#include "geometrie/zones/Zone.h"
#include "maillage/Matrice.h"
#include "maillage/Plan.h"

#include <cstdint>
#include <string>

// The single screw. At t = 0 and y0 = 0 the first flight is centred on the
// direction of the frame's third row (polar angle π/2 in the section), the
// second opposite it; the flights advance by 2π * sens per pitch along the
// axis and by v_rot * t with time.
class ZoneVis : public ZoneClasse<ZoneVis> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;

  explicit ZoneVis(Exemplaire e) : ZoneClasse(e) {}
  ZoneVis() = default;

  void imprimer(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  bool Contiens_tu(const Vecteur<double>& x) const override;
  // Allocates nothing for a point of three coordinates.
  bool Contiens_tu(const double* x, unsigned n) const override;

  const Plan& donnePlan() const { return plan; }
  const Matrice<double>& donneMatricePassage() const { return matrice_passage; }
  double donneAngleHelice() const { return angle_helice; }
  double donneLargeurAxiale() const { return largeur_axiale; }
  double donneAngleLargeur() const { return angle_largeur; }
  double donneVitesseRotation() const { return v_rot; }

private:
  bool contientCoordonnees(const double y[3]) const;

  Plan plan;
  double L0 = 0.0;  // length of one pitch
  std::uint32_t nb_pas = 0;
  double rayon_interne = 0.0;  // the core
  double rayon_externe = 0.0;  // the flights' tips
  double largeur_filet = 0.0;  // flight width, across the helix at the tips
  std::uint32_t nb_filet = 0;  // 1 or 2 flights; any other count: none
  double sens = 1.0;           // hand of the helix: 1 direct, -1 inverse
  Matrice<double> matrice_passage = Matrice<double>::Identite(3);
  double angle_helice = 0.0;    // between the helix at the tips and a section
  double largeur_axiale = 0.0;  // flight width along the axis
  double angle_largeur = 0.0;   // angle a flight covers in a section
  unsigned char rotation = 0;   // 1 when a speed was read
  double v_rot = 0.0;           // radians per unit of time
};

// The section of a twin-screw zone.
enum class SectionBiVis { MonoFilet, BiFilet, Malaxeur };

// What the three twin-screw zones share: the keys, the frame, the axial
// range of nb_pas periods (L0 on a helix, L1 for the kneading block), the
// phase, the turn of the section and its test. D names its section
// (`static constexpr SectionBiVis section`); the kneading block reads "L1"
// and has neither "sens" nor helix.
template <class D>
class ZoneBiVisClasse : public ZoneClasse<D> {
public:
  void imprimer(std::ostream& flux) const override;
  void Lire_MDF(ManagerDeFichier* bloc) override;
  bool Contiens_tu(const Vecteur<double>& x) const override;
  // Allocates nothing for a point of three coordinates.
  bool Contiens_tu(const double* x, unsigned n) const override;

  const Plan& donnePlan() const { return plan; }
  const Matrice<double>& donneMatricePassage() const { return matrice_passage; }
  double donneLargeurFilet() const { return largeur_filet; }
  double donneAngleHelice() const { return angle_helice; }
  double donneLargeurAxiale() const { return largeur_axiale; }
  double donneAngleLargeur() const { return angle_largeur; }
  double donneVitesseRotation() const { return v_rot; }
  // The centres of the two flank circles in the turned section, and their
  // radius.
  const double* donneCentresFlancs() const { return centres_flancs; }
  double donneRayonFlancs() const { return rayon_flancs; }

protected:
  ZoneBiVisClasse() = default;
  explicit ZoneBiVisClasse(Exemplaire e) : ZoneClasse<D>(e) {}

private:
  bool contientCoordonnees(const double y[3]) const;
  // The flank circles, from the radii and β (after every reading).
  void prepareFlancs();

  Plan plan;
  double L0 = 0.0;  // pitch of the helix (also sets the angles of the kneading block)
  double L1 = 0.0;  // kneading block only: length of one block
  std::uint32_t nb_pas = 0;
  double rayon_interne = 0.0;
  double rayon_externe = 0.0;
  double largeur_filet = 0.0;
  double sens = 1.0;  // not for the kneading block
  Matrice<double> matrice_passage = Matrice<double>::Identite(3);
  double angle_helice = 0.0;
  double largeur_axiale = 0.0;
  double angle_largeur = 0.0;
  double rot_init = 0.0;  // the section's angle at time 0
  unsigned char rotation = 0;
  double v_rot = 0.0;
  // (q1, q2) of the two centres: the ends G and J of the tip arc for one
  // flight, (R, 0) and (-R, 0) for two lobes.
  double centres_flancs[4] = {0.0, 0.0, 0.0, 0.0};
  double rayon_flancs = 0.0;
};

// One flight: the tip arc of angle β centred on π/2 (in the turned
// section), flanks that are arcs of radius rayon_interne + rayon_externe
// centred at the ends G and J of the tip arc (the screw wipes its twin at the
// centre distance rayon_interne + rayon_externe), and only the core in the
// root sector opposite the tip. The flight width is the one the radii
// impose: a width given in the block is replaced, with a line on standard
// output.
class ZoneBiVisMonoFilet : public ZoneBiVisClasse<ZoneBiVisMonoFilet> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;
  static constexpr SectionBiVis section = SectionBiVis::MonoFilet;

  explicit ZoneBiVisMonoFilet(Exemplaire e) : ZoneBiVisClasse(e) {}
  ZoneBiVisMonoFilet() = default;
};

// Two lobes centred on π/2 and 3π/2 (in the turned section), each covering
// β at the outer radius: the intersection of two discs centred at (±R, 0),
// whose circles pass through the root points (±rayon_interne, 0) and the
// ends of the opposite tip arcs.
class ZoneBiVisBiFilet : public ZoneBiVisClasse<ZoneBiVisBiFilet> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;
  static constexpr SectionBiVis section = SectionBiVis::BiFilet;

  explicit ZoneBiVisBiFilet(Exemplaire e) : ZoneBiVisClasse(e) {}
  ZoneBiVisBiFilet() = default;
};

// The two-lobe section of ZoneBiVisBiFilet over nb_pas blocks of length
// "L1", the same at every axial position: it turns only with time.
class ZoneBiVisMalaxeur : public ZoneBiVisClasse<ZoneBiVisMalaxeur> {
public:
  static const std::string nomClasse;
  static const char* const messageEgalite;
  static constexpr SectionBiVis section = SectionBiVis::Malaxeur;

  explicit ZoneBiVisMalaxeur(Exemplaire e) : ZoneBiVisClasse(e) {}
  ZoneBiVisMalaxeur() = default;
};

extern template class ZoneBiVisClasse<ZoneBiVisMonoFilet>;
extern template class ZoneBiVisClasse<ZoneBiVisBiFilet>;
extern template class ZoneBiVisClasse<ZoneBiVisMalaxeur>;
