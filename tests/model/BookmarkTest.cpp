/*
 * Checks how a block keeps its bookmarks: listing, removal, filtering, deletion by time, the
 * journal behind undo, JSON and copying. The tests put bookmarks on the fixture's block and read
 * the outcome back through GetBookmarks, mostly by comparing pointers, so both identity and order
 * count. Ownership runs through them all: a bookmark taken out with a remove call is deleted by
 * the test, while one removed by time range is destroyed by the block. The creators registered
 * before the first test let JSON type names be turned back into objects.
 */
#include <gtest/gtest.h>

#include "model/GraphicItemHelper.h"
#include "model/TMAudioEditorBookmark.h"
#include "model/TMResourceBookmark.h"
#include "support/LogCapture.h"
#include "support/TestItems.h"

namespace {

// The helper is given plain functions returning the base type, so each kind has its own. Every
// call makes a new heap object that passes to the caller.
TMBookmark* MakeBookmark() {
    return new TMBookmark();
}
TMBookmark* MakeResourceBookmark() {
    return new TMResourceBookmark();
}
TMBookmark* MakeAudioEditorBookmark() {
    return new TMAudioEditorBookmark();
}

// GoogleTest builds a new fixture object for each test, so no bookmark or journal entry carries
// over from one test to the next.
class BookmarkTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The registrations go into a shared instance
    // and are not taken back afterwards.
    static void SetUpTestSuite() {
        auto& helper = GraphicItemHelper::Instance();
        helper.RegisterBookmarkCreator("Bookmark", MakeBookmark);
        helper.RegisterBookmarkCreator("ResourceBookmark", MakeResourceBookmark);
        // The name must match letter for letter what the type itself reports, since the filter
        // test finds this kind by the same spelling.
        helper.RegisterBookmarkCreator("AudioEidotrMark", MakeAudioEditorBookmark);
    }

    TMBookmark* Add(TMBookmark* bookmark, double timeMs) {
        bookmark->SetStartTime(timeMs);
        block.AddBookmark(bookmark);
        return bookmark;
    }

    // Members are destroyed in reverse order, so the block goes first and a watcher still holding
    // this vector's address can write to it during the teardown.
    std::vector<EventRecord> events;  // outlives the block
    TestBlock block{0, 10000};
};

}  // namespace

TEST_F(BookmarkTest, AddingTwiceKeepsOneEntry) {
    // Event id 0 subscribes to every event, so one watcher records both the add and the remove
    // counted below.
    block.AddEventWatcher(RecordEvent, 0, &events);
    auto* bookmark = new TMBookmark();
    block.AddBookmark(bookmark);
    block.AddBookmark(bookmark);
    EXPECT_EQ(block.GetBookmarks("").size(), 1u);
    EXPECT_EQ(CountEvents(events, GIET_CHILD_ADD), 1);
    EXPECT_EQ(bookmark->GetParent(), &block);
    // The add is reported as a child event and sets the parent, yet bookmarks are kept apart from
    // the block's children.
    EXPECT_EQ(block.GetChildCount(), 0);  // not a child

    block.RemoveBookmark(bookmark);
    EXPECT_EQ(CountEvents(events, GIET_CHILD_REMOVE), 1);
    EXPECT_EQ(bookmark->GetParent(), nullptr);
    delete bookmark;
    block.RemoveAllEventWatchers();
}

// A removal takes exactly its bookmark wherever it stands and keeps the others' order; one that is
// not listed (never added, or already gone) changes nothing and says so.
TEST_F(BookmarkTest, RemovingTakesOnlyItsBookmarkAndKeepsTheOrder) {
    struct Case {
        const char* name;
        int removed;  // index among four, or -1 for a bookmark never added
    };
    for (const Case& c : {Case{"first", 0}, Case{"middle", 2}, Case{"last", 3}, Case{"stranger", -1}}) {
        std::vector<TMBookmark*> listed;
        for (int i = 0; i < 4; ++i) {
            listed.push_back(Add(new TMBookmark(), 100.0 * i));
        }
        // Never added, so its address can't match a listed one. It lives on the stack and must not
        // end up owned by the block.
        TMBookmark stranger;
        TMBookmark* target = c.removed >= 0 ? listed[static_cast<size_t>(c.removed)] : &stranger;
        EXPECT_EQ(block.RemoveBookmark(target), c.removed >= 0) << c.name;
        // Must come before the delete below, while the pointer is still valid.
        EXPECT_FALSE(block.RemoveBookmark(target)) << c.name << ": a second removal";
        if (c.removed >= 0) {
            EXPECT_EQ(target->GetParent(), nullptr) << c.name;
            // Applies the same removal to the expected list: with times 0, 100, 200, 300 and index
            // 2, the entries at 0, 100 and 300 stay, in that order.
            listed.erase(listed.begin() + c.removed);
            delete target;
        }
        EXPECT_EQ(block.GetBookmarks(""), listed) << c.name;
        // Empties the block for the next case, which compares the whole list with its own four
        // bookmarks.
        block.Clear();
    }
}

TEST_F(BookmarkTest, FilterByTypeNameOrTypeId) {
    Add(new TMBookmark(), 1);
    TMBookmark* resourceMark = Add(new TMResourceBookmark(), 2);
    TMBookmark* editorMark = Add(new TMAudioEditorBookmark(), 3);
    EXPECT_EQ(block.GetBookmarks("").size(), 3u);
    // The filter wants the exact kind. The editor mark can be used as a TMResourceBookmark, as the
    // JSON test does, but is not returned here.
    EXPECT_EQ(block.GetBookmarks("ResourceBookmark"), std::vector<TMBookmark*>{resourceMark});
    EXPECT_EQ(block.GetBookmarks("AudioEidotrMark"), std::vector<TMBookmark*>{editorMark});
    EXPECT_EQ(block.GetBookmarksByTypeId(TMResourceBookmark::kTypeId),
              std::vector<TMBookmark*>{resourceMark});
}

TEST_F(BookmarkTest, DeleteInRangeIsHalfOpen) {
    std::vector<EventRecord> destroyed;
    Add(new TMBookmark(), 999);
    TMBookmark* atFrom = Add(new TMBookmark(), 1000);
    Add(new TMBookmark(), 2000);
    // Watching for the destroy event shows that the bookmark was really deleted, not merely taken
    // off the list.
    atFrom->AddEventWatcher(RecordEvent, GIET_DESTROY, &destroyed);
    // With marks at 999, 1000 and 2000, only the one at 1000 goes: the lower bound is included,
    // the upper one is not.
    block.DeleteBookmarksInRange(1000, 2000);
    std::vector<double> times;
    for (TMBookmark* bookmark : block.GetBookmarks("")) {
        times.push_back(bookmark->GetStartTime());
    }
    EXPECT_EQ(times, (std::vector<double>{999, 2000}));
    EXPECT_EQ(destroyed.size(), 1u);
}

TEST_F(BookmarkTest, JournalAddThenRemoveLeavesNothingToUndo) {
    // Given null, the block makes the bookmark itself, a plain one at the given time.
    TMBookmark* bookmark = block.AddBookmarkJournaled(nullptr, 1500);
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(bookmark->GetTypeName(), "Bookmark");
    EXPECT_EQ(bookmark->GetStartTime(), 1500);
    block.RemoveBookmarkJournaled(bookmark);
    delete bookmark;                // the remover owns it
    block.UndoBookmarkAddRemove();  // must touch neither list's former entry
    EXPECT_TRUE(block.GetBookmarks("").empty());
}

TEST_F(BookmarkTest, JournalUndoRemovesAddedAndRestoresRemoved) {
    TMBookmark* kept = Add(new TMBookmark(), 100);
    block.AddBookmarkJournaled(nullptr, 200);
    block.RemoveBookmarkJournaled(kept);
    EXPECT_EQ(block.GetBookmarks(""), std::vector<TMBookmark*>{block.GetBookmarks("")[0]});
    // One call reverts both entries: the bookmark added at 200 disappears and the removed one
    // returns as the same object, with its parent set again.
    block.UndoBookmarkAddRemove();
    EXPECT_EQ(block.GetBookmarks(""), std::vector<TMBookmark*>{kept});
    EXPECT_EQ(kept->GetParent(), &block);
}

TEST_F(BookmarkTest, TwoMovesThenUndoRestoreFirstTime) {
    TMBookmark* bookmark = Add(new TMBookmark(), 100);
    bookmark->AddEventWatcher(RecordEvent, GIET_MOVE, &events);
    block.MoveBookmarkJournaled(bookmark, 100, 300);
    block.MoveBookmarkJournaled(bookmark, 300, 500);
    EXPECT_EQ(bookmark->GetStartTime(), 500);
    // The journal keeps the time before the first move, so 100 to 300 to 500 goes back to 100 and
    // not to 300.
    block.UndoBookmarkMoves();
    EXPECT_EQ(bookmark->GetStartTime(), 100);
    // Two moves and a single undo step make three events; going back through 300 would have made
    // four.
    EXPECT_EQ(events.size(), 3u);
    block.UndoBookmarkMoves();  // the record is empty now
    EXPECT_EQ(events.size(), 3u);

    block.MoveBookmarkJournaled(bookmark, 100, 700);
    // Clearing the journal makes the move to 700 final, so the undo that follows has nothing to
    // restore.
    block.ClearBookmarkJournal();
    block.UndoBookmarkMoves();
    EXPECT_EQ(bookmark->GetStartTime(), 700);
    bookmark->RemoveAllEventWatchers();
}

TEST_F(BookmarkTest, DeletingAJournaledBookmarkForgetsIt) {
    TMBookmark* added = block.AddBookmarkJournaled(nullptr, 1000);
    block.MoveBookmarkJournaled(added, 1000, 1200);
    // The bookmark now stands at 1200, inside the range, so it is deleted while both the add and
    // the move journal name it.
    block.DeleteBookmarksInRange(0, 5000);
    block.UndoBookmarkMoves();      // would touch a deleted bookmark
    block.UndoBookmarkAddRemove();  // would delete it a second time
    EXPECT_TRUE(block.GetBookmarks("").empty());
}

TEST_F(BookmarkTest, JsonRoundTripOfTheThreeKinds) {
    TMBookmark* plain = Add(new TMBookmark(), 10);
    plain->SetTitle("intro");
    auto* resourceMark = static_cast<TMResourceBookmark*>(Add(new TMResourceBookmark(), 20));
    resourceMark->SetFileTime(40);
    auto* editorMark = static_cast<TMResourceBookmark*>(Add(new TMAudioEditorBookmark(), 30));
    editorMark->SetFileTime(60);

    rapidjson::Document doc;
    rapidjson::Value value = block.Serialization(doc);
    ASSERT_TRUE(value["bookmarks"].IsArray());

    // Starts with a different length on purpose, so the 10000 checked at the end can only come
    // from the JSON.
    TestBlock copy(0, 1);
    ASSERT_EQ(copy.Deserialization(value), 0);
    const std::vector<TMBookmark*> marks = copy.GetBookmarks("");
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0]->GetTypeid(), TMBookmark::kTypeId);
    EXPECT_EQ(marks[0]->GetTitle(), "intro");
    // Reading JSON keeps the identity of a bookmark, whereas copying a block gives its clones new
    // ones.
    EXPECT_EQ(marks[0]->GetUuid(), plain->GetUuid());
    EXPECT_EQ(marks[1]->GetTypeid(), TMResourceBookmark::kTypeId);
    EXPECT_EQ(static_cast<TMResourceBookmark*>(marks[1])->GetFileTime(), 40);
    EXPECT_EQ(marks[2]->GetTypeid(), TMAudioEditorBookmark::kTypeId);
    EXPECT_EQ(marks[2]->GetStartTime(), 30);
    EXPECT_EQ(static_cast<TMResourceBookmark*>(marks[2])->GetFileTime(), 60);
    EXPECT_EQ(copy.GetDuration(), 10000);
}

TEST_F(BookmarkTest, BrokenBookmarkElements) {
    LogCapture log;
    rapidjson::Document doc;
    // Three bookmarks result from these four elements. StrangeMark has no creator and yields none,
    // so even the bare 7 adds one.
    doc.Parse(R"({"title":"b","type":"TestBlock","tstart":0,"tduration":5,"bookmarks":[
        {"title":"no time","type":"Bookmark"},
        {"title":"no file time","type":"ResourceBookmark","starttime":5},
        {"title":"unknown","type":"StrangeMark","starttime":5},
        7]})");
    ASSERT_FALSE(doc.HasParseError());
    // Bad bookmarks are logged but don't fail the block: the result is still 0, the success value.
    EXPECT_EQ(block.Deserialization(doc), 0);
    // Readings that failed still add their bookmark; an unknown kind is skipped.
    EXPECT_EQ(block.GetBookmarks("").size(), 3u);
    EXPECT_TRUE(log.Has(LOG_ERROR, "Deserialization Error. Invalid bookmark data"));
    EXPECT_TRUE(log.Has(LOG_WARN, "Can't found StrangeMark Creator"));
}

TEST_F(BookmarkTest, CopyOfBlockClonesBookmarks) {
    TMBookmark* original = Add(new TMResourceBookmark(), 5);
    TestBlock copy(block);
    ASSERT_EQ(copy.GetBookmarks("").size(), 1u);
    // The clone is a separate object with its own uuid, but keeps the concrete kind and the start
    // time.
    TMBookmark* cloned = copy.GetBookmarks("")[0];
    EXPECT_NE(cloned, original);
    EXPECT_NE(cloned->GetUuid(), original->GetUuid());
    EXPECT_EQ(cloned->GetTypeid(), TMResourceBookmark::kTypeId);
    EXPECT_EQ(cloned->GetStartTime(), 5);
}
