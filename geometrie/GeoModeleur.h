#pragma once

// The sector modeller that initialises a level set: the signed distance of a
// point of the plane to a set of straight segments ("sectors"), or the
// distance to a band of half-width r around them. Read from a block:
//   "Objet"     1: the sectors (default), 2: the band around them;
//   "dim"       2 (the only dimension treated), required;
//   "Secteurs"  the number of sectors, at least 1, required;
//   "Rayon"     the band's half-width (read for kind 2 only; 0 without it);
//   "Data"      per sector, its start A then its end B (dim reals each).
// A sector from A to B of length L and direction u is held as two linear
// functions: T(p) = (p - A).u, the position along the sector, and
// N(p) = (p - A).u', u' being u turned a quarter turn counter-clockwise, the
// signed offset from its line (positive on the left seen from A to B).

#include <vector>

class ManagerDeFichier;

class GeoModeleur
{
public:
  // Kind 1, one sector from (0, 0.8) to (2, 0.8).
  GeoModeleur();
  // The block's sectors; prints " Lecture des Secteurs " on every process.
  // A missing "dim" or "Secteurs", a dimension other than 2, a count below
  // 1, a "Data" list shorter than the sectors need or a sector of zero
  // length ends the run (master message, status 1); a missing "Data" throws
  // "Cle introuvable" as every value stream does.
  explicit GeoModeleur(ManagerDeFichier* bloc);
  // Kind 1, two sectors given by their coefficients: T = (0, 1, 0),
  // N = (-1, 0, 1), L = 2 (from (1, 0) to (1, 2)), and T = (1, 0, 0),
  // N = (0, -1, 2), L = 1 (from (0, 2) to (1, 2), positive below it).
  static GeoModeleur deuxSecteurs();
  virtual ~GeoModeleur() = default;

  // Kind 1: the signed distance to the sector whose absolute distance is the
  // smallest (the first of equals), positive on its left; kind 2: the band's
  // half-width minus that absolute distance (positive inside the band); any
  // other kind: 0. Reads p[0] and p[1].
  double distance(const double* p) const;

  int donneObjet() const { return objet; }
  int donneNbSecteurs() const { return nbSecteurs; }
  double donneRayonBande() const { return rayonBande; }

private:
  // The distance of p to sector s, signed as N(p) (a point on the line gets -).
  double distanceSecteur(int s, const double* p) const;
  void ajouteSecteur(const double* a, const double* b);

  int objet = 1;
  double rayonBande = 0.0;
  // (t1, t2, t0) and (n1, n2, n0) per sector, of T(p) = t1 p1 + t2 p2 + t0
  // and N(p) = n1 p1 + n2 p2 + n0.
  std::vector<double> tangentes, normales;
  std::vector<double> longueurs;
  int dim = 2;
  int nbSecteurs = 0;
};
