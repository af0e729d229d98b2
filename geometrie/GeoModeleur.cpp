/*
 * Computes the signed distance from a point of the plane to a set of segments, or to a band around
 * them. Segments are reduced on entry to a unit tangent function, a unit normal function and a
 * length, so a query needs no end points. The three arrays run in parallel, with three
 * coefficients per sector in the first two, and nbSecteurs must match their content because
 * distance loops on it.
 */
#include "geometrie/GeoModeleur.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <string>

GeoModeleur::GeoModeleur()
{
  const double a[2] = {0.0, 0.8}, b[2] = {2.0, 0.8};
  ajouteSecteur(a, b);
}

GeoModeleur GeoModeleur::deuxSecteurs()
{
  // The default constructor has already stored one sector, so all three arrays and the count are
  // replaced together. The second normal is (0, -1), where ajouteSecteur would give (0, 1) for the
  // same tangent: going through it would flip that sector's sign.
  GeoModeleur m;
  m.tangentes = {0.0, 1.0, 0.0, 1.0, 0.0, 0.0};
  m.normales = {-1.0, 0.0, 1.0, 0.0, -1.0, 2.0};
  m.longueurs = {2.0, 1.0};
  m.nbSecteurs = 2;
  return m;
}

namespace {

// Every process reads the same block: the master says why, all stop.
int entierExige(ManagerDeFichier* bloc, const char* cle)
{
  if (!bloc->existeCle(std::string(cle)))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : GeoModeleur : cle \"%s\" absente\n", cle);
  // A value that does not parse leaves the sentinel.
  int valeur = -2147483647 - 1;
  bloc->lireCleFormatee(valeur, std::string(cle));
  if (valeur == -2147483647 - 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : GeoModeleur : la cle \"%s\" attend un entier\n", cle);
  return valeur;
}

} // namespace

GeoModeleur::GeoModeleur(ManagerDeFichier* bloc)
{
  if (bloc->existeCle(std::string("Objet"))) bloc->lireCleFormatee(objet, std::string("Objet"));
  dim = entierExige(bloc, "dim");
  nbSecteurs = entierExige(bloc, "Secteurs");
  // The line coefficients are those of the plane.
  if (dim != 2)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : GeoModeleur : \"dim\" vaut %d, seule la dimension 2 est traitee\n",
                         dim);
  if (nbSecteurs < 1)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : GeoModeleur : \"Secteurs\" vaut %d, il en faut au moins un\n",
                         nbSecteurs);
  rayonBande = 0.0;
  if (objet == 2 && bloc->existeCle(std::string("Rayon"))) bloc->lireCleFormatee(rayonBande, std::string("Rayon"));

  std::istream* flux = bloc->ouvreFluxCle(std::string("Data"));
  std::printf(" Lecture des Secteurs \n");
  // The values grow with what "Data" holds, never sized by the count alone.
  const long long attendues = 4LL * nbSecteurs;
  // The expected count is held in 64 bits: 600 million sectors need 2.4 billion reals, more than
  // an int can hold.
  std::vector<double> points;
  double x = 0.0;
  while (static_cast<long long>(points.size()) < attendues && *flux >> x) points.push_back(x);
  const int depassement = bloc->fermeFlux("Data", flux);
  if (static_cast<long long>(points.size()) < attendues || depassement > 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : GeoModeleur : \"Data\" attend %lld reels pour %d secteurs\n",
                         attendues, nbSecteurs);
  const int n = nbSecteurs;
  // ajouteSecteur increments the count itself, so it restarts from 0; otherwise it would end at
  // twice the number of stored sectors and distance would read past the arrays.
  nbSecteurs = 0;
  for (int s = 0; s < n; ++s) {
    const double* ab = points.data() + 4 * static_cast<std::size_t>(s);
    // The negated comparison also refuses a length that is not a number. The check must precede
    // ajouteSecteur, which divides by the length without testing it.
    if (!(std::hypot(ab[2] - ab[0], ab[3] - ab[1]) > 0.0))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : GeoModeleur : le secteur %d est de longueur nulle\n", s + 1);
    ajouteSecteur(ab, ab + 2);
  }
}

void GeoModeleur::ajouteSecteur(const double* a, const double* b)
{
  const double l = std::hypot(b[0] - a[0], b[1] - a[1]);
  const double t1 = (b[0] - a[0]) / l, t2 = (b[1] - a[1]) / l;
  const double n1 = -t2, n2 = t1;
  // The constant term makes the function zero at A, so it runs from 0 at A to l at B. From (0,
  // 0.8) to (2, 0.8), the tangent row is (1, 0, 0), the normal row (0, 1, -0.8) and the length 2.
  tangentes.insert(tangentes.end(), {t1, t2, -(a[0] * t1 + a[1] * t2)});
  normales.insert(normales.end(), {n1, n2, -(a[0] * n1 + a[1] * n2)});
  longueurs.push_back(l);
  ++nbSecteurs;
}

double GeoModeleur::distanceSecteur(int s, const double* p) const
{
  const double* t = tangentes.data() + 3 * s;
  const double* n = normales.data() + 3 * s;
  const double a = t[0] * p[0] + t[1] * p[1] + t[2];
  const double b = n[0] * p[0] + n[1] * p[1] + n[2];
  const double l = longueurs[s];
  // The squared offset from the line is completed by the overshoot past an end, if there is one.
  // For the default sector, the point (3, 1.8) has a = 3, b = 1 and l = 2, so c = 1 + 1 and the
  // distance is about 1.414.
  double c = b * b;
  if (a < 0.0) c += a * a;
  if (a > l) c += (a - l) * (a - l);
  const double d = std::sqrt(c);
  // The sign follows the endless line, even beyond the ends: (3, 0.8) lies on the default sector's
  // line and gives -1.
  return b > 0.0 ? d : -d;
}

double GeoModeleur::distance(const double* p) const
{
  if (objet != 1 && objet != 2) return 0.0;
  double resultat = 0.0;
  for (int s = 0; s < nbSecteurs; ++s) {
    const double d = distanceSecteur(s, p);
    // Magnitudes are compared but the signed value is kept, so the nearest sector alone decides
    // the side.
    if (s == 0 || std::fabs(d) < std::fabs(resultat)) resultat = d;
  }
  // With a half-width of 0.3, a nearest distance of -0.1 gives 0.2 and one of -0.5 gives -0.2: the
  // side of the sector no longer matters.
  return objet == 1 ? resultat : rayonBande - std::fabs(resultat);
}
