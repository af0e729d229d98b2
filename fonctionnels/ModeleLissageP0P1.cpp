#include <petscsys.h>

#include "fonctionnels/ModeleLissageP0P1.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "donnees/ManagerDeFichier.h"
#include "fonctionnels/Patch.h"
#include "fonctionnels/RecouvrementPatchs.h"
#include "maillage/ListeEntiers.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>

// Refusals that depend on the data file only: every process meets them.
#define ARRET_LISSAGE(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace KvPartitionnement {

ModeleLissageP0P1::ModeleLissageP0P1(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleLissageP0P1::ModeleLissageP0P1() = default;

ModeleLissageP0P1::~ModeleLissageP0P1() = default;

ModeleLissageP0P1::ModeleLissageP0P1(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  const char* n = nom.c_str();
  if (!bloc->existeCle(std::string("Data.Patch")))
    ARRET_LISSAGE("Erreur : la cle Data.Patch n'existe pas (modele %s)\n", n);
  blocPatch.reset(bloc->creeManagerCle(std::string("Data.Patch")));
  ManagerDeFichier& p = *blocPatch;
  patch.reset(Patch::creePatch(blocPatch.get()));
  if (!patch) {
    std::string type;
    if (p.existeCle(std::string("Type"))) p.lireCleFormatee(type, std::string("Type"));
    ARRET_LISSAGE("Erreur : le patch \"%s\" (Data.Patch.Type) du modele %s n'existe pas\n", type.c_str(), n);
  }
  nbChampParametre = lireNombreChampsPatch(p, "NbChampParametre", false, n);
  nomsParametres = lireNomsChampsPatch(p, "ChampParametre", nbChampParametre, n);
  nbChampSolution = lireNombreChampsPatch(p, "NbChampSolution", true, n);
  nomsSolutions = lireNomsChampsPatch(p, "ChampSolution", nbChampSolution, n);
  if (p.existeCle(std::string("PatchSequentiel"))) p.lireCleFormatee(patchSequentiel, std::string("PatchSequentiel"));
  // The patch reads the element centres and the smoothed field at positions
  // 0 and 2, and writes A, B and E.
  if (p.existeCle(std::string("NbChampParametre")) && nbChampParametre < 3)
    ARRET_LISSAGE("Erreur : le modele %s demande trois champs parametres (Data.Patch.NbChampParametre vaut %d)\n", n,
                  nbChampParametre);
  if (nbChampSolution < 3)
    ARRET_LISSAGE("Erreur : le modele %s ecrit trois champs resultats (Data.Patch.NbChampSolution vaut %d)\n", n,
                  nbChampSolution);
  // A data file declares no node field as wide as A: a result name that no
  // field of the block bears (own, or named in its dependencies) becomes an
  // own node field of the model. It is made here, before the models link,
  // so that the later models that solve the systems find it whatever their
  // names; its width is known, and it is sized, at activation.
  for (int i = 0; i < 3 && i < static_cast<int>(nomsSolutions.size()); ++i) {
    const std::string& r = nomsSolutions[static_cast<std::size_t>(i)];
    if (donneChampLocal(r.c_str()) || nommeDansDependances(r)) continue;
    Champ_Par* c = creeChamp_ParVide(nullptr, "P1_Tenseur_Par", r.c_str(), 0, 0);
    if (!c) ErreurFatale("Erreur : le modele %s ne peut pas creer son champ resultat %s\n", n, r.c_str());
    ajouteChampVariable(c);
    resultatsPropres.push_back(c);
  }
}

bool ModeleLissageP0P1::nommeDansDependances(const std::string& champ) const
{
  for (const char* cle : {"Dependance.Champ[%d]", "DependanceModifiable.Champ[%d]"})
    for (int k = 0; bloc->existeCle(cle, k); ++k) {
      std::string nomChamp;
      bloc->lireCleFormatee(nomChamp, cle, k);
      if (nomChamp == champ) return true;
    }
  return false;
}

void ModeleLissageP0P1::Activation()
{
  // Checked first: the base's activation also needs the mesh for the
  // result fields the constructor made.
  Partitionnement* p = donnePartitionnement();
  MaillageT* m = p ? p->donneMaillage() : nullptr;
  if (!m) ARRET_LISSAGE("Erreur : le modele %s n'a pas de maillage (Dependance.Maillage)\n", nom.c_str());
  ModeleDeChamps::Activation();
  d = m->donneDimension();
  nv = m->donneNbSommets();
  patch->lireDonnees(d, nv, blocPatch.get());
  // The result fields made by the constructor take the system's sizes.
  const int tailles[3] = {patch->tailleMatrice(), patch->tailleSecondMembre(), patch->tailleSecondMembre()};
  for (int i = 0; i < 3 && i < static_cast<int>(nomsSolutions.size()); ++i) {
    Champ_Par* c = donneChampLocal(nomsSolutions[static_cast<std::size_t>(i)].c_str());
    if (std::find(resultatsPropres.begin(), resultatsPropres.end(), c) == resultatsPropres.end()) continue;
    c->setPartitionnement(p);
    c->fixeNbComposantes(tailles[i]);
    c->dimensionne();
  }
}

void ModeleLissageP0P1::Resoudre()
{
  Modele::Resoudre();
  const double debut = MPI_Wtime();
  double T1 = 0, T2 = 0, T3 = 0, T4 = 0, T5 = 0;

  std::vector<Champ_Par*> parametres = trouveChampsParametres(*this, nomsParametres);
  std::vector<Champ_Par*> resultats = trouveChampsVariables(*this, nomsSolutions);
  MaillageT& m = maillagePatchs(*this, parametres, resultats);
  Partitionnement* partitionnement = parametres[0]->getPartitionnement();
  const int N = m.donneNbNoeuds();
  const int G = m.nbNoeudsRecouvrement();
  const int nP = static_cast<int>(parametres.size());
  const int nR = static_cast<int>(resultats.size());
  // A count without its names leaves the list short: refused before any
  // field is written.
  if (nR < 3)
    ARRET_LISSAGE("Erreur : le modele %s ecrit trois champs resultats, Data.Patch.ChampSolution en nomme %d\n",
                  nom.c_str(), nR);
  // The three result fields hold exactly the patch's system.
  const int tailles[3] = {patch->tailleMatrice(), patch->tailleSecondMembre(), patch->tailleSecondMembre()};
  for (int i = 0; i < 3; ++i)
    if (resultats[static_cast<std::size_t>(i)]->getNbComposantes() != tailles[i])
      ARRET_LISSAGE("Erreur : le champ resultat %s du modele %s a %d composantes, le systeme du patch en demande %d\n",
                    resultats[static_cast<std::size_t>(i)]->donneNom(), nom.c_str(),
                    resultats[static_cast<std::size_t>(i)]->getNbComposantes(), tailles[i]);

  std::unique_ptr<Simplex> simplex(m.creeSimplex());
  if (!simplex) ErreurFatale("Erreur : le modele %s ne trouve pas la geometrie de ses elements\n", nom.c_str());
  std::vector<std::unique_ptr<SimplexChampDefaut>> jeux;
  std::vector<SimplexChampDefaut*> valeurs;
  for (Champ_Par* c : parametres) {
    jeux.emplace_back(c->creeSimplexChampVide());
    valeurs.push_back(jeux.back().get());
  }
  const int p = patch->donneProfondeur();
  std::vector<ListeEntiers> elements(static_cast<std::size_t>(p)), noeuds(static_cast<std::size_t>(p));

  auto systeme = [&](int k, int profondeur, const double* x, double& tempsPatch, double& tempsMatrices) {
    double t = MPI_Wtime();
    m.construirePatchs(k, profondeur, elements.data(), noeuds.data());
    tempsPatch += MPI_Wtime() - t;
    t = MPI_Wtime();
    patch->fixeCoordonneesNoeud(x, d);
    patch->compteCouches(elements.data(), noeuds.data());
    patch->concateneElements(elements.data(), noeuds.data());
    patch->assemblePatch(partitionnement, simplex.get(), nP, parametres.data(), valeurs.data());
    patch->stockeSysteme(nR, resultats.data(), k);
    tempsMatrices += MPI_Wtime() - t;
    for (ListeEntiers& l : elements) l.dimensionne(0, true);
    for (ListeEntiers& l : noeuds) l.dimensionne(0, true);
  };

  for (int k = 1; k <= N; ++k) systeme(k, p, m.donneCoordonneesNoeud(k), T1, T2);

  if (patchSequentiel == 0) {
    const int sA = patch->tailleMatrice();
    const int sB = patch->tailleSecondMembre();
    if (G > 0 && !m.donneCoordonneesExternes())
      ErreurFatale("Erreur : le modele %s : les noeuds fantomes n'ont pas de coordonnees\n", nom.c_str());
    for (int g = 0; g < G; ++g) {
      double tempsPatch = 0, tempsMatrices = 0;
      // The elements of this process around the ghost: layer 1 stays empty.
      systeme(N + 1 + g, 1, m.donneCoordonneesExternes() + static_cast<std::ptrdiff_t>(g) * d, tempsPatch,
              tempsMatrices);
      T1 += tempsPatch;
      T3 += tempsPatch;
      T2 += tempsMatrices;
      T4 += tempsMatrices;
    }
    const double t = MPI_Wtime();
    echangeSystemesRecouvrement(resultats, m, sA, sB);
    T5 = MPI_Wtime() - t;
  }

  afficheTempsPatchs(T1, T2, T3, T4, T5);
  const double duree = MPI_Wtime() - debut;
  tempsCumule += duree;
  if (modeVerbeux && estProcesseurMaitre() && affichage == 1)
    std::printf("Temps de Resolution= %g soit cumule=%g\n", duree, tempsCumule);
}

void ModeleLissageP0P1::echangeSystemesRecouvrement(std::vector<Champ_Par*>& resultats, const MaillageT& m, int sA,
                                                    int sB)
{
  Champ_Par** r = resultats.data();
  ajouteLignesRecouvrement(
    m, sA + sB,
    [&](int k, double* ligne) {
      patch->RenvoieALoc(r, ligne, sA, k);
      patch->RenvoieBLoc(r, ligne + sA, sB, k);
    },
    [&](int k, const double* ligne) {
      patch->AjouteAloc(r, ligne, sA, k);
      patch->AjouteBloc(r, ligne + sA, sB, k);
    },
    "ModeleLissageP0P1");
  // The ghost copies take the owners' whole systems.
  for (Champ_Par* c : resultats) c->miseAJourRecouvrement();
}

} // namespace KvPartitionnement

void enregistreModeleLissageP0P1() { new KvPartitionnement::ModeleLissageP0P1(exemplaire); }
