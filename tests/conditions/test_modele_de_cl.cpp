// The condition assembler's model at every process count. After a solve
// every process's conditions, own and ghost, are compared entity by entity
// with the table the assembler makes on the whole mesh in one process (what
// a one-process run scatters): same class index and, for every class with a
// packed form, the same packed bytes. A CLvitesseDDL has none (it travels
// as its class index alone), so only its index is compared. Entities are
// told by their coordinates, which no partitioning changes. The same holds
// after the mesh model repartitions between two solves, and the field is
// then sized on the new local mesh.
#include "ModelesCLEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "conditions/CLassembleur.h"
#include "conditions/ModeleDeCL.h"
#include "conditions/ZoneCL.h"
#include "maillage/Maillage.h"
#include "modeles/ModeleMaillage.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace essai;
using KvPartitionnement::MaillageT;

namespace {

// [0, 4] x [0, 3] in 4 x 3 squares of two triangles: 20 nodes, 24 triangles,
// 14 boundary faces.
const MaillageGenere& rectangle()
{
  static const MaillageGenere m = generateur::rectangleTriangles(4, 3, false);
  return m;
}

const MaillageGenere& rectangleAvecFaces()
{
  static const MaillageGenere m = generateur::rectangleTriangles(4, 3, true);
  return m;
}

std::string plan2D(double px, double py, int nx, int ny)
{
  std::ostringstream s;
  s << "{ typeZone= ZonePlan } { ZonePlan= { plan= { dimension= 2 } { point= " << px << " " << py
    << " } { normale= " << nx << " " << ny << " } } } ";
  return s.str();
}

const std::string partage = "{ EXCLUSIVITE_NOE= NO } { EXCLUSIVITE_ELMT= NO } ";

// Every class the generators make: the whole boundary first, then three
// sides over it (the left side replacing the boundary's condition, the top
// a CLvitesseImposee, the right side a CLvitesseDDL); interior nodes free.
const std::string assembleurNoeuds =
    "{ typeEntite= NOEUDS } { ZoneCL= Bord , Gauche , Haut , Droite }\n"
    "{ Bord= { typeZone= ZoneComplementaire } { ZoneComplementaire= } { typeGenCL= GenCLStokesMini }\n"
    "  { GenCLStokesMini= { TIME_DEPENDENCE= NO } { dimension= 3 } { DegDeLib= 1 1 0 } { valeur= 1 0.5 0 } } }\n"
    "{ Gauche= " + partage + plan2D(0, 0, 1, 0) + "{ typeGenCL= GenCLVecteurDirichlet }\n"
    "  { GenCLVecteurDirichlet= { TIME_DEPENDENCE= NO } { ordre= 2 } { DegDeLib= 1 0 1 } { valeur= 3 4 5 } } }\n"
    "{ Haut= " + partage + plan2D(0, 3, 0, 1) + "{ typeGenCL= GenCLvitesseImposee }\n"
    "  { GenCLvitesseImposee= { TIME_DEPENDENCE= NO } { vitesse_constante= { dimension= 2 } { vitesse= 6 7 } } } }\n"
    "{ Droite= " + partage + plan2D(4, 0, 1, 0) + "{ typeGenCL= GenCLvitesseDDL }\n"
    "  { GenCLvitesseDDL= { TIME_DEPENDENCE= NO } { dimension= 2 } { DegDeLib= 1 0 } } }\n";

// On elements: the faces of the left side, then those of the bottom side.
const std::string assembleurElements =
    "{ typeEntite= ELEMENTS } { ZoneCL= Gauche , Bas }\n"
    "{ Gauche= { typeEntite= ELEMENTS } " + partage + plan2D(0, 0, 1, 0) + "{ typeGenCL= GenCLVecteurDirichlet }\n"
    "  { GenCLVecteurDirichlet= { TIME_DEPENDENCE= NO } { ordre= 2 } { DegDeLib= 1 1 1 } { valeur= 3 4 5 } } }\n"
    "{ Bas= { typeEntite= ELEMENTS } " + partage + plan2D(0, 0, 0, 1) + "{ typeGenCL= GenCLStokesMini }\n"
    "  { GenCLStokesMini= { TIME_DEPENDENCE= NO } { dimension= 3 } { DegDeLib= 1 1 0 } { valeur= 1 0.5 0 } } }\n";

// What identifies an entity whatever the partitioning: its kind (0 node,
// 1 volume element, 2 boundary face) and its position (a node's
// coordinates, an element's or face's centre) on a grid of 1e-6.
using Cle = std::tuple<int, long long, long long>;

Cle cleDe(int genre, const double* x)
{
  return Cle{genre, std::llround(x[0] * 1e6), std::llround(x[1] * 1e6)};
}

// A condition as it travels: class index and packed bytes.
struct Empreinte {
  int indice = -1;
  std::string type;
  std::vector<char> octets;
};

Empreinte empreinteDe(const ConditionLimite& c)
{
  Empreinte e{c.getIndiceType(), c.getType(), {}};
  // A CLvitesseDDL has no packed form (its pack only says so).
  if (e.type != "CLvitesseDDL") {
    e.octets.assign(static_cast<std::size_t>(std::max(0, c.size_pack())), 0);
    if (!e.octets.empty()) c.pack(e.octets.data());
  }
  return e;
}

// The table of the assembler block `texte` on the whole mesh, in one
// process: the one-process run's conditions, by entity.
std::map<Cle, Empreinte> reference(const DossierPartage& dossier, const std::string& texte)
{
  const MaillageGenere& g = rectangleAvecFaces();
  std::vector<int> lignes(static_cast<std::size_t>(g.nbSommets), 0);  // row 0 is skipped
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.end());
  Maillage m(g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, g.nbFaces, lignes.data(), g.coordonnees.data());
  const std::string fichier = (dossier.chemin / "reference.kwd").string();
  std::ofstream(fichier) << "{ Asm= " << texte << " }\n";
  const bool verbeux = modeVerbeux;
  const int verbeuxDonnees = modeVerbeuxDonnees;
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  ManagerDeFichier racine(fichier);
  modeVerbeux = verbeux;
  modeVerbeuxDonnees = verbeuxDonnees;
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(std::string("Asm")));
  CLassembleur a;
  a.Set_nom("Asm");
  a.Set_maillage(&m);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  a.Lire_MDF(bloc.get());
  ConditionLimite** table = a.Compute_CL(bloc.get());
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();

  std::map<Cle, Empreinte> r;
  const int Ev = m.donneNbElementsVolumiques();
  for (unsigned i = 0; i < a.Get_nb_cond_lim(); ++i) {
    std::vector<double> x(2, 0.0);
    int genre = 0;
    if (a.Get_typeEntite() == CLassembleur::NOEUDS) {
      if (i == 0) continue;  // stands for no node
      x.assign(m.donneX(static_cast<int>(i)), m.donneX(static_cast<int>(i)) + 2);
    } else {
      genre = static_cast<int>(i) < Ev ? 1 : 2;
      const int* t = m.donneT(static_cast<int>(i));
      int n = 0;
      for (int s = 0; s < m.donneNbSommets(); ++s)
        if (t[s] > 0) {
          for (int d = 0; d < 2; ++d) x[d] += m.donneX(t[s])[d];
          ++n;
        }
      for (double& v : x) v /= n;
    }
    r[cleDe(genre, x.data())] = empreinteDe(*table[i]);
  }
  return r;
}

// Every process's entries, own and ghost, as (key, own?, fingerprint),
// packed for one gather.
void ajoute(std::vector<char>& tampon, const void* p, std::size_t n)
{
  const char* c = static_cast<const char*>(p);
  tampon.insert(tampon.end(), c, c + n);
}

std::vector<char> entreesLocales(ModeleConditionsLimites& cl)
{
  ChampCL_Par& champ = *cl.donneChampCL();
  const MaillageT& m = maillageDe(&cl);
  std::vector<char> tampon;
  auto enregistre = [&](int genre, const double* x, int propre, const ConditionLimite& c) {
    const Cle k = cleDe(genre, x);
    const Empreinte e = empreinteDe(c);
    const long long tete[3] = {std::get<0>(k), std::get<1>(k), std::get<2>(k)};
    const int infos[3] = {propre, e.indice, static_cast<int>(e.octets.size())};
    ajoute(tampon, tete, sizeof tete);
    ajoute(tampon, infos, sizeof infos);
    ajoute(tampon, e.octets.data(), e.octets.size());
  };
  if (cl.donneEntite() == 0) {
    for (int k = 1; k < champ.getNbTotal(); ++k)
      enregistre(0, coordonnees(m, k).data(), k <= m.donneNbNoeuds(), **champ.adresseCL(k));
  } else {
    // External elements keep their default: only own elements and faces.
    const int L = m.nbElementsLocaux(), E = m.donneNbEntites(KvPartitionnement::ELEMENTS);
    std::vector<double> centre(2);
    for (int e = 0; e < E; ++e) {
      m.donnePosition(e, KvPartitionnement::ELEMENTS, centre.data());
      enregistre(e < L ? 1 : 2, centre.data(), 1, **champ.adresseCL(e));
    }
  }
  return tampon;
}

std::string texteCle(const Cle& k)
{
  return "(" + std::to_string(std::get<0>(k)) + " " + std::to_string(std::get<1>(k) * 1e-6) + " " +
         std::to_string(std::get<2>(k) * 1e-6) + ")";
}

// Gathers every process's entries on the master and compares them with the
// reference; returns how many own entities carry each class, on the master.
std::map<std::string, int> compare(ModeleConditionsLimites& cl, const std::map<Cle, Empreinte>& attendu,
                                   const std::string& etape)
{
  const std::vector<char> locales = entreesLocales(cl);
  const int P = nbProcsEssai();
  int taille = static_cast<int>(locales.size());
  std::vector<int> tailles(P), debuts(P + 1, 0);
  MPI_Gather(&taille, 1, MPI_INT, tailles.data(), 1, MPI_INT, 0, communicateur());
  for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + tailles[p];
  std::vector<char> toutes(rangEssai() == 0 ? static_cast<std::size_t>(debuts[P]) : 0);
  MPI_Gatherv(locales.data(), taille, MPI_CHAR, toutes.data(), tailles.data(), debuts.data(), MPI_CHAR, 0,
              communicateur());
  std::map<std::string, int> classes;
  if (rangEssai() != 0) return classes;

  std::map<Cle, int> proprietaires;
  for (int p = 0; p < P; ++p) {
    for (int pos = debuts[p]; pos < debuts[p + 1];) {
      long long tete[3];
      int infos[3];
      std::memcpy(tete, toutes.data() + pos, sizeof tete);
      std::memcpy(infos, toutes.data() + pos + sizeof tete, sizeof infos);
      pos += static_cast<int>(sizeof tete + sizeof infos);
      const std::vector<char> octets(toutes.begin() + pos, toutes.begin() + pos + infos[2]);
      pos += infos[2];
      const Cle k{static_cast<int>(tete[0]), tete[1], tete[2]};
      const std::string ou = etape + ", processus " + std::to_string(p) + (infos[0] ? "" : " (fantome)") +
                             ", entite " + texteCle(k);
      const auto r = attendu.find(k);
      if (r == attendu.end()) {
        ADD_FAILURE() << ou << " : absente du calcul sur un processus";
        continue;
      }
      EXPECT_EQ(infos[1], r->second.indice) << ou << " : classe, " << r->second.type << " attendue";
      if (infos[1] == r->second.indice && r->second.type != "CLvitesseDDL") {
        EXPECT_EQ(octets, r->second.octets) << ou << " : " << r->second.type;
      }
      if (infos[0]) {
        ++proprietaires[k];
        ++classes[r->second.type];
      }
    }
  }
  for (const auto& [k, e] : attendu)
    EXPECT_EQ(proprietaires[k], 1) << etape << ", entite " << texteCle(k) << " (" << e.type << ") : proprietaires";
  return classes;
}

// Lines holding `message` (the model's linking report may precede it on
// the same line).
int nbLignes(const std::string& texte, const std::string& message)
{
  std::istringstream flux(texte);
  int n = 0;
  for (std::string l; std::getline(flux, l);)
    if (l.find(message) != std::string::npos) ++n;
  return n;
}

std::string donnees(const DossierPartage& dossier, const std::string& assembleur)
{
  const MaillageGenere& g = rectangle();
  return blocMaillage(dossier, g, tourniquet(g.nbLignes(), nbProcsEssai())) +
         "{ Proprietes= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Viscosite } { Data= ValeurItem 1 1.0 } } } }\n"
         "{ CL= { Type= ModeleDeCL }\n"
         "  { Dependance= { Maillage= Maillage } { Champ= Viscosite } { Champ= Inconnu } { Champ= Viscosite } }\n"
         "  { Data= { Condition_Limite= Asm } { Asm= " + assembleur + " } } }\n";
}

}  // namespace

// On nodes: the conditions of the one-process table at every process
// count, ghosts included; a field named twice is kept once with one
// warning; then a repartitioning, after which the next solve sizes the
// field on the new mesh and gives the same conditions again.
TEST(ModeleDeCLParallele, ConditionsDesNoeudsEgalesAuCalculSurUnProcessus)
{
  DossierPartage dossier;
  std::map<Cle, Empreinte> attendu;
  if (rangEssai() == 0) attendu = reference(dossier, assembleurNoeuds);
  const std::string texte = donnees(dossier, assembleurNoeuds);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  lanceCas(dossier, texte, [&] {
    const std::string sortie = testing::internal::GetCapturedStdout();
    const std::string erreurs = testing::internal::GetCapturedStderr();
    auto* cl = dynamic_cast<ModeleDeCL*>(modeleCL("CL"));
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->donneChampsParametres().size(), 1u);
    const bool maitre = rangEssai() == 0;
    EXPECT_EQ(nbLignes(sortie, "Attention : le champ parametre Viscosite existe deja dans ChampsParametres !!!"),
              maitre ? 1 : 0);
    EXPECT_EQ(nbLignes(erreurs, "Probleme : le champ Inconnu n'existe dans aucun Modele !!!"), maitre ? 1 : 0);

    testing::internal::CaptureStdout();
    cl->ResoudreSiActif();
    testing::internal::GetCapturedStdout();
    const std::map<std::string, int> classes = compare(*cl, attendu, "premier calcul");
    if (maitre) {
      // 20 nodes: 6 inner, the 14 of the boundary split between the sides
      // (the corners go to the zone listed last).
      EXPECT_EQ(classes, (std::map<std::string, int>{{"CLDefault", 6},
                                                     {"CLStokesMini", 3},
                                                     {"CLVecteurDirichlet", 3},
                                                     {"CLvitesseImposee", 4},
                                                     {"CLvitesseDDL", 4}}));
    }

    // A repartitioning between two solves.
    auto* mm = dynamic_cast<ModeleMaillage*>(trouveModele("Maillage"));
    ASSERT_NE(mm, nullptr);
    const int noeudsAvant = maillageDe(cl).donneNbNoeuds();
    std::istringstream reponses(maitre ? "1 0.001\n0 5 30\n0 0\n" : "");
    testing::internal::CaptureStdout();
    mm->repartitionne(reponses);
    cl->ResoudreSiActif();
    testing::internal::GetCapturedStdout();
    const MaillageT& m = maillageDe(cl);
    // From the round-robin distribution the migration moves nodes at every
    // count above one: the checks below see another local mesh.
    const int deplaces = somme(m.donneNbNoeuds() != noeudsAvant);
    if (nbProcsEssai() > 1) {
      EXPECT_GT(deplaces, 0);
    }
    ChampCL_Par* champ = cl->donneChampCL();
    EXPECT_EQ(champ->getPartitionnement(), cl->donnePartitionnement());
    EXPECT_EQ(champ->getNbTotal(), 1 + m.donneNbNoeuds() + m.nbNoeudsRecouvrement());
    compare(*cl, attendu, "apres repartitionnement");
  });
}

// On elements: own elements and boundary faces equal the one-process table.
TEST(ModeleDeCLParallele, ConditionsDesElementsEgalesAuCalculSurUnProcessus)
{
  DossierPartage dossier;
  std::map<Cle, Empreinte> attendu;
  if (rangEssai() == 0) attendu = reference(dossier, assembleurElements);
  const std::string texte = donnees(dossier, assembleurElements);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  lanceCas(dossier, texte, [&] {
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ModeleConditionsLimites* cl = modeleCL("CL");
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->donneEntite(), 1);
    testing::internal::CaptureStdout();
    cl->ResoudreSiActif();
    testing::internal::GetCapturedStdout();
    const MaillageT& m = maillageDe(cl);
    EXPECT_EQ(cl->donneChampCL()->getNbTotal(),
              m.donneNbEntites(KvPartitionnement::ELEMENTS) + m.donneNbElementsExternes());
    const std::map<std::string, int> classes = compare(*cl, attendu, "elements");
    // 24 triangles and 14 faces: 3 on the left side, 4 on the bottom.
    if (rangEssai() == 0) {
      EXPECT_EQ(classes, (std::map<std::string, int>{{"CLDefault", 31}, {"CLStokesMini", 4}, {"CLVecteurDirichlet", 3}}));
    }
  });
}
