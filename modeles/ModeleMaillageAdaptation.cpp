// The mesh model's run: the switch fields, then extrusion, node moves,
// heterogeneous weights and the adaptation loop, fictitious and damaged
// elements, in that order; the adaptation loop strings remeshings and
// repartitionings together from script files or from the master's answers.
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "modeles/ModeleElementsFictifs.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using KvPartitionnement::MaillageT;

namespace {

// The integer part of v (toward zero), kept within the int range; NaN is 0.
int partieEntiereAdaptation(double v)
{
  // Converting a NaN or an out-of-range double to int is undefined in C++, so these cases are
  // settled before the cast. For example 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT_MAX.
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

// A script file used twice in a pass is read from its start each time.
void rembobineAdaptation(std::ifstream& flux)
{
  if (!flux.is_open()) return;
  // The flags go first: a read that hit the end leaves the stream failed, and seekg does nothing
  // on a failed stream.
  flux.clear();
  flux.seekg(0);
}

} // namespace

// The text counts as a number as soon as it starts with one, after optional blanks: "1e-3" and "12
// mm" pass, an empty text or a plain name does not. Resoudre uses this to tell a literal tolerance
// from a field name.
bool ModeleMaillage::estUnNombre(const std::string& texte)
{
  std::istringstream flux(texte);
  double x = 0.0;
  return static_cast<bool>(flux >> x);
}

// Collective: every process must call it with the same fields in the same order, because the
// reductions match entries by position. No entry may be null. The result follows the order of the
// list, and an entry stays empty when no process holds a value for that field.
std::vector<std::optional<double>> ModeleMaillage::premieresValeursPartagees(const std::vector<const Champ_Par*>& champs)
{
  std::vector<std::optional<double>> resultat(champs.size());
  // This returns before any MPI call, so the list has to be empty on every process or on none.
  if (champs.empty()) return resultat;
  const ContexteParallele& c = contexteRequis("ModeleMaillage::Resoudre");
  const int rang = c.donneRang(), P = c.donneNbProcesseurs();
  // A field whose values differ between processes (a node or element field)
  // must still give every process the same decision: the value of the lowest
  // rank that has an own entity, in two reductions for every field at once.
  std::vector<int> detenteurs(champs.size(), P);
  // P, one above the highest rank, means "no holder". With three processes where rank 0 owns
  // nothing and ranks 1 and 2 do, the entries are 3, 1 and 2, and the minimum elects rank 1.
  for (std::size_t i = 0; i < champs.size(); ++i) {
    const Champ_Par* champ = champs[i];
    if (champ->getValeurs() && champ->getIndiceFin() > champ->getIndiceDebut()) detenteurs[i] = rang;
  }
  MPI_Allreduce(MPI_IN_PLACE, detenteurs.data(), static_cast<int>(detenteurs.size()), MPI_INT, MPI_MIN,
                c.donneCommunicateur());
  // Every process but the elected one adds 0.0, so the sum is exactly the holder's value and acts
  // as a broadcast whose root may differ from field to field.
  std::vector<double> valeurs(champs.size(), 0.0);
  for (std::size_t i = 0; i < champs.size(); ++i)
    if (detenteurs[i] == rang) valeurs[i] = champs[i]->getValeur(champs[i]->getIndiceDebut(), 0);
  MPI_Allreduce(MPI_IN_PLACE, valeurs.data(), static_cast<int>(valeurs.size()), MPI_DOUBLE, MPI_SUM,
                c.donneCommunicateur());
  for (std::size_t i = 0; i < champs.size(); ++i)
    if (detenteurs[i] < P) resultat[i] = valeurs[i];
  return resultat;
}

// Runs one pass of the model. The steps work on the mesh left by the one before, so their order
// matters. The switches are members: a value read from a field stays in force in later runs until
// a field gives another.
void ModeleMaillage::Resoudre()
{
  // The scripted pass can run another model through modeleAExecuter, and a chain of such models
  // could lead back here while the mesh is half changed. The flag stays up until the last line of
  // the method to catch that.
  if (enResolution)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s est relance pendant sa propre resolution (cle ExecuteModele)\n",
                         nom.c_str());
  enResolution = true;

  // 1.
  Modele::Resoudre();
  // The clock starts after the base class has run, so the printed and cumulated times leave that
  // part out.
  const double debut = MPI_Wtime();

  // 2. Every switch field is looked up before any is used; a name that
  // finds no field leaves its switch alone.
  auto parametre = [this](const std::string& nomChamp) {
    return nomChamp.empty() ? nullptr : donneChampParametre(nomChamp.c_str());
  };
  // The two arrays go together by index: the field at position i drives the switch at position i.
  // Any reordering or addition must be made in both.
  int* interrupteurs[] = {&rAdaptation, &adaptation, &elementsFictifs, &elementsEndommages, &extrusionActive};
  const Champ_Par* champsInterrupteurs[] = {parametre(champRAdaptationEffectue), parametre(champAdaptationEffectue),
                                            parametre(champFictifsEffectue), parametre(champEndommagesEffectue),
                                            parametre(champExtrusionEffectue)};
  // A tolerance that is not a number is the name of a field (checked at link).
  const Champ_Par* champPrecision =
      avecPrecisionFrontiere && !estUnNombre(precisionFrontiere) ? parametre(precisionFrontiere) : nullptr;

  // Fields that were not found are left out, so positions here no longer match the switch arrays.
  // The tolerance field goes in last, which is why its value is read with back() below.
  std::vector<const Champ_Par*> lus;
  for (const Champ_Par* champ : champsInterrupteurs)
    if (champ) lus.push_back(champ);
  if (champPrecision) lus.push_back(champPrecision);
  const std::vector<std::optional<double>> valeurs = premieresValeursPartagees(lus);

  // 3. The field's value becomes the tolerance text, once: later runs read
  // a number there.
  if (champPrecision) {
    if (!valeurs.back())
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le champ %s (cle Data.HAdaptation.PrecisionFrontiere du modele %s) n'a aucune "
                           "valeur\n",
                           champPrecision->donneNom(), nom.c_str());
    // The stream's default format keeps six significant digits: 0.123456789 becomes "0.123457".
    // Once that text is stored, estUnNombre accepts it and the field is not looked up again.
    std::ostringstream texte;
    texte << *valeurs.back();
    precisionFrontiere = texte.str();
    std::printf(" **** PrecisionFrontiere = %s\n", precisionFrontiere.c_str());
  }

  // 4.
  std::size_t lu = 0;
  for (std::size_t i = 0; i < std::size(champsInterrupteurs); ++i) {
    if (!champsInterrupteurs[i]) continue;
    // lu moves forward only for fields that were found, which keeps it in step with the compacted
    // list. If just the fields at positions 1 and 3 exist, values 0 and 1 go to adaptation and
    // elementsEndommages.
    const std::optional<double>& v = valeurs[lu++];
    // The value is truncated before it is used as a switch: 0.7 gives 0 and turns the step off,
    // while any nonzero integer part, even a negative one, turns it on. A field without a value
    // leaves the switch as it was.
    if (v) *interrupteurs[i] = partieEntiereAdaptation(*v);
  }

  // 5-9.
  if (extrusionActive) extrusion();
  if (rAdaptation) deplaceNoeuds();
  if (adaptation) {
    // The weights are written into the arrays of the current mesh, so they have to be in place
    // before the loop starts to repartition or remesh it.
    if (poidsHeterogenes) calculePoidsHeterogenes();
    boucleAdaptation();
    creeChampsMaillage();
  }
  if (elementsFictifs) etapeElementsFictifs();
  if (elementsEndommages) {
    etapeElementsEndommages();
    creeChampsMaillage();
  }

  // 10.
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (estProcesseurMaitre() && modeVerbeux) std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
  enResolution = false;
}

// Copies the new positions into the model's own field, refreshes that field's ghost values, then
// copies the field into the mesh. The mesh is thus fed from one array that already holds both own
// and ghost nodes.
void ModeleMaillage::deplaceNoeuds()
{
  MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  Champ_Par* anciennes = donneChampLocal(champAnciennesPositions.c_str());
  Champ_Par* nouvelles = donneChampParametre(champNouvellesPositions.c_str());
  if (!m || !anciennes)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s deplace ses noeuds sans maillage ou sans son champ \"%s\" (cle "
                         "Data.RAdaptation.Old)\n",
                         nom.c_str(), champAnciennesPositions.c_str());

  // Both fields hold one position per node of this mesh, own and ghost,
  // with one component per space dimension: anything else would write
  // coordinates out of place.
  const int d = m->donneDimension(), premier = m->donnePremierIndice(), n = m->donneNbNoeuds();
  // Expected layout: own nodes from premier to premier + n - 1, then G ghosts. With d = 3, premier
  // = 1, n = 4 and G = 2, nodes 1 to 4 use values 3 to 14, ghosts 5 and 6 use values 15 to 20, and
  // getNbTotal must be 7.
  const int G = m->nbNoeudsRecouvrement();
  {
    std::ostringstream erreur;
    auto convient = [&](const Champ_Par* c) {
      return c->getEntite() == 0 && !c->estConstant() && c->getNbComposantes() == d && c->getValeurs() &&
             c->getIndiceDebut() == premier && c->getIndiceFin() == premier + n && c->getNbTotal() == premier + n + G;
    };
    for (const Champ_Par* c : {static_cast<const Champ_Par*>(anciennes), static_cast<const Champ_Par*>(nouvelles)})
      if (!convient(c))
        erreur << "Erreur : deplaceNoeuds : processus " << m->donneRang() << " : le champ " << c->donneNom()
               << " du modele " << nom << " n'a pas " << d << " composantes par noeud du maillage (" << n
               << " noeuds et " << G << " noeuds fantomes)\n";
    // Each process gets here, with an empty text if its fields fit, because the mismatch may exist
    // on some processes only and the decision to stop has to be common.
    ErreurFataleCollective(erreur.str());
  }

  // 2-3.
  for (int i = anciennes->getIndiceDebut(); i < anciennes->getIndiceFin(); ++i)
    for (int j = 0; j < d; ++j) *anciennes->getAdresseValeur(i, j) = nouvelles->getValeur(i, j);
  // The loop above wrote own nodes only. Without this exchange the ghost coordinates copied
  // further down would still be the old positions.
  anciennes->miseAJourRecouvrement();

  // 4. Own nodes at the same positions, then the ghosts in order.
  const double* v = anciennes->getValeurs();
  for (int k = premier; k < premier + n; ++k) std::copy(v + k * d, v + (k + 1) * d, m->donneCoordonneesNoeud(k));
  if (G > 0) {
    const std::size_t nb = static_cast<std::size_t>(G) * d;
    // The array is handed to the mesh just below and is not freed here.
    double* fantomes = new double[nb + 1]();
    std::copy(v + static_cast<std::size_t>(premier + n) * d, v + static_cast<std::size_t>(premier + n) * d + nb,
              fantomes);
    m->remplaceCoordonneesExternes(fantomes);
  }
  // A locator made for the old positions no longer fits the mesh.
  m->detruitLocalisation();
}

// Splits the range from lo to hi into 49 steps of equal width, classes 1 to 49, and keeps class 0
// for values of zero or less. With lo = 1 and hi = 50 the width is 1, the upper limits run from 2
// to 50, and class 49 with midpoint 49.5 weighs 49.5 / 1.5 * 1000 = 33000.
ModeleMaillage::ClassesPoids ModeleMaillage::classesPoids(double lo, double hi)
{
  ClassesPoids classes;
  std::array<double, 50> valeur{};
  const double d = (hi - lo) / 49.0;
  classes.limites[0] = 0.0;
  classes.limites[1] = lo + d;
  for (int c = 2; c < 50; ++c) classes.limites[c] = classes.limites[c - 1] + d;
  // This array holds the representative value of each class, the middle of its interval. Entry 0
  // is not used in the weights, since class 0 gets its weight of 1 directly.
  valeur[0] = 1.0;
  valeur[1] = lo + d / 2.0;
  for (int c = 2; c < 50; ++c) valeur[c] = classes.limites[c] - d / 2.0;
  // Relative to class 1, which weighs 1000.
  classes.valeurs[0] = 1;
  for (int c = 49; c >= 1; --c) {
    // When lo equals hi the width is 0 and every ratio is 1, so classes 1 to 49 all weigh 1000. An
    // infinite hi makes the ratios NaN, and the test gives those classes 1 where the truncation
    // helper would give 0.
    const double relatif = valeur[c] / valeur[1] * 1000.0;
    classes.valeurs[c] = std::isnan(relatif) ? 1 : partieEntiereAdaptation(relatif);
  }
  return classes;
}

// Returns the weight of the first class whose upper limit reaches v. With limits 2, 3, 4 and so
// on, v = 2 falls in class 1 and v = 2.5 in class 2.
int ModeleMaillage::poidsDeClasse(const ClassesPoids& classes, double v)
{
  for (int c = 0; c < 50; ++c)
    if (classes.limites[c] >= v) return classes.valeurs[c];
  // The limits are built by repeated additions, so rounding can leave the last one slightly below
  // the largest value; such a value still belongs to the last class. A NaN also ends here, since
  // its comparisons are all false.
  return classes.valeurs[49];
}

// Turns a node field and an element field into integer weights stored in the mesh. Both fields
// share a single set of classes, so a node and an element with the same value get the same weight.
void ModeleMaillage::calculePoidsHeterogenes()
{
  MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  const Champ_Par* W = donneChampParametre(champPoidsNoeuds.c_str());
  const Champ_Par* V = donneChampParametre(champPoidsElements.c_str());
  if (!m || !W || !V)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s calcule des poids heterogenes sans maillage ou sans ses champs %s et "
                         "%s\n",
                         nom.c_str(), champPoidsNoeuds.c_str(), champPoidsElements.c_str());
  // Nodes are numbered from 1 to n and elements from 0 to E - 1. That is why the node field must
  // reach beyond index n while the element field only has to reach E. A constant field is exempt
  // from the entity and range tests.
  const int n = m->donneNbNoeuds(), E = m->nbElementsLocaux();
  {
    std::ostringstream erreur;
    if (!W->getValeurs() || (!W->estConstant() && (W->getEntite() != 0 || W->getIndiceFin() <= n)))
      erreur << "Erreur : poids heterogenes : processus " << m->donneRang() << " : le champ " << W->donneNom()
             << " n'a pas de valeur aux " << n << " noeuds du modele " << nom << "\n";
    if (!V->getValeurs() || (!V->estConstant() && (V->getEntite() != 1 || V->getIndiceFin() < E)))
      erreur << "Erreur : poids heterogenes : processus " << m->donneRang() << " : le champ " << V->donneNom()
             << " n'a pas de valeur aux " << E << " elements du modele " << nom << "\n";
    if ((n > 0 && !m->donnePoidN()) || (E > 0 && !m->donnePoidE()))
      erreur << "Erreur : poids heterogenes : processus " << m->donneRang() << " : le maillage du modele " << nom
             << " n'a pas de tableau de poids\n";
    ErreurFataleCollective(erreur.str());
  }

  // 1-2. The smallest positive value and the largest value over every process.
  double bornes[2] = {2147483647.0, 0.0};
  auto borne = [&bornes](double v) {
    // Zero and negative values do not count toward the lower bound, otherwise the classes would
    // start at zero. They still get a weight, that of class 0.
    if (0.0 < v && v < bornes[0]) bornes[0] = v;
    if (v > bornes[1]) bornes[1] = v;
  };
  for (int k = 1; k <= n; ++k) borne(W->getValeur(k, 0));
  for (int e = 0; e < E; ++e) borne(V->getValeur(e, 0));
  const MPI_Comm comm = contexteRequis("calculePoidsHeterogenes").donneCommunicateur();
  // The bounds have to be global: with local ones, the same value would get different weights on
  // different processes.
  MPI_Allreduce(MPI_IN_PLACE, &bornes[0], 1, MPI_DOUBLE, MPI_MIN, comm);
  MPI_Allreduce(MPI_IN_PLACE, &bornes[1], 1, MPI_DOUBLE, MPI_MAX, comm);
  // The start value is still there when no process found a smaller positive value. Setting both
  // bounds to 1 keeps the class width at 0 and the division by the middle of class 1 valid.
  if (bornes[0] == 2147483647.0) bornes[0] = bornes[1] = 1.0;

  // 3-5.
  const ClassesPoids classes = classesPoids(bornes[0], bornes[1]);
  int* poidsNoeuds = m->donnePoidN();
  int* poidsElements = m->donnePoidE();
  // Slot 0 matches no node, as numbering starts at 1, but it is part of the array and gets a
  // defined value.
  if (poidsNoeuds) poidsNoeuds[0] = 0;
  for (int k = 1; k <= n; ++k) poidsNoeuds[k] = poidsDeClasse(classes, W->getValeur(k, 0));
  for (int e = 0; e < E; ++e) poidsElements[e] = poidsDeClasse(classes, V->getValeur(e, 0));
}

// Picks the repartitioning script for this pass. Collective when the field exists, since its value
// is agreed through premieresValeursPartagees.
int ModeleMaillage::indiceScriptRepartition()
{
  // Without a field the first script is the default, even if the list is empty. Callers therefore
  // compare the index with the size of the list before they use it.
  if (champScriptRepartitionActif.empty()) return 0;
  const Champ_Par* champ = donneChampParametre(champScriptRepartitionActif.c_str());
  if (!champ) return 0;
  const std::optional<double> v = premieresValeursPartagees({champ})[0];
  const int nb = static_cast<int>(fichiersRepartition.size());
  // Every process has the same value and the same list: all stop together.
  if (!v || !std::isfinite(*v) || std::trunc(*v) < 0.0 || std::trunc(*v) >= nb) {
    std::ostringstream texte;
    if (v)
      texte << *v;
    else
      texte << "aucune valeur";
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le champ %s (cle Scripts.RepartitionneScriptActif du modele %s) choisit le script "
                         "de repartitionnement %s, hors des %d scripts de la cle Scripts.Repartitionne\n",
                         champScriptRepartitionActif.c_str(), nom.c_str(), texte.str().c_str(), nb);
  }
  // The checks above make this conversion valid. With three scripts, 2.9 selects script 2, -0.5
  // truncates to script 0, and 3 stops the run.
  return static_cast<int>(std::trunc(*v));
}

void ModeleMaillage::boucleAdaptation() { boucleAdaptation(std::cin); }

// The stream is a parameter so that answers can come from elsewhere than the terminal. It is also
// passed on to each operation, whose own answers follow the option number in the same input.
void ModeleMaillage::boucleAdaptation(std::istream& entreeInteractive)
{
  // The operations add to both entries. The second is contained in the first, so the final line
  // subtracts it to show remeshing without transport.
  double temps[2] = {0.0, 0.0};
  if (scriptDecale || scriptsRepartition || scriptRemaillage) {
    passeScriptee(temps);
  } else {
    const ContexteParallele& c = contexteRequis("boucleAdaptation");
    const bool maitre = c.donneRang() == c.donneMaitre();
    int option = 1;
    while (option != 0) {
      MPI_Barrier(c.donneCommunicateur());
      if (maitre) {
        std::printf("Option (0 terminer, 1 repartitionner, 2 remailler, 3 permuter ) :  ");
        std::fflush(stdout);
        // The end of the input, or an answer that is not a number, ends the
        // loop: nothing else could be asked again.
        int lue = 0;
        option = (entreeInteractive >> lue) ? lue : 0;
      }
      // The other processes do not read the input; they take the master's option here, so that all
      // enter the same collective operation. A number outside 0 to 3 does nothing and the question
      // comes back.
      MPI_Bcast(&option, 1, MPI_INT, c.donneMaitre(), c.donneCommunicateur());
      if (option == 1)
        repartitionne(entreeInteractive);
      else if (option == 2)
        remaille(temps, entreeInteractive);
      else if (option == 3)
        remailleEtPermute(temps, entreeInteractive);
    }
  }
  if (estProcesseurMaitre()) std::printf("Temps : remaillage= %g transport= %g\n", temps[0] - temps[1], temps[1]);
}

// Plays one fixed sequence of remeshings and repartitionings, chosen by the number of processes
// and by remaillagePermute. Times go into the caller's temps, and each script is rewound before
// every use because some serve twice.
void ModeleMaillage::passeScriptee(double* temps)
{
  const ContexteParallele& c = contexteRequis("boucleAdaptation");
  const int indice = indiceScriptRepartition();

  // 1-2. A file counts as opened when every process opened it, so that every
  // process takes the same branches below.
  std::ifstream remaillage, decale, repartition;
  if (!fichierRemaillage.empty()) remaillage.open(fichierRemaillage, std::ios::binary);
  if (!fichierDecale.empty()) decale.open(fichierDecale, std::ios::binary);
  if (indice < static_cast<int>(fichiersRepartition.size()))
    repartition.open(fichiersRepartition[static_cast<std::size_t>(indice)], std::ios::binary);
  int ouverts[3] = {remaillage.is_open() ? 1 : 0, decale.is_open() ? 1 : 0, repartition.is_open() ? 1 : 0};
  // The minimum is 1 only if each process opened the file. If one process out of four fails, all
  // four see 0 and skip the step, where a local test would send them into different collective
  // calls.
  MPI_Allreduce(MPI_IN_PLACE, ouverts, 3, MPI_INT, MPI_MIN, c.donneCommunicateur());
  const bool avecRemaillage = ouverts[0] != 0, avecDecale = ouverts[1] != 0, avecRepartition = ouverts[2] != 0;
  if (!avecRemaillage && !avecDecale && !avecRepartition)
    ErreurFatalePartagee(true, "Attention : il manque les scripts de remaillage (Remaille,Decale et Repartitionne)\n");
  // A script read whole from its file must be there: an empty one would
  // leave every answer to the terminal.
  if (remaillageDepuisFichier && !avecRemaillage)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le script de remaillage %s (cle Scripts.RemaillageKWD du modele %s) ne s'ouvre "
                         "pas\n",
                         fichierRemaillage.c_str(), nom.c_str());

  auto remailleAvec = [&](bool permute) {
    rembobineAdaptation(remaillage);
    if (permute)
      remailleEtPermute(temps, remaillage);
    else
      remaille(temps, remaillage);
  };
  auto repartitionneAvec = [&](std::ifstream& flux) {
    rembobineAdaptation(flux);
    repartitionne(flux);
  };
  // Runs between the first remeshing and the shift, so the other model sees the mesh after its
  // first remeshing. Nothing happens when no model is set.
  auto modeleIntermediaire = [this] {
    if (modeleAExecuter) modeleAExecuter->Resoudre();
  };

  if (c.donneNbProcesseurs() == 1) {
    // 3. The shift script has no interface to move.
    if (remaillagePermute) {
      remailleAvec(true);
    } else {
      if (scriptRemaillage) remailleAvec(false);
      if (avecRepartition) repartitionneAvec(repartition);
    }
  } else if (remaillagePermute) {
    // 4. The second remeshing treats the zones the shift took off the
    // interfaces.
    remailleAvec(true);
    modeleIntermediaire();
    repartitionneAvec(decale);
    remailleAvec(true);
    repartitionneAvec(repartition);
  } else {
    if (scriptRemaillage) {
      remailleAvec(false);
      modeleIntermediaire();
    }
    // Moving the interfaces between the two remeshings gives the second one access to zones that
    // lay on them during the first. The last repartition then works on the final mesh.
    if (avecDecale) repartitionneAvec(decale);
    if (scriptRemaillage) remailleAvec(false);
    if (avecRepartition) repartitionneAvec(repartition);
  }
  // 5. The files close here.
}

// Adds the fictitious elements to the mesh, repartitions the whole with them in it, then removes
// elements according to the flag field. The elements thus influence the partition without being
// meant to stay.
void ModeleMaillage::etapeElementsFictifs()
{
  // 1-2.
  const int indice = indiceScriptRepartition();
  std::ifstream script;
  if (indice < static_cast<int>(fichiersRepartition.size()))
    script.open(fichiersRepartition[static_cast<std::size_t>(indice)], std::ios::binary);

  // 3. The fictitious mesh: from the source every process was given, else
  // the one the fictitious-element model of "ModeleElementsFictifs" built at
  // its last run (read in place).
  std::unique_ptr<MaillageT> fictifSource = sourceElementsFictifs ? sourceElementsFictifs(*this) : nullptr;
  // fictif only looks at the mesh, while fictifSource owns it when it came from the source. A mesh
  // taken from the other model remains that model's property.
  const MaillageT* fictif = fictifSource.get();
  // The model is consulted only when no source function is set; a source that returns nothing is
  // an error, not a reason to fall back on the model.
  if (!sourceElementsFictifs)
    if (const auto* modele = dynamic_cast<const ModeleElementsFictifs*>(modeleElementsFictifs))
      fictif = modele->donneMaillageFictif();
  if (surUnProcessus(!fictif))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s ajoute des elements fictifs (cle Data.ElementsFictifs) sans maillage "
                         "d'elements fictifs (modele %s)\n",
                         nom.c_str(), nomModeleElementsFictifs.c_str());
  ajouteElementsFictifs(*fictif);
  // The mesh is no longer needed once its elements are added. The pointer is cleared along with
  // its owner so that nothing below can read a destroyed mesh, and the memory is released before
  // the repartition.
  fictif = nullptr;
  fictifSource.reset();

  // 4.
  repartitionne(script);

  // 5. The flag field now lives on the repartitioned mesh.
  const MaillageT& m = *partitionnement->donneMaillage();
  const Champ_Par* drapeau = donneChampLocal(champDrapeauFictifs.c_str());
  const int E = m.nbElementsLocaux(), n = m.donneNbNoeuds();
  {
    std::ostringstream erreur;
    if (!drapeau || !drapeau->getValeurs() || drapeau->estConstant() || drapeau->getIndiceFin() < E)
      erreur << "Erreur : elements fictifs : processus " << m.donneRang() << " : le champ " << champDrapeauFictifs
             << " du modele " << nom << " n'a pas de valeur aux " << E << " elements\n";
    ErreurFataleCollective(erreur.str());
  }
  // The flags are copied out, so the removal works from its own arrays and not from a field tied
  // to the mesh it changes.
  std::vector<double> retraitElements(static_cast<std::size_t>(E));
  for (int e = 0; e < E; ++e) retraitElements[static_cast<std::size_t>(e)] = drapeau->getValeur(e, 0);
  // The node array has n + 1 entries because nodes start at 1. It is all zeros: here only the
  // elements carry removal values.
  supprimeElements(retraitElements, std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0));
  // 6. The file closes here.
}

// Same removal as for the fictitious elements, but driven by two parameter fields, one on elements
// and one on nodes, and with no repartition before it.
void ModeleMaillage::etapeElementsEndommages()
{
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  const Champ_Par* elements = donneChampParametre(champElementsEndommages.c_str());
  const Champ_Par* noeuds = donneChampParametre(champNoeudsEndommages.c_str());
  if (!m || !elements || !noeuds)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s retire des elements endommages sans maillage ou sans ses champs %s et "
                         "%s\n",
                         nom.c_str(), champElementsEndommages.c_str(), champNoeudsEndommages.c_str());
  const int E = m->nbElementsLocaux(), n = m->donneNbNoeuds();
  {
    std::ostringstream erreur;
    // Unlike the heterogeneous weights, constant fields are refused here: the removal needs a
    // value for each element and node.
    if (elements->estConstant() || elements->getEntite() != 1 || !elements->getValeurs() ||
        elements->getIndiceFin() < E)
      erreur << "Erreur : elements endommages : processus " << m->donneRang() << " : le champ " << elements->donneNom()
             << " du modele " << nom << " n'a pas de valeur aux " << E << " elements\n";
    if (noeuds->estConstant() || noeuds->getEntite() != 0 || !noeuds->getValeurs() || noeuds->getIndiceFin() <= n)
      erreur << "Erreur : elements endommages : processus " << m->donneRang() << " : le champ " << noeuds->donneNom()
             << " du modele " << nom << " n'a pas de valeur aux " << n << " noeuds\n";
    ErreurFataleCollective(erreur.str());
  }
  std::vector<double> retraitElements(static_cast<std::size_t>(E)), retraitNoeuds(static_cast<std::size_t>(n) + 1);
  for (int e = 0; e < E; ++e) retraitElements[static_cast<std::size_t>(e)] = elements->getValeur(e, 0);
  // The copy includes index 0, which matches no node, so that positions in the array equal node
  // numbers.
  for (int k = 0; k <= n; ++k) retraitNoeuds[static_cast<std::size_t>(k)] = noeuds->getValeur(k, 0);
  supprimeElements(retraitElements, retraitNoeuds);
}
