#include "donnees/ClesJamaisLues.h"

#include "donnees/Collectif.h"
#include "donnees/ManagerDeFichier.h"
#include "donnees/NoeudCle.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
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

// The line (from 1) of each offset of one file, read once.
std::map<std::int32_t, int> lignesDe(const std::string& fichier, std::vector<std::int32_t> positions)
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
  }
  return lignes;
}

std::vector<CleJamaisLue> liste(const ManagerDeFichier& racine, std::size_t limite, std::size_t* nombre,
                                bool echange)
{
  const std::vector<Visite> visites = parcours(racine.donneNoeudCle(), racine.getNomFichier());
  // One byte per key, so that the processes compare their counts of keys.
  std::vector<unsigned char> marques(visites.size(), 0);
  for (std::size_t i = 0; i < visites.size(); ++i)
    if (visites[i].noeud->estLue() || visites[i].lueParAscendant) marques[i] = 1;
  if (nombre) *nombre = 0;
  // Processes that do not see the same keys cannot compare their marks: the
  // master's own marks then stand for all, and it says so.
  const bool memesCles = !echange || collectif::ouAuMaitre(marques);
  if (!estProcesseurMaitre()) return {};
  if (!memesCles)
    Avertissement("Attention : les processus ne voient pas les memes cles des fichiers de donnees : les cles "
                  "jamais lues sont celles du maitre\n");
  const auto lue = [&](int i) { return i < 0 || marques[static_cast<std::size_t>(i)] != 0; };

  std::vector<std::size_t> retenues;
  std::size_t total = 0;
  for (std::size_t i = 0; i < visites.size(); ++i) {
    // Outermost only: a key whose parent nobody read is named by its parent.
    if (lue(static_cast<int>(i)) || !lue(visites[i].parent)) continue;
    ++total;
    if (retenues.size() < limite) retenues.push_back(i);
  }
  if (nombre) *nombre = total;

  std::map<std::string, std::vector<std::int32_t>> parFichier;
  for (const std::size_t i : retenues) parFichier[*visites[i].fichier].push_back(visites[i].noeud->donneDebut());
  std::map<std::string, std::map<std::int32_t, int>> lignes;
  for (auto& [fichier, positions] : parFichier) lignes[fichier] = lignesDe(fichier, std::move(positions));

  std::vector<CleJamaisLue> resultat;
  for (const std::size_t i : retenues) {
    std::vector<const std::string*> etiquettes;
    for (int j = static_cast<int>(i); j >= 0; j = visites[static_cast<std::size_t>(j)].parent)
      etiquettes.push_back(&visites[static_cast<std::size_t>(j)].etiquette);
    std::string chemin;
    for (auto e = etiquettes.rbegin(); e != etiquettes.rend(); ++e) chemin += (chemin.empty() ? "" : ".") + **e;
    const std::string& fichier = *visites[i].fichier;
    resultat.push_back({chemin, fichier, lignes[fichier][visites[i].noeud->donneDebut()]});
  }
  return resultat;
}

void imprime(const std::vector<CleJamaisLue>& cles, std::size_t nombre)
{
  for (const CleJamaisLue& c : cles)
    std::printf("Attention : cle jamais lue : %s (%s, ligne %d)\n", c.chemin.c_str(), c.fichier.c_str(), c.ligne);
  if (nombre > cles.size()) std::printf("Attention : %zu autres cles jamais lues\n", nombre - cles.size());
  std::fflush(stdout);
}

}  // namespace

std::vector<CleJamaisLue> clesJamaisLues(const ManagerDeFichier& racine, std::size_t limite, std::size_t* nombre)
{
  return liste(racine, limite, nombre, true);
}

void signaleClesJamaisLues(const ManagerDeFichier& racine)
{
  std::size_t nombre = 0;
  const std::vector<CleJamaisLue> cles = clesJamaisLues(racine, limiteLignes, &nombre);
  if (estProcesseurMaitre()) imprime(cles, nombre);
}

void signaleClesJamaisLuesSansEchange(const ManagerDeFichier& racine)
{
  if (!collectif::seulProcessus()) return;
  std::size_t nombre = 0;
  const std::vector<CleJamaisLue> cles = liste(racine, limiteLignes, &nombre, false);
  imprime(cles, nombre);
}
