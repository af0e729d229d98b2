# The heat case of exemples/ with its result file "chaleur.vtu" a link to a
# full device made in the test's own folder: the run writes the device in
# place, meets "No space left on device", and stops on every process with
# status 1 and the write-failure message; the device node stays a device.
#   cmake -DPROGRAMME=<nuvlib> -DMPIEXEC=<'|'-separated> -DNP=<n> -DEXEMPLES=<exemples/>
#         -DSORTIE=<scratch folder> [-DPRECHARGE=<library>] -P EcritureAppareil.cmake
# Where device nodes cannot be made (no mknod permission) the test is skipped,
# saying why.

cmake_minimum_required(VERSION 3.24)

string(REPLACE "|" ";" MPIEXEC "${MPIEXEC}")
file(REMOVE_RECURSE "${SORTIE}")
file(MAKE_DIRECTORY "${SORTIE}/cas")

execute_process(COMMAND mknod -m 666 "${SORTIE}/plein" c 1 7 RESULT_VARIABLE statutNoeud ERROR_VARIABLE raison)
if(NOT statutNoeud EQUAL 0)
  message("Skipped: no device node can be made here (mknod: ${raison})")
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
execute_process(
  COMMAND ${MPIEXEC} ${precharge} -np ${NP} "${PROGRAMME}" chaleur.kwd
  WORKING_DIRECTORY "${SORTIE}/cas"
  RESULT_VARIABLE statut
  OUTPUT_VARIABLE sortie
  ERROR_VARIABLE erreurs
  TIMEOUT 240)

set(echecs "")
if(NOT "${statut}" STREQUAL "1")
  string(APPEND echecs "  status ${statut}, not 1\n")
endif()
string(FIND "${sortie}${erreurs}" "Erreur : impossible d'ecrire le fichier chaleur.vtu : No space left on device"
       message)
if(message EQUAL -1)
  string(APPEND echecs "  no \"Erreur : impossible d'ecrire le fichier chaleur.vtu : No space left on device\"\n")
endif()
execute_process(COMMAND stat -c "%F %t,%T" "${SORTIE}/plein" OUTPUT_VARIABLE nature OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT nature STREQUAL "character special file 1,7")
  string(APPEND echecs "  the device node was replaced: ${nature}\n")
endif()
file(GLOB restes "${SORTIE}/*.tmp~" "${SORTIE}/cas/*.tmp~")
if(restes)
  string(APPEND echecs "  temporaries left: ${restes}\n")
endif()
if(echecs)
  message(FATAL_ERROR "On ${NP} processes:\n${echecs}${sortie}\n${erreurs}")
endif()
