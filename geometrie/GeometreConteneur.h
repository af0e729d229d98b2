#pragma once

// The union or the intersection of other geometres, the members named by
// "Geometre[0]", "Geometre[1]" ... (at least one), held by any model. With
// "Intersection" present (its first character, whatever it is, "0"
// included) the container is an intersection, else a union;
// "Complementaire" 1 takes the complement. With "Champ" (an activation
// field, one component per member, found when the container is built or
// else when it is linked) member i counts only while component i of the
// field's first entity is exactly 1.0.
//
// Union: inside when an active member is; distance the largest of the
// active members'. Intersection: inside when every active member is (true
// with none active); distance the smallest. With an activation field and no
// active member the distance is the lowest double. The complement inverts
// the answer and the sign of the distance. The per-cell and per-colour
// questions pass the item number on to the members; the counts of cells and
// colours are the largest of the members' (a member container is to be
// linked first for its counts to be seen).

#include "geometrie/Geometre.h"

#include <string>
#include <vector>

class GeometreConteneur : public Geometre
{
public:
  static constexpr const char* type = "GeometreConteneur";

  explicit GeometreConteneur(Exemplaire e);
  GeometreConteneur() = default;
  explicit GeometreConteneur(ManagerDeFichier* bloc);

  const char* nomType() const override { return type; }
  bool estDedansCellule(unsigned indice, const double* point, double tolerance) override;
  bool estDedans(const double* point, double tolerance) override;
  double distanceSigneeRelative(const double*, const double*, unsigned) override { return 0.0; }
  double distanceSignee(const double* point) override;
  double distanceCellule(unsigned indice, const double* point) override;
  double distanceCouleur(unsigned indice, const double* point) override;
  bool estDedansCouleur(unsigned indice, const double* point, double tolerance) override;
  // Finds the members (a name no model holds, or the container itself, ends
  // the run) and the activation field when it was not there at build time.
  void activation() override;
  Geometre* nouveau(ManagerDeFichier* bloc) override { return new GeometreConteneur(bloc); }
  Geometre* nouveauDefaut() override { return new GeometreConteneur(); }

  bool estUnion() const { return intersection == '\0'; }

  std::vector<Geometre**> geometres;
  std::vector<std::string> nomsGeometres;
  int complementaire = 0;
  char intersection = '\0';
  bool avecChamp = false;
  Champ_Par** champActivation = nullptr;
  std::string nomChamp;

private:
  bool actif(std::size_t i) const;
  // Whether `cible` is among the members of g, of its members, and so on.
  static bool contientParMembres(const Geometre& g, const Geometre* cible);
  // The combined membership and distance of the active members, `question`
  // asked of each.
  template <class Question>
  bool combineAppartenance(Question question) const;
  template <class Question>
  double combineDistance(Question question) const;
};

void enregistreGeometreConteneur();
