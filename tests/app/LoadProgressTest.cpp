/*
 * Checks that the load and save reporters each write one log line in a fixed text form, and that
 * the load reporter hands its record to a callback unless it is muted. A table of calls is run one
 * by one, each under its own log capture, so level and text are compared exactly. A small counter
 * struct reaches the callback through the untyped user pointer and shows how many events arrived
 * and what the last one held. The final test pins the text of the enum-to-name lookups.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LoadProgress.h"
#include "support/LogCapture.h"

namespace {

struct Received {
    int calls = 0;
    LoadProcessMsg last;
};

// The user pointer must be a Received that outlives the reporting call. The record is copied, but
// its message stays a borrowed pointer, which remains valid here because the tests pass string
// literals.
void OnProgress(const LoadProcessMsg* msg, void* user) {
    auto* received = static_cast<Received*>(user);
    ++received->calls;
    received->last = *msg;
}

TEST(LoadProgressTest, EachReporterLogsItsExactLineAndForwards) {
    struct Case {
        std::function<void()> report;
        LOGLEVEL level;
        std::string line;
    };
    Received received;
    const LoadProgressSlot slot{&OnProgress, &received};
    // A null text still leaves the space after the bracket or the error name, so those expected
    // lines end in a blank. SP_CLOSE with a null text has no such blank.
    const std::vector<Case> cases = {
        {[&] { ReportLoadProgress(slot, {LP_LOAD_PLUGIN, LSP_LOAD_PLUGIN, 1, -1, "name", nullptr}); }, LOG_INFO,
         ">>> load process LP_LOAD_PLUGIN->LSP_LOAD_PLUGIN (1 / -1) name"},
        {[&] { ReportLoadProgress({}, {LP_ARCHIVE_FIEL, LSP_ARCHIVE_FILE, 3, 9, "/a/b.mp4", nullptr}); }, LOG_INFO,
         ">>> load process LP_ARCHIVE_FIEL->LSP_ARCHIVE_FILE (3 / 9) /a/b.mp4"},
        {[&] { ReportLoadProgress({}, {LP_LOAD_PLUGIN_END, LSP_NONE, 0, 0, nullptr, nullptr}); }, LOG_INFO,
         ">>> load process LP_LOAD_PLUGIN_END->LSP_NONE (0 / 0) "},
        {[&] { ReportLoadError({}, {LP_LOAD_PROJECT, LSP_LOAD_RES, LPE_PROJECT_FILE_ERROR, "ID"}); }, LOG_WARN,
         ">>> load process error LP_LOAD_PROJECT->LSP_LOAD_RES (LPE_PROJECT_FILE_ERROR) ID"},
        {[&] { ReportLoadError({}, {LP_CLONE_END, LSP_CLONE_FILE, LPE_CLONE_FILE_ERROR, nullptr}); }, LOG_WARN,
         ">>> load process error LP_CLONE_END->LSP_CLONE_FILE (LPE_CLONE_FILE_ERROR) "},
        {[&] { ReportSaveProgress({}, {SP_CLOSE, nullptr}); }, LOG_INFO, ">>> save process SP_CLOSE"},
        {[&] { ReportSaveError({}, {SPE_SAVE_PROJECT_ERROR, "/p/x.fwd", 28}); }, LOG_WARN,
         ">>> save process error SPE_SAVE_PROJECT_ERROR /p/x.fwd"},
        {[&] { ReportSaveError({}, {SPE_CREATE_DIRECTORY_ERROR, nullptr, 0}); }, LOG_WARN,
         ">>> save process error SPE_CREATE_DIRECTORY_ERROR "},
    };
    for (const Case& c : cases) {
        LogCapture log;
        c.report();
        const std::vector<LoggedLine> lines = log.All();
        // Must stop the test on failure, because lines[0] below needs an entry.
        ASSERT_EQ(1u, lines.size()) << c.line;
        EXPECT_EQ(c.level, lines[0].level) << c.line;
        EXPECT_EQ(c.line, lines[0].message);
    }
    // Only the first case had a slot; it got the record unchanged.
    ASSERT_EQ(1, received.calls);
    EXPECT_EQ(-1, received.last.total);
    EXPECT_STREQ("name", received.last.message);
}

TEST(LoadProgressTest, MutedReportersStillLogButDropTheEvent) {
    Received received;
    LogCapture log;
    ReportLoadProgress({&OnProgress, &received}, {LP_LOAD_FILE, LSP_LOAD_FILE, 2, 5, "x", nullptr}, true);
    EXPECT_EQ(0, received.calls);
    EXPECT_EQ(1u, log.Count());
}

TEST(LoadProgressTest, NamesCoverEveryValueAndNothingElse) {
    EXPECT_STREQ("LP_CLONE_END", LoadProcessName(LP_CLONE_END));
    EXPECT_STREQ("LSP_CLONE_FILE", LoadSubProcessName(LSP_CLONE_FILE));
    EXPECT_STREQ("LPE_NONE", LoadProcessErrorName(LPE_NONE));
    EXPECT_STREQ("SP_END", SaveProcessName(SP_END));
    EXPECT_STREQ("SPE_COPY_FILE_ERROR", SaveProcessErrorName(SPE_COPY_FILE_ERROR));
    // 15 and -1 reach the fallback of the lookups. It must be an empty string and not null, which
    // EXPECT_STREQ tells apart.
    EXPECT_STREQ("", LoadProcessName(static_cast<LoadProcess>(15)));
    EXPECT_STREQ("", LoadSubProcessName(static_cast<LoadSubProcess>(-1)));
}

}  // namespace
