#pragma once

// The one concrete base of every value-set family: the storage (N components
// at each node, node by node), the Lagrange node count, and a default body for
// every operation a family does not give (a message, then null, 0 or 0.0).

#include "champs/simplex/SimplexChamp.h"

class SimplexChampDefaut : public SimplexChamp {
public:
  // An empty set: no values, counts 0; the family sizes it with initialise.
  SimplexChampDefaut() = default;
  // Registering constructor; the prototype stays empty.
  explicit SimplexChampDefaut(Exemplaire e) : SimplexChamp(e) {}
  // A copy of the prototype's fields (its values too, when it has some).
  SimplexChampDefaut(const SimplexChampDefaut& prototype, CopiePrototype c);

  // Node count C(degre + M - 1, M - 1) and an array of N x node count
  // uncleared values; called once, on a set that has no array yet.
  void initialise(int degre, int nbComposantes, int nbSommets);

  // Node j's N components; node 0 whatever j is for element-constant sets
  // (nbSommets 1). Extended sets give element position j. No bound test.
  double* getValeursNoeud(int j) { return valeurs.get() + (nbSommets == 1 ? 0 : j * nbComposantes); }
  const double* getValeursNoeud(int j) const
  {
    return valeurs.get() + (nbSommets == 1 ? 0 : j * nbComposantes);
  }

  // The storage as initialise sized it, whatever the family answers to
  // getNbComposantes and getNbNoeuds: N, and the node slots (1 for
  // element-constant sets, whose nodes all share node 0). Writers check a
  // set's shape with them before they fill it.
  int donneTailleBloc() const { return nbComposantes; }
  int donneNbNoeudsStockes() const { return nbSommets == 1 ? 1 : nbNoeuds; }

  int getDegre() const override;
  int getNbNoeuds() const override;
  int getNbComposantes() const override;
  std::unique_ptr<char[]> getGenre() const override;
  double* copieValeurs(double* destination) const override;
  double* copieValeursPlusUn(double* destination) const override;
  SimplexChampDefaut* versP1(int n, int m) const override;
  SimplexChampDefaut* derivee(Simplex* simplex, int axe, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* gradient(Simplex* simplex, SimplexChampDefaut* resultat,
                               SimplexChampDefaut* travail) const override;
  SimplexChampDefaut* divergence(Simplex* simplex, SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* operation(Simplex* simplex, const char* nom) const override;
  const int* getNbNoeudsParDimension() const override;
  const double* getCoordonneesNoeuds() const override;
  double fonctionBase(int noeud, const double* lambda) const override;
  double deriveeFonctionBase(int noeud, const double* lambda, int axe) const override;
  double* combinaison(const double* poids, double* sortie) const override;
  SimplexChampDefaut* produitMatriceVecteur(const SimplexChampDefaut* vecteurs,
                                            SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* trace(SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* secondInvariant(SimplexChampDefaut* resultat) const override;
  using SimplexChamp::determinant;
  SimplexChampDefaut* determinant(SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* transpose(SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* produitMatriciel(const SimplexChampDefaut* autre,
                                       SimplexChampDefaut* resultat) const override;
  SimplexChampDefaut* produitMatricielBis(const SimplexChampDefaut* autre,
                                          SimplexChampDefaut* resultat) const override;
  void afficher(std::ostream& flux) const override;
  void lire(std::istream& flux) override;

  // The unknown families' answers to derivative questions (coefficient sets);
  // declared here so that callers need not know the family.
  virtual SimplexChampDefaut* epsilonInconnue(Simplex* simplex) const;
  virtual SimplexChampDefaut* creeGradientInconnue(Simplex* simplex) const;
  virtual SimplexChampDefaut* deriveeInconnue(Simplex* simplex, int axe) const;
  virtual SimplexChampDefaut* gradientInconnue(Simplex* simplex, SimplexChampDefaut* resultat) const;

protected:
  // Shared by the families: the kind word as a new text, and the check
  // after a group of reads.
  static std::unique_ptr<char[]> texteGenre(const char* mot);
  static void verifieLecture(const std::istream& flux, const char* famille, int n, int m);

  int nbComposantes = 0;  // N
  int nbSommets = 0;      // M: vertices, 1 for element-constant sets, positions for extended sets
  int degre = 0;
  int nbNoeuds = 0;
};

// The message of every default body.
void messageNonImplemente();
