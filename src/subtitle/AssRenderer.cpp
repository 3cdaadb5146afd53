/*
 * Turns ASS script text into pixels through libass, in one of two output forms, and can also
 * measure a single line with short-lived libass objects. readScript parses the script once for the
 * main track and again for every gradient group, so layers_ holds tracks that render
 * independently. A render call goes through renderLayers, which leaves libass image chains in the
 * layers; splitImages and forEachRun then separate plain images from gradient runs, and Ramp
 * colours a run across its joint bounds. The chains belong to libass and last only until that
 * renderer's next frame, so pixels are copied or blended before render returns. readScript has no
 * effect until setupLibass has succeeded.
 */
#include "subtitle/AssRenderer.h"

extern "C" {
#include <ass/ass.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/CLog.h"
#include "subtitle/AssExport.h"
#include "text/FontConfig.h"

namespace morvanta::ass {

// One independently rendered track. The main layer borrows renderer_ while group layers have their
// own, so freeLayers and applyFrameSize compare the pointer with renderer_ to tell them apart.
struct RendererBase::Layer {
    ass_renderer* renderer = nullptr;  // owned except for the main layer's
    ass_track* track = nullptr;
    // Stays at its defaults in the main layer, where group 0 makes splitImages put the glyphs in
    // the plain list.
    GradientTags gradient;
    // Head of the linked list from the last ass_render_frame; null when that frame had no images.
    ASS_Image* chain = nullptr;
};

namespace {

void libassMessage(int level, const char* format, va_list args, void* /*data*/) {
    if (level >= 7) {
        return;
    }
    // vsnprintf cuts a longer message at 1023 characters and still terminates it.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    // Levels 0 and 1 are libass's fatal and ordinary errors; warnings and information are dropped.
    if (level <= 1) {
        std::fprintf(stderr, "libass: %s\n", buffer);
    }
}

// Divides by 255 with shifts, for products of two 8-bit values. For 255 * 255 = 65025 it computes
// (65025 + 254 + 1) >> 8 = 255, so full coverage at full opacity stays full.
int div255(int x) { return (x + (x >> 8) + 1) >> 8; }

ass_renderer* makeRenderer(ass_library* library, AssSize size) {
    ass_renderer* renderer = ass_renderer_init(library);
    if (renderer == nullptr) {
        return nullptr;
    }
    ass_set_shaper(renderer, ASS_SHAPING_SIMPLE);
    // libass needs its fonts set before the first frame is rendered. No default font file or
    // family is given, so lookup relies on the detected system provider and the library's font
    // folder.
    ass_set_fonts(renderer, nullptr, nullptr, ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    ass_set_font_scale(renderer, 1.0);
    ass_set_frame_size(renderer, size.width, size.height);
    ass_set_pixel_aspect(renderer, 1.0);
    return renderer;
}

ass_library* makeLibrary(const std::string& fontDir) {
    ass_library* library = ass_library_init();
    if (library == nullptr) {
        return nullptr;
    }
    // The callback is set before anything else uses the library, so later messages go through
    // libassMessage rather than libass's own printing.
    ass_set_message_cb(library, &libassMessage, nullptr);
    if (!fontDir.empty()) {
        ass_set_fonts_dir(library, fontDir.c_str());
    }
    return library;
}

ass_track* readTrack(ass_library* library, const std::string& script) {
    // ass_read_memory takes a non-const buffer, so it gets a private copy and the caller's script
    // cannot be altered.
    std::string copy = script;
    return ass_read_memory(library, copy.data(), copy.size(), nullptr);
}

// Keeps the events for which keep(i) is true, in order.
template <class Keep>
void keepEvents(ass_track* track, Keep keep) {
    // kept never exceeds i, so a write to events[kept] hits only a slot already moved or freed.
    // Keeping 1 and 3 out of four events frees 0, moves 1 to 0, frees 2 and moves 3 to 1.
    int kept = 0;
    for (int i = 0; i < track->n_events; ++i) {
        if (keep(i)) {
            if (kept != i) {
                // A plain struct copy hands over the string pointers; the old slot still holds
                // them but no longer counts as their owner.
                track->events[kept] = track->events[i];
            }
            ++kept;
        } else {
            ass_free_event(track, i);
        }
    }
    // Cutting the count hides the stale slots at the end, which ass_free_track would otherwise
    // free a second time.
    track->n_events = kept;
}

// The text must come from malloc because libass releases it with free. The new block is obtained
// first, so a failed allocation leaves the event with its old text.
void replaceText(ASS_Event& event, const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, text.c_str(), text.size() + 1);
    std::free(event.Text);
    event.Text = copy;
}

// Filters out images that would give an empty bitmap or have no coverage to read.
bool usable(const ASS_Image* image) { return image->w > 0 && image->h > 0 && image->bitmap != nullptr; }

// A rectangle in frame pixels; maxX and maxY are exclusive, so a width is maxX - minX.
struct Box {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Works on any range whose elements have an image member. An empty range gives an all-zero box.
template <class It>
Box boundsOf(It begin, It end) {
    Box box{};
    // The first image sets the box outright. Starting from zeros would pin minX and minY at 0 or
    // below, even for text that begins at x = 100.
    bool first = true;
    for (It it = begin; it != end; ++it) {
        const ASS_Image* image = it->image;
        if (first) {
            box = {image->dst_x, image->dst_y, image->dst_x + image->w, image->dst_y + image->h};
            first = false;
        } else {
            box.minX = std::min(box.minX, image->dst_x);
            box.minY = std::min(box.minY, image->dst_y);
            box.maxX = std::max(box.maxX, image->dst_x + image->w);
            box.maxY = std::max(box.maxY, image->dst_y + image->h);
        }
    }
    return box;
}

// Pairs an image with its layer's tags, since an ASS_Image does not tell which group it came from.
struct GradientImage {
    const ASS_Image* image = nullptr;
    GradientTags tags;
};

// The ramp of a gradient run: colours at the left/top and right/bottom, and its direction.
struct Ramp {
    bool horizontal = false;
    int first[3] = {0, 0, 0};
    int second[3] = {0, 0, 0};
    Box box;

    Ramp(const GradientTags& tags, const Box& bounds) : box(bounds) {
        // With an angle other than the four handled below, both ends keep the end colour and the
        // run is filled evenly.
        std::uint32_t a = tags.end;
        std::uint32_t b = tags.end;
        switch (tags.angle) {
            // Angle 0 runs from start at the left to end at the right and 180 reverses it; 270
            // runs from start at the top to end at the bottom and 90 reverses that.
            case 0: horizontal = true; a = tags.start; b = tags.end; break;
            case 180: horizontal = true; a = tags.end; b = tags.start; break;
            case 270: a = tags.start; b = tags.end; break;
            case 90: a = tags.end; b = tags.start; break;
            default: break;
        }
        // Colours are 0xXXRRGGBB. The top byte is not used here; transparency comes from the
        // libass image instead.
        first[0] = static_cast<int>((a >> 16) & 0xFF);
        first[1] = static_cast<int>((a >> 8) & 0xFF);
        first[2] = static_cast<int>(a & 0xFF);
        second[0] = static_cast<int>((b >> 16) & 0xFF);
        second[1] = static_cast<int>((b >> 8) & 0xFF);
        second[2] = static_cast<int>(b & 0xFF);
    }
    // The colour of frame pixel (x, y).
    void colorAt(int x, int y, std::uint8_t out[3]) const {
        // The span is that of the whole run, so the ramp passes through all glyphs of a group
        // instead of restarting in each one. A zero span gives the first colour.
        const int span = horizontal ? box.maxX - box.minX : box.maxY - box.minY;
        const float t = span > 0 ? static_cast<float>(horizontal ? x - box.minX : y - box.minY) / static_cast<float>(span)
                                 : 0.0f;
        for (int c = 0; c < 3; ++c) {
            // Adding 0.5 rounds to nearest. From 0 to 255 over a span of 10, the pixel at offset 5
            // has t = 0.5 and gives 127.5 + 0.5 = 128.
            out[c] = static_cast<std::uint8_t>(static_cast<int>(
                static_cast<float>(first[c]) + static_cast<float>(second[c] - first[c]) * t + 0.5f));
        }
    }
};

// The images of the layers, split into plain images (in order) and gradient images sorted by group.
struct SplitImages {
    std::vector<const ASS_Image*> plain;
    std::vector<GradientImage> gradient;
};

// Being a template, it can take layers_ although RendererBase::Layer is protected and cannot be
// named here.
template <class Layers>
SplitImages splitImages(const Layers& layers, bool skipEmpty) {
    SplitImages split;
    for (const auto& layer : layers) {
        for (const ASS_Image* image = layer.chain; image != nullptr; image = image->next) {
            if (skipEmpty && !usable(image)) {
                continue;
            }
            // Only the glyph fill takes the gradient. Outline and shadow images of a gradient
            // layer go to the plain list with their own libass colour.
            if (image->type == ASS_Image::IMAGE_TYPE_CHARACTER && layer.gradient.group >= 1) {
                split.gradient.push_back({image, layer.gradient});
            } else {
                split.plain.push_back(image);
            }
        }
    }
    // The stable sort makes each group contiguous, as forEachRun needs, and keeps the libass order
    // inside a group.
    std::stable_sort(split.gradient.begin(), split.gradient.end(),
                     [](const GradientImage& a, const GradientImage& b) { return a.tags.group < b.tags.group; });
    return split;
}

// Calls fn(begin, end) for each run of equal group.
template <class Fn>
void forEachRun(const std::vector<GradientImage>& images, Fn fn) {
    // Expects images sorted by group; in an unsorted list one group would be split into several
    // runs, each with its own bounds and ramp.
    auto begin = images.begin();
    while (begin != images.end()) {
        auto end = std::find_if(begin, images.end(),
                                [&](const GradientImage& g) { return g.tags.group != begin->tags.group; });
        fn(begin, end);
        begin = end;
    }
}

// Source-over blending onto a pixel stored with straight alpha. The colour is premultiplied,
// mixed, then divided by the new alpha.
void blendPixel(std::uint8_t* dst, const std::uint8_t src[3], int coverage, int transparency) {
    // Transparency 0 means opaque, so the source alpha is the coverage scaled by 255 -
    // transparency.
    const int as = div255(coverage * (255 - transparency));
    const int ad = dst[3];
    int channels[3];
    for (int c = 0; c < 3; ++c) {
        const int cd = div255(dst[c] * ad);
        channels[c] = cd + div255((src[c] - cd) * as);
    }
    // Combined alpha is as + ad - as * ad. On an empty pixel, colour 200 at alpha 128 gives a
    // premultiplied 100 and ao = 128, and is stored as 100 * 255 / 128 = 199.
    const int ao = as + ad - div255(as * ad);
    for (int c = 0; c < 3; ++c) {
        // A fully transparent result has no alpha to divide by, hence the separate case.
        dst[c] = static_cast<std::uint8_t>(ao == 0 ? channels[c] : channels[c] * 255 / ao);
    }
    dst[3] = static_cast<std::uint8_t>(ao);
}

template <class ColorOf>
void blendImage(AssFrame& frame, const ASS_Image* image, ColorOf colorOf) {
    // libass packs the colour as RGBA, with transparency rather than opacity in the low byte.
    const int transparency = static_cast<int>(image->color & 0xFF);
    for (int r = 0; r < image->h; ++r) {
        // Image positions are relative to the video frame, so the position of the AssFrame is
        // subtracted; rows and columns falling outside it are skipped.
        const int fy = image->dst_y - frame.y() + r;
        if (fy < 0 || fy >= frame.height()) {
            continue;
        }
        for (int c = 0; c < image->w; ++c) {
            const int fx = image->dst_x - frame.x() + c;
            if (fx < 0 || fx >= frame.width()) {
                continue;
            }
            std::uint8_t color[3];
            // The colour source gets video frame coordinates, matching the box a Ramp was built
            // from.
            colorOf(image->dst_x + c, image->dst_y + r, color);
            blendPixel(frame.data() + static_cast<std::size_t>(fy) * frame.bytesPerRow() + fx * 4, color,
                       image->bitmap[static_cast<std::size_t>(r) * image->stride + c], transparency);
        }
    }
}

}  // namespace

// ---- gradient tags ----

std::uint32_t parseGradientColor(const char* arg, std::size_t length) {
    std::size_t start = 0;
    if (length >= 2 && (arg[0] == '&') && (arg[1] == 'H' || arg[1] == 'h')) {
        start = 2;
    }
    // Needs eight digits and the closing '&'. The length is tested first, so arg[start + 8] is
    // never read past the argument.
    if (length < start + 9 || arg[start + 8] != '&') {
        std::fprintf(stderr, "bad color format\n");
        return 0xFFFFFFFFu;
    }
    // Pairs that sscanf cannot read stay at 0xFF; a partly readable colour is reported but still
    // returned.
    unsigned pairs[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::string digits(arg + start, 8);
    const int read = std::sscanf(digits.c_str(), "%2x%2x%2x%2x", &pairs[0], &pairs[1], &pairs[2], &pairs[3]);
    if (read != 4) {
        std::fprintf(stderr, "can not scan hex color from %s\n", digits.c_str());
    }
    // Moves the last pair to the top: "&H11223344&" becomes 0x44112233.
    return (pairs[3] << 24) | (pairs[0] << 16) | (pairs[1] << 8) | pairs[2];
}

// Tags are recognised only between braces. "{\dga90\b1}Hi" sets the angle to 90 and returns
// "{\b1}Hi". If a tag occurs more than once, the last one wins.
std::string stripGradientTags(const std::string& text, GradientTags& tags) {
    std::string out;
    out.reserve(text.size());
    bool inBlock = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '{') {
            inBlock = true;
        } else if (ch == '}') {
            inBlock = false;
        }
        if (inBlock && ch == '\\' && i + 3 < text.size()) {
            const std::string name = text.substr(i + 1, 3);
            if (name == "dsc" || name == "dec" || name == "dga" || name == "did") {
                std::size_t end = i + 4;
                // The argument ends before the next backslash or brace. That character is left for
                // the next pass, which copies it and closes the block on '}'.
                while (end < text.size() && text[end] != '\\' && text[end] != '}') {
                    ++end;
                }
                const char* arg = text.c_str() + i + 4;
                const std::size_t length = end - (i + 4);
                if (name == "dsc") {
                    tags.start = parseGradientColor(arg, length);
                } else if (name == "dec") {
                    tags.end = parseGradientColor(arg, length);
                } else {
                    const long value = std::strtol(std::string(arg, length).c_str(), nullptr, 10);
                    if (name == "dga") {
                        tags.angle = static_cast<std::uint16_t>(value);
                    } else {
                        tags.group = static_cast<std::int16_t>(value);
                    }
                }
                i = end;
                continue;
            }
        }
        out += ch;
        ++i;
    }
    return out;
}

// ---- RendererBase ----

RendererBase::RendererBase(std::string fontDir, AssSize frameSize)
    : fontDir_(std::move(fontDir)), frameSize_(frameSize) {}

RendererBase::~RendererBase() {
    // Tracks and group renderers go first, then the main renderer, and the library last because
    // the others were created from it.
    freeLayers();
    if (renderer_ != nullptr) {
        ass_renderer_done(renderer_);
    }
    if (library_ != nullptr) {
        ass_library_done(library_);
    }
}

// Leaves library_ and renderer_ both set or both null. Call it only while library_ is null, since
// it overwrites the pointer without releasing an earlier library.
bool RendererBase::setupLibass(const std::string& fontDir) {
    library_ = makeLibrary(fontDir);
    if (library_ == nullptr) {
        return false;
    }
    renderer_ = makeRenderer(library_, frameSize_);
    if (renderer_ == nullptr) {
        ass_library_done(library_);
        library_ = nullptr;
        return false;
    }
    return true;
}

void RendererBase::freeLayers() {
    for (Layer& layer : layers_) {
        if (layer.track != nullptr) {
            ass_free_track(layer.track);
        }
        // The main layer's renderer_ outlives its script and is reused by the next one, so it is
        // not released here.
        if (layer.renderer != nullptr && layer.renderer != renderer_) {
            ass_renderer_done(layer.renderer);
        }
    }
    layers_.clear();
}

void RendererBase::readScript(const std::string& script) {
    // The old layers go even if the new script is empty or cannot be parsed; hasTrack() is then
    // false.
    freeLayers();
    if (library_ == nullptr || renderer_ == nullptr || script.empty()) {
        return;
    }
    ass_track* main = readTrack(library_, script);
    if (main == nullptr) {
        return;
    }
    // The gradient tags of every event, and the events of each gradient group.
    std::vector<GradientTags> tags(static_cast<std::size_t>(main->n_events));
    // The ordered map makes the group layers come out in ascending group order.
    std::map<int, std::vector<int>> groups;
    for (int i = 0; i < main->n_events; ++i) {
        ASS_Event& event = main->events[i];
        if (event.Text == nullptr) {
            continue;
        }
        // The main track is stripped too, so libass does not see the gradient tags when it
        // renders.
        replaceText(event, stripGradientTags(event.Text, tags[static_cast<std::size_t>(i)]));
        if (tags[static_cast<std::size_t>(i)].group >= 1) {
            groups[tags[static_cast<std::size_t>(i)].group].push_back(i);
        }
    }
    for (const auto& [group, events] : groups) {
        Layer layer;
        layer.track = readTrack(library_, script);
        layer.renderer = layer.track != nullptr ? makeRenderer(library_, frameSize_) : nullptr;
        if (layer.renderer == nullptr) {
            if (layer.track != nullptr) {
                ass_free_track(layer.track);
            }
            continue;
        }
        // The same script is parsed again, so event i here is event i of the main track and the
        // indices collected above still fit.
        keepEvents(layer.track, [&](int i) { return std::find(events.begin(), events.end(), i) != events.end(); });
        GradientTags ignored;
        for (int i = 0; i < layer.track->n_events; ++i) {
            if (layer.track->events[i].Text != nullptr) {
                replaceText(layer.track->events[i], stripGradientTags(layer.track->events[i].Text, ignored));
            }
        }
        // The first event of a group sets the colours and angle for the whole group.
        layer.gradient = tags[static_cast<std::size_t>(events.front())];
        layers_.push_back(layer);
    }
    // keepEvents passes original positions, which is what tags is indexed by. Grouped events leave
    // the main track so that they are not drawn twice.
    keepEvents(main, [&](int i) { return tags[static_cast<std::size_t>(i)].group < 1; });
    Layer mainLayer;
    mainLayer.renderer = renderer_;
    mainLayer.track = main;
    // The main layer is inserted at the front, so its images come before the outlines and shadows
    // of the group layers.
    layers_.insert(layers_.begin(), mainLayer);
}

void RendererBase::applyFrameSize(AssSize size) {
    for (Layer& layer : layers_) {
        if (layer.renderer != renderer_) {
            ass_set_frame_size(layer.renderer, size.width, size.height);
            ass_set_pixel_aspect(layer.renderer, 1.0);
        }
    }
    if (renderer_ != nullptr) {
        ass_set_frame_size(renderer_, size.width, size.height);
        ass_set_pixel_aspect(renderer_, 1.0);
    }
    // Remembered even without libass or layers, because makeRenderer takes its size from here
    // later.
    frameSize_ = size;
}

void RendererBase::loadScript(AssSize frameSize, const std::string& script) {
    // Sets libass up on the first non-empty script, for objects created without one.
    if (library_ == nullptr && !script.empty()) {
        setupLibass(fontDir_);
    }
    readScript(script);
    applyFrameSize(frameSize);
    // Drops the images kept from the previous script, so the next render reports a change.
    for (Layer& layer : layers_) {
        int change = 0;
        // Renders at a time far beyond normal events. libass then holds an empty frame as its
        // previous one, so text that looks the same as before still counts as changed.
        ass_render_frame(layer.renderer, layer.track, INT64_MAX / 2, &change);
        layer.chain = nullptr;
    }
}

// Does nothing once a script is loaded, and leaves the frame size as it is.
void RendererBase::loadScriptIfEmpty(const std::string& script) {
    if (!layers_.empty()) {
        return;
    }
    if (library_ == nullptr && !script.empty()) {
        setupLibass(fontDir_);
    }
    readScript(script);
}

int RendererBase::renderLayers(std::uint64_t ms) {
    bool any = false;
    int change = 0;
    // Capping the time keeps a huge unsigned value from turning negative in the cast.
    const long long time = static_cast<long long>(std::min<std::uint64_t>(ms, INT64_MAX / 2));
    for (Layer& layer : layers_) {
        int layerChange = 0;
        layer.chain = ass_render_frame(layer.renderer, layer.track, time, &layerChange);
        any = any || layer.chain != nullptr;
        // One changed layer is enough to mark the whole frame as changed. libass reports 1 for
        // moved images and 2 for new content; both come back as 2.
        change = std::max(change, layerChange);
    }
    if (!any) {
        return 3;
    }
    return change == 0 ? 0 : 2;
}

// ---- SimpleRenderData ----

SimpleRenderData::SimpleRenderData(AssSize frameSize, std::string fontDir)
    : RendererBase(std::move(fontDir), frameSize) {
    images_.reserve(128);
}

SimpleRenderData::~SimpleRenderData() {
    FW_LOG(LOG_DEBUG, "~SimpleRenderData %p", static_cast<void*>(this));
}

// Returns an object even for an empty script or a failed setup; it has no layers, and render
// reports no images until a script is loaded.
std::shared_ptr<SimpleRenderData> makeSimpleRenderData(AssSize frameSize, const std::string& script,
                                                       const std::string& fontDir) {
    // The constructor is private and open only to the friend functions, so std::make_shared could
    // not call it.
    std::shared_ptr<SimpleRenderData> data(new SimpleRenderData(frameSize, fontDir));
    if (script.empty()) {
        FW_LOG(LOG_DEBUG, "no ass text, do nothing.");
        return data;
    }
    if (data->setupLibass(fontDir)) {
        data->readScript(script);
    }
    return data;
}

std::shared_ptr<SimpleRenderData> makeSimpleRenderData(AssSize frameSize, const char* bytes, std::size_t length,
                                                       const std::string& fontDir) {
    std::shared_ptr<SimpleRenderData> data(new SimpleRenderData(frameSize, fontDir));
    if (data->setupLibass(fontDir) && bytes != nullptr && length > 0) {
        data->readScript(std::string(bytes, length));
    }
    return data;
}

// The list is not emptied when nothing renders, so the caller must look at hasImages before using
// it. An unchanged frame returns the same bitmaps without rebuilding.
const AssImageList& SimpleRenderData::render(std::uint64_t ms, bool& hasImages) {
    hasImages = false;
    if (layers_.empty()) {
        return images_;
    }
    const int result = renderLayers(ms);
    if (result == 3) {
        return images_;
    }
    hasImages = true;
    if (result == 2) {
        buildImages();
    }
    return images_;
}

void SimpleRenderData::buildImages() {
    ++buildCount_;
    images_.clear();
    const SplitImages split = splitImages(layers_, true);
    for (const ASS_Image* image : split.plain) {
        auto bitmap = std::make_unique<AssBitmap>(image->dst_x, image->dst_y, image->w, image->h, 1, image->color);
        for (int r = 0; r < image->h; ++r) {
            // Rows are copied singly because libass pads them to stride while the bitmap packs
            // them at w bytes. Only w bytes are read, as the last libass row may lack its padding.
            std::memcpy(bitmap->data() + static_cast<std::size_t>(r) * image->w,
                        image->bitmap + static_cast<std::size_t>(r) * image->stride, static_cast<std::size_t>(image->w));
        }
        bitmap->setGroup(static_cast<int>(image->type));
        images_.push_back(std::move(bitmap));
    }
    forEachRun(split.gradient, [&](auto begin, auto end) {
        const Ramp ramp(begin->tags, boundsOf(begin, end));
        for (auto it = begin; it != end; ++it) {
            const ASS_Image* image = it->image;
            auto bitmap = std::make_unique<AssBitmap>(image->dst_x, image->dst_y, image->w, image->h, 4, image->color);
            const int transparency = static_cast<int>(image->color & 0xFF);
            std::uint8_t* out = bitmap->data();
            for (int r = 0; r < image->h; ++r) {
                for (int c = 0; c < image->w; ++c) {
                    ramp.colorAt(image->dst_x + c, image->dst_y + r, out);
                    // colorAt fills the three colour bytes and this adds straight alpha. Coverage
                    // 128 with transparency 127 gives div255(128 * 128) = 64.
                    out[3] = static_cast<std::uint8_t>(
                        div255(image->bitmap[static_cast<std::size_t>(r) * image->stride + c] * (255 - transparency)));
                    out += 4;
                }
            }
            images_.push_back(std::move(bitmap));
        }
    });
}

// ---- SimpleRenderOldData ----

SimpleRenderOldData::SimpleRenderOldData(AssSize frameSize) : RendererBase(std::string(), frameSize) {}

SimpleRenderOldData::~SimpleRenderOldData() {
    FW_LOG(LOG_DEBUG, "~SimpleRenderOldData %p", static_cast<void*>(this));
}

std::shared_ptr<SimpleRenderOldData> makeSimpleRenderOldData(AssSize frameSize, const std::string& script,
                                                             const std::string& /*fontDir*/) {
    std::shared_ptr<SimpleRenderOldData> data(new SimpleRenderOldData(frameSize));
    if (script.empty()) {
        FW_LOG(LOG_DEBUG, "no ass text, do nothing.");
        return data;
    }
    data->fontDir_ = FontDirectories().empty() ? std::string() : FontDirectories().back();
    if (data->setupLibass(data->fontDir_)) {
        data->readScript(script);
    }
    return data;
}

const AssFrame& SimpleRenderOldData::render(std::uint64_t ms, bool& hasImages, bool& redrawn) {
    hasImages = false;
    redrawn = false;
    if (layers_.empty()) {
        return frame_;
    }
    applyFrameSize(frameSize_);
    int result = renderLayers(ms);
    if (result == 2) {
        // Gives boundsOf the image member it expects.
        struct Ref {
            const ASS_Image* image;
        };
        std::vector<Ref> all;
        for (const Layer& layer : layers_) {
            for (const ASS_Image* image = layer.chain; image != nullptr; image = image->next) {
                all.push_back({image});
            }
        }
        const Box box = boundsOf(all.begin(), all.end());
        const int width = box.maxX - box.minX;
        const int height = box.maxY - box.minY;
        AssFrame frame = AssFrame::create(width, height);
        if (frame.isNull()) {
            // Without a frame to draw into, the call counts as nothing rendered and frame_ keeps
            // its earlier content.
            result = 3;
        } else {
            frame.setPosition(box.minX, box.minY);
            const SplitImages split = splitImages(layers_, false);
            for (const ASS_Image* image : split.plain) {
                blendImage(frame, image, [&](int, int, std::uint8_t out[3]) {
                    out[0] = static_cast<std::uint8_t>((image->color >> 24) & 0xFF);
                    out[1] = static_cast<std::uint8_t>((image->color >> 16) & 0xFF);
                    out[2] = static_cast<std::uint8_t>((image->color >> 8) & 0xFF);
                });
            }
            forEachRun(split.gradient, [&](auto begin, auto end) {
                const Ramp ramp(begin->tags, boundsOf(begin, end));
                for (auto it = begin; it != end; ++it) {
                    blendImage(frame, it->image, [&](int x, int y, std::uint8_t out[3]) { ramp.colorAt(x, y, out); });
                }
            });
            frame_ = frame;
        }
    }
    hasImages = result != 3;
    // An empty result also counts as redrawn, so the caller learns that earlier text has to
    // disappear. Check hasImages before showing the returned frame, which may be an old one.
    redrawn = result == 2 || result == 3;
    return frame_;
}

// ---- measuring ----

TextBox measureTextBox(const AssStyle& style, const AssDialogue& dialogue, const std::string& text,
                       AssSize frameSize, const std::string& fontDir) {
    if (text.empty()) {
        return {};
    }
    if (frameSize.width <= 9 && frameSize.height <= 9) {
        frameSize = {7680, 4320};
    }
    std::string script = script_info_format(frameSize);
    script += "\n\n";
    script += styles_header();
    if (!style.isNull()) {
        style_format_into(style, script);
    }
    script += "\n\n";
    script += events_header();
    const AssDialogue line = dialogue.isNull() ? AssDialogue::create() : dialogue;
    script += probe_dialogue_format(line, style.isNull() ? std::string() : style.Name());
    script += text;
    script += "\n";

    TextBox box;
    // Each step runs only if the one before succeeded, and the cleanup below tests each pointer,
    // so a failure at any point ends with the zero box.
    ass_library* library = makeLibrary(fontDir);
    ass_renderer* renderer = library != nullptr ? makeRenderer(library, frameSize) : nullptr;
    ass_track* track = renderer != nullptr ? readTrack(library, script) : nullptr;
    if (track != nullptr) {
        // The tags are removed and their values dropped, since gradient colours do not affect the
        // extent of the ink.
        GradientTags ignored;
        for (int i = 0; i < track->n_events; ++i) {
            if (track->events[i].Text != nullptr) {
                replaceText(track->events[i], stripGradientTags(track->events[i].Text, ignored));
            }
        }
        int change = 0;
        struct Ref {
            const ASS_Image* image;
        };
        std::vector<Ref> all;
        for (const ASS_Image* image = ass_render_frame(renderer, track, 1000, &change); image != nullptr;
             image = image->next) {
            all.push_back({image});
        }
        if (!all.empty()) {
            const Box b = boundsOf(all.begin(), all.end());
            // Turns exclusive edges into a size: minX 100 and maxX 340 give a width of 240.
            // Outline and shadow images are included.
            box = {b.minX, b.minY, b.maxX - b.minX, b.maxY - b.minY};
        }
        ass_free_track(track);
    }
    if (renderer != nullptr) {
        ass_renderer_done(renderer);
    }
    if (library != nullptr) {
        ass_library_done(library);
    }
    return box;
}

}  // namespace morvanta::ass
