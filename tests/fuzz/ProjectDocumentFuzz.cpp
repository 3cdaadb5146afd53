// Fuzzes the project reader: the bytes are a project file, opened as a user opens one. Whatever they hold, the load must end (LP_LOAD_PROJECT_END) without touching memory it
// does not own, and the project must close again. The same bytes also go through the project
// record and environment readers directly.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/CMacApplication.h"
#include "app/EnvironmentInfo.h"
#include "app/ProjectInfo.h"
#include "base/JsonReader.h"

namespace {

const std::string& Root() {
    static const std::string root = std::filesystem::temp_directory_path() / "fw_fuzz_project";
    return root;
}

CMacApplication* Application() {
    static CMacApplication* app = [] {
        const std::string& root = Root();
        std::filesystem::create_directories(root + "/prefix/share/framewick");
        std::filesystem::create_directories(root + "/F.mfw");
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        CMacApplication::BridgeHooks hooks;
        hooks.installPrefix = root + "/prefix";
        auto* made = new CMacApplication("FramewickFuzz", hooks, {});
        made->Init(true);
        while (made->IsLoading()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return made;
    }();
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document doc;
    if (ParseJson(text, doc).ok) {
        ProjectInfo info;
        info.Deserialization(doc);
        MyEnvironmentInfo environment;
        environment.Deserialization(doc);
    }
    CMacApplication* app = Application();
    const std::string file = Root() + "/F.mfw/F.fwd";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    app->OpenProject(file);
    app->JoinProjectThreads();
    app->CloseProject();
    return 0;
}
