#pragma once
// One motion preset of the crop (a ready-made camera move of key frames) as the motion editor lists
// it: the engine's record, copied, and its texts.

#include <QString>

#include "vfilter/CMotionPreset.h"

class MotionPreset {
public:
    // Copies the record; a null pointer gives an empty preset.
    explicit MotionPreset(const MotionPresetInfo* preset);

    // Null when the record's string is empty.
    QString name() const { return name_; }
    QString ID() const { return id_; }
    QString icon() const { return icon_; }
    // The record the wrapper hands back to the engine.
    const MotionPresetInfo* c_preset() const { return &preset_; }

private:
    MotionPresetInfo preset_;
    QString name_;
    QString id_;
    QString icon_;
};
