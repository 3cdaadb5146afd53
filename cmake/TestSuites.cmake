# Run by ctest (a test include file written by fw_test): the GoogleTest suites of an executable as
# ctest tests, each a process running one suite or a few with --gtest_filter.
#
# Why not a process per test: under the address sanitizer a test process spends about half a second
# of processor time before its first test (the loader binds the shared libraries' symbols, the
# runtime registers every instrumented global) and again at its end (the leak check), and the
# executables hold some 3,000 tests; a process per test spent more time starting than testing. Tests
# of one suite share a fixture and are written to run one after another in one process, as GoogleTest
# runs them by default, and every executable's suites pass run all in one process.
#
# Why not a process per executable: ctest could then neither spread the long executables over the
# processors nor start the longest work first. So suites that took little time in the last full run
# (FW_SUITES_COSTS, tests/ctest-costs.txt) share a process, in the order the executable lists them,
# up to FW_SUITES_BATCH_SECONDS and eight suites; a longer suite runs alone. The entry of a shared
# process is named after its suites ("folder.SuiteA:SuiteB", as GoogleTest's filter writes them), so
# `ctest -R Suite` still finds it, and it carries the sum of their times as its COST.
# FW_SUITES_BATCH_SECONDS 0 gives every suite a process of its own (to tell a suite's fault from what
# an earlier suite left behind).
#
# Expects FW_SUITES_EXE, FW_SUITES_LAUNCHER (a list run before it), FW_SUITES_PREFIX, FW_SUITES_OUT,
# FW_SUITES_WORKDIR, FW_SUITES_TIMEOUT (seconds a test of the suite may take, as the single-test runs
# had), FW_SUITES_COSTS and FW_SUITES_BATCH_SECONDS; FW_SUITES_TIMEOUT_SCALE (the build's slowdown,
# 1 when unset) multiplies every limit, the cap included. The list of entries is made again only when the
# executable, the table of times or the settings are newer than the last list.

if(NOT EXISTS "${FW_SUITES_EXE}")
    add_test("${FW_SUITES_PREFIX}NOT_BUILT" "${FW_SUITES_EXE}")
    return()
endif()

# (Also when this script or the settings fw_test wrote for it changed.)
if(NOT EXISTS "${FW_SUITES_OUT}" OR "${FW_SUITES_EXE}" IS_NEWER_THAN "${FW_SUITES_OUT}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${FW_SUITES_OUT}"
   OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${FW_SUITES_OUT}"
   OR (EXISTS "${FW_SUITES_COSTS}" AND "${FW_SUITES_COSTS}" IS_NEWER_THAN "${FW_SUITES_OUT}"))
    execute_process(
        COMMAND ${FW_SUITES_LAUNCHER} "${FW_SUITES_EXE}" --gtest_list_tests
        WORKING_DIRECTORY "${FW_SUITES_WORKDIR}"
        TIMEOUT 120
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE listing_error
        RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
        # A test that fails, with what the executable said, rather than no tests at all.
        file(WRITE "${FW_SUITES_OUT}.failed" "${listing}${listing_error}")
        add_test("${FW_SUITES_PREFIX}LIST_FAILED" ${CMAKE_COMMAND} -E cat "${FW_SUITES_OUT}.failed")
        set_tests_properties("${FW_SUITES_PREFIX}LIST_FAILED" PROPERTIES
                             PASS_REGULAR_EXPRESSION "^the listing failed$")
        return()
    endif()

    # "Suite.  # TypeParam = ..." starts a suite; indented lines are its tests.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    # A last suite line of no suite closes the listing's last suite.
    list(APPEND lines "END_OF_LISTING.")
    set(suites "")
    set(counts "")
    set(suite "")
    set(count 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ ]")
            string(REGEX REPLACE "^[ ]+([^ ]+).*" "\\1" test "${line}")
            if(suite AND NOT test MATCHES "^DISABLED_")
                math(EXPR count "${count} + 1")
            endif()
        elseif(line MATCHES "^([^ #]+)\\.")
            if(suite AND count GREATER 0)
                list(APPEND suites "${suite}")
                list(APPEND counts ${count})
            endif()
            set(suite "${CMAKE_MATCH_1}")
            set(count 0)
            if(suite MATCHES "(^|/)DISABLED_")
                set(suite "")
            endif()
        endif()
    endforeach()

    # Times in tenths of a second (CMake's arithmetic is on integers); "name 1 12.3" a line.
    if(EXISTS "${FW_SUITES_COSTS}")
        file(STRINGS "${FW_SUITES_COSTS}" cost_lines)
        foreach(line IN LISTS cost_lines)
            if(line MATCHES "^([^ ]+) [0-9]+ ([0-9]+)(\\.([0-9]))?")
                set(tenths "${CMAKE_MATCH_4}")
                if(tenths STREQUAL "")
                    set(tenths 0)
                endif()
                math(EXPR "fw_suite_cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2} * 10 + ${tenths}")
            endif()
        endforeach()
    endif()
    math(EXPR budget "${FW_SUITES_BATCH_SECONDS} * 10")
    # A suite the table does not know yet (new since the last full run) is taken as a long one.
    set(unknown_cost 100)
    set(max_batch 8)

    set(command "")
    foreach(word IN LISTS FW_SUITES_LAUNCHER)
        string(APPEND command " [==[${word}]==]")
    endforeach()
    set(script "")
    set(batch "")
    set(batch_tests 0)
    set(batch_cost 0)
    # The last, empty suite only closes the last batch.
    list(APPEND suites "")
    list(APPEND counts 0)
    set(index 0)
    foreach(suite IN LISTS suites)
        list(GET counts ${index} count)
        math(EXPR index "${index} + 1")
        set(cost "${fw_suite_cost_${FW_SUITES_PREFIX}${suite}}")
        if(cost STREQUAL "")
            set(cost ${unknown_cost})
        endif()
        list(LENGTH batch batch_size)
        math(EXPR with_it "${batch_cost} + ${cost}")
        if(batch_size GREATER 0 AND (suite STREQUAL "" OR budget EQUAL 0 OR with_it GREATER budget
                                     OR batch_size EQUAL max_batch))
            list(JOIN batch ":" joined)
            set(name "${FW_SUITES_PREFIX}${joined}")
            list(JOIN batch ".*:" filter)
            math(EXPR timeout "${FW_SUITES_TIMEOUT} + 30 * (${batch_tests} - 1)")
            # At most 15 minutes for a process: the longest takes about one and a half, and a hung one
            # should not hold a small machine's test run for half an hour.
            if(timeout GREATER 900)
                set(timeout 900)
            endif()
            if(FW_SUITES_TIMEOUT_SCALE GREATER 1)
                math(EXPR timeout "${timeout} * ${FW_SUITES_TIMEOUT_SCALE}")
            endif()
            math(EXPR whole "${batch_cost} / 10")
            math(EXPR tenths "${batch_cost} % 10")
            string(APPEND script
                   "add_test([==[${name}]==]${command} [==[${FW_SUITES_EXE}]==] [==[--gtest_filter=${filter}.*]==])\n"
                   "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${FW_SUITES_WORKDIR}]==]"
                   " TIMEOUT ${timeout} COST ${whole}.${tenths})\n")
            set(batch "")
            set(batch_tests 0)
            set(batch_cost 0)
        endif()
        list(APPEND batch "${suite}")
        math(EXPR batch_tests "${batch_tests} + ${count}")
        math(EXPR batch_cost "${batch_cost} + ${cost}")
    endforeach()
    file(WRITE "${FW_SUITES_OUT}" "${script}")
endif()

include("${FW_SUITES_OUT}")
