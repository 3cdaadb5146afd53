#pragma once
// Turns the description of one crop key-frame change (an event number and its arguments, times in
// milliseconds of the media file) into the matching node command bound to a clip's video attribute,
// and runs such changes on the private undo stack of an open sub-edit.
//
// Events: 1 add (time), 2 remove (time), 3 hold (time, from, to), 4 move (from, to), 5 and 10 frame
// change ("from" and "to" frame states, "time", "static"), 6 preset ("range" [start, length],
// "preset"), 7 smooth (time, from, to), 8 smooth type (time, from, to), 9 reset of every key frame.
// A frame state holds "frame" (a QRectF whose origin is the crop centre and whose size the crop size,
// in pixels), "ratio" and "angle". Missing keys read 0.

#include <QMetaType>
#include <QVariantMap>

#include <memory>

#include "subeditors/crop/NodeCommandBase.h"
#include "vfilter/CMotionPreset.h"

class IVideoAttribute;
class VideoPropertyMgrWrapper;

Q_DECLARE_METATYPE(MotionPresetInfo)

class CommandWrapper {
public:
    enum Event : unsigned {
        AddNode = 1,
        RemoveNode = 2,
        NodeDuration = 3,
        MoveNode = 4,
        NodeChange = 5,
        AddPreset = 6,
        NodeSmooth = 7,
        SmoothType = 8,
        ResetAll = 9,
        StaticChange = 10,
    };

    CommandWrapper(const QVariantMap& arguments, IVideoAttribute* attribute, unsigned event);
    // The command built, handed over (null for an event that builds none).
    std::unique_ptr<CBaseCommand> takeCommand() { return std::move(command_); }
    CBaseCommand* c_command() const { return command_.get(); }

    // A frame state from "frame", "ratio" and "angle".
    static CropFrameState FrameState(const QVariantMap& state);
    static QVariantMap FrameStatus(const CropFrameState& state);

private:
    std::unique_ptr<CBaseCommand> command_;
};

// The key-frame change of a video clip's open sub-edit: builds the command for `event` and runs it
// on the sub-edit's undo stack. false without an open sub-edit, for an event that builds nothing
// and when the command changed nothing (then nothing is recorded).
bool PerformCropSubChange(VideoPropertyMgrWrapper& wrapper, const QVariantMap& arguments, unsigned event);
