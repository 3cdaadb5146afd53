/*
 * Gives the font tests a short name for the private fixture folder.
 */
#pragma once

#include "support/FontFixture.h"

inline const std::string& FixtureFonts() {
    return fwtest::PrivateFontEnvironment::Fonts();
}
