# Runs one end-to-end case and checks its output; called by CTest as
#   cmake -DPROGRAMME=<exe> -DMPIEXEC=<mpirun and its options, '|'-separated> -DNP=<n>
#         -DCAS=<case folder> -DSORTIE=<scratch folder> [-DPRECHARGE=<library>]
#         [-DRACINE=<source tree holding CAS>] [-DDELAI=<seconds>] -P LanceCas.cmake
# PRECHARGE is preloaded into the program on every rank (not into mpirun).
# DELAI (default 570) stops a run that hangs; it guards against a hang only.
#
# The program runs in a copy of the case folder inside SORTIE, never in the
# source tree. With RACINE, the copy sits at the same depth of a scratch tree
# whose other entries link to the source tree's, so that the names a data
# file gives relative to its folder ("../../../exemples/carre.t") still
# resolve; whatever the run writes stays in the scratch tree.
#
# The case folder holds its data files and "attendu.txt", one directive a line
# (the text starts after the first blank; "@NP@" stands for the process count):
#   # ...             comment
#   arguments a b     command-line arguments (default: donnees.kwd)
#   dossier d         the runs work in the subfolder d of the copy (a data
#                     file whose names are relative to its own folder)
#   statut n          expected exit status (default 0)
#   = texte           rank 0 prints exactly this line, after the previous match
#   ~ texte           rank 0 prints a line containing this, after the previous match
#   fin               the previous match was rank 0's last line
#   * texte           every rank prints a line containing this
#   - texte           no rank but 0 prints a line containing this
#   ! texte           no rank prints a line containing this, on its standard
#                     output or its standard error ("! cle jamais lue" and
#                     "! option PETSc jamais lue" hold for every case that
#                     names no such line)
#   ? regex           some rank prints a line matching this regular expression
#   % texte           every rank prints a line containing this on its standard error
#   @n directive      the directive applies at n processes only ("@3 = ...")
#   avant a b         a run before the checked one, in the same folder, with
#                     these arguments (in the order given); it must end with
#                     status 0, its output is not checked
#   identiques A B    after the run, every file of the folder whose name
#                     starts with A has the same bytes as the file named with
#                     B in place of A (at least one such file)
#   coupe F           after the runs before it, the file F of the working
#                     folder is cut to the first half of its bytes (a copy
#                     or a write stopped part way)
#   ligne_vide F      after the runs before it, a blank line is added at the
#                     end of the file F (an editor's, or a script's)
#   reference a b     before the other runs, a run with these arguments in a
#                     fresh copy of the case folder of its own (SORTIE's
#                     "reference" tree); it must end with status 0
#   identiques_reference A
#                     after the run, every file of the reference run's folder
#                     whose name starts with A has the same bytes as the file
#                     of that name in the checked run's folder (at least one)
#   absent F          after the run, the folder holds no file F
#   vide F            after the run, F is a file and holds nothing
#   lignes F regex    after the run, F holds lines and each of them matches
#                     the regular expression
#   fichiers A n      after the run, exactly n files of the folder have a
#                     name that starts with A
#   collection F n    after the run, F is a whole ".pvd" collection: its
#                     two opening lines, n entries, its two closing lines,
#                     and nothing after them
#
# Every rank's standard output goes to a file of its own, so lines of
# different processes never mix.

cmake_minimum_required(VERSION 3.24)

foreach(variable PROGRAMME MPIEXEC NP CAS SORTIE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "LanceCas: ${variable} manque")
  endif()
endforeach()

string(REPLACE "|" ";" MPIEXEC "${MPIEXEC}")
if(NOT DEFINED DELAI)
  set(DELAI 570)
endif()
file(STRINGS "${CAS}/attendu.txt" directives)
set(arguments donnees.kwd)
set(statutAttendu 0)
set(sousDossier "")
foreach(directive IN LISTS directives)
  if(directive MATCHES "^arguments( (.*))?$")
    separate_arguments(arguments UNIX_COMMAND "${CMAKE_MATCH_2}")
  elseif(directive MATCHES "^dossier (.+)$")
    set(sousDossier "/${CMAKE_MATCH_1}")
  elseif(directive MATCHES "^statut ([0-9]+)$")
    set(statutAttendu ${CMAKE_MATCH_1})
  endif()
endforeach()

set(precharge "")
if(PRECHARGE)
  set(precharge -x "LD_PRELOAD=${PRECHARGE}")
endif()

file(REMOVE_RECURSE "${SORTIE}")
file(MAKE_DIRECTORY "${SORTIE}")

# The folder a run works in under `base`: a copy of the case folder, inside
# a mirror of the source tree with RACINE.
function(prepare_dossier base resultat)
  set(travail "${base}/cas")
  if(DEFINED RACINE)
    file(RELATIVE_PATH relatif "${RACINE}" "${CAS}")
    set(source "${RACINE}")
    set(travail "${base}/arbre")
    string(REPLACE "/" ";" etapes "${relatif}")
    foreach(etape IN LISTS etapes)
      file(MAKE_DIRECTORY "${travail}")
      file(GLOB entrees LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
      foreach(entree IN LISTS entrees)
        if(NOT entree STREQUAL etape)
          file(CREATE_LINK "${source}/${entree}" "${travail}/${entree}" SYMBOLIC)
        endif()
      endforeach()
      set(source "${source}/${etape}")
      set(travail "${travail}/${etape}")
    endforeach()
  endif()
  file(MAKE_DIRECTORY "${travail}")
  file(COPY "${CAS}/" DESTINATION "${travail}")
  if(NOT IS_DIRECTORY "${travail}${sousDossier}")
    message(FATAL_ERROR "Case ${CAS}: no folder ${sousDossier} in the case")
  endif()
  set(${resultat} "${travail}${sousDossier}" PARENT_SCOPE)
endfunction()
prepare_dossier("${SORTIE}" travail)

set(travailReference "")
foreach(directive IN LISTS directives)
  if(NOT directive MATCHES "^reference (.*)$")
    continue()
  endif()
  separate_arguments(argumentsReference UNIX_COMMAND "${CMAKE_MATCH_1}")
  prepare_dossier("${SORTIE}/reference" travailReference)
  execute_process(
    COMMAND ${MPIEXEC} --output-filename "${SORTIE}/reference/rangs" ${precharge} -np ${NP} "${PROGRAMME}"
            ${argumentsReference}
    WORKING_DIRECTORY "${travailReference}"
    RESULT_VARIABLE statutReference
    OUTPUT_VARIABLE sortieReference
    ERROR_VARIABLE erreursReference
    TIMEOUT ${DELAI})
  if(NOT "${statutReference}" STREQUAL "0")
    message(FATAL_ERROR "Case ${CAS} on ${NP} processes: the reference run (${argumentsReference}) ended with "
                        "status ${statutReference}\n${sortieReference}\n${erreursReference}")
  endif()
endforeach()

set(numeroAvant 0)
foreach(directive IN LISTS directives)
  if(NOT directive MATCHES "^avant (.*)$")
    continue()
  endif()
  separate_arguments(argumentsAvant UNIX_COMMAND "${CMAKE_MATCH_1}")
  math(EXPR numeroAvant "${numeroAvant} + 1")
  execute_process(
    COMMAND ${MPIEXEC} --output-filename "${SORTIE}/avant${numeroAvant}" ${precharge} -np ${NP} "${PROGRAMME}"
            ${argumentsAvant}
    WORKING_DIRECTORY "${travail}"
    RESULT_VARIABLE statutAvant
    OUTPUT_VARIABLE sortieAvant
    ERROR_VARIABLE erreursAvant
    TIMEOUT ${DELAI})
  if(NOT "${statutAvant}" STREQUAL "0")
    message(FATAL_ERROR "Case ${CAS} on ${NP} processes: the run before it (${argumentsAvant}) ended with status "
                        "${statutAvant}\n${sortieAvant}\n${erreursAvant}")
  endif()
endforeach()

foreach(directive IN LISTS directives)
  if(NOT directive MATCHES "^coupe (.+)$")
    continue()
  endif()
  set(coupe "${travail}/${CMAKE_MATCH_1}")
  if(NOT EXISTS "${coupe}")
    message(FATAL_ERROR "Case ${CAS} on ${NP} processes: no file ${CMAKE_MATCH_1} to cut")
  endif()
  file(SIZE "${coupe}" taille)
  math(EXPR moitie "${taille} / 2")
  file(READ "${coupe}" debut LIMIT ${moitie})
  file(WRITE "${coupe}" "${debut}")
endforeach()

foreach(directive IN LISTS directives)
  if(NOT directive MATCHES "^ligne_vide (.+)$")
    continue()
  endif()
  if(NOT EXISTS "${travail}/${CMAKE_MATCH_1}")
    message(FATAL_ERROR "Case ${CAS} on ${NP} processes: no file ${CMAKE_MATCH_1} to add a line to")
  endif()
  file(APPEND "${travail}/${CMAKE_MATCH_1}" "\n")
endforeach()

execute_process(
  COMMAND ${MPIEXEC} --output-filename "${SORTIE}/rangs" ${precharge} -np ${NP} "${PROGRAMME}" ${arguments}
  WORKING_DIRECTORY "${travail}"
  RESULT_VARIABLE statut
  OUTPUT_VARIABLE sortieTerminal
  ERROR_VARIABLE erreursTerminal
  TIMEOUT ${DELAI})

set(echecs "")
macro(echec texte)
  string(APPEND echecs "  ${texte}\n")
endmacro()

if(NOT "${statut}" STREQUAL "${statutAttendu}")
  echec("exit status ${statut}, expected ${statutAttendu}")
endif()

# The lines of every rank, on its standard output and its standard error.
foreach(rang RANGE 0 ${NP})
  if(rang EQUAL NP)
    break()
  endif()
  foreach(flux stdout stderr)
    file(GLOB_RECURSE fichier "${SORTIE}/rangs/*/rank.${rang}/${flux}")
    set(lignes_${flux}_${rang} "")
    # A rank that printed nothing may leave no file.
    if(fichier)
      file(STRINGS "${fichier}" lignes_${flux}_${rang})
    endif()
  endforeach()
  set(lignes_${rang} "${lignes_stdout_${rang}}")
endforeach()

function(contient liste texte resultat)
  set(trouve FALSE)
  foreach(ligne IN LISTS ${liste})
    # The start-up listing names every registered local solver: a name such
    # as MinimisationErreur is no message of the run.
    if(ligne MATCHES "^ *SolveurLocal : [A-Za-z0-9_]+ *$")
      continue()
    endif()
    string(FIND "${ligne}" "${texte}" position)
    if(NOT position EQUAL -1)
      set(trouve TRUE)
      break()
    endif()
  endforeach()
  set(${resultat} ${trouve} PARENT_SCOPE)
endfunction()

# A key of the data file that no model reads is a slip of the case itself:
# unless the case is about that warning, no rank may print it.
string(FIND "${directives}" "cle jamais lue" parleDesCles)
if(parleDesCles EQUAL -1)
  list(APPEND directives "! cle jamais lue")
endif()
# So is a PETSc option of its command line that PETSc never looked up: a
# misspelt option changes nothing, and the case would check the default.
string(FIND "${directives}" "option PETSc jamais lue" parleDesOptions)
if(parleDesOptions EQUAL -1)
  list(APPEND directives "! option PETSc jamais lue")
endif()

list(LENGTH lignes_0 nbLignes0)
set(curseur 0)  # index of the next rank-0 line an ordered directive may match
set(derniere -1)
foreach(directive IN LISTS directives)
  string(REPLACE "@NP@" "${NP}" directive "${directive}")
  if(directive MATCHES "^@([0-9]+) (.*)$")
    if(NOT CMAKE_MATCH_1 EQUAL NP)
      continue()
    endif()
    set(directive "${CMAKE_MATCH_2}")
  endif()
  if(directive MATCHES "^([=~*!?%-]) (.*)$")
    set(genre "${CMAKE_MATCH_1}")
    set(texte "${CMAKE_MATCH_2}")
  elseif(directive MATCHES "^identiques ([^ ]+) ([^ ]+)$")
    set(premier "${CMAKE_MATCH_1}")
    set(second "${CMAKE_MATCH_2}")
    file(GLOB fichiers RELATIVE "${travail}" "${travail}/${premier}*")
    if(NOT fichiers)
      echec("no file ${premier}*")
    endif()
    foreach(fichier IN LISTS fichiers)
      string(LENGTH "${premier}" longueur)
      string(SUBSTRING "${fichier}" ${longueur} -1 suite)
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${travail}/${fichier}" "${travail}/${second}${suite}"
                      RESULT_VARIABLE difference)
      if(NOT difference EQUAL 0)
        echec("${fichier} and ${second}${suite} differ")
      endif()
    endforeach()
    continue()
  elseif(directive MATCHES "^identiques_reference ([^ ]+)$")
    set(premier "${CMAKE_MATCH_1}")
    if(NOT travailReference)
      echec("identiques_reference ${premier} without a reference run")
      continue()
    endif()
    file(GLOB fichiers RELATIVE "${travailReference}" "${travailReference}/${premier}*")
    if(NOT fichiers)
      echec("no file ${premier}* in the reference run's folder")
    endif()
    foreach(fichier IN LISTS fichiers)
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${travailReference}/${fichier}" "${travail}/${fichier}"
                      RESULT_VARIABLE difference)
      if(NOT difference EQUAL 0)
        echec("${fichier} differs from the reference run's")
      endif()
    endforeach()
    continue()
  elseif(directive MATCHES "^(absent|vide) ([^ ]+)$")
    set(fichier "${travail}/${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1 STREQUAL "absent")
      if(EXISTS "${fichier}" OR IS_SYMLINK "${fichier}")
        echec("the run left a file ${CMAKE_MATCH_2}")
      endif()
    elseif(NOT EXISTS "${fichier}" OR IS_DIRECTORY "${fichier}")
      echec("no file ${CMAKE_MATCH_2}")
    else()
      file(SIZE "${fichier}" taille)
      if(NOT taille EQUAL 0)
        echec("${CMAKE_MATCH_2} holds ${taille} bytes, expected none")
      endif()
    endif()
    continue()
  elseif(directive MATCHES "^lignes ([^ ]+) (.+)$")
    set(nomFichier "${CMAKE_MATCH_1}")
    set(motif "${CMAKE_MATCH_2}")
    set(fichier "${travail}/${nomFichier}")
    if(NOT EXISTS "${fichier}" OR IS_DIRECTORY "${fichier}")
      echec("no file ${nomFichier}")
      continue()
    endif()
    file(STRINGS "${fichier}" lignesFichier)
    if(NOT lignesFichier)
      echec("${nomFichier} holds no line")
    endif()
    foreach(ligne IN LISTS lignesFichier)
      if(NOT "${ligne}" MATCHES "${motif}")
        echec("${nomFichier}: the line '${ligne}' does not match '${motif}'")
        break()
      endif()
    endforeach()
    continue()
  elseif(directive MATCHES "^fichiers ([^ ]+) ([0-9]+)$")
    set(premier "${CMAKE_MATCH_1}")
    set(nombre "${CMAKE_MATCH_2}")
    file(GLOB fichiers RELATIVE "${travail}" "${travail}/${premier}*")
    list(LENGTH fichiers trouves)
    if(NOT trouves EQUAL nombre)
      echec("${trouves} files ${premier}* (${fichiers}), expected ${nombre}")
    endif()
    continue()
  elseif(directive MATCHES "^collection ([^ ]+) ([0-9]+)$")
    set(nomFichier "${CMAKE_MATCH_1}")
    set(nombre "${CMAKE_MATCH_2}")
    if(NOT EXISTS "${travail}/${nomFichier}")
      echec("no file ${nomFichier}")
      continue()
    endif()
    file(READ "${travail}/${nomFichier}" texte)
    set(entree "    <DataSet timestep=\"[^\"\n]*\" group=\"\" part=\"0\" file=\"[^\"\n]*\"/>\n")
    if(NOT texte MATCHES "^<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n  <Collection>\n(${entree})*  </Collection>\n</VTKFile>\n$")
      echec("${nomFichier} is no whole collection:\n${texte}")
      continue()
    endif()
    string(REGEX MATCHALL "<DataSet " entrees "${texte}")
    list(LENGTH entrees trouvees)
    if(NOT trouvees EQUAL nombre)
      echec("${nomFichier} lists ${trouvees} entries, expected ${nombre}")
    endif()
    continue()
  elseif(directive STREQUAL "fin")
    math(EXPR attendue "${nbLignes0} - 1")
    if(NOT derniere EQUAL attendue)
      echec("rank 0 prints more lines after line ${derniere}")
    endif()
    continue()
  else()
    continue()
  endif()

  if(genre STREQUAL "=" OR genre STREQUAL "~")
    set(trouve FALSE)
    while(curseur LESS nbLignes0)
      list(GET lignes_0 ${curseur} ligne)
      math(EXPR curseur "${curseur} + 1")
      if(genre STREQUAL "=")
        if("${ligne}" STREQUAL "${texte}")
          set(trouve TRUE)
        endif()
      else()
        string(FIND "${ligne}" "${texte}" position)
        if(NOT position EQUAL -1)
          set(trouve TRUE)
        endif()
      endif()
      if(trouve)
        math(EXPR derniere "${curseur} - 1")
        break()
      endif()
    endwhile()
    if(NOT trouve)
      echec("rank 0: no line '${texte}' (${genre}) after the previous match")
    endif()
  elseif(genre STREQUAL "?")
    set(trouve FALSE)
    foreach(rang RANGE 0 ${NP})
      if(rang EQUAL NP)
        break()
      endif()
      foreach(ligne IN LISTS lignes_${rang})
        if("${ligne}" MATCHES "${texte}")
          set(trouve TRUE)
          break()
        endif()
      endforeach()
      if(trouve)
        break()
      endif()
    endforeach()
    if(NOT trouve)
      echec("no rank prints a line matching '${texte}'")
    endif()
  else()
    foreach(rang RANGE 0 ${NP})
      if(rang EQUAL NP)
        break()
      endif()
      if(genre STREQUAL "%")
        contient(lignes_stderr_${rang} "${texte}" present)
        if(NOT present)
          echec("rank ${rang}: no line containing '${texte}' on its standard error")
        endif()
        continue()
      endif()
      contient(lignes_${rang} "${texte}" present)
      # A library message written to the error stream is as much a message
      # of the run as one on the output.
      if(genre STREQUAL "!" AND NOT present)
        contient(lignes_stderr_${rang} "${texte}" present)
      endif()
      if(genre STREQUAL "*" AND NOT present)
        echec("rank ${rang}: no line containing '${texte}'")
      elseif(genre STREQUAL "!" AND present)
        echec("rank ${rang}: a line contains '${texte}'")
      elseif(genre STREQUAL "-" AND present AND NOT rang EQUAL 0)
        echec("rank ${rang}: a line contains '${texte}' (master only)")
      endif()
    endforeach()
  endif()
endforeach()

if(echecs)
  string(REPLACE ";" "\n" rang0 "${lignes_0}")
  message(FATAL_ERROR "Case ${CAS} on ${NP} processes failed:\n${echecs}"
                      "--- rank 0 stdout ---\n${rang0}\n--- stderr ---\n${erreursTerminal}")
endif()
