/*
 * Evaluates a named geometre at one point and writes the result through one of four exclusive
 * modes. calcule finds the geometre again, pads the point to three coordinates, then tests the
 * palette flag, the component count of output 0 and the input count in that order. The first three
 * modes return early, so "Appartient" and "Distance" count only in the last one.
 */
#include "geometrie/ISGeometre.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/Geometre.h"
#include "modeles/Modele.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <memory>

namespace nuv {

ISGeometre::ISGeometre(ManagerDeFichier* bloc)
{
  nomGeometre = lireMot(*bloc, "Geometre", "");
  appartient = lireEntier(*bloc, "Appartient", 0);
  distance = lireEntier(*bloc, "Distance", 0);
  palette = lireEntier(*bloc, "Palette", 0);
}

double* ISGeometre::exigeCouleurs(double* valeurs, const char* quoi) const
{
  if (valeurs == nullptr)
    ErreurFatale("Erreur : l'item ISGeometre : le geometre %s ne donne pas de %s\n", nomGeometre.c_str(), quoi);
  return valeurs;
}

void ISGeometre::calcule()
{
  Geometre** trouve = trouveGeometre(nomGeometre.c_str());
  if (trouve == nullptr || *trouve == nullptr) ErreurFatale("Le geometre %s n'existe pas", nomGeometre.c_str());
  geometre = *trouve;
  // A geometre reads up to three coordinates whatever the view holds: a
  // shorter point (or centre) lies in the plane z = 0.
  double x[3] = {0.0, 0.0, 0.0};
  auto copiePoint = [](const ItemChamp& vue, double* point) {
    const double* v = vue.getValeurs();
    std::copy(v, v + std::min(vue.getNbComposantes(), 3u), point);
  };
  copiePoint(entree(0), x);
  ItemChamp& s = sortie(0);

  // Tested before the component count, because an output of five components would otherwise select
  // the colour mode.
  if (palette != 0) {
    exigeComposantes(s, 5, "solution", 0);
    const std::unique_ptr<double[]> indicateurs(exigeCouleurs(geometre->DistanceE(x), "palette"));
    std::copy(indicateurs.get(), indicateurs.get() + 5, s.getValeurs());
    return;
  }
  if (s.getNbComposantes() >= 3) {
    const std::unique_ptr<double[]> rvb(exigeCouleurs(geometre->couleur(x), "couleur"));
    std::copy(rvb.get(), rvb.get() + 3, s.getValeurs());
    return;
  }
  if (nbEntrees() >= 3) {
    const double t = entree(1).getValeurs()[0];
    double centre[3] = {0.0, 0.0, 0.0};
    copiePoint(entree(2), centre);
    // Truncation comes before the test against 0: a value of 0.7 gives selector 0, while 1.2 or -1
    // gives 1.
    const int selecteur = entierTronque(entree(3).getValeurs()[0], 1);
    const double D = geometre->distanceSigneeRelative(x, centre, static_cast<unsigned>(selecteur != 0));
    sortie(1).getValeurs()[0] = D;
    // The comparison is strict: with t = 0.1, D = -0.05 gives 1 and D = -0.1 gives 0.
    s.getValeurs()[0] = D > -t ? 1.0 : 0.0;
    return;
  }
  // With both flags at 0 no output is written. With both set, D goes to output 1 because output 0
  // takes the membership below.
  double D = 0.0;
  if (distance != 0) {
    D = geometre->distanceSignee(x);
    (appartient != 0 ? sortie(1) : s).getValeurs()[0] = D;
  }
  if (appartient != 0) {
    const double t = entree(1).getValeurs()[0];
    const bool dedans = distance != 0 ? D > -t : geometre->estDedans(x, t);
    s.getValeurs()[0] = dedans ? 1.0 : 0.0;
  }
}

void enregistreISGeometre() { enregistreItem<ISGeometre>(); }

} // namespace nuv
