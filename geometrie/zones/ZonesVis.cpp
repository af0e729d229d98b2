#include "geometrie/zones/ZonesVis.h"

#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/AnglePolaire.h"
#include "utilitaires/Messages.h"

#include <cmath>
#include <iostream>
#include <memory>

const std::string ZoneVis::nomClasse = "ZoneVis";
const char* const ZoneVis::messageEgalite =
    "NUVbool ZoneVis :: operator== ( const ZoneVis & autre_ZoneVis ) const, a faire";
const std::string ZoneBiVisMonoFilet::nomClasse = "ZoneBiVisMonoFilet";
const char* const ZoneBiVisMonoFilet::messageEgalite =
    "NUVbool ZoneBiVisMonoFilet :: operator== ( const ZoneBiVisMonoFilet & autre_ZoneBiVisMonoFilet ) const, a "
    "faire";
const std::string ZoneBiVisBiFilet::nomClasse = "ZoneBiVisBiFilet";
const char* const ZoneBiVisBiFilet::messageEgalite =
    "NUVbool ZoneBiVisBiFilet :: operator== ( const ZoneBiVisBiFilet & autre_ZoneBiVisBiFilet ) const, a faire";
const std::string ZoneBiVisMalaxeur::nomClasse = "ZoneBiVisMalaxeur";
const char* const ZoneBiVisMalaxeur::messageEgalite =
    "NUVbool ZoneBiVisMalaxeur :: operator== ( const ZoneBiVisMalaxeur & autre_ZoneBiVisMalaxeur ) const, a faire";

namespace {

constexpr double piVis = 3.14159265358979323846;
constexpr double deuxPiVis = 2.0 * piVis;

// The key into `valeur` when the block holds it; otherwise the class's
// missing-key line, and `valeur` keeps its default. True when present.
template <class T>
bool lireCleVis(ManagerDeFichier& bloc, const char* cle, const std::string& classe, T& valeur)
{
  if (lireSiPresente(bloc, cle, valeur)) return true;
  std::cerr << "la cle " << cle << " dans le bloc " << classe << " n'a pas ete detectee" << std::endl;
  return false;
}

// A length or radius: its absolute value.
void lireLongueurVis(ManagerDeFichier& bloc, const char* cle, const std::string& classe, double& valeur)
{
  valeur = 0.0;
  lireCleVis(bloc, cle, classe, valeur);
  valeur = std::fabs(valeur);
}

void lirePlanVis(ManagerDeFichier& bloc, const std::string& classe, Plan& plan)
{
  plan = Plan();
  if (!bloc.existeCle("plan")) {
    std::cerr << "la cle plan dans le bloc " << classe << " n'a pas ete detectee" << std::endl;
    return;
  }
  std::unique_ptr<ManagerDeFichier> sousBloc(bloc.creeManagerCle("plan"));
  plan.Lire_MDF(sousBloc.get());
}

// The speed is read only when its block is there too.
void lireRotationVis(ManagerDeFichier& bloc, unsigned char& rotation, double& v_rot)
{
  rotation = 0;
  v_rot = 0.0;
  if (bloc.existeCle("Rotation") && bloc.existeCle("Rotation.vitesse_rotation")) {
    bloc.lireCleFormatee(v_rot, std::string("Rotation.vitesse_rotation"));
    rotation = 1;
  }
}

// The derived angles divide by both: a zero pitch or outer radius (a
// missing key among others) leaves no screw to describe.
void refuseVisDegeneree(const std::string& classe, const char* pas, double longueurPas, double rayon_externe)
{
  if (longueurPas == 0.0) ErreurFatale("Erreur : %s : la cle %s est nulle ou absente\n", classe.c_str(), pas);
  if (rayon_externe == 0.0) ErreurFatale("Erreur : %s : la cle rayon_externe est nulle ou absente\n", classe.c_str());
}

// y = M (x - c), c the plane's point, for three coordinates and without
// allocating; false when the point, c or M is not three-dimensional.
bool coordonneesVis(const Plan& plan, const Matrice<double>& m, const double* x, unsigned n, double y[3])
{
  const Vecteur<double>& c = plan.donnePoint();
  if (n != 3 || c.taille() != 3 || m.ordre() != 3) return false;
  const double d[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
  const double* a = m.element(0);
  for (int i = 0; i < 3; ++i) y[i] = a[3 * i] * d[0] + a[3 * i + 1] * d[1] + a[3 * i + 2] * d[2];
  return true;
}

// The same through the vector operations, whose size checks name the
// mismatch and end the process (the frame always has order 3).
bool coordonneesVisVecteur(const Plan& plan, const Matrice<double>& m, const Vecteur<double>& x, double y[3])
{
  const Vecteur<double> v = m * (x - plan.donnePoint());
  if (v.taille() != 3) return false;
  for (std::uint32_t i = 0; i < 3; ++i) y[i] = v[i];
  return true;
}

// The phase in [0, 2π), by subtracting or adding 2π. A phase of many turns
// (a long run at speed) is first brought to its remainder, which is exact,
// so that no phase, an infinite one included, keeps the loops turning.
double reduitPhaseVis(double phi)
{
  if (std::fabs(phi) >= 64.0 * deuxPiVis) phi = std::fmod(phi, deuxPiVis);
  while (phi >= deuxPiVis) phi -= deuxPiVis;
  while (phi < 0.0) phi += deuxPiVis;
  return phi;
}

// θ in the flight window [g, h], also once round when the window passes 2π.
bool dansFenetreVis(double theta, double g, double h)
{
  if (g <= theta && theta <= h) return true;
  return h >= deuxPiVis && g <= theta + deuxPiVis && theta + deuxPiVis <= h;
}

// The polar angle of a section point, with the warning of a point without
// one (every process writes it).
double angleSectionVis(double y1, double y2)
{
  double theta = 0.0;
  if (!anglePolaire(y1, y2, theta)) ecritAttentionAnglePolaire(std::cout, y1, y2);
  return theta;
}

void imprimeSensVis(std::ostream& flux, double sens)
{
  flux << "Le sens du pas d'helice : ";
  if (sens == -1.0)
    flux << "inverse" << std::endl;
  else if (sens == 1.0)
    flux << "direct" << std::endl;
}

} // namespace

// ---------------------------------------------------------------------------
// Single screw

void ZoneVis::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  lirePlanVis(*bloc, nomClasse, plan);
  lireLongueurVis(*bloc, "L0", nomClasse, L0);
  nb_pas = 0;
  lireCleVis(*bloc, "nb_pas", nomClasse, nb_pas);
  lireLongueurVis(*bloc, "rayon_interne", nomClasse, rayon_interne);
  lireLongueurVis(*bloc, "rayon_externe", nomClasse, rayon_externe);
  lireLongueurVis(*bloc, "largeur_filet", nomClasse, largeur_filet);
  nb_filet = 0;
  lireCleVis(*bloc, "nb_filet", nomClasse, nb_filet);
  sens = 1.0;
  lireSiPresente(*bloc, "sens", sens);
  refuseVisDegeneree(nomClasse, "L0", L0, rayon_externe);

  angle_helice = std::atan(L0 / (deuxPiVis * rayon_externe));
  largeur_axiale = largeur_filet / std::cos(angle_helice);
  angle_largeur = largeur_filet / (rayon_externe * std::sin(angle_helice));
  lireRotationVis(*bloc, rotation, v_rot);
  matrice_passage = PassCart2Sph(plan.donneNormale());
}

bool ZoneVis::Contiens_tu(const Vecteur<double>& x) const
{
  double y[3];
  if (coordonneesVis(plan, matrice_passage, x.element(0), x.taille(), y)) return contientCoordonnees(y);
  return coordonneesVisVecteur(plan, matrice_passage, x, y) && contientCoordonnees(y);
}

bool ZoneVis::Contiens_tu(const double* x, unsigned n) const
{
  double y[3];
  if (coordonneesVis(plan, matrice_passage, x, n, y)) return contientCoordonnees(y);
  return coordonneesVisVecteur(plan, matrice_passage, versVecteur(x, n), y) && contientCoordonnees(y);
}

// The first step that decides gives the answer.
bool ZoneVis::contientCoordonnees(const double y[3]) const
{
  // Both end sections of the nb_pas pitches count.
  if (y[0] < 0.0 || y[0] > static_cast<double>(nb_pas) * L0) return false;
  const double z = y[0] - std::floor(y[0] / L0) * L0;
  if (z < 0.0 || z > L0) return false;
  const double c = std::sqrt(y[1] * y[1] + y[2] * y[2]);
  if (0.0 <= c && c <= rayon_interne) return true;
  if (c < 0.0 || c > rayon_externe) return false;
  const double theta = angleSectionVis(y[1], y[2]);
  const double phi = reduitPhaseVis(sens * z * deuxPiVis / L0 + v_rot * temps_total);
  const double b = angle_largeur / 2.0;
  if ((nb_filet == 1 || nb_filet == 2) && dansFenetreVis(theta, piVis / 2.0 - b + phi, piVis / 2.0 + b + phi))
    return true;
  if (nb_filet == 2 && dansFenetreVis(theta, 3.0 * piVis / 2.0 - b + phi, 3.0 * piVis / 2.0 + b + phi)) return true;
  return false;
}

void ZoneVis::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "Le Plan : " << std::endl << plan << std::endl;
  flux << "La longueur d'un pas de vis : " << std::endl << L0 << std::endl;
  flux << "Le nombre de pas de vis : " << std::endl << nb_pas << std::endl;
  flux << "Le rayon interne : " << std::endl << rayon_interne << std::endl;
  flux << "Le rayon externe : " << std::endl << rayon_externe << std::endl;
  flux << "La largeur du filet : " << std::endl << largeur_filet << std::endl;
  flux << "Le nombre de filet : " << std::endl << nb_filet << std::endl;
  imprimeSensVis(flux, sens);
  flux << "La matrice de passage ds la base de la vis : " << std::endl << matrice_passage << std::endl;
  flux << "Angle entre l'helice et une section perpendiculaire a l'axe de rotation : " << std::endl
       << angle_helice << std::endl;
  flux << "Largeur du filet ds la direction de l'axe : " << std::endl << largeur_axiale << std::endl;
  flux << "Angle de la largeur de l'helice ds une section perpendiculaire a l'axe de rotation : " << std::endl
       << angle_largeur << std::endl;
  // The flag is written as the byte it holds (0 or 1), not as a digit.
  flux << "ROTATION : " << static_cast<char>(rotation) << std::endl;
  flux << "v_rot : " << v_rot << std::endl;
}

// ---------------------------------------------------------------------------
// Twin screws

template <class D>
void ZoneBiVisClasse<D>::Lire_MDF(ManagerDeFichier* bloc)
{
  constexpr bool malaxeur = D::section == SectionBiVis::Malaxeur;
  const std::string& classe = D::nomClasse;
  Zone::Lire_MDF(bloc);
  lirePlanVis(*bloc, classe, plan);
  lireLongueurVis(*bloc, "L0", classe, L0);
  L1 = 0.0;
  if (malaxeur) lireLongueurVis(*bloc, "L1", classe, L1);
  nb_pas = 0;
  lireCleVis(*bloc, "nb_pas", classe, nb_pas);
  lireLongueurVis(*bloc, "rayon_interne", classe, rayon_interne);
  lireLongueurVis(*bloc, "rayon_externe", classe, rayon_externe);
  largeur_filet = 0.0;
  const bool largeurLue = lireCleVis(*bloc, "largeur_filet", classe, largeur_filet);
  largeur_filet = std::fabs(largeur_filet);
  sens = 1.0;
  if (!malaxeur) lireSiPresente(*bloc, "sens", sens);
  rot_init = 0.0;
  lireSiPresente(*bloc, "rot_init", rot_init);
  refuseVisDegeneree(classe, "L0", L0, rayon_externe);

  angle_helice = std::atan(L0 / (deuxPiVis * rayon_externe));
  largeur_axiale = largeur_filet / std::cos(angle_helice);
  if (D::section == SectionBiVis::MonoFilet) {
    // The width of a self-wiping flight at the centre distance
    // rayon_interne + rayon_externe.
    const double r = rayon_interne / rayon_externe;
    largeur_filet =
        2.0 * rayon_externe * std::sin(angle_helice) * std::acos(std::sqrt(0.75 - r / 2.0 - r * r / 4.0));
    if (largeurLue)
      std::cout << "ZoneBivisMonoFilet::Lire_MDF, " << "Modification de largeur_filet : " << largeur_filet
                << std::endl;
  }
  angle_largeur = largeur_filet / (rayon_externe * std::sin(angle_helice));
  prepareFlancs();
  lireRotationVis(*bloc, rotation, v_rot);
  matrice_passage = PassCart2Sph(plan.donneNormale());
}

template <class D>
void ZoneBiVisClasse<D>::prepareFlancs()
{
  const double b = angle_largeur / 2.0;
  if (D::section == SectionBiVis::MonoFilet) {
    centres_flancs[0] = rayon_externe * std::cos(piVis / 2.0 + b);
    centres_flancs[1] = rayon_externe * std::sin(piVis / 2.0 + b);
    centres_flancs[2] = rayon_externe * std::cos(piVis / 2.0 - b);
    centres_flancs[3] = rayon_externe * std::sin(piVis / 2.0 - b);
    rayon_flancs = rayon_interne + rayon_externe;
    return;
  }
  // Circles through a root point and the end of the opposite tip arc: the
  // radius is infinite when the tip arc ends at the root radius.
  const double ecart = rayon_externe * std::sin(b) - rayon_interne;
  const double R = (rayon_externe * rayon_externe - rayon_interne * rayon_interne) / (2.0 * ecart);
  if (ecart == 0.0 || !std::isfinite(R))
    ErreurFatale("Erreur : %s : le rayon des flancs (rayon_externe^2 - rayon_interne^2) / (2 (rayon_externe "
                 "sin(angle_largeur / 2) - rayon_interne)) n'est pas fini (rayon_interne %g, rayon_externe %g, "
                 "angle_largeur %g)\n",
                 D::nomClasse.c_str(), rayon_interne, rayon_externe, angle_largeur);
  centres_flancs[0] = R;
  centres_flancs[1] = 0.0;
  centres_flancs[2] = -R;
  centres_flancs[3] = 0.0;
  rayon_flancs = std::fabs(R) + rayon_interne;
}

template <class D>
bool ZoneBiVisClasse<D>::Contiens_tu(const Vecteur<double>& x) const
{
  double y[3];
  if (coordonneesVis(plan, matrice_passage, x.element(0), x.taille(), y)) return contientCoordonnees(y);
  return coordonneesVisVecteur(plan, matrice_passage, x, y) && contientCoordonnees(y);
}

template <class D>
bool ZoneBiVisClasse<D>::Contiens_tu(const double* x, unsigned n) const
{
  double y[3];
  if (coordonneesVis(plan, matrice_passage, x, n, y)) return contientCoordonnees(y);
  return coordonneesVisVecteur(plan, matrice_passage, Zone::versVecteur(x, n), y) && contientCoordonnees(y);
}

template <class D>
bool ZoneBiVisClasse<D>::contientCoordonnees(const double y[3]) const
{
  constexpr bool malaxeur = D::section == SectionBiVis::Malaxeur;
  const double L = malaxeur ? L1 : L0;
  if (y[0] < 0.0 || y[0] > static_cast<double>(nb_pas) * L) return false;
  const double z = y[0] - std::floor(y[0] / L) * L;
  if (z < 0.0 || z > L) return false;
  const double c = std::sqrt(y[1] * y[1] + y[2] * y[2]);
  if (0.0 <= c && c <= rayon_interne) return true;
  if (c < 0.0 || c > rayon_externe) return false;
  const double t = this->temps_total;
  const double phi = reduitPhaseVis(malaxeur ? v_rot * t : sens * z * deuxPiVis / L0 + v_rot * t);
  // The point turned back by the section's angle, into the frame where the
  // section stands at its reference position.
  const double a = -(rot_init + phi);
  const double ca = std::cos(a), sa = std::sin(a);
  const double q1 = y[1] * ca - y[2] * sa, q2 = y[1] * sa + y[2] * ca;
  const double* o = centres_flancs;
  if (D::section == SectionBiVis::MonoFilet) {
    const double theta = angleSectionVis(q1, q2);
    const double b = angle_largeur / 2.0;
    return std::sqrt((q1 - o[0]) * (q1 - o[0]) + (q2 - o[1]) * (q2 - o[1])) <= rayon_flancs &&
           std::sqrt((q1 - o[2]) * (q1 - o[2]) + (q2 - o[3]) * (q2 - o[3])) <= rayon_flancs &&
           !(3.0 * piVis / 2.0 - b < theta && theta < 3.0 * piVis / 2.0 + b);
  }
  // The angle decides nothing here; only its warning is wanted.
  angleSectionVis(y[1], y[2]);
  return std::sqrt((q1 - o[0]) * (q1 - o[0]) + q2 * q2) <= rayon_flancs &&
         std::sqrt((q1 - o[2]) * (q1 - o[2]) + q2 * q2) <= rayon_flancs;
}

template <class D>
void ZoneBiVisClasse<D>::imprimer(std::ostream& flux) const
{
  constexpr bool malaxeur = D::section == SectionBiVis::Malaxeur;
  this->imprimerBase(flux);
  flux << "Le Plan : " << std::endl << plan << std::endl;
  flux << "La longueur d'un pas de vis : " << std::endl << L0 << std::endl;
  if (malaxeur) flux << "La longueur du Malaxeur : " << std::endl << L1 << std::endl;
  flux << "Le nombre de pas de vis : " << std::endl << nb_pas << std::endl;
  flux << "Le rayon interne : " << std::endl << rayon_interne << std::endl;
  flux << "Le rayon externe : " << std::endl << rayon_externe << std::endl;
  flux << "La largeur du filet : " << std::endl << largeur_filet << std::endl;
  if (!malaxeur) imprimeSensVis(flux, sens);
  flux << "La matrice de passage ds la base de la vis : " << std::endl << matrice_passage << std::endl;
  flux << "Angle entre l'helice et une section perpendiculaire a l'axe de rotation : " << std::endl
       << angle_helice << std::endl;
  flux << "Largeur du filet ds la direction de l'axe : " << std::endl << largeur_axiale << std::endl;
  flux << "Angle de la largeur de l'helice ds une section perpendiculaire a l'axe de rotation : " << std::endl
       << angle_largeur << std::endl;
  flux << "Angle de rotation initiale de la vis ( par rapport a la position de reference : " << std::endl
       << rot_init << std::endl;
  flux << "ROTATION : " << static_cast<char>(rotation) << std::endl;
  flux << "v_rot : " << v_rot << std::endl;
}

template class ZoneBiVisClasse<ZoneBiVisMonoFilet>;
template class ZoneBiVisClasse<ZoneBiVisBiFilet>;
template class ZoneBiVisClasse<ZoneBiVisMalaxeur>;
