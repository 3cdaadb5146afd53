// The whole path at the bridge: a new project, a generated clip imported through the library
// model, dropped on the timeline, saved with waiting, and opened again by a fresh wrapper.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "AppWrapperFixture.h"
#include "app/ProjectJson.h"
#include "util/NotificationCenter.h"
#include "bridge/TimelineWrapper.h"
#include "model/BlockBase.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "support/MediaFixtures.h"

namespace {

// Takes one project through its life with a real engine: create, import a clip, drop it on the
// timeline, save, and open it again in a second wrapper. Each stage relies on the one before, so
// its conditions are asserted before the test goes on. The timeline is serialized to text after
// the save and again after the reopening, and the two must be equal. Both helpers go through the
// current wrapper, so they work before and after it is replaced.
class ProjectMilestoneTest : public AppWrapperFixture {
protected:
    std::string TimelineJson() {
        rapidjson::Document doc;
        doc.SetObject();
        return WriteJsonText(wrapper->c_app()->GetMainTimeline()->Serialization(doc));
    }
    VideoTrack* MainTrack() { return wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack(); }
};

TEST_F(ProjectMilestoneTest, CreateImportDropSaveAndReopen) {
    ASSERT_TRUE(Start());
    const std::string work = scratch / "work";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(work)}}));
    Idle();
    const std::string folder = work + "/Demo.mfw";
    ASSERT_TRUE(std::filesystem::is_regular_file(folder + "/Demo.fwd"));
    ASSERT_NE(nullptr, wrapper->timeline());

    const std::string clip = scratch / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeMilestoneClip(clip));
    std::vector<QObject*> added;
    auto connection = QObject::connect(
        &NotificationCenter::defaultCenter(), &NotificationCenter::posted, wrapper.get(),
        [&added](const QString& name, QObject* sender, const QVariantMap& info) {
            // Posts with other names or reasons are ignored, so the list holds just the additions.
            if (name == "AVAddRemove" && info.value("AVChangedReason").toUInt() == 1) {
                added.push_back(sender);
            }
        });
    bool ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(clip)}, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    // The lambda writes to a local vector; disconnecting also keeps later posts from the drag and
    // save out of it.
    QObject::disconnect(connection);
    ASSERT_EQ(1u, added.size()) << "one AVAddRemove for the one file";
    ASSERT_EQ(1, wrapper->videoGroup()->contents().size());
    const std::shared_ptr<ILibraryNode> node = wrapper->videoGroup()->contents()[0];
    EXPECT_EQ(node.get(), added[0]) << "the notification carries the new node";

    TimelineWrapper* timeline = wrapper->timeline();
    // The drag runs as begin, update and end, with the same node given at both ends; the update
    // supplies the position for the drop.
    ASSERT_TRUE(timeline->dragResourceBegin({node}));
    ASSERT_TRUE(timeline->dragUpdatePoistion(0.5, 0));
    ASSERT_TRUE(timeline->dragEnd({node}));
    ASSERT_EQ(1, MainTrack()->GetChildCount());
    auto* block = dynamic_cast<BlockBase*>(MainTrack()->GetChild(0));
    ASSERT_NE(nullptr, block);
    // The block must span the clip's length, with 1999 to 2001 accepted.
    EXPECT_NEAR(2000.0, block->GetDuration(), 1.0);
    EXPECT_TRUE(wrapper->needSaveProject());

    ASSERT_TRUE(wrapper->saveProject(true));
    EXPECT_FALSE(wrapper->needSaveProject());
    // Taken while the first wrapper still lives, as the timeline goes with it.
    const std::string saved = TimelineJson();

    // The first wrapper is released before Start makes the next, so what is found later must come
    // from disk.
    wrapper.reset();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(folder)));
    // Creating the project recorded no load end that the test relies on; this wait is for the one
    // from openProject.
    ASSERT_TRUE(SpinUntil([&] { return !loadDelegate.finished.empty(); }, 60000));
    Idle();
    EXPECT_TRUE(loadDelegate.finished.back());
    EXPECT_EQ(saved, TimelineJson());
    ASSERT_EQ(1, MainTrack()->GetChildCount());
    EXPECT_NEAR(2000.0, dynamic_cast<BlockBase*>(MainTrack()->GetChild(0))->GetDuration(), 1.0);
    ASSERT_EQ(1, wrapper->videoGroup()->contents().size());
    // Loading fills the lists and tracks, but that must not count as a change by the user.
    EXPECT_FALSE(wrapper->needSaveProject());
}

}  // namespace
