#include "geometrie/ver/DistributionsNewVER.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Aleatoire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A list or a table sized by a count of the block holds at most this many
// values: a count beyond it is refused before it sizes anything.
constexpr long long nbValeursMaximum = 1LL << 28;

// The generator gives one of 32768 integers r, u = r / 32767: the
// functions of u the laws need are tabulated once per r, so a draw costs a
// lookup and gives the very double the formula gives.
struct TablesUniformes {
  double racineLog[tirageAleatoireMax + 1];  // sqrt(-2 ln u), r > 0
  double cosinus[tirageAleatoireMax + 1];    // cos(2 pi u)
  double moinsLog[tirageAleatoireMax + 1];   // -ln u, r > 0
  double tangente[tirageAleatoireMax + 1];   // tan(pi (u - 1/2)), 0 < r < 32767
  TablesUniformes()
  {
    for (int r = 0; r <= tirageAleatoireMax; ++r) {
      const double u = r / 32767.0;
      racineLog[r] = r > 0 ? std::sqrt(-2.0 * std::log(u)) : 0.0;
      cosinus[r] = std::cos(6.283185307179586 * u);
      moinsLog[r] = r > 0 ? -std::log(u) : 0.0;
      tangente[r] = r > 0 && r < tirageAleatoireMax ? std::tan(3.141592653589793 * (u - 0.5)) : 0.0;
    }
  }
};

const TablesUniformes& tables()
{
  static const TablesUniformes t;
  return t;
}

// A draw r > 0 (u positive).
int tiragePositif()
{
  int r = tirageAleatoire();
  while (r == 0) r = tirageAleatoire();
  return r;
}

double uniformePositive() { return tiragePositif() / 32767.0; }

// Box-Muller from u1 then u2, both positive.
double normaleCentree()
{
  const TablesUniformes& t = tables();
  const int r1 = tiragePositif();
  const int r2 = tiragePositif();
  return t.racineLog[r1] * t.cosinus[r2];
}

double ramene(double v, double bas, double haut) { return v < bas ? bas : (v > haut ? haut : v); }

// The entry of component j selected by u over w (entry k at j + k d), or -1.
int selectionne(double u, const std::vector<double>& w, int m, int d, int j)
{
  double S = 0.0;
  for (int k = 0; k < m; ++k) {
    const double wk = w[static_cast<std::size_t>(j) + static_cast<std::size_t>(k) * d];
    if (S < u && u <= S + wk) return k;
    S += wk;
  }
  return -1;
}

template <class F>
double* tireVecteurs(int nombre, int d, F&& composante)
{
  const std::size_t n = nombre > 0 ? static_cast<std::size_t>(nombre) : 0;
  double* v = new double[n * static_cast<std::size_t>(d)];
  for (std::size_t i = 0; i < n; ++i)
    for (int j = 0; j < d; ++j) v[i * d + j] = composante(j);
  return v;
}

// Key reading of one law's block. Messages marked `maitre` are printed by
// the master alone, the others by every process; all end the run.
class LecteurLoi
{
public:
  LecteurLoi(ManagerDeFichier* bloc, const char* loi) : bloc(bloc), loi(loi) {}

  bool existe(const char* cle) const { return bloc->existeCle(std::string(cle)); }

  [[noreturn]] void refuse(bool maitre, const char* message) const
  {
    ErreurFatalePartagee(!maitre || estProcesseurMaitre(), "%s\n", message);
  }

  // "Data.Dimension", 1 when absent; it must be positive.
  int dimension() const
  {
    const int d = entierPositif("Data.Dimension", 1);
    return d;
  }

  // A positive count of the block, `defaut` when absent.
  int entierPositif(const char* cle, int defaut) const
  {
    int n = defaut;
    if (existe(cle)) bloc->lireCleFormatee(n, std::string(cle));
    if (n <= 0 || n > nbValeursMaximum)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Distribution %s : la cle \"%s\" doit etre un entier positif (%d)\n",
                           loi, cle, n);
    return n;
  }

  // The required count `cle` (message `absente` on every process when
  // missing), checked positive.
  int compte(const char* cle, const char* absente) const
  {
    if (!existe(cle)) refuse(false, absente);
    return entierPositif(cle, 0);
  }

  // n = a x b reals of `cle` when present (true), else false. The values
  // are appended as they are read, so a count never sizes an allocation
  // before its values are there; fewer values end the run.
  bool liste(const char* cle, long long a, long long b, std::vector<double>& v) const
  {
    v.clear();
    if (!existe(cle)) return false;
    const long long n = a * b;
    if (n > nbValeursMaximum)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Distribution %s : la cle \"%s\" attend trop de valeurs (%lld)\n",
                           loi, cle, n);
    std::istream* flux = bloc->ouvreFluxCle(std::string(cle));
    double x = 0.0;
    while (static_cast<long long>(v.size()) < n && *flux >> x) v.push_back(x);
    bloc->fermeFlux(cle, flux);
    if (static_cast<long long>(v.size()) < n)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Distribution %s : la cle \"%s\" attend %lld valeurs, %zu lues\n",
                           loi, cle, n, v.size());
    return true;
  }

  // The same for a required key.
  void exige(const char* cle, long long a, long long b, std::vector<double>& v, bool maitre, const char* absente) const
  {
    if (!liste(cle, a, b, v)) refuse(maitre, absente);
  }

  // Each component's m weights (entry k at j + k d) add up to 1 within
  // 1e-6; otherwise `debut`, the component, " eme variable est differente
  // de 1!" on every process.
  void verifieSommes(const std::vector<double>& w, int m, int d, const char* debut) const
  {
    for (int j = 0; j < d; ++j) {
      double somme = 0.0;
      for (int k = 0; k < m; ++k) somme += w[static_cast<std::size_t>(j) + static_cast<std::size_t>(k) * d];
      if (!(std::fabs(somme - 1.0) < 1e-6)) ErreurFatalePartagee(true, "%s%d eme variable est differente de 1!\n", debut, j);
    }
  }

private:
  ManagerDeFichier* bloc;
  const char* loi;
};

void imprimeNomLoi(const char* nom)
{
  if (modeVerbeux) std::printf("%s\n", nom);
}

// The m values (edges) of every component of a "Discrete" or "Histogramme"
// law: evenly spaced over the bounds, or read from "Data.Valeurs" (the
// bounds then the first and last value of each component).
void lisValeursOuBornes(const LecteurLoi& lecteur, int m, int d, std::vector<double>& bornes, std::vector<double>& valeurs,
                        const char* absentes)
{
  if (lecteur.liste("Data.Bornes", 2, d, bornes)) {
    valeurs.assign(static_cast<std::size_t>(m) * d, 0.0);
    for (int j = 0; j < d; ++j)
      for (int k = 0; k < m; ++k) {
        // One value alone is the lower bound.
        const double pas = m > 1 ? (bornes[d + j] - bornes[j]) / (m - 1) : 0.0;
        valeurs[static_cast<std::size_t>(j) + static_cast<std::size_t>(k) * d] = bornes[j] + k * pas;
      }
    return;
  }
  if (!lecteur.liste("Data.Valeurs", m, d, valeurs)) lecteur.refuse(true, absentes);
  // The bounds are the smallest and the largest value (the first and the
  // last when the list is sorted): a sphere packing starts every search
  // from the largest radius the law can give.
  bornes.assign(2 * static_cast<std::size_t>(d), 0.0);
  for (int j = 0; j < d; ++j) {
    bornes[j] = bornes[d + j] = valeurs[j];
    for (int k = 1; k < m; ++k) {
      const double v = valeurs[static_cast<std::size_t>(j) + static_cast<std::size_t>(k) * d];
      bornes[j] = std::min(bornes[j], v);
      bornes[d + j] = std::max(bornes[d + j], v);
    }
  }
}

} // namespace

// ---------------------------------------------------------------- Uniforme

DistributionNewVERUniforme::DistributionNewVERUniforme(Exemplaire e) : DistributionNewVERDefaut(e, "Uniforme")
{
  imprimeNomLoi("Uniforme");
}

DistributionNewVERUniforme::DistributionNewVERUniforme(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
{
  const LecteurLoi l(bloc, "Uniforme");
  dimension = l.dimension();
  l.exige("Data.Bornes", 2, dimension, bornes, true, "Probleme : Distribution Uniforme sans cle \"Data.Bornes\" !");
}

double DistributionNewVERUniforme::composante(int j)
{
  return bornes[j] + uniformeAleatoire() * (bornes[dimension + j] - bornes[j]);
}

double* DistributionNewVERUniforme::tireValeurs(int nombre)
{
  return tireVecteurs(nombre, dimension, [this](int j) { return composante(j); });
}

// ---------------------------------------------------------------- Discrete

DistributionNewVERDiscrete::DistributionNewVERDiscrete(Exemplaire e) : DistributionNewVERDefaut(e, "Discrete")
{
  imprimeNomLoi("Discrete");
}

DistributionNewVERDiscrete::DistributionNewVERDiscrete(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
{
  const LecteurLoi l(bloc, "Discrete");
  dimension = l.dimension();
  nbValeurs = l.compte("Data.NbValeurs", "Probleme : Distribution discrete sans cle \"Data.NbValeurs\" !");
  lisValeursOuBornes(l, nbValeurs, dimension, bornes, valeurs,
                     "Probleme : Distribution Discrete sans cle \"Data.Bornes\" ou \"Data.Valeurs\" !");
  l.exige("Data.Probs", nbValeurs, dimension, probabilites, false,
          "Probleme : Distribution Discrete sans cle \"Data.Probs\" !");
  l.verifieSommes(probabilites, nbValeurs, dimension, "Probleme : la somme des probabilites discretes pour la ");
}

double DistributionNewVERDiscrete::composante(int j)
{
  const double u = uniformeAleatoire();
  if (u == 0.0) return valeurs[j];
  const int k = selectionne(u, probabilites, nbValeurs, dimension, j);
  return k < 0 ? 0.0 : valeurs[static_cast<std::size_t>(j) + static_cast<std::size_t>(k) * dimension];
}

double* DistributionNewVERDiscrete::tireValeurs(int nombre)
{
  return tireVecteurs(nombre, dimension, [this](int j) { return composante(j); });
}

// ------------------------------------------------------------- Histogramme

DistributionNewVERHistogramme::DistributionNewVERHistogramme(Exemplaire e) : DistributionNewVERDefaut(e, "Histogramme")
{
  imprimeNomLoi("Histogramme");
}

DistributionNewVERHistogramme::DistributionNewVERHistogramme(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
{
  const LecteurLoi l(bloc, "Histogramme");
  dimension = l.dimension();
  nbValeurs = l.compte("Data.NbValeurs", "Probleme : Distribution Histogramme sans cle \"Data.NbValeurs\" !");
  lisValeursOuBornes(l, nbValeurs, dimension, bornes, aretes,
                     "Probleme : Distribution Histogramme sans cle \"Data.Bornes\" ou \"Data.Valeurs\" !");
  l.exige("Data.Probs", nbValeurs - 1, dimension, probabilites, false,
          "Probleme : Distribution Histogramme sans cle \"Data.Probs\" !");
  l.verifieSommes(probabilites, nbValeurs - 1, dimension, "Probleme : la somme des probabilites Histogrammes pour la ");
}

double DistributionNewVERHistogramme::composante(int j)
{
  const double u = uniformeAleatoire();
  if (u == 0.0) return aretes[j];
  const int k = selectionne(u, probabilites, nbValeurs - 1, dimension, j);
  if (k < 0) return 0.0;
  const double a = aretes[static_cast<std::size_t>(j) + static_cast<std::size_t>(k) * dimension];
  const double b = aretes[static_cast<std::size_t>(j) + static_cast<std::size_t>(k + 1) * dimension];
  return a + uniformeAleatoire() * (b - a);
}

double* DistributionNewVERHistogramme::tireValeurs(int nombre)
{
  return tireVecteurs(nombre, dimension, [this](int j) { return composante(j); });
}

// ----------------------------------------------------------------- Normale

DistributionNewVERNormale::DistributionNewVERNormale(Exemplaire e) : DistributionNewVERDefaut(e, "Normale")
{
  imprimeNomLoi("Normale");
}

DistributionNewVERNormale::DistributionNewVERNormale(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
{
  const LecteurLoi l(bloc, "Normale");
  dimension = l.dimension();
  l.exige("Data.Bornes", 2, dimension, bornes, true, "Probleme : Distribution Normale sans cle \"Data.Bornes\" !");
  l.exige("Data.Moyenne", 1, dimension, moyennes, false, "Probleme : Distribution Normale sans cle \"Data.Moyenne\" !");
  l.exige("Data.EcartType", 1, dimension, ecartsTypes, false,
          "Probleme : Distribution Normale sans cle \"Data.EcartType\" !");
}

double DistributionNewVERNormale::composante(int j, double f)
{
  // f = 1/2 scales the deviation by 1/sqrt(2): sqrt(f) is the factor.
  const double v = f * moyennes[j] + std::sqrt(f) * ecartsTypes[j] * normaleCentree();
  return ramene(v, f * bornes[j], f * bornes[dimension + j]);
}

double* DistributionNewVERNormale::tireValeurs(int nombre)
{
  return tireVecteurs(nombre, dimension, [this](int j) { return composante(j, 1.0); });
}

// ------------------------------------------------------------- MultiModale

DistributionNewVERMultiModale::DistributionNewVERMultiModale(Exemplaire e) : DistributionNewVERDefaut(e, "MultiModale")
{
  imprimeNomLoi("MultiModale");
}

DistributionNewVERMultiModale::DistributionNewVERMultiModale(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
{
  const LecteurLoi l(bloc, "MultiModale");
  dimension = l.dimension();
  nbModes = l.compte("Data.NombreGauss", "Probleme : Distribution MultiModale sans cle \"Data.NombreGauss\" !");
  l.exige("Data.Bornes", 2, dimension, bornes, true, "Probleme : Distribution MultiModale sans cle \"Data.Bornes\" !");
  l.exige("Data.Moyenne", nbModes, dimension, moyennes, false,
          "Probleme : Distribution MultiModale sans cle \"Data.Moyenne\" !");
  l.exige("Data.EcartType", nbModes, dimension, ecartsTypes, false,
          "Probleme : Distribution MultiModale sans cle \"Data.EcartType\" !");
  l.exige("Data.CoefMelange", nbModes, dimension, coefficients, false,
          "Probleme : Distribution MultiModale sans cle \"Data.CoefMelange\" !");
  l.verifieSommes(coefficients, nbModes, dimension,
                  "Probleme : la somme des coefficients de mélange de la loi multiModale pour la ");
}

double DistributionNewVERMultiModale::composante(int j, double f)
{
  const int k = selectionne(uniformePositive(), coefficients, nbModes, dimension, j);
  if (k < 0) return 0.0;
  const std::size_t e = static_cast<std::size_t>(j) + static_cast<std::size_t>(k) * dimension;
  const double v = f * moyennes[e] + std::sqrt(f) * ecartsTypes[e] * normaleCentree();
  return ramene(v, f * bornes[j], f * bornes[dimension + j]);
}

double* DistributionNewVERMultiModale::tireValeurs(int nombre)
{
  return tireVecteurs(nombre, dimension, [this](int j) { return composante(j, 1.0); });
}

// -------------------------------------------------------------- LogNormale

DistributionNewVERLogNormale::DistributionNewVERLogNormale(Exemplaire e) : DistributionNewVERDefaut(e, "LogNormale")
{
  imprimeNomLoi("LogNormale");
}

DistributionNewVERLogNormale::DistributionNewVERLogNormale(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
{
  const LecteurLoi l(bloc, "LogNormale");
  dimension = l.dimension();
  l.exige("Data.Bornes", 2, dimension, bornes, true, "Probleme : Distribution LogNormale sans cle \"Data.Bornes\" !");
  l.exige("Data.Moyenne", 1, dimension, moyennes, false,
          "Probleme : Distribution LogNormale sans cle \"Data.Moyenne\" !");
  l.exige("Data.EcartType", 1, dimension, ecartsTypes, false,
          "Probleme : Distribution LogNormale sans cle \"Data.EcartType\" !");
}

double DistributionNewVERLogNormale::composante(int j)
{
  return ramene(std::exp(moyennes[j] + ecartsTypes[j] * normaleCentree()), bornes[j], bornes[dimension + j]);
}

double* DistributionNewVERLogNormale::tireValeurs(int nombre)
{
  return tireVecteurs(nombre, dimension, [this](int j) { return composante(j); });
}

// ------------------------------------------------------------------ Cauchy

DistributionNewVERCauchy::DistributionNewVERCauchy(Exemplaire e) : DistributionNewVERDefaut(e, "Cauchy")
{
  imprimeNomLoi("Cauchy");
}

DistributionNewVERCauchy::DistributionNewVERCauchy(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
{
  const LecteurLoi l(bloc, "Cauchy");
  dimension = l.dimension();
  l.exige("Data.Bornes", 2, dimension, bornes, true, "Probleme : Distribution Cauchy sans cle \"Data.Bornes\" !");
  l.exige("Data.Position", 1, dimension, positions, false,
          "Probleme : Distribution Cauchy sans cle \"Data.Position\" !");
  l.exige("Data.Echelle", 1, dimension, echelles, false, "Probleme : Distribution Cauchy sans cle \"Data.Echelle\" !");
}

double DistributionNewVERCauchy::composante(int j)
{
  // u stays inside (0, 1), where the tangent is finite.
  int r = tirageAleatoire();
  while (r == 0 || r == tirageAleatoireMax) r = tirageAleatoire();
  const double v = positions[j] + echelles[j] * tables().tangente[r];
  return ramene(v, bornes[j], bornes[dimension + j]);
}

double* DistributionNewVERCauchy::tireValeurs(int nombre)
{
  return tireVecteurs(nombre, dimension, [this](int j) { return composante(j); });
}

// ----------------------------------------------------------- Exponentielle

DistributionNewVERExponentielle::DistributionNewVERExponentielle(Exemplaire e)
  : DistributionNewVERDefaut(e, "Exponentielle")
{
  imprimeNomLoi("Exponentielle");
}

DistributionNewVERExponentielle::DistributionNewVERExponentielle(ManagerDeFichier* bloc) : DistributionNewVERDefaut(bloc)
{
  const LecteurLoi l(bloc, "Exponentielle");
  dimension = l.dimension();
  l.exige("Data.Bornes", 2, dimension, bornes, true,
          "Probleme : Distribution Exponentielle sans cle \"Data.Bornes\" !");
  l.exige("Data.Lambda", 1, dimension, lambdas, false,
          "Probleme : Distribution Exponentielle sans cle \"Data.Lambda\" !");
}

double DistributionNewVERExponentielle::composante(int j)
{
  return ramene(tables().moinsLog[tiragePositif()] / lambdas[j], bornes[j], bornes[dimension + j]);
}

double* DistributionNewVERExponentielle::tireValeurs(int nombre)
{
  return tireVecteurs(nombre, dimension, [this](int j) { return composante(j); });
}

void enregistreDistributionsNewVER()
{
  new DistributionNewVERUniforme(exemplaire);
  new DistributionNewVERDiscrete(exemplaire);
  new DistributionNewVERHistogramme(exemplaire);
  new DistributionNewVERNormale(exemplaire);
  new DistributionNewVERMultiModale(exemplaire);
  new DistributionNewVERLogNormale(exemplaire);
  new DistributionNewVERCauchy(exemplaire);
  new DistributionNewVERExponentielle(exemplaire);
}
