// nuvlib with the test geometre model and the test box geometre registered
// after the start-up sequence, for the end-to-end cases of the conditions on
// geometres.
#include "ModeleGeometresEssai.h"

#include "enregistrement/Enregistrement.h"
#include "programme/Programme.h"

int main(int argc, char** argv)
{
  enregistreExemplaires();
  essai::enregistreModeleGeometresEssai();
  return lanceProgramme(argc, argv);
}
