/*
 * Supplies the storage, statistics, text form and prototype registry that sequential fields share.
 * Values lie in one array of blocks, and the counted entities start at block premierIndice, so
 * loops over entities begin there and not at 0. ChampDefaut gives the operations a fallback body
 * that prints a message and returns null or 0, which concrete classes override. Creation by type
 * name asks the registered prototypes in turn, so they must be registered before creeChampVide or
 * creeChamp is called.
 */
#include "champs/sequentiel/Champ.h"

#include "donnees/ManagerDeFichier.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

Champ::~Champ()
{
  // A non-zero externe marks an array that this object does not own, which must outlive the field
  // and is not freed here.
  if (externe == 0) delete[] valeurs;
}

void Champ::fixeNom(const std::string& n)
{
  nom = n;
  nomMajuscule = n;
  // The cast to unsigned char is needed because toupper is undefined for negative arguments, which
  // accented bytes give where char is signed.
  for (char& x : nomMajuscule) x = static_cast<char>(std::toupper(static_cast<unsigned char>(x)));
}

double Champ::getMin() const
{
  if (!valeurs || nbEntites <= 0) return 0.0;
  // Skips the blocks before the first entity. In a node field of 3 components the scan starts at
  // double 3, so the zeros of block 0 cannot pass for the minimum.
  const long long debut = static_cast<long long>(premierIndice) * nbComposantes;
  return *std::min_element(valeurs + debut, valeurs + debut + getTailleValeurs());
}

double Champ::getMax() const
{
  if (!valeurs || nbEntites <= 0) return 0.0;
  const long long debut = static_cast<long long>(premierIndice) * nbComposantes;
  return *std::max_element(valeurs + debut, valeurs + debut + getTailleValeurs());
}

namespace {

// Value of a scalar entity, or squared norm of the block.
double mesure(const Champ& c, int k, bool scalaire)
{
  const double* b = c.getValeursEntite(k);
  if (scalaire) return b[0];
  // The squared norm is enough to rank blocks; extreme takes a single square root at the end.
  double s = 0.0;
  for (int j = 0; j < c.getNbComposantes(); ++j) s += b[j] * b[j];
  return s;
}

double extreme(const Champ& c, int* indice, bool plusGrand)
{
  if (c.getNbEntitesMaillage() <= 0 || !c.getTableauValeurs()) return plusGrand ? -DBL_MAX : DBL_MAX;
  // The type name decides, not the component count: a one-component field whose name lacks
  // "Scalaire" is measured by its norm, so -3 counts as 3.
  const bool scalaire = std::string(c.getTypeChaine().getTexte()).find("Scalaire") != std::string::npos;
  int meilleur = c.getPremierIndice();
  double x = mesure(c, meilleur, scalaire);
  for (int k = meilleur + 1; k < c.getPremierIndice() + c.getNbEntitesMaillage(); ++k) {
    const double y = mesure(c, k, scalaire);
    // The strict comparison keeps the lowest index among equal values.
    if (plusGrand ? y > x : y < x) {
      x = y;
      meilleur = k;
    }
  }
  if (indice) *indice = meilleur;
  return scalaire ? x : std::sqrt(x);
}

double ecart(const Champ& c, const Champ* autre, bool plusGrand)
{
  const double defaut = plusGrand ? -DBL_MAX : DBL_MAX;
  // The same index k addresses both fields below, so the other field must also number its blocks
  // from the same first index.
  if (c.getNbEntites() <= 0 || !autre || autre->getNbEntitesMaillage() != c.getNbEntitesMaillage()) return defaut;
  const bool scalaire = std::string(c.getTypeChaine().getTexte()).find("Scalaire") != std::string::npos;
  double r = defaut;
  for (int k = c.getPremierIndice(); k < c.getPremierIndice() + c.getNbEntitesMaillage(); ++k) {
    // For blocks this is the gap between the two norms, not the norm of the difference: (1,0) and
    // (0,1) are 0 apart.
    const double d = scalaire ? std::fabs(c.getValeursEntite(k)[0] - autre->getValeursEntite(k)[0])
                              : std::fabs(std::sqrt(mesure(*autre, k, false)) - std::sqrt(mesure(c, k, false)));
    r = plusGrand ? std::max(r, d) : std::min(r, d);
  }
  return r;
}

} // namespace

double Champ::getMinAvecIndice(int* indice) const { return extreme(*this, indice, false); }
double Champ::getMaxAvecIndice(int* indice) const { return extreme(*this, indice, true); }
double Champ::ecartMax(const Champ* autre) const { return ecart(*this, autre, true); }
double Champ::ecartMin(const Champ* autre) const { return ecart(*this, autre, false); }

double Champ::multiplieScalaire(double x)
{
  double dernier = 0.0;
  // Runs over the whole array, including block 0 of a node field, and returns the last product, or
  // 0 when there are no values.
  for (int k = 0; k < getNbValeurs(); ++k) dernier = (valeurs[k] *= x);
  return dernier;
}

// ---------------------------------------------------------------------------

TableauPrototypes<Champ>& registreChamp()
{
  // A local static is built on the first call, so a prototype constructed at any moment finds the
  // table ready.
  static TableauPrototypes<Champ> table(10);
  return table;
}

ChampDefaut::ChampDefaut(bool s) { sansStockage = s; }

ChampDefaut::ChampDefaut(Exemplaire)
{
  // The table receives the address of this object, so a prototype has to live as long as lookups
  // are made.
  registreChamp().ajoute(this);
  if (modeVerbeux) std::printf("Champ :%d\n", registreChamp().nombre());
}

ChampDefaut::ChampDefaut(int n, int nm, int c, int f, const char* nomChamp, int e, const char* t)
{
  // Checked before the allocation, where a negative count would turn into a huge unsigned size.
  if (n < 0 || nm < 0 || c < 1 || f < 0)
    ErreurFatale("Erreur : champ sequentiel %s : %d entites de %d composantes\n", nomChamp ? nomChamp : "", n, c);
  nbEntites = n;
  nbEntitesMaillage = nm;
  nbComposantes = c;
  premierIndice = f;
  entite = e;
  fixeNom(nomChamp ? nomChamp : "");
  type = t ? std::string(t).substr(0, 255) : "";
  // One block more than the count leaves room for numbering from 1: 4 nodes of 3 components take
  // 15 doubles, blocks 0 to 4. The trailing parentheses set them to zero.
  valeurs = new double[(static_cast<std::size_t>(n) + 1) * c]();
}

int ChampDefaut::getNbValeurs() const { return static_cast<int>((static_cast<long long>(nbEntites) + premierIndice) * nbComposantes); }

void ChampDefaut::alloue()
{
  // A borrowed array is only forgotten, not freed; externe then returns to 0 because the new array
  // belongs to the field.
  if (externe == 0) delete[] valeurs;
  externe = 0;
  // The sizes come from the members, so the counts and the first index must be set before this
  // call. The extra double keeps the array non-empty even for a field without entities.
  valeurs = new double[(static_cast<std::size_t>(nbEntites) + premierIndice) * nbComposantes + 1]();
}

void ChampDefaut::initialise(double x)
{
  // Does nothing without an array, and leaves block 0 of a node field as it was.
  if (valeurs)
    std::fill(valeurs + static_cast<long long>(premierIndice) * nbComposantes,
              valeurs + static_cast<long long>(premierIndice) * nbComposantes + getTailleValeurs(), x);
}

void ChampDefaut::ecrire(std::ostream& flux) const
{
  flux << nbEntites << " " << nbComposantes << "\n";
  for (int i = 0; i < nbEntites; ++i) {
    const double* b = getValeursEntite(premierIndice + i);
    for (int j = 0; j < nbComposantes; ++j) flux << b[j] << " ";
    if (i + 1 < nbEntites) flux << "\n";
  }
}

void ChampDefaut::lire(std::istream& flux)
{
  long long n = -1, c = -1;
  flux >> n >> c;
  // Each count is bounded before their product is taken, so that it cannot
  // overflow.
  if (!flux || n < 0 || c < 1 || n > 2000000000LL || c > 2000000000LL || (n + premierIndice) * c > 2000000000LL)
    ErreurFatale("Erreur : champ %s : %lld entites de %lld composantes\n", nom.c_str(), n, c);
  if (maillage) {
    // On a mesh the count is the mesh's (element fields: every row, or the
    // volume elements alone).
    const bool noeuds = premierIndice == 1;
    const long long lignes = noeuds ? maillage->donneNbNoeuds() : maillage->donneNbElements();
    if (n != lignes && (noeuds || n != maillage->donneNbElementsVolumiques()))
      ErreurFatale("Erreur : champ %s : %lld entites lues pour %lld dans le maillage\n", nom.c_str(), n, lignes);
  }
  // The values are read before anything is sized from the counts: the
  // buffer grows with what the stream really holds.
  std::vector<double> lues;
  // The reservation stops at 65536 doubles, so a large announced count costs no memory until the
  // values really arrive.
  lues.reserve(static_cast<std::size_t>(std::min(n * c, 1LL << 16)));
  double x = 0.0;
  while (static_cast<long long>(lues.size()) < n * c && flux >> x) lues.push_back(x);
  if (static_cast<long long>(lues.size()) < n * c)
    ErreurFatale("Erreur : champ %s : lecture des %lld valeurs\n", nom.c_str(), n * c);
  // Both counts are set before alloue, which sizes the array from them.
  nbEntites = static_cast<int>(n);
  nbComposantes = static_cast<int>(c);
  alloue();
  // The text holds no block 0: with 3 components and numbering from 1, the first value read lands
  // at double 3 and the first three stay zero.
  std::copy(lues.begin(), lues.end(), valeurs + premierIndice * c);
}


// ---------------------------------------------------------------------------
// Default bodies: the operation is not provided by the class.

namespace {

void nonImplemente() { std::printf("Cette fonction de champ n'est pas implemente\n"); }

} // namespace

double* ChampDefaut::valeurAuPoint(const double*, double*)
{
  nonImplemente();
  return nullptr;
}

void ChampDefaut::setValeurs(const double*) { nonImplemente(); }

SimplexChampDefaut* ChampDefaut::extraitSimplexChamp(int, SimplexChampDefaut*)
{
  nonImplemente();
  return nullptr;
}

SimplexChampDefaut* ChampDefaut::extraitSimplexChampEtendu(int, SimplexChampDefaut*)
{
  nonImplemente();
  return nullptr;
}

SimplexChampDefaut* ChampDefaut::ajouteAuSimplexChamp(int, int, SimplexChampDefaut*)
{
  nonImplemente();
  return nullptr;
}

Champ* ChampDefaut::derivee(int)
{
  nonImplemente();
  return nullptr;
}

Champ* ChampDefaut::convection(Champ*)
{
  nonImplemente();
  return nullptr;
}

Champ* ChampDefaut::grad(Champ*, Champ*)
{
  nonImplemente();
  return nullptr;
}

Champ* ChampDefaut::div(Champ*)
{
  nonImplemente();
  return nullptr;
}

Champ* ChampDefaut::rot()
{
  nonImplemente();
  return nullptr;
}

Champ* ChampDefaut::trace(Champ*)
{
  std::printf("La fonction trace de champ n'est pas implemente\n");
  return nullptr;
}

Champ* ChampDefaut::determinant()
{
  std::printf("La fonction determinant de champ n'est pas implemente\n");
  return nullptr;
}

Champ* ChampDefaut::changeSupport(Champ*)
{
  nonImplemente();
  return nullptr;
}

SimplexChampDefaut* ChampDefaut::nouveauSimplexChamp()
{
  nonImplemente();
  return nullptr;
}

Champ* ChampDefaut::setTenseurNonSymetrique(Champ*)
{
  std::printf("La fonction setTenseur NonSym de champ n'est pas implemente\n");
  return nullptr;
}

Champ* ChampDefaut::setTenseurSymetrique(Champ*)
{
  std::printf("La fonction setTenseur Sym de champ n'est pas implemente\n");
  return nullptr;
}

int ChampDefaut::calculDirectionPrincipal(Champ*, Champ*)
{
  std::printf("La fonction calculDirectionPrincipal de champ n'est pas implemente\n");
  return 0;
}

int ChampDefaut::normalise()
{
  std::printf("La fonction normalise de champ n'est pas implemente\n");
  return 0;
}

Champ* ChampDefaut::creeVideSiType(Maillage*, const char*, const char*, bool) const
{
  nonImplemente();
  return nullptr;
}

Champ* ChampDefaut::creeSiType(Maillage*, const char*, ManagerDeFichier&, const char*) const
{
  nonImplemente();
  return nullptr;
}

Champ* creeChampVide(Maillage* m, const char* type, const char* nom, bool sansStockage)
{
  // The first prototype to return a field ends the search, and the caller owns that field.
  for (Champ* p : registreChamp())
    if (Champ* c = p->creeVideSiType(m, type, nom, sansStockage)) return c;
  return nullptr;
}

Champ* creeChamp(Maillage* m, const char* type, ManagerDeFichier& bloc, const char* cle)
{
  // A null from the matching prototype, when its key is missing, looks like a refusal, so the loop
  // goes on and the others decline by type name.
  for (Champ* p : registreChamp())
    if (Champ* c = p->creeSiType(m, type, bloc, cle)) return c;
  return nullptr;
}

