// Helper programs run as child processes, and where they are found.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"

namespace {

struct Outcome {
    int code = 0;
    std::string errorOutput;
};

// Runs a program to its end and gathers what it writes to standard error, which may arrive in
// several pieces. A failed start is reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value.
Outcome RunChild(const std::string& program, const std::vector<std::string>& args) {
    ChildProcess child;
    std::string error;
    EXPECT_TRUE(child.start(program, args, "", &error)) << error;
    Outcome outcome;
    outcome.code = child.waitForExit([&](std::string_view text) { outcome.errorOutput.append(text); }, 50);
    return outcome;
}

TEST(ChildProcess, ExitCodeAndErrorOutput) {
    const Outcome failed = RunChild("/bin/sh", {"-c", "echo one >&2; printf 'two' >&2; exit 3"});
    EXPECT_EQ(failed.code, 3);
    EXPECT_EQ(failed.errorOutput, "one\ntwo");
    // Arguments arrive as they are: nothing is read by a shell on the way.
    const Outcome literal = RunChild("/bin/sh", {"-c", "printf '%s|%s' \"$1\" \"$2\" >&2", "sh", "a;touch b", "$(x) *"});
    // After sh -c and the script, the next argument becomes $0, so the two under test are $1 and
    // $2.
    EXPECT_EQ(literal.code, 0);
    EXPECT_EQ(literal.errorOutput, "a;touch b|$(x) *");
}

TEST(ChildProcess, TerminateEndsTheChildAndIsSafeAfterwards) {
    ChildProcess child;
    ASSERT_TRUE(child.start("/bin/sleep", {"30"}, ""));
    // The stop has to come from a second thread, because this one is blocked in waitForExit.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        child.terminate();
    });
    const auto before = std::chrono::steady_clock::now();
    // A child ended by a signal gives the signal's number negated, here SIGTERM, 15.
    EXPECT_EQ(child.waitForExit([](std::string_view) {}, 50), -15);
    stopper.join();
    // The child would sleep for 30 seconds, so ending within 10 shows that the signal stopped it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    child.terminate();  // reaped: no signal goes anywhere
    // The exit status can be collected only once; a later wait gives -1.
    EXPECT_EQ(child.waitForExit([](std::string_view) {}), -1);
}

TEST(ChildProcess, KillEndsAChildThatIgnoresTerminate) {
    ChildProcess child;
    // The shell ignores SIGTERM, tells it is ready, then waits for ever.
    ASSERT_TRUE(child.start("/bin/sh", {"-c", "trap '' TERM; echo ready >&2; while :; do sleep 1; done"}, ""));
    EXPECT_TRUE(child.running());
    std::string output;
    std::thread stopper([&] {
        // Gives the shell time to set its trap, as a SIGTERM before that would end it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        child.terminate();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(child.running()) << "SIGTERM is ignored";
        child.kill();
    });
    // SIGKILL, 9, cannot be trapped or ignored.
    EXPECT_EQ(child.waitForExit([&](std::string_view text) { output.append(text); }, 50), -9);
    stopper.join();
    EXPECT_EQ(output, "ready\n");
    EXPECT_FALSE(child.running());
    child.kill();  // reaped: no signal goes anywhere
}

TEST(ChildProcess, WorkingFolderAndRefusals) {
    ScratchDir dir;
    ChildProcess child;
    ASSERT_TRUE(child.start("/bin/sh", {"-c", "pwd >&2"}, dir.path()));
    std::string output;
    EXPECT_EQ(child.waitForExit([&](std::string_view text) { output.append(text); }, 50), 0);
    // The scratch folder may be reached through a symbolic link, so the resolved path is compared.
    // The newline comes from pwd.
    EXPECT_EQ(output, std::filesystem::canonical(dir.path()).string() + "\n");

    std::string error;
    // The same object is used again once its first child has been waited for.
    EXPECT_FALSE(child.start("sh", {}, "", &error)) << "a relative program is never searched";
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(child.start(dir / "missing", {}, "", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(ChildProcess, HelperProgramsBesideTheProgramThenOnPath) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "folder/tool");  // a folder of the name is no program
    for (const std::string& path : {dir / "bin/tool", dir / "plain/tool"}) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
    }
    ::chmod((dir / "bin/tool").c_str(), 0755);  // plain/tool stays not executable
    struct Case {
        std::string path;
        std::string name;
        std::string expected;
    };
    // The first case passes over three entries before it finds the tool: a relative folder, one
    // where the name is a folder, and one where the file is not executable. A name with a slash,
    // or an empty one, gives an empty result even though bin holds the tool.
    const std::vector<Case> cases = {
        {"relative/bin:" + dir.path() + "/folder:" + dir.path() + "/plain:" + dir.path() + "/bin", "tool",
         dir / "bin/tool"},
        {dir.path() + "/plain", "tool", ""},
        {dir.path() + "/bin", "bin/tool", ""},
        {dir.path() + "/bin", "", ""},
    };
    for (const Case& c : cases) {
        const ScopedEnv path("PATH", c.path.c_str());
        EXPECT_EQ(FindHelperProgram(c.name), c.expected) << c.path << " " << c.name;
    }
}

}  // namespace
