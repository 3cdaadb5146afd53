#pragma once
// An ASS document: a play size, an ordered list of styles and an ordered list of dialogues.
// Each element's index equals its position after every change of a list.

#include <cstdint>
#include <string>
#include <vector>

#include "subtitle/AssDialogue.h"
#include "subtitle/AssStyle.h"

namespace morvanta::ass {

struct AssSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const AssSize&) const = default;
};

struct DocumentData {
    AssSize playSize;
    std::vector<AssStyle> styles;
    std::vector<AssDialogue> dialogues;

    DocumentData() = default;
    ~DocumentData();
};

// Type codes of AssDocument::fromText.
enum AssTextType : int { kAssTextSrt = 0, kAssTextAss = 1, kAssTextLrc = 2 };

class AssDocument : public AssHandle<DocumentData> {
public:
    AssDocument() = default;
    static AssDocument create(std::int32_t width, std::int32_t height);
    static AssDocument create(AssSize size) { return create(size.width, size.height); }
    AssDocument clone() const;
    static AssDocument fromFile(const std::string& path);            // parse_file
    static AssDocument fromText(const std::string& text, int type);  // null for an unknown type
    static AssDocument fromText(const char* text, std::size_t length, int type);

    AssSize playSize() const { return d_->playSize; }
    void setPlaySize(AssSize size) { d_->playSize = size; }

    int styleCount() const { return static_cast<int>(d_->styles.size()); }
    AssStyle style(int index) const;  // null when out of range
    void appendStyle(const AssStyle& style);
    void insertStyle(const AssStyle& style, int index);  // out of range (or negative): appends
    void removeStyle(int index);                         // out of range: nothing
    int defaultStyleIndex() const;                       // first style named "default", any case
    void ensureDefaultStyle();                           // adds "Default" at 48.0 when none is
    const std::vector<AssStyle>& styles() const { return d_->styles; }

    int dialogueCount() const { return static_cast<int>(d_->dialogues.size()); }
    AssDialogue dialogue(int index) const;
    AssDialogue lastDialogue() const;  // null for a document without dialogues
    void appendDialogue(const AssDialogue& dialogue);
    void insertDialogue(const AssDialogue& dialogue, int index);
    // Replaces the dialogue at the index; false (and nothing changes) when the index is out of range.
    bool setDialogue(int index, const AssDialogue& dialogue);
    void removeDialogue(int index);
    const std::vector<AssDialogue>& dialogues() const { return d_->dialogues; }

    AssStyle styleOfDialogue(int dialogueIndex) const;  // first style named exactly as its Style
    void sortDialogues();                               // by Start, then renumbered
    void copyExtraToOthers(const AssDialogue& source, bool withTransform);

private:
    using AssHandle<DocumentData>::AssHandle;
};

}  // namespace morvanta::ass
