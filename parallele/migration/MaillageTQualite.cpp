// Node quality classes from element qualities: the quality sources (arrays,
// the "QualiteE" entry of a keyed container, the "Qualite" entry of a file)
// turned into element weights, handed to the mean, largest, threshold and
// limited passes.

#include <petscsys.h>

#include "parallele/KwdObj.h"
#include "parallele/ListeChainee.h"
#include "parallele/MaillageT.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <istream>
#include <string>
#include <vector>

namespace KvPartitionnement {

namespace {

// A read that failed on any process ends the job on all of them, before the
// pass exchanges anything: a process left out of the pass would leave its
// neighbours waiting. Every process with a fault prints its own message.
void combineErreurs(const std::string& erreur)
{
  int locale = erreur.empty() ? 0 : 1, globale = locale;
  const MPI_Comm communicateur = communicateurProcessus();
  if (communicateur != MPI_COMM_NULL)
    MPI_Allreduce(&locale, &globale, 1, MPI_INT, MPI_MAX, communicateur);
  if (globale != 0) ErreurFatalePartagee(locale != 0, "%s", erreur.c_str());
}

// The values after the count: weight 1 / (q + 0.001) for the volume elements.
// The count must be the element count: the volume elements, or every row when
// the mesh carries appended faces (the domain writer saves one quality per
// row).
std::string litValeurs(std::istream& flux, int n, const MaillageT& m, const char* operation, const std::string& cle,
                       const std::string& fichier, std::vector<double>& poids)
{
  const int nE = m.nbElementsLocaux(), lignes = m.donneNbEntites(ELEMENTS);
  const std::string lieu = "la cle \"" + cle + "\" du fichier " + fichier;
  if (n != nE && n != lignes)
    return "Erreur : " + std::string(operation) + " : " + lieu + " annonce " + std::to_string(n) +
           " valeurs pour " + std::to_string(nE) + " elements\n";
  poids.assign(static_cast<std::size_t>(nE), 1.0);
  for (int e = 0; e < n; ++e) {
    double q = 0.0;
    flux >> q;
    if (!flux)
      return "Erreur : " + std::string(operation) + " : " + lieu + " s'arrete apres " + std::to_string(e) +
             " valeurs sur " + std::to_string(n) + "\n";
    if (e < nE) poids[e] = 1.0 / (q + 0.001);
  }
  return "";
}

// Element weights from the entry "QualiteE" of the container: a count, then
// the values.
std::vector<double> poidsQualiteE(KwdObj& objet, const MaillageT& m, const char* operation)
{
  std::vector<double> poids;
  std::string erreur;
  const std::string cle = "QualiteE", fichier = objet.donneFichier();
  if (std::istream* flux = objet.ouvreLecture(cle)) {
    int n = -1;
    *flux >> n;
    if (!*flux)
      erreur = "Erreur : " + std::string(operation) + " : la cle \"QualiteE\" du fichier " + fichier +
               " ne donne pas le nombre de valeurs\n";
    else
      erreur = litValeurs(*flux, n, m, operation, cle, fichier, poids);
    objet.fermeLecture(cle, flux);
  } else {
    erreur = "Erreur : " + std::string(operation) + " : la cle \"QualiteE\" manque dans le fichier " + fichier + "\n";
  }
  combineErreurs(erreur);
  return poids;
}

// Reads characters up to and including c; false at the end of the stream.
bool passeJusqua(std::istream& flux, char c)
{
  char lu = 0;
  while (flux.get(lu))
    if (lu == c) return true;
  return false;
}

// Element weights from the entry "Qualite" of the named file: "(", the
// count, ")", then the values.
std::vector<double> poidsQualite(const std::string& fichier, const MaillageT& m, const char* operation)
{
  std::vector<double> poids;
  std::string erreur;
  const std::string cle = "Qualite";
  const std::string debut = "Erreur : " + std::string(operation) + " : la cle \"Qualite\" du fichier " + fichier;
  KwdObj objet("KWD:", fichier);
  if (std::istream* flux = objet.ouvreLecture(cle)) {
    int n = -1;
    if (!passeJusqua(*flux, '('))
      erreur = debut + " n'a pas de \"(\"\n";
    else if (!(*flux >> n))
      erreur = debut + " ne donne pas le nombre de valeurs\n";
    else if (!passeJusqua(*flux, ')'))
      erreur = debut + " n'a pas de \")\"\n";
    else
      erreur = litValeurs(*flux, n, m, operation, cle, fichier, poids);
    objet.fermeLecture(cle, flux);
  } else {
    erreur = "Erreur : " + std::string(operation) + " : la cle \"Qualite\" manque dans le fichier " + fichier + "\n";
  }
  combineErreurs(erreur);
  return poids;
}

// Weights 1 / (q + d) per volume element, 1 everywhere without an array.
template <class T>
std::vector<double> poidsInverses(const T* qualites, double d, const MaillageT& m)
{
  std::vector<double> poids(static_cast<std::size_t>(m.nbElementsLocaux()), 1.0);
  if (qualites)
    for (std::size_t e = 0; e < poids.size(); ++e) poids[e] = 1.0 / (qualites[e] + d);
  return poids;
}

} // namespace

void MaillageT::equilibreParQualite(const double* qualites, double a, double b)
{
  calculeClassesMoyenne(poidsInverses(qualites, 0.0005, *this).data(), a, b);
}

void MaillageT::equilibreParQualite(const int* qualites, double a, double b)
{
  // An int array is always given: a null one weighs 1 everywhere too.
  calculeClassesMoyenne(poidsInverses(qualites, 0.001, *this).data(), a, b);
}

void MaillageT::equilibreParQualite(const std::string& fichier, double a, double b)
{
  calculeClassesMoyenne(poidsQualite(fichier, *this, "equilibreParQualite").data(), a, b);
}

void MaillageT::equilibreParQualite(KwdObj& objet, double a, double b)
{
  calculeClassesMoyenne(poidsQualiteE(objet, *this, "equilibreParQualite").data(), a, b);
}

double MaillageT::contraintParQualite(const double* qualites, double seuil)
{
  std::vector<double> poids(static_cast<std::size_t>(nbElementsLocaux()), 1.0);
  if (qualites)
    for (std::size_t e = 0; e < poids.size(); ++e) poids[e] = qualites[e] < seuil ? 10.0 : 1.0;
  return calculeClassesSeuil(poids.data());
}

double MaillageT::mesureParQualite(const double* qualites, double a, double b)
{
  return calculeClassesMax(poidsInverses(qualites, 0.0005, *this).data(), a, b);
}

double MaillageT::mesureParQualite(const int* qualites, double a, double b)
{
  return calculeClassesMax(poidsInverses(qualites, 0.001, *this).data(), a, b);
}

double MaillageT::mesureParQualite(const std::string& fichier, double a, double b)
{
  return calculeClassesMax(poidsQualite(fichier, *this, "mesureParQualite").data(), a, b);
}

double MaillageT::mesureParQualite(KwdObj& objet, double a, double b)
{
  return calculeClassesMax(poidsQualiteE(objet, *this, "mesureParQualite").data(), a, b);
}

double MaillageT::contraintParChamp(const double* valeurs)
{
  int* Q = donneQualiteN();
  if (!Q) ErreurFatale("Erreur : contraintParChamp : le maillage n'a pas de QualiteN\n");
  if (nbNoeuds > 0 && !valeurs) ErreurFatale("Erreur : contraintParChamp : les valeurs aux noeuds manquent\n");
  Q[0] = 1;
  // A NaN is not 0: the node is constrained.
  for (int n = 1; n <= nbNoeuds; ++n) Q[n] = valeurs[n] != 0.0 ? 10 : 1;
  return fractionContrainte();
}

void MaillageT::equilibreParQualiteNoeudsLimites(KwdObj& objet, double a, double b, int c)
{
  calculeClassesMax(poidsQualiteE(objet, *this, "equilibreParQualiteNoeudsLimites").data(), a, b);
  int* Q = donneQualiteN();
  for (int n = 0; n <= nbNoeuds; ++n) {
    const std::size_t r = static_cast<std::size_t>(n) + premierIndice - 1;
    const int tenants = r < procsNoeuds.size() ? longueurListe(procsNoeuds[r]) : 0;
    if (tenants > c) Q[n] = 1;
  }
}

void MaillageT::equilibreParQualiteElementsLimites(KwdObj& objet, double a, double b, int c)
{
  calculeClassesMaxLimite(poidsQualiteE(objet, *this, "equilibreParQualiteElementsLimites").data(), a, b, c);
}

} // namespace KvPartitionnement
