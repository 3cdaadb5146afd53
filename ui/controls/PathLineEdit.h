#pragma once
// A field that holds a path: while it is not being typed into and the path is wider than the field,
// it shows the path shortened in its middle ("/home/ann/Vid…/Holiday 2026") so that both where it
// starts and the folder's own name stay in view, and the whole path is its tooltip. text() is always
// the whole path; typing into it (it has the focus) shows and edits the whole path as any field.

#include <QLineEdit>
#include <QRect>
#include <QString>

class PathLineEdit : public QLineEdit {
public:
    explicit PathLineEdit(QWidget* parent = nullptr);

    // What the field shows while it does not have the focus.
    QString shownText() const;
    // Where the field draws its text, and that place's width.
    QRect textArea() const;
    int textRoom() const { return textArea().width(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
