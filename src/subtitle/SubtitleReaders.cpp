/*
 * Turns SRT, LRC and ASS/SSA input, from a file or from memory, into an AssDocument. SRT and LRC
 * are parsed here line by line onto a fixed canvas; ASS and SSA text is first patched, then read
 * by libass, and the resulting track is copied style by style and event by event. The last three
 * letters of a path, or a type code for text in memory, choose the reader, and an unknown one
 * gives a null document. The documents the readers build pass through finishStyles, so that
 * dialogues have a style to fall back on. The two converters at the end also sort the document
 * before they export it.
 */
#include "subtitle/SubtitleReaders.h"

#include <ass/ass.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/CLog.h"
#include "subtitle/AssExport.h"
#include "subtitle/TextDecoding.h"

namespace morvanta::ass {
namespace {

// SRT and LRC carry no resolution of their own, so their documents get this canvas; the default
// font size in finishStyles is measured against it.
constexpr std::int32_t kReaderWidth = 1920;
constexpr std::int32_t kReaderHeight = 1080;

// The key by which parse_file and readForConversion choose a reader: "Song.SRT" gives "srt". The
// dot is not looked at, and a path shorter than three bytes gives an empty string, which matches
// no reader.
std::string lastThree(const std::string& path) {
    if (path.size() < 3) {
        return {};
    }
    std::string ending = path.substr(path.size() - 3);
    for (char& c : ending) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ending;
}

// A line without CR and LF; false for a line to skip (empty, or starting with a zero byte).
bool cleanLine(std::string& line) {
    // Text handed over in memory may still have CRLF breaks, and getline leaves the CR at the end
    // of the line.
    line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }), line.end());
    return !line.empty() && line[0] != '\0';
}

struct TextLine {
    std::string text;
    bool afterBlank = false;  // an empty line came before it
};

// Splits the whole input before any parsing, because read_srt has to look one line ahead. Skipped
// lines are not returned; they survive only as the afterBlank mark of the next kept line, and
// several in a row count as one. Each returned line has at least one character, which read_lrc
// relies on when it tests line[0].
std::vector<TextLine> readLines(std::istream& in) {
    std::vector<TextLine> lines;
    std::string line;
    bool first = true;
    bool blank = false;
    while (std::getline(in, line)) {
        if (first) {
            // A byte order mark can stand only at the very start; left in place it would keep the
            // first cue number or lyric tag from being recognised.
            StripUtf8Bom(line);
            first = false;
        }
        if (cleanLine(line)) {
            lines.push_back({line, blank});
            blank = false;
        } else {
            blank = true;
        }
    }
    return lines;
}

std::string trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// A cue number: decimal digits only (0 and leading zeros too), spaces around allowed.
bool isCueNumber(const std::string& line) {
    const std::string text = trimmed(line);
    // The same limit of nine digits as in the number reader below, so "1234567890" is taken for
    // text and not for a cue number.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Reads an optionally signed decimal of at most 9 digits after optional white space; `minus` (when
// given) tells whether a "-" came before the digits, which "-0" needs.
bool subtitleReadersReadNumber(const std::string& text, std::size_t& pos, long long& value, bool* minus = nullptr) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) != 0) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t digitsStart = pos;
    value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
        // Nine digits at most keep the value far from overflow in the time arithmetic of the
        // callers. A tenth digit makes the read fail instead of cutting the number short; `pos`
        // has moved on by then, so a caller cannot retry from it.
        if (pos - digitsStart >= 9) {
            return false;
        }
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == digitsStart) {
        return false;
    }
    value = negative ? -value : value;
    if (minus != nullptr) {
        *minus = negative;
    }
    return true;
}

// Matches `literal` at `pos` and steps past it. A space in the literal stands for any run of white
// space, also none, so " -->" accepts both "00:00:01 -->" and "00:00:01-->". On failure `pos` may
// already have moved past a part that matched.
bool expect(const std::string& text, std::size_t& pos, const char* literal) {
    for (const char* c = literal; *c != '\0'; ++c) {
        if (*c == ' ') {
            while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) != 0) {
                ++pos;
            }
            continue;
        }
        if (pos >= text.size() || text[pos] != *c) {
            return false;
        }
        ++pos;
    }
    return true;
}

// One time "H:M:S,ms", "H:M:S.ms" or "H:M:S" (no milliseconds) at `pos`. A minus sign before any
// of its numbers makes the whole time negative ("-0:00:04,567" is -4.567 s).
bool readSrtTime(const std::string& text, std::size_t& pos, std::int64_t& ms) {
    long long n[4] = {};
    bool negative = false;
    bool minus = false;
    for (int i = 0; i < 3; ++i) {
        if (!subtitleReadersReadNumber(text, pos, n[i], &minus) || (i < 2 && !expect(text, pos, ":"))) {
            return false;
        }
        negative = negative || minus;
    }
    if (pos < text.size() && (text[pos] == ',' || text[pos] == '.')) {
        ++pos;
        if (!subtitleReadersReadNumber(text, pos, n[3], &minus)) {
            return false;
        }
        negative = negative || minus;
    }
    // The sign was noted in `negative`, so the parts are made positive first and the sign is
    // applied once to the sum. Otherwise "-0:00:04,567" would add 567 to 4000 with mixed signs.
    for (long long& value : n) {
        value = value < 0 ? -value : value;
    }
    // "1:02:03,004" gives (3600 + 120 + 3) * 1000 + 4 = 3723004. Minutes and seconds are not held
    // below 60, so "0:90:00" is simply ninety minutes.
    ms = ((n[0] * 3600 + n[1] * 60 + n[2]) * 1000) + n[3];
    ms = negative ? -ms : ms;
    return true;
}

// "start --> end" (each as readSrtTime reads it); anything after the end time is ignored.
bool parseSrtTimes(const std::string& line, std::int64_t& start, std::int64_t& end) {
    std::size_t pos = 0;
    // A failed parse may still have written `start`, and `end` too, so the two are to be used only
    // after a true result.
    return readSrtTime(line, pos, start) && expect(line, pos, " -->") && readSrtTime(line, pos, end);
}

// Last step on the styles of a document: one without styles gets a single style of size 48, then
// ensureDefaultStyle runs in either case. It has to come after the styles of the input were
// appended, or the count would be zero for a script that brings its own.
void finishStyles(AssDocument& document) {
    if (document.styleCount() == 0) {
        AssStyle style = AssStyle::create();
        style.setFontsize(48.0f);
        document.appendStyle(style);
    }
    document.ensureDefaultStyle();
}

// One lyric time tag "mm:ss", "mm:ss.xx" or "mm:ss.xxx"; nullopt for anything else.
std::optional<std::int64_t> parseLrcTime(const std::string& tag) {
    long long numbers[3] = {0, 0, 0};
    int count = 0;
    std::size_t pos = 0;
    while (pos < tag.size()) {
        if (count == 3) {
            return std::nullopt;
        }
        const std::size_t start = pos;
        long long value = 0;
        while (pos < tag.size() && std::isdigit(static_cast<unsigned char>(tag[pos])) != 0) {
            if (pos - start >= 9) {
                return std::nullopt;
            }
            value = value * 10 + (tag[pos] - '0');
            ++pos;
        }
        if (pos == start) {
            return std::nullopt;
        }
        numbers[count++] = value;
        if (pos < tag.size()) {
            // Both separators are accepted in both places, so "00:12:34" reads the same as
            // "00:12.34".
            if (tag[pos] != ':' && tag[pos] != '.') {
                return std::nullopt;
            }
            ++pos;
        }
    }
    // The length of the tag tells the unit of the fraction: nine characters, as in "01:02.345",
    // mean milliseconds and give 62345; the eight of "01:02.34" mean hundredths and give 60000 +
    // 2000 + 340 = 62340. Without a fraction the third number is 0 and the factor does not matter.
    const long long fraction = tag.size() == 9 ? numbers[2] : numbers[2] * 10;
    return numbers[0] * 60000 + numbers[1] * 1000 + fraction;
}

// One entry per time stamp, so a repeated lyric such as "[00:10.00][00:50.00]la" makes two entries
// that share one text.
struct LrcEntry {
    std::int64_t time = 0;
    std::size_t text = 0;  // index into the shared texts
};

std::string readBytes(const std::string& path) {
    std::string bytes;
    ReadSubtitleFile(path, bytes);
    // Makes lone CR line breaks visible to getline, which splits at LF only.
    std::replace(bytes.begin(), bytes.end(), '\r', '\n');
    return bytes;
}

// The length is tested first because a view has no terminating zero and strncasecmp could
// otherwise read past its end.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The result points into the text it was given, and prepareAssScript relies on that to compute a
// position in the script from it. CR is dropped as well, since the script is cut at LF only.
std::string_view trimmedView(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// "H:MM:SS:cc": a time whose centiseconds follow a colon; the index of that colon, else npos.
std::size_t colonBeforeCentiseconds(std::string_view field) {
    field = trimmedView(field);
    int groups = 0;
    std::size_t lastColon = std::string_view::npos;
    std::size_t pos = 0;
    while (pos < field.size()) {
        const std::size_t digits = pos;
        while (pos < field.size() && std::isdigit(static_cast<unsigned char>(field[pos])) != 0) {
            ++pos;
        }
        if (pos == digits) {
            return std::string_view::npos;
        }
        ++groups;
        if (pos == field.size()) {
            break;
        }
        if (field[pos] != ':') {
            return std::string_view::npos;
        }
        lastColon = pos;
        ++pos;
    }
    // Four groups of digits are needed: "0:01:02:50" gives 7, while "0:01:02" has three groups and
    // "0:01:02.50" stops at the dot. The index counts from the first character after leading
    // blanks, not from the start of the field passed in.
    return groups == 4 ? lastColon : std::string_view::npos;
}

// The script as libass should read it. Times written "H:MM:SS:cc" get a "." before the
// centiseconds (libass reads them as 0 otherwise), and a script with neither a styles section nor
// a "ScriptType" line is given one (libass refuses its events otherwise; they take the built-in
// default style, as in the other readers of such files).
std::string prepareAssScript(std::string text) {
    bool hasStyles = false;
    bool hasScriptType = false;
    bool ssaEvents = false;
    std::size_t scriptInfoEnd = std::string::npos;  // just past the "[Script Info]" line
    enum class Section { Other, Info, Events } section = Section::Other;
    // Columns of the times when no Format line comes before the dialogues: layer, start, end.
    int startField = 1;
    int endField = 2;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        lineEnd = lineEnd == std::string::npos ? text.size() : lineEnd;
        const std::string_view line = trimmedView(std::string_view(text).substr(lineStart, lineEnd - lineStart));
        if (!line.empty() && line.front() == '[') {
            section = Section::Other;
            if (startsWithNoCase(line, "[Script Info]")) {
                section = Section::Info;
                scriptInfoEnd = lineEnd == text.size() ? lineEnd : lineEnd + 1;
            } else if (startsWithNoCase(line, "[Events]")) {
                section = Section::Events;
            } else if (startsWithNoCase(line, "[V4+ Styles]") || startsWithNoCase(line, "[V4 Styles]")) {
                hasStyles = true;
            }
        } else if (section == Section::Info && startsWithNoCase(line, "ScriptType:")) {
            hasScriptType = true;
        } else if (section == Section::Events && startsWithNoCase(line, "Format:")) {
            // A Format line replaces the assumed columns. A time column it does not name stays at
            // -1 and is never touched; when both are missing, the field loop of the dialogue lines
            // does not run at all.
            startField = -1;
            endField = -1;
            int index = 0;
            std::string_view rest = line.substr(7);
            // Events whose first column is "Marked" follow the older SSA layout, which decides the
            // ScriptType written at the end.
            ssaEvents = startsWithNoCase(trimmedView(rest), "Marked");
            while (true) {
                const std::size_t comma = rest.find(',');
                const std::string_view name = trimmedView(rest.substr(0, comma));
                // startsWithNoCase tests a prefix only; the size makes it the whole column name,
                // so that "Starting" does not count as "Start".
                if (name.size() == 5 && startsWithNoCase(name, "Start")) {
                    startField = index;
                } else if (name.size() == 3 && startsWithNoCase(name, "End")) {
                    endField = index;
                }
                if (comma == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(comma + 1);
                ++index;
            }
        } else if (section == Section::Events && startsWithNoCase(line, "Dialogue:")) {
            // Fields are counted from the first character after "Dialogue:"; the text (the last
            // field) may hold commas, but the times come well before it.
            const std::size_t fieldsStart = static_cast<std::size_t>(line.data() - text.data()) + 9;
            int index = 0;
            std::size_t fieldStart = fieldsStart;
            const int lastTimeField = std::max(startField, endField);
            while (index <= lastTimeField && fieldStart <= lineEnd) {
                std::size_t comma = text.find(',', fieldStart);
                // The search runs over the whole script, so a comma found beyond this line is cut
                // back to the line's end, which also ends the loop.
                comma = comma == std::string::npos || comma > lineEnd ? lineEnd : comma;
                if (index == startField || index == endField) {
                    const std::string_view field = std::string_view(text).substr(fieldStart, comma - fieldStart);
                    const std::size_t colon = colonBeforeCentiseconds(field);
                    if (colon != std::string_view::npos) {
                        const std::size_t lead = field.find_first_not_of(" \t\r");
                        // `colon` counts from the trimmed field, so the leading blanks are added
                        // back: in " 0:01:02:50" the lead is 1 and the colon is at 7, which
                        // changes character 8 of the field. One character replaces another, so the
                        // views and positions taken from the text stay valid.
                        text[fieldStart + lead + colon] = '.';
                    }
                }
                if (comma == lineEnd) {
                    break;
                }
                fieldStart = comma + 1;
                ++index;
            }
        }
        lineStart = lineEnd + 1;
    }
    // The insertion waits until the scan is over because it shifts all positions behind it. A
    // script with its own [Script Info] gets the line right below that heading; any other gets a
    // whole section in front.
    if (!hasStyles && !hasScriptType) {
        const std::string type = ssaEvents ? "ScriptType: v4.00\n" : "ScriptType: v4.00+\n";
        if (scriptInfoEnd != std::string::npos) {
            text.insert(scriptInfoEnd, type);
        } else {
            text.insert(0, "[Script Info]\n" + type + "\n");
        }
    }
    return text;
}

}  // namespace

// A small state machine over the lines: a number, a time line, then text lines until the next cue.
// A damaged cue costs only itself, because reading goes on at the next number or time line. Input
// without any cue still gives a document, one with styles and no dialogues.
AssDocument read_srt(std::istream& in) {
    AssDocument document = AssDocument::create(kReaderWidth, kReaderHeight);
    const std::vector<TextLine> lines = readLines(in);
    // A time line starts a cue wherever it stands; the number line before it is optional.
    enum class State { Number, Time, Text } state = State::Number;
    bool keep = false;  // the current cue was kept (its text lines go to it)
    std::int64_t start = 0;
    std::int64_t end = 0;
    const auto beginCue = [&](const std::string& line) {
        state = State::Text;
        // Negative times become 0; a cue that then ends before or as it starts shows nothing.
        const bool clamped = start < 0 || end < 0;
        start = std::max<std::int64_t>(0, start);
        end = std::max<std::int64_t>(0, end);
        // The test applies only to a cue that had a negative time: -500 to 1500 becomes 0 to 1500
        // and stays, -4567 to -1000 becomes 0 to 0 and is dropped. The state is Text in both
        // cases, so the text lines of a dropped cue are passed over quietly instead of being
        // reported as bad numbers.
        keep = !clamped || end > start;
        if (!keep) {
            FW_LOG(LOG_WARN, "subtitle: cue ends before it starts, dropped: %s", line.c_str());
            return;
        }
        AssDialogue dialogue = AssDialogue::create();
        dialogue.setStart(start);
        dialogue.setEnd(end);
        document.appendDialogue(dialogue);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i].text;
        // Tested before the state is looked at, so a cue whose number is missing or damaged still
        // starts here. A failed test may change `start` and `end`, which does no harm: beginCue
        // runs only right after a successful one.
        if (parseSrtTimes(line, start, end)) {
            beginCue(line);
            continue;
        }
        switch (state) {
            case State::Number:
                if (isCueNumber(line)) {
                    state = State::Time;
                } else {
                    std::fprintf(stderr, "bad line number: %s\n", line.c_str());
                }
                break;
            case State::Time:
                FW_LOG(LOG_WARN, "subtitle: bad timestamp, cue dropped: %s", line.c_str());
                std::fprintf(stderr, "bad timestamp: %s\n", line.c_str());
                // The number was not followed by a time, so its cue is given up; lines up to the
                // next number or time line are then reported and skipped.
                state = State::Number;
                break;
            case State::Text:
                // A number after an empty line starts the next cue; a bare number inside a cue's
                // text ("2019") does only when a time line follows it.
                if (isCueNumber(line) &&
                    (lines[i].afterBlank || (i + 1 < lines.size() && parseSrtTimes(lines[i + 1].text, start, end)))) {
                    state = State::Time;
                } else if (keep) {
                    // The cue being filled is the last one appended. Its lines are joined by the
                    // ASS line break, so "Hello" and "World" become "Hello\NWorld"; the first line
                    // finds the text empty and gets no break in front. Text that goes on after an
                    // empty line joins the same cue.
                    AssDialogue dialogue = document.lastDialogue();
                    std::u16string text = dialogue.Text();
                    if (!text.empty()) {
                        text += u"\\N";
                    }
                    text += Utf8ToUtf16(line);
                    dialogue.setText(text);
                }
                break;
        }
    }
    finishStyles(document);
    return document;
}

// Works in two passes: the lines are first collected as stamps and texts, then turned into
// dialogues. The offset can therefore stand anywhere in the file and still apply to every lyric.
// LRC gives start times only, so the ends are derived after sorting.
AssDocument read_lrc(std::istream& in) {
    std::vector<std::string> texts;
    std::vector<LrcEntry> entries;
    std::int64_t offset = 0;
    bool haveOffset = false;
    for (const TextLine& textLine : readLines(in)) {
        const std::string& line = textLine.text;
        if (line[0] != '[') {
            continue;
        }
        // The line's stamps are its leading tags (blanks between them allowed); the lyric is all
        // that follows them, brackets included ("[00:12.00]a[hg:blue]b[/hg]").
        std::vector<std::int64_t> times;
        std::size_t pos = 0;
        const auto skipBlanks = [&] {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
                ++pos;
            }
        };
        while (pos < line.size() && line[pos] == '[') {
            const std::size_t close = line.find(']', pos);
            if (close == std::string::npos) {
                break;
            }
            const std::string tag = line.substr(pos + 1, close - pos - 1);
            if (!haveOffset && tag.size() >= 7 && strncasecmp(tag.c_str(), "offset:", 7) == 0) {
                std::size_t at = 7;
                long long value = 0;
                // The first offset tag counts, even when its number cannot be read; the offset is
                // then 0 and later offset tags are ignored.
                offset = subtitleReadersReadNumber(tag, at, value) ? value : 0;
                haveOffset = true;
                pos = close + 1;
                break;
            }
            if (tag.empty() || std::isdigit(static_cast<unsigned char>(tag[0])) == 0) {
                break;  // a metadata tag ("[ti:...]"), or markup that begins the lyric
            }
            const std::optional<std::int64_t> time = parseLrcTime(tag);
            // Stamps beyond the limit, and tags that begin with a digit but are no time, are still
            // stepped over, so they do not show up in the lyric.
            if (time && times.size() < static_cast<std::size_t>(kMaxLrcTagsPerLine)) {
                times.push_back(*time);
            }
            pos = close + 1;
            skipBlanks();
        }
        if (times.empty()) {
            continue;
        }
        // An empty lyric is kept too: a line with nothing but "[00:15.00]" becomes a dialogue
        // without text, and its start ends the lyric before it.
        texts.push_back(line.substr(pos));
        for (const std::int64_t time : times) {
            entries.push_back({time, texts.size() - 1});
        }
    }
    if (entries.empty()) {
        return {};
    }
    AssDocument document = AssDocument::create(kReaderWidth, kReaderHeight);
    for (const LrcEntry& entry : entries) {
        AssDialogue dialogue = AssDialogue::create();
        // A stamp that the offset moves below zero starts at 0.
        dialogue.setStart(std::max<std::int64_t>(0, entry.time + offset));
        dialogue.setTextUtf8(texts[entry.text]);
        document.appendDialogue(dialogue);
    }
    finishStyles(document);
    // Lines with several stamps put their entries out of time order, and the loop below takes each
    // end from the following dialogue, so sorting must come first.
    document.sortDialogues();
    const auto& dialogues = document.dialogues();
    for (std::size_t i = 0; i + 1 < dialogues.size(); ++i) {
        const std::int64_t next = dialogues[i + 1].Start();
        // A lyric ends one millisecond before the next begins: starts at 12000 and 15500 give the
        // first an end of 15499. A next start of 0 would give -1, so 0 is used.
        AssDialogue(dialogues[i]).setEnd(next == 0 ? 0 : next - 1);
    }
    AssDialogue lastOne = document.lastDialogue();
    // Nothing follows the last lyric to end it, so it is shown for two seconds. There is a last
    // dialogue because an input without entries has returned above.
    lastOne.setEnd(lastOne.Start() + 2000);
    document.ensureDefaultStyle();
    return document;
}

AssDocument load_srt_file(const std::string& path) {
    std::istringstream in(readBytes(path));
    return read_srt(in);
}

AssDocument load_lrc_file(const std::string& path) {
    std::istringstream in(readBytes(path));
    return read_lrc(in);
}

// Message callback for libass, whose levels grow with verbosity. Only 0 and 1, fatal messages and
// errors, reach stderr; vsnprintf cuts a message to the 1023 characters that fit.
void libass_message(int level, const char* format, va_list args, void* /*data*/) {
    if (level > 6) {
        return;
    }
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    if (level <= 1) {
        std::fprintf(stderr, "libass: %s\n", buffer);
    }
}

// Reads a whole ASS or SSA script through a libass library instance that lives only for this call.
// Null, empty or oversized input is turned away before anything is copied, and a track that libass
// cannot make ends as a null document.
AssDocument load_ass_memory(const char* text, std::size_t length) {
    if (text == nullptr || length == 0 || length > kMaxSubtitleFileBytes) {
        if (length > kMaxSubtitleFileBytes) {
            FW_LOG(LOG_WARN, "subtitle text refused, larger than %ju bytes", kMaxSubtitleFileBytes);
        }
        return {};
    }
    // A private copy, since the patching changes the text and ass_read_memory takes a buffer that
    // is not const.
    std::string copy(text, length);
    StripUtf8Bom(copy);
    copy = prepareAssScript(std::move(copy));
    ASS_Library* library = ass_library_init();
    if (library == nullptr) {
        return {};
    }
    // Installed before the read, so that messages about the script itself already go through it.
    ass_set_message_cb(library, &libass_message, nullptr);
    ASS_Track* track = ass_read_memory(library, copy.data(), copy.size(), nullptr);
    // The document is built while the track still exists, because names and texts are read from
    // the track's own strings. The track then has to be freed before the library it came from.
    AssDocument document = track_to_document(track);
    if (track != nullptr) {
        ass_free_track(track);
    }
    ass_library_done(library);
    return document;
}

AssDocument load_ass_file(const std::string& path) {
    std::string bytes;
    if (!ReadSubtitleFile(path, bytes)) {
        return {};
    }
    return load_ass_memory(bytes.data(), bytes.size());
}

namespace {

// libass resolves a style name to the last style of that name (its own built-in "Default" comes
// first and is overridden by a file's "Default"); the document keeps only that one, so looking a
// dialogue's style up by name finds the style libass renders it with.
bool shadowedByLaterStyle(const ass_track* track, int index) {
    const char* name = track->styles[index].Name;
    for (int later = index + 1; later < track->n_styles; ++later) {
        const char* other = track->styles[later].Name;
        // A later style below size 1 does not count, as track_to_document leaves it out; if it
        // did, both styles would be dropped and the name would be lost.
        if (track->styles[later].FontSize >= 1 &&
            ((name == nullptr && other == nullptr) || (name != nullptr && other != nullptr && std::strcmp(name, other) == 0))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Fills in a missing script resolution the way libass does, with zero and negative values taken as
// missing. Neither side gives 384x288; a single side is completed to 4:3, so a width of 640 gives
// 480 and a height of 720 gives 960, except that 1280 and 1024 belong together.
AssSize script_play_resolution(int playResX, int playResY) {
    // 64 bits, because y * 4 can exceed the 32-bit range; `narrow` brings the result back and
    // keeps it at 1 or more, as a width of 1 would otherwise give a height of 0.
    const std::int64_t x = std::max(playResX, 0);
    const std::int64_t y = std::max(playResY, 0);
    const auto narrow = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1, std::numeric_limits<std::int32_t>::max()));
    };
    if (x == 0 && y == 0) {
        return {384, 288};
    }
    if (y == 0) {
        return {narrow(x), x == 1280 ? 1024 : narrow(x * 3 / 4)};
    }
    if (x == 0) {
        return {y == 1024 ? 1280 : narrow(y * 4 / 3), narrow(y)};
    }
    return {narrow(x), narrow(y)};
}

// Copies a libass track into a document that no longer needs it. Styles come first, then events in
// the track's order. The track may be null, and one without events gives a null document even if
// it has styles.
AssDocument track_to_document(const ass_track* track) {
    if (track == nullptr || track->n_events <= 0) {
        return {};
    }
    AssDocument document = AssDocument::create(script_play_resolution(track->PlayResX, track->PlayResY));
    for (int i = 0; i < track->n_styles; ++i) {
        const ASS_Style& in = track->styles[i];
        if (debugTracesEnabled()) {
            std::fprintf(stderr, "find style: %s, fontname: %s, fontsize:%.0f\n", in.Name ? in.Name : "",
                         in.FontName ? in.FontName : "", in.FontSize);
        }
        // Written as a negated comparison so that a size that is not a number is left out too.
        if (!(in.FontSize >= 1) || shadowedByLaterStyle(track, i)) {
            continue;
        }
        AssStyle style = AssStyle::create();
        if (in.Name != nullptr) {
            style.setName(in.Name);
        }
        if (in.FontName != nullptr) {
            style.setFontname(in.FontName);
        }
        style.setFontsize(static_cast<float>(std::min(in.FontSize, 1e6)));
        // libass packs a colour as RRGGBBAA with 0 as opaque, the reverse of the alpha passed on
        // here: 0xFF000080 is red 255, green 0, blue 0 and alpha 255 - 128 = 127.
        const auto colour = [](std::uint32_t rgba) {
            return packArgb(static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xFF),
                            static_cast<int>((rgba >> 8) & 0xFF), 255 - static_cast<int>(rgba & 0xFF));
        };
        style.setPrimaryColour(colour(in.PrimaryColour));
        style.setSecondaryColour(colour(in.SecondaryColour));
        style.setOutlineColour(colour(in.OutlineColour));
        style.setBackColour(colour(in.BackColour));
        style.setBold(in.Bold != 0);
        style.setItalic(in.Italic != 0);
        style.setUnderline(in.Underline != 0);
        style.setStrikeOut(in.StrikeOut != 0);
        // Clamped first, since converting a double outside the range of the integer is undefined
        // in C++. Fractions are cut off: a spacing of 1.7 becomes 1.
        const auto toInt = [](double value) {
            return static_cast<std::int32_t>(std::clamp(value, -1e9, 1e9));
        };
        // libass holds the scale as a factor, the style as a percentage: 1.0 becomes 100.
        style.setScale(toInt(in.ScaleX * 100), toInt(in.ScaleY * 100));
        style.setSpacing(toInt(in.Spacing));
        style.setAngle(toInt(in.Angle));
        style.setBorderStyle(in.BorderStyle);
        style.setOutline(static_cast<float>(std::clamp(in.Outline, -1e6, 1e6)));
        style.setShadow(static_cast<float>(std::clamp(in.Shadow, -1e6, 1e6)));
        // The low two bits hold left, centre or right as 1 to 3; adding 3 for the middle and 6 for
        // the top gives the numeric keypad layout of ASS. Centre with VALIGN_TOP is 2 + 6 = 8,
        // centre at the bottom stays 2.
        const int horizontal = in.Alignment & 3;
        const int vertical = (in.Alignment & VALIGN_TOP) != 0 ? 6 : (in.Alignment & VALIGN_CENTER) != 0 ? 3 : 0;
        style.setAlignment(horizontal + vertical);
        style.setMarginL(in.MarginL);
        style.setMarginR(in.MarginR);
        style.setMarginV(in.MarginV);
        style.setEncoding(in.Encoding);
        document.appendStyle(style);
    }
    for (int i = 0; i < track->n_events; ++i) {
        const ASS_Event& in = track->events[i];
        AssDialogue dialogue = AssDialogue::create();
        dialogue.setLayer(in.Layer);
        dialogue.setStart(in.Start);
        // A libass event stores a duration, not an end: a start of 1000 and a duration of 2500 end
        // at 3500.
        dialogue.setEnd(in.Start + in.Duration);
        if (in.Name != nullptr) {
            dialogue.setName(in.Name);
        }
        // The event's style by its name in the track; a style that was left out (size below 1) or
        // an index outside the track gives "Default".
        if (in.Style >= 0 && in.Style < track->n_styles && track->styles[in.Style].Name != nullptr &&
            track->styles[in.Style].FontSize >= 1) {
            dialogue.setStyle(track->styles[in.Style].Name);
        }
        dialogue.setMarginL(in.MarginL);
        dialogue.setMarginR(in.MarginR);
        dialogue.setMarginV(in.MarginV);
        dialogue.setEffect(in.Effect != nullptr ? in.Effect : "");
        if (in.Text != nullptr) {
            dialogue.setTextUtf8(in.Text);
        }
        document.appendDialogue(dialogue);
    }
    finishStyles(document);
    return document;
}

AssDocument parse_file(const std::string& path) {
    const std::string ending = lastThree(path);
    if (ending == "srt") {
        return load_srt_file(path);
    }
    if (ending == "lrc") {
        return load_lrc_file(path);
    }
    if (ending == "ass" || ending == "ssa") {
        return load_ass_file(path);
    }
    return {};
}

AssDocument AssDocument::fromFile(const std::string& path) {
    return parse_file(path);
}

AssDocument AssDocument::fromText(const std::string& text, int type) {
    return fromText(text.c_str(), text.size(), type);
}

// ASS text goes on with its full length, where load_ass_memory checks the size; SRT and LRC text
// ends at the first zero byte or at `length`, whichever comes first, so a buffer with zero padding
// is fine.
AssDocument AssDocument::fromText(const char* text, std::size_t length, int type) {
    if (text == nullptr) {
        return {};
    }
    if (type == kAssTextAss) {
        return load_ass_memory(text, length);
    }
    if (type != kAssTextSrt && type != kAssTextLrc) {
        return {};
    }
    std::istringstream in{std::string(text, strnlen(text, length))};
    return type == kAssTextSrt ? read_srt(in) : read_lrc(in);
}

namespace {

// Chooses the reader by ending as parse_file does, then sorts the dialogues, which parse_file
// leaves to its callers. An unknown ending leaves the document null, and it is not sorted then.
AssDocument readForConversion(const std::string& inputPath) {
    const std::string ending = lastThree(inputPath);
    AssDocument document;
    if (ending == "srt") {
        document = load_srt_file(inputPath);
    } else if (ending == "ass" || ending == "ssa") {
        document = load_ass_file(inputPath);
    } else if (ending == "lrc") {
        document = load_lrc_file(inputPath);
    }
    if (!document.isNull()) {
        document.sortDialogues();
    }
    return document;
}

}  // namespace

// True only when the input gave a document and the export of it succeeded.
bool convert_subtitle_to_ass_file(const std::string& inputPath, const std::string& outputPath) {
    if (inputPath.empty() || outputPath.empty()) {
        std::fprintf(stderr, "bad path.\n");
        return false;
    }
    const AssDocument document = readForConversion(inputPath);
    return !document.isNull() && document_export(document, outputPath);
}

// An empty string stands for each failure: an empty path, an unknown ending or input that gives no
// document.
std::string convert_subtitle_to_ass_text(const std::string& inputPath) {
    if (inputPath.empty()) {
        std::fprintf(stderr, "bad path.\n");
        return {};
    }
    const AssDocument document = readForConversion(inputPath);
    return document.isNull() ? std::string() : document_format(document);
}

}  // namespace morvanta::ass
