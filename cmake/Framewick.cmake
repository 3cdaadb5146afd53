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
    add_library(${name} ${FW_LIBRARY_TYPE} ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    # The staged share folder, for the sources that fall back on it (see fw_build_places).
    target_compile_definitions(${name} PRIVATE FW_SHARE_DIR_BUILD="${FW_SHARE_DIR}")
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
    fw_set_warnings(${name})
endfunction()

# fw_test(<subsystem> [EACH_TEST] [LIBS <targets...>] [ENV <VAR=value...>])
# One GoogleTest executable per subsystem from every .cpp in the calling folder. ctest runs its suites
# a process each, or a few short ones together (cmake/TestSuites.cmake); EACH_TEST gives every test a
# process of its own, for executables whose tests each need a fresh process (the program's own
# start-up, a platform or display chosen once per process). Configuring with -DFW_TEST_EACH_IN_OWN_PROCESS=ON gives every test
# of every executable a process of its own (to tell a test's fault from what an earlier test left).
function(fw_test subsystem)
    cmake_parse_arguments(ARG "EACH_TEST" "" "LIBS;ENV" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(exe test_${subsystem})
    add_executable(${exe} ${sources})
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE FW_SHARE_DIR_BUILD="${FW_SHARE_DIR}")
    fw_set_warnings(${exe})
    # Tests run under env(1) with a pinned numeric locale, the build's scratch folder
    # (support/ScratchDir.h) and the suite's own variables; discovery and ctest both go through
    # this launcher. The GL driver's shader cache is one folder of the build for every test and every
    # program a test starts: many tests give the program a home of its own, whose empty cache would
    # have the software rasteriser compile every start-up program again (seconds a process).
    set(launcher env LC_ALL=C LC_NUMERIC=C FW_TEST_TMP_DIR=${PROJECT_BINARY_DIR}/tests/tmp
                 MESA_SHADER_CACHE_DIR=${PROJECT_BINARY_DIR}/tests/shader-cache ${ARG_ENV})
    set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    # ThreadSanitizer runs the same tests several times slower (the GL and export suites most): their
    # time limits grow with it.
    set(timeout_scale 1)
    if(FW_TSAN)
        set(timeout_scale 4)
    endif()
    math(EXPR each_timeout "300 * ${timeout_scale}")
    if(ARG_EACH_TEST OR FW_TEST_EACH_IN_OWN_PROCESS)
        gtest_discover_tests(${exe}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            TEST_PREFIX "${subsystem}."
            PROPERTIES TIMEOUT ${each_timeout})
        return()
    endif()
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(FW_SUITES_EXE [==[$<TARGET_FILE:${exe}>]==])
set(FW_SUITES_LAUNCHER [==[${launcher}]==])
set(FW_SUITES_PREFIX [==[${subsystem}.]==])
set(FW_SUITES_OUT [==[${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake]==])
set(FW_SUITES_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(FW_SUITES_TIMEOUT 300)
set(FW_SUITES_TIMEOUT_SCALE ${timeout_scale})
set(FW_SUITES_COSTS [==[${PROJECT_SOURCE_DIR}/tests/ctest-costs.txt]==])
set(FW_SUITES_BATCH_SECONDS ${FW_TEST_SUITE_BATCH_SECONDS})
include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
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

# fw_build_places(): a definition whose value names a place in this checkout or its build
# (a path under either, or a generator expression such as a target's file) does not go on the
# compile command line, where it would make every source of its target compile differently in each
# clone, and the compile cache miss for a fresh clone in another folder. The target gets one
# generated source that holds these places instead, behind a function of the target's own name
# (FW_BUILD_PLACES); each such macro is defined as FW_BUILD_PLACE(NAME), a `const char*` that
# src/base/BuildPlace.h turns into a call of that function. Every other source of the target then
# compiles the same in any clone and can share a unity batch. A place no source of the target uses
# (directly or through a header of ours) is dropped. Called once at the end of the top-level file,
# after every target exists.
function(_fw_quoted_includes file out)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    set(names "")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
        get_filename_component(name "${included}" NAME)
        list(APPEND names ${name})
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# The names of our headers that use `macro`, themselves or through a header they include (matched by
# file name, which can only widen the set).
function(_fw_headers_using macro out)
    get_property(known GLOBAL PROPERTY _FW_HEADERS_USING_${macro} SET)
    if(known)
        get_property(names GLOBAL PROPERTY _FW_HEADERS_USING_${macro})
        set(${out} ${names} PARENT_SCOPE)
        return()
    endif()
    get_property(headers GLOBAL PROPERTY _FW_PROJECT_HEADERS)
    if(NOT headers)
        file(GLOB_RECURSE headers ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/ui/*.h
             ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/apps/*.h)
        set_property(GLOBAL PROPERTY _FW_PROJECT_HEADERS ${headers})
    endif()
    set(names "")
    foreach(header ${headers})
        file(STRINGS ${header} hits REGEX "${macro}")
        if(hits)
            get_filename_component(name ${header} NAME)
            list(APPEND names ${name})
        endif()
    endforeach()
    set(grown TRUE)
    while(grown)
        set(grown FALSE)
        foreach(header ${headers})
            get_filename_component(name ${header} NAME)
            if(name IN_LIST names)
                continue()
            endif()
            _fw_quoted_includes(${header} included)
            foreach(i ${included})
                if(i IN_LIST names)
                    list(APPEND names ${name})
                    set(grown TRUE)
                    break()
                endif()
            endforeach()
        endforeach()
    endwhile()
    set_property(GLOBAL PROPERTY _FW_HEADERS_USING_${macro} ${names})
    set(${out} ${names} PARENT_SCOPE)
endfunction()

# Whether a source of `target` uses `macro`, itself or through one of our headers.
function(_fw_target_uses target macro out)
    _fw_headers_using(${macro} headers)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
        if(NOT source MATCHES "\\.(cpp|cc|c)$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE ${source})
            set(source ${source_dir}/${source})
        endif()
        file(STRINGS ${source} hits REGEX "${macro}")
        if(hits)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        _fw_quoted_includes(${source} included)
        foreach(i ${included})
            if(i IN_LIST headers)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

function(fw_build_places)
    _fw_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(definitions ${target} COMPILE_DEFINITIONS)
        if(NOT definitions)
            continue()
        endif()
        set(kept "")
        set(places "")
        set(moved FALSE)
        foreach(definition ${definitions})
            string(FIND "${definition}" "${PROJECT_SOURCE_DIR}" in_source)
            string(FIND "${definition}" "${PROJECT_BINARY_DIR}" in_build)
            string(FIND "${definition}" "$<" expression)
            if(NOT definition MATCHES "^FW_[A-Z0-9_]+=" OR
               (in_source EQUAL -1 AND in_build EQUAL -1 AND expression EQUAL -1))
                list(APPEND kept "${definition}")
                continue()
            endif()
            set(moved TRUE)
            string(REGEX REPLACE "=.*" "" macro "${definition}")
            _fw_target_uses(${target} ${macro} used)
            if(NOT used)
                continue()
            endif()
            string(REGEX REPLACE "^[^=]*=" "" value "${definition}")
            if(NOT value MATCHES "^\"")
                set(value "\"${value}\"")
            endif()
            list(APPEND kept "${macro}=FW_BUILD_PLACE(${macro})")
            string(APPEND places "        {\"${macro}\", ${value}},\n")
        endforeach()
        if(NOT moved)
            continue()
        endif()
        if(places)
            string(MAKE_C_IDENTIFIER "fw_build_places_${target}" function)
            list(APPEND kept "FW_BUILD_PLACES=${function}")
            get_target_property(binary_dir ${target} BINARY_DIR)
            set(source ${binary_dir}/${target}_places/BuildPlaces.cpp)
            file(GENERATE OUTPUT ${source} CONTENT
"// Generated by cmake/Framewick.cmake: the places of this checkout and its build that the sources of
// ${target} name (see src/base/BuildPlace.h). The one source of the target that a clone in another
// folder compiles differently.
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern \"C\" const char* ${function}(const char* name) noexcept
{
    static const struct {
        const char* name;
        const char* place;
    } places[] = {
${places}    };
    for (const auto& entry : places) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.place;
        }
    }
    std::fprintf(stderr, \"${target}: no build place named %s\\n\", name);
    std::abort();
}
")
            target_sources(${target} PRIVATE ${source})
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
                                        GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON
                                        SKIP_AUTOGEN ON)
        endif()
        set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
    endforeach()
endfunction()

# fw_link_where_linked(<library> <needed>): every executable that links <library>, directly or through
# the libraries it links, links <needed> too. For shared libraries whose code refers to a library
# above them that they cannot link without a cycle (static programs take such objects only where
# they use them; a shared library is loaded whole).
function(fw_link_where_linked library needed)
    _fw_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "EXECUTABLE")
            continue()
        endif()
        _fw_links(${target} ${library} uses)
        _fw_links(${target} ${needed} has)
        if(uses AND NOT has)
            target_link_libraries(${target} PRIVATE ${needed})
        endif()
    endforeach()
endfunction()
