/*
 * Converts enthalpy to temperature (H2T) or temperature to enthalpy (T2H) at a point, for a
 * material described by zones, structures and phases. lireDescription builds and links these
 * objects once. H2T loads the input values into them, then searches for the temperature at which
 * residu vanishes, and ecritSortiesH2T reads the results back out of the same objects. T2H sums
 * phase enthalpies directly from given fractions. The description therefore holds the state of the
 * current point, and the order of the field lists is shared by the counting, loading, writing and
 * help functions.
 */
#include "materiaux/microsegregation/ISMicrosegregation.h"

#include "champs/ItemChamp.h"
#include "donnees/ManagerDeFichier.h"
#include "materiaux/ResolutionCellules.h"
#include "materiaux/microsegregation/PhaseFraction.h"
#include "materiaux/microsegregation/PhaseThermo.h"
#include "materiaux/microsegregation/Structure.h"
#include "materiaux/microsegregation/Zone.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace nuv {

using namespace Microsegregation;

// --- Construction ------------------------------------------------------------------

ISMicrosegregation::ISMicrosegregation() = default;

ISMicrosegregation::ISMicrosegregation(ManagerDeFichier* bloc)
{
  if (!bloc) ErreurFatale("Erreur : %s : pas de bloc de donnees\n", nomClasse);
  std::string methode;
  lireCleObligatoire(*bloc, "Methode", methode, "");
  // The method name is accepted in either case. The cast to unsigned char is required because
  // toupper is undefined for negative char values.
  for (char& c : methode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (methode == "H2T")
    mode = H2T;
  else if (methode == "T2H")
    mode = T2H;
  else
    erreurDescription("Erreur: le mode de calcul microsegregation '" + methode +
                      "' est inconnu. Choix possibles: H2T, T2H.");
  if (!bloc->existeCle("Fichier"))
    erreurDescription("Erreur : ISMicrosegregation : la cle Fichier (le fichier de description) n'existe pas");
  std::string nom;
  {
    std::unique_ptr<ManagerDeFichier> cle(bloc->creeManagerCle("Fichier"));
    nom = cle->getNomFichier();
  }
  exigeFichierLisible(nom, "ISMicrosegregation", "de description");
  // A sweep has nobody to hand a failure to: it ends the job.
  arretApresEchec = true;
  ManagerDeFichier fichier(nom);
  lireDescription(fichier);
}

// Builds the converter from a description file alone, for use outside a sweep. It chooses no mode
// and does not set arretApresEchec, so the caller picks the conversion function itself and sizes
// its arrays to match the description.
ISMicrosegregation::ISMicrosegregation(const std::string& nomFichier)
{
  exigeFichierLisible(nomFichier, "ISMicrosegregation", "de description");
  ManagerDeFichier fichier(nomFichier);
  lireDescription(fichier);
}

ISMicrosegregation::~ISMicrosegregation() = default;

// Reads the families in the order of their dependencies: phases come last because they are tied to
// the structures as they are read. The number given to each object is its position in its vector,
// and later code uses numbers and positions interchangeably. Indices must be contiguous: with
// Zone[0] and Zone[2], only Zone[0] is read. Until verifieDisposition or another owner raises
// nbSortiesConversion from 0, both conversions write just their first value.
void ISMicrosegregation::lireDescription(ManagerDeFichier& f)
{
  nbSortiesConversion = 0;
  traceSolveur = false;
  // Each family from index 0 while the next index exists.
  for (int i = 0; f.existeCle("Diagramme[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> b(f.creeManagerCle("Diagramme[%d]", i));
    if (!b->existeCle("Methode"))
      erreurDescription("Erreur: le mot cle Methode n'est pas defini pour le diagramme " + std::to_string(i));
    std::string type;
    b->lireCleFormatee(type, std::string("Methode"));
    diagrammes.emplace_back(Diagramme::creeDiagramme(type, *b));
    diagrammes.back()->fixeNumero(i);
  }
  for (int i = 0; f.existeCle("ModeleAnalytique[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> b(f.creeManagerCle("ModeleAnalytique[%d]", i));
    if (!b->existeCle("Methode"))
      erreurDescription("Erreur: le mot cle Methode n'est pas defini pour le modele " + std::to_string(i));
    std::string type;
    b->lireCleFormatee(type, std::string("Methode"));
    modeles.emplace_back(Modele::creeModele(type, *b));
    modeles.back()->fixeNumero(i);
  }
  for (int i = 0; f.existeCle("Zone[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> b(f.creeManagerCle("Zone[%d]", i));
    if (!b->existeCle("Methode"))
      erreurDescription("Erreur: le mot cle Methode n'est pas defini pour la zone " + std::to_string(i));
    std::string type;
    b->lireCleFormatee(type, std::string("Methode"));
    zones.emplace_back(Zone::creeZone(type, *b));
    zones.back()->fixeNumero(i);
  }
  if (zones.empty()) erreurDescription("Erreur: Aucune zone definie");
  for (int i = 0; f.existeCle("Structure[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> b(f.creeManagerCle("Structure[%d]", i));
    structures.push_back(std::make_unique<Structure>(*b));
    structures.back()->fixeNumero(i);
  }
  if (structures.empty()) erreurDescription("Erreur: Aucune structure definie");
  for (int i = 0; f.existeCle("Phase[%d]", i); ++i) {
    std::unique_ptr<ManagerDeFichier> b(f.creeManagerCle("Phase[%d]", i));
    if (!b->existeCle("Nom"))
      erreurDescription("Erreur: le mot cle Nom n'est pas defini pour la phase " + std::to_string(i));
    std::string nom;
    b->lireCleFormatee(nom, std::string("Nom"));
    if (!b->existeCle("Fractions"))
      erreurDescription("Erreur: le mot cle Fractions n'est pas defini pour la phase " + nom);
    {
      std::unique_ptr<ManagerDeFichier> fr(b->creeManagerCle("Fractions"));
      // Each phase adds one entry to fractionsPhases and one to loisPhases, so index p denotes the
      // same phase in both vectors. The loops below walk them together and depend on this pairing.
      fractionsPhases.push_back(std::make_unique<PhaseFraction>(*fr, nom));
    }
    PhaseFraction& p = *fractionsPhases.back();
    p.fixeNumero(i);
    p.fixeNom(nom);
    p.lieStructures(structures);
    if (!b->existeCle("Enthalpie"))
      erreurDescription("Erreur: le mot cle Enthalpie n'est pas defini pour la phase " + nom);
    std::unique_ptr<ManagerDeFichier> en(b->creeManagerCle("Enthalpie"));
    if (!en->existeCle("Methode"))
      erreurDescription("Erreur: le mot cle Methode n'est pas defini pour la phase " + nom);
    std::string type;
    en->lireCleFormatee(type, std::string("Methode"));
    loisPhases.emplace_back(PhaseThermo::creePhaseThermo(type, *en, nom));
    PhaseThermo& loi = *loisPhases.back();
    loi.fixeNumero(i);
    loi.fixeNom(nom);
    // The law receives the structures in which the phase occurs, so the fraction object must
    // already be linked to them by lieStructures.
    loi.prepare(structures, p.donneNumerosStructures());
  }
  if (fractionsPhases.empty()) erreurDescription("Erreur: Aucune phase definie");

  // Cross links wait until every family is complete, so objects may refer to others declared later
  // in the file. The models are initialised last, once links are set and the cycle checks have
  // run.
  for (auto& m : modeles) m->lieDiagrammes(diagrammes);
  for (auto& p : fractionsPhases) p->lieModeles(modeles);
  for (auto& s : structures) {
    s->lieModeles(modeles);
    s->liePhases(fractionsPhases);
    s->fixeStructures(structures);
    s->lieZones(zones);
  }
  for (auto& z : zones) {
    z->lieZones(zones);
    z->liePhases(fractionsPhases);
  }
  // The evaluation follows these links without a guard: a cycle would never end.
  Zone::verifieCycles(zones);
  Structure::verifieCycles(structures);
  for (auto& m : modeles) m->initialise();

  if (f.existeCle("DomaineLimite")) f.lireCleFormatee(domaineLimite, std::string("DomaineLimite"));
  if (f.existeCle("DecalageTemperature")) f.lireCleFormatee(decalageTemperature, std::string("DecalageTemperature"));
  if (f.existeCle("ForceConvergence")) f.lireCleFormatee(forceConvergence, std::string("ForceConvergence"));
  int aide = 0;
  if (f.existeCle("Aide")) f.lireCleFormatee(aide, std::string("Aide"));
  // Asking for help prints the field lists of this description and then takes the fatal-error exit
  // with an empty message, so no computation follows.
  if (aide != 0) {
    afficheAide();
    ErreurFatalePartagee(false, "%s", "");
  }
}

// --- Field layouts -------------------------------------------------------------------

int ISMicrosegregation::nbChampsParametresAttendus() const
{
  // Counts the fields one by one as chargeEntreesH2T consumes them: two for enthalpy and previous
  // temperature, then models, zones, structures for each zone, and phases for each structure
  // holding them. Only the fixed parameters of a phase law count here, because residu computes the
  // others. A change to one function requires the same change in the other and in afficheAide.
  const int nz = static_cast<int>(zones.size());
  if (mode == H2T) {
    int n = 2;
    for (const auto& m : modeles) n += m->nbVariables();
    for (const auto& z : zones) n += z->nbParametres();
    for (const auto& s : structures)
      for (int z = 0; z < nz; ++z) n += s->nbParametres(z);
    for (std::size_t p = 0; p < fractionsPhases.size(); ++p)
      for (const auto& s : structures)
        if (fractionsPhases[p]->existeDansStructure(s->donneNumero()))
          n += fractionsPhases[p]->nbParametres(s->donneNumero()) + loisPhases[p]->nbParametresFixes();
    return n;
  }
  if (mode == T2H) {
    // T2H needs the complete parameter set of a law, as no model runs to supply compositions. With
    // one structure and two phases of one parameter each, the count is 1 + 1 + 2 x (1 + 1) = 6:
    // temperature, structure fraction, then a fraction and a composition for each phase.
    int n = 1;
    for (const auto& s : structures) {
      n += 1;
      for (std::size_t p = 0; p < fractionsPhases.size(); ++p)
        if (fractionsPhases[p]->existeDansStructure(s->donneNumero())) n += 1 + loisPhases[p]->nbParametres();
    }
    return n;
  }
  ErreurFatale("Erreur: mode de conversion H<->T inconnu (%d)\n", mode);
}

void ISMicrosegregation::afficheAide() const
{
  // The text is printed by the master process alone, so a parallel run shows it once.
  // verifieDisposition also calls this function to explain a wrong field count.
  if (!estProcesseurMaitre()) return;
  std::ostream& o = std::cout;
  const int nz = static_cast<int>(zones.size());
  const std::size_t np = fractionsPhases.size();
  auto vit = [&](std::size_t p, const Structure& s) { return fractionsPhases[p]->existeDansStructure(s.donneNumero()); };

  o << "\n **** Aide microsegregation ****\n\n";
  o << modeles.size() << " modeles analytiques sont definis.\n";
  for (const auto& m : modeles) {
    o << " Modele '" << m->donneNom() << "'\n";
    o << "  Nb parametres: " << m->nbVariables() << "\n";
    o << "  Aide du modele:\n";
    o << std::flush;
    m->afficheNumerosPhases();
  }
  o << "\n" << zones.size() << " zones sont definies.\n";
  for (const auto& z : zones) {
    o << " Zone '" << z->donneNom() << "' (structures filles=" << z->donneNbStructures()
      << ", analytiques=" << (z->estAnalytique() ? 1 : 0) << ")\n";
    if (z->aZoneMere() && z->donneZoneMere()) o << "  Zone mere: " << z->donneZoneMere()->donneNom() << "\n";
    o << "  Nb parametres: " << z->nbParametres() << "\n";
  }
  o << "\n" << structures.size() << " structures sont definies.\n";
  for (const auto& s : structures) {
    o << " Structure '" << s->donneNom() << "' (phases filles=" << s->nbPhases()
      << ", analytiques=" << (s->estAnalytique() ? 1 : 0) << ")\n";
    for (int z = 0; z < nz; ++z)
      if (s->existeDansZone(z)) {
        o << "  - Existe dans la zone " << zones[static_cast<std::size_t>(z)]->donneNom() << "\n";
        o << "     Nb parametres: " << s->nbParametres(z) << "\n";
      }
  }
  o << "\n" << np << " phases sont definies.\n";
  for (std::size_t p = 0; p < np; ++p) {
    o << " Phase '" << fractionsPhases[p]->donneNom() << "'\n";
    o << "   Nb parametres (thermo): " << loisPhases[p]->nbParametres() << " (total) / "
      << loisPhases[p]->nbParametresFixes() << " (fixes)\n";
    for (const auto& s : structures)
      if (vit(p, *s)) {
        o << "  - Existe dans la structure " << s->donneNom() << "\n";
        o << "     Nb parametres (fraction): " << fractionsPhases[p]->nbParametres(s->donneNumero()) << "\n";
      }
  }
  o << "\n";

  // The nesting of these loops is what tells the user the field order, so it has to stay identical
  // to chargeEntreesH2T. In H2T the phase loop encloses the structure loop; in T2H, and in the
  // detailed H2T outputs, it is the reverse.
  o << "** Les champs parametres pour H2T doivent etre (dans cet ordre): **\n";
  o << "- Enthalpie\n- Temperature precedante\n";
  for (const auto& m : modeles)
    for (int k = 0; k < m->nbVariables(); ++k) o << "- Modele " << m->donneNom() << ": " << m->nomParametre(k) << "\n";
  for (const auto& z : zones)
    for (int k = 0; k < z->nbParametres(); ++k) o << "- Zone " << z->donneNom() << ": " << z->nomParametre(k) << "\n";
  for (const auto& s : structures)
    for (int z = 0; z < nz; ++z)
      for (int k = 0; k < s->nbParametres(z); ++k)
        o << "- Composition moyenne en solute " << (k + 1) << " pour le calcul de la fraction de structure "
          << s->donneNom() << " dans la zone " << zones[static_cast<std::size_t>(z)]->donneNom() << "\n";
  for (std::size_t p = 0; p < np; ++p)
    for (const auto& s : structures)
      if (vit(p, *s)) {
        const std::string& ph = fractionsPhases[p]->donneNom();
        for (int k = 0; k < fractionsPhases[p]->nbParametres(s->donneNumero()); ++k)
          o << "- Composition moyenne en solute " << (k + 1) << " pour le calcul de la fraction de phase " << ph
            << " dans la structure " << s->donneNom() << "\n";
        for (int k = 0; k < loisPhases[p]->nbParametresFixes(); ++k)
          o << "- Parametre " << (k + 1) << " pour le calcul de l'enthalpie de la phase " << ph
            << " dans la structure " << s->donneNom() << "\n";
      }

  o << "\n** Les champs solutions pour H2T doivent etre (dans cet ordre): **\n";
  o << "** (Rq: la liste complete n'est pas obligatoire)                **\n";
  o << "- Temperature\n";
  for (const auto& s : structures) o << "- Fraction totale de structure " << s->donneNom() << "\n";
  for (const auto& p : fractionsPhases) o << "- Fraction totale de phase " << p->donneNom() << "\n";
  for (const auto& s : structures)
    for (std::size_t p = 0; p < np; ++p)
      if (vit(p, *s)) {
        const std::string& ph = fractionsPhases[p]->donneNom();
        o << "- Fraction de phase " << ph << " dans la structure " << s->donneNom() << "\n";
        // The difference is the number of parameters that the solver fills in itself; the fixed
        // ones are inputs and are not listed among the solutions.
        for (int k = 0; k < loisPhases[p]->nbParametres() - loisPhases[p]->nbParametresFixes(); ++k)
          o << "- Composition intrinseque en solute " << (k + 1) << " de la phase " << ph << " dans la structure "
            << s->donneNom() << "\n";
      }
  for (const auto& s : structures)
    for (int z = 0; z < nz; ++z)
      if (s->existeDansZone(z))
        o << "- Fraction de structure " << s->donneNom() << " dans la zone "
          << zones[static_cast<std::size_t>(z)]->donneNom() << "\n";
  for (const auto& z : zones) o << "- Fraction de zone " << z->donneNom() << "\n";

  o << "\n** Les champs parametres pour T2H doivent etre (dans cet ordre): **\n";
  o << "- Temperature\n";
  for (const auto& s : structures) {
    o << "- Fraction totale de structure " << s->donneNom() << "\n";
    for (std::size_t p = 0; p < np; ++p)
      if (vit(p, *s)) {
        const std::string& ph = fractionsPhases[p]->donneNom();
        o << "- Fraction de phase " << ph << " dans la structure " << s->donneNom() << "\n";
        for (int k = 0; k < loisPhases[p]->nbParametres(); ++k)
          o << "- Composition intrinseque en solute " << (k + 1) << " de la phase " << ph << " dans la structure "
            << s->donneNom() << "\n";
      }
  }

  o << "\n** Les champs solutions pour T2H doivent etre (dans cet ordre): **\n";
  o << "** (Rq: la liste complete n'est pas obligatoire)                **\n";
  o << "- Enthalpie\n";
  for (const auto& s : structures)
    for (std::size_t p = 0; p < np; ++p)
      if (vit(p, *s))
        o << "- Enthalpie de la phase " << fractionsPhases[p]->donneNom() << " dans la structure " << s->donneNom()
          << "\n";
  o << "\n" << std::flush;
}

// --- Sweep -----------------------------------------------------------------------------

void ISMicrosegregation::prepare()
{
  // The layout depends on the description and the field lists alone, so one successful check
  // serves the later sweeps.
  if (!disposee) verifieDisposition();
}

void ISMicrosegregation::verifieDisposition()
{
  const int n = nbChampsParametresAttendus();
  const int nbParametres = static_cast<int>(nbEntrees());
  // The count must match exactly, since the values are recognised by position only; one field too
  // few or too many would shift the meaning of those after it.
  if (n != nbParametres) {
    afficheAide();
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur: le nombre de champs parametres (%d) n'est pas bon (%d)\nVerifier avec l'aide "
                         "ci-dessus.\n",
                         nbParametres, n);
  }
  // Both conversions always write their first value.
  if (nbSorties() == 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s : il faut au moins un champ solution\n", nomClasse);
  // The buffers are sized here once, so calcule allocates nothing for them at each point.
  // nbSortiesConversion then limits how far the conversions write into tamponSorties.
  tamponEntrees.assign(static_cast<std::size_t>(n), 0.0);
  tamponSorties.assign(nbSorties(), 0.0);
  nbSortiesConversion = static_cast<int>(nbSorties());
  disposee = true;
}

void ISMicrosegregation::calcule()
{
  // Also covers a call of calcule that no prepare preceded; the buffers would otherwise be empty.
  if (!disposee) verifieDisposition();
  // Every field contributes its first component only. The values are gathered into one flat array
  // so that the conversion functions can be called without fields, as the converter built from a
  // file name requires.
  for (std::size_t i = 0; i < tamponEntrees.size(); ++i) tamponEntrees[i] = entree(i).getValeurs()[0];
  if (mode == H2T) {
    if (convertitH2T(tamponEntrees.data(), tamponSorties.data()) != 0)
      ErreurFatale("Erreur : %s : pas de temperature pour l'enthalpie %g (temperature precedente %g)\n", nomClasse,
                   tamponEntrees[0], tamponEntrees[1]);
  } else if (mode == T2H) {
    convertitT2H(tamponEntrees.data(), tamponSorties.data());
  }
  for (std::size_t i = 0; i < tamponSorties.size(); ++i) sortie(i).getValeurs()[0] = tamponSorties[i];
}

// --- T2H -------------------------------------------------------------------------------

void ISMicrosegregation::convertitT2H(const double* e, double* sorties)
{
  // decalageTemperature separates the temperature scale of the fields from that of the
  // description: with an offset of 273.15, a field value of 1773.15 is evaluated at 1500.
  const double T = e[0] - decalageTemperature;
  double H = 0.0;
  std::size_t i = 1;
  int j = 1;
  for (const auto& s : structures) {
    const int ns = s->donneNumero();
    const double gs = e[i++];
    for (std::size_t p = 0; p < fractionsPhases.size(); ++p) {
      if (!fractionsPhases[p]->existeDansStructure(ns)) continue;
      PhaseThermo& loi = *loisPhases[p];
      const double gp = e[i++];
      double* parametres = loi.modifieParametres(ns);
      // The parameters are consumed even when a fraction is zero, because i has to advance past
      // them to reach the next phase.
      for (int k = 0; k < loi.nbParametres(); ++k) parametres[k] = e[i++];
      // An absent structure or phase gets enthalpy 0 without evaluating its law, whose
      // compositions may then mean nothing. For gs = 1, fractions 0.4 and 0.6 and enthalpies 100
      // and 300, H = 40 + 180 = 220.
      const double h = (gs != 0 && gp != 0) ? loi.enthalpie(ns, T) : 0.0;
      // Phase enthalpies beyond the requested outputs are dropped here but still count in H.
      if (j < nbSortiesConversion) sorties[j++] = h;
      H += gs * gp * h;
    }
  }
  sorties[0] = H;
}

// --- H2T -------------------------------------------------------------------------------

void ISMicrosegregation::chargeEntreesH2T(const double* e)
{
  // Starts after the enthalpy and the previous temperature. The values go straight into the
  // models, zones, structures and phases through their addresses, where residu finds them at each
  // trial temperature. Nothing checks i against the length of e: the caller must supply
  // nbChampsParametresAttendus values in this order.
  std::size_t i = 2;
  const int nz = static_cast<int>(zones.size());
  for (const auto& m : modeles)
    for (int k = 0; k < m->nbVariables(); ++k) *m->adresseVariable(k) = e[i++];
  for (const auto& z : zones)
    for (int k = 0; k < z->nbParametres(); ++k) *z->adresseParametre(k) = e[i++];
  for (const auto& s : structures)
    for (int z = 0; z < nz; ++z)
      for (int k = 0; k < s->nbParametres(z); ++k) *s->adresseParametre(z, k) = e[i++];
  for (std::size_t p = 0; p < fractionsPhases.size(); ++p)
    for (const auto& s : structures) {
      const int ns = s->donneNumero();
      if (!fractionsPhases[p]->existeDansStructure(ns)) continue;
      const int n = fractionsPhases[p]->nbParametres(ns);
      if (n > 0) {
        double* q = fractionsPhases[p]->modifieParametres(ns);
        for (int k = 0; k < n; ++k) q[k] = e[i++];
      }
      const int fixes = loisPhases[p]->nbParametresFixes();
      if (fixes > 0) {
        double* q = loisPhases[p]->modifieParametres(ns);
        // Writes only the leading, fixed part of the law's parameters. The entries after it belong
        // to residu, which refills them during the search.
        for (int k = 0; k < fixes; ++k) q[k] = e[i++];
      }
    }
}

// Reads the parameters back from the description objects rather than from the input array, so the
// report shows what the solver really worked with. Lines carry a process rank so that mixed output
// from a parallel run can be sorted out.
void ISMicrosegregation::rapportEchec(int statut, double H, double Tprec, double T) const
{
  std::ostream& o = std::cout;
  ResolutionCellules::FormatScientifique format(o);
  const int r = ResolutionCellules::rangTraces();
  const int nz = static_cast<int>(zones.size());
  o << r << "> Non convergence (" << statut << ") H=" << H << " Tprec=" << Tprec << " T=" << T << "\n";
  o << r << ">  # Parametres Modeles:\n";
  for (const auto& m : modeles) {
    o << r << ">  Modele " << m->donneNom() << " (" << m->nbVariables() << " params)\n";
    for (int k = 0; k < m->nbVariables(); ++k) o << r << ">   param " << k << "=" << m->variable(k) << "\n";
  }
  o << r << ">  # Parametres zones:\n";
  for (const auto& z : zones) {
    o << r << ">  Zone " << z->donneNom() << " (" << z->nbParametres() << " params)\n";
    for (int k = 0; k < z->nbParametres(); ++k) o << r << ">   param " << k << "=" << z->parametre(k) << "\n";
  }
  o << r << ">  # Parametres structures:\n";
  for (const auto& s : structures) {
    o << r << ">  Structure " << s->donneNom() << "\n";
    for (int z = 0; z < nz; ++z) {
      o << r << ">   zone " << zones[static_cast<std::size_t>(z)]->donneNom() << " (" << s->nbParametres(z)
        << " params)\n";
      for (int k = 0; k < s->nbParametres(z); ++k) o << r << ">    param " << k << "=" << s->parametre(z, k) << "\n";
    }
  }
  o << r << ">  # Parametres phases:\n";
  for (std::size_t p = 0; p < fractionsPhases.size(); ++p) {
    o << r << ">  Phase " << fractionsPhases[p]->donneNom() << "\n";
    for (const auto& s : structures) {
      const int ns = s->donneNumero();
      if (!fractionsPhases[p]->existeDansStructure(ns)) continue;
      const double* q = fractionsPhases[p]->donneParametres(ns);
      for (int k = 0; k < fractionsPhases[p]->nbParametres(ns); ++k)
        o << r << ">   param fraction " << k << " (structure " << ns << ") =" << q[k] << "\n";
      const double* l = loisPhases[p]->donneParametres(ns);
      for (int k = 0; k < loisPhases[p]->nbParametresFixes(); ++k)
        o << r << ">   param thermo fixe " << k << " (structure " << ns << ") =" << l[k] << "\n";
    }
  }
  o << r << ">  ##################### \n" << std::flush;
}

int ISMicrosegregation::convertitH2T(const double* e, double* sorties)
{
  // Switches off the trace that a failed earlier point may have left on.
  traceSolveur = false;
  const double H = e[0], Tprec = e[1];
  // A new point: no zone may answer from the previous point's cache, whose
  // neighbours' parameters may have changed although its own did not.
  for (auto& z : zones) z->oublieCache();
  chargeEntreesH2T(e);
  // Models start their step from the previous temperature, after the inputs are loaded, since
  // their variables are passed along.
  for (auto& m : modeles) m->debutPas(Tprec - decalageTemperature, m->variables());
  // The search looks no further than 5 degrees on either side of the previous temperature: for
  // Tprec = 1700, between 1695 and 1705. A larger jump within one step counts as non-convergence.
  const double Tmin = Tprec - 5, Tmax = Tprec + 5;
  double T = 0.0;
  int statut = 1;
  // forceConvergence selects what happens without a root. At 0, a failed Brent search is reported
  // and the conversion fails. At 1, the minimum search takes over after a failure. From 2 on,
  // Brent's search is skipped, and statut, which starts at 1, leads directly to the minimum
  // search.
  if (forceConvergence < 2) {
    statut = resoud_brent(*this, Tmin, Tmax, 3, 1e-5, T, 0, H);
    if (statut != 0 && forceConvergence == 0) {
      rapportEchec(statut, H, Tprec, T);
      // The same search is run a second time purely to print its evaluations through residu; Tbis
      // is discarded. This keeps the trace out of converging points. Output 0 is not written on
      // this path, so the caller must look at the return value.
      traceSolveur = true;
      double Tbis = 0.0;
      resoud_brent(*this, Tmin, Tmax, 3, 1e-5, Tbis, 0, H);
      std::cout << ResolutionCellules::rangTraces() << ">  ##################### \n";
      if (arretApresEchec) ErreurFatale(" exiting.\n");
      std::cout << " exiting.\n" << std::flush;
      return 1;
    }
  }
  if (statut != 0) {
    const double depart[2] = {Tmin, Tmax};
    double fmin = 0.0;
    const int s = ResolutionCellules::resoud_brent_min(*this, depart, 2, 1e-5, T, &fmin, 0, H);
    if (s != 0) {
      // When the minimum search fails as well, the previous temperature is left in output 0 and
      // the status 1 tells the caller that it is no solution.
      sorties[0] = Tprec;
      ResolutionCellules::FormatScientifique format(std::cout);
      std::cout << ResolutionCellules::rangTraces() << "> Echec de la recherche du minimum (" << s << ") H=" << H
                << " Tprec=" << Tprec << "\n"
                << std::flush;
      return 1;
    }
    // The minimum search leaves the description at its last trial point:
    // the outputs must be those of T.
    residu(T, H);
  }
  sorties[0] = T;
  // The writer takes no temperature: it reports whatever state the last evaluation left in the
  // description, so that evaluation must belong to T.
  ecritSortiesH2T(sorties);
  return 0;
}

// Fills the outputs after the temperature in the fixed order announced by afficheAide and stops as
// soon as n values are written. A shorter solution list is therefore valid and receives the first
// entries; there is no way to skip one in the middle.
void ISMicrosegregation::ecritSortiesH2T(double* sorties) const
{
  int c = 1;
  const int n = nbSortiesConversion;
  const int nz = static_cast<int>(zones.size());
  if (c >= n) return;
  for (const auto& s : structures) {
    if (c >= n) return;
    double gs = 0.0;
    // Total share of a structure over the zones: zones of 0.25 and 0.75 holding it at 1 and 0.2
    // give 0.25 + 0.15 = 0.4. A non-finite total is written all the same, with its terms printed
    // to show where it came from.
    for (int z = 0; z < nz; ++z) gs += zones[static_cast<std::size_t>(z)]->valeur() * s->fraction(z);
    sorties[c++] = gs;
    if (!std::isfinite(gs)) {
      std::cout << "IND!! :\n";
      for (int z = 0; z < nz; ++z)
        std::cout << "  zone=" << z << " gs=" << s->fraction(z) << " gz=" << zones[static_cast<std::size_t>(z)]->valeur()
                  << "\n";
    }
  }
  for (const auto& p : fractionsPhases) {
    if (c >= n) return;
    double g = 0.0;
    // Reads the structure totals back from the outputs just written. They are complete at this
    // point, because the test on c has already returned if the list ended among them.
    for (std::size_t s = 0; s < structures.size(); ++s)
      g += sorties[1 + s] * p->fraction(structures[s]->donneNumero());
    sorties[c++] = g;
  }
  for (const auto& s : structures) {
    const int ns = s->donneNumero();
    for (std::size_t p = 0; p < fractionsPhases.size(); ++p) {
      if (!fractionsPhases[p]->existeDansStructure(ns)) continue;
      if (c >= n) return;
      sorties[c++] = fractionsPhases[p]->fraction(ns);
      const double* q = loisPhases[p]->donneParametres(ns);
      // Starts after the fixed parameters, so only the compositions found by the solver are
      // written.
      for (int k = loisPhases[p]->nbParametresFixes(); k < loisPhases[p]->nbParametres(); ++k) {
        if (c >= n) return;
        sorties[c++] = q[k];
      }
    }
  }
  for (const auto& s : structures)
    for (int z = 0; z < nz; ++z) {
      if (!s->existeDansZone(z)) continue;
      if (c >= n) return;
      // residu skips zones of fraction zero, so the structure fractions held there may date from
      // another evaluation; 0 is written in their place.
      sorties[c++] = zones[static_cast<std::size_t>(z)]->valeur() != 0 ? s->fraction(z) : 0.0;
    }
  for (const auto& z : zones) {
    if (c >= n) return;
    sorties[c++] = z->valeur();
  }
}

// Returns the relative enthalpy defect at trial temperature T, the function whose root
// convertitH2T seeks. It runs from the outside in: models, normalisation of what they supply, zone
// fractions, structure fractions in each zone, then phase fractions, compositions and enthalpies,
// and finally the weighted sum. Each stage reads values left by the one before, so the order
// matters. It also updates the description, which is how the final state reaches the outputs.
double ISMicrosegregation::residu(double T, double H)
{
  const double x = T - decalageTemperature;
  const int nz = static_cast<int>(zones.size());
  std::ostream& o = std::cout;
  const int r = ResolutionCellules::rangTraces();
  std::unique_ptr<ResolutionCellules::FormatScientifique> format;
  // The formatter is created only when tracing and lives until the function returns, so it covers
  // every trace line below.
  if (traceSolveur) {
    format = std::make_unique<ResolutionCellules::FormatScientifique>(o);
    o << " ***** brent: H=" << H << ", T=" << x << " ******\n";
  }
  // Once per evaluation: what the structures of a zone transform of a mother
  // phase is shared within this trial temperature only.
  for (auto& z : zones) z->reinitialiseFractionsTransformees();
  for (auto& p : fractionsPhases) p->reinitialiseFacteurs();
  for (auto& m : modeles) m->calcule(x, m->variables());

  // Phase fractions supplied by the models need not sum to 1, so each is divided through the total
  // of its structure. The total must be complete before the first call to normalise, hence two
  // separate loops.
  for (const auto& s : structures) {
    if (!s->estAnalytique()) continue;
    const int ns = s->donneNumero();
    double gpt = 0.0;
    for (const auto& p : fractionsPhases) {
      gpt += p->fraction(ns);
      if (traceSolveur) o << "  phase non normee " << p->donneNom() << ": " << p->fraction(ns) << "\n";
    }
    if (traceSolveur) o << "Normalise structure " << s->donneNom() << " gpt=" << gpt << "\n";
    for (const auto& p : fractionsPhases) {
      p->normalise(ns, gpt);
      if (traceSolveur) o << "  phase normee " << p->donneNom() << ": " << p->fraction(ns) << "\n";
    }
  }

  for (int z = 0; z < nz; ++z) {
    if (!zones[static_cast<std::size_t>(z)]->estAnalytique()) continue;
    // Same idea for the structures of an analytical zone, using value 0 of each structure as its
    // raw fraction: raw values 0.3 and 0.9 give gst = 1.2 and fractions 0.25 and 0.75. With a zero
    // total the existing fractions are kept, as there is nothing to divide by.
    double gst = 0.0;
    for (const auto& s : structures)
      if (s->existeDansZone(z) && s->nbValeurs(z) > 0) {
        gst += s->donneValeurs(z)[0];
        if (traceSolveur) o << "  structure non normee " << s->donneNom() << ": " << s->donneValeurs(z)[0] << "\n";
      }
    if (traceSolveur) o << "Normalise zone " << zones[static_cast<std::size_t>(z)]->donneNom() << " gst=" << gst << "\n";
    if (gst == 0) continue;
    for (const auto& s : structures)
      if (s->existeDansZone(z) && s->nbValeurs(z) > 0) {
        s->fixeFraction(z, s->donneValeurs(z)[0] / gst);
        if (traceSolveur) o << "  structure normee " << s->donneNom() << ": " << s->fraction(z) << "\n";
      }
  }

  for (auto& z : zones) {
    // The returned value serves the trace only; the stages below read the zone fraction through
    // valeur(). The loop covers every zone before any structure is evaluated.
    const double g = z->fraction(x);
    if (traceSolveur) o << r << "> Fraction zone " << z->donneNom() << " = " << g << "\n";
  }

  for (int z = 0; z < nz; ++z) {
    Zone& Z = *zones[static_cast<std::size_t>(z)];
    // An absent zone contributes nothing, so its structures are not evaluated and keep their older
    // fractions. The final sum and the output writer both allow for this.
    if (Z.valeur() == 0) continue;
    if (traceSolveur) o << r << "> Zone " << Z.donneNom() << " (g=" << Z.valeur() << ")\n";
    double somme = 0.0;
    for (const auto& s : structures) {
      const double g = s->calculeFraction(z, x);
      somme += g;
      if (traceSolveur) o << r << ">  Structure " << s->donneNom() << " g=" << g << "\n";
    }
    // A zone whose structures all vanish keeps fractions 0 rather than 0/0.
    if (somme == 0) continue;
    for (const auto& s : structures) s->normalise(z, somme);
  }

  for (const auto& s : structures) {
    const int ns = s->donneNumero();
    // Phases are evaluated once for each structure, not once for each zone, so a single zone, the
    // structure's first, supplies the inherited compositions.
    const int f = s->premiereZone();
    if (traceSolveur) o << r << "> Structure " << s->donneNom() << "\n";
    for (std::size_t p = 0; p < fractionsPhases.size(); ++p) {
      PhaseFraction& P = *fractionsPhases[p];
      const double g = P.calculeFraction(ns, x);
      if (traceSolveur) o << r << ">  Phase " << P.donneNom() << " g=" << g << "\n";
      if (g == 0) continue;
      PhaseThermo& loi = *loisPhases[p];
      const int total = loi.nbParametres();
      // The parameter array of a law holds the fixed inputs first, then the compositions to fill
      // in. Index 0 of a values array is the fraction, so compositions start at k = 1. With one
      // fixed parameter out of three and one inherited composition, q[1] = vs[1] and then q[2] =
      // vp[1]: i runs on while k restarts.
      int i = loi.nbParametresFixes();
      double* q = loi.modifieParametres(ns);
      // Compositions from the structure's values, then from the phase's own;
      // a method that gives fewer values than asked leaves the rest as they are.
      const double* vs = s->donneValeurs(f);
      const int nvs = s->nbValeurs(f);
      for (int k = 1; k <= P.heriteComposition(ns) && i < total; ++k, ++i) {
        if (k >= nvs) continue;
        q[i] = vs[k];
        if (traceSolveur)
          o << r << ">   change phase (depuis structure, first_zone=" << f << ") " << P.donneNom() << " i=" << i
            << " k=" << k << " r=" << q[i] << "\n";
      }
      const double* vp = P.donneValeurs(ns);
      const int nvp = P.nbValeurs(ns);
      for (int k = 1; i < total; ++k, ++i) {
        if (k >= nvp) continue;
        q[i] = vp[k];
        if (traceSolveur)
          o << r << ">   change phase (depuis phase) " << P.donneNom() << " i=" << i << " k=" << k << " r=" << q[i]
            << "\n";
      }
      // Must follow the filling of q, since the law reads those parameters. The local h is only
      // traced; the sum below fetches the result through donneResultats.
      const double h = loi.enthalpie(ns, x);
      if (traceSolveur) o << r << ">       h phase=" << h << "\n";
    }
  }

  double Hx = 0.0;
  for (int z = 0; z < nz; ++z) {
    const double gz = zones[static_cast<std::size_t>(z)]->valeur();
    if (gz == 0) continue;
    for (const auto& s : structures) {
      const int ns = s->donneNumero();
      const double gs = s->fraction(z);
      // Zero weights are skipped rather than multiplied, so that results not refreshed at this
      // temperature cannot enter the sum.
      if (gs == 0) continue;
      for (std::size_t p = 0; p < fractionsPhases.size(); ++p) {
        const double gp = fractionsPhases[p]->fraction(ns);
        if (gp == 0) continue;
        const double* h = loisPhases[p]->donneResultats(ns);
        const double hp = h ? h[0] : 0.0;
        if (traceSolveur) o << r << "> H z=" << z << " s=" << ns << " p=" << p << " : " << hp << "\n";
        Hx += gz * gs * gp * hp;
      }
    }
  }
  // Dividing by H makes the residual relative, independent of the size of the enthalpy, and
  // requires H to be nonzero. For H = 1000 and Hx = 990 it is 0.01; for positive H, a positive
  // value means that the trial state holds too little enthalpy.
  const double resultat = 1 - Hx / H;
  if (traceSolveur)
    o << r << "> Brent: T=" << x << " Hx=" << Hx << " r1=" << (H - Hx) << " r2=" << resultat << "\n" << std::flush;
  return resultat;
}

// --- Registration ------------------------------------------------------------------

void enregistreISMicrosegregation()
{
  // On the heap, as every item prototype but three, so that it outlives the
  // registry that points at it.
  static ISMicrosegregation* const prototype = new ISMicrosegregation(exemplaire);
  (void)prototype;
  // Installs the function that builds a converter from a description file name, so that callers
  // can work with the type MateriauMicrosegregation and own the result through the returned
  // pointer.
  fabriqueMateriau<MateriauMicrosegregation>() = [](const std::string& nom) {
    return std::unique_ptr<MateriauMicrosegregation>(new ISMicrosegregation(nom));
  };
}

} // namespace nuv
