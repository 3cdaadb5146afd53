#pragma once
// A light label for the hardware-test tables: one line of text centred in the view's bounds,
// optionally shifted right to leave room for an icon beside it. The text may be absent (nothing is
// drawn); text wider than the view stays centred and is clipped on both sides. The view remembers
// where it drew (or would draw) the text, so a caller can place an icon beside it.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class HADTextDrawView : public QWidget {
    Q_OBJECT
public:
    explicit HADTextDrawView(QWidget* parent = nullptr);
    HADTextDrawView(const QRect& frame, QWidget* parent);

    // The font is the widget's font (13 px system font by default); changing it repaints.
    QColor foreground() const { return foreground_; }
    void setForeground(const QColor& colour);
    const std::optional<QString>& stringValue() const { return stringValue_; }
    void setStringValue(std::optional<QString> text);
    double iconOffset() const { return iconOffset_; }
    void setIconOffset(double offset);

    // Where the text was last drawn; measured first when still zero and the text is not empty.
    QRectF textRect();
    // The text's rectangle in bounds of `size` for `text` in `font`, shifted right by `iconOffset`.
    static QRectF MeasureText(const QString& text, const QFont& font, const QSizeF& size, double iconOffset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void configueDefaultValues();

    QColor foreground_;
    std::optional<QString> stringValue_;
    double iconOffset_ = 0;
    QRectF textRect_;
};
