#pragma once
// Places of this checkout and its build that a target's code names (the staged share folder, a built
// library, a helper program), as FW_... macros. Their paths are not on the compile command line, which
// would make every source compile differently in each clone: CMake defines each such macro as
// FW_BUILD_PLACE(NAME) and gives the target one generated source that holds the paths behind a
// function of the target's own name, FW_BUILD_PLACES (see fw_build_places in cmake/Framewick.cmake).
// A macro so given is a `const char*` known at run time, not a literal to concatenate with another.

#ifdef FW_BUILD_PLACES
extern "C" const char* FW_BUILD_PLACES(const char* name) noexcept;
#define FW_BUILD_PLACE(name) (FW_BUILD_PLACES(#name))
#endif
