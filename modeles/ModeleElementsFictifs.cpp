/*
 * Joins mesh nodes to nearby boundary faces by extra elements, and builds a second, fictitious
 * mesh from those elements on the same nodes. Each process searches its own faces for its own
 * nodes and for the nodes that other processes send it, then the answers return to the owners,
 * which keep the nearest face. A solve checks its inputs, builds this layer, stores the per-node
 * results in the first five own fields, replaces the fictitious mesh and partitioning, and creates
 * the named field copies on them. The searches and exchanges are collective, so processes have to
 * go through them in the same order.
 */
#include <petscsys.h>

#include "modeles/ModeleElementsFictifs.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Localisation.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/localisation/LocalisationLogarithmiquePar.h"
#include "parallele/Vois.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>

using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;
using KvPartitionnement::TamponEchange;
using KvPartitionnement::Vois;

namespace {

using Paire = PairOO<int, int>;

// What the face search gave for one point: the chosen boundary-face row, its
// signed distance and cosine; ligne -1 when no face lies within reach.
struct Candidat
{
  int ligne = -1;
  double distance = 0.0;
  double cosinus = 0.0;
};

// The search fills the list and returns the index of the face it chose; an index past the end
// means that none was found. The caller lends the list so that its storage is reused from node to
// node.
Candidat chercheFace(lot::Localisation& l, const double* x, double label, const EntreesCoucheFictive& e,
                     lot::ListeFacesProches& liste)
{
  liste.clear();
  const std::size_t i = l.LocaliseTous(x, 0.0, label, e.rayon, nullptr, e.labelsFaces, e.marqueurs, liste);
  if (i >= liste.size()) return {};
  return {liste[i].ligne, liste[i].distance, liste[i].cosinus};
}

// The element test of a candidate close enough: blocked when a face vertex
// carries a label no greater than the node's. A face of the symmetry plane
// that passes it ends the run. Returns true when the element is formed (its
// vertices appended) and sets `labelFace` to the last face vertex's label.
bool formeElement(const MaillageT& m, const EntreesCoucheFictive& e, int ligne, int label, const Paire& noeud,
                  bool afficheFace, std::vector<Paire>& elements, double& labelFace)
{
  // A boundary face has one vertex fewer than an element: 3 for a tetrahedron.
  const int nbFace = m.donneNbSommets() - 1;
  const Paire* sommets = m.donneSommetsElement(ligne);
  int locaux[4] = {0, 0, 0, 0};
  for (int j = 0; j < nbFace; ++j) {
    locaux[j] = m.numeroLocalNoeud(sommets[j].numero, sommets[j].proc);
    if (locaux[j] < 0)
      ErreurFatale("Erreur : elements fictifs : le sommet <%d %d> de la face %d n'est pas un noeud du maillage\n",
                   sommets[j].numero, sommets[j].proc, ligne);
    // A node labelled 2 is blocked by a face labelled 3, 3, 2, because 2 <= 2. Nothing has been
    // appended yet, so a refusal leaves the element list as it was.
    if (e.labels[locaux[j]] <= label) return false;
  }
  double somme = 0.0;
  for (int j = 0; j < nbFace; ++j) somme += e.marqueurs[locaux[j]];
  // Three vertices marked -1 give exactly -3, as small whole numbers add without rounding in a
  // double.
  if (somme == -3.0) {
    if (afficheFace) std::printf("Probleme Face appartient au plan de symetrie\n");
    for (int j = 0; j < nbFace; ++j) std::printf("Noeud : %d\n", sommets[j].numero);
    ErreurFatale("Probleme lors de la construction des elements fictifs!\n");
  }
  // Face vertices first, the node last: each element takes nbFace + 1 consecutive pairs, the
  // stride by which construitMaillageFictif counts them.
  for (int j = 0; j < nbFace; ++j) elements.push_back(sommets[j]);
  elements.push_back(noeud);
  labelFace = static_cast<int>(e.labels[locaux[nbFace - 1]]);
  return true;
}

} // namespace

// Replaces the local result by the received row when that row is nearer, and returns whether it
// did. Distances are compared by size, whatever their sign, through the relative gap 2(|dl| -
// |dr|) / (|dl| + |dr|): 1 against 3 gives -1 and the local result stays.
bool fusionneResultatFictif(ResultatFictif& local, const double* ligne)
{
  const double dl = local.distance, dr = ligne[0];
  // DBL_MAX marks a side without a face. If just one side has it, the gap overflows to an infinity
  // whose sign still picks the side that found a face; if both have it, there is nothing to merge.
  if (dl == DBL_MAX && dr == DBL_MAX) return false;
  const double somme = std::fabs(dl) + std::fabs(dr);
  const double rel = somme == 0.0 ? 0.0 : 2.0 * (std::fabs(dl) - std::fabs(dr)) / somme;
  if (rel < -1e-10) return false;
  // Within 1e-10 the distances count as equal and the larger cosine wins; on equal cosines the
  // received row is taken.
  if (rel <= 1e-10 && local.cosinus > ligne[1]) return false;
  // Row layout: distance, cosine, created flag, face label, then the three coordinates of the
  // foot. The fields move together so that they describe one and the same face.
  local.distance = ligne[0];
  local.cosinus = ligne[1];
  local.cree = ligne[2];
  local.label = ligne[3];
  for (int k = 0; k < 3; ++k) local.pied[k] = ligne[4 + k];
  return true;
}

// Finds for each own node the nearest boundary face over the processes, and collects the elements
// formed on this process. Requests go out by node, and replies come back in the same row order, so
// no node number has to be returned. An element is stored where its face was found, which need not
// be the process that owns its node.
CoucheFictive construitCoucheFictive(MaillageT& m, const EntreesCoucheFictive& e)
{
  const int d = m.donneDimension();
  const int nv = m.donneNbSommets();
  const int N = m.donneNbNoeuds();
  const int r = m.donneRang();
  const int P = contexteParallele->donneNbProcesseurs();
  CoucheFictive couche;

  // 1. The parallel box tree on the boundary faces (collective).
  m.creeLocalisation(e.methode, e.brique, "Frontiere", e.tailleMax, 0.001);
  lot::Localisation* l = m.donneLocalisation();
  if (!l) ErreurFatale("Erreur : elements fictifs : pas de localisation %s %s\n", e.methode.c_str(), e.brique.c_str());

  // 3. Nodes to send. Only processes whose box comes within R of this
  // process's box can be within R of one of its nodes: the per-node test
  // runs over those alone, which keeps the loop linear in the node count.
  const double R2 = e.rayon * e.rayon;
  std::vector<int> proches;
  {
    double mini[3] = {0, 0, 0}, maxi[3] = {0, 0, 0};
    // The box starts inverted so that the first node sets both bounds. With no node it would stay
    // inverted, which is why the loop over processes also requires N > 0.
    std::fill(mini, mini + 3, DBL_MAX);
    std::fill(maxi, maxi + 3, -DBL_MAX);
    for (int p = 1; p <= N; ++p) {
      const double* x = m.donneCoordonneesNoeud(p);
      for (int k = 0; k < d; ++k) {
        mini[k] = std::min(mini[k], x[k]);
        maxi[k] = std::max(maxi[k], x[k]);
      }
    }
    // A node lies in this process's node box: its distance to process j's
    // box is at least the distance between the two boxes.
    auto* par = dynamic_cast<lot::LocalisationLogarithmiquePar<3, lot::Boite<3>>*>(l);
    for (int j = 0; j < P && N > 0; ++j) {
      if (j == r) continue;
      // Without the 3D box tree the box test is skipped and the process stays a candidate; the
      // per-node distance test below still filters it.
      if (par && d == 3) {
        const lot::Boite<3>& b = par->donneBoites()[static_cast<std::size_t>(j)];
        double e2 = 0.0;
        for (int k = 0; k < 3; ++k) {
          // The gap along one axis, 0 when the intervals overlap. For a local box 0..3 and a
          // remote box 5..8 it is max(5 - 3, 0, 0 - 8) = 2, enough to drop the process when the
          // radius is 1.
          const double ecart = std::max({b.ci[k] - maxi[k], 0.0, mini[k] - b.cs[k]});
          e2 += ecart * ecart;
        }
        if (e2 > R2) continue;
      }
      proches.push_back(j);
    }
  }
  std::vector<int> comptes(static_cast<std::size_t>(P), 0);
  // Nodes count from 1, and node p owns the slice from debutsEnvoi[p] to debutsEnvoi[p + 1]. If
  // node 1 goes to two processes and node 2 to none, the offsets are 0, 0, 2, 2.
  std::vector<int> debutsEnvoi(static_cast<std::size_t>(N) + 2, 0);
  std::vector<int> listesEnvoi;
  for (int p = 1; p <= N; ++p) {
    const double* x = m.donneCoordonneesNoeud(p);
    for (int j : proches)
      if (l->Distance(x, j) <= R2) {
        // These counts size the send rows, so they have to grow together with the list of
        // destinations.
        ++comptes[static_cast<std::size_t>(j)];
        listesEnvoi.push_back(j);
      }
    debutsEnvoi[static_cast<std::size_t>(p) + 1] = static_cast<int>(listesEnvoi.size());
  }

  // 4. Neighbour sets: the send set and its reverse (collective).
  Vois envoi(P, comptes.data());
  Vois reception(&envoi);

  // 5. Outgoing rows.
  const int largeur = d + 3;
  // A row holds the d coordinates, then the node number, its marker and its label: 6 values in 3D.
  TamponEchange<double> lignesEnvoyees(largeur, envoi);
  TamponEchange<double> lignesRecues(largeur, reception);
  // The receives are posted before any row is sent, so that incoming data has its place ready.
  KvPartitionnement::RequetesEchange recus = lignesRecues.recevoir();
  {
    // Next free row for each neighbour. The merge repeats this same walk over nodes and
    // destinations, and that is what pairs each reply with its node.
    std::vector<int> suivant(static_cast<std::size_t>(envoi.donneNbVois()), 0);
    for (int p = 1; p <= N; ++p) {
      const double* x = m.donneCoordonneesNoeud(p);
      for (int q = debutsEnvoi[p]; q < debutsEnvoi[p + 1]; ++q) {
        const int i = envoi.positionRang(listesEnvoi[q]);
        double* ligne = lignesEnvoyees.entite(i, suivant[i]++);
        for (int k = 0; k < d; ++k) ligne[k] = x[k];
        ligne[d] = p;
        ligne[d + 1] = e.marqueurs[p];
        ligne[d + 2] = e.labels[p];
      }
    }
  }
  // The rows must stay unchanged until the matching wait; the own nodes are treated meanwhile.
  KvPartitionnement::RequetesEchange envoyes = lignesEnvoyees.envoyer();

  // 6. Own nodes.
  lot::ListeFacesProches liste;
  std::unique_ptr<Simplex> simplex(Simplex::creeSimplex(d, nv));
  if (!simplex) ErreurFatale("Erreur : elements fictifs : pas d'element de dimension %d a %d sommets\n", d, nv);
  couche.resultats.assign(static_cast<std::size_t>(N), ResultatFictif{});
  for (int p = 1; p <= N; ++p) {
    ResultatFictif& res = couche.resultats[static_cast<std::size_t>(p) - 1];
    res = ResultatFictif{};
    // DBL_MAX means no face yet, so any face found elsewhere wins the merge. A node still without
    // one at the end gets minus the radius, for example -0.5 for a radius of 0.5.
    res.distance = DBL_MAX;
    const double* x = m.donneCoordonneesNoeud(p);
    const Candidat c = chercheFace(*l, x, e.labels[p], e, liste);
    if (c.ligne < 0) continue;
    // The tolerance decides whether an element is formed, not whether the face is reported:
    // distance, cosine and foot are recorded for a face farther away too.
    if (std::fabs(c.distance) < e.tolerance) {
      double labelFace = 0.0;
      if (formeElement(m, e, c.ligne, static_cast<int>(e.labels[p]), Paire(p, r), true, couche.elements, labelFace)) {
        res.cree = 1.0;
        res.label = labelFace;
      }
    }
    res.distance = c.distance;
    res.cosinus = c.cosinus;
    // The simplex is reloaded with the chosen face for this call, which is made for the foot
    // point; the distance stored is the one from the search.
    m.remplitSimplex(c.ligne, simplex.get());
    double a = 0.0;
    simplex->distanceSigneeFace(x, &a, res.pied);
  }

  // 7. Received nodes.
  lignesRecues.attendre(recus);
  // The send buffer can be released or reused only once its sends have completed.
  lignesEnvoyees.attendre(envoyes);

  // 8. Result rows, answered in the order received.
  TamponEchange<double> reponses(largeurLigneResultat, reception, MPI_DOUBLE);
  TamponEchange<double> retours(largeurLigneResultat, envoi, MPI_DOUBLE);
  // Posted before the replies are computed, with the shape of the send set, because each row sent
  // brings one row back.
  KvPartitionnement::RequetesEchange retoursRecus = retours.recevoirType();
  for (int i = 0; i < reception.donneNbVois(); ++i) {
    const int source = reception.donneVoisin(i);
    for (int k = 0; k < lignesRecues.nbEntites(i); ++k) {
      const double* ligne = lignesRecues.entite(i, k);
      // The reply takes the same neighbour and row position as the request, which keeps the order
      // the sender relies on.
      double* rep = reponses.entite(i, k);
      std::fill(rep, rep + largeurLigneResultat, 0.0);
      const int label = static_cast<int>(ligne[d + 2]);
      // The row starts with the coordinates, so it can be passed directly as the point.
      const Candidat c = chercheFace(*l, ligne, ligne[d + 2], e, liste);
      if (c.ligne < 0) {
        // The sender's merge reads this value as no face here and keeps what it has.
        rep[0] = DBL_MAX;
        continue;
      }
      if (std::fabs(c.distance) < e.tolerance) {
        double labelFace = 0.0;
        // The node keeps its number and its owner's rank in the element, while the face vertices
        // come from this process's mesh.
        if (formeElement(m, e, c.ligne, label, Paire(static_cast<int>(ligne[d]), source), false, couche.elements,
                         labelFace)) {
          rep[2] = 1.0;
          rep[3] = labelFace;
        }
      }
      rep[0] = c.distance;
      rep[1] = c.cosinus;
      m.remplitSimplex(c.ligne, simplex.get());
      double a = 0.0;
      simplex->distanceSigneeFace(ligne, &a, rep + 4);
    }
  }
  KvPartitionnement::RequetesEchange reponsesEnvoyees = reponses.envoyerType();

  // 9. Merge, in the order the rows were sent.
  retours.attendre(retoursRecus);
  {
    // The counters restart at 0 and advance as they did when the rows were filled; changing one of
    // the two loops alone would give nodes the results of others.
    std::vector<int> suivant(static_cast<std::size_t>(envoi.donneNbVois()), 0);
    for (int p = 1; p <= N; ++p)
      for (int q = debutsEnvoi[p]; q < debutsEnvoi[p + 1]; ++q) {
        const int i = envoi.positionRang(listesEnvoi[q]);
        fusionneResultatFictif(couche.resultats[static_cast<std::size_t>(p) - 1], retours.entite(i, suivant[i]++));
      }
  }

  // 10. Release.
  simplex.reset();
  // The replies have to be gone before their buffer is destroyed on return. The tree is dropped
  // last, as the searches for received nodes still needed it.
  reponses.attendre(reponsesEnvoyees);
  m.detruitLocalisation();

  // 11. Nodes without a face.
  for (ResultatFictif& res : couche.resultats)
    if (res.distance == DBL_MAX) res.distance = -e.rayon;
  return couche;
}

// Builds a mesh with the nodes and coordinates of m and the given elements, and empties the list
// once the tables are built. The element count is the number of pairs over the vertices per
// element: 8 pairs of a tetrahedral mesh make 2 elements. The caller receives the new mesh.
MaillageT* construitMaillageFictif(const MaillageT& m, std::vector<Paire>& elements)
{
  const int nv = m.donneNbSommets();
  const int E = static_cast<int>(elements.size()) / nv;
  auto* f = new MaillageT(m.donnePremierIndice(), m.donneRang(), m.donneNbNoeuds(), m.donneDimension(), E, nv,
                          m.donneCoordonnees(), elements);
  f->construireTableFaces();
  f->prepareMigration(0, nullptr);
  f->construitVoisNoeuds();
  f->reconstruitProcsNoeuds();
  f->echangeCoordonneesExternes();
  f->calculeCorrespondances();
  f->calculeVoisinagePar(1);
  elements.clear();
  return f;
}

// Each process needs its own file name in a parallel run: rank 2 gives MFictif_2.t.r. The name
// does not change between solves.
std::string nomFichierFictif(int rang, int nbProcesseurs)
{
  return nbProcesseurs == 1 ? std::string("MFictif.t.r") : "MFictif_" + std::to_string(rang) + ".t.r";
}

ModeleElementsFictifs::ModeleElementsFictifs(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Reads the optional search settings, the two name lists and the names of the fields to copy. An
// absent setting leaves the member's default in place, and the values are checked at solve time,
// apart from the box size, which is checked here.
ModeleElementsFictifs::ModeleElementsFictifs(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  if (bloc->existeCle("Data")) {
    std::unique_ptr<ManagerDeFichier> data(bloc->creeManagerCle("Data"));
    if (data->existeCle("Transport.Methode")) data->lireCleFormatee(methodeLocalisation, "Transport.Methode");
    if (data->existeCle("Transport.Brique")) data->lireCleFormatee(briqueLocalisation, "Transport.Brique");
    if (data->existeCle("Transport.TailleMax")) {
      // Read as a signed number and tested first, since a negative value converted to unsigned
      // would become a very large size.
      int taille = 0;
      data->lireCleFormatee(taille, "Transport.TailleMax");
      if (taille <= 0)
        ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle Transport.TailleMax du modele %s vaut %d\n",
                             nom.c_str(), taille);
      tailleMax = static_cast<unsigned>(taille);
    }
    if (data->existeCle("Transport.OptionInOut")) data->lireCleFormatee(optionInOut, "Transport.OptionInOut");
  }
  // The lists' warnings are printed whatever the verbose flag.
  ListesNomsChamps listes = lireListesNomsChamps(*bloc, nom.c_str(), false);
  nbChampParametre = listes.nbParametres;
  nbChampSolution = listes.nbSolutions;
  nomsChampParametre = std::move(listes.parametres);
  nomsChampSolution = std::move(listes.solutions);

  if (bloc->existeCle("Data.ChampsFictifs")) {
    std::unique_ptr<std::istream> flux(bloc->ouvreFluxCle("Data.ChampsFictifs"));
    std::string texte;
    char c = 0;
    while (texte.size() < 2047 && flux->get(c) && c != '}') texte.push_back(c);
    // The stream goes back to the block that opened it, so the smart pointer has to give it up
    // instead of deleting it.
    bloc->fermeFluxCle(flux.release(), "Data.ChampsFictifs");
    // The value starts at its first non-blank; then single blanks cut it,
    // and the first empty piece (two blanks in a row) ends the list.
    std::size_t debut = texte.find_first_not_of(" \t\r\n");
    texte = debut == std::string::npos ? std::string() : texte.substr(debut);
    std::size_t position = 0;
    while (position < texte.size()) {
      // With "u v  w" the pieces are u, v and an empty one, so w is not read.
      const std::size_t fin = std::min(texte.find(' ', position), texte.size());
      std::string morceau = texte.substr(position, fin - position);
      if (morceau.empty()) break;
      const std::size_t a = morceau.find_first_not_of(" \t\r\n");
      // Tabs and line ends are trimmed from a piece but do not separate names. A piece made of
      // nothing else is skipped without ending the list.
      if (a != std::string::npos) {
        const std::size_t z = morceau.find_last_not_of(" \t\r\n");
        nomsChampsFictifs.push_back(morceau.substr(a, z - a + 1));
      }
      position = fin + 1;
    }
  }
}

ModeleElementsFictifs::~ModeleElementsFictifs()
{
  // The copies live on the fictitious partitioning, so they are deleted before it.
  libereChampsFictifs();
  delete partitionFictive;
}

void ModeleElementsFictifs::libereChampsFictifs()
{
  for (Champ_Par* c : champsFictifs) delete c;
  champsFictifs.clear();
  // The real fields belong to other lists or models, so their pointers are forgotten, not deleted.
  champsReels.clear();
}

void ModeleElementsFictifs::ajouteChampFictif(Champ_Par* fictif, Champ_Par* reel)
{
  // Returning before either append keeps the two lists the same length; position i has to pair a
  // copy with its real field.
  if (std::find(champsFictifs.begin(), champsFictifs.end(), fictif) != champsFictifs.end()) {
    if (estProcesseurMaitre())
      std::printf("Attention : le champ fictif %s existe deja!!!\n", fictif ? fictif->donneNom() : "");
    return;
  }
  champsFictifs.push_back(fictif);
  champsReels.push_back(reel);
}

// Takes the current values of the real fields over into their copies. Resoudre creates the pairs
// and leaves this transfer to a separate call.
void ModeleElementsFictifs::actualiseChampsFictifs()
{
  for (std::size_t i = 0; i < champsFictifs.size(); ++i) {
    Champ_Par* fictif = champsFictifs[i];
    const Champ_Par* reel = champsReels[i];
    if (!fictif || !reel || !fictif->getValeurs() || !reel->getValeurs()) continue;
    // Own entities position by position; the ghosts of the fictitious mesh
    // are not those of the real one, so their copies come from their owners.
    const int nc = reel->getNbComposantes();
    // Bounds count values, not entities: entities 1 to 10 with 3 components cover values 3 to 32.
    // The products are formed in 64 bits so that large fields do not overflow an int.
    const long long debut = static_cast<long long>(reel->getIndiceDebut()) * nc;
    const long long fin =
      std::min(static_cast<long long>(reel->getIndiceFin()), static_cast<long long>(fictif->getNbTotal())) * nc;
    if (fin > debut) std::copy(reel->getValeurs() + debut, reel->getValeurs() + fin, fictif->getValeurs() + debut);
    fictif->miseAJourRecouvrement();
  }
}

// Two kinds of checks, in this order. Settings read alike by the processes are refused at once;
// sizes that may differ between processes are gathered in a message and judged together. Later
// lines rely on refuse ending the run, as the mesh is used right after its null test.
void ModeleElementsFictifs::verifieDonnees(MaillageT* m) const
{
  // Data-file checks: every process meets them alike.
  auto refuse = [&](const std::string& texte) {
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s (ModeleElementsFictifs) : %s\n", nom.c_str(),
                         texte.c_str());
  };
  if (methodeLocalisation != "LogarithmiquePar")
    refuse("la cle Data.Transport.Methode vaut \"" + methodeLocalisation + "\" au lieu de LogarithmiquePar");
  if (briqueLocalisation != "Boite")
    refuse("la cle Data.Transport.Brique vaut \"" + briqueLocalisation + "\" au lieu de Boite");
  if (nomsChampParametre.size() < 5)
    refuse("Data.ChampParametre nomme " + std::to_string(nomsChampParametre.size()) +
           " champs, il en faut 5 (label des noeuds, label des faces, symetrie, inutilise, rayon)");
  for (const std::string& n : nomsChampParametre)
    if (!donneChampParametre(n.c_str())) refuse("le champ " + n + " n'est pas un champ parametre (Dependance.Champ)");
  if (nbChampsPropres() < 5)
    refuse(std::to_string(nbChampsPropres()) + " champs propres (Data.Champ), il en faut 5");
  // The count test above has to come first, or this step could run past the end of the list.
  auto it = champsPropres.begin();
  std::advance(it, 4);
  if ((*it)->getNbComposantes() != 3)
    refuse("le cinquieme champ propre " + std::string((*it)->donneNom()) + " a " +
           std::to_string((*it)->getNbComposantes()) + " composantes au lieu de 3");
  if (!m) refuse("le maillage n'est pas construit");
  if (m->donneDimension() != 3 || m->donneNbSommets() != 4)
    refuse("le maillage n'est pas fait de tetraedres en dimension 3");

  // Field sizes may differ between processes: one collective verdict.
  std::string message;
  // Node numbers start at the mesh's first index, so a node field needs that offset as well: 1 +
  // 100 own + 20 ghosts makes 121 entries.
  const int nbLocaux = m->donnePremierIndice() + m->donneNbNoeuds() + m->nbNoeudsRecouvrement();
  // Keeps the first failure and does not stop, so that this process still reaches the collective
  // call.
  auto court = [&](int position, long long besoin) {
    const Champ_Par* c = donneChampParametre(nomsChampParametre[static_cast<std::size_t>(position)].c_str());
    if (message.empty() && (!c->getValeurs() || c->getNbTotal() < besoin))
      message = "Erreur : le modele " + nom + " (ModeleElementsFictifs) : processus " +
                std::to_string(m->donneRang()) + " : le champ " + c->donneNom() + " a " +
                std::to_string(c->getValeurs() ? c->getNbTotal() : 0) + " valeurs, il en faut " +
                std::to_string(besoin) + "\n";
  };
  court(0, nbLocaux);
  // Face labels are read by face row, so this field is measured against the elements; the label
  // and marker fields are measured against the nodes.
  court(1, m->donneNbEntites(KvPartitionnement::ELEMENTS));
  court(2, nbLocaux);
  // Position 3 is not measured because the solve does not read that field. The radius, and the
  // tolerance when named, need one value.
  court(4, 1);
  if (nomsChampParametre.size() > 5) court(5, 1);
  int k = 0;
  for (const Champ_Par* c : champsPropres) {
    if (k++ == 5) break;
    if (message.empty() &&
        (!c->getValeurs() || c->getNbTotal() < nbLocaux))
      message = "Erreur : le modele " + nom + " (ModeleElementsFictifs) : processus " +
                std::to_string(m->donneRang()) + " : le champ propre " + c->donneNom() + " n'est pas un champ aux noeuds\n";
  }
  // Called with an empty message too: a process that skipped it would leave the others waiting.
  ErreurFataleCollective(message);
}

void ModeleElementsFictifs::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  Partitionnement* p = donnePartitionnement();
  MaillageT* m = p ? p->donneMaillage() : nullptr;
  // Comes before any value pointer is taken, since the lines below index the names, fields and
  // values without testing them again.
  verifieDonnees(m);

  // 2. Parameters.
  EntreesCoucheFictive e;
  e.methode = methodeLocalisation;
  e.brique = briqueLocalisation;
  e.tailleMax = static_cast<int>(tailleMax);
  const Champ_Par* L = donneChampParametre(nomsChampParametre[0].c_str());
  const Champ_Par* F = donneChampParametre(nomsChampParametre[1].c_str());
  const Champ_Par* S = donneChampParametre(nomsChampParametre[2].c_str());
  const Champ_Par* R = donneChampParametre(nomsChampParametre[4].c_str());
  // These are the fields' own arrays, not copies, so the fields have to stay in place until the
  // layer is built.
  e.labels = L->getValeurs();
  e.labelsFaces = F->getValeurs();
  e.marqueurs = S->getValeurs();
  e.rayon = R->getValeurs()[0];
  if (nomsChampParametre.size() > 5) {
    const double t = donneChampParametre(nomsChampParametre[5].c_str())->getValeurs()[0];
    // A tolerance field holding 0 selects 0.01; without a sixth name the default of the input
    // structure remains.
    e.tolerance = t == 0.0 ? 0.01 : t;
  }

  CoucheFictive couche = construitCoucheFictive(*m, e);

  // The five results into the own fields, then their ghost copies.
  std::vector<Champ_Par*> sorties(champsPropres.begin(), std::next(champsPropres.begin(), 5));
  const int N = m->donneNbNoeuds();
  for (int q = 1; q <= N; ++q) {
    const ResultatFictif& r = couche.resultats[static_cast<std::size_t>(q) - 1];
    // Results count from 0 and fields from 1, hence q - 1 against q. The foot of node 2 goes to
    // values 6, 7 and 8.
    sorties[0]->getValeurs()[q] = r.distance;
    sorties[1]->getValeurs()[q] = r.cree;
    sorties[2]->getValeurs()[q] = r.label;
    sorties[3]->getValeurs()[q] = r.cosinus;
    for (int k = 0; k < 3; ++k) sorties[4]->getValeurs()[3 * q + k] = r.pied[k];
  }
  // The loop wrote own nodes alone; the ghosts take their values from the processes that own them.
  for (Champ_Par* c : sorties) c->miseAJourRecouvrement();

  // 3-4. The new fictitious mesh and its partitioning replace the old ones.
  libereChampsFictifs();
  // The old copies are already gone at this point, because they refer to this partitioning. The
  // pointer stays null until the new one exists.
  delete partitionFictive;
  partitionFictive = nullptr;
  maillageFictif = construitMaillageFictif(*m, couche.elements);
  if (!maillageFictif) ErreurFatale("L'allocation du maillage fictif a echoue\n");
  const std::string fichier = nomFichierFictif(m->donneRang(), contexteParallele->donneNbProcesseurs());
  if (!maillageFictif->ecrireMaillageLocal(fichier.c_str()))
    ErreurFatale("Erreur : le modele %s n'a pas pu ecrire %s\n", nom.c_str(), fichier.c_str());
  partitionFictive = new Partitionnement(maillageFictif, 0, true);

  // 5-6. The fictitious copies of the named fields.
  for (const std::string& n : nomsChampsFictifs) {
    // A parameter field takes precedence over an own, modifiable or inherited field of the same
    // name.
    Champ_Par* reel = donneChampParametre(n.c_str());
    if (!reel) reel = donneChampLocal(n.c_str());
    if (!reel) ErreurFatalePartagee(estProcesseurMaitre(), "Le champ a fictiser %s n'a pas ete trouve\n", n.c_str());
    // A field T gets a copy named T___Fictif, with the same type and number of components, on the
    // new partitioning.
    const std::string nomFictif = n + "___Fictif";
    Champ_Par* fictif =
      creeChamp_ParVide(partitionFictive, reel->getType(), nomFictif.c_str(), reel->getNbComposantes(), 0);
    if (!fictif)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur a la creation du champ fictif %s\n", nomFictif.c_str());
    // Own values: the real mesh's nodes, other elements.
    if (static_cast<long long>(fictif->getIndiceFin() - fictif->getIndiceDebut()) * fictif->getNbComposantes() !=
        static_cast<long long>(reel->getIndiceFin() - reel->getIndiceDebut()) * reel->getNbComposantes()) {
      // Own values are compared without ghosts, which may differ between the two meshes. A field
      // on the elements can end here, because the new mesh has its own element count.
      delete fictif;
      ErreurFatale("Le champ fictif %s n'a pas le meme nombre de valeurs que le champ reel\n", reel->donneNom());
    }
    ajouteChampFictif(fictif, reel);
  }

  // Each process measures its own time, so the line printed gives the master's share and not a
  // maximum over the processes.
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre())
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

void enregistreModeleElementsFictifs() { new ModeleElementsFictifs(exemplaire); }
