#include "entreesortie/ModeleSortie.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "entreesortie/ClesFichierModele.h"
#include "entreesortie/DecisionSortie.h"
#include "entreesortie/Sortie.h"
#include "modeles/ModeleMaillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// The master's scheduling values on every process: the decision to write
// runs collectives (the writer's gathers), and copies of a one-value field
// that differ between the processes must not split them.
void valeursDuMaitre(std::vector<std::optional<double>*> valeurs)
{
  std::vector<double> paquet;
  for (const std::optional<double>* v : valeurs) {
    paquet.push_back(v->has_value() ? 1.0 : 0.0);
    paquet.push_back(v->value_or(0.0));
  }
  MPI_Bcast(paquet.data(), static_cast<int>(paquet.size()), MPI_DOUBLE, rangProcessusMaitre(),
            communicateurProcessus());
  for (std::size_t k = 0; k < valeurs.size(); ++k)
    *valeurs[k] = paquet[2 * k] != 0.0 ? std::optional<double>(paquet[2 * k + 1]) : std::nullopt;
}

}  // namespace

ModeleSortieCommun::ModeleSortieCommun(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_)
{
  lireNomEtTypeFichier(*bloc, nomFichier, typeFichier);
  lireSiPresente(*bloc, "Data.Precision", precision);
  lireSiPresente(*bloc, "Data.Format", format);
  // The parallel writer's pieces are read back by partition and number.
  const int parDefaut = typeFichier == "SortiePvtu" ? 1 : 0;
  ecrirePartition = ecrireNumerotation = parDefaut;
  lireSiPresente(*bloc, "Data.EcrirePartition", ecrirePartition);
  lireSiPresente(*bloc, "Data.EcrireNumerotation", ecrireNumerotation);
  // Present is on, whatever the value (0 included).
  ecrireTout = bloc->existeCle(std::string("Data.EcrireTout"));
  lireSiPresente(*bloc, "Data.Restarting", redemarrage);
  lireFormatNumIncr(*bloc, formatNumero);
}

namespace {

// The files written so far, by writer and base, with the model that wrote
// each: a second model writing one of them would overwrite the other's
// result. Models that share a base but write other names (their counters
// differ, or time-scheduled models share one numbering) are not in the way.
std::map<std::string, const ModeleSortieCommun*>& sortiesParFichier()
{
  static std::map<std::string, const ModeleSortieCommun*> sorties;
  return sorties;
}

}  // namespace

ModeleSortieCommun::~ModeleSortieCommun()
{
  auto& sorties = sortiesParFichier();
  for (auto i = sorties.begin(); i != sorties.end();) i = i->second == this ? sorties.erase(i) : std::next(i);
}

void ModeleSortieCommun::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();

  // Refused now rather than at the first output, possibly hours later.
  std::unique_ptr<Sortie> essai(Sortie::creeSortie(typeFichier));
  if (!essai)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le type de fichier %s n'existe pas\n", typeFichier.c_str());

  if (bloc->existeCle(std::string("DependanceAEcrire.Maillage"))) {
    bloc->lireCleFormatee(nomModeleMaillage, std::string("DependanceAEcrire.Maillage"));
    nomsAEcrire.push_back("Maillage");
    // Not a user of that mesh: the model writes it, it lives on no field.
    maillageAEcrire = trouveMaillage(nomModeleMaillage.c_str(), nullptr);
    if (maillageAEcrire == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le maillage %s n'existe pas!!!\n",
                           nomModeleMaillage.c_str());
    if (maillage == nullptr) maillage = maillageAEcrire;
  }
  if (maillage == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : %s ne contient pas de maillage!!!\n", getType());

  if (!ecrireTout) {
    for (int k = 0; bloc->existeCle("DependanceAEcrire.Champ[%d]", k); ++k) {
      std::string nomChamp;
      bloc->lireCleFormatee(nomChamp, "DependanceAEcrire.Champ[%d]", k);
      for (Champ_Par** champ : resoutFamille(nomChamp)) {
        if (std::find(champsParametres.begin(), champsParametres.end(), champ) == champsParametres.end())
          champsParametres.push_back(champ);
        nomsAEcrire.push_back(*champ ? (*champ)->donneNom() : nomChamp);
      }
    }
  }
  for (int k = 0; bloc->existeCle("DependanceAEcrire.Geometre[%d]", k); ++k) {
    std::string nomGeometre;
    bloc->lireCleFormatee(nomGeometre, "DependanceAEcrire.Geometre[%d]", k);
    Geometre** geometre = trouveGeometre(nomGeometre.c_str());
    if (geometre == nullptr || *geometre == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le Geometre %s n'existe pas!!!\n", nomGeometre.c_str());
    geometresAEcrire.push_back(*geometre);
  }
}

void ModeleSortieCommun::Activation()
{
  ModeleDeChamps::Activation();
  if (!ecrireTout) return;
  auto* modeleMaillage = dynamic_cast<ModeleMaillage*>(trouveModele(nomModeleMaillage.c_str()));
  if (modeleMaillage == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s ecrit tous les champs (cle Data.EcrireTout) sans modele de maillage "
                         "dans DependanceAEcrire.Maillage\n",
                         nom.c_str());
  for (ModeleDeChamps* utilisateur : modeleMaillage->donneDependants())
    for (Champ_Par** champ : utilisateur->donneSlotsChampsPropres()) ajouteChampParametre(champ);
}

std::optional<double> ModeleSortieCommun::valeurChamp(const std::string& nomChamp) const
{
  const Champ_Par* champ = donneChampLocal(nomChamp.c_str());
  if (champ == nullptr) champ = donneChampParametre(nomChamp.c_str());
  if (champ == nullptr) return std::nullopt;
  if (champ->getValeurs() == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s n'a pas de valeurs dans le modele %s!!!\n",
                         nomChamp.c_str(), nom.c_str());
  return champ->getValeur(0, 0);
}

bool ModeleSortieCommun::ecritMaillage() const
{
  return maillageAEcrire != nullptr;
}

bool ModeleSortieCommun::estAEcrire(const char* nomChamp) const
{
  return std::find(nomsAEcrire.begin(), nomsAEcrire.end(), nomChamp) != nomsAEcrire.end();
}

std::string ModeleSortieCommun::ecrit(const std::string& base, std::optional<double> temps, bool* enPlace)
{
  // The base is the master's on every process: all decide alike.
  const auto [place, nouveau] = sortiesParFichier().emplace(typeFichier + '\n' + base, this);
  if (!nouveau && place->second != this)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : les modeles %s et %s ecrivent tous deux le fichier %s (TypeFichier %s) : chacun "
                         "effacerait les sorties de l'autre ; donnez-leur des NomFichier differents\n",
                         place->second->donneNom(), nom.c_str(), base.c_str(), typeFichier.c_str());
  std::unique_ptr<Sortie> sortie(Sortie::creeSortie(typeFichier));
  sortie->ouvrir(base);
  if (precision != 0) sortie->setPrecision(precision);
  if (!format.empty()) sortie->setFormat(format);
  sortie->ecrireEntete();
  if (temps) sortie->ecrireCollection(nomFichier, *temps);
  // The partitioning the mesh model holds now: an adaptation may have
  // replaced it since the last output.
  if (ecritMaillage()) sortie->ecrirePartition(*maillageAEcrire, ecrirePartition, ecrireNumerotation);
  for (Champ_Par** slot : champsParametres) {
    Champ_Par* champ = *slot;
    if (champ != nullptr && (ecrireTout || estAEcrire(champ->donneNom()))) sortie->ecrireChampPar(champ);
  }
  // Parts are numbered from 2 in geometre order; the mesh is part 1, listed
  // last.
  std::vector<int> parties;
  int numero = 2;
  for (Geometre* geometre : geometresAEcrire) {
    if (sortie->ecrireGeometre(geometre, numero) != 0) parties.push_back(numero);
    ++numero;
  }
  if (ecritMaillage()) parties.push_back(1);
  sortie->ecrireGeometres(parties);
  sortie->ecrireDonnees();
  sortie->fermer();
  if (enPlace) *enPlace = sortie->fichierEcrit();
  // A result that could not be written ends the run on every process (the
  // previous file is kept): a lost result never ends with status 0. A piece
  // may fail on one process only.
  std::string message;
  if (!sortie->fichierEcrit()) {
    const int erreur = sortie->donneErreurEchec();
    message = "Erreur : impossible d'ecrire le fichier " + sortie->donneFichierEchoue() + " : " +
              (erreur != 0 ? std::strerror(erreur) : "erreur d'ecriture") + "\n";
  }
  ErreurFataleCollective(message);
  return sortie->donneExtension();
}

void ModeleSortieCommun::rapporteTemps(double debut)
{
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (estProcesseurMaitre() && modeVerbeux && affichage == 1) {
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
    std::fflush(stdout);
  }
}

// ---------------------------------------------------------------------------

ModeleSortie::ModeleSortie(Exemplaire e) : ModeleSortieCommun(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleSortie::ModeleSortie(ManagerDeFichier* bloc_) : ModeleSortieCommun(bloc_)
{
  lireSiPresente(*bloc, "Data.NomTemps", nomTemps);
  lireSiPresente(*bloc, "Data.NomCompteur", nomCompteur);
  lireSiPresente(*bloc, "Data.NomFrequence", nomFrequence);
}

void ModeleSortie::Resoudre()
{
  const double debut = MPI_Wtime();
  Modele::Resoudre();
  std::optional<double> temps = valeurChamp(nomTemps);
  std::optional<double> compteur = valeurChamp(nomCompteur);
  std::optional<double> frequence = valeurChamp(nomFrequence);
  valeursDuMaitre({&temps, &compteur, &frequence});
  // A frequency below 1 writes every increment: said once, since the user
  // asked for something else.
  if (frequence && !(*frequence >= 1.0) && redemarrage != 1 && !frequenceSignalee) {
    frequenceSignalee = true;
    if (estProcesseurMaitre())
      Avertissement("Attention : le modele %s : la frequence %s vaut %g : une sortie a chaque increment\n",
                    nom.c_str(), nomFrequence.c_str(), *frequence);
  }
  const DecisionIncrement decision = decideSurIncrement(compteur, frequence, redemarrage == 1);
  if (decision.ecrire) {
    std::string base = nomFichier;
    if (compteur) base += "_" + formatNumero.formatte(decision.compteur);
    bool enPlace = true;
    ecrit(base, temps, &enPlace);
    // The previous restart point gives way to this one, once this one is in
    // place: after a failed write it is the latest the run can restart
    // from. Only the master touches the shared folder. The writer knows the
    // files of an output (a parallel one has pieces) and takes its entry out
    // of the collection first, so that a viewer never meets a name that is
    // gone.
    if (decision.aSupprimer && estProcesseurMaitre() && enPlace) {
      std::unique_ptr<Sortie> sortie(Sortie::creeSortie(typeFichier));
      if (!sortie->retireSortie(nomFichier + "_" + formatNumero.formatte(*decision.aSupprimer), nomFichier))
        ecritureImpossible(nomFichier + ".pvd", errno);
    }
  }
  rapporteTemps(debut);
}

// ---------------------------------------------------------------------------

ModeleSortieSurTemps::ModeleSortieSurTemps(Exemplaire e) : ModeleSortieCommun(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleSortieSurTemps::ModeleSortieSurTemps(ManagerDeFichier* bloc_) : ModeleSortieCommun(bloc_)
{
  lireSiPresente(*bloc, "Data.Temps", nomTemps);
  lireSiPresente(*bloc, "Data.PeriodeDeSortie", nomPeriode);
}

int& ModeleSortieSurTemps::compteurFichiersSurTemps()
{
  static int compteur = 0;
  return compteur;
}

void ModeleSortieSurTemps::Resoudre()
{
  const double debut = MPI_Wtime();
  Modele::Resoudre();
  std::optional<double> temps = valeurChamp(nomTemps);
  std::optional<double> periode = valeurChamp(nomPeriode);
  valeursDuMaitre({&temps, &periode});
  // A period of 0 never writes: a run may ask for that, but its results
  // would go without a word, so it is said once. One that is not a finite
  // number has no meaning and stops the run. A negative one writes at every
  // whole time: said once. The values are the master's on every process.
  if (periode && redemarrage != 1) {
    if (!std::isfinite(*periode))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le modele %s : la periode de sortie %s vaut %g : elle doit etre positive et "
                           "finie\n", nom.c_str(), nomPeriode.c_str(), *periode);
    if (*periode == 0.0 && !periodeSignalee) {
      periodeSignalee = true;
      if (estProcesseurMaitre())
        Avertissement("Attention : le modele %s : la periode de sortie %s vaut 0 : aucune sortie n'est ecrite\n",
                      nom.c_str(), nomPeriode.c_str());
    }
    if (*periode < 0.0 && !periodeSignalee) {
      periodeSignalee = true;
      if (estProcesseurMaitre())
        Avertissement("Attention : le modele %s : la periode de sortie %s vaut %g : la periode 1 est prise\n",
                      nom.c_str(), nomPeriode.c_str(), *periode);
    }
    // A period so small that the time over it is past every double (1e-310)
    // is no multiple of it: nothing is written from here on, as for 0.
    if (*periode > 0.0 && temps && std::isfinite(*temps) && !std::isfinite(*temps / *periode) &&
        !periodeSignalee) {
      periodeSignalee = true;
      if (estProcesseurMaitre())
        Avertissement("Attention : le modele %s : la periode de sortie %s vaut %g : trop petite pour le temps %g, "
                      "aucune sortie n'est ecrite\n", nom.c_str(), nomPeriode.c_str(), *periode, *temps);
    }
  }
  if (decideSurTemps(temps, periode, redemarrage == 1)) {
    std::string base = nomFichier;
    if (temps) base += "_" + formatNumero.formatte(compteurFichiersSurTemps()++);
    // No collection entry: the numbering is not the increment's.
    ecrit(base, std::nullopt);
  }
  rapporteTemps(debut);
}

void enregistreModeleSortie() { new ModeleSortie(exemplaire); }
void enregistreModeleSortieSurTemps() { new ModeleSortieSurTemps(exemplaire); }
