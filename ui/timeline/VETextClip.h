#pragma once
// The clip view of a title or a subtitle file on a text track: a tabbed clip with a thumbnail box
// and a label ("name:content" with the content dimmed when clip pictures are shown). A subtitle
// file is not trimmable. GUI thread only.

#include "timeline/ClipViewKinds.h"

class VETextClip : public VELapClip {
    Q_OBJECT
public:
    explicit VETextClip(TimelineClipData* clip, QWidget* parent = nullptr);

    // The clip stands for a whole subtitle file.
    bool isLocalFile() const;
    // The label as drawn and where its dimmed part starts (-1: nothing dimmed); empty: no label.
    struct Label {
        QString text;
        int dimmedFrom = -1;
    };
    Label label() const;

    QImage lapIcon() const override;
    int clickPointCanResize(QPointF cellPoint) const override;
    void drawResizer(QPainter& painter, const QRectF& dirty) override;
    void resetCursorRects() override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
};
