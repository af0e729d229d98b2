# Checks what an automaton case left in its folder, after its run:
#   cmake -DDOSSIER=<case folder> -DGRAINS=<germination log prefix>
#         -DATTENDU=<expected lines> [-DPIECES=<glob of cell pieces> -DCELLULES=<n>] -P VerifieGermination.cmake
# The germination logs of every rank (GRAINS-<rank>.txt) hold together the
# lines of ATTENDU, in any order, once the grain number (the first field,
# numbered by rank) is left out; the cell pieces that PIECES names hold
# CELLULES cells in all. Prints "Germinations egales : oui" when both hold.
cmake_minimum_required(VERSION 3.24)

foreach(variable DOSSIER GRAINS ATTENDU)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "VerifieGermination: ${variable} manque")
  endif()
endforeach()

file(GLOB journaux "${DOSSIER}/${GRAINS}-[0-9]*.txt")
list(FILTER journaux EXCLUDE REGEX "-volume-")
if(NOT journaux)
  message(FATAL_ERROR "VerifieGermination: aucun journal ${GRAINS}-<rang>.txt dans ${DOSSIER}")
endif()
set(lues "")
foreach(journal IN LISTS journaux)
  # The grain lines, each beginning with its number (the header does not,
  # and its Latin-1 degree sign would cut it in two).
  file(STRINGS "${journal}" lignes REGEX "^[0-9]")
  foreach(ligne IN LISTS lignes)
    string(REGEX MATCH "^[0-9]+\t(.*[0-9.])\t*$" trouve "${ligne}")
    list(APPEND lues "${CMAKE_MATCH_1}")
  endforeach()
endforeach()
file(STRINGS "${ATTENDU}" attendues)
list(SORT lues)
list(SORT attendues)
if(NOT lues STREQUAL attendues)
  string(REPLACE ";" "\n" lues "${lues}")
  string(REPLACE ";" "\n" attendues "${attendues}")
  message(FATAL_ERROR "Germinations lues :\n${lues}\nattendues :\n${attendues}")
endif()

if(DEFINED PIECES)
  file(GLOB pieces "${DOSSIER}/${PIECES}")
  set(total 0)
  foreach(piece IN LISTS pieces)
    file(STRINGS "${piece}" entete REGEX "NumberOfCells=\"[0-9]+\"" LIMIT_COUNT 1)
    string(REGEX MATCH "NumberOfCells=\"([0-9]+)\"" trouve "${entete}")
    math(EXPR total "${total} + ${CMAKE_MATCH_1}")
  endforeach()
  if(NOT total EQUAL CELLULES)
    message(FATAL_ERROR "Cellules ecrites : ${total} dans ${PIECES}, ${CELLULES} attendues")
  endif()
endif()
message("Germinations egales : oui")
