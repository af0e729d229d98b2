// Domain files of the distributed mesh: each process saves its part as a text
// file "<base>.T" and a keyed container "<base>.Kwd" that points to it, and
// reads such a part back.
#include "parallele/MaillageT.h"

#include "donnees/FluxValeur.h"
#include "maillage/LectureMaillageTexte.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/KwdObj.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/LectureFlux.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <istream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace KvPartitionnement {

namespace {

int rangContexte(int parDefaut) { return contexteParallele ? contexteParallele->donneRang() : parDefaut; }

// Doubles read back by this system keep every bit.
constexpr int chiffresReels = std::numeric_limits<double>::max_digits10;

// Count c of the archive object `objet` followed by c ints into tableau[premier
// .. premier + c - 1]; c may not exceed `maximum`. Nothing happens when the
// object is absent (the caller has already filled the array with 1).
void litEntiersArchive(KwdObj& archive, const char* objet, int* tableau, int premier, int maximum)
{
  if (!archive.existe(objet)) return;
  // Held until the values are read, whatever ends the read.
  std::unique_ptr<std::istream> flux(archive.ouvreLecture(objet));
  if (!flux)
    ErreurFatale("Erreur : archive de domaine %s : l'objet %s ne peut pas etre lu\n", archive.donneFichier().c_str(),
                 objet);
  int c = 0;
  if (!(*flux >> c) || c < 0 || c > maximum)
    ErreurFatale("Erreur : archive de domaine %s : objet %s, nombre de valeurs illisible ou hors de 0..%d\n",
                 archive.donneFichier().c_str(), objet, maximum);
  for (int i = 0; i < c; ++i)
    if (!(*flux >> tableau[premier + i]))
      ErreurFatale("Erreur : archive de domaine %s : objet %s, valeur %d illisible ou objet tronque\n",
                   archive.donneFichier().c_str(), objet, i);
  archive.fermeLecture(objet, flux.release());
}

// Formatted input skips these (isspace in the C locale).
bool estBlanc(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool estChiffre(char c) { return c >= '0' && c <= '9'; }

// The next word of [p, fin), after blanks, into valeur when it is an int as
// `flux >> valeur` reads it (an optional sign, digits, in range) and ends
// at a blank or at fin; false otherwise, p unmoved. A word that formatted
// input would read otherwise, or only in part, is no concern of this
// function: the caller then reads with the stream.
bool entierCommeLeFlux(const char*& p, const char* fin, int& valeur)
{
  const char* q = p;
  while (q < fin && estBlanc(*q)) ++q;
  // from_chars takes a '-' but no '+'.
  const char* debut = q < fin && *q == '+' ? q + 1 : q;
  if (debut == fin || !(estChiffre(*debut) || (*debut == '-' && debut == q))) return false;
  // Up to nine digits, which no int overflows, are read here: the node
  // numbers and ranks that make most of a part. A sign or a longer number
  // goes to from_chars, which checks the range.
  int chiffres = 0, v = 0;
  const char* c = debut;
  for (; c < fin && chiffres < 9 && estChiffre(*c); ++c, ++chiffres) v = 10 * v + (*c - '0');
  if (chiffres > 0 && (c == fin || estBlanc(*c))) {
    valeur = v;
    p = c;
    return true;
  }
  const std::from_chars_result r = std::from_chars(debut, fin, valeur);
  if (r.ec != std::errc() || (r.ptr < fin && !estBlanc(*r.ptr))) return false;
  p = r.ptr;
  return true;
}

// The same for a double: an optional sign, digits with at most one point
// (one digit at least), an optional exponent with its digits, the whole
// word taken by from_chars to a finite value. Formatted input reads such a
// word whole and converts it with strtod; both round correctly, so the two
// values are the same double.
bool reelCommeLeFlux(const char*& p, const char* fin, double& valeur)
{
  const char* q = p;
  while (q < fin && estBlanc(*q)) ++q;
  const char* const mot = q;
  if (q < fin && (*q == '+' || *q == '-')) ++q;
  int chiffres = 0;
  for (; q < fin && estChiffre(*q); ++q) ++chiffres;
  if (q < fin && *q == '.')
    for (++q; q < fin && estChiffre(*q); ++q) ++chiffres;
  if (chiffres == 0) return false;
  if (q < fin && (*q == 'e' || *q == 'E')) {
    ++q;
    if (q < fin && (*q == '+' || *q == '-')) ++q;
    const char* const exposant = q;
    while (q < fin && estChiffre(*q)) ++q;
    if (q == exposant) return false;
  }
  if (q < fin && !estBlanc(*q)) return false;
  const std::from_chars_result r = std::from_chars(*mot == '+' ? mot + 1 : mot, q, valeur);
  if (r.ec != std::errc() || r.ptr != q || !std::isfinite(valeur)) return false;
  p = q;
  return true;
}

} // namespace

bool lireCommeNumeros(const std::string& nom)
{
  const std::size_t point = nom.rfind('.');
  if (point == std::string::npos) return true;
  if (point + 1 >= nom.size()) return true;
  return !std::isupper(static_cast<unsigned char>(nom[point + 1]));
}

// ---------------------------------------------------------------------------
// Writer

int MaillageT::ecrireDomaine(const std::string& base, const double* qualites) const
{
  const std::string nomT = base + ".T";
  const std::string nomKwd = base + ".Kwd";
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  const int avecFaces = facesFrontiere ? nbFacesFrontiere : 0;

  // Both files are written beside their targets and renamed only once both
  // are complete, the text file first: a failed save leaves the previous
  // domain whole, and the container never names a text file half written.
  FichierAtomique ecritureT(nomT), ecritureKwd(nomKwd);
  // A domain that cannot be saved ends the run (each process saves its own:
  // ErreurFatale stops them all); the temporaries go first, since the stop
  // runs no destructor.
  const auto echec = [&](const FichierAtomique& fichier) {
    const int raison = fichier.donneErreurSysteme();
    const std::string cible = fichier.donneCible();
    ecritureT.abandonne();
    ecritureKwd.abandonne();
    ecritureImpossible(cible, raison);
  };
  std::ostream& fichierT = ecritureT.flux();
  fichierT << std::setprecision(chiffresReels);
  fichierT << rangContexte(rang) << "\n";
  fichierT << nbNoeuds << " " << dimension << " " << nbElements + avecFaces << " " << nbSommets << "\n";
  for (int k = 1; k <= nbNoeuds; ++k) {
    const double* x = donneCoordonneesNoeud(k);
    for (int j = 0; j < dimension; ++j) fichierT << x[j] << " ";
    fichierT << "\n";
  }
  for (int e = 0; e < nbElements; ++e) {
    for (int v = 0; v < nbSommets; ++v) {
      const PairOO<int, int>& p = t[static_cast<std::ptrdiff_t>(e) * nbSommets + v];
      fichierT << p.numero << " " << p.proc << " ";
    }
    fichierT << "\n";
  }
  // Listed boundary faces: their vertices, then the (0, rang) that closes a
  // face row.
  for (int f = 0; f < avecFaces; ++f) {
    for (int v = 0; v < nbSommets - 1; ++v) {
      const PairOO<int, int>& p = facesFrontiere[static_cast<std::ptrdiff_t>(f) * (nbSommets - 1) + v];
      fichierT << p.numero << " " << p.proc << " ";
    }
    fichierT << "0 " << rang << "\n";
  }
  if (!ecritureT.prepare()) {
    Avertissement("Erreur : ecrireDomaine : le fichier %s n'a pas pu etre ecrit\n", nomT.c_str());
    echec(ecritureT);
  }

  // The container names the text file beside it by its file name alone: a
  // file named inside a container is found in the container's own folder.
  std::ostream& fichierKwd = ecritureKwd.flux();
  fichierKwd << std::setprecision(chiffresReels);
  fichierKwd << "s={ }\n";
  fichierKwd << "{ Mpar: " << std::filesystem::path(nomT).filename().string() << " }\n";
  if (qualites) {
    fichierKwd << "{ QualiteE= " << nbElements << "\n";
    for (int e = 0; e < nbElements; ++e) fichierKwd << qualites[e] << "\n";
    fichierKwd << "}\n";
  }
  if (!ecritureKwd.prepare()) {
    Avertissement("Erreur : ecrireDomaine : le fichier %s n'a pas pu etre ecrit\n", nomKwd.c_str());
    echec(ecritureKwd);
  }
  if (!ecritureT.remplace()) {
    Avertissement("Erreur : ecrireDomaine : le fichier %s n'a pas pu etre remplace\n", nomT.c_str());
    echec(ecritureT);
  }
  if (!ecritureKwd.remplace()) {
    Avertissement("Erreur : ecrireDomaine : le fichier %s n'a pas pu etre remplace\n", nomKwd.c_str());
    echec(ecritureKwd);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Readers

int MaillageT::litDomaine(std::istream& flux, const std::string& nom, bool numeros)
{
  // Numbers are read whole ("12x" is no 12, "3.0" is 3), and the caller gets
  // its stream back as it gave it.
  struct LocaleRendue {
    std::istream& flux;
    std::locale ancienne;
    ~LocaleRendue() { flux.imbue(ancienne); }
  } rendue{flux, flux.imbue(localeNombresEntiers())};
  const char* n = nom.c_str();
  const int nbProcesseurs = contexteParallele ? contexteParallele->donneNbProcesseurs() : INT_MAX;
  int r = 0, noeuds = 0, dim = 0, elements = 0, sommets = 0;
  if (!(flux >> r)) ErreurFatale("Erreur : fichier de domaine %s : rang illisible\n", n);
  if (r < 0 || r >= nbProcesseurs)
    ErreurFatale("Erreur : fichier de domaine %s : rang %d hors des processus du calcul\n", n, r);
  if (!(flux >> noeuds >> dim >> elements >> sommets))
    ErreurFatale("Erreur : fichier de domaine %s : en-tete illisible (nombre de noeuds, dimension, nombre de "
                 "lignes et sommets par ligne attendus)\n", n);
  if (noeuds < 0) ErreurFatale("Erreur : fichier de domaine %s : nombre de noeuds %d impossible\n", n, noeuds);
  if (dim < 1 || dim > 3) ErreurFatale("Erreur : fichier de domaine %s : dimension %d impossible (1, 2 ou 3)\n", n, dim);
  if (elements < 0) ErreurFatale("Erreur : fichier de domaine %s : nombre de lignes %d impossible\n", n, elements);
  if (sommets < 2 || sommets > 5)
    ErreurFatale("Erreur : fichier de domaine %s : %d sommets par ligne impossible (2 a 5)\n", n, sommets);
  if (static_cast<long long>(elements) * sommets > INT_MAX || static_cast<long long>(noeuds) + premierIndice > INT_MAX)
    ErreurFatale("Erreur : fichier de domaine %s : %d noeuds et %d lignes, trop grand\n", n, noeuds, elements);
  // Every number takes at least one character and one separator.
  const long long nbNombres = static_cast<long long>(noeuds) * dim +
                              static_cast<long long>(elements) * sommets * (numeros ? 1 : 2);
  const long long restants = octetsRestants(flux);
  if (restants >= 0 && 2 * nbNombres > restants + 1)
    ErreurFatale("Erreur : fichier de domaine %s : tronque, %d noeuds et %d lignes annonces mais seulement %lld "
                 "octets de donnees\n", n, noeuds, elements, restants);
  // Sizes are sound once the header passed: the tables are made for both
  // ways of reading below.
  fixeTailles(premierIndice, r, noeuds, dim, elements, sommets, n);
  alloueCoordonnees();
  alloueConnectivite();

  // A header that announces fewer numbers than follow would drop the rows
  // after the last it announces, or read rows as coordinates: the numbers
  // are counted first, up to the end of the file or of the container's
  // block. A shortfall is left to the reads, which name the line.
  auto refuseSurplus = [&](const std::streampos& debut, long long presents) {
    if (presents > nbNombres)
      ErreurFatale("Erreur : fichier de domaine %s : %d noeuds et %d lignes annonces par l'en-tete (ligne %d : %d "
                   "%d %d %d), soit %lld nombres, mais %lld nombres dans le fichier : des nombres suivent la "
                   "derniere ligne annoncee\n", n, noeuds, elements, ligneALaPosition(flux, debut), noeuds, dim,
                   elements, sommets, nbNombres, presents);
  };
  // The coordinates and rows parsed from the text [p, fin) that follows the
  // header: true when every number is one that formatted input reads the
  // same way and every check below passes, with the rows turned round in
  // `tournes` and `suite` just past the last number. The first word or
  // check that fails hands the whole text over to the stream reads, which
  // name the fault and its line.
  auto litTexte = [&](const char* p, const char* fin, int& tournes, const char*& suite) {
    for (int k = 1; k <= nbNoeuds; ++k) {
      double* x = donneCoordonneesNoeud(k);
      for (int j = 0; j < dimension; ++j)
        if (!reelCommeLeFlux(p, fin, x[j])) return false;
    }
    PairOO<int, int>* t = SimpletB::connectivite.get();
    const bool geometrie = nbSommets <= dimension + 1;
    tournes = 0;
    for (int e = 0; e < nbElements; ++e) {
      PairOO<int, int>* ligne = t + static_cast<std::ptrdiff_t>(e) * nbSommets;
      bool propre = geometrie;
      for (int v = 0; v < nbSommets; ++v) {
        PairOO<int, int> q(0, rang);
        if (!entierCommeLeFlux(p, fin, q.numero) || (!numeros && !entierCommeLeFlux(p, fin, q.proc))) return false;
        if (q.proc < 0 || q.proc >= nbProcesseurs) return false;
        const int plancher = (v == nbSommets - 1 && q.proc == rang) ? 0 : 1;
        if (q.numero < plancher || (q.proc == rang && q.numero > nbNoeuds)) return false;
        propre = propre && q.proc == rang && q.numero > 0;
        ligne[v] = q;
      }
      if (!propre) continue;
      const double* sommets[4];
      for (int v = 0; v < nbSommets; ++v) sommets[v] = donneCoordonneesNoeud(ligne[v].numero);
      const int etat = orienteLigne(ligne, sommets, nbSommets, dimension);
      if (etat < 0) return false;
      if (etat > 0) ++tournes;
    }
    suite = p;
    return true;
  };
  if (restants > 0) {
    const std::streampos debut = flux.tellg();
    std::string reste(static_cast<std::size_t>(restants), '\0');
    flux.read(reste.data(), restants);
    reste.resize(static_cast<std::size_t>(flux.gcount() > 0 ? flux.gcount() : 0));
    flux.clear();
    flux.seekg(debut);
    // The text is parsed from memory, which the counting rides on: past the
    // announced numbers, the words that still read as numbers are the
    // surplus. Anything the parse does not take as the stream would (a
    // fault, or a number written in an unusual form) is left to the stream
    // reads below, from the start, with their own messages.
    const char* const texte = reste.data();
    int reorientes = 0;
    const char* suite = nullptr;
    if (litTexte(texte, texte + reste.size(), reorientes, suite)) {
      refuseSurplus(debut, nbNombres + compteNombresTexte(suite, texte + reste.size(), 0));
      flux.seekg(debut + static_cast<std::streamoff>(suite - texte));
      return reorientes;
    }
    refuseSurplus(debut, compteNombresTexte(texte, texte + reste.size(), nbNombres));
  }

  for (int k = 1; k <= nbNoeuds; ++k) {
    double* x = donneCoordonneesNoeud(k);
    for (int j = 0; j < dimension; ++j) flux >> x[j];
    if (!flux)
      ErreurFatale("Erreur : fichier de domaine %s : ligne %d, coordonnees du noeud %d illisibles\n", n,
                   ligneCourante(flux), k);
  }

  PairOO<int, int>* t = SimpletB::connectivite.get();
  // Rows whose vertices are all own have their coordinates here: they are
  // checked as the mesh reader checks them (zero measure refused, vertices
  // the wrong way turned round).
  const bool geometrie = nbSommets <= dimension + 1;
  int reorientes = 0;
  for (int e = 0; e < nbElements; ++e) {
    PairOO<int, int>* ligne = t + static_cast<std::ptrdiff_t>(e) * nbSommets;
    bool propre = geometrie;
    for (int v = 0; v < nbSommets; ++v) {
      PairOO<int, int> p(0, rang);
      if (numeros ? !(flux >> p.numero) : !(flux >> p.numero >> p.proc))
        ErreurFatale("Erreur : fichier de domaine %s : ligne %d illisible ou fichier tronque\n", n,
                     ligneCourante(flux));
      if (p.proc < 0 || p.proc >= nbProcesseurs)
        ErreurFatale("Erreur : fichier de domaine %s : ligne %d, processus %d hors des processus du calcul\n", n,
                     ligneCourante(flux), p.proc);
      // Own nodes run from 1 to nbNoeuds; only the last column may hold the
      // (0, rang) that closes a boundary-face row.
      const int plancher = (v == nbSommets - 1 && p.proc == rang) ? 0 : 1;
      // The message says which bound the number broke: a row written from 0
      // (a converter's habit) is the usual slip.
      if (p.numero < plancher)
        ErreurFatale("Erreur : fichier de domaine %s : ligne %d, noeud <%d %d> impossible : les numeros de noeud "
                     "commencent a 1%s\n", n, ligneCourante(flux), p.numero, p.proc,
                     p.numero == 0 ? " (0 ne ferme qu'une face frontiere, en derniere colonne)" : "");
      if (p.proc == rang && p.numero > nbNoeuds)
        ErreurFatale("Erreur : fichier de domaine %s : ligne %d, noeud <%d %d> impossible : le fichier a %d "
                     "noeud(s)\n", n, ligneCourante(flux), p.numero, p.proc, nbNoeuds);
      propre = propre && p.proc == rang && p.numero > 0;
      ligne[v] = p;
    }
    if (!propre) continue;
    const double* sommets[4];
    for (int v = 0; v < nbSommets; ++v) sommets[v] = donneCoordonneesNoeud(ligne[v].numero);
    const int etat = orienteLigne(ligne, sommets, nbSommets, dimension);
    if (etat < 0) {
      std::string noeuds;
      for (int v = 0; v < nbSommets; ++v) noeuds += (v ? " " : "") + std::to_string(ligne[v].numero);
      ErreurFatale("Erreur : fichier de domaine %s : ligne %d, l'element %s est de mesure nulle\n", n,
                   ligneCourante(flux), noeuds.c_str());
    }
    if (etat > 0) ++reorientes;
  }
  return reorientes;
}

void MaillageT::orienteLignesDomaine(const std::string& base, int reorientesLus, bool complet)
{
  const ContexteParallele& c = contexteRequis("les fichiers de domaine");
  MPI_Comm comm = c.donneCommunicateur();
  const int P = c.donneNbProcesseurs();
  // The rows come from this process's file.
  const std::string fichier = base + "_" + std::to_string(c.donneRang()) + ".T";
  const char* n = fichier.c_str();
  // Parts of one mesh share its dimension and its row length. Parts that
  // differ would exchange coordinates of different lengths (a sound element
  // found flat, or a message cut short): compared before any exchange. A
  // process without a file holds the master's pair.
  {
    const int paire[2] = {dimension, nbSommets};
    std::vector<int> paires(2 * static_cast<std::size_t>(P));
    MPI_Allgather(paire, 2, MPI_INT, paires.data(), 2, MPI_INT, comm);
    const int m = c.donneMaitre();
    for (int q = 0; q < P; ++q)
      if (paires[2 * q] != paires[2 * m] || paires[2 * q + 1] != paires[2 * m + 1])
        ErreurFatalePartagee(c.donneRang() == m,
                             "Erreur : fichiers de domaine %s_%d.T (dimension %d, %d sommets par ligne) et %s_%d.T "
                             "(dimension %d, %d sommets par ligne) : les parties d'un maillage doivent avoir la meme "
                             "dimension et le meme nombre de sommets par ligne\n",
                             base.c_str(), m, paires[2 * m], paires[2 * m + 1], base.c_str(), q, paires[2 * q],
                             paires[2 * q + 1]);
  }
  const PairOO<int, int>* t = SimpletB::connectivite.get();
  const bool geometrie = nbSommets >= 2 && nbSommets <= dimension + 1;
  // Element rows (not the boundary-face rows closed by a 0) with a vertex
  // of another process.
  auto aFantome = [&](int e) {
    const PairOO<int, int>* ligne = t + static_cast<std::ptrdiff_t>(e) * nbSommets;
    if (!geometrie || ligne[nbSommets - 1].numero == 0) return false;
    for (int v = 0; v < nbSommets; ++v)
      if (ligne[v].proc != rang) return true;
    return false;
  };

  // 1. One request per ghost vertex of such a row, grouped by owner in row
  // order (the replies are read back in the same order).
  std::vector<int> nbDemandes(static_cast<std::size_t>(P), 0), nbRecues(static_cast<std::size_t>(P), 0);
  for (int e = 0; e < nbElements; ++e)
    if (aFantome(e))
      for (int v = 0; v < nbSommets; ++v) {
        const PairOO<int, int>& p = t[static_cast<std::ptrdiff_t>(e) * nbSommets + v];
        if (p.proc != rang) ++nbDemandes[static_cast<std::size_t>(p.proc)];
      }
  std::vector<int> debuts(static_cast<std::size_t>(P) + 1, 0), debutsRecus(static_cast<std::size_t>(P) + 1, 0);
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + nbDemandes[p];
  std::vector<int> demandes(static_cast<std::size_t>(debuts[P]) + 1);
  {
    std::vector<int> curseurs(debuts.begin(), debuts.end() - 1);
    for (int e = 0; e < nbElements; ++e)
      if (aFantome(e))
        for (int v = 0; v < nbSommets; ++v) {
          const PairOO<int, int>& p = t[static_cast<std::ptrdiff_t>(e) * nbSommets + v];
          if (p.proc != rang) demandes[static_cast<std::size_t>(curseurs[p.proc]++)] = p.numero;
        }
  }
  MPI_Alltoall(nbDemandes.data(), 1, MPI_INT, nbRecues.data(), 1, MPI_INT, comm);
  long long total = 0;
  for (int p = 0; p < P; ++p) total += nbRecues[p];
  // The replies hold `dimension` doubles a request, counted with int.
  if (static_cast<long long>(debuts[P]) * dimension > INT_MAX || total * dimension > INT_MAX)
    ErreurFatale("Erreur : fichier de domaine %s : trop de sommets d'autres processus\n", n);
  for (int p = 0; p < P; ++p) debutsRecus[p + 1] = debutsRecus[p] + nbRecues[p];
  std::vector<int> recues(static_cast<std::size_t>(debutsRecus[P]) + 1);
  MPI_Alltoallv(demandes.data(), nbDemandes.data(), debuts.data(), MPI_INT, recues.data(), nbRecues.data(),
                debutsRecus.data(), MPI_INT, comm);

  // 2. Each owner answers with the coordinates of its node, NaN for a number
  // it does not hold (the asking process names it).
  const int d = dimension;
  std::vector<double> reponses(static_cast<std::size_t>(debutsRecus[P]) * d + 1);
  for (int k = 0; k < debutsRecus[P]; ++k) {
    const int numero = recues[static_cast<std::size_t>(k)];
    const double* x = numero >= 1 && numero <= nbNoeuds ? donneCoordonneesNoeud(numero) : nullptr;
    for (int j = 0; j < d; ++j)
      reponses[static_cast<std::size_t>(k) * d + j] = x ? x[j] : std::numeric_limits<double>::quiet_NaN();
  }
  std::vector<int> nbEnvoyesX(static_cast<std::size_t>(P)), debutsX(static_cast<std::size_t>(P));
  std::vector<int> nbRecusX(static_cast<std::size_t>(P)), debutsRecusX(static_cast<std::size_t>(P));
  for (int p = 0; p < P; ++p) {
    nbEnvoyesX[p] = nbRecues[p] * d;
    debutsX[p] = debutsRecus[p] * d;
    nbRecusX[p] = nbDemandes[p] * d;
    debutsRecusX[p] = debuts[p] * d;
  }
  std::vector<double> coordonneesFantomes(static_cast<std::size_t>(debuts[P]) * d + 1);
  MPI_Alltoallv(reponses.data(), nbEnvoyesX.data(), debutsX.data(), MPI_DOUBLE, coordonneesFantomes.data(),
                nbRecusX.data(), debutsRecusX.data(), MPI_DOUBLE, comm);

  // 3. The rows checked as the reader checks the others.
  auto texteLigne = [&](const PairOO<int, int>* ligne) {
    std::string noeuds;
    for (int v = 0; v < nbSommets; ++v)
      noeuds += (v ? " <" : "<") + std::to_string(ligne[v].numero) + " " + std::to_string(ligne[v].proc) + ">";
    return noeuds;
  };
  PairOO<int, int>* lignes = SimpletB::connectivite.get();
  std::vector<int> curseurs(debuts.begin(), debuts.end() - 1);
  int reorientes = 0;
  for (int e = 0; e < nbElements; ++e) {
    if (!aFantome(e)) continue;
    PairOO<int, int>* ligne = lignes + static_cast<std::ptrdiff_t>(e) * nbSommets;
    const double* sommets[4];
    bool connus = true;
    for (int v = 0; v < nbSommets; ++v) {
      if (ligne[v].proc == rang) {
        sommets[v] = donneCoordonneesNoeud(ligne[v].numero);
        continue;
      }
      sommets[v] = coordonneesFantomes.data() + static_cast<std::ptrdiff_t>(curseurs[ligne[v].proc]++) * d;
      if (!std::isnan(sommets[v][0])) continue;
      connus = false;
      if (complet)
        ErreurFatale("Erreur : fichier de domaine %s : l'element %d (%s) nomme le noeud <%d %d>, que le fichier "
                     "du processus %d n'a pas\n", n, e, texteLigne(ligne).c_str(), ligne[v].numero, ligne[v].proc,
                     ligne[v].proc);
    }
    // A vertex of a part that no file gave: the whole mesh is partitioned
    // again from the parts that were read.
    if (!connus) continue;
    const int etat = orienteLigne(ligne, sommets, nbSommets, dimension);
    if (etat < 0)
      ErreurFatale("Erreur : fichier de domaine %s : l'element %d (%s) est de mesure nulle\n", n, e,
                   texteLigne(ligne).c_str());
    if (etat > 0) ++reorientes;
  }
  int somme = reorientes + reorientesLus;
  MPI_Allreduce(MPI_IN_PLACE, &somme, 1, MPI_INT, MPI_SUM, comm);
  if (c.donneRang() == c.donneMaitre()) signaleElementsReorientes("fichiers de domaine " + base + "_*.T", somme);
}

MaillageT::MaillageT(int premier, const char* fichierDomaine, int* reorientes) : MaillageT()
{
  premierIndice = premier;
  if (reorientes) *reorientes = 0;
  if (!fichierDomaine) {
    std::printf("Problème de lecture sans definir COUT\n");
    rang = rangContexte(0);
    if (premierIndice > 0) {
      creeOrigines();
      creePoidsUnitaires();
    }
    return;
  }
  const std::string nom = fichierDomaine;
  if (premierIndice < 1)
    ErreurFatale("Erreur : fichier de domaine %s : premier indice %d impossible\n", nom.c_str(), premierIndice);
  refuseFichierNonOrdinaire(nom);
  std::ifstream flux(nom);
  if (!flux) ErreurFatale("Erreur : fichier de domaine %s : impossible de l'ouvrir\n", nom.c_str());
  const int lus = litDomaine(flux, nom, lireCommeNumeros(nom));
  // Said once for the whole mesh by orienteLignesDomaine when the caller
  // takes the count, else for this file alone.
  if (reorientes)
    *reorientes = lus;
  else
    signaleElementsReorientes("fichier de domaine " + nom, lus);
  creeOrigines();
  creePoidsUnitaires();
}

namespace {

std::string nomDomaine(const std::string& base) { return base + "_" + std::to_string(rangContexte(0)) + ".T"; }

} // namespace

MaillageT::MaillageT(const std::string& base, int* reorientes) : MaillageT(1, nomDomaine(base).c_str(), reorientes) {}

MaillageT::MaillageT(KwdObj& archive) : MaillageT()
{
  premierIndice = 1;
  const std::string nom = archive.donneFichier() + " (Mpar)";
  std::unique_ptr<std::istream> flux(archive.existe("Mpar") ? archive.ouvreLecture("Mpar") : nullptr);
  if (!flux)
    ErreurFatale("Erreur : archive de domaine %s : l'objet Mpar est absent ou illisible\n",
                 archive.donneFichier().c_str());
  // The archive holds this process's part alone: its line is its own.
  signaleElementsReorientes("fichier de domaine " + nom, litDomaine(*flux, nom, false));
  archive.fermeLecture("Mpar", flux.release());
  creeOrigines();
  creePoidsUnitaires();
  litEntiersArchive(archive, "PoidN", PoidN.get(), 1, nbNoeuds);
  litEntiersArchive(archive, "QualiteN", QualiteN.get(), 1, nbNoeuds);
  litEntiersArchive(archive, "PoidE", PoidE.get(), 0, nbElements);
}

} // namespace KvPartitionnement
