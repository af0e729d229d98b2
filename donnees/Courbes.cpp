#include "donnees/Courbes.h"

#include "utilitaires/Drapeaux.h"
#include "utilitaires/Encadrement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

namespace {

// Reads one count of a table header; false, with the reason, when the stream
// holds no integer there or the count is below `minimum`.
bool lireCompte(std::istream& flux, int& n, int minimum, const char* quoi, std::string& motif)
{
  if (!(flux >> n)) {
    motif = std::string("nombre de ") + quoi + " absent";
    return false;
  }
  if (n < minimum) {
    motif = std::string("nombre de ") + quoi + " " + std::to_string(n) + " (au moins " + std::to_string(minimum) +
            " attendu)";
    return false;
  }
  return true;
}

// Reads `lignes` rows of `nbX` inputs followed by `nbY` values. Values are
// appended as they are read, so a count larger than what the text holds
// allocates no more than the text; a row of no value would let any count
// through, and is refused.
bool lireLignes(std::istream& flux, int lignes, int nbX, int nbY, std::vector<double>& x, std::vector<double>& y,
                std::string& motif)
{
  if (nbX + nbY < 1) {
    motif = "lignes sans colonne (0 colonne X et 0 colonne Y)";
    return false;
  }
  if (static_cast<long long>(lignes) * (static_cast<long long>(nbX) + nbY) > INT_MAX) {
    motif = "table de " + std::to_string(lignes) + " lignes trop grande";
    return false;
  }
  for (int i = 0; i < lignes; ++i) {
    for (int c = 0; c < nbX + nbY; ++c) {
      double v;
      if (!(flux >> v)) {
        motif = "ligne " + std::to_string(i + 1) + " sur " + std::to_string(lignes) + " absente ou illisible";
        return false;
      }
      (c < nbX ? x : y).push_back(v);
    }
  }
  return true;
}

// The bisection of the evaluation relies on abscissae that never decrease
// (equal neighbours make a step); a value that is not a number breaks it.
bool abscissesOrdonnees(const std::vector<double>& x, std::string& motif)
{
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isnan(x[i]) || (i > 0 && x[i] < x[i - 1])) {
      motif = "abscisse " + std::to_string(i + 1) + " non croissante";
      return false;
    }
  }
  return true;
}

// Skips the type name that precedes the table.
bool lireNom(std::istream& flux, std::string& motif)
{
  std::string nom;
  if (flux >> nom) return true;
  motif = "valeur vide";
  return false;
}

} // namespace

// ---------------------------------------------------------------------------
// CourbeTabulee

CourbeTabulee::CourbeTabulee(Exemplaire e) : Fonction(e)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

Fonction* CourbeTabulee::creeSiNom(const std::string& nom) const
{
  return nom == nomType ? new CourbeTabulee() : nullptr;
}

double CourbeTabulee::evalue(double x) const
{
  if (abscisses.empty()) return std::nan("");
  double v;
  interpoleLignes(valeurs.data(), 1, encadre(abscisses.data(), nbPoints, 1, x), &v);
  return v;
}

int CourbeTabulee::lire(std::istream& flux)
{
  motifRefus.clear();
  nbPoints = -1;
  abscisses.clear();
  valeurs.clear();
  int n = 0;
  if (lireNom(flux, motifRefus) && lireCompte(flux, n, 1, "points", motifRefus) &&
      lireLignes(flux, n, 1, 1, abscisses, valeurs, motifRefus) && abscissesOrdonnees(abscisses, motifRefus)) {
    nbPoints = n;
    return n;
  }
  abscisses.clear();
  valeurs.clear();
  return -1;
}

int CourbeTabulee::ecrire(std::ostream& flux) const
{
  flux << nomType << ' ' << nbPoints << '\n';
  for (int i = 0; i < nbPoints; ++i) flux << abscisses[i] << ' ' << valeurs[i] << '\n';
  return nbPoints;
}

// ---------------------------------------------------------------------------
// CourbeTabN

CourbeTabN::CourbeTabN(Exemplaire e) : Fonction(e)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

Fonction* CourbeTabN::creeSiNom(const std::string& nom) const
{
  return nom == nomType ? new CourbeTabN() : nullptr;
}

void CourbeTabN::evalueTout(double x, double* sortie) const
{
  if (abscisses.empty()) return;
  interpoleLignes(valeurs.data(), nbComposantes, encadre(abscisses.data(), nbPoints, 1, x), sortie);
}

int CourbeTabN::lire(std::istream& flux)
{
  motifRefus.clear();
  nbPoints = nbComposantes = -1;
  abscisses.clear();
  valeurs.clear();
  int n = 0, m = 0;
  if (lireNom(flux, motifRefus) && lireCompte(flux, n, 1, "points", motifRefus) &&
      lireCompte(flux, m, 1, "composantes", motifRefus) && lireLignes(flux, n, 1, m, abscisses, valeurs, motifRefus) &&
      abscissesOrdonnees(abscisses, motifRefus)) {
    nbPoints = n;
    nbComposantes = m;
    return n;
  }
  abscisses.clear();
  valeurs.clear();
  return -1;
}

int CourbeTabN::ecrire(std::ostream& flux) const
{
  flux << nomType << ' ' << nbPoints << ' ' << nbComposantes << '\n';
  for (int i = 0; i < nbPoints; ++i) {
    flux << abscisses[i];
    for (int j = 0; j < nbComposantes; ++j) flux << '\t' << donneValeurLigne(i, j);
    flux << '\n';
  }
  return nbPoints;
}

// ---------------------------------------------------------------------------
// CourbeTabuleeMulti

CourbeTabuleeMulti::CourbeTabuleeMulti(Exemplaire e) : Fonction(e)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

Fonction* CourbeTabuleeMulti::creeSiNom(const std::string& nom) const
{
  return nom == nomType ? new CourbeTabuleeMulti() : nullptr;
}

void CourbeTabuleeMulti::evalueTout(double x, double* sortie) const
{
  if (nbLignes < 1) return;
  const Encadrement e = nbColonnesX > 0 ? encadre(valeursX.data(), nbLignes, 1, x) : Encadrement{};
  interpoleLignes(valeursY.data(), nbColonnesY, e, sortie);
}

void CourbeTabuleeMulti::alloue()
{
  // Counts still at -1 (never set) allocate nothing.
  auto taille = [](int a, int b) { return static_cast<std::size_t>(std::max(a, 0)) * std::max(b, 0); };
  valeursX.assign(taille(nbLignes, nbColonnesX), 0.0);
  valeursY.assign(taille(nbLignes, nbColonnesY), 0.0);
}

int CourbeTabuleeMulti::lire(std::istream& flux)
{
  motifRefus.clear();
  nbLignes = nbColonnesX = nbColonnesY = -1;
  valeursX.clear();
  valeursY.clear();
  int n = 0, nx = 0, ny = 0;
  // The rows are not checked for order here: a multi-input table is a grid
  // whose layout its users check (see Tabulation).
  if (lireNom(flux, motifRefus) && lireCompte(flux, n, 1, "lignes", motifRefus) &&
      lireCompte(flux, nx, 0, "colonnes X", motifRefus) && lireCompte(flux, ny, 0, "colonnes Y", motifRefus) &&
      lireLignes(flux, n, nx, ny, valeursX, valeursY, motifRefus)) {
    nbLignes = n;
    nbColonnesX = nx;
    nbColonnesY = ny;
    return n;
  }
  valeursX.clear();
  valeursY.clear();
  return -1;
}

int CourbeTabuleeMulti::ecrire(std::ostream& flux) const
{
  flux << nomType << ' ' << nbLignes << ' ' << nbColonnesX << ' ' << nbColonnesY << '\n';
  for (int i = 0; i < nbLignes; ++i) {
    for (int c = 0; c < nbColonnesX; ++c) flux << '\t' << valeurX(i, c);
    for (int c = 0; c < nbColonnesY; ++c) flux << '\t' << valeurY(i, c);
    flux << '\n';
  }
  return nbLignes;
}

// ---------------------------------------------------------------------------
// Registration: static prototypes, living until the process ends.

void enregistreCourbeTabulee()
{
  static CourbeTabulee prototype(exemplaire);
}

void enregistreCourbeTabN()
{
  static CourbeTabN prototype(exemplaire);
}

void enregistreCourbeTabuleeMulti()
{
  static CourbeTabuleeMulti prototype(exemplaire);
}
