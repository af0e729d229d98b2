/*
 * Reads VTU files whose arrays are base64 blocks, in two stages. Parse walks the file once on the
 * master, keeping the counts, the Piece line's position and each named array's header offset. Lire
 * and litChamp then reopen the file, seek to a recorded offset, pass the header lines and have
 * litBloc check and decode the block into bytes, which they copy into the mesh or field. Parse
 * must therefore run first, on the same unchanged file.
 */
#include "entreesortie/EntreeVtuB.h"

#include "champs/sequentiel/Champ.h"
#include "entreesortie/LectureVtu.h"
#include "entreesortie/TableauBase64.h"
#include "maillage/Maillage.h"
#include "utilitaires/Base64.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const std::string EntreeVtuB::type = "EntreeVtuB";
const std::string EntreeVtuB::extension = ".vtu";

using vtu::contient;

EntreeVtuB::EntreeVtuB(Exemplaire e) : Entree(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

EntreeVtuB::EntreeVtuB() = default;

EntreeVtuB::~EntreeVtuB() = default;

Entree* EntreeVtuB::creeSiNom(const std::string& nom) const { return nom == type ? new EntreeVtuB : nullptr; }
const std::string& EntreeVtuB::donneExtension() const { return extension; }
const std::string& EntreeVtuB::donneType() const { return type; }

// Emptying the tables first keeps a second call from adding to the arrays of the first. Processes
// other than the master leave before that and keep their tables as they were.
void EntreeVtuB::Parse(int)
{
  if (!estProcesseurMaitre()) return;
  nomsTableaux.clear();
  positionsTableaux.clear();
  longueursCodees.clear();
  nbNoeuds = nbElements = dimension = nbComposantesPoints = nbSommets = 0;
  positionMaillage = 0;
  std::ifstream flux;
  if (!ouvreFichier(flux)) return;
  flux.seekg(0, std::ios::end);
  tailleFichier = flux.tellg();
  flux.seekg(0);
  const std::string fichier = donneFichier();
  bool noms = false;
  std::string ligne;
  // The position is taken before each getline, so it is the offset of the line's first character
  // and a later seek reads that header again.
  for (std::streamoff position = flux.tellg(); std::getline(flux, ligne); position = flux.tellg()) {
    if (contient(ligne, "NumberOfPoints")) {
      // In NumberOfPoints="12" NumberOfCells="20" the first quote opens 12, the second closes it
      // and the third opens 20. entierA gives -1 for a missing number or one above INT_MAX, so the
      // casts below keep the value.
      const long long n = vtu::entierA(ligne, vtu::apresGuillemet(ligne, 1));
      const long long e = vtu::entierA(ligne, vtu::apresGuillemet(ligne, 3));
      if (n < 0 || e < 0) {
        signaleErreur("Erreur : " + fichier + " : nombres de points et de cellules illisibles : " + ligne + "\n");
        return;
      }
      nbNoeuds = static_cast<int>(n);
      nbElements = static_cast<int>(e);
      positionMaillage = position;
    }
    if (contient(ligne, "NumberOfComponents") && !contient(ligne, "Name")) {
      // Counting starts at the attribute itself, since an attribute before it brings quotes of its
      // own.
      const long long c = vtu::entierA(ligne, vtu::apresGuillemet(ligne, 1, ligne.find("NumberOfComponents")));
      if (c < 1 || c > 3) {
        signaleErreur("Erreur : " + fichier + " : nombre de composantes des points illisible : " + ligne + "\n");
        return;
      }
      nbComposantesPoints = static_cast<int>(c);
    }
    // Names are the data arrays', from the first data section on (the point
    // data, unless the writer had to leave them out).
    if (contient(ligne, "PointData") || contient(ligne, "CellData") || contient(ligne, "UserData")) noms = true;
    std::string nom;
    const bool nomme = noms && contient(ligne, "Name");
    if (nomme && !vtu::nomTableau(ligne, nom)) {
      signaleErreur("Erreur : " + fichier + " : nom de tableau illisible : " + ligne + "\n");
      return;
    }
    std::uint32_t longueur = 1;
    if (contient(ligne, "binary")) {
      // The block starts the next line: its count, then its data, skipped
      // unread (the offsets excepted, whose first value is needed).
      const std::optional<std::uint32_t> compte = litCompteBase64(flux);
      const std::uint64_t caracteres = compte ? longueurBase64(*compte) : 0;
      // A seek past the end of a file does not fail by itself, so the length is compared with what
      // is left before anything is skipped.
      if (!compte || caracteres > static_cast<std::uint64_t>(tailleFichier - flux.tellg())) {
        signaleErreur("Erreur : tableau " + (nomme ? nom : ligne) + " incomplet dans " + fichier + "\n");
        return;
      }
      longueur = static_cast<std::uint32_t>(caracteres);
      const std::streamoff debut = flux.tellg();
      if (contient(ligne, "offsets") && *compte >= 4) {
        char texte[8];
        unsigned char octets[6];
        flux.read(texte, 8);
        std::int32_t premier = 0;
        // Eight characters hold six bytes, enough for the first 32-bit offset. A block of a single
        // offset is padded and gives only four bytes, hence the test on 4.
        if (decodeBase64(texte, 8, octets, 8) >= 4) std::memcpy(&premier, octets, 4);
        if (premier < 1 || premier > 4) {
          signaleErreur("Erreur : " + fichier + " : nombre de sommets par cellule illisible\n");
          return;
        }
        // The first offset is where the first cell ends, so it equals that cell's vertex count: 3
        // means triangles in dimension 2, 4 tetrahedra in dimension 3.
        nbSommets = premier;
        dimension = nbSommets - 1;
        // Vertex cells: a point cloud, whose cells are its points. It has
        // no element; its points keep every component written.
        if (nbSommets == 1) {
          nbElements = 0;
          nbSommets = 4;
          dimension = nbComposantesPoints;
        }
      }
      // Seeking from debut reaches the same place whether or not the first offset was read; the
      // getline then drops the end of the data line.
      flux.seekg(debut + static_cast<std::streamoff>(caracteres));
      std::getline(flux, ligne);
    }
    if (nomme) {
      // The three tables grow together, so one index serves the name, the header's offset and the
      // encoded length.
      nomsTableaux.push_back(nom);
      positionsTableaux.push_back(position);
      longueursCodees.push_back(longueur);
    }
  }
  // Every count sizes a table: a real takes 8 bytes, more than 8 characters
  // once encoded, so the file bounds the counts.
  const bool points = static_cast<std::streamoff>(nbNoeuds) * std::max(nbComposantesPoints, 1) * 8 <= tailleFichier;
  // The first factor is widened before the product: in int, 200 million cells of 4 vertices at 4
  // bytes, 3.2 billion, would overflow.
  const bool elements = static_cast<std::streamoff>(nbElements) * std::max(nbSommets, 1) * 4 <= tailleFichier;
  if (!points || !elements)
    signaleErreur("Erreur : " + fichier + " : " + std::to_string(nbNoeuds) + " points et " +
                  std::to_string(nbElements) + " cellules annonces, plus que le fichier n'en contient\n");
  // The coordinates kept per point are taken from its stored components,
  // cells or none (a piece without cells may still name a cell size).
  // Points need their component count (the Points array's), or nothing
  // says how to read them.
  else if (nbNoeuds > 0 && nbComposantesPoints < 1)
    signaleErreur("Erreur : " + fichier + " : " + std::to_string(nbNoeuds) +
                  " points sans nombre de composantes (NumberOfComponents)\n");
  else if ((nbElements > 0 && nbSommets < 2) || dimension > nbComposantesPoints)
    signaleErreur("Erreur : " + fichier + " : cellules de " + std::to_string(nbSommets) + " sommets pour des points de " +
                  std::to_string(nbComposantesPoints) + " composantes\n");
}

// Expects the stream at the start of the encoded line. The count is compared before any data are
// decoded; too large a count has its own message, while a missing or short one and a failed
// decoding share the other.
bool EntreeVtuB::litBloc(std::ifstream& flux, std::uint64_t attendus, const std::string& nomTableau,
                         std::vector<unsigned char>& octets)
{
  const std::optional<std::uint32_t> compte = litCompteBase64(flux);
  if (compte && *compte > attendus) {
    signaleErreur("Erreur : tableau " + nomTableau + " de " + donneFichier() + " : " + std::to_string(*compte) +
                  " octets pour " + std::to_string(attendus) + " attendus\n");
    return false;
  }
  if (!compte || *compte < attendus || !litDonneesBase64(flux, *compte, octets)) {
    signaleErreur("Erreur : tableau " + nomTableau + " incomplet dans " + donneFichier() + "\n");
    return false;
  }
  return true;
}

// Returns 1 once the mesh is filled and 0 on a failure, which may come after the points and some
// cells have been written into it.
int EntreeVtuB::Lire(Maillage* maillage)
{
  std::ifstream flux;
  if (enErreur() || !maillage || !ouvreFichier(flux)) return 0;
  flux.seekg(positionMaillage);
  std::string ligne;
  // The Piece line, "<Points>", the points' DataArray line.
  for (int i = 0; i < 3; ++i) std::getline(flux, ligne);
  // The stride in the file is the stored component count, not the dimension. For a 2D mesh stored
  // with three, point 2 starts at byte 24 and 16 bytes are copied, which passes over its third
  // coordinate.
  const std::size_t composantes = static_cast<std::size_t>(nbComposantesPoints);
  std::vector<unsigned char> octets;
  if (!litBloc(flux, static_cast<std::uint64_t>(nbNoeuds) * composantes * sizeof(double), "points", octets))
    return 0;
  const int d = dimension;
  // Nodes are numbered from 1; entry 0 matches no point of the file and is zeroed.
  std::fill(maillage->donneX(0), maillage->donneX(0) + d, 0.0);
  for (int k = 1; k <= nbNoeuds; ++k)
    std::memcpy(maillage->donneX(k), octets.data() + (k - 1) * composantes * sizeof(double), d * sizeof(double));
  if (nbElements == 0) return 1;
  while (std::getline(flux, ligne) && !contient(ligne, "connectivity")) {
  }
  const std::size_t m = static_cast<std::size_t>(nbSommets);
  if (!litBloc(flux, static_cast<std::uint64_t>(nbElements) * m * sizeof(std::int32_t), "connectivity", octets))
    return 0;
  for (int e = 0; e < nbElements; ++e) {
    int* t = maillage->donneT(e);
    for (std::size_t j = 0; j < m; ++j) {
      std::int32_t s = 0;
      std::memcpy(&s, octets.data() + (e * m + j) * sizeof(std::int32_t), sizeof s);
      // The file counts points from 0 and the mesh from 1. The test is on the file's number: with
      // 5 points, 0 to 4 pass and become 1 to 5.
      if (s < 0 || s >= nbNoeuds) {
        signaleErreur("Erreur : " + donneFichier() + " : connectivite de la cellule " + std::to_string(e) +
                      " hors des " + std::to_string(nbNoeuds) + " points\n");
        return 0;
      }
      t[j] = s + 1;
    }
  }
  return 1;
}

// The expected size comes from the field: 10 nodes of 3 components need 30 reals, 240 bytes. A
// single copy fills them, which relies on the entities from premier on lying one after another in
// memory.
int EntreeVtuB::litChamp(Champ* champ, int premier, int nombre)
{
  if (enErreur()) return 0;
  const int i = chercheTableau(*champ);
  std::ifstream flux;
  if (i < 0 || !ouvreFichier(flux)) return 0;
  flux.seekg(positionsTableaux[static_cast<std::size_t>(i)]);
  std::string entete;
  std::getline(flux, entete);
  const std::size_t valeurs = static_cast<std::size_t>(nombre) * champ->getNbComposantes();
  std::vector<unsigned char> octets;
  if (!litBloc(flux, valeurs * sizeof(double), champ->getNom(), octets)) return 0;
  if (valeurs > 0) std::memcpy(champ->getValeursEntite(premier), octets.data(), valeurs * sizeof(double));
  return 1;
}

// Elements 0 .. n-1, nodes 1 .. n, as the writer wrote them.
int EntreeVtuB::lireChampP0Binaire(Champ* c) { return litChamp(c, 0, c->getNbEntitesMaillage()); }
int EntreeVtuB::lireChampP1Binaire(Champ* c) { return litChamp(c, 1, c->getNbEntites()); }
// The component count is taken from the field, so scalars, vectors and tensors need no path of
// their own.
int EntreeVtuB::lireChampP0Scalaire(Champ* c) { return lireChampP0Binaire(c); }
int EntreeVtuB::lireChampP0Vecteur(Champ* c) { return lireChampP0Binaire(c); }
int EntreeVtuB::lireChampP0Tenseur(Champ* c) { return lireChampP0Binaire(c); }
int EntreeVtuB::lireChampP1Scalaire(Champ* c) { return lireChampP1Binaire(c); }
int EntreeVtuB::lireChampP1Vecteur(Champ* c) { return lireChampP1Binaire(c); }
int EntreeVtuB::lireChampP1Tenseur(Champ* c) { return lireChampP1Binaire(c); }
int EntreeVtuB::lireChampP0CVecteur(Champ*) { return 1; }

int EntreeVtuB::lireChampP0CScalaire(Champ* champ)
{
  if (enErreur()) return 0;
  const int i = chercheTableau(*champ);
  std::ifstream flux;
  if (i < 0 || !ouvreFichier(flux)) return 0;
  flux.seekg(positionsTableaux[static_cast<std::size_t>(i)]);
  std::string entete;
  std::getline(flux, entete);
  // The value goes into a local first, so a failed extraction leaves the field as it was.
  double valeur = 0.0;
  if (!(flux >> valeur)) {
    signaleErreur("Erreur : tableau " + std::string(champ->getNom()) + " incomplet dans " + donneFichier() + "\n");
    return 0;
  }
  *champ->getValeursEntite(0) = valeur;
  return 1;
}

void enregistreEntreeVtuB()
{
  static EntreeVtuB prototype(exemplaire);
}
