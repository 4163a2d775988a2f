# Run after a GoogleTest program is linked (cmake -P): lists its tests and
# writes the CTest file that runs them in small groups, each group a process
# of its own holding at most GROUP_SIZE tests of one suite (a suite of nine
# with GROUP_SIZE 4 runs as 3, 3 and 3). Every test keeps its own fixture, so
# a group only shares what the process starts once: the program, its X server
# and its dev server.
#
#   -D PROGRAM=<test program>  -D OUTPUT=<CTest file to write>
#   -D LAUNCHER=<commands before the program, '|' between the words>
#   -D GROUP_SIZE=<n>  -D TEST_TIMEOUT=<seconds per test>
#   -D ENVIRONMENT=<NAME=value entries, '|' between them>
#   -D SKIP_RETURN_CODE=<code, optional>
cmake_minimum_required(VERSION 3.25)

foreach(required PROGRAM OUTPUT GROUP_SIZE TEST_TIMEOUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "test_groups.cmake needs -D ${required}=...")
    endif()
endforeach()
string(REPLACE "|" ";" launcher "${LAUNCHER}")
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
list(REMOVE_ITEM launcher "")
list(REMOVE_ITEM environment "")

execute_process(
    COMMAND ${PROGRAM} --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listing_result
    TIMEOUT 120)
if(NOT listing_result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${listing_result}):\n"
                        "${listing}\n${listing_errors}")
endif()

# "Suite." lines open a suite, indented lines name its tests; what follows a
# '#' (a parameter's value) is no part of a name.
set(suites)
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")
    if(line STREQUAL "")
        continue()
    endif()
    if(line MATCHES "^[^ ]")
        string(REGEX REPLACE "\\.$" "" suite "${line}")
        string(MAKE_C_IDENTIFIER "${suite}" suite_key)
        list(APPEND suites "${suite}")
        set(tests_${suite_key})
    else()
        string(STRIP "${line}" test)
        list(APPEND tests_${suite_key} "${suite}.${test}")
    endif()
endforeach()

set(out "# Written by test_groups.cmake from ${PROGRAM}; do not edit.\n")
foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" suite_key)
    list(LENGTH tests_${suite_key} count)
    if(count EQUAL 0)
        continue()
    endif()
    math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
    foreach(group RANGE 1 ${groups})
        # Even groups: the first (count % groups) take one test more.
        math(EXPR first "((${group} - 1) * ${count}) / ${groups}")
        math(EXPR end "(${group} * ${count}) / ${groups}")
        math(EXPR last "${end} - 1")
        set(filter)
        set(members 0)
        foreach(index RANGE ${first} ${last})
            list(GET tests_${suite_key} ${index} name)
            if(filter)
                string(APPEND filter ":")
            endif()
            string(APPEND filter "${name}")
            math(EXPR members "${members} + 1")
        endforeach()
        if(groups EQUAL 1)
            set(name "${suite}")
        else()
            set(name "${suite}_${group}_of_${groups}")
        endif()
        math(EXPR timeout "${TEST_TIMEOUT} * ${members}")
        set(command)
        foreach(word IN LISTS launcher ITEMS "${PROGRAM}" "--gtest_filter=${filter}")
            string(APPEND command " [==[${word}]==]")
        endforeach()
        string(APPEND out "add_test([==[${name}]==]${command})\n")
        string(APPEND out "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout}")
        if(environment)
            string(APPEND out " ENVIRONMENT [==[${environment}]==]")
        endif()
        if(DEFINED SKIP_RETURN_CODE AND NOT SKIP_RETURN_CODE STREQUAL "")
            string(APPEND out " SKIP_RETURN_CODE ${SKIP_RETURN_CODE}")
        endif()
        string(APPEND out ")\n")
    endforeach()
endforeach()

# Written only when it changed, so that ctest and the build see no new file.
set(previous)
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL out)
    file(WRITE "${OUTPUT}" "${out}")
endif()
