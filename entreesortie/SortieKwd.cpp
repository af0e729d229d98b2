/*
 * Writes each field as keyword text the moment it arrives, so nothing is retained between fields.
 * The mesh goes into a second temporary, which ecrireMaillage completes and fichierMaillage holds
 * until fermer. A mesh failure travels in maillageRefuse, so that fermer gives up the text as
 * well. Precision and notation must be set after ouvrir and before the mesh, because the mesh file
 * copies them from the text stream.
 */
#include "entreesortie/SortieKwd.h"

#include "champs/parallele/Champ_Par.h"
#include "champs/sequentiel/Champ.h"
#include "maillage/Maillage.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Processus.h"

#include <petscsys.h>

#include <cstdio>
#include <limits>
#include <ostream>

const std::string SortieKwd::type = "SortieKwd";
const std::string SortieKwd::extension = ".kwd";

SortieKwd::SortieKwd(Exemplaire e) : Sortie(e)
{
  if (modeVerbeux) std::printf("%s\n", type.c_str());
}

SortieKwd::SortieKwd() = default;

SortieKwd::~SortieKwd() = default;

Sortie* SortieKwd::creeSiNom(const std::string& nom) const { return nom == type ? new SortieKwd : nullptr; }
const std::string& SortieKwd::donneExtension() const { return extension; }
const std::string& SortieKwd::donneType() const { return type; }

int SortieKwd::ouvrir(const std::string& base)
{
  // The base opening comes first because the stream does not exist before it. A precision set
  // later replaces this one.
  Sortie::ouvrir(base);
  // The files are read back: every real with the digits that restore it.
  if (std::ostream* flux = donneFlux()) flux->precision(std::numeric_limits<double>::max_digits10);
  return 0;
}

int SortieKwd::ecrireChampPar(Champ_Par* champ)
{
  // This return skips the gather, so a null field must be null on every process, or the others
  // would wait in it.
  if (!champ) return 1;
  std::ostream* flux = donneFlux();
  if (flux) {
    *flux << *champ << '\n';
    return 1;
  }
  // The other processes take part in the gather; their stream writes
  // nowhere.
  std::ostream nulle(nullptr);
  nulle << *champ;
  return 1;
}

int SortieKwd::ecrireChamp(Champ* champ)
{
  std::ostream* flux = donneFlux();
  if (!flux || !champ) return 1;
  *flux << "\n\n{ " << champ->getNom() << "= ";
  champ->ecrire(*flux);
  *flux << "\n }\n";
  return 1;
}

int SortieKwd::ecrireMaillage(Maillage* maillage)
{
  std::ostream* flux = donneFlux();
  if (!flux || !maillage) return 0;
  const std::string nomMaillage = nomFichier + ".t";
  *flux << "{ M: " << nomMaillage << " }\n";

  // One temporary at a time: a second mesh replaces the first.
  fichierMaillage.reset();
  // The reset above matters: assignment alone would build the new temporary while the old one for
  // the same name still existed.
  fichierMaillage = std::make_unique<FichierAtomique>(nomMaillage);
  FichierAtomique& fichier = *fichierMaillage;
  std::ostream& t = fichier.flux();
  // The flags carry the fixed or scientific notation and the precision its digits, so both files
  // show reals alike.
  t.flags(flux->flags());
  t.precision(flux->precision());
  const int n = maillage->donneNbNoeuds(), d = maillage->donneDimension();
  const int e = maillage->donneNbElementsVue(), v = maillage->donneNbSommets();
  t << n << ' ' << d << ' ' << e << ' ' << v << " \n";
  for (int k = 1; k <= n; ++k) {
    const double* x = maillage->donneX(k);
    for (int j = 0; j < d; ++j) t << x[j] << ' ';
    t << '\n';
  }
  t << '\n';
  for (int i = 0; i < e; ++i) {
    const int* ligne = maillage->donneT(i);
    for (int j = 0; j < v; ++j) t << static_cast<unsigned>(ligne[j]) << ' ';
    t << '\n';
  }
  // Only completes the temporary; the previous mesh stays in place until fermer renames this one.
  if (!fichier.ouvert() || !fichier.prepare()) {
    std::printf("Attention : impossible d'ecrire le fichier %s\n", nomMaillage.c_str());
    signaleEchecEcriture(nomMaillage, fichier.donneErreurSysteme());
    fichierMaillage.reset();
    maillageRefuse = true;
  }
  return 1;
}

int SortieKwd::fermer()
{
  // The text names its mesh file: a text without its mesh, or a mesh under
  // the previous text, would not read back as one output.
  if (maillageRefuse) {
    // The error is 0 because the system's reason belongs to the mesh, which ecrireMaillage has
    // already recorded as the first failure.
    if (donneFlux()) {
      std::printf("Attention : impossible d'ecrire le fichier %s%s\n", nomFichier.c_str(), extension.c_str());
      signaleEchecEcriture(nomFichier + extension, 0);
    }
    abandonneFichier();
    return 0;
  }
  // The text is completed before the mesh is renamed, so a failure here leaves both previous files
  // untouched.
  if (!prepareFichier()) {
    fichierMaillage.reset();
    return 0;
  }
  if (fichierMaillage && !fichierMaillage->remplace()) {
    std::printf("Attention : impossible d'ecrire le fichier %s.t\n", nomFichier.c_str());
    signaleEchecEcriture(nomFichier + ".t", fichierMaillage->donneErreurSysteme());
    fichierMaillage.reset();
    abandonneFichier();
    return 0;
  }
  fichierMaillage.reset();
  installeFichier();
  return 0;
}

void enregistreSortieKwd()
{
  // Being static, the prototype is built and registered on the first call only and lives until the
  // program ends.
  static SortieKwd prototype(exemplaire);
}
