// Blocks built for library items dragged over the timeline.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFakes.h"
#include "app/CreateMediaFileResource.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "model/TempBlock.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "support/MediaFixtures.h"

namespace {

class DragBlocksTest : public AppFixture {
protected:
    // The base fixture is set up before Start() uses it. A failed ASSERT here keeps the test body
    // from running with an application that did not start.
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
    }

    MediaFileResource* Media(const std::string& name, bool picture) {
        const std::string path = scratch / name;
        // EXPECT is used because the fatal ASSERT macros cannot return from a function that has a
        // result; callers may therefore get null after a reported failure.
        EXPECT_TRUE(picture ? fwtest::MakePicture(path) : fwtest::MakeVideoOnly(path, 0.4));
        MediaFileResource* media = CreateMediaFileResource(app.get(), path.c_str(), nullptr);
        EXPECT_NE(media, nullptr) << name;
        return media;
    }

    static std::vector<Resource*> Shown(const MainBlockArray& array) {
        std::vector<Resource*> shown;
        for (int i = 0; i < array.GetChildCount(); ++i) {
            auto* block = dynamic_cast<TempBlock*>(array.GetChild(i));
            // A child of another type is kept as null instead of being skipped, so it still breaks
            // the comparison and the positions of the others stay right.
            shown.push_back(block != nullptr ? block->GetResource() : nullptr);
        }
        return shown;
    }
};

TEST_F(DragBlocksTest, SelectedItemsOfAListInLibraryOrder) {
    ResourceLists* videos = app->GetResourceLists(CApplication::LIST_VIDEO);
    MediaFileResource* video = Media("v.mp4", false);
    MediaFileResource* removed = Media("gone.mp4", false);
    videos->AddChild(video);
    videos->AddChild(removed);
    auto* folder = new ResourceList();
    videos->AddChild(folder);
    for (const char* name : {"a.png", "b.png", "hidden.png", "c.png"}) {
        folder->AddChild(Media(name, true));
    }
    ASSERT_EQ(folder->GetChildCount(), 4);
    folder->GetChild(2)->SetStatusFlag(GIS_HIDDEN);
    video->SetStatusFlag(GIS_SELECTED);
    // Hidden outweighs selected: this item carries both flags and must not appear.
    removed->SetStatusFlag(GIS_SELECTED | GIS_HIDDEN);
    // A selected folder stands for its visible items, though none of them is selected itself.
    // Child 2 is hidden, so children 0, 1 and 3 follow the video and four blocks are expected.
    folder->SetStatusFlag(GIS_SELECTED);

    std::unique_ptr<MainBlockArray> array(app->CreateSelectedBlockArray(CApplication::LIST_VIDEO));
    ASSERT_NE(array, nullptr);
    const std::vector<Resource*> expected{video, dynamic_cast<Resource*>(folder->GetChild(0)),
                                          dynamic_cast<Resource*>(folder->GetChild(1)),
                                          dynamic_cast<Resource*>(folder->GetChild(3))};
    EXPECT_EQ(Shown(*array), expected);
    // Laid end to end.
    auto* second = dynamic_cast<BlockBase*>(array->GetChild(1));
    // The second block starts where the first ends; the small tolerance allows for rounding in the
    // sums.
    EXPECT_NEAR(second->GetStart(), dynamic_cast<BlockBase*>(array->GetChild(0))->GetEnd(), 0.001);

    // A folder that is not selected gives only its selected items; removed ones never.
    folder->ClearStatusFlag(GIS_SELECTED);
    folder->GetChild(1)->SetStatusFlag(GIS_SELECTED);
    // This child is selected but still hidden, so of the folder only child 1 remains, next to the
    // selected video.
    folder->GetChild(2)->SetStatusFlag(GIS_SELECTED);
    array.reset(app->CreateSelectedBlockArray(CApplication::LIST_VIDEO));
    EXPECT_EQ(Shown(*array), (std::vector<Resource*>{video, dynamic_cast<Resource*>(folder->GetChild(1))}));

    // LIST_COUNT is one past the last list index, and such an index gives null, not an empty
    // array.
    EXPECT_EQ(app->CreateSelectedBlockArray(CApplication::LIST_COUNT), nullptr);

    // A clone keeps resource, start and duration.
    auto* block = dynamic_cast<TempBlock*>(array->GetChild(1));
    std::unique_ptr<BlockResource> clone(block->Clone());
    // Clone() is called through a unique_ptr of the wider type BlockResource, so the cast checks
    // that the copy is still a TempBlock.
    ASSERT_NE(dynamic_cast<TempBlock*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetResource(), block->GetResource());
    EXPECT_EQ(clone->GetStart(), block->GetStart());
    EXPECT_EQ(clone->GetDuration(), block->GetDuration());
}

TEST_F(DragBlocksTest, TextCatalogueIsFoundByItsExactTitle) {
    ResourceLists* texts = app->GetResourceLists(CApplication::LIST_TEXT_EFFECTS);
    auto* lower = new ResourceLists();
    // Differs from the wanted title only in case. It stays in front of the real catalogue, so the
    // second half of the test also shows that the search goes on past it.
    lower->SetTitle("text");
    lower->AddChild(new FakeEffect("lower-1"));
    texts->AddChild(lower);
    EXPECT_EQ(app->CreateTextBlockArray(), nullptr);

    auto* catalogue = new ResourceLists();
    catalogue->SetTitle("Text");
    auto* first = new FakeEffect("t-1");
    auto* second = new FakeEffect("t-2");
    catalogue->AddChild(first);
    catalogue->AddChild(second);  // no status needed
    texts->AddChild(catalogue);
    // Unlike the selected-items array, this one takes the catalogue's children without any
    // selection flag, in the order they were added.
    std::unique_ptr<MainBlockArray> array(app->CreateTextBlockArray());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(Shown(*array), (std::vector<Resource*>{first, second}));
}

}  // namespace
