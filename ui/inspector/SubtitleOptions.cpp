/*
 * Edits the active subtitle dialogue of the current document: one module sets rotation, scale and
 * position with sliders, the other sets alignment with a grid of buttons. Their shared base finds
 * the dialogue through the property wrapper, and each handler follows the same path: look up the
 * dialogue, write the value, then call refresh to redraw the video frame. The dialogue is looked
 * up anew at each use and not kept, so a handler works on whichever one is active at that moment.
 * With no dialogue, the handlers do nothing.
 */
#include "inspector/SubtitleOptions.h"

#include <QGridLayout>
#include <QPushButton>

#include <array>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "controls/StepSlider.h"
#include "timeline/TimelineClipKinds.h"
#include "util/Localize.h"

namespace {

// Module codes outside every panel's order list.
constexpr int kSubtitleTransformCode = 100;
constexpr int kSubtitlePositionCode = 101;

}  // namespace

// The wrapper itself may also be a subtitle document; if it isn't, or none is set, the result is
// null. The raw pointer isn't owned and relies on the wrapper being held by this module.
InspectorSubtitleDocument* SubtitleDialogueOpt::document() const {
    return dynamic_cast<InspectorSubtitleDocument*>(propertyWrapper().get());
}

std::shared_ptr<InspectorDialogue> SubtitleDialogueOpt::dialogue() const {
    InspectorSubtitleDocument* doc = document();
    return doc != nullptr ? doc->getDialogProperty(doc->activeDialog()) : nullptr;
}

// Call after writing to the dialogue. The clip's text is marked dirty before the frame is
// refreshed, so that the redraw comes after the mark. Clip data that isn't a subtitle skips the
// marking, and a missing player skips the redraw.
void SubtitleDialogueOpt::refresh() {
    const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper = propertyWrapper();
    if (wrapper == nullptr) {
        return;
    }
    if (auto* text = dynamic_cast<SubtitlePropertyProtocol*>(wrapper->clipData())) {
        text->markContentsDirty();
    }
    if (const std::shared_ptr<MediaPlayerWrapper>& player = wrapper->mediaPlayer()) {
        player->pause();
        player->refreshFrame();
    }
}

// ---- transform ----

SBTransformOpt::SBTransformOpt(QWidget* parent)
    : SubtitleDialogueOpt(kSubtitleTransformCode, QStringLiteral("Transform"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    const QStringList captions = {QStringLiteral("Rotate"), QStringLiteral("Scale"), QStringLiteral("Position X"),
                                  QStringLiteral("Position Y")};
    // These hold the addresses of the member pointers, so the loop can create each widget and
    // store it in its member. Captions, sliders and fields must keep the same order: row 1 pairs
    // "Scale" with scaleSlider_ and scaleField_.
    std::array<StepSlider**, 4> sliders = {&rotateSlider_, &scaleSlider_, &posXSlider_, &posYSlider_};
    std::array<QLabel**, 4> fields = {&rotateField_, &scaleField_, &posXField_, &posYField_};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(LocalizedString(captions[row]), disclosedView()), row, 0);
        *sliders[static_cast<size_t>(row)] = new StepSlider(disclosedView());
        *fields[static_cast<size_t>(row)] = new QLabel(disclosedView());
        grid->addWidget(*sliders[static_cast<size_t>(row)], row, 1);
        grid->addWidget(*fields[static_cast<size_t>(row)], row, 2);
    }
    // These limits bound what the user can pass on to the dialogue, as the handlers write the
    // slider's value unchanged. Rotation covers half a turn each way and positions run from 0 to
    // 1.
    rotateSlider_->setMinValue(-180.0);
    rotateSlider_->setMaxValue(180.0);
    scaleSlider_->setMinValue(0.1);
    scaleSlider_->setMaxValue(5.0);
    posXSlider_->setMinValue(0.0);
    posXSlider_->setMaxValue(1.0);
    posYSlider_->setMinValue(0.0);
    posYSlider_->setMaxValue(1.0);
    rotateSlider_->setAction([this](CellSlider*) { onRotateSliderAction(); });
    scaleSlider_->setAction([this](CellSlider*) { onScaleSliderAction(); });
    posXSlider_->setAction([this](CellSlider*) { onPosXSliderAction(); });
    posYSlider_->setAction([this](CellSlider*) { onPosYSliderAction(); });
    posXField_->setEnabled(false);
    posYField_->setEnabled(false);
    // The fields stay blank until reloadParams finds a dialogue to show.
    for (QLabel* field : {rotateField_, scaleField_, posXField_, posYField_}) {
        field->setText(QString());
    }
    for (StepSlider* slider : {rotateSlider_, scaleSlider_, posXSlider_, posYSlider_}) {
        slider->setDoubleValue(0.0);
    }
    // Measures the body, so all four rows have to be in the grid by now.
    finishBody();
}

void SBTransformOpt::reloadParams() {
    const std::shared_ptr<InspectorDialogue> d = dialogue();
    // Without an active dialogue, the controls keep what they last showed.
    if (d != nullptr) {
        posXSlider_->setEnabled(true);
        posXSlider_->setDoubleValue(d->posX());
        // Only the text is rounded: a position of 0.256 reads "0.26" while the slider gets the
        // full value.
        posXField_->setText(QString::asprintf("%.2f", d->posX()));
        posYSlider_->setEnabled(true);
        posYSlider_->setDoubleValue(d->posY());
        posYField_->setText(QString::asprintf("%.2f", d->posY()));
        rotateSlider_->setDoubleValue(d->rotation());
        rotateField_->setText(QString::asprintf("%.2f", d->rotation()));
        scaleSlider_->setDoubleValue(d->scale());
        scaleField_->setText(QString::asprintf("%.2f%%", d->scale()));
    }
    StackDiscloseViewController::reloadParams();
}

// Writes straight to the dialogue without going through the base class's slider bracket. The
// field's text is taken from the slider, so no full reload is needed during a drag.
void SBTransformOpt::onRotateSliderAction() {
    if (const std::shared_ptr<InspectorDialogue> d = dialogue()) {
        d->setRotation(rotateSlider_->doubleValue());
        rotateField_->setText(QString::asprintf("%.2f", rotateSlider_->doubleValue()));
        refresh();
    }
}

void SBTransformOpt::onScaleSliderAction() {
    if (const std::shared_ptr<InspectorDialogue> d = dialogue()) {
        d->setScale(scaleSlider_->doubleValue());
        scaleField_->setText(QString::asprintf("%.2f%%", scaleSlider_->doubleValue()));
        refresh();
    }
}

// Changes the horizontal position alone; the vertical one keeps its value in the dialogue.
void SBTransformOpt::onPosXSliderAction() {
    if (const std::shared_ptr<InspectorDialogue> d = dialogue()) {
        d->setPosX(posXSlider_->doubleValue());
        posXField_->setText(QString::asprintf("%.2f", posXSlider_->doubleValue()));
        refresh();
    }
}

void SBTransformOpt::onPosYSliderAction() {
    if (const std::shared_ptr<InspectorDialogue> d = dialogue()) {
        d->setPosY(posYSlider_->doubleValue());
        posYField_->setText(QString::asprintf("%.2f", posYSlider_->doubleValue()));
        refresh();
    }
}

// ---- position ----

SBPositionOpt::SBPositionOpt(QWidget* parent)
    : SubtitleDialogueOpt(kSubtitlePositionCode, QStringLiteral("Position"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    // The subtitle alignment codes laid out as on a numeric keypad: 7 8 9 / 4 5 6 / 1 2 3.
    const int rows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // A constant of its own for each pass, captured by value below, so each button keeps
            // its code after the loop ends. Row 0, column 2 gives 9, for example.
            const int alignment = rows[r][c];
            auto* button = new QPushButton(QString::number(alignment), disclosedView());
            // Stores the code on the button as well, so it can be read from the widget without
            // parsing its text.
            button->setProperty("tag", alignment);
            button->setFixedSize(28, 24);
            connect(button, &QPushButton::clicked, this, [this, alignment] { onPositionAction(alignment); });
            grid->addWidget(button, r, c);
            // Kept in reading order, not in code order: index 0 is alignment 7, index 4 is 5 and
            // index 8 is 3.
            buttons_.push_back(button);
        }
    }
    finishBody();
}

// Takes the alignment code itself, not a grid index, and hands it to the dialogue unchecked; the
// buttons pass 1 to 9.
void SBPositionOpt::onPositionAction(int alignment) {
    if (const std::shared_ptr<InspectorDialogue> d = dialogue()) {
        d->setAlignment(alignment);
        refresh();
    }
}
