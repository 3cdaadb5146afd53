#include "subeditors/SubEditorTransport.h"

#include <cmath>
#include <cstdint>

#include "base/TimeText.h"

namespace {

QString TimeText(double ms) {
    return QString::fromStdString(MsToTimeString(static_cast<std::int64_t>(std::trunc(ms))));
}

}  // namespace

SubEditorTransport::Display SubEditorTransport::displayFor(double currentMs, double totalMs) {
    Display display;
    display.current = TimeText(currentMs);
    display.total = TimeText(totalMs);
    display.slider = totalMs > 0.0 ? currentMs * 100.0 / totalMs : 0.0;
    return display;
}

std::optional<SubEditorTransport::Display> SubEditorTransport::timeReport(double currentMs, double totalMs) {
    if (!playing_ && tag_ != kFrameStepTag) {
        return std::nullopt;
    }
    tag_ = 0;
    return displayFor(currentMs, totalMs);
}

SubEditorTransport::Display SubEditorTransport::endOfStream() {
    playing_ = false;
    Display display;
    display.current = QStringLiteral("00:00:00.00");
    display.slider = 0.0;
    return display;
}
