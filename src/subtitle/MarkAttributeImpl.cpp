/*
 * Keeps one title (its time range, box, zoom, in and out animations and a TextView of styled
 * characters), and loads, saves, edits and draws it. The box `_frame` is stored before zoom, in
 * fractions of the picture; the zoom matrices are derived from it in target pixels and the view's
 * own box in canvas pixels, so a change of the box has to refresh both. The sizes behind these
 * conversions arrive with `render`. Helpers such as `rectLocked`, `fromJson` and `durationMs`
 * expect the caller to hold `mutex_`, which is not recursive. Changes to the text go through
 * `edit`, which runs the view's callbacks only after the lock is released.
 */
#include "subtitle/MarkAttributeImpl.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <type_traits>

#include "base/CLog.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "resource/SubtitleResource.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "resource/TitleResource.h"
#include "subtitle/MarkProperty.h"
#include "subtitle/SubtitleEditorLookup.h"
#include "text/LocalFontDB.h"
#include "text/MarkRenderer.h"
#include "text/TextPrograms.h"
#include "text/TextUnicode.h"

namespace {

// In seconds: the length that the two cut limits always leave to a title.
constexpr double kMarkAttributeImplCutMargin = 0.04;
// In seconds; stands for "no limit" on the side where a cut may extend the title freely.
constexpr double kMarkAttributeImplUnbounded = 36000000.0;
constexpr int kMaxFilterMs = 10000;
// In milliseconds. Two animations of `kMaxFilterMs` just fill this length, so only titles up to it
// need their animations fitted against each other.
constexpr int kLongTitleMs = 20000;
// The time an animation gets when it is switched on from "none".
constexpr int kAnimationMs = 2000;
// "None" differs between the two sides: 0 for the in animation, 9 for the out animation.
// `animationAt` plays 1 to 8 and 10 to 17, so one number tells both the side and the effect.
constexpr int kNoInFilter = 0;
constexpr int kNoOutFilter = 9;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
// Also bounds the border, shadow and blur sizes, not only the font size.
constexpr unsigned kMaxFontSize = 4096;

// Unsigned members of a character object, with the setter of each.
bool readUint(const rapidjson::Value& object, const char* key, unsigned* out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    // A missing member and one of another type (negative, fractional, a string) both give false
    // and leave `*out` as it was.
    if (member == nullptr || !member->IsUint()) {
        return false;
    }
    *out = member->GetUint();
    return true;
}

// Same contract as `readUint`. A number written as 2.0 is a double to rapidjson and is refused
// here.
bool markAttributeImplReadInt(const rapidjson::Value& object, const char* key, int* out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    if (member == nullptr || !member->IsInt()) {
        return false;
    }
    *out = member->GetInt();
    return true;
}

// Accepts integers as well as fractions. The finite check keeps NaN and infinity out of the times,
// the box and the zoom, from where they would spread into the matrices.
bool readNumber(const rapidjson::Value& object, const char* key, double* out) {
    const rapidjson::Value* member = FindJsonMember(object, key);
    if (member == nullptr || !member->IsNumber() || !std::isfinite(member->GetDouble())) {
        return false;
    }
    *out = member->GetDouble();
    return true;
}

// glm stores matrices column by column and the order is kept, so the translation ends up in
// elements 12 to 14; `unzoom` relies on that.
glte::Mat4 toMat4(const glm::mat4& m) {
    glte::Mat4 out{};
    const float* p = glm::value_ptr(m);
    std::copy(p, p + 16, out.begin());
    return out;
}

}  // namespace

// Only notes the path; `Init` reads the template. The configured milliseconds become seconds, so
// 3000 gives an `_end` of 3.0, which a "rightTimestamp" in the template replaces.
MarkAttributeImpl::MarkAttributeImpl(Resource* resource, const TextEffectConfig* config)
    : _resource(resource),
      _templatePath(config != nullptr ? config->init : std::string()),
      _end(config != nullptr ? static_cast<double>(config->initdurMs) / 1000.0 : 0.0) {}

// Locks the source only, since no other thread can know the new object yet. The renderer is not
// copied: the new object creates its own at its first `render`.
MarkAttributeImpl::MarkAttributeImpl(const MarkAttributeImpl& other) : SubtitleAttributeBase() {
    std::lock_guard<std::mutex> lock(other.mutex_);
    _resource = other._resource;
    _templatePath = other._templatePath;
    _start = other._start;
    _end = other._end;
    _zoom = other._zoom;
    _zoomMatrix = other._zoomMatrix;
    _inverseZoomMatrix = other._inverseZoomMatrix;
    _frame = other._frame;
    std::copy(std::begin(other._targetSize), std::end(other._targetSize), _targetSize);
    std::copy(std::begin(other._canvasSize), std::end(other._canvasSize), _canvasSize);
    _zoomStartRect = other._zoomStartRect;
    // A copy never starts in the middle of a drag; `setZoomFrame` ignores the copied start box
    // until a new begin.
    _mouseDownFlag = false;
    if (other._textView) {
        // Each object owns its own view, so later edits of one title do not show in the other.
        _textView = std::make_unique<TextView>(*other._textView);
    }
    _inFilter = other._inFilter;
    _inFilterTime = other._inFilterTime;
    _outFilter = other._outFilter;
    _outFilterTime = other._outFilterTime;
}

MarkAttributeImpl::~MarkAttributeImpl() {
    _textView.reset();
    _markRenderer.reset();
}

float MarkAttributeImpl::zoom() {
    std::lock_guard<std::mutex> lock(mutex_);
    return _zoom;
}

// The box before zoom; `rect` gives the box as it appears with the zoom applied.
SubtitleRect MarkAttributeImpl::boxFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return _frame;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool MarkAttributeImpl::Init() {
    rapidjson::Document document;
    const JsonReadResult read = ReadJsonFile(_templatePath, document);
    if (!read.ok) {
        FW_LOG(LOG_WARN, "title: the template cannot be read: %s", read.error.c_str());
        return false;
    }
    if (!document.IsObject()) {
        FW_LOG(LOG_WARN, "title: the template is not a JSON object");
        return false;
    }
    // Taken only after the file is read and parsed, so slow storage holds up no thread that waits
    // for this title.
    std::lock_guard<std::mutex> lock(mutex_);
    // `true` marks the font names as a template's, which `readFragment` has to look up first.
    if (fromJson(document, true) == -1) {
        FW_LOG(LOG_WARN, "title: the template is damaged");
        return false;
    }
    return true;
}

double MarkAttributeImpl::GetDuration() {
    std::lock_guard<std::mutex> lock(mutex_);
    return _end - _start;
}

// Turns seconds into whole milliseconds, dropping the fraction. Takes no lock itself, so that
// methods already holding `mutex_` can call it.
int MarkAttributeImpl::durationMs() const {
    return static_cast<int>((_end - _start) * 1000.0);
}

// Moves both ends by the given seconds, then makes the animations fit. Returns 1 when they fitted
// already and 2 when a time was changed. With 2000 ms each way, a cut to 3 s leaves an excess of
// 1000, so the out time drops to 1000. A cut to 1.5 s leaves an excess of 2500, more than the out
// time can give, so the in time becomes 1500 and the out time 0.
int MarkAttributeImpl::Cut(double startDelta, double endDelta) {
    std::lock_guard<std::mutex> lock(mutex_);
    _start += startDelta;
    _end += endDelta;
    const int length = durationMs();
    // A longer title counts as 20000 ms here.
    const int v = length >= kLongTitleMs + 1 ? kLongTitleMs : length;
    const int excess = _inFilterTime + _outFilterTime - v;
    if (excess <= 0) {
        return 1;
    }
    if (_outFilterTime - excess > 0) {
        _outFilterTime -= excess;
    } else {
        // The out animation is given up entirely before the in animation loses time, and the in
        // animation may then fill the whole title.
        _inFilterTime = std::min(_inFilterTime, v);
        _outFilterTime = 0;
    }
    return 2;
}

// The range in seconds that the start may move by: a 3 s title allows up to 2.96. `GetDuration`
// takes the lock, so call this without holding it.
void MarkAttributeImpl::StartCutLimit(double* lower, double* upper) {
    *lower = -kMarkAttributeImplUnbounded;
    *upper = GetDuration() - kMarkAttributeImplCutMargin;
}

// The mirror case for the end: a 3 s title allows it to move back by 2.96 at most.
void MarkAttributeImpl::EndCutLimit(double* lower, double* upper) {
    *lower = kMarkAttributeImplCutMargin - GetDuration();
    *upper = kMarkAttributeImplUnbounded;
}

// Nothing here keeps or frees the copy; the caller takes it over.
SubtitleAttributeBase* MarkAttributeImpl::Clone() {
    return new MarkAttributeImpl(*this);
}

void MarkAttributeImpl::CopyFrom(SubtitleAttributeBase* other) {
    auto* source = dynamic_cast<MarkAttributeImpl*>(other);
    // Ignores null and other attribute types. The test for self is needed too: locking the same
    // mutex twice below would be undefined behaviour.
    if (source == nullptr || source == this) {
        return;
    }
    // Locks both mutexes without deadlock, even when two threads copy between the same two titles
    // in opposite directions.
    std::scoped_lock lock(mutex_, source->mutex_);
    _resource = source->_resource;
    _templatePath = source->_templatePath;
    _start = source->_start;
    _end = source->_end;
    _zoom = source->_zoom;
    _zoomMatrix = source->_zoomMatrix;
    _inverseZoomMatrix = source->_inverseZoomMatrix;
    _frame = source->_frame;
    std::copy(std::begin(source->_targetSize), std::end(source->_targetSize), _targetSize);
    std::copy(std::begin(source->_canvasSize), std::end(source->_canvasSize), _canvasSize);
    _textView = source->_textView ? std::make_unique<TextView>(*source->_textView) : nullptr;
    // The renderer belongs to the old text; the next `render` creates a new one.
    _markRenderer.reset();
    _inFilter = source->_inFilter;
    _inFilterTime = source->_inFilterTime;
    _outFilter = source->_outFilter;
    _outFilterTime = source->_outFilterTime;
}

void* MarkAttributeImpl::GetUI() {
    if (_resource == nullptr) {
        return nullptr;
    }
    const std::uint64_t id = _resource->GetTypeid();
    // The `static_cast` below is unchecked, so the type id has to be tested before it.
    if (id != TitleResource::kTypeId && id != TextEffectResource::kTypeId) {
        return nullptr;
    }
    return LookupSubtitleEditor(static_cast<SubtitleResource*>(_resource)->GetApplication(), kEditTypeTitle);
}

// ---------------------------------------------------------------------------------------------
// JSON

rapidjson::Value MarkAttributeImpl::writeFragment(rapidjson::Document& document) const {
    auto& alloc = document.GetAllocator();
    rapidjson::Value fragment(rapidjson::kObjectType);
    fragment.AddMember("scale2", static_cast<double>(_zoom), alloc);
    rapidjson::Value chars(rapidjson::kArrayType);
    if (_textView) {
        for (const StyledChar& c : _textView->characters()) {
            rapidjson::Value item(rapidjson::kObjectType);
            item.AddMember("char", static_cast<unsigned>(c.codePoint()), alloc);
            // Passing the allocator copies the name into the document, which may outlive the
            // view's string. The keys are literals and need no copy.
            item.AddMember("ffn", rapidjson::Value(c.fontName().c_str(), alloc), alloc);
            item.AddMember("fsize", static_cast<unsigned>(c.fontSize()), alloc);
            item.AddMember("fcolor", c.fillColor(), alloc);
            item.AddMember("bs", static_cast<unsigned>(c.borderSize()), alloc);
            item.AddMember("bc", c.borderColor(), alloc);
            item.AddMember("bb", static_cast<unsigned>(c.borderBlur()), alloc);
            item.AddMember("st", static_cast<unsigned>(c.shadowType()), alloc);
            item.AddMember("ss", static_cast<unsigned>(c.shadowSize()), alloc);
            item.AddMember("sc", c.shadowColor(), alloc);
            item.AddMember("sb", static_cast<unsigned>(c.shadowBlur()), alloc);
            chars.PushBack(item, alloc);
        }
    }
    fragment.AddMember("chars", chars, alloc);
    // Without a view, defaults are written instead of leaving members out, because `readFragment`
    // refuses a fragment that lacks "lineSpace", "charSpace", "align" or "angle".
    fragment.AddMember("lineSpace", _textView ? _textView->lineSpace() : 2, alloc);
    fragment.AddMember("charSpace", _textView ? _textView->charSpace() : 0, alloc);
    fragment.AddMember("align", _textView ? _textView->textAlign() : 0, alloc);
    fragment.AddMember("angle", _textView ? static_cast<double>(_textView->angle()) : 0.0, alloc);
    // The box before zoom, since "scale2" carries the zoom; writing the zoomed box would apply the
    // zoom twice on loading.
    fragment.AddMember("x", static_cast<double>(_frame.x), alloc);
    fragment.AddMember("y", static_cast<double>(_frame.y), alloc);
    fragment.AddMember("w", static_cast<double>(_frame.width), alloc);
    fragment.AddMember("h", static_cast<double>(_frame.height), alloc);
    // These four keys must keep exactly this spelling: `readFragment` looks for the same strings,
    // and existing titles contain them.
    fragment.AddMember("inFlter", _inFilter, alloc);
    fragment.AddMember("inFlterTime", _inFilterTime, alloc);
    fragment.AddMember("outFlter", _outFilter, alloc);
    fragment.AddMember("outFlterTime", _outFilterTime, alloc);
    return fragment;
}

// Writes the form that `fromJson` reads, with the times in seconds. The value uses the memory of
// `document`, so it must not outlive it.
rapidjson::Value MarkAttributeImpl::Serialization(rapidjson::Document& document) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& alloc = document.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("type", "editor", alloc);
    object.AddMember("fragments", writeFragment(document), alloc);
    object.AddMember("leftTimestamp", _start, alloc);
    object.AddMember("rightTimestamp", _end, alloc);
    return object;
}

int MarkAttributeImpl::Deserialization(const rapidjson::Value& object) {
    std::lock_guard<std::mutex> lock(mutex_);
    // `false`: a saved title already holds the final font names, which are used as they stand.
    return fromJson(object, false);
}

// Returns 0, or -1 when the data is refused. The caller holds `mutex_`. "type" and "fragments" are
// required, while a missing timestamp keeps the current value; a timestamp of the wrong type is an
// error.
int MarkAttributeImpl::fromJson(const rapidjson::Value& object, bool isTemplate) {
    const rapidjson::Value* type = FindJsonMember(object, "type");
    const rapidjson::Value* fragment = FindJsonMember(object, "fragments");
    if (type == nullptr || !type->IsString() || std::string(type->GetString()) != "editor" || fragment == nullptr) {
        return -1;
    }
    _textView = std::make_unique<TextView>();
    // The renderer has drawn the view that was just replaced, so it goes as well.
    _markRenderer.reset();
    if (readFragment(*fragment, isTemplate) == -1) {
        return -1;
    }
    double value = 0.0;
    if (FindJsonMember(object, "leftTimestamp") != nullptr) {
        if (!readNumber(object, "leftTimestamp", &value)) {
            return -1;
        }
        _start = value;
    }
    if (FindJsonMember(object, "rightTimestamp") != nullptr) {
        if (!readNumber(object, "rightTimestamp", &value)) {
            return -1;
        }
        _end = value;
    }
    return 0;
}

// Reads the animations, box, characters, layout values and zoom into the members and the view.
// `fromJson` must have created `_textView` before, since it is used here without a check.
int MarkAttributeImpl::readFragment(const rapidjson::Value& fragment, bool isTemplate) {
    if (!fragment.IsObject()) {
        return -1;
    }
    std::int32_t* animation[] = {&_inFilter, &_inFilterTime, &_outFilter, &_outFilterTime};
    const char* animationKeys[] = {"inFlter", "inFlterTime", "outFlter", "outFlterTime"};
    for (int i = 0; i < 4; ++i) {
        // An absent key keeps the current animation value; a key that is present but not an
        // integer refuses the fragment.
        if (FindJsonMember(fragment, animationKeys[i]) != nullptr && !markAttributeImplReadInt(fragment, animationKeys[i], animation[i])) {
            return -1;
        }
    }
    double box[4] = {0, 0, 0, 0};
    const char* boxKeys[] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        // All four sides of the box are required, unlike the animation values above.
        if (!readNumber(fragment, boxKeys[i], &box[i])) {
            return -1;
        }
    }
    const rapidjson::Value* chars = FindJsonMember(fragment, "chars");
    if (chars == nullptr || !chars->IsArray()) {
        return -1;
    }
    // Read every character before anything reaches the view.
    struct Style {
        unsigned codePoint, size, fill, borderSize, borderColor, borderBlur, shadowType, shadowSize, shadowColor,
            shadowBlur;
        std::string font;
    };
    std::vector<Style> styles;
    styles.reserve(chars->Size());
    for (const rapidjson::Value& item : chars->GetArray()) {
        Style s{};
        const rapidjson::Value* font = FindJsonMember(item, "ffn");
        if (font == nullptr || !font->IsString() || !readUint(item, "char", &s.codePoint) ||
            !readUint(item, "fsize", &s.size) || !readUint(item, "fcolor", &s.fill) ||
            !readUint(item, "bs", &s.borderSize) || !readUint(item, "bc", &s.borderColor) ||
            !readUint(item, "bb", &s.borderBlur) || !readUint(item, "st", &s.shadowType) ||
            !readUint(item, "ss", &s.shadowSize) || !readUint(item, "sc", &s.shadowColor) ||
            !readUint(item, "sb", &s.shadowBlur)) {
            FW_LOG(LOG_WARN, "title: a character of the title is damaged");
            return -1;
        }
        // One value out of range refuses the whole title: a font size of 4096 passes, 4097 does
        // not. Colours are not limited, as they may use all 32 bits.
        if (s.codePoint > kMaxCodePoint || s.size > kMaxFontSize || s.borderSize > kMaxFontSize ||
            s.borderBlur > kMaxFontSize || s.shadowSize > kMaxFontSize || s.shadowBlur > kMaxFontSize) {
            FW_LOG(LOG_WARN, "title: a character of the title is out of range");
            return -1;
        }
        s.font = font->GetString();
        styles.push_back(std::move(s));
    }
    std::u32string text;
    for (const Style& s : styles) {
        text.push_back(static_cast<char32_t>(s.codePoint));
    }
    // Has to come before the styles: the loop below addresses the view's characters by index and
    // relies on one for each code point.
    _textView->setText(text);
    std::string lastFamily;
    std::string lastName;
    bool looked = false;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const Style& s = styles[i];
        StyledChar& c = _textView->characters()[i];
        std::string name = s.font;
        if (isTemplate) {
            // Remembers the last lookup, so a run of characters in one font costs a single one;
            // the fonts A A B A cost three. `looked` forces the first lookup whatever the first
            // name is.
            if (!looked || s.font != lastFamily) {
                lastFamily = s.font;
                // A template names a font family, and the lookup turns it into the name of its
                // "Regular" face. `writeFragment` later saves that result, which is why a saved
                // title skips this step.
                lastName = LookupFontPSName(s.font.c_str(), "Regular");
                looked = true;
            }
            name = lastName;
        }
        c.setFontName(name);
        c.setFontSize(static_cast<int>(s.size));
        c.setFillColor(s.fill);
        c.setBorderSize(static_cast<int>(s.borderSize));
        c.setBorderColor(s.borderColor);
        c.setBorderBlur(static_cast<int>(s.borderBlur));
        c.setShadowType(static_cast<int>(s.shadowType));
        c.setShadowSize(s.shadowSize);
        c.setShadowColor(s.shadowColor);
        c.setShadowBlur(s.shadowBlur);
    }
    _frame = {static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
              static_cast<float>(box[3])};
    // A provisional box; `applyFrameToView` sets the real one in canvas pixels when the box is set
    // or `render` meets a new size.
    _textView->setFrame({0, 0, 100, 100});
    int lineSpace = 0;
    int charSpace = 0;
    int align = 0;
    double angle = 0.0;
    if (!markAttributeImplReadInt(fragment, "lineSpace", &lineSpace) || !markAttributeImplReadInt(fragment, "charSpace", &charSpace) ||
        !markAttributeImplReadInt(fragment, "align", &align) || !readNumber(fragment, "angle", &angle)) {
        return -1;
    }
    _textView->setLineSpace(lineSpace);
    _textView->setCharSpace(charSpace);
    _textView->setTextAlign(align);
    _textView->setAngle(static_cast<float>(angle));
    // Has to follow the loop, when the last character has its final style.
    _textView->adoptLastCharStyle();
    double zoom = 1.0;
    // A fragment without "scale2" is shown at zoom 1.
    if (FindJsonMember(fragment, "scale2") != nullptr && !readNumber(fragment, "scale2", &zoom)) {
        return -1;
    }
    _zoom = static_cast<float>(zoom);
    // Needs both `_frame` and `_zoom` in place, so it comes last.
    updateZoomMatrix();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Geometry

void MarkAttributeImpl::updateZoomMatrix() {
    // The centre of the box in target pixels, the unit of both matrices.
    const glm::vec3 centre((_frame.x + _frame.width / 2.0f) * static_cast<float>(_targetSize[0]),
                           (_frame.y + _frame.height / 2.0f) * static_cast<float>(_targetSize[1]), 0.0f);
    // Applied to a point from right to left: move the centre to the origin, scale, move back. The
    // centre therefore stays put. With a centre at 400 and zoom 2, a point at 500 lands on 600,
    // and the inverse takes 600 back to 500.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), centre);
    m = glm::scale(m, glm::vec3(_zoom, _zoom, 1.0f));
    m = glm::translate(m, -centre);
    _zoomMatrix = toMat4(m);
    _inverseZoomMatrix = toMat4(glm::inverse(m));
}

// Gives the view its box in canvas pixels, not target pixels: x = 0.25 on a canvas 1920 wide
// becomes 480. The scale that `render` sets covers the step from canvas to target.
void MarkAttributeImpl::applyFrameToView() {
    if (_textView) {
        _textView->setFrame({_frame.x * static_cast<float>(_canvasSize[0]), _frame.y * static_cast<float>(_canvasSize[1]),
                             _frame.width * static_cast<float>(_canvasSize[0]),
                             _frame.height * static_cast<float>(_canvasSize[1])});
    }
}

SubtitleRect MarkAttributeImpl::rectLocked() const {
    const float w = _frame.width * _zoom;
    const float h = _frame.height * _zoom;
    return {_frame.x + _frame.width * 0.5f - w * 0.5f, _frame.y + _frame.height * 0.5f - h * 0.5f, w, h};
}

// The inverse of `rectLocked`: takes a zoomed box and stores the unzoomed one, leaving the zoom
// alone. At zoom 2, x = 0 and width 0.8 give back x = 0.2 and width 0.4.
void MarkAttributeImpl::setRectLocked(SubtitleRect r) {
    const float w = r.width / _zoom;
    const float h = r.height / _zoom;
    _frame = {r.x + r.width / 2.0f - w / 2.0f, r.y + r.height / 2.0f - h / 2.0f, w, h};
    // Both values derived from `_frame` are refreshed together; without this the view or the hit
    // test would still use the old box.
    applyFrameToView();
    updateZoomMatrix();
}

SubtitleRect MarkAttributeImpl::rect() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rectLocked();
}

void MarkAttributeImpl::setRect(SubtitleRect r) {
    std::lock_guard<std::mutex> lock(mutex_);
    setRectLocked(r);
}

// The box is taken as zoomed. Both calls lock for themselves, so this must not run with `mutex_`
// held.
void MarkAttributeImpl::setFrame(const SubtitleFrame& f) {
    setRect({f.x, f.y, f.width, f.height});
    setAngle(f.angle);
}

SubtitleFrame MarkAttributeImpl::frame() {
    std::lock_guard<std::mutex> lock(mutex_);
    const SubtitleRect r = rectLocked();
    return {r.x, r.y, r.width, r.height, _textView ? _textView->angle() : 0.0f};
}

// Without a view there is no angle to set, and `edit` does nothing.
void MarkAttributeImpl::setAngle(float degrees) {
    edit([degrees](TextView& view) { view.setAngle(degrees); });
}

float MarkAttributeImpl::angle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return _textView ? _textView->angle() : 0.0f;
}

// Zooms by dragging: phase 0 begins, 2 ends and any other value is a move. A move leaves the text
// box at its size from the begin, centres it on `r` and expresses the new size through the zoom
// alone, so the lines do not wrap anew. The two scales are 1 except on a begin, which gives a
// third of the box.
void MarkAttributeImpl::setZoomFrame(SubtitleRect r, int phase, float* scaleX, float* scaleY) {
    std::lock_guard<std::mutex> lock(mutex_);
    *scaleX = 1.0f;
    *scaleY = 1.0f;
    if (phase == 0) {
        // A begin during a drag (its end was lost) starts the drag again.
        _mouseDownFlag = true;
        _zoomStartRect = _frame;
        *scaleX = _frame.width / 3.0f;
        *scaleY = _frame.height / 3.0f;
        return;
    }
    if (phase == 2) {
        _mouseDownFlag = false;  // an end without a begin does nothing more
        // The negative size marks that no drag is under way; the test for moves below checks for
        // it.
        _zoomStartRect = {0, 0, -1, -1};
        return;
    }
    // A start width of 0 is excluded because the new zoom is divided by it.
    if (!_mouseDownFlag || _zoomStartRect.width < 0.0f || _zoomStartRect.height < 0.0f ||
        _zoomStartRect.width == 0.0f) {
        return;
    }
    const float w = _zoomStartRect.width;
    const float h = _zoomStartRect.height;
    _frame = {r.x + r.width / 2.0f - w / 2.0f, r.y + r.height / 2.0f - h / 2.0f, w, h};
    applyFrameToView();
    // The start width is unzoomed, so this is the full zoom and not a factor on the old one: a box
    // of width 0.3 dragged to 0.9 gets zoom 3, whatever it had before. The height of `r` affects
    // only the centre.
    _zoom = r.width / w;
    updateZoomMatrix();
}

// Turns a point given in fractions of the picture into target pixels and undoes the zoom, so it
// can be compared with the unzoomed box. The third column of the matrix is left out because z is
// 0.
std::array<float, 2> MarkAttributeImpl::unzoom(float x, float y) const {
    const float px = x * static_cast<float>(_targetSize[0]);
    const float py = y * static_cast<float>(_targetSize[1]);
    const glte::Mat4& m = _inverseZoomMatrix;
    return {m[0] * px + m[4] * py + m[12], m[1] * px + m[5] * py + m[13]};
}

// Expects a point from `unzoom`, in target pixels; the edges count as inside.
bool MarkAttributeImpl::inBox(const std::array<float, 2>& q) const {
    const auto tw = static_cast<float>(_targetSize[0]);
    const auto th = static_cast<float>(_targetSize[1]);
    return q[0] >= _frame.x * tw && q[0] <= (_frame.x + _frame.width) * tw && q[1] >= _frame.y * th &&
           q[1] <= (_frame.y + _frame.height) * th;
}

bool MarkAttributeImpl::hitTest(float x, float y) {
    std::lock_guard<std::mutex> lock(mutex_);
    return inBox(unzoom(x, y));
}

// ---------------------------------------------------------------------------------------------
// Editing

void MarkAttributeImpl::edit(const std::function<void(TextView&)>& step) {
    // Collects the view's callbacks while the lock is held. They run after it is released, since a
    // callback that calls a method such as `rect` would otherwise wait for a mutex its own thread
    // holds.
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!_textView) {
            return;
        }
        _textView->deferCallbacks(&callbacks);
        step(*_textView);
        // The list is local to this call, so the view must let go of it before returning.
        _textView->deferCallbacks(nullptr);
    }
    for (const auto& callback : callbacks) {
        callback();
    }
}

// Runs `step` only if `expected` is still the current view, and tells whether it ran. Loading and
// `CopyFrom` replace the view, so a pointer kept from earlier may be stale; it is only compared
// here, not dereferenced.
bool MarkAttributeImpl::withTextView(const TextView* expected, const std::function<void(TextView&)>& step) {
    bool done = false;
    edit([&](TextView& view) {
        if (&view == expected) {
            step(view);
            done = true;
        }
    });
    return done;
}

IMarkProperty* MarkAttributeImpl::markProperty() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The view pointer may be null, and it is valid only until the view is replaced;
    // `withTextView` can check for that.
    return CreateMarkProperty(this, _textView.get());
}

void MarkAttributeImpl::setEditing(bool editing) {
    edit([editing](TextView& view) { view.setEditing(editing); });
}

void MarkAttributeImpl::deleteText(bool backward) {
    edit([backward](TextView& view) { view.deleteChar(backward); });
}

void MarkAttributeImpl::insertText(const std::string& utf8) {
    edit([&utf8](TextView& view) { view.insertText(utf8); });
}

void MarkAttributeImpl::moveCursor(int direction) {
    edit([direction](TextView& view) {
        // A direction outside 0 to 5 moves nothing.
        switch (direction) {
            case 0: view.cursorMoveLeft(); break;
            case 1: view.cursorMoveRight(); break;
            case 2: view.cursorMoveUp(); break;
            case 3: view.cursorMoveDown(); break;
            case 4: view.cursorMoveToLineStart(); break;
            case 5: view.cursorMoveToLineEnd(); break;
            default: break;
        }
    });
}

void MarkAttributeImpl::mouseDown(float x, float y, bool editing) {
    edit([&](TextView& view) {
        if (!editing) {
            // Outside editing the view only reports the event: 0 for press, 1 for drag, 2 for
            // release.
            view.emitMouseEvent(0, true);
            return;
        }
        // `unzoom` and `inBox` take no lock and can be used inside `edit`; `hitTest` does the same
        // check but would lock again.
        const auto q = unzoom(x, y);
        if (inBox(q)) {
            view.mousePress({q[0], q[1]});
        }
    });
}

void MarkAttributeImpl::mouseDragged(float x, float y, bool editing) {
    edit([&](TextView& view) {
        if (!editing) {
            view.emitMouseEvent(1, true);
            return;
        }
        const auto q = unzoom(x, y);
        // Positions outside the box are dropped, so a selection stops following the pointer until
        // it comes back in.
        if (inBox(q)) {
            view.mouseDrag({q[0], q[1]});
        }
    });
}

void MarkAttributeImpl::mouseUp(float x, float y, bool editing, bool confirm) {
    edit([&](TextView& view) {
        if (!editing) {
            // Only the release passes on a choice of the caller; press and drag report true.
            view.emitMouseEvent(2, confirm);
            return;
        }
        const auto q = unzoom(x, y);
        if (inBox(q)) {
            view.mouseRelease({q[0], q[1]});
        }
    });
}

std::u16string MarkAttributeImpl::currentContent() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Characters above U+FFFF take two units, so the length can exceed the number of characters in
    // the view.
    return _textView ? glte::Utf32ToUtf16(_textView->text()) : std::u16string();
}

// ---------------------------------------------------------------------------------------------
// Animations

int MarkAttributeImpl::inFilter() {
    std::lock_guard<std::mutex> lock(mutex_);
    return _inFilter;
}

int MarkAttributeImpl::inFilterTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    return _inFilterTime;
}

int MarkAttributeImpl::outFilter() {
    std::lock_guard<std::mutex> lock(mutex_);
    return _outFilter;
}

int MarkAttributeImpl::outFilterTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    return _outFilterTime;
}

// Keeps the time in step with the filter: from none to 3 sets 2000 ms, from 3 to 5 keeps the time
// and back to none sets 0.
void MarkAttributeImpl::setInFilter(int filter) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (filter == _inFilter) {
        return;
    }
    if (filter == kNoInFilter) {
        _inFilterTime = 0;
    } else if (_inFilter == kNoInFilter) {
        _inFilterTime = kAnimationMs;
    }
    _inFilter = filter;
}

// Same rules as `setInFilter`, with 9 as "none".
void MarkAttributeImpl::setOutFilter(int filter) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (filter == _outFilter) {
        return;
    }
    if (filter == kNoOutFilter) {
        _outFilterTime = 0;
    } else if (_outFilter == kNoOutFilter) {
        _outFilterTime = kAnimationMs;
    }
    _outFilter = filter;
}

namespace {

// Sets `own` to the request limited to the title, shortening `other` when both no longer fit.
bool setAnimationTime(int length, int request, std::int32_t& own, std::int32_t& other) {
    // No animation is longer than the title or 10000 ms.
    const int c = std::min({length, kMaxFilterMs, request});
    bool shortened = false;
    if (length <= kLongTitleMs && other + c > length) {
        // Leaves a gap of 10 ms between the animations. In a title of 3000 ms with the other at
        // 2000, a request for 1500 cuts the other to 1490. A request for 3000 would give -10,
        // hence the floor of 0.
        other = std::max(length - c - 10, 0);
        shortened = true;
    }
    own = c;
    return shortened;
}

}  // namespace

// True means that the out time was shortened to make room, so a caller showing both times has to
// read it again.
bool MarkAttributeImpl::setInFilterTime(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    return setAnimationTime(durationMs(), ms, _inFilterTime, _outFilterTime);
}

bool MarkAttributeImpl::setOutFilterTime(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The same step with the roles swapped: here the in time may be shortened.
    return setAnimationTime(durationMs(), ms, _outFilterTime, _inFilterTime);
}

// The upper limit for one animation alone; the time of the other is not taken off.
int MarkAttributeImpl::maxFilterTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::min(durationMs(), kMaxFilterMs);
}

// Gives the effect at `timeMs`, counted from the title's start, and its progress from 0 to 1; kind
// 0 means no animation. The caller holds `mutex_`.
std::pair<int, float> MarkAttributeImpl::animationAt(double timeMs) const {
    int kind = 0;
    float progress = 0.0f;
    const auto t = static_cast<float>(timeMs);
    if (_inFilter >= 1 && _inFilter <= 8 && t < static_cast<float>(_inFilterTime)) {
        kind = _inFilter;
        progress = t / static_cast<float>(_inFilterTime);
    }
    // The moment the out animation begins: with a title of 5000 ms and an out time of 2000 it is
    // 3000, so at 4000 the progress is 0.5.
    const float g = static_cast<float>((_end - _start) * 1000.0) - static_cast<float>(_outFilterTime);
    // Tested second, so the out animation wins if both apply. The check for a positive time
    // prevents a division by zero.
    if (_outFilter >= 10 && _outFilter <= 17 && t > g && _outFilterTime > 0) {
        kind = _outFilter;
        progress = (t - g) / static_cast<float>(_outFilterTime);
    }
    return {kind, progress};
}

// ---------------------------------------------------------------------------------------------
// Drawing

int MarkAttributeImpl::render(RendererPriv** slot, int framebuffer, std::uint64_t timeMs,
                              const SubtitleRenderSize& size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!_textView || size.canvasWidth <= 0 || size.canvasHeight <= 0 || size.targetWidth <= 0 ||
        size.targetHeight <= 0) {
        // 0 means that the box is unchanged; here nothing is drawn either.
        return 0;
    }
    // With 0 the framebuffer that is already bound stays the target.
    if (framebuffer != 0) {
        glte::BindFramebuffer(static_cast<GLuint>(framebuffer));
    }
    // Created at the first drawing, and again after `clearRenderer`, `CopyFrom` or loading has
    // dropped it.
    if (!_markRenderer) {
        _markRenderer = std::make_unique<MarkRenderer>();
    }
    if (size.targetWidth != _targetSize[0] || size.targetHeight != _targetSize[1] ||
        size.canvasWidth != _canvasSize[0] || size.canvasHeight != _canvasSize[1]) {
        _targetSize[0] = size.targetWidth;
        _targetSize[1] = size.targetHeight;
        _canvasSize[0] = size.canvasWidth;
        _canvasSize[1] = size.canvasHeight;
        // Sets the box to its own value: the fractions stay the same, but the view's box and the
        // zoom matrices are computed again from the sizes stored just above.
        setRectLocked(rectLocked());
        // Taken from the widths alone: a target of 960 for a canvas of 1920 gives 0.5.
        _textView->setScale(static_cast<float>(size.targetWidth) / static_cast<float>(size.canvasWidth));
    }
    // The box holds every laid-out line, and a box that grows past the picture's lower edge moves up
    // into the picture; the renderer's own grow step then finds nothing left to do.
    _textView->layoutIfNeeded();
    const bool fitted = _textView->growToHoldLines(static_cast<float>(_canvasSize[1]));
    const auto [kind, progress] = animationAt(static_cast<double>(timeMs));
    const int grew = _markRenderer->rendering(slot, *_textView, size.targetWidth, size.targetHeight, kind, _zoom, progress);
    // Without growth `_frame` is left alone, so repeated drawing adds no rounding errors to it.
    if (grew == 0 && !fitted) {
        return 0;
    }
    // The way back from `applyFrameToView`: the view has grown in canvas pixels, and the stored
    // box has to follow in fractions.
    const TextRectF grown = _textView->frame();
    _frame = {grown.x / static_cast<float>(_canvasSize[0]), grown.y / static_cast<float>(_canvasSize[1]),
              grown.width / static_cast<float>(_canvasSize[0]), grown.height / static_cast<float>(_canvasSize[1])};
    updateZoomMatrix();
    // Tells the caller that the box has changed.
    return 1;
}

namespace {

// Appends the bytes of a plain value.
template <class T>
void appendBytes(std::string& key, const T& value) {
    // The raw bytes of a type such as `std::string` would hold a pointer rather than its content,
    // so such types are refused at compile time.
    static_assert(std::is_trivially_copyable_v<T>);
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

}  // namespace

// Describes all that decides the picture at `timeMs`, so that equal keys stand for equal pictures.
// An empty key means that the picture has to be drawn. A new property that affects drawing must be
// added here too.
std::string MarkAttributeImpl::pictureKey(std::uint64_t timeMs, const SubtitleRenderSize& size) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Editing draws the caret and the selection; typing may grow the box during the render; a render at
    // another size first sets the box and the scale up for it: each of those draws what no key says.
    if (!_textView || _textView->isEditing() || _textView->typed() || size.targetWidth != _targetSize[0] ||
        size.targetHeight != _targetSize[1] || size.canvasWidth != _canvasSize[0] ||
        size.canvasHeight != _canvasSize[1] || size.targetWidth <= 0 || size.targetHeight <= 0) {
        return {};
    }
    const TextView& view = *_textView;
    std::string key;
    // Only an estimate to save reallocations; a longer key still fits.
    key.reserve(256 + view.characters().size() * 96);
    appendBytes(key, size);
    appendBytes(key, _zoom);
    const auto [kind, progress] = animationAt(static_cast<double>(timeMs));
    appendBytes(key, kind);
    // Changes with the time during an animation and stays 0 outside it, so the key is then the
    // same from frame to frame.
    appendBytes(key, progress);
    appendBytes(key, view.frame());
    appendBytes(key, view.angle());
    appendBytes(key, view.scale());
    appendBytes(key, view.modelMatrix());
    appendBytes(key, view.textAlign());
    appendBytes(key, view.charSpace());
    appendBytes(key, view.lineSpace());
    appendBytes(key, view.characters().size());
    for (const StyledChar& c : view.characters()) {
        appendBytes(key, c.codePoint());
        appendBytes(key, c.fontSize());
        appendBytes(key, c.shadowType());
        // The length goes before the name so that neighbouring fields cannot run together and make
        // two different titles share a key.
        appendBytes(key, c.fontName().size());
        key.append(c.fontName());
        for (const auto& vertex : c.vertices) {
            // The style each corner carries (the positions come from the layout of what is above).
            appendBytes(key, vertex.textColor);
            appendBytes(key, vertex.borderColor);
            appendBytes(key, vertex.borderSize);
            appendBytes(key, vertex.borderBlur);
            appendBytes(key, vertex.shadowColor);
            appendBytes(key, vertex.shadowX);
            appendBytes(key, vertex.shadowY);
            appendBytes(key, vertex.shadowSize);
            appendBytes(key, vertex.shadowBlur);
        }
    }
    return key;
}

// Drops only the renderer; text, box and animations stay, and the next `render` creates a new one.
void MarkAttributeImpl::clearRenderer() {
    std::lock_guard<std::mutex> lock(mutex_);
    _markRenderer.reset();
}
