#include "ModelesEssai.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <petscsys.h>

#include <algorithm>
#include <cmath>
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

ModeleEssaiChampLineaire::ModeleEssaiChampLineaire(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

void ModeleEssaiChampLineaire::Resoudre()
{
  Modele::Resoudre();
  double c[4] = {0.0, 0.0, 0.0, 0.0};
  std::istream* flux = bloc->ouvreFluxCle("Data.Coefficients");
  *flux >> c[0] >> c[1] >> c[2] >> c[3];
  const bool lu = static_cast<bool>(*flux);
  bloc->fermeFlux("Data.Coefficients", flux);
  double tolerance = 1e-6;
  if (bloc->existeCle("Data.Tolerance")) bloc->lireCleFormatee(tolerance, "Data.Tolerance");
  if (!lu || nbChampsParametres() < 1 || !donnePartitionnement())
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : EssaiChampLineaire %s mal decrit\n", nom.c_str());
  const Champ_Par* champ = donneChampParametre(0);
  KvPartitionnement::MaillageT* maillage = donnePartitionnement()->donneMaillage();
  const int d = maillage->donneDimension();
  // Own nodes only: each node counts once over the processes.
  double ecart[2] = {0.0, 0.0};  // largest gap, and 1 when a value is not a number
  double somme[2] = {0.0, 0.0};  // sum of the values, node count
  for (int k = champ->getIndiceDebut(); k < champ->getIndiceFin(); ++k) {
    const double* x = maillage->donneCoordonneesNoeud(k);
    double attendu = c[0];
    for (int a = 0; a < d; ++a) attendu += c[a + 1] * x[a];
    const double v = champ->getValeur(k, 0);
    if (std::isnan(v)) ecart[1] = 1.0;
    ecart[0] = std::max(ecart[0], std::fabs(v - attendu));
    somme[0] += v;
    somme[1] += 1.0;
  }
  MPI_Comm comm = contexteParallele->donneCommunicateur();
  MPI_Allreduce(MPI_IN_PLACE, ecart, 2, MPI_DOUBLE, MPI_MAX, comm);
  MPI_Allreduce(MPI_IN_PLACE, somme, 2, MPI_DOUBLE, MPI_SUM, comm);
  if (estProcesseurMaitre()) {
    std::printf("Ecart maximal a la solution lineaire : %.3e sur %.0f noeuds\n", ecart[0], somme[1]);
    std::printf("Solution lineaire a %g pres : %s\n", tolerance,
                ecart[1] == 0.0 && ecart[0] <= tolerance ? "oui" : "non");
    std::printf("Somme de %s : %.4f\n", champ->donneNom(), somme[0]);
  }
}

void enregistreModelesEssai()
{
  new ModeleEssaiChampLineaire(exemplaire);
  new ModeleEssai(exemplaire);
  new ModeleEssaiReprise(exemplaire);
  new ModeleEssaiMaillage(exemplaire);
}
