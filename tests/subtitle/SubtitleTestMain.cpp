#include "support/FontFixture.h"
#include "text/LocalFontDB.h"

namespace {

// The subtitle library looks fonts up in the process's font database: build it over the fixture.
class SubtitleFontEnvironment : public fwtest::PrivateFontEnvironment {
public:
    void SetUp() override {
        PrivateFontEnvironment::SetUp();
        LocalFontDB::setScanDirectories({Fonts()});
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SubtitleFontEnvironment);

}  // namespace
