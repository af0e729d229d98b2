# Test registration helpers.
#
#   nuv_test(<name> <sources...>)
#       A sequential GoogleTest executable, run once.
#   nuv_test_mpi(<name> NP <counts...> SOURCES <sources...>)
#       A GoogleTest executable with the shared MPI main, run under mpirun at
#       each process count and labelled np<N>.
#   nuv_test_mpi_commande(<name> NP <counts...> COMMAND <args...>)
#       Any command run under mpirun at each process count.

set(NUV_MPIEXEC ${MPIEXEC_EXECUTABLE} --oversubscribe --allow-run-as-root)
# Open MPI's plugins are unloaded before LeakSanitizer reports, so their
# start-up allocations cannot be told from ours: leak checking is left to the
# sequential tests. Every other sanitizer check stays on under mpirun.
set(NUV_ENV_MPI "ASAN_OPTIONS=detect_leaks=0")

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
