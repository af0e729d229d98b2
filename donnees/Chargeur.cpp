#include "donnees/Chargeur.h"

#include "donnees/BaliseKWD.h"
#include "donnees/BaliseKWDC.h"
#include "donnees/BaliseXML.h"
#include "donnees/NoeudCle.h"
#include "donnees/Collectif.h"
#include "donnees/ManagerDeFichier.h"
#include "utilitaires/EcritureAtomique.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/LectureFlux.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <unordered_map>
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

namespace {

// The syntax that reads a file named `nom` linked with the type `type`: the
// type's own when it names one, else the file extension's; null for none.
mdf::Balise* syntaxeDuLien(const std::string& type, const std::string& nom)
{
  mdf::Balise* syntaxe = type.empty() ? nullptr : syntaxePour(type);
  return syntaxe ? syntaxe : syntaxePour(extension(nom));
}

// The type name of a cached syntax object.
std::string nomSyntaxe(const mdf::Balise* syntaxe)
{
  for (const auto& [type, objet] : cacheSyntaxes())
    if (objet.get() == syntaxe) return type;
  return std::string();
}

// A new reader of the same syntax (the cached one keeps reading state).
std::unique_ptr<mdf::Balise> nouvelleSyntaxeComme(const mdf::Balise* syntaxe)
{
  const std::string type = nomSyntaxe(syntaxe);
  for (const auto& [nom, fabrique] : syntaxesConnues)
    if (type == nom) return fabrique();
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading

namespace {

// The files being loaded, from the data file down to the link being read. A
// link to one of them would include itself forever; it is refused.
// (Canonical path, name as written) of each.
std::vector<std::pair<std::string, std::string>>& chaineChargement()
{
  static std::vector<std::pair<std::string, std::string>> chaine;
  return chaine;
}

// Nesting depth of the keys being read, across included files.
int& profondeurChargement()
{
  static int profondeur = 0;
  return profondeur;
}

// Whether the loader follows links (reading a temporary file, it does not).
bool& suitLiensChargement()
{
  static bool suit = true;
  return suit;
}

// The brace depth of the syntax when each file of the chain started.
std::vector<int>& profondeursDebut()
{
  static std::vector<int> profondeurs;
  return profondeurs;
}

class MaillonChargement {
public:
  MaillonChargement(std::string identite, const std::string& nom, int profondeur)
  {
    chaineChargement().emplace_back(std::move(identite), nom);
    profondeursDebut().push_back(profondeur);
  }
  ~MaillonChargement()
  {
    chaineChargement().pop_back();
    profondeursDebut().pop_back();
  }
  MaillonChargement(const MaillonChargement&) = delete;
  MaillonChargement& operator=(const MaillonChargement&) = delete;
};

class NiveauChargement {
public:
  NiveauChargement() { ++profondeurChargement(); }
  ~NiveauChargement() { --profondeurChargement(); }
  NiveauChargement(const NiveauChargement&) = delete;
  NiveauChargement& operator=(const NiveauChargement&) = delete;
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

void refuseLien(const std::string& message)
{
  if (estProcesseurMaitre()) std::cout << message << std::endl;
  liensRefuses().push_back({message, true});
}

// Why the last lireNoeud gave no node: a closing tag, or the end of the input.
enum class FinLecture { Fermante, FinEntree };
FinLecture& derniereFinLecture()
{
  static FinLecture fin = FinLecture::FinEntree;
  return fin;
}

// The line (from 1) of the byte at `position` of the stream, whose read
// position and state are restored. Only an error message needs it.
int ligneDe(std::istream& flux, std::int32_t position)
{
  const std::string avant = relitOctets(flux, 0, position);
  return 1 + static_cast<int>(std::count(avant.begin(), avant.end(), '\n'));
}

const std::string& fichierEnLecture()
{
  static const std::string aucun;
  return chaineChargement().empty() ? aucun : chaineChargement().back().second;
}

// The link being followed: its key, and the stream and offset of its tag in
// the including file; no stream for the file a load starts from. A refusal
// of the linked file names the line to correct.
struct LienSuivi {
  std::string cle;
  std::istream* flux = nullptr;
  std::int32_t position = 0;
};
LienSuivi& lienSuivi()
{
  static LienSuivi lien;
  return lien;
}

// A refusal of the file a link names: "Erreur : <quoi>, inclus par la cle
// <K> du fichier '<g>', ligne <n> : le lien est ignore". (The line is
// counted only here: a load follows many links.)
void refuseFichierLie(const std::string& quoi)
{
  const LienSuivi& lien = lienSuivi();
  std::string lieu;
  if (lien.flux)
    lieu = ", inclus par la cle " + lien.cle + " du fichier '" + fichierEnLecture() + "', ligne " +
           std::to_string(ligneDe(*lien.flux, lien.position));
  refuseLien("Erreur : " + quoi + lieu + " : le lien est ignore");
}

// A tag left open, or a closing tag that closes nothing: the keys after it
// would silently change block (or be dropped), so the file is refused.
[[noreturn]] void refuseDesequilibre(mdf::Balise* syntaxe, std::istream& flux, std::int32_t position,
                                     const std::string& cle, bool ouverte)
{
  const bool xml = nomSyntaxe(syntaxe) == "xml";
  const int ligne = ligneDe(flux, position);
  const std::string& fichier = fichierEnLecture();
  if (ouverte && xml)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : element%s%s%s jamais ferme dans le fichier '%s', ligne %d\n",
                         cle.empty() ? "" : " '", cle.c_str(), cle.empty() ? "" : "'", fichier.c_str(), ligne);
  if (ouverte)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : accolade jamais fermee%s%s%s dans le fichier '%s', ligne %d\n",
                         cle.empty() ? "" : " (cle '", cle.c_str(), cle.empty() ? "" : "')", fichier.c_str(), ligne);
  // (In kwd a "," outside any value closes like a "}".)
  const bool virgule = !xml && relitOctets(flux, position, position + 1) == ",";
  ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s dans le fichier '%s', ligne %d\n",
                       xml       ? "balise fermante sans ouverture"
                       : virgule ? "virgule hors de toute cle"
                                 : "accolade fermante sans ouverture",
                       fichier.c_str(), ligne);
}

}  // namespace

std::vector<LienRefuse>& liensRefuses()
{
  static std::vector<LienRefuse> refus;
  return refus;
}

std::string identiteFichier(const std::string& nom)
{
  std::error_code erreur;
  const std::filesystem::path chemin = std::filesystem::weakly_canonical(nom, erreur);
  return erreur ? nom : chemin.string();
}

std::unique_ptr<NoeudCle> creeArbreCle(const std::string& nomFichier, const std::string& type, bool suitLiens)
{
  auto racine = std::make_unique<NoeudCle>();
  const bool avant = suitLiensChargement();
  suitLiensChargement() = suitLiens;
  chargeFichier(racine.get(), nomFichier, type);
  suitLiensChargement() = avant;
  return racine;
}

void chargeFichier(NoeudCle* noeud, const std::string& nomFichier, const std::string& type)
{
  if (verbeuxDonnees() == 1) std::cout << "Chargement de '" << nomFichier << "' ... ";
  noeud->setFichier(nomFichier);

  mdf::Balise* syntaxe = syntaxeDuLien(type, nomFichier);
  const std::string typeEffectif = nomSyntaxe(syntaxe);
  if (!syntaxe) {
    if (verbeuxDonnees() == 1) std::cout << "aucun type correspondant" << std::endl;
    return;
  }
  if (verbeuxDonnees() == 1) std::cout << "type " << typeEffectif << std::endl;

  // A name holding a NUL byte would open only the part before it.
  if (nomFichier.find('\0') != std::string::npos) {
    refuseFichierLie("le nom de fichier '" + nomFichier.substr(0, nomFichier.find('\0')) +
                     "...' contient un octet nul");
    return;
  }
  std::error_code erreur;
  const std::filesystem::file_status etat = std::filesystem::status(nomFichier, erreur);
  if (std::filesystem::exists(etat) && !std::filesystem::is_regular_file(etat)) {
    refuseFichierLie("'" + nomFichier + "' n'est pas un fichier ordinaire");
    return;
  }

  std::string identite = identiteFichier(nomFichier);
  const auto& chaine = chaineChargement();
  if (std::any_of(chaine.begin(), chaine.end(), [&](const auto& maillon) { return maillon.first == identite; })) {
    refuseFichierLie("inclusion circulaire du fichier '" + nomFichier + "'");
    return;
  }

  std::ifstream flux(nomFichier, std::ios::in | std::ios::binary);
  if (!flux) {
    if (verbeuxDonnees() == 1) std::cout << "fichier '" << nomFichier << "' introuvable" << std::endl;
    return;
  }
  // The syntax comes from the extension: an XML file under a braced name
  // would read as one key-less text and its keys would all go missing.
  if (typeEffectif != "xml") {
    char c = 0;
    while (flux.get(c) && std::isspace(static_cast<unsigned char>(c))) {
    }
    if (flux && c == '<')
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le fichier '%s' est en XML (il commence par '<') mais son extension le fait lire "
                           "en %s : donnez-lui l'extension .xml et incluez-le par un lien\n",
                           nomFichier.c_str(), typeEffectif.c_str());
    flux.clear();
    flux.seekg(0);
  }
  MaillonChargement maillon(std::move(identite), nomFichier, syntaxe->donneProfondeur());
  lireEnfants(syntaxe, noeud, flux);
  if (derniereFinLecture() == FinLecture::Fermante)
    refuseDesequilibre(syntaxe, flux, syntaxe->donneDebut(), std::string(), false);
  noeud->setContenuLu(true);
}

std::unique_ptr<NoeudCle> lireNoeud(mdf::Balise* syntaxe, std::istream& flux)
{
  do {
    if (!syntaxe->lit(flux)) {
      // (An XML tag cut short may already have its key; a kwd one has none.)
      if (syntaxe->donneDebutInacheve() >= 0)
        refuseDesequilibre(syntaxe, flux, syntaxe->donneDebutInacheve(),
                           nomSyntaxe(syntaxe) == "xml" ? syntaxe->donneCle() : std::string(), true);
      derniereFinLecture() = FinLecture::FinEntree;
      return nullptr;
    }
  } while (!syntaxe->estChamp());
  if (syntaxe->estFermante()) {
    derniereFinLecture() = FinLecture::Fermante;
    return nullptr;
  }
  const std::int32_t debutBalise = syntaxe->donneDebut();
  // A plain kwd file under a kwdc name: its names would decode into other
  // bytes and every key would go missing.
  if (syntaxe->nomsCodes()) {
    const std::string brut = relitOctets(flux, debutBalise + 1, syntaxe->donneFin());
    if (const char c = mdf::BaliseKWDC::premierCaractereNonCode(brut))
      ErreurFatalePartagee(estProcesseurMaitre(),
                           "Erreur : le fichier '%s' est lu en kwdc (noms de cles codes) mais le nom '%s' de la ligne "
                           "%d n'est pas code (caractere '%c') : un fichier en kwd prend l'extension .kwd\n",
                           fichierEnLecture().c_str(), premierMot(brut).c_str(), ligneDe(flux, debutBalise), c);
  }

  NiveauChargement niveau;
  if (profondeurChargement() > profondeurMaximaleDonnees) {
    const std::string fichier = chaineChargement().empty() ? std::string() : chaineChargement().back().second;
    ErreurFatalePartagee(estProcesseurMaitre(),
                         "Erreur : le fichier de donnees '%s' imbrique les cles sur plus de %d niveaux\n",
                         fichier.c_str(), profondeurMaximaleDonnees);
  }

  auto noeud = std::make_unique<NoeudCle>(syntaxe->donneCle(), std::string(), syntaxe->donneFin() + 1, 0);
  noeud->setDuFichier(true);
  noeud->setApresVirguleEntreChiffres(syntaxe->estVirguleEntreChiffres());
  const bool lien = syntaxe->estLien();
  const std::string typeLien = syntaxe->donneLien();
  if (syntaxe->estVide()) {
    // No value, no children: nothing more to read for this key.
    noeud->setFin(noeud->donneDebut());
    return noeud;
  }
  lireEnfants(syntaxe, noeud.get(), flux);
  // (In kwd a "," right after a closing tag continues that tag's key, which
  // may take the "}" meant for an enclosing one: what is refused is a brace
  // left open, not the shape that continuation gives.)
  if (derniereFinLecture() == FinLecture::FinEntree &&
      (syntaxe->donneProfondeur() < 0 || profondeursDebut().empty() ||
       syntaxe->donneProfondeur() != profondeursDebut().back()))
    refuseDesequilibre(syntaxe, flux, debutBalise, noeud->donneNom(), true);
  noeud->setFin(syntaxe->donneDebut());

  // A link loads its file once its own closing tag is read; the enclosing
  // reading then goes on from its own stream position.
  if (lien) {
    const std::string nomLien = premierMot(relitOctets(flux, noeud->donneDebut(), noeud->donneFin()));
    if (!nomLien.empty() && noeud->nombreEnfants() > 0) {
      // Keys written inside a link's value lie in this file, whereas the link
      // node reads from the linked one: they could never be read (nor saved)
      // right.
      const std::string fichier = chaineChargement().empty() ? std::string() : chaineChargement().back().second;
      refuseLien("Erreur : le lien '" + noeud->donneNom() + "' du fichier '" + fichier +
                 "' contient des cles : elles sont ignorees");
      noeud->detruitEnfants();
    }
    if (!nomLien.empty()) {
      noeud->setSyntaxeLien(typeLien);
      if (suitLiensChargement()) {
        const std::size_t refusAvant = liensRefuses().size();
        struct Suivi {
          LienSuivi avant = lienSuivi();
          ~Suivi() { lienSuivi() = std::move(avant); }
        } suivi;
        lienSuivi() = {noeud->donneNom(), &flux, debutBalise};
        chargeFichier(noeud.get(), nomLien, typeLien);
        // A file of a known syntax that could not be opened.
        if (!noeud->estContenuLu() && liensRefuses().size() == refusAvant && syntaxeDuLien(typeLien, nomLien)) {
          const std::string fichier = fichierEnLecture();
          liensRefuses().push_back({"Erreur : le fichier '" + nomLien + "' inclus par la cle " + noeud->donneNom() +
                                        " du fichier '" + fichier + "', ligne " +
                                        std::to_string(ligneDe(flux, debutBalise)) + ", est introuvable ou illisible",
                                    false});
        }
      } else
        noeud->setFichier(nomLien);
    }
  }
  return noeud;
}

void lireEnfants(mdf::Balise* syntaxe, NoeudCle* noeud, std::istream& flux)
{
  NoeudCle* precedent = nullptr;
  while (std::unique_ptr<NoeudCle> enfant = lireNoeud(syntaxe, flux)) {
    // (A "," after a digit always ends the value read just before it.)
    if (enfant->estApresVirguleEntreChiffres() && precedent && precedent->donneNom() == enfant->donneNom())
      precedent->setSuiteEntreChiffres(enfant.get());
    precedent = enfant.get();
    noeud->ajouteEnfant(std::move(enfant));
  }
}

// ---------------------------------------------------------------------------
// Saving
//
// A save first builds its whole plan in memory, on every process: for each
// file to write (keyed by its canonical path, so that "d.kwd" and "./d.kwd"
// are one file) its new text, and for each node the offsets it takes in that
// text. The plan is checked (a file reached twice must get one same text;
// names must read back as written; every value must be readable) before any
// file is touched. Then the master writes every file beside its target
// ("F~"), flushes them all to disk, and renames them one by one; each file's
// nodes take their new offsets exactly when its rename succeeded, on every
// process.

namespace {

struct MiseAJour {
  NoeudCle* noeud;
  bool decalage;  // new offsets; else only the temporary mark is cleared
  std::int32_t debut;
  std::int32_t fin;
};

struct FichierPlan {
  std::string nom;
  std::string identite;
  std::string texte;
  std::vector<MiseAJour> misesAJour;
};

// A key name that the kwd reader gives back as written.
bool nomCleRelisible(const std::string& nom)
{
  return nom.find_first_of(std::string(" \t\r\n=:}")) == std::string::npos;
}

// Whether a reader of the syntax gives the tag back as written: the key `nom`
// (a link read with the same syntax when `lien`) whose value is exactly
// `texte`. Names, values and link types that a syntax cannot carry (a "<" in
// an XML value, a link type in kwd) are so refused before anything is
// written.
bool tagRelisible(const mdf::Balise* syntaxe, const std::string& nom, const std::string& texte, bool lien,
                  const std::string& typeLien, const std::string& fichierLien)
{
  if (!syntaxe->admetTexte(texte)) return false;
  std::unique_ptr<mdf::Balise> lecteur = nouvelleSyntaxeComme(syntaxe);
  if (!lecteur) return false;
  std::ostringstream ecrit;
  if (lien)
    lecteur->ouvreLien(ecrit, nom, typeLien);
  else
    lecteur->ouvre(ecrit, nom);
  const std::int32_t debutValeur = static_cast<std::int32_t>(ecrit.tellp());
  ecrit << texte;
  const std::int32_t finValeur = static_cast<std::int32_t>(ecrit.tellp());
  lecteur->ferme(ecrit);
  std::istringstream relu(ecrit.str());
  const auto champSuivant = [&] {
    do {
      if (!lecteur->lit(relu)) return false;
    } while (!lecteur->estChamp());
    return true;
  };
  if (!champSuivant() || lecteur->estFermante() || lecteur->estVide() || lecteur->donneCle() != nom ||
      lecteur->estLien() != lien || lecteur->donneFin() + 1 != debutValeur)
    return false;
  if (lien && syntaxeDuLien(lecteur->donneLien(), fichierLien) != syntaxeDuLien(typeLien, fichierLien)) return false;
  return champSuivant() && lecteur->estFermante() && lecteur->donneDebut() == finValeur;
}

class PlanSauvegarde {
public:
  // Adds the file `cible` written from the children of `noeud`, whose values
  // are read from `source`, in the syntax a link of type `typeLien` reads it
  // with (the kwd one when none does). `racine` marks the file the save was
  // asked for.
  void ajouteFichier(const std::string& cible, const std::string& source, NoeudCle* noeud, bool racine,
                     const std::string& typeLien = std::string());

  bool valide() const { return erreur.empty(); }
  const std::string& donneErreur() const { return erreur; }
  std::vector<FichierPlan>& donneFichiers() { return fichiers; }

private:
  void echoue(const std::string& message)
  {
    if (erreur.empty()) erreur = message;
  }
  // The whole text of a file, or null when it cannot be read.
  const std::string* contenu(const std::string& nom);
  void ecrisEnfants(mdf::Balise* syntaxe, std::ostringstream& flux, const std::string& source, NoeudCle* noeud,
                    const std::string& indentation, std::vector<MiseAJour>& misesAJour);
  void ecrisNoeud(mdf::Balise* syntaxe, std::ostringstream& flux, const std::string& source, NoeudCle* noeud,
                  const std::string& indentation, std::vector<MiseAJour>& misesAJour);
  void enregistre(FichierPlan fichier, bool racine);

  std::vector<FichierPlan> fichiers;
  std::unordered_map<std::string, std::size_t> parIdentite;
  std::string identiteRacine;
  std::map<std::string, std::unique_ptr<std::string>> contenus;
  std::string erreur;
};

const std::string* PlanSauvegarde::contenu(const std::string& nom)
{
  auto trouve = contenus.find(nom);
  if (trouve != contenus.end()) return trouve->second.get();
  std::unique_ptr<std::string> texte;
  std::error_code erreurFs;
  if (std::filesystem::is_regular_file(nom, erreurFs)) {
    std::ifstream flux(nom, std::ios::in | std::ios::binary);
    if (flux) {
      std::ostringstream tout;
      tout << flux.rdbuf();
      if (!flux.bad()) texte = std::make_unique<std::string>(tout.str());
    }
  }
  return (contenus[nom] = std::move(texte)).get();
}

void PlanSauvegarde::enregistre(FichierPlan fichier, bool racine)
{
  auto [position, nouveau] = parIdentite.emplace(fichier.identite, fichiers.size());
  if (nouveau) {
    if (racine) identiteRacine = fichier.identite;
    fichiers.push_back(std::move(fichier));
    return;
  }
  FichierPlan& deja = fichiers[position->second];
  if (racine || deja.identite == identiteRacine) {
    echoue("Erreur : le fichier '" + fichier.nom + "' est inclus par les donnees sauvees : il ne peut pas etre "
           "aussi le fichier sauve");
  } else if (deja.texte != fichier.texte) {
    echoue("Erreur : le fichier '" + fichier.nom + "' est inclus plusieurs fois avec des contenus differents : "
           "la sauvegarde est refusee");
  } else {
    // The same text reached twice: written once, and the nodes of both
    // subtrees follow it.
    deja.misesAJour.insert(deja.misesAJour.end(), fichier.misesAJour.begin(), fichier.misesAJour.end());
  }
}

void PlanSauvegarde::ajouteFichier(const std::string& cible, const std::string& source, NoeudCle* noeud,
                                   bool racine, const std::string& typeLien)
{
  mdf::Balise* syntaxe = syntaxeDuLien(typeLien, cible);
  if (!syntaxe) syntaxe = syntaxePour("kwd");
  FichierPlan fichier;
  fichier.nom = cible;
  fichier.identite = identiteFichier(cible);
  std::ostringstream flux;
  syntaxe->entete(flux);
  ecrisEnfants(syntaxe, flux, source, noeud, std::string(), fichier.misesAJour);
  syntaxe->pied(flux);
  fichier.texte = flux.str();
  enregistre(std::move(fichier), racine);
}

void PlanSauvegarde::ecrisEnfants(mdf::Balise* syntaxe, std::ostringstream& flux, const std::string& source,
                                  NoeudCle* noeud, const std::string& indentation,
                                  std::vector<MiseAJour>& misesAJour)
{
  // Children go back in file order (insertion ranks are 0 .. n-1); the
  // node's own order is left as it is.
  std::vector<NoeudCle*> parRang(static_cast<std::size_t>(noeud->nombreEnfants()), nullptr);
  for (int i = 0; i < noeud->nombreEnfants(); ++i) {
    const int rang = noeud->donneRang(i);
    if (rang >= 0 && rang < noeud->nombreEnfants()) parRang[static_cast<std::size_t>(rang)] = noeud->donneEnfant(i);
  }
  for (NoeudCle* enfant : parRang) {
    if (!enfant || !valide()) continue;
    flux << indentation;
    ecrisNoeud(syntaxe, flux, source, enfant, indentation, misesAJour);
    flux << '\n';
  }
}

void PlanSauvegarde::ecrisNoeud(mdf::Balise* syntaxe, std::ostringstream& flux, const std::string& source,
                                NoeudCle* noeud, const std::string& indentation,
                                std::vector<MiseAJour>& misesAJour)
{
  if (!nomCleRelisible(noeud->donneNom())) {
    echoue("Erreur : le nom de cle '" + noeud->donneNom() + "' ne pourrait pas etre relu : la sauvegarde est "
           "refusee");
    return;
  }
  const NoeudCle::Nature nature = noeud->nature();
  const bool lien = nature == NoeudCle::Nature::Inclusion || nature == NoeudCle::Nature::LienExterne;
  // A link keeps the syntax it named; "auto" lets the extension decide.
  const std::string typeLien = noeud->donneSyntaxeLien().empty() ? "auto" : noeud->donneSyntaxeLien();
  const std::string texteLien = ' ' + noeud->donneFichier() + ' ';
  if (lien && !nomLienRelisible(noeud->donneFichier())) {
    echoue("Erreur : le nom de fichier '" + noeud->donneFichier() + "' du lien '" + noeud->donneNom() +
           "' ne pourrait pas etre relu : la sauvegarde est refusee");
    return;
  }
  if (lien && !tagRelisible(syntaxe, noeud->donneNom(), texteLien, true, typeLien, noeud->donneFichier())) {
    echoue("Erreur : le lien '" + noeud->donneNom() + "' vers '" + noeud->donneFichier() + "' (syntaxe " +
           typeLien + ") ne pourrait pas etre relu en syntaxe " + nomSyntaxe(syntaxe) +
           " : la sauvegarde est refusee");
    return;
  }
  if (!lien && !tagRelisible(syntaxe, noeud->donneNom(), std::string(), false, std::string(), std::string())) {
    echoue("Erreur : le nom de cle '" + noeud->donneNom() + "' ne pourrait pas etre relu en syntaxe " +
           nomSyntaxe(syntaxe) + " : la sauvegarde est refusee");
    return;
  }
  if (lien)
    syntaxe->ouvreLien(flux, noeud->donneNom(), typeLien);
  else
    syntaxe->ouvre(flux, noeud->donneNom());
  const std::int32_t debut = static_cast<std::int32_t>(flux.tellp());

  switch (nature) {
  case NoeudCle::Nature::Inclusion:
    flux << texteLien;
    ajouteFichier(noeud->donneFichier(), noeud->donneFichier(), noeud, false, typeLien);
    break;
  case NoeudCle::Nature::LienExterne:
    flux << texteLien;
    if (noeud->estDansTemporaire()) {
      // The linked file's whole new text waits in its temporary file. The
      // node keeps its offsets, which point there until the file is replaced.
      const std::string temporaire = noeud->donneFichier() + ".tmp";
      const std::string* texte = contenu(temporaire);
      if (!texte || noeud->donneDebut() < 0 || static_cast<std::size_t>(noeud->donneDebut()) > texte->size()) {
        echoue("Erreur : le nouveau contenu de '" + noeud->donneFichier() + "' n'a pas pu etre relu dans '" +
               temporaire + "'");
        return;
      }
      FichierPlan fichier;
      fichier.nom = noeud->donneFichier();
      fichier.identite = identiteFichier(fichier.nom);
      fichier.texte = texte->substr(static_cast<std::size_t>(noeud->donneDebut()));
      fichier.misesAJour.push_back({noeud, false, 0, 0});
      enregistre(std::move(fichier), false);
      syntaxe->ferme(flux);
      return;
    }
    // A file that no syntax parsed is never rewritten.
    break;
  case NoeudCle::Nature::Bloc:
    flux << '\n';
    ecrisEnfants(syntaxe, flux, source, noeud, indentation + "   ", misesAJour);
    break;
  case NoeudCle::Nature::Valeur: {
    const std::string origine = noeud->estDansTemporaire() ? source + ".tmp" : source;
    const std::string* texte = contenu(origine);
    const std::int32_t d = noeud->donneDebut(), f = noeud->donneFin();
    if (!texte || d < 0 || f < d || static_cast<std::size_t>(f) > texte->size()) {
      echoue("Erreur : la valeur de la cle '" + noeud->donneNom() + "' n'a pas pu etre relue dans '" + origine +
             "'");
      return;
    }
    const std::string valeur = ' ' + texte->substr(static_cast<std::size_t>(d), static_cast<std::size_t>(f - d)) + ' ';
    if (!tagRelisible(syntaxe, noeud->donneNom(), valeur, false, std::string(), std::string())) {
      echoue("Erreur : la valeur de la cle '" + noeud->donneNom() + "' ne pourrait pas etre relue telle quelle en "
             "syntaxe " + nomSyntaxe(syntaxe) + " : la sauvegarde est refusee");
      return;
    }
    flux << valeur;
    break;
  }
  }

  misesAJour.push_back({noeud, true, debut, static_cast<std::int32_t>(flux.tellp())});
  if (nature == NoeudCle::Nature::Bloc) flux << indentation;
  syntaxe->ferme(flux);
}

}  // namespace

bool nomLienRelisible(const std::string& nom)
{
  return !nom.empty() && nom.find_first_of(std::string(" \t\r\n{},\0", 8)) == std::string::npos;
}

bool sauveArbre(const std::string& nomFichier, NoeudCle* noeud)
{
  PlanSauvegarde plan;
  plan.ajouteFichier(nomFichier, noeud->donneFichier(), noeud, true);
  // Every process has read what it needed before the master replaces files.
  if (!collectif::accordCommun(plan.valide())) {
    if (estProcesseurMaitre())
      std::cout << (plan.valide() ? "Erreur : la sauvegarde de '" + nomFichier + "' est refusee sur un processus"
                                  : plan.donneErreur())
                << std::endl;
    return false;
  }

  std::vector<FichierPlan>& fichiers = plan.donneFichiers();
  std::vector<std::int64_t> remplaces(fichiers.size(), 0);
  if (estProcesseurMaitre()) {
    std::vector<std::unique_ptr<FichierAtomique>> ecritures;
    bool prets = true;
    for (const FichierPlan& f : fichiers) {
      auto ecriture =
          std::make_unique<FichierAtomique>(f.nom, FichierAtomique::fichierReel(f.nom) + "~");
      if (ecriture->ouvert())
        ecriture->flux().write(f.texte.data(), static_cast<std::streamsize>(f.texte.size()));
      if (!ecriture->ouvert() || !ecriture->prepare()) {
        std::cout << "Erreur : le fichier '" << f.nom << "' n'a pas pu etre sauve" << std::endl;
        prets = false;
        break;
      }
      ecritures.push_back(std::move(ecriture));
    }
    // Nothing is replaced unless every file is ready; the destructors remove
    // whatever "F~" was written.
    if (prets) {
      for (std::size_t i = 0; i < fichiers.size(); ++i) {
        remplaces[i] = ecritures[i]->remplace() ? 1 : 0;
        if (!remplaces[i]) {
          std::cout << "Erreur : le fichier '" << fichiers[i].nom << "' n'a pas pu etre remplace" << std::endl;
          continue;
        }
        // The values of the temporary file are in the saved file now. It
        // goes before the verdict is shared, so that no process returns
        // from the save while it is still there.
        std::error_code erreur;
        std::filesystem::remove(fichiers[i].nom + ".tmp", erreur);
      }
    }
  }
  collectif::diffuseDuMaitre(remplaces);

  bool tous = true;
  auto& cache = donneFichiersEnMemoire();
  for (std::size_t i = 0; i < fichiers.size(); ++i) {
    if (!remplaces[i]) {
      tous = false;
      continue;
    }
    for (const MiseAJour& m : fichiers[i].misesAJour) {
      m.noeud->setDansTemporaire(false);
      if (m.decalage) {
        m.noeud->setDebut(m.debut);
        m.noeud->setFin(m.fin);
      }
    }
    cache.erase(fichiers[i].nom);
  }
  return tous;
}
