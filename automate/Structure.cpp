/*
 * Reads a structure's block, then turns its parameter and solution fields into the liquidus and
 * the zone marks that the cell transfer acts on. The constructor only stores field names and
 * leaves null slots; the model must link the fields, then call recreeObjetsLocaux and
 * creeChampsZone before any marking. The methods share one scratch state, valeursParametres: an
 * evaluation at a point or a node overwrites it, and calculeLiquidus reads whatever the last one
 * left. The marking methods compare that liquidus with the temperature node by node and move each
 * selected element's state in champZone on from its previous value.
 */
#include <petscsys.h>

#include "automate/Structure.h"

#include "automate/DonneesCellulaire.h"
#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/Diagramme.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <istream>

namespace CA {

namespace {

// `n` words of the key's value, one after the other; false when fewer.
bool lisMots(ManagerDeFichier& bloc, const char* cle, int n, std::vector<std::string>& mots)
{
  std::istream* flux = bloc.ouvreFluxCle(std::string(cle));
  mots.clear();
  // A null stream counts as a failure, even for n = 0; with an open one, n = 0 succeeds and leaves
  // `mots` empty.
  bool lu = flux != nullptr;
  for (int i = 0; lu && i < n; ++i) {
    std::string mot;
    lu = static_cast<bool>(*flux >> mot);
    if (lu) mots.push_back(mot);
  }
  // Words read past the key's value belong to the next keys.
  const int depassement = flux ? bloc.fermeFlux(cle, flux) : 0;
  return lu && depassement <= 0 && static_cast<int>(mots.size()) == n;
}

} // namespace

// The name is read first because later error messages print it. Linking the fields is left to the
// model, so no field may be evaluated yet.
Structure::Structure(ManagerDeFichier& bloc)
{
  const bool maitre = estProcesseurMaitre();
  if (bloc.existeCle("Nom")) bloc.lireCleFormatee(nom, std::string("Nom"));
  diagramme = creeDiagrammeCroissance(bloc);
  // A constant Diffusion wins over the Arrhenius pair when both are given. With neither,
  // modeDiffusion stays 0 and coefficientDiffusion returns 0.
  if (bloc.existeCle("LoiCroissance.Diffusion")) {
    modeDiffusion = 1;
    bloc.lireCleFormatee(D, std::string("LoiCroissance.Diffusion"));
  } else if (bloc.existeCle("LoiCroissance.Diffusion_Dl0")) {
    modeDiffusion = 2;
    bloc.lireCleFormatee(Dl0, std::string("LoiCroissance.Diffusion_Dl0"));
    if (!bloc.existeCle("LoiCroissance.Diffusion_Ql"))
      ErreurFatalePartagee(maitre, "Erreur: le mot cle Diffusion_Ql n'est pas defini pour la structure\n");
    bloc.lireCleFormatee(Ql, std::string("LoiCroissance.Diffusion_Ql"));
    R = 8.3145;
    if (bloc.existeCle("LoiCroissance.Diffusion_R")) bloc.lireCleFormatee(R, std::string("LoiCroissance.Diffusion_R"));
  }
  if (bloc.existeCle("ZonePateuse")) {
    std::string methode = "TailleDeCellule";
    if (bloc.existeCle("ZonePateuse.MethodeCalcul"))
      bloc.lireCleFormatee(methode, std::string("ZonePateuse.MethodeCalcul"));
    if (methode == "TailleDeCellule") {
      methodeZonePateuse = 0;
    } else if (methode == "ReRf") {
      methodeZonePateuse = 1;
      // Lambda1 is required by this method alone; with TailleDeCellule the key is not read and
      // lambda1 stays 0.
      if (!bloc.existeCle("ZonePateuse.Lambda1"))
        ErreurFatalePartagee(maitre, "Erreur [Structure::Structure] : le mot cle ZonePateuse.Lambda1 n'existe pas.\n");
      bloc.lireCleFormatee(lambda1, std::string("ZonePateuse.Lambda1"));
    } else {
      ErreurFatalePartagee(maitre,
                           "Erreur [Structure::Structure] : la methode de calcul de zone pateuse '%s' est inconnue.\n",
                           methode.c_str());
    }
  }
  // `noms` is a reference to the member vector, so lisMots fills the structure's own list
  // directly.
  struct Liste {
    const char* cleNombre;
    const char* cleNoms;
    std::vector<std::string>& noms;
  };
  const Liste listes[] = {{"NbChampSolution", "ChampSolution", nomsChampSolution},
                          {"NbChampParametre", "ChampParametre", nomsChampParametre}};
  for (const Liste& l : listes) {
    if (!bloc.existeCle(l.cleNombre))
      ErreurFatalePartagee(maitre, "Erreur: %s n'existe pas (structure %s)\n", l.cleNombre, nom.c_str());
    int n = 0;
    bloc.lireCleFormatee(n, std::string(l.cleNombre));
    if (!bloc.existeCle(l.cleNoms))
      ErreurFatalePartagee(maitre, "Erreur: %s est donne, mais pas %s (structure %s)\n", l.cleNombre, l.cleNoms,
                           nom.c_str());
    // The count sizes nothing before its words are there.
    if (n < 0 || !lisMots(bloc, l.cleNoms, n, l.noms))
      ErreurFatalePartagee(maitre, "Erreur : %s donne %d champs, mais %s n'en nomme pas autant (structure %s)\n",
                           l.cleNombre, n, l.cleNoms, nom.c_str());
  }
  // The four arrays run parallel to their name lists: slot k belongs to name k. Null marks a field
  // not linked yet, which recreeObjetsLocaux checks for the parameters.
  champsSolution.assign(nomsChampSolution.size(), nullptr);
  champsParametre.assign(nomsChampParametre.size(), nullptr);
  valeursLocales.resize(nomsChampParametre.size());
  valeursParametres.resize(nomsChampParametre.size());
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
Structure::~Structure() = default;

void Structure::erreurStructure(const std::string& texte) const
{
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur (structure %s): %s\n", nom.c_str(), texte.c_str());
}

// `cle` comes without its block: a growth law asking for "X" reads "LoiCroissance.X".
double Structure::lireCleObligatoire(ManagerDeFichier& bloc, const std::string& cle) const
{
  const std::string chemin = "LoiCroissance." + cle;
  if (!bloc.existeCle(chemin))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur (structure %s): la cle %s n'existe pas\n", nom.c_str(),
                         cle.c_str());
  double x = 0.0;
  bloc.lireCleFormatee(x, chemin);
  return x;
}

int Structure::lireEntierObligatoire(ManagerDeFichier& bloc, const std::string& cle) const
{
  const std::string chemin = "LoiCroissance." + cle;
  if (!bloc.existeCle(chemin))
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur (structure %s): la cle %s n'existe pas\n", nom.c_str(),
                         cle.c_str());
  int x = 0;
  bloc.lireCleFormatee(x, chemin);
  return x;
}

// The law is called with a null cell and index 0, so a CalculVitesse reached from here must not
// rely on its cell arguments. The velocity is stored before croit runs, so that the cell can grow
// with the new value.
void Structure::faitCroitre(double T, int element, DonneesCellulaire* cellule, int indice, const double* poids,
                            double dt, double* vitesseSortie)
{
  const double v = CalculVitesse(T, element, nullptr, 0, poids);
  double* stockee = cellule->vitesse(indice);
  // A cell may have no place for a velocity; the caller then still gets the computed one.
  if (stockee) *stockee = v;
  if (vitesseSortie) *vitesseSortie = stockee ? *stockee : v;
  cellule->croit(dt, indice);
}

void Structure::afficher() const
{
  std::printf("---------------------------\n");
  std::printf("Name                %s\n", nom.c_str());
  std::printf("Input fields:    %d\n", static_cast<int>(nomsChampParametre.size()));
  for (const std::string& n : nomsChampParametre) std::printf("  %s\n", n.c_str());
  std::printf("Solution fields:    %d\n", static_cast<int>(nomsChampSolution.size()));
  for (const std::string& n : nomsChampSolution) std::printf("  %s\n", n.c_str());
}

// Needs every parameter field linked. The local sets are rebuilt at each call, while arrays that
// already have a size keep both their storage and their values.
void Structure::recreeObjetsLocaux(int dimension)
{
  dimensionEspace = dimension;
  for (std::size_t k = 0; k < champsParametre.size(); ++k) {
    if (!champsParametre[k])
      erreurStructure("le champ parametre " + nomsChampParametre[k] + " n'est pas relie");
    valeursLocales[k].reset(champsParametre[k]->creeSimplexChampVide());
    if (valeursParametres[k].empty())
      valeursParametres[k].assign(static_cast<std::size_t>(valeursLocales[k]->getNbComposantes()), 0.0);
  }
}

void Structure::evalueParametres(const double* poids, int element)
{
  for (std::size_t k = 0; k < champsParametre.size(); ++k) {
    // extraitSimplexChamp may hand back another object than the one it was given; the structure
    // then takes ownership of it and frees the old one.
    SimplexChampDefaut* v = champsParametre[k]->extraitSimplexChamp(element, valeursLocales[k].get());
    if (v != valeursLocales[k].get()) valeursLocales[k].reset(v);
    v->combinaison(poids, valeursParametres[k].data());
  }
}

// Uses the current arrays as they are: call evalueParametres, evalueParametresNoeud or
// fixeValeursParametre first, or the result belongs to an earlier point.
double Structure::calculeLiquidus() const
{
  if (valeursParametres.size() < 4) erreurStructure("la loi de croissance demande au moins 4 champs parametre");
  return diagramme->temperatureLiquidusComposition(valeursParametres[3].data());
}

double Structure::liquidusAuPoint(const double* poids, int element)
{
  evalueParametres(poids, element);
  return calculeLiquidus();
}

// Mode 2 is an Arrhenius law, with T an absolute temperature that must not be 0. With Ql = 8314.5,
// R = 8.3145 and T = 1000, the exponent is -1 and the result about 0.368 Dl0.
double Structure::coefficientDiffusion(double T) const
{
  if (modeDiffusion == 1) return D;
  if (modeDiffusion == 2) return Dl0 * std::exp(-Ql / (R * T));
  return 0.0;
}

// The structure's name in each field name keeps the fields of several structures apart.
void Structure::creeChampsZone(Partitionnement* p)
{
  // The P0 fields of an earlier call are the model's by now.
  champZone = creeChamp_ParVide(p, "P0_Scalaire_Par", ("_Zone_caP_" + nom).c_str(), 1, 0);
  champZoneLS = creeChamp_ParVide(p, "P0_Scalaire_Par", ("_ZoneLS_caP_" + nom).c_str(), 1, 0);
  champZoneCellules = creeChamp_ParVide(p, "P0_Scalaire_Par", ("_ZoneCellules_caP_" + nom).c_str(), 1, 0);
  for (Champ_Par* c : {champZone, champZoneLS, champZoneCellules}) c->initialise(0.0);
  recreeChampsNodaux(p);
}

// Can be called alone for a new partitioning: the reset frees the former nodal fields and leaves
// the three P0 fields alone.
void Structure::recreeChampsNodaux(Partitionnement* p)
{
  champZoneP1.reset(creeChamp_ParVide(p, "P1_Scalaire_Par", ("_ZoneP1_caP_" + nom).c_str(), 1, 0));
  champDGm.reset(creeChamp_ParVide(p, "P1_Scalaire_Par", ("_StructureDGm_caP_" + nom).c_str(), 1, 0));
  champZoneP1_2.reset(creeChamp_ParVide(p, "P1_Scalaire_Par", ("_ZoneP1_2_caP_" + nom).c_str(), 1, 0));
  for (Champ_Par* c : {champZoneP1.get(), champDGm.get(), champZoneP1_2.get()}) c->initialise(0.0);
}

// Turns the mesh's (number, process) pair into the entry used to read nodal fields, ghosts
// included. It goes through champZone's mesh, so that field must be set beforehand.
int Structure::entreeNoeud(int element, int sommet) const
{
  const KvPartitionnement::MaillageT& m = *champZone->getPartitionnement()->donneMaillage();
  const KvPartitionnement::PairOO<int, int>& s = m.donneSommetsElement(element)[sommet];
  const int n = m.numeroLocalNoeud(s.numero, s.proc);
  if (n < 0) ErreurFatale("Erreur : structure %s, le sommet <%d %d> n'est pas un noeud local\n", nom.c_str(), s.numero, s.proc);
  return n;
}

// Reads the nodal values directly, without weights, into the same arrays as evalueParametres. The
// array sizes give the number of components, so recreeObjetsLocaux must have run.
void Structure::evalueParametresNoeud(int n)
{
  for (std::size_t k = 0; k < champsParametre.size(); ++k)
    for (std::size_t l = 0; l < valeursParametres[k].size(); ++l)
      valeursParametres[k][l] = champsParametre[k]->getValeur(n, static_cast<int>(l));
}

// Works element by element with no exchange between processes. States 2 and -1 last one marking on
// a selected element: 2 becomes 1 or -1, and -1 becomes 0 or 2.
void Structure::marqueElements(const Champ_Par* temperature, const Champ_Par* selection)
{
  const KvPartitionnement::MaillageT& m = *temperature->getPartitionnement()->donneMaillage();
  const int nbSommets = m.donneNbSommets();
  const Champ_Par* S = champsSolution.at(0);
  for (int e = 0; e < m.nbElementsLocaux(); ++e) {
    if (selection->getValeur(e, 0) == 0.0) continue;
    bool dessous = false, plein = false;
    for (int v = 0; v < nbSommets; ++v) {
      const int n = entreeNoeud(e, v);
      // One node at or below its liquidus is enough, so the evaluation stops at the first one
      // found.
      if (!dessous) {
        evalueParametresNoeud(n);
        dessous = calculeLiquidus() >= temperature->getValeur(n, 0);
      }
      // A single node within 1e-10 of 1 makes the element full here, whereas marqueZone asks it of
      // every node.
      if (!aucuneDesallocation && 1.0 - S->getValeur(n, 0) < 1e-10) plein = true;
    }
    const double Z = champZone->getValeur(e, 0);
    // -3 lies below all the states and means that no new one was chosen.
    int etat = -3;
    if (dessous) etat = Z < 1 ? 2 : 1;
    // Tested after `dessous` so that full wins: an element with Z = 1 that is both gets -1, not 1.
    if (plein) {
      etat = static_cast<long long>(Z) > 0 ? -1 : 0;
      *champZoneCellules->getAdresseValeur(e, 0) = 1.0;
    }
    if (etat == -3) {
      if (Z == 2) etat = 1;
      else if (Z == -1) etat = 0;
    }
    if (etat > -3) *champZone->getAdresseValeur(e, 0) = etat;
  }
}

void Structure::marqueZonePateuse(const Champ_Par* temperature, const Champ_Par* selection)
{
  marqueZone(temperature, nullptr, selection);
}

void Structure::marqueZonePateuse3(const Champ_Par* temperature, const Champ_Par* levelSet, const Champ_Par* selection)
{
  marqueZone(temperature, levelSet, selection);
}

// Two passes: the first flags every node of an element that has a node below (P1) or above (P1_2)
// its liquidus, the second reads the flags back. The zone thus reaches one layer of elements
// beyond those that meet the condition. The exchanges between the passes are collective, so every
// process must call this, even with no element selected.
void Structure::marqueZone(const Champ_Par* temperature, const Champ_Par* levelSet, const Champ_Par* selection)
{
  const KvPartitionnement::MaillageT& m = *temperature->getPartitionnement()->donneMaillage();
  const int nbSommets = m.donneNbSommets();
  const int nbElements = m.nbElementsLocaux();
  const Champ_Par* S = champsSolution.at(0);
  // Flags are only ever raised below, so those of the previous marking must be cleared first.
  champZoneP1->initialise(0.0);
  champZoneP1_2->initialise(0.0);
  if (levelSet) champZoneLS->initialise(0.0);
  for (int e = 0; e < nbElements; ++e) {
    if (selection->getValeur(e, 0) == 0.0) continue;
    bool dessous = false, dessus = false, materiau = false;
    for (int v = 0; v < nbSommets; ++v) {
      const int n = entreeNoeud(e, v);
      evalueParametresNoeud(n);
      const double TL = calculeLiquidus(), T = temperature->getValeur(n, 0);
      // Both tests are strict: a node exactly at its liquidus raises neither flag.
      if (TL > T) dessous = true;
      if (T > TL) dessus = true;
      if (levelSet && levelSet->getValeur(n, 0) <= 0.0) materiau = true;
    }
    if (levelSet && materiau) *champZoneLS->getAdresseValeur(e, 0) = 1.0;
    // A second loop, because the flags depend on all the element's nodes.
    for (int v = 0; v < nbSommets; ++v) {
      const int n = entreeNoeud(e, v);
      if (dessous) *champZoneP1->getAdresseValeur(n, 0) = 1.0;
      if (dessus) *champZoneP1_2->getAdresseValeur(n, 0) = 1.0;
    }
  }
  // With flags of 0 or 1, the maximum keeps a node flagged if any process sharing it raised the
  // flag. The combination must precede the ghost update, which would otherwise spread incomplete
  // flags.
  const nuv::Maximise<double> maximum;
  champZoneP1->combineRecouvrement(maximum);
  champZoneP1_2->combineRecouvrement(maximum);
  champZoneP1->miseAJourRecouvrement();
  champZoneP1_2->miseAJourRecouvrement();
  for (int e = 0; e < nbElements; ++e) {
    if (selection->getValeur(e, 0) == 0.0) continue;
    const double Z = champZone->getValeur(e, 0);
    // With a level set, an element whose nodes are all positive cannot be activated below, though
    // it can still be found full.
    const bool dansLS = !levelSet || champZoneLS->getValeur(e, 0) != 0.0;
    int etat = -3;
    bool toucheA = false, toucheB = false;
    bool plein = !aucuneDesallocation;
    for (int v = 0; v < nbSommets; ++v) {
      const int n = entreeNoeud(e, v);
      const double s = S->getValeur(n, 0);
      const bool dessus = champZoneP1_2->getValeur(n, 0) != 0.0;
      plein = plein && s > 0.9999999999 && (!levelSet || !dessus);
      // Below the liquidus and not yet full: there is still something to solidify. The first node
      // that matches this test or the next settles the element's state.
      if (!toucheA && !toucheB && dansLS && champZoneP1->getValeur(n, 0) != 0.0 && s < 0.9999999999) {
        etat = Z < 1 ? 2 : 1;
        *champZoneCellules->getAdresseValeur(e, 0) = 0.0;
        toucheA = true;
      }
      // Above the liquidus but with some solid left: the element stays active while it melts.
      if (!toucheA && !toucheB && dansLS && dessus && s > 1e-10) {
        etat = Z < 1 ? 2 : 1;
        *champZoneCellules->getAdresseValeur(e, 0) = 0.0;
        toucheB = true;
      }
      // Needed when the node has s = 1: without a level set it passes the test of `plein`, and the
      // element would be released while hot.
      if (toucheB) plein = false;
    }
    // Without release, each selected element is active whatever its temperature: Z = 0 gives 2,
    // then the next marking gives 1.
    if (aucuneDesallocation) etat = Z < 1 ? 2 : 1;
    if (plein) {
      etat = static_cast<long long>(Z) > 0 ? -1 : 0;
      *champZoneCellules->getAdresseValeur(e, 0) = 1.0;
    }
    // An element neither touched nor full keeps its former state.
    if (etat > -3) *champZone->getAdresseValeur(e, 0) = etat;
  }
}

} // namespace CA
