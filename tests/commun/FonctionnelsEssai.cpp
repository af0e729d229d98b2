/*
 * Two element functionals that reduce a simplex to one number and spread it over stored values,
 * and a builder that makes either from keyword text. A calculation works on the simplex, parameter
 * sets and solution sets bound before the call. The builder registers both classes on its first
 * call, then passes a parsed block to the factory.
 */
#include "FonctionnelsEssai.h"

#include "commun/DossierTemporaire.h"
#include "utilitaires/Drapeaux.h"

#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "modeles/ModeleDeChamps.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The fictitious node 0 of an appended face sits in the sentinel row, whose
// coordinates are the largest finite double.
bool estFace(const Simplex& s) { return s.donneNoeud(s.getNbNoeuds() - 1)[0] > 1e300; }

// Relies on the fictitious vertex being last, so the first nodes are real. In 3D the area is half
// the norm of the cross product of two edges: perpendicular edges of length 1 give 0.5.
double mesureFace(const Simplex& s)
{
  const double* a = s.donneNoeud(0);
  const double* b = s.donneNoeud(1);
  if (s.getDimension() == 2) return std::hypot(b[0] - a[0], b[1] - a[1]);
  const double* c = s.donneNoeud(2);
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return 0.5 * std::sqrt(std::pow(u[1] * v[2] - u[2] * v[1], 2) + std::pow(u[2] * v[0] - u[0] * v[2], 2) +
                         std::pow(u[0] * v[1] - u[1] * v[0], 2));
}

void remplit(SimplexChampDefaut& jeu, double valeur)
{
  for (int v = 0; v < jeu.donneNbNoeudsStockes(); ++v)
    for (int c = 0; c < jeu.donneTailleBloc(); ++c) jeu.getValeursNoeud(v)[c] = valeur;
}

} // namespace

void SsfEssaiMesure::calcule()
{
  // The face test comes first because calculMesure would take in the sentinel coordinates.
  double mesure = estFace(*simplex) ? mesureFace(*simplex) : simplex->calculMesure(nullptr);
  if (parametres && !parametres->empty()) mesure *= (*parametres)[0]->getValeursNoeud(0)[0];
  for (SimplexChampDefaut* jeu : *solutions) remplit(*jeu, mesure);
}

SsfEssaiQualite::SsfEssaiQualite(ManagerDeFichier* bloc) : SimplexSolveurFonctionnelEnregistre(bloc)
{
  // Without a block or the key, the centre stays at the origin.
  if (donnees && donnees->existeCle(std::string("Centre"))) {
    const std::vector<double> lu = lireValeursCle<double>(*donnees, "Centre", 3, nomClasse);
    std::copy(lu.begin(), lu.end(), centre.begin());
  }
}

void SsfEssaiQualite::calcule()
{
  const SimplexChampDefaut& x = *(*parametres)[0];
  const int n = simplex->getNbNoeuds(), d = x.donneTailleBloc();
  double carre = 0.0;
  // In 2D the third number of the centre is ignored. Vertices (0,0), (3,0), (0,3) average to
  // (1,1), about 1.414 from a centre at the origin.
  for (int k = 0; k < d && k < 3; ++k) {
    double m = 0.0;
    for (int v = 0; v < n; ++v) m += x.getValeursNoeud(v)[k] / n;
    carre += (m - centre[k]) * (m - centre[k]);
  }
  remplit(*(*solutions)[0], std::sqrt(carre));
}

void enregistreFonctionnelsEssai()
{
  nuv::enregistreFonctionnel<SsfEssaiMesure>();
  nuv::enregistreFonctionnel<SsfEssaiQualite>();
}

std::unique_ptr<nuv::SimplexSolveurFonctionnel> essai::fonctionnel(const std::string& cles)
{
  static const bool enregistre = (enregistreFonctionnelsEssai(), true);
  (void)enregistre;
  // Declared before the reader, so the folder is removed only after the reader and block are
  // destroyed.
  DossierTemporaire dossier;
  const std::string fichier = (dossier.chemin / "f.kwd").string();
  std::ofstream(fichier) << "{ F= " << cles << " }\n";
  const bool verbeux = modeVerbeux;
  const int verbeuxDonnees = modeVerbeuxDonnees;
  modeVerbeux = false;
  modeVerbeuxDonnees = 0;
  ManagerDeFichier donnees(fichier);
  std::unique_ptr<ManagerDeFichier> bloc(donnees.creeManagerCle("F"));
  // Restored before the factory runs, so only the loading of the file is silenced.
  modeVerbeux = verbeux;
  modeVerbeuxDonnees = verbeuxDonnees;
  return std::unique_ptr<nuv::SimplexSolveurFonctionnel>(
    nuv::SimplexSolveurFonctionnel::creeSimplexSolveurFonctionnel(bloc.get()));
}
