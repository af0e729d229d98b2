/*
 * Puts boundary conditions on the nodes or elements of named regions. The block constructor turns
 * each condition block into a prototype plus one entry per region, and MiseEnRelation then
 * resolves the stored names into field and geometre holders, so it has to run before Resoudre.
 * Resoudre starts from free conditions, then walks the entities: the entries are tried in order, a
 * prototype is reloaded from its fields when it has some, and a copy of it, possibly merged with
 * others, goes into the condition field. Prototypes and the work arrays are shared state that
 * changes from entity to entity.
 */
#include "conditions/ModeleCLSurGeometres.h"

#include "champs/parallele/Champ_Par.h"
#include "conditions/ChampCL_Par.h"
#include "conditions/ModeleCLSurChamps.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/Geometre.h"
#include "parallele/MaillageT.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/ConditionLimite.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <istream>
#include <set>
#include <string>

using KvPartitionnement::MaillageT;

namespace {

// `nombre` blank-separated names of a key; a short list ends the run.
std::vector<std::string> litNoms(ManagerDeFichier* bloc, const char* cle, int nombre, const std::string& modele)
{
  // The vector has its final size before reading, so a successful call returns exactly `nombre`
  // names. MiseEnRelation and chargeDepuisChamps rely on that when they index values, degrees and
  // bases with the same j.
  std::vector<std::string> noms(static_cast<std::size_t>(nombre));
  std::istream* flux = bloc->ouvreFluxCle(std::string(cle));
  for (std::string& n : noms) *flux >> n;
  // A failed extraction makes the following ones fail too, so one test after the loop detects a
  // list that is too short. The state is taken before the stream is closed.
  const bool lu = !flux->fail();
  bloc->fermeFluxCle(flux, std::string(cle));
  if (!lu)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : ModeleCLSurGeometres %s : la cle %s attend %d noms de champs\n",
                         modele.c_str(), cle, nombre);
  return noms;
}

// Region marks go through the same conversion as the flags of ModeleCLSurChamps: 0.9 gives 0 and
// leaves the entity outside, while 1.0 or -1.5 puts it inside.
int entier(double valeur) { return ModeleCLSurChamps::drapeau(valeur); }

}  // namespace

ModeleCLSurGeometres::ModeleCLSurGeometres(Exemplaire e) : ModeleConditionsLimites(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

ModeleCLSurGeometres::ModeleCLSurGeometres() = default;

ModeleCLSurGeometres::~ModeleCLSurGeometres()
{
  // The prototypes may keep their block: they go first.
  prototypes.clear();
  blocsConditions.clear();
}

// Names are only stored here; no field or geometre is looked up before MiseEnRelation.
ModeleCLSurGeometres::ModeleCLSurGeometres(ManagerDeFichier* bloc_) : ModeleConditionsLimites(bloc_)
{
  const bool maitre = estProcesseurMaitre();
  // The set spans all blocks, so a region named twice stops the run even when both names stand in
  // the same block.
  std::set<std::string> regions;
  // Numbering has to be contiguous from 0: with blocks 0, 1 and 3, the loop ends at 2 and block 3
  // is not read.
  for (int k = 0; bloc->existeCle("Data.ConditionLimite[%d]", k); ++k) {
    blocsConditions.emplace_back(bloc->creeManagerCle("Data.ConditionLimite[%d]", k));
    ManagerDeFichier* b = blocsConditions.back().get();
    prototypes.emplace_back(ConditionLimite::creeConditionLimite(b));
    // The raw pointers b and prototype stay valid while the vectors grow, because growth moves the
    // unique_ptrs and not the objects they own.
    ConditionLimite* prototype = prototypes.back().get();

    int priorite = 0, nbChamps = 0;
    if (b->existeCle("Priorite")) b->lireCleFormatee(priorite, std::string("Priorite"));
    if (b->existeCle("NbChamps")) b->lireCleFormatee(nbChamps, std::string("NbChamps"));
    if (nbChamps < 0)
      ErreurFatalePartagee(maitre, "Erreur : ModeleCLSurGeometres %s : NbChamps vaut %d\n", nom.c_str(), nbChamps);
    const bool valeurs = b->existeCle("Valeurs"), degres = b->existeCle("Degres"), base = b->existeCle("BaseCL");
    if (nbChamps == 0 && (valeurs || degres))
      ErreurFatalePartagee(maitre, "Probleme : le mot clef Valeurs n'est pas défini dans les CL du modèle %s\n",
                           nom.c_str());
    // A basis without fields is reported but does not stop the run: the names under BaseCL are not
    // read and the condition is the one made from the block.
    if (nbChamps == 0 && base && maitre)
      std::printf("Probleme : le mot clef Valeurs n'est pas défini dans les CL du modèle %s\n", nom.c_str());
    // Values and flags go together: one without the other cannot form a
    // condition from the fields.
    if (nbChamps > 0 && (!valeurs || !degres))
      ErreurFatalePartagee(maitre,
                           "Erreur : ModeleCLSurGeometres %s : ConditionLimite[%d] a NbChamps %d mais pas de cle %s\n",
                           nom.c_str(), k, nbChamps, !valeurs ? "Valeurs" : "Degres");
    // Built once per block and copied for each region. The copies share the prototype pointer, so
    // loading fields through one entry changes what its sibling entries see until the next load.
    Entree modeleEntree;
    modeleEntree.prototype = prototype;
    modeleEntree.priorite = priorite;
    modeleEntree.nbChamps = nbChamps;
    if (nbChamps > 0) {
      modeleEntree.nomsValeurs = litNoms(b, "Valeurs", nbChamps, nom);
      modeleEntree.nomsDegres = litNoms(b, "Degres", nbChamps, nom);
      if (base) {
        modeleEntree.nomsBases = litNoms(b, "BaseCL", nbChamps, nom);
        modeleEntree.avecBase = true;
        // The entry's flag says that this block has a basis, the model's flag that at least one
        // block has; imposeSurNoeuds asks for both.
        avecBase = true;
      }
    }
    // A block without any region makes no entry.
    for (int j = 0; b->existeCle("Appartient[%d]", j); ++j) {
      std::string region;
      b->lireCleFormatee(region, "Appartient[%d]", j);
      if (!regions.insert(region).second)
        ErreurFatalePartagee(maitre, "Probleme : deux CL différentes sont affectées au lieu %s\n", region.c_str());
      entrees.push_back(modeleEntree);
      entrees.back().region = region;
    }
  }
  // Without the key, nomPrecision keeps its default "Precision" and MiseEnRelation looks for a
  // parameter field of that name.
  if (bloc->existeCle("Precision"))
    bloc->lireCleFormatee(nomPrecision, std::string("Precision"));
  else if (maitre)
    std::printf("Attention : Pas de clef Precision dans %s  On suppose alors qu'un champ Precision est passé en "
                "paramètre\n",
                nom.c_str());
}

void ModeleCLSurGeometres::MiseEnRelation()
{
  ModeleConditionsLimites::MiseEnRelation();
  const bool maitre = estProcesseurMaitre();
  bool avecGeometre = false;
  for (Entree& e : entrees) {
    // Geometres are tried first, so a name borne by both a geometre and a parameter field
    // designates the geometre. What is kept is the holder, not the object behind it.
    Geometre** g = trouveGeometre(e.region.c_str());
    if (g && *g) {
      e.geometre = g;
      avecGeometre = true;
    } else if (Champ_Par** c = donneSlotChampParametre(e.region.c_str())) {
      e.champRegion = c;
    } else {
      ErreurFatalePartagee(maitre, "Probleme : l'objet %s n'est ni un géomètre ni un champ paramètre de %s\n",
                           e.region.c_str(), nom.c_str());
    }
  }
  // A model whose regions are all marked by fields needs no precision field; `precision` then
  // stays null, which verifieChamps accepts.
  if (avecGeometre) {
    precision = donneSlotChampParametre(nomPrecision.c_str());
    if (!precision)
      ErreurFatalePartagee(maitre, "Probleme : le champ %s n'est pas un champ paramètre de %s\n", nomPrecision.c_str(),
                           nom.c_str());
  }
  auto champ = [&](const std::string& n, const char* quoi) {
    Champ_Par** c = donneSlotChampParametre(n.c_str());
    if (!c)
      ErreurFatalePartagee(maitre, "Probleme : le champ %s %s n'est pas un champ paramètre de %s\n", quoi, n.c_str(),
                           nom.c_str());
    return c;
  };
  for (Entree& e : entrees) {
    // Emptied first, so that a second call does not append the holders twice and break the match
    // between index j and the names.
    e.valeurs.clear();
    e.degres.clear();
    e.bases.clear();
    for (const std::string& n : e.nomsDegres) e.degres.push_back(champ(n, "des degrés"));
    for (const std::string& n : e.nomsValeurs) e.valeurs.push_back(champ(n, "des valeurs"));
    if (avecBase)
      for (const std::string& n : e.nomsBases) e.bases.push_back(champ(n, "des valeurs"));
    // A degrees field gives one flag per value component (or one for all),
    // a basis field s_j T values (or one).
    int T = 0;
    // T is the number of values of the whole block, all value fields together. With two fields of
    // 2 and 1 components, T is 3, and their basis fields need 2 * 3 = 6 and 1 * 3 = 3 components,
    // unless they have a single one.
    for (Champ_Par** c : e.valeurs) T += (*c)->getNbComposantes();
    for (int j = 0; j < e.nbChamps; ++j) {
      const int s = (*e.valeurs[j])->getNbComposantes();
      const int nd = (*e.degres[j])->getNbComposantes();
      if (nd != 1 && nd < s)
        ErreurFatalePartagee(maitre, "Erreur : ModeleCLSurGeometres %s : le champ des degrés %s a %d composantes, %d "
                                     "attendues\n",
                             nom.c_str(), e.nomsDegres[j].c_str(), nd, s);
      // The list of bases is empty for a block without BaseCL, which skips this test.
      if (j < static_cast<int>(e.bases.size())) {
        const int nb = (*e.bases[j])->getNbComposantes();
        if (nb != 1 && nb < s * T)
          ErreurFatalePartagee(maitre, "Erreur : ModeleCLSurGeometres %s : le champ de base %s a %d composantes, %d "
                                       "attendues\n",
                               nom.c_str(), e.nomsBases[j].c_str(), nb, s * T);
      }
    }
  }
}

void ModeleCLSurGeometres::Resoudre()
{
  // Has to come first: an entity that no region holds keeps the free condition set here, and the
  // loops below replace entries one by one.
  ModeleConditionsLimites::Resoudre();
  // Nodal region fields are read at ghost vertices: bring them up to date,
  // on every process in the same order.
  if (entite == 1)
    for (const Entree& e : entrees)
      if (e.champRegion && (*e.champRegion)->getEntite() == 0) (*e.champRegion)->miseAJourRecouvrement();
  if (entite == 0)
    imposeSurNoeuds();
  else
    imposeSurElements();
}

void ModeleCLSurGeometres::verifieChamps(int dernier, bool elements) const
{
  // A constant field covers any index; another one needs more than `dernier` entries, so 10
  // entries cover up to index 9.
  auto couvre = [&](const Champ_Par* c) { return c->estConstant() || c->getNbTotal() > dernier; };
  auto verifie = [&](Champ_Par* const* h) {
    const Champ_Par* c = h ? *h : nullptr;
    if (c && !couvre(c))
      ErreurFatale("Erreur : ModeleCLSurGeometres %s : le champ %s ne couvre pas l'%s %d\n", nom.c_str(), c->donneNom(),
                   elements ? "element" : "entite", dernier);
  };
  // On elements the precision is read at the first entity and a nodal
  // region field at the vertices: only the fields read at the element count.
  if (!elements) verifie(precision);
  for (const Entree& e : entrees) {
    if (!elements || (e.champRegion && std::string((*e.champRegion)->getType()) != "P1_Scalaire_Par"))
      verifie(e.champRegion);
    for (const auto* liste : {&e.valeurs, &e.degres, &e.bases})
      for (Champ_Par** c : *liste) verifie(c);
  }
}

// Value fields are laid end to end in the work arrays, and the basis is stored in blocks of s * T
// values. With fields of 2 and 1 components, T is 3: the first fills values 0 to 1 and basis 0 to
// 5, the second value 2 and basis 6 to 8. The prototype is overwritten, so the caller has to copy
// or merge it before the next load.
void ModeleCLSurGeometres::chargeDepuisChamps(Entree& e, int i, bool base)
{
  int T = 0;
  for (Champ_Par** c : e.valeurs) T += (*c)->getNbComposantes();
  travailValeurs.assign(static_cast<std::size_t>(T), 0.0);
  travailDegres.assign(static_cast<std::size_t>(T), 0.0);
  travailBase.assign(static_cast<std::size_t>(T) * T, 0.0);
  int o = 0, ob = 0;
  for (int j = 0; j < e.nbChamps; ++j) {
    const Champ_Par& valeurs = **e.valeurs[j];
    const Champ_Par& degres = **e.degres[j];
    const int s = valeurs.getNbComposantes();
    for (int c = 0; c < s; ++c) {
      travailValeurs[o + c] = valeurs.getValeur(i, c);
      travailDegres[o + c] = degres.getValeur(i, c);
    }
    if (base)
      for (int c = 0; c < s * T; ++c) travailBase[ob + c] = (*e.bases[j])->getValeur(i, c);
    o += s;
    ob += s * T;
  }
  e.prototype->AlloueEtInitialise(T, travailDegres.data(), travailValeurs.data(), travailBase.data(), base);
}

bool ModeleCLSurGeometres::contientNoeud(const Entree& e, int k) const
{
  // The tolerance is read at node k itself, unlike on elements.
  if (e.geometre) {
    MaillageT* m = donnePartitionnement()->donneMaillage();
    return (*e.geometre)->estDedansNoeud(m, k, (*precision)->getValeur(k, 0));
  }
  return entier((*e.champRegion)->getValeur(k, 0)) != 0;
}

void ModeleCLSurGeometres::imposeSurNoeuds()
{
  MaillageT* m = donnePartitionnement()->donneMaillage();
  const int premier = m->donnePremierIndice();
  const int N = m->donneNbNoeuds();
  // With no own node there is no last index to check, and the call is left out.
  if (N > 0) verifieChamps(premier + N - 1, false);
  for (int k = premier; k < premier + N; ++k) {
    int meilleure = -1;
    std::unique_ptr<ConditionLimite> courante;
    // With entries of priorities 1, 3, 2 and 3 that all hold the node, the first is copied, the
    // second replaces it, the third is passed over and the fourth is merged into the second.
    for (Entree& e : entrees) {
      // Passed over: a lower priority cannot change the result.
      if (e.priorite < meilleure) continue;
      if (!contientNoeud(e, k)) continue;
      if (e.nbChamps > 0) chargeDepuisChamps(e, k, e.avecBase && avecBase);
      if (!courante || e.priorite > meilleure) {
        meilleure = e.priorite;
        // The condition field's entry is deleted by whoever replaces it, while prototypes belong
        // to this model: storing the prototype itself would have it deleted twice.
        courante.reset(e.prototype->Copie());
      } else {
        courante->fusionne(e.prototype);
      }
    }
    if (courante) {
      ConditionLimite** place = champCL->adresseCL(k);
      // The old condition goes before its slot is overwritten, and release hands the new one over
      // to the field.
      delete *place;
      *place = courante.release();
    }
  }
}

bool ModeleCLSurGeometres::contientElement(const Entree& e, int element, int nbSommetsElement) const
{
  MaillageT* m = donnePartitionnement()->donneMaillage();
  const KvPartitionnement::PairOO<int, int>* sommets = m->donneSommetsElement(element);
  if (e.geometre) {
    // One tolerance for every element: the precision at the first entity.
    const double p = (*precision)->getValeur((*precision)->getIndiceDebut(), 0);
    // One vertex outside is enough to reject the element.
    for (int j = 0; j < nbSommetsElement; ++j) {
      // Vertices are known by a (number, process) pair and converted to a local index; a negative
      // result means that the vertex is not held here.
      const int local = m->numeroLocalNoeud(sommets[j].numero, sommets[j].proc);
      if (local < 0)
        ErreurFatale("Erreur : ModeleCLSurGeometres %s : le sommet <%d %d> de l'element %d n'est pas un noeud du "
                     "processus\n",
                     nom.c_str(), sommets[j].numero, sommets[j].proc, element);
      if (!(*e.geometre)->estDedansNoeud(m, local, p)) return false;
    }
    return true;
  }
  const Champ_Par* c = *e.champRegion;
  if (std::string(c->getType()) == "P1_Scalaire_Par") {
    for (int j = 0; j < nbSommetsElement; ++j) {
      const int local = m->numeroLocalNoeud(sommets[j].numero, sommets[j].proc);
      // The order of the tests matters: the index is checked at both ends before the field is
      // read. An absent vertex puts the element outside instead of stopping the run.
      if (local < 0 || local >= c->getNbTotal() || entier(c->getValeur(local, 0)) == 0) return false;
    }
    return true;
  }
  // Other region fields are read at the element's own index, whose range verifieChamps has
  // checked.
  return entier(c->getValeur(element, 0)) != 0;
}

void ModeleCLSurGeometres::imposeSurElements()
{
  MaillageT* m = donnePartitionnement()->donneMaillage();
  const int E = m->donneNbEntites(KvPartitionnement::ELEMENTS);
  const int L = m->nbElementsLocaux();
  const int s = m->donneNbSommets();
  if (E > 0) verifieChamps(E - 1, true);
  for (int el = 0; el < E; ++el) {
    // A boundary face stored as an element has one vertex less.
    const int nbSommetsElement = el < L ? s : s - 1;
    int meilleure = -1;
    std::unique_ptr<ConditionLimite> courante;
    for (Entree& e : entrees) {
      if (e.priorite < meilleure) continue;
      if (!contientElement(e, el, nbSommetsElement)) continue;
      // The basis is not used on elements, even when the block names one.
      if (e.nbChamps > 0) chargeDepuisChamps(e, el, false);
      if (!courante || e.priorite > meilleure) {
        meilleure = e.priorite;
        courante.reset(e.prototype->Copie());
      } else {
        courante->fusionne(e.prototype);
      }
    }
    if (courante) {
      ConditionLimite** place = champCL->adresseCL(el);
      delete *place;
      *place = courante.release();
    }
  }
}

void enregistreModeleCLSurGeometres() { new ModeleCLSurGeometres(exemplaire); }
