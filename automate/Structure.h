#pragma once

// A solid structure that the cellular automaton grows (a primary dendritic
// phase, an eutectic, ...): its phase diagram, diffusion law, the method
// that sizes the mushy zone of a newly captured cell, the fields its growth
// law reads (parameters) and the fields it works on (solutions). It is the
// base of the growth laws, each of which supplies CalculVitesse.
//
// Before each step the structure marks the elements where the automaton
// works, in the P0 field champZone:
//    2  entering the zone (some node below the liquidus)
//    1  in the zone
//    0  leaving the zone (every node fully solid)
//   -1  fully solid, was in the zone
// The three P0 work fields are handed to the model, which carries them
// through remeshing and gives them back; the structure frees the P1 ones.

#include <memory>
#include <string>
#include <vector>

class Champ_Par;
class DCGrainReference;
class DonneesCellulaire;
class Diagramme;
class ManagerDeFichier;
class Partitionnement;
class SimplexChampDefaut;

namespace CA {

class Structure {
public:
  explicit Structure(ManagerDeFichier& bloc);
  Structure(const Structure&) = delete;
  Structure& operator=(const Structure&) = delete;
  virtual ~Structure();

  // The growth velocity of an envelope at temperature T (0 unless T is
  // below the liquidus); `poids` are the point's weights on the element's
  // nodes.
  virtual double CalculVitesse(double T, int element, DonneesCellulaire* cellule, int indice,
                               const double* poids) = 0;
  // The largest velocity over the growth directions.
  virtual double CalculVMax(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids)
  {
    return CalculVitesse(T, element, cellule, indice, poids);
  }
  // Stores the velocity in the cell, copies it to `vitesseSortie` when given,
  // and grows the cell by dt.
  virtual void faitCroitre(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids,
                           double dt, double* vitesseSortie);
  virtual void afficher() const;

  // --- Fields ----------------------------------------------------------------
  // The model resolves the names into fields.
  const std::vector<std::string>& nomsSolution() const { return nomsChampSolution; }
  const std::vector<std::string>& nomsParametre() const { return nomsChampParametre; }
  void setChampSolution(int i, Champ_Par* c) { champsSolution[i] = c; }
  // Solution field i, null when the structure names fewer or it is not resolved yet.
  Champ_Par* donneChampSolution(int i) const
  {
    return i >= 0 && i < static_cast<int>(champsSolution.size()) ? champsSolution[i] : nullptr;
  }
  void setChampParametre(int i, Champ_Par* c) { champsParametre[i] = c; }
  // New element-local value sets of the parameter fields; the value arrays
  // are allocated once.
  void recreeObjetsLocaux(int dimension);
  // Value array i := parameter field i at the point of weights `poids` in
  // `element`.
  void evalueParametres(const double* poids, int element);
  // The liquidus of the current value arrays (the diagram reads them from
  // the fourth parameter field on).
  double calculeLiquidus() const;
  double liquidusAuPoint(const double* poids, int element);
  double coefficientDiffusion(double T) const;
  // The six work fields on the partitioning, zeroed.
  void creeChampsZone(Partitionnement* p);
  void recreeChampsNodaux(Partitionnement* p);
  // Element marking (collective for the last two).
  void marqueElements(const Champ_Par* temperature, const Champ_Par* selection);
  void marqueZonePateuse(const Champ_Par* temperature, const Champ_Par* selection);
  void marqueZonePateuse3(const Champ_Par* temperature, const Champ_Par* levelSet, const Champ_Par* selection);

  const std::string& donneNom() const { return nom; }
  int donneMethodeZonePateuse() const { return methodeZonePateuse; }
  double donneLambda1() const { return lambda1; }
  int donneModeDiffusion() const { return modeDiffusion; }
  int donneDimensionEspace() const { return dimensionEspace; }
  const Diagramme* donneDiagramme() const { return diagramme.get(); }
  const double* valeurParametre(int i) const { return valeursParametres[i].data(); }
  int nbChampParametre() const { return static_cast<int>(nomsChampParametre.size()); }
  // Sets value array i as evalueParametres would (n components).
  void fixeValeursParametre(int i, const double* v, int n) { valeursParametres.at(i).assign(v, v + n); }
  Champ_Par* donneChampZone() const { return champZone; }
  Champ_Par* donneChampZoneLS() const { return champZoneLS; }
  Champ_Par* donneChampZoneCellules() const { return champZoneCellules; }
  Champ_Par* donneChampDGm() const { return champDGm.get(); }
  Champ_Par* donneChampZoneP1() const { return champZoneP1.get(); }
  Champ_Par* donneChampZoneP1_2() const { return champZoneP1_2.get(); }
  void setChampZone(Champ_Par* c) { champZone = c; }
  void setChampZoneLS(Champ_Par* c) { champZoneLS = c; }
  void setChampZoneCellules(Champ_Par* c) { champZoneCellules = c; }
  void setAucuneDesallocation(bool a) { aucuneDesallocation = a; }
  // The structure's "Numero" in its block, which the enthalpy modes use as
  // its index among the phases (the liquid has its own).
  void setNumero(int n) { numero = n; }
  int donneNumero() const { return numero; }
  // The structure's reference grain (the model's, not owned).
  void setGrainReference(DCGrainReference* g) { grainReference = g; }
  DCGrainReference* donneGrainReference() const { return grainReference; }
  // The space dimension, as recreeObjetsLocaux sets it.
  void setDimensionEspace(int d) { dimensionEspace = d; }

protected:
  // The master says why and every process stops.
  [[noreturn]] void erreurStructure(const std::string& texte) const;
  // A required key of "LoiCroissance".
  double lireCleObligatoire(ManagerDeFichier& bloc, const std::string& cle) const;
  int lireEntierObligatoire(ManagerDeFichier& bloc, const std::string& cle) const;
  // Parameter values at node entry n (own node k is k, ghost p is n + 1 + p).
  void evalueParametresNoeud(int n);
  int entreeNoeud(int element, int sommet) const;
  void marqueZone(const Champ_Par* temperature, const Champ_Par* levelSet, const Champ_Par* selection);

  std::string nom;
  int dimensionEspace = 0;
  bool aucuneDesallocation = false;
  int numero = 0;
  DCGrainReference* grainReference = nullptr;
  std::unique_ptr<Diagramme> diagramme;
  int modeDiffusion = 0;
  double D = 0.0, Dl0 = 0.0, Ql = 0.0, R = 0.0;
  int methodeZonePateuse = 0;
  double lambda1 = 0.0;
  std::vector<std::string> nomsChampSolution;
  std::vector<Champ_Par*> champsSolution; // not owned
  std::vector<std::string> nomsChampParametre;
  std::vector<Champ_Par*> champsParametre; // not owned
  std::vector<std::unique_ptr<SimplexChampDefaut>> valeursLocales;
  std::vector<std::vector<double>> valeursParametres;
  Champ_Par* champZone = nullptr;          // the model's
  Champ_Par* champZoneLS = nullptr;        // the model's
  Champ_Par* champZoneCellules = nullptr;  // the model's
  std::unique_ptr<Champ_Par> champZoneP1;
  std::unique_ptr<Champ_Par> champZoneP1_2;
  std::unique_ptr<Champ_Par> champDGm;
};

} // namespace CA
