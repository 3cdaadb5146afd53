/*
 * Gives a new ruler tag its three starting colours and picks the one to draw it in, reading state
 * and colours through the virtual getters, so a subclass that stores them elsewhere needs no
 * drawing rule of its own.
 */
#include "timeline/LTimelineRulerTag.h"

LTimelineRulerTag::LTimelineRulerTag()
    : color_(systemGrayColor()),
      highlightColor_(QColor::fromRgbF(0.0F, 0.75F, 0.0F, 0.8F)),
      selectedColor_(QColor(224, 142, 52)) {}

LTimelineRulerTag::~LTimelineRulerTag() = default;

QColor LTimelineRulerTag::drawColor() const {
    if (selected()) {
        return selectedColor();
    }
    if (highlight()) {
        return highlightColor();
    }
    return color();
}

QColor LTimelineRulerTag::systemGrayColor() { return QColor(142, 142, 147); }
QColor LTimelineRulerTag::systemGreenColor() { return QColor(52, 199, 89); }
QColor LTimelineRulerTag::systemRedColor() { return QColor(255, 59, 48); }
QColor LTimelineRulerTag::lightGrayColor() { return QColor(170, 170, 170); }
