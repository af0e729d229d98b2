/*
 * Implements views on the value block of one field entry, with norms, invariants and in-place
 * arithmetic on its values. The base class holds a count, an address and an ownership flag, and
 * each derived class adds its own layout. Prototypes built with the Exemplaire constructor enter a
 * registry, and creation by name asks each in turn until one recognises its class name. That
 * creation serves callers and also makes the temporary used when a result argument is null, so
 * enregistreItemChamps must have run before either. External views start with no address and need
 * setAdresse before their values are touched.
 */
#include "champs/ItemChamp.h"

#include "utilitaires/Lapack.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

namespace nuv {

SequencePrototypes<ItemChamp>& registreItemChamp()
{
  // Built on first call, so a prototype's constructor can register itself whatever ran before. The
  // table is also complete before the first prototype is, and is therefore destroyed after it.
  static SequencePrototypes<ItemChamp> table;
  return table;
}

namespace {

void pasImplemente(const char* texte) { std::printf("%s\n", texte); }

// Order of a full tensor block: the integer part of the square root.
int ordreTenseur(unsigned int c)
{
  // The floating-point root is only a first guess; the two loops correct it by integer comparison.
  // A count of 9 gives 3, and a count of 8 gives 2, so the values past n * n take no part in what
  // depends on the order.
  int n = static_cast<int>(std::sqrt(static_cast<double>(c)));
  while (static_cast<unsigned int>((n + 1) * (n + 1)) <= c) ++n;
  while (n > 0 && static_cast<unsigned int>(n * n) > c) --n;
  return n;
}

} // namespace

ItemChamp::ItemChamp(int e) : externe(e) {}

// With externe at 0 the block is allocated and zeroed; otherwise the address stays null until
// setAdresse. A count of zero still gets one slot, while capacite keeps the requested count
// because it is the limit that lire checks.
ItemChamp::ItemChamp(unsigned int c, int e) : externe(e), nbComposantes(c)
{
  if (externe == 0) {
    valeurs = new double[c > 0 ? c : 1]();
    capacite = c;
  }
}

// A prototype is marked external so that its destructor frees nothing. The registry keeps its
// address, so it has to live as long as lookups are made. In verbose mode the derived constructor
// completes the printed line with its name.
ItemChamp::ItemChamp(Exemplaire) : externe(1)
{
  registreItemChamp().ajoute(this);
  if (modeVerbeux) std::printf("ItemChamp : ");
}

ItemChamp::~ItemChamp()
{
  // Frees whatever address the view holds at that moment, so setAdresse is meant for external
  // views: on an owning one the original block would be lost and the new address deleted.
  if (externe == 0) delete[] valeurs;
}

ItemChamp* ItemChamp::Clone() const
{
  pasImplemente("Pas implementer dans ItemChamp");
  return nullptr;
}

void ItemChamp::extraitComposante(ItemChamp* resultat, int ligne, int colonne) const
{
  // Goes through the single-index overload, whose bounds check covers the combined index. For a
  // vector, row 0 is the one that fits: with 3 components, (0, 2) reads value 2 and (1, 0) is
  // refused.
  extraitComposante(resultat, ligne * static_cast<int>(nbComposantes) + colonne);
}

void ItemChamp::extraitComposante(ItemChamp* resultat, int indice) const
{
  if (indice < 0 || static_cast<unsigned int>(indice) >= nbComposantes || !resultat || resultat->nbComposantes < 1)
    ErreurFatale("Erreur : extraitComposante : composante %d hors de 0..%u\n", indice, nbComposantes - 1);
  resultat->valeurs[0] = valeurs[indice];
}

void ItemChamp::choixNorme(int) {}
double ItemChamp::norme() const { return normeParDefaut(); }

double ItemChamp::norme(ItemChamp* resultat) const
{
  // Calls the virtual norme(), so the derived class and its chosen norm decide the number. The
  // result view needs an address and room for one value.
  const double x = norme();
  resultat->valeurs[0] = x;
  return x;
}

double ItemChamp::vonMises() const
{
  pasImplemente("Pas implementer");
  return 0.0;
}

double ItemChamp::tresca() const
{
  pasImplemente("Pas implementer ");
  return 0.0;
}

double ItemChamp::trace() const
{
  pasImplemente("Pas implemente dans ItemChamp");
  return 0.0;
}

double ItemChamp::PartieDeviatorique(ItemChamp*) const
{
  pasImplemente("Pas implemente dans ItemChamp");
  return 0.0;
}

double ItemChamp::determinant() const
{
  pasImplemente("Pas implemente dans ItemChamp");
  return 0.0;
}

double ItemChamp::transpose(ItemChamp*) const
{
  pasImplemente("Pas implemente dans ItemChamp");
  return 0.0;
}

void ItemChamp::ecrire(std::ostream& flux) const
{
  // The count goes first so that lire can compare it with the available room before it stores any
  // value.
  flux << nbComposantes << " ";
  for (unsigned int i = 0; i < nbComposantes; ++i) flux << valeurs[i] << " ";
}

void ItemChamp::lire(std::istream& flux)
{
  unsigned int c = 0;
  flux >> c;
  // An owning view is limited by its allocation, so after reading 2 values into room for 6 it can
  // still take 6 later. An external view knows no more than its current count, so a shorter read
  // lowers the limit of the next one.
  const unsigned int place = externe == 0 ? capacite : nbComposantes;
  if (!flux || c > place) ErreurFatale("Erreur : ItemChamp::lire : %u valeurs pour une place de %u\n", c, place);
  nbComposantes = c;
  for (unsigned int i = 0; i < c; ++i) flux >> valeurs[i];
  if (!flux) ErreurFatale("Erreur : ItemChamp::lire : lecture des %u valeurs\n", c);
}

double ItemChamp::normeParDefaut() const
{
  pasImplemente("Pas implementer dans ItemChamp");
  return 0.0;
}

double ItemChamp::normeEuclidienne() const { return 0.0; }
double ItemChamp::normeMax() const { return 0.0; }

void ItemChamp::copieValeurs(const ItemChamp& autre)
{
  // Copies as many values as this view counts, without looking at the other's count: the source
  // must hold at least that many.
  std::copy(autre.valeurs, autre.valeurs + nbComposantes, valeurs);
}

ItemChamp* ItemChamp::creeItemChamp(const char* nom, unsigned int c, int e)
{
  // The first prototype that recognises the name makes the view, and the caller owns it. An
  // unknown name, or a lookup before registration, gives null.
  for (ItemChamp* p : registreItemChamp())
    if (ItemChamp* v = p->creeSiNom(nom, c, e)) return v;
  return nullptr;
}

void ItemChamp::changeSigne()
{
  for (unsigned int i = 0; i < nbComposantes; ++i) valeurs[i] = -valeurs[i];
}
void ItemChamp::ajoute(const ItemChamp& a)
{
  // The loop follows this view's count, so the argument needs at least as many values. Adding a
  // view to itself doubles it, since each position is read before it is written.
  for (unsigned int i = 0; i < nbComposantes; ++i) valeurs[i] += a.valeurs[i];
}
void ItemChamp::soustrait(const ItemChamp& a)
{
  for (unsigned int i = 0; i < nbComposantes; ++i) valeurs[i] -= a.valeurs[i];
}
void ItemChamp::ajoute(double x)
{
  for (unsigned int i = 0; i < nbComposantes; ++i) valeurs[i] += x;
}
void ItemChamp::soustrait(double x)
{
  for (unsigned int i = 0; i < nbComposantes; ++i) valeurs[i] -= x;
}
void ItemChamp::multiplie(double x)
{
  for (unsigned int i = 0; i < nbComposantes; ++i) valeurs[i] *= x;
}
void ItemChamp::divise(double x)
{
  // No test for zero: the result is then an infinity or a NaN, as floating-point division gives.
  for (unsigned int i = 0; i < nbComposantes; ++i) valeurs[i] /= x;
}

// --- Scalar ------------------------------------------------------------------

ItemChampScalaire::ItemChampScalaire(int e) : ItemChamp(1u, e) {}

ItemChampScalaire::ItemChampScalaire(Exemplaire e) : ItemChamp(e)
{
  if (modeVerbeux) std::printf("%s\n", nom());
}

ItemChamp* ItemChampScalaire::Clone() const
{
  // The copy owns its value even when this view is external, so it stays valid after the field
  // moves or is freed. The caller deletes it.
  auto* c = new ItemChampScalaire(0);
  c->valeurs[0] = valeurs[0];
  return c;
}

double ItemChampScalaire::normeEuclidienne() const { return std::fabs(valeurs[0]); }

double ItemChampScalaire::PartieDeviatorique(ItemChamp* resultat) const
{
  // Holds the temporary made for a null result, which is freed on return; a result supplied by the
  // caller stays out of it.
  std::unique_ptr<ItemChamp> cree;
  if (!resultat) {
    cree.reset(creeItemChamp(nom(), 1));
    resultat = cree.get();
  }
  if (resultat->getNbComposantes() != 1)
    ErreurFatale("Incompatibilité de dimension dans PartieDeviatorique de ItemChampScalaire\n");
  // A scalar is treated as its own mean part: the deviator is 0 and the whole value is returned as
  // the trace, so 5 gives 0 and returns 5.
  resultat->getValeurs()[0] = 0.0;
  return valeurs[0];
}

ItemChamp* ItemChampScalaire::creeSiNom(const char* n, unsigned int, int e) const
{
  // The component count is ignored, since a scalar view is built with one. The comparison is
  // exact, including case.
  return n && std::strcmp(n, nom()) == 0 ? new ItemChampScalaire(e) : nullptr;
}

// --- Norms of vectors and tensors ----------------------------------------------

double ItemChampNorme::normeEuclidienne() const
{
  double s = 0.0;
  for (unsigned int i = 0; i < nbComposantes; ++i) s += valeurs[i] * valeurs[i];
  return std::sqrt(s);
}

double ItemChampNorme::normeMax() const
{
  double m = 0.0;
  // The running maximum is the first argument of std::max, so a NaN component fails the comparison
  // and is skipped. An empty view gives 0.
  for (unsigned int i = 0; i < nbComposantes; ++i) m = std::max(m, std::fabs(valeurs[i]));
  return m;
}

// --- Vector ------------------------------------------------------------------

ItemChampVecteur::ItemChampVecteur(Exemplaire e) : ItemChampNorme(e)
{
  if (modeVerbeux) std::printf("%s\n", nom());
}

ItemChamp* ItemChampVecteur::Clone() const
{
  auto* c = new ItemChampVecteur(nbComposantes, 0);
  c->copieValeurs(*this);
  // The constructor starts on the Euclidean norm, so the choice must be carried over or the clone
  // would answer norme() differently.
  c->normeMaxChoisie = normeMaxChoisie;
  return c;
}

ItemChamp* ItemChampVecteur::creeSiNom(const char* n, unsigned int c, int e) const
{
  return n && std::strcmp(n, nom()) == 0 ? new ItemChampVecteur(c, e) : nullptr;
}

// --- Full tensor ---------------------------------------------------------------

ItemChampTenseur::ItemChampTenseur(Exemplaire e) : ItemChampNorme(e)
{
  if (modeVerbeux) std::printf("%s\n", nom());
}

int ItemChampTenseur::ordre() const { return ordreTenseur(nbComposantes); }

ItemChamp* ItemChampTenseur::Clone() const
{
  auto* c = new ItemChampTenseur(nbComposantes, 0);
  c->copieValeurs(*this);
  c->normeMaxChoisie = normeMaxChoisie;
  return c;
}

void ItemChampTenseur::extraitComposante(ItemChamp* resultat, int ligne, int colonne) const
{
  const int n = ordre();
  // Row and column are checked separately because a wrong pair can still give an index inside the
  // block: at order 3, (0, 3) would land on index 3, which is entry (1, 0).
  if (ligne < 0 || colonne < 0 || ligne >= n || colonne >= n)
    ErreurFatale("Erreur : extraitComposante : (%d, %d) hors d'un tenseur d'ordre %d\n", ligne, colonne, n);
  ItemChamp::extraitComposante(resultat, ligne * n + colonne);
}

double ItemChampTenseur::trace() const
{
  const int n = ordre();
  double t = 0.0;
  for (int i = 0; i < n; ++i) t += valeurs[i * n + i];
  return t;
}

double ItemChampTenseur::vonMises() const
{
  const int n = ordre();
  if (n == 0) return 0.0;
  // Subtracting the mean of the diagonal leaves the deviator, and the result is the root of 1.5
  // times its squared entries. For diag(3, 0, 0) the mean is 1, the deviator is (2, -1, -1), the
  // sum is 6 and the result is 3. The order-zero exit above avoids dividing by zero.
  const double t = trace() / n;
  double s = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = valeurs[i * n + j] - (i == j ? t : 0.0);
      s += x * x;
    }
  return std::sqrt(1.5 * s);
}

double ItemChampTenseur::tresca() const
{
  const int n = ordre();
  if (n < 2) return 0.0; // no second eigenvalue
  // The diagonal and the entries below it, which LAPACK reads as the upper
  // triangle of a column-major matrix; the block itself is left unchanged.
  std::vector<double> a(valeurs, valeurs + n * n), l(static_cast<std::size_t>(n));
  // A positive return is reported but does not stop the run, so the spread below is then computed
  // from values that have not converged.
  if (valeursPropresSymetriques(n, a.data(), l.data(), false) > 0)
    Avertissement("Avertissement : tresca : les valeurs propres n'ont pas converge\n");
  // The eigenvalues ascend: the Tresca equivalent is the spread between the
  // extreme ones (in three dimensions the two smallest alone miss it).
  return std::fabs(l[static_cast<std::size_t>(n) - 1] - l[0]);
}

double ItemChampTenseur::PartieDeviatorique(ItemChamp* resultat) const
{
  std::unique_ptr<ItemChamp> cree;
  if (!resultat) {
    cree.reset(creeItemChamp(nom(), nbComposantes));
    resultat = cree.get();
  }
  if (resultat->getNbComposantes() != nbComposantes)
    ErreurFatale("Incompatibilité de dimension dans PartieDeviatorique de ItemChampTenseur\n");
  const int n = ordre();
  // The trace is taken from this tensor before anything is written to the result. For diag(3, 0,
  // 0) the result becomes diag(2, -1, -1) and 3 is returned.
  const double t = trace();
  resultat->copieValeurs(*this);
  for (int i = 0; i < n; ++i) resultat->getValeurs()[i * n + i] -= t / n;
  return t;
}

double ItemChampTenseur::determinant() const
{
  const double* t = valeurs;
  switch (ordre()) {
  case 1: return t[0];
  // Entries are stored row by row, so values 1 2 3 4 give 1 * 4 - 2 * 3 = -2. An order outside 1
  // to 3 returns 0.0.
  case 2: return t[0] * t[3] - t[1] * t[2];
  case 3:
    return t[0] * (t[4] * t[8] - t[5] * t[7]) - t[1] * (t[3] * t[8] - t[5] * t[6]) + t[2] * (t[3] * t[7] - t[4] * t[6]);
  default: return 0.0;
  }
}

double ItemChampTenseur::transpose(ItemChamp* resultat) const
{
  std::unique_ptr<ItemChamp> cree;
  if (!resultat) {
    cree.reset(creeItemChamp(nom(), nbComposantes));
    resultat = cree.get();
  }
  if (resultat->getNbComposantes() != nbComposantes)
    ErreurFatale("Incompatibilité de dimension dans PartieDeviatorique de ItemChampTenseur\n");
  // Writing over its own block would destroy entries before their mirror positions had read them.
  // The returned 0.0 carries no information.
  if (resultat->getValeurs() == valeurs) ErreurFatale("Erreur : transpose : le resultat est le tenseur lui-meme\n");
  const int n = ordre();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) resultat->getValeurs()[i * n + j] = valeurs[j * n + i];
  return 0.0;
}

ItemChamp* ItemChampTenseur::creeSiNom(const char* n, unsigned int c, int e) const
{
  return n && std::strcmp(n, nom()) == 0 ? new ItemChampTenseur(c, e) : nullptr;
}

// --- Symmetric tensor ------------------------------------------------------------

ItemChampTenseurSym::ItemChampTenseurSym(Exemplaire e) : ItemChampNorme(e)
{
  if (modeVerbeux) std::printf("%s\n", nom());
}

int ItemChampTenseurSym::ordre() const
{
  // Solves n(n + 1)/2 = count for n: a count of 6 gives (sqrt(49) - 1) / 2 = 3. The small addition
  // keeps a root that comes out just under a whole number from being truncated to the order below.
  return static_cast<int>((std::sqrt(8.0 * nbComposantes + 1.0) - 1.0) / 2.0 + 1e-9);
}

ItemChamp* ItemChampTenseurSym::Clone() const
{
  auto* c = new ItemChampTenseurSym(nbComposantes, 0);
  c->copieValeurs(*this);
  c->normeMaxChoisie = normeMaxChoisie;
  return c;
}

void ItemChampTenseurSym::extraitComposante(ItemChamp* resultat, int ligne, int colonne) const
{
  const int n = ordre();
  if (ligne < 0 || colonne < 0 || ligne >= n || colonne >= n)
    ErreurFatale("Erreur : extraitComposante : (%d, %d) hors d'un tenseur d'ordre %d\n", ligne, colonne, n);
  // Packed upper triangle: (i, j) with i <= j.
  const int i = std::min(ligne, colonne), j = std::max(ligne, colonne);
  // The swap to i <= j makes (2, 1) and (1, 2) read the same stored value. At order 3 both start
  // from diagonale(1) = 3 and add 1, giving index 4.
  ItemChamp::extraitComposante(resultat, diagonale(i) + (j - i));
}

double ItemChampTenseurSym::normeEuclidienne() const
{
  double s = 0.0, d = 0.0;
  // Each off-diagonal value is stored once but stands for two entries, so the squares are doubled
  // and the diagonal ones taken off once. At order 2, values 1 2 3 give 2 * 14 - 10 = 18, the same
  // as 1 + 4 + 4 + 9.
  for (unsigned int k = 0; k < nbComposantes; ++k) s += valeurs[k] * valeurs[k];
  for (int i = 0; i < ordre(); ++i) d += valeurs[diagonale(i)] * valeurs[diagonale(i)];
  return std::sqrt(2.0 * s - d);
}

double ItemChampTenseurSym::trace() const
{
  double t = 0.0;
  for (int i = 0; i < ordre(); ++i) t += valeurs[diagonale(i)];
  return t;
}

double ItemChampTenseurSym::vonMises() const
{
  const int n = ordre();
  if (n == 0) return 0.0;
  // Works on a copy because the mean is subtracted from the diagonal and the view's own block must
  // stay as it is. The doubling rule of normeEuclidienne then applies to the deviator.
  std::vector<double> s(valeurs, valeurs + nbComposantes);
  const double t = trace() / n;
  for (int i = 0; i < n; ++i) s[diagonale(i)] -= t;
  double somme = 0.0, diag = 0.0;
  for (double x : s) somme += x * x;
  for (int i = 0; i < n; ++i) diag += s[diagonale(i)] * s[diagonale(i)];
  return std::sqrt(1.5 * (2.0 * somme - diag));
}

double ItemChampTenseurSym::PartieDeviatorique(ItemChamp* resultat) const
{
  std::unique_ptr<ItemChamp> cree;
  if (!resultat) {
    cree.reset(creeItemChamp(nom(), nbComposantes));
    resultat = cree.get();
  }
  if (resultat->getNbComposantes() != nbComposantes)
    ErreurFatale("Incompatibilité de dimension dans PartieDeviatorique de ItemChampTenseur\n");
  const int n = ordre();
  const double t = trace();
  resultat->copieValeurs(*this);
  // Only the diagonal changes; in packed form its positions are 0, 3 and 5 at order 3, not
  // multiples of n + 1.
  for (int i = 0; i < n; ++i) resultat->getValeurs()[diagonale(i)] -= t / n;
  return t;
}

ItemChamp* ItemChampTenseurSym::creeSiNom(const char* n, unsigned int c, int e) const
{
  return n && std::strcmp(n, nom()) == 0 ? new ItemChampTenseurSym(c, e) : nullptr;
}

void enregistreItemChamps()
{
  // Construction order is registry order, and so the order in which names are tried. As function
  // statics the prototypes are built once, so calling this again adds no duplicates.
  static ItemChampScalaire scalaire(exemplaire);
  static ItemChampVecteur vecteur(exemplaire);
  static ItemChampTenseur tenseur(exemplaire);
  static ItemChampTenseurSym symetrique(exemplaire);
}

} // namespace nuv
