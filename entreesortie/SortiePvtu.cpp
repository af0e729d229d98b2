/*
 * Writes one piece per process, "<base>_<rank>.vtu", and on the master an index "<base>.pvtu" that
 * lists the pieces and declares their arrays. ecrirePartition writes points and cells at once, but
 * ecrireChampPar only sorts field pointers into a node list and an element list, because the
 * arrays of each kind share one section. ecrireDonnees then writes both lists, and fermer puts the
 * set in place by common agreement. A field passed in must therefore stay alive until
 * ecrireDonnees has run.
 */
#include "entreesortie/SortiePvtu.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "entreesortie/TypeChampFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <ostream>

const std::string SortiePvtu::type = "SortiePvtu";
const std::string SortiePvtu::extension = ".vtu";

namespace {

// Without a parallel context the run counts as rank 0 of 1, so it still writes a piece "_0" and an
// index.
int rangCourant() { return contexteParallele ? contexteParallele->donneRang() : 0; }
int nbProcessus() { return contexteParallele ? contexteParallele->donneNbProcesseurs() : 1; }

}  // namespace

SortiePvtu::SortiePvtu(Exemplaire e) : Sortie(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

SortiePvtu::SortiePvtu() = default;

SortiePvtu::~SortiePvtu() = default;

Sortie* SortiePvtu::creeSiNom(const std::string& nom) const { return nom == type ? new SortiePvtu : nullptr; }
const std::string& SortiePvtu::donneExtension() const { return extension; }
const std::string& SortiePvtu::donneType() const { return type; }

// The index exists on the master only, so callers may emit index lines on every process without
// testing the rank.
void SortiePvtu::ligneIndex(int niveau, const std::string& texte)
{
  if (index) vtu::ecrisLigne(index->flux(), niveau, texte);
}

int SortiePvtu::ouvrir(const std::string& base)
{
  champsElements.clear();
  champsNoeuds.clear();
  // The inherited name becomes the piece's: base "calcul" on rank 2 gives "calcul_2.vtu".
  // ouvreFichier is called directly because the base ouvrir opens a file on the master alone. The
  // common base is kept in baseCollective.
  setNomFichier(base + "_" + std::to_string(rangCourant()));
  ouvreFichier();
  // The pieces are read back: every real with the digits that restore it.
  if (std::ostream* flux = donneFlux()) flux->precision(std::numeric_limits<double>::max_digits10);
  if (estProcesseurMaitre()) {
    baseCollective = base;
    index = std::make_unique<FichierAtomique>(base + ".pvtu");
    index->flux().precision(6);
  }
  return 0;
}

int SortiePvtu::ecrireEntete()
{
  if (std::ostream* flux = donneFlux()) vtu::ecrisEntete(*flux);
  ligneIndex(0, "<?xml version=\"1.0\"?>");
  ligneIndex(0, "<VTKFile type=\"PUnstructuredGrid\" version=\"0.1\" byte_order=\"LittleEndian\" "
                "compressor=\"vtkZLibDataCompressor\">");
  ligneIndex(1, "<PUnstructuredGrid GhostLevel=\"0\">");
  ligneIndex(2, "<PCellData>");
  ligneIndex(3, "<PDataArray type=\"Float32\" NumberOfComponents=\"3\"/>");
  ligneIndex(2, "</PCellData>");
  return 1;
}

int SortiePvtu::ecrireCollection(const std::string& nom, double temps)
{
  // Only remembered here, since the output may still fail; fermer adds it to the collection.
  if (estProcesseurMaitre())
    collection = vtu::EntreeCollection{nom, temps, vtu::nomSansDossier(baseCollective) + ".pvtu"};
  return 1;
}

int SortiePvtu::ecrirePartition(Partitionnement* partitionnement, int partition, int numerotation)
{
  const Partitionnement::MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  std::ostream* flux = donneFlux();
  // A process without a stream skips the text but still reaches the partition fields below.
  if (m && flux) {
    std::ostream& f = *flux;
    const int n = m->donneNbNoeuds(), fantomes = m->nbNoeudsRecouvrement();
    const int d = std::min(m->donneDimension(), 3), sommets = m->donneNbSommets();
    nbCellules = m->nbElementsLocaux();
    vtu::ecrisPiece(f, n + fantomes, nbCellules);
    vtu::ecrisLigne(f, 3, "<Points>");
    vtu::ecrisLigne(f, 4, "<DataArray type = \"Float32\" NumberOfComponents=\"3\" format=\"ascii\">");
    // Own nodes in local order, then the ghosts in the mesh's ghost order:
    // the order of the P1 fields' entities.
    const double* externes = m->donneCoordonneesExternes();
    // A null block of ghost coordinates is accepted only when the mesh has no ghosts, since the
    // loop below reads it for each of them.
    if (fantomes > 0 && externes == nullptr)
      ErreurFatale("Erreur : %s.vtu : le maillage n'a pas les coordonnees de ses noeuds fantomes\n",
                   nomFichier.c_str());
    for (int k = 0; k < n + fantomes; ++k) {
      // Own nodes are numbered from 1, ghosts lie in one flat block. With 5 own nodes in dimension
      // 2, k = 4 reads node 5, k = 5 reads externes + 0 and k = 6 reads externes + 2.
      const double* x = k < n ? m->donneCoordonneesNoeud(k + 1)
                              : externes + static_cast<std::ptrdiff_t>(k - n) * m->donneDimension();
      for (int j = 0; j < d; ++j) f << x[j] << ' ';
      // VTK points have three coordinates, so a plane mesh gets one "0.0" per point.
      for (int j = d; j < 3; ++j) f << "0.0 ";
      f << '\n';
    }
    vtu::ecrisLigne(f, 4, "</DataArray>");
    vtu::ecrisLigne(f, 3, "</Points>");
    vtu::ecrisLigne(f, 3, "<Cells>");
    vtu::ecrisLigne(f, 4, "<DataArray type=\"Int32\" Name=\"connectivity\" format=\"ascii\">");
    const KvPartitionnement::PairOO<int, int>* t = m->connectivite();
    for (long long e = 0; e < nbCellules; ++e) {
      for (int j = 0; j < sommets; ++j) {
        const KvPartitionnement::PairOO<int, int>& s = t[e * sommets + j];
        // Connectivity stores a node as a number and a process. The local number starts at 1 and
        // VTK counts points from 0, hence the - 1; it must match the point order written above,
        // ghosts included.
        f << m->numeroLocalNoeud(s.numero, s.proc) - 1 << ' ';
      }
      f << '\n';
    }
    vtu::ecrisLigne(f, 4, "</DataArray>");
    vtu::ecrisLigne(f, 4, "<DataArray type=\"Int32\" Name=\"offsets\" format=\"ascii\">");
    // Each offset is the end of a cell in the connectivity list: three triangles give 3, 6, 9.
    for (long long k = 1; k <= nbCellules; ++k) f << k * sommets << '\n';
    vtu::ecrisLigne(f, 4, "</DataArray>");
    vtu::ecrisLigne(f, 4, "<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">");
    const int typeVtk = vtu::typeCellule(sommets);
    for (int k = 0; k < nbCellules; ++k) f << typeVtk << '\n';
    vtu::ecrisLigne(f, 4, "</DataArray>");
    vtu::ecrisLigne(f, 3, "</Cells>");
  }
  ligneIndex(2, "<PPoints>");
  ligneIndex(3, "<PDataArray type=\"Float32\" NumberOfComponents=\"3\"/>");
  ligneIndex(2, "</PPoints>");
  // Kept until fermer; their ghosts are refreshed with the other fields'.
  champsPartition = creeChampsPartition(partitionnement, partition, numerotation);
  // ecrireChampPar keeps raw pointers, so champsPartition must own these fields until they are
  // written. They are retained before the fields passed later and so come first in their sections.
  for (auto& champ : champsPartition) ecrireChampPar(champ.get());
  return 1;
}

// Nothing is written yet. The calls must come in the same order on every process, because
// ecrireDonnees follows the lists and refreshes ghosts collectively for each field.
int SortiePvtu::ecrireChampPar(Champ_Par* champ)
{
  if (!champ) return 0;
  switch (typeChampFichier(champ->getType())) {
    case TypeChampFichier::P0Scalaire:
    case TypeChampFichier::P0Vecteur:
    case TypeChampFichier::P0TenseurSym:
    case TypeChampFichier::P0Tenseur: champsElements.push_back(champ); break;
    case TypeChampFichier::P1Scalaire:
    case TypeChampFichier::P1Vecteur:
    case TypeChampFichier::P1TenseurSym:
    case TypeChampFichier::P1Tenseur: champsNoeuds.push_back(champ); break;
    default: break;  // constants have no place in a piece
  }
  return 0;
}

// Writes one retained field into the piece and declares it in the index. The refresh comes before
// any test of the stream, so a process that could not open its piece still takes its part in the
// exchange.
void SortiePvtu::ecrireChampRetenu(Champ_Par* champ, bool surElements)
{
  // Collective: every process refreshes, whatever it writes.
  champ->miseAJourRecouvrement();
  vtu::DescriptionTableau tableau;
  tableau.nom = champ->donneNom();
  tableau.nbComposantes = champ->getNbComposantes();
  tableau.surElements = surElements;
  switch (typeChampFichier(champ->getType())) {
    case TypeChampFichier::P0Scalaire:
    case TypeChampFichier::P1Scalaire: tableau.genre = vtu::GenreTableau::Scalaire; break;
    case TypeChampFichier::P0Vecteur:
    case TypeChampFichier::P1Vecteur: tableau.genre = vtu::GenreTableau::Vecteur; break;
    case TypeChampFichier::P0TenseurSym:
    // A symmetric tensor sets its flag, then falls through to be written as a tensor.
    case TypeChampFichier::P1TenseurSym: tableau.symetrique = true; [[fallthrough]];
    default: tableau.genre = vtu::GenreTableau::Tenseur; break;
  }
  // Elements 0 .. cells - 1; nodes 1 .. own + ghosts, as the points.
  const int premier = surElements ? 0 : 1;
  // For nodes the total is one more than the count, as entity 0 is not written: a total of 8 gives
  // 7 values, entities 1 to 7. The count is held at 0 or above in the call below.
  const int nombre = surElements ? nbCellules : champ->getNbTotal() - 1;
  // A process without a stream reports success, so the warning below is printed only after a real
  // refusal by the array writer.
  const bool ecrit = [&] {
    std::ostream* flux = donneFlux();
    if (!flux) return true;
    return vtu::ecrisTableau(*flux, tableau, premier, std::max(nombre, 0),
                             [champ](int i) -> const double* { return champ->donneValeurs(i); });
  }();
  // Every process makes the same decision from the component count, so the
  // index declares exactly the arrays the pieces hold.
  if (!ecrit) {
    if (estProcesseurMaitre())
      std::printf("Attention : le champ %s (%s, %d composantes) n'est pas ecrit dans %s.pvtu : nombre de composantes "
                  "inattendu pour un tenseur\n",
                  champ->donneNom(), champ->getType(), tableau.nbComposantes, baseCollective.c_str());
    return;
  }
  // A scalar leaves the attribute out. Vectors are declared with 3 components and tensors with 9,
  // symmetric ones included, whatever the field's own count.
  const std::string composantes = tableau.genre == vtu::GenreTableau::Scalaire  ? ""
                                  : tableau.genre == vtu::GenreTableau::Vecteur ? " NumberOfComponents=\"3\""
                                                                                : " NumberOfComponents=\"9\"";
  ligneIndex(3, "<PDataArray type=\"Float32\" Name=\"" + vtu::attribut(tableau.nom) + "\"" + composantes + "/>");
}

// Node arrays come first, then element arrays, in the piece and the index alike. Only the text
// depends on the stream; both loops run on every process because each field's refresh is
// collective.
int SortiePvtu::ecrireDonnees()
{
  std::ostream* flux = donneFlux();
  ligneIndex(2, "<PPointData>");
  if (flux) vtu::ecrisLigne(*flux, 0, "<PointData>");
  for (Champ_Par* champ : champsNoeuds) ecrireChampRetenu(champ, false);
  ligneIndex(2, "</PPointData>");
  ligneIndex(2, "<PCellData>");
  if (flux) {
    vtu::ecrisLigne(*flux, 0, "</PointData>");
    vtu::ecrisLigne(*flux, 0, "<CellData>");
  }
  for (Champ_Par* champ : champsElements) ecrireChampRetenu(champ, true);
  ligneIndex(2, "</PCellData>");
  if (flux) vtu::ecrisLigne(*flux, 0, "</CellData>");
  return 1;
}

int SortiePvtu::fermer()
{
  // The partition fields are destroyed here, so the two lists that may point to them are emptied
  // as well.
  champsPartition.clear();
  champsElements.clear();
  champsNoeuds.clear();
  // The closing tags are part of the piece and must be in the stream before prepareFichier
  // completes it.
  if (std::ostream* flux = donneFlux()) vtu::ecrisFermeture(*flux);
  // Every piece is made complete beside its target first, and replaces the
  // previous one only when all of them are complete; the index is renamed
  // last, once all of them are in place. A piece that cannot be written
  // leaves the previous set whole (its index and its pieces).
  const bool prets = collectif::accordCommun(prepareFichier());
  if (!prets) abandonneFichier();
  // The first agreement gives every process the same answer, so either all of them enter the
  // second or none does. Testing the local result instead could leave some waiting.
  const bool pieces = prets && collectif::accordCommun(installeFichier());
  if (!index) return 0;
  const std::string source = vtu::attribut(vtu::nomSansDossier(baseCollective));
  // The master derives the names from the ranks, as ouvrir does: three processes with base
  // "calcul" give "calcul_0.vtu" to "calcul_2.vtu".
  for (int i = 0; i < nbProcessus(); ++i)
    ligneIndex(2, "<Piece Source=\"" + source + "_" + std::to_string(i) + ".vtu\"/>");
  ligneIndex(1, "</PUnstructuredGrid>");
  ligneIndex(0, "</VTKFile>");
  // The index is validated only if every piece was installed; otherwise it is dropped and the
  // collection is left alone.
  if (!pieces || !index->valide()) {
    index->abandonne();
    std::printf("Attention : impossible d'ecrire le fichier %s.pvtu\n", baseCollective.c_str());
    signaleEchecEcriture(baseCollective + ".pvtu", index->donneErreurSysteme());
  } else if (collection && !vtu::ajouteACollection(collection->nom, collection->temps, collection->fichier)) {
    // The entry only once the index and its pieces are in place.
    const int erreur = errno;
    // The error was copied first because printf may change errno.
    std::printf("Attention : impossible d'ecrire le fichier %s.pvd\n", collection->nom.c_str());
    signaleEchecEcriture(collection->nom + ".pvd", erreur);
  }
  // Clearing the entry keeps a later output from adding it again, and releasing the index turns
  // ligneIndex back into a no-op.
  collection.reset();
  index.reset();
  return 0;
}

void enregistreSortiePvtu()
{
  // Built once, on the first call; its constructor registers it, and creeSiNom later makes the
  // working writers.
  static SortiePvtu prototype(exemplaire);
}
