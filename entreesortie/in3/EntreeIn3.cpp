/*
 * Reads mesh counts, a mesh or a field from an ".in3" file on the master process and hands the
 * block work to a NuvFichierIn3. Parse fills the counts, the mesh overload of Lire fills the
 * tables and the field overload fills one field. These operations go through ouvre and ferme, so
 * each one scans the file afresh. Faults found by the block reader wait in its error text until
 * ferme passes them to signaleErreur.
 */
#include "entreesortie/in3/EntreeIn3.h"

#include "champs/sequentiel/Champ.h"
#include "entreesortie/in3/NuvFichierIn3.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Processus.h"

#include <cstdio>
#include <cstring>

const std::string EntreeIn3::type = "EntreeIn3";
const std::string EntreeIn3::extension = ".in3";

// The prototype gets no block reader: fichier stays null, and ouvre returns false on it. The
// objects that creeSiNom creates use the other constructor and own one.
EntreeIn3::EntreeIn3(Exemplaire e) : Entree(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

EntreeIn3::EntreeIn3() : fichier(std::make_unique<NuvFichierIn3>()) {}

EntreeIn3::~EntreeIn3() = default;

Entree* EntreeIn3::creeSiNom(const std::string& nom) const { return nom == type ? new EntreeIn3 : nullptr; }
const std::string& EntreeIn3::donneExtension() const { return extension; }
const std::string& EntreeIn3::donneType() const { return type; }

bool EntreeIn3::ouvre()
{
  if (enErreur() || !fichier) return false;
  fichier->setFileName(donneFichier());
  if (fichier->open(ZelResultFile::lecture)) return true;
  signaleErreur("Erreur : le fichier " + donneFichier() + " est absent ou mal forme\n");
  return false;
}

void EntreeIn3::ferme()
{
  if (!fichier->donneErreur().empty()) signaleErreur(fichier->donneErreur());
  fichier->close();
}

void EntreeIn3::Parse(int)
{
  if (!estProcesseurMaitre()) return;
  if (ouvre()) {
    int nbFaces = 0;
    // The counts read before a missing item are kept.
    const bool complet = fichier->lireDimensions(nbNoeuds, nbElements, nbFaces, nbSommets, dimension);
    // They size the mesh the base builds: the file must hold their values,
    // and it holds tetrahedra only.
    std::string refus = fichier->refusComptes(nbNoeuds, nbElements, nbFaces);
    // Without the whole description, what was read still sizes the mesh.
    const bool aVerifier = complet || nbSommets < 0 || nbSommets > 4 || dimension < 0 || dimension > 3;
    // A complete description must be exactly 4 vertices in dimension 3. An incomplete one passes
    // as long as its values stay within 0..4 and 0..3, so 0 and 0 are accepted, while a complete 3
    // and 2 is refused.
    if (refus.empty() && aVerifier) refus = fichier->refusForme(nbSommets, dimension);
    if (!refus.empty()) signaleErreur(refus);
    if (enErreur()) nbNoeuds = nbElements = nbSommets = dimension = 0;
    ferme();
  }
  std::printf("Nombre de noeuds: %d\n", nbNoeuds);
}

int EntreeIn3::Lire(Maillage* maillage)
{
  if (!maillage || !estProcesseurMaitre() || !ouvre()) return 1;
  fichier->lireMaillage(maillage);
  ferme();
  return 1;
}

int EntreeIn3::Lire(Champ* champ)
{
  if (!champ || !estProcesseurMaitre()) return 1;
  if (std::strncmp(champ->getType(), "P0C_Scalaire", 12) == 0) {
    lireChampP0CScalaire(champ);
    return 1;
  }
  if (!ouvre()) return 1;
  // False with an empty error text means that no block carries the field. Any other failure has
  // its own message, which ferme reports, so one fault is not signalled twice.
  if (!fichier->lireChamp(champ) && fichier->donneErreur().empty())
    signaleErreur("Erreur : le champ " + std::string(champ->getNom()) + " n'existe pas dans le fichier " +
                  donneFichier() + "\n");
  ferme();
  return 1;
}

int EntreeIn3::lireChampP0CScalaire(Champ* champ)
{
  if (!ouvre()) return 1;
  const std::string nom = champ->getNom();
  auto commence = [&](const char* debut) { return nom.compare(0, std::strlen(debut), debut) == 0; };
  struct Cas {
    const char* prefixe;
    const char* cle;
    const char* annonce;  // null: nothing printed
    bool entier;
    bool requise;
  };
  static const Cas table[] = {
      {"Temps", "TEMPS", "REPRISE : Temps =  %g", false, true},
      {"PasDeTemps", "DT", "REPRISE : PasDeTemps =  %g\n", false, true},
      {"Compteur", "INC", "REPRISE : Increment = %d\n", true, true},
      {"TauxRemplissage", "Filling", nullptr, false, false},
  };
  for (const Cas& c : table) {
    if (!commence(c.prefixe)) continue;
    const ZelHeaderItem* item = fichier->findItem(NuvFichierIn3::blocReprise, c.cle, 1);
    if (!item) {
      if (c.requise) {
        std::fprintf(stderr, "Probleme de reprise ...\nLe mot-cle %s est introuvable !\n", c.cle);
        signaleErreur("Erreur : " + donneFichier() + " : reprise impossible sans " + c.cle + "\n");
      }
      break;
    }
    // A double holds every 32-bit integer exactly, so INC loses nothing in v and the cast back to
    // int for "%d" prints the value read.
    const double v = c.entier ? item->asInt() : item->asDouble();
    if (c.annonce) {
      if (c.entier) std::printf(c.annonce, static_cast<int>(v));
      else std::printf(c.annonce, v);
    }
    double* valeurs = champ->getTableauValeurs();
    // The single restart value is copied to each entity of the field; a null table skips the loop.
    for (int i = 0; valeurs && i < champ->getNbEntitesMaillage(); ++i) valeurs[i] = v;
    break;
  }
  ferme();
  return 1;
}

void enregistreEntreeIn3()
{
  static EntreeIn3 prototype(exemplaire);
}
