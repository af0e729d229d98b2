/*
 * Prepares a model's patch systems for a partitioned mesh and combines them across processes. A
 * field count read from the block sizes the list of names, the names are resolved to fields, and
 * those fields are then checked against the model's mesh. Node numbering ties the rest together: a
 * process's own nodes start at donnePremierIndice() and its ghost nodes follow directly after
 * them. The exchange relies on that layout to send one row per ghost to the process owning the
 * node, where a callback adds it. No state is kept here between calls; meshes, fields and
 * callbacks come from the caller.
 */
#include <petscsys.h>

#include "fonctionnels/RecouvrementPatchs.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModeleDeChamps.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>

namespace KvPartitionnement {

// `requise` decides what a missing key means: a shared fatal error, or a message from the master
// process and a count of 0. A count of 0 written in the block is accepted as well, so callers must
// cope with an empty list; negative counts are refused.
int lireNombreChampsPatch(ManagerDeFichier& bloc, const char* cle, bool requise, const char* nomModele)
{
  int nombre = 0;
  if (!bloc.existeCle(std::string(cle))) {
    if (requise) ErreurFatalePartagee(estProcesseurMaitre(), "Attention : la cle %s n'existe pas!!!\n", cle);
    if (estProcesseurMaitre()) std::printf("Attention : la cle %s n'existe pas!!!\n", cle);
    return 0;
  }
  bloc.lireCleFormatee(nombre, std::string(cle));
  if (nombre < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle %s du modele %s vaut %d\n", cle, nomModele, nombre);
  return nombre;
}

// A missing key gives an empty list whatever `nombre` says, so the size of the result, not the
// count, must bound later loops.
std::vector<std::string> lireNomsChampsPatch(ManagerDeFichier& bloc, const char* cle, int nombre,
                                             const char* nomModele)
{
  if (!bloc.existeCle(std::string(cle))) {
    if (estProcesseurMaitre()) std::printf("Attention : la cle %s n'existe pas!!!\n", cle);
    return {};
  }
  return lireValeursCle<std::string>(bloc, cle, nombre, nomModele);
}

// The result follows the order of `noms`, entry i belonging to name i, and a repeated name keeps
// its own entry. A field that exists but has no values is refused like an unknown one.
std::vector<Champ_Par*> trouveChampsParametres(const ModeleDeChamps& modele, const std::vector<std::string>& noms)
{
  std::vector<Champ_Par*> champs;
  for (const std::string& nom : noms) {
    Champ_Par* c = modele.donneChampParametre(nom.c_str());
    if (!c || !c->getValeurs())
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ parametre %s n'existe pas!!!\n", nom.c_str());
    champs.push_back(c);
  }
  return champs;
}

// Same contract as trouveChampsParametres, but the names are looked up among the model's local
// fields.
std::vector<Champ_Par*> trouveChampsVariables(const ModeleDeChamps& modele, const std::vector<std::string>& noms)
{
  std::vector<Champ_Par*> champs;
  for (const std::string& nom : noms) {
    Champ_Par* c = modele.donneChampLocal(nom.c_str());
    if (!c || !c->getValeurs())
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ variable %s n'existe pas!!!\n", nom.c_str());
    champs.push_back(c);
  }
  return champs;
}

// Returns the model's own mesh once the first parameter field and every solution field are known
// to lie on it. The comparison is by address, so an identical copy of the mesh is refused.
MaillageT& maillagePatchs(const ModeleDeChamps& modele, const std::vector<Champ_Par*>& parametres,
                          const std::vector<Champ_Par*>& solutions)
{
  const char* nom = modele.donneNom();
  Partitionnement* propre = modele.donnePartitionnement();
  MaillageT* m = propre ? propre->donneMaillage() : nullptr;
  if (!m) ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'a pas de maillage (Dependance.Maillage)\n", nom);
  if (parametres.empty())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s forme ses patchs sur le maillage de son premier champ parametre, et "
                         "n'en a aucun\n", nom);
  // Node and element numbers of one mesh index the other's fields: both
  // must be the same mesh.
  const Partitionnement* p = parametres[0]->getPartitionnement();
  if (!p || p->donneMaillage() != m)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le champ parametre %s du modele %s n'est pas sur son maillage\n",
                         parametres[0]->donneNom(), nom);
  // Solution fields are indexed by node number, ghosts included, so they need room up to the last
  // ghost. With first index 1, 100 own nodes and 20 ghosts, a field needs at least 121 entries.
  const int entites = m->donnePremierIndice() + m->donneNbNoeuds() + m->nbNoeudsRecouvrement();
  for (const Champ_Par* c : solutions)
    if (c->getSupport() != SupportP1 || !c->getPartitionnement() || c->getPartitionnement()->donneMaillage() != m ||
        c->getNbTotal() < entites)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le champ %s du modele %s n'est pas un champ aux noeuds (P1) de son maillage\n",
                           c->donneNom(), nom);
  return *m;
}

// Own nodes that are also vertices of an element beyond the local ones, in ascending order; empty
// when the mesh has no parallel neighbourhood.
std::vector<int> noeudsFrontierePatchs(const MaillageT& m)
{
  std::vector<int> noeuds;
  if (!m.aVoisinagePar()) return noeuds;
  const int nv = m.donneNbSommets();
  const int premier = m.donnePremierIndice();
  const PairOO<int, int>* t = m.connectivite();
  // Each element takes nv consecutive entries of the table and the scan leaves out the last: with
  // nv = 5, element 7 reads entries 35 to 38.
  for (int e = m.nbElementsLocaux(); e < m.donneNbEntites(ELEMENTS); ++e)
    for (int v = 0; v < nv - 1; ++v) {
      const PairOO<int, int> s = t[static_cast<std::ptrdiff_t>(e) * nv + v];
      if (s.proc == m.donneRang() && s.numero >= premier && s.numero < premier + m.donneNbNoeuds())
        noeuds.push_back(s.numero);
    }
  // A node is pushed once per overlap element touching it, and unique only drops adjacent
  // duplicates, hence the sort first.
  std::sort(noeuds.begin(), noeuds.end());
  noeuds.erase(std::unique(noeuds.begin(), noeuds.end()), noeuds.end());
  return noeuds;
}

void ajouteLignesRecouvrement(const MaillageT& m, int tailleLigne, const std::function<void(int, double*)>& remplit,
                              const std::function<void(int, const double*)>& ajoute, const char* operation)
{
  const int N = m.donneNbNoeuds();
  const int G = m.nbNoeudsRecouvrement();
  const int premier = m.donnePremierIndice();
  const int premierFantome = premier + N;
  // A lone process without node sets has nothing to exchange.
  const bool seul = !contexteParallele || contexteParallele->donneNbProcesseurs() == 1;
  // Beyond this test both neighbour lists are dereferenced, so only a lone process without ghosts
  // may lack them.
  if ((!m.voisEnvoi() || !m.voisReception()) && seul && G == 0) return;
  // The send order, checked against the current ghost list and sharing lists.
  const MaillageT::OrdreEnvoi& ordre = m.ordreEnvoi(operation);
  const Vois& envoi = *m.voisEnvoi();
  const Vois& reception = *m.voisReception();

  // The send blocks, taken in order, are the ghosts in ghost order, each
  // neighbour's block the ghosts it owns.
  const PairOO<int, int>* equi = m.noeudsRecouvrement();
  // g counts rows across all blocks, because row i of the send buffer is filled from ghost i.
  // Blocks of 2 rows for process 1 and 3 for process 4 require ghosts 0-1 to belong to 1 and
  // ghosts 2-4 to 4; otherwise rows would reach the wrong owner.
  int g = 0;
  for (int j = 0; j < envoi.donneNbVois(); ++j)
    for (int i = 0; i < envoi.donneNombre(j); ++i, ++g)
      if (g >= G || equi[g].proc != envoi.donneVoisin(j))
        ErreurFatale("Erreur : %s : les blocs d'envoi ne suivent pas les noeuds fantomes (processus %d)\n", operation,
                     envoi.donneVoisin(j));
  // The loop stops on too many rows; this catches too few, which would leave some ghosts unsent.
  if (g != G)
    ErreurFatale("Erreur : %s : %d noeuds fantomes, %d lignes dans les blocs d'envoi\n", operation, G, g);

  TamponEchange<double> recus(tailleLigne, reception);
  TamponEchange<double> aEnvoyer(tailleLigne, envoi);
  RequetesEchange requetesRecues = recus.recevoir();
  // Every row must be filled before envoyer() starts the sends.
  for (int i = 0; i < G; ++i) remplit(premierFantome + i, aEnvoyer.entite(i));
  RequetesEchange requetesEnvoyees = aEnvoyer.envoyer();
  // No row is added until all have arrived. Additions then follow node and sharing-list order, not
  // message arrival, so rounding does not depend on timing. Starts of 4 and 6 for k and k + 1 give
  // node k the two rows at q = 4 and 5.
  recus.attendre(requetesRecues);
  // Entity ordre.entites[debutsLignes[k] + q] is the row the q-th process
  // of node k's sharing list sent: the order's rows are node entities.
  if (reception.donneNbVois() > 0 && !ordre.debutsLignes.empty())
    for (int k = premier; k < premierFantome; ++k)
      for (int q = ordre.debutsLignes[static_cast<std::size_t>(k)]; q < ordre.debutsLignes[static_cast<std::size_t>(k) + 1];
           ++q)
        ajoute(k, recus.entite(ordre.entites[static_cast<std::size_t>(q)]));
  // The send buffer has to outlive its requests, so they are completed before it goes out of
  // scope.
  aEnvoyer.attendre(requetesEnvoyees);
}

// Prints the master's own arguments; nothing is summed or compared over the processes here.
void afficheTempsPatchs(double formationPatch, double formationMatrices, double formationPatchPar,
                        double formationMatricesPar, double transfert)
{
  if (!estProcesseurMaitre()) return;
  std::printf("Temps Cumule: Formation Patch= %g, Formation Matrices= %g\n", formationPatch, formationMatrices);
  std::printf("Pour le calcul parallele: \n");
  std::printf("Temps Cumule: Formation Patch= %g, Formation Matrices= %g\n", formationPatchPar, formationMatricesPar);
  std::printf("Temps Transfert= %g\n", transfert);
}

} // namespace KvPartitionnement
