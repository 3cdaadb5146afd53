/*
 * Turns a document into script text by appending to a single string: script info, then the style
 * block, then the event block. The style and dialogue writers each begin their line with a line
 * feed, so the block headers end without one. Field order in those writers has to match the Format
 * lines in styles_header and events_header, because a reader assigns values by position.
 * document_export passes the finished text to the file writer.
 */
#include "subtitle/AssExport.h"

#include <fmt/format.h>

#include <iterator>

#include "base/FileUtil.h"
#include "subtitle/TextDecoding.h"

namespace morvanta::ass {
namespace {

// A non-Text field: commas would start a new field and line ends a new line.
void appendField(std::string& out, const std::string& field) {
    // Works byte by byte, which is fine for UTF-8 because bytes of multi-byte characters never
    // equal a comma, CR or LF. "a,b" becomes "a;b".
    for (char c : field) {
        if (c == ',') {
            out.push_back(';');
        } else if (c != '\n' && c != '\r') {
            out.push_back(c);
        }
    }
}

void appendColour(std::string& out, AssColor color) {
    fmt::format_to(std::back_inserter(out), "&H{:02X}{:02X}{:02X}{:02X}", 255 - colorAlpha(color), colorBlue(color),
                   colorGreen(color), colorRed(color));
}

// Writes the fields up to and including the comma before Text, so a caller can append the text
// directly. Style, Name and Effect go through appendField, since a stray comma there would shift
// the fields after it.
void appendDialogueHead(std::string& out, const DialogueData& d, std::uint64_t start, std::uint64_t end,
                        const std::string& styleName) {
    out += "\nDialogue: ";
    fmt::format_to(std::back_inserter(out), "{},{},{},", d.Layer, time_format(start), time_format(end));
    appendField(out, styleName);
    out.push_back(',');
    appendField(out, d.Name);
    fmt::format_to(std::back_inserter(out), ",{},{},{},", d.MarginL, d.MarginR, d.MarginV);
    appendField(out, d.Effect);
    out.push_back(',');
}

// A negative time becomes 0; a plain cast to unsigned would turn -1 into an enormous time.
std::uint64_t msOf(std::int64_t value) {
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace

// Hundredths are cut, not rounded: 3725678 ms gives 1 hour, 125 / 60 = 2 minutes, 3725 % 60 = 5
// seconds and 678 / 10 = 67, so "1:02:05.67".
std::string time_format(std::uint64_t ms) {
    return fmt::format("{}:{:02}:{:02}.{:02}", ms / 3600000, (ms / 1000 % 3600) / 60, ms / 1000 % 60, (ms % 1000) / 10);
}

void append_escaped_text(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '\n') {
            out += "\\N";
        } else if (c != '\r') {
            out.push_back(c);
        }
    }
}

std::string script_info_format(AssSize playSize) {
    return fmt::format(
        "[Script Info]\nPlayResX: {}\nPlayResY: {}\nTitle: untitle\nOriginal Translation:\n"
        "Update Details: nothing\nScriptType: v4.00+\nTimer: 100.0000\nSynch Point:\nWrapStyle: 0\n"
        "ScaledBorderAndShadow: yes\n\n",
        playSize.width, playSize.height);
}

const std::string& styles_header() {
    static const std::string header =
        "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
        "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding";
    return header;
}

const std::string& events_header() {
    static const std::string header =
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text";
    return header;
}

void style_format_into(const AssStyle& style, std::string& out) {
    const StyleData& s = *style.get();
    out += "\nStyle: ";
    appendField(out, s.Name);
    out.push_back(',');
    appendField(out, s.Fontname);
    fmt::format_to(std::back_inserter(out), ",{},", s.Fontsize);
    // A comma follows the last colour too, so the format string below starts directly with Bold.
    for (AssColor colour : {s.PrimaryColour, s.SecondaryColour, s.OutlineColour, s.BackColour}) {
        appendColour(out, colour);
        out.push_back(',');
    }
    // These sixteen values complete the Format line, from Bold to Encoding. The scales are written
    // as whole numbers, dropping a fraction.
    fmt::format_to(std::back_inserter(out), "{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}", s.Bold ? 1 : 0,
                   s.Italic ? 1 : 0, s.Underline ? 1 : 0, s.StrikeOut ? 1 : 0, static_cast<std::uint32_t>(s.ScaleX),
                   static_cast<std::uint32_t>(s.ScaleY), s.Spacing, s.Angle, s.BorderStyle, s.Outline, s.Shadow,
                   s.Alignment, s.MarginL, s.MarginR, s.MarginV, s.Encoding);
}

std::string style_format(const AssStyle& style) {
    std::string out;
    style_format_into(style, out);
    return out;
}

void dialogue_format_into(const AssDialogue& dialogue, std::string& out, const AssStyle& /*style*/) {
    const DialogueData& d = *dialogue.get();
    appendDialogueHead(out, d, msOf(d.Start), msOf(d.End), d.Style);
    // The look is written as fmtText currently holds it, not rebuilt from the other extra fields,
    // and it precedes Text so its overrides apply from the first character.
    out += d.extra.fmtText;
    append_escaped_text(out, Utf16ToUtf8(d.Text));
}

std::string dialogue_format(const AssDialogue& dialogue, const AssStyle& style) {
    std::string out;
    dialogue_format_into(dialogue, out, style);
    return out;
}

std::string probe_dialogue_format(const AssDialogue& dialogue, const std::string& styleName) {
    const DialogueData& d = *dialogue.get();
    std::string out;
    // fmtText is left out along with Text, so the dialogue's look is present only if the caller
    // appends it.
    appendDialogueHead(out, d, 0, 3600000, styleName.empty() ? d.Style : styleName);
    return out;
}

std::string document_format(const AssDocument& document) {
    // The null test comes first because the counts read through the handle.
    if (document.isNull() || (document.styleCount() == 0 && document.dialogueCount() == 0)) {
        return {};
    }
    std::string out;
    // Reserves 2048 bytes per dialogue to limit reallocation; longer lines still fit, as the
    // string grows.
    out.reserve(static_cast<std::size_t>(document.dialogueCount()) * 2048);
    out += script_info_format(document.playSize());
    if (document.styleCount() > 0) {
        out += styles_header();
        for (const AssStyle& style : document.styles()) {
            style_format_into(style, out);
        }
    }
    out += "\n\n";
    if (document.dialogueCount() > 0) {
        out += events_header();
        for (int i = 0; i < document.dialogueCount(); ++i) {
            AssStyle style = document.styleOfDialogue(i);
            if (style.isNull()) {
                style = document.style(0);  // may still be null: the line is written all the same
            }
            dialogue_format_into(document.dialogues()[static_cast<std::size_t>(i)], out, style);
        }
    }
    return out;
}

bool document_export(const AssDocument& document, const std::string& path) {
    // A document without styles and dialogues is not refused here: its empty text goes to the file
    // writer like any other.
    return WriteStringToFile(document_format(document), path);
}

}  // namespace morvanta::ass
