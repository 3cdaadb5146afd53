#pragma once
// Scripted stand-ins for what the library grid hands outside: modal windows (answered by a script)
// and the file manager's reveal (recorded).

#include <QDialog>
#include <QFileDialog>
#include <QStringList>

#include <functional>
#include <vector>

#include "controls/ModalRunner.h"
#include "controls/WebLinks.h"

// Answers every modal window with `answer` (Rejected unless set), after letting `script` act on it
// (choose files in an open dialog, read an alert); keeps the object names of the windows it saw.
class ScriptedModalRunner : public ModalRunner {
public:
    ScriptedModalRunner() { previous_ = InstallModalRunner(this); }
    ~ScriptedModalRunner() override { InstallModalRunner(previous_); }
    int runModal(QDialog& dialog) override {
        seen.push_back(dialog.metaObject()->className());
        if (script) {
            return script(dialog);
        }
        return QDialog::Rejected;
    }
    std::function<int(QDialog&)> script;
    std::vector<QString> seen;

private:
    ModalRunner* previous_ = nullptr;
};

class RecordingOpener : public UrlOpener {
public:
    RecordingOpener() { SetUrlOpener(this); }
    ~RecordingOpener() override { SetUrlOpener(nullptr); }
    bool openUrl(const QUrl&) override { return false; }
    void revealFiles(const QStringList& paths) override { revealed.push_back(paths); }
    std::vector<QStringList> revealed;
};
