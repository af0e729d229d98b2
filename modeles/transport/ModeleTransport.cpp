/*
 * Moves field values from a source mesh to a target mesh by way of location plans kept between
 * runs. The constructor reads settings and name lists, linking checks counts and names, and each
 * solve reads the relocation switch before choosing the plain or enriched route, which share one
 * routine. That routine checks the fields, builds a plan where needed, then interpolates each
 * source into its target. Decisions that lead to collective work are agreed across processes
 * first, so all of them must enter it together.
 */
#include <petscsys.h>

#include "modeles/transport/ModeleTransport.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

using KvPartitionnement::MaillageT;

ModeleTransport::ModeleTransport(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// Reads the optional transport settings, then the two name lists. Whether the lists agree with
// their announced counts is left to MiseEnRelation.
ModeleTransport::ModeleTransport(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  if (bloc->existeCle("Data")) {
    std::unique_ptr<ManagerDeFichier> data(bloc->creeManagerCle("Data"));
    if (data->existeCle("Transport.Methode")) data->lireCleFormatee(methode, "Transport.Methode");
    if (data->existeCle("Transport.Brique")) data->lireCleFormatee(brique, "Transport.Brique");
    if (data->existeCle("Transport.TailleMax")) {
      // Read as a signed int so that a negative entry is caught before conversion; -1 stored
      // directly in the unsigned member would become a huge size.
      int taille = 0;
      data->lireCleFormatee(taille, "Transport.TailleMax");
      if (taille < 0)
        ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle Transport.TailleMax du modele %s vaut %d\n",
                             nom.c_str(), taille);
      tailleMax = static_cast<unsigned>(taille);
    }
    if (data->existeCle("Transport.Epsilon")) data->lireCleFormatee(epsilon, "Transport.Epsilon");
    if (data->existeCle("Transport.OptionInOut")) data->lireCleFormatee(optionInOut, "Transport.OptionInOut");
    if (data->existeCle("Transport.OptionTransport"))
      data->lireCleFormatee(optionTransport, "Transport.OptionTransport");
    // The value goes into the same member as OptionTransport and replaces it, while the mere
    // presence of the key turns enrichment on. A value of 1 selects transport with centre values;
    // a value of 0 still selects the classical route, which ignores the flag.
    if (data->existeCle("Transport.EnrichTransport")) {
      data->lireCleFormatee(optionTransport, "Transport.EnrichTransport");
      enrichissement = 1;
    }
    if (data->existeCle("Transport.Relocalisation"))
      data->lireCleFormatee(champRelocalisation, "Transport.Relocalisation");
  }
  // The lists' warnings are printed whatever the verbose flag.
  ListesNomsChamps listes = lireListesNomsChamps(*bloc, nom.c_str(), false);
  // The announced counts are kept apart from the lists so that linking can compare them with the
  // names actually given.
  nbChampParametre = listes.nbParametres;
  nbChampSolution = listes.nbSolutions;
  nomsParametres = std::move(listes.parametres);
  nomsSolutions = std::move(listes.solutions);
}

// After these checks transporte can index the name lists by count and look fields up without
// testing for null.
void ModeleTransport::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  // Every process reads the same data file: the checks below fail alike
  // everywhere, and the master alone speaks.
  auto refuse = [&](const std::string& texte) {
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s (ModeleTransport) : %s\n", nom.c_str(),
                         texte.c_str());
  };
  if (static_cast<int>(nomsParametres.size()) != nbChampParametre)
    refuse("la cle Data.ChampParametre ne donne pas les " + std::to_string(nbChampParametre) + " noms annonces");
  if (static_cast<int>(nomsSolutions.size()) != nbChampSolution)
    refuse("la cle Data.ChampSolution ne donne pas les " + std::to_string(nbChampSolution) + " noms annonces");
  const bool avecCentres = optionTransport == 1 && enrichissement == 1;
  // With centre values the parameters are read two by two, so 4 names serve 2 solutions, and 5
  // names also make only 2 complete pairs.
  const int nbSources = avecCentres ? nbChampParametre / 2 : nbChampParametre;
  // Only options 0 and 1 transport anything, so the count matters for them alone. Spare parameters
  // are accepted; the first ones are used, in order.
  if ((optionTransport == 0 || optionTransport == 1) && nbChampSolution > nbSources)
    refuse(std::to_string(nbChampSolution) + " champs solutions pour " + std::to_string(nbSources) +
           (avecCentres ? " paires de champs parametres (source, valeurs aux centres)" : " champs parametres"));
  for (const std::string& n : nomsParametres)
    if (!donneChampParametre(n.c_str())) refuse("le champ " + n + " n'est pas un champ parametre (Dependance.Champ)");
  for (const std::string& n : nomsSolutions)
    if (!donneChampLocal(n.c_str())) refuse("le champ " + n + " n'est pas un champ propre, modifiable ou herite");
  if (!champRelocalisation.empty() && !donneChampParametre(champRelocalisation.c_str()))
    refuse("le champ " + champRelocalisation + " (Transport.Relocalisation) n'est pas un champ parametre");
}

// An option other than 0 or 1 transports nothing and adds zero to the accumulated time.
void ModeleTransport::Resoudre()
{
  Modele::Resoudre();
  if (!champRelocalisation.empty()) {
    const Champ_Par* champ = donneChampParametre(champRelocalisation.c_str());
    if (!champ || !champ->getValeurs())
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s : le champ %s n'a pas de valeurs\n",
                           nom.c_str(), champRelocalisation.c_str());
    // Entity 0 is the process's own first entry, so processes may read different values;
    // transporte checks that they agree. Truncation makes 0.9 count as 0, which keeps the plans.
    relocalisation = static_cast<int>(std::trunc(champ->getValeur(0, 0)));
  }
  double duree = 0.0;
  if (optionTransport == 0)
    duree = transporteClassique();
  else if (optionTransport == 1)
    duree = transporteEnrichi();
  tempsCumule += duree;
  if (estProcesseurMaitre() && modeVerbeux)
    std::cout << "Temps de Resolution= " << duree << " soit cumule=" << tempsCumule << std::endl;
}

double ModeleTransport::transporte(bool enrichie)
{
  const double t0 = MPI_Wtime();
  // Clearing these marks does not discard the stored locations. It only says that no plan has been
  // built in this run, so that with the switch on, the first target of each kind rebuilds its plan
  // and later ones reuse it.
  planNoeuds.fait = 0;
  planElements.fait = 0;
  const bool maitreBavard = estProcesseurMaitre() && modeVerbeux;
  // Enrichment needs both the enriched route and the flag. Without the flag, the enriched route
  // can still search in passes.
  const bool avecCentres = enrichie && enrichissement == 1;
  if (enrichie && maitreBavard) {
    std::cout << "reading in-output parameters " << std::endl;
    std::cout << (avecCentres ? "ENRICHMENT TRANSPORTATION" : "CLASSICAL TRANSPORTATION ") << std::endl;
  }
  // Leaves before sources[0] and cibles[0] are read, since both lists would be empty.
  if (nbChampSolution == 0) return MPI_Wtime() - t0;

  // Sources (with their centre values), targets and both meshes. The field
  // names were checked at link; what a field holds is known only now, and
  // may change with every remeshing of either mesh.
  auto refuse = [&](const std::string& texte) {
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : le modele %s (ModeleTransport) : %s\n", nom.c_str(),
                         texte.c_str());
  };
  // Returns the mesh of a field after checking partition, mesh and values; the final dereference
  // relies on refuse not returning.
  auto maillageDe = [&](const Champ_Par* champ) -> MaillageT* {
    Partitionnement* p = champ->getPartitionnement();
    if (!p || !p->donneMaillage() || !champ->getValeurs()) refuse("le champ " + std::string(champ->donneNom()) + " n'a pas de maillage ou pas de valeurs");
    return p->donneMaillage();
  };
  std::vector<Champ_Par*> sources, centres, cibles;
  for (int i = 0; i < nbChampSolution; ++i) {
    // With centre values, solution 1 takes parameter 2 as its source and parameter 3 as its
    // centres; without them it takes parameter 1.
    const int s = avecCentres ? 2 * i : i;
    sources.push_back(donneChampParametre(nomsParametres[s].c_str()));
    centres.push_back(avecCentres ? donneChampParametre(nomsParametres[s + 1].c_str()) : nullptr);
    cibles.push_back(donneChampLocal(nomsSolutions[i].c_str()));
  }
  // The first pair fixes both meshes, and the loop below holds every other pair to them. One plan
  // per kind can serve all the targets only under this condition.
  MaillageT* source = maillageDe(sources[0]);
  MaillageT* cible = maillageDe(cibles[0]);
  // The plan stores barycentric coordinates using the target's vertex count and applies them to
  // source elements, so the two counts must match.
  if (source->donneDimension() != cible->donneDimension() || source->donneNbSommets() != cible->donneNbSommets())
    refuse("les maillages source et cible n'ont pas la meme dimension ou le meme type d'elements");
  for (int i = 0; i < nbChampSolution; ++i) {
    const std::string paire = std::string(sources[i]->donneNom()) + " -> " + cibles[i]->donneNom();
    if (maillageDe(sources[i]) != source || maillageDe(cibles[i]) != cible)
      refuse("les sources doivent partager un maillage et les cibles un autre (" + paire + ")");
    // Interpolation writes as many components as the target has, from values laid out with the
    // source's count.
    if (sources[i]->getNbComposantes() != cibles[i]->getNbComposantes())
      refuse("la source et la cible " + paire + " n'ont pas le meme nombre de composantes");
    // A centre value is looked up by source element number and copied over one vertex's
    // components, hence the three conditions: source mesh, element support, matching components.
    if (centres[i] && (maillageDe(centres[i]) != source || centres[i]->getSupport() != SupportP0 ||
                       centres[i]->getNbComposantes() != cibles[i]->getNbComposantes()))
      refuse("le champ " + std::string(centres[i]->donneNom()) +
             " doit etre un champ par element du maillage source avec les composantes de la cible " +
             cibles[i]->donneNom());
  }

  // The switch is taken together: a relocating run makes a locator, which
  // may be collective.
  const ContexteParallele& ctx = *contexteParallele;
  // One maximum over x and -x yields both the largest and the smallest value. If processes hold 0
  // and 1, the result is {1, 0}: largest 1, smallest 0, so they disagree.
  int bornes[2] = {relocalisation, -relocalisation};
  MPI_Allreduce(MPI_IN_PLACE, bornes, 2, MPI_INT, MPI_MAX, ctx.donneCommunicateur());
  if (bornes[0] != -bornes[1])
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le modele %s : le champ %s ne donne pas la meme relocalisation sur tous les "
                         "processus\n",
                         nom.c_str(), champRelocalisation.c_str());
  bool localisationFaite = false;
  // Builds the source locator and notes it, so that a node plan and an element plan made in the
  // same call share it.
  auto relocalise = [&] {
    source->creeLocalisation(methode, brique, "Volume", static_cast<int>(tailleMax), epsilon);
    localisationFaite = true;
  };
  if (relocalisation != 0) relocalise();

  for (int i = 0; i < nbChampSolution; ++i) {
    Champ_Par* S = sources[i];
    Champ_Par* T = cibles[i];
    // Ghost values of the source are refreshed before interpolation, since an element found here
    // may have vertices owned by another process.
    S->miseAJourRecouvrement();
    const int genre = T->getEntite();
    // Kind 0 is nodes and anything else goes to the element plan, so targets of one kind share
    // their locations.
    PlanTransport& plan = genre == 0 ? planNoeuds : planElements;
    // A plan is built once per kind in a relocating run, and whenever the
    // one kept does not fit this target; the decision is taken together,
    // since every process must build at the same point.
    int construire = (relocalisation != 0 && !plan.fait) ||
                     !plan.convient(*cible, T->getIndiceDebut(), T->getIndiceFin(), *source);
    // The maximum makes every process build as soon as one must. Building exchanges boxes and
    // points among all processes, so a process that skipped it would leave the others waiting.
    MPI_Allreduce(MPI_IN_PLACE, &construire, 1, MPI_INT, MPI_MAX, ctx.donneCommunicateur());
    if (construire) {
      // A plan built in a run that keeps its plans (a first run, or a mesh
      // that changed) still makes its locator first.
      if (!localisationFaite) relocalise();
      RechercheTransport recherche;
      // This may be null on a process; the plan then falls back on the mesh's own element search
      // there.
      recherche.localisation = source->donneLocalisation();
      recherche.optionInOut = optionInOut;
      // Passes are merely allowed here: the plan uses them only when optionInOut is at least 2,
      // with a strict first pass before the relaxed ones.
      recherche.parPasses = enrichie;
      recherche.enrichissement = avecCentres;
      plan.construit(*cible, genre, T->getIndiceDebut(), T->getIndiceFin(), *source, recherche);
    }
    // Runs whether the plan is new or kept. A nonzero optionInOut leaves the old target value at
    // points no element was found for, while 0 writes zero there.
    plan.interpole(*S, centres[i], *T, optionInOut);
  }
  return MPI_Wtime() - t0;
}

void enregistreModeleTransport() { new ModeleTransport(exemplaire); }
