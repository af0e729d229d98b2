#include "entreesortie/EcritureVtu.h"

#include "donnees/BaliseXML.h"
#include "maillage/Maillage.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/LectureFlux.h"
#include "utilitaires/Messages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace vtu {

std::string indentation(int niveau)
{
  std::string texte;
  for (int i = 0; i < niveau; ++i) texte += "  ";
  return texte;
}

void ecrisLigne(std::ostream& flux, int niveau, const std::string& texte)
{
  flux << indentation(niveau) << texte << '\n';
}

void ecrisEntete(std::ostream& flux)
{
  ecrisLigne(flux, 0, "<VTKFile type=\"UnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\">");
  ecrisLigne(flux, 1, "<UnstructuredGrid>");
}

void ecrisFermeture(std::ostream& flux)
{
  ecrisLigne(flux, 2, "</Piece>");
  ecrisLigne(flux, 1, "</UnstructuredGrid>");
  ecrisLigne(flux, 0, "</VTKFile>");
}

void ecrisPiece(std::ostream& flux, int nbPoints, int nbCellules)
{
  ecrisLigne(flux, 2,
             "<Piece NumberOfPoints=\"" + std::to_string(nbPoints) + "\" NumberOfCells=\"" +
                 std::to_string(nbCellules) + "\">");
}

int typeCellule(int nbSommets)
{
  if (nbSommets == 3) return 5;
  if (nbSommets == 2) return 3;
  return 10;
}

Cellules decritCellules(const Maillage& maillage)
{
  Cellules c;
  const int elements = maillage.donneNbElementsVolumiques();
  if (elements < 1) {
    c.nbCellules = maillage.donneNbNoeuds();
    c.sommetsParCellule = 1;
    c.type = 1;
    c.nuage = true;
  } else {
    c.nbCellules = elements;
    c.sommetsParCellule = maillage.donneNbSommets();
    c.type = typeCellule(c.sommetsParCellule);
  }
  return c;
}

void sommetsCellule(const Maillage& maillage, const Cellules& cellules, int k, int* sommets)
{
  if (cellules.nuage) {
    sommets[0] = k;
    return;
  }
  const int* t = maillage.donneT(k);
  for (int j = 0; j < cellules.sommetsParCellule; ++j) sommets[j] = t[j] - 1;
}

std::string attribut(const std::string& nom) { return mdf::BaliseXML::echappe(nom); }

const int* composantesTenseurEcrites(int c, bool symetrique)
{
  static const int plein9[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  static const int plein4[9] = {0, 1, -1, 2, 3, -1, -1, -1, -1};
  static const int sym6[9] = {0, 1, 2, 1, 3, 4, 2, 4, 5};
  static const int sym3[9] = {0, 1, -1, 1, 2, -1, -1, -1, -1};
  static const int un[9] = {0, -1, -1, -1, -1, -1, -1, -1, -1};
  if (c == 1) return un;
  if (!symetrique && c == 9) return plein9;
  if (!symetrique && c == 4) return plein4;
  if (symetrique && c == 6) return sym6;
  if (symetrique && c == 3) return sym3;
  return nullptr;
}

bool ecrisTableau(std::ostream& flux, const DescriptionTableau& tableau, int premier, int nombre,
                  const std::function<const double*(int)>& valeurs)
{
  const int c = tableau.nbComposantes;
  const std::string debut = "<DataArray type = \"Float32\" Name=\"" + attribut(tableau.nom) + "\" ";
  if (tableau.genre == GenreTableau::Scalaire) {
    ecrisLigne(flux, 1, debut + "format=\"ascii\">");
    for (int i = premier; i < premier + nombre; ++i) flux << valeurs(i)[0] << '\n';
  } else if (tableau.genre == GenreTableau::Vecteur) {
    const int ecrits = std::min(c, 3);
    ecrisLigne(flux, 1, debut + "NumberOfComponents=\"3\" format=\"ascii\">");
    for (int i = premier; i < premier + nombre; ++i) {
      const double* v = valeurs(i);
      for (int j = 0; j < ecrits; ++j) flux << v[j] << ' ';
      for (int j = ecrits; j < 3; ++j) flux << "0.0 ";
      flux << '\n';
    }
  } else {
    const bool sym = tableau.symetrique;
    const int* places = composantesTenseurEcrites(c, sym);
    if (!places) return false;
    ecrisLigne(flux, 1, debut + "NumberOfComponents=\"9\" format=\"ascii\">");
    for (int i = premier; i < premier + nombre; ++i) {
      const double* v = valeurs(i);
      for (int k = 0; k < 9; ++k) {
        if (places[k] < 0) flux << "0.0";
        else flux << v[places[k]];
        flux << ' ';
      }
      flux << '\n';
    }
    // The full-size tensors end with an empty line; a one-component node or
    // symmetric tensor does not.
    if (c != 1 || (tableau.surElements && !sym)) flux << '\n';
  }
  ecrisLigne(flux, 1, "</DataArray>");
  return true;
}

std::string nomSansDossier(const std::string& nom)
{
  const std::string::size_type separateur = nom.find_last_of("/\\");
  return separateur == std::string::npos ? nom : nom.substr(separateur + 1);
}

namespace {

// The file an entry line names (the attribute text after its last
// ` file="`), as retireEntrees matches it; false for any other line.
bool fichierDeLEntree(const std::string& ligne, std::string& fichier)
{
  static const std::string debut = "\" file=\"", fin = "\"/>";
  if (ligne.find("<DataSet ") == std::string::npos || ligne.size() < debut.size() + fin.size() ||
      ligne.compare(ligne.size() - fin.size(), std::string::npos, fin) != 0)
    return false;
  const std::size_t p = ligne.rfind(debut, ligne.size() - fin.size() - debut.size());
  if (p == std::string::npos) return false;
  fichier = ligne.substr(p + debut.size(), ligne.size() - fin.size() - p - debut.size());
  return true;
}

// Drops the entries of `fichier`, except lines equal to `garde` (an entry of
// the same file at the same time); true when one was dropped.
bool retireEntrees(std::vector<std::string>& lignes, const std::string& fichier, const std::string& garde = "")
{
  const std::string entreeDuFichier = "\" file=\"" + attribut(fichier) + "\"/>";
  const std::size_t avant = lignes.size();
  lignes.erase(std::remove_if(lignes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, lignes.size())),
                              lignes.end(),
                              [&](const std::string& ligne) {
                                return ligne != garde && ligne.find("<DataSet ") != std::string::npos &&
                                       ligne.size() >= entreeDuFichier.size() &&
                                       ligne.compare(ligne.size() - entreeDuFichier.size(), std::string::npos,
                                                     entreeDuFichier) == 0;
                              }),
               lignes.end());
  return lignes.size() != avant;
}

// The two lines that close a collection.
std::string fermetureCollection() { return indentation(1) + "</Collection>\n" + indentation(0) + "</VTKFile>\n"; }

bool ecrisCollection(const std::string& chemin, const std::vector<std::string>& lignes, const std::string& entree)
{
  FichierAtomique pvd(chemin);
  std::ostream& flux = pvd.flux();
  for (const std::string& ligne : lignes) flux << ligne << '\n';
  flux << entree << fermetureCollection();
  return pvd.ouvert() && pvd.valide();
}

// What this process knows of a collection it wrote last: the file as it left
// it (identity, size, times) and the files its entries name. While the file
// is still that one, an output adds its entry without reading the file
// again.
struct CollectionConnue
{
  struct stat etat {};
  std::unordered_set<std::string> fichiers;
};

std::map<std::string, CollectionConnue>& collectionsConnues()
{
  static std::map<std::string, CollectionConnue> connues;
  return connues;
}

bool memeFichier(const struct stat& a, const struct stat& b)
{
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The files named by the entries of `lignes` (from the third line on, as
// retireEntrees looks).
std::unordered_set<std::string> fichiersListes(const std::vector<std::string>& lignes)
{
  std::unordered_set<std::string> fichiers;
  std::string f;
  for (std::size_t i = 2; i < lignes.size(); ++i)
    if (fichierDeLEntree(lignes[i], f)) fichiers.insert(f);
  return fichiers;
}

// A collection as read from its file.
struct CollectionLue
{
  // The file is a regular file that could be opened.
  bool existe = false;
  // It ends with the closing lines on a line of their own, so that writing
  // over them keeps every earlier byte as a rewrite would.
  bool fermetureExacte = false;
  // Its lines without the two closing ones (the opening lines of a new
  // collection when the file holds fewer than two).
  std::vector<std::string> lignes;
};

CollectionLue lisCollection(const std::string& chemin)
{
  CollectionLue lue;
  // Only a regular file holds earlier entries: a device or a FIFO the
  // collection is sent to gives back nothing of it (and a FIFO would wait).
  std::string texte;
  if (!estNonOrdinaire(chemin)) {
    std::ifstream f(chemin, std::ios::binary);
    lue.existe = f.is_open();
    if (lue.existe) {
      std::ostringstream lu;
      lu << f.rdbuf();
      texte = lu.str();
    }
  }
  const std::string fin = fermetureCollection();
  lue.fermetureExacte = texte.size() >= fin.size() &&
                        texte.compare(texte.size() - fin.size(), std::string::npos, fin) == 0 &&
                        (texte.size() == fin.size() || texte[texte.size() - fin.size() - 1] == '\n');
  std::istringstream flux(texte);
  for (std::string ligne; std::getline(flux, ligne);) lue.lignes.push_back(ligne);
  // The last two lines close the previous version. Blank lines after them
  // (an editor or a script may add one) close nothing: taken for the
  // closing lines, they would leave the real ones in place, and every later
  // entry would follow the end of the collection. A file too short to hold
  // the closing lines is no collection of ours, and a new one starts.
  while (!lue.lignes.empty() && lue.lignes.back().find_first_not_of(" \t\r\f\v") == std::string::npos)
    lue.lignes.pop_back();
  if (lue.lignes.size() >= 2) {
    lue.lignes.resize(lue.lignes.size() - 2);
  } else {
    lue.lignes.clear();
    lue.lignes.push_back(indentation(0) + "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">");
    lue.lignes.push_back(indentation(1) + "<Collection>");
  }
  return lue;
}

bool& calculRepris()
{
  static bool repris = false;
  return repris;
}

// Before the first entry this process adds to the collection `reel`: a
// run that restarts from nothing and finds outputs listed there (an earlier
// run's, in the same folder) says so once, since its series will hold
// them beside its own.
void signaleSerieAnterieure(const std::string& nom, const std::string& reel)
{
  static std::unordered_set<std::string> dejaVues;
  if (!dejaVues.insert(reel).second || calculRepris()) return;
  struct stat etat {};
  if (::stat(reel.c_str(), &etat) != 0 || !S_ISREG(etat.st_mode)) return;
  const CollectionLue lue = lisCollection(reel);
  std::size_t entrees = 0;
  std::string f;
  for (std::size_t i = 2; i < lue.lignes.size(); ++i)
    if (fichierDeLEntree(lue.lignes[i], f)) ++entrees;
  if (entrees > 0)
    Avertissement("Attention : la collection %s.pvd liste deja %zu sortie(s) d'un calcul precedent : les sorties de ce "
                  "calcul s'y ajoutent (effacez-la avant le calcul pour commencer une serie neuve)\n",
                  nom.c_str(), entrees);
}

}  // namespace

void notesCalculRepris() { calculRepris() = true; }

bool ajouteACollection(const std::string& nom, double temps, const std::string& fichier)
{
  const std::string chemin = nom + ".pvd";
  std::ostringstream texteEntree;
  texteEntree.precision(6);
  texteEntree << indentation(2) << "<DataSet timestep=\"" << temps << "\" group=\"\" part=\"0\" file=\""
              << attribut(fichier) << "\"/>\n";
  const std::string entree = texteEntree.str();
  // The collection grows in place: the entry and the closing lines are
  // written over the old closing lines in one write, flushed to disk, and
  // taken back when that fails, so the file is a whole collection after
  // every output, and an output costs its own entry, not the whole list.
  const std::string reel = FichierAtomique::fichierReel(chemin);
  signaleSerieAnterieure(nom, reel);
  const std::string fin = fermetureCollection();
  auto& connues = collectionsConnues();
  // The file read here, when this process knew it no more; the whole
  // rewrite below uses the same lines.
  CollectionLue lue;
  bool luIci = false;
  struct stat etat {};
  if (::stat(reel.c_str(), &etat) == 0 && S_ISREG(etat.st_mode)) {
    auto trouve = connues.find(reel);
    if (trouve != connues.end() && !memeFichier(trouve->second.etat, etat)) {
      connues.erase(trouve);
      trouve = connues.end();
    }
    if (trouve == connues.end()) {
      lue = lisCollection(reel);
      luIci = true;
      if (lue.existe && lue.fermetureExacte) {
        trouve = connues.emplace(reel, CollectionConnue()).first;
        trouve->second.etat = etat;
        trouve->second.fichiers = fichiersListes(lue.lignes);
      }
    }
    // The closing lines are checked again as the entry goes over them: a
    // file that no longer ends with them is written whole.
    if (trouve != connues.end() && trouve->second.fichiers.count(attribut(fichier)) == 0) {
      if (ajouteEnFinDeFichier(reel, entree + fin, fin)) {
        CollectionConnue& c = trouve->second;
        c.fichiers.insert(attribut(fichier));
        if (::stat(reel.c_str(), &c.etat) != 0) connues.erase(reel);
        return true;
      }
      const int erreur = errno;
      connues.erase(reel);
      if (erreur != ECANCELED) {
        errno = erreur;
        return false;
      }
      luIci = false;
    }
  }
  connues.erase(reel);
  // A new collection, one that lists this file already, one that does not
  // end with its closing lines, or a device: written whole.
  if (!luIci) lue = lisCollection(chemin);
  std::vector<std::string>& lignes = lue.lignes;
  // An output that reuses a file name (no counter in its name) has just
  // replaced that file: an entry of another time would show the new state
  // at its own time, and goes. One of the same time (an output written
  // again by a restart) still shows what it says: it stays, and the new
  // entry is appended after it as after any other.
  retireEntrees(lignes, fichier, entree.substr(0, entree.size() - 1));
  if (!ecrisCollection(chemin, lignes, entree)) return false;
  struct stat apres {};
  if (::stat(reel.c_str(), &apres) == 0 && S_ISREG(apres.st_mode)) {
    CollectionConnue& c = connues[reel];
    c.etat = apres;
    c.fichiers = fichiersListes(lignes);
    c.fichiers.insert(attribut(fichier));
  }
  return true;
}

bool retireDeCollection(const std::string& nom, const std::string& fichier)
{
  const std::string chemin = nom + ".pvd";
  collectionsConnues().erase(FichierAtomique::fichierReel(chemin));
  CollectionLue lue = lisCollection(chemin);
  // No collection, or none that lists the file: nothing to change.
  if (!lue.existe || !retireEntrees(lue.lignes, fichier)) return true;
  return ecrisCollection(chemin, lue.lignes, std::string());
}

}  // namespace vtu
