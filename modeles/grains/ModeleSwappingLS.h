#pragma once

// Keeps the grains of a few level-set functions (LS) apart: no two grains of
// one LS may touch or share a direct neighbour. Each call numbers the grains
// of the living LSs in one global numbering, builds their neighbourhood graph
// over all processes, optionally writes each grain's number of direct
// neighbours (coordination) into a field and a file, and, when switched on,
// moves one grain of every pair in conflict to another living LS whose grains
// are all far from it, or else to a free LS; the grain takes its level-set
// values along. On request the graph is written as text tables.
//
// Keys: "Data.ChampParametre" A B C D names four families (member i belongs
// to LS i; the LSs are the indices for which A_i exists): A_i the local grain
// number (1..n_i, 0.001 or less outside), B_i the grain count n_i, C_i the
// level-set values before the call, D_i non-zero when LS i is living.
// "Data.ChampSolution" G S V [K]: G the global grain number (-1 outside every
// grain), S_i the level-set values after the call, V_i 1 when LS i is living
// after the call, K (with "Data.NbChampSolution" above 3) the coordination.
// "Data.EffectueSwapping" names the switch field, "Data.CompteurTemps" the
// counter whose value names the files; "Data.SortieTableaux",
// "Data.SortieCoordinences" and "Data.EnleveGrainsBords" ask for the files;
// "Data.Optimisation" { Taille, TailleMoyenne, SeuilPourIgnorer } drops the
// direct neighbours smaller than SeuilPourIgnorer times the mean size.
//
// Every process holds the whole graph and takes the same decisions in the
// same order, then changes the values of its own nodes.

#include "modeles/ModeleDeChamps.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace KvPartitionnement {
class MaillageT;
}

class ModeleSwappingLS : public ModeleDeChamps {
public:
  static constexpr const char* nomType = "ModeleSwappingLS";

  // The grains of one grain's neighbourhood, ascending.
  using Voisins = std::set<int>;
  // Far set of an LS: every grain within two steps of a grain of the LS,
  // with the number of the LS's grains that have it so, so that a grain
  // leaving the LS takes away only what no grain it keeps still needs.
  using VoisinsLS = std::map<int, int>;

  explicit ModeleSwappingLS(Exemplaire e);
  explicit ModeleSwappingLS(ManagerDeFichier* bloc);
  ModeleSwappingLS();
  ~ModeleSwappingLS() override;

  const char* getType() const override { return nomType; }
  void Resoudre() override;
  Modele* CloneMDF(ManagerDeFichier* b) const override { return new ModeleSwappingLS(b); }
  Modele* Clone() const override { return new ModeleSwappingLS(); }

  // The grains whose nodes share an element, over every process: the grain
  // field (node field of the mesh, ghosts up to date) holds a grain number
  // 0..total - 1 or -1. Collective; every process gets the same symmetric
  // relation in `directs` (total sets).
  static void calculeVoisinsDirects(int total, const KvPartitionnement::MaillageT& maillage, const Champ_Par& grains,
                                    std::vector<Voisins>& directs);
  // Within two steps: the direct neighbours and theirs, never the grain.
  static void calculeVoisinsEloignes(const std::vector<Voisins>& directs, std::vector<Voisins>& eloignes);
  // Fills the far set of every LS (`eloignesLS` sized to the LS count).
  static void calculeVoisinsEloignesLS(const std::vector<Voisins>& eloignes, const std::vector<int>& lsDuGrain,
                                       std::vector<VoisinsLS>& eloignesLS);
  // The first living LS other than the grain's own whose far set does not
  // hold it; -1 when none (a free LS is never returned).
  static int chercheLSAcceptante(int g, const std::vector<int>& lsDuGrain, const std::vector<VoisinsLS>& eloignesLS,
                                 const std::vector<int>& vivant);
  // The far sets once grain g goes to LS L (before lsDuGrain[g] changes).
  static void transfereVoisinage(int g, int L, const std::vector<Voisins>& eloignes, const std::vector<int>& lsDuGrain,
                                 std::vector<VoisinsLS>& eloignesLS);

private:
  // The fields of LS i.
  struct LS {
    Champ_Par* numeros = nullptr; // A_i
    Champ_Par* avant = nullptr;   // C_i
    Champ_Par* apres = nullptr;   // S_i
    Champ_Par* vivante = nullptr; // V_i
    int nbGrains = 0;             // B_i
    bool vivant = false;          // D_i
  };
  struct Graphe {
    std::vector<Voisins> directs;
    std::vector<Voisins> eloignes;
    std::vector<VoisinsLS> eloignesLS;
    std::vector<int> lsDuGrain;
    std::vector<int> vivant;
  };

  std::vector<LS> listeLS(const KvPartitionnement::MaillageT& m) const;
  Champ_Par* champNoeuds(const std::string& n, bool parametre, const KvPartitionnement::MaillageT& m) const;
  Champ_Par* champConstant(const std::string& n, bool parametre) const;
  // G and the living S_i from the A_i and C_i; returns the grain count.
  int numerote(std::vector<LS>& ls, Champ_Par& G, std::vector<int>& lsDuGrain, const KvPartitionnement::MaillageT& m) const;
  void coordinence(const std::vector<Voisins>& directs, const Champ_Par& G, Champ_Par& K,
                   const KvPartitionnement::MaillageT& m, const Champ_Par* compteur) const;
  void filtreTailles(std::vector<Voisins>& directs, const Champ_Par& G, const KvPartitionnement::MaillageT& m) const;
  // Resolves every conflict; returns the LSs whose values changed.
  std::set<int> reassigne(Graphe& graphe, std::vector<LS>& ls, const Champ_Par& G) const;
  static void transfereValeurs(int m, int total, const Champ_Par& G, Champ_Par& ancienne, Champ_Par& nouvelle,
                               bool libre);
  void ecritTables(const Graphe& graphe, double compteur) const;
  // Master only; a file it cannot write is reported and the run goes on.
  static void ecritFichier(const std::string& prefixe, double compteur, const std::string& texte);

  std::string nomCompteur;
  std::string nomInterrupteur; // EffectueSwapping
  std::string nomTaille;
  std::string nomTailleMoyenne;
  std::vector<std::string> parametres; // the A, B, C, D prefixes
  std::vector<std::string> solutions;  // G, the S and V prefixes, [K]
  int sortieTableaux = 0;
  int sortieCoordinences = 0;
  int enleveGrainsBords = 0;
  int nbChampSolution = 0;
  bool optimisation = false;
  double seuilPourIgnorer = 1.0;
};

void enregistreModeleSwappingLS();
