/*
 * Reads the settings of a mesh model from its keyword block, builds or borrows the partitioned
 * mesh, and keeps the published flag and coordinate fields in step with it. The constructor fills
 * the settings, MiseEnRelation checks the names they hold against the linked fields and models,
 * and Activation then prepares the partitioning, creates the fields, scales the mesh and fills the
 * published fields, in that order. Later mesh changes go through remplaceMaillage, which keeps the
 * partitioning object, or remplacePartitionnement, which swaps it; both use recreeChamps to remake
 * the fields. The shared state is the partitioning pointer, whose address other models hold, and
 * originePartitionnement, which says whether the model may delete it.
 */
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "parallele/partitionnement/TablePartitionnements.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>

using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::PairOO;

namespace {

// A required key of a fictitious or damaged elements block.
void lireObligatoire(ManagerDeFichier& bloc, const char* cle, std::string& cible, const char* message,
                     const std::string& nomModele)
{
  // An absent key ends the run with the caller's message followed by the model's name; a present
  // one leaves its value in cible.
  if (!lireSiPresente(bloc, cle, cible))
    ErreurFatalePartagee(estProcesseurMaitre(), "%s%s\n", message, nomModele.c_str());
}

}  // namespace

ModeleMaillage::ModeleMaillage(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleMaillage::ModeleMaillage() = default;

ModeleMaillage::ModeleMaillage(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  // The parameter is bloc_, so bloc here is the inherited member, which the base constructor has
  // already set.
  ManagerDeFichier& b = *bloc;

  // 1. The partitioning: entry n of the table of partitionings for a
  // "Partition_Externe" of n (not owned), else the block's own mesh keys. A
  // "Partition_Externe" of 0 names no entry.
  int& externe = partitionExterne;
  // externe refers to the member partitionExterne, whose default 0 stays when the key is absent
  // and leads to the block's own mesh keys below.
  lireSiPresente(b, "Partition_Externe", externe);
  if (externe != 0) {
    try {
      // A number outside the table is caught here, but an entry that exists and is null passes;
      // Activation stops the run for that case.
      partitionnement = ::donnePartitionnement(externe);
    } catch (const std::out_of_range&) {
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le modele %s demande la partition externe %d (cle Partition_Externe) : la table "
                           "des partitionnements n'a que %d entrees\n",
                           nom.c_str(), externe, static_cast<int>(tablePartitionnements().size()));
    }
    // The value 2 marks the partitioning as borrowed from the table, so the destructor and
    // remplacePartitionnement leave it alone. In the branch below the value stays 0 and the model
    // owns what it creates.
    originePartitionnement = 2;
  } else if (b.existeCle(std::string("M")) || b.existeCle(std::string("Mpar"))) {
    int sequentiel = 0;
    lireSiPresente(b, "Sequentiel", sequentiel);
    // A nonzero "Sequentiel" selects the constructor that also receives the value; 0 or an absent
    // key selects the plain one.
    partitionnement = sequentiel != 0 ? new Partitionnement(b, sequentiel) : new Partitionnement(b);
  } else {
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : la cle M ou Mpar n'existe pas!!!\n");
  }

  // 2-4.
  lireSiPresente(b, "Data.Dilatation", dilatation);
  // The presence of the key switches the operation on, whatever value it has. The "New" name must
  // then be a parameter field, which MiseEnRelation checks once the fields are linked.
  if (b.existeCle(std::string("Data.RAdaptation"))) {
    rAdaptation = 1;
    lireSiPresente(b, "Data.RAdaptation.Old", champAnciennesPositions);
    lireSiPresente(b, "Data.RAdaptation.New", champNouvellesPositions);
    lireSiPresente(b, "Data.RAdaptation.Effectue", champRAdaptationEffectue);
  }
  if (b.existeCle(std::string("Data.HOAdaptation"))) {
    // Both adaptation blocks set this switch, while remaillagePermute belongs to this one alone. A
    // block with both therefore keeps the marked-zone remeshing on when "Data.HAdaptation" is read
    // afterwards.
    adaptation = 1;
    remaillagePermute = 1;
    lireSiPresente(b, "Data.HOAdaptation.PermutationNoeuds", champPermutationNoeuds);
    lireSiPresente(b, "Data.HOAdaptation.PermutationElements", champPermutationElements);
    lireSiPresente(b, "Data.HOAdaptation.Effectue", champHOEffectue);
  }

  // 5-6.
  if (b.existeCle(std::string("Data.HAdaptation"))) {
    adaptation = 1;
    // The sub-block is deleted at the end of this scope; litAdaptationH stores what it reads in
    // members, so the settings outlive it.
    std::unique_ptr<ManagerDeFichier> h(b.creeManagerCle(std::string("Data.HAdaptation")));
    litAdaptationH(*h);
  }
  if (b.existeCle(std::string("Data.Partitionnement"))) {
    std::unique_ptr<ManagerDeFichier> p(b.creeManagerCle(std::string("Data.Partitionnement")));
    litPartitionnement(*p);
  } else if (estProcesseurMaitre() && modeVerbeux) {
    std::printf("Attention : la cle Partitionnement n'existe pas!!!\n");
  }

  // 7. Name lists kept for the adaptation operations.
  listesNoms = lireListesNomsChamps(b, nom.c_str(), true);

  // 8-10.
  if (b.existeCle(std::string("Data.ElementsFictifs"))) {
    elementsFictifs = 1;
    std::unique_ptr<ManagerDeFichier> f(b.creeManagerCle(std::string("Data.ElementsFictifs")));
    lireSiPresente(*f, "Effectue", champFictifsEffectue);
    lireObligatoire(*f, "ModeleElementsFictifs", nomModeleElementsFictifs,
                    "Problème : la clef ModeleElementsFictifs de ElementsFictifs n'existe pas dans ", nom);
    lireObligatoire(*f, "FlagElementsFictifs", champDrapeauFictifs,
                    "Problème : la clef NomChampFlagElementsFictifs de ElementsFictifs n'existe pas dans ", nom);
  }
  // Both field names are required as soon as the key exists, because the removal needs flags for
  // the elements and for the nodes. "Effectue" is optional.
  if (b.existeCle(std::string("Data.KillElts"))) {
    elementsEndommages = 1;
    std::unique_ptr<ManagerDeFichier> k(b.creeManagerCle(std::string("Data.KillElts")));
    lireObligatoire(*k, "DamagedElts", champElementsEndommages,
                    "Problème : la clef DamagedElts de KillElts n'existe pas dans ", nom);
    lireObligatoire(*k, "DamagedNodes", champNoeudsEndommages,
                    "Problème : la clef DamagedNodes de KillNodes n'existe pas dans ", nom);
    lireSiPresente(*k, "Effectue", champEndommagesEffectue);
  }
  if (b.existeCle(std::string("Data.Extrusion"))) {
    extrusionActive = 1;
    // The defaults are set before the reads, so a block without these two keys gives one layer of
    // thickness 1.0. A layer count of 0 or less is read without complaint here and refused in
    // MiseEnRelation.
    nbCouches = 1;
    epaisseurExtrusion = 1.0;
    lireSiPresente(b, "Data.Extrusion.Maillage3D", nomMaillage3D);
    lireSiPresente(b, "Data.Extrusion.Effectue", champExtrusionEffectue);
    lireSiPresente(b, "Data.Extrusion.NbrLayers", nbCouches);
    lireSiPresente(b, "Data.Extrusion.EpaisseurExtrusion", epaisseurExtrusion);
  }
}

// An absent key leaves the member's default from the class, for example 0.001 for
// "Transport.Epsilon" or 256 for "Transport.TailleMax", so a block may give just the settings it
// changes.
void ModeleMaillage::litAdaptationH(ManagerDeFichier& h)
{
  lireSiPresente(h, "Taille", champTaille);
  lireSiPresente(h, "ExecuteModele", nomModeleAExecuter);
  lireSiPresente(h, "Metrique", metrique);
  lireSiPresente(h, "NiveauAffichage", champNiveauAffichage);
  lireSiPresente(h, "Effectue", champAdaptationEffectue);
  lireSiPresente(h, "Marge", champMarge);
  lireSiPresente(h, "Qualite", champQualite);
  lireSiPresente(h, "ABloquer", champABloquer);
  lireSiPresente(h, "QualiteMin", champQualiteMin);
  // The text may be a number or a field name, and is kept as text. The flag records that the block
  // gave it, so that MiseEnRelation looks for a field when the text is not a number: "0.01" is
  // accepted as it is, while "Tol" must be a parameter field.
  if (lireSiPresente(h, "PrecisionFrontiere", precisionFrontiere)) avecPrecisionFrontiere = 1;
  lireSiPresente(h, "CreationNoeuds", champCreationNoeuds);
  lireSiPresente(h, "Compactage", compactage);
  lireSiPresente(h, "Transport.Methode", transportMethode);
  lireSiPresente(h, "Transport.Brique", transportBrique);
  lireSiPresente(h, "Transport.TailleMax", transportTailleMax);
  lireSiPresente(h, "Transport.Epsilon", transportEpsilon);
  lireSiPresente(h, "Transport.OptionInOut", transportOptionInOut);
  lireSiPresente(h, "FrontiereBloquee", frontiereBloquee);
}

void ModeleMaillage::litPartitionnement(ManagerDeFichier& p)
{
  // The read comes first in the condition, so nomArchitecture is filled even when there is no
  // parallel context to pass it to.
  if (lireSiPresente(p, "Type", nomArchitecture) && contexteParallele)
    contexteParallele->setArchitecture(nomArchitecture.c_str());
  if (p.existeCle(std::string("Heterogene"))) {
    poidsHeterogenes = 1;
    // Both weight fields are needed by the weighted repartitioning.
    if (!lireSiPresente(p, "Heterogene.PoidsN", champPoidsNoeuds) ||
        !lireSiPresente(p, "Heterogene.PoidsE", champPoidsElements))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le modele %s demande des poids heterogenes sans les deux cles Heterogene.PoidsN "
                           "et Heterogene.PoidsE\n",
                           nom.c_str());
  }
  lireSiPresente(p, "Sauvegarde", sauvegarde);
  if (p.existeCle(std::string("Scripts"))) {
    if (lireSiPresente(p, "Scripts.Remaillage", fichierRemaillage)) scriptRemaillage = 1;
    // Both keys write the same file name, so this one wins when both are present. It also sets
    // remaillageDepuisFichier, which makes the remeshing take its script from the file instead of
    // building it from the settings.
    if (lireSiPresente(p, "Scripts.RemaillageKWD", fichierRemaillage)) {
      scriptRemaillage = 1;
      remaillageDepuisFichier = 1;
    }
    if (lireSiPresente(p, "Scripts.Decale", fichierDecale)) scriptDecale = 1;
    // Without "Scripts.RepartitionneNbScripts", one script name is expected.
    int nbScripts = 1;
    lireSiPresente(p, "Scripts.RepartitionneNbScripts", nbScripts);
    if (p.existeCle(std::string("Scripts.Repartitionne"))) {
      if (nbScripts < 0)
        ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle Scripts.RepartitionneNbScripts du modele %s vaut %d\n",
                             nom.c_str(), nbScripts);
      scriptsRepartition = 1;
      std::istream* flux = p.ouvreFluxCle(std::string("Scripts.Repartitionne"));
      // The loop stops at the first failed read. Reaching the end of the text right after the last
      // name sets the end mark but not the failure state, so a list that ends there still counts
      // as read.
      for (int i = 0; i < nbScripts && *flux; ++i) {
        std::string mot;
        if (*flux >> mot) fichiersRepartition.push_back(mot);
      }
      // The state is taken before the stream is given back to fermeFlux, after which it must not
      // be used. With a count of 0 nothing is read, the state stays good and the empty list is
      // accepted.
      const bool lu = static_cast<bool>(*flux);
      // fermeFlux stands first in the condition so that the stream is closed whatever the read
      // gave. With 3 names announced and 2 present, the third read fails, lu is false and the run
      // ends; a positive return of fermeFlux ends it too.
      if (p.fermeFlux("Scripts.Repartitionne", flux) > 0 || !lu ||
          static_cast<int>(fichiersRepartition.size()) != nbScripts)
        ErreurFatalePartagee(estProcesseurMaitre(),
                             "Erreur : la cle Scripts.Repartitionne du modele %s ne contient pas les %d noms annonces\n",
                             nom.c_str(), nbScripts);
    }
    lireSiPresente(p, "Scripts.RepartitionneScriptActif", champScriptRepartitionActif);
  }
  if (p.existeCle(std::string("Architecture")) && contexteParallele) {
    std::unique_ptr<ManagerDeFichier> a(p.creeManagerCle(std::string("Architecture")));
    contexteParallele->initialiseArchitecture(a.get());
  }
}

// Models that obtained the address of the partitioning member through donneMaillage must not use
// it after this point.
ModeleMaillage::~ModeleMaillage()
{
  // The two working meshes are null outside a repartitioning, and deleting a null pointer does
  // nothing.
  delete maillageAncien;
  delete maillageMigre;
  if (originePartitionnement == 0) delete partitionnement;
}

// The base class links the fields first, since the checks below look them up. A name that fails a
// check stops the run here instead of in the middle of an adaptation.
void ModeleMaillage::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  // The zone remeshing reads its marks from a parameter field.
  if (remaillagePermute && !donneChampParametre(champPermutationElements.c_str()))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le champ de marquage \"%s\" (cle Data.HOAdaptation.PermutationElements) n'est "
                         "pas un champ parametre du modele %s\n",
                         champPermutationElements.c_str(), nom.c_str());
  // The extrusion's target and layer count are checked before any run: the
  // data is the same on every process, so all stop together.
  if (extrusionActive) {
    // The cast of a null pointer is null, so this one test covers both a missing model and a model
    // of another type.
    if (dynamic_cast<ModeleMaillage*>(trouveModele(nomMaillage3D.c_str())) == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le modele \"%s\" (cle Data.Extrusion.Maillage3D du modele %s) n'existe pas ou "
                           "n'est pas un ModeleMaillage\n",
                           nomMaillage3D.c_str(), nom.c_str());
    if (nbCouches < 1)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le modele %s demande %d couches (cle Data.Extrusion.NbrLayers) : il en faut au "
                           "moins une\n",
                           nom.c_str(), nbCouches);
  }
  // The fields a run reads by name, checked before any run: the data is the
  // same on every process, so all stop together.
  auto exigeParametre = [this](bool utilise, const std::string& nomChamp, const char* cle) {
    // utilise is tested first, so the name of an operation that is off, usually empty, is not
    // looked up.
    if (utilise && !donneChampParametre(nomChamp.c_str()))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le champ \"%s\" (cle %s) n'est pas un champ parametre du modele %s\n",
                           nomChamp.c_str(), cle, nom.c_str());
  };
  exigeParametre(rAdaptation != 0, champNouvellesPositions, "Data.RAdaptation.New");
  exigeParametre(poidsHeterogenes != 0, champPoidsNoeuds, "Data.Partitionnement.Heterogene.PoidsN");
  exigeParametre(poidsHeterogenes != 0, champPoidsElements, "Data.Partitionnement.Heterogene.PoidsE");
  exigeParametre(elementsEndommages != 0, champElementsEndommages, "Data.KillElts.DamagedElts");
  exigeParametre(elementsEndommages != 0, champNoeudsEndommages, "Data.KillElts.DamagedNodes");
  // This field has no switch of its own: giving its name is what asks for it.
  exigeParametre(!champScriptRepartitionActif.empty(), champScriptRepartitionActif,
                 "Data.Partitionnement.Scripts.RepartitionneScriptActif");
  // A tolerance that is not a number names the field that gives it.
  exigeParametre(avecPrecisionFrontiere && !estUnNombre(precisionFrontiere), precisionFrontiere,
                 "Data.HAdaptation.PrecisionFrontiere");
  if (!nomModeleAExecuter.empty()) modeleAExecuter = trouveModele(nomModeleAExecuter.c_str());
  if (!nomModeleElementsFictifs.empty()) modeleElementsFictifs = trouveModele(nomModeleElementsFictifs.c_str());
}

// The null test precedes the comparison because a std::string must not be compared with a null
// pointer. A requester that asks twice is recorded twice; modelesAChamps drops the repeats.
Partitionnement** ModeleMaillage::donneMaillage(const char* nomMaillage, ModeleDeChamps* demandeur)
{
  const bool moi = nomMaillage != nullptr && nom == nomMaillage;
  if (demandeur != nullptr && moi) dependants.push_back(demandeur);
  return moi ? &partitionnement : nullptr;
}

void ModeleMaillage::Activation()
{
  // This case is tested before the general one below so that the message can name the table entry
  // that is empty.
  if (partitionnement == nullptr && originePartitionnement == 2)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s demande la partition externe %d (cle Partition_Externe) : cette "
                         "entree de la table des partitionnements est vide\n",
                         nom.c_str(), partitionExterne);
  if (partitionnement == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'a pas de partitionnement\n", nom.c_str());
  // Migrates the mesh over the processes ("M", or "Mpar" with a part
  // missing or "APartitionner"), or only prepares the parts as given.
  partitionnement->effectue();
  // The own fields live on this model's mesh unless the block names another.
  if (maillage == nullptr) maillage = &partitionnement;
  // The partitioning is prepared before this call because the fields created here are sized on it.
  // The dilatation follows, and creeChampsMaillage comes last because it copies the coordinates
  // into a field: filled earlier, that field would hold the unscaled ones.
  ModeleDeChamps::Activation();
  appliqueDilatation();
  creeChampsMaillage();
}

void ModeleMaillage::appliqueDilatation()
{
  // The spent factor is 0: scaling by it would flatten the mesh.
  if (dilatation == 0.0) return;
  if (MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr) {
    // With a factor of 0.001, a coordinate of 250 becomes 0.25. A second pass would give 0.00025,
    // which the reset at the end of the method prevents.
    m->multiplieCoordonnees(dilatation);
    // The ghosts' copies are scaled alike, so that they stay equal to their
    // owners' coordinates without an exchange.
    if (const double* externes = m->donneCoordonneesExternes()) {
      const std::size_t n = static_cast<std::size_t>(m->nbNoeudsRecouvrement()) * m->donneDimension();
      // The mesh gives its ghost coordinates as constant data, so the scaled values go into a new
      // array. Three ghost nodes in two dimensions give n = 6 and seven doubles; the extra one
      // stays 0 and keeps the array from being empty when there are no ghosts.
      double* copies = new double[n + 1]();
      for (std::size_t i = 0; i < n; ++i) copies[i] = externes[i] * dilatation;
      m->remplaceCoordonneesExternes(copies);
    }
  }
  // Zero marks the factor as spent, so a later call returns at its first line.
  dilatation = 0.0;
}

// Can be called again after each mesh change: the entries are rewritten from the current mesh. A
// type with no field of this model is skipped.
void ModeleMaillage::creeChampsMaillage()
{
  const MaillageT* m = partitionnement ? partitionnement->donneMaillage() : nullptr;
  if (m == nullptr) return;
  auto premierDuType = [this](const char* type) { return premierChampDuType(type); };
  auto verifieTaille = [this](const Champ_Par* champ, long long necessaire) {
    // The counts compared are those of this process, so the test can fail on one process and pass
    // on another. It guards the direct writes below against running past the field's values.
    if (champ->getValeurs() == nullptr || static_cast<long long>(champ->getNbTotal()) < necessaire)
      ErreurFatale("Erreur : le champ %s du modele %s ne couvre pas le maillage (%d entites pour %lld)\n",
                   champ->donneNom(), nom.c_str(), champ->getNbTotal(), necessaire);
  };

  // nbElements counts the volume elements and the boundary faces appended after them, nbVolumes
  // the former alone. With 10 volumes and 2 faces, elements 0 to 9 receive 0 and elements 10 and
  // 11 receive 1.
  const int nbElements = m->donneNbEntites(ELEMENTS), nbVolumes = m->nbElementsLocaux();
  const int premier = m->donnePremierIndice(), nbNoeuds = m->donneNbNoeuds();
  const int nbFantomes = m->nbNoeudsRecouvrement();

  // Boundary-face flag: 0 on the elements, 1 on the appended faces.
  if (Champ_Par* faces = premierDuType("P0_Scalaire_Par")) {
    verifieTaille(faces, nbElements);
    for (int e = 0; e < nbElements; ++e) *faces->getAdresseValeur(e, 0) = e < nbVolumes ? 0.0 : 1.0;
  }

  // Boundary-node flag.
  if (Champ_Par* noeuds = premierDuType("P1_Scalaire_Par")) {
    // Node fields hold the entries before the first node number, then the own nodes, then the
    // ghosts. With premier = 1, 100 own nodes and 8 ghosts, 109 entries are needed: entry 0, nodes
    // 1 to 100, ghosts 101 to 108.
    verifieTaille(noeuds, static_cast<long long>(premier) + nbNoeuds + nbFantomes);
    remplitDrapeauNoeudsBord(noeuds);
  }

  // Node coordinates: own nodes, then ghost nodes; entry 0 holds zeros.
  if (Champ_Par* coordonnees = premierDuType("P1_Vecteur_Par")) {
    verifieTaille(coordonnees, static_cast<long long>(premier) + nbNoeuds + nbFantomes);
    // The mesh and the field may differ in dimension. A planar mesh with a three-component field
    // has d = 2, and the third component of the node entries is left as it was.
    const int d = std::min(m->donneDimension(), coordonnees->getNbComposantes());
    for (int j = 0; j < coordonnees->getNbComposantes(); ++j) *coordonnees->getAdresseValeur(0, j) = 0.0;
    // The upper bound is included because the last own node bears the number nbNoeuds.
    for (int k = premier; k <= nbNoeuds; ++k) {
      const double* x = m->donneCoordonneesNoeud(k);
      for (int j = 0; j < d; ++j) *coordonnees->getAdresseValeur(k, j) = x[j];
    }
    const double* externes = m->donneCoordonneesExternes();
    // The ghost coordinates are packed by the mesh's dimension, not by d, so the row offset uses
    // the former. The loop does not run when the mesh gives no ghost array.
    for (int g = 0; g < nbFantomes && externes; ++g)
      for (int j = 0; j < d; ++j)
        *coordonnees->getAdresseValeur(nbNoeuds + premier + g, j) = externes[static_cast<std::ptrdiff_t>(g) * m->donneDimension() + j];
  }
}

// Works on the mesh of the field's own partitioning, so the field decides which mesh is read. The
// two exchanges at the end make this collective, even for a process without boundary faces.
void ModeleMaillage::remplitDrapeauNoeudsBord(Champ_Par* noeuds) const
{
  // 1 on the vertices of the appended faces, then the largest value of every
  // copy of a node, so that a node flagged anywhere is flagged everywhere.
  const MaillageT* m = noeuds->getPartitionnement()->donneMaillage();
  const int nbElements = m->donneNbEntites(ELEMENTS), nbVolumes = m->nbElementsLocaux();
  const int premier = m->donnePremierIndice(), nbNoeuds = m->donneNbNoeuds();
  const int nbFantomes = m->nbNoeudsRecouvrement(), nbSommets = m->donneNbSommets();
  // The loop below writes nothing but ones and the combination keeps the maximum, so a 1 left from
  // an earlier mesh would survive without this reset.
  std::fill(noeuds->getValeurs(), noeuds->getValeurs() + noeuds->getNbTotal(), 0.0);
  const PairOO<int, int>* t = m->connectivite();
  const PairOO<int, int>* fantomes = m->noeudsRecouvrement();
  const int rang = m->donneRang();
  // The appended faces share the table of the elements, with rows nbSommets wide, but use one
  // vertex fewer. For triangles nbSommets is 3 and a boundary edge has 2 vertices: the second one
  // of row 10 is at 10 * 3 + 1 = 31.
  for (int e = nbVolumes; e < nbElements; ++e)
    for (int v = 0; v < nbSommets - 1; ++v) {
      const PairOO<int, int>& sommet = t[static_cast<std::ptrdiff_t>(e) * nbSommets + v];
      int entree = sommet.numero;
      if (sommet.proc != rang) {
        // A vertex owned by another process is looked up among the ghosts by binary search, which
        // needs their pairs sorted. Its position gives the field entry: with premier = 1 and 100
        // own nodes, position 4 is entry 105.
        const int position = rechercheDichotomiquePaire(sommet, nbFantomes, fantomes);
        if (position < 0)
          ErreurFatale("Erreur : modele %s : le noeud <%d %d> d'une face frontiere n'est pas un noeud fantome\n",
                       nom.c_str(), sommet.numero, sommet.proc);
        entree = premier + nbNoeuds + position;
      }
      *noeuds->getAdresseValeur(entree, 0) = 1.0;
    }
  // A process may mark a node it holds as a ghost while the owner has no boundary face there, so
  // the marks are combined before the ghosts are refreshed. In the other order the refresh would
  // overwrite those marks with the owner's 0.
  noeuds->combineRecouvrement(nuv::Maximise<double>());
  noeuds->miseAJourRecouvrement();
}

// Taking the smallest name makes the choice independent of the order of champsPropres. The type
// must match exactly, null slots are skipped, and the result is null when no field has the type.
Champ_Par* ModeleMaillage::premierChampDuType(const char* type) const
{
  Champ_Par* choisi = nullptr;
  for (Champ_Par* champ : champsPropres)
    if (champ && std::strcmp(champ->getType(), type) == 0 &&
        (choisi == nullptr || std::strcmp(champ->donneNom(), choisi->donneNom()) < 0))
      choisi = champ;
  return choisi;
}

// This model comes first and each dependent follows at its first request: requests from A, B, A
// give this model, A, B. Without the search, a model that asked twice would have its fields
// handled twice.
std::vector<ModeleDeChamps*> ModeleMaillage::modelesAChamps()
{
  std::vector<ModeleDeChamps*> modeles{this};
  for (ModeleDeChamps* dependant : dependants)
    if (std::find(modeles.begin(), modeles.end(), dependant) == modeles.end()) modeles.push_back(dependant);
  return modeles;
}

// A parameter field takes precedence over an own field of the same name.
Champ_Par* ModeleMaillage::champNomme(const std::string& nomChamp) const
{
  if (nomChamp.empty()) return nullptr;
  if (Champ_Par* champ = donneChampParametre(nomChamp.c_str())) return champ;
  return donneChampLocal(nomChamp.c_str());
}

void ModeleMaillage::remplaceMaillage(double& temps, const MaillageT& source)
{
  const double debut = MPI_Wtime();
  if (partitionnement == nullptr)
    ErreurFatale("Erreur : le modele %s n'a pas de partitionnement dont remplacer le maillage\n", nom.c_str());
  // The copy is made first: the source may be this model's own mesh.
  MaillageT* copie = source.duplique();
  // Both settings must be in place before effectue runs, because they tell it to keep the
  // distribution as given. source is not read after the copy, as it may be the mesh being
  // replaced.
  partitionnement->setNumerotationConcatenee(1);
  partitionnement->setAPartitionner(0);
  partitionnement->remplaceMaillage(copie);
  // Without partitioning, the run only rebuilds the topology and the tables.
  partitionnement->effectue();
  double tempsChamps = 0.0;
  // The partitioning object is unchanged, so the fields to remake are those that live on the
  // current one. Their time goes into a separate variable because the interval added to temps
  // below already includes it.
  recreeChamps(tempsChamps, partitionnement);
  temps += MPI_Wtime() - debut;
}

void ModeleMaillage::recreeChamps(double& temps, const Partitionnement* ancien)
{
  const double debut = MPI_Wtime();
  // The marks were made for the entities of the replaced mesh and mean nothing on the new one.
  drapeauxNoeuds.clear();
  drapeauxElements.clear();
  ++nbTransferts;
  // Only the fields of the replaced mesh: a field this model keeps on
  // another model's mesh stays as it is. The new fields start at zero.
  remplaceChamps(
      ancien, partitionnement, [](const Champ_Par&) { return true; }, nullptr);
  temps += MPI_Wtime() - debut;
}

void ModeleMaillage::remplacePartitionnement(Partitionnement* nouveau, bool recreer)
{
  Partitionnement* ancien = partitionnement;
  const bool possede = originePartitionnement == 0;
  // The member changes before the fields are remade, because recreeChamps takes it as their
  // destination; ancien still identifies the fields to replace.
  partitionnement = nouveau;
  // From here on the model owns its partitioning, even if the previous one came from the table.
  // possede was read beforehand so that the test below still describes the old one.
  originePartitionnement = 0;
  if (recreer) {
    double temps = 0.0;
    recreeChamps(temps, ancien);
    // The remade fields start at zero, so the flags and coordinates are written again from the new
    // mesh.
    creeChampsMaillage();
  }
  // Deletion comes last because the old fields still refer to the old partitioning while they are
  // being replaced. Passing the current partitioning again deletes nothing.
  if (possede && ancien != nouveau) delete ancien;
}

// Builds the prototype through the tagged constructor, which hands the type name to the base
// class.
void enregistreModeleMaillage() { new ModeleMaillage(exemplaire); }
