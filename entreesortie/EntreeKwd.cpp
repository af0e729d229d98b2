#include "entreesortie/EntreeKwd.h"

#include "champs/sequentiel/Champ.h"
#include "entreesortie/LectureTexte.h"
#include "entreesortie/LectureVtu.h"
#include "maillage/LectureMaillageTexte.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/LectureFlux.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sstream>

const std::string EntreeKwd::type = "EntreeKwd";
const std::string EntreeKwd::extension = ".kwd";

EntreeKwd::EntreeKwd(Exemplaire e) : Entree(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

EntreeKwd::EntreeKwd() = default;

EntreeKwd::~EntreeKwd() = default;

Entree* EntreeKwd::creeSiNom(const std::string& nom) const { return nom == type ? new EntreeKwd : nullptr; }
const std::string& EntreeKwd::donneExtension() const { return extension; }
const std::string& EntreeKwd::donneType() const { return type; }

void EntreeKwd::Parse(int avecMaillage)
{
  if (!estProcesseurMaitre()) return;
  nomsTableaux.clear();
  positionsTableaux.clear();
  nomFichierMaillage.clear();
  nbNoeuds = nbElements = dimension = nbComposantesPoints = nbSommets = 0;
  std::ifstream flux;
  if (!ouvreFichier(flux)) return;
  const std::string fichier = donneFichier();
  std::string ligne;
  int numeroLigne = 0;
  for (std::streamoff position = flux.tellg(); std::getline(flux, ligne); position = flux.tellg()) {
    ++numeroLigne;
    if (vtu::contient(ligne, "{ M:")) {
      // "{ M: <name>.t }": the name starts two characters after the colon.
      const std::string::size_type debut = ligne.find(':') + 2;
      const std::string::size_type fin = debut <= ligne.size() ? ligne.find(".t", debut) : std::string::npos;
      if (fin == std::string::npos) {
        signaleErreur("Erreur : " + fichier + " : fichier de maillage illisible : " + ligne + "\n");
        return;
      }
      nomFichierMaillage = ligne.substr(debut, fin - debut);
      if (estNonOrdinaire(nomFichierMaillage + ".t")) {
        signaleErreur(messageNonOrdinaire(nomFichierMaillage + ".t"));
        return;
      }
      std::ifstream maillage(nomFichierMaillage + ".t", std::ios::binary);
      if (!maillage) {
        signaleErreur("error opening t file \n");
        return;
      }
      maillage.seekg(0, std::ios::end);
      const long long taille = maillage.tellg();
      maillage.seekg(0);
      // The counts size the mesh before it is read: each number takes two
      // bytes at least (a digit and a separator), so the file bounds them.
      long long n = -1, d = -1, e = -1, v = -1;
      maillage >> n >> d >> e >> v;
      const long long limite = 2000000000LL;
      if (!maillage || n < 0 || n > limite || d < 1 || d > 3 || e < 0 || e > limite || v < 1 || v > 4 ||
          n * d + e * v > taille / 2) {
        signaleErreur("Erreur : " + nomFichierMaillage + ".t : nombres de noeuds, dimension, elements et sommets "
                      "illisibles\n");
        return;
      }
      nbNoeuds = static_cast<int>(n);
      dimension = static_cast<int>(d);
      nbElements = static_cast<int>(e);
      nbSommets = static_cast<int>(v);
    }
    if (vtu::contient(ligne, "Type=")) positionsTableaux.push_back(position);
    if (vtu::contient(ligne, "Nom=")) {
      // The name line is whole on its line: a brace it leaves open (or one
      // it closes twice) would be taken into the name, which no field has.
      const auto ouvrantes = std::count(ligne.begin(), ligne.end(), '{');
      const auto fermantes = std::count(ligne.begin(), ligne.end(), '}');
      if (ouvrantes != fermantes) {
        signaleErreur("Erreur : " +
                      std::string(ouvrantes > fermantes ? "accolade jamais fermee (cle 'Nom')"
                                                        : "accolade fermante sans ouverture") +
                      " dans le fichier '" + fichier + "', ligne " + std::to_string(numeroLigne) + "\n");
        return;
      }
      // "{ Nom= <name> }": from two characters after "= " to the blank
      // before the closing brace.
      const std::string::size_type egal = ligne.find("= ");
      const std::string::size_type debut = egal == std::string::npos ? egal : egal + 2;
      const std::string::size_type fin = debut == std::string::npos ? debut : ligne.find('}', debut);
      if (fin == std::string::npos || fin < debut + 1 || ligne.find('{', debut) < fin) {
        signaleErreur("Erreur : " + fichier + " : nom de champ illisible : " + ligne + "\n");
        return;
      }
      nomsTableaux.push_back(ligne.substr(debut, fin - 1 - debut));
    }
  }
  if (nomsTableaux.size() != positionsTableaux.size())
    signaleErreur("Erreur : " + fichier + " : " + std::to_string(positionsTableaux.size()) + " lignes Type= pour " +
                  std::to_string(nomsTableaux.size()) + " lignes Nom=\n");
  // A mesh asked for and absent would replace the model's mesh by an empty one.
  else if (avecMaillage && nomFichierMaillage.empty())
    signaleErreur("Erreur : " + fichier + " : pas de maillage (ligne { M: } absente)\n");
}

int EntreeKwd::Lire(Maillage* maillage)
{
  if (!maillage || enErreur()) return 0;
  if (nomFichierMaillage.empty()) return 1;
  const std::string fichier = nomFichierMaillage + ".t";
  if (estNonOrdinaire(fichier)) {
    signaleErreur(messageNonOrdinaire(fichier));
    return 0;
  }
  std::ifstream flux(fichier, std::ios::binary);
  if (!flux) {
    signaleErreur("error opening t file \n");
    return 0;
  }
  // The text-mesh reader checks every count and node number (a fault ends
  // the job).
  LectureMaillageTexte lecture(flux, fichier);
  lecture.litEnTete();
  if (lecture.nbNoeuds != nbNoeuds || lecture.dimension != dimension || lecture.nbLignes != nbElements ||
      lecture.nbColonnes != nbSommets) {
    signaleErreur("Erreur : " + fichier + " : le fichier a change depuis sa lecture\n");
    return 0;
  }
  std::fill(maillage->donneX(0), maillage->donneX(0) + dimension, 0.0);
  if (nbNoeuds > 0) lecture.litCoordonnees(maillage->donneX(1));
  int elements = 0;
  for (int e = 0; e < nbElements; ++e) {
    lecture.litLigne(e, maillage->donneT(e));
    if (maillage->donneT(e)[nbSommets - 1] != 0) ++elements;
  }
  lecture.signaleReorientations();
  // The boundary-face rows (closed by 0) come after the elements: the mesh
  // handed on is its elements, the partitioning makes its own faces.
  maillage->fixeNbElementsVue(elements);
  return 1;
}

int EntreeKwd::litBloc(Champ* champ, Support support)
{
  if (enErreur()) return 0;
  const int i = chercheTableau(*champ);
  std::ifstream flux;
  if (i < 0 || !ouvreFichier(flux)) return 0;
  const std::string fichier = donneFichier();
  flux.seekg(positionsTableaux[static_cast<std::size_t>(i)]);
  // "{ Type= T }", "{ Nom= N }", then "{ Data= n c".
  std::string ligne;
  std::getline(flux, ligne);
  std::getline(flux, ligne);
  std::string accolade, data;
  long long n = -1, c = -1;
  flux >> accolade >> data >> n >> c;
  const int composantes = champ->getNbComposantes();
  // Elements: the block holds every element of the mesh, then possibly
  // its boundary-face rows, which are read as far as the field has rows
  // for them (a mesh read back from the ".t" keeps its elements only).
  int premier = 0, nombre = 1, attendu = 1;
  if (support == Support::Elements) {
    attendu = champ->getNbEntitesMaillage();
    nombre = static_cast<int>(std::min<long long>(std::max<long long>(n, 0), champ->getNbEntites()));
  } else if (support == Support::Noeuds) {
    premier = 1;
    attendu = nombre = champ->getNbEntites();
  }
  // Extra element rows are skipped below: their count must not overflow.
  const bool compte = support == Support::Elements ? n >= attendu && n <= LLONG_MAX / 16 : n == attendu;
  if (!flux || accolade != "{" || data != "Data=" || !compte || c != composantes) {
    signaleErreur("Erreur : " + fichier + " : le bloc du champ " + champ->getNom() + " annonce " + std::to_string(n) +
                  " entites de " + std::to_string(c) + " composantes pour " + std::to_string(attendu) + " de " +
                  std::to_string(composantes) + "\n");
    return 0;
  }
  // As many values per entity as the field has components, then the brace.
  const std::vector<int> places = lecture::composantesPremieres(composantes, composantes);
  bool lu = lecture::litValeurs(flux, *champ, premier, nombre, composantes, places.data());
  double jete = 0.0;
  for (long long k = static_cast<long long>(nombre) * composantes; lu && k < n * c; ++k) lu = static_cast<bool>(flux >> jete);
  std::string fin;
  if (!lu || !(flux >> fin) || fin != "}") {
    signaleErreur("Erreur : " + fichier + " : le bloc du champ " + champ->getNom() + " ne contient pas " +
                  std::to_string(nombre) + " x " + std::to_string(composantes) + " valeurs\n");
    return 0;
  }
  return 1;
}

int EntreeKwd::lireChampP0Scalaire(Champ* champ) { return litBloc(champ, Support::Elements); }
int EntreeKwd::lireChampP0Vecteur(Champ* champ) { return litBloc(champ, Support::Elements); }
int EntreeKwd::lireChampP0Tenseur(Champ* champ) { return litBloc(champ, Support::Elements); }
int EntreeKwd::lireChampP1Scalaire(Champ* champ) { return litBloc(champ, Support::Noeuds); }
int EntreeKwd::lireChampP1Vecteur(Champ* champ) { return litBloc(champ, Support::Noeuds); }
int EntreeKwd::lireChampP1Tenseur(Champ* champ) { return litBloc(champ, Support::Noeuds); }
int EntreeKwd::lireChampP0CScalaire(Champ* champ) { return litBloc(champ, Support::Constant); }
int EntreeKwd::lireChampP0CVecteur(Champ*) { return 1; }

void enregistreEntreeKwd()
{
  static EntreeKwd prototype(exemplaire);
}
