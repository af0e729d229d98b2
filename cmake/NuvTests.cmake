# Test registration helpers.
#
#   nuv_test(<name> <sources...> [PARTIES <n>])
#       A sequential GoogleTest executable, run once.
#   nuv_test_mpi(<name> NP <counts...> SOURCES <sources...> [PARTIES <n>])
#       A GoogleTest executable with the shared MPI main, run under mpirun at
#       each process count and labelled np<N>.
#     PARTIES splits a long program into n CTest tests <name>_1 .. <name>_n
#     (before the _np<N> suffix), which CTest can run at once: GoogleTest's
#     sharding gives each one test in n, so every test of the program runs in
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

# The tests of program <nom> (at <np> processes, or sequential when empty),
# in <parties> parts when more than one.
function(nuv_enregistre_parties nom np parties)
  set(suffixe "")
  if(np)
    set(suffixe _np${np})
  endif()
  if(parties GREATER 1)
    math(EXPR derniere "${parties} - 1")
    foreach(indice RANGE ${derniere})
      math(EXPR numero "${indice} + 1")
      nuv_enregistre_essai(${nom}_${numero}${suffixe} NP "${np}" COMMAND $<TARGET_FILE:${nom}>
        ENVIRONNEMENT GTEST_TOTAL_SHARDS=${parties} GTEST_SHARD_INDEX=${indice})
    endforeach()
  else()
    nuv_enregistre_essai(${nom}${suffixe} NP "${np}" COMMAND $<TARGET_FILE:${nom}>)
  endif()
endfunction()

function(nuv_test nom)
  cmake_parse_arguments(ARG "" "PARTIES" "" ${ARGN})
  add_executable(${nom} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${nom} PRIVATE nuv_commun_essai GTest::gtest_main)
  nuv_entetes_precompilees(${nom})
  nuv_enregistre_parties(${nom} "" "${ARG_PARTIES}")
endfunction()

function(nuv_test_mpi nom)
  cmake_parse_arguments(ARG "" "PARTIES" "NP;SOURCES" ${ARGN})
  add_executable(${nom} ${ARG_SOURCES})
  target_link_libraries(${nom} PRIVATE nuv_commun_essai nuv_test_main_mpi)
  nuv_entetes_precompilees(${nom})
  foreach(np ${ARG_NP})
    nuv_enregistre_parties(${nom} ${np} "${ARG_PARTIES}")
  endforeach()
endfunction()

function(nuv_test_mpi_commande nom)
  cmake_parse_arguments(ARG "" "" "NP;COMMAND" ${ARGN})
  foreach(np ${ARG_NP})
    nuv_enregistre_essai(${nom}_np${np} NP ${np} COMMAND ${ARG_COMMAND})
  endforeach()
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
