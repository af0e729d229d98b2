// Balls drawn at random by every process of the run: built from one data
// file, seeded by the master's clock, so that every process holds the same
// balls and a nodal indicator agrees on the nodes the processes share.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "commun/DossierTemporaire.h"
#include "enregistrement/Enregistrement.h"
#include "geometrie/GeometreAnalytique.h"
#include "geometrie/formes/FormeMultiBoule.h"
#include "maillage/GenerateurBoite.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/EcritureAtomique.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace KvPartitionnement;
using namespace essai;

namespace {

TEST(MultiBouleParallele, LesBoulesTireesSontLesMemesPartout)
{
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  enregistreExemplaires();
  enregistreGeometreAnalytique();
  // Every process reads the same file; only the master writes it.
  DossierTemporaire dossier;
  std::string fichier = dossier / "boules.kwd";
  int longueur = static_cast<int>(fichier.size());
  MPI_Bcast(&longueur, 1, MPI_INT, 0, communicateur());
  fichier.resize(longueur);
  MPI_Bcast(fichier.data(), longueur, MPI_CHAR, 0, communicateur());
  if (rangEssai() == 0) {
    ASSERT_TRUE(ecritFichierAtomique(fichier, R"({ Data=
  { boules= { Type= GeometreAnalytique } { Nom= b }
            { Data= { Repere= R } { Forme= { Type= MultiBoule } { Dimension= 2 } { Data= { Nombre= 2 } { Aleatoire= } } } } } }
)"));
  }
  MPI_Barrier(communicateur());
  ManagerDeFichier racine(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(std::string("Data.boules")));
  std::unique_ptr<Geometre> g(Geometre::creeGeometre(bloc.get()));
  ASSERT_NE(g, nullptr);
  auto* boules = dynamic_cast<FormeMultiBoule<2>*>(static_cast<GeometreAnalytique&>(*g).donneForme());
  ASSERT_NE(boules, nullptr);

  // The same balls, value for value, on every process.
  std::vector<double> valeurs = boules->rayons;
  valeurs.insert(valeurs.end(), boules->centres.begin(), boules->centres.end());
  ASSERT_EQ(valeurs.size(), 6u);
  std::vector<double> plusPetites(valeurs.size()), plusGrandes(valeurs.size());
  MPI_Allreduce(valeurs.data(), plusPetites.data(), 6, MPI_DOUBLE, MPI_MIN, communicateur());
  MPI_Allreduce(valeurs.data(), plusGrandes.data(), 6, MPI_DOUBLE, MPI_MAX, communicateur());
  EXPECT_EQ(plusPetites, valeurs);
  EXPECT_EQ(plusGrandes, valeurs);

  // The box [0, 1.4] x [0, 1] cut in slices over the processes.
  const int n = 14;
  MaillageGenere maillage = generateur::rectangleTriangles(n, n, false);
  for (std::size_t k = 0; k < maillage.coordonnees.size(); ++k)
    maillage.coordonnees[k] *= (k % 2 == 0 ? 1.4 : 1.0) / n;
  PartieEssai p = partieDe(maillage, tranches(maillage.nbLignes(), nbProcsEssai()), rangEssai());
  MaillageT* m = p.maillage.release();
  construitTopologieComplete(*m);
  m->calculeVoisinagePar(1);
  m->echangeCoordonneesExternes();
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) m->donneOrigineNoeuds()[k] = Paire(p.noeudsGlobaux[k], rangEssai());
  for (int e = 0; e < m->nbElementsLocaux(); ++e) m->donneOrigineElements()[e] = Paire(p.elementsGlobaux[e], rangEssai());
  Partitionnement partitionnement(m->duplique(), m, 0);
  partitionnement.setNumerotationConcatenee(1);
  ASSERT_EQ(partitionnement.metAJourTables(), 0);
  std::unique_ptr<Champ_Par> indicatrice(creeChamp_ParVide(&partitionnement, "P1_Scalaire_Par", "I", 0, 0));
  std::unique_ptr<Champ_Par> tolerance(creeChamp_ParVide(&partitionnement, "P1_Scalaire_Par", "T", 0, 0));
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) *tolerance->getAdresseValeur(k, 0) = 0.0;
  EXPECT_EQ(g->remplitIndicatrice(m, indicatrice.get(), tolerance.get()), m->donneNbNoeuds());

  // The owners' values at the ghost copies equal what each process finds
  // there with its own balls.
  ASSERT_EQ(indicatrice->miseAJourRecouvrement(), 0);
  const int premierFantome = m->donnePremierIndice() + m->donneNbNoeuds();
  int desaccords = 0;
  for (int f = 0; f < m->nbNoeudsRecouvrement(); ++f) {
    const double vu = g->estDedansNoeud(m, premierFantome + f, 0.0) ? 1.0 : 0.0;
    if (*indicatrice->getAdresseValeur(premierFantome + f, 0) != vu) ++desaccords;
  }
  EXPECT_EQ(desaccords, 0) << "rang " << rangEssai();
  if (nbProcsEssai() > 1) {
    EXPECT_GT(somme(m->nbNoeudsRecouvrement()), 0);
  }
  // Some nodes in a ball, some out of both.
  int dedans = 0;
  for (int k = 1; k <= m->donneNbNoeuds(); ++k) dedans += *indicatrice->getAdresseValeur(k, 0) == 1.0 ? 1 : 0;
  dedans = somme(dedans);
  EXPECT_GT(dedans, 0);
  EXPECT_LT(dedans, (n + 1) * (n + 1));
}

} // namespace
