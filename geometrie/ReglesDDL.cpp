/*
 * Reads prioritised rules for imposed degrees of freedom and merges those that apply at an entry
 * into its codes, values and priority. The constructor stores each block once in blocs, and the
 * geometre and field rules refer to it by index. resoutGeometres must run before applique, which
 * tests the geometre rules first and the field rules next, and leaves the merging to
 * appliqueRegle.
 */
#include "geometrie/ReglesDDL.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "geometrie/Geometre.h"
#include "modeles/Modele.h"
#include "modeles/ModeleDeChamps.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <memory>

// Every refusal below depends on the data file alone: all processes meet it.
#define ARRET(...) ErreurFatalePartagee(estProcesseurMaitre(), __VA_ARGS__)

namespace nuv {

ReglesDDL::Bloc ReglesDDL::lireBloc(ManagerDeFichier& sousBloc, bool avecValeurs, bool avecBornes,
                                    const char* nomItem) const
{
  Bloc b;
  if (sousBloc.existeCle(std::string("Priorite"))) sousBloc.lireCleFormatee(b.priorite, std::string("Priorite"));
  if (avecBornes) {
    if (sousBloc.existeCle(std::string("Min"))) sousBloc.lireCleFormatee(b.min, std::string("Min"));
    if (sousBloc.existeCle(std::string("Max"))) sousBloc.lireCleFormatee(b.max, std::string("Max"));
  }
  if (!sousBloc.existeCle(std::string("Degres"))) ARRET("Probleme : IS DDL sans mot-clef Degres\n");
  // The dimension d must already be read: it sets how many entries are requested, and
  // appliqueRegle indexes d of them without a check.
  b.degres = lireValeursCle<int>(sousBloc, "Degres", d, nomItem);
  // Without this key b.valeurs stays empty, so applique must then be given a non-null imposees.
  if (avecValeurs) {
    if (!sousBloc.existeCle(std::string("Valeurs"))) ARRET("Probleme : IS DDL sans mot-clef Valeurs\n");
    b.valeurs = lireValeursCle<double>(sousBloc, "Valeurs", d, nomItem);
  }
  return b;
}

ReglesDDL::ReglesDDL(ManagerDeFichier& bloc, bool avecValeurs, const char* nomItem)
{
  if (!bloc.existeCle(std::string("Dimension"))) ARRET("Probleme : IS DDL sans mot-clef Dimension\n");
  bloc.lireCleFormatee(d, std::string("Dimension"));
  // Refused early because d is later converted to unsigned for the component checks.
  if (d < 0) ARRET("Erreur : IS DDL : la Dimension %d est negative\n", d);

  for (int k = 0; bloc.existeCle("ObjetGeometre[%d]", k); ++k) {
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc.creeManagerCle("ObjetGeometre[%d]", k));
    blocs.push_back(lireBloc(*sousBloc, avecValeurs, false, nomItem));
    for (int l = 0; sousBloc->existeCle("Geometre[%d]", l); ++l) {
      std::string nom;
      sousBloc->lireCleFormatee(nom, "Geometre[%d]", l);
      // The search covers all the blocks read so far, the current one included, so a geometre
      // belongs to one rule at most.
      for (const RegleGeometre& r : reglesGeometre)
        if (r.nom == nom) ARRET("Probleme : deux CL différentes sont affectées au geometre %s\n", nom.c_str());
      // An index is kept and not a pointer, since blocs may move its elements as it grows.
      reglesGeometre.push_back({nom, static_cast<int>(blocs.size()) - 1});
    }
  }
  for (int k = 0; bloc.existeCle("ObjetChamp[%d]", k); ++k) {
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc.creeManagerCle("ObjetChamp[%d]", k));
    blocs.push_back(lireBloc(*sousBloc, avecValeurs, true, nomItem));
    for (int i = 0; sousBloc->existeCle("Champ[%d]", i); ++i) {
      int numero = 0;
      sousBloc->lireCleFormatee(numero, "Champ[%d]", i);
      for (const RegleChamp& r : reglesChamp)
        if (r.numero == numero)
          ARRET("Probleme : deux CL différentes sont affectées au %d champ parametre \n", numero);
      // Numbers count parameter fields from 1.
      if (numero < 1) ARRET("Erreur : IS DDL : le numero de champ parametre %d ne compte pas a partir de 1\n", numero);
      reglesChamp.push_back({numero, static_cast<int>(blocs.size()) - 1});
    }
  }
}

int ReglesDDL::plusGrandNumeroChamp() const
{
  int n = 0;
  for (const RegleChamp& r : reglesChamp) n = std::max(n, r.numero);
  return n;
}

void ReglesDDL::resoutGeometres()
{
  // Cleared because the lookup is repeated; geometres must stay parallel to reglesGeometre, which
  // applique relies on. Slots are kept, so the geometre itself is read afresh at each entry.
  geometres.clear();
  for (const RegleGeometre& r : reglesGeometre) {
    Geometre** g = trouveGeometre(r.nom.c_str());
    if (g == nullptr) ARRET("Probleme : le geometre %s n'existe pas\n", r.nom.c_str());
    geometres.push_back(g);
  }
}

// A higher priority replaces all the components, even setting a code back to 0; a lower one
// changes nothing. At equal priority the components still at code 0 are filled, and the others
// keep their code and the larger value. Codes {1, 0} and values {5, 0} merged with degres {1, 1}
// and values {3, 7} give codes {1, 1} and values {5, 7}.
void ReglesDDL::appliqueRegle(const Bloc& b, ItemChamp& codes, ItemChamp& valeurs, ItemChamp& priorite,
                              const double* imposees) const
{
  double* code = codes.getValeurs();
  double* valeur = valeurs.getValeurs();
  double& atteinte = priorite.getValeurs()[0];
  const double* v = imposees ? imposees : b.valeurs.data();
  const double p = b.priorite;
  if (p > atteinte) {
    for (int c = 0; c < d; ++c) {
      code[c] = b.degres[c];
      valeur[c] = v[c];
    }
    atteinte = p;
  } else if (p == atteinte) {
    for (int c = 0; c < d; ++c) {
      if (code[c] == 0.0) {
        code[c] = b.degres[c];
        valeur[c] = v[c];
      } else if (v[c] > valeur[c]) {
        valeur[c] = v[c];
      }
    }
  }
}

void ReglesDDL::applique(const double* point, const std::vector<ItemChamp*>& parametres, ItemChamp& codes,
                         ItemChamp& valeurs, ItemChamp& priorite, const double* imposees) const
{
  // The second bound means that no geometre rule applies until resoutGeometres has run.
  for (std::size_t k = 0; k < reglesGeometre.size() && k < geometres.size(); ++k) {
    Geometre* g = *geometres[k];
    if (g && g->estDedans(point, 0.0)) appliqueRegle(blocs[reglesGeometre[k].bloc], codes, valeurs, priorite, imposees);
  }
  // Order matters at equal priority: a non-zero code set by a geometre rule, or by an earlier
  // field rule, is kept.
  for (const RegleChamp& r : reglesChamp) {
    const Bloc& b = blocs[r.bloc];
    const double v = parametres[r.numero - 1]->getValeurs()[0];
    // Both bounds are included, and a NaN field value matches no rule.
    if (b.min <= v && v <= b.max) appliqueRegle(b, codes, valeurs, priorite, imposees);
  }
}

} // namespace nuv
