/*
 * Writes one process's mesh, ghosts included, as a pair of text files: the mesh itself, and a key
 * file that names it and tells which nodes are shared. Both use one numbering, own nodes 1 to N
 * followed by the ghosts, so node lines, element rows and codes agree. Ghost coordinates are
 * refreshed first, and both files are prepared before either is put in place. Failures give a
 * warning and the returned value.
 */
#include "parallele/MaillageT.h"

#include "parallele/ListeChainee.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <ostream>
#include <string>
#include <vector>

namespace KvPartitionnement {

bool MaillageT::ecrireMaillageLocal(const char* fichier)
{
  // Done before the name is checked, so a refused name does not make this process skip the
  // exchange.
  echangeCoordonneesExternes();
  const std::string nomCles(fichier ? fichier : "");
  if (nomCles.size() < 3) return Avertissement("Erreur : ecrireMaillageLocal : nom de fichier \"%s\" trop court\n",
                                              nomCles.c_str());
  const std::string nomMaillage = nomCles.substr(0, nomCles.size() - 2);
  const int N = nbNoeuds, G = nbNoeudsExternes, d = dimension, v = nbSommets;
  const int nbVolumes = nbElementsLocaux();
  const PairOO<int, int>* fantomes = Equi.get();
  const double* xFantomes = coordonneesExternes.get();

  // A vertex in the file's numbering: own nodes 1..N, then the ghosts.
  auto numero = [&](const PairOO<int, int>& s) {
    if (s.proc == rang) return s.numero;
    const int local = numeroLocalNoeud(s.numero, s.proc);
    // Ghost g has local number premierIndice + N + g and becomes N + 1 + g.
    return local < 0 ? -1 : N + 1 + (local - premierIndice - N);
  };

  FichierAtomique maillageTexte(nomMaillage);
  FichierAtomique cles(nomCles);
  if (!maillageTexte.ouvert() || !cles.ouvert())
    return Avertissement("Erreur : ecrireMaillageLocal : impossible de creer %s\n", nomCles.c_str());

  std::ostream& m = maillageTexte.flux();
  m << N + G << " " << d << " " << nbElements << " " << v << "\n";
  for (int k = 1; k <= N; ++k) {
    const double* x = donneCoordonneesNoeud(k);
    for (int j = 0; j < d; ++j) m << (j ? " " : "") << x[j];
    m << "\n";
  }
  for (int g = 0; g < G; ++g) {
    for (int j = 0; j < d; ++j) m << (j ? " " : "") << (xFantomes ? xFantomes[g * d + j] : 0.0);
    m << "\n";
  }
  for (int e = 0; e < nbElements; ++e) {
    const PairOO<int, int>* s = donneSommetsElement(e);
    const bool face = e >= nbVolumes;
    for (int j = 0; j < (face ? v - 1 : v); ++j) m << (j ? " " : "") << numero(s[j]);
    m << (face ? " 0\n" : "\n");
  }

  // Shared nodes: an own node another process holds, and every ghost.
  NoeudListe** procs = donneProcsNoeuds();
  std::ostream& c = cles.flux();
  c << "s={ }\n{ M: " << nomMaillage << " }\n{ S= " << N + G << "\n";
  std::vector<int> partages;
  int suivant = 0;
  for (int k = 1; k <= N; ++k) {
    const bool partage = procs && procs[k];
    if (partage) partages.push_back(k);
    // Code -s points to the s-th line of the B block, so that block must list the shared own nodes
    // first and then the ghosts, in this same order.
    c << (partage ? -(++suivant) : 0) << "\n";
  }
  for (int g = 0; g < G; ++g) c << -(++suivant) << "\n";
  c << "}\n{ B= " << suivant << "\n";
  for (int k : partages) c << k << " " << rang << "\n";
  for (int g = 0; g < G; ++g) c << fantomes[g].numero << " " << fantomes[g].proc << "\n";
  c << "}\n{ Qualite= }\n";

  if (!maillageTexte.prepare() || !cles.prepare() || !maillageTexte.remplace() || !cles.remplace())
    return Avertissement("Erreur : ecrireMaillageLocal : l'ecriture de %s a echoue\n", nomCles.c_str());
  return true;
}

} // namespace KvPartitionnement
