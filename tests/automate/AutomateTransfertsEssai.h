#pragma once

// A cellular-automaton model on a small distributed mesh, for the tests of
// its transfers: the rectangle [0, 1] x [0, 0.4] cut into 4 x 2 rectangles of
// two triangles (16 elements), spread over the processes by a map from
// global element to process, and a grid of cell size 0.07, so that no cell
// centre lies on an element edge (the owner of every cell is one element,
// whatever the partition). The model is built empty and filled here: its
// grid, element state field (solution 2), zone fields, structures and
// reference grains.
//
// Cells by position (the same at every process count): x < 0.25 a grain of
// number 0, 0.25 <= x < 0.5 and y < 0.2 envelopes of grain 1, the rest
// liquid; nucleation sites in the cells of `pointsSites`, each with two
// germs.

#include <petscsys.h>

#include "automate/DCGrain.h"
#include "automate/DCOctaedre.h"
#include "automate/GestionCellulesProfile.h"
#include "automate/LoisCroissance.h"
#include "automate/ModeleCellules.h"
#include "automate/Structure.h"
#include "champs/parallele/Champ_Par.h"
#include "commun/BlocsEssai.h"
#include "enregistrement/Enregistrement.h"
#include "maillage/GenerateurBoite.h"
#include "maillage/Simplex.h"
#include "parallele/MaillageDistribueTest.h"
#include "parallele/localisation/OutilsLocalisation.h"
#include "parallele/partitionnement/Partitionnement.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace transferts {

constexpr double pas = 0.07;

class ModeleEssai : public ModeleCellules {
public:
  void fixeMaillage(Partitionnement* p)
  {
    partition = p;
    maillage = &partition;
  }

private:
  Partitionnement* partition = nullptr;
};

inline MaillageGenere rectangle()
{
  MaillageGenere g = generateur::rectangleTriangles(4, 2, false);
  for (std::size_t i = 0; i < g.coordonnees.size(); i += 2) {
    g.coordonnees[i] *= 0.25;
    g.coordonnees[i + 1] *= 0.2;
  }
  return g;
}

// The part of process `rang` as a partitioned mesh with its ghost nodes.
struct Partie {
  std::vector<int> elementsGlobaux;
  std::unique_ptr<Partitionnement> partitionnement;
  KvPartitionnement::MaillageT* maillage() const { return partitionnement->donneMaillage(); }
};

inline std::unique_ptr<Partie> partie(const MaillageGenere& g, const std::vector<int>& procs)
{
  static const bool enregistre = (enregistreExemplaires(), true);
  (void)enregistre;
  auto r = std::make_unique<Partie>();
  PartieEssai p = partieDe(g, procs, contexteParallele->donneRang());
  r->elementsGlobaux = p.elementsGlobaux;
  KvPartitionnement::MaillageT* m = p.maillage.release();
  // Face neighbours too: element fields update their ghost elements.
  essai::construitTopologieComplete(*m);
  m->echangeCoordonneesExternes();
  r->partitionnement = std::make_unique<Partitionnement>(m->duplique(), m, 0);
  r->partitionnement->setNumerotationConcatenee(1);
  r->partitionnement->metAJourTables();
  return r;
}

inline std::vector<int> tranchesRectangle(int P) { return tranches(16, P); }

struct Automate {
  // `procs`: the process of every global element; `nbStructures` growth
  // structures A, B ... with their nodal fractions Fs_A ... set to
  // `fraction`.
  // `h`: the cell size (0.1 puts cell centres on the edges x = 0.25 and
  // x = 0.75).
  Automate(const std::vector<int>& procs, int nbStructures, double fraction = 0.0, double h = pas)
    : global(rectangle()), morceau(partie(global, procs))
  {
    globaux = &morceau->elementsGlobaux;
    const int P = contexteParallele->donneNbProcesseurs();
    Partitionnement* p = morceau->partitionnement.get();
    modele.fixeMaillage(p);
    modele.candidatsEnvoi.assign(P, {});
    modele.cellulesRecues.assign(P, {});
    modele.cellulesEnvoyees.assign(P, {});
    modele.pasCellule = h;
    modele.gestionCellules = std::make_unique<GestionCellulesProfile>(true, true);
    etat = champ("P0_Scalaire_Par", "Etat");
    modele.zoneComplete = champ("P0_Scalaire_Par", "_ZoneComplete_caM");
    modele.zoneLiquide = champ("P0_Scalaire_Par", "_ZoneLiquide_caM");
    modele.coeffsInterpolation = champ("P1_Scalaire_Par", "_InterpCoeffs_caM");
    modele.elementsBordures = champ("P0_Scalaire_Par", "_ElementsBordures_caM");
    modele.nbCaptures = champ("P0_Scalaire_Par", "_NbCaptures_caM");
    modele.nbSites = champ("P0_Scalaire_Par", "_NbSites_caM");
    zone = parametre("P0_Scalaire_Par", "Zone");
    for (const char* nom : {"T", "A", "W"}) parametre("P1_Scalaire_Par", nom);
    modele.nbChampsParametres = 3;
    modele.nomsChampsParametres = {"T", "T", "Zone"};
    modele.nbChampsSolutions = 3;
    modele.nomsChampsSolutions = {"", "", "Etat"};
    modele.champsSolutions = {nullptr, nullptr, etat};
    modele.champsParametres = {nullptr, nullptr, zone};
    for (int s = 0; s < nbStructures; ++s) {
      const std::string nom(1, static_cast<char>('A' + s));
      auto b = blocs.bloc("{ Nom= " + nom +
                          " } { LoiCroissance= { TFusion= 933 } { PenteLiquidus= -5 } { CoefficientPartage= 0.2 } "
                          "{ NbTermes= 1 } } { NbChampSolution= 1 } { ChampSolution= Fs_" + nom +
                          " } { NbChampParametre= 4 } { ChampParametre= T A A W }");
      CA::Structure* st = new CA::StructurePuissance(*b);
      st->creeChampsZone(p);
      for (Champ_Par* c : {st->donneChampZone(), st->donneChampZoneLS(), st->donneChampZoneCellules()})
        modele.ajouteChampVariable(c);
      champ("P1_Scalaire_Par", ("Fs_" + nom).c_str())->initialise(fraction);
      modele.structures.push_back(st);
      references.push_back(std::make_unique<DCGrainReference>(s));
      modele.grainsReference.push_back(references.back().get());
    }
    DCGrainReference::fixeTable(modele.grainsReference.data(), nbStructures);
    GestionCellulesProfile& g = *modele.gestionCellules;
    g.setMaillage(maillage());
    g.initialise(h, 1.3, nullptr);
  }

  Champ_Par* champ(const char* type, const char* nom)
  {
    Champ_Par* c = creeChamp_ParVide(morceau->partitionnement.get(), type, nom, 1, 0);
    modele.ajouteChampVariable(c);
    return c;
  }

  // A field of another model, which this one reads as a parameter.
  Champ_Par* parametre(const char* type, const char* nom)
  {
    parametres.emplace_back(creeChamp_ParVide(morceau->partitionnement.get(), type, nom, 1, 0));
    emplacements.push_back(parametres.back().get());
    modele.ajouteChampParametre(&emplacements.back());
    return parametres.back().get();
  }

  KvPartitionnement::MaillageT* maillage() const { return morceau->maillage(); }

  // One restart entry: the pieces of output 0 at path `fichier`, counter
  // `compteur`.
  void repriseDe(const std::string& fichier, const char* compteur)
  {
    modele.repriseFichiers = {fichier};
    modele.repriseSorties = {"0"};
    modele.repriseCompteurs = {compteur};
  }

  // The restart of action 3 on a linked model: the zone of a structure below
  // its liquidus on every element, five parameter fields (the third the
  // zone), one germ law with the sites `germes`, and the pieces of `fichier`
  // at counter `compteur`.
  void lieReprise(const std::string& fichier, const char* compteur, std::vector<double> germes = {})
  {
    zone->initialise(1.0);
    modele.nbChampsParametres = 5;
    modele.nomsChampsParametres = {"T", "T", "Zone", "T", "T"};
    modele.actualiseChamps();
    modele.valeursGermes.assign(1, std::move(germes));
    repriseDe(fichier, compteur);
  }

  // Repartitions: every element goes to the process `nouveaux` names for
  // it (the new parts number their elements in global order), the cells and
  // sites with them; the grid then lies on `apres`. The bytes the model sent.
  long long migreVers(const std::vector<int>& nouveaux)
  {
    apres = partie(global, nouveaux);
    KvPartitionnement::PairOO<int, int>* origine = maillage()->donneOrigineElements();
    for (int e = 0; e < maillage()->nbElementsLocaux(); ++e) {
      const int G = morceau->elementsGlobaux[e];
      int numero = 0;
      for (int g = 0; g < G; ++g) numero += nouveaux[g] == nouveaux[G];
      origine[e].fixe(numero, nouveaux[G]);
    }
    etatApres.reset(creeChamp_ParVide(apres->partitionnement.get(), "P0_Scalaire_Par", "EtatApres", 1, 0));
    etatApres->initialise(1.0);
    const long long octets = modele.migreCellules(maillage(), apres->maillage(), [this] { return etatApres.get(); });
    globaux = &apres->elementsGlobaux;
    return octets;
  }
  GestionCellulesProfile& grille() { return *modele.gestionCellules; }

  // The cells centred in the local elements that pass the test, each with
  // the data the position gives; etat 1 on every element.
  template <class Test>
  void remplit(Test garde)
  {
    const int n = maillage()->nbElementsLocaux();
    for (int e = 0; e < n; ++e) *etat->getAdresseValeur(e, 0) = 1.0;
    grille().alloueProfil(etat, true);
    std::unique_ptr<Simplex> s(maillage()->creeSimplex());
    for (int e = 0; e < n; ++e) {
      if (!garde(morceau->elementsGlobaux[e])) continue;
      maillage()->remplitSimplex(e, s.get());
      for (std::uint32_t k : cellulesDe(*s)) grille().placeCellule(k, {e, donneesA(k)});
    }
  }
  void remplit()
  {
    remplit([](int) { return true; });
  }

  // The grid cells whose centre lies in the filled simplex.
  std::vector<std::uint32_t> cellulesDe(Simplex& s)
  {
    std::vector<std::uint32_t> r;
    const std::uint32_t total = grille().donneDeplacements()[2];
    double x[2], lambda[3];
    for (std::uint32_t k = 0; k < total; ++k) {
      grille().centreCellule(k, x);
      lot::coordonneesBarycentriques(s, x, lambda);
      if (lambda[0] >= 0 && lambda[1] >= 0 && lambda[2] >= 0) r.push_back(k);
    }
    return r;
  }

  DonneesCellulaire* grain(int g)
  {
    auto connu = modele.grainsConnus.find(g);
    if (connu != modele.grainsConnus.end()) return connu->second;
    const float angle = 10.0f * static_cast<float>(g + 1);
    DCGrain* nouveau = new DCGrain(g, 0, 2, &angle, false, false);
    modele.grainsConnus[g] = nouveau;
    return nouveau;
  }

  DonneesCellulaire* donneesA(std::uint32_t k)
  {
    double x[2];
    grille().centreCellule(k, x);
    if (x[0] < 0.25) {
      DonneesCellulaire* g = grain(0);
      ++*g->nombreCellules(0);
      return g;
    }
    if (x[0] < 0.5 && x[1] < 0.2) {
      const double a[4] = {0.01, 0.02, 0.03, 0.04};
      return new DCOctaedre(static_cast<DCGrain*>(grain(1)), a, x, 0.5, 0.001, 0.002);
    }
    return DCLiquide::instance();
  }

  // Sites with two germs each in the cells of the points, when held here.
  void ajouteSites(const std::vector<std::array<double, 2>>& points)
  {
    for (const auto& point : points) {
      const std::uint32_t k = grille().numeroCellule(point.data());
      EntreeCellule* e = grille().trouveCellule(k);
      if (e == grille().fin()) continue;
      GermesCellule& site = modele.sitesGermination[k];
      site.element = e->element;
      double x[2];
      grille().centreCellule(k, x);
      for (double seuil : {2.0 + k, 5.0 + k}) {
        DCGrain* g = new DCGrain(-1, 0, 2, false, false);
        DCOctaedre* germe = new DCOctaedre(g, pas / 1000.0, x, 0.0);
        germe->prendGrain();
        site.germes.emplace_back(seuil, germe);
      }
    }
  }

  // (cell, type, grain, global element) of every cell with element >= 0 on
  // every process, sorted; the same on every process.
  std::vector<std::array<int, 4>> cellules()
  {
    std::vector<int> locales;
    for (EntreeCellule* e = grille().premiere(); e != grille().fin(); e = grille().suivante()) {
      if (e->element < 0 || !e->donnees) continue;
      const int* g = e->donnees->donneNumeroGrain(0);
      locales.insert(locales.end(), {static_cast<int>(grille().numeroCourante()), e->donnees->donneType(),
                                     g ? *g : -1, globaux->at(e->element)});
    }
    return rassemble(locales);
  }

  // (cell, global element, germ count, first threshold) of every site.
  std::vector<std::array<int, 4>> sites()
  {
    std::vector<int> locaux;
    for (auto& [k, s] : modele.sitesGermination)
      locaux.insert(locaux.end(), {static_cast<int>(k), globaux->at(s.element),
                                   static_cast<int>(s.germes.size()),
                                   s.germes.empty() ? -1 : static_cast<int>(s.germes.front().first)});
    return rassemble(locaux);
  }

  static std::vector<std::array<int, 4>> rassemble(const std::vector<int>& locales)
  {
    const int P = contexteParallele->donneNbProcesseurs();
    int n = static_cast<int>(locales.size());
    std::vector<int> nb(P), debuts(P + 1, 0);
    MPI_Allgather(&n, 1, MPI_INT, nb.data(), 1, MPI_INT, essai::communicateur());
    for (int p = 0; p < P; ++p) debuts[p + 1] = debuts[p] + nb[p];
    std::vector<int> tout(static_cast<std::size_t>(debuts[P]) + 1);
    MPI_Allgatherv(locales.data(), n, MPI_INT, tout.data(), nb.data(), debuts.data(), MPI_INT, essai::communicateur());
    std::vector<std::array<int, 4>> r;
    for (int i = 0; i + 3 < debuts[P]; i += 4) r.push_back({tout[i], tout[i + 1], tout[i + 2], tout[i + 3]});
    std::sort(r.begin(), r.end());
    return r;
  }

  MaillageGenere global;
  BlocsEssai blocs;
  std::vector<std::unique_ptr<DCGrainReference>> references;
  std::unique_ptr<Partie> morceau;
  // The part after a repartitioning, and the global elements of the part the
  // grid lies on now.
  std::unique_ptr<Partie> apres;
  std::unique_ptr<Champ_Par> etatApres; // the element states on `apres`, all 1
  const std::vector<int>* globaux = nullptr;
  std::vector<std::unique_ptr<Champ_Par>> parametres;
  std::deque<Champ_Par*> emplacements;
  ModeleEssai modele;
  Champ_Par* etat = nullptr;
  Champ_Par* zone = nullptr;
};

// Points of the cells with nucleation sites.
inline const std::vector<std::array<double, 2>> pointsSites = {
    {0.04, 0.04}, {0.18, 0.1}, {0.38, 0.25}, {0.31, 0.38}, {0.8, 0.31}};

} // namespace transferts
