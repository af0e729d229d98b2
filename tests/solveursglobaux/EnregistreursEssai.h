/*
 * Replaces numerical work with constant numbers and lines of text. The element and face doubles
 * fill their arrays with recognisable values in set_parametres, and the assembler reports the
 * first entry of what it receives, so an added block can be traced to the solver it came from. The
 * text helpers turn index lists, holders and conditions into the words of those lines, and one
 * global list is the state they share. enregistreSystemeEnregistreur has to run first: it installs
 * the prototype whose creeSiNom makes the working instances, and the assembler those instances
 * name. Nothing is solved: Resoudre returns 0 and leaves its array alone.
 */
#pragma once

// Recording doubles of the linear solver's partners, for tests only: a linear
// system library answering "SLNuvPetscPar", its assembler "ALEnregistreur", a
// local solver, face solvers and a per-element model. Each writes one line per
// call into the process's journal, in call order, so that a test reads what a
// loop did and in which order.

#include "champs/simplex/SimplexChampDefaut.h"
#include "modeles/Modele.h"
#include "resolution/AssembleurLocal.h"
#include "resolution/SystemeLineaire.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "solveurs/SolveurLocal.h"

#include <cstring>
#include <list>
#include <sstream>
#include <string>
#include <vector>

namespace essai {

// One list for the whole program, whichever source file includes this header. Lines pile up until
// a test clears it, so a test that compares the full content must start from an empty list.
inline std::vector<std::string> journal;

// With n = 3 and v = {4, 0, 7} this gives "[4 0 7]"; n = 0 gives "[]" without reading v.
inline std::string liste(int n, const int* v)
{
  std::ostringstream s;
  s << '[';
  for (int i = 0; i < n; ++i) s << (i ? " " : "") << v[i];
  s << ']';
  return s.str();
}

// The values a holder carries: one number per position (first component),
// "e(...)" for a set of several positions (triangle meshes only).
inline std::string valeurs(SimplexChamp* v)
{
  // The cast yields null for a null holder as well as for another kind of holder, so both print
  // "?".
  auto* d = dynamic_cast<SimplexChampDefaut*>(v);
  if (!d) return "?";
  std::ostringstream s;
  // An extended set presents itself as one node: its groups are the element
  // and its neighbours across the three faces of a triangle.
  const int n = d->getFabrique() == FabriqueSimplexChamp::Etendu ? 4 : d->getNbNoeuds();
  // One position holding 1 prints "1"; four holding 1, 2, 3, 4 print "e(1,2,3,4)".
  if (n > 1) s << "e(";
  for (int k = 0; k < n; ++k) s << (k ? "," : "") << d->getValeursNoeud(k)[0];
  if (n > 1) s << ')';
  return s.str();
}

// Spaces separate holders while commas stay inside a set, so "[1 e(2,3,4,5)]" reads as two
// holders.
inline std::string vues(int n, SimplexChamp** v)
{
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + valeurs(v[i]);
  return s + "]";
}

// A missing table gives "tab=null" and a table of size zero gives "tab=", so the two stay
// distinct. Each slot is dereferenced to call getType, so the table must be filled before it gets
// here.
inline std::string listeConditions(TabCL* tab)
{
  if (!tab) return "tab=null";
  std::string s = "tab=";
  for (int i = 0; i < tab->donneNombre(); ++i) s += (i ? "," : "") + std::string((*tab->donneCL(i))->getType());
  return s;
}

class AssembleurEnregistreur : public NuvSystemeLineaire::AssembleurLocal {
public:
  int associe(NuvSystemeLineaire::SystemeLineaire&) override { return 0; }
  int ajoute_a_loc(int nl, int* l, int nc, int* c, double* v) override
  {
    // Row list, column list, then the first value cut to an integer: a block starting at 10 on
    // rows and columns 0 and 1 gives "A [0 1] [0 1] 10". The block must hold at least one value.
    journal.push_back("A " + liste(nl, l) + " " + liste(nc, c) + " " + std::to_string(static_cast<int>(v[0])));
    return 0;
  }
  // Leaves no line, so the journal shows matrix additions only when they go through ajoute_a_loc.
  int ajoute_a_loc_bloc(int, int*, int*, double*) override { return 0; }
  int ajoute_b_loc(int n, int* l, double* v) override
  {
    journal.push_back("B " + liste(n, l) + " " + std::to_string(static_cast<int>(v[0])));
    return 0;
  }
};

inline NuvSystemeLineaire::AssembleurLocal* fabriqueEnregistreur() { return new AssembleurEnregistreur(); }

class SystemeEnregistreur : public NuvSystemeLineaire::SystemeLineaire {
public:
  // Construction of the prototype: it writes no "cree", so that line counts working instances
  // only. The destructor does not make this distinction.
  explicit SystemeEnregistreur(Exemplaire e) : SystemeLineaire(e) {}
  SystemeEnregistreur()
  {
    valeursParDefaut();
    // Chosen after the defaults are set, so they cannot replace it.
    changeAssembleur("ALEnregistreur");
    journal.push_back("cree");
  }
  ~SystemeEnregistreur() override { journal.push_back("detruit"); }

  int initialiseEtAlloue(int, Maillage*, MaillageT*, MaillageT*, int, int) override { return 0; }
  int initialiseReserveA(int, MaillageT*, int) override { return 0; }
  int initialiseEtAlloueSurMaillage(int, Maillage*, int) override { return 0; }
  int initialiseMaitre(int, Maillage*, MaillageT*, MaillageT*, int, int, int*, int*) override { return 0; }
  int initialiseDepuisFlux(int, MaillageT*, int, std::istream&) override { return 0; }
  int initialiseMultiMaillages(int bs, const std::list<MaillageT*>& m, int entite) override
  {
    // Keeps the pointers of the latest call only; the meshes stay the caller's and must outlive
    // any reading of this list.
    maillages.assign(m.begin(), m.end());
    journal.push_back("initialiseMultiMaillages " + std::to_string(bs) + " " + std::to_string(m.size()) + " " +
                      std::to_string(entite));
    return 0;
  }
  int init_systeme(int, MaillageT*, int, int, Maillage*, int*, int*) override { return 0; }
  int initialiseSurMaillage(int, Maillage*, int, int*, int*) override { return 0; }
  int allocate_systeme(int d) override { return note("allocate_systeme " + std::to_string(d)); }
  int activeNumerotationLocale() override { return note("activeNumerotationLocale"); }
  int activeNumerotationMaitre() override { return note("activeNumerotationMaitre"); }
  int setMethode(int c) override { return note("setMethode " + std::to_string(c)); }
  int setPreconditionneur(int c) override { return note("setPreconditionneur " + std::to_string(c)); }
  // note returns 0, so the result is 17 whatever the argument, which makes it visible whether a
  // caller passes the return value on.
  int setTestConvergence(int c) override { return note("setTestConvergence " + std::to_string(c)) + 17; }
  int setResiduPreconditionne(int) override { return 0; }
  int multiplie(int, double*) override { return 0; }
  int annule(int s) override { return note("annule " + std::to_string(s)); }
  int annuleMatrice() override { return 0; }
  int annuleSecondMembre() override { return 0; }
  int assemble(int s) override { return note("assemble " + std::to_string(s)); }
  int assembleMatrice() override { return 0; }
  int assembleSecondMembre() override { return note("assembleSecondMembre"); }
  int assembleIntermediaireMatrice(int s) override { return note("assembleIntermediaireMatrice " + std::to_string(s)); }
  int assembleIntermediaire(int) override { return 0; }
  int assembleIntermediaireMatriceSeule() override { return 0; }
  int assembleIntermediaireSecondMembre() override { return note("assembleIntermediaireSecondMembre"); }
  int donneQuotientAssemblage() override { return 0; }
  int donnePasAssemblage() override { return pas; }
  double GetResidu(double*) override { return 0.0; }
  int Resoudre(double*) override { return 0; }
  int libere() override { return 0; }
  int libereSysteme() override { return 0; }
  int sauvegarde(const std::string& prefixe, const std::string& f) override
  {
    return note("sauvegarde " + prefixe + " " + f);
  }
  int donneTypeLibrairie() override { return 2; }
  SystemeLineaire* creeSiNom(const char* nom) override
  {
    // Compares the 13 characters of the name, so a longer name with this beginning is accepted
    // too, and a shorter one is not. Null leaves the name to another library; a match writes
    // "cree" through the default constructor.
    return std::strncmp(nom, "SLNuvPetscPar", 13) == 0 ? new SystemeEnregistreur() : nullptr;
  }

  // These readers expose settings kept by the base class and write nothing to the journal.
  int lireNbIterMax() const { return nbIterMax; }
  double lireFacteurDivergence() const { return facteurDivergence; }
  int lireAssemblageBloc() const { return assemblageBloc; }
  int lireRedemarrage() const { return redemarrage; }
  int lirePeriodeAffichage() const { return periodeAffichage; }

  std::vector<MaillageT*> maillages;
  // The answer of donnePasAssemblage, which a test may set before running the loop.
  int pas = 0;

private:
  // Returns 0 so that an override can record its call and report success in one expression.
  int note(const std::string& ligne)
  {
    journal.push_back(ligne);
    return 0;
  }
};

// Registers the library (before the start-up sequence, so that it answers
// "SLNuvPetscPar" before any other library) and the assembler.
inline void enregistreSystemeEnregistreur()
{
  // Built on the first call only and kept until the program ends, so the prototype stays available
  // to creeSiNom throughout.
  static SystemeEnregistreur prototype(exemplaire);
  NuvSystemeLineaire::enregistreAssembleurLocal("ALEnregistreur", fabriqueEnregistreur);
}

// Element system: a_loc holds 10 + k at entry k, b_loc 20 + k; set_parametres
// records how many holders it shows (nbVus) of those it is given.
class SolveurLocalEnregistreur : public SolveurLocal {
public:
  SolveurLocalEnregistreur(int entite, int lignes, int colonnes, int vus)
    : SolveurLocal(3, 5, 1, lignes, colonnes), nbVus(vus)
  {
    setEntite(entite);
  }
  int set_parametres(Simplex*, int nbChamps, SimplexChamp** v, TabCL* tab) override
  {
    // The count printed is the full one, but the list stops at the smaller of the two: with nbVus
    // 2 and 5 holders, "L set 5" is followed by two values. The cap also prevents reading past the
    // holders given.
    journal.push_back("L set " + std::to_string(nbChamps) + " " + vues(nbVus < nbChamps ? nbVus : nbChamps, v) +
                      " " + listeConditions(tab));
    // Filled here and not in the two computations, which only record that they ran; each call thus
    // restores the numbers if the loop changed them in between.
    for (long k = 0; k < tailleA(); ++k) a_loc[k] = 10 + k;
    for (long k = 0; k < tailleB(); ++k) b_loc[k] = 20 + k;
    return 0;
  }
  void calcul_a_loc() override { journal.push_back("L a"); }
  void calcul_b_loc() override { journal.push_back("L b"); }
  int calcul_b_loc_neumann() override
  {
    journal.push_back("L neumann");
    return 0;
  }
  const std::string& donneNom() const override
  {
    // Static because the method returns a reference, which must stay valid after the call.
    static const std::string n = "SolveurLocalEnregistreur";
    return n;
  }

  int nbVus;
};

// A face solver of a given kind (0 boundary faces, 1 multi-body faces);
// a_loc 30 + k, b_loc 40 + k.
class SolveurFaceEnregistreur : public SolveurFrontiereLocal {
public:
  SolveurFaceEnregistreur(std::string n, int genre, int lignes, int colonnes)
    : SolveurFrontiereLocal(1, lignes, colonnes), nom(std::move(n))
  {
    // The base field that carries the kind, set once the base is built.
    type = genre;
  }
  void initialise(int, int) override {}
  int set_parametres(Simplex*, int k, SimplexChamp** v, TabCL* tab) override
  {
    // The name at the head of the line tells several face solvers apart. All k holders are
    // printed, without a cap, and " sans volume" appears when the volume element pointer is null
    // at the time of this call.
    journal.push_back(nom + " set " + std::to_string(k) + " " + vues(k, v) + " " + listeConditions(tab) +
                      (simplexVolumique ? "" : " sans volume"));
    // Starting at 30 and 40, where the element solver starts at 10 and 20, so the first entry
    // alone tells face from element and matrix from right-hand side.
    for (long i = 0; i < tailleA(); ++i) a_loc[i] = 30 + i;
    for (long i = 0; i < tailleB(); ++i) b_loc[i] = 40 + i;
    return 0;
  }
  void calcul_a_loc() override { journal.push_back(nom + " a"); }
  void calcul_b_loc() override { journal.push_back(nom + " b"); }
  const std::string& donneNom() const override { return nom; }
  SolveurFrontiereLocal* CloneMDF(ManagerDeFichier*) override { return nullptr; }
  SolveurFrontiereLocal* Clone() override { return nullptr; }

  std::string nom;
};

// The per-element model: records its run.
class ModeleEnregistreur : public Modele {
public:
  const char* getType() const override { return "ModeleEnregistreur"; }
  void MiseEnRelation() override {}
  void Activation() override {}
  // The place of "M" among the other lines shows when the model ran relative to the solvers.
  void ResoudreSiActif() override { journal.push_back("M"); }
  Modele* CloneMDF(ManagerDeFichier*) const override { return nullptr; }
  Modele* Clone() const override { return nullptr; }
};

} // namespace essai
