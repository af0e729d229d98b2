#include "geometrie/ModeleDeGeometres.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/FormeNewDefaut.h"
#include "geometrie/Geometre.h"
#include "geometrie/GeometreAnalytique.h"
#include "geometrie/GeometreVER.h"
#include "geometrie/formes/FormesMaillage.h"
#include "champs/parallele/Champ_Par.h"
#include "modeles/ModeleDeMouvements.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The geometre named by `cle`; a name no model holds ends the run.
Geometre** geometreNomme(ManagerDeFichier& bloc, const std::string& cle, const char* genre)
{
  std::string nom;
  bloc.lireCleFormatee(nom, cle);
  Geometre** g = trouveGeometre(nom.c_str());
  if (!g || !*g) ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le %s %s n'existe pas!!!\n", genre, nom.c_str());
  return g;
}

} // namespace

ModeleDeGeometres::ModeleDeGeometres(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleDeGeometres::ModeleDeGeometres() = default;

ModeleDeGeometres::~ModeleDeGeometres()
{
  for (Geometre* g : geometresVariables) delete g;
}

ModeleDeGeometres::ModeleDeGeometres(ManagerDeFichier* b) : ModeleDeChamps(b)
{
  // Every process reads the same block: all stop here together.
  const bool maitre = estProcesseurMaitre();
  for (int i = 0; bloc->existeCle("Data.Geometre[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> g(bloc->creeManagerCle("Data.Geometre[%d]", i));
    std::string nomGeometre = g->donneNomCle() ? g->donneNomCle() : "";
    if (g->existeCle(std::string("Nom"))) g->lireCleFormatee(nomGeometre, std::string("Nom"));
    if (donneGeometre(nomGeometre.c_str()) || trouveGeometre(nomGeometre.c_str()))
      ErreurFatalePartagee(maitre, "Probleme : le geometre%s existe deja!!!\n", nomGeometre.c_str());
    Geometre* geometre = Geometre::creeGeometre(g.get());
    if (!geometre)
      ErreurFatalePartagee(maitre, "Erreur : ModeleDeGeometres %s : le bloc Data.Geometre[%d] (%s) n'a pas de "
                                   "\"Type\"\n",
                           nom.c_str(), i, nomGeometre.c_str());
    geometresVariables.push_back(geometre);
    std::vector<std::string> flags;
    for (int j = 0; g->existeCle("NomFlag[%d]", j); ++j) {
      std::string flag;
      g->lireCleFormatee(flag, "NomFlag[%d]", j);
      flags.push_back(flag);
    }
    nomsFlags.push_back(std::move(flags));
  }
}

Geometre** ModeleDeGeometres::donneGeometre(const char* nomGeometre)
{
  for (Geometre*& g : geometresVariables)
    if (g && g->donneNom() == nomGeometre) return &g;
  return nullptr;
}

void ModeleDeGeometres::MiseEnRelation()
{
  ModeleDeChamps::MiseEnRelation();
  const bool maitre = estProcesseurMaitre();
  modelesMouvement.clear();
  for (int i = 0; bloc->existeCle("Dependance.Modele[%d]", i); ++i) {
    std::string nomModele;
    bloc->lireCleFormatee(nomModele, "Dependance.Modele[%d]", i);
    Modele* m = trouveModele(nomModele.c_str());
    if (!m) ErreurFatalePartagee(maitre, "Probleme : le modele %s n'existe pas !\n", nomModele.c_str());
    auto* mouvements = dynamic_cast<ModeleDeMouvements*>(m);
    if (!mouvements)
      ErreurFatalePartagee(maitre, "Probleme : le modele %s n'a pu être casté en ModeleDeMouvements\n",
                           nomModele.c_str());
    modelesMouvement.push_back(mouvements);
  }
  const auto ajoute = [&](std::vector<Geometre**>& liste, Geometre** g, const char* genre) {
    if (std::find(liste.begin(), liste.end(), g) == liste.end())
      liste.push_back(g);
    else if (maitre)
      std::printf("Attention : le Geometre %s %s existe deja!!!\n", genre, (*g)->donneNom().c_str());
  };
  for (int i = 0; bloc->existeCle("Dependance.Geometre[%d]", i); ++i)
    ajoute(geometresParametres, geometreNomme(*bloc, cheminFormate("Dependance.Geometre[%d]", i), "geometre"),
           "parametre");
  for (int i = 0; bloc->existeCle("DependanceModifiable.Geometre[%d]", i); ++i) {
    Geometre** g = geometreNomme(*bloc, cheminFormate("DependanceModifiable.Geometre[%d]", i), "Geometre");
    if (std::find(geometresParametres.begin(), geometresParametres.end(), g) == geometresParametres.end())
      geometresParametres.push_back(g);
    ajoute(geometresModifiables, g, "modifiable");
  }
}

void ModeleDeGeometres::Activation()
{
  ModeleDeChamps::Activation();
  // The frame of the first listed motion model that bears the name.
  const auto repereNomme = [&](const std::string& nomRepere) {
    for (ModeleDeMouvements* m : modelesMouvement)
      if (m->donneRepere() && m->donneRepere()->donneNom() == nomRepere) return m->donneRepere();
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le repère %s n'existe pas!!!\n", nomRepere.c_str());
    return static_cast<RepereDefaut*>(nullptr);
  };
  for (Geometre* g : geometresVariables) {
    if (auto* analytique = dynamic_cast<GeometreAnalytique*>(g))
      analytique->setRepere(repereNomme(analytique->donneNomRepere()));
    else if (auto* ver = dynamic_cast<GeometreVER*>(g))
      ver->setRepere(repereNomme(ver->donneNomRepere()));
  }
  // The flag fields of the mesh shapes are parameters of this model.
  auto flags = nomsFlags.begin();
  for (Geometre* g : geometresVariables) {
    const std::vector<std::string>& noms = *flags++;
    auto* analytique = dynamic_cast<GeometreAnalytique*>(g);
    if (!analytique || noms.empty() || !dynamic_cast<FormeNewMaillageBis*>(analytique->donneForme())) continue;
    for (const std::string& flag : noms)
      if (!donneChampParametre(flag.c_str()))
        ErreurFatalePartagee(estProcesseurMaitre(), "Le champ %s n'est pas paramètre du modèle %s\n", flag.c_str(),
                             nom.c_str());
  }
  for (Geometre* g : geometresVariables) g->activation();
}

void ModeleDeGeometres::Resoudre()
{
  Modele::Resoudre();
  // The current values of the flag fields go to their mesh shapes.
  auto flags = nomsFlags.begin();
  for (Geometre* g : geometresVariables) {
    const std::vector<std::string>& noms = *flags++;
    auto* analytique = dynamic_cast<GeometreAnalytique*>(g);
    auto* forme = analytique ? dynamic_cast<FormeNewMaillageBis*>(analytique->donneForme()) : nullptr;
    if (!forme || noms.empty()) continue;
    // The shape's mesh is whole on every process, a flag field lives on the
    // distributed mesh: the skip test would read other nodes' flags on each
    // part. Only one process numbers both alike.
    int nbProc = 1;
    if (communicateurProcessus() != MPI_COMM_NULL) MPI_Comm_size(communicateurProcessus(), &nbProc);
    if (nbProc > 1)
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : ModeleDeGeometres %s : les drapeaux %s d'une forme de maillage ne se lisent que "
                           "sur un processus (%d ici)\n",
                           nom.c_str(), noms.front().c_str(), nbProc);
    // The slots, not the arrays: the shape reads the arrays afresh at every
    // search, so a flag field replaced before the next run is followed.
    std::vector<Champ_Par**> slots;
    for (const std::string& flag : noms) slots.push_back(donneSlotChampParametre(flag.c_str()));
    forme->fixeDrapeaux(std::move(slots));
  }
  // Collective for the shapes made of a mesh: every process runs this loop
  // over the same geometres, after every check above.
  for (Geometre* g : geometresVariables)
    if (auto* analytique = dynamic_cast<GeometreAnalytique*>(g))
      if (analytique->donneForme()) analytique->donneForme()->construitLocalisation();
}

void enregistreModeleDeGeometres()
{
  static ModeleDeGeometres prototype(exemplaire);
}
