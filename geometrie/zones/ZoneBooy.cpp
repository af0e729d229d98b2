/*
 * Decides whether a point lies in a screw element with one to three flights, and how far it is
 * from its surface. Both queries take the same path: the point is expressed along the axis and in
 * the section, the twist and the rotation at that position are undone, and a flat profile answers
 * for the section. Lire_MDF has to come first, since it builds the profile and the change of basis
 * from the values read. Time enters at each query, through the rotation angle.
 */
#include "geometrie/zones/ZoneBooy.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/AnglePolaire.h"

#include <iostream>
#include <memory>
#include <sstream>

const std::string ZoneBooy::nomClasse = "ZoneBooy";
const char* const ZoneBooy::messageEgalite =
    "NUVbool ZoneBooy :: operator== ( const ZoneBooy & autre_ZoneBooy ) const, a faire";

void ZoneBooy::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  plan = Plan();
  if (bloc->existeCle("plan")) {
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("plan"));
    plan.Lire_MDF(sousBloc.get());
  } else {
    afficheLigne("la cle plan dans le bloc ZoneBooy n'a pas ete detectee");
  }
  // Lengths are taken as absolute values; a missing one is 0.
  const auto longueur = [&](const char* cle, double& valeur) {
    // Set to zero before the read, so an absent key does not leave a length from an earlier block.
    // A value of -30 is kept as 30.
    valeur = 0.0;
    if (!lireSiPresente(*bloc, cle, valeur))
      afficheLigne(std::string("la cle ") + cle + " dans le bloc ZoneBooy n'a pas ete detectee");
    valeur = std::fabs(valeur);
  };
  longueur("Re", Re);
  longueur("entraxe", entraxe);
  longueur("L", L);
  longueur("pas", pas);
  // If the key is missing the count stays 0, which both queries reject with a message when they
  // reach their test of the range 1 to 3.
  nb_filet = 0;
  if (!lireSiPresente(*bloc, "nb_filet", nb_filet))
    afficheLigne("la cle nb_filet dans le bloc ZoneBooy n'a pas ete detectee");
  longueur("jeu", jeu);
  // Optional and silent when absent: 1 is the direct sense, and -1 reverses the twist in
  // angleSection.
  sens = 1;
  lireSiPresente(*bloc, "sens", sens);
  MALAXEUR = false;
  std::string mot;
  if (lireSiPresente(*bloc, "MALAXEUR", mot)) {
    if (mot == "YES")
      MALAXEUR = true;
    else if (mot != "NO")
      afficheLigne("ZoneBooy::Lire_MDF, la valeur: " + mot + "n'est pas valide pour le mot-cle MALAXEUR");
  }
  rot_init = 0.0;
  lireSiPresente(*bloc, "rot_init", rot_init);
  // Computed from the four values above, so it has to follow them, and it must be rebuilt if one
  // of them changes.
  profil = ProfilBooy(Re, entraxe, static_cast<double>(nb_filet), jeu);
  // Rows: the unit axis, then two unit vectors spanning the section.
  matrice_passage = PassCart2Sph(plan.donneNormale());
  // Cleared first, so a block without the rotation key gives an element that does not turn with
  // time. angleSection uses v_rot, not the flag.
  rotation = false;
  v_rot = 0.0;
  if (bloc->existeCle("Rotation") && bloc->existeCle("Rotation.vitesse_rotation")) {
    bloc->lireCleFormatee(v_rot, std::string("Rotation.vitesse_rotation"));
    rotation = true;
  }
}

void ZoneBooy::coordonnees(const double* x, unsigned n, double P[3]) const
{
  const Vecteur<double>& o = plan.donnePoint();
  if (n != 3 || o.taille() != 3 || matrice_passage.ordre() != 3) {
    // Points of another dimension than the plan's: the vector arithmetic
    // names the fault and stops the job.
    const Vecteur<double> e = matrice_passage * (versVecteur(x, n) - o);
    for (unsigned i = 0; i < 3; ++i) P[i] = e[i];
    return;
  }
  // The usual case, the same product as above written out on plain doubles. Row 0 is the axis, so
  // P[0] is the position along it from the plane's point: with axis (0, 0, 1) and o = (0, 0, 5),
  // the point (0, 0, 8) has P[0] = 3.
  const double e[3] = {x[0] - o[0], x[1] - o[1], x[2] - o[2]};
  const double* m = matrice_passage.element(0);
  for (int i = 0; i < 3; ++i) P[i] = m[3 * i] * e[0] + m[3 * i + 1] * e[1] + m[3 * i + 2] * e[2];
}

double ZoneBooy::angleSection(double P[3], double xr) const
{
  // The profile turns by +φ in the element frame: the point turns by -φ.
  double phi = v_rot * temps_total + rot_init;
  // One full turn per pitch: at xr = pas / 4 with sens = 1 this adds π/2. A MALAXEUR element has
  // the same section all along its axis, so nothing is added.
  if (!MALAXEUR) phi += sens * xr * 2.0 * ProfilBooy::pi / pas;
  phi = ProfilBooy::angleDansTour(phi);
  const double c = std::cos(phi), s = std::sin(phi);
  // Both old values are saved because the second formula still needs y after P[1] has been
  // overwritten. For φ = π/2, (0, 1) becomes (1, 0).
  const double y = P[1], z = P[2];
  P[1] = y * c + z * s;
  P[2] = -y * s + z * c;
  double theta = 0.0;
  // Measured on the turned point. A refusal by anglePolaire only writes a warning, and theta is
  // returned as it stands.
  if (!anglePolaire(P[1], P[2], theta)) ecritAttentionAnglePolaire(std::cout, P[1], P[2]);
  return theta;
}

bool ZoneBooy::Contiens_tu(const double* x, unsigned n) const
{
  double P[3];
  coordonnees(x, n, P);
  // Both end faces belong to the zone: P[0] = 0 and P[0] = L go on to the next tests.
  if (P[0] < 0.0 || P[0] > L) return false;
  const double xr = dansPas(P[0]);
  if (xr < 0.0 || xr > pas) return false;
  // Turning the point in its section does not change this radius, so it can be taken before
  // angleSection and still used after it.
  const double r = std::sqrt(P[1] * P[1] + P[2] * P[2]);
  // Inside the root cylinder at any angle; outside the outer one too.
  if (0.0 <= r && r <= profil.rayonInterne) return true;
  // Together with the root test this settles many points without trigonometry. The root test comes
  // before the check on nb_filet, so a point in the root is inside even with an invalid count.
  if (r > Re) return false;
  const double theta = angleSection(P, xr);
  if (nb_filet < 1 || nb_filet > 3) {
    afficheLigne("ZoneBooy :: Contiens_tu, nb_filet=" + std::to_string(nb_filet) + " n'est pas valide");
    return false;
  }
  bool dedans = false;
  // The return value tells only whether the angle was handled; the answer itself is in dedans. An
  // unhandled angle is reported and counts as outside.
  if (!profil.contient(static_cast<int>(nb_filet), P[1], P[2], theta, r, dedans)) {
    std::ostringstream ligne;
    ligne << "ZoneBooy :: Contiens_tu, theta=" << theta << " n'est pas gere.";
    afficheLigne(ligne.str());
    return false;
  }
  return dedans;
}

double ZoneBooy::Distance(const double* x, unsigned n) const
{
  double P[3];
  coordonnees(x, n, P);
  // Beyond the end faces, ten times the axial excess.
  if (P[0] < 0.0) return -10.0 * P[0];
  // Past an end face the section is ignored and the result is positive: with L = 100, P[0] = 102
  // gives 20, and so does P[0] = -2.
  if (P[0] > L) return 10.0 * (P[0] - L);
  const double r = std::sqrt(P[1] * P[1] + P[2] * P[2]);
  // No shortcut for the root cylinder here, unlike Contiens_tu: a point in the root still needs
  // its distance from the profile.
  const double theta = angleSection(P, dansPas(P[0]));
  if (nb_filet < 1 || nb_filet > 3) {
    afficheLigne("ZoneBooy :: Distance, nb_filet=" + std::to_string(nb_filet) + " n'est pas valide");
    return 0.0;
  }
  double h = 0.0;
  // As with contient, the result comes back through the last argument and the return value only
  // says whether the angle was handled; if not, the distance is reported as 0.
  if (!profil.distance(static_cast<int>(nb_filet), P[1], P[2], theta, r, h)) {
    std::ostringstream ligne;
    ligne << "ZoneBooy :: Distance, theta=" << theta << " n'est pas gere.";
    afficheLigne(ligne.str());
    return 0.0;
  }
  return h;
}

void ZoneBooy::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "Le Plan : " << std::endl << plan << std::endl;
  flux << "Le rayon externe : " << Re << std::endl;
  flux << "L'entraxe : " << entraxe << std::endl;
  flux << "La longueur de l'element de vis : " << L << std::endl;
  flux << "La longueur du pas de vis : " << pas << std::endl;
  flux << "Le nombre de filet : " << nb_filet << std::endl;
  flux << "Le jeu : " << jeu << std::endl;
  flux << "Le sens du pas d'helice : ";
  // Tested before sens, because angleSection ignores the sense for such an element.
  if (MALAXEUR)
    flux << "MALAXEUR" << std::endl;
  else if (sens == -1)
    flux << "inverse" << std::endl;
  else if (sens == 1)
    flux << "direct" << std::endl;
  flux << "Angle de rotation initiale : " << rot_init << std::endl;
  flux << "Angle d'interpenetration dans une section perpendiculaire a l'axe de rotation : "
       << profil.angleInterpenetration << std::endl;
  flux << "Angle de la largeur de l'helice dans une section perpendiculaire a l'axe de rotation : "
       << profil.angleLargeurHelice << std::endl;
  flux << "Le rayon interne : " << profil.rayonInterne << std::endl;
  flux << "L'angle d'usure : " << profil.angleUsure << std::endl;
  flux << "La matrice de passage ds la base de la vis : " << std::endl << matrice_passage << std::endl;
  flux << "ROTATION : " << (rotation ? 1 : 0) << std::endl;
  flux << "v_rot : " << v_rot << std::endl;
}
