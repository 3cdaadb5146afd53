// What the players and the export learn about titles once the subtitle library is in the program:
// a real title's box, seen through the playback engine's effect questions, and the canvas region
// that an aspect change fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/MainTimeline.h"
#include "model/SubtitleTrack.h"
#include "model/TitleBlock.h"
#include "player/PlayerEffects.h"
#include "player/SetPlayerPropertyCmd.h"
#include "subtitle/SubtitleEntryFixtures.h"
#include "subtitle/subtitle_effect.h"

namespace {

SubtitleTrack* TitleTrackOf(MainTimeline& timeline) {
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        if (auto* track = dynamic_cast<SubtitleTrack*>(timeline.GetChild(i))) {
            return track;
        }
    }
    return nullptr;
}

// Twice the larger distance of the box's edges (clamped to the canvas) from the centre.
double Extent(double start, double size) {
    return 2.0 * std::max(std::fabs(std::min(start + size, 1.0) - 0.5), std::fabs(std::max(start, 0.0) - 0.5));
}

}  // namespace

TEST(TitlePlayerEffects, ThePlayersSeeATitlesOwnBoxAndItsRegion) {
    InstallSubtitleLibrary();
    ScratchDir dir;
    const auto package = fwtest::MakePackage(dir, fwtest::TitleSpec());
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    SubtitleTrack* track = TitleTrackOf(timeline);
    ASSERT_NE(track, nullptr);
    auto* title = new TitleBlock(package.get());
    ASSERT_TRUE(title->InitAttribute());
    ASSERT_TRUE(track->AddBlock(title, 0));
    ObjectAttribute* attribute = title->GetAttribute();
    ASSERT_NE(attribute, nullptr);

    // Moved off the template's place, so that a box read from anywhere else shows.
    const SubtitleFrame moved{0.1f, 0.2f, 0.5f, 0.25f, 0.0f};
    SubtitleSetFrame(attribute, &moved);
    const SubtitleFrame own = SubtitleGetFrame(attribute);
    ASSERT_GT(own.width, 0.0f);

    const TitleFrameRecord seen = PlayerTitleFrame(attribute);
    EXPECT_FLOAT_EQ(seen.x, own.x);
    EXPECT_FLOAT_EQ(seen.y, own.y);
    EXPECT_FLOAT_EQ(seen.width, own.width);
    EXPECT_FLOAT_EQ(seen.height, own.height);
    EXPECT_FLOAT_EQ(seen.angle, own.angle);

    // The region an aspect change keeps in view holds the title's box.
    const CanvasRegion region = contentRegion(&timeline, 1920, 1080);
    EXPECT_NEAR(region.w, Extent(own.x, own.width), 1e-4);
    EXPECT_NEAR(region.h, Extent(own.y, own.height), 1e-4);
    EXPECT_NEAR(region.ratio, 1920.0 / 1080.0, 1e-9);

    // The title is no effect item: the video-effect library's answers hold for it.
    EXPECT_EQ(playerEffects().effectType(attribute), 0);
    EXPECT_EQ(playerEffects().transitionType(attribute), -1);
    EXPECT_FALSE(playerEffects().isItemVideoEffect(attribute));
}
