#pragma once
// GLSL sources of the painter's fourteen drawing programs, in compile order.

#include <array>

struct GLProgramSource {
    const char* vertex = nullptr;
    const char* fragment = nullptr;
    const char* name = nullptr;
};

constexpr int kPainterProgramCount = 14;


const std::array<GLProgramSource, kPainterProgramCount>& painterProgramSources();
