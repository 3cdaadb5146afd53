// What fontconfig takes during a system font scan and a title render is given back when the
// process ends: a child process does both and exits cleanly under the leak check.
#include <gtest/gtest.h>

#include <string>

#include "base/BuildPlace.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

namespace {

TEST(FontConfigExit, ASystemFontScanAndATitleLeaveNothingAtExit) {
    ScratchDir scratch;
    // The child inherits the suite's sanitizer options (a leak at its exit makes it fail), but not
    // the suite's private font configuration: it starts as the program does, from the system's.
    ScopedEnv systemConfiguration("FONTCONFIG_FILE", nullptr);
    const auto printed = fwtest::RunCapture({FW_FONT_EXIT_PROBE, scratch.path()});
    ASSERT_TRUE(printed.has_value()) << "the scan's process failed or reported a leak at exit";
    EXPECT_NE(printed->find(".ttf"), std::string::npos) << *printed;
    EXPECT_EQ(printed->find("\n0 images"), std::string::npos) << *printed;
}

}  // namespace
