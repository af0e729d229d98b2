/*
 * Computes the fraction of one structure in each zone, including growth out of a mother phase and
 * the sharing between old and new parts of a growing zone. The constructor creates the entries;
 * zones, phases and the structure list must be bound before calculeFraction, which follows those
 * pointers. calculeFraction may call itself on other structures and on the mother zone, so
 * verifieCycles should have accepted the set first. The previous fractions are inputs written
 * through adresseParametre, and results go to a separate array.
 */
#include "materiaux/microsegregation/Structure.h"

#include "donnees/ManagerDeFichier.h"
#include "materiaux/microsegregation/MethodeFraction.h"
#include "materiaux/microsegregation/PhaseFraction.h"
#include "materiaux/microsegregation/Zone.h"
#include "utilitaires/Messages.h"

#include <algorithm>

namespace Microsegregation {

Structure::Structure(ManagerDeFichier& bloc)
{
  lireCleObligatoire(bloc, "Nom", nom, "(structure)");
  if (bloc.existeCle("PhaseMere")) {
    bloc.lireCleFormatee(nomPhaseMere, std::string("PhaseMere"));
    avecPhaseMere = 1;
  }
  for (int i = 0; bloc.existeCle("Fraction[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> f(bloc.creeManagerCle("Fraction[%d]", i));
    if (!f->existeCle("Zone"))
      erreurDescription("Erreur: le mot-cle Zone pour la structure " + nom + ", fraction " + std::to_string(i) +
                        " n'existe pas");
    const std::vector<std::string> noms = lireListeNoms(*f, "Zone");
    std::string methode;
    lireCleObligatoire(*f, "Methode", methode, "(fraction de structure)");
    for (const std::string& z : noms) {
      methodes.push_back(MethodeFraction::cree(methode, *f));
      nomsZones.push_back(z);
      descriptions.emplace_back();
      // Placed ahead of the method's own descriptions so that index k names the same quantity here
      // as in parametre.
      if (avecPhaseMere) descriptions.back().push_back("Fraction precedante");
      methodes.back()->ajouteDescriptions(descriptions.back());
    }
  }
}

Structure::~Structure() = default;

void Structure::lieModeles(const ListeModeles& modeles)
{
  for (auto& m : methodes) m->lieModeles(modeles);
}

// Keeps a plain pointer into the list, so the phases must outlive this structure's use of it.
void Structure::liePhases(const ListePhases& phases)
{
  if (!avecPhaseMere) return;
  for (const auto& p : phases)
    if (p->donneNom() == nomPhaseMere) {
      phaseMere = p.get();
      return;
    }
  erreurDescription("Erreur: la structure " + nom + " a une phase mere " + nomPhaseMere + " indefinie.");
}

void Structure::lieZones(const ListeZones& liste)
{
  // The address of the list itself is kept, not a copy, so the list must stay in place.
  zones = &liste;
  numerosZones.clear();
  int plusGrand = 0;
  for (const auto& z : liste) plusGrand = std::max(plusGrand, z->donneNumero());
  entreeDeZone.assign(static_cast<std::size_t>(plusGrand) + 1, -1);
  for (std::size_t c = 0; c < methodes.size(); ++c) {
    Zone* trouvee = nullptr;
    for (const auto& z : liste)
      if (z->donneNom() == nomsZones[c]) {
        trouvee = z.get();
        break;
      }
    if (!trouvee)
      erreurDescription("Erreur: la structure " + nom + " definit une fraction dans une zone " + nomsZones[c] +
                        " inexistante");
    int& e = entreeDeZone[static_cast<std::size_t>(trouvee->donneNumero())];
    if (e != -1)
      erreurDescription("Erreur: la fraction de la structure " + nom + " dans la zone " + nomsZones[c] +
                        " est definie plusieurs fois.");
    e = static_cast<int>(c);
    numerosZones.push_back(trouvee->donneNumero());
    trouvee->ajouteStructure();
    if (methodes[c]->donneType() != "Modele") trouvee->fixeAnalytique(false);
  }
  // A structure starts with no previous fraction: until one is written, its first step grows from
  // 0.
  fractionsPrecedentes.assign(methodes.size(), 0.0);
  fractions.assign(methodes.size(), 0.0);
}

// Depth-first walk with an explicit stack: chemin holds the current path and prochain the next
// candidate for each structure on it. Phases must already be bound to structures. If A's mother
// phase alpha lives in B and B's mother phase beta lives in A, the walk from A reaches B, finds A
// still on the path and reports "A (alpha) -> B (beta) -> A".
void Structure::verifieCycles(const ListeStructures& structures)
{
  // S reads Q when S has a mother phase that lives in Q. Walk from every
  // structure with a mother phase; 0 not seen, 1 on the path, 2 done.
  const std::size_t n = structures.size();
  std::vector<int> etat(n, 0);
  std::vector<std::size_t> chemin;
  std::vector<std::size_t> prochain;
  // A mother phase living in the structure itself is not a dependency, since calculeFraction skips
  // that structure too.
  auto lit = [&](std::size_t s, std::size_t q) {
    const PhaseFraction* p = structures[s]->phaseMere;
    return q != s && p && p->existeDansStructure(structures[q]->donneNumero());
  };
  for (std::size_t depart = 0; depart < n; ++depart) {
    if (etat[depart]) continue;
    chemin.assign(1, depart);
    prochain.assign(1, 0);
    etat[depart] = 1;
    while (!chemin.empty()) {
      const std::size_t s = chemin.back();
      std::size_t& q = prochain.back();
      while (q < n && !lit(s, q)) ++q;
      if (q == n) {
        etat[s] = 2;
        chemin.pop_back();
        prochain.pop_back();
        continue;
      }
      // q advances before the push_back below, which may reallocate prochain and leave this
      // reference dangling.
      const std::size_t suivante = q++;
      if (etat[suivante] == 2) continue;
      if (etat[suivante] == 1) {
        std::string ligne = "Erreur : microsegregation : les phases meres des structures forment un cycle :";
        // The path may begin with structures that merely lead to the cycle; they are skipped so
        // that the message lists the cycle alone.
        std::size_t k = 0;
        while (chemin[k] != suivante) ++k;
        for (; k < chemin.size(); ++k)
          ligne += " " + structures[chemin[k]]->nom + " (" + structures[chemin[k]]->nomPhaseMere + ") ->";
        ligne += " " + structures[suivante]->nom;
        erreurDescription(ligne);
      }
      etat[suivante] = 1;
      chemin.push_back(suivante);
      prochain.push_back(0);
    }
  }
}

double Structure::calculeFraction(int z, double T)
{
  const int e = entree(z);
  if (e < 0) return 0.0;
  const std::size_t ue = static_cast<std::size_t>(e);
  MethodeFraction& M = *methodes[ue];
  // Evaluated even when the result may come from elsewhere, so donneValeurs matches T in each
  // case.
  M.calcule(T);
  auto valeurMethode = [&M]() {
    const double* v = M.donneValeurs();
    return v ? v[0] : 0.0;
  };
  // Zones are indexed by number, so each zone's position in the list must equal its number.
  Zone& Z = *(*zones)[static_cast<std::size_t>(z)];
  const Zone* ZM = Z.donneZoneMere();
  double g;
  if (!avecPhaseMere || !ZM) {
    g = valeurMethode();
  } else {
    // The zone is split into the part it had and the part gained from its mother zone. With gz 0.4
    // and dz 0.1, wOld is 0.75 and wNew 0.25.
    const double dz = Z.croissanceDepuisZoneMere(T);
    const double gz = Z.fraction(T);
    // A zone of fraction 0 has no old and no new part: its share is 0.
    const double wOld = gz != 0 ? (gz - dz) / gz : 0.0;
    const double wNew = gz != 0 ? dz / gz : 0.0;
    const int zm = ZM->donneNumero();
    // The structure also lives in the mother zone, so the method's value is not used. With those
    // weights, a previous fraction of 0.2 and 0.6 in the mother zone, g is 0.15 + 0.15 = 0.3.
    if (existeDansZone(zm)) {
      g = wOld * fractionsPrecedentes[ue] + wNew * calculeFraction(zm, T);
    } else {
      const int p = phaseMere->donneNumero();
      double disponible = 0.0;
      // Adds up the mother phase held by the other structures, each weighted over the old and new
      // parts. A structure at 0.8 here and 0.6 in the mother zone gives t = 0.75 * 0.8 + 0.25 *
      // 0.6 = 0.75; if half of it is mother phase, 0.375 is available.
      for (const auto& Q : *toutes) {
        if (Q->numero == numero || !phaseMere->existeDansStructure(Q->numero)) continue;
        double t = 0.0;
        if (Q->existeDansZone(z)) t += wOld * Q->calculeFraction(z, T);
        if (wNew != 0 && Q->existeDansZone(zm)) t += wNew * Q->calculeFraction(zm, T);
        if (t != 0) disponible += t * phaseMere->calculeFraction(Q->numero, T);
      }
      // Removes what has already been transformed in this zone, so structures sharing a mother
      // phase draw on the same remainder and the order of evaluation matters.
      disponible -= Z.fractionTransformee(p);
      if (disponible < 0) disponible = 0.0;
      const double gmax = disponible + fractionsPrecedentes[ue] * wOld;
      // With nothing left to transform, the previous fraction is kept. Otherwise the method's
      // value is capped: 0.1 available and 0.2 previous at wOld 0.75 give gmax 0.25, so a method
      // value of 0.6 yields 0.25. The change of 0.05 is then added to the zone's transformed
      // total, which makes this call more than a read.
      g = fractionsPrecedentes[ue];
      if (disponible != 0) {
        g = std::min(valeurMethode(), gmax);
        *Z.adresseFractionTransformee(p) += g - fractionsPrecedentes[ue];
      }
    }
  }
  // fractionsPrecedentes is left alone: moving on to the next step is up to the caller.
  fractions[ue] = g < 0 ? 0.0 : g;
  return fractions[ue];
}

double Structure::fraction(int z) const
{
  const int e = entree(z);
  return e < 0 ? 0.0 : fractions[static_cast<std::size_t>(e)];
}

void Structure::fixeFraction(int z, double g)
{
  const int e = entree(z);
  if (e >= 0) fractions[static_cast<std::size_t>(e)] = g;
}

// Divides the stored fraction in place, so a second call divides again; somme must be non-zero.
void Structure::normalise(int z, double somme)
{
  const int e = entree(z);
  if (e >= 0) fractions[static_cast<std::size_t>(e)] /= somme;
}

// avecPhaseMere is 0 or 1 and serves as an offset. With a mother phase and a method of 2
// parameters the count is 3, and k = 1 is the method's parameter 0.
int Structure::nbParametres(int z) const
{
  const int e = entree(z);
  return e < 0 ? 0 : methodes[static_cast<std::size_t>(e)]->nbParametres() + avecPhaseMere;
}

// The upper bound of k is not checked here, so keep it below nbParametres(z).
double Structure::parametre(int z, int k) const
{
  const int e = entree(z);
  if (e < 0) return 0.0;
  const std::size_t ue = static_cast<std::size_t>(e);
  if (avecPhaseMere && k == 0) return fractionsPrecedentes[ue];
  const double* p = methodes[ue]->donneParametres();
  return p ? p[k - avecPhaseMere] : 0.0;
}

// Unlike parametre, a zone without an entry or an index out of range goes to ErreurFatale. Asking
// for a method parameter goes through modifieParametres, the method's write access.
double* Structure::adresseParametre(int z, int k)
{
  const int e = entree(z);
  if (e < 0 || k < 0 || k >= nbParametres(z))
    ErreurFatale("Error: StructureTabule::setParams nul %d %d\n", z, k);
  const std::size_t ue = static_cast<std::size_t>(e);
  if (avecPhaseMere && k == 0) return &fractionsPrecedentes[ue];
  return methodes[ue]->modifieParametres() + (k - avecPhaseMere);
}

std::string Structure::nomParametre(int z, int k) const
{
  const int e = entree(z);
  if (e < 0 || k < 0 || k >= static_cast<int>(descriptions[static_cast<std::size_t>(e)].size()))
    return "_no_description_";
  return descriptions[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)];
}

// Gives the method's raw values, which can differ from fraction(z) when the mother phase or mother
// zone decided the result.
const double* Structure::donneValeurs(int z) const
{
  const int e = entree(z);
  return e < 0 ? nullptr : methodes[static_cast<std::size_t>(e)]->donneValeurs();
}

// The first match in list order. 0 is also the answer when no zone matches or none is bound, so
// check existeDansZone where that matters.
int Structure::premiereZone() const
{
  if (zones)
    for (const auto& z : *zones)
      if (existeDansZone(z->donneNumero())) return z->donneNumero();
  return 0;
}

int Structure::nbValeurs(int z) const
{
  const int e = entree(z);
  return e < 0 ? 0 : methodes[static_cast<std::size_t>(e)]->nbValeurs();
}

} // namespace Microsegregation
