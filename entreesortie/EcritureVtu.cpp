#include "entreesortie/EcritureVtu.h"

#include "donnees/BaliseXML.h"
#include "maillage/Maillage.h"
#include "utilitaires/EcritureAtomique.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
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

// The lines of the collection "<chemin>" without its two closing lines (the
// opening ones of a new collection when the file holds fewer than two).
std::vector<std::string> lisCollection(const std::string& chemin, bool& existe)
{
  std::vector<std::string> lignes;
  {
    std::ifstream ancien(chemin);
    existe = ancien.is_open();
    for (std::string ligne; std::getline(ancien, ligne);) lignes.push_back(ligne);
  }
  // The last two lines close the previous version; a file too short to hold
  // them is no collection of ours, and a new one starts.
  if (lignes.size() >= 2) {
    lignes.resize(lignes.size() - 2);
  } else {
    lignes.clear();
    lignes.push_back(indentation(0) + "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">");
    lignes.push_back(indentation(1) + "<Collection>");
  }
  return lignes;
}

// Drops the entries of `fichier`; true when there was one.
bool retireEntrees(std::vector<std::string>& lignes, const std::string& fichier)
{
  const std::string entreeDuFichier = "\" file=\"" + attribut(fichier) + "\"/>";
  const std::size_t avant = lignes.size();
  lignes.erase(std::remove_if(lignes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, lignes.size())),
                              lignes.end(),
                              [&](const std::string& ligne) {
                                return ligne.find("<DataSet ") != std::string::npos &&
                                       ligne.size() >= entreeDuFichier.size() &&
                                       ligne.compare(ligne.size() - entreeDuFichier.size(), std::string::npos,
                                                     entreeDuFichier) == 0;
                              }),
               lignes.end());
  return lignes.size() != avant;
}

bool ecrisCollection(const std::string& chemin, const std::vector<std::string>& lignes, const std::string& entree)
{
  FichierAtomique pvd(chemin);
  std::ostream& flux = pvd.flux();
  for (const std::string& ligne : lignes) flux << ligne << '\n';
  flux << entree;
  ecrisLigne(flux, 1, "</Collection>");
  ecrisLigne(flux, 0, "</VTKFile>");
  return pvd.ouvert() && pvd.valide();
}

}  // namespace

bool ajouteACollection(const std::string& nom, double temps, const std::string& fichier)
{
  const std::string chemin = nom + ".pvd";
  bool existe = false;
  std::vector<std::string> lignes = lisCollection(chemin, existe);
  // An output that reuses a file name (no counter in its name) has just
  // replaced that file: an older entry would show the new state at its own
  // time. Only the last entry of a file is kept.
  retireEntrees(lignes, fichier);
  std::ostringstream entree;
  entree.precision(6);
  entree << indentation(2) << "<DataSet timestep=\"" << temps << "\" group=\"\" part=\"0\" file=\""
         << attribut(fichier) << "\"/>\n";
  return ecrisCollection(chemin, lignes, entree.str());
}

bool retireDeCollection(const std::string& nom, const std::string& fichier)
{
  const std::string chemin = nom + ".pvd";
  bool existe = false;
  std::vector<std::string> lignes = lisCollection(chemin, existe);
  // No collection, or none that lists the file: nothing to change.
  if (!existe || !retireEntrees(lignes, fichier)) return true;
  return ecrisCollection(chemin, lignes, std::string());
}

}  // namespace vtu
