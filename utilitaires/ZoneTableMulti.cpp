#include "utilitaires/ZoneTableMulti.h"

#include "utilitaires/Encadrement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <unordered_set>

// Every process builds the same table from the same data at the same point:
// a refusal is met by all of them.
#define REFUS(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

// ---------------------------------------------------------------------------
// ZoneTableMulti

ZoneTableMulti::ZoneTableMulti(int nbLignes, int nbColonnesX, int nbColonnesY)
    : nLignes_(std::max(nbLignes, 0)), nX_(std::max(nbColonnesX, 0)), nY_(std::max(nbColonnesY, 0))
{
  x_.assign(static_cast<std::size_t>(nLignes_) * nX_, 0.0);
  y_.assign(static_cast<std::size_t>(nLignes_) * nY_, 0.0);
}

void ZoneTableMulti::setValeurs(const double* x, const double* y)
{
  std::copy(x, x + x_.size(), x_.begin());
  std::copy(y, y + y_.size(), y_.begin());
}

void ZoneTableMulti::setValeursAlternees(const double* valeurs)
{
  for (int i = 0; i < nLignes_; ++i) {
    const double* ligne = valeurs + static_cast<std::size_t>(i) * (nX_ + nY_);
    std::copy(ligne, ligne + nX_, x_.begin() + static_cast<std::ptrdiff_t>(i) * nX_);
    std::copy(ligne + nX_, ligne + nX_ + nY_, y_.begin() + static_cast<std::ptrdiff_t>(i) * nY_);
  }
}

std::size_t ZoneTableMulti::position(int ligne, int colonne, int nbLignes, int nb, const char* quoi)
{
  // Column 0 and below would read before the row: refused like a column
  // past the end.
  if (colonne < 1 || colonne > nb) ErreurFatale(" Il n'y a que %d colonnes %s \n", nb, quoi);
  ligne = std::clamp(ligne, 0, std::max(nbLignes - 1, 0));
  return static_cast<std::size_t>(ligne) * nb + (colonne - 1);
}

double ZoneTableMulti::valeur(int ligne, int colonne) const
{
  return x_[position(ligne, colonne, nLignes_, nX_, "X")];
}

double ZoneTableMulti::valeurY(int ligne, int colonne) const
{
  return y_[position(ligne, colonne, nLignes_, nY_, "Y")];
}

namespace {

void pourColonne(std::vector<double>& v, int nb, int c, double d)
{
  if (c < 0 || c >= nb) return;
  for (std::size_t i = c; i < v.size(); i += nb) v[i] += d;
}

// The extreme of column c (from 1) in the sense of `meilleur`, from `depart`.
template <class Meilleur>
double extremeColonne(const std::vector<double>& v, int nb, int c, const char* quoi, double depart, Meilleur meilleur)
{
  if (c < 1 || c > nb) ErreurFatale(" Il n'y a que %d colonnes %s \n", nb, quoi);
  double e = depart;
  for (std::size_t i = c - 1; i < v.size(); i += nb)
    if (meilleur(v[i], e)) e = v[i];
  return e;
}

// A query that is not a number is held at the first value, as one below the
// range would be.
Encadrement encadreOuPremier(const double* x, int n, std::ptrdiff_t pas, double v)
{
  return std::isnan(v) ? Encadrement{} : encadre(x, n, pas, v);
}

} // namespace

void ZoneTableMulti::multiplieX(double f) { for (double& v : x_) v *= f; }
void ZoneTableMulti::multiplieY(double f) { for (double& v : y_) v *= f; }
void ZoneTableMulti::decaleX(double d) { for (double& v : x_) v += d; }
void ZoneTableMulti::decaleY(double d) { for (double& v : y_) v += d; }
void ZoneTableMulti::decaleColonneX(double d, int c) { pourColonne(x_, nX_, c, d); }
void ZoneTableMulti::decaleColonneY(double d, int c) { pourColonne(y_, nY_, c, d); }

double ZoneTableMulti::maxColonneX(int c) const
{
  return extremeColonne(x_, nX_, c, "X", -1e15, [](double a, double b) { return a > b; });
}
double ZoneTableMulti::maxColonneY(int c) const
{
  return extremeColonne(y_, nY_, c, "Y", -1e15, [](double a, double b) { return a > b; });
}
double ZoneTableMulti::minColonneX(int c) const
{
  return extremeColonne(x_, nX_, c, "X", 1e15, [](double a, double b) { return a < b; });
}
double ZoneTableMulti::minColonneY(int c) const
{
  return extremeColonne(y_, nY_, c, "Y", 1e15, [](double a, double b) { return a < b; });
}

void ZoneTableMulti::copie(const ZoneTableMulti& autre)
{
  x_ = autre.x_;
  y_ = autre.y_;
  nLignes_ = autre.nLignes_;
  nX_ = autre.nX_;
  nY_ = autre.nY_;
}

void ZoneTableMulti::imprimer() const
{
  for (int i = 0; i < nLignes_; ++i) {
    for (int j = 0; j < nX_; ++j)
      std::cout << "X" << j << "[" << i << "]= " << x_[static_cast<std::size_t>(i) * nX_ + j] << std::endl;
    for (int j = 0; j < nY_; ++j)
      std::cout << "Y" << j << "[" << i << "]= " << y_[static_cast<std::size_t>(i) * nY_ + j] << std::endl;
  }
}

int ZoneTableMulti::intervalle(double) const { return 0; }

double ZoneTableMulti::valeur(double, bool) const { return 0.0; }

void ZoneTableMulti::valeurEtPente(double, double&, double&) const {}

void ZoneTableMulti::produit(const ZoneTableMulti&, const ZoneTableMulti&)
{
  ErreurFatale("Erreur : ZoneTableMulti::produit : le produit de deux tables a plusieurs colonnes n'est pas "
               "defini\n");
}

// ---------------------------------------------------------------------------
// Tabulation

Tabulation::Tabulation(int nbLignes, int nbColonnesX, int nbColonnesY)
    : ZoneTableMulti(nbLignes, nbColonnesX, nbColonnesY), nbParam_(std::max(nX_ - 1, 0))
{
}

void Tabulation::setValeurs(const double* x, const double* y)
{
  ZoneTableMulti::setValeurs(x, y);
  if (nLignes_ < 1) REFUS("Erreur : [Tabulation] table sans ligne\n");
  if (nbParam_ > nbParametresMax)
    REFUS("Erreur : [Tabulation] %d parametres, au plus %d\n", nbParam_, nbParametresMax);
  axes_.clear();
  debutsBlocs_.clear();
  if (nX_ == 0) {
    combinaisons_ = 0;
  } else if (nbParam_ == 0) {
    combinaisons_ = 1;
    debutsBlocs_ = {0, nLignes_};
  } else {
    construitAxes();
    construitBlocs();
  }
  verifieOrdre();
  coins_ = 1 << nbParam_;
}

void Tabulation::construitAxes()
{
  axes_.assign(nbParam_, {});
  std::vector<std::unordered_set<double>> vus(nbParam_);
  for (int i = 0; i < nLignes_; ++i)
    for (int j = 0; j < nbParam_; ++j) {
      const double v = ligne(i)[j];
      // A value that is not a number equals nothing: each one is new.
      if (v != v || vus[j].insert(v).second) axes_[j].push_back(v);
    }
  // Each combination needs a row of its own: a product above the row count
  // is already a missing combination (and cannot overflow).
  long long produit = 1;
  for (const auto& axe : axes_) produit = std::min<long long>(produit * static_cast<long long>(axe.size()), nLignes_ + 1LL);
  combinaisons_ = static_cast<int>(produit);
}

void Tabulation::construitBlocs()
{
  // A block opens at the first row, and wherever a parameter value differs
  // from the previous row's (a value that is not a number always differs).
  // Blocks past the combinations are counted, not stored.
  int blocs = 0;
  for (int i = 0; i < nLignes_; ++i) {
    bool nouveau = i == 0;
    for (int j = 0; j < nbParam_ && !nouveau; ++j) nouveau = !(ligne(i - 1)[j] == ligne(i)[j]);
    if (!nouveau) continue;
    if (++blocs <= combinaisons_) debutsBlocs_.push_back(i);
  }
  if (blocs != combinaisons_)
    REFUS("Erreur: [Tabulation] chaque combinaison de parametre doit avoir des valeurs tabulees\n");
  debutsBlocs_.push_back(nLignes_);
}

void Tabulation::verifieOrdre() const
{
  for (int j = 0; j < nbParam_; ++j) {
    double precedent = -std::numeric_limits<double>::max();
    for (double v : axes_[j]) {
      if (v - precedent < -1e-16) REFUS("Erreur:[Tabulation] liste non ordonnee selon le parametre %d\n", j);
      precedent = v;
    }
  }
  // Complete and ascending axes still allow blocks in another order (the
  // first parameter varying fastest, say), which the lookup would read as
  // other combinations: block k must hold the k-th combination, the last
  // parameter varying fastest.
  for (int k = 0; k + 1 < static_cast<int>(debutsBlocs_.size()); ++k) {
    int reste = k;
    for (int j = nbParam_ - 1; j >= 0; --j) {
      const int n = static_cast<int>(axes_[j].size());
      if (!(ligne(debutsBlocs_[k])[j] == axes_[j][reste % n]))
        REFUS("Erreur : [Tabulation] le bloc %d (ligne %d) n'est pas a sa place : les combinaisons de parametres "
              "vont en ordre croissant, le dernier parametre variant le plus vite\n",
              k + 1, debutsBlocs_[k] + 1);
      reste /= n;
    }
    // The bracketing along the variable is a bisection: it needs the
    // variable in order inside each block.
    for (int i = debutsBlocs_[k] + 1; nX_ > 0 && i < debutsBlocs_[k + 1]; ++i)
      if (!(ligne(i)[nX_ - 1] >= ligne(i - 1)[nX_ - 1]))
        REFUS("Erreur : [Tabulation] la variable decroit ou n'est pas un nombre a la ligne %d\n", i + 1);
  }
}

std::unique_ptr<EspaceTravailTabulation> Tabulation::creeEspaceTravail() const
{
  auto t = std::make_unique<EspaceTravailTabulation>();
  t->parametres.assign(nbParam_, 0.0);
  t->indices.assign(nbParam_, 0);
  t->poids.assign(nbParam_, 0.0);
  t->blocsCoins.assign(std::size_t(1) << nbParam_, 0);
  t->resultats.assign(nY_, 0.0);
  return t;
}

void Tabulation::localise(EspaceTravailTabulation& travail) const
{
  for (int j = 0; j < nbParam_; ++j) {
    const Encadrement e = encadreOuPremier(axes_[j].data(), static_cast<int>(axes_[j].size()), 1,
                                           travail.parametres[j]);
    travail.indices[j] = e.bas;
    travail.poids[j] = e.poids;
  }
  // Corner c steps to the next value of parameter j when bit (P-1-j) of c
  // is set, unless the parameter sits on its last value.
  for (int c = 0; c < coins_; ++c) {
    int bloc = 0, pas = 1;
    for (int j = nbParam_ - 1; j >= 0; --j) {
      const int n = static_cast<int>(axes_[j].size());
      const int bit = (c >> (nbParam_ - 1 - j)) & 1;
      const int indice = travail.indices[j];
      bloc += pas * (indice == n - 1 ? indice : indice + bit);
      pas *= n;
    }
    travail.blocsCoins[c] = bloc;
  }
}

Tabulation::Lignes Tabulation::chercheLignes(double x, int premiere, int derniere) const
{
  const Encadrement e = encadreOuPremier(ligne(premiere) + (nX_ - 1), derniere - premiere + 1, nX_, x);
  return {premiere + e.bas, premiere + e.haut, e.poids};
}

void Tabulation::interpole(double x, EspaceTravailTabulation& travail) const
{
  double* r = travail.resultats.data();
  if (nX_ == 0) {
    std::copy(y_.begin(), y_.begin() + nY_, r);
    return;
  }
  std::fill(r, r + nY_, 0.0);
  for (int c = 0; c < coins_; ++c) {
    const int k = travail.blocsCoins[c];
    const Lignes l = chercheLignes(x, debutsBlocs_[k], debutsBlocs_[k + 1] - 1);
    double poidsCoin = 1.0;
    for (int j = 0; j < nbParam_; ++j)
      poidsCoin *= (c >> (nbParam_ - 1 - j)) & 1 ? travail.poids[j] : 1.0 - travail.poids[j];
    const double* y0 = y_.data() + static_cast<std::size_t>(l.bas) * nY_;
    const double* y1 = y_.data() + static_cast<std::size_t>(l.haut) * nY_;
    for (int m = 0; m < nY_; ++m) r[m] += poidsCoin * ((1.0 - l.poids) * y0[m] + l.poids * y1[m]);
  }
}
