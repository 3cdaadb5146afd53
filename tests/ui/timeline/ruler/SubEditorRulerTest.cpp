// The speed and motion editors' ruler cells: sizes and colours, which flags the speed ruler shows
// for a curve, and how the motion ruler numbers its key frames and draws the preview position.

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>

#include <memory>
#include <vector>

#include "RulerSupport.h"
#include "timeline/CameraPreviewPosTag.h"
#include "timeline/CurveCanvasView.h"
#include "timeline/LTimelineMotionRulerCell.h"
#include "timeline/LTimelineSpeedRulerCell.h"

using namespace rulertest;

namespace {

// A sub-editor's ruler (frames) over a scroll area whose document is `document`.
struct EditorRuler {
    EditorRuler(QWidget* document, double rule, double reserved) {
        area.setWidget(document);
        area.resize(600, 100);
        ruler.setScrollView(&area);
        ruler.setMeasurementUnits(QStringLiteral("frames"));
        ruler.setRuleThickness(rule);
        ruler.setReservedThicknessForMarkers(reserved);
        ruler.resize(600, static_cast<int>(rule + reserved) + 1);
        ruler.updateRulerView(2.0);
    }
    QScrollArea area;
    LTimelineRulerView ruler;
};

std::vector<std::shared_ptr<CurveKeyPoint>> Points(int count) {
    std::vector<std::shared_ptr<CurveKeyPoint>> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(std::make_shared<CurveKeyPoint>(i));
        points.back()->setTime(i * 1000.0);
    }
    return points;
}

TEST(SpeedRulerCell, ShowsTheCurvesInnerPointsUnlessLocked) {
    auto* canvas = new CurveCanvasView();  // owned by the scroll area
    EditorRuler editor(canvas, 22, 36);
    auto cell = std::make_unique<LTimelineSpeedRulerCell>(&editor.ruler);
    LTimelineSpeedRulerCell* speed = cell.get();
    editor.ruler.setRulerCell(std::move(cell));

    canvas->setCurveKeyPoints(Points(2));
    EXPECT_TRUE(speed->flagMarkers().empty());
    canvas->setCurveKeyPoints(Points(3));
    ASSERT_EQ(speed->flagMarkers().size(), 1u);
    EXPECT_EQ(speed->flagMarkers()[0], canvas->curveKeyPoints()[1]);
    canvas->setCurveKeyPoints(Points(6));
    EXPECT_EQ(speed->flagMarkers().size(), 4u);
    canvas->setCurveLocked(true);
    EXPECT_TRUE(speed->flagMarkers().empty());
    canvas->setCurveLocked(false);

    // The middle point's pentagon, in the plain tag colour, centred on its time (25 frames: x 50).
    canvas->setCurveKeyPoints(Points(3));
    canvas->curveKeyPoints()[1]->setColor(Hex(0x00c0ff));
    editor.ruler.setMarkerLocation(400);
    const QImage image = Paint(editor.ruler);
    EXPECT_TRUE(Near(image.pixelColor(50, 58 - 10), Hex(0x00c0ff), 12));
    EXPECT_TRUE(Near(image.pixelColor(50, 58 - 2), Hex(0x00c0ff), 40));  // the tab's point at the bottom
    EXPECT_TRUE(Near(image.pixelColor(10, 5), Hex(0x2c2c2c)));

    editor.ruler.setMarkerLocation(100);
    EXPECT_EQ(speed->previousButtonFrame(), QRectF(100 - 15 - 14, 36 - 14, 14, 14));
    EXPECT_EQ(speed->nextButtonFrame(), QRectF(115, 22, 14, 14));
    EXPECT_EQ(speed->sizeofFlagMarker(), QSizeF(15, 20));
    EXPECT_EQ(speed->markSize(), 10);
    EXPECT_EQ(speed->labelMarkSize(), 20);
    EXPECT_EQ(speed->timeStickColor(), Hex(0x4c4c4c));
    EXPECT_EQ(speed->timeLabelColor(), Hex(0x808080));
}

// Records the images it is asked for while it draws.
class RecordingMotionCell : public LTimelineMotionRulerCell {
public:
    using LTimelineMotionRulerCell::LTimelineMotionRulerCell;
    QImage flagMarkerImageWithColor(const QColor& color) const override {
        plain.push_back(color);
        return LTimelineMotionRulerCell::flagMarkerImageWithColor(color);
    }
    QImage flagMarkerImageWithColor(const QColor& fill, const QColor& text, long number) const override {
        numbered.push_back({number, text});
        return LTimelineMotionRulerCell::flagMarkerImageWithColor(fill, text, number);
    }
    struct Numbered {
        long number;
        QColor text;
    };
    mutable std::vector<QColor> plain;
    mutable std::vector<Numbered> numbered;
};

TEST(MotionRulerCell, NumbersKeyFramesByIndexAndFadesThePreviewFlag) {
    auto* document = new QWidget();  // owned by the scroll area
    EditorRuler editor(document, 16, 36);
    auto cell = std::make_unique<LTimelineMotionRulerCell>(&editor.ruler);
    LTimelineMotionRulerCell* motion = cell.get();
    editor.ruler.setRulerCell(std::move(cell));

    // The numbered image carries its number: images of different numbers differ, of one number not.
    const QImage one = motion->flagMarkerImageWithColor(Hex(0x3060c0), Qt::white, 1);
    EXPECT_EQ(one, motion->flagMarkerImageWithColor(Hex(0x3060c0), Qt::white, 1));
    EXPECT_NE(one, motion->flagMarkerImageWithColor(Hex(0x3060c0), Qt::white, 2));
    EXPECT_NE(one, motion->flagMarkerImageWithColor(Hex(0x3060c0), Qt::black, 1));
    EXPECT_EQ(one.deviceIndependentSize(), QSizeF(16, 18));

    // Flags in list order, numbered by index (not time); the selected one's number is grey.
    const int indices[] = {2, 0, 1};
    const double times[] = {400, 4000, 1200};
    for (int i = 0; i < 3; ++i) {
        auto tag = std::make_shared<CameraPosTag>(times[i]);
        tag->setIndex(indices[i]);
        tag->setSelected(i == 1);
        motion->addNewFlagMarker(tag);
    }
    auto preview = std::make_shared<CameraPreviewPosTag>(8000.0);
    preview->setIndex(7);
    preview->setColor(Hex(0x20a020));
    motion->addNewFlagMarker(preview);

    // Paint through a recorder of the same kind.
    auto recorder = std::make_unique<RecordingMotionCell>(&editor.ruler);
    RecordingMotionCell* rec = recorder.get();
    for (const auto& tag : motion->flagMarkers()) {
        rec->addNewFlagMarker(tag);
    }
    editor.ruler.setRulerCell(std::move(recorder));
    editor.ruler.setMarkerLocation(590);
    const QImage image = Paint(editor.ruler);
    ASSERT_EQ(rec->numbered.size(), 3u);
    EXPECT_EQ(rec->numbered[0].number, 3);
    EXPECT_EQ(rec->numbered[1].number, 1);
    EXPECT_EQ(rec->numbered[2].number, 2);
    EXPECT_EQ(rec->numbered[0].text, QColor(Qt::white));
    EXPECT_EQ(rec->numbered[1].text, LTimelineMotionRulerCell::secondaryLabelColor());
    // The first flag (400 ms: 10 frames, x 20) is on the ruler in a key frame's blue, left of its number.
    EXPECT_TRUE(Near(image.pixelColor(13, 52 - 12), QColor(0x29, 0x5e, 0xd9), 14));
    ASSERT_EQ(rec->plain.size(), 1u);
    EXPECT_NEAR(rec->plain[0].alphaF(), 0.7, 0.01);
    EXPECT_EQ(rec->plain[0].rgb() & 0xFFFFFF, Hex(0x20a020).rgb() & 0xFFFFFF);
    EXPECT_EQ(rec->previousButtonFrame().size(), QSizeF(16, 16));
    EXPECT_EQ(rec->scaleRegionColor(), Hex(0x404040));
    EXPECT_EQ(rec->markBackgroundColor(), Hex(0x2c2c2c));
}

}  // namespace
