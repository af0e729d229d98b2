// Repartitioning by the mesh model, at every process count: the rectangle cut
// unevenly is balanced by the interactive migration, whose answers come from
// a stream, and every field follows its entities: a node field equal to x at
// every own node and ghost, an element field equal to the centre's x on every
// element row, a constant untouched. The constraint weights that the
// migration reads: the threshold and its defaults, the "ABloquer" field, and
// the line on the mean constrained fraction.
#include <petscsys.h>

#include "MaillageModeleEssai.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/Bavard.h"
#include "commun/CasModeles.h"
#include "commun/ContexteEssai.h"
#include "commun/PorteurEssai.h"
#include "modeles/ModeleDeChamps.h"
#include "modeles/ModeleMaillage.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "parallele/partitionnement/TablePartitionnements.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace essai;
using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::NOEUDS;

namespace {

// The mesh block with `adaptation` and the parameter fields, then the owner
// "Porteur" with `champs`.
std::string donneesRepartition(const DossierPartage& dossier, const std::vector<int>& procs, const MaillageGenere& g,
                               const std::string& adaptation, const std::string& parametres, const std::string& champs)
{
  std::string texte = blocMaillage(dossier, g, procs);
  texte.replace(texte.find("{ Data= "), 8,
                "{ Dependance= { Maillage= Maillage } " + parametres + " }\n  { Data= { HAdaptation= " + adaptation +
                    " } ");
  return texte + "{ Porteur= { Type= EssaiPorteur } { Dependance= { Maillage= Maillage } }\n  { Data= " +
         champs + " } }\n";
}

// Elements of the rectangle in slices, the first process holding most:
// the migration has something to move at every count above one.
std::vector<int> repartitionInegale(int E, int P)
{
  std::vector<int> procs(static_cast<std::size_t>(E), 0);
  const int reste = E / 4;
  for (int e = E - reste; e < E; ++e) procs[static_cast<std::size_t>(e)] = P > 1 ? 1 + (e - (E - reste)) * (P - 1) / reste : 0;
  return procs;
}

std::string capture(const std::function<void()>& f)
{
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Balancing answers: weights, then the strategies (affinity 0, choice 5,
// at most 30 iterations), then "0 0".
const char* reponsesEquilibre = "1 0.001\n0 5 30\n0 0\n";

} // namespace

// The fields follow their entities onto the balanced parts: x at every own
// node and ghost, the centre's x on every element row (boundary faces
// included), a vector field component by component; the constant keeps its
// object and value on the new partitioning, the dependent is told once, the
// loads come closer, and the remeshing's qualities are spent.
TEST(Repartition, ChampsSuiventLeursEntites)
{
  enregistreEssaiPorteur();
  Bavard silence;
  DossierPartage dossier;
  const MaillageGenere& g = rectangle();
  const int P = nbProcsEssai();
  const std::string champs = "{ Champ= { Type= P1_Scalaire_Par } { Nom= X } }\n"
                             "          { Champ= { Type= P0_Scalaire_Par } { Nom= Centre } }\n"
                             "          { Champ= { Type= P1_Vecteur_Par } { Nom= XY } { Data= ValeurItem 2 0 0 } }\n"
                             "          { Champ= { Type= P0C_Scalaire_Par } { Nom= K } { Data= ValeurItem 1 5 } }";
  lanceCas(dossier, donneesRepartition(dossier, repartitionInegale(g.nbLignes() - g.nbFaces, P), g, "", "", champs),
           [&] {
             ModeleMaillage& mod = modeleMaillageEssai();
             Partitionnement* ancien = mod.donnePartitionnementPropre();
             const MaillageT& avant = *ancien->donneMaillage();
             const int elementsAvant = avant.nbElementsLocaux();
             const int ecartAvant = [&] {
               int mn = elementsAvant, mx = elementsAvant;
               MPI_Allreduce(MPI_IN_PLACE, &mn, 1, MPI_INT, MPI_MIN, communicateur());
               MPI_Allreduce(MPI_IN_PLACE, &mx, 1, MPI_INT, MPI_MAX, communicateur());
               return mx - mn;
             }();
             const int totalAvant = somme(elementsAvant);
             // Own values only: the transfer must refresh the ghosts itself.
             Champ_Par* x = champ("X");
             Champ_Par* xy = champ("XY");
             for (int k = 1; k <= avant.donneNbNoeuds(); ++k) {
               x->donneValeurs(k)[0] = avant.donneCoordonneesNoeud(k)[0];
               for (int j = 0; j < 2; ++j) xy->donneValeurs(k)[j] = (j + 1) * avant.donneCoordonneesNoeud(k)[j];
             }
             Champ_Par* centre = champ("Centre");
             for (int e = 0; e < avant.donneNbEntites(ELEMENTS); ++e) {
               double p[3] = {0, 0, 0};
               avant.donnePosition(e, ELEMENTS, p);
               centre->donneValeurs(e)[0] = p[0];
             }
             Champ_Par* constant = champ("K");

             std::istringstream reponses(reponsesEquilibre);
             const std::string sortie = capture([&] { mod.repartitionne(reponses); });
             EXPECT_EQ(sortie.find("Erreur"), std::string::npos) << sortie;

             Partitionnement* nouveau = mod.donnePartitionnementPropre();
             ASSERT_NE(nouveau, ancien);
             const MaillageT& m = *nouveau->donneMaillage();
             EXPECT_EQ(somme(m.nbElementsLocaux()), totalAvant);
             int mn = m.nbElementsLocaux(), mx = m.nbElementsLocaux();
             MPI_Allreduce(MPI_IN_PLACE, &mn, 1, MPI_INT, MPI_MIN, communicateur());
             MPI_Allreduce(MPI_IN_PLACE, &mx, 1, MPI_INT, MPI_MAX, communicateur());
             if (P > 1) {
               EXPECT_LT(mx - mn, ecartAvant) << "the loads came no closer";
             }
             EXPECT_EQ(dynamic_cast<EssaiPorteur*>(trouveModele("Porteur"))->avisRepartitionnement, 1);
             EXPECT_EQ(mod.donneNbTransferts(), 1);
             EXPECT_TRUE(mod.donneQualitesRemaillage().empty());

             x = champ("X");
             xy = champ("XY");
             ASSERT_EQ(x->getPartitionnement(), nouveau);
             const int n = m.donneNbNoeuds(), premier = m.donnePremierIndice(), G = m.nbNoeudsRecouvrement();
             ASSERT_EQ(x->getNbTotal(), premier + n + G);
             for (int k = premier; k < premier + n + G; ++k) {
               const double* c = k < premier + n ? m.donneCoordonneesNoeud(k)
                                                 : m.donneCoordonneesExternes() + 2 * (k - premier - n);
               EXPECT_EQ(x->getValeur(k, 0), c[0]) << "node entry " << k << " on " << rangEssai();
               for (int j = 0; j < 2; ++j)
                 EXPECT_EQ(xy->getValeur(k, j), (j + 1) * c[j]) << "node entry " << k << " component " << j;
             }
             centre = champ("Centre");
             ASSERT_EQ(centre->getPartitionnement(), nouveau);
             ASSERT_EQ(centre->getIndiceFin(), m.donneNbEntites(ELEMENTS));
             for (int e = 0; e < m.donneNbEntites(ELEMENTS); ++e) {
               double p[3] = {0, 0, 0};
               m.donnePosition(e, ELEMENTS, p);
               EXPECT_DOUBLE_EQ(centre->getValeur(e, 0), p[0]) << "element row " << e << " on " << rangEssai();
             }
             EXPECT_EQ(champ("K"), constant);
             EXPECT_EQ(constant->getPartitionnement(), nouveau);
             EXPECT_EQ(constant->getValeur(0, 0), 5.0);
           });
}

// The line on the mean constrained fraction, below, at and above a tenth
// and a half; above a tenth only the interfaces keep their constraint.
TEST(Repartition, LigneDesNoeudsContraints)
{
  struct Cas {
    double fraction;
    const char* ligne;
    bool interfaces;
  };
  const Cas cas[] = {
      {0.0, "Information : 0% de noeuds contraints ( <10% ) \n", false},
      {0.05, "Information : 5% de noeuds contraints ( <10% ) \n", false},
      {0.1, "Information : 10% de noeuds contraints ( <10% ) \n", false},
      {0.25, "Information : 25% de noeuds contraints ( >10% ) on contraints que les interfaces\n", true},
      {0.5, "Attention : 50% de noeuds contraints ( >50% ) ?on contraints que les interfaces?\n", true},
      {0.75, "Attention : 75% de noeuds contraints ( >50% ) ?on contraints que les interfaces?\n", true},
  };
  for (const Cas& c : cas) {
    bool interfaces = false;
    const std::string sortie = capture([&] { interfaces = annonceNoeudsContraints(c.fraction); });
    EXPECT_EQ(interfaces, c.interfaces) << "fraction " << c.fraction;
    EXPECT_EQ(sortie, rangEssai() == 0 ? std::string(c.ligne) : std::string()) << "fraction " << c.fraction;
  }
}

// The weights the migration reads, on a copy of the mesh with its node
// sets: every element of quality 0.3 is below the default threshold in two
// dimensions (0.5), so that every node is constrained, more than half: only
// the nodes other processes share keep 10. In three dimensions (0.2) and
// under an explicit "QualiteMin" of 0.25 nothing is. Without any quality
// nothing is computed or printed, "ABloquer" included; with it, the nodes it
// marks are the constrained ones.
TEST(Repartition, PoidsDeContrainte)
{
  enregistreEssaiPorteur();
  Bavard silence;
  struct Cas {
    const char* nom;
    int dimension;
    std::string adaptation, parametres;
    const char* seuil; // the threshold line's number, null: no line
    double fraction;   // the mean fraction returned (-1: no qualities)
    int marque;        // the weight of the marked or poor nodes after the call
  };
  const std::string q = "{ Champ= Q }", qm = "{ Champ= QM }", b = "{ Champ= B }";
  const Cas cas[] = {
      {"2D, seuil par defaut", 2, "{ Qualite= Q }", q, "0.5", 1.0, 10},
      {"3D, seuil par defaut", 3, "{ Qualite= Q }", q, "0.2", 0.0, 1},
      {"2D, QualiteMin", 2, "{ Qualite= Q } { QualiteMin= QM }", q + " " + qm, "0.25", 0.0, 1},
      {"sans qualites", 2, "{ ABloquer= B }", b, nullptr, -1.0, 1},
      {"ABloquer", 2, "{ Qualite= Q } { ABloquer= B }", q + " " + b, "0.5", -2.0, 10},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierPartage dossier;
    const MaillageGenere g = c.dimension == 2 ? rectangle() : generateur::boiteTetraedres(3, 2, 2, false);
    const std::string champs = "{ Champ= { Type= P0_Scalaire_Par } { Nom= Q } { Data= ValeurItem 1 0.3 } }\n"
                               "          { Champ= { Type= P0C_Scalaire_Par } { Nom= QM } { Data= ValeurItem 1 0.25 } }\n"
                               "          { Champ= { Type= P1_Scalaire_Par } { Nom= B } }";
    lanceCas(dossier, donneesRepartition(dossier, {}, g, c.adaptation, c.parametres, champs), [&] {
      ModeleMaillage& mod = modeleMaillageEssai();
      const MaillageT& courant = *mod.donnePartitionnementPropre()->donneMaillage();
      // "ABloquer": the node of smallest coordinates only.
      Champ_Par* bloquer = champ("B");
      for (int k = 1; k <= courant.donneNbNoeuds(); ++k) {
        const double* x = courant.donneCoordonneesNoeud(k);
        const bool coin = x[0] == 0.0 && x[1] == 0.0 && (c.dimension == 2 || x[2] == 0.0);
        bloquer->donneValeurs(k)[0] = coin ? 1.0 : 0.0;
      }
      std::unique_ptr<MaillageT> m(courant.dupliqueAvecInverse(2));
      m->construitVoisNoeuds();
      m->reconstruitProcsNoeuds();
      double F = 0.0;
      const std::string sortie = capture([&] { F = mod.contraintNoeuds(*m); });
      if (c.fraction >= -1.0) {
        EXPECT_DOUBLE_EQ(F, c.fraction);
      } else {
        EXPECT_GT(F, 0.0);
        EXPECT_LE(F, 0.1);
      }
      const std::string ligne =
          c.seuil ? std::string("Information : Seuls les elements de qualite inferieur a ") + c.seuil + " sont contraints \n"
                  : std::string();
      if (rangEssai() == 0) {
        EXPECT_EQ(sortie.substr(0, ligne.size()), ligne) << sortie;
        EXPECT_EQ(sortie.empty(), c.seuil == nullptr) << sortie;
      } else {
        EXPECT_EQ(sortie, "");
      }
      const int* Q = m->donneQualiteN();
      KvPartitionnement::NoeudListe** partages = m->donneProcsNoeuds();
      for (int k = 1; k <= m->donneNbNoeuds(); ++k) {
        const double* x = m->donneCoordonneesNoeud(k);
        const bool coin = x[0] == 0.0 && x[1] == 0.0 && (c.dimension == 2 || x[2] == 0.0);
        const bool partage = partages && partages[k] != nullptr;
        int attendu = 1;
        if (c.fraction == 1.0) attendu = partage ? c.marque : 1;
        if (c.fraction == -2.0 && coin) attendu = c.marque;
        EXPECT_EQ(Q[k], attendu) << "node " << k << " on " << rangEssai();
      }
    });
  }
}

// "Sauvegarde": every process writes "<model>_<rank>" beside the run, a
// domain that reads back as the balanced mesh, without a line on the
// console. A model on entry 3 of the table of partitionings ends on entry 1,
// entry 3 empty.
TEST(Repartition, SauvegardeEtTable)
{
  enregistreEssaiPorteur();
  Bavard silence;
  DossierPartage dossier;
  const std::filesystem::path avant = std::filesystem::current_path();
  std::filesystem::current_path(dossier.chemin);
  const MaillageGenere& g = rectangle();
  PartieEssai partie = partieDe(g, repartitionInegale(g.nbLignes() - g.nbFaces, nbProcsEssai()), rangEssai());
  enregistrePartitionnement(new Partitionnement(partie.maillage.release(), 0, true), 3);
  std::string texte = donneesRepartition(dossier, {}, g, "", "", "{ Champ= { Type= P1_Scalaire_Par } { Nom= X } }");
  texte.replace(texte.find("{ HAdaptation= "), 0, "{ Partitionnement= { Sauvegarde= 1 } } ");
  const std::size_t debut = texte.find("{ Mpar= ");
  texte.replace(debut, texte.find('}', debut) + 1 - debut, "{ Partition_Externe= 3 }");
  lanceCas(dossier, texte, [&] {
    std::istringstream reponses(reponsesEquilibre);
    const std::string sortie = capture([&] { modeleMaillageEssai().repartitionne(reponses); });
    const std::string base = "Maillage_" + std::to_string(rangEssai());
    EXPECT_EQ(sortie.find(base), std::string::npos) << sortie;
    EXPECT_EQ(sortie.find("Sauvegarde"), std::string::npos) << sortie;
    EXPECT_EQ(donnePartitionnement(3), nullptr);
    EXPECT_EQ(donnePartitionnement(1), modeleMaillageEssai().donnePartitionnementPropre());
    const MaillageT& m = *modeleMaillageEssai().donnePartitionnementPropre()->donneMaillage();
    MaillageT relu(std::string("Maillage"));
    ASSERT_EQ(relu.donneNbNoeuds(), m.donneNbNoeuds());
    ASSERT_EQ(relu.donneNbEntites(ELEMENTS), m.donneNbEntites(ELEMENTS));
    for (int k = 1; k <= m.donneNbNoeuds(); ++k)
      for (int j = 0; j < 2; ++j) EXPECT_EQ(relu.donneCoordonneesNoeud(k)[j], m.donneCoordonneesNoeud(k)[j]);
    EXPECT_TRUE(std::filesystem::exists(base + ".Kwd"));
  });
  std::filesystem::current_path(avant);
  Partitionnement* dernier = donnePartitionnement(1);
  oubliePartitionnement(dernier);
  delete dernier;
}
