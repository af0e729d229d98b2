# Test registration helpers.
#
#   nuv_test(<name> <sources...> [PARTIES <n>] [OPTIONS...])
#       Sequential GoogleTest tests, run once as the CTest test <name>.
#   nuv_test_mpi(<name> NP <counts...> SOURCES <sources...> [PARTIES <n>] [OPTIONS...])
#       GoogleTest tests with the shared MPI main, run under mpirun at each
#       process count (CTest tests <name>_np<N>, labelled np<N>).
#     The sources of every nuv_test of a folder build one program,
#     essais_<folder>, and those of every nuv_test_mpi one more,
#     essais_<folder>_mpi: a test build links a few dozen programs instead of
#     one per test, and compiles each program's sources in units of
#     NUV_LOT_ESSAIS sources (cmake/LotEssais.cmake keeps the sources of a
#     unit apart, each in a namespace of its own). A CTest test runs the
#     tests of its own sources only (tests/commun/SelectionEssais.h), so two
#     sources of one folder must not define a test of the same full name (the
#     program refuses to run). To run one by hand:
#     NUV_ESSAI_SOURCES=test_x.cpp <build>/tests/<folder>/essais_<folder>.
#     OPTIONS, given to the folder's program: INCLUDES <folders...>,
#     LIBRAIRIES <targets...>, DEFINITIONS <name=value...>, DEPENDANCES
#     <targets built first...>. A header can install a GoogleTest environment
#     for the whole program (tests/commun/ContexteEssai.h builds the parallel
#     context, tests/commun/EnregistrementEssai.h runs the start-up
#     registration); tests that need a process without them take SEUL, a
#     program of their own, essais_<folder>_<name>.
#     PARTIES splits a long set of tests into n CTest tests <name>_1 .. <name>_n
#     (before the _np<N> suffix), which CTest can run at once: GoogleTest's
#     sharding gives each one test in n, so every test of the set runs in
#     exactly one part, including tests added later. A test that loops over
#     a long table of cases becomes a parameterised test (TEST_P) so that its
#     cases spread over the parts.
#   nuv_dossier_travail(<test> <variable>)
#       Makes the scratch folder a test runs in and sets <variable> to it.
#   nuv_test_mpi_commande(<name> NP <counts...> COMMAND <args...>)
#       Any command run under mpirun at each process count.
#   nuv_cas(<name> [PROGRAMME <target>] [DOSSIER <folder>] NP <counts...>)
#       An end-to-end case: <target> (default nuvlib_essai) runs under mpirun
#       at each process count in a scratch folder, and tests/cas/LanceCas.cmake
#       checks its output and exit status against <folder>/attendu.txt
#       (default folder: <name> beside the calling CMakeLists.txt).
#   nuv_refus(<name> PROGRAMME <target> NP <counts...> [ARGUMENTS <args...>] MESSAGE <regex>)
#       A run that must be refused, checked as a case (test cas_<name>_np<N>):
#       the job ends with status 1, some rank prints a line matching <regex>,
#       and no rank prints "termine sans erreur", which the program prints on
#       every process that gets past the refusal.
#   nuv_cas_refus(<prefix> [PROGRAMME <target>] DOSSIER <folder> [PREFIXE_DOSSIER <p>] NP <n> CAS <cases...>)
#       Refused runs of one reader, each a case (see nuv_cas) in folder
#       <folder>/<p><case>, test cas_<prefix><case>_np<N>: the first case
#       runs at <n> processes, every other at one (the rule below).
#   nuv_echec_attendu(<name> MOTIF <regex> [STATUT <n>] [LABELS <labels...>] [ENVIRONNEMENT <vars...>]
#                     [FIXTURES <fixtures required...>] [PROCESSEURS <n>] COMMAND <args...>)
#       A check run on a broken input that it must refuse: the test passes
#       only when the command ends with status <n> (default 1) and prints
#       what <regex> matches (tests/commun/echec_attendu.py), so that a check
#       failing for any other reason fails the test. Status 77 skips it.
#
# How many processes a refused run (status 1) takes. A refused run runs at ONE
# process count. It takes one process when every process would take the same
# path to its message: a key or a file of the data read alike by every
# process, a command line, an argument checked before any exchange. It keeps
# a count of several processes when its message comes from a decision the
# processes take together (a value reduced over them, a failed solve), from a
# path that depends on the partition (a rank, a part, a piece, a ghost), or
# from an exchange (a size or count received, a peer's table); and where only
# some processes meet the fault, so that the others must not wait. In each
# group of refused runs of one reader (one model's block, one file reader, one
# program's arguments), one keeps a count of several processes, to show that
# every process stops with status 1 and none hangs; a reader whose master
# reads the file and passes its verdict on does so alike for every fault, and
# that one run shows it.

# Open MPI binds the ranks of a small job to the first cores of the machine,
# whatever other jobs run there: tests running at once would all share cores
# 0 and 1 while the others idle. The ranks are left to the system's scheduler.
# A rank waiting for a message gives its core away instead of spinning: with
# more ranks than free cores (a 3-process test on 2 cores, or beside other
# tests) a spinning rank holds the core its partner needs, and a solve of
# seconds takes minutes.
set(NUV_MPIEXEC ${MPIEXEC_EXECUTABLE} --oversubscribe --allow-run-as-root --bind-to none
    --mca mpi_yield_when_idle 1)
# Every test's time limit, in seconds. It only guards against a hang (a
# process waiting forever in an exchange) and sits far above what any test
# takes on a loaded 2-core machine under the sanitizers: no test fails for
# being slow. Tests set no limit of their own.
set(NUV_DELAI_GARDE 600)
# Open MPI's plugins are unloaded before LeakSanitizer reports, so their
# start-up allocations cannot be told from ours: the MPI unit tests leave
# leak checking to the sequential tests. Every other sanitizer check stays on
# under mpirun.
set(NUV_ENV_MPI "ASAN_OPTIONS=detect_leaks=0")
# The end-to-end cases check leaks in every rank: the preloaded library
# (tests/cas/GardeModules.c) keeps Open MPI's plugins loaded and has the
# sanitizer ignore what Open MPI allocates for itself inside MPI_Init and
# MPI_Finalize. It comes before the sanitizer runtime, which then must not
# insist on being first.
set(NUV_ENV_CAS "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0")

# Tests run in a scratch folder of their own in the build tree, never in the
# source tree: it holds a link to every entry of the calling source folder, so
# that data named relative to it ("data/carre.t") is found, while a file the
# test writes under a new name stays in the scratch folder.
function(nuv_dossier_travail test variable)
  set(dossier ${CMAKE_CURRENT_BINARY_DIR}/travail/${test})
  file(MAKE_DIRECTORY ${dossier})
  file(GLOB entrees LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entree ${entrees})
    if(NOT EXISTS ${dossier}/${entree})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${entree} ${dossier}/${entree} SYMBOLIC)
    endif()
  endforeach()
  set(${variable} ${dossier} PARENT_SCOPE)
endfunction()

# A test program compiles with the test helpers' precompiled header, when
# there is one.
function(nuv_entetes_precompilees cible)
  if(NUV_ENTETES_PRECOMPILEES)
    target_precompile_headers(${cible} REUSE_FROM nuv_commun_essai)
  endif()
endfunction()

# One CTest test of a GoogleTest program: sequential, or under mpirun at NP
# processes, with ENVIRONNEMENT added to its environment.
function(nuv_enregistre_essai test)
  cmake_parse_arguments(ARG "" "NP" "COMMAND;ENVIRONNEMENT" ${ARGN})
  nuv_dossier_travail(${test} travail)
  if(ARG_NP)
    add_test(NAME ${test} COMMAND ${NUV_MPIEXEC} -np ${ARG_NP} ${ARG_COMMAND})
    set_tests_properties(${test} PROPERTIES
      WORKING_DIRECTORY ${travail} LABELS np${ARG_NP} PROCESSORS ${ARG_NP} TIMEOUT ${NUV_DELAI_GARDE}
      ENVIRONMENT "${NUV_ENV_MPI};${ARG_ENVIRONNEMENT}")
  else()
    add_test(NAME ${test} COMMAND ${ARG_COMMAND})
    set_tests_properties(${test} PROPERTIES WORKING_DIRECTORY ${travail} LABELS sequentiel TIMEOUT ${NUV_DELAI_GARDE}
      ENVIRONMENT "${ARG_ENVIRONNEMENT}")
  endif()
endfunction()

# The tests of <sources> in program <programme>, registered as <nom> (at <np>
# processes, or sequential when empty), in <parties> parts when more than one.
function(nuv_enregistre_parties nom programme sources np parties)
  set(suffixe "")
  if(np)
    set(suffixe _np${np})
  endif()
  set(noms "")
  foreach(source ${sources})
    get_filename_component(fichier ${source} NAME)
    list(APPEND noms ${fichier})
  endforeach()
  list(JOIN noms "," noms)
  set(selection NUV_ESSAI_SOURCES=${noms})
  if(parties GREATER 1)
    math(EXPR derniere "${parties} - 1")
    foreach(indice RANGE ${derniere})
      math(EXPR numero "${indice} + 1")
      nuv_enregistre_essai(${nom}_${numero}${suffixe} NP "${np}" COMMAND $<TARGET_FILE:${programme}>
        ENVIRONNEMENT ${selection} GTEST_TOTAL_SHARDS=${parties} GTEST_SHARD_INDEX=${indice})
    endforeach()
  else()
    nuv_enregistre_essai(${nom}${suffixe} NP "${np}" COMMAND $<TARGET_FILE:${programme}> ENVIRONNEMENT ${selection})
  endif()
endfunction()

# Sources per compile unit of a test program. One unit per source when the
# library is not compiled in batches either (a rebuild after one change stays
# short); otherwise the units share the headers and the templates their
# sources instantiate, and a folder's tests compile in about half the time.
# -DNUV_LOT_ESSAIS=<n> sets it.
if(NOT DEFINED NUV_LOT_ESSAIS)
  if(NUV_UNITE)
    set(NUV_LOT_ESSAIS 8)
  else()
    set(NUV_LOT_ESSAIS 1)
  endif()
endif()

# Name of the calling folder's test program of kind <genre> (SEQ or MPI), or,
# when <seul> is true, of test <nom>'s own program.
function(nuv_programme_essais genre seul nom variable)
  file(RELATIVE_PATH dossier ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${dossier}" dossier)
  set(programme essais_${dossier})
  if(seul)
    string(APPEND programme _${nom})
  elseif(genre STREQUAL "MPI")
    string(APPEND programme _mpi)
  endif()
  set(${variable} ${programme} PARENT_SCOPE)
endfunction()

# Adds the SOURCES and the options of a nuv_test or nuv_test_mpi (its other
# arguments are ignored here) to program <programme> of the calling folder, of
# kind <genre>; the programs are made when the folder's CMakeLists.txt has
# been read (nuv_cree_programmes_essais).
function(nuv_ajoute_au_programme programme genre)
  cmake_parse_arguments(ARG "SEUL" "PARTIES" "NP;SOURCES;INCLUDES;LIBRAIRIES;DEFINITIONS;DEPENDANCES" ${ARGN})
  get_property(programmes DIRECTORY PROPERTY NUV_PROGRAMMES_ESSAIS)
  if(NOT programmes)
    cmake_language(DEFER CALL nuv_cree_programmes_essais)
  endif()
  if(NOT programme IN_LIST programmes)
    set_property(DIRECTORY APPEND PROPERTY NUV_PROGRAMMES_ESSAIS ${programme})
    set_property(DIRECTORY PROPERTY NUV_ESSAIS_${programme}_GENRE ${genre})
  endif()
  foreach(source ${ARG_SOURCES})
    get_filename_component(source ${source} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY NUV_ESSAIS_${programme}_SOURCES ${source})
  endforeach()
  foreach(cle INCLUDES LIBRAIRIES DEFINITIONS DEPENDANCES)
    set_property(DIRECTORY APPEND PROPERTY NUV_ESSAIS_${programme}_${cle} ${ARG_${cle}})
  endforeach()
endfunction()

# Makes the calling folder's test programs from what nuv_test and nuv_test_mpi
# gathered: units of NUV_LOT_ESSAIS sources, written at build time from the
# sources by cmake/LotEssais.cmake.
function(nuv_cree_programmes_essais)
  get_property(programmes DIRECTORY PROPERTY NUV_PROGRAMMES_ESSAIS)
  foreach(programme ${programmes})
    get_property(genre DIRECTORY PROPERTY NUV_ESSAIS_${programme}_GENRE)
    get_property(sources DIRECTORY PROPERTY NUV_ESSAIS_${programme}_SOURCES)
    list(REMOVE_DUPLICATES sources)
    set(unites "")
    set(lot "")
    list(LENGTH sources nombre)
    set(rang 0)
    foreach(source ${sources})
      list(APPEND lot ${source})
      math(EXPR rang "${rang} + 1")
      list(LENGTH lot taille)
      if(taille EQUAL NUV_LOT_ESSAIS OR rang EQUAL nombre)
        list(LENGTH unites numero)
        set(unite ${CMAKE_CURRENT_BINARY_DIR}/unites/${programme}_${numero}.cpp)
        string(REPLACE ";" "|" liste "${lot}")
        add_custom_command(OUTPUT ${unite}
          COMMAND ${CMAKE_COMMAND} -DSORTIE=${unite} "-DSOURCES=${liste}" -P ${CMAKE_SOURCE_DIR}/cmake/LotEssais.cmake
          DEPENDS ${lot} ${CMAKE_SOURCE_DIR}/cmake/LotEssais.cmake
          COMMENT "Unit ${numero} of ${programme}" VERBATIM)
        list(APPEND unites ${unite})
        set(lot "")
      endif()
    endforeach()
    add_executable(${programme} ${unites})
    # GCC warns about a class of an included file whose base lives in an
    # anonymous namespace (a TEST_F on a fixture of the source's own), which
    # every wrapped source now is; in a unit of its own it would not.
    target_compile_options(${programme} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    if(genre STREQUAL "MPI")
      target_link_libraries(${programme} PRIVATE nuv_commun_essai nuv_test_main_mpi)
    else()
      target_link_libraries(${programme} PRIVATE nuv_commun_essai nuv_test_main)
    endif()
    get_property(valeurs DIRECTORY PROPERTY NUV_ESSAIS_${programme}_INCLUDES)
    list(REMOVE_DUPLICATES valeurs)
    target_include_directories(${programme} PRIVATE ${valeurs})
    get_property(valeurs DIRECTORY PROPERTY NUV_ESSAIS_${programme}_LIBRAIRIES)
    target_link_libraries(${programme} PRIVATE ${valeurs})
    get_property(valeurs DIRECTORY PROPERTY NUV_ESSAIS_${programme}_DEFINITIONS)
    list(REMOVE_DUPLICATES valeurs)
    target_compile_definitions(${programme} PRIVATE ${valeurs})
    get_property(valeurs DIRECTORY PROPERTY NUV_ESSAIS_${programme}_DEPENDANCES)
    if(valeurs)
      add_dependencies(${programme} ${valeurs})
    endif()
    nuv_entetes_precompilees(${programme})
  endforeach()
endfunction()

function(nuv_test nom)
  cmake_parse_arguments(ARG "SEUL" "PARTIES" "INCLUDES;LIBRAIRIES;DEFINITIONS;DEPENDANCES" ${ARGN})
  nuv_programme_essais(SEQ "${ARG_SEUL}" ${nom} programme)
  nuv_ajoute_au_programme(${programme} SEQ ${ARGN} SOURCES ${ARG_UNPARSED_ARGUMENTS})
  nuv_enregistre_parties(${nom} ${programme} "${ARG_UNPARSED_ARGUMENTS}" "" "${ARG_PARTIES}")
endfunction()

function(nuv_test_mpi nom)
  cmake_parse_arguments(ARG "SEUL" "PARTIES" "NP;SOURCES;INCLUDES;LIBRAIRIES;DEFINITIONS;DEPENDANCES" ${ARGN})
  nuv_programme_essais(MPI "${ARG_SEUL}" ${nom} programme)
  nuv_ajoute_au_programme(${programme} MPI ${ARGN})
  foreach(np ${ARG_NP})
    nuv_enregistre_parties(${nom} ${programme} "${ARG_SOURCES}" ${np} "${ARG_PARTIES}")
  endforeach()
endfunction()

function(nuv_test_mpi_commande nom)
  cmake_parse_arguments(ARG "" "" "NP;COMMAND" ${ARGN})
  foreach(np ${ARG_NP})
    nuv_enregistre_essai(${nom}_np${np} NP ${np} COMMAND ${ARG_COMMAND})
  endforeach()
endfunction()

function(nuv_echec_attendu nom)
  cmake_parse_arguments(ARG "" "MOTIF;STATUT;PROCESSEURS" "LABELS;ENVIRONNEMENT;FIXTURES;COMMAND" ${ARGN})
  if(NOT DEFINED ARG_STATUT)
    set(ARG_STATUT 1)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS sequentiel)
  endif()
  add_test(NAME ${nom} COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/commun/echec_attendu.py ${ARG_STATUT}
                               "${ARG_MOTIF}" ${ARG_COMMAND})
  set_tests_properties(${nom} PROPERTIES SKIP_RETURN_CODE 77 LABELS "${ARG_LABELS}" TIMEOUT ${NUV_DELAI_GARDE})
  if(ARG_ENVIRONNEMENT)
    set_tests_properties(${nom} PROPERTIES ENVIRONMENT "${ARG_ENVIRONNEMENT}")
  endif()
  if(ARG_FIXTURES)
    set_tests_properties(${nom} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  if(ARG_PROCESSEURS)
    set_tests_properties(${nom} PROPERTIES PROCESSORS ${ARG_PROCESSEURS})
  endif()
endfunction()

# The mpirun command goes to the case script as one argument.
string(REPLACE ";" "|" NUV_MPIEXEC_TEXTE "${NUV_MPIEXEC}")

function(nuv_cas nom)
  cmake_parse_arguments(ARG "" "PROGRAMME;DOSSIER" "NP" ${ARGN})
  if(NOT ARG_PROGRAMME)
    set(ARG_PROGRAMME nuvlib_essai)
  endif()
  if(NOT ARG_DOSSIER)
    set(ARG_DOSSIER ${CMAKE_CURRENT_SOURCE_DIR}/${nom})
  endif()
  # A case from the source tree runs in a scratch tree that mirrors it (see
  # LanceCas.cmake); one generated in the build tree needs no mirror.
  set(racine "")
  string(FIND "${ARG_DOSSIER}/" "${CMAKE_BINARY_DIR}/" dansConstruction)
  if(NOT dansConstruction EQUAL 0)
    set(racine "-DRACINE=${CMAKE_SOURCE_DIR}")
  endif()
  # The case script stops a hung run a little before CTest would, so that it
  # still shows what each rank printed.
  math(EXPR delaiExecution "${NUV_DELAI_GARDE} - 30")
  foreach(np ${ARG_NP})
    add_test(NAME cas_${nom}_np${np}
      COMMAND ${CMAKE_COMMAND}
        -DPROGRAMME=$<TARGET_FILE:${ARG_PROGRAMME}>
        "-DMPIEXEC=${NUV_MPIEXEC_TEXTE}"
        -DNP=${np}
        -DDELAI=${delaiExecution}
        -DPRECHARGE=$<TARGET_FILE:nuv_garde_modules>
        -DCAS=${ARG_DOSSIER}
        ${racine}
        -DSORTIE=${CMAKE_CURRENT_BINARY_DIR}/sorties/${nom}_np${np}
        -P ${CMAKE_SOURCE_DIR}/tests/cas/LanceCas.cmake)
    set_tests_properties(cas_${nom}_np${np} PROPERTIES
      LABELS "cas;np${np}" PROCESSORS ${np} TIMEOUT ${NUV_DELAI_GARDE}
      ENVIRONMENT "${NUV_ENV_CAS};OMPI_ALLOW_RUN_AS_ROOT=1;OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1")
  endforeach()
endfunction()

# The folder a case's run works in: the copy of its folder in the scratch
# tree that mirrors the source tree, or, for a case whose folder the build
# tree holds (nuv_cas_exemple), the plain copy.
function(nuv_dossier_cas nom np variable)
  get_property(relatif GLOBAL PROPERTY nuv_dossier_cas_${nom})
  if(NOT relatif)
    set(relatif arbre/tests/cas/${nom})
  endif()
  set(${variable} ${CMAKE_CURRENT_BINARY_DIR}/sorties/${nom}_np${np}/${relatif} PARENT_SCOPE)
endfunction()

# Result files a case wrote, opened with VTK after its run
# (tests/entreesortie/verifie_vtk.py, by the system's python3; skipped
# without the vtk module): one check per quoted argument, the file's path in
# the case's folder, then the expectations.
function(nuv_cas_vtk nom np)
  nuv_dossier_cas(${nom} ${np} dossier)
  set(numero 0)
  foreach(verification ${ARGN})
    math(EXPR numero "${numero} + 1")
    separate_arguments(arguments UNIX_COMMAND "${verification}")
    list(POP_FRONT arguments fichier)
    set(test cas_${nom}_np${np}_vtk${numero})
    add_test(NAME ${test} COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/entreesortie/verifie_vtk.py
             ${dossier}/${fichier} ${arguments})
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED cas_${nom}_np${np} SKIP_RETURN_CODE 77
                         LABELS "cas;np${np}" TIMEOUT ${NUV_DELAI_GARDE})
  endforeach()
  get_test_property(cas_${nom}_np${np} FIXTURES_SETUP installes)
  if(NOT "cas_${nom}_np${np}" IN_LIST installes)
    set_property(TEST cas_${nom}_np${np} APPEND PROPERTY FIXTURES_SETUP cas_${nom}_np${np})
  endif()
endfunction()
function(nuv_refus nom)
  cmake_parse_arguments(ARG "" "PROGRAMME;MESSAGE" "NP;ARGUMENTS" ${ARGN})
  set(dossier ${CMAKE_CURRENT_BINARY_DIR}/refus/${nom})
  list(JOIN ARG_ARGUMENTS " " arguments)
  file(CONFIGURE OUTPUT ${dossier}/attendu.txt CONTENT
"arguments ${arguments}
statut 1
? ${ARG_MESSAGE}
! termine sans erreur
")
  nuv_cas(${nom} PROGRAMME ${ARG_PROGRAMME} DOSSIER ${dossier} NP ${ARG_NP})
endfunction()

function(nuv_cas_refus prefixe)
  cmake_parse_arguments(ARG "" "PROGRAMME;DOSSIER;PREFIXE_DOSSIER;NP" "CAS" ${ARGN})
  set(programme "")
  if(ARG_PROGRAMME)
    set(programme PROGRAMME ${ARG_PROGRAMME})
  endif()
  set(np ${ARG_NP})
  foreach(cas ${ARG_CAS})
    nuv_cas(${prefixe}${cas} ${programme} DOSSIER ${ARG_DOSSIER}/${ARG_PREFIXE_DOSSIER}${cas} NP ${np})
    set(np 1)
  endforeach()
endfunction()
