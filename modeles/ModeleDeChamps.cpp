/*
 * Gives a model its fields: some it creates and deletes itself, others it borrows from other
 * models and finds by name. Construction creates the own fields from the data blocks,
 * MiseEnRelation looks up the mesh and the borrowed fields among all models, and Activation
 * allocates and reads the own fields; each stage relies on the one before. Borrowed fields are
 * kept as addresses of the holder's pointer, called slots, so a pointer replaced by its holder is
 * seen by the borrowers. The free functions towards the end read counted lists of names or values
 * from a block and stop the run when a count and its list disagree.
 */
#include "modeles/ModeleDeChamps.h"

#include "champs/parallele/Champ_Par.h"
#include "donnees/ManagerDeFichier.h"
#include "parallele/ContexteParallele.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// A null on either side is no match, so searches step over slots that are empty for now.
bool memeNom(const Champ_Par* champ, const char* nom)
{
  return champ != nullptr && nom != nullptr && std::strcmp(champ->donneNom(), nom) == 0;
}

// The name of a "Data.Champ[%d]" block: its "Nom", else its key name.
std::string nomBlocChamp(ManagerDeFichier& sousBloc)
{
  // A null key name becomes an empty text, since a std::string may not be built from null.
  std::string nom = sousBloc.donneNomCle() ? sousBloc.donneNomCle() : "";
  if (sousBloc.existeCle(std::string("Nom"))) sousBloc.lireCleFormatee(nom, std::string("Nom"));
  return nom;
}

}  // namespace

// The base takes the block over first, so bloc and nom are usable here; the block must not be
// null. The fields only get a type and a name at this stage, and their partitioning and values
// come in Activation.
ModeleDeChamps::ModeleDeChamps(ManagerDeFichier* bloc_) : Modele(bloc_)
{
  // Numbering must start at 0 without a gap: with blocks 0, 1 and 3, the walk stops at 2 and block
  // 3 is not read.
  for (int k = 0; bloc->existeCle("Data.Champ[%d]", k); ++k) {
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("Data.Champ[%d]", k));
    const std::string nomChamp = nomBlocChamp(*sousBloc);
    int taille = 0;
    if (sousBloc->existeCle(std::string("Taille"))) sousBloc->lireCleFormatee(taille, std::string("Taille"));
    if (taille < 0)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la Taille %d du champ %s du modele %s est negative\n",
                           taille, nomChamp.c_str(), nom.c_str());
    // A block with "Taille" T gives the copies N_0 .. N_{T-1} and no field N.
    const int nbCopies = taille == 0 ? 1 : taille;
    for (int i = 0; i < nbCopies; ++i) {
      const std::string nomCopie = taille == 0 ? nomChamp : nomChamp + "_" + std::to_string(i);
      // Looks among this model's own fields and among those of the registered models. A block U
      // with "Taille" 2 therefore also collides with an existing field named U_1. The qualified
      // call names the version that a constructor reaches anyway, as virtual calls do not go to
      // derived classes yet.
      if (ModeleDeChamps::donneChamp(nomCopie.c_str()) != nullptr || existeChamp(nomCopie.c_str()))
        ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s existe deja!!!\n", nomCopie.c_str());
      Champ_Par* champ = creeChamp_ParSeul(*sousBloc);
      // The factory has said which type it does not know; no empty entry
      // may reach the own list.
      if (champ == nullptr)
        ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s du modele %s n'a pas pu etre cree!!!\n",
                             nomCopie.c_str(), nom.c_str());
      // Every copy is created from the same sub-block, so its suffixed name has to be set
      // afterwards.
      champ->setNom(nomCopie.c_str());
      ajouteChampVariable(champ);
    }
  }
}

// Only the own fields are deleted; the slots in the other lists point at fields held elsewhere.
// Slots handed out by this model must not be read after this.
ModeleDeChamps::~ModeleDeChamps()
{
  for (Champ_Par* champ : champsPropres) delete champ;
}

void ModeleDeChamps::probleme(const std::string& texte) const
{
  ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : %s dans le modele %s!!!\n", texte.c_str(), nom.c_str());
}

// Checks that autre can be combined into champ entity by entity; both pointers must be non-null.
// The operand is either constant or on the same support and index range, and has one component or
// as many as the target: a target of 3 accepts 1 or 3 but not 2, and a target of 1 does not accept
// 3. The ranges belong to the process, so the test can fail on one process alone.
void ModeleDeChamps::verifieOperande(const Champ_Par* champ, const Champ_Par* autre) const
{
  if (champ->getValeurs() == nullptr || autre->getValeurs() == nullptr)
    ErreurFatale("Erreur : le champ %s ou le champ %s n'a pas de valeurs dans le modele %s\n", champ->donneNom(),
                 autre->donneNom(), nom.c_str());
  const bool entites = autre->estConstant() ||
                       (autre->getSupport() == champ->getSupport() &&
                        autre->getIndiceDebut() == champ->getIndiceDebut() &&
                        autre->getIndiceFin() == champ->getIndiceFin());
  const bool composantes = autre->getNbComposantes() == 1 || autre->getNbComposantes() == champ->getNbComposantes();
  if (!entites || !composantes)
    ErreurFatale("Erreur : le champ %s ne peut pas etre combine au champ %s dans le modele %s : %s\n", champ->donneNom(),
                 autre->donneNom(), nom.c_str(),
                 !entites ? "ils ne sont pas sur les memes entites" : "ils n'ont pas le meme nombre de composantes");
}

// Does not test that the key exists, and never returns null: an unknown name ends the run.
Modele* ModeleDeChamps::modeleNomme(const std::string& cle) const
{
  std::string nomModele;
  bloc->lireCleFormatee(nomModele, cle);
  Modele* modele = trouveModele(nomModele.c_str());
  if (modele == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le modele %s n'existe pas!!!\n", nomModele.c_str());
  return modele;
}

// A field with the exact name wins and its numbered copies are then ignored. Otherwise the copies
// are collected up to the first missing number: N_0, N_1 and N_3 give two slots. The search covers
// all models, and the result is never empty.
std::vector<Champ_Par**> ModeleDeChamps::resoutFamille(const std::string& nomChamp) const
{
  std::vector<Champ_Par**> trouves;
  if (Champ_Par** champ = trouveChamp(nomChamp.c_str())) {
    trouves.push_back(champ);
    return trouves;
  }
  for (int i = 0;; ++i) {
    Champ_Par** copie = trouveChamp((nomChamp + "_" + std::to_string(i)).c_str());
    if (copie == nullptr) break;
    trouves.push_back(copie);
  }
  if (trouves.empty())
    ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s n'existe pas!!!\n", nomChamp.c_str());
  return trouves;
}

// Expands each name to a single field or to its copies, all laid end to end in champs, with one
// entry of tailles per name. For the names P and U, where P is a plain field and U has U_0 and
// U_1, champs is P, U_0, U_1, tailles is 1, 2 and nbInstances is 2. A missing name is not an error
// here: it gets size 0, and absent keeps the position of the first one for the caller.
ModeleDeChamps::Familles ModeleDeChamps::developpeFamilles(const std::vector<std::string>& noms, bool parametres) const
{
  Familles f;
  auto cherche = [&](const std::string& n) { return parametres ? donneChampParametre(n.c_str()) : donneChampLocal(n.c_str()); };
  for (std::size_t k = 0; k < noms.size(); ++k) {
    if (Champ_Par* c = cherche(noms[k])) {
      f.champs.push_back(c);
      f.tailles.push_back(1);
      continue;
    }
    int taille = 0;
    while (Champ_Par* c = cherche(noms[k] + "_" + std::to_string(taille))) {
      f.champs.push_back(c);
      ++taille;
    }
    f.tailles.push_back(taille);
    if (taille == 0 && f.absent < 0) f.absent = static_cast<int>(k);
    // Plain fields do not reach this line, so they leave nbInstances alone; with several families
    // the last one sets it.
    if (taille > 0) f.nbInstances = taille;
  }
  return f;
}

void ModeleDeChamps::MiseEnRelation()
{
  if (bloc->existeCle("Dependance.Maillage")) {
    std::string nomMaillage;
    bloc->lireCleFormatee(nomMaillage, "Dependance.Maillage");
    maillage = trouveMaillage(nomMaillage.c_str(), this);
    if (maillage == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le maillage %s n'existe pas!!!\n", nomMaillage.c_str());
  } else if (std::strcmp(getType(), "ModeleDeModeles") != 0 && estProcesseurMaitre()) {
    std::printf("Attention : il n'y a pas de dependance vers un maillage!!!\n");
  }

  if (bloc->existeCle("Dependance.EstActif")) {
    std::string nomActif;
    bloc->lireCleFormatee(nomActif, "Dependance.EstActif");
    // The slot is kept, not the value, so the activity is evaluated afresh at each run.
    estActif = trouveChamp(nomActif.c_str());
    if (estActif == nullptr)
      ErreurFatalePartagee(estProcesseurMaitre(), "Probleme : le champ %s n'existe pas!!!\n", nomActif.c_str());
  }

  for (int k = 0; bloc->existeCle("Dependance.Champ[%d]", k); ++k) {
    std::string nomChamp;
    bloc->lireCleFormatee(nomChamp, "Dependance.Champ[%d]", k);
    // The parameters keep the order of the keys, with the copies of a family inserted at the place
    // of its name.
    for (Champ_Par** champ : resoutFamille(nomChamp)) ajouteChampParametre(champ);
  }
  // These fields enter both lists, so they are found as parameters and as local fields. One
  // already named under "Dependance.Champ" causes the duplicate message for the parameter list but
  // still enters the modifiable one.
  for (int k = 0; bloc->existeCle("DependanceModifiable.Champ[%d]", k); ++k) {
    std::string nomChamp;
    bloc->lireCleFormatee(nomChamp, "DependanceModifiable.Champ[%d]", k);
    for (Champ_Par** champ : resoutFamille(nomChamp)) {
      ajouteChampParametre(champ);
      ajouteChampModifiable(champ);
    }
  }
}

void ModeleDeChamps::Activation()
{
  // A model without own fields needs no partitioning, so this return comes before that test.
  if (champsPropres.empty()) return;
  Partitionnement* partitionnement = donnePartitionnement();
  if (partitionnement == nullptr)
    probleme("les champs propres n'ont pas de maillage (cle Dependance.Maillage)");

  // The own list starts with the fields of the blocks, in block order.
  auto champ = champsPropres.begin();
  // Walks blocks and fields side by side, and must count copies as the constructor did: a first
  // block with "Taille" 2 takes fields 0 and 1, the next block starts at field 2. Fields added
  // later by ajouteChampVariable lie beyond the blocks and are not allocated here.
  for (int k = 0; bloc->existeCle("Data.Champ[%d]", k) && champ != champsPropres.end(); ++k) {
    std::unique_ptr<ManagerDeFichier> sousBloc(bloc->creeManagerCle("Data.Champ[%d]", k));
    int taille = 0;
    if (sousBloc->existeCle(std::string("Taille"))) sousBloc->lireCleFormatee(taille, std::string("Taille"));
    // A size of 0 or no "Taille" stands for one field. The steps keep their order: partitioning,
    // then allocation, then the values, which must come after the zeros.
    for (int i = 0; i < std::max(taille, 1) && champ != champsPropres.end(); ++i, ++champ) {
      (*champ)->setPartitionnement(partitionnement);
      (*champ)->dimensionne();
      // Every copy of a "Taille" block reads the same "Data"; without it the
      // field keeps the zeros of its allocation.
      lireChampCle(*sousBloc, &*champ, "Data");
    }
  }
}

// A model without an activity field runs at every call. An inactive one returns before Resoudre,
// so its cumulated time does not grow.
void ModeleDeChamps::ResoudreSiActif()
{
  if (estActif != nullptr) {
    // Read through the slot at each run, since the holder may have changed the field or its value
    // in the meantime.
    const Champ_Par* actif = *estActif;
    if (actif == nullptr || actif->getValeurs() == nullptr)
      probleme("le champ d'activite (cle Dependance.EstActif) n'a pas de valeurs");
    // -0.0 compares equal to 0.0; a value that is not a number runs.
    if (actif->getValeur(0, 0) == 0.0) {
      if (estProcesseurMaitre() && modeVerbeux && affichage == 1)
        std::printf("\nAttention ce modele EST NON ACTIF : \n               Nom= %s\n               Type= %s\n",
                    nom.c_str(), getType());
      return;
    }
  }
  // Printed by every process that runs the model, verbose or not.
  std::printf("EstActif=1, %s\n", nom.c_str());
  Resoudre();
}

// This is what the model offers to others. Fields it knows only as parameters are not searched,
// and inherited ones come before modifiable ones, unlike in donneChampLocal: a name present in
// both lists can give two different fields.
Champ_Par** ModeleDeChamps::donneChamp(const char* nomChamp)
{
  // The loop variable is a reference so that the address returned is that of the list entry and
  // not of a local copy; it holds as long as the entry stays in place.
  for (Champ_Par*& champ : champsPropres)
    if (memeNom(champ, nomChamp)) return &champ;
  for (Champ_Par** champ : champsHerites)
    if (memeNom(*champ, nomChamp)) return champ;
  for (Champ_Par** champ : champsModifiables)
    if (memeNom(*champ, nomChamp)) return champ;
  return nullptr;
}

Champ_Par* ModeleDeChamps::donneChampParametre(const char* nomChamp) const
{
  for (Champ_Par** champ : champsParametres)
    if (memeNom(*champ, nomChamp)) return *champ;
  return nullptr;
}

// Own fields hide borrowed ones of the same name, and modifiable ones hide inherited ones.
// Parameters are left to donneChampParametre.
Champ_Par* ModeleDeChamps::donneChampLocal(const char* nomChamp) const
{
  for (Champ_Par* champ : champsPropres)
    if (memeNom(champ, nomChamp)) return champ;
  for (Champ_Par** champ : champsModifiables)
    if (memeNom(*champ, nomChamp)) return *champ;
  for (Champ_Par** champ : champsHerites)
    if (memeNom(*champ, nomChamp)) return *champ;
  return nullptr;
}

Champ_Par** ModeleDeChamps::donneSlotChampParametre(const char* nomChamp) const
{
  for (Champ_Par** champ : champsParametres)
    if (memeNom(*champ, nomChamp)) return champ;
  return nullptr;
}

// Searches in the order of donneChampLocal, so both give the same field for a name; the slot lets
// the caller follow or replace the pointer.
Champ_Par** ModeleDeChamps::donneSlotChampLocal(const char* nomChamp)
{
  for (Champ_Par*& champ : champsPropres)
    if (memeNom(champ, nomChamp)) return &champ;
  for (Champ_Par** champ : champsModifiables)
    if (memeNom(*champ, nomChamp)) return champ;
  for (Champ_Par** champ : champsHerites)
    if (memeNom(*champ, nomChamp)) return champ;
  return nullptr;
}

// Takes ownership of the field. The test compares pointers, not names: the same object listed
// twice would be deleted twice by the destructor.
void ModeleDeChamps::ajouteChampVariable(Champ_Par* champ)
{
  if (std::find(champsPropres.begin(), champsPropres.end(), champ) != champsPropres.end()) {
    if (estProcesseurMaitre())
      std::printf("Attention : le champ variable %s existe deja!!!\n", champ ? champ->donneNom() : "");
    return;
  }
  champsPropres.push_back(champ);
}

namespace {

// Appends the slot unless it is listed; the master names a duplicate.
void ajouteSlot(std::vector<Champ_Par**>& liste, Champ_Par** champ, const char* genre)
{
  // Compares slot addresses, so two different slots are both kept even when they hold the same
  // field or name.
  if (std::find(liste.begin(), liste.end(), champ) != liste.end()) {
    if (estProcesseurMaitre())
      std::printf("Attention : le champ %s %s existe deja!!!\n", genre, champ && *champ ? (*champ)->donneNom() : "");
    return;
  }
  liste.push_back(champ);
}

}  // namespace

std::vector<Champ_Par**> ModeleDeChamps::donneSlotsChampsPropres()
{
  std::vector<Champ_Par**> slots;
  for (Champ_Par*& champ : champsPropres) slots.push_back(&champ);
  return slots;
}

void ModeleDeChamps::ajouteChampParametre(Champ_Par** champ) { ajouteSlot(champsParametres, champ, "parametre"); }
void ModeleDeChamps::ajouteChampHerite(Champ_Par** champ) { ajouteSlot(champsHerites, champ, "herite"); }
void ModeleDeChamps::ajouteChampModifiable(Champ_Par** champ) { ajouteSlot(champsModifiables, champ, "modifiable"); }

// ---------------------------------------------------------------------------

template <class T>
std::vector<T> lireValeursCle(ManagerDeFichier& bloc, const std::string& cle, int nombre, const char* nomModele)
{
  // Only chooses the wording of the messages; names and numbers are read alike.
  constexpr bool noms = std::is_same_v<T, std::string>;
  if (nombre < 0)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle %s du modele %s ne peut annoncer %d %s\n", cle.c_str(),
                         nomModele, nombre, noms ? "noms" : "valeurs");
  std::vector<T> valeurs;
  // The stream goes back through fermeFlux, whose result tells how many words were taken past the
  // value. With a count of 0 nothing is read and the list returned is empty.
  std::istream* flux = bloc.ouvreFluxCle(cle);
  for (int i = 0; i < nombre && *flux; ++i) {
    T valeur{};
    if (*flux >> valeur) valeurs.push_back(valeur);
  }
  // Reads are not bounded by the value: words taken past its end belong to
  // other keys.
  const bool lu = static_cast<bool>(*flux);
  const int depassement = bloc.fermeFlux(cle.c_str(), flux);
  // Both tests are needed when a value is too short. With three announced and two present, a
  // number fails to convert on the next key's text, whereas a name accepts that text as a word and
  // only the overrun shows it.
  if (!lu || depassement > 0 || static_cast<int>(valeurs.size()) != nombre)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle %s du modele %s ne contient pas les %d %s\n",
                         cle.c_str(), nomModele, nombre, noms ? "noms annonces" : "valeurs annoncees");
  // Words after the announced ones, still inside the value, are not read:
  // the count may leave them out on purpose (an optional field turned off)
  // or by mistake (a name added to the list but not to its count). Said.
  if (estProcesseurMaitre()) {
    std::istream* encore = bloc.ouvreFluxCle(cle);
    std::string mot;
    // Reads one word more than announced, from the start of the value: with a count of 2 and the
    // value U V W, mot ends as W and is reported. A word holding a brace or an opening angle
    // bracket is not counted as an extra value.
    for (int i = 0; i <= nombre && *encore; ++i) *encore >> mot;
    const bool enPlus = static_cast<bool>(*encore) && mot.find_first_of("}<") == std::string::npos;
    // The closing call stands first in the condition so that the stream is closed whatever enPlus
    // is.
    if (bloc.fermeFlux(cle.c_str(), encore) == 0 && enPlus)
      Avertissement("Attention : la cle %s du modele %s contient plus que les %d %s : '%s' et la suite ne sont pas "
                    "lus\n",
                    cle.c_str(), nomModele, nombre, noms ? "noms annonces" : "valeurs annoncees", mot.c_str());
  }
  return valeurs;
}

// The template body is in this source file, so other files can link only against the types
// instantiated here.
template std::vector<std::string> lireValeursCle(ManagerDeFichier&, const std::string&, int, const char*);
template std::vector<int> lireValeursCle(ManagerDeFichier&, const std::string&, int, const char*);
template std::vector<double> lireValeursCle(ManagerDeFichier&, const std::string&, int, const char*);

// A missing count key leaves the default count, and a missing list key leaves an empty list while
// its count keeps the value read, so the two can differ. With siVerbeux the messages about missing
// keys appear only in verbose mode.
ListesNomsChamps lireListesNomsChamps(ManagerDeFichier& bloc, const char* nomModele, bool siVerbeux,
                                      const std::string& prefixe)
{
  ListesNomsChamps listes;
  const bool avertit = estProcesseurMaitre() && (!siVerbeux || modeVerbeux);
  auto lireNombre = [&](const std::string& cle, const char* nomCle, int& nombre) {
    if (!bloc.existeCle(cle)) {
      if (avertit) std::printf("Attention : la cle %s n'existe pas!!!\n", nomCle);
      return;
    }
    bloc.lireCleFormatee(nombre, cle);
    if (nombre < 0)
      ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : la cle %s du modele %s vaut %d\n", cle.c_str(), nomModele,
                           nombre);
  };
  // Both counts are read before the lists because they set how many names lireValeursCle takes.
  lireNombre(prefixe + "NbChampParametre", "NbChampParametre", listes.nbParametres);
  lireNombre(prefixe + "NbChampSolution", "NbChampSolution", listes.nbSolutions);
  if (bloc.existeCle(prefixe + "ChampParametre"))
    listes.parametres = lireValeursCle<std::string>(bloc, prefixe + "ChampParametre", listes.nbParametres, nomModele);
  else if (avertit)
    std::printf("Attention : la cle ChampParametre n'existe pas!!!\n");
  if (bloc.existeCle(prefixe + "ChampSolution"))
    listes.solutions = lireValeursCle<std::string>(bloc, prefixe + "ChampSolution", listes.nbSolutions, nomModele);
  else if (avertit)
    std::printf("Attention : la cle ChampSolution n'existe pas!!!\n");
  return listes;
}

// In parallel every process must call this, since it holds a reduction and a broadcast; all of
// them return the same value.
double ModeleDeChamps::premiereValeurDuMaitre(const Champ_Par& champ, const std::string& nomChamp) const
{
  const bool aValeur = champ.getValeurs() && champ.getNbTotal() >= 1;
  if (!contexteParallele) {
    if (!aValeur)
      ErreurFatale("Erreur : %s %s : le champ %s n'a pas de valeur\n", getType(), nom.c_str(), nomChamp.c_str());
    return champ.getValeur(0, 0);
  }
  // The master's value when it holds one, else that of the lowest rank
  // that does: a partition may leave the master none of the field's
  // entities. -1 stands for the master, so that the minimum prefers it.
  const int rang = contexteParallele->donneRang(), maitre = contexteParallele->donneMaitre();
  const int taille = contexteParallele->donneNbProcesseurs();
  // With four processes, master 0 without a value and ranks 2 and 3 with one, the entries are 4,
  // 4, 2, 3 and the minimum 2 is the source. If the master holds a value, its -1 wins whatever its
  // rank.
  int source = !aValeur ? taille : (rang == maitre ? -1 : rang);
  ++statistiquesEchanges().collectives;
  MPI_Allreduce(MPI_IN_PLACE, &source, 1, MPI_INT, MPI_MIN, contexteParallele->donneCommunicateur());
  // The number of processes is larger than any rank, so it survives the minimum only when nobody
  // has a value; all processes then see it together.
  if (source == taille)
    ErreurFatalePartagee(estProcesseurMaitre(), "Erreur : %s %s : le champ %s n'a pas de valeur\n", getType(),
                         nom.c_str(), nomChamp.c_str());
  const int racine = source < 0 ? maitre : source;
  // Only the source reads its field, as the others may have no entity 0; their 0.0 is overwritten
  // by the broadcast.
  double valeur = rang == racine ? champ.getValeur(0, 0) : 0.0;
  ++statistiquesEchanges().collectives;
  MPI_Bcast(&valeur, 1, MPI_DOUBLE, racine, contexteParallele->donneCommunicateur());
  return valeur;
}
