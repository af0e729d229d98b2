#include "ModelesEssai.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <csignal>
#include <cstdio>
#include <istream>
#include <stdexcept>
#include <string>

ModeleEssai::ModeleEssai(Exemplaire e) : Modele(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEssaiReprise::ModeleEssaiReprise(Exemplaire e) : ModeleEssai(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleEssaiMaillage::ModeleEssaiMaillage(Exemplaire e) : ModeleEssai(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleEssai::MiseEnRelation()
{
  for (int k = 0; bloc->existeCle("Dependance.Modele[%d]", k); ++k) {
    std::string nomModele;
    bloc->lireCleFormatee(nomModele, "Dependance.Modele[%d]", k);
    Modele* modele = trouveModele(nomModele.c_str());
    if (modele == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'existe pas\n", nomModele.c_str());
    sousModeles.push_back(modele);
  }
}

void ModeleEssai::Activation()
{
  if (estProcesseurMaitre()) std::printf("ModeleEssai active : %s\n", nom.c_str());
}

void ModeleEssai::Resoudre()
{
  Modele::Resoudre();
  if (bloc && bloc->existeCle("Data.Cle")) {
    std::string cle;
    bloc->lireCleFormatee(cle, "Data.Cle");
    std::istream* flux = bloc->ouvreFluxCle(cle);
    bloc->fermeFlux(cle.c_str(), flux);
  }
  if (bloc && bloc->existeCle("Data.Exception")) {
    std::string texte;
    bloc->lireCleFormatee(texte, "Data.Exception");
    throw std::runtime_error(texte);
  }
  if (bloc && bloc->existeCle("Data.Signal")) {
    int numero = 0;
    bloc->lireCleFormatee(numero, "Data.Signal");
    std::raise(numero);
  }
  for (Modele* modele : sousModeles) modele->ResoudreSiActif();
  int un = 1, total = 0;
  MPI_Allreduce(&un, &total, 1, MPI_INT, MPI_SUM, contexteParallele->donneCommunicateur());
  if (estProcesseurMaitre()) std::printf("ModeleEssai resolu : %s sur %d processus\n", nom.c_str(), total);
}

void enregistreModelesEssai()
{
  new ModeleEssai(exemplaire);
  new ModeleEssaiReprise(exemplaire);
  new ModeleEssaiMaillage(exemplaire);
}
