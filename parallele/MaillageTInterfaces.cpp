// Interfaces between processes: matching of the faces on a process border,
// the per-ghost sharing lists, the interface descriptions and the ghost
// coordinates.
#include <petscsys.h>

#include "parallele/MaillageT.h"

#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "parallele/ListeChainee.h"
#include "parallele/ListesTriees.h"
#include "parallele/TamponEchange.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KvPartitionnement {

namespace {

using Paire = PairOO<int, int>;

// Sum of a block of received or computed counts, refused when negative
// entries or an overflow show that a process sent something else.
int sommeBloc(const int* valeurs, int n, const char* operation)
{
  long long somme = 0;
  for (int i = 0; i < n; ++i) {
    if (valeurs[i] < 0) ErreurFatale("Erreur : %s : nombre %d recu d'un autre processus negatif\n", operation, valeurs[i]);
    somme += valeurs[i];
  }
  if (somme > INT_MAX) ErreurFatale("Erreur : %s : %lld entrees annoncees, trop grand\n", operation, somme);
  return static_cast<int>(somme);
}

// Values of neighbour i's block (possibly empty).
const int* debutBloc(TamponEchange<int>& tampon, int i) { return tampon.donneValeurs() + tampon.debutBloc(i); }

} // namespace

// --- Interface matching ------------------------------------------------------------
//
// The processes sharing a node agree on the list of the elements (element,
// process) with an unresolved face touching the node: ghosts send their pairs
// to the owner, the owner forwards everything to every sharer. A face whose
// vertices' lists have exactly two elements in common is matched.
//
// All eight exchanges use the same tag; pairing relies on MPI's in-order
// delivery: receives are posted in the order counts, totals, pairs, lists and
// sends are issued in that same order.

void MaillageT::recollerInterfaces()
{
  const char* operation = "recollerInterfaces";
  const OrdreEnvoi& ordre = ordreEnvoi(operation);
  if (!voisinsElements) ErreurFatale("Erreur : %s : la table des voisins par face n'existe pas\n", operation);
  if (!tableFaces) construireTableFaces();
  const int f = premierIndice, V = nbSommets, N = nbNoeuds, G = nbNoeudsExternes;
  const int E = std::min(nbElements, nbLignesVoisinsElements);
  const int* faces = tableFaces.get();
  const Paire* t = SimpletB::connectivite.get();
  int* table = voisinsElements.get();
  const Vois& proprietaires = *voisinsEnvoi;  // owners of the ghosts
  const Vois& partageurs = *voisinsReception; // holders of own nodes
  const int nbP = proprietaires.donneNbVois(), nbS = partageurs.donneNbVois();

  // Codes of an earlier call point into the array about to be released: they
  // are forgotten and matched again like any unresolved face.
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(E) * V; ++i)
    if (table[i] < -f) table[i] = -f;
  elementsExternes.reset();
  nbElementsExternes = 0;

  // 1. Unresolved faces, e * V + j.
  std::vector<int> nonResolues;
  if (V >= 2 && faces)
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(E) * V; ++i)
      if (table[i] < 0) nonResolues.push_back(static_cast<int>(i));

  // 2. Per sharer, its own nodes ascending.
  auto procs = [&](int n) -> const NoeudListe* {
    return (procsNoeuds.empty() || n < 0 || n >= N + f) ? nullptr : procsNoeuds[static_cast<std::size_t>(n) + f - 1];
  };
  // The send order holds them block by block, and checked the blocks
  // against the set.
  std::vector<std::vector<int>> partages(static_cast<std::size_t>(nbS));
  for (int i = 0, e = 0; i < nbS; ++i)
    for (int k = 0; k < partageurs.donneNombre(i); ++k, ++e) partages[i].push_back(ordre.lignes[e] - f + 1);

  // 3. Count buffers.
  TamponEchange<int> comptesVersProprietaires(1, proprietaires);
  TamponEchange<int> comptesDesPartageurs(1, partageurs);
  TamponEchange<int> totauxVersPartageurs(1, partageurs);
  TamponEchange<int> totauxDesProprietaires(1, proprietaires);
  RequetesEchange recusComptes = comptesDesPartageurs.recevoir();
  RequetesEchange recusTotaux = totauxDesProprietaires.recevoir();
  const int nbEntreesPartages = totauxVersPartageurs.debutBloc(nbS);
  if (nbP > 0) std::fill(comptesVersProprietaires.donneValeurs(), comptesVersProprietaires.donneValeurs() + G, 0);
  if (nbS > 0) std::fill(totauxVersPartageurs.donneValeurs(), totauxVersPartageurs.donneValeurs() + nbEntreesPartages, 0);

  // Entity of own node n in the block of sharer process p.
  auto entitePartage = [&](int p, int n) {
    const int i = positionVoisin(partageurs, p);
    const int k = rechercheDichotomique(n, static_cast<int>(partages[i].size()), partages[i].data());
    return totauxVersPartageurs.debutBloc(i) + k;
  };
  auto fantome = [&](Paire p) { return rechercheDichotomiquePaire(p, G, Equi.get()); };
  // Visits each (element, vertex) of the unresolved faces once.
  auto parcours = [&](auto&& visite) {
    std::vector<char> marque(static_cast<std::size_t>(V), 0);
    int courant = -1;
    for (const int code : nonResolues) {
      const int e = code / V, j = code % V;
      if (e != courant) {
        std::fill(marque.begin(), marque.end(), 0);
        courant = e;
      }
      for (int k = 0; k < V - 1; ++k) {
        const int position = faces[j * (V - 1) + k];
        if (marque[position]) continue;
        marque[position] = 1;
        visite(e, t[static_cast<std::ptrdiff_t>(e) * V + position]);
      }
    }
  };

  // 4. Local counts.
  parcours([&](int, Paire p) {
    if (p.proc == rang) {
      for (const NoeudListe* q = procs(p.numero); q; q = q->suivant)
        ++*totauxVersPartageurs.entite(entitePartage(q->valeur, p.numero));
    } else if (const int g = fantome(p); g >= 0) {
      ++*comptesVersProprietaires.entite(g);
    }
  });

  // 5.
  RequetesEchange envoisComptes = comptesVersProprietaires.envoyer();
  comptesDesPartageurs.attendre(recusComptes);
  std::vector<int> nbPairesDesPartageurs(static_cast<std::size_t>(nbS));
  for (int i = 0; i < nbS; ++i)
    nbPairesDesPartageurs[i] = sommeBloc(debutBloc(comptesDesPartageurs, i), comptesDesPartageurs.nbEntites(i), operation);

  // 6. Totals over all processes, in the block of every sharer of the node.
  for (int i = 0; i < nbS; ++i)
    for (std::size_t k = 0; k < partages[i].size(); ++k) {
      const int n = partages[i][k];
      const int compte = *comptesDesPartageurs.entite(i, static_cast<int>(k));
      for (const NoeudListe* q = procs(n); q; q = q->suivant)
        *totauxVersPartageurs.entite(entitePartage(q->valeur, n)) += compte;
    }

  // 7.
  RequetesEchange envoisTotaux = totauxVersPartageurs.envoyer();
  totauxDesProprietaires.attendre(recusTotaux);

  // 8. Pair buffers sized exactly.
  std::vector<int> nbPairesVersProprietaires(static_cast<std::size_t>(nbP)),
      nbListesDesProprietaires(static_cast<std::size_t>(nbP)), nbListesVersPartageurs(static_cast<std::size_t>(nbS));
  for (int i = 0; i < nbP; ++i) {
    nbPairesVersProprietaires[i] =
        sommeBloc(debutBloc(comptesVersProprietaires, i), comptesVersProprietaires.nbEntites(i), operation);
    nbListesDesProprietaires[i] =
        sommeBloc(debutBloc(totauxDesProprietaires, i), totauxDesProprietaires.nbEntites(i), operation);
  }
  for (int i = 0; i < nbS; ++i)
    nbListesVersPartageurs[i] = sommeBloc(debutBloc(totauxVersPartageurs, i), totauxVersPartageurs.nbEntites(i), operation);
  TamponEchange<Paire> pairesVersProprietaires(1, nbPairesVersProprietaires.data(), proprietaires);
  TamponEchange<Paire> pairesDesPartageurs(1, nbPairesDesPartageurs.data(), partageurs);
  TamponEchange<Paire> listesVersPartageurs(1, nbListesVersPartageurs.data(), partageurs);
  TamponEchange<Paire> listesDesProprietaires(1, nbListesDesProprietaires.data(), proprietaires);
  RequetesEchange recusPaires = pairesDesPartageurs.recevoir();
  RequetesEchange recusListes = listesDesProprietaires.recevoir();

  // 9. Where each node's list starts.
  std::vector<int> debutsListes(static_cast<std::size_t>(nbEntreesPartages) + 1, 0);
  for (int i = 0; i < nbS; ++i) {
    int courant = listesVersPartageurs.debutBloc(i);
    for (int k = 0; k < totauxVersPartageurs.nbEntites(i); ++k) {
      const int entite = totauxVersPartageurs.debutBloc(i) + k;
      debutsListes[entite] = courant;
      courant += *totauxVersPartageurs.entite(entite);
    }
  }
  std::vector<int> curseursListes(debutsListes);
  std::vector<int> curseursFantomes(static_cast<std::size_t>(G) + 1, 0);
  for (int g = 0; nbP > 0 && g < G; ++g) curseursFantomes[g + 1] = curseursFantomes[g] + *comptesVersProprietaires.entite(g);

  // 10. Own pairs.
  const int moi = rang;
  parcours([&](int e, Paire p) {
    if (p.proc == rang) {
      for (const NoeudListe* q = procs(p.numero); q; q = q->suivant)
        *listesVersPartageurs.entite(curseursListes[entitePartage(q->valeur, p.numero)]++) = Paire(e, moi);
    } else if (const int g = fantome(p); g >= 0) {
      *pairesVersProprietaires.entite(curseursFantomes[g]++) = Paire(e, moi);
    }
  });

  // 11.
  RequetesEchange envoisPaires = pairesVersProprietaires.envoyer();
  pairesDesPartageurs.attendre(recusPaires);

  // 12. Forwarding of the sharers' pairs to every sharer of the node.
  for (int i = 0; i < nbS; ++i) {
    int lu = 0;
    for (std::size_t k = 0; k < partages[i].size(); ++k) {
      const int n = partages[i][k];
      const int compte = *comptesDesPartageurs.entite(i, static_cast<int>(k));
      for (int c = 0; c < compte; ++c) {
        const Paire paire = *pairesDesPartageurs.entite(i, lu++);
        for (const NoeudListe* q = procs(n); q; q = q->suivant)
          *listesVersPartageurs.entite(curseursListes[entitePartage(q->valeur, n)]++) = paire;
      }
    }
  }

  // 13.
  RequetesEchange envoisListes = listesVersPartageurs.envoyer();
  listesDesProprietaires.attendre(recusListes);

  // 14. Candidate lists, each node's range sorted. The lists sent are still in
  // flight: they are copied first.
  std::vector<Paire> candidatsPartages;
  if (nbS > 0)
    candidatsPartages.assign(listesVersPartageurs.donneValeurs(),
                             listesVersPartageurs.donneValeurs() + listesVersPartageurs.debutBloc(nbS));
  for (int entite = 0; entite < nbEntreesPartages; ++entite)
    triPaires(debutsListes[entite], debutsListes[entite] + *totauxVersPartageurs.entite(entite) - 1,
              candidatsPartages.data());
  std::vector<int> debutsFantomes(static_cast<std::size_t>(G) + 1, 0);
  for (int g = 0; nbP > 0 && g < G; ++g) {
    const int total = *totauxDesProprietaires.entite(g);
    debutsFantomes[g + 1] = debutsFantomes[g] + total;
  }
  Paire* candidatsFantomes = nbP > 0 ? listesDesProprietaires.donneValeurs() : nullptr;
  for (int g = 0; nbP > 0 && g < G; ++g) triPaires(debutsFantomes[g], debutsFantomes[g + 1] - 1, candidatsFantomes);

  // The complete list of the vertex p of a face.
  auto listeComplete = [&](Paire p, int& longueur) -> const Paire* {
    longueur = 0;
    if (p.proc == rang) {
      const NoeudListe* q = procs(p.numero);
      if (!q) return nullptr;
      const int entite = entitePartage(q->valeur, p.numero);
      longueur = *totauxVersPartageurs.entite(entite);
      return candidatsPartages.data() + debutsListes[entite];
    }
    const int g = fantome(p);
    if (g < 0 || nbP == 0) return nullptr;
    longueur = debutsFantomes[g + 1] - debutsFantomes[g];
    return candidatsFantomes + debutsFantomes[g];
  };

  // 15. Matching, in discovery order. A face with more than two holders is
  // kept aside: each process sees only its own holders, so the refusal is
  // decided together at the end.
  std::vector<Paire> decouverts;
  std::string faceRefusee;
  for (const int code : nonResolues) {
    const int e = code / V, j = code % V;
    const Paire* sommets = t + static_cast<std::ptrdiff_t>(e) * V;
    int longueur = 0;
    const Paire* liste = listeComplete(sommets[faces[j * (V - 1)]], longueur);
    std::vector<Paire> candidats(liste, liste + longueur);
    for (int k = 1; k < V - 1 && !candidats.empty(); ++k) {
      liste = listeComplete(sommets[faces[j * (V - 1) + k]], longueur);
      int nb = 0;
      std::unique_ptr<Paire[]> communs =
          intersectionPaires(static_cast<int>(candidats.size()), candidats.data(), longueur, liste, nb);
      candidats.assign(communs.get(), communs.get() + nb);
    }
    if (candidats.size() > 2) {
      if (faceRefusee.empty() && texteFace(e, j, faceRefusee)) {
        faceRefusee += ") est portee par plus de deux elements (";
        for (std::size_t k = 0; k < candidats.size(); ++k)
          faceRefusee += (k ? ", <" : "<") + std::to_string(candidats[k].numero) + " " +
                         std::to_string(candidats[k].proc) + ">";
      }
      continue;
    }
    if (candidats.size() != 2) continue;
    const Paire soi(e, rang);
    if (candidats[0] != soi && candidats[1] != soi) continue;
    const Paire voisin = candidats[0] == soi ? candidats[1] : candidats[0];
    table[code] = -(f + 1) - static_cast<int>(decouverts.size());
    decouverts.push_back(voisin);
  }

  // 16. Compaction: distinct pairs ascending, codes renumbered to them.
  const int nbDecouverts = static_cast<int>(decouverts.size());
  if (nbDecouverts > 0) {
    std::vector<Paire> tries(decouverts);
    std::vector<int> positions(static_cast<std::size_t>(nbDecouverts));
    for (int k = 0; k < nbDecouverts; ++k) positions[k] = k;
    triRapidePaires(0, nbDecouverts - 1, tries.data(), positions.data());
    std::vector<int> rangDistinct(static_cast<std::size_t>(nbDecouverts));
    std::vector<Paire> distincts;
    for (int k = 0; k < nbDecouverts; ++k) {
      if (k == 0 || tries[k] != tries[k - 1]) distincts.push_back(tries[k]);
      rangDistinct[positions[k]] = static_cast<int>(distincts.size()) - 1;
    }
    nbElementsExternes = static_cast<int>(distincts.size());
    elementsExternes.reset(new Paire[distincts.size()]);
    std::copy(distincts.begin(), distincts.end(), elementsExternes.get());
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(E) * V; ++i)
      if (table[i] < -f) {
        const int k = -(f + 1) - table[i];
        table[i] = -(f + 1) - rangDistinct[k];
      }
  }

  // 17.
  comptesVersProprietaires.attendre(envoisComptes);
  totauxVersPartageurs.attendre(envoisTotaux);
  pairesVersProprietaires.attendre(envoisPaires);
  listesVersPartageurs.attendre(envoisListes);

  // 18. The lowest process that met a face held more than twice names it;
  // every process stops with it.
  int rapporteur = faceRefusee.empty() ? INT_MAX : rang;
  if (contexteParallele)
    MPI_Allreduce(MPI_IN_PLACE, &rapporteur, 1, MPI_INT, MPI_MIN, contexteParallele->donneCommunicateur());
  if (rapporteur != INT_MAX)
    ErreurFatalePartagee(rapporteur == rang,
                         "Erreur : maillage du processus %d : la face (%s) : maillage non conforme ou element "
                         "repete\n",
                         rang, faceRefusee.c_str());
}

// --- Ghost coordinates -------------------------------------------------------------

void MaillageT::echangeCoordonneesExternes()
{
  verifieVoisNoeuds("echangeCoordonneesExternes");
  const int d = dimension;
  const std::size_t n = static_cast<std::size_t>(premierIndice + nbNoeuds + nbNoeudsExternes);
  std::vector<double> sortie(n * d + 1, 0.0);
  ExporteVersMaillage(donneCoordonnees(), d, MPI_DOUBLE, sortie.data());
  std::unique_ptr<double[]> externes(new double[static_cast<std::size_t>(nbNoeudsExternes) * d + 1]);
  const double* debut = sortie.data() + static_cast<std::size_t>(premierIndice + nbNoeuds) * d;
  std::copy(debut, debut + static_cast<std::size_t>(nbNoeudsExternes) * d, externes.get());
  coordonneesExternes = std::move(externes);
}

// --- Per-ghost sharing lists ---------------------------------------------------------

void MaillageT::construitListesNoeudsExternes()
{
  const char* operation = "construitListesNoeudsExternes";
  verifieTopologieNoeuds(operation, true);
  const Vois& proprietaires = *voisinsEnvoi;
  const Vois& partageurs = *voisinsReception;
  const int nbP = proprietaires.donneNbVois(), nbS = partageurs.donneNbVois();
  const int f = premierIndice;

  // 1. Sizes, in pairs: per shared node, its list and the closing (-1, -1).
  const std::vector<int> unParProprietaire(static_cast<std::size_t>(nbP), 1), unParPartageur(static_cast<std::size_t>(nbS), 1);
  TamponEchange<int> taillesRecues(1, unParProprietaire.data(), proprietaires);
  TamponEchange<int> taillesEnvoyees(1, unParPartageur.data(), partageurs);
  RequetesEchange recusTailles = taillesRecues.recevoir();
  if (nbS > 0) std::fill(taillesEnvoyees.donneValeurs(), taillesEnvoyees.donneValeurs() + nbS, 0);
  for (int n = 1; nbS > 0 && n <= nbNoeuds; ++n) {
    const NoeudListe* liste = procsNoeuds[static_cast<std::size_t>(n) + f - 1];
    const int longueur = longueurListe(liste);
    for (const NoeudListe* q = liste; q; q = q->suivant) *taillesEnvoyees.entite(positionVoisin(partageurs, q->valeur)) += longueur + 1;
  }
  RequetesEchange envoisTailles = taillesEnvoyees.envoyer();
  taillesRecues.attendre(recusTailles);
  std::vector<int> nbRecus(static_cast<std::size_t>(nbP)), nbEnvoyes(static_cast<std::size_t>(nbS));
  for (int i = 0; i < nbP; ++i) nbRecus[i] = *taillesRecues.entite(i);
  for (int i = 0; i < nbS; ++i) nbEnvoyes[i] = *taillesEnvoyees.entite(i);

  // 2. Lists: for each process of a node's list, (process, its element count),
  // this process's own count in the receiver's place.
  TamponEchange<PairOO<int, int>> listesRecues(1, nbRecus.data(), proprietaires);
  TamponEchange<PairOO<int, int>> listesEnvoyees(1, nbEnvoyes.data(), partageurs);
  RequetesEchange recusListes = listesRecues.recevoir();
  std::vector<int> curseurs(static_cast<std::size_t>(nbS));
  for (int i = 0; i < nbS; ++i) curseurs[i] = listesEnvoyees.debutBloc(i);
  for (int n = 1; nbS > 0 && n <= nbNoeuds; ++n) {
    const std::size_t r = static_cast<std::size_t>(n) + f - 1;
    const NoeudListe* liste = procsNoeuds[r];
    if (!liste) continue;
    const NoeudListe* valeurs = correspondances.empty() ? nullptr : correspondances[r];
    if (longueurListe(valeurs) != longueurListe(liste))
      ErreurFatale("Erreur : %s : les correspondances du noeud %d manquent (calculeCorrespondances)\n", operation, n);
    const int compte = BufNbTn ? BufNbTn[r] : 0;
    for (const NoeudListe* p = liste; p; p = p->suivant) {
      const int i = positionVoisin(partageurs, p->valeur);
      const NoeudListe* v = valeurs;
      for (const NoeudListe* q = liste; q; q = q->suivant, v = v->suivant)
        *listesEnvoyees.entite(curseurs[i]++) =
            q->valeur == p->valeur ? PairOO<int, int>(rang, compte) : PairOO<int, int>(q->valeur, v->valeur);
      *listesEnvoyees.entite(curseurs[i]++) = PairOO<int, int>(-1, -1);
    }
  }
  RequetesEchange envoisListes = listesEnvoyees.envoyer();
  listesRecues.attendre(recusListes);

  // 3. The blocks come in owner order, each in ascending number on its owner:
  // the ghost order.
  libereListesNoeudsExternes();
  const int G = nbNoeudsExternes;
  if (G > 0) {
    listesNoeudsExternes.assign(static_cast<std::size_t>(G), nullptr);
    listesNbElementsExternes.assign(static_cast<std::size_t>(G), nullptr);
    nbListesNoeudsExternes = G;
  }
  const int total = listesRecues.debutBloc(nbP);
  int lu = 0;
  for (int g = 0; g < G; ++g) {
    for (;;) {
      if (lu >= total)
        ErreurFatale("Erreur : %s : listes recues trop courtes pour %d noeuds fantomes\n", operation, G);
      const PairOO<int, int> paire = *listesRecues.entite(lu++);
      if (paire.numero == -1 && paire.proc == -1) break;
      ajouteEnQueue(listesNoeudsExternes[g], paire.numero);
      ajouteEnQueue(listesNbElementsExternes[g], paire.proc);
    }
  }
  if (lu != total) ErreurFatale("Erreur : %s : %d paires recues pour %d lues\n", operation, total, lu);

  // 4.
  taillesEnvoyees.attendre(envoisTailles);
  listesEnvoyees.attendre(envoisListes);
}

NoeudListe** MaillageT::donneListesNoeudsExternes() const
{
  return listesNoeudsExternes.empty() ? nullptr : const_cast<NoeudListe**>(listesNoeudsExternes.data());
}

NoeudListe** MaillageT::donneListesNbElementsExternes() const
{
  return listesNbElementsExternes.empty() ? nullptr : const_cast<NoeudListe**>(listesNbElementsExternes.data());
}

// --- Interface descriptions ----------------------------------------------------------

int MaillageT::compteNoeudsInterfaces(int* comptes)
{
  calculeCorrespondances();
  construitListesNoeudsExternes();
  const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
  std::fill(comptes, comptes + P, 0);
  auto compte = [&](const NoeudListe* q) {
    for (; q; q = q->suivant)
      if (q->valeur >= 0 && q->valeur < P) ++comptes[q->valeur];
  };
  for (int n = 1; !procsNoeuds.empty() && n <= nbNoeuds; ++n)
    compte(procsNoeuds[static_cast<std::size_t>(n) + premierIndice - 1]);
  for (int g = 0; g < nbListesNoeudsExternes; ++g) compte(listesNoeudsExternes[g]);
  return static_cast<int>(std::count_if(comptes, comptes + P, [](int c) { return c != 0; }));
}

int MaillageT::listeNoeudsInterfaces(const int* comptes, int* sortie)
{
  const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
  int ecrits = 0;
  auto fantomes = [&](int j, bool avant) {
    for (int g = 0; g < nbListesNoeudsExternes; ++g)
      if ((Equi[g].proc < rang) == avant && positionDansListe(listesNoeudsExternes[g], j) > 0)
        sortie[ecrits++] = premierIndice + nbNoeuds + g;
  };
  for (int j = 0; j < P; ++j) {
    if (comptes[j] == 0) continue;
    fantomes(j, true);
    for (int n = 1; !procsNoeuds.empty() && n <= nbNoeuds; ++n)
      if (positionDansListe(procsNoeuds[static_cast<std::size_t>(n) + premierIndice - 1], j) > 0) sortie[ecrits++] = n;
    fantomes(j, false);
  }
  libereCorrespondances();
  return ecrits - 1;
}

std::unique_ptr<DescriptionInterfaces> MaillageT::creeDescriptionInterfaces(bool unPlus)
{
  const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
  std::vector<int> comptes(static_cast<std::size_t>(P), 0);
  const int nbVoisins = compteNoeudsInterfaces(comptes.data());
  if (nbVoisins == 0) return nullptr;
  auto description = std::make_unique<DescriptionInterfaces>();
  const int decalage = unPlus ? 1 : 0;
  description->rang = rang + decalage;
  description->nbVoisins = nbVoisins;
  description->debuts.push_back(1);
  for (int p = 0; p < P; ++p)
    if (comptes[p] != 0) {
      description->voisins.push_back(p + decalage);
      description->debuts.push_back(description->debuts.back() + comptes[p]);
    }
  description->noeuds.assign(static_cast<std::size_t>(description->debuts.back()), 0);
  listeNoeudsInterfaces(comptes.data(), description->noeuds.data() + 1);
  return description;
}

bool MaillageT::ecrireInterfaces(const char* fichier)
{
  const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
  std::vector<int> comptes(static_cast<std::size_t>(P), 0);
  const int nbVoisins = compteNoeudsInterfaces(comptes.data());
  int total = 0;
  for (int c : comptes) total += c;
  std::vector<int> noeuds(static_cast<std::size_t>(total) + 1);
  listeNoeudsInterfaces(comptes.data(), noeuds.data());

  if (!fichier) return Avertissement("Erreur : ecrireInterfaces : impossible d'ouvrir le fichier %s\n", "");
  std::ostringstream flux;
  flux << "{ Interfaces=\n" << nbVoisins << "\n";
  for (int p = 0; p < P; ++p)
    if (comptes[p] != 0) flux << p << " ";
  flux << "\n";
  for (int p = 0; p < P; ++p)
    if (comptes[p] != 0) flux << comptes[p] << " ";
  flux << "\n";
  for (int k = 0; k < total; ++k) flux << noeuds[k] << "\n";
  flux << "}\n";
  if (!ajouteFichierAtomique(fichier, flux.str()))
    return Avertissement("Erreur : ecrireInterfaces : ecriture du fichier %s impossible\n", fichier ? fichier : "");
  return true;
}

bool MaillageT::ecrireInterfacesVois(const char* fichier)
{
  const char* operation = "ecrireInterfacesVois";
  // Only the two node sets and the sharing lists are read: the nodes shared
  // with a process are those it owns among the ghosts and the own nodes it
  // holds, and a node met through a third process is not listed. The send
  // order checks that the lists fill the holders' counts exactly, and lists
  // each holder's nodes in ascending number.
  const OrdreEnvoi& ordre = ordreEnvoi(operation);
  const Vois& proprietaires = *voisinsEnvoi;
  const Vois& partageurs = *voisinsReception;
  const int P = contexteParallele ? contexteParallele->donneNbProcesseurs() : 1;
  std::vector<int> comptes(static_cast<std::size_t>(P), 0), debutsFantomes(static_cast<std::size_t>(P), 0),
      debutsPropres(static_cast<std::size_t>(P), 0);
  auto processus = [&](int p) {
    if (p < 0 || p >= P) ErreurFatale("Erreur : %s : processus voisin %d hors de 0..%d\n", operation, p, P - 1);
    return static_cast<std::size_t>(p);
  };
  // The own nodes a holder holds are a block of the send order.
  for (int j = 0, debut = 0; j < partageurs.donneNbVois(); ++j) {
    const std::size_t p = processus(partageurs.donneVoisin(j));
    debutsPropres[p] = debut;
    comptes[p] += partageurs.donneNombre(j);
    debut += partageurs.donneNombre(j);
  }
  // The ghosts of an owner are a run of the ghost list, in owner-set order.
  int position = 0;
  for (int j = 0; j < proprietaires.donneNbVois(); ++j) {
    const std::size_t p = processus(proprietaires.donneVoisin(j));
    debutsFantomes[p] = position;
    comptes[p] += proprietaires.donneNombre(j);
    position += proprietaires.donneNombre(j);
  }
  if (position != nbNoeudsExternes)
    ErreurFatale("Erreur : %s : %d noeuds fantomes pour %d annonces par les voisins\n", operation, nbNoeudsExternes,
                 position);

  std::ostringstream flux;
  flux << "{ Interfaces=\n" << std::count_if(comptes.begin(), comptes.end(), [](int c) { return c != 0; }) << "\n";
  for (int p = 0; p < P; ++p)
    if (comptes[p] != 0) flux << p << " ";
  flux << "\n";
  for (int p = 0; p < P; ++p)
    if (comptes[p] != 0) flux << comptes[p] << " ";
  flux << "\n";
  for (int p = 0; p < P; ++p) {
    if (comptes[p] == 0) continue;
    const int j = proprietaires.positionRang(p), i = partageurs.positionRang(p);
    auto fantomes = [&] {
      if (j < 0) return;
      for (int g = debutsFantomes[p]; g < debutsFantomes[p] + proprietaires.donneNombre(j); ++g)
        flux << premierIndice + nbNoeuds + g << "\n";
    };
    auto propres = [&] {
      if (i < 0) return;
      for (int e = debutsPropres[p]; e < debutsPropres[p] + partageurs.donneNombre(i); ++e)
        flux << ordre.lignes[static_cast<std::size_t>(e)] - premierIndice + 1 << "\n";
    };
    // Each side lists the nodes of the lower rank first.
    if (p < rang) {
      fantomes();
      propres();
    } else {
      propres();
      fantomes();
    }
  }
  flux << "}\n";
  if (!fichier || !ajouteFichierAtomique(fichier, flux.str()))
    return Avertissement("Erreur : %s : ecriture du fichier %s impossible\n", operation, fichier ? fichier : "");
  return true;
}

} // namespace KvPartitionnement
