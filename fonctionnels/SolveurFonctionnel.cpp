/*
 * Runs a functional over a range of mesh elements and turns its element-local results into
 * distributed fields. After the checks, resoudre takes one of two paths: one operator or item per
 * field, or a single item that sees every field at a node. Both set the node fields to their start
 * values, refresh the parameters' ghost copies, compute and merge element by element, then combine
 * at each owner what other processes gathered on their ghosts. Averaging must come after that
 * combination, and the last ghost refresh after the averaging, or processes would keep partial or
 * undivided values.
 */
#include <petscsys.h>

#include "fonctionnels/SolveurFonctionnel.h"

#include "champs/ItemChamp.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "fonctionnels/SimplexSolveurFonctionnel.h"
#include "maillage/ListeIndices.h"
#include "maillage/Simplex.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using KvPartitionnement::MaillageT;

namespace {

const char* const manqueOperateur = "Probleme : Il manque un Operateur pour le passage P0 P1\n";
const char* const noeudsSeulement = "Actuellement uniquement pour les NOEUDS dans SolveurFonctionnel\n";

using Vues = std::vector<std::unique_ptr<nuv::ItemChamp>>;

// What one run reuses from element to element: the geometry, one value set
// per solution then per parameter field (the lists the functional reads),
// and the local indices of the element's vertices.
struct Travail
{
  MaillageT& maillage;
  std::unique_ptr<Simplex> simplex;
  // Owns the value sets; the two lists below hold plain pointers to them. Each set is a separate
  // heap object, so growth of this vector does not move it.
  std::vector<std::unique_ptr<SimplexChampDefaut>> jeux;
  std::vector<SimplexChampDefaut*> solutions, parametres;
  ListeIndices sommets;

  Travail(MaillageT& m, const std::vector<Champ_Par*>& champsSolution, const std::vector<Champ_Par*>& champsParametre)
    : maillage(m), simplex(m.creeSimplex()), sommets(m.donneNbSommets())
  {
    if (!simplex)
      ErreurFatale("Erreur : SolveurFonctionnel : pas d'element de dimension %d a %d sommets\n", m.donneDimension(),
                   m.donneNbSommets());
    auto cree = [&](const std::vector<Champ_Par*>& champs, std::vector<SimplexChampDefaut*>& liste) {
      for (const Champ_Par* c : champs) {
        jeux.emplace_back(c->creeSimplexChampVide());
        if (!jeux.back())
          ErreurFatale("Erreur : SolveurFonctionnel : pas de jeu de valeurs pour le champ %s\n", c->donneNom());
        liste.push_back(jeux.back().get());
      }
    };
    cree(champsSolution, solutions);
    cree(champsParametre, parametres);
  }

  // The element step: geometry, the fields' values on e (solutions first),
  // the functional, and the local indices of e's vertices (an appended
  // boundary face ends with the fictitious node 0, which no field entity is).
  void calcule(int e, nuv::SimplexSolveurFonctionnel& f, const std::vector<Champ_Par*>& champsSolution,
               const std::vector<Champ_Par*>& champsParametre)
  {
    maillage.remplitSimplex(e, simplex.get());
    // The solution sets start from the fields' current values, so whatever the functional does not
    // overwrite is merged back as it was read.
    for (std::size_t k = 0; k < champsSolution.size(); ++k) champsSolution[k]->extraitSimplexChamp(e, solutions[k]);
    for (std::size_t j = 0; j < champsParametre.size(); ++j)
      champsParametre[j]->extraitSimplexChamp(e, parametres[j]);
    f.simplex = simplex.get();
    f.solutions = &solutions;
    f.parametres = &parametres;
    f.calcule();
    maillage.numerosLocaux(KvPartitionnement::NOEUDS, e, &sommets);
  }
};

template <class T>
T* entree(const std::vector<std::unique_ptr<T>>& liste, std::size_t i)
{
  // A list too short and an empty entry both give null, so a functional without "OperationsP1" is
  // handled like one with no operator for the field.
  return i < liste.size() ? liste[i].get() : nullptr;
}

} // namespace

SolveurFonctionnel::SolveurFonctionnel(nuv::SimplexSolveurFonctionnel* f) : fonctionnel(f) {}

SolveurFonctionnel::~SolveurFonctionnel() = default;

void SolveurFonctionnel::setBornes(unsigned premier, unsigned fin)
{
  // The range is half-open: 10 and 20 run elements 10 to 19, and a first element equal to or above
  // the end runs none.
  premierElement = premier;
  finElements = fin;
}

void SolveurFonctionnel::setChampsParametre(int nombre, Champ_Par* const* champs)
{
  // Copies the pointers, not the fields; a negative count gives an empty list.
  champsParametre.assign(champs, champs + std::max(nombre, 0));
}

void SolveurFonctionnel::setChampsSolution(int nombre, Champ_Par* const* champs)
{
  champsSolution.assign(champs, champs + std::max(nombre, 0));
}

void SolveurFonctionnel::verifie() const
{
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!m || !fonctionnel) ErreurFatale("Erreur : SolveurFonctionnel : pas de maillage ou pas de fonctionnel\n");
  // Clamped before the cast: a count of -1 would become a huge unsigned number and let every range
  // pass.
  const unsigned lignes = static_cast<unsigned>(std::max(m->donneNbEntites(KvPartitionnement::ELEMENTS), 0));
  // An empty range passes whatever its bounds, so a process without elements still goes on to the
  // exchanges.
  if (premierElement < finElements && finElements > lignes)
    ErreurFatale("Erreur : SolveurFonctionnel : elements %u a %u hors des %u lignes du maillage\n", premierElement,
                 finElements, lignes);
  // Every field is written or read at the range's entities: one that cannot
  // hold them lives on another mesh.
  const long long noeuds = static_cast<long long>(m->donnePremierIndice()) + m->donneNbNoeuds() +
                           m->nbNoeudsRecouvrement();
  for (const auto* liste : {&champsSolution, &champsParametre})
    for (const Champ_Par* c : *liste) {
      if (!c || c->estConstant()) continue;
      const bool aux = c->getSupport() == SupportP1;
      // Node fields need a row for each index up to the last ghost: with first index 1, 100 own
      // nodes and 20 ghosts, at least 121 rows. Element fields need only reach the end of the
      // range, and are not measured when the range is empty.
      const bool court = aux ? c->getNbTotal() < noeuds
                             : premierElement < finElements && c->getNbTotal() < static_cast<long long>(finElements);
      if (c->getValeurs() == nullptr || court)
        ErreurFatale("Erreur : SolveurFonctionnel : le champ %s ne tient pas sur les %s du maillage\n", c->donneNom(),
                     aux ? "noeuds" : "elements");
    }
}

void SolveurFonctionnel::resoudre(double& temps)
{
  // Wall time of this process alone, with the checks and the waits in the exchanges included.
  const double debut = MPI_Wtime();
  verifie();
  // Comes after verifie, which has made sure that the mesh and the functional used here exist.
  fonctionnel->debutBoucle(partitionnement->donneMaillage()->donneDimension());
  if (optionResoudre == 0)
    resoudreParOperateurs();
  else
    resoudreParItem();
  temps = MPI_Wtime() - debut;
}

// Merges field by field: an element field takes its values directly, while a node field passes
// each vertex value through its operator, or through its item when it has no operator. The
// contributions left on ghost nodes then travel to the owners.
void SolveurFonctionnel::resoudreParOperateurs()
{
  nuv::SimplexSolveurFonctionnel& f = *fonctionnel;
  // The same functional and fields on every process: all meet the refusal.
  for (std::size_t i = 0; i < champsSolution.size(); ++i)
    if (champsSolution[i]->getSupport() == SupportP1 && !entree(f.operateurs, i) && !entree(f.itemsOperateur, i))
      ErreurFatalePartagee(estProcesseurMaitre(), "%s", manqueOperateur);

  // An operator's ghost copies start at its neutral value and so carry only
  // their own elements' contributions to the owner: the start value counts
  // once, whatever the partition.
  for (std::size_t i = 0; i < champsSolution.size(); ++i)
    if (champsSolution[i]->getSupport() == SupportP1) {
      Champ_Par& champ = *champsSolution[i];
      // Take "+=" with start value 5 and a node shared by two processes, each adding 2. The owner
      // reaches 7 and the ghost, restarted from 0, reaches 2, so the combination gives 9; a ghost
      // started at 5 would give 14. A field merged by an item gets no such restart.
      champ.initialise(i < f.valeursInitiales.size() ? f.valeursInitiales[i] : 0.0);
      if (const nuv::OperateurAffecteur<double>* operateur = entree(f.operateurs, i))
        std::fill(champ.donneValeurs(champ.getIndiceFin()), champ.donneValeurs(champ.getNbTotal()),
                  operateur->neutre());
    }

  // One output and one input view per solution field, each in a list of one.
  std::vector<nuv::ItemChamp*> sorties, entrees;
  // The vector of views owns them and the list beside it only points to them, so both must live
  // until the run ends. Output views are moved along the field's rows, input views along the
  // element's values.
  Vues vuesSortie = nuv::creeVuesChamps(champsSolution, sorties);
  Vues vuesEntree = nuv::creeVuesChamps(champsSolution, entrees);

  // Elements may read parameters at ghost nodes, so the copies must be current before the first
  // one. Being outside the loop, the refresh also runs where the element range is empty.
  for (Champ_Par* p : champsParametre) p->miseAJourRecouvrement();
  MaillageT& m = *partitionnement->donneMaillage();
  Travail travail(m, champsSolution, champsParametre);

  // The one-entry lists an item reads for field k, made once for the loop.
  std::vector<std::vector<nuv::ItemChamp*>> listesSorties, listesEntrees;
  // Filled completely before the loop hands out addresses of the entries: a later push_back could
  // move them.
  for (std::size_t k = 0; k < champsSolution.size(); ++k) {
    listesSorties.push_back({sorties[k]});
    listesEntrees.push_back({entrees[k]});
  }
  for (unsigned e = premierElement; e < finElements; ++e) {
    travail.calcule(static_cast<int>(e), f, champsSolution, champsParametre);
    for (std::size_t k = 0; k < champsSolution.size(); ++k) {
      Champ_Par& champ = *champsSolution[k];
      SimplexChampDefaut& jeu = *travail.solutions[k];
      const int c = champ.getNbComposantes();
      // An element field has one block of values per element, so there is nothing to merge between
      // elements and no operator is needed.
      if (champ.getSupport() != SupportP1) {
        // Element fields take the element's values, whatever operator.
        std::copy(jeu.getValeursNoeud(0), jeu.getValeursNoeud(0) + c, champ.donneValeurs(static_cast<int>(e)));
        continue;
      }
      const nuv::OperateurAffecteur<double>* operateur = entree(f.operateurs, k);
      nuv::ItemSolveur* item = entree(f.itemsOperateur, k);
      if (!operateur && item) {
        item->setItemsSolution(&listesSorties[k]);
        item->setItemsParametre(&listesEntrees[k]);
      }
      // The smaller count keeps v inside both the value set and the vertex list: 4 nodes against 3
      // vertices visits v = 0 to 2.
      const int nbNoeuds = std::min(jeu.getNbNoeuds(), travail.sommets.donneNombre());
      for (int v = 0; v < nbNoeuds; ++v) {
        const int n = travail.sommets[v];
        double* valeur = jeu.getValeursNoeud(v);
        if (operateur) {
          double* cible = champ.donneValeurs(n);
          // The target comes first: with "+=", a field value of 2 and an element value of 3 leave
          // 5 in the field.
          for (int j = 0; j < c; ++j) operateur->affecte(cible + j, valeur + j);
        } else {
          // The output view lies directly on the field's row n, so what the item writes is already
          // stored; the input view lies on this vertex's value in the element set.
          champ.pointeItemChampResultat(n, sorties[k]);
          entrees[k]->setAdresse(valeur);
          item->calcule();
        }
      }
    }
  }

  for (std::size_t i = 0; i < champsSolution.size(); ++i) {
    Champ_Par& champ = *champsSolution[i];
    if (champ.getSupport() == SupportP1) {
      // An item combines the ghost copies' contributions as the single-item
      // path does, so that no process's contributions are lost.
      if (const nuv::OperateurAffecteur<double>* operateur = entree(f.operateurs, i))
        champ.combineRecouvrement(operateur->combinaisonPartielle());
      else
        reporteRecouvrementItem({&champ}, *entree(f.itemsOperateur, i));
      // Divides only once the owner holds every contribution: a node with 4 elements here and 2 on
      // another process has its sum of 6 divided by 6. Dividing before the combination would leave
      // the other process's share undivided.
      if (i < f.moyenner.size() && f.moyenner[i] == 1) moyenne(champ);
    }
    // Replaces what the ghost rows hold, partial merges included, by the owners' final values;
    // element fields need it too, as the loop wrote only the rows of its own range.
    champ.miseAJourRecouvrement();
  }
  // No item keeps a view past the run.
  for (auto& item : f.itemsOperateur)
    if (item) {
      item->setItemsSolution(nullptr);
      item->setItemsParametre(nullptr);
    }
  // These pointers lead into `travail`, which is destroyed when the method returns.
  f.simplex = nullptr;
  f.solutions = f.parametres = nullptr;
}

// One item receives the views of all solution fields at a vertex together, so its result for one
// field may depend on the others. This is why every field must live on the nodes here.
void SolveurFonctionnel::resoudreParItem()
{
  nuv::SimplexSolveurFonctionnel& f = *fonctionnel;
  for (std::size_t i = 0; i < champsSolution.size(); ++i) {
    if (champsSolution[i]->getSupport() != SupportP1) ErreurFatalePartagee(estProcesseurRacine(), "%s", noeudsSeulement);
    // No neutral value is put on the ghosts in this path: they start from what initialise leaves
    // there, and the item later combines that with their elements' contributions at the owner.
    champsSolution[i]->initialise(i < f.valeursInitiales.size() ? f.valeursInitiales[i] : 0.0);
  }
  std::vector<nuv::ItemChamp*> sorties, entrees;
  Vues vuesSortie = nuv::creeVuesChamps(champsSolution, sorties);
  Vues vuesEntree = nuv::creeVuesChamps(champsSolution, entrees);

  for (Champ_Par* p : champsParametre) p->miseAJourRecouvrement();
  MaillageT& m = *partitionnement->donneMaillage();
  Travail travail(m, champsSolution, champsParametre);
  // Entry 0 serves all fields, matching the place where lireOperationsP1 stores the single
  // "Operateur" word.
  nuv::ItemSolveur* item = entree(f.itemsOperateur, 0);
  if (!item) ErreurFatalePartagee(estProcesseurMaitre(), "%s", manqueOperateur);
  item->setItemsSolution(&sorties);
  item->setItemsParametre(&entrees);

  // The one-entry lists an item reads for field k, made once for the loop.
  std::vector<std::vector<nuv::ItemChamp*>> listesSorties, listesEntrees;
  for (std::size_t k = 0; k < champsSolution.size(); ++k) {
    listesSorties.push_back({sorties[k]});
    listesEntrees.push_back({entrees[k]});
  }
  for (unsigned e = premierElement; e < finElements; ++e) {
    travail.calcule(static_cast<int>(e), f, champsSolution, champsParametre);
    // Vertices form the outer loop and fields the inner one, the reverse of the operator path:
    // every view must be in place before the item's single call for that vertex.
    for (int v = 0; v < travail.simplex->getNbNoeuds() && v < travail.sommets.donneNombre(); ++v) {
      const int n = travail.sommets[v];
      for (std::size_t k = 0; k < champsSolution.size(); ++k) {
        champsSolution[k]->pointeItemChampResultat(n, sorties[k]);
        entrees[k]->setAdresse(travail.solutions[k]->getValeursNoeud(v));
      }
      item->calcule();
    }
  }

  // Must come before the averaging, which needs complete node values. The call puts its own views
  // into the item and may leave the item's lists null, so the item needs new lists before any
  // further use.
  reporteRecouvrementItem(champsSolution, *item);

  if (nuv::ItemSolveur* moyenneur = entree(f.itemsMoyenne, 0); moyenneur && !champsSolution.empty()) {
    moyenneur->setItemsSolution(&sorties);
    moyenneur->setItemsParametre(&entrees);
    // The node range of the first field serves for all of them. Only own nodes are averaged; the
    // ghosts get the result from the refresh below.
    for (int n = champsSolution[0]->getIndiceDebut(); n < champsSolution[0]->getIndiceFin(); ++n) {
      for (std::size_t k = 0; k < champsSolution.size(); ++k) {
        champsSolution[k]->pointeItemChampResultat(n, sorties[k]);
        // Input and output views lie on the same row, so the averaging item works in place: a
        // component it has already written is read back with its new value.
        champsSolution[k]->pointeItemChampResultat(n, entrees[k]);
      }
      moyenneur->calcule();
    }
    moyenneur->setItemsSolution(nullptr);
    moyenneur->setItemsParametre(nullptr);
  }
  for (Champ_Par* c : champsSolution) c->miseAJourRecouvrement();
  item->setItemsSolution(nullptr);
  item->setItemsParametre(nullptr);
  f.simplex = nullptr;
  f.solutions = f.parametres = nullptr;
}

// Sends each ghost copy's values to the node's owner, which runs the item once per received copy,
// with the field as output and the received block as input. A node also held by two other
// processes therefore gets two more runs. All processes sharing nodes must make this call
// together, with the same fields in the same order.
void SolveurFonctionnel::reporteRecouvrementItem(const std::vector<Champ_Par*>& champs, nuv::ItemSolveur& item)
{
  if (champs.empty()) return;
  for (const Champ_Par* c : champs)
    if (c->getSupport() != SupportP1) ErreurFatalePartagee(estProcesseurRacine(), "%s", noeudsSeulement);
  MaillageT& m = *partitionnement->donneMaillage();
  // The refusals name the functional whose results travel.
  const char* nom = fonctionnel->donneNomClasse().c_str();
  const KvPartitionnement::Vois* S = m.voisReception(); // holders of own nodes: they send their copies here
  const KvPartitionnement::Vois* R = m.voisEnvoi();     // owners of the ghost nodes
  if (!S || !R) {
    // A single process has nothing to combine.
    if ((contexteParallele && contexteParallele->donneNbProcesseurs() > 1) || m.nbNoeudsRecouvrement() > 0)
      ErreurFatale("Erreur : SolveurFonctionnel (%s) : les ensembles de voisins des noeuds du maillage ne sont pas "
                   "construits\n", nom);
    return;
  }

  // Field k's components sit at offset o[k] of a block of B values.
  std::vector<int> o(champs.size() + 1, 0);
  // Fields of 1, 3 and 1 components give o = {0, 1, 4, 5} and B = 5, so one message row carries
  // all the values of a node.
  for (std::size_t k = 0; k < champs.size(); ++k) o[k + 1] = o[k] + champs[k]->getNbComposantes();
  const int B = o.back();
  // Ghost nodes directly follow the own ones: with first index 1 and 100 own nodes, n0 is 101.
  const int g = m.nbNoeudsRecouvrement(), n0 = m.donnePremierIndice() + m.donneNbNoeuds();

  KvPartitionnement::TamponEchange<double> aEnvoyer(B, *R);
  KvPartitionnement::TamponEchange<double> recus(B, *S);
  // Receives are posted before anything is packed or sent, so no process depends on another's
  // sends finishing first.
  KvPartitionnement::RequetesEchange requetesRecues = recus.recevoir();
  KvPartitionnement::RequetesEchange requetesEnvoyees;
  if (aEnvoyer.donneNbVoisins() > 0) {
    // The ghosts are grouped by owner in ghost order, as the owners' blocks.
    long long attendus = 0;
    for (int i = 0; i < R->donneNbVois(); ++i) attendus += R->donneNombre(i);
    // Each ghost p fills row p of the send buffer, so the neighbour sets must announce exactly g
    // rows; otherwise rows would be missing or written outside.
    if (attendus != g)
      ErreurFatale("Erreur : SolveurFonctionnel (%s) : %lld noeuds fantomes dans les ensembles de voisins pour %d\n",
                   nom, attendus, g);
    for (int p = 0; p < g; ++p) {
      double* bloc = aEnvoyer.entite(p);
      for (std::size_t k = 0; k < champs.size(); ++k) {
        const double* v = champs[k]->donneValeurs(n0 + p);
        std::copy(v, v + champs[k]->getNbComposantes(), bloc + o[k]);
      }
    }
    requetesEnvoyees = aEnvoyer.envoyer();
  }

  // Separate views, so those of the calling method stay where they point.
  std::vector<nuv::ItemChamp*> sorties, entrees;
  Vues vuesSortie = nuv::creeVuesChamps(champs, sorties);
  Vues vuesEntree = nuv::creeVuesChamps(champs, entrees);
  if (recus.donneNbVoisins() > 0) {
    // The received rows may be read only after this wait.
    recus.attendre(requetesRecues);
    item.setItemsSolution(&sorties);
    item.setItemsParametre(&entrees);
    // Entry j is the next unread row from neighbour j.
    std::vector<int> compteurs(static_cast<std::size_t>(S->donneNbVois()), 0);
    // The set's ranks ascend: a process's block is found by bisection.
    std::vector<int> rangs(static_cast<std::size_t>(S->donneNbVois()));
    for (int j = 0; j < S->donneNbVois(); ++j) rangs[j] = S->donneVoisin(j);
    KvPartitionnement::NoeudListe** listes = m.donneProcsNoeuds();
    for (int n = champs[0]->getIndiceDebut(); listes && n < champs[0]->getIndiceFin(); ++n) {
      if (!listes[n]) continue;
      for (std::size_t k = 0; k < champs.size(); ++k) champs[k]->pointeItemChampResultat(n, sorties[k]);
      // The rows carry no node number. Their meaning comes from order alone: own nodes are walked
      // upwards and each takes the next row of every process that holds it. If process 3 holds
      // nodes 4 and 9, its first row belongs to 4 and its second to 9. A sender that ordered its
      // ghosts differently would have its values merged into the wrong nodes.
      for (const KvPartitionnement::NoeudListe* l = listes[n]; l; l = l->suivant) {
        const auto it = std::lower_bound(rangs.begin(), rangs.end(), l->valeur);
        // With ranks {1, 4, 7}, process 4 gives j = 1; process 5 stops the search at 7, which
        // differs, and gives -1.
        const int j = it != rangs.end() && *it == l->valeur ? static_cast<int>(it - rangs.begin()) : -1;
        if (j < 0 || compteurs[j] >= recus.nbEntites(j))
          ErreurFatale("Erreur : SolveurFonctionnel (%s) : le noeud %d est partage avec le processus %d, que les "
                       "ensembles de voisins ne prevoient pas\n", nom, n, l->valeur);
        double* bloc = recus.entite(j, compteurs[j]++);
        for (std::size_t k = 0; k < champs.size(); ++k) entrees[k]->setAdresse(bloc + o[k]);
        item.calcule();
      }
    }
    // The loop above catches a process with too few rows; this catches rows left over, including
    // the case where the mesh has no sharing lists and nothing was consumed.
    for (int j = 0; j < S->donneNbVois(); ++j)
      if (compteurs[j] != recus.nbEntites(j))
        ErreurFatale("Erreur : SolveurFonctionnel (%s) : %d noeuds partages avec le processus %d pour %d recus\n", nom,
                     compteurs[j], S->donneVoisin(j), recus.nbEntites(j));
    item.setItemsSolution(nullptr);
    item.setItemsParametre(nullptr);
  }
  // The send buffer is local, so the sends must be complete before it is destroyed.
  aEnvoyer.attendre(requetesEnvoyees);
}

// Divides the owner's values in place and leaves the ghosts alone; the caller refreshes them
// afterwards.
void SolveurFonctionnel::moyenne(Champ_Par& champ)
{
  MaillageT& m = *partitionnement->donneMaillage();
  // The counts over every process come with the partitioning; a mesh built
  // otherwise gets them here, on every process at once.
  int manque = m.donneNbElementsNoeudsTotal() == nullptr || m.donneNbElementsVolumeNoeudsTotal() == nullptr;
  const MPI_Comm communicateur = communicateurProcessus();
  // The maximum makes the choice common: flags 0, 0 and 1 give 1 everywhere, so a process that
  // already has its counts joins the calculation as well. Without a communicator the local flag
  // decides.
  if (communicateur != MPI_COMM_NULL) MPI_Allreduce(MPI_IN_PLACE, &manque, 1, MPI_INT, MPI_MAX, communicateur);
  if (manque) m.calculeNbElementsParNoeud();
  // Fetched after the possible calculation, since the arrays may not have existed before it.
  const int* tous = m.donneNbElementsNoeudsTotal();
  const int* volume = m.donneNbElementsVolumeNoeudsTotal();
  const int c = champ.getNbComposantes();
  for (int n = champ.getIndiceDebut(); n < champ.getIndiceFin(); ++n) {
    double d = 1.0;
    switch (typeBoucle) {
    // The total counts volume elements and boundary faces together: a node with 8 in all and 6
    // volume elements is divided by 2 for faces, by 8 for both kinds and by 6 for volume elements.
    case FacesFrontiere: d = tous[n] - volume[n]; break;
    case ElementsEtFaces: d = tous[n]; break;
    case ElementsVolume: d = volume[n]; break;
    default: break;
    }
    // In a loop over boundary faces, an interior node has equal counts and so d = 0; its value is
    // left as it stands instead of being divided by zero.
    if (d == 0.0) continue;
    double* v = champ.donneValeurs(n);
    for (int j = 0; j < c; ++j) v[j] /= d;
  }
}
