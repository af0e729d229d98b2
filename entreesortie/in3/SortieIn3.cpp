/*
 * Writes a run's mesh, fields and restart values to an ".in3" file on the master process. ouvrir
 * starts a file, the write methods add blocks to it, and fermer appends a closing comment and
 * closes it. Between those calls, ecrireP0CScalaire remembers the last time and increment for that
 * comment, and note gathers the names of blocks that could not be written. Both mesh sources, a
 * Maillage and a partitioned geometry, are packed into plain arrays and meet in
 * ecrireMaillageTetraedrique.
 */
#include "entreesortie/in3/SortieIn3.h"

#include "champs/sequentiel/Champ.h"
#include "entreesortie/in3/NuvFichierIn3.h"
#include "geometrie/GeometreAnalytique.h"
#include "maillage/Maillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

const std::string SortieIn3::type = "SortieIn3";
const std::string SortieIn3::extension = ".in3";

SortieIn3::SortieIn3(Exemplaire e) : Sortie(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

SortieIn3::SortieIn3() : fichier(std::make_unique<NuvFichierIn3>()) {}

SortieIn3::~SortieIn3() = default;

Sortie* SortieIn3::creeSiNom(const std::string& nom) const { return nom == type ? new SortieIn3 : nullptr; }
const std::string& SortieIn3::donneExtension() const { return extension; }
const std::string& SortieIn3::donneType() const { return type; }

// Each write method starts with this test, so calls on other processes, before ouvrir or after a
// failed open do nothing. The prototype, which has no file object, also answers false.
bool SortieIn3::ouvert() const { return fichier && fichier->isOpen() && estProcesseurMaitre(); }

int SortieIn3::ouvrir(const std::string& base)
{
  if (!estProcesseurMaitre() || !fichier) return 0;
  setNomFichier(base);
  fichier->setFileName(base + extension);
  // The list belongs to one file: without this reset, a second file would be reported incomplete
  // for the blocks missing from the first.
  blocsNonEcrits.clear();
  errno = 0;
  if (!fichier->open(ZelResultFile::ecritureAvecFin)) {
    // errno was cleared before the call so that an older error is not reported, and is saved here
    // because printf may change it.
    const int erreur = errno;
    std::printf("Attention : impossible d'ecrire le fichier %s\n", fichier->donneNomFichier().c_str());
    signaleEchecEcriture(fichier->donneNomFichier(), erreur);
  }
  return 0;
}

int SortieIn3::fermer()
{
  if (!ouvert()) return 0;
  char texte[96];
  // Time 1.5 and increment 12 are written as "1.50000", padded to eight characters, and "00012".
  // snprintf cuts an extremely long time to the buffer, and strlen then measures what was kept.
  // The comment comes last because it needs the final time and counter.
  std::snprintf(texte, sizeof texte, "Time: %-#8.5lf s - Inc: %05d", dernierTemps, dernierCompteur);
  ZelResultBlock commentaire(*fichier, NuvFichierIn3::blocCommentaire);
  note(commentaire.writeBytes(1, static_cast<int>(std::strlen(texte)), reinterpret_cast<const unsigned char*>(texte)),
       NuvFichierIn3::blocCommentaire);
  // A block the format cannot hold (more than 2^31 - 1 bytes) is not in the
  // file: say so rather than leave a file that looks whole.
  if (!blocsNonEcrits.empty()) {
    std::printf("Attention : le fichier %s est incomplet, blocs non ecrits :%s\n", fichier->donneNomFichier().c_str(),
                blocsNonEcrits.c_str());
    // No system call failed here, so errno has nothing to offer; EFBIG is passed as the cause
    // instead.
    signaleEchecEcriture(fichier->donneNomFichier(), EFBIG);
  }
  errno = 0;
  // Closing can still fail, for instance when buffered data cannot reach the disk, so its result
  // is checked like that of the opening.
  if (!fichier->close()) {
    const int erreur = errno;
    std::printf("Attention : impossible d'ecrire le fichier %s\n", fichier->donneNomFichier().c_str());
    signaleEchecEcriture(fichier->donneNomFichier(), erreur);
  }
  return 0;
}

int SortieIn3::ecrireP0CScalaire(Champ* champ)
{
  if (!ouvert()) return 1;
  const double v = champ->getMax();
  const std::string nom = champ->getNom();
  auto commence = [&](const char* debut) { return nom.compare(0, std::strlen(debut), debut) == 0; };
  ZelResultBlock reprise(*fichier, NuvFichierIn3::blocReprise);
  if (commence("Temps")) {
    reprise.setItem("TEMPS", v);
    dernierTemps = v;
  } else if (commence("PasDeTemps")) {
    reprise.setItem("DT", v);
  } else if (commence("Compteur")) {
    // The cast drops any fraction, and the same integer goes to INC and to the closing comment, so
    // the two agree.
    dernierCompteur = static_cast<int>(v);
    reprise.setItem("INC", dernierCompteur);
  } else if (commence("TauxRemplissage")) {
    reprise.setItem("Filling", v);
  } else {
    // A one-value field with any other name is skipped without being noted as a missing block.
    return 1;
  }
  note(reprise.write(), NuvFichierIn3::blocReprise);
  return 1;
}

int SortieIn3::ecrireChamp(Champ* champ)
{
  if (!champ) return 0;
  if (!ouvert()) return 0;
  if (std::strncmp(champ->getType(), "P0C_Scalaire", 12) == 0) {
    ecrireP0CScalaire(champ);
    return 0;
  }
  // The flag has to be set before the write, which turns it into the CACHE item. It stays set on
  // the caller's field afterwards.
  if (std::strncmp(champ->getNom(), "Hidden_", 7) == 0) champ->setCache(true);
  // A field the format leaves out (no values, another support) is no fault.
  const bool ecrit = fichier->ecrireChamp(champ, donneEstTenseurSymetrique() != 0);
  if (!ecrit && champ->getTableauValeurs() && (champ->getEntite() == 0 || champ->getEntite() == 1) &&
      std::strncmp(champ->getNom(), "Symetrie", 8) != 0)
    note(false, champ->getNom());
  return 0;
}

void SortieIn3::ecrireMaillageTetraedrique(int n, int e, int f, const double* x, const std::int32_t* elements,
                                           const std::int32_t* faces)
{
  // A failed block does not stop the next ones: each result is noted separately and fermer reports
  // them together. Both connectivity blocks are noted under the same name. The arrays must be
  // packed, with 3 reals per node, 4 vertices per element and 3 per face.
  note(fichier->ecrireDimensions(n, e, f), NuvFichierIn3::blocDimensions);
  note(fichier->ecrireInfo(), NuvFichierIn3::blocInfo);
  note(fichier->ecrirePositions(n, x), NuvFichierIn3::blocPositions);
  note(fichier->ecrireElements(e, elements), NuvFichierIn3::blocConnexions);
  note(fichier->ecrireFaces(f, faces), NuvFichierIn3::blocConnexions);
}

void SortieIn3::note(bool ecrit, const std::string& quoi)
{
  // The leading space separates the names and also follows the colon of the message in fermer.
  if (!ecrit) blocsNonEcrits += " " + quoi;
}

namespace {

void avertitNonTetraedrique(const std::string& nomFichier)
{
  std::printf("Attention : maillage non tetraedrique, pas de maillage dans %s\n", nomFichier.c_str());
}

}  // namespace

int SortieIn3::ecrireMaillage(Maillage* maillage)
{
  if (!maillage || !ouvert()) return 1;
  if (maillage->donneDimension() != 3 || maillage->donneNbSommets() != 4) {
    avertitNonTetraedrique(fichier->donneNomFichier());
    return 1;
  }
  const int n = maillage->donneNbNoeuds();
  const int e = maillage->donneNbElementsVolumiques();
  const int f = maillage->donneNbFacesFrontiere();
  // The tables keep their own strides; the file wants packed rows.
  std::vector<double> x(static_cast<std::size_t>(n) * 3);
  // Nodes count from 1 in the mesh and from 0 in x, so node 4 fills x[9] to x[11].
  for (int k = 1; k <= n; ++k) std::copy(maillage->donneX(k), maillage->donneX(k) + 3, x.begin() + 3 * (k - 1));
  std::vector<std::int32_t> elements(static_cast<std::size_t>(e) * 4), faces(static_cast<std::size_t>(f) * 3);
  for (int i = 0; i < e; ++i) std::copy(maillage->donneT(i), maillage->donneT(i) + 4, elements.begin() + 4 * i);
  // Face rows follow the e element rows in the same table; the fourth column of a face is left
  // out.
  for (int i = 0; i < f; ++i) std::copy(maillage->donneT(e + i), maillage->donneT(e + i) + 3, faces.begin() + 3 * i);
  ecrireMaillageTetraedrique(n, e, f, x.data(), elements.data(), faces.data());
  return 1;
}

int SortieIn3::ecrireGeometre(Geometre* geometre, int)
{
  if (!ouvert()) return 0;
  // dynamic_cast gives null for a null geometry or one of another type, and each following step
  // passes the null on, so a single test on m covers the whole chain.
  auto* analytique = dynamic_cast<GeometreAnalytique*>(geometre);
  FormeNewDefaut* forme = analytique ? analytique->donneForme() : nullptr;
  Partitionnement* partitionnement = forme ? forme->getPartitionnement() : nullptr;
  const Partitionnement::MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (!m) return 0;
  if (m->donneDimension() != 3 || m->donneNbSommets() != 4) {
    avertitNonTetraedrique(fichier->donneNomFichier());
    return 0;
  }
  const int n = m->donneNbNoeuds();
  const int lignes = m->donneNbEntites(KvPartitionnement::ELEMENTS);
  const KvPartitionnement::PairOO<int, int>* t = m->connectivite();
  // The volume elements come first; the first row with a vertex 0 starts
  // the boundary faces, each given by its first three vertices.
  int e = 0;
  // With 5 rows and the first zero in row 3, e is 3 and f is 2. If no row has a zero, e reaches
  // lignes and there are no faces. Everything after the first face row counts as a face, so the
  // rows must already be grouped.
  while (e < lignes) {
    bool face = false;
    for (int k = 0; k < 4; ++k) face = face || t[static_cast<std::size_t>(e) * 4 + k].numero == 0;
    if (face) break;
    ++e;
  }
  const int f = lignes - e;
  std::vector<std::int32_t> elements(static_cast<std::size_t>(e) * 4), faces(static_cast<std::size_t>(f) * 3);
  for (int i = 0; i < e; ++i)
    for (int k = 0; k < 4; ++k) elements[4 * i + k] = t[static_cast<std::size_t>(i) * 4 + k].numero;
  for (int i = 0; i < f; ++i)
    for (int k = 0; k < 3; ++k) faces[3 * i + k] = t[static_cast<std::size_t>(e + i) * 4 + k].numero;
  // The array returned is owned here and released with delete[] on return. It is indexed by node
  // number from 1, three reals each, so the + 3 below skips the slot of node 0 and node 1 comes
  // first in the file.
  std::unique_ptr<double[]> coordonnees(analytique->coordonneesNoeudsTransformees(nullptr));
  ecrireMaillageTetraedrique(n, e, f, coordonnees.get() + 3, elements.data(), faces.data());
  return 0;
}

void enregistreSortieIn3()
{
  // The static object is built on the first call and lasts until the program ends; further calls
  // create no second prototype.
  static SortieIn3 prototype(exemplaire);
}
