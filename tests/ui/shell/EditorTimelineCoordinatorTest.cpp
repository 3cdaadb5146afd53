// The editor's answers to the timeline views over the real engine, bridge and player, with a
// recording table and header column and a ruler at 10 ms per point: cells by track type, play
// from a point, clip clicks, locked rows, retired rows, header drag status as tracks come and go,
// a duration change while paused, a reorder in one update, the key commands and library drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "EditorCoordinationFixture.h"
#include "TimelineViewStandIns.h"
#include "controls/MainProgressSilder.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineCoordinator.h"
#include "shell/EditorToolbar.h"

namespace {

using shelltest::EditorCoordinationFixture;
using shelltest::RecordingRuler;

// Stands in for both the table and the header column. Row and header calls share one log, so a
// test can check the order between the two and not just within each.
class RecordingRows : public EditorTimelineRows {
public:
    void insertRow(int index) override { log.push_back("insert row " + std::to_string(index)); }
    void removeRow(int index) override { log.push_back("remove row " + std::to_string(index)); }
    void beginUpdates() override { log.push_back("begin"); }
    void moveRow(int from, int to) override { log.push_back("move row " + std::to_string(from) + " " + std::to_string(to)); }
    void endUpdates() override { log.push_back("end"); }
    void resetTimelineScrollRect() override { log.push_back("reset scroll"); }
    // An index out of range goes to the nearest end of the list, while the log keeps the index as
    // it was asked for: with 3 headers, index 7 inserts at 3 and logs "insert header 7".
    void insertHeader(int type, double, int index, bool) override {
        headers.insert(headers.begin() + std::clamp<int>(index, 0, static_cast<int>(headers.size())), type);
        log.push_back("insert header " + std::to_string(index));
    }
    // An index out of range leaves the headers as they are but is still logged, so a wrong call
    // shows up in the log comparison.
    void deleteHeader(int index) override {
        if (index >= 0 && static_cast<size_t>(index) < headers.size()) {
            headers.erase(headers.begin() + index);
        }
        log.push_back("delete header " + std::to_string(index));
    }
    // Only logged. The order in headers does not change, so after a reorder it is good for counts
    // by type but not for positions.
    void exchangeHeaders(int from, int to) override {
        log.push_back("exchange headers " + std::to_string(from) + " " + std::to_string(to));
    }
    int headerTypeCount(int type) const override {
        return static_cast<int>(std::count(headers.begin(), headers.end(), type));
    }
    // Kept out of the log: the exact log comparisons cover rows and headers only, and the drag
    // flag is checked through the map, which holds the last value for each type.
    void setAllSameTypeDragEnabled(int type, bool enabled) override { dragEnabled[type] = enabled; }
    void setHeaderRowSelected(int row) override { log.push_back("header selected " + std::to_string(row)); }
    void initializeHeader(int index) override { log.push_back("wire header " + std::to_string(index)); }
    std::vector<int> headers;
    std::map<int, bool> dragEnabled;
    std::vector<std::string> log;
};

class EditorTimelineCoordinatorTest : public EditorCoordinationFixture {
protected:
    // Builds the view, connects the recorders and puts one clip on the timeline. It returns false
    // when the view or the clip could not be made, so each test asserts it before using block or
    // coordinator.
    bool Ready() {
        if (!MakeView()) {
            return false;
        }
        coordinator = view->coordinator();
        // Tracks that already exist get their headers here, before the recorder is connected, so
        // later inserts and deletes by index work on a list as long as tracks().
        for (const auto& track : Timeline()->tracks()) {
            rows.headers.push_back(track->type());
        }
        coordinator->setRows(&rows);
        view->timelineArea()->setTimelineViews({nullptr, &ruler, nullptr, nullptr, nullptr});
        block = PutClip(2.0);
        // The drop has to settle and its queued events have to run before the log is cleared.
        // Otherwise row calls from this setup could land in the test's own log.
        Idle();
        QCoreApplication::processEvents();
        rows.log.clear();
        return block != nullptr;
    }
    EditorTimelineCoordinator* coordinator = nullptr;
    // The coordinator and the timeline area are handed the addresses of rows and ruler. As fixture
    // members these two live until after TearDown.
    RecordingRows rows;
    RecordingRuler ruler;  // 10 ms per point
    BlockBase* block = nullptr;
};

TEST_F(EditorTimelineCoordinatorTest, RowsCellsAndSelection) {
    ASSERT_TRUE(Ready());
    // Types 0 and 6 lie just outside the known range on either side and give an empty identifier.
    const std::pair<int, const char*> cells[] = {{1, "MediaCell"}, {2, "AudioCell"}, {3, "TextCell"},
                                                 {4, "VideoOverlayCell"}, {5, "VideoEffectCell"}, {6, ""}, {0, ""}};
    for (const auto& [type, name] : cells) {
        EXPECT_EQ(EditorTimelineCoordinator::CellIdentifier(type).toStdString(), name) << type;
    }
    EXPECT_EQ(coordinator->numberOfRows(), static_cast<int>(Timeline()->tracks().size()));
    const int main = RowOfType(TRACK_KIND_VIDEO);
    EXPECT_EQ(coordinator->heightOfRow(main), Track(main)->height());
    // A locked row cannot be selected; selecting a row marks its header and selects the track.
    Track(main)->setLocked(true);
    EXPECT_FALSE(coordinator->shouldSelectRow(main));
    Track(main)->setLocked(false);
    EXPECT_TRUE(coordinator->shouldSelectRow(main));
    coordinator->tableSelectionDidChange(main);
    EXPECT_EQ(rows.log, std::vector<std::string>{"header selected " + std::to_string(main)});
    // Rows -1 and 99 have no track behind them. The log stays at the one entry from the valid row,
    // so no header is marked for them.
    coordinator->tableSelectionDidChange(-1);
    coordinator->tableSelectionDidChange(99);
    EXPECT_EQ(rows.log.size(), 1u);

    // A retired row with nothing selected clears the pane.
    TimelineClipData* clip = ClipOf(block);
    // The clip is deselected in the model while the pane still holds it. That is the state a
    // retired row leaves behind, and didRemoveRowView has to clear it.
    clip->setSelectedState(false);
    view->setUserSelectedObject(clip);
    coordinator->didRemoveRowView();
    EXPECT_EQ(view->userSelectedObject(), nullptr);
}

TEST_F(EditorTimelineCoordinatorTest, PlayFromAPointAndClipClicks) {
    ASSERT_TRUE(Ready());
    // The exact end counts as past the end. A duration of 2000 ms, for example, is point 200,
    // which converts back to 2000.
    const double duration = Timeline()->duration();
    // At or past the end: the play-head goes there, nothing plays.
    coordinator->playFrom(duration / RecordingRuler::kMsPerPoint);
    EXPECT_NE(view->macState(), 1);
    EXPECT_EQ(Timeline()->pointerCurrentTime(), duration);
    EXPECT_EQ(view->cursorLocation(), duration / RecordingRuler::kMsPerPoint);
    // Left of the origin: from 0.
    coordinator->playFrom(-30.0);
    EXPECT_EQ(view->macState(), 1);
    EXPECT_EQ(view->playStartPos(), 0.0);
    EXPECT_EQ(LastSeek(), 0.0);
    view->playback()->pausePlayback();
    // Inside: from there.
    coordinator->playFrom(50.0);
    EXPECT_EQ(view->playStartPos(), 500.0);
    EXPECT_EQ(LastSeek(), 500.0);
    view->playback()->pausePlayback();

    // A clip click moves the play-head unless the ruler holds its marker.
    TimelineClipData* clip = ClipOf(block);
    // 120 points give 1200 ms, and the play start moves along with the play-head.
    coordinator->clickSlice(clip, 120.0);
    EXPECT_EQ(Timeline()->pointerCurrentTime(), 1200.0);
    EXPECT_EQ(view->playStartPos(), 1200.0);
    // With the marker held, a click at 40 points would otherwise have moved the play-head to 400;
    // it stays at 1200.
    ruler.still = true;
    coordinator->clickSlice(clip, 40.0);
    EXPECT_EQ(Timeline()->pointerCurrentTime(), 1200.0);
    // The ruler is released first, so the null clip alone is the reason the next click changes
    // nothing.
    ruler.still = false;
    coordinator->clickSlice(nullptr, 40.0);
    EXPECT_EQ(Timeline()->pointerCurrentTime(), 1200.0);
    // The ruler's marker moved by the user: seek, cursor and play start.
    coordinator->didChangeLocation(30.0, false);
    EXPECT_EQ(Timeline()->pointerCurrentTime(), 300.0);
    EXPECT_EQ(view->cursorLocation(), 30.0);
    EXPECT_EQ(view->playStartPos(), 300.0);
    EXPECT_EQ(coordinator->timeForPosition(25.0), 250.0);
}

TEST_F(EditorTimelineCoordinatorTest, TracksComingAndGoingKeepRowsHeadersAndDragStatusInStep) {
    ASSERT_TRUE(Ready());
    // The test needs exactly one overlay track to start from, whether or not the new timeline came
    // with one.
    if (rows.headerTypeCount(TRACK_KIND_OVERLAY) == 0) {
        ASSERT_TRUE(Timeline()->addTrack(TRACK_KIND_OVERLAY));
        Idle();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(rows.headerTypeCount(TRACK_KIND_OVERLAY), 1);
    // A type without an entry in the map reads as false, so this holds whether or not the flag was
    // ever reported for the single track.
    EXPECT_FALSE(rows.dragEnabled[TRACK_KIND_OVERLAY]);
    // The index of the new track is not known in advance. It is found below as the one track that
    // is missing from this snapshot.
    const auto before = Timeline()->tracks();
    rows.log.clear();
    ASSERT_TRUE(Timeline()->addTrack(TRACK_KIND_OVERLAY));
    Idle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rows.dragEnabled[TRACK_KIND_OVERLAY]) << "two overlay tracks may be reordered";
    EXPECT_EQ(rows.headers.size(), Timeline()->tracks().size());
    const auto after = Timeline()->tracks();
    int added = -1;
    for (size_t i = 0; i < after.size(); ++i) {
        if (std::find(before.begin(), before.end(), after[i]) == before.end()) {
            added = static_cast<int>(i);
        }
    }
    ASSERT_GE(added, 0);
    const std::string at = std::to_string(added);
    // The header is inserted and wired before its row appears, and the scroll area is reset last,
    // once both are in place.
    EXPECT_EQ(rows.log, (std::vector<std::string>{"insert header " + at, "wire header " + at, "insert row " + at,
                                                  "reset scroll"}));

    // Removing one: its header and row go, dragging is off for the other.
    const int row = RowOfType(TRACK_KIND_OVERLAY);
    rows.log.clear();
    Timeline()->deleteTrack(Track(row));
    Idle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rows.dragEnabled[TRACK_KIND_OVERLAY]);
    EXPECT_EQ(rows.log, (std::vector<std::string>{"delete header " + std::to_string(row),
                                                  "remove row " + std::to_string(row), "reset scroll"}));

    // A reorder: rows and headers move alike inside one update.
    rows.log.clear();
    // Each move gives a row move and a header exchange with the same two indexes, and the begin
    // and end calls enclose both moves.
    coordinator->startOrderTrack();
    coordinator->moveTrack(0, 2);
    coordinator->moveTrack(1, 0);
    coordinator->endOrderTrack();
    EXPECT_EQ(rows.log, (std::vector<std::string>{"begin", "move row 0 2", "exchange headers 0 2", "move row 1 0",
                                                  "exchange headers 1 0", "end"}));
}

TEST_F(EditorTimelineCoordinatorTest, ADurationChangeRefreshesTheDisplayWhilePaused) {
    ASSERT_TRUE(Ready());
    view->setMacState(2);
    view->progressSlider()->setTag(0);
    coordinator->durationDidChange(1500.0);
    // 1500 ms shows as one second and 13 in the last field, so that field does not count
    // milliseconds or hundredths.
    EXPECT_EQ(view->playerDurLabel()->text(), QStringLiteral("00:00:01.13"));
    EXPECT_EQ(view->progressSlider()->maxValue(), 1500.0);
    EXPECT_EQ(view->progressSlider()->tag(), 0) << "back to 0";
}

TEST_F(EditorTimelineCoordinatorTest, KeyCommandsActLikeTheirButtonsAndDropsPauseFirst) {
    ASSERT_TRUE(Ready());
    std::vector<std::pair<EditorToolbar::Op, QWidget*>> ops;
    // Notes each operation together with the widget passed as its sender, so the key commands can
    // be compared with the buttons they stand for.
    view->toolbar()->interceptor = [&ops](EditorToolbar::Op op, QWidget* sender) {
        ops.push_back({op, sender});
        return true;
    };
    coordinator->deleteSelection();
    coordinator->undo();
    coordinator->redo();
    coordinator->splitAll();
    EditorToolbar* toolbar = view->toolbar();
    EXPECT_EQ(ops, (std::vector<std::pair<EditorToolbar::Op, QWidget*>>{
                       {EditorToolbar::Op::DeleteClips, toolbar->button(QStringLiteral("opDeleteButton"))},
                       {EditorToolbar::Op::Undo, view->opUndoButton()},
                       {EditorToolbar::Op::Redo, view->opRedoButton()},
                       {EditorToolbar::Op::SplitAll, toolbar->button(QStringLiteral("opSplitTimelineButton"))}}));
    // The lambda refers to the local ops, so it is taken off the toolbar before that vector goes
    // away.
    view->toolbar()->interceptor = nullptr;

    // A library drop while playing pauses first; the accepted drop adds the block.
    const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(scratch / "clip1.mp4"));
    ASSERT_NE(node, nullptr);
    // Playback has to be running first, or the state 2 after the drag enters would not show that
    // the drag paused it.
    view->playback()->startPlayTimelineHelper(0.0, true);
    ASSERT_EQ(view->macState(), 1);
    // Counted before the drag, because the clip from Ready is already on the track; the drop must
    // add exactly one.
    const int blocks = Track(RowOfType(TRACK_KIND_VIDEO))->c_track()->GetChildCount();
    coordinator->dragMediaEnter({node});
    EXPECT_EQ(view->macState(), 2);
    // Half a row is added to aim at the middle of the main track: row 1, for example, gives 1.5.
    // Time 0 is the start of the track.
    coordinator->dragMediaUpdate(RowOfType(TRACK_KIND_VIDEO) + 0.5, 0.0);
    EXPECT_TRUE(coordinator->dragMediaEnd({node}));
    Idle();
    EXPECT_EQ(Track(RowOfType(TRACK_KIND_VIDEO))->c_track()->GetChildCount(), blocks + 1);
}

}  // namespace
