#include "solveurs/SolveurFrontiereLocal.h"

#include "donnees/ManagerDeFichier.h"
#include "maillage/Simplex.h"
#include "solveurs/SystemeElementaire.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"
#include "utilitaires/Processus.h"

#include <algorithm>
#include <cstdio>

RegistreParNom<SolveurFrontiereLocal>& registreSolveursFrontiereLocaux()
{
  static RegistreParNom<SolveurFrontiereLocal>* registre = new RegistreParNom<SolveurFrontiereLocal>;
  return *registre;
}

SolveurFrontiereLocal::SolveurFrontiereLocal(Exemplaire, const std::string& nom)
{
  registreSolveursFrontiereLocaux().insere(nom, this);
  if (modeVerbeux) std::printf("SolveurFrontiereLocal : ");
}

SolveurFrontiereLocal::SolveurFrontiereLocal(ManagerDeFichier* bloc_) : bloc(bloc_) {}

SolveurFrontiereLocal::SolveurFrontiereLocal() = default;

SolveurFrontiereLocal::SolveurFrontiereLocal(int bs, int lignes, int colonnes) : indiceSecondaire(0), blockSize(bs)
{
  setTaille(lignes, colonnes);
  alloueSysteme();
}

SolveurFrontiereLocal::~SolveurFrontiereLocal()
{
  delete[] a_loc;
  delete[] b_loc;
}

long SolveurFrontiereLocal::tailleB() const
{
  return static_cast<long>(blockSize) * nbLignesB;
}

long SolveurFrontiereLocal::tailleA() const
{
  return static_cast<long>(blockSize) * nbLignes * blockSize * nbColonnes;
}

void SolveurFrontiereLocal::alloueSysteme()
{
  delete[] b_loc;
  b_loc = new double[tailleB()];
  delete[] a_loc;
  a_loc = nullptr;
  if (tailleA() != 0) a_loc = new double[tailleA()];
}

void SolveurFrontiereLocal::alloue_a_b_loc()
{
  alloueSysteme();
}

void SolveurFrontiereLocal::initialise_a_b_loc()
{
  std::fill_n(b_loc, tailleB(), 0.0);
  if (a_loc != nullptr) std::fill_n(a_loc, tailleA(), 0.0);
}

void SolveurFrontiereLocal::setTaille(int lignes, int colonnes)
{
  nbLignes = lignes;
  nbColonnes = colonnes;
  nbBlocsA = lignes * colonnes;
  nbLignesB = lignes;
}

int SolveurFrontiereLocal::setSimplex(Simplex* face_, TabCL* conditions_)
{
  face = face_;
  nbNoeudsFace = face->getNbNoeuds();
  dimensionFace = face->getDimension();
  mesureFace = face->calculMesure(nullptr);
  conditions = conditions_;
  return 0;
}

int SolveurFrontiereLocal::affiche(std::ostream& flux)
{
  ecritSystemeElementaire(flux, blockSize, nbLignesB, b_loc, nbBlocsA, a_loc);
  return nbBlocsA;
}

void SolveurFrontiereLocal::lire(std::istream& flux)
{
  SystemeElementaireLu lu =
      litSystemeElementaire(flux, "SolveurFrontiereLocal", nbLignes, nbLignes * nbColonnes);
  delete[] b_loc;
  delete[] a_loc;
  blockSize = lu.blockSize;
  nbLignesB = lu.nbLignes;
  nbBlocsA = lu.nbBlocs;
  b_loc = new double[lu.b.size()];
  std::copy(lu.b.begin(), lu.b.end(), b_loc);
  a_loc = nullptr;
  if (!lu.a.empty()) {
    a_loc = new double[lu.a.size()];
    std::copy(lu.a.begin(), lu.a.end(), a_loc);
  }
}

SolveurFrontiereLocal* SolveurFrontiereLocal::creeSolveurFrontiereLocal(ManagerDeFichier* bloc)
{
  if (!bloc->existeCle("Type")) return nullptr;
  std::string type;
  bloc->lireCleFormatee(type, "Type");
  SolveurFrontiereLocal* prototype = registreSolveursFrontiereLocaux().trouve(type);
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : le SolveurFrontiereLocal : %s n'existe pas!!!\n",
                         type.c_str());
  return prototype->CloneMDF(bloc);
}

SolveurFrontiereLocal* SolveurFrontiereLocal::creeParNom(const std::string& nom)
{
  SolveurFrontiereLocal* prototype = registreSolveursFrontiereLocaux().trouve(nom);
  if (prototype == nullptr)
    ErreurFatalePartagee(estProcesseurMaitre(), "Attention : le SolveurFrontiereLocal : %s n'existe pas!!!\n",
                         nom.c_str());
  return prototype->Clone();
}
