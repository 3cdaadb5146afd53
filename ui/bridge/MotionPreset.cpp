/*
 * Copies an engine preset record and converts its texts, turning empty ones into null QStrings
 * that callers can test with isNull.
 */
#include "bridge/MotionPreset.h"

namespace {

QString TextOrNull(const std::string& text) {
    return text.empty() ? QString() : QString::fromStdString(text);
}

}  // namespace

MotionPreset::MotionPreset(const MotionPresetInfo* preset) {
    if (preset != nullptr) {
        preset_ = *preset;
    }
    name_ = TextOrNull(preset_.name);
    id_ = TextOrNull(preset_.id);
    icon_ = TextOrNull(preset_.icon);
}
