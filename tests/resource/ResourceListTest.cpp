/*
 * Checks catalogues that hold media either directly or, when they have a proxy map, through
 * proxies that link to the media. The map records for each media file the set of its proxies and
 * is shared by a catalogue and its folders, so adding, moving, merging and grouping must keep the
 * lists and the map in step. Saving writes proxies as links with the ids of the media, and reading
 * resolves those ids through a media index. The map and the index must therefore be set before a
 * catalogue is read.
 */
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "model/TempBlock.h"
#include "support/LogCapture.h"
#include "support/ProbedMediaFile.h"
#include "resource/MediaFileScapegoat.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "resource/ScapegoatMap.h"

namespace {

using Tracks = std::vector<std::unique_ptr<CTrack>>;

// Writes compact JSON with the members in the order they were added, so a test can compare the
// whole text.
std::string ToText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// A single frame (0.04 s at 25 fps) makes the resource a picture. The pointer is released because
// AddChild takes a raw one.
ProbedMediaFile* NewPicture(const std::string& path) {
    return ProbedMediaFile::Make(path, -1,
                                 [](Tracks& t) {
                                     t.push_back(ProbedMediaFile::Video(0, 0.04, {25, 1}));
                                 })
        .release();
}

// An image catalogue with its own proxy map, as the application sets it up.
class ImageCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue_.SetTitle("image");
        // Null does not mean "no map" here: the catalogue has one after this call, as the uses of
        // GetScapegoatMap show. A list that never gets this call works without proxies, see
        // PlainCatalogue.
        catalogue_.SetScapegoatMap(nullptr);
        catalogue_.SetMediaIndex(&index_);
    }
    // Empties the list first and its map second, the order the round trip test also uses for the
    // catalogue it reads.
    void TearDown() override {
        catalogue_.Clear();
        catalogue_.GetScapegoatMap()->Clear();
    }

    MediaFileScapegoat* ProxyAt(GraphicItem* list, int index) {
        // The cast gives null for a child that is not a proxy, such as a folder, so a wrong index
        // shows up as a null pointer.
        return dynamic_cast<MediaFileScapegoat*>(list->GetChild(index));
    }

    ResourceLists catalogue_;
    ResourceListBase::MediaIndex index_;
};

TEST_F(ImageCatalogueTest, AddingMediaMakesOneProxyPerList) {
    ProbedMediaFile* photo = NewPicture("/p/photo.png");
    ASSERT_TRUE(catalogue_.AddChild(photo));
    ASSERT_EQ(1, catalogue_.GetChildCount());
    MediaFileScapegoat* proxy = ProxyAt(&catalogue_, 0);
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(photo, proxy->GetLinked());
    EXPECT_TRUE(proxy->HasStatusFlag(0x1000));
    // The proxy needs an id of its own because one media file can have several proxies, one in
    // each list.
    EXPECT_NE(photo->GetUuid(), proxy->GetUuid());
    // Forwarded questions.
    EXPECT_EQ(photo->GetTypeid(), proxy->GetTypeid());
    EXPECT_EQ(photo->GetTrackCount(), proxy->GetTrackCount());
    EXPECT_STREQ(photo->GetPath(), proxy->GetPath());
    EXPECT_DOUBLE_EQ(photo->GetDuration(), proxy->GetDuration());
    EXPECT_FALSE(proxy->IsTimeBased());

    // The same picture again: the hidden entry comes back, marked new, at the end; nothing added.
    ProbedMediaFile* other = NewPicture("/p/other.png");
    // A second picture makes the reordering visible: the proxy stands at 0 before the photo is
    // added again and at 1 after it.
    catalogue_.AddChild(other);
    proxy->SetStatusFlag(GIS_HIDDEN);
    proxy->ClearStatusFlag(0x1000);
    ASSERT_TRUE(catalogue_.AddChild(photo));
    EXPECT_EQ(2, catalogue_.GetChildCount());
    EXPECT_EQ(proxy, ProxyAt(&catalogue_, 1));
    EXPECT_FALSE(proxy->HasStatusFlag(GIS_HIDDEN));
    EXPECT_TRUE(proxy->HasStatusFlag(0x1000));
    EXPECT_EQ(2, catalogue_.GetItemCount());

    // In a folder of the same catalogue: a second proxy, not new.
    auto* folder = new ResourceList(2);
    // Adding the folder gives it the catalogue's map. This must come before the photo is added to
    // it, or the second proxy would not be recorded next to the first.
    catalogue_.AddChild(folder);
    EXPECT_EQ(catalogue_.GetScapegoatMap(), folder->GetScapegoatMap());
    folder->AddChild(photo);
    MediaFileScapegoat* second = ProxyAt(folder, 0);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(proxy->GetUuid(), second->GetUuid());
    EXPECT_FALSE(second->HasStatusFlag(0x1000));
    EXPECT_EQ(2u, catalogue_.GetScapegoatMap()->Entries()[photo].size());
    // Three proxies exist by now, two in the catalogue and one in the folder, but they link to two
    // pictures.
    EXPECT_EQ(2, catalogue_.GetItemCount());  // linked media, not proxies
}

TEST_F(ImageCatalogueTest, ProxyWritesOnlyItsLink) {
    ProbedMediaFile* photo = NewPicture("/p/photo.png");
    catalogue_.AddChild(photo);
    MediaFileScapegoat* proxy = ProxyAt(&catalogue_, 0);
    // The new title and the selection must not appear in the text below: a link holds its type,
    // the id of the media and its own id.
    proxy->SetTitle("Renamed");
    proxy->SetStatusFlag(GIS_SELECTED);
    rapidjson::Document doc;
    EXPECT_EQ(
        "{\"type\":\"link\",\"resid\":\"" + photo->GetUuid() + "\",\"uuid\":\"" + proxy->GetUuid() + "\"}",
        ToText(proxy->Serialization(doc)));

    rapidjson::Document link;
    link.Parse("{\"type\":\"link\",\"uuid\":\"ABC\"}");
    // Without "resid" the read fails before anything is taken over, so the proxy keeps its old id.
    EXPECT_EQ(-1, proxy->Deserialization(link));
    EXPECT_NE("ABC", proxy->GetUuid());
    link.Parse("{\"type\":\"link\",\"resid\":\"X\",\"uuid\":\"ABC\"}");
    // The proxy accepts an id that no index knows. Finding the media is the task of the list that
    // reads the link.
    EXPECT_EQ(0, proxy->Deserialization(link));
    EXPECT_EQ("ABC", proxy->GetUuid());
}

TEST_F(ImageCatalogueTest, BlocksOfAProxyCountOnBoth) {
    ProbedMediaFile* photo = NewPicture("/p/photo.png");
    catalogue_.AddChild(photo);
    MediaFileScapegoat* proxy = ProxyAt(&catalogue_, 0);
    {
        // A block refers to its resource from construction to destruction. The inner scope ends
        // the block, so both counts can be seen to return to zero.
        TempBlock block(proxy);
        EXPECT_FALSE(proxy->IsUnreferenced());
        EXPECT_FALSE(photo->IsUnreferenced());
    }
    EXPECT_TRUE(proxy->IsUnreferenced());
    EXPECT_TRUE(photo->IsUnreferenced());
}

TEST_F(ImageCatalogueTest, MoveWithoutItsMediaInTheMapIsRefused) {
    ProbedMediaFile* photo = NewPicture("/p/photo.png");
    catalogue_.AddChild(photo);
    MediaFileScapegoat* proxy = ProxyAt(&catalogue_, 0);
    auto* folder = new ResourceList(1);
    // A copy of the set, taken before the entry is erased and put back at the end, so that
    // TearDown finds the map complete.
    catalogue_.AddChild(folder);
    // The entry vanishes from the map (as after a broken load): the move is refused, nothing moves.
    ScapegoatMap::ProxySet proxies = catalogue_.GetScapegoatMap()->Entries()[photo];
    catalogue_.GetScapegoatMap()->Entries().erase(photo);
    LogCapture log;
    EXPECT_FALSE(proxy->MoveToList(folder));
    // The warning names the proxy by its title, which is the file name without folder and
    // extension.
    EXPECT_TRUE(log.Has(LOG_WARN, "unable to move resource (photo)"));
    EXPECT_EQ(&catalogue_, proxy->GetParent());
    catalogue_.GetScapegoatMap()->Entries()[photo] = proxies;
}

TEST_F(ImageCatalogueTest, ShowingAHiddenEntryShowsItsFolder) {
    auto* folder = new ResourceList(1);
    catalogue_.AddChild(folder);
    folder->AddChild(NewPicture("/p/photo.png"));
    MediaFileScapegoat* proxy = ProxyAt(folder, 0);
    folder->SetStatusFlag(GIS_HIDDEN);
    proxy->SetStatusFlag(GIS_HIDDEN | GIS_SELECTED);
    // Clearing another flag must leave the folder hidden, although the proxy itself is hidden too.
    // What shows the folder is the clearing of GIS_HIDDEN.
    proxy->ClearStatusFlag(GIS_SELECTED);
    EXPECT_TRUE(folder->HasStatusFlag(GIS_HIDDEN));
    proxy->ClearStatusFlag(GIS_HIDDEN);
    EXPECT_FALSE(folder->HasStatusFlag(GIS_HIDDEN));
}

TEST_F(ImageCatalogueTest, MovingIntoAFolderMergesEntriesOfTheSameMedia) {
    ProbedMediaFile* photo = NewPicture("/p/photo.png");
    auto* source = new ResourceList(1);
    auto* target = new ResourceList(1);
    catalogue_.AddChild(source);
    catalogue_.AddChild(target);
    source->AddChild(photo);
    target->AddChild(photo);
    MediaFileScapegoat* moving = ProxyAt(source, 0);
    MediaFileScapegoat* staying = ProxyAt(target, 0);

    TempBlock placed(staying);
    // Registers the block with the proxy that is about to be replaced. The merge has to hand this
    // use over to the arriving proxy.
    staying->AddUsingBlock(&placed);
    EXPECT_FALSE(moving->MoveToList(source));  // its own folder

    ASSERT_TRUE(moving->MoveToList(target));
    ASSERT_EQ(1, target->GetChildCount());
    // The arriving proxy takes the place of the one already in the folder, and the block placed
    // from the old one now points to it.
    EXPECT_EQ(moving, ProxyAt(target, 0));
    EXPECT_EQ(moving, placed.GetResource());
    EXPECT_TRUE(moving->IsInUse());
    // The set shrinks from two proxies to one, so the replaced one is no longer recorded for the
    // photo.
    EXPECT_EQ(1u, catalogue_.GetScapegoatMap()->Entries()[photo].size());
    // The emptied folder is gone; the catalogue keeps the target.
    EXPECT_EQ(1, catalogue_.GetChildCount());
    EXPECT_EQ(target, catalogue_.GetChild(0));
    // The block is a local and ends with this function, before TearDown clears the catalogue.
    // Without this call the proxy would keep a pointer to a block that is gone.
    moving->RemoveUsingBlock(&placed);
}

TEST_F(ImageCatalogueTest, GroupAndUngroup) {
    ProbedMediaFile* photos[3] = {NewPicture("/p/a.png"), NewPicture("/p/b.png"), NewPicture("/p/c.png")};
    for (ProbedMediaFile* photo : photos) {
        catalogue_.AddChild(photo);
    }
    auto* existing = new ResourceList(1);
    // Takes the default name, so the folder made by GroupItems has to move on to "New list 1".
    existing->SetTitle("New list");
    catalogue_.AddChild(existing);
    // A set of pointers has no dependable order, so the checks below look at the number of entries
    // in the group and not at their sequence.
    std::set<GraphicItem*> selected = {ProxyAt(&catalogue_, 0), ProxyAt(&catalogue_, 1),
                                       ProxyAt(&catalogue_, 2)};
    // A null target asks for a new folder. It is added at the end, after the existing one, which
    // moves up to index 0 as the three pictures leave.
    catalogue_.GroupItems(selected, nullptr);

    ASSERT_EQ(2, catalogue_.GetChildCount());
    auto* group = dynamic_cast<ResourceList*>(catalogue_.GetChild(1));
    ASSERT_NE(nullptr, group);
    EXPECT_EQ("New list 1", group->GetTitle());
    EXPECT_EQ(3, group->GetChildCount());
    EXPECT_EQ(catalogue_.GetScapegoatMap(), group->GetScapegoatMap());

    // Ungroup: the entries go back to the catalogue and the empty folder disappears.
    std::set<GraphicItem*> entries;
    // Collects the entries before anything moves, because GroupItems takes them out of the group
    // that this loop walks through.
    for (int i = 0; i < group->GetChildCount(); ++i) {
        entries.insert(group->GetChild(i));
    }
    LogCapture log;
    entries.insert(existing);  // an empty folder: nothing to move
    catalogue_.GroupItems(entries, &catalogue_);
    // Three pictures and the folder that was empty from the start make 4. The group is removed
    // because the move emptied it, while the other folder stays.
    EXPECT_EQ(4, catalogue_.GetChildCount());
    EXPECT_EQ(existing, catalogue_.GetChild(0));
}

TEST(ResourceListNameTest, UniqueNames) {
    struct Case {
        std::vector<std::string> folders;
        const char* wanted;
        const char* expected;
    };
    // An empty wish stands for "New list". The bare name is tried first, then 1, 2 and so on until
    // one is free: with "Trip", "Trip 1" and "Trip 3" taken, the gap at 2 is used.
    const Case cases[] = {
        {{"New list", "New list 1"}, "", "New list 2"},
        {{"New list 1"}, "", "New list"},
        {{}, "", "New list"},
        {{"Trip", "Trip 1", "Trip 3"}, "Trip", "Trip 2"},
    };
    for (const Case& c : cases) {
        ResourceLists list;
        for (const std::string& title : c.folders) {
            auto* folder = new ResourceList(1);
            folder->SetTitle(title);
            list.AddChild(folder);
        }
        EXPECT_EQ(c.expected, list.MakeUniqueListName(c.wanted)) << c.wanted;
    }
}

TEST_F(ImageCatalogueTest, ProjectRoundTrip) {
    ProbedMediaFile* shown = NewPicture("/p/shown.png");
    ProbedMediaFile* hidden = NewPicture("/p/hidden.png");
    catalogue_.AddChild(shown);
    auto* folder = new ResourceList(3);
    folder->SetTitle("Portraits");
    catalogue_.AddChild(folder);
    folder->AddChild(hidden);
    ProxyAt(folder, 0)->SetStatusFlag(GIS_HIDDEN);

    rapidjson::Document doc;
    rapidjson::Value saved = catalogue_.Serialization(doc);
    ASSERT_TRUE(saved["scapegoat"].IsArray());
    ASSERT_EQ(1u, saved["scapegoat"].Size());  // media whose proxies are all hidden are left out
    EXPECT_EQ(shown->GetUuid(), saved["scapegoat"][0]["uuid"].GetString());
    // The folder itself is still written although its one entry is hidden, so its title and
    // orientation survive.
    ASSERT_EQ(2u, saved["subitems"].Size());
    EXPECT_FALSE(saved["subitems"][1].HasMember("subitems"));  // its only entry is hidden
    EXPECT_EQ(3, saved["subitems"][1]["orientation"].GetInt());

    // Read back into a fresh catalogue whose media index knows the linked media.
    ResourceLists loaded;
    loaded.SetScapegoatMap(nullptr);
    // A different object with the same path and therefore the same id. The link must resolve to
    // this one, which shows that reading goes through the index.
    ResourceListBase::MediaIndex index = {{shown->GetUuid(), NewPicture("/p/shown.png")}};
    loaded.SetMediaIndex(&index);
    ASSERT_EQ(0, loaded.Deserialization(saved));
    ASSERT_EQ(2, loaded.GetChildCount());
    auto* link = dynamic_cast<MediaFileScapegoat*>(loaded.GetChild(0));
    ASSERT_NE(nullptr, link);
    // The proxy's own id survives the round trip, not just the id of its media.
    EXPECT_EQ(ProxyAt(&catalogue_, 0)->GetUuid(), link->GetUuid());
    EXPECT_EQ(index.begin()->second, link->GetLinked());
    EXPECT_EQ(1u, loaded.GetScapegoatMap()->Entries()[link->GetLinked()].size());
    auto* readFolder = dynamic_cast<ResourceList*>(loaded.GetChild(1));
    ASSERT_NE(nullptr, readFolder);
    EXPECT_EQ(3, readFolder->GetOrientation());
    // Entries that come from a project do not mark the catalogue as new, unlike media added by
    // AddChild, whose proxies get this flag.
    EXPECT_FALSE(loaded.HasStatusFlag(0x1000));
    loaded.Clear();
    loaded.GetScapegoatMap()->Clear();

    // A link that cannot be resolved fails the read; a folder without orientation is an ordinary one.
    rapidjson::Document bad;
    // The folder stands before the broken link, so it has been read when the link fails, and it
    // can still be examined afterwards.
    bad.Parse(
        "{\"title\":\"image\",\"type\":\"ResourceLists\",\"status\":0,\"uuid\":\"U\",\"subitems\":["
        "{\"title\":\"F\",\"type\":\"ResourceList\",\"status\":0,\"uuid\":\"F1\",\"subitems\":[]},"
        "{\"type\":\"link\",\"resid\":\"NOPE\",\"uuid\":\"L\"}]}");
    ResourceLists broken;
    broken.SetScapegoatMap(nullptr);
    broken.SetMediaIndex(&index);
    LogCapture log;
    // The index holds just the picture from above, so "NOPE" finds nothing and the whole read
    // reports -1.
    EXPECT_EQ(-1, broken.Deserialization(bad));
    EXPECT_TRUE(log.Has(LOG_WARN, "Deserialization Error. Not find orie"));
    auto* plain = dynamic_cast<ResourceList*>(broken.GetChild(0));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(1, plain->GetOrientation());
}

// A list without a proxy map writes no "scapegoat" and counts its visible children.
TEST(ResourceListTest, PlainCatalogue) {
    // SetScapegoatMap is not called, so AddChild keeps the media itself as the child instead of
    // wrapping it in a proxy.
    ResourceLists video;
    video.SetTitle("video");
    ProbedMediaFile* clip = ProbedMediaFile::Make("/v/clip.mp4", 2.0, [](Tracks& t) {
                                t.push_back(ProbedMediaFile::Video(0, 2, {25, 1}));
                            }).release();
    video.AddChild(clip);
    ProbedMediaFile* hidden = ProbedMediaFile::Make("/v/h.mp4", 2.0, [](Tracks& t) {
                                  t.push_back(ProbedMediaFile::Video(0, 2, {25, 1}));
                              }).release();
    video.AddChild(hidden);
    // Hidden after it was added, so the list still holds two children, of which one is counted and
    // saved.
    hidden->SetStatusFlag(GIS_HIDDEN);
    EXPECT_EQ(clip, video.GetChild(0));
    EXPECT_EQ(1, video.GetItemCount());
    rapidjson::Document doc;
    const rapidjson::Value saved = video.Serialization(doc);
    EXPECT_FALSE(saved.HasMember("scapegoat"));
    EXPECT_EQ(1u, saved["subitems"].Size());
    // No block was made from either clip, which is what makes the list unused although it has
    // children.
    EXPECT_TRUE(video.IsUnused());
}

}  // namespace
