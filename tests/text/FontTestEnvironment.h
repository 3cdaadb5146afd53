#pragma once
// The font fixture for every test of this executable: the shared folder and a private fontconfig
// configuration over it (set before fontconfig starts).

#include <gtest/gtest.h>

#include <string>

#include "support/FontFixture.h"

inline const std::string& FixtureFonts() {
    static const std::string dir = fwtest::FontFixtureDir();
    return dir;
}
