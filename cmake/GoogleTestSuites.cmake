# GoogleTest programs as ctest tests: one test, and so one process, per test
# suite, rather than one per case. Under the sanitizers a process costs about
# 0.2 s of processor time before its first case runs; a suite of twenty
# light cases pays it once. Every case still runs, and a case that fails is
# named in the output with its own message (ctest shows the output of a test
# that fails). A suite of more cases than QUORVANE_CASES_PER_PROCESS is split
# into shards (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), so that no single
# process holds up the others at the end of a parallel run.
#
# quorvane_add_gtests(TARGET PREFIX
#                     [ONE_PROCESS_EACH PATTERN...]
#                     [PROPERTIES NAME VALUE...])
#
#   The tests are named PREFIX.SUITE (core.StrToInt, core.Table/IntToStrWrites),
#   a shard PREFIX.SUITE.Kof N. They are found when ctest runs, from the program's
#   --gtest_list_tests, so a case or a suite added to the program's sources
#   needs nothing here.
#
#   ONE_PROCESS_EACH: the cases, as --gtest_filter patterns (Suite.Case,
#   Suite.*), that run in a process of their own, test PREFIX.SUITE.CASE:
#   those that change what the process holds for the cases after them and
#   cannot be trusted to put it back (a signal's handling, a limit, the
#   working folder, the environment, the umask, open descriptors) or that
#   need a process as it starts.
#
#   PROPERTIES: ctest properties of every test made (TIMEOUT applies to each
#   process, so to a whole suite).
#
# Each process writes its results to the build folder's gtest-results/
# (GoogleTest's XML, one file per test, named after it with "/" as "_"):
# scripts/test counts the cases there, and names those skipped.
set(QUORVANE_CASES_PER_PROCESS 40 CACHE STRING "The most GoogleTest cases one test process runs before a suite is sharded")
set(quorvane_gtest_script ${CMAKE_CURRENT_LIST_DIR}/GoogleTestSuitesAdd.cmake)

function(quorvane_add_gtests target prefix)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ONE_PROCESS_EACH;PROPERTIES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "quorvane_add_gtests: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
    # Read by ctest before it runs: lists the cases again when the program
    # is newer than the tests made from its last list.
    string(CONCAT content
        "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
        "  if(NOT EXISTS [==[${base}_tests.cmake]==] OR\n"
        "     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
        "     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
        "    include([==[${quorvane_gtest_script}]==])\n"
        "    quorvane_gtest_suites_write(\n"
        "      EXECUTABLE [==[$<TARGET_FILE:${target}>]==]\n"
        "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
        "      PREFIX [==[${prefix}]==]\n"
        "      ONE_PROCESS_EACH [==[${arg_ONE_PROCESS_EACH}]==]\n"
        "      PROPERTIES [==[${arg_PROPERTIES}]==]\n"
        "      CASES_PER_PROCESS [==[${QUORVANE_CASES_PER_PROCESS}]==]\n"
        "      RESULTS [==[${CMAKE_BINARY_DIR}/gtest-results]==]\n"
        "      OUTPUT [==[${base}_tests.cmake]==])\n"
        "  endif()\n"
        "  include([==[${base}_tests.cmake]==])\n"
        "else()\n"
        "  add_test([==[${prefix}.NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
        "endif()\n")
    file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
