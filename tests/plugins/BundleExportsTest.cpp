// The staged bundles as the application sees them: opened with dlopen, used through their exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <algorithm>
#include <set>
#include <sstream>

#include "AudioEffect.h"
#include "AudioEffectInfo.h"
#include "PluginTestSupport.h"
#include "base/BuildPlace.h"
#include "base/MacTranslator.h"
#include "support/SpawnCapture.h"

namespace {

// What one bundle is expected to offer. The name gives the folder and the executable, the key is
// the effect name when no translator is installed, and the picture base is the file name without
// its state suffix.
struct Bundle {
    const char* name;
    const char* id;
    const char* nameKey;
    const char* pictureBase;
    const char* parameterText;  // the first parameter's name in the bundle's English strings table
};

// The tests pick entries by position, for example index 1 for the tempo bundle and index 0 for the
// noise reduction, so the order matters.
const Bundle kBundles[] = {
    {"Sonaclean", "DenoiseSpeex", "Denoise", "EQSonacleanSpeex", "Noise reduction"},
    {"Sonatempo", "Sonatempo-id", "Speed Change", "EQSonatempo", "Speed"},
    {"Sonafeed", "Sonafeed", "Bs2b", "EQSonafeed", "Cut frequency (Hz)"},
    {"Sonapan", "Sonapan-id", "AutoPan", "EQSonapan", "Period (s)"},
};
// Kept apart from the array because it offers nine effects, while the loops over the array expect
// exactly one. The id, key and picture here belong to its first effect, index 0.
const Bundle kBasic = {"Sonabase", "echo", "Echo", "EQAudioEffectEcho", "Delay (ms)"};

std::string executableOf(const Bundle& b) {
    return std::string(FW_AUDIO_BUNDLE_DIR) + "/" + b.name + ".component/Contents/MacOS/" + b.name;
}

// The bundle's library, opened once for the whole test program.
void* library(const Bundle& b) {
    // The handles are never closed, so the code behind infos, effects and panels stays loaded
    // while they exist. It also means that a language or translator set in one test is still there
    // in the next.
    static std::map<std::string, void*> open;
    // A new map entry starts as null, and a failed open leaves it null, so the next call tries
    // again.
    void*& handle = open[b.name];
    if (handle == nullptr) {
        // RTLD_NOW resolves all functions at once, so a missing one fails here and not in the
        // middle of a test. RTLD_LOCAL keeps each bundle's symbols out of the lookup of later
        // libraries, which matters because all five export the same names.
        handle = dlopen(executableOf(b).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return handle;
}

template <typename F>
F entry(const Bundle& b, const char* symbol) {
    // Gives null when the library does not open or lacks the symbol. The template argument must
    // match the exported function's real signature, since the cast checks nothing.
    void* handle = library(b);
    return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, symbol)) : nullptr;
}

// The exported function returns an info that the caller owns. Null can mean a missing bundle, a
// missing symbol or an index the bundle refuses.
std::unique_ptr<AudioEffectInfo> newInfo(const Bundle& b, int index = 0) {
    auto instance = entry<GetAudioEffectInfoInstaceFunc>(b, "GetAudioEffectInfoInstace");
    return std::unique_ptr<AudioEffectInfo>(instance != nullptr ? instance(index) : nullptr);
}

// An ordinary function, because its address is handed to the bundle as the callback. The visible
// prefix shows that a name went through it.
std::string prefixed(const std::string& key) {
    return "T:" + key;
}

TEST(AudioBundles, ExportOnlyTheFourEntryPoints) {
    std::vector<Bundle> all(std::begin(kBundles), std::end(kBundles));
    all.push_back(kBasic);
    for (const Bundle& b : all) {
        SCOPED_TRACE(b.name);
        const auto listing = fwtest::RunCapture({"nm", "-D", "--defined-only", executableOf(b)});
        ASSERT_TRUE(listing.has_value());
        std::set<std::string> symbols;
        std::istringstream lines(*listing);
        for (std::string line; std::getline(lines, line);) {
            // The symbol name is what follows the last space, so "0000000000001139 T Name" gives
            // "Name". Without a space, npos + 1 wraps to 0 and the whole line is taken.
            symbols.insert(line.substr(line.find_last_of(' ') + 1));
        }
        // Comparing whole sets catches a missing entry point as well as an extra symbol that leaks
        // out of a bundle.
        EXPECT_EQ(symbols, (std::set<std::string>{"GetAudioEffectInfoCount", "GetAudioEffectInfoInstace",
                                                  "SetAudioEffectLanguage", "MacSetTranslatorCallbackFunc"}));
    }
}

TEST(AudioBundles, OfferOneEffectAtIndexZeroOnly) {
    for (const Bundle& b : kBundles) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(library(b), nullptr) << dlerror();
        EXPECT_EQ(entry<GetAudioEffectInfoCountFunc>(b, "GetAudioEffectInfoCount")(), 1);
        EXPECT_EQ(newInfo(b, 1), nullptr);
        EXPECT_EQ(newInfo(b, -1), nullptr);
        const auto first = newInfo(b);
        const auto second = newInfo(b);
        ASSERT_NE(first, nullptr);
        // Each call makes a new info. If both were the same object, the two owners here would
        // delete it twice.
        EXPECT_NE(first.get(), second.get());
        EXPECT_STREQ(first->getEffectID(), b.id);
        EXPECT_STREQ(first->getEffectName(), b.nameKey);

        std::unique_ptr<AudioEffect> effect(first->creatAudioEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->channels, 2);
        EXPECT_EQ(effect->sampleRate, 44100);
    }
}

TEST(AudioBundles, TranslatorCallbackRenamesOnlyThatBundlesNewInfos) {
    const Bundle& tempo = kBundles[1];
    // Fetched before the callback is installed, to show that the name is fixed when the info is
    // created.
    const auto before = newInfo(tempo);
    auto install = entry<MacSetTranslatorCallbackFuncType>(tempo, "MacSetTranslatorCallbackFunc");
    ASSERT_NE(install, nullptr);
    install(&prefixed);
    EXPECT_STREQ(newInfo(tempo)->getEffectName(), "T:Speed Change");
    EXPECT_STREQ(before->getEffectName(), "Speed Change") << "an existing info keeps its name";
    // Each bundle has its own callback, so installing one in the tempo bundle must leave the
    // others with their plain keys.
    EXPECT_STREQ(newInfo(kBundles[0])->getEffectName(), "Denoise");
    EXPECT_STREQ(newInfo(kBundles[2])->getEffectName(), "Bs2b");
    EXPECT_FALSE(MacTranslator::MacTranslateFunc) << "the test program's own translator is untouched";
    // The bundle stays loaded for the whole program, so the callback is removed again; otherwise
    // other tests that expect the plain name would get the prefixed one.
    install(nullptr);
    EXPECT_STREQ(newInfo(tempo)->getEffectName(), "Speed Change");
}

TEST(AudioBundles, PicturesComeFromTheBundlesResources) {
    for (const Bundle& b : kBundles) {
        SCOPED_TRACE(b.name);
        const auto info = newInfo(b);
        ASSERT_NE(info, nullptr);
        const std::string checked = info->getEffectPicture(AudioEffectInfo::Checked);
        const std::string resources =
            std::string(FW_AUDIO_BUNDLE_DIR) + "/" + b.name + ".component/Contents/Resources/";
        EXPECT_EQ(checked, resources + b.pictureBase + "Checked.png");
        EXPECT_TRUE(std::filesystem::is_regular_file(checked));
        // State 7 is outside the three known states and falls back to the Checked picture.
        EXPECT_EQ(info->getEffectPicture(static_cast<AudioEffectInfo::EffectPictureState>(7)), checked);
        EXPECT_EQ(info->getEffectPicture(AudioEffectInfo::Normal), resources + b.pictureBase + "Nor.png");
        EXPECT_EQ(info->getEffectPicture(AudioEffectInfo::On), resources + b.pictureBase + "On.png");
    }
}

TEST(AudioBundles, PanelShowsTheBundlesTextsInTheChosenLanguage) {
    // Qt needs its application object before the first widget is created.
    plugintest::qtApp();
    auto labelTexts = [](QWidget* panel) {
        std::set<std::string> texts;
        for (QLabel* l : panel->findChildren<QLabel*>()) {
            texts.insert(l->text().toStdString());
        }
        return texts;
    };
    for (const Bundle& b : kBundles) {
        SCOPED_TRACE(b.name);
        const auto info = newInfo(b);
        std::unique_ptr<AudioEffect> effect(info->creatAudioEffect());
        // The effect hands out the panel and the caller owns it. The panel is declared after the
        // effect and so is destroyed first, while the effect still exists.
        std::unique_ptr<QWidget> panel(static_cast<QWidget*>(effect->creatUI()));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->size(), QSize(729, 184));
        EXPECT_TRUE(labelTexts(panel.get()).count(b.parameterText));
    }
    const Bundle& clean = kBundles[0];
    auto setLanguage = entry<SetAudioEffectLanguageFunc>(clean, "SetAudioEffectLanguage");
    setLanguage("de");
    const auto info = newInfo(clean);
    std::unique_ptr<AudioEffect> effect(info->creatAudioEffect());
    std::unique_ptr<QWidget> panel(static_cast<QWidget*>(effect->creatUI()));
    EXPECT_TRUE(labelTexts(panel.get()).count("Rauschminderung"));
    setLanguage("xx");
    // The same effect builds a second panel, and this one follows the new language, so the
    // language is looked up when a panel is built and not when the effect is made. The old panel
    // is deleted after the new one has been created.
    panel.reset(static_cast<QWidget*>(effect->creatUI()));
    EXPECT_TRUE(labelTexts(panel.get()).count("DenoiseSpeex")) << "no table: the key shows";
    // Back to English, because the setting lives on in the loaded bundle and other tests compare
    // English texts.
    setLanguage("en");
}

TEST(AudioBundles, BasicEffectsBundleOffersNineEffectsInOrder) {
    ASSERT_NE(library(kBasic), nullptr) << dlerror();
    EXPECT_EQ(entry<GetAudioEffectInfoCountFunc>(kBasic, "GetAudioEffectInfoCount")(), 9);
    EXPECT_EQ(newInfo(kBasic, 9), nullptr);
    EXPECT_EQ(newInfo(kBasic, -1), nullptr);
    // The position in this list is the index of the effect, so a reordering in the bundle fails
    // here.
    const std::vector<std::string> ids = {"echo", "MVEffect", "Lowpass", "gain", "pitch",
                                          "NonlinearSpaceReverb", "Equalizer", "noise1", "Highpass"};
    for (int i = 0; i < 9; ++i) {
        const auto info = newInfo(kBasic, i);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getEffectID(), ids[static_cast<size_t>(i)]);
        // The description key is the id with "-desc" added, as in "echo-desc". The exception is
        // "pitch", whose key starts with a capital letter.
        EXPECT_EQ(info->getEffectdescription(), ids[static_cast<size_t>(i)] == "pitch"
                                                    ? std::string("Pitch-desc")
                                                    : ids[static_cast<size_t>(i)] + "-desc");
        const std::string picture = info->getEffectPicture(AudioEffectInfo::On);
        EXPECT_TRUE(std::filesystem::is_regular_file(picture)) << picture;
    }
    // For these two the name shown differs from the id: index 5 has the id "NonlinearSpaceReverb"
    // and index 7 has "noise1".
    EXPECT_STREQ(newInfo(kBasic, 5)->getEffectName(), "Reverb");
    EXPECT_STREQ(newInfo(kBasic, 7)->getEffectName(), "Noise");

    const auto echo = newInfo(kBasic, 0);
    const std::string checked = echo->getEffectPicture(AudioEffectInfo::Checked);
    EXPECT_EQ(echo->getEffectPicture(static_cast<AudioEffectInfo::EffectPictureState>(7)), checked);
    EXPECT_EQ(std::filesystem::path(checked).filename(), "EQAudioEffectEchoChecked.png");
    EXPECT_TRUE(std::filesystem::is_regular_file(checked));

    // The loaded echo processes audio and its panel shows the bundle's texts.
    plugintest::qtApp();
    std::unique_ptr<AudioEffect> effect(echo->creatAudioEffect());
    // One channel at 1000 Hz makes one sample equal one millisecond, so the buffer of 1000 floats
    // lasts a second.
    ASSERT_TRUE(effect->setAudioParameters(1, 1000));
    AudioSampleBuffer buffer;
    std::vector<float> samples(1000, 0.0f);
    samples[0] = 1.0f;
    buffer.append(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(float));
    effect->filter(buffer);
    // The single impulse at sample 0 comes back at sample 338, which is 338 ms later, at full
    // height.
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(buffer.data())[338], 1.0f);
    std::unique_ptr<QWidget> panel(static_cast<QWidget*>(effect->creatUI()));
    std::set<std::string> texts;
    for (QLabel* l : panel->findChildren<QLabel*>()) {
        texts.insert(l->text().toStdString());
    }
    EXPECT_TRUE(texts.count(kBasic.parameterText));
}

// ---- the effects' pictures ----

// Every effect the five bundles offer, with the picture base it names.
struct OfferedEffect {
    std::string label;
    std::unique_ptr<AudioEffectInfo> info;
};

// Four bundles with one effect each and nine from the basic bundle make 13 entries. An info can be
// null here; the test that uses the list checks each one and names it by its label.
std::vector<OfferedEffect> everyOfferedEffect() {
    std::vector<OfferedEffect> all;
    for (const Bundle& b : kBundles) {
        all.push_back({b.name, newInfo(b)});
    }
    for (int i = 0; i < 9; ++i) {
        all.push_back({std::string(kBasic.name) + " " + std::to_string(i), newInfo(kBasic, i)});
    }
    return all;
}

// The part of the pixels of two same-sized pictures whose colours differ by more than `tolerance`
// in some channel.
double differingShare(const QImage& a, const QImage& b, int tolerance) {
    // Both pictures are walked by the size of the first, so the second must be at least as large
    // and neither may be empty.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The largest of the four channel differences counts. With a tolerance of 8, a
            // difference of 8 is still equal and 9 is not.
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            differing += d > tolerance ? 1 : 0;
        }
    }
    return static_cast<double>(differing) / (a.width() * a.height());
}

int distinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The value includes alpha, so the same colour at two opacities counts twice.
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

// The largest step between horizontal neighbours inside the picture's middle, away from the tile's
// rim: a drawing has sharp strokes there, a flat square or a soft blur has none.
int strongestInnerEdge(const QImage& image) {
    int strongest = 0;
    // For a width of 128 this leaves out 21 pixels on each side and looks at 21 to 106. The same
    // limits serve for the rows, so the picture has to be square.
    const int from = image.width() / 6;
    const int to = image.width() - from;
    for (int y = from; y < to; ++y) {
        for (int x = from; x + 1 < to; ++x) {
            const QRgb p = image.pixel(x, y);
            const QRgb q = image.pixel(x + 1, y);
            strongest = std::max({strongest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return strongest;
}

// Pixels of the rim (the outer 5 pixels, corners left out) near the effect window's accent green.
int selectionFramePixels(const QImage& image) {
    const QColor frame(0x62, 0xf5, 0x8a);
    int count = 0;
    // The width also bounds the rows, so this too expects a square picture.
    const int w = image.width();
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < w; ++x) {
            // With 128 pixels a side, each edge keeps 128 - 32 = 96 pixels outside the corners,
            // five deep, which makes 4 * 480 = 1920 rim pixels at most.
            const bool rim = x < 5 || y < 5 || x >= w - 5 || y >= w - 5;
            const bool corner = (x < 16 || x >= w - 16) && (y < 16 || y >= w - 16);
            const QColor c = image.pixelColor(x, y);
            // Nearly opaque pixels within 39 of the accent in each channel count, so red may run
            // from 59 to 137. That leaves room for blending at the frame's edges.
            if (rim && !corner && c.alpha() > 200 && std::abs(c.red() - frame.red()) < 40 &&
                std::abs(c.green() - frame.green()) < 40 && std::abs(c.blue() - frame.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

double meanLightness(const QImage& image) {
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Building a QColor from a pixel value ignores its alpha, so transparent pixels count
            // with whatever colour they store.
            sum += QColor(image.pixel(x, y)).lightnessF();
        }
    }
    return 255.0 * sum / (image.width() * image.height());
}

TEST(AudioBundles, EveryEffectHasADrawnPictureInEachOfItsThreeLooks) {
    // The grid shows a picture in 64 points; the files hold it at two pixels a point.
    constexpr int kPicturePixels = 128;
    const std::vector<OfferedEffect> effects = everyOfferedEffect();
    ASSERT_EQ(effects.size(), 13u);
    std::vector<QImage> normals;
    for (const OfferedEffect& e : effects) {
        SCOPED_TRACE(e.label);
        ASSERT_NE(e.info, nullptr);
        // Filled by the numeric state 0 to 2 and read below by the enum names, which works because
        // those names have the same values.
        QImage looks[3];
        for (int state = 0; state < 3; ++state) {
            SCOPED_TRACE(state);
            const std::string file = e.info->getEffectPicture(static_cast<AudioEffectInfo::EffectPictureState>(state));
            ASSERT_TRUE(looks[state].load(QString::fromStdString(file))) << file;
            // One common format makes the pixel comparisons independent of how each file was
            // stored.
            looks[state] = looks[state].convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(looks[state].width(), kPicturePixels);
            EXPECT_EQ(looks[state].height(), kPicturePixels);
            EXPECT_GT(distinctColours(looks[state]), 100) << "an antialiased drawing, not a flat square";
            EXPECT_GT(strongestInnerEdge(looks[state]), 60) << "a pictogram with sharp strokes inside the tile";
        }
        const QImage& normal = looks[AudioEffectInfo::Normal];
        const QImage& selected = looks[AudioEffectInfo::On];
        const QImage& hover = looks[AudioEffectInfo::Checked];
        // Of the 16384 pixels more than 8192 must differ, so a look has to change the whole tile
        // and not just a detail.
        EXPECT_GT(differingShare(normal, selected, 8), 0.5);
        EXPECT_GT(differingShare(normal, hover, 8), 0.5);
        EXPECT_GT(differingShare(selected, hover, 8), 0.5);
        // More than 1000 of the at most 1920 rim pixels must have the accent colour, so over half
        // of the frame has to be there.
        EXPECT_GT(selectionFramePixels(selected), 1000) << "the selected look is framed in the accent";
        EXPECT_EQ(selectionFramePixels(normal), 0);
        EXPECT_EQ(selectionFramePixels(hover), 0);
        // The margin of 8 is on the scale from 0 to 255 and keeps a barely visible change from
        // passing.
        EXPECT_GT(meanLightness(hover), meanLightness(normal) + 8.0) << "the hover look is lighter";
        normals.push_back(normal);
    }
    // Each effect has a picture of its own: its strokes lie elsewhere than any other's.
    for (size_t i = 0; i < normals.size(); ++i) {
        for (size_t j = i + 1; j < normals.size(); ++j) {
            // Thirteen pictures make 78 pairs. The tolerance of 40 ignores small shifts in shade,
            // and 4 percent of 16384 means that at least 656 pixels must clearly differ.
            EXPECT_GT(differingShare(normals[i], normals[j], 40), 0.04) << effects[i].label << " and " << effects[j].label;
        }
    }
}

}  // namespace
