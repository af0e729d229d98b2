# Compares the files two runs of a case wrote; called by CTest as
#   cmake -DREFERENCE=<folder> -DDOSSIER=<folder> -DFICHIERS=<a,b,...> -P FichiersIdentiques.cmake
# Every file named must exist in both folders with the same bytes. Prints
# "Fichiers identiques : oui", or each file that is absent or differs and
# "Fichiers identiques : non" (and fails).
cmake_minimum_required(VERSION 3.24)
foreach(variable REFERENCE DOSSIER FICHIERS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "FichiersIdentiques: ${variable} manque")
  endif()
endforeach()
string(REPLACE "," ";" FICHIERS "${FICHIERS}")
set(differents "")
foreach(fichier IN LISTS FICHIERS)
  if(NOT EXISTS "${REFERENCE}/${fichier}" OR NOT EXISTS "${DOSSIER}/${fichier}")
    list(APPEND differents "${fichier} (absent)")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${REFERENCE}/${fichier}" "${DOSSIER}/${fichier}"
                  RESULT_VARIABLE statut)
  if(NOT statut EQUAL 0)
    list(APPEND differents "${fichier}")
  endif()
endforeach()
if(differents)
  foreach(fichier IN LISTS differents)
    message("${DOSSIER}/${fichier} : differe de ${REFERENCE}")
  endforeach()
  message(FATAL_ERROR "Fichiers identiques : non")
endif()
message("Fichiers identiques : oui")
