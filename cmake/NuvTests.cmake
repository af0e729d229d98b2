# Test registration helpers.
#
#   nuv_test(<name> <sources...>)
#       A sequential GoogleTest executable, run once.
#   nuv_test_mpi(<name> NP <counts...> SOURCES <sources...>)
#       A GoogleTest executable with the shared MPI main, run under mpirun at
#       each process count and labelled np<N>.
#   nuv_test_mpi_commande(<name> NP <counts...> COMMAND <args...>)
#       Any command run under mpirun at each process count.
#   nuv_cas(<name> [PROGRAMME <target>] [DOSSIER <folder>] NP <counts...>)
#       An end-to-end case: <target> (default nuvlib_essai) runs under mpirun
#       at each process count in a scratch folder, and tests/cas/LanceCas.cmake
#       checks its output and exit status against <folder>/attendu.txt
#       (default folder: <name> beside the calling CMakeLists.txt).

set(NUV_MPIEXEC ${MPIEXEC_EXECUTABLE} --oversubscribe --allow-run-as-root)
# Open MPI's plugins are unloaded before LeakSanitizer reports, so their
# start-up allocations cannot be told from ours: the MPI unit tests leave
# leak checking to the sequential tests. Every other sanitizer check stays on
# under mpirun.
set(NUV_ENV_MPI "ASAN_OPTIONS=detect_leaks=0")
# The end-to-end cases check leaks in every rank, with Open MPI's plugins
# kept loaded (tests/cas/GardeModules.c). What Open MPI keeps for itself is
# suppressed by frames of its own (see the file); those frames are only
# found by the full unwinder, and deep enough in the stack. The preloaded
# library comes before the sanitizer runtime, which then must not insist on
# being first.
set(NUV_ENV_CAS
  "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=64:verify_asan_link_order=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/cas/FuitesTierces.supp:print_suppressions=0")

function(nuv_test nom)
  add_executable(${nom} ${ARGN})
  target_link_libraries(${nom} PRIVATE nuv GTest::gtest_main)
  target_include_directories(${nom} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${nom} COMMAND ${nom})
  set_tests_properties(${nom} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} LABELS sequentiel TIMEOUT 120)
endfunction()

function(nuv_test_mpi nom)
  cmake_parse_arguments(ARG "" "" "NP;SOURCES" ${ARGN})
  add_executable(${nom} ${ARG_SOURCES})
  target_link_libraries(${nom} PRIVATE nuv_test_main_mpi)
  target_include_directories(${nom} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  foreach(np ${ARG_NP})
    add_test(NAME ${nom}_np${np} COMMAND ${NUV_MPIEXEC} -np ${np} $<TARGET_FILE:${nom}>)
    set_tests_properties(${nom}_np${np} PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} LABELS np${np} PROCESSORS ${np} TIMEOUT 120
      ENVIRONMENT "${NUV_ENV_MPI}")
  endforeach()
endfunction()

function(nuv_test_mpi_commande nom)
  cmake_parse_arguments(ARG "" "" "NP;COMMAND" ${ARGN})
  foreach(np ${ARG_NP})
    add_test(NAME ${nom}_np${np} COMMAND ${NUV_MPIEXEC} -np ${np} ${ARG_COMMAND})
    set_tests_properties(${nom}_np${np} PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} LABELS np${np} PROCESSORS ${np} TIMEOUT 120
      ENVIRONMENT "${NUV_ENV_MPI}")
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
  foreach(np ${ARG_NP})
    add_test(NAME cas_${nom}_np${np}
      COMMAND ${CMAKE_COMMAND}
        -DPROGRAMME=$<TARGET_FILE:${ARG_PROGRAMME}>
        "-DMPIEXEC=${NUV_MPIEXEC_TEXTE}"
        -DNP=${np}
        -DPRECHARGE=$<TARGET_FILE:nuv_garde_modules>
        -DCAS=${ARG_DOSSIER}
        -DSORTIE=${CMAKE_CURRENT_BINARY_DIR}/sorties/${nom}_np${np}
        -P ${CMAKE_SOURCE_DIR}/tests/cas/LanceCas.cmake)
    set_tests_properties(cas_${nom}_np${np} PROPERTIES
      LABELS "cas;np${np}" PROCESSORS ${np} TIMEOUT 120
      ENVIRONMENT "${NUV_ENV_CAS};OMPI_ALLOW_RUN_AS_ROOT=1;OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1")
  endforeach()
endfunction()
