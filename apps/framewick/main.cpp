// The Framewick program. Without arguments it opens the main editor window; a project folder or file
// given as the argument is opened once the window is up. `--engine-demo` runs the terminal demo of
// the engine instead (no display needed); `--exit-after-show` ends the program with 0 as soon as the
// window is on screen.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "EngineDemo.h"

#ifdef FW_WITH_WINDOW
#include <QApplication>
#include <QLocale>
#include <QStyleFactory>

#include "LaunchDelegate.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/AppInfo.h"
#include "controls/CNAlert.h"
#include "library/AppNodeFactory.h"
#include "shell/VideoEditorWndController.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/MainThread.h"
#include "util/UiLanguage.h"
#endif

namespace {

struct Arguments {
    bool engineDemo = false;
    bool exitAfterShow = false;
    bool help = false;
    std::string project;
    std::string unknown;
};

Arguments ReadArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--engine-demo") == 0) {
            arguments.engineDemo = true;
        } else if (std::strcmp(arg, "--exit-after-show") == 0) {
            arguments.exitAfterShow = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            arguments.help = true;
        } else if (arg[0] == '-') {
            // Qt's own options (-platform, ...) are left to QApplication.
            if (std::strncmp(arg, "--", 2) == 0) {
                arguments.unknown = arg;
            }
        } else if (arguments.project.empty()) {
            arguments.project = arg;
        }
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments = ReadArguments(argc, argv);
    if (arguments.help || !arguments.unknown.empty()) {
        if (!arguments.unknown.empty()) {
            std::fprintf(stderr, "framewick: unknown option %s\n", arguments.unknown.c_str());
        }
        std::printf("usage: framewick [--exit-after-show] [project]\n       framewick --engine-demo\n");
        return arguments.help ? 0 : 2;
    }
    if (arguments.engineDemo) {
        return RunEngineDemo();
    }
#ifndef FW_WITH_WINDOW
    std::fprintf(stderr, "framewick: built without the interface; see --engine-demo\n");
    return 2;
#else

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framewick"));
    QApplication::setOrganizationName(QStringLiteral("Morvanta"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(VideoEditorWndController::DarkPalette());
    SettleUILanguage(UserDefaults(), QLocale::system().name());
    RecordInstallDates();
    InstallMainThreadDispatcher();
    InstallLibraryNodeFactory();  // before the bridge reads the catalogues
    InstallTimelineObjectFactory();  // before a project's timeline is mirrored
    InstallTimelineBookmarkMaker();  // its bookmark mirrors are the ruler's bookmark wrappers

    CNAlertService alerts;
    LaunchDelegate delegate(arguments.exitAfterShow);
    VideoEditorAppWrapper::Options options;
    options.name = QStringLiteral("Framewick");
    options.alerts = &alerts;
    std::unique_ptr<VideoEditorAppWrapper> app = VideoEditorAppWrapper::create(&delegate, std::move(options));
    if (!app) {
        std::fprintf(stderr, "framewick: the engine could not start\n");
        RemoveMainThreadDispatcher();
        return 1;
    }
    delegate.setApp(app.get());
    if (!arguments.project.empty()) {
        app->setProjURLToOpen(QString::fromLocal8Bit(arguments.project.c_str()));
    }
    const int status = QApplication::exec();
    delegate.closeWindow();
    app.reset();
    RemoveMainThreadDispatcher();
    return status;
#endif
}
