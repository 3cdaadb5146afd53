/*
 * Checks a process-wide logger that formats a message into a buffer of the size given to
 * CLogStart, drops it when its level lies below the minimum, and hands it to a sink function or,
 * without one, to stderr. Starting, ending and choosing the sink are separate steps: the sink
 * outlives CLogEnd, and nothing is emitted while there is no buffer. The fixture installs a sink
 * that records messages in a shared list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CLog.h"
#include "support/ScopedEnv.h"

namespace {

struct Captured {
    LOGLEVEL level;
    std::string message;
    int line;
};

// The sink is a plain function with no user pointer, so its records need a place reachable without
// the fixture; SetUp empties it because it lives across tests.
std::vector<Captured>& Sunk() {
    static std::vector<Captured> v;
    return v;
}

void CaptureSink(LOGLEVEL level, const char* message, const char* /*file*/, int line) {
    Sunk().push_back({level, message, line});
}

// Each test starts from a logger with no buffer and the capturing sink.
class CLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        CLogEnd();
        CLogSetLogFunc(CaptureSink);
        Sunk().clear();
    }
    // Puts stderr output and a running logger back, so later tests in the same program can log.
    void TearDown() override {
        CLogSetLogFunc(nullptr);
        CLogStart(LOG_DEBUG, 1024);
    }
};

}  // namespace

TEST_F(CLogTest, NothingIsEmittedBeforeStart) {
    CLogSetLogFunc(nullptr);
    testing::internal::CaptureStderr();
    CLogLog1(LOG_FATAL, __FILE__, __LINE__, "%s", "lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    CLogSetLogFunc(CaptureSink);
    CLogLog1(LOG_FATAL, __FILE__, __LINE__, "%s", "lost");
    EXPECT_TRUE(Sunk().empty());
}

TEST_F(CLogTest, LevelFilterComparesSignedLevels) {
    // Levels are compared as signed numbers: with minimum 0, level -1 is dropped, whereas an
    // unsigned comparison would see a huge number and let it through.
    struct Case {
        int minLevel;
        int level;
        bool delivered;
    };
    const Case cases[] = {
        {2, 1, false}, {2, 2, true}, {0, -1, false}, {0, 5, true}, {0, 0, true}, {4, 3, false},
    };
    for (const Case& c : cases) {
        Sunk().clear();
        ASSERT_TRUE(CLogStart(static_cast<LOGLEVEL>(c.minLevel), 1024));
        CLogLog1(static_cast<LOGLEVEL>(c.level), __FILE__, 42, "level %d", c.level);
        ASSERT_EQ(Sunk().size(), c.delivered ? 1u : 0u) << "min " << c.minLevel << " level " << c.level;
        if (c.delivered) {
            EXPECT_EQ(Sunk()[0].level, c.level);
            EXPECT_EQ(Sunk()[0].line, 42);
            EXPECT_EQ(Sunk()[0].message, "level " + std::to_string(c.level));
        }
    }
}

TEST_F(CLogTest, LongMessageIsCutToBufferSizeMinusOne) {
    ASSERT_TRUE(CLogStart(LOG_DEBUG, 1024));
    std::string big(2000, 'x');
    // The 1024 bytes include the terminator, leaving 1023 characters at indexes 0 to 1022; the y
    // marks the last one that fits.
    big[1022] = 'y';
    CLogLog1(LOG_INFO, __FILE__, __LINE__, "%s", big.c_str());
    ASSERT_EQ(Sunk().size(), 1u);
    EXPECT_EQ(Sunk()[0].message.size(), 1023u);
    EXPECT_EQ(Sunk()[0].message.back(), 'y');
}

TEST_F(CLogTest, WithoutSinkMessageGoesToStderrWithNewline) {
    ASSERT_TRUE(CLogStart(LOG_DEBUG, 1024));
    CLogSetLogFunc(nullptr);
    testing::internal::CaptureStderr();
    CLogLog1(LOG_INFO, __FILE__, __LINE__, "%s", "abc");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "abc\n");
}

TEST_F(CLogTest, UserTextIsNeverTakenAsFormat) {
    ASSERT_TRUE(CLogStart(LOG_DEBUG, 1024));
    // Read as a format, this would fetch arguments that do not exist, and %n would write through
    // one of them.
    const char* title = "clip %s %n %d";
    CLogLog1(LOG_INFO, __FILE__, __LINE__, "title %s", title);
    ASSERT_EQ(Sunk().size(), 1u);
    EXPECT_EQ(Sunk()[0].message, "title clip %s %n %d");
}

TEST_F(CLogTest, EndDropsAndRestartResumesToSameSink) {
    ASSERT_TRUE(CLogStart(LOG_DEBUG, 64));
    CLogEnd();
    CLogLog1(LOG_ERROR, __FILE__, __LINE__, "%s", "dropped");
    EXPECT_TRUE(Sunk().empty());
    // No sink is set again here, so the one from SetUp is still in place; 8 bytes leave room for 7
    // characters, 0123456.
    ASSERT_TRUE(CLogStart(LOG_DEBUG, 8));
    CLogLog1(LOG_ERROR, __FILE__, __LINE__, "%s", "0123456789");
    ASSERT_EQ(Sunk().size(), 1u);
    EXPECT_EQ(Sunk()[0].message, "0123456");
    // Same size keeps the buffer, changes the level only.
    ASSERT_TRUE(CLogStart(LOG_WARN, 8));
    CLogLog1(LOG_INFO, __FILE__, __LINE__, "%s", "low");
    EXPECT_EQ(Sunk().size(), 1u);
}

TEST_F(CLogTest, SetLogFuncNullSendsToStderrAgain) {
    ASSERT_TRUE(CLogStart(LOG_DEBUG, 1024));
    CLogLog1(LOG_INFO, __FILE__, __LINE__, "%s", "to sink");
    CLogSetLogFunc(nullptr);
    testing::internal::CaptureStderr();
    CLogLog1(LOG_INFO, __FILE__, __LINE__, "%s", "to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
    EXPECT_EQ(Sunk().size(), 1u);
}

// The program's log leaves its debug lines (a line per clip in places) out unless they are asked
// for, from the start ("FW_LOG_LEVEL") or while it runs.
TEST_F(CLogTest, DebugLinesOnlyWhenAskedFor) {
    struct Case {
        const char* set;
        LOGLEVEL level;
    };
    // Names count in either case and numbers by value, while unset, empty, unknown or negative
    // text falls back to LOG_INFO.
    const Case cases[] = {
        {nullptr, LOG_INFO}, {"", LOG_INFO},      {"debug", LOG_DEBUG}, {"DEBUG", LOG_DEBUG}, {"0", LOG_DEBUG},
        {"warn", LOG_WARN},  {"3", LOG_ERROR},    {"loud", LOG_INFO},   {"-1", LOG_INFO},
    };
    for (const Case& c : cases) {
        const ScopedEnv env("FW_LOG_LEVEL", c.set);
        EXPECT_EQ(CLogStartLevel(), c.level) << (c.set != nullptr ? c.set : "(unset)");
    }

    ASSERT_TRUE(CLogStart(LOG_INFO, 1024));
    CLogLog1(LOG_DEBUG, __FILE__, 1, "%s", "per clip");
    CLogLog1(LOG_INFO, __FILE__, 2, "%s", "opened");
    CLogSetLevel(LOG_DEBUG);
    EXPECT_EQ(CLogLevel(), LOG_DEBUG);
    CLogLog1(LOG_DEBUG, __FILE__, 3, "%s", "per clip, asked for");
    CLogSetLevel(LOG_INFO);
    CLogLog1(LOG_DEBUG, __FILE__, 4, "%s", "per clip again");
    ASSERT_EQ(Sunk().size(), 2u);
    EXPECT_EQ(Sunk()[0].message, "opened");
    EXPECT_EQ(Sunk()[1].message, "per clip, asked for");
}
