/*
 * Pins down the file helpers in three groups: functions that only cut or compare path text,
 * functions that read, write, copy, move and list what is on disk, and MD5 digests. The path tests
 * need no files, as the functions work on the string alone. The disk tests each build a small tree
 * in a scratch folder and check the results there, including that a refused copy or move leaves
 * existing files alone and a failed one no partial copy behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/FileUtil.h"
#include "base/Md5.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

struct PathCase {
    std::string (*fn)(const std::string&);
    const char* name;
    const char* input;
    const char* expected;
};

TEST(PathText, SingleArgumentFunctions) {
    // The base name and stem look for the last dot within the last component, while
    // GetFileExtension cuts at the last dot of the whole text, hence .b/clip. GetFileStem keeps
    // the name .hidden, whose dot comes first. For /tmp, GetParentPath gives the root and
    // GetParentPathText the empty text before the slash.
    const PathCase cases[] = {
        {GetFileBaseName, "GetFileBaseName", "/a/b/clip.mp4", "clip"},
        {GetFileBaseName, "GetFileBaseName", "/a/b/clip", "clip"},
        {GetFileBaseName, "GetFileBaseName", "clip.mp4", "clip"},
        {GetFileBaseName, "GetFileBaseName", "/a.b/clip", "clip"},
        {GetFileBaseName, "GetFileBaseName", "/a/b/clip.tar.gz", "clip.tar"},
        {GetFileExtension, "GetFileExtension", "/a/b/clip.mp4", ".mp4"},
        {GetFileExtension, "GetFileExtension", "/a.b/clip", ".b/clip"},
        {GetFileExtension, "GetFileExtension", "clip", ""},
        {GetParentPath, "GetParentPath", "/tmp/x/", "/tmp"},
        {GetParentPath, "GetParentPath", "/tmp", "/"},
        {GetParentPath, "GetParentPath", "/", "/"},
        {GetParentPath, "GetParentPath", "x", ""},
        {GetParentPathText, "GetParentPathText", "/tmp", ""},
        {GetParentPathText, "GetParentPathText", "/tmp/x", "/tmp"},
        {GetLastPathComponent, "GetLastPathComponent", "/tmp/", "tmp"},
        {GetLastPathComponent, "GetLastPathComponent", "/", "/"},
        {GetLastPathComponent, "GetLastPathComponent", "a/b.mp4", "b.mp4"},
        {GetFileStem, "GetFileStem", "/tmp/clip.tar.gz", "clip.tar"},
        {GetFileStem, "GetFileStem", "/a.b/clip", "clip"},
        {GetFileStem, "GetFileStem", "/a/.hidden", ".hidden"},
        {GetPathRoot, "GetPathRoot", "/a/b", "/"},
        {GetPathRoot, "GetPathRoot", "a/b", ""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(c.fn(c.input), c.expected) << c.name << "(\"" << c.input << "\")";
    }
}

TEST(PathText, RelativePathComparesWholeComponents) {
    // Components are matched from the front, with one .. for each folder of the base left over:
    // from /a/b/c/e to /a/b/c/d.mp4 that is e alone, giving ../d.mp4. When the two share just the
    // root, as /c/y.mp4 and /a/b do, the path stays absolute.
    const struct {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/a/b/c/d.mp4", "/a/b", "c/d.mp4"},
        {"/a/b/c/d.mp4", "/a/b/", "c/d.mp4"},
        {"/a/x/y.mp4", "/a/b", "../x/y.mp4"},
        {"/c/y.mp4", "/a/b", "/c/y.mp4"},
        // "/a/b" is not a folder of "/a/bc": the two only share "/a".
        {"/a/bc/d.mp4", "/a/b", "../bc/d.mp4"},
        {"/a/b/c/d.mp4", "/a/b/c/e", "../d.mp4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRelativePath(c.path, c.base), c.expected) << c.path << " from " << c.base;
    }
}

TEST(PathText, ComparePathIsByteWise) {
    EXPECT_EQ(ComparePath("/a/b", "/a/b"), 0);
    // B is byte 0x42 and b is 0x62, so capitals sort first, with no regard to locale.
    EXPECT_LT(ComparePath("/a/B", "/a/b"), 0);
    EXPECT_GT(ComparePath("/a/b/c", "/a/b"), 0);
}

TEST(Files, EnsureDirectoryCreatesParentsAndIsIdempotent) {
    ScratchDir dir;
    const std::string deep = dir / "y/z";
    EXPECT_TRUE(EnsureDirectory(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(EnsureDirectory(deep));
    ASSERT_TRUE(WriteStringToFile("x", dir / "file"));
    // A plain file under that name is not a folder, so existing alone is not enough.
    EXPECT_FALSE(EnsureDirectory(dir / "file"));
}

TEST(Files, ReadWriteRemove) {
    ScratchDir dir;
    EXPECT_FALSE(WriteStringToFile("data", dir / "missing/f.txt"));
    EXPECT_EQ(ReadFileToString(dir / "missing.txt"), "");
    // The explicit length keeps the zero byte and what follows it; without it the string would end
    // after a.
    const std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(WriteStringToFile(binary, dir / "f.bin"));
    EXPECT_EQ(ReadFileToString(dir / "f.bin"), binary);
    EXPECT_TRUE(FileExists(dir / "f.bin"));
    EXPECT_TRUE(RemoveFile(dir / "f.bin"));
    EXPECT_FALSE(FileExists(dir / "f.bin"));
    EXPECT_FALSE(RemoveFile(dir / "f.bin"));
}

// Whole files whatever their length says: empty, exactly one read buffer, larger ones, and files
// whose length the file system does not know (/proc) or that cannot be read at all.
TEST(Files, ReadWholeFileReadsEveryByteAndTellsFailures) {
    ScratchDir dir;
    std::string big(3 * 65536 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        // The pattern repeats after 251 bytes, which does not divide 65536, so a buffer that is
        // lost, repeated or out of place changes the content.
        big[i] = static_cast<char>(i * 131 % 251);
    }
    for (const std::string& content : {std::string(), std::string(65536, 'x'), big}) {
        ASSERT_TRUE(WriteStringToFile(content, dir / "f.bin"));
        // Old content in the output has to be gone afterwards, on success and on failure alike.
        std::string text = "stale";
        EXPECT_TRUE(ReadWholeFile(dir / "f.bin", text));
        EXPECT_EQ(text.size(), content.size());
        // Compared as a bool so that a mismatch does not print up to 196625 bytes.
        EXPECT_TRUE(text == content);
    }
    std::string status;
    EXPECT_TRUE(ReadWholeFile("/proc/self/status", status));
    EXPECT_NE(status.find("Pid:"), std::string::npos);
    std::string text = "stale";
    EXPECT_FALSE(ReadWholeFile(dir / "missing.txt", text));
    EXPECT_EQ(text, "");
    text = "stale";
    EXPECT_FALSE(ReadWholeFile(dir.path(), text));
    EXPECT_EQ(text, "");
}

TEST(Files, CopyAndMoveRefuseExistingDestination) {
    ScratchDir dir;
    ASSERT_TRUE(WriteStringToFile("source", dir / "src.txt"));
    ASSERT_TRUE(WriteStringToFile("keep", dir / "dst.txt"));
    // Neither call may replace the destination, and the refused move must not remove the source
    // either.
    EXPECT_FALSE(CopyFileToPath(dir / "src.txt", dir / "dst.txt"));
    EXPECT_FALSE(MoveFile(dir / "src.txt", dir / "dst.txt"));
    EXPECT_EQ(ReadFileToString(dir / "dst.txt"), "keep");
    EXPECT_EQ(ReadFileToString(dir / "src.txt"), "source");

    // A folder copies with everything in it, then moves.
    ASSERT_TRUE(EnsureDirectory(dir / "tree/sub"));
    ASSERT_TRUE(WriteStringToFile("leaf", dir / "tree/sub/leaf.txt"));
    EXPECT_TRUE(CopyFile(dir / "tree", dir / "copy"));
    EXPECT_EQ(ReadFileToString(dir / "copy/sub/leaf.txt"), "leaf");
    EXPECT_TRUE(MoveFile(dir / "copy", dir / "moved"));
    EXPECT_FALSE(FileExists(dir / "copy"));
    EXPECT_EQ(ReadFileToString(dir / "moved/sub/leaf.txt"), "leaf");
    EXPECT_FALSE(CopyFile(dir / "nothing", dir / "other"));
}

// A copy holds the content of what its links name; a link that stays inside the copied folder, one
// that names nothing and one back up to a folder being copied are made again as links. A move keeps
// every link as it is.
TEST(Files, CopyFollowsLinksOutOfTheFolderAndKeepsThoseInsideIt) {
    ScratchDir dir;
    ASSERT_TRUE(WriteStringToFile("outside", dir / "outside.txt"));
    ASSERT_TRUE(EnsureDirectory(dir / "elsewhere"));
    ASSERT_TRUE(WriteStringToFile("deep", dir / "elsewhere/deep.txt"));
    ASSERT_TRUE(EnsureDirectory(dir / "tree/sub"));
    ASSERT_TRUE(WriteStringToFile("own", dir / "tree/sub/own.txt"));
    fs::create_symlink(dir.path() + "/outside.txt", dir / "tree/out.txt");
    fs::create_symlink(dir.path() + "/elsewhere", dir / "tree/folder");
    fs::create_symlink("sub/own.txt", dir / "tree/relative.txt");
    fs::create_symlink(dir.path() + "/tree/sub/own.txt", dir / "tree/absolute.txt");
    fs::create_symlink(dir.path() + "/nothing.txt", dir / "tree/dangling.txt");
    // Following this link would copy the folder into itself without end.
    fs::create_symlink(dir.path() + "/tree", dir / "tree/sub/up");
    fs::create_symlink(dir.path() + "/outside.txt", dir / "link.txt");

    ASSERT_TRUE(CopyFile(dir / "link.txt", dir / "single.txt"));
    // symlink_status looks at the entry itself; plain status would follow a link and report a
    // regular file for it too.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "single.txt")));
    EXPECT_EQ("outside", ReadFileToString(dir / "single.txt"));

    ASSERT_TRUE(CopyFile(dir / "tree", dir / "copy"));
    struct Case {
        const char* entry;
        bool link;
        // dangling.txt leaves this empty too, since canonical fails on a target that does not
        // exist; its link text is checked further down.
        std::string resolvesTo;  // empty: a file of its own
    };
    const std::string copy = dir.path() + "/copy";
    const std::vector<Case> cases = {
        {"out.txt", false, ""},
        {"folder", false, ""},
        {"folder/deep.txt", false, ""},
        {"relative.txt", true, copy + "/sub/own.txt"},
        {"absolute.txt", true, copy + "/sub/own.txt"},
        {"sub/up", true, copy},
        {"dangling.txt", true, ""},
    };
    for (const Case& c : cases) {
        const fs::path entry = copy + "/" + c.entry;
        EXPECT_EQ(c.link, fs::is_symlink(fs::symlink_status(entry))) << c.entry;
        if (!c.resolvesTo.empty()) {
            // The scratch folder may itself lie behind a link, so both sides are resolved first.
            // For absolute.txt this shows that the new link points into the copy and not back at
            // the original tree.
            EXPECT_EQ(fs::canonical(c.resolvesTo), fs::canonical(entry)) << c.entry;
        }
    }
    EXPECT_EQ("outside", ReadFileToString(copy + "/out.txt"));
    EXPECT_EQ("deep", ReadFileToString(copy + "/folder/deep.txt"));
    EXPECT_EQ(dir.path() + "/nothing.txt", fs::read_symlink(copy + "/dangling.txt").string());

    // A folder that cannot be copied whole leaves nothing behind.
    ASSERT_EQ(0, ::mkfifo((dir.path() + "/tree/pipe").c_str(), 0600));
    EXPECT_FALSE(CopyFile(dir / "tree", dir / "partial"));
    EXPECT_FALSE(fs::exists(dir / "partial"));
}

TEST(Files, EnumerateSkipsHiddenTopLevelOnly) {
    ScratchDir dir;
    ASSERT_TRUE(EnsureDirectory(dir / ".git/objects"));
    ASSERT_TRUE(WriteStringToFile("x", dir / ".git/HEAD"));
    ASSERT_TRUE(WriteStringToFile("x", dir / ".top"));
    ASSERT_TRUE(EnsureDirectory(dir / "sub"));
    ASSERT_TRUE(WriteStringToFile("x", dir / "sub/.hidden"));
    ASSERT_TRUE(WriteStringToFile("x", dir / "a.txt"));

    std::vector<std::string> folders;
    std::vector<std::string> files;
    EnumerateDirectory(
        dir.path(), [&](const std::string& p) { folders.push_back(p); },
        [&](const std::string& p) { files.push_back(p); });
    // The order in which a directory lists its entries is not fixed.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(folders, std::vector<std::string>{dir / "sub"});
    EXPECT_EQ(files, (std::vector<std::string>{dir / "a.txt", dir / "sub/.hidden"}));
}

TEST(Files, EnumerateReportsFoldersBeforeTheirContents) {
    ScratchDir dir;
    ASSERT_TRUE(EnsureDirectory(dir / "p/q"));
    ASSERT_TRUE(WriteStringToFile("x", dir / "p/q/f"));
    std::vector<std::string> order;
    // One callback for both kinds records a single sequence; each folder holds one entry, so the
    // expected order does not depend on the file system.
    const auto record = [&](const std::string& p) { order.push_back(p); };
    EnumerateDirectory(dir.path(), record, record);
    EXPECT_EQ(order, (std::vector<std::string>{dir / "p", dir / "p/q", dir / "p/q/f"}));
}

TEST(Digest, Md5MatchesRfc1321) {
    const struct {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    };
    for (const auto& c : cases) {
        char hex[33];
        // Filled with x so that a missing terminator at index 32, after the 32 digits, would show
        // up in the comparison.
        std::fill(std::begin(hex), std::end(hex), 'x');
        GetMD5HexDigest(c.text, hex);
        EXPECT_STREQ(hex, c.hex);
        EXPECT_EQ(MD5HexOfNSString(c.text), c.hex);
    }
    std::uint8_t digest[16] = {};
    ComputeMD5("abc", 3, digest);
    // First and last byte of the same digest, 90 at the start and 72 at the end of the hex text
    // above.
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
}

}  // namespace
