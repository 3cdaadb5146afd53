#pragma once
// The one way a GL program is built from GLSL sources, in the engine and in the video-effect library
// (which compiles its own copy of this unit). A GL context must be current.

#include <epoxy/gl.h>

// The plain vertex stage every full-quad pass shares: position at location 0, texture coordinate at
// location 1 passed on as `texuv`.
extern const char* const kPlainVertexShader;

// Compiles both stages and links them. A null or empty vertex source takes kPlainVertexShader. A
// failed stage or link is logged at level 2 with the module name and at most 512 bytes of the driver's
// log; the result is then 0 and nothing is left behind.
GLuint BuildGlProgram(const char* vertexSource, const char* fragmentSource, const char* moduleName);
