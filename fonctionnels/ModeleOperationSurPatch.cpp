/*
 * Builds a patch operation from the data file and applies it around the nodes of the mesh. The
 * constructor creates the operation and its optional functional, Activation sizes the operation on
 * the mesh, and Resoudre goes through the own nodes, then the ghost nodes, and ends with the
 * exchange that adds the ghost results at their owners. For each patch the mesh fills two arrays
 * of lists, one list per layer, which the operation counts and concatenates before it computes;
 * the lists are then emptied for the next node. The operation holds the depth and the current
 * node's coordinates between calls, so both are set before the calls that work on the patch.
 */
#include <petscsys.h>

#include "fonctionnels/ModeleOperationSurPatch.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/OperationSurPatch.h"
#include "fonctionnels/RecouvrementPatchs.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "maillage/ListeEntiers.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

// Refusals that depend on the data file only: every process meets them.
#define ARRET_OSP(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace KvPartitionnement {

ModeleOperationSurPatch::ModeleOperationSurPatch(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Defined here and not in the header, like the destructor: the unique_ptr members need the
// complete types of the operation and the functional, which the header only declares.
ModeleOperationSurPatch::ModeleOperationSurPatch() = default;

ModeleOperationSurPatch::~ModeleOperationSurPatch() = default;

ModeleOperationSurPatch::ModeleOperationSurPatch(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  const char* n = nom.c_str();
  if (!bloc->existeCle(std::string("Data.OperationPatch")))
    ARRET_OSP("Erreur : la cle Data.OperationPatch n'existe pas (modele %s)\n", n);
  // The sub-block is kept as a member because Activation hands it to the operation again. Members
  // are destroyed in reverse order of declaration, so the operation and the functional go before
  // the blocks they were created from.
  blocOperation.reset(bloc->creeManagerCle(std::string("Data.OperationPatch")));
  ManagerDeFichier& o = *blocOperation;
  // A null result means that no operation was made for the block; the type is then read only for
  // the message, and stays empty if the key is absent.
  operation.reset(OperationSurPatch::creeOperationSurPatch(blocOperation.get()));
  if (!operation) {
    std::string type;
    if (o.existeCle(std::string("Type"))) o.lireCleFormatee(type, std::string("Type"));
    ARRET_OSP("Erreur : l'operation sur patch \"%s\" (Data.OperationPatch.Type) du modele %s n'existe pas\n",
              type.c_str(), n);
  }

  nbChampParametre = lireNombreChampsPatch(o, "NbChampParametre", false, n);
  // Its first parameter field gives the mesh of the patches.
  if (o.existeCle(std::string("NbChampParametre")) && nbChampParametre < 1)
    ARRET_OSP("Erreur : le modele %s demande au moins un champ parametre (Data.OperationPatch.NbChampParametre)\n", n);
  // Without the key the loop stays "Tout". The word is not checked: Resoudre compares it exactly,
  // so "tout" in lower case selects the interior nodes.
  if (o.existeCle(std::string("Boucle"))) o.lireCleFormatee(boucle, std::string("Boucle"));
  nomsParametres = lireNomsChampsPatch(o, "ChampParametre", nbChampParametre, n);
  nbChampSolution = lireNombreChampsPatch(o, "NbChampSolution", true, n);
  nomsSolutions = lireNomsChampsPatch(o, "ChampSolution", nbChampSolution, n);
  if (o.existeCle(std::string("Profondeur"))) o.lireCleFormatee(profondeur, std::string("Profondeur"));
  // Only the lower bound can be tested here; the upper one depends on the mesh and is applied in
  // Resoudre.
  if (profondeur < 1)
    ARRET_OSP("Erreur : la cle Data.OperationPatch.Profondeur du modele %s vaut %d (au moins 1)\n", n, profondeur);
  if (o.existeCle(std::string("PatchSequentiel")))
    o.lireCleFormatee(patchSequentiel, std::string("PatchSequentiel"));

  // Optional: without this sub-block the functional stays null, Activation passes that null to the
  // operation, and Resoudre skips the functional's fields. The sub-block is looked up inside
  // Data.OperationPatch, and its field names are separate from the operation's own.
  if (o.existeCle(std::string("SimplexSolveurFonctionnel"))) {
    blocFonctionnel.reset(o.creeManagerCle(std::string("SimplexSolveurFonctionnel")));
    ManagerDeFichier& f = *blocFonctionnel;
    fonctionnel.reset(nuv::SimplexSolveurFonctionnel::creeSimplexSolveurFonctionnel(blocFonctionnel.get()));
    if (!fonctionnel) {
      std::string type;
      if (f.existeCle(std::string("Type"))) f.lireCleFormatee(type, std::string("Type"));
      ARRET_OSP("Probleme : le SimplexSolveurFonctionnel : %s n'existe pas!!!\n", type.c_str());
    }
    nbChampParametreFonctionnel = lireNombreChampsPatch(f, "NbChampParametre", false, n);
    nomsParametresFonctionnel = lireNomsChampsPatch(f, "ChampParametre", nbChampParametreFonctionnel, n);
    nbChampSolutionFonctionnel = lireNombreChampsPatch(f, "NbChampSolution", true, n);
    nomsSolutionsFonctionnel = lireNomsChampsPatch(f, "ChampSolution", nbChampSolutionFonctionnel, n);
  }
}

void ModeleOperationSurPatch::Activation()
{
  // The base goes first, then the mesh is looked up, since the operation is sized with the mesh's
  // dimension and vertex count.
  ModeleDeChamps::Activation();
  Partitionnement* p = donnePartitionnement();
  MaillageT* m = p ? p->donneMaillage() : nullptr;
  if (!m) ARRET_OSP("Erreur : le modele %s n'a pas de maillage (Dependance.Maillage)\n", nom.c_str());
  operation->initialise(m->donneDimension(), m->donneNbSommets(), blocOperation.get(), fonctionnel.get());
}

void ModeleOperationSurPatch::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  // T1 is the time spent building patches and T2 the time spent computing on them, ghosts
  // included; T3 and T4 are the ghost nodes' share of each, and T5 is the exchange. T3 and T4 are
  // thus already counted in T1 and T2.
  double T1 = 0, T2 = 0, T3 = 0, T4 = 0, T5 = 0;

  std::vector<Champ_Par*> parametres = trouveChampsParametres(*this, nomsParametres);
  std::vector<Champ_Par*> solutions = trouveChampsVariables(*this, nomsSolutions);
  MaillageT& m = maillagePatchs(*this, parametres, solutions);
  Partitionnement* partitionnement = parametres[0]->getPartitionnement();
  const int N = m.donneNbNoeuds();
  const int G = m.nbNoeudsRecouvrement();
  const int d = m.donneDimension();
  const int nP = static_cast<int>(parametres.size());
  const int nS = static_cast<int>(solutions.size());

  std::unique_ptr<Simplex> simplex(m.creeSimplex());
  if (!simplex) ErreurFatale("Erreur : le modele %s ne trouve pas la geometrie de ses elements\n", nom.c_str());
  // The sets own the element values, one per field, reused for every patch. The two vectors of raw
  // pointers give them to the operation in field order; they stay valid when this vector grows,
  // because only the unique_ptr objects move.
  std::vector<std::unique_ptr<SimplexChampDefaut>> jeux;
  std::vector<SimplexChampDefaut*> valeursParametres, valeursSolutions;
  for (Champ_Par* c : parametres) {
    jeux.emplace_back(c->creeSimplexChampVide());
    valeursParametres.push_back(jeux.back().get());
  }
  for (Champ_Par* c : solutions) {
    jeux.emplace_back(c->creeSimplexChampVide());
    valeursSolutions.push_back(jeux.back().get());
  }

  if (fonctionnel) {
    std::vector<Champ_Par*> pf = trouveChampsParametres(*this, nomsParametresFonctionnel);
    std::vector<Champ_Par*> sf = trouveChampsVariables(*this, nomsSolutionsFonctionnel);
    operation->definitChampsParametreFonctionnel(static_cast<int>(pf.size()), pf.data());
    operation->definitChampsSolutionFonctionnel(static_cast<int>(sf.size()), sf.data());
  }
  // Each layer holds at least one element more than the ones before it, or
  // it and every later one are empty: the layers the mesh can fill are what
  // sizes the lists, not the data file's count.
  const long long elementsVus = static_cast<long long>(m.nbElementsLocaux()) + m.donneNbFacesFrontiere() +
                                m.donneNbElementsExternes() + m.donneNbElementsAjoutes();
  // With a depth of 50 and 12 elements seen, min(50, 13) gives 13 layers; with no element at all
  // the result is 1, so there is at least one list. The sum is made in long long so that adding
  // the four counts cannot overflow an int.
  const int couches = static_cast<int>(std::max(1LL, std::min<long long>(profondeur, elementsVus + 1)));
  // The depth is set before the layers are allocated, and it equals the size of the two arrays of
  // lists below.
  operation->fixeProfondeur(couches);
  operation->alloueCouches();
  std::vector<ListeEntiers> elements(static_cast<std::size_t>(couches)), noeuds(static_cast<std::size_t>(couches));
  // Lists emptied, their room kept.
  auto vide = [&] {
    for (ListeEntiers& l : elements) l.dimensionne(0, true);
    for (ListeEntiers& l : noeuds) l.dimensionne(0, true);
  };

  // The boundary flags and the nodes that take the other processes' rows.
  const Boucle genre = boucle == "Tout" ? Tout : boucle == "Frontiere" ? Frontiere : Interieur;
  // Nodes are numbered from 1 to N here, hence N + 1 entries with entry 0 unused.
  std::vector<char> surFrontiere(static_cast<std::size_t>(N) + 1, 0);
  for (int k : noeudsFrontierePatchs(m)) surFrontiere[static_cast<std::size_t>(k)] = 1;
  // The same test as in the loop over own nodes, kept for the exchange. For "Frontiere" a boundary
  // node gives true == true and is selected; for the interior case it gives false == true and is
  // not.
  std::vector<char> selection(static_cast<std::size_t>(N) + 1, 0);
  for (int k = 1; k <= N; ++k)
    selection[static_cast<std::size_t>(k)] = genre == Tout || (genre == Frontiere) == (surFrontiere[k] != 0);

  // Shared by own and ghost nodes. The caller must have set the depth and filled the lists for
  // node k; they are empty again on return. The time added covers counting, concatenation and
  // computation, not the building of the patch.
  auto calculePatch = [&](int k, const double* x, double& tempsMatrices) {
    const double t = MPI_Wtime();
    operation->fixeCoordonneesNoeud(x, d);
    operation->compteCouches(elements.data(), noeuds.data());
    operation->concatenePatch(elements.data(), noeuds.data());
    operation->calcule(partitionnement, simplex.get(), nP, parametres.data(), valeursParametres.data(), nS,
                       solutions.data(), valeursSolutions.data(), k);
    tempsMatrices += MPI_Wtime() - t;
    vide();
  };

  for (int k = 1; k <= N; ++k) {
    const bool frontiere = surFrontiere[static_cast<std::size_t>(k)] != 0;
    const bool patch = genre == Tout || (genre == Frontiere) == frontiere;
    if (!patch) {
      // A node without a patch still has its coordinates set first, so that the operation does not
      // work with those of the node before it.
      operation->fixeCoordonneesNoeud(m.donneCoordonneesNoeud(k), d);
      operation->calculeSansPatch(nS, solutions.data(), k);
      continue;
    }
    const double t = MPI_Wtime();
    if (frontiere)
      m.construirePatchsPar(k, couches, elements.data(), noeuds.data());
    else
      m.construirePatchs(k, couches, elements.data(), noeuds.data());
    T1 += MPI_Wtime() - t;
    calculePatch(k, m.donneCoordonneesNoeud(k), T2);
  }

  // Any value other than 0 skips this part, not only 1.
  if (patchSequentiel == 0) {
    // Depth 1 around the ghosts, whatever "Boucle" says.
    operation->fixeProfondeur(1);
    // Allocated again because the depth has just changed from the one used for the own nodes.
    operation->alloueCouches();
    if (G > 0 && !m.donneCoordonneesExternes())
      ErreurFatale("Erreur : le modele %s : les noeuds fantomes n'ont pas de coordonnees\n", nom.c_str());
    // A ghost row carries this process's part of the node's value, and
    // nothing of what the entry held: OSP_SSF adds to it, and the owner
    // holds the value the sums start from.
    for (Champ_Par* c : solutions)
      std::fill(c->getAdresseValeur(N + 1, 0), c->getAdresseValeur(N + 1, 0) +
                                                   static_cast<std::ptrdiff_t>(G) * c->getNbComposantes(), 0.0);
    std::vector<double> x(static_cast<std::size_t>(d), 0.0);
    // Ghost g is node N + 1 + g, but the external coordinates are indexed by g alone: with N =
    // 100, d = 3 and g = 2, the node is 103 and its coordinates start at offset 6.
    for (int g = 0; g < G; ++g) {
      const int k = N + 1 + g;
      const double t = MPI_Wtime();
      // One layer is asked for, so only the first list of each array is filled; there is at least
      // one, whatever the depth of the own nodes.
      m.construirePatchs(k, 1, elements.data(), noeuds.data());
      const double dt = MPI_Wtime() - t;
      T1 += dt;
      T3 += dt;
      const double* c = m.donneCoordonneesExternes() + static_cast<std::ptrdiff_t>(g) * d;
      std::copy(c, c + d, x.begin());
      // Measured apart so that the same duration can go into both the total T2 and the ghost share
      // T4.
      double tempsMatrices = 0;
      calculePatch(k, x.data(), tempsMatrices);
      T2 += tempsMatrices;
      T4 += tempsMatrices;
    }
    const double t = MPI_Wtime();
    // Called even when this process has no ghosts, since its own nodes may be ghosts elsewhere.
    // The selection is applied on the receiving side, where a node is known to be on the boundary
    // or not.
    echangeValeursRecouvrement(solutions, m, selection);
    T5 = MPI_Wtime() - t;
  }
  operation->libereCouches();

  afficheTempsPatchs(T1, T2, T3, T4, T5);
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

void ModeleOperationSurPatch::echangeValeursRecouvrement(std::vector<Champ_Par*>& solutions, const MaillageT& m,
                                                         const std::vector<char>& selection)
{
  const int n = static_cast<int>(solutions.size());
  // C is the width of one row, all solution fields end to end: a scalar and a field of three
  // components give 4. Packing and adding receive the same array of fields, so they must go
  // through it in the same order.
  int C = 0;
  for (const Champ_Par* c : solutions) C += c->getNbComposantes();
  ajouteLignesRecouvrement(
    m, C, [&](int k, double* ligne) { OperationSurPatch::copieValeursNoeud(n, solutions.data(), ligne, k); },
    [&](int k, const double* ligne) {
      // A row of a node outside the selection is passed over; the next
      // rows keep their places.
      if (selection[static_cast<std::size_t>(k)]) OperationSurPatch::ajouteValeursNoeud(n, solutions.data(), ligne, k);
    },
    "ModeleOperationSurPatch");
  // The ghost copies take the owners' full values.
  for (Champ_Par* c : solutions) c->miseAJourRecouvrement();
}

} // namespace KvPartitionnement

void enregistreModeleOperationSurPatch() { new KvPartitionnement::ModeleOperationSurPatch(exemplaire); }
