// Paths of the thermal solvers that end the job. The data file names the
// path with its key "Essai":
//   construction  the solver of the block "Solveur" is built (its keys and
//                 its "Fichier" are checked then)
//   conversion    then the increment solver converts the heat step's
//                 enthalpy, set to "Enthalpie" everywhere when that key is
//                 there, with "NbParametres" parameter fields (13)
//   resolution    then the solver runs the heat step
// The solvers build the test law (from a file with "Cp") and the test items.
#include <petscsys.h>

#include "ChaleurEssai.h"
#include "ElementEnthalpieEssai.h"

#include "donnees/ManagerDeFichier.h"
#include "enregistrement/Enregistrement.h"
#include "parallele/ContexteParallele.h"
#include "solveursglobaux/SolveurNonLineaireThermique.h"
#include "utilitaires/Drapeaux.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 2;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    modeVerbeux = false;
    modeVerbeuxDonnees = 0;
    enregistreExemplaires();
    essai::installeMateriauxEssai();
    ManagerDeFichier donnees(argc > 1 ? argv[1] : "donnees.kwd");
    std::string chemin = "construction";
    int nbParametres = 13;
    if (donnees.existeCle("Essai")) donnees.lireCleFormatee(chemin, "Essai");
    if (donnees.existeCle("NbParametres")) donnees.lireCleFormatee(nbParametres, "NbParametres");
    std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("Solveur"));
    std::unique_ptr<SolveurMatriciel> solveur(SolveurMatriciel::creeSolveurMatriciel(bloc.get()));
    if (chemin != "construction") {
      essai::Chaleur chaleur(nbParametres, 4);
      if (donnees.existeCle("Enthalpie")) {
        double h = 0.0;
        donnees.lireCleFormatee(h, "Enthalpie");
        for (int k = chaleur.H->getIndiceDebut(); k < chaleur.H->getIndiceFin(); ++k)
          *chaleur.H->getAdresseValeur(k, 0) = h;
      }
      // An enthalpy that is not a number at the first own node of the last
      // process only.
      if (donnees.existeCle("EnthalpieNonNombre")) {
        if (contexte.donneRang() == contexte.donneNbProcesseurs() - 1 &&
            chaleur.H->getIndiceDebut() < chaleur.H->getIndiceFin())
          *chaleur.H->getAdresseValeur(chaleur.H->getIndiceDebut(), 0) = std::nan("");
        chaleur.H->miseAJourRecouvrement();
      }
      Champ_Par* S[] = {chaleur.dH.get(), chaleur.H.get()};
      auto* increment = dynamic_cast<SolveurNonLineaireThermique_Inc*>(solveur.get());
      if (chemin == "conversion" && increment) {
        increment->setChampsParametres(nbParametres, chaleur.Q.data());
        increment->actualiseTemperature(S, chaleur.Q.data(), S + 2);
      } else if (chemin == "resolution") {
        essai::ElementEnthalpieEssai element(2, 0.01, 1.0, 0.0, increment != nullptr, nbParametres);
        essai::branche(dynamic_cast<SolveurLineaire&>(*solveur), *chaleur.probleme, element, chaleur.Q);
        double temps[2];
        solveur->Resoudre(temps, increment ? 2 : 1, increment ? S : S + 1, 1e-12, 1, 0);
      }
    }
    std::printf("Fin normale\n");
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return 0;
}
