// A process's part with its ghost layer written in the mesher's file form
// (a text mesh file and a keyword container naming it, with the node codes
// and the interface nodes), and the diagnostic dump of the whole mesh in a
// global numbering with this process's interfaces.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/TamponEchange.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace KvPartitionnement {

namespace {

void ecritOuPrevient(const std::string& fichier, const std::string& contenu, const char* operation)
{
  if (!ecritFichierAtomique(fichier, contenu))
    Avertissement("Attention : %s : impossible d'ecrire le fichier %s\n", operation, fichier.c_str());
}

} // namespace

void MaillageT::ecrireFichiersRemailleur(const std::string& nom)
{
  const char* operation = "ecrireFichiersRemailleur";
  // The mesh file is the container's name without its final ".r".
  const std::string suffixe = ".t.r";
  if (nom.size() <= suffixe.size() || nom.compare(nom.size() - suffixe.size(), suffixe.size(), suffixe) != 0)
    ErreurFatale("Erreur : %s : le nom de fichier \"%s\" ne finit pas par .t.r\n", operation, nom.c_str());
  if (premierIndice != 1 || !coordonnees || (nbElements > 0 && !SimpletB::connectivite))
    ErreurFatale("Erreur : %s : le maillage du processus %d n'a pas de noeuds numerotes depuis 1 avec "
                 "coordonnees et connectivite\n", operation, rang);
  verifieVoisNoeuds(operation);
  if (procsNoeuds.empty() && voisinsReception->donneNbVois() > 0)
    ErreurFatale("Erreur : %s : les listes de partage des noeuds n'existent pas (reconstruitProcsNoeuds)\n",
                 operation);
  const std::string nomMaillage = nom.substr(0, nom.size() - 2);
  const int N = nbNoeuds;
  const int G = nbNoeudsExternes;
  const int d = dimension;
  const int v = nbSommets;

  // 1. The ghosts' coordinates from their owners.
  TamponEchange<double> envoi(d, *voisinsReception);
  TamponEchange<double> recus(d, *voisinsEnvoi);
  RequetesEchange requetesRecues = recus.recevoir();
  envoieCoordonneesPartagees(envoi, operation);
  RequetesEchange requetesEnvoyees = envoi.envoyer();
  recus.attendre(requetesRecues);

  // Local number of a vertex: own k stays k, ghost g is N + 1 + g.
  auto numeroLocal = [&](const PairOO<int, int>& p) {
    if (p.proc == rang) return p.numero;
    const int g = rechercheDichotomiquePaire(p, G, Equi.get());
    if (g < 0)
      ErreurFatale("Erreur : %s : le noeud <%d %d> n'est pas dans la liste des noeuds fantomes\n", operation,
                   p.numero, p.proc);
    return N + 1 + g;
  };

  // 3. The mesh file: own nodes, ghosts, rows, then the listed boundary faces.
  const int nbFacesListe = facesFrontiere ? nbFacesFrontiere : 0;
  std::ostringstream maillage;
  maillage << N + G << ' ' << d << ' ' << nbElements + nbFacesListe << ' ' << v << '\n';
  auto ecritPoint = [&](const double* x) {
    for (int j = 0; j < d; ++j) maillage << (j ? " " : "") << x[j];
    maillage << '\n';
  };
  for (int k = 1; k <= N; ++k) ecritPoint(donneCoordonneesNoeud(k));
  for (int g = 0; g < G; ++g) ecritPoint(recus.entite(g));
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  for (int e = 0; e < nbElements; ++e) {
    for (int i = 0; i < v; ++i) maillage << (i ? " " : "") << numeroLocal(t[static_cast<std::ptrdiff_t>(e) * v + i]);
    maillage << '\n';
  }
  for (int f = 0; f < nbFacesListe; ++f) {
    for (int i = 0; i < v - 1; ++i)
      maillage << numeroLocal(facesFrontiere[static_cast<std::ptrdiff_t>(f) * (v - 1) + i]) << ' ';
    maillage << "0\n";
  }

  // The container: codes of the own nodes (-s for the s-th shared one) and
  // of the ghosts, then the locked nodes as (number, owner) in code order.
  std::ostringstream conteneur;
  conteneur << "s={ }\n{ M: " << nomMaillage << " }\n{ S= " << N + G << '\n';
  std::ostringstream bloques;
  int S = 0;
  for (int k = 1; k <= N; ++k) {
    const bool partage = !procsNoeuds.empty() && procsNoeuds[static_cast<std::size_t>(k)] != nullptr;
    conteneur << (partage ? -(++S) : 0) << '\n';
    if (partage) bloques << k << ' ' << rang << '\n';
  }
  for (int g = 0; g < G; ++g) {
    conteneur << -(S + 1 + g) << '\n';
    bloques << Equi[g].numero << ' ' << Equi[g].proc << '\n';
  }
  conteneur << "}\n{ B= " << S + G << '\n' << bloques.str() << "}\n{ Qualite= }\n";

  // Each process writes its own pair.
  ecritOuPrevient(nomMaillage, maillage.str(), operation);
  ecritOuPrevient(nom, conteneur.str(), operation);
  envoi.attendre(requetesEnvoyees);
}

int MaillageT::ecrireDomainesGlobaux(const std::string& base)
{
  const char* operation = "ecrireDomainesGlobaux";
  if (premierIndice != 1 || !coordonnees || (nbElements > 0 && !SimpletB::connectivite))
    ErreurFatale("Erreur : %s : le maillage du processus %d n'a pas de noeuds numerotes depuis 1 avec "
                 "coordonnees et connectivite\n", operation, rang);
  const int N = nbNoeuds;
  const int d = dimension;
  const int v = nbSommets;
  const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;

  // 1-2. Own-node counts, offsets and every process's coordinates.
  std::vector<int> comptes(static_cast<std::size_t>(P), N);
  if (P > 1) MPI_Allgather(&N, 1, MPI_INT, comptes.data(), 1, MPI_INT, contexteParallele->donneCommunicateur());
  std::vector<int> decalages(static_cast<std::size_t>(P) + 1, 0);
  for (int p = 0; p < P; ++p) {
    const long long somme = static_cast<long long>(decalages[p]) + comptes[p];
    if (comptes[p] < 0 || somme * d >= INT_MAX)
      ErreurFatale("Erreur : %s : %lld noeuds en tout, trop pour un seul tableau\n", operation, somme);
    decalages[p + 1] = static_cast<int>(somme);
  }
  const int total = decalages[P];
  std::vector<double> x(static_cast<std::size_t>(total + 1) * d, 0.0);
  if (P > 1) {
    std::vector<int> nbValeurs(static_cast<std::size_t>(P)), debuts(static_cast<std::size_t>(P));
    for (int p = 0; p < P; ++p) {
      nbValeurs[p] = comptes[p] * d;
      debuts[p] = (decalages[p] + 1) * d;
    }
    MPI_Allgatherv(coordonnees.get() + d, N * d, MPI_DOUBLE, x.data(), nbValeurs.data(), debuts.data(), MPI_DOUBLE,
                   contexteParallele->donneCommunicateur());
  } else {
    std::copy(coordonnees.get() + d, coordonnees.get() + static_cast<std::ptrdiff_t>(N + 1) * d, x.begin() + d);
  }
  const int moi = rang;
  if (moi < 0 || moi >= P) ErreurFatale("Erreur : %s : rang %d hors de 0..%d\n", operation, moi, P - 1);
  // The closing 0 of an appended face row names no node.
  auto global = [&](const PairOO<int, int>& p) {
    if (p.numero == 0) return 0;
    if (p.proc < 0 || p.proc >= P || p.numero < 0 || p.numero > comptes[p.proc])
      ErreurFatale("Erreur : %s : noeud <%d %d> inconnu\n", operation, p.numero, p.proc);
    return decalages[p.proc] + p.numero;
  };

  // 3. File one.
  std::ostringstream un;
  un << total << ' ' << nbElements << '\n';
  for (int k = 1; k <= total; ++k) {
    for (int j = 0; j < d; ++j) un << (j ? " " : "") << x[static_cast<std::size_t>(k) * d + j];
    un << '\n';
  }
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  for (int e = 0; e < nbElements; ++e) {
    for (int i = 0; i < v; ++i) un << (i ? " " : "") << global(t[static_cast<std::ptrdiff_t>(e) * v + i]);
    un << '\n';
  }
  const int nbFacesListe = facesFrontiere ? nbFacesFrontiere : 0;
  for (int f = 0; f < nbFacesListe; ++f) {
    for (int i = 0; i < v - 1; ++i) un << global(facesFrontiere[static_cast<std::ptrdiff_t>(f) * (v - 1) + i]) << ' ';
    un << '\n';
  }
  un << nbFacesListe << '\n';
  const std::string fichierUn = base + ".s" + std::to_string(moi + 1);
  std::printf("%s\n", fichierUn.c_str());
  std::fflush(stdout);
  ecritOuPrevient(fichierUn, un.str(), operation);

  // 4-5. File two: the processes sharing nodes with this one, and per
  // process the shared nodes in increasing global number.
  std::vector<int> partages(static_cast<std::size_t>(P), 0);
  const int nbVoisins = compteNoeudsInterfaces(partages.data());
  int nbPartages = 0;
  for (int c : partages) nbPartages += c;
  std::vector<int> locaux(static_cast<std::size_t>(nbPartages) + 1, 0);
  listeNoeudsInterfaces(partages.data(), locaux.data());
  libereListesNoeudsExternes();
  std::ostringstream deux;
  deux << moi + 1 << " numero du domaine relatif a ce fichier\n";
  deux << nbVoisins << " nombre de domaines voisins\n";
  for (int p = 0; p < P; ++p)
    if (partages[p]) deux << p + 1 << ' ';
  deux << " liste des domaines voisins\n";
  for (int p = 0; p < P; ++p)
    if (partages[p]) deux << partages[p] << ' ';
  deux << " nombre de noeuds communs\n";
  for (int i = 0; i < nbPartages; ++i) {
    const int l = locaux[static_cast<std::size_t>(i)];
    const PairOO<int, int> p = l <= N ? PairOO<int, int>(l, moi) : Equi[l - N - 1];
    deux << global(p) << '\n';
  }
  const std::string fichierDeux = base + ".i" + std::to_string(moi + 1);
  std::printf("%s\n", fichierDeux.c_str());
  std::fflush(stdout);
  ecritOuPrevient(fichierDeux, deux.str(), operation);
  return 0;
}

} // namespace KvPartitionnement
