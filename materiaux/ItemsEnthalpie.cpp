/*
 * Converts enthalpy to temperature, solid fraction and dT/dH at one point, and temperature back to
 * enthalpy, from phases, curves and diagram constants read in a microsegregation file. The reading
 * step fixes the phase numbering, the model number and the tables; calcule() then gathers the
 * point's inputs into a shared state, dispatches on the model number and writes the outputs, with
 * options deciding which inputs and outputs exist. The models go from a lever rule on a tabulated
 * path to Scheil and Wang-Beckermann laws, the harder ones solved by root searches that call back
 * into the object. TS, TL, HS, HL, L and the search work areas are members rewritten during the
 * calculation, so one object can treat one point at a time.
 */
#include "materiaux/ItemsEnthalpie.h"

#include "champs/ItemChamp.h"
#include "donnees/Fonction.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/tables/TableLineaire.h"
#include "materiaux/ItemMateriau.h"
#include "materiaux/ResolutionCellules.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <istream>

namespace nuv {

namespace items_enthalpie {

// The regula falsi loops stop after this many steps at the latest; each step
// keeps the root bracketed, so the last iterate is inside the bracket.
constexpr int iterationsFaussePosition = 200;

// Regula falsi on the bracket [tb, th] (tb < th), whose residuals rb and rh
// have opposite signs, until `atteint` accepts the residual, the bracket has
// shrunk to the rounding of the temperature, or the iterations run out; t and
// r are the last iterate and its residual, dTdH the secant of the last two
// iterates. An end kept twice in a row has its residual halved (the Illinois
// rule): on a steep solidification path plain regula falsi keeps one end
// fixed and creeps towards the root from the other. Where the enthalpy rises
// by 1e9 per degree, two neighbouring temperatures are further apart in H
// than an absolute tolerance: the bracket's collapse is then the answer.
// Returns false when the iterations ran out first.
template <class Residu, class Critere>
bool faussePosition(Residu&& residu, double tb, double rb, double th, double rh, Critere&& atteint, double& t,
                    double& r, double& dTdH)
{
  int dernierCote = 0; // -1: the low end moved last, +1: the high end
  for (int it = 0; it < iterationsFaussePosition; ++it) {
    // The test comes before the step: a starting residual that the criterion accepts returns at
    // once, with t, r and dTdH as the caller set them. The caller must therefore initialise all
    // three.
    if (atteint(r) || th - tb <= 1e-14 * std::max(1.0, std::fabs(t))) return true;
    // The chord's zero. With tb = 1000, rb = -30, th = 1100 and rh = 10, tn = 1000 + 30 * 100 / 40
    // = 1075. Opposite signs keep the denominator away from 0 and tn inside the bracket.
    const double tn = tb - rb * (th - tb) / (rh - rb);
    const double rn = residu(tn);
    // Two equal residuals would divide by zero; the previous slope is kept instead.
    if (rn != r) dTdH = (tn - t) / (rn - r);
    t = tn;
    r = rn;
    // An exact zero belongs to neither side of the bracket. The test after the loop sees r = 0 and
    // accepts it under both criteria used here.
    if (rn == 0.0) break;
    if ((rn < 0.0) == (rb < 0.0)) {
      tb = tn;
      rb = rn;
      // Halving alters the stored weight of the end, not r, and keeps its sign, so the side test
      // above still holds. With rb = -30, rh going from 10 to 5 moves the next estimate from 75%
      // to about 86% of the bracket, nearer the end that stayed.
      if (dernierCote == -1) rh *= 0.5;
      dernierCote = -1;
    } else {
      th = tn;
      rh = rn;
      if (dernierCote == 1) rb *= 0.5;
      dernierCote = 1;
    }
  }
  // The iterate of the last step has not been through the test at the top of the loop, so it is
  // judged here.
  return atteint(r) || th - tb <= 1e-14 * std::max(1.0, std::fabs(t));
}

// Up to `n` words of key `cle` of `bloc`, one read at a time (the count
// never sizes anything before the words are there); the stream runs on past
// the key's value, so a brace ends the list.
std::vector<std::string> lireNomsPhases(ManagerDeFichier& bloc, const char* cle, int n)
{
  std::vector<std::string> mots;
  std::istream* flux = bloc.ouvreFluxCle(cle);
  for (int i = 0; i < n; ++i) {
    std::string mot;
    // A successful read gives at least one character, so mot[0] exists. A list that is too short
    // returns fewer than n words without an error; callers that need the exact number compare
    // sizes.
    if (!(*flux >> mot) || mot[0] == '}' || mot[0] == '{') break;
    mots.push_back(mot);
  }
  bloc.fermeFluxCle(flux, cle);
  return mots;
}

// The count of key `cle` (which must exist: a missing one is the stream's
// "Cle introuvable"), refused unless at least `minimum`.
int lireNombrePhases(ManagerDeFichier& bloc, const char* cle, int minimum, const std::string& nomFichier)
{
  int n = 0;
  std::istream* flux = bloc.ouvreFluxCle(cle);
  *flux >> n;
  // The state is noted before fermeFluxCle takes the stream back.
  const bool lu = static_cast<bool>(*flux);
  bloc.fermeFluxCle(flux, cle);
  // A failed read may leave n at 0, which a minimum of 0 would let through; lu is what tells an
  // unreadable count from a genuine 0.
  if (!lu || n < minimum)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : %s du fichier %s n'est pas un nombre au moins egal a %d\n",
                         ISEnthalpieTemperature::nomClasse, cle, nomFichier.c_str(), minimum);
  return n;
}

// The curve of key `cle` of `bloc` as a table in kelvin.
std::unique_ptr<TableLineaire> lireCourbeKelvin(ManagerDeFichier& bloc, const std::string& cle, const char* ou)
{
  std::unique_ptr<Fonction> courbe(creeFonctionTabulee(bloc, cle));
  if (courbe->donneNbColonnes() != 1 || courbe->donneNbPoints() < 1)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : la courbe %s du bloc %s n'a pas une valeur par abscisse (ou pas de point)\n",
                         ISEnthalpieTemperature::nomClasse, cle.c_str(), ou);
  // Room for two numbers per point, the abscissa and the ordinate.
  auto table = std::make_unique<TableLineaire>(2 * courbe->donneNbPoints());
  table->setValeurs(courbe->donneAbscisses(), courbe->donneValeurs());
  // The file's abscissas are shifted once, here, so that tables can be compared directly with TS,
  // TL and the kelvin temperatures of the models.
  table->decaleAbscisses(decalageCelsiusKelvin);
  return table;
}

// The integral of the table from b to a (0 when a < b), the table held at
// its end values outside its range.
double integraleTable(const TableLineaire& t, double a, double b)
{
  // The enthalpies below integrate from 0 K, so a negative temperature contributes 0 rather than a
  // negative heat.
  if (a < b) return 0.0;
  const int n = t.taille();
  if (n == 1) return t.ordonnee(0) * (a - b);
  // The primitive from the first abscissa.
  const auto primitive = [&](double x) {
    // Below the first abscissa the primitive is negative, which makes the difference at the end
    // right for a lower bound outside the table. For points (300, 2) and (400, 4) with b = 0 and a
    // = 350: primitive(350) = 0.5 * (2 + 3) * 50 = 125, primitive(0) = 2 * (-300) = -600, and the
    // integral is 725.
    if (x <= t.abscisse(0)) return t.ordonnee(0) * (x - t.abscisse(0));
    double somme = 0.0;
    for (int i = 1; i < n; ++i) {
      const double x0 = t.abscisse(i - 1), x1 = t.abscisse(i), y0 = t.ordonnee(i - 1), y1 = t.ordonnee(i);
      if (x <= x1) {
        // Two equal abscissas describe a jump; the test avoids dividing by their zero distance.
        const double y = x1 > x0 ? y0 + (y1 - y0) * (x - x0) / (x1 - x0) : y1;
        return somme + 0.5 * (y0 + y) * (x - x0);
      }
      somme += 0.5 * (y0 + y1) * (x1 - x0);
    }
    return somme + t.ordonnee(n - 1) * (x - t.abscisse(n - 1));
  };
  return primitive(a) - primitive(b);
}

}  // namespace items_enthalpie

using namespace items_enthalpie;

// --- Construction and reading ------------------------------------------------------

ISEnthalpieTemperature::ISEnthalpieTemperature(Exemplaire e) : ItemSolveur(e, nomClasse) { imprimeNomItem(nomClasse); }

// For derived items: the name is not printed here, since the derived constructor prints its own.
ISEnthalpieTemperature::ISEnthalpieTemperature(Exemplaire e, const char* nom) : ItemSolveur(e, nom) {}

// The block does not hold the material data itself: its key Fichier leads to the microsegregation
// file, and everything is read from there.
ISEnthalpieTemperature::ISEnthalpieTemperature(ManagerDeFichier* bloc)
{
  if (!bloc) ErreurFatale("Erreur : %s : pas de bloc de donnees\n", nomClasse);
  std::unique_ptr<ManagerDeFichier> cle(bloc->existeCle("Fichier") ? bloc->creeManagerCle("Fichier") : nullptr);
  if (!cle)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : la cle Fichier (le fichier de microsegregation) n'existe pas\n", nomClasse);
  const std::string nom(cle->getNomFichier());
  // The file is checked before a ManagerDeFichier is built on its name.
  exigeFichierLisible(nom, "ISEnthalpieTemperature", "de microsegregation");
  ManagerDeFichier fichier{nom};
  lireFichierMicrosegregation(fichier);
}

// Reads the same file without a data block; the material factory registered at the end of the
// namespace builds its objects this way.
ISEnthalpieTemperature::ISEnthalpieTemperature(const std::string& nom)
{
  exigeFichierLisible(nom, "ISEnthalpieTemperature", "de microsegregation");
  ManagerDeFichier fichier(nom);
  lireFichierMicrosegregation(fichier);
}

// Defaulted here, where TableLineaire is a complete type, as the unique_ptr members need in order
// to delete their tables.
ISEnthalpieTemperature::~ISEnthalpieTemperature() = default;

const std::string& ISEnthalpieTemperature::donneNomClasse() const
{
  // Static because the method returns a reference to it.
  static const std::string nom(nomClasse);
  return nom;
}

ItemSolveur* ISEnthalpieTemperature::CloneMDF(ManagerDeFichier* bloc) const { return new ISEnthalpieTemperature(bloc); }
// Takes nothing from this object: the new item has read no file, and calcule() refuses an item
// whose modele is negative.
ItemSolveur* ISEnthalpieTemperature::Clone() const { return new ISEnthalpieTemperature(); }

// The order of the sections matters: the options choose between models and make the diagram
// compulsory, the phase names are the keys of the curves, and the final checks need both the model
// and the curves. An optional key that is absent leaves its member at its initial value.
void ISEnthalpieTemperature::lireFichierMicrosegregation(ManagerDeFichier& fichier)
{
  const bool maitre = estProcesseurMaitre();
  nomFichier = fichier.getNomFichier();
  // nf points into nomFichier, which must not be modified before this method ends.
  const char* const nf = nomFichier.c_str();
  if (fichier.existeCle("CouplageCAFE")) fichier.lireCleFormatee(couplageCAFE, "CouplageCAFE");
  if (fichier.existeCle("Segregation")) fichier.lireCleFormatee(segregation, "Segregation");
  if (fichier.existeCle("DomaineLimite")) fichier.lireCleFormatee(domaineLimite, "DomaineLimite");

  // The primary phases.
  if (!fichier.existeCle("PhasesPrimaires"))
    ErreurFatalePartagee(maitre, "Erreur : La cle PhasesPrimaires est introuvable (fichier %s)\n", nf);
  {
    std::unique_ptr<ManagerDeFichier> bloc(fichier.creeManagerCle("PhasesPrimaires"));
    // At least one primary phase is required because phase 0 is used without a test throughout the
    // class.
    nbPrimaires = lireNombrePhases(*bloc, "NbPhasesPrimaires", 1, nomFichier);
    if (!bloc->existeCle("NomPhasesPrimaires"))
      ErreurFatalePartagee(maitre, "Erreur: la cle NomPhasesPrimaires n'existe pas (fichier %s)\n", nf);
    // At most nbPrimaires words are read, so surplus names are ignored while missing ones are
    // refused below.
    nomsPrimaires = lireNomsPhases(*bloc, "NomPhasesPrimaires", nbPrimaires);
    if (static_cast<int>(nomsPrimaires.size()) != nbPrimaires)
      ErreurFatalePartagee(maitre, "Erreur : %s : NbPhasesPrimaires vaut %d mais NomPhasesPrimaires du fichier %s n'a "
                           "que %d noms\n", nomClasse, nbPrimaires, nf, static_cast<int>(nomsPrimaires.size()));
    if (bloc->existeCle("Type")) {
      const std::vector<std::string> types = lireNomsPhases(*bloc, "Type", nbPrimaires);
      // Types match names by position. "Solide Liquide" gives indiceLiquide = 1 and leaves
      // indiceAir alone; words other than air and liquid are ignored, a shorter list is accepted,
      // and the last match wins if a type is repeated.
      for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i] == "Air" || types[i] == "air") indiceAir = static_cast<int>(i);
        if (types[i] == "Liquide" || types[i] == "liquide") indiceLiquide = static_cast<int>(i);
      }
    }
  }
  // Without a declared liquid, phase 0 stands for both states: index 0 makes its own curves supply
  // the liquid heat capacity and the latent heat. The CAFE coupling needs a distinct liquid
  // fraction, so it cannot do this.
  if (indiceLiquide < 0) {
    if (couplageCAFE) ErreurFatalePartagee(maitre, "Erreur: aucune phase liquide definie (fichier %s)\n", nf);
    indiceLiquide = 0;
  }

  // The model.
  std::string nomModele = "Leviers";
  if (fichier.existeCle("Microsegregation")) fichier.lireCleFormatee(nomModele, "Microsegregation");
  // The lever rule has two forms: model 0 follows the tabulated path of phase 0, and model 1 the
  // binary diagram, as soon as segregation or the CAFE coupling is on.
  if (nomModele == "Leviers" || nomModele == "leviers")
    modele = segregation != 0.0 || couplageCAFE ? 1 : 0;
  else if (nomModele == "Scheil" || nomModele == "scheil") {
    if (segregation != 0.0)
      ErreurFatalePartagee(maitre, "Erreur: impossible de faire de la macrosegregation avec Gulliver-Scheil\n"
                                   "Utiliser a la place WB avec Ds=0 et Dl grand.\n");
    modele = 2;
  } else if (nomModele == "WB" || nomModele == "wb")
    modele = 4;
  else if (nomModele == "Tabule" || nomModele == "tabule")
    modele = 10;
  else
    ErreurFatalePartagee(maitre, "Erreur: le modele de microsegregation %s n'est pas reconnu.\n", nomModele.c_str());
  // Diffusion in the liquid and in the solid.
  const auto diffusion = [&](const char* constant, const char* prefacteur, const char* activation, int& mode,
                             double& D, double& D0, double& Q) {
    // A constant coefficient (mode 1) takes precedence over an Arrhenius law (mode 2), which needs
    // both its prefactor and its activation energy. With neither key the mode is unchanged, and
    // diffusionLiquide and diffusionSolide return 0 for a mode other than 1 or 2.
    if (fichier.existeCle(constant)) {
      mode = 1;
      fichier.lireCleFormatee(D, constant);
    } else if (fichier.existeCle(prefacteur)) {
      mode = 2;
      fichier.lireCleFormatee(D0, prefacteur);
      if (!fichier.existeCle(activation))
        ErreurFatalePartagee(maitre, "Erreur: le mot cle %s n'est pas defini pour la phase (fichier %s)\n", activation,
                             nf);
      fichier.lireCleFormatee(Q, activation);
    }
  };
  diffusion("CoefficientDiffusionLiquide", "Diffusion_Dl0", "Diffusion_Ql", modeDl, Dl, Dl0, Ql);
  diffusion("CoefficientDiffusionSolide", "Diffusion_Ds0", "Diffusion_Qs", modeDs, Ds, Ds0, Qs);
  // Ql and Qs are divided by Rgaz * T, so this constant must be in the same energy unit as the
  // activation energies.
  if (fichier.existeCle("Diffusion_R")) fichier.lireCleFormatee(Rgaz, "Diffusion_R");
  const struct {
    const char* cle;
    double* reel;
    int* entier;
  } longueurs[] = {{"Lambda1", &lambda1, nullptr}, {"Lambda2", &lambda2, nullptr}, {"Dimension", nullptr, &dimension}};
  // One of the two pointers is set in each row and chooses the type read. The keys are read under
  // whatever model, but are compulsory for Wang-Beckermann alone.
  for (const auto& l : longueurs) {
    if (fichier.existeCle(l.cle)) {
      if (l.reel) fichier.lireCleFormatee(*l.reel, l.cle);
      else fichier.lireCleFormatee(*l.entier, l.cle);
    } else if (modele == 4)
      ErreurFatalePartagee(maitre, "Erreur: %s est requis avec le modele Wang-Beckermann\n", l.cle);
  }

  // The binary diagram, in kelvin; Scheil's and Wang-Beckermann's laws need
  // it in every case.
  if (segregation != 0.0 || couplageCAFE || modele == 2 || modele == 4) {
    // Reads a compulsory key and adds an offset: temperatures go from Celsius to kelvin, while the
    // slope, the partition coefficient and the concentration take 0.
    const auto requis = [&](double& x, const char* cle, double decalage) {
      if (!fichier.existeCle(cle))
        ErreurFatalePartagee(maitre, "Erreur : %s : la cle %s du fichier %s est requise par le modele %s\n", nomClasse,
                             cle, nf, nomModele.c_str());
      fichier.lireCleFormatee(x, cle);
      x += decalage;
    };
    requis(Tf, "TemperatureFusion", decalageCelsiusKelvin);
    if (fichier.existeCle("TemperatureEquilibre")) requis(Teq, "TemperatureEquilibre", decalageCelsiusKelvin);
    requis(mL, "PenteLiquidus", 0.0);
    requis(k, "CoefficientPartition", 0.0);
    requis(TE, "TemperatureEutectique", decalageCelsiusKelvin);
    requis(w0, "ConcentrationInitiale", 0.0);
    // These two values would put a zero in divisors used later: mL in the liquidus inversions, 1 -
    // k in the lever and Scheil formulas.
    if (mL == 0.0 || k == 1.0)
      ErreurFatalePartagee(maitre, "Erreur : %s : PenteLiquidus nulle ou CoefficientPartition egal a 1 dans le fichier "
                           "%s\n", nomClasse, nf);
    // The eutectic composition is where the liquidus reaches TE. With Tf = 930, TE = 850, mL = -4
    // and k = 0.1: wE = -80 / -4 = 20 and wmax = 2.
    wE = (TE - Tf) / mL;
    if (fichier.existeCle("ConcentrationEutectique")) fichier.lireCleFormatee(wE, "ConcentrationEutectique");
    wmax = wE * k;
    if (fichier.existeCle("MaxSolubilite")) fichier.lireCleFormatee(wmax, "MaxSolubilite");
    TL = Tf + mL * w0;
    if (fichier.existeCle("TemperatureLiquidus")) requis(TL, "TemperatureLiquidus", decalageCelsiusKelvin);
    // The solidus at w0, but not below the eutectic. With Tf = 930, TE = 850, mL = -4 and k = 0.1,
    // w0 = 5 gives 930 - 200 = 730, hence TS = 850, and w0 = 1 gives 890, which is kept. Testing k
    // first avoids the division when nothing dissolves in the solid.
    TS = k != 0.0 && Tf + mL * w0 / k > TE ? Tf + mL * w0 / k : TE;
  }

  // The secondary phases.
  if (fichier.existeCle("TTT")) {
    std::unique_ptr<ManagerDeFichier> ttt(fichier.creeManagerCle("TTT"));
    nbSecondaires = lireNombrePhases(*ttt, "NbPhasesSecondaires", 0, nomFichier);
    if (nbSecondaires > 0) {
      if (ttt->existeCle("NomPhasesSecondaires"))
        nomsSecondaires = lireNomsPhases(*ttt, "NomPhasesSecondaires", nbSecondaires);
      // Outside the name test, so that a missing NomPhasesSecondaires key is refused as well: the
      // list is then empty.
      if (static_cast<int>(nomsSecondaires.size()) != nbSecondaires)
        ErreurFatalePartagee(maitre, "Erreur : %s : NbPhasesSecondaires vaut %d mais NomPhasesSecondaires du fichier "
                             "%s n'a que %d noms\n", nomClasse, nbSecondaires, nf,
                             static_cast<int>(nomsSecondaires.size()));
    }
  }
  // The numbering used everywhere from here on: primary phases first, then secondary phase j at
  // index nbPrimaires + j.
  const int N = nbPrimaires + nbSecondaires;
  std::vector<std::string> phases = nomsPrimaires;
  phases.insert(phases.end(), nomsSecondaires.begin(), nomsSecondaires.end());
  // The fraction vectors are sized here, and the models then write into them by index.
  etat.g.assign(static_cast<std::size_t>(N), 0.0);
  etat.gm.assign(static_cast<std::size_t>(N), 0.0);
  resultat.g.assign(static_cast<std::size_t>(N), 0.0);

  // The property blocks: the phases from 0 to `n` - 1 that have a curve.
  const auto lireBloc = [&](const char* cle, int n, std::vector<std::unique_ptr<TableLineaire>>& tables) {
    tables.clear();
    // Resized even when the block is absent, so that a null pointer means "no curve" and the tests
    // below can index without checking the size.
    tables.resize(static_cast<std::size_t>(N));
    if (!fichier.existeCle(cle)) return false;
    std::unique_ptr<ManagerDeFichier> bloc(fichier.creeManagerCle(cle));
    for (int i = 0; i < n; ++i)
      if (bloc->existeCle(phases[static_cast<std::size_t>(i)]))
        tables[static_cast<std::size_t>(i)] = lireCourbeKelvin(*bloc, phases[static_cast<std::size_t>(i)], cle);
    return true;
  };
  // Solidification paths and latent heats are read for the primary phases listed before the air,
  // or for all primary phases if there is no air.
  const int avantAir = indiceAir >= 0 ? indiceAir : nbPrimaires;
  // The read stands on the left of && so that it happens on every process; only the warning
  // depends on maitre.
  if (!lireBloc("ConductiviteThermique", N, conductivite) && maitre)
    std::printf("!!!ATTENTION!!! ConductiviteThermique non definie dans le fichier de microsegregation\n");
  lireBloc("ChaleurMassique", N, chaleurMassique);
  lireBloc("Enthalpie", N, enthalpie);
  if (!lireBloc("MasseSpecifique", N, masseSpecifique) && maitre)
    std::printf("!!!ATTENTION!!! MasseSpecifique non definie dans le fichier de microsegregation\n");
  // Densities have no effect: every phase's is the constant 1.
  for (auto& t : masseSpecifique) {
    t = std::make_unique<TableLineaire>(2);
    const double x = 0.0, y = 1.0;
    t->setValeurs(&x, &y);
  }
  lireBloc("FractionSolide", avantAir, fractionSolide);
  lireBloc("ChaleurLatente", avantAir, chaleurLatente);
  // Nothing is lost by shortening: avantAir does not exceed nbPrimaires, so the entries dropped
  // are null.
  fractionSolide.resize(static_cast<std::size_t>(nbPrimaires));
  chaleurLatente.resize(static_cast<std::size_t>(nbPrimaires));

  // What the conversion reads: every phase's heat capacity, the latent heat
  // of phase 0 (tabulated law) or of the liquid (the diagram's models), and
  // the solidification path of phase 0 when the diagram does not give the
  // bounds.
  const auto manque = [&](const char* bloc, int phase) {
    ErreurFatalePartagee(maitre, "Erreur : %s : le fichier %s n'a pas de courbe %s.%s\n", nomClasse, nf, bloc,
                         phases[static_cast<std::size_t>(phase)].c_str());
  };
  // The volumetric capacities are built from these curves further down without a null test, so one
  // missing phase is enough to stop.
  for (int i = 0; i < N; ++i)
    if (!chaleurMassique[static_cast<std::size_t>(i)]) manque("ChaleurMassique", i);
  const bool tabule = segregation == 0.0 && !couplageCAFE;
  if (modele == 0 && !fractionSolide[0]) manque("FractionSolide", 0);
  // Enthalpy curves replace the heat capacities and the latent heat in the balance of model 10,
  // which is why the latent heat check below is waived when they are there.
  bool enthalpies = modele == 10 && enthalpie[0];
  if (modele == 10) {
    // The liquid needs no path, because its fraction is what the other phases leave.
    for (int i = 0; i < nbPrimaires; ++i) {
      if (i != indiceLiquide && !fractionSolide[static_cast<std::size_t>(i)])
        ErreurFatalePartagee(maitre, "Erreur [ISEnthalpieTemperature] : chemin de solidification tabule manquant pour "
                             "la phase %s\n", phases[static_cast<std::size_t>(i)].c_str());
      // The balance takes every phase's enthalpy curve, or none.
      if (enthalpies && !enthalpie[static_cast<std::size_t>(i)]) manque("Enthalpie", i);
    }
    // Work vectors of residuCheminTabule. They cover the primary phases alone, as model 10 does
    // not treat the secondary ones.
    fractionsPrecedentes.assign(static_cast<std::size_t>(nbPrimaires), 0.0);
    enveloppes.assign(static_cast<std::size_t>(nbPrimaires), 0.0);
    fractionsEssai.assign(static_cast<std::size_t>(nbPrimaires), 0.0);
  }
  // The CAFE balance integrates the heat capacities as constants unless
  // every phase has an enthalpy curve.
  if (couplageCAFE && !enthalpie[0])
    for (int i = 0; i < nbPrimaires; ++i)
      if (chaleurMassique[static_cast<std::size_t>(i)]->taille() != 1)
        ErreurFatalePartagee(maitre, "Erreur: ISEnthalpieTemperature doit avoir des Cp constants par phase, ou une "
                                     "tabulation H(T)\n");
  const int phaseLatente = modele == 0 ? 0 : indiceLiquide;
  const bool latenteLue = phaseLatente < nbPrimaires && chaleurLatente[static_cast<std::size_t>(phaseLatente)];
  if (!latenteLue && !enthalpies) manque("ChaleurLatente", std::min(phaseLatente, N - 1));

  // Volumetric heat capacities: with densities of 1, the heat capacities.
  capaciteVolumique.clear();
  for (int i = 0; i < N; ++i) {
    // The density has a single point, so the product has no more points than the heat capacity.
    auto t = std::make_unique<TableLineaire>(2 * chaleurMassique[static_cast<std::size_t>(i)]->taille());
    t->produit(*chaleurMassique[static_cast<std::size_t>(i)], *masseSpecifique[static_cast<std::size_t>(i)]);
    capaciteVolumique.push_back(std::move(t));
  }

  // Without the diagram, the solidification range is phase 0's path, solid
  // at its first abscissa.
  if (tabule && fractionSolide[0]) {
    // For a path going from (850, 1) to (910, 0), TS = 850 and TL = 910.
    TS = fractionSolide[0]->abscisse(0);
    TL = fractionSolide[0]->abscisse(fractionSolide[0]->taille() - 1);
  }
  if (latenteLue) L = chaleurLatente[static_cast<std::size_t>(phaseLatente)]->ordonnee(0);

  // True if each phase has a single-point heat capacity and a single-point conductivity. It opens
  // the closed form in inversionExterieure; a missing conductivity counts as not constant, which
  // merely leads to the search instead.
  constantes = true;
  for (int i = 0; i < N; ++i) {
    const TableLineaire* c = conductivite[static_cast<std::size_t>(i)].get();
    if (capaciteVolumique[static_cast<std::size_t>(i)]->taille() != 1 || !c || c->taille() != 1) constantes = false;
  }
}

// --- The tabulated law --------------------------------------------------------------

const TableLineaire& ISEnthalpieTemperature::table(Propriete p, int phase) const
{
  const auto i = static_cast<std::size_t>(phase);
  const TableLineaire* t = p == Propriete::capaciteVolumique ? capaciteVolumique[i].get()
                           : p == Propriete::conductivite   ? conductivite[i].get()
                           : p == Propriete::masseSpecifique ? masseSpecifique[i].get()
                                                             : chaleurMassique[i].get();
  // Some curves, such as the conductivity, may be absent without stopping the reading, so the
  // absence is reported when the curve is first asked for.
  if (!t)
    ErreurFatale("Erreur : %s : le fichier %s n'a pas la courbe de propriete %d de la phase %d\n", nomClasse,
                 nomFichier.c_str(), static_cast<int>(p), phase);
  return *t;
}

// The secondary phases are parts of phase 0: their fractions weight its property, and the result
// is then weighted by v[0]. With v[0] = 0.8, secondary fractions 0.25 and 0.75 of values 2 and 4,
// and 0.2 of a phase of value 1: x0 = 3.5 and the mixture is 2.8 + 0.2 = 3. Without secondary
// phases, phase 0's own curve is used.
double ISEnthalpieTemperature::proprieteMelange(Propriete p, double T, const double* v) const
{
  const int n = nbPrimaires;
  double x0 = 0.0;
  if (nbSecondaires == 0)
    x0 = table(p, 0).valeur(T);
  else
    for (int j = 0; j < nbSecondaires; ++j) x0 += v[n + j] * table(p, n + j).valeur(T);
  double r = v[0] * x0;
  for (int i = 1; i < n; ++i) r += v[i] * table(p, i).valeur(T);
  return r;
}

// Sensible heat counted from 0 K plus the latent heat of the liquid part of phase 0. With v[0] =
// 1, a constant capacity of 3, L = 1000 and a solid fraction of 0.5 at T = 880, H = 2640 + 500 =
// 3140. TS, TL and L must already be set.
double ISEnthalpieTemperature::enthalpieTabulee(double T, const double* v) const
{
  // The diagram's models do not need the path; the tabulated law does.
  if (!fractionSolide[0])
    ErreurFatale("Erreur : %s : la loi tabulee demande la courbe FractionSolide de la phase %s (fichier %s)\n",
                 nomClasse, nomsPrimaires[0].c_str(), nomFichier.c_str());
  const int n = nbPrimaires;
  double autres = 0.0;
  // The other primary phases carry sensible heat alone; the latent heat belongs to phase 0.
  for (int i = 1; i < n; ++i) autres += v[i] * integraleTable(*capaciteVolumique[static_cast<std::size_t>(i)], T, 0.0);
  if (v[0] <= 0.0) return autres;
  const auto sensible = [&](double t) {
    if (nbSecondaires == 0) return v[0] * integraleTable(*capaciteVolumique[0], t, 0.0);
    double s = 0.0;
    for (int j = 0; j < nbSecondaires; ++j)
      s += v[n + j] * integraleTable(*capaciteVolumique[static_cast<std::size_t>(n + j)], t, 0.0);
    return v[0] * s;
  };
  const double rho0 = masseSpecifique[0]->valeur(T);
  if (T <= TS) return autres + sensible(T);
  // The secondary phases count up to TL; above it phase 0's own curve takes over and the full
  // latent heat is included.
  if (T >= TL) return autres + sensible(TL) + v[0] * integraleTable(*capaciteVolumique[0], T, TL) + v[0] * rho0 * L;
  return autres + sensible(T) + v[0] * rho0 * (1.0 - fractionSolide[0]->valeur(T)) * L;
}

// Inverts enthalpieTabulee outside the mushy zone. HS and HL must have been computed for the same
// fractions v just before, because the closed form starts from them.
void ISEnthalpieTemperature::inversionExterieure(double h, const double* v, bool coteSolide, double& T,
                                                 double& dTdH) const
{
  // A constant capacity makes H linear on both sides, and the temperature passed to
  // proprieteMelange has no influence. With TL = 910, HL = 3730 and a capacity of 3, h = 3790
  // gives T = 910 + 60 / 3 = 930.
  if (constantes) {
    dTdH = 1.0 / proprieteMelange(Propriete::capaciteVolumique, 0.0, v);
    T = coteSolide ? TS + (h - HS) * dTdH : TL + (h - HL) * dTdH;
    return;
  }
  // The range every tabulated phase covers.
  double Tbas = 0.0, Thaut = 3000.0;
  // Starting from 0 to 3000 K, the range shrinks to what the tables of more than one point have in
  // common. A single-point table is a constant and sets no limit.
  for (const auto& c : capaciteVolumique)
    if (c->taille() > 1) {
      Tbas = std::max(Tbas, c->abscisse(0));
      Thaut = std::min(Thaut, c->abscisse(c->taille() - 1));
    }
  const double Hbas = enthalpieTabulee(Tbas, v);
  // Beyond either end the enthalpy is continued linearly with the capacity found there. Treating
  // equality here and at the upper end leaves residuals of strictly opposite signs for the search.
  if (Hbas >= h) {
    dTdH = 1.0 / proprieteMelange(Propriete::capaciteVolumique, Tbas, v);
    T = Tbas + (h - Hbas) * dTdH;
    return;
  }
  const double Hhaut = enthalpieTabulee(Thaut, v);
  if (Hhaut <= h) {
    dTdH = 1.0 / proprieteMelange(Propriete::capaciteVolumique, Thaut, v);
    T = Thaut + (h - Hhaut) * dTdH;
    return;
  }
  // The search starts from the lower end with that end's own residual, and the chord of the whole
  // range serves as slope should the start already be accepted.
  double t = Tbas, r = Hbas - h;
  dTdH = (Thaut - Tbas) / (Hhaut - Hbas);
  if (!faussePosition([&](double x) { return enthalpieTabulee(x, v) - h; }, Tbas, Hbas - h, Thaut, Hhaut - h,
                      [](double e) { return std::fabs(e) <= 1e-3; }, t, r, dTdH))
    nonConvergence(h, t, r);
  T = t;
}

void ISEnthalpieTemperature::nonConvergence(double h, double T, double residu) const
{
  ErreurFatale("Erreur : %s : pas de temperature pour l'enthalpie H=%g en %d iterations (fichier %s ; T=%g, "
               "ecart %g)\n",
               nomClasse, h, iterationsFaussePosition, nomFichier.c_str(), T, residu);
}

void ISEnthalpieTemperature::calculeLevierTabule(double h, const double* v, double& T, double& gs, double& dTdH)
{
  // Both bounds depend on the fractions of the point, so they are recomputed at each call, before
  // inversionExterieure reads them.
  HS = enthalpieTabulee(TS, v);
  HL = enthalpieTabulee(TL, v);
  double m = 0.0, a = 0.0;
  // A point full of air has no phase change: the temperature is h divided by the air's first
  // capacity value. With v[0] = 0, a = -1 makes gs = -1, a mark that separates air from liquid,
  // whose gs is 0.
  if (indiceAir >= 0 && v[indiceAir] >= 1.0) {
    const double cA = capaciteVolumique[static_cast<std::size_t>(indiceAir)]->ordonnee(0);
    T = h / cA;
    dTdH = 1.0 / cA;
    a = -1.0;
  } else if (h <= HS) {
    inversionExterieure(h, v, true, T, dTdH);
    // Fully solid, so gs becomes v[0]. In the liquid branch m stays at 0.
    m = 1.0;
  } else if (h >= HL) {
    inversionExterieure(h, v, false, T, dTdH);
  } else {
    // The mushy zone: regula falsi on [TS, TL].
    double t = TS, r = HS - h;
    // HS < h < HL at this point, so the divisor is positive and the two ends have residuals of
    // opposite signs.
    dTdH = (TL - TS) / (HL - HS);
    if (!faussePosition([&](double x) { return enthalpieTabulee(x, v) - h; }, TS, HS - h, TL, HL - h,
                        [](double e) { return std::fabs(e) < 1e-5; }, t, r, dTdH))
      nonConvergence(h, t, r);
    T = t;
    m = fractionSolide[0]->valeur(T);
  }
  // The solid fraction refers to the whole point, not to phase 0: a path value of 0.5 with v[0] =
  // 0.8 gives 0.4.
  gs = m * v[0] + a * (1.0 - v[0]);
}

// Checks what the solver form of calculeLevierTabule below relies on: at most two primary phases
// and a path for phase 0.
void ISEnthalpieTemperature::verifieConversionSolveurs() const
{
  const bool maitre = estProcesseurMaitre();
  if (nbPrimaires > 2)
    ErreurFatalePartagee(maitre, "Erreur : %s : le fichier %s a %d phases primaires : la conversion des solveurs "
                         "thermiques n'en prend que une ou deux\n", nomClasse, nomFichier.c_str(), nbPrimaires);
  if (!fractionSolide[0])
    ErreurFatalePartagee(maitre, "Erreur : %s : la loi tabulee demande la courbe FractionSolide de la phase %s "
                         "(fichier %s)\n", nomClasse, nomsPrimaires[0].c_str(), nomFichier.c_str());
}

// Builds the full fraction vector from the solvers' layout. fractions[0] is the share of phase 0,
// read when there are two primary phases, and the secondary phases start at fractions[1] in both
// cases, so the first slot exists even with a single primary phase.
void ISEnthalpieTemperature::calculeLevierTabule(double h, const double* fractions, double* T, double* fraction,
                                                 double* dTdH)
{
  if (nbPrimaires > 2)
    ErreurFatale("Erreur : %s : le fichier %s a %d phases primaires : la conversion des solveurs thermiques n'en "
                 "prend que une ou deux\n", nomClasse, nomFichier.c_str(), nbPrimaires);
  std::vector<double> v(static_cast<std::size_t>(nbPrimaires + nbSecondaires));
  v[0] = nbPrimaires == 2 ? fractions[0] : 1.0;
  if (nbPrimaires == 2) v[1] = 1.0 - fractions[0];
  for (int j = 0; j < nbSecondaires; ++j) v[static_cast<std::size_t>(nbPrimaires + j)] = fractions[1 + j];
  calculeLevierTabule(h, v.data(), *T, *fraction, *dTdH);
}

void ISEnthalpieTemperature::calculeMicrosegregation(EtatEnthalpie* E, ResultatEnthalpie* R)
{
  // Model 0 uses the enthalpy and the fractions alone and fills T, gs and dTdH; the other fields
  // of R keep their values. The others receive the whole state.
  switch (modele) {
    case 0: calculeLevierTabule(E->H, E->g.data(), R->T, R->gs, R->dTdH); break;
    case 1: calculeLevierSegregation(*E, *R); break;
    case 2: calculeScheil(*E, *R); break;
    case 4: calculeWangBeckermann(*E, *R); break;
    case 10: calculeCheminTabule(*E, *R); break;
    default:
      std::printf("Modele de microsegregation (%d) inconnu!\n", modele);
      ErreurFatale("Erreur : %s : modele de microsegregation %d\n", nomClasse, modele);
  }
}

// --- The binary diagram's models ------------------------------------------------------

double ISEnthalpieTemperature::enthalpieLevier(double T, double f, double cs, double cl) const
{
  // f is the liquid fraction. The solid is heated with cs from 0 K; the liquid follows the solid
  // up to Teq, takes L there, then goes on with cl. With cs = 3, cl = 4, Teq = 900, L = 1000, T =
  // 880 and f = 0.5: 3 * (440 + 450) + 0.5 * (1000 - 80) = 3130.
  return cs * ((1.0 - f) * T + f * Teq) + f * (L + cl * (T - Teq));
}

// The inverse of enthalpieLevier at a fixed liquid fraction. With the same numbers, (3130 - 0.5 *
// (900 * (3 - 4) + 1000)) / 3.5 = 3080 / 3.5 = 880.
double ISEnthalpieTemperature::temperatureLevier(double H, double f, double cs, double cl) const
{
  return (H - f * (Teq * (cs - cl) + L)) / ((1.0 - f) * cs + f * cl);
}

// Eliminates T between the lever rule 1 - f = G / (1 - k) * (TL - T) / (Tf - T) and the balance H
// = (1 - f) * cs * T + f * (cl * T + L), which leaves f * f + b * f + c = 0. The parameters Tf,
// TL, L and k hide the members of the same names, so the values passed are what counts.
double ISEnthalpieTemperature::fractionLiquideLevier(double H, double G, double cl, double cs, double Tf, double TL,
                                                     double L, double k)
{
  // With cs = cl = 1, L = 400, Tf = 1000, TL = 900, k = 0, G = 1 and H = 1000: M = 400, W = 1, b =
  // 0, c = -0.25 and f = 0.5. The lever rule agrees at T = 800, where (900 - 800) / (1000 - 800) =
  // 0.5.
  const double M = (cl - cs) * Tf + L, W = G / (1.0 - k);
  const double b = (cs * Tf - H) / M + W * ((cl - cs) * TL + L) / M - 1.0;
  const double c = -(cs * Tf - H) / M + W * (cs * TL - H) / M;
  // Rounding may leave the discriminant just below 0 at a double root.
  const double f = 0.5 * (-b + std::sqrt(std::max(b * b - 4.0 * c, 0.0)));
  // Enthalpies outside the mushy zone give roots beyond the interval, which become fully solid or
  // fully liquid.
  return std::min(std::max(f, 0.0), 1.0);
}

// Direct evaluation for a known solid fraction, used by the temperature-to-enthalpy item. The
// first value of each heat capacity curve is taken as a constant.
double ISEnthalpieTemperature::enthalpieLevierSegregation(double T, double gs) const
{
  const double cs = chaleurMassique[0]->ordonnee(0);
  const double cl = chaleurMassique[static_cast<std::size_t>(indiceLiquide)]->ordonnee(0);
  return enthalpieLevier(T, 1.0 - gs, cs, cl);
}

// Sets L and the eutectic compositions as well as the two capacities, so the diagram models call
// it before using any of them.
void ISEnthalpieTemperature::constantesLevier(double& cs, double& cl)
{
  L = chaleurLatente[static_cast<std::size_t>(indiceLiquide)]->ordonnee(0);
  cs = chaleurMassique[0]->ordonnee(0);
  cl = chaleurMassique[static_cast<std::size_t>(indiceLiquide)]->ordonnee(0);
  wE = (TE - Tf) / mL;
  wmax = k * wE;
}

// Under the CAFE coupling, a point where no phase other than the liquid has an envelope stays
// liquid whatever its enthalpy, which allows undercooling. The liquid is skipped because calcule()
// gives it an envelope of 1.
bool ISEnthalpieTemperature::sansGrain(const EtatEnthalpie& E) const
{
  if (!couplageCAFE) return false;
  for (std::size_t i = 0; i < E.gm.size(); ++i)
    if (static_cast<int>(i) != indiceLiquide && E.gm[i] != 0.0) return false;
  return true;
}

void ISEnthalpieTemperature::fractionsLiquide(ResultatEnthalpie& R) const
{
  // The phase fractions are outputs of the CAFE coupling alone; otherwise R.g is left as it is.
  if (!couplageCAFE) return;
  std::fill(R.g.begin(), R.g.end(), 0.0);
  R.g[static_cast<std::size_t>(indiceLiquide)] = 1.0;
}

void ISEnthalpieTemperature::fractionsMelange(ResultatEnthalpie& R, double gs, double ge, double gl) const
{
  if (!couplageCAFE) return;
  const int N = donneNbPhases();
  // The positions are fixed: primary solid, eutectic, liquid. With two phases there is no place
  // for the eutectic, which is added to the solid. For other phase counts R.g is unchanged.
  if (N == 3) {
    R.g[0] = gs;
    R.g[1] = ge;
    R.g[2] = gl;
  } else if (N == 2) {
    R.g[0] = gs + ge;
    R.g[1] = gl;
  }
}

// The cases are tried in this order: liquid, already solid, primary solidification, eutectic. The
// bounds are members rewritten from the local composition W0, so they hold for this point alone.
void ISEnthalpieTemperature::calculeLevierSegregation(const EtatEnthalpie& E, ResultatEnthalpie& R)
{
  double cs = 0.0, cl = 0.0;
  constantesLevier(cs, cl);
  // Beyond the eutectic composition the liquidus used here no longer applies, so the calculation
  // stops.
  if (wE < E.W0) {
    std::printf("alliage hyper-eutectique\nH=%g w=%g (%g)\n", E.H, E.W0, E.W0 - wE);
    ErreurFatale("Erreur : %s : alliage hyper-eutectique\n", nomClasse);
  }
  TL = Tf + mL * E.W0;
  TS = k != 0.0 && Tf + mL * E.W0 / k > TE ? Tf + mL * E.W0 / k : TE;
  // The liquid left when primary solidification reaches TE. With W0 = 5, wmax = 2 and wE = 20, fE
  // = 3 / 18 = 0.167. HE is the enthalpy of that mixture and separates primary solidification from
  // the eutectic plateau.
  const double fE = (E.W0 - wmax) / (wE - wmax);
  const double HE = enthalpieLevier(TE, fE, cs, cl);
  HS = cs * TS;
  HL = L + cs * Teq + cl * (TL - Teq);
  const int N = donneNbPhases();
  double gl = 0.0, T = 0.0, dTdH = 0.0;
  if (sansGrain(E) || E.H >= HL) {
    gl = 1.0;
    T = temperatureLevier(E.H, 1.0, cs, cl);
    dTdH = 1.0 / cl;
    R.Wf = E.W0;
    fractionsLiquide(R);
  } else if (E.GSmoins >= 1.0) {
    // A point that was fully solid does not return to the mushy zone: it stays solid until H
    // reaches HL, which the first branch tests.
    T = E.H / cs;
    dTdH = 1.0 / cs;
    R.Wf = E.WFmoins;
    if (couplageCAFE) R.g = E.g;
  } else {
    // G is the part of the point the grains' envelopes cover; without the coupling it is the whole
    // point.
    const double G = couplageCAFE ? E.gm[0] : 1.0;
    double gs = 0.0, ge = 0.0;
    if (E.H > HE && (!couplageCAFE || E.Tmoins > TE)) {
      // Primary solidification.
      gs = 1.0 - fractionLiquideLevier(E.H, G, cl, cs, Tf, TL, L, k);
      // With more than two phases the primary solid may take the liquid that was left, but not the
      // eutectic already formed: with g[0] = 0.3 and GSmoins = 0.5 the cap is 0.8.
      gs = std::min(gs, N > 2 ? E.g[0] + 1.0 - E.GSmoins : 1.0);
      gs = std::min(std::max(gs, 0.0), 1.0);
      gl = 1.0 - gs;
      T = temperatureLevier(E.H, gl, cs, cl);
    } else if (!couplageCAFE) {
      // On the eutectic plateau.
      gs = 1.0 - fE;
      // Enthalpies at TE of the fully solid and the fully liquid point; H places the total solid
      // fraction between them, and removing the primary part leaves the eutectic. With HsE = 2550,
      // HlE = 3550, H = 2600 and gs = 0.833, the total is 0.95 and ge = 0.117.
      const double HsE = cs * TE, HlE = cs * Teq + L + cl * (TE - Teq);
      ge = (E.H - HlE) / (HsE - HlE) - gs;
      gl = 1.0 - gs - ge;
      T = TE;
    } else {
      gs = 1.0 - fractionLiquideLevier(E.H, G, cl, cs, Tf, TL, L, k);
      // Once some eutectic exists, the primary fraction may shrink but not grow.
      if (E.g[1] != 0.0) gs = std::min(gs, E.g[0]);
      // The eutectic fills its envelope except where primary solid already lies in the overlap.
      // With gm[1] = 0.6, gm[0] = 0.8 and gs = 0.5, ge = 0.6 - 0.5 * 0.6 = 0.3. The cap that
      // follows keeps the liquid from going negative.
      ge = E.gm[1] - gs * std::min(E.gm[0], E.gm[1]);
      if (ge + gs > 1.0) ge = 1.0 - gs;
      gl = 1.0 - gs - ge;
      T = temperatureLevier(E.H, gl, cs, cl);
    }
    // In the mushy zone dT/dH is a set fraction of the inverse heat capacity, smaller when
    // eutectic is present, not the derivative of the law.
    dTdH = ge != 0.0 ? 1.0 / (10.0 * cs) : 1.0 / (5.0 * cl);
    fractionsMelange(R, gs, ge, gl);
    // The liquid's composition by the lever rule, capped at the eutectic. With W0 = 5 and k = 0.1,
    // gl = 1 gives 5 and gl = 0.5 gives 5 / 0.55 = 9.09.
    R.Wf = std::min(E.W0 / ((1.0 - k) * gl + k), wE);
  }
  R.T = T;
  R.gs = 1.0 - gl;
  R.dTdH = dTdH;
}

void ISEnthalpieTemperature::calculeScheil(const EtatEnthalpie& E, ResultatEnthalpie& R)
{
  double cs = 0.0, cl = 0.0;
  constantesLevier(cs, cl);
  // The mixture's heat capacity uses the previous solid fraction, as the new one is not known yet.
  const double cmix = E.GSmoins * cs + (1.0 - E.GSmoins) * cl;
  HS = cs * TS;
  // In this model the liquid's enthalpy is cl * T + L; Teq plays no part.
  HL = cl * TL + L;
  const int N = donneNbPhases();
  double gl = 0.0, T = 0.0, dTdH = 0.0;
  if (sansGrain(E) || E.H >= HL) {
    gl = 1.0;
    T = (E.H - L) / cl;
    dTdH = 1.0 / cl;
    R.Wf = w0;
    fractionsLiquide(R);
  } else if (E.g[static_cast<std::size_t>(indiceLiquide)] <= 0.0) {
    T = E.H / cs;
    dTdH = 1.0 / cs;
    R.Wf = w0;
    if (couplageCAFE) R.g = E.g;
  } else {
    // With three phases under the CAFE coupling the Scheil law is tried first, and the eutectic is
    // entered only if the temperature it gives is at or below TE.
    bool eutectique = (!couplageCAFE || N < 3) && TE >= E.Tmoins;
    double gs = couplageCAFE && N > 2 ? E.g[0] : 0.0;
    double ge = couplageCAFE && N > 2 ? E.g[1] : 0.0;
    if (!eutectique) {
      const double G = couplageCAFE ? E.gm[0] : 1.0;
      const double m = 1.0 / (k - 1.0);
      const auto temperature = [&](double x) { return (E.H - L * x) / (x * cl + (1.0 - x) * cs); };
      // Zero when the liquid fraction x satisfies both Scheil's law inside the envelope G and the
      // enthalpy balance. u is the ratio of the liquid's composition to the initial one: with k =
      // 0.5, m = -2, and u = 2 gives a liquid fraction of 0.25 for G = 1.
      const auto F = [&](double x) {
        const double u = (Tf - temperature(x)) / (Tf - TL);
        return x - 1.0 + G * (1.0 - std::pow(u, m));
      };
      const auto Fp = [&](double x) {
        const double u = (Tf - temperature(x)) / (Tf - TL), o = x * (cl - cs) + cs;
        return 1.0 - G * m * cs * L / (o * o * (Tf - TL)) * std::pow(u, m - 1.0);
      };
      // Newton starts from the lever rule's answer for the same enthalpy, which already lies
      // between 0 and 1.
      double x = fractionLiquideLevier(E.H, G, cl, cs, Tf, TL, L, k);
      double f = F(x), fp = Fp(x);
      bool converge = false;
      for (int it = 1; it <= 10 && !converge; ++it) {
        if (fp == 0.0) {
          std::printf("Erreur: (ISEnthalpieTemperature) derivee nulle dans le calcul de Scheil, iteration %d H=%g\n",
                      it, E.H);
          ErreurFatale("Erreur : %s : derivee nulle dans le calcul de Scheil\n", nomClasse);
        }
        const double dx = -f / fp;
        // A correction this small against x ends the search without being applied.
        if (std::fabs(dx) <= 1e-5 * x) {
          converge = true;
          break;
        }
        x += dx;
        f = F(x);
        fp = Fp(x);
        // The second way to finish, on the product of the residual and its slope. Ten steps
        // without either are fatal.
        converge = std::fabs(f * fp) <= 1e-5;
      }
      if (!converge) {
        std::printf("Erreur: (ISEnthalpieTemperature) pas de convergence dans le calcul de Scheil, iteration %d H=%g\n",
                    10, E.H);
        ErreurFatale("Erreur : %s : pas de convergence dans le calcul de Scheil\n", nomClasse);
      }
      gs = std::min(std::max(1.0 - x, 0.0), 1.0);
      gs = std::min(gs, N > 2 ? E.g[0] + 1.0 - E.GSmoins : 1.0);
      ge = 0.0;
      dTdH = 1.0 / (5.0 * cl);
      gl = 1.0 - gs;
      // The caps above may have changed the solid fraction, so T is taken again from the balance
      // to stay consistent with E.H.
      T = (E.H - gl * L) / ((1.0 - gl) * cs + gl * cl);
      R.Wf = (T - Tf) / mL;
      // Below TE the Scheil result is discarded and the eutectic block recomputes T, the fractions
      // and Wf. With at most two phases gs returns to 0, so that ge stands for the whole solid.
      if (T <= TE) {
        eutectique = true;
        if (N <= 2) gs = 0.0;
      }
    }
    if (eutectique) {
      if (couplageCAFE && N > 2) {
        ge = E.gm[1] - gs * std::min(E.gm[0], E.gm[1]);
        if (ge + gs > 1.0) ge = 1.0 - gs;
        // With a separate eutectic phase the envelopes fix the fractions and T follows from the
        // balance, so it may differ from TE.
        T = (E.H - (1.0 - gs - ge) * L) / cmix;
      } else {
        // On the plateau T is held at TE and the enthalpy gives the liquid. With cmix = 3, TE =
        // 850, L = 1000 and H = 2800, the liquid is 250 / 1000 = 0.25, hence ge = 0.75 for gs = 0.
        ge = 1.0 - gs - (E.H - cmix * TE) / L;
        if (ge + gs > 1.0) ge = 1.0 - gs;
        T = TE;
      }
      dTdH = 1.0 / (10.0 * cs);
      gl = 1.0 - gs - ge;
      R.Wf = wE;
    }
    fractionsMelange(R, gs, ge, gl);
  }
  R.T = T;
  R.gs = 1.0 - gl;
  R.dTdH = dTdH;
}

// What the root searches evaluate, as they are handed *this. It takes T alone, or the
// interdendritic liquid fraction under model 4; the rest of the problem goes through members that
// must be set before the search.
double ISEnthalpieTemperature::residu(double T, void*)
{
  if (modele == 4) return residuWangBeckermann(T, false);
  if (modele != 10) {
    std::printf("Erreur: routine brent non valide pour le modele de microseg %d\n", modele);
    ErreurFatale("Erreur : %s : pas de recherche de racine pour le modele %d\n", nomClasse, modele);
  }
  return residuCheminTabule(T);
}

// Finds the fractions the phases would have at T, leaves them in fractionsEssai and returns the
// enthalpy still missing. The caller reads fractionsEssai after the search, so this side effect is
// part of the result.
double ISEnthalpieTemperature::residuCheminTabule(double T)
{
  const auto liq = static_cast<std::size_t>(indiceLiquide);
  double liquide = 1.0, disponible = fractionsPrecedentes[liq];
  for (std::size_t i = 0; i < fractionsEssai.size(); ++i) {
    if (i == liq) continue;
    double f = fractionsPrecedentes[i];
    // A phase without an envelope keeps its fraction. Otherwise it follows its path, limited by
    // the liquid still available: with 0.2 before, 0.5 available, an envelope of 1 and a path
    // value of 0.9, f = 0.7 and nothing remains for the phases after it. A phase that melts gives
    // liquid back, so the phase order matters.
    if (enveloppes[i] != 0.0) f = std::min(enveloppes[i] * fractionSolide[i]->valeur(T), fractionsPrecedentes[i] + disponible);
    f = std::max(f, 0.0);
    liquide -= f;
    disponible -= f - fractionsPrecedentes[i];
    fractionsEssai[i] = f;
  }
  // Taking the liquid as the remainder keeps the sum of the fractions at 1.
  fractionsEssai[liq] = liquide;
  double H = 0.0;
  if (enthalpie[0])
    for (std::size_t i = 0; i < fractionsEssai.size(); ++i) H += fractionsEssai[i] * enthalpie[i]->valeur(T);
  else {
    // Without enthalpy curves the sensible heat is cp(T) * T, a product and not an integral, and
    // the latent heat is added for the liquid.
    for (std::size_t i = 0; i < fractionsEssai.size(); ++i) H += fractionsEssai[i] * chaleurMassique[i]->valeur(T) * T;
    H += liquide * chaleurLatente[liq]->ordonnee(0);
  }
  return Hcible - H;
}

void ISEnthalpieTemperature::calculeCheminTabule(const EtatEnthalpie& E, ResultatEnthalpie& R)
{
  // The target and the previous fractions are copied into members because the residual receives
  // the temperature alone.
  Hcible = E.H;
  for (std::size_t i = 0; i < fractionsPrecedentes.size(); ++i) {
    fractionsPrecedentes[i] = E.g[i];
    enveloppes[i] = E.gm[i];
  }
  double T = 0.0;
  // The search is given the interval of 5 degrees on either side of the previous temperature; a
  // nonzero status is fatal.
  const int statut = resoud_brent(*this, E.Tmoins - 5.0, E.Tmoins + 5.0, 3, 1e-7, T, 0);
  if (statut != 0) {
    std::printf("NON CONVERGENCE: (%d)\nH0=%g H0-=%g T_moins=%g\ngs_moins= ", statut, E.H, E.Hmoins, E.Tmoins);
    for (double g : fractionsPrecedentes) std::printf("%g ", g);
    std::printf("\n");
    ErreurFatale("Erreur : %s : pas de temperature pour l'enthalpie %g\n", nomClasse, E.H);
  }
  // The slope actually followed over the step: from 900 to 898 while H falls from 3000 to 2900
  // gives 0.02. A zero or negative slope, as when the point heats up while losing enthalpy, is
  // replaced by the inverse of the dH/dT handed in.
  double dTdH = E.H != E.Hmoins ? (T - E.Tmoins) / (E.H - E.Hmoins) : 0.0;
  if (dTdH <= 0.0) dTdH = 1.0 / E.dHdT;
  // Without a slope (no dH/dT handed in either), the heat capacity of the
  // phases found: dT/dH stays finite.
  if (!std::isfinite(dTdH) || dTdH <= 0.0) {
    double c = 0.0;
    for (std::size_t i = 0; i < fractionsEssai.size(); ++i) c += fractionsEssai[i] * chaleurMassique[i]->valeur(T);
    // Written as a negation so that a NaN capacity is refused too.
    if (!(c > 0.0))
      ErreurFatale("Erreur : %s : dT/dH indefini pour l'enthalpie %g (pente nulle et capacite calorifique %g)\n",
                   nomClasse, E.H, c);
    dTdH = 1.0 / c;
  }
  R.T = T;
  R.dTdH = dTdH;
  std::copy(fractionsEssai.begin(), fractionsEssai.end(), R.g.begin());
  R.gs = 1.0 - fractionsEssai[static_cast<std::size_t>(indiceLiquide)];
  // This model has no solute balance, so the liquid keeps the mean composition.
  R.Wf = E.W0;
}

// --- Wang-Beckermann -----------------------------------------------------------------

double ISEnthalpieTemperature::diffusionLiquide(double T) const
{
  // The Arrhenius law needs T in kelvin, with Ql in the energy unit of Rgaz. A diffusion mode that
  // was not set gives 0.
  return modeDl == 1 ? Dl : modeDl == 2 ? Dl0 * std::exp(-Ql / (Rgaz * T)) : 0.0;
}

double ISEnthalpieTemperature::diffusionSolide(double T) const
{
  return modeDs == 1 ? Ds : modeDs == 2 ? Ds0 * std::exp(-Qs / (Rgaz * T)) : 0.0;
}

double ISEnthalpieTemperature::longueurDiffusion(double wne, double Re, double Rf, double Dl)
{
  // P compares the envelope's speed with diffusion, and f is the ratio of the final radius to the
  // envelope's. For Re = Rf, e is infinite and the bracket it multiplies is 0; the NaN that
  // results becomes 0 at the end, and the solute balance then leaves out its diffusion term.
  const double P = wne * Re / Dl, e = Re * Re / (Rf * Rf - Re * Re), f = Rf / Re;
  double Lld = 0.0;
  // For a nearly still envelope the terms in 1 / P would cancel badly, so the limit form is used:
  // with f = 2, Lld = Re / 3 * (2 + 4 * (0.693 - 1)), about 0.26 * Re.
  if (P > 1e-4) {
    const double h = std::exp(-P * (f - 1.0));
    Lld = Re * e *
          ((1.0 / P) * (f * f * ResolutionCellules::ivantsov(P) - f * h * ResolutionCellules::ivantsov(P * f)) +
           h * (f / P + 1.0 / (P * P)) - (1.0 / P + 1.0 / (P * P)));
  } else
    Lld = Re * e * (f + f * f * (std::log(f) - 1.0));
  return std::isnan(Lld) || Lld < 0.0 ? 0.0 : Lld;
}

// x is the liquid fraction between the dendrites. The call derives the other fractions, the
// temperature and the compositions, stores them in wb and returns the solute missing from the
// balance, so wb describes the last x evaluated.
double ISEnthalpieTemperature::residuWangBeckermann(double x, bool trace)
{
  TravailWB& w = wb;
  // The coefficients must be read before w.T is overwritten below: they use the temperature left
  // by the preceding evaluation.
  const double DsT = diffusionSolide(w.T), DlT = diffusionLiquide(w.T);
  w.gl = 1.0 - w.gm;
  w.gs = w.gm - x;
  // Divides by gm, which is not 0 here: calculeWangBeckermann treats a missing envelope as liquid
  // before it reaches the search.
  w.gsm = (w.gm - x) / w.gm;
  if (w.gl < 1e-7) w.gl = 0.0;
  if (w.gs < 1e-7) w.gs = 0.0;
  // Enthalpy balance with one heat capacity for both states. With gm = 0.6 and x = 0.2 the liquid
  // totals 0.6; H = 3240, L = 1000 and c = 3 then give T = 880.
  w.T = (w.H - (w.gl + x) * w.L) / w.c;
  w.wd = (w.T - Tf) / mL;
  w.wsd = k * w.wd;
  double ls = 0.0;
  if (w.gs > 1e-7) {
    ls = w.gsm * lambda2 / 6.0;
    // The solid's composition is a weighted mean of the old solid and of what is added at the
    // interface composition wsd, diffusion increasing the second weight. Without diffusion, g0 =
    // 0.2 at 1 growing to gs = 0.4 with wsd = 2 gives (0.2 + 0.4) / 0.4 = 1.5.
    const double E = w.gs + (ls != 0.0 ? w.Ss * DsT * w.dt / ls : 0.0);
    w.ws = E != 0.0 ? (w.WSmoins * w.g0 + w.wsd * (E - w.g0)) / E : 0.0;
    if (w.ws < 0.0) w.ws = w.wsd;
  } else
    w.ws = 0.0;
  double phil = 0.0;
  if (w.gl > 1e-7) {
    // Sets how much of the change in mean composition goes to the liquid outside the envelope: for
    // x = 0, gl * phil = 1 and that liquid takes it whole.
    phil = w.gl / (w.gl * x + x * x + w.gl * w.gl);
    const double F = w.gl + (w.Lld != 0.0 ? w.Se * DlT * w.dt / w.Lld : 0.0);
    const double u = w.uMoins;
    // The same kind of weighted mean for the outer liquid, between its old composition and the
    // interface value wd, with a term for the velocity Vl. A negative result falls back to wd.
    w.wl = F != 0.0 ? (w.WLmoins * u + w.wd * (F - u - w.Vl * w.dt * (w.Se - w.gl)) + w.gl * phil * w.phiExt) / F : 0.0;
    if (w.wl < 0.0) w.wl = w.wd;
  } else
    w.wl = 0.0;
  const double r = w.W0 - w.gs * w.ws - x * w.wd - w.gl * w.wl;
  if (trace) {
    std::cout << "r0 - gd=" << x << " <W>=" << w.W0 << "\n"
              << "r1 - gl=" << w.gl << " gs=" << w.gs << " gsm=" << w.gsm << " T=" << w.T << " wd=" << w.wd
              << " wsd=" << w.wsd << "\n"
              << "rc2 - phi_l=" << phil << " phi_ext=" << w.phiExt << " Vl=" << w.Vl << "\n"
              << "rc - Lsd=" << ls << " ws=" << w.ws << " wl=" << w.wl << "\n"
              << "r2 - ws=" << w.ws << " wl=" << w.wl << "\n"
              << "r3 - gl=" << w.gl << " res=" << r << std::endl;
  }
  return r;
}

// Cases in order: liquid or no envelope, already solid, hardly any solid yet (closed form),
// general solute balance (search), and eutectic, which may also follow the search. The slope at
// the end is common to them.
void ISEnthalpieTemperature::calculeWangBeckermann(const EtatEnthalpie& E, ResultatEnthalpie& R)
{
  const auto liq = static_cast<std::size_t>(indiceLiquide);
  // One heat capacity, phase 0's, serves the solid and the liquid, so H = c * T + L * liquid
  // throughout.
  const double c = chaleurMassique[0]->ordonnee(0);
  L = chaleurLatente[liq]->ordonnee(0);
  const double gm = E.gm[0], gm1 = E.gm.size() > 1 ? E.gm[1] : 0.0, g0 = E.g[0];
  TL = Tf + mL * E.W0;
  TS = Tf + mL * E.W0 / k;
  HL = c * TL + L;
  HS = c * TS + (1.0 - gm) * L;
  // The eutectic needs both a previous temperature below TE and an envelope for the second phase.
  bool eutectique = TE > E.Tmoins && gm1 > 0.0;
  const auto fractionsCAFE = [&](double s, double e1) {
    if (!couplageCAFE) return;
    R.g[0] = s;
    if (R.g.size() > 1) R.g[1] = e1;
    R.g[liq] = 1.0 - s - e1;
  };
  if (E.H > HL || gm == 0.0) {
    R.T = (E.H - L) / c;
    R.gs = R.gsm = 0.0;
    R.Wd = (R.T - Tf) / mL;
    R.Ws = 0.0;
    R.Wf = R.Wl = E.W0;
    fractionsLiquide(R);
  } else if (E.GSmoins >= 1.0) {
    R.T = E.H / c;
    R.gs = R.gsm = 1.0;
    R.Wd = std::min((R.T - Tf) / mL, wE);
    R.Ws = E.WSmoins;
    R.Wf = R.Wl = R.Wd;
    if (couplageCAFE) R.g = E.g;
  } else if (E.GSmoins < 1e-4) {
    // The quadratic of fractionLiquideLevier with cs = cl = c and the envelope gm as G.
    const double b = (c * Tf - E.H) / L + gm / (1.0 - k) - 1.0;
    const double q = -(c * Tf - E.H) / L + gm / (1.0 - k) * (c * TL - E.H) / L;
    const double gs = std::min(std::max(1.0 - 0.5 * (-b + std::sqrt(std::max(b * b - 4.0 * q, 0.0))), 0.0), 1.0);
    R.gs = gs;
    R.T = (E.H - (1.0 - gs) * L) / c;
    R.gsm = gs / gm;
    R.Wd = std::min(std::max((R.T - Tf) / mL, 0.0), wE);
    R.Ws = k * R.Wd;
    // Mean composition of the whole liquid: W0 outside the envelope, Wd inside. With gm = 0.6, gs
    // = 0.2, W0 = 5 and Wd = 8: (0.4 * 5 + 0.4 * 8) / 0.8 = 6.5. A fully solid point has no liquid
    // to divide by.
    R.Wf = gs < 1.0 ? ((1.0 - gm) * E.W0 + (gm - gs) * R.Wd) / (1.0 - gs) : R.Wd;
    R.Wl = E.W0;
    fractionsCAFE(gs, 0.0);
  } else if (!eutectique) {
    TravailWB& w = wb;
    const double Rf = lambda1 / 2.0, Ss = 2.0 * gm / lambda2;
    // Turns a volume fraction into a radius ratio: in dimension 2, gm = 0.25 gives an envelope
    // radius of half of Rf. Dimensions other than 2 are treated as 3.
    const auto racine = [&](double v) { return dimension == 2 ? std::sqrt(v) : std::cbrt(v); };
    const double h = racine(gm);
    double Re = Rf, Se = 0.0;
    // An envelope that fills the grain keeps Re = Rf and Se = 0, as it has no interface left with
    // outer liquid.
    if (gm < 1.0) {
      Re = Rf * h;
      Se = dimension == 2 ? 2.0 * h / Rf : 3.0 * h * h / Rf;
    }
    double wne = Re - Rf * racine(E.gmMoins);
    // A shrinking envelope counts as still, since the diffusion length is written for growth.
    wne = wne < 0.0 ? 0.0 : wne / E.dt;
    // The diffusion coefficients of the search's first evaluation are taken
    // at the point's own previous temperature, those of each next one at
    // the temperature the evaluation before it left. Nothing comes from the
    // point computed before: a process meets its nodes in an order of its
    // own, and the fields would depend on the partition.
    w.T = E.Tmoins;
    const double Lld = longueurDiffusion(wne, Re, Rf, diffusionLiquide(E.Tmoins));
    w.H = E.H;
    w.W0 = E.W0;
    w.phiExt = E.W0 - E.W0moins;
    w.WSmoins = E.WSmoins;
    w.WLmoins = E.WLmoins;
    w.g0 = g0;
    w.gm = gm;
    w.gmMoins = E.gmMoins;
    w.uMoins = 1.0 - E.gmMoins;
    w.dt = E.dt;
    w.Vl = E.Vl;
    w.Se = Se;
    w.Ss = Ss;
    w.Re = Re;
    w.Rf = Rf;
    w.Lld = Lld;
    w.c = c;
    w.L = L;
    const double gd0 = std::max(E.gmMoins - g0, 0.0);
    // The bracket starts at most 0.1 below the previous interdendritic fraction gd0 and ends at
    // gm. With gmMoins = 0.5, g0 = 0.3 and gm = 0.55 it is 0.1, 0.2, 0.55.
    double bas = std::max(gd0 - 0.1, 0.0);
    const double haut = std::max(gm, 1e-8);
    // An envelope that has shrunk may put the lower end above the upper one. With gd0 = 0.3 and gm
    // = 0.15, the ends become 0.05 and 0.15, and the middle 0.1 because gd0 is outside.
    if (bas >= haut) bas = haut - 0.1 > 0.0 ? haut - 0.1 : 0.0;
    const double milieu = bas < gd0 && gd0 < haut ? gd0 : bas + (haut - bas) / 2.0;
    const double bornes[3] = {bas, milieu, haut};
    double gd = 0.0;
    const int statut = ResolutionCellules::resoud_brent_min(*this, bornes, 3, 1e-7, gd, nullptr, 0);
    if (statut != 0) {
      const double Tdernier = w.T;
      ResolutionCellules::FormatScientifique format(std::cout);
      std::cout << "Erreur: non convergence (" << statut << ") dans WBeckermann.\n"
                << "gd=" << gd << "\nbornes=" << bas << " " << milieu << " " << haut << "\nT=" << Tdernier << " "
                << E.Tmoins << "\ngm=" << gm << " " << E.gmMoins << "\ngs0=" << g0 << "\nws0=" << E.WSmoins
                << " wl0=" << E.WLmoins << "\nH=" << E.H << "\nwmoy=" << E.W0 << " " << E.W0moins << "\nSe=" << Se
                << " Ss=" << Ss << "\nRe=" << Re << " Rf=" << Rf << "\nwne=" << wne << " Lld=" << Lld
                << "\n ++ results ++\ngl=" << w.gl << " gs=" << w.gs << " gsm=" << w.gsm << "\nT=" << w.T
                << " wd=" << w.wd << " wsd=" << w.wsd << "\nws=" << w.ws << " wl=" << w.wl
                << "\n ++ step-by-step ++" << std::endl;
      // The traces overwrite wb, so they come after the state left by the search has been printed.
      residuWangBeckermann(bas, true);
      residuWangBeckermann(haut, true);
      ErreurFatale("Erreur : %s : pas de minimum du bilan de solute (Wang-Beckermann)\n", nomClasse);
    }
    if (gd < 0.0) {
      gd = 0.0;
      // Evaluated again so that wb matches the corrected fraction.
      residuWangBeckermann(0.0, false);
    } else if (gd >= gm) {
      w.gs = 0.0;
      w.T = (E.H - L) / c;
      w.gsm = 1.0;
      // No solid is left: gd = 0 with gl = 1 makes the formula for Wf below return W0.
      gd = 0.0;
      w.wd = std::max((w.T - Tf) / mL, 0.0);
      w.ws = 0.0;
      w.wl = E.W0;
      w.gl = 1.0;
    }
    R.T = w.T;
    R.gs = w.gs;
    R.gsm = w.gsm;
    R.Wd = w.wd;
    R.Ws = w.ws;
    R.Wf = w.gs < 1.0 ? (w.wd * gd + w.wl * w.gl) / (1.0 - w.gs) : w.wd;
    R.Wl = w.wl;
    fractionsCAFE(w.gs, 0.0);
    // The search knows nothing of the eutectic; a temperature below TE with a eutectic envelope
    // has the results computed again by the next block.
    if (R.T < TE && gm1 != 0.0) eutectique = true;
  }
  if (eutectique) {
    // The primary fraction is frozen at its previous value g0, and the eutectic fills its envelope
    // outside the overlap, within the room left.
    double ge = gm1 - g0 * std::min(gm, gm1);
    if (ge + g0 > 1.0) ge = 1.0 - g0;
    const double gs = g0 + ge;
    R.gs = gs;
    R.T = (E.H - (1.0 - gs) * L) / c;
    R.Wd = wE;
    // The solid added in this step enters the mean at the eutectic composition. With WSmoins = 2,
    // GSmoins = 0.5, gs = 0.6 and wE = 20: (1 + 2) / 0.6 = 5.
    R.Ws = (E.WSmoins * E.GSmoins + (gs - E.GSmoins) * wE) / gs;
    R.Wf = gs < 1.0 ? ((1.0 - gm) * E.W0 + (gm - gs) * wE) / (1.0 - gs) : wE;
    R.Wl = E.W0;
    fractionsCAFE(g0, ge);
  }
  const double pente = E.H != E.Hmoins ? (R.T - E.Tmoins) / (E.H - E.Hmoins) : 0.0;
  R.dTdH = pente != 0.0 ? pente : 1.0 / c;
  // The floor also replaces the negative slopes of a point that heats up while losing enthalpy;
  // with c = 3 it is 1 / 30.
  R.dTdH = std::max(R.dTdH, 1.0 / (10.0 * c));
  if (R.gs < 0.0) {
    // Printed on the process that meets it; the run goes on with these
    // results (no process waits on standard input in a parallel run).
    std::cout << "Probleme dans le calcul de microsegregation Wang-Beckermann.\n params :\n"
              << "T-\t" << E.Tmoins << "\nH\t" << E.H << "\nH-\t" << E.Hmoins << "\nGS-\t" << E.GSmoins << "\nW0\t"
              << E.W0 << "\nW0-\t" << E.W0moins << "\nWF-\t" << E.WFmoins << "\nWL-\t" << E.WLmoins << "\nWS-\t"
              << E.WSmoins << "\ngm\t" << gm << "\n results:\n"
              << "T\t" << R.T << "\ngs\t" << R.gs << "\ngsm\t" << R.gsm << "\nwd\t" << R.Wd << "\nws\t" << R.Ws
              << "\nwl\t" << R.Wl << "\nwf\t" << R.Wf << std::endl;
  }
}

// --- One point ------------------------------------------------------------------------

std::size_t ISEnthalpieTemperature::lireFractions(std::vector<double>& v) const
{
  const int n = nbPrimaires;
  v.assign(static_cast<std::size_t>(n + nbSecondaires), 0.0);
  double reste = 1.0;
  std::size_t p = 1;
  // Input order: primary phases from 1 on, then the secondary ones. Phase 0 is not an input but
  // the remainder. With two phases of each kind, inputs 1, 2 and 3 are used and 4, the next free
  // index, is returned.
  for (int i = 1; i < n; ++i, ++p) {
    v[static_cast<std::size_t>(i)] = entree(p).getValeurs()[0];
    reste -= v[static_cast<std::size_t>(i)];
  }
  v[0] = reste;
  for (int j = 0; j < nbSecondaires; ++j, ++p) v[static_cast<std::size_t>(n + j)] = entree(p).getValeurs()[0];
  return p;
}

double ISEnthalpieTemperature::indicateurDomaine() const
{
  // The indicator is the last input, whatever the options put before it. Without the option it is
  // 1.
  return domaineLimite ? entree(nbEntrees() - 1).getValeurs()[0] : 1.0;
}

// Inputs are read by position, so the blocks below must keep their order: enthalpy, fractions or
// compositions, Wang-Beckermann's history, CAFE data, indicator. A change of order here must be
// matched where the inputs are connected.
void ISEnthalpieTemperature::calcule()
{
  if (modele < 0) ErreurFatale("Erreur : %s : aucun fichier de microsegregation n'a ete lu (item sans bloc)\n", nomClasse);
  const auto P = [&](std::size_t i) { return entree(i).getValeurs()[0]; };
  etat.H = P(0);
  std::size_t p = 1;
  if (segregation == 0.0 && !couplageCAFE) {
    std::vector<double> v;
    p = lireFractions(v);
    std::copy(v.begin(), v.end(), etat.g.begin());
  }
  if (segregation != 0.0 || modele == 4) {
    // Without segregation model 4 reads these from P1 too, over the
    // fractions.
    p = 1;
    etat.W0 = P(p);
    etat.GSmoins = P(p + 1);
    etat.WFmoins = P(p + 2);
    p += 3;
  }
  if (modele == 4) {
    // The order of the addresses is the order of the inputs.
    double* const valeurs[8] = {&etat.Tmoins, &etat.W0moins, &etat.WSmoins, &etat.WLmoins,
                                &etat.nonLu,  &etat.gmMoins, &etat.dt,      &etat.Vl};
    for (double* v : valeurs) *v = P(p++);
    // Without the CAFE coupling the envelopes fill the point; with it, the block below replaces
    // these values.
    std::fill(etat.gm.begin(), etat.gm.end(), 1.0);
  }
  if (couplageCAFE) {
    etat.Hmoins = P(p);
    etat.Tmoins = P(p + 1);
    etat.dHdT = P(p + 2);
    p += 3;
    double autres = 0.0;
    for (std::size_t i = 0; i < etat.g.size(); ++i) {
      if (static_cast<int>(i) == indiceLiquide) continue;
      // Two inputs per phase, envelope then fraction. The liquid has none: its fraction is the
      // remainder.
      etat.gm[i] = P(p++);
      etat.g[i] = P(p++);
      autres += etat.g[i];
    }
    etat.gm[static_cast<std::size_t>(indiceLiquide)] = 1.0;
    etat.g[static_cast<std::size_t>(indiceLiquide)] = 1.0 - autres;
  }
  const double e = indicateurDomaine();
  // Outside the domain the model does not run, and every output is 0: the
  // previous point's results, which a process meets in an order of its own,
  // would make the fields depend on the partition.
  if (e != 0.0) {
    calculeMicrosegregation(&etat, &resultat);
  } else {
    // The vector is kept aside while the structure is reset, because the models index into R.g and
    // need its size at the next point.
    std::vector<double> g = std::move(resultat.g);
    std::fill(g.begin(), g.end(), 0.0);
    resultat = ResultatEnthalpie{};
    resultat.g = std::move(g);
  }
  // The outputs follow the options in a fixed order: T, gs, dT/dH, then Wf, then Wang-Beckermann's
  // four values, then the phase fractions by index.
  std::size_t s = 0;
  sortie(s++).getValeurs()[0] = e * resultat.T;
  sortie(s++).getValeurs()[0] = e * resultat.gs;
  sortie(s++).getValeurs()[0] = e * resultat.dTdH;
  if (segregation != 0.0 || modele == 4) sortie(s++).getValeurs()[0] = resultat.Wf;
  if (modele == 4)
    for (double r : {resultat.gsm, resultat.Wd, resultat.Ws, resultat.Wl}) sortie(s++).getValeurs()[0] = r;
  if (couplageCAFE)
    for (double g : resultat.g) sortie(s++).getValeurs()[0] = e * g;
}

// --- Temperature to enthalpy ----------------------------------------------------------

double ISEnthalpieTemperature::deriveeEnthalpie(double T, const double* v) const
{
  // Past the liquid end of the path no latent heat is released any more:
  // the slope there is 0 (extending the last interval would add L/(TL - TS)
  // to the heat capacity of the liquid).
  const TableLineaire& chemin = *fractionSolide[0];
  double fs = 0.0, pente = 0.0;
  if (T <= chemin.abscisse(chemin.taille() - 1)) chemin.valeurEtPente(T, fs, pente);
  // The path falls as T rises, so its slope is negative and the latent term adds to the capacity.
  // From 1 at 850 to 0 at 910 with L = 1200, the term is 1200 / 60 = 20.
  double r = v[0] * (chaleurMassique[0]->valeur(T) - L * pente);
  for (int i = 1; i < nbPrimaires; ++i) r += v[i] * chaleurMassique[static_cast<std::size_t>(i)]->valeur(T);
  return r;
}

double ISEnthalpieTemperature::compositionLiquide(double T, double gs, double W0) const
{
  // At or below the eutectic the liquid is at wE; with some solid it lies on the liquidus, and
  // with none it keeps W0. With Tf = 930 and mL = -4, T = 890 gives 10.
  if (T <= TE) return wE;
  return gs != 0.0 ? (T - Tf) / mL : W0;
}

ISTemperatureEnthalpie::ISTemperatureEnthalpie(Exemplaire e) : ISEnthalpieTemperature(e, nomClasse)
{
  imprimeNomItem(nomClasse);
}

ISTemperatureEnthalpie::ISTemperatureEnthalpie(ManagerDeFichier* bloc) : ISEnthalpieTemperature(bloc)
{
  // The base constructor has already tested bloc for null, so it can be dereferenced here.
  calculdHdT = lireEntier(*bloc, "CalculdHdT", 0) != 0;
  calculWl = lireEntier(*bloc, "CalculWl", 0) != 0;
  // Above TS, dH/dT follows phase 0's solidification path.
  if (calculdHdT && !fractionSolide[0])
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : CalculdHdT demande la courbe FractionSolide de la phase "
                         "%s (fichier %s)\n", nomClasse, nomsPrimaires[0].c_str(), nomFichier.c_str());
}

const std::string& ISTemperatureEnthalpie::donneNomClasse() const
{
  static const std::string nom(nomClasse);
  return nom;
}

ItemSolveur* ISTemperatureEnthalpie::CloneMDF(ManagerDeFichier* bloc) const { return new ISTemperatureEnthalpie(bloc); }
ItemSolveur* ISTemperatureEnthalpie::Clone() const { return new ISTemperatureEnthalpie(); }

// The inverse direction, with its own input order: temperature, then either the fractions or, as
// the options ask, W0, the solid fraction and the phase fractions.
void ISTemperatureEnthalpie::calcule()
{
  if (modele < 0) ErreurFatale("Erreur : %s : aucun fichier de microsegregation n'a ete lu (item sans bloc)\n", nomClasse);
  const auto P = [&](std::size_t i) { return entree(i).getValeurs()[0]; };
  const double T = P(0);
  const bool tabule = segregation == 0.0 && !couplageCAFE;
  std::vector<double> v(static_cast<std::size_t>(donneNbPhases()), 0.0);
  std::size_t p = 1;
  double W0 = 0.0, GS = 0.0;
  if (tabule)
    p = lireFractions(v);
  else {
    // Phase 0 fills the point unless the CAFE fractions read below say otherwise.
    v[0] = 1.0;
    if (segregation != 0.0) {
      W0 = P(1);
      GS = P(2);
      p = 3;
    }
    if (couplageCAFE) {
      double autres = 0.0;
      for (std::size_t i = 0; i < v.size(); ++i)
        if (static_cast<int>(i) != indiceLiquide) {
          // The input's position follows the phase index, so the liquid's own position is passed
          // over and its fraction is the remainder.
          v[i] = P(p + i);
          autres += v[i];
        }
      v[static_cast<std::size_t>(indiceLiquide)] = 1.0 - autres;
    }
    // The bounds follow the local composition and must be set before the dH/dT choice below, which
    // compares T with TS.
    TL = Tf + mL * W0;
    wmax = wE * k;
    TS = std::max(Tf + mL * W0 / k, TE);
  }
  const double e = indicateurDomaine();
  double H = 0.0;
  // The tabulated law finds the solid fraction from T; the diagram's law takes it from the input.
  if (e != 0.0) H = tabule ? enthalpieTabulee(T, v.data()) : enthalpieLevierSegregation(T, GS);
  std::size_t s = 0;
  sortie(s++).getValeurs()[0] = e * H;
  if (calculdHdT) {
    const double dHdT =
        T < TS ? proprieteMelange(Propriete::capaciteVolumique, T, v.data()) : deriveeEnthalpie(T, v.data());
    sortie(s++).getValeurs()[0] = e * dHdT;
  }
  if (calculWl) sortie(s).getValeurs()[0] = compositionLiquide(T, GS, W0);
}

// --- Registration -----------------------------------------------------------------------

void enregistreISEnthalpieTemperature()
{
  // Static, so the prototype outlives this call and is built once however often the function runs.
  static ISEnthalpieTemperature prototype(exemplaire);
  // Lets other code obtain this material from a file name alone, through its
  // MateriauEnthalpieTemperature interface and without a data block.
  fabriqueMateriau<MateriauEnthalpieTemperature>() = [](const std::string& nom) {
    return std::unique_ptr<MateriauEnthalpieTemperature>(new ISEnthalpieTemperature(nom));
  };
}

void enregistreISTemperatureEnthalpie()
{
  // A single prototype, kept until the program ends.
  static ISTemperatureEnthalpie prototype(exemplaire);
}

} // namespace nuv
