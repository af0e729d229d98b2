#include "modeles/Modele.h"

#include "donnees/ClesJamaisLues.h"
#include "donnees/ManagerDeFichier.h"
#include "donnees/NoeudCle.h"
#include "utilitaires/Messages.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using TableModeles = std::map<std::string, Modele*>;

// Instance name -> model, owning the models. Absent (null) after
// detruitModeles until the next creation; kept behind a plain pointer so that
// nothing is destroyed behind the lifecycle's back at exit.
TableModeles* registreModeles = nullptr;

void creeRegistres()
{
  registreTypesModeles();
  if (registreModeles == nullptr) registreModeles = new TableModeles;
}

bool bavardRacine()
{
  return estProcesseurRacine() && modeVerbeux;
}

// A block that became no model but holds a key "type" written with other
// letter case than Type: most likely a model whose type key is miswritten.
// The search for models goes on inside it, where a field's own Type would
// be taken for the model's; a type that does not exist there names this
// block instead.
struct BlocSansType {
  std::string chemin;
  std::string cle;
  std::string fichier;
  std::int32_t position = 0;  // of the key's value in that file
};

bool typeMalEcrit(const std::string& nom)
{
  static const std::string type = "Type";
  if (nom == type || nom.size() != type.size()) return false;
  for (std::size_t i = 0; i < nom.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(nom[i])) != std::tolower(static_cast<unsigned char>(type[i])))
      return false;
  return true;
}

bool chercheBlocSansType(ManagerDeFichier* bloc, const std::string& chemin, BlocSansType& trouve)
{
  const NoeudCle* noeud = bloc->donneNoeudCle();
  if (noeud == nullptr) return false;
  for (int i = 0; i < noeud->nombreEnfants(); ++i) {
    const NoeudCle* enfant = noeud->donneEnfant(i);
    if (!enfant || !enfant->estDuFichier() || !typeMalEcrit(enfant->donneNom())) continue;
    trouve = {chemin, enfant->donneNom(), bloc->getNomFichier(), enfant->donneDebut()};
    return true;
  }
  return false;
}

Modele* creeModeleDans(ManagerDeFichier* bloc, const BlocSansType* englobant)
{
  creeRegistres();
  if (!bloc->existeCle("Type")) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, "Type");
  if (bavardRacine()) {
    std::printf("Modele %d cree :", static_cast<int>(registreModeles->size()) + 1);
    marqueLigneOuverte(true);
  }

  Modele* prototype = registreTypesModeles().trouve(type);
  if (prototype == nullptr && englobant)
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le bloc %s n'a pas de cle Type mais une cle %s (%s, ligne %d) : les noms de cles "
                         "distinguent les majuscules, ecrivez Type\n",
                         englobant->chemin.c_str(), englobant->cle.c_str(), englobant->fichier.c_str(),
                         ligneDansFichier(englobant->fichier, englobant->position));
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le type de modele %s n'existe pas dans NuvLib!!!\n",
                         type.c_str());
  Modele* modele = prototype->CloneMDF(bloc);
  if (!registreModeles->emplace(modele->donneNom(), modele).second)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le modele %s existe deja!!!\n", modele->donneNom());
  return modele;
}

void creeModelesDans(ManagerDeFichier* bloc, const std::string& prefixe, const BlocSansType* englobant)
{
  creeRegistres();
  NoeudCle* noeud = bloc->donneNoeudCle();
  if (noeud == nullptr) return;
  if (!noeud->estTrieParNom()) noeud->trie();
  // The children are sorted by name (equal names adjacent, in file order):
  // the i-th block of a name is reached as "name[i]". The names come from the
  // data file, so the paths are given already expanded.
  std::string precedent;
  int occurrence = 0;
  for (int k = 0; k < noeud->nombreEnfants(); ++k) {
    const std::string nomEnfant = noeud->donneEnfant(k)->donneNom();
    if (k == 0 || nomEnfant != precedent) {
      occurrence = 0;
      precedent = nomEnfant;
    } else {
      ++occurrence;
    }
    const std::string chemin = occurrence == 0 ? nomEnfant : nomEnfant + "[" + std::to_string(occurrence) + "]";
    ManagerDeFichier* sousBloc = bloc->creeManagerCle(chemin);
    // A name that cannot be written as a path (a "." in it) designates no key.
    if (sousBloc == nullptr) continue;
    Modele* modele = creeModeleDans(sousBloc, englobant);
    if (modele == nullptr) {
      BlocSansType sansType;
      const std::string cheminComplet = prefixe + chemin;
      const bool malEcrit = englobant == nullptr && chercheBlocSansType(sousBloc, cheminComplet, sansType);
      creeModelesDans(sousBloc, cheminComplet + ".", malEcrit ? &sansType : englobant);
      delete sousBloc;
    } else if (bavardRacine()) {
      std::printf(" \t%s done !\n", modele->getType());
      marqueLigneOuverte(false);
    }
  }
}

}  // namespace

RegistreParNom<Modele>& registreTypesModeles()
{
  // On the heap and never freed: prototypes stay reachable until the end.
  static RegistreParNom<Modele>* registre = new RegistreParNom<Modele>;
  return *registre;
}

Modele::Modele(Exemplaire, const char* type)
{
  creeRegistres();
  registreTypesModeles().insere(type, this);
  if (modeVerbeux) std::printf("Modele : ");
}

Modele::Modele(ManagerDeFichier* bloc_) : bloc(bloc_)
{
  if (bloc->existeCle("Nom")) {
    bloc->lireCleFormatee(nom, "Nom");
  } else {
    const char* nomCle = bloc->donneNomCle();
    nom = nomCle ? nomCle : "";
  }
  if (bloc->existeCle("Affichage")) bloc->lireCleFormatee(affichage, "Affichage");
  std::printf(" %s... ", nom.c_str());
  marqueLigneOuverte(true);
}

Modele::Modele() = default;

Modele::~Modele() = default;

void Modele::Resoudre()
{
  if (estProcesseurMaitre() && modeVerbeux && affichage == 1)
    std::printf("\nResolution du modele : \n               Nom= %s\n               Type= %s\n", nom.c_str(), getType());
}

Champ_Par** Modele::donneChamp(const char*)
{
  return nullptr;
}

Geometre** Modele::donneGeometre(const char*)
{
  return nullptr;
}

Partitionnement** Modele::donneMaillage(const char*, ModeleDeChamps*)
{
  return nullptr;
}

Modele* creeModele(ManagerDeFichier* bloc)
{
  return creeModeleDans(bloc, nullptr);
}

void creeModeles(ManagerDeFichier* bloc)
{
  creeModelesDans(bloc, "", nullptr);
}

Modele* creeModeleParDefaut(const char* type)
{
  Modele* prototype = registreTypesModeles().trouve(type);
  if (prototype == nullptr)
    ErreurFatale("Probleme : le type de modele %s n'existe pas dans NuvLib!!!\n", type);
  return prototype->Clone();
}

void miseEnRelationDesModeles()
{
  if (bavardRacine()) std::printf("\n");
  if (registreModeles == nullptr) return;
  for (auto& [nom, modele] : *registreModeles) {
    if (bavardRacine()) {
      std::printf("Mise en relation du modele : %s ... ", nom.c_str());
      marqueLigneOuverte(true);
    }
    modele->MiseEnRelation();
    if (bavardRacine()) std::printf("effectue ! \n");
    marqueLigneOuverte(false);
  }
}

void activationDesModeles()
{
  if (bavardRacine()) std::printf("\n");
  if (registreModeles == nullptr) return;
  // The kind of a model is the exact text of its type: a class derived from a
  // restart or mesh model with a type name of its own goes with the others.
  auto estDuType = [](const Modele* modele, const char* type) { return std::strcmp(modele->getType(), type) == 0; };
  for (auto& [nom, modele] : *registreModeles)
    if (estDuType(modele, "ModeleReprise")) modele->Activation();
  for (auto& [nom, modele] : *registreModeles)
    if (estDuType(modele, "ModeleMaillage")) modele->Activation();
  for (auto& [nom, modele] : *registreModeles) {
    if (bavardRacine()) {
      std::printf("Activation du modele : %s ... ", nom.c_str());
      marqueLigneOuverte(true);
    }
    if (!estDuType(modele, "ModeleMaillage") && !estDuType(modele, "ModeleReprise")) {
      modele->Activation();
      if (bavardRacine()) std::printf("effectue ! \n");
      marqueLigneOuverte(false);
    }
  }
}

Modele* trouveModele(const char* nom)
{
  if (registreModeles == nullptr) return nullptr;
  auto it = registreModeles->find(nom);
  return it == registreModeles->end() ? nullptr : it->second;
}

bool existeModele(const char* nom)
{
  return trouveModele(nom) != nullptr;
}

void detruitModele(Modele* modele)
{
  if (modele == nullptr) return;
  if (registreModeles != nullptr) {
    // Only the entry that holds this very model: another model of the same
    // name stays registered and owned.
    auto it = registreModeles->find(modele->donneNom());
    if (it != registreModeles->end() && it->second == modele) registreModeles->erase(it);
  }
  delete modele;
}

void detruitModeles()
{
  if (registreModeles == nullptr) return;
  for (auto& [nom, modele] : *registreModeles) {
    delete modele;
    modele = nullptr;
  }
  delete registreModeles;
  registreModeles = nullptr;
}

void verifieLiberationModeles()
{
  if (registreModeles != nullptr && !registreModeles->empty()) {
    if (estProcesseurRacine()) {
      std::printf("Probleme de liberation memoire !!! : %d Modele(s) non libere(s) !!!\n",
                  static_cast<int>(registreModeles->size()));
      for (const auto& [nom, modele] : *registreModeles) std::printf("\t -%s\n", nom.c_str());
    }
  } else if (bavardRacine()) {
    std::printf("Bravo tu as bien libere la memoire. 1 bon point. \n");
  }
}

Champ_Par** trouveChamp(const char* nom)
{
  if (registreModeles == nullptr) return nullptr;
  for (auto& [nomModele, modele] : *registreModeles)
    if (Champ_Par** champ = modele->donneChamp(nom)) return champ;
  return nullptr;
}

bool existeChamp(const char* nom)
{
  return trouveChamp(nom) != nullptr;
}

Geometre** trouveGeometre(const char* nom)
{
  if (registreModeles == nullptr) return nullptr;
  for (auto& [nomModele, modele] : *registreModeles)
    if (Geometre** geometre = modele->donneGeometre(nom)) return geometre;
  return nullptr;
}

Partitionnement** trouveMaillage(const char* nom, ModeleDeChamps* demandeur)
{
  if (registreModeles == nullptr) return nullptr;
  for (auto& [nomModele, modele] : *registreModeles)
    if (Partitionnement** partitionnement = modele->donneMaillage(nom, demandeur)) return partitionnement;
  return nullptr;
}
