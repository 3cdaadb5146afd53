/*
 * Checks how a Font makes, shares and drops glyphs and their distance images, and how a FontCache
 * picks a font by name or character. The fixture gives every test a new Font with empty caches
 * over the single DejaVu Sans entry. The database, its opened face and the missing-glyph image
 * last for the whole process, so a size set on the face by one test is still there in the next,
 * and a Font must set its own size before it reads metrics.
 */
#include <gtest/gtest.h>

#include "text/DejaVuFixture.h"
#include "text/GlyphCache.h"
#include "text/LocalFontInfo.h"

using namespace glte;

namespace {

class GlyphCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = fwtest::DejaVuDatabase();
        ASSERT_NE(database_, nullptr);
        ASSERT_EQ(database_->fonts().size(), 1u);
        // The accessor returns a process-wide slot. It is filled once and then kept, because blank
        // glyphs are compared with it by pointer.
        if (!missingGlyphImage()) {
            missingGlyphImage() = makeMissingGlyphImage();
        }
        // The Font gets a plain pointer to an entry the database owns, which holds because the
        // database is never freed.
        font_ = std::make_shared<Font>(database_->fonts()[0].get(), fwtest::kDejaVuPsName);
    }

    const LocalFontDB* database_ = nullptr;
    std::shared_ptr<Font> font_;
};

}  // namespace

TEST_F(GlyphCacheTest, GlyphsAreCachedPerSizeAndShareTheirImage) {
    const auto a24 = font_->glyph(U'a', 24);
    ASSERT_TRUE(a24);
    EXPECT_EQ(font_->glyph(U'a', 24), a24);
    const auto a60 = font_->glyph(U'a', 60);
    ASSERT_TRUE(a60);
    EXPECT_NE(a60, a24);
    // Glyphs are kept per character and size, but the image per character, so sizes 24 and 60
    // point to the same one.
    EXPECT_EQ(a60->image(), a24->image());
    EXPECT_NE(a24->glyphIndex(), 0u);
    EXPECT_EQ(a24->pixelSize(), 24);
    EXPECT_GT(a60->metrics().advance, a24->metrics().advance);
    // The margin of 16 belongs to size 48 and scales with the glyph: 16 * 24 / 48 = 8, and 16 * 60
    // / 48 = 20.
    EXPECT_FLOAT_EQ(a24->quadMargins().left, 8.0f);
    EXPECT_FLOAT_EQ(a60->quadMargins().bottom, 20.0f);
    // The image is the 48-pixel coverage bitmap inside a margin of 16.
    const CharImage& image = *a24->image();
    EXPECT_EQ(image.imageWidth(), image.bitmapWidth() + 32);
    EXPECT_EQ(image.imageHeight(), image.bitmapRows() + 32);
    EXPECT_FLOAT_EQ(image.margins().top, 16.0f);
    EXPECT_EQ(image.byteCount(), image.imageWidth() * image.imageHeight());
    EXPECT_EQ(font_->glyphCount(), 2u);
    EXPECT_EQ(font_->imageCount(), 1u);
}

TEST_F(GlyphCacheTest, BlankGlyphMetrics) {
    struct Case {
        char32_t codePoint;
        int size;
        std::int64_t advance, height, bearingY, vertBearingX, vertAdvance;
    };
    // In these rows vertBearingX is minus half the advance (16 gives -8) and vertAdvance is the
    // height plus 10 (42 gives 52). The height follows the size: 42 * 40 / 48 = 35. A tab is six
    // spaces wide, line breaks take no width, and the missing character is as wide as its size.
    const Case cases[] = {
        {U' ', 48, 16, 42, 37, -8, 52},
        {U'\t', 48, 96, 42, 37, -48, 52},
        {U'\n', 48, 0, 42, 37, 0, 52},
        {U'\r', 48, 0, 42, 37, 0, 52},
        {0xE000, 40, 40, 35, 31, -20, 45},  // a private-use code point the font lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        const auto glyph = font_->glyph(c.codePoint, c.size);
        ASSERT_TRUE(glyph);
        const GlyphMetrics& m = glyph->metrics();
        EXPECT_EQ(m.advance, c.advance);
        EXPECT_EQ(m.width, c.advance);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.bearingY, c.bearingY);
        EXPECT_EQ(m.vertBearingX, c.vertBearingX);
        EXPECT_EQ(m.vertBearingY, 10);
        EXPECT_EQ(m.vertAdvance, c.vertAdvance);
        EXPECT_FLOAT_EQ(glyph->quadMargins().left, 0.0f);
        EXPECT_EQ(glyph->image(), missingGlyphImage());
    }
    EXPECT_EQ(font_->glyph(0xE000, 40)->glyphIndex(), 0u);
    EXPECT_FALSE(font_->hasChar(0xE000));
    // A tab counts as present although it draws the shared blank image, so hasChar does not tell
    // whether something visible is drawn.
    EXPECT_TRUE(font_->hasChar(U'\t'));
}

TEST_F(GlyphCacheTest, SetCharSizeIgnoresSizesBelowOne) {
    ASSERT_TRUE(font_->setCharSize(30));
    for (int size : {0, -5}) {
        // A size below one reports success but changes nothing: both the Font and the FreeType
        // face stay at 30.
        EXPECT_TRUE(font_->setCharSize(size));
        EXPECT_EQ(font_->currentSize(), 30);
        EXPECT_EQ(font_->info()->face()->size->metrics.x_ppem, 30);
    }
}

TEST_F(GlyphCacheTest, FontsSharingAFaceGetMetricsAtTheirOwnSize) {
    auto other = std::make_shared<Font>(font_->info(), fwtest::kDejaVuPsName);
    const auto first = font_->glyph(U'M', 20);
    ASSERT_TRUE(first);
    other->glyph(U'W', 60);  // moves the shared face to 48 and 60
    // Without this the next call would return the cached glyph and never read the face again. Now
    // the Font has to set the face back to 20 first, or the advance would be that of size 60.
    font_->clearCaches();
    const auto again = font_->glyph(U'M', 20);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->metrics().advance, first->metrics().advance);
}

TEST_F(GlyphCacheTest, GlyphImageAddsTheMarginAroundTheBitmap) {
    std::vector<std::uint8_t> bitmap(20 * 30, 255);
    const auto image = makeGlyphImage(bitmap.data(), 20, 30, 20);
    // 20 + 2 * 16 = 52 and 30 + 2 * 16 = 62.
    EXPECT_EQ(image->imageWidth(), 52);
    EXPECT_EQ(image->imageHeight(), 62);
    EXPECT_EQ(image->bitmapWidth(), 20);
    EXPECT_EQ(image->bitmapRows(), 30);
    EXPECT_FLOAT_EQ(image->margins().right, 16.0f);
    // Inside the bitmap above the middle value, in the margin's outer part below it.
    EXPECT_GT(image->data()[(16 + 15) * 52 + 16 + 10], 128);
    EXPECT_LT(image->data()[2 * 52 + 2], 128);
}

TEST_F(GlyphCacheTest, DistanceMapOfAFilledSquare) {
    constexpr int w = 40;
    std::vector<std::uint8_t> square(w * w, 0);
    // The square covers rows and columns 12 to 27. In the map its outline lies around 128, with
    // higher values inside and lower ones outside.
    for (int y = 12; y < 28; ++y) {
        for (int x = 12; x < 28; ++x) {
            square[y * w + x] = 255;
        }
    }
    const auto map = makeDistanceMap(square.data(), w, w);
    ASSERT_EQ(map.size(), square.size());
    EXPECT_EQ(map[20 * w + 20], 255);  // deepest inside
    EXPECT_GT(map[13 * w + 13], 128);
    // Row 10 is two rows above the square's top edge.
    EXPECT_LT(map[10 * w + 20], 128);
    EXPECT_EQ(map[0], 0);  // farthest outside
    // Monotonic from the centre outward along a row.
    for (int x = 21; x < w; ++x) {
        EXPECT_LE(map[20 * w + x], map[20 * w + x - 1]) << x;
    }
    // Blank and full images stay defined.
    std::vector<std::uint8_t> blank(16, 0);
    // A blank image has no outline to measure from, yet still gives one byte per pixel. A null
    // bitmap gives an empty map.
    EXPECT_EQ(makeDistanceMap(blank.data(), 4, 4).size(), 16u);
    EXPECT_TRUE(makeDistanceMap(nullptr, 4, 4).empty());
}

TEST_F(GlyphCacheTest, MissingGlyphImageIsTheDistanceImageOfABox) {
    const auto image = makeMissingGlyphImage();
    // One byte per pixel: 48 * 42 = 2016.
    EXPECT_EQ(image->byteCount(), 2016);
    EXPECT_EQ(image->imageWidth(), 48);
    EXPECT_EQ(image->imageHeight(), 42);
    EXPECT_FLOAT_EQ(image->margins().left, 0.0f);
    const auto mask = missingGlyphMask();
    // Indices are row * 48 + column, so the box reaches from row 2, column 7 to row 39, column 40.
    EXPECT_EQ(mask[2 * 48 + 7], 1);    // outer corner of the box
    EXPECT_EQ(mask[39 * 48 + 40], 1);  // opposite corner
    EXPECT_EQ(mask[0], 0);
    EXPECT_GT(image->data()[2 * 48 + 20], 128);  // on the box's top edge
    EXPECT_LT(image->data()[20 * 48 + 1], 128);  // left of the box
}

TEST_F(GlyphCacheTest, Kerning) {
    // 128 in FreeType's 26.6 units is 2 pixels, and 2 / 64 = 0.03125.
    EXPECT_FLOAT_EQ(kerningFromFreeType(128), 0.03125f);
    EXPECT_FLOAT_EQ(kerningFromFreeType(0), 0.0f);
    const auto a = font_->glyph(U'A', 48);
    const auto v = font_->glyph(U'V', 48);
    const auto missing = font_->glyph(0xE000, 48);
    ASSERT_TRUE(a && v && missing);
    EXPECT_FLOAT_EQ(v->kerning(*missing), 0.0f);  // no glyph index: no kerning
    const float first = v->kerning(*a);
    // Asking again must give the same value; the amount itself is left open.
    EXPECT_FLOAT_EQ(v->kerning(*a), first);
    EXPECT_TRUE(v->sameFont(*a));
}

TEST_F(GlyphCacheTest, EvictUnusedKeepsHeldGlyphsAndTheirImages) {
    auto held = font_->glyph(U'x', 30);
    // The returned pointers for y and z are dropped at once, so only the cache still holds these
    // glyphs and eviction may remove them.
    font_->glyph(U'y', 30);
    font_->glyph(U'z', 30);
    ASSERT_TRUE(held);
    EXPECT_EQ(font_->glyphCount(), 3u);
    font_->evictUnused();
    EXPECT_EQ(font_->glyphCount(), 1u);
    EXPECT_EQ(font_->imageCount(), 1u);
    EXPECT_EQ(font_->glyph(U'x', 30), held);
    // Size 31 is a new glyph, but it takes the image that the held glyph kept alive.
    EXPECT_EQ(font_->glyph(U'x', 31)->image(), held->image());
}

TEST_F(GlyphCacheTest, FontCacheReusesListedFonts) {
    FontCache cache(database_);
    const auto byName = cache.fontByName(fwtest::kDejaVuPsName);
    ASSERT_TRUE(byName);
    EXPECT_EQ(cache.fonts().size(), 1u);
    EXPECT_EQ(cache.fontByName(fwtest::kDejaVuPsName), byName);  // no new font per layout
    EXPECT_EQ(cache.defaultFont(), byName);
    // An unknown name gives the default font without adding an entry to the list.
    EXPECT_EQ(cache.fontByName("NoSuchFont-Regular"), byName);
    EXPECT_EQ(cache.fontForChar(byName, U'a'), byName);
    EXPECT_EQ(cache.fontForChar(byName, 0xE000), byName);  // nothing covers it: the default
    EXPECT_EQ(cache.fonts().size(), 1u);
    cache.clear();
    EXPECT_TRUE(cache.fonts().empty());
    // Clearing empties the list, yet the default font is still the same object, so pointers
    // compared before and after agree.
    EXPECT_EQ(cache.defaultFont(), byName);

    // Here the unknown name is the very first request, so the fallback has to create the default
    // font itself.
    FontCache unknownFirst(database_);
    EXPECT_EQ(unknownFirst.fontByName("NoSuchFont-Regular")->name(), fwtest::kDejaVuPsName);
    EXPECT_EQ(unknownFirst.fonts().size(), 1u);  // the list grew by the default font only
}

TEST_F(GlyphCacheTest, AnEmptyDatabaseGivesNoFont) {
    LocalFontDB empty;
    FontCache cache(&empty);
    EXPECT_FALSE(cache.defaultFont());
    EXPECT_FALSE(cache.fontByName("DejaVuSans"));
    // A null starting font is accepted, and the result is null when the database has nothing to
    // offer.
    EXPECT_FALSE(cache.fontForChar(nullptr, U'a'));
    EXPECT_TRUE(cache.fonts().empty());
    // A font without an entry draws blank glyphs.
    Font none(nullptr, "");
    // The glyph is used unchecked: even without an entry the Font returns an object, with index 0.
    // Setting a size fails, as there is no face to set it on.
    EXPECT_EQ(none.glyph(U'a', 20)->glyphIndex(), 0u);
    EXPECT_FALSE(none.setCharSize(20));
}

// A face whose map of the first plane comes before its full Unicode map draws its characters past
// U+FFFF (DejaVu Sans's smiley), not the missing-glyph box, and agrees with its entry's coverage.
TEST_F(GlyphCacheTest, CharactersPastTheFirstPlaneComeFromTheFullUnicodeMap) {
    // U+1F600 lies above U+FFFF, so a character map limited to the first plane cannot contain it.
    const auto smiley = font_->glyph(0x1F600, 40);
    ASSERT_TRUE(smiley);
    EXPECT_TRUE(font_->hasChar(0x1F600));
    EXPECT_NE(smiley->glyphIndex(), 0u);
    EXPECT_NE(smiley->image(), missingGlyphImage());
    ASSERT_NE(font_->info()->face()->charmap, nullptr);
    // Encoding 10 is the full Unicode table on the Microsoft platform. This checks the map
    // selected on the face itself, not just the glyph that came out.
    EXPECT_EQ(font_->info()->face()->charmap->encoding_id, 10);
}
