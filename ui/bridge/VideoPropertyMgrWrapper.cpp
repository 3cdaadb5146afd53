// The video settings of a video, overlay or picture clip.
#include "bridge/VideoPropertyMgrWrapper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "attr/IVideoAttribute.h"
#include "attr/MediaAttribute.h"
#include "util/Localize.h"

namespace {

// In seconds. The cap is applied where the maximum is reported; setOverlayAnimationDuration passes
// its value to the engine as given.
constexpr double kMaxOverlayAnimationSeconds = 10.0;
// The colour values that the video resets and the colours module look at: contrast, saturation
// and exposure.
constexpr std::array<int, 3> kBasicColourTypes{4, 5, 2};

// The position in the table is the blend mode number, so the order must not change: 0 is "Normal"
// and 22 is "Luminosity". The declared size has to follow the list, because too few names would
// leave null pointers at the end.
constexpr std::array<const char*, 23> kBlendModeNames{
    "Normal",      "Darken",     "Multiply",    "Burn",         "Linear Burn", "Lighten",
    "Screen",      "Dodge",      "Linear Dodge", "Overlay",     "Soft Light",  "Hard Light",
    "Vivid Light", "Linear Light", "Pin Light", "Hard Mix",     "Difference",  "Exclusion",
    "Subtract",    "Divid",      "Hue",         "Color",        "Luminosity"};

// The engine's side of an animation number: true for the fade-in.
bool EntrySide(int animation) {
    // Every number other than 0 selects the fade-out side, so 1 and 7 behave alike.
    return animation == 0;
}

// Takes the second string of each pair as the text to localise. Order and length are kept, so row
// n of the result belongs to entry n of the engine's list, which the index-based selection relies
// on.
QStringList DisplayNames(const std::vector<std::pair<std::string, std::string>>& entries) {
    QStringList names;
    for (const auto& entry : entries) {
        names.push_back(LocalizedString(QString::fromStdString(entry.second)));
    }
    return names;
}

// Searches the first string of each pair and returns the first match. With the ids "a", "b", "c",
// looking for "c" gives 2; an unknown id or an empty list gives -1.
int IndexOfId(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& id) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].first == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Lets the getters fill an optional output without each of them testing for null.
void Store(bool* out, bool value) {
    if (out != nullptr) {
        *out = value;
    }
}

}  // namespace

std::shared_ptr<VideoPropertyMgrWrapper> VideoPropertyMgrWrapper::create(std::shared_ptr<MediaPlayerWrapper> player,
                                                                         TimelineClipMirror* clip) {
    return makeWrapper<VideoPropertyMgrWrapper>(std::move(player), clip);
}

bool VideoPropertyMgrWrapper::init() {
    // The base class is initialised first, and && skips the attribute lookup if that fails. A clip
    // without a video attribute makes the initialisation fail.
    return AudioPropertyMgrWrapper::init() && c_videoAttribute() != nullptr;
}

// The attribute is looked up again on each call and not cached here, so callers must not assume
// that the success of init() still holds. The result is null if there is no media attribute, no
// video attribute, or one that does not implement IVideoAttribute. On null, the getters fall back
// to a neutral value and the setters do nothing.
IVideoAttribute* VideoPropertyMgrWrapper::c_videoAttribute() const {
    MediaAttribute* media = mediaAttribute();
    return media != nullptr ? dynamic_cast<IVideoAttribute*>(media->getVideoAttribute()) : nullptr;
}

// ---- transform ----

bool VideoPropertyMgrWrapper::isHFlip() const {
    IVideoAttribute* video = c_videoAttribute();
    // The null argument means that the "is default" flag is not wanted; testChanges makes the same
    // call for the flag alone.
    return video != nullptr && video->isHFlip(nullptr);
}

bool VideoPropertyMgrWrapper::isVFlip() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isVFlip(nullptr);
}

void VideoPropertyMgrWrapper::setHflip(bool flip) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setHFlip(flip, nullptr);
        // The edit goes to the engine first, so that the refresh works with the new value. The
        // other setters that refresh keep this order.
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::setVflip(bool flip) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setVFlip(flip, nullptr);
        updatePlayer(false);
    }
}

// Toggles by reading the current state and writing its opposite. Unlike setHflip, this makes no
// updatePlayer call, so the refresh is left to the caller.
void VideoPropertyMgrWrapper::hflip() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setHFlip(!video->isHFlip(nullptr), nullptr);
    }
}

void VideoPropertyMgrWrapper::vflip() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setVFlip(!video->isVFlip(nullptr), nullptr);
    }
}

double VideoPropertyMgrWrapper::angle(bool* isDefault) const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        // With no attribute the angle counts as unrotated and as default, so a caller that looks
        // at the flag sees no change.
        Store(isDefault, true);
        return 0.0;
    }
    return video->getAngle(isDefault);
}

void VideoPropertyMgrWrapper::setAngle(double degrees) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setAngle(nullptr, degrees);
        updatePlayer(false);
    }
}

double VideoPropertyMgrWrapper::scale(bool* isDefault) const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        Store(isDefault, true);
        // The neutral scale is 1.0, a factor, where the neutral angle is 0.0.
        return 1.0;
    }
    return video->getScale(isDefault);
}

void VideoPropertyMgrWrapper::setScale(double scale) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setScale(nullptr, scale);
        updatePlayer(false);
    }
}

// Returns the centre and, on request, the limits of each axis. Without an attribute the centre is
// (0.5, 0.5) and the two ranges are not written, so a caller that reads them should initialise
// them first.
QPointF VideoPropertyMgrWrapper::pos(bool* isDefault, TLWRange* xRange, TLWRange* yRange) const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        Store(isDefault, true);
        return {0.5, 0.5};
    }
    double x = 0.5;
    double y = 0.5;
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    video->getPos(x, y, &xMin, &xMax, &yMin, &yMax, isDefault);
    // The engine reports minimum and maximum, while the range takes a start and a length. Limits
    // of -1.0 and 2.0 become start -1.0 and length 3.0.
    if (xRange != nullptr) {
        *xRange = TLWMakeRange(xMin, xMax - xMin);
    }
    if (yRange != nullptr) {
        *yRange = TLWMakeRange(yMin, yMax - yMin);
    }
    return {x, y};
}

void VideoPropertyMgrWrapper::setPos(QPointF centre) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setPos(nullptr, centre.x(), centre.y());
        updatePlayer(false);
    }
}

bool VideoPropertyMgrWrapper::adaptWidth() {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return false;
    }
    // The argument picks the side to fit: 1 for the width here, 2 for the height in adaptHeight. A
    // result other than 0 is reported as a change, but the player is refreshed in either case.
    const bool changed = video->adapt(1) != 0;
    updatePlayer(false);
    return changed;
}

bool VideoPropertyMgrWrapper::adaptHeight() {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return false;
    }
    const bool changed = video->adapt(2) != 0;
    updatePlayer(false);
    return changed;
}

void VideoPropertyMgrWrapper::resetAngle() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // No default is written as a number here; the engine restores its own. The scale and
        // position resets work the same way.
        video->resetAngle();
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::resetScale() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetScale();
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::resetPos() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetPos();
        updatePlayer(false);
    }
}

// ---- blending ----

int VideoPropertyMgrWrapper::blendMode() const {
    IVideoAttribute* video = c_videoAttribute();
    // The fallback 0 is the mode that nameOfBlendMode shows as "Normal", and also the one that
    // resetBlend_Compositing writes.
    return video != nullptr ? video->getBlendMode(nullptr) : 0;
}

void VideoPropertyMgrWrapper::setBlendMode(int mode) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setBlendMode(mode, nullptr);
        updatePlayer(false);
    }
}

double VideoPropertyMgrWrapper::blendOpacity() const {
    IVideoAttribute* video = c_videoAttribute();
    // The fallback 1.0 is the same value that resetBlend_Opacity and the reset with audio write.
    return video != nullptr ? video->getBlendOpacity(nullptr) : 1.0;
}

void VideoPropertyMgrWrapper::setBlendOpacity(double opacity) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setBlendOpacity(nullptr, opacity);
        updatePlayer(false);
    }
}

// Hands the whole blend reset to the engine and refreshes the player. The two narrower resets
// below write a single value each and make no refresh of their own.
void VideoPropertyMgrWrapper::resetBlend() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetBlend();
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::resetBlend_Opacity() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // Writes the opacity only; the blend mode stays as it is.
        video->setBlendOpacity(nullptr, 1.0);
    }
}

void VideoPropertyMgrWrapper::resetBlend_Compositing() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // Writes the mode only; the opacity stays as it is.
        video->setBlendMode(0, nullptr);
    }
}

QString VideoPropertyMgrWrapper::nameOfBlendMode(int mode) {
    // The test on the signed number must come before the conversion to size_t, which would turn -1
    // into a huge index. Mode 3 gives "Burn"; -1 and 23 give an empty string.
    if (mode < 0 || mode >= static_cast<int>(kBlendModeNames.size())) {
        return QStringLiteral("");
    }
    // The name is returned as it stands in the table, without going through LocalizedString as the
    // lens lists do.
    return QString::fromLatin1(kBlendModeNames[static_cast<size_t>(mode)]);
}

// ---- chroma key ----

bool VideoPropertyMgrWrapper::chromaKeyEnable() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->chromaKeyEnable();
}

void VideoPropertyMgrWrapper::setChromaKeyEnable(bool enabled) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setChromaKeyEnable(enabled);
        updatePlayer(false);
    }
}

// Turns the engine's integer channels from 0 to 255 into fractions, so 51 becomes 0.2. The
// channels start at 0, so the result without an attribute is opaque black.
QColor VideoPropertyMgrWrapper::chromaKeyColor() const {
    IVideoAttribute* video = c_videoAttribute();
    int red = 0;
    int green = 0;
    int blue = 0;
    if (video != nullptr) {
        video->getChromaKeyColor(red, green, blue, nullptr);
    }
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), 1.0f);
}

void VideoPropertyMgrWrapper::setChromaKeyColor(const QColor& color) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    // The colour may be held in another model such as HSV, so it is converted to RGB before the
    // channels are read. Only three channels are passed on; the alpha is dropped.
    const QColor rgb = color.toRgb();
    video->setChromaKeyColor(static_cast<int>(rgb.redF() * 255.0), static_cast<int>(rgb.greenF() * 255.0),
                             static_cast<int>(rgb.blueF() * 255.0), nullptr);
    updatePlayer(false);
}

void VideoPropertyMgrWrapper::resetChromaKeyColor() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetChromaKeyColor();
        updatePlayer(false);
    }
}

double VideoPropertyMgrWrapper::chromaKeyParam(int type) const {
    IVideoAttribute* video = c_videoAttribute();
    // The engine keeps these parameters as whole numbers; the interface here uses double in both
    // directions.
    return video != nullptr ? static_cast<double>(video->getChromaKeyParam(type, nullptr)) : 0.0;
}

void VideoPropertyMgrWrapper::setChromaKeyParam(double value, int type) {
    IVideoAttribute* video = c_videoAttribute();
    // NaN and the infinities are dropped here because they have no valid conversion to int, and
    // clamping would let NaN through.
    if (video == nullptr || !std::isfinite(value)) {
        return;
    }
    // Bounds the value to what an int can hold, since converting a larger double is undefined
    // behaviour. The cast then cuts the fraction: 42.9 becomes 42, and 3000000000.0 becomes
    // 2147483647. The limits from chromaKeyParamRange are not applied here.
    const double bounded = std::clamp(value, -2147483648.0, 2147483647.0);
    video->setChromaKeyParam(type, static_cast<int>(bounded), nullptr);
    updatePlayer(false);
}

void VideoPropertyMgrWrapper::resetChromaKeyParam(int type) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetChromaKeyParam(type);
        updatePlayer(false);
    }
}

TLWRange VideoPropertyMgrWrapper::chromaKeyParamRange(int /*type*/) const {
    // The same range serves every type and needs no attribute. As it starts at 0, its length of
    // 100 is also its maximum.
    return TLWMakeRange(0.0, 100.0);
}

// ---- basic colour values ----

void VideoPropertyMgrWrapper::setVideoColor(double value, int type) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setColorValue(type, nullptr, value);
        updatePlayer(false);
    }
}

double VideoPropertyMgrWrapper::videoColorValueOfType(int type) const {
    IVideoAttribute* video = c_videoAttribute();
    // The null arguments are optional outputs; videoColorRange and testChanges use the same engine
    // call to get the limits and the default flag.
    return video != nullptr ? video->getColorValue(type, nullptr, nullptr, nullptr, nullptr) : 0.0;
}

// Gets the limits from the value getter and ignores the value itself. Without an attribute both
// fields are 0.
TLWRange VideoPropertyMgrWrapper::videoColorRange(int type) const {
    IVideoAttribute* video = c_videoAttribute();
    int min = 0;
    int max = 0;
    if (video != nullptr) {
        video->getColorValue(type, nullptr, &min, &max, nullptr);
    }
    // The colour panel reads the two fields as minimum and maximum.
    return TLWMakeRange(min, max);
}

void VideoPropertyMgrWrapper::resetColor(int type) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetColorValue(type);
        updatePlayer(false);
    }
}

// ---- overlay fade animations ----

bool VideoPropertyMgrWrapper::fadeInOutOverlay(int animation) const {
    IVideoAttribute* video = c_videoAttribute();
    // The animation number is translated by EntrySide here and in the other fade methods, so both
    // sides share one set of engine calls.
    return video != nullptr && video->isFadeInOutOverlay(EntrySide(animation), nullptr);
}

void VideoPropertyMgrWrapper::setFadeInOutOverlay(bool enabled, int animation) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setFadeInOutOverlay(EntrySide(animation), enabled, nullptr);
    }
}

// Reads the limit through the duration getter, whose return value, the current duration, is
// ignored.
double VideoPropertyMgrWrapper::overlayAnimationMaxDuration(int animation) const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return 0.0;
    }
    double max = 0.0;
    video->getOverlayAnimationDuration(EntrySide(animation), nullptr, &max);
    // Only an upper cap: an engine maximum of 25.0 is reported as 10.0, while 4.0 stays 4.0.
    return std::min(max, kMaxOverlayAnimationSeconds);
}

double VideoPropertyMgrWrapper::overlayAnimationDuration(int animation, bool* isDefault) const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        Store(isDefault, true);
        return 0.0;
    }
    // Here the return value is what counts, and the null skips the maximum. The duration is not
    // capped.
    return video->getOverlayAnimationDuration(EntrySide(animation), isDefault, nullptr);
}

void VideoPropertyMgrWrapper::setOverlayAnimationDuration(double seconds, int animation) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setOverlayAnimationDuration(EntrySide(animation), nullptr, seconds);
    }
}

int VideoPropertyMgrWrapper::overlayAnimationDirection(int animation) const {
    IVideoAttribute* video = c_videoAttribute();
    // 255 stands for no direction, as nameForOverlayAnimationDirection and testChanges also treat
    // it; 0 would name a real one, "Top Left".
    return video != nullptr ? video->getOverlayAnimationDirection(EntrySide(animation), nullptr) : 255;
}

void VideoPropertyMgrWrapper::setOverlayAnimationDirection(int direction, int animation) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setOverlayAnimationDirection(EntrySide(animation), direction, nullptr);
    }
}

// Numbers outside the known set give a null string, which differs from the text "None" that 255
// gives.
QString VideoPropertyMgrWrapper::nameForOverlayAnimationDirection(int direction) {
    switch (direction) {
        case 0:
            return QStringLiteral("Top Left");
        case 1:
            return QStringLiteral("Bottom Left");
        case 2:
            return QStringLiteral("Top Right");
        case 3:
            return QStringLiteral("Bottom Right");
        case 255:
            return QStringLiteral("None");
        default:
            return {};
    }
}

// ---- lens correction ----

bool VideoPropertyMgrWrapper::fishEyeEnabled() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isFishEyeEnabled();
}

void VideoPropertyMgrWrapper::setFishEyeEnabled(bool enabled) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setFishEyeEnabled(enabled);
        updatePlayer(false);
    }
}

QStringList VideoPropertyMgrWrapper::fishEyeCameraList() const {
    IVideoAttribute* video = c_videoAttribute();
    // Display texts only; the matching ids stay in the engine's list and are found again by
    // position.
    return video != nullptr ? DisplayNames(video->getFishEyeCameraList()) : QStringList();
}

int VideoPropertyMgrWrapper::selectedIndexOfFishEyeCamera() const {
    IVideoAttribute* video = c_videoAttribute();
    // Looks the stored id up in the list that fishEyeCameraList shows, so the index fits its rows.
    // The result is -1 both without an attribute and when the stored id is not in the list.
    return video != nullptr ? IndexOfId(video->getFishEyeCameraList(), video->getFishEyeCamera()) : -1;
}

void VideoPropertyMgrWrapper::setSelectedIndexOfFishEyeCamera(int index) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    // A local copy, so the bounds test and the access below work on the same list.
    const auto cameras = video->getFishEyeCameraList();
    // An index outside the list, including the -1 that stands for no selection, is ignored: the
    // camera stays as it was and the player is not refreshed.
    if (index < 0 || index >= static_cast<int>(cameras.size())) {
        return;
    }
    // The engine is given the id, not the row number or the localised name.
    video->setFishEyeCamera(cameras[static_cast<size_t>(index)].first);
    updatePlayer(false);
}

QStringList VideoPropertyMgrWrapper::fishEyeFOVList() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr ? DisplayNames(video->getFishEyeFovList()) : QStringList();
}

int VideoPropertyMgrWrapper::selectedIndexOfFishEyeFOV() const {
    IVideoAttribute* video = c_videoAttribute();
    // Works as for the cameras: the list is fetched anew, so the index fits the entries at the
    // time of the call.
    return video != nullptr ? IndexOfId(video->getFishEyeFovList(), video->getFishEyeFov()) : -1;
}

void VideoPropertyMgrWrapper::setSelectedIndexOfFishEyeFOV(int index) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    const auto fovs = video->getFishEyeFovList();
    // The same guard as for the cameras; clearing the selection with -1 is not possible.
    if (index < 0 || index >= static_cast<int>(fovs.size())) {
        return;
    }
    video->setFishEyeFov(fovs[static_cast<size_t>(index)].first);
    updatePlayer(false);
}

// The engine fills all four references. Without an attribute they keep what the caller put into
// them, so they should be initialised before the call.
void VideoPropertyMgrWrapper::fishEyeDegree(double& h, double& v, double& d, bool& isDefault) const {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->getFishEyeDegrees(h, v, d, &isDefault);
    }
}

void VideoPropertyMgrWrapper::fishEyeChangeDegree(double h, double v, double d, bool& isDefault) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setFishEyeDegrees(&isDefault, h, v, d);
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::fishEyeResetDegree() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetFishEyeDegrees();
        updatePlayer(false);
    }
}

double VideoPropertyMgrWrapper::fishEyeGetAdjustValue(bool& isDefault) const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr ? video->getFishEyeAdjustValue(&isDefault) : 0.0;
}

void VideoPropertyMgrWrapper::fishEyeSetAdjustValue(double value, bool& isDefault) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setFishEyeAdjustValue(&isDefault, value);
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::fishEyeResetAdjustValue() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetFishEyeAdjustValue();
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::fishEyeResetAll() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // Leaves the whole lens reset to the engine, where the two resets above each cover one
        // part.
        video->resetFishEye();
        updatePlayer(false);
    }
}

// ---- denoise, auto level, deinterlacing ----

bool VideoPropertyMgrWrapper::enableDenoise() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isDenoiseEnabled();
}

void VideoPropertyMgrWrapper::setEnableDenoise(bool enabled) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setDenoiseEnabled(enabled);
        updatePlayer(false);
    }
}

// Returns the value together with its default flag and range, both optional. Without an attribute
// the flag is set to true, but the range is not written.
double VideoPropertyMgrWrapper::denoiseParam(int type, bool* isDefault, TLWRange* valueRange) const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        Store(isDefault, true);
        return 0.0;
    }
    double min = 0.0;
    double max = 0.0;
    const double value = video->getDenoiseParam(type, isDefault, &min, &max, nullptr);
    // Converts the limits to start and length: 10.0 and 50.0 become start 10.0 and length 40.0.
    if (valueRange != nullptr) {
        *valueRange = TLWMakeRange(min, max - min);
    }
    return value;
}

void VideoPropertyMgrWrapper::setDenoiseParam(int type, double value, bool* isDefault) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setDenoiseParam(type, isDefault, value);
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::resetDenoiseParam(int type) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetDenoiseParam(type);
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::resetDenoise() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetDenoise();
        updatePlayer(false);
    }
}

bool VideoPropertyMgrWrapper::enableAutoLevel() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isAutoLevelEnabled();
}

void VideoPropertyMgrWrapper::setEnableAutoLevel(bool enabled) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setAutoLevelEnabled(enabled);
        updatePlayer(false);
    }
}

double VideoPropertyMgrWrapper::autoLevelValue(bool* isDefault) const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        Store(isDefault, true);
        // The fallback here is 0.5, not 0.0 as for the denoise parameter, and it is reported as
        // default.
        return 0.5;
    }
    return static_cast<double>(video->getAutoLevelValue(isDefault));
}

void VideoPropertyMgrWrapper::setAutoLevelValue(double value, bool* isDefault) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setAutoLevelValue(isDefault, value);
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::resetAutoLevelParam() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetAutoLevelParam();
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::resetAutoLevel() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // This wider reset, not resetAutoLevelParam, is the one that the whole reset of the video
        // uses.
        video->resetAutoLevel();
        updatePlayer(false);
    }
}

bool VideoPropertyMgrWrapper::deinterlace() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isDeinterlace();
}

void VideoPropertyMgrWrapper::setDeinterlace(bool deinterlace) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setDeinterlace(deinterlace);
        // The one refresh in these methods that passes true; the others pass false.
        updatePlayer(true);
    }
}

// ---- whole resets ----

void VideoPropertyMgrWrapper::resetVideo() {
    resetVideoSettings(false);
}

void VideoPropertyMgrWrapper::resetVideoNAudio() {
    resetVideoSettings(true);
}

// Shared body of the two public resets. Most edits go straight to the attribute, while the calls
// to this class's own methods look it up again and refresh the player on the way.
void VideoPropertyMgrWrapper::resetVideoSettings(bool withAudio) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    video->resetTransform();
    // Only the listed colour values are reset. testChanges reads the same array, so a change to it
    // keeps the reset and the test in step.
    for (const int type : kBasicColourTypes) {
        video->resetColorValue(type);
    }
    if (withAudio) {
        // The blend mode, the chroma key and the fades stay.
        video->setBlendOpacity(nullptr, 1.0);
    } else {
        // Without audio the reset goes further on the picture side: blending as a whole and the
        // chroma key are covered too.
        video->resetBlend();
        video->resetChromaKey();
    }
    // Switches the correction off in addition to resetting its values, because testChanges judges
    // the lens module by this switch alone.
    setFishEyeEnabled(false);
    video->resetFishEye();
    if (withAudio) {
        resetAudio();  // the speed too
    } else {
        // The engine resets one side per call: true for the fade-in, false for the fade-out.
        video->resetOverlayAnimation(true);
        video->resetOverlayAnimation(false);
        // The speed needs its own call in this branch, because resetAudio, which would cover it,
        // is not called.
        resetSpeed();
    }
    resetDenoise();
    resetAutoLevel();
    video->setDeinterlace(false);
    // Needed at the end although earlier steps refresh as well: the deinterlacing write above goes
    // directly to the attribute, after the last of those refreshes.
    updatePlayer(false);
}

// ---- defaults test ----

bool VideoPropertyMgrWrapper::testChanges(unsigned kind) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return AudioPropertyMgrWrapper::testChanges(kind);
    }
    bool isDefault = true;
    // Captures the flag by reference, so it sees what the latest engine call wrote. It has to be
    // tested after each call, since the next one may overwrite a false with true.
    const auto changed = [&isDefault] { return !isDefault; };
    switch (kind) {
        case PROPERTY_TEST_TRANSFORM: {
            // The return value is dropped on purpose in this case and in the colour, opacity and
            // blend mode cases; only the flag matters.
            video->isHFlip(&isDefault);
            if (changed()) {
                return true;
            }
            video->isVFlip(&isDefault);
            if (changed()) {
                return true;
            }
            video->getAngle(&isDefault);
            if (changed()) {
                return true;
            }
            video->getScale(&isDefault);
            if (changed()) {
                return true;
            }
            double x = 0.0;
            double y = 0.0;
            // The position outputs are required references, so x and y exist only to receive them;
            // the limits are skipped with nulls.
            video->getPos(x, y, nullptr, nullptr, nullptr, nullptr, &isDefault);
            if (changed()) {
                return true;
            }
            break;
        }
        case PROPERTY_TEST_GREEN_SCREEN:
            // Only the switch counts. A changed key colour or parameter is not reported while the
            // key is off.
            if (video->chromaKeyEnable()) {
                return true;
            }
            break;
        case PROPERTY_TEST_COLORS:
            // Stops at the first changed value. If only type 5 differs, type 4 leaves the flag
            // true, type 5 sets it to false, and type 2 is never read.
            for (const int type : kBasicColourTypes) {
                video->getColorValue(type, &isDefault, nullptr, nullptr, nullptr);
                if (changed()) {
                    return true;
                }
            }
            break;
        case PROPERTY_TEST_FISH_EYE:
            if (video->isFishEyeEnabled()) {
                return true;
            }
            break;
        case PROPERTY_TEST_OVERLAY_IN_OUT:
            // Any direction or fade on either side counts as a change. The durations are not
            // looked at, so a different duration alone is not reported.
            if (video->getOverlayAnimationDirection(true, nullptr) != 255 ||
                video->getOverlayAnimationDirection(false, nullptr) != 255 ||
                video->isFadeInOutOverlay(true, nullptr) || video->isFadeInOutOverlay(false, nullptr)) {
                return true;
            }
            break;
        case PROPERTY_TEST_TRANSPARENCY:
            // Opacity and blend mode are separate kinds, so changing one does not mark the other.
            video->getBlendOpacity(&isDefault);
            if (changed()) {
                return true;
            }
            break;
        case PROPERTY_TEST_COMPOSITING:
            video->getBlendMode(&isDefault);
            if (changed()) {
                return true;
            }
            break;
        case PROPERTY_TEST_DENOISE:
            if (video->isDenoiseEnabled()) {
                return true;
            }
            break;
        case PROPERTY_TEST_OTHER_OPTIONS:
            // One kind covers two switches; the auto level value itself is not compared.
            if (video->isAutoLevelEnabled() || video->isDeinterlace()) {
                return true;
            }
            break;
        default:
            // A kind without a case here is not an error; it goes on to the base class.
            break;
    }
    return AudioPropertyMgrWrapper::testChanges(kind);
}
