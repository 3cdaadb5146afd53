/*
 * Checks the encoder catalogue in three layers: the fixed list and its lookup by name, the typed
 * options read from FFmpeg with their text forms and setters, and the check of stored key and
 * value pairs against those options. Options are found by name and cast to their kind, so a null
 * cast means a missing option or the wrong kind. Results for real encoders depend on the FFmpeg
 * the test runs with.
 */
#include <string>

#include <gtest/gtest.h>

#include "encoder/FFmpegCodecCatalogue.h"

namespace {

using namespace FFmpegWrapper;

TEST(CodecCatalogue, EighteenEntriesFromFFmpegsOwnTables) {
    const CodecList& catalogue = encoderCatalogue();
    const char* const names[] = {"librav1e", "libsvtav1", "libaom-av1", "libx264", "h264_amf", "h264_mf",
                                 "h264_nvenc", "h264_qsv", "libx265", "hevc_amf", "hevc_mf", "hevc_nvenc",
                                 "hevc_qsv", "mpeg4", "libxvid", "libvpx", "libvpx-vp9", "vp9_qsv"};
    // Fatal on a mismatch, because the loop below indexes names by the catalogue's size.
    ASSERT_EQ(catalogue.size(), 18u);
    for (size_t i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(catalogue[i]->name, names[i]);
    }
    // Encoders this FFmpeg does not have stay in the list, empty.
    for (const char* missing : {"h264_amf", "h264_mf", "hevc_amf", "hevc_mf"}) {
        // An absent encoder still gives a non-null entry, so a caller tells it by the empty long
        // name and options, not by the pointer. An FFmpeg built with these encoders would fail
        // here.
        const CodecInfo* entry = findCatalogueEntry(missing);
        ASSERT_NE(entry, nullptr) << missing;
        EXPECT_TRUE(entry->longName.empty()) << missing;
        EXPECT_TRUE(entry->options.empty()) << missing;
    }
    // Lookup is case-sensitive.
    EXPECT_EQ(findCatalogueEntry("LIBX264"), nullptr);
    // A second call returns the same list, not a rebuilt one.
    EXPECT_EQ(&encoderCatalogue(), &catalogue);
}

TEST(CodecCatalogue, Libx264OptionsAreReadAndNarrowed) {
    const CodecInfo* x264 = findCatalogueEntry("libx264");
    ASSERT_NE(x264, nullptr);
    EXPECT_FALSE(x264->longName.empty());
    for (const char* name : {"crf", "crf_max"}) {
        const auto* crf = dynamic_cast<const DoubleOption*>(x264->find(name));
        ASSERT_NE(crf, nullptr) << name;
        EXPECT_EQ(crf->value, -1);
        EXPECT_EQ(crf->min, -1);
        // FFmpeg itself sets no such practical upper limit on these two; 51 comes from the
        // catalogue's narrowing. The minimum stays at -1 because that is also the default, meaning
        // unset.
        EXPECT_EQ(crf->max, 51);
    }
    const auto* aq = dynamic_cast<const ConstantsOption*>(x264->find("aq-mode"));
    ASSERT_NE(aq, nullptr);
    ASSERT_EQ(aq->constants.size(), 4u);
    const char* const expected[] = {"none", "variance", "autovariance", "autovariance-biased"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(aq->constants[i]->name, expected[i]);
        // FFmpeg lists named values in the same table as the options, so reading it has to attach
        // them to their option instead of adding them beside it.
        EXPECT_EQ(x264->find(expected[i]), nullptr) << "a constant is never an option of its own";
    }
    // A string option without default ends in two quotation marks; help is joined by " - ".
    const auto* preset = dynamic_cast<const StringOption*>(x264->find("preset"));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->text().find("\n\tpreset - "), 0u);
    const std::string text = x264->text();
    // rfind with position 0 matches only at the start of the text.
    EXPECT_EQ(text.rfind("libx264 - ", 0), 0u);
}

TEST(CodecCatalogue, TextFormsAndSetters) {
    StringOption noHelp("s", "", "");
    // Empty help drops the " - " as well, leaving the name, a tab and the value.
    EXPECT_EQ(noHelp.text(), "\n\ts\t\"\"");
    DoubleOption d("d", "help", 0.5, 0, 1);
    EXPECT_EQ(d.text(), "\n\td - help\t0.500000(0.000000,1.000000)");
    RationalOption r("r", "", 1, 2);
    EXPECT_EQ(r.text(), "\n\tr\t1/2");
    // Value 1 in the range 0 to 2, as the expected text shows; each constant then gets its own
    // line, with its number before its name.
    ConstantsOption c("c", "", 1, 0, 2, "u");
    c.constants.push_back(std::make_unique<AvailableOption>("one", "first", 1));
    c.constants.push_back(std::make_unique<AvailableOption>("two", "", 2));
    EXPECT_EQ(c.text(), "\n\tc\t1(0,2)\n\t\t\t1 one - first\n\t\t\t2 two");
    // clone() hands over a raw pointer that the caller must own. The copy holds constants of its
    // own, shown by the differing addresses, so neither option depends on the other's lifetime.
    std::unique_ptr<Option> copy(c.clone());
    auto* copied = dynamic_cast<ConstantsOption*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->constants.size(), 2u);
    EXPECT_NE(copied->constants[0].get(), c.constants[0].get());

    CodecInfo info("x");
    info.options.push_back(std::make_unique<DoubleOption>("d", "", 1, 0, 2));
    info.options.push_back(std::make_unique<StringOption>("s", "", "a"));
    info.setInt64Option("d", 9, 9, 9);  // wrong kind: nothing
    info.setStringOption("missing", "b");
    // The setter takes value, minimum and maximum; 5 lies above the new maximum of 3, so 3 is
    // stored.
    info.setDoubleOption("d", 5, -5, 3);
    info.setStringOption("s", "b");
    const auto* dd = dynamic_cast<const DoubleOption*>(info.find("d"));
    EXPECT_EQ(dd->value, 3);
    EXPECT_EQ(dd->min, -5);
    EXPECT_EQ(dynamic_cast<const StringOption*>(info.find("s"))->value, "b");
    // An empty or unknown encoder name makes load() return false.
    EXPECT_FALSE(CodecInfo("").load());
    EXPECT_FALSE(CodecInfo("no-such-encoder").load());
}

}  // namespace

namespace {

// Each row is one stored setting and whether it may be used. The option's kind decides how the
// text is read: 23.5 passes for crf, a double, while 20.5 fails for the integer qp. Limits are
// inclusive, so crf accepts its minimum of -1.
TEST(CodecCatalogue, StoredOptionsMustFitTheEncodersTable) {
    struct Case {
        const char* encoder;
        const char* key;
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"libx264", "preset", "slow", true},
        {"libx264", "crf", "20", true},
        {"libx264", "crf", "-1", true},
        {"libx264", "crf", "23.5", true},
        {"libx264", "crf", "99", false},    // beyond the narrowed range
        {"libx264", "crf", "2O", false},    // not a number
        {"libx264", "crf", " 20", false},
        {"libx264", "crf", "nan", false},
        {"libx264", "qp", "20", true},
        {"libx264", "qp", "20.5", false},   // an integer option
        {"libx264", "qp", "-2", false},
        {"libx264", "aq-mode", "variance", true},  // a named value
        {"libx264", "aq-mode", "1", true},
        {"libx264", "aq-mode", "sharp", false},
        {"libx264", "stats", "/tmp/x264.log", false},       // names a file
        {"libx264", "x264opts", "ref=1", false},            // a list of further settings
        {"libx264", "x264-params", "keyint=1", false},      // a dictionary
        {"libx264", "tune", "film\nstats=/etc/passwd", false},
        {"libx264", "bogus", "1", false},
        {"h264_vaapi", "preset", "slow", false},             // no catalogue entry
        {"aac", "b", "128000", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(checkStoredOption(c.encoder, c.key, c.value, &why), c.accepted)
            << c.encoder << " " << c.key << "=" << c.value;
        // A reason is given exactly when the setting is refused; an accepted one leaves the string
        // empty.
        EXPECT_EQ(why.empty(), c.accepted) << c.key;
    }
}

}  // namespace
