#pragma once
// Glyphs of local fonts as signed-distance images. An image is rendered once per typeface and code
// point at 48 pixels with a 16-pixel margin and shared by every size; metrics are cached per size.
// Fonts come from the local font database and are kept in the process-wide FontCache.
//
// Not thread-safe: fonts, glyphs and images live on the thread that lays out and draws titles.
// Only textureReleaseHook may run anywhere (it just queues the texture for deletion).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

class LocalFontDB;
class LocalFontInfo;
struct hb_font_t;

namespace glte {

// Size of the distance images and their margin.
inline constexpr int kImagePixelSize = 48;
inline constexpr int kImageMargin = kImagePixelSize / 3;

bool isWhitespace(char32_t codePoint);

// Whole pixels at the glyph's size (26.6 values shifted right by 6).
struct GlyphMetrics {
    std::int64_t layoutFlag = 0;  // 1 when the face has vertical metrics
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bearingX = 0;
    std::int64_t bearingY = 0;
    std::int64_t advance = 0;
    std::int64_t vertBearingX = 0;
    std::int64_t vertBearingY = 0;
    std::int64_t vertAdvance = 0;
};

struct Margins {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// An 8-bit distance image, rows top to bottom. A colour glyph (an emoji's bitmap or colour layers)
// also carries its picture: RGBA bytes, premultiplied, of the same size and margins, the distance
// image then being that of the picture's coverage (for its border and shadow). Hands its textures
// to textureReleaseHook when it dies.
class CharImage {
public:
    CharImage(std::vector<std::uint8_t> pixels, int bitmapWidth, int bitmapRows, int imageWidth, int imageHeight,
              float margin, std::vector<std::uint8_t> colour = {});
    ~CharImage();
    CharImage(const CharImage&) = delete;
    CharImage& operator=(const CharImage&) = delete;

    GLuint textureId() const { return texture_; }
    void setTextureId(GLuint texture) { texture_ = texture; }
    bool hasColour() const { return !colour_.empty(); }
    // imageWidth x imageHeight RGBA pixels (premultiplied); null without colour.
    const std::uint8_t* colourData() const { return colour_.empty() ? nullptr : colour_.data(); }
    GLuint colourTextureId() const { return colourTexture_; }
    void setColourTextureId(GLuint texture) { colourTexture_ = texture; }
    const std::uint8_t* data() const { return pixels_.data(); }
    int byteCount() const { return static_cast<int>(pixels_.size()); }
    const Margins& margins() const { return margins_; }
    int bitmapWidth() const { return bitmapWidth_; }
    int bitmapRows() const { return bitmapRows_; }
    int imageWidth() const { return imageWidth_; }
    int imageHeight() const { return imageHeight_; }

private:
    GLuint texture_ = 0;
    GLuint colourTexture_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> colour_;
    Margins margins_;
    int bitmapWidth_ = 0;
    int bitmapRows_ = 0;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
};

class Font;

class CharGlyph {
public:
    CharGlyph(char32_t codePoint, std::uint32_t glyphIndex, int pixelSize, const GlyphMetrics& metrics,
              float quadMargin, std::shared_ptr<CharImage> image, Font* font);

    char32_t codePoint() const { return codePoint_; }
    std::uint32_t glyphIndex() const { return glyphIndex_; }
    int pixelSize() const { return pixelSize_; }
    const GlyphMetrics& metrics() const { return metrics_; }
    const Margins& quadMargins() const { return quadMargins_; }
    const std::shared_ptr<CharImage>& image() const { return image_; }
    Font* font() const { return font_; }
    bool sameFont(const CharGlyph& other) const { return font_ == other.font_; }
    // Kerning after `preceding` (cached per preceding code point).
    float kerning(const CharGlyph& preceding);

private:
    char32_t codePoint_;
    std::uint32_t glyphIndex_;
    int pixelSize_;
    GlyphMetrics metrics_;
    Margins quadMargins_;
    std::vector<std::pair<char32_t, float>> kerningCache_;
    std::shared_ptr<CharImage> image_;
    Font* font_;
};

// A typeface of the font database with its glyph and image caches. A font without a database
// entry (an empty database) gives blank glyphs.
class Font {
public:
    Font(const LocalFontInfo* info, std::string name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const LocalFontInfo* info() const { return info_; }
    const std::string& name() const { return name_; }
    int currentSize() const { return currentSize_; }

    // Sizes below 1 and the current size answer true at once.
    bool setCharSize(int pixelSize);
    bool hasChar(char32_t codePoint) const;
    // Empty only when FreeType cannot load the glyph's outline metrics at that size.
    std::shared_ptr<CharGlyph> glyph(char32_t codePoint, int pixelSize);
    float kerning(const CharGlyph& left, const CharGlyph& right);
    // The glyph of a glyph index (what shaping gives) at that size, carrying `codePoint` (the first
    // character of its cluster). Images are kept per glyph index; a glyph without outline (a space)
    // has no image. Empty without a face or when FreeType cannot load the glyph.
    std::shared_ptr<CharGlyph> glyphOfIndex(std::uint32_t glyphIndex, int pixelSize, char32_t codePoint);
    // The shaper's font over this face, scaled to the size in 26.6 units (no hinting); null without a
    // face. Owned by the font; valid until the next call.
    hb_font_t* shapingFont(int pixelSize);
    void clearCaches();
    // Drops glyphs and then images held by the caches alone.
    void evictUnused();

    std::size_t glyphCount() const { return glyphs_.size() + indexGlyphs_.size(); }
    std::size_t imageCount() const { return images_.size() + indexImages_.size(); }

private:
    std::shared_ptr<CharGlyph> blankGlyph(char32_t codePoint, std::uint32_t glyphIndex, int pixelSize,
                                          std::uint64_t key);
    // The glyph's image: its colour picture when the face draws it in colour, else its distance
    // image at 48 pixels. Null for a colour glyph that inks nothing (`failed` false) and for a glyph
    // FreeType cannot load (`failed` true, with a line).
    std::shared_ptr<CharImage> renderImage(std::uint32_t glyphIndex, bool* failed = nullptr);
    // The glyph's metrics at the face's current size: its outline's, or in a face of bitmaps alone
    // (colour emoji) its bitmap's scaled from the strike to the size. False, with a line, when
    // FreeType cannot load it.
    bool loadMetrics(std::uint32_t glyphIndex, int pixelSize, GlyphMetrics* m);
    // In a face of bitmaps alone: selects its largest strike; its pixel size, 0 in other faces.
    int selectStrike();
    void chooseCharmap();

    const LocalFontInfo* info_;
    std::string name_;
    int currentSize_ = -1;
    std::unordered_map<std::uint64_t, std::shared_ptr<CharGlyph>> glyphs_;
    std::unordered_map<char32_t, std::shared_ptr<CharImage>> images_;
    // Glyphs of shaped text, by (pixel size << 32 | glyph index), and their images by glyph index.
    std::unordered_map<std::uint64_t, std::shared_ptr<CharGlyph>> indexGlyphs_;
    std::unordered_map<std::uint32_t, std::shared_ptr<CharImage>> indexImages_;
    hb_font_t* shapingFont_ = nullptr;
};

// Kerning in the unfitted 26.6 x component scaled by 2^-12.
float kerningFromFreeType(long x);

// The fonts made from the database, in creation order, and the default font.
class FontCache {
public:
    // Over the process-wide database.
    static FontCache& instance();
    // Over another database (which must outlive the cache).
    explicit FontCache(const LocalFontDB* database);

    // The database's default sans face; empty when the database has no font.
    std::shared_ptr<Font> defaultFont();
    // The listed font of the face the name draws in (LocalFontDB::faceForName: a PostScript name,
    // else a full or family name, else fontconfig's nearest face, else the default face), made and
    // listed on first use.
    std::shared_ptr<Font> fontByName(const std::string& name);
    // A font covering the code point, close to the current one.
    std::shared_ptr<Font> fontForChar(const std::shared_ptr<Font>& current, char32_t codePoint);
    // The colour face covering the code point (an emoji's); empty when there is none.
    std::shared_ptr<Font> colourFontForChar(char32_t codePoint);
    void evictUnused();
    // Empties the list; the default font stays.
    void clear();
    const std::vector<std::shared_ptr<Font>>& fonts() const { return fonts_; }

private:
    const LocalFontDB& database() const;
    std::shared_ptr<Font> listedFontOf(const LocalFontInfo* info) const;

    const LocalFontDB* database_;
    std::shared_ptr<Font> defaultFont_;
    std::vector<std::shared_ptr<Font>> fonts_;
    // The font each name asked for resolved to (cleared with the list).
    std::unordered_map<std::string, std::shared_ptr<Font>> byName_;
};

// The image of missing glyphs (48 x 42, margins 0); made by the engine set-up.
std::shared_ptr<CharImage>& missingGlyphImage();
// A new missing-glyph image: the distance image of the mask.
std::shared_ptr<CharImage> makeMissingGlyphImage();
// The mask of the missing-glyph image: 1 on the box and its cross, 0 elsewhere.
std::vector<std::uint8_t> missingGlyphMask();
inline constexpr int kMissingGlyphWidth = 48;
inline constexpr int kMissingGlyphHeight = 42;

// Called with a dying image's texture name; installed by the engine set-up.
using TextureReleaseHook = std::function<void(GLuint&)>;
TextureReleaseHook& textureReleaseHook();

// A glyph's distance image from its 8-bit coverage bitmap (rows `pitch` bytes apart): the bitmap
// inside a margin of 16 on every side.
std::shared_ptr<CharImage> makeGlyphImage(const std::uint8_t* bitmap, int width, int rows, int pitch);
// A colour glyph's image from its premultiplied BGRA bitmap rendered at `pixelSize`: the picture in
// RGBA inside a margin of a third of that size (so that the quad's margin of a third of the drawn
// size maps onto it), with the distance image of its coverage.
std::shared_ptr<CharImage> makeColourGlyphImage(const std::uint8_t* bgra, int width, int rows, int pitch,
                                                int pixelSize);
// The size at which the glyphs of scalable colour faces are rendered.
inline constexpr int kColourImagePixelSize = 96;

// The signed-distance image of an 8-bit coverage image (same size): above the middle value inside
// the shape, the middle on its outline, falling toward 0 outside.
std::vector<std::uint8_t> makeDistanceMap(const std::uint8_t* image, int width, int height);

}  // namespace glte
