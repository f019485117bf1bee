# Run after a test executable links: lists its tests and writes one ctest test per test suite.
# A suite runs in one process. Under the sanitizers each process pays about half a second to start
# (registering the instrumented globals) and to check for leaks at exit, which was a third of the
# whole suite's time when every test had a process of its own.
#
# In: EXE, OUT, TIMEOUT (seconds for one test), EXTRA (seconds added per further test of a suite),
# WEIGHT (cost of one test, so the slow executables' suites start first), ENVIRONMENT (a ;-list).
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0 "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # Suite lines start in column one and end with a dot (a comment may follow: typed tests).
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND suites)
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${EXE} lists no tests")
endif()

set(script "")
foreach(suite IN LISTS suites)
  set(count ${count_${suite}})
  math(EXPR timeout "${TIMEOUT} + ${EXTRA} * (${count} - 1)")
  math(EXPR cost "${WEIGHT} * ${count}")
  string(APPEND script "add_test([=[${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
         "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT ${timeout} COST ${cost}"
         " ENVIRONMENT [=[${ENVIRONMENT}]=])\n")
endforeach()
file(WRITE "${OUT}" "${script}")
