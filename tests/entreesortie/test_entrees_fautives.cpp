// The result readers on damaged files (data/fautes), read the way the input
// models read them on the master: the scan, the mesh sized from it, then a
// field. Each file is refused with an "Erreur :" message naming the fault,
// recorded before anything is sized or read on the strength of what is
// wrong; none reads out of bounds (the sanitizers watch).
#include "champs/sequentiel/Champ.h"
#include "commun/EnregistrementEssai.h"
#include "entreesortie/Entree.h"
#include "maillage/Maillage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Cas {
  const char* type;     // the reader
  const char* fichier;  // base name under data/fautes
  // The field read after the mesh (null: the mesh only), on a mesh of the
  // counts the scan found.
  const char* typeChamp;
  const char* nomChamp;
  const char* attendu;  // part of the message
};

TEST(EntreesFautives, RefusAvantToutDepassement)
{
  const Cas table[] = {
      // A piece without cells whose offsets name tetrahedra, over points of
      // one component: three coordinates would be copied from each point.
      {"EntreeVtuB", "vtub_sans_cellules", nullptr, nullptr, "cellules de 4 sommets pour des points de 1 composantes"},
  };
  for (const Cas& c : table) {
    SCOPED_TRACE(std::string(c.type) + " " + c.fichier);
    std::unique_ptr<Entree> entree(Entree::creeEntree(c.type));
    ASSERT_NE(entree, nullptr);
    entree->setNomFichier(std::string("data/fautes/") + c.fichier);
    entree->Parse(1);
    if (entree->donneErreur().empty()) {
      Maillage maillage(entree->donneNbNoeuds(), entree->donneDimension(), entree->donneNbElements(),
                        entree->donneNbSommets());
      entree->Lire(&maillage);
      if (entree->donneErreur().empty() && c.typeChamp) {
        std::unique_ptr<Champ> champ(creeChampVide(&maillage, c.typeChamp, c.nomChamp, false));
        ASSERT_NE(champ, nullptr);
        entree->Lire(champ.get());
      }
    }
    const std::string& erreur = entree->donneErreur();
    EXPECT_EQ(erreur.rfind("Erreur : ", 0), 0u) << erreur;
    EXPECT_NE(erreur.find(c.attendu), std::string::npos) << erreur;
  }
}

}  // namespace
