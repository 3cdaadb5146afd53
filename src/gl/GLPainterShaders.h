#pragma once
// GLSL sources of the painter's fourteen drawing programs, in compile order.

#include <array>

struct GLProgramSource {
    const char* vertex = nullptr;
    const char* fragment = nullptr;
    const char* name = nullptr;
};

constexpr int kPainterProgramCount = 14;

// The plain vertex stage every full-quad pass shares: position at location 0, texture coordinate at
// location 1 passed on as `texuv`.
extern const char* const kPlainVertexShader;

const std::array<GLProgramSource, kPainterProgramCount>& painterProgramSources();
