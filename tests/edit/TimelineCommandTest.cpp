/*
 * Exercises the bookmark commands and AttributeCmd, both directly and through a timeline's undo
 * history. Adding, removing and elevating bookmarks moves them between a block, a timeline and the
 * command, and whichever side they are on when the command is destroyed decides who frees them.
 * AttributeCmd works on a different pattern: it is built before an attribute changes and called
 * afterwards, so it can restore either moment.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/TimelineDoubles.h"
#include "edit/AddBookmarkCmd.h"
#include "edit/AttributeCmd.h"
#include "edit/ElevateBookmarkCmd.h"
#include "model/MainTimeline.h"
#include "edit/RemoveBookmarkCmd.h"
#include "model/TMResourceBookmark.h"
#include "model/TempBlock.h"
#include "support/TestItems.h"

namespace {

// Maps one second in the block to two seconds in the file, so that a bookmark's block time and
// file time differ and cannot be mixed up unnoticed.
double HalfSpeedFileTime(BlockResource* /*block*/, double blockTimeSec) {
    return blockTimeSec * 2.0;
}

class BookmarkCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mapping is static and shared by all blocks, so TearDown resets it to keep it from
        // leaking into other tests.
        BlockResource::SetTimelineTimeMapping(&HalfSpeedFileTime);
        video = std::make_unique<TempBlock>(&videoFile);
        video->InitAttribute();
        picture = std::make_unique<TempBlock>(&pictureFile);
        picture->InitAttribute();
    }
    void TearDown() override { BlockResource::SetTimelineTimeMapping(nullptr); }

    // The files are declared before the blocks that point to them, so they are destroyed after
    // them.
    TestMediaFile videoFile{"VIDEO", 10.0};
    TestMediaFile pictureFile{"PICTURE", 0.0, true};
    std::unique_ptr<TempBlock> video;
    std::unique_ptr<TempBlock> picture;
};

// The 10 s video placed at 1000 covers 1000 to 11000 ms. Both ends are accepted, and a time one
// millisecond outside gives null instead of a command. The caller owns what is returned.
TEST_F(BookmarkCommandTest, CreateAddBookmarkCmdChecksTheBlockRange) {
    video->SetStart(1000);
    std::unique_ptr<CBaseCommand> before(video->CreateAddBookmarkCmd(999));
    std::unique_ptr<CBaseCommand> atEnd(video->CreateAddBookmarkCmd(11000));
    std::unique_ptr<CBaseCommand> after(video->CreateAddBookmarkCmd(11001));
    EXPECT_EQ(before, nullptr);
    EXPECT_NE(atEnd, nullptr);
    EXPECT_EQ(after, nullptr);
}

TEST_F(BookmarkCommandTest, AddOnVideoMakesResourceBookmarkFollowingTheMapping) {
    AddBookmarkCmd command(video.get(), 1500);
    ASSERT_TRUE(command.Execute(true));
    auto* bookmark = dynamic_cast<TMResourceBookmark*>(command.GetBookmark());
    ASSERT_NE(bookmark, nullptr);
    EXPECT_DOUBLE_EQ(bookmark->GetStartTime(), 1500);
    // 1.5 s in the block doubles to 3 s in the file.
    EXPECT_DOUBLE_EQ(bookmark->GetFileTime(), 3000);
    EXPECT_EQ(video->GetBookmarks("").size(), 1u);
    EXPECT_FALSE(bookmark->HasStatusFlag(GIS_MOVING));
}

TEST_F(BookmarkCommandTest, AddOnPictureMakesPlainBookmark) {
    AddBookmarkCmd command(picture.get(), 500);
    ASSERT_TRUE(command.Execute(true));
    // The type id is compared because a resource bookmark is also a TMBookmark, so a cast to the
    // base would not tell them apart.
    EXPECT_EQ(command.GetBookmark()->GetTypeid(), TMBookmark::kTypeId);
}

// The block has no media file, and Execute has to report that by returning false.
TEST_F(BookmarkCommandTest, AddOnBlockWithoutResourceIsRefused) {
    TempBlock orphan(nullptr);
    AddBookmarkCmd command(&orphan, 0);
    EXPECT_FALSE(command.Execute(true));
}

TEST_F(BookmarkCommandTest, AddOwnershipFollowsTheSide) {
    {
        // Undone then destroyed: the command frees the bookmark (leak checker watches).
        AddBookmarkCmd command(video.get(), 100);
        ASSERT_TRUE(command.Execute(true));
        ASSERT_TRUE(command.Unexecute());
        EXPECT_TRUE(video->GetBookmarks("").empty());
    }
    TMBookmark* kept = nullptr;
    {
        // Destroyed while executed, the command must leave the bookmark to the block. Freeing it
        // would leave a dangling pointer in the block's list.
        AddBookmarkCmd command(video.get(), 200);
        ASSERT_TRUE(command.Execute(true));
        kept = command.GetBookmark();
    }
    ASSERT_EQ(video->GetBookmarks("").size(), 1u);
    EXPECT_EQ(video->GetBookmarks("")[0], kept);
}

// A null bookmark means all of them, but the set is fixed when the command is built. The bookmark
// at 300 comes later, so it survives both the first run and the repeat.
TEST_F(BookmarkCommandTest, RemoveAllTakesTheBookmarksOfConstructionTime) {
    TMBookmark* first = video->AddBookmarkJournaled(new TMBookmark(), 100);
    video->AddBookmarkJournaled(new TMBookmark(), 200);
    video->ClearBookmarkJournal();
    {
        std::unique_ptr<CBaseCommand> command(video->CreateRemoveBookmarkCmd(nullptr));
        TMBookmark* late = video->AddBookmarkJournaled(new TMBookmark(), 300);
        video->ClearBookmarkJournal();
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(video->GetBookmarks(""), std::vector<TMBookmark*>{late});
        ASSERT_TRUE(command->Unexecute());
        EXPECT_EQ(video->GetBookmarks("").size(), 3u);
        ASSERT_TRUE(command->Execute(false));
        // The edit flag may only be set while the command is working on the block.
        EXPECT_FALSE(video->HasStatusFlag(GIS_BOOKMARK_EDIT));
    }  // destroyed while removed: the two removed bookmarks are freed
    EXPECT_EQ(video->GetBookmarks("").size(), 1u);
    (void)first;
}

// A bookmark on a block counts from the block's start: 200 on a block at 5000 becomes 5200 on the
// timeline. Undo must return the very same bookmark object with its old time, not a copy.
TEST_F(BookmarkCommandTest, ElevateMovesToTimelineTimeAndBack) {
    MainTimeline timeline(nullptr);
    video->SetStart(5000);
    TMBookmark* source = video->AddBookmarkJournaled(new TMBookmark(), 200);
    video->ClearBookmarkJournal();

    ASSERT_TRUE(timeline.ElevateBookmark(source, video.get(), &timeline));
    ASSERT_EQ(timeline.GetBookmarks("").size(), 1u);
    EXPECT_DOUBLE_EQ(timeline.GetBookmarks("")[0]->GetStartTime(), 5200);
    EXPECT_TRUE(video->GetBookmarks("").empty());

    timeline.Undo();
    EXPECT_TRUE(timeline.GetBookmarks("").empty());
    ASSERT_EQ(video->GetBookmarks("").size(), 1u);
    EXPECT_EQ(video->GetBookmarks("")[0], source);
    EXPECT_DOUBLE_EQ(source->GetStartTime(), 200);

    timeline.Redo();
    EXPECT_EQ(timeline.GetBookmarks("").size(), 1u);
    timeline.ResetUndoHistory();  // frees the source bookmark held by the command
}

// The stray bookmark lives on the stack, so a refused command must not take ownership of it or
// delete it.
TEST_F(BookmarkCommandTest, ElevatingABookmarkThatIsNotOnTheBlockChangesNothing) {
    MainTimeline timeline(nullptr);
    TMBookmark stray;
    EXPECT_FALSE(timeline.ElevateBookmark(&stray, video.get(), &timeline));
    EXPECT_TRUE(timeline.GetBookmarks("").empty());
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
}

TEST_F(BookmarkCommandTest, TimelineBookmarkOperationsGoThroughTheHistory) {
    MainTimeline timeline(nullptr);
    EXPECT_FALSE(timeline.AddBookmark(nullptr, 0));
    ASSERT_TRUE(timeline.AddBookmark(&timeline, 4000));
    ASSERT_EQ(timeline.GetBookmarks("").size(), 1u);
    // Without a target or a bookmark, the call clears the timeline's own bookmarks as one undoable
    // step.
    ASSERT_TRUE(timeline.RemoveBookmark(nullptr, nullptr));
    EXPECT_TRUE(timeline.GetBookmarks("").empty());
    timeline.Undo();
    EXPECT_EQ(timeline.GetBookmarks("").size(), 1u);
}

TEST(AttributeCmd, UndoAndRedoRestoreTheirMoments) {
    TestMediaFile file("FILE", 4.0);
    TempBlock block(&file);
    block.InitAttribute();
    auto* attribute = static_cast<FakeMediaAttribute*>(block.GetAttribute());
    attribute->label = "before";
    CommandManager manager;
    // The constructor copies the current state, so it has to run before the label and the duration
    // change. Call then records the changed state for Redo.
    auto* command = new AttributeCmd(&block);
    attribute->label = "after";
    attribute->SetDurationSec(6.0);
    ASSERT_TRUE(manager.Call(command));

    manager.Undo();
    EXPECT_EQ(attribute->label, "before");
    EXPECT_DOUBLE_EQ(block.GetDuration(), 4000);
    manager.Redo();
    EXPECT_EQ(attribute->label, "after");
    EXPECT_DOUBLE_EQ(block.GetDuration(), 6000);
}

// Revert drops a change without going through any history. Once the copy has been put back there
// is nothing left to revert, so a second call returns false.
TEST(AttributeCmd, RevertPutsTheCopyBack) {
    TestMediaFile file("FILE", 4.0);
    TempBlock block(&file);
    block.InitAttribute();
    auto* attribute = static_cast<FakeMediaAttribute*>(block.GetAttribute());
    attribute->label = "before";
    AttributeCmd command(&block);
    attribute->label = "changed";
    EXPECT_TRUE(command.Revert());
    EXPECT_EQ(attribute->label, "before");
    EXPECT_FALSE(command.Revert());
}

}  // namespace
