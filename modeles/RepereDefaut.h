#pragma once

// Local frames: a named origin and d axes (d = 1, 2, 3), into whose
// coordinates analytic geometres bring every point before they ask their
// shape, and that motions translate, turn and scale. The frame classes
// Repere<d> live with the shapes (geometrie/formes/Repere.h); this base sits
// below every family that reads a frame (items, geometres, the motion
// model), so that none of them needs those classes. One prototype per
// dimension is registered under d; RepereDefaut::creeRepere makes a frame
// from a block's "Dimension", "Nom", "Origine", then "Axes" (d x d reals,
// row i = axis i) or "Normale" (axis 0, the others built from it) or the
// identity, and "Dilatation" (which scales the origin only).
//
// The axes are not normalised, except a normal's. Local coordinates are the
// components of x - origin in the basis of the axes, so versGlobal undoes
// versLocal for any invertible axes. Whoever changes the axes values calls
// calculeMatrices before the next transform; changing the origin needs
// nothing more. Singular axes are reported by the inversion (every process)
// and the frame goes on with the inverse equal to the axes.

#include "utilitaires/Exemplaire.h"
#include "utilitaires/Registres.h"

#include <iosfwd>
#include <string>

class ManagerDeFichier;

class RepereDefaut
{
public:
  // Prototype constructor: registers this object under `dimension` (the
  // first registration stays) and prints "RepereDefaut : " when verbose; the
  // class then prints "Repere <d>" and a line end.
  RepereDefaut(Exemplaire, int dimension);
  RepereDefaut() = default;
  RepereDefaut(const RepereDefaut&) = delete;
  RepereDefaut& operator=(const RepereDefaut&) = delete;

  virtual int donneDimension() const = 0;
  // The frame's own arrays, not copies: a reader that keeps the address sees
  // every later move of the frame. The origin holds d values, the axes d x d
  // row by row (row 0 is the first axis); writable through a frame that is
  // not const.
  virtual const double* donneOrigine() const = 0;
  virtual const double* donneAxes() const = 0;
  virtual double* donneOrigine() = 0;
  virtual double* donneAxes() = 0;
  // Axis 0, the others built from it, then the matrices.
  virtual void setNormale(const double* valeurs) = 0;
  virtual void setOrigine(const double* valeurs) = 0;
  // d x d values, not normalised, then the matrices.
  virtual void setAxes(const double* valeurs) = 0;
  // The point's offset from `centre` in the basis of the axes, plus the
  // centre when `ajoute` is non-zero; a new array of d reals (caller's).
  virtual double* versLocalCentre(const double* point, const double* centre, int ajoute) = 0;
  // Global to local coordinates (and back), into `sortie`, or a new array of
  // d reals (caller's, delete[]) when it is null; returns the array.
  virtual double* versLocal(const double* point, double* sortie) = 0;
  virtual double* versGlobal(const double* point, double* sortie) = 0;
  // The inverse of the axes and a copy of them, from the axes values.
  virtual void calculeMatrices() = 0;
  virtual ~RepereDefaut();
  // Normalises axis 0 and builds the others from it (a null axis 0 ends the
  // run in 2-D and 3-D; in 1-D the axis stays as given).
  virtual void completeAxes() = 0;
  virtual RepereDefaut* nouveauOrigineAxes(const double* origine, const double* axes) = 0;
  virtual RepereDefaut* nouveau(ManagerDeFichier* bloc) = 0;
  // No matrices: origin and axes are to be set before any transform.
  virtual RepereDefaut* nouveauDefaut() = 0;
  // The frame as a "Repere" block of six lines.
  virtual void imprimer(std::ostream& flux) const = 0;
  // d origin values then d x d axes values, bare numbers, then the matrices.
  // False when the stream holds fewer numbers; the frame is then unchanged.
  virtual bool lisOrigineAxes(std::istream& flux) = 0;

  // From the block's "Dimension" (caller's); a missing dimension, or one
  // with no frame class, ends the run.
  static RepereDefaut* creeRepere(ManagerDeFichier* bloc);
  static RepereDefaut* creeRepereParDefaut(int dimension);
  static RepereDefaut* creeRepereOrigineAxes(int dimension, const double* origine, const double* axes);

  const std::string& donneNom() const { return nom; }
  void setNom(const std::string& n) { nom = n; }

protected:
  // The geometres' "Data.Repere" value is compared with it.
  std::string nom;
};

RegistreParCode<RepereDefaut>& registreReperes();
