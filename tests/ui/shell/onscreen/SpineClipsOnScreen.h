#pragma once
// The program's spine with its clips on the private X server, and a connection of the test's own to
// that server (for its input focus and for reading windows back). Includes Xlib: include it last.

#include <gtest/gtest.h>

#include "SpineClips.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

class SpineClipsOnScreenFixture : public SpineClipsFixture {
protected:
    void SetUp() override {
        if (!WindowEnvironment::why().empty()) {
            GTEST_FAIL() << "no X server could be started (" << WindowEnvironment::why() << ")";
        }
        SpineClipsFixture::SetUp();
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        SpineClipsFixture::TearDown();
        if (x != nullptr) {
            XCloseDisplay(x);
            x = nullptr;
        }
    }

    ::Display* x = nullptr;
};
