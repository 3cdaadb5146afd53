/*
 * Translates a numbered crop edit with its loosely typed arguments into one command object, then
 * runs it. PerformCropSubChange fetches the undo stack and the video attribute from the wrapper,
 * lets the CommandWrapper constructor pick the command class by event, takes the command out and
 * passes it to the stack. Units change here: times arrive in milliseconds and the commands receive
 * seconds. Building has to come right before running, since some command constructors already read
 * the present key frames from the attribute.
 */
#include "subeditors/crop/CommandWrapper.h"

#include <QRectF>
#include <QVariantList>

#include "attr/IVideoAttribute.h"
#include "base/CommandManager.h"
#include "bridge/VideoPropertyMgrWrapper.h"

namespace {

// Divides as a double, so fractions survive: 2500 gives 2.5. The sign survives too, so -1 becomes
// -0.001, which a frame change still takes as the current node.
double Seconds(const QVariantMap& arguments, const char* key) {
    return arguments.value(QLatin1String(key)).toDouble() / 1000.0;
}

}  // namespace

CropFrameState CommandWrapper::FrameState(const QVariantMap& state) {
    // The rectangle is only a carrier for four numbers. With QRectF(960, 540, 400, 300) the crop
    // is centred on (960, 540), so QRectF's own center() or right() would not describe the crop.
    const QRectF frame = state.value(QStringLiteral("frame")).toRectF();
    CropFrameState out;
    out.x = frame.x();
    out.y = frame.y();
    out.width = frame.width();
    out.height = frame.height();
    out.ratio = state.value(QStringLiteral("ratio")).toInt();
    out.angle = state.value(QStringLiteral("angle")).toDouble();
    return out;
}

QVariantMap CommandWrapper::FrameStatus(const CropFrameState& state) {
    return {{QStringLiteral("frame"), QRectF(state.x, state.y, state.width, state.height)},
            {QStringLiteral("ratio"), state.ratio},
            {QStringLiteral("angle"), state.angle}};
}

CommandWrapper::CommandWrapper(const QVariantMap& a, IVideoAttribute* attribute, unsigned event) {
    const QString from = QStringLiteral("from");
    const QString to = QStringLiteral("to");
    switch (event) {
        case AddNode:
            command_ = std::make_unique<AddNodeCommand>(attribute, Seconds(a, "time"));
            break;
        case RemoveNode:
            command_ = std::make_unique<RemoveNodeCommand>(attribute, Seconds(a, "time"));
            break;
        case NodeDuration:
            command_ = std::make_unique<NodeDurationCommand>(attribute, Seconds(a, "from"), Seconds(a, "to"),
                                                             Seconds(a, "time"));
            break;
        case MoveNode:
            command_ = std::make_unique<MoveNodeCommand>(attribute, Seconds(a, "from"), Seconds(a, "to"));
            break;
        case NodeChange:
        case StaticChange:
            // Both events build the same command; only the "static" argument tells them apart, not
            // the event number.
            command_ = std::make_unique<NodeChangeCommand>(
                attribute, FrameState(a.value(from).toMap()), FrameState(a.value(to).toMap()),
                a.value(QStringLiteral("static")).toBool(), Seconds(a, "time"));
            break;
        case AddPreset: {
            const QVariantList range = a.value(QStringLiteral("range")).toList();
            // A short list is accepted: [1500] gives start 1.5 and length 0.0, and [1500, 3000]
            // gives 1.5 and 3.0.
            const double start = range.size() > 0 ? static_cast<double>(range[0].toLongLong()) / 1e3 : 0.0;
            const double length = range.size() > 1 ? static_cast<double>(range[1].toLongLong()) / 1e3 : 0.0;
            const MotionPresetInfo preset = a.value(QStringLiteral("preset")).value<MotionPresetInfo>();
            command_ = std::make_unique<AddpresetCommand>(attribute, preset, start, length);
            break;
        }
        case NodeSmooth:
            command_ = std::make_unique<NodeSmoothCommand>(attribute, a.value(from).toBool(), a.value(to).toBool(),
                                                           Seconds(a, "time"));
            break;
        case SmoothType:
            command_ = std::make_unique<SmoothTypeCommand>(attribute, a.value(from).toInt(), a.value(to).toInt(),
                                                           Seconds(a, "time"));
            break;
        case ResetAll:
            command_ = std::make_unique<ResetAllCommand>(attribute);
            break;
        // An unknown event, such as 0 or 11, leaves command_ null, which PerformCropSubChange
        // reports as false.
        default:
            break;
    }
}

bool PerformCropSubChange(VideoPropertyMgrWrapper& wrapper, const QVariantMap& arguments, unsigned event) {
    CommandManager* manager = wrapper.c_subCommandManager();
    IVideoAttribute* attribute = wrapper.c_videoAttribute();
    if (manager == nullptr || attribute == nullptr) {
        return false;
    }
    CommandWrapper built(arguments, attribute, event);
    std::unique_ptr<CBaseCommand> command = built.takeCommand();
    if (command == nullptr) {
        return false;
    }
    // release() gives up ownership, so nothing in this function deletes the command after the
    // call.
    return manager->Call(command.release());
}
