// Ghost exchanges of the parallel fields, message kind 4 (one message per
// neighbour process and direction, receives posted before sends, every
// received count checked against the posted one).
//
// The send order of an exchange (which own block goes to which slot of which
// neighbour's message) is read from the mesh in one linear pass: for node
// fields own nodes in increasing number, each over its list of sharing
// processes; for element fields elements in increasing order, each sent once
// to every process owning one of its face neighbours. The receiver's ghost
// blocks are laid out in the same order, so they are received in place.
#include <petscsys.h>

#include "champs/OperateurAffecteur.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cstring>
#include <vector>

using KvPartitionnement::MaillageT;
using KvPartitionnement::NoeudListe;
using KvPartitionnement::Vois;

namespace {

// Position of rank q in the set (ranks ascending), or -1.
int positionDans(const Vois& v, int q)
{
  int bas = 0, haut = v.donneNbVois() - 1;
  while (bas <= haut) {
    const int milieu = (bas + haut) / 2;
    const int r = v.donneVoisin(milieu);
    if (r == q) return milieu;
    if (r < q)
      bas = milieu + 1;
    else
      haut = milieu - 1;
  }
  return -1;
}

// Entity offsets of a set's blocks.
std::vector<int> debutsBlocs(const Vois& v)
{
  std::vector<int> d(static_cast<std::size_t>(v.donneNbVois()) + 1, 0);
  for (int i = 0; i < v.donneNbVois(); ++i) d[i + 1] = d[i] + v.donneNombre(i);
  return d;
}

// One posting: a request and the expected count per neighbour.
struct Postes
{
  std::vector<MPI_Request> requetes;
  std::vector<int> attendus;
  std::vector<int> sources;
};

Postes poste(bool envoi, const Vois& v, const std::vector<int>& debuts, double* base, int c)
{
  Postes p;
  const int n = v.donneNbVois();
  p.requetes.assign(n, MPI_REQUEST_NULL);
  p.attendus.assign(n, 0);
  p.sources.assign(n, 0);
  if (n == 0) return p;
  const int moi = contexteParallele->donneRang();
  const MPI_Comm comm = contexteParallele->donneCommunicateur();
  for (int i = 0; i < n; ++i) {
    const int q = v.donneVoisin(i);
    const int compte = c * (debuts[i + 1] - debuts[i]);
    double* bloc = base + static_cast<std::ptrdiff_t>(debuts[i]) * c;
    p.attendus[i] = compte;
    p.sources[i] = q;
    if (envoi)
      MPI_Isend(bloc, compte, MPI_DOUBLE, q, donneTag(moi, q, compte, KvPartitionnement::genreReelsChamps), comm,
                &p.requetes[i]);
    else
      MPI_Irecv(bloc, compte, MPI_DOUBLE, q, donneTag(q, moi, compte, KvPartitionnement::genreReelsChamps), comm,
                &p.requetes[i]);
  }
  return p;
}

void attend(Postes& p, bool reception, const char* operation, const char* nom)
{
  if (p.requetes.empty()) return;
  std::vector<MPI_Status> statuts(p.requetes.size());
  MPI_Waitall(static_cast<int>(p.requetes.size()), p.requetes.data(), statuts.data());
  if (!reception) return;
  for (std::size_t i = 0; i < statuts.size(); ++i) {
    int recu = -1;
    MPI_Get_count(&statuts[i], MPI_DOUBLE, &recu);
    if (recu != p.attendus[i])
      ErreurFatale("Erreur : %s du champ %s : %d valeurs recues du processus %d pour %d attendues\n", operation, nom,
                   recu, p.sources[i], p.attendus[i]);
  }
}

// The node sets of the mesh, or a stop when they were never built on a run
// of several processes (a single process has nothing to exchange).
bool ensemblesNoeuds(const MaillageT& m, const char* operation, const char* nom)
{
  if (m.voisEnvoi() && m.voisReception() && (m.voisReception()->donneNbVois() == 0 || m.aProcsNoeuds())) return true;
  if (contexteParallele && contexteParallele->donneNbProcesseurs() > 1)
    ErreurFatale("Erreur : %s du champ %s : les ensembles de voisins des noeuds du maillage ne sont pas "
                 "construits\n", operation, nom);
  if (m.nbNoeudsRecouvrement() > 0)
    ErreurFatale("Erreur : %s du champ %s : noeuds fantomes sans ensembles de voisins\n", operation, nom);
  return false;
}

// (own node, slot of the send buffer) in node order, then list order; the
// slots of neighbour j fill debuts[j] .. debuts[j + 1] - 1 exactly.
std::vector<std::pair<int, int>> planNoeuds(const MaillageT& m, const Vois& S, const std::vector<int>& debuts,
                                            const char* operation, const char* nom)
{
  std::vector<std::pair<int, int>> plan;
  plan.reserve(static_cast<std::size_t>(debuts.back()));
  std::vector<int> compteurs(static_cast<std::size_t>(S.donneNbVois()), 0);
  NoeudListe** listes = m.donneProcsNoeuds();
  const int n = m.donneNbNoeuds();
  for (int i = 1; listes && i <= n; ++i)
    for (const NoeudListe* l = listes[i]; l; l = l->suivant) {
      const int j = positionDans(S, l->valeur);
      if (j < 0 || compteurs[j] >= S.donneNombre(j))
        ErreurFatale("Erreur : %s du champ %s : le noeud %d est partage avec le processus %d, que les ensembles "
                     "de voisins ne prevoient pas\n", operation, nom, i, l->valeur);
      plan.emplace_back(i, debuts[j] + compteurs[j]++);
    }
  for (int j = 0; j < S.donneNbVois(); ++j)
    if (compteurs[j] != S.donneNombre(j))
      ErreurFatale("Erreur : %s du champ %s : %d noeuds partages avec le processus %d pour %d attendus\n", operation,
                   nom, compteurs[j], S.donneVoisin(j), S.donneNombre(j));
  return plan;
}

void verifieRecouvrement(const Vois& R, int attendu, const char* quoi, const char* operation, const char* nom)
{
  long long total = 0;
  for (int i = 0; i < R.donneNbVois(); ++i) total += R.donneNombre(i);
  if (total != attendu)
    ErreurFatale("Erreur : %s du champ %s : %lld %s annonces par les voisins pour %d dans le maillage\n", operation,
                 nom, total, quoi, attendu);
}

} // namespace

void echangeRecouvrementNoeuds(const MaillageT& m, double* valeurs, int c, const char* nom)
{
  const char* operation = "miseAJourRecouvrement";
  if (!ensemblesNoeuds(m, operation, nom)) return;
  const Vois& S = *m.voisReception(); // holders of own nodes: they receive
  const Vois& R = *m.voisEnvoi();     // owners of the ghost nodes: they send
  const int n = m.donneNbNoeuds(), g = m.nbNoeudsRecouvrement();
  verifieRecouvrement(R, g, "noeuds fantomes", operation, nom);
  const std::vector<int> debutsR = debutsBlocs(R), debutsS = debutsBlocs(S);

  Postes recus = poste(false, R, debutsR, valeurs + static_cast<std::ptrdiff_t>(n + 1) * c, c);
  std::vector<double> tampon(static_cast<std::size_t>(debutsS.back()) * c + 1);
  Postes envois;
  if (S.donneNbVois() > 0) {
    for (const auto& [i, slot] : planNoeuds(m, S, debutsS, operation, nom))
      std::memcpy(tampon.data() + static_cast<std::size_t>(slot) * c, valeurs + static_cast<std::size_t>(i) * c,
                  sizeof(double) * c);
    envois = poste(true, S, debutsS, tampon.data(), c);
  }
  attend(recus, true, operation, nom);
  attend(envois, false, operation, nom);
}

void combineRecouvrementNoeuds(const MaillageT& m, double* valeurs, int c, const nuv::OperateurAffecteur<double>& f,
                               const char* nom)
{
  const char* operation = "combineRecouvrement";
  if (!ensemblesNoeuds(m, operation, nom)) return;
  const Vois& S = *m.voisReception();
  const Vois& R = *m.voisEnvoi();
  const int n = m.donneNbNoeuds(), g = m.nbNoeudsRecouvrement();
  verifieRecouvrement(R, g, "noeuds fantomes", operation, nom);
  const std::vector<int> debutsR = debutsBlocs(R), debutsS = debutsBlocs(S);

  // Ghost copies go back to their owners straight from the ghost blocks.
  std::vector<double> tampon(static_cast<std::size_t>(debutsS.back()) * c + 1);
  Postes recus = poste(false, S, debutsS, tampon.data(), c);
  Postes envois = poste(true, R, debutsR, valeurs + static_cast<std::ptrdiff_t>(n + 1) * c, c);
  attend(recus, true, operation, nom);
  if (S.donneNbVois() > 0)
    for (const auto& [i, slot] : planNoeuds(m, S, debutsS, operation, nom))
      for (int k = 0; k < c; ++k)
        f.affecte(valeurs + static_cast<std::size_t>(i) * c + k, tampon.data() + static_cast<std::size_t>(slot) * c + k);
  attend(envois, false, operation, nom);
}

void echangeRecouvrementElements(const MaillageT& m, double* valeurs, int c, const char* nom)
{
  const char* operation = "miseAJourRecouvrement";
  const Vois* pS = m.voisFacesReception(); // holders of own elements as external ones
  const Vois* pR = m.voisFaces();          // owners of the external elements
  const int e = m.donneNbElementsExternes();
  if (!pS || !pR) {
    if ((contexteParallele && contexteParallele->donneNbProcesseurs() > 1) || e > 0)
      ErreurFatale("Erreur : %s du champ %s : les ensembles de voisins des faces du maillage ne sont pas "
                   "construits\n", operation, nom);
    return;
  }
  const Vois& S = *pS;
  const Vois& R = *pR;
  const int mt = m.donneNbEntites(KvPartitionnement::ELEMENTS);
  verifieRecouvrement(R, e, "elements externes", operation, nom);
  const std::vector<int> debutsR = debutsBlocs(R), debutsS = debutsBlocs(S);

  Postes recus = poste(false, R, debutsR, valeurs + static_cast<std::ptrdiff_t>(mt) * c, c);
  std::vector<double> tampon(static_cast<std::size_t>(debutsS.back()) * c + 1);
  Postes envois;
  if (S.donneNbVois() > 0) {
    if (!m.aVoisinsElements())
      ErreurFatale("Erreur : %s du champ %s : le maillage n'a pas de table des voisins\n", operation, nom);
    const int s = m.donneNbSommets();
    std::vector<int> compteurs(static_cast<std::size_t>(S.donneNbVois()), 0);
    std::vector<int> servis;
    for (int i = 0; i < mt; ++i) {
      // Once per process owning a face neighbour, however many faces.
      servis.clear();
      for (int k = 0; k < s; ++k) {
        const int x = m.donneIndiceVoisinExterne(i, k);
        if (x < 0) continue;
        if (x >= e) ErreurFatale("Erreur : %s du champ %s : voisin externe %d hors de 0..%d\n", operation, nom, x, e - 1);
        const int q = m.donneElementExterne(x)->donneProc();
        if (std::find(servis.begin(), servis.end(), q) != servis.end()) continue;
        servis.push_back(q);
        const int j = positionDans(S, q);
        if (j < 0 || compteurs[j] >= S.donneNombre(j))
          ErreurFatale("Erreur : %s du champ %s : l'element %d touche le processus %d, que les ensembles de "
                       "voisins ne prevoient pas\n", operation, nom, i, q);
        std::memcpy(tampon.data() + static_cast<std::size_t>(debutsS[j] + compteurs[j]++) * c,
                    valeurs + static_cast<std::size_t>(i) * c, sizeof(double) * c);
      }
    }
    for (int j = 0; j < S.donneNbVois(); ++j)
      if (compteurs[j] != S.donneNombre(j))
        ErreurFatale("Erreur : %s du champ %s : %d elements envoyes au processus %d pour %d attendus\n", operation,
                     nom, compteurs[j], S.donneVoisin(j), S.donneNombre(j));
    envois = poste(true, S, debutsS, tampon.data(), c);
  }
  attend(recus, true, operation, nom);
  attend(envois, false, operation, nom);
}
