#include "donnees/Donnees.h"

#include "donnees/ManagerDeFichier.h"
#include "utilitaires/Messages.h"

#include <algorithm>
#include <istream>
#include <string>

namespace {

// Indices stay valid for the life of the process: a destroyed object leaves
// a null entry behind rather than shifting the others.
std::vector<donnees*>& registreDonnees()
{
  static std::vector<donnees*> registre;
  return registre;
}

}  // namespace

donnees* donneDonnees(int index)
{
  const auto& registre = registreDonnees();
  if (index < 0 || static_cast<std::size_t>(index) >= registre.size()) return nullptr;
  return registre[static_cast<std::size_t>(index)];
}

donnees::donnees() = default;

donnees::donnees(ManagerDeFichier& source) : manager(std::make_unique<ManagerDeFichier>(source.getNomFichier()))
{
  auto& registre = registreDonnees();
  indexRegistre = static_cast<int>(registre.size());
  registre.push_back(this);
  Avertissement("%d donnees enregistrees\n\n\n", static_cast<int>(registre.size()));
}

donnees::~donnees()
{
  if (indexRegistre >= 0) registreDonnees()[static_cast<std::size_t>(indexRegistre)] = nullptr;
}

namespace {

// Runs `lecture` on the value stream of `cle`: 1 when the key exists, 0
// otherwise (a failed extraction still answers 1).
template <class Lecture>
int litCle(ManagerDeFichier* manager, const char* cle, Lecture lecture, int* depassement = nullptr)
{
  if (!manager || !cle) return 0;
  const std::string chemin = cle;
  if (!manager->existeCle(chemin)) return 0;
  std::istream* flux = manager->ouvreFluxCle(chemin);
  if (!flux) return 0;
  lecture(*flux);
  const int depasse = manager->fermeFlux(chemin.c_str(), flux);
  if (depassement) *depassement = depasse;
  return 1;
}

}  // namespace

int donnees::lireReel(const char* cle, double* cible)
{
  return litCle(manager.get(), cle, [&](std::istream& f) { f >> *cible; });
}

int donnees::lireEntier(const char* cle, int* cible)
{
  return litCle(manager.get(), cle, [&](std::istream& f) { f >> *cible; });
}

int donnees::lireBooleen(const char* cle, bool* cible)
{
  return litCle(manager.get(), cle, [&](std::istream& f) {
    int v = 0;
    if (f >> v) *cible = (v & 0xff) != 0;
  });
}

namespace {

// One blank-delimited word of the value; the bytes the extraction took past
// the value's end (its closing mark) are not part of it.
int litMot(ManagerDeFichier* manager, const char* cle, std::string& mot)
{
  int depasse = 0;
  // Cleared after the extraction, so that a word ending the file still tells
  // how far it went.
  const int lu = litCle(manager, cle, [&](std::istream& f) {
    f >> mot;
    f.clear();
  }, &depasse);
  if (depasse > 0) mot.resize(mot.size() - std::min(mot.size(), static_cast<std::size_t>(depasse)));
  return lu;
}

}  // namespace

int donnees::lireTexte(const char* cle, char* tampon, std::size_t capacite)
{
  std::string mot;
  if (!litMot(manager.get(), cle, mot)) return 0;
  if (capacite > 0) {
    const std::size_t n = std::min(mot.size(), capacite - 1);
    mot.copy(tampon, n);
    tampon[n] = '\0';
  }
  return 1;
}

int donnees::lireChaine(const char* cle, Chaine& cible)
{
  std::string mot;
  if (!litMot(manager.get(), cle, mot)) return 0;
  cible = Chaine(mot);
  return 1;
}

int donnees::lireTableau(const char* cle, int n, double* cible)
{
  if (n <= 0) return 0;
  return litCle(manager.get(), cle, [&](std::istream& f) {
    for (int i = 0; i < n; ++i) f >> cible[i];
  });
}

int donnees::lireListe(const char* cle, std::vector<Chaine>& liste, char separateur)
{
  char tampon[2048] = {};
  const int lu = litCle(manager.get(), cle, [&](std::istream& f) { f.getline(tampon, 260, '}'); });
  if (!lu) return 0;
  liste.clear();
  Chaine texte(tampon);
  texte.supprimeBlancs(true);
  for (Chaine mot = texte.premierMot(separateur); !mot.estVide(); mot = texte.motSuivant(separateur)) {
    mot.supprimeBlancs();
    liste.push_back(mot);
  }
  return 1;
}
