#pragma once
// A fresh, empty folder per test under the build's scratch area, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::string(FW_TEST_TMP_DIR) + "/" + info->test_suite_name() + "." + info->name();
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
