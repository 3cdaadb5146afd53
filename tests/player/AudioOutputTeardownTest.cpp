// Players made and destroyed on a machine without a sound server: with the output left to choose
// its device (no forced silent sink), every teardown returns and the process goes on.
#include <gtest/gtest.h>

#include <atomic>

#include "player/CAudioPlayer.h"
#include "player/PlayerTime.h"
#include "support/ScopedEnv.h"

namespace {

TEST(AudioOutputTeardownTest, FiftyPlayersWithTheRealDeviceChoiceComeAndGo) {
    ScopedEnv real("FW_AUDIO_OUTPUT", nullptr);
    for (int i = 0; i < 50; ++i) {
        PlayerTime time([](int64_t) {});
        std::atomic<int> reports{0};
        auto player = std::make_unique<CAudioPlayer>([] { return SYNC_AUDIO; },
                                                     [&reports](double, bool) { ++reports; }, [] { return 0.0; },
                                                     [] {}, time);
        EXPECT_TRUE(player->open());
        player.reset();
    }
}

}  // namespace
