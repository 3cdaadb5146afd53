/*
 * Gives editing code getters and setters over the records of an ASS document, with field access
 * made under a shared mutex. LockedRecord pairs a handle with that mutex; the dialogue, style and
 * document classes each wrap one and keep its rule that an empty handle reads as a neutral value
 * and drops writes. The document object makes dialogue and style objects and hands its mutex to
 * those over its own records, so their edits exclude one another. The mutex is not recursive: code
 * running under it must not call a method that locks it again.
 */
#include "subtitle/SubDocumentProperty.h"

#include <algorithm>

#include "subtitle/DialogueAnimation.h"
#include "subtitle/DialoguePresets.h"

using morvanta::ass::AssDialogue;
using morvanta::ass::AssDocument;
using morvanta::ass::AssStyle;
using morvanta::ass::DialogueData;
using morvanta::ass::DialogueExtra;
using morvanta::ass::StyleData;

namespace {

// Reads and writes of one shared record under the attribute's lock; neutral over an empty handle.
template <class Handle>
class LockedRecord {
public:
    // A null lock is replaced by a new mutex, so lock_ is never null and the methods dereference
    // it untested. Such a mutex orders only the calls made through this object and through objects
    // given sharedLock().
    LockedRecord(Handle handle, std::shared_ptr<std::mutex> lock)
        : handle_(std::move(handle)), lock_(lock ? std::move(lock) : std::make_shared<std::mutex>()) {}

    // The caller names T, since it cannot be deduced from Get. The result is built while the guard
    // is still held, so a string is copied out before another locked edit can change it. Over an
    // empty handle get is not run and neutral comes back: 0, false or an empty string by default.
    template <class T, class Get>
    T read(Get get, T neutral = T()) const {
        std::lock_guard<std::mutex> guard(*lock_);
        return handle_ ? get(*handle_.get()) : neutral;
    }
    template <class Set>
    void write(Set set) {
        std::lock_guard<std::mutex> guard(*lock_);
        if (handle_) {
            set(*handle_.get());
        }
    }
    // Needs no lock because no method reassigns handle_ after construction. The record behind the
    // handle does need it, so take mutex() before reaching through.
    const Handle& handle() const { return handle_; }
    std::mutex& mutex() const { return *lock_; }
    const std::shared_ptr<std::mutex>& sharedLock() const { return lock_; }

private:
    Handle handle_;
    std::shared_ptr<std::mutex> lock_;
};

// One getter and one setter over a field of the dialogue record.
#define FW_DIALOGUE_FIELD(Type, Getter, Setter, Field)                            \
    Type Getter() override {                                                      \
        return record_.read<Type>([](const DialogueData& d) { return d.Field; }); \
    }                                                                             \
    void Setter(Type value) override {                                            \
        record_.write([&value](DialogueData& d) { d.Field = value; });            \
    }
// The same pair for string fields. The setter takes a const reference because override demands the
// exact parameter type of the interface.
#define FW_DIALOGUE_TEXT_FIELD(Type, Getter, Setter, Field)                       \
    Type Getter() override {                                                      \
        return record_.read<Type>([](const DialogueData& d) { return d.Field; }); \
    }                                                                             \
    void Setter(const Type& value) override {                                     \
        record_.write([&value](DialogueData& d) { d.Field = value; });            \
    }

// Setters generated by the macros store their value with no range check. Animation position, text
// space and vertical position have accessors written out by hand, which convert or clamp.
class _SubDialogueProperty : public ISubDialogueProperty {
public:
    _SubDialogueProperty(AssDialogue dialogue, AssDocument document, std::shared_ptr<std::mutex> lock)
        : record_(std::move(dialogue), std::move(lock)), document_(std::move(document)) {}

    const AssDialogue& dialogue() const { return record_.handle(); }
    // Clones under the lock, so the copy cannot mix fields from before and after another locked
    // edit. An empty handle skips clone() and gives an empty dialogue.
    AssDialogue dialogueCopy() const {
        std::lock_guard<std::mutex> guard(record_.mutex());
        return record_.handle() ? record_.handle().clone() : AssDialogue();
    }

    // Each getter and setter locks for itself, so an edit may fall between reading startTime and
    // reading endTime; dialogueCopy takes all fields at one moment.
    FW_DIALOGUE_FIELD(std::int32_t, layer, setLayer, Layer)
    FW_DIALOGUE_FIELD(std::int64_t, startTime, setStartTime, Start)
    FW_DIALOGUE_FIELD(std::int64_t, endTime, setEndTime, End)
    FW_DIALOGUE_TEXT_FIELD(std::string, styleName, setStyleName, Style)
    FW_DIALOGUE_TEXT_FIELD(std::string, actorName, setActorName, Name)
    FW_DIALOGUE_FIELD(std::int32_t, marginL, setMarginL, MarginL)
    FW_DIALOGUE_FIELD(std::int32_t, marginR, setMarginR, MarginR)
    FW_DIALOGUE_FIELD(std::int32_t, marginV, setMarginV, MarginV)
    FW_DIALOGUE_TEXT_FIELD(std::string, effect, setEffect, Effect)
    FW_DIALOGUE_TEXT_FIELD(std::u16string, text, setText, Text)

    void setStyleType(int presetIndex) override {
        // Locks by hand because the preset function takes the dialogue handle, not the
        // DialogueData that write passes. With 5 presets, indexes 0 to 4 are applied, while -1 or
        // 5 changes nothing.
        std::lock_guard<std::mutex> guard(record_.mutex());
        AssDialogue dialogue = record_.handle();
        if (dialogue && presetIndex >= 0 && presetIndex < morvanta::ass::dialogue_preset_count()) {
            morvanta::ass::dialogue_preset_apply(dialogue, presetIndex);
        }
    }
    bool coverOfAnimation() override {
        return record_.read<bool>([](const DialogueData& d) { return d.extra.hasAnimation; });
    }
    int animateType() override {
        // With hasAnimation set, the list has an "Original" entry at position 1, so positions run
        // one ahead of stored values: -1 gives 0, 0 gives 1 and 3 gives 4. Values below -1 also
        // give 0. Flag and value are read in one lambda so that they belong to the same state.
        return record_.read<int>([](const DialogueData& d) {
            const std::int32_t stored = d.extra.animateType;
            return d.extra.hasAnimation ? std::max(stored, -1) + 1 : stored;
        });
    }
    void setAnimateType(int position) override {
        // Inverse of animateType: with hasAnimation set, position 0 is stored as -1, 1 as 0 and 4
        // as 3. The two must change together.
        record_.write([position](DialogueData& d) {
            d.extra.animateType = d.extra.hasAnimation ? position - 1 : position;
        });
    }
    FW_DIALOGUE_FIELD(std::int32_t, animateDelay, setAnimateDelay, extra.animateDelay)
    FW_DIALOGUE_FIELD(std::int32_t, animateTime, setAnimateTime, extra.animateTime)
    int nbOfAnimation() override {
        // With 10 presets and hasAnimation set there are 11 positions, 0 to 10.
        const int presets = morvanta::ass::dialogue_animation_count();
        return coverOfAnimation() ? presets + 1 : presets;
    }
    const char* nameOfAnimation(int position) override {
        // Position 0 names preset 0 in both cases. With hasAnimation set, positions after
        // "Original" shift down by one: 2 names preset 1, and with 10 presets the last position,
        // 10, names preset 9. coverOfAnimation locks, so this test cannot move inside a read
        // lambda.
        if (coverOfAnimation() && position >= 1) {
            return position == 1 ? "Original" : morvanta::ass::dialogue_animation_name(position - 1);
        }
        return morvanta::ass::dialogue_animation_name(position);
    }
    const char* thumbOfAnimation(int position) override {
        // Same numbering as nameOfAnimation, but "Original" has no picture of its own: positions 0
        // and 1 both use index 0, and 2 uses index 1.
        if (coverOfAnimation()) {
            return morvanta::ass::dialogue_animation_gif(position >= 2 ? position - 1 : 0);
        }
        return morvanta::ass::dialogue_animation_gif(position);
    }
    void setFontname(const std::string& name) override {
        record_.write([&name](DialogueData& d) { d.extra.fontname = name; });
    }
    std::string fontname() override {
        return record_.read<std::string>([](const DialogueData& d) { return d.extra.fontname; });
    }
    FW_DIALOGUE_FIELD(float, fontsize, setFontsize, extra.fontsize)
    FW_DIALOGUE_FIELD(std::int32_t, bold, setBold, extra.bold)
    FW_DIALOGUE_FIELD(bool, italic, setItalic, extra.italic)
    FW_DIALOGUE_FIELD(bool, underline, setUnderline, extra.underline)
    FW_DIALOGUE_FIELD(std::int32_t, textAlign, setTextAlign, extra.textAlign)
    FW_DIALOGUE_FIELD(std::int32_t, alignment, setAlignment, extra.alignment)
    double textSpace() override {
        return record_.read<double>([](const DialogueData& d) { return d.extra.textSpace; });
    }
    void setTextSpace(double space) override {
        // Clamped on the way in: 130 is stored as 100 and -5 as 0. textSpace does not clamp, so a
        // value that reached the record another way is returned as it stands.
        record_.write([space](DialogueData& d) { d.extra.textSpace = std::clamp(space, 0.0, 100.0); });
    }
    FW_DIALOGUE_FIELD(double, rotation, setRotation, extra.rotation)
    FW_DIALOGUE_FIELD(double, scale, setScale, extra.scale)
    FW_DIALOGUE_FIELD(double, posX, setPosX, extra.posX)
    double posY() override {
        // The stored vertical position runs opposite to the caller's: stored 0.25 reads as 0.75,
        // while posX is not flipped. Over an empty handle the lambda is skipped, so the result is
        // 0.0, not 1.0.
        return record_.read<double>([](const DialogueData& d) { return 1.0 - d.extra.posY; });
    }
    void setPosY(double y) override {
        // The same flip on writing, 0.75 stored as 0.25, so a value set here reads back unchanged
        // up to rounding.
        record_.write([y](DialogueData& d) { d.extra.posY = 1.0 - y; });
    }
    FW_DIALOGUE_FIELD(std::int32_t, compositionBlend, setCompositionBlend, extra.compositionBlend)
    FW_DIALOGUE_FIELD(std::int32_t, compositionOpacity, setCompositionOpacity, extra.compositionOpacity)
    FW_DIALOGUE_FIELD(std::int32_t, colorMode, setColorMode, extra.colorMode)
    FW_DIALOGUE_FIELD(std::uint32_t, fillColor, setFillColor, extra.fillColor)
    FW_DIALOGUE_FIELD(std::int32_t, fillOpacity, setFillOpacity, extra.fillOpacity)
    FW_DIALOGUE_FIELD(std::uint32_t, gdtStartColor, setGdtStartColor, extra.gdtStartColor)
    FW_DIALOGUE_FIELD(std::uint32_t, gdtStopColor, setGdtStopColor, extra.gdtStopColor)
    FW_DIALOGUE_FIELD(std::int32_t, gdtOpacity, setGdtOpacity, extra.gdtOpacity)
    FW_DIALOGUE_FIELD(std::int32_t, gdtAngle, setGdtAngle, extra.gdtAngle)
    FW_DIALOGUE_FIELD(bool, isBorderEnabled, setBorderEnable, extra.borderEnabled)
    FW_DIALOGUE_FIELD(std::uint32_t, borderColor, setBorderColor, extra.borderColor)
    FW_DIALOGUE_FIELD(std::int32_t, borderSize, setBorderSize, extra.borderSize)
    FW_DIALOGUE_FIELD(std::int32_t, borderOpacity, setBorderOpacity, extra.borderOpacity)
    FW_DIALOGUE_FIELD(std::int32_t, borderBlur, setBorderBlur, extra.borderBlur)
    FW_DIALOGUE_FIELD(bool, isShadowEnabled, setShadowEnable, extra.shadowEnabled)
    FW_DIALOGUE_FIELD(std::int32_t, shadowType, setShadowType, extra.shadowType)
    FW_DIALOGUE_FIELD(std::uint32_t, shadowColor, setShadowColor, extra.shadowColor)
    FW_DIALOGUE_FIELD(std::int32_t, shadowOpacity, setShadowOpacity, extra.shadowOpacity)
    FW_DIALOGUE_FIELD(std::int32_t, shadowDist, setShadowDist, extra.shadowDist)

private:
    LockedRecord<AssDialogue> record_;
    AssDocument document_;  // keeps the document's records alive with the dialogue
};

#undef FW_DIALOGUE_FIELD
#undef FW_DIALOGUE_TEXT_FIELD

#define FW_STYLE_FIELD(Type, Getter, Setter, Field)                            \
    Type Getter() override {                                                   \
        return record_.read<Type>([](const StyleData& s) { return s.Field; }); \
    }                                                                          \
    void Setter(Type value) override {                                         \
        record_.write([&value](StyleData& s) { s.Field = value; });            \
    }

// The handle is empty when the document has no default style; getters then give neutral values and
// setters do nothing, so callers need no separate test.
class _SubStyleProperty : public ISubStyleProperty {
public:
    _SubStyleProperty(AssStyle style, AssDocument document, std::shared_ptr<std::mutex> lock)
        : record_(std::move(style), std::move(lock)), document_(std::move(document)) {}

    void setFontname(const std::string& name) override {
        record_.write([&name](StyleData& s) { s.Fontname = name; });
    }
    // A reference into the record; over an empty handle, to an empty string.
    const std::string& fontname() override {
        // Static, so the reference returned for an empty handle outlives the call.
        static const std::string kNone;
        std::lock_guard<std::mutex> guard(record_.mutex());
        return record_.handle() ? record_.handle().get()->Fontname : kNone;
    }
    FW_STYLE_FIELD(float, fontsize, setFontsize, Fontsize)
    FW_STYLE_FIELD(std::uint32_t, primaryColour, setPrimaryColour, PrimaryColour)
    FW_STYLE_FIELD(std::uint32_t, outlineColour, setOutlineColour, OutlineColour)
    FW_STYLE_FIELD(std::uint32_t, backColour, setBackColour, BackColour)
    FW_STYLE_FIELD(bool, userFlag, setUserFlag, userFlag)

private:
    LockedRecord<AssStyle> record_;
    AssDocument document_;
};

#undef FW_STYLE_FIELD

class _SubDocumentProperty : public ISubDocumentProperty {
public:
    _SubDocumentProperty(AssDocument document, std::shared_ptr<std::mutex> lock)
        : record_(std::move(document), std::move(lock)) {}

    std::pair<std::int32_t, std::int32_t> size() override {
        // Both numbers are read under one lock and so come from the same setSize. An empty
        // document gives {0, 0}.
        return record_.read<std::pair<std::int32_t, std::int32_t>>([](const morvanta::ass::DocumentData& d) {
            return std::make_pair(d.playSize.width, d.playSize.height);
        });
    }
    void setSize(std::int32_t width, std::int32_t height) override {
        record_.write([=](morvanta::ass::DocumentData& d) { d.playSize = {width, height}; });
    }
    int nbDialog() override {
        return record_.read<int>(
            [](const morvanta::ass::DocumentData& d) { return static_cast<int>(d.dialogues.size()); });
    }
    void applyStyle(ISubDialogueProperty* dialogue, bool withTransform) override {
        // Null or an object of another class becomes an empty handle here, and the call then does
        // nothing. DialogueOfProperty takes no lock; DialogueCopyOfProperty in its place would
        // have to stay outside the guard, as the property may share this mutex.
        const AssDialogue source = DialogueOfProperty(dialogue);
        std::lock_guard<std::mutex> guard(record_.mutex());
        if (record_.handle() && source) {
            AssDocument document = record_.handle();
            document.copyExtraToOthers(source, withTransform);
        }
    }
    void applyStyleAt(int index, bool withTransform) override {
        std::lock_guard<std::mutex> guard(record_.mutex());
        AssDocument document = record_.handle();
        // The bounds test and the copy share one guard, so no locked edit can change the count
        // between them.
        if (document && index >= 0 && index < document.dialogueCount()) {
            document.copyExtraToOthers(document.dialogue(index), withTransform);
        }
    }
    int indexOfDialog(ISubDialogueProperty* dialogue) override {
        const AssDialogue target = DialogueOfProperty(dialogue);
        std::lock_guard<std::mutex> guard(record_.mutex());
        if (!record_.handle() || !target) {
            return -1;
        }
        const auto& dialogues = record_.handle().dialogues();
        // The first dialogue that compares equal wins; a match in the third place gives 2. No
        // match gives -1, as do an empty document and a foreign object.
        const auto found = std::find(dialogues.begin(), dialogues.end(), target);
        return found == dialogues.end() ? -1 : static_cast<int>(found - dialogues.begin());
    }
    std::string getFontnameOfDialog(ISubDialogueProperty* dialogue) override {
        const AssDialogue target = DialogueOfProperty(dialogue);
        std::lock_guard<std::mutex> guard(record_.mutex());
        if (!record_.handle() || !target) {
            return {};
        }
        // Looks the dialogue's style up by name; if two styles share it, the first wins. An
        // unknown name gives an empty string, with no fallback to the default style, and the
        // dialogue's own extra.fontname is not consulted.
        for (const AssStyle& style : record_.handle().styles()) {
            if (style.Name() == target.Style()) {
                return style.Fontname();
            }
        }
        return {};
    }
    // Returns a new object even for a bad index. That object wraps an empty dialogue, so a null
    // test does not find the end of the list; nbDialog gives the range.
    ISubDialogueProperty* getDialogProperty(int index) override {
        AssDialogue dialogue;
        {
            std::lock_guard<std::mutex> guard(record_.mutex());
            const AssDocument& document = record_.handle();
            if (document && index >= 0 && index < document.dialogueCount()) {
                dialogue = document.dialogue(index);
            }
        }
        return new _SubDialogueProperty(dialogue, record_.handle(), record_.sharedLock());
    }
    // Without a document the style comes from AssStyle::create(), and the null lock makes
    // LockedRecord supply a mutex for it. With a document whose default index is negative, the
    // style handle stays empty and its setters have no effect.
    ISubStyleProperty* defaultStyleProperty() override {
        const AssDocument& document = record_.handle();
        if (!document) {
            return new _SubStyleProperty(AssStyle::create(), AssDocument(), nullptr);  // detached
        }
        AssStyle style;
        {
            std::lock_guard<std::mutex> guard(record_.mutex());
            const int index = document.defaultStyleIndex();
            if (index >= 0) {
                style = document.style(index);
            }
        }
        return new _SubStyleProperty(style, document, record_.sharedLock());
    }

private:
    LockedRecord<AssDocument> record_;
};

}  // namespace

// Pass the attribute's own mutex: with a null lock, edits are ordered only among this object and
// those it makes.
ISubDocumentProperty* CreateSubDocumentProperty(const AssDocument& document,
                                                std::shared_ptr<std::mutex> lock) {
    return new _SubDocumentProperty(document, std::move(lock));
}

ISubDialogueProperty* CreateSubDialogueProperty(const AssDialogue& dialogue, const AssDocument& document,
                                                std::shared_ptr<std::mutex> lock) {
    return new _SubDialogueProperty(dialogue, document, std::move(lock));
}

// The cast also gives null for a null property, so that yields an empty handle too. The caller
// must hold the mutex before reading the record through the result.
AssDialogue DialogueOfProperty(ISubDialogueProperty* property) {
    const auto* own = dynamic_cast<_SubDialogueProperty*>(property);
    return own != nullptr ? own->dialogue() : AssDialogue();
}

// Takes the property's mutex, so it must not be called by a thread that already holds it.
AssDialogue DialogueCopyOfProperty(ISubDialogueProperty* property) {
    const auto* own = dynamic_cast<_SubDialogueProperty*>(property);
    return own != nullptr ? own->dialogueCopy() : AssDialogue();
}
