// Lets a C host register the test models.
#include "ModelesEssai.h"

extern "C" void enregistreModelesEssaiC(void) { enregistreModelesEssai(); }
