# Precompiled headers: the standard library, Qt's Core, Gui and Widgets and GoogleTest, which nearly
# every source of a kind includes, are read once into a precompiled header that the sources of that
# kind load instead of reading the headers again. One header serves every target of a kind
# (REUSE_FROM). The compiler takes it only where the flags that shape it agree (position-independent
# code for libraries or for executables, the definitions it was made with), so each kind has a maker
# target of its own with just the definitions that all its users share:
#
#   engine libraries (src/):      the standard library                      fw_pch_library
#   interface libraries (ui/):    ... and Qt Widgets, QT_NO_KEYWORDS        fw_pch_qt_library
#   test executables:             the standard library and GoogleTest       fw_pch_test
#   test executables over ui/:    ... and Qt Widgets, QT_NO_KEYWORDS        fw_pch_qt_test
#   other test executables of Qt: the standard library and GoogleTest       fw_pch_qt_core_test
#                                 (Qt's targets add -fPIC to their users)
#
# Only headers named in angle brackets go in, so that the generated header reads the same in every
# clone and the compile cache serves it. Targets of hidden symbols (the plug-ins and the effect
# library) and the few others keep reading their headers. -DFW_PRECOMPILED_HEADERS=OFF turns it off.

option(FW_PRECOMPILED_HEADERS "Precompile the standard, Qt and GoogleTest headers" ON)

set(FW_PCH_STD
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <iomanip> <limits> <list> <map>
    <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <tuple>
    <unordered_map> <unordered_set> <utility> <variant> <vector>)
set(FW_PCH_QT
    <QApplication> <QColor> <QCoreApplication> <QDebug> <QEvent> <QFont> <QFontMetrics> <QHash>
    <QImage> <QLabel> <QList> <QMap> <QObject> <QPainter> <QPixmap> <QPointer> <QPushButton> <QRect>
    <QString> <QStringList> <QTimer> <QVariant> <QWidget>)
set(FW_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# Whether `target` links `library`, directly or through the libraries it links.
function(_fw_links target library out)
    set(seen "")
    set(queue ${target})
    set(found FALSE)
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        if(current STREQUAL library)
            set(found TRUE)
            break()
        endif()
        # Imported targets name theirs in the interface property only.
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(deps ${current} ${property})
            if(deps)
                list(APPEND queue ${deps})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# A target of no sources of its own that makes one precompiled header: the compiler takes a header
# only where every macro of the command line that made it is defined again, so the maker has just the
# definitions that every target of its kind has. `pic` is -fPIC (libraries) or -fPIE (executables).
function(_fw_pch_maker name pic)
    cmake_parse_arguments(ARG "" "" "HEADERS;LIBS;DEFINITIONS;OPTIONS" ${ARGN})
    set(source ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Compiles nothing: the target makes the precompiled header of its kind.\n")
    endif()
    add_library(${name} OBJECT ${source})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE ${pic} -pthread ${ARG_OPTIONS})
    if(ARG_LIBS)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    endif()
    if(ARG_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    endif()
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

function(fw_precompiled_headers)
    if(NOT FW_PRECOMPILED_HEADERS)
        return()
    endif()
    _fw_collect_targets(${PROJECT_SOURCE_DIR} targets)
    _fw_pch_maker(fw_pch_library -fPIC HEADERS ${FW_PCH_STD})
    set(kinds fw_pch_library)
    if(FW_BUILD_UI)
        find_package(Qt6 REQUIRED COMPONENTS Widgets)
        _fw_pch_maker(fw_pch_qt_library -fPIC HEADERS ${FW_PCH_STD} ${FW_PCH_QT} LIBS Qt6::Widgets
                      DEFINITIONS QT_NO_KEYWORDS)
    endif()
    if(FW_BUILD_TESTS)
        # The tests' headers are made with the tests' own sanitizer options (tests/CMakeLists.txt).
        set(test_options OPTIONS ${FW_TEST_SOURCE_SANITIZE_OPTIONS})
        _fw_pch_maker(fw_pch_test -fPIE HEADERS ${FW_PCH_STD} ${FW_PCH_TEST} LIBS GTest::gtest ${test_options})
        if(FW_BUILD_UI)
            _fw_pch_maker(fw_pch_qt_test -fPIE HEADERS ${FW_PCH_STD} ${FW_PCH_TEST} ${FW_PCH_QT}
                          LIBS GTest::gtest Qt6::Widgets DEFINITIONS QT_NO_KEYWORDS ${test_options})
            _fw_pch_maker(fw_pch_qt_core_test -fPIE HEADERS ${FW_PCH_STD} ${FW_PCH_TEST}
                          LIBS GTest::gtest Qt6::Core ${test_options})
        endif()
    endif()
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        # CMake's export macro of a shared library (<target>_EXPORTS) would make every library's
        # definitions differ; nothing here reads it.
        set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
        get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
        if(visibility STREQUAL "hidden")
            continue()
        endif()
        get_target_property(source_dir ${target} SOURCE_DIR)
        _fw_links(${target} fw_controls with_widgets)
        _fw_links(${target} GTest::gtest with_gtest)
        string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/ui/" in_ui)
        string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/src/" in_src)
        string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
        set(maker "")
        if(type STREQUAL "EXECUTABLE")
            # Qt's targets add -fPIC to the executables that link them.
            _fw_links(${target} Qt6::Core with_qt)
            if(with_gtest AND in_tests EQUAL 0)
                if(with_widgets AND TARGET fw_pch_qt_test)
                    set(maker fw_pch_qt_test)
                elseif(with_qt AND TARGET fw_pch_qt_core_test)
                    set(maker fw_pch_qt_core_test)
                elseif(NOT with_qt AND TARGET fw_pch_test)
                    set(maker fw_pch_test)
                endif()
            endif()
        elseif(in_ui EQUAL 0 AND TARGET fw_pch_qt_library)
            set(maker fw_pch_qt_library)
        elseif(in_src EQUAL 0)
            set(maker fw_pch_library)
        endif()
        if(maker)
            target_precompile_headers(${target} REUSE_FROM ${maker})
            # The header is made with the thread library's flag (it defines _REENTRANT), which most
            # users have through Threads::Threads: the few others take it too.
            target_compile_options(${target} PRIVATE -pthread)
        endif()
    endforeach()
endfunction()
