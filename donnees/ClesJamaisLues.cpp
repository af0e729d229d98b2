#include "donnees/ClesJamaisLues.h"

#include "donnees/Collectif.h"
#include "donnees/ManagerDeFichier.h"
#include "donnees/NoeudCle.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <mpi.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace {

constexpr std::size_t limiteLignes = 50;

// One key met by the walk below, with what is needed to name it.
struct Visite {
  const NoeudCle* noeud;
  int parent;          // index of the parent's visit, -1 under the root
  std::string etiquette;  // "Nom" or "Nom[i]"
  const std::string* fichier;  // the file holding the key's tag
  bool lueParAscendant;  // an ancestor was read whole
};

// The children in file order (insertion ranks 0 .. n-1): the same order on
// every process, whatever lookups sorted the nodes.
std::vector<const NoeudCle*> enfantsParRang(const NoeudCle* noeud)
{
  std::vector<const NoeudCle*> parRang(static_cast<std::size_t>(noeud->nombreEnfants()), nullptr);
  for (int i = 0; i < noeud->nombreEnfants(); ++i) {
    const int rang = noeud->donneRang(i);
    if (rang >= 0 && rang < noeud->nombreEnfants()) parRang[static_cast<std::size_t>(rang)] = noeud->donneEnfant(i);
  }
  return parRang;
}

// Every key read from a file, depth first in file order (iterative: a data
// file may nest deeply). Nodes the program created (by writing) are skipped
// with what lies below them.
std::vector<Visite> parcours(const NoeudCle* racine, const std::string& fichierRacine)
{
  std::vector<Visite> visites;
  if (!racine) return visites;
  struct Cadre {
    const NoeudCle* noeud;
    int visite;
    const std::string* fichier;  // backing file of the node's children
    bool enBloc;
    std::vector<const NoeudCle*> enfants;
    std::vector<std::string> etiquettes;
    std::size_t suivant = 0;
  };
  const auto cadre = [](const NoeudCle* n, int visite, const std::string* fichier, bool enBloc) {
    Cadre c{n, visite, n->donneFichier().empty() ? fichier : &n->donneFichier(), enBloc, enfantsParRang(n), {}};
    std::unordered_map<std::string, int> total, vus;
    for (const NoeudCle* e : c.enfants)
      if (e) ++total[e->donneNom()];
    for (const NoeudCle* e : c.enfants) {
      if (!e) {
        c.etiquettes.emplace_back();
        continue;
      }
      const int i = vus[e->donneNom()]++;
      c.etiquettes.push_back(total[e->donneNom()] > 1 ? e->donneNom() + "[" + std::to_string(i) + "]"
                                                      : e->donneNom());
    }
    return c;
  };
  std::vector<Cadre> pile;
  pile.push_back(cadre(racine, -1, &fichierRacine, false));
  while (!pile.empty()) {
    Cadre& haut = pile.back();
    if (haut.suivant == haut.enfants.size()) {
      pile.pop_back();
      continue;
    }
    const std::size_t k = haut.suivant++;
    const NoeudCle* enfant = haut.enfants[k];
    if (!enfant || !enfant->estDuFichier() || enfant->estDansTemporaire()) continue;
    visites.push_back({enfant, haut.visite, std::move(haut.etiquettes[k]), haut.fichier, haut.enBloc});
    const bool enBloc = haut.enBloc || enfant->estLueEnBloc();
    const int index = static_cast<int>(visites.size()) - 1;
    const std::string* fichier = haut.fichier;
    pile.push_back(cadre(enfant, index, fichier, enBloc));
  }
  return visites;
}

// The line (from 1) of each offset of one file, read once; with `avant`,
// also the byte just before each offset (0 at the start or past the end).
std::map<std::int32_t, int> lignesDe(const std::string& fichier, std::vector<std::int32_t> positions,
                                     std::map<std::int32_t, char>* avant = nullptr)
{
  std::map<std::int32_t, int> lignes;
  std::sort(positions.begin(), positions.end());
  std::ifstream flux(fichier, std::ios::in | std::ios::binary);
  int ligne = 1;
  std::int32_t lus = 0;
  char c = 0;
  for (const std::int32_t p : positions) {
    while (lus < p && flux.get(c)) {
      if (c == '\n') ++ligne;
      ++lus;
    }
    lignes[p] = ligne;
    if (avant) (*avant)[p] = lus == p && p > 0 ? c : '\0';
  }
  return lignes;
}

// The dotted path of visit `i` from the root.
std::string cheminDe(const std::vector<Visite>& visites, std::size_t i)
{
  std::vector<const std::string*> etiquettes;
  for (int j = static_cast<int>(i); j >= 0; j = visites[static_cast<std::size_t>(j)].parent)
    etiquettes.push_back(&visites[static_cast<std::size_t>(j)].etiquette);
  std::string chemin;
  for (auto e = etiquettes.rbegin(); e != etiquettes.rend(); ++e) chemin += (chemin.empty() ? "" : ".") + **e;
  return chemin;
}

// The whole text of a file, read once for all the keys it holds.
const std::string& texteDe(std::map<std::string, std::string>& textes, const std::string& fichier)
{
  auto [t, nouveau] = textes.try_emplace(fichier);
  if (nouveau) {
    std::ifstream flux(fichier, std::ios::in | std::ios::binary);
    std::ostringstream tout;
    tout << flux.rdbuf();
    t->second = tout.str();
  }
  return t->second;
}

// The first word of bytes [debut, fin) of `texte`, brace comments skipped,
// with its offset; an empty word when there is none.
std::pair<std::int32_t, std::string> premierMotEntre(const std::string& texte, std::int32_t debut, std::int32_t fin)
{
  const std::size_t d = std::min(static_cast<std::size_t>(std::max(debut, 0)), texte.size());
  const std::string octets = texte.substr(d, static_cast<std::size_t>(std::max(fin - debut, 0)));
  const auto blanc = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t k = 0;
  while (k < octets.size()) {
    if (blanc(octets[k])) {
      ++k;
    } else if (octets[k] == '{') {
      // A comment: braces holding no key.
      int profondeur = 0;
      for (; k < octets.size(); ++k) {
        profondeur += octets[k] == '{' ? 1 : octets[k] == '}' ? -1 : 0;
        if (profondeur == 0) break;
      }
      ++k;
    } else {
      std::size_t f = k;
      while (f < octets.size() && !blanc(octets[f]) && std::strchr("{}<,", octets[f]) == nullptr) ++f;
      if (f == k) return {0, std::string()};
      return {debut + static_cast<std::int32_t>(k), octets.substr(k, f - k)};
    }
  }
  return {0, std::string()};
}

// One "Attention :" line per key whose value holds words after the furthest
// point any reader reached, on the master, in file order. With `echange`,
// collective: the furthest points of every process are combined (the
// master's own stand when the processes hold different keys).
void signaleMotsRestants(const ManagerDeFichier& racine, bool echange)
{
  const std::vector<Visite> visites = parcours(racine.donneNoeudCle(), racine.getNomFichier());
  // Plain values in their own file only: a block's keys and a link's file
  // have readers of their own.
  std::vector<std::int32_t> lus(visites.size(), -1);
  for (std::size_t i = 0; i < visites.size(); ++i) {
    const NoeudCle* n = visites[i].noeud;
    if (n->nombreEnfants() == 0 && n->donneFichier().empty()) lus[i] = n->donneLuJusqua();
  }
  if (echange) {
    std::vector<std::int32_t> combines = lus;
    if (collectif::maxAuMaitre(combines)) lus.swap(combines);
  }
  if (!estProcesseurMaitre()) return;
  struct Reste {
    std::size_t visite;
    std::int32_t position;
    std::string mot;
  };
  std::vector<Reste> restes;
  std::map<std::string, std::string> textes;
  std::map<std::string, std::vector<std::int32_t>> parFichier;
  for (std::size_t i = 0; i < visites.size(); ++i) {
    const NoeudCle* n = visites[i].noeud;
    if (lus[i] < 0 || lus[i] >= n->donneFin()) continue;
    auto [position, mot] = premierMotEntre(texteDe(textes, *visites[i].fichier), std::max(lus[i], n->donneDebut()),
                                           n->donneFin());
    if (mot.empty()) continue;
    parFichier[*visites[i].fichier].push_back(position);
    restes.push_back({i, position, std::move(mot)});
  }
  std::map<std::string, std::map<std::int32_t, int>> lignes;
  for (auto& [fichier, positions] : parFichier) lignes[fichier] = lignesDe(fichier, std::move(positions));
  for (const Reste& r : restes) {
    const std::string& fichier = *visites[r.visite].fichier;
    std::printf("Attention : la cle %s (%s, ligne %d) : mots jamais lus a partir de '%s'\n",
                cheminDe(visites, r.visite).c_str(), fichier.c_str(), lignes[fichier][r.position], r.mot.c_str());
  }
  std::fflush(stdout);
}

// One byte per key, set when this process read it, whole or through an
// ancestor, or when another had before the marks were shared.
std::vector<unsigned char> marquesDe(const std::vector<Visite>& visites)
{
  std::vector<unsigned char> marques(visites.size(), 0);
  for (std::size_t i = 0; i < visites.size(); ++i)
    if (visites[i].noeud->estLue() || visites[i].noeud->estLueAilleurs() || visites[i].lueParAscendant)
      marques[i] = 1;
  return marques;
}

// The warnings on key values that processes other than the master met and
// the master did not say (a key read elsewhere only), printed by the master
// once each, in file order. Collective. When the processes do not hold the
// same keys, each sends all it kept and the master drops the repeats.
void rassembleAvertissements(const std::vector<Visite>& visites, bool memesCles)
{
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur == MPI_COMM_NULL) return;
  int rang = 0, P = 1;
  MPI_Comm_rank(communicateur, &rang);
  MPI_Comm_size(communicateur, &P);
  // Per key, the process that says its warning: the master when it did, else
  // the lowest one that kept one.
  std::vector<int> auteur;
  if (memesCles) {
    auteur.assign(visites.size(), P);
    for (std::size_t i = 0; i < visites.size(); ++i)
      if (visites[i].noeud->estAverti()) auteur[i] = estProcesseurMaitre() ? -1 : rang;
    if (!auteur.empty())
      MPI_Allreduce(MPI_IN_PLACE, auteur.data(), static_cast<int>(auteur.size()), MPI_INT, MPI_MIN, communicateur);
  }
  // Each text after its key's index (8 bytes), ended by a NUL. The master
  // keeps those it said.
  const bool maitre = estProcesseurMaitre();
  std::vector<char> envoi;
  std::set<std::string> dits;
  for (std::size_t i = 0; i < visites.size(); ++i) {
    NoeudCle* noeud = const_cast<NoeudCle*>(visites[i].noeud);
    if (maitre && noeud->estAverti()) dits.insert(noeud->prendAvertissement());
  }
  if (!maitre)
    for (std::size_t i = 0; i < visites.size(); ++i) {
      NoeudCle* noeud = const_cast<NoeudCle*>(visites[i].noeud);
      if (!noeud->estAverti() || (memesCles && auteur[i] != rang)) continue;
      const std::string texte = noeud->prendAvertissement();
      if (texte.empty()) continue;
      const std::int64_t index = static_cast<std::int64_t>(i);
      const char* octets = reinterpret_cast<const char*>(&index);
      envoi.insert(envoi.end(), octets, octets + sizeof index);
      envoi.insert(envoi.end(), texte.begin(), texte.end());
      envoi.push_back('\0');
    }
  if (envoi.size() > static_cast<std::size_t>(INT_MAX)) envoi.clear();
  const int taille = static_cast<int>(envoi.size());
  std::vector<int> tailles(maitre ? static_cast<std::size_t>(P) : 0), debuts(tailles.size());
  MPI_Gather(&taille, 1, MPI_INT, maitre ? tailles.data() : nullptr, 1, MPI_INT, rangProcessusMaitre(), communicateur);
  long long total = 0;
  for (int q = 0; q < static_cast<int>(tailles.size()); ++q) {
    debuts[static_cast<std::size_t>(q)] = static_cast<int>(total);
    total += tailles[static_cast<std::size_t>(q)];
    if (total > INT_MAX) ErreurFatale("Erreur : avertissements des cles : plus de %d octets a rassembler\n", INT_MAX);
  }
  std::vector<char> recus(static_cast<std::size_t>(total));
  MPI_Gatherv(envoi.data(), taille, MPI_CHAR, recus.data(), maitre ? tailles.data() : nullptr,
              maitre ? debuts.data() : nullptr, MPI_CHAR, rangProcessusMaitre(), communicateur);
  if (!maitre) return;
  std::vector<std::pair<std::int64_t, std::string>> textes;
  for (std::size_t o = 0; o + sizeof(std::int64_t) < recus.size();) {
    std::int64_t index = 0;
    std::memcpy(&index, recus.data() + o, sizeof index);
    o += sizeof index;
    const std::size_t fin = std::find(recus.begin() + static_cast<std::ptrdiff_t>(o), recus.end(), '\0') - recus.begin();
    textes.emplace_back(memesCles ? index : 0, std::string(recus.data() + o, fin - o));
    o = fin + 1;
  }
  std::stable_sort(textes.begin(), textes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [index, texte] : textes)
    if (dits.insert(texte).second) Avertissement("%s", texte.c_str());
  std::fflush(stdout);
}

// Which never-read keys a list keeps.
enum class Filtre {
  Toutes,
  Virgules,  // the values a decimal comma started
  Fautes     // those and the keys whose block shows the slip (a remark)
};

std::string minuscules(std::string texte)
{
  for (char& c : texte) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return texte;
}

// With `echange`, collective, the master's answer (others get none);
// without, this process's own.
std::vector<CleJamaisLue> liste(const ManagerDeFichier& racine, std::size_t limite, std::size_t* nombre,
                                bool echange, Filtre filtre = Filtre::Toutes)
{
  const std::vector<Visite> visites = parcours(racine.donneNoeudCle(), racine.getNomFichier());
  // One byte per key, so that the processes compare their counts of keys.
  std::vector<unsigned char> marques = marquesDe(visites);
  if (nombre) *nombre = 0;
  // Processes that do not see the same keys cannot compare their marks: the
  // master's own marks then stand for all, and it says so.
  const bool memesCles = !echange || collectif::ouAuMaitre(marques);
  if (echange) rassembleAvertissements(visites, memesCles);
  if (echange && !estProcesseurMaitre()) return {};
  if (!memesCles)
    Avertissement("Attention : les processus ne voient pas les memes cles des fichiers de donnees : les cles "
                  "jamais lues sont celles du maitre\n");
  const auto lue = [&](int i) { return i < 0 || marques[static_cast<std::size_t>(i)] != 0; };

  // The keys to explain: those the list may keep (every one when the
  // remarks choose them).
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < visites.size(); ++i) {
    // Outermost only: a key whose parent nobody read is named by its parent.
    if (lue(static_cast<int>(i)) || !lue(visites[i].parent)) continue;
    if (filtre == Filtre::Virgules && !visites[i].noeud->estApresVirguleEntreChiffres()) continue;
    if (filtre != Filtre::Fautes && candidates.size() == limite) {
      if (nombre) ++*nombre;
      continue;
    }
    candidates.push_back(i);
    if (nombre) ++*nombre;
  }

  // The keys beside the candidates (same parent), in file order: per block,
  // by name the first key of that name and whether a later one was read;
  // by name without its case, the first name read.
  struct Nom {
    std::size_t premier;
    bool autreLue;
  };
  struct Bloc {
    std::unordered_map<std::string, Nom> noms;
    std::unordered_map<std::string, const std::string*> lus;
  };
  std::unordered_map<int, Bloc> blocs;
  for (const std::size_t i : candidates) blocs[visites[i].parent];
  for (std::size_t j = 0; j < visites.size(); ++j) {
    auto b = blocs.find(visites[j].parent);
    if (b == blocs.end()) continue;
    const std::string& nom = visites[j].noeud->donneNom();
    auto [n, nouveau] = b->second.noms.try_emplace(nom, Nom{j, false});
    if (!nouveau && lue(static_cast<int>(j))) n->second.autreLue = true;
    if (lue(static_cast<int>(j))) b->second.lus.try_emplace(minuscules(nom), &nom);
  }

  // What may explain a key nobody read: a second writing of a key whose
  // first one alone is read (not a list's next value, which a "," starts),
  // or the name of a key read or asked for in the same block that differs
  // only by letter case.
  std::map<std::size_t, std::size_t> premiereLue;
  std::map<std::size_t, const std::string*> voulu;
  for (const std::size_t i : candidates) {
    const NoeudCle* noeud = visites[i].noeud;
    if (noeud->estApresVirguleEntreChiffres()) continue;
    const Bloc& bloc = blocs[visites[i].parent];
    const std::string& nom = noeud->donneNom();
    const Nom& n = bloc.noms.at(nom);
    if (n.premier != i && lue(static_cast<int>(n.premier)) && !n.autreLue) premiereLue[i] = n.premier;
    const std::string cle = minuscules(nom);
    if (auto l = bloc.lus.find(cle); l != bloc.lus.end() && *l->second != nom) {
      voulu[i] = l->second;
      continue;
    }
    const int parent = visites[i].parent;
    const NoeudCle* pere = parent < 0 ? racine.donneNoeudCle() : visites[static_cast<std::size_t>(parent)].noeud;
    if (pere)
      for (const std::string& cherche : pere->donneNomsCherchesAbsents())
        if (cherche != nom && minuscules(cherche) == cle) {
          voulu[i] = &cherche;
          break;
        }
  }

  std::map<std::string, std::vector<std::int32_t>> parFichier;
  for (const std::size_t i : candidates) parFichier[*visites[i].fichier].push_back(visites[i].noeud->donneDebut());
  for (const auto& [i, premier] : premiereLue)
    parFichier[*visites[i].fichier].push_back(visites[premier].noeud->donneDebut());
  std::map<std::string, std::map<std::int32_t, int>> lignes;
  std::map<std::string, std::map<std::int32_t, char>> avant;
  for (auto& [fichier, positions] : parFichier)
    lignes[fichier] = lignesDe(fichier, std::move(positions), &avant[fichier]);

  const auto remarque = [&](std::size_t i) -> std::string {
    const std::string& fichier = *visites[i].fichier;
    const std::int32_t debut = visites[i].noeud->donneDebut();
    if (auto p = premiereLue.find(i); p != premiereLue.end() && avant[fichier][debut] != ',')
      return "cle ecrite deux fois (lignes " + std::to_string(lignes[fichier][visites[p->second].noeud->donneDebut()]) +
             " et " + std::to_string(lignes[fichier][debut]) + ") : la premiere est lue";
    if (auto v = voulu.find(i); v != voulu.end())
      return "voulez-vous dire " + *v->second + " ? (les majuscules comptent)";
    return std::string();
  };

  std::vector<CleJamaisLue> resultat;
  std::size_t gardees = 0;
  for (const std::size_t i : candidates) {
    const NoeudCle* noeud = visites[i].noeud;
    std::string texte = remarque(i);
    if (filtre == Filtre::Fautes && texte.empty() && !noeud->estApresVirguleEntreChiffres()) continue;
    ++gardees;
    if (resultat.size() == limite) continue;
    const std::string chemin = cheminDe(visites, i);
    const std::string& fichier = *visites[i].fichier;
    // (Such a value starts just past its comma, on the comma's line.)
    const int ligne = lignes[fichier][noeud->donneDebut()];
    resultat.push_back({chemin, fichier, ligne,
                        noeud->estApresVirguleEntreChiffres()
                          ? messageVirguleDecimale(fichier, noeud->donneDebut() - 1, ligne)
                          : std::string(),
                        std::move(texte)});
  }
  if (nombre && filtre == Filtre::Fautes) *nombre = gardees;
  return resultat;
}

void imprime(const std::vector<CleJamaisLue>& cles, std::size_t nombre)
{
  for (const CleJamaisLue& c : cles)
    if (!c.virgule.empty())
      std::printf("%s\n", c.virgule.c_str());
    else
      std::printf("Attention : cle jamais lue : %s (%s, ligne %d)%s%s\n", c.chemin.c_str(), c.fichier.c_str(),
                  c.ligne, c.remarque.empty() ? "" : " : ", c.remarque.c_str());
  if (nombre > cles.size()) std::printf("Attention : %zu autres cles jamais lues\n", nombre - cles.size());
  std::fflush(stdout);
}

}  // namespace

std::string messageVirguleDecimale(const std::string& fichier, std::int32_t virgule, int ligne)
{
  // The word is read from a window around the comma: a number is short.
  constexpr std::int32_t fenetre = 256;
  const std::int32_t debut = std::max<std::int32_t>(0, virgule - fenetre);
  std::string octets(static_cast<std::size_t>(virgule - debut + fenetre + 1), '\0');
  std::ifstream flux(fichier, std::ios::in | std::ios::binary);
  flux.seekg(debut);
  flux.read(octets.data(), static_cast<std::streamsize>(octets.size()));
  octets.resize(static_cast<std::size_t>(std::max<std::streamsize>(flux.gcount(), 0)));
  const std::size_t v = static_cast<std::size_t>(virgule - debut);
  std::string mot = ",";
  std::size_t avant = 0;
  if (v < octets.size() && octets[v] == ',') {
    const auto separe = [](char c) {
      return std::isspace(static_cast<unsigned char>(c)) || std::strchr("{}=:,", c) != nullptr;
    };
    std::size_t fin = v + 1;
    avant = v;
    while (avant > 0 && !separe(octets[avant - 1])) --avant;
    while (fin < octets.size() && !separe(octets[fin])) ++fin;
    mot = octets.substr(avant, fin - avant);
  }
  std::string point = mot;
  point[v - avant < point.size() ? v - avant : 0] = '.';
  if (ligne <= 0) ligne = lignesDe(fichier, {virgule})[virgule];
  return "Erreur : " + fichier + ", ligne " + std::to_string(ligne) + " : '" + mot +
         "' : virgule decimale ? ecrivez " + point;
}

int ligneDansFichier(const std::string& fichier, std::int32_t position)
{
  return lignesDe(fichier, {position})[position];
}

std::vector<CleJamaisLue> clesJamaisLues(const ManagerDeFichier& racine, std::size_t limite, std::size_t* nombre)
{
  return liste(racine, limite, nombre, true);
}

void signaleClesJamaisLues(const ManagerDeFichier& racine)
{
  std::size_t nombre = 0;
  const std::vector<CleJamaisLue> cles = clesJamaisLues(racine, limiteLignes, &nombre);
  bool sansVirgule = true;
  if (estProcesseurMaitre()) {
    imprime(cles, nombre);
    for (const CleJamaisLue& c : cles) sansVirgule = sansVirgule && c.virgule.empty();
  }
  // A decimal comma changed a value the run used: every process stops with
  // the master, which has said where (the others hold no list).
  if (!collectif::accordCommun(sansVirgule)) ErreurFatalePartagee(false, "%s", "");
  signaleMotsRestants(racine, true);
}

void partageClesLues(const ManagerDeFichier& racine)
{
  const std::vector<Visite> visites = parcours(racine.donneNoeudCle(), racine.getNomFichier());
  std::vector<unsigned char> marques = marquesDe(visites);
  // (Processes that hold other keys keep their own marks.)
  if (!collectif::ouPartout(marques)) return;
  for (std::size_t i = 0; i < visites.size(); ++i)
    if (marques[i]) const_cast<NoeudCle*>(visites[i].noeud)->marqueLueAilleurs();
}

std::vector<CleJamaisLue> clesJamaisLuesSansEchange(const ManagerDeFichier& racine, std::size_t limite,
                                                    std::size_t* nombre)
{
  return liste(racine, limite, nombre, false);
}

void signaleClesJamaisLuesSansEchange(const ManagerDeFichier& racine)
{
  const bool seul = collectif::seulProcessus();
  if (!seul && !messageFatalImprime()) return;
  // A model reads some keys only when it runs, on some processes only (the
  // conditions of the part a process holds): a key not read yet is not a
  // slip. Alone, a process names every key not read so far; with others,
  // the master names those whose block shows the slip (a decimal comma, a
  // second writing, another letter case), which no later read would take,
  // and the others only their decimal commas, each said once.
  std::size_t nombre = 0;
  const Filtre filtre = seul ? Filtre::Toutes : estProcesseurMaitre() ? Filtre::Fautes : Filtre::Virgules;
  const std::vector<CleJamaisLue> cles = liste(racine, limiteLignes, &nombre, false, filtre);
  imprime(cles, nombre);
  if (seul) signaleMotsRestants(racine, false);
}
