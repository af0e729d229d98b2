/*
 * Computes the conditions on the master process from a gathered, sequential copy of the mesh and
 * fields, then scatters them to the parallel condition field. The assembler is named on the master
 * alone during Activation, and that name decides which branch of Resoudre a process takes. Both
 * branches have to make the same gathering and scattering calls in the same order. Missing keys or
 * links are mostly reported on the error stream and the step is given up, without stopping the
 * run.
 */
#include "conditions/ModeleDeCL.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "conditions/CLDefault.h"
#include "conditions/ChampCL_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "maillage/Maillage.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "solveurs/ConditionLimite.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

void erreurModeleDeCL(const std::string& operation, const std::string& texte)
{
  std::cerr << "ModeleDeCL :: " << operation << ", " << texte << std::endl;
}

} // namespace

ModeleDeCL::ModeleDeCL(Exemplaire e) : ModeleConditionsLimites(e, nomType)
{
  if (modeVerbeux) std::printf("%s\n", nomType);
}

// The base has just created a nodal field; dropping it makes Activation and Resoudre return early
// on an object built without a block.
ModeleDeCL::ModeleDeCL() { champCL.reset(); }

ModeleDeCL::ModeleDeCL(ManagerDeFichier* bloc_) : ModeleConditionsLimites(bloc_)
{
  // Discards what the base read from "Data.Entite": here the kind of entity comes from the
  // assembler's block.
  entite = 0;
  if (bloc)
    Lire_MDF();
  else
    erreurModeleDeCL("ModeleDeCL ( const ManagerDeFichier* MDF )", "attention : MDF est NULL");
  // Built again because Lire_MDF may have changed `entite` since the base created its field.
  champCL = std::make_unique<ChampCL_Par>(entite);
}

ModeleDeCL::~ModeleDeCL() = default;

// Gives an empty name when there is no block or no key.
std::string ModeleDeCL::nomAssembleur() const
{
  std::string n;
  if (bloc && bloc->existeCle(std::string("Data.Condition_Limite")))
    bloc->lireCleFormatee(n, std::string("Data.Condition_Limite"));
  return n;
}

// The name is found in two steps: if Data.Condition_Limite holds "Bord", the sub-block read is
// Data.Bord, and its typeEntite selects elements when it is exactly "ELEMENTS". In the other
// cases, nodes are kept.
void ModeleDeCL::Lire_MDF()
{
  entite = 0;
  if (!bloc->existeCle(std::string("Data.Condition_Limite"))) {
    erreurModeleDeCL("Lire_MDF", "le mot Cle Data.Condition_Limite n'est pas detecte !!!!!");
    return;
  }
  const std::string cle = "Data." + nomAssembleur();
  if (!bloc->existeCle(cle)) {
    erreurModeleDeCL("Lire_MDF", "le mot Cle " + cle + " n'est pas detecte !!!!!");
    return;
  }
  std::unique_ptr<ManagerDeFichier> sous(bloc->creeManagerCle(cle));
  if (sous && sous->existeCle(std::string("typeEntite"))) {
    std::string mot;
    sous->lireCleFormatee(mot, std::string("typeEntite"));
    if (mot == "ELEMENTS") entite = 1;
  }
}

// Does not call the base version, which would end the run when the mesh is missing; here
// `maillage` stays null and the later steps test it.
void ModeleDeCL::MiseEnRelation()
{
  if (!bloc) {
    erreurModeleDeCL("MiseEnRelation", "Il n'y a pas de ManagerDeFichier local => pas de traitement");
    return;
  }
  std::string nomMaillage;
  if (bloc->existeCle(std::string("Dependance.Maillage")))
    bloc->lireCleFormatee(nomMaillage, std::string("Dependance.Maillage"));
  maillage = trouveMaillage(nomMaillage.c_str(), nullptr);
  if (!maillage) {
    erreurModeleDeCL("MiseEnRelation", "le maillage : " + nomMaillage + " n'existe pas => pas de traitement");
    return;
  }
  for (int n = 0; bloc->existeCle("Dependance.Champ[%d]", n); ++n) {
    std::string nomChamp;
    bloc->lireCleFormatee(nomChamp, "Dependance.Champ[%d]", n);
    Champ_Par** champ = trouveChamp(nomChamp.c_str());
    if (!champ || !*champ) {
      if (estProcesseurMaitre())
        std::cerr << "Probleme : le champ " << nomChamp << " n'existe dans aucun Modele !!!" << std::endl;
      continue;
    }
    // Catches the same holder named twice as well as two holders that currently lead to the same
    // field, so that a field is not gathered and given to the assembler twice.
    const bool deja = std::any_of(ChampsParametres.begin(), ChampsParametres.end(),
                                  [&](Champ_Par** h) { return h == champ || *h == *champ; });
    if (deja) {
      if (estProcesseurMaitre())
        std::cout << "Attention : le champ parametre " << (*champ)->donneNom()
                  << " existe deja dans ChampsParametres !!!" << std::endl;
      continue;
    }
    ChampsParametres.push_back(champ);
  }
}

std::vector<Champ_Par*> ModeleDeCL::donneChampsParametres() const
{
  std::vector<Champ_Par*> champs;
  for (Champ_Par** h : ChampsParametres) champs.push_back(*h);
  return champs;
}

void ModeleDeCL::Activation()
{
  if (!maillage) {
    erreurModeleDeCL("Activation", "le maillage n'existe pas => pas de traitement");
    return;
  }
  if (!champCL) {
    erreurModeleDeCL("Activation", "les Conditions aux Limites : LesCL n'existe pas => pas de traitement");
    return;
  }
  champCL->setPartitionnement(*maillage);
  champCL->alloue();
  // The other processes leave the assembler unnamed, which sends them to the second branch of
  // Resoudre.
  if (estProcesseurMaitre()) {
    std::string n = nomAssembleur();
    if (!bloc || !bloc->existeCle(std::string("Data.Condition_Limite"))) {
      erreurModeleDeCL("Activation", "pas de CLassembleur detecte => pas de traitement");
      // A placeholder name keeps the master in the scattering branch, where the missing block
      // leads to default conditions.
      n = "erreur";
    }
    assembleur.Set_nom(n);
  }
}

void ModeleDeCL::Resoudre()
{
  // Skips the base version and its reset to free conditions, since the scatter below replaces the
  // entries.
  Modele::Resoudre();
  if (!bloc) {
    erreurModeleDeCL("Resoudre", "Il n'y a pas de ManagerDeFichier local => pas de traitement");
    return;
  }
  if (!maillage || !*maillage || !champCL) {
    erreurModeleDeCL("Resoudre", "le maillage : n'existe pas => pas de traitement");
    return;
  }
  Partitionnement* partitionnement = *maillage;
  // The mesh model may have remeshed or repartitioned since the last solve:
  // the field follows the current local mesh (every entry is replaced below).
  champCL->setPartitionnement(partitionnement);
  champCL->alloue();

  if (assembleur.Est_nomme()) {
    const std::string cle = "Data." + assembleur.Get_nom();
    std::unique_ptr<ManagerDeFichier> sous(bloc->existeCle(cle) ? bloc->creeManagerCle(cle) : nullptr);
    if (!sous) erreurModeleDeCL("Resoudre", "pas de CLassembleur detecte => pas de traitement");
    std::unique_ptr<Maillage> global(partitionnement->rassembleMaillage());
    // Owns the gathered fields up to the end of the branch, because the assembler receives plain
    // pointers to them.
    std::vector<std::unique_ptr<ChampDefaut>> sequentiels;
    for (Champ_Par** c : ChampsParametres) sequentiels.emplace_back((*c)->versChampSequentiel());

    // Without its block (or without a gathered mesh) the master still
    // scatters: a CLDefault on every entity of the model's kind.
    std::vector<std::unique_ptr<ConditionLimite>> defauts;
    std::vector<ConditionLimite*> vueDefauts;
    ConditionLimite** table = nullptr;
    const bool lu = sous && global;
    if (lu) {
      std::cout << " --> Initialisation du CLassembleur : " << assembleur.Get_nom() << std::endl;
      assembleur.Set_maillage(global.get());
      assembleur.Set_partitionnement(partitionnement);
      assembleur.Lire_MDF(sous.get());
      for (auto& s : sequentiels)
        if (s) assembleur.Ajoute_Champ(s.get());
      std::cout << " --> Calcul des Conditions Limites via le CLassembleur : " << assembleur.Get_nom() << std::endl;
      table = assembleur.Compute_CL(sous.get());
      // A table of another kind or length than the field's would be read
      // past its end by the scatter.
      const long long attendu = entite == 0 ? static_cast<long long>(global->donneNbNoeuds()) + 1
                                            : static_cast<long long>(global->donneNbElements());
      if (assembleur.Get_typeEntite() != entite || assembleur.Get_nb_cond_lim() != attendu) table = nullptr;
    }
    sous.reset();
    // The zones just read no longer refer to the previous solve's mesh;
    // they refer to this one, which is kept until the next solve.
    if (lu) maillageRassemble = std::move(global);
    // After the move `global` is empty, so the mesh has to be taken from the member in that case.
    Maillage* courant = lu ? maillageRassemble.get() : global.get();
    if (!table && courant) {
      const long long n = entite == 0 ? static_cast<long long>(courant->donneNbNoeuds()) + 1
                                      : static_cast<long long>(courant->donneNbElements());
      for (long long i = 0; i < n; ++i) {
        // `defauts` owns the objects and `vueDefauts` lists their addresses in the array form that
        // distribue takes; both live until the scatter is done.
        defauts.emplace_back(new CLDefault());
        vueDefauts.push_back(defauts.back().get());
      }
      // The address is taken after the loop, since push_back may move the array.
      table = vueDefauts.empty() ? nullptr : vueDefauts.data();
    }
    std::cout << " --> Distribution des CL" << std::endl;
    champCL->distribue(table);
    champCL->synchronise();
  } else {
    if (estProcesseurMaitre()) std::cout << "---> Pas de Creation des Conditions aux Limites" << std::endl;
    // Counterpart of the master's branch: gather the mesh, convert the fields in list order,
    // distribute, synchronise. The results are not used here, but leaving out or reordering a call
    // would break the match with the master.
    std::unique_ptr<Maillage> global(partitionnement->rassembleMaillage());
    for (Champ_Par** c : ChampsParametres) std::unique_ptr<ChampDefaut> s((*c)->versChampSequentiel());
    // The table exists on the master alone, so this side passes null.
    champCL->distribue(nullptr);
    champCL->synchronise();
  }
}

void enregistreModeleDeCL() { new ModeleDeCL(exemplaire); }
