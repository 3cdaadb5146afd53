#pragma once
// Subtitle text in any character set becomes UTF-8, and the UTF-8/UTF-16 conversions of the subtitle
// library. Stateless free functions, safe on any thread.
//
// Well-formed UTF-8 that holds characters beyond 7 bits is taken as UTF-8; other text goes to the
// character-set detector. When it names no set, a set is assumed: the legacy set of the user's locale
// (LC_ALL, LC_CTYPE, LANG: its own set when that is not Unicode, else the code page of its language),
// else WINDOWS-1252, the first that reads the text whole; when neither does, the single-byte code page
// that reads it best as words of one script, bytes it does not define read as U+FFFD. ISO-8859-7 named
// for text that only Hebrew
// explains is read as WINDOWS-1255, and an ISO set named for text with bytes in the ISO sets' control
// range (0x80-0x9F) as its Windows sibling.
//
// Every detect-and-convert call reports a status:
//   0 success (already UTF-8, or converted)     -> the UTF-8 text
//   1 empty input (or a file that cannot be read, or one above kMaxSubtitleFileBytes) -> ""
//   2 no character set could be tried (no converter at all) -> the input bytes unchanged
//   3 the conversion stopped on an error        -> the part converted before the error
// A leading byte-order mark (U+FEFF) is removed from every successful result.

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvanta::ass {

// Subtitle files larger than this are refused (logged, read as empty).
inline constexpr std::uintmax_t kMaxSubtitleFileBytes = 32u * 1024u * 1024u;

// The character set a text was read in, and whether it was assumed because the detector could not
// name one.
struct TextCharset {
    std::string name;
    bool assumed = false;
};

std::string convert_buffer_to_utf8(const char* bytes, std::size_t length, int* status, TextCharset* read = nullptr);
std::string convert_string_to_utf8(const std::string& bytes, int* status, TextCharset* read = nullptr);
std::string convert_file_to_utf8(const std::string& path, int* status, TextCharset* read = nullptr);
std::string convert_file_to_utf8(const char* path, int* status, TextCharset* read = nullptr);
// Converts from the named character set (as iconv knows it) to UTF-8.
std::string _convert_text(const char* charset, const char* bytes, std::size_t length, int* status);

// Reads a whole subtitle file; false (with a log line for an oversized file) when it cannot be read
// or is larger than kMaxSubtitleFileBytes.
bool ReadSubtitleFile(const std::string& path, std::string& bytes);

// Removes a UTF-8 byte-order mark at the start of the text, if there is one.
void StripUtf8Bom(std::string& text);

// UTF-8 <-> UTF-16. Malformed UTF-8, lone surrogates and code points past U+10FFFF become U+FFFD;
// these never throw. A byte-order mark is converted like any other character.
std::string Utf16CharToUtf8(char16_t unit);
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);
std::u16string Utf8BytesToUtf16(const char* bytes, int length);

}  // namespace morvanta::ass
