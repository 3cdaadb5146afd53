# Helpers shared by every Framewick target.

set(FW_WARNING_FLAGS -Wall -Wextra -Wformat=2 -Wformat-security)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The JSON library's member iterators declare their comparisons in a form C++20 calls
    # ambiguous; the library's headers are not ours to change.
    list(APPEND FW_WARNING_FLAGS -Wno-ambiguous-reversed-operator)
endif()
# Warnings are errors in the project's own test and CI builds (scripts/build test|tsan turn this on);
# a release or packager's build with another compiler or optimisation level only warns.
if(FW_WERROR)
    list(APPEND FW_WARNING_FLAGS -Werror)
endif()

# Our own code only.
function(fw_set_warnings target)
    target_compile_options(${target} PRIVATE ${FW_WARNING_FLAGS})
endfunction()

# fw_engine_library(<name> [FOLDERS <folders under src/...>] [DEPS <targets...>])
# One static library per engine concept, built from every .cpp in the calling folder (and its
# sub-folders), or in each named folder under src/ when folders that need each other both ways
# form one library.
function(fw_engine_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
    set(sources "")
    if(ARG_FOLDERS)
        foreach(folder ${ARG_FOLDERS})
            file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
                 ${PROJECT_SOURCE_DIR}/src/${folder}/*/*.cpp)
            list(APPEND sources ${found})
        endforeach()
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
    endif()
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

# fw_check_link_graph(): fails the configure step when the libraries of this project link each other
# in a cycle. Called once at the end of the top-level file, after every target exists.
function(_fw_visit target path)
    if(NOT TARGET ${target})
        return()
    endif()
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
        set(target ${aliased})
    endif()
    if(target IN_LIST path)
        string(REPLACE ";" " -> " chain "${path};${target}")
        message(FATAL_ERROR "Library dependency cycle: ${chain}")
    endif()
    get_property(done GLOBAL PROPERTY _FW_ACYCLIC_${target})
    if(done)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(deps ${target} LINK_LIBRARIES)
    endif()
    if(deps)
        foreach(dep ${deps})
            if(dep MATCHES "^fw_")
                _fw_visit(${dep} "${path};${target}")
            endif()
        endforeach()
    endif()
    set_property(GLOBAL PROPERTY _FW_ACYCLIC_${target} TRUE)
endfunction()

function(_fw_collect_targets dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        _fw_collect_targets(${sub} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# fw_add_to_programs(<sources...>): compiles the sources into every executable of the project.
function(fw_add_to_programs)
    _fw_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${target} PRIVATE ${ARGN})
        endif()
    endforeach()
endfunction()

function(fw_check_link_graph)
    _fw_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        _fw_visit(${target} "")
    endforeach()
endfunction()
