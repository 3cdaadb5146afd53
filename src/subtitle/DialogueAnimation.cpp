/*
 * Writes the ASS tags of a dialogue's preset animation onto extra.fmtText and answers lookups in
 * the preset table. dialogue_animation_apply picks a helper by animateType, and the helpers that
 * move text first measure it through dialogue_text_box. Measuring closes the still open tag block
 * on a copy, so fmtText itself must not be closed yet. The helpers read pixelX and pixelY, which
 * formatAll stores, so formatAll has to run before them.
 */
#include "subtitle/DialogueAnimation.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/CLog.h"
#include "subtitle/TextDecoding.h"

namespace morvanta::ass {

namespace {

enum class Edge { Right, Left, Top, Bottom };

// Times count in milliseconds from the dialogue's own start, as \move and \fade expect: a delay of
// 200 with an animation time of 500 gives t1 = 200 and t2 = 700.
struct Timing {
    int t1 = 0;
    int t2 = 0;
    int px = 0;
    int py = 0;
    std::uint64_t duration = 0;
};

Timing timingOf(const AssDialogue& dialogue) {
    const DialogueExtra& e = dialogue.extra();
    Timing t;
    t.t1 = e.animateDelay;
    t.t2 = e.animateDelay + e.animateTime;
    // Rounded the way formatAll rounds for \pos, so a moving text comes to rest where a still one
    // would stand.
    t.px = static_cast<int>(std::round(e.pixelX));
    t.py = static_cast<int>(std::round(e.pixelY));
    t.duration = static_cast<std::uint64_t>(dialogue.End() - dialogue.Start());
    return t;
}

// The attribute makes the compiler check the arguments against the format; GCC takes it in this
// place on a declaration, not on a definition. Text beyond 1023 characters is cut by vsnprintf.
void appendf(AssDialogue& dialogue, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(AssDialogue& dialogue, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    dialogue.extra().fmtText += buffer;
}

// Expects 1-9; callers deal with other values first, since 0 would give -1.
int column(int alignment) { return (alignment - 1) % 3; }  // 0 left, 1 centre, 2 right

// The text's box; false when the text renders nothing (the moves then add no tags).
bool measured(const AssDialogue& d, const AssDocument& doc, TextBox& box) {
    box = dialogue_text_box(d, doc);
    return box.width > 0 && box.height > 0;
}

// Rolls along x while y stays put. The offset is the anchor's x at which the whole text lies just
// outside the frame, so it depends on the anchored side: in a frame 1920 wide, a text 300 wide is
// out on the right at 1920, 2070 or 2220 when anchored left, centre or right.
void animateRoll(AssDialogue& d, const AssDocument& doc, Edge edge, bool in) {
    TextBox box;
    if (!measured(d, doc, box)) {
        return;
    }
    const int w = box.width;
    const int W = doc.playSize().width;
    const int a = d.extra().alignment;
    const int col = a >= 1 && a <= 9 ? column(a) : 1;
    int off = 0;
    if (edge == Edge::Right) {
        off = col == 0 ? W : col == 1 ? W + w / 2 : W + w;
    } else {
        off = col == 0 ? -w : col == 1 ? -(w / 2) : 0;
    }
    const Timing t = timingOf(d);
    // \move holds its first point before t1 and its last after t2, so an entering text waits
    // outside and a leaving one stays outside.
    if (in) {
        appendf(d, "\\move(%d,%d,%d,%d,%d, %d)", off, t.py, t.px, t.py, t.t1, t.t2);
    } else {
        appendf(d, "\\move(%d,%d,%d,%d,%d, %d)", t.px, t.py, off, t.py, t.t1, t.t2);
    }
}

// The move keeps x the same at both ends and changes only y; a text that measures empty gets no
// tag.
void animateRollVertical(AssDialogue& d, const AssDocument& doc, Edge edge, bool in) {
    TextBox box;
    if (!measured(d, doc, box)) {
        return;
    }
    const int h = box.height;
    const int H = doc.playSize().height;
    const int a = d.extra().alignment;
    const int row = a >= 1 && a <= 3 ? 0 : a >= 4 && a <= 6 ? 1 : 2;  // bottom, middle, top
    int off = 0;
    if (edge == Edge::Top) {
        off = row == 0 ? -h : row == 1 ? -(h / 2) : 0;
    } else {
        off = row == 0 ? H : row == 1 ? H + h / 2 : H + h;
    }
    const Timing t = timingOf(d);
    if (in) {
        appendf(d, "\\move(%d,%d,%d,%d,%d,%d)", t.px, off, t.px, t.py, t.t1, t.t2);
    } else {
        appendf(d, "\\move(%d,%d,%d,%d,%d,%d)", t.px, t.py, t.px, off, t.t1, t.t2);
    }
}

// The clip window is the text's resting box and does not move; the text starts one box width or
// height away and slides into it. With px 960 and a box from 800 to 1100, a start on the right
// puts the anchor at 1260, so the text first covers 1100 to 1400 and nothing shows.
void animateClipRoll(AssDialogue& d, const AssDocument& doc, Edge from) {
    TextBox box;
    if (!measured(d, doc, box)) {
        return;
    }
    const Timing t = timingOf(d);
    int sx = t.px;
    int sy = t.py;
    switch (from) {
        case Edge::Right: sx = t.px + box.width; break;
        case Edge::Left: sx = t.px - box.width; break;
        case Edge::Top: sy = t.py - box.height; break;
        case Edge::Bottom: sy = t.py + box.height; break;
    }
    appendf(d, "\\clip(%d,%d,%d,%d)\\move(%d,%d,%d,%d,%d,%d)", box.x, box.y, box.x + box.width, box.y + box.height, sx,
            sy, t.px, t.py, t.t1, t.t2);
}

void animateFade(AssDialogue& d, bool in) {
    const DialogueExtra& e = d.extra();
    const Timing t = timingOf(d);
    const auto D = static_cast<unsigned long long>(t.duration);
    if (in) {
        if (e.animateDelay == 0) {
            appendf(d, "\\fad(%d, 0)", e.animateTime);
        } else {
            // \fad can only start at the dialogue's beginning, so a delayed fade needs the long
            // form. The second ramp is put at the dialogue's end, and equal second and third
            // alphas keep the text visible after t2.
            appendf(d, "\\fade(255, 0, 0, %d, %d, %llu, %llu)", t.t1, t.t2, D, D + 1);
        }
        return;
    }
    // \fad's fade-out ends with the dialogue, so it fits only when the animation does too: 3000
    // long, 500 of animation, delay 2500. Otherwise the long form fades earlier and keeps the text
    // transparent afterwards.
    if (static_cast<long long>(t.duration) - e.animateTime == e.animateDelay) {
        appendf(d, "\\fad(0, %d)", e.animateTime);
    } else {
        appendf(d, "\\fade(0, 255, 255, %d, %d, %llu, %llu)", t.t1, t.t2, D, D + 1);
    }
}

// Fades in over the first third, holds over the second and fades out over the last. The division
// drops the remainder: 1000 gives thirds of 333, ending 999 after the delay.
void animateFlash(AssDialogue& d) {
    const int t1 = d.extra().animateDelay;
    const int third = d.extra().animateTime / 3;
    appendf(d, "\\fade(255, 0, 255, %d, %d, %d, %d)", t1, t1 + third, t1 + 2 * third, t1 + 3 * third);
}

struct AnimationRow {
    bool moves;
    bool scales;
    const char* name;
    const char* gif;
};

// A row's position is the animateType value, so the order must agree with the switch in
// dialogue_animation_apply and with the numbers 1-12, 16 and 17 that formatAll tests.
const AnimationRow kAnimations[] = {
    {false, false, "None", "preset_animate_001.gif"},
    {true, false, "Right Roll", "preset_animate_002.gif"},
    {true, false, "Left Roll", "preset_animate_003.gif"},
    {true, false, "Right Out", "preset_animate_004.gif"},
    {true, false, "Left Out", "preset_animate_005.gif"},
    {true, false, "Up Roll", "preset_animate_006.gif"},
    {true, false, "Down Roll", "preset_animate_007.gif"},
    {true, false, "Up Out", "preset_animate_008.gif"},
    {true, false, "Down Out", "preset_animate_009.gif"},
    {true, false, "Clip Right Roll", "preset_animate_010.gif"},
    {true, false, "Clip Left Roll", "preset_animate_011.gif"},
    {true, false, "Clip Up Roll", "preset_animate_012.gif"},
    {true, false, "Clip Down Roll", "preset_animate_013.gif"},
    {false, false, "Fade In", "preset_animate_014.gif"},
    {false, false, "Fade Out", "preset_animate_015.gif"},
    {false, false, "Flash", "preset_animate_016.gif"},
    {false, true, "Zoom In", "preset_animate_017.gif"},
    {false, true, "Rotate In", "preset_animate_018.gif"},
    {false, false, "Flip In", "preset_animate_019.gif"},
};
constexpr int kAnimationCount = static_cast<int>(sizeof kAnimations / sizeof kAnimations[0]);

bool inRange(int index) { return index >= 0 && index < kAnimationCount; }

// The anchor of an alignment in a W x H frame.
void anchorOf(int alignment, double W, double H, double& x, double& y) {
    // In a 1920 x 1080 frame alignment 2 gives (960, 1080) and 7 gives (0, 0), as y grows
    // downwards.
    const int col = column(alignment);
    const int row = (alignment - 1) / 3;  // 0 bottom, 1 middle, 2 top
    x = col == 0 ? 0 : col == 1 ? W / 2 : W;
    y = row == 0 ? H : row == 1 ? H / 2 : 0;
}

}  // namespace

int dialogue_animation_count() { return kAnimationCount; }
const char* dialogue_animation_name(int index) { return inRange(index) ? kAnimations[index].name : nullptr; }
const char* dialogue_animation_gif(int index) { return inRange(index) ? kAnimations[index].gif : nullptr; }
bool dialogue_animation_moves(int index) { return inRange(index) && kAnimations[index].moves; }
bool dialogue_animation_scales(int index) { return inRange(index) && kAnimations[index].scales; }

// Renders the text at the frame anchor of its alignment, then shifts the measured box by the
// distance from that anchor to pixelX / pixelY.
TextBox dialogue_text_box(const AssDialogue& dialogue, const AssDocument& document) {
    const DialogueExtra& e = dialogue.extra();
    const AssSize size = document.playSize();
    const double W = size.width;
    const double H = size.height;
    std::string text;
    double ax = 0;
    double ay = 0;
    if (!e.fmtText.empty()) {
        const int alignment = e.alignment >= 1 && e.alignment <= 9 ? e.alignment : 2;
        anchorOf(alignment, W, H, ax, ay);
        if (e.fmtText.front() != '{') {
            text += "{";
        }
        text += e.fmtText;
        // formatAll leaves \pos out for the moving types 1-12, so for them this one places the
        // text. The brace closes the block before the dialogue's text follows.
        char tail[128];
        std::snprintf(tail, sizeof tail, "\\an%d\\pos(%g,%g)}", e.alignment, std::round(ax), std::round(ay));
        text += tail;
    } else if (e.alignment >= 1 && e.alignment <= 9) {
        anchorOf(e.alignment, W, H, ax, ay);
    }
    text += Utf16ToUtf8(dialogue.Text());
    // Empty only when there are neither tags nor text, as a tag block alone already fills the
    // string.
    if (text.empty()) {
        FW_LOG(LOG_DEBUG, "subtitle: the combined text is empty");
        return {};
    }
    const TextBox box =
        measureTextBox(document.styleOfDialogue(dialogue.index()), dialogue, text, size, std::string());
    TextBox placed = box;
    // A box at x 810, measured for anchor 960, lands at 350 when pixelX is 500. The cast drops
    // fractions, and width and height stay as measured.
    placed.x = static_cast<std::int32_t>(box.x - ax + e.pixelX);
    placed.y = static_cast<std::int32_t>(box.y - ay + e.pixelY);
    return placed;
}

// Appends on every call, so it belongs once in each rebuild of fmtText.
void dialogue_animation_apply(AssDialogue& d, const AssDocument& doc) {
    switch (d.extra().animateType) {
        case 1: animateRoll(d, doc, Edge::Right, true); break;
        case 2: animateRoll(d, doc, Edge::Left, true); break;
        case 3: animateRoll(d, doc, Edge::Right, false); break;
        case 4: animateRoll(d, doc, Edge::Left, false); break;
        case 5: animateRollVertical(d, doc, Edge::Top, true); break;
        case 6: animateRollVertical(d, doc, Edge::Bottom, true); break;
        case 7: animateRollVertical(d, doc, Edge::Top, false); break;
        case 8: animateRollVertical(d, doc, Edge::Bottom, false); break;
        case 9: animateClipRoll(d, doc, Edge::Right); break;
        case 10: animateClipRoll(d, doc, Edge::Left); break;
        case 11: animateClipRoll(d, doc, Edge::Top); break;
        case 12: animateClipRoll(d, doc, Edge::Bottom); break;
        case 13: animateFade(d, true); break;
        case 14: animateFade(d, false); break;
        case 15: animateFlash(d); break;
        // Grows from nothing to the dialogue's own scale. formatAll writes no scale tags for 16
        // and 17, leaving the size to these.
        case 16:
            appendf(d, "\\fscx0\\fscy0\\t(%d, %d,\\fscx%.0f\\fscy%.0f)", d.extra().animateDelay,
                    d.extra().animateDelay + d.extra().animateTime, d.extra().scale, d.extra().scale);
            break;
        // Also turns the text to 720 degrees while it grows, two full turns from an unrotated
        // start.
        case 17:
            appendf(d, "\\fscx0\\fscy0\\t(%d,%d,\\fscx%.0f\\fscy%.0f\\frz720)", d.extra().animateDelay,
                    d.extra().animateDelay + d.extra().animateTime, d.extra().scale, d.extra().scale);
            break;
        // At 90 degrees about the x axis the text is edge-on and cannot be seen; it then turns
        // flat.
        case 18:
            appendf(d, "\\frx90\\t(%d,%d,\\frx0)", d.extra().animateDelay, d.extra().animateDelay + d.extra().animateTime);
            break;
        default: break;
    }
}

}  // namespace morvanta::ass
