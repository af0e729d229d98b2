#include "entreesortie/EntreePvtu.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "entreesortie/LectureVtu.h"
#include "entreesortie/TypeChampFichier.h"
#include "maillage/LectureMaillageTexte.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/LectureFlux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <utility>
#include <memory>

const std::string EntreePvtu::type = "EntreePvtu";
const std::string EntreePvtu::extension = ".vtu";

namespace {

struct Processus {
  int rang = 0;
  int nombre = 1;
  MPI_Comm communicateur = MPI_COMM_NULL;
};

Processus processus()
{
  Processus p;
  p.communicateur = communicateurProcessus();
  if (p.communicateur != MPI_COMM_NULL) {
    MPI_Comm_rank(p.communicateur, &p.rang);
    MPI_Comm_size(p.communicateur, &p.nombre);
  }
  return p;
}

// Pieces read by process r of P out of N: r, r + P, r + 2P ...
int nbPiecesDe(int r, int P, int N) { return r >= N ? 0 : N / P + (r < N % P ? 1 : 0); }

std::string nomPiece(const std::string& base, int k) { return base + "_" + std::to_string(k) + ".vtu"; }

// A whole number in [0, INT_MAX] written as a real; -1 otherwise.
int entierEcrit(double v)
{
  if (!(v >= 0.0) || v > std::numeric_limits<int>::max() || v != std::floor(v)) return -1;
  return static_cast<int>(v);
}

}  // namespace

EntreePvtu::EntreePvtu(Exemplaire e) : Entree(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

EntreePvtu::EntreePvtu() = default;

EntreePvtu::~EntreePvtu() = default;

Entree* EntreePvtu::creeSiNom(const std::string& nom) const { return nom == type ? new EntreePvtu : nullptr; }
const std::string& EntreePvtu::donneExtension() const { return extension; }
const std::string& EntreePvtu::donneType() const { return type; }

void EntreePvtu::partageErreurs() const
{
  if (!collectif::accordCommun(donneErreur().empty()))
    ErreurFatalePartagee(!donneErreur().empty(), "%s", donneErreur().c_str());
}

bool EntreePvtu::parcourtPiece(Piece& p, bool avecMaillage)
{
  if (estNonOrdinaire(p.fichier)) {
    signaleErreur(messageNonOrdinaire(p.fichier));
    return false;
  }
  std::ifstream flux(p.fichier, std::ios::binary);
  if (!flux.is_open()) {
    signaleErreur("ERREUR lors de l'acces au fichier " + p.fichier + "\n");
    return false;
  }
  auto faute = [&](const std::string& texte) {
    signaleErreur("Erreur : " + p.fichier + " : " + texte + "\n");
    return false;
  };
  // A piece cut short would lose the arrays after the cut, and a field read
  // from it would be said absent rather than the piece incomplete.
  if (!vtu::finitParVTKFile(flux)) return faute("fichier incomplet");
  flux.seekg(0, std::ios::end);
  const std::streamoff taille = flux.tellg();
  flux.seekg(0);
  std::string ligne;
  while (std::getline(flux, ligne) && !vtu::contient(ligne, "NumberOfPoints")) {
  }
  if (!flux) return faute("pas de ligne Piece");
  const long long n = vtu::entierA(ligne, vtu::apresGuillemet(ligne, 1));
  const long long e = vtu::entierA(ligne, vtu::apresGuillemet(ligne, 3));
  if (n < 0 || e < 0) return faute("nombres de points et de cellules illisibles : " + ligne);
  // Every value takes two bytes at least (a digit and a separator): the file
  // bounds the counts before they size anything.
  if (3 * n > taille / 2 || e > taille / 2)
    return faute(std::to_string(n) + " points et " + std::to_string(e) +
                 " cellules annonces, plus que le fichier n'en contient");
  p.nbPoints = static_cast<int>(n);
  p.nbCellules = static_cast<int>(e);

  while (std::getline(flux, ligne) && !vtu::contient(ligne, "<DataArray")) {
  }
  if (avecMaillage) p.coordonnees.resize(static_cast<std::size_t>(3 * n));
  double x[3] = {0.0, 0.0, 0.0};
  for (long long k = 0; k < n && flux; ++k) {
    flux >> x[0] >> x[1] >> x[2];
    if (avecMaillage) std::copy(x, x + 3, p.coordonnees.begin() + 3 * k);
  }
  if (!flux) return faute("coordonnees des " + std::to_string(n) + " points incompletes ou illisibles");

  while (std::getline(flux, ligne) && !vtu::contient(ligne, "connectivity")) {
  }
  if (!flux) return faute("pas de connectivite");
  for (long long c = 0; c < e; ++c) {
    if (!std::getline(flux, ligne)) return faute("connectivite incomplete");
    const char* d = ligne.c_str();
    int lus = 0;
    for (;;) {
      char* fin = nullptr;
      errno = 0;
      const long long s = std::strtoll(d, &fin, 10);
      if (fin == d) break;
      if (errno != 0 || s < 0 || s >= n)
        return faute("connectivite de la cellule " + std::to_string(c) + " hors des " + std::to_string(n) + " points");
      if (avecMaillage) p.connectivite.push_back(static_cast<int>(s));
      ++lus;
      d = fin;
    }
    if (c == 0) p.sommets = lus;
    if (lus < 1 || lus != p.sommets || lus > 4)
      return faute("la cellule " + std::to_string(c) + " a " + std::to_string(lus) + " sommets");
  }
  if (avecMaillage && p.sommets == 1)
    return faute("cellules d'un sommet (un nuage de points) : le maillage ne peut etre relu");

  // The data arrays, after the PointData line: names, positions, and the
  // partition and numbering of the points.
  auto litEntiers = [&](std::vector<int>& valeurs, const char* nom) {
    valeurs.resize(static_cast<std::size_t>(n));
    double v = 0.0;
    for (long long k = 0; k < n; ++k) {
      flux >> v;
      valeurs[static_cast<std::size_t>(k)] = flux ? entierEcrit(v) : -1;
      if (valeurs[static_cast<std::size_t>(k)] < 0)
        return faute(std::string("le tableau ") + nom + " ne contient pas " + std::to_string(n) + " entiers");
    }
    return true;
  };
  bool donnees = false;
  for (std::streamoff position = flux.tellg(); std::getline(flux, ligne); position = flux.tellg()) {
    if (vtu::contient(ligne, "<PointData>")) donnees = true;
    if (!donnees || !vtu::contient(ligne, "Name")) continue;
    std::string nom;
    if (!vtu::nomTableau(ligne, nom)) return faute("nom de tableau illisible : " + ligne);
    p.noms.push_back(nom);
    p.positions.push_back(position);
    if (nom == "PartitionN" && p.partitions.empty() && !litEntiers(p.partitions, "PartitionN")) return false;
    if (nom == "NumeroN" && avecMaillage && p.numeros.empty() && !litEntiers(p.numeros, "NumeroN")) return false;
  }

  if (p.partitions.empty() && n > 0) return faute("pas de tableau PartitionN");
  if (avecMaillage && p.numeros.empty() && n > 0) return faute("pas de tableau NumeroN");
  // The piece's own nodes come first, numbered 1, 2 ... as on their writer.
  while (p.nbPropres < n && p.partitions[static_cast<std::size_t>(p.nbPropres)] == p.numero) ++p.nbPropres;
  for (long long k = 0; k < n; ++k) {
    const int q = p.partitions[static_cast<std::size_t>(k)];
    if (k >= p.nbPropres && (q == p.numero || q >= nbPieces))
      return faute("le point " + std::to_string(k) + " a la partition " + std::to_string(q) + " (piece " +
                   std::to_string(p.numero) + " sur " + std::to_string(nbPieces) + ")");
    if (avecMaillage && k < p.nbPropres && p.numeros[static_cast<std::size_t>(k)] != k + 1)
      return faute("le point propre " + std::to_string(k) + " a le numero " +
                   std::to_string(p.numeros[static_cast<std::size_t>(k)]));
  }
  return true;
}

namespace {

// The number of pieces the index file lists (its "<Piece " elements, several
// on a line counted each), 0 when there is no such ordinary file. Read in
// blocks, so that a file without line ends is not held whole.
std::int64_t piecesListees(const std::string& index)
{
  if (estNonOrdinaire(index)) return 0;
  std::ifstream flux(index, std::ios::binary);
  const std::string motif = "<Piece ";
  std::int64_t n = 0;
  std::string reste;
  std::vector<char> bloc(1 << 16);
  while (flux) {
    flux.read(bloc.data(), static_cast<std::streamsize>(bloc.size()));
    const std::streamsize lus = flux.gcount();
    if (lus <= 0) break;
    std::string texte = reste + std::string(bloc.data(), static_cast<std::size_t>(lus));
    for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size())) ++n;
    // Keep the end that could begin a motif cut by the block boundary.
    reste = texte.size() >= motif.size() - 1 ? texte.substr(texte.size() - (motif.size() - 1)) : texte;
  }
  return n;
}

}  // namespace

void EntreePvtu::Parse(int avecMaillage)
{
  pieces.clear();
  nomsTableaux.clear();
  positionsTableaux.clear();
  nbNoeudsLocaux = nbElementsLocaux = sommetsParElement = 0;
  maillageParcouru = avecMaillage != 0;
  const Processus moi = processus();

  // The master counts the pieces in the folder; everyone takes its count. A
  // piece that is no regular file is counted unopened, and refused by the
  // process that reads it.
  std::vector<std::int64_t> compte(1, 0);
  const auto pieceLa = [&](int k) {
    const std::string piece = nomPiece(nomFichier, k);
    return estNonOrdinaire(piece) || std::ifstream(piece, std::ios::binary).is_open();
  };
  if (estProcesseurMaitre()) {
    while (pieceLa(static_cast<int>(compte[0])) && compte[0] < std::numeric_limits<int>::max()) ++compte[0];
    // A run on more processes may have left pieces of the same name past
    // those of this output: the index lists the pieces written with it, and
    // the ones after them are not read.
    const std::int64_t listees = piecesListees(nomFichier + ".pvtu");
    if (listees > 0 && listees < compte[0]) compte[0] = listees;
  }
  collectif::diffuseDuMaitre(compte);
  nbPieces = static_cast<int>(compte[0]);
  if (nbPieces == 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "ERREUR lors de l'acces au(x) fichier(s) %s\n", nomFichier.c_str());
  if (!maillageParcouru && nbPieces != moi.nombre)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur: une reprise PVTU sans lire le maillage doit se faire sur le meme nombre de "
                         "processeurs.\nNb de fichiers=%d Nb de processeurs=%d\n",
                         nbPieces, moi.nombre);

  for (int k = moi.rang; k < nbPieces; k += moi.nombre) {
    pieces.emplace_back();
    pieces.back().numero = k;
    pieces.back().fichier = nomPiece(nomFichier, k);
    if (!parcourtPiece(pieces.back(), maillageParcouru)) break;
    // Field reads index every piece's positions by the first one's names.
    if (pieces.back().noms != pieces.front().noms) {
      signaleErreur("Erreur : " + pieces.back().fichier + " : ses tableaux ne sont pas ceux de " +
                    pieces.front().fichier + "\n");
      break;
    }
  }
  partageErreurs();
  if (!pieces.empty()) nomsTableaux = pieces.front().noms;

  // Every piece's own node count, in piece order: process q sent its pieces
  // q, q + P ... in order, at the place both sides compute from N and P.
  std::vector<int> locaux;
  for (const Piece& p : pieces) locaux.push_back(p.nbPropres);
  std::vector<int> recus(static_cast<std::size_t>(nbPieces)), comptes(static_cast<std::size_t>(moi.nombre)),
      debuts(static_cast<std::size_t>(moi.nombre), 0);
  for (int q = 0; q < moi.nombre; ++q) {
    comptes[static_cast<std::size_t>(q)] = nbPiecesDe(q, moi.nombre, nbPieces);
    if (q > 0) debuts[static_cast<std::size_t>(q)] = debuts[q - 1] + comptes[q - 1];
  }
  if (moi.communicateur != MPI_COMM_NULL)
    MPI_Allgatherv(locaux.data(), static_cast<int>(locaux.size()), MPI_INT, recus.data(), comptes.data(),
                   debuts.data(), MPI_INT, moi.communicateur);
  else
    recus = locaux;
  propresParPiece.assign(static_cast<std::size_t>(nbPieces), 0);
  decalages.assign(static_cast<std::size_t>(nbPieces), 0);
  std::vector<long long> cumul(static_cast<std::size_t>(moi.nombre), 0);
  for (int k = 0; k < nbPieces; ++k) {
    const int q = k % moi.nombre;
    propresParPiece[static_cast<std::size_t>(k)] = recus[static_cast<std::size_t>(debuts[q] + k / moi.nombre)];
    decalages[static_cast<std::size_t>(k)] = static_cast<int>(cumul[static_cast<std::size_t>(q)]);
    cumul[static_cast<std::size_t>(q)] += propresParPiece[static_cast<std::size_t>(k)];
  }
  long long noeuds = cumul[static_cast<std::size_t>(moi.rang)], elements = 0;
  for (const Piece& p : pieces) elements += p.nbCellules;
  if (noeuds > std::numeric_limits<int>::max() || elements > std::numeric_limits<int>::max())
    signaleErreur("Erreur : " + nomFichier + " : plus de noeuds ou d'elements que le processus n'en peut tenir\n");
  nbNoeudsLocaux = static_cast<int>(noeuds);
  nbElementsLocaux = static_cast<int>(elements);
  partageErreurs();
  if (!maillageParcouru) return;

  // A ghost names a node its owner piece has; every piece with cells has
  // cells of one size, the same everywhere.
  int sommets[2] = {0, -std::numeric_limits<int>::max()};  // max, -min
  for (const Piece& p : pieces) {
    for (int k = p.nbPropres; k < p.nbPoints && donneErreur().empty(); ++k) {
      const int q = p.partitions[static_cast<std::size_t>(k)], numero = p.numeros[static_cast<std::size_t>(k)];
      if (numero < 1 || numero > propresParPiece[static_cast<std::size_t>(q)])
        signaleErreur("Erreur : " + p.fichier + " : le point " + std::to_string(k) + " porte le numero " +
                      std::to_string(numero) + " de la piece " + std::to_string(q) + ", qui a " +
                      std::to_string(propresParPiece[static_cast<std::size_t>(q)]) + " noeuds\n");
    }
    if (p.nbCellules > 0) {
      sommets[0] = std::max(sommets[0], p.sommets);
      sommets[1] = std::max(sommets[1], -p.sommets);
    }
  }
  if (moi.communicateur != MPI_COMM_NULL)
    MPI_Allreduce(MPI_IN_PLACE, sommets, 2, MPI_INT, MPI_MAX, moi.communicateur);
  partageErreurs();
  if (sommets[0] == 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : aucune piece n'a de cellule, pas de maillage a relire\n",
                         nomFichier.c_str());
  if (sommets[0] != -sommets[1])
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : des cellules de %d et de %d sommets\n",
                         nomFichier.c_str(), -sommets[1], sommets[0]);
  sommetsParElement = sommets[0];
  nbSommets = sommetsParElement;
  dimension = sommetsParElement - 1;
}

int EntreePvtu::Lire(Partitionnement** partitionnement)
{
  if (!maillageParcouru)
    ErreurFatale("Erreur : EntreePvtu::Lire(Partitionnement**) sans Parse du maillage (%s)\n", nomFichier.c_str());
  const Processus moi = processus();
  const int d = dimension, m = sommetsParElement;
  // Node k (from 1) at row k; row 0 is the mesh's sentinel.
  std::vector<double> coordonnees((static_cast<std::size_t>(nbNoeudsLocaux) + 1) * d,
                                  std::numeric_limits<double>::max());
  std::vector<KvPartitionnement::PairOO<int, int>> connectivite;
  connectivite.reserve(static_cast<std::size_t>(nbElementsLocaux) * m);
  std::size_t ligne = 1;
  int reorientes = 0;
  for (Piece& p : pieces) {
    for (int k = 0; k < p.nbPropres; ++k, ++ligne)
      std::copy(p.coordonnees.begin() + 3 * k, p.coordonnees.begin() + 3 * k + d, coordonnees.begin() + ligne * d);
    // Each cell is held the way the element loops assume, whatever order the
    // piece gives its points in (a piece holds its ghosts' coordinates too).
    // The reading let through only cells of 2 to 4 points, d + 1 of them.
    // A cell of zero measure has no shape functions: refused, as every mesh
    // reader refuses it (the first one of this process's pieces is named).
    for (std::size_t c = 0; c + m <= p.connectivite.size(); c += m) {
      const double* points[4];
      for (int v = 0; v < m; ++v)
        points[v] = p.coordonnees.data() + 3 * static_cast<std::size_t>(p.connectivite[c + v]);
      const int etat = orienteLigne(p.connectivite.data() + c, points, m, d);
      if (etat > 0) ++reorientes;
      if (etat < 0 && donneErreur().empty()) {
        std::string sommets;
        for (int v = 0; v < m; ++v) sommets += (v ? " " : "") + std::to_string(p.connectivite[c + v]);
        signaleErreur("Erreur : " + p.fichier + " : la cellule " + std::to_string(c / m) + " (points " + sommets +
                      ") est de mesure nulle\n");
      }
    }
    for (int s : p.connectivite) {
      // An own point is the node of its position; a ghost lives on its
      // owner piece, under its number there.
      const int piece = s < p.nbPropres ? p.numero : p.partitions[static_cast<std::size_t>(s)];
      const int numero = s < p.nbPropres ? s + 1 : p.numeros[static_cast<std::size_t>(s)];
      connectivite.emplace_back(numero + decalages[static_cast<std::size_t>(piece)], piece % moi.nombre);
    }
    // The mesh arrays are not needed again.
    std::vector<double>().swap(p.coordonnees);
    std::vector<int>().swap(p.connectivite);
    std::vector<int>().swap(p.numeros);
  }
  partageErreurs();
  if (moi.communicateur != MPI_COMM_NULL)
    MPI_Allreduce(MPI_IN_PLACE, &reorientes, 1, MPI_INT, MPI_SUM, moi.communicateur);
  if (estProcesseurMaitre()) signaleElementsReorientes(nomFichier, reorientes);
  auto* maillage = new KvPartitionnement::MaillageT(1, moi.rang, nbNoeudsLocaux, d, nbElementsLocaux, m,
                                                     coordonnees.data(), connectivite);
  delete *partitionnement;
  // The mesh is spread as the pieces say: not partitioned again.
  *partitionnement = new Partitionnement(maillage, 0, true);
  return 1;
}

int EntreePvtu::Lire(VChamp* v)
{
  auto* champ = dynamic_cast<Champ_Par*>(v);
  if (!champ) return 0;
  const TypeChampFichier genre = typeChampFichier(champ->getType());
  bool surNoeuds = false;
  int parEntite = 1;
  int composantes[9] = {0, -1, -1, -1, -1, -1, -1, -1, -1};
  const int c = champ->getNbComposantes();
  switch (genre) {
    case TypeChampFichier::P1Scalaire: surNoeuds = true; [[fallthrough]];
    case TypeChampFichier::P0Scalaire: break;
    case TypeChampFichier::P1Vecteur: surNoeuds = true; [[fallthrough]];
    case TypeChampFichier::P0Vecteur:
      parEntite = 3;
      for (int k = 0; k < 3; ++k) composantes[k] = k < c ? k : -1;
      break;
    case TypeChampFichier::P1TenseurSym:
    case TypeChampFichier::P1Tenseur: surNoeuds = true; [[fallthrough]];
    case TypeChampFichier::P0TenseurSym:
    case TypeChampFichier::P0Tenseur: {
      const bool sym = genre == TypeChampFichier::P0TenseurSym || genre == TypeChampFichier::P1TenseurSym;
      const int* places = vtu::composantesTenseurLues(c, sym);
      // The writers leave such a field out: it keeps its values.
      if (!places) return 0;
      parEntite = 9;
      std::copy(places, places + 9, composantes);
      break;
    }
    default: return 0;  // constants are not in the pieces
  }

  // The field's own entities must be exactly what the pieces give.
  long long attendu = 0;
  for (const Piece& p : pieces) attendu += surNoeuds ? p.nbPropres : p.nbCellules;
  const Partitionnement* partitionnement = champ->getPartitionnement();
  const long long propres = !surNoeuds && partitionnement && partitionnement->donneMaillage()
                                ? partitionnement->donneMaillage()->nbElementsLocaux()
                                : champ->getIndiceFin() - champ->getIndiceDebut();
  if ((champ->getValeurs() == nullptr && attendu > 0) || propres != attendu)
    signaleErreur("Erreur : " + nomFichier + " : le champ " + champ->donneNom() + " a " + std::to_string(propres) +
                  (surNoeuds ? " noeuds" : " elements") + " propres sur le processus " +
                  std::to_string(processus().rang) + ", les pieces en donnent " + std::to_string(attendu) + "\n");

  int entite = surNoeuds ? champ->getIndiceDebut() : 0;
  for (const Piece& p : pieces) {
    if (!donneErreur().empty()) break;
    const auto nom = std::find(p.noms.begin(), p.noms.end(), champ->donneNom());
    if (nom == p.noms.end()) {
      signaleErreur("Le champ (" + std::string(champ->donneNom()) + ") n'existe pas dans le fichier " + nomFichier +
                    "\n");
      break;
    }
    std::ifstream flux(p.fichier, std::ios::binary);
    if (!flux.is_open()) {
      signaleErreur("ERREUR lors de l'acces au fichier " + p.fichier + "\n");
      break;
    }
    flux.seekg(p.positions[static_cast<std::size_t>(nom - p.noms.begin())]);
    std::string ligne;
    std::getline(flux, ligne);
    // Every entry is read, so a short or long array is found; the ghosts'
    // entries of a node field are the owners' values and are dropped.
    const int entrees = surNoeuds ? p.nbPoints : p.nbCellules, gardees = surNoeuds ? p.nbPropres : p.nbCellules;
    double valeur = 0.0;
    for (int i = 0; i < entrees && flux; ++i) {
      double* bloc = i < gardees ? champ->donneValeurs(entite++) : nullptr;
      for (int k = 0; k < parEntite && flux; ++k) {
        flux >> valeur;
        if (bloc && composantes[k] >= 0) bloc[composantes[k]] = valeur;
      }
    }
    std::string suite;
    if (flux) flux >> suite;
    if (!flux || suite.compare(0, 12, "</DataArray>") != 0)
      signaleErreur("Erreur : " + p.fichier + " : le tableau " + champ->donneNom() + " ne contient pas " +
                    std::to_string(entrees) + " x " + std::to_string(parEntite) + " valeurs\n");
  }
  partageErreurs();
  champ->miseAJourRecouvrement();
  return 1;
}

int EntreePvtu::Lire(Champ*)
{
  std::printf("Lire(Champ*) pas implemente dans EntreePvtu\n");
  return 0;
}

int EntreePvtu::Lire(Maillage*)
{
  ErreurFatale("Erreur: EntreePvtu::Lire(Maillage*) ne doit pas etre appele.\n"
               "Appeler EntreePvtu::Lire(Partitionnement**) a la place.\n");
}

void enregistreEntreePvtu()
{
  static EntreePvtu prototype(exemplaire);
}
