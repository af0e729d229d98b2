#include "entreesortie/ModeleCapteur.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <climits>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

// Message tags of the values sent to the master: sensors and probe.
constexpr int tagCapteur = 55;
constexpr int tagSonde = 33;

[[noreturn]] void cleAbsente(const std::string& cle, const std::string& nomModele)
{
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle %s du modele %s n'existe pas\n", cle.c_str(),
                       nomModele.c_str());
}

// A required count of the block, within [minimum, maximum].
int lireEntierRequis(ManagerDeFichier& bloc, const char* cle, const std::string& nomModele, int minimum, int maximum)
{
  int valeur = 0;
  if (!lireSiPresente(bloc, cle, valeur)) cleAbsente(cle, nomModele);
  if (valeur < minimum || valeur > maximum)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle %s du modele %s vaut %d (de %d a %d attendu)\n", cle,
                         nomModele.c_str(), valeur, minimum, maximum);
  return valeur;
}

// The `dimension` reals of a required point key, appended to `points`.
void lirePoint(ManagerDeFichier& bloc, const std::string& cle, int dimension, const std::string& nomModele,
               std::vector<double>& points)
{
  if (!bloc.existeCle(cle)) cleAbsente(cle, nomModele);
  const std::vector<double> x = lireValeursCle<double>(bloc, cle, dimension, nomModele.c_str());
  points.insert(points.end(), x.begin(), x.end());
}

// Points have at most three coordinates.
constexpr int dimensionMax = 3;

std::vector<Champ_Par*> parametresDe(const ModeleDeChamps& modele)
{
  std::vector<Champ_Par*> champs;
  for (int j = 0; j < modele.nbChampsParametres(); ++j) champs.push_back(modele.donneChampParametre(j));
  return champs;
}

void verifieMaillage(const Partitionnement* maillage, const std::string& nomModele)
{
  if (maillage == nullptr || maillage->donneMaillage() == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'a pas de maillage ou placer ses points\n",
                         nomModele.c_str());
}

// The fields read at points must live on the located mesh, or hold one
// value for the whole domain: element numbers of one mesh mean nothing in
// another's fields. Checked at each reading: the models that own the fields
// may be activated after this one.
void verifieChampsSurMaillage(const std::vector<Champ_Par*>& champs, const Partitionnement* maillage,
                              const std::string& nomModele)
{
  for (const Champ_Par* champ : champs) {
    if (champ == nullptr || champ->estConstant()) continue;
    if (champ->getPartitionnement() != maillage || champ->getValeurs() == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le champ %s du modele %s ne vit pas sur le maillage de ses points\n",
                           champ->donneNom(), nomModele.c_str());
  }
}

// The master's counter and frequency, so that every process takes the same
// decision: a value that is no number or out of range keeps `valeur`.
void entierDuMaitre(const Champ_Par* champ, int& valeur)
{
  double v = champ != nullptr && champ->getValeurs() != nullptr ? champ->getValeur(0, 0) : std::nan("");
  MPI_Bcast(&v, 1, MPI_DOUBLE, rangProcessusMaitre(), communicateurProcessus());
  if (std::isfinite(v) && std::fabs(v) < static_cast<double>(INT_MAX)) valeur = static_cast<int>(v);
}

void rapporteTemps(double debut, double& tempsCumule, int affichage)
{
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (estProcesseurMaitre() && modeVerbeux && affichage == 1) {
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
    std::fflush(stdout);
  }
}

// Appends the text to an existing file. A line is added at every recording,
// so the file is not rewritten through a temporary each time (that would
// cost the whole file per line); a failed write is cut off again, so the
// file keeps its previous lines whole.
bool ajouteEnFin(const std::string& fichier, const std::string& texte)
{
  std::error_code erreur;
  const auto taille = std::filesystem::file_size(fichier, erreur);
  if (erreur) return false;
  std::ofstream flux(fichier, std::ios::binary | std::ios::app);
  if (!flux) return false;
  flux << texte;
  flux.close();
  if (flux.fail()) {
    std::filesystem::resize_file(fichier, taille, erreur);
    return false;
  }
  return true;
}

// The time of a plot line: the real after its k-th tab (at the start for
// k = 0); false when there is none.
bool tempsDeLigne(const std::string& ligne, int k, double& temps)
{
  std::size_t debut = 0;
  for (int n = 0; n < k; ++n) {
    debut = ligne.find('\t', debut);
    if (debut == std::string::npos) return false;
    ++debut;
  }
  const char* texte = ligne.c_str() + debut;
  char* fin = nullptr;
  const double v = std::strtod(texte, &fin);
  if (fin == texte) return false;
  temps = v;
  return true;
}

// Values as read back: 17 significant digits, each followed by a tab.
void ecritValeurs(std::ostringstream& ligne, const std::vector<double>& valeurs)
{
  for (double v : valeurs) ligne << v << '\t';
}

}  // namespace

// ---------------------------------------------------------------------------

ModeleCapteur::ModeleCapteur(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleCapteur::ModeleCapteur(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  nbCapteurs = lireEntierRequis(*bloc, "Data.NbCapteurs", nom, 0, INT_MAX / dimensionMax);
  dimension = lireEntierRequis(*bloc, "Data.Dimension", nom, 1, dimensionMax);
  // Read point by point: a count larger than the points given stops at the
  // first missing one before anything of that size is allocated.
  std::vector<double> coordonnees;
  for (int i = 1; i <= nbCapteurs; ++i)
    lirePoint(*bloc, "Data.Coordonnees.Point" + std::to_string(i), dimension, nom, coordonnees);
  lireSiPresente(*bloc, "Data.Dilatation", dilatation);
  if (dilatation != 0.0)
    for (double& x : coordonnees) x *= dilatation;
  points = PointsDeMesure(dimension, std::move(coordonnees));
  lireSiPresente(*bloc, "Data.NomFichier", nomFichier);
  lireSiPresente(*bloc, "Data.FormatFichier", formatFichier);
  lireSiPresente(*bloc, "Data.TypeVtf", typeVtf);
  lireSiPresente(*bloc, "Data.NomTemps", nomTemps);
  lireSiPresente(*bloc, "Data.NomReprise", nomReprise);
  lireSiPresente(*bloc, "Data.NomCompteur", nomCompteur);
  lireSiPresente(*bloc, "Data.NomFrequence", nomFrequence);
  lireSiPresente(*bloc, "Data.HAdaptation", hAdaptation);
  lireSiPresente(*bloc, "Data.HAdaptationPL", hAdaptationPL);
  lireSiPresente(*bloc, "Data.CapteurLagrangien", lagrangien);
}

void ModeleCapteur::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  // Without the time a recording could not tell a new run (time 0, files
  // recreated) from a continued one.
  temps = trouveChamp(nomTemps.c_str());
  if (temps == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le champ de temps %s du modele %s n'existe pas\n",
                         nomTemps.c_str(), nom.c_str());
  reprise = trouveChamp(nomReprise.c_str());
}

void ModeleCapteur::Activation()
{
  ModeleDeChamps::Activation();
  globalSeulement = true;
  for (int j = 0; j < nbChampsParametres(); ++j) {
    const Champ_Par* champ = donneChampParametre(j);
    if (champ == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : un champ du modele %s n'existe pas\n", nom.c_str());
    if (!champ->estConstant()) globalSeulement = false;
  }
  compteur = 0;
  frequence = 1;
  if (globalSeulement) {
    coupes.assign(1, false);
    return;
  }
  verifieMaillage(donnePartitionnement(), nom);
  // Points of another dimension than the mesh's would be read a coordinate
  // short, or run one into the next.
  const int dimensionMaillage = donnePartitionnement()->donneMaillage()->donneDimension();
  if (dimension != dimensionMaillage)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCapteur %s : Dimension= %d mais le maillage est de "
                         "dimension %d\n", nom.c_str(), dimension, dimensionMaillage);
  coupes.assign(static_cast<std::size_t>(nbCapteurs), false);
  localiseCapteurs();
}

bool ModeleCapteur::trouveEntier(const std::string& nomChamp, int& valeur) const
{
  const Champ_Par* champ = donneChampLocal(nomChamp.c_str());
  if (champ == nullptr) champ = donneChampParametre(nomChamp.c_str());
  if (champ == nullptr) return false;
  entierDuMaitre(champ, valeur);
  return true;
}

void ModeleCapteur::Resoudre()
{
  const double debut = MPI_Wtime();
  Modele::Resoudre();
  if (maillageChange && !globalSeulement) localiseCapteurs();
  maillageChange = false;
  trouveEntier(nomCompteur, compteur);
  frequence = 1;
  if (trouveEntier(nomFrequence, frequence) && frequence <= 0) frequence = 1;
  if (compteur % frequence == 0)
    ecritCapteurs();
  else if (!globalSeulement && lagrangien != 0 && hAdaptation != 0 && compteur != 0)
    deplaceCapteurs();
  rapporteTemps(debut, tempsCumule, affichage);
}

void ModeleCapteur::localiseCapteurs()
{
  const std::vector<int> absents = points.localise(*donnePartitionnement()->donneMaillage());
  if (!estProcesseurMaitre()) return;
  for (int i : absents) Avertissement("Attention : le capteur %d n'est dans aucun element du maillage\n", i + 1);
  std::fflush(stdout);
}

void ModeleCapteur::deplaceCapteurs()
{
  if (nbChampsParametres() < 3) return;
  verifieChampsSurMaillage(parametresDe(*this), donnePartitionnement(), nom);
  points.deplace(*donnePartitionnement()->donneMaillage(), *donneChampParametre(2));
}

std::string ModeleCapteur::nomFichierCapteur(int i) const
{
  if (globalSeulement) return nomFichier + (typeVtf != 0 ? ".vtf" : ".txt");
  if (typeVtf != 0) return nomFichier + std::to_string(i) + ".vtf";
  return nomFichier + std::to_string(i) + "." + formatFichier;
}

std::string ModeleCapteur::entete() const
{
  const char* finLigne = typeVtf != 0 ? "\r\n" : "\n";
  std::ostringstream texte;
  if (typeVtf != 0)
    texte << "*VTF-1.00\r\n*2DPLOTDATA 1\r\n%NAME \"Pilgo\"\r\n%SEPARATOR TAB\r\n%VARIABLE_NAMES\r\n";
  const char* guillemet = typeVtf != 0 ? "\"" : "";
  for (int j = 0; j < nbChampsParametres(); ++j) {
    const Champ_Par* champ = donneChampParametre(j);
    const int c = champ->getNbComposantes();
    if (c < 2) {
      texte << guillemet << champ->donneNom() << guillemet << '\t';
      continue;
    }
    for (int k = 1; k <= c; ++k) texte << guillemet << champ->donneNom() << '(' << k << ')' << guillemet << '\t';
  }
  texte << finLigne;
  if (typeVtf != 0) texte << "%DATA\r\n";
  return texte.str();
}

std::string ModeleCapteur::ligneCapteur(int i)
{
  std::ostringstream ligne;
  ligne.precision(std::numeric_limits<double>::max_digits10);
  for (int j = 0; j < nbChampsParametres(); ++j) {
    const Champ_Par* champ = donneChampParametre(j);
    const int c = champ->getNbComposantes();
    // A one-value field comes from the master's copy: a probe fills only
    // that one, and nothing needs to travel.
    if (globalSeulement || champ->estConstant()) {
      if (estProcesseurMaitre()) {
        std::vector<double> valeurs(static_cast<std::size_t>(c));
        for (int k = 0; k < c; ++k) valeurs[static_cast<std::size_t>(k)] = champ->getValeur(0, k);
        ecritValeurs(ligne, valeurs);
      }
      continue;
    }
    std::vector<double> valeurs = points.recueilleSurMaitre(*champ, i, tagCapteur);
    if (!estProcesseurMaitre()) continue;
    // A point no process holds: its values are not known.
    if (valeurs.empty()) valeurs.assign(static_cast<std::size_t>(c), std::numeric_limits<double>::quiet_NaN());
    ecritValeurs(ligne, valeurs);
  }
  ligne << '\n';
  return ligne.str();
}

int ModeleCapteur::colonneTemps() const
{
  int k = 0;
  for (int j = 0; j < nbChampsParametres(); ++j) {
    const Champ_Par* champ = donneChampParametre(j);
    if (champ == *temps) return k;
    k += champ->getNbComposantes();
  }
  return -1;
}

void ModeleCapteur::ecritCapteurs()
{
  // The master's time and restart flag: only the master touches the files.
  const double t = (*temps)->getValeur(0, 0);
  const double r = reprise != nullptr && *reprise != nullptr ? (*reprise)->getValeur(0, 0) : 0.0;
  if (!globalSeulement) verifieChampsSurMaillage(parametresDe(*this), donnePartitionnement(), nom);
  if (!globalSeulement && (hAdaptationPL != 0 || hAdaptation != 0)) localiseCapteurs();
  const int nbFichiers = globalSeulement ? 1 : nbCapteurs;
  for (int i = 0; i < nbFichiers; ++i) {
    const std::string ligne = ligneCapteur(i);
    if (!estProcesseurMaitre()) continue;
    const std::string fichier = nomFichierCapteur(i + 1);
    const bool restart = r == 1.0 && !coupes[static_cast<std::size_t>(i)];
    if (restart) coupes[static_cast<std::size_t>(i)] = true;
    ecritLigne(fichier, ligne, t, restart ? 1.0 : 0.0);
  }
  if (estProcesseurMaitre()) std::fflush(stdout);
  if (!globalSeulement && compteur != 0 && hAdaptation != 0) deplaceCapteurs();
}

void ModeleCapteur::ecritLigne(const std::string& fichier, const std::string& ligne, double t, double r)
{
  std::error_code erreur;
  const bool plein = t != 0.0 && std::filesystem::file_size(fichier, erreur) > 0 && !erreur;
  // A sensor file that cannot be written ends the run (a lost record would
  // look like success).
  const auto echec = [&] {
    const int raison = errno;
    std::printf("ModeleCapteur : probleme d'ouverture du fichier %s\n", fichier.c_str());
    ecritureImpossible(fichier, raison);
  };
  if (!plein) {
    // Time 0 starts the series again; a new or empty file gets its header.
    if (!ecritFichierAtomique(fichier, entete() + ligne)) echec();
    return;
  }
  const int k = r == 1.0 ? colonneTemps() : -1;
  if (r == 1.0 && k < 0) std::printf("ATT : Pour gérer le reprise des capteurs il faut stocker le TEMPS\n");
  if (k < 0) {
    if (!ajouteEnFin(fichier, ligne)) echec();
    return;
  }
  // Cut back on restart: the first line, then the lines whose time is below
  // t; the first line at or after t and everything after it go.
  std::ifstream lu(fichier, std::ios::binary);
  FichierAtomique nouveau(fichier);
  if (!lu || !nouveau.ouvert()) {
    echec();
    return;
  }
  std::string texte;
  if (std::getline(lu, texte)) nouveau.flux() << texte << '\n';
  double precedent = 0.0;
  while (precedent < t && std::getline(lu, texte)) {
    double tLigne = precedent;
    tempsDeLigne(texte, k, tLigne);
    precedent = tLigne;
    if (tLigne < t) nouveau.flux() << texte << '\n';
  }
  nouveau.flux() << ligne;
  if (!nouveau.valide()) echec();
}

void enregistreModeleCapteur() { new ModeleCapteur(exemplaire); }

// ---------------------------------------------------------------------------

ModeleGetChamp::ModeleGetChamp(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleGetChamp::ModeleGetChamp(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  dimension = lireEntierRequis(*bloc, "Data.Dimension", nom, 1, dimensionMax);
  std::vector<double> x;
  lirePoint(*bloc, "Data.Point", dimension, nom, x);
  point = PointsDeMesure(dimension, std::move(x));
  lireSiPresente(*bloc, "Data.HAdaptation", hAdaptation);
  std::string nomCible = "GetChamp";
  lireSiPresente(*bloc, "Data.GetChamp", nomCible);
  // Only a field of this model's own block will do.
  for (Champ_Par*& champ : champsPropres)
    if (champ != nullptr && nomCible == champ->donneNom()) slotCible = &champ;
  if (slotCible == nullptr) ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : la clef GetChamp n'existe pas!!!\n");
}

void ModeleGetChamp::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  if (nbChampsParametres() < 1 || donneChampParametre(0) == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s n'a pas de champ a sonder (Dependance.Champ)\n",
                         nom.c_str());
}

void ModeleGetChamp::Activation()
{
  ModeleDeChamps::Activation();
  verifieMaillage(donnePartitionnement(), nom);
  const int c = donneChampParametre(0)->getNbComposantes();
  const Champ_Par* cible = *slotCible;
  if (cible->getValeurs() == nullptr || cible->getNbComposantes() < c)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le champ %s du modele %s ne peut recevoir les %d valeurs de %s\n",
                         cible->donneNom(), nom.c_str(), c, donneChampParametre(0)->donneNom());
  const int dimensionMaillage = donnePartitionnement()->donneMaillage()->donneDimension();
  if (dimension != dimensionMaillage)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleGetChamp %s : Dimension= %d mais le maillage est de "
                         "dimension %d\n", nom.c_str(), dimension, dimensionMaillage);
  localisePoint();
}

void ModeleGetChamp::localisePoint()
{
  const std::vector<int> absents = point.localise(*donnePartitionnement()->donneMaillage());
  if (estProcesseurMaitre() && !absents.empty()) {
    Avertissement("Attention : le point du modele %s n'est dans aucun element du maillage : le champ %s garde sa "
                  "valeur\n", nom.c_str(), (*slotCible)->donneNom());
    std::fflush(stdout);
  }
}

void ModeleGetChamp::Resoudre()
{
  const double debut = MPI_Wtime();
  Modele::Resoudre();
  sonde();
  rapporteTemps(debut, tempsCumule, affichage);
}

void ModeleGetChamp::sonde()
{
  verifieChampsSurMaillage(parametresDe(*this), donnePartitionnement(), nom);
  if (hAdaptation != 0 || maillageChange) localisePoint();
  maillageChange = false;
  const Champ_Par* champ = donneChampParametre(0);
  Champ_Par* cible = *slotCible;
  std::vector<double> valeurs = point.recueilleSurMaitre(*champ, 0, tagSonde);
  // A one-value target is the same value on every process, whatever model
  // reads it there (a test that ends a loop, a time step): the master's
  // values go to all. Nothing received (no process holds the point, which
  // every process knows): the target keeps its value everywhere.
  if (cible->estConstant() && point.proprietaire(0) >= 0) {
    valeurs.resize(static_cast<std::size_t>(champ->getNbComposantes()));
    ++statistiquesEchanges().collectives;
    MPI_Bcast(valeurs.data(), static_cast<int>(valeurs.size()), MPI_DOUBLE, rangProcessusMaitre(),
              communicateurProcessus());
  }
  for (std::size_t k = 0; k < valeurs.size(); ++k) *cible->getAdresseValeur(0, static_cast<int>(k)) = valeurs[k];
  if (!cible->estConstant()) cible->miseAJourRecouvrement();
  if (hAdaptation != 0) deplacePoint();
}

void ModeleGetChamp::deplacePoint()
{
  if (nbChampsParametres() < 3) return;
  verifieChampsSurMaillage(parametresDe(*this), donnePartitionnement(), nom);
  point.deplace(*donnePartitionnement()->donneMaillage(), *donneChampParametre(2));
}

void enregistreModeleGetChamp() { new ModeleGetChamp(exemplaire); }
