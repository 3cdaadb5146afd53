/*
 * Checks which formats, codecs, encoder names, bitrates, paths and options an export profile
 * settles on as its settings change. Tests build a CEncodeProfle over a scratch directory, mostly
 * through ProfileFixture, call its setters in a chosen order and read the outcome back through its
 * getters. Order matters because one setting can replace another: a new format brings its own
 * codecs, and a quality brings back the estimated bitrate. The debug overrides and the translator
 * callback sit outside the profile, so the tests that use them put them back. The last test passes
 * the collected options to a real libx264 context through FFmpeg.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include "base/MacTranslator.h"
#include "encoder/CEncodeProfle.h"
#include "support/ScratchDir.h"

namespace {

constexpr std::array<bool, 8> kNoHardware{};

// A profile as the export driver sets it up for a timeline.
struct ProfileFixture {
    // The defaults describe a 1080p timeline at 25 fps with both streams and no hardware encoders,
    // so a test names only what it varies.
    explicit ProfileFixture(bool video = true, bool audio = true, int w = 1920, int h = 1080, VideoFPS rate = {25, 1},
                            std::array<bool, 8> hardware = kNoHardware) {
        profile.setVideoGeometry(w, h, rate, hardware);
        // The two lengths differ so that a test can tell which one duration() returns: 12.0 while
        // both streams are exported, 10.0 once the GIF format has dropped the audio.
        profile.setStreams(video, audio, rate, 10.0, 12.0);
    }
    ScratchDir settings;  // keeps the stored profiles of one test to itself
    // Must stay declared after settings: members are initialised in declaration order, and this
    // one is built from settings.path(). Destruction runs the other way, so the directory also
    // outlives the profile.
    CEncodeProfle profile{settings.path()};
};

// The timeline runs at 30 fps here rather than the fixture's 25, which shows that the starting
// frame rate comes from the timeline and not from a fixed default.
TEST(EncodeProfile, NewExportStartsFromTheFormatDefaults) {
    ProfileFixture f(true, true, 1920, 1080, {30, 1});
    CEncodeProfle& p = f.profile;
    EXPECT_EQ(p.outputFormat(), EXPORT_FORMAT_MP4);
    EXPECT_EQ(p.videoCodec(), VIDEO_CODEC_H264);
    EXPECT_EQ(p.videoEncoderName(), "libx264");
    EXPECT_EQ(p.audioCodec(), AUDIO_CODEC_AAC);
    EXPECT_EQ(p.frameRate().num, 30);
    EXPECT_EQ(p.frameRate().den, 1);
    EXPECT_EQ(p.quality(), 3);
    EXPECT_EQ(p.sampleRate(), 44100);
    EXPECT_EQ(p.audioBitrate(), 128000);
    EXPECT_EQ(p.channelLayout(), kExportLayoutStereo);
    EXPECT_TRUE(p.isUsingVideo());
    EXPECT_TRUE(p.isUsingAudio());
    EXPECT_FALSE(p.isChanged());
    EXPECT_EQ(p.supportedFormats(), (std::vector<int>{0, 1, 100, 101, 103}));
    EXPECT_DOUBLE_EQ(p.duration(), 12.0);

    // Neither stream: nothing is chosen.
    CEncodeProfle empty{f.settings.path()};
    // MKV is chosen before the streams are declared absent, so finding it unchanged afterwards
    // shows that setStreams picked no format of its own.
    empty.setOutputFormat(EXPORT_FORMAT_MKV, false);
    empty.setStreams(false, false, {25, 1}, 1.0, 1.0);
    EXPECT_EQ(empty.outputFormat(), EXPORT_FORMAT_MKV);
    EXPECT_TRUE(empty.supportedFormats().empty());

    // Audio only starts as MP3.
    ProfileFixture audioOnly(false, true);
    EXPECT_EQ(audioOnly.profile.outputFormat(), EXPORT_FORMAT_MP3);
    EXPECT_FALSE(audioOnly.profile.isVideoEnabled());
    EXPECT_EQ(audioOnly.profile.audioCodec(), AUDIO_CODEC_MP3);
    // Without video, formats 0 and 1 drop out of the list seen above and the other three stay in
    // the same order.
    EXPECT_EQ(audioOnly.profile.supportedFormats(), (std::vector<int>{100, 101, 103}));
    EXPECT_TRUE(audioOnly.profile.supportedVideoCodecs().empty());
}

TEST(EncodeProfile, GifCarriesNoAudioAndStreamRulesKeepSomethingExported) {
    ProfileFixture f;
    CEncodeProfle& p = f.profile;
    // Chosen before the switch to GIF to show that the format turns audio off without overwriting
    // the stored audio codec.
    p.setAudioCodec(AUDIO_CODEC_MP3);
    p.setOutputFormat(EXPORT_FORMAT_GIF);
    EXPECT_FALSE(p.isAudioEnabled());
    EXPECT_EQ(p.audioCodec(), AUDIO_CODEC_MP3);
    EXPECT_EQ(p.videoCodec(), VIDEO_CODEC_GIF);
    // The GIF codec still names an H.264 encoder. This goes with OutputPaths, where the GIF format
    // writes its main output to temp_clip.mp4 and gifFilePath() names the .gif beside it.
    EXPECT_EQ(p.videoEncoderName(), "libx264");
    p.setSampleRate(8000);
    EXPECT_FALSE(p.isChanged());  // audio settings no longer count
    EXPECT_DOUBLE_EQ(p.duration(), 10.0);
    // A refused switch returns false and leaves the flag as it was, so callers have to look at the
    // result.
    EXPECT_FALSE(p.setUsingVideo(false));  // nothing else would be exported
    EXPECT_TRUE(p.isUsingVideo());

    // MP4 carries audio again, which is what allows video to be switched off on the next line.
    p.setOutputFormat(EXPORT_FORMAT_MP4);
    EXPECT_TRUE(p.setUsingVideo(false));
    EXPECT_FALSE(p.isUsingVideo());
    // Video comes back before audio goes, so that at no point are both streams switched off.
    EXPECT_TRUE(p.setUsingVideo(true));
    EXPECT_TRUE(p.setUsingAudio(false));
    EXPECT_FALSE(p.isUsingAudio());
    p.setOutputFormat(EXPORT_FORMAT_MP3);  // audio only: video cannot be switched on
    EXPECT_FALSE(p.setUsingVideo(true));
}

TEST(EncodeProfile, ResetReturnsToTheDefaultsAndRecentlyComesBack) {
    ProfileFixture f(true, true, 1920, 1080, {25, 1});
    CEncodeProfle& p = f.profile;
    p.setQuality(5);
    // A named variable, because setFrameRate writes the rate it really stored back into its
    // argument (see RateControl).
    VideoFPS sixty{60, 1};
    p.setFrameRate(sixty);
    EXPECT_TRUE(p.isChanged());
    // Goes back to the timeline's own 25 fps and quality 3, and clears the changed state along
    // with them.
    p.reset();
    EXPECT_EQ(p.quality(), 3);
    EXPECT_EQ(p.frameRate().num, 25);
    EXPECT_FALSE(p.isChanged());

    // Settings kept under "recently" come back when the format is chosen again.
    p.setVideoCodec(VIDEO_CODEC_HEVC);
    p.setQuality(4);
    std::string recently = "recently";
    ASSERT_TRUE(p.saveProfile(recently));
    // Leaving MP4 and returning is what triggers the reload. MKV starts from its own default,
    // H.264, so the HEVC and quality 4 found after the return can only come from the saved
    // profile.
    p.setOutputFormat(EXPORT_FORMAT_MKV);
    EXPECT_EQ(p.videoCodec(), VIDEO_CODEC_H264);
    p.setOutputFormat(EXPORT_FORMAT_MP4);
    EXPECT_EQ(p.videoCodec(), VIDEO_CODEC_HEVC);
    EXPECT_EQ(p.videoEncoderName(), "libx265");
    EXPECT_EQ(p.quality(), 4);

    // Named profiles: "default" and a taken name are refused; a taken name comes back free.
    std::string name = "default";
    EXPECT_FALSE(p.saveProfile(name));
    name = "web";
    EXPECT_TRUE(p.saveProfile(name));
    name = "web";
    // The refusal stores nothing: it only rewrites the argument to a free name, which is why web_1
    // is missing from the list below. To save under the suggestion, the caller has to call again.
    EXPECT_FALSE(p.saveProfile(name));
    EXPECT_EQ(name, "web_1");
    EXPECT_EQ(p.profileNames(), (std::vector<std::string>{"default", "recently", "web"}));
    p.removeProfile("web");
    EXPECT_EQ(p.profileNames(), (std::vector<std::string>{"default", "recently"}));
    // Clears the "recently" entry too; "default" is still listed although it was never saved.
    p.removeAllProfiles();
    EXPECT_EQ(p.profileNames(), (std::vector<std::string>{"default"}));
}

TEST(EncodeProfile, OutputPaths) {
    struct Case {
        const char* dir;
        int format;
        const char* path;
        const char* gif;
    };
    // The rows cover a trailing slash that must not be doubled, an empty directory that gives a
    // bare file name, backslashes turned into forward slashes, and an unknown format 5, which
    // keeps the dot but has no extension. The .gif path is the same whatever the format.
    const Case cases[] = {
        {"/a/b", EXPORT_FORMAT_MKV, "/a/b/clip.mkv", "/a/b/clip.gif"},
        {"/a/b/", EXPORT_FORMAT_MKV, "/a/b/clip.mkv", "/a/b/clip.gif"},
        {"/a/b", EXPORT_FORMAT_GIF, "/a/b/temp_clip.mp4", "/a/b/clip.gif"},
        {"", EXPORT_FORMAT_MKV, "clip.mkv", "clip.gif"},
        {"C:\\x", EXPORT_FORMAT_MKV, "C:/x/clip.mkv", "C:/x/clip.gif"},
        {"/a", 5, "/a/clip.", "/a/clip.gif"},
    };
    for (const Case& c : cases) {
        ScratchDir settings;
        CEncodeProfle p{settings.path()};
        p.setOutputDir(c.dir);
        p.setOutputName("clip");
        p.setOutputFormat(c.format, false);
        EXPECT_EQ(p.outputFilePath(), c.path) << c.dir << " " << c.format;
        EXPECT_EQ(p.gifFilePath(), c.gif) << c.dir;
    }
    EXPECT_EQ(GetFormatExtension(5), "");
    EXPECT_EQ(GetFormatExtension(EXPORT_FORMAT_OGG), "ogg");

    ScratchDir settings;
    CEncodeProfle p{settings.path()};
    // Odd sizes are rounded up to even ones: 1919 becomes 1920 and 1081 becomes 1082.
    p.setVideoGeometry(1919, 1081, {25, 1}, kNoHardware);
    int w = 0;
    int h = 0;
    p.videoSize(&w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1082);
    // A negative size passes through unrounded, and an even one is kept.
    p.setVideoGeometry(-3, 1920, {25, 1}, kNoHardware);
    p.videoSize(&w, &h);
    EXPECT_EQ(w, -3);
    EXPECT_EQ(h, 1920);
}

TEST(EncodeProfile, EncoderCandidatesFollowCodecAndHardware) {
    std::array<bool, 8> platformH264{};
    // The position in the array decides which encoder a flag stands for: in the rows below, 6
    // brings in h264_vaapi and 1 brings in hevc_nvenc.
    platformH264[6] = true;
    std::array<bool, 8> nvencHevc{};
    nvencHevc[1] = true;
    std::array<bool, 8> platformBoth{};
    platformBoth[6] = platformBoth[7] = true;
    struct Case {
        const char* name;
        std::array<bool, 8> hardware;
        int format;
        int codec;
        int accel;
        // In order of preference: the first name is also what videoEncoderName() returns.
        std::vector<std::string> names;
        std::vector<int> accels;
    };
    // An encoder is named only if both the requested acceleration and its flag agree. With
    // acceleration 0, HEVC gets hevc_nvenc when flag 1 is set, but only libx265 when just 6 and 7
    // are, although acceleration 3 is then on offer. Software encoders stay at the end as a
    // fallback, and 4 is offered in every row.
    const Case cases[] = {
        {"h264 platform", platformH264, EXPORT_FORMAT_MP4, VIDEO_CODEC_H264, 3, {"h264_vaapi", "libx264"}, {4, 3}},
        {"h264 no flag", kNoHardware, EXPORT_FORMAT_MP4, VIDEO_CODEC_H264, 3, {"libx264"}, {4}},
        {"hevc nvenc", nvencHevc, EXPORT_FORMAT_MP4, VIDEO_CODEC_HEVC, 0, {"hevc_nvenc", "libx265"}, {4}},
        {"hevc platform offered", platformBoth, EXPORT_FORMAT_MP4, VIDEO_CODEC_HEVC, 0, {"libx265"}, {4, 3}},
        {"gif", platformBoth, EXPORT_FORMAT_GIF, VIDEO_CODEC_GIF, 3, {"libx264"}, {4}},
        {"av1", platformBoth, EXPORT_FORMAT_MKV, VIDEO_CODEC_AV1, 3, {"libsvtav1", "librav1e", "libaom-av1"}, {4}},
        {"vp9", kNoHardware, EXPORT_FORMAT_WEBM, VIDEO_CODEC_VP9, 4, {"libvpx-vp9"}, {4}},
    };
    for (const Case& c : cases) {
        ProfileFixture f(true, true, 1920, 1080, {25, 1}, c.hardware);
        CEncodeProfle& p = f.profile;
        // The format goes first because choosing one can replace the codec, as the switch to MKV
        // does in the "recently" test.
        p.setOutputFormat(c.format);
        p.setVideoCodec(c.codec);
        p.setHardwareAccel(c.accel);
        EXPECT_EQ(p.videoEncoderNames(), c.names) << c.name;
        EXPECT_EQ(p.videoEncoderName(), c.names.front()) << c.name;
        EXPECT_EQ(p.supportedHardwareAccels(), c.accels) << c.name;
    }

    ProfileFixture f(true, true, 1920, 1080, {25, 1}, platformH264);
    CEncodeProfle& p = f.profile;
    p.setHardwareAccel(3);
    std::vector<std::string> hw;
    std::vector<std::string> sw;
    // The same list as above, split into hardware and software names instead of being joined in
    // one.
    p.videoEncoderNames(&hw, &sw);
    EXPECT_EQ(hw, std::vector<std::string>{"h264_vaapi"});
    EXPECT_EQ(sw, std::vector<std::string>{"libx264"});
    std::string chosen;
    std::vector<std::string> others;
    p.encoderCandidates(&chosen, &others);
    EXPECT_EQ(chosen, "h264_vaapi");
    EXPECT_EQ(others, std::vector<std::string>{"libx264"});
    // A name set by hand takes first place and is not checked against the known encoders. The
    // whole automatic list, including the former first choice, moves behind it.
    p.setVideoEncoderName("mine");
    p.encoderCandidates(&chosen, &others);
    EXPECT_EQ(chosen, "mine");
    EXPECT_EQ(others, (std::vector<std::string>{"h264_vaapi", "libx264"}));
    EXPECT_TRUE(p.setUsingVideo(false));
    EXPECT_EQ(p.supportedHardwareAccels(), std::vector<int>{4});

    for (const char* name : {"h264_nvenc", "hevc_qsv", "h264_amf", "hevc_vaapi"}) {
        EXPECT_TRUE(CEncodeProfle::isHardwareEncoderName(name)) << name;
    }
    // The match is case sensitive, and h264_mf does not count as hardware.
    for (const char* name : {"libx264", "h264_mf", "", "H264_NVENC"}) {
        EXPECT_FALSE(CEncodeProfle::isHardwareEncoderName(name)) << name;
    }
}

TEST(EncodeProfile, BitrateFollowsCodecChanges) {
    ProfileFixture f;
    CEncodeProfle& p = f.profile;
    EXPECT_EQ(p.bitrate(nullptr), 4125000);
    // HEVC is given four fifths of the H.264 rate, 4125000 * 0.8 = 3300000, and going back to
    // H.264 restores the full figure.
    p.setVideoCodec(VIDEO_CODEC_HEVC);
    EXPECT_EQ(p.bitrate(nullptr), 3300000);
    p.setVideoCodec(VIDEO_CODEC_H264);
    EXPECT_EQ(p.bitrate(nullptr), 4125000);
    // The constant mode has to be set before the bitrate; in quality mode a typed bitrate does not
    // take effect.
    p.setBitrateMode(BITRATE_MODE_CONSTANT);
    p.setBitrate(7000000);
    p.setVideoCodec(VIDEO_CODEC_VP8);  // not a change to or from HEVC: kept
    EXPECT_EQ(p.bitrate(nullptr), 7000000);
}

TEST(EncodeProfile, BitrateEstimateTable) {
    struct Case {
        int w;
        int h;
        VideoFPS rate;
        int quality;
        int codec;
        int expected;
    };
    // At 1080p, going from 30 to 25 fps removes a sixth of the frames but only a twelfth of the
    // bitrate, 4500000 to 4125000. The 8K row works out at 2.1 bits per second for each pixel:
    // 7680 * 4320 * 2.1 = 69672960.
    const Case cases[] = {
        {1920, 1080, {25, 1}, 3, VIDEO_CODEC_H264, 4125000}, {1920, 1080, {30, 1}, 3, VIDEO_CODEC_H264, 4500000},
        {1920, 1080, {60, 1}, 5, VIDEO_CODEC_H264, 9000000}, {1920, 1080, {25, 1}, 3, VIDEO_CODEC_HEVC, 3300000},
        {1280, 720, {30, 1}, 3, VIDEO_CODEC_H264, 2750000},  {640, 360, {24, 1}, 1, VIDEO_CODEC_H264, 400000},
        {640, 360, {30, 1}, 3, VIDEO_CODEC_H264, 875000},    {320, 240, {25, 1}, 3, VIDEO_CODEC_H264, 520833},
        {3840, 2160, {30, 1}, 3, VIDEO_CODEC_H264, 18000000}, {7680, 4320, {30, 1}, 3, VIDEO_CODEC_H264, 69672960},
    };
    for (const Case& c : cases) {
        ScratchDir settings;
        CEncodeProfle p{settings.path()};
        p.setVideoGeometry(c.w, c.h, c.rate, kNoHardware);
        p.setVideoCodec(c.codec);
        VideoFPS rate = c.rate;
        p.setFrameRate(rate);
        p.setQuality(c.quality);
        EXPECT_EQ(p.bitrate(nullptr), c.expected) << c.w << "x" << c.h << " q" << c.quality;
        // An argument of -1 gives the estimate for the quality already set on the profile.
        EXPECT_EQ(p.estimateBitrate(-1), c.expected);
    }
}

TEST(EncodeProfile, RateControl) {
    ScratchDir settings;
    CEncodeProfle p{settings.path()};
    struct RateCase {
        VideoFPS in;
        VideoFPS stored;
    };
    // Too high a rate is capped at 120, while 1/2, 0/0 and a negative denominator all fall back to
    // 25/1. A fractional rate such as 2997/125 is kept exactly, not reduced or rounded.
    const RateCase rates[] = {
        {{1, 2}, {25, 1}}, {{240, 1}, {120, 1}}, {{2997, 125}, {2997, 125}}, {{0, 0}, {25, 1}}, {{30, -1}, {25, 1}},
    };
    for (const RateCase& c : rates) {
        // A copy, since the call overwrites its argument with the stored rate and the row is still
        // needed for the failure message.
        VideoFPS rate = c.in;
        p.setFrameRate(rate);
        EXPECT_EQ(rate.num, c.stored.num) << c.in.num << "/" << c.in.den;
        EXPECT_EQ(rate.den, c.stored.den);
        EXPECT_EQ(p.frameRate().num, c.stored.num);
        EXPECT_EQ(p.frameRate().den, c.stored.den);
    }
    EXPECT_EQ(p.supportedFrameRates().size(), 11u);

    // Quality is held within 1 to 5, so 0 becomes 1 and 9 becomes 5.
    p.setQuality(0);
    EXPECT_EQ(p.quality(), 1);
    p.setQuality(9);
    EXPECT_EQ(p.quality(), 5);

    p.setQuality(3);
    const int estimate = p.bitrate(nullptr);
    p.setBitrate(8000000);
    // Starts as true so that the false expected below must have been written by the call.
    bool applies = true;
    EXPECT_EQ(p.bitrate(&applies), estimate);
    EXPECT_FALSE(applies);
    p.setBitrateMode(BITRATE_MODE_CONSTANT);
    p.setBitrate(8000000);
    EXPECT_EQ(p.bitrate(&applies), 8000000);
    EXPECT_TRUE(applies);
    // Choosing a quality discards the typed 8000000 and brings the estimate back.
    p.setQuality(3);
    EXPECT_EQ(p.bitrate(nullptr), estimate);

    struct CrfCase {
        int quality;
        const char* crf;
        int qmin;
        int qmax;
    };
    // Higher quality means a lower CRF and a lower upper quantizer limit, from 28 with 5 to 50
    // down to 8 with 2 to 12.
    const CrfCase crfs[] = {{1, "28", 5, 50}, {2, "25", 5, 40}, {3, "15", 2, 20}, {4, "10", 2, 15}, {5, "8", 2, 12}};
    for (const CrfCase& c : crfs) {
        p.setQuality(c.quality);
        int qmin = 0;
        int qmax = 0;
        EXPECT_EQ(p.crfForQuality(&qmin, &qmax), c.crf);
        EXPECT_EQ(qmin, c.qmin);
        EXPECT_EQ(qmax, c.qmax);
    }
}

TEST(EncodeProfile, DebugOverridesReplaceTheQualityTable) {
    ScratchDir settings;
    CEncodeProfle p{settings.path()};
    // Set to constant so that the override's effect shows: while a debug CRF is in force the
    // profile reports the quality mode, and after the reset it reports constant again.
    p.setBitrateMode(BITRATE_MODE_CONSTANT);
    // The overrides are set through free functions rather than on the profile, so the test starts
    // by clearing them.
    ResetDebugEncodeOverrides();
    SetDebugCrf(20);
    int qmin = 0;
    int qmax = 0;
    EXPECT_EQ(p.crfForQuality(&qmin, &qmax), "20");
    EXPECT_EQ(qmin, 2);
    EXPECT_EQ(qmax, 20);
    EXPECT_EQ(p.bitrateMode(), BITRATE_MODE_QUALITY);
    SetDebugCrf(12);
    EXPECT_EQ(p.crfForQuality(&qmin, &qmax), "12");
    // A debug CRF is held between 8 and 28, the two ends of the quality table: 40 gives 28 and,
    // below, 3 gives 8. Null range pointers are accepted when only the CRF is wanted.
    SetDebugCrf(40);
    EXPECT_EQ(p.crfForQuality(nullptr, nullptr), "28");
    SetDebugCrf(3);
    EXPECT_EQ(p.crfForQuality(nullptr, nullptr), "8");
    // The limits are held between 2 and 50, so 1 to 70 becomes 2 to 50.
    SetDebugQuantizerRange(1, 70);
    p.crfForQuality(&qmin, &qmax);
    EXPECT_EQ(qmin, 2);
    EXPECT_EQ(qmax, 50);
    // When the minimum lies above the maximum, the maximum is raised to it: 30 and 10 give 30 and
    // 30.
    SetDebugQuantizerRange(30, 10);
    p.crfForQuality(&qmin, &qmax);
    EXPECT_EQ(qmin, 30);
    EXPECT_EQ(qmax, 30);
    // Keeps the overrides from reaching later tests. The checks before it are EXPECTs, which do
    // not leave the test, so it also runs when one of them fails; an ASSERT above it would break
    // that.
    ResetDebugEncodeOverrides();
    EXPECT_EQ(p.bitrateMode(), BITRATE_MODE_CONSTANT);
    p.setQuality(3);
    EXPECT_EQ(p.crfForQuality(nullptr, nullptr), "15");
}

TEST(EncodeProfile, AudioSettingsFollowTheCodec) {
    ProfileFixture f;
    CEncodeProfle& p = f.profile;
    p.setOutputFormat(EXPORT_FORMAT_MKV);
    EXPECT_EQ(p.audioCodec(), AUDIO_CODEC_AAC);
    EXPECT_EQ(p.supportedAudioCodecs(), (std::vector<int>{2, 1, 4}));
    EXPECT_EQ(p.supportedSampleRates(), (std::vector<int>{8000, 16000, 32000, 44100, 48000}));
    EXPECT_EQ(p.supportedAudioBitrates().front(), 64000);
    EXPECT_EQ(p.supportedAudioBitrates().back(), 320000);
    EXPECT_TRUE(p.supportedCompressionLevels().empty());
    EXPECT_TRUE(p.supportedAudioQualities().empty());
    EXPECT_EQ(p.audioBitrateModeFlag(), 1);
    EXPECT_EQ(p.audioEncoderName(), "aac");

    p.setSampleRate(48000);
    p.setAudioCodec(AUDIO_CODEC_AAC);  // same codec: kept
    EXPECT_EQ(p.sampleRate(), 48000);
    // A real change of codec resets the sample rate to 44100, unlike choosing the same codec
    // again. FLAC also swaps the list of bitrates for one of compression levels.
    p.setAudioCodec(AUDIO_CODEC_FLAC);
    EXPECT_EQ(p.sampleRate(), 44100);
    EXPECT_EQ(p.audioBitrateModeFlag(), 0);
    EXPECT_EQ(p.supportedCompressionLevels().size(), 9u);
    EXPECT_TRUE(p.supportedAudioBitrates().empty());
    EXPECT_EQ(p.audioEncoderName(), "flac");

    p.setOutputFormat(EXPORT_FORMAT_MP4);
    p.setAudioCodec(AUDIO_CODEC_NONE);
    EXPECT_EQ(p.audioEncoderName(), "aac");  // resolves the format's default codec

    ScratchDir settings;
    CEncodeProfle gif{settings.path()};  // no audio codec chosen yet, and the GIF has no default one
    gif.setOutputFormat(EXPORT_FORMAT_GIF, false);
    EXPECT_EQ(gif.audioEncoderName(), "");
    // With no encoder to name, the list holds one empty string rather than being empty, so testing
    // it with empty() would not detect this case.
    EXPECT_EQ(gif.audioEncoderNames(), std::vector<std::string>{""});

    struct FormatCase {
        int format;
        int codec;
        int sampleFormat;
    };
    const FormatCase formats[] = {
        {EXPORT_FORMAT_MP4, AUDIO_CODEC_AAC, AV_SAMPLE_FMT_FLTP},
        {EXPORT_FORMAT_WAV, AUDIO_CODEC_WAV, AV_SAMPLE_FMT_S16},
        {EXPORT_FORMAT_AVI, AUDIO_CODEC_AAC, AV_SAMPLE_FMT_FLTP},
    };
    for (const FormatCase& c : formats) {
        p.setOutputFormat(c.format, false);
        EXPECT_EQ(p.audioCodec(), c.codec) << c.format;
        std::string name;
        // Not a value FFmpeg uses for a sample format, so an output left unwritten would fail the
        // check.
        int sampleFormat = -100;
        p.resolveAudioEncoder(&name, &sampleFormat);
        EXPECT_EQ(sampleFormat, c.sampleFormat) << c.format;
    }

    // With no callback the layout names come back as their untranslated keys. The callback is not
    // tied to the profile, hence the second clearing at the end of the test.
    MacSetTranslatorCallbackFunc(nullptr);
    const auto layouts = p.supportedChannelLayouts();
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0], (std::pair<int, std::string>{4, "MONO"}));
    EXPECT_EQ(layouts[1], (std::pair<int, std::string>{3, "STEREO"}));
    MacSetTranslatorCallbackFunc([](const std::string& key) { return key == "MONO" ? std::string("Mono") : key; });
    EXPECT_EQ(p.supportedChannelLayouts()[0].second, "Mono");
    MacSetTranslatorCallbackFunc(nullptr);
}

TEST(EncodeProfile, OptionSelectionsApplyOnlyToCatalogueEncoders) {
    ProfileFixture f;
    CEncodeProfle& p = f.profile;
    ASSERT_EQ(p.videoEncoderName(), "libx264");
    ASSERT_NE(p.videoEncoderInfo(), nullptr);
    p.setVideoOption("preset", "slow");
    p.setVideoOption("tune", "film");
    EXPECT_EQ(p.videoOption("preset"), "slow");
    // Setting a key again replaces its value in place: the set still has two options, with preset
    // first.
    p.setVideoOption("preset", "fast");
    const EncoderOptionSet set = p.videoOptionsFor("libx264");
    ASSERT_EQ(set.options.size(), 2u);
    EXPECT_EQ(set.options[0], (std::pair<std::string, std::string>{"preset", "fast"}));

    std::string name = "mine";
    EXPECT_TRUE(p.saveVideoOptionSet(name));
    EXPECT_EQ(p.chosenVideoOptionSet(), "mine");
    // Edits only the working selection: the saved set keeps its tune, which comes back when the
    // set is applied.
    p.removeVideoOption(std::string("tune"));
    EXPECT_EQ(p.chosenVideoOptionSet(), "");
    EXPECT_TRUE(p.applyVideoOptionSet("mine"));
    EXPECT_EQ(p.videoOptionKeys(), (std::vector<std::string>{"preset", "tune"}));
    name = "mine";
    EXPECT_FALSE(p.saveVideoOptionSet(name));
    EXPECT_EQ(name, "mine_1");

    // An edited set is no longer chosen; listing the keys reloads, which empties the edit.
    p.removeVideoOption(std::nullopt);
    EXPECT_TRUE(p.videoOptionKeys().empty());

    // An encoder outside the catalogue takes no options.
    p.setVideoEncoderName("h264_vaapi");
    // Ignored without an error; the empty value read back is the only sign that nothing was
    // stored.
    p.setVideoOption("preset", "slow");
    EXPECT_EQ(p.videoOption("preset"), "");
    EXPECT_TRUE(p.videoOptionKeys().empty());
    EXPECT_EQ(p.videoEncoderInfo(), nullptr);
    EXPECT_TRUE(p.videoOptionsFor("h264_vaapi").options.empty());
    EXPECT_EQ(p.audioEncoderInfo(), nullptr);
    p.setAudioOption("b", "1");
    EXPECT_TRUE(p.audioOptionsFor(p.audioEncoderName()).options.empty());

    EncoderOptionSet target;
    CEncodeProfle::setOptionIn(target, "crf", "15");
    EncoderOptionSet source;
    CEncodeProfle::setOptionIn(source, "crf", "20");
    // Appending does not merge equal keys. Both crf entries remain, the target's 15 ahead of the
    // source's 20, so the order carries the meaning.
    CEncodeProfle::appendOptions(target, source);
    ASSERT_EQ(target.options.size(), 2u);
    EXPECT_EQ(target.options[0].second, "15");
    EXPECT_EQ(target.options[1].second, "20");
}

// The driver hands the pairs to the encoder in list order, so a later pair wins over an earlier one.
TEST(EncodeProfile, AppendedOptionsReachTheEncoderLastOneWinning) {
    ProfileFixture f;
    CEncodeProfle& p = f.profile;
    p.setVideoOption("crf", "15");
    p.setVideoOption("stats", "/tmp/typed-in-this-session.log");  // typed by the user: kept
    EXPECT_EQ(p.videoOption("stats"), "/tmp/typed-in-this-session.log");
    EncoderOptionSet options = p.videoOptionsFor("libx264");
    EncoderOptionSet late;
    CEncodeProfle::setOptionIn(late, "crf", "20");
    CEncodeProfle::appendOptions(options, late);

    // Needs an FFmpeg built with libx264; without it the lookup returns null and the test fails
    // here.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    ASSERT_NE(codec, nullptr);
    // Passing the codec makes FFmpeg allocate its private data with the defaults filled in, and
    // that is where crf and preset are set below. The encoder is never opened.
    AVCodecContext* context = avcodec_alloc_context3(codec);
    ASSERT_NE(context, nullptr);
    for (const auto& [key, value] : options.options) {
        if (key != "stats") {
            // Each call overwrites the value from before, so crf becomes 15 and then 20, the value
            // read back below.
            ASSERT_GE(av_opt_set(context->priv_data, key.c_str(), value.c_str(), 0), 0) << key;
        }
    }
    double crf = 0.0;
    EXPECT_GE(av_opt_get_double(context->priv_data, "crf", 0, &crf), 0);
    EXPECT_DOUBLE_EQ(crf, 20.0);
    avcodec_free_context(&context);
}

}  // namespace
