// The text-style templates and the animation icons that the build stages for the text editor's
// pickers, read from the staged folders as the program reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/BuildPlace.h"
#include "subtitle/AssDialogue.h"
#include "subtitle/DialogueAnimation.h"
#include "subtitle/DialoguePresets.h"
#include "support/SpawnCapture.h"

using namespace morvanta::ass;

namespace {

const std::string kShare = FW_SHARE_DIR_BUILD;

// The shipped templates load in their order as built-in (not removable) presets with a PNG picture
// of their look, and applying one gives a dialogue that look and keeps its font.
TEST(ShippedTextStyles, TemplatesLoadInOrderWithPicturesAndApply) {
    dialogue_preset_clear();
    EXPECT_EQ(dialogue_preset_load(kShare + "/sub_styles", nullptr), 5);
    ASSERT_EQ(dialogue_preset_count(), 5);
    const std::vector<std::string> names{"Classic", "Yellow Caption", "Soft Shadow", "Sunset", "Outline"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[static_cast<size_t>(i)]);
        EXPECT_EQ(dialogue_preset_name(i), names[static_cast<size_t>(i)]);
        EXPECT_FALSE(dialogue_preset_removable(i)) << "a shipped template cannot be deleted";
        const std::vector<std::uint8_t> thumb = dialogue_preset_thumb(i);
        ASSERT_GT(thumb.size(), 8u);
        EXPECT_EQ(std::string(thumb.begin() + 1, thumb.begin() + 4), "PNG");
    }
    AssDialogue dialogue = AssDialogue::create();
    dialogue.extra().fontname = "Liberation Serif";
    dialogue_preset_apply(dialogue, 1);
    EXPECT_EQ(dialogue.extra().fillColor, 0xFFFFD21Eu);
    EXPECT_TRUE(dialogue.extra().borderEnabled);
    EXPECT_EQ(dialogue.extra().fontname, "Liberation Serif");
    dialogue_preset_apply(dialogue, 3);
    EXPECT_EQ(dialogue.extra().colorMode, 1) << "Sunset is a gradient";
    dialogue_preset_clear();
}

// Every animation the picker lists has its animated icon: a GIF of several frames, square.
TEST(ShippedTextStyles, EveryAnimationHasAnAnimatedIcon) {
    for (int i = 0; i < dialogue_animation_count(); ++i) {
        const std::string path = kShare + "/plugins/animate_icons/" + dialogue_animation_gif(i);
        SCOPED_TRACE(path);
        const auto probed = fwtest::RunCapture({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                                "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0",
                                                path});
        ASSERT_TRUE(probed.has_value());
        const std::string prefix = "gif,88,88,";
        ASSERT_EQ(probed->substr(0, prefix.size()), prefix) << *probed;
        EXPECT_GE(std::stoi(probed->substr(prefix.size())), 10) << "an animation, not a still";
    }
}

}  // namespace
