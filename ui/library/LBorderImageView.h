#pragma once
// The thumbnail of a library tile: a dark rounded background, the picture fitted and centred, a
// border when selected or under the pointer, and a count badge (folders) in green when the folder
// holds newly imported entries, else light grey. A plain drawing object the tile paints through
// (y grows downwards here, so "bottom" is the larger y).

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>

class QPainter;

class LBorderImageView {
public:
    void setImage(const QImage& image) { image_ = image; }
    const QImage& image() const { return image_; }
    bool isSelected() const { return selected_; }
    // Store only when the value changes; answer whether it did (the owner redraws then).
    bool setSelected(bool selected);
    bool isEntered() const { return entered_; }
    bool setEntered(bool entered);
    void displayGroupContentCount(int64_t count, bool newState);
    int64_t count() const { return count_; }
    bool newState() const { return newState_; }

    // The picture's place in `area`: fitted keeping its aspect (the area's width when relatively
    // wider, else its height) and centred; empty when either is under 1 point high.
    static QRectF fittedImageRect(const QSizeF& image, const QRectF& area);
    // "99+" above 99, else the count; empty for 0 or less.
    static QString badgeText(int64_t count);
    // The badge: as high as its text and 5 points wider, 2 points in from the right and bottom edges.
    QRectF badgeRect(const QRectF& bounds) const;
    QColor badgeColor() const;
    static QColor selectedBorderColor();
    static QColor mouseOverBorderColor();

    void paint(QPainter& painter, const QRectF& bounds) const;

private:
    QImage image_;
    bool newState_ = false;
    int64_t count_ = 0;
    bool selected_ = false;
    bool entered_ = false;
};
