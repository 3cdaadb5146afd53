#pragma once
// A fresh, empty folder per test under the build's scratch area, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fwtest {

// The build's scratch area for tests: FW_TEST_TMP_DIR as the test command sets it in the environment
// (a run by hand without it uses a folder under the system's temporary folder). Taken at run time, so
// that the tests' compiles do not depend on where the checkout is.
inline const std::string& TestTmpDir() {
    static const std::string dir = [] {
        const char* set = std::getenv("FW_TEST_TMP_DIR");
        return set != nullptr && *set != '\0' ? std::string(set)
                                               : (std::filesystem::temp_directory_path() / "framewick-tests").string();
    }();
    return dir;
}

}  // namespace fwtest

class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fwtest::TestTmpDir() + "/" + info->test_suite_name() + "." + info->name();
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
