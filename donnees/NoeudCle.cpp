#include "donnees/NoeudCle.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

NoeudCle::NoeudCle(std::string n, std::string f, std::int32_t d, std::int32_t fi)
  : fichier(std::move(f)), nom(std::move(n)), debut(d), fin(fi)
{
}

// The children are taken apart level by level through one work list, so that
// freeing a tree of any depth uses no stack beyond this frame.
NoeudCle::~NoeudCle()
{
  std::vector<std::unique_ptr<NoeudCle>> aLiberer;
  for (EntreeEnfant& e : enfants) aLiberer.push_back(std::move(e.noeud));
  enfants.clear();
  while (!aLiberer.empty()) {
    std::unique_ptr<NoeudCle> n = std::move(aLiberer.back());
    aLiberer.pop_back();
    for (EntreeEnfant& e : n->enfants) aLiberer.push_back(std::move(e.noeud));
    n->enfants.clear();
  }
}

NoeudCle::Nature NoeudCle::nature() const
{
  if (!fichier.empty()) return contenuLu ? Nature::Inclusion : Nature::LienExterne;
  return enfants.empty() ? Nature::Valeur : Nature::Bloc;
}

void NoeudCle::ajouteEnfant(std::unique_ptr<NoeudCle> enfant)
{
  EntreeEnfant entree;
  entree.noeud = std::move(enfant);
  entree.rang = static_cast<int>(enfants.size());
  enfants.push_back(std::move(entree));
  estTrie = false;
}

NoeudCle* NoeudCle::donneEnfant(int i) const
{
  if (i < 0 || i >= nombreEnfants()) return nullptr;
  return enfants[i].noeud.get();
}

void NoeudCle::construitGroupes()
{
  groupes.clear();
  const int n = nombreEnfants();
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && enfants[j].noeud->nom == enfants[i].noeud->nom) ++j;
    groupes.emplace_back(i, j - i);
    i = j;
  }
}

void NoeudCle::trie()
{
  if (ordreInsertion) {
    std::sort(enfants.begin(), enfants.end(),
              [](const EntreeEnfant& a, const EntreeEnfant& b) { return a.rang < b.rang; });
    construitGroupes();
    estTrie = false;
    return;
  }
  // By name (byte-wise), equal names in insertion order: index i of a name is
  // its i-th occurrence in the file.
  std::sort(enfants.begin(), enfants.end(), [](const EntreeEnfant& a, const EntreeEnfant& b) {
    const int c = a.noeud->nom.compare(b.noeud->nom);
    return c < 0 || (c == 0 && a.rang < b.rang);
  });
  construitGroupes();
  estTrie = true;
}

void NoeudCle::ordreParInsertion(bool actif)
{
  ordreInsertion = actif;
  estTrie = false;
}

NoeudCle* NoeudCle::chercheEnfant(const std::string& composante)
{
  std::string nomCherche = composante;
  long indice = 0;
  const std::size_t crochet = composante.find('[');
  if (crochet != std::string::npos) {
    nomCherche = composante.substr(0, crochet);
    // Like strtol in base 10: optional sign, digits up to the first other
    // character; no digits give 0.
    indice = std::strtol(composante.c_str() + crochet + 1, nullptr, 10);
  }
  if (!estTrie) trie();

  auto it = std::lower_bound(groupes.begin(), groupes.end(), nomCherche,
                             [this](const std::pair<int, int>& g, const std::string& n) {
                               return enfants[g.first].noeud->nom.compare(n) < 0;
                             });
  if (it == groupes.end() || enfants[it->first].noeud->nom != nomCherche) {
    noteAbsent(nomCherche);
    return nullptr;
  }
  if (indice < 0 || indice >= it->second) return nullptr;
  return enfants[it->first + indice].noeud.get();
}

void NoeudCle::noteAbsent(const std::string& nomCherche)
{
  // A handful is enough to name a miswritten key; the bound keeps a lookup
  // loop over generated names from growing the node.
  constexpr std::size_t retenus = 64;
  if (cherchesAbsents.size() >= retenus || nomCherche.empty()) return;
  if (std::find(cherchesAbsents.begin(), cherchesAbsents.end(), nomCherche) == cherchesAbsents.end())
    cherchesAbsents.push_back(nomCherche);
}

int NoeudCle::compteEnfantsNommes(const std::string& nomEnfant) const
{
  return static_cast<int>(std::count_if(enfants.begin(), enfants.end(), [&](const EntreeEnfant& e) {
    return e.noeud->nom == nomEnfant;
  }));
}

void NoeudCle::detruitEnfants()
{
  NoeudCle temporaire;
  temporaire.enfants.swap(enfants);
  groupes.clear();
  estTrie = false;
}

void afficheNoeud(std::ostream& flux, const NoeudCle* noeud, int niveau)
{
  if (niveau > 0) flux << std::string(static_cast<std::size_t>(niveau), '\t');
  flux << noeud->donneNom();
  const bool lien = !noeud->donneFichier().empty();
  if (lien) flux << '(' << noeud->donneFichier() << ')';
  if (noeud->estDansTemporaire())
    flux << '<' << noeud->donneDebut() << ',' << noeud->donneFin() << '>';
  else if (!lien)
    flux << '[' << noeud->donneDebut() << ',' << noeud->donneFin() << ']';
  flux << '\n';
}

// Depth first through a work list (no recursion, whatever the depth).
void afficheArbreCle(std::ostream& flux, const NoeudCle* noeud)
{
  if (!noeud) return;
  std::vector<std::pair<const NoeudCle*, int>> pile{{noeud, 0}};
  while (!pile.empty()) {
    const auto [n, niveau] = pile.back();
    pile.pop_back();
    afficheNoeud(flux, n, niveau);
    for (int i = n->nombreEnfants() - 1; i >= 0; --i) pile.emplace_back(n->donneEnfant(i), niveau + 1);
  }
}
