// The headers' drawn images: every name the headers use draws at its size, the two states of each
// switch differ, hover and pressed are lighter.

#include <gtest/gtest.h>

#include <QImage>

#include "timeline/HeaderIcons.h"

namespace {

// Opaque pixels and the brightest grey among them.
struct Ink {
    // Both counters stay 0 for an image with no opaque pixel and for a null pixmap.
    int pixels = 0;
    int brightest = 0;
};

// Counts in the image's own pixels, so a pixmap with a device pixel ratio above 1 gives a higher
// count for the same drawing.
Ink InkOf(const QPixmap& pixmap) {
    Ink ink;
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Alpha of 128 or less is skipped, so faint antialiased edges count neither as ink nor
            // towards the brightest grey.
            if (c.alpha() > 128) {
                ++ink.pixels;
                // Red alone stands for the grey, which holds only while the icons have equal red,
                // green and blue.
                ink.brightest = std::max(ink.brightest, c.red());
            }
        }
    }
    return ink;
}

}  // namespace

TEST(HeaderIcons, EveryNameTheHeadersUseDrawsAtItsSize) {
    struct Case {
        const char* name;
        QSize size;
    };
    const Case cases[] = {
        {"VETimelineHeaderLockOn", {18, 18}},          {"VETimelineHeaderLockOffHover", {18, 18}},
        {"VETimelineHeaderVisibleOff", {18, 18}},      {"VETimelineHeaderVisibleOnHover", {18, 18}},
        {"VETimelineHeaderVolumnOff", {18, 18}},       {"VETimelineHeaderVolumnOnHover", {18, 18}},
        {"VETimelineHeaderDeleteNor", {18, 18}},       {"VETimelineHeaderDeleteDown", {18, 18}},
        {"VETimelineHeaderDeleteOn", {18, 18}},        {"VEHeaderInsertNor", {18, 18}},
        {"VEHeaderInsertOn", {18, 18}},                {"VEHeaderVideoDrag", {12, 14}},
        {"VEHeaderOtherDrag", {12, 14}},               {"VETimelineHeaderVideo", {16, 16}},
        {"VETimelineHeaderAudio", {16, 16}},           {"VETimelineHeaderSubtitle", {16, 16}},
        {"VETimelineHeaderOverlay", {16, 16}},         {"VETimelineHeaderEffect", {16, 16}},
        {"VETrackAddNor", {34, 34}},                   {"VETrackAddOn", {34, 34}},
    };
    for (const Case& c : cases) {
        const QPixmap icon = HeaderIcon(QString::fromLatin1(c.name));
        // Stops the test at the first missing image, since the size and ink checks below need a
        // picture.
        ASSERT_FALSE(icon.isNull()) << c.name;
        EXPECT_EQ(icon.deviceIndependentSize().toSize(), c.size) << c.name;
        // A pixmap of the right size that is wholly transparent would pass the size check; the ink
        // count catches it.
        EXPECT_GT(InkOf(icon).pixels, 6) << c.name;
    }
    // An unknown name must give a null pixmap, not an empty picture of some size.
    EXPECT_TRUE(HeaderIcon(QStringLiteral("NoSuchImage")).isNull());
}

TEST(HeaderIcons, StatesDifferAndHoverIsLighter) {
    const std::pair<const char*, const char*> pairs[] = {
        {"VETimelineHeaderLockOn", "VETimelineHeaderLockOff"},
        {"VETimelineHeaderVisibleOn", "VETimelineHeaderVisibleOff"},
        {"VETimelineHeaderVolumnOn", "VETimelineHeaderVolumnOff"},
    };
    for (const auto& [on, off] : pairs) {
        EXPECT_NE(HeaderIcon(QString::fromLatin1(on)).toImage(), HeaderIcon(QString::fromLatin1(off)).toImage()) << on;
        const Ink normal = InkOf(HeaderIcon(QString::fromLatin1(on)));
        // The hover name is the state's name plus "Hover". A missing hover image would have a
        // brightest value of 0 and so fail the comparison below.
        const Ink hover = InkOf(HeaderIcon(QString::fromLatin1(on) + QStringLiteral("Hover")));
        EXPECT_GT(hover.brightest, normal.brightest) << on;
    }
}
