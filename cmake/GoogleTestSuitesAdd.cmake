# Read by ctest (see GoogleTestSuites.cmake): lists a GoogleTest program's
# cases and writes the ctest tests that run them, one per suite or shard of
# a suite, one per case that needs a process of its own.

# A --gtest_filter pattern (* and ? as wildcards) as a regular expression
# for the whole name.
function(quorvane_gtest_pattern_regex pattern out)
    string(REGEX REPLACE "([][.+^$()|\\\\])" "\\\\\\1" regex "${pattern}")
    string(REPLACE "*" ".*" regex "${regex}")
    string(REPLACE "?" "." regex "${regex}")
    set(${out} "^${regex}$" PARENT_SCOPE)
endfunction()

# add_test and set_tests_properties for one test of the written file.
function(quorvane_gtest_add name filter shards index)
    string(REPLACE "/" "_" result_file "${name}")
    set(environment "GTEST_OUTPUT=set:xml:${arg_RESULTS}/${result_file}.xml")
    if(shards GREATER 1)
        list(APPEND environment "GTEST_TOTAL_SHARDS=set:${shards}" "GTEST_SHARD_INDEX=set:${index}")
    endif()
    string(APPEND script
        "add_test([==[${name}]==] [==[${arg_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==]"
        " ENVIRONMENT_MODIFICATION [==[${environment}]==]")
    # A case alone is skipped when it says so; a suite counts its skipped
    # cases in its results and passes.
    if(index STREQUAL "ALONE")
        string(APPEND script " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    endif()
    set(pairs ${arg_PROPERTIES})
    while(pairs)
        list(POP_FRONT pairs property value)
        string(APPEND script " ${property} [==[${value}]==]")
    endwhile()
    string(APPEND script ")\n")
    set(script "${script}" PARENT_SCOPE)
endfunction()

function(quorvane_gtest_suites_write)
    cmake_parse_arguments(PARSE_ARGV 0 arg ""
        "EXECUTABLE;WORKING_DIRECTORY;PREFIX;CASES_PER_PROCESS;RESULTS;OUTPUT" "ONE_PROCESS_EACH;PROPERTIES")
    execute_process(COMMAND "${arg_EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}" TIMEOUT 120
        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${arg_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}${errors}")
    endif()
    file(MAKE_DIRECTORY "${arg_RESULTS}")

    set(alone_regexes "")
    foreach(pattern IN LISTS arg_ONE_PROCESS_EACH)
        quorvane_gtest_pattern_regex("${pattern}" regex)
        list(APPEND alone_regexes "${regex}")
    endforeach()

    # The listing: "Suite." on a line of its own, then "  Case" on each
    # line below it; either may end with a comment ("  # GetParam() = 1"),
    # which goes first, as it may hold anything.
    string(REGEX REPLACE " +#[^\n]*" "" listing "${listing}")
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ ].*)\\.$")
            set(suite "${CMAKE_MATCH_1}")
            list(APPEND suites "${suite}")
            set("cases_${suite}" "")
        elseif(line MATCHES "^  (.+)$" AND suite)
            list(APPEND "cases_${suite}" "${CMAKE_MATCH_1}")
        endif()
    endforeach()

    set(script "")
    foreach(suite IN LISTS suites)
        set(grouped 0)
        set(alone "")
        foreach(case IN LISTS "cases_${suite}")
            if(case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
                continue() # not run, as GoogleTest leaves it
            endif()
            set(is_alone FALSE)
            foreach(regex IN LISTS alone_regexes)
                if("${suite}.${case}" MATCHES "${regex}")
                    set(is_alone TRUE)
                endif()
            endforeach()
            if(is_alone)
                list(APPEND alone "${suite}.${case}")
            else()
                math(EXPR grouped "${grouped} + 1")
            endif()
        endforeach()
        foreach(name IN LISTS alone)
            quorvane_gtest_add("${arg_PREFIX}.${name}" "${name}" 1 ALONE)
        endforeach()
        if(grouped EQUAL 0)
            continue()
        endif()
        set(filter "${suite}.*")
        if(alone)
            list(JOIN alone ":" others)
            string(APPEND filter "-${others}")
        endif()
        math(EXPR shards "(${grouped} + ${arg_CASES_PER_PROCESS} - 1) / ${arg_CASES_PER_PROCESS}")
        if(shards EQUAL 1)
            quorvane_gtest_add("${arg_PREFIX}.${suite}" "${filter}" 1 0)
        else()
            math(EXPR last "${shards} - 1")
            foreach(index RANGE ${last})
                math(EXPR number "${index} + 1")
                quorvane_gtest_add("${arg_PREFIX}.${suite}.${number}of${shards}" "${filter}" ${shards} ${index})
            endforeach()
        endif()
    endforeach()
    file(WRITE "${arg_OUTPUT}" "${script}")
endfunction()
