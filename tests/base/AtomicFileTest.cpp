#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "base/AtomicFile.h"
#include "base/FileUtil.h"
#include "support/ScratchDir.h"

namespace {

int EntriesIn(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

TEST(AtomicWrite, ReplacesContentAndKeepsPermissions) {
    ScratchDir dir;
    const std::string path = dir / "f.json";
    ASSERT_TRUE(AtomicWriteFile(path, "old"));
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_TRUE(AtomicWriteFile(path, "new content"));
    EXPECT_EQ(ReadFileToString(path), "new content");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(EntriesIn(dir.path()), 1) << "no temporary file is left behind";
}

TEST(AtomicWrite, UncommittedWriteLeavesOldFile) {
    ScratchDir dir;
    const std::string path = dir / "config.json";
    ASSERT_TRUE(AtomicWriteFile(path, "{\"a\":1}"));
    {
        // Everything written, then the program stops before the rename.
        AtomicFile file;
        ASSERT_TRUE(file.Begin(path));
        ASSERT_TRUE(file.Write("{\"a\":2"));
        EXPECT_EQ(ReadFileToString(path), "{\"a\":1}");
    }
    EXPECT_EQ(ReadFileToString(path), "{\"a\":1}");
    EXPECT_EQ(EntriesIn(dir.path()), 1);
}

TEST(AtomicWrite, FullDiskLeavesOldFileAndReportsFailure) {
    ScratchDir dir;
    const std::string path = dir / "config.json";
    ASSERT_TRUE(AtomicWriteFile(path, "old"));

    // A file-size limit makes writes fail the way a full disk does, even for root.
    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = AtomicWriteFile(path, std::string(4096, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileToString(path), "old");
    EXPECT_EQ(EntriesIn(dir.path()), 1);
}

TEST(AtomicWrite, UnusableTargetsFail) {
    ScratchDir dir;
    EXPECT_FALSE(AtomicWriteFile(dir / "no/such/folder/f", "x"));
    // A folder at the target path cannot be replaced by a file; it stays as it was.
    ASSERT_TRUE(EnsureDirectory(dir / "taken/inner"));
    EXPECT_FALSE(AtomicWriteFile(dir / "taken", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken/inner"));
    EXPECT_EQ(EntriesIn(dir.path()), 1);
    // A folder nobody can create files in, root included.
    EXPECT_FALSE(AtomicWriteFile("/proc/framewick-test", "x"));
}

}  // namespace

namespace {

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

// The same bytes leave the file alone (same inode: not replaced); anything else is written.
TEST(AtomicWrite, IfChangedSkipsOnlyAByteIdenticalFile) {
    ScratchDir dir;
    const std::string path = dir / "list.json";
    struct Case {
        const char* name;
        std::string data;
        bool replaced;
    };
    const Case cases[] = {
        {"missing file", "[1, 2]", true},
        {"same bytes", "[1, 2]", false},
        {"same length, other bytes", "[1, 3]", true},
        {"longer", "[1, 3, 4]", true},
        {"empty", "", true},
        {"empty again", "", false},
    };
    for (const Case& c : cases) {
        const ino_t before = InodeOf(path);
        int error = -1;
        EXPECT_TRUE(AtomicWriteFileIfChanged(path, c.data, &error)) << c.name;
        EXPECT_EQ(0, error) << c.name;
        EXPECT_EQ(c.data, ReadFileToString(path)) << c.name;
        EXPECT_EQ(c.replaced, InodeOf(path) != before) << c.name;
    }
    // A folder in the way is no file to keep: the write is tried, and fails.
    std::filesystem::create_directories(dir / "folder.json");
    EXPECT_FALSE(AtomicWriteFileIfChanged(dir / "folder.json", ""));
}
