// The condition assembler's block and its zones, read and computed on a
// small 2D square or 3D box: every zone kind, generator and route of the
// characteristic function a block can name, and the files those keys name.
//
// The first byte chooses the mesh; the rest is the assembler block's
// content, then optionally a line "%%" and the content of the file "a.txt"
// (a zone's mesh, a characteristic-function file...). A table computed
// without error must hold one entry per node or per mesh row.
#include "OutilsFuzz.h"

#include "conditions/CLassembleur.h"
#include "conditions/ZoneCL.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Maillage> construit(const MaillageGenere& g)
{
  std::vector<int> lignes(static_cast<std::size_t>(g.nbSommets), 0);  // row 0 is skipped
  lignes.insert(lignes.end(), g.lignes.begin(), g.lignes.end());
  return std::make_unique<Maillage>(g.nbNoeuds, g.dimension, g.nbLignes(), g.nbSommets, g.nbFaces, lignes.data(),
                                    g.coordonnees.data());
}

Maillage* maillages[2];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::demarre(argc, argv);
  static std::unique_ptr<Maillage> carre = construit(generateur::rectangleTriangles(2, 2, true));
  static std::unique_ptr<Maillage> boite = construit(generateur::boiteTetraedres(1, 1, 1, true));
  maillages[0] = carre.get();
  maillages[1] = boite.get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 1) return 0;
  Maillage* maillage = maillages[octets[0] % 2];
  const std::string texte =
      "{ A= " + fuzz::separeAnnexe(std::string(reinterpret_cast<const char*>(octets + 1), taille - 1), "a.txt") +
      " }\n";
  fuzz::ecrit("a.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fuzz::executeProtege([&] {
    ManagerDeFichier racine("a.kwd");
    std::unique_ptr<ManagerDeFichier> bloc(racine.creeManagerCle(std::string("A")));
    if (!bloc) return;
    CLassembleur assembleur;
    assembleur.Set_nom("A");
    assembleur.Set_maillage(maillage);
    assembleur.Lire_MDF(bloc.get());
    ConditionLimite** table = assembleur.Compute_CL(bloc.get());
    const unsigned attendu = assembleur.Get_typeEntite() == CLassembleur::ELEMENTS
                                 ? static_cast<unsigned>(maillage->donneNbElements())
                                 : static_cast<unsigned>(maillage->donneNbNoeuds()) + 1;
    if (table && assembleur.Get_nb_cond_lim() != attendu) {
      std::fprintf(stderr, "table of %u entries for %u entities\n", assembleur.Get_nb_cond_lim(), attendu);
      std::abort();
    }
  });
  ZoneCL::Libere_Complementaires();
  return 0;
}
