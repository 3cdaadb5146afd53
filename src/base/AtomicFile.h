#pragma once
// Crash-safe replacement of a file's whole content.
//
// The new content goes to a temporary file in the target's folder, is flushed to disk and then
// renamed over the target, so readers see either the old file or the complete new one: never an
// empty or half-written file, even after a crash or a full disk. Every file the program saves in
// place goes through here.

#include <sys/types.h>

#include <string>
#include <string_view>

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // discards an uncommitted temporary file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `path`; its name ends in `suffix` (for a tool that picks the
    // format from the name it writes). False when the folder cannot take it.
    bool Begin(const std::string& path, std::string_view suffix = {});
    // Appends bytes to the temporary file. False on any write error (the write is then doomed).
    bool Write(std::string_view data);
    // Flushes, closes and renames the temporary file over the target. False leaves the target as it was.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abort();

    const std::string& TempPath() const { return tempPath_; }
    // errno of the call that failed (0 while nothing failed).
    int LastError() const { return error_; }

private:
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    std::string path_;
    std::string tempPath_;
};

// The usual permissions of a new file the program writes for the user: 0666 without the process's
// umask. Files first created private (mkstemp, or O_EXCL with 0600) are given these once made.
mode_t NewFileMode();
// The permissions a file that replaces `target` gets: the replaced file's own when it exists, else
// NewFileMode.
mode_t ReplacementFileMode(const std::string& target);
// Gives the open file `fd`, written to replace `target`, those permissions; false (errno set) when
// they cannot be set.
bool GiveReplacementFileMode(int fd, const std::string& target);

// Replaces the file at `path` with `data` through an AtomicFile; true only when the new content is in place.
// `error`, when given, receives the errno of the failed call (0 on success).
bool AtomicWriteFile(const std::string& path, std::string_view data, int* error = nullptr);

// As AtomicWriteFile, except that a regular file that already holds exactly `data` is left as it
// is (not replaced and flushed again); true when the content is in place either way.
bool AtomicWriteFileIfChanged(const std::string& path, std::string_view data, int* error = nullptr);

// Makes `target` a further name of the file `source` (a hard link) without a moment in which
// `target` is missing: the link is made under a temporary name beside `target` (".<name>.XXXXXX")
// and renamed over it. False (errno set) when the folder takes no link; `target` is then as it was.
bool LinkUnderTemporaryName(const std::string& source, const std::string& target);
