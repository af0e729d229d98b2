// The fictitious elements between two bodies: the merge of the answers of
// several processes, and the model run from a data file on two boxes a small
// gap apart, cut in slices across the gap at every process count: the
// per-node results, the elements, the "MFictif" files and a second run.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/EnregistrementEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/ModeleDeChamps.h"
#include "modeles/ModeleElementsFictifs.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

// Body A: the box [0,2]x[0,2]x[0,1]; body B: [0,3]x[0,3]x[0,1] moved by
// (-0.4, -0.3, 1 + gap), so that every node of A's top lies strictly inside
// one face of B's bottom (no tie between faces), at the distance gap.
constexpr double ecart = 0.05;

MaillageGenere deuxCorps()
{
  MaillageGenere a = generateur::boiteTetraedres(2, 2, 1, false);
  MaillageGenere b = generateur::boiteTetraedres(3, 3, 1, false);
  for (int k = 0; k < b.nbNoeuds; ++k) {
    b.coordonnees[3 * k] -= 0.4;
    b.coordonnees[3 * k + 1] -= 0.3;
    b.coordonnees[3 * k + 2] += 1.0 + ecart;
  }
  MaillageGenere m = a;
  m.nbNoeuds = a.nbNoeuds + b.nbNoeuds;
  m.coordonnees.insert(m.coordonnees.end(), b.coordonnees.begin(), b.coordonnees.end());
  for (int v : b.lignes) m.lignes.push_back(v + a.nbNoeuds);
  return m;
}

int corps(const double* x) { return x[2] < 1.0 + ecart / 2 ? 1 : 2; }

// The test's data file: the mesh of domain files, the parameter fields and
// the model, with `cles` added to its "Data" block.
std::string donnees(const DossierPartage& dossier, const std::string& cles)
{
  return blocMaillage(dossier, deuxCorps()) +
         "{ Parametres= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Label } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P0_Scalaire_Par } { Nom= LabelFace } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Symetrie } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Inutile } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Rayon } { Data= 1 1 0.5 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Tolerance } { Data= 1 1 0.1 } } } }\n"
         "{ Fictifs= { Type= ModeleElementsFictifs }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Label , LabelFace , Symetrie , Inutile , Rayon , Tolerance } }\n"
         "  { Data= { Transport= { Methode= LogarithmiquePar } { Brique= Boite } { TailleMax= 4 } }\n"
         "          { NbChampParametre= 6 } { ChampParametre= Label LabelFace Symetrie Inutile Rayon Tolerance }\n"
         "          { NbChampSolution= 0 }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Distance } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Cree } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= LabelCree } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Cosinus } { Data= ValeurItem 1 0 } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= Pied } { Data= ValeurItem 3 0 0 0 } }\n" +
         cles + " } }\n";
}

// The labels from the coordinates: nodes by their body, boundary faces by
// the body of their vertices.
void remplitLabels()
{
  remplitNoeuds("Label", [](const double* x) { return corps(x); });
  remplitNoeuds("Symetrie", [](const double*) { return 0.0; });
  Champ_Par* f = champ("LabelFace");
  ASSERT_TRUE(f);
  const MaillageT& m = *f->getPartitionnement()->donneMaillage();
  ASSERT_GE(f->getNbTotal(), m.donneNbEntites(KvPartitionnement::ELEMENTS)) << "a value per face row";
  for (int k = m.nbElementsLocaux(); k < m.donneNbEntites(KvPartitionnement::ELEMENTS); ++k) {
    const auto* s = m.donneSommetsElement(k);
    const int local = m.numeroLocalNoeud(s[0].numero, s[0].proc);
    const double* x = local <= m.donneNbNoeuds()
                        ? m.donneCoordonneesNoeud(local)
                        : m.donneCoordonneesExternes() + 3 * (local - m.donnePremierIndice() - m.donneNbNoeuds());
    f->getValeurs()[k] = corps(x);
  }
}

// Every fictitious element as its vertices' coordinates in hundredths (plus
// 1000, four digits each), face
// vertices sorted, the node last, gathered on every process.
std::set<std::vector<long>> elementsGlobaux(const MaillageT& f)
{
  std::vector<long> locaux;
  for (int e = 0; e < f.nbElementsLocaux(); ++e) {
    std::vector<long> cle;
    const auto* s = f.donneSommetsElement(e);
    for (int v = 0; v < 4; ++v) {
      const int local = f.numeroLocalNoeud(s[v].numero, s[v].proc);
      EXPECT_GE(local, 0);
      const double* x = local <= f.donneNbNoeuds()
                          ? f.donneCoordonneesNoeud(local)
                          : f.donneCoordonneesExternes() + 3 * (local - f.donnePremierIndice() - f.donneNbNoeuds());
      cle.push_back((std::lround(x[0] * 100) + 1000) * 100000000L + (std::lround(x[1] * 100) + 1000) * 10000L +
                    std::lround(x[2] * 100) + 1000);
    }
    std::sort(cle.begin(), cle.begin() + 3);
    locaux.insert(locaux.end(), cle.begin(), cle.end());
  }
  int n = static_cast<int>(locaux.size());
  std::vector<int> tailles(static_cast<std::size_t>(nbProcsEssai())), debuts(tailles.size() + 1, 0);
  MPI_Allgather(&n, 1, MPI_INT, tailles.data(), 1, MPI_INT, communicateur());
  for (std::size_t i = 0; i < tailles.size(); ++i) debuts[i + 1] = debuts[i] + tailles[i];
  std::vector<long> tous(static_cast<std::size_t>(debuts.back()));
  MPI_Allgatherv(locaux.data(), n, MPI_LONG, tous.data(), tailles.data(), debuts.data(), MPI_LONG, communicateur());
  std::set<std::vector<long>> ensemble;
  for (std::size_t i = 0; i < tous.size(); i += 4) ensemble.insert(std::vector<long>(tous.begin() + i, tous.begin() + i + 4));
  return ensemble;
}

// Runs the tests' models in the shared folder, where the model writes its files.
struct DansDossier {
  std::filesystem::path avant = std::filesystem::current_path();
  explicit DansDossier(const DossierPartage& d) { std::filesystem::current_path(d.chemin); }
  ~DansDossier() { std::filesystem::current_path(avant); }
};

} // namespace

// The answers of other processes against the node's own: the nearer face by
// relative distance beyond 1e-10, the greater cosine on a tie (the row on
// equal cosines), a found face over none.
TEST(ElementsFictifs, FusionDesReponses)
{
  struct Cas {
    const char* nom;
    double dl, cl, dr, cr;
    bool prend;
  };
  const Cas cas[] = {
    {"nearer row", 0.2, 0.9, 0.1, 0.1, true},
    {"nearer own", 0.1, 0.1, 0.2, 0.9, false},
    {"signs do not count", -0.1, 0.1, 0.2, 0.9, false},
    {"tie within 1e-10, greater row cosine", 0.1, 0.5, 0.1 * (1 + 1e-11), 0.6, true},
    {"tie within 1e-10, greater own cosine", 0.1, 0.6, 0.1 * (1 - 1e-11), 0.5, false},
    {"tie, equal cosines: the row", 0.1, 0.5, 0.1, 0.5, true},
    {"beyond 1e-10 the distance decides", 0.1, 0.9, 0.1 * (1 - 1e-9), 0.1, true},
    {"both at zero: cosine", 0.0, 0.2, 0.0, 0.3, true},
    {"no face here, a face there", DBL_MAX, 0.0, 0.3, 0.1, true},
    {"a face here, none there", 0.3, 0.1, DBL_MAX, 0.0, false},
    {"no face anywhere", DBL_MAX, 0.0, DBL_MAX, 0.0, false},
  };
  for (const Cas& c : cas) {
    ResultatFictif r;
    r.distance = c.dl;
    r.cosinus = c.cl;
    r.cree = 0.0;
    const double ligne[largeurLigneResultat] = {c.dr, c.cr, 1.0, 7.0, 1.5, 2.5, 3.5};
    EXPECT_EQ(fusionneResultatFictif(r, ligne), c.prend) << c.nom;
    if (c.prend) {
      EXPECT_EQ(r.distance, c.dr) << c.nom;
      EXPECT_EQ(r.cosinus, c.cr) << c.nom;
      EXPECT_EQ(r.cree, 1.0) << c.nom;
      EXPECT_EQ(r.label, 7.0) << c.nom;
      EXPECT_EQ(r.pied[2], 3.5) << c.nom;
    } else {
      EXPECT_EQ(r.distance, c.dl) << c.nom;
      EXPECT_EQ(r.cree, 0.0) << c.nom;
    }
  }
}

// The two bodies cut in slices across the gap: every node of A's top forms
// exactly one element with the face of B below it, whichever process holds
// either; B's nodes are blocked by their greater label; the nodes out of
// reach get -R. The same answers at every process count.
TEST(ElementsFictifs, DeuxCorpsCoupesEntreLesProcessus)
{
  DossierPartage dossier;
  DansDossier ici(dossier);
  lanceCas(dossier, donnees(dossier, "{ ChampsFictifs= Label  Symetrie }"), [&] {
    remplitLabels();
    auto* modele = dynamic_cast<ModeleElementsFictifs*>(trouveModele("Fictifs"));
    ASSERT_TRUE(modele);
    // Two blanks in a row end the list of copied fields.
    EXPECT_EQ(modele->donneNomsChampsFictifs(), std::vector<std::string>{"Label"});
    EXPECT_EQ(modele->donneMaillageFictif(), nullptr) << "none before the first run";
    EXPECT_TRUE(modele->donneChampsFictifs().empty());
    modele->actualiseChampsFictifs();
    for (int passe = 0; passe < 2; ++passe) {
      modele->Resoudre();
      Champ_Par* coord = champ("Coord");
      Champ_Par *d = champ("Distance"), *c = champ("Cree"), *l = champ("LabelCree"), *co = champ("Cosinus"),
                *p = champ("Pied");
      int crees = 0;
      for (int i = d->getIndiceDebut(); i < d->getIndiceFin(); ++i) {
        const double* x = coord->getAdresseValeur(i, 0);
        const bool hautDeA = corps(x) == 1 && x[2] == 1.0;
        if (hautDeA) {
          EXPECT_EQ(c->getValeurs()[i], 1.0) << "node " << x[0] << " " << x[1];
          EXPECT_NEAR(std::fabs(d->getValeurs()[i]), ecart, 1e-12);
          EXPECT_EQ(l->getValeurs()[i], 2.0);
          EXPECT_NEAR(std::fabs(co->getValeurs()[i]), 1.0, 1e-12);
          EXPECT_NEAR(p->getAdresseValeur(i, 0)[0], x[0], 1e-12);
          EXPECT_NEAR(p->getAdresseValeur(i, 0)[1], x[1], 1e-12);
          EXPECT_NEAR(p->getAdresseValeur(i, 0)[2], 1.0 + ecart, 1e-12);
          ++crees;
        } else {
          EXPECT_EQ(c->getValeurs()[i], 0.0);
          EXPECT_EQ(l->getValeurs()[i], 0.0);
        }
        if (x[2] == 0.0 || x[2] == 2.0 + ecart) {
          EXPECT_EQ(d->getValeurs()[i], -0.5) << "out of reach";
        }
        if (corps(x) == 2 && x[2] == 1.0 + ecart && x[0] > 0 && x[0] < 2 && x[1] > 0 && x[1] < 2) {
          EXPECT_NEAR(std::fabs(d->getValeurs()[i]), ecart, 1e-12) << "a blocked face still gives its distance";
        }
      }
      EXPECT_EQ(somme(crees), 9);

      // The fictitious mesh: the real nodes and the elements.
      MaillageT* f = modele->donneMaillageFictif();
      ASSERT_TRUE(f);
      const MaillageT& m = *modele->donnePartitionnement()->donneMaillage();
      EXPECT_EQ(f->donneNbNoeuds(), m.donneNbNoeuds());
      EXPECT_EQ(f->donneRang(), m.donneRang());
      EXPECT_EQ(f->donneNbSommets(), 4);
      // Every element is a face of B's bottom and a node of A's top, and
      // each of the nine nodes has one. A process holding only part of B's
      // bottom may also pair a node with another face of the same plane:
      // that element stays, while the node's results name the nearest face.
      std::set<long> sommets;
      for (const std::vector<long>& e : elementsGlobaux(*f)) {
        for (int v = 0; v < 3; ++v) EXPECT_EQ(e[v] % 10000, 1105) << "face vertex on B's bottom";
        EXPECT_EQ(e[3] % 10000, 1100) << "node on A's top";
        sommets.insert(e[3]);
      }
      EXPECT_EQ(sommets.size(), 9u);

      // The copies of the fields named before the two blanks only, filled
      // by actualiseChampsFictifs.
      const std::vector<Champ_Par*>& fictifs = modele->donneChampsFictifs();
      ASSERT_EQ(fictifs.size(), 1u);
      EXPECT_STREQ(fictifs[0]->donneNom(), "Label___Fictif");
      EXPECT_EQ(fictifs[0]->getPartitionnement(), modele->donnePartitionFictive());
      EXPECT_EQ(fictifs[0]->getValeurs()[1], 0.0);
      modele->actualiseChampsFictifs();
      const Champ_Par* label = champ("Label");
      for (int i = label->getIndiceDebut(); i < label->getIndiceFin(); ++i)
        EXPECT_EQ(fictifs[0]->getValeurs()[i], label->getValeurs()[i]);

      // The files, read back: the text mesh and the correspondences.
      MPI_Barrier(communicateur());
      const std::string nom = nbProcsEssai() == 1 ? "MFictif.t.r" : "MFictif_" + std::to_string(rangEssai()) + ".t.r";
      std::ifstream texte(dossier.chemin / nom.substr(0, nom.size() - 2));
      ASSERT_TRUE(texte) << nom;
      int nbNoeuds = 0, dimension = 0, nbElements = 0, nbSommets = 0;
      texte >> nbNoeuds >> dimension >> nbElements >> nbSommets;
      const int G = f->nbNoeudsRecouvrement();
      EXPECT_EQ(nbNoeuds, f->donneNbNoeuds() + G);
      EXPECT_EQ(dimension, 3);
      EXPECT_EQ(nbElements, f->nbElementsLocaux());
      EXPECT_EQ(nbSommets, 4);
      std::vector<double> x(static_cast<std::size_t>(3 * nbNoeuds));
      for (double& v : x) texte >> v;
      for (int e = 0; e < nbElements; ++e)
        for (int v = 0; v < 4; ++v) {
          int n = 0;
          texte >> n;
          EXPECT_GE(n, 1);
          EXPECT_LE(n, nbNoeuds);
        }
      EXPECT_TRUE(texte);
      std::string reste;
      texte >> reste;
      EXPECT_TRUE(reste.empty()) << "nothing after the elements";

      std::ifstream cles(dossier.chemin / nom);
      std::stringstream tout;
      tout << cles.rdbuf();
      std::string s = tout.str();
      EXPECT_EQ(s.rfind("s={ }\n{ M: " + nom.substr(0, nom.size() - 2) + " }\n{ S= " + std::to_string(nbNoeuds) + "\n", 0), 0u)
        << s.substr(0, 80);
      EXPECT_NE(s.find("}\n{ Qualite= }\n"), std::string::npos);
      // Every ghost is numbered, each with its owner.
      const std::size_t b = s.find("{ B= ");
      ASSERT_NE(b, std::string::npos);
      std::istringstream lignesB(s.substr(b + 5));
      int nbPartages = 0;
      lignesB >> nbPartages;
      EXPECT_GE(nbPartages, G);
      if (nbProcsEssai() == 1) {
        EXPECT_EQ(nbPartages, 0);
      }
      for (const auto& f : std::filesystem::directory_iterator(dossier.chemin))
        EXPECT_EQ(f.path().filename().string().find(".tmp~"), std::string::npos) << f.path();
    }
  });
}

// The mesh model that names the fictitious-element model under
// "Data.ElementsFictifs" takes the elements of that model's last run: they
// are appended, move with the repartitioning and are taken out again, so
// that the mesh keeps its own elements and the flag field holds 0 on each.
TEST(ElementsFictifs, LeMaillageLesPrendAuModele)
{
  DossierPartage dossier;
  DansDossier ici(dossier);
  const std::string script = (dossier.chemin / "repartition.txt").string();
  if (rangEssai() == 0) std::ofstream(script) << "1 0.001\n0 5 30\n0 0\n";
  MPI_Barrier(communicateur());
  std::string texte = donnees(dossier, "");
  const std::string debut = "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= Faces } }";
  const std::size_t position = texte.find(debut);
  ASSERT_NE(position, std::string::npos);
  texte.insert(position + std::string("  { Data= ").size(),
               "{ ElementsFictifs= { ModeleElementsFictifs= Fictifs } { FlagElementsFictifs= Drapeau } }\n"
               "          { Partitionnement= { Scripts= { Repartitionne= " + script + " } } }\n"
               "          { Champ= { Type= P0_Scalaire_Par } { Nom= Drapeau } }\n          ");
  lanceCas(dossier, texte, [&] {
    remplitLabels();
    auto* maillage = dynamic_cast<ModeleMaillage*>(trouveModele("Maillage"));
    ASSERT_TRUE(maillage);
    trouveModele("Fictifs")->Resoudre();
    const int elements = somme(maillage->donnePartitionnementPropre()->donneMaillage()->nbElementsLocaux());
    const int transferts = maillage->donneNbTransferts();
    maillage->Resoudre();
    EXPECT_EQ(maillage->donneNbTransferts(), transferts + 3);
    const MaillageT& m = *maillage->donnePartitionnementPropre()->donneMaillage();
    EXPECT_EQ(somme(m.nbElementsLocaux()), elements);
    Champ_Par* drapeau = champ("Drapeau");
    ASSERT_EQ(drapeau->getPartitionnement(), maillage->donnePartitionnementPropre());
    for (int e = 0; e < m.nbElementsLocaux(); ++e) EXPECT_EQ(drapeau->getValeur(e, 0), 0.0) << "element " << e;
  });
}
