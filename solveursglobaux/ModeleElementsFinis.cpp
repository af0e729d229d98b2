/*
 * Runs a finite element solve described by a data block, once or for a series of variants. The
 * block constructor builds the local, face and global solvers; MiseEnRelation then turns names
 * into models, Activation sizes the solvers from the mesh, and Resoudre finds the fields and hands
 * them to the global solver. These stages must run in that order, as each uses what the previous
 * one stored. The object owns the solvers and their blocks, while the global solver receives raw
 * pointers into its members. A failed solve stops the job; an unconverged one is reported and its
 * fields are kept.
 */
#include "solveursglobaux/ModeleElementsFinis.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "conditions/ModeleConditionsLimites.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/ModeleRheologique.h"
#include "modeles/ModeleElementsFictifs.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "solveurs/SolveurLocal.h"
#include "solveurs/SolveurMatriciel.h"
#include "solveursglobaux/EcrituresChamps.h"
#include "solveursglobaux/SolveurNonLineaire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <istream>

namespace {

const char* const clesResultats[5] = {"CodeDeConvergence", "CodeDeConvergenceNL", "NombreIterations",
                                      "NormeDuResiduInitial", "NormeDuResiduFinal"};
// Indexes clesResultats, nomsResultats and champsResultats alike, so the order must stay that of
// the strings above.
enum { codeConvergence, codeConvergenceNL, nombreIterations, residuInitial, residuFinal };

// Every test below depends on the data file alone: all processes meet it.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

// Returns defaut when the key is absent.
int lireEntier(ManagerDeFichier& bloc, const char* cle, int defaut)
{
  int v = defaut;
  if (bloc.existeCle(std::string(cle))) bloc.lireCleFormatee(v, std::string(cle));
  return v;
}

}  // namespace

ModeleElementsFinis::ModeleElementsFinis(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleElementsFinis::ModeleElementsFinis() = default;

ModeleElementsFinis::~ModeleElementsFinis()
{
  // The global solver holds the local and face solvers: it goes first.
  solveurGlobal.reset();
}

// The reading order matters: the local solver sets the first entry of the field counts, the face
// solvers append theirs, and the global solver comes last because it is given the finished tables.
ModeleElementsFinis::ModeleElementsFinis(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  for (int r = 0; r < 5; ++r) nomsResultats[r] = clesResultats[r];
  // The presence of the keys is tested, not their values: CalculMultiple = 0 next to ChoixMultiple
  // still stops the job.
  if (bloc->existeCle("Data.CalculMultiple")) {
    bloc->lireCleFormatee(calculMultiple, "Data.CalculMultiple");
    if (bloc->existeCle("Data.ChoixMultiple"))
      ErreurFatalePartagee(true, "Probleme : vous devez choisir entre l'option CalculMultiple et ChoixMultiple!!!\n");
  } else if (bloc->existeCle("Data.ChoixMultiple")) {
    bloc->lireCleFormatee(nomChoix, "Data.ChoixMultiple");
    choixMultiple = 1;
  }
  lireSolveurLocal();
  lireSolveursFrontiere();
  lireModeleLocal();
  lireSolveurGlobal();
}

void ModeleElementsFinis::lireSolveurLocal()
{
  if (!bloc->existeCle("Data.SolveurLocal"))
    ARRET("Erreur : le modele %s n'a pas de bloc Data.SolveurLocal\n", nom.c_str());
  // Kept as a member because Activation reads the solver's parameters from it again.
  blocSolveurLocal.reset(bloc->creeManagerCle("Data.SolveurLocal"));
  ManagerDeFichier& b = *blocSolveurLocal;
  // Held until Activation, where both are passed to the local solver.
  methode = lireEntier(b, "Resolution", 4);
  preconditionneur = lireEntier(b, "Preconditionneur", 21);
  if (!b.existeCle("NbChampParametre")) ARRET("Probleme : la cle NbChampParametre n'existe pas!!!\n");
  b.lireCleFormatee(nbChampsParametres, "NbChampParametre");
  if (!b.existeCle("NbChampSolution")) ARRET("Probleme : la cle NbChampSolution n'existe pas!!!\n");
  b.lireCleFormatee(nbChampsSolutions, "NbChampSolution");
  if (nbChampsSolutions < 0)
    ARRET("Erreur : la cle NbChampSolution du modele %s vaut %d\n", nom.c_str(), nbChampsSolutions);
  // A missing list is just announced here. If the count asks for more fields than are named,
  // Resoudre stops before it solves.
  if (b.existeCle("ChampParametre"))
    nomsParametres = lireValeursCle<std::string>(b, "ChampParametre", nbChampsParametres, nom.c_str());
  else if (estProcesseurMaitre())
    std::printf("Attention : la cle ChampParametre n'existe pas!!!\n");
  if (b.existeCle("ChampSolution"))
    nomsSolutions = lireValeursCle<std::string>(b, "ChampSolution", nbChampsSolutions, nom.c_str());
  else if (estProcesseurMaitre())
    std::printf("Attention : la cle ChampSolution n'existe pas!!!\n");
  if (!b.existeCle("Type")) ARRET("Erreur : le bloc Data.SolveurLocal du modele %s n'a pas de Type\n", nom.c_str());
  solveurLocal.reset(SolveurLocal::creeSolveurLocal(&b));
  if (!solveurLocal) ARRET("Erreur : le solveur local du modele %s n'a pas pu etre cree\n", nom.c_str());
  // Entry 0 belongs to the local solver and the face solvers follow in the order of their blocks.
  // This order must match that of the names in nomsParametres, where the global solver's fields
  // come from.
  nbChampsParSolveur.assign(1, nbChampsParametres);
}

// Extends the single parameter list begun by lireSolveurLocal. With 3 local fields and two face
// solvers of 2 and 1, nbChampsParametres ends at 6 and nbChampsParSolveur at {3, 2, 1}.
void ModeleElementsFinis::lireSolveursFrontiere()
{
  // Numbering must start at 0 without gaps: the first missing index ends the loop, so with blocks
  // [0] and [2] the second is not read.
  for (int k = 0; bloc->existeCle("Data.SolveurFrontiereLocal[%d]", k); ++k) {
    blocsFrontiere.emplace_back(bloc->creeManagerCle("Data.SolveurFrontiereLocal[%d]", k));
    ManagerDeFichier& b = *blocsFrontiere.back();
    if (!b.existeCle("NbChampParametre"))
      ARRET("Probleme : la cle NbChampParametre n'existe pas dans le Solveur Frontière local ! \n");
    int nombre = 0;
    b.lireCleFormatee(nombre, "NbChampParametre");
    // A negative number would lower the running total and shift the fields of the solvers that
    // follow.
    if (nombre < 0) ARRET("Erreur : la cle NbChampParametre du modele %s vaut %d\n", nom.c_str(), nombre);
    if (b.existeCle("ChampParametre")) {
      std::vector<std::string> noms = lireValeursCle<std::string>(b, "ChampParametre", nombre, nom.c_str());
      nomsParametres.insert(nomsParametres.end(), noms.begin(), noms.end());
    } else if (estProcesseurMaitre()) {
      std::printf("Attention : la cle ChampParametre n'existe pas dans le Solveur aNbSFLontière local !\n");
    }
    nbChampsParametres += nombre;
    nbChampsParSolveur.push_back(nombre);
    if (!b.existeCle("Type"))
      ARRET("Erreur : le bloc Data.SolveurFrontiereLocal[%d] du modele %s n'a pas de Type\n", k, nom.c_str());
    solveursFrontiere.emplace_back(SolveurFrontiereLocal::creeSolveurFrontiereLocal(&b));
    if (!solveursFrontiere.back())
      ARRET("Erreur : le solveur frontiere %d du modele %s n'a pas pu etre cree\n", k, nom.c_str());
    // Plain pointers for the global solver's interface. They stay valid when solveursFrontiere
    // grows, since the vector moves the owners and not the solvers.
    tableauFrontiere.push_back(solveursFrontiere.back().get());
  }
}

// Stores names and counts; the model itself is looked up in MiseEnRelation. An empty
// nomModeleLocal afterwards means that there is no local model, and the later stages test it.
void ModeleElementsFinis::lireModeleLocal()
{
  if (!bloc->existeCle("Data.ExecutionModeleLocal")) return;
  std::unique_ptr<ManagerDeFichier> b(bloc->creeManagerCle("Data.ExecutionModeleLocal"));
  if (!b->existeCle("Modele"))
    ARRET("Probleme dans le modèle %s : la clef ExecutionModeleLocal requiert la clef Modele\n", nom.c_str());
  b->lireCleFormatee(nomModeleLocal, "Modele");
  // Returns true, after a warning from the master, when the key is missing. The counts then stay
  // at their defaults and the lists stay empty, which the test at the end accepts if nothing is
  // exchanged.
  auto absente = [&](const char* cle, const char* texte) {
    if (b->existeCle(std::string(cle))) return false;
    if (estProcesseurMaitre()) std::printf("Attention : dans le modèle %s%s\n", nom.c_str(), texte);
    return true;
  };
  if (!absente("NbChampsTransmis", " : le bloc ExecutionModeleLocal n'a pas de champ transmis"))
    b->lireCleFormatee(nbChampsTransmis, "NbChampsTransmis");
  if (!absente("NbChampsRecuperes", " : le bloc ExecutionModeleLocal n'a pas de champ récupéré"))
    b->lireCleFormatee(nbChampsRecuperes, "NbChampsRecuperes");
  // Read ahead of their lists, because lireValeursCle needs the number of names to read.
  int nbSolutions = 0, nbParametres = 0;
  if (!absente("NbChampSolution", " : le bloc ExecutionModeleLocal n'a pas de champ solution"))
    b->lireCleFormatee(nbSolutions, "NbChampSolution");
  if (!absente("ChampSolution", " : le bloc ExecutionModeleLocal n'a pas de clef ChampSolution"))
    nomsSolutionsModeleLocal = lireValeursCle<std::string>(*b, "ChampSolution", nbSolutions, nom.c_str());
  if (!absente("NbChampParametre", " : le bloc ExecutionModeleLocal n'a pas de champ paramètre"))
    b->lireCleFormatee(nbParametres, "NbChampParametre");
  if (!absente("ChampParametre", " : le bloc ExecutionModeleLocal n'a pas de clef ChampParamete"))
    nomsParametresModeleLocal = lireValeursCle<std::string>(*b, "ChampParametre", nbParametres, nom.c_str());
  // The global solver copies field i of one list into field i of the other
  // for every exchanged field: both lists must name them all.
  const long total = static_cast<long>(nbChampsTransmis) + nbChampsRecuperes;
  // With 2 fields sent and 1 recovered, both lists must hold 3 names.
  if (nbChampsTransmis < 0 || nbChampsRecuperes < 0 ||
      static_cast<long>(nomsParametresModeleLocal.size()) != total ||
      static_cast<long>(nomsSolutionsModeleLocal.size()) != total)
    ARRET("Erreur : le bloc ExecutionModeleLocal du modele %s echange %d + %d champs mais nomme %d champs "
          "parametres et %d champs solutions\n",
          nom.c_str(), nbChampsTransmis, nbChampsRecuperes, static_cast<int>(nomsParametresModeleLocal.size()),
          static_cast<int>(nomsSolutionsModeleLocal.size()));
}

void ModeleElementsFinis::lireSolveurGlobal()
{
  if (!bloc->existeCle("Data.Solveur")) ARRET("Erreur : le modele %s n'a pas de bloc Data.Solveur\n", nom.c_str());
  blocSolveurGlobal.reset(bloc->creeManagerCle("Data.Solveur"));
  ManagerDeFichier& b = *blocSolveurGlobal;
  // The test that follows is written as a negated >= so that a value that is not a number is
  // refused along with the negative ones.
  if (b.existeCle("Precision")) b.lireCleFormatee(precision, "Precision");
  // The solve's absolute tolerance: PETSc refuses a negative one.
  if (!(precision >= 0.0))
    ARRET("Erreur : la cle Precision du bloc Data.Solveur du modele %s vaut %g, un nombre positif est attendu\n",
          nom.c_str(), precision);
  // The member's current value is passed as the default, so an absent key changes nothing.
  methodeConvergence = lireEntier(b, "MethodeDeConvergence", methodeConvergence);
  typeNorme = lireEntier(b, "TypeDeNorme", typeNorme);
  if (!b.existeCle("Type")) ARRET("Erreur : le bloc Data.Solveur du modele %s n'a pas de Type\n", nom.c_str());
  solveurGlobal.reset(SolveurMatriciel::creeSolveurMatriciel(&b));
  if (!solveurGlobal) ARRET("Erreur : le solveur global du modele %s n'a pas pu etre cree\n", nom.c_str());
  // The solver and face tables are complete at this point. Adding to tableauFrontiere or
  // nbChampsParSolveur later could move their storage and leave the pointers given here dangling.
  solveurGlobal->setSolveurLocal(solveurLocal.get());
  solveurGlobal->setSolveursFrontiereLocaux(tableauFrontiere.empty() ? nullptr : tableauFrontiere.data(),
                                            static_cast<int>(tableauFrontiere.size()));
  solveurGlobal->setNbChampsParSolveur(nbChampsParSolveur.data());
}

// Resolves every model named in the block to a pointer, and stops on a name that is not found,
// except for the fictitious-element model.
void ModeleElementsFinis::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  // Activation and every run read the mesh through this reference.
  if (!maillage) ARRET("Erreur : le modele %s n'a pas de maillage (cle Dependance.Maillage)\n", nom.c_str());

  if (bloc->existeCle("Dependance.ModeleCL")) {
    std::string nomCL;
    bloc->lireCleFormatee(nomCL, "Dependance.ModeleCL");
    // Any model is accepted here, but donneChampCL returns a field just for a
    // ModeleConditionsLimites.
    modeleCL = trouveModele(nomCL.c_str());
    if (!modeleCL) ARRET("Probleme : le modele %s n'existe pas!!!\n", nomCL.c_str());
  }
  // Emptied first so that a second call does not list the laws twice. Their order is that of the
  // indices in the data file.
  loisRheologiques.clear();
  for (int k = 0; bloc->existeCle("Dependance.ModeleRheologique[%d]", k); ++k) {
    std::string nomLoi;
    bloc->lireCleFormatee(nomLoi, "Dependance.ModeleRheologique[%d]", k);
    Modele* m = trouveModele(nomLoi.c_str());
    if (!m) ARRET("Probleme : le modele %s n'existe pas!!!\n", nomLoi.c_str());
    // The cast is checked separately from the lookup, so that a model of the wrong type is
    // reported with its actual type.
    auto* rheologie = dynamic_cast<ModeleRheologique*>(m);
    if (!rheologie)
      ARRET("Erreur : le modele %s (%s) n'est pas un ModeleRheologique\n", nomLoi.c_str(), m->getType());
    // A rheology model made without a block holds no law.
    if (!rheologie->donneLoi()) ARRET("Erreur : le ModeleRheologique %s n'a pas de loi\n", nomLoi.c_str());
    loisRheologiques.push_back(rheologie->donneLoi());
  }
  // "Dependance.ModeleElementsFictifs": only a fictitious-element model is
  // kept; any other name is ignored.
  modeleFictifs = nullptr;
  if (bloc->existeCle("Dependance.ModeleElementsFictifs")) {
    std::string nomFictifs;
    bloc->lireCleFormatee(nomFictifs, "Dependance.ModeleElementsFictifs");
    modeleFictifs = dynamic_cast<ModeleElementsFictifs*>(trouveModele(nomFictifs.c_str()));
  }
  // A non-linear global solver runs these models at every iteration; any
  // other solver only needs the names to exist.
  auto* nonLineaire = dynamic_cast<SolveurNonLineaire*>(solveurGlobal.get());
  for (int k = 0; bloc->existeCle("Dependance.Modele[%d]", k); ++k) {
    std::string nomModele;
    bloc->lireCleFormatee(nomModele, "Dependance.Modele[%d]", k);
    Modele* m = trouveModele(nomModele.c_str());
    if (!m) ARRET("Problème : le modèle %s n'existe pas!!!\n", nomModele.c_str());
    if (nonLineaire) nonLineaire->ajouteModele(m);
  }
  if (!nomModeleLocal.empty()) {
    // The exchanged fields are checked here to stop early on a wrong name. Their pointers are not
    // kept: prepareChampsModeleLocal looks them up again at every run.
    modeleLocal = trouveModele(nomModeleLocal.c_str());
    if (!modeleLocal) ARRET("Problème : le modèle %s n'existe pas!!!\n", nomModeleLocal.c_str());
    for (const std::string& p : nomsParametresModeleLocal)
      if (!donneChampParametre(p.c_str()))
        ARRET("Problème : le champ %s n'est pas champ paramètre du modèle%s\n", p.c_str(), nom.c_str());
    for (const std::string& s : nomsSolutionsModeleLocal)
      if (!donneChampLocal(s.c_str()))
        ARRET("Problème : le champ %s n'est pas champ solution du modèle%s\n", s.c_str(), nom.c_str());
  }
}

// Needs the mesh built and the solvers created. It gives the solvers their dimensions, so none of
// them may run before it.
void ModeleElementsFinis::Activation()
{
  ModeleDeChamps::Activation();
  for (int r = 0; r < 5; ++r) {
    const std::string cle = std::string("Data.Solveur.") + clesResultats[r];
    // If Data.Solveur.NombreIterations holds NbIter, the iteration count goes to the field NbIter;
    // without the key it goes to a field named NombreIterations.
    if (bloc->existeCle(cle)) bloc->lireCleFormatee(nomsResultats[r], cle);
    champsResultats[r] = donneChampLocal(nomsResultats[r].c_str());
  }
  Partitionnement* p = donnePartitionnement();
  KvPartitionnement::MaillageT* m = p ? p->donneMaillage() : nullptr;
  if (!m) ARRET("Erreur : le maillage du modele %s n'est pas construit\n", nom.c_str());
  dimension = m->donneDimension();
  nbSommets = m->donneNbSommets();
  // The number of unknowns is asked for after this call and setResolution, so that it reflects the
  // parameters just read.
  solveurLocal->lireParametres(dimension, nbSommets, blocSolveurLocal.get());
  solveurLocal->setResolution(methode, preconditionneur);
  const int inconnues = solveurLocal->nbInconnuesLocales();
  for (auto& f : solveursFrontiere) {
    // The face solvers learn the local solver's number of unknowns per block before they are
    // initialised.
    f->setBlockSizeVolumique(inconnues);
    f->initialise(dimension, nbSommets);
  }
  if (!nomModeleLocal.empty()) {
    solveurGlobal->setModeleLocal(modeleLocal);
    solveurGlobal->setNbChampsModeleLocal(nbChampsTransmis, nbChampsRecuperes);
  }
}

ChampCL_Par* ModeleElementsFinis::donneChampCL() const
{
  // The condition model rebuilds its field at every run: it is taken anew
  // before every solve.
  if (auto* m = dynamic_cast<ModeleConditionsLimites*>(modeleCL)) return m->donneChampCL();
  // Reached without a condition model too, since casting a null pointer gives null. Resoudre then
  // warns and solves without conditions.
  return nullptr;
}

// Rebuilds both pointer tables before each solve, so that a field replaced since the last run is
// not used. The tables are handed over once filled, because push_back may move their storage.
void ModeleElementsFinis::prepareChampsModeleLocal()
{
  champsParametresModeleLocal.clear();
  champsSolutionsModeleLocal.clear();
  for (const std::string& p : nomsParametresModeleLocal) {
    Champ_Par* c = donneChampParametre(p.c_str());
    if (!c) ARRET("Probleme : le champ parametre %s n'existe pas!!!\n", p.c_str());
    champsParametresModeleLocal.push_back(c);
  }
  for (const std::string& s : nomsSolutionsModeleLocal) {
    Champ_Par* c = donneChampLocal(s.c_str());
    if (!c) ARRET("Probleme : le champ solution %s n'existe pas!!!\n", s.c_str());
    champsSolutionsModeleLocal.push_back(c);
  }
  solveurGlobal->setChampsParametresModeleLocal(champsParametresModeleLocal.data());
  solveurGlobal->setChampsSolutionModeleLocal(champsSolutionsModeleLocal.data());
}

// Turns the parameter names into fields. A name may stand for a family, so the result is one flat
// list, with taillesParametres giving the number of fields per name. The number of variants comes
// from the parameters, not from the solutions.
void ModeleElementsFinis::developpeParametres()
{
  Familles f = developpeFamilles(nomsParametres, true);
  if (f.absent >= 0) ARRET("Probleme : le champ parametre %s n'existe pas!!!\n", nomsParametres[f.absent].c_str());
  parametresDeveloppes = std::move(f.champs);
  taillesParametres = std::move(f.tailles);
  nbVariantes = f.nbInstances;
}

// Same expansion for the solutions. Their family sizes do not set the number of variants; Resoudre
// checks them against it.
void ModeleElementsFinis::developpeSolutions()
{
  Familles f = developpeFamilles(nomsSolutions, false);
  if (f.absent >= 0) ARRET("Probleme : le champ variable %s n'existe pas!!!\n", nomsSolutions[f.absent].c_str());
  solutionsDeveloppees = std::move(f.champs);
  taillesSolutions = std::move(f.tailles);
}

// Gathers everything that may have changed since the last run, then solves once or once per
// variant. All processes must call it together, since resout and varianteChoisie communicate.
void ModeleElementsFinis::Resoudre()
{
  Modele::Resoudre();
  ChampCL_Par* conditions = donneChampCL();
  if (!conditions && estProcesseurMaitre()) std::printf("Attention : le ModeleElementsFinis n'a pas de CL!!!\n");
  if (!nomModeleLocal.empty()) prepareChampsModeleLocal();
  developpeParametres();
  developpeSolutions();
  solveurGlobal->setMaillageT(donnePartitionnement()->donneMaillage());
  solveurGlobal->setChampCL(conditions);
  if (modeleFictifs) {
    // The fictitious fields are refreshed before the mesh and the fields are taken from the model.
    modeleFictifs->actualiseChampsFictifs();
    solveurGlobal->setMaillageFictif(modeleFictifs->donneMaillageFictif());
    solveurGlobal->charge_ChampsFictifs(modeleFictifs->donneChampsFictifs());
  }
  if (!loisRheologiques.empty())
    solveurLocal->setLoisRheologiques(loisRheologiques.data(), static_cast<int>(loisRheologiques.size()));

  // One solve on the flat lists. They may be longer than the counts, as when a name stands for
  // several fields, but not shorter, because the global solver is told the counts and given bare
  // pointers.
  if (calculMultiple == 0 && choixMultiple == 0) {
    // The leading entries of each list when a name was expanded as a family.
    if (static_cast<int>(parametresDeveloppes.size()) < nbChampsParametres ||
        static_cast<int>(solutionsDeveloppees.size()) < nbChampsSolutions)
      ARRET("Erreur : le modele %s attend %d champs parametres et %d champs solutions, %d et %d sont nommes\n",
            nom.c_str(), nbChampsParametres, nbChampsSolutions, static_cast<int>(parametresDeveloppes.size()),
            static_cast<int>(solutionsDeveloppees.size()));
    resout(parametresDeveloppes, solutionsDeveloppees, false);
  } else {
    if (estProcesseurMaitre())
      std::printf(calculMultiple != 0 ? "\t\t\tCalculMultiple actif\n" : "\t\t\tChoixMultiple actif\n");
    // With no variant the checks and the loop below are skipped and nothing is solved.
    const int N = nbVariantes;
    // Variant v takes member v of every family: each family must have N.
    for (std::size_t p = 0; p < nomsParametres.size() && N > 0; ++p)
      if (taillesParametres[p] != 1 && taillesParametres[p] != N)
        ARRET("Erreur : la famille de champs parametres %s du modele %s a %d membres, %d attendus\n",
              nomsParametres[p].c_str(), nom.c_str(), taillesParametres[p], N);
    // Stricter than for the parameters: a solution family of one member is refused when N > 1,
    // since the variants would overwrite each other's result.
    for (std::size_t s = 0; s < nomsSolutions.size() && N > 0; ++s)
      if (taillesSolutions[s] != N)
        ARRET("Erreur : la famille de champs solutions %s du modele %s a %d membres, %d attendus\n",
              nomsSolutions[s].c_str(), nom.c_str(), taillesSolutions[s], N);
    if (N > 0 && (static_cast<int>(nomsParametres.size()) < nbChampsParametres ||
                  static_cast<int>(nomsSolutions.size()) < nbChampsSolutions))
      ARRET("Erreur : le modele %s attend %d champs parametres et %d champs solutions, %d et %d sont nommes\n",
            nom.c_str(), nbChampsParametres, nbChampsSolutions, static_cast<int>(nomsParametres.size()),
            static_cast<int>(nomsSolutions.size()));
    std::vector<Champ_Par*> parametres(nomsParametres.size());
    std::vector<Champ_Par*> solutions(nomsSolutions.size());
    for (int v = 0; v < N; ++v) {
      // varianteChoisie broadcasts, so every process has to call it for the same v in the same
      // order.
      if (choixMultiple != 0 && !varianteChoisie(v)) continue;
      if (estProcesseurMaitre()) std::printf("\tResolution %d sur %d\n", v + 1, N);
      // Start of the current family in the flat list. With N = 3 and parameter sizes {1, 3},
      // variant 2 takes entry 0 for the first name, shared by all variants, and entry 1 + 2 = 3
      // for the second.
      int o = 0;
      for (std::size_t p = 0; p < nomsParametres.size(); ++p) {
        parametres[p] = parametresDeveloppes[o + (taillesParametres[p] == 1 ? 0 : v)];
        o += taillesParametres[p];
      }
      // Solution families all have N members, so the start is a plain product: with N = 3, variant
      // 2 of the second name is entry 5.
      for (std::size_t s = 0; s < nomsSolutions.size(); ++s) solutions[s] = solutionsDeveloppees[N * s + v];
      resout(parametres, solutions, true);
    }
  }
  if (estProcesseurMaitre() && modeVerbeux)
    std::printf("Temps Cumule: Assemblage= %g, Resolution= %g\n", tempsAssemblage, tempsResolution);
}

// Reads the switch of variant v from the parameter field named after nomChoix with the number
// appended, counted from 0: a nomChoix of C gives C_0, C_1 and so on. Zero skips the variant,
// while any other value, such as 0.5 or -1, runs it.
bool ModeleElementsFinis::varianteChoisie(int v) const
{
  const std::string nomC = nomChoix + "_" + std::to_string(v);
  const Champ_Par* choix = donneChampParametre(nomC.c_str());
  if (!choix) ARRET("Erreur : le champ de choix %s du modele %s n'existe pas\n", nomC.c_str(), nom.c_str());
  // Every process must make the same solves: the master's value at entity 0
  // decides for all (-1: the master holds no entity of the field). A value
  // that is not a number runs the variant.
  int decision = -1;
  if (estProcesseurMaitre() && choix->getValeurs() && choix->getNbTotal() > 0)
    decision = choix->getValeur(0, 0) == 0.0 ? 0 : 1;
  // The master's -1 is broadcast as well, so all processes stop together instead of the others
  // waiting in a later exchange.
  if (communicateurProcessus() != MPI_COMM_NULL)
    MPI_Bcast(&decision, 1, MPI_INT, rangProcessusMaitre(), communicateurProcessus());
  if (decision < 0)
    ARRET("Erreur : le champ de choix %s du modele %s n'a pas de valeur a l'entite 0\n", nomC.c_str(), nom.c_str());
  return decision == 1;
}

// Makes one solve, records its results and judges it. The vectors must hold at least
// nbChampsParametres and nbChampsSolutions fields, which Resoudre has checked.
void ModeleElementsFinis::resout(std::vector<Champ_Par*>& parametres, std::vector<Champ_Par*>& solutions, bool multiple)
{
  solveurGlobal->setChampsParametres(nbChampsParametres, parametres.data());
  // Filled by the solver with the assembly time, then the resolution time.
  double temps[2] = {0.0, 0.0};
  const int erreur =
    solveurGlobal->Resoudre(temps, nbChampsSolutions, solutions.data(), precision, methodeConvergence, typeNorme);
  // The global solver gives every process the same code and message.
  if (erreur != 0)
    ARRET("Erreur : la resolution du modele %s a echoue (code PETSc %d) : %s\n", nom.c_str(), erreur,
          solveurGlobal->donneMessageEchec().c_str());
  // Comes before the tests below, so the result fields also receive the figures of a solve that
  // did not converge.
  stockeResultats(multiple);
  // A residual or a solution that is not a finite number is a failed solve,
  // not an unconverged one. The residual is the same on every process; the own
  // values of the solution are checked on each and the verdict combined. The
  // variants of a multiple solve keep their ranking by residual.
  if (!multiple) {
    const double residu = solveurGlobal->getNormeDuResidu();
    // Position in the solution list of the first field with a bad value on this process, or -1. It
    // also ends the two outer loops, as the break leaves just the innermost.
    int fautif = -1;
    for (std::size_t s = 0; s < solutions.size() && fautif < 0; ++s) {
      const Champ_Par* champ = solutions[s];
      if (!champ || !champ->getValeurs()) continue;
      const int c = champ->getNbComposantes();
      for (int i = champ->getIndiceDebut(); i < champ->getIndiceFin() && fautif < 0; ++i)
        for (int j = 0; j < c; ++j)
          if (!std::isfinite(champ->getValeur(i, j))) {
            fautif = static_cast<int>(s);
            break;
          }
    }
    // INT_MAX stands for no bad value, so that the minimum ignores such a process: with 2 on one,
    // none on another and 1 on a third, every process gets 1. They then all stop with the same
    // message, naming the same field.
    int premier = fautif < 0 ? INT_MAX : fautif;
    if (communicateurProcessus() != MPI_COMM_NULL)
      MPI_Allreduce(MPI_IN_PLACE, &premier, 1, MPI_INT, MPI_MIN, communicateurProcessus());
    if (!std::isfinite(residu) || premier != INT_MAX) {
      const std::string quoi = premier != INT_MAX
                                 ? std::string("la solution ") + solutions[static_cast<std::size_t>(premier)]->donneNom()
                                 : std::string("le residu");
      ARRET("Erreur : la resolution du modele %s a echoue : %s n'est pas un nombre fini (code %d, residu %g)\n",
            nom.c_str(), quoi.c_str(), solveurGlobal->getCodeDeConvergence(), residu);
    }
  }
  // An unconverged solve keeps its fields and result fields, but is said.
  const int code = solveurGlobal->getCodeDeConvergence();
  if (code <= 0 && estProcesseurMaitre())
    std::printf("Attention : le solveur lineaire du modele %s n'a pas converge (code %d, residu %g)\n", nom.c_str(),
                code, solveurGlobal->getNormeDuResidu());
  // Accumulated over all variants and runs of this object, and printed at the end of Resoudre in
  // verbose mode.
  tempsAssemblage += temps[0];
  tempsResolution += temps[1];
}

// Writes the figures of the last solve at entity 0 of the result fields. The variants of a
// multiple solve share these fields, so a later variant replaces the figures of the one before.
void ModeleElementsFinis::stockeResultats(bool multiple)
{
  // Looked up again after every solve: a field its owner replaced since the
  // activation is never written through a stale pointer.
  for (int r = 0; r < 5; ++r) champsResultats[r] = donneChampLocal(nomsResultats[r].c_str());
  ecritEntite0(champsResultats[residuInitial], solveurGlobal->getNormeDuResiduInitial());
  double final = solveurGlobal->getNormeDuResidu();
  // Comparisons with a NaN are false, which would spoil a ranking by residual. The large finite
  // value places such a variant behind those with an ordinary residual. A single solve keeps the
  // NaN in its field.
  if (multiple && std::isnan(final)) final = 1e10;
  ecritEntite0(champsResultats[residuFinal], final);
  ecritEntite0(champsResultats[nombreIterations], solveurGlobal->getNombreIterations());
  if (champsResultats[codeConvergence])
    ecritEntite0(champsResultats[codeConvergence], solveurGlobal->getCodeDeConvergence());
  if (champsResultats[codeConvergenceNL])
    ecritEntite0(champsResultats[codeConvergenceNL], solveurGlobal->getCodeDeConvergenceNL());
}

void enregistreModeleElementsFinis()
{
  // The static local is initialised on the first call alone, so calling this again creates no
  // second prototype. It lives until the program ends.
  static ModeleElementsFinis* prototype = new ModeleElementsFinis(exemplaire);
  (void)prototype;
}
