#pragma once
// Stand-ins for what the project windows ask of a person: a modal runner that answers from a script
// (and can act on the window first), and open panels that answer chosen paths.

#include <QDialog>
#include <QTextEdit>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "controls/CNAlert.h"
#include "controls/ModalRunner.h"
#include "controls/WebLinks.h"
#include "shell/ProjectFilePanels.h"

// Answers each modal window with the next scripted step: a code, or an action run on the window
// (whose own done() code is then answered). Unscripted windows answer `fallback`.
class ScriptedModalRunner : public ModalRunner {
public:
    struct Step {
        int code = 1000;
        std::function<int(QDialog&)> act;
    };
    ScriptedModalRunner() { previous_ = InstallModalRunner(this); }
    ~ScriptedModalRunner() override { InstallModalRunner(previous_); }

    int runModal(QDialog& dialog) override {
        names.push_back(dialog.objectName());
        if (auto* alert = qobject_cast<CNAlert*>(&dialog)) {
            alert->setupContentIfNeeded();
            messages.push_back(alert->messageView()->toPlainText());
            informative.push_back(alert->informationView()->toPlainText());
        } else {
            messages.emplace_back();
            informative.emplace_back();
        }
        if (steps.empty()) {
            return fallback;
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        return step.act ? step.act(dialog) : step.code;
    }

    std::deque<Step> steps;
    int fallback = 1000;
    std::vector<QString> names;
    std::vector<QString> messages;
    std::vector<QString> informative;

private:
    ModalRunner* previous_ = nullptr;
};

class StandInPanels : public ProjectFilePanels {
public:
    StandInPanels() { SetProjectFilePanels(this); }
    ~StandInPanels() override { SetProjectFilePanels(nullptr); }
    QString chooseProject(QWidget*) override {
        ++projectAsks;
        return project;
    }
    QString chooseFolder(QWidget*, const QString& start) override {
        lastStart = start;
        return folder;
    }
    QString project;
    QString folder;
    QString lastStart;
    int projectAsks = 0;
};

// Keeps what the interface asked the file manager to show; opens no link. Installed while it lives.
class RevealRecorder : public UrlOpener {
public:
    RevealRecorder() { SetUrlOpener(this); }
    ~RevealRecorder() override { SetUrlOpener(nullptr); }
    bool openUrl(const QUrl&) override { return false; }
    void revealFiles(const QStringList& paths) override { revealed << paths; }
    QStringList revealed;
};
