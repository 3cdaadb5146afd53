/*
 * Both description overrides share one formatter and pass their class name as a literal, so a
 * further subclass without its own override would report itself under the name of the class it
 * derives from.
 */
#include "timeline/CameraPosTag.h"

#include "timeline/CameraPreviewPosTag.h"
#include "util/NSColorFromHex.h"

CameraPosTag::CameraPosTag(double timeMs) {
    setTime(timeMs);
    setColor(NSColorFromHex(QStringLiteral("295ed9")));
    setSelectedColor(NSColorFromHex(QStringLiteral("00ff59")));
}

namespace {

QString Describe(const char* className, const CameraPosTag* tag) {
    return QStringLiteral("%1: 0x%2 %3")
        .arg(QString::fromLatin1(className))
        .arg(reinterpret_cast<quintptr>(tag), 0, 16)
        .arg(tag->selected() ? 1 : 0);
}

}  // namespace

QString CameraPosTag::description() const {
    return Describe("CameraPosTag", this);
}

QString CameraPreviewPosTag::description() const {
    return Describe("CameraPreviewPosTag", this);
}
