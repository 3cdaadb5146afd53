// The style and animation pickers of the text editor over the real subtitle model and real preset
// files: a style tile applies its preset as one step each time it is chosen and keeps its frame,
// "Original" is labelled by "OriginalSub", a saved template is listed after a reload; choosing an
// animation is one step that reloads the timing and plays from the start; a tile's GIF (made by
// ffmpeg) plays while the pointer is over it and the still picture comes back when it leaves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMovie>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "TextValueFixture.h"
#include "bridge/SubPreset.h"
#include "subeditors/text/JTextAnimateView.h"
#include "subeditors/text/JTextStyleView.h"
#include "subtitle/DialoguePresets.h"
#include "support/MediaFixtures.h"
#include "support/SpinEventLoop.h"
#include "util/Localize.h"

namespace texttest {
namespace {

class TextPickers : public TextGroupTest {
protected:
    void SetUp() override {
        morvanta::ass::dialogue_preset_clear();
        TextGroupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The "sub_styles" folder: two presets of the user's and one named "Original".
        folder = QString::fromStdString(scratch / "sub_styles");
        std::filesystem::create_directories(folder.toStdString());
        auto source = host.doc->getDialogProperty(2);
        const std::pair<const char*, QRgb> presets[] = {
            {"Warm", 0xFFE08020u}, {"Cool", 0xFF2080E0u}, {"Original", 0xFFFFFFFFu}};
        for (const auto& [name, colour] : presets) {
            source->setFillColor(colour);
            ASSERT_EQ(SubPreset::saveAsTemplate(folder, source.get(), QString::fromLatin1(name)),
                      SubPresetSaveResult::Saved);
        }
        source->setFillColor(0xFF000000u);
        host.line->setFillColor(0xFF000000u);
        styles = new TextStylePicker(host, window.get());
        styles->setGeometry(0, 0, 360, 300);
        animations = new TextAnimationPicker(host, window.get());
        animations->setGeometry(0, 320, 360, 380);
        window->show();
    }
    void TearDown() override {
        TextGroupTest::TearDown();
        morvanta::ass::dialogue_preset_clear();
    }
    int StyleIndex(const char* name) const {
        for (int i = 0; i < SubPreset::nbStyle(); ++i) {
            if (SubPreset::nameStyle(i) == QLatin1String(name)) {
                return i;
            }
        }
        return -1;
    }
    static void ClickItem(MouseTrackingCollectionView* view, int index) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->viewportRectForItem({0, index}).center());
    }

    QString folder;
    TextStylePicker* styles = nullptr;
    TextAnimationPicker* animations = nullptr;
};

TEST_F(TextPickers, SameStyleTwiceIsTwoStepsAndKeepsItsFrame) {
    styles->reload();
    const int warm = StyleIndex("Warm");
    const int cool = StyleIndex("Cool");
    ASSERT_GE(warm, 0);
    ASSERT_GE(cool, 0);
    EXPECT_FALSE(styles->markedIndex().has_value());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ClickItem(styles, warm);
        // Applied by the queued call, after the selection returned.
        ASSERT_TRUE(SpinUntil([&] { return host.setups == round; }));
        EXPECT_EQ(host.line->fillColor(), 0xFFE08020u);
        EXPECT_EQ(host.Steps(), round);
        EXPECT_EQ(styles->markedIndex(), warm);
        EXPECT_TRUE(styles->selectionIndexPaths().empty());
        auto* tile = dynamic_cast<JTextStyleViewItem*>(styles->itemAtIndexPath({0, warm}));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->view().fakeSelect);
        host.line->setFillColor(0xFF000000u);  // so the second choice changes it again
    }
    ClickItem(styles, cool);
    ASSERT_TRUE(SpinUntil([&] { return host.setups == 3; }));
    EXPECT_EQ(host.line->fillColor(), 0xFF2080E0u);
    EXPECT_EQ(styles->markedIndex(), cool);
    EXPECT_FALSE(dynamic_cast<JTextStyleViewItem*>(styles->itemAtIndexPath({0, warm}))->view().fakeSelect);
    EXPECT_TRUE(dynamic_cast<JTextStyleViewItem*>(styles->itemAtIndexPath({0, cool}))->view().fakeSelect);
    EXPECT_EQ(host.refreshes, 3);
}

TEST_F(TextPickers, OriginalIsLabelledByItsKeyAndANewTemplateIsListed) {
    styles->reload();
    const int original = StyleIndex("Original");
    ASSERT_GE(original, 0);
    EXPECT_EQ(TextStylePicker::titleOfStyle(original), LocalizedString(QStringLiteral("OriginalSub")));
    EXPECT_EQ(TextStylePicker::titleOfStyle(original), QStringLiteral("OriginalSub"));  // no bundle loaded
    EXPECT_EQ(TextStylePicker::titleOfStyle(StyleIndex("Warm")), QStringLiteral("Warm"));
    auto* tile = dynamic_cast<JTextStyleViewItem*>(styles->itemAtIndexPath({0, original}));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->title(), QStringLiteral("OriginalSub"));

    const int count = styles->numberOfItemsInSection(0);
    ASSERT_EQ(SubPreset::saveAsTemplate(folder, host.line.get(), QStringLiteral("Night")),
              SubPresetSaveResult::Saved);
    styles->reload();
    EXPECT_EQ(styles->numberOfItemsInSection(0), count + 1);
    EXPECT_GE(StyleIndex("Night"), 0);
    EXPECT_EQ(host.Steps(), 0);  // saving a template is no change of the clip
}

TEST_F(TextPickers, ChoosingAnAnimationIsOneStepThatPlaysFromTheStart) {
    host.Select(1);  // the line with an animation
    animations->reload();
    const int stored = host.line->animateType();
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(animations->selectionIndexPaths(), (std::set<CVIndexPath>{{0, stored}}));
    EXPECT_EQ(animations->numberOfItemsInSection(0), host.line->nbOfAnimation());
    EXPECT_EQ(host.Steps(), 0);  // loading applied nothing
    EXPECT_EQ(host.plays, 0);

    ClickItem(animations, 5);
    EXPECT_EQ(host.line->animateType(), 5);
    EXPECT_EQ(host.Steps(), 1);
    EXPECT_EQ(host.animateSetups, 1);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.plays, 1);

    ClickItem(animations, 0);  // "None"
    EXPECT_EQ(host.line->nameOfAnimation(0), QStringLiteral("None"));
    EXPECT_EQ(host.line->animateType(), 0);
    EXPECT_EQ(host.Steps(), 2);
    EXPECT_EQ(host.animateSetups, 2);
    EXPECT_EQ(host.plays, 2);

    // Another line's list is read on reload (without its own animation it has one item less).
    const int withOwn = animations->numberOfItemsInSection(0);
    host.Select(2);
    animations->reload();
    EXPECT_EQ(animations->numberOfItemsInSection(0), host.line->nbOfAnimation());
    EXPECT_LE(animations->numberOfItemsInSection(0), withOwn);
    EXPECT_EQ(animations->selectionIndexPaths(), (std::set<CVIndexPath>{{0, host.line->animateType()}}));
}

TEST_F(TextPickers, HoveringATilePlaysItsGifAndLeavingShowsTheStillPicture) {
    fwtest::TempFolder icons;
    const int index = 2;
    const QString gif = host.line->thumbOfAnimation(index);
    ASSERT_FALSE(gif.isEmpty());
    // Red for 0.3 s, then blue for 0.3 s, looping.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32:r=10:d=0.3", "-f", "lavfi", "-i",
                                   "color=c=blue:s=32x32:r=10:d=0.3", "-filter_complex",
                                   "[0][1]concat=n=2:v=1:a=0", icons.File(gif.toStdString())}));
    // The next tile's GIF is not a picture.
    const QString broken = host.line->thumbOfAnimation(index + 1);
    std::ofstream(icons.File(broken.toStdString())) << "not a gif";
    animations->setAnimateIconFolder(QString::fromStdString(icons.Path()));
    animations->reload();

    auto* tile = dynamic_cast<JTextAnimateViewItem*>(animations->itemAtIndexPath({0, index}));
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->view().animateImage, nullptr);
    const QImage still = tile->view().normalImage;
    ASSERT_FALSE(still.isNull());
    EXPECT_GT(still.pixelColor(16, 16).red(), 200);  // the first frame stands in for the cover
    EXPECT_FALSE(tile->view().animating());

    const QRect rect = animations->viewportRectForItem({0, index});
    QTest::mouseMove(animations->viewport(), rect.center());
    animations->judgeMousePointerPosition(rect.center());
    EXPECT_TRUE(tile->view().myEntered);
    EXPECT_TRUE(tile->view().animating());
    // The GIF's palette gives the second frame a darker blue.
    ASSERT_TRUE(SpinUntil(
        [&] {
            const QColor shown = tile->view().shownImage().pixelColor(16, 16);
            return shown.blue() > 120 && shown.red() < 60;
        },
        5000));

    // Away from every tile: the still picture again.
    animations->judgeMousePointerPosition(
        QPoint(animations->viewport()->width() - 2, animations->viewport()->height() - 2));
    EXPECT_FALSE(tile->view().myEntered);
    EXPECT_FALSE(tile->view().animating());
    EXPECT_EQ(tile->view().shownImage(), still);

    // An unreadable GIF leaves the tile without an animated picture; hovering keeps what it shows.
    auto* plain = dynamic_cast<JTextAnimateViewItem*>(animations->itemAtIndexPath({0, index + 1}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->view().animateImage, nullptr);
    animations->judgeMousePointerPosition(animations->viewportRectForItem({0, index + 1}).center());
    EXPECT_TRUE(plain->view().myEntered);
    EXPECT_FALSE(plain->view().animating());
    EXPECT_EQ(plain->view().shownImage(), plain->view().normalImage);
    EXPECT_EQ(host.Steps(), 0);
}

TEST_F(TextPickers, WithoutALineThePickersChangeNothing) {
    host.line = nullptr;
    styles->reload();
    animations->reload();
    EXPECT_EQ(animations->numberOfItemsInSection(0), 0);
    ASSERT_GT(styles->numberOfItemsInSection(0), 0);
    ClickItem(styles, 0);
    // The queued choice runs, marks the tile and changes nothing.
    ASSERT_TRUE(SpinUntil([&] { return styles->markedIndex().has_value(); }));
    EXPECT_EQ(host.opened, 0);
    EXPECT_EQ(host.setups, 0);
    EXPECT_EQ(host.refreshes, 0);
    animations->onSetAnimationAction(2);
    EXPECT_EQ(host.plays, 0);
    EXPECT_EQ(host.Steps(), 0);
}

TEST(TextPickerNames, OnlyPlainFileNamesAreReadFromTheIconFolder) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {{"preset_animate_002.gif", true},
                          {"../secret.gif", false},
                          {"a/b.gif", false},
                          {"..", false},
                          {".", false},
                          {"", false},
                          {"x\\y.gif", false},
                          {"/etc/passwd", false},
                          {"tab\tname.gif", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextAnimationPicker::isPlainFileName(QString::fromLatin1(c.name)), c.plain) << c.name;
    }
}

}  // namespace
}  // namespace texttest
