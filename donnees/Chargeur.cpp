#include "donnees/Chargeur.h"

#include "donnees/BaliseKWD.h"
#include "donnees/BaliseKWDC.h"
#include "donnees/BaliseXML.h"
#include "donnees/NoeudCle.h"
#include "utilitaires/Processus.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/LectureFlux.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <vector>

int verbeuxDonnees()
{
  return estProcesseurMaitre() ? modeVerbeuxDonnees : 0;
}

// ---------------------------------------------------------------------------
// Syntax cache

namespace {

using FabriqueSyntaxe = std::unique_ptr<mdf::Balise> (*)();

// The syntaxes known by type name (exact, case-sensitive comparison).
const std::pair<const char*, FabriqueSyntaxe> syntaxesConnues[] = {
  {"kwd", +[]() -> std::unique_ptr<mdf::Balise> { return std::make_unique<mdf::BaliseKWD>(); }},
  {"kwdc", +[]() -> std::unique_ptr<mdf::Balise> { return std::make_unique<mdf::BaliseKWDC>(); }},
  {"xml", +[]() -> std::unique_ptr<mdf::Balise> { return std::make_unique<mdf::BaliseXML>(); }},
};

std::map<std::string, std::unique_ptr<mdf::Balise>>& cacheSyntaxes()
{
  static std::map<std::string, std::unique_ptr<mdf::Balise>> cache;
  return cache;
}

// The text after the last "." of a file name; a name without "." is its own
// extension.
std::string extension(const std::string& nom)
{
  const std::size_t point = nom.rfind('.');
  return point == std::string::npos ? nom : nom.substr(point + 1);
}

}  // namespace

mdf::Balise* syntaxePour(const std::string& type)
{
  auto& cache = cacheSyntaxes();
  auto trouve = cache.find(type);
  if (trouve != cache.end()) return trouve->second.get();
  for (const auto& [nom, fabrique] : syntaxesConnues) {
    if (type == nom) {
      mdf::Balise* syntaxe = (cache[type] = fabrique()).get();
      modeVerbeuxDonnees = modeVerbeux ? 1 : 0;
      return syntaxe;
    }
  }
  return nullptr;
}

void videSyntaxes()
{
  cacheSyntaxes().clear();
}

// ---------------------------------------------------------------------------
// Loading

namespace {

// The files being loaded, from the data file down to the link being read. A
// link to one of them would include itself forever; it is refused.
std::vector<std::string>& chaineChargement()
{
  static std::vector<std::string> chaine;
  return chaine;
}

// One name per file whatever the spelling of the path ("a.kwd", "./a.kwd").
std::string identiteFichier(const std::string& nom)
{
  std::error_code erreur;
  const std::filesystem::path chemin = std::filesystem::weakly_canonical(nom, erreur);
  return erreur ? nom : chemin.string();
}

class MaillonChargement {
public:
  explicit MaillonChargement(std::string identite) { chaineChargement().push_back(std::move(identite)); }
  ~MaillonChargement() { chaineChargement().pop_back(); }
  MaillonChargement(const MaillonChargement&) = delete;
  MaillonChargement& operator=(const MaillonChargement&) = delete;
};

// The bytes [debut, fin) of the stream; its position and state are restored.
std::string relitOctets(std::istream& flux, std::int32_t debut, std::int32_t fin)
{
  if (fin <= debut || debut < 0) return std::string();
  const std::ios::iostate etat = flux.rdstate();
  flux.clear();
  const std::streampos position = flux.tellg();
  std::string octets(static_cast<std::size_t>(fin - debut), '\0');
  flux.seekg(debut);
  flux.read(octets.data(), static_cast<std::streamsize>(octets.size()));
  octets.resize(static_cast<std::size_t>(std::max<std::streamsize>(flux.gcount(), 0)));
  flux.clear();
  flux.seekg(position);
  flux.setstate(etat);
  return octets;
}

}  // namespace

std::unique_ptr<NoeudCle> creeArbreCle(const std::string& nomFichier, const std::string& type)
{
  auto racine = std::make_unique<NoeudCle>();
  chargeFichier(racine.get(), nomFichier, type);
  return racine;
}

void chargeFichier(NoeudCle* noeud, const std::string& nomFichier, const std::string& type)
{
  if (verbeuxDonnees() == 1) std::cout << "Chargement de '" << nomFichier << "' ... ";
  noeud->setFichier(nomFichier);

  std::string typeEffectif = type;
  mdf::Balise* syntaxe = type.empty() ? nullptr : syntaxePour(type);
  if (!syntaxe) {
    typeEffectif = extension(nomFichier);
    syntaxe = syntaxePour(typeEffectif);
  }
  if (!syntaxe) {
    if (verbeuxDonnees() == 1) std::cout << "aucun type correspondant" << std::endl;
    return;
  }
  if (verbeuxDonnees() == 1) std::cout << "type " << typeEffectif << std::endl;

  std::string identite = identiteFichier(nomFichier);
  const auto& chaine = chaineChargement();
  if (std::find(chaine.begin(), chaine.end(), identite) != chaine.end()) {
    if (estProcesseurMaitre())
      std::cout << "Erreur : inclusion circulaire du fichier '" << nomFichier
                << "' : le lien est ignoré" << std::endl;
    return;
  }

  std::ifstream flux(nomFichier, std::ios::in | std::ios::binary);
  if (!flux) {
    if (verbeuxDonnees() == 1) std::cout << "fichier '" << nomFichier << "' introuvable" << std::endl;
    return;
  }
  MaillonChargement maillon(std::move(identite));
  lireEnfants(syntaxe, noeud, flux);
  noeud->setContenuLu(true);
}

std::unique_ptr<NoeudCle> lireNoeud(mdf::Balise* syntaxe, std::istream& flux)
{
  do {
    if (!syntaxe->lit(flux)) return nullptr;
  } while (!syntaxe->estChamp());
  if (syntaxe->estFermante()) return nullptr;

  auto noeud = std::make_unique<NoeudCle>(syntaxe->donneCle(), std::string(), syntaxe->donneFin() + 1, 0);
  const bool lien = syntaxe->estLien();
  const std::string typeLien = syntaxe->donneLien();
  lireEnfants(syntaxe, noeud.get(), flux);
  noeud->setFin(syntaxe->donneDebut());

  // A link loads its file once its own closing tag is read; the enclosing
  // reading then goes on from its own stream position.
  if (lien) {
    const std::string nomLien = premierMot(relitOctets(flux, noeud->donneDebut(), noeud->donneFin()));
    if (!nomLien.empty()) chargeFichier(noeud.get(), nomLien, typeLien);
  }
  return noeud;
}

void lireEnfants(mdf::Balise* syntaxe, NoeudCle* noeud, std::istream& flux)
{
  while (std::unique_ptr<NoeudCle> enfant = lireNoeud(syntaxe, flux)) noeud->ajouteEnfant(std::move(enfant));
}

// ---------------------------------------------------------------------------
// Saving

namespace {

// One save, with the saves of the linked files it leads to, is one
// transaction: every file is first written beside its target (name + "~"),
// reading the values from the files as they were; only when all are written
// do the renames replace the targets, and only then do the nodes take their
// new offsets. A failed save thus leaves the files and the tree consistent,
// and a file linked twice (two links to one include) is read from its old
// text both times and replaced once.
struct MiseAJour {
  NoeudCle* noeud;
  bool decalage;  // new offsets; else only the temporary mark is cleared
  std::int32_t debut;
  std::int32_t fin;
};

struct Transaction {
  std::vector<std::pair<std::string, std::string>> renommages;  // (from, to), in order
  std::vector<std::string> temporaires;                          // deleted at the end
  std::vector<MiseAJour> misesAJour;
  bool echec = false;
};

Transaction*& transactionEnCours()
{
  static Transaction* transaction = nullptr;
  return transaction;
}

class PorteeTransaction {
public:
  PorteeTransaction()
  {
    if (!transactionEnCours()) {
      transactionEnCours() = &locale_;
      externe_ = true;
    }
  }
  ~PorteeTransaction()
  {
    if (externe_) transactionEnCours() = nullptr;
  }
  PorteeTransaction(const PorteeTransaction&) = delete;
  PorteeTransaction& operator=(const PorteeTransaction&) = delete;
  bool externe() const { return externe_; }
  Transaction& transaction() { return *transactionEnCours(); }

private:
  Transaction locale_;
  bool externe_ = false;
};

// Every writer runs inside a transaction (PorteeTransaction).
void noteMiseAJour(const MiseAJour& m)
{
  transactionEnCours()->misesAJour.push_back(m);
}

void noteRenommage(const std::string& de, const std::string& vers)
{
  Transaction* t = transactionEnCours();
  for (const auto& r : t->renommages)
    if (r.second == vers) return;
  t->renommages.emplace_back(de, vers);
}

void noteEchec(const std::string& message)
{
  if (estProcesseurMaitre()) std::cout << message << std::endl;
  transactionEnCours()->echec = true;
}

// The bytes [debut, fin) of a file, or false when they cannot all be read.
bool lisOctetsFichier(const std::string& nom, std::int32_t debut, std::int32_t fin, std::string& octets)
{
  octets.clear();
  if (fin <= debut) return true;
  std::ifstream flux(nom, std::ios::in | std::ios::binary);
  if (!flux || debut < 0) return false;
  octets.resize(static_cast<std::size_t>(fin - debut));
  flux.seekg(debut);
  flux.read(octets.data(), static_cast<std::streamsize>(octets.size()));
  return flux.gcount() == static_cast<std::streamsize>(octets.size());
}

std::int32_t positionEcriture(std::ostream& flux)
{
  return static_cast<std::int32_t>(flux.tellp());
}

// Ends the outermost save: renames, then new offsets, then the temporary
// files, whose values are now in the saved files.
bool termineTransaction(Transaction& t)
{
  if (t.echec) return false;
  for (const auto& [de, vers] : t.renommages) {
    std::error_code erreur;
    std::filesystem::rename(de, vers, erreur);
    if (erreur) {
      if (estProcesseurMaitre())
        std::cout << "Erreur : le fichier '" << vers << "' n'a pas pu etre remplace" << std::endl;
      return false;
    }
  }
  for (const MiseAJour& m : t.misesAJour) {
    m.noeud->setDansTemporaire(false);
    if (m.decalage) {
      m.noeud->setDebut(m.debut);
      m.noeud->setFin(m.fin);
    }
  }
  for (const std::string& temporaire : t.temporaires) {
    std::error_code erreur;
    std::filesystem::remove(temporaire, erreur);
  }
  return true;
}

}  // namespace

bool sauveArbre(const std::string& nomFichier, NoeudCle* noeud)
{
  PorteeTransaction portee;
  const std::string source = noeud->donneFichier();
  const std::string secours = nomFichier + "~";
  mdf::Balise* syntaxe = syntaxePour(extension(nomFichier));
  if (!syntaxe) syntaxe = syntaxePour("kwd");

  std::ofstream flux(secours, std::ios::out | std::ios::binary | std::ios::trunc);
  if (flux) {
    syntaxe->entete(flux);
    ecrireEnfants(syntaxe, flux, source, noeud, std::string());
    syntaxe->pied(flux);
    flux.close();
  }
  if (!flux) {
    noteEchec("Erreur : le fichier '" + nomFichier + "' n'a pas pu etre sauve");
  } else {
    noteRenommage(secours, nomFichier);
    portee.transaction().temporaires.push_back(nomFichier + ".tmp");
  }
  if (!portee.externe()) return static_cast<bool>(flux);
  return termineTransaction(portee.transaction());
}

void ecrireEnfants(mdf::Balise* syntaxe, std::ostream& flux, const std::string& source, NoeudCle* noeud,
                   const std::string& indentation)
{
  // Children go back in file order; the node is left unsorted and will be
  // sorted again by its next lookup.
  noeud->ordreParInsertion(true);
  noeud->trie();
  noeud->ordreParInsertion(false);
  for (int i = 0; i < noeud->nombreEnfants(); ++i) {
    flux << indentation;
    ecrireNoeud(syntaxe, flux, source, noeud->donneEnfant(i), indentation);
    flux << '\n';
  }
}

void ecrireNoeud(mdf::Balise* syntaxe, std::ostream& flux, const std::string& source, NoeudCle* noeud,
                 const std::string& indentation)
{
  PorteeTransaction portee;
  const bool lien = !noeud->donneFichier().empty();
  if (lien)
    syntaxe->ouvreLien(flux, noeud->donneNom(), "auto");
  else
    syntaxe->ouvre(flux, noeud->donneNom());
  const std::int32_t debut = positionEcriture(flux);

  if (lien && !noeud->estDansTemporaire()) {
    flux << ' ' << noeud->donneFichier() << ' ';
    // Only a file that a syntax parsed is written back from its subtree: a
    // mesh file, a missing file or a refused include has no subtree that
    // could stand for its content.
    if (noeud->estContenuLu()) sauveArbre(noeud->donneFichier(), noeud);
  } else if (noeud->nombreEnfants() > 0) {
    flux << '\n';
    ecrireEnfants(syntaxe, flux, source, noeud, indentation + "   ");
  } else if (lien) {
    // The linked file's new text waits in its temporary file, which replaces
    // the file when the save ends.
    noteRenommage(noeud->donneFichier() + ".tmp", noeud->donneFichier());
    noteMiseAJour({noeud, false, 0, 0});
    flux << ' ' << noeud->donneFichier() << ' ';
    syntaxe->ferme(flux);
    if (portee.externe()) termineTransaction(portee.transaction());
    return;
  } else {
    std::string octets;
    const std::string origine = noeud->estDansTemporaire() ? source + ".tmp" : source;
    if (!lisOctetsFichier(origine, noeud->donneDebut(), noeud->donneFin(), octets))
      noteEchec("Erreur : la valeur de la cle '" + noeud->donneNom() + "' n'a pas pu etre relue dans '" + origine +
                "'");
    flux << ' ' << octets << ' ';
  }

  noteMiseAJour({noeud, true, debut, positionEcriture(flux)});
  if (noeud->nombreEnfants() > 0) flux << indentation;
  syntaxe->ferme(flux);
  if (portee.externe()) termineTransaction(portee.transaction());
}
