#pragma once
// The program's rough log (DNLogger::shareRoughLog) is one per process: it opens its file in the data
// folder of its first use and keeps it open. A test that reads the log makes it here first, in a
// folder that stays until the process ends. Made inside a test's own data folder, which goes when
// that test ends, the log would write on into the removed file while later tests of the same process
// read a fresh one at its path.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "util/DNLogger.h"

namespace fwtest {

inline DNLogger& ProcessRoughLog() {
    struct Folder {
        std::string path = TestTmpDir() + "/rough-log-" + std::to_string(getpid());
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    static DNLogger& log = []() -> DNLogger& {
        ScopedEnv data("XDG_DATA_HOME", folder.path.c_str());
        return DNLogger::shareRoughLog();
    }();
    return log;
}

}  // namespace fwtest
