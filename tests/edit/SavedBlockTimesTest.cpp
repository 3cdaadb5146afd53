#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

#include "EditBench.h"
#include "edit/BlockClipCmd.h"
#include "edit/MainBlockTrimeCmd.h"

namespace {

// A long main track edited as a person does: every trim moves all the clips after it, every split
// adds one. The undo history keeps the times of the whole track twice per edit; together they
// hold about what the edits changed, and every level still undoes and redoes exactly.
TEST(SavedBlockTimes, AHistoryOfTrimsAndSplitsHoldsWhatTheyChangedAndUndoesExactly) {
    constexpr int kClips = 1000;
    constexpr int kEdits = 300;
    EditBench bench;
    for (int i = 0; i < kClips; ++i) {
        bench.AddClip(4000);
    }
    const std::string start = bench.Json();
    std::vector<BlockClipCmd*> splits;
    for (int n = 0; n < kEdits; ++n) {
        const int count = bench.main->GetChildCount();
        auto* block = dynamic_cast<MediaFileBlock*>(bench.main->GetChild((count / 3 + n * 7) % (count - 2)));
        ASSERT_NE(block, nullptr);
        if (n % 2 == 0) {
            ASSERT_TRUE(bench.timeline.GetCommandManager().Call(new MainBlockTrimeCmd(&bench.timeline, block, 0, -100.3)));
        } else {
            auto* split = new BlockClipCmd(&bench.timeline, block->GetStart() + block->GetDuration() / 3);
            split->AddBlock(block);
            ASSERT_TRUE(bench.timeline.GetCommandManager().Call(split));
            splits.push_back(split);
        }
    }
    ASSERT_EQ(bench.main->GetChildCount(), kClips + kEdits / 2);

    std::unordered_set<const void*> counted;
    size_t held = 0;
    size_t blocks = 0;
    for (BlockClipCmd* split : splits) {
        for (const auto& record : split->GetSplits()) {
            held += record->timesBefore.HeldBytes(counted) + record->timesAfter.HeldBytes(counted);
            blocks += record->timesBefore.BlockCount() + record->timesAfter.BlockCount();
        }
    }
    // Each record names every block of the track; kept whole they would take 24 bytes a block.
    EXPECT_GT(blocks, splits.size() * 2 * kClips);
    EXPECT_LT(held, blocks * 24 / 8) << held << " bytes for " << blocks << " saved times";

    const std::string end = bench.Json();
    for (int n = 0; n < kEdits; ++n) {
        bench.timeline.Undo();
    }
    EXPECT_EQ(bench.Json(), start);
    for (int n = 0; n < kEdits; ++n) {
        bench.timeline.Redo();
    }
    EXPECT_EQ(bench.Json(), end);
}

}  // namespace
