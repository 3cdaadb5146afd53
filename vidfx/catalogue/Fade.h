#pragma once
// The cross dissolve: mix(from, to, progress).

#include "CTransition.h"

class Fade : public CTransition {
public:
    Fade();
    std::string getName() override { return translate("Fade"); }

    static const char* const kShader;
};
