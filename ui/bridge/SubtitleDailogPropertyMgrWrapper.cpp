// A dialogue line of a subtitle document, forwarded to the model's dialogue interface.
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"

#include <algorithm>
#include <cmath>

#include "bridge/StringBridge.h"
#include "subtitle/ISubDialogueProperty.h"

namespace {

// One colour component (0..1) as a byte: times 255, half away from zero, kept within 0..255.
std::uint32_t ComponentByte(float component) {
    // 0.5 gives 127.5 and rounds to 128. The clamp has to come before the cast: -0.2 gives -51,
    // which as an unsigned number would set high bits and spill into the other channels when
    // fromNSColor shifts and combines the bytes.
    const long rounded = std::lround(static_cast<double>(component) * 255.0);
    return static_cast<std::uint32_t>(std::clamp(rounded, 0L, 255L));
}

// Keeps a null pointer away from the std::string conversion, where it would be undefined
// behaviour, and turns it into a null QString. An empty C string still comes out as an empty,
// non-null QString.
QString OptionalUtf8(const char* text) {
    return text != nullptr ? StringToNSString(text) : QString();
}

}  // namespace

// Leaves tied_ false, which isValid relies on: the default document_ reports itself expired, so
// without the flag an untied wrapper would count as invalid from the start.
SubtitleDailogPropertyMgrWrapper::SubtitleDailogPropertyMgrWrapper(ISubDialogueProperty* property)
    : property_(property) {}

// Sets tied_ whatever the token's state, so a token that is empty or already expired makes the
// wrapper invalid at once.
SubtitleDailogPropertyMgrWrapper::SubtitleDailogPropertyMgrWrapper(ISubDialogueProperty* property,
                                                                   std::weak_ptr<const void> document)
    : property_(property), document_(std::move(document)), tied_(true) {}

// Frees the pointer held at this moment, whether or not the wrapper is still valid. After
// setC_property that is the new interface; the earlier one is left to the caller.
SubtitleDailogPropertyMgrWrapper::~SubtitleDailogPropertyMgrWrapper() {
    delete property_;
}

// Asked afresh on each call with nothing cached, so the wrapper turns invalid as soon as the last
// owner of the token lets go. The weak pointer does not keep the document alive.
bool SubtitleDailogPropertyMgrWrapper::isValid() const {
    return property_ != nullptr && (!tied_ || !document_.expired());
}

// The accessors below fetch the pointer here once per call and test it for null, which keeps the
// validity rule in one place. Code that takes c_property instead has to ask isValid itself, as
// SubPreset does.
ISubDialogueProperty* SubtitleDailogPropertyMgrWrapper::live() const {
    return isValid() ? property_ : nullptr;
}

// 0x80FF0000 becomes red 1.0, green 0, blue 0 and alpha 128 / 255, about 0.502. The top byte needs
// no mask because shifting a 32-bit unsigned value right by 24 leaves just those eight bits.
// Passing the result to fromNSColor gives the same integer back.
QColor SubtitleDailogPropertyMgrWrapper::toNSColor(std::uint32_t colour) {
    return QColor::fromRgbF(static_cast<float>(((colour >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((colour >> 8) & 0xFF) / 255.0),
                            static_cast<float>((colour & 0xFF) / 255.0),
                            static_cast<float>((colour >> 24) / 255.0));
}

std::uint32_t SubtitleDailogPropertyMgrWrapper::fromNSColor(const QColor& colour) {
    // Qt leaves the components of an invalid colour unspecified, so they are not read; the answer
    // is transparent black.
    if (!colour.isValid()) {
        return 0;
    }
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    // A colour held as HSV or CMYK is turned into RGB before its components are read. Opaque
    // orange (255, 128, 0) packs to 0xFFFF8000.
    colour.toRgb().getRgbF(&red, &green, &blue, &alpha);
    return (ComponentByte(alpha) << 24) | (ComponentByte(red) << 16) | (ComponentByte(green) << 8) |
           ComponentByte(blue);
}

// Getters answer `neutral` and setters do nothing while the wrapper is invalid.
#define FW_DIALOGUE_VALUE(Type, Getter, Setter, ModelGetter, ModelSetter, ModelType, neutral) \
    Type SubtitleDailogPropertyMgrWrapper::Getter() const {                                   \
        ISubDialogueProperty* p = live();                                                     \
        return p != nullptr ? static_cast<Type>(p->ModelGetter()) : (neutral);                \
    }                                                                                         \
    void SubtitleDailogPropertyMgrWrapper::Setter(Type value) {                               \
        if (ISubDialogueProperty* p = live()) {                                               \
            p->ModelSetter(static_cast<ModelType>(value));                                    \
        }                                                                                     \
    }
// Builds on the value macro and adds a QColor pair that calls the integer pair, so the validity
// test is not repeated. On an invalid wrapper the integer getter gives 0, which toNSColor turns
// into transparent black.
#define FW_DIALOGUE_COLOUR(Getter, Setter, GetterNS, SetterNS, ModelGetter, ModelSetter)          \
    FW_DIALOGUE_VALUE(std::uint32_t, Getter, Setter, ModelGetter, ModelSetter, std::uint32_t, 0u) \
    QColor SubtitleDailogPropertyMgrWrapper::GetterNS() const {                                   \
        return toNSColor(Getter());                                                               \
    }                                                                                             \
    void SubtitleDailogPropertyMgrWrapper::SetterNS(const QColor& colour) {                       \
        Setter(fromNSColor(colour));                                                              \
    }

// Each entry expands to one getter and one setter, whose declarations in the header must match.
// The arguments are the wrapper's type and names, the model's names and setter type, then the
// value read while invalid. The casts bridge differing types: startTime is unsigned here and
// std::int64_t for the model. No range is checked on the way through.
FW_DIALOGUE_VALUE(int, layer, setLayer, layer, setLayer, std::int32_t, 0)
FW_DIALOGUE_VALUE(std::uint64_t, startTime, setStartTime, startTime, setStartTime, std::int64_t, 0u)
FW_DIALOGUE_VALUE(std::uint64_t, endTime, setEndTime, endTime, setEndTime, std::int64_t, 0u)
FW_DIALOGUE_VALUE(int, marginL, setMarginL, marginL, setMarginL, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, marginR, setMarginR, marginR, setMarginR, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, marginV, setMarginV, marginV, setMarginV, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, animateType, setAnimateType, animateType, setAnimateType, int, 0)
FW_DIALOGUE_VALUE(int, animateDelay, setAnimateDelay, animateDelay, setAnimateDelay, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, animateTime, setAnimateTime, animateTime, setAnimateTime, std::int32_t, 0)
FW_DIALOGUE_VALUE(float, fontsize, setFontsize, fontsize, setFontsize, float, 0.0f)
FW_DIALOGUE_VALUE(int, bold, setBold, bold, setBold, std::int32_t, 0)
FW_DIALOGUE_VALUE(bool, italic, setItalic, italic, setItalic, bool, false)
FW_DIALOGUE_VALUE(bool, underline, setUnderline, underline, setUnderline, bool, false)
FW_DIALOGUE_VALUE(int, textAlign, setTextAlign, textAlign, setTextAlign, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, alignment, setAlignment, alignment, setAlignment, std::int32_t, 0)
FW_DIALOGUE_VALUE(double, textSpace, setTextSpace, textSpace, setTextSpace, double, 0.0)
FW_DIALOGUE_VALUE(double, rotation, setRotation, rotation, setRotation, double, 0.0)
FW_DIALOGUE_VALUE(double, scale, setScale, scale, setScale, double, 0.0)
FW_DIALOGUE_VALUE(double, posX, setPosX, posX, setPosX, double, 0.0)
FW_DIALOGUE_VALUE(double, posY, setPosY, posY, setPosY, double, 0.0)
FW_DIALOGUE_VALUE(int, compositionBlend, setCompositionBlend, compositionBlend, setCompositionBlend,
                  std::int32_t, 0)
FW_DIALOGUE_VALUE(int, compositionOpacity, setCompositionOpacity, compositionOpacity, setCompositionOpacity,
                  std::int32_t, 0)
FW_DIALOGUE_VALUE(int, colorMode, setColorMode, colorMode, setColorMode, std::int32_t, 0)
FW_DIALOGUE_COLOUR(fillColor, setFillColor, fillColorNS, setFillColorNS, fillColor, setFillColor)
FW_DIALOGUE_COLOUR(gdtStartColor, setGdtStartColor, gdtStartColorNS, setGdtStartColorNS, gdtStartColor,
                   setGdtStartColor)
FW_DIALOGUE_COLOUR(gdtStopColor, setGdtStopColor, gdtStopColorNS, setGdtStopColorNS, gdtStopColor,
                   setGdtStopColor)
FW_DIALOGUE_VALUE(int, fillOpacity, setFillOpacity, fillOpacity, setFillOpacity, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, gdtOpacity, setGdtOpacity, gdtOpacity, setGdtOpacity, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, gdtAngle, setGdtAngle, gdtAngle, setGdtAngle, std::int32_t, 0)
FW_DIALOGUE_VALUE(bool, isBorderEnabled, setBorderEnable, isBorderEnabled, setBorderEnable, bool, false)
FW_DIALOGUE_VALUE(int, borderSize, setBorderSize, borderSize, setBorderSize, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, borderOpacity, setBorderOpacity, borderOpacity, setBorderOpacity, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, borderBlur, setBorderBlur, borderBlur, setBorderBlur, std::int32_t, 0)
FW_DIALOGUE_COLOUR(borderColor, setBorderColor, borderColorNS, setBorderColorNS, borderColor, setBorderColor)
FW_DIALOGUE_VALUE(bool, isShadowEnabled, setShadowEnable, isShadowEnabled, setShadowEnable, bool, false)
FW_DIALOGUE_VALUE(int, shadowType, setShadowType, shadowType, setShadowType, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, shadowOpacity, setShadowOpacity, shadowOpacity, setShadowOpacity, std::int32_t, 0)
FW_DIALOGUE_VALUE(int, shadowDist, setShadowDist, shadowDist, setShadowDist, std::int32_t, 0)
FW_DIALOGUE_COLOUR(shadowColor, setShadowColor, shadowColorNS, setShadowColorNS, shadowColor, setShadowColor)

#undef FW_DIALOGUE_COLOUR
#undef FW_DIALOGUE_VALUE

QString SubtitleDailogPropertyMgrWrapper::text() const {
    // Code units pass unchanged, so unpaired surrogates survive. An invalid wrapper gives an empty
    // string that is not null, unlike nameOfAnimation.
    ISubDialogueProperty* p = live();
    return p != nullptr ? U16StringToNSString(p->text()) : QStringLiteral("");
}

void SubtitleDailogPropertyMgrWrapper::setText(const QString& text) {
    if (ISubDialogueProperty* p = live()) {
        // The whole string goes over, including anything after a U+0000; setFontname, which
        // converts to UTF-8, stops there.
        p->setText(NSStringToU16String(text));
    }
}

void SubtitleDailogPropertyMgrWrapper::setStyleType(int n) {
    // The look getters ask the model on each call, so they show the preset's values right after
    // this returns; values a panel read earlier have to be read again.
    if (ISubDialogueProperty* p = live()) {
        p->setStyleType(n);  // the model leaves the line as it is outside the preset list
    }
}

// The count is 0 while invalid, so a loop over the entries simply does not run.
int SubtitleDailogPropertyMgrWrapper::nbOfAnimation() const {
    ISubDialogueProperty* p = live();
    return p != nullptr ? p->nbOfAnimation() : 0;
}

QString SubtitleDailogPropertyMgrWrapper::nameOfAnimation(int index) const {
    ISubDialogueProperty* p = live();
    // The index is handed to the model as it is; a null answer from the model and an invalid
    // wrapper both give a null QString.
    return p != nullptr ? OptionalUtf8(p->nameOfAnimation(index)) : QString();
}

// Returns a name rather than image data, under the same null rule as nameOfAnimation.
QString SubtitleDailogPropertyMgrWrapper::thumbOfAnimation(int index) const {
    ISubDialogueProperty* p = live();
    return p != nullptr ? OptionalUtf8(p->thumbOfAnimation(index)) : QString();
}

QString SubtitleDailogPropertyMgrWrapper::coverOfAnimation(int index) const {
    ISubDialogueProperty* p = live();
    // Here coverOfAnimation is the model's flag for a list that starts with the line's own
    // animation. An invalid wrapper counts as having none, so a cover name is still returned.
    const bool ownAnimation = p != nullptr && p->coverOfAnimation();
    // With an own animation, indices 0, 1 and 2 give 1, 1 and 2; without one they give 1, 2 and 3.
    // Index 2 is therefore "SubAnimate002" in the first case and "SubAnimate003" in the second.
    const int n = ownAnimation ? (index < 2 ? 1 : index) : index + 1;
    return QStringLiteral("SubAnimate%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString SubtitleDailogPropertyMgrWrapper::fontname() const {
    ISubDialogueProperty* p = live();
    // The two failures differ: an invalid wrapper gives an empty string, while a font name that is
    // not valid UTF-8 gives a null one.
    return p != nullptr ? StringToNSString(p->fontname()) : QStringLiteral("");
}

void SubtitleDailogPropertyMgrWrapper::setFontname(const QString& name) {
    if (ISubDialogueProperty* p = live()) {
        // A null name, or one with an unpaired surrogate, reaches the model as an empty string;
        // the call is not skipped.
        p->setFontname(NSStringToString(name));
    }
}
