/*
 * Follows an undo and redo manager through the status codes it sends to its listeners. Call runs a
 * new command and takes ownership of it; Undo and Redo move it between two stacks by way of
 * Unexecute and Execute, and a command that fails to run or to be undone is deleted instead of
 * kept. The test command counts its living instances, so ownership can be checked next to the
 * sequence of notifications and the resulting value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/CommandManager.h"

namespace {

// A command that adds `delta` to a shared counter and can be told to fail.
struct Counter {
    int value = 0;
    int alive = 0;
};

class AddCmd : public CBaseCommand {
public:
    AddCmd(Counter& c, int delta, bool failExecute = false, bool failUnexecute = false)
        : c_(c), delta_(delta), failExecute_(failExecute), failUnexecute_(failUnexecute) {
        ++c_.alive;
    }
    ~AddCmd() override { --c_.alive; }
    // Fails before touching the counter, so value holds the sum of only the commands that took
    // effect.
    bool Execute(bool) override {
        if (failExecute_) {
            return false;
        }
        c_.value += delta_;
        return true;
    }
    bool Unexecute() override {
        if (failUnexecute_) {
            return false;
        }
        c_.value -= delta_;
        return true;
    }
    const char* GetName() override { return "add"; }

private:
    Counter& c_;
    int delta_;
    bool failExecute_;
    bool failUnexecute_;
};

class CommandManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback has no captures so that it converts to a plain function pointer; the list
        // to write to travels through user.
        listener_ = NewCommandManagerListener();
        listener_->callback = [](void* user, int status) {
            static_cast<std::vector<int>*>(user)->push_back(status);
        };
        listener_->user = &statuses_;
        mgr_.AddListener(listener_);
    }
    // Empties the list as it returns it, so each check sees just the statuses sent since the
    // previous one.
    std::vector<int> Take() {
        std::vector<int> out;
        out.swap(statuses_);
        return out;
    }

    std::vector<int> statuses_;
    CommandManagerListener* listener_ = nullptr;
    CommandManager mgr_;
    Counter counter_;
};

using V = std::vector<int>;

}  // namespace

TEST_F(CommandManagerTest, StatusSequencesOfCallUndoRedo) {
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 1)));
    // AVAILABLE and EMPTY are sent when a stack gains its first or loses its last entry, PUSHED
    // and POPPED on each move. The second Call therefore sends a single status.
    EXPECT_EQ(Take(), (V{CMS_UNDO_PUSHED, CMS_UNDO_AVAILABLE}));
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 10)));
    EXPECT_EQ(Take(), (V{CMS_UNDO_PUSHED}));

    mgr_.Undo();
    EXPECT_EQ(Take(), (V{CMS_REDO_PUSHED, CMS_UNDO_POPPED, CMS_REDO_AVAILABLE}));
    mgr_.Undo();
    EXPECT_EQ(Take(), (V{CMS_REDO_PUSHED, CMS_UNDO_POPPED, CMS_UNDO_EMPTY}));
    EXPECT_EQ(counter_.value, 0);

    mgr_.Redo();
    EXPECT_EQ(Take(), (V{CMS_UNDO_PUSHED, CMS_REDO_POPPED, CMS_UNDO_AVAILABLE}));
    EXPECT_EQ(counter_.value, 1);

    // A new command drops the remaining redo entry.
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 100)));
    EXPECT_EQ(Take(), (V{CMS_RESET, CMS_UNDO_PUSHED, CMS_REDO_EMPTY}));
    EXPECT_FALSE(mgr_.CanRedo());
    // The commands for 1 and 100 are left; the undone one for 10 was deleted with the redo stack,
    // so value is 1 + 100.
    EXPECT_EQ(counter_.alive, 2);
    EXPECT_EQ(counter_.value, 101);
}

TEST_F(CommandManagerTest, UndoThenRedoOfOnlyCommand) {
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 1)));
    Take();
    mgr_.Undo();
    EXPECT_EQ(Take(), (V{CMS_REDO_PUSHED, CMS_UNDO_POPPED, CMS_UNDO_EMPTY, CMS_REDO_AVAILABLE}));
    mgr_.Redo();
    EXPECT_EQ(Take(), (V{CMS_UNDO_PUSHED, CMS_REDO_POPPED, CMS_REDO_EMPTY, CMS_UNDO_AVAILABLE}));
}

TEST_F(CommandManagerTest, FailingExecuteIsNotKept) {
    EXPECT_FALSE(mgr_.Call(new AddCmd(counter_, 1, /*failExecute=*/true)));
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(mgr_.CanUndo());
    EXPECT_EQ(counter_.alive, 0);
}

TEST_F(CommandManagerTest, FailingUnexecuteDropsCommand) {
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 1)));
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 10, false, /*failUnexecute=*/true)));
    Take();
    mgr_.Undo();
    // The value stays 11 because the 10 could not be taken back; the next Undo removes the 1 and
    // leaves 10.
    EXPECT_EQ(Take(), (V{CMS_UNDO_POPPED}));
    EXPECT_FALSE(mgr_.CanRedo());
    EXPECT_EQ(counter_.alive, 1);
    mgr_.Undo();  // the command below is next
    EXPECT_EQ(counter_.value, 10);
    EXPECT_TRUE(mgr_.CanRedo());
}

TEST_F(CommandManagerTest, ClearNotifiesAndDeletesEverything) {
    // With both stacks empty there is no change to report, only the reset itself.
    mgr_.Clear();
    EXPECT_EQ(Take(), (V{CMS_RESET}));
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 1)));
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 1)));
    mgr_.Undo();
    Take();
    mgr_.Clear();
    EXPECT_EQ(Take(), (V{CMS_REDO_EMPTY, CMS_UNDO_EMPTY, CMS_RESET}));
    EXPECT_EQ(counter_.alive, 0);
    EXPECT_FALSE(mgr_.CanUndo());
    EXPECT_FALSE(mgr_.CanRedo());
}

TEST_F(CommandManagerTest, ThousandStepsUndoAndRedo) {
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, i)));
    }
    // 1 + 2 + ... + 1000 = 1000 * 1001 / 2 = 500500.
    EXPECT_EQ(counter_.value, 500500);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(mgr_.CanUndo());
        mgr_.Undo();
    }
    EXPECT_FALSE(mgr_.CanUndo());
    EXPECT_EQ(counter_.value, 0);
    for (int i = 0; i < 1000; ++i) {
        mgr_.Redo();
    }
    EXPECT_EQ(counter_.value, 500500);
    EXPECT_EQ(counter_.alive, 1000);
}

TEST_F(CommandManagerTest, RemovedListenerHearsNothingAndIsCallers) {
    mgr_.RemoveListener(listener_);
    ASSERT_TRUE(mgr_.Call(new AddCmd(counter_, 1)));
    EXPECT_TRUE(Take().empty());
    // RemoveListener hands ownership back, so the caller has to delete it.
    delete listener_;
}
