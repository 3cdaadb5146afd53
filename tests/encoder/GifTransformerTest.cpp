/*
 * Checks the two-pass GIF conversion (a palette pass, then the conversion) by its argument
 * vectors, progress, messages and the files it leaves. Some tests run real child processes, a
 * generated shell script or the installed ffmpeg; others override the process hooks and replay
 * listed output and exit codes. Either way the converter reports through a callback into a locked
 * list. A test waits there for a finished report, then joins the converter before it looks at its
 * state or the disk.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExportSupport.h"
#include "base/FileUtil.h"
#include "encoder/CGifTransformer.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

namespace {

// One call of the callback. `finished` marks the end of success and failure alike; the two differ
// in `message`, which is empty on success, and in `progress`, which reaches 1.0 on success only.
struct Report {
    double progress = 0.0;
    bool finished = false;
    std::string message;
};

// Collects the converter's reports and lets a test wait for the final one.
class Reports {
public:
    // The returned function captures a bare `this`, so this object must live until the converter
    // can no longer call it. The lock is there because calls may come from another thread than the
    // waiting test's.
    CGifTransformer::Callback callback() {
        return [this](double progress, bool finished, const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex_);
            all_.push_back({progress, finished, message});
            changed_.notify_all();
        };
    }
    // The reports once a final one came (or after 30 s).
    std::vector<Report> waitForEnd() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is tested before sleeping, so an end that already came returns at once. A
        // timeout is not signalled: the reports so far are returned, and a caller has to check
        // that a final one is among them.
        changed_.wait_for(lock, std::chrono::seconds(30), [this] {
            return !all_.empty() && all_.back().finished;
        });
        return all_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Report> all_;
};

// Tests expect exactly 1: 0 means the wait timed out, 2 that the end was announced twice.
int FinalCount(const std::vector<Report>& reports) {
    int count = 0;
    for (const Report& report : reports) {
        count += report.finished ? 1 : 0;
    }
    return count;
}

// A stand-in for the tool: a script that records each argument vector (one argument a line, each
// run opened by "--pass") and then runs `body`.
std::string MakeFakeTool(const ScratchDir& dir, const std::string& body) {
    const std::string path = dir / "fake-ffmpeg";
    std::ofstream out(path);
    // "$@" in quotes keeps an argument with spaces or shell characters in one piece, and the fixed
    // '%s\n' format keeps printf from reading arguments as formats or options. Appending puts both
    // passes of a conversion in one log.
    out << "#!/bin/sh\n"
        << "log='" << (dir / "argv.log") << "'\n"
        << "printf '%s\\n' --pass >> \"$log\"\n"
        << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n"
        << body << "\n";
    // Closing flushes the script and ends the write access before anything runs it; Linux can
    // refuse to execute a file still open for writing.
    out.close();
    ::chmod(path.c_str(), 0755);
    return path;
}

// Cuts the log at its markers: the lines --pass, -i, a, --pass, -y give {{-i, a}, {-y}}. A log
// that does not exist yet gives no passes, which lets a test poll for the first launch.
std::vector<std::vector<std::string>> RecordedPasses(const ScratchDir& dir) {
    std::ifstream in(dir / "argv.log");
    std::vector<std::vector<std::string>> passes;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "--pass") {
            passes.emplace_back();
        } else if (!passes.empty()) {
            passes.back().push_back(line);
        }
    }
    return passes;
}

std::string Cwd() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "";
}

// A converter whose passes replay scripted error output and exit codes.
class ScriptedGif : public CGifTransformer {
public:
    // Each piece of `output` is handed over as one read, so a piece may end in the middle of a
    // line or hold several lines.
    struct Pass {
        std::vector<std::string> output;
        int exitCode = 0;
    };
    explicit ScriptedGif(std::deque<Pass> passes) : CGifTransformer("/scripted/ffmpeg"), passes_(std::move(passes)) {}
    // Joins here and not in the base class, because a running conversion still calls the overrides
    // and uses `passes_`, which are gone once this destructor has ended.
    ~ScriptedGif() override { join(); }
    // Counts attempts, including one that `launch` refuses.
    int launches = 0;

protected:
    // An empty list plays a tool that cannot be started. The last parameter is left unwritten, so
    // the converter has to supply its own message.
    bool launch(const std::string&, const std::string&, const std::vector<std::string>&, std::string*) override {
        ++launches;
        return !passes_.empty();
    }
    // Relies on `launch` having returned true just before, since front() needs a pass in the list.
    int waitForExit() override {
        const Pass pass = passes_.front();
        passes_.pop_front();
        for (const std::string& piece : pass.output) {
            parseProgress(piece);
        }
        return pass.exitCode;
    }
    void terminate() override {}

private:
    std::deque<Pass> passes_;
};

TEST(GifTransformer, CommandLinesForTenSecondsAtFifteenFrames) {
    ScratchDir dir;
    // Each pass writes a few bytes to the file its last argument names, as the tool would.
    const std::string tool = MakeFakeTool(dir, "for last; do :; done\nprintf GIF89a > \"$last\"\nexit 0");
    Reports reports;  // outlives the converter
    CProcessGifTransformer gif(tool);
    gif.setCallback(reports.callback());
    // The folder exists before start(), so a caller can put the intermediate video into it.
    const std::string work = gif.workFolder();
    ASSERT_FALSE(work.empty());
    struct stat info {};
    ASSERT_EQ(::stat(work.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_TRUE(gif.start(work + "/intermediate.mp4", dir / "out.gif", 480, 270, 15.0, 10.0));
    const std::vector<Report> seen = reports.waitForEnd();
    gif.join();

    // 15 frames a second for 10 seconds.
    EXPECT_EQ(gif.totalFrameCount(), 150);
    // The height of 270 appears nowhere: -1 lets ffmpeg derive it from the width and the source's
    // aspect ratio.
    const std::vector<std::string> palette = {
        "-v", "warning", "-i", work + "/intermediate.mp4", "-vf",
        "fps=15.000000,scale=480:-1:flags=lanczos,palettegen", "-y", work + "/GIFTempPallete.png"};
    EXPECT_EQ(gif.paletteArguments(), palette);
    // The conversion writes a hidden file beside the target that keeps the target's extension.
    const std::vector<std::string> convert = gif.convertArguments();
    // Guards the iterator arithmetic and back() below. The last argument is compared apart because
    // part of its name is not known beforehand.
    ASSERT_EQ(convert.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(convert.begin(), convert.end() - 1),
              (std::vector<std::string>{"-i", work + "/intermediate.mp4", "-i", work + "/GIFTempPallete.png",
                                        "-lavfi", "fps=15.000000,scale=480:-1:flags=lanczos [x]; [x][1:v] paletteuse",
                                        "-y"}));
    const std::filesystem::path written(convert.back());
    EXPECT_EQ(written.parent_path(), std::filesystem::path(dir.path()));
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(written.filename().string().rfind(".out.gif.", 0), 0u) << written;
    // ffmpeg chooses the output format by the extension, so the temporary name has to end in .gif
    // too.
    EXPECT_EQ(written.extension(), ".gif");
    // The tool received exactly these vectors, eight arguments a pass.
    EXPECT_EQ(RecordedPasses(dir), (std::vector<std::vector<std::string>>{palette, convert}));
    ASSERT_EQ(FinalCount(seen), 1);
    EXPECT_DOUBLE_EQ(seen.back().progress, 1.0);
    EXPECT_EQ(seen.back().message, "");
    EXPECT_FALSE(std::filesystem::exists(work)) << "the private folder is removed";
    // The finished GIF took the target's name; nothing else is left beside it.
    EXPECT_EQ(ReadFileToString(dir / "out.gif"), "GIF89a");
    EXPECT_EQ(exporttest::filesIn(dir.path()), (std::vector<std::string>{"argv.log", "fake-ffmpeg", "out.gif"}));
}

// Run through a shell, the first name would create "b.gif" and the third "c"; passed as it stands,
// "-y.gif" would read as an option. The checks after the loop look for such stray files.
TEST(GifTransformer, FileNamesNeverBecomeOptionsOrCommands) {
    ScratchDir dir;
    const std::string tool = MakeFakeTool(dir, "exit 0");
    // Relative names are taken from the working folder: make it the scratch folder.
    const std::string before = Cwd();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // Asked of the system and not taken from `dir`, because getcwd resolves symbolic links and the
    // two spellings could differ.
    const std::string cwd = Cwd();
    for (const std::string name : {"a;touch b.gif", "-y.gif", "$(touch c).gif", "x\ny.gif"}) {
        SCOPED_TRACE(name);
        // The script appends, so the previous name's passes must go first.
        std::filesystem::remove(dir / "argv.log");
        Reports reports;  // outlives the converter
        CProcessGifTransformer gif(tool);
        gif.setCallback(reports.callback());
        ASSERT_TRUE(gif.start(name, name, 320, 240, 10.0, 1.0));
        reports.waitForEnd();
        gif.join();
        const auto passes = RecordedPasses(dir);
        ASSERT_EQ(passes.size(), 2u);
        const std::string written = gif.convertArguments().back();
        EXPECT_EQ(written.rfind(cwd + "/." + name + ".", 0), 0u) << "absolute, beside the target";
        // One argument each, made absolute (a line break in the name splits only the record).
        if (name.find('\n') == std::string::npos) {
            // Index 3 is the value of -i in the palette pass; index 7 is the last of the
            // conversion's eight arguments, its output.
            EXPECT_EQ(passes[0][3], cwd + "/" + name);
            EXPECT_EQ(passes[1][7], written);
        }
        // The script writes no output, so the file found here is the one the converter itself
        // created under the temporary name and then renamed.
        EXPECT_TRUE(std::filesystem::exists(cwd + "/" + name)) << "the result took the name";
        EXPECT_FALSE(std::filesystem::exists(written));
    }
    EXPECT_FALSE(std::filesystem::exists(cwd + "/b.gif"));
    EXPECT_FALSE(std::filesystem::exists(cwd + "/b"));
    EXPECT_FALSE(std::filesystem::exists(cwd + "/c"));
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST(GifTransformer, ProgressFromFrameLines) {
    struct Case {
        const char* label;
        double seconds;
        std::vector<std::string> output;
        std::vector<double> expected;  // progress reports before the final one
    };
    // Progress is the frame number over 15 times the seconds: 75 / 150 = 0.5. 149 / 150 would be
    // 0.993 but is capped at 0.99, leaving 1.0 to the final report. Pieces are joined until \r or
    // \n, so "fra", "me=  30 fps", "=1\r" count as frame 30, 0.2; a line left open when the pass
    // ends still counts. Missing digits, a negative number or an expected total of 0 give 0.0.
    const std::vector<Case> cases = {
        {"half", 10.0, {"frame=   75 fps=0.0 q=-0.0 size=N/A\r"}, {0.5}},
        {"near the end", 10.0, {"frame= 149 fps=12\r"}, {0.99}},
        {"split across reads", 10.0, {"fra", "me=  30 fps", "=1\rframe=  60\n"}, {0.2, 0.4}},
        {"several in one read", 10.0, {"frame=15\rframe=30\r"}, {0.1, 0.2}},
        {"no digits", 10.0, {"frame=abc\r"}, {0.0}},
        {"negative", 10.0, {"frame=-20\r"}, {0.0}},
        {"no frame lines", 10.0, {"Stream mapping:\n", "  Stream #0:0 -> #0:0\n"}, {}},
        {"nothing expected", 0.0, {"frame=   10\r"}, {0.0}},
        {"unterminated last line", 10.0, {"frame=  75"}, {0.5}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reports reports;  // outlives the converter
        // The second pass is silent, so every report before the final one stems from the first.
        ScriptedGif gif({{c.output, 0}, {{}, 0}});
        gif.setCallback(reports.callback());
        ASSERT_TRUE(gif.start("/in.mp4", dir / "out.gif", 480, 270, 15.0, c.seconds));
        const std::vector<Report> seen = reports.waitForEnd();
        gif.join();
        ASSERT_EQ(seen.size(), c.expected.size() + 1);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_FALSE(seen[i].finished);
            EXPECT_NEAR(seen[i].progress, c.expected[i], 1e-9) << i;
        }
        EXPECT_TRUE(seen.back().finished);
        EXPECT_EQ(seen.back().message, "");
    }
}

TEST(GifTransformer, FailuresReportTheLastErrorLine) {
    struct Case {
        const char* label;
        std::deque<ScriptedGif::Pass> passes;
        int launches;
        std::string message;
    };
    // The message is the last line that is not a progress line, with or without a line end; with
    // no such line it names the exit status. A failed first pass must leave `launches` at 1.
    const std::vector<Case> cases = {
        {"palette pass fails",
         {{{"Input #0, mov\n", "frame=  10\r", "/in.mp4: Invalid data found when processing input\n"}, 1}},
         1,
         "/in.mp4: Invalid data found when processing input"},
        {"conversion fails, error without line end", {{{}, 0}, {{"frame=  10\r", "Conversion failed!"}, 1}}, 2,
         "Conversion failed!"},
        {"killed without a word", {{{}, -9}}, 1, "the ffmpeg tool ended with status -9"},
        {"tool cannot start", {}, 1, "the ffmpeg tool could not be started"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the conversion starts.
        std::ofstream(dir / "out.gif") << "an earlier file";
        Reports reports;  // outlives the converter
        ScriptedGif gif(c.passes);
        gif.setCallback(reports.callback());
        ASSERT_TRUE(gif.start("/in.mp4", dir / "out.gif", 480, 270, 15.0, 10.0));
        const std::vector<Report> seen = reports.waitForEnd();
        gif.join();
        EXPECT_EQ(gif.launches, c.launches);
        ASSERT_EQ(FinalCount(seen), 1);
        EXPECT_EQ(seen.back().message, c.message);
        EXPECT_LT(seen.back().progress, 1.0);
        // A failed conversion leaves the earlier file as it was and no temporary file.
        EXPECT_EQ(ReadFileToString(dir / "out.gif"), "an earlier file");
        EXPECT_EQ(exporttest::filesIn(dir.path()), std::vector<std::string>{"out.gif"});
    }
}

TEST(GifTransformer, RealToolExitStatusIsRead) {
    ScratchDir dir;
    const std::string tool = MakeFakeTool(dir, "echo 'some warning' >&2\necho 'Error opening input file' >&2\nexit 1");
    Reports reports;  // outlives the converter
    CProcessGifTransformer gif(tool);
    gif.setCallback(reports.callback());
    // Read before the run, since the folder is gone afterwards.
    const std::string work = gif.workFolder();
    ASSERT_TRUE(gif.start(dir / "in.mp4", dir / "out.gif", 480, 270, 15.0, 10.0));
    const std::vector<Report> seen = reports.waitForEnd();
    gif.join();
    ASSERT_EQ(FinalCount(seen), 1);
    EXPECT_EQ(seen.back().message, "Error opening input file");
    EXPECT_EQ(RecordedPasses(dir).size(), 1u) << "no second pass after a failed first";
    EXPECT_FALSE(std::filesystem::exists(work));
}

TEST(GifTransformer, StopInThePalettePassRunsNoSecondPass) {
    ScratchDir dir;
    // exec replaces the shell with sleep, so terminating the child ends the sleep itself; a
    // surviving sleep could hold the error pipe open for its 30 seconds.
    const std::string tool = MakeFakeTool(dir, "printf 'frame=  30\\r' >&2\nexec sleep 30");
    Reports reports;  // outlives the converter
    CProcessGifTransformer gif(tool);
    gif.setCallback(reports.callback());
    const std::string work = gif.workFolder();
    ASSERT_TRUE(gif.start(dir / "in.mp4", dir / "out.gif", 480, 270, 15.0, 10.0));
    // Wait until the first pass runs.
    for (int i = 0; i < 200 && RecordedPasses(dir).empty(); ++i) {
        // Up to 200 tries of 20 ms, about 4 seconds, for the script to start.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(RecordedPasses(dir).size(), 1u);
    const auto before = std::chrono::steady_clock::now();
    gif.stop();
    const std::vector<Report> seen = reports.waitForEnd();
    gif.join();
    // Well under the script's 30 seconds, so an end by itself cannot pass for a termination.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10)) << "the tool was terminated";
    EXPECT_EQ(RecordedPasses(dir).size(), 1u);
    ASSERT_EQ(FinalCount(seen), 1);
    EXPECT_EQ(seen.back().message, CGifTransformer::kCancelled);
    EXPECT_FALSE(std::filesystem::exists(work));
}

TEST(GifTransformer, RefusesWhatCannotRun) {
    ScratchDir dir;
    Reports reports;  // outlives the converter
    CProcessGifTransformer noTool("/nonexistent/ffmpeg");
    noTool.setCallback(reports.callback());
    // A missing tool is no reason for start() to return false: the failure arrives as the final
    // report and names the path.
    ASSERT_TRUE(noTool.start("/in.mp4", dir / "out.gif", 480, 270, 15.0, 1.0));
    const std::vector<Report> seen = reports.waitForEnd();
    noTool.join();
    ASSERT_EQ(FinalCount(seen), 1);
    EXPECT_NE(seen.back().message.find("/nonexistent/ffmpeg"), std::string::npos);

    ScriptedGif gif({});
    // These are refused at once by the return value, before any launch: zero width, zero frame
    // rate, an empty source, and a target folder that does not exist.
    EXPECT_FALSE(gif.start("/in.mp4", "/out.gif", 0, 270, 15.0, 1.0));
    EXPECT_FALSE(gif.start("/in.mp4", "/out.gif", 480, 270, 0.0, 1.0));
    EXPECT_FALSE(gif.start("", "/out.gif", 480, 270, 15.0, 1.0));
    EXPECT_FALSE(gif.start("/in.mp4", dir / "missing/out.gif", 480, 270, 15.0, 1.0)) << "no temporary file there";
    EXPECT_EQ(gif.launches, 0);
    EXPECT_TRUE(exporttest::filesIn(dir.path()).empty());
}

TEST(GifTransformer, DebiansFfmpegMakesTheGif) {
    ASSERT_FALSE(CProcessGifTransformer::defaultToolPath().empty());
    Reports reports;  // outlives the converter
    CProcessGifTransformer gif;
    gif.setCallback(reports.callback());
    const std::string work = gif.workFolder();
    // Placed in the converter's own folder so that its removal takes the intermediate along.
    const std::string intermediate = work + "/intermediate.mp4";
    ASSERT_TRUE(fwtest::MakeVideoOnly(intermediate, 2.0, "15"));
    ScratchDir dir;
    const std::string out = dir / "clip.gif";
    ASSERT_TRUE(gif.start(intermediate, out, 480, 270, 15.0, 2.0));
    const std::vector<Report> seen = reports.waitForEnd();
    gif.join();
    ASSERT_EQ(FinalCount(seen), 1);
    EXPECT_EQ(seen.back().message, "");
    EXPECT_DOUBLE_EQ(seen.back().progress, 1.0);
    // Written as i + 1 < size() to leave out the final report without the wrap-around that size()
    // - 1 has on an empty list.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_LE(seen[i].progress, 0.99);
    }
    const auto probe = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "stream=codec_name,width", "-of", "csv=p=0", out});
    ASSERT_TRUE(probe.has_value());
    // Codec name and width on one line; p=0 drops the section name that ffprobe would print first.
    EXPECT_EQ(*probe, "gif,480\n");
    EXPECT_FALSE(std::filesystem::exists(work)) << "palette and intermediate are gone";
}

}  // namespace
