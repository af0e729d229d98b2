// Interface exchange of the in-house system. A node shared by several
// processes has its row and its vector values split among them: its ghost
// copies send their partial values to the owner (gathering, records of the
// node's number on the owner and its values), the owner adds them up and
// sends its total back (spreading, records of the node's position in the
// receiver's ghost table and the values). Only neighbours talk; the lists
// that say who holds what are built once per set-up.
#include <petscsys.h>

#include "resolution/SLNuvRenumeroteMaison.h"

#include "parallele/ContexteParallele.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"
#include "utilitaires/Messages.h"

#include <cstdio>

namespace NuvSystemeLineaire {

namespace {

using KvPartitionnement::RequetesEchange;
using KvPartitionnement::attendreMessage;

template <class T>
MPI_Datatype typeMpi();
template <>
MPI_Datatype typeMpi<int>() { return MPI_INT; }
template <>
MPI_Datatype typeMpi<double>() { return MPI_DOUBLE; }

bool seul() { return !contexteParallele || contexteParallele->donneNbProcesseurs() == 1; }

// Values per message: the context's byte limit over 32.
long long valeursParMessage()
{
  const long long M = contexteParallele->tailleMaxMessage() / 32;
  if (M < 1)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : une taille de message de %lld octets ne laisse passer aucune "
                 "valeur (32 octets au moins)\n",
                 contexteParallele->tailleMaxMessage());
  return M;
}

// A message whose size cannot be counted is not posted; its partner would
// then wait for it forever, so the job stops instead.
void compte(long long* compteur, int nombre, MPI_Datatype type)
{
  if (compteOctets(compteur, nombre, type) != 0)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison : la taille d'un message de %d valeurs est inconnue\n", nombre);
}

// One transfer between neighbours: buffer i of `recus` receives from
// sources[i], buffer i of `envoyes` goes to destinations[i], both with their
// full length, which each side knows from the set-up. Long buffers travel in
// cycles of at most M values per message; the cycles end together on every
// process (a reduction decides whether another one is needed).
template <class T>
void transfert(const std::vector<int>& sources, std::vector<std::vector<T>>& recus,
               const std::vector<int>& destinations, std::vector<std::vector<T>>& envoyes, int genre)
{
  const long long M = valeursParMessage();
  const int moi = contexteParallele->donneRang();
  const MPI_Comm comm = contexteParallele->donneCommunicateur();
  const MPI_Datatype type = typeMpi<T>();
  StatistiquesEchanges& statistiques = statistiquesEchanges();
  std::vector<long long> dejaRecu(sources.size(), 0), dejaEnvoye(destinations.size(), 0);
  int encore = 0;
  do {
    int plus = 0;
    RequetesEchange receptions(sources.size(), MPI_REQUEST_NULL);
    RequetesEchange envois(destinations.size(), MPI_REQUEST_NULL);
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const long long reste = static_cast<long long>(recus[i].size()) - dejaRecu[i];
      if (reste <= 0) continue;
      const int morceau = static_cast<int>(reste < M ? reste : M);
      if (reste >= M) plus = 1;
      compte(&statistiques.octetsRecus, morceau, type);
      ++statistiques.messagesRecus;
      MPI_Irecv(recus[i].data() + dejaRecu[i], morceau, type, sources[i], donneTag(sources[i], moi, morceau, genre),
                comm, &receptions[i]);
      receptions.attendReception(i, morceau, type, sources[i]);
      dejaRecu[i] += morceau;
    }
    for (std::size_t i = 0; i < destinations.size(); ++i) {
      const long long reste = static_cast<long long>(envoyes[i].size()) - dejaEnvoye[i];
      if (reste <= 0) continue;
      const int morceau = static_cast<int>(reste < M ? reste : M);
      if (reste >= M) plus = 1;
      compte(&statistiques.octetsEnvoyes, morceau, type);
      ++statistiques.messagesEnvoyes;
      MPI_Isend(envoyes[i].data() + dejaEnvoye[i], morceau, type, destinations[i],
                donneTag(moi, destinations[i], morceau, genre), comm, &envois[i]);
      dejaEnvoye[i] += morceau;
    }
    statistiques.attentes += 2;
    statistiques.requetesAttendues += static_cast<long long>(envois.size() + receptions.size());
    // Every receive is checked against the count it was posted with.
    attendreMessage(envois);
    attendreMessage(receptions);
    ++statistiques.collectives;
    MPI_Allreduce(&plus, &encore, 1, MPI_INT, MPI_MAX, comm);
  } while (encore != 0);
}

} // namespace

void SLNuvRenumeroteMaison::construitEchanges()
{
  voisinsEnvoi.clear();
  doublesParVoisin.clear();
  voisinsReception.clear();
  noeudsPartages.clear();
  positionsDistantes.clear();
  if (!distribue || seul()) return;
  const int moi = contexteParallele->donneRang();
  const int P = contexteParallele->donneNbProcesseurs();

  // The ghost table is sorted by owner: one run per owner.
  for (int g = 0; g < nbNoeudsDoubles; ++g) {
    const int proprietaire = noeudsDoubles[g].proc;
    if (proprietaire < 0 || proprietaire >= P || proprietaire == moi)
      ErreurFatale("Erreur : SLNuvRenumeroteMaison : le noeud double %d du processus %d a le proprietaire %d\n", g,
                   moi, proprietaire);
    if (voisinsEnvoi.empty() || voisinsEnvoi.back() != proprietaire) {
      if (!voisinsEnvoi.empty() && voisinsEnvoi.back() > proprietaire)
        ErreurFatale("Erreur : SLNuvRenumeroteMaison : la table des noeuds doubles du processus %d n'est pas "
                     "triee\n",
                     moi);
      voisinsEnvoi.push_back(proprietaire);
      doublesParVoisin.emplace_back();
    }
    doublesParVoisin.back().push_back(g);
  }

  // Who holds copies of this process's nodes, and how many.
  std::vector<int> comptes;
  for (const auto& liste : doublesParVoisin) comptes.push_back(static_cast<int>(liste.size()));
  const KvPartitionnement::Vois direct(static_cast<int>(voisinsEnvoi.size()), voisinsEnvoi.data(), comptes.data());
  const KvPartitionnement::Vois reciproque(&direct);
  std::vector<std::vector<int>> recus;
  for (int i = 0; i < reciproque.donneNbVois(); ++i) {
    voisinsReception.push_back(reciproque.donneVoisin(i));
    recus.emplace_back(2 * static_cast<std::size_t>(reciproque.donneNombre(i)));
  }

  // Each ghost tells its owner its number there and its position here.
  std::vector<std::vector<int>> envoyes(voisinsEnvoi.size());
  for (std::size_t i = 0; i < voisinsEnvoi.size(); ++i)
    for (int g : doublesParVoisin[i]) {
      envoyes[i].push_back(noeudsDoubles[g].numero);
      envoyes[i].push_back(g);
    }
  transfert(voisinsReception, recus, voisinsEnvoi, envoyes, KvPartitionnement::genreListesInterface);

  noeudsPartages.resize(voisinsReception.size());
  positionsDistantes.resize(voisinsReception.size());
  for (std::size_t i = 0; i < voisinsReception.size(); ++i)
    for (std::size_t j = 0; j + 1 < recus[i].size(); j += 2) {
      const int numero = recus[i][j], position = recus[i][j + 1];
      if (numero < 1 || numero > nbNoeudsPropres || position < 0)
        ErreurFatale("Erreur : SLNuvRenumeroteMaison : le processus %d annonce le noeud %d (position %d) au "
                     "processus %d, qui a %d noeuds propres\n",
                     voisinsReception[i], numero, position, moi, nbNoeudsPropres);
      noeudsPartages[i].push_back(numero);
      positionsDistantes[i].push_back(position);
    }
}

void SLNuvRenumeroteMaison::alloueTampons()
{
  // Room for records of up to 10 values; the diagonal-block exchange grows
  // them once to 17.
  tamponsEnvoi.assign(voisinsEnvoi.size(), {});
  tamponsReception.assign(voisinsReception.size(), {});
  for (std::size_t i = 0; i < voisinsEnvoi.size(); ++i) tamponsEnvoi[i].reserve(11 * doublesParVoisin[i].size());
  for (std::size_t i = 0; i < voisinsReception.size(); ++i)
    tamponsReception[i].reserve(11 * noeudsPartages[i].size());
}

void SLNuvRenumeroteMaison::libereTampons()
{
  std::vector<std::vector<double>>().swap(tamponsEnvoi);
  std::vector<std::vector<double>>().swap(tamponsReception);
}

double* SLNuvRenumeroteMaison::valeursNoeud(double* v, int a, int n)
{
  const int ligne = newnum[n] - 1;
  if (v) return v + static_cast<std::ptrdiff_t>(a) * ligne;
  return _Hess.data() + 16 * static_cast<std::ptrdiff_t>(pletendu[ligne + 1]);
}

void SLNuvRenumeroteMaison::echangeInterface(int a, double* v, int genreSomme, int genreCopie)
{
  const int moi = contexteParallele->donneRang();
  const std::size_t enregistrement = static_cast<std::size_t>(a) + 1;
  tamponsEnvoi.resize(voisinsEnvoi.size());
  tamponsReception.resize(voisinsReception.size());

  // Gathering: ghost copies to their owners.
  for (std::size_t i = 0; i < voisinsEnvoi.size(); ++i) {
    std::vector<double>& tampon = tamponsEnvoi[i];
    tampon.clear();
    for (int g : doublesParVoisin[i]) {
      tampon.push_back(noeudsDoubles[g].numero);
      const double* x = valeursNoeud(v, a, nbNoeudsPropres + 1 + g);
      tampon.insert(tampon.end(), x, x + a);
    }
  }
  for (std::size_t i = 0; i < voisinsReception.size(); ++i)
    tamponsReception[i].resize(noeudsPartages[i].size() * enregistrement);
  transfert(voisinsReception, tamponsReception, voisinsEnvoi, tamponsEnvoi, genreSomme);
  for (std::size_t i = 0; i < voisinsReception.size(); ++i)
    for (std::size_t j = 0; j < noeudsPartages[i].size(); ++j) {
      const double* r = tamponsReception[i].data() + j * enregistrement;
      if (r[0] != static_cast<double>(noeudsPartages[i][j]))
        ErreurFatale("Erreur : SLNuvRenumeroteMaison : le processus %d envoie le noeud %g au processus %d, qui "
                     "attendait le noeud %d\n",
                     voisinsReception[i], r[0], moi, noeudsPartages[i][j]);
      double* x = valeursNoeud(v, a, noeudsPartages[i][j]);
      for (int c = 0; c < a; ++c) x[c] += r[1 + c];
    }

  // Spreading: the owners' totals back to every copy. The buffers swap
  // roles; each already has the length the other side sends.
  for (std::size_t i = 0; i < voisinsReception.size(); ++i)
    for (std::size_t j = 0; j < noeudsPartages[i].size(); ++j) {
      double* r = tamponsReception[i].data() + j * enregistrement;
      r[0] = positionsDistantes[i][j];
      const double* x = valeursNoeud(v, a, noeudsPartages[i][j]);
      for (int c = 0; c < a; ++c) r[1 + c] = x[c];
    }
  transfert(voisinsEnvoi, tamponsEnvoi, voisinsReception, tamponsReception, genreCopie);
  for (std::size_t i = 0; i < voisinsEnvoi.size(); ++i)
    for (std::size_t j = 0; j < doublesParVoisin[i].size(); ++j) {
      const double* r = tamponsEnvoi[i].data() + j * enregistrement;
      const int g = doublesParVoisin[i][j];
      if (r[0] != static_cast<double>(g))
        ErreurFatale("Erreur : SLNuvRenumeroteMaison : le processus %d renvoie la position %g au processus %d, "
                     "qui attendait la position %d\n",
                     voisinsEnvoi[i], r[0], moi, g);
      double* x = valeursNoeud(v, a, nbNoeudsPropres + 1 + g);
      for (int c = 0; c < a; ++c) x[c] = r[1 + c];
    }
}

void SLNuvRenumeroteMaison::sommeInterface(int a, double* v)
{
  if (a < 1 || a > 10)
    ErreurFatale("Erreur : SLNuvRenumeroteMaison::sommeInterface : %d valeurs par noeud (de 1 a 10)\n", a);
  if (!distribue || seul()) return;
  echangeInterface(a, v, KvPartitionnement::genreSommeInterface, KvPartitionnement::genreCopieInterface);
}

void SLNuvRenumeroteMaison::sommeBlocsDiagonauxInterface()
{
  if (!distribue || seul()) return;
  echangeInterface(16, nullptr, KvPartitionnement::genreSommeBlocsInterface,
                   KvPartitionnement::genreCopieBlocsInterface);
}

} // namespace NuvSystemeLineaire
