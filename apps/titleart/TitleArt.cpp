// Writes the title packages, the text-style templates and the animation icons that ship in the
// program's resources, all drawn with the program's own ASS renderer:
//   framewick-title-art RESOURCES_FOLDER
// fills RESOURCES_FOLDER/subtitle_effects/<package>/ (configure.json, template.json, thumb.png),
// RESOURCES_FOLDER/subtitle_effects/group.json, RESOURCES_FOLDER/sub_styles/*.json and
// RESOURCES_FOLDER/animate_icons/preset_animate_NNN.gif. The files are kept in the repository; run
// this (scripts/make-title-art) after changing what is described here.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "subtitle/AssDialogue.h"
#include "subtitle/AssDocument.h"
#include "subtitle/AssExport.h"
#include "subtitle/AssFrame.h"
#include "subtitle/AssRenderer.h"
#include "subtitle/AssStyle.h"
#include "subtitle/DialogueAnimation.h"
#include "subtitle/DialogueFormat.h"
#include "subtitle/DialoguePresets.h"

namespace fs = std::filesystem;
using namespace morvanta::ass;

namespace {

// The canvas the titles are designed for; a title's sizes are pixels of it.
constexpr int kCanvasWidth = 1920;
constexpr int kCanvasHeight = 1080;
// An eighth of the canvas each way (1920 / 8 = 240, 1080 / 8 = 135), so a thumbnail keeps the
// canvas's proportions.
constexpr int kThumbWidth = 240;
constexpr int kThumbHeight = 135;
constexpr AssColor kThumbBackground = packRgb(43, 43, 43);
constexpr const char* kTitleFont = "DejaVu Sans";

struct TitleLine {
    std::string text;
    int size;
    std::uint32_t colour;  // 0xAARRGGBB
};

// One record feeds both the package's JSON files and its thumbnail, so the two agree. Packages()
// fills it by position: a field added or moved here shifts the values in every row there.
struct TitlePackage {
    const char* folder;
    const char* id;
    const char* title;
    const char* group;
    std::vector<TitleLine> lines;
    double x, y, w, h;  // the text box as fractions of the canvas, y from the top
    int align;           // 0 left, 2 centred
    int border;          // border size (0 none), black
    int shadow;          // shadow size (0 none), dark grey, down and right
    // These go into template.json only; TitleDocument ignores them, so the thumbnail shows the
    // text without its in and out filters.
    int inFilter, inTime, outFilter, outTime;
};

const std::vector<TitlePackage>& Packages() {
    static const std::vector<TitlePackage> packages{
        {"title_plain", "FRAMEWICK-TITLE-PLAIN", "Plain Title", "title",
         {{"Title", 170, 0xFFFFFFFF}}, 0.1, 0.38, 0.8, 0.24, 2, 2, 0, 0, 0, 9, 0},
        {"title_lower_third", "FRAMEWICK-TITLE-LOWER-THIRD", "Lower Third", "title",
         {{"Name Surname", 96, 0xFFFFFFFF}}, 0.06, 0.72, 0.6, 0.14, 0, 0, 4, 0, 0, 9, 0},
        {"title_two_lines", "FRAMEWICK-TITLE-TWO-LINES", "Title and Subtitle", "title",
         {{"Main Title", 150, 0xFFFFFFFF}, {"A line under the title", 80, 0xFFD8D8D8}}, 0.1, 0.32, 0.8, 0.36, 2, 2, 0,
         0, 0, 9, 0},
        {"title_fade", "FRAMEWICK-TITLE-FADE", "Fade Title", "animated",
         {{"Fade", 170, 0xFFFFFFFF}}, 0.1, 0.38, 0.8, 0.24, 2, 2, 0, 1, 1000, 10, 1000},
        {"title_typewriter", "FRAMEWICK-TITLE-TYPEWRITER", "Typewriter", "animated",
         {{"Typewriter", 150, 0xFFFFFFFF}}, 0.1, 0.38, 0.8, 0.24, 2, 0, 4, 8, 2000, 9, 0},
    };
    return packages;
}

// ---- writing ----

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The caller passes a callable that must write exactly one complete JSON value. It takes the
// writer as auto&, which spares it the writer's long type. A final newline is added after the
// value.
template <typename Build>
std::string PrettyJson(Build build) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    build(writer);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// ---- drawing ----

// Draws the frame over an opaque canvas, the frame's place measured from the canvas's top left.
void Compose(AssFrame& canvas, const AssFrame& frame) {
    if (frame.isNull()) {
        return;
    }
    for (int r = 0; r < frame.height(); ++r) {
        const int y = frame.y() + r;
        // A frame may reach past the canvas on any side, with negative positions too; the rows and
        // columns outside are skipped, so dst never points out of the buffer.
        if (y < 0 || y >= canvas.height()) {
            continue;
        }
        for (int c = 0; c < frame.width(); ++c) {
            const int x = frame.x() + c;
            if (x < 0 || x >= canvas.width()) {
                continue;
            }
            const std::uint8_t* src = frame.constData() + static_cast<std::size_t>(r) * frame.bytesPerRow() + c * 4;
            std::uint8_t* dst = canvas.data() + static_cast<std::size_t>(y) * canvas.bytesPerRow() + x * 4;
            const int a = src[3];
            for (int k = 0; k < 3; ++k) {
                // The colour is not premultiplied, so it is weighted by alpha here, and 127 makes
                // the division round to nearest. White at alpha 128 over 43 gives (255 * 128 + 43
                // * 127 + 127) / 255 = 149.
                dst[k] = static_cast<std::uint8_t>((src[k] * a + dst[k] * (255 - a) + 127) / 255);
            }
            dst[3] = 255;
        }
    }
}

// Draws one moment of the document, scaled to the asked size, on a plain background. Each call
// makes its own renderer, so no frame depends on one drawn before, and the frame is blended into
// the canvas while the renderer that returned it by reference still exists. When nothing is
// visible at that time the result is the bare background.
AssFrame Render(const AssDocument& document, int width, int height, std::uint64_t ms, AssColor background) {
    AssFrame canvas = AssFrame::create(width, height);
    canvas.fill(background);
    auto renderer = makeSimpleRenderOldData({width, height}, document_format(document), std::string());
    bool has = false;
    bool redrawn = false;
    const AssFrame& frame = renderer->render(ms, has, redrawn);
    if (has) {
        Compose(canvas, frame);
    }
    return canvas;
}

// ASS writes colours as blue, green, red, the reverse of the argument: 0xFFFFD21E becomes
// &H1ED2FF&. The alpha byte is dropped, so a transparent colour would come out opaque in the
// thumbnail.
std::string AssColour(std::uint32_t argb) {
    char text[16];
    std::snprintf(text, sizeof text, "&H%02X%02X%02X&", argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF);
    return text;
}

// The title as one ASS dialogue on the title's canvas: lines stacked from the box's top edge,
// aligned in the box as the title aligns them.
AssDocument TitleDocument(const TitlePackage& p) {
    AssDocument document = AssDocument::create(kCanvasWidth, kCanvasHeight);
    AssStyle style = AssStyle::create();
    style.setFontname(kTitleFont);
    document.appendStyle(style);
    AssDialogue dialogue = AssDialogue::create();
    const bool centred = p.align == 2;
    // The anchor is on the box's top edge: its middle with \an8 when centred, its left corner with
    // \an7 otherwise. "Plain Title" gets (0.1 + 0.4) * 1920 = 960 and 0.38 * 1080 = 410; "Lower
    // Third" gets 115 and 778. The box height plays no part, and the width only helps to find the
    // middle.
    const double anchorX = (centred ? p.x + p.w / 2 : p.x) * kCanvasWidth;
    const double anchorY = p.y * kCanvasHeight;
    std::string text = "{\\an" + std::string(centred ? "8" : "7") + "\\pos(" + std::to_string(std::lround(anchorX)) +
                       "," + std::to_string(std::lround(anchorY)) + ")\\fn" + kTitleFont +
                       "\\bord" + std::to_string(p.border) + "\\3c&H000000&\\shad" + std::to_string(p.shadow) +
                       "\\4c&H202020&}";
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const TitleLine& line = p.lines[i];
        // Every line opens with its own size and colour, as the override block of the line before
        // would otherwise carry on past \N. The std::string in the middle is needed too: two
        // character pointers cannot be added.
        text += (i > 0 ? "\\N" : "") + std::string("{\\fs") + std::to_string(line.size) + "\\c" +
                AssColour(line.colour) + "}" + line.text;
    }
    dialogue.setTextUtf8(text);
    dialogue.setStart(0);
    // The end lies far beyond the 1000 ms at which the thumbnail is drawn.
    dialogue.setEnd(60000);
    document.appendDialogue(dialogue);
    return document;
}

// ---- title packages ----

std::string TemplateJson(const TitlePackage& p) {
    return PrettyJson([&](auto& w) {
        w.StartObject();
        w.Key("type");
        w.String("editor");
        w.Key("fragments");
        w.StartObject();
        w.Key("scale2");
        w.Double(1.0);
        w.Key("chars");
        w.StartArray();
        for (std::size_t i = 0; i < p.lines.size(); ++i) {
            const TitleLine& line = p.lines[i];
            std::u32string codes;
            // The line break is an entry of its own and carries the style of the line it opens.
            // "Title and Subtitle" gives 10 entries of size 150, then the break and 22 characters
            // at size 80, 33 in all.
            if (i > 0) {
                codes.push_back(U'\n');
            }
            // One byte becomes one character code, which holds for ASCII only; a UTF-8 letter of
            // two bytes would turn into two entries. The unsigned type keeps bytes above 127 from
            // becoming huge codes.
            for (unsigned char c : line.text) {
                codes.push_back(c);  // the texts are ASCII
            }
            for (char32_t code : codes) {
                w.StartObject();
                w.Key("char");
                w.Uint(static_cast<unsigned>(code));
                w.Key("ffn");
                w.String(kTitleFont);
                w.Key("fsize");
                w.Uint(static_cast<unsigned>(line.size));
                w.Key("fcolor");
                w.Uint(line.colour);
                w.Key("bs");
                w.Uint(static_cast<unsigned>(p.border));
                w.Key("bc");
                w.Uint(0xFF000000u);
                w.Key("bb");
                w.Uint(0);
                w.Key("st");
                // Without a shadow st, ss and sb are all 0; the colour is written either way.
                w.Uint(p.shadow > 0 ? 8u : 0u);
                w.Key("ss");
                w.Uint(static_cast<unsigned>(p.shadow));
                w.Key("sc");
                w.Uint(0xFF202020u);
                w.Key("sb");
                w.Uint(p.shadow > 0 ? 2u : 0u);
                w.EndObject();
            }
        }
        w.EndArray();
        w.Key("lineSpace");
        w.Int(8);
        w.Key("charSpace");
        w.Int(0);
        w.Key("align");
        w.Int(p.align);
        w.Key("angle");
        w.Double(0.0);
        w.Key("x");
        w.Double(p.x);
        w.Key("y");
        // The record's y counts from the top, so the distance below the box is what remains:
        // "Lower Third" gives 1 - 0.72 - 0.14 = 0.14. Rounding to six decimals keeps the residue
        // of binary fractions out of the file.
        w.Double(std::round((1.0 - p.y - p.h) * 1e6) / 1e6);  // a title's box is measured from the lower edge
        w.Key("w");
        w.Double(p.w);
        w.Key("h");
        w.Double(p.h);
        w.Key("inFlter");
        w.Int(p.inFilter);
        w.Key("inFlterTime");
        w.Int(p.inTime);
        w.Key("outFlter");
        w.Int(p.outFilter);
        w.Key("outFlterTime");
        w.Int(p.outTime);
        w.EndObject();
        w.EndObject();
    });
}

// The file names given here are those WritePackages writes beside this file, and the group must be
// one of the keys in group.json; change them together.
std::string ConfigureJson(const TitlePackage& p) {
    return PrettyJson([&](auto& w) {
        w.StartObject();
        w.Key("id");
        w.String(p.id);
        w.Key("title");
        w.StartObject();
        w.Key("en");
        w.String(p.title);
        w.EndObject();
        w.Key("group");
        w.String(p.group);
        w.Key("thumb");
        w.String("thumb.png");
        w.Key("type");
        w.String("editor");
        w.Key("init");
        w.String("template.json");
        w.Key("script");
        w.String("");
        w.Key("sort");
        w.String("video");
        w.Key("resize");
        w.Bool(false);
        w.Key("initdur");
        w.Int(5000);
        w.Key("files");
        w.StartArray();
        w.EndArray();
        w.EndObject();
    });
}

// Stops at the first package that fails and leaves the ones before it on disk. The group list
// comes last, into a folder that create_directories has made along with the first package.
bool WritePackages(const fs::path& folder) {
    for (const TitlePackage& p : Packages()) {
        const fs::path dir = folder / p.folder;
        fs::create_directories(dir);
        // Drawn 1000 ms into the dialogue, from the 1920 by 1080 document straight to 240 by 135.
        const AssFrame thumb = Render(TitleDocument(p), kThumbWidth, kThumbHeight, 1000, kThumbBackground);
        if (!WriteText(dir / "configure.json", ConfigureJson(p)) ||
            !WriteText(dir / "template.json", TemplateJson(p)) || !thumb.writePNG((dir / "thumb.png").string())) {
            std::fprintf(stderr, "could not write the package %s\n", dir.c_str());
            return false;
        }
    }
    // The plain text of the toolbar's Text button stays in the hidden group "Text".
    const std::string groups = R"({
    "plain": {"en": "Text"},
    "title": {"en": "Title", "de": "Titel", "fr": "Titre", "es": "Título"},
    "animated": {"en": "Animated Title", "de": "Animierter Titel", "fr": "Titre animé", "es": "Título animado"}
}
)";
    return WriteText(folder / "group.json", groups);
}

// ---- text-style templates ----

struct StyleTemplate {
    const char* name;
    int order;
    // A plain function pointer, so the lambdas in the table must not capture anything. Each sets
    // just the fields its style needs on top of the shared font and a new dialogue's own values.
    void (*look)(DialogueExtra&);
};

bool WriteStyles(const fs::path& folder) {
    static const StyleTemplate styles[] = {
        {"Classic", 1,
         [](DialogueExtra& e) {
             e.fillColor = 0xFFFFFFFF;
             e.borderEnabled = true;
             e.borderColor = 0xFF000000;
             e.borderSize = 3;
         }},
        {"Yellow Caption", 2,
         [](DialogueExtra& e) {
             e.fillColor = 0xFFFFD21E;
             e.borderEnabled = true;
             e.borderColor = 0xFF101010;
             e.borderSize = 4;
             e.bold = 1;
         }},
        {"Soft Shadow", 3,
         [](DialogueExtra& e) {
             e.fillColor = 0xFFFFFFFF;
             e.shadowEnabled = true;
             e.shadowType = 8;
             e.shadowColor = 0xFF000000;
             e.shadowOpacity = 70;
             e.shadowDist = 6;
         }},
        {"Sunset", 4,
         [](DialogueExtra& e) {
             e.colorMode = 1;
             e.gdtStartColor = 0xFFFFB347;
             e.gdtStopColor = 0xFFE0457B;
             e.gdtAngle = 90;
             e.borderEnabled = true;
             e.borderColor = 0xFFFFFFFF;
             e.borderSize = 2;
             e.bold = 1;
         }},
        {"Outline", 5,
         [](DialogueExtra& e) {
             // Both the colour's alpha and the separate opacity are zero, which leaves the white
             // border as the only thing to see.
             e.fillColor = 0x00FFFFFF;
             e.fillOpacity = 0;
             e.borderEnabled = true;
             e.borderColor = 0xFFFFFFFF;
             e.borderSize = 4;
         }},
    };
    fs::create_directories(folder);
    for (const StyleTemplate& s : styles) {
        AssDialogue dialogue = AssDialogue::create();
        // The font is set before look runs, so a style could replace the name or size with its
        // own.
        dialogue.extra().fontname = kTitleFont;
        dialogue.extra().fontsize = 48.0f;
        s.look(dialogue.extra());
        std::vector<std::uint8_t> thumb;
        // One call gives both results: the template's JSON as the return value and the picture in
        // thumb. The JSON has to carry an "order" member already, because it is overwritten below,
        // not added.
        const std::string text = _dialogue_saveas_template_helper(thumb, dialogue, s.name);
        rapidjson::Document json;
        json.Parse(text.c_str(), text.size());
        if (json.HasParseError() || !json.IsObject() || thumb.empty()) {
            std::fprintf(stderr, "could not make the style %s\n", s.name);
            return false;
        }
        // A shipped template keeps its place in the list and cannot be deleted by the user.
        json["order"].SetInt(s.order);
        json.RemoveMember("rm");
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        json.Accept(writer);
        std::string file = s.name;
        for (char& c : file) {
            // The file name comes from the style's name: "Yellow Caption" is written to
            // yellow_caption.json. Two names that differ only in case or in space against
            // underscore would share a file. The cast is needed because tolower is undefined for
            // negative values.
            c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!WriteText(folder / (file + ".json"), std::string(buffer.GetString(), buffer.GetSize()))) {
            return false;
        }
    }
    return true;
}

// ---- animation icons ----

constexpr int kIconSize = 88;
constexpr AssColor kIconBackground = packRgb(37, 37, 37);
// The animation fills half of the dialogue, 10 of its 20 steps (1600 / 80), and the text rests in
// the other half.
constexpr int kAnimationMs = 800;
constexpr int kDialogueMs = 1600;
constexpr int kStepMs = 80;

// The indexes of the animations that play at the end of the dialogue. They refer to the same
// numbering as dialogue_animation_count and dialogue_animation_gif, so this list must follow any
// change of order there; a wrong entry moves the animation to the wrong half and picks an
// unsettled still.
bool IsOutAnimation(int index) {
    return index == 3 || index == 4 || index == 7 || index == 8 || index == 14;
}

AssDocument IconDocument(int index) {
    AssDocument document = AssDocument::create(kIconSize, kIconSize);
    AssStyle style = AssStyle::create();
    style.setFontname(kTitleFont);
    document.appendStyle(style);
    AssDialogue dialogue = AssDialogue::create();
    dialogue.setTextUtf8("Aa");
    dialogue.setStart(0);
    dialogue.setEnd(kDialogueMs);
    DialogueExtra& e = dialogue.extra();
    e.fontname = kTitleFont;
    e.fontsize = 34.0f;
    e.bold = 1;
    e.alignment = 5;
    e.posX = 0.5;
    e.posY = 0.5;
    e.fillColor = 0xFFFFFFFF;
    e.animateType = index;
    e.animateTime = kAnimationMs;
    // An out animation waits 1600 - 800 = 800 ms and runs to the dialogue's end; the others start
    // at 0 and are over at 800.
    e.animateDelay = IsOutAnimation(index) ? kDialogueMs - kAnimationMs : 0;
    document.appendDialogue(dialogue);
    AssDialogue placed = document.dialogue(0);  // shares the document's dialogue
    DialogueExtra& x = placed.extra();
    // The plain formatting comes first and the animation after it, both between beginTags and
    // endTags. The changes made through placed are in the returned document because the two share
    // the dialogue.
    x.beginTags();
    formatAll(x, kIconSize, kIconSize, 0);
    dialogue_animation_apply(placed, document);
    x.endTags();
    return document;
}

bool WriteIcons(const fs::path& folder) {
    fs::create_directories(folder);
    for (int index = 0; index < dialogue_animation_count(); ++index) {
        const AssDocument document = IconDocument(index);
        char name[32];
        // The buffer takes 31 characters and the terminator; a longer name would be cut, not
        // overrun.
        std::snprintf(name, sizeof name, "%s", dialogue_animation_gif(index));
        // 1000.0 keeps the fraction: 80 ms a step is 12.5 frames a second, where integer division
        // would give 12.
        auto gif = AssGifWriter::create((folder / name).string(), 1000.0 / kStepMs, 0);
        if (gif == nullptr) {
            return false;
        }
        // The first frame is the settled text: the picker's still picture.
        const std::uint64_t settled = IsOutAnimation(index) ? 0 : kAnimationMs + kStepMs;
        // An out animation is still at rest at 0; the others are taken at 880 ms, one step after
        // their end.
        const AssFrame still = Render(document, kIconSize, kIconSize, settled, kIconBackground);
        // Six equal frames hold the still for 480 ms before the motion starts, at every round of a
        // looping picture.
        for (int i = 0; i < 6; ++i) {
            gif->write_gif_frame(still);
        }
        // The time 1600 itself is left out, as the dialogue has ended by then; the last of the 20
        // frames is at 1520 ms, so an icon has 26 frames in all.
        for (int t = 0; t < kDialogueMs; t += kStepMs) {
            gif->write_gif_frame(Render(document, kIconSize, kIconSize, static_cast<std::uint64_t>(t), kIconBackground));
        }
        // An icon counts as written only once finish succeeds.
        if (!gif->finish()) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCES_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path resources = argv[1];
    // The three sets are made in this order and the first failure skips the rest, without removing
    // what is already written. The status is 1 then, against 2 for a wrong call.
    if (!WritePackages(resources / "subtitle_effects") || !WriteStyles(resources / "sub_styles") ||
        !WriteIcons(resources / "animate_icons")) {
        return 1;
    }
    return 0;
}
