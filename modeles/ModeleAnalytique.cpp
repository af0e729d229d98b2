/*
 * Evaluates a closed-form velocity or position at the nodes and stores it in the model's first own
 * field. Activation reads the kind and its parameters once and checks the target, so that the fill
 * functions can index components and coordinates directly. Resoudre picks the fill function by the
 * same type string at each run, then refreshes the overlap and adds the elapsed time to the
 * cumulated one. The two rotation kinds leave some conditions to the run: Activation returns early
 * for them, and the run meets the case again. A kind that writes nothing passes through both
 * without touching a field.
 */
#include "modeles/ModeleAnalytique.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Matrice.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Values each kind reads from "Data.Fonction.Data"; 0 for the others.
int nbDonnees(const std::string& type)
{
  if (type == "Poiseuille") return 5;
  if (type == "Couette") return 2;
  if (type == "Rotation2D") return 1;
  // Coordonnees needs no data and VitesseRotation reads a keyed block instead of a row of values,
  // so both end here, as does an unknown kind.
  return 0;
}

// Components of the target each kind writes (d the mesh dimension); 0 for a
// kind that writes nothing.
int nbComposantesEcrites(const std::string& type, int d)
{
  // Poiseuille and Couette put a flow in one component only, but count d because they also write
  // zeros in the others.
  if (type == "Poiseuille" || type == "Couette" || type == "Coordonnees") return d;
  // Does not depend on d, so the kind is still recognised on a mesh of another dimension or
  // without a mesh; the callers test d themselves.
  if (type == "Rotation2D") return 2;
  if (type == "VitesseRotation") return 3;
  return 0;
}

}  // namespace

ModeleAnalytique::ModeleAnalytique(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleAnalytique::Activation()
{
  ModeleDeChamps::Activation();
  lireSiPresente(*bloc, "Data.Fonction.Type", type);
  const int n = nbDonnees(type);
  const bool avecBloc = type == "VitesseRotation";
  if ((n > 0 || avecBloc) && !bloc->existeCle(std::string("Data.Fonction.Data")))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle Data.Fonction.Data du modele %s n'existe pas\n",
                         nom.c_str());
  // Ends the run unless exactly n values are read, so the fills may use donnees[0] to donnees[n -
  // 1] without testing the size.
  if (n > 0) donnees = lireValeursCle<double>(*bloc, "Data.Fonction.Data", n, nom.c_str());
  if (avecBloc) {
    std::unique_ptr<ManagerDeFichier> sous(bloc->creeManagerCle(std::string("Data.Fonction.Data")));
    lireSiPresente(*sous, "vitesse_rotation", omega);
    std::unique_ptr<ManagerDeFichier> blocPlan(sous->creeManagerCle(std::string("plan_rotation")));
    // Without this sub-block plan stays as constructed, and the size of its point decides below
    // whether the kind can fill anything.
    if (blocPlan) plan.Lire_MDF(blocPlan.get());
  }

  // The target must hold every component the kind writes, at the nodes.
  Partitionnement* partition = donnePartitionnement();
  // 0 stands for a missing partitioning or mesh; the base Activation lets that pass when the model
  // has no own field.
  const int d = partition && partition->donneMaillage() ? partition->donneMaillage()->donneDimension() : 0;
  const int ecrites = nbComposantesEcrites(type, d);
  // These two report at the run, as their kinds say: a plane rotation off 2D
  // stops there, an axis rotation without plane or mesh fills nothing.
  if (ecrites == 0 || (type == "Rotation2D" && d != 2)) return;
  if (type == "VitesseRotation" && (plan.donnePoint().taille() != 3 || d == 0)) return;
  // The fill reads three coordinates per node and writes three components, so no other dimension
  // can serve.
  if (type == "VitesseRotation" && d != 3)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : VitesseRotation du modele %s demande un maillage de dimension 3\n",
                         nom.c_str());
  if (nbChampsPropres() == 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'a pas de champ a remplir (Data.Champ)\n",
                         nom.c_str());
  const Champ_Par* champ = champsPropres.front();
  // More components than the kind writes are accepted: Coordonnees on a 3D mesh needs 3, and in a
  // field of 4 the fourth is left untouched.
  if (d == 0 || champ->getSupport() != SupportP1 || champ->getValeurs() == nullptr ||
      champ->getNbComposantes() < ecrites)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le champ %s du modele %s doit etre un champ aux noeuds de %d composantes au moins\n",
                         champ->donneNom(), nom.c_str(), ecrites);
  if (type == "Poiseuille") {
    // The data count component and coordinate from 1: values 1 and 2 give m = 0 and q = 1, a flow
    // along the first axis that varies with the second coordinate. m is bounded by the field's
    // components, q by the mesh dimension.
    const int m = static_cast<int>(donnees[3]) - 1, q = static_cast<int>(donnees[4]) - 1;
    if (!(donnees[3] >= 1 && m < champ->getNbComposantes() && donnees[4] >= 1 && q < d))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : Poiseuille du modele %s : composante %g ou coordonnee %g hors du champ %s\n",
                           nom.c_str(), donnees[3], donnees[4], champ->donneNom());
  }
}

// With a = 0, b = 2, c = 3 one gets s = 1, k = -1 and C = 3: a node at x = 1 has e = 0 and
// receives the peak 3, a node at x = 0.5 has e = -0.5 and receives 0.75 * 3 = 2.25. When b is not
// above a, no node lies in the interval and the first d components are 0 everywhere.
void ModeleAnalytique::remplitPoiseuille(Champ_Par& champ, int d) const
{
  const double a = donnees[0], b = donnees[1], c = donnees[2];
  // s maps [a, b] onto [-1, 1]: e = s x + k; the peak value is c (b - a) / 2.
  const double s = 2.0 / (b - a), k = -1.0 - s * a, C = c / s;
  const int m = static_cast<int>(donnees[3]) - 1, q = static_cast<int>(donnees[4]) - 1;
  std::printf("%g %g %g %d %d\n", a, b, C, m, q);
  const KvPartitionnement::MaillageT& maillage = *donnePartitionnement()->donneMaillage();
  for (int i = champ.getIndiceDebut(); i < champ.getIndiceFin(); ++i) {
    // Cleared first, because the profile is written only inside the interval and only in component
    // m.
    for (int j = 0; j < d; ++j) *champ.getAdresseValeur(i, j) = 0.0;
    const double x = maillage.donneCoordonneesNoeud(i)[q];
    // Closed at a, open at b.
    if (a <= x && x < b) {
      const double e = s * x + k;
      *champ.getAdresseValeur(i, m) = (1.0 - e * e) * C;
    }
  }
}

// The first component is linear in the second coordinate: c0 = 2 and c1 = 1 give 2 at height 0.5.
// On a 1D mesh the height counts as 0 and every node receives c1.
void ModeleAnalytique::remplitCouette(Champ_Par& champ, int d) const
{
  const KvPartitionnement::MaillageT& maillage = *donnePartitionnement()->donneMaillage();
  for (int i = champ.getIndiceDebut(); i < champ.getIndiceFin(); ++i) {
    const double* x = maillage.donneCoordonneesNoeud(i);
    *champ.getAdresseValeur(i, 0) = donnees[0] * (d > 1 ? x[1] : 0.0) + donnees[1];
    for (int j = 1; j < d; ++j) *champ.getAdresseValeur(i, j) = 0.0;
  }
}

// Goes through polar coordinates to write (-w y, w x): with w = 2, the node (0, 1) has r = 1 and
// theta = π/2 and receives (-2, 0) up to rounding.
void ModeleAnalytique::remplitRotation2D(Champ_Par& champ) const
{
  const double w = donnees[0];
  const KvPartitionnement::MaillageT& maillage = *donnePartitionnement()->donneMaillage();
  for (int i = champ.getIndiceDebut(); i < champ.getIndiceFin(); ++i) {
    const double* x = maillage.donneCoordonneesNoeud(i);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    // The angle is taken as 0 at the centre, where the velocity vanishes.
    double theta = 0.0;
    // Keeps the division by r away from zero. Below the threshold the node receives (0, w r), at
    // most 1e-5 times w in size.
    if (r > 1e-5) {
      theta = std::acos(x[0] / r);
      // acos covers only 0 to π, so the sign of the second coordinate selects the lower half
      // plane: (0, -1) gives -π/2.
      if (x[1] < 0.0) theta = -theta;
    }
    *champ.getAdresseValeur(i, 0) = -w * r * std::sin(theta);
    *champ.getAdresseValeur(i, 1) = w * r * std::cos(theta);
  }
}

void ModeleAnalytique::remplitCoordonnees(Champ_Par& champ, int d) const
{
  const KvPartitionnement::MaillageT& maillage = *donnePartitionnement()->donneMaillage();
  for (int i = champ.getIndiceDebut(); i < champ.getIndiceFin(); ++i) {
    const double* x = maillage.donneCoordonneesNoeud(i);
    for (int j = 0; j < d; ++j) *champ.getAdresseValeur(i, j) = x[j];
  }
}

// Every refusal comes before the first write, so a false return leaves the field as it was.
bool ModeleAnalytique::remplitVitesseRotation(Champ_Par& champ) const
{
  if (plan.donnePoint().taille() != 3 || plan.donneNormale().taille() != 3) {
    std::cerr << "ModeleAnalytique :: Resoudre , "
              << "pour le moment on ne sait pas faire une autre dimension que 3" << std::endl;
    return false;
  }
  // Tested at the run because Activation lets this kind through without a mesh.
  Partitionnement* partition = donnePartitionnement();
  if (partition == nullptr || partition->donneMaillage() == nullptr) {
    std::cerr << "ModeleAnalytique :: Resoudre , "
              << "le Partitionnement n'existe pas !!!!" << std::endl;
    return false;
  }
  Vecteur<double> n = plan.donneNormale();
  const double norme = n.norme();
  // The frames below are built from the unit normal; a zero normal is left as it is to avoid
  // dividing by zero. n is a copy, so plan keeps the normal it read.
  if (norme != 0.0) n = n * (1.0 / norme);
  const Vecteur<double>& p = plan.donnePoint();
  // In the spherical frame of n the first axis is n itself, so the rotation
  // about it turns the other two components: v = ω n × (x - p).
  const Matrice<double> versSph = PassCart2Sph(n);
  const Matrice<double> versCart = PassSph2Cart(n);
  const KvPartitionnement::MaillageT& maillage = *partition->donneMaillage();
  Vecteur<double> x(3), v(3);
  for (int i = champ.getIndiceDebut(); i < champ.getIndiceFin(); ++i) {
    const double* c = maillage.donneCoordonneesNoeud(i);
    for (std::uint32_t a = 0; a < 3; ++a) *x.element(a) = c[a] - p[a];
    // The component along the axis plays no part: with omega = 2, an offset (5, 1, 0) in this
    // frame gives the velocity (0, 0, 2), which is then turned back to Cartesian components.
    const Vecteur<double> o = versSph * x;
    *v.element(0) = 0.0;
    *v.element(1) = -omega * o[2];
    *v.element(2) = omega * o[1];
    const Vecteur<double> u = versCart * v;
    for (int j = 0; j < 3; ++j) *champ.getAdresseValeur(i, j) = u[static_cast<std::uint32_t>(j)];
  }
  return true;
}

void ModeleAnalytique::Resoudre()
{
  const double debut = MPI_Wtime();
  Modele::Resoudre();
  Partitionnement* partition = donnePartitionnement();
  const int d = partition && partition->donneMaillage() ? partition->donneMaillage()->donneDimension() : 0;
  Champ_Par* champ = nbChampsPropres() > 0 ? champsPropres.front() : nullptr;
  bool rempli = false;
  if (type == "VitesseRotation") {
    // This return also skips the ghost update, the cumulated time and the time message.
    if (champ == nullptr || !remplitVitesseRotation(*champ)) return;
    rempli = true;
  } else if (nbComposantesEcrites(type, d) > 0 && champ != nullptr) {
    // Needed here because nbComposantesEcrites answers 2 for this kind whatever d is. The other
    // kinds of this branch count 0 components when d is 0, so their fills find a mesh to read.
    if (type == "Rotation2D" && d != 2)
      ErreurFatalePartagee(estProcesseurMaitre(), "C'est pour roation 2D de centre 0\n");
    if (type == "Poiseuille") remplitPoiseuille(*champ, d);
    if (type == "Couette") remplitCouette(*champ, d);
    if (type == "Rotation2D") remplitRotation2D(*champ);
    if (type == "Coordonnees") remplitCoordonnees(*champ, d);
    rempli = true;
  }
  // The fills write own nodes only, so the ghost copies hold old values until this call. rempli is
  // set only where champ is not null.
  if (rempli) champ->miseAJourRecouvrement();
  const double duree = MPI_Wtime() - debut;
  // Also reached when the kind writes nothing, so such a run still counts its time.
  tempsCumule += duree;
  if (estProcesseurMaitre() && modeVerbeux && affichage == 1) {
    std::printf("Temps de Resolution= %g\n", duree);
    std::fflush(stdout);
  }
}

void enregistreModeleAnalytique() { new ModeleAnalytique(exemplaire); }
