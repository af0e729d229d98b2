#pragma once

// The rules that decide, entry by entry, which components (degrees of
// freedom) of a solved field are imposed and at what value. A rule applies
// where the entry's point lies in a named geometre, or where the first
// component of a parameter field lies in [Min, Max]. Each rule has a
// priority: a higher one overrides what the entry holds, an equal one
// completes it (components not yet imposed take the rule's code and value,
// imposed ones keep their code and take the larger value), a lower one does
// nothing.
//
// Keys: "Dimension" d (required); "ObjetGeometre[%d]" blocks ("Priorite",
// default 0; "Degres", d codes; "Valeurs", d values; "Geometre[%d]" names)
// and "ObjetChamp[%d]" blocks (the same, with "Min" and "Max", default 1.0,
// and "Champ[%d]" parameter-field numbers counted from 1). Every name and
// number makes one rule sharing its block's settings; geometre rules come
// before field rules. The items that impose values of their own (from a
// field) read no "Valeurs".

#include <string>
#include <vector>

class Geometre;
class ManagerDeFichier;

namespace nuv {

class ItemChamp;

class ReglesDDL
{
public:
  ReglesDDL() = default;
  // Missing "Dimension" or "Degres" (or "Valeurs" when `avecValeurs`), a
  // geometre named twice or a field number given twice end the run on every
  // process. `nomItem` names the item in the messages on a key's size.
  ReglesDDL(ManagerDeFichier& bloc, bool avecValeurs, const char* nomItem = "ISDDL");

  int dimension() const { return d; }
  bool aDesGeometres() const { return !reglesGeometre.empty(); }
  // The largest field number the rules test (0 without field rule).
  int plusGrandNumeroChamp() const;
  // Looks the geometres up (through the models, so a geometre a model
  // replaces is seen); one that no model holds ends the run on every
  // process.
  void resoutGeometres();
  // Applies every rule at one entry: the point is `point`, field rule k
  // reads the first component of parametres[k - 1], the outputs are the
  // codes (d components), the values (d components) and the priority
  // reached (component 0). `imposees`: the values to impose (d of them), or
  // null for each rule's "Valeurs".
  void applique(const double* point, const std::vector<ItemChamp*>& parametres, ItemChamp& codes, ItemChamp& valeurs,
                ItemChamp& priorite, const double* imposees) const;

private:
  struct Bloc {
    int priorite = 0;
    std::vector<int> degres;
    std::vector<double> valeurs;
    double min = 1.0, max = 1.0;
  };
  struct RegleGeometre {
    std::string nom;
    int bloc;
  };
  struct RegleChamp {
    int numero;
    int bloc;
  };
  Bloc lireBloc(ManagerDeFichier& sousBloc, bool avecValeurs, bool avecBornes, const char* nomItem) const;
  void appliqueRegle(const Bloc& b, ItemChamp& codes, ItemChamp& valeurs, ItemChamp& priorite,
                     const double* imposees) const;

  int d = 0;
  // Each block's settings once, shared by the rules it makes.
  std::vector<Bloc> blocs;
  std::vector<RegleGeometre> reglesGeometre;
  std::vector<RegleChamp> reglesChamp;
  // Holders' addresses of the geometres, in the order of reglesGeometre.
  std::vector<Geometre**> geometres;
};

} // namespace nuv
