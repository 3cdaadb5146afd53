// The inspector's speed-curve thumbnail over curves of the real curve library: its vertical range,
// where a curve lies and what the paint leaves in the pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>

#include "attr/CubicBezierUtil.h"
#include "inspector/CurveView.h"

namespace {

struct CurveDeleter {
    void operator()(CubicCurve* c) const { FreeSpeedCurve(c); }
};
using Curve = std::unique_ptr<CubicCurve, CurveDeleter>;

Curve ConstantCurve(double speed) {
    Curve curve(CreateDefaultSpeedCurve(4000));
    SetCurveConstantSpeed(curve.get(), speed);
    return curve;
}

TEST(SpeedCurveThumbnail, RangeGrowsWithTheSampledValuesOnlyInWideViews) {
    const Curve flat = ConstantCurve(1);
    const Curve fast = ConstantCurve(17);  // v = 16
    struct Case {
        const CubicCurve* curve;
        double width, range;
    };
    const Case cases[] = {{flat.get(), 200, 8}, {fast.get(), 200, 16}, {fast.get(), 54, 8}, {nullptr, 200, 8}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CurveView::ThumbnailRange(c.curve, c.width), c.range, 1e-3) << c.width;
    }
}

TEST(SpeedCurveThumbnail, CurvesLieWhereTheirSpeedScalesThem) {
    const QSizeF size(200, 60);
    // 1x: exactly on the solid middle line, from 18 in to 18 in.
    const std::vector<QPointF> flat = CurveView::ThumbnailPolyline(ConstantCurve(1).get(), size);
    ASSERT_GE(flat.size(), 2u);
    EXPECT_NEAR(flat.front().x(), 18, 1e-6);
    EXPECT_NEAR(flat.back().x(), 182, 1e-6);
    for (const QPointF& p : flat) {
        EXPECT_NEAR(p.y(), 60 - (30 - 0.5), 1e-6);
    }
    // 2x within the fixed range: (h - 4) / 16 per unit above; 17x (v = 16) at half that scale,
    // reaching 2 points below the top.
    const std::vector<QPointF> twice = CurveView::ThumbnailPolyline(ConstantCurve(2).get(), size);
    ASSERT_FALSE(twice.empty());
    EXPECT_NEAR(twice[twice.size() / 2].y(), 30.5 - 56.0 / 16, 1e-3);
    const std::vector<QPointF> top = CurveView::ThumbnailPolyline(ConstantCurve(17).get(), size);
    ASSERT_FALSE(top.empty());
    EXPECT_NEAR(top[top.size() / 2].y(), 2.5, 1e-3);
}

TEST(SpeedCurveThumbnail, PaintShowsPanelGuidesAndTheCurve) {
    const QSize size(200, 60);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        CurveView::DrawThumbnail(painter, QSizeF(size), ConstantCurve(2).get());
    }
    const int curveY = static_cast<int>(30.5 - 56.0 / 16);
    int yellow = 0;
    for (int y = curveY - 2; y <= curveY + 2; ++y) {
        const QColor c = image.pixelColor(100, y);
        // The curve's yellow, perhaps half covered by antialiasing.
        yellow += (c.red() > 100 && c.red() - c.blue() > 50 && c.green() > c.blue()) ? 1 : 0;
    }
    EXPECT_GE(yellow, 1) << "the curve in its yellow";
    EXPECT_TRUE(image.pixelColor(100, 30) == QColor(0x37, 0x37, 0x37) ||
                image.pixelColor(100, 31) == QColor(0x37, 0x37, 0x37))
        << "the 1x line";
    EXPECT_EQ(image.pixelColor(8, 31), QColor(0x20, 0x20, 0x20)) << "the panel outside the guides";
    // Without a curve: only the panel and the guides.
    QImage empty(size, QImage::Format_RGB32);
    empty.fill(Qt::black);
    {
        QPainter painter(&empty);
        CurveView::DrawThumbnail(painter, QSizeF(size), nullptr);
    }
    EXPECT_EQ(empty.pixelColor(100, curveY), QColor(0x20, 0x20, 0x20));
}

}  // namespace
