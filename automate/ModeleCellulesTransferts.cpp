#include <petscsys.h>

#include "automate/ModeleCellules.h"

#include "automate/DCGrain.h"
#include "automate/DCMultiple.h"
#include "automate/DCOctaedre.h"
#include "automate/DonneesCellulaire.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/OctetsCellule.h"
#include "automate/Structure.h"
#include "champs/OperateurAffecteur.h"
#include "champs/parallele/Champ_Par.h"
#include "maillage/ListeIndices.h"
#include "maillage/Localisation.h"
#include "maillage/Simplex.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "parallele/PairOO.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

using KvPartitionnement::MaillageT;

namespace {

// While a remeshing scans the new elements, a stored cell not yet claimed by
// one of them holds this code minus its old element: it still counts as
// stored, and a cell that no new element claims is known afterwards.
constexpr std::int32_t aRattacher = -1000;

bool estARattacher(std::int32_t e) { return e <= aRattacher; }

// The grid was built (the automaton ran at least once).
bool grilleConstruite(const GestionCellulesProfile* g) { return g && g->donneDimension() > 0 && g->donneBoite(); }

// The work fields found again after a mesh change, and the border elements
// of the new partition; a work field lost on the way stops the run.
void retrouveChampsDeTravail(ModeleCellules& m)
{
  m.retrouveChampsAuxiliaires();
  if (!m.elementsBordures || !m.zoneComplete)
    ErreurFatale("Erreur : ModeleCellules %s : champs de travail (_ElementsBordures_caM, _ZoneComplete_caM) "
                 "introuvables apres le changement de maillage\n",
                 m.donneNom());
  m.IdentifieElementsBordure(m.elementsBordures);
}

// The d + 1 barycentric coordinates of x in element e of m (the simplex
// filled with it); whether the cell centred at x belongs to e.
bool dansSimplex(const MaillageT* m, int e, Simplex& s, const double* x, double* lambda)
{
  lot::coordonneesBarycentriques(s, x, lambda);
  return GestionCellules::centreDansElement(m, e, s, lambda);
}

// The bytes for one peer, appended as they are packed; what is appended is
// not zeroed first, the caller writes all of it.
class BlocOctets {
public:
  // n more bytes at the end.
  char* ajoute(std::size_t n)
  {
    if (taille + n > capacite) agrandit(taille + n);
    char* fin = octets.get() + taille;
    taille += n;
    return fin;
  }
  const char* data() const { return octets.get(); }
  std::size_t size() const { return taille; }

private:
  void agrandit(std::size_t n)
  {
    const std::size_t c = std::max({n, 2 * capacite, std::size_t{4096}});
    std::unique_ptr<char[]> plus(new char[c]);
    if (taille > 0) std::memcpy(plus.get(), octets.get(), taille);
    octets.swap(plus);
    capacite = c;
  }

  std::unique_ptr<char[]> octets;
  std::size_t taille = 0, capacite = 0;
};

// The blocks of the processes end to end, in rank order: the send buffer of
// one exchange, with its per-process counts, each checked against what one
// message can hold.
std::vector<char> metBoutABout(const std::vector<BlocOctets>& blocs, std::vector<int>& comptes, const char* nom)
{
  long long total = 0;
  comptes.assign(blocs.size(), 0);
  for (std::size_t p = 0; p < blocs.size(); ++p) {
    if (blocs[p].size() > static_cast<std::size_t>(INT_MAX))
      ErreurFatale("Erreur : ModeleCellules %s : plus de %d octets pour le processus %zu\n", nom, INT_MAX, p);
    comptes[p] = static_cast<int>(blocs[p].size());
    total += comptes[p];
  }
  std::vector<char> envoi = ModeleCellules::tamponOctets(total);
  char* c = envoi.data();
  for (const BlocOctets& b : blocs) {
    if (b.size() > 0) std::memcpy(c, b.data(), b.size());
    c += b.size();
  }
  return envoi;
}

// What one exchange brought: the bytes of every process in rank order, and
// where those of process q start.
struct OctetsRecus {
  std::vector<char> octets;
  std::vector<int> comptes;
  std::vector<std::size_t> debuts;
  const char* de(int q) const { return octets.data() + debuts[static_cast<std::size_t>(q)]; }
  const char* finDe(int q) const { return de(q) + comptes[static_cast<std::size_t>(q)]; }
};

// The blocks, block p to process p: the byte counts by one all-to-all, the
// bytes by one all-to-all-v (ModeleCellules::echangeOctets, which checks the
// counts received). Collective.
OctetsRecus echangeBlocs(const std::vector<BlocOctets>& blocs, const char* nom, const char* quoi)
{
  std::vector<int> comptes;
  OctetsRecus r;
  {
    const std::vector<char> envoi = metBoutABout(blocs, comptes, nom);
    ModeleCellules::echangeOctets(comptes, envoi, r.comptes, r.octets, quoi);
  }
  r.debuts.assign(r.comptes.size(), 0);
  for (std::size_t q = 1; q < r.comptes.size(); ++q) r.debuts[q] = r.debuts[q - 1] + r.comptes[q - 1];
  return r;
}

} // namespace

// --- Shared by the migration and the restart ---------------------------------

DonneesCellulaire* ModeleCellules::creeDonneesRecues(int t, bool germe) const
{
  const int d = gestionCellules ? gestionCellules->donneDimension() : 0;
  auto enveloppe = [&](bool eutectique) -> DonneesCellulaire* {
    DCGrain* g = new DCGrain(-1, -1, d, enthalpie, facteurElongation);
    DCOctaedre* o = eutectique ? new DCEutectique(g, 0.0) : new DCOctaedre(g, 0.0);
    // The envelope frees this grain unless the merge hands it to the table.
    o->prendGrain();
    return o;
  };
  switch (t) {
    case CodeCellule::octaedre: return enveloppe(false);
    case CodeCellule::eutectique: return enveloppe(true);
    case CodeCellule::spherolite: return new DCSpherolite(d, 0.0, enthalpie, facteurElongation);
    default: break;
  }
  if (germe) return nullptr;
  switch (t) {
    case CodeCellule::liquide: return DCLiquide::instance();
    case CodeCellule::grain: return new DCGrain();
    case CodeCellule::multiple: {
      DCMultiple* m = new DCMultiple();
      m->setDimensionSpherolites(d);
      return m;
    }
    case CodeCellule::air: return DCAir::instance();
    case CodeCellule::grainReference: return DCGrainReference::referenceStatique();
    case CodeCellule::grainRecreee: return DCGrainRecreee::instance();
    default: return nullptr;
  }
}

DonneesCellulaire* ModeleCellules::fusionneGrainsRecus(DonneesCellulaire* donnees, bool fantome)
{
  for (int n = 0; donnees && n < donnees->donneNombreStructures(); ++n) {
    const int* numero = donnees->donneNumeroGrain(n);
    if (!numero || *numero < 0) continue;
    const int g = *numero;
    DonneesCellulaire* recu = donnees->donneGrain(n);
    if (!recu) continue;
    // A spherulite is its own grain and stays its cell's: the table names
    // the one an owned cell holds (its volume line, the Potts count), never
    // a ghost copy, which the next halo update frees.
    if (donnees->donneTypeStructure(n) == CodeCellule::spherolite) {
      if (!fantome) grainsConnus[g] = recu;
      continue;
    }
    // Only grain objects are shared.
    if (recu->donneType() != CodeCellule::grain) continue;
    auto connu = grainsConnus.find(g);
    if (connu == grainsConnus.end()) {
      grainsConnus.emplace(g, recu);
      if (auto* grain = dynamic_cast<DCGrain*>(recu)) grain->rendPartage();
      // The table owns its grains: the envelope that came with it no longer
      // frees it.
      if (recu != donnees) donnees->setGrain(recu, n);
    } else if (connu->second == recu) {
      continue;
    } else if (donnees->donneTypeStructure(n) == CodeCellule::grain) {
      donnees = donnees->remplaceStructure(connu->second, n);
    } else {
      // The received grain is the envelope's own: it gives it up first, so
      // that the table's grain takes its place and the copy goes once.
      donnees->setGrain(recu, n);
      donnees->setGrain(connu->second, n);
      delete recu;
    }
  }
  return donnees;
}

DonneesCellulaire* ModeleCellules::donneesRecues(int t, const char* octets, const char* fin, DCGrain& lu, int& taille)
{
  const bool enveloppe = t == CodeCellule::octaedre || t == CodeCellule::eutectique;
  if (enveloppe || t == CodeCellule::grain) {
    // The grain bytes lead; what the table already holds is not built again.
    lu.Unpack(octets, fin);
    const int n = *lu.donneNumeroGrain(0);
    const auto connu = n >= 0 ? grainsConnus.find(n) : grainsConnus.end();
    // Only a DCGrain has the grain type.
    DCGrain* grain = connu != grainsConnus.end() && connu->second && connu->second->donneType() == CodeCellule::grain
                         ? static_cast<DCGrain*>(connu->second)
                         : nullptr;
    if (grain && t == CodeCellule::grain) {
      taille = lu.SizePack();
      return grain;
    }
    const int d = lu.donneDimension();
    const long long nbValeurs = 3LL * d + 4;
    // The envelope's values follow its grain's bytes; an envelope of another
    // dimension than the table's grain, or short bytes, take the general
    // path and its checks.
    if (grain && (d == 2 || d == 3) && grain->donneDimension() == d &&
        fin - octets >= lu.SizePack() + 8 * nbValeurs) {
      DCOctaedre* o = t == CodeCellule::eutectique ? new DCEutectique(grain, 0.0) : new DCOctaedre(grain, 0.0);
      std::memcpy(o->dimensions(0), octets + lu.SizePack(), static_cast<std::size_t>(8 * nbValeurs));
      taille = o->SizePack();
      return o;
    }
  }
  DonneesCellulaire* donnees = creeDonneesRecues(t, false);
  if (!donnees) return nullptr;
  donnees = donnees->Unpack(octets, fin);
  taille = donnees->SizePack();
  return t > 0 ? fusionneGrainsRecus(donnees, false) : donnees;
}

// --- Remeshing ---------------------------------------------------------------

void ModeleCellules::ApresRemaillage(MaillageT* avant, MaillageT* apres)
{
  if (dGm) {
    ApresRemaillageDGm(avant, apres);
    return;
  }
  std::cout << "Transport cellules (remaillage)..." << std::endl;
  std::cout << "Old = " << (avant ? avant->nbElementsLocaux() : 0) << std::endl;
  std::cout << "New = " << (apres ? apres->nbElementsLocaux() : 0) << std::endl;
  transfereApresRemaillage(apres, false);
}

void ModeleCellules::ApresRemaillageDGm(MaillageT* avant, MaillageT* apres)
{
  (void)avant;
  transfereApresRemaillage(apres, true);
}

void ModeleCellules::transfereApresRemaillage(MaillageT* apres, bool varianteDGm)
{
  if (!grilleConstruite(gestionCellules.get()) || !apres) return;
  listesHaloAReconstruire = true;
  libereCellulesFantomes();
  actualiseChamps();
  retrouveChampsDeTravail(*this);
  Champ_Par* etat = champsSolutions.size() > 2 ? champsSolutions[2] : nullptr;
  // The node weights of the new mesh, before the cells add their fractions.
  if (varianteDGm) calculePoidsNoeuds(apres);
  transfereCellulesRemaillage(apres, etat, varianteDGm);
}

void ModeleCellules::transfereCellulesRemaillage(MaillageT* m, Champ_Par* etat, bool variante)
{
  if (!etat || etat->getSupport() != SupportP0)
    ErreurFatale("Erreur : ModeleCellules %s : le champ d'etat des elements (solution 2) manque pour le transport "
                 "des cellules\n",
                 nom.c_str());
  GestionCellulesProfile& grille = *gestionCellules;
  const int d = m->donneDimension();
  const int nbS = m->donneNbSommets();
  const int nbElements = m->nbElementsLocaux();
  const int S = static_cast<int>(structures.size());
  const double h = pasCellule;
  const double* o = grille.donneBoite();
  const std::uint32_t* s = grille.donneDeplacements();
  const std::uint32_t* nbCellulesAxe = grille.donneNbCellules();

  // 4.
  std::unique_ptr<Simplex> simplexe(Simplex::creeSimplex(d, nbS));
  if (!simplexe) ErreurFatale("Erreur : ModeleCellules %s : pas d'element de dimension %d a %d sommets\n", nom.c_str(), d, nbS);
  for (auto& site : sitesGermination) site.second.element = -site.second.element - 1;
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante())
    if (e->element >= 0) e->element = aRattacher - e->element;

  // The first solution field of each structure (its nodal fraction), read
  // at the vertices: a field of another support is refused.
  std::vector<Champ_Par*> fractions(static_cast<std::size_t>(S), nullptr);
  for (int t = 0; t < S; ++t) {
    if (structures[t]->nomsSolution().empty()) continue;
    const std::string& nomFraction = structures[t]->nomsSolution()[0];
    fractions[t] = donneChampLocal(nomFraction.c_str());
    if (fractions[t] && (fractions[t]->getSupport() != SupportP1 ||
                         fractions[t]->getNbAvecRecouvrement() < m->donneNbNoeuds() + m->nbNoeudsRecouvrement()))
      ErreurFatale("Erreur : ModeleCellules %s : la fraction %s de la structure %s doit etre un champ P1 du maillage "
                   "du modele\n",
                   nom.c_str(), nomFraction.c_str(), structures[t]->donneNom().c_str());
  }

  // 5. Node mark: the nodes of the elements that held cells.
  std::unique_ptr<Champ_Par> marque(
      creeChamp_ParVide(etat->getPartitionnement(), "P1_Scalaire_Par", "_ZoneCompleteP1_CaM", 1, 0));
  if (!marque) ErreurFatale("Erreur : ModeleCellules %s : champ P1 de marquage impossible a creer\n", nom.c_str());
  marque->initialise(0.0);
  std::unique_ptr<ListeIndices> sommets(m->creeNumerosLocaux(KvPartitionnement::NOEUDS));
  for (int G = 0; G < nbElements; ++G) {
    if (etat->getValeur(G, 0) == 0.0) continue;
    m->numerosLocaux(KvPartitionnement::NOEUDS, G, sommets.get());
    for (int v = 0; v < nbS; ++v) *marque->getAdresseValeur((*sommets)[v], 0) = 1.0;
  }
  marque->combineRecouvrement(nuv::Maximise<double>());
  if (!variante) marque->miseAJourRecouvrement();
  if (variante) std::cout << "reinit" << std::endl;

  // 6.
  etat->initialise(0.0);
  if (variante) {
    std::cout << "rech new no e" << std::endl;
    for (CA::Structure* st : structures)
      if (st->donneChampDGm()) st->donneChampDGm()->initialise(0.0);
  }

  struct Partiel {
    int element;
    std::size_t debut, nombre; // its cells in `manquantes`
    bool liquide;
    DonneesCellulaire* donnees; // a multiple is this scan's, cloned per cell
  };
  std::vector<std::uint32_t> manquantes;
  manquantes.reserve(1000);
  std::vector<Partiel> partiels;
  std::vector<char> present(static_cast<std::size_t>(S)), evolutif(static_cast<std::size_t>(S)),
      actif(static_cast<std::size_t>(S)), aCompleter(static_cast<std::size_t>(S));
  std::vector<double> sommes(static_cast<std::size_t>(S));
  std::size_t places = 0;
  double lambda[4], x[3];

  auto valeurNoeud = [&](const Champ_Par* c, int v) { return c->getValeur((*sommets)[v], 0); };
  auto marquee = [&](int v) { return marque->getValeur((*sommets)[v], 0) != 0.0; };

  // 7.
  for (int G = 0; G < nbElements; ++G) {
    std::fill(present.begin(), present.end(), 0);
    std::fill(evolutif.begin(), evolutif.end(), 0);
    std::fill(actif.begin(), actif.end(), 0);
    m->numerosLocaux(KvPartitionnement::NOEUDS, G, sommets.get());
    bool pot = false;
    for (int v = 0; v < nbS && !pot; ++v) pot = marquee(v);
    if (variante) std::cout << "i=" << G << std::endl << " pot=" << (pot ? 1 : 0) << std::endl;
    if (!pot) continue;

    std::size_t nbManquantes = 0;
    bool complet = true, contientCellules = false, liquide = false, instable = false, evolue = false;
    int typeInstable = 0;

    m->remplitSimplex(G, simplexe.get());
    double lo[3], hi[3];
    simplexe->boiteEnglobante(lo, hi);
    long long kmin[3], nb[3], total = 1;
    for (int k = 0; k < d; ++k) {
      kmin[k] = static_cast<long long>(std::floor((lo[k] - o[k] + 0.5 * h) / h));
      long long kmax = static_cast<long long>(std::floor((hi[k] - o[k] + 0.5 * h) / h));
      // Indices outside the grid name no cell.
      kmin[k] = std::max(kmin[k], 0LL);
      kmax = std::min(kmax, static_cast<long long>(nbCellulesAxe[k]) - 1);
      nb[k] = std::max(kmax - kmin[k] + 1, 0LL);
      total *= nb[k];
    }
    for (long long l = 0; l < total; ++l) {
      long long reste = l;
      std::uint32_t N = 0;
      for (int k = 0; k < d; ++k) {
        const long long i = kmin[k] + reste % nb[k];
        reste /= nb[k];
        x[k] = (static_cast<double>(i) + 0.5) * h + o[k];
        N += static_cast<std::uint32_t>(i) * s[k];
      }
      if (!dansSimplex(m, G, *simplexe, x, lambda)) continue;
      if (variante) std::fill(aCompleter.begin(), aCompleter.end(), 0);
      EntreeCellule* r = grille.trouveEntree(N);
      const bool stockee = r != grille.fin() && (r->element >= 0 || estARattacher(r->element));
      if (!stockee) {
        manquantes.push_back(N);
        complet = false;
        ++nbManquantes;
        if (variante) std::fill(aCompleter.begin(), aCompleter.end(), 1);
      } else {
        DonneesCellulaire* D = r->donnees;
        if (D) {
          if (D->donneType() == CodeCellule::liquide) liquide = true;
          if (D->estEvolutif()) {
            evolue = true;
            if (!D->estActif()) {
              instable = true;
              typeInstable = D->donneType();
            }
          }
          if (!variante) {
            for (int z = 0; z < D->donneNombreStructures(); ++z) {
              const int t = D->donneStructureId(z);
              if (t < 0 || t >= S) continue;
              present[t] = 1;
              if (D->estEvolutifStructure(z)) evolutif[t] = 1;
              if (D->estActifStructure(z)) actif[t] = 1;
            }
          }
        }
        r->element = G;
        contientCellules = true;
        auto site = sitesGermination.find(N);
        if (site != sitesGermination.end()) {
          // A cell on a face shared by two new elements is counted once.
          if (site->second.element < 0) ++places;
          site->second.element = G;
        }
        if (variante) {
          for (int j = 0; j < S; ++j) {
            const int k = D ? D->indiceStructure(j) : -1;
            if (k < 0) {
              aCompleter[j] = 1;
              continue;
            }
            Champ_Par* dgm = structures[j]->donneChampDGm();
            if (!dgm) continue;
            const double f = D->donneFraction(k);
            for (int v = 0; v < nbS; ++v)
              if (marquee(v)) *dgm->getAdresseValeur((*sommets)[v], 0) += f * lambda[v];
          }
        }
      }
      if (variante) {
        for (int j = 0; j < S; ++j) {
          if (!aCompleter[j]) continue;
          Champ_Par* dgm = structures[j]->donneChampDGm();
          Champ_Par* zc = structures[j]->donneChampZoneCellules();
          if (!dgm || !zc) continue;
          const double z = zc->getValeur(G, 0);
          double w = 0.0;
          if (1.0 - z < 1e-10) {
            w = 1.0;
          } else if (z >= 1e-10 && fractions[j]) {
            double v = 0.0;
            for (int u = 0; u < nbS; ++u) v += lambda[u] * valeurNoeud(fractions[j], u);
            w = v >= 0.5 ? 1.0 : 0.0;
          }
          for (int u = 0; u < nbS; ++u)
            if (marquee(u)) *dgm->getAdresseValeur((*sommets)[u], 0) += w * lambda[u];
        }
      }
    }

    const std::size_t debut = manquantes.size() - nbManquantes;
    if (variante) {
      if (contientCellules) {
        *etat->getAdresseValeur(G, 0) = 1.0;
        if (zoneComplete) *zoneComplete->getAdresseValeur(G, 0) = 1.0;
      }
      DonneesCellulaire* donnees = nullptr;
      if (contientCellules && !complet && instable) {
        if (typeInstable == CodeCellule::grainRecreee) donnees = DCGrainRecreee::instance();
        if (typeInstable == CodeCellule::liquide) donnees = DCLiquide::instance();
      }
      if (donnees)
        partiels.push_back({G, debut, nbManquantes, liquide, donnees});
      else
        manquantes.resize(debut);
      continue;
    }

    // 7.5
    bool aCompleterG = false;
    if (contientCellules) {
      *etat->getAdresseValeur(G, 0) = 1.0;
      if (zoneComplete) *zoneComplete->getAdresseValeur(G, 0) = 1.0;
      if (!complet) {
        for (int t = 0; t < S; ++t) {
          Champ_Par* zc = structures[t]->donneChampZoneCellules();
          if (present[t] && zc) *zc->getAdresseValeur(G, 0) = evolutif[t] ? 0.0 : 1.0;
        }
      }
      if (evolue) {
        aCompleterG = true;
      } else {
        for (int t = 0; t < S && !aCompleterG; ++t) {
          if (!present[t] || !fractions[t]) continue;
          for (int v = 0; v < nbS && !aCompleterG; ++v) aCompleterG = valeurNoeud(fractions[t], v) < 1.0;
        }
      }
    } else if (!complet) {
      std::fill(sommes.begin(), sommes.end(), 0.0);
      for (int t = 0; t < S; ++t) {
        if (!fractions[t]) continue;
        for (int v = 0; v < nbS; ++v) {
          const double f = valeurNoeud(fractions[t], v);
          sommes[t] += f;
          if (f > 1e-5 && f < 0.9999999999) aCompleterG = true;
        }
      }
      if (aCompleterG) {
        *etat->getAdresseValeur(G, 0) = 1.0;
        if (zoneComplete) *zoneComplete->getAdresseValeur(G, 0) = 1.0;
        bool aucune = true;
        for (int t = 0; t < S; ++t) {
          present[t] = sommes[t] > 0.2;
          if (present[t]) aucune = false;
        }
        if (aucune) {
          instable = true;
          typeInstable = CodeCellule::liquide;
        }
      }
    }

    // 7.6
    DonneesCellulaire* donnees = nullptr;
    if (aCompleterG) {
      if (instable) {
        if (typeInstable == CodeCellule::grainRecreee) donnees = DCGrainRecreee::instance();
        if (typeInstable == CodeCellule::liquide) donnees = DCLiquide::instance();
        // Only a multiple cell can be evolving and inactive with another
        // type: its element gets no created cell.
      } else {
        donnees = DCLiquide::instance();
        for (int t = 0; t < S; ++t) {
          if (!present[t]) continue;
          DonneesCellulaire* reference = t < static_cast<int>(grainsReference.size())
                                             ? static_cast<DonneesCellulaire*>(grainsReference[t])
                                             : DCGrainReference::reference(t);
          if (reference) donnees = donnees->ajouteStructure(reference);
        }
      }
    }
    if (aCompleterG)
      partiels.push_back({G, debut, nbManquantes, liquide, donnees});
    else
      manquantes.resize(debut);
  }

  // Cells no new element holds lie outside the automaton now: released.
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
    if (!estARattacher(e->element)) continue;
    oublieSpherolites(grainsConnus, e->donnees);
    if (e->donnees) e->donnees->libere();
    *e = {CodeEntree::videe, nullptr};
  }

  // 8.
  if (!variante) {
    std::cout << "Elements partiels : (" << partiels.size() << ")" << std::endl;
    for (const Partiel& p : partiels)
      std::cout << " " << p.element << ", nb cell manquantes = " << p.nombre << std::endl;
  }

  // 9.
  if (variante) std::cout << "realloc" << std::endl;
  grille.setMaillage(m);
  grille.alloueProfil(etat, true);

  // 10. Each created cell gets data of its own, unless the data is shared.
  for (const Partiel& p : partiels) {
    if (!p.donnees) continue;
    const bool aCloner = p.donnees->donneType() == CodeCellule::multiple;
    for (std::size_t c = p.debut; c < p.debut + p.nombre; ++c) {
      const std::uint32_t N = manquantes[c];
      // A cell on a face of two partial elements is created by the first.
      if (grille.trouveCellule(N) != grille.fin()) continue;
      if (!variante)
        std::cout << " Creation cellule manquante " << N << " sur elem " << p.element
                  << ", liquide=" << (p.liquide ? 1 : 0) << std::endl;
      grille.placeCelluleVerifiee(N, {p.element, aCloner ? p.donnees->Copy() : p.donnees});
    }
    if (aCloner) p.donnees->libere();
  }

  // 11.
  if (variante) std::cout << "autres sites" << std::endl;
  if (places != sitesGermination.size()) {
    m->creeLocalisation("Logarithmique", "Boite", "Volume", d == 3 ? 1024 : 256, 0.001);
    lot::Localisation* localisation = m->donneLocalisation();
    std::vector<double> coordonnees(static_cast<std::size_t>(nbS) + 1);
    for (auto& site : sitesGermination) {
      if (places == sitesGermination.size()) break;
      if (site.second.element >= 0) continue;
      const int ancien = -site.second.element - 1;
      grille.centreCellule(site.first, x);
      if (ancien < nbElements) {
        m->remplitSimplex(ancien, simplexe.get());
        if (dansSimplex(m, ancien, *simplexe, x, lambda)) {
          site.second.element = ancien;
          continue;
        }
      }
      double critere = 0.0;
      int q = localisation ? localisation->Localise(x, &critere, coordonnees.data(), 0) : -1;
      // The site goes with its cell: to the element the tie rule names.
      if (q >= 0 && q < nbElements) {
        const int proprietaire = GestionCellules::elementDuCentre(m, q, *simplexe, x, lambda);
        if (proprietaire >= 0) q = proprietaire;
      }
      if (q < 0 || q >= nbElements)
        ErreurFatale("Erreur: impossible de localiser le site sur le nouveau maillage.\ng=%u ancien element=%d\n "
                     "%zu/%zu sites transportes.\n",
                     site.first, ancien, places, sitesGermination.size());
      site.second.element = q;
      ++places;
    }
    m->detruitLocalisation();
  }

  // 11b. A given-back cell names the element of the new mesh that holds
  // its centre, by the sites' rule (-1: none here): its events go with it.
  bool rendueAPlacer = false;
  for (const GestionCellules::CelluleRendue& r : grille.cellulesRendues) rendueAPlacer |= r.element >= 0;
  if (rendueAPlacer) {
    m->creeLocalisation("Logarithmique", "Boite", "Volume", d == 3 ? 1024 : 256, 0.001);
    lot::Localisation* localisation = m->donneLocalisation();
    std::vector<double> coordonnees(static_cast<std::size_t>(nbS) + 1);
    for (GestionCellules::CelluleRendue& r : grille.cellulesRendues) {
      if (r.element < 0) continue;
      grille.centreCellule(r.cellule, x);
      if (r.element < nbElements) {
        m->remplitSimplex(r.element, simplexe.get());
        if (dansSimplex(m, r.element, *simplexe, x, lambda)) continue;
      }
      double critere = 0.0;
      const int q = localisation ? localisation->Localise(x, &critere, coordonnees.data(), 0) : -1;
      r.element = q >= 0 && q < nbElements ? GestionCellules::elementDuCentre(m, q, *simplexe, x, lambda) : -1;
    }
    m->detruitLocalisation();
  }

  if (variante) {
    // Each structure's fraction from its dGm sums: the copies of the shared
    // nodes are added onto their owners first, so every owner divides the
    // whole sum; a node of zero weight keeps its value.
    std::cout << "noeuds sens" << std::endl;
    const int nbPropres = m->donneNbNoeuds();
    const int premier = m->donnePremierIndice();
    for (int j = 0; j < S; ++j) {
      Champ_Par* dgm = structures[j]->donneChampDGm();
      if (!dgm || !fractions[j]) continue;
      dgm->combineRecouvrement(nuv::Ajoute<double>());
      for (int u = premier; u < premier + nbPropres; ++u) {
        if (marque->getValeur(u, 0) == 0.0) continue;
        const double poids = coeffsInterpolation ? coeffsInterpolation->getValeur(u, 0) : 0.0;
        if (poids != 0.0) *fractions[j]->getAdresseValeur(u, 0) = dgm->getValeur(u, 0) / poids;
      }
      fractions[j]->miseAJourRecouvrement();
    }
    std::cout << "maj zones" << std::endl;
  }

  // 12. Structure numbers 0 and -1 map to structure 0, -2 to the second
  // structure when there is one; air and numbers past the list are skipped.
  for (CA::Structure* st : structures)
    if (st->donneChampZone()) st->donneChampZone()->initialise(0.0);
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
    if (e->element < 0 || !e->donnees || e->element >= nbElements) continue;
    for (int z = 0; z < e->donnees->donneNombreStructures(); ++z) {
      const int t = e->donnees->donneStructureId(z);
      int indice = -1;
      if (t > 0) indice = t;
      if (t == 0 || t == -1) indice = 0;
      if (t == -2) indice = S >= 2 ? 1 : 0;
      if (indice < 0 || indice >= S) continue;
      Champ_Par* zone = structures[indice]->donneChampZone();
      if (zone) *zone->getAdresseValeur(e->element, 0) = 1.0;
    }
  }
  // The element fields written here are read on the ghost elements too.
  etat->miseAJourRecouvrement();
  if (zoneComplete) zoneComplete->miseAJourRecouvrement();
  for (CA::Structure* st : structures)
    for (Champ_Par* c : {st->donneChampZone(), st->donneChampZoneCellules()})
      if (c) c->miseAJourRecouvrement();
  if (variante) std::cout << "free mem" << std::endl;
}

// --- Repartitioning ----------------------------------------------------------

void ModeleCellules::ApresRepartitionnement(MaillageT* avant, MaillageT* apres)
{
  migreCellules(avant, apres, [this]() -> Champ_Par* {
    // The mesh model replaced every field: the positional ones are found
    // again too, so that none is read through a stale pointer.
    actualiseChamps();
    retrouveChampsDeTravail(*this);
    if (creationAuto) {
      Champ_Par* etat = nomsChampsSolutions.size() > 2 ? donneChampLocal(nomsChampsSolutions[2].c_str()) : nullptr;
      return etat;
    }
    return zoneComplete;
  });
}

long long ModeleCellules::migreCellules(MaillageT* avant, MaillageT* apres,
                                        const std::function<Champ_Par*()>& nouveauMaillageInstalle)
{
  // 1.
  if (!grilleConstruite(gestionCellules.get()) || !avant || !apres) return 0;
  libereCellulesFantomes();
  listesHaloAReconstruire = true;

  GestionCellulesProfile& grille = *gestionCellules;
  const int P = contexteParallele->donneNbProcesseurs();
  const int rang = apres->donneRang();
  const int nbAvant = avant->nbElementsLocaux();
  const KvPartitionnement::PairOO<int, int>* origine = avant->donneOrigineElements();
  if (!origine && nbAvant > 0)
    ErreurFatale("Erreur : ModeleCellules %s : le maillage avant repartitionnement n'a pas de destinations\n",
                 nom.c_str());
  auto destination = [&](int e, const char* quoi, std::uint32_t k) {
    if (e < 0 || e >= nbAvant)
      ErreurFatale("Erreur : ModeleCellules %s : %s %u sur l'element %d hors du maillage (%d elements)\n",
                   nom.c_str(), quoi, k, e, nbAvant);
    const int p = origine[e].donneProc();
    if (p < 0 || p >= P)
      ErreurFatale("Erreur : ModeleCellules %s : element %d envoye au processus %d\n", nom.c_str(), e, p);
    return origine[e];
  };

  // 1b. The events of the cells that the restart pieces carry (germs that
  // fired or whose site was armed again, cells given back by their solid
  // element or taken back) go with the element that holds their cell: a
  // cell's events stay on the one process that meets its next ones. A cell
  // the grid holds names its element, a given-back one the element that
  // gave it back. A cell with neither keeps its events here.
  constexpr std::size_t tailleRendue = 9 * 4, tailleTire = 4 * 4 + 8;
  std::vector<BlocOctets> blocsEvenements(static_cast<std::size_t>(P));
  {
    // The cell's element before, -1 when none is known.
    auto elementDe = [&](std::uint32_t c) {
      EntreeCellule* e = grille.trouveEntree(c);
      if (e != grille.fin() && e->element >= 0) return e->element;
      return grille.elementRendu(c);
    };
    // Destination (process, element there) of the events of cell c.
    auto destinationDe = [&](std::uint32_t c) {
      const int e = elementDe(c);
      if (e < 0) return std::make_pair(rang, -1);
      const auto paire = destination(e, "evenement de la cellule", c);
      return std::make_pair(paire.donneProc(), static_cast<int>(paire.numero));
    };
    // The destinations of the given-back cells first: their elements are
    // renumbered below.
    std::vector<std::pair<int, int>> destinations(grille.cellulesRendues.size());
    for (std::size_t i = 0; i < destinations.size(); ++i)
      destinations[i] = destinationDe(grille.cellulesRendues[i].cellule);
    std::vector<char> garde(grille.cellulesRendues.size(), 1);
    for (std::size_t i = 0; i < grille.cellulesRendues.size(); ++i) {
      GestionCellules::CelluleRendue& r = grille.cellulesRendues[i];
      const auto [p, element] = destinations[i];
      if (p == rang) {
        if (r.element >= 0) r.element = element;
        continue;
      }
      garde[i] = 0;
      char* c = blocsEvenements[p].ajoute(tailleRendue);
      ecritOctets<std::int32_t>(c, 0);
      ecritOctets<std::uint32_t>(c, r.cellule);
      ecritOctets<std::int32_t>(c, r.element >= 0 ? element : -1);
      ecritOctets<std::int32_t>(c, r.grain);
      ecritOctets<std::int32_t>(c, r.structure);
      ecritOctets<float>(c, r.angles, 3);
      ecritOctets<std::int32_t>(c, r.rendue ? 1 : 0);
    }
    std::vector<GermeTire> gardes;
    for (const GermeTire& t : germesTires) {
      const int p = destinationDe(t.cellule).first;
      if (p == rang) {
        gardes.push_back(t);
        continue;
      }
      char* c = blocsEvenements[p].ajoute(tailleTire);
      ecritOctets<std::int32_t>(c, 1);
      ecritOctets<std::uint32_t>(c, t.cellule);
      ecritOctets<std::int32_t>(c, t.structure);
      ecritOctets<double>(c, t.seuil);
      ecritOctets<std::int32_t>(c, t.tire ? 1 : 0);
    }
    germesTires.swap(gardes);
    grille.gardeCellulesRendues(garde);
  }

  // 2-5. Cells, then sites (those still holding germs), packed as they are
  // met into the block of their destination; the records of the leaving
  // cells stay where they are, emptied, until the storage is rebuilt.
  std::vector<BlocOctets> blocs(static_cast<std::size_t>(P)), blocsSites(static_cast<std::size_t>(P));
  std::vector<long long> nbOctets(static_cast<std::size_t>(P), 0), nbOctetsSites(static_cast<std::size_t>(P), 0);
  for (EntreeCellule* e = grille.premiere(); e != grille.fin(); e = grille.suivante()) {
    if (e->element < 0) continue;
    const std::uint32_t k = grille.numeroCourante();
    const auto paire = destination(e->element, "cellule", k);
    const int p = paire.donneProc();
    if (p == rang) {
      e->element = paire.numero;
      continue;
    }
    DonneesCellulaire* donnees = e->donnees;
    const int taille = donnees ? donnees->SizePack() : 0;
    char* c = blocs[p].ajoute(12 + static_cast<std::size_t>(taille));
    ecritOctets<std::int32_t>(c, static_cast<std::int32_t>(k));
    ecritOctets<std::int32_t>(c, paire.numero);
    const int type = donnees ? donnees->donneType() : CodeCellule::liquide;
    ecritOctets<std::int32_t>(c, type);
    if (donnees) {
      donnees->Pack(c);
      // Its spherulites are entered in the receiver's table (only a
      // spherulite or a multiple cell holds one).
      if (type == CodeCellule::spherolite || type == CodeCellule::multiple) oublieSpherolites(grainsConnus, donnees);
      donnees->libere();
    }
    nbOctets[p] += 12 + taille;
    *e = {CodeEntree::videe, nullptr};
    e->element = -3;
  }
  for (auto it = sitesGermination.begin(); it != sitesGermination.end();) {
    // A site whose germs have all fired holds nothing to carry; its element
    // number would name an element of the old mesh.
    if (it->second.germes.empty()) {
      it = sitesGermination.erase(it);
      continue;
    }
    const auto paire = destination(it->second.element, "site", it->first);
    const int p = paire.donneProc();
    if (p == rang) {
      it->second.element = paire.numero;
      ++it;
      continue;
    }
    std::size_t taille = 12;
    for (const auto& germe : it->second.germes) taille += 12 + static_cast<std::size_t>(germe.second->SizePack());
    char* c = blocsSites[p].ajoute(taille);
    ecritOctets<std::int32_t>(c, static_cast<std::int32_t>(it->first));
    ecritOctets<std::int32_t>(c, paire.numero);
    ecritOctets<std::int32_t>(c, static_cast<std::int32_t>(it->second.germes.size()));
    for (auto& germe : it->second.germes) {
      ecritOctets<double>(c, germe.first);
      ecritOctets<std::int32_t>(c, germe.second->donneType());
      germe.second->Pack(c);
      c += germe.second->SizePack();
      germe.second->detruit();
    }
    nbOctetsSites[p] += static_cast<long long>(taille);
    it = sitesGermination.erase(it);
  }

  // 6, 12. The cells, then the sites, each in an exchange of its own.
  const OctetsRecus cellulesRecues = echangeBlocs(blocs, nom.c_str(), "migration des cellules");
  std::vector<BlocOctets>().swap(blocs);
  const OctetsRecus sitesRecus = echangeBlocs(blocsSites, nom.c_str(), "migration des sites");
  std::vector<BlocOctets>().swap(blocsSites);
  const OctetsRecus evenementsRecus = echangeBlocs(blocsEvenements, nom.c_str(), "migration des evenements");
  std::vector<BlocOctets>().swap(blocsEvenements);

  // 7-8.
  grille.setMaillage(apres);
  Champ_Par* allocation = nouveauMaillageInstalle();
  if (!allocation)
    ErreurFatale("Erreur : ModeleCellules %s : pas de champ des elements a cellules apres repartitionnement\n",
                 nom.c_str());
  grille.alloueProfil(allocation, true);

  // 9. The cells of each process, in rank order.
  const int nbApres = apres->nbElementsLocaux();
  const std::uint32_t nbCellulesGrille = grille.donneDeplacements()[grille.donneDimension()];
  DCGrain lu;
  for (int q = 0; q < P; ++q) {
    const char* const finCellules = cellulesRecues.finDe(q);
    for (const char* o = cellulesRecues.de(q); o < finCellules;) {
      LecteurOctets lecteur(o, finCellules, "migration des cellules");
      const std::uint32_t k = static_cast<std::uint32_t>(lecteur.lit<std::int32_t>());
      const int element = lecteur.lit<std::int32_t>();
      const int type = lecteur.lit<std::int32_t>();
      if (k >= nbCellulesGrille || element < 0 || element >= nbApres)
        ErreurFatale("Erreur : ModeleCellules %s : cellule %u recue pour l'element %d (%u cellules, %d elements)\n",
                     nom.c_str(), k, element, nbCellulesGrille, nbApres);
      int taille = 0;
      DonneesCellulaire* donnees = donneesRecues(type, lecteur.courant(), finCellules, lu, taille);
      if (!donnees) ErreurFatale("%d> Erreur: switch CAFE_1 indefini. t=%d\n", rang, type);
      lecteur.exige<char>(taille);
      o = lecteur.courant() + taille;
      EntreeCellule* ancienne = grille.trouveEntree(k);
      if (ancienne == grille.fin()) {
        grille.placeCelluleVerifiee(k, {element, donnees});
        continue;
      }
      if (ancienne->donnees && ancienne->element == CodeEntree::recue) ancienne->donnees->libere();
      *ancienne = {element, donnees};
    }
  }

  // 10-11. The sites of each process, in rank order.
  for (int q = 0; q < P; ++q) {
    const char* const finSites = sitesRecus.finDe(q);
    LecteurOctets l(sitesRecus.de(q), finSites, "migration des sites");
    while (l.courant() < finSites) {
      const std::uint32_t k = static_cast<std::uint32_t>(l.lit<std::int32_t>());
      const int element = l.lit<std::int32_t>();
      const int nbGermes = l.lit<std::int32_t>();
      if (k >= nbCellulesGrille || element < 0 || element >= nbApres || nbGermes < 0 ||
          static_cast<long long>(nbGermes) * 12 > finSites - l.courant())
        ErreurFatale("Erreur : ModeleCellules %s : site %u recu pour l'element %d avec %d germes\n", nom.c_str(), k,
                     element, nbGermes);
      GermesCellule& site = sitesGermination[k];
      site.element = element;
      for (int g = 0; g < nbGermes; ++g) {
        const double seuil = l.lit<double>();
        const int type = l.lit<std::int32_t>();
        DonneesCellulaire* germe = creeDonneesRecues(type, true);
        if (!germe) ErreurFatale("%d> Erreur: switch CAFE_2 indefini. t=%d\n", rang, type);
        germe = germe->Unpack(l.courant(), finSites);
        // The germ owns its grain, which the table shares once the germ
        // fires, as for a germ drawn here; unpacked, it reads as a cell's own
        // copy.
        if (auto* grain = dynamic_cast<DCGrain*>(germe->donneGrain(0)); grain && grain != germe) grain->rendPartage();
        const int taille = germe->SizePack();
        l.exige<char>(taille);
        l = LecteurOctets(l.courant() + taille, finSites, "migration des sites");
        site.germes.emplace_back(seuil, germe);
      }
    }
  }

  // 1b. The events of each process, in rank order, after those kept here:
  // all the events of one cell come from the one process that held it.
  for (int q = 0; q < P; ++q) {
    const char* const finEvenements = evenementsRecus.finDe(q);
    LecteurOctets l(evenementsRecus.de(q), finEvenements, "migration des evenements");
    while (l.courant() < finEvenements) {
      const int genre = l.lit<std::int32_t>();
      const std::uint32_t k = l.lit<std::uint32_t>();
      if ((genre != 0 && genre != 1) || k >= nbCellulesGrille)
        ErreurFatale("Erreur : ModeleCellules %s : evenement %d recu pour la cellule %u (%u cellules)\n", nom.c_str(),
                     genre, k, nbCellulesGrille);
      if (genre == 0) {
        GestionCellules::CelluleRendue r;
        r.cellule = k;
        r.element = l.lit<std::int32_t>();
        if (r.element >= nbApres)
          ErreurFatale("Erreur : ModeleCellules %s : cellule rendue %u recue pour l'element %d (%d elements)\n",
                       nom.c_str(), k, r.element, nbApres);
        r.grain = l.lit<std::int32_t>();
        r.structure = l.lit<std::int32_t>();
        l.lit(r.angles, 3);
        r.rendue = l.lit<std::int32_t>() != 0;
        grille.ajouteCelluleRendue(r);
      } else {
        GermeTire t;
        t.cellule = k;
        t.structure = l.lit<std::int32_t>();
        t.seuil = l.lit<double>();
        t.tire = l.lit<std::int32_t>() != 0;
        germesTires.push_back(t);
      }
    }
  }

  long long total = 0;
  for (int p = 0; p < P; ++p) total += nbOctets[p] + nbOctetsSites[p];
  return total;
}
