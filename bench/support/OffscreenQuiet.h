#pragma once
// Keeps the headless session's notices out of a Qt benchmark's output, so that it prints only its
// figures: a private runtime folder when the session has none (Qt's standard paths ask for one),
// and the offscreen platform's notices of what it cannot do ("This plugin does not support ...")
// dropped. Every other message goes where Qt sends it. Call before the application object is made.

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fwbench {

namespace offscreenquiet {

inline QtMessageHandler& Previous() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    if (Previous() != nullptr) {
        Previous()(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// The private runtime folder, removed when the benchmark ends.
struct RuntimeFolder {
    std::string path;
    ~RuntimeFolder() {
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
};

}  // namespace offscreenquiet

inline void QuietOffscreenSession() {
    static offscreenquiet::RuntimeFolder runtime;
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if ((set == nullptr || *set == '\0') && runtime.path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fw-bench-runtime-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {  // made 0700, as a runtime folder must be
            runtime.path = pattern;
            setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
        }
    }
    if (offscreenquiet::Previous() == nullptr) {
        offscreenquiet::Previous() = qInstallMessageHandler(&offscreenquiet::Filter);
    }
}

}  // namespace fwbench
