// The program's rough log is one per process, opened in the data folder of its first use and kept
// open. The program's code writes to it as it runs, in any test; made first inside a test's own data
// folder, which goes when that test ends, it would write on into the removed file, and the tests
// that read it later would find nothing at its path. It is made before the first test instead, in the
// folder the readers use.

#include <gtest/gtest.h>

#include "support/ProcessRoughLog.h"

namespace {

class ShellRoughLogEnvironment : public ::testing::Environment {
public:
    void SetUp() override { fwtest::ProcessRoughLog(); }
};

[[maybe_unused]] ::testing::Environment* const kShellRoughLogEnvironment =
    ::testing::AddGlobalTestEnvironment(new ShellRoughLogEnvironment);

}  // namespace
