// Reads two result files back with the project's readers and compares their
// fields entity by entity, the way a user checks that a case gives the same
// results at every process count:
//
//   compare_resultats TYPE BASE_1 BASE_2 TOLERANCE CHAMP...
//
// TYPE is a reader's type (EntreeVtu, EntreePvtu, EntreeVtuB...), each BASE a
// file's name without its extension, each CHAMP "Type:Nom:Composantes" (a
// parallel field type, P1_Scalaire_Par for example). Each file's mesh and
// fields are read on one process; node values are matched by the node's
// coordinates and element values by their vertices' coordinates, since the
// numbering of a file written in pieces depends on the process count. A
// value of file 2 differs when it is more than TOLERANCE times
// max(1, |value of file 1|) away; a value that is not a finite number, in
// either file, always differs. Prints the largest gap of each field and
// "Resultats egaux : oui" (status 0) or "Resultats egaux : non" (status 1).
// Each file is read from its own folder, where the names it links are.
#include <petscsys.h>

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "enregistrement/Enregistrement.h"
#include "entreesortie/Entree.h"
#include "maillage/Maillage.h"
#include "parallele/ContexteParallele.h"
#include "parallele/partitionnement/Partitionnement.h"
#include "tests/cas/EcartValeurs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DescriptionChamp {
  std::string type;
  std::string nom;
  int composantes = 1;
};

using Cle = std::vector<double>;
using nuv::essais::Valeurs;

bool litDescription(const std::string& texte, DescriptionChamp& d)
{
  const auto a = texte.find(':');
  const auto b = texte.find(':', a == std::string::npos ? a : a + 1);
  if (a == std::string::npos || b == std::string::npos) return false;
  d.type = texte.substr(0, a);
  d.nom = texte.substr(a + 1, b - a - 1);
  d.composantes = std::atoi(texte.substr(b + 1).c_str());
  return d.composantes > 0;
}

// The key of entity k of a field: a node's coordinates, the sorted
// coordinates of an element's vertices, or nothing for a constant field.
Cle cle(const Maillage& m, const std::string& type, int k)
{
  Cle c;
  const int d = m.donneDimension();
  if (type.rfind("P1", 0) == 0) {
    const double* x = m.donneX(k);
    c.assign(x, x + d);
  } else if (type.rfind("P0C", 0) != 0) {
    const int* t = m.donneT(k);
    std::vector<Cle> sommets;
    for (int j = 0; j < m.donneNbSommets(); ++j) {
      const double* x = m.donneX(t[j]);
      sommets.emplace_back(x, x + d);
    }
    std::sort(sommets.begin(), sommets.end());
    for (const Cle& s : sommets) c.insert(c.end(), s.begin(), s.end());
  }
  return c;
}

// Every field of the file on one process, by entity key.
bool litFichier(const std::string& type, const std::string& base, const std::vector<DescriptionChamp>& champs,
                std::vector<Valeurs>& valeurs)
{
  std::unique_ptr<Entree> entree(Entree::creeEntree(type));
  if (!entree) {
    std::printf("Erreur : aucun lecteur de type %s\n", type.c_str());
    return false;
  }
  // The names a file links (the mesh of a keyword file) are taken from its
  // folder, as in the run that wrote it.
  const std::filesystem::path chemin(base);
  const std::filesystem::path ici = std::filesystem::current_path();
  if (chemin.has_parent_path()) std::filesystem::current_path(chemin.parent_path());
  struct Retour {
    std::filesystem::path dossier;
    ~Retour() { std::filesystem::current_path(dossier); }
  } retour{ici};
  entree->setNomFichier(chemin.filename().string());
  entree->Parse(1);
  Partitionnement* lu = nullptr;
  entree->Lire(&lu);
  std::unique_ptr<Partitionnement> partitionnement(lu);
  partitionnement->effectue();
  std::unique_ptr<Maillage> maillage(partitionnement->rassembleMaillage());
  if (!maillage) {
    std::printf("Erreur : pas de maillage relu de %s\n", base.c_str());
    return false;
  }
  for (const DescriptionChamp& d : champs) {
    std::unique_ptr<Champ_Par> champ(
        creeChamp_ParVide(partitionnement.get(), d.type.c_str(), d.nom.c_str(), d.composantes, 0));
    if (!champ) {
      std::printf("Erreur : type de champ inconnu %s\n", d.type.c_str());
      return false;
    }
    entree->Lire(static_cast<VChamp*>(champ.get()));
    std::unique_ptr<ChampDefaut> sequentiel(champ->versChampSequentiel());
    Valeurs v;
    const bool noeuds = d.type.rfind("P1", 0) == 0;
    const bool constant = d.type.rfind("P0C", 0) == 0;
    const int premier = noeuds ? 1 : 0;
    const int nombre = constant ? 1
                       : noeuds ? maillage->donneNbNoeuds()
                                : std::min(sequentiel->getNbEntitesMaillage(), maillage->donneNbElementsVolumiques());
    for (int k = premier; k < premier + nombre; ++k) {
      const double* x = sequentiel->getValeursEntite(k);
      if (!v.emplace(cle(*maillage, d.type, k), std::vector<double>(x, x + sequentiel->getNbComposantes())).second) {
        std::printf("Erreur : deux entites de %s ont la meme position\n", d.nom.c_str());
        return false;
      }
    }
    std::printf("%s : %s, %zu valeurs relues\n", base.c_str(), d.nom.c_str(), v.size());
    valeurs.push_back(std::move(v));
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  enregistreExemplaires();
  if (PetscInitialize(&argc, &argv, nullptr, nullptr) != 0) return 1;
  int statut = 1;
  {
    ContexteParallele contexte(0, PETSC_COMM_WORLD);
    contexteParallele = &contexte;
    std::vector<DescriptionChamp> champs;
    bool arguments = argc >= 6;
    for (int i = 5; i < argc && arguments; ++i) {
      champs.emplace_back();
      arguments = litDescription(argv[i], champs.back());
    }
    std::vector<Valeurs> premier, second;
    if (!arguments) {
      std::printf("usage : compare_resultats TYPE BASE_1 BASE_2 TOLERANCE Type:Nom:Composantes...\n");
    } else if (litFichier(argv[1], argv[2], champs, premier) && litFichier(argv[1], argv[3], champs, second)) {
      const double tolerance = std::atof(argv[4]);
      bool egaux = true;
      for (std::size_t c = 0; c < champs.size(); ++c) {
        const nuv::essais::Ecart ecart = nuv::essais::ecartValeurs(premier[c], second[c]);
        std::printf("Ecart maximal de %s : %.3g%s\n", champs[c].nom.c_str(), ecart.maximal,
                    ecart.memesEntites ? "" : " (entites differentes)");
        if (ecart.nonFinies > 0)
          std::printf("Erreur : %d valeurs de %s ne sont pas des nombres finis\n", ecart.nonFinies,
                      champs[c].nom.c_str());
        egaux = egaux && ecart.egal(tolerance);
      }
      std::printf("Resultats egaux : %s\n", egaux ? "oui" : "non");
      statut = egaux ? 0 : 1;
    }
    contexteParallele = nullptr;
  }
  PetscFinalize();
  return statut;
}
