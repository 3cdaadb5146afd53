# Helpers shared by every Framewick target.

set(FW_WARNING_FLAGS -Wall -Wextra -Wformat=2 -Wformat-security -Werror)

# Warnings are errors in our own code only.
function(fw_set_warnings target)
    target_compile_options(${target} PRIVATE ${FW_WARNING_FLAGS})
endfunction()

# fw_engine_library(<name> [DEPS <targets...>])
# One static library per engine subsystem, built from every .cpp in the calling folder.
function(fw_engine_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(${name} PUBLIC FW_SHARE_DIR_BUILD="${FW_SHARE_DIR}")
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
    fw_set_warnings(${name})
endfunction()

# fw_test(<subsystem> [LIBS <targets...>] [ENV <VAR=value...>])
# One GoogleTest executable per subsystem from every .cpp in the calling folder.
function(fw_test subsystem)
    cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(exe test_${subsystem})
    add_executable(${exe} ${sources})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE FW_TEST_TMP_DIR="${PROJECT_BINARY_DIR}/tests/tmp")
    fw_set_warnings(${exe})
    # Tests run under env(1) with a pinned numeric locale and the suite's own variables; gtest
    # discovery and ctest both go through this launcher.
    set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "env;LC_ALL=C;LC_NUMERIC=C;${ARG_ENV}")
    gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_PREFIX "${subsystem}."
        PROPERTIES TIMEOUT 300)
endfunction()
