// nuvlib with the test geometre model, the test geometres (a box, a zone)
// and the test models registered after the start-up sequence, for the
// end-to-end cases of the conditions on geometres.
#include "ModeleGeometresEssai.h"
#include "ModelesEssai.h"

#include "enregistrement/Enregistrement.h"
#include "programme/Programme.h"

int main(int argc, char** argv)
{
  enregistreExemplaires();
  essai::enregistreModeleGeometresEssai();
  enregistreModelesEssai();
  return lanceProgramme(argc, argv);
}
