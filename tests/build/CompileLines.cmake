# Checks that no compile line of the build names a folder of this checkout or of its build in its
# definitions (cmake -DBUILD_FILE=<build.ninja> -DSOURCE_DIR=<checkout> -DBINARY_DIR=<build> -P ...).
# Such a definition makes its unit compile differently in each clone, and the compile cache then
# misses it for a fresh clone in another folder; places reach the code through the generated source
# of fw_build_places instead. Include folders and the precompiled header's path are left to the
# cache's base folder, which makes them relative.
file(STRINGS "${BUILD_FILE}" defines REGEX "^  DEFINES = ")
list(LENGTH defines count)
if(count EQUAL 0)
    message(FATAL_ERROR "${BUILD_FILE} has no compile lines")
endif()
set(found 0)
foreach(line IN LISTS defines)
    string(FIND "${line}" "${SOURCE_DIR}" in_source)
    string(FIND "${line}" "${BINARY_DIR}" in_build)
    if(NOT in_source EQUAL -1 OR NOT in_build EQUAL -1)
        math(EXPR found "${found} + 1")
        if(found LESS_EQUAL 5)
            message("a compile line names a folder of the checkout: ${line}")
        endif()
    endif()
endforeach()
if(found GREATER 0)
    message(FATAL_ERROR "${found} of ${count} compile lines name a folder of the checkout or its build")
endif()
message("${count} compile lines, none naming a folder of the checkout or its build")
