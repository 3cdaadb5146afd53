/*
 * Screens LUT files before use and prepares the text of cube files for a reader. checkLutFile
 * loads a file and hands its text, with the lower-case extension, to checkLutText, which walks it
 * line by line and stops at the first problem. readerText is a separate step that refuses nothing
 * and only leaves out title lines in certain cube files. No state is kept between calls.
 */
#include "attr/lut/LutFileCheck.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "base/FileUtil.h"

namespace lut_files {

namespace {

// A decimal size with nothing after it; -1 when the token is no such number.
long parseSize(const std::string& token) {
    // Only digits pass, so signs and fractions give -1, which the caller's lower bound of 2
    // refuses along with an empty token.
    if (token.empty() || token.size() > 12 || token.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::strtol(token.c_str(), nullptr, 10);
}

// True when strtod reads the whole token (out-of-range values read as infinite).
bool readsAsNumber(const std::string& token, double& value) {
    errno = 0;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0') {
        return false;
    }
    // strtod may report ERANGE for underflow as well. The magnitude test separates the two: 1e999
    // becomes infinite, while 1e-999 keeps its tiny finite value.
    if (errno == ERANGE && std::fabs(value) > 1.0) {
        value = HUGE_VAL;
    }
    return true;
}

}  // namespace

// The extension must come in lower case without its dot. Size rules apply to "cube" alone; the
// finite-number rule applies to every format. reason is written only when the result is false.
bool checkLutText(const std::string& text, const std::string& extension, std::string& reason) {
    const bool cube = extension == "cube";
    long size1d = 0;
    long size3d = 0;
    long dataLines = 0;
    std::istringstream lines(text);
    std::string line;
    for (long number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string keyword;
        // Skipping here comes before the number scan, so a title containing the word "inf" is
        // accepted.
        if (!(words >> keyword) || keyword[0] == '#' || keyword == "TITLE") {
            continue;
        }
        if (cube && (keyword == "LUT_1D_SIZE" || keyword == "LUT_3D_SIZE")) {
            std::string value;
            words >> value;
            const bool is3d = keyword == "LUT_3D_SIZE";
            // A size line without a value leaves an empty token, which parses to -1 and is
            // refused. If a size is declared twice, the later one counts.
            const long size = parseSize(value);
            const long bound = is3d ? kMaxCubeSize3d : kMaxCubeSize1d;
            if (size < 2 || size > bound) {
                reason = keyword + " " + value + " is outside 2 to " + std::to_string(bound);
                return false;
            }
            (is3d ? size3d : size1d) = size;
            continue;
        }
        // A line whose first word is a number is a data line; on any line, a word that reads
        // wholly as a number ("nan" and "inf" do) must be finite.
        double value = 0.0;
        // Decided before the loop below, which reuses value for each word of the line.
        const bool data = readsAsNumber(keyword, value);
        std::istringstream tokens(line);
        for (std::string token; tokens >> token;) {
            if (readsAsNumber(token, value) && !std::isfinite(value)) {
                reason = "line " + std::to_string(number) + " holds the value " + token;
                return false;
            }
        }
        if (data) {
            ++dataLines;
        }
    }
    if (cube && (size1d > 0 || size3d > 0)) {
        // An undeclared size adds 0. A 1D size of 1024 with a 3D size of 33 expects 1024 + 35937 =
        // 36961 data lines. A cube text that declares neither size skips this count.
        const long expected = size1d + size3d * size3d * size3d;
        if (dataLines != expected) {
            reason = "the file declares " + std::to_string(expected) + " entries and holds " +
                     std::to_string(dataLines);
            return false;
        }
    }
    return true;
}

std::string readerText(const std::string& text, const std::string& extension) {
    if (extension != "cube") {
        return text;
    }
    // The first word of each line, with where the line starts and ends (its line feed included).
    struct Line {
        size_t start;
        size_t end;
        std::string keyword;
    };
    std::vector<Line> lines;
    bool title = false;
    bool ranges = false;
    bool size1d = false;
    bool size3d = false;
    for (size_t start = 0; start < text.size();) {
        const size_t feed = text.find('\n', start);
        // Taking the line feed into the range lets kept lines be copied with their endings
        // unchanged; a last line without one ends at the text's size.
        const size_t end = feed == std::string::npos ? text.size() : feed + 1;
        std::istringstream words(text.substr(start, end - start));
        std::string keyword;
        words >> keyword;
        title = title || keyword == "TITLE";
        ranges = ranges || keyword == "LUT_1D_INPUT_RANGE" || keyword == "LUT_3D_INPUT_RANGE";
        size1d = size1d || keyword == "LUT_1D_SIZE";
        size3d = size3d || keyword == "LUT_3D_SIZE";
        // The keyword is moved away here, so the flags above must be set first.
        lines.push_back({start, end, std::move(keyword)});
        start = end;
    }
    // Titles are dropped only when the text also has an input range line or declares both sizes;
    // otherwise the text is returned as it came.
    if (!title || !(ranges || (size1d && size3d))) {
        return text;
    }
    std::string kept;
    kept.reserve(text.size());
    for (const Line& line : lines) {
        if (line.keyword != "TITLE") {
            kept.append(text, line.start, line.end - line.start);
        }
    }
    return kept;
}

bool checkLutFile(const std::string& path, std::string& reason) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        reason = "the file cannot be read";
        return false;
    }
    return checkLutText(text, lowerExtension(path), reason);
}

std::string lowerExtension(const std::string& path) {
    // The last dot decides: "look.CUBE" gives "cube", while "look" and "look." both give an empty
    // extension.
    const size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace lut_files
