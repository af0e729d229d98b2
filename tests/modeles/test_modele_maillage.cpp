// The mesh model's contracts with the models that work through it, at every
// process count: the address of its partitioning member, which its users
// hold, reads whatever partitioning the model holds now; its dependents are
// the models that asked for the mesh as requesters; its published fields
// follow a replaced mesh; and every setting keeps its default unless its key
// is in the block.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/ModeleDeChamps.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/Architecture.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "parallele/partitionnement/TablePartitionnements.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;

namespace {

// A field model that shows the address of the partitioning member it holds.
class EssaiDependant : public ModeleDeChamps {
public:
  explicit EssaiDependant(Exemplaire e) : ModeleDeChamps(e, "EssaiDependant") {}
  explicit EssaiDependant(ManagerDeFichier* b) : ModeleDeChamps(b) {}
  EssaiDependant() = default;
  const char* getType() const override { return "EssaiDependant"; }
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new EssaiDependant(b); }
  Modele* Clone() const override { return new EssaiDependant(); }
  Partitionnement** adresseMaillage() const { return maillage; }
};

void enregistreEssaiDependant() { static const bool fait = (new EssaiDependant(exemplaire), true); (void)fait; }

EssaiDependant& dependant(const char* nom)
{
  auto* m = dynamic_cast<EssaiDependant*>(trouveModele(nom));
  EXPECT_NE(m, nullptr) << nom;
  return *m;
}

ModeleMaillage& modeleMaillage(const char* nom = "Maillage")
{
  auto* m = dynamic_cast<ModeleMaillage*>(trouveModele(nom));
  EXPECT_NE(m, nullptr) << nom;
  return *m;
}

std::vector<std::string> nomsDependants(const ModeleMaillage& m)
{
  std::vector<std::string> noms;
  for (const ModeleDeChamps* d : m.donneDependants()) noms.push_back(d->donneNom());
  return noms;
}

// What an adaptation operation does when it gives the mesh model a new
// partitioning: the member whose address the users hold takes it, the fields
// of the old mesh are made again on it, the old one goes and the published
// fields are filled from the new mesh.
void remplacePartitionnement(ModeleMaillage& modele, Partitionnement* nouveau)
{
  modele.remplacePartitionnement(nouveau, true);
}

// This process's slice of the rectangle [0, nx] x [0, ny] in triangles,
// prepared as a mesh model prepares domain files given whole (or not yet,
// for a model that prepares it at its activation).
Partitionnement* partitionnementRectangle(int nx, int ny, bool prepare = true)
{
  const MaillageGenere g = generateur::rectangleTriangles(nx, ny, false);
  PartieEssai partie = partieDe(g, tranches(g.nbLignes() - g.nbFaces, nbProcsEssai()), rangEssai());
  auto* p = new Partitionnement(partie.maillage.release(), 0, true);
  if (prepare) p->effectue();
  return p;
}

// The published fields of the mesh model "Maillage" on the rectangle
// [0, largeur] x [0, hauteur] whose edge holds `bord` faces: boundary faces
// flagged 1 after the elements, and on every node, own or ghost, a flag that
// says whether it lies on the edge, and its coordinates.
void verifieChampsPublies(double largeur, double hauteur, int bord)
{
  const MaillageT& m = *modeleMaillage().donnePartitionnementPropre()->donneMaillage();
  const Champ_Par* faces = *trouveChamp("Faces");
  const Champ_Par* noeuds = *trouveChamp("Noeuds");
  const Champ_Par* x = *trouveChamp("Coord");
  int facesLocales = 0;
  for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e) {
    EXPECT_EQ(faces->getValeur(e, 0), e < m.nbElementsLocaux() ? 0.0 : 1.0) << "element " << e;
    facesLocales += e < m.nbElementsLocaux() ? 0 : 1;
  }
  EXPECT_EQ(somme(facesLocales), bord) << "edges on the boundary";
  const int n = m.donneNbNoeuds(), premier = m.donnePremierIndice();
  int noeudsBord = 0;
  for (int k = premier; k < premier + n + m.nbNoeudsRecouvrement(); ++k) {
    const double* c = k < premier + n ? m.donneCoordonneesNoeud(k) : m.donneCoordonneesExternes() + 2 * (k - premier - n);
    const bool surBord = c[0] == 0.0 || c[0] == largeur || c[1] == 0.0 || c[1] == hauteur;
    EXPECT_EQ(noeuds->getValeur(k, 0), surBord ? 1.0 : 0.0) << "node entry " << k;
    EXPECT_EQ(x->getValeur(k, 0), c[0]) << "node entry " << k;
    EXPECT_EQ(x->getValeur(k, 1), c[1]) << "node entry " << k;
    if (k < premier + n && surBord) ++noeudsBord;
  }
  EXPECT_EQ(somme(noeudsBord), bord);
}

// A field owner "Zeta" and a field user "Alpha" that name the mesh, and a
// reader "Lecteur" of their fields and of the mesh's that does not.
std::string blocDependants()
{
  return "{ Zeta= { Type= EssaiDependant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= F } { Data= ValeurItem 1 7 } }\n"
         "          { Champ= { Type= P0_Scalaire_Par } { Nom= G } { Data= ValeurItem 1 7 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= K } { Data= ValeurItem 1 5 } } } }\n"
         "{ Alpha= { Type= EssaiDependant } { Dependance= { Maillage= Maillage } { Champ= F } { Champ= K } } }\n"
         "{ Lecteur= { Type= EssaiDependant } { Dependance= { Champ= F } { Champ= Coord } } }\n";
}

}  // namespace

// The published fields after activation: for the rectangle in slices; with
// process 0 holding one triangle that touches the edge at a single node and
// has no boundary face (the node's flag comes from the neighbour that holds
// the faces); with a dilatation, applied once; and with a second boundary-face
// field after the first by name, which is left alone.
TEST(ModelesMaillage, ChampsPublies)
{
  const int nbTriangles = rectangle().nbLignes() - rectangle().nbFaces;
  // Triangle 3, (1,0) (2,1) (1,1), alone on process 0; the others in slices
  // over the other processes.
  std::vector<int> coinSeul(nbTriangles, 0);
  for (int e = 0; e < nbTriangles && nbProcsEssai() > 1; ++e)
    coinSeul[e] = e == 3 ? 0 : 1 + static_cast<int>(static_cast<long long>(e) * (nbProcsEssai() - 1) / nbTriangles);
  struct Cas { const char* nom; std::vector<int> procs; std::string data; double echelle; };
  const Cas cas[] = {
      {"tranches", {}, "", 1.0},
      {"un noeud du bord sans face", coinSeul, "", 1.0},
      {"dilatation", {}, "{ Dilatation= 2 } ", 2.0},
      {"second champ de faces", {}, "{ Champ= { Type= P0_Scalaire_Par } { Nom= Zfaces } { Data= ValeurItem 1 3 } } ", 1.0},
  };
  Bavard bavard(false);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierPartage dossier;
    std::string texte = blocMaillage(dossier, c.procs);
    texte.replace(texte.find("{ Data= "), 8, "{ Data= " + c.data);
    lanceCas(dossier, texte, [&c] {
      ModeleMaillage& mod = modeleMaillage();
      const MaillageT& m = *mod.donnePartitionnementPropre()->donneMaillage();
      if (!c.procs.empty() && nbProcsEssai() > 1 && rangEssai() == 0) {
        EXPECT_EQ(m.donneNbEntites(ELEMENTS), m.nbElementsLocaux()) << "process 0 holds no boundary face";
      }
      verifieChampsPublies(5.0 * c.echelle, 4.0 * c.echelle, 18);
      // No model named the mesh.
      EXPECT_TRUE(mod.donneDependants().empty());
      // The factor is spent: applying it again changes nothing.
      EXPECT_EQ(mod.donneDilatation(), 0.0);
      mod.appliqueDilatation();
      mod.creeChampsMaillage();
      verifieChampsPublies(5.0 * c.echelle, 4.0 * c.echelle, 18);
      if (Champ_Par** autre = trouveChamp("Zfaces")) {
        for (int e = 0; e < (*autre)->getNbTotal(); ++e) EXPECT_EQ((*autre)->getValeur(e, 0), 3.0) << "element " << e;
      }
    });
  }
}

// The dependents are the models that named the mesh, in the order they asked
// (models are linked in name order); neither a model that only reads fields
// nor the mesh model itself is one, nor is a caller that gives no requester.
// Every request for the model's name gives the one address of its member.
TEST(ModelesMaillage, DemandesEtDependants)
{
  enregistreEssaiDependant();
  DossierPartage dossier;
  Bavard bavard(false);
  lanceCas(dossier, blocMaillage(dossier) + blocDependants(), [] {
    ModeleMaillage& mod = modeleMaillage();
    Partitionnement** membre = mod.donneMaillage("Maillage", nullptr);
    ASSERT_NE(membre, nullptr);
    EXPECT_EQ(*membre, mod.donnePartitionnementPropre());
    EXPECT_EQ(nomsDependants(mod), (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_EQ(dependant("Alpha").adresseMaillage(), membre);
    EXPECT_EQ(dependant("Zeta").adresseMaillage(), membre);
    EXPECT_EQ(dependant("Lecteur").adresseMaillage(), nullptr);
    EXPECT_EQ(trouveMaillage("Maillage", nullptr), membre);

    struct Demande { const char* nom; const char* demandeur; bool adresse; std::vector<std::string> dependants; };
    const Demande demandes[] = {
        {"Maillage", nullptr, true, {"Alpha", "Zeta"}},
        {"Autre", "Lecteur", false, {"Alpha", "Zeta"}},
        {nullptr, "Lecteur", false, {"Alpha", "Zeta"}},
        {"Maillage", "Lecteur", true, {"Alpha", "Zeta", "Lecteur"}},
        {"Maillage", "Alpha", true, {"Alpha", "Zeta", "Lecteur", "Alpha"}},
    };
    for (const Demande& d : demandes) {
      ModeleDeChamps* demandeur = d.demandeur ? &dependant(d.demandeur) : nullptr;
      EXPECT_EQ(mod.donneMaillage(d.nom, demandeur), d.adresse ? membre : nullptr)
          << (d.nom ? d.nom : "(null)") << " by " << (d.demandeur ? d.demandeur : "(none)");
      EXPECT_EQ(nomsDependants(mod), d.dependants) << (d.nom ? d.nom : "(null)") << " by "
                                                   << (d.demandeur ? d.demandeur : "(none)");
    }
  });
}

// A new partitioning put in the member is what every holder of its address
// reads at once: the dependents' fields are made again on the new mesh
// (zeros; a constant keeps its value), the users' slots reach them, and the
// published fields describe the new mesh.
TEST(ModelesMaillage, PartitionnementRemplace)
{
  enregistreEssaiDependant();
  DossierPartage dossier;
  Bavard bavard(false);
  lanceCas(dossier, blocMaillage(dossier) + blocDependants(), [] {
    ModeleMaillage& mod = modeleMaillage();
    Partitionnement** membre = trouveMaillage("Maillage", nullptr);
    ASSERT_NE(membre, nullptr);
    Partitionnement* nouveau = partitionnementRectangle(3, 2);
    remplacePartitionnement(mod, nouveau);

    EXPECT_EQ(trouveMaillage("Maillage", nullptr), membre);
    EXPECT_EQ(*membre, nouveau);
    EXPECT_EQ(mod.donnePartitionnementPropre(), nouveau);
    for (const char* nom : {"Alpha", "Zeta"}) {
      EXPECT_EQ(dependant(nom).adresseMaillage(), membre) << nom;
      EXPECT_EQ(dependant(nom).donnePartitionnement(), nouveau) << nom;
    }
    const MaillageT& m = *nouveau->donneMaillage();
    EXPECT_EQ(somme(m.donneNbNoeuds()), 12) << "nodes of the 3 x 2 rectangle";
    EXPECT_EQ(somme(m.nbElementsLocaux()), 12) << "triangles of the 3 x 2 rectangle";
    verifieChampsPublies(3.0, 2.0, 10);

    Champ_Par* F = *trouveChamp("F");
    EXPECT_EQ(F->getPartitionnement(), nouveau);
    EXPECT_EQ(F->getIndiceFin(), m.donneNbNoeuds() + m.donnePremierIndice());
    for (int i = 0; i < F->getNbTotal(); ++i) EXPECT_EQ(F->getValeur(i, 0), 0.0) << "F entry " << i;
    const Champ_Par* G = *trouveChamp("G");
    EXPECT_EQ(G->getPartitionnement(), nouveau);
    EXPECT_EQ(G->getIndiceFin(), m.donneNbEntites(ELEMENTS));
    const Champ_Par* K = *trouveChamp("K");
    EXPECT_EQ(K->getPartitionnement(), nouveau);
    EXPECT_EQ(K->getValeur(0, 0), 5.0);
    EXPECT_EQ(dependant("Alpha").donneChampParametre("F"), F);
    EXPECT_EQ(dependant("Lecteur").donneChampParametre("F"), F);
    EXPECT_EQ(dependant("Lecteur").donneChampParametre("Coord"), *trouveChamp("Coord"));
    EXPECT_EQ(nomsDependants(mod), (std::vector<std::string>{"Alpha", "Zeta"}));
  });
}

// A model on an entry of the table of partitionings does not own it: when it
// is given a partitioning of its own (a mesh read from a file, a remeshing),
// the entry stays alive for the caller that filled the table, and the model
// owns and later deletes the new one (the sanitizer build sees a double
// deletion or a leak).
TEST(ModelesMaillage, PartitionnementExterneRemplace)
{
  enregistreEssaiDependant();
  Partitionnement* externe = partitionnementRectangle(5, 4, false);
  enregistrePartitionnement(externe, 1);
  DossierPartage dossier;
  Bavard bavard(false);
  std::string texte = blocMaillage(dossier) + blocDependants();
  const std::size_t debut = texte.find("{ Mpar= ");
  texte.replace(debut, texte.find('}', debut) + 1 - debut, "{ Partition_Externe= 1 }");
  lanceCas(dossier, texte, [externe] {
    ModeleMaillage& mod = modeleMaillage();
    ASSERT_EQ(mod.donnePartitionnementPropre(), externe);
    verifieChampsPublies(5.0, 4.0, 18);
    Partitionnement* nouveau = partitionnementRectangle(3, 2);
    mod.remplacePartitionnement(nouveau, true);
    EXPECT_EQ(mod.donnePartitionnementPropre(), nouveau);
    EXPECT_EQ(dependant("Zeta").donnePartitionnement(), nouveau);
    verifieChampsPublies(3.0, 2.0, 10);
    // A second replacement deletes the first, which the model owns.
    mod.remplacePartitionnement(partitionnementRectangle(2, 2), true);
    verifieChampsPublies(2.0, 2.0, 8);
    EXPECT_EQ(donnePartitionnement(1), externe);
    EXPECT_EQ(somme(externe->donneMaillage()->donneNbNoeuds()), 30) << "the table's entry is still whole";
  });
  oubliePartitionnement(externe);
  delete externe;
}

namespace {

// The settings of a mesh model as text, by member.
class ModeleMaillageEssai : public ModeleMaillage {
public:
  using ModeleMaillage::ModeleMaillage;

  std::map<std::string, std::string> reglages() const
  {
    std::map<std::string, std::string> r;
    auto ajoute = [&r](const char* nom, const auto& valeur) {
      std::ostringstream texte;
      texte << valeur;
      r[nom] = texte.str();
    };
    auto liste = [](const std::vector<std::string>& mots) {
      std::string texte;
      for (const std::string& mot : mots) texte += (texte.empty() ? "" : " ") + mot;
      return texte;
    };
    ajoute("partitionExterne", partitionExterne);
    ajoute("originePartitionnement", originePartitionnement);
    ajoute("nomModeleAExecuter", nomModeleAExecuter);
    ajoute("dilatation", dilatation);
    ajoute("extrusion", extrusionActive);
    ajoute("nbCouches", nbCouches);
    ajoute("epaisseurExtrusion", epaisseurExtrusion);
    ajoute("champExtrusionEffectue", champExtrusionEffectue);
    ajoute("nomMaillage3D", nomMaillage3D);
    ajoute("rAdaptation", rAdaptation);
    ajoute("champRAdaptationEffectue", champRAdaptationEffectue);
    ajoute("champAnciennesPositions", champAnciennesPositions);
    ajoute("champNouvellesPositions", champNouvellesPositions);
    ajoute("niveauAffichageRemailleur", niveauAffichageRemailleur);
    ajoute("champNiveauAffichage", champNiveauAffichage);
    ajoute("compactage", compactage);
    ajoute("remaillagePermute", remaillagePermute);
    ajoute("champHOEffectue", champHOEffectue);
    ajoute("champPermutationNoeuds", champPermutationNoeuds);
    ajoute("champPermutationElements", champPermutationElements);
    ajoute("premierNoeudBloc", premierNoeudBloc);
    ajoute("premierElementBloc", premierElementBloc);
    ajoute("drapeaux", drapeauxNoeuds.size() + drapeauxElements.size());
    ajoute("adaptation", adaptation);
    ajoute("champAdaptationEffectue", champAdaptationEffectue);
    ajoute("poidsHeterogenes", poidsHeterogenes);
    ajoute("champPoidsNoeuds", champPoidsNoeuds);
    ajoute("champPoidsElements", champPoidsElements);
    ajoute("nomArchitecture", nomArchitecture);
    ajoute("scriptRemaillage", scriptRemaillage);
    ajoute("scriptDecale", scriptDecale);
    ajoute("scriptsRepartition", scriptsRepartition);
    ajoute("sauvegarde", sauvegarde);
    ajoute("remaillageDepuisFichier", remaillageDepuisFichier);
    ajoute("fichierRemaillage", fichierRemaillage);
    ajoute("fichierDecale", fichierDecale);
    ajoute("fichiersRepartition", liste(fichiersRepartition));
    ajoute("champScriptRepartitionActif", champScriptRepartitionActif);
    ajoute("metrique", metrique);
    ajoute("champMarge", champMarge);
    ajoute("champTaille", champTaille);
    ajoute("champQualite", champQualite);
    ajoute("champABloquer", champABloquer);
    ajoute("champQualiteMin", champQualiteMin);
    ajoute("precisionFrontiere", precisionFrontiere);
    ajoute("champCreationNoeuds", champCreationNoeuds);
    ajoute("transportEpsilon", transportEpsilon);
    ajoute("margeRemailleur", margeRemailleur);
    ajoute("transportTailleMax", transportTailleMax);
    ajoute("transportOptionInOut", transportOptionInOut);
    ajoute("transportMethode", transportMethode);
    ajoute("transportBrique", transportBrique);
    ajoute("qualitesRemaillage", qualitesRemaillage.size());
    ajoute("avecPrecisionFrontiere", avecPrecisionFrontiere);
    ajoute("frontiereBloquee", frontiereBloquee);
    ajoute("creationNoeuds", creationNoeuds);
    ajoute("nbTransferts", nbTransferts);
    ajoute("elementsFictifs", elementsFictifs);
    ajoute("champFictifsEffectue", champFictifsEffectue);
    ajoute("nomModeleElementsFictifs", nomModeleElementsFictifs);
    ajoute("champDrapeauFictifs", champDrapeauFictifs);
    ajoute("elementsEndommages", elementsEndommages);
    ajoute("champElementsEndommages", champElementsEndommages);
    ajoute("champNoeudsEndommages", champNoeudsEndommages);
    ajoute("champEndommagesEffectue", champEndommagesEffectue);
    ajoute("nbParametres", listesNoms.nbParametres);
    ajoute("nbSolutions", listesNoms.nbSolutions);
    ajoute("parametres", liste(listesNoms.parametres));
    ajoute("solutions", liste(listesNoms.solutions));
    return r;
  }
};

// Every setting before any key is read: the initial values of the model.
const std::map<std::string, std::string>& defauts()
{
  static const std::map<std::string, std::string> d = {
      {"partitionExterne", "0"}, {"originePartitionnement", "0"}, {"nomModeleAExecuter", ""},
      {"dilatation", "0"}, {"extrusion", "0"}, {"nbCouches", "1"}, {"epaisseurExtrusion", "1"},
      {"champExtrusionEffectue", ""}, {"nomMaillage3D", ""}, {"rAdaptation", "0"}, {"champRAdaptationEffectue", ""},
      {"champAnciennesPositions", ""}, {"champNouvellesPositions", ""}, {"niveauAffichageRemailleur", "1"},
      {"champNiveauAffichage", ""}, {"compactage", "0"}, {"remaillagePermute", "0"}, {"champHOEffectue", ""},
      {"champPermutationNoeuds", ""}, {"champPermutationElements", ""}, {"premierNoeudBloc", "1"},
      {"premierElementBloc", "0"}, {"drapeaux", "0"}, {"adaptation", "0"}, {"champAdaptationEffectue", ""},
      {"poidsHeterogenes", "0"}, {"champPoidsNoeuds", ""}, {"champPoidsElements", ""}, {"nomArchitecture", ""},
      {"scriptRemaillage", "0"}, {"scriptDecale", "0"}, {"scriptsRepartition", "0"}, {"sauvegarde", "0"},
      {"remaillageDepuisFichier", "0"}, {"fichierRemaillage", ""}, {"fichierDecale", ""}, {"fichiersRepartition", ""},
      {"champScriptRepartitionActif", ""}, {"metrique", "0"}, {"champMarge", ""}, {"champTaille", ""},
      {"champQualite", ""}, {"champABloquer", ""}, {"champQualiteMin", ""}, {"precisionFrontiere", "0.0001"},
      {"champCreationNoeuds", ""}, {"transportEpsilon", "0.001"}, {"margeRemailleur", "5"},
      {"transportTailleMax", "256"}, {"transportOptionInOut", "2"}, {"transportMethode", ""}, {"transportBrique", ""},
      {"qualitesRemaillage", "0"}, {"avecPrecisionFrontiere", "0"}, {"frontiereBloquee", "0"}, {"creationNoeuds", "1"},
      {"nbTransferts", "0"}, {"elementsFictifs", "0"}, {"champFictifsEffectue", ""}, {"nomModeleElementsFictifs", ""},
      {"champDrapeauFictifs", ""}, {"elementsEndommages", "0"}, {"champElementsEndommages", ""},
      {"champNoeudsEndommages", ""}, {"champEndommagesEffectue", ""}, {"nbParametres", "0"}, {"nbSolutions", "0"},
      {"parametres", ""}, {"solutions", ""},
  };
  return d;
}

}  // namespace

// Each block of the fixture file against the defaults with only the settings
// its keys give changed. A key that is absent leaves its setting alone and
// says nothing unless verbose; verbose, the master names the missing
// partitioning block and field lists, and only those.
TEST(ModelesMaillage, TableDesCles)
{
  Bavard bavard(false);
  // The table's entry 1, for the blocks that take an external partitioning.
  Partitionnement* externe = partitionnementRectangle(1, 1);
  enregistrePartitionnement(externe, 1);
  ManagerDeFichier fichier("data/cles_maillage.kwd");

  using Reglages = std::map<std::string, std::string>;
  struct Cas { const char* bloc; Reglages changes; bool externe; };
  const Reglages externeUn = {{"partitionExterne", "1"}, {"originePartitionnement", "2"}};
  auto avecExterne = [&externeUn](Reglages r) {
    r.insert(externeUn.begin(), externeUn.end());
    return r;
  };
  const Cas cas[] = {
      {"Defauts", avecExterne({}), true},
      {"ExterneEtM", avecExterne({}), true},
      {"ExterneNul", {}, false},
      {"Dilatation", avecExterne({{"dilatation", "2.5"}}), true},
      {"RAdaptation",
       avecExterne({{"rAdaptation", "1"}, {"champAnciennesPositions", "X0"}, {"champNouvellesPositions", "X1"},
                    {"champRAdaptationEffectue", "FaireR"}}),
       true},
      {"RAdaptationSansNew", avecExterne({{"rAdaptation", "1"}, {"champAnciennesPositions", "X0"}}), true},
      {"HOAdaptation",
       avecExterne({{"adaptation", "1"}, {"remaillagePermute", "1"}, {"champPermutationNoeuds", "PN"},
                    {"champPermutationElements", "PE"}, {"champHOEffectue", "FaireHO"}}),
       true},
      {"HAdaptation",
       avecExterne({{"adaptation", "1"}, {"champTaille", "h"}, {"nomModeleAExecuter", "Entre"}, {"metrique", "1"},
                    {"champNiveauAffichage", "Niveau"}, {"champAdaptationEffectue", "FaireH"}, {"champMarge", "M"},
                    {"champQualite", "Q"}, {"champABloquer", "B"}, {"champQualiteMin", "Qmin"},
                    {"precisionFrontiere", "1e-6"}, {"avecPrecisionFrontiere", "1"},
                    {"champCreationNoeuds", "Creer"}, {"compactage", "1"}, {"transportMethode", "Logarithmique"},
                    {"transportBrique", "Boite"}, {"transportTailleMax", "64"}, {"transportEpsilon", "0.25"},
                    {"transportOptionInOut", "1"}, {"frontiereBloquee", "1"}}),
       true},
      {"HAdaptationTaille", avecExterne({{"adaptation", "1"}, {"champTaille", "h"}}), true},
      {"Scripts",
       avecExterne({{"sauvegarde", "1"}, {"scriptRemaillage", "1"}, {"remaillageDepuisFichier", "1"},
                    {"fichierRemaillage", "r.kwd"}, {"scriptDecale", "1"}, {"fichierDecale", "d.txt"},
                    {"scriptsRepartition", "1"}, {"fichiersRepartition", "a.txt b.txt c.txt"},
                    {"champScriptRepartitionActif", "Actif"}}),
       true},
      {"ScriptRemaillage", avecExterne({{"scriptRemaillage", "1"}, {"fichierRemaillage", "r.txt"}}), true},
      {"ScriptRepartitionne", avecExterne({{"scriptsRepartition", "1"}, {"fichiersRepartition", "a.txt"}}), true},
      {"Heterogene",
       avecExterne({{"poidsHeterogenes", "1"}, {"champPoidsNoeuds", "WN"}, {"champPoidsElements", "WE"}}), true},
      {"Architecture", avecExterne({{"nomArchitecture", "Homogene"}}), true},
      {"Listes",
       avecExterne({{"nbParametres", "2"}, {"nbSolutions", "1"}, {"parametres", "a b"}, {"solutions", "c"}}), true},
      {"Fictifs",
       avecExterne({{"elementsFictifs", "1"}, {"champFictifsEffectue", "FaireF"},
                    {"nomModeleElementsFictifs", "Fic"}, {"champDrapeauFictifs", "Drapeau"}}),
       true},
      {"Endommages",
       avecExterne({{"elementsEndommages", "1"}, {"champElementsEndommages", "DE"}, {"champNoeudsEndommages", "DN"},
                    {"champEndommagesEffectue", "FaireK"}}),
       true},
      {"Extrusion",
       avecExterne({{"extrusion", "1"}, {"nomMaillage3D", "Volume"}, {"champExtrusionEffectue", "FaireE"},
                    {"nbCouches", "3"}, {"epaisseurExtrusion", "0.5"}}),
       true},
      {"ExtrusionSeule", avecExterne({{"extrusion", "1"}, {"nomMaillage3D", "Volume"}}), true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.bloc);
    ::testing::internal::CaptureStdout();
    ModeleMaillageEssai modele(fichier.creeManagerCle(std::string(c.bloc)));
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    Reglages attendus = defauts();
    for (const auto& [membre, valeur] : c.changes) {
      ASSERT_EQ(attendus.count(membre), 1u) << membre;
      attendus[membre] = valeur;
    }
    const Reglages lus = modele.reglages();
    for (const auto& [membre, valeur] : attendus) EXPECT_EQ(lus.at(membre), valeur) << membre;
    if (c.externe) {
      EXPECT_EQ(modele.donnePartitionnementPropre(), externe);
      EXPECT_EQ(sortie, std::string(" ") + c.bloc + "... ") << "an absent key says nothing";
    } else {
      EXPECT_NE(modele.donnePartitionnementPropre(), nullptr);
      EXPECT_NE(modele.donnePartitionnementPropre(), externe);
    }
  }
  // The architecture block went to the parallel context.
  EXPECT_EQ(contexteParallele->donneArchitecture()->donnePuissance(), 1.0);
  contexteParallele->setArchitecture("Homogene");

  // Verbose: the master names what is missing, in reading order.
  struct Bavardage { const char* bloc; std::string attendu; };
  const Bavardage bavardages[] = {
      {"Defauts",
       " Defauts... Attention : la cle Partitionnement n'existe pas!!!\n"
       "Attention : la cle NbChampParametre n'existe pas!!!\n"
       "Attention : la cle NbChampSolution n'existe pas!!!\n"
       "Attention : la cle ChampParametre n'existe pas!!!\n"
       "Attention : la cle ChampSolution n'existe pas!!!\n"},
      {"Listes", " Listes... Attention : la cle Partitionnement n'existe pas!!!\n"},
      {"Heterogene",
       " Heterogene... Attention : la cle NbChampParametre n'existe pas!!!\n"
       "Attention : la cle NbChampSolution n'existe pas!!!\n"
       "Attention : la cle ChampParametre n'existe pas!!!\n"
       "Attention : la cle ChampSolution n'existe pas!!!\n"},
  };
  Bavard verbeux(true);
  for (const Bavardage& b : bavardages) {
    SCOPED_TRACE(b.bloc);
    ::testing::internal::CaptureStdout();
    { ModeleMaillageEssai modele(fichier.creeManagerCle(std::string(b.bloc))); }
    const std::string sortie = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sortie, rangEssai() == 0 ? b.attendu : std::string(" ") + b.bloc + "... ");
  }
  oubliePartitionnement(externe);
  delete externe;
}
