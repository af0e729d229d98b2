/*
 * Writes one output as an ASCII VTU file on the master, and adds it to a ".pvd" collection once
 * the file is in place. Fields are only recorded as they arrive, in three lists (nodes, elements,
 * constants). ecrireDonnees then walks the lists, and each field passes through ecrireChampRetenu
 * (gather), ecrireChampSequentiel (dispatch on kind) and ecrireTableau (one array). The expected
 * order is ouvrir, header, mesh, fields, ecrireDonnees, fermer: ouvrir empties the lists, and the
 * mesh step sets nbCellules, which later bounds or drops the element arrays.
 */
#include "entreesortie/SortieVtu.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "entreesortie/EcritureVtu.h"
#include "entreesortie/TypeChampFichier.h"
#include "maillage/Maillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <ostream>
#include <system_error>

const std::string SortieVtu::type = "SortieVtu";
const std::string SortieVtu::extension = ".vtu";

SortieVtu::SortieVtu(Exemplaire e) : Sortie(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

SortieVtu::SortieVtu() = default;

SortieVtu::~SortieVtu() = default;

// The caller receives a new object, unrelated to the one it asked, or null when the name is not
// exactly this type.
Sortie* SortieVtu::creeSiNom(const std::string& nom) const { return nom == type ? new SortieVtu : nullptr; }
const std::string& SortieVtu::donneExtension() const { return extension; }
const std::string& SortieVtu::donneType() const { return type; }

// The precision is set after the base opening because the stream is obtained from it. With 17
// digits 0.1 is written as 0.10000000000000001, which reads back as the same double. Emptying the
// lists drops the pointers left by a sequence that never reached fermer, whose fields may no
// longer exist.
int SortieVtu::ouvrir(const std::string& base)
{
  Sortie::ouvrir(base);
  // The file is read back: every real with the digits that restore it.
  if (std::ostream* flux = donneFlux()) flux->precision(std::numeric_limits<double>::max_digits10);
  champsElements.clear();
  champsConstants.clear();
  champsNoeuds.clear();
  return 0;
}

// Order matters here: the closing lines need the stream, so they precede the base closing, and
// fichierEcrit is asked only after it. The collection request is dropped whatever the outcome, so
// it cannot leak into the next output.
int SortieVtu::fermer()
{
  // The lists still point at these owned fields until they are emptied just below, so nothing may
  // go through them in between.
  champsPartition.clear();
  champsElements.clear();
  champsConstants.clear();
  champsNoeuds.clear();
  if (std::ostream* flux = donneFlux()) vtu::ecrisFermeture(*flux);
  Sortie::fermer();
  // The entry only once the file it names is in place.
  if (collection && fichierEcrit() &&
      !vtu::ajouteACollection(collection->nom, collection->temps, collection->fichier)) {
    // errno is copied first because printf may change it before signaleEchecEcriture receives it.
    const int erreur = errno;
    std::printf("Attention : impossible d'ecrire le fichier %s.pvd\n", collection->nom.c_str());
    signaleEchecEcriture(collection->nom + ".pvd", erreur);
  }
  collection.reset();
  return 0;
}

int SortieVtu::ecrireEntete()
{
  if (std::ostream* flux = donneFlux()) vtu::ecrisEntete(*flux);
  return 1;
}

// Only notes the request, with the file name as it stands now, so it must come after ouvrir and
// before fermer. On the other processes the optional stays empty, and fermer then skips the
// collection step. A second call before fermer replaces the first.
int SortieVtu::ecrireCollection(const std::string& nom, double temps)
{
  if (estProcesseurMaitre())
    collection = vtu::EntreeCollection{nom, temps, vtu::nomSansDossier(nomFichier) + extension};
  return 1;
}

// For base "res/cas12" the entry "cas12.vtu" is withdrawn from the collection, then
// "res/cas12.vtu" is deleted. If the collection cannot be updated the file stays and the result is
// false; a failed deletion is ignored and still gives true.
bool SortieVtu::retireSortie(const std::string& base, const std::string& nomCollection)
{
  // The collection first: it never lists a file that is gone.
  if (!vtu::retireDeCollection(nomCollection, vtu::nomSansDossier(base) + extension)) return false;
  std::error_code ignore;
  std::filesystem::remove(base + extension, ignore);
  return true;
}

int SortieVtu::ecrireMaillage(Maillage* maillage)
{
  std::ostream* flux = donneFlux();
  if (!flux || !maillage) return 0;
  std::ostream& f = *flux;
  // Nodes are numbered from 1. VTK wants three coordinates per point, so those beyond the mesh
  // dimension are padded: a 2D node (1.5, 2) becomes "1.5 2 0.0".
  const int n = maillage->donneNbNoeuds(), d = std::min(maillage->donneDimension(), 3);
  const vtu::Cellules cellules = vtu::decritCellules(*maillage);
  // For a point cloud this differs on purpose from the count in the Piece line: the file declares
  // vertex cells, but the mesh has no element to carry values. The 0 is what makes
  // ecrireChampSequentiel leave element fields out.
  nbCellules = cellules.nuage ? 0 : cellules.nbCellules;
  vtu::ecrisPiece(f, n, cellules.nbCellules);
  vtu::ecrisLigne(f, 3, "<Points>");
  vtu::ecrisLigne(f, 4, "<DataArray type = \"Float32\" NumberOfComponents=\"3\" format=\"ascii\">");
  for (int k = 1; k <= n; ++k) {
    const double* x = maillage->donneX(k);
    for (int j = 0; j < d; ++j) f << x[j] << ' ';
    for (int j = d; j < 3; ++j) f << "0.0 ";
    f << '\n';
  }
  vtu::ecrisLigne(f, 4, "</DataArray>");
  vtu::ecrisLigne(f, 3, "</Points>");
  vtu::ecrisLigne(f, 3, "<Cells>");
  vtu::ecrisLigne(f, 4, "<DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">");
  std::vector<int> sommets(static_cast<std::size_t>(std::max(cellules.sommetsParCellule, 1)));
  for (int k = 0; k < cellules.nbCellules; ++k) {
    vtu::sommetsCellule(*maillage, cellules, k, sommets.data());
    for (int s : sommets) f << s << ' ';
    f << '\n';
  }
  vtu::ecrisLigne(f, 4, "</DataArray>");
  // An offset is the end of a cell's run in the connectivity array: with 3 vertices per cell the
  // values are 3, 6, 9. The product is formed in long long, since cells times vertices can exceed
  // an int on a large mesh.
  vtu::ecrisLigne(f, 4, "<DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">");
  // A point cloud has its offsets on one line, the elements one per line.
  for (int k = 1; k <= cellules.nbCellules; ++k)
    f << static_cast<long long>(k) * cellules.sommetsParCellule << (cellules.nuage ? " " : "\n");
  if (cellules.nuage) f << '\n';
  vtu::ecrisLigne(f, 4, "</DataArray>");
  vtu::ecrisLigne(f, 4, "<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">");
  for (int k = 0; k < cellules.nbCellules; ++k) f << cellules.type << '\n';
  vtu::ecrisLigne(f, 4, "</DataArray>");
  vtu::ecrisLigne(f, 3, "</Cells>");
  return 1;
}

// The recorded pointers stay valid because champsPartition owns the fields until fermer. To head
// their sections they must be recorded before the other fields, so this call has to precede
// theirs.
int SortieVtu::ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation)
{
  ecrireMaillageDe(partitionnement);
  // Kept until fermer: they are gathered with the other fields in
  // ecrireDonnees, at the head of their sections.
  champsPartition = creeChampsPartition(partitionnement, partition, numerotation);
  for (auto& champ : champsPartition) ecrireChampPar(champ.get());
  return 1;
}

// The lists keep only the support of a field, not its exact kind: ecrireChampSequentiel works the
// kind out again from the gathered field.
void SortieVtu::retientP0Scalaire(Champ_Par* c) { champsElements.push_back(c); }
void SortieVtu::retientP0Vecteur(Champ_Par* c) { champsElements.push_back(c); }
void SortieVtu::retientP0TenseurSym(Champ_Par* c) { champsElements.push_back(c); }
void SortieVtu::retientP0Tenseur(Champ_Par* c) { champsElements.push_back(c); }
void SortieVtu::retientP0CScalaire(Champ_Par* c) { champsConstants.push_back(c); }
void SortieVtu::retientP0CVecteur(Champ_Par* c) { champsConstants.push_back(c); }
void SortieVtu::retientP1Scalaire(Champ_Par* c) { champsNoeuds.push_back(c); }
void SortieVtu::retientP1Vecteur(Champ_Par* c) { champsNoeuds.push_back(c); }
void SortieVtu::retientP1Tenseur(Champ_Par* c) { champsNoeuds.push_back(c); }
void SortieVtu::retientP1TenseurSym(Champ_Par* c) { champsNoeuds.push_back(c); }

int SortieVtu::ecrireChampPar(Champ_Par* champ)
{
  if (!champ) return 0;
  // In the order of TypeChampFichier.
  static void (SortieVtu::*const retient[nbTypesChampFichier])(Champ_Par*) = {
      &SortieVtu::retientP0Scalaire,   &SortieVtu::retientP0Vecteur,   &SortieVtu::retientP0TenseurSym,
      &SortieVtu::retientP0Tenseur,    &SortieVtu::retientP1Scalaire,  &SortieVtu::retientP1Vecteur,
      &SortieVtu::retientP1TenseurSym, &SortieVtu::retientP1Tenseur,   &SortieVtu::retientP0CScalaire,
      &SortieVtu::retientP0CVecteur,
  };
  // The enum value is the index into the table, so a new kind needs its entry at the same rank in
  // both dispatch tables; a missing last entry would be a null member pointer. Aucun is tested
  // first because it has no entry: such a field is ignored without a message.
  const TypeChampFichier type = typeChampFichier(champ->getType());
  if (type != TypeChampFichier::Aucun) (this->*retient[static_cast<int>(type)])(champ);
  return 0;
}

void SortieVtu::ecrireChampSequentiel(Champ* champ)
{
  static void (SortieVtu::*const ecrit[nbTypesChampFichier])(Champ*) = {
      &SortieVtu::ecrireTableauP0Scalaire,   &SortieVtu::ecrireTableauP0Vecteur,
      &SortieVtu::ecrireTableauP0TenseurSym, &SortieVtu::ecrireTableauP0Tenseur,
      &SortieVtu::ecrireTableauP1Scalaire,   &SortieVtu::ecrireTableauP1Vecteur,
      &SortieVtu::ecrireTableauP1TenseurSym, &SortieVtu::ecrireTableauP1Tenseur,
      &SortieVtu::ecrireTableauP0CScalaire,  &SortieVtu::ecrireTableauP0CVecteur,
  };
  const TypeChampFichier type = typeChampFichier(champ->getType());
  if (type == TypeChampFichier::Aucun) return;
  // A point cloud's file has no element cells, and VTK refuses a cell array
  // shorter than the vertex cells it declares.
  const bool surElements = type == TypeChampFichier::P0Scalaire || type == TypeChampFichier::P0Vecteur ||
                           type == TypeChampFichier::P0TenseurSym || type == TypeChampFichier::P0Tenseur;
  // A cloud of 50 nodes is written with vertex cells while nbCellules is 0, so its element fields
  // are skipped with a message. Node fields and constants still go through.
  if (surElements && nbCellules == 0) {
    std::printf("Attention : le champ %s est omis de %s%s : le maillage n'a pas d'element\n", champ->getNom(),
                nomFichier.c_str(), extension.c_str());
    return;
  }
  (this->*ecrit[static_cast<int>(type)])(champ);
}

// rassembleChamp has to be reached by every process, so the master test comes after it. The
// unique_ptr frees the gathered field on return, before the next gather starts. The symmetry flag
// goes back to 0 on all processes, including those that wrote nothing.
void SortieVtu::ecrireChampRetenu(Champ_Par* champ)
{
  std::unique_ptr<Champ> rassemble(rassembleChamp(champ));
  if (rassemble && estProcesseurMaitre()) ecrireChampSequentiel(rassemble.get());
  estTenseurSymetrique = 0;
}

int SortieVtu::ecrireDonnees()
{
  std::ostream* flux = donneFlux();
  // The table holds references to the lists, not copies. A null stream skips only the writing:
  // returning early on it would leave the other processes waiting in a gather. A section with no
  // field still gets its opening and closing lines.
  const struct {
    const char* ouverture;
    const char* fermeture;
    const std::list<Champ_Par*>& champs;
  } sections[] = {
      {"<PointData>", "</PointData>", champsNoeuds},
      {"<CellData>", "</CellData>", champsElements},
      {"<UserData>", "</UserData>", champsConstants},
  };
  // Every process runs the gathers, in list order; the master writes.
  for (const auto& s : sections) {
    if (flux) vtu::ecrisLigne(*flux, 0, s.ouverture);
    for (Champ_Par* champ : s.champs) ecrireChampRetenu(champ);
    if (flux) vtu::ecrisLigne(*flux, 0, s.fermeture);
  }
  return 1;
}

// --- Arrays -------------------------------------------------------------------

SortieVtu::Entites SortieVtu::entites(const Champ& champ, Support support) const
{
  switch (support) {
    case Support::Noeuds: return {1, champ.getNbEntites()};
    case Support::Constant: return {0, 1};
    case Support::Elements: break;
  }
  // The boundary faces stored after the elements are not cells of the file.
  const int elements = champ.getNbEntitesMaillage();
  // With 100 cells in the file and a field of 120 mesh rows, 100 values are written. While
  // nbCellules is still -1, the count of the field itself is used.
  return {0, nbCellules >= 0 ? std::min(elements, nbCellules) : elements};
}

// Common end of all the array writers. Values are fetched one entity at a time through the lambda,
// which borrows the gathered field; ecrireChampRetenu keeps it alive until this returns. When
// ecrisTableau refuses the component count, a message is printed and the section goes on with the
// next field.
void SortieVtu::ecrireTableau(Champ* champ, Support support, vtu::GenreTableau genre, bool symetrique)
{
  std::ostream* flux = donneFlux();
  if (!flux) return;
  const Entites e = entites(*champ, support);
  vtu::DescriptionTableau tableau;
  tableau.nom = champ->getNom();
  tableau.genre = genre;
  tableau.nbComposantes = champ->getNbComposantes();
  tableau.symetrique = symetrique;
  tableau.surElements = support == Support::Elements;
  if (!vtu::ecrisTableau(*flux, tableau, e.premier, e.nombre, [champ](int i) { return champ->getValeursEntite(i); }))
    std::printf("Attention : le champ %s (%s, %d composantes) n'est pas ecrit dans %s%s : nombre de composantes "
                "inattendu pour un tenseur\n",
                champ->getNom(), champ->getType(), tableau.nbComposantes, nomFichier.c_str(), extension.c_str());
}

void SortieVtu::ecrireScalaires(Champ* champ, Support support)
{
  ecrireTableau(champ, support, vtu::GenreTableau::Scalaire, false);
}

void SortieVtu::ecrireVecteurs(Champ* champ, Support support)
{
  ecrireTableau(champ, support, vtu::GenreTableau::Vecteur, false);
}

void SortieVtu::ecrireTenseurs(Champ* champ, Support support, bool symetrique)
{
  ecrireTableau(champ, support, vtu::GenreTableau::Tenseur, symetrique);
}

// The dispatch table needs one signature for all kinds, so each of these small methods fixes the
// support, the array kind and the symmetry that the table cannot pass.
void SortieVtu::ecrireTableauP0Scalaire(Champ* c) { ecrireScalaires(c, Support::Elements); }
void SortieVtu::ecrireTableauP0Vecteur(Champ* c) { ecrireVecteurs(c, Support::Elements); }
void SortieVtu::ecrireTableauP0TenseurSym(Champ* c) { ecrireTenseurs(c, Support::Elements, true); }
void SortieVtu::ecrireTableauP0Tenseur(Champ* c) { ecrireTenseurs(c, Support::Elements, false); }
void SortieVtu::ecrireTableauP0CScalaire(Champ* c) { ecrireScalaires(c, Support::Constant); }
void SortieVtu::ecrireTableauP0CVecteur(Champ* c) { ecrireVecteurs(c, Support::Constant); }
void SortieVtu::ecrireTableauP1Scalaire(Champ* c) { ecrireScalaires(c, Support::Noeuds); }
void SortieVtu::ecrireTableauP1Vecteur(Champ* c) { ecrireVecteurs(c, Support::Noeuds); }
void SortieVtu::ecrireTableauP1Tenseur(Champ* c) { ecrireTenseurs(c, Support::Noeuds, false); }
void SortieVtu::ecrireTableauP1TenseurSym(Champ* c) { ecrireTenseurs(c, Support::Noeuds, true); }

// The static local is built on the first call only, however often this is called, and lives until
// the program ends.
void enregistreSortieVtu()
{
  static SortieVtu prototype(exemplaire);
}
