// Entry point of nuvlib.
#include "enregistrement/Enregistrement.h"

int main(int argc, char** argv)
{
  enregistreExemplaires();
  return 0;
}
