// The mesh model's remeshing of a marked zone. Each process renumbers its
// part so that the marked elements and the own nodes they use come last,
// hands that tail block to the mesher with its border frozen, and splices the
// result in its place: what lies below the block keeps its numbers, so the
// fields there are copied and only the new block is located in the old mesh.
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "maillage/MaillageRemailleur.h"
#include "maillage/remailleur/Remailleur.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <string>
#include <vector>

using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

bool estChampDeZone(const Champ_Par* champ, const Partitionnement* partitionnement)
{
  return champ && champ->getPartitionnement() == partitionnement && ModeleMaillage::suitLesEntites(*champ);
}

} // namespace

std::vector<int> ModeleMaillage::permutationVersFin(const std::vector<char>& marques)
{
  const int n = static_cast<int>(marques.size());
  std::vector<int> perm(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) perm[static_cast<std::size_t>(i)] = i;
  const int nbMarques = static_cast<int>(std::count_if(marques.begin(), marques.end(), [](char c) { return c != 0; }));
  // The unmarked entries of the tail block, from the top down; the marked
  // ones already there stay.
  std::vector<int> partenaires;
  int c = n - 1;
  for (int k = 0, K = nbMarques; k != K; --c) {
    if (marques[static_cast<std::size_t>(c)])
      --K;
    else {
      partenaires.push_back(c);
      ++k;
    }
  }
  for (int p = 0, k = 0; p <= c; ++p)
    if (marques[static_cast<std::size_t>(p)]) {
      const int q = partenaires[static_cast<std::size_t>(k++)];
      perm[static_cast<std::size_t>(p)] = q;
      perm[static_cast<std::size_t>(q)] = p;
    }
  return perm;
}

void ModeleMaillage::permuteChamps(const int* permNoeuds, const int* permElements)
{
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!m) ErreurFatale("Erreur : permuteChamps : le modele %s n'a pas de maillage\n", nom.c_str());
  const int tailles[2] = {m->donneNbNoeuds() + 1, m->donneNbEntites(ELEMENTS)};
  const int* perms[2] = {permNoeuds, permElements};
  for (ModeleDeChamps* modele : modelesAChamps())
    for (Champ_Par** slot : modele->donneSlotsChampsPropres()) {
      Champ_Par* champ = *slot;
      if (!estChampDeZone(champ, partitionnement) || !champ->getValeurs()) continue;
      const int k = champ->getEntite();
      // A single element value is the whole domain's.
      if (!(k == 1 && champ->getNbLocal() == 1)) {
        const int* perm = perms[k];
        const int c = champ->getNbComposantes();
        const int fin = std::min(champ->getIndiceFin(), tailles[k]);
        for (int i = std::max(0, champ->getIndiceDebut()); i < fin; ++i) {
          const int j = perm[i];
          if (j <= i || j >= fin) continue;
          std::swap_ranges(champ->donneValeurs(i), champ->donneValeurs(i) + c, champ->donneValeurs(j));
        }
      }
      // The ghost copies stood in the old ghost order: every process
      // refreshes every field, whatever it moved.
      champ->miseAJourRecouvrement();
    }
}

void ModeleMaillage::remailleEtPermute(double* temps, std::istream&)
{
  const double debut = MPI_Wtime();
  if (!partitionnement || !partitionnement->donneMaillage())
    ErreurFatale("Erreur : le modele %s n'a pas de maillage a remailler\n", nom.c_str());
  const Champ_Par* marquage = donneChampParametre(champPermutationElements.c_str());
  if (!marquage)
    ErreurFatale("Erreur : le champ de marquage \"%s\" (cle Data.HOAdaptation.PermutationElements) n'est pas un "
                 "champ parametre du modele %s\n", champPermutationElements.c_str(), nom.c_str());
  maillageCourant = partitionnement->donneMaillage();
  MaillageT& ancien = *maillageCourant;
  const int rang = ancien.donneRang();
  const int n = ancien.donneNbNoeuds();
  const int E = ancien.nbElementsLocaux();
  const int nbLignes = ancien.donneNbEntites(ELEMENTS);
  if (marquage->getEntite() != 1 || marquage->getNbComposantes() < 1 || marquage->getIndiceFin() < E ||
      !marquage->getValeurs())
    ErreurFatale("Erreur : le champ de marquage %s du modele %s doit porter une valeur par element (%d elements)\n",
                 marquage->donneNom(), nom.c_str(), E);

  // The renumbering works on the chains, the node sets, the sharing lists and
  // the neighbour table of the current mesh.
  // One process lacking a structure makes every process build it.
  if (surUnProcessus(!ancien.aInverse() || !ancien.voisinsAJour() || !ancien.aVoisinsElements())) {
    reconstruitVoisinages(ancien, 1, 0, 0, 0);
  }

  // Marks: the elements, and the own vertices of the marked ones.
  std::vector<char> elementsMarques(static_cast<std::size_t>(nbLignes), 0);
  std::vector<char> noeudsMarques(static_cast<std::size_t>(n) + 1, 0);
  for (int e = 0; e < E; ++e) {
    if (std::trunc(marquage->getValeur(e, 0)) == 0.0) continue;
    elementsMarques[static_cast<std::size_t>(e)] = 1;
    const PairOO<int, int>* t = ancien.donneSommetsElement(e);
    for (int i = 0; i < ancien.donneNbSommets(); ++i)
      if (t[i].donneProc() == rang && t[i].numero >= 1 && t[i].numero <= n)
        noeudsMarques[static_cast<std::size_t>(t[i].numero)] = 1;
  }
  const int Kn = static_cast<int>(std::count(noeudsMarques.begin(), noeudsMarques.end(), 1));
  const int Ke = static_cast<int>(std::count(elementsMarques.begin(), elementsMarques.end(), 1));
  const int a = premierNoeudBloc = n - Kn + 1;
  const int b = premierElementBloc = E - Ke;

  // Renumbering: the block to the tail of the nodes and of the volume
  // elements (the appended face rows keep their place).
  std::vector<int> permNoeuds = permutationVersFin(noeudsMarques);
  std::vector<char> volumes(elementsMarques.begin(), elementsMarques.begin() + E);
  std::vector<int> permElements = permutationVersFin(volumes);
  for (int e = E; e < nbLignes; ++e) permElements.push_back(e);
  ancien.permuteNumerotation(permNoeuds.data(), permElements.data());
  ancien.construitVoisNoeuds();
  ancien.reconstruitProcsNoeuds();
  ancien.recollerInterfaces();
  ancien.construitVoisFaces();
  permuteChamps(permNoeuds.data(), permElements.data());
  std::vector<int>().swap(permNoeuds);
  std::vector<int>().swap(permElements);

  // The working mesh, and the block's flags for the transfer's locator.
  maillageNouveau = ancien.dupliqueAvecInverse(2);
  ancien.libereCorrespondances();
  MaillageT& m = *maillageNouveau;
  drapeauxNoeuds.assign(static_cast<std::size_t>(m.donneNbNoeuds()) + m.nbNoeudsRecouvrement() + 1, 0);
  std::fill(drapeauxNoeuds.begin() + a, drapeauxNoeuds.begin() + m.donneNbNoeuds() + 1, 1);
  drapeauxElements.assign(static_cast<std::size_t>(m.donneNbEntites(ELEMENTS)), 0);
  std::fill(drapeauxElements.begin() + b, drapeauxElements.end(), 1);

  // The block for the mesher; record node k is mesh node a + k - 1, then the
  // ghosts the block uses, whose field entries follow the own nodes.
  int* etatsBloc = nullptr;
  int* numerosFantomes = nullptr;
  MaillageRemailleur* entree = m.exportePartieVersRemailleur(a, b, drapeauxNoeuds.data(), &etatsBloc, &numerosFantomes);
  std::vector<int> entreesChamp(static_cast<std::size_t>(entree->nbn) + 1, 0);
  for (int k = 1; k <= n - a + 1 && k <= entree->nbn; ++k) entreesChamp[static_cast<std::size_t>(k)] = a + k - 1;
  for (int g = 0; g < m.nbNoeudsRecouvrement(); ++g)
    if (const int k = numerosFantomes[g]; k > 0 && k <= entree->nbn)
      entreesChamp[static_cast<std::size_t>(k)] = m.donnePremierIndice() + n + g;

  Champ_Par* taille = nullptr;
  const int code = reglagesRemaillage(*entree, taille);
  // Always from the settings: a script file is written for whole parts.
  const std::string script = construitScriptRemaillage(code);
  if (code == 2 && creationNoeuds == 0) std::printf("llllllllllllllllllllllllllllll\n");
  MaillageRemailleur* resultat = lanceRemailleur(entree, code, taille, script, &entreesChamp);
  if (compactage) compactX_maillage(this, resultat);

  m.importePartieDepuisRemailleur(a, b, resultat, etatsBloc, numerosFantomes);
  delete[] etatsBloc;
  delete[] numerosFantomes;
  remailleurLibere(resultat);
  std::free(resultat);
  std::printf("%d %d\n", a, b);
  std::fflush(stdout);

  // Topology of the spliced mesh: the rows below the block keep their
  // neighbours, then the boundary faces are appended.
  reconstruitVoisinages(m, a, b, E, 0);
  m.listeFacesFrontiere();
  m.ajouteFacesFrontiere();
  reconstruitVoisinages(m);

  sauvegardeDomaineRemaille(m);

  partitionnementNouveau = new Partitionnement(maillageNouveau, 0, true);
  m.echangeCoordonneesExternes();
  m.calculeCorrespondances();
  if (estProcesseurMaitre()) std::printf("apres  ceci\n");
  m.calculeVoisinagePar(a);

  // Only the new block is located. The appended face rows come after the
  // volume elements and may border elements below the block, which the
  // locator leaves out: they take their element's value afterwards.
  const int premiers[2] = {a, b};
  const int fins[2] = {m.donneNbNoeuds() + 1, m.nbElementsLocaux()};
  transporteChamps(temps ? temps + 1 : nullptr, premiers, fins);
  for (ModeleDeChamps* modele : modelesAChamps())
    for (Champ_Par** slot : modele->donneSlotsChampsPropres()) {
      Champ_Par* champ = *slot;
      if (!estChampDeZone(champ, partitionnementNouveau) || champ->getEntite() != 1 || champ->getSurfacique() != 0)
        continue;
      champ->Prolonge();
      champ->miseAJourRecouvrement();
    }

  ecritQualitesRemaillage(b);

  partitionnementNouveau->setNumerotationConcatenee(1);
  partitionnementNouveau->setAPartitionner(0);
  partitionnementNouveau->metAJourTables();

  installePartitionnementNouveau();

  if (temps) temps[0] += MPI_Wtime() - debut;
}
