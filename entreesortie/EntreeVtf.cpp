/*
 * Turns a VTF text file into mesh tables and field values on the master process, in separate
 * passes over the file. Parse goes through it once line by line, counts the nodes and elements and
 * keeps byte offsets; Lire and litResultat each reopen the file and seek straight to one of those
 * offsets. Parse must therefore run first, and its counts, offsets and names are the state the
 * later reads share. Names and results blocks are paired by rank, and a recorded fault makes the
 * field reads return 0.
 */
#include "entreesortie/EntreeVtf.h"

#include "champs/sequentiel/Champ.h"
#include "entreesortie/LectureTexte.h"
#include "entreesortie/LectureVtu.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

// This string is also the key that creeSiNom compares with the requested name.
const std::string EntreeVtf::type = "EntreeVtf";
const std::string EntreeVtf::extension = ".vtf";

// Builds the prototype held by enregistreEntreeVtf; working readers come from the default
// constructor, through creeSiNom.
EntreeVtf::EntreeVtf(Exemplaire e) : Entree(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

EntreeVtf::EntreeVtf() = default;

EntreeVtf::~EntreeVtf() = default;

// A match hands out a new object that this class keeps no pointer to; another name gives null, so
// the caller can try the next prototype.
Entree* EntreeVtf::creeSiNom(const std::string& nom) const { return nom == type ? new EntreeVtf : nullptr; }
const std::string& EntreeVtf::donneExtension() const { return extension; }
const std::string& EntreeVtf::donneType() const { return type; }

namespace {

// The first word of a line and the one after it.
void motsDe(const std::string& ligne, std::string& premier, std::string& second)
{
  std::istringstream mots(ligne);
  // On a one-word line the second extraction fails before it erases its target, so without these
  // clears the word of an earlier line would remain.
  premier.clear();
  second.clear();
  mots >> premier >> second;
}

// A carriage return counts as blank, so the empty line that ends the elements is still seen in a
// file with CRLF line ends.
bool estVide(const std::string& ligne) { return ligne.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

// A one-pass state machine: star lines open or close a block, percent lines describe it, and other
// lines are counted according to the open block. Processes other than the master return at once
// with their tables untouched.
void EntreeVtf::Parse(int avecMaillage)
{
  if (!estProcesseurMaitre()) return;
  nomsTableaux.clear();
  positionsTableaux.clear();
  // Reset before the file is opened, so a second Parse does not add to the first and a failed
  // opening leaves empty tables.
  nbNoeuds = nbElements = dimension = nbComposantesPoints = nbSommets = 0;
  positionMaillage = 0;
  std::ifstream flux;
  if (!ouvreFichier(flux)) return;
  const std::string fichier = donneFichier();

  // The block the current line belongs to: its lines are counted (nodes and
  // elements of block 1) or searched for a name (the views of the results).
  enum class Bloc { Aucun, Noeuds, Elements, Vue };
  Bloc bloc = Bloc::Aucun;
  bool noeudsVus = false, elementsVus = false, typeVu = false;
  std::string ligne, mot, suite;
  // The offset is taken before the line is read, so it is the line's own start, where seekg can
  // return.
  for (std::streamoff position = flux.tellg(); std::getline(flux, ligne); position = flux.tellg()) {
    if (!ligne.empty() && ligne[0] == '*') {
      motsDe(ligne, mot, suite);
      bloc = Bloc::Aucun;
      // The whole second word is compared, so "*NODES 12" is not taken for block 1. The flag keeps
      // a repeated block 1 from adding to the count or moving the mesh offset.
      if (mot == "*NODES" && suite == "1" && !noeudsVus) {
        noeudsVus = true;
        bloc = Bloc::Noeuds;
        positionMaillage = position;
      } else if (mot == "*ELEMENTS" && suite == "1" && !elementsVus) {
        elementsVus = true;
        bloc = Bloc::Elements;
      } else if (mot == "*RESULTS") {
        // Only the offset is known here; the name comes later, from a view. The two lists match by
        // index, so views must follow the order of the results blocks.
        positionsTableaux.push_back(position);
      } else if (mot == "*GLVIEWSCALAR" || mot == "*GLVIEWVECTOR") {
        bloc = Bloc::Vue;
      }
      continue;
    }
    if (!ligne.empty() && ligne[0] == '%') {
      if (bloc == Bloc::Elements && !typeVu) {
        typeVu = vtu::contient(ligne, "%BEAMS") || vtu::contient(ligne, "%TRIANGLES") ||
                 vtu::contient(ligne, "%TETRAHEDRONS");
        // Vertex count and dimension are set together, and typeVu makes the first known type line
        // the one that counts.
        if (vtu::contient(ligne, "%BEAMS")) nbSommets = 2, dimension = 1;
        if (vtu::contient(ligne, "%TRIANGLES")) nbSommets = 3, dimension = 2;
        if (vtu::contient(ligne, "%TETRAHEDRONS")) nbSommets = 4, dimension = 3;
      } else if (bloc == Bloc::Vue && vtu::contient(ligne, "%NAME")) {
        // With no opening quote, fin is npos as well, so one test catches both missing quotes. For
        // %NAME "U", debut is 6 and fin is 8, and one character is taken from position 7.
        const std::string::size_type debut = ligne.find('"');
        const std::string::size_type fin = debut == std::string::npos ? debut : ligne.find('"', debut + 1);
        if (fin == std::string::npos) {
          signaleErreur("Erreur : " + fichier + " : nom de resultat illisible : " + ligne + "\n");
          return;
        }
        nomsTableaux.push_back(ligne.substr(debut + 1, fin - debut - 1));
        // One name per view.
        bloc = Bloc::Aucun;
      }
      continue;
    }
    // A blank line among the nodes is skipped without closing the block; only a star line closes
    // it.
    if (bloc == Bloc::Noeuds && !estVide(ligne)) ++nbNoeuds;
    if (bloc == Bloc::Elements) {
      // The element lines end at the first empty line.
      if (estVide(ligne)) bloc = Bloc::Aucun;
      else ++nbElements;
    }
  }

  // Unequal lists would attach names to the wrong blocks: three *RESULTS and two names are
  // refused. The first failed test of this chain is the one reported.
  if (nomsTableaux.size() != positionsTableaux.size())
    signaleErreur("Erreur : " + fichier + " : " + std::to_string(positionsTableaux.size()) + " blocs *RESULTS pour " +
                  std::to_string(nomsTableaux.size()) + " noms de vues\n");
  else if (nbElements > 0 && nbSommets == 0)
    signaleErreur("Erreur : " + fichier + " : bloc d'elements 1 sans type d'elements connu\n");
  // A mesh asked for and absent would replace the model's mesh by an empty one.
  else if (avecMaillage && nbNoeuds == 0)
    signaleErreur("Erreur : " + fichier + " : pas de maillage (bloc *NODES 1 absent ou vide)\n");

  std::printf(" NbNoeuds %d NbElements %d\n", nbNoeuds, nbElements);
  std::printf(" Dimension spatiale %d Dimension topologique %d\n", dimension, nbSommets);
  std::printf(" Nom du maillage %s Position du maillage %lld\n", nomMaillage.c_str(),
              static_cast<long long>(positionMaillage));
  // Bounded by the shorter list, because this also runs after a fault on unequal lists.
  for (std::size_t i = 0; i < nomsTableaux.size() && i < positionsTableaux.size(); ++i)
    std::printf("%s %lld ", nomsTableaux[i].c_str(), static_cast<long long>(positionsTableaux[i]));
  std::printf("\n");
}

// Writes node rows 0 to nbNoeuds and element rows 0 to nbElements - 1, so the mesh must already
// have the sizes Parse found.
int EntreeVtf::Lire(Maillage* maillage)
{
  std::ifstream flux;
  if (!maillage || !ouvreFichier(flux)) return 0;
  const std::string fichier = donneFichier();
  flux.seekg(positionMaillage);
  std::string ligne;
  // "*NODES 1" and "%NO_ID".
  std::getline(flux, ligne);
  std::getline(flux, ligne);
  const int d = dimension;
  // Nodes are numbered from 1, so no line of the file fills row 0.
  std::fill(maillage->donneX(0), maillage->donneX(0) + d, 0.0);
  // Each node line holds three coordinates; the mesh keeps the first d.
  double jete = 0.0;
  for (int k = 1; k <= nbNoeuds && flux; ++k) {
    double* x = maillage->donneX(k);
    for (int j = 0; j < d; ++j) flux >> x[j];
    for (int j = d; j < 3; ++j) flux >> jete;
  }
  if (!flux) {
    signaleErreur("Erreur : " + fichier + " : coordonnees des " + std::to_string(nbNoeuds) +
                  " noeuds incompletes ou illisibles\n");
    return 0;
  }
  if (nbElements == 0) return 1;
  // Up to the element type line of block 1.
  while (std::getline(flux, ligne) && !(vtu::contient(ligne, "%BEAMS") || vtu::contient(ligne, "%TRIANGLES") ||
                                        vtu::contient(ligne, "%TETRAHEDRONS"))) {
  }
  for (int e = 0; e < nbElements; ++e) {
    int* t = maillage->donneT(e);
    for (int j = 0; j < nbSommets; ++j) {
      long long s = 0;
      flux >> s;
      // Checked before the cast to int. File indices start at 1 like the mesh's and are stored
      // unchanged: with 8 nodes, 1 to 8 pass, 0 and 9 are faults.
      if (!flux || s < 1 || s > nbNoeuds) {
        signaleErreur("Erreur : " + fichier + " : element " + std::to_string(e) + " absent ou hors des " +
                      std::to_string(nbNoeuds) + " noeuds\n");
        return 0;
      }
      t[j] = static_cast<int>(s);
    }
  }
  return 1;
}

// Common path of the four P0 and P1 reads: find the block, check its header against the field,
// read the values, then check that the block ends there.
int EntreeVtf::litResultat(Champ* champ, bool parNoeud, bool vecteur)
{
  if (enErreur()) return 0;
  const int i = chercheTableau(*champ);
  std::ifstream flux;
  if (i < 0 || !ouvreFichier(flux)) return 0;
  const std::string fichier = donneFichier();
  flux.seekg(positionsTableaux[static_cast<std::size_t>(i)]);
  // "*RESULTS k", "%DIMENSION n", "%NO_ID", "%PER_ELEMENT #1" or
  // "%PER_NODE #1", echoed as they stand.
  std::string entete[4];
  for (std::string& ligne : entete) {
    std::getline(flux, ligne);
    std::printf("%s\n", ligne.c_str());
  }
  std::string mot, valeur;
  motsDe(entete[1], mot, valeur);
  // Without the %DIMENSION word the count becomes -1, which no accepted case matches.
  const int parEntite = mot == "%DIMENSION" ? static_cast<int>(vtu::entierA(valeur, 0)) : -1;
  const int c = champ->getNbComposantes();
  // A vector block has three values per entity whatever the field's size; a single value is
  // accepted only for a one-component vector. A scalar needs exactly one.
  const bool dimensionJuste = vecteur ? (parEntite == 3 || (parEntite == 1 && c == 1)) : parEntite == 1;
  const bool supportJuste = vtu::contient(entete[3], parNoeud ? "%PER_NODE" : "%PER_ELEMENT");
  if (!dimensionJuste || !supportJuste) {
    signaleErreur("Erreur : " + fichier + " : le bloc du champ " + champ->getNom() + " (" + entete[1] + ", " +
                  entete[3] + ") ne convient pas a un champ " + champ->getType() + " de " + std::to_string(c) +
                  " composantes\n");
    return 0;
  }
  // Element results cover the elements of block 1; rows the field's mesh
  // stores after them (its boundary faces) keep their values.
  int premier = 0, nombre = champ->getNbEntitesMaillage();
  // Node rows start at 1, element rows at 0. With 100 rows in the mesh and 80 elements in the
  // file, 80 are read and the last 20 stay as they were.
  if (parNoeud) premier = 1, nombre = champ->getNbEntites();
  else if (nbElements > 0) nombre = std::min(nombre, nbElements);
  const std::vector<int> composantes = lecture::composantesPremieres(c, parEntite);
  // The block must hold exactly the field's entities: the view line follows.
  std::string suite;
  const bool lu = lecture::litValeurs(flux, *champ, premier, nombre, parEntite, composantes.data());
  // The word after the last value must start a star line. If 10 values are due and 11 are present,
  // the eleventh lands in suite and is refused. The extraction is tested first, so suite[0] is a
  // real character.
  if (!lu || !(flux >> suite) || suite[0] != '*') {
    signaleErreur("Erreur : " + fichier + " : le bloc du champ " + champ->getNom() + " ne contient pas " +
                  std::to_string(nombre) + " x " + std::to_string(parEntite) + " valeurs\n");
    return 0;
  }
  return 1;
}

int EntreeVtf::lireChampP0Scalaire(Champ* champ) { return litResultat(champ, false, false); }
int EntreeVtf::lireChampP0Vecteur(Champ* champ) { return litResultat(champ, false, true); }
int EntreeVtf::lireChampP1Scalaire(Champ* champ) { return litResultat(champ, true, false); }
int EntreeVtf::lireChampP1Vecteur(Champ* champ) { return litResultat(champ, true, true); }
int EntreeVtf::lireChampP0CScalaire(Champ*) { return 1; }
int EntreeVtf::lireChampP0CVecteur(Champ*) { return 1; }

void enregistreEntreeVtf()
{
  // A function static is built once, at the first call, and lives until the program ends; further
  // calls create no second prototype.
  static EntreeVtf prototype(exemplaire);
}
