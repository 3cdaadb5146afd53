// The staged program out of process: without arguments it maps the main window (with its menu bar)
// on a private X server and ends with 0 when the window is closed; with a project it opens it, a
// second run hands its project to the first, and Ctrl+Q quits a saved project without a question;
// --engine-demo runs without any display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "base/BuildPlace.h"
#include "support/RunTool.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"
// Xlib's macros clash with names of ours: included last.
#include "support/PrivateXServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The top-level window named `title` on the display, or 0.
Window FindWindow(::Display* x, const char* title) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr) {
            XWindowAttributes attributes;
            if (std::string(name) == title && XGetWindowAttributes(x, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool NearGrey(const std::array<int, 3>& rgb) {
    return std::abs(rgb[0] - 41) <= 2 && std::abs(rgb[1] - 41) <= 2 && std::abs(rgb[2] - 41) <= 2;
}

class StagedProgram {
public:
    // Starts the program with `env` added to this process's environment; false when it cannot.
    // `fileSizeLimit` (bytes, 0 for none) is the largest file it may write.
    bool Start(const std::vector<std::string>& env, std::vector<std::string> args = {}, rlim_t fileSizeLimit = 0) {
        std::vector<std::string> all = env;
        for (char** e = environ; *e != nullptr; ++e) {
            all.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& entry : all) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = FW_FRAMEWICK_PROGRAM;
        std::vector<char*> argv{program.data()};
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // The child takes the limit with it; this process has it only while it starts the child.
        rlimit before {};
        getrlimit(RLIMIT_FSIZE, &before);
        if (fileSizeLimit != 0) {
            rlimit limited = before;
            limited.rlim_cur = fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        setrlimit(RLIMIT_FSIZE, &before);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = 0;
        }
        return spawned == 0;
    }
    // The exit status once it ended within `seconds`; none otherwise.
    std::optional<int> Wait(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() > end) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
    ~StagedProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = 0;
};

// The program's environment: the private server, temporary home and XDG folders, silent audio.
std::vector<std::string> ProgramEnvironment(const ScratchDir& scratch, const PrivateXServer& server) {
    for (const char* folder : {"home", "data", "config", "cache", "runtime"}) {
        std::filesystem::create_directories(scratch / folder);
    }
    std::filesystem::permissions(scratch / "runtime", std::filesystem::perms::owner_all);
    // A machine whose hardware encoder test ran before: the main window follows the splash at once.
    std::filesystem::create_directories(scratch / "data/Morvanta/Framewick");
    std::ofstream(scratch / "data/Morvanta/Framewick/hwaccel") << R"({"h264":{},"hevc":{},"detected":true})";
    return {"DISPLAY=" + server.name(), "HOME=" + (scratch / "home"), "XDG_DATA_HOME=" + (scratch / "data"),
            "XDG_CONFIG_HOME=" + (scratch / "config"), "XDG_CACHE_HOME=" + (scratch / "cache"),
            "XDG_RUNTIME_DIR=" + (scratch / "runtime"), "FW_AUDIO_OUTPUT=null", "QT_QPA_PLATFORM=xcb",
            "LIBGL_ALWAYS_SOFTWARE=1",
            // The xcb platform's keymap reader strndup()s an unterminated buffer.
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"};
}

// Starts a full-HD private server and the program on it with `args`; false (with the reason recorded)
// when either does not start.
// `freshMachine`: no saved hardware test result (a first start).
bool StartOnPrivateServer(const ScratchDir& scratch, PrivateXServer& server, StagedProgram& program,
                          std::vector<std::string> args, bool freshMachine = false, rlim_t fileSizeLimit = 0) {
    const std::string why = server.start("1920x1080x24");
    if (!why.empty()) {
        ADD_FAILURE() << why;
        return false;
    }
    std::vector<std::string> environment = ProgramEnvironment(scratch, server);
    if (freshMachine) {
        std::filesystem::remove(scratch / "data/Morvanta/Framewick/hwaccel");
    }
    return program.Start(std::move(environment), std::move(args), fileSizeLimit);
}

// Waits up to `seconds` for a mapped top-level window named `title`; 0 when none came.
Window WaitForWindow(::Display* x, const char* title, int seconds) {
    Window window = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (window == 0 && Clock::now() < end) {
        window = FindWindow(x, title);
        if (window == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return window;
}

TEST(Program, ProgramOpensWindow) {
    ScratchDir scratch;
    PrivateXServer server;
    StagedProgram program;
    ASSERT_TRUE(StartOnPrivateServer(scratch, server, program, {}));

    std::unique_ptr<::Display, int (*)(::Display*)> connection(XOpenDisplay(server.name().c_str()), &XCloseDisplay);
    ::Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    const Window window = WaitForWindow(x, "Framewick", 30);
    ASSERT_NE(window, 0u) << "no window titled Framewick within 30 s";
    // A fresh home has no project: the new-project window opens over the main window.
    const Window newProject = WaitForWindow(x, "New Project", 30);
    ASSERT_NE(newProject, 0u) << "no new-project window within 30 s";

    // The main window's pixels where the centred new-project window leaves it uncovered: the grey
    // at four inset points and the library control's red indicator near the top left.
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(x, window, &attributes), 0);
    const int w = attributes.width;
    const int h = attributes.height;
    EXPECT_GE(w, 1440);
    EXPECT_GE(h, 900);
    bool grey = false;
    bool red = false;
    bool dialogGrey = false;
    const auto paintEnd = Clock::now() + std::chrono::seconds(40);
    std::string seen;
    while ((!grey || !red || !dialogGrey) && Clock::now() < paintEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        XSync(x, kXlibFalse);
        WindowPixels pixels(x, window, w, h);
        XWindowAttributes dialog;
        if (!pixels.valid() || XGetWindowAttributes(x, newProject, &dialog) == 0) {
            continue;
        }
        grey = true;
        seen.clear();
        // The menu bar's middle (no titles there), its right end and the bottom corners; the bottom
        // right one lies on the track table's 0x212121.
        for (const auto& [px, py] : {std::pair{w / 2, 12}, std::pair{w - 60, 12}, std::pair{12, h - 12},
                                     std::pair{w - 12, h - 12}}) {
            const std::array<int, 3> rgb = pixels.rgb(px, py);
            const bool table = px == w - 12 && py == h - 12;
            // The table's dark grey: 0x1a, or 0x21 on a selected row.
            const bool tableGrey = std::abs(rgb[0] - rgb[1]) <= 2 && std::abs(rgb[1] - rgb[2]) <= 2 &&
                                   rgb[0] >= 0x18 && rgb[0] <= 0x23;
            grey = grey && (table ? tableGrey : NearGrey(rgb));
            seen += std::to_string(px) + "," + std::to_string(py) + "=" + std::to_string(rgb[0]) + "/" +
                    std::to_string(rgb[1]) + "/" + std::to_string(rgb[2]) + " ";
        }
        red = false;
        for (int py = 28; py < 28 + 100 && !red; ++py) {
            for (int px = 0; px < w / 3 && !red; ++px) {
                const std::array<int, 3> rgb = pixels.rgb(px, py);
                red = rgb[0] > 230 && rgb[1] < 30 && rgb[2] < 30;
            }
        }
        // The new-project window's own 0x292929 inside its margins.
        WindowPixels own(x, newProject, dialog.width, dialog.height);
        dialogGrey = own.valid();
        for (const auto& [px, py] : {std::pair{6, 6}, std::pair{dialog.width - 6, dialog.height - 6}}) {
            dialogGrey = dialogGrey && own.valid() && NearGrey(own.rgb(px, py));
        }
    }
    EXPECT_TRUE(grey) << seen;
    {
        // The menu bar's first title in light text at the top left.
        WindowPixels pixels(x, window, w, h);
        int light = 0;
        for (int py = 2; py < 22 && pixels.valid(); ++py) {
            for (int px = 2; px < 90; ++px) {
                const std::array<int, 3> rgb = pixels.rgb(px, py);
                light += rgb[0] > 180 && rgb[1] > 180 && rgb[2] > 180 ? 1 : 0;
            }
        }
        EXPECT_GT(light, 10) << "the application menu's title";
    }
    EXPECT_TRUE(red) << "the library control's red indicator";
    EXPECT_TRUE(dialogGrey) << "the new-project window's 0x292929";
    // Without a project the program only ends through the new-project window's quit question (its
    // answers are driven in the in-process window tests); it is still running here.
    EXPECT_FALSE(program.Wait(0.2).has_value());
}

TEST(Program, ExitAfterShowEndsWithZeroOnceTheWindowIsUp) {
    ScratchDir scratch;
    PrivateXServer server;
    StagedProgram program;
    ASSERT_TRUE(StartOnPrivateServer(scratch, server, program, {"--exit-after-show"}));
    const std::optional<int> status = program.Wait(30.0);
    ASSERT_TRUE(status.has_value()) << "still running after 30 s";
    EXPECT_EQ(*status, 0);
    // The start-up's steps in the program's log, in order.
    std::ifstream file(scratch / "data/Morvanta/Framewick/Framewick.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t launched = log.find("App did finish launch");
    const size_t shown = log.find("display editor main window");
    const size_t mapped = log.find("main window shown");
    ASSERT_NE(launched, std::string::npos) << log;
    ASSERT_NE(shown, std::string::npos) << log;
    ASSERT_NE(mapped, std::string::npos) << log;
    EXPECT_LT(launched, shown);
    EXPECT_LT(shown, mapped);
    // The splash counted the plug-ins in between: a percentage below 100 first, 100 % last.
    const std::regex percent("loading plug-ins (\\d{1,3}) %");
    std::vector<std::pair<size_t, int>> percentages;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), percent); it != std::sregex_iterator(); ++it) {
        percentages.emplace_back(static_cast<size_t>(it->position(0)), std::stoi((*it)[1].str()));
    }
    ASSERT_FALSE(percentages.empty()) << "no splash percentage in the log:\n" << log;
    EXPECT_GT(percentages.front().first, launched);
    EXPECT_LT(percentages.back().first, shown);
    EXPECT_LT(percentages.front().second, 100);
    EXPECT_EQ(percentages.back().second, 100);
    EXPECT_EQ(log.find("Test hardare encoder performance"), std::string::npos) << "the saved result stands";
}

// Under a file-size limit (2 KiB, less than the engine log of a start) the writes past it fail with
// their error, as on a full disk, and the program comes up: it is not ended by the file-size signal.
TEST(Program, AFileSizeLimitFailsTheWritesPastItInsteadOfEndingTheProgram) {
    ScratchDir scratch;
    PrivateXServer server;
    StagedProgram program;
    ASSERT_TRUE(StartOnPrivateServer(scratch, server, program, {"--exit-after-show"}, false, 2 * 1024));
    const std::optional<int> status = program.Wait(60.0);
    ASSERT_TRUE(status.has_value()) << "still running after 60 s";
    EXPECT_NE(*status, 128 + SIGXFSZ) << "ended by the file-size signal";
    EXPECT_EQ(*status, 0);
}

// The installation's smoke test on a first start: the main window, not the first-run hardware test
// (which waits for the user), and no test result saved, so the next start still offers the test.
TEST(Program, ExitAfterShowOnAFirstStartReachesTheMainWindowAndLeavesTheHardwareTestDue) {
    ScratchDir scratch;
    PrivateXServer server;
    StagedProgram program;
    ASSERT_TRUE(StartOnPrivateServer(scratch, server, program, {"--exit-after-show"}, true));
    const std::optional<int> status = program.Wait(30.0);
    ASSERT_TRUE(status.has_value()) << "still running after 30 s";
    EXPECT_EQ(*status, 0);
    std::ifstream file(scratch / "data/Morvanta/Framewick/Framewick.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("main window shown"), std::string::npos) << log;
    EXPECT_EQ(log.find("Test hardare encoder performance"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(scratch / "data/Morvanta/Framewick/hwaccel"));
}

std::string ReadLog(const ScratchDir& scratch) {
    std::ifstream file(scratch / "data/Morvanta/Framewick/Framewick.log");
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Projects "Demo" and "Other" made by an engine of this process in the scratch folder.
class ProgramProjects : public ShellFixture {
protected:
    void MakeProjects() {
        ASSERT_TRUE(Start());
        const std::string work = scratch / "work";
        std::filesystem::create_directories(work);
        for (const char* name : {"Demo", "Other"}) {
            ASSERT_TRUE(wrapper->newProject({{"name", name}, {"path", QString::fromStdString(work)}, {"framerate", 25}}));
            Idle();
            wrapper->closeProject();
            Idle();
        }
        wrapper.reset();
        demo = work + "/Demo.mfw";
        other = work + "/Other.mfw";
    }
    std::string demo;
    std::string other;
};

// A runtime folder of this test alone with a path short enough for a local socket.
class ShortRuntimeFolder {
public:
    ShortRuntimeFolder() {
        char name[] = "/tmp/fw-run-XXXXXX";
        if (mkdtemp(name) != nullptr) {
            path_ = name;
        }
    }
    ~ShortRuntimeFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST_F(ProgramProjects, ASecondRunHandsItsProjectOverAndCtrlQQuits) {
    MakeProjects();
    const ScratchDir& run = scratch;
    ShortRuntimeFolder runtime;
    ASSERT_FALSE(runtime.path().empty());
    PrivateXServer server;
    ASSERT_EQ(server.start("1920x1080x24"), "");
    std::vector<std::string> env = ProgramEnvironment(run, server);
    env.insert(env.begin(), "XDG_RUNTIME_DIR=" + runtime.path());  // the first entry counts
    StagedProgram first;
    ASSERT_TRUE(first.Start(env, {demo}));
    std::unique_ptr<::Display, int (*)(::Display*)> connection(XOpenDisplay(server.name().c_str()), &XCloseDisplay);
    ::Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    const Window window = WaitForWindow(x, "Demo.mfw", 60);
    ASSERT_NE(window, 0u) << "the project given on the command line did not open; the log:\n" << ReadLog(run);

    // A second run with another project: handed over, the first switches to it; the second ends with 0.
    StagedProgram second;
    ASSERT_TRUE(second.Start(env, {other}));
    const std::optional<int> handed = second.Wait(30.0);
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(*handed, 0);
    EXPECT_NE(WaitForWindow(x, "Other.mfw", 60), 0u) << "the running program did not switch";

    // A text file is refused: 1.
    std::ofstream(run / "notes.txt") << "x";
    StagedProgram third;
    ASSERT_TRUE(third.Start(env, {run / "notes.txt"}));
    const std::optional<int> refused = third.Wait(30.0);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, 1);

    // Ctrl+Q with the saved project: no question, 0.
    const Window current = WaitForWindow(x, "Other.mfw", 10);
    ASSERT_NE(current, 0u);
    const std::string id = std::to_string(current);
    std::optional<int> status;
    for (int attempt = 0; attempt < 10 && !status; ++attempt) {
        fwtest::RunTool({"xdotool", "windowfocus", "--sync", id});
        fwtest::RunTool({"xdotool", "key", "--clearmodifiers", "ctrl+q"});
        status = first.Wait(3.0);
    }
    ASSERT_TRUE(status.has_value()) << "Ctrl+Q did not end the program";
    EXPECT_EQ(*status, 0);
}

TEST(Program, EngineDemoRunsWithoutADisplay) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const std::optional<std::string> output = fwtest::RunCapture({FW_FRAMEWICK_PROGRAM, "--engine-demo"});
    ASSERT_TRUE(output.has_value()) << "the demo did not exit with 0";
    EXPECT_NE(output->find("round trip matches"), std::string::npos) << *output;
    EXPECT_NE(output->find("timeline round trip matches"), std::string::npos) << *output;
}

// The command line as a desktop program answers it: --version with the name and version, --help with
// every option (on standard output, status 0), and an unknown option with status 2 and a pointer to
// --help on standard error, the window never shown.
TEST(Program, VersionAndHelpAnswerOnTheCommandLine) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const std::optional<std::string> version = fwtest::RunCapture({FW_FRAMEWICK_PROGRAM, "--version"});
    ASSERT_TRUE(version.has_value()) << "--version did not end with 0";
    EXPECT_TRUE(std::regex_match(*version, std::regex("Framewick [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << *version;
    for (const char* help : {"--help", "-h"}) {
        const std::optional<std::string> text = fwtest::RunCapture({FW_FRAMEWICK_PROGRAM, help});
        ASSERT_TRUE(text.has_value()) << help << " did not end with 0";
        for (const char* option : {"usage: framewick", "PROJECT", ".mfw", ".fwd", "--exit-after-show", "--engine-demo",
                                   "--version", "--help"}) {
            EXPECT_NE(text->find(option), std::string::npos) << help << " says nothing of " << option << ":\n" << *text;
        }
    }
    // An unknown option: status 2, nothing on standard output.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = FW_FRAMEWICK_PROGRAM;
    std::string unknown = "--frobnicate";
    char* argv[] = {program.data(), unknown.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string err;
    char chunk[1024];
    for (ssize_t n = 0; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
        err.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(err.find("unknown option --frobnicate"), std::string::npos) << err;
    EXPECT_NE(err.find("--help"), std::string::npos) << err;
}

}  // namespace
