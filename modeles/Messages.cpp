/*
 * Prints printf-style messages to standard output, after which a warning returns and a fatal error
 * ends the job.
 */
#include "modeles/Messages.h"

#include <petscsys.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void ErreurFatale(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::fflush(stdout);

  int initialise = 0, finalise = 0;
  MPI_Initialized(&initialise);
  MPI_Finalized(&finalise);
  // MPI_Abort is valid only between MPI's initialisation and its finalisation, hence both flags.
  if (initialise && !finalise) MPI_Abort(MPI_COMM_WORLD, 1);
  std::exit(1);
}

bool Avertissement(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  return false;
}
