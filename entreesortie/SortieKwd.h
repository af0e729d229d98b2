#pragma once

// The keyword-text writer: the fields of one output as keyword blocks in
// "<base>.kwd", and the mesh as a text mesh file "<base>.t" that the ".kwd"
// names on its first line ("{ M: <base>.t }"), so a later run reads the
// blocks back (EntreeKwd) and the mesh loads in the text-mesh reader. Each
// parallel field is gathered and written as it arrives, by its own keyword
// writer: "{ Type= T }", "{ Nom= N }", "{ Data= n c", one row of c values per
// entity, "}".
//
// The files are read back, so reals are written with 17 significant digits
// (an exact round trip) unless the output model sets a precision or a
// format; the mesh file takes the same settings. The two files change
// together: when either cannot be written, both previous ones stay.

#include "entreesortie/Sortie.h"

#include <memory>
#include <string>

class SortieKwd : public Sortie
{
public:
  explicit SortieKwd(Exemplaire);
  SortieKwd();
  ~SortieKwd() override;

  Sortie* creeSiNom(const std::string& nom) const override;
  const std::string& donneExtension() const override;
  const std::string& donneType() const override;
  // The base opening, then reals at full precision.
  int ouvrir(const std::string& base) override;
  // Collective: the field's block on the master, then an empty line; 1.
  int ecrireChampPar(Champ_Par* champ) override;
  // A sequential field (master): "{ <name>= " and its own text, " }"; 1.
  int ecrireChamp(Champ* champ) override;
  // Master: the mesh reference line, and the mesh in "<base>.t" (its rows
  // as stored, boundary-face rows included), put in place by fermer; 0
  // without mesh, else 1.
  int ecrireMaillage(Maillage* maillage) override;
  // Master: the mesh file, then the text, in place of the previous ones;
  // neither when one of them could not be written.
  int fermer() override;
  // A restart point that gives way loses its text (the base's removal);
  // the mesh "<base>.t" stays.

  static const std::string type;
  static const std::string extension;

private:
  std::unique_ptr<FichierAtomique> fichierMaillage;  // complete, not yet in place
  bool maillageRefuse = false;
};

void enregistreSortieKwd();
