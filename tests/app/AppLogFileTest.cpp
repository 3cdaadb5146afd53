#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/AppLog.h"
#include "base/CLog.h"
#include "platform/MainQueue.h"
#include "support/ScratchDir.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The engine logger with the application's sink, as the application sets it up.
class AppLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloseAppLogFile();
        CLogSetLogFunc(&AppLogSink);
        ASSERT_TRUE(CLogStart(LOG_DEBUG, 1024));
        path = scratch / "backend_log.log";
        ASSERT_TRUE(OpenAppLogFile(path));
    }
    void TearDown() override {
        CloseAppLogFile();
        CLogSetLogFunc(nullptr);
        MainQueue::runPending();
    }

    ScratchDir scratch;
    std::string path;
};

// Every thread's lines arrive complete and in order; a warning is on disk when its call returns,
// with all that its thread logged before it.
TEST_F(AppLogFileTest, KeepsEveryLineInOrderAndWritesWarningsThrough) {
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    std::vector<std::thread> threads;
    std::vector<int> warningSeen(kThreads, 0);  // one int each: no shared words between threads
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &warningSeen, this] {
            for (int i = 0; i < kLines; ++i) {
                CLogLog1(LOG_DEBUG, "/src/x/worker.cpp", 7, "t%d line %d", t, i);
            }
            CLogLog1(LOG_WARN, "/src/x/worker.cpp", 9, "t%d warning", t);
            const std::string now = ReadAll(path);
            warningSeen[static_cast<size_t>(t)] =
                now.find("worker.cpp[  9]: t" + std::to_string(t) + " warning\n") != std::string::npos &&
                now.find("t" + std::to_string(t) + " line " + std::to_string(kLines - 1) + "\n") != std::string::npos;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(1, warningSeen[static_cast<size_t>(t)]) << "thread " << t;
    }
    CLogLog1(LOG_DEBUG, "/src/x/last.cpp", 123, "%s", "the last line");
    CloseAppLogFile();
    CLogLog1(LOG_ERROR, "/src/x/late.cpp", 1, "%s", "after the close");

    std::istringstream lines(ReadAll(path));
    std::vector<int> next(kThreads, 0);
    std::string line;
    std::string lastLine;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        lastLine = line;
        int t = -1;
        int i = -1;
        if (std::sscanf(line.c_str(), "worker.cpp[  7]: t%d line %d", &t, &i) == 2) {
            ASSERT_GE(t, 0);
            ASSERT_LT(t, kThreads);
            ASSERT_EQ(next[static_cast<size_t>(t)], i) << "thread " << t << " out of order";
            ++next[static_cast<size_t>(t)];
        }
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(kLines, next[static_cast<size_t>(t)]) << "thread " << t;
    }
    EXPECT_EQ(kThreads * (kLines + 1) + 1, count);
    EXPECT_EQ("last.cpp[123]: the last line", lastLine);
}

// Debug lines reach the file by themselves, without a warning or a close to push them.
TEST_F(AppLogFileTest, DebugLinesAreWrittenWithoutAnyFurtherCall) {
    CLogLog1(LOG_DEBUG, "/src/x/quiet.cpp", 5, "%s", "only a debug line");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        text = ReadAll(path);
        if (!text.empty()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ("quiet.cpp[  5]: only a debug line\n", text);

    // A second open of the process's file keeps it; after a close a new one starts empty.
    EXPECT_TRUE(OpenAppLogFile(scratch / "other.log"));
    EXPECT_TRUE(HasAppLogFile());
    CloseAppLogFile();
    EXPECT_FALSE(HasAppLogFile());
    ASSERT_TRUE(OpenAppLogFile(path));
    FlushAppLogFile();
    EXPECT_EQ("", ReadAll(path));
}

// The file stops growing at its cap: the full file is set aside under a number (the older ones one
// number up, the oldest kept one dropped), no line is cut in two, and the kept files together hold
// the latest lines without a gap.
TEST_F(AppLogFileTest, RotatesAtItsCapAndKeepsAFewOldFiles) {
    constexpr std::size_t kCap = 4096;
    SetAppLogFileCap(kCap, 2);
    // Left by an earlier run with more files kept: not touched, nor counted among this run's.
    const std::string stale = RotatedAppLogPath(path, 3);
    { std::ofstream(stale) << "stale\n"; }
    constexpr int kLines = 400;  // about 16 KB: four files' worth
    for (int i = 0; i < kLines; ++i) {
        // A warning is written through at once: one batch per line, so every rotation point is seen.
        CLogLog1(LOG_WARN, "/src/x/long.cpp", 1, "line %04d of the long run", i);
    }
    FlushAppLogFile();
    SetAppLogFileCap(kAppLogFileCapBytes, kAppLogFilesKept);

    EXPECT_EQ(scratch / "backend_log.1.log", RotatedAppLogPath(path, 1));
    std::vector<int> numbers;
    for (const std::string& file : {RotatedAppLogPath(path, 2), RotatedAppLogPath(path, 1), path}) {
        const std::string text = ReadAll(file);
        ASSERT_FALSE(text.empty()) << file;
        EXPECT_LE(text.size(), kCap) << file;
        EXPECT_EQ('\n', text.back()) << file << " ends inside a line";
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            int n = -1;
            ASSERT_EQ(1, std::sscanf(line.c_str(), "long.cpp[  1]: line %d of the long run", &n)) << line;
            numbers.push_back(n);
        }
    }
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(kLines - 1, numbers.back()) << "the newest line is in the current file";
    EXPECT_GT(numbers.front(), 0) << "the oldest lines went with the dropped file";
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        ASSERT_EQ(numbers[i - 1] + 1, numbers[i]) << "a gap or a repeat in the kept lines";
    }
    EXPECT_EQ("stale\n", ReadAll(stale));
}

// A crash still leaves the lines logged just before it in the file (they would otherwise still
// wait for the flusher), and the process then dies as it would have without the log: the handler
// that was there before (the default action, or a sanitizer's report) still runs.
TEST_F(AppLogFileTest, ACrashWritesTheBufferedLinesBeforeTheProcessDies) {
    struct Case {
        const char* name;
        int signal;
        bool killedBySignal;  // the default action; a sanitizer reports a SIGSEGV and exits instead
    };
    const Case cases[] = {{"abort", SIGABRT, true}, {"illegal instruction", SIGILL, true}, {"segfault", SIGSEGV, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAppLogFile();
        ASSERT_TRUE(OpenAppLogFile(path));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No flusher thread runs in the child: only the crash can write these lines.
            CLogLog1(LOG_DEBUG, "/src/x/crash.cpp", 1, "%s", "before the crash");
            CLogLog1(LOG_INFO, "/src/x/crash.cpp", 2, "%s", "the very last line");
            if (c.signal == SIGABRT) {
                std::abort();
            }
            raise(c.signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (c.killedBySignal) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(c.signal, WTERMSIG(status));
        }
        EXPECT_EQ("crash.cpp[  1]: before the crash\ncrash.cpp[  2]: the very last line\n", ReadAll(path));
    }
}

// A child forked while other threads log, and the flusher writes, logs on: it never waits for a
// lock that only a thread of its parent could have released. Its warning reaches the file once,
// and none of the parent's pending lines twice. Parent and child write to the same open file, so
// each batch must go out in one write: a child's line never lands inside one of the parent's.
TEST_F(AppLogFileTest, AChildForkedWhileOthersLogLogsOn) {
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        for (int i = 0; !stop; ++i) {
            CLogLog1(LOG_DEBUG, "/src/x/busy.cpp", 1, "busy line %d", i);
        }
    });
    constexpr int kChildren = 40;
    int finished = 0;
    for (int i = 0; i < kChildren; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CLogLog1(LOG_WARN, "/src/x/child.cpp", 1, "%s", "from a child");
            _exit(0);
        }
        int status = 0;
        pid_t done = 0;
        for (int wait = 0; wait < 1000 && done == 0; ++wait) {
            done = waitpid(child, &status, WNOHANG);
            if (done == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "child " << i << " hung at its first line";
            break;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ++finished;
    }
    stop = true;
    busy.join();
    FlushAppLogFile();
    const std::string text = ReadAll(path);
    int warnings = 0;
    for (size_t at = text.find("from a child"); at != std::string::npos; at = text.find("from a child", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(finished, warnings);
    std::istringstream lines(text);
    std::string line;
    std::vector<int> busyLines;
    std::vector<std::string> broken;
    while (std::getline(lines, line)) {
        int number = -1;
        int length = 0;
        if (std::sscanf(line.c_str(), "busy.cpp[  1]: busy line %d%n", &number, &length) == 1 &&
            static_cast<std::size_t>(length) == line.size()) {
            busyLines.push_back(number);
        } else if (line != "child.cpp[  1]: from a child") {
            broken.push_back(line);
        }
    }
    EXPECT_TRUE(broken.empty()) << broken.size() << " lines broken into, the first: \""
                                << (broken.empty() ? std::string() : broken.front()) << "\"";
    std::sort(busyLines.begin(), busyLines.end());
    EXPECT_EQ(std::adjacent_find(busyLines.begin(), busyLines.end()), busyLines.end()) << "a line written twice";
}

}  // namespace
