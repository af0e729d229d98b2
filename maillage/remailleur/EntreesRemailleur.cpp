// The mesher's three entries and the order of one run: the copy with spare
// room, the scripted dialogue and its actions, the compaction, one quality
// per element, and the result oriented and closed by boundary faces.
#include "maillage/remailleur/Remailleur.h"

#include "maillage/remailleur/SourceEntreeRemailleur.h"
#include "utilitaires/Messages.h"

#include <chrono>
#include <cstdlib>

namespace {

double secondes()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One run on the caller's record, with the sizes or the metric the entry was
// given in place of the record's own.
MaillageRemailleur* lance(const MaillageRemailleur* maillage, const char* script, int reoriente,
                          const double* const* tailles, const double* metriques, double** qualites,
                          const char* lecture)
{
  if (!maillage) ErreurFatale("Erreur : remailleur : aucun maillage a remailler\n");
  MaillageRemailleur source = *maillage;
  if (tailles) source.tailles = const_cast<double*>(*tailles);
  source.metriques = const_cast<double*>(metriques);
  // The terminal answers (a point, a sphere, a circle, or every answer when
  // there is no script) come from the standard input. Only the master has
  // one: it reads them and every process's mesher gets the same answers
  // (each process runs the same script, so all read at the same points).
  SourceEntreeFlux entreeStandard(stdin);
  SourceEntreeDiffusee entreeDuMaitre(&entreeStandard);
  ExecutionRemailleur run(stdout, &entreeDuMaitre);
  return run.remaille(source, script, reoriente, qualites, lecture);
}

}  // namespace

MaillageRemailleur* remailleurNormal(const MaillageRemailleur* maillage, const char* script, int64_t /*ignore*/,
                                     int reoriente, double** qualites)
{
  return lance(maillage, script, reoriente, nullptr, nullptr, qualites, nullptr);
}

MaillageRemailleur* remailleurTailleMaille(const MaillageRemailleur* maillage, const char* script,
                                           int64_t /*ignore*/, int reoriente, const double* tailles,
                                           double** qualites)
{
  if (!tailles) ErreurFatale("Erreur : remailleur : pas de taille de maille aux noeuds\n");
  return lance(maillage, script, reoriente, &tailles, nullptr, qualites, "fin lecture taille de maille\n");
}

MaillageRemailleur* remailleurMetrique(const MaillageRemailleur* maillage, const char* script, int64_t /*ignore*/,
                                       int reoriente, const double* metriques, double** qualites)
{
  if (!metriques) ErreurFatale("Erreur : remailleur : pas de metrique aux noeuds\n");
  return lance(maillage, script, reoriente, nullptr, metriques, qualites, "fin lecture metrique\n");
}

int ExecutionRemailleur::chronometre(int slot, bool afficher)
{
  if (slot < 0) {
    chronosActifs = !chronosActifs;
    return 0;
  }
  if (!chronosActifs || slot >= 10) return 0;
  if (!chronoEnMarche[slot]) {
    chronoEnMarche[slot] = true;
    chronoDebut[slot] = secondes();
    return 1;
  }
  chronoEnMarche[slot] = false;
  const int duree = static_cast<int>(secondes() - chronoDebut[slot]);
  if (afficher && remailleurNiveauAffichage() > 0)
    ecrit("\n\n\t\t||||||| temps %d  = %d  |||||||\n\n", slot, duree);
  return duree;
}

MaillageRemailleur* ExecutionRemailleur::remaille(const MaillageRemailleur& source, const char* texte, int reoriente,
                                                  double** qualites, const char* lecture)
{
  MaillageRemailleur* m = copieAvecMarge(source);
  if (remailleurNiveauAffichage() != 0) ecrit(" faces frontieres attachees a 0 ou inexistantes \n");
  ecrit(" On a : nbn = %d, nbt= %d   (dim= %d , d= %d)\n", m->nbn, m->nbt, m->dim, m->d);
  valeursParDefaut();
  fixeScript(texte);
  if (texte && remailleurNiveauAffichage() != 0) ecrit("%s\n", texte);
  agranditTampons();
  if (lecture && remailleurNiveauAffichage() != 0) ecrit("%s", lecture);

  // The volume the boundary encloses, then every element's measures.
  calculeVolumeReference();
  mesuresElements();
  construitChaines();
  prepareQualite();
  for (;;) {
    statistiques();
    if (menuPrincipal() == 0) break;
    prepareTailles();
    prepareQualite();
    chronometre(1, false);
    executeAction();
    chronometre(1, true);
  }

  compactage();
  ecrit(" %d noeuds et %d elements avec %d faces\n", m->nbn, m->nbt, m->nbFaces);
  const int d = m->d;
  const int32_t nbReels = m->nbt - m->nbFaces;
  auto* q = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(nbReels > 0 ? nbReels : 1)));
  if (!q) plusDeMemoire(m->nbt);
  prepareQualite();
  for (int32_t e = 0; e < nbReels; ++e) q[e] = qualiteElement(m->connectivite + static_cast<int64_t>(d) * e);
  if (qualites)
    *qualites = q;
  else
    std::free(q);

  if (reoriente > 0) {
    // The faces are rebuilt from the oriented elements, so that each one
    // turns the way its element does.
    m->nbt = nbReels;
    m->nbFaces = 0;
    construitOccurrences();
    construitVoisins();
    orienteComposantes();
    construitOccurrences();
    construitVoisins();
    fermeFrontiere();
    // The record handed back keeps incidence lists that match its rows.
    construitOccurrences();
  }

  // The work buffers go with the run; a next run sizes its own.
  for (auto* t : {&listeElements, &listeElementsPleins, &listeFaces, &listeNoeuds, &voisinsNoeud, &estampillesNoeuds,
                  &estampillesElements, &degres, &degresEssai})
    t->libere();
  for (auto* t : {&coefficientsFaces, &volumes, &sommesAretes}) t->libere();
  std::fill(capacites, capacites + 4, 0);
  retenus = {};
  coefficientsVolume = {};
  maillage = nullptr;
  ecrit("\n -- fin procedure -- \n");
  return m;
}
