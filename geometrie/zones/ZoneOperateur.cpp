/*
 * Builds zones out of other zones, and also keeps plain lists of entity numbers. A combination is
 * read into two parallel arrays, zones and operators, in which operator i - 1 joins the result so
 * far to zone i; containment and distance both walk them from left to right with no precedence.
 * Reading fills every gap with a default to keep that alignment, and queries check it again before
 * touching the first zone. Sub-zones are owned by their combination and cloned with it, and they
 * receive its motion and time.
 */
#include "geometrie/zones/ZoneOperateur.h"

#include "donnees/ManagerDeFichier.h"
#include "geometrie/zones/MvtCorpsRigide.h"
#include "geometrie/zones/ZonesGeometriques.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <iostream>

const std::string ZoneOperateur::nomClasse = "ZoneOperateur";
const char* const ZoneOperateur::messageEgalite =
    "NUVbool ZoneOperateur :: operator== ( const ZoneOperateur & autre_ZoneOperateur ) const, a faire";
const std::string ZoneListe::nomClasse = "ZoneListe";
const char* const ZoneListe::messageEgalite = "ZoneListe :: operator== , A FAIRE";
const std::string ZoneComplementaire::nomClasse = "ZoneComplementaire";
const char* const ZoneComplementaire::messageEgalite = "ZoneComplementaire :: operator==, A FAIRE";

namespace {

// The order must follow the enum Operateur, because Lire_MDF turns a position in this table into
// the operator code and imprimer does the reverse: "SOUSTRACTION" stands at index 2 and gives
// SOUSTRACTION = 2.
const char* const nomsOperateurs[] = {"UNION", "INTERSECTION", "SOUSTRACTION", "COMPLEMENTAIRE"};

void ligne(const std::string& texte) { std::cerr << texte << std::endl; }

// The sub-zone of the sub-block `nom`: the zone its "typeZone" names, read
// from its own sub-block named after the type; a ZoneVide in place of what
// is missing or unknown.
std::unique_ptr<Zone> lireSousZone(ManagerDeFichier* bloc, const std::string& nom)
{
  // Each failure still returns a zone, never null, so the caller can push one zone per name and
  // call it without a test.
  if (nom.empty() || !bloc->existeCle(nom)) {
    ligne("la cle " + nom + " dans le bloc ZoneOperateur n'a pas ete detectee");
    return std::make_unique<ZoneVide>();
  }
  std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle(nom));
  if (!sousBloc->existeCle("typeZone")) {
    ligne("la cle typeZone dans le bloc ZoneOperateur n'a pas ete detectee");
    return std::make_unique<ZoneVide>();
  }
  std::string type;
  sousBloc->lireCleFormatee(type, std::string("typeZone"));
  std::unique_ptr<Zone> zone(Zone::creeZone(type));
  if (!zone) {
    zone = std::make_unique<ZoneVide>();
    ligne("la cle typeZone dans le bloc " + nom + " n'est pas valide");
  }
  // When the sub-block named after the type is missing, the zone is kept as it was created,
  // without being read.
  if (!type.empty() && sousBloc->existeCle(type)) {
    std::unique_ptr<ManagerDeFichier> blocZone(sousBloc->creeManagerCle(type));
    zone->Lire_MDF(blocZone.get());
  } else {
    ligne("la cle " + type + " dans le bloc " + nom + " n'a pas ete detectee");
  }
  return zone;
}

// The distance of a combination from the distances a (so far) and b (next
// zone), by the signs of both.
double combineDistances(int operateur, double a, double b)
{
  // Negative means inside, positive outside. When neither distance is zero, the sign of the result
  // agrees with what Contiens_tu answers for the same operator; outside UNION, a zero on either
  // side falls through to a.
  const bool an = a < 0.0, ap = a > 0.0, bn = b < 0.0, bp = b > 0.0;
  switch (operateur) {
  case ZoneOperateur::UNION:
    return std::min(a, b);
  case ZoneOperateur::INTERSECTION:
    // The branches are exclusive. With a = -2 and b = 3 the point is outside the second zone and
    // the result is 3.
    if (an && bn) return std::min(a, b);
    if (an && bp) return b;
    if (ap && bn) return a;
    if (ap && bp) return std::max(a, b);
    return a;
  case ZoneOperateur::SOUSTRACTION:
    // Inside both, the point is in the removed part, so the sign of b is turned: b = -3 gives 3.
    // Inside a only, the nearer of the two boundaries counts: a = -5 and b = 2 give max(-5, -2) =
    // -2.
    if (an && bn) return -b;
    if (an && bp) return std::max(a, -b);
    return a;
  case ZoneOperateur::COMPLEMENTAIRE:
    // This operator keeps what is in the new zone and not in the result so far, so a point inside
    // both ends up outside: a = -2 gives 2.
    if (an && bn) return -a;
    if (an && bp) return b;
    if (ap && bn) return std::min(b, -a);
    if (ap && bp) return b;
    return a;
  default:
    ligne("ZoneOperateur :: Contiens_tu, typeOPERATEUR non reconu !!!! ");
    return 1e23;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Boolean combination

ZoneOperateur& ZoneOperateur::operator=(const ZoneOperateur& autre)
{
  // Copier empties tab_Zone before it reads the source, so a self-assignment would lose the
  // sub-zones without this test.
  if (this != &autre) Copier(autre);
  return *this;
}

void ZoneOperateur::Copier(const ZoneOperateur& autre)
{
  Zone::Copier(autre);
  tab_nomZone = autre.tab_nomZone;
  tab_Zone.clear();
  // Clone keeps the real class of each sub-zone, and the new unique_ptr takes ownership of the
  // clone, so the two combinations share no sub-zone.
  for (const std::unique_ptr<Zone>& z : autre.tab_Zone) tab_Zone.emplace_back(z->Clone());
  tab_OPERATEUR = autre.tab_OPERATEUR;
}

void ZoneOperateur::setTemps(double t)
{
  Zone::setTemps(t);
  // Without a motion of its own, a combination leaves its sub-zones at the time they already have.
  if (le_MvtCorpsRigide)
    for (std::unique_ptr<Zone>& z : tab_Zone) z->setTemps(temps_total);
}

void ZoneOperateur::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  // A second reading replaces the first instead of adding to it.
  tab_nomZone.clear();
  tab_Zone.clear();
  tab_OPERATEUR.clear();
  if (bloc->existeCle("tabZone")) {
    // The numbering must have no gap: with tabZone[0] and tabZone[2] only, the loop stops at 1 and
    // the third entry is not read.
    for (int n = 0; bloc->existeCle("tabZone[%d]", n); ++n) {
      std::string nom;
      bloc->lireCleFormatee(nom, "tabZone[%d]", n);
      tab_nomZone.push_back(nom);
      // Read at its own time 0: no setTemps before its reading.
      tab_Zone.push_back(lireSousZone(bloc, nom));
    }
  }
  if (bloc->existeCle("tabOPERATEUR")) {
    for (int n = 0; bloc->existeCle("tabOPERATEUR[%d]", n); ++n) {
      std::string mot;
      bloc->lireCleFormatee(mot, "tabOPERATEUR[%d]", n);
      const auto trouve = std::find(std::begin(nomsOperateurs), std::end(nomsOperateurs), mot);
      if (trouve == std::end(nomsOperateurs))
        ligne("la cle tabOPERATEUR[" + std::to_string(n) + "] : " + mot +
              " dans le bloc ZoneOperateur n'a pas ete reconue !!!! ");
      // An unknown word still takes its place in the array; skipping it would shift the operators
      // after it onto the wrong zones.
      tab_OPERATEUR.push_back(trouve == std::end(nomsOperateurs) ? UNION
                                                                 : static_cast<int>(trouve - std::begin(nomsOperateurs)));
    }
  } else {
    ligne("la cle tabOPERATEUR dans le bloc ZoneOperateur n'a pas ete detectee");
  }
  // Three zones need two operators. If none was read, the loop below adds two unions; if three
  // were read, the last one is not used by the queries.
  if (tab_Zone.size() != tab_OPERATEUR.size() + 1) {
    ligne("ZoneOperateur::Lire_MDF, Attention : tab_Zone & tab_OPERATEUR n'ont pas des dimensions compatibles");
    // Missing operators are unions; surplus ones stay unused.
    while (tab_OPERATEUR.size() + 1 < tab_Zone.size()) tab_OPERATEUR.push_back(UNION);
  }
  if (le_MvtCorpsRigide && le_MvtCorpsRigide->nomType() != MvtCorpsRigideVide::nomClasse)
    for (std::unique_ptr<Zone>& z : tab_Zone) {
      // The motion is handed over before the time, so that setTemps finds it in place in the
      // sub-zone.
      z->setMouvement(le_MvtCorpsRigide.get());
      z->setTemps(temps_total);
    }
  setTemps(temps_total);
}

bool ZoneOperateur::dimensionsCompatibles(const char* prefixe) const
{
  // Surplus operators are accepted, because the folds run over the zones and read only
  // tab_OPERATEUR[i - 1]. An empty tab_Zone is refused, since both folds start from tab_Zone[0].
  if (!tab_Zone.empty() && tab_OPERATEUR.size() + 1 >= tab_Zone.size()) return true;
  ligne(std::string(prefixe) + "Attention : tab_Zone & tab_OPERATEUR n'ont pas des dimensions compatibles");
  return false;
}

bool ZoneOperateur::Contiens_tu(const Vecteur<double>& x) const
{
  if (!dimensionsCompatibles("ZoneOperateur::Contiens_tu, ")) return false;
  bool a = tab_Zone[0]->Contiens_tu(x);
  // The order of the zones matters: A UNION B SOUSTRACTION C means (A or B) without C, so a point
  // in A and in C is outside, whereas A SOUSTRACTION C UNION B would keep it if it is also in B.
  for (std::size_t i = 1; i < tab_Zone.size(); ++i) {
    const Zone& z = *tab_Zone[i];
    // Zone i is asked only when its answer can change the result.
    switch (tab_OPERATEUR[i - 1]) {
    case INTERSECTION:
      a = a && z.Contiens_tu(x);
      break;
    case SOUSTRACTION:
      a = a && !z.Contiens_tu(x);
      break;
    case COMPLEMENTAIRE:
      // Here a true result always becomes false without asking the zone, so a point held so far
      // can only come back through a later operator.
      a = !a && z.Contiens_tu(x);
      break;
    case UNION:
      a = a || z.Contiens_tu(x);
      break;
    default:
      ligne("ZoneOperateur :: Contiens_tu, typeOPERATEUR non reconu !!!! ");
      a = a || z.Contiens_tu(x);
      break;
    }
  }
  return a;
}

bool ZoneOperateur::Contiens_tu(const double* x, unsigned n) const
{
  if (n != 3) {
    ligne("ZoneOperateur :: Contiens_tu, la dimension n'est pas traitable !!!!");
    return false;
  }
  return Contiens_tu(versVecteur(x, n));
}

double ZoneOperateur::Distance(const Vecteur<double>& x) const
{
  if (!dimensionsCompatibles("ZoneOperateur::Distance, ")) return 0.0;
  double a = tab_Zone[0]->Distance(x);
  // Distances -5 and 2 under SOUSTRACTION give -2; a third distance of -3 under UNION then gives
  // -3.
  for (std::size_t i = 1; i < tab_Zone.size(); ++i) a = combineDistances(tab_OPERATEUR[i - 1], a, tab_Zone[i]->Distance(x));
  return a;
}

double ZoneOperateur::Distance(const double* x, unsigned n) const
{
  if (n != 3) {
    ligne("ZoneOperateur :: Distance, la dimension n'est pas traitable !!!!");
    return 0.0;
  }
  return Distance(versVecteur(x, n));
}

void ZoneOperateur::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "tab_nomZone : ";
  if (tab_nomZone.empty()) flux << "NULL";
  for (std::size_t i = 0; i < tab_nomZone.size(); ++i) flux << (i ? " , " : "") << tab_nomZone[i];
  flux << std::endl;
  if (tab_Zone.empty()) {
    flux << "tab_Zone : NULL" << std::endl;
  } else {
    flux << "tab_Zone : " << std::endl;
    for (const std::unique_ptr<Zone>& z : tab_Zone) flux << *z << std::endl;
  }
  flux << "tab_OPERATEUR : ";
  if (tab_OPERATEUR.empty()) flux << "NULL";
  for (std::size_t i = 0; i < tab_OPERATEUR.size(); ++i) {
    const int c = tab_OPERATEUR[i];
    // The range test protects the table lookup; a code outside it prints as question marks.
    flux << (i ? " , " : "") << (c >= 0 && c <= 3 ? nomsOperateurs[c] : "?????");
  }
  flux << std::endl;
}

// ---------------------------------------------------------------------------
// List of entity numbers

ZoneListe& ZoneListe::operator=(const ZoneListe& autre)
{
  if (this != &autre) Copier(autre);
  return *this;
}

void ZoneListe::Copier(const ZoneListe& autre)
{
  Zone::Copier(autre);
  setListe(autre.getListe(), autre.getTaille());
}

void ZoneListe::setListe(const unsigned* valeurs, unsigned taille)
{
  // A null pointer empties the list whatever count comes with it.
  if (!valeurs) taille = 0;
  // The values are copied and sorted before Liste is replaced, so valeurs may point into Liste
  // itself. Duplicates are kept: 7, 2, 7 becomes 2, 7, 7.
  std::vector<unsigned> copie(valeurs, valeurs + taille);
  std::sort(copie.begin(), copie.end());
  Liste = std::move(copie);
}

void ZoneListe::Lire_MDF(ManagerDeFichier* bloc)
{
  Zone::Lire_MDF(bloc);
  Liste.clear();
  if (!bloc->existeCle("Liste")) {
    ligne("la cle Liste dans le bloc ZoneListe n'a pas ete detectee");
    return;
  }
  // One number at a time: the count sizes nothing the value does not hold.
  std::istream* flux = bloc->ouvreFluxCle("Liste");
  unsigned taille = 0;
  // Reading stops at the first number that fails. "3 10 4 7" gives 10, 4, 7 in that order, while
  // "4 10 4 7" fails on the fourth number and ends the run with 4 announced and 3 read.
  bool lu = static_cast<bool>(*flux >> taille);
  for (unsigned i = 0; lu && i < taille; ++i) {
    unsigned valeur = 0;
    lu = static_cast<bool>(*flux >> valeur);
    if (lu) Liste.push_back(valeur);
  }
  // The stream is closed before the verdict, since the value returned by fermeFlux is part of it.
  const int depassement = bloc->fermeFlux("Liste", flux);
  if (!lu || depassement > 0)
    ErreurFatale("Erreur : ZoneListe : la cle Liste doit donner un nombre d'entiers puis autant d'entiers (%u "
                 "annonces, %zu lus)\n",
                 taille, Liste.size());
}

bool ZoneListe::Contiens_tu(const Vecteur<double>& x) const
{
  // An empty point is answered without a message; with coordinates the answer is still false, but
  // a line is written.
  if (x.taille() != 0) ligne("ZoneListe :: Contiens_tu, A FAIRE");
  return false;
}

bool ZoneListe::Contiens_tu(const double* x, unsigned) const
{
  if (x) ligne("ZoneListe :: Contiens_tu, A FAIRE");
  return false;
}

void ZoneListe::imprimer(std::ostream& flux) const
{
  imprimerBase(flux);
  flux << "taille : " << Liste.size() << std::endl;
  for (std::size_t i = 0; i < Liste.size(); ++i) flux << "Liste[" << i << "] = " << Liste[i] << std::endl;
}
