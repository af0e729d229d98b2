/*
 * Writes one output as a VTU file with Base64 arrays on the master. The header and mesh go
 * straight to the main stream, while each field is appended on arrival to the side file of its
 * section. fermer copies the side files into the main one, in section order, and deletes them. The
 * mesh must be written before the fields, since it sets sansElements, which decides whether
 * element fields are kept.
 */
#include "entreesortie/SortieVtuB.h"

#include "champs/sequentiel/Champ.h"
#include "entreesortie/EcritureVtu.h"
#include "entreesortie/TableauBase64.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <ostream>
#include <system_error>
#include <vector>

const std::string SortieVtuB::type = "SortieVtuB";
const std::string SortieVtuB::extension = ".vtu";

namespace {

// The rows must follow the order of the Section enum: a swap would wrap cell arrays in the point
// tags and change the order of the sections in the file.
struct DescriptionSection {
  const char* suffixe;
  const char* ouverture;
  const char* fermeture;
};
// Indexed by SortieVtuB's sections: points, cells, constants.
constexpr DescriptionSection descriptions[] = {
    {"P1", "<PointData>", "</PointData>"},
    {"P0", "<CellData>", "</CellData>"},
    {"P0C", "<UserData>", "</UserData>"},
};

}  // namespace

SortieVtuB::SortieVtuB(Exemplaire e) : Sortie(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

SortieVtuB::SortieVtuB() = default;

SortieVtuB::~SortieVtuB() { supprimeSections(); }

Sortie* SortieVtuB::creeSiNom(const std::string& nom) const { return nom == type ? new SortieVtuB : nullptr; }
const std::string& SortieVtuB::donneExtension() const { return extension; }
const std::string& SortieVtuB::donneType() const { return type; }

// An empty name means no side file to remove, which holds on processes other than the master.
// Clearing the name makes a second call harmless, as when the destructor follows fermer. The
// stream is closed first because some systems refuse to delete an open file.
void SortieVtuB::supprimeSections()
{
  for (FichierSection& s : sections) {
    if (s.nom.empty()) continue;
    if (s.flux.is_open()) s.flux.close();
    std::error_code ignore;
    std::filesystem::remove(s.nom, ignore);
    s.nom.clear();
  }
}

int SortieVtuB::ouvrir(const std::string& base)
{
  Sortie::ouvrir(base);
  if (!estProcesseurMaitre()) return 0;
  for (int i = 0; i < nbSections; ++i) {
    FichierSection& s = sections[i];
    s.nom = base + descriptions[i].suffixe + extension;
    // Opened for reading too, because fermer reads the section back through the same stream.
    // Truncation drops the content of an earlier run, and binary mode keeps the bytes free of
    // newline translation.
    s.flux.open(s.nom, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    if (!s.flux.is_open()) {
      std::printf("Attention : impossible de creer le fichier %s : la section %s est omise\n", s.nom.c_str(),
                  descriptions[i].ouverture);
      // Without its name the section is ignored by supprimeSections, which thus deletes no path
      // that was not opened here. Its closed stream makes the field writers and fermer skip it.
      s.nom.clear();
      continue;
    }
    // Constants are text, read back as such: every digit.
    s.flux.precision(std::numeric_limits<double>::max_digits10);
    vtu::ecrisLigne(s.flux, 0, descriptions[i].ouverture);
  }
  return 0;
}

// The side files are copied before being deleted, and the base closes the main stream last.
// Without a main stream the sections are simply discarded.
int SortieVtuB::fermer()
{
  if (std::ostream* flux = donneFlux()) {
    for (int i = 0; i < nbSections; ++i) {
      FichierSection& s = sections[i];
      if (!s.flux.is_open()) continue;
      vtu::ecrisLigne(s.flux, 0, descriptions[i].fermeture);
      // A file stream needs a flush or a seek between writing and reading; this one also has to
      // return to its start. An earlier write error stays in the stream state, so the test after
      // the copy catches that as well.
      s.flux.flush();
      s.flux.seekg(0);
      *flux << s.flux.rdbuf();
      // A section that cannot be read back leaves the file incomplete; the
      // base then keeps the previous one and says so.
      if (!s.flux) flux->setstate(std::ios::badbit);
    }
    vtu::ecrisFermeture(*flux);
  }
  supprimeSections();
  return Sortie::fermer();
}

int SortieVtuB::ecrireEntete()
{
  if (std::ostream* flux = donneFlux()) vtu::ecrisEntete(*flux);
  return 1;
}

void SortieVtuB::ecrisDonnees(std::ostream& flux, const void* octets, std::size_t nbOctets, const char* nomTableau)
{
  // The byte count is stored in 32 bits, so the limit is 4294967295 bytes: 536870911 doubles, or
  // 178956970 vectors of 3 components. Only an array beyond it ends the run; another failed write
  // is not reported here.
  if (!ecrisTableauBase64(flux, octets, nbOctets) && nbOctets > UINT32_MAX)
    ErreurFatale("Erreur : le tableau %s de %s%s depasse les 4 Go que le format binaire peut compter\n", nomTableau,
                 nomFichier.c_str(), extension.c_str());
}

int SortieVtuB::ecrireMaillage(Maillage* maillage)
{
  std::ostream* flux = donneFlux();
  if (!flux || !maillage) return 0;
  std::ostream& f = *flux;
  const int n = maillage->donneNbNoeuds(), d = std::min(maillage->donneDimension(), 3);
  const vtu::Cellules cellules = vtu::decritCellules(*maillage);
  sansElements = cellules.nuage;
  vtu::ecrisPiece(f, n, cellules.nbCellules);

  vtu::ecrisLigne(f, 3, "<Points>");
  vtu::ecrisLigne(f, 4, "<DataArray type = \"Float64\" NumberOfComponents=\"3\" format=\"binary\">");
  // Starting from zeros gives a 2D mesh its third coordinate without a special case. Nodes count
  // from 1 and the array from 0: coordinate j = 1 of node 2 lands at index 4.
  std::vector<double> points(static_cast<std::size_t>(n) * 3, 0.0);
  for (int k = 1; k <= n; ++k)
    for (int j = 0; j < d; ++j) points[static_cast<std::size_t>(k - 1) * 3 + j] = maillage->donneX(k)[j];
  ecrisDonnees(f, points.data(), points.size() * sizeof(double), "des points");
  f << '\n';
  // Assigning an empty vector gives the memory back before the connectivity is built; clear()
  // would keep the capacity.
  points = std::vector<double>();
  vtu::ecrisLigne(f, 4, "</DataArray>");
  vtu::ecrisLigne(f, 3, "</Points>");

  vtu::ecrisLigne(f, 3, "<Cells>");
  const std::size_t m = static_cast<std::size_t>(cellules.sommetsParCellule);
  {
    // The array is built whole because its byte count is written ahead of the data. The enclosing
    // block frees it before the offsets are built. Cell k fills m consecutive places: with m = 3,
    // cell 2 takes indices 6 to 8.
    std::vector<std::int32_t> connectivite(static_cast<std::size_t>(cellules.nbCellules) * m);
    std::vector<int> sommets(m);
    for (int k = 0; k < cellules.nbCellules; ++k) {
      vtu::sommetsCellule(*maillage, cellules, k, sommets.data());
      for (std::size_t j = 0; j < m; ++j) connectivite[k * m + j] = sommets[j];
    }
    vtu::ecrisLigne(f, 4, "<DataArray type=\"Int32\" Name=\"connectivity\" format=\"binary\">");
    ecrisDonnees(f, connectivite.data(), connectivite.size() * sizeof(std::int32_t), "connectivity");
    f << '\n';
    vtu::ecrisLigne(f, 4, "</DataArray>");
  }
  {
    std::vector<std::int32_t> decalages(static_cast<std::size_t>(cellules.nbCellules));
    // Each offset is the end of its cell's run: 4, 8, 12 for cells of 4 vertices. The file type is
    // Int32, so cells times vertices must stay below 2147483648.
    for (std::size_t k = 0; k < decalages.size(); ++k) decalages[k] = static_cast<std::int32_t>((k + 1) * m);
    vtu::ecrisLigne(f, 4, "<DataArray type=\"Int32\" Name=\"offsets\" format=\"binary\">");
    ecrisDonnees(f, decalages.data(), decalages.size() * sizeof(std::int32_t), "offsets");
    f << '\n';
    vtu::ecrisLigne(f, 4, "</DataArray>");
  }
  {
    // One byte per cell, so the element count passed below is already the byte count.
    const std::vector<std::uint8_t> types(static_cast<std::size_t>(cellules.nbCellules),
                                          static_cast<std::uint8_t>(cellules.type));
    vtu::ecrisLigne(f, 4, "<DataArray type=\"UInt8\" Name=\"types\" format=\"binary\">");
    ecrisDonnees(f, types.data(), types.size(), "types");
    f << '\n';
    vtu::ecrisLigne(f, 4, "</DataArray>");
  }
  vtu::ecrisLigne(f, 3, "</Cells>");
  return 1;
}

// Returns 0 when nothing is written: the section has no open side file, as on processes other than
// the master, or the mesh has no element for a cell array.
int SortieVtuB::ecrireTableau(Champ* champ, Section section, int premier, int nombre)
{
  std::fstream& flux = sections[section].flux;
  if (!flux.is_open()) return 0;
  // VTK refuses a cell array shorter than the cells.
  if (section == Cellules && sansElements) {
    std::printf("Attention : le champ %s est omis de %s%s : le maillage n'a pas d'element\n", champ->getNom(),
                nomFichier.c_str(), extension.c_str());
    return 0;
  }
  // The byte count follows the stored components: 4 nodes of a 2-component field give 4 * 2 * 8 =
  // 64 bytes.
  const int c = champ->getNbComposantes();
  vtu::ecrisLigne(flux, 1,
                  std::string("<DataArray type = \"Float64\" Name=\"") + vtu::attribut(champ->getNom()) +
                      "\" NumberOfComponents=\"" +
                      std::to_string(c) + "\" format=\"binary\">");
  // The entities are consecutive blocks of c values in the field's storage.
  ecrisDonnees(flux, champ->getValeursEntite(premier), static_cast<std::size_t>(nombre) * c * sizeof(double),
               champ->getNom());
  flux << "</DataArray>\n";
  return 1;
}

// Elements 0 .. E-1: the boundary faces stored after them are no cells.
int SortieVtuB::ecrireP0Scalaire(Champ* c) { return ecrireTableau(c, Cellules, 0, c->getNbEntitesMaillage()); }
int SortieVtuB::ecrireP0Vecteur(Champ* c) { return ecrireTableau(c, Cellules, 0, c->getNbEntitesMaillage()); }
int SortieVtuB::ecrireP0Tenseur(Champ* c) { return ecrireTableau(c, Cellules, 0, c->getNbEntitesMaillage()); }
// Nodes 1 .. N: entity 0 of a node field is no node.
int SortieVtuB::ecrireP1Scalaire(Champ* c) { return ecrireTableau(c, Points, 1, c->getNbEntites()); }
// Starting at 1 with N entities ends at node N, so the storage must hold N + 1 blocks, the unused
// block 0 included.
int SortieVtuB::ecrireP1Vecteur(Champ* c) { return ecrireTableau(c, Points, 1, c->getNbEntites()); }
int SortieVtuB::ecrireP1Tenseur(Champ* c) { return ecrireTableau(c, Points, 1, c->getNbEntites()); }

// Writes value 0 of the field as plain text, at the precision ouvrir gave the side stream.
// sansElements is not consulted, since a constant belongs to no cell.
int SortieVtuB::ecrireP0CScalaire(Champ* champ)
{
  std::fstream& flux = sections[Constantes].flux;
  if (!flux.is_open()) return 0;
  vtu::ecrisLigne(flux, 1, std::string("<DataArray type = \"Float64\" Name=\"") + vtu::attribut(champ->getNom()) +
                               "\" format=\"ascii\">");
  flux << champ->getValeur(0) << '\n';
  vtu::ecrisLigne(flux, 1, "</DataArray>");
  return 1;
}

// The object is built once, on the first call. It never opens a side file unless ouvrir is called
// on it, so its destruction at exit removes nothing.
void enregistreSortieVtuB()
{
  static SortieVtuB prototype(exemplaire);
}
