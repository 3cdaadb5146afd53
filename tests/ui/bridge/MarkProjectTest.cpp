// A title edited through its property wrapper in a real project: the title package loaded by the
// application from the user's plug-in folder, dropped on the timeline, edited in one undo step,
// saved, closed and opened again.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TimelineProjectFixture.h"
#include "bridge/MarkPropertyMgrWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainTimeline.h"
#include "model/TextEffectBlock.h"
#include "model/TrackBase.h"

namespace {

// The id written into the package's configure.json and the key the test looks the loaded resource
// up by, so both must use this constant.
constexpr const char* kTitleId = "fw-test-title";

class MarkProjectTest : public TimelineProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        // A title package in the user's plug-in folder, read when the application starts.
        const std::string package = AppData() + "/plugin/subtitle_effects/plain-title";
        std::filesystem::create_directories(package);
        std::ofstream(package + "/configure.json")
            << R"({"id":")" << kTitleId
            << R"(","title":{"en":"Plain title"},"group":"Basic","thumb":"thumb.png","type":"editor",)"
               R"("init":"template.json","script":"","sort":"text","resize":false,"initdur":5000,"files":[]})";
        // The char codes 72 and 105 are 'H' and 'i', the text the test expects before its edit.
        // The fsize 48 is not edited, so it must still be read after reopening.
        std::ofstream(package + "/template.json")
            << R"({"type":"editor","fragments":{"scale2":1.0,"chars":[)"
               R"({"char":72,"ffn":"Liberation Sans","fsize":48,"fcolor":4294967295,"bs":1,"bc":4278190080,"bb":2,"st":3,"ss":4,"sc":4278190335,"sb":5},)"
               R"({"char":105,"ffn":"Liberation Sans","fsize":48,"fcolor":4294967295,"bs":1,"bc":4278190080,"bb":2,"st":3,"ss":4,"sc":4278190335,"sb":5})"
               R"(],"lineSpace":3,"charSpace":1,"align":2,"angle":0.0,"x":0.25,"y":0.25,"w":0.5,"h":0.5,)"
               R"("inFlter":1,"inFlterTime":500,"outFlter":12,"outFlterTime":700}})";
        // Has to come last: both streams above are temporaries that close at the end of their
        // statement, so the package is complete on disk by now.
        StartProjects();
    }

    // The title block on the timeline and its clip as the timeline wrapper mirrors it.
    TimelineClipMirror* TitleClip() {
        // Held in the fixture, not in a local, so that the tracks and the clip pointer returned
        // below outlive this call. A second call replaces the wrapper, so take clips from the
        // latest call only.
        wrapper = std::make_unique<TimelineWrapper>(app->GetMainTimeline(), nullptr);
        wrapper->parseTimelineData();
        for (const auto& track : wrapper->tracks()) {
            auto* recording = static_cast<RecordingTrack*>(track.get());
            recording->refreshClips();
            for (TimelineClipMirror* clip : recording->contents()) {
                // The mirror is recognised by the type of the block behind it. The first match
                // wins, which is enough for a project with one title; null means none was found.
                if (dynamic_cast<TextEffectBlock*>(clip->c_pointer()) != nullptr) {
                    return clip;
                }
            }
        }
        return nullptr;
    }
};

TEST_F(MarkProjectTest, TitleEditedThroughTheWrapperIsSavedAndReadBack) {
    ASSERT_TRUE(NewProject("Titles"));
    Resource* package = app->FindEffectResource(kTitleId);
    ASSERT_NE(package, nullptr) << "the application did not load the title package";
    ASSERT_TRUE(Drop(package, 2, 1000.0));
    TimelineClipMirror* clip = TitleClip();
    ASSERT_NE(clip, nullptr);

    auto title = MarkPropertyMgrWrapper::create(nullptr, clip);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), QStringLiteral("Hi"));
    // Equals the package's initdur of 5000.
    EXPECT_EQ(title->inFilterMax(), 5000);
    // One undo step for the panel's edit.
    title->applyAttributeChanged(false);
    // The three escaped bytes are UTF-8 for U+2713, a character outside Latin-1, so a lossy
    // conversion on saving or loading would show.
    title->setText(QString::fromUtf8("Saved title \xE2\x9C\x93"));
    title->setBorderColor(QColor(255, 0, 0));
    title->setInFilterTime(1500);
    title->applyAttributeChanged(true);
    EXPECT_TRUE(app->GetMainTimeline()->GetCommandManager().CanUndo());
    title.reset();
    ASSERT_TRUE(app->SaveProject());
    Idle();

    // The timeline wrapper mirrors the open project's timeline, so it goes before the project
    // closes, and events already queued run while that timeline still exists.
    wrapper.reset();
    QCoreApplication::processEvents();
    ASSERT_TRUE(app->CloseProject());
    ASSERT_TRUE(Open(ProjectFile("Titles")));
    ASSERT_TRUE(app->IsProjectLoadSucceeded());
    // The clip found earlier belonged to the closed project; it has to be looked up again.
    TimelineClipMirror* reopened = TitleClip();
    ASSERT_NE(reopened, nullptr);
    auto again = MarkPropertyMgrWrapper::create(nullptr, reopened);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getText(), QString::fromUtf8("Saved title \xE2\x9C\x93"));
    EXPECT_EQ(again->getBorderColorI(), 0xFFFF0000u);
    EXPECT_EQ(again->getInFilterTime(), 1500);
    EXPECT_EQ(again->getTextSize(), 48u);
}

}  // namespace
