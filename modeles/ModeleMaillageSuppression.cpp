// The mesh model's removal of flagged elements and nodes: the mesh shrinks in
// place on every process (no migration), the kept nodes are renumbered
// densely, and every field is copied entity by entity onto the reduced mesh.
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

// Only an exact 1.0 removes: other values (0.5, 2.0, ...) keep the entity.
bool estRetire(double drapeau) { return drapeau == 1.0; }

} // namespace

std::vector<int> ModeleMaillage::nouveauxNumeros(const std::vector<double>& retraitNoeuds, int n)
{
  std::vector<int> numeros(static_cast<std::size_t>(n) + 1, -1);
  int retires = 0;
  for (int i = 0; i <= n; ++i) {
    if (estRetire(retraitNoeuds[static_cast<std::size_t>(i)]))
      ++retires;
    else
      numeros[static_cast<std::size_t>(i)] = i - retires;
  }
  return numeros;
}

void ModeleMaillage::supprimeElements(const std::vector<double>& retraitElements,
                                      const std::vector<double>& retraitNoeuds)
{
  if (!partitionnement || !partitionnement->donneMaillage())
    ErreurFatale("Erreur : le modele %s n'a pas de maillage dont supprimer des elements\n", nom.c_str());
  maillageCourant = partitionnement->donneMaillage();
  MaillageT& ancien = *maillageCourant;

  // 1. The appended boundary faces go: the flags name volume elements only.
  ancien.compteFacesFrontiere();
  ancien.retireFacesFrontiere(0);
  ancien.libereFacesFrontiere();
  const int rang = ancien.donneRang();
  const int n = ancien.donneNbNoeuds();
  const int E = ancien.nbElementsLocaux();
  {
    std::ostringstream erreur;
    if (static_cast<long long>(retraitElements.size()) < E || static_cast<long long>(retraitNoeuds.size()) < n + 1LL)
      erreur << "Erreur : supprimeElements : processus " << rang << " : " << retraitElements.size()
             << " drapeaux d'elements et " << retraitNoeuds.size() << " drapeaux de noeuds pour " << E
             << " elements et " << n << " noeuds du modele " << nom << "\n";
    ErreurFataleCollective(erreur.str());
  }

  // 2.
  const std::vector<int> numeros = nouveauxNumeros(retraitNoeuds, n);

  // 3. The owners' new numbers of the ghosts, by a halo update of a per-node
  // array (own node k at k, ghost p after the own nodes); the exchange checks
  // every received count against the node sets.
  if (surUnProcessus(!ancien.voisinsAJour())) {
    ancien.prepareMigration(0, nullptr);
    ancien.construitVoisNoeuds();
    ancien.reconstruitProcsNoeuds();
  }
  const int premier = ancien.donnePremierIndice();
  const int G = ancien.nbNoeudsRecouvrement();
  std::vector<int> parNoeud(static_cast<std::size_t>(premier) + n + G + 1, -1);
  std::copy(numeros.begin() + premier, numeros.end(), parNoeud.begin() + premier);
  ancien.ExporteVersMaillage(parNoeud.data(), 1, MPI_INT);
  const std::vector<int> numerosFantomes(parNoeud.begin() + premier + n, parNoeud.begin() + premier + n + G);

  // 4-5. The reduced copy.
  maillageNouveau = ancien.duplique();
  MaillageT& m = *maillageNouveau;
  m.prepareMigration(0, nullptr);
  m.construitVoisNoeuds();
  m.supprimeMarques(retraitElements.data(), retraitNoeuds.data(), numeros.data(), numerosFantomes.data());

  // A kept element on a removed node would name node -1: one pass over the
  // kept elements, then every process stops together.
  {
    std::ostringstream erreur;
    long long fautes = 0;
    const int V = m.donneNbSommets();
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      const PairOO<int, int>* t = m.donneSommetsElement(e);
      for (int v = 0; v < V; ++v)
        if (t[v].numero < 0) {
          if (fautes == 0)
            erreur << "Erreur : supprimeElements : processus " << rang << " : l'element garde " << e
                   << " du modele " << nom << " utilise un noeud retire par le processus " << t[v].donneProc();
          ++fautes;
        }
    }
    if (fautes) erreur << " (" << fautes << " sommets d'elements gardes sur des noeuds retires)\n";
    if (!erreur.str().empty()) {
      delete maillageNouveau;
      maillageNouveau = nullptr;
    }
    ErreurFataleCollective(erreur.str());
  }

  // 6. Topology of the reduced mesh, boundary faces appended once.
  reconstruitVoisinages(m, 1, 0, 0, 0);
  m.listeFacesFrontiere();
  m.ajouteFacesFrontiere();
  reconstruitVoisinages(m);

  // 7-8.
  partitionnementNouveau = new Partitionnement(maillageNouveau, 0, true);
  transfereChampsApresSuppression(retraitElements, retraitNoeuds);

  // 9. Tables and numbering, distribution kept.
  m.echangeCoordonneesExternes();
  m.calculeCorrespondances();
  m.calculeVoisinagePar(1);
  partitionnementNouveau->setNumerotationConcatenee(1);
  partitionnementNouveau->setAPartitionner(0);
  partitionnementNouveau->effectue();

  // 10.
  installePartitionnementNouveau();
}

void ModeleMaillage::transfereChampsApresSuppression(const std::vector<double>& retraitElements,
                                                     const std::vector<double>& retraitNoeuds)
{
  if (!partitionnement || !partitionnement->donneMaillage() || !partitionnementNouveau ||
      !partitionnementNouveau->donneMaillage())
    ErreurFatale("Erreur : transfereChampsApresSuppression : le modele %s n'a pas de maillage reduit\n", nom.c_str());
  ++nbTransferts;
  const int rang = partitionnement->donneMaillage()->donneRang();
  remplaceChamps(
      partitionnement, partitionnementNouveau, [](const Champ_Par&) { return true; },
      [&](Champ_Par& F, Champ_Par& N) {
        const bool noeuds = F.getEntite() == 0;
        const std::vector<double>& drapeaux = noeuds ? retraitNoeuds : retraitElements;
        const int ancienneBorne =
            noeuds ? F.getIndiceFin() : F.getPartitionnement()->donneMaillage()->nbElementsLocaux();
        const int nouvelleBorne =
            noeuds ? N.getIndiceFin() : N.getPartitionnement()->donneMaillage()->nbElementsLocaux();
        const int c = F.getNbComposantes();
        // The bounds and flags come from the caller: checked before they index.
        std::ostringstream erreur;
        if (ancienneBorne > F.getIndiceFin() || nouvelleBorne > N.getIndiceFin() ||
            static_cast<long long>(drapeaux.size()) < ancienneBorne || N.getNbComposantes() != c ||
            F.getIndiceDebut() < 0 || !F.getValeurs() || !N.getValeurs())
          erreur << "Erreur : transfereChampsApresSuppression : processus " << rang << " : le champ "
                 << F.donneNom() << " couvre les entites " << F.getIndiceDebut() << ".." << F.getIndiceFin()
                 << " avant et " << N.getIndiceDebut() << ".." << N.getIndiceFin() << " apres, pour "
                 << ancienneBorne << " entites, " << nouvelleBorne << " gardees et " << drapeaux.size()
                 << " drapeaux\n";
        ErreurFataleCollective(erreur.str());
        int k = 0;
        for (int i = F.getIndiceDebut(); i < ancienneBorne && i - k < nouvelleBorne; ++i) {
          if (estRetire(drapeaux[static_cast<std::size_t>(i)])) {
            ++k;
            continue;
          }
          if (i - k < N.getIndiceDebut()) continue;
          const double* v = F.donneValeurs(i);
          std::copy(v, v + c, N.donneValeurs(i - k));
        }
      });
}
