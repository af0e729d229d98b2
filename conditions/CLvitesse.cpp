/*
 * Implements two velocity conditions behind the ConditionLimite interface. Each enregistre
 * function builds one static prototype, whose constructor fixes the class index; ordinary objects
 * are then made by name in creeSiNom. For CLvitesseImposee, applique passes the vector to
 * imposeSurNoeud, and the packing methods carry it between processes: size_pack gives the length,
 * pack writes it, and the receiver calls alloue with that length before unpack.
 */
#include "conditions/CLvitesse.h"

#include "conditions/ImpositionNoeud.h"
#include "solveurs/SolveurLocal.h"
#include "utilitaires/Drapeaux.h"
#include "utilitaires/Messages.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

int CLvitesseImposee::indiceType = -1;
int CLvitesseDDL::indiceType = -1;

namespace {

int aFaire(const char* texte)
{
  std::printf("%s\n", texte);
  return 0;
}

} // namespace

CLvitesseImposee::CLvitesseImposee(Exemplaire e) : ConditionLimite(e)
{
  // Takes the index of the last registered prototype, so it counts on this object being that one:
  // with five prototypes registered it gets 4.
  indiceType = prototypesConditions().nombre() - 1;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

int CLvitesseImposee::applique(SolveurLocal* solveur, int i) const
{
  const int n = solveur->nbInconnuesLocales();
  const int s = static_cast<int>(vitesse.taille());
  // Only components that have an unknown to go with are imposed: 3 components on a solver with 4
  // local unknowns give the list 0, 1, 2, and unknown 3 is not touched here.
  std::vector<int> imposees;
  for (int c = 0; c < s && c < n; ++c) imposees.push_back(c);
  imposeSurNoeud(solveur, i, imposees.data(), static_cast<int>(imposees.size()), vitesse.element(0), true, nullptr);
  return 0;
}

int CLvitesseImposee::nbComp()
{
  return aFaire("a faire : CLvitesseImposee :: nbComp()");
}

int* CLvitesseImposee::set_est_cl(int)
{
  aFaire("a faire : CLvitesseImposee :: set_est_cl(NUVint i)");
  return nullptr;
}

double* CLvitesseImposee::set_valeurs()
{
  aFaire("a faire : CLvitesseImposee :: set_valeurs()");
  return nullptr;
}

int CLvitesseImposee::pack(char* adresse) const
{
  // Layout: a 4-byte count, then 8 bytes per component. The values start at offset 4, where a
  // double need not be aligned, hence memcpy.
  const std::int32_t s = static_cast<std::int32_t>(vitesse.taille());
  std::memcpy(adresse, &s, 4);
  if (s > 0) std::memcpy(adresse + 4, vitesse.element(0), 8 * static_cast<std::size_t>(s));
  return size_pack();
}

int CLvitesseImposee::unpack(const char* adresse)
{
  std::int32_t s = 0;
  std::memcpy(&s, adresse, 4);
  // The vector must already have its size from alloue; unpack never resizes it, so a different
  // count is an error.
  if (s != static_cast<std::int32_t>(vitesse.taille()))
    ErreurFatale("Erreur : CLvitesseImposee : %d composantes recues au lieu de %u\n", s, vitesse.taille());
  if (s > 0) std::memcpy(vitesse.element(0), adresse + 4, 8 * static_cast<std::size_t>(s));
  return size_pack();
}

int CLvitesseImposee::alloue(int taille)
{
  // Inverse of size_pack: 28 bytes give (28 - 4) / 8 = 3 components, and fewer than 12 bytes give
  // an empty vector.
  const int s = (taille - 4) / 8;
  vitesse.redimensionne(s > 0 ? static_cast<std::uint32_t>(s) : 0u);
  return 0;
}

void CLvitesseImposee::affiche(std::ostream& flux) const
{
  flux << "vitesse : \n" << vitesse;
}

void CLvitesseImposee::lire(std::istream&)
{
  std::cerr << "A faire" << std::endl;
}

ConditionLimite* CLvitesseImposee::creeSiNom(const char* nom, int) const
{
  // The caller owns the new object, which has an empty vector; a null result means the name
  // belongs to another class.
  return std::strcmp(nom, nomType) == 0 ? new CLvitesseImposee() : nullptr;
}

CLvitesseDDL::CLvitesseDDL(Exemplaire e) : ConditionLimite(e)
{
  indiceType = prototypesConditions().nombre() - 1;
  if (modeVerbeux) std::printf("%s\n", nomType);
}

int CLvitesseDDL::applique(SolveurLocal*, int) const
{
  return aFaire("a faire, NUVint CLvitesseDDL :: applique(SolveurLocal *SL,NUVint i) const");
}

int CLvitesseDDL::nbComp()
{
  return aFaire("a faire : CLvitesseDDL :: nbComp()");
}

int CLvitesseDDL::get_est_cl(int)
{
  return aFaire("a faire : CLvitesseDDL :: get_est_cl(NUVint i)");
}

int* CLvitesseDDL::set_est_cl(int)
{
  aFaire("a faire : CLvitesseDDL :: set_est_cl(NUVint i)");
  return nullptr;
}

const double* CLvitesseDDL::get_valeurs()
{
  aFaire("a faire : CLvitesseDDL :: get_valeurs()");
  return nullptr;
}

double* CLvitesseDDL::set_valeurs()
{
  aFaire("a faire : CLvitesseDDL :: set_valeurs()");
  return nullptr;
}

int CLvitesseDDL::pack(char*) const
{
  return aFaire("a faire : NUVint CLvitesseDDL :: pack(char * adresse) const");
}

int CLvitesseDDL::unpack(const char*)
{
  return aFaire("a faire : NUVint CLvitesseDDL :: unpack(const char * adresse)");
}

int CLvitesseDDL::size_pack() const
{
  return aFaire("a faire : NUVint CLvitesseDDL :: size_pack() const");
}

int CLvitesseDDL::alloue(int)
{
  return aFaire("a faire : NUVint CLvitesseDDL::alloue(NUVint size)");
}

void CLvitesseDDL::affiche(std::ostream& flux) const
{
  flux << "DegDeLib : \n" << degres;
}

void CLvitesseDDL::lire(std::istream&)
{
  std::cerr << "A faire" << std::endl;
}

ConditionLimite* CLvitesseDDL::creeSiNom(const char* nom, int) const
{
  return std::strcmp(nom, nomType) == 0 ? new CLvitesseDDL() : nullptr;
}

void enregistreCLvitesseImposee()
{
  // Being static, the prototype is built at the first call only, so repeated calls do not register
  // the class again.
  static CLvitesseImposee prototype(exemplaire);
}

void enregistreCLvitesseDDL()
{
  static CLvitesseDDL prototype(exemplaire);
}
