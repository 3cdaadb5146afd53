// Audio editor marks through the wrapper: the real audio editor engine's mark steps, undo and redo
// change a small mark collection standing in for the audio editor window's manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audioeditor/AudioEditor.h"
#include "bridge/MacAudioMarkWrapper.h"

namespace {

class ListMark : public IAudioEditorMark {
public:
    explicit ListMark(double time) : time_(time) {}
    double markTime() const override { return time_; }
    void setMarkTime(double timeSec) override { time_ = timeSec; }
    std::shared_ptr<IAudioEditorMark> markAtTime(double timeSec) const override {
        return std::make_shared<ListMark>(timeSec);
    }
    bool selected = true;

private:
    double time_;
};

// The window's list of user marks, in the order they were listed.
class MarkList : public IAudioMarkManager {
public:
    bool customMarkManagement(const std::shared_ptr<IAudioEditorMark>& mark, bool add) override {
        static_cast<ListMark&>(*mark).selected = false;
        const auto at = std::find(marks.begin(), marks.end(), mark);
        if (add && at == marks.end()) {
            marks.push_back(mark);
        } else if (!add && at != marks.end()) {
            marks.erase(at);
        }
        return true;
    }
    bool moveCustomTime(const std::shared_ptr<IAudioEditorMark>& mark, double timeSec) override {
        mark->setMarkTime(timeSec);
        ++moves;
        return true;
    }
    std::vector<std::shared_ptr<IAudioEditorMark>> marks;
    int moves = 0;
};

class AudioMarkWrapper : public ::testing::Test {
protected:
    AudioMarkWrapper() { setenv("FW_AUDIO_OUTPUT", "null", 1); }
    // An engine mark over a new window mark at `time`; the window keeps its mark.
    std::unique_ptr<MacAudioMark> make(double time) {
        auto mark = std::make_shared<ListMark>(time);
        window.push_back(mark);
        return MacAudioMarkWrapper::initWithCustomMark(mark, manager);
    }
    std::vector<double> listedTimes() const {
        std::vector<double> times;
        for (const auto& mark : manager->marks) {
            times.push_back(mark->markTime());
        }
        return times;
    }

    std::shared_ptr<MarkList> manager = std::make_shared<MarkList>();
    std::vector<std::shared_ptr<ListMark>> window;
};

TEST_F(AudioMarkWrapper, AddingListsUndoUnlistsRedoListsAgain) {
    AudioEditor editor;
    std::unique_ptr<MacAudioMark> first = make(1.0);
    std::unique_ptr<MacAudioMark> second = make(4.0);
    EXPECT_EQ(window[0], first->customMark());
    EXPECT_EQ(first.get(), first->wrapper()->cpp_mark());
    EXPECT_EQ(manager, first->wrapper()->manager().lock());
    ASSERT_TRUE(editor.insertCustomMarks({first.release(), second.release()}));  // the engine owns them now
    EXPECT_EQ((std::vector<double>{1.0, 4.0}), listedTimes());
    EXPECT_FALSE(window[0]->selected);  // listing clears the selection

    editor.undo();
    EXPECT_TRUE(manager->marks.empty());
    editor.redo();
    EXPECT_EQ((std::vector<double>{1.0, 4.0}), listedTimes());
    EXPECT_EQ(window[0], manager->marks[0]);  // the same window marks, not copies

    // Removing a listed mark unlists it; undo lists it again.
    std::unique_ptr<MacAudioMark> remove = MacAudioMarkWrapper::initWithCustomMark(window[1], manager);
    ASSERT_TRUE(editor.removeCustomMarks({remove.get()}));
    EXPECT_EQ(std::vector<double>{1.0}, listedTimes());
    editor.undo();
    EXPECT_EQ((std::vector<double>{1.0, 4.0}), listedTimes());
    editor.redo();
    // Deleting the engine mark of a removed mark leaves the list alone.
    remove.reset();
    EXPECT_EQ(std::vector<double>{1.0}, listedTimes());
}

TEST_F(AudioMarkWrapper, MoveByHalfASecondUndoesAndACloneKeepsItsTime) {
    AudioEditor editor;
    std::unique_ptr<MacAudioMark> mark = make(2.0);
    MacAudioMark* moved = mark.get();
    ASSERT_TRUE(editor.insertCustomMarks({mark.release()}));

    // The clone: same time, its own window mark, not listed until added.
    std::unique_ptr<AudioMark> clone(moved->copyMark());
    ASSERT_NE(nullptr, clone);
    auto* cloneMark = dynamic_cast<MacAudioMark*>(clone.get());
    ASSERT_NE(nullptr, cloneMark);
    EXPECT_NE(moved->customMark(), cloneMark->customMark());
    EXPECT_EQ(manager, cloneMark->wrapper()->manager().lock());
    EXPECT_DOUBLE_EQ(2.0, clone->getMarkTime());
    EXPECT_EQ(1u, manager->marks.size());

    // The window has moved the mark by +0.5 and records the step: the step performs the move.
    window[0]->setMarkTime(2.5);
    ASSERT_TRUE(editor.moveCustomMark(moved, 0.5));
    EXPECT_DOUBLE_EQ(2.5, window[0]->markTime());
    EXPECT_DOUBLE_EQ(2.5, moved->getMarkTime());
    EXPECT_DOUBLE_EQ(2.0, clone->getMarkTime());  // the clone stays where it was
    editor.undo();
    EXPECT_DOUBLE_EQ(2.0, window[0]->markTime());
    editor.redo();
    EXPECT_DOUBLE_EQ(2.5, window[0]->markTime());
    EXPECT_EQ(4, manager->moves);  // back in the step's constructor, the run, undo and redo

    // The clone lists when added, at its own time.
    ASSERT_TRUE(editor.insertCustomMarks({clone.release()}));
    EXPECT_EQ((std::vector<double>{2.5, 2.0}), listedTimes());

    // Setting the time goes straight to the window's mark.
    moved->setMarkTime(7.25);
    EXPECT_DOUBLE_EQ(7.25, window[0]->markTime());
}

TEST_F(AudioMarkWrapper, HistoryOutlivingTheManagerTouchesNothingFreed) {
    std::vector<std::weak_ptr<IAudioEditorMark>> marks;
    {
        AudioEditor editor;
        std::unique_ptr<MacAudioMark> mark = make(3.0);
        MacAudioMark* kept = mark.get();
        ASSERT_TRUE(editor.insertCustomMarks({mark.release()}));
        ASSERT_TRUE(editor.moveCustomMark(kept, 1.0));
        std::unique_ptr<AudioMark> clone(kept->copyMark());

        // The window goes, with its manager and its own references to the marks.
        const std::weak_ptr<MarkList> gone = manager;
        manager.reset();
        marks.assign(window.begin(), window.end());
        window.clear();
        ASSERT_TRUE(gone.expired());

        // Undo and redo run over marks whose manager is gone: the steps answer false, times still move.
        editor.undo();
        EXPECT_DOUBLE_EQ(3.0, kept->getMarkTime());  // a move no longer reaches anything: unchanged
        editor.undo();
        editor.redo();
        EXPECT_FALSE(kept->addMark());
        EXPECT_FALSE(kept->removeMark());
        EXPECT_FALSE(clone->addMark());
        kept->setMarkTime(5.0);
        EXPECT_DOUBLE_EQ(5.0, kept->getMarkTime());
        EXPECT_FALSE(marks[0].expired());  // the engine's marks still hold the window marks
    }
    // The history went with the editor, and with it the last references to the window marks.
    EXPECT_TRUE(marks[0].expired());
}

}  // namespace
