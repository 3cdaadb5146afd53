// The staged program with a forced-update notice for its own version in its temporary home (no
// network: no service host is configured): after the editor loads it shows the forced-update window,
// never the new-project window, and Escape in it ends the program with 0.
#include <gtest/gtest.h>

#include <QSettings>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/BuildPlace.h"
#include "controls/AppInfo.h"
#include "support/RunTool.h"
#include "support/ScratchDir.h"
// Xlib's macros clash with names of ours: included last.
#include "support/PrivateXServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whether a mapped top-level window named `title` is on the display; its id or 0.
Window MappedWindow(::Display* x, const std::string& title) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // XQueryTree lists just the root's direct children, so a title on a nested window is not seen.
    // A failed query reads the same as no such window.
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr) {
            XWindowAttributes attributes;
            // A window can exist with the right title before it is shown; IsViewable also requires
            // its ancestors to be mapped.
            if (title == name && XGetWindowAttributes(x, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    // The child list belongs to the caller and is released on the found and the not-found path
    // alike.
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Owns at most one child process. pid_ is positive while a child is still to be reaped and 0
// otherwise; Wait and the destructor rely on that.
class Program {
public:
    // The test's entries go in front of the inherited ones and duplicates stay, so a lookup that
    // scans from the front, as glibc's getenv does, finds the test's DISPLAY and not the caller's.
    bool Start(const std::vector<std::string>& env) {
        std::vector<std::string> all = env;
        for (char** e = environ; *e != nullptr; ++e) {
            all.emplace_back(*e);
        }
        // Pointers are taken once `all` is complete: a later push could move the strings and leave
        // them dangling.
        std::vector<char*> envp;
        for (std::string& entry : all) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = FW_FRAMEWICK_PROGRAM;
        std::vector<char*> argv{program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Input and output go to /dev/null; the error stream stays inherited, so the program's
        // messages still reach the test log.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns an error number and leaves the pid unspecified on failure; 0 keeps
        // Wait and the destructor from acting on it.
        if (spawned != 0) {
            pid_ = 0;
        }
        return spawned == 0;
    }
    // Polls every 50 ms and gives the exit code, or 128 plus the signal number: a child killed by
    // SIGKILL (9) gives 137. No value means the time ran out or there is no child; after a timeout
    // pid_ is kept, so the call can be repeated.
    std::optional<int> Wait(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once reaped, the number may go to another process, so it must not be signalled
                // later.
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
    // A failed ASSERT leaves the test early with the program still running; it is killed and then
    // reaped, so that no zombie remains.
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = 0;
};

TEST(UpdateProgram, AForcedNoticeForThisVersionShowsTheForcedWindowAndEscapeQuits) {
    ScratchDir scratch;
    for (const char* folder : {"home", "data", "config", "cache", "runtime"}) {
        std::filesystem::create_directories(scratch / folder);
    }
    // The XDG base directory specification wants the runtime folder open to its owner alone
    // (0700).
    std::filesystem::permissions(scratch / "runtime", std::filesystem::perms::owner_all);
    {
        // The program's user defaults in the temporary home, with the notice a reply left there.
        QSettings defaults(QString::fromStdString(scratch / "config/Morvanta/Framewick.conf"), QSettings::IniFormat);
        // The version is filled in from AppShortVersion(), so the notice keeps matching when the
        // version changes.
        defaults.setValue(QStringLiteral("updateinfo"),
                          QStringLiteral(R"({"version": "%1", "url": "https://example.invalid/download",
                                         "title": "<b>This version must be updated</b>", "message": ["<p>Please update.</p>"]})")
                              .arg(AppShortVersion())
                              .toUtf8());
        // The file must be on disk before the program is spawned, as the two processes share
        // nothing else.
        defaults.sync();
        ASSERT_EQ(defaults.status(), QSettings::NoError);
    }
    PrivateXServer server;
    ASSERT_EQ(server.start("1920x1080x24"), "");
    Program program;
    ASSERT_TRUE(program.Start({"DISPLAY=" + server.name(), "HOME=" + (scratch / "home"), "XDG_DATA_HOME=" + (scratch / "data"),
                               "XDG_CONFIG_HOME=" + (scratch / "config"), "XDG_CACHE_HOME=" + (scratch / "cache"),
                               "XDG_RUNTIME_DIR=" + (scratch / "runtime"), "FW_AUDIO_OUTPUT=null", "QT_QPA_PLATFORM=xcb",
                               "LIBGL_ALWAYS_SOFTWARE=1", "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"}));
    // Declared after the server and the program, so it is destroyed first: connection, then
    // program, then server. The deleter is not run for a null connection.
    std::unique_ptr<::Display, int (*)(::Display*)> connection(XOpenDisplay(server.name().c_str()), &XCloseDisplay);
    ::Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    Window forced = 0;
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (forced == 0 && Clock::now() < end) {
        forced = MappedWindow(x, "Update Required");
        // Looked up in every round, so a new-project window that opens before the forced one fails
        // the test at once.
        ASSERT_EQ(MappedWindow(x, "New Project"), 0u) << "the new-project window opened";
        if (forced == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_NE(forced, 0u) << "the forced-update window did not show";
    // Half a second more catches a new-project window that comes after the forced one.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(MappedWindow(x, "New Project"), 0u);

    // Escape in the forced window: the program ends with 0.
    const std::string id = std::to_string(forced);
    std::optional<int> status;
    // A key sent before the window is ready may be lost, so focus and key are repeated, up to ten
    // times with 3 s of waiting each. The tools' own results are ignored; the program's end
    // decides.
    for (int attempt = 0; attempt < 10 && !status; ++attempt) {
        fwtest::RunTool({"xdotool", "windowfocus", "--sync", id});
        fwtest::RunTool({"xdotool", "key", "--window", id, "Escape"});
        status = program.Wait(3.0);
    }
    ASSERT_TRUE(status.has_value()) << "Escape did not end the program";
    EXPECT_EQ(*status, 0);
}

}  // namespace
