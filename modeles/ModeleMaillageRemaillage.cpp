// The mesh model's whole-mesh remeshing: each process hands its part, its
// interface and ghost nodes frozen, to the in-house mesher, takes the result
// back as a new distributed mesh, carries the fields over and replaces its
// partitioning.
//
// Size and metric convention shared by every producer of a "Taille" field:
// a one-component node field gives one size per node (code 1), a node field
// of d x d components one metric per node, row by row (code 2). The mesher
// receives entries 0 .. nbn of the field (entry 0 holds no node, then the own
// nodes, then the ghosts in the mesher's order), unchanged.
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "maillage/MaillageRemailleur.h"
#include "maillage/remailleur/Remailleur.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "parallele/partitionnement/TablePartitionnements.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using KvPartitionnement::MaillageT;

ModeleMaillage::EntreesRemailleur ModeleMaillage::entreesRemailleurParDefaut()
{
  return {remailleurNormal, remailleurTailleMaille, remailleurMetrique, remailleurFixeMetrique,
          remailleurFixeNiveauAffichage};
}

ModeleMaillage::EntreesRemailleur& ModeleMaillage::entreesRemailleur()
{
  static EntreesRemailleur entrees = entreesRemailleurParDefaut();
  return entrees;
}

std::string ModeleMaillage::construitScriptRemaillage(int code) const
{
  std::ostringstream script;
  // Sizes or metric: adaptation mode, the boundary kept within a tolerance,
  // imposed, or free to move.
  if (code == 1 || code == 2) {
    if (avecPrecisionFrontiere)
      script << "4\n5\n4\n5\n" << precisionFrontiere << "\n5\n5\n";
    else if (frontiereBloquee)
      script << "5\n5\n4\n5\n";
    else
      script << "5\n5\n";
  }
  if (creationNoeuds == 0) script << "4\n2\n";
  // Automatic improvement, then the end of the run.
  script << "3\n0 1\nf\n";
  return script.str();
}

namespace {

// The integer part of a field's first value, or `defaut` without field.
int premiereValeurEntiere(const Champ_Par* champ, int defaut)
{
  return champ && champ->getValeurs() ? static_cast<int>(champ->getValeur(champ->getIndiceDebut(), 0)) : defaut;
}

// The mesher's per-node array from a node field: blocks of `bloc` values for
// record nodes 0 .. nbn, unchanged, node k from field entry k or, when given,
// from entry entrees[k].
double* tableauRemailleur(const Champ_Par& taille, int nbn, int bloc, const std::vector<int>* entrees)
{
  const std::size_t n = (static_cast<std::size_t>(nbn) + 1) * static_cast<std::size_t>(bloc);
  auto* tableau = static_cast<double*>(std::malloc((n + 1) * sizeof(double)));
  if (!tableau) ErreurFatale("Erreur : remaille : allocation de %zu valeurs impossible\n", n);
  if (!entrees) {
    if (taille.getNbTotal() < nbn + 1)
      ErreurFatale("Erreur : le champ de tailles %s a %d entrees pour %d noeuds du remailleur\n", taille.donneNom(),
                   taille.getNbTotal(), nbn);
    std::copy(taille.getValeurs(), taille.getValeurs() + n, tableau);
    return tableau;
  }
  if (static_cast<int>(entrees->size()) != nbn + 1)
    ErreurFatale("Erreur : le remailleur a %d noeuds pour %zu entrees du champ de tailles %s\n", nbn,
                 entrees->size() - 1, taille.donneNom());
  const std::size_t b = static_cast<std::size_t>(bloc);
  for (int k = 0; k <= nbn; ++k) {
    const int i = (*entrees)[static_cast<std::size_t>(k)];
    if (i < 0 || i >= taille.getNbTotal())
      ErreurFatale("Erreur : le champ de tailles %s n'a pas d'entree %d (noeud %d du remailleur)\n", taille.donneNom(),
                   i, k);
    std::copy(taille.getValeurs() + static_cast<std::size_t>(i) * b, taille.getValeurs() + (i + 1) * b,
              tableau + static_cast<std::size_t>(k) * b);
  }
  return tableau;
}

} // namespace

int compactX_maillage(ModeleMaillage*, MaillageRemailleur* m)
{
  const int d = m->d, dim = m->dim, nbn = m->nbn;
  const int rang = contexteParallele ? contexteParallele->donneRang() : 0;
  // Uses of each node by the rows; a node that no row names and that is not
  // frozen goes.
  std::vector<int> usages(static_cast<std::size_t>(nbn) + 1, 0);
  const std::ptrdiff_t entrees = static_cast<std::ptrdiff_t>(m->nbt) * d;
  for (std::ptrdiff_t i = 0; i < entrees; ++i) {
    const int v = m->connectivite[i];
    if (v > 0 && v <= nbn) ++usages[static_cast<std::size_t>(v)];
  }
  std::vector<int> nouveau(static_cast<std::size_t>(nbn) + 1, 0);
  int garde = 0;
  for (int i = 1; i <= nbn; ++i) {
    const int etat = m->etats ? m->etats[i] : 0;
    if (usages[static_cast<std::size_t>(i)] == 0 && etat < 0)
      std::printf(" Moi %d  : iNoe %d S= %d  WARNING Un noeud bloque est a compacter !!!!\n", rang,
                  i, etat);
    if (usages[static_cast<std::size_t>(i)] > 0 || etat < 0) nouveau[static_cast<std::size_t>(i)] = ++garde;
  }
  const int retires = nbn - garde;
  if (retires == 0) return 0;
  for (std::ptrdiff_t i = 0; i < entrees; ++i)
    m->connectivite[i] = nouveau[static_cast<std::size_t>(m->connectivite[i])];
  // New numbers never exceed old ones: moving down in increasing order
  // overwrites only rows already moved.
  const std::size_t dim2 = static_cast<std::size_t>(dim) * static_cast<std::size_t>(dim);
  for (int i = 1; i <= nbn; ++i) {
    const std::size_t j = static_cast<std::size_t>(nouveau[static_cast<std::size_t>(i)]);
    if (j == 0) continue;
    const std::size_t k = static_cast<std::size_t>(i);
    std::copy(m->coordonnees + k * dim, m->coordonnees + (k + 1) * dim, m->coordonnees + j * dim);
    if (m->etats) m->etats[j] = m->etats[k];
    if (m->tailles) m->tailles[j] = m->tailles[k];
    if (m->metriques) std::copy(m->metriques + k * dim2, m->metriques + (k + 1) * dim2, m->metriques + j * dim2);
  }
  m->nbn = garde;
  return retires;
}

void ModeleMaillage::installePartitionnementNouveau()
{
  // The holders of the member's address read the new partitioning at once.
  Partitionnement* ancien = partitionnement;
  if (originePartitionnement == 2) {
    oubliePartitionnement(ancien);
    enregistrePartitionnement(partitionnementNouveau, 1);
    partitionnement = ::donnePartitionnement(1);
  } else {
    partitionnement = partitionnementNouveau;
  }
  delete ancien;
  maillageCourant = maillageNouveau = nullptr;
  partitionnementNouveau = nullptr;
}

void ModeleMaillage::reconstruitVoisinages(MaillageT& m, int n, int a, int b, int mode)
{
  m.prepareMigration(0, nullptr);
  m.construitVoisNoeuds();
  m.reconstruitProcsNoeuds();
  m.construireVoisinsElements(n, a, b, mode);
  m.recollerInterfaces();
  m.construitVoisFaces();
}

void ModeleMaillage::reconstruitVoisinages(MaillageT& m)
{
  reconstruitVoisinages(m, m.donneNbNoeuds(), m.nbElementsLocaux(), m.nbElementsLocaux(), 1);
}

bool ModeleMaillage::surUnProcessus(bool local)
{
  int valeur = local ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &valeur, 1, MPI_INT, MPI_MAX, contexteRequis("ModeleMaillage").donneCommunicateur());
  return valeur != 0;
}

void ModeleMaillage::remaille(double* temps, std::istream& fluxScript)
{
  // The copy that becomes the new mesh.
  const double debut = MPI_Wtime();
  if (!partitionnement || !partitionnement->donneMaillage())
    ErreurFatale("Erreur : le modele %s n'a pas de maillage a remailler\n", nom.c_str());
  maillageCourant = partitionnement->donneMaillage();
  maillageNouveau = maillageCourant->duplique();
  MaillageT& m = *maillageNouveau;

  // The copy's neighbour structures, boundary faces appended once: the
  // copy comes with the appended face rows of the mesh, which go first.
  auto topologie = [&m] {
    reconstruitVoisinages(m, 1, 0, 0, 0);
  };
  auto facesAjoutees = [&m, &topologie] {
    m.compteFacesFrontiere();
    m.retireFacesFrontiere(0);
    topologie();
    m.listeFacesFrontiere();
    m.ajouteFacesFrontiere();
  };
  facesAjoutees();
  topologie();

  // The part for the mesher, interface and ghost nodes frozen.
  MaillageRemailleur* entree = m.exporteVersRemailleur(nullptr, nullptr);

  Champ_Par* taille = nullptr;
  const int code = reglagesRemaillage(*entree, taille);
  std::string script;
  if (remaillageDepuisFichier) {
    script.assign(std::istreambuf_iterator<char>(fluxScript), std::istreambuf_iterator<char>());
  } else {
    script = construitScriptRemaillage(code);
    if (code == 1 && creationNoeuds == 0 && estProcesseurMaitre()) std::printf("llllllllllllllllllllllllllllll\n");
  }
  MaillageRemailleur* resultat = lanceRemailleur(entree, code, taille, script, nullptr);

  if (compactage) compactX_maillage(this, resultat);

  // The result becomes the process's part.
  int* codes = nullptr;
  m.importeDepuisRemailleur(resultat, &codes);
  delete[] codes;
  remailleurLibere(resultat);
  std::free(resultat);

  // The new mesh's neighbour structures: the mesher's face rows go, the
  // boundary faces are listed and appended again.
  facesAjoutees();
  reconstruitVoisinages(m);

  sauvegardeDomaineRemaille(m);

  // The new partitioning owns the new mesh and keeps its distribution.
  partitionnementNouveau = new Partitionnement(maillageNouveau, 0, true);
  m.echangeCoordonneesExternes();
  m.calculeCorrespondances();
  m.calculeVoisinagePar(1);

  transporteChamps(temps ? temps + 1 : nullptr);

  ecritQualitesRemaillage(0);

  // Tables and numbering of the new partitioning, distribution kept.
  partitionnementNouveau->setNumerotationConcatenee(1);
  partitionnementNouveau->setAPartitionner(0);
  partitionnementNouveau->effectue();

  installePartitionnementNouveau();

  if (temps) temps[0] += MPI_Wtime() - debut;
}

int ModeleMaillage::reglagesRemaillage(MaillageRemailleur& entree, Champ_Par*& taille)
{
  taille = champNomme(champTaille);
  // A size field the model cannot read leaves a plain improvement: said.
  if (!champTaille.empty() && !taille && estProcesseurMaitre())
    std::printf("Attention : le champ de tailles %s du modele %s %s : le remaillage se fait sans tailles\n",
                champTaille.c_str(), nom.c_str(),
                existeChamp(champTaille.c_str()) ? "n'est pas un champ parametre du modele (Dependance)"
                                                 : "n'existe pas");
  niveauAffichageRemailleur = premiereValeurEntiere(champNomme(champNiveauAffichage), 1);
  entreesRemailleur().fixeNiveauAffichage(niveauAffichageRemailleur);
  creationNoeuds = premiereValeurEntiere(champNomme(champCreationNoeuds), creationNoeuds);
  if (!taille) return 0;
  const int d = entree.dim;
  margeRemailleur = premiereValeurEntiere(champNomme(champMarge), 5);
  entree.marge = static_cast<uint32_t>(margeRemailleur);
  const int c = taille->getNbComposantes();
  if (taille->getSupport() != SupportP1 || (c != 1 && c != d * d))
    ErreurFatale("Erreur : le champ de tailles %s du modele %s a %d composantes %s : un champ aux noeuds de 1 "
                 "(tailles) ou %d (metrique) composantes est attendu\n",
                 taille->donneNom(), nom.c_str(), c, taille->getSupport() == SupportP1 ? "aux noeuds" : "par element",
                 d * d);
  taille->miseAJourRecouvrement();
  return c == 1 ? 1 : 2;
}

MaillageRemailleur* ModeleMaillage::lanceRemailleur(MaillageRemailleur* entree, int code, const Champ_Par* taille,
                                                    const std::string& script, const std::vector<int>* entreesChamp)
{
  const EntreesRemailleur& entrees = entreesRemailleur();
  const int d = entree->dim;
  qualitesRemaillage.clear();
  double* qualites = nullptr;
  MaillageRemailleur* resultat = nullptr;
  if (code == 0) {
    resultat = entrees.normal(entree, script.c_str(), margeRemailleur, 1, &qualites);
  } else if (code == 1) {
    double* tailles = tableauRemailleur(*taille, entree->nbn, 1, entreesChamp);
    resultat = entrees.tailleMaille(entree, script.c_str(), margeRemailleur, 1, tailles, &qualites);
    std::free(tailles);
  } else {
    double* metriques = tableauRemailleur(*taille, entree->nbn, d * d, entreesChamp);
    entrees.fixeMetrique(metrique == 0 ? 1 : 4);
    resultat = entrees.metrique(entree, script.c_str(), margeRemailleur, 1, metriques, &qualites);
    std::free(metriques);
  }
  if (!resultat) ErreurFatale("Erreur : le remailleur n'a pas rendu de maillage pour le modele %s\n", nom.c_str());
  if (qualites) {
    int nbReels = resultat->nbt - resultat->nbFaces;
    qualitesRemaillage.assign(qualites, qualites + std::max(0, nbReels));
    std::free(qualites);
  }
  remailleurLibere(entree);
  delete entree;
  return resultat;
}

void ModeleMaillage::sauvegardeDomaineRemaille(const MaillageT& m) const
{
  if (!sauvegarde) return;
  const std::string base = nom + "_" + std::to_string(m.donneRang());
  std::printf("%s\n", base.c_str());
  m.ecrireDomaine(base);
  std::printf(" fin Sauvegarde \n");
}

void ModeleMaillage::ecritQualitesRemaillage(int premier)
{
  // One quality per volume element the mesher made.
  Champ_Par* qualite = champNomme(champQualite);
  if (!qualite || qualite->getPartitionnement() != partitionnementNouveau || qualite->getSupport() != SupportP0)
    return;
  const MaillageT& m = *partitionnementNouveau->donneMaillage();
  const int L = std::min<int>(m.nbElementsLocaux(), premier + static_cast<int>(qualitesRemaillage.size()));
  for (int e = std::max(0, premier); e < L; ++e)
    *qualite->getAdresseValeur(e, 0) = qualitesRemaillage[static_cast<std::size_t>(e - premier)];
  // Every process refreshes, whether or not it wrote.
  qualite->miseAJourRecouvrement();
}
