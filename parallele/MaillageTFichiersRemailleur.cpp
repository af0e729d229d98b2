// A process's part with its ghost layer written in the mesher's file form
// (a text mesh file and a keyword container naming it, with the node codes
// and the interface nodes), and the diagnostic dump of the whole mesh in a
// global numbering with this process's interfaces.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "parallele/ContexteParallele.h"
#include "parallele/KwdObj.h"
#include "parallele/ListeChainee.h"
#include "parallele/TamponEchange.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KvPartitionnement {

namespace {

// A file the mesher needs that cannot be written ends the run (each process
// writes its own: ErreurFatale stops them all); what was written stays.
[[noreturn]] void ecritureRefusee(const std::string& fichier, const char* operation)
{
  // Saved first, because the warning's own output may change errno.
  const int raison = errno;
  Avertissement("Attention : %s : impossible d'ecrire le fichier %s\n", operation, fichier.c_str());
  ecritureImpossible(fichier, raison);
}

void ecritOuPrevient(const std::string& fichier, const std::string& contenu, const char* operation)
{
  if (!ecritFichierAtomique(fichier, contenu)) ecritureRefusee(fichier, operation);
}

// Appends the text to the file (created when absent) in one atomic write.
void ajouteOuPrevient(const std::string& fichier, const std::string& texte, const char* operation)
{
  if (!ajouteFichierAtomique(fichier, texte)) ecritureRefusee(fichier, operation);
}

} // namespace

// Gives the codes for nodes 1 to N + G; entry 0 is unused. Unshared own nodes get 0, shared ones
// -1 to -S, and the ghosts go on from -(S + 1). With N = 4, nodes 2 and 4 shared and G = 2, the
// codes are 0, -1, 0, -2, -3, -4. Returns S, without the ghosts. With no sharing lists, own nodes
// all get 0.
int MaillageT::codesRemailleur(std::vector<int>& codes) const
{
  const int N = nbNoeuds;
  const int G = nbNoeudsExternes;
  codes.assign(static_cast<std::size_t>(N) + G + 1, 0);
  int S = 0;
  for (int k = 1; k <= N; ++k)
    if (!procsNoeuds.empty() && procsNoeuds[static_cast<std::size_t>(k)] != nullptr)
      codes[static_cast<std::size_t>(k)] = -(++S);
  for (int g = 0; g < G; ++g) codes[static_cast<std::size_t>(N) + 1 + g] = -(S + 1 + g);
  return S;
}

// Appends the S block to an existing container, or creates the file. With avecFantomes at 0 the
// block stops after the own nodes, and the ghosts' codes are left out of both the count and the
// list.
void MaillageT::ajouteBlocCodes(const std::string& fichier, int avecFantomes) const
{
  std::vector<int> codes;
  codesRemailleur(codes);
  const int nb = nbNoeuds + (avecFantomes ? nbNoeudsExternes : 0);
  std::ostringstream bloc;
  bloc << "{ S= " << nb << '\n';
  for (int k = 1; k <= nb; ++k) bloc << codes[static_cast<std::size_t>(k)] << '\n';
  bloc << "}\n{ Qualite= }\n";
  ajouteOuPrevient(fichier, bloc.str(), "ajouteBlocCodes");
}

// Fills sortie from index 1 and leaves sortie[0] alone, so the array needs one entry more than the
// returned count. That count is N + G with tousLesNoeuds, otherwise the number of shared own nodes
// plus ghosts. In that second case the node numbers are lost and only the codes remain, in node
// order.
int MaillageT::remplitCodes(int* sortie, int tousLesNoeuds) const
{
  std::vector<int> codes;
  codesRemailleur(codes);
  int compte = 0;
  for (std::size_t k = 1; k < codes.size(); ++k)
    if (tousLesNoeuds || codes[k] < 0) {
      ++compte;
      sortie[compte] = codes[k];
    }
  std::printf("Sortie de Ajouter S : cpt = %d _DynNbN+_NbNs = %d _NbNext = %d\n", compte, nbNoeuds + premierIndice,
              nbNoeudsExternes);
  return compte;
}

// valeurs needs premierIndice + N entries, own nodes only. The ghosts' values come through an
// exchange, so the neighbouring processes have to make the call as well.
void MaillageT::ajouteBlocValeurs(const std::string& fichier, const double* valeurs)
{
  const char* operation = "ajouteBlocValeurs";
  if (!valeurs) ErreurFatale("Erreur : %s : pas de valeurs aux noeuds\n", operation);
  const int N = nbNoeuds;
  const int G = nbNoeudsExternes;
  // The ghosts' values from their owners, after the own nodes'.
  std::vector<double> tout(static_cast<std::size_t>(premierIndice) + N + G, 0.0);
  std::copy(valeurs, valeurs + premierIndice + N, tout.begin());
  ExporteVersMaillage(tout.data(), 1, MPI_DOUBLE);
  std::ostringstream bloc;
  bloc << "{ H= " << N + G << '\n';
  // The k-th node written sits at k + premierIndice - 1: with numbering from 1 the first value is
  // tout[1] and slot 0 is skipped, with numbering from 0 it is tout[0].
  for (int k = 1; k <= N + G; ++k) bloc << tout[static_cast<std::size_t>(k + premierIndice - 1)] << '\n';
  bloc << "}\n";
  ajouteOuPrevient(fichier, bloc.str(), operation);
}

// Reads the own nodes' values from the archive's H block, then hands over to the overload above. A
// missing block, a short count or an unreadable value ends the run before anything is written.
// Values beyond the own nodes are read but not used.
void MaillageT::ajouteBlocValeurs(const std::string& fichier, KwdObj& archive)
{
  const char* operation = "ajouteBlocValeurs";
  // Values of nodes 0..nbNoeuds: the block must hold at least that many.
  std::vector<double> valeurs;
  bool lu = false;
  if (std::istream* flux = archive.existe("H") ? archive.ouvreLecture("H") : nullptr) {
    // Stays negative if there is no stream to read from; a failed read is caught by the stream
    // test that follows, so no vector is sized from a bad count.
    long long nb = -1;
    *flux >> nb;
    if (*flux && nb >= static_cast<long long>(premierIndice) + nbNoeuds && nb < INT_MAX) {
      valeurs.resize(static_cast<std::size_t>(nb));
      for (double& x : valeurs) *flux >> x;
      // Tested after the whole loop: one value that cannot be read leaves the stream failed, which
      // refuses the complete block.
      lu = static_cast<bool>(*flux);
    }
    archive.fermeLecture("H", flux);
  }
  if (!lu)
    ErreurFatale("Erreur : %s : le bloc H de %s manque ou ne donne pas les valeurs des %d noeuds\n", operation,
                 archive.donneFichier().c_str(), nbNoeuds);
  ajouteBlocValeurs(fichier, valeurs.data());
}

void MaillageT::ajouter_H(double* valeurs, double* sortie)
{
  Avertissement("Attention fonction obsolette : ajouter_H, remplacee par ExporteVersMaillage(valeurs, 1, "
                "MPI_DOUBLE, sortie)\n");
  ExporteVersMaillage(valeurs, 1, MPI_DOUBLE, sortie);
}

void MaillageT::ajouter_S(int* valeurs, int* sortie)
{
  Avertissement("Attention fonction obsolette : ajouter_S, remplacee par ExporteVersMaillage(valeurs, 1, MPI_INT, "
                "sortie)\n");
  ExporteVersMaillage(valeurs, 1, MPI_INT, sortie);
}

namespace {

// The mesh file's name from the container's: without its final ".r" (the name
// must end in ".t.r"), or, with drapeau 1, its last five characters replaced
// by "t.r". The two files never share a name.
std::string nomMaillageRemailleur(const std::string& nom, int drapeau, const char* operation)
{
  std::string maillage;
  if (drapeau == 1) {
    if (nom.size() < 5)
      ErreurFatale("Erreur : %s : le nom de fichier \"%s\" a moins de cinq caracteres\n", operation, nom.c_str());
    // For example "part.00.kw" loses "00.kw" and becomes "part.t.r".
    maillage = nom.substr(0, nom.size() - 5) + "t.r";
  } else {
    const std::string suffixe = ".t.r";
    // The <= also refuses a name that is nothing but the suffix. An accepted "piece.t.r" gives
    // "piece.t".
    if (nom.size() <= suffixe.size() || nom.compare(nom.size() - suffixe.size(), suffixe.size(), suffixe) != 0)
      ErreurFatale("Erreur : %s : le nom de fichier \"%s\" ne finit pas par .t.r\n", operation, nom.c_str());
    maillage = nom.substr(0, nom.size() - 2);
  }
  if (maillage == nom)
    ErreurFatale("Erreur : %s : le fichier de maillage et le conteneur porteraient le meme nom \"%s\"\n", operation,
                 nom.c_str());
  return maillage;
}

// How a container names its mesh file: by the name alone, since a container's
// references are read relative to its own folder (and the two files always
// share one).
std::string referenceMaillage(const std::string& nomMaillage)
{
  // "sortie/piece.t" is referred to as "piece.t"; a name without a slash is used whole.
  const std::size_t barre = nomMaillage.find_last_of('/');
  return barre == std::string::npos ? nomMaillage : nomMaillage.substr(barre + 1);
}

} // namespace

// Builds the mesh text shared by the writers below: a header, own nodes, ghosts, element rows,
// then faces that are only listed. Ghost coordinates are fetched from their owners during the
// call, so neighbouring processes must call it together. formatC changes the number layout and
// spacing, not the content.
std::string MaillageT::texteMaillageRemailleur(bool formatC, const char* operation)
{
  if (premierIndice != 1 || !coordonnees || (nbElements > 0 && !SimpletB::connectivite))
    ErreurFatale("Erreur : %s : le maillage du processus %d n'a pas de noeuds numerotes depuis 1 avec "
                 "coordonnees et connectivite\n", operation, rang);
  verifieVoisNoeuds(operation);
  // Without these lists codesRemailleur would give code 0 to own nodes that other processes hold.
  // A process with no neighbour does not need them.
  if (procsNoeuds.empty() && voisinsReception->donneNbVois() > 0)
    ErreurFatale("Erreur : %s : les listes de partage des noeuds n'existent pas (reconstruitProcsNoeuds)\n",
                 operation);
  const int N = nbNoeuds;
  const int G = nbNoeudsExternes;
  const int d = dimension;
  const int v = nbSommets;

  // The ghosts' coordinates from their owners.
  TamponEchange<double> envoi(d, *voisinsReception);
  TamponEchange<double> recus(d, *voisinsEnvoi);
  // Receives are posted before the sends, and the wait on them must finish before recus is read
  // for the ghost lines.
  RequetesEchange requetesRecues = recus.recevoir();
  envoieCoordonneesPartagees(envoi, operation);
  RequetesEchange requetesEnvoyees = envoi.envoyer();
  recus.attendre(requetesRecues);

  // Local number of a vertex: own k stays k, ghost g is N + 1 + g.
  auto numeroLocal = [&](const PairOO<int, int>& p) {
    // The closing 0 of an appended face row carries this process's rank, so it passes through here
    // unchanged and is written as 0.
    if (p.proc == rang) return p.numero;
    const int g = rechercheDichotomiquePaire(p, G, Equi.get());
    if (g < 0)
      ErreurFatale("Erreur : %s : le noeud <%d %d> n'est pas dans la liste des noeuds fantomes\n", operation,
                   p.numero, p.proc);
    return N + 1 + g;
  };
  char tampon[64];
  auto reel = [&](double x, bool dernier) {
    // 1.5 gives 1.50000000e+00, exactly 14 characters; a negative number takes 15 and shifts its
    // line by one.
    std::snprintf(tampon, sizeof tampon, dernier ? "%14.8e\n" : "%14.8e ", x);
    return std::string(tampon);
  };

  // Own nodes, ghosts, rows, then the listed boundary faces.
  const int nbFacesListe = facesFrontiere ? nbFacesFrontiere : 0;
  std::ostringstream texte;
  texte << N + G << ' ' << d << ' ' << nbElements + nbFacesListe << ' ' << v << '\n';
  auto ecritPoint = [&](const double* x) {
    for (int j = 0; j < d; ++j) {
      if (formatC) texte << reel(x[j], j == d - 1);
      else texte << (j ? " " : "") << x[j];
    }
    if (!formatC) texte << '\n';
  };
  for (int k = 1; k <= N; ++k) ecritPoint(donneCoordonneesNoeud(k));
  // Entry g of the receive buffer goes with Equi[g], which makes this line node N + 1 + g, the
  // number numeroLocal gives.
  for (int g = 0; g < G; ++g) ecritPoint(recus.entite(g));
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  for (int e = 0; e < nbElements; ++e) {
    for (int i = 0; i < v; ++i) {
      const int x = numeroLocal(t[static_cast<std::ptrdiff_t>(e) * v + i]);
      if (formatC) texte << x << ' ';
      else texte << (i ? " " : "") << x;
    }
    texte << '\n';
  }
  for (int f = 0; f < nbFacesListe; ++f) {
    for (int i = 0; i < v - 1; ++i)
      texte << numeroLocal(facesFrontiere[static_cast<std::ptrdiff_t>(f) * (v - 1) + i]) << ' ';
    texte << (formatC ? "0 \n" : "0\n");
  }
  // The send buffer has to outlive its requests, so they are completed before envoi goes out of
  // scope.
  envoi.attendre(requetesEnvoyees);
  return texte.str();
}

// Writes the full pair: the mesh, and a container with its reference, the node codes and the
// interface nodes. The name is checked before the exchange begins. Neighbouring processes must
// take part, because of texteMaillageRemailleur.
void MaillageT::ecrireFichiersRemailleur(const std::string& nom)
{
  const char* operation = "ecrireFichiersRemailleur";
  const std::string nomMaillage = nomMaillageRemailleur(nom, 0, operation);
  const std::string maillage = texteMaillageRemailleur(false, operation);
  const int N = nbNoeuds;
  const int G = nbNoeudsExternes;

  // The container: codes of the own nodes (-s for the s-th shared one) and
  // of the ghosts, then the locked nodes as (number, owner) in code order.
  std::vector<int> codes;
  const int S = codesRemailleur(codes);
  std::ostringstream conteneur;
  conteneur << "s={ }\n{ M: " << referenceMaillage(nomMaillage) << " }\n{ S= " << N + G << '\n';
  for (int k = 1; k <= N + G; ++k) conteneur << codes[static_cast<std::size_t>(k)] << '\n';
  // Line s of this block describes the node coded -s: the S shared own nodes in increasing number,
  // then the ghosts in Equi order, the order in which codesRemailleur hands out codes.
  conteneur << "}\n{ B= " << S + G << '\n';
  for (int k = 1; k <= N; ++k)
    if (codes[static_cast<std::size_t>(k)] < 0) conteneur << k << ' ' << rang << '\n';
  for (int g = 0; g < G; ++g) conteneur << Equi[g].numero << ' ' << Equi[g].proc << '\n';
  conteneur << "}\n{ Qualite= }\n";

  // Each process writes its own pair.
  ecritOuPrevient(nomMaillage, maillage, operation);
  ecritOuPrevient(nom, conteneur.str(), operation);
}

// The container written here holds only the mesh reference. Codes and values can be added to it
// afterwards with ajouteBlocCodes and ajouteBlocValeurs, which append.
void MaillageT::ecrireMaillageRemailleur(const std::string& nom, int drapeau)
{
  const char* operation = "ecrireMaillageRemailleur";
  const std::string nomMaillage = nomMaillageRemailleur(nom, drapeau, operation);
  ecritOuPrevient(nomMaillage, texteMaillageRemailleur(false, operation), operation);
  ecritOuPrevient(nom, "{ M: " + referenceMaillage(nomMaillage) + " }\n", operation);
}

// Takes the mesh name by the five-character rule whatever the ending of nom, and writes
// coordinates with fixed digits.
void MaillageT::ecrireMaillageRemailleurC(const std::string& nom)
{
  const char* operation = "ecrireMaillageRemailleurC";
  const std::string nomMaillage = nomMaillageRemailleur(nom, 1, operation);
  ecritOuPrevient(nomMaillage, texteMaillageRemailleur(true, operation), operation);
  ecritOuPrevient(nom, "{ M: " + referenceMaillage(nomMaillage) + " }\n", operation);
}

// Numbers the nodes of all processes in one sequence, rank after rank, and writes two files per
// process: all the nodes with this process's elements, and its interfaces. The gathers are
// collective, so every rank must call it. Returns 0; failures end the run.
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
  // Own node k of process p has global number decalages[p] + k. Counts 4, 3, 5 give offsets 0, 4,
  // 7, 12, so node 2 of process 1 is global node 6.
  std::vector<int> decalages(static_cast<std::size_t>(P) + 1, 0);
  for (int p = 0; p < P; ++p) {
    // Summed in 64 bits and tested before narrowing, because the gather below takes its counts and
    // displacements as int.
    const long long somme = static_cast<long long>(decalages[p]) + comptes[p];
    if (comptes[p] < 0 || somme * d >= INT_MAX)
      ErreurFatale("Erreur : %s : %lld noeuds en tout, trop pour un seul tableau\n", operation, somme);
    decalages[p + 1] = static_cast<int>(somme);
  }
  const int total = decalages[P];
  // One slot more than there are nodes, so a global number indexes the array directly and slot 0
  // stays unused.
  std::vector<double> x(static_cast<std::size_t>(total + 1) * d, 0.0);
  if (P > 1) {
    std::vector<int> nbValeurs(static_cast<std::size_t>(P)), debuts(static_cast<std::size_t>(P));
    for (int p = 0; p < P; ++p) {
      nbValeurs[p] = comptes[p] * d;
      // The + 1 skips slot 0 here, as coordonnees.get() + d does on the sending side. With d = 3
      // and offset 4, process 1 starts at value 15.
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
  // Counts only the faces still in the list. Appended ones are part of the element count in the
  // header, and this number is then 0.
  un << nbFacesListe << '\n';
  // File numbers start at 1: rank 0 writes base.s1 and base.i1.
  const std::string fichierUn = base + ".s" + std::to_string(moi + 1);
  std::printf("%s\n", fichierUn.c_str());
  std::fflush(stdout);
  ecritOuPrevient(fichierUn, un.str(), operation);

  // 4-5. File two: the processes sharing nodes with this one, and per
  // process the shared nodes in increasing global number.
  std::vector<int> partages(static_cast<std::size_t>(P), 0);
  // The three calls depend on their order: the counts per process give the size of locaux, the
  // list call then fills it, and the lists can be released once it has been copied out.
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
    // A local number up to N is an own node, a larger one a ghost: with N = 10, 12 is Equi[1].
    // Going through the owner gives both processes the same global number for a shared node.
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
