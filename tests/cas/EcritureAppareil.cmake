# The heat case of exemples/ with its result file "chaleur.vtu" a link to a
# full device made in the test's own folder: the run writes the device in
# place, meets "No space left on device", and stops on every process with
# status 1 and the write-failure message; the device node stays a device.
# With -DGENRE=tube the link names a FIFO whose reader takes the first bytes
# and leaves, the file being larger than the FIFO holds: the run meets
# "Broken pipe" the same way (never the signal), and the FIFO stays.
#   cmake -DPROGRAMME=<nuvlib> -DMPIEXEC=<'|'-separated> -DNP=<n> -DEXEMPLES=<exemples/>
#         -DSORTIE=<scratch folder> [-DPRECHARGE=<library>] [-DGENRE=tube] -P EcritureAppareil.cmake
# Where device nodes cannot be made (no mknod permission) the test is skipped,
# saying why.

cmake_minimum_required(VERSION 3.24)

string(REPLACE "|" ";" MPIEXEC "${MPIEXEC}")
file(REMOVE_RECURSE "${SORTIE}")
file(MAKE_DIRECTORY "${SORTIE}/cas")

if(GENRE STREQUAL "tube")
  execute_process(COMMAND mkfifo -m 666 "${SORTIE}/plein" RESULT_VARIABLE statutNoeud ERROR_VARIABLE raison)
  set(outil mkfifo)
  set(raisonAttendue "Broken pipe")
  set(natureAttendue "fifo")
  set(formatNature "%F")
else()
  execute_process(COMMAND mknod -m 666 "${SORTIE}/plein" c 1 7 RESULT_VARIABLE statutNoeud ERROR_VARIABLE raison)
  set(outil mknod)
  set(raisonAttendue "No space left on device")
  set(natureAttendue "character special file 1,7")
  set(formatNature "%F %t,%T")
endif()
if(NOT statutNoeud EQUAL 0)
  message("Skipped: no device node can be made here (${outil}: ${raison})")
  return()
endif()

# The sample's inputs, linked; the outputs are new names of the folder.
file(GLOB entrees RELATIVE "${EXEMPLES}" "${EXEMPLES}/*.kwd" "${EXEMPLES}/*.t")
foreach(entree ${entrees})
  file(CREATE_LINK "${EXEMPLES}/${entree}" "${SORTIE}/cas/${entree}" SYMBOLIC)
endforeach()
file(CREATE_LINK ../plein "${SORTIE}/cas/chaleur.vtu" SYMBOLIC)

if(PRECHARGE)
  set(precharge -x "LD_PRELOAD=${PRECHARGE}")
endif()
set(lanceur "")
if(GENRE STREQUAL "tube")
  # The reader, started beside the run: it opens the FIFO, takes a hundred
  # bytes and leaves (within a minute whatever happens, and holding none of
  # the run's output streams).
  set(lanceur sh -c "timeout 60 head -c 100 ../plein > /dev/null 2>&1 & exec \"$@\"" sh)
endif()
execute_process(
  COMMAND ${lanceur} ${MPIEXEC} ${precharge} -np ${NP} "${PROGRAMME}" chaleur.kwd
  WORKING_DIRECTORY "${SORTIE}/cas"
  RESULT_VARIABLE statut
  OUTPUT_VARIABLE sortie
  ERROR_VARIABLE erreurs
  TIMEOUT 240)

set(echecs "")
if(NOT "${statut}" STREQUAL "1")
  string(APPEND echecs "  status ${statut}, not 1\n")
endif()
string(FIND "${sortie}${erreurs}" "Erreur : impossible d'ecrire le fichier chaleur.vtu : ${raisonAttendue}" message)
if(message EQUAL -1)
  string(APPEND echecs "  no \"Erreur : impossible d'ecrire le fichier chaleur.vtu : ${raisonAttendue}\"\n")
endif()
execute_process(COMMAND stat -c "${formatNature}" "${SORTIE}/plein" OUTPUT_VARIABLE nature OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT nature STREQUAL natureAttendue)
  string(APPEND echecs "  the device node was replaced: ${nature}\n")
endif()
file(GLOB restes "${SORTIE}/*.tmp~" "${SORTIE}/cas/*.tmp~")
if(restes)
  string(APPEND echecs "  temporaries left: ${restes}\n")
endif()
if(echecs)
  message(FATAL_ERROR "On ${NP} processes:\n${echecs}${sortie}\n${erreurs}")
endif()
