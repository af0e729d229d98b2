/*
 * Reads the parts of a description and builds its analytic models and diagrams by their type word.
 * A prototype enters its family's registry when it is constructed; creeModele and creeDiagramme
 * find it there and let CloneMDF build the real object from the block. A model first knows its
 * diagram only by name, so lieDiagrammes must run before a calculation that uses the diagram.
 * State variables live in an array made on first write access.
 */
#include "materiaux/microsegregation/Microsegregation.h"

#include "donnees/Courbes.h"
#include "donnees/Fonction.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/microsegregation/PhaseThermo.h"
#include "materiaux/microsegregation/Zone.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"
#include "utilitaires/ZoneTableMulti.h"

#include <istream>

namespace Microsegregation {

void erreurDescription(const std::string& ligne)
{
  // The text goes in as an argument of "%s", so a percent sign in a name from the file is printed
  // as it is and not read as a format.
  ErreurFatalePartagee(estProcesseurMaitre(), "%s\n", ligne.c_str());
}

namespace {

void exigeCle(ManagerDeFichier& bloc, const std::string& cle, const std::string& contexte)
{
  // erreurDescription does not return, so the readers below may read the key straight after this
  // check.
  if (!bloc.existeCle(cle)) erreurDescription("Erreur: la cle " + cle + " n'existe pas. " + contexte);
}

} // namespace

void lireCleObligatoire(ManagerDeFichier& bloc, const std::string& cle, std::string& valeur,
                        const std::string& contexte)
{
  exigeCle(bloc, cle, contexte);
  bloc.lireCleFormatee(valeur, cle);
}

void lireCleObligatoire(ManagerDeFichier& bloc, const std::string& cle, int& valeur, const std::string& contexte)
{
  exigeCle(bloc, cle, contexte);
  bloc.lireCleFormatee(valeur, cle);
}

void lireCleObligatoire(ManagerDeFichier& bloc, const std::string& cle, double& valeur,
                        const std::string& contexte)
{
  exigeCle(bloc, cle, contexte);
  bloc.lireCleFormatee(valeur, cle);
}

std::vector<std::string> lireListeNoms(ManagerDeFichier& bloc, const std::string& cle)
{
  std::vector<std::string> noms;
  std::istream* flux = bloc.ouvreFluxCle(cle);
  // Words are split at blanks: "A B } C" gives A and B, while "B}" is one word and does not end
  // the list.
  std::string mot;
  while (*flux >> mot && mot != "}") noms.push_back(mot);
  bloc.fermeFlux(cle.c_str(), flux);
  return noms;
}

std::unique_ptr<Tabulation> lireTabulation(ManagerDeFichier& bloc, const std::string& cle, const std::string& quoi)
{
  std::unique_ptr<Fonction> fonction(creeFonctionTabulee(bloc, cle));
  // A null pointer also fails the cast, so no function at all and a function of another class end
  // with the same message.
  if (!dynamic_cast<CourbeTabuleeMulti*>(fonction.get()))
    erreurDescription("Erreur : microsegregation : la cle " + cle + " de " + quoi + " n'est pas une " +
                      CourbeTabuleeMulti::nomType);
  auto table = std::make_unique<Tabulation>(fonction->donneNbPoints(), fonction->donneNbEntrees(),
                                            fonction->donneNbSorties());
  table->setValeurs(fonction->donneAbscisses(), fonction->donneValeurs());
  return table;
}

// --- Analytic models ---------------------------------------------------------

RegistreParNom<Modele>& registreModeles()
{
  // Built on the first call, so a prototype constructed during static initialisation finds its
  // registry ready.
  static RegistreParNom<Modele> registre;
  return registre;
}

Modele::Modele(const char* type) { registreModeles().insere(type, this); }

Modele::Modele(ManagerDeFichier& bloc)
{
  lireCleObligatoire(bloc, "Nom", nom, "(Modele)");
  lireCleObligatoire(bloc, "Diagramme", nomDiagramme, "(Modele)");
  lireCleObligatoire(bloc, "NbPhases", nbPhases, "(Modele)");
  lireCleObligatoire(bloc, "NbSolutes", nbSolutes, "(Modele)");
}

Modele::~Modele() = default;

Modele* Modele::creeModele(const std::string& type, ManagerDeFichier& bloc)
{
  // prototypeDe ends the job for an unknown type, so the reference is valid here. The caller
  // receives a raw pointer.
  return prototypeDe(registreModeles(), type, "Erreur: le type de modele microsegregation '").CloneMDF(bloc);
}

void Modele::lieDiagrammes(const ListeDiagrammes& diagrammes)
{
  for (const auto& d : diagrammes)
    if (d->donneNom() == nomDiagramme) {
      // The first diagram with the name wins. The pointer does not own it, so the list must
      // outlive the model.
      diagramme = d.get();
      return;
    }
  erreurDescription("Erreur: le diagramme " + nomDiagramme + " defini dans " + nom + " n'existe pas");
}

const std::string& Modele::nomParametre(int k) const
{
  static const std::string aucune("_no_description_");
  return k >= 0 && k < static_cast<int>(descriptions.size()) ? descriptions[static_cast<std::size_t>(k)] : aucune;
}

double* Modele::variables()
{
  // nbVariables is virtual and cannot be asked from the base constructor, hence the late
  // allocation. A filled array is not resized here, so addresses given out earlier stay valid.
  if (etat.empty()) etat.assign(static_cast<std::size_t>(std::max(nbVariables(), 0)), 0.0);
  return etat.data();
}

// Unlike variable, this does not check k: the caller must keep it between 0 and nbVariables() - 1.
double* Modele::adresseVariable(int k) { return variables() + k; }

double Modele::variable(int k) const
{
  // Reading does not create the array: before the first write access every index gives 0.
  return k >= 0 && k < static_cast<int>(etat.size()) ? etat[static_cast<std::size_t>(k)] : 0.0;
}

// --- Diagrams ----------------------------------------------------------------

RegistreParNom<Diagramme>& registreDiagrammes()
{
  static RegistreParNom<Diagramme> registre;
  return registre;
}

Diagramme::Diagramme(const char* type) { registreDiagrammes().insere(type, this); }

Diagramme::Diagramme(ManagerDeFichier& bloc) { lireCleObligatoire(bloc, "Nom", nom, "(Diagramme)"); }

Diagramme::~Diagramme() = default;

Diagramme* Diagramme::creeDiagramme(const std::string& type, ManagerDeFichier& bloc)
{
  return prototypeDe(registreDiagrammes(), type, "Erreur: le type de Diagramme microsegregation '").CloneMDF(bloc);
}

void enregistreFamillesMicrosegregation()
{
  enregistreZones();
  enregistrePhasesThermo();
}

} // namespace Microsegregation
