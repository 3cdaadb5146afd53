#include <gtest/gtest.h>

#include "app/UserFolders.h"
#include "text/LocalFontDB.h"

namespace {

// The process's font database is built once, over the folders it has when text is first laid out; the
// program scans the system's fonts at start, before any text. A test that lays a title out without
// naming the folders first (a title's look) would otherwise leave a database of no fonts to every
// later test of the process: the folders are named before the first test, as the program does.
class InspectorFontEnvironment : public ::testing::Environment {
public:
    void SetUp() override { LocalFontDB::setScanDirectories(SystemFontFolders()); }
};

const auto* const kInspectorFontEnvironment = ::testing::AddGlobalTestEnvironment(new InspectorFontEnvironment);

}  // namespace
