// A title clip's properties, forwarded to the title interface of its attribute.
#include "bridge/MarkPropertyMgrWrapper.h"

#include <fontconfig/fontconfig.h>

#include <QTimer>

#include "attr/ObjectAttribute.h"
#include "base/CLog.h"
#include "bridge/StringBridge.h"
#include "model/BlockResource.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/subtitle_effect.h"
#include "util/MainThread.h"

namespace {

// The installed face whose `key` (a PostScript or full name) is `name`, as a font: its family,
// style name, weight and slant.
bool FindFace(const char* key, const std::string& name, QFont* font) {
    // The pattern holds only the name, so every installed face bearing it can match. FcFontList
    // lists real matches and, unlike FcFontMatch, substitutes no near one, so an unknown name
    // gives an empty set and the caller can try another key.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, key, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Listed faces carry only the properties named here; one left out would fail to read below.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* faces = FcFontList(nullptr, pattern, objects);
    bool found = false;
    if (faces != nullptr && faces->nfont > 0) {
        const FcPattern* face = faces->fonts[0];
        FcChar8* text = nullptr;
        // The family decides success: without it font stays untouched and false is returned, while
        // style, weight and slant are optional and keep their defaults when absent.
        if (FcPatternGetString(face, FC_FAMILY, 0, &text) == FcResultMatch) {
            found = true;
            // text points into the face, which the set owns, so it is copied before the set is
            // destroyed.
            font->setFamily(QString::fromUtf8(reinterpret_cast<const char*>(text)));
            if (FcPatternGetString(face, FC_STYLE, 0, &text) == FcResultMatch) {
                font->setStyleName(QString::fromUtf8(reinterpret_cast<const char*>(text)));
            }
            int value = 0;
            if (FcPatternGetInteger(face, FC_WEIGHT, 0, &value) == FcResultMatch) {
                // Fontconfig has its own weight scale: its 80 (regular) becomes 400 and its 200
                // (bold) becomes 700. QFont takes 1 to 1000, so other values leave the weight
                // alone.
                const int weight = FcWeightToOpenType(value);
                if (weight >= 1 && weight <= 1000) {
                    font->setWeight(static_cast<QFont::Weight>(weight));
                }
            }
            if (FcPatternGetInteger(face, FC_SLANT, 0, &value) == FcResultMatch) {
                // Oblique counts as italic too: any slant but roman sets the flag.
                font->setItalic(value != FC_SLANT_ROMAN);
            }
        }
    }
    if (faces != nullptr) {
        FcFontSetDestroy(faces);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::shared_ptr<MarkPropertyMgrWrapper> MarkPropertyMgrWrapper::create(
    std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
    return makeWrapper<MarkPropertyMgrWrapper>(std::move(player), clip);
}

bool MarkPropertyMgrWrapper::init() {
    // Refuses a clip with no attribute, with a property type other than 2, or without a title
    // interface. The callbacks go in last, since registeCallback uses property_ unchecked.
    ObjectAttribute* title = attribute();
    if (title == nullptr || SubtitleGetPropertyType(title) != 2) {
        return false;
    }
    property_.reset(SubtitleGetMarkProperty(title));
    if (property_ == nullptr) {
        return false;
    }
    // weak_from_this is empty until a shared_ptr owns the wrapper, so this call cannot move into a
    // constructor.
    registeCallback();
    return true;
}

MarkPropertyMgrWrapper::~MarkPropertyMgrWrapper() {
    reset();
}

void MarkPropertyMgrWrapper::registeCallback() {
    // The text view may outlive this wrapper: each callback holds it weakly and reaches it on the
    // GUI thread only, where it is released.
    const std::weak_ptr<PropertyMgrBaseWrapper> weak = weak_from_this();
    // The text is captured by value, as the referenced string may be gone when the GUI thread runs
    // the task.
    property_->setTextChangedCallback([weak](const std::u32string& text, int type) {
        RunOnGuiThread([weak, text, type] {
            // A wrapper released before this turn makes lock() return null, and the event is
            // dropped.
            if (auto self = std::static_pointer_cast<MarkPropertyMgrWrapper>(weak.lock())) {
                self->onTextChanged(text, type);
            }
        });
    });
    property_->setMouseEventCallback([weak](int phase, bool confirm) {
        RunOnGuiThread([weak, phase, confirm] {
            if (auto self = std::static_pointer_cast<MarkPropertyMgrWrapper>(weak.lock())) {
                self->onMouseEvent(phase, confirm);
            }
        });
    });
}

MarkPropertyMgrWrapperDelegate* MarkPropertyMgrWrapper::delegate() const {
    // The flag tells a delegate that never was a QObject from one whose QObject has been
    // destroyed; both leave delegateObject_ null.
    if (delegateIsObject_ && delegateObject_.isNull()) {
        return nullptr;  // the delegate is gone
    }
    return delegate_;
}

void MarkPropertyMgrWrapper::setDelegate(MarkPropertyMgrWrapperDelegate* delegate) {
    delegate_ = delegate;
    // Only a delegate that is also a QObject can be noticed when it dies. Any other must be
    // replaced with null before it is destroyed, or delegate() keeps returning its old address.
    // Passing null clears both fields, as the cast of null is null.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = !delegateObject_.isNull();
}

std::unique_ptr<IMarkProperty> MarkPropertyMgrWrapper::exchangeCProperty(
    std::unique_ptr<IMarkProperty> property) {
    // After the swap, property holds the former interface, or null, and the caller owns it. No
    // callbacks are registered on the incoming one here.
    std::swap(property, property_);
    return property;
}

void MarkPropertyMgrWrapper::reload() {
    ObjectAttribute* title = attribute();
    std::unique_ptr<IMarkProperty> fresh(title != nullptr ? SubtitleGetMarkProperty(title) : nullptr);
    if (fresh == nullptr) {
        FW_LOG(LOG_WARN, "title wrapper: the clip has no title any more");
    }
    // The new interface was fetched before the old one is released here. A null one is stored as
    // well: setters then do nothing and getters return their neutral values until a later reload
    // finds a title.
    property_ = std::move(fresh);
    // A new text box (the attribute read its title again) starts without callbacks: hand them over
    // again, replacing those of a box that kept them.
    if (property_ != nullptr) {
        registeCallback();
    }
}

void MarkPropertyMgrWrapper::reset() {
    property_.reset();
}

void MarkPropertyMgrWrapper::onTextChanged(const std::u32string& text, int type) {
    // The delegate is looked up at delivery, so events reach whichever one is set by then.
    MarkPropertyMgrWrapperDelegate* listener = delegate();
    if (listener == nullptr) {
        return;
    }
    if (type == 0) {
        listener->textChanged(QStringLiteral(""), 0);  // an edit begins: the text is not read
    } else {
        // Every type but 0 reaches the delegate as 1, along with the full text.
        listener->textChanged(WStringToNSString(text), 1);
    }
}

void MarkPropertyMgrWrapper::onMouseEvent(int phase, bool confirm) {
    if (MarkPropertyMgrWrapperDelegate* listener = delegate()) {
        listener->mouseEventCallback(phase, confirm);
    }
}

// ---- setters ----

#define FW_TITLE_SET(Name, Type, ModelType)                 \
    void MarkPropertyMgrWrapper::Name(Type value) {         \
        if (property_ != nullptr) {                         \
            property_->Name(static_cast<ModelType>(value)); \
        }                                                   \
    }
// Each line makes a setter that is a no-op without an interface and otherwise casts to the model's
// type, so an unsigned 24 arrives as int 24. No range is checked here.
FW_TITLE_SET(setTextSize, unsigned, int)
FW_TITLE_SET(setTextAlign, int, int)
FW_TITLE_SET(setAngle, float, float)
FW_TITLE_SET(setCharSpace, int, int)
FW_TITLE_SET(setLineSpace, int, int)
FW_TITLE_SET(setBorderSize, unsigned, int)
FW_TITLE_SET(setBorderBlur, unsigned, int)
FW_TITLE_SET(setShadowType, unsigned, int)
FW_TITLE_SET(setShadowSize, unsigned, int)
FW_TITLE_SET(setShadowBlur, unsigned, int)
FW_TITLE_SET(setInFilter, int, int)
FW_TITLE_SET(setOutFilter, int, int)
#undef FW_TITLE_SET

void MarkPropertyMgrWrapper::setText(const QString& text) {
    if (property_ != nullptr) {
        property_->setText(NSStringToU16String(text));
    }
}

void MarkPropertyMgrWrapper::replaceText(int location, int length, const QString& text) {
    if (property_ != nullptr) {
        property_->replaceText(location, length, NSStringToU16String(text));
    }
}

void MarkPropertyMgrWrapper::setTextFont(const QString& fontName) {
    if (property_ != nullptr) {
        property_->setTextFont(NSStringToString(fontName));
    }
}

void MarkPropertyMgrWrapper::setTextColor(const QColor& colour) {
    setTextColorI(NSColorToAssColor(colour));
}

void MarkPropertyMgrWrapper::setTextColorI(std::uint32_t colour) {
    if (property_ != nullptr) {
        property_->setTextColor(colour);
    }
}

void MarkPropertyMgrWrapper::setBorderColor(const QColor& colour) {
    const std::uint32_t value = NSColorToAssColor(colour);
    // Setting the colour already in place is skipped here, whereas setBorderColorI writes it
    // regardless.
    if (property_ != nullptr && property_->getBorderColor() != value) {
        property_->setBorderColor(value);
    }
}

void MarkPropertyMgrWrapper::setBorderColorI(std::uint32_t colour) {
    if (property_ != nullptr) {
        property_->setBorderColor(colour);
    }
}

void MarkPropertyMgrWrapper::setShadowColor(const QColor& colour) {
    const std::uint32_t value = NSColorToAssColor(colour);
    if (property_ != nullptr && property_->getShadowColor() != value) {
        property_->setShadowColor(value);
    }
}

void MarkPropertyMgrWrapper::setShadowColorI(std::uint32_t colour) {
    if (property_ != nullptr) {
        property_->setShadowColor(colour);
    }
}

void MarkPropertyMgrWrapper::setSelectRange(qint64 start, qint64 length) {
    if (property_ != nullptr) {
        // Both values are narrowed to int, so they must fit 32 bits.
        property_->setSelectRange(static_cast<int>(start), static_cast<int>(length));
    }
}

void MarkPropertyMgrWrapper::setCursorPos(qint64 position) {
    if (property_ != nullptr) {
        property_->setCursorPos(static_cast<int>(position));
    }
}

bool MarkPropertyMgrWrapper::setInFilterTime(int ms) {
    return property_ != nullptr && property_->setInFilterTime(ms);
}

bool MarkPropertyMgrWrapper::setOutFilterTime(int ms) {
    return property_ != nullptr && property_->setOutFilterTime(ms);
}

void MarkPropertyMgrWrapper::setStyle(int n) {
    if (property_ == nullptr) {
        return;
    }
    IMarkProperty::applyStyle(n, property_.get());
    // The clip's listeners hear of it on a later turn, once the caller's own updates are done; the
    // clip decides, not this wrapper, so a wrapper released meanwhile changes nothing.
    TimelineClipMirror* clip = clipData();
    if (clip == nullptr) {
        return;
    }
    // clip is the timer's context object, so Qt drops the call if the clip is destroyed first and
    // the captured pointer is not used after that. The attribute is looked up again when the timer
    // fires, since the block may have changed by then.
    QTimer::singleShot(0, clip, [clip] {
        auto* block = dynamic_cast<BlockResource*>(clip->c_pointer());
        if (ObjectAttribute* title = block != nullptr ? block->GetAttribute() : nullptr) {
            SubtitleSendRefresh(title);
        }
    });
}

void MarkPropertyMgrWrapper::insert(bool) {}

// ---- getters ----

#define FW_TITLE_READ(Name, ModelName, Type, neutral)                                        \
    Type MarkPropertyMgrWrapper::Name() const {                                              \
        return property_ != nullptr ? static_cast<Type>(property_->ModelName()) : (neutral); \
    }
#define FW_TITLE_GET(Name, Type, neutral) FW_TITLE_READ(Name, Name, Type, neutral)
// Without an interface the neutral value comes back, which a caller cannot tell from a real 0.
FW_TITLE_GET(getTextSize, unsigned, 0u)
FW_TITLE_READ(getTextColorI, getTextColor, std::uint32_t, 0u)
FW_TITLE_GET(getTextAlign, int, 0)
FW_TITLE_GET(getAngle, float, 0.0f)
FW_TITLE_GET(getZoom, float, 0.0f)
FW_TITLE_GET(getCharSpace, int, 0)
FW_TITLE_GET(getLineSpace, int, 0)
FW_TITLE_GET(getBorderSize, unsigned, 0u)
FW_TITLE_GET(getBorderBlur, unsigned, 0u)
FW_TITLE_READ(getBorderColorI, getBorderColor, std::uint32_t, 0u)
FW_TITLE_GET(getShadowType, unsigned, 0u)
FW_TITLE_GET(getShadowSize, unsigned, 0u)
FW_TITLE_GET(getShadowBlur, unsigned, 0u)
FW_TITLE_READ(getShadowColorI, getShadowColor, std::uint32_t, 0u)
FW_TITLE_GET(getInFilter, int, 0)
FW_TITLE_GET(getOutFilter, int, 0)
FW_TITLE_GET(getInFilterTime, int, 0)
FW_TITLE_GET(getOutFilterTime, int, 0)
#undef FW_TITLE_GET
#undef FW_TITLE_READ

QString MarkPropertyMgrWrapper::getText() const {
    if (property_ == nullptr) {
        return QStringLiteral("");
    }
    const std::u32string text = property_->getText();  // copied at once: it refers into the text box
    return WStringToNSString(text);
}

QString MarkPropertyMgrWrapper::getTextFont() const {
    return property_ != nullptr ? StringToNSString(property_->getTextFont()) : QStringLiteral("");
}

QFont MarkPropertyMgrWrapper::getTextNSFont() const {
    // The text engine names faces by their PostScript name; a name no installed face has is taken
    // as a family name and left to Qt's matching.
    const QString name = getTextFont();
    const std::string utf8 = NSStringToString(name);
    QFont font;
    // The PostScript name is tried first and the full name only on a miss; an empty name skips
    // both lookups.
    if (utf8.empty() || (!FindFace(FC_POSTSCRIPT_NAME, utf8, &font) && !FindFace(FC_FULLNAME, utf8, &font))) {
        font = QFont();
        font.setFamily(name);
    }
    const unsigned size = getTextSize();
    // QFont needs a point size above zero, so 0 keeps the default size.
    if (size > 0) {
        font.setPointSizeF(static_cast<double>(size));
    }
    return font;
}

QColor MarkPropertyMgrWrapper::getTextColor() const {
    // With no interface this converts 0, the neutral raw colour.
    return AssColorToNSColor(getTextColorI());
}

QColor MarkPropertyMgrWrapper::getBorderColor() const {
    return AssColorToNSColor(getBorderColorI());
}

QColor MarkPropertyMgrWrapper::getShadowColor() const {
    return AssColorToNSColor(getShadowColorI());
}

QRectF MarkPropertyMgrWrapper::getFrame() const {
    if (property_ == nullptr) {
        return {};
    }
    // Fetched once, so the four values belong to one frame.
    const SubtitleRect frame = property_->getFrame();
    return QRectF(static_cast<double>(frame.x), static_cast<double>(frame.y),
                  static_cast<double>(frame.width), static_cast<double>(frame.height));
}

int MarkPropertyMgrWrapper::inFilterMax() const {
    return property_ != nullptr ? property_->filterMax() : 0;
}

int MarkPropertyMgrWrapper::outFilterMax() const {
    // Both filters share the one limit filterMax gives.
    return inFilterMax();
}

std::uint32_t MarkPropertyMgrWrapper::FromNSColor(const QColor& colour) {
    return NSColorToAssColor(colour);
}

int MarkPropertyMgrWrapper::Styles() {
    return IMarkProperty::styleCount();
}

void MarkPropertyMgrWrapper::SetStyle(int n, MarkPropertyMgrWrapper* property) {
    if (property != nullptr) {
        // Goes through the member function, so the later refresh is posted as well.
        property->setStyle(n);
    }
}
