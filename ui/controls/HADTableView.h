#pragma once
// The result table of the hardware-encoder test: a table of cell widgets without grid lines, inside
// a 1 px outline drawn 1 px inside its bounds in the table's grid colour.

#include <QColor>
#include <QRectF>
#include <QTableWidget>

// The five column identifiers of the hardware-test tables.
inline constexpr const char* kHADColumnCodec = "Codec";
inline constexpr const char* kHADColumnProfile = "Profile";
inline constexpr const char* kHADColumnResolution = "Resolution";
inline constexpr const char* kHADColumnEncoder = "Encoder";
inline constexpr const char* kHADColumnDecoder = "Decoder";

class HADTableView : public QTableWidget {
    Q_OBJECT
public:
    explicit HADTableView(QWidget* parent = nullptr);

    // The outline's colour (dark grey by default); setting it repaints.
    QColor gridColor() const { return gridColor_; }
    void setGridColor(const QColor& colour);
    // The outline of a table of `size`: its bounds inset by 1 on every side.
    static QRectF OutlineRect(const QSizeF& size) { return QRectF(1, 1, size.width() - 2, size.height() - 2); }
    // The column of an identifier; -1 for none.
    int columnOfIdentifier(const QString& identifier) const;
    // Identifiers of the columns in order (kept as the header items' data).
    void setColumnIdentifiers(const QStringList& identifiers);
    QString identifierOfColumn(int column) const;

protected:
    bool event(QEvent* event) override;
    void updateGeometries() override;

private:
    QColor gridColor_;
    QStringList identifiers_;
};

// The small busy indicator of a table cell whose test has not run yet: twelve spokes turning while
// it is animating.
class HADBusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit HADBusySpinner(QWidget* parent = nullptr);
    static constexpr int kSize = 16;
    bool isAnimating() const { return timer_ != 0; }
    void startAnimation();
    void stopAnimation();
    // The brightest spoke's colour (what a screen grab finds in the spinner).
    static QColor spokeColor() { return QColor(0xD0, 0xD0, 0xD0); }
    QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int timer_ = 0;
    int step_ = 0;
};
