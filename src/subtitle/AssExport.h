#pragma once
// Writes an ASS document as the text of an ASS script (v4.00+), UTF-8.
//
// Style and dialogue lines start with a line feed. Commas, CR and LF cannot leave the fields they
// belong to: in the non-Text fields commas become ";" (the same in a style's Name and a dialogue's
// Style, so references still match) and CR/LF are removed; in Text, LF becomes "\N" and CR is dropped.

#include <cstdint>
#include <string>

#include "subtitle/AssDocument.h"

namespace morvanta::ass {

std::string document_format(const AssDocument& document);  // "" with neither styles nor dialogues
// Writes document_format's text; true only when the whole file was written.
bool document_export(const AssDocument& document, const std::string& path);

std::string script_info_format(AssSize playSize);
const std::string& styles_header();
std::string style_format(const AssStyle& style);
void style_format_into(const AssStyle& style, std::string& out);
const std::string& events_header();
// `style` is the style that goes with the dialogue (may be null); its data is not written.
std::string dialogue_format(const AssDialogue& dialogue, const AssStyle& style);
void dialogue_format_into(const AssDialogue& dialogue, std::string& out, const AssStyle& style);
std::string time_format(std::uint64_t milliseconds);  // "H:MM:SS.CC"
void append_escaped_text(std::string& out, const std::string& text);
// A dialogue line from 0:00:00.00 to 1:00:00.00 ending in the comma before Text; the caller appends
// the text. An empty style name means the dialogue's own.
std::string probe_dialogue_format(const AssDialogue& dialogue, const std::string& styleName);

}  // namespace morvanta::ass
