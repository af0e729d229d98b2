// The mesh model's repartitioning: the parts are balanced again by migration,
// the nodes of poor elements weighing more, and every field follows its
// entities through the origin tables the migration leaves.
#include "modeles/ModeleMaillage.h"

#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "maillage/Tri.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/TamponEchange.h"
#include "parallele/Vois.h"
#include "parallele/migration/MeshMigration.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <array>
#include <cstdio>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using KvPartitionnement::ELEMENTS;
using KvPartitionnement::MaillageT;
using KvPartitionnement::NOEUDS;
using KvPartitionnement::PairOO;
using KvPartitionnement::RequetesEchange;
using KvPartitionnement::TamponEchange;
using KvPartitionnement::Vois;

namespace {

const char* nomGenreMigration(int s) { return s == 0 ? "noeuds" : "elements"; }

// How the entities of one kind (0 nodes, 1 elements) travel from the old mesh
// to the migrated one, shared by every field of that kind: the processes that
// receive from here and send here with their counts, each old entity's block
// position, and, block after block, the new entities in the order their
// values arrive.
class PlanMigrationChamps {
public:
  PlanMigrationChamps(const MaillageT& ancien, const MaillageT& migre, int s) : genre(s)
  {
    const ContexteParallele& ctx = contexteRequis("transfereChampsApresMigration");
    const int P = ctx.donneNbProcesseurs();
    rang = ctx.donneRang();
    debutAncien = ancien.donnePremierIndice(s);
    finAncien = ancien.donneIndiceFin(s);
    debutNouveau = migre.donnePremierIndice(s);
    finNouveau = migre.donneIndiceFin(s);
    const PairOO<int, int>* destinations = ancien.donneOrigine(s);
    const PairOO<int, int>* origines = migre.donneOrigine(s);
    std::ostringstream erreur;
    if ((finAncien > debutAncien && !destinations) || (finNouveau > debutNouveau && !origines))
      erreur << "Erreur : transfereChampsApresMigration : processus " << rang << " : tables d'origine des "
             << nomGenreMigration(s) << " absentes\n";

    // Own counts per process, every pair checked before it indexes anything.
    std::vector<int> departs(static_cast<std::size_t>(P), 0), arrivees(static_cast<std::size_t>(P), 0);
    long long restentIci = 0, arriventIci = 0;
    if (erreur.tellp() == 0) {
      for (int i = debutAncien; i < finAncien && erreur.tellp() == 0; ++i) {
        const PairOO<int, int> d = destinations[i];
        if (d.proc < 0 || d.proc >= P)
          erreur << "Erreur : transfereChampsApresMigration : processus " << rang << " : " << nomGenreMigration(s)
                 << " " << i << " part vers le processus " << d.proc << ", hors de 0.." << P - 1 << "\n";
        else if (d.proc != rang)
          ++departs[static_cast<std::size_t>(d.proc)];
        else
          ++restentIci;
      }
      for (int i = debutNouveau; i < finNouveau && erreur.tellp() == 0; ++i) {
        const PairOO<int, int> o = origines[i];
        if (o.proc < 0 || o.proc >= P) {
          erreur << "Erreur : transfereChampsApresMigration : processus " << rang << " : " << nomGenreMigration(s)
                 << " " << i << " vient du processus " << o.proc << ", hors de 0.." << P - 1 << "\n";
        } else if (o.proc != rang) {
          ++arrivees[static_cast<std::size_t>(o.proc)];
        } else {
          // An entity that stays is named by both tables alike.
          ++arriventIci;
          if (o.numero < debutAncien || o.numero >= finAncien ||
              !(destinations[o.numero].proc == rang && destinations[o.numero].numero == i))
            erreur << "Erreur : transfereChampsApresMigration : processus " << rang << " : " << nomGenreMigration(s)
                   << " " << i << " vient de l'entite locale " << o.numero
                   << " qui n'y est pas envoyee\n";
        }
      }
      if (erreur.tellp() == 0 && restentIci != arriventIci)
        erreur << "Erreur : transfereChampsApresMigration : processus " << rang << " : " << restentIci << " "
               << nomGenreMigration(s) << " restent ici, " << arriventIci << " attendus\n";
    }
    voisDepart = std::make_unique<Vois>(P, departs.data());
    voisArrivee = std::make_unique<Vois>(P, arrivees.data());

    // The count message: every sender announces what it sends. A receive is
    // sized by what this process expects only when the sender agrees.
    const Vois annonces(voisDepart.get());
    auto compare = [&](const Vois& a, const Vois& b, bool annoncesDabord) {
      for (int k = 0; k < a.donneNbVois() && erreur.tellp() == 0; ++k) {
        const int p = a.donneVoisin(k), j = b.positionRang(p);
        const int deA = a.donneNombre(k), deB = j >= 0 ? b.donneNombre(j) : 0;
        if (deA != deB)
          erreur << "Erreur : transfereChampsApresMigration : processus " << rang << " : le processus " << p
                 << " annonce " << (annoncesDabord ? deA : deB) << " " << nomGenreMigration(s) << ", "
                 << (annoncesDabord ? deB : deA) << " attendus selon les origines\n";
      }
    };
    if (erreur.tellp() == 0) {
      compare(annonces, *voisArrivee, true);
      compare(*voisArrivee, annonces, false);
    }

    // Arrival order: per sender, the new entities by increasing origin
    // number, since the sender packs its entities in increasing order of its
    // own numbers. One origin named twice by a sender is refused.
    if (erreur.tellp() == 0) {
      const int nA = voisArrivee->donneNbVois();
      std::vector<int> debuts(static_cast<std::size_t>(nA) + 1, 0), positionArrivee(static_cast<std::size_t>(P), -1);
      for (int k = 0; k < nA; ++k) {
        debuts[k + 1] = debuts[k] + voisArrivee->donneNombre(k);
        positionArrivee[static_cast<std::size_t>(voisArrivee->donneVoisin(k))] = k;
      }
      ordreArrivee.assign(static_cast<std::size_t>(debuts[nA]) + 1, 0);
      std::vector<int> numeros(static_cast<std::size_t>(debuts[nA]) + 1, 0);
      std::vector<int> curseurs(debuts.begin(), debuts.end() - 1);
      for (int i = debutNouveau; i < finNouveau; ++i) {
        if (origines[i].proc == rang) continue;
        const int t = curseurs[static_cast<std::size_t>(positionArrivee[static_cast<std::size_t>(origines[i].proc)])]++;
        numeros[static_cast<std::size_t>(t)] = origines[i].numero;
        ordreArrivee[static_cast<std::size_t>(t)] = i;
      }
      for (int k = 0; k < nA && erreur.tellp() == 0; ++k) {
        triRapideEntiers(debuts[k], debuts[k + 1] - 1, numeros.data(), ordreArrivee.data());
        for (int t = debuts[k] + 1; t < debuts[k + 1]; ++t)
          if (numeros[static_cast<std::size_t>(t)] == numeros[static_cast<std::size_t>(t) - 1]) {
            erreur << "Erreur : transfereChampsApresMigration : processus " << rang << " : deux "
                   << nomGenreMigration(s) << " viennent de l'entite " << numeros[static_cast<std::size_t>(t)]
                   << " du processus " << voisArrivee->donneVoisin(k) << "\n";
            break;
          }
      }

      // Block position of every departing old entity (-1: it stays).
      std::vector<int> positionDepart(static_cast<std::size_t>(P), -1);
      for (int k = 0; k < voisDepart->donneNbVois(); ++k)
        positionDepart[static_cast<std::size_t>(voisDepart->donneVoisin(k))] = k;
      blocDepart.assign(static_cast<std::size_t>(std::max(0, finAncien - debutAncien)), -1);
      for (int i = debutAncien; i < finAncien; ++i)
        if (destinations[i].proc != rang)
          blocDepart[static_cast<std::size_t>(i - debutAncien)] = positionDepart[static_cast<std::size_t>(destinations[i].proc)];
      origineLocale = origines;
    }
    // A fault found anywhere stops every process together.
    ErreurFataleCollective(erreur.str());
  }

  // N's own entities take F's values: local copies while the messages
  // travel, then the received blocks in arrival order.
  void migre(const Champ_Par& F, Champ_Par& N) const
  {
    const int c = F.getNbComposantes();
    std::ostringstream erreur;
    if (F.getIndiceDebut() != debutAncien || F.getIndiceFin() != finAncien || N.getIndiceDebut() != debutNouveau ||
        N.getIndiceFin() != finNouveau || N.getNbComposantes() != c || !F.getValeurs() || !N.getValeurs())
      erreur << "Erreur : transfereChampsApresMigration : processus " << rang << " : le champ " << F.donneNom()
             << " couvre les " << nomGenreMigration(genre) << " " << F.getIndiceDebut() << ".." << F.getIndiceFin()
             << ", le maillage " << debutAncien << ".." << finAncien << " avant et " << debutNouveau << ".."
             << finNouveau << " apres\n";
    ErreurFataleCollective(erreur.str());

    TamponEchange<double> arrivee(c, *voisArrivee), depart(c, *voisDepart);
    RequetesEchange recues = arrivee.recevoir();
    std::vector<int> curseurs(static_cast<std::size_t>(voisDepart->donneNbVois()), 0);
    for (int i = debutAncien; i < finAncien; ++i) {
      const int k = blocDepart[static_cast<std::size_t>(i - debutAncien)];
      if (k < 0) continue;
      const double* v = F.donneValeurs(i);
      std::copy(v, v + c, depart.entite(k, curseurs[static_cast<std::size_t>(k)]++));
    }
    RequetesEchange envoyees = depart.envoyer();
    for (int i = debutNouveau; i < finNouveau; ++i)
      if (origineLocale[i].proc == rang) {
        const double* v = F.donneValeurs(origineLocale[i].numero);
        std::copy(v, v + c, N.donneValeurs(i));
      }
    arrivee.attendre(recues);
    const int nbRecues = voisArrivee->donneNbVois() ? arrivee.debutBloc(voisArrivee->donneNbVois()) : 0;
    for (int t = 0; t < nbRecues; ++t) {
      const double* v = arrivee.entite(t);
      std::copy(v, v + c, N.donneValeurs(ordreArrivee[static_cast<std::size_t>(t)]));
    }
    depart.attendre(envoyees);
  }

private:
  int genre = 0;
  int rang = 0;
  int debutAncien = 0, finAncien = 0, debutNouveau = 0, finNouveau = 0;
  std::unique_ptr<Vois> voisDepart, voisArrivee;
  std::vector<int> blocDepart;
  std::vector<int> ordreArrivee;
  const PairOO<int, int>* origineLocale = nullptr;
};

// The first value of a parameter field, or `defaut` without one.
double premiereValeurReelle(const Champ_Par* champ, double defaut)
{
  return champ && champ->getValeurs() ? champ->getValeur(champ->getIndiceDebut(), 0) : defaut;
}

} // namespace

bool annonceNoeudsContraints(double F)
{
  std::ostringstream ligne;
  const bool interfaces = F > 0.1;
  if (interfaces && F < 0.5)
    ligne << "Information : " << 100.0 * F << "% de noeuds contraints ( >10% ) on contraints que les interfaces";
  else if (interfaces)
    ligne << "Attention : " << 100.0 * F << "% de noeuds contraints ( >50% ) ?on contraints que les interfaces?";
  else
    ligne << "Information : " << 100.0 * F << "% de noeuds contraints ( <10% ) ";
  if (estProcesseurRacine()) {
    std::printf("%s\n", ligne.str().c_str());
    std::fflush(stdout);
  }
  return interfaces;
}

double ModeleMaillage::contraintNoeuds(MaillageT& m)
{
  const ContexteParallele& ctx = contexteRequis("repartitionne");
  const MPI_Comm comm = ctx.donneCommunicateur();
  const int E = m.nbElementsLocaux(), n = m.donneNbNoeuds();

  // Qualities: the "Qualite" field, else the last remeshing's. Whether there
  // are any is decided together: a process left without elements holds none.
  Champ_Par* qualite = champNomme(champQualite);
  if (!surUnProcessus(qualite || !qualitesRemaillage.empty())) return -1.0;

  std::ostringstream erreur;
  std::vector<double> qualites(static_cast<std::size_t>(E) + 1, 1.0);
  if (qualite) {
    if (qualite->getEntite() != 1 || qualite->estConstant() || qualite->getIndiceFin() < E || !qualite->getValeurs())
      erreur << "Erreur : repartitionne : le champ Qualite " << qualite->donneNom() << " du modele " << nom
             << " n'a pas une valeur par element (" << E << " elements)\n";
    else
      for (int e = 0; e < E; ++e) qualites[static_cast<std::size_t>(e)] = qualite->getValeur(e, 0);
  } else if (E > 0) {
    if (static_cast<int>(qualitesRemaillage.size()) != E)
      erreur << "Erreur : repartitionne : le modele " << nom << " garde " << qualitesRemaillage.size()
             << " qualites du dernier remaillage pour " << E << " elements\n";
    else
      std::copy(qualitesRemaillage.begin(), qualitesRemaillage.end(), qualites.begin());
  }
  Champ_Par* aBloquer = champNomme(champABloquer);
  if (aBloquer && (aBloquer->getEntite() != 0 || aBloquer->getNbTotal() < m.donnePremierIndice() + n ||
                   !aBloquer->getValeurs()))
    erreur << "Erreur : repartitionne : le champ ABloquer " << aBloquer->donneNom() << " du modele " << nom
           << " n'a pas une valeur par noeud (" << n << " noeuds)\n";
  ErreurFataleCollective(erreur.str());

  const double q = premiereValeurReelle(champNomme(champQualiteMin), m.donneDimension() > 2 ? 0.2 : 0.5);
  if (estProcesseurRacine()) {
    std::ostringstream ligne;
    ligne << "Information : Seuls les elements de qualite inferieur a " << q << " sont contraints ";
    std::printf("%s\n", ligne.str().c_str());
    std::fflush(stdout);
  }
  double f = 0.0;
  if (aBloquer) {
    // Values indexed by node number: one component per node.
    std::vector<double> valeurs(static_cast<std::size_t>(n) + 1, 0.0);
    for (int k = 1; k <= n; ++k) valeurs[static_cast<std::size_t>(k)] = aBloquer->getValeur(k, 0);
    f = m.contraintParChamp(valeurs.data());
  } else {
    f = m.contraintParQualite(qualites.data(), q);
  }
  double F = 0.0;
  MPI_Allreduce(&f, &F, 1, MPI_DOUBLE, MPI_SUM, comm);
  F /= ctx.donneNbProcesseurs();
  if (annonceNoeudsContraints(F)) m.contraintInterfaces();
  return F;
}

void ModeleMaillage::repartitionne(std::istream& reponses)
{
  if (!partitionnement || !partitionnement->donneMaillage())
    ErreurFatale("Erreur : le modele %s n'a pas de maillage a repartitionner\n", nom.c_str());
  delete maillageAncien;
  delete maillageMigre;
  if (!partitionnementNouveau) delete maillageNouveau;
  maillageAncien = maillageMigre = maillageNouveau = nullptr;

  // 1. Two copies of the current mesh without its boundary faces: the old
  // one, and the one that migrates.
  maillageCourant = partitionnement->donneMaillage();
  maillageAncien = maillageCourant->dupliqueAvecInverse(2);
  maillageAncien->retireFacesFrontiere(2);
  maillageAncien->libereFacesFrontiere();
  maillageMigre = maillageAncien->dupliqueAvecInverse(2);
  MaillageT& migre = *maillageMigre;
  migre.construitVoisNoeuds();
  migre.reconstruitProcsNoeuds();

  // 2-4. Constraint weights; the remeshing's qualities are spent.
  contraintNoeuds(migre);
  std::vector<double>().swap(qualitesRemaillage);

  // 5. The old mesh as the source, its boundary faces appended again.
  MaillageT& ancien = *maillageAncien;
  ancien.construitVoisNoeuds();
  ancien.reconstruitProcsNoeuds();
  ancien.recollerInterfaces();
  ancien.construitVoisFaces();
  ancien.listeFacesFrontiere();
  ancien.ajouteFacesFrontiere();

  // 6. The migration; at its end the old mesh knows where every node and
  // element went, and each migrated one where it came from.
  KvPartitionnement::MeshMigration(0.05, migre, ancien, reponses);

  // 7. The migrated mesh's topology, boundary faces appended once.
  migre.construitVoisFaces();
  reconstruitVoisinages(migre, 1, 0, 0, 0);
  migre.listeFacesFrontiere();
  migre.ajouteFacesFrontiere();
  reconstruitVoisinages(migre);

  // 8.
  if (sauvegarde) migre.ecrireDomaine(nom + "_" + std::to_string(migre.donneRang()));

  // 9. The boundary faces, appended after the migration, are paired with
  // the old ones; the nodes and elements were by the migration itself (a
  // second old-to-new pass would read the new faces' unset origins).
  migre.calculeAncienNouveauFaces(ancien);

  // 10-11. The new mesh in a new partitioning that keeps its distribution.
  maillageNouveau = migre.dupliqueAvecInverse(2);
  MaillageT& m = *maillageNouveau;
  m.construitVoisNoeuds();
  m.reconstruitProcsNoeuds();
  m.recollerInterfaces();
  m.construitVoisFaces();
  partitionnementNouveau = new Partitionnement(maillageNouveau, 0, true);
  m.echangeCoordonneesExternes();

  // 12.
  transfereChampsApresMigration();

  // 13. The adjacency is built together when any process lacks it.
  m.calculeCorrespondances();
  if (surUnProcessus(!m.aVoisinagePar())) m.calculeVoisinagePar(1);

  // 14. Tables and numbering, distribution kept.
  partitionnementNouveau->setNumerotationConcatenee(1);
  partitionnementNouveau->setAPartitionner(0);
  partitionnementNouveau->effectue();

  // 15-16.
  installePartitionnementNouveau();
  delete maillageAncien;
  delete maillageMigre;
  maillageAncien = maillageMigre = nullptr;
}

void ModeleMaillage::transfereChampsApresMigration()
{
  if (!maillageAncien || !maillageMigre || !partitionnementNouveau || !partitionnementNouveau->donneMaillage())
    ErreurFatale("Erreur : transfereChampsApresMigration : le modele %s n'a pas de maillage migre\n", nom.c_str());
  ++nbTransferts;
  // One plan per kind, made by the first field of that kind.
  std::array<std::unique_ptr<PlanMigrationChamps>, 2> plans;
  remplaceChamps(
      partitionnement, partitionnementNouveau, [](const Champ_Par&) { return true; },
      [&](Champ_Par& F, Champ_Par& N) {
        const int s = N.getEntite();
        if (!plans[static_cast<std::size_t>(s)])
          plans[static_cast<std::size_t>(s)] = std::make_unique<PlanMigrationChamps>(*maillageAncien, *maillageMigre, s);
        plans[static_cast<std::size_t>(s)]->migre(F, N);
      });
  for (ModeleDeChamps* modele : modelesAChamps())
    modele->ApresRepartitionnement(maillageAncien, partitionnementNouveau->donneMaillage());
}
