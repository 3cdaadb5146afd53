#pragma once
// The export windows over the real bridge: an application wrapper with a project, generated clips
// imported and put on the timeline, the timeline's real track wrappers, and export services that
// answer the windows' questions from a script and record the sound, reveal and shutdown requests.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTextEdit>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bridge/AppConfWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "controls/CNAlert.h"
#include "library/AppNodeFactory.h"
#include "library/ExportServices.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "support/MediaFixtures.h"
#include "timeline/TimelineObjectFactory.h"
#include "timeline/TimelineTrackWrapper.h"
#include "ui/bridge/AppWrapperFixture.h"

// Answers questions from a script (1000 when none is left) and records what the windows asked for.
class ScriptedExportServices : public ExportServices {
public:
    ScriptedExportServices() { SetExportServices(this); }
    ~ScriptedExportServices() override { SetExportServices(nullptr); }

    int runModal(CNAlert& alert) override {
        messages.push_back(alert.messageView()->toPlainText());
        informatives.push_back(alert.informationView()->toPlainText());
        if (!hooks.empty()) {
            auto hook = std::move(hooks.front());
            hooks.pop_front();
            return hook(alert);
        }
        if (answers.empty()) {
            return 1000;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void beginSheet(CNAlert* alert, QWidget*) override {
        sheets.push_back(alert->messageView()->toPlainText());
        delete alert;
    }
    void chooseFolder(QWidget*, const QString&, std::function<void(const QString&)> chosen) override {
        if (!folderAnswer.isEmpty()) {
            chosen(folderAnswer);
        }
    }
    void playFinishSound() override { ++sounds; }
    void revealFiles(const QStringList& paths) override { reveals.push_back(paths); }
    int shutDown() override {
        ++shutdowns;
        return 0;
    }
    void openGuideLink(const QString& link) override { links.push_back(link); }

    std::deque<int> answers;
    // Run in place of an answer, first come first served: they answer themselves.
    std::deque<std::function<int(CNAlert&)>> hooks;
    QString folderAnswer;
    std::vector<QString> messages;
    std::vector<QString> informatives;
    std::vector<QString> sheets;
    std::vector<QStringList> reveals;
    std::vector<QString> links;
    int sounds = 0;
    int shutdowns = 0;
};

class ExportWindowFixture : public AppWrapperFixture {
protected:
    void SetUp() override {
        AppWrapperFixture::SetUp();
        InstallLibraryNodeFactory();
        InstallTimelineObjectFactory();
        out = scratch / "out";
        std::filesystem::create_directories(out);
    }
    void TearDown() override {
        QCoreApplication::processEvents();
        AppWrapperFixture::TearDown();
    }

    // A started wrapper with a project `name`; the output folder setting points at out/.
    void StartProject(const QString& name = QStringLiteral("Proj")) {
        ASSERT_TRUE(Start());
        std::filesystem::create_directories(scratch / "work");
        ASSERT_TRUE(wrapper->newProject(
            {{"name", name}, {"path", QString::fromStdString(scratch / "work")}, {"framerate", 25}}));
        Idle();
        conf()->setConfigureValue(QString::fromStdString(out), QStringLiteral("ProjectOutputPath"));
    }
    AppConfWrapper* conf() { return wrapper->appSetting(); }
    TimelineWrapper* timeline() { return wrapper->timeline(); }

    // Imports the file and drops it at `ms` (the engine picks the track by the media's kind).
    void ImportAndDrop(const std::string& path, double ms = 0.0) {
        bool ended = false;
        wrapper->loadMediaFiles({QString::fromStdString(path)}, nullptr, false, {}, {}, [&ended] { ended = true; });
        ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
        Idle();
        const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(path));
        ASSERT_TRUE(node != nullptr) << path;
        ASSERT_TRUE(timeline()->dragResourceBegin({node}));
        timeline()->dragUpdatePoistion(0.5, ms);
        ASSERT_TRUE(timeline()->dragEnd({node}));
        Idle();
    }
    // A 320x240, 25 fps testsrc2 clip of `seconds` with a tone, on the main track at 0.
    void PutClip(double seconds) {
        const std::string path = scratch / ("clip" + std::to_string(++clips) + ".mp4");
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "testsrc2=size=320x240:rate=25:duration=" + std::to_string(seconds), "-f",
                                       "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" +
                                       std::to_string(seconds), "-ac", "2", "-c:v", "libx264", "-preset",
                                       "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path}));
        ImportAndDrop(path);
    }

    // The title of `list`'s items.
    static std::vector<std::string> Items(const QComboBox* list) {
        std::vector<std::string> items;
        for (int i = 0; i < list->count(); ++i) {
            items.push_back(list->itemText(i).toStdString());
        }
        return items;
    }

    ScriptedExportServices services;
    std::string out;
    int clips = 0;
};
