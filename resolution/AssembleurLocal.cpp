/*
 * Supplies the fallback bodies of the assembler operations and creates assemblers by name. An
 * operation that a derived assembler does not override either prints a message and returns 0, or
 * goes to ErreurFatale. A factory must be entered through enregistreAssembleurLocal before
 * creeAssembleurLocal is asked for its name, since both work on the single registry held by
 * fournisseurAssembleurLocal.
 */
#include "resolution/AssembleurLocal.h"

#include "utilitaires/Messages.h"

#include <cstdio>

namespace NuvSystemeLineaire {

namespace {

// Family name used in the message of a failed lookup.
const char* const nomFamilleAssembleurLocal = "AssembleurLocal";

// The run goes on after the message: a caller gets 0 and nothing has been assembled.
int pasImplemente(const char* message)
{
  std::printf("%s\n", message);
  std::fflush(stdout);
  return 0;
}

} // namespace

int AssembleurLocal::ajoute_a_loc_flux(int&, int*&, int, std::istream&) { return pasImplemente("Pas implemente"); }
int AssembleurLocal::ajoute_a_loc_reserve() { return pasImplemente("Pas implementee"); }
int AssembleurLocal::ajoute_a_loc(int, int*, int, int*, double*) { return pasImplemente("Pas implementee"); }
int AssembleurLocal::ajoute_b_loc_flux(int, int*, std::istream&) { return pasImplemente("Pas implemente"); }
int AssembleurLocal::ajoute_b_loc_reserve() { return pasImplemente("Pas implemente"); }

int AssembleurLocal::set_matrice_diagonal_values(int, int*, int, int*, double*)
{
  return pasImplemente("Systeme lineaire::set_matrice_diagonal_values Pas implemente");
}

int AssembleurLocal::get_matrice_diagonal_values(int, int*, int, int*, double*, int*)
{
  // Neither output array is written here, so valeurs and positions keep what the caller had in
  // them.
  return pasImplemente("Systeme lineaire::get_matrice_diagonal_values Pas implemente");
}

int AssembleurLocal::set_second_membre_value(double, int, int*)
{
  // No return statement follows, so ErreurFatale must not come back to this int function; the same
  // holds for the four bodies below.
  ErreurFatale("set_second_membre_value(NUVint size, NUVdouble value)n non implemente\n");
}

int AssembleurLocal::get_matrice_values(int, int*, double*)
{
  ErreurFatale("get_matrice_values(NUVint size, NUVint* adrArray, NUVdouble* dAnswerArray) non implemente\n");
}

int AssembleurLocal::set_matrice_values()
{
  ErreurFatale("set_matrice_values(NUVint size, NUVint* adrArray, NUVdouble* dArray)n non implemente\n");
}

int AssembleurLocal::set_matrice_values(int, int*, double*)
{
  ErreurFatale("set_matrice_values(NUVint size, NUVdouble value)n non implemente\n");
}

int AssembleurLocal::set_matrice_values(int, double)
{
  ErreurFatale("set_matrice_values(NUVint size, NUVdouble value)n non implemente\n");
}

// The registry is built on the first call, so factories can be entered even during static
// initialisation of other source files.
RegistreFabriques<FabriqueAssembleurLocal>& fournisseurAssembleurLocal()
{
  // Never destroyed: assemblers may be asked for until the process ends.
  static auto* fournisseur = new RegistreFabriques<FabriqueAssembleurLocal>();
  return *fournisseur;
}

int enregistreAssembleurLocal(const std::string& nom, FabriqueAssembleurLocal fabrique)
{
  return fournisseurAssembleurLocal().enregistre(nom, fabrique);
}

AssembleurLocal* creeAssembleurLocal(const std::string& nom)
{
  FabriqueAssembleurLocal fabrique = fournisseurAssembleurLocal().trouve(nom);
  // An unknown name is not fatal here: the caller gets null and must test it before using the
  // assembler.
  if (fabrique == nullptr) {
    std::printf("La classe %s n'est pas enregistree dans le fournisseur de classes de type %s\n", nom.c_str(),
                nomFamilleAssembleurLocal);
    std::fflush(stdout);
    return nullptr;
  }
  return fabrique();
}

} // namespace NuvSystemeLineaire
