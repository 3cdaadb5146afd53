// The renderer's view of the subtitle library: the entry points installed into the GL layer, given
// a text source as the player builds one. This unit names the library's entries without its headers,
// as the GL layer does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "attr/ObjectAttribute.h"
#include "gl/CGLPainter.h"
#include "gl/ISubtitleEntryPoints.h"
#include "player/PlayerSource.h"
#include "subtitle/SubtitleEntryFixtures.h"

ObjectAttribute* CreateSubtitleAttribute(SubtitleResource* resource, const TextEffectConfig* config);

class SubtitleRendererEntryTest : public GlFixture {};

TEST_F(SubtitleRendererEntryTest, InstalledEntryPointsDrawATextSource) {
    ScratchDir dir;
    const auto package = fwtest::MakePackage(dir, fwtest::TitleSpec());
    std::unique_ptr<ObjectAttribute> attribute(CreateSubtitleAttribute(package.get(), package->GetConfig()));
    ASSERT_NE(attribute, nullptr);

    const std::shared_ptr<ISubtitleEntryPoints> entries = ISubtitleEntryPoints::installed();
    TextSource source(nullptr, nullptr, nullptr, nullptr, attribute.get());
    TextSource empty(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(entries->isEditable(&source));
    EXPECT_FALSE(entries->isEditable(&empty));
    EXPECT_FALSE(entries->isEditable(nullptr));
    const SubtitleFrame frame = entries->getFrame(&source, 0);
    EXPECT_NEAR(frame.x, 0.25, 1e-6);
    EXPECT_NEAR(frame.width, 0.5, 1e-6);
    EXPECT_EQ(entries->getFrame(&empty, 0).width, 0.0);

    std::unique_ptr<IPainterTextRenderer> assSlot;
    std::unique_ptr<IPainterTextRenderer> titleSlot;
    {
        fwtest::TextGlTarget target(64, 36);  // bound, as the renderer binds its text target
        entries->rendering(assSlot, titleSlot, &source, 0, 2000, 64, 36, 128, 72);
        EXPECT_GT(fwtest::InkOf(target).pixels, 5);
        target.clear();
        EXPECT_EQ(entries->rendering(assSlot, titleSlot, &empty, 0, 2000, 64, 36, 128, 72), 0);
        EXPECT_EQ(fwtest::InkOf(target).pixels, 0);
    }
    EXPECT_NE(titleSlot, nullptr);
    titleSlot.reset();  // the renderer state goes while the context is current
    assSlot.reset();
}
