// The hardware encoder test: the argument lists of the six configurations, a series over a fake
// ffmpeg that fails at chosen sizes, the time-out and cancel, the "hwaccel" cache and its damage, and
// two runs of the real ffmpeg.

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ChildProcess.h"
#include "shell/HardwareAccelManager.h"
#include "support/ProcessRoughLog.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "util/DNLogger.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the manager against a shell script standing in for ffmpeg and judges it from three traces:
// the outcomes on the configurations, the argument lists the script wrote down, and the cache file
// a second manager reads in its constructor. The fixture points XDG_DATA_HOME into a scratch
// folder, so the cache and the fake tool live and die with one test. A test writes the tool first,
// then makes a manager, runs a configuration or a series, and compares. Script files are appended
// to across runs, so tests that loop over cases remove the recorded calls before each round. The
// last test swaps the script for the installed program.
std::string HardwareAccelManagerReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A temporary application-support folder, an empty render-node folder with one node file, and a
// fake ffmpeg that records each call's arguments and fails for the scale filters it is told.
class AccelFixture : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; one test below reads the shared log file to
    // see why a configuration failed.
    static void SetUpTestSuite() { fwtest::ProcessRoughLog(); }
    void SetUp() override {
        std::filesystem::create_directories(dir / "nodes");
        // The temporary stream creates an empty file and closes it at the end of the statement. A
        // plain file is enough for the fake tool, which gets the path as an argument and never
        // opens it.
        std::ofstream(dir / "nodes/renderD128") << "";
    }

    // The tool's body after the recording of its arguments; `failing` are the scale filters
    // ("scale=3840:2160") it exits 1 for.
    std::string writeTool(const Strings& failing, const std::string& tail = "exit 0\n") {
        // The script records before it decides: process id, arguments, the "--" mark and a line on
        // stderr come first, then the failing sizes, then the tail. A call that fails or hangs is
        // therefore still counted by calls(). The id file is overwritten by each call while the
        // call file grows, and a second writeTool() replaces the script for managers that already
        // point at it.
        const std::string path = dir / "ffmpeg";
        std::ofstream out(path);
        out << "#!/bin/sh\n"
            << "echo $$ > '" << (dir / "pid") << "'\n"
            << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (dir / "calls") << "'; done\n"
            << "echo '--' >> '" << (dir / "calls") << "'\n"
            << "echo 'last error line' >&2\n";
        // "$*" joins the arguments with spaces and the pattern matches anywhere in them, so
        // "scale=3840:2160" hits one size of both codecs and a bare "scale=" hits every size. A
        // match exits before the tail is reached.
        for (const std::string& scale : failing) {
            out << "case \"$*\" in *'" << scale << "'*) exit 1;; esac\n";
        }
        out << tail;
        // Closing flushes the script and gives up the write handle; Linux refuses to execute a
        // file that is still open for writing.
        out.close();
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // The argument lists of the calls so far.
    std::vector<Strings> calls() const {
        // Starts with one open list. Each "--" closes the current list and opens the next, so the
        // lines a, b, --, c, -- give [a, b], [c] and an empty third list.
        std::vector<Strings> result(1);
        std::istringstream in(HardwareAccelManagerReadText(dir / "calls"));
        std::string line;
        while (std::getline(in, line)) {
            if (line == "--") {
                result.push_back({});
            } else {
                result.back().push_back(line);
            }
        }
        // Drops the list opened after the last "--". With no call file the single empty list goes
        // and the result is empty; arguments not yet followed by their mark are dropped as well.
        result.pop_back();
        return result;
    }

    // The constructor already reads the cache, so a manager made after an earlier series in the
    // same test starts with that series' results. The tool and node folder have to be set before
    // the first test is run.
    std::unique_ptr<HardwareAccelManager> makeManager() {
        auto manager = std::make_unique<HardwareAccelManager>();
        manager->setFfmpegProgramForTesting(dir / "ffmpeg");
        manager->setRenderNodeFolderForTesting(dir / "nodes");
        return manager;
    }

    // Follows from the XDG_DATA_HOME value set below; the file appears when a series has run to
    // its end.
    std::string cachePath() const { return dir / "data/Morvanta/Framewick/hwaccel"; }

    // Must stay declared before the environment override, whose initializer uses the folder's
    // path. Destruction goes the other way round, so the override ends before the folder does.
    ScratchDir dir;
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").c_str()};
};

// The three outcomes are expected to move together: one run of the tool decides availability,
// decoding and encoding alike. A null configuration ends this helper only, and the calling test
// goes on.
void ExpectOutcomes(const std::shared_ptr<AccelConfig>& config, int64_t outcome) {
    ASSERT_TRUE(config);
    EXPECT_EQ(config->available(), outcome) << config->dims();
    EXPECT_EQ(config->allowDecode(), outcome) << config->dims();
    EXPECT_EQ(config->allowEncode(), outcome) << config->dims();
}

TEST(AccelConfigTest, TheSixConfigurationsOfASeries) {
    struct Case {
        unsigned codec, size;
        const char* codecName;
        const char* dims;
        const char* profile;
        const char* level;
        const char* encoder;
        const char* filter;
        const char* duration;
    };
    const Case cases[] = {
        {0, 0, "H.264", "1080P (1920x1080)", "high", "5.1", "h264_vaapi", "scale=1920:1080,format=nv12,hwupload", "4"},
        {0, 1, "H.264", "UHD (3840x2160)", "high", "5.1", "h264_vaapi", "scale=3840:2160,format=nv12,hwupload", "4"},
        {0, 2, "H.264", "4K (4096x2160)", "high", "5.1", "h264_vaapi", "scale=4096:2160,format=nv12,hwupload", "4"},
        {1, 0, "H.265", "1080P (1920x1080)", "main", "auto", "hevc_vaapi", "scale=1920:1080,format=nv12,hwupload", "2"},
        {1, 1, "H.265", "UHD (3840x2160)", "main", "auto", "hevc_vaapi", "scale=3840:2160,format=nv12,hwupload", "2"},
        {1, 2, "H.265", "4K (4096x2160)", "main", "auto", "hevc_vaapi", "scale=4096:2160,format=nv12,hwupload", "2"},
    };
    // The series runs through the sizes of one codec before the next, so its index is codec * 3 +
    // size: H.265 at UHD is 1 * 3 + 1 = 4.
    const auto series = AccelConfig::testSeries();
    ASSERT_EQ(series.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.dims);
        const auto config = AccelConfig::accel(c.codec, c.size);
        EXPECT_EQ(config->codec(), c.codecName);
        EXPECT_EQ(config->dims(), c.dims);
        EXPECT_EQ(config->profile(), c.profile);
        EXPECT_EQ(config->level(), c.level);
        ExpectOutcomes(config, AccelConfig::kUntested);
        Strings expected = {"-hide_banner", "-f", "lavfi", "-i", "life=rule=S14/B34:s=1280x720", "-c:v", c.encoder,
                            "-r:v", "30000/1001", "-b:v", "5500k", "-vf", c.filter, "-profile:v", c.profile};
        // The level "auto" of the H.265 rows never reaches the command line; the option is left
        // out altogether.
        if (c.codec == 0) {
            expected.insert(expected.end(), {"-level:v", "5.1"});  // H.265 lets the encoder choose
        }
        expected.insert(expected.end(), {"-an", "-f", "mp4", "-t", c.duration, "-y", "/dev/null"});
        // Compares order as well as content. Other tests rely on the filter being element 12,
        // counted from "-hide_banner" as 0, so an option added before it shifts their lookups too.
        EXPECT_EQ(config->command(), expected);
        EXPECT_EQ(series[i]->dims(), c.dims);
        EXPECT_EQ(series[i]->codec(), c.codecName);
    }
    // A software encoder of the table's form needs no device and uploads nothing.
    const auto software = AccelConfig::withEncoder({"libx264", "H.264", "high", "5.1", "5.1", "1", false}, 0);
    EXPECT_FALSE(software->usesDevice());
    // Full equality, so a leftover ",format=nv12,hwupload" would fail here.
    EXPECT_EQ(software->command()[12], "scale=1920:1080");
}

TEST_F(AccelFixture, ASeriesKeepsTheLargestPassingSizePerCodec) {
    struct Case {
        const char* name;
        Strings failing;
        const char* h264;  // expected dims, null: none
        const char* hevc;
    };
    // The filter text is the same for both codecs, hence the equal expectations per row. The
    // second row shows that a failure at a small size does not keep a larger one from being tried
    // and chosen.
    const Case cases[] = {
        {"4K fails", {"scale=4096:2160"}, "UHD (3840x2160)", "UHD (3840x2160)"},
        {"1080P fails, UHD passes", {"scale=1920:1080", "scale=4096:2160"}, "UHD (3840x2160)", "UHD (3840x2160)"},
        {"all pass", {}, "4K (4096x2160)", "4K (4096x2160)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "calls");
        writeTool(c.failing);
        auto manager = makeManager();
        const auto series = AccelConfig::testSeries();
        std::vector<size_t> told;
        // The return value says the series ran to its end, not that something passed. The callback
        // gets each index once, in series order.
        EXPECT_TRUE(manager->runTestSeries(series, [&](size_t index) { told.push_back(index); }));
        EXPECT_EQ(told, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
        ASSERT_EQ(manager->h264Accel() != nullptr, c.h264 != nullptr);
        EXPECT_EQ(manager->h264Accel()->dims(), c.h264);
        ExpectOutcomes(manager->h264Accel(), AccelConfig::kPassed);
        EXPECT_EQ(manager->hevcAccel()->dims(), c.hevc);
        // Pointer equality: the manager hands out the very object of the series. The prefix test
        // picks index 1 for "UHD (3840x2160)" and index 2 for "4K (4096x2160)", both in the H.264
        // half.
        EXPECT_EQ(manager->h264Accel(), series[std::string(c.h264).rfind("UHD", 0) == 0 ? 1 : 2]);
        for (const auto& config : series) {
            // Works out the expected outcome from the command itself: a configuration fails when
            // its filter, element 12, begins with one of the failing scales, as
            // "scale=4096:2160,format=nv12,hwupload" does with "scale=4096:2160".
            const bool fails = std::find_if(c.failing.begin(), c.failing.end(), [&](const std::string& scale) {
                                   return config->command()[12].rfind(scale, 0) == 0;
                               }) != c.failing.end();
            ExpectOutcomes(config, fails ? AccelConfig::kFailed : AccelConfig::kPassed);
        }
        // Every call names the device before the input, the rest as the configuration has it.
        const auto made = calls();
        ASSERT_EQ(made.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            Strings expected = series[i]->command();
            // Position 1 is right after "-hide_banner". The device pair is added when the tool is
            // started; command() does not contain it.
            expected.insert(expected.begin() + 1, {"-vaapi_device", dir / "nodes/renderD128"});
            EXPECT_EQ(made[i], expected);
        }
        EXPECT_TRUE(manager->detected());
        // The cache holds what a new start reads back.
        HardwareAccelManager next;
        // Asserted, since the lines below dereference what the cache gave back.
        ASSERT_TRUE(next.detected());
        EXPECT_EQ(next.h264Accel()->dims(), c.h264);
        EXPECT_EQ(next.hevcAccel()->dims(), c.hevc);
        ExpectOutcomes(next.hevcAccel(), AccelConfig::kPassed);
    }
}

TEST_F(AccelFixture, AllFailingStillWritesTheCacheAndSoftwareRecordsStand) {
    writeTool({"scale="});
    auto manager = makeManager();
    EXPECT_FALSE(manager->detected());
    // True although all six fail: a completed series counts as a success of the run, and that is
    // what gets it saved.
    EXPECT_TRUE(manager->runTestSeries(AccelConfig::testSeries()));
    EXPECT_FALSE(manager->h264Accel());
    EXPECT_FALSE(manager->hevcAccel());
    ASSERT_TRUE(std::filesystem::exists(cachePath()));
    HardwareAccelManager next;
    EXPECT_TRUE(next.detected()) << "the first-run test is not shown again";
    EXPECT_FALSE(next.h264Accel());
    EXPECT_FALSE(next.hevcAccel());
    // The software records do not depend on the series: they stand as passed at 4K and have an
    // empty command, so there is nothing to launch for them.
    for (const auto& software : {next.h264Accel_cpu(), next.hevcAccel_cpu()}) {
        EXPECT_EQ(software->dims(), "4K (4096x2160)");
        ExpectOutcomes(software, AccelConfig::kPassed);
        EXPECT_TRUE(software->command().empty());
    }
    EXPECT_EQ(next.h264Accel_cpu()->codec(), "H.264");
    EXPECT_EQ(next.hevcAccel_cpu()->codec(), "H.265");
}

TEST_F(AccelFixture, ACachedPassDoesNotOutliveAFailingRetest) {
    writeTool({});
    // This manager is gone at the end of the statement; what carries over to the next one is the
    // cache file.
    makeManager()->runTestSeries(AccelConfig::testSeries());
    writeTool({"scale="});
    auto manager = makeManager();
    ASSERT_TRUE(manager->h264Accel());
    // A configuration read back has no command: no tool starts and its outcomes stay.
    const auto cached = manager->h264Accel();
    std::filesystem::remove(dir / "calls");
    // False here means that nothing was run. The outcomes read from the cache are kept and the
    // configuration remains the manager's choice, in contrast to a test that ran and failed.
    EXPECT_FALSE(manager->testHardwareAccel(cached));
    EXPECT_FALSE(std::filesystem::exists(dir / "calls"));
    ExpectOutcomes(cached, AccelConfig::kPassed);
    EXPECT_EQ(manager->h264Accel(), cached);

    // A full series starts from fresh configurations, so its failures replace the cached choice in
    // memory and in the file, as the new manager below confirms.
    manager->runTestSeries(AccelConfig::testSeries());
    EXPECT_FALSE(manager->h264Accel());
    EXPECT_FALSE(manager->hevcAccel());
    HardwareAccelManager next;
    EXPECT_FALSE(next.h264Accel());
    EXPECT_FALSE(next.hevcAccel());
}

TEST_F(AccelFixture, WithoutARenderNodeNoToolStarts) {
    writeTool({});
    std::filesystem::remove(dir / "nodes/renderD128");
    auto manager = makeManager();
    const auto config = AccelConfig::accel(0, 0);
    const std::string log = DNLogger::shareRoughLog().logFilePath();
    // Counted before and after, because the log is shared and may already hold the same line; the
    // test asks for exactly one more.
    const size_t logged = Occurrences(HardwareAccelManagerReadText(log), "test H.264 @ 1080P (1920x1080) failed: no render node");
    EXPECT_FALSE(manager->testHardwareAccel(config));
    // A missing node sets the outcomes to failed rather than leaving them untested.
    ExpectOutcomes(config, AccelConfig::kFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "calls"));
    EXPECT_EQ(Occurrences(HardwareAccelManagerReadText(log), "test H.264 @ 1080P (1920x1080) failed: no render node"), logged + 1);
    // A node that does not open is passed over for the next that does.
    std::filesystem::create_directories(dir / "nodes/renderD127");  // a folder does not open for writing
    std::ofstream(dir / "nodes/renderD129") << "";
    // renderD128 was removed above, which leaves the folder renderD127 and the file renderD129; of
    // the two, the file can be opened for writing.
    EXPECT_EQ(manager->renderNode(), dir / "nodes/renderD129");
}

// Signal 0 delivers nothing and just checks that the process exists. An ended child nobody has
// waited for still exists in that sense, so true also requires that it was reaped. A missing or
// empty file gives pid 0, which is reported as not gone and keeps kill() from addressing the
// test's own process group.
bool ProcessGone(const std::string& pidFile) {
    const int pid = std::atoi(HardwareAccelManagerReadText(pidFile).c_str());
    return pid > 0 && ::kill(pid, 0) != 0;
}

TEST_F(AccelFixture, ATestThatNeverEndsIsEndedAfterItsTimeOut) {
    struct Case {
        const char* name;
        const char* tail;
    };
    // With exec, sleep takes over the shell's process id and dies on SIGTERM. The second script
    // ignores SIGTERM, which its children inherit, so SIGKILL has to follow; its sleeps are short,
    // so none lingers after the shell is gone.
    const Case cases[] = {
        {"ended by SIGTERM", "exec sleep 1000\n"},
        {"ignores SIGTERM, ended by SIGKILL", "trap '' TERM\nwhile :; do sleep 0.1; done\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "calls");
        // The 1080P filter exits before the tail, so of the two configurations below just the 4K
        // one reaches the hanging part.
        writeTool({"scale=1920:1080"}, c.tail);
        auto manager = makeManager();
        manager->setTestTimeoutMs(1000);
        // H.265 at 4K hangs; the series goes on past it (1080P fails at once) and is saved.
        std::vector<std::shared_ptr<AccelConfig>> series = {AccelConfig::accel(1, 2), AccelConfig::accel(0, 0)};
        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(manager->runTestSeries(series));
        // The bound leaves ample room for the 1 s limit and the step from SIGTERM to SIGKILL, yet
        // is far below the 1000 s the tool would sleep.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(15));
        ExpectOutcomes(series[0], AccelConfig::kFailed);
        ExpectOutcomes(series[1], AccelConfig::kFailed);
        EXPECT_EQ(calls().size(), 2u);
        EXPECT_TRUE(ProcessGone(dir / "pid"));
        EXPECT_FALSE(manager->hevcAccel());
        EXPECT_TRUE(manager->detected());
    }
}

TEST_F(AccelFixture, CancelEndsTheRunningTestAndTheSeriesWithoutSaving) {
    writeTool({}, "exec sleep 1000\n");
    auto manager = makeManager();
    std::thread canceller([&] {
        // Waits at most 200 * 20 ms = 4 s for the tool to write its process id, so the cancel hits
        // a running test and a tool that never starts does not block the thread.
        for (int i = 0; i < 200 && !std::filesystem::exists(dir / "pid"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The id is the first thing the script writes; the pause gives it time to record its
        // arguments and the closing mark, without which calls() would not count the call.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        manager->cancelRunningTest();
    });
    const auto series = AccelConfig::testSeries();
    const auto before = std::chrono::steady_clock::now();
    // Has to be EXPECT: an ASSERT would return with the thread unjoined, and destroying a joinable
    // std::thread terminates the program.
    EXPECT_FALSE(manager->runTestSeries(series));
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_EQ(calls().size(), 1u);
    // The interrupted test counts as failed, while those behind it were never started and stay
    // untested.
    ExpectOutcomes(series[0], AccelConfig::kFailed);
    ExpectOutcomes(series[1], AccelConfig::kUntested);
    EXPECT_TRUE(ProcessGone(dir / "pid"));
    EXPECT_FALSE(std::filesystem::exists(cachePath()));
    EXPECT_FALSE(manager->detected());
}

TEST_F(AccelFixture, ADamagedOrMissingCacheCountsAsNone) {
    writeTool({});
    makeManager()->runTestSeries(AccelConfig::testSeries());
    const std::string good = HardwareAccelManagerReadText(cachePath());
    ASSERT_TRUE(HardwareAccelManager().detected());
    // Replaces the first occurrence only and always begins from the good text. The check on the
    // position reports a cache whose wording has changed; without it a case would quietly test an
    // undamaged file.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Most cases stay well-formed JSON, so it is the reader's type and range checks that must
    // refuse them. Turning "h264":{ into "h264":"x","h264old":{ parks the old object under an
    // unused key and keeps the braces balanced; the date case does the same with "d".
    const std::pair<const char*, std::string> damaged[] = {
        {"not JSON", "hwaccel"},
        {"an array", "[1, 2]"},
        {"detected a number", replace("\"detected\":true", "\"detected\":1")},
        {"detected missing", replace("\"detected\":true", "\"detectedX\":true")},
        {"a record a text", replace("\"h264\":{", "\"h264\":\"x\",\"h264old\":{")},
        {"codec a number", replace("\"codec\":\"H.264\"", "\"codec\":264")},
        {"an outcome a text", replace("\"available\":1", "\"available\":\"1\"")},
        {"an outcome out of range", replace("\"allowEncode\":1", "\"allowEncode\":7")},
        {"date a number", replace("\"date\":\"", "\"date\":1,\"d\":\"")},
        {"truncated", good.substr(0, good.size() / 2)},
    };
    for (const auto& [name, text] : damaged) {
        SCOPED_TRACE(name);
        // The temporary stream is closed when the statement ends, before the manager on the next
        // line reads the file.
        std::ofstream(cachePath(), std::ios::trunc) << text;
        HardwareAccelManager manager;
        // One bad field discards the whole cache: damage to the H.264 record also takes away the
        // intact H.265 one. The software record remains, as it does not come from the file.
        EXPECT_FALSE(manager.detected());
        EXPECT_FALSE(manager.h264Accel());
        EXPECT_FALSE(manager.hevcAccel());
        EXPECT_EQ(manager.h264Accel_cpu()->dims(), "4K (4096x2160)");
    }
    std::filesystem::remove(cachePath());
    EXPECT_FALSE(HardwareAccelManager().detected());
}

// The installed ffmpeg itself: a VAAPI list on a render node that is no device fails; the same list
// of a software table entry (no device, no upload) encodes and passes.
TEST_F(AccelFixture, RealFfmpegFailsOnANodeThatIsNoDeviceAndPassesInSoftware) {
    const std::string ffmpeg = FindHelperProgram("ffmpeg");
    // The test needs an installed ffmpeg and fails without one; it does not skip.
    ASSERT_FALSE(ffmpeg.empty());
    auto manager = std::make_unique<HardwareAccelManager>();
    manager->setFfmpegProgramForTesting(ffmpeg);
    manager->setRenderNodeFolderForTesting(dir / "nodes");  // renderD128 is a plain empty file
    const auto gpu = AccelConfig::accel(0, 0);
    EXPECT_FALSE(manager->testHardwareAccel(gpu));
    ExpectOutcomes(gpu, AccelConfig::kFailed);

    const auto software = AccelConfig::withEncoder({"libx264", "H.264", "high", "5.1", "5.1", "1", false}, 0);
    EXPECT_TRUE(manager->testHardwareAccel(software));
    ExpectOutcomes(software, AccelConfig::kPassed);
    // The passing software entry becomes the H.264 choice, so selection goes by codec and outcome
    // and not by whether a device is used.
    EXPECT_EQ(manager->h264Accel(), software);
}

}  // namespace
