#pragma once
// A transient tip: a translucent, rounded, dark message window ("Save successfully" unless told
// otherwise), shown over the other windows for a moment and then closed by its owner. It takes no
// focus and no input. Its body is drawn by TipBackgroundView.

#include <QString>
#include <QWidget>

class QLabel;

// The tip's body: a rounded rectangle (radius 15) over the whole view in grey 50/255 at alpha 0.7.
class TipBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit TipBackgroundView(QWidget* parent = nullptr);
    static QColor bodyColor() { return QColor(50, 50, 50, 179); }
    static constexpr double kRadius = 15;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LTipWindowController : public QWidget {
    Q_OBJECT
public:
    // An empty text shows the localised "Save successfully".
    explicit LTipWindowController(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLabel* textLabel() const { return label_; }
    TipBackgroundView* backgroundView() const { return background_; }

    // Places the tip's top-left corner at `origin` (screen coordinates, y downwards) and shows it.
    void orderFrontAt(QPoint origin);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TipBackgroundView* background_;
    QLabel* label_;
};
