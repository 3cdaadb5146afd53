#pragma once
// What the new-project window fills in. Each member may be absent.

#include <optional>
#include <string>

struct NewProjectSettings {
    struct Color {
        double red = 0.0;  // 0 to 1 in the generic RGB space
        double green = 0.0;
        double blue = 0.0;
    };
    std::optional<std::string> name;
    // "{width, height}"
    std::optional<std::string> resolution;
    std::optional<Color> color;
    // A number or numeric text.
    std::optional<std::string> framerate;
    // The folder that will contain the project folder.
    std::optional<std::string> path;
};

// Keeps the first `limit` UTF-16 units of UTF-8 text (a character that would be split goes);
// empty when the text is not UTF-8.
std::string TruncateUtf16Units(const std::string& text, size_t limit);
