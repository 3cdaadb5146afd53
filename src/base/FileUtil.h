#pragma once
// Path text, file and folder helpers. Paths are UTF-8 strings.
//
// The path-text functions never touch the file system; the others report failure as false, an empty
// string or null, and never throw (except EnumerateDirectory when handed an empty callback).

#include <cstdio>
#include <functional>
#include <string>
#include <system_error>

// ---- path text ----
std::string GetPathRoot(const std::string& path);           // "/" for an absolute path, else ""
std::string GetParentPath(const std::string& path);         // "/tmp/x/" -> "/tmp", "/tmp" -> "/", "x" -> ""
std::string GetParentPathText(const std::string& path);     // text before the last "/"
std::string GetLastPathComponent(const std::string& path);  // "/tmp/" -> "tmp", "/" -> "/"
std::string GetFileStem(const std::string& path);           // "/tmp/clip.tar.gz" -> "clip.tar"
std::string GetFileBaseName(const std::string& path);       // text after the last "/" up to its last "."
std::string GetFileExtension(const std::string& path);      // from the last "." anywhere, dot included
// `path` relative to the folder `base`, comparing whole components; `path` unchanged when the two
// only meet at the root.
std::string GetRelativePath(const std::string& path, const std::string& base);
int ComparePath(const std::string& a, const std::string& b);  // byte-wise, like strcmp

// ---- files and folders ----
bool FileExists(const std::string& path);
bool EnsureDirectory(const std::string& path);  // creates missing parents too
bool RemoveFile(const std::string& path);       // true only when nothing is left at the path
// Copies a file or a whole folder to the full new path (links followed); false when the destination
// exists or the copy fails, with the reason in `why` when given.
bool CopyFileToPath(const std::string& source, const std::string& destination, std::error_code* why = nullptr);
bool CopyFile(const std::string& source, const std::string& destination);
bool FileManagerCopyItem(const std::string& source, const std::string& destination, std::error_code* why = nullptr);
// Moves or renames a file or folder; false when the destination exists.
bool MoveFile(const std::string& source, const std::string& destination);
bool FileManagerMoveItem(const std::string& source, const std::string& destination);
std::string ReadFileToString(const std::string& path);  // "" when the file cannot be read
// Reads the whole file into `text` (sized from the file's length, so it is filled in place);
// false, with `text` empty, when the file cannot be opened or a read fails.
bool ReadWholeFile(const std::string& path, std::string& text);
// Replaces the file's content (atomically: see AtomicFile.h); true only when all of it is in place.
bool WriteStringToFile(const std::string& text, const std::string& path);
std::FILE* OpenFile(const std::string& path, const std::string& mode);

// Walks every entry below `root`, each folder before its contents, skipping hidden entries directly
// in the root (and all below them). Callbacks receive the full path.
using PathCallback = std::function<void(const std::string& fullPath)>;
void EnumerateDirectory(const std::string& root, const PathCallback& onFolder, const PathCallback& onFile);
