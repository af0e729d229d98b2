#include "solveursglobaux/SolveurLineaire.h"

#include "champs/ItemChamp.h"
#include "champs/parallele/Champ_Par.h"
#include "champs/simplex/SimplexChampDefaut.h"
#include "conditions/CLDefault.h"
#include "conditions/ChampCL_Par.h"
#include "donnees/LectureCles.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/ListeIndices.h"
#include "maillage/Maillage.h"
#include "maillage/Simplex.h"
#include "modeles/Modele.h"
#include "parallele/ContexteParallele.h"
#include "parallele/MaillageT.h"
#include "resolution/SystemeLineaire.h"
#include "solveurs/ConditionLimite.h"
#include "solveurs/SolveurFrontiereLocal.h"
#include "solveurs/SolveurLocal.h"
#include "solveursglobaux/EmpreinteLignes.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

using KvPartitionnement::ELEMENTS;
using KvPartitionnement::NOEUDS;
using NuvSystemeLineaire::SystemeLineaire;

const std::string SolveurLineaire::nomType = "SolveurLineaire";

struct SolveurLineaire::VuesModele
{
  std::vector<std::unique_ptr<nuv::ItemChamp>> parametres;
  std::vector<std::unique_ptr<nuv::ItemChamp>> solutions;
};

namespace {

// Every process holds the same local solver: all of them stop together and
// the master says why.
const char* const messageEntite = "assemblage soit par NOEUDS soit par ELEMENTS\n";

int rangProcessus()
{
  return contexteParallele ? contexteParallele->donneRang() : 0;
}

// The working objects of one loop: made once, refilled at every entry.
struct Travail
{
  std::unique_ptr<Simplex> element;
  std::unique_ptr<Simplex> face;
  std::unique_ptr<ListeIndices> lignes;
  std::unique_ptr<ListeIndices> colonnes;
  std::vector<std::unique_ptr<SimplexChampDefaut>> porteurs;
  std::vector<SimplexChamp*> vues; // the holders as set_parametres takes them
  std::vector<char> etendu;        // holder j gets the field's neighbours too
  std::unique_ptr<TabCL> conditions;
};

// b += A u over one element system (block-major, bs unknowns per node): the
// system of a correction delta then holds for u + delta. Columns the system
// drops (negative numbers) carry no state.
void ajouteProduitEtat(int nl, int nc, int bs, const double* a, double* b, const ListeIndices& colonnes,
                       const std::vector<double>& u)
{
  const std::size_t b2 = static_cast<std::size_t>(bs) * bs;
  for (int i = 0; i < nl; ++i)
    for (int j = 0; j < nc; ++j) {
      if (colonnes.donnees()[j] < 0) continue;
      const double* bloc = a + b2 * (static_cast<std::size_t>(i) * nc + j);
      for (int r = 0; r < bs; ++r) {
        double s = 0.0;
        for (int q = 0; q < bs; ++q) s += bloc[r * bs + q] * u[static_cast<std::size_t>(j) * bs + q];
        b[static_cast<std::size_t>(i) * bs + r] += s;
      }
    }
}

// Subtracts 1 from every entry: meshes number nodes from 1, systems from 0.
void decale(ListeIndices& liste)
{
  for (int i = 0; i < liste.donneNombre(); ++i) --liste[i];
}

// For boundary entries V .. E - 1 (a face's nodes, then a marker): the volume
// element among 0 .. V - 1 that holds the face and the position of its vertex
// off the face, or (-1, -1) (all of them when the rows do not name nodes).
// `listes(n)` puts entry n's local node numbers in `numeros`. One pass over the elements' faces against a table of the
// boundary faces: linear in the element count.
template <class Listes>
std::vector<std::pair<int, int>> proprietairesFaces(int V, int E, bool noeuds, Listes&& listes,
                                                   const ListeIndices& numeros)
{
  std::vector<std::pair<int, int>> proprietaires(static_cast<std::size_t>(std::max(E - V, 0)), {-1, -1});
  if (E <= V || V == 0 || !noeuds) return proprietaires;
  listes(0);
  if (numeros.donneNombre() < 2 || numeros.donneNombre() > 4) return proprietaires;
  using Cle = std::array<int, 3>;
  struct Hachage {
    std::size_t operator()(const Cle& c) const
    {
      // Unsigned arithmetic: wraps instead of overflowing at large node numbers.
      const std::uint64_t p = 1000003u;
      return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(static_cast<std::uint32_t>(c[0])) * p +
                                         static_cast<std::uint32_t>(c[1])) * p +
                                        static_cast<std::uint32_t>(c[2]));
    }
  };
  auto cle = [&](int taille, int sans) {
    Cle c{-1, -1, -1};
    for (int k = 0, m = 0; k < taille; ++k)
      if (k != sans && m < 3) c[m++] = numeros[k];
    // At most three numbers: sorted by exchanges.
    const int n = std::max(0, std::min(taille - 1, 3));
    auto ordonne = [&c](int i, int j) {
      if (c[j] < c[i]) std::swap(c[i], c[j]);
    };
    if (n >= 2) ordonne(0, 1);
    if (n == 3) {
      ordonne(1, 2);
      ordonne(0, 1);
    }
    return c;
  };
  std::unordered_map<Cle, int, Hachage> faces;
  faces.reserve(proprietaires.size());
  // The nodes of the boundary faces: an element face with another node is in
  // no table entry, and is passed over without hashing.
  std::vector<char> surFace;
  for (int n = V; n < E; ++n) {
    listes(n);
    const Cle c = cle(numeros.donneNombre(), numeros.donneNombre() - 1);
    for (const int v : c)
      if (v >= 0) {
        if (static_cast<std::size_t>(v) >= surFace.size()) surFace.resize(static_cast<std::size_t>(v) + 1, 0);
        surFace[static_cast<std::size_t>(v)] = 1;
      }
    faces.emplace(c, n - V);
  }
  auto horsTable = [&](const Cle& c) {
    for (const int v : c)
      if (v >= 0 && (static_cast<std::size_t>(v) >= surFace.size() || !surFace[static_cast<std::size_t>(v)]))
        return true;
    return false;
  };
  for (int e = 0; e < V; ++e) {
    listes(e);
    const int taille = numeros.donneNombre();
    // A face leaves out one node of the element: an element with two nodes
    // off the boundary faces has none of its faces in the table.
    int dehors = 0;
    for (int k = 0; k < taille; ++k) {
      const int v = numeros[k];
      dehors += v >= 0 && (static_cast<std::size_t>(v) >= surFace.size() || !surFace[static_cast<std::size_t>(v)]);
    }
    if (dehors >= 2) continue;
    for (int j = 0; j < taille; ++j) {
      const Cle c = cle(taille, j);
      if (horsTable(c)) continue;
      const auto trouve = faces.find(c);
      if (trouve != faces.end()) proprietaires[static_cast<std::size_t>(trouve->second)] = {e, j};
    }
  }
  return proprietaires;
}

// An element system must fit the lists it is added with: more rows or
// columns than the entry has would read past the lists.
void verifieTailles(const char* solveur, int lignes, int colonnes, const ListeIndices& l, const ListeIndices& c,
                    bool avecMatrice, const double* a, const double* b)
{
  if (lignes > l.donneNombre() || (avecMatrice && colonnes > c.donneNombre()) || (lignes > 0 && !b) ||
      (avecMatrice && lignes > 0 && colonnes > 0 && !a))
    ErreurFatale("Erreur : SolveurLineaire : le systeme elementaire de %s (%d lignes, %d colonnes) ne correspond "
                 "pas a l'entree (%d lignes, %d colonnes)\n",
                 solveur, lignes, colonnes, l.donneNombre(), c.donneNombre());
}

// What the numbering and the element rows of a distributed mesh depend on:
// its address, ghost-list generation, counts, and a digest of its element
// rows (the rows are written in many places, some outside the mesh class, so
// they are read rather than trusted to announce a change). One pass over the
// rows, far less than an assembly.
void empreinteMaillage(const KvPartitionnement::MaillageT* m, std::vector<long long>& empreinte)
{
  empreinte.push_back(static_cast<long long>(reinterpret_cast<std::uintptr_t>(m)));
  if (!m) return;
  const int E = m->donneNbEntites(ELEMENTS), V = m->donneNbSommets();
  empreinte.insert(empreinte.end(), {m->donneGenerationRecouvrement(), static_cast<long long>(m->donneNbNoeuds()),
                                     static_cast<long long>(m->nbNoeudsRecouvrement()), static_cast<long long>(E),
                                     static_cast<long long>(m->nbElementsLocaux()),
                                     static_cast<long long>(m->donneNbElementsAjoutes()), static_cast<long long>(V)});
  const auto* t = m->connectivite();
  const std::ptrdiff_t n = t && E > 0 && V > 0 ? static_cast<std::ptrdiff_t>(E) * V : 0;
  empreinte.push_back(static_cast<long long>(empreinteLignes(t, n)));
}

} // namespace

SolveurLineaire::SolveurLineaire(Exemplaire e) : SolveurMatriciel(e, nomType)
{
  nom = nomType;
  if (modeVerbeux) std::printf("%s\n", nomType.c_str());
}

SolveurLineaire::SolveurLineaire(Exemplaire e, const std::string& nomClasse) : SolveurMatriciel(e, nomClasse)
{
  nom = nomClasse;
}

SolveurLineaire::SolveurLineaire(ManagerDeFichier* bloc_) : SolveurMatriciel(bloc_)
{
  nom = nomType;
  lireCles();
}

SolveurLineaire::SolveurLineaire()
{
  nom = nomType;
}

SolveurLineaire::SolveurLineaire(SolveurLocal* local)
{
  nom = nomType;
  setSolveurLocal(local);
}

SolveurLineaire::~SolveurLineaire() { libereSystemeGarde(); }

void SolveurLineaire::lireCles()
{
  if (!bloc) return;
  if (bloc->existeCle("NbIterMaxLineaire")) bloc->lireCleFormatee(nbIterMaxLineaire, "NbIterMaxLineaire");
  if (bloc->existeCle("NbIterAvantReinit")) bloc->lireCleFormatee(nbIterAvantReinit, "NbIterAvantReinit");
  if (bloc->existeCle("Verbosite")) bloc->lireCleFormatee(periodeAffichage, "Verbosite");
  if (bloc->existeCle("FacteurDeDivergenceLineaire"))
    bloc->lireCleFormatee(facteurDivergence, "FacteurDeDivergenceLineaire");
  if (bloc->existeCle("AssemblageBloc")) bloc->lireCleFormatee(assemblageBloc, "AssemblageBloc");
  if (bloc->existeCle("NomFichier")) bloc->lireCleFormatee(nomFichier, "NomFichier");
  if (bloc->existeCle("Format")) bloc->lireCleFormatee(format, "Format");
  // Values PETSc would refuse at the first solve (or, for -2, take for its
  // own default) are refused here, where the key can be named with its file
  // and line. Every process reads the same block.
  if (nbIterAvantReinit <= 0)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : bloc Solveur : NbIterAvantReinit vaut %d, un entier positif est attendu%s\n",
                         nbIterAvantReinit, lieuCle(*bloc, "NbIterAvantReinit").c_str());
  if (nbIterMaxLineaire < 0)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : bloc Solveur : NbIterMaxLineaire vaut %d, un entier positif ou nul est attendu%s\n",
                         nbIterMaxLineaire, lieuCle(*bloc, "NbIterMaxLineaire").c_str());
  if (!(facteurDivergence >= 0.0))
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : bloc Solveur : FacteurDeDivergenceLineaire vaut %g, un nombre positif est "
                         "attendu%s\n",
                         facteurDivergence, lieuCle(*bloc, "FacteurDeDivergenceLineaire").c_str());
}

const std::string& SolveurLineaire::donneNom()
{
  return nom;
}

int SolveurLineaire::setChampCL(ChampCL_Par* c)
{
  champCL = c;
  return 0;
}

int SolveurLineaire::setChampsParametres(int nbChamps, Champ_Par** champs)
{
  champsParametres.clear();
  curseurChampsParSolveur = nbChampsParSolveur;
  if (champs && nbChamps > 0) champsParametres.assign(champs, champs + nbChamps);
  return 0;
}

int SolveurLineaire::charge_ChampsFictifs(std::vector<Champ_Par*> champs)
{
  champsFictifs = std::move(champs);
  return 0;
}

int SolveurLineaire::setMaillageT(MaillageT* m)
{
  maillageT = m;
  return 0;
}

int SolveurLineaire::setMaillageFictif(MaillageT* m)
{
  maillageFictif = m;
  return 0;
}

int SolveurLineaire::setSolveurLocal(SolveurLocal* s)
{
  solveurLocal = s;
  ++nbSolveurs;
  modeNumerotation = 1;
  return 0;
}

void SolveurLineaire::setSolveursFrontiereLocaux(SolveurFrontiereLocal** solveurs, int nombre)
{
  solveursFrontiere = solveurs;
  nbSolveursFrontiere = solveurs && nombre > 0 ? nombre : 0;
  nbSolveurs += nombre;
}

void SolveurLineaire::setNbChampsParSolveur(int* nombres)
{
  nbChampsParSolveur = nombres;
}

int SolveurLineaire::getNombreIterations() { return iterations; }
double SolveurLineaire::getNormeDuResiduInitial() { return normeResiduInitial; }
double SolveurLineaire::getNormeDuResidu() { return normeResidu; }
int SolveurLineaire::getCodeDeConvergence() { return codeConvergence; }
double SolveurLineaire::getNormeSecondMembre() { return normeSecondMembre; }

void SolveurLineaire::setChampsParametresModeleLocal(Champ_Par** champs) { champsParametresModele = champs; }
void SolveurLineaire::setChampsSolutionModeleLocal(Champ_Par** champs) { champsSolutionModele = champs; }

void SolveurLineaire::setNbChampsModeleLocal(int transmis, int recuperes)
{
  nbChampsTransmis = transmis;
  nbChampsRecuperes = recuperes;
}

void SolveurLineaire::setModeleLocal(Modele* m) { modeleLocal = m; }

SolveurMatriciel* SolveurLineaire::CloneMDF(ManagerDeFichier* b) { return new SolveurLineaire(b); }
SolveurMatriciel* SolveurLineaire::Clone() { return new SolveurLineaire(); }

int SolveurLineaire::setMaillage(Maillage* m)
{
  maillageSequentiel = m;
  modeNumerotation = 0;
  return 0;
}

int SolveurLineaire::setSystemeLineaire(SystemeLineaire* s)
{
  systeme = s;
  systemePossede = 0;
  return 0;
}

int SolveurLineaire::setTestConvergence(int choix)
{
  if (!systeme) ErreurFatale("Erreur : SolveurLineaire::setTestConvergence : pas de systeme lineaire\n");
  return systeme->setTestConvergence(choix);
}

// --- Linear system ---------------------------------------------------------

namespace {

SystemeLineaire* creeSystemeParDefaut()
{
  // Every process registers the same libraries: all meet this together.
  SystemeLineaire* s = SystemeLineaire::creeSystemeLineaire("SLNuvPetscPar");
  if (!s)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : SolveurLineaire : aucune librairie de systeme lineaire ne repond au nom "
                         "SLNuvPetscPar\n");
  return s;
}

} // namespace

void SolveurLineaire::appliqueReglages()
{
  systeme->setNbIterMax(nbIterMaxLineaire);
  systeme->setFacteurDivergence(facteurDivergence);
  systeme->setAssemblageBloc(static_cast<int>(assemblageBloc));
  systeme->setRedemarrage(nbIterAvantReinit);
  systeme->setPeriodeAffichage(periodeAffichage);
  if (toleranceRelative > 0.0) systeme->setToleranceRelative(toleranceRelative);
}

std::vector<long long> SolveurLineaire::empreinteSysteme() const
{
  std::vector<long long> empreinte;
  empreinteMaillage(maillageT, empreinte);
  empreinteMaillage(maillageFictif, empreinte);
  long long tolerance = 0;
  static_assert(sizeof tolerance == sizeof toleranceRelative, "tolerance bits");
  std::memcpy(&tolerance, &toleranceRelative, sizeof tolerance);
  empreinte.insert(empreinte.end(), {static_cast<long long>(solveurLocal->nbInconnuesLocales()),
                                     static_cast<long long>(solveurLocal->getEntite()),
                                     static_cast<long long>(modeNumerotation),
                                     static_cast<long long>(assemblageBloc), tolerance});
  return empreinte;
}

int SolveurLineaire::initialiseSystemeLineaire() { return initialiseSysteme(false); }

int SolveurLineaire::initialiseSysteme(bool matriceReutilisable)
{
  if (systeme) return 0;
  if (!solveurLocal) ErreurFatale("Erreur : SolveurLineaire : pas de solveur local pour creer le systeme lineaire\n");
  empreinteCourante.clear();
  matriceGardee = false;
  if (reprendSystemeGarde()) {
    appliqueReglages();
    // A kept matrix keeps its Krylov solver too: PETSc then sees the same
    // operator in the same state and leaves the preconditioner as it was set
    // up (the method and preconditioner codes are applied again at the solve).
    matriceGardee = matriceReutilisable && matriceInchangee();
    if (!matriceGardee) systeme->renouvelleSolveur();
  } else {
    empreinteMatriceGardee.clear();
    systeme = creeSystemeParDefaut();
    systemePossede = 1;
    appliqueReglages();
    std::list<MaillageT*> maillages{maillageT};
    if (maillageFictif) maillages.push_back(maillageFictif);
    systeme->initialiseMultiMaillages(solveurLocal->nbInconnuesLocales(), maillages, solveurLocal->getEntite());
    if (modeNumerotation == 1)
      systeme->activeNumerotationLocale();
    else if (modeNumerotation == 0)
      systeme->activeNumerotationMaitre();
    systeme->allocate_systeme(0);
    // Only the distributed PETSc system in local numbering is kept: its
    // pattern is all a later solve needs from the set-up.
    if (reutilisationSysteme && modeNumerotation == 1 && systeme->donneTypeLibrairie() == 2)
      empreinteCourante = empreinteSysteme();
  }
  systeme->annule(matriceGardee ? 1 : 0);
  systeme->setMethode(solveurLocal->getResolution());
  systeme->setPreconditionneur(solveurLocal->getPreconditionneur());
  return 0;
}

int SolveurLineaire::libereSystemeLineaire()
{
  if (systemePossede && systeme && reutilisationSysteme && !empreinteCourante.empty()) {
    systemeGarde.reset(systeme);
    empreinteGardee = std::move(empreinteCourante);
  } else if (systemePossede) {
    delete systeme;
    empreinteMatriceGardee.clear();
    std::vector<double>().swap(matricesGardees);
    std::vector<double>().swap(etatsGardes);
    tailleMatricesGardees = 0;
    tailleEtatsGardes = 0;
  }
  empreinteCourante.clear();
  matriceGardee = false;
  systeme = nullptr;
  return 0;
}

void SolveurLineaire::setReutilisationSysteme(bool oui)
{
  reutilisationSysteme = oui;
  if (!oui) libereSystemeGarde();
}

int SolveurLineaire::reinitialiseSystemeLineaire()
{
  if (!systeme) return 0;
  // New PETSc objects: no earlier matrix survives.
  empreinteMatriceGardee.clear();
  matriceGardee = false;
  systeme->allocate_systeme(0);
  systeme->annule(0);
  if (solveurLocal) {
    systeme->setMethode(solveurLocal->getResolution());
    systeme->setPreconditionneur(solveurLocal->getPreconditionneur());
  }
  return 0;
}

int SolveurLineaire::initialiseSystemeLineaireFictif()
{
  if (systeme) return 0;
  if (!solveurLocal) ErreurFatale("Erreur : SolveurLineaire : pas de solveur local pour creer le systeme lineaire\n");
  systeme = creeSystemeParDefaut();
  systemePossede = 1;
  std::list<MaillageT*> maillages{maillageT};
  std::cout << "_Mfictif" << std::endl;
  if (maillageFictif) maillages.push_back(maillageFictif);
  systeme->initialiseMultiMaillages(solveurLocal->nbInconnuesLocales(), maillages, solveurLocal->getEntite());
  if (modeNumerotation == 1)
    systeme->activeNumerotationLocale();
  else if (modeNumerotation == 0)
    systeme->activeNumerotationMaitre();
  return 0;
}

// --- Dispatch ----------------------------------------------------------------

int SolveurLineaire::assembleSysteme()
{
  if (!solveurLocal) ErreurFatale("Erreur : SolveurLineaire : assemblage sans solveur local\n");
  const int entite = solveurLocal->getEntite();
  // The set-up kept the matrix (only for a nodal assembly that may keep
  // one): the right-hand side alone, by the same computations.
  derniereMatriceGardee = matriceGardee && entite == NOEUDS;
  matriceGardee = false;
  if (derniereMatriceGardee) {
    boucleNoeuds(Assemblage::matriceGardee);
  } else if (entite == NOEUDS) {
    assembleSystemeNoeuds();
    noteMatriceAssemblee();
  } else if (entite == ELEMENTS) {
    assembleSystemeElements();
    empreinteMatriceGardee.clear();
  } else {
    ErreurFatalePartagee(estProcesseurMaitre(), "%s", messageEntite);
  }
  if (!nomFichier.empty()) systeme->sauvegarde(nomFichier, format);
  return 0;
}

int SolveurLineaire::assembleSecondMembre()
{
  if (!solveurLocal) ErreurFatale("Erreur : SolveurLineaire : assemblage sans solveur local\n");
  const int entite = solveurLocal->getEntite();
  if (entite == NOEUDS)
    assembleSecondMembreNoeuds();
  else if (entite == ELEMENTS)
    assembleSecondMembreElements();
  else
    ErreurFatalePartagee(estProcesseurMaitre(), "%s", messageEntite);
  return 0;
}

int SolveurLineaire::assembleSystemeNoeuds() { return boucleNoeuds(Assemblage::systeme); }
int SolveurLineaire::assembleSecondMembreNoeuds() { return boucleNoeuds(Assemblage::secondMembre); }
int SolveurLineaire::assembleSecondMembreVolumique() { return boucleNoeuds(Assemblage::volumique); }
int SolveurLineaire::assembleSystemeElements() { return boucleElements(true); }
int SolveurLineaire::assembleSecondMembreElements() { return boucleElements(false); }

// --- Per-element model copies ------------------------------------------------

void SolveurLineaire::copieChampsModeleLocalAvant(int n)
{
  for (int i = 0; i < nbChampsTransmis; ++i) {
    nuv::ItemChamp* source = vuesModele->parametres[i].get();
    nuv::ItemChamp* cible = vuesModele->solutions[i].get();
    champsParametresModele[i]->pointeItemChamp(n, source);
    champsSolutionModele[i]->pointeItemChampResultat(n, cible);
    std::copy(source->getValeurs(), source->getValeurs() + source->getNbComposantes(), cible->getValeurs());
  }
}

void SolveurLineaire::copieChampsModeleLocalApres(int n)
{
  for (int i = nbChampsTransmis; i < nbChampsTransmis + nbChampsRecuperes; ++i) {
    nuv::ItemChamp* source = vuesModele->parametres[i].get();
    nuv::ItemChamp* cible = vuesModele->solutions[i].get();
    champsParametresModele[i]->pointeItemChamp(n, source);
    champsSolutionModele[i]->pointeItemChampResultat(n, cible);
    std::copy(source->getValeurs(), source->getValeurs() + source->getNbComposantes(), cible->getValeurs());
  }
}

// --- Nodal loops ---------------------------------------------------------------

int SolveurLineaire::boucleNoeuds(Assemblage quoi)
{
  if (!solveurLocal || !systeme || !champCL || !maillageT)
    ErreurFatale("Erreur : SolveurLineaire : assemblage sans %s\n",
                 !solveurLocal ? "solveur local"
                 : !systeme    ? "systeme lineaire"
                 : !champCL    ? "champ de conditions aux limites"
                               : "maillage distribue");
  // The element matrices are computed for a kept matrix too (the conditions
  // move imposed values into the right-hand side through them), only not
  // added.
  const bool avecMatrice = quoi == Assemblage::systeme || quoi == Assemblage::matriceGardee;
  const bool ajouteMatrice = quoi == Assemblage::systeme;
  const bool avecConditions = quoi != Assemblage::volumique;
  const bool sequentiel = modeNumerotation == 0;
  if (sequentiel && rangProcessus() == 0 && !maillageSequentiel)
    ErreurFatale("Erreur : SolveurLineaire : numerotation du maitre sans maillage sequentiel\n");
  const int entite = solveurLocal->getEntite();
  const int nbChamps = static_cast<int>(champsParametres.size());

  // Fields per solver: a loop's own array when none was given, every field
  // the local solver's and none a face solver's.
  const int nbEntrees = 1 + nbSolveursFrontiere;
  int* parSolveur = nbChampsParSolveur;
  if (!parSolveur) {
    nbChampsParSolveurTemporaire.assign(static_cast<std::size_t>(nbEntrees), 0);
    nbChampsParSolveurTemporaire[0] = nbChamps;
    parSolveur = nbChampsParSolveurTemporaire.data();
  }
  {
    long long somme = 0;
    for (int s = 0; s < nbEntrees; ++s) somme += parSolveur[s] < 0 ? nbChamps + 1LL : parSolveur[s];
    if (somme > nbChamps)
      ErreurFatale("Erreur : SolveurLineaire : les solveurs demandent %lld champs parametres, %d sont donnes\n",
                   somme, nbChamps);
  }
  curseurChampsParSolveur = parSolveur;
  const int nbLocaux = parSolveur[0];

  // Entity ranges.
  int V = 0, E = 0;
  if (!sequentiel) {
    V = maillageT->nbElementsLocaux();
    E = maillageT->donneNbEntites(ELEMENTS);
  } else if (rangProcessus() == 0) {
    V = maillageSequentiel->donneNbElementsVolumiques();
    E = maillageSequentiel->donneNbElements();
  }
  const int A = maillageT->donneNbElementsAjoutes();

  // Working objects, condition synchronisation and ghost updates. Every
  // process runs the exchanges, whatever it holds.
  Travail t;
  t.porteurs.resize(static_cast<std::size_t>(nbChamps));
  t.vues.assign(static_cast<std::size_t>(nbChamps), nullptr);
  t.etendu.assign(static_cast<std::size_t>(nbChamps), 0);
  for (int j = 0; j < nbLocaux; ++j) t.etendu[j] = solveurLocal->getOptionChamp(j) != 0;
  const bool objets = !sequentiel || V > 0;
  if (objets) {
    if (!sequentiel) {
      t.element.reset(maillageT->creeSimplex());
      t.lignes.reset(maillageT->creeNumerosLocaux(entite));
      t.colonnes.reset(maillageT->creeNumerosLocaux(entite));
    } else {
      t.element.reset(maillageSequentiel->creeSimplex());
      t.lignes.reset(maillageSequentiel->creeConnectivite(entite));
      t.colonnes.reset(maillageSequentiel->creeConnectivite(entite));
    }
    t.face.reset(maillageT->creeSimplexFace());
    t.conditions.reset(champCL->creeValeurCL());
    if (!t.element || !t.lignes || !t.colonnes || !t.conditions)
      ErreurFatale("Erreur : SolveurLineaire : objets de la boucle d'assemblage impossibles a creer\n");
  }
  if (!sequentiel && avecConditions) champCL->synchronise();
  for (int j = 0; j < nbChamps; ++j) {
    Champ_Par* champ = champsParametres[j];
    // In the master's numbering only the extended holders read ghosts, but
    // every process updates them so that the exchange is met on both sides.
    if (!sequentiel || t.etendu[j]) champ->miseAJourRecouvrement();
    if (!objets) continue;
    t.porteurs[j].reset(t.etendu[j] ? champ->creeSimplexChampEtendu() : champ->creeSimplexChampVide());
    if (!t.porteurs[j])
      ErreurFatale("Erreur : SolveurLineaire : le champ %s ne donne pas de valeurs %s par element\n",
                   champ->donneNom(), t.etendu[j] ? "etendues" : "");
    t.vues[j] = t.porteurs[j].get();
  }
  auto extrait = [&](int j, int n) {
    if (t.etendu[j])
      champsParametres[j]->extraitSimplexChampEtendu(n, t.porteurs[j].get());
    else
      champsParametres[j]->extraitSimplexChamp(n, t.porteurs[j].get());
  };
  // The states of the correction form, gathered per element in the
  // system's layout (node after node, the fields' components in order).
  std::vector<std::unique_ptr<SimplexChampDefaut>> etats;
  std::vector<double> etatLocal;
  const int bsEtats = solveurLocal->nbInconnuesLocales();
  if (!etatsCorrections.empty() && objets) {
    int composantes = 0;
    for (Champ_Par* e : etatsCorrections) {
      etats.emplace_back(e ? e->creeSimplexChampVide() : nullptr);
      if (!etats.back())
        ErreurFatale("Erreur : SolveurLineaire : un etat de la forme en corrections n'a pas de valeurs par element\n");
      composantes += e->getNbComposantes();
    }
    if (composantes != bsEtats)
      ErreurFatale("Erreur : SolveurLineaire : les etats de la forme en corrections ont %d composantes pour %d "
                   "inconnues par noeud\n",
                   composantes, bsEtats);
  }
  auto decaleSurEtat = [&](int n, int nl, int nc, const double* a, double* b) {
    if (etats.empty() || !a || !b) return;
    etatLocal.assign(static_cast<std::size_t>(nc) * bsEtats, 0.0);
    int decalage = 0;
    for (std::size_t k = 0; k < etats.size(); ++k) {
      etatsCorrections[k]->extraitSimplexChamp(n, etats[k].get());
      const int c = etatsCorrections[k]->getNbComposantes();
      const int noeuds = std::min(nc, etats[k]->getNbNoeuds());
      for (int j = 0; j < noeuds; ++j)
        std::copy_n(etats[k]->getValeursNoeud(j), c, etatLocal.data() + static_cast<std::size_t>(j) * bsEtats + decalage);
      decalage += c;
    }
    ajouteProduitEtat(nl, nc, bsEtats, a, b, *t.colonnes, etatLocal);
  };
  // A face law whose rows do not have the states' layout cannot be shifted:
  // its matrix would be added without its product with the state.
  auto verifieFaceEnCorrections = [&](SolveurFrontiereLocal& fs) {
    if (!etats.empty() && fs.donneA_loc() && fs.nbInconnuesLocales() != bsEtats)
      ErreurFatale("Erreur : SolveurLineaire : la loi de face %s a %d inconnues par noeud, les etats de la forme en "
                   "corrections %d\n",
                   fs.donneNom().c_str(), fs.nbInconnuesLocales(), bsEtats);
  };
  // The same for a row whose columns are local node numbers of the loop's
  // mesh (t.colonnes, from 0) rather than the vertices of one of its
  // elements: a multi-body face.
  auto decaleSurEtatParNoeuds = [&](int nl, int nc, const double* a, double* b) {
    if (etats.empty() || !a || !b) return;
    etatLocal.assign(static_cast<std::size_t>(nc) * bsEtats, 0.0);
    int decalage = 0;
    for (const Champ_Par* e : etatsCorrections) {
      const int c = e->getNbComposantes();
      for (int j = 0; j < nc; ++j) {
        const int l = t.colonnes->donnees()[j];
        if (l < 0) continue;
        // A ghost of the fictitious mesh alone has no value in the state.
        if (l + 1 >= e->getNbTotal())
          ErreurFatale("Erreur : SolveurLineaire : une face multi-corps touche le noeud local %d, hors des %d "
                       "entrees de l'etat %s de la forme en corrections\n",
                       l + 1, e->getNbTotal(), e->donneNom());
        std::copy_n(e->donneValeurs(l + 1), c, etatLocal.data() + static_cast<std::size_t>(j) * bsEtats + decalage);
      }
      decalage += c;
    }
    ajouteProduitEtat(nl, nc, bsEtats, a, b, *t.colonnes, etatLocal);
  };
  // Rows and columns are the same entities: numbered once, then copied
  // where the columns are read (matrix entries, the correction form). The
  // volume loop reads the rows as its columns, and asks for the copy only
  // for the correction form.
  const bool avecColonnes = ajouteMatrice || !etats.empty();
  auto listes = [&](int n, bool copieColonnes = true) {
    if (!sequentiel)
      maillageT->numerosLocaux(entite, n, t.lignes.get());
    else
      maillageSequentiel->donneConnectivite(entite, n, t.lignes.get());
    decale(*t.lignes);
    if (!avecColonnes || !copieColonnes) return;
    const int k = std::min(t.lignes->donneNombre(), t.colonnes->donneNombre());
    std::copy(t.lignes->donnees(), t.lignes->donnees() + k, t.colonnes->donnees());
  };
  auto remplitElement = [&](int n) {
    if (!sequentiel)
      maillageT->remplitSimplex(n, t.element.get());
    else
      maillageSequentiel->donneSimplex(n, t.element.get());
  };

  // The per-element model's views, made once for the loop.
  VuesModele vues;
  const bool avecModele = avecMatrice && modeleLocal && objets;
  if (avecModele) {
    const int total = nbChampsTransmis + nbChampsRecuperes;
    for (int i = 0; i < total; ++i) {
      Champ_Par* p = champsParametresModele[i];
      Champ_Par* s = champsSolutionModele[i];
      // The element number indexes the fields whatever their support: a
      // field shorter than the element range, or a target with fewer
      // components than its source, would be read or written past its end.
      if ((!p->estConstant() && p->getNbTotal() < V) || (!s->estConstant() && s->getNbTotal() < V) ||
          s->getNbComposantes() < p->getNbComposantes())
        ErreurFatale("Erreur : SolveurLineaire : les champs %s et %s du modele local ne couvrent pas les %d "
                     "elements\n", p->donneNom(), s->donneNom(), V);
      vues.parametres.emplace_back(p->creeItemChamp());
      vues.solutions.emplace_back(s->creeItemChamp());
    }
    vuesModele = &vues;
  }
  // A constant field gives every element the same values: its set is filled
  // once, when the element only reads its sets and no per-element model runs
  // between two elements.
  std::vector<char> fixe(static_cast<std::size_t>(nbChamps), 0);
  if (objets && V > 0 && !avecModele && solveurLocal->litSeulementChampsParametres())
    for (int j = 0; j < nbLocaux; ++j)
      if (!t.etendu[j] && champsParametres[j]->estConstant()) {
        extrait(j, 0);
        fixe[j] = 1;
      }
  solveurLocal->setChampsFixes(fixe.data(), nbChamps);
  // The node fields of the loop's mesh are read through the element's local
  // vertex numbers, which `listes` finds first (the rows, from 0).
  std::vector<char> parSommets(static_cast<std::size_t>(nbChamps), 0);
  const int sommetsElement = maillageT->donneNbSommets();
  if (objets && !sequentiel && entite == NOEUDS && !avecModele)
    for (int j = 0; j < nbLocaux; ++j)
      parSommets[j] = !t.etendu[j] && champsParametres[j]->litParSommets(maillageT, t.porteurs[j].get());
  const auto litChamp = [&](int j, int n) {
    if (!parSommets[j] || !champsParametres[j]->litSommets(sommetsElement, t.lignes->donnees(), 1, t.porteurs[j].get()))
      extrait(j, n);
  };
  // The vertices' coordinates and conditions too.
  const bool coordonneesParSommets = objets && !sequentiel && entite == NOEUDS;
  const bool conditionsParSommets = coordonneesParSommets && champCL->litParSommets(maillageT);
  const auto remplitVolume = [&](int n) {
    if (!coordonneesParSommets || !maillageT->remplitSimplexLocaux(t.lignes->donnees(), 1, t.element.get()))
      remplitElement(n);
  };

  // An element that can build its right-hand side alone does so in a
  // kept-matrix assembly wherever its conditions leave the system unchanged
  // (they would only have read the matrix): no matrix and no conditions for
  // it. Those elements are noted at the full assembly whose matrix is kept,
  // and handed a table of free conditions, the same for every one of them.
  // The other elements' matrices are kept at that assembly as the element
  // gave them: a kept-matrix assembly has them build their right-hand side
  // alone, puts the kept matrix back into a_loc and applies their conditions
  // to it, which then move the imposed values into b through the same bits.
  // What each element's right-hand side alone takes from its geometry and
  // the matrix's fields (the measure, the mass) is kept at that assembly too
  // when the element offers it, and handed back to the same element.
  const bool seulPossible =
      objets && !sequentiel && etats.empty() && !avecModele && solveurLocal->calculeSecondMembreSeul();
  const bool noteLibres = seulPossible && quoi == Assemblage::systeme;
  const bool secondMembreSeul = seulPossible && quoi == Assemblage::matriceGardee;
  const bool libresConnus = secondMembreSeul && elementsLibresGardes.size() == static_cast<std::size_t>(V);
  if (quoi == Assemblage::systeme) {
    elementsLibresGardes.assign(noteLibres ? static_cast<std::size_t>(V) : 0, 0);
    matricesGardees.clear();
    tailleMatricesGardees = 0;
    etatsGardes.clear();
    tailleEtatsGardes = 0;
  }
  // Only for a system kept for the next solve.
  const bool gardePossible = noteLibres && !empreinteCourante.empty();
  bool gardeMatrices = gardePossible && avecConditions;
  bool gardeEtats = gardePossible;
  const bool repriseEtats =
      libresConnus && tailleEtatsGardes > 0 && etatsGardes.size() == static_cast<std::size_t>(V) * tailleEtatsGardes;
  bool repriseMatrices = libresConnus && avecConditions && tailleMatricesGardees > 0;
  std::size_t curseurMatrices = 0;
  CLDefault libre;
  std::unique_ptr<TabCL> conditionsLibres;
  if (libresConnus) {
    conditionsLibres = std::make_unique<TabCL>(t.conditions->donneNombre());
    for (int i = 0; i < conditionsLibres->donneNombre(); ++i) *conditionsLibres->donneCL(i) = &libre;
  }

  // Volume elements.
  double* a = nullptr;
  double* b = nullptr;
  const int pas = sequentiel ? systeme->donnePasAssemblage() : 0;
  // Only element vectors reach the right-hand side during the volume loop
  // (the master's numbering assembles it in stages): the assembler may keep
  // it open until the loop ends.
  const bool secondMembreOuvert = !sequentiel;
  if (secondMembreOuvert && systeme->debutAjoutsSecondMembre() != 0)
    ErreurFatale("Erreur : SolveurLineaire : le second membre ne s'ouvre pas aux vecteurs elementaires\n");
  for (int n = 0; n < V; ++n) {
    listes(n, !etats.empty());
    // seul: b alone, no conditions; reprise: b alone, then the kept matrix
    // and the conditions.
    bool seul = false, reprise = false;
    TabCL* conditions = t.conditions.get();
    if (libresConnus && elementsLibresGardes[static_cast<std::size_t>(n)]) {
      seul = true;
      conditions = conditionsLibres.get();
    } else {
      if (!conditionsParSommets ||
          !champCL->donneValeurCLSommets(sommetsElement, t.lignes->donnees(), 1, conditions))
        champCL->donneValeurCL(n, conditions);
      if (noteLibres) elementsLibresGardes[static_cast<std::size_t>(n)] = conditions->laisseSystemeInchange();
      seul = secondMembreSeul && !libresConnus && conditions->laisseSystemeInchange();
      reprise = repriseMatrices;
    }
    if (secondMembreSeul) solveurLocal->setSecondMembreSeul(seul || reprise);
    if (avecModele) {
      copieChampsModeleLocalAvant(n);
      modeleLocal->ResoudreSiActif();
      copieChampsModeleLocalApres(n);
    }
    for (int j = 0; j < nbLocaux; ++j)
      if (!fixe[j]) litChamp(j, n);
    if (repriseEtats)
      solveurLocal->setEtatSecondMembre(etatsGardes.data() + static_cast<std::size_t>(n) * tailleEtatsGardes,
                                        tailleEtatsGardes);
    if (!repriseEtats || solveurLocal->litSommets()) remplitVolume(n);
    solveurLocal->set_parametres(t.element.get(), nbChamps, t.vues.data(), conditions);
    if (gardeEtats) {
      const int taille = solveurLocal->tailleEtatSecondMembre();
      if (n == 0 && taille > 0) {
        tailleEtatsGardes = taille;
        etatsGardes.reserve(static_cast<std::size_t>(V) * taille);
      }
      if (taille > 0 && taille == tailleEtatsGardes) {
        etatsGardes.resize(etatsGardes.size() + static_cast<std::size_t>(taille));
        solveurLocal->donneEtatSecondMembre(etatsGardes.data() + etatsGardes.size() - taille);
      } else {
        gardeEtats = false;
        std::vector<double>().swap(etatsGardes);
        tailleEtatsGardes = 0;
      }
    }
    if (reprise && (solveurLocal->tailleA() != tailleMatricesGardees ||
                    matricesGardees.size() - curseurMatrices < static_cast<std::size_t>(tailleMatricesGardees))) {
      // Not the matrices this element gave (the print rules it out): it
      // builds its own, from here on.
      reprise = repriseMatrices = false;
      solveurLocal->setSecondMembreSeul(false);
      remplitVolume(n);
      solveurLocal->set_parametres(t.element.get(), nbChamps, t.vues.data(), conditions);
    }
    // The correction form needs the matrix even for a right-hand side alone.
    if ((avecMatrice && !seul && !reprise) || !etats.empty()) solveurLocal->calcul_a_loc();
    if (gardeMatrices && !elementsLibresGardes[static_cast<std::size_t>(n)]) {
      const long taille = solveurLocal->tailleA();
      if (matricesGardees.empty()) tailleMatricesGardees = taille;
      if (taille == tailleMatricesGardees && taille > 0) {
        const double* a_loc = solveurLocal->donneA_loc();
        matricesGardees.insert(matricesGardees.end(), a_loc, a_loc + taille);
      } else {
        gardeMatrices = false;
        matricesGardees.clear();
        tailleMatricesGardees = 0;
      }
    }
    solveurLocal->calcul_b_loc();
    if (reprise) {
      std::copy_n(matricesGardees.data() + curseurMatrices, tailleMatricesGardees, solveurLocal->donneA_loc());
      curseurMatrices += static_cast<std::size_t>(tailleMatricesGardees);
    }
    a = solveurLocal->donneA_loc();
    b = solveurLocal->donneB_loc();
    const int nl = solveurLocal->donneNbNoeudsLignes();
    const int nc = solveurLocal->donneNbNoeudsColonnes();
    // The sizes first: the correction form's shift reads the columns.
    verifieTailles(solveurLocal->donneNom().c_str(), nl, nc, *t.lignes, *t.lignes, avecMatrice || !etats.empty(), a, b);
    decaleSurEtat(n, nl, nc, a, b);
    if (avecConditions && !seul) conditions->applique(solveurLocal);
    if (ajouteMatrice) systeme->ajoute_a_loc(nl, t.lignes->donnees(), nc, t.lignes->donnees(), a);
    systeme->ajoute_b_loc(nl, t.lignes->donnees(), b);
    if (sequentiel && n > 0 && pas > 0 && n % pas == 0) {
      if (ajouteMatrice)
        systeme->assembleIntermediaireMatrice(0);
      else
        systeme->assembleIntermediaireSecondMembre();
    }
  }
  solveurLocal->setEtatSecondMembre(nullptr, 0);
  if (secondMembreOuvert && systeme->finAjoutsSecondMembre() != 0)
    ErreurFatale("Erreur : SolveurLineaire : le second membre ne se referme pas apres les vecteurs elementaires\n");
  vuesModele = nullptr;
  solveurLocal->setChampsFixes(nullptr, 0);
  solveurLocal->setSecondMembreSeul(false);

  if (quoi == Assemblage::volumique) {
    systeme->assembleSecondMembre();
    curseurChampsParSolveur = parSolveur;
    if (parSolveur == nbChampsParSolveurTemporaire.data()) curseurChampsParSolveur = nullptr;
    nbChampsParSolveurTemporaire.clear();
    return 0;
  }

  nbChampsSolveurLocal = nbLocaux;
  int* const curseurApresVolume = parSolveur + 1;
  curseurChampsParSolveur = curseurApresVolume;

  // Boundary faces and added elements.
  if (objets && V != E + A) {
    // A boundary entry's row ends with a marker, not a vertex: its simplex
    // gets the opposite vertex of the element that owns the face, so that a
    // local solver (or a face solver) can tell the outside of the face from
    // the inside. Rows name nodes only when the unknowns sit on nodes.
    // Kept while the element rows stay as they were.
    std::vector<std::pair<int, int>> trouves;
    auto donneProprietaires = [&]() -> const std::vector<std::pair<int, int>>& {
      if (sequentiel) {
        trouves = proprietairesFaces(V, E, entite == 0, listes, *t.lignes);
        return trouves;
      }
      std::vector<long long> empreinte{V, E, entite};
      empreinteMaillage(maillageT, empreinte);
      if (empreinte != empreinteProprietaires || proprietairesGardes.size() != static_cast<std::size_t>(E - V)) {
        // The mesh's neighbours give the owners at once when they hold the
        // face rows; else the faces are matched by their nodes.
        const bool parVoisins = entite == 0 && sommetsElement >= 2 && sommetsElement <= 4 &&
                                V == maillageT->nbElementsLocaux() && E == maillageT->donneNbEntites(ELEMENTS) &&
                                maillageT->proprietairesFacesFrontiere(proprietairesGardes);
        if (!parVoisins) proprietairesGardes = proprietairesFaces(V, E, entite == 0, listes, *t.lignes);
        empreinteProprietaires = std::move(empreinte);
      }
      return proprietairesGardes;
    };
    // The row n (V <= n < E) into t.element, its last node the owner's
    // opposite vertex when the owner is known.
    std::unique_ptr<Simplex> proprietaire(sequentiel ? maillageSequentiel->creeSimplex() : maillageT->creeSimplex());
    auto remplitFace = [&](int n, const std::vector<std::pair<int, int>>& proprietaires) {
      remplitElement(n);
      const std::pair<int, int> p = proprietaires[static_cast<std::size_t>(n - V)];
      if (p.first < 0 || !proprietaire) return;
      if (!sequentiel)
        maillageT->remplitSimplex(p.first, proprietaire.get());
      else
        maillageSequentiel->donneSimplex(p.first, proprietaire.get());
      const int dernier = t.element->getNbNoeuds() - 1, d = t.element->getDimension();
      std::copy_n(proprietaire->donneNoeud(p.second), d, t.element->donneNoeud(dernier));
    };
    if (nbSolveurs < 2) {
      const std::vector<std::pair<int, int>>& proprietaires = donneProprietaires();
      for (int n = V; n < E; ++n) {
        remplitFace(n, proprietaires);
        listes(n);
        champCL->donneValeurCL(n, t.conditions.get());
        for (int j = 0; j < nbChamps; ++j) extrait(j, n);
        solveurLocal->set_parametres(t.element.get(), nbChamps, t.vues.data(), t.conditions.get());
        solveurLocal->calcul_b_loc_neumann();
        a = solveurLocal->donneA_loc();
        b = solveurLocal->donneB_loc();
        const int nl = solveurLocal->donneNbNoeudsLignes();
        const int nc = solveurLocal->donneNbNoeudsColonnes();
        // The face's matrix is the one set_parametres left (zero unless the
        // solver fills it): the correction form shifts by it in a
        // right-hand side alone too, as the volume rows do.
        verifieTailles(solveurLocal->donneNom().c_str(), nl, nc, *t.lignes, *t.colonnes, avecMatrice || !etats.empty(),
                       a, b);
        decaleSurEtat(n, nl, nc, a, b);
        if (ajouteMatrice) systeme->ajoute_a_loc(nl, t.lignes->donnees(), nc, t.colonnes->donnees(), a);
        systeme->ajoute_b_loc(nl, t.lignes->donnees(), b);
      }
    } else {
      const int s1 = sequentiel ? maillageSequentiel->donneNbSommets() : maillageT->donneNbSommets();
      const std::vector<std::pair<int, int>>& proprietaires = donneProprietaires();
      for (int n = V; n < E + A; ++n) {
        const bool faceFrontiere = n < E;
        if (!sequentiel)
          maillageT->remplitSimplexFace(n, s1 - 1, t.face.get());
        else
          maillageSequentiel->donneSimplexFace(n, s1 - 1, t.face.get());
        // A boundary face's row ends with the opposite vertex of the element
        // that owns it, the side its face solvers orient the face's normal
        // by; an added element is read whole for the multi-body face solvers.
        if (!faceFrontiere)
          maillageT->remplitSimplex(n, t.element.get());
        else
          remplitFace(n, proprietaires);
        listes(n);
        champCL->donneValeurCL(n, t.conditions.get());
        int decalage = nbLocaux;
        for (int s = 0; s < nbSolveursFrontiere; ++s, ++curseurChampsParSolveur) {
          SolveurFrontiereLocal* fs = solveursFrontiere[s];
          const int k = *curseurChampsParSolveur;
          for (int j = decalage; j < decalage + k; ++j)
            champsParametres[j]->extraitSimplexChamp(n, t.porteurs[j].get());
          const int genre = fs->donneType();
          if ((faceFrontiere && genre == 0) || (!faceFrontiere && genre != 0)) {
            fs->setSimplexVolumique(t.element.get());
            fs->set_parametres(t.face.get(), k, t.vues.data() + decalage, t.conditions.get());
            fs->calcul_b_loc();
            if (avecMatrice || !etats.empty()) fs->calcul_a_loc();
            const int nl = fs->donneNbNoeudsLignes();
            const int nc = fs->donneNbNoeudsColonnes();
            // The sizes first: the correction form's shift reads the columns.
            verifieTailles(fs->donneNom().c_str(), nl, nc, *t.lignes, *t.colonnes, avecMatrice || !etats.empty(),
                           fs->donneA_loc(), fs->donneB_loc());
            verifieFaceEnCorrections(*fs);
            decaleSurEtat(n, nl, nc, fs->donneA_loc(), fs->donneB_loc());
            systeme->ajoute_b_loc(nl, t.lignes->donnees(), fs->donneB_loc());
            if (ajouteMatrice) systeme->ajoute_a_loc(nl, t.lignes->donnees(), nc, t.colonnes->donnees(), fs->donneA_loc());
          }
          decalage += k;
        }
        curseurChampsParSolveur = curseurApresVolume;
      }
    }
  }

  // Faces of the fictitious mesh, for the multi-body face solvers.
  bool multiCorps = false;
  for (int s = 0; s < nbSolveursFrontiere; ++s) multiCorps = multiCorps || solveursFrontiere[s]->donneType() == 1;
  if (maillageFictif && multiCorps) {
    const int F = maillageFictif->nbElementsLocaux();
    for (Champ_Par* champ : champsFictifs) champ->miseAJourRecouvrement();
    // Source of each parameter field: the first fictitious field whose name
    // begins with the field's name, else the field itself.
    std::vector<Champ_Par*> sources(champsParametres);
    for (int j = 0; j < nbChamps; ++j) {
      const char* nomChamp = champsParametres[j]->donneNom();
      for (Champ_Par* fictif : champsFictifs)
        if (std::strncmp(fictif->donneNom(), nomChamp, std::strlen(nomChamp)) == 0) {
          sources[j] = fictif;
          break;
        }
    }
    // No condition lives on the fictitious elements: every row gets the
    // free condition.
    CLDefault libre;
    std::unique_ptr<TabCL> conditionsLibres;
    if (objets && F > 0) {
      conditionsLibres = std::make_unique<TabCL>(t.lignes->donneNombre());
      for (int i = 0; i < conditionsLibres->donneNombre(); ++i) *conditionsLibres->donneCL(i) = &libre;
    }
    // The fictitious faces are numbered through the distributed mesh: the
    // master's sequential numbering has no rows for them.
    if (sequentiel && objets && F > 0)
      ErreurFatale("Erreur : SolveurLineaire : les faces du maillage fictif (contact multi-corps) demandent la "
                   "numerotation parallele, le systeme est numerote sur le maillage sequentiel du maitre\n");
    for (int n = 0; n < F && objets; ++n) {
      maillageFictif->remplitSimplexFace(n, maillageFictif->donneNbSommets() - 1, t.face.get());
      maillageFictif->remplitSimplex(n, t.element.get());
      maillageT->numerosLocauxFrontiere(entite, n, t.lignes.get(), maillageFictif);
      maillageT->numerosLocauxFrontiere(entite, n, t.colonnes.get(), maillageFictif);
      decale(*t.lignes);
      decale(*t.colonnes);
      int decalage = nbLocaux;
      for (int s = 0; s < nbSolveursFrontiere; ++s, ++curseurChampsParSolveur) {
        SolveurFrontiereLocal* fs = solveursFrontiere[s];
        const int k = *curseurChampsParSolveur;
        if (fs->donneType() != 0) {
          for (int j = decalage; j < decalage + k; ++j) sources[j]->extraitSimplexChamp(n, t.porteurs[j].get());
          fs->setSimplexVolumique(t.element.get());
          fs->set_parametres(t.face.get(), k, t.vues.data() + decalage, conditionsLibres.get());
          fs->calcul_b_loc();
          if (avecMatrice || !etats.empty()) fs->calcul_a_loc();
          const int nl = fs->donneNbNoeudsLignes();
          const int nc = fs->donneNbNoeudsColonnes();
          verifieTailles(fs->donneNom().c_str(), nl, nc, *t.lignes, *t.colonnes, avecMatrice || !etats.empty(),
                         fs->donneA_loc(), fs->donneB_loc());
          verifieFaceEnCorrections(*fs);
          decaleSurEtatParNoeuds(nl, nc, fs->donneA_loc(), fs->donneB_loc());
          systeme->ajoute_b_loc(nl, t.lignes->donnees(), fs->donneB_loc());
          if (ajouteMatrice) systeme->ajoute_a_loc(nl, t.lignes->donnees(), nc, t.colonnes->donnees(), fs->donneA_loc());
        }
        decalage += k;
      }
      curseurChampsParSolveur = curseurApresVolume;
    }
  }

  // Final assembly, on every process.
  if (ajouteMatrice)
    systeme->assemble(0);
  else
    systeme->assembleSecondMembre();

  if (parSolveur == nbChampsParSolveurTemporaire.data()) curseurChampsParSolveur = nullptr;
  nbChampsParSolveurTemporaire.clear();
  return 0;
}

// --- Element loops -------------------------------------------------------------

int SolveurLineaire::boucleElements(bool avecMatrice)
{
  if (!etatsCorrections.empty())
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : SolveurLineaire : la forme en corrections demande des inconnues aux noeuds\n");
  if (!solveurLocal || !systeme || !champCL || !maillageT)
    ErreurFatale("Erreur : SolveurLineaire : assemblage sans %s\n",
                 !solveurLocal ? "solveur local"
                 : !systeme    ? "systeme lineaire"
                 : !champCL    ? "champ de conditions aux limites"
                               : "maillage distribue");
  const bool sequentiel = modeNumerotation == 0;
  if (sequentiel && rangProcessus() == 0 && !maillageSequentiel)
    ErreurFatale("Erreur : SolveurLineaire : numerotation du maitre sans maillage sequentiel\n");
  const int nbChamps = static_cast<int>(champsParametres.size());
  int nbLocaux = nbChampsParSolveur ? nbChampsParSolveur[0] : nbChamps;
  if (nbLocaux > nbChamps) nbLocaux = nbChamps;

  int E = 0;
  if (!sequentiel)
    E = maillageT->donneNbEntites(ELEMENTS);
  else if (rangProcessus() == 0)
    E = maillageSequentiel->donneNbElements();
  premierElement = 0;
  finElement = E;

  Travail t;
  t.porteurs.resize(static_cast<std::size_t>(nbChamps));
  t.vues.assign(static_cast<std::size_t>(nbChamps), nullptr);
  t.etendu.assign(static_cast<std::size_t>(nbChamps), 0);
  for (int j = 0; j < nbLocaux; ++j) t.etendu[j] = solveurLocal->getOptionChamp(j) != 0;
  const bool objets = !sequentiel || E > 0;
  if (objets) {
    if (!sequentiel) {
      t.element.reset(maillageT->creeSimplex());
      t.colonnes.reset(maillageT->creeNumerosLocaux(ELEMENTS));
    } else {
      t.element.reset(maillageSequentiel->creeSimplex());
      t.colonnes.reset(maillageSequentiel->creeConnectivite(ELEMENTS));
    }
    t.lignes = std::make_unique<ListeIndices>(1);
    t.conditions.reset(champCL->creeValeurCL());
    if (!t.element || !t.colonnes || !t.conditions)
      ErreurFatale("Erreur : SolveurLineaire : objets de la boucle d'assemblage impossibles a creer\n");
  }
  for (int j = 0; j < nbChamps; ++j) {
    Champ_Par* champ = champsParametres[j];
    // Only the neighbours' values are read across processes.
    if (t.etendu[j]) champ->miseAJourRecouvrement();
    if (!objets) continue;
    t.porteurs[j].reset(t.etendu[j] ? champ->creeSimplexChampEtendu() : champ->creeSimplexChampVide());
    if (!t.porteurs[j])
      ErreurFatale("Erreur : SolveurLineaire : le champ %s ne donne pas de valeurs %s par element\n",
                   champ->donneNom(), t.etendu[j] ? "etendues" : "");
    t.vues[j] = t.porteurs[j].get();
  }

  const int pas = sequentiel ? systeme->donnePasAssemblage() : 0;
  for (int n = 0; n < E; ++n) {
    if (!sequentiel) {
      maillageT->remplitSimplex(n, t.element.get());
      maillageT->numerosLocaux(ELEMENTS, n, t.colonnes.get());
    } else {
      maillageSequentiel->donneSimplex(n, t.element.get());
      maillageSequentiel->donneConnectivite(ELEMENTS, n, t.colonnes.get());
    }
    (*t.lignes)[0] = n;
    champCL->donneValeurCL(n, t.conditions.get());
    for (int j = 0; j < nbChamps; ++j) {
      if (t.etendu[j])
        champsParametres[j]->extraitSimplexChampEtendu(n, t.porteurs[j].get());
      else
        champsParametres[j]->extraitSimplexChamp(n, t.porteurs[j].get());
    }
    // The conditions reach the element system only through applique.
    solveurLocal->set_parametres(t.element.get(), nbChamps, t.vues.data(), nullptr);
    solveurLocal->calcul_a_loc();
    solveurLocal->calcul_b_loc();
    t.conditions->applique(solveurLocal);
    double* a = solveurLocal->donneA_loc();
    double* b = solveurLocal->donneB_loc();
    const int nl = solveurLocal->donneNbNoeudsLignes();
    const int nc = solveurLocal->donneNbNoeudsColonnes();
    verifieTailles(solveurLocal->donneNom().c_str(), nl, nc, *t.lignes, *t.colonnes, avecMatrice, a, b);
    if (avecMatrice) systeme->ajoute_a_loc(nl, t.lignes->donnees(), nc, t.colonnes->donnees(), a);
    systeme->ajoute_b_loc(nl, t.lignes->donnees(), b);
    if (sequentiel && n > 0 && pas > 0 && n % pas == 0) systeme->assembleIntermediaireMatrice(0);
  }
  systeme->assemble(0);
  return 0;
}

void enregistreSolveurLineaire()
{
  static SolveurLineaire* prototype = new SolveurLineaire(exemplaire);
  (void)prototype;
}
