// Ghost cells: copies, on every process, of the cells of other processes
// that the capture neighbourhood of its own border cells reaches. Every
// operation here is a fixed sequence of MPI collectives on the run's
// communicator, entered by every process even with nothing to send; nothing
// is sent to the process itself.
//
// Invariant kept by every operation: for every pair (p, q),
// cellulesEnvoyees[q] on p equals cellulesRecues[p] on q entry by entry, so
// each per-cell message is sized by both sides from their own list.
#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/VoisinageCellulaire.h"
#include "champs/parallele/Champ_Par.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Type code of a cell its owner no longer holds (never a cell-data type).
constexpr int typeCelluleDisparue = -99;

MPI_Comm communicateurRun() { return contexteParallele->donneCommunicateur(); }

// Displacements of an all-to-all-v from its counts; a total past what one
// MPI message can address ends the run.
std::vector<int> deplacementsDe(const std::vector<int>& comptes, const char* quoi)
{
  std::vector<int> debuts(comptes.size(), 0);
  long long total = 0;
  for (std::size_t p = 0; p < comptes.size(); ++p) {
    if (comptes[p] < 0)
      ErreurFatale("Erreur : ModeleCellules, %s : compte %d recu du processus %zu\n", quoi, comptes[p], p);
    debuts[p] = static_cast<int>(total);
    total += comptes[p];
    if (total > INT_MAX) ErreurFatale("Erreur : ModeleCellules, %s : %lld valeurs, trop pour un message\n", quoi, total);
  }
  return debuts;
}

long long sommeDe(const std::vector<int>& comptes)
{
  long long s = 0;
  for (int c : comptes) s += c;
  return s;
}

// One all-to-all-v of T whose send and receive counts are already known on
// both sides (from a count message or from the paired lists).
template <class T>
std::vector<T> echangeTout(const std::vector<T>& envoi, const std::vector<int>& comptesEnvoi,
                           const std::vector<int>& comptesRecus, MPI_Datatype type, const char* quoi)
{
  const std::vector<int> debutsEnvoi = deplacementsDe(comptesEnvoi, quoi);
  const std::vector<int> debutsRecus = deplacementsDe(comptesRecus, quoi);
  if (sommeDe(comptesEnvoi) != static_cast<long long>(envoi.size()))
    ErreurFatale("Erreur : ModeleCellules, %s : tampon d'envoi incoherent\n", quoi);
  // One value more in store: the buffer's address is valid even when empty,
  // as tamponOctets gives it.
  std::vector<T> recus;
  recus.reserve(static_cast<std::size_t>(sommeDe(comptesRecus)) + 1);
  recus.resize(static_cast<std::size_t>(sommeDe(comptesRecus)));
  // MPI wants a valid address even for empty buffers.
  T videEnvoi{}, videRecu{};
  MPI_Alltoallv(envoi.empty() ? &videEnvoi : envoi.data(), comptesEnvoi.data(), debutsEnvoi.data(), type,
                recus.empty() ? &videRecu : recus.data(), comptesRecus.data(), debutsRecus.data(), type,
                communicateurRun());
  return recus;
}

} // namespace

std::vector<char> ModeleCellules::tamponOctets(long long n)
{
  // One byte more in store: the buffer's address is valid even when empty.
  std::vector<char> t;
  t.reserve(static_cast<std::size_t>(n) + 1);
  t.resize(static_cast<std::size_t>(n));
  return t;
}

void ModeleCellules::echangeOctets(const std::vector<int>& nbEnvoi, const std::vector<char>& envoi,
                                   std::vector<int>& nbRecus, std::vector<char>& recus, const char* quoi)
{
  nbRecus.assign(nbEnvoi.size(), 0);
  MPI_Alltoall(nbEnvoi.data(), 1, MPI_INT, nbRecus.data(), 1, MPI_INT, communicateurRun());
  recus = echangeTout(envoi, nbEnvoi, nbRecus, MPI_BYTE, quoi);
}

namespace {

std::vector<int> taillesDe(const std::vector<std::vector<std::uint32_t>>& listes)
{
  std::vector<int> t(listes.size());
  for (std::size_t p = 0; p < listes.size(); ++p) t[p] = static_cast<int>(listes[p].size());
  return t;
}

// A buffer of values that are all written before they are read (packed
// cells, or what MPI receives), so never zeroed; it grows by doubling.
template <class T>
class TamponBrut {
public:
  explicit TamponBrut(std::size_t n = 0) : valeurs(new T[n + 1]), taille(n), capacite(n + 1) {}
  T* data() { return valeurs.get(); }
  const T* data() const { return valeurs.get(); }
  std::size_t size() const { return taille; }
  void reserve(std::size_t n)
  {
    if (n <= capacite) return;
    std::unique_ptr<T[]> plus(new T[n]);
    std::copy(valeurs.get(), valeurs.get() + taille, plus.get());
    valeurs.swap(plus);
    capacite = n;
  }
  // n more values at the end, to be written by the caller.
  T* ajoute(std::size_t n)
  {
    if (taille + n > capacite) reserve(std::max(2 * capacite, taille + n));
    T* fin = valeurs.get() + taille;
    taille += n;
    return fin;
  }

private:
  std::unique_ptr<T[]> valeurs;
  std::size_t taille, capacite;
};

// echangeTout between buffers that are not zeroed first.
template <class T>
TamponBrut<T> echangeToutBrut(const TamponBrut<T>& envoi, const std::vector<int>& comptesEnvoi,
                              const std::vector<int>& comptesRecus, MPI_Datatype type, const char* quoi)
{
  const std::vector<int> debutsEnvoi = deplacementsDe(comptesEnvoi, quoi);
  const std::vector<int> debutsRecus = deplacementsDe(comptesRecus, quoi);
  if (sommeDe(comptesEnvoi) != static_cast<long long>(envoi.size()))
    ErreurFatale("Erreur : ModeleCellules, %s : tampon d'envoi incoherent\n", quoi);
  TamponBrut<T> recus(static_cast<std::size_t>(sommeDe(comptesRecus)));
  MPI_Alltoallv(envoi.data(), comptesEnvoi.data(), debutsEnvoi.data(), type, recus.data(), comptesRecus.data(),
                debutsRecus.data(), type, communicateurRun());
  return recus;
}

// The refresh visits cell data scattered in memory, one cell after the
// other, in list order: it asks for the data of the cells a few entries
// ahead before it needs it, so that the cache misses overlap instead of
// following one another.
constexpr std::size_t distanceAnticipation = 8;

void anticipe(const void* adresse)
{
  if (adresse) __builtin_prefetch(adresse);
}

// For the walk at entry i of `enregistrements`: the data of the record
// distanceAnticipation entries ahead, and the record twice as far.
void anticipeDonneesDe(const std::vector<EntreeCellule*>& enregistrements, std::size_t i)
{
  if (i + 2 * distanceAnticipation < enregistrements.size()) anticipe(enregistrements[i + 2 * distanceAnticipation]);
  if (i + distanceAnticipation < enregistrements.size()) anticipe(enregistrements[i + distanceAnticipation]->donnees);
}

// How a ghost's bytes are read: into data made for them, as a grain (shared
// when known here), or into the envelope the ghost already holds.
namespace LectureFantome {
constexpr char donneesNeuves = 0;
constexpr char grain = 1;
constexpr char enveloppeGardee = 2;
} // namespace LectureFantome

// A ghost's data that can take the bytes of a cell of this type in place:
// an envelope of the same class whose grain is shared (the grain is not the
// envelope's to write into or free).
bool enveloppeReutilisable(const DonneesCellulaire* donnees, int type)
{
  if (!donnees || (type != CodeCellule::octaedre && type != CodeCellule::eutectique) || donnees->donneType() != type)
    return false;
  return !static_cast<const DCOctaedre*>(donnees)->possedeSonGrain();
}

// Recent finds in the table of known grains, by grain number (a number the
// table does not hold is looked up every time).
class GrainsRecents {
public:
  explicit GrainsRecents(const TableGrains& table) : table(table) {}
  DonneesCellulaire* trouve(int numero)
  {
    Trouve& t = trouves[static_cast<unsigned>(numero) % nbTrouves];
    if (t.numero == numero) return t.grain;
    const auto connu = table.find(numero);
    if (connu == table.end()) return nullptr;
    t = {numero, connu->second};
    return connu->second;
  }

private:
  static constexpr unsigned nbTrouves = 64;
  struct Trouve {
    int numero = -1;
    DonneesCellulaire* grain = nullptr;
  };
  const TableGrains& table;
  Trouve trouves[nbTrouves];
};

} // namespace

std::unique_ptr<VoisinageCellulaire> ModeleCellules::creeVoisinageCellulaire(int d)
{
  auto v = std::make_unique<VoisinageCellulaire>(d, pasCellule, static_cast<int>(structures.size()), enthalpie,
                                                 structures);
  // The stencil offsets follow the grid once it is built.
  if (gestionCellules && gestionCellules->donneDimension() == d && gestionCellules->donneDeplacements())
    v->calculeDeplacements(gestionCellules->donneDeplacements());
  return v;
}

void ModeleCellules::echangeBoites(std::vector<double>& boites, std::vector<char>& chevauchements)
{
  const int P = contexteParallele->donneNbProcesseurs();
  const int rang = contexteParallele->donneRang();
  const int d = gestionCellules->donneDimension();
  const double* locale = gestionCellules->donneBoiteElementsActifs();
  std::vector<double> envoi(locale, locale + 2 * d);
  boites.assign(static_cast<std::size_t>(2 * d) * P, 0.0);
  MPI_Allgather(envoi.data(), 2 * d, MPI_DOUBLE, boites.data(), 2 * d, MPI_DOUBLE, communicateurRun());
  chevauchements.assign(static_cast<std::size_t>(P), 0);
  for (int i = 0; i < P; ++i) {
    if (i == rang) continue;
    const double* b = &boites[static_cast<std::size_t>(2 * d) * i];
    bool separe = false;
    // Touching boxes overlap.
    for (int j = 0; j < d && !separe; ++j) separe = b[j] > locale[d + j] || locale[j] > b[d + j];
    chevauchements[i] = separe ? 0 : 1;
  }
}

void ModeleCellules::construitListesHalo(VoisinageCellulaire& voisinage)
{
  libereCellulesFantomes();
  collecteCandidatsHalo(voisinage);
  etablitListesHalo(false);
}

void ModeleCellules::completeListesHalo(VoisinageCellulaire& voisinage)
{
  collecteCandidatsHalo(voisinage);
  etablitListesHalo(true);
}

void ModeleCellules::collecteCandidatsHalo(VoisinageCellulaire& voisinage)
{
  std::vector<double> boites;
  std::vector<char> chevauchements;
  echangeBoites(boites, chevauchements);

  const int P = contexteParallele->donneNbProcesseurs();
  const int rang = contexteParallele->donneRang();
  GestionCellulesProfile& g = *gestionCellules;
  const int d = g.donneDimension();
  const std::uint32_t nbCellulesGrille = g.donneDeplacements()[d];
  voisinage.calculeDeplacements(g.donneDeplacements());
  const long long* decalages = voisinage.donneDeplacements();
  const int nbVoisins = voisinage.nbVoisins();
  std::vector<EntreeCellule*> voisins(static_cast<std::size_t>(nbVoisins), nullptr);
  double centre[3];

  for (std::set<std::uint32_t>& c : candidatsEnvoi) c.clear();
  // Only cells of border elements look for ghosts, among the neighbours
  // that hold no cell here (never filled, or a released ghost).
  for (g.premiere(); g.courante() != g.fin(); g.suivante()) {
    const EntreeCellule* e = g.courante();
    if (e->element < 0 || !elementsBordures || elementsBordures->getValeur(e->element, 0) == 0.0) continue;
    const std::uint32_t k = g.numeroCourante();
    g.setVoisins(k, voisins.data());
    for (int j = 0; j < nbVoisins; ++j) {
      const int el = voisins[j]->element;
      if (el != CodeEntree::jamaisRemplie && el != -3) continue;
      const long long n = static_cast<long long>(k) + decalages[j];
      if (n < 0 || n >= static_cast<long long>(nbCellulesGrille)) continue;
      const std::uint32_t voisin = static_cast<std::uint32_t>(n);
      // A ghost needs a record to live in: a cell outside this process's
      // storage is not asked for.
      if (g.trouveEntree(voisin) == g.fin()) continue;
      g.centreCellule(voisin, centre);
      for (int p = 0; p < P; ++p)
        if (p != rang && chevauchements[p] && g.estDansBoite(centre, &boites[static_cast<std::size_t>(2 * d) * p]))
          candidatsEnvoi[p].insert(voisin);
    }
  }
}

void ModeleCellules::etablitListesHalo(bool completer)
{
  const int P = contexteParallele->donneNbProcesseurs();
  GestionCellulesProfile& g = *gestionCellules;

  // Requests: counts, then the numbers, increasing per destination.
  std::vector<int> nbDemandes(static_cast<std::size_t>(P), 0), nbDemandesRecues(static_cast<std::size_t>(P), 0);
  std::vector<std::uint32_t> demandes;
  for (int p = 0; p < P; ++p) {
    nbDemandes[p] = static_cast<int>(candidatsEnvoi[p].size());
    demandes.insert(demandes.end(), candidatsEnvoi[p].begin(), candidatsEnvoi[p].end());
  }
  MPI_Alltoall(nbDemandes.data(), 1, MPI_INT, nbDemandesRecues.data(), 1, MPI_INT, communicateurRun());
  const std::uint32_t nbCellulesGrille = g.donneDeplacements()[g.donneDimension()];
  for (int p = 0; p < P; ++p)
    if (nbDemandesRecues[p] < 0 || static_cast<std::uint32_t>(nbDemandesRecues[p]) > nbCellulesGrille)
      ErreurFatale("Erreur : ModeleCellules, %d cellules fantomes demandees par le processus %d (grille de %u)\n",
                   nbDemandesRecues[p], p, nbCellulesGrille);
  const std::vector<std::uint32_t> demandesRecues =
    echangeTout(demandes, nbDemandes, nbDemandesRecues, MPI_UINT32_T, "demandes de cellules fantomes");
  for (std::set<std::uint32_t>& c : candidatsEnvoi) c.clear();

  // Answers: granted when the cell is an own active cell (and, when
  // completing, not sent to that process already).
  std::vector<unsigned char> reponses(demandesRecues.size(), 0);
  std::size_t position = 0;
  for (int p = 0; p < P; ++p) {
    std::vector<std::uint32_t>& envoyees = cellulesEnvoyees[p];
    std::vector<std::uint32_t> dejaEnvoyees;
    if (completer && nbDemandesRecues[p] > 0) {
      dejaEnvoyees = envoyees;
      std::sort(dejaEnvoyees.begin(), dejaEnvoyees.end());
    }
    for (int r = 0; r < nbDemandesRecues[p]; ++r, ++position) {
      const std::uint32_t n = demandesRecues[position];
      if (n >= nbCellulesGrille || g.trouveCellule(n) == g.fin()) continue;
      if (completer && std::binary_search(dejaEnvoyees.begin(), dejaEnvoyees.end(), n)) continue;
      reponses[position] = 1;
      envoyees.push_back(n);
    }
  }
  const std::vector<unsigned char> reponsesRecues =
    echangeTout(reponses, nbDemandesRecues, nbDemandes, MPI_UNSIGNED_CHAR, "reponses aux demandes de fantomes");

  // Own granted requests become ghost records, in request order.
  position = 0;
  for (int p = 0; p < P; ++p)
    for (int r = 0; r < nbDemandes[p]; ++r, ++position) {
      if (!reponsesRecues[position]) continue;
      const std::uint32_t n = demandes[position];
      EntreeCellule* e = g.trouveEntree(n);
      if (e == g.fin())
        ErreurFatale("Erreur : ModeleCellules, la cellule fantome %u accordee par le processus %d n'a pas "
                     "d'enregistrement ici\n",
                     n, p);
      cellulesRecues[p].push_back(n);
      e->element = CodeEntree::recue;
    }
}

void ModeleCellules::echangeCellulesFantomes()
{
  const int P = contexteParallele->donneNbProcesseurs();
  const int rang = contexteParallele->donneRang();
  GestionCellulesProfile& g = *gestionCellules;
  long long nbRecues = 0, nbEnvoyees = 0;
  for (int p = 0; p < P; ++p) {
    nbRecues += static_cast<long long>(cellulesRecues[p].size());
    nbEnvoyees += static_cast<long long>(cellulesEnvoyees[p].size());
  }

  // 1. Keep flags: a ghost whose record is gone leaves both lists.
  std::vector<int> nbAnciensRecus = taillesDe(cellulesRecues);
  const std::vector<int> nbAnciensEnvoyes = taillesDe(cellulesEnvoyees);
  // The records of the ghosts kept, in list order: no record moves within
  // the refresh, so each is looked up once.
  std::vector<EntreeCellule*> gardes;
  std::vector<unsigned char> garde;
  gardes.reserve(static_cast<std::size_t>(nbRecues));
  garde.reserve(static_cast<std::size_t>(nbRecues));
  for (int p = 0; p < P; ++p) {
    // The entries kept move to the front, in order.
    std::vector<std::uint32_t>& liste = cellulesRecues[p];
    std::size_t restent = 0;
    for (std::uint32_t n : liste) {
      EntreeCellule* e = g.trouveEntree(n);
      const bool existe = e != g.fin();
      garde.push_back(existe ? 1 : 0);
      if (!existe) continue;
      liste[restent++] = n;
      gardes.push_back(e);
    }
    liste.resize(restent);
  }
  const std::vector<unsigned char> gardeRecue =
    echangeTout(garde, nbAnciensRecus, nbAnciensEnvoyes, MPI_UNSIGNED_CHAR, "cellules fantomes gardees");
  std::size_t position = 0;
  for (int p = 0; p < P; ++p) {
    // The entries kept move to the front, in order.
    std::vector<std::uint32_t>& liste = cellulesEnvoyees[p];
    std::size_t restent = 0;
    for (std::uint32_t n : cellulesEnvoyees[p])
      if (gardeRecue[position++]) liste[restent++] = n;
    liste.resize(restent);
  }

  // 2. Types of the cells sent; a cell no longer held here answers -99 and
  // leaves the list. Each cell's data is packed as its type is read (the
  // bytes of step 4, in list order): nothing the exchange does in between
  // touches an own cell, and the data is visited once.
  const std::vector<int> nbEnvoyes = taillesDe(cellulesEnvoyees);
  const std::vector<int> nbRecus = taillesDe(cellulesRecues);
  std::vector<int> types;
  types.reserve(static_cast<std::size_t>(nbEnvoyees));
  std::vector<int> octetsEnvoi(static_cast<std::size_t>(P), 0), octetsRecus(static_cast<std::size_t>(P), 0);
  // Grain cells, the most common, take 16 bytes and 4 per angle.
  TamponBrut<char> paquets;
  paquets.reserve(static_cast<std::size_t>(nbEnvoyees) * 32);
  // The data of the cells sent (none: no longer held), all looked up first,
  // so that the walk below can ask for the data of the cells ahead.
  std::vector<const DonneesCellulaire*> aEnvoyer;
  aEnvoyer.reserve(static_cast<std::size_t>(nbEnvoyees));
  for (int p = 0; p < P; ++p)
    for (std::uint32_t n : cellulesEnvoyees[p]) {
      const EntreeCellule* e = g.trouveCellule(n);
      aEnvoyer.push_back(e == g.fin() ? nullptr : e->donnees);
    }
  std::size_t suivante = 0;
  for (int p = 0; p < P; ++p) {
    // The entries kept move to the front, in order.
    std::vector<std::uint32_t>& liste = cellulesEnvoyees[p];
    std::size_t restent = 0;
    const std::size_t debutBloc = paquets.size();
    for (std::uint32_t n : cellulesEnvoyees[p]) {
      if (suivante + distanceAnticipation < aEnvoyer.size()) anticipe(aEnvoyer[suivante + distanceAnticipation]);
      const DonneesCellulaire* donnees = aEnvoyer[suivante++];
      if (!donnees) {
        types.push_back(typeCelluleDisparue);
        continue;
      }
      const DonneesCellulaire& c = *donnees;
      types.push_back(c.donneType());
      liste[restent++] = n;
      c.Pack(paquets.ajoute(static_cast<std::size_t>(c.SizePack())));
    }
    liste.resize(restent);
    const long long t = static_cast<long long>(paquets.size() - debutBloc);
    if (t > INT_MAX) ErreurFatale("Erreur : ModeleCellules, %lld octets de cellules fantomes pour le processus %d\n", t, p);
    octetsEnvoi[p] = static_cast<int>(t);
  }
  const std::vector<int> typesRecus = echangeTout(types, nbEnvoyes, nbRecus, MPI_INT, "types des cellules fantomes");

  // 3. Fresh ghost data of the type received. A grain cell gets its object
  // when its bytes are read (step 5): most are grains known here, which the
  // record then shares without a copy being made and deleted. An envelope
  // that finds an envelope of its class on a grain the ghost does not own
  // keeps that object until its bytes are read: on a grain known here it
  // then only takes the new values, as a fresh one would after sharing.
  std::vector<EntreeCellule*> enregistrements;
  std::vector<char> lectures;
  enregistrements.reserve(gardes.size());
  lectures.reserve(gardes.size());
  position = 0;
  for (int p = 0; p < P; ++p) {
    // The entries kept move to the front, in order.
    std::vector<std::uint32_t>& liste = cellulesRecues[p];
    std::size_t restent = 0;
    for (std::uint32_t n : cellulesRecues[p]) {
      anticipeDonneesDe(gardes, position);
      const int type = typesRecus[position];
      EntreeCellule* e = gardes[position++];
      if (e == g.fin()) ErreurFatale("%d> erreur en cherchant la cellule %u en bordure (de %d), type=%d\n", rang, n, p, type);
      if (enveloppeReutilisable(e->donnees, type)) {
        liste[restent++] = n;
        enregistrements.push_back(e);
        lectures.push_back(LectureFantome::enveloppeGardee);
        continue;
      }
      if (e->donnees) e->donnees->libere();
      e->donnees = nullptr;
      if (type == typeCelluleDisparue) {
        e->element = -3;
        continue;
      }
      const char lecture = type == CodeCellule::grain ? LectureFantome::grain : LectureFantome::donneesNeuves;
      if (lecture == LectureFantome::donneesNeuves) {
        e->donnees = creeDonneesRecues(type, false);
        if (!e->donnees) ErreurFatale("%d> Erreur: switch CAFE_3 indefini. t=%d\n", rang, type);
      }
      liste[restent++] = n;
      enregistrements.push_back(e);
      lectures.push_back(lecture);
    }
    liste.resize(restent);
  }

  // 4. Byte counts, then the packed cells in list order.
  MPI_Alltoall(octetsEnvoi.data(), 1, MPI_INT, octetsRecus.data(), 1, MPI_INT, communicateurRun());
  for (int p = 0; p < P; ++p)
    if (octetsRecus[p] < 0 || (cellulesRecues[p].empty() && octetsRecus[p] != 0))
      ErreurFatale("Erreur : ModeleCellules, %d octets de cellules fantomes annonces par le processus %d pour %zu "
                   "cellules\n",
                   octetsRecus[p], p, cellulesRecues[p].size());
  const TamponBrut<char> paquetsRecus =
    echangeToutBrut(paquets, octetsEnvoi, octetsRecus, MPI_BYTE, "donnees des cellules fantomes");

  // 5. Unpack, then share the grain objects known here. The table is only
  // added to while the ghosts are read, so a grain found once stays what
  // the table gives for its number: a few recent finds spare the lookups
  // of neighbouring ghosts of one grain.
  GrainsRecents recents(grainsConnus);
  const char* lecture = paquetsRecus.data();
  DCGrain lu;
  std::size_t indice = 0;
  for (int p = 0; p < P; ++p) {
    const char* finBloc = lecture + octetsRecus[p];
    for (std::uint32_t n : cellulesRecues[p]) {
      anticipeDonneesDe(enregistrements, indice);
      EntreeCellule* e = enregistrements[indice];
      const char sorte = lectures[indice++];
      if (sorte == LectureFantome::enveloppeGardee) {
        // The grain's bytes lead the envelope's values.
        lu.Unpack(lecture, finBloc);
        const int numero = *lu.donneNumeroGrain(0);
        DonneesCellulaire* connu = numero >= 0 ? recents.trouve(numero) : nullptr;
        if (connu && connu->donneType() == CodeCellule::grain) {
          auto* enveloppe = static_cast<DCOctaedre*>(e->donnees);
          enveloppe->litSurGrainPartage(static_cast<DCGrain*>(connu), lu.donneDimension(), lecture + lu.SizePack(),
                                        finBloc);
          lecture += lu.SizePack() + 8 * (3 * enveloppe->donneDimension() + 4);
          continue;
        }
        // A grain new here, or a number the table gives to another kind of
        // data: a fresh envelope and the general path.
        const int type = e->donnees->donneType();
        e->donnees->libere();
        e->donnees = creeDonneesRecues(type, false);
      } else if (sorte == LectureFantome::grain) {
        // The grain read first; a grain known here is shared at once, as
        // the reconciliation below would leave it.
        lu.Unpack(lecture, finBloc);
        DonneesCellulaire* connu =
          lu.donneNumeroGrain(0) && *lu.donneNumeroGrain(0) >= 0 ? recents.trouve(*lu.donneNumeroGrain(0)) : nullptr;
        if (connu && connu->donneType() == CodeCellule::grain) {
          lecture += lu.SizePack();
          if (lecture > finBloc)
            ErreurFatale("Erreur : ModeleCellules, cellule fantome %u du processus %d lue au-dela de son message\n", n,
                         p);
          e->donnees = connu;
          continue;
        }
        // Otherwise a copy of its own, which the ghost's release frees
        // unless the table takes it (a numbered grain new here).
        auto* copie = new DCGrain();
        copie->rendPrive();
        e->donnees = copie;
      }
      DonneesCellulaire* c = e->donnees->Unpack(lecture, finBloc);
      lecture += c->SizePack();
      if (lecture > finBloc)
        ErreurFatale("Erreur : ModeleCellules, cellule fantome %u du processus %d lue au-dela de son message\n", n, p);
      // Unpack gives the data to keep (the structure's own reference grain
      // for a reference cell, the object itself otherwise).
      e->donnees = fusionneGrainsRecus(c, true);
    }
    if (lecture != finBloc)
      ErreurFatale("Erreur : ModeleCellules, %lld octets de cellules fantomes du processus %d non lus\n",
                   static_cast<long long>(finBloc - lecture), p);
  }
}

void ModeleCellules::libereCellulesFantomes()
{
  if (!gestionCellules) return;
  GestionCellulesProfile& g = *gestionCellules;
  for (std::size_t p = 0; p < cellulesRecues.size(); ++p) {
    for (std::uint32_t n : cellulesRecues[p]) {
      EntreeCellule* e = g.trouveEntree(n);
      if (e == g.fin() || e->element != CodeEntree::recue) continue;
      e->element = -3;
      if (e->donnees) e->donnees->libere();
      e->donnees = nullptr;
    }
    cellulesRecues[p].clear();
  }
  for (std::vector<std::uint32_t>& l : cellulesEnvoyees) l.clear();
}
