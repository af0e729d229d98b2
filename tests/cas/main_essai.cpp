// nuvlib with the test models and functionals added after the start-up
// registration: the program the end-to-end cases run until the real loop
// models exist.
#include "FonctionnelsEssai.h"
#include "LoiEnthalpieEssai.h"
#include "ModelesEssai.h"

#include "enregistrement/Enregistrement.h"
#include "programme/Programme.h"

int main(int argc, char** argv)
{
  enregistreExemplaires();
  enregistreModelesEssai();
  enregistreFonctionnelsEssai();
  // The enthalpy-temperature material of the thermal solvers' test law.
  essai::installeLoiEnthalpieEssai();
  return lanceProgramme(argc, argv);
}
