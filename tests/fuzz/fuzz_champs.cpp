// The keyword readers of fields: the twelve parallel classes (a block
// "Champ" with its "Type", "Nom" and "Data"), the six sequential ones and
// the plain text form of a sequential field, on a small 2D or 3D mesh.
//
// The first byte chooses the reader, the second the mesh; the rest is the
// value of "Data". A field read without error is written back (17 digits)
// and read again into a new field of the same class: the values must be the
// same, else the target aborts.
#include "OutilsFuzz.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/Maillage.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

const char* const maillages[2] = {"4 2 2 3\n0 0\n1 0\n1 1\n0 1\n1 2 3\n1 3 4\n",
                                  "5 3 2 4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n1 2 3 4\n2 3 4 5\n"};
const char* const typesSequentiels[] = {"P1_Scalaire", "P1_Vecteur", "P0_Scalaire",
                                        "P0_Vecteur",  "P0_Tenseur", "P0_Tenseur_Sym"};

struct Support {
  std::unique_ptr<Maillage> sequentiel;
  std::unique_ptr<ManagerDeFichier> donnees;
  std::unique_ptr<Partitionnement> partitionnement;
};
// Made after the parallel context and the registries, so destroyed before
// them at the end of the process: a mesh or a partition going after the
// context it uses would read freed memory.
Support* supports()
{
  static Support tous[2];
  return tous;
}

[[noreturn]] void echec(const char* type, int k, int j, double lu, double relu)
{
  std::fprintf(stderr, "%s: value (%d, %d) written as %.17g reads back as %.17g\n", type, k, j, lu, relu);
  std::abort();
}

void litParallele(Partitionnement* p, const char* type, ManagerDeFichier& bloc)
{
  std::unique_ptr<Champ_Par> champ(creeChamp_Par(p, type, bloc));
  if (!champ) return;
  std::ostringstream texte;
  texte.precision(17);
  champ->ecrireKwd(texte);
  const std::string ecrit = texte.str();
  std::istringstream entree(ecrit.substr(ecrit.find("Data= ") + 6));
  std::unique_ptr<Champ_Par> relu(creeChamp_ParVide(p, type, "F", champ->getNbComposantes(), 0));
  entree >> *relu;
  const int debut = champ->estConstant() ? 0 : champ->getIndiceDebut();
  const int fin = champ->estConstant() ? 1 : champ->getIndiceFin();
  for (int k = debut; k < fin; ++k)
    for (int j = 0; j < champ->getNbComposantes(); ++j)
      if (!(relu->getValeur(k, j) == champ->getValeur(k, j)))
        echec(type, k, j, champ->getValeur(k, j), relu->getValeur(k, j));
}

void compareSequentiels(const Champ& champ, Champ& relu)
{
  std::ostringstream texte;
  texte.precision(17);
  champ.ecrire(texte);
  std::istringstream entree(texte.str());
  relu.lire(entree);
  for (int k = champ.getPremierIndice(); k < champ.getPremierIndice() + champ.getNbEntites(); ++k)
    for (int j = 0; j < champ.getNbComposantes(); ++j)
      if (!(relu.getValeursEntite(k)[j] == champ.getValeursEntite(k)[j]))
        echec(champ.getType(), k, j, champ.getValeursEntite(k)[j], relu.getValeursEntite(k)[j]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  fuzz::demarre(argc, argv);
  static ContexteParallele contexte(0, PETSC_COMM_WORLD);
  contexteParallele = &contexte;
  for (int d = 0; d < 2; ++d) {
    const std::string nom = "maillage" + std::to_string(d) + ".t";
    fuzz::ecrit(nom, reinterpret_cast<const std::uint8_t*>(maillages[d]), std::strlen(maillages[d]));
    const std::string bloc = "{ M: " + nom + " }";
    fuzz::ecrit("support" + std::to_string(d) + ".kwd", reinterpret_cast<const std::uint8_t*>(bloc.data()),
                bloc.size());
    Support& support = supports()[d];
    support.sequentiel = std::make_unique<Maillage>(nom, 0);
    support.donnees = std::make_unique<ManagerDeFichier>(("support" + std::to_string(d) + ".kwd").c_str());
    support.partitionnement = std::make_unique<Partitionnement>(*support.donnees);
    support.partitionnement->metAJourTables();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
  if (taille < 2) return 0;
  const int lecteur = octets[0] % 20;
  Support& support = supports()[octets[1] % 2];
  const std::string valeur(reinterpret_cast<const char*>(octets + 2), taille - 2);
  const std::string texte = "{ Champ= { Nom= F } { Data= " + valeur + " } }\n";
  fuzz::ecrit("champ.kwd", reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  fuzz::executeProtege([&] {
    if (lecteur < 12) {
      ManagerDeFichier donnees("champ.kwd");
      std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Champ"));
      if (bloc) litParallele(support.partitionnement.get(), registreChamp_Par()[lecteur]->getType(), *bloc);
    } else if (lecteur < 18) {
      const char* type = typesSequentiels[lecteur - 12];
      ManagerDeFichier donnees("champ.kwd");
      std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Champ"));
      if (!bloc) return;
      std::unique_ptr<Champ> champ(creeChamp(support.sequentiel.get(), type, *bloc, "Data"));
      if (!champ) return;
      std::unique_ptr<Champ> relu(creeChampVide(support.sequentiel.get(), type, "F", false));
      compareSequentiels(*champ, *relu);
    } else {
      // The plain text form, on the mesh or without one.
      std::istringstream entree(valeur);
      std::unique_ptr<Champ> champ(lecteur == 18 ? new ChampDefaut(0, 0, 1, 0, "L", 1, "P0_Scalaire")
                                                 : creeChampVide(support.sequentiel.get(), "P1_Scalaire", "F", false));
      champ->lire(entree);
      std::unique_ptr<Champ> relu(lecteur == 18 ? new ChampDefaut(0, 0, 1, 0, "L", 1, "P0_Scalaire")
                                                : creeChampVide(support.sequentiel.get(), "P1_Scalaire", "F", false));
      compareSequentiels(*champ, *relu);
    }
  });
  return 0;
}
