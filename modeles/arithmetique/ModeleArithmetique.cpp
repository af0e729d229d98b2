#include "modeles/arithmetique/ModeleArithmetique.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/Collectif.h"
#include "donnees/ManagerDeFichier.h"
#include "modeles/ModeleMaillage.h"
#include "modeles/arithmetique/OperateursArithmetiques.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EvaluateurExpression.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const operateurExpression = "=expr";

ModeleMaillage* modeleMaillage(const std::string& nom)
{
  return dynamic_cast<ModeleMaillage*>(trouveModele(nom.c_str()));
}

// The next word of a key's value, and how far the read went past the value's
// end (ManagerDeFichier::mesureDepassement: 0 inside, -1 at the end of the
// input); false when no word is left.
bool motSuivant(std::istream& flux, ManagerDeFichier& cle, std::string& mot, int& depassement)
{
  if (!(flux >> mot)) return false;
  depassement = cle.mesureDepassement(flux);
  return true;
}

// The words of the expression up to the first "}", joined by blanks; false
// when the key's value ends without one. The value ends where the key's
// ending tag begins (`limite`): a "}" there (the key's closing brace) or
// before it closes the expression, a word that runs past it does not.
bool lireExpression(std::istream& flux, std::streamoff limite, std::string& expression)
{
  std::string mot;
  while (flux >> mot) {
    const std::streamoff fin = flux.eof() ? limite : static_cast<std::streamoff>(flux.tellg());
    const std::size_t accolade = mot.find('}');
    if (accolade == std::string::npos) {
      if (fin > limite) return false;
      expression += mot + " ";
      continue;
    }
    if (fin - static_cast<std::streamoff>(mot.size() - accolade) > limite) return false;
    expression += mot.substr(0, accolade);
    return true;
  }
  return false;
}

// Whether S can be read at every own entity of T: the same entities, or a
// single value for the whole domain.
bool memeSupport(const Champ_Par& T, const Champ_Par& S)
{
  if (S.estConstant()) return S.getNbTotal() >= 1 && S.getValeurs() != nullptr;
  return S.getSupport() == T.getSupport() && S.getIndiceDebut() == T.getIndiceDebut() &&
         S.getIndiceFin() == T.getIndiceFin() && (S.getIndiceFin() == 0 || S.getValeurs() != nullptr);
}

// Whether the raw positions of T and S name the same entities.
bool memesValeursScalaires(const Champ_Par& T, const Champ_Par& S)
{
  return T.getNbComposantes() == 1 && S.getNbComposantes() == 1 && S.getSupport() == T.getSupport() &&
         S.getIndiceDebut() == T.getIndiceDebut() && S.getIndiceFin() == T.getIndiceFin();
}

} // namespace

ModeleArithmetique::ModeleArithmetique(Exemplaire e) : ModeleDeChamps(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleArithmetique::ModeleArithmetique() = default;

ModeleArithmetique::ModeleArithmetique(ManagerDeFichier* bloc_) : ModeleDeChamps(bloc_) {}

void ModeleArithmetique::Activation()
{
  ModeleDeChamps::Activation();
  operationsChamps.clear();
  operationsMaillages.clear();
  for (int n = 0; bloc->existeCle("Operation[%d]", n); ++n) n = lireOperation(n);
}

int ModeleArithmetique::finValeurCle(int n, int& dernier) const
{
  // A "," inside a value starts another value of the key, listed as the next
  // entry: an expression such as max(a, b) runs on through the values that
  // follow its entry with nothing but commas and blanks between them.
  std::unique_ptr<ManagerDeFichier> cle(bloc->creeManagerCle("Operation[%d]", n));
  const std::string fichier = cle->donneNomFichier();
  std::int32_t fin = cle->finValeur();
  dernier = n;
  for (int m = n + 1; bloc->existeCle("Operation[%d]", m); ++m) {
    std::unique_ptr<ManagerDeFichier> suite(bloc->creeManagerCle("Operation[%d]", m));
    if (suite->donneNomFichier() != fichier || suite->debutValeur() < fin) break;
    std::unique_ptr<std::istream> flux(bloc->ouvreFluxCle("Operation[%d]", n));
    std::string entre(static_cast<std::size_t>(suite->debutValeur() - fin), '\0');
    flux->seekg(fin);
    flux->read(entre.data(), static_cast<std::streamsize>(entre.size()));
    bool virgules = static_cast<bool>(*flux);
    for (char c : entre) virgules = virgules && (c == ',' || std::isspace(static_cast<unsigned char>(c)));
    if (!virgules) break;
    fin = suite->finValeur();
    dernier = m;
  }
  return fin;
}

int ModeleArithmetique::lireOperation(int n)
{
  std::unique_ptr<ManagerDeFichier> cle(bloc->creeManagerCle("Operation[%d]", n));
  std::unique_ptr<std::istream> flux(bloc->ouvreFluxCle("Operation[%d]", n));
  Operation lue;
  int depassement = 0;
  // Reads never run past the value: what follows belongs to other keys.
  bool complete = motSuivant(*flux, *cle, lue.cible, depassement) && depassement <= 0 &&
                  motSuivant(*flux, *cle, lue.operateur, depassement) && depassement <= 0;
  int dernier = n;
  if (complete && lue.operateur == operateurExpression) {
    const std::streamoff limite = finValeurCle(n, dernier);
    if (!lireExpression(*flux, limite, lue.operande))
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : Operation[%d] : expression sans }\n", n);
  } else if (complete) {
    complete = motSuivant(*flux, *cle, lue.operande, depassement) && depassement <= 0;
  }
  if (!complete)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : Operation[%d] du modele %s : il faut une cible, un operateur et un operande\n", n,
                         nom.c_str());
  // The expression's names are looked up when it runs.
  if (lue.operateur == operateurExpression)
    operationsChamps.push_back(lue);
  else
    resoutNoms(n, lue);
  return dernier;
}

void ModeleArithmetique::resoutNoms(int n, const Operation& lue)
{
  const bool cibleTrouvee = donneChampLocal(lue.cible.c_str()) != nullptr;
  const bool operandeTrouvee = donneChampParametre(lue.operande.c_str()) != nullptr;
  // A name with no field stands for its family name_0, name_1 ...
  const Familles cibles = developpeFamilles({lue.cible}, false);
  const Familles operandes = developpeFamilles({lue.operande}, true);
  const int nbCibles = cibles.tailles[0], nbOperandes = operandes.tailles[0];

  std::string messages;
  auto erreurCible = [&] {
    messages += "Probleme : le champ " + lue.cible + " n'est pas un champ modifiable du modele!!!\n";
  };
  auto erreurOperande = [&] {
    messages += "Probleme : le champ " + lue.operande + " ne fait pas parti des champs parametres du modele!!!\n";
  };
  auto ajoute = [&](const Champ_Par* cible, const Champ_Par* operande) {
    operationsChamps.push_back({cible->donneNom(), lue.operateur, operande->donneNom()});
  };

  if (cibleTrouvee || operandeTrouvee) {
    if (nbCibles == 0) erreurCible();
    if (nbOperandes == 0) erreurOperande();
    // One field on one side: it meets every member of the other side's family.
    for (int k = 0; messages.empty() && k < nbCibles * nbOperandes; ++k)
      ajoute(cibles.champs[cibleTrouvee ? 0 : k], operandes.champs[operandeTrouvee ? 0 : k]);
  } else if (nbCibles == nbOperandes && nbCibles > 0) {
    for (int k = 0; k < nbCibles; ++k) ajoute(cibles.champs[k], operandes.champs[k]);
  } else if (nbCibles != nbOperandes) {
    if (nbCibles == 0) erreurCible();
    if (nbOperandes == 0) erreurOperande();
    messages += "Probleme : le champ " + lue.cible + " et le champ " + lue.operande + " n'ont pas la même taille!!!\n";
  } else if (modeleMaillage(lue.cible) && modeleMaillage(lue.operande)) {
    operationsMaillages.push_back(lue);
  } else {
    erreurCible();
    erreurOperande();
    for (const std::string* nomMaillage : {&lue.cible, &lue.operande})
      if (!modeleMaillage(*nomMaillage))
        messages += "Probleme : le maillage " + *nomMaillage + " ne fait pas parti des maillages variables du modele!!!\n";
  }
  if (!messages.empty())
    ErreurFatalePartagee(estProcesseurMaitre(), "%sErreur : Operation[%d] du modele %s\n", messages.c_str(), n,
                         nom.c_str());
}

void ModeleArithmetique::Resoudre()
{
  Modele::Resoudre();
  for (const Operation& operation : operationsMaillages) executeOperationMaillage(operation);
  for (Operation& operation : operationsChamps) executeOperationChamp(operation);
}

namespace {

std::string messageSupports(const std::string& cible, const std::string& operande)
{
  return "Erreur : les champs " + cible + " et " + operande + " n'ont pas le meme support\n";
}

} // namespace

void ModeleArithmetique::exigeSupports(const Operation& operation, bool ok, const std::string& message) const
{
  // The first run decides together: a fault seen by any process ends the run
  // on all, the master naming it. Later runs meet the same fields unless a
  // holder replaced them; a fault then ends the job from where it is seen.
  if (!operation.supportsVerifies) {
    if (!collectif::accordCommun(ok)) ErreurFatalePartagee(estProcesseurMaitre(), "%s", message.c_str());
  } else if (!ok) {
    ErreurFatale("%s", message.c_str());
  }
}

void ModeleArithmetique::executeOperationChamp(Operation& operation)
{
  const std::string& o = operation.operateur;
  if (o == operateurExpression) {
    evalueExpression(operation);
    return;
  }
  Champ_Par* T = donneChampLocal(operation.cible.c_str());
  Champ_Par* S = donneChampParametre(operation.operande.c_str());
  const std::string libelle = "Operation " + operation.cible + " " + o + " " + operation.operande + " du modele " + nom;
  if (!T || !S)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : le champ %s n'existe plus\n", libelle.c_str(),
                         (!T ? operation.cible : operation.operande).c_str());

  if (arithmetique::estElementaire(o)) {
    exigeSupports(operation, memeSupport(*T, *S), messageSupports(operation.cible, operation.operande));
    arithmetique::appliqueElementaire(o, *T, *S);
  } else if (arithmetique::estBrut(o)) {
    exigeSupports(operation, memesValeursScalaires(*T, *S), messageSupports(operation.cible, operation.operande));
    arithmetique::appliqueBrut(o, *T, *S);
  } else if (o == "FindSurface" || o == "FindVolume") {
    Partitionnement* p = donnePartitionnement();
    exigeSupports(operation, p && p->donneMaillage() && S->getSupport() == SupportP1 && S->getPartitionnement() == p,
                 "Erreur : " + libelle + " : il faut un champ aux noeuds du maillage du modele\n");
    exigeSupports(operation, T->estConstant(), "Erreur : " + libelle + " : la cible doit etre un champ constant (P0C)\n");
    // The integrals read the ghost nodes' values.
    S->miseAJourRecouvrement();
    const KvPartitionnement::MaillageT& m = *p->donneMaillage();
    *T->getAdresseValeur(0, 0) = o == "FindSurface" ? arithmetique::surfacePositive(m, *S)
                                                   : arithmetique::volumePositif(m, *S);
  } else if (o == "=Sym") {
    S->setTenseurSymetrique(T);
  } else if (o == "=DeSym") {
    S->setTenseurNonSymetrique(T);
  } else if (o == "=P1toP0C") {
    if (!collectif::accordCommun(arithmetique::P1versP0C(*T, *S)))
      ErreurFatalePartagee(true, "! la fonction P1toP0C ne marche que pour des maillages  Sequentiel= 1 \nErreur : %s\n",
                           libelle.c_str());
  } else if (o == "=Index") {
    arithmetique::index(*T);
  } else if (o == "sumvec=") {
    exigeSupports(operation, T->estConstant() && S->estConstant(),
                 "Erreur : " + libelle + " : la cible et l'operande doivent etre des champs constants (P0C)\n");
    arithmetique::sommeVecteur(*T, *S);
  } else if (o == "Prolonge") {
    T->Prolonge();
  } else {
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Attention : je ne comprends pas l'operation %s !!!\nErreur!\nErreur : %s : operateur inconnu\n",
                         o.c_str(), libelle.c_str());
  }
  operation.supportsVerifies = true;
  T->miseAJourRecouvrement();
}

void ModeleArithmetique::evalueExpression(Operation& operation)
{
  // Syntax errors end the run here, on every process.
  EvaluateurExpression evaluateur(operation.operande);
  Champ_Par* T = donneChampLocal(operation.cible.c_str());
  if (!T) ErreurFatalePartagee(true, "Erreur: le champ variable %s n'existe pas\n", operation.cible.c_str());
  std::vector<const Champ_Par*> variables;
  for (const std::string& variable : evaluateur.noms()) {
    const Champ_Par* S = donneChampParametre(variable.c_str());
    if (!S)
      ErreurFatalePartagee(true, "Erreur: le champ parametre %s n'existe pas (ou operation inconnue)\n",
                           variable.c_str());
    if (S->getNbComposantes() > 1)
      ErreurFatalePartagee(true, "Erreur: l'evaluation d'expression ne supporte que des champs scalaires (a ameliorer...)\n");
    exigeSupports(operation, memeSupport(*T, *S), messageSupports(operation.cible, variable));
    variables.push_back(S);
  }
  std::vector<double>& valeurs = evaluateur.valeurs();
  for (int i = T->getIndiceDebut(); i < T->getIndiceFin(); ++i) {
    for (std::size_t k = 0; k < variables.size(); ++k) valeurs[k] = variables[k]->getValeur(i, 0);
    *T->getAdresseValeur(i, 0) = evaluateur.evalue();
  }
  operation.supportsVerifies = true;
  T->miseAJourRecouvrement();
}

void ModeleArithmetique::executeOperationMaillage(const Operation& operation)
{
  if (operation.operateur != "=") {
    if (estProcesseurMaitre()) std::printf("Attention : je ne comprends pas l'operation %s !!!\n", operation.operateur.c_str());
    return;
  }
  ModeleMaillage* cible = modeleMaillage(operation.cible);
  ModeleMaillage* source = modeleMaillage(operation.operande);
  // The source's partitioning, asked for without becoming its dependent.
  Partitionnement** p = source ? source->donneMaillage(source->donneNom(), nullptr) : nullptr;
  const KvPartitionnement::MaillageT* m = p && *p ? (*p)->donneMaillage() : nullptr;
  exigeSupports(operation, cible && m, "Erreur : Operation " + operation.cible + " = " + operation.operande + " du modele " + nom +
                             " : le maillage source n'existe pas\n");
  double temps = 0.0;
  cible->remplaceMaillage(temps, *m);
  cible->creeChampsMaillage();
}

void enregistreModeleArithmetique() { new ModeleArithmetique(exemplaire); }
