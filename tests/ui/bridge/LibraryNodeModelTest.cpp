// The media library node model of the application wrapper: groups built from the engine's lists,
// the watchers that keep them in step, the effect catalogues and the media commands.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>

#include "AppWrapperFixture.h"
#include "util/NotificationCenter.h"
#include "model/GraphicItemStatus.h"
#include "resource/EffectResource.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "support/BodyFamily.h"
#include "support/MediaFixtures.h"

namespace {

class TitleEffect : public EffectResource {
public:
    TitleEffect(const std::string& uuid, const std::string& title) : EffectResource(uuid.c_str()) {
        SetTypeName("TitleEffect");
        SetTitle(title);
    }
    uint64_t GetTypeid() const override { return 0x7e57; }
    double GetDuration() override { return 1.0; }
    ObjectAttribute* GetAttribute() override { return nullptr; }
    void SetDefaultDuration(double) override {}
};

// One notification as it was posted. The pointers own nothing and a removed node may be gone
// later, so the tests compare addresses and look inside a node only while its group still holds
// it.
struct Posted {
    QString name;
    QObject* node;
    // In these tests 1 comes with an added node and 2 with a removed one.
    unsigned reason;
    QObject* parent;
};

class LibraryNodeModelTest : public AppWrapperFixture {
protected:
    void SetUp() override {
        AppWrapperFixture::SetUp();
        // The context object is the notification centre, not the fixture, so Qt will not end this
        // connection when the fixture goes. The lambda holds this, which is why TearDown has to
        // disconnect it.
        connection = QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted,
                                      &NotificationCenter::defaultCenter(),
                                      [this](const QString& name, QObject* sender, const QVariantMap& info) {
                                          // A key missing from the map gives an invalid variant,
                                          // which reads as 0 and as a null parent, so unrelated
                                          // notifications can be stored without a check.
                                          posted.push_back({name, sender, info.value("AVChangedReason").toUInt(),
                                                            info.value("MediaItemParent").value<QObject*>()});
                                      });
        media = scratch / "media";
    }
    void TearDown() override {
        // The connection is cut before the base tears the application down, so notifications
        // posted during that no longer reach this object.
        QObject::disconnect(connection);
        AppWrapperFixture::TearDown();
    }

    // Creating a project posts news of its own. Idle() lets it arrive and the list is then
    // cleared, so later counts cover just what the test does. The caller must check the result.
    bool NewDemo() {
        std::filesystem::create_directories(scratch / "work");
        const bool ok =
            wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(scratch / "work")}});
        Idle();
        posted.clear();
        return ok;
    }

    // Generates a clip (once) and copies it to each path.
    std::vector<std::string> Clips(const std::vector<std::string>& names) {
        const std::string source = scratch / "source.mp4";
        if (!std::filesystem::exists(source)) {
            // The helper returns a value, and the fatal ASSERT macros work only in functions
            // returning void, so a failure is recorded here and the function carries on.
            EXPECT_TRUE(fwtest::MakeVideoWithAudio(source));
        }
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            const std::string path = media + "/" + name;
            // A name may carry folders, as in "one/clip.mp4", and copying a file does not create
            // the folders above it.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
            paths.push_back(path);
        }
        return paths;
    }

    // The returned paths keep the order of the names. The folder part of a name matters to the
    // tests, because an import of several files names its new folder after it.
    std::vector<std::string> Pictures(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            const std::string path = media + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            EXPECT_TRUE(fwtest::MakePicture(path));
            paths.push_back(path);
        }
        return paths;
    }

    // Returns once the end callback has run and the remaining events are handled, so callers can
    // count nodes straight away. A failed wait leaves just this helper, and the calling test goes
    // on to its own checks.
    void Import(const std::vector<std::string>& paths, ILibraryNode* target = nullptr, bool recorder = false) {
        QStringList list;
        for (const std::string& path : paths) {
            list.push_back(QString::fromStdString(path));
        }
        bool ended = false;
        wrapper->loadMediaFiles(list, target, recorder, {}, {}, [&ended] { ended = true; });
        ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
        Idle();
    }

    ResourceLists* List(int index) const { return wrapper->c_app()->GetResourceLists(index); }
    // Filters the recording down to node changes and keeps their order, which the move test needs
    // to see the removal before the addition.
    std::vector<Posted> AddRemoves() const {
        std::vector<Posted> out;
        for (const Posted& p : posted) {
            if (p.name == "AVAddRemove") {
                out.push_back(p);
            }
        }
        return out;
    }

    QMetaObject::Connection connection;
    std::vector<Posted> posted;
    std::string media;
};

TEST_F(LibraryNodeModelTest, AnImportedFileBecomesANodeOfItsGroup) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    Import(Clips({"one/clip.mp4"}));
    ASSERT_EQ(1, List(CApplication::LIST_VIDEO)->GetChildCount());
    GraphicItem* resource = List(CApplication::LIST_VIDEO)->GetChild(0);
    // A single file lands directly in the list, unlike the batch of pictures in the next test,
    // which gets a folder around it.
    EXPECT_FALSE(dynamic_cast<ResourceList*>(resource) != nullptr) << "one file goes into no folder";
    const auto adds = AddRemoves();
    ASSERT_EQ(1u, adds.size());
    EXPECT_EQ(1u, adds[0].reason);
    EXPECT_EQ(wrapper->videoGroup().get(), adds[0].parent);
    auto node = qobject_cast<ILibraryNode*>(adds[0].node);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(resource, node->c_resource());
    EXPECT_EQ(LibraryNodeClass::Media, node->nodeClass());
    ASSERT_EQ(1, wrapper->videoGroup()->contents().size());
    // The notification, the group's contents and the search by path must all lead to the same
    // object. Nodes are compared by address, so a second node for the same resource would fail.
    EXPECT_EQ(node, wrapper->videoGroup()->contents()[0].get());
    EXPECT_EQ(node, wrapper->searchMediaNode(QString::fromStdString(media + "/one/clip.mp4")).get());
    EXPECT_EQ(nullptr, wrapper->searchMediaNode(QString::fromStdString(media + "/one/other.mp4")));
}

TEST_F(LibraryNodeModelTest, PicturesFromSeveralFoldersGoIntoANewFolderNamedAfterTheCommonestOne) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    // Folder A holds two of the three files and B one, so the new folder is called "A" and still
    // takes all three.
    Import(Pictures({"A/1.png", "B/2.png", "A/3.png"}));
    ResourceLists* pictures = List(CApplication::LIST_IMAGE);
    ASSERT_EQ(1, pictures->GetChildCount());
    auto* folder = dynamic_cast<ResourceList*>(pictures->GetChild(0));
    ASSERT_NE(nullptr, folder);
    EXPECT_EQ("A", folder->GetTitle());
    EXPECT_EQ(3, folder->GetChildCount());
    // A file only inside a folder is not found at the top level.
    EXPECT_EQ(nullptr, wrapper->searchMediaNode(QString::fromStdString(media + "/A/1.png")));
    ASSERT_EQ(1, wrapper->pictureGroup()->contents().size());
    auto folderNode = std::dynamic_pointer_cast<ILibraryGroup>(wrapper->pictureGroup()->contents()[0]);
    ASSERT_TRUE(folderNode);
    EXPECT_EQ(LibraryNodeKind::Folder, folderNode->kind());
    EXPECT_EQ(folder, folderNode->c_resource());
    ASSERT_EQ(3, folderNode->medias().size());
    EXPECT_EQ(LibraryNodeClass::Image, folderNode->medias()[0]->nodeClass());

    // An item moved between folders: removed from the old one, then added to the new one.
    auto* second = new ResourceList();
    second->SetTitle("Second");
    // The folder is added to the engine's list alone. That a second node appears in the group at
    // once shows that the watchers follow the engine without a new parse.
    pictures->AddChild(second);
    ASSERT_EQ(2, wrapper->pictureGroup()->contents().size());
    auto secondNode = std::dynamic_pointer_cast<ILibraryGroup>(wrapper->pictureGroup()->contents()[1]);
    ASSERT_TRUE(secondNode);
    // Forgets the import and the added folder, so exactly the two changes of the move remain to be
    // counted.
    posted.clear();
    GraphicItem* moved = folder->GetChild(0);
    // The changes are read on the next line with no waiting, so the watchers have to post them
    // during the move itself.
    moved->MoveTo(second, -1);
    const auto changes = AddRemoves();
    ASSERT_EQ(2u, changes.size());
    EXPECT_EQ(2u, changes[0].reason);
    EXPECT_EQ(folderNode.get(), changes[0].parent);
    EXPECT_EQ(1u, changes[1].reason);
    EXPECT_EQ(secondNode.get(), changes[1].parent);
    // One of the three pictures has moved: the old folder goes from 3 to 2 and the new one from 0
    // to 1, with the same resource object behind the node.
    EXPECT_EQ(2, folderNode->medias().size());
    ASSERT_EQ(1, secondNode->medias().size());
    EXPECT_EQ(moved, secondNode->medias()[0]->c_resource());
}

TEST_F(LibraryNodeModelTest, HiddenItemsGetNoNodeAtTheTopLevelButDoInsideAFolder) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    Import(Clips({"top.mp4"}));
    Import(Pictures({"F/1.png", "F/2.png"}));
    ResourceLists* videos = List(CApplication::LIST_VIDEO);
    ResourceLists* pictures = List(CApplication::LIST_IMAGE);
    ASSERT_EQ(1, videos->GetChildCount());
    ASSERT_EQ(1, pictures->GetChildCount());
    GraphicItem* top = videos->GetChild(0);
    GraphicItem* folder = pictures->GetChild(0);
    ASSERT_NE(nullptr, dynamic_cast<ResourceList*>(folder));
    ASSERT_EQ(1, wrapper->videoGroup()->contents().size());
    // Hiding a shown item takes its node away at once.
    top->SetStatusFlag(GIS_HIDDEN);
    EXPECT_EQ(0, wrapper->videoGroup()->contents().size());
    ASSERT_FALSE(AddRemoves().empty());
    EXPECT_EQ(2u, AddRemoves().back().reason);
    // The old status is combined with the new flag because AssignStatus takes the whole value.
    // Passing the flag alone would leave the item's other flags out.
    folder->GetChild(0)->AssignStatus(folder->GetChild(0)->GetStatus() | GIS_HIDDEN);

    // A fresh build: the hidden top-level item has no node, the hidden folder child has one.
    wrapper->willClearProject();
    // Drops the nodes and builds them anew from the engine's lists. The resource pointers taken
    // above stay in use afterwards, so the clearing must leave the resources themselves in place.
    wrapper->parseResourceData();
    ASSERT_NE(nullptr, wrapper->videoGroup());
    EXPECT_TRUE(wrapper->videoGroup()->contents().isEmpty());
    const auto shown = wrapper->pictureGroup()->contents();
    ASSERT_EQ(1, shown.size());
    EXPECT_EQ(folder, shown[0]->c_resource());
    EXPECT_EQ(2, std::dynamic_pointer_cast<ILibraryGroup>(shown[0])->medias().size());
    // The hidden item got no watchers: showing it again adds nothing.
    posted.clear();
    // The node went away before the rebuild and none was made since, so nothing listens to this
    // item any more and the change stays unannounced.
    top->ClearStatusFlag(GIS_HIDDEN);
    EXPECT_TRUE(AddRemoves().empty());
    // A shown item's watchers work: hiding another of the folder's children removes its node.
    folder->GetChild(1)->SetStatusFlag(GIS_HIDDEN);
    // The folder had two nodes, one of them for the child hidden before the rebuild. Hiding the
    // second child takes just its own node, so one is left.
    EXPECT_EQ(1, std::dynamic_pointer_cast<ILibraryGroup>(shown[0])->medias().size());
}

TEST_F(LibraryNodeModelTest, ARecorderImportMarksVoiceMemos) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    const std::string memo = scratch / "memo.m4a";
    ASSERT_TRUE(fwtest::MakeAudioOnly(memo));
    Import({memo}, nullptr, true);
    ResourceLists* audio = List(CApplication::LIST_AUDIO);
    ASSERT_EQ(1, audio->GetChildCount());
    // The status bit is set for the import made with the recorder argument and is absent after the
    // plain import below, so it comes from that argument and not from importing as such.
    EXPECT_TRUE(audio->GetChild(0)->HasStatusFlag(0x8000));
    ASSERT_EQ(1, wrapper->audioGroup()->contents().size());
    Import(Clips({"plain.mp4"}));
    EXPECT_FALSE(List(CApplication::LIST_VIDEO)->GetChild(0)->HasStatusFlag(0x8000));
}

TEST_F(LibraryNodeModelTest, EffectCataloguesRankTitlesAndCollectFavourites) {
    std::filesystem::create_directories(AppData());
    fwtest::WriteText(AppData() + "/config.json", "{\"config_inited\": 1, \"FavoriteResIDs\": [\"fx-Title\", \"fx-Wipe\"]}");
    families.videoEffects = std::make_unique<BodyFamily>([](CApplication* app) {
        // Makes one group per title with a single effect inside. "Wipe" gives a group "Wipe"
        // holding "fx-Wipe", which is how the identifiers in the configuration find their effects.
        auto addGroups = [](ResourceLists* list, const std::vector<std::string>& titles) {
            for (const std::string& title : titles) {
                auto* group = new ResourceList();
                group->SetTitle(title);
                group->AddChild(new TitleEffect("fx-" + title, title + " effect"));
                list->AddChild(group);
            }
        };
        addGroups(app->GetResourceLists(CApplication::LIST_TEXT_EFFECTS),
                  {"Other", "Mark", "Text", "Title", "Subtitle", "Credits Title"});
        addGroups(app->GetResourceLists(CApplication::LIST_VIDEO_TRANSITIONS), {"Wipe", "Slide"});
        // This effect is added without a group around it, so its node below is the effect itself
        // and not a folder.
        app->GetResourceLists(CApplication::LIST_AUDIO_EFFECTS)->AddChild(new TitleEffect("au-1", "Echo"));
    });
    ASSERT_TRUE(Start());

    QStringList names;
    for (const auto& group : wrapper->titleEffect()) {
        names.push_back(group->name());
    }
    // The groups were added as Other, Mark, Text, Title, Subtitle, Credits Title. Those with
    // "Title" in the name move to the front, Other drops from first to last, and Text is missing
    // because it is offered through glTitleEffect() instead.
    EXPECT_EQ((QStringList{"Favorite", "Credits Title", "Title", "Subtitle", "Mark", "Other"}), names);
    ASSERT_EQ(1, wrapper->glTitleEffect().size());
    EXPECT_EQ("Text effect", wrapper->glTitleEffect()[0]->name());

    auto titleFavourites = std::dynamic_pointer_cast<RecordingNode>(wrapper->titleEffect()[0]);
    ASSERT_TRUE(titleFavourites);
    ASSERT_EQ(1, titleFavourites->medias().size());
    EXPECT_EQ("fx-Title", titleFavourites->medias()[0]->UUID());
    EXPECT_TRUE(std::dynamic_pointer_cast<RecordingNode>(titleFavourites->medias()[0])->favorite());

    // Three entries are the favourites at index 0 followed by Wipe and Slide in the order they
    // were added. One of the two configured favourites is a transition, so that first group holds
    // one item.
    ASSERT_EQ(3, wrapper->videoTransition().size());
    EXPECT_EQ("Wipe", wrapper->videoTransition()[1]->name());
    EXPECT_EQ(1, std::dynamic_pointer_cast<ILibraryGroup>(wrapper->videoTransition()[0])->medias().size());
    ASSERT_EQ(1, wrapper->audioEffect().size());
    EXPECT_EQ(LibraryNodeClass::AudioEffect, wrapper->audioEffect()[0]->nodeClass());

    // Quit writes the favourites back, titles first.
    wrapper->terminate();
    EXPECT_EQ((QStringList{"fx-Title", "fx-Wipe"}),
              wrapper->appSetting()->getConfigureValue("FavoriteResIDs", AppConfWrapper::kStringArray).toStringList());
}

TEST_F(LibraryNodeModelTest, FilteringAppliesToGroupsOnly) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    // Two separate imports keep both files at the top level. One import of two files could put
    // them into a folder, and the filter would then see one entry.
    Import(Clips({"beach.mp4"}));
    Import(Clips({"city.mp4"}));
    const LibraryNodeList groups = wrapper->mediaNodes();
    // The upper-case text still matches "beach", so case is ignored. The 1 is the sort value that
    // the recording node reports back below.
    const LibraryNodeList filtered = wrapper->filterMediaSource(groups, "BEACH", 1, true);
    // The groups all stay in the result and the filter narrows what is inside them, so the video
    // group goes from two entries to one.
    ASSERT_EQ(groups.size(), filtered.size());
    ASSERT_EQ(1, wrapper->videoGroup()->contents().size());
    EXPECT_TRUE(wrapper->videoGroup()->contents()[0]->name().startsWith("beach"));
    EXPECT_EQ(1, std::dynamic_pointer_cast<RecordingNode>(wrapper->videoGroup())->lastSort);

    // One entry that is not a group is enough for the whole list to come back as it was.
    LibraryNodeList mixed = {wrapper->videoGroup()->medias()[0], wrapper->videoGroup()};
    const LibraryNodeList same = wrapper->filterMediaSource(mixed, "city", 0, true);
    EXPECT_EQ(mixed, same);
    EXPECT_EQ(1, wrapper->videoGroup()->contents().size()) << "nothing was filtered again";
}

TEST_F(LibraryNodeModelTest, DeletingAMediaNodeRemovesItsResourceAndNode) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(NewDemo());
    Import(Clips({"gone.mp4"}));
    // The null entry checks that a gap in the list does not stop the real node from being deleted.
    wrapper->deleteMedias({wrapper->videoGroup()->contents()[0], nullptr});
    // The engine's list is polled because the deletion may need the event loop to run before it
    // takes effect.
    ASSERT_TRUE(SpinUntil([&] { return List(CApplication::LIST_VIDEO)->GetChildCount() == 0; }));
    EXPECT_TRUE(wrapper->videoGroup()->contents().isEmpty());
    ASSERT_FALSE(AddRemoves().empty());
    EXPECT_EQ(2u, AddRemoves().back().reason);
}

}  // namespace
