/*
 * Supplies the common part of an element solver: it sizes, allocates, zeroes, dumps and reloads
 * the element system, and creates solvers by name. Sizes come first, since the allocation and the
 * zeroing take their lengths from the block size and the row and column counts held at that
 * moment. Creation looks a prototype up in the registry, then asks it for a copy through a virtual
 * clone. Operations a derived class leaves out fall back to versions that answer zero or null,
 * some of them printing a message.
 */
#include "solveurs/SolveurLocal.h"

#include "donnees/ManagerDeFichier.h"
#include "solveurs/SystemeElementaire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

const char* const pasImplementeLocal = "Pas implemente dans SolveurLocal!!!\n";
const char* const fonctionAbsente = "Cette fonction de solveur local n'est pas implemente\n";

}  // namespace

// Built on the first call, so a prototype constructed during static initialisation finds the
// registry ready whatever the order of the source files.
RegistreParNom<SolveurLocal>& registreSolveursLocaux()
{
  // On the heap and never freed: prototypes stay reachable until the end.
  static RegistreParNom<SolveurLocal>* registre = new RegistreParNom<SolveurLocal>;
  return *registre;
}

SolveurLocal::SolveurLocal(Exemplaire, const std::string& nom)
{
  registreSolveursLocaux().insere(nom, this);
  if (modeVerbeux) std::printf("SolveurLocal : ");
}

SolveurLocal::SolveurLocal(ManagerDeFichier* bloc_) : bloc(bloc_) {}

SolveurLocal::SolveurLocal() = default;

SolveurLocal::SolveurLocal(int methode_, int preconditionneur_, int bs, int lignes, int colonnes)
    : methode(methode_), preconditionneur(preconditionneur_), blockSize(bs)
{
  // The counts must be set before the allocation, which computes its lengths from them.
  setTaille(lignes, colonnes);
  alloueSysteme();
}

// Frees the element system and the options only; the parameter block and the block lists are left
// untouched.
SolveurLocal::~SolveurLocal()
{
  delete[] a_loc;
  delete[] b_loc;
  delete[] options;
  nbOptions = 0;
}

long SolveurLocal::tailleB() const
{
  return static_cast<long>(blockSize) * nbLignesB;
}

long SolveurLocal::tailleA() const
{
  // The cast widens the first factor, so the whole product is computed in long. With blocks of 3
  // and 4 x 4 nodes this gives 3 * 4 * 3 * 4 = 144 entries, against 12 for b_loc.
  return static_cast<long>(blockSize) * nbLignes * blockSize * nbColonnes;
}

void SolveurLocal::alloueSysteme()
{
  delete[] b_loc;
  b_loc = new double[tailleB()];
  delete[] a_loc;
  a_loc = new double[tailleA()];
}

void SolveurLocal::alloue_a_b_loc()
{
  alloueSysteme();
}

void SolveurLocal::initialise_a_b_loc()
{
  // Both buffers must have been allocated for the current sizes: a change of block size or counts
  // needs a new allocation before this call.
  std::fill_n(b_loc, tailleB(), 0.0);
  std::fill_n(a_loc, tailleA(), 0.0);
}

void SolveurLocal::setTaille(int lignes, int colonnes)
{
  nbLignes = lignes;
  nbColonnes = colonnes;
  nbBlocsA = lignes * colonnes;
  nbLignesB = lignes;
}

int SolveurLocal::setOptionsChamps(int n, const int* options_)
{
  // The copy is made before the old array is freed, so the caller may pass this solver's own
  // options. A zero or negative n leaves a null array and a count of 0.
  int* copie = n > 0 ? new int[n] : nullptr;
  std::copy_n(options_, std::max(n, 0), copie);
  delete[] options;
  options = copie;
  nbOptions = std::max(n, 0);
  return 0;
}

int SolveurLocal::setResolution(int methode_, int preconditionneur_)
{
  methode = methode_;
  preconditionneur = preconditionneur_;
  return 0;
}

int SolveurLocal::getOptionChamp(int i) const
{
  if (i < 0 || i >= nbOptions)
    ErreurFatale("Erreur : SolveurLocal : option du champ %d demandee, %d options donnees\n", i, nbOptions);
  return options[i];
}

void SolveurLocal::affiche(std::ostream& flux)
{
  ecritSystemeElementaire(flux, blockSize, nbLignesB, b_loc, nbBlocsA, a_loc);
}

void SolveurLocal::lire(std::istream& flux)
{
  SystemeElementaireLu lu = litSystemeElementaire(flux, "SolveurLocal", nbLignes, nbLignes * nbColonnes);
  // The old buffers are released only once the stream has been read into lu; the new ones take
  // their lengths from the data read.
  delete[] b_loc;
  delete[] a_loc;
  blockSize = lu.blockSize;
  nbLignesB = lu.nbLignes;
  nbBlocsA = lu.nbBlocs;
  b_loc = new double[lu.b.size()];
  std::copy(lu.b.begin(), lu.b.end(), b_loc);
  a_loc = new double[lu.a.size()];
  std::copy(lu.a.begin(), lu.a.end(), a_loc);
}

int SolveurLocal::lireParametres(int, int, ManagerDeFichier*)
{
  std::printf("%s", pasImplementeLocal);
  return 0;
}

int SolveurLocal::calcul_b_loc_neumann()
{
  return 0;
}

int SolveurLocal::miseAJourLocale(SimplexChamp**, int, Simplex*)
{
  return 0;
}

void SolveurLocal::setLoisRheologiques(LoiRheologique**, int) {}

int SolveurLocal::donneNbComposantes()
{
  std::printf("%s", fonctionAbsente);
  return 0;
}

double SolveurLocal::vitesseReaction(double, double)
{
  std::printf("%s", fonctionAbsente);
  return 0.0;
}

double* SolveurLocal::donneParametresCinetique()
{
  std::printf("%s", fonctionAbsente);
  return nullptr;
}

const std::string& SolveurLocal::donneNom() const
{
  // Static because the function returns a reference, which must outlive the call.
  static const std::string vide;
  std::printf("%s", pasImplementeLocal);
  return vide;
}

SolveurLocal* SolveurLocal::CloneMDF(ManagerDeFichier*)
{
  std::printf("%s", pasImplementeLocal);
  return nullptr;
}

SolveurLocal* SolveurLocal::Clone()
{
  std::printf("%s", pasImplementeLocal);
  return nullptr;
}

SolveurLocal* SolveurLocal::creeSolveurLocal(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle("Type")) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, "Type");
  SolveurLocal* prototype = registreSolveursLocaux().trouve(type);
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : le solveur : %s n'existe pas!!!\n", type.c_str());
  // The prototype stays in the registry and the virtual call picks the class of the new solver. A
  // class that does not override CloneMDF gets the base message and null here.
  return prototype->CloneMDF(bloc);
}

SolveurLocal* SolveurLocal::creeSolveurLocalParNom(const std::string& nom)
{
  SolveurLocal* prototype = registreSolveursLocaux().trouve(nom);
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : le solveur : %s n'existe pas!!!\n", nom.c_str());
  return prototype->Clone();
}
