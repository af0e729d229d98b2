/*
 * Sets up, links and takes down the cellular model of grain growth. The constructor reads the
 * parameter block in order of dependence: run options, field lists, material file, structures with
 * their germ values, then output pieces and restarts. Activation later turns the field names into
 * pointers and checks that the positions the time step reads exist. The destructor releases cells
 * before the grains they point at, then the unfired germs and the structures. Time stamps taken
 * around MPI barriers are stored in two parallel arrays and summed up by bilanChronometre.
 */
#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/DCGrain.h"
#include "automate/DonneesCellulaire.h"
#include "automate/Domaine.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/Structure.h"
#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int ModeleCellules::prochainNumeroGrain = 0;
// Raised by the constructor that reads a block and lowered by the destructor of the object that
// raised it, which estInstanceActive remembers. Destroying a model built by one of the other two
// constructors leaves the flag as it is.
bool ModeleCellules::instanceActive = false;

// The order is binding: the position of a name here is its index in champsAEcrire, and lisSorties
// also indexes that array with QuantiteCellule values. "FractionEnveloppe" is at 8 and "Structure"
// at 9, so a name inserted or moved here needs the same change in the enumeration.
const std::array<const char*, nbQuantitesCellule> ModeleCellules::nomsQuantites = {
  "Etat", "Typeaa", "Element", "Numero", "Processeur", "Grain", "Vitesse", "Orientation", "FractionEnveloppe",
  "Structure", "Data", "ijk"};

namespace {

// Regular slices of one block, and of all blocks together: far more than the
// layers of any grid.
constexpr int nbTranchesMaximum = 1000000;


// The reference grains of every model built in the process. They stay alive
// to the end of the run: cells unpacked from peers keep pointing at them.
std::vector<std::unique_ptr<DCGrainReference>>& reserveGrainsReference()
{
  // The vector may move its unique_ptr elements when it grows, but the grains themselves stay at
  // their addresses, so the raw pointers kept in grainsReference and in cells remain valid.
  static std::vector<std::unique_ptr<DCGrainReference>> reserve;
  return reserve;
}

// Without a parallel context the run counts as one process, which gives the per-process tables a
// single slot and lets the enthalpy resolution through.
int nbProcesseursDuCalcul() { return contexteParallele ? contexteParallele->donneNbProcesseurs() : 1; }

// Plain function wrapped around the MPI clock so that `horloge` can hold it; the stamps are read
// through `horloge`. The values are seconds from an arbitrary origin, so what has meaning is a
// difference between two stamps of the same process.
double horlogeMPI() { return MPI_Wtime(); }

// The output-piece options common to slices, regular slices and boxes.
struct OptionsDomaine {
  bool interfaceSL = false;
  bool frontiereGrains = false;
  bool frontiereDomaine = false;
  bool ecrireLiquide = false;
  bool ecrireAir = false;
  bool buffer = true;
  // Stays at -1 when neither the piece's own "Structure" key nor the older "Phase" key of
  // Data.Sortie gives a number.
  int structure = -1;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction

ModeleCellules::ModeleCellules(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  // No block is read here and initialiseConteneurs is not called: the per-process tables get no
  // slots and the one-model flag is not taken.
  horloge = horlogeMPI;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleCellules::ModeleCellules() { horloge = horlogeMPI; }

// Puts the exchange tables, counters and trace back to their starting state. The three tables get
// one empty slot per process, indexed by rank. tempsChrono and marquesChrono are indexed together
// and must keep equal lengths; 400 is a starting size that ajoutePointages extends.
void ModeleCellules::initialiseConteneurs(int nbProcesseurs)
{
  candidatsEnvoi.assign(nbProcesseurs, {});
  cellulesRecues.assign(nbProcesseurs, {});
  cellulesEnvoyees.assign(nbProcesseurs, {});
  nbEnregistrementsTraites = 0;
  numeroIncrement = 1;
  actionPrecedente = 1;
  nbIterationsCouplage = 0;
  nbResolutions = 0;
  numeroSortie = 0;
  bordureModifiee = 0;
  tempsCumule = 0.0;
  listesHaloAReconstruire = false;
  nbGrainsPotts = 0.0;
  nbPasMonteCarlo = 0.0;
  tempsChrono.assign(400, 0.0);
  marquesChrono.assign(400, 0);
  nbPointages = 0;
  horloge = horlogeMPI;
}

ModeleCellules::ModeleCellules(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  const bool maitre = estProcesseurMaitre();
  // This reference hides the member pointer of the same name for the rest of the constructor. The
  // base constructor must already have set that pointer.
  ManagerDeFichier& bloc = *this->bloc;
  if (maitre) std::printf("Creation ModeleCellules...\n");
  // Tested before anything shared is touched: a second model would replace the table of reference
  // grains that cells of the first one rely on.
  if (instanceActive)
    ErreurFatalePartagee(maitre,
                         "Erreur : ModeleCellules %s : un seul modele ModeleCellules par calcul (les grains de "
                         "reference et la numerotation des grains sont communs au processus)\n",
                         nom.c_str());
  instanceActive = true;
  estInstanceActive = true;

  const int nbProcesseurs = nbProcesseursDuCalcul();
  initialiseConteneurs(nbProcesseurs);

  // Optional keys are read with lireSiPresente, which leaves the variable unchanged when the key
  // is absent, so the value held before the call is the default.
  lireSiPresente(bloc, "Data.Action", action);
  lireSiPresente(bloc, "Data.Resolution.Enthalpie", enthalpie);
  if (enthalpie && nbProcesseurs > 1)
    ErreurFatalePartagee(estProcesseurRacine(),
                         "Resolution en enthalpie non implementee en parallele (fonctions de transport a adapter)\n");

  // A missing key only warns; the test that follows then judges the value the member already had.
  // Being written as a negation, that test refuses NaN as well as zero and negative edges.
  if (!lireSiPresente(bloc, "Data.Resolution.PasCellule", pasCellule) && maitre)
    std::printf("Attention : la cle PasCellule n'existe pas!!!\n");
  // The cell edge divides every length of the grid: zero or a negative edge
  // would give no grid at all.
  if (!(pasCellule > 0.0))
    ErreurFatalePartagee(maitre, "Erreur : ModeleCellules %s : Data.Resolution.PasCellule doit etre positive (%g)\n",
                         nom.c_str(), pasCellule);
  lireSiPresente(bloc, "Data.Resolution.PrecisionCoins", precisionCoins);
  lireSiPresente(bloc, "Data.Resolution.Potts", potts);
  lireSiPresente(bloc, "Data.Resolution.Dzero", dZero);
  lireSiPresente(bloc, "Data.Resolution.qPotts", qPotts);
  lireSiPresente(bloc, "Data.Resolution.TemperatureMaximale", temperatureMaximale);
  lireSiPresente(bloc, "Data.Resolution.PoidsWK", poidsWK);
  lireSiPresente(bloc, "Data.Resolution.Remelt", refusion);
  lireSiPresente(bloc, "Data.Resolution.LS", levelSet);
  lireSiPresente(bloc, "Data.Resolution.Alpha", alpha);
  lireSiPresente(bloc, "Data.Resolution.Map", utiliseMap);
  lireSiPresente(bloc, "Data.Resolution.CreationAuto", creationAuto);
  // CreationAuto serves as the default of AllocationAuto, so this copy must stand between the two
  // reads. With CreationAuto true and no AllocationAuto key both are true; an explicit
  // AllocationAuto still wins.
  allocationAuto = creationAuto;
  lireSiPresente(bloc, "Data.Resolution.AllocationAuto", allocationAuto);
  // Held in a local variable because the structures it applies to do not exist yet; it is handed
  // to them after lisStructures.
  bool aucuneDesallocation = false;
  lireSiPresente(bloc, "Data.Resolution.AucuneDesallocation", aucuneDesallocation);
  lireSiPresente(bloc, "Data.Resolution.dGm", dGm);

  if (utiliseMap) ErreurFatalePartagee(true, "Erreur : implementation statique uniquement\n");
  // The cell store must exist before the options below are copied into it. It receives enthalpie,
  // facteurElongation and the two buffer settings by assignment, so a later change of the model's
  // own members would not reach it.
  gestionCellules = std::make_unique<GestionCellulesProfile>(creationAuto, allocationAuto);
  gestionCellules->enthalpie = enthalpie;

  lireSiPresente(bloc, "Data.Resolution.CoeffTailleVecteur", coeffTailleVecteur);
  // The coefficient is held at 1 or more, and a static run forces exactly 1: 0.5 becomes 1, while
  // 2 stays 2 unless Statique is set.
  if (coeffTailleVecteur < 1.0) coeffTailleVecteur = 1.0;
  lireSiPresente(bloc, "Data.Resolution.Statique", statique);
  if (statique) coeffTailleVecteur = 1.0;
  lireSiPresente(bloc, "Data.Resolution.PoidsCellulesActives", poidsCellulesActives);
  lireSiPresente(bloc, "Data.Resolution.FacteurElongation", facteurElongation);
  gestionCellules->facteurElongation = facteurElongation;
  // The presence of the key is enough to end the run; its value is not read.
  if (bloc.existeCle(std::string("Data.Resolution.StartCallgrindAt")))
    ErreurFatalePartagee(true, "Erreur: nuvlib doit etre compile avec l'option CAFE_CALLGRIND=1 (dans "
                               "ModeleCellules) pour utiliser cette fonction\n");

  // The positional field lists.
  if (!bloc.existeCle(std::string("Data.NbChampParametre")))
    ErreurFatalePartagee(maitre, " Erreur : la cle NbChampParametre n'existe pas!!!\n");
  // The count must be read before the list, since it tells lireValeursCle how many names to take.
  // The order of the names matters as much: Activation keeps it in champsParametres, where fields
  // are found by position.
  bloc.lireCleFormatee(nbChampsParametres, std::string("Data.NbChampParametre"));
  if (!bloc.existeCle(std::string("Data.ChampParametre")))
    ErreurFatalePartagee(maitre, " Erreur : la cle ChampParametre n'existe pas!!!\n");
  nomsChampsParametres = lireValeursCle<std::string>(bloc, "Data.ChampParametre", nbChampsParametres, nom.c_str());
  if (!bloc.existeCle(std::string("Data.NbChampSolution")) || !bloc.existeCle(std::string("Data.ChampSolution")))
    ErreurFatalePartagee(maitre, " Erreur : la cle ChampSolution n'existe pas!!!\n");
  bloc.lireCleFormatee(nbChampsSolutions, std::string("Data.NbChampSolution"));
  nomsChampsSolutions = lireValeursCle<std::string>(bloc, "Data.ChampSolution", nbChampsSolutions, nom.c_str());

  // The material file: only its "ConversionMicroPas" is read here.
  std::string fichierMateriau;
  if (bloc.existeCle(std::string("Data.Materiau.Fichier"))) {
    fichierMateriau = bloc.donneFichierCle(std::string("Data.Materiau.Fichier"));
    // Read by every process: one without it would run with another
    // micro-step conversion than the others.
    exigeFichierLisible(fichierMateriau, "ModeleCellules " + nom, "de materiau");
    // A second manager is opened on the material file for this one key. The structures are read
    // separately by lisStructures, through the Data.Materiau block.
    ManagerDeFichier materiau(fichierMateriau);
    lireSiPresente(materiau, "ConversionMicroPas", conversionMicroPas);
  } else if (enthalpie) {
    ErreurFatalePartagee(maitre, "Erreur : Le mot-cle Data.Materiau.Fichier n'existe pas!\n");
  }
  // With enthalpy a non-zero conversion must be given, but it is then set to 0. Later tests
  // therefore ask for "conversionMicroPas != 0 || enthalpie": looking at the conversion alone
  // would miss the enthalpy runs.
  if (enthalpie) {
    if (conversionMicroPas == 0)
      ErreurFatalePartagee(maitre,
                           "Erreur : La conversion aux micro pas doit etre specifiee en enthalpie\nDans le fichier "
                           "'%s', ajouter { ConversionMicroPas= 1 }\n",
                           fichierMateriau.c_str());
    // With the enthalpy resolution the micro-step conversion follows it.
    conversionMicroPas = 0;
  }

  // Must come after the reads of enthalpie, conversionMicroPas, refusion and potts, because
  // lisStructures uses them to decide which numbers are required and which combinations are
  // refused.
  lisStructures(bloc);
  for (std::size_t k = 0; k < structures.size(); ++k) structures[k]->setAucuneDesallocation(aucuneDesallocation);

  // One reference grain per created structure, published for the unpacking
  // of reference cells.
  std::vector<std::unique_ptr<DCGrainReference>>& reserve = reserveGrainsReference();
  // The number given to a reference grain is the rank of the created structure, not the index of
  // its block nor its Numero. If Structure[0] is the liquid and Structure[1] grows, the growing
  // one has rank 0 here.
  for (std::size_t k = 0; k < structures.size(); ++k) {
    reserve.push_back(std::make_unique<DCGrainReference>(static_cast<int>(k)));
    grainsReference.push_back(reserve.back().get());
    structures[k]->setGrainReference(grainsReference.back());
  }
  // The address of the vector's array is handed over, so this comes once the vector is complete: a
  // later push_back could move the array. The destructor withdraws the table before clearing the
  // vector.
  DCGrainReference::fixeTable(grainsReference.data(), static_cast<int>(grainsReference.size()));

  lisSorties(bloc);
  lisDomainesSortie(bloc);

  lireSiPresente(bloc, "Data.Resolution.BoiteGlobal.NbIndice", nbIndicesBoiteGlobale);
  if (nbIndicesBoiteGlobale < 0 || nbIndicesBoiteGlobale > 6)
    ErreurFatalePartagee(maitre,
                         "Erreur : ModeleCellules %s : Data.Resolution.BoiteGlobal.NbIndice vaut %d, il faut de 0 a "
                         "6 indices\n",
                         nom.c_str(), nbIndicesBoiteGlobale);
  // Gives the list its full length even when the file states a count without the values: NbIndice
  // = 3 alone leaves three zeros.
  indicesBoiteGlobale.assign(nbIndicesBoiteGlobale, 0.0);
  if (nbIndicesBoiteGlobale > 0 && bloc.existeCle(std::string("Data.Resolution.BoiteGlobal.BoiteGlobal_indice")))
    indicesBoiteGlobale = lireValeursCle<double>(bloc, "Data.Resolution.BoiteGlobal.BoiteGlobal_indice",
                                                 nbIndicesBoiteGlobale, nom.c_str());

  // 10 / h cells, truncated; an edge so small that the count leaves the
  // unsigned range keeps the largest count.
  const double buffer = 10.0 / pasCellule;
  // The comparison comes before the cast because converting a double outside the unsigned range is
  // undefined. An edge of 0.5 gives 20 and an edge of 3 gives 3 (3.33 truncated).
  // Data.Sortie.Buffer, when present, replaces the result.
  tailleBuffer = buffer >= static_cast<double>(UINT_MAX) ? UINT_MAX : static_cast<unsigned>(buffer);
  lireSiPresente(bloc, "Data.Sortie.Buffer", tailleBuffer);
  bool bufferIllimite = true;
  lireSiPresente(bloc, "Data.Sortie.BufferIllimite", bufferIllimite);
  gestionCellules->tailleBuffer = tailleBuffer;
  gestionCellules->bufferIllimite = bufferIllimite;

  lisReprises(bloc);
}

// Turns each growing block into one structure object and one list of germ values. Both are
// appended in the same pass, so structures[k] and valeursGermes[k] belong together. nbStructures
// counts the blocks of the file, the liquid included, and can therefore exceed structures.size().
void ModeleCellules::lisStructures(ManagerDeFichier& bloc)
{
  const bool maitre = estProcesseurMaitre();
  std::unique_ptr<ManagerDeFichier> materiau(bloc.creeManagerCle(std::string("Data.Materiau")));
  // The lines after such a test use the pointer directly, so they count on ErreurFatalePartagee
  // not returning.
  if (!materiau) ErreurFatalePartagee(maitre, "Erreur: le mot cle Materiau n'existe pas\n");
  if (materiau->existeCle(std::string("NbStructures"))) {
    materiau->lireCleFormatee(nbStructures, std::string("NbStructures"));
  } else if (materiau->existeCle(std::string("NbPhases"))) {
    GestionCellules::signaleMotCleRemplace("NbPhases", "NbStructures");
    materiau->lireCleFormatee(nbStructures, std::string("NbPhases"));
  } else {
    ErreurFatalePartagee(maitre, "Erreur: le mot cle NbStructures n'est pas defini\n");
  }
  numeroLiquide = 0;
  eutectique = false;
  // Numero is optional in a plain run, where a block without it gets 0. It becomes mandatory and
  // range-checked when the conversion or enthalpy modes use it as an array index.
  const bool numeroRequis = conversionMicroPas != 0 || enthalpie;
  std::vector<int> numeros;
  for (int i = 0; i < nbStructures; ++i) {
    std::unique_ptr<ManagerDeFichier> s(materiau->creeManagerCle("Structure[%d]", i));
    if (!s) {
      // The older spelling is tried block by block, so a file may mix Structure[i] and Phase[i].
      // An index found under neither name ends the run, since nbStructures announced it.
      s.reset(materiau->creeManagerCle("Phase[%d]", i));
      if (!s) ErreurFatalePartagee(maitre, "Erreur: %d/%d lois de croissance sont definies\n", i, nbStructures);
      GestionCellules::signaleMotCleRemplace("Phase", "Structure");
    }
    std::string type;
    if (!lireSiPresente(*s, "Type", type))
      ErreurFatalePartagee(maitre, "Erreur: le mot cle Type n'est pas defini pour la structure %d\n", i);
    int numero = 0;
    if (!lireSiPresente(*s, "Numero", numero) && numeroRequis)
      ErreurFatalePartagee(maitre, "Erreur: le mot cle Numero n'est pas defini pour la structure %d\n", i);
    // The liquid contributes its number and nothing else: it needs no growth law and no germ file,
    // and it adds no entry to structures. If several blocks are liquid, the last one sets the
    // number.
    if (type == "Liquide") {
      numeroLiquide = numero;
      continue;
    }
    if (type == "None") continue;
    // The threshold compares the block count, liquid included. Liquide, a dendritic block and
    // Eutectique make 3 and set the flag; Liquide with Eutectique alone make 2 and leave it false.
    if (type == "Eutectique" && nbStructures > 2) eutectique = true;

    std::string loi;
    if (!lireSiPresente(*s, "LoiCroissance.Type", loi))
      ErreurFatalePartagee(maitre, "Erreur: le mot cle LoiCroissance Type n'est pas defini pour la structure %d\n", i);
    std::unique_ptr<CA::Structure> structure;
    if (loi == "Dummy") {
      GestionCellules::signaleMotCleRemplace("Dummy", "Puissance");
      loi = "Puissance";
    }
    // The law is chosen by exact spelling, and its constructor receives the whole structure block
    // because it reads its own "LoiCroissance" keys there.
    if (loi == "Puissance")
      structure = std::make_unique<CA::StructurePuissance>(*s);
    else if (loi == "BLC_linear")
      structure = std::make_unique<CA::StructureBLC_r>(*s);
    else if (loi == "Ivantsov")
      structure = std::make_unique<CA::StructureIvantsov>(*s);
    else if (loi == "Hunt")
      structure = std::make_unique<CA::StructureHunt>(*s);
    else
      ErreurFatalePartagee(maitre, "Erreur: loi de croissance '%s' inconnue\n", loi.c_str());
    structure->setNumero(numero);

    if (!s->existeCle(std::string("Germes")))
      ErreurFatalePartagee(maitre, " Erreur : la cle Germes n'existe pas pour la structure %s\n",
                           structure->donneNom().c_str());
    valeursGermes.emplace_back();
    const std::string fichierGermes = s->donneFichierCle(std::string("Germes"));
    if (maitre) std::printf(" Lecture fichier %s...\n", fichierGermes.c_str());
    // False means the file could not be opened. A file that opens but holds only comments passes,
    // with an empty list for this structure.
    if (!lisFichierGermes(fichierGermes, valeursGermes.back()))
      ErreurFatalePartagee(maitre, "\tLecture du fichier impossible! Aucun grain ne sera cree!\n");
    if (maitre) std::printf(" %d valeurs lues\n", static_cast<int>(valeursGermes.back().size()));
    // Ownership passes from the unique_ptr to the raw pointer in structures, which the destructor
    // deletes.
    structures.push_back(structure.release());
    numeros.push_back(numero);
  }

  // Counts growing structures only, so one solid with its liquid gives S = 1 and may still use
  // remelting or the Potts model.
  const int S = static_cast<int>(structures.size());
  if (S > 1 && refusion)
    ErreurFatalePartagee(maitre, "Erreur: refusion compatible avec la croissance d'une seule structure pour "
                                 "l'instant. A faire en multistructures.\n");
  if (S > 1 && potts)
    ErreurFatalePartagee(maitre, "Erreur: modele de Potts compatible avec la croissance d'une seule structure pour "
                                 "l'instant. A faire en multistructures.\n");
  // The enthalpy modes index arrays of S + 1 phases by these numbers.
  if (numeroRequis) {
    // Valid numbers run from 0 to S inclusive, the extra place being for the liquid: with two
    // growing structures, 0, 1 and 2 are accepted and 3 ends the run. A file without a Liquide
    // block leaves the liquid at 0.
    for (int k = 0; k < S; ++k)
      if (numeros[k] < 0 || numeros[k] > S)
        ErreurFatalePartagee(maitre,
                             "Erreur : ModeleCellules %s : le Numero %d de la structure %s doit etre entre 0 et %d\n",
                             nom.c_str(), numeros[k], structures[k]->donneNom().c_str(), S);
    if (numeroLiquide < 0 || numeroLiquide > S)
      ErreurFatalePartagee(maitre, "Erreur : ModeleCellules %s : le Numero %d du liquide doit etre entre 0 et %d\n",
                           nom.c_str(), numeroLiquide, S);
  }
  std::printf("Donnees materiau:\nNb structures = %d\n", nbStructures);
}

// Appends the numbers of a text file to `valeurs`, one per blank-separated word; line breaks carry
// no meaning. A '#' opens a comment when it begins a word and drops the rest of that line: "1.5 #
// note" gives 1.5 alone. A word without a leading number, such as "abc", still adds a 0, so it
// shifts the values after it.
bool ModeleCellules::lisFichierGermes(const std::string& nomFichier, std::vector<double>& valeurs)
{
  std::ifstream f(nomFichier);
  if (!f) return false;
  std::string mot;
  while (f >> mot) {
    if (mot[0] == '#') {
      std::string reste;
      std::getline(f, reste);
      continue;
    }
    // The leading numeric part of the word, 0 when there is none.
    valeurs.push_back(std::strtod(mot.c_str(), nullptr));
  }
  return true;
}

// A backslash is looked for only when the path has no '/'. "Sorties/essai" gives "essai", a name
// without separator comes back whole, and a path ending in a separator gives an empty name.
std::string ModeleCellules::nomDepuisChemin(const std::string& chemin)
{
  std::size_t p = chemin.rfind('/');
  if (p == std::string::npos) p = chemin.rfind('\\');
  return p == std::string::npos ? chemin : chemin.substr(p + 1);
}

void ModeleCellules::lisSorties(ManagerDeFichier& bloc)
{
  const bool maitre = estProcesseurMaitre();
  lireSiPresente(bloc, "Data.Sortie.Chemin", cheminSortie);
  nomSortie = nomDepuisChemin(cheminSortie);
  // The key holds the name of a parameter field, not a number; Activation checks that the field
  // exists. Without the key the frequency is fixed at 1.
  if (!lireSiPresente(bloc, "Data.Sortie.Frequence", nomChampFrequence)) frequenceSortie = 1;
  lireSiPresente(bloc, "Data.Sortie.MicroFrequence", microFrequence);
  lireSiPresente(bloc, "Data.Sortie.EcrireTout", ecrireTout);
  lireSiPresente(bloc, "Data.Sortie.MethodeSortie", methodeSortie);
  lireSiPresente(bloc, "Data.Sortie.Binaire", binaire);
  lireSiPresente(bloc, "Data.Sortie.EcrireDebut", ecrireDebut);
  lireSiPresente(bloc, "Data.Sortie.NbChampsAEcrire", nbChampsAEcrire);
  // Nothing is selected until the list names it. nbChampsAEcrire has to be read before, as it sets
  // how many words are taken from the list.
  champsAEcrire.fill(false);
  if (bloc.existeCle(std::string("Data.Sortie.ChampsAEcrire"))) {
    const std::vector<std::string> mots =
      lireValeursCle<std::string>(bloc, "Data.Sortie.ChampsAEcrire", nbChampsAEcrire, nom.c_str());
    for (const std::string& mot : mots) {
      const auto q = std::find(nomsQuantites.begin(), nomsQuantites.end(), mot);
      if (q != nomsQuantites.end()) {
        // The distance from the start of the name table is the index of the flag to raise. Naming
        // a quantity twice has no further effect.
        champsAEcrire[q - nomsQuantites.begin()] = true;
      } else if (mot == "Phase") {
        GestionCellules::signaleMotCleRemplace("Phase", "Structure");
        champsAEcrire[static_cast<int>(QuantiteCellule::Structure)] = true;
      } else if (mot == "FractionSolide") {
        GestionCellules::signaleMotCleRemplace("FractionSolide", "FractionEnveloppe");
        champsAEcrire[static_cast<int>(QuantiteCellule::FractionEnveloppe)] = true;
      } else {
        std::string liste;
        for (const char* n : nomsQuantites) liste += std::string(n) + " ";
        ErreurFatalePartagee(maitre, "Erreur: le champ '%s' est inconnu\nLes champs reconnus sont:\n%s\n\n",
                             mot.c_str(), liste.c_str());
      }
    }
  }
  lireSiPresente(bloc, "Data.Sortie.FractionsEnveloppesCompletes", fractionsEnveloppesCompletes);
  lireSiPresente(bloc, "Data.Sortie.Log.Germination", logGermination);
  lireSiPresente(bloc, "Data.Sortie.Log.Volume", logVolume);
  const bool cheminDonne = lireSiPresente(bloc, "Data.Sortie.Log.GerminationChemin", cheminGermination);
  lireSiPresente(bloc, "Data.Sortie.Log.General", logGeneral);
  if (!cheminDonne) {
    std::size_t p = cheminSortie.rfind('/');
    if (p == std::string::npos) p = cheminSortie.rfind('\\');
    // By default the germination log goes beside the results, with the separator kept by p + 1:
    // "run/a/essai" gives "run/a/grains". An output path without a directory, such as "essai",
    // gives "Sorties/grains".
    cheminGermination = p == std::string::npos ? "Sorties/grains" : cheminSortie.substr(0, p + 1) + "grains";
  }
}

// Fills domainesSortie with the single slices, then the regular ones, then the boxes. Each family
// is numbered from 0 and reading stops at the first missing index: with Tranche[0] and Tranche[2]
// alone, the second is not reached.
void ModeleCellules::lisDomainesSortie(ManagerDeFichier& bloc)
{
  const bool maitre = estProcesseurMaitre();
  std::unique_ptr<ManagerDeFichier> sortie(bloc.creeManagerCle(std::string("Data.Sortie")));
  if (!sortie) return;
  // The older "Phase" key sits in Data.Sortie itself rather than in a piece, so it acts as a
  // common default for the pieces that have no "Structure" key.
  const bool phaseSortie = sortie->existeCle(std::string("Phase"));

  auto options = [&](ManagerDeFichier& d) {
    OptionsDomaine o;
    lireSiPresente(d, "InterfaceSL", o.interfaceSL);
    if (lireSiPresente(d, "FrontiereGrains", o.frontiereGrains)) frontieresDemandees = true;
    if (lireSiPresente(d, "FrontiereDomaine", o.frontiereDomaine)) frontieresDemandees = true;
    lireSiPresente(d, "EcrireLiquide", o.ecrireLiquide);
    lireSiPresente(d, "EcrireAir", o.ecrireAir);
    lireSiPresente(d, "Buffer", o.buffer);
    if (!lireSiPresente(d, "Structure", o.structure) && phaseSortie) {
      GestionCellules::signaleMotCleRemplace("Phase", "Structure");
      sortie->lireCleFormatee(o.structure, std::string("Phase"));
    }
    return o;
  };
  // A slice of orientation x, y or z; null for any other word.
  auto tranche = [](const OptionsDomaine& o, const std::string& orientation, double position) {
    std::unique_ptr<Domaine> t;
    if (orientation == "x")
      t = std::make_unique<TrancheX>(o.ecrireLiquide, o.ecrireAir, o.interfaceSL, o.frontiereGrains,
                                     o.frontiereDomaine, o.buffer, o.structure, position);
    else if (orientation == "y")
      t = std::make_unique<TrancheY>(o.ecrireLiquide, o.ecrireAir, o.interfaceSL, o.frontiereGrains,
                                     o.frontiereDomaine, o.buffer, o.structure, position);
    else if (orientation == "z")
      t = std::make_unique<TrancheZ>(o.ecrireLiquide, o.ecrireAir, o.interfaceSL, o.frontiereGrains,
                                     o.frontiereDomaine, o.buffer, o.structure, position);
    return t;
  };

  for (int i = 0;; ++i) {
    std::unique_ptr<ManagerDeFichier> d(sortie->creeManagerCle("Tranche[%d]", i));
    if (!d) break;
    const OptionsDomaine o = options(*d);
    std::string orientation;
    if (!lireSiPresente(*d, "Orientation", orientation))
      ErreurFatalePartagee(maitre, "Erreur: L'orientation n'est pas definie pour la tranche %d\n", i);
    double position = 0.0;
    lireSiPresente(*d, "Position", position);
    std::unique_ptr<Domaine> t = tranche(o, orientation, position);
    // The helper returns null for an unknown orientation and leaves the error to its callers,
    // which can name the kind and index of the offending piece.
    if (!t) ErreurFatalePartagee(maitre, "Erreur: L'orientation de la tranche %d doit etre x,y ou z\n", i);
    domainesSortie.push_back(std::move(t));
  }
  int nbTranchesRegulieres = 0;
  for (int i = 0;; ++i) {
    std::unique_ptr<ManagerDeFichier> d(sortie->creeManagerCle("TranchesRegulieres[%d]", i));
    if (!d) break;
    const OptionsDomaine o = options(*d);
    std::string orientation;
    if (!lireSiPresente(*d, "Orientation", orientation))
      ErreurFatalePartagee(maitre, "Erreur: L'orientation n'est pas definie pour les tranches regulieres %d\n", i);
    double debut = 0.0, fin = 0.0;
    int n = 0;
    lireSiPresente(*d, "Position_min", debut);
    lireSiPresente(*d, "Position_max", fin);
    lireSiPresente(*d, "NbTranches", n);
    // One output piece per slice: a count from the file sizes the list, and
    // so does the sum over the blocks.
    if (n > nbTranchesMaximum)
      ErreurFatalePartagee(maitre, "Erreur : ModeleCellules : NbTranches vaut %d pour les tranches regulieres %d, au plus %d\n",
                           n, i, nbTranchesMaximum);
    // The room left is compared with n, so the running total stays within the limit: after 999,990
    // slices a block of 10 is accepted and one of 11 refused. A zero or negative count adds
    // nothing to the total and creates no slice.
    if (n > 0 && n > nbTranchesMaximum - nbTranchesRegulieres)
      ErreurFatalePartagee(maitre,
                           "Erreur : ModeleCellules : les tranches regulieres 0 a %d font plus de %d tranches en tout\n", i,
                           nbTranchesMaximum);
    if (n > 0) nbTranchesRegulieres += n;
    for (int j = 0; j < n; ++j) {
      // Both ends are included: 5 slices from 0 to 1 fall at 0, 0.25, 0.5, 0.75 and 1. A single
      // slice goes to the middle, which also avoids dividing by n - 1 = 0.
      const double position = n == 1 ? 0.5 * (debut + fin) : debut + j * (fin - debut) / (n - 1);
      std::unique_ptr<Domaine> t = tranche(o, orientation, position);
      if (!t)
        ErreurFatalePartagee(maitre, "Erreur: L'orientation des tranches regulieres %d doit etre x,y ou z\n", i);
      domainesSortie.push_back(std::move(t));
    }
  }
  for (int i = 0;; ++i) {
    std::unique_ptr<ManagerDeFichier> d(sortie->creeManagerCle("Boite[%d]", i));
    if (!d) break;
    const OptionsDomaine o = options(*d);
    // The order of `cles` matches the order in which BoiteNew takes its bounds. A bound the file
    // omits stays at 0.
    double b[6] = {0, 0, 0, 0, 0, 0};
    const char* cles[6] = {"x_min", "x_max", "y_min", "y_max", "z_min", "z_max"};
    for (int k = 0; k < 6; ++k) lireSiPresente(*d, cles[k], b[k]);
    bool englobante = false;
    lireSiPresente(*d, "Englobante", englobante);
    domainesSortie.push_back(std::make_unique<BoiteNew>(o.ecrireLiquide, o.ecrireAir, o.interfaceSL,
                                                        o.frontiereGrains, o.frontiereDomaine, o.buffer, b[0], b[1],
                                                        b[2], b[3], b[4], b[5], englobante, o.structure));
  }
}

// Entry i of the three restart lists describes the same block, so all three are appended on every
// pass, whatever keys it has. A block with NomFichier "a" and Compteur "3" but no Sortie gives
// "a", "a", "3". Blocks are numbered from 0 and the first gap ends the reading.
void ModeleCellules::lisReprises(ManagerDeFichier& bloc)
{
  for (int i = 0; bloc.existeCle("Data.Reprise[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> r(bloc.creeManagerCle("Data.Reprise[%d]", i));
    // One scratch word: a key that is absent repeats the one read before it.
    std::string mot;
    lireSiPresente(*r, "NomFichier", mot);
    repriseFichiers.push_back(mot);
    lireSiPresente(*r, "Sortie", mot);
    repriseSorties.push_back(mot);
    lireSiPresente(*r, "Compteur", mot);
    repriseCompteurs.push_back(mot);
  }
  if (!repriseFichiers.empty() && estProcesseurMaitre())
    std::printf("Reprise sur %d fichiers.\n", static_cast<int>(repriseFichiers.size()));
}

// ---------------------------------------------------------------------------
// Linking and activation

void ModeleCellules::MiseEnRelation() { ModeleDeChamps::MiseEnRelation(); }

// Replaces the names read by the constructor with field pointers, once the base class has been
// activated. The pointers are borrowed: the destructor drops them without deleting anything.
void ModeleCellules::Activation()
{
  ModeleDeChamps::Activation();
  const bool racine = estProcesseurRacine();

  champsParametres.assign(nbChampsParametres, nullptr);
  for (int i = 0; i < nbChampsParametres; ++i) {
    champsParametres[i] = donneChampParametre(nomsChampsParametres[i].c_str());
    if (!champsParametres[i])
      ErreurFatalePartagee(racine, "Erreur: le champ %s ne fait pas partie des parametres du modele\n",
                           nomsChampsParametres[i].c_str());
  }
  // These two names are optional, and one left empty is skipped. Their existence is checked here
  // but no pointer is kept.
  for (const std::string* n : {&action, &nomChampFrequence})
    if (!n->empty() && !donneChampParametre(n->c_str()))
      ErreurFatalePartagee(racine, "Erreur: le champ %s ne fait pas partie des parametres du modele\n", n->c_str());

  champsSolutions.assign(nbChampsSolutions, nullptr);
  for (int i = 0; i < nbChampsSolutions; ++i) {
    champsSolutions[i] = donneChampLocal(nomsChampsSolutions[i].c_str());
    if (!champsSolutions[i])
      ErreurFatalePartagee(racine, "Erreur: le champ %s ne fait pas partie des champs modifiables du modele\n",
                           nomsChampsSolutions[i].c_str());
  }

  // Each structure has its own name lists, and its fields are bound by position in them. Solutions
  // must be fields this model may modify, parameters come from its parameter fields.
  for (CA::Structure* s : structures) {
    const std::vector<std::string>& solutions = s->nomsSolution();
    for (std::size_t i = 0; i < solutions.size(); ++i) {
      Champ_Par* c = donneChampLocal(solutions[i].c_str());
      if (!c)
        ErreurFatalePartagee(racine, "Erreur: le champ %s ne fait pas partie des champs modifiables du modele\n",
                             solutions[i].c_str());
      s->setChampSolution(static_cast<int>(i), c);
    }
    const std::vector<std::string>& parametres = s->nomsParametre();
    for (std::size_t i = 0; i < parametres.size(); ++i) {
      Champ_Par* c = donneChampParametre(parametres[i].c_str());
      if (!c)
        ErreurFatalePartagee(racine, "Erreur: le champ %s ne fait pas partie des champs parametre du modele\n",
                             parametres[i].c_str());
      s->setChampParametre(static_cast<int>(i), c);
    }
  }

  // The step reads its fields by position: every position that a feature
  // asked for reads must be there. Parameters 0, 1, 2, 4 and 5 and
  // solutions 0, 1 and 2 always; the enthalpy modes read parameters up to
  // 11 and solutions up to 5; the level set is parameter 12.
  const bool conversion = conversionMicroPas != 0 || enthalpie;
  struct Besoin {
    const char* liste;
    int donnes;
    int requis;
    const char* raison;
  };
  // The required count is the highest index read plus one: parameter 11 needs 12 fields and the
  // level set at 12 needs 13. A feature that is off requires 0, which no count falls below. This
  // check must precede the type tests, which read champsParametres[9] and champsSolutions[1]
  // directly.
  const Besoin besoins[] = {
    {"parametres", nbChampsParametres, 6, "pas de temps, temps, zone, temperatures"},
    {"solutions", nbChampsSolutions, 3, "poids, champ mis a jour, etat des elements"},
    {"parametres", nbChampsParametres, conversion ? 12 : 0, "conversion de l'enthalpie"},
    {"solutions", nbChampsSolutions, conversion ? 6 : 0, "conversion de l'enthalpie"},
    {"parametres", nbChampsParametres, levelSet ? 13 : 0, "level set, Data.Resolution.LS"},
  };
  for (const Besoin& b : besoins)
    if (b.donnes < b.requis)
      ErreurFatalePartagee(racine, "Erreur : ModeleCellules %s : %d champs %s donnes, il en faut au moins %d (%s)\n",
                           nom.c_str(), b.donnes, b.liste, b.requis, b.raison);

  // Compares the first two characters only, so any type name that begins with "P0" counts. A
  // shorter name compares unequal.
  auto estP0 = [](const Champ_Par* c) { return std::string(c->getType()).compare(0, 2, "P0") == 0; };
  if (conversion && estP0(champsParametres[9]))
    ErreurFatalePartagee(racine, "Erreur: le champ parametre %s doit etre de type P1.\n",
                         nomsChampsParametres[9].c_str());
  if (enthalpie && estP0(champsSolutions[1]))
    ErreurFatalePartagee(racine, "Erreur: le champ solution %s doit etre de type P1.\n",
                         nomsChampsSolutions[1].c_str());
}

// ---------------------------------------------------------------------------
// End of run

ModeleCellules::~ModeleCellules()
{
  // The arrays of field pointers: the fields belong to their models.
  champsParametres.clear();
  champsSolutions.clear();
  nomsChampsSolutions.clear();
  nomsChampsParametres.clear();

  if (gestionCellules) {
    // The list of cells to write owns its entries' data; an entry the pass
    // over new entries has not reached may still be the grid's own object,
    // which the grid then forgets.
    ListeCellulesTampon& aEcrire = gestionCellules->listeSortie();
    for (CelluleTampon& r : aEcrire) {
      if (!r.donnees) continue;
      gestionCellules->positionne(r.numeroCellule);
      EntreeCellule* e = gestionCellules->courante();
      // When the output entry and the grid share one object, the grid's pointer is cleared first;
      // otherwise the pass over the grid would release that object a second time.
      if (e != gestionCellules->fin() && e->donnees == r.donnees) e->donnees = nullptr;
      // Has to come before the release: a spherulite left in grainsConnus would be destroyed again
      // by the loop over the table further down.
      oublieSpherolites(grainsConnus, r.donnees);
      r.libere();
    }
    aEcrire.clear();
    // Every cell gives its data back (envelopes delete themselves, shared
    // objects and grains stay); the record forgets it, so that nothing is
    // released twice. A spherulite goes with its cell, out of the table.
    for (EntreeCellule* e = gestionCellules->premiere(); e != gestionCellules->fin();
         e = gestionCellules->suivante()) {
      if (!e->donnees) continue;
      oublieSpherolites(grainsConnus, e->donnees);
      e->donnees->libere();
      e->donnees = nullptr;
    }
  }
  // The snapshot of the iterative coupling holds copies of its own (grains
  // are shared: they go with the table below).
  if (gestionCellulesSauvegarde) gestionCellulesSauvegarde->CopyClean();
  // The grains go after the cells of the output list, the grid and the snapshot, all of which may
  // point at them.
  for (auto& g : grainsConnus)
    if (g.second) g.second->detruit();
  grainsConnus.clear();
  candidatsEnvoi.clear();
  gestionCellules.reset();
  gestionCellulesSauvegarde.reset();

  // The germs that never fired.
  int nbGermes = 0;
  // Both tables release their germs, but only those of sitesGermination are counted, so the
  // snapshot does not inflate the number written to the log.
  for (GermesEnAttente* sites : {&sitesGermination, &sitesGerminationSauvegarde})
    for (auto& site : *sites) {
      for (auto& germe : site.second.germes) {
        if (germe.second) germe.second->detruit();
        if (sites == &sitesGermination) ++nbGermes;
      }
      site.second.germes.clear();
    }
  // Collective, whatever this process holds: every process destroys its
  // model at the same point of the run.
  int total = nbGermes;
  // A process with no germs left must still take part, or the others would wait. The sum arrives
  // at the master alone, which is also the one that writes it; elsewhere `total` keeps the local
  // count. MPI must therefore still be running when the model is destroyed.
  if (contexteParallele && estInstanceActive)
    MPI_Reduce(&nbGermes, &total, 1, MPI_INT, MPI_SUM, contexteParallele->donneMaitre(),
               contexteParallele->donneCommunicateur());

  domainesSortie.clear();
  indicesBoiteGlobale.clear();
  sitesGermination.clear();
  sitesGerminationSauvegarde.clear();
  valeursGermes.clear();
  for (CA::Structure* s : structures) delete s;
  structures.clear();
  // The reference grains stay (cells of peers may still point at them); the
  // table this model published goes.
  if (!grainsReference.empty()) DCGrainReference::fixeTable(nullptr, 0);
  grainsReference.clear();
  cellulesEnvoyees.clear();
  cellulesRecues.clear();

  if (estInstanceActive) {
    // Lowering the flag lets another model be built later in the same process. The reserve keeps
    // the earlier reference grains, while the new model publishes a table of its own.
    instanceActive = false;
    // The log's last lines; a log that cannot take them ends the run as
    // any other write the run cannot make.
    if (estProcesseurMaitre() &&
        !ajouteFichierAtomique("log-cellules.txt", "********\nSites detruits (non germes) : " + std::to_string(total) +
                                                     "\nended on " + dateCourante() + "\n")) {
      // errno is saved at once, because the calls made to print the warning may change it before
      // the cause is reported.
      const int raison = errno;
      Avertissement("Attention : impossible d'ecrire le fichier %s\n", "log-cellules.txt");
      ecritureImpossible("log-cellules.txt", raison);
    }
  }
}

// Formats the local time like ctime but without the final newline. In the C locale that is 24
// characters, so the 32-byte buffer also holds the terminator. localtime_r fills the local
// structure instead of a shared static one.
std::string ModeleCellules::dateCourante()
{
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char texte[32];
  std::strftime(texte, sizeof texte, "%a %b %e %H:%M:%S %Y", &local);
  return texte;
}

// ---------------------------------------------------------------------------
// Time-stamp trace

void ModeleCellules::ajoutePointages(int nombre)
{
  // Guarantees room for `nombre` more stamps and must run before they are written by index. Both
  // arrays grow together in steps of 50: with 400 stamps used out of 400, asking for 2 brings them
  // to 450.
  while (nbPointages + nombre > static_cast<int>(tempsChrono.size())) {
    tempsChrono.resize(tempsChrono.size() + 50, 0.0);
    marquesChrono.resize(marquesChrono.size() + 50, 0);
  }
}

// Records a single stamp, taken once all processes have reached the barrier. The sign of the mark
// tells bilanChronometre which kind of stamp it is, so `code` must be positive. The barrier is
// collective: a process that skips the call blocks the others.
void ModeleCellules::pointeApresBarriere(int code)
{
  ajoutePointages(1);
  marquesChrono[nbPointages] = -code;
  MPI_Barrier(contexteRequis("ModeleCellules").donneCommunicateur());
  tempsChrono[nbPointages] = horloge();
  ++nbPointages;
}

// Records two stamps under the same positive mark, on arrival at the barrier and on leaving it.
// The first interval is this process's own work, the second its wait for the slowest one.
// bilanChronometre relies on the two being adjacent. The return value is always 0.
double ModeleCellules::pointeAutourBarriere(int code)
{
  ajoutePointages(2);
  marquesChrono[nbPointages] = code;
  tempsChrono[nbPointages] = horloge();
  ++nbPointages;
  MPI_Barrier(contexteRequis("ModeleCellules").donneCommunicateur());
  marquesChrono[nbPointages] = code;
  tempsChrono[nbPointages] = horloge();
  ++nbPointages;
  return 0.0;
}

void ModeleCellules::initialiseChronometre(int code)
{
  // Forgets the earlier stamps but keeps the arrays' size. The stamp taken next is number 0, the
  // origin from which the summary measures.
  nbPointages = 0;
  pointeApresBarriere(code);
}

// Closes the trace with a last pair of stamps, so it is collective too, then splits the elapsed
// time: bilan[0] is work before a paired barrier, bilan[1] waiting in it, bilan[2] the intervals
// that end at a single stamp. With stamps at 0, a pair at 3 and 5, a single one at 6 and the
// closing pair at 9 and 10, the results are 6, 3 and 1, which add up to the full 10. `bilan` must
// have room for three values.
void ModeleCellules::bilanChronometre(int code, double* bilan)
{
  pointeAutourBarriere(code);
  double x = 0.0, y = 0.0, z = 0.0;
  for (int i = 1; i < nbPointages; ++i) {
    const double d = tempsChrono[i] - tempsChrono[i - 1];
    if (marquesChrono[i] < 0) {
      z += d;
    } else {
      // Arrival at the barrier, then departure from it.
      x += d;
      // Steps onto the second stamp of the pair, so the loop's own increment then moves to the
      // next record; without it the departure would be taken for a new arrival.
      ++i;
      if (i < nbPointages) y += tempsChrono[i] - tempsChrono[i - 1];
    }
  }
  bilan[0] = x;
  bilan[1] = y;
  bilan[2] = z;
}

// ---------------------------------------------------------------------------
// Registration

void enregistreModeleCellules() { new ModeleCellules(exemplaire); }
