#include "entreesortie/EcritureVtu.h"

#include "donnees/BaliseXML.h"
#include "maillage/Maillage.h"
#include "utilitaires/EcritureAtomique.h"

#include <fstream>
#include <ostream>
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

std::string nomSansDossier(const std::string& nom)
{
  const std::string::size_type separateur = nom.find_last_of("/\\");
  return separateur == std::string::npos ? nom : nom.substr(separateur + 1);
}

bool ajouteACollection(const std::string& nom, double temps, const std::string& fichier)
{
  const std::string chemin = nom + ".pvd";
  std::vector<std::string> lignes;
  {
    std::ifstream ancien(chemin);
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
  FichierAtomique pvd(chemin);
  std::ostream& flux = pvd.flux();
  flux.precision(6);
  for (const std::string& ligne : lignes) flux << ligne << '\n';
  flux << indentation(2) << "<DataSet timestep=\"" << temps << "\" group=\"\" part=\"0\" file=\"" << attribut(fichier)
       << "\"/>\n";
  ecrisLigne(flux, 1, "</Collection>");
  ecrisLigne(flux, 0, "</VTKFile>");
  return pvd.ouvert() && pvd.valide();
}

}  // namespace vtu
