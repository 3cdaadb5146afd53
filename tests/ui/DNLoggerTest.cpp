/*
 * Tests log files through what reaches the disk: naming, appending, rolling over, the limit per
 * run and the line format of the shared log. The LogFile tests build loggers on a folder of their
 * own and read the file while a logger is still alive, so a write must be visible once the call
 * returns.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/FileUtil.h"
#include "util/DNLogger.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fwtest::TestTmpDir() + "/log." + info->name() + "/My App";
        fs::remove_all(fs::path(folder).parent_path());
    }
    // Removing the parent also clears sibling folders, such as the one with "2" appended in the
    // budget test.
    void TearDown() override { fs::remove_all(fs::path(folder).parent_path()); }
    void MakeOldLog(std::uintmax_t bytes) {
        fs::create_directories(folder);
        std::ofstream(folder + "/MyApp.log") << std::string(bytes, 'o');
    }
    std::string folder;
};

TEST_F(LogFile, NameHasNoSpacesAndRunsAppend) {
    {
        DNLogger logger(folder, "My App");
        EXPECT_EQ(logger.logFilePath(), folder + "/MyApp.log");
        logger.log("open Project: %s", "/p/a b.fwd");
        // logex takes finished text, so a percent sign must come through unformatted.
        logger.logex("%s is not a format here\n");
    }
    DNLogger second(folder, "My App");
    second.log("close project");
    const std::string text = ReadFileToString(folder + "/MyApp.log");
    EXPECT_NE(text.find("\nLog Created on "), std::string::npos);
    EXPECT_NE(text.find("open Project: /p/a b.fwd"), std::string::npos);
    EXPECT_NE(text.find("%s is not a format here"), std::string::npos);
    EXPECT_NE(text.rfind("close project"), std::string::npos);
    // The first and last match differ only if the header occurs at least twice.
    EXPECT_NE(text.find("Log Created on "), text.rfind("Log Created on ")) << "two runs, two headers";
}

TEST_F(LogFile, RollsOverOnlyAboveFiveMiB) {
    // A file exactly at the limit is kept, and the new header then pushes it over.
    MakeOldLog(DNLogger::kRollOverBytes);
    { DNLogger logger(folder, "My App"); }
    EXPECT_FALSE(fs::exists(folder + "/MyApp (prev).log"));
    EXPECT_GT(fs::file_size(folder + "/MyApp.log"), DNLogger::kRollOverBytes);

    // Now one byte (and more) above: moved aside, replacing the older previous log.
    std::ofstream(folder + "/MyApp (prev).log") << "older";
    // The size is read before the next logger moves the file, so it can be compared with the
    // previous log afterwards.
    const auto size = fs::file_size(folder + "/MyApp.log");
    { DNLogger logger(folder, "My App"); }
    EXPECT_EQ(fs::file_size(folder + "/MyApp (prev).log"), size);
    EXPECT_LT(fs::file_size(folder + "/MyApp.log"), 1024u);
}

TEST_F(LogFile, StopsAtTheRunBudgetAndAfterTermination) {
    DNLogger logger(folder, "My App");
    const std::string chunk(1024 * 1024, 'x');
    // The write that crosses the budget still goes out whole and later ones are dropped, so the
    // file exceeds the budget by at most one chunk.
    for (int i = 0; i < 12; ++i) {
        logger.logex(chunk);
    }
    const auto full = fs::file_size(folder + "/MyApp.log");
    EXPECT_GT(full, static_cast<std::uintmax_t>(DNLogger::kRunBudgetBytes));
    EXPECT_LT(full, static_cast<std::uintmax_t>(DNLogger::kRunBudgetBytes) + chunk.size() + 1);
    logger.log("dropped");
    EXPECT_EQ(fs::file_size(folder + "/MyApp.log"), full);

    DNLogger next(folder + "2", "My App");
    next.onNSApplicationWillTerminateNotification();
    const auto closed = fs::file_size(folder + "2/MyApp.log");
    next.log("after quit");
    EXPECT_EQ(fs::file_size(folder + "2/MyApp.log"), closed);
}

TEST(SharedLog, RoughLogLinesCarryDateAndName) {
    const std::string data = fwtest::TestTmpDir() + "/shared-log";
    fs::remove_all(data);
    // The data folder and application name both form part of the path read below, so they are set
    // before the first log call.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    QCoreApplication::setApplicationName("Frame Test");
    DNRoughLog("Start auto save timer: %.f", 300.0);
    DNRoughLogRaw("raw %d", 7);
    // A null format must return without crashing.
    DNRoughLog(nullptr);
    const std::string text = ReadFileToString(data + "/Morvanta/Frame Test/FrameTest.log");
    EXPECT_NE(text.find(" [Frame Test]: Start auto save timer: 300\n"), std::string::npos) << text;
    // The raw form starts right after a line break, with no date or name in front.
    EXPECT_NE(text.find("\nraw 7"), std::string::npos);
    fs::remove_all(data);
}

}  // namespace
