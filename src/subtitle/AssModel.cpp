/*
 * Implements the shared records behind the ASS handles: the document with its ordered styles and
 * dialogues, plus the debug trace switch. Handles share records, so a style or dialogue fetched
 * from a document can be edited in place, and clone is the way to get independent data. Inserting,
 * removing and sorting go through helpers that keep each item's index equal to its list position.
 * Lookups answer a bad index with a null handle, but the methods themselves dereference their own
 * record and need a non-null handle.
 */
#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "subtitle/AssDocument.h"
#include "subtitle/TextDecoding.h"

namespace morvanta::ass {
namespace {

// Atomic because records may be released on different threads. Relaxed order is enough, since the
// flag guards no other data.
std::atomic<bool> gDebugTraces{false};

// Sets the index from `from` to the end; earlier items must already be right. The index lives in
// the shared record, so other handles to the item see the change.
template <class List>
void renumberFrom(List& list, std::size_t from) {
    for (std::size_t i = from; i < list.size(); ++i) {
        list[i].setIndex(static_cast<std::int32_t>(i));
    }
}

template <class List, class Item>
void insertAt(List& list, const Item& item, int index) {
    // The cast sends negative indexes to the append branch as well: -1 becomes 4294967295. With
    // three items, index 1 inserts and renumbers items 1 to 3, while -1, 3 and 9 all append.
    if (static_cast<unsigned>(index) >= list.size()) {
        list.push_back(item);
        renumberFrom(list, list.size() - 1);
        return;
    }
    list.insert(list.begin() + index, item);
    renumberFrom(list, static_cast<std::size_t>(index));
}

// Ignores an index outside the list. The items behind the gap move down by one and are renumbered;
// the removed record keeps its old index.
template <class List>
void removeAt(List& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return;
    }
    list.erase(list.begin() + index);
    renumberFrom(list, static_cast<std::size_t>(index));
}

// Returns a handle to the same record, not a copy of its data, or a null handle outside the list.
template <class List>
auto itemAt(const List& list, int index) -> typename List::value_type {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return {};
    }
    return list[static_cast<std::size_t>(index)];
}

}  // namespace

void setDebugTraces(bool enabled) {
    gDebugTraces.store(enabled, std::memory_order_relaxed);
}

bool debugTracesEnabled() {
    return gDebugTraces.load(std::memory_order_relaxed);
}

void traceRecordRelease(const char* tag, const void* record) {
    if (debugTracesEnabled()) {
        std::fprintf(stderr, "%s %p\n", tag, record);
    }
}

// Runs when the last handle lets go, so a trace line marks the real end of a record and not the
// end of one handle.
StyleData::~StyleData() {
    traceRecordRelease("~StyleData", this);
}

DialogueData::~DialogueData() {
    traceRecordRelease("~DialogueData", this);
}

DocumentData::~DocumentData() {
    traceRecordRelease("~DocumentData", this);
}

// ---- style ----

AssStyle AssStyle::create() {
    return AssStyle(std::make_shared<StyleData>());
}

// Copies every field, the index included, into a new record.
AssStyle AssStyle::clone() const {
    return AssStyle(std::make_shared<StyleData>(*d_));
}

// ---- dialogue ----

void DialogueExtra::resetTransform() {
    // The neutral scale is 100, not 0.
    rotation = 0;
    scale = 100;
    posX = 0;
    posY = 0;
}

void DialogueExtra::resetAppearance() {
    // Takes the values from a fresh object, so the member initialisers stay the single source of
    // defaults. Transform, font and animation fields are left alone. A new appearance field must
    // be added to this list to be reset.
    const DialogueExtra defaults;
    compositionBlend = defaults.compositionBlend;
    compositionOpacity = defaults.compositionOpacity;
    colorMode = defaults.colorMode;
    fillColor = defaults.fillColor;
    fillOpacity = defaults.fillOpacity;
    gdtStartColor = defaults.gdtStartColor;
    gdtStopColor = defaults.gdtStopColor;
    gdtOpacity = defaults.gdtOpacity;
    gdtAngle = defaults.gdtAngle;
    borderEnabled = defaults.borderEnabled;
    borderColor = defaults.borderColor;
    borderSize = defaults.borderSize;
    borderOpacity = defaults.borderOpacity;
    borderBlur = defaults.borderBlur;
    shadowEnabled = defaults.shadowEnabled;
    shadowType = defaults.shadowType;
    shadowColor = defaults.shadowColor;
    shadowOpacity = defaults.shadowOpacity;
    shadowDist = defaults.shadowDist;
}

// Opens a tag group in fmtText; endTags must follow once the tags are appended.
void DialogueExtra::beginTags() {
    fmtText += "{";
}

void DialogueExtra::endTags() {
    // Drops the group when the lone brace is all there is, so a line without tags does not start
    // with "{}".
    if (fmtText == "{") {
        fmtText.clear();
    } else {
        fmtText += "}";
    }
}

AssDialogue AssDialogue::create() {
    return AssDialogue(std::make_shared<DialogueData>());
}

AssDialogue AssDialogue::clone() const {
    return AssDialogue(std::make_shared<DialogueData>(*d_));
}

void AssDialogue::setTextUtf8(const std::string& text) {
    d_->Text = Utf8ToUtf16(text);
}

void AssDialogue::prependText(const std::u16string& text) {
    d_->Text.insert(0, text);
}

void AssDialogue::prependTextUtf8(const std::string& text) {
    prependText(Utf8ToUtf16(text));
}

// Copies the whole extra block. Without the transform, rotation, scale and position are saved
// first and put back afterwards: a target at posX 20 stays there while it takes the source's
// colours.
void AssDialogue::copyExtraFrom(const AssDialogue& source, bool withTransform) {
    if (source.get() == get()) {
        return;
    }
    DialogueExtra& target = d_->extra;
    const double rotation = target.rotation;
    const double scale = target.scale;
    const double posX = target.posX;
    const double posY = target.posY;
    target = source.extra();
    if (!withTransform) {
        target.rotation = rotation;
        target.scale = scale;
        target.posX = posX;
        target.posY = posY;
    }
}

// ---- document ----

AssDocument AssDocument::create(std::int32_t width, std::int32_t height) {
    auto data = std::make_shared<DocumentData>();
    data->playSize = {width, height};
    return AssDocument(std::move(data));
}

// Copies each style and dialogue record, because copying only the lists would leave both documents
// sharing them. The clones bring their indexes along, so no renumbering is needed.
AssDocument AssDocument::clone() const {
    AssDocument copy = create(d_->playSize);
    for (const AssStyle& style : d_->styles) {
        copy.d_->styles.push_back(style.clone());
    }
    for (const AssDialogue& dialogue : d_->dialogues) {
        copy.d_->dialogues.push_back(dialogue.clone());
    }
    return copy;
}

AssStyle AssDocument::style(int index) const {
    return itemAt(d_->styles, index);
}

// The -1 selects the append branch of insertAt. The document shares the caller's record, so later
// edits through that handle show up here.
void AssDocument::appendStyle(const AssStyle& style) {
    insertAt(d_->styles, style, -1);
}

void AssDocument::insertStyle(const AssStyle& style, int index) {
    insertAt(d_->styles, style, index);
}

void AssDocument::removeStyle(int index) {
    removeAt(d_->styles, index);
}

int AssDocument::defaultStyleIndex() const {
    for (std::size_t i = 0; i < d_->styles.size(); ++i) {
        // Ignores case, so "Default" and "DEFAULT" both match; the first match wins.
        if (strcasecmp(d_->styles[i].Name().c_str(), "default") == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Safe to call repeatedly: it adds a style only when defaultStyleIndex finds none.
void AssDocument::ensureDefaultStyle() {
    if (defaultStyleIndex() >= 0) {
        return;
    }
    AssStyle style = AssStyle::create();
    style.setFontsize(48.0f);
    appendStyle(style);
}

AssDialogue AssDocument::dialogue(int index) const {
    return itemAt(d_->dialogues, index);
}

AssDialogue AssDocument::lastDialogue() const {
    return d_->dialogues.empty() ? AssDialogue() : d_->dialogues.back();
}

void AssDocument::appendDialogue(const AssDialogue& dialogue) {
    insertAt(d_->dialogues, dialogue, -1);
}

void AssDocument::insertDialogue(const AssDialogue& dialogue, int index) {
    insertAt(d_->dialogues, dialogue, index);
}

// Replaces an entry, so an index equal to the list size is refused, unlike in insertDialogue. The
// null check protects the setIndex call, and only this entry needs its number set.
bool AssDocument::setDialogue(int index, const AssDialogue& dialogue) {
    if (index < 0 || static_cast<std::size_t>(index) >= d_->dialogues.size() || dialogue.isNull()) {
        return false;
    }
    d_->dialogues[static_cast<std::size_t>(index)] = dialogue;
    d_->dialogues[static_cast<std::size_t>(index)].setIndex(index);
    return true;
}

void AssDocument::removeDialogue(int index) {
    removeAt(d_->dialogues, index);
}

AssStyle AssDocument::styleOfDialogue(int dialogueIndex) const {
    const AssDialogue dialogue = this->dialogue(dialogueIndex);
    if (dialogue.isNull()) {
        return {};
    }
    for (const AssStyle& style : d_->styles) {
        // Exact, case-sensitive comparison, unlike defaultStyleIndex. Without a match the result
        // is null, with no fall back to the default style.
        if (style.Name() == dialogue.Style()) {
            return style;
        }
    }
    return {};
}

void AssDocument::sortDialogues() {
    // Stable, so lines with the same start keep their order: starts 500, 100, 100 become 100, 100,
    // 500 with the two equal lines as they were. All positions may change, hence the full
    // renumbering.
    std::stable_sort(d_->dialogues.begin(), d_->dialogues.end(),
                     [](const AssDialogue& a, const AssDialogue& b) { return a.Start() < b.Start(); });
    renumberFrom(d_->dialogues, 0);
}

void AssDocument::copyExtraToOthers(const AssDialogue& source, bool withTransform) {
    for (AssDialogue& dialogue : d_->dialogues) {
        // Compares records, not contents. A source from outside the document is therefore applied
        // to every dialogue.
        if (dialogue.get() != source.get()) {
            dialogue.copyExtraFrom(source, withTransform);
        }
    }
}

}  // namespace morvanta::ass
