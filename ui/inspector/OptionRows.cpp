/*
 * Builds the shared grid rows of the option modules and keeps the values a module loads apart from
 * the ones a user enters. A user's change leaves the number field through userChanged, while
 * loadValue sets the number with signals blocked, so a reload cannot come back as an edit. The
 * caption helpers work on labels alone and can be called again at any time.
 */
#include "inspector/OptionRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include "controls/StepSlider.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

OptionNumberField::OptionNumberField(QWidget* parent) : QDoubleSpinBox(parent) {
    // Typing tells the module once, when the value is committed.
    setKeyboardTracking(false);
    setDecimals(2);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setFixedWidth(72);
    // A wheel turned over the field does not take the focus (the panel scrolls instead).
    setFocusPolicy(Qt::StrongFocus);
    // Calls a copy, so a handler that reassigns userChanged does not destroy the callable it is
    // running in.
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (userChanged) {
            const auto call = userChanged;
            call(this);
        }
    });
}

void OptionNumberField::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();  // handed on to the parents: the scroll area moves
        return;
    }
    QDoubleSpinBox::wheelEvent(event);
}

void OptionNumberField::loadValue(double value) {
    // setValue still rounds to two decimals and clamps to the field's range, so the range has to
    // be set before the value is loaded.
    const QSignalBlocker blocker(this);
    setValue(value);
}

OptionRow AddOptionRow(QWidget* body, QGridLayout* grid, int line, const QString& caption, bool withSlider,
                       bool withField) {
    OptionRow row;
    row.label = new QLabel(LocalizedString(caption), body);
    row.label->setObjectName(caption);
    SetCaptionColour(row.label, true);
    grid->addWidget(row.label, line, 0);
    if (withSlider) {
        row.slider = new StepSlider(body);
        row.slider->setMinimumWidth(80);
        grid->addWidget(row.slider, line, 1);
    }
    if (withField) {
        row.field = new OptionNumberField(body);
        grid->addWidget(row.field, line, 2);
    }
    // The columns are fixed: without a slider or a field, its column stays empty and the button
    // keeps column 3.
    row.reset = new QPushButton(QStringLiteral("\u21BA"), body);
    row.reset->setFlat(true);
    row.reset->setFixedSize(22, 22);
    row.reset->setAccessibleName(LocalizedString(QStringLiteral("Reset")) + QLatin1Char(' ') + LocalizedString(caption));
    row.reset->hide();
    grid->addWidget(row.reset, line, 3);
    return row;
}

void SetCaptionColour(QLabel* label, bool editable) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     NSColorFromHex(QString::fromLatin1(editable ? kEnabledCaptionHex : kDisabledCaptionHex)));
    label->setPalette(palette);
}

QColor CaptionColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

void AlignCaptions(const std::vector<QLabel*>& labels) {
    // The widest hint must be known before any width is pinned, hence two passes.
    int widest = 0;
    for (QLabel* label : labels) {
        label->adjustSize();
        widest = std::max(widest, label->sizeHint().width());
    }
    for (QLabel* label : labels) {
        label->setFixedWidth(widest);
    }
}
