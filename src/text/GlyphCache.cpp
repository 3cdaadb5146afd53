/*
 * Turns characters or shaped glyph indices into cached glyphs: FontCache picks a Font, and the
 * Font looks among its glyphs, then its images, then renders through FreeType. An image is
 * rendered at one size and shared, while metrics are loaded per pixel size, so the metrics load
 * comes after rendering and sets the face's size again. Code points and glyph indices have
 * separate caches. Fonts over one face share its size, charmap and glyph slot, so what a load
 * leaves in the slot must be used before the next load.
 */
#include "text/GlyphCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "text/LocalFontDB.h"
#include "text/LocalFontInfo.h"

namespace glte {

namespace {

// The size passes through 32 unsigned bits so that no sign spreads into the key: size 2 with
// U+0041 gives 0x200000041. Code points and glyph indices can give equal keys, hence the separate
// glyph maps.
std::uint64_t glyphKey(int pixelSize, char32_t codePoint) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pixelSize)) << 32) | codePoint;
}

// The shift rounds toward minus infinity, not toward zero: 100 (1.56 pixels) gives 1 and -10 gives
// -1.
std::int64_t pixels(FT_Pos value) {
    return static_cast<std::int64_t>(value) >> 6;
}

// The metrics of the glyph in the face's slot, each 26.6 value turned into pixels by `toPixels`.
template <typename ToPixels>
void slotMetrics(FT_Face face, GlyphMetrics* m, ToPixels toPixels) {
    const FT_Glyph_Metrics& fm = face->glyph->metrics;
    m->layoutFlag = FT_HAS_VERTICAL(face) ? 1 : 0;
    m->width = toPixels(fm.width);
    m->height = toPixels(fm.height);
    m->bearingX = toPixels(fm.horiBearingX);
    m->bearingY = toPixels(fm.horiBearingY);
    m->advance = toPixels(fm.horiAdvance);
    m->vertBearingX = toPixels(fm.vertBearingX);
    m->vertBearingY = toPixels(fm.vertBearingY);
    m->vertAdvance = toPixels(fm.vertAdvance);
}

// Loads the glyph's outline at the face's current size and gives its metrics in pixels; false, with
// a line, when FreeType cannot load it.
bool loadOutlineMetrics(FT_Face face, std::uint32_t index, GlyphMetrics* m) {
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) {
        std::printf("ERROR::FREETYTPE: Failed to load Glyph Bitmap\n");
        return false;
    }
    slotMetrics(face, m, pixels);
    return true;
}

void reportFreeTypeError(const char* prefix, FT_Error error) {
    // FT_Error_String gives null when FreeType is built without its error texts, and passing null
    // to %s is undefined.
    const char* text = FT_Error_String(error);
    std::printf("%s%s\n", prefix, text != nullptr ? text : "");
}

}  // namespace

bool isWhitespace(char32_t codePoint) {
    return codePoint == 9 || codePoint == 10 || codePoint == 13 || codePoint == 32;
}

// For example, a 26.6 value of -128 becomes -128 / 4096 = -0.03125.
float kerningFromFreeType(long x) {
    return x == 0 ? 0.0f : static_cast<float>(static_cast<double>(x) * (1.0 / 4096.0));
}

std::shared_ptr<CharImage>& missingGlyphImage() {
    static std::shared_ptr<CharImage> image;
    return image;
}

TextureReleaseHook& textureReleaseHook() {
    static TextureReleaseHook hook;
    return hook;
}

std::vector<std::uint8_t> missingGlyphMask() {
    constexpr int w = kMissingGlyphWidth;
    constexpr int h = kMissingGlyphHeight;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 0);
    auto set = [&mask](int x, int y) { mask[static_cast<std::size_t>(y) * w + x] = 1; };
    // A box three pixels thick: columns 7 to 40, rows 2 to 39.
    for (int y = 2; y <= 39; ++y) {
        for (int x = 7; x <= 40; ++x) {
            if (y <= 4 || y >= 37 || x <= 9 || x >= 38) {
                set(x, y);
            }
        }
    }
    // Its diagonals, three pixels thick between rows 9 and 32, two at their ends.
    constexpr int top = 9;
    constexpr int bottom = 32;
    for (int y = top; y <= bottom; ++y) {
        const double t = static_cast<double>(y - top) / (bottom - top);
        // Both spans are 23, so x moves one column per row: row 20 gives t = 11/23 and x = 23.
        // Adding 0.5 keeps a product just below a whole number from being cut down.
        const int x = 12 + static_cast<int>(t * (35 - 12) + 0.5);
        // Columns 7 and 40 add up to 47, so this mirrors x about the box's centre: row 9 has 12
        // and 35.
        const int mirrored = 47 - x;
        const int width = (y == top || y == bottom) ? 2 : 3;
        for (int k = 0; k < width; ++k) {
            set(x - 1 + k, y);
            set(mirrored - 1 + k, y);
        }
    }
    return mask;
}

std::shared_ptr<CharImage> makeMissingGlyphImage() {
    std::vector<std::uint8_t> mask = missingGlyphMask();
    for (std::uint8_t& value : mask) {
        value = static_cast<std::uint8_t>(-value);  // 1 becomes 255
    }
    return std::make_shared<CharImage>(makeDistanceMap(mask.data(), kMissingGlyphWidth, kMissingGlyphHeight),
                                       kMissingGlyphWidth, kMissingGlyphHeight, kMissingGlyphWidth,
                                       kMissingGlyphHeight, 0.0f);
}

CharImage::CharImage(std::vector<std::uint8_t> pixels, int bitmapWidth, int bitmapRows, int imageWidth,
                     int imageHeight, float margin, std::vector<std::uint8_t> colour)
    : pixels_(std::move(pixels)), colour_(std::move(colour)), margins_{margin, margin, margin, margin},
      bitmapWidth_(bitmapWidth), bitmapRows_(bitmapRows), imageWidth_(imageWidth), imageHeight_(imageHeight) {}

// Without a hook nothing is released here. Name 0 stands for no texture and is not passed on.
CharImage::~CharImage() {
    if (textureReleaseHook()) {
        if (texture_ != 0) {
            textureReleaseHook()(texture_);
        }
        if (colourTexture_ != 0) {
            textureReleaseHook()(colourTexture_);
        }
    }
}

// The glyph shares ownership of its image but holds the font by a bare pointer, so kerning may be
// asked for only while the font exists.
CharGlyph::CharGlyph(char32_t codePoint, std::uint32_t glyphIndex, int pixelSize, const GlyphMetrics& metrics,
                     float quadMargin, std::shared_ptr<CharImage> image, Font* font)
    : codePoint_(codePoint), glyphIndex_(glyphIndex), pixelSize_(pixelSize), metrics_(metrics),
      quadMargins_{quadMargin, quadMargin, quadMargin, quadMargin}, image_(std::move(image)), font_(font) {}

// A linear list serves as the cache, and zero results are kept too. The font looks up the
// preceding glyph's index in its own face, so both glyphs are expected to be of one font
// (sameFont).
float CharGlyph::kerning(const CharGlyph& preceding) {
    for (const auto& [codePoint, value] : kerningCache_) {
        if (codePoint == preceding.codePoint()) {
            return value;
        }
    }
    const float value = font_ != nullptr ? font_->kerning(preceding, *this) : 0.0f;
    kerningCache_.emplace_back(preceding.codePoint(), value);
    return value;
}

// The charmap is set here because later FT_Get_Char_Index calls read the face's active one. A null
// info is accepted: chooseCharmap returns at once and glyph then gives blanks.
Font::Font(const LocalFontInfo* info, std::string name) : info_(info), name_(std::move(name)) {
    glyphs_.max_load_factor(1.0f);
    images_.max_load_factor(1.0f);
    chooseCharmap();
}

Font::~Font() {
    if (shapingFont_ != nullptr) {
        hb_font_destroy(shapingFont_);
    }
}

hb_font_t* Font::shapingFont(int pixelSize) {
    FT_Face face = info_ != nullptr ? info_->face() : nullptr;
    if (face == nullptr) {
        return nullptr;
    }
    if (shapingFont_ == nullptr) {
        // The face's tables are read through FreeType; the glyph advances and positions come from
        // them unhinted (the shaper's own functions), whatever size the FreeType face is set to. The
        // face is not referenced: the database owns it and its library, and at exit they may go
        // before the process-wide font cache.
        hb_face_t* shapingFace = hb_ft_face_create(face, nullptr);
        shapingFont_ = hb_font_create(shapingFace);
        hb_face_destroy(shapingFace);
    }
    // One shaper font serves all sizes, so the scale is set again at every call: 48 pixels give
    // 3072. The floor of 1 keeps it positive for sizes of 0 and below.
    const int scale = std::max(pixelSize, 1) * 64;
    hb_font_set_scale(shapingFont_, scale, scale);
    return shapingFont_;
}

// Unlike glyph, this does not fall back to a blank glyph: a bad index or a failed load gives null
// and is not cached, so the next call tries again.
std::shared_ptr<CharGlyph> Font::glyphOfIndex(std::uint32_t glyphIndex, int pixelSize, char32_t codePoint) {
    const std::uint64_t key = glyphKey(pixelSize, glyphIndex);
    if (auto found = indexGlyphs_.find(key); found != indexGlyphs_.end()) {
        return found->second;
    }
    FT_Face face = info_ != nullptr ? info_->face() : nullptr;
    if (face == nullptr || glyphIndex >= static_cast<std::uint32_t>(face->num_glyphs)) {
        return nullptr;
    }
    std::shared_ptr<CharImage> image;
    if (auto found = indexImages_.find(glyphIndex); found != indexImages_.end()) {
        image = found->second;
    } else {
        // A null image has two meanings, and only this flag tells them apart: a failed load ends
        // the call, while a glyph without ink goes on, since it still has an advance.
        bool failed = false;
        image = renderImage(glyphIndex, &failed);
        if (failed) {
            return nullptr;
        }
        if (image && (image->bitmapWidth() == 0 || image->bitmapRows() == 0)) {
            image.reset();  // nothing to draw (a space)
        }
        // A null image is stored too, so that a space is not rendered again for each size.
        indexImages_.emplace(glyphIndex, image);
    }
    GlyphMetrics m;
    if (!loadMetrics(glyphIndex, pixelSize, &m)) {
        return nullptr;
    }
    // This matches the image's own margin, a third of the size it was rendered at: at 24 pixels
    // the quad gets 8 where the 48-pixel image has 16.
    const float margin = image ? static_cast<float>(pixelSize) / 3.0f : 0.0f;
    auto glyph = std::make_shared<CharGlyph>(codePoint, glyphIndex, currentSize_, m, margin, image, this);
    indexGlyphs_[key] = glyph;
    return glyph;
}

void Font::chooseCharmap() {
    FT_Face face = info_ != nullptr ? info_->face() : nullptr;
    if (face == nullptr) {
        return;
    }
    // The full Unicode map (3, 10) before the map of the first plane (3, 1), which faces list first:
    // with the latter, characters past U+FFFF (emoji) would have no glyph while the face has them.
    for (const FT_UShort encoding : {FT_UShort{10}, FT_UShort{1}}) {
        for (int i = 0; i < face->num_charmaps; ++i) {
            const FT_CharMap map = face->charmaps[i];
            if (map->platform_id == 3 && map->encoding_id == encoding) {
                FT_Set_Charmap(face, map);
                return;
            }
        }
    }
    // Platform 3 without a Unicode map: take its first other one, for instance a symbol map (3,
    // 0).
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->platform_id == 3) {
            FT_Set_Charmap(face, face->charmaps[i]);
            return;
        }
    }
    // FreeType picks a Unicode map itself on opening a face, if there is one. That choice is kept,
    // and the first map is forced only when none is active.
    if (face->charmap == nullptr) {
        if (face->num_charmaps == 0) {
            std::fputs("Font face with no charmaps", stderr);
            return;
        }
        std::fputs("No charmap autodetected, trying the first one", stderr);
        FT_Set_Charmap(face, face->charmaps[0]);
    }
}

int Font::selectStrike() {
    FT_Face face = info_ != nullptr ? info_->face() : nullptr;
    if (face == nullptr || FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0) {
        return 0;
    }
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem) {
            best = i;
        }
    }
    if (FT_Select_Size(face, best) != 0) {
        return 0;
    }
    // y_ppem is a 26.6 value, so adding 32 before the shift rounds to the nearest pixel: 6976
    // gives 109.
    return static_cast<int>((face->available_sizes[best].y_ppem + 32) >> 6);
}

// Uses info_ unchecked: both callers have found a face before they get here.
bool Font::loadMetrics(std::uint32_t glyphIndex, int pixelSize, GlyphMetrics* m) {
    FT_Face face = info_->face();
    if (FT_IS_SCALABLE(face)) {
        setCharSize(pixelSize);
        return loadOutlineMetrics(face, glyphIndex, m);
    }
    currentSize_ = pixelSize;
    const int strike = selectStrike();
    if (strike <= 0 || FT_Load_Glyph(face, glyphIndex, FT_LOAD_COLOR) != 0) {
        std::printf("ERROR::FREETYTPE: Failed to load Glyph Bitmap\n");
        return false;
    }
    // The bitmap's metrics at the strike, scaled to the size the glyph is drawn at.
    const double scale = static_cast<double>(pixelSize) / strike;
    slotMetrics(face, m, [scale](FT_Pos value) {
        return static_cast<std::int64_t>(std::lround(static_cast<double>(value) / 64.0 * scale));
    });
    return true;
}

bool Font::setCharSize(int pixelSize) {
    FT_Face face = info_ != nullptr ? info_->face() : nullptr;
    if (face != nullptr && !FT_IS_SCALABLE(face) && pixelSize >= 1) {
        // A face of bitmaps alone has its strikes only: glyphs are scaled from the largest.
        currentSize_ = pixelSize;
        return selectStrike() > 0;
    }
    // Several fonts may share one face: trust the face's own size, not only ours.
    const bool faceAtSize = face != nullptr && face->size != nullptr &&
                            face->size->metrics.x_ppem == static_cast<FT_UShort>(pixelSize);
    if (pixelSize < 1 || (pixelSize == currentSize_ && (face == nullptr || faceAtSize))) {
        return true;
    }
    // Recorded before FreeType accepts it; after a refusal, the check of the face's own size lets
    // a repeated call try again.
    currentSize_ = pixelSize;
    if (face == nullptr) {
        return false;
    }
    const FT_Error error = FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelSize), 0);
    if (error != 0) {
        reportFreeTypeError("ERROR::FREETYPE: Failed to set char size:", error);
        return false;
    }
    return true;
}

// Whitespace counts as present in any font, since blankGlyph gives it a width without the face.
bool Font::hasChar(char32_t codePoint) const {
    return isWhitespace(codePoint) || (info_ != nullptr && info_->hasChar(codePoint));
}

// The box is worked out from the size alone. At 40 pixels the advance is 40, a tab's 80, a space's
// 13 and a line break's 0; the height is 40 - 5 = 35, bearingY 35 - 4 = 31 and the vertical
// advance 45. Whitespace carries the missing-glyph image as well, so having an image does not
// prove that there is ink.
std::shared_ptr<CharGlyph> Font::blankGlyph(char32_t codePoint, std::uint32_t glyphIndex, int pixelSize,
                                            std::uint64_t key) {
    std::int64_t advance = pixelSize;
    if (codePoint == 9) {
        advance = 2 * pixelSize;
    } else if (codePoint == 10 || codePoint == 13) {
        advance = 0;
    } else if (codePoint == 32) {
        advance = pixelSize / 3;
    }
    const std::int64_t h = pixelSize - static_cast<std::int64_t>(pixelSize * 0.125);
    GlyphMetrics m;
    m.width = advance;
    m.height = h;
    m.bearingY = h - static_cast<std::int64_t>(static_cast<double>(h) * 0.125);
    m.advance = advance;
    m.vertBearingX = -(advance / 2);
    m.vertBearingY = 10;
    m.vertAdvance = h + 10;
    images_[codePoint] = missingGlyphImage();
    auto glyph = std::make_shared<CharGlyph>(codePoint, glyphIndex, pixelSize, m, 0.0f, missingGlyphImage(), this);
    glyphs_[key] = glyph;
    return glyph;
}

// Leaves the face at the size or strike it rendered with, so a caller that needs another size sets
// it afterwards.
std::shared_ptr<CharImage> Font::renderImage(std::uint32_t glyphIndex, bool* failed) {
    FT_Face face = info_->face();
    if (failed != nullptr) {
        *failed = false;
    }
    if (FT_HAS_COLOR(face)) {
        // Colour bitmaps (CBDT, sbix) at the face's largest strike, colour layers (COLR) rendered by
        // FreeType at a size of their own; a glyph without colour continues as any other.
        const int size = FT_IS_SCALABLE(face) ? kColourImagePixelSize : selectStrike();
        if (FT_IS_SCALABLE(face)) {
            setCharSize(size);
        }
        // BGRA is the mode of FreeType's colour output; a glyph that comes out in another mode
        // falls through and is loaded again below.
        if (size > 0 && FT_Load_Glyph(face, glyphIndex, FT_LOAD_COLOR | FT_LOAD_RENDER) == 0 &&
            face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            const FT_Bitmap& colour = face->glyph->bitmap;
            if (colour.width == 0 || colour.rows == 0) {
                return nullptr;
            }
            return makeColourGlyphImage(colour.buffer, static_cast<int>(colour.width), static_cast<int>(colour.rows),
                                        colour.pitch, size);
        }
    }
    // The colour attempt may have left the face at 96 pixels. In a face of bitmaps alone this call
    // selects the largest strike instead.
    setCharSize(kImagePixelSize);
    const FT_Error error = FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER);
    if (error != 0) {
        std::printf("ERROR::FREETYTPE: Failed to load Glyph Image\n");
        if (failed != nullptr) {
            *failed = true;
        }
        return nullptr;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        const int bw = static_cast<int>(bitmap.width);
        std::vector<std::uint8_t> gray(static_cast<std::size_t>(bw) * bitmap.rows);
        for (unsigned i = 0; i < bitmap.rows; ++i) {
            const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(i) * bitmap.pitch;
            for (int x = 0; x < bw; ++x) {
                // A one-bit bitmap packs eight pixels per byte, the leftmost in the high bit: x =
                // 10 is bit 0x20 of byte 1. Each becomes 0 or 255, like the coverage bytes of the
                // usual case.
                gray[i * bw + x] = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
            }
        }
        return makeGlyphImage(gray.data(), bw, static_cast<int>(bitmap.rows), bw);
    }
    return makeGlyphImage(bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.pitch);
}

std::shared_ptr<CharImage> makeColourGlyphImage(const std::uint8_t* bgra, int width, int rows, int pitch,
                                                int pixelSize) {
    // A size of 109 gives a margin of 36, so a 136 x 128 bitmap becomes a 208 x 200 image. Tiny
    // sizes still get one pixel.
    const int m = std::max(1, static_cast<int>(std::lround(pixelSize / 3.0)));
    const int iw = width + 2 * m;
    const int ih = rows + 2 * m;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(iw) * ih, 0);
    std::vector<std::uint8_t> colour(static_cast<std::size_t>(iw) * ih * 4, 0);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* src = bgra + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(m + y) * iw + static_cast<std::size_t>(m + x);
            std::uint8_t* out = &colour[4 * at];
            out[0] = src[4 * x + 2];
            out[1] = src[4 * x + 1];
            out[2] = src[4 * x + 0];
            out[3] = src[4 * x + 3];
            coverage[at] = src[4 * x + 3];
        }
    }
    return std::make_shared<CharImage>(makeDistanceMap(coverage.data(), iw, ih), width, rows, iw, ih,
                                       static_cast<float>(m), std::move(colour));
}

std::shared_ptr<CharImage> makeGlyphImage(const std::uint8_t* bitmap, int width, int rows, int pitch) {
    const int m = kImageMargin;
    const int iw = width + 2 * m;
    const int ih = rows + 2 * m;
    // Zero-filled, so the margin counts as outside the shape and gives the distances room to fall
    // off. A 30 x 40 bitmap gives 62 x 72, its first pixel at 16 * 62 + 16 = 1008.
    std::vector<std::uint8_t> staging(static_cast<std::size_t>(iw) * ih, 0);
    for (int i = 0; i < rows; ++i) {
        // Copied row by row because the pitch may exceed the width. A bitmap without rows is not
        // read at all and gives an image of margin alone.
        std::memcpy(&staging[static_cast<std::size_t>(m + i) * iw + m], bitmap + static_cast<std::ptrdiff_t>(i) * pitch,
                    static_cast<std::size_t>(width));
    }
    return std::make_shared<CharImage>(makeDistanceMap(staging.data(), iw, ih), width, rows, iw, ih,
                                       static_cast<float>(m));
}

std::shared_ptr<CharGlyph> Font::glyph(char32_t codePoint, int pixelSize) {
    const std::uint64_t key = glyphKey(pixelSize, codePoint);
    if (auto found = glyphs_.find(key); found != glyphs_.end()) {
        return found->second;
    }
    FT_Face face = info_ != nullptr ? info_->face() : nullptr;
    const std::uint32_t index = face != nullptr ? FT_Get_Char_Index(face, codePoint) : 0;
    // Index 0 means that the active charmap lacks the character. Whitespace takes the blank path
    // even when the face has a glyph for it, so its advance comes from the pixel size and not from
    // the face.
    if (face == nullptr || index == 0 || isWhitespace(codePoint)) {
        return blankGlyph(codePoint, index, pixelSize, key);
    }
    std::shared_ptr<CharImage> image;
    if (auto found = images_.find(codePoint); found != images_.end()) {
        image = found->second;
    } else {
        image = renderImage(index);
        // Reached after a failed load and for a colour glyph without ink; the blank is cached, so
        // this size is not rendered again while it stays.
        if (!image) {
            return blankGlyph(codePoint, index, pixelSize, key);
        }
        images_.emplace(codePoint, image);
    }
    GlyphMetrics m;
    if (!loadMetrics(index, pixelSize, &m)) {
        return nullptr;
    }
    auto glyph = std::make_shared<CharGlyph>(codePoint, index, currentSize_, m, static_cast<float>(pixelSize) / 3.0f,
                                             image, this);
    glyphs_[key] = glyph;
    return glyph;
}

float Font::kerning(const CharGlyph& left, const CharGlyph& right) {
    FT_Face face = info_ != nullptr ? info_->face() : nullptr;
    if (left.glyphIndex() == 0 || right.glyphIndex() == 0 || face == nullptr) {
        return 0.0f;
    }
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, left.glyphIndex(), right.glyphIndex(), FT_KERNING_UNFITTED, &delta) != 0) {
        return 0.0f;
    }
    return kerningFromFreeType(delta.x);
}

// Glyphs and images still held elsewhere live on; the shaper's font and the charmap are kept.
void Font::clearCaches() {
    glyphs_.clear();
    images_.clear();
    indexGlyphs_.clear();
    indexImages_.clear();
}

// A count of 1 means that only the map holds the entry. Glyphs go first because each holds its
// image: once a glyph is dropped, its image can go in the same pass.
void Font::evictUnused() {
    std::erase_if(glyphs_, [](const auto& entry) { return entry.second.use_count() <= 1; });
    std::erase_if(indexGlyphs_, [](const auto& entry) { return entry.second.use_count() <= 1; });
    std::erase_if(images_, [](const auto& entry) { return entry.second.use_count() <= 1; });
    // An empty image (a glyph without outline) is only a note that there is nothing to render.
    std::erase_if(indexImages_, [](const auto& entry) { return entry.second.use_count() <= 1; });
}

// The null database stands for the process-wide one, which database() looks up at each use.
FontCache& FontCache::instance() {
    static FontCache cache(nullptr);
    return cache;
}

FontCache::FontCache(const LocalFontDB* database) : database_(database) {}

const LocalFontDB& FontCache::database() const {
    return database_ != nullptr ? *database_ : LocalFontDB::instance();
}

// Faces are compared by address. The methods that make a font look here first, which keeps one
// font, with its caches, per face in the list.
std::shared_ptr<Font> FontCache::listedFontOf(const LocalFontInfo* info) const {
    for (const std::shared_ptr<Font>& font : fonts_) {
        if (font->info() == info) {
            return font;
        }
    }
    return nullptr;
}

std::shared_ptr<Font> FontCache::defaultFont() {
    if (!defaultFont_) {
        const LocalFontInfo* first = database().defaultFace();
        // Nothing is remembered when there is no face, so a later call asks the database again.
        if (first == nullptr) {
            return nullptr;
        }
        defaultFont_ = listedFontOf(first);
        if (!defaultFont_) {
            defaultFont_ = std::make_shared<Font>(first, first->psName);
            fonts_.push_back(defaultFont_);
        }
    }
    return defaultFont_;
}

// Several names may lead to one font. A name without a face gets the default font but is not
// entered in byName_, so it is looked up again next time.
std::shared_ptr<Font> FontCache::fontByName(const std::string& name) {
    if (auto known = byName_.find(name); known != byName_.end()) {
        return known->second;
    }
    const LocalFontInfo* info = database().faceForName(name);
    if (info == nullptr) {
        return defaultFont();
    }
    std::shared_ptr<Font> font = listedFontOf(info);
    if (!font) {
        font = std::make_shared<Font>(info, info->psName);
        fonts_.push_back(font);
    }
    byName_[name] = font;
    return font;
}

// Tries the database's similar face, then the first listed font whose face has the code point,
// then the default font, which may lack it and then gives a blank glyph. Null comes back only when
// there is no default font either.
std::shared_ptr<Font> FontCache::fontForChar(const std::shared_ptr<Font>& current, char32_t codePoint) {
    const LocalFontInfo* reference = current ? current->info() : nullptr;
    if (const LocalFontInfo* similar = database().similarFontForChar(reference, codePoint)) {
        if (std::shared_ptr<Font> listed = listedFontOf(similar)) {
            return listed;
        }
        auto font = std::make_shared<Font>(similar, similar->psName);
        fonts_.push_back(font);
        return font;
    }
    for (const std::shared_ptr<Font>& font : fonts_) {
        if (font->info() != nullptr && font->info()->hasChar(codePoint)) {
            return font;
        }
    }
    return defaultFont();
}

// Does not fall back to the default font: null tells the caller that no colour face has the
// character.
std::shared_ptr<Font> FontCache::colourFontForChar(char32_t codePoint) {
    const LocalFontInfo* colour = database().colourFontForChar(codePoint);
    if (colour == nullptr) {
        return nullptr;
    }
    if (std::shared_ptr<Font> listed = listedFontOf(colour)) {
        return listed;
    }
    auto font = std::make_shared<Font>(colour, colour->psName);
    fonts_.push_back(font);
    return font;
}

void FontCache::evictUnused() {
    for (const std::shared_ptr<Font>& font : fonts_) {
        font->evictUnused();
    }
}

// Both containers share ownership, so byName_ has to be emptied too or it would keep fonts alive.
// A font also held elsewhere outlives the list.
void FontCache::clear() {
    fonts_.clear();
    byName_.clear();
}

}  // namespace glte
