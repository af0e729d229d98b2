// petscsys.h first: the MPI calls then go through PETSc's logged wrappers.
#include <petscsys.h>

#include "parallele/migration/EtapeMigration.h"

#include "maillage/Tri.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/Vois.h"
#include "parallele/migration/Affinites.h"
#include "parallele/migration/Anneau.h"
#include "parallele/migration/BilansMigration.h"
#include "parallele/migration/ParametresAction.h"
#include "parallele/migration/Partenaires.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KvPartitionnement {

namespace {

bool parmi(int x, std::initializer_list<int> valeurs)
{
  return std::find(valeurs.begin(), valeurs.end(), x) != valeurs.end();
}

// The message refusing (affinity, choice, parameters), empty when the step can
// run. `ligne15` receives the line of a missing depth for strategy 15.
std::string refus(int amitie, int choix, const ParametresAction* parametres, std::string& ligne15)
{
  const bool avec15 = dynamic_cast<const ParametresAction15*>(parametres) != nullptr;
  char texte[256];
  ligne15.clear();
  if (amitie < 0 || amitie > 18 || amitie == 4 || amitie == 16) {
    std::snprintf(texte, sizeof texte, "Erreur : etapeMigration : pas de strategie d'amitie %d\n", amitie);
    return texte;
  }
  if ((amitie == 15 || choix == 15) && !avec15) {
    ligne15 = "Erreur l'action 15 15 necessite des Donnees de type ParametresAction15\n";
    std::snprintf(texte, sizeof texte,
                  "Erreur : etapeMigration : %s 15 demande des parametres ParametresAction15 (la profondeur)\n",
                  amitie == 15 ? "l'amitie" : "le choix");
    return texte;
  }
  // What each choice reads of its affinity stage.
  const char* requises = nullptr;
  bool accepte = true;
  if (choix == 3 || choix == 18) {
    accepte = parmi(amitie, {3, 18});
    requises = "3 ou 18";
  } else if (choix == 7) {
    accepte = amitie == 7;
    requises = "7";
  } else if (choix == 8) {
    accepte = parmi(amitie, {8, 10, 11, 12});
    requises = "8, 10, 11 ou 12";
  } else if (choix == 10) {
    accepte = amitie == 10;
    requises = "10";
  } else if (choix == 11 || choix == 12) {
    accepte = parmi(amitie, {11, 12});
    requises = "11 ou 12";
  } else if (choix == 17) {
    accepte = amitie == 17;
    requises = "17";
  } else if (choix == 6 || choix == 13) {
    accepte = parmi(amitie, {6, 10, 13, 18});
    requises = "6, 10, 13 ou 18";
  }
  if (!accepte) {
    std::snprintf(texte, sizeof texte,
                  "Erreur : etapeMigration : le choix %d ne peut suivre l'amitie %d (il lui faut l'amitie %s)\n", choix,
                  amitie, requises);
    return texte;
  }
  return std::string();
}

// What the processes learn together at a step's start, in one reduction:
// whether any refused the triple, whether any ghost list changed since its
// node sets were built, and how many processes are open to every other.
struct DebutEtape
{
  bool voisinsPerimes = false;
  int nbOuverts = 0;
};

// Every process checks the triple before the first message of the step; the
// ghost list it reads is prepared first when the mesh has none (no message).
DebutEtape debutEtape(MaillageT& m, int amitie, int choix, const ParametresAction* parametres, int drapeauVoisins)
{
  std::string ligne15;
  const std::string message = refus(amitie, choix, parametres, ligne15);
  if (message.empty() && !m.aInverse()) m.prepareMigration(0, nullptr);
  int sommes[3] = {message.empty() ? 0 : 1, message.empty() && !m.voisinsAJour() ? 1 : 0,
                   VoisF::estOuvert(m, drapeauVoisins) ? 1 : 0};
  MPI_Allreduce(MPI_IN_PLACE, sommes, 3, MPI_INT, MPI_SUM, contexteParallele->donneCommunicateur());
  if (sommes[0] > 0) {
    if (message.empty())
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : etapeMigration : strategies %d %d refusees par un autre "
                                                  "processus\n",
                           amitie, choix);
    ErreurFatalePartagee(estProcesseurMaitre(), "%s%s", ligne15.c_str(), message.c_str());
  }
  return DebutEtape{sommes[1] > 0, sommes[2]};
}

template <class T>
using Tableau = std::unique_ptr<T[]>;

// What the affinity stage leaves for the rest of the step: per neighbour, in
// the order of the neighbour list.
struct Voisinage
{
  int n = 0;
  std::vector<int> rangs;
  Tableau<float> amities;
  Tableau<int> elements, noeuds, poidsElements, poidsNoeuds, comptesPropres, comptesCandidats;
  Tableau<double> capacites;
  std::vector<int> orphelins;
  double moyennePoidsElements = 0.0, moyennePoidsNoeuds = 0.0, moyenneCapacite = 0.0;
};

// Labels and targets of strategies 7, 9, 13 and 15, and the used-node flags
// of strategy 17.
struct Travail
{
  std::vector<int> elements, noeuds, externes, drapeaux;
  int nbMorceaux = 0;

  // Sized to the mesh as it stands, new entries -1.
  void dimensionne(const MaillageT& m)
  {
    elements.resize(static_cast<std::size_t>(m.donneNbEntites(ELEMENTS)) + 1, -1);
    noeuds.resize(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, -1);
    externes.resize(static_cast<std::size_t>(m.nbNoeudsRecouvrement()) + 1, -1);
  }
  void libere()
  {
    elements = std::vector<int>();
    noeuds = std::vector<int>();
    externes = std::vector<int>();
  }
};

// The partner's figures, updated after the hand-over stage.
struct Partenaire
{
  int rang = -2;
  int elements = 0, noeuds = 0, poidsElements = 0, poidsNoeuds = 0;
  double capacite = 1.0;
  int comptePropre = 0, compteCandidat = 0, orphelins = 0;
};

// Counts of one stage on this process.
struct Bilan
{
  int elementsEnvoyes = 0, noeudsEnvoyes = 0, poidsElementsEnvoyes = 0, poidsNoeudsEnvoyes = 0;
  int elementsRecus = 0, noeudsRecus = 0, poidsElementsRecus = 0, poidsNoeudsRecus = 0;
};

bool listesPartageurs(int choix) { return choix == 6 || choix == 13 || choix == 18; }

// PETSc events of a step and of its two choice stages (-log_view, and the
// partitioning bench's step count and slowest stage). Registered on first
// use, after PETSc starts.
struct EvenementsEtape
{
  PetscLogEvent etape = 0, aller = 0, retour = 0, voisins = 0, amities = 0, transferts = 0;
  // The pieces of a transfer pass: the element tables grown for the records
  // announced, the element records, the ghost notices, the node sets, the node
  // records and the ghosts' new numbers.
  PetscLogEvent trReception = 0, trElements = 0, trAvis = 0, trEnsembles = 0, trNoeuds = 0, trNumeros = 0;
};
const EvenementsEtape& evenementsEtape()
{
  static const EvenementsEtape evenements = [] {
    EvenementsEtape e;
    PetscClassId classe = 0;
    if (PetscClassIdRegister("Migration", &classe) != 0 ||
        PetscLogEventRegister("EtapeMigration", classe, &e.etape) != 0 ||
        PetscLogEventRegister("ChoixAller", classe, &e.aller) != 0 ||
        PetscLogEventRegister("ChoixRetour", classe, &e.retour) != 0 ||
        PetscLogEventRegister("EtapeVoisins", classe, &e.voisins) != 0 ||
        PetscLogEventRegister("EtapeAmities", classe, &e.amities) != 0 ||
        PetscLogEventRegister("EtapeTransferts", classe, &e.transferts) != 0 ||
        PetscLogEventRegister("TransfReception", classe, &e.trReception) != 0 ||
        PetscLogEventRegister("TransfElements", classe, &e.trElements) != 0 ||
        PetscLogEventRegister("TransfAvis", classe, &e.trAvis) != 0 ||
        PetscLogEventRegister("TransfEnsembles", classe, &e.trEnsembles) != 0 ||
        PetscLogEventRegister("TransfNoeuds", classe, &e.trNoeuds) != 0 ||
        PetscLogEventRegister("TransfNumeros", classe, &e.trNumeros) != 0)
      ErreurFatale("Erreur : etapeMigration : les evenements PETSc ne s'enregistrent pas\n");
    return e;
  }();
  return evenements;
}

struct JournalEtapes
{
  bool actif = false;
  std::vector<DureesEtape> durees;
};
JournalEtapes& journalEtapes()
{
  static JournalEtapes journal;
  return journal;
}

void amities(MaillageT& m, double a, double b, int amitie, double fraction, const ParametresAction* parametres,
             Voisinage& v, Travail& w)
{
  const int n = v.n;
  const int* c = v.rangs.data();
  int *E = nullptr, *N = nullptr, *PE = nullptr, *PN = nullptr, *cp = nullptr, *cc = nullptr;
  double* capacites = nullptr;
  float* resultat = nullptr;
  auto etiquettes = [&] {
    w.dimensionne(m);
    return w.elements.data();
  };
  switch (amitie) {
  case 0: resultat = amitieCharge(a, b, n, c, E, N, m); break;
  case 1: resultat = amitieInterfacePenalisee(a, b, n, c, E, N, m); break;
  case 2: resultat = amitieProduit(a, b, n, c, E, N, m); break;
  case 3: resultat = amitieQualite(a, b, n, c, E, N, cp, cc, m); break;
  case 5: resultat = amitieInterfaceDominante(a, b, n, c, E, N, m); break;
  case 6:
    m.construitListesNoeudsExternes();
    resultat = amitieEquilibreNoeuds(a, b, n, c, E, N, m);
    break;
  case 7: {
    etiquettes();
    w.nbMorceaux = m.numeroteComposantes(w.elements.data(), w.noeuds.data(), w.externes.data());
    const int seuil = static_cast<int>((m.donneNbNoeuds() + m.donneNbEntites(ELEMENTS)) * fraction);
    resultat = amitieMorceaux(w.nbMorceaux, w.elements.data(), w.noeuds.data(), w.externes.data(), seuil, n, c, E, N,
                              m);
    break;
  }
  case 8:
    resultat = amitiePoids(a, b, n, c, E, N, PE, PN, v.moyennePoidsElements, v.moyennePoidsNoeuds, m);
    break;
  case 9:
    etiquettes();
    m.zonesInterfaces(w.elements.data(), w.noeuds.data(), w.externes.data());
    resultat = amitieDestinations(w.elements.data(), n, c, E, N, m);
    break;
  case 10:
    m.construitListesNoeudsExternes();
    resultat = amitiePoidsQualite(a, b, n, c, E, N, PE, PN, v.moyennePoidsElements, v.moyennePoidsNoeuds, m);
    break;
  case 11:
  case 12:
    resultat = amitieCapacite(1.0, a, b, n, c, E, N, PE, PN, capacites, v.moyennePoidsElements, v.moyennePoidsNoeuds,
                              v.moyenneCapacite, m);
    break;
  case 13:
    m.construitListesNoeudsExternes();
    etiquettes();
    m.zonesSommetsPartages(w.elements.data(), w.noeuds.data(), w.externes.data());
    resultat = amitieDestinations(w.elements.data(), n, c, E, N, m);
    break;
  case 14: resultat = amitieAnneau(a, b, n, c, E, N, m); break;
  case 15:
    etiquettes();
    m.zonesInterfacesProfondeur(w.elements.data(), w.noeuds.data(), w.externes.data(),
                                dynamic_cast<const ParametresAction15&>(*parametres).profondeur);
    resultat = amitieDestinations(w.elements.data(), n, c, E, N, m);
    break;
  case 17:
    w.drapeaux.assign(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, 0);
    v.orphelins.assign(static_cast<std::size_t>(n) + 1, 0);
    resultat = amitieNoeudsOrphelins(w.drapeaux.data(), n, c, E, N, v.orphelins.data(), m);
    break;
  case 18:
    m.construitListesNoeudsExternes();
    resultat = amitieQualiteUneSeuleFois(a, b, parametres, n, c, E, N, cp, cc, m);
    break;
  default: break; // refused before any message
  }
  v.amities.reset(resultat);
  v.elements.reset(E);
  v.noeuds.reset(N);
  v.poidsElements.reset(PE);
  v.poidsNoeuds.reset(PN);
  v.comptesPropres.reset(cp);
  v.comptesCandidats.reset(cc);
  v.capacites.reset(capacites);
}

// Weight sums in wrapping 32-bit arithmetic, as the affinities send them.
int sommeEnveloppee(const int* valeurs, int debut, int fin)
{
  std::uint32_t s = 0;
  for (int i = debut; i < fin; ++i) s += static_cast<std::uint32_t>(valeurs ? valeurs[i] : 1);
  return s <= 0x7fffffffu ? static_cast<int>(s) : -static_cast<int>(~s) - 1;
}

// The deciding side is the heavier one (for choice 13 the lighter one); on a
// tie the higher rank decides. Both processes of a pair compute opposite
// sides.
bool decide(const MaillageT& m, int choix, const Partenaire& q, const Travail& w)
{
  double d;
  if (choix == 3 || choix == 18) {
    d = static_cast<double>(q.comptePropre) - q.compteCandidat;
  } else if (choix == 17) {
    d = static_cast<double>(w.drapeaux.empty() ? 0 : w.drapeaux[0]) - q.orphelins;
  } else if (parmi(choix, {8, 10, 11, 12})) {
    const int* PoidN = m.donnePoidN();
    const int f = m.donnePremierIndice();
    const double propre = static_cast<double>(sommeEnveloppee(PoidN, f, f + m.donneNbNoeuds())) +
                          sommeEnveloppee(m.donnePoidE(), 0, m.donneNbEntites(ELEMENTS));
    d = propre - (static_cast<double>(q.poidsNoeuds) + q.poidsElements) / (q.capacite * q.capacite);
  } else {
    d = static_cast<double>(m.donneNbNoeuds()) + m.donneNbEntites(ELEMENTS) -
        (static_cast<double>(q.noeuds) + q.elements);
  }
  if (choix == 13) d = -d;
  return d > 0.0 || (d == 0.0 && m.donneRang() >= q.rang);
}

// Hand-over rule of the choice, on the handing side.
void regleAller(MaillageT& m, double b, int choix, ParametresAction* parametres, const Partenaire& q, Travail& w,
                Bilan& bilan, int* mE, int* mN)
{
  const int p = q.rang;
  int& nE = bilan.elementsEnvoyes;
  int& nN = bilan.noeudsEnvoyes;
  switch (choix) {
  case 1: m.bandeGains1(p, nE, nN, mE, mN); break;
  case 2: m.bandeGains2(p, nE, nN, mE, mN); break;
  case 3: m.bandeGains3(p, nE, nN, mE, mN); break;
  case 4:
  case 5:
  case 14: m.bandeVide(p, nE, nN, mE, mN); break;
  case 6:
    m.bandeGains6(p, nE, nN, mE, mN);
    m.libereListesNoeudsExternes();
    break;
  case 7: m.bandeParCible(p, nE, nN, mE, mN, w.nbMorceaux, w.elements.data(), w.noeuds.data()); break;
  case 8: m.choixParGains(p, nE, nN, mE, mN); break;
  case 9:
    w.dimensionne(m);
    m.zoneInterfacePartenaire(p, w.elements.data(), w.noeuds.data(), w.externes.data());
    m.bandeZone(p, nE, nN, mE, mN, w.nbMorceaux, w.elements.data(), w.noeuds.data());
    break;
  case 10:
    m.choixParGainsProfondeur(p, nE, nN, mE, mN, bilan.poidsElementsEnvoyes, bilan.poidsNoeudsEnvoyes, 2);
    m.libereListesNoeudsExternes();
    break;
  case 11:
  case 12:
    m.choixParGainsPonderes(p, b, nE, nN, mE, mN, bilan.poidsElementsEnvoyes, bilan.poidsNoeudsEnvoyes);
    break;
  case 13:
    w.dimensionne(m);
    m.zoneSommetsPartagesPartenaire(p, w.elements.data(), w.noeuds.data(), w.externes.data());
    m.bandeZoneElements(p, nE, nN, mE, mN, w.nbMorceaux, w.elements.data());
    break;
  case 15:
    w.dimensionne(m);
    m.zoneInterfacePartenaireProfondeur(p, w.elements.data(), w.noeuds.data(), w.externes.data(),
                                        dynamic_cast<ParametresAction15&>(*parametres).profondeur);
    m.bandeZone(p, nE, nN, mE, mN, w.nbMorceaux, w.elements.data(), w.noeuds.data());
    break;
  case 17: m.bandeNoeudsOrphelins(p, nN, mN, w.drapeaux.data()); break;
  case 18: {
    m.bandeVide(p, nE, nN, mE, mN);
    if (auto* unique = dynamic_cast<ParametresAction18*>(parametres))
      if (unique->autorise(p)) unique->interdit(p);
    m.libereListesNoeudsExternes();
    break;
  }
  default: break; // 16 and choices outside 1..18 choose nothing
  }
}

// Decision rule of the choice, on the deciding side; its count is not used.
void regleRetour(MaillageT& m, double a, double b, int choix, int drapeauVoisins, ParametresAction* parametres,
                 const Partenaire& q, const Voisinage& v, Travail& w, int* oE, int* oN)
{
  const int p = q.rang;
  const int Ep = q.elements, Np = q.noeuds, PEp = q.poidsElements, PNp = q.poidsNoeuds;
  const double TE = v.moyennePoidsElements, TN = v.moyennePoidsNoeuds, K = v.moyenneCapacite;
  switch (choix) {
  case 1: m.reaffectationGains1(a, b, p, Ep, Np, oE, oN); break;
  case 2: m.reaffectationGains2(a, b, p, Ep, Np, oE, oN); break;
  case 3: m.reaffectationGains3(a, b, p, Ep, Np, oE, oN); break;
  case 4: m.reaffectationGains4(a, b, p, Ep, Np, oE, oN); break;
  case 5:
    m.reaffectationGains5(a, b, p, Ep, Np, oE, oN, drapeauVoisins);
    m.reaffectationGains6(a, b, p, Ep, Np, oE, oN);
    m.libereListesNoeudsExternes();
    break;
  case 6:
    m.reaffectationGains6(a, b, p, Ep, Np, oE, oN);
    m.libereListesNoeudsExternes();
    break;
  case 7:
    // Targets of the entities held before the stage; the received ones stand
    // after them and are not read.
    w.dimensionne(m);
    m.reaffectationParCible(p, Ep, Np, oE, oN, w.nbMorceaux, w.elements.data(), w.noeuds.data());
    w.libere();
    break;
  case 8: m.affineParGains(a, b, p, PEp, PNp, oE, oN, TE, TN); break;
  case 9:
    w.libere();
    w.dimensionne(m);
    m.zoneInterfacePartenaire(p, w.elements.data(), w.noeuds.data(), w.externes.data());
    m.reaffectationZone(p, Ep, Np, oE, oN, w.nbMorceaux, w.elements.data(), w.noeuds.data());
    break;
  case 10: m.recroitDepuisGraine(a, b, p, Ep, Np, oE, oN, TE, TN, PEp, PNp); break;
  case 11: m.affineParGainsCapacites(a, b, p, Ep, Np, oE, oN, TE, TN, K, PEp, PNp, 1.0, q.capacite); break;
  case 12: m.redecoupeParCouches(p, oE, oN, TE, TN, K, PEp, PNp, 1.0, q.capacite); break;
  case 13:
    w.libere();
    w.dimensionne(m);
    m.zoneSommetsPartagesPartenaire(p, w.elements.data(), w.noeuds.data(), w.externes.data());
    m.reaffectationZoneElements(p, Ep, Np, oE, oN, w.nbMorceaux, w.elements.data());
    break;
  case 14: m.reaffectationAnneau(p, oE, oN, PEp, PNp); break;
  case 15:
    w.libere();
    w.dimensionne(m);
    m.zoneInterfacePartenaireProfondeur(p, w.elements.data(), w.noeuds.data(), w.externes.data(),
                                        dynamic_cast<ParametresAction15&>(*parametres).profondeur);
    m.reaffectationZone(p, Ep, Np, oE, oN, w.nbMorceaux, w.elements.data(), w.noeuds.data());
    break;
  case 17: {
    std::vector<int> drapeaux(static_cast<std::size_t>(m.donneNbNoeuds()) + 1, 0);
    m.reaffectationNoeudsOrphelins(p, drapeaux.data(), oN);
    break;
  }
  case 18:
    if (auto* unique = dynamic_cast<ParametresAction18*>(parametres)) {
      if (unique->autorise(p)) {
        m.reaffectationGains18(a, b, p, Ep, Np, oE, oN);
        unique->interdit(p);
      }
    } else {
      m.reaffectationGains18(a, b, p, Ep, Np, oE, oN);
    }
    break;
  default: break; // 16 and choices outside 1..18 choose nothing
  }
}

// What a transfer pass's processes learn before it: whether anything moves
// anywhere (the pass's one reduction) and, from neighbours only, which of the
// processes this one shares nodes with move elements or nodes, and which of
// those send nodes. A process that moves nothing sends nothing.
struct DecisionPasse
{
  bool globale = false;
  std::vector<int> bougent;        // ascending
  std::vector<int> envoientNoeuds; // ascending, part of bougent
};

constexpr int drapeauBouge = 1, drapeauEnvoieNoeuds = 2;
// Tags of the flags and of the relay below: under every tag of the exchanges
// and apart from the reverse-set consensus's. Consecutive passes alternate
// between the two flag tags: a process may start the next pass while a
// neighbour still probes in this one, never the one after (the reduction
// waits for all).
constexpr int etiquettesDrapeaux[2] = {1996, 1997};
constexpr int etiquetteRelais = 1995;
int nbDecisionsPasses = 0;

// Ranks of the node sets V and R together, ascending, without repeat.
std::vector<int> voisinsNoeuds(const MaillageT& m)
{
  std::vector<int> rangs;
  for (const Vois* v : {m.voisEnvoi(), m.voisReception()})
    for (int i = 0; v && i < v->donneNbVois(); ++i) rangs.push_back(v->donneVoisin(i));
  std::sort(rangs.begin(), rangs.end());
  rangs.erase(std::unique(rangs.begin(), rangs.end()), rangs.end());
  return rangs;
}

// A moving process sends its flag to each process it shares nodes with by a
// synchronous send, and enters the pass's reduction once they were all
// received; every process takes the flags that arrive until the reduction
// completes, after which none is in flight.
DecisionPasse decidePasse(const MaillageT& m, bool bouge, bool envoieNoeuds)
{
  const MPI_Comm comm = contexteParallele->donneCommunicateur();
  const int etiquette = etiquettesDrapeaux[nbDecisionsPasses++ % 2];
  const std::vector<int> voisins = voisinsNoeuds(m);
  const int drapeau = drapeauBouge | (envoieNoeuds ? drapeauEnvoieNoeuds : 0);
  std::vector<MPI_Request> envois;
  if (bouge) {
    envois.assign(voisins.size(), MPI_REQUEST_NULL);
    for (std::size_t i = 0; i < voisins.size(); ++i)
      MPI_Issend(&drapeau, 1, MPI_INT, voisins[i], etiquette, comm, &envois[i]);
  }
  int local = bouge ? 1 : 0, globale = 0;
  MPI_Request reduction = MPI_REQUEST_NULL;
  bool dansReduction = false;
  DecisionPasse d;
  for (;;) {
    int arrive = 0;
    MPI_Status statut;
    MPI_Iprobe(MPI_ANY_SOURCE, etiquette, comm, &arrive, &statut);
    if (arrive) {
      int compte = 0, valeur = 0;
      MPI_Get_count(&statut, MPI_INT, &compte);
      const int source = statut.MPI_SOURCE;
      if (compte != 1)
        ErreurFatale("Erreur : etapeMigration : %d valeurs recues du processus %d, 1 attendue\n", compte, source);
      MPI_Recv(&valeur, 1, MPI_INT, source, etiquette, comm, MPI_STATUS_IGNORE);
      if ((valeur & ~(drapeauBouge | drapeauEnvoieNoeuds)) != 0 || !(valeur & drapeauBouge) ||
          !std::binary_search(voisins.begin(), voisins.end(), source) ||
          std::find(d.bougent.begin(), d.bougent.end(), source) != d.bougent.end())
        ErreurFatale("Erreur : etapeMigration : drapeau %d inattendu du processus %d\n", valeur, source);
      d.bougent.push_back(source);
      if (valeur & drapeauEnvoieNoeuds) d.envoientNoeuds.push_back(source);
    }
    int fini = 0;
    if (!dansReduction) {
      MPI_Testall(static_cast<int>(envois.size()), envois.data(), &fini, MPI_STATUSES_IGNORE);
      if (fini) {
        MPI_Iallreduce(&local, &globale, 1, MPI_INT, MPI_MAX, comm, &reduction);
        dansReduction = true;
      }
    } else {
      MPI_Test(&reduction, &fini, MPI_STATUS_IGNORE);
      if (fini) break;
    }
  }
  d.globale = globale != 0;
  std::sort(d.bougent.begin(), d.bougent.end());
  std::sort(d.envoientNoeuds.begin(), d.envoientNoeuds.end());
  return d;
}

// The part of a set whose ranks are in `rangs` (ascending), with their counts.
Vois partieDe(const Vois& vois, const std::vector<int>& rangs)
{
  std::vector<int> r, n;
  for (int i = 0; i < vois.donneNbVois(); ++i)
    if (std::binary_search(rangs.begin(), rangs.end(), vois.donneVoisin(i))) {
      r.push_back(vois.donneVoisin(i));
      n.push_back(vois.donneNombre(i));
    }
  return Vois(static_cast<int>(r.size()), r.data(), n.data());
}

// The receiving side of elements learns from the sending side which processes
// send nodes in this pass among those whose nodes the elements name (the
// sender's flagged neighbours, and the sender itself): it may hold their nodes
// as new ghosts without having been their neighbour.
RequetesEchange relaieEnvoyeursNoeuds(int partenaire, const DecisionPasse& d, bool envoieNoeuds,
                                      std::vector<int>& relais)
{
  relais = d.envoientNoeuds;
  const int moi = contexteParallele->donneRang();
  if (envoieNoeuds) relais.insert(std::lower_bound(relais.begin(), relais.end(), moi), moi);
  RequetesEchange requete(1, MPI_REQUEST_NULL);
  MPI_Isend(relais.data(), static_cast<int>(relais.size()), MPI_INT, partenaire, etiquetteRelais,
            contexteParallele->donneCommunicateur(), &requete[0]);
  return requete;
}

void recoitEnvoyeursNoeuds(int partenaire, DecisionPasse& d)
{
  const MPI_Comm comm = contexteParallele->donneCommunicateur();
  const int P = contexteParallele->donneNbProcesseurs(), moi = contexteParallele->donneRang();
  MPI_Status statut;
  MPI_Probe(partenaire, etiquetteRelais, comm, &statut);
  int compte = -1;
  MPI_Get_count(&statut, MPI_INT, &compte);
  if (compte < 0 || compte > P)
    ErreurFatale("Erreur : etapeMigration : %d processus annonces par le processus %d\n", compte, partenaire);
  std::vector<int> relais(static_cast<std::size_t>(compte) + 1);
  MPI_Recv(relais.data(), compte, MPI_INT, partenaire, etiquetteRelais, comm, MPI_STATUS_IGNORE);
  relais.resize(static_cast<std::size_t>(compte));
  for (int r : relais) {
    if (r < 0 || r >= P)
      ErreurFatale("Erreur : etapeMigration : processus %d annonce par le processus %d\n", r, partenaire);
    if (r != moi) d.envoientNoeuds.push_back(r);
  }
  std::sort(d.envoientNoeuds.begin(), d.envoientNoeuds.end());
  d.envoientNoeuds.erase(std::unique(d.envoientNoeuds.begin(), d.envoientNoeuds.end()), d.envoientNoeuds.end());
}

// What a pass did: something moved somewhere; this process's ghost list,
// sharing lists or node sets changed.
struct ResultatPasse
{
  bool globale = false, locale = false;
};

// Element transfer, node sets rebuilt, node transfer. A process only sends or
// only receives; one that does neither takes part only when a process it
// shares nodes with moves, and then only receives (the ghost notices of its
// holders, the new numbers of its ghosts): what it would send says that
// nothing changed. Otherwise it leaves the pass after the decision. b: the
// partner's own node count, the numbers the sent nodes take follow it. On
// return the node sets of a process whose ghost list or sharing lists changed
// are rebuilt from them, with no message.
ResultatPasse transfere(MaillageT& m, int partenaire, const Bilan& bilan, int* mE, int* mN, int b)
{
  const int envE = bilan.elementsEnvoyes, recE = bilan.elementsRecus;
  const int envN = bilan.noeudsEnvoyes, recN = bilan.noeudsRecus;
  const bool bouge = envE > 0 || recE > 0 || envN > 0 || recN > 0;
  DecisionPasse d = decidePasse(m, bouge, envN > 0);
  if (!d.globale) return ResultatPasse{};
  if (!bouge && d.bougent.empty()) return ResultatPasse{true, false};
  const EvenementsEtape& ev = evenementsEtape();
  const long long recouvrementAvant = m.donneGenerationRecouvrement();
  bool listesModifiees = false;
  {
    const Vois& V = *m.voisEnvoi();
    const Vois& R = *m.voisReception();
    const Vois emetteurs = partieDe(R, d.bougent);
    PetscLogEventBegin(ev.trReception, 0, 0, 0, 0);
    RequetesEchange avisRecus = m.prepareEchangeElements(emetteurs);
    RequetesEchange recus, envoyes, avisEnvoyes, relaisEnvoye;
    std::vector<int> relais;
    if (recE > 0) recus = m.posteReceptionElements(partenaire, recE);
    PetscLogEventEnd(ev.trReception, 0, 0, 0, 0);
    PetscLogEventBegin(ev.trElements, 0, 0, 0, 0);
    // The records leave before the sent elements are taken out of their
    // chains: the partner links them meanwhile.
    if (envE > 0) {
      m.emballeElements(m.donneNbEntites(ELEMENTS), envE, mE);
      relaisEnvoye = relaieEnvoyeursNoeuds(partenaire, d, envN > 0, relais);
      envoyes = m.envoieElements(partenaire, envE);
      m.retireElementsEmballes(mE);
    }
    if (bouge) {
      m.prepareAvisExternes(V);
      avisEnvoyes = m.envoieAvisExternes();
    }
    if (recE > 0) {
      recoitEnvoyeursNoeuds(partenaire, d);
      m.ajouteElementsRecus(recE, recus);
    }
    if (envE > 0) {
      m.termineEnvoiElements(envoyes);
      attendreMessage(relaisEnvoye);
    }
    PetscLogEventEnd(ev.trElements, 0, 0, 0, 0);
    PetscLogEventBegin(ev.trAvis, 0, 0, 0, 0);
    listesModifiees = m.appliqueAvisExternes(avisRecus, R, &emetteurs);
    if (bouge) m.termineAvisExternes(avisEnvoyes);
    PetscLogEventEnd(ev.trAvis, 0, 0, 0, 0);
  }
  // A process that moved nothing kept its ghost list: its owners' set stands,
  // and the holders' set is only read by a process that sends nodes.
  PetscLogEventBegin(ev.trEnsembles, 0, 0, 0, 0);
  if (bouge) m.deriveVoisNoeuds();
  PetscLogEventEnd(ev.trEnsembles, 0, 0, 0, 0);
  PetscLogEventBegin(ev.trNoeuds, 0, 0, 0, 0);
  const Vois& Vp = *m.voisEnvoi();
  const Vois& Rp = *m.voisReception();
  const int S = m.donnePremierIndice() + m.donneNbNoeuds();
  // New numbers come from the owners that send nodes, and go from this
  // process only when it sends nodes: the others' numbers stay.
  const Vois sources = partieDe(Vp, d.envoientNoeuds);
  RequetesEchange numeros = m.posteReceptionNumeros(sources, true);
  RequetesEchange taille, noeudsRecus, noeudsEnvoyes, numerosEnvoyes;
  if (envN > 0) taille = m.envoieTailleNoeuds(S, mN, partenaire);
  if (recN > 0) noeudsRecus = m.posteReceptionNoeuds(partenaire, recN);
  if (envN > 0) {
    attendreMessage(taille);
    m.prepareNumerosEnvoi(b, S, mN, Rp);
    m.emballeNoeuds(b, S, mN);
    numerosEnvoyes = m.envoieNumeros();
    noeudsEnvoyes = m.envoieNoeuds(partenaire);
  }
  if (recN > 0) m.ajouteNoeudsRecus(recN, noeudsRecus);
  if (envN > 0) m.termineEnvoiNoeuds(noeudsEnvoyes);
  PetscLogEventEnd(ev.trNoeuds, 0, 0, 0, 0);
  PetscLogEventBegin(ev.trNumeros, 0, 0, 0, 0);
  m.appliqueNumeros(numeros);
  if (envN > 0) m.termineEnvoiNumeros(numerosEnvoyes);
  PetscLogEventEnd(ev.trNumeros, 0, 0, 0, 0);
  const bool change = bouge || listesModifiees || m.donneGenerationRecouvrement() != recouvrementAvant;
  PetscLogEventBegin(ev.trEnsembles, 0, 0, 0, 0);
  if (change) m.deriveVoisNoeuds();
  PetscLogEventEnd(ev.trEnsembles, 0, 0, 0, 0);
  return ResultatPasse{true, change};
}

// Node sets, then the sharing lists they are read with.
void reconstruitVoisins(MaillageT& m)
{
  m.construitVoisNoeuds();
  m.reconstruitProcsNoeuds();
}

} // namespace

void annonceEtape(int amitie, int choix)
{
  if (estProcesseurMaitre() && (modeVerbeux || modeRapports)) {
    std::printf("(%d %d)", amitie, choix);
    std::fflush(stdout);
  }
}

int etapeMigration(MaillageT& m, double poidsCalcul, double poidsCommunication, int amitie, int choix,
                   int& partenairePrecedent, int drapeauVoisins, double fraction, ParametresAction* parametres)
{
  if (!contexteParallele) ErreurFatale("Erreur : etapeMigration demande le contexte parallele\n");
  const DebutEtape debut = debutEtape(m, amitie, choix, parametres, drapeauVoisins);
  const EvenementsEtape& evenements = evenementsEtape();
  PetscLogEventBegin(evenements.etape, 0, 0, 0, 0);
  const double a = poidsCalcul, b = poidsCommunication;
  const int rang = m.donneRang(), f = m.donnePremierIndice();

  // 1.
  annonceEtape(amitie, choix);

  // 2. Neighbour sets and the candidate partners, ascending. A step leaves
  // the sets of its ghost list; they are rebuilt (a collective) only when a
  // process's ghost list changed since.
  PetscLogEventBegin(evenements.voisins, 0, 0, 0, 0);
  if (debut.voisinsPerimes) reconstruitVoisins(m);
  Voisinage v;
  {
    VoisF VF(m, drapeauVoisins, debut.nbOuverts);
    m.echangePoidsNoeudsExternes();
    m.calculeCorrespondances();
    Tableau<int> liste(listePartenairesCandidats(v.n, *m.voisEnvoi(), *m.voisReception(), VF));
    v.rangs.assign(liste.get(), liste.get() + v.n);
    if (v.n > 0) triRapide(0, v.n - 1, v.rangs.data());
  }
  PetscLogEventEnd(evenements.voisins, 0, 0, 0, 0);

  // 3. Affinities.
  Travail w;
  PetscLogEventBegin(evenements.amities, 0, 0, 0, 0);
  amities(m, a, b, amitie, fraction, parametres, v, w);
  PetscLogEventEnd(evenements.amities, 0, 0, 0, 0);

  // 4.
  for (int k = 0; k < v.n; ++k)
    if (v.amities[k] < 0.0f) {
      std::printf("BIG BIG DANGER : amitiee negative : moi= %dtoi= %damitiee= %g\n", rang, v.rangs[k],
                  static_cast<double>(v.amities[k]));
      std::fflush(stdout);
    }

  // 5. Pairing; the same partner twice running sits the step out.
  Partenaire q;
  {
    std::vector<int> copie(v.rangs);
    std::vector<float> amitiesCopie(v.amities.get(), v.amities.get() + v.n);
    q.rang = choisitPartenaire(v.n, copie.data(), amitiesCopie.data());
  }
  if (q.rang == partenairePrecedent)
    q.rang = -2;
  else
    partenairePrecedent = q.rang;
  const bool apparie = q.rang >= 0;

  // 6. The partner's figures and the sides.
  bool decideur = false;
  if (apparie) {
    const int k = static_cast<int>(std::find(v.rangs.begin(), v.rangs.end(), q.rang) - v.rangs.begin());
    q.elements = v.elements[k];
    q.noeuds = v.noeuds[k];
    q.poidsElements = v.poidsElements ? v.poidsElements[k] : q.elements;
    q.poidsNoeuds = v.poidsNoeuds ? v.poidsNoeuds[k] : q.noeuds;
    if ((choix == 11 || choix == 12) && v.capacites) q.capacite = v.capacites[k];
    if (v.comptesPropres) q.comptePropre = v.comptesPropres[k];
    if (v.comptesCandidats) q.compteCandidat = v.comptesCandidats[k];
    if (!v.orphelins.empty()) q.orphelins = v.orphelins[k];
    decideur = decide(m, choix, q, w);
  }

  // 7. Hand-over stage.
  DureesEtape durees;
  Bilan aller;
  std::vector<int> marquesElements, marquesNoeuds;
  auto libere = [&](bool listes) {
    m.libereCorrespondances();
    if (listes) m.libereListesNoeudsExternes();
  };
  // The sharers' counts stay through the pass: a pass where something moves
  // drops them with the mesh data it changes, and step 10 rebuilds them;
  // after a pass where nothing moved they are still those of step 2. So do
  // the ghosts' sharer lists of choice 13, built by its affinity stage on
  // every process.
  const bool listesGardees = choix == 13;
  if (!apparie) {
    if (listesPartageurs(choix) && !listesGardees) m.libereListesNoeudsExternes();
  } else if (decideur) {
    if (listesPartageurs(choix) && !listesGardees) m.libereListesNoeudsExternes();
    recoitBilanAller(q.rang, aller.elementsRecus, aller.noeudsRecus, aller.poidsElementsRecus,
                     aller.poidsNoeudsRecus);
  } else {
    marquesElements.assign(static_cast<std::size_t>(m.donneNbEntites(ELEMENTS)) + 1, -f);
    marquesNoeuds.assign(static_cast<std::size_t>(f + m.donneNbNoeuds()) + 1, -f);
    PetscLogEventBegin(evenements.aller, 0, 0, 0, 0);
    const double debut = MPI_Wtime();
    regleAller(m, b, choix, parametres, q, w, aller, marquesElements.data(), marquesNoeuds.data());
    durees.aller = MPI_Wtime() - debut;
    PetscLogEventEnd(evenements.aller, 0, 0, 0, 0);
    envoieBilanAller(q.rang, aller.elementsEnvoyes, aller.noeudsEnvoyes, aller.poidsElementsEnvoyes,
                     aller.poidsNoeudsEnvoyes);
  }

  // 8.
  auto envois = [] { return static_cast<long long>(petsc_isend_ct + petsc_send_ct); };
  PetscLogEventBegin(evenements.transferts, 0, 0, 0, 0);
  long long envoisAvant = envois();
  const ResultatPasse passeAller = transfere(m, q.rang, aller, marquesElements.data(), marquesNoeuds.data(), q.noeuds);
  durees.envoisTransferts += envois() - envoisAvant;
  PetscLogEventEnd(evenements.transferts, 0, 0, 0, 0);
  marquesElements = std::vector<int>();
  marquesNoeuds = std::vector<int>();

  // 9.
  q.elements += aller.elementsEnvoyes - aller.elementsRecus;
  q.noeuds += aller.noeudsEnvoyes - aller.noeudsRecus;
  q.poidsElements += aller.poidsElementsEnvoyes - aller.poidsElementsRecus;
  q.poidsNoeuds += aller.poidsNoeudsEnvoyes - aller.poidsNoeudsRecus;

  // 10. Ghost weights and the sharers' counts stay those of step 2 when
  // nothing moved anywhere; the node sets were rebuilt by the pass where they
  // changed.
  PetscLogEventBegin(evenements.voisins, 0, 0, 0, 0);
  if (passeAller.globale) {
    m.echangePoidsNoeudsExternes();
    m.calculeCorrespondances();
  }
  if (parmi(choix, {5, 6, 13, 18}) && !(listesGardees && !passeAller.globale)) m.construitListesNoeudsExternes();
  PetscLogEventEnd(evenements.voisins, 0, 0, 0, 0);

  // 11. Decision stage.
  Bilan retour;
  int deplaces = 0;
  if (!apparie || !decideur) {
    libere(parmi(choix, {5, 6, 13, 18}));
    w.libere();
    if (apparie) recoitBilanRetour(q.rang, retour.elementsRecus, retour.noeudsRecus);
  } else {
    const int E = m.donneNbEntites(ELEMENTS), S = f + m.donneNbNoeuds();
    const int E0 = E - aller.elementsRecus, S0 = S - aller.noeudsRecus;
    // The owners the rule decides, then in place the marks of the pass.
    // Received entities stand last: they start with the partner.
    std::vector<int>& oE = marquesElements;
    std::vector<int>& oN = marquesNoeuds;
    oE.assign(static_cast<std::size_t>(E) + 1, rang);
    oN.assign(static_cast<std::size_t>(S) + 1, rang);
    for (int e = E0; e < E; ++e) oE[e] = q.rang;
    for (int k = S0; k < S; ++k) oN[k] = q.rang;
    PetscLogEventBegin(evenements.retour, 0, 0, 0, 0);
    const double debut = MPI_Wtime();
    regleRetour(m, a, b, choix, drapeauVoisins, parametres, q, v, w, oE.data(), oN.data());
    durees.retour = MPI_Wtime() - debut;
    PetscLogEventEnd(evenements.retour, 0, 0, 0, 0);
    libere(parmi(choix, {5, 6, 13, 18}));
    w.libere();
    // An entity left with another owner goes to the partner: an own one
    // leaves, a received one goes back. An own entity that goes and a
    // received one that stays changed process.
    auto marque = [&](std::vector<int>& o, int n, int premierRecu, int& envoyes) {
      int partants = 0, partantsRecus = 0;
      for (int i = 0; i < n; ++i) {
        const bool part = o[i] != rang;
        o[i] = part ? q.rang : -f;
        partants += part ? 1 : 0;
        partantsRecus += part && i >= premierRecu ? 1 : 0;
      }
      o[n] = -f;
      envoyes += partants;
      deplaces += (partants - partantsRecus) + (n - premierRecu - partantsRecus);
    };
    marque(oE, E, E0, retour.elementsEnvoyes);
    marque(oN, S, S0, retour.noeudsEnvoyes);
    envoieBilanRetour(q.rang, retour.elementsEnvoyes, retour.noeudsEnvoyes);
  }

  // 12.
  PetscLogEventBegin(evenements.transferts, 0, 0, 0, 0);
  // The mesh leaves with node sets and sharing lists of its ghost list.
  envoisAvant = envois();
  const ResultatPasse passeRetour =
      transfere(m, q.rang, retour, marquesElements.data(), marquesNoeuds.data(), q.noeuds);
  durees.envoisTransferts += envois() - envoisAvant;
  durees.apparie = apparie;
  durees.mouvement = passeAller.globale || passeRetour.globale;
  PetscLogEventEnd(evenements.transferts, 0, 0, 0, 0);
  PetscLogEventEnd(evenements.etape, 0, 0, 0, 0);
  if (journalEtapes().actif) journalEtapes().durees.push_back(durees);
  return deplaces;
}

void journaliseEtapesMigration(bool actif)
{
  journalEtapes().actif = actif;
  journalEtapes().durees.clear();
}

const std::vector<DureesEtape>& journalEtapesMigration() { return journalEtapes().durees; }

} // namespace KvPartitionnement
