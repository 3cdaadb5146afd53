// The Framewick program. Without arguments it shows the splash while the engine loads its plug-ins,
// then the main editor window and the new-project window. A project folder (".mfw") or project file
// (".fwd") given as the argument is opened once the editor is up; when Framewick already runs, the
// path is handed to that run instead and this one ends (0 when it was taken, 1 with the reason when
// not). `--engine-demo` runs the terminal demo of the engine (no display needed);
// `--exit-after-show` ends the program with 0 as soon as the main window is on screen;
// `--relaunch-after PID OPTION...` waits until PID has ended and starts Framewick again with the
// options (the language change's restart). `--version` prints the name and version, `--help` every
// option; both end at once with 0.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "EngineDemo.h"

#ifdef FW_WITH_WINDOW
#include <openssl/ssl.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "ProgramStartup.h"
#include "controls/CNAlert.h"
#include "shell/AppDelegate.h"
#include "shell/CurlHttpClient.h"
#include "shell/IdleMemoryTrim.h"
#include "shell/ProjectHandOver.h"
#include "shell/Relaunch.h"
#include "util/DNLogger.h"
#endif

namespace {

struct Arguments {
    bool engineDemo = false;
    bool exitAfterShow = false;
    bool help = false;
    bool version = false;
    bool relaunch = false;
    long relaunchPid = 0;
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
        } else if (std::strcmp(arg, "--version") == 0) {
            arguments.version = true;
        } else if (std::strcmp(arg, "--relaunch-after") == 0) {
            char* end = nullptr;
            const long pid = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
            if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || pid <= 0) {
                arguments.unknown = "--relaunch-after without a process number";
            } else {
                arguments.relaunch = true;
                arguments.relaunchPid = pid;
                ++i;
            }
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

// Every option the program takes, as --help prints it (the usage line alone goes with an error).
void PrintUsage(std::FILE* to, bool full) {
    std::fprintf(to, "usage: framewick [--exit-after-show] [PROJECT]\n"
                     "       framewick --engine-demo | --version | --help\n");
    if (!full) {
        return;
    }
    std::fprintf(to, "\n"
                     "A video editor. Without arguments it opens the editor and the new-project window.\n"
                     "\n"
                     "  PROJECT             a project folder (.mfw) or project file (.fwd) to open; when\n"
                     "                      Framewick already runs, the project is handed to it\n"
                     "  --exit-after-show   end with 0 as soon as the main window is on screen\n"
                     "  --engine-demo       run the engine's demo in the terminal (no display needed)\n"
                     "  --version           print the name and version and end\n"
                     "  -h, --help          print this help and end\n"
                     "\n"
                     "Options of the interface's toolkit with one dash (such as -platform NAME) pass to it.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // A write over the file-size limit fails with its error (told as a full disk is) instead of
    // ending the program with a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const Arguments arguments = ReadArguments(argc, argv);
    if (!arguments.unknown.empty()) {
        std::fprintf(stderr, "framewick: unknown option %s\n", arguments.unknown.c_str());
        PrintUsage(stderr, false);
        std::fprintf(stderr, "Try 'framewick --help' for every option.\n");
        return 2;
    }
    if (arguments.help) {
        PrintUsage(stdout, true);
        return 0;
    }
    if (arguments.version) {
        std::printf("Framewick %s\n", FW_PROGRAM_VERSION);
        return 0;
    }
    if (arguments.engineDemo) {
        return RunEngineDemo();
    }
#ifndef FW_WITH_WINDOW
    std::fprintf(stderr, "framewick: built without the interface; see --engine-demo\n");
    return 2;
#else
    OPENSSL_init_ssl(0, nullptr);
    CurlGlobalInit();  // before any thread starts
    QStringList given;
    for (int i = 1; i < argc; ++i) {
        given << QString::fromLocal8Bit(argv[i]);
    }

    if (arguments.relaunch) {
        // Only this program's own executable is started again, never a path from the arguments.
        QCoreApplication helper(argc, argv);
        return RunRelaunchHelper(QCoreApplication::applicationFilePath(),
                                 static_cast<pid_t>(arguments.relaunchPid), given);
    }

    QApplication application(argc, argv);
    PrepareProgramApplication();

    // A project for a Framewick that already runs goes to it.
    const QString handOverFolder = HandOverFolder();
    QString project;
    if (!arguments.project.empty()) {
        project = QFileInfo(QString::fromLocal8Bit(arguments.project.c_str())).absoluteFilePath();
        const HandOverResult sent = SendHandOver(handOverFolder, project);
        if (sent.connected) {
            if (sent.accepted) {
                return 0;
            }
            std::fprintf(stderr, "framewick: %s: %s\n", arguments.project.c_str(), sent.reason.toUtf8().constData());
            return 1;
        }
    }

    InstallProgramServices();

    CNAlertService alerts;
    int status = 0;
    {
        AppDelegate::Options options =
            ProgramDelegateOptions(&alerts, arguments.exitAfterShow, RelaunchOptions(given));
        AppDelegate delegate(std::move(options));

        HandOverServer server([&delegate](const QString& path) { return delegate.takeHandOver(path); });
        if (!server.listen(handOverFolder)) {
            DNRoughLog("no hand-over socket in %s", handOverFolder.toUtf8().constData());
        }

        if (!delegate.applicationDidFinishLaunching()) {
            delegate.closeWindows();
            RemoveProgramServices();
            return 1;
        }
        IdleMemoryTrim idleTrim;
        idleTrim.watchApplication();
        if (!project.isEmpty() && !delegate.openFile(project)) {
            std::fprintf(stderr, "framewick: %s is not a project folder (.mfw) or project file (.fwd)\n",
                         arguments.project.c_str());
        }
        status = QApplication::exec();
        delegate.closeWindows();
    }
    RemoveProgramServices();
    return status;
#endif
}
