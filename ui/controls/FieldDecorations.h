#pragma once
// Small decorations of text fields and containers:
// - TextFieldLine: a line edit with a dark grey line along its bottom edge;
// - BorderedTextField: a line edit inside a rounded border of a chosen colour (none: exactly the
//   plain line edit);
// - BorderedRoundContainerView: a faint white rounded frame over a translucent black fill.

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

class TextFieldLine : public QLineEdit {
    Q_OBJECT
public:
    explicit TextFieldLine(QWidget* parent = nullptr);
    // sRGB 0.202 grey.
    static QColor LineColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class BorderedTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit BorderedTextField(QWidget* parent = nullptr);

    QColor borderColor() const { return borderColor_; }
    // An invalid colour: no border, the plain field.
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor borderColor_;
    // The field's own look, kept while the border replaces its frame.
    QPalette plainPalette_;
    bool plainFrame_ = true;
};

class BorderedRoundContainerView : public QWidget {
    Q_OBJECT
public:
    explicit BorderedRoundContainerView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
