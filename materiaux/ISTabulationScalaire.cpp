/*
 * Interpolates the output columns of a table whose rows form blocks, one block per combination of
 * axis values, with a last X column searched inside each block. lireDonnees has to succeed first:
 * it checks the layout that the lookups then rely on and sizes the work vectors. With couplage at
 * 0, calculeDirect reads the outputs at the given variable. Otherwise calculeCouple searches for
 * the temperature whose phase-weighted enthalpy meets a target, through localiseEntrees,
 * localiseCoins and interpoleCouple in that order. The derived item uses the same three steps to
 * go from temperature to enthalpy. Queries overwrite member vectors, so one object serves one
 * query at a time.
 */
#include "materiaux/ISTabulationScalaire.h"

#include "champs/ItemChamp.h"
#include "donnees/Courbes.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/ResolutionCellules.h"
#include "materiaux/microsegregation/Microsegregation.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"
#include "utilitaires/ZoneTableMulti.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace nuv {

namespace tabulation_scalaire {

// At most this many tabulated inputs: a point visits 2^n corners.
constexpr int nbEntreesMax = 10;

// An error of the database, met alike by every process: the master says it.
[[noreturn]] void refuse(const std::string& nomFichier, const std::string& quoi)
{
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ISTabulationScalaire : fichier %s : %s\n",
                       nomFichier.c_str(), quoi.c_str());
}

// The multi-column table of the key `cle` of `section`, as a ZoneTableMulti.
std::unique_ptr<ZoneTableMulti> lireTable(ManagerDeFichier& section, const std::string& cle,
                                          const std::string& nomFichier, const std::string& quoi)
{
  if (!section.existeCle(cle)) refuse(nomFichier, "la section " + quoi + " n'a pas de cle " + cle);
  std::unique_ptr<Fonction> fonction(creeFonctionTabulee(section, cle));
  // The cast serves as a type test only; the reads below go through the base interface.
  if (!dynamic_cast<CourbeTabuleeMulti*>(fonction.get()))
    refuse(nomFichier, "la cle " + cle + " de " + quoi + " n'est pas une " + CourbeTabuleeMulti::nomType);
  const int lignes = fonction->donneNbPoints(), nX = fonction->donneNbEntrees(), nY = fonction->donneNbSorties();
  if (lignes < 1) refuse(nomFichier, "la table de " + quoi + " n'a pas de ligne");
  auto table = std::make_unique<ZoneTableMulti>(lignes, nX, nY);
  table->setValeurs(fonction->donneAbscisses(), fonction->donneValeurs());
  return table;
}

} // namespace tabulation_scalaire

using namespace tabulation_scalaire;

// --- Construction and reading ------------------------------------------------------

ISTabulationScalaire::ISTabulationScalaire(Exemplaire e) : ItemSolveur(e, nomClasse) { imprimeNomItem(nomClasse); }

// For derived classes, which print their own name, so that a prototype announces itself once.
ISTabulationScalaire::ISTabulationScalaire(Exemplaire e, const char* nom) : ItemSolveur(e, nom) {}

// Leaves the item without a table; verifieDisposition stops the job if such an item is asked to
// compute.
ISTabulationScalaire::ISTabulationScalaire() = default;

ISTabulationScalaire::ISTabulationScalaire(ManagerDeFichier* bloc) { lireDepuisBloc(bloc); }

ISTabulationScalaire::ISTabulationScalaire(const std::string& nom) { lireDepuisFichier(nom); }

ISTabulationScalaire::~ISTabulationScalaire() = default;

void ISTabulationScalaire::lireDepuisBloc(ManagerDeFichier* bloc)
{
  if (!bloc) ErreurFatale("Erreur : %s : pas de bloc de donnees\n", donneNomClasse().c_str());
  if (!bloc->existeCle("Fichier"))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : la cle Fichier (les donnees tabulees) n'existe pas\n",
                         donneNomClasse().c_str());
  std::string nom;
  {
    // The file name is taken from the manager that the key creates, and that manager is released
    // before the data file is opened.
    std::unique_ptr<ManagerDeFichier> cle(bloc->creeManagerCle("Fichier"));
    nom = cle->getNomFichier();
  }
  lireDepuisFichier(nom);
}

void ISTabulationScalaire::lireDepuisFichier(const std::string& nom)
{
  // Stored first because the messages of lireDonnees quote it.
  nomFichier = nom;
  exigeFichierLisible(nom, "ISTabulationScalaire", "de donnees tabulees");
  ManagerDeFichier fichier(nom);
  lireDonnees(fichier);
}

// Reads and checks the whole database. couplage is read near the top because it decides which
// later keys are compulsory, which row order is required inside a block and which vectors are
// sized.
void ISTabulationScalaire::lireDonnees(ManagerDeFichier& f)
{
  const bool maitre = estProcesseurMaitre();
  const char* const nf = nomFichier.c_str();
  // This name is also the key under which the table is looked up in each Entree section and in
  // DonneesTabulees.
  if (f.existeCle("Nom")) f.lireCleFormatee(nomDonnees, "Nom");
  if (f.existeCle("CorrectionTemperature")) f.lireCleFormatee(correctionTemperature, "CorrectionTemperature");
  if (f.existeCle("CouplageCAFE")) f.lireCleFormatee(couplage, "CouplageCAFE");
  if (f.existeCle("DomaineLimite")) f.lireCleFormatee(domaineLimite, "DomaineLimite");
  if (f.existeCle("CalculCompositionLiquide"))
    f.lireCleFormatee(calculCompositionLiquide, "CalculCompositionLiquide");

  // Phases.
  if (f.existeCle("PhasesPrimaires")) {
    std::unique_ptr<ManagerDeFichier> p(f.creeManagerCle("PhasesPrimaires"));
    if (p->existeCle("NbPhasesPrimaires")) p->lireCleFormatee(nbPhases, "NbPhasesPrimaires");
    if (nbPhases < 0) refuse(nomFichier, "NbPhasesPrimaires = " + std::to_string(nbPhases) + " est negatif");
    if (nbPhases > 0) {
      if (!p->existeCle("NomPhasesPrimaires"))
        ErreurFatalePartagee(maitre, "Erreur: la cle NomPhasesPrimaires n'existe pas\n");
      // Words up to the end of the value: a count larger than the names
      // given sizes nothing.
      nomsPhases = Microsegregation::lireListeNoms(*p, "NomPhasesPrimaires");
      if (static_cast<int>(nomsPhases.size()) < nbPhases)
        refuse(nomFichier, "NomPhasesPrimaires donne " + std::to_string(nomsPhases.size()) + " noms pour " +
                             std::to_string(nbPhases) + " phases");
      // Names beyond the announced count are dropped, so the list and nbPhases agree from here on.
      nomsPhases.resize(static_cast<std::size_t>(nbPhases));
      int liquide = -1;
      if (p->existeCle("Type")) {
        const std::vector<std::string> types = Microsegregation::lireListeNoms(*p, "Type");
        // The last phase marked liquid wins, and type words beyond nbPhases are ignored.
        for (int k = 0; k < nbPhases && k < static_cast<int>(types.size()); ++k)
          if (types[static_cast<std::size_t>(k)] == "Liquide" || types[static_cast<std::size_t>(k)] == "liquide")
            liquide = k;
      }
      if (liquide < 0 && couplage != 0) ErreurFatalePartagee(maitre, "Erreur: aucune phase liquide definie\n");
      // Direct mode may have no liquid phase; index 0 then merely keeps the member in range.
      phaseLiquide = std::max(liquide, 0);
    }
  } else if (couplage != 0) {
    // The coupled solve has no phases to weigh without it: a stop, never a
    // normal end.
    std::fprintf(stderr, "La cle PhasesPrimaires est introuvable\n");
    ErreurFatalePartagee(maitre, "Erreur : ISTabulationScalaire : fichier %s : le mode couple demande la section "
                                 "PhasesPrimaires\n",
                         nf);
  }
  if (couplage != 0 && nbPhases < 1) ErreurFatalePartagee(maitre, "Erreur: aucune phase liquide definie\n");

  if (!f.existeCle("NbEntreesTab"))
    ErreurFatalePartagee(true, "Le mot cle NbEntreesTab n'existe pas dans le fichier %s\n", nf);
  int nbEntreesTab = 0;
  f.lireCleFormatee(nbEntreesTab, "NbEntreesTab");
  // The last tabulated input is the variable searched inside a block, not an axis. NbEntreesTab =
  // 3 therefore means two axes, Entree1 and Entree2, plus the variable.
  nbEntrees = nbEntreesTab - 1;
  if (nbEntrees < 0 || nbEntrees > nbEntreesMax)
    refuse(nomFichier, "NbEntreesTab = " + std::to_string(nbEntreesTab) + " (de 1 a " +
                         std::to_string(nbEntreesMax + 1) + ")");
  // calculeDirect has its formulas written out for one and two axes only.
  if (couplage == 0 && nbEntrees != 1 && nbEntrees != 2)
    refuse(nomFichier, "la lecture directe prend une ou deux entrees tabulees (NbEntreesTab = 2 ou 3), pas " +
                         std::to_string(nbEntrees));
  if (f.existeCle("NbPtInterpol")) {
    f.lireCleFormatee(nbPtInterpol, "NbPtInterpol");
  } else {
    std::printf("Le mot cle NbPtInterpol n'existe pas dans le fichier %s\n", nf);
    // The direct blocks have no length without it.
    if (couplage == 0)
      ErreurFatalePartagee(maitre, "Erreur : ISTabulationScalaire : fichier %s : la lecture directe demande "
                                   "NbPtInterpol\n",
                           nf);
  }
  // Two rows are the minimum, since the lookup always uses a row and the one before it.
  if (couplage == 0 && nbPtInterpol < 2)
    refuse(nomFichier, "NbPtInterpol = " + std::to_string(nbPtInterpol) + " (il faut au moins 2 lignes par bloc)");

  // Axes.
  int sommeX = 0, sommeY = 0;
  // The product is held in 64 bits and capped after each axis. A capped value times another int
  // still fits, and the later conversion to int loses nothing.
  std::int64_t combinaisons = 1;
  for (int k = 1; k <= nbEntrees; ++k) {
    const std::string cle = "Entree" + std::to_string(k);
    if (!f.existeCle(cle)) refuse(nomFichier, "la section " + cle + " n'existe pas");
    std::unique_ptr<ManagerDeFichier> s(f.creeManagerCle(cle));
    std::unique_ptr<ZoneTableMulti> axe = lireTable(*s, nomDonnees, nomFichier, cle);
    sommeX += axe->nbColonnesX();
    sommeY += axe->nbColonnesY();
    combinaisons *= axe->nbLignes();
    // More grid points than any table could hold rows for: stop counting.
    combinaisons = std::min<std::int64_t>(combinaisons, INT32_MAX);
    axes.push_back(std::move(axe));
  }
  if (sommeX != nbEntrees)
    ErreurFatalePartagee(true, "NbEntreesTab - 1 doit etre egal a la somme des colonnesX dans les sections Entree\n");
  if (sommeY != 0)
    ErreurFatalePartagee(true, "Le nombre de colonnesY dans les sections Entree doit etre agal a 0\n");
  for (int k = 0; k < nbEntrees; ++k) {
    const ZoneTableMulti& a = *axes[static_cast<std::size_t>(k)];
    const std::string cle = "Entree" + std::to_string(k + 1);
    // The sum tested above is not enough, as two axes with 2 and 0 columns would also add up to 2.
    // The comparison below is written as a negated "greater than" so that a NaN is refused along
    // with equal or falling values.
    if (a.nbColonnesX() != 1) refuse(nomFichier, "la section " + cle + " doit avoir une seule colonne X");
    // The weights divide by the gaps between neighbouring values.
    for (int i = 1; i < a.nbLignes(); ++i)
      if (!(a.ligne(i)[0] > a.ligne(i - 1)[0]))
        refuse(nomFichier, "les valeurs de " + cle + " doivent croitre strictement (ligne " + std::to_string(i + 1) +
                             ")");
  }

  // Main table.
  if (!f.existeCle("DonneesTabulees")) ErreurFatalePartagee(true, "Erreur: DonneesTabulees n'existe pas\n");
  {
    std::unique_ptr<ManagerDeFichier> s(f.creeManagerCle("DonneesTabulees"));
    table = lireTable(*s, nomDonnees, nomFichier, "DonneesTabulees");
  }
  nbSortiesTable = table->nbColonnesY();
  nbColonnesXTable = table->nbColonnesX();
  if (nbColonnesXTable != nbEntrees + 1)
    refuse(nomFichier, "DonneesTabulees a " + std::to_string(nbColonnesXTable) + " colonnes X, il en faut " +
                         std::to_string(nbEntrees + 1) + " (les entrees tabulees puis la variable)");
  if (nbSortiesTable < 1) refuse(nomFichier, "DonneesTabulees n'a pas de colonne Y");
  // Applied once to the variable's column, before the order checks and all lookups, so that no
  // query has to apply it again.
  if (correctionTemperature != 0) table->decaleColonneX(correctionTemperature, nbColonnesXTable - 1);
  // Default when NbSolutes is absent: as many solutes as axes.
  nbSolutes = nbColonnesXTable - 1;
  if (f.existeCle("NbSolutes")) f.lireCleFormatee(nbSolutes, "NbSolutes");

  nbCombinaisons = static_cast<int>(combinaisons);
  const int lignes = table->nbLignes();
  const int variable = nbEntrees; // the lookup column, from 0
  if (couplage == 0) {
    // Axes of 3 and 4 values with 50 rows per block need 3 * 4 * 50 = 600 rows. Additional rows at
    // the end are accepted and never looked up.
    if (combinaisons * nbPtInterpol > lignes)
      refuse(nomFichier, "DonneesTabulees a " + std::to_string(lignes) + " lignes pour " +
                           std::to_string(combinaisons) + " blocs de " + std::to_string(nbPtInterpol));
    // In direct mode the variable must fall or stay equal down a block, because the search in
    // calculeDirect assumes descending values. The coupled branch requires the opposite direction.
    for (int b = 0; b < nbCombinaisons; ++b)
      for (int i = 1; i < nbPtInterpol; ++i) {
        const int r = b * nbPtInterpol + i;
        if (table->ligne(r)[variable] > table->ligne(r - 1)[variable])
          refuse(nomFichier, "la variable de DonneesTabulees croit dans le bloc " + std::to_string(b + 1) +
                               " (ligne " + std::to_string(r + 1) + ")");
      }
  } else {
    // The Y columns hold one enthalpy per phase, then one fraction per phase, then any further
    // results; this order is what residuCouple and calculeCouple index by.
    if (nbSortiesTable < 2 * nbPhases)
      refuse(nomFichier, "DonneesTabulees a " + std::to_string(nbSortiesTable) + " colonnes Y, il en faut au moins " +
                           std::to_string(2 * nbPhases) + " (enthalpie et fraction de chaque phase)");
    // The solutes are copied from the input coordinates over the first further results, so their
    // number may exceed neither.
    if (calculCompositionLiquide != 0 &&
        (nbSolutes < 0 || nbSolutes > nbEntrees || nbSolutes > nbSortiesTable - 2 * nbPhases))
      refuse(nomFichier, "NbSolutes = " + std::to_string(nbSolutes) + " (au plus " +
                           std::to_string(std::min(nbEntrees, nbSortiesTable - 2 * nbPhases)) + ")");
    fractionsEntree.assign(static_cast<std::size_t>(nbPhases), 0.0);
    coefficients.assign(static_cast<std::size_t>(nbPhases), 0.0);
    fractionsCalculees.assign(static_cast<std::size_t>(nbPhases), 0.0);
    // A row starts a block when its coordinates differ from the last
    // block's; the first row always does. Counted first, so that a table
    // of the wrong layout sizes nothing.
    std::vector<double> precedentes(static_cast<std::size_t>(nbEntrees), 0.0);
    // Has a side effect: it remembers the coordinates of the block it opens. It must be called on
    // consecutive rows from 0; row 0 always opens a block, which lets the second pass start
    // afresh.
    const auto debutBloc = [&](int r) {
      const double* l = table->ligne(r);
      bool nouveau = r == 0;
      for (int j = 0; j < nbEntrees; ++j)
        if (l[j] != precedentes[static_cast<std::size_t>(j)]) nouveau = true;
      if (nouveau) std::copy(l, l + nbEntrees, precedentes.begin());
      return nouveau;
    };
    int trouves = 0;
    for (int r = 0; r < lignes; ++r) {
      // Row r - 1 is read only when r does not open a block, hence never for r = 0.
      if (debutBloc(r))
        ++trouves;
      else if (table->ligne(r)[variable] < table->ligne(r - 1)[variable])
        refuse(nomFichier, "la temperature de DonneesTabulees decroit dans un bloc (ligne " + std::to_string(r + 1) +
                             ")");
    }
    if (trouves != nbCombinaisons)
      ErreurFatalePartagee(true, "Erreur: chaque combinaison de %s doit avoir des valeurs tabulees %d/%d\n",
                           nomDonnees.c_str(), trouves, nbCombinaisons);
    debutsBlocs.reserve(static_cast<std::size_t>(nbCombinaisons) + 1);
    for (int r = 0; r < lignes; ++r)
      if (debutBloc(r)) debutsBlocs.push_back(r);
    // A closing entry equal to the row count, so that block b always runs from debutsBlocs[b] to
    // debutsBlocs[b + 1] - 1, the last block included.
    debutsBlocs.push_back(lignes);
    // The lookup finds a block by its grid index, the last input fastest:
    // each block must sit at the axis values of its index.
    for (int b = 0; b < nbCombinaisons; ++b) {
      const double* l = table->ligne(debutsBlocs[static_cast<std::size_t>(b)]);
      // Splits the block index into one position per axis by repeated division. With axes of 3 and
      // 4 values, b = 6 gives 6 % 4 = 2 on Entree2, then 6 / 4 = 1 and 1 % 3 = 1 on Entree1. The
      // coordinates are compared exactly with the axis values.
      for (int j = nbEntrees - 1, reste = b; j >= 0; --j) {
        const ZoneTableMulti& axe = *axes[static_cast<std::size_t>(j)];
        const int k = reste % axe.nbLignes();
        reste /= axe.nbLignes();
        if (l[j] != axe.ligne(k)[0]) {
          char valeurs[96];
          std::snprintf(valeurs, sizeof valeurs, "%g pour Entree%d, il faut %g", l[j], j + 1, axe.ligne(k)[0]);
          refuse(nomFichier, "le bloc " + std::to_string(b + 1) + " de DonneesTabulees (ligne " +
                               std::to_string(debutsBlocs[static_cast<std::size_t>(b)] + 1) + ") a " + valeurs +
                               " (les blocs suivent les valeurs des axes, la derniere entree la plus rapide)");
        }
      }
    }
  }

  // Each axis contributes a lower and an upper neighbour: two axes give 4 corners. Coupled mode
  // also accepts no axis at all, which leaves one corner of weight 1.
  nbCoins = 1 << nbEntrees;
  blocsCoins.assign(static_cast<std::size_t>(nbCoins), 0);
  poidsCoins.assign(static_cast<std::size_t>(nbCoins), 0.0);
  resultatsInterpoles.assign(static_cast<std::size_t>(nbSortiesTable), 0.0);
  intervalles.assign(static_cast<std::size_t>(nbEntrees), 0);
  poids.assign(static_cast<std::size_t>(nbEntrees), 0.0);
}

const std::string& ISTabulationScalaire::donneNomClasse() const
{
  static const std::string nom(nomClasse);
  return nom;
}

ItemSolveur* ISTabulationScalaire::CloneMDF(ManagerDeFichier* bloc) const { return new ISTabulationScalaire(bloc); }
// Returns an item without data, not a copy of this one.
ItemSolveur* ISTabulationScalaire::Clone() const { return new ISTabulationScalaire(); }

int ISTabulationScalaire::donneNbSorties() const
{
  // Temperature, one fraction per phase and the further results make 1 + nbPhases +
  // (nbSortiesTable - 2 * nbPhases). With 7 Y columns and 2 phases that is 6.
  return couplage != 0 ? 1 + nbSortiesTable - nbPhases : nbSortiesTable;
}

// --- Location on the grid -------------------------------------------------------------

void ISTabulationScalaire::localiseEntrees(const double* w)
{
  // Finds for each axis the interval k and the relative position t inside it. On an axis 0, 1, 3,
  // the coordinate 2 gives k = 1 and t = (2 - 1) / (3 - 1) = 0.5, while -1 gives k = 0 and t = -1.
  for (int i = 0; i < nbEntrees; ++i) {
    const ZoneTableMulti& axe = *axes[static_cast<std::size_t>(i)];
    const int m = axe.nbLignes();
    const auto a = [&](int k) { return axe.ligne(k)[0]; };
    int k = 0;
    double t = 0.0;
    // Handled first because the other branches read a(1), which a single-value axis does not have.
    if (m == 1) {
      // A single grid value: that value's blocks whatever the coordinate.
    } else if (!(w[i] > a(0))) {
      // Below the grid (or not a number): linear extrapolation from the
      // first interval.
      t = (w[i] - a(0)) / (a(1) - a(0));
    } else if (w[i] >= a(m - 1)) {
      // At or above the last value the result is held: t stays 0. Here k has no right-hand
      // neighbour, so whoever uses k + 1 must limit it to the axis.
      k = m - 1;
    } else {
      int bas = 0, haut = m - 1; // a(bas) <= w < a(haut)
      while (haut - bas > 1) {
        const int milieu = (bas + haut) / 2;
        if (a(milieu) <= w[i])
          bas = milieu;
        else
          haut = milieu;
      }
      k = bas;
      t = (w[i] - a(k)) / (a(k + 1) - a(k));
    }
    intervalles[static_cast<std::size_t>(i)] = k;
    poids[static_cast<std::size_t>(i)] = t;
  }
}

// --- Direct lookup ------------------------------------------------------------------

void ISTabulationScalaire::calculeDirect(double x, const double* coordonnees, double* resultats)
{
  // Fills intervalles and poids, from which the corner blocks below are derived.
  localiseEntrees(coordonnees);
  const int P = nbPtInterpol;
  // Neighbours past the last grid value carry weight 0: they are that value.
  const auto suivant = [&](int i) {
    return std::min(intervalles[static_cast<std::size_t>(i)] + 1, axes[static_cast<std::size_t>(i)]->nbLignes() - 1);
  };
  const int k0 = intervalles[0];
  const double t0 = poids[0];
  double t1 = 0.0;
  if (nbEntrees == 1) {
    blocsCoins[0] = k0;
    blocsCoins[1] = suivant(0);
  } else {
    const int N0 = axes[0]->nbLignes();
    const int k1 = intervalles[1];
    t1 = poids[1];
    // In this mode the first axis varies fastest, unlike the coupled layout. With 3 values on the
    // first axis, k0 = 1 and k1 = 2 designate block 2 * 3 + 1 = 7. Corner 1 moves along the second
    // axis, corner 2 along the first, corner 3 along both.
    blocsCoins[0] = k1 * N0 + k0;
    blocsCoins[1] = suivant(1) * N0 + k0;
    blocsCoins[2] = k1 * N0 + suivant(0);
    blocsCoins[3] = suivant(1) * N0 + suivant(0);
  }
  const int variable = nbEntrees;
  double V[4] = {0, 0, 0, 0};
  int rang[4] = {0, 0, 0, 0};
  double s[4] = {0, 0, 0, 0};
  for (int c = 0; c < nbCoins; ++c) {
    // All blocks have P rows here, so a multiplication gives the first row and no start table is
    // needed.
    const int debut = blocsCoins[static_cast<std::size_t>(c)] * P;
    const auto v = [&](int r) { return table->ligne(debut + r)[variable]; };
    // The first row a with v(a) < x, between 1 and P - 1: the block's first
    // interval above its first value, its last one below its last value.
    int a;
    if (x > v(0)) {
      a = 1;
    } else if (x <= v(P - 1)) {
      a = P - 1;
    } else {
      // For values 10, 6, 2 and x = 4, the middle value 6 is at least 4, so bas becomes 1 and the
      // search ends with a = 2.
      int bas = 0, haut = P - 1; // v(bas) >= x > v(haut)
      while (haut - bas > 1) {
        const int milieu = (bas + haut) / 2;
        if (v(milieu) >= x)
          bas = milieu;
        else
          haut = milieu;
      }
      a = haut;
    }
    // Positive or zero because the values descend. Continuing with 10, 6, 2 and x = 4: ecart = 6 -
    // 2 = 4 and s = (4 - 2) / 4 = 0.5. Outside the block s leaves the range 0 to 1, which
    // extrapolates the end interval linearly.
    const double ecart = v(a - 1) - v(a);
    // Two equal end values give the end row.
    rang[c] = debut + a;
    s[c] = ecart != 0 ? (x - v(a)) / ecart : 0.0;
  }
  for (int j = 0; j < nbSortiesTable; ++j) {
    for (int c = 0; c < nbCoins; ++c) {
      // Output columns are numbered from 1 in valeurY, hence j + 1, while rows count from 0.
      const double haut = table->valeurY(rang[c] - 1, j + 1), bas = table->valeurY(rang[c], j + 1);
      V[c] = s[c] * (haut - bas) + bas;
    }
    // With one axis V[1] is the neighbour along that axis; with two it is the neighbour along the
    // second, so the formulas are not interchangeable. For t0 = 0.25 and t1 = 0.5 the weights of
    // V[0] to V[3] are 0.375, 0.375, 0.125 and 0.125, which add up to 1.
    if (nbEntrees == 1)
      resultats[j] = V[0] + t0 * (V[1] - V[0]);
    else
      resultats[j] = (1 - t0) * (1 - t1) * V[0] + (1 - t0) * t1 * V[1] + t0 * t1 * V[3] + t0 * (1 - t1) * V[2];
  }
}

// --- Coupled solve ------------------------------------------------------------------

void ISTabulationScalaire::localiseCoins()
{
  // Turns the intervals left by localiseEntrees into a block index and a weight per corner. The
  // lowest bit of c stands for the last axis. With axes of 3 and 4 values, k = (1, 2) and t =
  // (0.25, 0.5), corner 1 gives block 3 + 4 * 1 = 7 and weight 0.5 * 0.75 = 0.375.
  for (int c = 0; c < nbCoins; ++c) {
    int bloc = 0, pas = 1;
    double w = 1.0;
    // The last input varies fastest.
    for (int j = nbEntrees - 1; j >= 0; --j) {
      const std::size_t jj = static_cast<std::size_t>(j);
      const int m = axes[jj]->nbLignes();
      const int b = (c >> (nbEntrees - 1 - j)) & 1;
      const int k = intervalles[jj];
      // On the last axis value both corners name the same block; the upper one has weight 0 there,
      // so nothing is counted twice.
      bloc += pas * (k == m - 1 ? k : k + b);
      w *= b ? poids[jj] : 1 - poids[jj];
      pas *= m;
    }
    blocsCoins[static_cast<std::size_t>(c)] = bloc;
    poidsCoins[static_cast<std::size_t>(c)] = w;
  }
}

// Evaluates all output columns at T on the corners already located. It does not locate them
// itself, which lets the temperature search call it repeatedly at fixed coordinates.
void ISTabulationScalaire::interpoleCouple(double T)
{
  // The corners are summed into this vector, so it must start from zero on every call.
  std::fill(resultatsInterpoles.begin(), resultatsInterpoles.end(), 0.0);
  const int variable = nbEntrees;
  for (int c = 0; c < nbCoins; ++c) {
    const double wc = poidsCoins[static_cast<std::size_t>(c)];
    const int bloc = blocsCoins[static_cast<std::size_t>(c)];
    const int premiere = debutsBlocs[static_cast<std::size_t>(bloc)];
    const int derniere = debutsBlocs[static_cast<std::size_t>(bloc) + 1] - 1;
    const auto v = [&](int r) { return table->ligne(r)[variable]; };
    int bas;
    // Blocks may differ in length and temperature range, so the row is searched anew for each
    // corner. The negated test also sends a NaN to the first row.
    if (!(T > v(premiere)))
      bas = premiere;
    else if (T >= v(derniere))
      bas = derniere;
    else {
      int b = premiere, h = derniere; // v(b) <= T < v(h)
      while (h - b > 1) {
        const int milieu = (b + h) / 2;
        if (v(milieu) <= T)
          b = milieu;
        else
          h = milieu;
      }
      bas = b;
    }
    // With haut = bas and t = 0, the last row is held above the block's range, and a block of one
    // row works without a neighbour. For temperatures 100, 200, 300: T = 250 gives t = 0.5 between
    // the last two rows, 350 keeps the last row, and 50 gives t = -0.5 on the first two.
    int haut = bas;
    double t = 0.0;
    if (bas != derniere) {
      haut = bas + 1;
      const double ecart = v(haut) - v(bas);
      // Below the block's first temperature: linear extrapolation, unless
      // its first two rows share their temperature.
      t = ecart != 0 ? (T - v(bas)) / ecart : 0.0;
    }
    for (int j = 0; j < nbSortiesTable; ++j)
      resultatsInterpoles[static_cast<std::size_t>(j)] +=
          wc * ((1 - t) * table->valeurY(bas, j + 1) + t * table->valeurY(haut, j + 1));
  }
}

// The function whose zero calculeCouple searches for: target enthalpy minus the enthalpy of the
// phase mixture at T. Each evaluation also leaves fractionsCalculees and resultatsInterpoles at
// that T, as the solve's further results.
double ISTabulationScalaire::residuCouple(double T)
{
  const std::size_t L = static_cast<std::size_t>(phaseLiquide);
  // Restarts at 1 on each evaluation; every other phase is then subtracted, which leaves the
  // liquid as the remainder.
  fractionsCalculees[L] = 1;
  // Liquid still free to transform. Phases are served in index order, so an earlier one can use up
  // what a later one would have taken.
  double disponible = fractionsEntree[L];
  interpoleCouple(T);
  for (int k = 0; k < nbPhases; ++k) {
    if (k == phaseLiquide) continue;
    const std::size_t kk = static_cast<std::size_t>(k);
    // A coefficient of 0 freezes the phase at its input fraction. Otherwise the tabulated fraction
    // is scaled and capped. Starting from liquid 0.6 and solids 0.3 and 0.1, with coefficients 1
    // and tabulated 0.8 and 0.3, the first takes min(0.8, 0.9) = 0.8, leaving 0.1 available. The
    // second takes min(0.3, 0.2) = 0.2, and the liquid ends at 0.
    double g = fractionsEntree[kk];
    if (coefficients[kk] != 0)
      g = std::min(coefficients[kk] * resultatsInterpoles[static_cast<std::size_t>(nbPhases) + kk],
                   fractionsEntree[kk] + disponible);
    if (g < 0) g = 0;
    fractionsCalculees[kk] = g;
    fractionsCalculees[L] -= g;
    disponible = disponible - g + fractionsEntree[kk];
  }
  double H = 0.0;
  for (int k = 0; k < nbPhases; ++k)
    H += fractionsCalculees[static_cast<std::size_t>(k)] * resultatsInterpoles[static_cast<std::size_t>(k)];
  return enthalpieCible - H;
}

void ISTabulationScalaire::calculeCouple(double H, const double* coordonnees, double T0, const double* coefs,
                                         const double* fractions, double* resultats)
{
  // The grid position depends on the coordinates alone, so it is settled once before the search
  // over temperature.
  localiseEntrees(coordonnees);
  localiseCoins();
  // The target, fractions and coefficients are passed to residuCouple through members, because the
  // solver calls it with the temperature only.
  enthalpieCible = H;
  std::copy(fractions, fractions + nbPhases, fractionsEntree.begin());
  std::copy(coefs, coefs + nbPhases, coefficients.begin());
  double T = T0;
  // The search covers 5 degrees on either side of T0. If the solver reports failure, the point
  // keeps its starting temperature and its input fractions.
  if (resoud_brent(*this, T0 - 5, T0 + 5, 3, 1e-7, T, 0) != 0) {
    T = T0;
    std::copy(fractionsEntree.begin(), fractionsEntree.end(), fractionsCalculees.begin());
    // The further results belong to the temperature given back.
    interpoleCouple(T0);
  }
  resultats[0] = T;
  double solide = 0.0;
  for (int k = 0; k < nbPhases; ++k) {
    if (k == phaseLiquide) continue;
    resultats[k + 1] = fractionsCalculees[static_cast<std::size_t>(k)];
    solide += resultats[k + 1];
  }
  // Taken as the complement of the solids just written, so that the fractions given back add up to
  // 1.
  resultats[phaseLiquide + 1] = 1 - solide;
  const int autres = nbSortiesTable - 2 * nbPhases;
  for (int i = 0; i < autres; ++i)
    resultats[nbPhases + 1 + i] = resultatsInterpoles[static_cast<std::size_t>(2 * nbPhases + i)];
  // With practically no solid, the liquid has the composition of the whole, so the input
  // coordinates replace the interpolated values.
  if (calculCompositionLiquide != 0 && solide < 1e-9)
    for (int i = 0; i < nbSolutes; ++i) resultats[nbPhases + 1 + i] = coordonnees[i];
}

// --- The item -------------------------------------------------------------------------

void ISTabulationScalaire::verifieDisposition(int attendues, int sortiesMax)
{
  // Met at the first entry a process computes, which another process may
  // never have: the process that meets it ends the job alone.
  const char* nom = donneNomClasse().c_str();
  // An item built without a block has no database to look in.
  if (!table) ErreurFatale("Erreur : %s : pas de donnees tabulees (cle Fichier)\n", nom);
  // Qualified because the member nbEntrees, the number of axes, hides the base class function of
  // the same name.
  if (static_cast<int>(ItemSolveur::nbEntrees()) < attendues)
    ErreurFatale("Erreur : %s : les donnees tabulees %s demandent %d champs parametres, le modele en donne %zu\n",
                 nom, nomFichier.c_str(), attendues, ItemSolveur::nbEntrees());
  // sortiesMax is an upper limit: a model may ask for just the first few results.
  if (nbSorties() == 0 || static_cast<int>(nbSorties()) > sortiesMax)
    ErreurFatale("Erreur : %s : les donnees tabulees %s donnent de 1 a %d champs solution, le modele en donne %zu\n",
                 nom, nomFichier.c_str(), sortiesMax, nbSorties());
  // Sized from the model's own inputs, which may be more numerous than the database needs.
  tamponEntrees.assign(ItemSolveur::nbEntrees(), 0.0);
  tamponResultats.assign(static_cast<std::size_t>(std::max(donneNbSorties(), 1)), 0.0);
  coefficientsPoint.assign(static_cast<std::size_t>(nbPhases), 0.0);
  fractionsPoint.assign(static_cast<std::size_t>(nbPhases), 0.0);
  // Set after all checks and allocations, so that later calls to calcule skip them.
  disposee = true;
}

void ISTabulationScalaire::calcule()
{
  const int n = nbEntrees;
  // Coupled inputs are the enthalpy, n coordinates, the starting temperature, then a coefficient
  // and a fraction per phase. Two axes and three phases make 2 + 2 + 6 = 10 inputs, and a domain
  // weight would be the eleventh, at e[10].
  const int attendues = (couplage != 0 ? 2 + n + 2 * nbPhases : 1 + n) + (domaineLimite != 0 ? 1 : 0);
  if (!disposee) verifieDisposition(attendues, donneNbSorties());
  double* e = tamponEntrees.data();
  for (std::size_t i = 0; i < tamponEntrees.size(); ++i) e[i] = entree(i).getValeurs()[0];
  // The domain weight follows the inputs the database reads, whatever the
  // model lists after it.
  const double f = domaineLimite != 0 ? e[attendues - 1] : 1.0;
  double* r = tamponResultats.data();
  // Outside the domain the lookup is skipped altogether, so the inputs there need not be
  // meaningful.
  if (f == 0) {
    std::fill(tamponResultats.begin(), tamponResultats.end(), 0.0);
  } else if (couplage != 0) {
    const double* p = e + 2 + n;
    double autres = 0.0;
    for (int k = 0; k < nbPhases; ++k) {
      // The liquid has its pair of inputs too, but they are not used: its coefficient is set to 1
      // and its fraction to the remainder, which keeps the sum at 1.
      if (k == phaseLiquide) continue;
      coefficientsPoint[static_cast<std::size_t>(k)] = p[2 * k];
      fractionsPoint[static_cast<std::size_t>(k)] = p[2 * k + 1];
      autres += p[2 * k + 1];
    }
    coefficientsPoint[static_cast<std::size_t>(phaseLiquide)] = 1;
    fractionsPoint[static_cast<std::size_t>(phaseLiquide)] = 1 - autres;
    calculeCouple(e[0], e + 1, e[1 + n], coefficientsPoint.data(), fractionsPoint.data(), r);
  } else {
    calculeDirect(e[0], e + 1, r);
  }
  // The weight scales every result, the temperature included.
  for (std::size_t j = 0; j < nbSorties(); ++j) sortie(j).getValeurs()[0] = r[j] * f;
}

// --- Temperature to enthalpy --------------------------------------------------------

ISTemperatureEnthalpieTabule::ISTemperatureEnthalpieTabule(Exemplaire e) : ISTabulationScalaire(e, nomClasse)
{
  imprimeNomItem(nomClasse);
}

ISTemperatureEnthalpieTabule::ISTemperatureEnthalpieTabule(ManagerDeFichier* bloc)
{
  // Called from this body rather than from a base constructor, so that the virtual donneNomClasse
  // already gives this class's name in error messages. exigeCouplage must follow, as it relies on
  // the values just read.
  lireDepuisBloc(bloc);
  exigeCouplage();
}

ISTemperatureEnthalpieTabule::ISTemperatureEnthalpieTabule(const std::string& nom)
{
  lireDepuisFichier(nom);
  exigeCouplage();
}

void ISTemperatureEnthalpieTabule::exigeCouplage()
{
  // The blocks of the temperature column are only found in coupled mode.
  if (couplage == 0)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : %s : les donnees tabulees %s doivent avoir CouplageCAFE non nul\n", nomClasse,
                         nomFichier.c_str());
  // These buffers can be sized only now that the file has supplied the numbers of axes and phases.
  coordonnees.assign(static_cast<std::size_t>(nbEntrees), 0.0);
  fractions.assign(static_cast<std::size_t>(nbPhases), 0.0);
}

const std::string& ISTemperatureEnthalpieTabule::donneNomClasse() const
{
  static const std::string nom(nomClasse);
  return nom;
}

ItemSolveur* ISTemperatureEnthalpieTabule::CloneMDF(ManagerDeFichier* bloc) const
{
  return new ISTemperatureEnthalpieTabule(bloc);
}
ItemSolveur* ISTemperatureEnthalpieTabule::Clone() const { return new ISTemperatureEnthalpieTabule(); }

double ISTemperatureEnthalpieTabule::enthalpie(double T, const double* x, const double* g)
{
  // A temperature of exactly 0 is answered with 0 without consulting the table.
  if (T == 0) return 0.0;
  localiseEntrees(x);
  localiseCoins();
  interpoleCouple(T);
  double H = 0.0;
  // The first nbPhases outputs are the phase enthalpies. Fractions 0.4 and 0.6 with enthalpies 100
  // and 200 give 40 + 120 = 160; the fractions are used as given, without being normalised.
  for (int k = 0; k < nbPhases; ++k) H += g[k] * resultatsInterpoles[static_cast<std::size_t>(k)];
  return H;
}

void ISTemperatureEnthalpieTabule::calcule()
{
  // Expects the temperature, one coordinate per axis and one fraction per phase, liquid included,
  // and exactly one output.
  if (!disposee) verifieDisposition(1 + nbEntrees + nbPhases, 1);
  const double T = entree(0).getValeurs()[0];
  if (T == 0) {
    sortie(0).getValeurs()[0] = 0.0;
    return;
  }
  for (int i = 0; i < nbEntrees; ++i) coordonnees[static_cast<std::size_t>(i)] = entree(1 + i).getValeurs()[0];
  for (int k = 0; k < nbPhases; ++k)
    fractions[static_cast<std::size_t>(k)] = entree(1 + nbEntrees + k).getValeurs()[0];
  sortie(0).getValeurs()[0] = enthalpie(T, coordonnees.data(), fractions.data());
}

// --- Registration ------------------------------------------------------------------

void enregistreISTabulationScalaire()
{
  enregistreItem<ISTabulationScalaire>();
  // Besides the item registration, installs a maker that builds the table from a file name, so
  // that other code can obtain it through the MateriauTabulationScalaire interface. It has to run
  // before that maker is called.
  fabriqueMateriau<MateriauTabulationScalaire>() = [](const std::string& nom) {
    return std::unique_ptr<MateriauTabulationScalaire>(new ISTabulationScalaire(nom));
  };
}

// Registers the item alone; the maker installed above keeps building the base class.
void enregistreISTemperatureEnthalpieTabule() { enregistreItem<ISTemperatureEnthalpieTabule>(); }

} // namespace nuv
