#pragma once
// Static helpers for folders of the local file system: create a folder with its missing parents,
// test whether a path is a folder, and remove the contents of a folder tree. Paths are UTF-8 text
// handed to the system as they are.
//
// Removal walks the tree by descriptor (openat with O_NOFOLLOW, fstatat, unlinkat): a symbolic
// link, also one swapped in while the walk runs, is unlinked and never followed.

#include <string>

class Directory {
public:
    virtual ~Directory() = default;

    // Creates the folder and every missing parent (mode 0755). True when the folder exists
    // afterwards; false when it cannot be made (for instance a parent is a file).
    static bool makePath(const std::string& path);
    // True when the path exists and is a folder.
    static bool pathExists(const std::string& path);
    // Removes everything inside the folder, and the folder itself when `removeSelf` is set and all
    // of its contents went. False only when the folder cannot be opened for listing.
    static bool removeDirectory(const std::string& path, bool removeSelf);
};
