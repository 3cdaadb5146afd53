// The text editor's control groups in a real window on a private X server, over the real subtitle
// model: clicks on the fill mode, a gradient direction, an alignment button and a style tile, each
// checked in the window's pixels read back through the X server at the controls' rectangles.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <array>
#include <filesystem>
#include <memory>

#include "../TextValueFixture.h"
#include "bridge/SubPreset.h"
#include "subeditors/text/JTextStyleView.h"
#include "subeditors/text/TextColourControls.h"
#include "subeditors/text/TextLayoutControls.h"
#include "subtitle/DialoguePresets.h"
#include "support/SpinEventLoop.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace texttest {
namespace {

using Rgb = std::array<int, 3>;

bool Within(const Rgb& rgb, int r0, int r1, int g0, int g1, int b0, int b1) {
    return rgb[0] >= r0 && rgb[0] <= r1 && rgb[1] >= g0 && rgb[1] <= g1 && rgb[2] >= b0 && rgb[2] <= b1;
}
bool TextColourWindowRed(const Rgb& c) {
    return Within(c, 200, 255, 0, 60, 0, 60);
}
bool Blue(const Rgb& c) {
    return Within(c, 0, 60, 0, 60, 200, 255);
}
bool FrameGrey(const Rgb& c) {
    return Within(c, 150, 190, 150, 190, 150, 190);
}
bool Background(const Rgb& c) {
    return Within(c, 28, 48, 28, 48, 28, 48);
}
bool Chosen(const Rgb& c) {
    return Within(c, 0, 40, 120, 180, 220, 255);
}  // the chosen button's blue
bool Unchosen(const Rgb& c) {
    return Within(c, 48, 68, 48, 68, 48, 68);
}  // an unchosen button
bool Orange(const Rgb& c) {
    return Within(c, 200, 255, 100, 160, 0, 70);
}  // the "Warm" preset's fill
bool TileFrame(const Rgb& c) {
    return Within(c, 190, 240, 190, 240, 190, 240);
}  // a chosen tile's frame

std::string Text(const Rgb& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

class TextGroupsWindow : public TextGroupTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        morvanta::ass::dialogue_preset_clear();
        TextGroupTest::SetUp();
    }
    void TearDown() override {
        TextGroupTest::TearDown();
        morvanta::ass::dialogue_preset_clear();
    }
};

TEST_F(TextGroupsWindow, ClicksOnFillAlignmentAndStyleShowInTheWindow) {
    ASSERT_NE(host.doc, nullptr);
    // A preset "Warm" of an orange plain fill, saved from line 3.
    const QString folder = QString::fromStdString(scratch / "sub_styles");
    std::filesystem::create_directories(folder.toStdString());
    auto source = host.doc->getDialogProperty(2);
    source->setColorMode(0);
    source->setFillColor(0xFFE08020u);
    ASSERT_EQ(SubPreset::saveAsTemplate(folder, source.get(), QStringLiteral("Warm")),
              SubPresetSaveResult::Saved);
    source->setFillColor(0xFF2080E0u);
    ASSERT_EQ(SubPreset::saveAsTemplate(folder, source.get(), QStringLiteral("Cool")),
              SubPresetSaveResult::Saved);

    host.line->setColorMode(0);
    host.line->setFillColorNS(QColor(255, 0, 0));
    host.line->setGdtStartColorNS(QColor(255, 0, 0));
    host.line->setGdtStopColorNS(QColor(0, 0, 255));
    host.line->setGdtAngle(90);
    host.line->setAlignment(2);

    window->resize(360, 700);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(38, 38, 38));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* fill = new TextFillControls(host, window.get());
    auto* layout = new TextLayoutControls(host, window.get());
    layout->move(0, 150);
    auto* styles = new TextStylePicker(host, window.get());
    styles->setGeometry(0, 400, 360, 280);
    host.reloadAll = [&] {
        fill->reload();
        layout->reload();
    };
    host.reloadAll();
    styles->reload();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->move(0, 0);

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    auto grab = [&] {
        QCoreApplication::processEvents();
        XSync(x, kXlibFalse);
        return std::make_unique<WindowPixels>(x, static_cast<Window>(window->winId()), window->width(),
                                              window->height());
    };
    auto at = [&](QWidget* widget, QPoint p) { return widget->mapTo(window.get(), p); };
    auto pixel = [&](const WindowPixels& pixels, QPoint p) { return pixels.rgb(p.x(), p.y()); };

    // The plain red fill in the swatch.
    QLabel* swatch = fill->textGradientColor();
    const QPoint swatchCentre = at(swatch, swatch->rect().center());
    ASSERT_TRUE(SpinUntil([&] { return TextColourWindowRed(pixel(*grab(), swatchCentre)); }, 10000))
        << Text(pixel(*grab(), swatchCentre));

    // Gradient: the direction buttons appear, 90 framed full size with blue on top, 0 smaller.
    QTest::mouseClick(fill->gradientColorType(), Qt::LeftButton);
    TextSwatchButton* up = fill->angleButton(90);
    TextSwatchButton* across = fill->angleButton(0);
    const QRect upRect(at(up, QPoint(0, 0)), up->size());
    const QRect acrossRect(at(across, QPoint(0, 0)), across->size());
    auto shows90 = [&](const WindowPixels& p) {
        return FrameGrey(pixel(p, {upRect.center().x(), upRect.top() + 1})) &&
               Blue(pixel(p, {upRect.center().x(), upRect.top() + 6})) &&
               TextColourWindowRed(pixel(p, {upRect.center().x(), upRect.bottom() - 6}));
    };
    ASSERT_TRUE(SpinUntil([&] { return shows90(*grab()); }, 10000))
        << Text(pixel(*grab(), {upRect.center().x(), upRect.top() + 6}));
    {
        auto p = grab();
        EXPECT_TRUE(Background(pixel(*p, {acrossRect.center().x(), acrossRect.top() + 1})))
            << Text(pixel(*p, {acrossRect.center().x(), acrossRect.top() + 1}));
        EXPECT_TRUE(TextColourWindowRed(pixel(*p, {acrossRect.left() + 6, acrossRect.center().y()})));
        EXPECT_TRUE(Blue(pixel(*p, {acrossRect.right() - 6, acrossRect.center().y()})));
    }
    EXPECT_EQ(host.line->colorMode(), 1);

    // Direction 0 chosen: its button is framed, 90's frame is gone.
    QTest::mouseClick(across, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto p = grab();
            return FrameGrey(pixel(*p, {acrossRect.center().x(), acrossRect.top() + 1})) &&
                   Background(pixel(*p, {upRect.center().x(), upRect.top() + 1}));
        },
        10000));
    EXPECT_EQ(host.line->gdtAngle(), 0);

    // Alignment top left: its button turns blue, the bottom centre one it replaces grey.
    QPushButton* topLeft = layout->alignButton(7);
    QPushButton* bottom = layout->alignButton(2);
    const QPoint topLeftCentre = at(topLeft, topLeft->rect().center());
    const QPoint bottomCentre = at(bottom, bottom->rect().center());
    EXPECT_TRUE(Chosen(pixel(*grab(), bottomCentre))) << Text(pixel(*grab(), bottomCentre));
    QTest::mouseClick(topLeft, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto p = grab();
            return Chosen(pixel(*p, topLeftCentre)) && Unchosen(pixel(*p, bottomCentre));
        },
        10000))
        << Text(pixel(*grab(), topLeftCentre)) << " / " << Text(pixel(*grab(), bottomCentre));
    EXPECT_EQ(host.line->alignment(), 7);

    // The "Warm" tile: framed once chosen, and its orange plain fill in the swatch.
    int warm = -1;
    for (int i = 0; i < SubPreset::nbStyle(); ++i) {
        warm = SubPreset::nameStyle(i) == QLatin1String("Warm") ? i : warm;
    }
    ASSERT_GE(warm, 0);
    const QRect tile = styles->viewportRectForItem({0, warm});
    const QRectF square = TextTileFrame::squareIn(QRectF(tile));
    const QPoint frameTop = at(styles->viewport(), QPoint(static_cast<int>(square.center().x()),
                                                          static_cast<int>(square.top() + 0.5)));
    QTest::mouseClick(styles->viewport(), Qt::LeftButton, {}, tile.center());
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto p = grab();
            return TileFrame(pixel(*p, frameTop)) && Orange(pixel(*p, swatchCentre));
        },
        10000))
        << Text(pixel(*grab(), frameTop)) << " / " << Text(pixel(*grab(), swatchCentre));
    EXPECT_EQ(host.line->colorMode(), 0);

    // The pointer over another tile frames it in the hover blue; the chosen one keeps its frame.
    const int other = warm == 0 ? 1 : 0;
    const QRect otherTile = styles->viewportRectForItem({0, other});
    const QRectF otherSquare = TextTileFrame::squareIn(QRectF(otherTile));
    const QPoint otherTop = at(styles->viewport(), QPoint(static_cast<int>(otherSquare.center().x()),
                                                          static_cast<int>(otherSquare.top() + 0.5)));
    auto hoverBlue = [](const Rgb& c) { return Within(c, 0, 60, 90, 160, 150, 255); };
    EXPECT_FALSE(hoverBlue(pixel(*grab(), otherTop)));
    EXPECT_FALSE(TileFrame(pixel(*grab(), otherTop)));
    QTest::mouseMove(styles->viewport(), otherTile.center());
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto p = grab();
            return hoverBlue(pixel(*p, otherTop)) && TileFrame(pixel(*p, frameTop));
        },
        10000))
        << Text(pixel(*grab(), otherTop));
    EXPECT_EQ(host.Steps(), 4);  // gradient, direction, alignment, style
    XCloseDisplay(x);
}

}  // namespace
}  // namespace texttest
