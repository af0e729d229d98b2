/* Preloaded into the ranks of the end-to-end cases: keeps every shared
 * library loaded until the process ends. Open MPI unloads its plugins (and
 * PMIx with them) at MPI_Finalize; the memory their static data still
 * pointed to would then look leaked to LeakSanitizer, and their frames
 * could not be named. Nothing else changes. */
#include <stddef.h>

int dlclose(void* module)
{
  (void)module;
  return 0;
}
