# Run by ctest (a test include file written by fw_test): one ctest test per GoogleTest suite of an
# executable, each a process running that suite's tests with --gtest_filter.
#
# Why suites and not single tests: under the address sanitizer a test process spends a second or
# more before main (the runtime registers every instrumented global), and the executables hold some
# 3,000 tests; a process per test spent more CPU starting than testing. Tests of one suite share a
# fixture and are written to run one after another in one process, as GoogleTest runs them by default.
#
# Expects FW_SUITES_EXE, FW_SUITES_LAUNCHER (a list run before it), FW_SUITES_PREFIX, FW_SUITES_OUT,
# FW_SUITES_WORKDIR and FW_SUITES_TIMEOUT (seconds a test of the suite may take, as the single-test
# runs had). The list of suites is read again only when the executable is newer than the last list.

if(NOT EXISTS "${FW_SUITES_EXE}")
    add_test("${FW_SUITES_PREFIX}NOT_BUILT" "${FW_SUITES_EXE}")
    return()
endif()

if(NOT EXISTS "${FW_SUITES_OUT}" OR "${FW_SUITES_EXE}" IS_NEWER_THAN "${FW_SUITES_OUT}")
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

    set(script "")
    set(index 0)
    foreach(suite IN LISTS suites)
        list(GET counts ${index} count)
        math(EXPR index "${index} + 1")
        math(EXPR timeout "${FW_SUITES_TIMEOUT} + 30 * (${count} - 1)")
        if(timeout GREATER 1800)
            set(timeout 1800)
        endif()
        set(name "${FW_SUITES_PREFIX}${suite}")
        set(command "")
        foreach(word IN LISTS FW_SUITES_LAUNCHER)
            string(APPEND command " [==[${word}]==]")
        endforeach()
        string(APPEND script
               "add_test([==[${name}]==]${command} [==[${FW_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
               "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${FW_SUITES_WORKDIR}]==]"
               " TIMEOUT ${timeout})\n")
    endforeach()
    file(WRITE "${FW_SUITES_OUT}" "${script}")
endif()

include("${FW_SUITES_OUT}")
