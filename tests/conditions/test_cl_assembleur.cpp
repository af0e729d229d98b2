// The condition assembler on a small square: the zones computed in list
// order and merged over a table of free conditions (a later zone wins, a
// free condition or an empty entry never replaces one), the zone list read
// from the block (missing list, missing or empty sub-block, up to the first
// missing index), the map of the elements claimed by two zones, and the
// complement characteristic functions.
#include "commun/DossierTemporaire.h"
#include "champs/sequentiel/Champ.h"
#include "conditions/CLassembleur.h"
#include "conditions/ZoneCL.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"
#include "solveurs/ConditionLimite.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The square [0, 2]^2 in 2 x 2 cells of two triangles; its nodes are
//   7 8 9
//   4 5 6
//   1 2 3
// and its 8 boundary faces follow the 8 triangles.
std::unique_ptr<Maillage> carre()
{
  const MaillageGenere g = generateur::rectangleTriangles(2, 2, true);
  std::vector<int> lignes(static_cast<std::size_t>(g.nbSommets), 0);  // row 0 is skipped
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.end());
  return std::make_unique<Maillage>(g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, g.nbFaces, lignes.data(),
                                    g.coordonnees.data());
}

std::string plan2D(int px, int py, int nx, int ny)
{
  std::ostringstream s;
  s << "{ typeZone= ZonePlan } { ZonePlan= { plan= { dimension= 2 } { point= " << px << " " << py
    << " } { normale= " << nx << " " << ny << " } } } ";
  return s.str();
}

const std::string stokes =
    "{ typeGenCL= GenCLStokesMini } { GenCLStokesMini= { TIME_DEPENDENCE= NO } { dimension= 3 } "
    "{ DegDeLib= 1 1 0 } { valeur= 1 2 0 } } ";
const std::string dirichlet =
    "{ typeGenCL= GenCLVecteurDirichlet } { GenCLVecteurDirichlet= { TIME_DEPENDENCE= NO } { ordre= 2 } "
    "{ DegDeLib= 1 1 1 } { valeur= 3 4 5 } } ";
const std::string libre = "{ typeGenCL= GenCLDefault } { GenCLDefault= } ";
const std::string partage = "{ EXCLUSIVITE_NOE= NO } { EXCLUSIVITE_ELMT= NO } ";

int nbLignesCommencant(const std::string& texte, const std::string& debut)
{
  std::istringstream flux(texte);
  int n = 0;
  for (std::string l; std::getline(flux, l);)
    if (l.rfind(debut, 0) == 0) ++n;
  return n;
}

struct Assemblage {
  std::unique_ptr<CLassembleur> assembleur = std::make_unique<CLassembleur>();
  std::string sortie, erreurs;
  std::vector<std::string> types;  // per entry of the table
};

class AssembleurCL : public testing::Test {
protected:
  void TearDown() override { ZoneCL::Libere_Complementaires(); }

  // The assembler block "Asm" of `texte`, read and computed on the square.
  Assemblage assemble(const std::string& texte)
  {
    const std::string fichier = dossier / ("a" + std::to_string(numero++) + ".kwd");
    std::ofstream(fichier) << "{ Asm= " << texte << " }\n";
    const bool verbeux = modeVerbeux;
    const int verbeuxDonnees = modeVerbeuxDonnees;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    ManagerDeFichier racine(fichier);
    modeVerbeux = verbeux;
    modeVerbeuxDonnees = verbeuxDonnees;
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(std::string("Asm")));
    Assemblage a;
    a.assembleur->Set_nom("Asm");
    a.assembleur->Set_maillage(maillage.get());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    a.assembleur->Lire_MDF(bloc.get());
    ConditionLimite** table = a.assembleur->Compute_CL(bloc.get());
    a.erreurs = testing::internal::GetCapturedStderr();
    a.sortie = testing::internal::GetCapturedStdout();
    for (unsigned i = 0; i < a.assembleur->Get_nb_cond_lim(); ++i)
      a.types.push_back(table && table[i] ? table[i]->getType() : "(aucune)");
    return a;
  }

  std::unique_ptr<Maillage> maillage = carre();
  DossierTemporaire dossier;
  int numero = 0;
};

TEST_F(AssembleurCL, UneZonePosterieureRemplaceUneConditionAvecUnAvertissement)
{
  struct Cas {
    const char* nom;
    std::string texte;
    std::vector<std::string> types;  // nodes 0 to 9
    int ecrasements;
  };
  const std::string D = "CLDefault", S = "CLStokesMini", V = "CLVecteurDirichlet";
  const std::vector<Cas> cas = {
      // Left side x = 0 (1 4 7), then bottom y = 0 (1 2 3) sharing node 1.
      {"la derniere gagne",
       "{ ZoneCL= G , B } { G= " + plan2D(0, 0, 1, 0) + stokes + "} { B= " + partage + plan2D(0, 0, 0, 1) +
           dirichlet + "}",
       {D, V, V, V, S, D, D, S, D, D}, 1},
      {"une condition libre ne remplace rien",
       "{ ZoneCL= G , B } { G= " + plan2D(0, 0, 1, 0) + stokes + "} { B= " + partage + plan2D(0, 0, 0, 1) + libre +
           "}",
       {D, S, D, D, S, D, D, S, D, D}, 0},
      {"sans liste de zones",
       "{ typeEntite= NOEUDS }", {D, D, D, D, D, D, D, D, D, D}, 0},
      {"un sous-bloc manquant",
       "{ ZoneCL= G , Manque } { G= " + plan2D(0, 0, 1, 0) + stokes + "}",
       {D, S, D, D, S, D, D, S, D, D}, 0},
      {"un sous-bloc vide",
       "{ ZoneCL= G , Vide } { G= " + plan2D(0, 0, 1, 0) + stokes + "} { Vide= }",
       {D, S, D, D, S, D, D, S, D, D}, 0},
      {"un bloc vide", "", {D, D, D, D, D, D, D, D, D, D}, 0},
      // H's generator finds no field: every entry of its table is empty, and
      // its nodes keep G's condition.
      {"une zone sans condition ne remplace rien",
       "{ ZoneCL= G , H } { G= " + plan2D(0, 0, 1, 0) + stokes + "} { H= " + partage + plan2D(0, 0, 1, 0) +
           "{ typeGenCL= GenCLvitesseChamp } { GenCLvitesseChamp= { nom_Champ= Absent } } }",
       {D, S, D, D, S, D, D, S, D, D}, 0},
      // On elements, H has one condition per face of x = 0 (two) for its
      // three nodes 1 4 7: the merge stops at the shorter list.
      {"listes de longueurs differentes",
       "{ ZoneCL= H } { H= { typeEntite= ELEMENTS } " + plan2D(0, 0, 1, 0) + dirichlet + "}",
       {D, V, D, D, V, D, D, D, D, D}, 0},
  };
  for (const Cas& c : cas) {
    const Assemblage a = assemble(c.texte);
    EXPECT_EQ(a.types, c.types) << c.nom;
    EXPECT_EQ(nbLignesCommencant(a.sortie, "Attention, on ecrase la "), c.ecrasements) << c.nom;
    if (c.ecrasements == 1) {
      EXPECT_NE(a.sortie.find("Attention, on ecrase la CLStokesMini du NOEUDS : 1 par une CLVecteurDirichlet de la "
                              "ZoneCL : B\n"),
                std::string::npos)
          << c.nom;
    }
  }
}

TEST_F(AssembleurCL, LesZonesAbsentesSontSignalees)
{
  const Assemblage vide = assemble("{ typeEntite= NOEUDS }");
  EXPECT_EQ(vide.assembleur->Get_nb_ZoneCL(), 0u);
  EXPECT_EQ(nbLignesCommencant(vide.erreurs, "CLassembleur :: Lire_tab_ZoneCL, Aucune ZoneCL n'est detectee !!!"), 1);
  EXPECT_EQ(nbLignesCommencant(vide.erreurs, "CLassembleur :: Compute_ZoneCL, Aucune ZoneCL n'est detectee !!!"), 1);
  EXPECT_EQ(nbLignesCommencant(vide.erreurs,
                               "CLassembleur :: Update_cond_lim, il n'y a pas de ZoneCL => pas de mise a jour"),
            1);

  const Assemblage manque = assemble("{ ZoneCL= G , Manque } { G= " + plan2D(0, 0, 1, 0) + stokes + "}");
  EXPECT_EQ(manque.assembleur->Get_nb_ZoneCL(), 2u);
  EXPECT_EQ(nbLignesCommencant(manque.erreurs, "CLassembleur :: Lire_tab_ZoneCL, La ZoneCL[1] : Manque n'est pas "
                                               "detecte dans le bloc Asm"),
            1);
  // Unread, the zone keeps its default name, and is skipped again.
  EXPECT_EQ(nbLignesCommencant(manque.erreurs, "CLassembleur :: Compute_ZoneCL, La ZoneCL[1] : "), 1);
  // Unknown words fall back to nodes, a boundary, no time dependence.
  const Assemblage mots = assemble("{ typeEntite= NOEUD } { FRONTIERE= oui } { TIME_DEPENDENCE= peut-etre }");
  EXPECT_EQ(mots.assembleur->Get_typeEntite(), CLassembleur::NOEUDS);
  EXPECT_TRUE(mots.assembleur->Get_FRONTIERE());
  EXPECT_FALSE(mots.assembleur->Get_TIME_DEPENDENCE());
  EXPECT_EQ(mots.types.size(), 10u);
  EXPECT_EQ(nbLignesCommencant(mots.erreurs, "CLassembleur :: Lire_typeEntite, le typeEntite n'est pas reconnu"), 1);
  EXPECT_EQ(nbLignesCommencant(mots.erreurs, "CLassembleur :: Lire_typeEntite, le FRONTIERE n'est pas reconnu"), 1);
  EXPECT_EQ(nbLignesCommencant(mots.erreurs, "CLassembleur :: Lire_TIME_DEPENDENCE, le TIME_DEPENDENCE n'est pas"),
            1);
}

TEST_F(AssembleurCL, ParElementsLaCarteGardeLaDerniereZoneEtSignaleLesDoublons)
{
  // The two boundary faces on x = 0, claimed by G and again by H.
  const std::string zone = "{ typeEntite= ELEMENTS } " + partage + plan2D(0, 0, 1, 0) + dirichlet;
  const Assemblage a = assemble("{ typeEntite= ELEMENTS } { ZoneCL= G , H } { G= " + zone + "} { H= " + zone + "}");
  const CLassembleur& c = *a.assembleur;
  ASSERT_EQ(c.Get_nb_cond_lim(), 16u);  // 8 triangles and 8 faces
  const std::vector<unsigned>& carte = c.Get_elmt_2_numZoneCL();
  ASSERT_EQ(carte.size(), 16u);
  const std::vector<unsigned>& faces = c.Get_ZoneCL(1)->Get_tab_elmt_zone();
  ASSERT_EQ(faces.size(), 2u);
  for (unsigned e = 0; e < 16; ++e) {
    const bool gauche = std::find(faces.begin(), faces.end(), e) != faces.end();
    EXPECT_EQ(carte[e], gauche ? 1u : CLassembleur::HORS_ZONE) << "ligne " << e;
    EXPECT_EQ(a.types[e], gauche ? "CLVecteurDirichlet" : "CLDefault") << "ligne " << e;
    if (gauche) {
      EXPECT_NE(a.erreurs.find("Attention !!!!! ( H ) : l'element : " + std::to_string(e) +
                               " est deja dans la ZoneCL : G\n"),
                std::string::npos);
    }
  }
  EXPECT_EQ(nbLignesCommencant(a.erreurs, "Attention !!!!! "), 2);
  EXPECT_EQ(nbLignesCommencant(a.erreurs, "---> noeud : "), 6);
  EXPECT_EQ(nbLignesCommencant(a.sortie, "Attention, on ecrase la CLVecteurDirichlet du ELEMENTS : "), 2);
  // The claim tables serve one assembly only.
  EXPECT_TRUE(ZoneCL::Get_Complementaire_noe().empty());
  EXPECT_TRUE(ZoneCL::Get_Complementaire_elmt().empty());
}

TEST_F(AssembleurCL, UneCopieEstProfonde)
{
  Assemblage a = assemble("{ ZoneCL= G } { G= " + plan2D(0, 0, 1, 0) + stokes + "}");
  CLassembleur copie(*a.assembleur);
  a.assembleur.reset();
  ASSERT_EQ(copie.Get_nb_cond_lim(), 10u);
  EXPECT_STREQ(copie.Get_cond_lim(4)->getType(), "CLStokesMini");
  EXPECT_EQ(copie.Get_nb_ZoneCL(), 1u);
  EXPECT_EQ(copie.Get_nom(), "Asm");
}

// The complement characteristic function of a zone: 1 - min(s, 1), s the
// sum of the functions of the zones listed before it whose domain is its
// complementaire_domaine; a zone of that domain without a function is
// reported and left out, and with none left there is no complement (the
// zone then computes its own from its geometric zone, here empty).
TEST_F(AssembleurCL, FonctionComplementaireDesZonesPrecedentes)
{
  // Values on the 8 triangles; the 8 boundary faces follow.
  const std::vector<double> a = {0.7, 0.2, 1.0, 0.0, 0.5, 0.5, 0.0, 0.0};
  const std::vector<double> b = {0.6, 0.3, 0.0, 0.0, 0.25, 0.75, 1.0, 0.0};
  auto fichier = [&](const std::string& nom, const std::vector<double>& v) {
    const std::string chemin = dossier / nom;
    std::ofstream f(chemin);
    f << v.size() << "\n";
    for (double x : v) f << x << " ";
    return chemin;
  };
  auto domaine = [&](const std::string& dom, const std::string& f) {
    return "{ typeZone= ZoneVide } { ZoneVide= } { FRONTIERE= NO } { ExportFncar= { nom_domaine= " + dom +
           " } { nom_fich_fncar= " + f + " } } " + libre;
  };
  const std::string A = "{ A= " + domaine("D", fichier("a.txt", a)) + "} ";
  const std::string B = "{ B= " + domaine("D", fichier("b.txt", b)) + "} ";
  const std::string E = "{ E= " + domaine("E", fichier("e.txt", b)) + "} ";
  // A plane computes no characteristic function.
  const std::string P = "{ P= " + plan2D(0, 0, 1, 0) + "{ ExportFncar= { nom_domaine= D } } " + libre + "} ";
  const std::string C = "{ C= { typeZone= ZoneVide } { ZoneVide= } { FRONTIERE= NO } "
                        "{ ExportFncar= { nom_domaine= R } { complementaire_domaine= D } } " + libre + "} ";

  std::vector<double> sansB(8), avecB(8);
  for (int e = 0; e < 8; ++e) {
    sansB[e] = 1.0 - std::min(a[e], 1.0);
    avecB[e] = 1.0 - std::min(a[e] + b[e], 1.0);
  }
  struct Cas {
    const char* nom;
    std::string texte;
    std::vector<double> attendu;  // C's function on the triangles
    int invalides;                // "n'est pas valide" lines
    bool complement;              // given by the assembler
  };
  const std::vector<Cas> cas = {
      {"deux zones du domaine", "{ ZoneCL= A , B , C } " + A + B + C, avecB, 0, true},
      {"une zone sans fonction", "{ ZoneCL= A , P , C } " + A + P + C, sansB, 1, true},
      {"aucune fonction", "{ ZoneCL= P , C } " + P + C, std::vector<double>(8, 0.0), 1, false},
      {"zone listee apres", "{ ZoneCL= C , A } " + A + C, std::vector<double>(8, 0.0), 0, false},
      {"autre domaine", "{ ZoneCL= E , C } " + E + C, std::vector<double>(8, 0.0), 0, false},
  };
  for (const Cas& c : cas) {
    const Assemblage r = assemble(c.texte);
    const CLassembleur& asm_ = *r.assembleur;
    const ZoneCL* zone = nullptr;
    for (unsigned i = 0; i < asm_.Get_nb_ZoneCL(); ++i)
      if (asm_.Get_ZoneCL(i)->Get_nom() == "C") zone = asm_.Get_ZoneCL(i);
    ASSERT_NE(zone, nullptr) << c.nom;
    const Champ* f = zone->Get_la_fncar();
    ASSERT_NE(f, nullptr) << c.nom;
    EXPECT_STREQ(f->getNom(), "Fncar_R") << c.nom;
    EXPECT_STREQ(f->getType(), "P0_Scalaire") << c.nom;
    ASSERT_EQ(f->getNbEntites(), 16) << c.nom;
    for (int e = 0; e < 16; ++e)
      EXPECT_DOUBLE_EQ(f->getTableauValeurs()[e], e < 8 ? c.attendu[e] : 0.0) << c.nom << " ligne " << e;
    EXPECT_EQ(nbLignesCommencant(r.erreurs, "CLassembleur :: Compute_ZoneCL, la fncar associe au ZoneCL : P n'est pas "
                                            "valide"),
              c.invalides)
        << c.nom;
    EXPECT_EQ(nbLignesCommencant(r.erreurs, "la_fncar de la ZoneCL : C n'existe pas => reactualisation via le_Zone"),
              c.complement ? 0 : 1)
        << c.nom;
    // A complement zone has no entities, hence no conditions.
    EXPECT_TRUE(zone->Get_tab_noe_zone().empty()) << c.nom;
    EXPECT_EQ(std::count(r.types.begin(), r.types.end(), "CLDefault"), 10) << c.nom;
  }
}

// The zone list: the values of the "ZoneCL" keys in file order (one key
// holding a list, or the key repeated), read up to the first index with no
// value. A key written with an index in its name is another key: it
// neither fills a gap nor extends the list.
TEST_F(AssembleurCL, ListeDesZonesJusquAuPremierIndiceAbsent)
{
  const std::string zones = "{ G= " + plan2D(0, 0, 1, 0) + stokes + "} { B= " + partage + plan2D(0, 0, 0, 1) +
                            dirichlet + "} ";
  struct Cas {
    const char* nom;
    std::string liste;
    std::vector<std::string> noms;
    std::string noeud2;  // bottom node 2: B's condition when B is read
  };
  const std::vector<Cas> cas = {
      {"une liste", "{ ZoneCL= G , B } ", {"G", "B"}, "CLVecteurDirichlet"},
      {"la cle repetee", "{ ZoneCL= G } { ZoneCL= B } ", {"G", "B"}, "CLVecteurDirichlet"},
      {"un indice dans le nom", "{ ZoneCL= G } { ZoneCL[2]= B } ", {"G"}, "CLDefault"},
  };
  for (const Cas& c : cas) {
    const Assemblage a = assemble(c.liste + zones);
    std::vector<std::string> noms;
    for (unsigned i = 0; i < a.assembleur->Get_nb_ZoneCL(); ++i) noms.push_back(a.assembleur->Get_ZoneCL(i)->Get_nom());
    EXPECT_EQ(noms, c.noms) << c.nom;
    ASSERT_EQ(a.types.size(), 10u) << c.nom;
    EXPECT_EQ(a.types[2], c.noeud2) << c.nom;
    EXPECT_EQ(a.types[4], "CLStokesMini") << c.nom;
  }
}

} // namespace
