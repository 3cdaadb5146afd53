#pragma once
// A transient tip: a small frameless dark window with one line of text, shown over the other windows
// for a moment and then closed by its owner. It takes no focus and no input.

#include <QString>
#include <QWidget>

class QLabel;

class LTipWindowController : public QWidget {
    Q_OBJECT
public:
    explicit LTipWindowController(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLabel* textLabel() const { return label_; }

    // Places the tip's top-left corner at `origin` (screen coordinates, y downwards) and shows it.
    void orderFrontAt(QPoint origin);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
};
