#pragma once

// Runs of models built from data-file text inside an MPI test, the way a run
// builds them: a folder shared by every process, the domain files of a
// rectangle cut in slices (one per process) with the mesh block that reads
// them, and the create, link, activate and release steps around a check.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "commun/ContexteEssai.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/GenerateurBoite.h"
#include "modeles/Modele.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/MaillageT.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace essai {

// One folder for every process (made by the master), removed at the end.
struct DossierPartage {
  std::filesystem::path chemin;
  DossierPartage()
  {
    std::string texte;
    if (rangEssai() == 0) {
      std::string modele = (std::filesystem::path(::testing::TempDir()) / "nuv_XXXXXX").string();
      texte = mkdtemp(modele.data());
    }
    int n = static_cast<int>(texte.size());
    MPI_Bcast(&n, 1, MPI_INT, 0, communicateur());
    texte.resize(n);
    MPI_Bcast(texte.data(), n, MPI_CHAR, 0, communicateur());
    chemin = texte;
  }
  ~DossierPartage()
  {
    MPI_Barrier(communicateur());
    std::error_code e;
    if (rangEssai() == 0) std::filesystem::remove_all(chemin, e);
  }
};

inline const MaillageGenere& rectangle()
{
  static const MaillageGenere m = generateur::rectangleTriangles(5, 4, false);
  return m;
}

// The domain files "<dossier>/carre_<rank>.T" of the rectangle in slices (or
// "<dossier>/boite_<rank>.T" of another mesh of dimension 3, the same way;
// or with element e on process procs[e]), and the mesh block that reads
// them. The published fields are asked for.
inline std::string blocMaillage(const DossierPartage& dossier, const MaillageGenere& g = rectangle(),
                                const std::vector<int>& procs = {})
{
  PartieEssai partie =
    partieDe(g, procs.empty() ? tranches(g.nbLignes() - g.nbFaces, nbProcsEssai()) : procs, rangEssai());
  const std::string base = (dossier.chemin / (g.dimension == 2 ? "carre" : "boite")).string();
  EXPECT_EQ(partie.maillage->ecrireDomaine(base + "_" + std::to_string(rangEssai())), 1);
  MPI_Barrier(communicateur());
  const std::string zeros = g.dimension == 2 ? "2 0 0" : "3 0 0 0";
  return "{ Maillage= { Type= ModeleMaillage } { Mpar= " + base +
         " }\n"
         "  { Data= { Champ= { Type= P0_Scalaire_Par } { Nom= Faces } }\n"
         "          { Champ= { Type= P1_Scalaire_Par } { Nom= Noeuds } }\n"
         "          { Champ= { Type= P1_Vecteur_Par } { Nom= Coord } { Data= ValeurItem " + zeros + " } } } }\n";
}

inline std::string blocMaillage(const DossierPartage& dossier, const std::vector<int>& procs)
{
  return blocMaillage(dossier, rectangle(), procs);
}

// The text mesh of `g` written by the master, and a mesh model "<nom>" that
// reads it whole and spreads it over the processes, with the published
// boundary-node flag and coordinates.
inline std::string blocMaillageTexte(const DossierPartage& dossier, const MaillageGenere& g, const std::string& nom)
{
  const std::string fichier = (dossier.chemin / (nom + ".t")).string();
  if (rangEssai() == 0) {
    EXPECT_TRUE(generateur::ecrisMaillageTexte(g, fichier));
  }
  MPI_Barrier(communicateur());
  const std::string vecteur = g.dimension == 3 ? "ValeurItem 3 0 0 0" : "ValeurItem 2 0 0";
  return "{ " + nom + "= { Type= ModeleMaillage } { M: " + fichier + " }\n  { Data= { Champ= { Type= P1_Scalaire_Par } { Nom= Noeuds" +
         nom + " } }\n    { Champ= { Type= P1_Vecteur_Par } { Nom= Coord" + nom + " } { Data= " + vecteur + " } } } }\n";
}

// The fields of the loop (model "Champs") with the given time settings.
inline std::string blocTemps(double pas, double fin)
{
  return "{ Champs= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } }\n"
         "  { Data= { Champ= { Type= P0C_Scalaire_Par } { Nom= Temps } { Data= 1 1 0.0 } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= PasDeTemps } { Data= 1 1 " +
         std::to_string(pas) +
         " } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= TempsFin } { Data= 1 1 " +
         std::to_string(fin) +
         " } }\n"
         "          { Champ= { Type= P0C_Scalaire_Par } { Nom= Compteur } { Data= 1 1 0 } } } }\n"
         "{ Calcul= { Type= ModeleIncremental }\n"
         "  { Dependance= { Maillage= Maillage } { ModeleIncrement= Pas } { ModeleTerminaison= Fin }\n"
         "                { ModeleApresFin= Bilan } }\n"
         "  { DependanceModifiable= { Champ= Compteur } } }\n"
         "{ Avance= { Type= ModeleTemporel } { Dependance= { Maillage= Maillage } { Champ= PasDeTemps } }\n"
         "  { DependanceModifiable= { Champ= Temps } } }\n"
         "{ Fin= { Type= ModeleFinSurTemps } { Dependance= { Maillage= Maillage } { Champ= Temps } { Champ= TempsFin } } }\n"
         "{ Bilan= { Type= ModeleConstant } { Dependance= { Maillage= Maillage } } }\n";
}

// Writes the data file (master), then builds, links and activates its models
// on every process, hands over to `verifie` and releases the models.
inline void lanceCas(const DossierPartage& dossier, const std::string& texte, const std::function<void()>& verifie)
{
  // A fresh name for every data file: a file read once may be kept in the
  // reader's cache under its name.
  static int numero = 0;
  const std::string fichier = (dossier.chemin / ("cas_" + std::to_string(++numero) + ".kwd")).string();
  if (rangEssai() == 0) std::ofstream(fichier) << texte;
  MPI_Barrier(communicateur());
  {
    ManagerDeFichier donnees(fichier);
    creeModeles(&donnees);
    miseEnRelationDesModeles();
    activationDesModeles();
    verifie();
    detruitModeles();
  }
  MPI_Barrier(communicateur());
}

// The field of that name among the models' fields, null when none has it.
inline Champ_Par* champ(const std::string& nom)
{
  Champ_Par** c = trouveChamp(nom.c_str());
  return c ? *c : nullptr;
}

// Own node values of the scalar node field `nom` from the coordinates the
// field "Coord" holds, ghosts updated.
inline void remplitNoeuds(const std::string& nom, const std::function<double(const double*)>& f)
{
  Champ_Par* c = champ(nom);
  Champ_Par* coord = champ("Coord");
  ASSERT_TRUE(c && coord) << nom;
  for (int i = c->getIndiceDebut(); i < c->getIndiceFin(); ++i)
    c->donneValeurs(i)[0] = f(coord->getAdresseValeur(i, 0));
  c->miseAJourRecouvrement();
}

}  // namespace essai
