// Entry point of nuvlib.
#include "enregistrement/Enregistrement.h"
#include "programme/Programme.h"

int main(int argc, char** argv)
{
  // Every prototype is built before MPI starts.
  enregistreExemplaires();
  return lanceProgramme(argc, argv);
}
