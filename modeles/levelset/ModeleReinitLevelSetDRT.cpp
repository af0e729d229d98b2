#include <petscsys.h>

#include "modeles/levelset/ModeleReinitLevelSetDRT.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "modeles/levelset/ArbreContour.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using KvPartitionnement::MaillageT;

namespace {

// A message whose size cannot be counted is not posted; its partner would
// then wait for it forever, so the job stops instead.
void compte(long long* compteur, int nombre, MPI_Datatype type)
{
  if (compteOctets(compteur, nombre, type) != 0)
    ErreurFatale("Erreur : ModeleReinitLevelSetDRT : la taille d'un message de %d valeurs est inconnue\n", nombre);
}

// One exchange of a ring step: `nbEnvoi` values to `destination` while
// `nbRecu` arrive from `source`, both completed by one wait that checks that
// exactly the posted count arrived.
void echangeAnneau(const void* envoi, int nbEnvoi, void* reception, int nbRecu, MPI_Datatype type, int destination,
                   int source)
{
  const MPI_Comm communicateur = contexteParallele->donneCommunicateur();
  StatistiquesEchanges& statistiques = statistiquesEchanges();
  compte(&statistiques.octetsRecus, nbRecu, type);
  compte(&statistiques.octetsEnvoyes, nbEnvoi, type);
  ++statistiques.messagesRecus;
  ++statistiques.messagesEnvoyes;
  KvPartitionnement::RequetesEchange requetes(2, MPI_REQUEST_NULL);
  MPI_Irecv(reception, nbRecu, type, source, 0, communicateur, &requetes[0]);
  requetes.attendReception(0, nbRecu, type, source);
  MPI_Isend(const_cast<void*>(envoi), nbEnvoi, type, destination, 0, communicateur, &requetes[1]);
  ++statistiques.attentes;
  statistiques.requetesAttendues += 2;
  KvPartitionnement::attendreMessage(requetes);
}

int nbProcesseurs() { return contexteParallele ? contexteParallele->donneNbProcesseurs() : 1; }

} // namespace

int extraitContourElement(const double* X, const double* phi, int nbSommets, int d, double* pieces)
{
  // At most 6 edge crossings and 4 zero vertices in a tetrahedron.
  double points[10 * 3];
  int nbPoints = 0, nbCroisements = 0;
  for (int h = 0; h < nbSommets; ++h)
    for (int k = h + 1; k < nbSommets; ++k)
      if ((phi[h] < 0 && 0 < phi[k]) || (phi[h] > 0 && 0 > phi[k])) {
        for (int i = 0; i < d; ++i)
          points[nbPoints * d + i] = X[h * d + i] - (X[h * d + i] - X[k * d + i]) * phi[h] / (phi[h] - phi[k]);
        ++nbPoints;
        ++nbCroisements;
      }
  for (int h = 0; h < nbSommets; ++h)
    if (phi[h] == 0) {
      std::copy(X + h * d, X + (h + 1) * d, points + nbPoints * d);
      ++nbPoints;
    }
  if (nbPoints < d) return 0;
  std::copy(points, points + d * d, pieces);
  // Two vertices on each side: the cut is the quadrilateral of the four
  // crossings, in collection order c0 c1 c2 c3 with c0, c3 on opposite edges
  // and c1, c2 too; the diagonal c1 c2 splits it into (c0 c1 c2) and
  // (c1 c2 c3). Keeping only the first would leave half of the interface out.
  if (d == 3 && nbCroisements == 4) {
    std::copy(points + d, points + 4 * d, pieces + d * d);
    return 2;
  }
  return 1;
}

ModeleReinitLevelSetDRT::ModeleReinitLevelSetDRT(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleReinitLevelSetDRT::ModeleReinitLevelSetDRT(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  auto manque = [](const char* cle) {
    if (estProcesseurMaitre()) std::printf("Attention : la cle %s n'existe pas!!!\n", cle);
  };
  lireSiPresente(*bloc, "Data.ChoixMultiple", nomChoix);
  if (!lireSiPresente(*bloc, "Data.NbChampParametre", nbChampParametre)) manque("NbChampParametre");
  if (!lireSiPresente(*bloc, "Data.NbChampSolution", nbChampSolution)) manque("NbChampSolution");
  if (bloc->existeCle(std::string("Data.ChampParametre"))) {
    // The level set always; the cut-off and the factor when announced.
    const int n = std::clamp(nbChampParametre, 1, 3);
    const std::vector<std::string> noms = lireValeursCle<std::string>(*bloc, "Data.ChampParametre", n, nom.c_str());
    nomLevelSet = noms[0];
    if (n >= 2) nomCoupure = noms[1];
    if (n >= 3) nomFacteur = noms[2];
  } else {
    manque("ChampParametre");
  }
  if (bloc->existeCle(std::string("Data.ChampSolution")))
    nomSolution = lireValeursCle<std::string>(*bloc, "Data.ChampSolution", 1, nom.c_str())[0];
  else
    manque("ChampSolution");
}

ModeleReinitLevelSetDRT::ModeleReinitLevelSetDRT() = default;

ModeleReinitLevelSetDRT::~ModeleReinitLevelSetDRT() = default;

void ModeleReinitLevelSetDRT::Activation()
{
  ModeleDeChamps::Activation();
  const MaillageT* m = donnePartitionnement() ? donnePartitionnement()->donneMaillage() : nullptr;
  if (!m)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleReinitLevelSetDRT %s : pas de maillage (Dependance.Maillage)\n", nom.c_str());
  // The contour pieces and distances exist for triangles in 2D and
  // tetrahedra in 3D only; every process takes part in the refusal.
  const int d = m->donneDimension(), s = m->donneNbSommets();
  int refus = (d != 2 && d != 3) || s != d + 1;
  if (contexteParallele)
    MPI_Allreduce(MPI_IN_PLACE, &refus, 1, MPI_INT, MPI_MAX, contexteParallele->donneCommunicateur());
  if (refus)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleReinitLevelSetDRT %s : le maillage doit etre de triangles en dimension 2 "
                         "ou de tetraedres en dimension 3 (dimension %d, %d sommets par element)\n",
                         nom.c_str(), d, s);
}

void ModeleReinitLevelSetDRT::verifieChampNoeuds(const Champ_Par* champ, const std::string& nomChamp,
                                                 const char* role) const
{
  // Which fields exist and what they are is the same on every process.
  if (!champ)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleReinitLevelSetDRT %s : le champ %s (%s) est introuvable\n", nom.c_str(),
                         nomChamp.c_str(), role);
  if (champ->getSupport() != SupportP1 || champ->getNbComposantes() != 1 ||
      champ->getPartitionnement() != donnePartitionnement())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : ModeleReinitLevelSetDRT %s : le champ %s (%s) doit etre un champ scalaire aux "
                         "noeuds (P1) du maillage du modele\n",
                         nom.c_str(), nomChamp.c_str(), role);
  const MaillageT& m = *donnePartitionnement()->donneMaillage();
  if (!champ->getValeurs() || champ->getIndiceDebut() != 1 || champ->getIndiceFin() != m.donneNbNoeuds() + 1 ||
      champ->getNbTotal() < m.donneNbNoeuds() + 1 + m.nbNoeudsRecouvrement())
    ErreurFatale("Erreur : ModeleReinitLevelSetDRT %s : le champ %s n'a pas les noeuds du maillage\n", nom.c_str(),
                 nomChamp.c_str());
}

double ModeleReinitLevelSetDRT::premiereValeur(const Champ_Par* champ, const std::string& nomChamp) const
{
  if (!champ)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleReinitLevelSetDRT %s : le champ %s est introuvable\n",
                         nom.c_str(), nomChamp.c_str());
  // The master's value decides for every process: the switches choose which
  // collective runs take place, and the factor must not depend on the
  // partition.
  return premiereValeurDuMaitre(*champ, nomChamp);
}

std::vector<ModeleReinitLevelSetDRT::FonctionLevelSet> ModeleReinitLevelSetDRT::listeFonctions() const
{
  auto parametre = [&](const std::string& n) -> Champ_Par* {
    return n.empty() ? nullptr : donneChampParametre(n.c_str());
  };
  auto fonction = [&](Champ_Par* levelSet, const std::string& suffixe) {
    verifieChampNoeuds(levelSet, nomLevelSet + suffixe, "level set");
    Champ_Par* solution = nomSolution.empty() ? nullptr : donneChampLocal((nomSolution + suffixe).c_str());
    verifieChampNoeuds(solution, nomSolution + suffixe, "solution");
    Champ_Par* coupure = nomCoupure.empty() ? nullptr : parametre(nomCoupure + suffixe);
    return FonctionLevelSet{levelSet, coupure, solution};
  };
  std::vector<FonctionLevelSet> fonctions;
  if (Champ_Par* levelSet = parametre(nomLevelSet)) {
    fonctions.push_back(fonction(levelSet, ""));
    return fonctions;
  }
  if (nomLevelSet.empty()) return fonctions;
  // The numbered family, up to its first missing member.
  for (int k = 0;; ++k) {
    const std::string suffixe = "_" + std::to_string(k);
    Champ_Par* levelSet = parametre(nomLevelSet + suffixe);
    if (!levelSet) break;
    // A switch holding 0 skips its function; the numbering goes on (the
    // master's switch decides for all).
    const Champ_Par* choix = nomChoix.empty() ? nullptr : parametre(nomChoix + suffixe);
    if (choix && premiereValeur(choix, nomChoix + suffixe) == 0) continue;
    fonctions.push_back(fonction(levelSet, suffixe));
  }
  return fonctions;
}

void ModeleReinitLevelSetDRT::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  const std::vector<FonctionLevelSet> fonctions = listeFonctions();
  const double facteur = nomFacteur.empty() ? 1.0 : premiereValeur(donneChampParametre(nomFacteur.c_str()), nomFacteur);
  for (const FonctionLevelSet& f : fonctions) reinitialise(f, facteur);

  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g (contour= %g, communication= %g, arbre= %g, distance= %g)\n",
                duree, tempsCumule, tempsContour, tempsCommunication, tempsArbre, tempsDistance);
}

void ModeleReinitLevelSetDRT::reinitialise(const FonctionLevelSet& f, double facteur)
{
  const MaillageT& m = *donnePartitionnement()->donneMaillage();
  const int d = m.donneDimension(), nv = m.donneNbSommets();
  const int tailleP = d * d;

  // Contour: the pieces of every own element, one after the other.
  double t = MPI_Wtime();
  f.levelSet->miseAJourRecouvrement();
  std::vector<double> pieces;
  {
    std::unique_ptr<Simplex> simplex(m.creeSimplex());
    std::unique_ptr<SimplexChampDefaut> valeurs(f.levelSet->creeSimplexChampVide());
    if (!simplex || !valeurs)
      ErreurFatale("Erreur : ModeleReinitLevelSetDRT %s : elements du maillage non pris en charge\n", nom.c_str());
    double X[4 * 3], phi[4], morceaux[2 * 3 * 3];
    for (int e = 0; e < m.nbElementsLocaux(); ++e) {
      m.remplitSimplex(e, simplex.get());
      f.levelSet->extraitSimplexChamp(e, valeurs.get());
      for (int v = 0; v < nv; ++v) {
        std::copy(simplex->donneNoeud(v), simplex->donneNoeud(v) + d, X + v * d);
        phi[v] = valeurs->getValeursNoeud(v)[0];
      }
      const int n = extraitContourElement(X, phi, nv, d, morceaux);
      pieces.insert(pieces.end(), morceaux, morceaux + n * tailleP);
    }
  }
  const std::size_t nbPieces = pieces.size() / tailleP;
  double maintenant = MPI_Wtime();
  tempsContour += maintenant - t;
  t = maintenant;

  // Boxes: the extent of the own pieces (all zeros without any), gathered.
  std::vector<double> boite(2 * d, 0.0);
  if (nbPieces > 0) {
    std::copy(pieces.begin(), pieces.begin() + d, boite.begin());
    std::copy(pieces.begin(), pieces.begin() + d, boite.begin() + d);
    for (std::size_t k = 0; k < pieces.size(); k += d)
      for (int i = 0; i < d; ++i) {
        boite[i] = std::min(boite[i], pieces[k + i]);
        boite[d + i] = std::max(boite[d + i], pieces[k + i]);
      }
  }
  std::vector<double> boites(static_cast<std::size_t>(2 * d) * nbProcesseurs());
  if (contexteParallele) {
    ++statistiquesEchanges().collectives;
    MPI_Allgather(boite.data(), 2 * d, MPI_DOUBLE, boites.data(), 2 * d, MPI_DOUBLE,
                  contexteParallele->donneCommunicateur());
  } else {
    boites = boite;
  }
  maintenant = MPI_Wtime();
  tempsCommunication += maintenant - t;
  t = maintenant;

  // Tree over the own pieces.
  std::vector<const double*> liste(nbPieces);
  for (std::size_t k = 0; k < nbPieces; ++k) liste[k] = pieces.data() + k * tailleP;
  const ArbreContour arbre(liste, 0, d);
  maintenant = MPI_Wtime();
  tempsArbre += maintenant - t;
  t = maintenant;

  // Distances, the factor at the cut-off, the sign of the level set.
  double r = DBL_MAX;
  if (f.coupure) {
    const double c = premiereValeur(f.coupure, f.coupure->donneNom());
    if (c > 0) r = c;
  }
  const std::vector<double> distances = calculeDistances(arbre, boites, *f.levelSet, r);
  for (int i = f.solution->getIndiceDebut(); i < f.solution->getIndiceFin(); ++i) {
    double v = distances[i];
    if (v == r) v *= facteur;
    if (f.levelSet->getValeur(i, 0) < 0) v = -v;
    f.solution->donneValeurs(i)[0] = v;
  }
  f.solution->miseAJourRecouvrement();
  tempsDistance += MPI_Wtime() - t;
}

std::vector<double> ModeleReinitLevelSetDRT::calculeDistances(const ArbreContour& arbre,
                                                              const std::vector<double>& boites,
                                                              const Champ_Par& levelSet, double r) const
{
  const MaillageT& m = *donnePartitionnement()->donneMaillage();
  const int n = m.donneNbNoeuds();
  const int d = m.donneDimension();
  const DistancePiece distancePiece = d == 2 ? distancePointSegment2D : distancePointTriangle3D;
  const auto distanceBoite = d == 2 ? distancePointBoite2D : distancePointBoite3D;

  // Nodes with |phi| >= r are settled at r; the others are searched, first
  // among the own pieces.
  std::vector<double> distances(static_cast<std::size_t>(n) + 1, r);
  std::vector<int> candidats;
  for (int j = 1; j <= n; ++j)
    if (std::fabs(levelSet.getValeur(j, 0)) < r) {
      distances[j] = arbre.distance(m.donneCoordonneesNoeud(j), distancePiece, r);
      candidats.push_back(j);
    }

  // The ring: at step s, this process asks the process s ranks ahead about
  // its nodes that may have a nearer piece there, and answers the process s
  // ranks behind.
  const int P = nbProcesseurs();
  if (P == 1) return distances;
  const int moi = contexteParallele->donneRang();
  const int enregistrement = d + 1; // the point, then its current distance
  std::vector<int> envoyes;
  std::vector<double> requetes, recues, reponses, retours;
  for (int s = 1; s < P; ++s) {
    const int destination = (moi + s) % P;
    const int source = (moi - s + P) % P;
    const double* boite = boites.data() + static_cast<std::size_t>(2 * d) * destination;
    envoyes.clear();
    for (int j : candidats) {
      const double b = distanceBoite(m.donneCoordonneesNoeud(j), boite);
      if (b <= distances[j] && b <= r) envoyes.push_back(j);
    }
    if (envoyes.size() > static_cast<std::size_t>(INT_MAX / enregistrement))
      ErreurFatale("Erreur : ModeleReinitLevelSetDRT %s : %zu noeuds a envoyer au processus %d\n", nom.c_str(),
                   envoyes.size(), destination);
    const int nbEnvoyes = static_cast<int>(envoyes.size());
    int mSortie = nbEnvoyes * enregistrement, mEntree = -1;
    echangeAnneau(&mSortie, 1, &mEntree, 1, MPI_INT, destination, source);
    if (mEntree < 0 || mEntree % enregistrement != 0)
      ErreurFatale("Erreur : ModeleReinitLevelSetDRT %s : le processus %d annonce %d valeurs de requetes (un multiple "
                   "positif de %d attendu)\n",
                   nom.c_str(), source, mEntree, enregistrement);

    requetes.resize(mSortie);
    for (int k = 0; k < nbEnvoyes; ++k) {
      const double* x = m.donneCoordonneesNoeud(envoyes[k]);
      std::copy(x, x + d, requetes.begin() + k * enregistrement);
      requetes[k * enregistrement + d] = distances[envoyes[k]];
    }
    recues.resize(mEntree);
    echangeAnneau(requetes.data(), mSortie, recues.data(), mEntree, MPI_DOUBLE, destination, source);

    // Each query bounded by the cut-off and by the distance its node has.
    const int nbRecues = mEntree / enregistrement;
    reponses.resize(nbRecues);
    for (int q = 0; q < nbRecues; ++q) {
      const double* y = recues.data() + q * enregistrement;
      reponses[q] = arbre.distance(y, distancePiece, y[d] < r ? y[d] : r);
    }
    retours.resize(nbEnvoyes);
    echangeAnneau(reponses.data(), nbRecues, retours.data(), nbEnvoyes, MPI_DOUBLE, source, destination);
    for (int k = 0; k < nbEnvoyes; ++k)
      if (distances[envoyes[k]] > retours[k]) distances[envoyes[k]] = retours[k];
  }
  return distances;
}

void enregistreModeleReinitLevelSetDRT() { new ModeleReinitLevelSetDRT(exemplaire); }
