// The solve operations of the linear global solver: full solve, solve of an
// assembled system, residual and right-hand-side evaluations, and the move of
// values between the unknown fields and the linear system.

#include "solveursglobaux/SolveurLineaire.h"

#include "champs/parallele/Champ_Par.h"
#include "parallele/ContexteParallele.h"
#include "resolution/ContextePetsc.h"
#include "resolution/SLNuvPetscDefault.h"
#include "resolution/SystemeLineaire.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using NuvSystemeLineaire::SystemeLineaire;

namespace {

// Entities of the fields' range and values per entity; every field must
// cover the same range.
void dimensions(int nbChamps, Champ_Par** champs, long long& nbEntites, int& parEntite)
{
  if (nbChamps < 1 || champs == nullptr) ErreurFatale("Erreur : SolveurLineaire : aucun champ solution\n");
  nbEntites = 0;
  parEntite = 0;
  for (int i = 0; i < nbChamps; ++i) {
    const Champ_Par* f = champs[i];
    if (f == nullptr) ErreurFatale("Erreur : SolveurLineaire : champ solution %d absent\n", i);
    const long long n = static_cast<long long>(f->getIndiceFin()) - f->getIndiceDebut();
    if (i == 0) nbEntites = n;
    if (n != nbEntites || n < 0)
      ErreurFatale("Erreur : SolveurLineaire : les champs solution ne couvrent pas les memes entites (%lld et %lld)\n",
                   nbEntites, n);
    parEntite += f->getNbComposantes();
  }
}

MPI_Comm communicateurSolveur()
{
  MPI_Comm c = contexteParallele ? contexteParallele->donneCommunicateur() : communicateurProcessus();
  return c == MPI_COMM_NULL ? MPI_COMM_WORLD : c;
}

// A PETSc failure on one process is a failure of the solve on all of them:
// every process gets the same code (the lowest failing process's) and that
// process's PETSc message, so that all take the same path afterwards
// (the ghost updates are collective) and the model can name the cause.
int erreurCommune(int erreur, std::string& message)
{
  MPI_Comm c = communicateurSolveur();
  int rang = 0, taille = 1;
  MPI_Comm_rank(c, &rang);
  MPI_Comm_size(c, &taille);
  int local[2] = {erreur != 0 ? rang : taille, erreur}, source = taille;
  MPI_Allreduce(local, &source, 1, MPI_INT, MPI_MIN, c);
  if (source == taille) {
    message.clear();
    return 0;
  }
  if (rang == source) {
    const char* texte = nullptr;
    char* precis = nullptr;
    PetscErrorMessage(erreur, &texte, &precis);
    message = precis && *precis ? precis : (texte ? texte : "");
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  }
  int longueur = static_cast<int>(message.size());
  MPI_Bcast(local + 1, 1, MPI_INT, source, c);
  MPI_Bcast(&longueur, 1, MPI_INT, source, c);
  message.resize(static_cast<std::size_t>(longueur));
  if (longueur > 0) MPI_Bcast(message.data(), longueur, MPI_CHAR, source, c);
  return local[1];
}

} // namespace

std::unique_ptr<double[]> SolveurLineaire::valeursChamps(int nbChamps, Champ_Par** champs) const
{
  long long n = 0;
  int bs = 0;
  dimensions(nbChamps, champs, n, bs);
  // The system reads and writes its block size per entity: the fields must
  // give exactly that, or the array would be overrun.
  if (solveurLocal && solveurLocal->nbInconnuesLocales() != bs)
    ErreurFatale("Erreur : SolveurLineaire : les champs solution ont %d composantes pour %d inconnues par entite\n",
                 bs, solveurLocal->nbInconnuesLocales());
  if (modeNumerotation == 1)
    if (auto* petsc = dynamic_cast<NuvSystemeLineaire::SLNuvPetscDefault*>(systeme))
      if (const auto* c = petsc->donneContextePetsc(); c && static_cast<long long>(c->tailleLocale) != n * bs)
        ErreurFatale("Erreur : SolveurLineaire : %lld valeurs de champs pour un systeme de %d valeurs (le champ "
                     "solution %s est un %s : son support n'est pas celui des inconnues de l'element)\n",
                     n * bs, c->tailleLocale, nbChamps > 0 ? champs[0]->donneNom() : "",
                     nbChamps > 0 ? champs[0]->getType() : "");
  std::unique_ptr<double[]> valeurs(new double[static_cast<std::size_t>(std::max(n * bs, 1LL))]);
  const bool avecEtats = etatsEnPlace(nbChamps, champs);
  int decalage = 0;
  for (int i = 0; i < nbChamps; ++i) {
    const Champ_Par* f = champs[i];
    const int c = f->getNbComposantes(), debut = f->getIndiceDebut();
    for (long long l = 0; l < n; ++l) {
      const double* v = f->donneValeurs(debut + static_cast<int>(l));
      double* cible = valeurs.get() + l * bs + decalage;
      std::copy(v, v + c, cible);
      if (avecEtats) {
        const double* e = etatsCorrections[static_cast<std::size_t>(i)]->donneValeurs(debut + static_cast<int>(l));
        for (int k = 0; k < c; ++k) cible[k] += e[k];
      }
    }
    decalage += c;
  }
  return valeurs;
}

bool SolveurLineaire::etatsEnPlace(int nbChamps, Champ_Par** champs) const
{
  if (etatsCorrections.empty()) return false;
  bool bon = static_cast<int>(etatsCorrections.size()) == nbChamps;
  for (int i = 0; bon && i < nbChamps; ++i) {
    const Champ_Par* e = etatsCorrections[static_cast<std::size_t>(i)];
    bon = e && e->getNbComposantes() == champs[i]->getNbComposantes() &&
          e->getIndiceDebut() == champs[i]->getIndiceDebut() && e->getIndiceFin() == champs[i]->getIndiceFin();
  }
  if (!bon)
    ErreurFatale("Erreur : SolveurLineaire : les etats de la forme en corrections ne suivent pas les %d champs "
                 "solution\n",
                 nbChamps);
  return true;
}

void SolveurLineaire::copieDansChamps(const double* valeurs, int nbChamps, Champ_Par** champs) const
{
  long long n = 0;
  int bs = 0;
  dimensions(nbChamps, champs, n, bs);
  const bool avecEtats = etatsEnPlace(nbChamps, champs);
  int decalage = 0;
  for (int i = 0; i < nbChamps; ++i) {
    const Champ_Par* f = champs[i];
    const int c = f->getNbComposantes(), debut = f->getIndiceDebut();
    for (long long l = 0; l < n; ++l) {
      double* cible = f->donneValeurs(debut + static_cast<int>(l));
      std::copy(valeurs + l * bs + decalage, valeurs + l * bs + decalage + c, cible);
      if (avecEtats) {
        const double* e = etatsCorrections[static_cast<std::size_t>(i)]->donneValeurs(debut + static_cast<int>(l));
        for (int k = 0; k < c; ++k) cible[k] -= e[k];
      }
    }
    decalage += c;
  }
}

void SolveurLineaire::barriere() const
{
  MPI_Barrier(communicateurSolveur());
}

int SolveurLineaire::resoutEtCopie(int nbChamps, Champ_Par** champs)
{
  std::unique_ptr<double[]> x = valeursChamps(nbChamps, champs);
  const int erreur = erreurCommune(systeme->Resoudre(x.get()), messageEchec);
  // A failed solve leaves the fields as they were: its values are no answer.
  if (erreur != 0) return erreur;
  copieDansChamps(x.get(), nbChamps, champs);
  // Readers of the ghost copies (functionals, writers, the next model) must
  // see the solution too, not the values before the solve.
  for (int i = 0; i < nbChamps; ++i) champs[i]->miseAJourRecouvrement();
  return 0;
}

bool SolveurLineaire::reprendSystemeGarde()
{
  // Every process keeps a system or none alike (set-ups and releases are
  // collective); whether it still fits is decided together, since a change of
  // the mesh on one process renumbers the others' ghosts.
  if (!reutilisationSysteme || !systemeGarde) return false;
  std::vector<long long> empreinte = empreinteSysteme();
  int convient = empreinte == empreinteGardee ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &convient, 1, MPI_INT, MPI_MIN, communicateurSolveur());
  if (!convient) {
    libereSystemeGarde();
    return false;
  }
  systeme = systemeGarde.release();
  systemePossede = 1;
  empreinteCourante = std::move(empreinte);
  return true;
}

bool SolveurLineaire::matriceInchangee() const
{
  int inchangee = 0;
  if (!reassemblageForce && !empreinteMatriceGardee.empty()) {
    const std::vector<unsigned char> empreinte = empreinteMatrice();
    inchangee = !empreinte.empty() && empreinte == empreinteMatriceGardee ? 1 : 0;
  }
  // A change on one process changes the others' rows too (shared nodes).
  MPI_Allreduce(MPI_IN_PLACE, &inchangee, 1, MPI_INT, MPI_MIN, communicateurSolveur());
  return inchangee == 1;
}

void SolveurLineaire::libereSystemeGarde()
{
  PetscBool finie = PETSC_FALSE;
  // After PETSc's end its objects cannot be destroyed any more; the process
  // is ending and takes them along.
  if (PetscFinalized(&finie) == 0 && finie)
    (void)systemeGarde.release();
  else
    systemeGarde.reset();
  empreinteGardee.clear();
  empreinteMatriceGardee.clear();
}

bool SolveurLineaire::miseEnPlaceSysteme(int testConvergence, int choixNorme, bool matriceReutilisable)
{
  if (systeme) return false;
  initialiseSysteme(matriceReutilisable);
  systeme->setTestConvergence(testConvergence);
  systeme->setResiduPreconditionne(choixNorme);
  return true;
}

int SolveurLineaire::Resoudre(double* temps, int nbChamps, Champ_Par** solutions, double tolerance,
                              int testConvergence, int choixNorme)
{
  return ResoudreSysteme(temps, nbChamps, solutions, tolerance, testConvergence, choixNorme);
}

int SolveurLineaire::ResoudreSysteme(double* temps, int nbChamps, Champ_Par** champs, double tolerance,
                                     int testConvergence, int choixNorme)
{
  // Assembled and solved here at once: nothing can change the kept matrix
  // between the set-up and the solve.
  const bool cree = miseEnPlaceSysteme(testConvergence, choixNorme, true);
  systeme->setToleranceAbsolue(tolerance);
  barriere();
  temps[0] = -MPI_Wtime();
  assembleSysteme();
  barriere();
  temps[0] += MPI_Wtime();
  temps[1] = -MPI_Wtime();
  const int erreur = resoutEtCopie(nbChamps, champs);
  normeSecondMembre = systeme->getNormeSecondMembre();
  normeResiduInitial = systeme->getNormeDuResiduInitial();
  normeResidu = systeme->getNormeDuResidu();
  iterations = systeme->getNombreIterations();
  codeConvergence = systeme->getCodeDeConvergence();
  barriere();
  temps[1] += MPI_Wtime();
  if (cree) libereSystemeLineaire();
  return erreur;
}

int SolveurLineaire::ResoudreSystemeAssemble(double* temps, int nbChamps, Champ_Par** champs, double tolerance)
{
  // Every process holds a system or none alike: the set-up is collective.
  if (!systeme)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : SolveurLineaire::ResoudreSystemeAssemble : aucun systeme lineaire assemble\n");
  systeme->setToleranceAbsolue(tolerance);
  barriere();
  temps[0] = 0.0;
  temps[1] = -MPI_Wtime();
  const int erreur = resoutEtCopie(nbChamps, champs);
  normeResiduInitial = systeme->getNormeDuResiduInitial();
  normeResidu = systeme->getNormeDuResidu();
  iterations = systeme->getNombreIterations();
  codeConvergence = systeme->getCodeDeConvergence();
  barriere();
  temps[1] += MPI_Wtime();
  return erreur;
}

double SolveurLineaire::calculeResiduNonLineaire(int nbChamps, Champ_Par** champs, double* temps, int testConvergence,
                                                 int choixNorme)
{
  const bool cree = miseEnPlaceSysteme(testConvergence, choixNorme);
  barriere();
  *temps = -MPI_Wtime();
  assembleSysteme();
  std::unique_ptr<double[]> x = valeursChamps(nbChamps, champs);
  const double residu = systeme->GetResidu(x.get());
  barriere();
  *temps += MPI_Wtime();
  if (cree) libereSystemeLineaire();
  return residu;
}

double SolveurLineaire::calculeResiduSecondMembre(int nbChamps, Champ_Par** champs, double* temps)
{
  const bool cree = miseEnPlaceSysteme(1, 0);
  barriere();
  *temps = -MPI_Wtime();
  assembleSecondMembre();
  // A system made for this call holds no matrix entry yet: its matrix is
  // assembled empty, so the residual is taken against zero, not refused.
  if (cree) systeme->assembleMatrice();
  std::unique_ptr<double[]> x = valeursChamps(nbChamps, champs);
  const double residu = systeme->GetResidu(x.get());
  barriere();
  *temps += MPI_Wtime();
  if (cree) libereSystemeLineaire();
  return residu;
}

double SolveurLineaire::calculeNormeSecondMembre(int nbChamps, Champ_Par** champs, double* temps)
{
  const bool cree = miseEnPlaceSysteme(1, 0);
  barriere();
  *temps = -MPI_Wtime();
  assembleSecondMembre();
  std::unique_ptr<double[]> x = valeursChamps(nbChamps, champs);
  const double norme = systeme->getNormeSecondMembre();
  barriere();
  *temps += MPI_Wtime();
  if (cree) libereSystemeLineaire();
  return norme;
}

double* SolveurLineaire::calculeSecondMembreVolumique(int nbChamps, Champ_Par** champs, double* temps)
{
  const bool cree = miseEnPlaceSysteme(1, 0);
  barriere();
  *temps = -MPI_Wtime();
  assembleSecondMembreVolumique();
  // Sized and checked like the solution array; the system fills it.
  std::unique_ptr<double[]> b = valeursChamps(nbChamps, champs);
  long long n = 0;
  int bs = 0;
  dimensions(nbChamps, champs, n, bs);
  systeme->get_second_membre(b.get(), static_cast<int>(std::min<long long>(n * bs, 2147483647LL)));
  barriere();
  *temps += MPI_Wtime();
  if (cree) libereSystemeLineaire();
  return b.release();
}

Champ_Par* SolveurLineaire::resoudreChamp(Champ_Par* champ)
{
  if (champ == nullptr) {
    std::printf(" à implementer dans SolveurLineaire  !!!!! \n");
    return nullptr;
  }
  initialiseSystemeLineaire();
  systeme->setTestConvergence(1);
  systeme->setResiduPreconditionne(0);
  assembleSysteme();
  const int erreur = resoutEtCopie(1, &champ);
  libereSystemeLineaire();
  return erreur == 0 ? champ : nullptr;
}

Champ_Par* SolveurLineaire::resoudreChampTolerance(SolveurMatriciel* solveur, double* temps, Champ_Par* champ)
{
  if (champ == nullptr || solveur == nullptr) {
    std::printf(" à implementer dans SolveurLineaire  !!!!! \n");
    return nullptr;
  }
  return solveur->Resoudre(temps, 1, &champ, 1e-8, 1, 0) == 0 ? champ : nullptr;
}
