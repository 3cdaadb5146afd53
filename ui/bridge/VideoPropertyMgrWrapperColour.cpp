// The colour editor's values of a video clip: the eleven colour-editor values, the HSL shift of the
// seven hue ranges, the vignette and sharpening, as value objects.
#include "attr/CVideoAttribute.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "vfilter/CColorEditor.h"

namespace {

// Copies colour settings between the clip's video attribute and the value objects an editor holds.
// Each method fetches the attribute anew and copes with null: nothing is written then, and the
// numbers in returned objects keep their initial state. The objects are snapshots, so a write or
// reset updates at most the one passed in, and others have to be read again. Whether the preview
// is refreshed differs from method to method; sharpening leaves it to the caller.
constexpr int kColourTypes = CColorEditor::kValueCount;
constexpr int kVignetteParameters = 5;
// These are the engine's component numbers and also what callers pass to resetHSLColor(hsl,
// component). They must stay contiguous with kHue first and kLum last, since that method's range
// check relies on it.
enum HslComponent : int { kHue = 0, kSat = 1, kLum = 2 };

}  // namespace

// ---- colour-editor values ----

ColorPropertyWrapper VideoPropertyMgrWrapper::getColorProperty(int type) const {
    ColorPropertyWrapper property;
    property.color = type;
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return property;
    }
    bool isDefault = true;
    property.value = video->getColorValue(type, &isDefault, &property.min, &property.max, nullptr);
    property.isDefault = isDefault;
    // The slider's step lives in the colour editor's record only.
    if (auto* concrete = dynamic_cast<CVideoAttribute*>(video);
        concrete != nullptr && concrete->getColorEditor()) {
        // Only the concrete attribute exposes its editor, hence the cast. With another
        // implementation, or without an editor, the object keeps its initial precision while value
        // and limits are already filled in.
        const ColorValue record = concrete->getColorEditor()->getColorValue(type, nullptr);
        property.precision_num = record.precision_num;
        property.precision_den = record.precision_den;
    }
    return property;
}

QList<ColorPropertyWrapper> VideoPropertyMgrWrapper::getAllColorProperty() const {
    QList<ColorPropertyWrapper> properties;
    // The list index equals the type, so entry 3 describes type 3; without an attribute the list
    // still has its full length.
    for (int type = 0; type < kColourTypes; ++type) {
        properties.push_back(getColorProperty(type));
    }
    return properties;
}

void VideoPropertyMgrWrapper::updateColorProperty(ColorPropertyWrapper& property) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    bool isDefault = true;
    // The engine reports the default flag with the write, so no second query is needed. The value
    // is not read back: the object keeps what the caller put in.
    video->setColorValue(property.color, &isDefault, property.value);
    property.isDefault = isDefault;
    updatePlayer(false);
}

void VideoPropertyMgrWrapper::resetColorProperty(ColorPropertyWrapper& property) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    // The reset must come first, because the default value is taken from the engine by reading it
    // back. Limits and step in the object stay as they were.
    video->resetColorValue(property.color);
    property.value = video->getColorValue(property.color, nullptr, nullptr, nullptr, nullptr);
    property.isDefault = true;
}

void VideoPropertyMgrWrapper::resetColorProperties() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetColorValues();
        updatePlayer(false);
    }
}

// ---- HSL ----

QList<HSLColorWrapper> VideoPropertyMgrWrapper::getAllHSLColor() const {
    QList<HSLColorWrapper> ranges;
    IVideoAttribute* video = c_videoAttribute();
    for (int range = 0; range < HSLColorWrapper::kRangeCount; ++range) {
        HSLColorWrapper hsl;
        hsl.color = range;
        // Swatches are filled in before the attribute is used, so the rows have their colours even
        // when there is no attribute.
        const std::array<int, 4> swatch = HSLColorWrapper::swatchOf(range);
        hsl.red = swatch[0];
        hsl.green = swatch[1];
        hsl.blue = swatch[2];
        hsl.alpha = swatch[3];
        if (video != nullptr) {
            hsl.hue = video->getHSL(range, kHue, &hsl.hueDefault);
            hsl.sat = video->getHSL(range, kSat, &hsl.satDefault);
            hsl.lum = video->getHSL(range, kLum, &hsl.lumDefault);
        }
        ranges.push_back(hsl);
    }
    return ranges;
}

bool VideoPropertyMgrWrapper::updateHSLColor(HSLColorWrapper& hsl) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // All three components are written even if just one was changed, so the object must carry
        // current values for the other two; stale ones would overwrite the engine's.
        video->setHSL(hsl.color, kHue, hsl.hue, &hsl.hueDefault);
        video->setHSL(hsl.color, kSat, hsl.sat, &hsl.satDefault);
        video->setHSL(hsl.color, kLum, hsl.lum, &hsl.lumDefault);
    }
    return true;
}

void VideoPropertyMgrWrapper::resetHSLColor(HSLColorWrapper& hsl) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    video->resetHSL(hsl.color);
    hsl.hue = video->getHSL(hsl.color, kHue, nullptr);
    hsl.sat = video->getHSL(hsl.color, kSat, nullptr);
    hsl.lum = video->getHSL(hsl.color, kLum, nullptr);
    hsl.hueDefault = hsl.satDefault = hsl.lumDefault = true;
    updatePlayer(false);
}

void VideoPropertyMgrWrapper::resetHSLColor(HSLColorWrapper& hsl, int component) {
    IVideoAttribute* video = c_videoAttribute();
    // Filtering here lets the switch below treat its default branch as kLum: 2 is the only number
    // left after 0 and 1.
    if (video == nullptr || component < kHue || component > kLum) {
        return;
    }
    video->resetHSLComponent(hsl.color, component);
    // Only the reset component is read back; the other two values and flags in the object stay,
    // including edits not yet written.
    const int value = video->getHSL(hsl.color, component, nullptr);
    switch (component) {
        case kHue:
            hsl.hue = value;
            hsl.hueDefault = true;
            break;
        case kSat:
            hsl.sat = value;
            hsl.satDefault = true;
            break;
        default:
            hsl.lum = value;
            hsl.lumDefault = true;
            break;
    }
    updatePlayer(false);
}

// ---- vignette ----

VignetteParamWrapper VideoPropertyMgrWrapper::getVignetteParam(int parameter) const {
    VignetteParamWrapper param;
    param.vignette = parameter;
    if (IVideoAttribute* video = c_videoAttribute()) {
        param.value = video->getVignetteParam(parameter, &param.isDefault, &param.min, &param.max);
    }
    return param;
}

QList<VignetteParamWrapper> VideoPropertyMgrWrapper::getAllVignetteParam() const {
    QList<VignetteParamWrapper> params;
    for (int parameter = 0; parameter < kVignetteParameters; ++parameter) {
        params.push_back(getVignetteParam(parameter));
    }
    return params;
}

bool VideoPropertyMgrWrapper::setVignetteParam(int parameter, int value) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return true;
    }
    bool isDefault = true;
    video->setVignetteParam(parameter, value, &isDefault);
    updatePlayer(false);
    return isDefault;
}

int VideoPropertyMgrWrapper::resetVignetteParam(int parameter) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return 0;
    }
    video->resetVignetteParam(parameter);
    // Read after the reset so that the caller can show the default; the 0 returned above without
    // an attribute is only a filler, not an engine value.
    const int value = video->getVignetteParam(parameter, nullptr, nullptr, nullptr);
    updatePlayer(false);
    return value;
}

void VideoPropertyMgrWrapper::resetVignetteParam() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetVignette();
        updatePlayer(false);
    }
}

// ---- sharpen ----

bool VideoPropertyMgrWrapper::isSharpenEnabled() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isSharpenEnabled();
}

void VideoPropertyMgrWrapper::setSharpenEnable(bool enabled) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setSharpenEnable(enabled);
    }
}

SharpenValue VideoPropertyMgrWrapper::getSharpenValue(int parameter) const {
    SharpenValue sharpen;
    if (IVideoAttribute* video = c_videoAttribute()) {
        sharpen.value = video->getSharpenValue(parameter, &sharpen.isDefault, &sharpen.min, &sharpen.max);
    }
    return sharpen;
}

bool VideoPropertyMgrWrapper::setSharpenValue(int parameter, int value) {
    // Starts true so that a call without an attribute reports the default, as setVignetteParam()
    // does.
    bool isDefault = true;
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setSharpenValue(parameter, value, &isDefault);
    }
    return isDefault;
}

void VideoPropertyMgrWrapper::resetSharpenValue(int parameter) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetSharpenValue(parameter);
    }
}

void VideoPropertyMgrWrapper::resetSharpen() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetSharpen();
    }
}
