#pragma once

// Pointwise items on views of hand-made values: an item built from a keyword
// block as a model builds it, views bound to plain arrays, one entry
// computed, and tables of cases checked value by value.
#include "champs/ItemChamp.h"
#include "commun/DossierTemporaire.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/Modele.h"
#include "modeles/particulaire/ItemSolveur.h"
#include "utilitaires/Drapeaux.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace essai {

using nuv::ItemChamp;
using nuv::ItemSolveur;

// A view kind and its values: "S" scalar, "V" vector, "T" full tensor,
// "Y" compact symmetric tensor.
struct Vue {
  char genre;
  std::vector<double> v;
};

inline Vue S(double x) { return {'S', {x}}; }
inline Vue V(std::vector<double> x) { return {'V', std::move(x)}; }
inline Vue T(std::vector<double> x) { return {'T', std::move(x)}; }
inline Vue Y(std::vector<double> x) { return {'Y', std::move(x)}; }

// Views bound to the values of `vues` (which must outlive them).
struct Vues {
  std::vector<std::unique_ptr<ItemChamp>> proprietaires;
  std::vector<ItemChamp*> liste;
  explicit Vues(std::vector<Vue>& vues)
  {
    for (Vue& x : vues) {
      const auto c = static_cast<unsigned>(x.v.size());
      ItemChamp* vue = x.genre == 'S'   ? static_cast<ItemChamp*>(new nuv::ItemChampScalaire(1))
                       : x.genre == 'T' ? static_cast<ItemChamp*>(new nuv::ItemChampTenseur(c, 1))
                       : x.genre == 'Y' ? static_cast<ItemChamp*>(new nuv::ItemChampTenseurSym(c, 1))
                                        : static_cast<ItemChamp*>(new nuv::ItemChampVecteur(c, 1));
      vue->setAdresse(x.v.data());
      proprietaires.emplace_back(vue);
      liste.push_back(vue);
    }
  }
};

// An item built from the block "{ I= <cles> }" of a file of its own; the
// block is gone before the item is used, as in a model.
inline std::unique_ptr<ItemSolveur> item(const std::string& cles)
{
  // A folder of its own for every item: the file is read while the item is
  // built, and a fresh name is never served from the reader's cache.
  DossierTemporaire dossier;
  const std::string fichier = (dossier.chemin / "item.kwd").string();
  std::ofstream(fichier) << "{ I= " << cles << " }\n";
  // The reader's loading lines are not the item's.
  const bool verbeux = modeVerbeux;
  const int verbeuxDonnees = modeVerbeuxDonnees;
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  ManagerDeFichier donnees(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("I"));
  modeVerbeux = verbeux;
  modeVerbeuxDonnees = verbeuxDonnees;
  return std::unique_ptr<ItemSolveur>(ItemSolveur::creeItemSolveur(bloc.get()));
}

// The model of block `nom` of the data-file text `texte`, created in the
// model registry as a run creates it (its creation lines are not the
// test's): a model that items look up by name.
inline Modele* creeModeleDeTexte(const std::string& nom, const std::string& texte)
{
  DossierTemporaire dossier;
  const std::string fichier = (dossier.chemin / "modele.kwd").string();
  std::ofstream(fichier) << texte;
  const bool verbeux = modeVerbeux;
  const int verbeuxDonnees = modeVerbeuxDonnees;
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  testing::internal::CaptureStdout();
  ManagerDeFichier donnees(fichier);
  Modele* modele = creeModele(donnees.creeManagerCle(nom));
  testing::internal::GetCapturedStdout();
  modeVerbeux = verbeux;
  modeVerbeuxDonnees = verbeuxDonnees;
  return modele;
}

// One entry: the item reads `entrees` and writes `sorties`, which are
// returned.
inline std::vector<Vue> calcule(ItemSolveur& it, std::vector<Vue> entrees, std::vector<Vue> sorties)
{
  Vues e(entrees), s(sorties);
  it.setItemsParametre(&e.liste);
  it.setItemsSolution(&s.liste);
  it.prepare();
  it.calcule();
  it.termine();
  return sorties;
}

// The start-up listing names the items `noms` in this order, and a default
// item of each class answers its own name. With `contigus`, no other item
// comes between two of them (lines of other kinds may).
inline void verifiePlaces(const std::string& listing, const std::vector<const char*>& noms, bool contigus = false)
{
  const std::string tete = "ItemSolveur : ";
  std::size_t position = 0;
  for (const char* nom : noms) {
    const std::size_t p = listing.find(tete + nom + "\n", position);
    ASSERT_NE(p, std::string::npos) << nom;
    if (contigus && position > 0) {
      const std::size_t suivant = listing.find(tete, position);
      EXPECT_EQ(p, suivant) << nom << " does not follow the previous item";
    }
    position = p + tete.size();
    std::unique_ptr<ItemSolveur> it(ItemSolveur::creeItemSolveurParNom(nom));
    ASSERT_TRUE(it) << nom;
    EXPECT_EQ(it->donneNomClasse(), nom);
  }
}

inline std::vector<double> valeurs(const std::vector<Vue>& vues)
{
  std::vector<double> r;
  for (const Vue& x : vues) r.insert(r.end(), x.v.begin(), x.v.end());
  return r;
}

struct Cas {
  std::string cles;
  std::vector<Vue> entrees, sorties;
  std::vector<double> attendu; // every output value in order
};

inline void verifieTable(const std::vector<Cas>& cas, double tolerance = 1e-14)
{
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cles);
    std::unique_ptr<ItemSolveur> it = item(c.cles);
    ASSERT_TRUE(it);
    const std::vector<double> obtenu = valeurs(calcule(*it, c.entrees, c.sorties));
    ASSERT_EQ(obtenu.size(), c.attendu.size());
    for (std::size_t k = 0; k < obtenu.size(); ++k) EXPECT_NEAR(obtenu[k], c.attendu[k], tolerance) << "value " << k;
  }
}

// An item whose keys or entry end the run with status 1 and a message
// (standard output joins the error stream, which the check reads).
struct Refus {
  std::string cles;
  std::vector<Vue> entrees, sorties;
  const char* message;
};

inline void verifieRefus(const std::vector<Refus>& refus)
{
  for (const Refus& r : refus) {
    SCOPED_TRACE(r.cles);
    // The item is built inside: a refused key ends the run there.
    EXPECT_EXIT(
      {
        dup2(2, 1);
        std::unique_ptr<ItemSolveur> it = item(r.cles);
        if (!it) std::exit(3);
        calcule(*it, r.entrees, r.sorties);
      },
      testing::ExitedWithCode(1), r.message);
  }
}

} // namespace essai
