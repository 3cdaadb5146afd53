/*
 * Exercises folder creation, lookup and recursive removal on real trees in a scratch folder,
 * comparing the returned flags with what is left on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audioeditor/Directory.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

TEST(Directory, MakePathAndPathExists) {
    ScratchDir scratch;
    const fs::path root = scratch.path();
    touch(root / "file");
    const fs::path relativeBase = fs::current_path();
    // The working directory belongs to the whole process, so it is put back right after the call;
    // the non-fatal EXPECT in between lets that happen even when makePath returns false.
    fs::current_path(root);
    EXPECT_TRUE(Directory::makePath("a/b/c"));  // three missing levels, relative
    fs::current_path(relativeBase);
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));

    struct Case {
        std::string path;
        bool made;
        bool exists;
    };
    for (const Case& c : std::vector<Case>{
             {(root / "a/b/c").string(), true, true},     // already there
             {(root / "file/x").string(), false, false},  // parent is a file
             {(root / "file").string(), false, false},    // a file is no folder
             {"", false, false},
         }) {
        // makePath runs first, so the exists column describes the state after the attempt.
        EXPECT_EQ(c.made, Directory::makePath(c.path)) << c.path;
        EXPECT_EQ(c.exists, Directory::pathExists(c.path)) << c.path;
    }
}

TEST(Directory, RemoveDirectoryKeepsOrRemovesTheFolderAndNeverFollowsLinks) {
    ScratchDir scratch;
    const fs::path root = scratch.path();
    const fs::path outside = root / "outside";
    fs::create_directories(outside / "deep");
    touch(outside / "deep/keep.txt");
    for (bool removeSelf : {false, true}) {
        const fs::path tree = root / "tree";
        fs::create_directories(tree / "sub/subsub");
        touch(tree / "one");
        touch(tree / "sub/two");
        touch(tree / "sub/subsub/three");
        // Creating a link throws if its name is taken, so the second pass relies on the first
        // having emptied the tree it kept.
        fs::create_directory_symlink(outside, tree / "link");
        fs::create_directory_symlink(outside, tree / "sub/link2");
        EXPECT_TRUE(Directory::removeDirectory(tree.string() + (removeSelf ? "" : "/"), removeSelf));
        EXPECT_EQ(!removeSelf, fs::exists(tree));
        if (!removeSelf) {
            EXPECT_TRUE(fs::is_empty(tree));
        }
        // This file can be reached through both links, so it would be gone had the removal
        // descended into either.
        EXPECT_TRUE(fs::exists(outside / "deep/keep.txt"));
    }
    EXPECT_FALSE(Directory::removeDirectory((root / "missing").string(), true));
}

}  // namespace
