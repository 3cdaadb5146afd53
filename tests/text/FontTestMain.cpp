#include <gtest/gtest.h>

#include <filesystem>

#include "text/FontTestEnvironment.h"

namespace {

class FontEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_FALSE(FixtureFonts().empty()) << "the font fixture could not be made";
        std::string pattern = std::string(FW_TEST_TMP_DIR) + "/fc-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        cache_ = pattern;
        ASSERT_TRUE(fwtest::UsePrivateFontConfig({FixtureFonts()}, cache_));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(cache_, ignored);
    }

private:
    std::string cache_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FontEnvironment);

}  // namespace
